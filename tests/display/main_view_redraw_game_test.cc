// The world view redraws only where its picture may have changed, and
// copies it to the screen only where it changed or something was drawn over
// it: in the running game, over frames of traffic, walkers, animals, a bus,
// smoke, a road built and taken away again by the tools, a change of
// season, a scroll, a zoom step, the cursor over squares that change, a
// tooltip shown and gone and a window opened, moved and closed over the
// view, with the water animating, beside the map's edge, and with the
// trees and buildings near the moving cursor hidden, the picture
// the game's view keeps is after every frame the one a whole redraw of the
// same state gives, and the screen the one a whole copy of it gives, pixel
// for pixel.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wasser.h"
#include "boden/wege/weg.h"
#include "dataobj/environment.h"
#include "descriptor/ground_desc.h"
#include "descriptor/way_desc.h"
#include "display/kelgraph.h"
#include "display/main_view.h"
#include "display/viewport.h"
#include "gui/kelwin.h"
#include "gui/ki_kontroll.h"
#include "gui/kelwin_display.h"
#include "kelcity.h"
#include "kelinteraction.h"
#include "kelintr.h"
#include "kelplan.h"
#include "kelseason.h"
#include "kelticker.h"
#include "keltool.h"
#include "kelworld.h"
#include "obj/baum.h"
#include "player/kelplay.h"
#include "support/game_harness.h"
#include "support/harness_bus_line.h"

namespace {

class ViewRedrawGameTest : public game_harness_t
{
protected:
	// The west end of a row of len flat squares of grass that hold nothing
	// but trees and ground objects, which are taken away; invalid when the
	// map has none. In the rows [y_from, y_to), by default far enough from
	// the map's edge that a view centred on it does not reach past it.
	koord cleared_row(sint16 len, sint16 y_from = -1, sint16 y_to = -1)
	{
		karte_t *w = world();
		const koord size = w->get_size();
		sint16 x_from = 1, x_to = (sint16)(size.x - 1);
		if(y_from < 0) {
			y_from = (sint16)(size.y / 4);
			y_to = (sint16)(size.y * 3 / 4);
			x_from = (sint16)(size.x / 4);
			x_to = (sint16)(size.x * 3 / 4);
		}
		for(sint16 y = y_from; y < y_to; y++) {
			for(sint16 x = x_from; x + len < x_to; x++) {
				bool fits = true;
				for(sint16 i = 0; i < len && fits; i++) {
					const grund_t *gr = w->access(koord((sint16)(x + i), y))->get_kartenboden();
					fits = gr->get_typ() == grund_t::boden && gr->get_grund_hang() == slope_t::flat;
					for(uint8 j = 0; j < gr->obj_count() && fits; j++) {
						const obj_t::typ t = gr->obj_bei(j)->get_typ();
						fits = t == obj_t::baum || t == obj_t::groundobj;
					}
				}
				if(fits) {
					for(sint16 i = 0; i < len; i++) {
						grund_t *gr = w->access(koord((sint16)(x + i), y))->get_kartenboden();
						while(gr->obj_count() > 0) {
							delete gr->obj_bei(0);
						}
					}
					return koord(x, y);
				}
			}
		}
		return koord::invalid;
	}

	// The game on a world of towns with trees and animals, with no window
	// or news over the view and nothing hidden under the cursor.
	bool start_with_nature()
	{
		options_t options = world_with_towns();
		options.nature = true;
		if(!start(options)) {
			return false;
		}
		destroy_all_win(false);
		ticker::clear_ticker();
		env_t::hide_under_cursor = false;
		// A tooltip shows at once and stays, whatever the time between a
		// frame and the frame drawn again to compare it with.
		env_t::tooltip_delay = 0;
		env_t::tooltip_duration = 1u << 30;
		return true;
	}

	// Counts of the frames stepped by next_frame, of those that drew only a
	// part of the view, and of those parts the main thread drew alone.
	int frames = 0;
	int partial = 0;
	int alone = 0;
	// Every other frame leaves its part, however small, to the drawing
	// threads: both ways of drawing a part meet every kind of change, each
	// after a frame drawn the other way, wherever the size of a part drawn
	// alone ends.
	bool threads_every_other_frame = false;

	// One frame as the harness steps it: drawn, counted, then `after_draw`
	// looks at it, then its picture is compared with a whole redraw and its
	// screen with the frame drawn again over a whole copy of the picture,
	// before the world's step that follows every fifth frame, whose marks
	// the next frame must find. The first differing pixel, or an empty text.
	template<class F>
	std::string next_frame(main_view_t &whole, F &&after_draw)
	{
		if(threads_every_other_frame) {
			get_game().view->set_parts_alone(frames % 2 == 0);
		}
		get_game().interaction->check_events();
		world()->sync_step(40, true, true);
		frames++;
		partial += get_game().view->drew_whole_view() ? 0 : 1;
		alone += get_game().view->drew_part_alone() ? 1 : 0;
		after_draw();
		const std::vector<system_color_t> shown(textur, textur + screen_pixels());
		std::string diff = differs_from_whole_redraw(whole);
		if(diff.empty()) {
			diff = screen_differs_from_whole_copy(shown);
		}
		if(diff.empty() && frames % 5 == 0) {
			world()->step();
		}
		return diff;
	}
	std::string next_frame(main_view_t &whole) { return next_frame(whole, [] {}); }

	// n frames as next_frame steps them, each failing the test with its
	// first differing pixel; false after the first that differs.
	bool run_frames(main_view_t &whole, const char *what, int n)
	{
		for(int i = 0; i < n; i++) {
			const std::string diff = next_frame(whole);
			if(!diff.empty()) {
				ADD_FAILURE() << what << ", frame " << i << ": " << diff;
				return false;
			}
		}
		return true;
	}

	static size_t screen_pixels() { return (size_t)display_get_width() * (size_t)display_get_height(); }

	// The first pixel of the view's area where two screens differ, or an
	// empty text.
	static std::string first_difference(const std::vector<system_color_t> &mine, const std::vector<system_color_t> &full,
	                                    scr_rect area, const char *what)
	{
		const int width = display_get_width();
		for(int y = area.y; y < area.y + area.h; y++) {
			for(int x = area.x; x < area.x + area.w; x++) {
				const size_t i = (size_t)y * (size_t)width + (size_t)x;
				if(mine[i] != full[i]) {
					return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(mine[i])
						+ ", " + what + " gives " + std::to_string(full[i]);
				}
			}
		}
		return "";
	}

	// The screen the game's last frame showed against the same frame drawn
	// again, with nothing changed, after the view's whole picture was copied
	// onto the screen, as the frames did before they copied only a part.
	std::string screen_differs_from_whole_copy(const std::vector<system_color_t> &shown)
	{
		const main_view_t *game_view = get_game().view;
		const std::vector<system_color_t> &picture = game_view->get_picture();
		const scr_rect area = game_view->get_picture_area();
		if(picture.size() != shown.size()) {
			return "the picture and the screen differ in size";
		}
		const size_t first = (size_t)area.y * (size_t)display_get_width();
		const size_t count = (size_t)area.h * (size_t)display_get_width();
		std::copy(picture.begin() + (ptrdiff_t)first, picture.begin() + (ptrdiff_t)(first + count), textur + first);
		intr_refresh_display(false);
		const std::vector<system_color_t> again(textur, textur + screen_pixels());
		const std::string diff = first_difference(shown, again, area, "the frame over a whole copy");
		return diff.empty() ? "" : "on the screen, " + diff;
	}

	// The game's last frame against a whole redraw by a second view of the
	// same world; the first differing pixel, or an empty text.
	std::string differs_from_whole_redraw(main_view_t &whole)
	{
		const main_view_t *game_view = get_game().view;
		const std::vector<system_color_t> mine = game_view->get_picture();
		const scr_rect area = game_view->get_picture_area();
		// The whole redraw is no change of the world: the marks it makes are
		// dropped, and what asked the game's view for a whole redraw still
		// asks it.
		const bool view_dirty = world()->is_view_dirty();
		whole.display(true);
		display_flush_buffer_to([](void *, int, int, int, int) {}, nullptr);
		if(view_dirty) {
			world()->set_dirty();
		}
		const std::vector<system_color_t> &full = whole.get_picture();
		if(mine.size() != full.size() || !(whole.get_picture_area() == area)) {
			return "the pictures differ in size";
		}
		return first_difference(mine, full, area, "a whole redraw");
	}
};

} // namespace


TEST_F(ViewRedrawGameTest, EveryFrameShowsWhatAWholeRedrawShows)
{
	in_own_process([&] {
		ASSERT_TRUE(start_with_nature());
		karte_t *welt = world();
		player_t *company = welt->get_active_player();
		const koord bus_row = cleared_row(12);
		ASSERT_NE(bus_row, koord::invalid);
		ASSERT_TRUE(build_harness_bus_line(welt, bus_row, 12, company).is_bound());
		ASSERT_GT(welt->get_cities().get_count(), 0u);
		const koord town = welt->get_cities()[0]->get_center();
		look_at(town);
		step_frames(2);

		main_view_t whole(welt);
		intr_disable();
		threads_every_other_frame = true;
		auto run = [&](const char *what, int n) { return run_frames(whole, what, n); };

		ASSERT_TRUE(run("town traffic, walkers and animals", 80));
		look_at(bus_row + koord(6, 0));
		ASSERT_TRUE(run("the bus line", 60));

		// A road built with the way tool beside the bus line, then taken
		// away with the remover.
		const way_desc_t *road = way_builder_t::weg_search(road_wt, 50, 0, type_flat);
		ASSERT_NE(road, nullptr);
		const koord row = cleared_row(5);
		ASSERT_NE(row, koord::invalid);
		look_at(row + koord(2, 0));
		ASSERT_TRUE(run("before the road", 5));
		tool_t *builder = tool_t::general_tool[TOOL_BUILD_WAY];
		builder->default_param = road->get_name();
		welt->set_tool(builder, company);
		click_at(surface(row));
		ASSERT_TRUE(run("the road's first click", 3));
		click_at(surface(row + koord(4, 0)));
		ASSERT_TRUE(run("the road built", 6));
		ASSERT_NE(welt->access(row + koord(2, 0))->get_kartenboden()->get_weg(road_wt), nullptr);
		welt->set_tool(tool_t::general_tool[TOOL_REMOVER], company);
		click_at(surface(row + koord(2, 0)));
		ASSERT_TRUE(run("a piece of the road removed", 6));
		ASSERT_EQ(welt->access(row + koord(2, 0))->get_kartenboden()->get_weg(road_wt), nullptr);

		// Trees near the middle of the view go, as old trees do, leaving
		// nothing on their squares to say where they stood.
		int felled = 0;
		for(sint16 dy = -6; dy <= 6 && felled < 3; dy++) {
			for(sint16 dx = -6; dx <= 6 && felled < 3; dx++) {
				grund_t *gr = welt->access(row + koord((sint16)(2 + dx), (sint16)(2 + dy)))->get_kartenboden();
				obj_t *tree = gr->suche_obj(obj_t::baum);
				if(tree) {
					delete tree;
					felled++;
					ASSERT_TRUE(run("a tree gone", 2));
				}
			}
		}
		EXPECT_GT(felled, 0) << "no tree to fell near the road";

		// The cursor wandering over the view, and onto squares whose trees
		// go in the same frame.
		for(sint16 i = 0; i < 6; i++) {
			move_to(surface(row + koord(i, 1)));
			ASSERT_TRUE(run("the cursor", 1));
		}
		int under_cursor = 0;
		for(sint16 dy = -6; dy <= 6 && under_cursor < 3; dy++) {
			for(sint16 dx = -6; dx <= 6 && under_cursor < 3; dx++) {
				const koord k = row + koord((sint16)(2 + dx), (sint16)(2 + dy));
				if(obj_t *tree = welt->access(k)->get_kartenboden()->suche_obj(obj_t::baum)) {
					move_to(surface(k));
					delete tree;
					under_cursor++;
					ASSERT_TRUE(run("the cursor over a tree gone", 2));
				}
			}
		}
		EXPECT_GT(under_cursor, 0) << "no tree to fell under the cursor";

		// The season's tooltip of the status bar, drawn over the view's
		// bottom while the mouse is on the season's icon, then gone. The
		// status bar asks for its tooltip after the tooltips are drawn, so
		// the tooltip comes and goes a frame after the mouse: the frame
		// between, drawn again, would not be the same frame.
		const scr_rect view_area = get_game().view->get_picture_area();
		move_to(scr_coord(5, (sint16)(display_get_height() - win_get_statusbar_height() / 2)));
		step_frames(1);
		bool tooltip_over_view = false;
		for(int i = 0; i < 3; i++) {
			ASSERT_TRUE(run("the tooltip shown", 1));
			const std::vector<system_color_t> &picture = get_game().view->get_picture();
			const scr_rect bottom(0, (sint16)(view_area.y + view_area.h - 24), 200, 24);
			tooltip_over_view = tooltip_over_view
				|| !first_difference(std::vector<system_color_t>(textur, textur + screen_pixels()), picture, bottom, "").empty();
		}
		EXPECT_TRUE(tooltip_over_view) << "the tooltip did not reach over the view";
		move_to(surface(row + koord(2, 1)));
		step_frames(1);
		ASSERT_TRUE(run("the tooltip gone", 3));

		// A window opened over the view, moved and closed.
		gui_frame_t *list = (gui_frame_t *)open_company_list();
		ASSERT_NE(list, nullptr);
		ASSERT_TRUE(run("a window open", 3));
		win_set_pos(list, 200, 150);
		ASSERT_TRUE(run("the window moved", 3));
		// Moved a few pixels at a time, its old place half covered by its new.
		for(int i = 1; i <= 4; i++) {
			win_set_pos(list, 200 + 7 * i, 150 + 5 * i);
			ASSERT_TRUE(run("the window moved a little", 1));
		}
		destroy_all_win(false);
		ASSERT_TRUE(run("the window closed", 3));

		// Scrolling and a zoom step.
		welt->get_viewport()->change_world_position(welt->get_viewport()->get_world_position() + koord(1, 0));
		ASSERT_TRUE(run("scrolled", 4));
		ASSERT_TRUE(win_change_zoom_factor(false));
		welt->get_viewport()->metrics_updated();
		welt->set_dirty();
		ASSERT_TRUE(run("a zoom step out", 10));

		// Months later, in another season, the season pass renewing the
		// pictures over the frames.
		look_at(town);
		const uint8 season = welt->get_season();
		welt->step_month(3);
		ASSERT_TRUE(run("another season", 60));
		EXPECT_NE(welt->get_season(), season);

		// The test means something only if most frames drew a part.
		EXPECT_GT(partial * 2, frames) << partial << " of " << frames << " frames drew a part of the view";
		// Parts are drawn by the main thread alone and by the drawing
		// threads: both show what a whole redraw shows.
		EXPECT_GT(alone, 0) << "no part was drawn by the main thread alone";
		EXPECT_LT(alone, partial) << "no part was drawn by the drawing threads";
	});
}


// The water animates in the view: a frame that finds the water's stage
// changed redraws the squares that draw water or a beach (in boxes around
// the thin rectangles along a shore, or the whole view, when their
// rectangles would cost more), and every frame shows what a whole redraw
// shows, whether the main thread draws the small parts alone or the drawing
// threads draw every part.
TEST_F(ViewRedrawGameTest, AnimatedWaterShowsWhatAWholeRedrawShows)
{
	in_own_process([&] {
		ASSERT_TRUE(start_with_nature());
		karte_t *welt = world();
		ASSERT_GT(ground_desc_t::water_animation_stages, 1u);

		// A square of water beside land, with the least water around it: the
		// view shows a coast, not a sea; and then one with water on about
		// half the squares around it: a shore whose squares of water mark so
		// many thin rectangles along its steps that they are drawn as boxes
		// around them. Far enough from the map's edge that the view stays
		// within the map.
		const koord size = welt->get_size();
		auto water_at = [&](sint16 x, sint16 y) { return welt->access(koord(x, y))->get_kartenboden()->is_water(); };
		auto coast_with = [&](bool half) {
			koord coast = koord::invalid;
			int best = 1 << 30;
			for(sint16 y = (sint16)(size.y / 4); y < size.y * 3 / 4; y++) {
				for(sint16 x = (sint16)(size.x / 4); x < size.x * 3 / 4; x++) {
					if(!water_at(x, y) || water_at((sint16)(x + 1), y)) {
						continue;
					}
					int around = 0;
					for(sint16 dy = -8; dy < 8; dy++) {
						for(sint16 dx = -8; dx < 8; dx++) {
							around += water_at((sint16)(x + dx), (sint16)(y + dy)) ? 1 : 0;
						}
					}
					const int off = half ? std::abs(around - 128) : around;
					if(off < best) {
						best = off;
						coast = koord(x, y);
					}
				}
			}
			return coast;
		};

		main_view_t whole(welt);
		main_view_t &view = *get_game().view;
		for(const bool shore : { false, true }) {
			const koord coast = coast_with(shore);
			ASSERT_NE(coast, koord::invalid) << "the map has no coast";
			// The frames' parts as the view chooses who draws them, and all
			// of them drawn by the drawing threads.
			for(const bool threads : { false, true }) {
				const std::string what = std::string(shore ? "the shore" : "the coast") + (threads ? ", the threads" : "");
				view.set_parts_alone(!threads);
				look_at(coast);
				step_frames(2);
				frames = partial = alone = 0;
				int stages = 0;
				intr_disable();
				for(int i = 0; i < 60; i++) {
					const sint16 stage = wasser_t::stage;
					const std::string diff = next_frame(whole, [&] { stages += wasser_t::stage != stage ? 1 : 0; });
					ASSERT_TRUE(diff.empty()) << what << ", frame " << i << ": " << diff;
				}
				EXPECT_GT(stages, 5) << what << ": the water hardly animated";
				// Along the shore too a new stage of the water draws a part.
				EXPECT_GT(partial * (shore ? 20 : 4), frames * (shore ? 19 : 3))
					<< what << ": " << partial << " of " << frames << " frames drew a part of the view";
				if(threads) {
					EXPECT_EQ(alone, 0) << what << ": a part drawn alone";
				}
				else {
					// The frames between the water's stages draw their moving
					// things alone.
					EXPECT_GT(alone, 0) << what << ": no part drawn alone";
				}
			}
		}
		view.set_parts_alone(true);
	});
}


// The view reaches past the map's edge: frames of a bus on a road along the
// north edge, trees felled on the edge's squares, whose pictures reached
// over the background, and the south edge with its earth border, draw a
// part of the view and show what a whole redraw, which fills the
// background, shows.
TEST_F(ViewRedrawGameTest, BesideTheMapsEdgeEveryFrameShowsWhatAWholeRedrawShows)
{
	in_own_process([&] {
		ASSERT_TRUE(start_with_nature());
		ASSERT_TRUE(env_t::draw_earth_border);
		ASSERT_FALSE(env_t::draw_outside_tile);
		karte_t *welt = world();
		const koord size = welt->get_size();
		player_t *company = welt->get_active_player();
		const koord bus_row = cleared_row(12, 1, 6);
		ASSERT_NE(bus_row, koord::invalid) << "no room for a road beside the north edge";
		ASSERT_TRUE(build_harness_bus_line(welt, bus_row, 12, company).is_bound());
		look_at(bus_row + koord(6, 0));
		step_frames(2);

		main_view_t whole(welt);
		intr_disable();
		auto run = [&](const char *what, int n) {
			for(int i = 0; i < n; i++) {
				const std::string diff = next_frame(whole, [&] {
					EXPECT_TRUE(get_game().view->is_outside_visible()) << what << ", frame " << i;
				});
				if(!diff.empty()) {
					ADD_FAILURE() << what << ", frame " << i << ": " << diff;
					return false;
				}
			}
			return true;
		};
		ASSERT_TRUE(run("the bus beside the north edge", 60));

		// Trees on the edge's squares go, leaving the background where their
		// pictures reached past the edge.
		auto fell_trees_on = [&](const char *what, auto &&on_edge, koord around) {
			int felled = 0;
			for(sint16 d = -8; d <= 8 && felled < 4; d++) {
				const koord k = on_edge(around, d);
				if(k.x < 0 || k.y < 0 || k.x >= size.x || k.y >= size.y) {
					continue;
				}
				grund_t *gr = welt->access(k)->get_kartenboden();
				if(obj_t *tree = gr->suche_obj(obj_t::baum)) {
					delete tree;
					felled++;
					if(!run(what, 2)) {
						return false;
					}
				}
			}
			EXPECT_GT(felled, 0) << what << ": no tree to fell";
			return true;
		};
		ASSERT_TRUE(fell_trees_on("a tree on the north edge gone", [](koord a, sint16 d) { return koord((sint16)(a.x + d), 0); },
			bus_row + koord(6, 0)));

		// The highest square of the south and east edges that holds a tree,
		// the earth's border below it down to the sea level: the trees
		// beside it go.
		koord high = koord::invalid;
		sint8 best = welt->get_groundwater();
		for(sint16 i = 0; i < size.x; i++) {
			for(const koord k : { koord(i, (sint16)(size.y - 1)), koord((sint16)(size.x - 1), i) }) {
				const grund_t *gr = welt->access(k)->get_kartenboden();
				if(gr->get_hoehe() > best && gr->suche_obj(obj_t::baum)) {
					best = gr->get_hoehe();
					high = k;
				}
			}
		}
		ASSERT_NE(high, koord::invalid) << "no tree on land at the south and east edges";
		ASSERT_GE(best, welt->get_groundwater() + 2) << "the edges are low";
		look_at(high);
		ASSERT_TRUE(run("the high edge square", 20));
		const bool south = high.y == size.y - 1;
		ASSERT_TRUE(fell_trees_on("a tree on the south or east edge gone",
			[&](koord a, sint16 d) { return south ? koord((sint16)(a.x + d), a.y) : koord(a.x, (sint16)(a.y + d)); }, high));
		ASSERT_TRUE(run("the edge again", 20));

		EXPECT_GT(partial * 2, frames) << partial << " of " << frames << " frames drew a part of the view";
	});
}


// Hiding under the cursor: trees and buildings near the cursor are not
// drawn, so every move of the cursor changes the picture of the squares it
// comes near and of those it leaves. The cursor wanders through a town and
// over its trees, a square at a time, then in a jump, with the hidden
// objects drawn as nothing and as their transparent stand-ins; with the
// view's drawing threads and with one; and every frame shows what a whole
// redraw shows, most of them drawing a part.
TEST_F(ViewRedrawGameTest, HidingUnderTheCursorShowsWhatAWholeRedrawShows)
{
	in_own_process([&] {
		ASSERT_TRUE(start_with_nature());
		karte_t *welt = world();
		ASSERT_GT(welt->get_cities().get_count(), 0u);
		const koord town = welt->get_cities()[0]->get_center();
		look_at(town);
		step_frames(2);
		env_t::hide_under_cursor = true;
		ASSERT_GT(env_t::cursor_hide_range, 0u);

		// Squares near the town's centre that hold a house or a tree.
		int houses = 0, trees = 0;
		for(sint16 dy = -8; dy <= 8; dy++) {
			for(sint16 dx = -8; dx <= 8; dx++) {
				const grund_t *gr = welt->access(town + koord(dx, dy))->get_kartenboden();
				houses += gr->suche_obj(obj_t::gebaeude) ? 1 : 0;
				trees += gr->suche_obj(obj_t::baum) ? 1 : 0;
			}
		}
		EXPECT_GT(houses, 0) << "no house near the town's centre";
		EXPECT_GT(trees, 0) << "no tree near the town's centre";

		main_view_t whole(welt);
		intr_disable();
		const uint8 threads = env_t::num_threads;
		ASSERT_GT(threads, 1u);
		struct case_t
		{
			const char *what;
			bool transparent;
			uint8 threads;
		};
		for(const case_t &c : { case_t{ "hidden", false, threads }, case_t{ "transparent", true, threads },
		                        case_t{ "one thread", false, 1 } }) {
			env_t::hide_with_transparency = c.transparent;
			env_t::num_threads = c.threads;
			frames = partial = alone = 0;
			auto step = [&](koord k, const char *how) {
				move_to(surface(k));
				const std::string diff = next_frame(whole);
				EXPECT_TRUE(diff.empty()) << c.what << ", " << how << " to (" << k.x << ", " << k.y << "): " << diff;
				return diff.empty();
			};
			// Along a row and back along the next, then a jump across the
			// view and a frame without a move.
			bool same = true;
			for(sint16 i = -8; i <= 8 && same; i++) {
				same = step(town + koord(i, -1), "a square at a time");
			}
			for(sint16 i = 8; i >= -8 && same; i--) {
				same = step(town + koord(i, (sint16)(i & 1)), "a square at a time");
			}
			same = same && step(town + koord(6, 6), "a jump") && step(town + koord(6, 6), "no move")
				&& step(town + koord(-6, -5), "a jump back");
			ASSERT_TRUE(same);
			EXPECT_GT(partial * 4, frames * 3) << c.what << ": " << partial << " of " << frames
				<< " frames drew a part of the view";
		}
		env_t::num_threads = threads;
	});
}


// Old trees die in the season pass, which takes them off their lists
// itself: where one stood in the view, the frames after show the bare
// ground, as a whole redraw does. One tree is past its age when it is
// planted, one dies a month after the pass first walked its square.
TEST_F(ViewRedrawGameTest, TreesTheSeasonPassTakesLeaveNoPicture)
{
	in_own_process([&] {
		ASSERT_TRUE(start_with_nature());
		karte_t *welt = world();
		const koord row = cleared_row(5);
		ASSERT_NE(row, koord::invalid);
		const uint16 kind = baum_t::random_tree_for_climate_intern(welt->get_climate(row));
		ASSERT_NE(kind, 0xFFFF);
		const koord centre = row + koord(2, 0);
		look_at(centre);

		main_view_t whole(welt);
		intr_disable();
		auto run = [&](const char *what, int n) { return run_frames(whole, what, n); };
		// Trees die at their checks in passes that give no tree another
		// season (those that do redraw the whole view): one ageing, planted
		// to be known to the first pass, three months on, and walked as due
		// in the next, a month later; one past its age, planted after the
		// first pass, on a square reported to the next.
		const koord old_at = row, ageing_at = row + koord(4, 0);
		// A planted tree is known by its birth month: the trees around may
		// sow young ones onto its square.
		uint16 born[2] = {};
		auto plant = [&](koord at, sint32 age) {
			grund_t *gr = welt->access(at)->get_kartenboden();
			baum_t *tree = new baum_t(gr->get_pos(), (uint8)kind, age, (uint8)gr->get_grund_hang());
			born[at == old_at ? 0 : 1] = tree->get_birth_month();
			return gr->obj_add(tree);
		};
		auto standing = [&](koord at) {
			const grund_t *gr = welt->access(at)->get_kartenboden();
			for(uint8 i = 0; i < gr->obj_count(); i++) {
				const obj_t *o = gr->obj_bei(i);
				if(o->get_typ() == obj_t::baum && static_cast<const baum_t *>(o)->get_birth_month() == born[at == old_at ? 0 : 1]) {
					return true;
				}
			}
			return false;
		};
		ASSERT_TRUE(plant(ageing_at, (sint32)baum_t::DYING_AGE - 4));
		ASSERT_TRUE(run("a tree planted", 10));

		// Month after month the pass walks the squares over the frames.
		bool passed = false, planted_old = false;
		for(int months = 0; months < 12 && (!planted_old || standing(old_at) || standing(ageing_at)); months++) {
			welt->step_month(1);
			// At least 20 frames, and on until the pass is over: how many
			// steps it takes depends on the build's speed (the sanitizer's is
			// slower), not on the world.
			auto pending = [&] { return welt->get_season_change_pending() + welt->get_snowline_change_pending(); };
			for(int f = 0; f < 20 || (pending() > 0 && f < 2000); f++) {
				passed = passed || pending() > 0;
				ASSERT_TRUE(run("the season pass", 1));
			}
			if(passed && !planted_old) {
				ASSERT_EQ(pending(), 0);
				ASSERT_TRUE(plant(old_at, (sint32)baum_t::DYING_AGE));
				planted_old = true;
				ASSERT_TRUE(run("an old tree planted", 10));
			}
		}
		EXPECT_TRUE(planted_old);
		EXPECT_FALSE(standing(old_at)) << "the season pass left the old tree standing";
		EXPECT_FALSE(standing(ageing_at)) << "the season pass left the ageing tree standing";
	});
}

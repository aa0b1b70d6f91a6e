// The minimap window in the running game on the demo pakset: opened from
// the menu bar, drawn in several modes flat and isometric, a click moving
// the main view, following the main view only when it leaves the shown
// part, a new road painted at once, and closing it stopping the square
// updates.

#include <gtest/gtest.h>

#include <string>

#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/environment.h"
#include "display/viewport.h"
#include "gui/kelwin.h"
#include "gui/map_frame.h"
#include "kelcity.h"
#include "kelevent.h"
#include "keltool.h"
#include "kelplan.h"
#include "kelworld.h"
#include "support/game_harness.h"
#include "utils/palette.h"

namespace {

class MinimapGameTest : public game_harness_t
{
protected:
	bool press_minimap_tool()
	{
		tool_t *tool = tool_t::dialog_tool[DIALOG_MINIMAP];
		const scr_coord at = tool ? tool_icon_pos(tool_t::toolbar_tool[0], tool) : scr_coord(-1, -1);
		EXPECT_GE(at.x, 0) << "the menu bar has no minimap button";
		if(at.x < 0) {
			return false;
		}
		click_at(at);
		step_frames(2);
		return true;
	}
	map_frame_t *minimap() const { return dynamic_cast<map_frame_t *>(window(wmagic_minimap)); }
	void look_at(koord k) const
	{
		world()->get_viewport()->change_world_position(koord3d(k, world()->min_hgt(k)));
	}
};


TEST_F(MinimapGameTest, TheMinimapFollowsTheViewOnlyOutOfSightAndPaintsANewRoad)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		destroy_all_win(false);
		ASSERT_TRUE(press_minimap_tool());
		map_frame_t *w = minimap();
		ASSERT_NE(w, nullptr);
		reliefkarte_t *k = reliefkarte_t::get_karte();
		if(k->isometric) {
			w->action_triggered(&w->get_iso_button(), value_t());
		}
		const koord centre(world()->get_size().x / 2, world()->get_size().y / 2);
		look_at(centre);
		// magnified until the map is larger than the pane; a zoom centres
		// the minimap on the view
		for(int i = 0; i < 16 && k->get_size().w <= 2 * w->get_scrolly().get_size().w; i++) {
			w->zoom(true);
		}
		step_frames(2);
		const sint32 sx = w->get_scrolly().get_scroll_x(), sy = w->get_scrolly().get_scroll_y();

		// one square aside stays in the shown part: the minimap keeps still
		look_at(centre + koord(1, 1));
		step_frames(2);
		EXPECT_EQ(w->get_scrolly().get_scroll_x(), sx);
		EXPECT_EQ(w->get_scrolly().get_scroll_y(), sy);
		// a corner of the map is out of sight: the minimap follows
		look_at(koord(1, 1));
		step_frames(2);
		EXPECT_LT(w->get_scrolly().get_scroll_x(), sx);

		// a road built where the minimap shows is painted at once; at 1:1
		// the pane shows the whole map
		while(k->get_zoom_in() > 1) {
			w->zoom(false);
		}
		step_frames(2);
		grund_t *site = nullptr;
		for(sint16 y = 0; y < world()->get_size().y && !site; y++) {
			for(sint16 x = 0; x < world()->get_size().x && !site; x++) {
				grund_t *gr = world()->access(koord(x, y))->get_kartenboden();
				if(gr && gr->get_typ() == grund_t::boden && !gr->hat_wege() && !gr->is_halt() &&
				   !gr->suche_obj(obj_t::gebaeude) && !gr->obj_liste().get_convoi_vehicle()) {
					site = gr;
				}
			}
		}
		ASSERT_NE(site, nullptr);
		const koord at = site->get_pos().get_2d();
		const scr_coord p = k->karte_to_screen(at) -
		                    scr_coord((sint16)w->get_scrolly().get_scroll_x(), (sint16)w->get_scrolly().get_scroll_y());
		ASSERT_NE(k->get_colour_buffer(), nullptr);
		ASSERT_LT((uint32)p.x, k->get_colour_buffer()->get_width());
		ASSERT_LT((uint32)p.y, k->get_colour_buffer()->get_height());
		EXPECT_NE(k->get_colour_buffer()->at((uint32)p.x, (uint32)p.y), specialcolormap_all_day[208]);
		weg_t *road = weg_t::alloc(road_wt);
		road->set_desc(way_builder_t::get_earliest_way(road_wt));
		site->neuen_weg_bauen(road, ribi_t::all, nullptr);
		EXPECT_EQ(k->get_colour_buffer()->at((uint32)p.x, (uint32)p.y), specialcolormap_all_day[208]);

		// closed, the minimap paints nothing more
		destroy_win(wmagic_minimap);
		step_frames(1);
		site->weg_entfernen(road_wt, true);
		EXPECT_EQ(k->get_colour_buffer()->at((uint32)p.x, (uint32)p.y), specialcolormap_all_day[208]);
	});
}


TEST_F(MinimapGameTest, TheMenuBarOpensTheMinimap)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		destroy_all_win(false);
		stadt_t *city = new stadt_t(world()->get_public_player(), koord(20, 24), 0);
		world()->add_city(city);
		city->set_name("Harbourside");
		step_frames(1);
		ASSERT_TRUE(press_minimap_tool());
		map_frame_t *w = minimap();
		ASSERT_NE(w, nullptr);
		EXPECT_TRUE(reliefkarte_t::is_visible);
		w->show_hide_legend(true);
		const struct { const char *button; const char *file; } modes[] = {
			{ nullptr, "game_minimap_relief" }, { "Traffic", "game_minimap_traffic" },
			{ "Ownership", "game_minimap_ownership" },
		};
		for(bool iso : { false, true }) {
			if(reliefkarte_t::get_karte()->isometric != iso) {
				w->action_triggered(&w->get_iso_button(), value_t());
			}
			for(const auto &m : modes) {
				if(m.button) {
					for(int i = 0; i < map_frame_t::MODE_BUTTON_COUNT; i++) {
						if(std::string(map_frame_t::mode_text(i)) == m.button && !w->get_mode_button(i).pressed) {
							w->action_triggered(&w->get_mode_button(i), value_t());
						}
					}
				}
				step_frames(1);
				const std::string name = std::string(m.file) + (iso ? "_iso" : "_flat") + ".bmp";
				EXPECT_FALSE(screenshot(name.c_str()).empty());
			}
		}
		// the button again only tops it
		ASSERT_TRUE(press_minimap_tool());
		EXPECT_EQ(minimap(), w);

		// a left click on the map centres the main view there
		if(reliefkarte_t::get_karte()->isometric) {
			w->action_triggered(&w->get_iso_button(), value_t());
		}
		step_frames(1);
		reliefkarte_t *k = reliefkarte_t::get_karte();
		const koord target(5, 7);
		viewport_t *view = world()->get_viewport();
		view->change_world_position(koord3d(target, world()->min_hgt(target)));
		const koord expected = view->get_world_position();
		view->change_world_position(koord3d(koord(20, 20), world()->min_hgt(koord(20, 20))));
		ASSERT_NE(view->get_world_position(), expected);
		const scr_coord p = k->karte_to_screen(target);
		event_t ev;
		ev.ev_class = EV_CLICK;
		ev.ev_code = MOUSE_LEFTBUTTON;
		ev.mx = p.x;
		ev.my = p.y;
		EXPECT_TRUE(k->infowin_event(&ev));
		EXPECT_EQ(view->get_world_position(), expected);

		destroy_win(wmagic_minimap);
		step_frames(1);
		EXPECT_EQ(minimap(), nullptr);
		EXPECT_FALSE(reliefkarte_t::is_visible);
	});
}

} // namespace

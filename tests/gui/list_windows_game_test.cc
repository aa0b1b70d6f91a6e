// The convoy and stop lists in the running game: the "Lists" palette opens
// both, each list's filter button its filter window, and closing a list
// closes its filter window; the palette's icons, and the world lists' rows.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bauer/hausbauer.h"
#include "dataobj/translator.h"
#include "descriptor/building_desc.h"
#include "descriptor/image.h"
#include "descriptor/skin_desc.h"
#include "gui/gui_theme.h"
#include "gui/tool_selector.h"
#include "kelskin.h"
#include "obj/gebaeude.h"
#include "support/frame_check.h"
#include "gui/citylist_frame.h"
#include "gui/convoi_filter_frame.h"
#include "gui/curiositylist_frame.h"
#include "gui/factorylist_frame.h"
#include "gui/goods_frame.h"
#include "gui/labellist_frame.h"
#include "kelcity.h"
#include "gui/convoi_frame.h"
#include "gui/halt_list_filter_frame.h"
#include "gui/halt_list_frame.h"
#include "gui/kelwin.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelmenu.h"
#include "keltool.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/game_harness.h"

namespace {

class ListWindowsGame : public game_harness_t
{
protected:
	// Chooses the dialog tool from the "Lists" palette with a click on its icon.
	void choose_list(uint16 dialog)
	{
		// An ASSERT in here ends this helper but not the test that called it, so the callers check
		// for themselves that the window has opened.
		toolbar_t *bar = palette("Lists");
		ASSERT_NE(bar, nullptr);
		open_palette(bar);
		tool_t *tool = nullptr;
		for(tool_t *t : bar->get_tools()) {
			// A tool's id is the dialog number combined with the flag for dialog tools. The
			// combination is an int in C++, hence the cast back to 16 bits.
			if(t->get_id() == (uint16)(dialog | DIALOGE_TOOL)) {
				tool = t;
			}
		}
		ASSERT_NE(tool, nullptr) << dialog;
		// The click needs the icon's place on the screen, so the palette is opened first. A
		// negative x is not a place to click at.
		const scr_coord icon = tool_icon_pos(bar, tool);
		ASSERT_GE(icon.x, 0);
		click_at(icon);
		// The click is handled while frames run, so the window can be looked up after these steps
		// and not before.
		step_frames(3);
	}
};

} // namespace


TEST_F(ListWindowsGame, TheListsPaletteOpensBothListsAndTheirFilterWindows)
{
	// The ASSERTs in the lambda leave the lambda alone, so whatever follows in it is skipped while
	// the test function itself goes on to its end.
	in_own_process([&] {
		ASSERT_TRUE(start());
		world()->set_pause(true);
		// Windows left open by the start could cover the palette and catch the clicks.
		destroy_all_win(false);
		player_t *company = world()->get_player(0);
		const koord west = free_row(6);
		ASSERT_NE(west, koord::invalid);
		const char *stop_names[] = { "Harbour Lane", "Mill Road" };
		for(int i = 0; i < 2; i++) {
			// The stops stand at offsets 0 and 2 of the free row, so one tile stays empty between
			// them.
			const koord at = west + koord((sint16)(2 * i), 0);
			halthandle_t stop = haltestelle_t::create(at, company);
			// The stop is created first and passed to the builder, which puts the building into
			// this stop, so two buildings make exactly two stops.
			ASSERT_NE(hausbauer_t::build_station_extension_depot(company, surface(at), 0,
				hausbauer_t::get_desc("BusStop"), &stop), nullptr);
			stop->set_name(stop_names[i]);
		}
		for(const char *name : { "Night coach", "Early bus" }) {
			// These convoys get no vehicles. The list has to count them all the same.
			convoi_t *cnv = new convoi_t(company);
			cnv->set_name(name, false);
		}

		// Convoy windows are numbered by company, while the stop list has one magic number for all
		// companies.
		const ptrdiff_t convoy_list = (ptrdiff_t)wmagic_convoy_list + company->get_player_nr();
		const ptrdiff_t convoy_filter = (ptrdiff_t)wmagic_convoy_filter + company->get_player_nr();
		choose_list(DIALOG_LIST_CONVOI);
		auto *convoys = dynamic_cast<convoi_frame_t *>(window(convoy_list));
		ASSERT_NE(convoys, nullptr) << "no convoy list opened";
		EXPECT_EQ(convoys->get_list().get_count(), 2u);
		click_at(component_pos(convoys, convoys->get_filter_settings_button()));
		step_frames(3);
		ASSERT_NE(dynamic_cast<convoi_filter_frame_t *>(window(convoy_filter)), nullptr) << "no convoy filter window";

		choose_list(DIALOG_LIST_HALT);
		auto *stops = dynamic_cast<halt_list_frame_t *>(window((ptrdiff_t)wmagic_stop_list));
		ASSERT_NE(stops, nullptr) << "no stop list opened";
		EXPECT_EQ(stops->get_rows().get_count(), 2u);
		// The stop list is moved clear of the windows opened before, so that the click reaches its
		// filter button.
		win_set_pos(stops, 300, 60);
		step_frames(1);
		click_at(component_pos(stops, stops->get_filter_settings_button()));
		step_frames(3);
		halt_list_filter_frame_t *stop_filter = stops->get_filter_window();
		ASSERT_NE(stop_filter, nullptr) << "no stop filter window";
		// The stop filter has the address of its list as magic number, unlike the convoy filter,
		// which goes by company.
		EXPECT_EQ(window((ptrdiff_t)stops), stop_filter);
		win_set_pos(stop_filter, 40, 300);
		step_frames(2);
		EXPECT_FALSE(screenshot("game_list_windows.bmp").empty());

		// closing a list closes its filter window
		destroy_win(convoys);
		destroy_win(stops);
		// The filter windows are looked up after two more frames, which gives their closing time
		// to finish.
		step_frames(2);
		EXPECT_EQ(window(convoy_filter), nullptr);
		// The list is gone by now. Its address serves as a number for the lookup and is not
		// followed.
		EXPECT_EQ(window((ptrdiff_t)stops), nullptr);
	});
}


TEST_F(ListWindowsGame, EachWorldListOpensFromThePaletteAndItsRowsAnswerTheMouse)
{
	in_own_process([&] {
		// Cities, factories and attractions are asked for so that the lists have something to
		// show.
		options_t o;
		o.cities = 3;
		o.factories = 4;
		o.attractions = 2;
		ASSERT_TRUE(start(o));
		world()->set_pause(true);
		destroy_all_win(false);
		ASSERT_FALSE(world()->get_cities().empty());

		// The function checks the class of the window, since finding something under the magic
		// number does not prove that it is the right list.
		struct list_t { uint16 dialog; ptrdiff_t magic; std::function<bool(gui_frame_t *)> is_kind; };
		const std::vector<list_t> lists = {
			{ DIALOG_LIST_TOWN, wmagic_city_list, [](gui_frame_t *w) { return dynamic_cast<citylist_frame_t *>(w) != nullptr; } },
			{ DIALOG_LIST_GOODS, wmagic_goods_list, [](gui_frame_t *w) { return dynamic_cast<goods_frame_t *>(w) != nullptr; } },
			{ DIALOG_LIST_FACTORY, wmagic_factory_list,
			  [](gui_frame_t *w) { return dynamic_cast<factorylist_frame_t *>(w) != nullptr; } },
			{ DIALOG_LIST_CURIOSITY, wmagic_attraction_list,
			  [](gui_frame_t *w) { return dynamic_cast<curiositylist_frame_t *>(w) != nullptr; } },
			{ DIALOG_LIST_LABEL, wmagic_label_list,
			  [](gui_frame_t *w) { return dynamic_cast<labellist_frame_t *>(w) != nullptr; } },
		};
		// The places match the order of the lists: three columns 340 pixels apart, then a second
		// row at 420, so that each list can be seen in the screenshot.
		const scr_coord places[] = { { 0, 40 }, { 340, 40 }, { 680, 40 }, { 0, 420 }, { 340, 420 } };
		for(size_t i = 0; i < lists.size(); i++) {
			const list_t &l = lists[i];
			choose_list(l.dialog);
			gui_frame_t *win = window(l.magic);
			ASSERT_NE(win, nullptr) << "dialog " << l.dialog << " opened nothing";
			EXPECT_TRUE(l.is_kind(win)) << l.dialog;
			win_set_pos(win, places[i].x, places[i].y);
			step_frames(1);
		}
		step_frames(2);
		EXPECT_FALSE(screenshot("game_world_lists.bmp").empty());
		// The lists are closed by magic number, which clears the screen for the click on a city's
		// row.
		for(const list_t &l : lists) {
			destroy_win(l.magic);
		}
		step_frames(1);

		// a left click on a city's row opens its window
		choose_list(DIALOG_LIST_TOWN);
		auto *cities = dynamic_cast<citylist_frame_t *>(window(wmagic_city_list));
		ASSERT_NE(cities, nullptr);
		win_set_pos(cities, 200, 80);
		step_frames(2);
		ASSERT_GT(cities->get_list().get_count(), 0u);
		auto *first = static_cast<citylist_stats_t *>(cities->get_list().get_element(0));
		const scr_coord list_at = component_pos(cities, cities->get_list());
		const gui_scrolled_list_t &rows = cities->get_list();
		// component_pos gives the middle of the list. Half the height up is its top edge, then
		// half the border and half a row down is the middle of the first row. With a height of
		// 200, a border of 2 and rows of 14, that is 100 up and 8 down, or 92 above the middle.
		const scr_coord row_at(list_at.x, (sint16)(list_at.y - rows.get_size().h / 2 + rows.get_border() / 2 +
		                                           citylist_stats_t::h / 2));
		click_at(row_at);
		step_frames(3);
		// The window of a city has the city's address as its magic number.
		EXPECT_NE(window((ptrdiff_t)first->get_city()), nullptr) << "no city window after a click on its row";
	});
}


// The "Lists" palette shows each list's own icon from the pakset: every
// button's image is one of the pakset's dialog icons, no two buttons show
// the same picture, and the palette looks as it was looked at (the town
// list a house, the attraction list a stone circle, the goods list a chart).
TEST_F(ListWindowsGame, TheListsPaletteShowsEachListsOwnIconFromThePakset)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		world()->set_pause(true);
		destroy_all_win(false);
		toolbar_t *bar = palette("Lists");
		ASSERT_NE(bar, nullptr);
		const skin_desc_t *icons = skinverwaltung_t::tool_icons_dialoge;
		ASSERT_NE(icons, nullptr);
		const image_t *town_icon = nullptr;
		const image_t *attraction_icon = nullptr;
		std::vector<const image_t *> shown;
		for(tool_t *t : bar->get_tools()) {
			SCOPED_TRACE(t->get_id());
			const image_id icon = t->get_icon(world()->get_active_player());
			const image_t *pic = nullptr;
			// The tool knows its image by id alone, so the pakset's dialog icons are searched for
			// that id. A null picture afterwards means that the image comes from elsewhere.
			for(uint16 i = 0; i < icons->get_count(); i++) {
				if(icons->get_image_id(i) == icon) {
					pic = icons->get_image(i);
				}
			}
			ASSERT_NE(pic, nullptr) << "the button's image is not a dialog icon of the pakset";
			EXPECT_GT(pic->w, 0);
			EXPECT_GT(pic->h, 0);
			for(const image_t *other : shown) {
				// The lengths are compared first, so memcmp does not read past the shorter
				// picture. The length counts 16-bit units, hence the factor 2 for bytes. Each
				// picture is compared with those before it, which covers every pair once.
				EXPECT_FALSE(other->len == pic->len && std::memcmp(other->get_data(), pic->get_data(), pic->len * 2) == 0)
					<< "two buttons show the same picture";
			}
			shown.push_back(pic);
			if(t->get_id() == (DIALOG_LIST_TOWN | DIALOGE_TOOL)) {
				town_icon = pic;
			}
			if(t->get_id() == (DIALOG_LIST_CURIOSITY | DIALOGE_TOOL)) {
				attraction_icon = pic;
			}
		}
		EXPECT_NE(town_icon, nullptr) << "no town list in the palette";
		EXPECT_NE(attraction_icon, nullptr) << "no attraction list in the palette";

		open_palette(bar);
		gui_frame_t *shown_bar = dynamic_cast<tool_selector_t *>(bar->get_tool_selector());
		ASSERT_NE(shown_bar, nullptr);
		// A fixed place keeps the pixels behind and around the palette the same from run to run.
		win_set_pos(shown_bar, 100, 100);
		step_frames(2);
		ASSERT_FALSE(screenshot("game_lists_palette.bmp").empty());
		const scr_coord at = win_get_pos(shown_bar);
		const scr_size size = shown_bar->get_windowsize();
		// The start value and the multiplier are those of the 32-bit FNV-1a hash, fed here with
		// whole pixels in place of bytes. The order of the pixels matters, so two icons that
		// change places give another result.
		uint32 hash = 2166136261u;
		// The rows of the title bar are left out, so the hash covers the icons and not the title.
		for(int y = at.y + gui_theme_t::gui_titlebar_height; y < at.y + size.h; y++) {
			for(int x = at.x; x < at.x + size.w; x++) {
				hash = (hash ^ fb_pixel(x, y)) * 16777619u;
			}
		}
		EXPECT_EQ(hash, 0xC762D28Bu) << std::hex << hash;
	});
}


// Each row of the attraction list names its own attraction and level: the
// demo pakset's one attraction, the stone circle of level 2, on each of the
// map's attractions.
TEST_F(ListWindowsGame, EachAttractionRowShowsItsOwnBuildingsNameAndLevel)
{
	in_own_process([&] {
		options_t o;
		o.map_size = 96;
		o.attractions = 3;
		// The fixed seed gives the same map in each run, so the number of attractions found does
		// not vary.
		o.seed = 7;
		ASSERT_TRUE(start(o));
		world()->set_pause(true);
		destroy_all_win(false);
		choose_list(DIALOG_LIST_CURIOSITY);
		auto *list = dynamic_cast<curiositylist_frame_t *>(window(wmagic_attraction_list));
		ASSERT_NE(list, nullptr);
		step_frames(1);
		const curiositylist_stats_t &stats = list->get_stats();
		// At least two rows are needed, because with a single one a row that shows another row's
		// building could not be told apart.
		ASSERT_GE(stats.get_rows().get_count(), 2u) << "the map has too few attractions";
		for(uint32 i = 0; i < stats.get_rows().get_count(); i++) {
			const gebaeude_t *gb = stats.get_rows()[i];
			const building_desc_t *desc = gb->get_tile()->get_desc();
			EXPECT_STREQ(desc->get_name(), "Stone circle");
			// The expected text is built from the row's own building, which ties row i to building
			// i. The literal text below then holds it to known values, so a wrong level in the
			// building itself would show too.
			EXPECT_EQ(stats.row_text(i), std::string(translator::translate(desc->get_name())) + " ("
				+ std::to_string(gb->get_passagier_level()) + ")");
			EXPECT_EQ(stats.row_text(i), "Stone circle (2)");
			// Each row is compared with the rows before it, so a building that takes up several
			// tiles must still appear once.
			for(uint32 j = 0; j < i; j++) {
				EXPECT_NE(stats.get_rows()[j], gb) << "a building listed twice";
			}
		}
	});
}

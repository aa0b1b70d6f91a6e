// The map editor's pickers in the running game: each opens from its entry
// in the "Special tools" palette, and the tree, city building, attraction
// and factory chosen in it are placed by one click on the map.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "boden/grund.h"
#include "descriptor/building_desc.h"
#include "descriptor/factory_desc.h"
#include "descriptor/tree_desc.h"
#include "display/kelgraph_text.h"
#include "gui/baum_edit.h"
#include "gui/citybuilding_edit.h"
#include "gui/factory_edit.h"
#include "gui/gui_theme.h"
#include "gui/kelwin.h"
#include "kelfab.h"
#include "kelmenu.h"
#include "kelplan.h"
#include "keltool.h"
#include "kelworld.h"
#include "obj/baum.h"
#include "obj/gebaeude.h"
#include "support/game_harness.h"

namespace {

class EditorPickersGame : public game_harness_t
{
protected:
	// Chooses the dialog tool from the "Special tools" palette with a click
	// on its icon; the picker it opened, or null.
	extend_edit_gui_t *choose_picker(uint16 dialog, ptrdiff_t magic)
	{
		toolbar_t *bar = palette("Special tools");
		EXPECT_NE(bar, nullptr);
		if(bar == nullptr) {
			return nullptr;
		}
		open_palette(bar);
		tool_t *tool = nullptr;
		for(tool_t *t : bar->get_tools()) {
			if(t->get_id() == (uint16)(dialog | DIALOGE_TOOL)) {
				tool = t;
			}
		}
		EXPECT_NE(tool, nullptr) << dialog;
		if(tool == nullptr) {
			return nullptr;
		}
		const scr_coord icon = tool_icon_pos(bar, tool);
		EXPECT_GE(icon.x, 0);
		click_at(icon);
		step_frames(3);
		extend_edit_gui_t *win = dynamic_cast<extend_edit_gui_t *>(window(magic));
		if(win) {
			// at the left edge, clear of the middle of the view where the
			// objects are placed
			win_set_pos(win, 0, 40);
			step_frames(1);
		}
		return win;
	}

	// Clicks the row of the picker's list that shows the text.
	bool choose_row(extend_edit_gui_t *win, const char *text)
	{
		for(uint32 i = 0; i < win->get_list().get_count(); i++) {
			if(std::string(win->get_list().get_element(i)->get_text()) == text) {
				const scr_coord tabs = win->get_tabs().get_pos();
				const scr_coord at = win_get_pos(win) + scr_coord(0, gui_theme_t::gui_titlebar_height) + tabs
					+ scr_coord(20, (sint16)(gui_tab_panel_t::header_vsize + 1 + (sint16)i * large_font_total_height
						+ large_font_total_height / 2));
				click_at(at);
				step_frames(3);
				return win->get_list().get_selection() == (sint32)i;
			}
		}
		return false;
	}

	const gebaeude_t *building_at(koord k) const
	{
		const grund_t *gr = world()->access(k)->get_kartenboden();
		return gr ? static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude)) : nullptr;
	}
};

} // namespace


TEST_F(EditorPickersGame, EachPickerPlacesItsObjectWithOneClick)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		world()->set_pause(true);
		world()->get_settings().set_no_trees(false);
		destroy_all_win(false);
		const koord row = free_row(12);
		ASSERT_NE(row, koord::invalid);
		look_at(row + koord(6, 0));

		// each picker's choice placed by one click, one site after the other
		const auto tree_name = [&](koord k) -> const char * {
			const grund_t *gr = world()->access(k)->get_kartenboden();
			const baum_t *tree = static_cast<const baum_t *>(gr->suche_obj(obj_t::baum));
			return tree ? tree->get_desc()->get_name() : nullptr;
		};
		const auto building_name = [&](koord k) -> const char * {
			const gebaeude_t *gb = building_at(k);
			return gb ? gb->get_tile()->get_desc()->get_name() : nullptr;
		};
		const auto factory_name = [&](koord k) -> const char * {
			const fabrik_t *fab = fabrik_t::get_fab(k);
			return fab ? fab->get_desc()->get_name() : nullptr;
		};
		const struct {
			uint16 dialog;
			ptrdiff_t magic;
			const char *entry;
			sint16 dx;
			std::function<const char *(koord)> placed;
		} placings[] = {
			{ DIALOG_EDIT_TREE, wmagic_edit_tree, "Oak", 0, tree_name },
			{ DIALOG_EDIT_HOUSE, wmagic_edit_house, "Corner shop", 3, building_name },
			{ DIALOG_EDIT_ATTRACTION, wmagic_edit_attraction, "Stone circle", 6, building_name },
			{ DIALOG_EDIT_FACTORY, wmagic_edit_factory, "Sawmill", 9, factory_name },
		};
		for(const auto &p : placings) {
			SCOPED_TRACE(p.entry);
			const koord site = row + koord(p.dx, 0);
			extend_edit_gui_t *picker = choose_picker(p.dialog, p.magic);
			ASSERT_NE(picker, nullptr) << "no picker";
			ASSERT_TRUE(choose_row(picker, p.entry));
			look_at(site);
			click_at(surface(site));
			step_frames(3);
			const char *name = p.placed(site);
			ASSERT_NE(name, nullptr) << "nothing placed" << (message_texts().empty() ? "" : message_texts().back());
			EXPECT_STREQ(name, p.entry);
			destroy_win(p.magic);
			step_frames(2);
		}
		// closing the last picker gave its tool back
		EXPECT_EQ(world()->get_tool(world()->get_active_player_nr()), tool_t::general_tool[TOOL_QUERY]);

		// for a person to look at: two pickers beside the placed objects
		look_at(row + koord(4, 0));
		if(extend_edit_gui_t *win = choose_picker(DIALOG_EDIT_ATTRACTION, wmagic_edit_attraction)) {
			EXPECT_TRUE(choose_row(win, "Stone circle"));
		}
		if(extend_edit_gui_t *win = choose_picker(DIALOG_EDIT_TREE, wmagic_edit_tree)) {
			win_set_pos(win, 1024 - win->get_windowsize().w, 40);
			step_frames(1);
			EXPECT_TRUE(choose_row(win, "Spruce"));
		}
		step_frames(2);
		screenshot("editor_pickers_game.bmp");
	});
}

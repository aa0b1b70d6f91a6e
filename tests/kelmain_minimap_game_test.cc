// The minimap window in the running game on the demo pakset: opened from
// the menu bar, drawn in several modes flat and isometric, a click moving
// the main view, and closing it stopping the square updates.

#include <gtest/gtest.h>

#include <string>

#include "dataobj/environment.h"
#include "display/viewport.h"
#include "gui/kelwin.h"
#include "gui/map_frame.h"
#include "kelcity.h"
#include "kelevent.h"
#include "keltool.h"
#include "kelworld.h"
#include "support/game_harness.h"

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
};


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

#ifndef GUI_BANNER_H
#define GUI_BANNER_H

// The start banner: the first window of a run without a game, shown over
// the world that runs behind it, with the program's name, version and
// credits, a slowly scrolling list of contributors, the logo and the
// buttons that choose how to go on.

#include "gui_frame.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_image.h"

class banner_t : public gui_frame_t, public action_listener_t
{
public:
	banner_t();

	uint32 get_titlecolor() const override;
	bool has_sticky() const override { return false; }
	bool has_title() const override { return false; }
	// Every click on the screen reaches the banner, which drops those
	// outside itself: nothing behind it can be clicked meanwhile.
	bool is_hit(int, int) override { return true; }
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord pos, scr_size size) override;

	// The buttons: new map, load game, load scenario, join game, quit.
	const button_t &get_new_map_button() const { return new_map; }
	const button_t &get_load_game_button() const { return load_game; }
	const button_t &get_load_scenario_button() const { return load_scenario; }
	const button_t &get_join_game_button() const { return join_game; }
	const button_t &get_quit_button() const { return quit; }
	bool action_triggered(gui_action_creator_t *comp, value_t) override;

	// The scroll area's state: the offset in pixels and the time of the
	// last one-pixel step.
	sint32 get_scroll_offset() const { return scroll_offset; }
	uint32 get_last_scroll_time() const { return last_ms; }
	// Moves the list on to the time `now`: one pixel per 70 ms owed, at
	// most one per call, so a stalled program catches up frame by frame.
	void scroll(uint32 now, sint16 line_height);

	static const int SCROLL_ROWS = 122;
	static const char *const scrolltext[SCROLL_ROWS][2];

private:
	button_t new_map, load_game, load_scenario, join_game, quit;
	gui_image_t logo;
	uint32 last_ms;
	sint32 scroll_offset;
};

#endif

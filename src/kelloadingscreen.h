#ifndef KELLOADINGSCREEN_H
#define KELLOADINGSCREEN_H

// The progress bar shown while long work runs outside the main loop. Keys
// typed meanwhile are held back and reach the event queue when it goes.

#include "keltypes.h"
#include "tpl/slist_tpl.h"

struct event_t;

// A progress bar with a title, shown while long work runs outside the main
// loop (loading paks, games, creating worlds). A plain object with a scope:
// created when the work starts, moved on with set_progress(), destroyed at
// the end. Meanwhile it answers quit and resize requests and holds back the
// keys typed, which reach the event queue in their order when it goes.
// Without an initialised display it shows nothing.
class loadingscreen_t
{
public:
	loadingscreen_t(const char *title, uint32 max_progress, bool show_logo = false, bool continueflag = false);
	~loadingscreen_t();
	loadingscreen_t(const loadingscreen_t &) = delete;
	loadingscreen_t &operator=(const loadingscreen_t &) = delete;

	// Moves the bar on and handles one pending event.
	void set_progress(uint32 progress);

	// The text drawn above the bar (not owned); none at construction.
	void set_info(const char *text) { info = text; }
	const char *get_info() const { return info; }

	uint32 get_progress() const { return progress; }
	uint32 get_max_progress() const { return max_progress; }

	// Draws the bar when its length changed.
	void display();
	// Draws the big logo behind the bar, when asked for and there is one.
	void display_logo();

	// Installed by the windows: the full repaint of world, windows and
	// ticker when a loading screen goes, and the title's text colour.
	static void (*on_finish)();
	static const system_color_t *title_color;

private:
	const char *title;
	const char *info;
	uint32 progress;
	uint32 max_progress;
	sint32 last_bar_len;
	bool show_logo;
	slist_tpl<event_t *> held_events;
};

#endif

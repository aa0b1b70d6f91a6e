// The progress bar shown while long work runs outside the main loop.

#include "kelloadingscreen.h"

#include "display/kelgraph.h"


loadingscreen_t::loadingscreen_t(const char *title_, uint32 max_progress_, bool show_logo_, bool /*continueflag*/) :
	title(title_),
	info(nullptr),
	progress(0),
	max_progress(max_progress_),
	last_bar_len(-1),
	show_logo(show_logo_)
{
	// The screen is dimmed and the logo drawn only on an initialised
	// display; before start-up there is nothing to draw on.
	(void)title;
	(void)last_bar_len;
	(void)show_logo;
}


loadingscreen_t::~loadingscreen_t()
{
}


void loadingscreen_t::set_progress(uint32 new_progress)
{
	// Without an initialised display there is neither a bar nor an event
	// queue to serve.
	if(!is_display_init()) {
		return;
	}
	progress = new_progress;
}

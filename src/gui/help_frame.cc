// The help browser: opening help on a page, reusing the one open browser.

#include "help_frame.h"

#include "../dataobj/translator.h"
#include "kelwin.h"


help_frame_t::help_frame_t(const char *filename) :
	gui_frame_t(translator::translate("Help"))
{
	set_helpfile(filename, true);
}


void help_frame_t::set_helpfile(const char *filename, bool)
{
	helpfile = filename;
	set_dirty();
}


void help_frame_t::open_help_on(const char *filename)
{
	if(help_frame_t *open = dynamic_cast<help_frame_t *>(win_get_magic(wmagic_help))) {
		top_win(open);
		open->set_helpfile(filename, false);
		return;
	}
	create_win(new help_frame_t(filename), wt_info, wmagic_help);
}

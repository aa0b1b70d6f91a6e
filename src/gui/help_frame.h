#ifndef GUI_HELP_FRAME_H
#define GUI_HELP_FRAME_H

// The help window. At most one browser is open, under wmagic_help; opening
// help again shows the new page in it.

#include "../utils/plainstring.h"
#include "gui_frame.h"


class help_frame_t : public gui_frame_t
{
public:
	explicit help_frame_t(const char *filename);

	// The page shown; resize_frame: fit the window to it.
	void set_helpfile(const char *filename, bool resize_frame);
	const char *get_helpfile() const { return helpfile.c_str(); }

	// Tops the open browser and shows the page there, or opens a browser on
	// it.
	static void open_help_on(const char *filename);

private:
	plainstring helpfile;
};

#endif

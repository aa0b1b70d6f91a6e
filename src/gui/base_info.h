#ifndef GUI_BASE_INFO_H
#define GUI_BASE_INFO_H

// The base of the simple info windows (message boxes, the info windows of
// tiles and map objects): a text in a fixed-width text area that flows
// around an optional component embedded at the top right, the window sized
// to fit both.

#include "../utils/cbuffer.h"
#include "components/gui_textarea.h"
#include "gui_frame.h"


class base_infowin_t : public gui_frame_t
{
public:
	base_infowin_t(const char *title, const player_t *owner = nullptr);

	// The component (owned by the subclass, null for none) shown at the top
	// right; the previous one leaves the window.
	void set_embedded(gui_component_t *component);
	gui_component_t *get_embedded() const { return embedded; }

	// Lays out text and embedded component and sizes the window; subclasses
	// call it after changing the text.
	void recalc_size();

protected:
	cbuffer_t buf;
	gui_fixedwidth_textarea_t textarea;

private:
	gui_component_t *embedded;
};

// The size of the small world view an info window shows: at least 64 x 56,
// else one tile wide and seven eighths of it high.
scr_size info_view_size();

// Sends a rename command ("f<pos>,<name>", "t<index>,<name>", ...) through
// the rename tool for the public service, so that every client applies it.
void send_rename(const char *param);

#endif

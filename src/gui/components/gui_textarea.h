#ifndef GUI_COMPONENTS_GUI_TEXTAREA_H
#define GUI_COMPONENTS_GUI_TEXTAREA_H

// Multi-line texts from a text buffer (not owned). gui_textarea_t shows one
// line per newline and grows to fit its text, also text added after it was
// made; gui_fixedwidth_textarea_t wraps its text to a fixed width, leaving
// room for a reserved rectangle at the top right. Neither takes input.

#include "../../keltypes.h"
#include "gui_component.h"

class cbuffer_t;


class gui_textarea_t : public gui_component_t
{
public:
	explicit gui_textarea_t(cbuffer_t *buf);

	void set_buf(cbuffer_t *b) { buf = b; recalc_size(); }
	void recalc_size();

	void draw(scr_coord offset) override;

private:
	cbuffer_t *buf;
};


class gui_fixedwidth_textarea_t : public gui_component_t
{
public:
	gui_fixedwidth_textarea_t(cbuffer_t *buf, sint16 width);

	// The height follows only recalc_size().
	void set_width(sint16 width) override;
	// Takes only the width.
	void set_size(scr_size size) override;

	// Ignored unless both dimensions are 0 or more.
	void set_reserved_area(scr_size area);
	scr_size get_reserved_area() const { return reserved_area; }

	// The height of the wrapped text.
	void recalc_size();

	void draw(scr_coord offset) override;

private:
	// Wraps the text; draws the lines at offset when drawing. The height.
	sint16 walk(scr_coord offset, bool drawing);

	cbuffer_t *buf;
	scr_size reserved_area;
};

#endif

#ifndef GUI_COMPONENTS_GUI_LABEL_H
#define GUI_COMPONENTS_GUI_LABEL_H

// One line of text, optionally laid out as a money amount around its
// decimal separator, with an optional tooltip. Takes no input.

#include "../../keltypes.h"
#include "gui_component.h"


class gui_label_t : public gui_component_t
{
public:
	// Any value but money goes to the renderer as its text alignment flags;
	// money lays the text out around its decimal separator.
	enum align_t { left = 0, money = 3, centered = 8, right = 12 };

	// The text (unowned) is translated; null draws nothing.
	gui_label_t(const char *text = nullptr, system_color_t color = 0, align_t align = left);

	// Stores the translation of text; with autoresize the width becomes
	// the text's pixel width.
	void set_text(const char *text, bool autoresize = true);
	// The same without translation.
	void set_text_pointer(const char *text, bool autoresize = true);
	const char *get_text_pointer() const { return text; }

	// Callers pass a translated text; not copied.
	void set_tooltip(const char *t) { tooltip = t; }
	const char *get_tooltip() const { return tooltip; }

	void set_color(system_color_t c) { color = c; }
	system_color_t get_color() const { return color; }
	void set_align(align_t a) { align = a; }
	void set_align(uint16 flags) { align = (align_t)flags; }
	align_t get_align() const { return align; }

	void draw(scr_coord offset) override;

	// How a money label lays out a text: true for a number, which stands
	// with `sep` (its fraction separator, else the sign of large sums; null
	// for neither) at the label's x and ends there without one; false for
	// another text, which ends a separator's width right of x.
	static bool money_split(const char *text, const char *&sep);
	// The width of ",00$": where a money label ends a text that is no number.
	static sint16 get_separator_width();

private:
	align_t align;
	system_color_t color;
	const char *text;
	const char *tooltip;
};

#endif

#ifndef GUI_SPRACHENGUI_H
#define GUI_SPRACHENGUI_H

// The language window: every loaded language as a checkbox, sorted by its
// name, disabled when none of the fonts its language file names loads.
// Choosing one switches the program's language, its font and its number
// format.

#include "gui_frame.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_divider.h"
#include "components/gui_image.h"
#include "components/gui_textarea.h"
#include "../tpl/vector_tpl.h"
#include "../utils/cbuffer.h"

class sprachengui_t : public gui_frame_t, public action_listener_t
{
public:
	struct language_button_t
	{
		button_t *button;
		int id;
	};

	sprachengui_t();
	~sprachengui_t() override;

	const char *get_help_filename() const override { return "language.txt"; }
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	// Loads the font the current language names (with reload_font) and
	// sets its number format (always). Start-up and choosing a language
	// call it.
	static void init_font_from_lang(bool reload_font);

	// a before b: a's name is smaller byte by byte.
	static bool cmp_language_button(const language_button_t &a, const language_button_t &b);

	// Loads the first font of a ";"-separated list that loads, each tried
	// as "font/" + entry from the current folder; its glyph count, 0 when
	// none loads.
	static uint16 load_font_of_list(const char *list);

	// The buttons in their sorted order.
	const vector_tpl<language_button_t> &get_buttons() const { return buttons; }

private:
	cbuffer_t buf;
	gui_textarea_t text_label;
	gui_image_t flags;
	gui_divider_t divider;
	vector_tpl<language_button_t> buttons;
};

#endif

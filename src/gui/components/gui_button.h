#ifndef GUI_COMPONENTS_GUI_BUTTON_H
#define GUI_COMPONENTS_GUI_BUTTON_H

// The clickable component: check boxes, labelled boxes, arrows (plain and
// repeating) and the position button that hands a tile to its listener.
// Listeners get the integer 0 for a release or the space key, 1 for every
// repeat, and for a position button's release a pointer to a copy of its
// target.

#include "../../dataobj/koord.h"
#include "../../keltypes.h"
#include "action_listener.h"
#include "gui_component.h"


class button_t : public gui_component_t, public gui_action_creator_t
{
public:
	// Kind in the low seven bits; state_flag keeps `pressed` as the owner
	// sets it, automatic toggles it on every left press.
	enum type {
		checkbox = 1,
		box = 2,
		roundbox = 3,
		arrow_left = 4,
		arrow_right = 5,
		arrow_up = 6,
		arrow_down = 7,
		repeat_arrow_left = 8,
		repeat_arrow_right = 9,
		pos_button = 10,
		state_flag = 0x80,
		auto_flag = 0x100,
		square_state = checkbox | state_flag,
		box_state = box | state_flag,
		roundbox_state = roundbox | state_flag,
		arrow_right_state = arrow_right | state_flag,
		square_automatic = checkbox | auto_flag,
		type_mask = 0x7F
	};

	button_t();
	~button_t() override {}

	void init(type type_par, const char *text_par, scr_coord pos_par = scr_coord(0, 0),
	          scr_size size_par = scr_size(-1, -1));

	void set_typ(type type_par);
	type get_type() const { return typ; }

	void set_text(const char *text_par);
	const char *get_text() const { return text; }

	void set_tooltip(const char *t);
	const char *get_tooltip() const { return tooltip; }
	// Texts set from now on are shown as they stand (file names).
	void set_no_translate(bool yes) { no_translate = yes; }

	void set_targetpos(koord k) { target_pos = k; }
	koord get_targetpos() const { return target_pos; }

	void update_focusability();
	bool is_focusable() override;
	bool getroffen(int x, int y) override;
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord offset) override;

	// A frame `distance` pixels outside `r`, without its corner pixels.
	static void draw_focus_rect(scr_rect r, sint16 distance = 1);

	// The image of the sets (0 normal, 1 pressed, 2 disabled).
	int image_index() const { return !enabled ? 2 : (pressed ? 1 : 0); }

	// Set by windows directly.
	system_color_t background_color;
	system_color_t text_color;
	bool pressed;
	bool enabled;

private:
	void translate_texts();

	const char *tooltip;
	const char *translated_tooltip;
	type typ;
	bool no_translate;
	// A position button has a tile instead of a text and never translates.
	const char *text;
	const char *translated_text;
	koord target_pos;
};

#endif

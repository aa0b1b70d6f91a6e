#ifndef GUI_COMPONENTS_GUI_TEXTINPUT_H
#define GUI_COMPONENTS_GUI_TEXTINPUT_H

// The single-line text field. It edits a UTF-8 buffer that belongs to its
// owner, with a cursor, a selection, the clipboard, word-wise movement,
// horizontal scrolling and the composition string of an input method.
// Positions are byte offsets into the text. Listeners get the integer 1
// when Return confirms a changed text and 0 when the field loses the focus
// with a changed text.

#include "../../kelsys_s2.h"
#include "../../keltypes.h"
#include "../../utils/cbuffer.h"
#include "action_listener.h"
#include "gui_component.h"


class gui_textinput_t : public gui_component_t, public gui_action_creator_t, public dr_text_input_client_t
{
public:
	gui_textinput_t();
	~gui_textinput_t() override {}

	// Edits `buffer` (of `size` bytes including the terminator) from now
	// on, with the whole text selected.
	void set_text(char *buffer, size_t size);
	const char *get_text() const { return text; }

	size_t get_cursor() const { return cursor; }
	size_t get_anchor() const { return anchor; }
	void set_cursor(size_t c, size_t a) { cursor = c; anchor = a; }
	bool is_text_changed() const { return text_changed; }

	// The byte offset of the character boundary nearest to pixel x.
	size_t calc_cursor_pos(int x);
	// False when nothing is selected.
	bool remove_selection();

	bool has_composition() const override { return composition.len() != 0; }
	void set_composition_status(const char *composition, size_t start, size_t length) override;
	const char *get_composition() const { return composition.get_str(); }

	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord offset) override;
	void display_with_focus(scr_coord offset, bool focused);
	virtual void display_with_cursor(scr_coord offset, bool focused, bool cursor_visible);

	system_color_t text_color;
	// 4 left, 12 right (a short text is drawn flush right)
	uint8 alignment;

protected:
	// Keeps cursor and anchor inside a text the owner may have shortened.
	void clamp_positions();
	void restart_blink();
	size_t text_length() const;
	// Inserts n bytes at the cursor; false, and nothing, when they do not fit.
	bool insert_bytes(const char *bytes, size_t n);
	// Inserts one character (its "CHR%X" translation when a language has
	// one); false when it does not fit.
	bool insert_character(uint32 code, const char *own_bytes, size_t own_length);
	void notify_input_position(sint32 composition_x);

	char *text;
	cbuffer_t composition;
	size_t composition_start;
	size_t composition_length;
	size_t buffer_size;
	size_t cursor;
	size_t anchor;
	sint16 scroll_x;
	bool text_changed;
	uint32 blink_start;
	bool had_focus;
};


// The same field showing one "*" per character, for passwords.
class gui_hidden_textinput_t : public gui_textinput_t
{
public:
	bool infowin_event(const event_t *ev) override;
	void display_with_cursor(scr_coord offset, bool focused, bool cursor_visible) override;
};

#endif

#ifndef GUI_COMPONENTS_GUI_COMBOBOX_H
#define GUI_COMPONENTS_GUI_COMBOBOX_H

// The selected entry of a list in a text field between a left and a right
// arrow. A click opens a drop-down list below the field (above it near the
// bottom of the window); the arrows and the up and down keys step through
// the entries without opening it. An editable entry is renamed by typing in
// the field. Listeners get every change of the selection as the selected
// index (-1 for none).
//
// The arrows lie in the combo box's own coordinates; the text field and the
// drop-down list lie in the coordinates of the combo box's parent.

#include "../../keltypes.h"
#include "action_listener.h"
#include "gui_button.h"
#include "gui_component.h"
#include "gui_scrolled_list.h"
#include "gui_textinput.h"


class gui_combobox_t : public gui_component_t, public gui_action_creator_t, public action_listener_t
{
public:
	gui_combobox_t();
	~gui_combobox_t() override {}

	void set_pos(scr_coord pos) override;
	void set_size(scr_size size) override;
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord offset) override;
	gui_component_t *get_focus() override { return this; }

	bool action_triggered(gui_action_creator_t *source, value_t value) override;

	// The entries; text items, so that editable ones can be renamed. The
	// list takes them over.
	void append_element(gui_scrolled_list_t::const_text_scrollitem_t *item) { drop_list.append_element(item); }
	void clear_elements() { drop_list.clear_elements(); }
	uint32 count_elements() const { return drop_list.get_count(); }
	gui_scrolled_list_t::scrollitem_t *get_element(sint32 i) const
	{
		return i >= 0 ? drop_list.get_element((uint32)i) : nullptr;
	}

	// Selects an entry (first renaming the old one when the user edited
	// it); nobody is told.
	void set_selection(sint32 index);
	sint32 get_selection() const { return drop_list.get_selection(); }
	// Shows the selected entry's name in the field, or an empty field
	// that takes no typing without a selection.
	void reset_selected_item_name();
	// Renames the selected editable entry to the edited text when the user
	// changed it.
	void rename_selected_item();
	// Closes the drop-down list, reporting a selection changed in it.
	void close_box();

	// The largest size of the open box.
	void set_max_size(scr_size size);
	void set_wrapping(bool yesno) { wrap = yesno; }
	bool is_wrapping() const { return wrap; }

	bool is_open() const { return !box_closed; }
	bool is_opening_upward() const { return opens_upward; }
	const char *get_edit_text() const { return edit_text; }
	gui_scrolled_list_t &get_drop_list() { return drop_list; }
	gui_textinput_t &get_text_field() { return text_field; }
	const button_t &get_arrow_prev() const { return arrow_prev; }
	const button_t &get_arrow_next() const { return arrow_next; }

	// The neighbouring indices, by the wrapping rule.
	sint32 prev_index(sint32 s) const;
	sint32 next_index(sint32 s) const;

private:
	// The selected entry when it exists, else null.
	gui_scrolled_list_t::scrollitem_t *selected_entry() const;
	void step_to(sint32 index);
	void open_box();

	char edit_text[128];
	char shown_name[128];
	gui_textinput_t text_field;
	button_t arrow_prev;
	button_t arrow_next;
	scr_size closed_size;
	gui_scrolled_list_t drop_list;
	bool opens_upward : 1;
	bool box_closed : 1;
	bool selection_changed : 1;
	bool wrap : 1;
	scr_size max_size;
};

#endif

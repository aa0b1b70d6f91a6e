#ifndef GUI_HALT_LIST_FILTER_FRAME_H
#define GUI_HALT_LIST_FILTER_FRAME_H

// The filter settings of the stop lists: sixteen check boxes for the filter
// bits, the name filter, and two goods columns (accepted and supplied) with
// all, none and invert. It keeps no state of its own: everything it edits
// is shared by the stop list windows.

#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_container.h"
#include "components/gui_scrollpane.h"
#include "components/gui_textinput.h"
#include "gui_frame.h"

class goods_desc_t;
class halt_list_frame_t;
class player_t;

class halt_list_filter_frame_t : public gui_frame_t, private action_listener_t
{
public:
	static constexpr int FILTER_BUTTONS = 16;

	// A goods check box of one column.
	class ware_item_t : public button_t
	{
	public:
		ware_item_t(halt_list_filter_frame_t *parent, const goods_desc_t *supplied, const goods_desc_t *accepted) :
			supplied(supplied), accepted(accepted), parent(parent)
		{
		}
		bool infowin_event(const event_t *ev) override;
		void draw(scr_coord offset) override;
		const goods_desc_t *get_goods() const { return supplied ? supplied : accepted; }

	private:
		const goods_desc_t *supplied;
		const goods_desc_t *accepted;
		halt_list_filter_frame_t *parent;
	};

	static const char *const filter_buttons_text[FILTER_BUTTONS];
	static const int filter_buttons_types[FILTER_BUTTONS];
	static scr_coord filter_buttons_pos[FILTER_BUTTONS];

	halt_list_filter_frame_t(player_t *player, halt_list_frame_t *list);
	~halt_list_filter_frame_t() override;

	void ware_item_triggered(const goods_desc_t *supplied, const goods_desc_t *accepted);
	// The list window goes first: nothing more is passed to it.
	void list_closed() { list_window = nullptr; }

	void resize(const scr_coord delta) override;
	void draw(scr_coord pos, scr_size size) override;
	const char *get_help_filename() const override { return "haltlist_filter.txt"; }
	bool has_min_sizer() const override { return true; }

	button_t &get_filter_button(int i) { return filter_checkboxes[i]; }
	gui_textinput_t &get_name_input() { return name_filter_input; }
	button_t &get_accepted_button(int k) { return *accepted_buttons[k]; }
	button_t &get_supplied_button(int k) { return *supplied_buttons[k]; }
	const gui_scrollpane_t &get_accepted_pane() const { return accepted_pane; }
	const gui_scrollpane_t &get_supplied_pane() const { return supplied_pane; }
	const slist_tpl<ware_item_t *> &get_items() const { return items; }

private:
	bool action_triggered(gui_action_creator_t *comp, value_t) override;
	void rebuild_list();

	halt_list_frame_t *list_window;
	button_t filter_checkboxes[FILTER_BUTTONS];
	gui_textinput_t name_filter_input;
	button_t accepted_all_button, accepted_none_button, accepted_invert_button;
	button_t supplied_all_button, supplied_none_button, supplied_invert_button;
	button_t *const accepted_buttons[3] = { &accepted_all_button, &accepted_none_button, &accepted_invert_button };
	button_t *const supplied_buttons[3] = { &supplied_all_button, &supplied_none_button, &supplied_invert_button };
	gui_container_t accepted_items;
	gui_scrollpane_t accepted_pane;
	gui_container_t supplied_items;
	gui_scrollpane_t supplied_pane;
	slist_tpl<ware_item_t *> items;
};

#endif

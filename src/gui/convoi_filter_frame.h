#ifndef GUI_CONVOI_FILTER_FRAME_H
#define GUI_CONVOI_FILTER_FRAME_H

// The filter settings of a company's convoy list: by name, by vehicle type,
// by special conditions and by carried goods. The chosen goods and the name
// text are kept for the whole run of the program; the flags belong to the
// list window.

#include "../tpl/slist_tpl.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_container.h"
#include "components/gui_scrollpane.h"
#include "components/gui_textinput.h"
#include "gui_frame.h"

class convoi_frame_t;
class goods_desc_t;
class player_t;

class convoi_filter_frame_t : public gui_frame_t, private action_listener_t
{
public:
	static constexpr int FILTER_BUTTONS = 19;
	static constexpr size_t NAME_FILTER_SIZE = 64;

	// One goods (or one category) of the goods filter.
	class ware_item_t : public button_t
	{
	public:
		ware_item_t(convoi_filter_frame_t *parent, const goods_desc_t *goods) : goods(goods), parent(parent)
		{
			init(button_t::square_state, nullptr);
		}
		bool infowin_event(const event_t *ev) override;
		const goods_desc_t *get_goods() const { return goods; }

	private:
		const goods_desc_t *goods;
		convoi_filter_frame_t *parent;
	};

	static slist_tpl<const goods_desc_t *> active_ware;
	static char name_filter_text[NAME_FILTER_SIZE];
	static const char *const filter_buttons_text[FILTER_BUTTONS];
	static const uint32 filter_buttons_types[FILTER_BUTTONS];
	static scr_coord filter_buttons_pos[FILTER_BUTTONS];

	convoi_filter_frame_t(player_t *player, convoi_frame_t *list, uint32 filter_flags);
	~convoi_filter_frame_t() override;

	// Hands the current settings to the list window.
	void sort_list();

	void resize(const scr_coord delta) override;
	const char *get_help_filename() const override { return "convoi_filter.txt"; }
	bool has_min_sizer() const override { return true; }

	uint32 get_filter_flags() const { return filter_flags; }
	button_t &get_filter_button(int i) { return filter_buttons[i]; }
	gui_textinput_t &get_name_input() { return name_filter_input; }
	button_t &get_all_button() { return all_button; }
	button_t &get_none_button() { return none_button; }
	button_t &get_invert_button() { return invert_button; }
	const gui_scrollpane_t &get_goods_pane() const { return ware_scrolly; }
	const slist_tpl<ware_item_t *> &get_items() const { return all_ware; }

private:
	bool action_triggered(gui_action_creator_t *comp, value_t) override;

	uint32 filter_flags;
	convoi_frame_t *main_frame;
	button_t filter_buttons[FILTER_BUTTONS];
	gui_textinput_t name_filter_input;
	button_t all_button;
	button_t none_button;
	button_t invert_button;
	gui_container_t ware_cont;
	gui_scrollpane_t ware_scrolly;
	slist_tpl<ware_item_t *> all_ware;
};

#endif

#ifndef GUI_MAP_FRAME_H
#define GUI_MAP_FRAME_H

// The minimap window: the minimap in a scroll pane, the zoom, the
// isometric switch, the mode buttons with the filters of the network, the
// industry list and the colour scale. One at a time.

#include <string>

#include "gui_frame.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_combobox.h"
#include "components/gui_container.h"
#include "components/gui_label.h"
#include "components/gui_scrollpane.h"
#include "components/reliefkarte.h"
#include "../tpl/vector_tpl.h"

class map_frame_t : public gui_frame_t, public action_listener_t
{
public:
	static constexpr int MODE_BUTTON_COUNT = 22;

	map_frame_t();
	~map_frame_t() override;

	void resize(const scr_coord delta) override;
	uint32 get_rdwr_id() override { return 6; }
	void rdwr(loadsave_t *file) override;
	void set_windowsize(scr_size size) override;
	const char *get_help_filename() const override { return "map.txt"; }
	bool has_min_sizer() const override { return true; }
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord pos, scr_size size) override;
	bool action_triggered(gui_action_creator_t *comp, value_t v) override;

	void show_hide_legend(bool show);
	void show_hide_scale(bool show);
	void show_hide_directory(bool show);
	void zoom(bool magnify);
	void update_factory_legend();

	// An entry of the industry list.
	struct legend_entry_t
	{
		std::string text;
		system_color_t colour;
	};

	// The parts, for the tests.
	button_t &get_mode_button(int i) { return mode_buttons[i]; }
	button_t &get_legend_button() { return b_show_legend; }
	button_t &get_scale_button() { return b_show_scale; }
	button_t &get_iso_button() { return b_isometric; }
	button_t &get_zoom_in_button() { return zoom_buttons[1]; }
	button_t &get_zoom_out_button() { return zoom_buttons[0]; }
	button_t &get_network_button() { return b_overlay_networks; }
	button_t &get_directory_button() { return b_show_directory; }
	button_t &get_filter_factory_button() { return b_filter_factory_list; }
	button_t &get_free_capacity_button() { return b_filter_by_capacity; }
	gui_combobox_t &get_company_selector() { return viewed_player_c; }
	gui_combobox_t &get_freight_selector() { return freight_type_c; }
	gui_combobox_t &get_linetype_selector() { return transport_type_c; }
	// the company of each item of the company selector, the goods of each
	// item of the freight selector
	const vector_tpl<sint32> &get_company_choices() const { return company_choices; }
	const vector_tpl<const goods_desc_t *> &get_freight_choices() const { return freight_choices; }
	static const vector_tpl<legend_entry_t> &get_factory_legend();
	gui_scrollpane_t &get_scrolly() { return scrolly; }
	gui_container_t &get_legend() { return legend_cont; }
	gui_container_t &get_directory() { return directory_cont; }
	// The text and bit of each mode button, in button order.
	static const char *mode_text(int i);
	static uint32 mode_bit(int i);

	static scr_size window_size;
	static bool legend_visible;
	static bool scale_visible;
	static bool directory_visible;
	static bool filter_factory_list;
	static bool is_cursor_hidden;
	static scr_coord screenpos;

private:
	void update_buttons();
	void fill_selectors();
	// The columns of the industry list and the height of one entry.
	sint32 legend_columns() const;
	static sint16 legend_entry_height();
	// The selectors' items chosen: the filters of the network follow them.
	void take_selection(gui_combobox_t &box, sint32 index);

	reliefkarte_t *karte;
	gui_scrollpane_t scrolly;
	button_t b_show_legend, b_show_directory, b_show_scale;
	gui_label_t zoom_label, zoom_value_label;
	button_t zoom_buttons[2];
	button_t b_isometric;
	gui_container_t legend_cont, directory_cont, scale_cont;
	gui_label_t min_label, max_label;
	button_t b_overlay_networks;
	gui_combobox_t viewed_player_c, freight_type_c, transport_type_c;
	button_t b_filter_by_capacity;
	button_t b_filter_factory_list;
	vector_tpl<sint32> company_choices;
	vector_tpl<const goods_desc_t *> freight_choices;
	button_t mode_buttons[MODE_BUTTON_COUNT];
	char zoom_text[16];
	bool recentre_pending = false;
	bool right_drag_active = false;
	koord old_ij;
};

#endif

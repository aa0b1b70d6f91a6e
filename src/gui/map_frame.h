#ifndef GUI_MAP_FRAME_H
#define GUI_MAP_FRAME_H

// The minimap window: the minimap in a scroll pane, the zoom, the
// isometric switch, the mode buttons and the colour scale. One at a time.

#include "gui_frame.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_container.h"
#include "components/gui_label.h"
#include "components/gui_scrollpane.h"
#include "components/reliefkarte.h"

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
	void zoom(bool magnify);

	// The parts, for the tests.
	button_t &get_mode_button(int i) { return mode_buttons[i]; }
	button_t &get_legend_button() { return b_show_legend; }
	button_t &get_scale_button() { return b_show_scale; }
	button_t &get_iso_button() { return b_isometric; }
	button_t &get_zoom_in_button() { return zoom_buttons[1]; }
	button_t &get_zoom_out_button() { return zoom_buttons[0]; }
	button_t &get_network_button() { return b_overlay_networks; }
	gui_scrollpane_t &get_scrolly() { return scrolly; }
	gui_container_t &get_legend() { return legend_cont; }
	// The text and bit of each mode button, in button order.
	static const char *mode_text(int i);
	static uint32 mode_bit(int i);

	static scr_size window_size;
	static bool legend_visible;
	static bool scale_visible;
	static bool is_cursor_hidden;
	static scr_coord screenpos;

private:
	void update_buttons();

	reliefkarte_t *karte;
	gui_scrollpane_t scrolly;
	button_t b_show_legend, b_show_scale;
	gui_label_t zoom_label, zoom_value_label;
	button_t zoom_buttons[2];
	button_t b_isometric;
	gui_container_t legend_cont, scale_cont;
	gui_label_t min_label, max_label;
	button_t b_overlay_networks;
	button_t mode_buttons[MODE_BUTTON_COUNT];
	char zoom_text[16];
	bool recentre_pending = false;
	bool right_drag_active = false;
	koord old_ij;
};

#endif

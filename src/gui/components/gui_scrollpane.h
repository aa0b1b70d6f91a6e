#ifndef GUI_COMPONENTS_GUI_SCROLLPANE_H
#define GUI_COMPONENTS_GUI_SCROLLPANE_H

// Shows one client component, often larger than itself, through a clipped
// window with a horizontal and a vertical bar. Events reach the client in
// its own coordinates; the focused part of the client is kept in view. The
// pane owns its bars, not its client.

#include "gui_component.h"
#include "gui_scrollbar.h"


class gui_scrollpane_t : public gui_component_t
{
public:
	explicit gui_scrollpane_t(gui_component_t *client);
	~gui_scrollpane_t() override {}

	bool is_focusable() override { return client && client->is_focusable(); }
	void set_size(scr_size size) override;
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord offset) override;
	gui_component_t *get_focus() override { return client ? client->get_focus() : nullptr; }
	scr_coord get_focus_pos() override;
	// The pane less the room of its visible bars, in the parent's
	// coordinates.
	scr_rect get_client() override;

	// Lays out both bars for the pane's size and the client's extent.
	void recalc_sliders(scr_size size);

	// Sets both positions (clamped), without telling the bars' listeners.
	void set_scroll_position(sint32 x, sint32 y);
	sint32 get_scroll_x() const { return horizontal_bar.get_rounded_position(); }
	sint32 get_scroll_y() const { return vertical_bar.get_rounded_position(); }

	void set_show_scroll_x(bool yesno) { show_horizontal = yesno; }
	void set_show_scroll_y(bool yesno) { show_vertical = yesno; }
	void set_size_corner(bool yesno) { size_corner = yesno; }
	void set_scroll_discrete_y(bool yesno) { vertical_bar.step_rounding = yesno; }

	gui_component_t *get_client_component() const { return client; }
	scrollbar_t &get_horizontal_bar() { return horizontal_bar; }
	scrollbar_t &get_vertical_bar() { return vertical_bar; }

private:
	scr_size client_extent() const;
	// The bars follow a client that changed its extent since the last
	// layout.
	void follow_client();
	bool bar_shown(const scrollbar_t &bar, bool shown) const { return shown && bar.is_visible(); }

	gui_component_t *client;
	scr_size recorded_client_size;
	scrollbar_t horizontal_bar;
	scrollbar_t vertical_bar;
	bool show_horizontal : 1;
	bool show_vertical : 1;
	bool size_corner : 1;
};

#endif

#ifndef GUI_COMPONENTS_GUI_TAB_PANEL_H
#define GUI_COMPONENTS_GUI_TAB_PANEL_H

// One of several components at a time below a row of tab headers, each
// header a text or a skin image with a tooltip. A left click on a header
// shows its tab and reports the tab's index as an integer to the
// listeners; control with page down or page up switches tabs from the
// keyboard without a report. Headers wider than the panel get two arrows
// that shift the first visible header. The tab components are not owned.

#include "../../keltypes.h"
#include "../../tpl/slist_tpl.h"
#include "action_listener.h"
#include "gui_button.h"
#include "gui_component.h"

class image_t;
class skin_desc_t;


class gui_tab_panel_t : public gui_component_t, public gui_action_creator_t, public action_listener_t
{
public:
	// Height of the header row; the theme may change it.
	static sint16 header_vsize;

	struct tab_t
	{
		gui_component_t *component;
		const char *title;     // null when the tab shows an image
		const image_t *image;  // a skin's first image, or null
		const char *tooltip;   // may be null
		sint16 header_x;
		sint16 header_width;
	};

	gui_tab_panel_t();
	~gui_tab_panel_t() override {}

	// Appends a tab showing the skin's first image, or the title without a
	// skin, and lays out the headers and the new component at once.
	void add_tab(gui_component_t *component, const char *title, const skin_desc_t *skin = nullptr,
	             const char *tooltip = nullptr);
	// Forgets every tab; the first visible header stays.
	void clear();

	uint32 get_count() const { return tabs.get_count(); }
	const tab_t &get_tab(uint32 i) const { return tabs.at(i); }
	sint32 get_active_tab_index() const { return active_tab; }
	void set_active_tab_index(sint32 i) { active_tab = i; }
	// The shown tab's component, null without tabs.
	gui_component_t *get_aktives_tab() const;
	sint32 get_first_visible_tab() const { return first_visible_tab; }
	void set_first_visible_tab(sint32 i) { first_visible_tab = i; }
	scr_size get_headers_size() const { return headers_size; }

	void set_size(scr_size size) override;
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord offset) override;
	bool is_focusable() override;
	gui_component_t *get_focus() override;
	scr_coord get_focus_pos() override;

	// From the arrows: shift the first visible header.
	bool action_triggered(gui_action_creator_t *source, value_t value) override;

	const button_t &get_scroll_left() const { return scroll_left; }
	const button_t &get_scroll_right() const { return scroll_right; }

private:
	// The headers do not fit, or they were shifted.
	bool overflows() const { return headers_size.w > size.w || first_visible_tab > 0; }
	// The width of a header's title or image.
	static sint16 content_width(const tab_t &t);
	tab_t *active_entry() const;

	slist_tpl<tab_t> tabs;
	sint32 active_tab;
	sint32 first_visible_tab;
	scr_size headers_size;
	button_t scroll_left;
	button_t scroll_right;
};

#endif

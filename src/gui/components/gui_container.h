#ifndef GUI_COMPONENTS_GUI_CONTAINER_H
#define GUI_COMPONENTS_GUI_CONTAINER_H

// A component holding other components: it draws them, routes events to
// them and keeps one of them as the focused child, which gets the keyboard
// events. Children are listed newest first and are not owned.

#include "../../tpl/slist_tpl.h"
#include "gui_component.h"


class gui_container_t : public gui_component_t
{
public:
	gui_container_t() : focused_child(nullptr), list_changed(false), handling_event(false) {}

	// Inserts the child at the head of the list (the same child twice is
	// listed twice).
	void add_component(gui_component_t *comp);
	// Clears the focus when it is the child, then takes out its first entry.
	void remove_component(gui_component_t *comp);
	void remove_all();

	// Focuses a child, or nothing with null; any other component is
	// ignored. During this container's own event handling the decision at
	// its end wins, which is logged as an error.
	void set_focus(gui_component_t *comp);

	bool is_focusable() override;
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord offset) override;
	gui_component_t *get_focus() override;
	scr_coord get_focus_pos() override;

	// The children, newest first (tests walk them).
	const slist_tpl<gui_component_t *> &get_children() const { return children; }

	// The smallest rectangle holding the origin and every child.
	scr_rect get_min_boundaries() const;

	// Whether a child was added or removed since the last event delivery
	// ended; delivery to further children stops when it is set.
	bool is_list_changed() const { return list_changed; }
	void clear_list_changed() { list_changed = false; }

private:
	slist_tpl<gui_component_t *> children;
	gui_component_t *focused_child;
	bool list_changed : 1;
	bool handling_event : 1;

	// Passes a keyboard event to the focused child and, unless it keeps
	// it, moves the focus; the result says whether it was consumed.
	bool keyboard_event(const event_t *ev, gui_component_t *&new_focus);
	bool pointer_event(const event_t *ev, gui_component_t *&new_focus);
	// The focus that Tab (forward) or Shift+Tab (backward) moves to.
	gui_component_t *next_focus(bool backward) const;
};

#endif

// A container of components: adding and removing them, the focused child,
// routing events and drawing.

#include "gui_container.h"

#include "../../kelevent.h"
#include "../../utils/log.h"

namespace {

// The event as the child sees it: positions relative to the child.
event_t translated(const event_t &ev, const gui_component_t *child)
{
	event_t copy = ev;
	const scr_coord p = child->get_pos();
	copy.mx -= p.x;
	copy.my -= p.y;
	copy.cx -= p.x;
	copy.cy -= p.y;
	return copy;
}

bool is_window_notice(uint32 ev_class)
{
	return ev_class == EV_WINDOW || ev_class == EV_WINDOW_RESIZE || ev_class == EV_WINDOW_MIN_SIZE;
}

const uint32 FOCUS_LOST = 4;

} // namespace


void gui_container_t::add_component(gui_component_t *comp)
{
	children.insert(comp);
	list_changed = true;
}


void gui_container_t::remove_component(gui_component_t *comp)
{
	if(comp == focused_child) {
		focused_child = nullptr;
	}
	children.remove(comp);
	list_changed = true;
}


void gui_container_t::remove_all()
{
	if(children.empty()) {
		return;
	}
	while(!children.empty()) {
		gui_component_t *comp = children.remove_first();
		if(comp == focused_child) {
			focused_child = nullptr;
		}
	}
	list_changed = true;
}


void gui_container_t::set_focus(gui_component_t *comp)
{
	if(handling_event) {
		dbg->error("gui_container_t::set_focus", "called from inside infowin_event, will have no effect");
	}
	if(comp == nullptr || children.is_contained(comp)) {
		focused_child = comp;
	}
}


bool gui_container_t::is_focusable()
{
	for(gui_component_t *c : children) {
		if(c->is_focusable()) {
			return true;
		}
	}
	return false;
}


gui_component_t *gui_container_t::get_focus()
{
	return focused_child ? focused_child->get_focus() : nullptr;
}


scr_coord gui_container_t::get_focus_pos()
{
	return focused_child ? focused_child->get_focus_pos() + pos : scr_coord(-1, -1);
}


scr_rect gui_container_t::get_min_boundaries() const
{
	int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
	for(const gui_component_t *c : children) {
		const scr_coord p = c->get_pos();
		const scr_size s = c->get_size();
		x0 = p.x < x0 ? p.x : x0;
		y0 = p.y < y0 ? p.y : y0;
		x1 = p.x + s.w > x1 ? p.x + s.w : x1;
		y1 = p.y + s.h > y1 ? p.y + s.h : y1;
	}
	return scr_rect((sint16)x0, (sint16)y0, (sint16)(x1 - x0), (sint16)(y1 - y0));
}


gui_component_t *gui_container_t::next_focus(bool backward) const
{
	gui_component_t *found = nullptr;
	if(!backward) {
		// the focusable child nearest before the focus in the list, which
		// is the one added next after it
		for(gui_component_t *c : children) {
			if(c == focused_child) {
				break;
			}
			if(c->is_focusable()) {
				found = c;
			}
		}
		return found;
	}
	bool past_focus = focused_child == nullptr;
	for(gui_component_t *c : children) {
		if(past_focus && c != focused_child && c->is_focusable()) {
			return c;
		}
		if(c == focused_child) {
			past_focus = true;
		}
	}
	return nullptr;
}


bool gui_container_t::keyboard_event(const event_t *ev, gui_component_t *&new_focus)
{
	const bool is_tab = ev->ev_code == KEL_KEY_TAB;
	if(gui_component_t *child = focused_child) {
		event_t ev2 = translated(*ev, child);
		if(child->infowin_event(&ev2)) {
			if(!is_tab) {
				return true;
			}
			if(focused_child == nullptr) {
				// the focus was taken away while the child handled the
				// Tab: it is given back at the end (unless the child left)
				return true;
			}
			if(child->get_focus() != nullptr) {
				return true;
			}
			// the child's inner focus ran past its last element: the Tab
			// moves on here
		}
	}

	switch(ev->ev_code) {
		case KEL_KEY_TAB: {
			new_focus = next_focus((ev->ev_key_mod & KEY_MOD_SHIFT) != 0);
			if(new_focus != nullptr && new_focus->get_focus() == nullptr) {
				// a container without an inner focus chooses one
				event_t ev2 = translated(*ev, new_focus);
				new_focus->infowin_event(&ev2);
			}
			return new_focus != focused_child;
		}
		case KEL_KEY_ESCAPE:
			// no focus-lost notice
			focused_child = nullptr;
			new_focus = nullptr;
			return false;
		case KEL_KEY_ENTER: {
			const bool had_focus = focused_child != nullptr;
			new_focus = nullptr;
			return had_focus;
		}
		default:
			return false;
	}
}


bool gui_container_t::pointer_event(const event_t *ev, gui_component_t *&new_focus)
{
	const int x = ev->ev_class == EV_MOVE ? ev->mx : ev->cx;
	const int y = ev->ev_class == EV_MOVE ? ev->my : ev->cy;

	// the focused child is asked first, and only once, even if it moves
	// the focus meanwhile
	gui_component_t *const asked = focused_child;
	if(asked != nullptr) {
		event_t ev2 = translated(*ev, asked);
		if(asked->infowin_event(&ev2)) {
			return true;
		}
	}

	if(is_window_notice(ev->ev_class)) {
		for(gui_component_t *c : children) {
			if(list_changed) {
				break;
			}
			if(c != asked) {
				c->infowin_event(ev);
			}
		}
		return false;
	}

	// hit children from the oldest to the newest, the order in which they
	// lie from top to bottom on the screen
	slist_tpl<gui_component_t *> hits;
	for(gui_component_t *c : children) {
		if(c != asked && c->is_visible() && c->getroffen(x, y)) {
			hits.insert(c);
		}
	}
	bool swallowed = false;
	for(gui_component_t *c : hits) {
		if(list_changed) {
			break;
		}
		event_t ev2 = translated(*ev, c);
		swallowed = c->infowin_event(&ev2);
		bool focused = false;
		if(c->get_focus() != nullptr && ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_LEFTBUTTON
		   && c->getroffen(ev->cx, ev->cy)) {
			new_focus = c;
			focused = true;
		}
		if(swallowed || focused) {
			break;
		}
	}
	return swallowed;
}


bool gui_container_t::infowin_event(const event_t *ev)
{
	handling_event = true;
	// Only changes made during this delivery end it early: a child list
	// rebuilt outside event handling must not cut the next event short.
	list_changed = false;
	gui_component_t *new_focus = focused_child;

	const bool swallowed = ev->ev_class == EV_KEYBOARD ? keyboard_event(ev, new_focus) : pointer_event(ev, new_focus);

	list_changed = false;
	if(new_focus != nullptr && !children.is_contained(new_focus)) {
		// it left the container while handling the event
		new_focus = focused_child;
	}
	if(new_focus != focused_child && !(ev->ev_class == EV_WINDOW && ev->ev_code == FOCUS_LOST)) {
		gui_component_t *old_focus = focused_child;
		focused_child = new_focus;
		if(old_focus != nullptr) {
			event_t lost = translated(*ev, old_focus);
			lost.ev_class = EV_WINDOW;
			lost.ev_code = FOCUS_LOST;
			old_focus->infowin_event(&lost);
		}
	}
	handling_event = false;
	return swallowed;
}


void gui_container_t::draw(scr_coord offset)
{
	const scr_coord origin = offset + pos;
	for(gui_component_t *c : children) {
		if(c != focused_child && c->is_visible()) {
			c->draw(origin);
		}
	}
	// on top of its siblings
	if(focused_child != nullptr && focused_child->is_visible()) {
		focused_child->draw(origin);
	}
}

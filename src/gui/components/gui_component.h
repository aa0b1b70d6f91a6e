#ifndef GUI_COMPONENTS_GUI_COMPONENT_H
#define GUI_COMPONENTS_GUI_COMPONENT_H

// The base of every element of a window. A component is a rectangle whose
// position is relative to its parent's client origin; it draws itself at an
// offset and takes events whose positions are relative to its own position.
// Main thread only.

#include <concepts>

#include "../../display/scr_coord.h"
#include "../../keltypes.h"

struct event_t;

// What a component passes to its listeners: one 64-bit word, used as a
// signed integer (an index, a new value, a position) or as a pointer; each
// component says which form it sends.
union value_t
{
	sint64 i;
	const void *p;

	value_t() : i(0) {}
	// any integer (a literal 0 included) is the integer form
	template<std::integral T> value_t(T v) : i((sint64)v) {}
	value_t(const void *v) : i(0) { p = v; }
};


class gui_component_t
{
public:
	// Bits of align_to's alignment. Vertical (bits 0, 1, 4):
	static const uint16 ALIGN_TOP = 0x01;
	static const uint16 ALIGN_CENTER_V = 0x02;
	static const uint16 ALIGN_BOTTOM = 0x03;
	static const uint16 ALIGN_INTERIOR_V = 0x00;
	static const uint16 ALIGN_EXTERIOR_V = 0x10;
	// horizontal (bits 2, 3, 6):
	static const uint16 ALIGN_LEFT = 0x04;
	static const uint16 ALIGN_CENTER_H = 0x08;
	static const uint16 ALIGN_RIGHT = 0x0C;
	static const uint16 ALIGN_INTERIOR_H = 0x00;
	static const uint16 ALIGN_EXTERIOR_H = 0x40;
	// size copied from the other component:
	static const uint16 ALIGN_STRETCH_V = 0x20;
	static const uint16 ALIGN_STRETCH_H = 0x80;

	gui_component_t() : visible(true), focusable(false) {}
	virtual ~gui_component_t() {}

	gui_component_t(const gui_component_t &) = delete;
	gui_component_t &operator=(const gui_component_t &) = delete;

	virtual void set_focusable(bool yesno) { focusable = yesno; }
	virtual bool is_focusable() { return visible && focusable; }

	virtual void set_visible(bool yesno) { visible = yesno; }
	virtual bool is_visible() const { return visible; }

	virtual void set_pos(scr_coord pos_par) { pos = pos_par; }
	virtual scr_coord get_pos() const { return pos; }

	virtual void set_size(scr_size size_par) { size = size_par; }
	virtual scr_size get_size() const { return size; }

	// Both go through set_size, so a component that lays out its parts
	// there also sees a change of one dimension.
	virtual void set_width(sint16 width) { set_size(scr_size(width, get_size().h)); }
	virtual void set_height(sint16 height) { set_size(scr_size(get_size().w, height)); }

	// Hit test in the parent's coordinates.
	virtual bool getroffen(int x, int y)
	{
		return pos.x <= x && x < pos.x + size.w && pos.y <= y && y < pos.y + size.h;
	}

	// Positions in the event are relative to this component's position.
	// True when the event was consumed.
	virtual bool infowin_event(const event_t *) { return false; }

	// Draws the component at offset + its position.
	virtual void draw(scr_coord offset) = 0;

	// The component that has the keyboard focus inside this one.
	virtual gui_component_t *get_focus() { return is_focusable() ? this : nullptr; }
	virtual scr_coord get_focus_pos() { return pos; }

	virtual scr_rect get_client() { return scr_rect(pos, size); }

	// Places this component relative to `other` by the alignment bits
	// above, moved by `offset`; nothing when `other` is null or the
	// alignment is 0.
	void align_to(gui_component_t *other, uint16 alignment, scr_coord offset = scr_coord(0, 0));

private:
	bool visible : 1;
	bool focusable : 1;

protected:
	scr_coord pos;
	scr_size size;
};


// A component that shows world data (world views, convoy rows, the message
// list).
class gui_world_component_t : public gui_component_t
{
};

#endif

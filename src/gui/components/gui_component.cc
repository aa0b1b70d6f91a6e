// Aligning a component to another one.

#include "gui_component.h"


// Takes the size first, then works out each axis separately from its own alignment bits, and
// finally applies both through the virtual setters.
void gui_component_t::align_to(gui_component_t *other, uint16 alignment, scr_coord offset)
{
	if(other == nullptr || alignment == 0) {
		return;
	}
	const scr_coord q = other->get_pos();
	const scr_size t = other->get_size();
	scr_coord p = get_pos();
	scr_size s = get_size();

	// Comes before the positions, because centring and far-edge alignment use the new size.
	if(alignment & ALIGN_STRETCH_V) {
		s.h = t.h;
	}
	if(alignment & ALIGN_STRETCH_H) {
		s.w = t.w;
	}

	// computed in int: the halves round towards zero like the sizes do
	int y = p.y;
	switch(alignment & 0x13) {
		// Without vertical bits a nonzero offset is the new position itself, and 0 keeps the old
		// one.
		case 0x00: y = offset.y != 0 ? offset.y : p.y; break;
		case 0x01: y = q.y + offset.y; break;
		case 0x02:
		case 0x12: y = q.y + offset.y + (t.h - s.h) / 2; break;
		case 0x03: y = q.y + offset.y + t.h - s.h; break;
		case 0x10: break;
		case 0x11: y = q.y + offset.y + t.h; break;
		case 0x13: y = q.y - offset.y - s.h; break;
	}
	int x = p.x;
	switch(alignment & 0x4C) {
		case 0x00: x = offset.x != 0 ? offset.x : p.x; break;
		case 0x04: x = q.x + offset.x; break;
		case 0x08:
		// A width of 40 centred on one of 100 starts 30 further right.
		case 0x48: x = q.x + offset.x + (t.w - s.w) / 2; break;
		case 0x0C: x = q.x - offset.x + t.w - s.w; break;
		case 0x40: break;
		case 0x44: x = q.x + offset.x + t.w; break;
		case 0x4C: x = q.x - offset.x - s.w; break;
	}

	// Position before size: a set_size that lays out parts, as the combo box's does, reads the new
	// position.
	set_pos(scr_coord((sint16)x, (sint16)y));
	set_size(s);
}

// Drawing one registered image aligned in its component. It takes no
// input.

#include "gui_image.h"

#include "../../display/kelgraph_draw.h"


gui_image_t::gui_image_t(image_id image_par, uint8 player_nr_par, uint16 alignment_par, bool remove_offset_par) :
	alignment(alignment_par), image(image_par), player_nr(player_nr_par), offset(0, 0),
	remove_offset(image_par != NO_IMAGE && remove_offset_par)
{
	pos = scr_coord(0, 0);
	// With an image the argument is ignored and the size comes from the image.
	set_size(scr_size(0, 0));
}


void gui_image_t::set_image(image_id image_par, bool remove_offset_par)
{
	image = image_par;
	remove_offset = remove_offset_par;
	if(image == NO_IMAGE) {
		offset = scr_coord(0, 0);
		remove_offset = false;
	}
	// The old size matters only without an image; otherwise set_size() computes a new one.
	set_size(get_size());
}


void gui_image_t::set_size(scr_size size_par)
{
	if(image == NO_IMAGE) {
		gui_component_t::set_size(size_par);
		return;
	}
	sint16 x, y, w, h;
	display_get_base_image_offset(image, &x, &y, &w, &h);
	if(remove_offset) {
		offset = scr_coord(-x, -y);
	}
	// For an image at (10, 20) measuring 32 x 16 this gives 42 x 36, or 32 x 16 when the offset is
	// removed, since offset is then (-10, -20).
	gui_component_t::set_size(scr_size((sint16)(x + offset.x + w), (sint16)(y + offset.y + h)));
}


void gui_image_t::draw(scr_coord offset_par)
{
	if(image == NO_IMAGE) {
		return;
	}
	sint16 x, y, w, h;
	display_get_base_image_offset(image, &x, &y, &w, &h);
	scr_coord p = offset_par;
	// One axis at most is aligned; a value that matches no case leaves the position as it is.
	switch(alignment) {
		case ALIGN_CENTER_V: p.y += (size.h - h) / 2; break;
		case ALIGN_BOTTOM: p.y += size.h - h; break;
		case ALIGN_CENTER_H: p.x += (size.w - w) / 2; break;
		case ALIGN_RIGHT: p.x += size.w - w; break;
		default: break;
	}
	p = p + pos + offset;
	display_base_img(image, p.x, p.y, (sint8)player_nr, false, true);
}

// The size and drawing of a horizontal separator line.

#include "gui_divider.h"

#include "../../display/kelgraph_draw.h"
#include "../gui_theme.h"


scr_size gui_divider_t::get_size() const
{
	const sint16 h = size.h < gui_theme_t::gui_divider_size.h ? gui_theme_t::gui_divider_size.h : size.h;
	return scr_size(size.w, h);
}


void gui_divider_t::draw(scr_coord offset)
{
	display_img_stretch(gui_theme_t::divider, scr_rect(offset + get_pos(), get_size()));
}

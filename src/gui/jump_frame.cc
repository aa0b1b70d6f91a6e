// The jump-to window.

#include "jump_frame.h"

#include <cstdio>

#include "../kelworld.h"
#include "../dataobj/translator.h"
#include "../display/viewport.h"
#include "../utils/numparse.h"
#include "gui_theme.h"

namespace {

// Reads one signed 16-bit number at p; false when there is no digit. A
// number that does not fit in 16 bits reads as -1, a position that never
// lies on a map.
bool read_short(const char *p, sint16 &v, const char **stop)
{
	// The bounds lie beyond 16 bits so that an oversized number still shows as oversized: "70000"
	// arrives as 70000 and "999999999" as 100000, and both become -1 below instead of wrapping
	// round to a tile that might exist.
	const sint64 n = parse_saturating(p, -100000, 100000, stop);
	if(*stop == p) {
		return false;
	}
	v = n < -32768 || n > 32767 ? (sint16)-1 : (sint16)n;
	return true;
}

} // namespace


koord jump_frame_t::parse_position(const char *text)
{
	koord k(0, 0);
	const char *stop = text;
	// The second number is read only if the first one ended right at a comma: "12,34" gives
	// (12,34) and "12" gives (12,0), while ",5" has no first number and stays at (0,0).
	if(read_short(text, k.x, &stop) && *stop == ',') {
		read_short(stop + 1, k.y, &stop);
	}
	return k;
}


jump_frame_t::jump_frame_t() :
	gui_frame_t(translator::translate("Jump to"))
{
	const karte_t *welt = karte_t::world;
	const koord here = welt && welt->get_viewport() ? welt->get_viewport()->get_world_position() : koord(0, 0);
	snprintf(buf, sizeof(buf), "%i,%i", (int)here.x, (int)here.y);

	const sint16 left = gui_theme_t::gui_frame_left;
	sint16 y = gui_theme_t::gui_frame_top;
	const sint16 width = gui_theme_t::gui_button_size.w;

	// The field works on buf itself, which is why action_triggered can parse buf without asking
	// the field for its text.
	input.set_text(buf, sizeof(buf));
	input.set_pos(scr_coord(left, y));
	input.set_size(scr_size(width, gui_theme_t::gui_edit_size.h));
	input.attach_listener(this);
	add_component(&input);
	y = (sint16)(y + gui_theme_t::gui_button_size.h + gui_theme_t::gui_vspace);

	divider.set_pos(scr_coord(left, y));
	divider.set_size(scr_size(width, gui_theme_t::gui_divider_size.h));
	add_component(&divider);
	y = (sint16)(y + gui_theme_t::gui_divider_size.h + gui_theme_t::gui_vspace);

	jump_button.init(button_t::roundbox, "Jump to", scr_coord(left, y), gui_theme_t::gui_button_size);
	jump_button.attach_listener(this);
	add_component(&jump_button);
	container.set_focus(&input);

	set_windowsize(scr_size((sint16)(left + width + gui_theme_t::gui_frame_right),
		(sint16)(y + gui_theme_t::gui_button_size.h + gui_theme_t::gui_frame_bottom + gui_theme_t::gui_titlebar_height)));
}


bool jump_frame_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	if(comp != &input && comp != &jump_button) {
		return true;
	}
	karte_t *welt = karte_t::world;
	const koord k = parse_position(buf);
	// The limits are tested before min_hgt is called, so a height is looked up only for a tile on
	// the map. Any other position leaves the view where it is.
	if(!welt || k.x < 0 || k.y < 0 || !welt->is_within_limits(k) || !welt->get_viewport()) {
		return true;
	}
	welt->get_viewport()->change_world_position(koord3d(k, welt->min_hgt(k)));
	return true;
}

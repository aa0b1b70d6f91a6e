// Drawing one convoy row of a convoy list. Rows out of sight cost
// nothing, so long lists stay cheap.

#include "gui_convoiinfo.h"

#include <algorithm>

#include "../../dataobj/translator.h"
#include "../../display/clip.h"
#include "../../display/kelgraph_draw.h"
#include "../../display/kelgraph_images.h"
#include "../../display/kelgraph_text.h"
#include "../../display/viewport.h"
#include "../../kelevent.h"
#include "../../kelline.h"
#include "../../kelworld.h"
#include "../../player/kelplay.h"
#include "../../utils/kelstring.h"
#include "../../utils/palette.h"
#include "../../vehicle/vehicle.h"
#include "../gui_theme.h"


// The bar is given the addresses of this row's two level members and reads them at each drawing,
// so they have to live as long as the bar does.
gui_convoiinfo_t::gui_convoiinfo_t(convoihandle_t cnv_) :
	cnv(cnv_), loading_level(0), loading_limit(0)
{
	filled_bar.set_pos(scr_coord(2, 33));
	filled_bar.set_size(scr_size(100, 4));
	filled_bar.set_base(100);
	filled_bar.set_vertical(false);
	// a new segment goes first: the level is drawn first, the limit after it
	filled_bar.add_color_value(&loading_limit, specialcolormap_all_day[171]);
	filled_bar.add_color_value(&loading_level, specialcolormap_all_day[140]);
}


bool gui_convoiinfo_t::infowin_event(const event_t *ev)
{
	// Only the release of a button acts; presses and moves return false here. The handle is tested
	// first because everything below dereferences it.
	if(!cnv.is_bound() || ev->ev_class != EV_RELEASE) {
		return false;
	}
	if(ev->ev_code == MOUSE_LEFTBUTTON) {
		cnv->open_info_window();
		return true;
	}
	if(ev->ev_code == MOUSE_RIGHTBUTTON) {
		karte_t *world = karte_t::world;
		const koord3d pos = cnv->get_pos();
		// a convoy without vehicles has no place to look at
		if(world && world->get_viewport() && pos != koord3d::invalid) {
			world->get_viewport()->change_world_position(pos);
		}
		// The click counts as consumed even when there was no place to move the view to.
		return true;
	}
	return false;
}


// The text goes first because its drawing calls return the widths: w collects the right edge of
// the widest line, measured from x, and the pictures and the bar are placed from it.
void gui_convoiinfo_t::draw(scr_coord offset)
{
	const clip_rect_t clip = display_get_clip_wh();
	const sint32 x = pos.x + offset.x;
	const sint32 y = pos.y + offset.y;
	// rows out of sight cost nothing, so long lists stay cheap
	if(y > clip.yy || y < clip.y - 32 || !cnv.is_bound()) {
		return;
	}
	const sint32 h = large_font_total_height;

	// line 1: the name
	sint32 w = display_proportional_clip_rgb((sint16)(x + 2), (sint16)(y + 6), cnv->get_name(), ALIGN_LEFT,
	                                         cnv->get_status_color(), true) + 2;

	// line 2: this year's profit
	sint32 w2 = display_proportional_clip_rgb((sint16)(x + 2), (sint16)(y + 6 + h), translator::translate("Gewinn"),
	                                          ALIGN_LEFT, gui_theme_t::gui_color_text, true) + 2 + 7;
	char money[NUMBER_TEXT_SIZE];
	const sint64 profit = cnv->get_jahresgewinn();
	money_to_string(money, (double)profit / 100.0);
	// w2 already holds the left margin of 2 and a gap of 7, so a label 40 pixels wide puts the
	// amount at x + 49.
	w2 += display_proportional_clip_rgb((sint16)(x + w2), (sint16)(y + 6 + h), money, ALIGN_LEFT,
	                                    profit > 0 ? gui_theme_t::gui_color_text_plus : gui_theme_t::gui_color_text_minus,
	                                    true);
	w = std::max(w, w2);

	// line 3: in the depot, or the line
	const linehandle_t line = cnv->get_line();
	// The depot state is tested before the line, so a convoy in its depot shows no line name even
	// if it has one.
	if(cnv->get_state() == convoi_t::INITIAL) {
		const sint32 w3 = display_proportional_clip_rgb((sint16)(x + 2), (sint16)(y + 6 + 2 * h),
		                                                translator::translate("(in depot)"), ALIGN_LEFT,
		                                                gui_theme_t::gui_color_text, true) + 2;
		w = std::max(w, w3);
	}
	else if(line.is_bound()) {
		sint32 w3 = display_proportional_clip_rgb((sint16)(x + 2), (sint16)(y + 6 + 2 * h), translator::translate("Line"),
		                                          ALIGN_LEFT, gui_theme_t::gui_color_text, true) + 2 + 7;
		w3 += display_proportional_clip_rgb((sint16)(x + w3), (sint16)(y + 6 + 2 * h), line->get_name(), ALIGN_LEFT,
		                                    line->get_state_color(), true);
		w = std::max(w, w3);
	}
	// Short texts still reserve 190 pixels, so the pictures and bars of neighbouring rows line up
	// unless a text is wider.
	w = std::max<sint32>(w, 190);

	// the vehicles, overlapping by a third
	const sint8 player = cnv->get_owner() ? (sint8)cnv->get_owner()->get_player_nr() : 0;
	sint32 xv = x + w + 4;
	for(uint16 i = 0; i < cnv->get_vehicle_count(); i++) {
		const vehicle_t *v = cnv->get_vehikel(i);
		// A skipped vehicle does not advance xv and so leaves no gap in the row.
		if(v == nullptr) {
			continue;
		}
		const image_id img = v->get_loaded_image();
		if(img == NO_IMAGE) {
			continue;
		}
		sint16 ix, iy, iw, ih;
		display_get_base_image_offset(img, &ix, &iy, &iw, &ih);
		// Taking off ix and iy cancels the picture's own margin, and ih / 2 centres it on y + 13
		// whatever its height.
		display_base_img(img, (sint16)(xv - ix), (sint16)(y + 13 - iy - ih / 2), player, false, true);
		// A picture 48 pixels wide moves the next one on by 32.
		xv += iw * 2 / 3;
	}

	// Both levels must be fresh before the bar is drawn, since it reads them through the stored
	// addresses.
	loading_level = cnv->get_loading_level();
	loading_limit = cnv->get_loading_limit();
	filled_bar.draw(scr_coord(x + w, y));
}

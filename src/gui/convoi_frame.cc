// The company's convoy list window and the convoy item of lists, with
// their sort orders. Convoys without vehicles sort first, so the order
// stays consistent.

#include "convoi_frame.h"

#include <algorithm>
#include <cstring>

#include "../bauer/goods_manager.h"
#include "../dataobj/translator.h"
#include "../descriptor/goods_desc.h"
#include "../descriptor/vehicle_desc.h"
#include "../display/clip.h"
#include "../display/kelgraph_images.h"
#include "../display/kelgraph_text.h"
#include "../kelevent.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "../utils/cbuffer.h"
#include "../utils/kelassert.h"
#include "../vehicle/vehicle.h"
#include "components/gui_convoiinfo.h"
#include "convoi_filter_frame.h"
#include "gui_theme.h"
#include "kelwin.h"


// Lists one company's convoys, sorted and filtered, and supplies the convoy item used in scroll
// lists. Every change of order, direction or filter ends in sort_list, which collects the matching
// handles again, sorts them and calls resize to fit the scrollbar. Drawing and clicking both
// derive the row from the scroll position, so the two calculations have to agree. The sort order
// is static and shared by all list windows, while the filter settings belong to one window and
// arrive from its filter window. Handles may become unbound between two rebuilds, so drawing
// checks each one.
const char *convoy_scrollitem_t::get_text() const
{
	return cnv.is_bound() ? cnv->get_name() : "";
}


// An item whose convoy is gone falls back to the colour stored in the item.
system_color_t convoy_scrollitem_t::get_color() const
{
	return cnv.is_bound() ? cnv->get_status_color() : color;
}


void convoy_scrollitem_t::set_color(system_color_t)
{
	KEL_ASSERT(false, "the colour of a convoy item follows its convoy");
}


void convoy_scrollitem_t::set_text(const char *text)
{
	// An unchanged name ends here too, so leaving the edit field without typing sends no rename.
	if(!text || !*text || !cnv.is_bound() || !karte_t::world || std::strcmp(text, cnv->get_name()) == 0) {
		return;
	}
	cbuffer_t buf;
	// Id and name travel as one text: convoy 17 renamed to Express gives "c17,Express".
	buf.printf("c%u,%s", (unsigned)cnv.get_id(), text);
	tool_t *tool = create_tool(TOOL_RENAME | SIMPLE_TOOL);
	// The parameter points into buf, so buf has to live until set_tool has returned.
	tool->default_param = buf.get_str();
	karte_t::world->set_tool(tool, cnv->get_owner());
	delete tool;
}


// --- the convoy list window ---

int convoi_frame_t::sortby = 0;
bool convoi_frame_t::sortreverse = false;
// The index is the value of sortby, so the order must match the cases in compare_convois, and the
// 4 must match the modulo in action_triggered.
const char *const convoi_frame_t::sort_text[4] = { "cl_btn_sort_name", "cl_btn_sort_income", "cl_btn_sort_type",
	                                               "cl_btn_sort_id" };

namespace {

sint16 column(int k)
{
	return (sint16)(gui_theme_t::gui_frame_left + k * (gui_theme_t::gui_button_size.w + gui_theme_t::gui_hspace));
}

sint64 sign(sint64 d)
{
	return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

// The order of the type sort as a three-way comparison. A convoy without
// vehicles (one being assembled in a depot) has nothing to compare: it goes
// before every convoy with vehicles, so that the order stays consistent.
sint64 compare_types(const convoi_t &a, const convoi_t &b)
{
	const vehicle_t *va = a.front();
	const vehicle_t *vb = b.front();
	if(!va || !vb) {
		// Gives -1 if only a is empty, 1 if only b is and 0 if both are, so empty convoys are
		// equal to each other and precede the rest.
		return (sint64)(va != nullptr) - (sint64)(vb != nullptr);
	}
	sint64 d = (sint64)va->get_typ() - (sint64)vb->get_typ();
	if(d != 0) {
		return d;
	}
	const vehicle_desc_t *da = va->get_desc();
	const vehicle_desc_t *db = vb->get_desc();
	const goods_desc_t *ga = da ? da->get_freight_type() : nullptr;
	const goods_desc_t *gb = db ? db->get_freight_type() : nullptr;
	// A missing freight type counts as category index 0, so the comparison needs no special case.
	d = (sint64)(ga ? ga->get_catg_index() : 0) - (sint64)(gb ? gb->get_catg_index() : 0);
	if(d != 0) {
		return d;
	}
	const image_id ia = da ? da->get_image_id(0, ga) : NO_IMAGE;
	const image_id ib = db ? db->get_image_id(0, gb) : NO_IMAGE;
	// A missing image becomes -1 and so sorts before image 0. The subtraction is done in 64 bits,
	// where unsigned ids cannot wrap.
	return (sint64)(ia == NO_IMAGE ? -1 : (sint64)ia) - (sint64)(ib == NO_IMAGE ? -1 : (sint64)ib);
}

// The flag a convoy's first vehicle needs under the type filter; 0: none.
uint32 type_flag(const vehicle_t &v)
{
	switch(v.get_typ()) {
		case obj_t::road_vehicle: return convoi_frame_t::TYPE_ROAD;
		case obj_t::rail_vehicle:
			// Trams share the object type of railway vehicles; only the waytype of the descriptor
			// tells them apart.
			return v.get_desc() && v.get_desc()->get_waytype() == tram_wt ? convoi_frame_t::TYPE_TRAM
			                                                                : convoi_frame_t::TYPE_RAIL;
		case obj_t::monorail_vehicle: return convoi_frame_t::TYPE_MONORAIL;
		case obj_t::maglev_vehicle: return convoi_frame_t::TYPE_MAGLEV;
		case obj_t::narrowgauge_vehicle: return convoi_frame_t::TYPE_NARROWGAUGE;
		case obj_t::water_vehicle: return convoi_frame_t::TYPE_SHIP;
		case obj_t::air_vehicle: return convoi_frame_t::TYPE_AIR;
		// With 0 the type filter has no flag to ask for and lets the convoy through.
		default: return 0;
	}
}

} // namespace


convoi_frame_t::convoi_frame_t(player_t *player_) :
	gui_frame_t(translator::translate("cl_title"), player_),
	player(player_),
	last_world_convois(0),
	vscroll(scrollbar_t::vertical),
	sort_label("cl_txt_sort", gui_theme_t::gui_color_text),
	filter_label("Filter:", gui_theme_t::gui_color_text),
	filter_is_on(false),
	filter_flags(0),
	name_filter(nullptr),
	waren_filter(nullptr)
{
	const scr_size bs = gui_theme_t::gui_button_size;
	// the labels stand above the button row at y 14, higher with a taller font
	const sint16 label_y = (sint16)std::max(0, 14 - large_font_total_height);
	// The label goes up only when the font needs the room: a line height of 11 gives 2, 13 gives
	// 1, and 14 or more gives 0.
	sort_label.set_pos(scr_coord(gui_theme_t::gui_frame_left, std::min<sint16>(2, label_y)));
	add_component(&sort_label);
	filter_label.set_pos(scr_coord(column(2), std::min<sint16>(2, label_y)));
	add_component(&filter_label);

	sortedby.init(button_t::roundbox, sort_text[sortby], scr_coord(column(0), 14), bs);
	sortedby.attach_listener(this);
	add_component(&sortedby);
	sorteddir.init(button_t::roundbox, sortreverse ? "cl_btn_sort_desc" : "cl_btn_sort_asc", scr_coord(column(1), 14), bs);
	sorteddir.attach_listener(this);
	add_component(&sorteddir);
	filter_on.init(button_t::roundbox, "cl_btn_filter_disable", scr_coord(column(2), 14), bs);
	filter_on.attach_listener(this);
	add_component(&filter_on);
	filter_details.init(button_t::roundbox, "cl_btn_filter_settings", scr_coord(column(3), 14), bs);
	filter_details.attach_listener(this);
	add_component(&filter_details);

	vscroll.step = 1;
	// Not added as a component here; resize does that when the rows do not fit.
	vscroll.set_visible(false);
	vscroll.attach_listener(this);

	const sint16 w = (sint16)(gui_theme_t::gui_frame_left + gui_theme_t::gui_frame_right + 4 * bs.w +
	                          3 * gui_theme_t::gui_hspace);
	// Grows with the tile size: a raster width of 64 gives 56 and 128 gives 112.
	const sint16 top = (sint16)std::max<sint32>(56, base_tile_raster_width * 7 / 8);
	set_windowsize(scr_size(w, (sint16)(top + gui_theme_t::gui_scrollbar_size.h + 208)));
	set_min_windowsize(scr_size(w, (sint16)(gui_theme_t::gui_titlebar_height + 112)));
	set_resizemode(diagonal_resize);

	// Comes last because it ends in resize, which needs the window size set above.
	sort_list();
}


convoi_frame_t::~convoi_frame_t()
{
	// the filter window never outlives the list it filters
	destroy_win(filter_magic());
}


// One number per company, so each list window finds, opens and closes its own filter window.
ptrdiff_t convoi_frame_t::filter_magic() const
{
	return (ptrdiff_t)wmagic_convoy_filter + (player ? player->get_player_nr() : 0);
}


// Keeps the pointers, not copies, so name and goods must outlive this window's use of them. With
// the filter off the settings are only stored; they take effect when it is switched on.
void convoi_frame_t::sort_list(const char *name, uint32 flags, const slist_tpl<const goods_desc_t *> *goods)
{
	name_filter = name;
	filter_flags = flags;
	waren_filter = goods;
	if(filter_is_on) {
		sort_list();
	}
}


void convoi_frame_t::sort_list()
{
	convois.clear();
	last_world_convois = 0;
	if(karte_t *welt = karte_t::world) {
		const vector_tpl<convoihandle_t> &all = welt->convoys();
		// Counts the convoys of all companies, not just those listed, because draw compares it
		// with the same total to notice a change.
		last_world_convois = all.get_count();
		for(convoihandle_t cnv : all) {
			if(cnv.is_bound() && cnv->get_owner() == player && passes_filter(cnv)) {
				convois.append(cnv);
			}
		}
	}
	// The comparison dereferences the handles unchecked, which works because only bound ones were
	// added above.
	std::sort(convois.begin(), convois.end(), compare_convois);

	sortedby.set_text(sort_text[sortby]);
	sorteddir.set_text(sortreverse ? "cl_btn_sort_desc" : "cl_btn_sort_asc");
	// The number of rows may have changed, so the scrollbar is fitted again.
	resize(scr_coord(0, 0));
}


bool convoi_frame_t::compare_convois(convoihandle_t a, convoihandle_t b)
{
	sint64 d = 0;
	switch(sortby) {
		case 0: d = std::strcmp(a->get_internal_name(), b->get_internal_name()); break;
		case 1: d = sign(a->get_jahresgewinn() - b->get_jahresgewinn()); break;
		case 2: d = compare_types(*a, *b); break;
		default: d = (sint64)a.get_id() - (sint64)b.get_id(); break;
	}
	// Equal convoys give false in both directions, as std::sort requires. Negating the ascending
	// result instead would report equal ones as smaller than each other.
	return sortreverse ? d > 0 : d < 0;
}


// The active filter groups are combined with "and": the first that fails rejects the convoy.
// Within the special group and the goods group one match is enough.
bool convoi_frame_t::passes_filter(convoihandle_t cnv) const
{
	if(!filter_is_on) {
		return true;
	}
	// Matches any part of the name and distinguishes upper and lower case.
	if(name_filter && !std::strstr(cnv->get_name(), name_filter)) {
		return false;
	}
	// A convoy without vehicles has no type to test and passes this group.
	if((filter_flags & TYPE_FILTER) && cnv->front()) {
		const uint32 needed = type_flag(*cnv->front());
		if(needed && !(filter_flags & needed)) {
			return false;
		}
	}
	if(filter_flags & SPECIAL_FILTER) {
		const convoi_t::states state = cnv->get_state();
		const bool any = ((filter_flags & SPECIAL_NO_ROUTE) && state == convoi_t::NO_ROUTE) ||
			((filter_flags & SPECIAL_STUCK) &&
			 (state == convoi_t::WAITING_FOR_CLEARANCE_TWO_MONTHS || state == convoi_t::CAN_START_TWO_MONTHS)) ||
			((filter_flags & SPECIAL_IN_DEPOT) && state == convoi_t::INITIAL) ||
			((filter_flags & SPECIAL_NO_LINE) && !cnv->get_line().is_bound()) ||
			((filter_flags & SPECIAL_NO_SCHEDULE) && !cnv->get_schedule()) ||
			((filter_flags & SPECIAL_NO_INCOME) && cnv->get_jahresgewinn() < 100) ||
			((filter_flags & SPECIAL_OBSOLETE) && cnv->has_obsolete_vehicles());
		if(!any) {
			return false;
		}
	}
	// Has to stay the last test, since it returns in either case. One vehicle with a chosen
	// freight is enough; a convoy that carries no goods at all is rejected.
	if(filter_flags & GOODS_FILTER) {
		for(uint16 i = 0; i < cnv->get_vehicle_count(); i++) {
			const vehicle_desc_t *desc = cnv->get_vehikel(i)->get_desc();
			const goods_desc_t *goods = desc ? desc->get_freight_type() : nullptr;
			// Goods of category 0 are compared as themselves; others are replaced by the goods
			// standing for their category, because the filter list holds only that one.
			if(goods && goods->get_catg() != 0) {
				goods = goods_manager_t::get_info_catg(goods->get_catg());
			}
			if(goods && waren_filter && waren_filter->is_contained(goods)) {
				return true;
			}
		}
		return false;
	}
	return true;
}


bool convoi_frame_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	if(comp == &filter_on) {
		filter_is_on = !filter_is_on;
		filter_on.set_text(filter_is_on ? "cl_btn_filter_enable" : "cl_btn_filter_disable");
		sort_list();
	}
	else if(comp == &sortedby) {
		// Steps through name, income, type and id, then back to name: 3 + 1 gives 0.
		sortby = (sortby + 1) % 4;
		sort_list();
	}
	else if(comp == &sorteddir) {
		sortreverse = !sortreverse;
		sort_list();
	}
	else if(comp == &filter_details) {
		// The button works as a switch: an open filter window is closed, otherwise one is opened
		// with the flags in force.
		if(win_get_magic(filter_magic())) {
			destroy_win(filter_magic());
		}
		else {
			create_win(new convoi_filter_frame_t(player, this, filter_flags), wt_info, filter_magic());
		}
	}
	return true;
}


void convoi_frame_t::resize(const scr_coord delta)
{
	gui_frame_t::resize(delta);
	// Taken out first and added again below only if needed, so repeated calls never add it twice.
	remove_component(&vscroll);
	vscroll.set_visible(false);

	const scr_size size = get_windowsize();
	const sint32 visible_rows = std::max<sint32>(0, (size.h - ROWS_TOP) / ROW_HEIGHT);
	vscroll.set_knob(visible_rows, (sint32)convois.get_count());
	if((sint32)convois.get_count() <= visible_rows) {
		// When all rows fit, an old scroll position would make draw skip the first rows, so it
		// goes back to 0.
		vscroll.position = 0;
		vscroll.reposition_buttons();
	}
	else {
		const sint16 sw = gui_theme_t::gui_scrollbar_size.w;
		add_component(&vscroll);
		vscroll.set_visible(true);
		vscroll.set_pos(scr_coord((sint16)(size.w - sw), 30));
		vscroll.set_size(scr_size(sw, (sint16)std::max<sint32>(0, size.h - ROWS_TOP - gui_theme_t::gui_scrollbar_size.h)));
		vscroll.step = 1;
		vscroll.reposition_buttons();
	}
}


// The limit for clicks on rows: the scrollbar's left edge, or the last pixel column of the window
// without one.
sint16 convoi_frame_t::rows_right() const
{
	return vscroll.is_visible() ? vscroll.get_pos().x : (sint16)(get_windowsize().w - 1);
}


void convoi_frame_t::draw(scr_coord pos, scr_size size)
{
	filter_details.pressed = win_get_magic(filter_magic()) != nullptr;
	gui_frame_t::draw(pos, size);

	// Rows are clipped to the area below the buttons; the old rectangle is put back at the end so
	// that later drawing is not cut.
	const clip_rect_t saved = display_get_clip_wh();
	const sint16 cut = vscroll.is_visible() ? (sint16)(gui_theme_t::gui_scrollbar_size.w + 4) : (sint16)6;
	display_set_clip_wh(pos.x, (sint16)(pos.y + ROWS_TOP), (sint16)(size.w - cut), (sint16)(size.h - 48));

	// Convoys were added or removed since the last rebuild. This must precede the reading of the
	// scroll position, which the rebuild can change.
	if(karte_t::world && karte_t::world->convoys().get_count() != last_world_convois) {
		sort_list();
	}
	const uint32 first = (uint32)std::max<sint32>(0, vscroll.get_rounded_position());
	for(uint32 k = 0; first + k < convois.get_count() && (sint32)(ROW_HEIGHT * k) < size.h; k++) {
		const convoihandle_t cnv = convois[first + k];
		// An unbound handle leaves its row empty, and the rows below keep their places.
		if(cnv.is_bound()) {
			gui_convoiinfo_t row(cnv);
			row.draw(scr_coord((sint16)(pos.x + 4), (sint16)(pos.y + ROWS_TOP + ROW_HEIGHT * (sint32)k)));
		}
	}
	display_set_clip_wh(saved.x, saved.y, saved.w, saved.h);
}


bool convoi_frame_t::infowin_event(const event_t *ev)
{
	const bool wheel = ev->ev_class == EV_CLICK && (ev->ev_code == MOUSE_WHEELUP || ev->ev_code == MOUSE_WHEELDOWN);
	// The wheel scrolls the list wherever the pointer is in the window.
	if(wheel) {
		return vscroll.infowin_event(ev);
	}
	if(ev->ev_class == EV_RELEASE && (ev->ev_code == MOUSE_LEFTBUTTON || ev->ev_code == MOUSE_RIGHTBUTTON) &&
	   ev->my >= ROWS_TOP + 1 && ev->mx < rows_right()) {
		// The same mapping as in draw: with the scrollbar at 5, a click in the third visible row
		// gives 5 + 2 = 7. A click below the last row goes on to the frame.
		const uint32 row = (uint32)std::max<sint32>(0, vscroll.get_rounded_position()) +
			(uint32)((ev->my - ROWS_TOP) / ROW_HEIGHT);
		if(row < convois.get_count()) {
			// Row objects are made anew for each event and each draw, so they cannot keep any
			// state of their own.
			gui_convoiinfo_t info(convois[row]);
			return info.infowin_event(ev);
		}
	}
	// Closes the filter window as well and still passes the event on, so the frame handles the
	// closing too.
	if(ev->ev_class == EV_WINDOW && ev->ev_code == WIN_CLOSE) {
		destroy_win(filter_magic());
	}
	return gui_frame_t::infowin_event(ev);
}


// The null check keeps a list without a player from matching a null object.
bool convoi_frame_t::shows(const void *thing) const
{
	return (thing != nullptr && thing == player) || gui_frame_t::shows(thing);
}

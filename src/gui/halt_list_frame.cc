// The company's stop list window: rows, sorting and filtering. Sort and
// filter settings are shared by every stop list window.

#include "halt_list_frame.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "../bauer/goods_manager.h"
#include "../dataobj/translator.h"
#include "../descriptor/goods_desc.h"
#include "../descriptor/skin_desc.h"
#include "../display/clip.h"
#include "../display/kelgraph_draw.h"
#include "../display/kelgraph_images.h"
#include "../display/kelgraph_prims.h"
#include "../display/kelgraph_text.h"
#include "../display/viewport.h"
#include "../kelevent.h"
#include "../kelfab.h"
#include "../kelskin.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "../utils/cbuffer.h"
#include "../utils/palette.h"
#include "gui_theme.h"
#include "halt_info.h"
#include "halt_list_filter_frame.h"
#include "kelwin.h"


// Lists one company's stops as clickable rows below four buttons. display_list() collects and
// sorts the stops and counts those that pass the filter; resize() turns that count into the
// scrollbar's range. draw() tests each row with passes_filter() again, so a changed filter shows
// without a rebuild, and infowin_event() finds the clicked stop by the same counting. The sort and
// filter settings are static, so they outlive the window, but the order of the rows only follows
// them when display_list() runs.
int halt_list_frame_t::sortby = 0;
bool halt_list_frame_t::sortreverse = false;
int halt_list_frame_t::filter_flags = 0;
char halt_list_frame_t::name_filter_value[NAME_FILTER_SIZE] = "";
slist_tpl<const goods_desc_t *> halt_list_frame_t::waren_filter_ab;
slist_tpl<const goods_desc_t *> halt_list_frame_t::waren_filter_an;
const char *const halt_list_frame_t::sort_text[3] = { "hl_btn_sort_name", "hl_btn_sort_waiting", "hl_btn_sort_type" };

namespace {

// The x of button k, each taking its width and one gap: with a left margin of 10, a width of 90
// and a gap of 4, column(2) is 10 + 2 * 94 = 198.
sint16 column(int k)
{
	return (sint16)(gui_theme_t::gui_frame_left + k * (gui_theme_t::gui_button_size.w + gui_theme_t::gui_hspace));
}

// The y of the buttons' row, client coordinates.
sint16 button_row()
{
	return (sint16)(gui_theme_t::gui_frame_top + large_font_total_height + gui_theme_t::gui_vspace);
}

// The height above the rows, title bar included, without the gap below the
// buttons.
sint16 above_rows()
{
	return (sint16)(gui_theme_t::gui_titlebar_height + button_row() + gui_theme_t::gui_button_size.h);
}

// The waiting goods of this month as a 64-bit number.
sint64 waiting(halthandle_t h)
{
	return h->get_finance_history(0, haltestelle_t::HALT_WAITING);
}

// Whether goods counts for a stop under a goods filter: passengers and mail
// when it handles them, other goods when a factory it serves has it among
// its outputs (supplied) or inputs (accepted).
bool goods_counts(const haltestelle_t &s, const goods_desc_t *goods, bool supplied)
{
	if(goods == goods_manager_t::none) {
		return false;
	}
	if(goods == goods_manager_t::passengers) {
		return s.get_pax_enabled();
	}
	if(goods == goods_manager_t::mail) {
		return s.get_mail_enabled();
	}
	for(const fabrik_t *fab : s.get_fab_list()) {
		for(const ware_production_t &w : supplied ? fab->get_output() : fab->get_input()) {
			if(w.get_typ() == goods) {
				return true;
			}
		}
	}
	return false;
}

// One wanted goods type that counts for the stop is enough. An empty wanted list lets no stop
// through, so a goods filter that is switched on with nothing ticked hides all rows.
bool passes_goods_filter(const haltestelle_t &s, const slist_tpl<const goods_desc_t *> &wanted, bool supplied)
{
	const uint32 k = goods_manager_t::get_count() % 256;
	if(k == 0 || wanted.empty()) {
		return false;
	}
	for(uint32 i = 0; i < k; i++) {
		const goods_desc_t *goods = goods_manager_t::get_info((uint16)i);
		if(wanted.is_contained(goods) && goods_counts(s, goods, supplied)) {
			return true;
		}
	}
	return false;
}

// Keeps a goods type at most once in the list: adding one that is present or removing one that is
// absent changes nothing. With mode -1 a present type falls through to the removal.
void set_ware_filter(slist_tpl<const goods_desc_t *> &list, const goods_desc_t *ware, int mode)
{
	if(!ware || ware == goods_manager_t::none) {
		return;
	}
	const bool present = list.is_contained(ware);
	if(mode == 1 || (mode == -1 && !present)) {
		if(!present) {
			list.append(ware);
		}
	}
	else if(present) {
		list.remove(ware);
	}
}

// Mode -1 goes through the goods one by one and so inverts the selection: with A ticked out of A,
// B and C, the list ends up with B and C.
void set_alle_ware_filter(slist_tpl<const goods_desc_t *> &list, int mode)
{
	if(mode == 0) {
		list.clear();
		return;
	}
	const uint32 k = goods_manager_t::get_count() % 256;
	for(uint32 i = 0; i < k; i++) {
		set_ware_filter(list, goods_manager_t::get_info((uint16)i), mode);
	}
}

} // namespace


// The filter groups are joined by "and": name, type, special and the two goods filters can each
// reject the stop, while within a group one match is enough. Without ANY_FILTER the other bits are
// ignored but kept, so switching the filter off and on again brings back the same selection.
bool passes_filter(const haltestelle_t &s)
{
	const int flags = halt_list_frame_t::filter_flags;
	if(!(flags & halt_list_frame_t::ANY_FILTER)) {
		return true;
	}
	// The text may stand anywhere in the name, and upper and lower case differ. The stored name is
	// searched, whereas the row shows the translated one.
	if((flags & halt_list_frame_t::NAME_FILTER) && !std::strstr(s.get_name(), halt_list_frame_t::name_filter_value)) {
		return false;
	}
	if(flags & halt_list_frame_t::TYPE_FILTER) {
		// Pairs each station type with the filter bit that admits it. A stop of several types
		// passes if one of them is ticked: a railstation that is also a busstop needs only
		// BUSHALT_FILTER. TYPE_FILTER without any of these bits rejects every stop.
		static const struct { uint32 station; int flag; } kinds[] = {
			{ haltestelle_t::loadingbay, halt_list_frame_t::FRACHTHOF_FILTER },
			{ haltestelle_t::railstation, halt_list_frame_t::BAHNHOF_FILTER },
			{ haltestelle_t::busstop, halt_list_frame_t::BUSHALT_FILTER },
			{ haltestelle_t::airstop, halt_list_frame_t::AIRPORT_FILTER },
			{ haltestelle_t::dock, halt_list_frame_t::ANLEGER_FILTER },
			{ haltestelle_t::monorailstop, halt_list_frame_t::MONORAILSTOP_FILTER },
			{ haltestelle_t::maglevstop, halt_list_frame_t::MAGLEVSTOP_FILTER },
			{ haltestelle_t::narrowgaugestop, halt_list_frame_t::NARROWGAUGESTOP_FILTER },
			{ haltestelle_t::tramstop, halt_list_frame_t::TRAMSTOP_FILTER },
		};
		bool any = false;
		for(const auto &k : kinds) {
			any = any || ((s.get_station_type() & k.station) && (flags & k.flag));
		}
		if(!any) {
			return false;
		}
	}
	if(flags & halt_list_frame_t::SPECIAL_FILTER) {
		// The status colour is compared here, not the waiting goods, so these two palette entries
		// have to stay in step with the colours that get_status_farbe() returns.
		const system_color_t colour = s.get_status_farbe();
		bool pass = (flags & halt_list_frame_t::UEBERFUELLT_FILTER) &&
			(colour == specialcolormap_all_day[131] || colour == specialcolormap_all_day[155]);
		// The other way to pass is to have no connections in any goods category; the first
		// connection found settles it. With neither special bit set, pass stays false and the stop
		// is rejected.
		if(!pass && (flags & halt_list_frame_t::OHNEVERB_FILTER)) {
			pass = true;
			for(uint8 c = 0; c < goods_manager_t::get_max_catg_index(); c++) {
				if(!s.get_connections(c).empty()) {
					pass = false;
					break;
				}
			}
		}
		if(!pass) {
			return false;
		}
	}
	if((flags & halt_list_frame_t::WARE_AB_FILTER) && !passes_goods_filter(s, halt_list_frame_t::waren_filter_ab, true)) {
		return false;
	}
	if((flags & halt_list_frame_t::WARE_AN_FILTER) && !passes_goods_filter(s, halt_list_frame_t::waren_filter_an, false)) {
		return false;
	}
	return true;
}


// --- rows ---

bool halt_list_stats_t::infowin_event(const event_t *ev)
{
	if(!row_stop.is_bound() || ev->ev_class != EV_RELEASE) {
		return false;
	}
	if(ev->ev_code == MOUSE_RIGHTBUTTON) {
		if(karte_t::world && karte_t::world->get_viewport()) {
			karte_t::world->get_viewport()->change_world_position(row_stop->get_basis_pos3d());
		}
		return true;
	}
	if(ev->ev_code == MOUSE_LEFTBUTTON) {
		if(event_get_last_control_shift() != 2) {
			row_stop->open_info_window();
		}
		return true;
	}
	return false;
}


void halt_list_stats_t::draw(scr_coord offset)
{
	const clip_rect_t clip = display_get_clip_wh();
	const sint16 x = (sint16)(offset.x + pos.x);
	const sint16 y = (sint16)(offset.y + pos.y);
	// Rows outside the clip area are left out before the stop is queried. The margin of 32 above
	// exceeds the row height of 28, so a row that is partly cut off at the top is still drawn.
	if(y > clip.yy || y < clip.y - 32 || !row_stop.is_bound()) {
		return;
	}
	const haltestelle_t &s = *row_stop;
	display_fillbox_wh_clip_rgb((sint16)(x + 4), (sint16)(y + 6), 26, gui_theme_t::gui_indicator_size.h,
		s.get_status_farbe(), true);
	const sint16 n = (sint16)display_proportional_clip_rgb((sint16)(x + 34), (sint16)(y + 2),
		translator::translate(s.get_name()), ALIGN_LEFT, gui_theme_t::gui_color_text, true);

	display_station_symbols(s, (sint16)(x + 34 + n), (sint16)(y - 41));

	const skin_desc_t *cargo[3] = { skinverwaltung_t::passengers, skinverwaltung_t::mail, skinverwaltung_t::goods };
	const bool handles[3] = { s.get_pax_enabled(), s.get_mail_enabled(), s.get_ware_enabled() };
	sint16 cx = (sint16)(x + 2);
	// A symbol takes its 10 pixels even when its skin is missing, but cargo the stop does not
	// handle leaves no gap: passengers and goods without mail stand at x + 2 and x + 12.
	for(int i = 0; i < 3; i++) {
		if(handles[i]) {
			if(cargo[i]) {
				display_color_img(cargo[i]->get_image_id(0), cx, (sint16)(y + 14), 0, false, true);
			}
			cx = (sint16)(cx + 10);
		}
	}

	static cbuffer_t summary;
	summary.clear();
	s.get_short_freight_info(summary);
	// one line: the summary's line break is not drawn
	const std::string line(summary.get_str(), std::strcspn(summary.get_str(), "\n"));
	display_proportional_clip_rgb((sint16)(x + 34), (sint16)(y + 14), line.c_str(), ALIGN_LEFT,
		gui_theme_t::gui_color_text, true);
}


// --- the list window ---

halt_list_frame_t::halt_list_frame_t(player_t *player) :
	gui_frame_t(translator::translate("hl_title"), player),
	listed_company(player),
	rows_stop_count(0),
	filtered_count(0),
	list_scrollbar(scrollbar_t::vertical),
	filter_window(nullptr),
	sort_label("hl_txt_sort", gui_theme_t::gui_color_text),
	filter_label("hl_txt_filter", gui_theme_t::gui_color_text)
{
	const scr_size bs = gui_theme_t::gui_button_size;
	const sint16 ft = gui_theme_t::gui_frame_top;
	const sint16 by = button_row();

	sort_label.set_pos(scr_coord(gui_theme_t::gui_frame_left, ft));
	add_component(&sort_label);
	sortedby.init(button_t::roundbox, sort_text[sortby], scr_coord(column(0), by), bs);
	sortedby.attach_listener(this);
	add_component(&sortedby);
	sorteddir.init(button_t::roundbox, sortreverse ? "hl_btn_sort_desc" : "hl_btn_sort_asc", scr_coord(column(1), by), bs);
	sorteddir.attach_listener(this);
	add_component(&sorteddir);
	filter_label.set_pos(scr_coord(column(2), ft));
	add_component(&filter_label);
	filter_on.init(button_t::roundbox, (filter_flags & ANY_FILTER) ? "hl_btn_filter_enable" : "hl_btn_filter_disable",
		scr_coord(column(2), by), bs);
	filter_on.attach_listener(this);
	add_component(&filter_on);
	filter_details.init(button_t::roundbox, "hl_btn_filter_settings", scr_coord(column(3), by), bs);
	filter_details.attach_listener(this);
	add_component(&filter_details);

	list_scrollbar.step = 1;
	list_scrollbar.set_visible(false);

	const sint16 w = (sint16)(gui_theme_t::gui_frame_left + gui_theme_t::gui_frame_right + 4 * bs.w +
	                          3 * gui_theme_t::gui_hspace);
	const sint16 top = (sint16)std::max<sint32>(56, base_tile_raster_width * 7 / 8);
	set_windowsize(scr_size(w, (sint16)(top + gui_theme_t::gui_scrollbar_size.h + 208)));
	// The smallest window has room for three rows, 84 / 28.
	set_min_windowsize(scr_size(w, (sint16)(above_rows() + 84)));
	set_resizemode(diagonal_resize);

	// Comes last because it ends in resize(), which reads the window size set above.
	display_list();
}


halt_list_frame_t::~halt_list_frame_t()
{
	if(filter_window) {
		// the filter window never outlives its list
		halt_list_filter_frame_t *f = filter_window;
		// The pointer is cleared and the filter window told before destroy_win(), so that the
		// closing window does not call back into a list that is being destroyed.
		filter_window = nullptr;
		f->list_closed();
		destroy_win(f);
	}
}


sint16 halt_list_frame_t::rows_top()
{
	return (sint16)(above_rows() + gui_theme_t::gui_vspace);
}


void halt_list_frame_t::set_ware_filter_ab(const goods_desc_t *ware, int mode)
{
	set_ware_filter(waren_filter_ab, ware, mode);
}


void halt_list_frame_t::set_ware_filter_an(const goods_desc_t *ware, int mode)
{
	set_ware_filter(waren_filter_an, ware, mode);
}


void halt_list_frame_t::set_alle_ware_filter_ab(int mode)
{
	set_alle_ware_filter(waren_filter_ab, mode);
}


void halt_list_frame_t::set_alle_ware_filter_an(int mode)
{
	set_alle_ware_filter(waren_filter_an, mode);
}


// The ordering for std::sort. Equal waiting counts or station types fall back to the name, and
// sortreverse turns the whole result round, ties included. Equal names give false in both
// directions, as std::sort requires; writing the reverse as !(d < 0) would break that.
bool halt_list_frame_t::compare_halts(halthandle_t a, halthandle_t b)
{
	// three-way results of 64-bit keys: no difference that can overflow
	int d = 0;
	if(sortby == 1) {
		const sint64 wa = waiting(a);
		const sint64 wb = waiting(b);
		d = wa < wb ? -1 : (wa > wb ? 1 : 0);
	}
	else if(sortby == 2) {
		const uint32 ta = a->get_station_type();
		const uint32 tb = b->get_station_type();
		d = ta < tb ? -1 : (ta > tb ? 1 : 0);
	}
	if(d == 0) {
		d = std::strcmp(a->get_name(), b->get_name());
	}
	return sortreverse ? d > 0 : d < 0;
}


// Rejected stops are kept in rows as well, because draw() and visible_row() filter afresh.
// filtered_count has to be complete before the closing resize(), which sets the scrollbar from it.
// rows_stop_count covers the stops of all companies and tells draw() when to rebuild.
void halt_list_frame_t::display_list()
{
	const vector_tpl<halthandle_t> &all = haltestelle_t::get_alle_haltestellen();
	rows_stop_count = all.get_count();
	filtered_count = 0;
	vector_tpl<halthandle_t> taken;
	for(halthandle_t h : all) {
		if(h.is_bound() && h->get_owner() == listed_company) {
			taken.append(h);
			if(passes_filter(*h)) {
				filtered_count++;
			}
		}
	}
	std::sort(taken.begin(), taken.end(), compare_halts);

	sortedby.set_text(sort_text[std::clamp(sortby, 0, 2)]);
	sorteddir.set_text(sortreverse ? "hl_btn_sort_desc" : "hl_btn_sort_asc");

	rows.clear();
	for(halthandle_t h : taken) {
		rows.append(h);
	}
	resize(scr_coord(0, 0));
}


bool halt_list_frame_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	if(comp == &filter_on) {
		filter_flags ^= ANY_FILTER;
		filter_on.set_text((filter_flags & ANY_FILTER) ? "hl_btn_filter_enable" : "hl_btn_filter_disable");
		display_list();
	}
	else if(comp == &sortedby) {
		sortby = (sortby + 1) % 3;
		display_list();
	}
	else if(comp == &sorteddir) {
		sortreverse = !sortreverse;
		display_list();
	}
	else if(comp == &filter_details) {
		// The same button opens and closes the filter window. This list's address serves as the
		// window's magic number, which keeps the filter windows of several lists apart.
		if(filter_window) {
			destroy_win(filter_window);
		}
		else {
			filter_window = new halt_list_filter_frame_t(listed_company, this);
			create_win(filter_window, wt_info, (ptrdiff_t)this);
		}
	}
	return true;
}


// Also called with a zero delta when the number of filtered rows has changed. The scrollbar is
// taken out first and put back only if the rows do not fit, so it is not added twice.
void halt_list_frame_t::resize(const scr_coord delta)
{
	gui_frame_t::resize(delta);
	remove_component(&list_scrollbar);
	list_scrollbar.set_visible(false);

	const scr_size size = get_windowsize();
	const sint32 room = size.h - above_rows();
	// Counts whole rows: a window 200 high with 60 above the rows has room for 140 / 28 = 5, so
	// the bar appears from the sixth filtered row on.
	const sint32 visible_rows = std::max<sint32>(0, room / halt_list_stats_t::ROW_HEIGHT);
	list_scrollbar.set_knob(visible_rows, (sint32)filtered_count);
	if((sint32)filtered_count <= visible_rows) {
		// Back to the top, or the rows would stay shifted by an offset that the hidden bar can no
		// longer change.
		list_scrollbar.position = 0;
		list_scrollbar.reposition_buttons();
	}
	else {
		const sint16 sw = gui_theme_t::gui_scrollbar_size.w;
		add_component(&list_scrollbar);
		list_scrollbar.set_visible(true);
		list_scrollbar.set_pos(scr_coord((sint16)(size.w - sw), (sint16)(button_row() + gui_theme_t::gui_button_size.h)));
		list_scrollbar.set_size(scr_size(sw, (sint16)std::max<sint32>(0, room - gui_theme_t::gui_scrollbar_size.h)));
		list_scrollbar.step = 1;
		list_scrollbar.reposition_buttons();
	}
}


// Has to count as draw() does, over bound stops that pass the filter, so that a number means the
// same stop in both. A number past the end gives an unbound handle, which the caller tests for.
halthandle_t halt_list_frame_t::visible_row(uint32 number) const
{
	uint32 n = 0;
	for(halthandle_t h : rows) {
		if(h.is_bound() && passes_filter(*h)) {
			if(n == number) {
				return h;
			}
			n++;
		}
	}
	return halthandle_t();
}


void halt_list_frame_t::draw(scr_coord pos, scr_size size)
{
	filter_details.pressed = filter_window != nullptr;
	gui_frame_t::draw(pos, size);

	const sint16 y0 = rows_top();
	const clip_rect_t saved = display_get_clip_wh();
	const sint16 cut = list_scrollbar.is_visible() ? (sint16)(gui_theme_t::gui_scrollbar_size.w + 4) : (sint16)6;
	display_set_clip_wh(pos.x, (sint16)(pos.y + y0), (sint16)(size.w - cut), (sint16)(size.h - y0 - 1));

	const uint32 first = (uint32)std::max<sint32>(0, list_scrollbar.get_rounded_position());
	const uint32 remembered = filtered_count;
	if(haltestelle_t::get_alle_haltestellen().get_count() != rows_stop_count) {
		display_list();
	}
	filtered_count = 0;
	sint32 y = y0;
	for(halthandle_t h : rows) {
		if(!h.is_bound() || !passes_filter(*h)) {
			continue;
		}
		// Each passing row is counted, drawn or not, because filtered_count is the total; the loop
		// must not end at the lower edge. With first at 3, rows 0 to 2 are only counted and row 3
		// is drawn at y0.
		const uint32 number = filtered_count++;
		if(number >= first && y - y0 < size.h) {
			halt_list_stats_t row(h);
			row.draw(scr_coord(pos.x, (sint16)(pos.y + y)));
			y += halt_list_stats_t::ROW_HEIGHT;
		}
	}
	// A changed filter or a changed stop can alter the total between two drawings, and the
	// scrollbar's range has to follow.
	if(filtered_count != remembered) {
		resize(scr_coord(0, 0));
	}
	display_set_clip_wh(saved.x, saved.y, saved.w, saved.h);
}


bool halt_list_frame_t::infowin_event(const event_t *ev)
{
	if(ev->ev_class == EV_CLICK && (ev->ev_code == MOUSE_WHEELUP || ev->ev_code == MOUSE_WHEELDOWN)) {
		return list_scrollbar.infowin_event(ev);
	}
	const sint16 y0 = rows_top();
	const sint16 right = list_scrollbar.is_visible() ? list_scrollbar.get_pos().x : (sint16)(get_windowsize().w - 1);
	if(ev->ev_class == EV_RELEASE && (ev->ev_code == MOUSE_LEFTBUTTON || ev->ev_code == MOUSE_RIGHTBUTTON) &&
	   ev->my > y0 && ev->mx < right && !rows.empty()) {
		// The first visible row plus the row under the pointer: scrolled to 5, with the rows
		// starting at 60, a release at 120 gives 5 + 60 / 28 = 7.
		const uint32 number = (uint32)std::max<sint32>(0, list_scrollbar.get_rounded_position()) +
			(uint32)((ev->my - y0) / halt_list_stats_t::ROW_HEIGHT);
		if(number < filtered_count) {
			if(const halthandle_t h = visible_row(number); h.is_bound()) {
				halt_list_stats_t target(h);
				return target.infowin_event(ev);
			}
		}
	}
	return gui_frame_t::infowin_event(ev);
}


// The null test keeps a list without a company from matching a null thing.
bool halt_list_frame_t::shows(const void *thing) const
{
	return (thing != nullptr && thing == listed_company) || gui_frame_t::shows(thing);
}

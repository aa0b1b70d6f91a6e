// The goods list window's rows, speed and line type choice. The chosen line
// type is shared by every goods list.

#include "goods_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "../bauer/goods_manager.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/settings.h"
#include "../dataobj/translator.h"
#include "../descriptor/goods_desc.h"
#include "../display/clip.h"
#include "../display/kelgraph_prims.h"
#include "../display/kelgraph_text.h"
#include "../kelline.h"
#include "../kelworld.h"
#include "../utils/kelstring.h"
#include "../utils/log.h"
#include "gui_theme.h"
#include "world_list_rows.h"

using namespace world_list_rows;

// Lists the goods with their price at a chosen speed, speed bonus, category and weight.
// sort_list() is the hub: it turns the speed field into a percentage of the line type's reference
// speed, renews the texts, filters and sorts the goods' indices, and hands them to the row
// component, which draws them. Sort order, filter, percentage and line type are static and so
// common to all windows, while the speed field belongs to one window. rdwr() saves and restores
// these values and then calls sort_list() itself.
int goods_frame_t::sortby = goods_frame_t::SORT_BY_NUMBER;
bool goods_frame_t::sortreverse = false;
bool goods_frame_t::filter_goods = false;
// In percent of the reference speed; 100 means exactly as fast. compare_goods() reads it, as
// std::sort gives it no other access to the speed.
sint16 goods_frame_t::relative_speed_change = 100;
const char *const goods_frame_t::sort_text[SORT_MODES] = { "gl_btn_unsort", "gl_btn_sort_name", "gl_btn_sort_revenue",
	"gl_btn_sort_bonus", "gl_btn_sort_catg" };

namespace {

// The line type the chosen speed refers to, shared by every goods list.
int last_scheduletype = goods_frame_t::DEFAULT_LINE_TYPE;

const char *goods_name(const goods_desc_t *g)
{
	// Missing goods or names become an empty text, so the result can go straight into strcmp().
	return g && g->get_name() ? translator::translate(g->get_name()) : "";
}

sint32 scaled(sint32 speed, sint32 percent)
{
	// The product is formed in 64 bits before the division; 60 at 125 percent gives 75.
	return (sint32)((sint64)speed * percent / 100);
}

} // namespace


// --- the rows ---

void goods_stats_t::update_goodslist(uint16 *rows, int relative_speed, int count)
{
	// The array is kept by pointer, not copied: it has to outlive this component, and a change to
	// it shows at the next draw.
	goodslist = rows;
	relative_speed_change = relative_speed;
	listed_goods = count;
	// The height follows the number of rows, so that the scrolled area ends with the last one.
	set_size(scr_size((sint16)(gui_theme_t::gui_frame_left + 3 * gui_theme_t::gui_hspace +
	                           4 * gui_theme_t::gui_button_size.w + 2),
		(sint16)(count * row_pitch())));
}


void goods_stats_t::draw(scr_coord offset)
{
	if(listed_goods == 0 || goodslist == nullptr) {
		return;
	}
	const sint16 x = (sint16)(offset.x + pos.x);
	char money[NUMBER_TEXT_SIZE];
	char text[64];
	for(int k = 0; k < listed_goods; k++) {
		const goods_desc_t *g = goods_manager_t::get_info(goodslist[k]);
		// The row's y comes from k, so goods that cannot be found leave a blank line and the rows
		// below do not move up.
		if(g == nullptr) {
			continue;
		}
		const sint16 y = (sint16)(offset.y + pos.y + k * row_pitch());
		display_ddd_box_clip_rgb((sint16)(x + 2), y, 8, 8, palette(229), palette(233));
		display_fillbox_wh_clip_rgb((sint16)(x + 3), (sint16)(y + 1), 6, 6, palette(g->get_color()), true);
		display_proportional_clip_rgb((sint16)(x + 14), y, goods_name(g), ALIGN_LEFT, gui_theme_t::gui_color_text, true);
		money_to_string(money, (double)goods_frame_t::price(goodslist[k], relative_speed_change) / 300000.0);
		display_proportional_clip_rgb((sint16)(x + 130), y, money, ALIGN_RIGHT, gui_theme_t::gui_color_text, true);
		snprintf(text, sizeof(text), "%d%%", (int)g->get_speed_bonus());
		display_proportional_clip_rgb((sint16)(x + 155), y, text, ALIGN_RIGHT, gui_theme_t::gui_color_text, true);
		display_proportional_clip_rgb((sint16)(x + 165), y, translator::translate(g->get_catg_name()), ALIGN_LEFT,
			gui_theme_t::gui_color_text, true);
		snprintf(text, sizeof(text), "%dKg", (int)g->get_weight_per_unit());
		display_proportional_clip_rgb((sint16)(x + 310), y, text, ALIGN_RIGHT, gui_theme_t::gui_color_text, true);
	}
}


// --- the window ---

sint64 goods_frame_t::price(uint16 goods, int relative_speed)
{
	const goods_desc_t *g = goods_manager_t::get_info(goods);
	if(g == nullptr) {
		return 0;
	}
	// Without a world the base is 0, and the lower limit on the price is then 0 too.
	const sint64 base = karte_t::world ? karte_t::world->get_settings().get_bonus_basefactor() : 0;
	const sint64 value = g->get_value();
	// Each percent above or below 100 counts the speed bonus once against a fixed 1000. With bonus
	// 10, speed 120 gives 20 * 10 + 1000 = 1200 times the value. With bonus 30, speed 50 gives
	// -500, and the base factor takes over as the lower limit.
	const sint64 p = std::max(base * value, value * (((sint64)relative_speed - 100) * g->get_speed_bonus() + 1000));
	// The result is 64 bits wide but kept within the 32-bit range.
	return std::clamp<sint64>(p, INT32_MIN, INT32_MAX);
}


bool goods_frame_t::compare_goods(uint16 a, uint16 b)
{
	// Both goods are used below without a null check; sort_list() has already dropped the indices
	// that lead to none.
	const goods_desc_t *ga = goods_manager_t::get_info(a);
	const goods_desc_t *gb = goods_manager_t::get_info(b);
	int d = 0;
	switch(sortby) {
		case SORT_BY_NUMBER: d = three_way(a, b); break;
		case SORT_BY_REVENUE:
			d = three_way(price(a, relative_speed_change), price(b, relative_speed_change));
			break;
		case SORT_BY_BONUS: d = three_way(ga->get_speed_bonus(), gb->get_speed_bonus()); break;
		case SORT_BY_CATEGORY: d = three_way(ga->get_catg(), gb->get_catg()); break;
		default: break;
	}
	// Sorting by name has no case above, so d is still 0 and the names decide. They also settle
	// ties in the other modes, in the translated form that the user sees.
	if(d == 0) {
		d = std::strcmp(goods_name(ga), goods_name(gb));
	}
	return goes_before(d, sortreverse);
}


sint64 goods_frame_t::tiles_per_month(sint32 m)
{
	// 20 bits give 1280 tiles and each further bit doubles that. The shift stops at 40, where the
	// result still fits in 64 bits.
	if(m >= 20) {
		return (sint64)1280 << std::min(m - 20, 40);
	}
	// The result would be 0 anyway, and returning early keeps the shifts below within the width of
	// the type.
	if(20 - m > 40) {
		return 0;
	}
	// Half the divisor is added first, to round to nearest: 18 bits give (1280 + 2) >> 2 = 320,
	// and 11 bits give (1280 + 256) >> 9 = 3 for 2.5.
	return ((sint64)1280 + ((sint64)1 << (19 - m))) >> (20 - m);
}


sint32 goods_frame_t::rescale_speed(sint32 v, sint32 old_ref, sint32 new_ref)
{
	// With no reference on either side there is no ratio to keep, so the speed stays; this also
	// avoids a division by zero.
	if(old_ref <= 0 || new_ref <= 0) {
		return v;
	}
	// Keeps the speed's share of the reference: 50 at a reference of 60 becomes 67 at 80. The
	// clamp works on the double, because converting one that does not fit an integer is undefined.
	return (sint32)std::clamp((double)v / old_ref * new_ref + 0.5, -2147483648.0, 2147483647.0);
}


int goods_frame_t::get_line_type()
{
	return last_scheduletype;
}


void goods_frame_t::set_line_type(int line_type)
{
	last_scheduletype = line_type >= FIRST_LINE_TYPE && line_type <= LAST_LINE_TYPE ? line_type : DEFAULT_LINE_TYPE;
}


sint32 goods_frame_t::reference_speed(int line_type)
{
	const karte_t *welt = karte_t::world;
	// The result is 0 without a world, and callers have to allow for a reference of 0.
	return welt ? welt->get_average_speed(kelline_t::linetype_to_waytype((kelline_t::linetype)line_type)) : 0;
}


goods_frame_t::goods_frame_t() :
	world_list_frame_t("gl_title", sort_text, SORT_MODES, &sortby, &sortreverse),
	speed_message(&speed_text, (sint16)(4 * gui_theme_t::gui_button_size.w + 3 * gui_theme_t::gui_vspace)),
	scrolly(&goods_infos)
{
	std::fill(std::begin(good_list), std::end(good_list), (uint16)0);
	const scr_size B = gui_theme_t::gui_button_size;
	const sint16 E = gui_theme_t::gui_edit_size.h;
	const sint16 L = large_font_total_height;
	const sint16 hs = gui_theme_t::gui_hspace, vs = gui_theme_t::gui_vspace;
	const sint16 left = gui_theme_t::gui_frame_left, top = gui_theme_t::gui_frame_top;
	// The rows from the top: selectors, speed message with room for four lines of text, filter
	// button, sort label and buttons. list_top() adds up the same heights and must change along
	// with these.
	const sint16 y1 = (sint16)(top + B.h + vs);
	const sint16 y2 = (sint16)(y1 + B.h + vs + 4 * L);
	const sint16 y3 = (sint16)(y2 + B.h + vs);
	const sint16 y4 = (sint16)(y3 + L + 1);

	set_line_type(last_scheduletype);
	scheduletype.set_pos(scr_coord(left, top));
	scheduletype.set_size(scr_size(B.w, E));
	for(int t = FIRST_LINE_TYPE; t <= LAST_LINE_TYPE; t++) {
		scheduletype.append_element(new gui_scrolled_list_t::const_text_scrollitem_t(
			kelline_t::get_linetype_name((kelline_t::linetype)t), gui_theme_t::gui_color_text));
	}
	// Entries were added in the order of the line types, so the entry number is the type less one.
	// other_action() adds the one back.
	scheduletype.set_selection(last_scheduletype - 1);
	scheduletype.attach_listener(this);
	add_component(&scheduletype);
	// the line type selector holds its longest choice; what stands right
	// of it moves over by as much as it grows
	sint16 type_w = B.w;
	// What the selector needs besides its text, taken from the size set above; this has to be
	// measured before the selector is widened.
	const sint16 type_frame = (sint16)(B.w - scheduletype.get_text_field().get_size().w + 3);
	for(uint32 i = 0; i < scheduletype.count_elements(); i++) {
		const char *choice = scheduletype.get_element((sint32)i)->get_text();
		type_w = std::max<sint16>(type_w, (sint16)(type_frame + (choice ? proportional_string_width(choice) : 0)));
	}
	scheduletype.set_size(scr_size(type_w, E));
	const sint16 grown = (sint16)(type_w - B.w);

	speed.set_pos(scr_coord((sint16)(left + type_w + hs), top));
	speed.set_size(scr_size(B.w, E));
	// The field accepts 1 to 2048, so a reference speed of 0 starts it at 1.
	speed.init(std::clamp<sint32>(reference_speed(last_scheduletype), 1, 2048), 1, 2048, 0, false);
	speed.attach_listener(this);
	add_component(&speed);

	tiles_label.set_pos(scr_coord((sint16)(left + grown + 2 * (B.w + hs)), (sint16)(top + (E - L) / 2)));
	tiles_label.set_size(scr_size((sint16)(2 * B.w + vs), L));
	tiles_label.set_color(gui_theme_t::gui_color_text_highlight);
	tiles_label.set_align(gui_label_t::centered);
	add_component(&tiles_label);

	speed_message.set_pos(scr_coord(left, y1));
	add_component(&speed_message);

	filter_goods_toggle.init(button_t::square_state, "Show only used", scr_coord(left, y2));
	filter_goods_toggle.set_tooltip("Only show goods which are currently handled by factories");
	filter_goods_toggle.pressed = filter_goods;
	filter_goods_toggle.attach_listener(this);
	add_component(&filter_goods_toggle);

	add_sort_buttons(scr_coord(left, y3), y4);

	scrolly.set_pos(scr_coord(1, list_top()));
	scrolly.get_vertical_bar().step = row_pitch();
	add_component(&scrolly);

	// Needs the speed field and the line type in place, as it reads both, and it fills the list
	// for the first time.
	sort_list();

	const sint16 W = (sint16)(standard_width() + grown);
	const sint32 n = (sint32)goods_manager_t::get_count();
	const sint32 h = n >= 451 ? list_top() + 27 * (L + 1) + gui_theme_t::gui_titlebar_height + 1
	                          : list_top() + (n + 1) * (L + 1);
	// The height is worked out in 32 bits and capped, since a window size holds only 16.
	set_list_sizes(scr_size(W, (sint16)std::min<sint32>(h, 0x7FFF)),
		scr_size(W, (sint16)(list_top() + 3 * L + gui_theme_t::gui_titlebar_height + 4)), vertical_resize);
}


sint16 goods_frame_t::list_top() const
{
	const scr_size B = gui_theme_t::gui_button_size;
	const sint16 L = large_font_total_height, vs = gui_theme_t::gui_vspace;
	// Equals y4 in the constructor plus the height of the sort buttons and 2 pixels.
	return (sint16)(gui_theme_t::gui_frame_top + B.h + vs + B.h + vs + 4 * L + B.h + vs + L + 1 + B.h + 2);
}


void goods_frame_t::sort_list()
{
	const sint32 ref = reference_speed(last_scheduletype);
	// without a reference speed the chosen speed earns exactly the base
	const sint32 r = ref > 0 ? (sint32)std::min<sint64>((sint64)speed.get_value() * 100 / ref, 0x7FFF) : 100;
	// Must be set before the sort below, because the comparison by revenue prices the goods with
	// it. A speed of 100 at a reference of 80 gives 125; the cap at 0x7FFF makes the value fit
	// this 16-bit field.
	relative_speed_change = (sint16)r;

	speed_text.clear();
	const karte_t *welt = karte_t::world;
	// Applies the one percentage to the average speed of each way type, so the message shows what
	// equally fast vehicles would do elsewhere.
	auto ref_of = [welt, r](waytype_t wt) { return welt ? scaled(welt->get_average_speed(wt), r) : 0; };
	speed_text.printf(translator::translate("Speedbonus\nroad %i km/h, rail %i km/h\nships %i km/h, planes %i km/h."),
		(int)ref_of(road_wt), (int)ref_of(track_wt), (int)ref_of(water_wt), (int)ref_of(air_wt));
	speed_text.printf(translator::translate("tram %i km/h, monorail %i km/h\nmaglev %i km/h, narrowgauge %i km/h."),
		(int)ref_of(tram_wt), (int)ref_of(monorail_wt), (int)ref_of(maglev_wt), (int)ref_of(narrowgauge_wt));
	speed_message.recalc_size();

	tiles_text.clear();
	const sint32 m = welt ? welt->get_settings().get_bits_per_month() : 18;
	tiles_text.printf(translator::translate("100 km/h = %i tiles/month"), (int)tiles_per_month(m));
	tiles_label.set_text_pointer(tiles_text.get_str(), true);

	show_sort();
	// The filter is shared, so another window may have switched it since this button was last set.
	filter_goods_toggle.pressed = filter_goods;

	int n = 0;
	// No more than 256 indices are ever written to good_list.
	const uint32 count = std::min<uint32>(goods_manager_t::get_count(), 256);
	for(uint32 i = 0; i < count; i++) {
		const goods_desc_t *g = goods_manager_t::get_info((uint16)i);
		// the "None" goods is no goods to carry, whatever value a pakset gives it
		if(g == nullptr || g->get_value() == 0 || g == goods_manager_t::none) {
			continue;
		}
		// With the filter on and no world, no goods count as used and the list stays empty.
		if(filter_goods && !(welt && karte_t::world->get_goods_list().is_contained(g))) {
			continue;
		}
		good_list[n++] = (uint16)i;
	}
	std::sort(good_list, good_list + n, compare_goods);
	// Passed on even when n is 0, so that rows of an earlier, longer list disappear.
	goods_infos.update_goodslist(good_list, r, n);
}


void goods_frame_t::resize(const scr_coord delta)
{
	gui_frame_t::resize(delta);
	const scr_size size = get_windowsize();
	// The list starts at x = 1, hence one pixel less in width.
	scrolly.set_size(scr_size((sint16)(size.w - 1),
		(sint16)std::max<sint32>(0, size.h - gui_theme_t::gui_titlebar_height - list_top())));
}


bool goods_frame_t::other_action(gui_action_creator_t *comp, value_t)
{
	if(comp == &filter_goods_toggle) {
		filter_goods = !filter_goods;
	}
	else if(comp == &scheduletype) {
		const int t = scheduletype.get_selection() + 1;
		// A selection that is no line type changes nothing, neither the speed nor the stored type.
		if(t >= FIRST_LINE_TYPE && t <= LAST_LINE_TYPE) {
			// Both references are read before last_scheduletype changes; afterwards the old one
			// could no longer be found.
			const sint32 old_ref = reference_speed(last_scheduletype);
			const sint32 new_ref = reference_speed(t);
			speed.set_value(rescale_speed(speed.get_value(), old_ref, new_ref));
			last_scheduletype = t;
		}
	}
	// the speed field too: the relative speed follows its value
	return true;
}


void goods_frame_t::rdwr(loadsave_t *file)
{
	// Loading goes into local copies, so the shared values stay untouched until the record has
	// been checked.
	sint16 line_type = (sint16)last_scheduletype;
	sint16 sort_key = (sint16)sortby;
	sint16 relative_speed = relative_speed_change;
	bool reverse = sortreverse, filter = filter_goods;
	// The order of these five calls is the format of the record; saving and loading both run
	// through them.
	file->rdwr_short(relative_speed);
	file->rdwr_bool(reverse);
	file->rdwr_bool(filter);
	file->rdwr_short(line_type);
	file->rdwr_short(sort_key);
	if(!file->is_loading()) {
		return;
	}
	// One bad value rejects the record as a whole, since the others cannot be relied on either.
	if(line_type < FIRST_LINE_TYPE || line_type > LAST_LINE_TYPE || sort_key < 0 || sort_key >= SORT_MODES) {
		dbg->warning("goods_frame_t::rdwr()", "the goods list's record (line type %d, sort %d) is out of range: the "
		             "list opens with its defaults", (int)line_type, (int)sort_key);
		sortby = SORT_BY_NUMBER;
		sortreverse = false;
		filter_goods = false;
		last_scheduletype = DEFAULT_LINE_TYPE;
		scheduletype.set_selection(last_scheduletype - 1);
		// The saved percentage is dropped as well: the speed starts at the reference itself.
		speed.set_value(std::clamp<sint32>(reference_speed(last_scheduletype), 1, 2048));
		sort_list();
		return;
	}
	sortreverse = reverse;
	filter_goods = filter;
	sortby = sort_key;
	// the list shows what was saved: the line type and the speed as the
	// same share of that line type's reference speed
	last_scheduletype = line_type;
	scheduletype.set_selection(last_scheduletype - 1);
	const sint32 ref = reference_speed(last_scheduletype);
	if(ref > 0) {
		// Rounded up, because sort_list() rounds down on the way back. At a reference of 130, 33
		// percent is 42.9; 43 gives 33 again, while 42 would give 32.
		speed.set_value(std::clamp<sint32>((sint32)(((sint64)ref * relative_speed + 99) / 100), 1, 2048));
	}
	// Works the percentage out anew from the restored field; with a reference of 0 it becomes 100,
	// whatever was saved.
	sort_list();
}

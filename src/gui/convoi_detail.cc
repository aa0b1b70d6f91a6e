// The convoy details window: its convoy lines, vehicle rows and the sell
// and withdraw buttons. Both buttons act through the convoy tool.

#include "convoi_detail.h"

#include <algorithm>

#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../descriptor/goods_desc.h"
#include "../descriptor/vehicle_desc.h"
#include "../display/kelgraph_draw.h"
#include "../display/kelgraph_images.h"
#include "../display/kelgraph_text.h"
#include "../kelware.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "../unicode.h"
#include "../utils/cbuffer.h"
#include "../utils/kelstring.h"
#include "../utils/log.h"
#include "../vehicle/vehicle.h"
#include "gui_theme.h"
#include "kelwin.h"


namespace {

// Shows one convoy in detail and turns clicks on the two buttons into convoy tool calls. On each
// draw the window refreshes the button states, lets the frame draw its components and then writes
// five summary lines. The vehicle list inside the scroll pane lays out one block per vehicle and
// measures its own size while drawing. Window and list hold separate handles to the same convoy,
// so both are cleared together, and an unbound handle makes the window close itself at its next
// draw. Loading goes through a placeholder window that opens the real one.
sint16 col(int k) { return (sint16)(gui_theme_t::gui_frame_left + k * (gui_theme_t::gui_button_size.w + gui_theme_t::gui_hspace)); }

// Money in 1/100 units as text.
const char *money(char (&buf)[NUMBER_TEXT_SIZE], sint64 amount)
{
	money_to_string(buf, (double)amount / 100.0);
	return buf;
}

// Needs a world and an owner who is the active player and not locked. An unbound handle gives a
// null owner and therefore false.
bool owner_may_act(convoihandle_t cnv)
{
	const karte_t *welt = karte_t::world;
	const player_t *owner = cnv.is_bound() ? cnv->get_owner() : nullptr;
	return welt && owner && owner == welt->get_active_player() && !owner->is_locked();
}

} // namespace


// At shift 18 the cost comes back unchanged; each step above doubles it and each step below halves
// it. A cost of 1000 gives 4000 at shift 20 and 250 at shift 16. The right shift drops fractions,
// so a small cost can become 0, and draw then leaves out the maintenance line.
sint64 gui_vehicleinfo_t::scaled_maintenance(sint64 fixed_cost, uint32 shift)
{
	// Months longer than 2^40 ticks do not occur; the clamp keeps the shift
	// defined whatever a settings file holds.
	shift = std::min<uint32>(shift, 40);
	return shift >= 18 ? fixed_cost << (shift - 18) : fixed_cost >> (18 - shift);
}


// The first vehicle alone decides whether the convoy counts as an aircraft. Without a vehicle or
// its descriptor the bonus speed is used.
sint32 gui_vehicleinfo_t::reference_speed(const convoi_t &cnv)
{
	const vehicle_t *first = cnv.front();
	if(first && first->get_desc() && first->get_desc()->get_waytype() == air_wt) {
		// Scales the internal speed by 5/64, and the added 31 rounds to the nearest km/h: 1010
		// gives 5081 >> 6 = 79, where plain truncation would give 78.
		return (cnv.get_min_top_speed() * 5 + 31) >> 6;
	}
	return cnv.get_speedbonus_kmh();
}


// Multiplies in 64 bits before dividing, so the fraction is lost only once. Capacity 60, revenue
// 500 and running cost 4 give 30000 / 3000 - 4 = 6. A vehicle with capacity but no freight type is
// treated like one without capacity.
sint64 gui_vehicleinfo_t::max_income(const vehicle_desc_t *desc, waytype_t wt, sint32 speed_kmh)
{
	const goods_desc_t *goods = desc->get_capacity() > 0 ? desc->get_freight_type() : nullptr;
	if(goods == nullptr) {
		return -(sint64)desc->get_running_cost();
	}
	return (sint64)desc->get_capacity() * ware_t::calc_revenue(goods, wt, speed_kmh) / 3000 - desc->get_running_cost();
}


void gui_vehicleinfo_t::draw(scr_coord offset)
{
	const scr_size old_size = get_size();
	if(!cnv.is_bound() || cnv->get_vehicle_count() == 0 || cnv->front() == nullptr) {
		if(old_size.h != 0) {
			set_size(scr_size(old_size.w, 0));
		}
		return;
	}
	const sint16 L = large_font_total_height;
	const sint16 x0 = (sint16)(offset.x + pos.x);
	sint32 y = offset.y + pos.y;
	sint32 total = 0;
	// Starts 51 below the current width, 51 being the narrowest text column, so the width stays as
	// it is unless some cargo text needs more.
	sint32 needed = old_size.w - 51 - pos.x;

	const vehicle_t *first = cnv->front();
	const waytype_t wt = first->get_desc()->get_waytype();
	const sint32 speed = reference_speed(*cnv);
	const sint8 player = cnv->get_owner() ? (sint8)cnv->get_owner()->get_player_nr() : 0;
	// Without a world, 18 makes scaled_maintenance return the cost unscaled.
	const uint32 shift = karte_t::world ? karte_t::world->ticks_per_world_month_bits() : 18;
	// Static, so its text survives from one vehicle and one call to the next; it has to be cleared
	// for each vehicle.
	static cbuffer_t freight_info;
	cbuffer_t line;
	// One buffer serves all amounts, so a text from money must be drawn or copied into line before
	// the next call overwrites it.
	char buf[NUMBER_TEXT_SIZE];

	for(uint16 i = 0; i < cnv->get_vehicle_count(); i++) {
		const vehicle_t *v = cnv->get_vehikel(i);
		if(v == nullptr || v->get_desc() == nullptr) {
			continue;
		}
		const vehicle_desc_t *desc = v->get_desc();
		freight_info.clear();

		sint16 xoff = 0, yoff = 0, w = 0, h = 0;
		const image_id image = v->get_loaded_image();
		if(image != NO_IMAGE) {
			display_get_base_image_offset(image, &xoff, &yoff, &w, &h);
			// Subtracting the image's own offset puts its visible part 11 pixels right and 2 down,
			// whatever empty margin it has.
			display_base_img(image, (sint16)(x0 + 11 - xoff), (sint16)(y + 2 - yoff), player, false, true);
		}
		// Text starts to the right of the image, but at least 51 pixels in: an image 60 wide gives
		// 75, no image gives 51.
		const sint32 column = std::max<sint32>(w + 4, 40) + 11;
		const sint16 tx = (sint16)(x0 + column);
		sint32 e = 0;
		// Here e is the height already used in this block; a line is drawn at e and then moves it
		// on.
		auto text_line = [&](const char *text, system_color_t colour) {
			display_proportional_clip_rgb(tx, (sint16)(y + e), text, ALIGN_LEFT, colour, true);
			e += L;
		};

		text_line(translator::translate(desc->get_name()), gui_theme_t::gui_color_text);

		const sint32 month = v->get_purchase_month();
		// The second modulo keeps the result in 0 to 11 for negative months too. Month 23165 gives
		// 5, and the year is (23165 - 5) / 12 = 1930.
		const sint32 month_of_year = ((month % 12) + 12) % 12;
		line.clear();
		line.printf("%s %s %i", translator::translate("Manufactured:"), translator::get_month_name((uint16)month_of_year),
			(int)((month - month_of_year) / 12));
		text_line(line.get_str(), gui_theme_t::gui_color_text);

		line.clear();
		line.printf("%s %s", translator::translate("Restwert:"), money(buf, v->calc_sale_value()));
		text_line(line.get_str(), gui_theme_t::gui_color_text_plus);

		if(desc->get_power() > 0) {
			line.clear();
			line.printf("%s %i kW, %s %.2f", translator::translate("Power:"), (int)desc->get_power(),
				translator::translate("Gear:"), desc->get_gear() / 64.0);
			text_line(line.get_str(), gui_theme_t::gui_color_text_plus);
		}

		line.clear();
		line.printf("%s %i", translator::translate("Friction:"), (int)v->get_frictionfactor());
		text_line(line.get_str(), gui_theme_t::gui_color_text_plus);

		const sint64 maintenance = scaled_maintenance((sint64)desc->get_fixed_cost(), shift);
		// Both branches below call this right after the income line. Caption and amount are drawn
		// separately because their colours differ, and the returned widths place the next piece.
		auto maintenance_line = [&]() {
			if(maintenance == 0) {
				return;
			}
			const char *caption = translator::translate("Maintenance");
			int wd = display_proportional_clip_rgb(tx, (sint16)(y + e), caption, ALIGN_LEFT, gui_theme_t::gui_color_text, true);
			wd += display_proportional_clip_rgb((sint16)(tx + wd), (sint16)(y + e), ": ", ALIGN_LEFT,
				gui_theme_t::gui_color_text, true);
			display_proportional_clip_rgb((sint16)(tx + wd), (sint16)(y + e), money(buf, maintenance), ALIGN_LEFT,
				gui_theme_t::gui_color_text_minus, true);
			e += L;
		};

		const char *income_caption = translator::translate("Max income:");
		if(desc->get_capacity() > 0) {
			const goods_desc_t *goods = desc->get_freight_type();
			const sint64 income = max_income(desc, wt, speed);
			const int wd = display_proportional_clip_rgb(tx, (sint16)(y + e), income_caption, ALIGN_LEFT,
				gui_theme_t::gui_color_text, true);
			display_proportional_clip_rgb((sint16)(tx + wd + 5), (sint16)(y + e), money(buf, income), ALIGN_LEFT,
				income > 0 ? gui_theme_t::gui_color_text_plus : gui_theme_t::gui_color_text_minus, true);
			e += L;
			maintenance_line();

			const char *category = "";
			if(goods) {
				category = translator::translate(goods->get_catg() != 0 ? goods->get_catg_name() : goods->get_name());
			}
			freight_info.printf("%u/%u%s %s\n", (unsigned)v->get_total_cargo(), (unsigned)desc->get_capacity(),
				translator::translate(v->get_cargo_mass()), category);
			v->get_cargo_info(freight_info);
			const int widest = display_multiline_text_rgb(tx, (sint16)(y + e), freight_info.get_str(),
				gui_theme_t::gui_color_text);
			// Each newline moves e down one line, so the block grows with the cargo text and the
			// next vehicle does not overlap it.
			for(const char *p = freight_info.get_str(); *p; p++) {
				if(*p == '\n') {
					e += L;
				}
			}
			needed = std::max<sint32>(needed, widest + column);
		}
		else {
			const int wd = display_proportional_clip_rgb(tx, (sint16)(y + e), income_caption, ALIGN_LEFT,
				gui_theme_t::gui_color_text, true);
			const sint64 cost = desc->get_running_cost();
			display_proportional_clip_rgb((sint16)(tx + wd + 5), (sint16)(y + e), money(buf, max_income(desc, wt, speed)), ALIGN_LEFT,
				cost != 0 ? gui_theme_t::gui_color_text_minus : gui_theme_t::gui_color_text_plus, true);
			e += L;
			maintenance_line();
		}

		// Leaves one empty line below the block: five lines of 12 pixels give 72.
		const sint32 block = std::max<sint32>(e + L, 5 * L);
		y += block;
		total += block;
	}

	// Sizes are sint16, so the height of a very long convoy stops at 32767 instead of wrapping to
	// a negative number.
	const scr_size new_size((sint16)std::max<sint32>(old_size.w, pos.x + needed), (sint16)std::min<sint32>(total, 0x7FFF));
	if(new_size.w != old_size.w || new_size.h != old_size.h) {
		set_size(new_size);
	}
}


// The frame gets the address of title before the buffer holds any text; init_components fills it.
convoi_detail_t::convoi_detail_t(convoihandle_t cnv_) :
	gui_frame_t(title, cnv_.is_bound() ? cnv_->get_owner() : nullptr),
	cnv(cnv_),
	veh_info(cnv_),
	scrolly(&veh_info)
{
	init_components();
}


convoi_detail_t::convoi_detail_t() :
	gui_frame_t(title, nullptr),
	veh_info(convoihandle_t()),
	scrolly(&veh_info)
{
	init_components();
}


// Both constructors end here. The scroll pane needs its position before set_windowsize runs,
// because the pane's size is computed from it.
void convoi_detail_t::init_components()
{
	title[0] = 0;
	if(cnv.is_bound()) {
		utf8_copy_cut(title, cnv->get_name(), sizeof(title));
	}
	const sint16 L = large_font_total_height;
	const scr_size bs = gui_theme_t::gui_button_size;

	sale_button.init(button_t::roundbox, "Verkauf", scr_coord(col(3), 0), bs);
	sale_button.set_tooltip("Remove vehicle from map. Use with care!");
	sale_button.attach_listener(this);
	add_component(&sale_button);

	withdraw_button.init(button_t::roundbox_state, "withdraw", scr_coord(col(2), 0), bs);
	withdraw_button.set_tooltip("Convoi is sold when all wagons are empty.");
	withdraw_button.attach_listener(this);
	add_component(&withdraw_button);

	// Leaves room for the five lines that draw writes from 18 pixels down; with 12 pixel lines the
	// list begins at 78.
	scrolly.set_pos(scr_coord(0, (sint16)(5 * L + 18)));
	scrolly.set_show_scroll_x(true);
	add_component(&scrolly);

	const sint16 w = (sint16)(gui_theme_t::gui_frame_left + gui_theme_t::gui_frame_right + 4 * bs.w + 3 * gui_theme_t::gui_hspace);
	const sint16 base = (sint16)(gui_theme_t::gui_titlebar_height + gui_theme_t::gui_scrollbar_size.h);
	set_windowsize(scr_size(w, (sint16)(base + 17 * L + 61)));
	set_min_windowsize(scr_size(w, (sint16)(base + 3 * L + 50)));
	set_resizemode(diagonal_resize);
	resize(scr_coord(0, 0));
}


void convoi_detail_t::reset_cnv_name()
{
	if(cnv.is_bound()) {
		utf8_copy_cut(title, cnv->get_name(), sizeof(title));
	}
	set_dirty();
}


// The pane gets what the window has left below and right of the pane's position. A window 300 high
// with the pane at 78 and a title bar of 16 leaves 206; a window that is too low gives 0, not a
// negative height.
void convoi_detail_t::set_windowsize(scr_size size)
{
	gui_frame_t::set_windowsize(size);
	const scr_size s = get_windowsize();
	const scr_coord p = scrolly.get_pos();
	sint16 h = (sint16)(s.h - p.y);
	if(has_title()) {
		h = (sint16)(h - gui_theme_t::gui_titlebar_height);
	}
	scrolly.set_size(scr_size((sint16)(s.w - p.x), std::max<sint16>(h, 0)));
}


void convoi_detail_t::draw(scr_coord pos, scr_size size)
{
	// The window may no longer exist after destroy_win, so the return must follow at once; it also
	// keeps the convoy accesses below from using an unbound handle.
	if(!cnv.is_bound()) {
		destroy_win(this);
		return;
	}
	// Evaluated on each draw, because the active player can change while the window is open, and
	// before the frame's draw, which paints the buttons.
	const bool may_act = owner_may_act(cnv);
	sale_button.enabled = may_act;
	withdraw_button.enabled = may_act;
	withdraw_button.pressed = cnv->get_withdraw();

	gui_frame_t::draw(pos, size);

	const sint16 L = large_font_total_height;
	const sint16 x = (sint16)(pos.x + 10);
	const sint16 y = (sint16)(pos.y + 18);
	cbuffer_t buf;
	char number[NUMBER_TEXT_SIZE];

	// The translated text is itself the format string, so its placeholder must fit the int passed
	// here.
	buf.printf(translator::translate("Leistung: %d kW"), (int)cnv->get_sum_power());
	display_proportional_clip_rgb(x, y, buf.get_str(), ALIGN_LEFT, gui_theme_t::gui_color_text, true);

	number_to_string(number, (double)cnv->get_total_distance_traveled(), 0);
	buf.clear();
	buf.printf(translator::translate("Odometer: %s km"), number);
	display_proportional_clip_rgb(x, (sint16)(y + L), buf.get_str(), ALIGN_LEFT, gui_theme_t::gui_color_text, true);

	buf.clear();
	buf.printf("%s %i %s %i", translator::translate("Vehicle count:"), (int)cnv->get_vehicle_count(),
		translator::translate("Station tiles:"), (int)cnv->get_tile_length());
	display_proportional_clip_rgb(x, (sint16)(y + 2 * L), buf.get_str(), ALIGN_LEFT, gui_theme_t::gui_color_text, true);

	buf.clear();
	buf.printf("%s %s", translator::translate("Restwert:"), money(number, cnv->calc_restwert()));
	display_proportional_clip_rgb(x, (sint16)(y + 3 * L), buf.get_str(), ALIGN_LEFT, gui_theme_t::gui_color_text_plus,
		true);

	buf.clear();
	buf.printf(translator::translate("Bonusspeed: %i km/h"), (int)cnv->get_speedbonus_kmh());
	display_proportional_clip_rgb(x, (sint16)(y + 4 * L), buf.get_str(), ALIGN_LEFT, gui_theme_t::gui_color_text, true);
}


// Only sends the command. The withdraw button's look and the closing of the window follow from the
// convoy's state at a later draw.
bool convoi_detail_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	if(!cnv.is_bound()) {
		return false;
	}
	if(comp == &sale_button) {
		cnv->call_convoi_tool('x');
		return true;
	}
	if(comp == &withdraw_button) {
		cnv->call_convoi_tool('w');
		return true;
	}
	return false;
}


// Works in both directions: w and h are input when saving and output when loading. The order of
// the calls is the file format, and the size follows the convoy in both kinds of record.
void convoi_detail_t::rdwr_convoy_and_size(loadsave_t *file, convoihandle_t &handle, sint16 &w, sint16 &h)
{
	if(file->get_version() > 112002) {
		convoi_t::rdwr_convoihandle_t(file, handle);
	}
	else {
		// older records name the convoy by a position and a name, which
		// identify none: read past, they restore nothing
		koord3d old_pos = koord3d::invalid;
		old_pos.rdwr(file);
		char old_name[128];
		old_name[0] = 0;
		file->rdwr_str(old_name, sizeof(old_name));
		handle = convoihandle_t();
	}
	gui_frame_t::rdwr_koord_record(file, w, h);
}


uint32 convoi_detail_t::get_rdwr_id()
{
	return (uint32)wmagic_convoy_detail;
}


// Saving ends after the scroll offsets. Loading reads the same fields in the same order and hands
// them to a new window.
void convoi_detail_t::rdwr(loadsave_t *file)
{
	convoihandle_t handle = cnv;
	sint16 w = get_windowsize().w, h = get_windowsize().h;
	rdwr_convoy_and_size(file, handle, w, h);
	sint32 xoff = scrolly.get_scroll_x(), yoff = scrolly.get_scroll_y();
	file->rdwr_long(xoff);
	file->rdwr_long(yoff);

	if(!file->is_loading()) {
		return;
	}
	if(handle.is_bound()) {
		// The number differs for each convoy, so a window already open for this one is replaced,
		// not doubled.
		const ptrdiff_t magic = (ptrdiff_t)wmagic_convoy_detail + handle.get_id();
		destroy_win(magic);
		convoi_detail_t *win = new convoi_detail_t(handle);
		// The position has to be read while the placeholder is still open.
		const scr_coord at = win_get_pos(this);
		create_win(at.x, at.y, win, wt_info, magic);
		win->set_windowsize(scr_size(w, h));
		win->scrolly.set_scroll_position(xoff, yoff);
		cnv = convoihandle_t();
	}
	else {
		dbg->error("convoi_detail_t::rdwr()", "Could not restore convoi detail window of (%d)", (int)handle.get_id());
	}
	// Reached whether or not the convoy was found. It must stay last, as the object may be gone
	// afterwards.
	destroy_win(this);
}


bool convoi_detail_t::shows(const void *thing) const
{
	return (cnv.is_bound() && thing == cnv.get_rep()) || gui_frame_t::shows(thing);
}


// Clears the list's handle as well, since it is a separate copy. The next draw finds the window's
// handle unbound and closes the window.
void convoi_detail_t::forget_shown()
{
	cnv = convoihandle_t();
	veh_info.forget_convoy();
}

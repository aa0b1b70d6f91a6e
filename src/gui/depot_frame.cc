// The depot window: convoy and line selectors, the vehicle lists, buying
// and assembling. It changes the depot only through depot commands.

#include "depot_frame.h"

#include <algorithm>
#include <cstring>

#include "../bauer/goods_manager.h"
#include "../bauer/vehikelbauer.h"
#include "../boden/grund.h"
#include "../boden/wege/weg.h"
#include "../dataobj/schedule.h"
#include "../dataobj/settings.h"
#include "../dataobj/translator.h"
#include "../descriptor/goods_desc.h"
#include "../descriptor/skin_desc.h"
#include "../descriptor/text_desc.h"
#include "../display/clip.h"
#include "../display/kelgraph.h"
#include "../display/kelgraph_images.h"
#include "../display/kelgraph_text.h"
#include "../display/viewport.h"
#include "../ifc/window_services.h"
#include "../kelconvoi.h"
#include "../kelevent.h"
#include "../keldepot.h"
#include "../kellinemgmt.h"
#include "../kelskin.h"
#include "../kelsys.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "../utils/kelstring.h"
#include "../utils/log.h"
#include "../utils/palette.h"
#include "../vehicle/vehicle.h"
#include "gui_theme.h"
#include "kelwin.h"
#include "line_item.h"
#include "messagebox.h"
#include "convoi_frame.h"
#include "schedule_list.h"

// Turns clicks into depot and convoy commands and rebuilds its widgets from the state of the
// depot. A change of selection or filter runs through action_triggered into build_vehicle_lists,
// which sorts the matching vehicle types into four lists; update_data then colours them and
// refills the selectors and texts, update_tabs picks the tabs, and layout places everything. The
// window owns the picture records in its vectors, while vehicle_map merely points at those of the
// four lists. The index icnv names the selected convoy, with -1 for a new one. The three statics
// are shared by the depot windows, so changing one refreshes them through update_all_win.
bool depot_frame_t::show_all = true;
bool depot_frame_t::show_retired_vehicles = false;
char depot_frame_t::name_filter_value[60] = "";


namespace {

// Palette indices of the bars and marks.
const uint8 PAL_GREEN = 140;
const uint8 PAL_DARK_GREEN = 136;
// Red is also a state, not just a colour: image_from_storage_list and draw_vehicle_info_text
// compare a record's bars with it to tell that a type does not fit. A bar must not be painted red
// for another reason.
const uint8 PAL_RED = 131;
// Marks an end that couples well but may not be the end of a convoy, so that something still has
// to go there.
const uint8 PAL_YELLOW = 171;
// Takes the place of green for types that are retired or not yet introduced; red and yellow are
// kept.
const uint8 PAL_BLUE = 147;
const uint8 PAL_ORANGE = 155;
const uint8 PAL_BROWN = 189;

system_color_t pal(uint8 index)
{
	return specialcolormap_all_day[index];
}

// Indexed by veh_action, so the order has to match append, insert and sell. The action button
// steps through the three in this order.
const char *const txt_veh_action[3] = { "anhaenger", "voranstellen", "verkaufen" };

// The entry for an engine type sits one place after its number, because "unknown" takes the first
// place; draw_vehicle_info_text does the shift.
const char *const engine_type_names[9] = { "unknown", "steam", "diesel", "electric", "bio", "sail", "fuel_cell",
	"hydrogene", "battery" };

// A retirement month that means "never".
const uint16 NEVER_RETIRES = 35988;

// Internal speed units to km/h.
sint32 speed_to_kmh(sint32 v)
{
	// Multiplies by 5/64, and the added 31 rounds to the nearest whole number, with an exact half
	// going down. 1280 gives 6431 >> 6 = 100, and 10 gives 81 >> 6 = 1 rather than 0.
	return (v * 5 + 31) >> 6;
}

// A fixed cost per month for the world's month length.
sint64 monthly(sint64 fixed_cost)
{
	// Costs are stated for a month of 2^18 ticks and double with each further bit: 1600 stays 1600
	// at 18 bits, becomes 6400 at 20 and 400 at 16. The two branches keep the shift count from
	// going negative. Without a world the cost is returned unchanged.
	const sint32 shift = karte_t::world ? (sint32)karte_t::world->ticks_per_world_month_bits() : 18;
	return shift >= 18 ? fixed_cost << (shift - 18) : fixed_cost >> (18 - shift);
}

// Money in 1/100 units as whole currency units.
void money_text(char (&buf)[NUMBER_TEXT_SIZE], sint64 cents)
{
	money_to_string(buf, (double)cents / 100.0, false);
}

// The maker credit of a vehicle type, or null.
const char *maker_text(const vehicle_desc_t *desc)
{
	// An empty credit counts as none, so the caller can print the maker line on a plain null test.
	const text_desc_t *t = desc->get_child<text_desc_t>(1);
	return t && t->get_text() && *t->get_text() ? t->get_text() : nullptr;
}

// The image of a type for the lists: facing direction 0 with its own
// freight.
image_id list_image(const vehicle_desc_t *desc)
{
	return desc->get_image_id(0, desc->get_freight_type());
}

// The text of a one-line label: the format's closing line break dropped.
void set_line(cbuffer_t &dst, const cbuffer_t &formatted)
{
	// The translated formats for cost and power end in a line break because the multi-line info
	// text uses them too; a label of one line must not show it.
	const char *t = formatted.get_str();
	size_t n = std::strlen(t);
	while(n > 0 && t[n - 1] == '\n') {
		n--;
	}
	dst.clear();
	dst.append(t, n);
}

const vector_tpl<const goods_desc_t *> &world_goods()
{
	// The function returns a reference, so without a world there must still be a list that
	// outlives the call; the static empty one serves for that.
	static const vector_tpl<const goods_desc_t *> none;
	return karte_t::world ? karte_t::world->get_goods_list() : none;
}

} // namespace


// --- the capacity display -------------------------------------------------------------

void depot_convoi_capacity_t::set_totals(uint32 pax, uint32 mail, uint32 goods)
{
	total_pax = pax;
	total_mail = mail;
	total_goods = goods;
}


void depot_convoi_capacity_t::draw(scr_coord offset)
{
	// Three numbers, each followed by its icon, are set side by side from measured text widths,
	// with 16 pixels reserved per icon. With widths 80 and 20 the mail number starts at 96, its
	// icon at 116 and the goods number at 132. The gap stays when the skin has no such icon.
	const scr_coord at = offset + pos;
	cbuffer_t buf;
	buf.printf("%s %d", translator::translate("Capacity:"), (int)total_pax);
	const int w1 = display_proportional_clip_rgb(at.x, at.y, buf.get_str(), ALIGN_LEFT, gui_theme_t::gui_color_text, true);
	if(skinverwaltung_t::passengers) {
		display_color_img(skinverwaltung_t::passengers->get_image_id(0), (sint16)(at.x + w1), at.y, 0, false, false);
	}
	buf.clear();
	buf.printf("%d", (int)total_mail);
	const int w2 = display_proportional_clip_rgb((sint16)(at.x + w1 + 16), at.y, buf.get_str(), ALIGN_LEFT,
		gui_theme_t::gui_color_text, true);
	if(skinverwaltung_t::mail) {
		display_color_img(skinverwaltung_t::mail->get_image_id(0), (sint16)(at.x + w1 + 16 + w2), at.y, 0, false, false);
	}
	buf.clear();
	buf.printf("%d", (int)total_goods);
	const int w3 = display_proportional_clip_rgb((sint16)(at.x + w1 + w2 + 32), at.y, buf.get_str(), ALIGN_LEFT,
		gui_theme_t::gui_color_text, true);
	if(skinverwaltung_t::goods) {
		display_color_img(skinverwaltung_t::goods->get_image_id(0), (sint16)(at.x + w1 + w2 + 32 + w3), at.y, 0, false,
			false);
	}
}


// --- the window ---------------------------------------------------------------------------

depot_frame_t::depot_frame_t(depot_t *depot_) :
	gui_frame_t(translator::translate(depot_->get_name()), depot_->get_owner()),
	depot(depot_),
	icnv((sint32)depot_->convoi_count() - 1),
	veh_action(va_append),
	scrolly_convoi(&cont_convoi),
	convoi(&convoi_pics),
	convoi_length_ok_sb(0), convoi_length_slower_sb(0), convoi_length_too_slow_sb(0), convoi_tile_length_sb(0),
	new_vehicle_length_sb(0), new_vehicle_length(0),
	pas(&pas_vec), electrics(&electrics_vec), loks(&loks_vec), waggons(&waggons_vec),
	scrolly_pas(&cont_pas), scrolly_electrics(&cont_electrics), scrolly_loks(&cont_loks), scrolly_waggons(&cont_waggons),
	obsolete_button_added(false), last_event_class(EV_NONE), second_column_x(0), second_column_w(0)
{
	// By now icnv points at the last convoy of the depot: three convoys give 2, and none gives -1,
	// the new convoy.
	const player_t *owner = depot->get_owner();
	const uint8 player_nr = owner ? owner->get_player_nr() : 0;
	dbg->message("depot_frame_t::depot_frame_t()", "get_max_convoi_length()=%i", (int)depot->get_max_convoi_length());

	// The depot remembers the line chosen last, so the choice survives closing and reopening the
	// window.
	last_selected_line = depot->get_preselected_line();
	new_convoy_text = translator::translate("new convoi");
	no_schedule_text = translator::translate("<no schedule set>");
	clear_schedule_text = translator::translate("<clear schedule>");
	unique_schedule_text = translator::translate("<individual schedule>");
	new_line_text = translator::translate("<create new line>");
	promote_to_line_text = translator::translate("<promote to line>");
	line_seperator = "--------------------------------";

	for(gui_label_t *l : { &lb_convois, &lb_convoi_line, &lb_convoi_length, &lb_convoi_speed, &lb_convoi_value,
		     &lb_convoi_cost, &lb_convoi_power, &lb_convoi_weight, &lb_veh_action, &lb_vehicle_filter, &lb_name_filter,
		     &lb_sort_by }) {
		l->set_color(gui_theme_t::gui_color_text);
	}
	lb_convoi_number.set_color(gui_theme_t::gui_color_text_highlight);
	lb_convoi_line.set_text("Serves Line:");
	lb_sort_by.set_text("Sort by:");
	lb_name_filter.set_text("Search:");
	lb_veh_action.set_text("Fahrzeuge:");
	lb_vehicle_filter.set_text("Filter:");

	add_component(&lb_convois);
	convoy_selector.attach_listener(this);
	add_component(&convoy_selector);
	line_selector.attach_listener(this);
	line_selector.set_wrapping(false);
	add_component(&line_selector);
	line_button.init(button_t::pos_button, nullptr);
	line_button.attach_listener(this);
	add_component(&line_button);

	convoi.player_nr = player_nr;
	convoi.attach_listener(this);
	convoi.use_rows = true;
	cont_convoi.add_component(&convoi);
	cont_convoi.add_component(&lb_convoi_number);
	add_component(&lb_convoi_length);
	add_component(&lb_convoi_speed);
	add_component(&lb_convoi_value);
	add_component(&lb_convoi_cost);
	add_component(&lb_convoi_line);
	add_component(&lb_convoi_power);
	add_component(&lb_convoi_weight);
	add_component(&cont_convoi_capacity);

	const unsigned max_len = depot->get_max_convoi_length();
	// The bar counts 8 units per vehicle less one, the same measure as x in update_convoy_data.
	// With a limit of 4 vehicles the base is 31, and a convoy of 4 vehicles fills it.
	sb_convoi_length.set_base((sint32)max_len * 8 - 1);
	sb_convoi_length.set_vertical(false);
	if(max_len > 1) {
		// The bar gets the addresses of the members. Assigning them in update_convoy_data or
		// draw_vehicle_info_text is therefore enough to change what it draws, and they have to
		// live as long as the bar.
		sb_convoi_length.add_color_value(&convoi_tile_length_sb, pal(PAL_BROWN));
		sb_convoi_length.add_color_value(&new_vehicle_length_sb, pal(PAL_DARK_GREEN));
		sb_convoi_length.add_color_value(&convoi_length_ok_sb, pal(PAL_GREEN));
		sb_convoi_length.add_color_value(&convoi_length_slower_sb, pal(PAL_ORANGE));
		sb_convoi_length.add_color_value(&convoi_length_too_slow_sb, pal(PAL_RED));
		cont_convoi.add_component(&sb_convoi_length);
	}
	scrolly_convoi.set_show_scroll_x(true);
	scrolly_convoi.set_show_scroll_y(false);
	scrolly_convoi.set_size_corner(false);
	add_component(&scrolly_convoi);

	const struct { button_t *b; const char *tip; } actions[] = {
		{ &bt_start, "Start the selected vehicle(s)" },
		{ &bt_schedule, "Give the selected vehicle(s) an individual schedule" },
		{ &bt_copy_convoi, "Copy the selected convoi and its schedule or line" },
		{ &bt_sell, "Sell the selected vehicle(s)" },
	};
	for(const auto &a : actions) {
		a.b->init(button_t::roundbox, nullptr);
		a.b->set_tooltip(a.tip);
		a.b->attach_listener(this);
		add_component(a.b);
	}

	// The four lists are wired alike: the list goes into its container, and the scroll pane was
	// built around that container. Which of the panes become tabs is decided later by update_tabs.
	const struct { gui_image_list_t *list; gui_container_t *cont; gui_scrollpane_t *scrolly; } lists[] = {
		{ &pas, &cont_pas, &scrolly_pas },
		{ &electrics, &cont_electrics, &scrolly_electrics },
		{ &loks, &cont_loks, &scrolly_loks },
		{ &waggons, &cont_waggons, &scrolly_waggons },
	};
	for(const auto &l : lists) {
		l.list->player_nr = player_nr;
		l.list->attach_listener(this);
		l.cont->add_component(l.list);
		l.scrolly->set_show_scroll_x(false);
		l.scrolly->set_size_corner(false);
		l.scrolly->set_scroll_discrete_y(true);
	}
	tabs.attach_listener(this);
	add_component(&tabs);
	add_component(&div_tabbottom);
	add_component(&lb_veh_action);
	add_component(&lb_sort_by);
	add_component(&lb_name_filter);
	add_component(&lb_vehicle_filter);
	add_component(&div_action_bottom);

	bt_veh_action.init(button_t::roundbox, txt_veh_action[veh_action]);
	bt_veh_action.set_tooltip("Choose operation executed on clicking stored/new vehicles");
	bt_veh_action.attach_listener(this);
	add_component(&bt_veh_action);

	bt_show_all.init(button_t::square_state, "Show all");
	bt_show_all.pressed = show_all;
	bt_show_all.set_tooltip("Show also vehicles that do not match for current action.");
	bt_show_all.attach_listener(this);
	add_component(&bt_show_all);

	bt_obsolete.init(button_t::square_state, "Show obsolete");
	bt_obsolete.pressed = show_retired_vehicles;
	// The setting is read once, when the window opens. The button is initialised in either case,
	// since infowin_event, draw and layout touch it whether or not it was added.
	obsolete_button_added = karte_t::world && karte_t::world->get_settings().get_allow_buying_obsolete_vehicles();
	if(obsolete_button_added) {
		bt_obsolete.set_tooltip("Show also vehicles no longer in production.");
		bt_obsolete.attach_listener(this);
		add_component(&bt_obsolete);
	}

	sort_by.attach_listener(this);
	add_component(&sort_by);
	vehicle_filter.attach_listener(this);
	add_component(&vehicle_filter);
	// The field edits the static buffer in place, so build_vehicle_lists reads the search text
	// straight from it and the depot windows share one search.
	name_filter_input.set_text(name_filter_value, sizeof(name_filter_value));
	name_filter_input.attach_listener(this);
	add_component(&name_filter_input);

	// Must come before layout, which measures the entries of the goods filter and the sort order
	// to find the column width. Those entries are filled in by update_data at the end of this
	// call.
	build_vehicle_lists();

	point_labels();
	add_component(&img_bolt);

	// A size of zero asks layout for its defaults: a width from the convoy cells and three rows of
	// vehicles. The size it settles on comes back in the same variable.
	scr_size size(0, 0);
	layout(&size);
	gui_frame_t::set_windowsize(size);
	set_resizemode(diagonal_resize);
	// A flag left set would make action_triggered swallow the clicks in the new window.
	depot->clear_command_pending();
}


depot_frame_t::~depot_frame_t()
{
	// The picture records are allocated with new and held as bare pointers, so the window has to
	// free them: the four lists here, the convoy's pictures below. The two sets do not share
	// records.
	clear_vehicle_lists();
	for(gui_image_list_t::image_data_t *d : convoi_pics) {
		delete d;
	}
	convoi_pics.clear();
}


void depot_frame_t::point_labels()
{
	// a buffer may have moved its text when it grew
	lb_convois.set_text_pointer(txt_convois.get_str());
	lb_convoi_length.set_text_pointer(txt_convoi_length.get_str());
	lb_convoi_number.set_text_pointer(txt_convoi_number.get_str());
	lb_convoi_speed.set_text_pointer(txt_convoi_speed.get_str());
	lb_convoi_value.set_text_pointer(txt_convoi_value.get_str());
	lb_convoi_cost.set_text_pointer(txt_convoi_cost.get_str());
	lb_convoi_power.set_text_pointer(txt_convoi_power.get_str());
	lb_convoi_weight.set_text_pointer(txt_convoi_weight.get_str());
	// Comes last because it measures the text through the pointers just set.
	fit_data_lines();
}


void depot_frame_t::fit_data_lines()
{
	// The column positions are zero until layout has run. The constructor fills the texts before
	// that, and layout calls this again once it knows the columns.
	if(second_column_x <= 0) {
		return;
	}
	// a line longer than its column is cut with an ellipsis and shown whole
	// in its tooltip; the left column ends a space before the second one
	const sint16 left_room = (sint16)(second_column_x - gui_theme_t::gui_frame_left - gui_theme_t::gui_hspace);
	const struct { gui_label_t *label; sint16 room; } lines[] = {
		{ &lb_convoi_length, left_room }, { &lb_convoi_speed, left_room }, { &lb_convoi_power, left_room },
		{ &lb_convoi_value, second_column_w }, { &lb_convoi_weight, second_column_w },
	};
	for(const auto &line : lines) {
		const char *text = line.label->get_text_pointer();
		const sint16 w = text ? (sint16)proportional_string_width(text) : 0;
		// With room for 200 pixels, a text of 150 gets width 150 and no tooltip, and one of 230
		// gets width 200 and a tooltip. The null clears a tooltip left from a longer text.
		line.label->set_width(std::min(w, line.room));
		line.label->set_tooltip(w > line.room ? text : nullptr);
	}
}


void depot_frame_t::clear_vehicle_lists()
{
	for(vector_tpl<gui_image_list_t::image_data_t *> *v : { &pas_vec, &electrics_vec, &loks_vec, &waggons_vec }) {
		for(gui_image_list_t::image_data_t *d : *v) {
			delete d;
		}
		v->clear();
	}
	// The map holds the same pointers that were just deleted, so it has to be emptied together
	// with the lists. Records handed out by get_vehicle_record end here as well.
	vehicle_map.clear();
}


uint16 depot_frame_t::month_now()
{
	// Zero stands for "no timeline", and the callers skip their checks for future and retired
	// types on it.
	if(!karte_t::world || !karte_t::world->get_settings().get_use_timeline()) {
		return 0;
	}
	return (uint16)karte_t::world->get_current_month();
}


const gui_image_list_t::image_data_t *depot_frame_t::get_vehicle_record(const vehicle_desc_t *desc) const
{
	gui_image_list_t::image_data_t *const *r = vehicle_map.access(desc);
	return r ? *r : nullptr;
}


sint32 depot_frame_t::get_length_bar_value(int which) const
{
	switch(which) {
		case 0: return convoi_tile_length_sb;
		case 1: return new_vehicle_length_sb;
		case 2: return convoi_length_ok_sb;
		case 3: return convoi_length_slower_sb;
		default: return convoi_length_too_slow_sb;
	}
}


// Decides whether build_vehicle_lists lets a type past the electrification and date checks: what
// already stands in the store remains usable there.
bool depot_frame_t::is_in_vehicle_list(const vehicle_desc_t *desc) const
{
	for(const vehicle_t *v : depot->get_vehicle_list()) {
		if(v->get_desc() == desc) {
			return true;
		}
	}
	return false;
}


sint64 depot_frame_t::calc_restwert(const vehicle_desc_t *desc) const
{
	// Adds up the stored vehicles of this type, so the value shown for a list entry is that of the
	// whole stock and not of one vehicle.
	sint64 sum = 0;
	for(const vehicle_t *v : depot->get_vehicle_list()) {
		if(v->get_desc() == desc) {
			sum += v->calc_sale_value();
		}
	}
	return sum;
}


bool depot_frame_t::is_electrified() const
{
	if(!karte_t::world) {
		return false;
	}
	const grund_t *gr = karte_t::world->lookup(depot->get_pos());
	if(!gr) {
		return false;
	}
	// a tram depot stands on track
	const waytype_t wt = depot->get_waytype() == tram_wt ? track_wt : depot->get_waytype();
	const weg_t *way = gr->get_weg(wt);
	return way && way->is_electrified();
}


// Finds the vehicle that a newly bought one would couple to: the first of the convoy when
// inserting, otherwise the last. Null means there is none, and the coupling tests then ask whether
// a type may form the end of a convoy by itself.
const vehicle_desc_t *depot_frame_t::reference_vehicle() const
{
	// -1 turns into the largest uint32, an index beyond the convoys of a depot, and the handle is
	// tested before use.
	const convoihandle_t cnv = depot->get_convoi(icnv < 0 ? 0xFFFFFFFFu : (uint32)icnv);
	if(!cnv.is_bound() || cnv->get_vehicle_count() == 0) {
		return nullptr;
	}
	const uint8 n = cnv->get_vehicle_count();
	return cnv->get_vehikel(veh_action == va_insert ? 0 : (uint16)(n - 1))->get_desc();
}


void depot_frame_t::build_vehicle_lists()
{
	if(depot->get_vehicle_type(0).empty()) {
		update_data();
		update_tabs();
		return;
	}
	const uint16 now = month_now();
	// Deletes the old records, so pointers to them must not be kept across a rebuild. The lists
	// are filled afresh below.
	clear_vehicle_lists();

	const bool electrified = is_electrified();
	img_bolt.set_image(electrified && skinverwaltung_t::electricity ? skinverwaltung_t::electricity->get_image_id(0)
	                                                                : NO_IMAGE);

	if(!show_all && veh_action == va_sell) {
		// only what is in store, each type once; no other filter but the goods
		for(const vehicle_t *v : depot->get_vehicle_list()) {
			// The map doubles as the record of what is already listed: five stored vehicles of one
			// type give a single entry, whose count update_data sets to 5.
			if(!vehicle_map.is_contained(v->get_desc())) {
				add_to_vehicle_list(v->get_desc());
			}
		}
	}
	else {
		const vehicle_desc_t *ref = reference_vehicle();
		const uint32 sortby = depot->get_sortby() < vehicle_builder_t::SORT_COUNT ? depot->get_sortby() : 0;
		for(const vehicle_desc_t *info : depot->get_vehicle_type((uint8)sortby)) {
			// A type with a vehicle in store skips the tests for power supply and dates; the
			// coupling and name filters further down still apply to it.
			if(!is_in_vehicle_list(info)) {
				if(info->get_engine_type() == vehicle_desc_t::electric && !electrified) {
					continue;
				}
				if(now != 0) {
					// Dates are month counts, year times 12 plus month. The introduction month
					// itself is already in, the retirement month already out: at month 24000 a
					// type retiring at 24000 is hidden and one retiring at 24001 is listed.
					if(info->get_intro_date() > now) {
						continue;
					}
					if(!show_retired_vehicles && info->get_retire_date() <= now) {
						continue;
					}
				}
			}
			if(!show_all) {
				if(veh_action == va_append) {
					// A coupling needs the consent of both sides, the new type and the vehicle
					// already there. Without a reference vehicle just the new type is asked, with
					// null for its neighbour.
					if(!info->can_follow(ref) || (ref && !ref->can_lead(info))) {
						continue;
					}
				}
				else if(veh_action == va_insert) {
					if(!info->can_lead(ref) || (ref && !ref->can_follow(info))) {
						continue;
					}
				}
			}
			// The search is case-sensitive and accepts a match in either the internal or the
			// translated name. An empty search lets everything through.
			if(name_filter_value[0] != 0 && !std::strstr(info->get_name(), name_filter_value)
				&& !std::strstr(translator::translate(info->get_name()), name_filter_value)) {
				continue;
			}
			add_to_vehicle_list(info);
		}
	}
	dbg->message("depot_frame_t::build_vehicle_lists()", "finally %i passenger vehicle, %i  engines, %i good wagons",
		(int)pas_vec.get_count(), (int)loks_vec.get_count(), (int)waggons_vec.get_count());
	// The order matters: update_data may add types of the selected convoy to lists that were
	// empty, and update_tabs picks the tabs by which lists have entries.
	update_data();
	update_tabs();
}


// Applies the goods filter and, if the type passes, files a new record in one of the four lists
// and in the map. A type without capacity or freight skips the filter. The record is allocated
// after the last early return, so a rejected type leaves nothing behind. The caller checks
// beforehand that the type is not listed yet.
void depot_frame_t::add_to_vehicle_list(const vehicle_desc_t *info)
{
	const goods_desc_t *freight = info->get_freight_type();
	if(info->get_capacity() > 0 && freight) {
		const uint8 c = freight->get_catg_index();
		const vector_tpl<const goods_desc_t *> &goods = world_goods();
		// The filter number is the entry in the goods selector: 0 lets everything pass, 1 asks for
		// goods the world has, and from 2 on it names the goods at number - 2, so 3 means
		// goods[1].
		const uint32 f = depot->get_vehicle_filter();
		if(f == 1) {
			if(c >= 3) {
				bool found = false;
				for(const goods_desc_t *g : goods) {
					found |= g->get_catg_index() == c;
				}
				if(!found) {
					return;
				}
			}
		}
		else if(f >= 2 && f - 2 < goods.get_count()) {
			// Categories are compared, not the goods themselves, because a vehicle carries
			// whatever belongs to its category.
			if(goods[f - 2]->get_catg_index() != c) {
				return;
			}
		}
	}

	// The record carries the type's internal name as its text. That name is the key later on: the
	// depot commands send it, and the info text looks the type up by it.
	gui_image_list_t::image_data_t *img = new gui_image_list_t::image_data_t(info->get_name(), list_image(info));
	const bool pax_or_mail = freight == goods_manager_t::passengers || freight == goods_manager_t::mail;
	// The order of the tests decides the tab. Electric vehicles for passengers or mail come first,
	// then the others for passengers or mail, then unpowered ones with capacity as wagons. What
	// remains goes to the engines, powered freight vehicles included.
	if(pax_or_mail && info->get_engine_type() == vehicle_desc_t::electric) {
		electrics_vec.append(img);
	}
	else if(pax_or_mail) {
		pas_vec.append(img);
	}
	else if(info->get_power() == 0 && info->get_capacity() > 0) {
		waggons_vec.append(img);
	}
	else {
		loks_vec.append(img);
	}
	vehicle_map.set(info, img);
}


void depot_frame_t::update_tabs()
{
	// The open tab is remembered by its component, since its index shifts when a tab before it
	// appears or vanishes.
	gui_component_t *old_tab = tabs.get_aktives_tab();
	tabs.clear();
	bool one = false;
	if(!pas_vec.empty()) {
		tabs.add_tab(&scrolly_pas, translator::translate(depot->get_passenger_name()));
		one = true;
	}
	if(!electrics_vec.empty()) {
		tabs.add_tab(&scrolly_electrics, translator::translate(depot->get_electrics_name()));
		one = true;
	}
	// The engine tab also appears when there are wagons alone, so a wagon tab has an engine tab
	// beside it.
	if(!loks_vec.empty() || !waggons_vec.empty()) {
		tabs.add_tab(&scrolly_loks, translator::translate(depot->get_zieher_name()));
		one = true;
	}
	if(!waggons_vec.empty()) {
		tabs.add_tab(&scrolly_waggons, translator::translate(depot->get_haenger_name()));
		one = true;
	}
	// With four empty lists the passenger tab is still added, so that the panel has a tab to show.
	if(!one) {
		tabs.add_tab(&scrolly_pas, translator::translate(depot->get_passenger_name()));
	}
	for(uint32 i = 0; i < tabs.get_count(); i++) {
		if(tabs.get_tab(i).component == old_tab) {
			tabs.set_active_tab_index((sint32)i);
			return;
		}
	}
	// Reached when the former tab is gone; the index is brought back into the new range.
	if(tabs.get_active_tab_index() >= (sint32)tabs.get_count()) {
		tabs.set_active_tab_index((sint32)tabs.get_count() - 1);
	}
}


// Refreshes what depends on the depot's state without filtering the vehicle types again: convoy
// texts and selector, pictures, bar colours, stock counts, lines, goods filter and sort order. It
// may be called repeatedly, because each part is emptied before it is filled.
void depot_frame_t::update_data()
{
	const uint16 now = month_now();
	bt_veh_action.set_text(txt_veh_action[veh_action < 3 ? veh_action : 0]);

	const uint32 n = depot->convoi_count();
	txt_convois.clear();
	if(n == 0) {
		txt_convois.append(translator::translate("no convois"));
	}
	else if(n == 1 && icnv == -1) {
		txt_convois.append(translator::translate("1 convoi"));
	}
	else if(icnv == -1) {
		txt_convois.printf(translator::translate("%d convois"), (int)n);
	}
	else {
		txt_convois.printf(translator::translate("convoi %d of %d"), (int)icnv + 1, (int)n);
	}

	const convoihandle_t cnv = depot->get_convoi(icnv < 0 ? 0xFFFFFFFFu : (uint32)icnv);

	// the convoy selector
	convoy_selector.clear_elements();
	// Entry 0 is the new convoy, so convoy i stands at entry i + 1. action_triggered takes the one
	// off again: entry 3 selects icnv 2.
	convoy_selector.append_element(
		new gui_scrolled_list_t::const_text_scrollitem_t(new_convoy_text, gui_theme_t::gui_color_text));
	convoy_selector.set_selection(0);
	uint32 k = 1;
	for(convoihandle_t c : depot->get_convoy_list()) {
		convoy_selector.append_element(new convoy_scrollitem_t(c));
		if(c == cnv) {
			convoy_selector.set_selection((sint32)k);
		}
		k++;
	}
	convoy_selector.reset_selected_item_name();

	// the convoy pictures and their couplings
	for(gui_image_list_t::image_data_t *d : convoi_pics) {
		delete d;
	}
	convoi_pics.clear();
	if(cnv.is_bound() && cnv->get_vehicle_count() > 0) {
		const uint8 count = cnv->get_vehicle_count();
		for(uint8 i = 0; i < count; i++) {
			const vehicle_desc_t *info = cnv->get_vehikel(i)->get_desc();
			// A type in the selected convoy may have been filtered out, for instance as retired.
			// It is offered to the lists here, and the goods filter can still turn it away; its
			// picture in the convoy is added regardless.
			if(!vehicle_map.is_contained(info)) {
				add_to_vehicle_list(info);
			}
			convoi_pics.append(new gui_image_list_t::image_data_t(info->get_name(), list_image(info)));
		}
		const vehicle_desc_t *first = cnv->get_vehikel(0)->get_desc();
		// The outer ends are judged against null: green if the vehicle may lead off the convoy,
		// yellow if something has to go in front of it. The last vehicle is treated the same way
		// below.
		convoi_pics[0]->lcolor = first->can_follow(nullptr) ? pal(PAL_GREEN) : pal(PAL_YELLOW);
		for(uint8 i = 1; i < count; i++) {
			const vehicle_desc_t *a = cnv->get_vehikel(i - 1)->get_desc();
			const vehicle_desc_t *b = cnv->get_vehikel(i)->get_desc();
			// The two halves of a coupling are judged separately, so one side can be green and the
			// other red, which shows the vehicle that refuses.
			convoi_pics[i - 1]->rcolor = a->can_lead(b) ? pal(PAL_GREEN) : pal(PAL_RED);
			convoi_pics[i]->lcolor = b->can_follow(a) ? pal(PAL_GREEN) : pal(PAL_RED);
		}
		const vehicle_desc_t *last = cnv->get_vehikel(count - 1)->get_desc();
		convoi_pics[count - 1u]->rcolor = last->can_lead(nullptr) ? pal(PAL_GREEN) : pal(PAL_YELLOW);
		if(now != 0) {
			for(uint8 i = 0; i < count; i++) {
				const vehicle_desc_t *info = cnv->get_vehikel(i)->get_desc();
				if(info->is_future(now) || info->is_retired(now)) {
					gui_image_list_t::image_data_t *d = convoi_pics[i];
					// Green alone turns blue: a bad or unfinished coupling is more important to
					// see than the age of a type.
					if(d->lcolor == pal(PAL_GREEN)) {
						d->lcolor = pal(PAL_BLUE);
					}
					if(d->rcolor == pal(PAL_GREEN)) {
						d->rcolor = pal(PAL_BLUE);
					}
				}
			}
		}
	}

	// the colours of the listed vehicles
	const vehicle_desc_t *ref = reference_vehicle();
	for(auto &entry : vehicle_map) {
		const vehicle_desc_t *info = entry.key;
		gui_image_list_t::image_data_t *d = entry.value;
		// The counts start over here and are raised again by the walk through the store below,
		// which makes repeated calls harmless.
		d->count = 0;
		const system_color_t ok = now != 0 && (info->is_future(now) || info->is_retired(now)) ? pal(PAL_BLUE)
		                                                                                       : pal(PAL_GREEN);
		d->lcolor = ok;
		d->rcolor = ok;
		if(veh_action == va_insert) {
			// Inserting puts the type in front, so it has to lead the present first vehicle. If it
			// couples but may not be first itself, its left bar turns yellow. Appending below is
			// the mirror image, with the right bar.
			if(!info->can_lead(ref) || (ref && !ref->can_follow(info))) {
				d->lcolor = d->rcolor = pal(PAL_RED);
			}
			else if(!info->can_follow(nullptr)) {
				d->lcolor = pal(PAL_YELLOW);
			}
		}
		else if(veh_action == va_append) {
			if(!info->can_follow(ref) || (ref && !ref->can_lead(info))) {
				d->lcolor = d->rcolor = pal(PAL_RED);
			}
			else if(!info->can_lead(nullptr)) {
				d->rcolor = pal(PAL_YELLOW);
			}
		}
		else {
			// When selling, the types start out red, and the walk through the store turns those
			// with stock green; image_from_storage_list thereby refuses to sell what is not there.
			d->lcolor = d->rcolor = pal(PAL_RED);
		}
	}
	for(const vehicle_t *v : depot->get_vehicle_list()) {
		gui_image_list_t::image_data_t **d = vehicle_map.access(v->get_desc());
		// A stored type can be missing from the map when a filter has dropped it, hence the test.
		if(d) {
			(*d)->count++;
			if(veh_action == va_sell) {
				(*d)->lcolor = (*d)->rcolor = pal(PAL_GREEN);
			}
		}
	}

	update_line_selector(cnv);

	// the goods filter
	vehicle_filter.clear_elements();
	vehicle_filter.append_element(
		new gui_scrolled_list_t::const_text_scrollitem_t(translator::translate("All"), gui_theme_t::gui_color_text));
	vehicle_filter.append_element(
		new gui_scrolled_list_t::const_text_scrollitem_t(translator::translate("Relevant"), gui_theme_t::gui_color_text));
	for(const goods_desc_t *g : world_goods()) {
		vehicle_filter.append_element(new gui_scrolled_list_t::const_text_scrollitem_t(
			translator::translate(g->get_name()), gui_theme_t::gui_color_text));
	}
	// The stored number can exceed the entries, for example when the goods list is shorter now. It
	// then falls back to "Relevant".
	if(depot->get_vehicle_filter() >= vehicle_filter.count_elements()) {
		depot->set_vehicle_filter(1);
	}
	vehicle_filter.set_selection((sint32)depot->get_vehicle_filter());
	vehicle_filter.reset_selected_item_name();

	// the sort orders
	static const char *const sort_text[vehicle_builder_t::SORT_COUNT] = { "Vehicle Name", "Capacity", "Price", "Cost",
		"Cost per unit", "Max. speed", "Vehicle Power", "Weight", "Intro. date", "Retire date" };
	sort_by.clear_elements();
	// The position in this list is passed to get_vehicle_type as the sort order, so the texts must
	// stay in the order of the builder's sort numbers.
	for(const char *t : sort_text) {
		sort_by.append_element(
			new gui_scrolled_list_t::const_text_scrollitem_t(translator::translate(t), gui_theme_t::gui_color_text));
	}
	if(depot->get_sortby() >= sort_by.count_elements()) {
		depot->set_sortby(0);
	}
	sort_by.set_selection((sint32)depot->get_sortby());
	sort_by.reset_selected_item_name();

	update_convoy_data(cnv);
	// Has to follow update_convoy_data, which rewrites the text buffers the labels point into.
	point_labels();

	convoi.recalc_size();
	for(gui_image_list_t *l : { &pas, &electrics, &loks, &waggons }) {
		l->recalc_size();
	}
}


// Builds the list so that action_triggered can tell the entries by position: 0 for the convoy's
// schedule state, 1 for creating a line, 2 for the line used last if there is one, then a
// separator and the lines of the depot's type. The fixed entries are inserted in reverse, the
// later one ending up in front. Moving them means changing action_triggered and the sort offset
// too.
void depot_frame_t::update_line_selector(convoihandle_t cnv)
{
	line_selector.clear_elements();
	const player_t *owner = depot->get_owner();
	const uint8 player_nr = owner ? owner->get_player_nr() : 0;
	const uint8 line_type = (uint8)depot->get_line_type();
	// Looks for a line to offer as a shortcut: first the present selection, then the one last
	// chosen in the schedule list for this line type, and at last the one chosen there under type
	// 0, provided its type fits this depot.
	if(!last_selected_line.is_bound()) {
		last_selected_line = selected_line;
		if(!last_selected_line.is_bound()) {
			last_selected_line = schedule_list_gui_t::get_selected_line(player_nr, line_type);
		}
		if(!last_selected_line.is_bound()) {
			const linehandle_t any = schedule_list_gui_t::get_selected_line(player_nr, 0);
			if(any.is_bound() && (uint8)any->get_linetype() == line_type) {
				last_selected_line = any;
			}
		}
	}
	gui_scrolled_list_t &list = line_selector.get_drop_list();
	if(last_selected_line.is_bound()) {
		list.insert_element(new line_scrollitem_t(last_selected_line));
	}
	const system_color_t text = gui_theme_t::gui_color_text;
	// The wording follows the convoy: with a line, entry 0 offers to clear the schedule; with a
	// schedule of its own, entry 1 offers to turn that into a line; without stops, the texts say
	// that none are set.
	if(cnv.is_bound() && cnv->get_schedule() && !cnv->get_schedule()->empty()) {
		if(cnv->get_line().is_bound()) {
			list.insert_element(new gui_scrolled_list_t::const_text_scrollitem_t(new_line_text, text));
			list.insert_element(new gui_scrolled_list_t::const_text_scrollitem_t(clear_schedule_text, text));
		}
		else {
			list.insert_element(new gui_scrolled_list_t::const_text_scrollitem_t(promote_to_line_text, text));
			list.insert_element(new gui_scrolled_list_t::const_text_scrollitem_t(unique_schedule_text, text));
		}
	}
	else {
		list.insert_element(new gui_scrolled_list_t::const_text_scrollitem_t(new_line_text, text));
		list.insert_element(new gui_scrolled_list_t::const_text_scrollitem_t(no_schedule_text, text));
	}
	if(!selected_line.is_bound()) {
		line_selector.set_selection(0);
	}
	line_selector.append_element(
		new gui_scrolled_list_t::const_text_scrollitem_t(line_seperator, gui_theme_t::gui_color_text_unused));
	// A bound convoy dictates the selection. Without one the user's choice stays.
	if(cnv.is_bound()) {
		selected_line = cnv->get_line();
	}
	line_selector.set_selection(0);
	if(owner) {
		vector_tpl<linehandle_t> lines;
		const_cast<player_t *>(owner)->get_line_list().get_lines(line_type, &lines);
		for(linehandle_t line : lines) {
			line_selector.append_element(new line_scrollitem_t(line));
			if(line == selected_line) {
				line_selector.set_selection((sint32)line_selector.count_elements() - 1);
			}
		}
	}
	// No listed line matched, so the remembered choice is dropped rather than kept for a line the
	// user cannot see.
	if(line_selector.get_selection() == 0) {
		selected_line = linehandle_t();
	}
	line_scrollitem_t::sort_mode = line_scrollitem_t::SORT_BY_NAME;
	// The offset leaves the fixed entries in front untouched: two texts and the separator make 3,
	// and the shortcut line makes it 4.
	line_selector.get_drop_list().sort(last_selected_line.is_bound() ? 4 : 3);
	line_selector.reset_selected_item_name();
}


void depot_frame_t::update_convoy_data(convoihandle_t cnv)
{
	txt_convoi_length.clear();
	txt_convoi_speed.clear();
	txt_convoi_value.clear();
	txt_convoi_cost.clear();
	txt_convoi_power.clear();
	txt_convoi_weight.clear();
	// At most one of the three speed parts gets a value further down. The others have to be zero,
	// because draw_vehicle_info_text adds the three to get the length so far.
	convoi_length_ok_sb = convoi_length_slower_sb = convoi_length_too_slow_sb = convoi_tile_length_sb = 0;

	if(!cnv.is_bound()) {
		cont_convoi_capacity.set_totals(0, 0, 0);
		sb_convoi_length.set_visible(false);
		cont_convoi_capacity.set_visible(false);
		return;
	}
	sb_convoi_length.set_visible(true);
	cont_convoi_capacity.set_visible(true);
	const uint8 count = cnv->get_vehicle_count();
	// A convoy can exist without vehicles. The calls below for its front vehicle and its averages
	// need at least one, so it ends here.
	if(count == 0) {
		txt_convoi_length.append(translator::translate("keine Fahrzeuge"));
		cont_convoi_capacity.set_totals(0, 0, 0);
		return;
	}

	const vector_tpl<const goods_desc_t *> &goods = world_goods();
	const uint32 f = depot->get_vehicle_filter();
	const uint32 filter_goods = f >= 2 && f - 2 < goods.get_count() ? goods[f - 2]->get_index() : 0;

	uint64 power = 0;
	uint64 empty_weight = 0, light_weight = 0, heavy_weight = 0, known_weight = 0;
	bool known = true;
	uint32 pax = 0, mail = 0, other = 0;
	for(uint8 i = 0; i < count; i++) {
		const vehicle_desc_t *d = cnv->get_vehikel(i)->get_desc();
		const goods_desc_t *freight = d->get_freight_type();
		const uint8 c = freight ? freight->get_catg_index() : 0;
		// Power is weighted with the gear, in which 64 stands for a factor of 1.
		power += (uint64)d->get_gear() * d->get_power();
		empty_weight += d->get_weight();
		// Starting with lightest above heaviest makes "no goods in this category" recognisable
		// after the loop, where both become 0.
		uint32 lightest = 100000, heaviest = 0;
		bool this_known = false;
		uint32 unit_weight = 0;
		uint32 same_catg = 0;
		for(const goods_desc_t *g : goods) {
			same_catg += g->get_catg_index() == c;
		}
		for(uint32 gi = 0; gi < goods_manager_t::get_count(); gi++) {
			const goods_desc_t *g = goods_manager_t::get_info((uint16)gi);
			if(g->get_catg_index() != c) {
				continue;
			}
			lightest = std::min<uint32>(lightest, g->get_weight_per_unit());
			heaviest = std::max<uint32>(heaviest, g->get_weight_per_unit());
			// The load's weight is known if the world has at most one goods of the category, or if
			// the goods filter names one. Take 10000 empty, capacity 20 and goods of 700, 800 and
			// 1000: the loaded weight lies between 24000 and 30000, shown as 24.0-30.0t. Filtering
			// for the goods of 800 gives 26000, shown as 26.0t.
			if(same_catg < 2 || g->get_index() == filter_goods) {
				this_known = true;
				unit_weight = g->get_weight_per_unit();
			}
		}
		if(lightest > heaviest) {
			lightest = heaviest = 0;
		}
		light_weight += d->get_weight() + (uint64)lightest * d->get_capacity();
		heavy_weight += d->get_weight() + (uint64)heaviest * d->get_capacity();
		known_weight += d->get_weight() + (this_known ? (uint64)unit_weight * d->get_capacity() : 0);
		// One vehicle with an undecided load is enough to make the whole convoy show a range.
		known &= this_known;
		if(c == 0) {
			pax += d->get_capacity();
		}
		else if(c == 1) {
			mail += d->get_capacity();
		}
		else {
			other += d->get_capacity();
		}
	}

	sint32 empty_kmh, known_kmh, light_kmh, heavy_kmh;
	const sint32 limit = cnv->get_min_top_speed();
	// For aircraft the weight is left out: the speed is the lowest top speed in the convoy, loaded
	// or empty.
	if(cnv->front()->get_desc()->get_waytype() == air_wt) {
		empty_kmh = known_kmh = light_kmh = heavy_kmh = speed_to_kmh(limit);
	}
	else {
		empty_kmh = speed_to_kmh(convoi_t::calc_max_speed(power, empty_weight, limit));
		known_kmh = speed_to_kmh(convoi_t::calc_max_speed(power, known_weight, limit));
		light_kmh = speed_to_kmh(convoi_t::calc_max_speed(power, light_weight, limit));
		heavy_kmh = speed_to_kmh(convoi_t::calc_max_speed(power, heavy_weight, limit));
	}

	const sint32 x = count * 8 - 1;
	// This part reaches beyond the convoy's own by the space left on its last station tile. Four
	// vehicles with a total length of 28 on 2 tiles give 32 + 31 - 28 = 35, which is 4 more than x
	// = 31.
	convoi_tile_length_sb = (sint32)cnv->get_tile_length() * 16 + x - (sint32)cnv->get_length();

	if(count >= 2) {
		txt_convoi_length.printf(translator::translate("%i car(s),"), (int)count);
		txt_convoi_length.append(" ");
	}
	char num[NUMBER_TEXT_SIZE];
	number_to_string(num, cnv->get_tile_length(), 0);
	txt_convoi_length.printf("%s %s", translator::translate("Station tiles:"), num);

	// When the load is undecided, the heaviest one is taken for the comparison.
	const sint32 loaded = known ? known_kmh : heavy_kmh;
	// Picks both the text and the colour of the length bar. Equal speeds give one number and
	// green. A single loaded speed below the empty one gives two numbers and red. Otherwise a
	// range is shown, slowest first, in orange if the lightest load still runs at the empty speed
	// and in red if it does not.
	if(empty_kmh == loaded) {
		txt_convoi_speed.printf("%s %d km/h", translator::translate("Max. speed:"), (int)empty_kmh);
		convoi_length_ok_sb = x;
	}
	else if(known || light_kmh == heavy_kmh) {
		txt_convoi_speed.printf("%s %d km/h, %d km/h %s", translator::translate("Max. speed:"), (int)empty_kmh,
			(int)loaded, translator::translate("loaded"));
		convoi_length_too_slow_sb = x;
	}
	else {
		txt_convoi_speed.printf("%s %d km/h, %d-%d km/h %s", translator::translate("Max. speed:"), (int)empty_kmh,
			(int)heavy_kmh, (int)light_kmh, translator::translate("loaded"));
		if(light_kmh == empty_kmh) {
			convoi_length_slower_sb = x;
		}
		else {
			convoi_length_too_slow_sb = x;
		}
	}

	char money[NUMBER_TEXT_SIZE];
	money_text(money, cnv->calc_restwert());
	txt_convoi_value.printf("%s %8s", translator::translate("Restwert:"), money);

	const sint64 fix = monthly(cnv->get_fix_cost());
	money_text(money, cnv->get_purchase_cost());
	cbuffer_t line;
	if(fix != 0) {
		line.printf(translator::translate("Cost: %8s (%.2f$/km %.2f$/m)\n"), money, cnv->get_running_cost() / 100.0,
			fix / 100.0);
	}
	else {
		line.printf(translator::translate("Cost: %8s (%.2f$/km)\n"), money, cnv->get_running_cost() / 100.0);
	}
	set_line(txt_convoi_cost, line);

	line.clear();
	line.printf(translator::translate("Power: %4d kW\n"), (int)cnv->get_sum_power());
	set_line(txt_convoi_power, line);

	// Follows the same rule as the speed: one number, two, or a range from the lightest to the
	// heaviest load.
	const uint64 loaded_weight = known ? known_weight : heavy_weight;
	if(empty_weight == loaded_weight) {
		txt_convoi_weight.printf("%s %.1ft", translator::translate("Weight:"), empty_weight / 1000.0);
	}
	else if(light_weight == heavy_weight || known) {
		txt_convoi_weight.printf("%s %.1ft, %.1ft", translator::translate("Weight:"), empty_weight / 1000.0,
			loaded_weight / 1000.0);
	}
	else {
		txt_convoi_weight.printf("%s %.1ft, %.1f-%.1ft", translator::translate("Weight:"), empty_weight / 1000.0,
			light_weight / 1000.0, heavy_weight / 1000.0);
	}
	cont_convoi_capacity.set_totals(pax, mail, other);
}


sint16 depot_frame_t::convoy_cell_width() const
{
	const sint16 r = base_tile_raster_width;
	// Half the picture width plus 4, since the pictures in the convoy overlap: with a raster of
	// 128 and a grid of 24 this is 48 + 4 - 24 = 28. The vehicle number in draw_vehicle_info_text
	// is placed with the same width.
	return (sint16)(r * depot->get_x_grid() / 64 + 4 - r * depot->get_x_grid() / 128);
}


void depot_frame_t::layout(scr_size *size)
{
	const sint16 r = base_tile_raster_width;
	const sint16 gx = (sint16)depot->get_x_grid(), gy = (sint16)depot->get_y_grid();
	const sint16 line_h = large_font_total_height;
	const sint16 space = gui_theme_t::gui_hspace;
	const sint16 vspace = gui_theme_t::gui_vspace;
	const sint16 button_w = gui_theme_t::gui_button_size.w, button_h = gui_theme_t::gui_button_size.h;
	const sint16 left = gui_theme_t::gui_frame_left, right = gui_theme_t::gui_frame_right;
	const sint16 top = gui_theme_t::gui_frame_top, bottom = gui_theme_t::gui_frame_bottom;
	const sint16 max_len = (sint16)depot->get_max_convoi_length();

	// Null means to keep the present size and just place things anew. With a pointer, a width or
	// height of zero asks for the default, and the final size is written back through it.
	scr_size win = size ? *size : get_windowsize();

	const sint16 cell_w = convoy_cell_width();
	// the columns are at least as wide as the goods filter's and the sort
	// order's longest choice needs
	sint16 column_w = button_w;
	for(gui_combobox_t *sel : { &vehicle_filter, &sort_by }) {
		sel->set_size(scr_size(button_w, button_h));
		// What the box needs besides its text field; adding the width of the longest choice gives
		// the column width. The box has to be sized first, or its text field would still have its
		// old width.
		const sint16 frame = (sint16)(button_w - sel->get_text_field().get_size().w + 3);
		for(uint32 i = 0; i < sel->count_elements(); i++) {
			const char *choice = sel->get_element((sint32)i)->get_text();
			column_w = std::max<sint16>(column_w, (sint16)(frame + (choice ? proportional_string_width(choice) : 0)));
		}
	}
	const sint16 min_w = (sint16)(left + right + 4 * column_w + 3 * space);
	if(win.w < 1) {
		win.w = std::max<sint16>((sint16)(18 * cell_w), min_w);
	}
	win.w = std::max(win.w, min_w);
	const sint16 inner_w = (sint16)(win.w - left - right);

	// Four equal columns share the inner width. With left 10, b 100 and a space of 4, the buttons
	// start at 10, 114, 218 and 322, and the second column of data starts at 226.
	const sint16 b = std::max<sint16>(column_w, (sint16)((win.w - left - right - 4 * space) / 4));
	auto column = [&](int k) { return (sint16)(left + k * (b + space)); };
	second_column_x = (sint16)(left + 2 * b + 4 * space);
	// the second column ends at the right frame, where the button columns end
	second_column_w = (sint16)(win.w - right - second_column_x);

	// Width of the label column in front of the two selectors, at least 102 and wide enough for
	// the longest translation. The formats are measured with their placeholders still in them.
	sint16 l = 102;
	for(const char *t : { "no convois", "1 convoi", "%d convois", "convoi %d of %d" }) {
		l = std::max<sint16>(l, (sint16)(proportional_string_width(translator::translate(t)) + 4));
	}
	l = std::max<sint16>(l, (sint16)(gui_theme_t::gui_pos_button_size.w + 6
		+ proportional_string_width(translator::translate("Serves Line:"))));

	// convoy and line rows
	lb_convois.set_pos(scr_coord(left, (sint16)(top + 3)));
	lb_convois.set_width((sint16)(l - space));
	convoy_selector.set_pos(scr_coord((sint16)(left + l), top));
	convoy_selector.set_size(scr_size((sint16)(win.w - right - left - l), button_h));
	convoy_selector.set_max_size(scr_size((sint16)(win.w - right - left - l), (sint16)(13 * line_h + 18)));
	const sint16 line_y = (sint16)(top + button_h);
	line_selector.set_pos(scr_coord((sint16)(left + l), line_y));
	line_selector.set_size(scr_size((sint16)(win.w - right - left - l), button_h));
	line_selector.set_max_size(scr_size((sint16)(win.w - right - left - l), (sint16)(13 * line_h + 18)));
	line_button.set_pos(scr_coord(left, (sint16)(line_y + (button_h - gui_theme_t::gui_pos_button_size.h) / 2)));
	lb_convoi_line.set_pos(scr_coord((sint16)(left + gui_theme_t::gui_pos_button_size.w + 6),
		(sint16)(line_y + (button_h - line_h) / 2)));

	// the convoy area
	const sint16 pics_w = (sint16)(cell_w * max_len + 8);
	// If the pictures of a convoy of full length do not fit the width, a horizontal scroll bar
	// appears. Its height is then added to the area and to the start of the data lines below.
	const bool wide = pics_w >= inner_w;
	const sint16 area_y = (sint16)(top + button_h + space + line_h);
	convoi.grid = scr_size(cell_w, (sint16)(r * gy / 64 + 6));
	convoi.set_pos(scr_coord(0, 0));
	// the pictures end above the length bar, which lies below them
	convoi.set_size(scr_size(pics_w, (sint16)(r * gy / 64 + 11)));
	// The bar starts at the bottom edge of the pictures and is 4 high, which makes up the 15
	// pixels added to the raster height in the container's size.
	sb_convoi_length.set_pos(scr_coord(5, (sint16)(r * gy / 64 + 11)));
	sb_convoi_length.set_size(scr_size((sint16)(cell_w * max_len - 2), 4));
	cont_convoi.set_size(scr_size(pics_w, (sint16)(r * gy / 64 + 15)));
	scrolly_convoi.set_pos(scr_coord(left, area_y));
	scrolly_convoi.set_size(scr_size(inner_w,
		(sint16)(r * gy / 64 + 15 + (wide ? gui_theme_t::gui_scrollbar_size.h + 3 : 0))));

	// the convoy's data
	const sint16 y0 = (sint16)(area_y + r * gy / 64 + 19 + (wide ? gui_theme_t::gui_scrollbar_size.h : 0));
	lb_convoi_length.set_pos(scr_coord(left, y0));
	cont_convoi_capacity.set_pos(scr_coord(second_column_x, y0));
	cont_convoi_capacity.set_size(scr_size(second_column_w, line_h));
	lb_convoi_speed.set_pos(scr_coord(left, (sint16)(y0 + line_h)));
	lb_convoi_value.set_pos(scr_coord(second_column_x, (sint16)(y0 + line_h)));
	lb_convoi_power.set_pos(scr_coord(left, (sint16)(y0 + 2 * line_h)));
	lb_convoi_weight.set_pos(scr_coord(second_column_x, (sint16)(y0 + 2 * line_h)));
	lb_convoi_cost.set_pos(scr_coord(left, (sint16)(y0 + 3 * line_h)));
	lb_convoi_cost.set_width(inner_w);
	fit_data_lines();

	// the buttons
	const sint16 buttons_y = (sint16)(y0 + 3 * line_h + button_h + 1);
	const struct { button_t *b; const char *text; } buttons[] = {
		{ &bt_start, "Start" }, { &bt_schedule, "Fahrplan" }, { &bt_copy_convoi, "Copy Convoi" }, { &bt_sell, "verkaufen" },
	};
	for(int k = 0; k < 4; k++) {
		buttons[k].b->set_text(buttons[k].text);
		buttons[k].b->set_pos(scr_coord(column(k), buttons_y));
		buttons[k].b->set_size(scr_size(b, button_h));
	}

	// the vehicle lists
	const sint16 tabs_y = (sint16)(buttons_y + button_h);
	const sint16 cell_h = (sint16)(r * gy / 64 + 6);
	// Height of what lies below the lists, the seven text lines of the vehicle information
	// included. It enters the number of rows as well as the least height of the window.
	const sint16 z = (sint16)(7 * line_h + button_h + gui_theme_t::gui_edit_size.h + 5 * vspace);
	const sint16 tab_h = gui_tab_panel_t::header_vsize;
	const sint16 title = gui_theme_t::gui_titlebar_height;
	sint16 rows;
	if(win.h == 0) {
		rows = 3;
	}
	else {
		// The lists get whole rows. If 240 pixels remain and a cell is 70 high, 3 rows fit and 30
		// pixels stay free; at least one row is kept.
		rows = (sint16)((win.h - (title + bottom + z + tab_h + 9 + tabs_y)) / cell_h);
		rows = std::max<sint16>(rows, 1);
	}
	const sint16 tabs_h = (sint16)(tab_h + 8 + rows * cell_h);
	tabs.set_pos(scr_coord(0, tabs_y));
	tabs.set_size(scr_size(win.w, tabs_h));
	const sint16 list_w = (sint16)(win.w - gui_theme_t::gui_scrollbar_size.w);
	for(gui_image_list_t *list : { &pas, &electrics, &loks, &waggons }) {
		list->grid = scr_size((sint16)(r * gx / 64 + 4), cell_h);
		list->set_pos(scr_coord(0, 0));
		list->set_size(scr_size(list_w, list->get_size().h));
		// The height of a list follows from its width and the number of its pictures, so the width
		// is set first. The containers take over the new heights afterwards.
		list->recalc_size();
	}
	for(gui_container_t *c : { &cont_pas, &cont_electrics, &cont_loks, &cont_waggons }) {
		c->set_size(scr_size(list_w, pas.get_size().h));
	}
	cont_pas.set_size(scr_size(list_w, pas.get_size().h));
	cont_electrics.set_size(scr_size(list_w, electrics.get_size().h));
	cont_loks.set_size(scr_size(list_w, loks.get_size().h));
	cont_waggons.set_size(scr_size(list_w, waggons.get_size().h));
	for(gui_scrollpane_t *s : { &scrolly_pas, &scrolly_electrics, &scrolly_loks, &scrolly_waggons }) {
		// One scroll step moves by a full cell, matching the whole rows shown.
		s->get_vertical_bar().step = cell_h;
	}
	tabs.set_size(scr_size(win.w, tabs_h));
	const sint16 div_y = (sint16)(tabs_y + tabs_h);
	div_tabbottom.set_pos(scr_coord(0, div_y));
	div_tabbottom.set_size(scr_size(win.w, gui_theme_t::gui_divider_size.h));

	// below the lists
	const sint16 row1 = (sint16)(div_y + gui_theme_t::gui_divider_size.h + line_h);
	bt_veh_action.set_pos(scr_coord(column(3), row1));
	bt_veh_action.set_size(scr_size(b, button_h));
	lb_veh_action.set_pos(scr_coord((sint16)(column(3) - 4 - proportional_string_width(translator::translate("Fahrzeuge:"))),
		(sint16)(row1 + (button_h - line_h) / 2)));
	const sint16 row2 = (sint16)(row1 + button_h + vspace);
	bt_obsolete.set_pos(scr_coord(left, row2));
	name_filter_input.set_pos(scr_coord(column(3), row2));
	name_filter_input.set_size(scr_size(b, gui_theme_t::gui_edit_size.h));
	const sint16 search_w = (sint16)proportional_string_width(translator::translate("Search:"));
	lb_name_filter.set_pos(scr_coord((sint16)(column(3) - 4 - search_w), row2));
	// This row is laid out from the right: the search field in the last column, its label 4 pixels
	// to the left, the goods filter 4 pixels left of that, and then the filter's own label.
	vehicle_filter.set_pos(scr_coord((sint16)(column(3) - 8 - search_w - b), row2));
	vehicle_filter.set_size(scr_size(b, button_h));
	vehicle_filter.set_max_size(scr_size(button_w, (sint16)(7 * line_h)));
	lb_vehicle_filter.set_pos(scr_coord((sint16)(vehicle_filter.get_pos().x - 4
		- proportional_string_width(translator::translate("Filter:"))), row2));
	const sint16 row3 = (sint16)(row2 + button_h + vspace);
	bt_show_all.set_pos(scr_coord(left, row3));
	sort_by.set_pos(scr_coord(column(3), row3));
	sort_by.set_size(scr_size(b, button_h));
	sort_by.set_max_size(scr_size(button_w, (sint16)(7 * line_h)));
	lb_sort_by.set_pos(scr_coord((sint16)(column(3) - 4 - proportional_string_width(translator::translate("Sort by:"))),
		row3));
	const sint16 div2_y = (sint16)(row3 + button_h + vspace);
	div_action_bottom.set_pos(scr_coord(0, div2_y));
	div_action_bottom.set_size(scr_size(win.w, gui_theme_t::gui_divider_size.h));

	img_bolt.set_pos(scr_coord((sint16)(win.w - 4 - img_bolt.get_size().w), 4));

	// the window's size
	const sint16 min_h = (sint16)(title + 1 + bottom + z + vspace + tabs_y + tab_h + 8 + cell_h);
	if(win.h < 1) {
		win.h = (sint16)(title + 1 + bottom + z + vspace + tabs_y + tabs_h);
	}
	// The least height leaves room for one row of vehicles besides the fixed parts.
	win.h = std::max(win.h, min_h);
	if(size) {
		*size = win;
	}
	set_min_windowsize(scr_size(min_w, min_h));
	// The base method is named explicitly: the override in this class calls layout, so calling
	// that one here would never end.
	gui_frame_t::set_windowsize(win);
}


void depot_frame_t::set_windowsize(scr_size size)
{
	// The texts and selector entries have to be current before layout measures them.
	update_data();
	layout(&size);
	gui_frame_t::set_windowsize(size);
}


koord3d depot_frame_t::get_weltpos(bool)
{
	return depot->get_pos();
}


bool depot_frame_t::is_weltpos()
{
	if(!karte_t::world || !karte_t::world->get_viewport()) {
		return false;
	}
	const viewport_t *view = karte_t::world->get_viewport();
	// True if the main view is centred on the depot's tile without a remaining offset.
	return view->get_x_off() == 0 && view->get_y_off() == 0
		&& view->get_world_position() == view->get_map2d_coord(depot->get_pos());
}


convoihandle_t depot_frame_t::selected_convoi() const
{
	return icnv < 0 ? convoihandle_t() : depot->get_convoi((uint32)icnv);
}


void depot_frame_t::activate_convoi(convoihandle_t cnv)
{
	// If the convoy is not in this depot, the selection ends at the new convoy.
	icnv = -1;
	uint32 i = 0;
	for(convoihandle_t c : depot->get_convoy_list()) {
		if(c == cnv) {
			icnv = (sint32)i;
			break;
		}
		i++;
	}
	// The lists have to be rebuilt with the selection, because the types that fit depend on the
	// convoy's first or last vehicle.
	build_vehicle_lists();
}


bool depot_frame_t::infowin_event(const event_t *ev)
{
	const bool own = karte_t::world && karte_t::world->get_active_player() == depot->get_owner();
	for(button_t *b : { &bt_start, &bt_schedule, &bt_copy_convoi, &bt_sell, &bt_veh_action, &bt_show_all, &bt_obsolete,
		     &line_button }) {
		b->enabled = own;
	}
	// Another company may only resize the window and step to other depots.
	if(!own && ev->ev_class < EV_WINDOW_RESIZE) {
		return false;
	}
	// The class is kept while the base distributes the event, so that action_triggered, called
	// from in there, can tell a double click. It is reset afterwards so that later calls do not
	// see an old one.
	last_event_class = ev->ev_class;
	const bool handled = gui_frame_t::infowin_event(ev);
	last_event_class = EV_NONE;
	if(ev->ev_class != EV_WINDOW_NEXT) {
		if(!handled) {
			return false;
		}
		if(get_focus() == &name_filter_input && (ev->ev_class == EV_KEYBOARD || ev->ev_class == EV_STRING)) {
			// the lists follow each keystroke of the search
			depot_t::update_all_win();
		}
		return true;
	}
	if(ev->ev_code == 1 || ev->ev_code == 2) {
		// step_to_depot may destroy this window, so no member is touched between that call and the
		// return.
		step_to_depot(ev->ev_code == 1);
	}
	return true;
}


void depot_frame_t::step_to_depot(bool forward)
{
	const obj_t::typ type = depot->get_typ();
	const player_t *owner = depot->get_owner();
	depot_t *next = depot_t::find_depot(depot->get_pos(), type, owner, forward);
	if(next == nullptr) {
		// around the end of the map
		next = depot_t::find_depot(forward ? koord3d(-1, -1, 0) : koord3d(8192, 8192, 127), type, owner, forward);
	}
	viewport_t *view = karte_t::world ? karte_t::world->get_viewport() : nullptr;
	// With no other depot of this type and owner, the window stays open and the view just moves to
	// the depot.
	if(next == nullptr || next == depot) {
		if(view) {
			view->change_world_position(depot->get_pos());
		}
		return;
	}
	// The position has to be read before the window is destroyed. After that, only locals are
	// used: the next depot, the view and this position.
	const scr_coord at = win_get_pos(this);
	destroy_win(this);
	next->show_info();
	// A depot's window is found by the depot's address, and the new one is moved to where the old
	// one stood.
	if(gui_frame_t *opened = win_get_magic((ptrdiff_t)next)) {
		win_set_pos(opened, at.x, at.y);
	}
	if(view) {
		view->change_world_position(next->get_pos());
	}
}


void depot_frame_t::new_line_schedule_text(cbuffer_t &buf) const
{
	const convoihandle_t cnv = selected_convoi();
	// The text stays empty unless the convoy has a schedule of its own and no line is selected. A
	// new line thus takes over that schedule or starts without stops.
	if(cnv.is_bound() && !selected_line.is_bound() && cnv->get_schedule()) {
		cnv->get_schedule()->sprintf_schedule(buf);
	}
}


bool depot_frame_t::action_triggered(gui_action_creator_t *comp, value_t v)
{
	// The convoy that the pending command creates has no handle here yet.
	if(depot->is_command_pending()) {
		return true;
	}
	// A call without a sender is a request to refresh. The vehicle types are not filtered again
	// here.
	if(comp == nullptr) {
		update_data();
		update_tabs();
		layout(nullptr);
		return true;
	}
	const convoihandle_t cnv = selected_convoi();

	if(comp == &bt_start) {
		if(cnv.is_bound()) {
			if(cnv->get_schedule()) {
				// The schedule window is keyed by the schedule's address; it is closed before the
				// convoy is sent off.
				destroy_win((ptrdiff_t)cnv->get_schedule());
			}
			depot->call_depot_tool(event_get_last_control_shift() == (int)KEY_MOD_CTRL ? 'B' : 'b', cnv, nullptr);
		}
	}
	else if(comp == &bt_schedule) {
		// With entry 1 selected and the list closed, the button creates the line, which merely
		// stepping onto that entry does not do.
		if(line_selector.get_selection() == 1 && !line_selector.is_open()) {
			cbuffer_t buf;
			new_line_schedule_text(buf);
			depot->call_depot_tool('l', convoihandle_t(), buf.get_str());
		}
		else {
			open_schedule_editor();
		}
		return true;
	}
	else if(comp == &line_button) {
		if(cnv.is_bound() && cnv->get_owner()) {
			player_t *owner = cnv->get_owner();
			owner->get_line_list().show_lineinfo(owner, cnv->get_line());
			mark_screen_dirty();
		}
	}
	else if(comp == &bt_sell) {
		depot->call_depot_tool('v', cnv, nullptr);
	}
	else if(comp == &convoi) {
		image_from_convoi_list((uint32)v.i, last_event_class == EV_DOUBLE_CLICK);
	}
	else if(comp == &pas || comp == &electrics || comp == &loks || comp == &waggons) {
		// A double click in these lists is left unhandled, whereas in the convoy's pictures it
		// picks a different command.
		if(last_event_class == EV_DOUBLE_CLICK) {
			return false;
		}
		const vector_tpl<gui_image_list_t::image_data_t *> &vec = comp == &pas ? pas_vec
			: comp == &electrics ? electrics_vec : comp == &loks ? loks_vec : waggons_vec;
		// The index comes from the widget and is checked against the list before a record is
		// taken.
		if(v.i >= 0 && (uint64)v.i < vec.get_count()) {
			image_from_storage_list(vec[(uint32)v.i]);
		}
	}
	else if(comp == &bt_obsolete) {
		show_retired_vehicles = !show_retired_vehicles;
		bt_obsolete.pressed = show_retired_vehicles;
		depot_t::update_all_win();
	}
	else if(comp == &bt_show_all) {
		show_all = !show_all;
		bt_show_all.pressed = show_all;
		depot_t::update_all_win();
	}
	else if(comp == &name_filter_input) {
		depot_t::update_all_win();
	}
	else if(comp == &bt_veh_action) {
		veh_action = (uint8)((veh_action + 1) % 3);
		bt_veh_action.set_text(txt_veh_action[veh_action]);
	}
	else if(comp == &sort_by) {
		// A selector without a selection reports a negative number, which becomes the first entry
		// here.
		depot->set_sortby((uint32)std::max<sint32>(0, sort_by.get_selection()));
	}
	else if(comp == &bt_copy_convoi) {
		if(!cnv.is_bound()) {
			return true;
		}
		const settings_t *s = karte_t::world ? &karte_t::world->get_settings() : nullptr;
		// Copying buys the vehicles again. It is refused when the timeline is on, obsolete types
		// may not be bought and the depot's check for this convoy fails.
		if(s && s->get_use_timeline() && !s->get_allow_buying_obsolete_vehicles()
			&& !depot->check_obsolete_inventory(cnv)) {
			create_win(new news_img(translator::translate("Can't buy obsolete vehicles!")), wt_timed, wmagic_none);
		}
		else {
			depot->call_depot_tool('c', cnv, nullptr);
		}
		return true;
	}
	else if(comp == &convoy_selector) {
		icnv = (sint32)v.i - 1;
	}
	else if(comp == &line_selector) {
		const sint32 entry = (sint32)v.i;
		if(entry == 1) {
			// only a choice from the opened list: stepping with the arrows
			// over it must not create lines
			if(line_selector.is_open()) {
				cbuffer_t buf;
				new_line_schedule_text(buf);
				depot->call_depot_tool('l', convoihandle_t(), buf.get_str());
				// Forgotten so that update_line_selector looks for a new shortcut line on its next
				// run.
				last_selected_line = linehandle_t();
			}
			return true;
		}
		if(entry == 0) {
			// Taking the convoy off its line empties its schedule. Without a line nothing is sent,
			// so choosing this entry leaves an individual schedule as it is.
			if(selected_line.is_bound()) {
				selected_line = linehandle_t();
				apply_line();
			}
			return true;
		}
		if(entry == 2 && last_selected_line.is_bound()) {
			selected_line = last_selected_line;
			apply_line();
			return true;
		}
		// Finds whether the entry is a line. The separator is not, and choosing it falls through
		// to the rebuild, which restores the selection.
		if(line_scrollitem_t *item = dynamic_cast<line_scrollitem_t *>(line_selector.get_element(entry))) {
			selected_line = item->get_line();
			depot->set_preselected_line(selected_line);
			last_selected_line = selected_line;
			apply_line();
			return true;
		}
	}
	else if(comp == &vehicle_filter) {
		depot->set_vehicle_filter((uint32)std::max<sint32>(0, vehicle_filter.get_selection()));
	}
	else {
		return false;
	}
	// Reached by the branches that did not return above. The filter, the action or the convoy may
	// have changed, so the lists are rebuilt before the layout.
	build_vehicle_lists();
	layout(nullptr);
	return true;
}


void depot_frame_t::apply_line()
{
	const convoihandle_t cnv = selected_convoi();
	if(!cnv.is_bound()) {
		return;
	}
	if(selected_line.is_bound()) {
		char id[16];
		snprintf(id, sizeof(id), "%i", (int)selected_line.get_id());
		cnv->call_convoi_tool('l', id);
		return;
	}
	// an empty schedule takes the convoy off its line and its stops
	schedule_t *empty = cnv->create_schedule()->copy();
	// A copy is emptied, so the convoy's own schedule changes only when the command runs. The
	// command takes the text, and the copy can be deleted before it is sent.
	empty->entries.clear();
	empty->set_current_stop(0);
	cbuffer_t buf;
	empty->sprintf_schedule(buf);
	delete empty;
	cnv->call_convoi_tool('g', buf.get_str());
}


void depot_frame_t::open_schedule_editor()
{
	const convoihandle_t cnv = selected_convoi();
	if(!cnv.is_bound() || cnv->get_vehicle_count() == 0) {
		create_win(new news_img(translator::translate("Please choose vehicles first\n")), wt_timed, wmagic_none);
		return;
	}
	// With the control key held, the schedule of the selected line is opened, not that of the
	// convoy.
	if(selected_line.is_bound() && event_get_last_control_shift() == (int)KEY_MOD_CTRL) {
		window_services().open_line_schedule_window(depot->get_owner(), selected_line);
		return;
	}
	schedule_t *schedule = cnv->create_schedule();
	// An editor already open for this schedule is brought to the front, as a second one would work
	// on the same schedule.
	if(gui_frame_t *open = win_get_magic((ptrdiff_t)schedule)) {
		top_win(open);
		return;
	}
	cnv->open_schedule_window(karte_t::world && karte_t::world->get_active_player() == cnv->get_owner());
}


void depot_frame_t::image_from_storage_list(gui_image_list_t::image_data_t *record)
{
	// a red bar: the type does not fit where it would go
	if(record == nullptr || record->lcolor == pal(PAL_RED) || record->rcolor == pal(PAL_RED)) {
		return;
	}
	// Selling goes by type name and needs no convoy.
	if(veh_action == va_sell) {
		depot->call_depot_tool('s', convoihandle_t(), record->text);
		return;
	}
	const convoihandle_t cnv = selected_convoi();
	const player_t *owner = depot->get_owner();
	// Without a convoy this command creates one. Until it has run, further clicks would create
	// more, so the flag makes action_triggered ignore them. For a locked company the flag is not
	// set.
	if(!cnv.is_bound() && owner && !owner->is_locked()) {
		depot->set_command_pending();
	}
	depot->call_depot_tool(veh_action == va_insert ? 'i' : 'a', cnv, record->text);
}


void depot_frame_t::image_from_convoi_list(uint32 position, bool double_click)
{
	const convoihandle_t cnv = selected_convoi();
	if(!cnv.is_bound() || position >= cnv->get_vehicle_count()) {
		return;
	}
	// a permanently coupled unit leaves from its first vehicle
	while(position > 0 && cnv->get_vehikel((uint16)(position - 1))->get_desc()->get_trailer_count() == 1) {
		position--;
	}
	// The commands take text, so the position within the convoy is sent as a number in decimal.
	char text[16];
	snprintf(text, sizeof(text), "%u", (unsigned)position);
	depot->call_depot_tool(double_click ? 'R' : 'r', cnv, text);
}


void depot_frame_t::draw(scr_coord pos, scr_size size)
{
	const bool own = karte_t::world && karte_t::world->get_active_player() == depot->get_owner();
	// Repeated for each drawing, because the active company can change without an event reaching
	// this window.
	for(button_t *b : { &bt_start, &bt_schedule, &bt_copy_convoi, &bt_sell, &bt_veh_action, &bt_show_all, &bt_obsolete,
		     &line_button }) {
		b->enabled = own;
	}
	// The pictures are still there but their convoy is gone, for instance after it has left the
	// depot. The selection moves to the first convoy and the data is read anew.
	if(!depot->get_convoi(icnv < 0 ? 0xFFFFFFFFu : (uint32)icnv).is_bound() && !convoi_pics.empty()) {
		icnv = 0;
		update_data();
	}
	gui_frame_t::draw(pos, size);
	draw_vehicle_info_text(pos);
}


// Finds the vehicle under the mouse, first in the open list and then among the convoy's pictures,
// and writes its data below the lists. It also sets the preview in the length bar and the vehicle
// number. Those two are drawn by gui_frame_t::draw, which has already run, so they show from the
// next drawing on.
void depot_frame_t::draw_vehicle_info_text(scr_coord pos)
{
	const clip_rect_t old_clip = display_get_clip_wh();
	const scr_size size = get_windowsize();
	display_set_clip_wh(pos.x, pos.y, size.w, size.h);

	const vehicle_desc_t *veh_type = nullptr;
	bool have_value = false;
	sint64 value = 0;
	bool suppress_new = true;
	sint32 convoy_position = -1;

	const sint16 title = gui_theme_t::gui_titlebar_height;
	const sint32 mx = get_mouse_x(), my = get_mouse_y();
	const scr_coord client(pos.x, (sint16)(pos.y + title));
	const scr_coord tabs_at = client + tabs.get_pos();
	const sint16 header = gui_tab_panel_t::header_vsize;
	if(mx >= tabs_at.x && mx < tabs_at.x + tabs.get_size().w && my >= tabs_at.y + header
		&& my < tabs_at.y + tabs.get_size().h) {
		gui_component_t *active = tabs.get_aktives_tab();
		gui_image_list_t *list = nullptr;
		const vector_tpl<gui_image_list_t::image_data_t *> *vec = nullptr;
		gui_scrollpane_t *scrolly = nullptr;
		if(active == &scrolly_pas) { list = &pas; vec = &pas_vec; scrolly = &scrolly_pas; }
		else if(active == &scrolly_electrics) { list = &electrics; vec = &electrics_vec; scrolly = &scrolly_electrics; }
		else if(active == &scrolly_loks) { list = &loks; vec = &loks_vec; scrolly = &scrolly_loks; }
		else if(active == &scrolly_waggons) { list = &waggons; vec = &waggons_vec; scrolly = &scrolly_waggons; }
		if(list) {
			// The list lies below the tab header and is shifted up by the scrolled distance;
			// index_at needs the place where its first row would be.
			const scr_coord origin(tabs_at.x, (sint16)(tabs_at.y + header - scrolly->get_scroll_y()));
			const sint32 index = list->index_at(origin, mx, my);
			if(index >= 0) {
				const gui_image_list_t::image_data_t *d = (*vec)[(uint32)index];
				veh_type = vehicle_builder_t::get_info(d->text);
				if(d->count >= 1 && veh_type) {
					have_value = true;
					value = calc_restwert(veh_type);
				}
				// Suppresses the preview of the longer convoy for types that would not be added:
				// those with a red bar, and all of them when selling.
				suppress_new = d->lcolor == pal(PAL_RED) || veh_action == va_sell;
			}
		}
	}
	if(!veh_type) {
		const convoihandle_t cnv = depot->get_convoi(icnv < 0 ? 0xFFFFFFFFu : (uint32)icnv);
		const scr_coord origin(
			(sint16)(client.x + scrolly_convoi.get_pos().x - scrolly_convoi.get_scroll_x()),
			(sint16)(client.y + scrolly_convoi.get_pos().y));
		const sint32 index = convoi.index_at(origin, mx, my);
		if(cnv.is_bound() && index >= 0 && index < cnv->get_vehicle_count()) {
			const vehicle_t *v = cnv->get_vehikel((uint16)index);
			veh_type = v->get_desc();
			have_value = true;
			// Here the value is that of the single vehicle, unlike in the lists above, where it
			// covers the stock.
			value = v->calc_sale_value();
			suppress_new = true;
			convoy_position = index;
		}
	}

	// the store count
	const uint32 stored = depot->get_vehicle_list().get_count();
	cbuffer_t store;
	if(stored == 0) {
		store.append(translator::translate("Keine Einzelfahrzeuge im Depot"));
	}
	else if(stored == 1) {
		store.append(translator::translate("1 Einzelfahrzeug im Depot"));
	}
	else {
		store.printf(translator::translate("%d Einzelfahrzeuge im Depot"), (int)stored);
	}
	display_proportional_clip_rgb((sint16)(client.x + gui_theme_t::gui_frame_left),
		(sint16)(client.y + div_tabbottom.get_pos().y + div_tabbottom.get_size().h + 1), store.get_str(), ALIGN_LEFT,
		gui_theme_t::gui_color_text, true);

	txt_info_left.clear();
	txt_info_right.clear();
	txt_convoi_number.clear();
	if(veh_type) {
		const int lang = karte_t::world ? karte_t::world->get_settings().get_name_language_id() : -1;
		txt_info_left.append(lang >= 0 ? translator::translate(veh_type->get_name(), lang)
		                               : translator::translate(veh_type->get_name()));
		if(veh_type->get_power() > 0) {
			const uint8 et = veh_type->get_engine_type();
			// Moves the engine number past the "unknown" entry: type 0 gives index 1, "steam". An
			// index outside the nine names falls back to "unknown".
			const uint32 idx = et == vehicle_desc_t::unknown ? 0 : (uint32)et + 1;
			txt_info_left.printf(" (%s)\n", translator::translate(engine_type_names[idx < 9 ? idx : 0]));
		}
		else {
			// The line break is written in either branch, here and for the capacity, so that the
			// lines below keep their height from one vehicle to the next.
			txt_info_left.append("\n");
		}
		char money[NUMBER_TEXT_SIZE];
		money_text(money, veh_type->get_price());
		const sint64 fix = monthly(veh_type->get_fixed_cost());
		if(fix != 0) {
			txt_info_left.printf(translator::translate("Cost: %8s (%.2f$/km %.2f$/m)\n"), money,
				veh_type->get_running_cost() / 100.0, fix / 100.0);
		}
		else {
			txt_info_left.printf(translator::translate("Cost: %8s (%.2f$/km)\n"), money,
				veh_type->get_running_cost() / 100.0);
		}
		const goods_desc_t *freight = veh_type->get_freight_type();
		if(veh_type->get_capacity() > 0 && freight) {
			txt_info_left.printf(translator::translate("Capacity: %d%s %s\n"), (int)veh_type->get_capacity(),
				translator::translate(freight->get_mass()),
				translator::translate(freight->get_catg() == 0 ? freight->get_name() : freight->get_catg_name()));
		}
		else {
			txt_info_left.append("\n");
		}
		txt_info_left.printf("%s %3d km/h\n", translator::translate("Max. speed:"), (int)veh_type->get_topspeed());
		if(veh_type->get_power() > 0) {
			// A gear of 64 is neutral and is not shown; 80 is shown as x1.25.
			if(veh_type->get_gear() == 64) {
				txt_info_left.printf(translator::translate("Power: %4d kW\n"), (int)veh_type->get_power());
			}
			else {
				txt_info_left.printf("%s %4d kW (x%0.2f)\n", translator::translate("Power:"), (int)veh_type->get_power(),
					veh_type->get_gear() / 64.0);
			}
		}

		txt_info_right.printf("%s %4.1ft\n", translator::translate("Weight:"), veh_type->get_weight() / 1000.0);
		const uint16 intro = veh_type->get_intro_date();
		// The month count is split into year and month: 23994 gives 1999 and month 6, counted from
		// 0.
		txt_info_right.printf("%s %s - ", translator::translate("Available:"),
			translator::get_short_date((uint16)(intro / 12), (uint16)(intro % 12)));
		const uint16 retire = veh_type->get_retire_date();
		if(retire == NEVER_RETIRES) {
			txt_info_right.append("*\n");
		}
		else {
			txt_info_right.printf("%s\n", translator::get_short_date((uint16)(retire / 12), (uint16)(retire % 12)));
		}
		if(const char *maker = maker_text(veh_type)) {
			txt_info_right.printf(translator::translate("Constructed by %s"), maker);
		}
		// Ends the maker line even if there is no maker, which keeps the value at the same height.
		txt_info_right.append("\n");
		if(have_value) {
			char money_value[NUMBER_TEXT_SIZE];
			money_text(money_value, value);
			txt_info_right.printf("%s %8s", translator::translate("Restwert:"), money_value);
		}

		const sint16 text_y = (sint16)(client.y + div_action_bottom.get_pos().y + div_action_bottom.get_size().h + 2);
		display_multiline_text_rgb((sint16)(client.x + gui_theme_t::gui_frame_left), text_y, txt_info_left.get_str(),
			gui_theme_t::gui_color_text);
		// The right column starts one line lower, next to the cost, which leaves the first line to
		// the name.
		display_multiline_text_rgb((sint16)(client.x + second_column_x), (sint16)(text_y + large_font_total_height),
			txt_info_right.get_str(), gui_theme_t::gui_color_text);

		// The preview ends where the convoy would with the new vehicle: three vehicles give 23,
		// and one of length 8 makes it 31. Without a convoy it starts from 0.
		new_vehicle_length_sb = suppress_new ? 0
			: convoi_length_ok_sb + convoi_length_slower_sb + convoi_length_too_slow_sb + veh_type->get_length();
		if(convoy_position >= 0) {
			txt_convoi_number.printf("%d", (int)convoy_position + 1);
			// With cells 28 wide, the vehicle at position 2 gets the number 3 at x = 60.
			lb_convoi_number.set_pos(scr_coord((sint16)(convoy_position * convoy_cell_width() + 4), 4));
		}
	}
	else {
		new_vehicle_length_sb = 0;
	}
	new_vehicle_length = new_vehicle_length_sb;
	lb_convoi_number.set_text_pointer(txt_convoi_number.get_str());
	// Restores the clipping the caller had. The method has no early return, so this line is
	// reached on each call.
	display_set_clip_wh(old_clip.x, old_clip.y, old_clip.w, old_clip.h);
}


bool depot_frame_t::shows(const void *thing) const
{
	// After forget_shown the depot is null; without the first test, a question about null would
	// then be answered with yes.
	return (thing != nullptr && thing == depot) || gui_frame_t::shows(thing);
}


void depot_frame_t::forget_shown()
{
	// The other methods use the depot without testing it, so after this the window may only be
	// closed. The destructor does not need the depot.
	depot = nullptr;
}

// Roads: sidewalk, overtaking modes and the one-way mask, statistics by
// axis, the quarter reservations of junction tiles and the road record.

#include "strasse.h"

#include <string.h>

#include "../../kelskin.h"
#include "../../kelworld.h"
#include "../../bauer/wegbauer.h"
#include "../../dataobj/environment.h"
#include "../../dataobj/loadsave.h"
#include "../../dataobj/translator.h"
#include "../../descriptor/skin_desc.h"
#include "../../descriptor/way_desc.h"
#include "../../utils/log.h"
#include "../../vehicle/private_car.h"
#include "../../vehicle/road_vehicle.h"
#include "../../vehicle/vehicle_base.h"

namespace {

// The outline colour of the renderer: palette colour with the transparent
// outline bits.
constexpr uint32 outline_flags = 0x680000;

// Quarters a move needs, by the direction towards the previous tile (row)
// and the one towards the next (column), both as bit numbers 0..3 of north,
// east, south, west.
constexpr uint8 reservation_table[4][4] = {
	{ 0, 13, 5, 1 },
	{ 2, 0, 7, 3 },
	{ 10, 8, 0, 11 },
	{ 14, 12, 4, 0 }
};

// Gives the row or column of reservation_table for a single direction. None and combined
// directions give -1, which calc_reservation_flag() answers with 0 instead of indexing outside the
// table.
int single_index(ribi_t::ribi r)
{
	switch(r) {
		case ribi_t::north: return 0;
		case ribi_t::east:  return 1;
		case ribi_t::south: return 2;
		case ribi_t::west:  return 3;
		default:            return -1;
	}
}

// Without a world there are no settings to ask, and traffic counts as right-hand.
bool drive_left()
{
	return karte_t::world && karte_t::world->get_settings().get_drive_left();
}

bool has_two_directions(ribi_t::ribi r)
{
	return (ribi_t::flags[r & ribi_t::all] & ribi_t::twoway) != 0;
}

} // namespace


uint8 calc_reservation_flag(ribi_t::ribi from, ribi_t::ribi to)
{
	const int f = single_index(from);
	const int t = single_index(to);
	// Coming from the north and leaving to the south reads row 0, column 2: 5, the two western
	// quarters (1 + 4). Leaving to the east instead reads 13, three quarters, because that turn
	// cuts across the oncoming side.
	return f < 0 || t < 0 ? 0 : reservation_table[f][t];
}


strasse_t::strasse_t() : weg_t(road_wt)
{
	// Settled before set_desc(), which holds a road with a sidewalk at 50.
	clear_flag_bits(HAS_SIDEWALK);
	set_desc(default_strasse);
	ribi_mask_oneway = ribi_t::none;
	overtaking_mode = twoway_mode;
	road_options = 0;
	spare_byte = 0;
	for(int i = 0; i < 4; i++) {
		quarter_holder[i] = nullptr;
	}
	// While the base constructor runs, init_statistics() still resolves to the way's own version,
	// so the axis counters are cleared only by this call.
	init_statistics();
}


strasse_t::strasse_t(loadsave_t *file) : weg_t(road_wt)
{
	ribi_mask_oneway = ribi_t::none;
	overtaking_mode = twoway_mode;
	road_options = 0;
	spare_byte = 0;
	init_statistics();
	rdwr(file);
	// The holders are not part of the record: a loaded road starts with every quarter free.
	for(int i = 0; i < 4; i++) {
		quarter_holder[i] = nullptr;
	}
}


void strasse_t::set_gehweg(bool on)
{
	if(on) {
		set_flag_bits(HAS_SIDEWALK);
		// The type is still null while rdwr() reads an old record into a new road. Then only the
		// flag is set here, and rdwr() applies the limit once it knows the type.
		if(desc && desc->get_topspeed() > 50) {
			max_speed = 50;
		}
	}
	else {
		clear_flag_bits(HAS_SIDEWALK);
	}
}


void strasse_t::update_ribi_mask_oneway(ribi_t::ribi mask, ribi_t::ribi allow)
{
	// A combined direction is only logged; the update still goes on with it.
	if(mask != ribi_t::none && !ribi_t::is_single(mask)) {
		dbg->error("weg_t::update_ribi_mask_oneway()", "mask is not single or none.");
	}
	if(allow != ribi_t::none && !ribi_t::is_single(allow)) {
		dbg->error("weg_t::update_ribi_mask_oneway()", "allow is not single or none.");
	}
	// Worked on a north-south road (5): mask 4 with allow 0 closes south and derives allow = 5 - 4
	// = 1, opening north. Mask 0 with allow 1 closes 5 - 1 = 4 and opens 1. With both 0 it closes
	// 5 and then opens 5 again, so both directions end up open.
	const ribi_t::ribi r = get_ribi_unmasked();
	if(mask != ribi_t::none) {
		ribi_mask_oneway = (uint8)(ribi_mask_oneway | (mask & ribi_t::all));
	}
	else if(has_two_directions(r)) {
		ribi_mask_oneway = (uint8)(ribi_mask_oneway | ((r - allow) & ribi_t::all));
	}
	if(allow == ribi_t::none) {
		// Without exactly two directions no opposite one can be derived, so nothing is opened, but
		// a mask stored above must still reach the closed directions.
		if(!has_two_directions(r)) {
			update_closed_oneway();
			return;
		}
		allow = (ribi_t::ribi)((r - mask) & ribi_t::all);
	}
	ribi_mask_oneway = (uint8)(ribi_mask_oneway & ~allow);
	update_closed_oneway();
}


void strasse_t::init_statistics()
{
	weg_t::init_statistics();
	for(int m = 0; m < MAX_WAY_STAT_MONTHS; m++) {
		for(int k = 0; k < MAX_WAY_STATISTICS; k++) {
			axis_statistics[m][k][0] = 0;
			axis_statistics[m][k][1] = 0;
		}
	}
}


void strasse_t::new_month()
{
	// Month 0 is the running one and month 1 the last. The totals and the axis counters have to
	// move on together, or they would describe different months.
	weg_t::new_month();
	for(int k = 0; k < MAX_WAY_STATISTICS; k++) {
		for(int a = 0; a < 2; a++) {
			axis_statistics[1][k][a] = axis_statistics[0][k][a];
			axis_statistics[0][k][a] = 0;
		}
	}
}


void strasse_t::book(int amount, way_statistics kind, ribi_t::ribi dir)
{
	weg_t::book(amount, kind);
	// A north or south part decides the axis: northeast (3 & 5 = 1) counts as north-south, and
	// only directions with neither part count as east-west.
	const int axis = (dir & ribi_t::northsouth) ? 0 : 1;
	axis_statistics[0][kind][axis] = (sint16)(axis_statistics[0][kind][axis] + amount);
}


ribi_t::ribi strasse_t::get_prior_direction() const
{
	// Last month goes first because the running month restarts at 0. With 7 and 7 last month and 3
	// against 9 in this one, the answer is east-west.
	for(int month = 1; month >= 0; month--) {
		const sint16 ns = axis_statistics[month][WAY_STAT_CONVOYS][0];
		const sint16 ew = axis_statistics[month][WAY_STAT_CONVOYS][1];
		if(ns != ew) {
			return ns > ew ? ribi_t::northsouth : ribi_t::eastwest;
		}
	}
	return ribi_t::all;
}


uint8 strasse_t::quarter_mask(bool lane, koord3d prev, koord3d next) const
{
	const ribi_t::ribi from = ribi_typ_intern((sint16)(prev.x - pos.x), (sint16)(prev.y - pos.y));
	const ribi_t::ribi to = ribi_typ_intern((sint16)(next.x - pos.x), (sint16)(next.y - pos.y));
	uint8 mask = calc_reservation_flag(from, to);
	// Flipping all four bits mirrors the move to the other side of the road: 5 (west half) becomes
	// 10 (east half), and the wide turn 13 becomes the tight turn 2. The driving side and the lane
	// argument cancel out when both are true. A 0 must stay 0, or a U-turn would claim the whole
	// tile.
	if(mask != 0 && lane != drive_left()) {
		mask ^= 15;
	}
	return mask;
}


bool strasse_t::is_reserved_by_others(const vehicle_base_t *v, bool lane, koord3d prev, koord3d next) const
{
	const uint8 mask = quarter_mask(lane, prev, next);
	for(int i = 0; i < 4; i++) {
		if((mask & (1 << i)) && quarter_holder[i] && quarter_holder[i] != v) {
			return true;
		}
	}
	return false;
}


bool strasse_t::reserve(vehicle_base_t *v, bool lane, koord3d prev, koord3d next)
{
	const uint8 mask = quarter_mask(lane, prev, next);
	// A U-turn or a pair that is no move succeeds without holding anything.
	if(mask == 0) {
		return true;
	}
	// All needed quarters are tested before the first is taken, so a refusal leaves no partial
	// reservation behind. Quarters v already holds do not block it, and those from an earlier move
	// stay held.
	for(int i = 0; i < 4; i++) {
		if((mask & (1 << i)) && quarter_holder[i] && quarter_holder[i] != v) {
			return false;
		}
	}
	for(int i = 0; i < 4; i++) {
		if(mask & (1 << i)) {
			quarter_holder[i] = v;
		}
	}
	if(show_reservations) {
		set_flag(obj_t::dirty);
	}
	return true;
}


bool strasse_t::unreserve(const vehicle_base_t *v)
{
	bool freed = false;
	for(int i = 0; i < 4; i++) {
		// The test for a holder keeps a null v from matching free quarters and reporting them as
		// freed.
		if(quarter_holder[i] && quarter_holder[i] == v) {
			quarter_holder[i] = nullptr;
			freed = true;
		}
	}
	if(freed && show_reservations) {
		set_flag(obj_t::dirty);
	}
	return freed;
}


void strasse_t::unreserve_all()
{
	// A holder also drops its quarters on other tiles: it keeps the list of
	// the tiles it holds, which would otherwise go stale.
	for(int i = 0; i < 4; i++) {
		vehicle_base_t *v = quarter_holder[i];
		if(v == nullptr) {
			continue;
		}
		if(v->get_typ() == obj_t::road_vehicle) {
			if(road_vehicle_t *rv = dynamic_cast<road_vehicle_t *>(v)) {
				rv->unreserve_all_tiles();
			}
		}
		else if(v->get_typ() == obj_t::road_user) {
			if(private_car_t *car = dynamic_cast<private_car_t *>(v)) {
				car->unreserve_all_tiles();
			}
		}
	}
	// Clears what is left, including quarters of holders that are neither road vehicles nor city
	// cars.
	for(int i = 0; i < 4; i++) {
		quarter_holder[i] = nullptr;
	}
}


void strasse_t::rotate90()
{
	weg_t::rotate90();
	ribi_mask_oneway = ribi_t::rotate90(ribi_mask_oneway);
	// weg_t::rotate90() does not turn the closed directions, so they are derived again from the
	// turned mask.
	update_closed_oneway();
}


image_id strasse_t::get_front_image() const
{
	if(show_masked_ribi) {
		const skin_desc_t *arrows = skinverwaltung_t::ribi_arrow;
		return arrows ? arrows->get_image_id(get_ribi()) : NO_IMAGE;
	}
	return front_image;
}


uint32 strasse_t::get_outline_colour() const
{
	// Reservations win over the road options, and the colour for both options is tested before
	// those for one. 0 stands for no outline.
	if(show_reservations) {
		for(int i = 0; i < 4; i++) {
			if(quarter_holder[i]) {
				return 131 | outline_flags;
			}
		}
	}
	if(show_masked_ribi) {
		if(get_avoid_cityroad() && get_citycar_no_entry()) {
			return 155 | outline_flags;
		}
		if(get_avoid_cityroad()) {
			return 140 | outline_flags;
		}
		if(get_citycar_no_entry()) {
			return 63 | outline_flags;
		}
	}
	return 0;
}


void strasse_t::rdwr(loadsave_t *file)
{
	file->start_tag("strasse_t");
	weg_t::rdwr(file);

	const uint32 v = file->get_version();
	const uint8 branch = file->get_branch_version();

	if(branch >= 15) {
		file->rdwr_byte(road_options);
	}
	else if(file->is_loading()) {
		road_options = 0;
	}

	if(branch >= 14) {
		file->rdwr_byte(spare_byte);
		// Kind outermost, then the month, then the axis.
		for(int k = 0; k < MAX_WAY_STATISTICS; k++) {
			for(int m = 0; m < MAX_WAY_STAT_MONTHS; m++) {
				for(int a = 0; a < 2; a++) {
					file->rdwr_short(axis_statistics[m][k][a]);
				}
			}
		}
	}
	else if(file->is_loading()) {
		spare_byte = 0;
		for(int m = 0; m < MAX_WAY_STAT_MONTHS; m++) {
			for(int k = 0; k < MAX_WAY_STATISTICS; k++) {
				axis_statistics[m][k][0] = 0;
				axis_statistics[m][k][1] = 0;
			}
		}
	}

	if((env_t::previous_VUNK_data && v > 120005) || branch >= 14) {
		// The mask is a bit-field and cannot be bound to a reference, so it passes through a local
		// copy; the mode goes through a signed byte because halt_mode is -1.
		uint8 mask = ribi_mask_oneway;
		file->rdwr_byte(mask);
		sint8 mode = (sint8)overtaking_mode;
		file->rdwr_byte(mode);
		if(file->is_loading()) {
			ribi_mask_oneway = mask & ribi_t::all;
			// Only the modes there are become one: any other byte reads as
			// the default.
			if(mode < halt_mode || mode > inverted_mode) {
				dbg->warning("strasse_t::rdwr()", "unknown overtaking mode %i read as twoway", (int)mode);
				mode = twoway_mode;
			}
			overtaking_mode = (overtaking_mode_t)mode;
		}
	}
	else if(file->is_loading()) {
		ribi_mask_oneway = ribi_t::none;
		overtaking_mode = twoway_mode;
	}
	update_closed_oneway();

	// From 89000 on the sidewalk comes with the flags byte in weg_t::rdwr(); older records carry
	// it here as a separate bool.
	if(v <= 88999) {
		bool gehweg = hat_gehweg();
		file->rdwr_bool(gehweg);
		if(file->is_loading()) {
			set_gehweg(gehweg);
		}
	}

	if(file->is_saving()) {
		const char *name = desc ? desc->get_name() : "";
		file->rdwr_str(name);
	}
	else {
		char name[128];
		file->rdwr_str(name, lengthof(name));
		// Kept because set_desc() overwrites the limit weg_t::rdwr() has just read.
		const uint16 old_max_speed = max_speed;
		const way_desc_t *d = way_builder_t::get_desc(name);
		// The name is tried as it stands, then under its compatibility name, and only then does
		// the default road step in. Only this last case reports a missing pak; the warning is
		// logged for both replacements.
		if(!d) {
			d = way_builder_t::get_desc(translator::compatibility_name(name));
			if(!d) {
				d = default_strasse;
				if(karte_t::world) {
					karte_t::world->add_missing_paks(name, karte_t::MISSING_WAY);
				}
			}
			dbg->warning("strasse_t::rdwr()", "Unknown street %s replaced by %s (old_max_speed %i)", name,
				d ? d->get_name() : "(none)", old_max_speed);
		}
		set_desc(d);
		// A recorded limit beats that of the type, and 0 means none was recorded. With a type for
		// 100 and a recorded 80 the road gets 80, or 50 if it has a sidewalk.
		if(old_max_speed > 0) {
			max_speed = old_max_speed;
		}
		if(desc && desc->get_topspeed() > 50 && hat_gehweg()) {
			max_speed = 50;
		}
	}

	file->end_tag("strasse_t");
}

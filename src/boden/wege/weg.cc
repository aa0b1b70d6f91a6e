// The way base: the list of all ways, the class per waytype, image choice by
// season, slope, diagonal and switch state, the sign flags, the statistics,
// the maintenance and the savegame record every way class shares.

#include "weg.h"

#include <mutex>

#include "kanal.h"
#include "maglev.h"
#include "monorail.h"
#include "narrowgauge.h"
#include "runway.h"
#include "schiene.h"
#include "strasse.h"
#include "../grund.h"
#include "../../kelplan.h"
#include "../../kelworld.h"
#include "../../dataobj/environment.h"
#include "../../dataobj/loadsave.h"
#include "../../dataobj/translator.h"
#include "../../descriptor/crossing_desc.h"
#include "../../descriptor/imagelist_desc.h"
#include "../../descriptor/way_desc.h"
#include "../../obj/crossing.h"
#include "../../player/kelplay.h"
#include "../../utils/cbuffer.h"
#include "../../utils/freelist.h"
#include "../../utils/log.h"

// Holds plain pointers: init() enters each way and the destructor takes it out again, so no entry
// outlives its way.
slist_tpl<weg_t *> weg_t::alle_wege;

namespace {

// Held for a whole image calculation, including the neighbours it makes
// recompute on the same thread.
std::recursive_mutex weg_calc_image_mutex;
// Set while a way makes its neighbours recompute their images.
int calc_image_recursion = 0;

uint8 season_of(bool snow) { return snow ? 1 : 0; }

} // namespace


// Tram and railway tracks share one class, so a tram track made here also answers track_wt as its
// waytype. The default branch returns nothing and relies on fatal() not coming back.
weg_t *weg_t::alloc(waytype_t wt)
{
	switch(wt) {
		case tram_wt:
		case track_wt:       return new schiene_t();
		case monorail_wt:    return new monorail_t();
		case maglev_wt:      return new maglev_t();
		case narrowgauge_wt: return new narrowgauge_t();
		case road_wt:        return new strasse_t();
		case water_wt:       return new kanal_t();
		case air_wt:         return new runway_t();
		default:
			dbg->fatal("weg_t::alloc()", "No way of waytype %i exists", (int)wt);
	}
}


// Unlike alloc(), an unknown waytype is tolerated and gets a text of its own, so the result is
// never null.
const char *weg_t::waytype_to_string(waytype_t wt)
{
	switch(wt) {
		case road_wt:        return "road";
		case track_wt:       return "track";
		case water_wt:       return "water";
		case monorail_wt:    return "monorail_track";
		case maglev_wt:      return "maglev_track";
		case tram_wt:        return "tram_track";
		case narrowgauge_wt: return "narrowgauge_track";
		case air_wt:         return "air";
		default:             return "invalid waytype";
	}
}


// This is the mutex calc_image() takes. It is recursive, so a thread that holds it can still
// compute images; each lock needs its own unlock on the same thread.
void weg_t::lock_mutex()
{
	weg_calc_image_mutex.lock();
}


void weg_t::unlock_mutex()
{
	weg_calc_image_mutex.unlock();
}


void *weg_t::operator new(size_t size)
{
	// The size is that of the class being created, so a road with its extra fields asks for a
	// larger node than a bare weg_t would.
	return freelist_t::gimme_node(size);
}


void weg_t::operator delete(void *p, size_t size)
{
	// The node must go back under the size it was fetched with. Mind the order: putback_node()
	// takes the size first.
	freelist_t::putback_node(size, p);
}


weg_t::weg_t(waytype_t wt) : obj_no_info_t(), wtyp((uint8)wt)
{
	// Runs before any derived part exists, so the virtual init_statistics() called in there clears
	// only the counters of weg_t. Derived classes have to set up their own fields.
	init();
}


void weg_t::init()
{
	ribi = ribi_t::none;
	ribi_mask = ribi_t::none;
	ribi_closed_oneway = ribi_t::none;
	// A provisional limit that holds until set_desc() gets a type.
	max_speed = 450;
	desc = nullptr;
	init_statistics();
	alle_wege.insert(this);
	// Counted up here and in the destructor, so the number changes whenever a way appears or goes.
	way_changes++;
	flags = 0;
	image = NO_IMAGE;
	front_image = NO_IMAGE;
}


weg_t::~weg_t()
{
	alle_wege.remove(this);
	way_changes++;
	// Takes back the upkeep that finish_rd() books for a loaded way. Without a type or an owner
	// nothing is taken off, matching the conditions there.
	if(desc) {
		if(player_t *owner = get_owner()) {
			owner->add_maintenance(-(sint64)desc->get_maintenance(), desc->get_finance_waytype());
		}
	}
}


void weg_t::set_desc(const way_desc_t *d)
{
	desc = d;
	// Without a type the previous speed limit stays in force; a new way keeps its 450.
	if(!d) {
		return;
	}
	sint32 speed = d->get_topspeed();
	// The sidewalk flag must be right before this call: a road type for 100 gives 50 with a
	// sidewalk and 100 without. Upkeep and images are not touched here.
	if(hat_gehweg() && d->get_waytype() == road_wt && speed > 50) {
		speed = 50;
	}
	max_speed = (uint16)speed;
}


const char *weg_t::get_name() const
{
	return desc ? desc->get_name() : "way";
}


void weg_t::init_statistics()
{
	for(int m = 0; m < MAX_WAY_STAT_MONTHS; m++) {
		for(int k = 0; k < MAX_WAY_STATISTICS; k++) {
			statistics[m][k] = 0;
		}
	}
}


void weg_t::new_month()
{
	for(int k = 0; k < MAX_WAY_STATISTICS; k++) {
		statistics[1][k] = statistics[0][k];
		statistics[0][k] = 0;
	}
}


void weg_t::book(int amount, way_statistics kind)
{
	// Bookings go to the running month only; new_month() moves them to month 1.
	statistics[0][kind] = (sint16)(statistics[0][kind] + amount);
}


grund_t *weg_t::get_own_ground() const
{
	// Null comes back without a world, for a position off the map, or when the square has no
	// ground at exactly this height. Callers have to test for it.
	if(!karte_t::world) {
		return nullptr;
	}
	const planquadrat_t *square = karte_t::world->access(pos.get_2d());
	return square ? square->get_boden_in_hoehe(pos.z) : nullptr;
}


void weg_t::count_sign()
{
	// All three flags are found afresh, so a sign that has been removed does not linger. Without a
	// ground they stay cleared.
	clear_flag_bits(HAS_SIGN | HAS_SIGNAL | HAS_CROSSING);
	const grund_t *gr = get_own_ground();
	if(!gr) {
		return;
	}
	// Index 0 is a way, so the search for signs starts behind it.
	uint8 i = 1;
	if(gr->has_two_ways()) {
		const weg_t *second = dynamic_cast<const weg_t *>(gr->obj_bei(1));
		// A tram track laid along a road is no crossing; its tile is searched from index 1 like
		// one with a single way.
		if(second && second->get_desc() && second->get_desc()->get_styp() != type_tram) {
			set_flag_bits(HAS_CROSSING);
			if(const crossing_t *cr = dynamic_cast<const crossing_t *>(gr->suche_obj(obj_t::crossing))) {
				if(const crossing_desc_t *cd = cr->get_desc()) {
					// The crossing type has a limit for each of its two ways; the one for this
					// waytype counts. It can only lower the speed: 80 on a way for 100 gives 80,
					// while 120 changes nothing.
					const sint32 limit = cd->get_maxspeed(cd->get_waytype(0) == get_waytype() ? 0 : 1);
					if(limit < max_speed) {
						max_speed = (uint16)limit;
					}
				}
			}
			i = 3;
		}
	}
	if(!desc) {
		return;
	}
	// The waytype is compared so that a sign belonging to the other way on the tile is not
	// counted. The first match ends the search, so at most one of the two flags gets set.
	for(; i < gr->obj_count(); i++) {
		const obj_t *obj = gr->obj_bei(i);
		if(obj->get_typ() == obj_t::roadsign && obj->get_waytype() == desc->get_waytype()) {
			set_flag_bits(HAS_SIGN);
			break;
		}
		if(obj->get_typ() == obj_t::signal && obj->get_waytype() == desc->get_waytype()) {
			set_flag_bits(HAS_SIGNAL);
			break;
		}
	}
}


bool weg_t::has_diagonal_image(const way_desc_t *d)
{
	// The northeast bend in season 0 is the sample for the whole type. calc_image() therefore
	// still checks the images of the actual bend before using them.
	return d->get_diagonal_image_id(ribi_t::northeast, 0, false) != NO_IMAGE ||
		d->get_diagonal_image_id(ribi_t::northeast, 0, true) != NO_IMAGE;
}


bool weg_t::has_switch_images(const way_desc_t *d)
{
	// The switch images follow the 16 plain images of a summer flat list.
	const imagelist_desc_t *back = d->get_child<imagelist_desc_t>(2);
	if(back && back->get_count() > 16) {
		return true;
	}
	if(!d->get_has_front_images()) {
		return false;
	}
	// The place of the front list depends on the seasons: child 6 without them, child 9 with them.
	const imagelist_desc_t *front = d->get_child<imagelist_desc_t>(d->get_number_of_seasons() == 0 ? 6 : 9);
	return front && front->get_count() > 16;
}


void weg_t::set_images(image_type typ, uint8 value, bool snow, bool switch_nw)
{
	// The value is a slope for slope images and a set of directions for the other kinds; switch_nw
	// matters to switch images only. The type must not be null, which both callers check
	// beforehand.
	const uint8 season = season_of(snow);
	switch(typ) {
		case image_slope:
			image = desc->get_slope_image_id(value, season, false);
			front_image = desc->get_slope_image_id(value, season, true);
			break;
		case image_diagonal:
			image = desc->get_diagonal_image_id(value, season, false);
			front_image = desc->get_diagonal_image_id(value, season, true);
			break;
		case image_switch:
			image = desc->get_switch_image_id(value, season, false, switch_nw);
			front_image = desc->get_switch_image_id(value, season, true, switch_nw);
			break;
		case image_flat:
		default:
			image = desc->get_image_id(value, season, false);
			front_image = desc->get_image_id(value, season, true);
			break;
	}
}


// Neither argument is used: calling this for the old and the new image marks the same object
// twice.
void weg_t::mark_image_dirty(image_id, sint16)
{
	// The view redraws all that the way's square can cover when it finds
	// the flag.
	set_flag(obj_t::dirty);
}


namespace {

// Whether a way on this ground lies in snow: never in a tunnel below the
// surface; else at or above the snowline, or on arctic land.
bool is_snowy(const weg_t *w, const grund_t *gr)
{
	if(gr->ist_tunnel() && !gr->ist_karten_boden()) {
		return false;
	}
	// The world is used without a test, since callers have already got their ground through
	// get_own_ground(), which gives none without a world.
	const karte_t *welt = karte_t::world;
	const uint8 step = env_t::pak_tile_height_step;
	// The ground's way offset is turned into height steps, so a raised way is compared at its real
	// height: z 5 with an offset of one step counts as 6. A step of 0 skips the division.
	const sint16 h = (sint16)(w->get_pos().z + (step ? gr->get_weg_yoff() / step : 0));
	return h >= welt->get_snowline() || welt->get_climate(w->get_pos().get_2d()) == arctic_climate;
}

} // namespace


// Picks the images in order of precedence: none where the way is hidden, then the slope, then the
// diagonal, then the flat image. A switch position is not chosen here, so a junction falls back to
// its plain image.
void weg_t::calc_image()
{
	std::lock_guard<std::recursive_mutex> lock(weg_calc_image_mutex);

	grund_t *from = get_own_ground();
	if(!from) {
		image = NO_IMAGE;
		front_image = NO_IMAGE;
		dbg->error("weg_t::calc_image()", "Own way at %s not found!", pos.get_str());
		return;
	}
	if(!desc) {
		image = NO_IMAGE;
		front_image = NO_IMAGE;
		return;
	}
	// Remembered so that redraw() marks the way dirty only if its back image really changed.
	const image_id old_image = image;
	const sint16 yoff = from->get_weg_yoff();
	auto redraw = [&]() {
		if(image != old_image) {
			mark_image_dirty(old_image, yoff);
			mark_image_dirty(image, yoff);
		}
	};

	// A tunnel mouth shows its way only in the underground views.
	if(from->ist_tunnel() && from->ist_karten_boden() &&
		(grund_t::underground_mode == grund_t::ugm_none ||
			(grund_t::underground_mode == grund_t::ugm_level && from->get_hoehe() < grund_t::underground_level))) {
		image = NO_IMAGE;
		front_image = NO_IMAGE;
		redraw();
		return;
	}
	// The bridge draws its deck's way itself.
	if(from->ist_bruecke() && from->obj_bei(0) == this) {
		return;
	}

	const bool snow = is_snowy(this, from);
	// check_season() compares against this flag to notice that the snow has come or gone.
	snow ? set_flag_bits(IS_SNOW) : clear_flag_bits(IS_SNOW);

	const slope_t::type hang = from->get_weg_hang();
	// Slopes have no diagonal form, so this also skips the neighbours.
	if(hang != slope_t::flat) {
		set_images(image_slope, hang, snow);
		redraw();
		return;
	}

	// Serves as the fallback if no diagonal image is found further down.
	set_images(image_flat, ribi, snow);

	// Neighbours may have to turn diagonal or back.
	if(!calc_image_recursion) {
		calc_image_recursion = 1;
		for(int i = 0; i < 4; i++) {
			grund_t *to = nullptr;
			if(from->get_neighbour(to, get_waytype(), ribi_t::nsew[i])) {
				weg_t *w = to->get_weg(get_waytype());
				if(w && w->get_desc() && has_diagonal_image(w->get_desc())) {
					w->calc_image();
				}
			}
		}
		calc_image_recursion = 0;
	}

	if(has_diagonal_image(desc)) {
		check_diagonal();
		if(is_diagonal()) {
			const uint8 season = season_of(snow);
			const image_id back = desc->get_diagonal_image_id(ribi, season, false);
			const image_id front = desc->get_diagonal_image_id(ribi, season, true);
			// With neither a back nor a front image for this bend and season, the flat pair set
			// above stays.
			if(back != NO_IMAGE || front != NO_IMAGE) {
				image = back;
				front_image = front;
			}
		}
	}
	redraw();
}


void weg_t::check_diagonal()
{
	clear_flag_bits(IS_DIAGONAL);
	if(!(ribi_t::flags[ribi] & ribi_t::bend)) {
		return;
	}
	const grund_t *from = get_own_ground();
	if(!from) {
		return;
	}
	const ribi_t::ribi cw = ribi_t::rotate90(ribi);
	// Three quarter turns in total, which is one turn the other way.
	const ribi_t::ribi ccw = ribi_t::rotate90(ribi_t::rotate90(cw));
	const ribi_t::ribi d1 = ribi & cw;
	const ribi_t::ribi d2 = ribi & ccw;
	const waytype_t wt = get_waytype();
	grund_t *to = nullptr;
	// A missing neighbour counts as having no directions, which matches none of the shapes tested
	// below. Unmasked directions are used so that a sign does not change how the track is drawn.
	const ribi_t::ribi r1 = from->get_neighbour(to, wt, d1) ? to->get_weg_ribi_unmasked(wt) : (ribi_t::ribi)ribi_t::none;
	const ribi_t::ribi r2 = from->get_neighbour(to, wt, d2) ? to->get_weg_ribi_unmasked(wt) : (ribi_t::ribi)ribi_t::none;
	const ribi_t::ribi reverse = ribi_t::backwards[ribi];
	// Take a bend joining north and east (3). It is diagonal when the northern or the eastern
	// neighbour is the opposite bend, south and west (12), which makes a staircase. A northern
	// neighbour joining south and east (6), or an eastern one joining north and west (9), would
	// form a U, so the bend stays as it is.
	if(r2 != cw && r1 != ccw && (r1 == reverse || r2 == reverse)) {
		set_flag_bits(IS_DIAGONAL);
	}
}


bool weg_t::check_season(bool calendar_changed)
{
	// A way's images depend on snow rather than on the calendar, so a calendar change alone does
	// nothing. A way without an image, as in a tunnel mouth, must stay hidden. Each path returns
	// true.
	if(calendar_changed || !desc || image == NO_IMAGE) {
		return true;
	}
	const grund_t *from = get_own_ground();
	if(!from) {
		return true;
	}
	// As in calc_image(), the way on a bridge deck is left alone.
	if(from->ist_bruecke() && from->obj_bei(0) == this) {
		return true;
	}
	const bool snow = is_snowy(this, from);
	if(snow == is_snow()) {
		return true;
	}
	snow ? set_flag_bits(IS_SNOW) : clear_flag_bits(IS_SNOW);

	const slope_t::type hang = from->get_weg_hang();
	if(hang != slope_t::flat) {
		set_images(image_slope, hang, snow);
		return true;
	}
	// Only the snow has changed, not the layout, so the stored flag is enough and no neighbour has
	// to be looked at.
	if(is_diagonal()) {
		set_images(image_diagonal, ribi, snow);
		return true;
	}
	if((ribi_t::flags[ribi] & ribi_t::threeway) && has_switch_images(desc)) {
		// The switch position is not stored; it is recognised by comparing the current image with
		// both positions of the season just left, hence !snow. If neither matches, the junction
		// gets the flat image.
		const uint8 old_season = season_of(!snow);
		if(image == desc->get_switch_image_id(ribi, old_season, false, false)) {
			set_images(image_switch, ribi, snow, false);
			return true;
		}
		if(image == desc->get_switch_image_id(ribi, old_season, false, true)) {
			set_images(image_switch, ribi, snow, true);
			return true;
		}
	}
	set_images(image_flat, ribi, snow);
	return true;
}


void weg_t::rotate90()
{
	obj_t::rotate90();
	ribi = ribi_t::rotate90(ribi);
	// The directions closed by a one-way road are not turned here; strasse_t::rotate90() derives
	// them again after this call.
	ribi_mask = ribi_t::rotate90(ribi_mask);
}


void weg_t::rdwr(loadsave_t *file)
{
	file->start_tag("weg_t");
	const uint32 v = file->get_version();

	// The order of the fields is the save format. Derived classes call this first and append their
	// own data, so a field added or moved here shifts all that follows.
	if(v > 99005) {
		sint8 owner = (sint8)get_owner_nr();
		file->rdwr_byte(owner);
		if(file->is_loading()) {
			set_owner_nr((uint8)owner);
		}
	}

	uint8 r = ribi;
	file->rdwr_byte(r);
	if(file->is_loading()) {
		// Only the four direction bits are kept, whatever else the byte holds.
		ribi = r & ribi_t::all;
		// Signs and signals close their directions again when finished.
		ribi_mask = ribi_t::none;
	}

	uint16 speed = max_speed;
	file->rdwr_short(speed);
	if(file->is_loading()) {
		// strasse_t::rdwr() picks this value up again after setting the type, so a recorded limit
		// survives the change of type.
		max_speed = speed;
	}

	if(v >= 89000) {
		uint8 f = flags;
		file->rdwr_byte(f);
		if(file->is_loading()) {
			// Everything but the sidewalk is found again from the tile.
			flags = f & HAS_SIDEWALK;
		}
	}

	// The kind is the outer loop, although the array has the month first. Each counter takes 32
	// bits in the file but 16 in memory.
	for(int kind = 0; kind < MAX_WAY_STATISTICS; kind++) {
		for(int month = 0; month < MAX_WAY_STAT_MONTHS; month++) {
			sint32 w = statistics[month][kind];
			file->rdwr_long(w);
			statistics[month][kind] = (sint16)w;
		}
	}

	file->end_tag("weg_t");
}


void weg_t::finish_rd()
{
	// Upkeep is booked here and not in rdwr(), because the type is known only after the derived
	// class has read its name. The destructor takes the same amount off again.
	if(!desc) {
		return;
	}
	if(player_t *owner = get_owner()) {
		owner->add_maintenance(desc->get_maintenance(), desc->get_finance_waytype());
	}
}


const char *weg_t::is_deletable(const player_t *player)
{
	// The public service's ways may be removed by every company.
	if(get_owner_nr() == 1) {
		// Null means that nothing stands against the removal; for other owners the general rule of
		// obj_t decides.
		return nullptr;
	}
	return obj_t::is_deletable(player);
}


void weg_t::info(cbuffer_t &buf) const
{
	obj_t::info(buf);

	buf.printf("%s %u%s", translator::translate("Max. speed:"), (unsigned)max_speed, translator::translate("km/h\n"));
	// Prints the directions as numbers, for example 5 for north-south. A difference between the
	// two lines shows which directions are closed at the moment.
	buf.printf("%s%u", translator::translate("\nRibi (unmasked)"), (unsigned)ribi);
	buf.printf("%s%u\n", translator::translate("\nRibi (masked)"), (unsigned)get_ribi());

	if(const strasse_t *str = dynamic_cast<const strasse_t *>(this); str && get_waytype() == road_wt) {
		const char *mode;
		switch(str->get_overtaking_mode()) {
			case halt_mode:         mode = "halt mode"; break;
			case oneway_mode:       mode = "oneway"; break;
			case twoway_mode:       mode = "twoway"; break;
			case loading_only_mode: mode = "only loading convoi"; break;
			case prohibited_mode:   mode = "prohibited"; break;
			case inverted_mode:     mode = "inverted"; break;
			default:                mode = "ERROR"; break;
		}
		buf.printf("%s %s\n", translator::translate("Overtaking:"), translator::translate(mode));

		const grund_t *gr = get_own_ground();
		// The city road line appears only where it can matter: on flat-type roads without a
		// sidewalk, outside tunnels and bridges.
		if(gr && !gr->ist_tunnel() && !gr->ist_bruecke() && desc && desc->get_styp() == type_flat && !hat_gehweg()) {
			buf.printf("%s %s\n", translator::translate("Can be cityroad:"),
				translator::translate(str->get_avoid_cityroad() ? "No" : "Yes"));
		}
		if(str->get_citycar_no_entry()) {
			buf.printf("%s\n", translator::translate("Citycars are excluded."));
		}
		// The priority axis is shown only at junctions, and only if the setting makes vehicles
		// stop there without a traffic light. A tie gives all directions and ends in the default
		// branch.
		if((ribi_t::flags[ribi] & ribi_t::threeway) && karte_t::world &&
			karte_t::world->get_settings().get_stop_at_intersection_without_traffic_light()) {
			const char *prior;
			switch(str->get_prior_direction()) {
				case ribi_t::northsouth: prior = "northsouth"; break;
				case ribi_t::eastwest:   prior = "eastwest"; break;
				default:                 prior = "all"; break;
			}
			buf.printf("%s: %s\n", translator::translate("Prior"), translator::translate(prior));
		}
	}

	if(has_sign()) {
		buf.append(translator::translate("\nwith sign/signal\n"));
	}
	buf.append(translator::translate(is_electrified() ? "\nelektrified" : "\nnot elektrified"));

	// Index 1 is the last complete month, so the figure stays the same until new_month() runs.
	buf.printf(translator::translate("convoi passed last\nmonth %i\n"), (int)statistics[1][WAY_STAT_CONVOYS]);
	buf.append("\n");
}

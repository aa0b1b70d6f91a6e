// The ways of a ground: finding them, building, extending and removing them
// with the level crossings and the objects that depend on them.

#include "grund.h"

#include <algorithm>

#include "boden.h"
#include "wege/kanal.h"
#include "wege/maglev.h"
#include "wege/monorail.h"
#include "wege/narrowgauge.h"
#include "wege/runway.h"
#include "wege/schiene.h"
#include "wege/strasse.h"
#include "wege/weg.h"
#include "../keldepot.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../bauer/wegbauer.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/crossing_logic.h"
#include "../descriptor/crossing_desc.h"
#include "../descriptor/way_desc.h"
#include "../obj/crossing.h"
#include "../obj/wayobj.h"
#include "../player/kelplay.h"
#include "../utils/kelassert.h"
#include "../utils/log.h"
#include "../ifc/window_services.h"


// Track and tram count as one type here, both in the request and in the object's own type, so
// asking for tram_wt also finds an overhead line stored as track_wt. The first match in list order
// wins, and nullptr means there is none.
wayobj_t *grund_t::get_wayobj(waytype_t wt) const
{
	const waytype_t want = wt == tram_wt ? track_wt : wt;
	for(uint8 i = 0; i < obj_count(); i++) {
		obj_t *obj = obj_bei(i);
		if(obj && obj->get_typ() == obj_t::wayobj) {
			const waytype_t own = obj->get_waytype();
			if((own == tram_wt ? track_wt : own) == want) {
				if(wayobj_t *wo = dynamic_cast<wayobj_t *>(obj)) {
					return wo;
				}
			}
		}
	}
	return nullptr;
}


// Ways sit in the first slots of the object list, with the flags telling how many there are. Two
// ways limit each other: 80 in slot 0 and 50 in slot 1 give 50. Without a way the result is 0.
uint16 grund_t::get_max_speed() const
{
	uint16 speed = 0;
	if(flags & has_way1) {
		if(obj_t *w = obj_bei(0)) {
			speed = as_way(w)->get_max_speed();
		}
	}
	if(flags & has_way2) {
		if(obj_t *w = obj_bei(1)) {
			speed = std::min(speed, as_way(w)->get_max_speed());
		}
	}
	return speed;
}


namespace {

// Judged by the descriptor's system type, not by the waytype; a way without a descriptor is no
// tram.
bool is_tram(const weg_t *w)
{
	return w->get_desc() && w->get_desc()->get_styp() == type_tram;
}

// Takes an object off the ground and deletes it.
void delete_from(grund_t *gr, obj_t *obj)
{
	// The object leaves the list first, so the ground never holds a pointer to freed memory, and
	// the flag is set while the destructor can still read it.
	gr->obj_remove(obj);
	obj->set_flag(obj_t::not_on_map);
	delete obj;
}

// Takes the descriptor's speed where there is one, because the way's own limit may be lowered by a
// crossing.
sint32 top_speed(const weg_t *w)
{
	return w->get_desc() ? w->get_desc()->get_topspeed() : w->get_max_speed();
}

} // namespace


// The result is only the cost of clearing trees, so a second way always gives 0. It is also 0 if
// the ground already has a way of this type; then weg is left untouched and not taken over.
sint64 grund_t::neuen_weg_bauen(weg_t *weg, ribi_t::ribi dirs, player_t *owner)
{
	if(get_weg(weg->get_waytype())) {
		return 0;
	}
	sint64 cost = 0;
	if(flags & has_way1) {
		if(flags & has_way2) {
			dbg->fatal("grund_t::neuen_weg_bauen()", "cannot built more than two ways on %i,%i,%i!", pos.x, pos.y, pos.z);
		}
		// The directions have to be set before the crossing is made, as its orientation may be
		// read from this very way.
		weg->set_ribi(dirs);
		weg->set_pos(pos);
		if(!obj_add(weg)) {
			dbg->fatal("grund_t::neuen_weg_bauen()", "no room for a way on %i,%i,%i!", pos.x, pos.y, pos.z);
		}
		set_flag(has_way2);
		weg_t *first = static_cast<weg_t *>(obj_bei(0));
		weg_t *second = static_cast<weg_t *>(obj_bei(1));
		// A tram track in slot 1 shares the square with the other way and gets no crossing.
		if(!is_tram(second)) {
			// The new way may have landed in either slot, so the older one is whichever is not
			// weg.
			const weg_t *old = first == weg ? second : first;
			karte_t *welt = karte_t::world;
			const uint16 date = welt ? welt->get_timeline_year_month() : 0;
			const crossing_desc_t *cd = crossing_logic_t::get_crossing(weg->get_waytype(), old->get_waytype(),
				weg->get_max_speed(), top_speed(old), date);
			if(!cd) {
				dbg->fatal("crossing_t::crossing_t()", "requested for waytypes %i and %i but nothing defined!",
					(int)weg->get_waytype(), (int)old->get_waytype());
			}
			// The descriptor has its own order of waytypes, which need not match the slots. The
			// way of its second type decides the orientation: 1 if that way runs north-south,
			// otherwise 0.
			const weg_t *w2 = get_weg(cd->get_waytype(1));
			const uint8 ns = w2 && (ribi_t::flags[w2->get_ribi_unmasked()] & ribi_t::straight_ns) ? 1 : 0;
			crossing_t *cr = new crossing_t(first->get_owner(), pos, cd, ns);
			if(!obj_add(cr)) {
				cr->set_flag(obj_t::not_on_map);
				delete cr;
				dbg->fatal("grund_t::neuen_weg_bauen()", "no room for a crossing on %i,%i,%i!", pos.x, pos.y, pos.z);
			}
			cr->finish_rd();
		}
	}
	else {
		// Only the first way clears trees and ground objects; a second one finds that done.
		cost = remove_trees();
		weg->set_ribi(dirs);
		weg->set_pos(pos);
		if(!obj_add(weg)) {
			dbg->fatal("grund_t::neuen_weg_bauen()", "no room for a way on %i,%i,%i!", pos.x, pos.y, pos.z);
		}
		set_flag(has_way1);
	}
	// On water the way gets no owner and adds no maintenance, even if an owner was passed.
	if(owner && !is_water()) {
		if(const way_desc_t *desc = weg->get_desc()) {
			owner->add_maintenance(desc->get_maintenance(), desc->get_finance_waytype());
		}
		weg->set_owner(owner);
	}
	weg->calc_image();
	window_services().update_minimap_pixel(get_pos().get_2d());
	return cost;
}


// Only adds directions to the way on this ground; the neighbours' ways must be extended by their
// own calls. False means there is no way of this type.
bool grund_t::weg_erweitern(waytype_t wt, ribi_t::ribi dirs)
{
	weg_t *w = get_weg(wt);
	if(!w) {
		return false;
	}
	w->set_ribi((ribi_t::ribi)(w->get_ribi_unmasked() | dirs));
	w->count_sign();
	// An overhead line follows its way onto neighbours that carry one too.
	if(w->is_electrified()) {
		wayobj_t *wo = get_wayobj(wt);
		// Done only if the line has none of the added directions yet.
		if(wo && (wo->get_dir() & dirs) == 0) {
			for(ribi_t::ribi d : ribi_t::nsew) {
				grund_t *to = nullptr;
				if((dirs & d) && get_neighbour(to, wt, d)) {
					if(wayobj_t *next = to->get_wayobj(wt)) {
						// Both ends are set together, so that the line never points at a neighbour
						// whose line does not point back.
						wo->set_dir((ribi_t::ribi)(wo->get_dir() | d));
						next->set_dir((ribi_t::ribi)(next->get_dir() | ribi_t::backwards[d]));
						wo->calc_image();
						next->calc_image();
					}
				}
			}
		}
	}
	calc_image();
	set_flag(dirty);
	return true;
}


// Returns the descriptor's price of the removed way for the caller to book, or 0 without a way or
// descriptor. Nothing is booked here.
sint32 grund_t::weg_entfernen(waytype_t wt, bool ribi_rem)
{
	weg_t *w = get_weg(wt);
	if(!w) {
		return 0;
	}
	w->set_flag(obj_t::dirty);

	// Must run while the way still exists, since its directions tell which neighbours to visit.
	// Each loses the direction pointing here, so that it does not lead to a missing way.
	if(ribi_rem) {
		const ribi_t::ribi r = w->get_ribi_unmasked();
		for(int i = 0; i < 4; i++) {
			const ribi_t::ribi d = ribi_t::nsew[i];
			grund_t *to = nullptr;
			if((r & d) && get_neighbour(to, wt, d)) {
				if(weg_t *w2 = to->get_weg(wt)) {
					w2->set_ribi((ribi_t::ribi)(w2->get_ribi_unmasked() & ~ribi_t::backwards[d]));
					to->calc_image();
				}
			}
		}
	}

	// Read now, because the way is deleted two lines on.
	const sint32 price = w->get_desc() ? w->get_desc()->get_price() : 0;
	w->cleanup(nullptr);
	delete_from(this, w);

	// Whichever of two ways went, the other is now in slot 0, so has_way1 stays and has_way2 is
	// cleared. The crossing is therefore looked for from slot 1 on.
	if(flags & has_way2) {
		clear_flag(has_way2);
		if(obj_t *cr = objlist.suche(obj_t::crossing, 1)) {
			cr->cleanup(nullptr);
			delete_from(this, cr);
		}
		if(weg_t *rest = dynamic_cast<weg_t *>(obj_bei(0))) {
			// The crossing's speed cap goes with it.
			rest->set_desc(rest->get_desc());
			rest->count_sign();
		}
	}
	else {
		clear_flag(has_way1);
	}
	calc_image();
	set_flag(dirty);
	window_services().update_minimap_pixel(get_pos().get_2d());
	return price;
}


// keep holds the directions that shall remain; if none do, the way goes with all that hangs on it.
// The ground itself may be replaced and deleted on the way, so a caller must look it up again
// afterwards.
bool grund_t::remove_everything_from_way(player_t *player, waytype_t wt, ribi_t::ribi keep)
{
	weg_t *w = get_weg(wt);
	if(!w) {
		return true;
	}
	const waytype_t t = w->get_waytype();
	// Fetched early, as the booking comes after the way may have been deleted.
	const waytype_t f = w->get_desc() ? w->get_desc()->get_finance_waytype() : t;
	const koord k = pos.get_2d();
	karte_t *welt = karte_t::world;
	sint64 c = 0;

	// A canal on a sloped shore keeps no direction along the slope.
	const bool shore_canal = t == water_wt && welt && pos.z == welt->get_water_hgt(k) && slope != slope_t::flat;
	if(shore_canal) {
		keep &= (ribi_t::ribi)~ribi_t::doppelr[ribi_type(slope)];
	}
	// Directions the way does not have cannot be kept: asking an east-west way to keep only north
	// leaves none, and it is removed.
	keep &= w->get_ribi_unmasked();

	// Runs backwards because deleting shifts the later entries only, and stops at the first slot
	// after the ways, which are handled below.
	for(int i = (int)obj_count() - 1; i >= (int)offsets[flags / has_way1]; i--) {
		obj_t *obj = obj_bei((uint8)i);
		if(!obj) {
			continue;
		}
		switch(obj->get_typ()) {
			case obj_t::roadsign:
				// A sign points along its way; once the way goes, so does it.
				if(obj->get_waytype() == t && keep == ribi_t::none) {
					delete_from(this, obj);
				}
				break;
			// Unlike a road sign, a signal goes even if the way keeps some directions.
			case obj_t::signal:
				if(obj->get_waytype() == t) {
					delete_from(this, obj);
				}
				break;
			case obj_t::wayobj:
				if(keep == ribi_t::none && obj->get_waytype() == t) {
					delete_from(this, obj);
				}
				break;
			// Traffic is cleared from a road on any change, also when part of it remains.
			case obj_t::road_user:
			case obj_t::pedestrian:
				if(t == road_wt) {
					delete_from(this, obj);
				}
				break;
			case obj_t::tunnel:
				if(obj->get_waytype() == t) {
					if(has_two_ways()) {
						// The mouth stays for the other way, and so must this one.
						const weg_t *other = static_cast<const weg_t *>(obj_bei(obj_bei(0) == w ? 1 : 0));
						// With a direction in keep, the test after the loop changes the way
						// instead of removing it.
						keep |= other->get_ribi_unmasked();
						w->calc_image();
					}
					else if(keep == ribi_t::none) {
						obj->cleanup(player);
						delete_from(this, obj);
					}
				}
				break;
			default:
				break;
		}
	}

	if(keep == ribi_t::none) {
		// The price is subtracted, so a way worth 500 is booked as -500. Neighbouring ways lose
		// their direction to here as well.
		c -= weg_entfernen(t, true);
		if(ist_karten_boden() && welt) {
			if(shore_canal) {
				const koord behind = k + koord::from_ribi[ribi_t::backwards[ribi_type(slope)]];
				if(planquadrat_t *sq = welt->access(behind)) {
					if(grund_t *gr = sq->get_kartenboden(); gr && gr->is_water()) {
						gr->calc_image();
					}
				}
			}
			if(ist_tunnel() && !hat_wege()) {
				// The tunnel mouth without a way becomes plain land; that
				// deletes this ground, so nothing of it is touched after.
				objlist.loesche_alle(player, 0);
				planquadrat_t *sq = welt->access(k);
				const koord3d p = pos;
				const slope_t::type s = slope;
				// Booked here because this branch returns before the common booking at the end.
				if(c != 0) {
					player_t::book_construction_costs(player, c, k, f);
				}
				sq->kartenboden_setzen(new boden_t(p, s));
				return true;
			}
		}
	}
	else {
		dbg->message("tool_wayremover()", "change remaining way to ribi %d", keep);
		// Only the directions change; c is still 0, so nothing is booked.
		w->set_ribi(keep);
		calc_image();
	}
	if(c != 0) {
		player_t::book_construction_costs(player, c, k, f);
	}
	return true;
}


// Trees are charged, other ground objects go for free. The setting is negated: at -100 each, three
// trees return 300. The search starts afresh after each deletion, since the list has changed.
sint64 grund_t::remove_trees()
{
	sint64 cost = 0;
	const sint64 per_tree = karte_t::world ? -karte_t::world->get_settings().get_cost_remove_tree() : 0;
	while(obj_t *tree = suche_obj(obj_t::baum)) {
		tree->set_flag(obj_t::dirty);
		delete_from(this, tree);
		cost += per_tree;
	}
	while(obj_t *thing = suche_obj(obj_t::groundobj)) {
		thing->set_flag(obj_t::dirty);
		delete_from(this, thing);
	}
	return cost;
}


// For a way that was never put on the ground: it loses its owner and is marked as off the map
// before its destructor runs.
void grund_t::discard_way(weg_t *weg)
{
	weg->set_owner_nr(PLAYER_UNOWNED);
	weg->set_flag(obj_t::not_on_map);
	delete weg;
}


// Reads one way record and returns a new way that is not yet in the object list. On nullptr the
// record has been read, but there is nothing to add.
weg_t *grund_t::load_way(loadsave_t *file, sint16 id)
{
	const koord k = pos.get_2d();
	switch(id) {
		case road_wt:
			return new strasse_t(file);
		case track_wt: {
			schiene_t *track = new schiene_t(file);
			const way_desc_t *desc = track->get_desc();
			if(desc && desc->get_waytype() == monorail_wt) {
				dbg->warning("grund_t::rdwr()", "converting railroad to monorail at (%i,%i)", k.x, k.y);
				monorail_t *mono = new monorail_t();
				mono->set_desc(desc);
				// Set after the descriptor, since setting a descriptor also resets the speed
				// limit.
				mono->set_max_speed(track->get_max_speed());
				mono->set_ribi(track->get_ribi_unmasked());
				mono->set_owner_nr(track->get_owner_nr());
				discard_way(track);
				return mono;
			}
			return track;
		}
		case water_wt:
			if(file->get_version() >= 87000) {
				return new kanal_t(file);
			}
			else {
				// Old files kept docks as ways.
				uint8 d8 = 0;
				sint16 d16 = 0;
				sint32 d32 = 0;
				// The values are read only to move the file on to the next record.
				file->rdwr_byte(d8);
				file->rdwr_short(d16);
				for(int i = 0; i < 4; i++) {
					file->rdwr_long(d32);
				}
				dbg->message("grund_t::rdwr()", "at (%i,%i) dock ignored", k.x, k.y);
				return nullptr;
			}
		case monorail_wt:
			return new monorail_t(file);
		case maglev_wt:
			return new maglev_t(file);
		case narrowgauge_wt:
			return new narrowgauge_t(file);
		case air_wt:
			return new runway_t(file);
		case tram_wt: {
			schiene_t *tram = new schiene_t(file);
			// A tram record with an ordinary track descriptor gets a tram one for the same speed;
			// if none is found, it keeps what it has.
			if(!tram->get_desc() || tram->get_desc()->get_styp() != type_tram) {
				if(const way_desc_t *d = way_builder_t::weg_search(tram_wt, tram->get_max_speed(), 0, type_tram)) {
					tram->set_desc(d);
				}
			}
			return tram;
		}
		default:
			// Every way record has a length only its class knows: reading
			// on would take way data for objects.
			dbg->fatal("grund_t::rdwr()", "Error while loading game: invalid waytype %i at (%i,%i)", id, k.x, k.y);
	}
}


// Makes the crossing for two loaded ways, unless slot 1 holds a tram track or a crossing is
// already there.
void grund_t::add_loaded_crossing()
{
	if(!has_two_ways()) {
		return;
	}
	weg_t *w1 = dynamic_cast<weg_t *>(obj_bei(0));
	weg_t *w2 = dynamic_cast<weg_t *>(obj_bei(1));
	if(!w1 || !w2 || is_tram(w2) || objlist.suche(obj_t::crossing, 2)) {
		return;
	}
	const crossing_desc_t *cd = crossing_logic_t::get_crossing(w1->get_waytype(), w2->get_waytype(),
		w1->get_max_speed(), w2->get_max_speed(), 0);
	if(!cd) {
		dbg->fatal("crossing_t::crossing_t()", "requested for waytypes %i and %i but nothing defined!",
			(int)w1->get_waytype(), (int)w2->get_waytype());
	}
	const weg_t *second = get_weg(cd->get_waytype(1));
	const uint8 ns = second && (ribi_t::flags[second->get_ribi_unmasked()] & ribi_t::straight_ns) ? 1 : 0;
	crossing_t *cr = new crossing_t(nullptr, pos, cd, ns);
	cr->set_owner_nr(w1->get_owner_nr());
	// Here a lack of room is not fatal: the crossing is dropped and loading goes on.
	if(!obj_add(cr)) {
		cr->set_flag(obj_t::not_on_map);
		delete cr;
	}
}


// Looks only at the first slot after the ways; the cast gives nullptr if that slot is empty or
// holds something else.
depot_t *grund_t::get_depot() const
{
	return dynamic_cast<depot_t *>(obj_bei(offsets[flags / has_way1]));
}

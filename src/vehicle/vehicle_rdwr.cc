// The savegame record of a convoy vehicle ("vehikel_t"), written and read by
// one function, with the conversions older files need.

#include "vehicle.h"
#include "air_vehicle.h"
#include "road_vehicle.h"
#include "water_vehicle.h"

#include <string.h>

#include <algorithm>

#include "../kelfab.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../kelware.h"
#include "../bauer/goods_manager.h"
#include "../bauer/vehikelbauer.h"
#include "../boden/grund.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../descriptor/goods_desc.h"
#include "../descriptor/vehicle_desc.h"
#include "../tpl/vector_tpl.h"
#include "../utils/log.h"


namespace {

// Object type ids go up to 127; the table is indexed by them.
constexpr int LOADER_SLOTS = 128;
// Road vehicles, ships and aircraft are read as such unless a test puts
// another class in; rail vehicles register theirs (rail_vehicle_t::
// register_record_loaders). A slot without a loader makes a convoy record
// that holds such a vehicle fail with "Can't load vehicle type".
struct loader_table_t
{
	vehicle_t::record_loader_t slot[LOADER_SLOTS];
	loader_table_t() : slot()
	{
		slot[obj_t::road_vehicle] = &road_vehicle_t::load_record;
		slot[obj_t::water_vehicle] = &water_vehicle_t::load_record;
		slot[obj_t::air_vehicle] = &air_vehicle_t::load_record;
	}
	vehicle_t::record_loader_t &operator[](int i) { return slot[i]; }
};
loader_table_t loaders;

// More packets than any vehicle can carry: a count above this is a damaged
// file, not cargo.
constexpr sint32 MAX_PACKETS = 1 << 20;

// Type ids of old savegames, before the moving things moved to 64 and up.
obj_t::typ current_type(obj_t::typ type)
{
	switch((int)type) {
		case 32: return obj_t::road_vehicle;
		case 33: return obj_t::rail_vehicle;
		case 34: return obj_t::water_vehicle;
		case 35: return obj_t::air_vehicle;
		case 36: return obj_t::monorail_vehicle;
		default: return type;
	}
}

// The screen delta per step for a direction of travel.
void deltas_of(ribi_t::ribi heading, sint8 &dx, sint8 &dy)
{
	const uint8 d = ribi_t::dirs[heading & ribi_t::all];
	dx = vehicle_base_t::dxdy[2 * d];
	dy = vehicle_base_t::dxdy[2 * d + 1];
}

// A direction stored as a 32-bit number; what is read is held to the four
// direction bits.
void rdwr_direction(loadsave_t *file, ribi_t::ribi &dir)
{
	sint32 l = dir;
	file->rdwr_long(l);
	dir = (ribi_t::ribi)(l & ribi_t::all);
}

// Whether a pixel offset lies inside a tile's diamond.
bool in_diamond(sint32 x, sint32 y)
{
	const sint32 a = x + 2 * y;
	const sint32 b = 2 * y - x;
	return a < 32 && a >= -31 && b >= -31 && b <= 31;
}

}


void vehicle_t::set_record_loader(obj_t::typ type, record_loader_t loader)
{
	if(type >= 0 && type < LOADER_SLOTS) {
		loaders[type] = loader;
	}
}


vehicle_t *vehicle_t::load_from_record(obj_t::typ type, loadsave_t *file, bool is_first, bool is_last)
{
	const obj_t::typ t = current_type(type);
	if(t < 0 || t >= LOADER_SLOTS || loaders[t] == nullptr) {
		return nullptr;
	}
	return loaders[t](file, is_first, is_last);
}


void vehicle_t::rdwr_from_convoi(loadsave_t *file)
{
	file->start_tag("vehikel_t");
	const uint32 version = file->get_version();
	const bool loading = file->is_loading();

	obj_t::rdwr(file);

	if(version >= 101000) {
		koord3d p = get_pos();
		p.rdwr(file);
		if(loading) {
			set_pos(p);
		}
	}

	// An empty vehicle that could carry something stores one empty packet of
	// its freight, so that the freight survives in the file.
	const goods_desc_t *freight = desc ? desc->get_freight_type() : nullptr;
	const bool empty_packet = !loading && cargo.empty() && freight && freight != goods_manager_t::none && desc->get_capacity() > 0;
	sint32 packets = empty_packet ? 1 : (sint32)cargo.get_count();

	sint32 old_height = 0;
	sint32 old_bought = 0;
	if(version < 86006) {
		sint32 l = bought_month;
		file->rdwr_long(l);
		old_bought = l;
		l = step_dx;
		file->rdwr_long(l);
		l = step_dy;
		file->rdwr_long(l);
		file->rdwr_long(old_height);
		file->rdwr_long(way_speed_limit);
		rdwr_direction(file, heading);
		rdwr_direction(file, prev_heading);
		file->rdwr_long(packets);
		l = next_route_index;
		file->rdwr_long(l);
		next_route_index = (uint16)l;
	}
	else {
		file->rdwr_long(bought_month);
		if(version < 99018) {
			sint8 d = step_dx;
			file->rdwr_byte(d);
			d = step_dy;
			file->rdwr_byte(d);
		}
		else {
			file->rdwr_byte(step_in_tile);
			file->rdwr_byte(last_step);
		}
		// The height offset in 1/16 of a height step, from the drawing heights
		// at the current step.
		sint16 h16 = 0;
		if(!loading && env_t::pak_tile_height_step != 0) {
			const sint32 step = env_t::pak_tile_height_step;
			const sint8 h = (sint8)(-step * (get_height_end() * step_in_tile + (256 - step_in_tile) * get_height_start()) / 512);
			h16 = (sint16)(h * 16 / step);
		}
		file->rdwr_short(h16);
		old_height = h16;
		file->rdwr_long(way_speed_limit);
		rdwr_direction(file, heading);
		rdwr_direction(file, prev_heading);
		file->rdwr_long(packets);
		file->rdwr_short(next_route_index);
	}

	// The convoy learns from this mark that the vehicle was heading for a
	// stop; the real convoy is given to the vehicle after loading.
	if(version > 88006) {
		bool target = target_stop.is_bound();
		file->rdwr_bool(target);
		if(loading) {
			convoy = target ? (convoi_t *)1 : nullptr;
		}
	}
	else if(loading) {
		convoy = nullptr;
	}

	if(version < 112009) {
		koord3d ignored = get_pos();
		ignored.rdwr(file);
	}
	if(version < 99005) {
		koord3d ignored = get_pos();
		ignored.rdwr(file);
	}
	next_pos.rdwr(file);

	if(loading) {
		char name[256];
		file->rdwr_str(name, sizeof(name));
		desc = vehicle_builder_t::get_info(name);
		if(desc == nullptr) {
			desc = vehicle_builder_t::get_info(translator::compatibility_name(name));
		}
		if(desc == nullptr) {
			karte_t::add_missing_paks(name, karte_t::MISSING_VEHICLE);
			dbg->warning("vehicle_t::rdwr_from_convoi()", "no vehicle pak for '%s' search for something similar", name);
		}
	}
	else {
		const char *name = desc ? desc->get_name() : "";
		file->rdwr_str(name);
	}

	// The goods packets; read back they stand in reverse order.
	if(loading) {
		if(packets < 0 || packets > MAX_PACKETS) {
			dbg->fatal("vehicle_t::rdwr_from_convoi()", "savegame corrupt: %d goods packets in a vehicle", (int)packets);
		}
		karte_t *welt = karte_t::world;
		for(sint32 i = 0; i < packets && !file->had_short_read(); i++) {
			ware_t ware(file);
			const bool known = ware.get_desc() != nullptr;
			const bool on_map = welt && welt->is_within_limits(ware.get_zielpos());
			if((desc == nullptr || ware.get_menge() > 0) && on_map && known) {
				cargo.insert(ware);
				fabrik_t::update_transit(&ware, true);
			}
			else if(ware.get_menge() > 0) {
				if(known) {
					dbg->error("vehicle_t::rdwr_from_convoi()", "%i of %s to %s ignored!", (int)ware.get_menge(), ware.get_name(),
						ware.get_zielpos().get_str());
				}
				else {
					dbg->error("vehicle_t::rdwr_from_convoi()", "%i of unknown to %s ignored!", (int)ware.get_menge(),
						ware.get_zielpos().get_str());
				}
			}
		}
	}
	else if(empty_packet) {
		ware_t ware(freight);
		ware.set_menge(0);
		ware.set_zielpos(get_pos().get_2d());
		ware.rdwr(file);
	}
	else {
		for(ware_t &ware : cargo) {
			ware.rdwr(file);
		}
	}

	if(version <= 88006) {
		bool ignored = false;
		file->rdwr_bool(ignored);
		file->rdwr_bool(ignored);
	}

	if(version >= 112008) {
		revenue_from.rdwr(file);
	}
	else if(version >= 99015) {
		koord k = revenue_from.get_2d();
		k.rdwr(file);
		if(loading) {
			const planquadrat_t *square = karte_t::world ? karte_t::world->access(k) : nullptr;
			const grund_t *gr = square ? square->get_kartenboden() : nullptr;
			revenue_from = gr ? gr->get_pos() : koord3d::invalid;
		}
	}

	if(version >= 110000) {
		file->rdwr_bool(has_run);
	}
	else if(loading) {
		has_run = false;
	}
	file->end_tag("vehikel_t");

	if(!loading) {
		return;
	}

	// What the record leaves to be derived.
	if(version < 86006) {
		const sint32 starting = karte_t::world ? karte_t::world->get_settings().get_starting_year() : 0;
		const uint32 bits = karte_t::world ? karte_t::world->ticks_per_world_month_bits() : 18;
		bought_month = starting * 12 + (sint32)((uint32)old_bought >> bits);
		dbg->message("vehicle_t::rdwr_from_convoi()", "bought at %i/%i.", (int)(bought_month % 12 + 1), (int)(bought_month / 12));
	}

	deltas_of(heading, step_dx, step_dy);

	if(version >= 99018) {
		// The pakset's diagonal length may have changed since the game was
		// saved: a vehicle at the end of a diagonal stays at its end.
		if(last_step == (uint8)(old_diagonal_vehicle_steps_per_tile - 1)) {
			last_step = (uint8)(diagonal_vehicle_steps_per_tile - 1);
		}
	}
	else {
		// Old files hold pixel offsets: find how far into the tile they are.
		// A damaged height must not overflow: it only ever moves the offset
		// out of the tile.
		const sint64 h = (sint64)old_height * env_t::pak_tile_height_step / 16;
		const sint32 x = xoff;
		const sint32 y = (sint32)std::clamp<sint64>(yoff - h, -1024, 1024);
		sint32 i = 1;
		while(i < 16 && in_diamond(x + i * step_dx, y + i * step_dy)) {
			i++;
		}
		set_xoff((sint8)(x - (17 - i) * step_dx));
		set_yoff((sint8)(y - (17 - i) * step_dy));
		if(step_dx == 0 || step_dy == 0) {
			const sint32 last = (sint32)diagonal_vehicle_steps_per_tile - 1;
			const sint32 back = (uint8)(((i - 1) * last) / 8);
			const sint32 s = last - back;
			last_step = (uint8)last;
			step_in_tile = (uint8)(s < 0 ? 0 : (s > last ? last : s));
		}
		else {
			last_step = 255;
			const sint32 s = 255 - 16 * (i - 1);
			step_in_tile = (uint8)(s > 255 ? 255 : s);
		}
	}

	leading = false;
	last = false;
	uint32 amount = 0;
	sint64 weight = desc ? desc->get_weight() : 0;
	for(const ware_t &ware : cargo) {
		amount += ware.get_menge();
		weight += (sint64)ware.get_menge() * ware.get_desc()->get_weight_per_unit();
	}
	cargo_amount = (uint16)amount;
	if(desc) {
		calc_image();
		gross_weight = (sint32)weight;
	}
}


void vehicle_t::choose_stand_in_kind(const vehicle_desc_t *&last_desc, bool is_first, bool is_last, const char *who,
	uint32 weight, uint32 power, sint32 speed, bool not_obsolete)
{
	if(is_first) {
		last_desc = nullptr;
	}
	if(desc == nullptr) {
		const goods_desc_t *goods = cargo.empty() ? nullptr : cargo.front().get_desc();
		dbg->warning(who, "try to find a fitting vehicle for %s.", goods ? goods->get_name() : "passengers");
		desc = vehicle_builder_t::get_best_matching(get_waytype(), 0, weight, power, speed,
			goods ? goods : goods_manager_t::passengers, not_obsolete, last_desc, is_last);
		if(desc) {
			calc_image();
		}
	}
	if(desc) {
		last_desc = desc;
	}
}

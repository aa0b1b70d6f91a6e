// The private cars that cities put on their roads: the registry of their
// kinds and the list of those on the roads at the current date, creation,
// the per-frame step, the tile change, the planning of the tiles ahead and
// the savegame records.

#include "private_car.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "../kelmesg.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../boden/grund.h"
#include "../boden/wege/strasse.h"
#include "../dataobj/crossing_logic.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/settings.h"
#include "../dataobj/translator.h"
#include "../descriptor/citycar_desc.h"
#include "../descriptor/roadsign_desc.h"
#include "../obj/roadsign.h"
#include "../utils/cbuffer.h"
#include "../utils/kelrandom.h"
#include "../utils/log.h"
#include "../utils/palette.h"
#include "../kelconvoi.h"
#include "road_vehicle.h"
#include "way_neighbour.h"

desc_registry_t<const citycar_desc_t> private_car_t::desc_table("citycar");
weighted_vector_tpl<const citycar_desc_t *> private_car_t::liste_timeline;
weighted_vector_tpl<koord3d> private_car_t::poslist;

namespace {

// A game month at the default month length, in milliseconds.
constexpr sint64 MONTH_MS = 1 << 20;
// City cars belong to the public company, the world's company slot 1.
constexpr uint8 PUBLIC_COMPANY_NR = 1;
// The colour of the traffic-jam news.
constexpr uint8 JAM_NEWS_COLOUR = 155;
// The largest weight of one candidate tile: the weights of a tile's four
// exits still add up within 32 bits.
constexpr sint64 MAX_ROUTE_WEIGHT = 0x3FFFFFFF;

[[gnu::always_inline]] inline grund_t *ground_at(const koord3d &k)
{
	return karte_t::world ? karte_t::world->lookup(k) : nullptr;
}

// The road on a ground, as first or second way.
strasse_t *road_of(const grund_t *gr)
{
	return gr ? static_cast<strasse_t *>(gr->get_weg(road_wt)) : nullptr;
}

// The direction from one tile to the neighbouring one.
ribi_t::ribi dir_between(const koord3d &from, const koord3d &to)
{
	return ribi_typ_intern((sint16)(to.x - from.x), (sint16)(to.y - from.y));
}

bool is_clockwise_turn(ribi_t::ribi from, ribi_t::ribi to)
{
	return from != ribi_t::none && to == ribi_t::rotate90(from);
}

bool is_counter_clockwise_turn(ribi_t::ribi from, ribi_t::ribi to)
{
	return to != ribi_t::none && from == ribi_t::rotate90(to);
}

ribi_t::ribi counter_clockwise(ribi_t::ribi r)
{
	return (ribi_t::ribi)(((r >> 1) | (r << 3)) & ribi_t::all);
}

// Speeds of ways are km/h; city cars count in internal units.
// A way's speed is never negative: unsigned, the division by 80 is the
// cheaper one.
sint32 kmh_to_units(uint16 kmh)
{
	return (sint32)((uint32)kmh * 1024u / 80u);
}

sint32 units_to_kmh(sint32 units)
{
	return (units * 5 + 31) / 64;
}

}


// ---------------------------------------------------------------------------
// The registry of kinds

bool private_car_t::register_desc(citycar_desc_t *desc)
{
	desc_table.enter(desc);
	return true;
}


bool private_car_t::successfully_loaded()
{
	if(desc_table.empty()) {
		dbg->message("private_car_t", "No citycars found - feature disabled");
	}
	return true;
}


void private_car_t::build_timeline_list(karte_t *welt)
{
	liste_timeline.clear();

	const uint32 month_now = welt->get_current_month();
	const bool use_timeline = welt->get_settings().get_use_timeline() != 0;

	vector_tpl<const citycar_desc_t *> selected(desc_table.get_count());
	for(const auto &entry : desc_table) {
		const citycar_desc_t *info = entry.value;
		if(!use_timeline || (info->get_intro_date() <= month_now && month_now < info->get_retire_date())) {
			selected.insert_ordered(info, [](const citycar_desc_t *a, const citycar_desc_t *b) {
				if(a->get_intro_date() != b->get_intro_date()) {
					return a->get_intro_date() < b->get_intro_date();
				}
				if(a->get_speed() != b->get_speed()) {
					return a->get_speed() < b->get_speed();
				}
				return strcmp(a->get_name(), b->get_name()) < 0;
			});
		}
	}

	liste_timeline.resize(selected.get_count());
	for(const citycar_desc_t *info : selected) {
		liste_timeline.append(info, info->get_chance());
	}
}


void private_car_t::reset()
{
	desc_table.reset();
	liste_timeline.clear();
}


// ---------------------------------------------------------------------------
// Road users

road_user_t::road_user_t() : vehicle_base_t(), pending_distance(0), time_to_live(0)
{
}


road_user_t::road_user_t(grund_t *gr, uint32 r) : vehicle_base_t(gr->get_pos()), pending_distance(r), time_to_live(0)
{
	// The first direction the road leads in with a road ground beyond it,
	// from the drawn one on round the four.
	const ribi_t::ribi road_dirs = gr->get_weg_ribi(road_wt);
	const uint8 first = (uint8)(r % 4);
	uint8 chosen = first;
	grund_t *to = nullptr;
	for(uint8 i = 0; i < 4; i++) {
		const uint8 d = (uint8)((first + i) % 4);
		if((road_dirs & ribi_t::nsew[d]) && (to = neighbour_on_way(gr, road_wt, ribi_t::nsew[d])) != nullptr) {
			chosen = d;
			break;
		}
	}
	set_off(to, first, chosen);
}


void road_user_t::set_off(const grund_t *to, uint8 first, uint8 chosen)
{
	// Deltas per step and the entry offsets at the edge opposite to the
	// heading, in the order of ribi_t::nsew.
	static const sint8 start[4][4] = {
		{ 2, -1, -16, 8 },   // north
		{ -2, 1, 16, -8 },   // south
		{ 2, 1, -16, -8 },   // east
		{ -2, -1, 16, 8 },   // west
	};
	if(to) {
		next_pos = to->get_pos();
	}
	else {
		// Off the map there is no surface to aim at.
		const koord beside = pos.get_2d() + koord::nsew[first];
		const planquadrat_t *square = karte_t::world ? karte_t::world->access(beside) : nullptr;
		const grund_t *surface = square ? square->get_kartenboden() : nullptr;
		next_pos = surface ? surface->get_pos() : koord3d::invalid;
	}
	heading = ribi_t::nsew[chosen];
	step_dx = start[chosen][0];
	step_dy = start[chosen][1];
	set_xoff(start[chosen][2]);
	set_yoff(start[chosen][3]);
	if(karte_t::world) {
		set_owner(karte_t::world->get_public_player());
	}
}


road_user_t::~road_user_t()
{
	mark_image_dirty(get_image(), 0);
}


void road_user_t::show_info()
{
	if(env_t::road_user_info) {
		obj_t::show_info();
	}
}


void road_user_t::finish_rd()
{
	calc_height(nullptr);
	calc_image();
}


void road_user_t::rdwr(loadsave_t *file)
{
	file->start_tag("verkehrsteilnehmer_t");
	const uint32 version = file->get_version();
	const bool loading = file->is_loading();
	const bool pixel_offsets = version <= 99017;

	// Files of old versions hold pixel offsets instead of steps.
	const sint8 saved_xoff = get_xoff();
	const sint8 saved_yoff = get_yoff();
	sint16 hoff = get_hoff(1);
	if(!loading && pixel_offsets) {
		set_xoff((sint8)(get_xoff() + step_dx * (step_in_tile / 16)));
		set_yoff((sint8)(get_yoff() + step_dy * (step_in_tile / 16) + hoff));
	}

	obj_t::rdwr(file);

	if(!loading && pixel_offsets) {
		set_xoff(saved_xoff);
		set_yoff(saved_yoff);
	}

	sint32 dir = heading;
	if(version > 86005) {
		if(version <= 99004) {
			sint32 ignored = 0;
			file->rdwr_long(ignored);
		}
		file->rdwr_long(pending_distance);
		if(version > 99017) {
			file->rdwr_byte(step_in_tile);
			file->rdwr_byte(last_step);
		}
		else {
			file->rdwr_byte(step_dx);
			file->rdwr_byte(step_dy);
		}
		file->rdwr_long(dir);
		if(version >= 99005 && version <= 99016) {
			sint8 h = (sint8)hoff;
			file->rdwr_byte(h);
			hoff = h;
		}
		else {
			file->rdwr_short(hoff);
		}
	}
	else {
		sint32 ignored = 0;
		file->rdwr_long(ignored);
		file->rdwr_long(ignored);
		file->rdwr_long(pending_distance);
		sint32 dx = step_dx;
		sint32 dy = step_dy;
		file->rdwr_long(dx);
		file->rdwr_long(dy);
		file->rdwr_long(dir);
		sint32 h = hoff;
		file->rdwr_long(h);
		if(loading) {
			step_dx = (sint8)dx;
			step_dy = (sint8)dy;
			hoff = (sint16)std::clamp<sint32>(h, INT16_MIN, INT16_MAX);
		}
	}
	if(loading) {
		heading = (ribi_t::ribi)(dir & ribi_t::all);
	}

	next_pos.rdwr(file);

	if(version >= 89005) {
		file->rdwr_long(time_to_live);
	}
	file->end_tag("verkehrsteilnehmer_t");

	if(loading) {
		if(version > 86005) {
			const uint8 d = ribi_t::dirs[heading & ribi_t::all];
			step_dx = dxdy[2 * d];
			step_dy = dxdy[2 * d + 1];
		}
		if(pixel_offsets) {
			// How many 16-step moves from the stored offsets lead out of the
			// tile; the offsets go back to the tile's entry by the others.
			const sint32 x = get_xoff();
			const sint32 y = get_yoff() - hoff;
			auto leaves = [](sint32 px, sint32 py) {
				const sint32 a = px + 2 * py;
				const sint32 b = 2 * py - px;
				return a < -31 || a > 31 || b < -31 || b > 31;
			};
			sint32 i = 0;
			while(i < 16 && !leaves(x + i * step_dx, y + i * step_dy)) {
				i++;
			}
			set_xoff((sint8)std::clamp<sint32>(x - (16 - i) * step_dx, INT8_MIN, INT8_MAX));
			set_yoff((sint8)std::clamp<sint32>(y - (16 - i) * step_dy, INT8_MIN, INT8_MAX));
			if(step_dx != 0 && step_dy != 0) {
				step_in_tile = (uint8)(255 - 16 * i);
				last_step = 255;
			}
			else {
				step_in_tile = (uint8)std::min<sint32>(128 - 16 * i, 127);
				last_step = 128;
			}
		}
		if(time_to_live < 1) {
			time_to_live = 1;
		}
	}
	pending_distance &= 0xFFFF;
}


// ---------------------------------------------------------------------------
// City cars: creation and destruction

uint8 private_car_t::ring_size()
{
	const uint32 n = karte_t::world ? karte_t::world->get_settings().get_citycar_max_look_forward() : 15;
	return (uint8)std::clamp<uint32>(n, 1, RING_SLOTS);
}


uint8 private_car_t::idx_in_scope(uint8 index, sint32 offset)
{
	return idx_in_ring(index, offset, ring_size());
}


const koord3d &private_car_t::get_ring_slot(uint32 slot) const
{
	if(slot >= route_ring.get_count()) {
		dbg->fatal("private_car_t::route_ring", "%s: index out of bounds: %i not in 0..%d", "koord3d", (int)slot,
			(int)route_ring.get_count() - 1);
	}
	return route_ring[slot];
}


koord3d &private_car_t::ring_slot(uint32 slot)
{
	return const_cast<koord3d &>(static_cast<const private_car_t *>(this)->get_ring_slot(slot));
}


void private_car_t::book_private_car(sint64 amount)
{
	if(karte_t::world) {
		karte_t::world->buche(amount, karte_t::WORLD_CITYCARS);
	}
}


void private_car_t::clear_ring()
{
	ring_planned = 0;
	route_ring.clear();
	for(uint32 i = 0; i < RING_SLOTS; i++) {
		route_ring.append(koord3d::invalid);
	}
}


private_car_t::private_car_t(grund_t *gr, koord /*target*/) : road_user_t(gr, kelrand(65535))
{
	if(!liste_timeline.empty()) {
		desc = pick_any_weighted(liste_timeline);
	}
	clear_ring();
	route_ring[0] = next_pos;

	const sint64 life = karte_t::world ? (sint64)karte_t::world->get_settings().get_default_citycar_life() * MONTH_MS : 36 * MONTH_MS;
	time_to_live = (sint32)std::min<sint64>(life, INT32_MAX);
	overtaker_speed = 0;

	calc_image();
	calc_disp_lane();
	book_private_car(1);
}


private_car_t::private_car_t(loadsave_t *file) : road_user_t()
{
	clear_ring();
	rdwr(file);
	overtaker_speed = 0;
	calc_disp_lane();
	if(desc && karte_t::world) {
		karte_t::world->get_sync_list_main().add(this);
	}
	book_private_car(1);
}


private_car_t::~private_car_t()
{
	if(crossing_logic_t *logic = crossing_logic_on(ground_at(pos))) {
		logic->release_crossing(this);
	}
	unreserve_all_tiles();
	// The frame list that is deleting the car takes it out itself; in every
	// other case the car must not stay in it, whatever its life time.
	if(karte_t::world) {
		karte_t::world->get_sync_list_main().remove(this);
	}
	book_private_car(-1);
}


void private_car_t::calc_disp_lane()
{
	const bool left = karte_t::world && karte_t::world->get_settings().get_drive_left();
	const ribi_t::ribi mask = left ? (ribi_t::north | ribi_t::east) : (ribi_t::south | ribi_t::west);
	draw_lane = (heading & mask) ? 1 : 3;
}


void private_car_t::calc_image()
{
	image = desc ? desc->get_image_id(ribi_t::dirs[heading & ribi_t::all]) : NO_IMAGE;
	image_heading = heading;
}


void private_car_t::unreserve_all_tiles()
{
	for(const koord3d &k : reserved_tiles) {
		if(strasse_t *road = road_of(ground_at(k))) {
			road->unreserve(this);
		}
	}
	reserved_tiles.clear();
}


void private_car_t::info(cbuffer_t &buf) const
{
	const sint32 top = desc ? desc->get_speed() : 0;
	buf.printf(translator::translate("%s\nspeed %i\nmax_speed %i\ndx:%i dy:%i"),
		desc ? translator::translate(desc->get_name()) : "", (int)units_to_kmh(current_speed), (int)units_to_kmh(top),
		(int)step_dx, (int)step_dy);
}


void private_car_t::rotate90()
{
	vehicle_base_t::rotate90();
	const sint16 y_size = karte_t::world ? (sint16)(karte_t::world->get_size().y - 1) : 0;
	const uint8 n = ring_size();
	for(uint8 i = 0; i < n; i++) {
		if(route_ring[i] != koord3d::invalid) {
			route_ring[i].rotate90(y_size);
		}
	}
	for(koord3d &k : reserved_tiles) {
		k.rotate90(y_size);
	}
	previous_pos.rotate90(y_size);
	ring_planned = 0;
	coast_road = nullptr;
	coast_speed = 0;
	calc_disp_lane();
	// The image follows the turned heading at once, not only at the next
	// hop: a standing car may not hop for a long time. A car hidden in a
	// tunnel portal stays hidden; its next move decides.
	if(image != NO_IMAGE) {
		calc_image();
	}
}


// ---------------------------------------------------------------------------
// Driving

sync_result private_car_t::sync_step(uint32 delta_t)
{
	time_to_live -= (sint32)delta_t;
	if(time_to_live <= 0) {
		return SYNC_DELETE;
	}
	if(current_speed > 0) [[likely]] {
		if(!coasting()) {
			return accelerate_frame(delta_t);
		}
		// At the cap and within the tile: the drive only counts the steps,
		// as do_drive would.
		const uint32 distance = pending_distance + delta_t * current_speed;
		const uint32 steps = distance >> 12;
		if(steps != 0 && !recalc_height && get_flag(obj_t::dirty) && (uint32)step_in_tile + steps <= last_step) {
			step_in_tile = (uint8)(step_in_tile + steps);
			pending_distance = distance & 4095;
			return SYNC_OK;
		}
		return drive_frame(delta_t);
	}
	// Standing between two retries: the wait only counts.
	const uint32 jam = jam_time + delta_t;
	if((jam_time ^ jam) < 1024) {
		jam_time = jam;
		pending_distance = 0;
		return SYNC_OK;
	}
	return standing_frame(delta_t);
}


sync_result private_car_t::drive_frame(uint32 delta_t)
{
	return drive_at_speed(delta_t);
}


sync_result private_car_t::accelerate_frame(uint32 delta_t)
{
	accelerate_on_ground(delta_t);
	return drive_at_speed(delta_t);
}


sync_result private_car_t::standing_frame(uint32 delta_t)
{
	wait_frame(delta_t);
	return time_to_live <= 0 ? SYNC_DELETE : SYNC_OK;
}


sync_result private_car_t::drive_at_speed(uint32 delta_t)
{
	pending_distance += delta_t * current_speed;
	const uint32 driven = do_drive(pending_distance);
	pending_distance = driven < pending_distance ? pending_distance - driven : 0;
	return time_to_live <= 0 ? SYNC_DELETE : SYNC_OK;
}


bool private_car_t::coasting() const
{
	// A car that yields has no coast_speed (see yield_lane_space).
	return current_speed == coast_speed && coast_way_changes == weg_t::get_way_changes()
		&& coast_road->get_max_speed() == coast_limit;
}


void private_car_t::accelerate_on_ground(uint32 delta_t)
{
	coast_speed = 0;
	const strasse_t *road;
	if(coast_road != nullptr && coast_way_changes == weg_t::get_way_changes()) {
		// The road seen on this tile still stands, and with it its ground.
		road = coast_road;
	}
	else {
		grund_t *gr = ground_at(pos);
		road = road_of(gr);
		if(road == nullptr) {
			coast_road = nullptr;
			if(gr) {
				accelerate(gr, delta_t);
			}
			return;
		}
		know_road(road);
	}
	if(yield_end != -1) {
		accelerate_with(road, delta_t);
		return;
	}
	// accelerate_with's sums for a car that does not yield, with the road's
	// limit read once (nothing writes it meanwhile): a speed below the cap
	// rises by the frame's share of the top speed, held to the cap; at or
	// above the cap it is the cap. All terms are unsigned.
	const uint32 top = desc ? desc->get_speed() : START_SPEED;
	const uint16 kmh = road->get_max_speed();
	const uint32 cap = std::min(top, (uint32)kmh * 1024u / 80u);
	if(current_speed < cap) {
		const uint64 speed = (uint64)current_speed + (((uint64)delta_t * top) >> 12);
		current_speed = (uint16)std::min<uint64>(speed, cap);
	}
	else {
		current_speed = (uint16)cap;
	}
	// At the cap: the next frames keep the speed as long as the cap stays.
	if(current_speed == cap) {
		coast_speed = current_speed;
		coast_limit = kmh;
	}
}


inline const strasse_t *private_car_t::road_here() const
{
	if(coast_road != nullptr && coast_way_changes == weg_t::get_way_changes()) {
		return coast_road;
	}
	return road_of(ground_at(pos));
}


void private_car_t::know_road(const strasse_t *road)
{
	coast_road = road;
	coast_way_changes = weg_t::get_way_changes();
}


void private_car_t::wait_frame(uint32 delta_t)
{
	const uint32 old = jam_time;
	jam_time += delta_t;
	if((old ^ jam_time) >= 1024) {
		if(hop_check()) {
			jam_time = 0;
			current_speed = START_SPEED;
		}
		else if(karte_t::world) {
			// One message per car, at the first retry after its waiting
			// passed a month. Retries come once per 1024-ms block, so the
			// month is looked for among the blocks since the last one: a
			// test of the frame's own interval would miss it whenever the
			// frame times add up to the month exactly.
			const uint32 month_block = karte_t::world->ticks_per_world_month() >> 10;
			if((old >> 10) <= month_block && month_block < (jam_time >> 10)) {
				karte_t::world->get_message()->add_message(translator::translate("To heavy traffic\nresults in traffic jam.\n"),
					pos.get_2d(), message_t::news_traffic_jam, specialcolormap_all_day[JAM_NEWS_COLOUR], NO_IMAGE);
			}
		}
	}
	pending_distance = 0;
}


sint32 private_car_t::get_speed_limit(const grund_t *gr) const
{
	const sint32 top = desc ? desc->get_speed() : START_SPEED;
	const strasse_t *road = road_of(gr);
	return road ? kmh_to_units(road->get_max_speed()) : top;
}


void private_car_t::calc_current_speed(grund_t *gr, uint32 delta_t)
{
	accelerate(gr, delta_t);
}


void private_car_t::accelerate(grund_t *gr, uint32 delta_t)
{
	accelerate_with(road_of(gr), delta_t);
}


void private_car_t::accelerate_with(const strasse_t *road, uint32 delta_t)
{
	const sint32 top = desc ? desc->get_speed() : START_SPEED;
	const sint32 limit = road ? kmh_to_units(road->get_max_speed()) : top;
	const sint32 cap = std::min(top, limit);
	if(current_speed >= cap && yield_end == -1) {
		// At the cap or above it (on a slower road now): speeding up
		// cannot pass it, so the speed is the cap.
		current_speed = (uint16)std::max(cap, 0);
		return;
	}
	sint64 speed = std::min<sint64>(top, (sint64)current_speed + ((sint64)delta_t * top) / 4096);
	speed = std::min<sint64>(speed, limit);
	if(yield_end != -1 && speed > std::min(top, limit) - 256) {
		// Slow down, but keep moving: a speed of 0 would mean waiting.
		speed = std::max<sint64>(speed - 192, 1);
	}
	current_speed = (uint16)std::max<sint64>(speed, 0);
}


grund_t *private_car_t::hop_check()
{
	grund_t *gr = ground_at(next_pos);
	const strasse_t *road = road_of(gr);
	if(road == nullptr) {
		time_to_live = 0;
		return nullptr;
	}

	// The ring's size and its slot after next_pos, for the reroute test
	// and the plan.
	const uint8 n = ring_size();
	const uint8 first = idx_in_ring(ring_index, 1, n);
	const bool reroute = rerouting_needed_from(road, first);
	if(reroute) {
		lane_affinity = 0;
		yield_end = -1;
	}
	plan_ring(reroute, { gr, road, false }, n, first);

	if(!ist_weg_frei(gr)) {
		unreserve_all_tiles();
		current_speed = 0;
		return nullptr;
	}
	jam_time = 0;
	current_speed = std::max(current_speed, START_SPEED);
	return gr;
}


void private_car_t::hop(grund_t *gr)
{
	leave_tile();

	// The ring's storage holds every slot below the ring size.
	const uint8 after = idx_in_scope(ring_index, 1);
	const koord3d next = route_ring[after];
	if(next != pos) {
		// Two tiles ahead: a curve is driven as a diagonal.
		heading = calc_set_direction(pos, next);
	}
	else {
		// Turning back on the spot.
		heading = calc_set_direction(next_pos, next);
		last_step = 0;
	}
	// The image follows from the kind and the heading: a car that goes on
	// in the heading its image was made for keeps it (a portal's hidden
	// image is made anew).
	if(heading != image_heading || image == NO_IMAGE) {
		calc_image();
	}

	previous_pos = pos;
	if(next_pos != pos) {
		mark_image_dirty(get_image(), 0);
	}
	set_pos(next_pos);

	// The ring's storage holds every slot an index can name but 255, which
	// the bounds check of the ring's slots refuses.
	if(ring_index < RING_SLOTS) [[likely]] {
		route_ring[ring_index] = koord3d::invalid;
	}
	else {
		ring_slot(ring_index) = koord3d::invalid;
	}
	ring_index = after;
	// The known planned slots now start one further on; the slot just
	// cleared is the last of the ring's order.
	ring_planned = ring_planned > 0 ? (uint8)(ring_planned - 1) : (uint8)0;
	next_pos = route_ring[ring_index];

	enter_tile(gr);

	// Only a ground with two ways holds a level crossing.
	if(gr->has_two_ways()) {
		if(crossing_logic_t *logic = crossing_logic_on(gr)) {
			logic->add_to_crossing(this);
		}
	}
}


// ---------------------------------------------------------------------------
// Planning the tiles ahead

inline void private_car_t::start_plan(plan_t &plan, uint8 n, uint8 first) const
{
	plan.n = n;
	plan.first = first;
	plan.second = first + 1 == n ? 0 : (uint8)(first + 1);
	plan.top = desc ? desc->get_speed() : START_SPEED;
	plan.weights = karte_t::world->get_settings().get_citycar_routing_param();
	plan.at = { nullptr, nullptr, false };
	plan.dirs_slot = 255;
	plan.dirs_back = ribi_t::none;
	plan.dirs_came = ribi_t::none;
	plan.keep_candidates = false;
}


void private_car_t::plan_ring(bool reroute, planned_ground_t at, uint8 n, uint8 first)
{
	if(karte_t::world == nullptr) {
		// No ground to plan on: every slot would find no tile.
		return;
	}
	// Slots below the ring size always lie within the ring's storage.
	koord3d *ring = &route_ring[0];
	plan_t plan;
	start_plan(plan, n, first);
	plan.at = at;
	uint8 slot = plan.first;
	uint8 left = (uint8)(n - 1);
	// The slots from first on that are planned once this plan is done.
	uint8 planned = 0;
	if(!reroute && ring_planned_size == n && ring_planned > 0) {
		// Slots known planned need no look: the loop would pass over them.
		planned = std::min<uint8>(ring_planned, left);
		left = (uint8)(left - planned);
		const uint32 s = (uint32)plan.first + planned;
		slot = (uint8)(s >= n ? s - n : s);
	}
	for(; left > 0; left--) {
		// Most slots are planned: their x alone tells them from the
		// unplanned mark.
		if(reroute || (ring[slot].x == koord3d::invalid.x && ring[slot] == koord3d::invalid)) {
			if(!choose_tile(slot, plan, ring[slot])) {
				break;
			}
		}
		planned++;
		slot = slot + 1 == n ? 0 : (uint8)(slot + 1);
	}
	ring_planned = planned;
	ring_planned_size = n;
}


bool private_car_t::is_rerouting_needed() const
{
	return rerouting_needed_from(road_of(ground_at(next_pos)), idx_in_scope(ring_index, 1));
}


bool private_car_t::rerouting_needed_from(const strasse_t *road, uint8 first) const
{
	const koord3d &next = route_ring[first];
	if(next == koord3d::invalid) {
		return false;
	}
	if(road == nullptr) {
		return false;
	}
	// A car stuck at a junction (or dead end) tries another way in every
	// other 1024-ms window. A driving car has no jam time: its exits need
	// not be worked out.
	if(jam_time >= 2048 && (jam_time & 1024) == 0) {
		const ribi_t::ribi exits = (ribi_t::ribi)(road->get_ribi() & ~dir_between(next_pos, pos));
		if(!ribi_t::is_single(exits)) {
			return true;
		}
	}
	if((road->get_ribi() & dir_between(next_pos, next)) == 0) {
		return true;
	}
	const strasse_t *next_road = road_of(ground_at(next));
	return next_road == nullptr || next_road->get_citycar_no_entry();
}


koord3d private_car_t::find_destination(uint8 slot)
{
	return find_destination_in(slot, ring_size());
}


koord3d private_car_t::find_destination_in(uint8 slot, uint8 n)
{
	if(karte_t::world == nullptr) {
		return koord3d::invalid;
	}
	plan_t plan;
	start_plan(plan, n, idx_in_ring(ring_index, 1, n));
	plan.keep_candidates = true;
	koord3d chosen = koord3d::invalid;
	return choose_tile(slot, plan, chosen) ? chosen : koord3d::invalid;
}


namespace {

// idx_in_ring(index, -back, n) without the divisions where index lies in
// the ring.
uint8 ring_back(uint8 index, uint8 back, uint8 n)
{
	if(index >= n) {
		return private_car_t::idx_in_ring(index, -(sint32)back, n);
	}
	sint32 i = (sint32)index - back;
	while(i < 0) {
		i += n;
	}
	return (uint8)i;
}

}


namespace {

// way_neighbour(gr, road_wt, flat, dir) and the road there, which the flat
// case reads once for both: a ground other than water answers for its
// road's directions from that road. False where no road ground is found.
// flat_land tells whether the ground found is known to be flat land (found
// by the flat case).
[[gnu::always_inline]] inline bool road_neighbour(const grund_t *gr, bool flat, ribi_t::ribi dir, grund_t *&to,
	const strasse_t *&to_road, bool &flat_land)
{
	if(flat) {
		// koord::from_ribi[dir] for a single direction.
		const koord step((sint16)((dir & ribi_t::east) ? 1 : (dir & ribi_t::west) ? -1 : 0),
			(sint16)((dir & ribi_t::south) ? 1 : (dir & ribi_t::north) ? -1 : 0));
		const planquadrat_t *square = karte_t::world->access(gr->get_pos().get_2d() + step);
		if(square == nullptr) {
			return false;
		}
		grund_t *t = square->get_boden_in_hoehe(gr->get_pos().z);
		if(t && t->get_grund_hang() == slope_t::flat && t->get_weg_hang() == slope_t::flat) {
			const strasse_t *r = road_of(t);
			// ribi_t::backwards[dir] for a single direction.
			const ribi_t::ribi back = (ribi_t::ribi)(((dir >> 2) | (dir << 2)) & ribi_t::all);
			if(r && (r->get_ribi_unmasked() & back) && !t->is_water()) {
				to = t;
				to_road = r;
				flat_land = true;
				return true;
			}
		}
	}
	grund_t *t = nullptr;
	if(!gr->get_neighbour(t, road_wt, dir)) {
		return false;
	}
	to = t;
	to_road = road_of(t);
	flat_land = false;
	return to_road != nullptr;
}

}


bool private_car_t::choose_tile(uint8 slot, plan_t &plan, koord3d &chosen)
{
	const uint8 n = plan.n;
	const uint8 first = plan.first;
	const uint8 second = plan.second;
	const uint16 top = plan.top;
	const settings_t::citycar_routing_param_t &weights = plan.weights;
	planned_ground_t &at = plan.at;
	// The ring holds RING_SLOTS slots, and the slots before stay below n.
	const koord3d *ring = &route_ring[0];
	uint8 back1, back2, back3;
	if(slot < n) {
		// A plan's slots lie in the ring: one step back at a time.
		back1 = slot > 0 ? (uint8)(slot - 1) : (uint8)(n - 1);
		back2 = back1 > 0 ? (uint8)(back1 - 1) : (uint8)(n - 1);
		back3 = back2 > 0 ? (uint8)(back2 - 1) : (uint8)(n - 1);
	}
	else {
		back1 = ring_back(slot, 1, n);
		back2 = ring_back(slot, 2, n);
		back3 = ring_back(slot, 3, n);
	}
	const koord3d cur = ring[back1];
	const koord3d prev = slot == first ? pos : ring[back2];
	// The choice of the slot before, in this plan, chose cur from prev and
	// knows the directions between them (its tiles are neighbours or the
	// same tile, so the way back is the way there reversed).
	const bool dirs_known = plan.dirs_slot == back1;
	plan.dirs_slot = 255;

	const grund_t *gr;
	const strasse_t *road;
	bool flat_land = false;
	if(at.gr && at.gr->get_pos() == cur) {
		gr = at.gr;
		road = at.road;
		flat_land = at.flat_land;
	}
	else {
		gr = ground_at(cur);
		road = road_of(gr);
	}
	at = { nullptr, nullptr, false };
	if(road == nullptr) {
		return false;
	}
	const ribi_t::ribi back = dirs_known ? plan.dirs_back : dir_between(cur, prev);
	// The way from prev to cur: back reversed.
	const ribi_t::ribi b = ribi_t::reverse_single(back);
	const ribi_t::ribi dirs = road->get_ribi();
	if(dirs == ribi_t::none || dirs == back) {
		// A dead end: the car turns back.
		if(prev == koord3d::invalid) {
			return false;
		}
		chosen = prev;
		plan.dirs_slot = slot;
		plan.dirs_back = b;
		plan.dirs_came = b;
		return true;
	}

	// The way onto prev from the tile before it, for the test of turning
	// twice the same way.
	ribi_t::ribi a;
	if(dirs_known) {
		a = plan.dirs_came;
	}
	else {
		const koord3d p2 = slot == first ? previous_pos : slot == second ? pos : ring[back3];
		a = p2 == koord3d::invalid ? (ribi_t::ribi)ribi_t::none : dir_between(p2, prev);
	}
	// The way the car comes onto the tile chosen: from cur, known where prev is.
	const ribi_t::ribi came_next = prev == koord3d::invalid ? (ribi_t::ribi)ribi_t::none : b;

	// The candidates' grounds, roads and start weights (the sum of the
	// weights before each), in the order of ribi_t::nsew; a weighted
	// vector of them would hold the same.
	const grund_t *cand_ground[4];
	const strasse_t *cand_road[4];
	ribi_t::ribi cand_back[4];
	bool cand_flat_land[4];
	uint32 cand_start[4];
	uint32 sum = 0;
	uint8 cands = 0;
	// What neighbour_on_way asks of cur's ground, once for all exits: the
	// road's unmasked directions, which hold dirs, on land; none on water.
	// Ground known to be flat land need not be asked.
	const ribi_t::ribi allowed = flat_land || !gr->is_water() ? (ribi_t::ribi)(dirs & ~back) : (ribi_t::ribi)ribi_t::none;
	const bool flat = flat_land || (gr->get_grund_hang() == slope_t::flat && gr->get_weg_hang() == slope_t::flat);
	// Whether the car came round a corner to cur (clockwise or not); a
	// second turn the same way is around the block.
	const bool came_clockwise = is_clockwise_turn(a, b);
	const bool came_counter_clockwise = is_counter_clockwise_turn(a, b);
	const ribi_t::ribi clockwise_of_b = ribi_t::rotate90(b);
	// A single exit is the only candidate: the choice among one draws when
	// its weight is 2 or more and takes it whatever the draw gives, so where
	// a crowded tile's weight is 2 or more too, crowding changes nothing.
	const bool lone_exit = !plan.keep_candidates && ribi_t::is_single(allowed) && weights.weight_crowded >= 2;
	// One exit c, a constant in each of the four copies, so that its turns,
	// its way back and its offset are worked out while compiling.
	auto exit_to = [&](auto exit) __attribute__((always_inline)) {
		constexpr ribi_t::ribi c = decltype(exit)::value;
		if((allowed & c) == 0) {
			return;
		}
		grund_t *to;
		const strasse_t *to_road;
		bool to_flat_land;
		if(!road_neighbour(gr, flat, c, to, to_road, to_flat_land)) {
			return;
		}
		if(to_road->has_sign()) {
			if(const roadsign_t *rs = static_cast<const roadsign_t *>(to->suche_obj(obj_t::roadsign))) {
				if(const roadsign_desc_t *sd = rs->get_desc()) {
					if(sd->get_min_speed() > top) {
						return;
					}
					if(sd->is_private_way() && ((rs->get_ticks_ns() | (rs->get_ticks_ew() << 8)) & (1u << PUBLIC_COMPANY_NR)) == 0) {
						return;
					}
				}
			}
		}
		if(to_road->get_citycar_no_entry()) {
			return;
		}
		const ribi_t::ribi to_dirs = to_road->get_ribi();
		constexpr ribi_t::ribi towards_cur = (ribi_t::ribi)(((c >> 2) | (c << 2)) & ribi_t::all);
		if(to_road->get_overtaking_mode() <= oneway_mode && ribi_t::is_single(to_dirs) && to_dirs == towards_cur) {
			return;
		}

		// is_clockwise_turn(b, c) and is_counter_clockwise_turn(b, c).
		constexpr ribi_t::ribi clockwise_of_c = (ribi_t::ribi)(((c << 1) | (c >> 3)) & ribi_t::all);
		constexpr ribi_t::ribi counter_clockwise_of_c = (ribi_t::ribi)(((c >> 1) | (c << 3)) & ribi_t::all);
		const bool turns_clockwise = c == clockwise_of_b;
		const bool turns_counter_clockwise = b == clockwise_of_c;
		uint32 weight;
		if((came_clockwise && turns_clockwise) || (came_counter_clockwise && turns_counter_clockwise)) {
			// Around the block: still possible, but seldom.
			weight = 1;
		}
		else {
			ribi_t::ribi exits = (ribi_t::ribi)(to_dirs & ~towards_cur);
			if(turns_counter_clockwise) {
				exits = (ribi_t::ribi)(exits & ~counter_clockwise_of_c);
			}
			else if(turns_clockwise) {
				exits = (ribi_t::ribi)(exits & ~clockwise_of_c);
			}
			if(exits == ribi_t::none) {
				weight = 1;
			}
			else {
				// A negative weight per km/h must not make the weight
				// negative, nor four large ones overflow the sum: the
				// choice adds the weights up unsigned.
				const sint64 w = (sint64)to_road->get_max_speed() * weights.weight_speed + weights.weight_vacant;
				const uint32 vacant = (uint32)std::clamp<sint64>(w, 0, MAX_ROUTE_WEIGHT);
				if(lone_exit && vacant >= 2) {
					weight = vacant;
				}
				else {
					// Asking whether a vehicle is stuck changes no object list.
					bool crowded = false;
					const uint8 on_tile = to->obj_count();
					for(uint8 i = 1; i < on_tile && !crowded; i++) {
						obj_t *o = to->obj_bei(i);
						crowded = o && o->is_moving() && static_cast<vehicle_base_t *>(o)->is_stuck();
					}
					weight = crowded ? (uint32)weights.weight_crowded : vacant;
				}
			}
		}
		cand_ground[cands] = to;
		cand_road[cands] = to_road;
		cand_back[cands] = towards_cur;
		cand_flat_land[cands] = to_flat_land;
		cand_start[cands] = sum;
		sum += weight;
		cands++;
	};
	// In the order of ribi_t::nsew.
	exit_to(std::integral_constant<ribi_t::ribi, ribi_t::north>());
	exit_to(std::integral_constant<ribi_t::ribi, ribi_t::south>());
	exit_to(std::integral_constant<ribi_t::ribi, ribi_t::east>());
	exit_to(std::integral_constant<ribi_t::ribi, ribi_t::west>());

	if(plan.keep_candidates) {
		poslist.clear();
		for(uint8 i = 0; i < cands; i++) {
			poslist.append(cand_ground[i]->get_pos(), (i + 1 < cands ? cand_start[i + 1] : sum) - cand_start[i]);
		}
	}
	if(cands == 1) {
		// The weighted choice among one: its draw is made all the same, and
		// whatever it gives picks the one.
		(void)kelrand(sum);
		at = { cand_ground[0], cand_road[0], cand_flat_land[0] };
		chosen = cand_ground[0]->get_pos();
		plan.dirs_slot = slot;
		plan.dirs_back = cand_back[0];
		plan.dirs_came = came_next;
		return true;
	}
	if(cands > 0) {
		// pick_any_weighted over the candidates: the draw, then the search
		// of weighted_vector_tpl::at_weight.
		const uint32 w = kelrand(sum);
		uint8 pick = 0;
		for(uint8 m = cands; m > 1;) {
			const uint8 half = (uint8)(m / 2);
			pick = cand_start[pick + half] <= w ? (uint8)(pick + half) : pick;
			m = (uint8)(m - half);
		}
		at = { cand_ground[pick], cand_road[pick], cand_flat_land[pick] };
		chosen = cand_ground[pick]->get_pos();
		plan.dirs_slot = slot;
		plan.dirs_back = cand_back[pick];
		plan.dirs_came = came_next;
		return true;
	}
	if((dirs & back) == 0 || prev == koord3d::invalid) {
		return false;
	}
	chosen = prev;
	plan.dirs_slot = slot;
	plan.dirs_back = b;
	plan.dirs_came = b;
	return true;
}


// ---------------------------------------------------------------------------
// The savegame record

void private_car_t::rdwr(loadsave_t *file)
{
	file->start_tag("stadtauto_t");
	road_user_t::rdwr(file);

	const uint32 version = file->get_version();
	const uint8 branch = file->get_branch_version();
	const bool loading = file->is_loading();

	if(loading) {
		char name[256];
		file->rdwr_str(name, sizeof(name));
		desc = desc_table.get(name);
		if(desc == nullptr && !liste_timeline.empty()) {
			dbg->warning("private_car_t::rdwr()", "Object '%s' not found in table, trying random stadtauto object type", name);
			desc = pick_any_weighted(liste_timeline);
		}
		if(desc == nullptr) {
			dbg->warning("private_car_t::rdwr()", "loading game with private cars, but no private car objects found in PAK files.");
		}
		else {
			calc_image();
		}
	}
	else {
		const char *name = desc ? desc->get_name() : "";
		file->rdwr_str(name);
	}

	if(version >= 86002 && version <= 89004) {
		sint32 tens = time_to_live / 10000;
		file->rdwr_long(tens);
		if(loading) {
			time_to_live = (sint32)std::clamp<sint64>((sint64)tens * 10000, 1, INT32_MAX);
		}
	}
	else if(loading && version < 86002) {
		time_to_live = (sint32)kelrand(1000000) + 10000;
	}

	if(version > 86004) {
		sint32 speed = current_speed;
		file->rdwr_long(speed);
		current_speed = (uint16)speed;
	}
	else if(loading) {
		current_speed = START_SPEED;
	}

	const uint8 n = ring_size();
	if(loading) {
		ring_planned = 0;
	}
	if(branch >= 16) {
		file->rdwr_byte(ring_index);
		for(uint8 i = 0; i < n; i++) {
			route_ring[i].rdwr(file);
		}
		file->rdwr_byte(lane_affinity);
		file->rdwr_byte(lane_affinity_end);
		file->rdwr_bool(lane_change_waiting);
		// Stored in one byte: slots run up to 254, and 255 means none.
		uint8 yield_slot = yield_end < 0 ? 255 : (uint8)yield_end;
		file->rdwr_byte(yield_slot);
		if(loading) {
			yield_end = yield_slot < n ? (sint16)yield_slot : (sint16)-1;
			// A car read anew takes its next frame's speed step.
			coast_speed = 0;
		}
		file->rdwr_bool(yield_requested);
		if(loading && ring_index >= n) {
			// A damaged file: the ring holds no slot there.
			ring_index = (uint8)(ring_index % n);
		}
	}
	else {
		if(loading) {
			ring_index = 0;
			route_ring[0] = next_pos;
			lane_affinity = 0;
			lane_affinity_end = 255;
			lane_change_waiting = false;
			yield_end = -1;
			yield_requested = false;
		}
		if(version > 99010) {
			route_ring[idx_in_scope(ring_index, 1)].rdwr(file);
		}
	}

	if(version > 100000) {
		sint8 tiles = passing_tiles;
		file->rdwr_byte(tiles);
		if(loading) {
			passing_tiles = tiles;
			passing_tiles_before = tiles;
			passing_change = tiles > 0 ? -1 : (tiles < 0 ? 1 : 0);
			refresh(tiles, tiles);
		}
	}
	else if(loading) {
		const sint8 before = passing_tiles;
		passing_tiles = 0;
		passing_tiles_before = 0;
		passing_change = 0;
		refresh(before, 0);
	}

	if(branch >= 17) {
		file->rdwr_long(jam_time);
		previous_pos.rdwr(file);
	}
	else if(loading) {
		jam_time = 0;
		previous_pos = koord3d::invalid;
	}
	file->end_tag("stadtauto_t");

	// Both the saving and the loading instance step on alike.
	current_speed++;
}


// ---------------------------------------------------------------------------
// Entering tiles: lanes, quarters and passing

namespace {

// More objects than this on a tile: a car does not enter it; a tile looked
// at further ahead with this many more removes the car.
constexpr uint8 MAX_OBJECTS_TO_ENTER = 200;
constexpr uint8 MAX_OBJECTS_AHEAD = 250;
// Above this speed a vehicle in the other lane counts as moving.
constexpr sint32 MOVING_SPEED = 12;

sint8 mode_of(const strasse_t *road)
{
	return (sint8)road->get_overtaking_mode();
}

bool is_junction(const strasse_t *road)
{
	return (ribi_t::flags[road->get_ribi_unmasked()] & ribi_t::threeway) != 0;
}

bool drive_left()
{
	return karte_t::world && karte_t::world->get_settings().get_drive_left();
}

// The side a car turns to when it crosses the other lane (left with
// right-hand traffic), and the side of its own lane.
ribi_t::ribi far_side(ribi_t::ribi d)
{
	return drive_left() ? ribi_t::rotate90(d) : counter_clockwise(d);
}

ribi_t::ribi near_side(ribi_t::ribi d)
{
	return drive_left() ? counter_clockwise(d) : ribi_t::rotate90(d);
}

const roadsign_t *sign_on(const grund_t *gr)
{
	return static_cast<const roadsign_t *>(gr->suche_obj(obj_t::roadsign));
}

bool is_traffic_light(const roadsign_t *rs)
{
	return rs && rs->get_desc() && rs->get_desc()->get_count() >= 5;
}

bool has_traffic_light(const grund_t *gr, const strasse_t *road)
{
	return road->has_sign() && is_traffic_light(sign_on(gr));
}

// red_light where the road carries a sign.
[[gnu::noinline]] bool red_light_at_sign(const grund_t *gr, ribi_t::ribi d)
{
	const roadsign_t *rs = sign_on(gr);
	return is_traffic_light(rs) && (rs->get_dir() & d) == 0;
}

// A traffic light on gr that is red for traffic entering in direction d.
// Most roads carry no sign: that test is inline.
[[gnu::always_inline]] inline bool red_light(const grund_t *gr, const strasse_t *road, ribi_t::ribi d)
{
	return road->has_sign() && red_light_at_sign(gr, d);
}

// Whether the road ahead of a junction needs looking at: a turn, or a
// straight run past an exit on the near side or under a traffic light.
[[gnu::always_inline]] inline bool needs_look_ahead(const grund_t *gr, const strasse_t *road, ribi_t::ribi in, ribi_t::ribi out)
{
	if(!is_junction(road)) {
		return false;
	}
	if(in != out) {
		return true;
	}
	return (road->get_ribi_unmasked() & near_side(in)) != 0 || has_traffic_light(gr, road);
}

road_vehicle_t *as_road_vehicle(obj_t *o)
{
	return o && o->get_typ() == obj_t::road_vehicle ? dynamic_cast<road_vehicle_t *>(o) : nullptr;
}

// What a dynamic_cast would give: every road user on the map is a moving
// object, and it answers whether it is a city car itself.
private_car_t *as_city_car(obj_t *o)
{
	return o && o->get_typ() == obj_t::road_user
		? const_cast<private_car_t *>(static_cast<vehicle_base_t *>(o)->as_private_car())
		: nullptr;
}

// The convoy of a road vehicle on the map; null for others.
convoi_t *convoy_of(obj_t *o)
{
	road_vehicle_t *rv = as_road_vehicle(o);
	convoi_t *c = rv ? rv->get_convoi() : nullptr;
	return c == (convoi_t *)1 ? nullptr : c;
}

// Whether a road user in the other lane moves on.
bool moves(obj_t *o, sint32 above)
{
	if(const convoi_t *c = convoy_of(o)) {
		return c->get_akt_speed() > above;
	}
	const private_car_t *car = as_city_car(o);
	return car && car->get_current_speed() > above;
}

uint32 steps_across(const strasse_t *road)
{
	return ribi_t::is_straight(road->get_ribi_unmasked()) ? 256u : (uint32)vehicle_base_t::diagonal_vehicle_steps_per_tile;
}

// The road tile a pass goes on to from gr, driving in direction dir and
// having come from `from` (invalid on the first tile): straight on where
// the road leads on, else the only side exit. ambiguous is set when two or
// more side exits lead on.
grund_t *next_on_pass(const grund_t *gr, const strasse_t *road, ribi_t::ribi dir, const koord3d &from, bool &ambiguous)
{
	ambiguous = false;
	grund_t *to = nullptr;
	if(!is_junction(road) && ribi_t::is_single(dir) && (road->get_ribi() & dir) && gr->get_neighbour(to, road_wt, dir)) {
		return to;
	}
	const ribi_t::ribi back = from != koord3d::invalid ? dir_between(gr->get_pos(), from) : (ribi_t::ribi)ribi_t::none;
	static const ribi_t::ribi order[4] = { ribi_t::north, ribi_t::south, ribi_t::east, ribi_t::west };
	grund_t *found = nullptr;
	for(ribi_t::ribi r : order) {
		if(r == back || (road->get_ribi() & r) == 0) {
			continue;
		}
		grund_t *n = nullptr;
		if(gr->get_neighbour(n, road_wt, r)) {
			if(found) {
				ambiguous = true;
				return nullptr;
			}
			found = n;
		}
	}
	return found;
}

}


sint32 private_car_t::lane_speed_limit(obj_t *o)
{
	if(const convoi_t *c = convoy_of(o)) {
		return c->get_speed_limit();
	}
	if(const private_car_t *car = as_city_car(o)) {
		return car->get_speed_limit();
	}
	return -1;
}


uint16 private_car_t::get_speed_limit() const
{
	const strasse_t *road = road_here();
	if(road == nullptr) {
		return 0;
	}
	const sint32 top = desc ? desc->get_speed() : START_SPEED;
	return (uint16)std::clamp<sint32>(std::min(top, kmh_to_units(road->get_max_speed())), 0, UINT16_MAX);
}


void private_car_t::yield_lane_space()
{
	const uint8 slot = idx_in_scope(ring_index, 3);
	if(get_speed_limit() >= 257 && ring_slot(slot) != koord3d::invalid) {
		yield_end = slot;
		// A yielding car slows down: its frames do not coast.
		coast_speed = 0;
	}
}


bool private_car_t::calc_lane_affinity(uint8 flags)
{
	if(flags < 1 || flags > 3) {
		return false;
	}
	const uint8 n = ring_size();
	for(uint32 i = 1; i + 2 <= n; i++) {
		const uint8 slot = idx_in_scope(ring_index, (sint32)i);
		const koord3d &k = ring_slot(slot);
		const grund_t *gr = k != koord3d::invalid ? ground_at(k) : nullptr;
		const strasse_t *road = road_of(gr);
		if(road == nullptr || mode_of(road) > oneway_mode || gr->obj_count() > MAX_OBJECTS_AHEAD) {
			return false;
		}
		if(!is_junction(road)) {
			continue;
		}
		const koord3d &after = ring_slot(idx_in_scope(slot, 1));
		if(i + 1 >= n || after == koord3d::invalid) {
			return false;
		}
		const koord3d &before = ring_slot(idx_in_scope(slot, -1));
		const sint8 lane = lane_for_turn(road->get_ribi_unmasked(), dir_between(before, k), dir_between(k, after), flags);
		if(lane == 0) {
			return false;
		}
		lane_affinity = lane;
		lane_affinity_end = slot;
		return true;
	}
	return false;
}


vehicle_base_t *private_car_t::is_there_car(const grund_t *gr) const
{
	if(gr == nullptr) {
		dbg->error("private_car_t::is_there_car", "grund is invalid!");
		dbg->fatal("private_car_t::is_there_car", "grund is invalid!");
	}
	const strasse_t *road = road_of(gr);
	if(road == nullptr) {
		return nullptr;
	}
	const sint8 m = mode_of(road);
	if(m != halt_mode && m != oneway_mode && m != inverted_mode) {
		return nullptr;
	}
	for(uint8 n = 1; n < gr->obj_count(); n++) {
		obj_t *o = gr->obj_bei(n);
		if(o == nullptr || !o->is_moving() || o == this) {
			continue;
		}
		bool lane;
		if(const convoi_t *c = convoy_of(o)) {
			lane = c->is_overtaking();
		}
		else if(const private_car_t *car = as_city_car(o)) {
			lane = car->is_overtaking();
		}
		else {
			continue;
		}
		vehicle_base_t *v = static_cast<vehicle_base_t *>(o);
		if(is_overtaking()) {
			if(!lane) {
				return v;
			}
		}
		else if(lane || v->get_direction() == ribi_t::backwards[heading & ribi_t::all]) {
			return v;
		}
	}
	return nullptr;
}


vehicle_base_t *private_car_t::other_lane_blocked(bool only_next_tile) const
{
	return other_lane_blocked_from(next_pos != koord3d::invalid ? ground_at(next_pos) : nullptr, only_next_tile);
}


vehicle_base_t *private_car_t::other_lane_blocked_from(const grund_t *next, bool only_next_tile) const
{
	if(next) {
		vehicle_base_t *v = is_there_car(next);
		if(v || only_next_tile) {
			return v;
		}
	}
	else if(only_next_tile) {
		return nullptr;
	}
	if(const grund_t *here = ground_at(pos)) {
		if(vehicle_base_t *v = is_there_car(here)) {
			return v;
		}
	}
	if(const grund_t *behind = previous_pos != koord3d::invalid ? ground_at(previous_pos) : nullptr) {
		// A vehicle catching up from behind.
		vehicle_base_t *v = is_there_car(behind);
		if(v && moves(v, 0)) {
			return v;
		}
	}
	return nullptr;
}


void private_car_t::refresh(sint8 prev_tiles, sint8 current_tiles)
{
	if((prev_tiles == 0) == (current_tiles == 0)) {
		return;
	}
	mark_image_dirty(get_image(), 0);
	set_flag(obj_t::dirty);
}


void private_car_t::end_overtaking()
{
	passing_tiles_before = passing_tiles;
	passing_tiles = 0;
	passing_change = 0;
	refresh(passing_tiles_before, 0);
}


bool private_car_t::can_overtake(overtaker_t *other, sint32 other_speed, sint16 steps_other)
{
	const grund_t *here_gr = ground_at(pos);
	const strasse_t *here = road_of(here_gr);
	if(here == nullptr || other == nullptr || desc == nullptr) {
		return false;
	}
	const sint8 mode = mode_of(here);
	if((other->get_tiles_overtaking() != 0 && mode > 0) || mode == prohibited_mode) {
		return false;
	}
	const ribi_t::ribi d = (ribi_t::ribi)(heading & here->get_ribi());
	if(!ribi_t::is_single(d)) {
		return false;
	}
	const sint32 top = desc->get_speed();

	if(other_speed == 0) {
		// A standing vehicle: a straight stretch beside it must be free.
		const sint32 e = (steps_other - 1) / 256;
		if(e + 3 > INT8_MAX) {
			return false;
		}
		koord k = pos.get_2d();
		for(sint32 i = 0; i < e + 2; i++) {
			k = k + koord::from_ribi[d];
			const grund_t *gr = ground_at(koord3d(k, pos.z));
			const strasse_t *road = road_of(gr);
			if(road == nullptr || road->is_crossing()) {
				return false;
			}
			if(mode_of(road) > 0 && (is_junction(road) || blocks_passing(gr, this, other))) {
				return false;
			}
		}
		set_tiles_overtaking((sint8)(e + 3));
		return true;
	}

	if(mode == loading_only_mode || (sint32)current_speed - other_speed < 64) {
		return false;
	}
	const sint64 gain_speed = std::max<sint64>(top - other_speed, (sint64)current_speed - other_speed);
	const sint64 n = ((sint64)steps_other + 160) * current_speed / gain_speed;

	// The passing stretch.
	const grund_t *gr = here_gr;
	const strasse_t *road = here;
	ribi_t::ribi dir = d;
	koord3d from = koord3d::invalid;
	sint64 walked = 0;
	uint32 examined = 0;
	while(walked < n) {
		examined++;
		if(examined + 1 > (uint32)INT8_MAX) {
			return false;
		}
		if(road->has_sign() && road->get_ribi() == road->get_ribi_unmasked()) {
			const roadsign_t *rs = sign_on(gr);
			if(const roadsign_desc_t *sd = rs ? rs->get_desc() : nullptr) {
				if(sd->get_min_speed() > top || sd->is_private_way() || (mode > 0 && sd->get_count() >= 5)) {
					return false;
				}
			}
		}
		if(road->is_crossing() || (mode > 0 && kmh_to_units(road->get_max_speed()) < top)) {
			return false;
		}
		const uint32 steps = steps_across(road);
		bool ambiguous;
		grund_t *next = next_on_pass(gr, road, dir, from, ambiguous);
		const strasse_t *next_road = road_of(next);
		if(next_road == nullptr || blocks_passing(gr, this, other)) {
			return false;
		}
		walked += steps;
		from = gr->get_pos();
		dir = (ribi_t::ribi)(next_road->get_ribi() & ~dir_between(next->get_pos(), from));
		gr = next;
		road = next_road;
	}

	// Nobody may come towards the car within the time it needs the other
	// lane.
	sint64 budget = (walked << 16) / std::max<sint32>(current_speed, 1);
	do {
		const sint32 limit = std::max<sint32>(kmh_to_units(road->get_max_speed()), 1);
		const sint64 t = ((sint64)steps_across(road) << 16) / limit;
		bool ambiguous;
		grund_t *next = next_on_pass(gr, road, dir, from, ambiguous);
		if(ambiguous) {
			return false;
		}
		const strasse_t *next_road = road_of(next);
		if(next_road == nullptr) {
			break;
		}
		budget -= t;
		const koord3d before = from != koord3d::invalid ? from : pos;
		if(oncoming_on(gr, dir_between(before, next->get_pos()), nullptr, nullptr, false)) {
			return false;
		}
		from = gr->get_pos();
		dir = (ribi_t::ribi)(next_road->get_ribi() & ~dir_between(next->get_pos(), from));
		gr = next;
		road = next_road;
	} while(budget > 0);

	set_tiles_overtaking((sint8)(1 + examined));
	return true;
}


bool private_car_t::wait_and_refuse()
{
	current_speed = START_SPEED;
	pending_distance = 0;
	return false;
}


bool private_car_t::wait_for_lane_change()
{
	jam_time = 0;
	current_speed = START_SPEED;
	lane_change_waiting = true;
	return false;
}


bool private_car_t::refuse_for(vehicle_base_t *blocker)
{
	if(blocker && blocker->is_stuck()) {
		return wait_and_refuse();
	}
	current_speed = (uint16)(current_speed * 3 / 4);
	return false;
}


bool private_car_t::reserve_quarters(grund_t *gr, sint8 lane, const koord3d &prev, const koord3d &next)
{
	strasse_t *road = road_of(gr);
	const bool passing = lane == 1 || (lane == 0 && is_overtaking());
	if(!road->reserve(this, passing, prev, next)) {
		return false;
	}
	reserved_tiles.append_unique(gr->get_pos());
	return true;
}


bool private_car_t::ist_weg_frei(grund_t *gr)
{
	if(gr->obj_count() > MAX_OBJECTS_TO_ENTER) {
		return false;
	}
	strasse_t *road = road_of(gr);
	const strasse_t *here = road_here();
	const ribi_t::ribi step = dir_between(pos, next_pos);
	// The ring's size, read once for the slot after next and the look ahead;
	// the ring's storage holds every slot below it.
	const uint8 n = ring_size();
	const uint8 first = ring_index < n ? (ring_index + 1 == n ? (uint8)0 : (uint8)(ring_index + 1)) : idx_in_ring(ring_index, 1, n);
	const koord3d *ring = &route_ring[0];
	const koord3d after_slot = ring[first];
	// A road closed to city cars, or one that does not lead on, ends the
	// car's drive; so does planning that found no tile after the next.
	if(road == nullptr || road->get_citycar_no_entry() || here == nullptr || (here->get_ribi() & step) == 0
		|| after_slot == koord3d::invalid) {
		time_to_live = 0;
		return false;
	}
	// The ground at next_pos and its road: gr and its road, as the tile
	// check hands it.
	const bool gr_is_next = gr->get_pos() == next_pos;
	const grund_t *next_gr = gr_is_next ? gr : ground_at(next_pos);
	const strasse_t *next_road = gr_is_next ? road : road_of(next_gr);
	if(red_light(gr, road, step)) {
		heading = step;
		calc_image();
		return wait_and_refuse();
	}

	const koord3d &after = after_slot;
	const ribi_t::ribi next_step = dir_between(next_pos, after);
	const sint8 gm = mode_of(road);
	const sint8 hm = mode_of(here);
	next_lane = 0;
	if(gm <= oneway_mode && hm > oneway_mode && next_step == far_side(step)) {
		next_lane = 1;
	}
	if((hm == inverted_mode && gm != inverted_mode) || (hm <= oneway_mode && gm > oneway_mode)) {
		next_lane = -1;
	}

	// From the car's tile to the one after next (none when the car turns
	// back on the spot); the blocking test does not move the car.
	const ribi_t::ribi pair_here = dir_between(pos, after);
	vehicle_base_t *blocker;
	if(after == pos) {
		const ribi_t::ribi back = ribi_t::backwards[heading & ribi_t::all];
		blocker = no_cars_blocking(gr, nullptr, back, back, back, this, 0);
	}
	else {
		blocker = no_cars_blocking(gr, nullptr, heading, pair_here, next_step, this, next_lane);
	}

	if(gm <= oneway_mode && is_junction(road) && !reserve_quarters(gr, next_lane, pos, after)) {
		return refuse_for(blocker);
	}
	bool look = needs_look_ahead(gr, road, step, next_step);

	// Oncoming traffic on the next two tiles ends a pass at once.
	if(is_overtaking() && hm != inverted_mode) {
		const koord3d tiles[2] = { next_pos, after };
		const ribi_t::ribi dirs[2] = { step, next_step };
		for(int i = 0; i < 2 && is_overtaking(); i++) {
			const grund_t *g = ground_at(tiles[i]);
			for(uint8 n = 1; g && n < g->obj_count() && is_overtaking(); n++) {
				obj_t *o = g->obj_bei(n);
				const convoi_t *c = convoy_of(o);
				const private_car_t *car = as_city_car(o);
				const bool in_traffic_lane = c ? !c->is_overtaking() : car && car != this && !car->is_overtaking();
				if(in_traffic_lane && static_cast<vehicle_base_t *>(o)->get_direction() == ribi_t::backwards[dirs[i]]) {
					end_overtaking();
				}
			}
		}
	}

	const strasse_t *w = road;
	const grund_t *w_ground = gr;
	bool on_next_tile = blocker != nullptr;
	if(blocker == nullptr && (w->is_crossing() || look)) {
		// Look over level crossings and through junctions.
		koord3d before = next_pos;
		// The road on `before`: the tile checked last, next_pos first.
		const strasse_t *before_road = next_road;
		// The ring slots of the tile looked at and the one after it.
		uint8 t_slot = first;
		uint8 t_after_slot = first + 1 == n ? (uint8)0 : (uint8)(first + 1);
		ribi_t::ribi pair = pair_here;
		bool turn_flag = false;
		for(uint8 c = 0; c < 4 && blocker == nullptr; c++) {
			if(!w->is_crossing() && !look) {
				break;
			}
			const uint32 offset = 1u + c;
			if(offset >= n) {
				break;
			}
			const koord3d t = ring[t_slot];
			if(t == koord3d::invalid) {
				break;
			}
			if(w->is_crossing()) {
				crossing_logic_t *logic = crossing_logic_on(w_ground);
				if(logic && !logic->request_crossing(this)) {
					return wait_and_refuse();
				}
			}
			grund_t *tg = ground_at(t);
			strasse_t *tr = road_of(tg);
			if(tr == nullptr || tg->obj_count() > MAX_OBJECTS_AHEAD) {
				time_to_live = 0;
				return false;
			}
			const koord3d t_after = offset + 1 < n ? ring[t_after_slot] : koord3d::invalid;
			t_slot = t_after_slot;
			t_after_slot = t_after_slot + 1 == n ? (uint8)0 : (uint8)(t_after_slot + 1);
			const sint8 tm = mode_of(tr);
			sint8 lane;
			if(turn_flag && tm <= oneway_mode) {
				lane = 1;
			}
			else {
				lane = next_lane;
				if(tm == inverted_mode && gm > oneway_mode) {
					lane = 1;
				}
				else if(tm > oneway_mode && gm <= oneway_mode) {
					lane = -1;
				}
			}
			const ribi_t::ribi in_t = dir_between(before, t);
			const ribi_t::ribi out_t = t_after != koord3d::invalid ? dir_between(t, t_after) : (ribi_t::ribi)ribi_t::none;
			if(tm <= oneway_mode && is_junction(tr) && before_road && mode_of(before_road) > oneway_mode && out_t != ribi_t::none
				&& out_t == far_side(in_t)) {
				turn_flag = true;
				lane = 1;
			}
			if(t_after != koord3d::invalid) {
				const ribi_t::ribi next_pair = dir_between(before, t_after);
				blocker = no_cars_blocking(tg, nullptr, pair, next_pair, out_t, this, lane);
				pair = next_pair;
			}
			else if(!(tg->is_halt() && in_t != pair)) {
				blocker = no_cars_blocking(tg, nullptr, pair, in_t, 0, this, lane);
			}
			w = tr;
			w_ground = tg;
			if(blocker) {
				break;
			}
			if(red_light(tg, tr, in_t)) {
				return wait_and_refuse();
			}
			if(tm <= oneway_mode && is_junction(tr) && !reserve_quarters(tg, lane, before, t_after != koord3d::invalid ? t_after : t)) {
				return refuse_for(nullptr);
			}
			look = needs_look_ahead(tg, tr, in_t, out_t);
			before = t;
			before_road = tr;
		}
	}

	bool answer = true;
	if(blocker) {
		const blocked_t r = blocked_by(blocker, gr, on_next_tile, w);
		if(r != BLOCKED_LANE_CHANGES) {
			return r == BLOCKED_PASSES;
		}
		answer = false;
	}
	return lane_changes(answer, next_gr, next_road, w, w_ground, after, hm);
}


private_car_t::blocked_t private_car_t::blocked_by(vehicle_base_t *blocker, grund_t *gr, bool on_next_tile, const strasse_t *w)
{
	const sint8 wm = mode_of(w);
	if(wm > oneway_mode) {
		if(blocker->is_stuck()) {
			wait_and_refuse();
			return BLOCKED_REFUSES;
		}
		overtaker_t *ot = blocker->get_overtaker();
		if(on_next_tile && ot && (wm == twoway_mode || wm == loading_only_mode)) {
			if(ot->get_passing_change() < 0) {
				return BLOCKED_PASSES;
			}
			if(ot->get_passing_change() == 0) {
				sint32 speed = 0;
				sint32 length = 256;
				bool known = true;
				if(const convoi_t *c = convoy_of(blocker)) {
					speed = c->get_state() == convoi_t::LOADING ? 0 : c->get_overtaker_speed();
					length = (sint32)c->get_length() * 16 + (c->front() ? c->front()->get_steps() : 0);
				}
				else if(const private_car_t *car = as_city_car(blocker)) {
					speed = car->get_desc() ? car->get_desc()->get_speed() : 0;
				}
				else {
					known = false;
				}
				if(known && can_overtake(ot, speed, (sint16)std::min<sint32>(length, INT16_MAX))) {
					unreserve_all_tiles();
					return BLOCKED_PASSES;
				}
			}
		}
		current_speed = (uint16)(current_speed * 3 / 4);
		return BLOCKED_LANE_CHANGES;
	}

	if(on_next_tile) {
		const sint32 my_limit = get_speed_limit();
		convoi_t *c = convoy_of(blocker);
		private_car_t *car = as_city_car(blocker);
		if(c || car) {
			const sint32 its_limit = c ? c->get_speed_limit() : car->get_speed_limit();
			const bool yielding = c ? c->get_yield_until_index() != -1 : car->get_yield_end() != -1;
			const bool faster = !yielding || my_limit - its_limit > 127;
			if(lane_affinity != -1 && next_lane <= 0 && !is_overtaking() && other_lane_blocked(false) == nullptr && faster) {
				bool passes;
				if(c) {
					const sint32 speed = c->get_state() == convoi_t::LOADING ? 0 : c->get_akt_speed();
					const sint32 length = (sint32)c->get_length() * 16 + (c->front() ? c->front()->get_steps() : 0);
					passes = can_overtake(c, speed, (sint16)std::min<sint32>(length, INT16_MAX));
				}
				else {
					passes = can_overtake(car, car->get_current_speed(), 256);
				}
				if(passes) {
					unreserve_all_tiles();
					return BLOCKED_PASSES;
				}
			}
			sint32 d;
			if(c) {
				const sint32 cap = (sint32)road_of(gr)->get_max_speed() * 12;
				d = std::min(my_limit, cap) - std::min(cap, its_limit);
			}
			else {
				d = my_limit - its_limit;
			}
			if(is_overtaking() && d >= 129) {
				if(c) {
					c->set_lane_change_requested(true);
				}
				else {
					car->set_yield_requested(true);
				}
			}
			if(lane_affinity != -1 && d >= 129 && !is_overtaking() && next_lane <= 0) {
				// The slow one makes room when the one beside it drives alike.
				vehicle_base_t *beside = c ? static_cast<road_vehicle_t *>(blocker)->other_lane_blocked(false, 0)
					: car->other_lane_blocked(false);
				const sint32 beside_limit = lane_speed_limit(beside);
				if(beside && beside->get_direction() == blocker->get_direction() && beside_limit >= 0
					&& std::abs(beside_limit - its_limit) <= 63) {
					if(c) {
						c->yield_lane_space();
					}
					else {
						car->yield_lane_space();
					}
				}
			}
		}
	}
	if(blocker->is_stuck()) {
		current_speed = START_SPEED;
		pending_distance = 0;
		if(is_overtaking() && other_lane_blocked(false) == nullptr) {
			end_overtaking();
		}
		return BLOCKED_REFUSES;
	}
	current_speed = (uint16)(current_speed * 3 / 4);
	return BLOCKED_LANE_CHANGES;
}


bool private_car_t::lane_changes(bool answer, const grund_t *next_gr, const strasse_t *next_road, const strasse_t *w,
	const grund_t *w_ground, const koord3d &after, sint8 hm)
{
	const sint8 wm = mode_of(w);
	if(is_overtaking() && (wm == prohibited_mode || ((wm == twoway_mode || wm == loading_only_mode) && hm <= oneway_mode))) {
		if(other_lane_blocked_from(next_gr, false)) {
			return wait_for_lane_change();
		}
	}
	else if(!is_overtaking() && wm == inverted_mode) {
		if(other_lane_blocked_from(next_gr, false)) {
			return wait_for_lane_change();
		}
		next_lane = 1;
		return true;
	}
	if(wm <= oneway_mode && is_junction(w) && w_ground) {
		vehicle_base_t *beside = other_lane_blocked_from(next_gr, true);
		if(beside && moves(beside, MOVING_SPEED)
			&& judge_lane_crossing(dir_between(pos, next_pos), dir_between(next_pos, after),
				dir_between(beside->get_pos(), beside->get_next_pos()), is_overtaking(), false)) {
			return wait_for_lane_change();
		}
	}
	if(wm <= oneway_mode && lane_affinity == 1 && !is_overtaking()) {
		if(vehicle_base_t *beside = other_lane_blocked_from(next_gr, false)) {
			const sint32 beside_limit = lane_speed_limit(beside);
			if(beside_limit >= 0 && std::abs(beside_limit - (sint32)get_speed_limit()) <= 63) {
				yield_lane_space();
			}
		}
		else {
			set_tiles_overtaking(3);
		}
	}
	// No one beside the car on the next tile where its road has no second
	// lane to look at (what the lane search itself finds there).
	const sint8 next_mode = next_road ? mode_of(next_road) : (sint8)twoway_mode;
	if(next_mode != halt_mode && next_mode != oneway_mode && next_mode != inverted_mode) {
		return answer;
	}
	obj_t *beside = other_lane_blocked_from(next_gr, true);
	const road_vehicle_t *rv = as_road_vehicle(beside);
	const convoi_t *c = convoy_of(beside);
	const private_car_t *car = as_city_car(beside);
	if((rv && c && rv->is_last() && c->is_waiting_for_other_lane()) || (car && car->is_lane_change_waiting())) {
		// Let it in.
		jam_time = 0;
		current_speed = START_SPEED;
		return false;
	}
	return answer;
}


void private_car_t::enter_tile(grund_t *gr)
{
	vehicle_base_t::enter_tile(gr);
	calc_disp_lane();
	strasse_t *road = road_of(gr);
	if(road == nullptr) {
		// The road kept from the tile before is not the one here.
		coast_road = nullptr;
		coast_speed = 0;
		return;
	}
	if(gr->get_pos() == pos) {
		// The next frames need not look the road up.
		know_road(road);
	}
	else {
		coast_road = nullptr;
		coast_speed = 0;
	}
	const ribi_t::ribi entry = previous_pos != koord3d::invalid ? dir_between(previous_pos, gr->get_pos()) : heading;
	road->book(1, WAY_STAT_CONVOYS, entry);

	update_tiles_overtaking();
	if(next_lane == 1) {
		set_tiles_overtaking(3);
		next_lane = 0;
	}
	const sint8 m = mode_of(road);
	if(passing_tiles == 1 && m <= oneway_mode) {
		// The end of a pass on a two-lane road: back into the traffic lane
		// when it is free, else on for three more tiles.
		vehicle_base_t *blocker = nullptr;
		bool stays = true;
		if(lane_affinity != 1) {
			blocker = other_lane_blocked(false);
			if(blocker == nullptr && !road->is_reserved_by_others(this, false, previous_pos, next_pos)) {
				yield_requested = false;
				stays = false;
			}
		}
		if(stays) {
			set_tiles_overtaking(3);
			if(yield_requested || lane_affinity == -1) {
				const sint32 my_limit = get_speed_limit();
				if(convoi_t *c = convoy_of(blocker)) {
					if(std::abs(c->get_speed_limit() - my_limit) <= 63) {
						c->yield_lane_space();
					}
				}
				else if(private_car_t *car = as_city_car(blocker)) {
					if(std::abs((sint32)car->get_speed_limit() - my_limit) <= 63) {
						car->yield_lane_space();
					}
				}
				else if(blocker == nullptr) {
					yield_requested = false;
				}
			}
		}
	}
	if(m == inverted_mode) {
		set_tiles_overtaking(1);
	}
	lane_change_waiting = false;
	if(road->has_sign()) {
		const roadsign_t *rs = sign_on(gr);
		if(rs && rs->get_desc() && rs->get_desc()->is_single_way()) {
			calc_lane_affinity(rs->get_lane_bits());
		}
	}
	// The slot of the tile entered ends a lane preference or a yield that
	// lasts up to it; slots stay below 255, the end of none.
	if(lane_affinity_end != 255 || yield_end != -1) {
		const uint8 entered = idx_in_scope(ring_index, -1);
		if(entered == lane_affinity_end) {
			lane_affinity = 0;
		}
		if(entered == yield_end) {
			yield_end = -1;
		}
	}
	// Ending a pass changes nothing for a car in its lane whose lane counts
	// are at rest: the road behind need not be looked up then.
	const bool at_rest = passing_tiles == 0 && passing_tiles_before == 0 && passing_change == 0;
	if(m == prohibited_mode) {
		end_overtaking();
	}
	else if((m == twoway_mode || m == loading_only_mode) && !at_rest) {
		// Coming off a two-lane road ends a pass.
		const strasse_t *before = previous_pos != koord3d::invalid ? road_of(ground_at(previous_pos)) : nullptr;
		if(before && mode_of(before) <= oneway_mode) {
			end_overtaking();
		}
	}
}


void private_car_t::leave_tile()
{
	const koord3d left = pos;
	const grund_t *gr = leave_ground();
	// Only reserve_quarters takes a quarter for the car, and it lists the
	// tile: on a tile not listed the car holds none.
	for(uint32 i = 0; i < reserved_tiles.get_count(); i++) {
		if(reserved_tiles[i] == left) {
			if(strasse_t *road = road_of(gr)) {
				road->unreserve(this);
			}
			reserved_tiles.remove_at(i);
			break;
		}
	}
}


void private_car_t::get_screen_offset(int &xoff, int &yoff, sint16 raster_width, bool prev) const
{
	vehicle_base_t::get_screen_offset(xoff, yoff, raster_width);
	road_vehicle_t::add_lane_offset(xoff, yoff, raster_width, heading, prev ? passing_tiles_before : passing_tiles);
}

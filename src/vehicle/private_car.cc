// The private cars that cities put on their roads: the registry of their
// kinds and the list of those on the roads at the current date, creation,
// the per-frame step, the tile change, the planning of the tiles ahead and
// the savegame records.

#include "private_car.h"

#include <algorithm>
#include <cstring>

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

grund_t *ground_at(const koord3d &k)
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
sint32 kmh_to_units(sint32 kmh)
{
	return kmh * 1024 / 80;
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
	// Deltas per step and the entry offsets at the edge opposite to the
	// heading, in the order of ribi_t::nsew.
	static const sint8 start[4][4] = {
		{ 2, -1, -16, 8 },   // north
		{ -2, 1, 16, -8 },   // south
		{ 2, 1, -16, -8 },   // east
		{ -2, -1, 16, 8 },   // west
	};

	const ribi_t::ribi road_dirs = gr->get_weg_ribi(road_wt);
	const uint8 first = (uint8)(r % 4);
	uint8 chosen = first;
	bool found = false;
	for(uint8 i = 0; i < 4 && !found; i++) {
		const uint8 d = (uint8)((first + i) % 4);
		grund_t *to = nullptr;
		if((road_dirs & ribi_t::nsew[d]) && gr->get_neighbour(to, road_wt, ribi_t::nsew[d])) {
			chosen = d;
			next_pos = to->get_pos();
			found = true;
		}
	}
	if(!found) {
		// No road leads on: aim at the neighbouring surface, where the first
		// tile change finds no road and the car vanishes. Off the map there
		// is none to aim at.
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
	const sint32 n = ring_size();
	return (uint8)(((offset + index) % n + n) % n);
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


bool private_car_t::can_overtake(overtaker_t *, sint32, sint16)
{
	return false;
}


void private_car_t::refresh(sint8, sint8)
{
	mark_image_dirty(get_image(), 0);
	set_flag(obj_t::dirty);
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
	calc_disp_lane();
}


// ---------------------------------------------------------------------------
// Driving

sync_result private_car_t::sync_step(uint32 delta_t)
{
	time_to_live -= (sint32)delta_t;
	if(time_to_live <= 0) {
		return SYNC_DELETE;
	}

	if(current_speed > 0) {
		if(grund_t *gr = ground_at(pos)) {
			calc_current_speed(gr, delta_t);
		}
		pending_distance += delta_t * current_speed;
		const uint32 driven = do_drive(pending_distance);
		pending_distance = driven < pending_distance ? pending_distance - driven : 0;
	}
	else {
		const uint32 old = jam_time;
		jam_time += delta_t;
		if((old ^ jam_time) >= 1024) {
			if(hop_check()) {
				jam_time = 0;
				current_speed = START_SPEED;
			}
			else if(karte_t::world) {
				// One message per car, at the first retry after its waiting
				// passed a month. Retries come once per 1024-ms block, so
				// the month is looked for among the blocks since the last
				// one: a test of the frame's own interval would miss it
				// whenever the frame times add up to the month exactly.
				const uint32 month_block = karte_t::world->ticks_per_world_month() >> 10;
				if((old >> 10) <= month_block && month_block < (jam_time >> 10)) {
					karte_t::world->get_message()->add_message(translator::translate("To heavy traffic\nresults in traffic jam.\n"),
						pos.get_2d(), message_t::news_traffic_jam, specialcolormap_all_day[JAM_NEWS_COLOUR], NO_IMAGE);
				}
			}
		}
		pending_distance = 0;
	}
	return time_to_live <= 0 ? SYNC_DELETE : SYNC_OK;
}


sint32 private_car_t::get_speed_limit(const grund_t *gr) const
{
	const sint32 top = desc ? desc->get_speed() : START_SPEED;
	const strasse_t *road = road_of(gr);
	return road ? kmh_to_units(road->get_max_speed()) : top;
}


void private_car_t::calc_current_speed(grund_t *gr, uint32 delta_t)
{
	const sint32 top = desc ? desc->get_speed() : START_SPEED;
	const sint32 limit = get_speed_limit(gr);
	sint64 speed = std::min<sint64>(top, (sint64)current_speed + ((sint64)delta_t * top) / 4096);
	speed = std::min<sint64>(speed, limit);
	if(yield_end != -1 && speed > std::min(top, limit) - 256) {
		// Slow down, but keep moving: a speed of 0 would mean waiting.
		speed = std::max<sint64>(speed - 192, 1);
	}
	current_speed = (uint16)std::max<sint64>(speed, 0);
}


bool private_car_t::ist_weg_frei(grund_t *gr)
{
	// The rules of road traffic (lanes, quarters, signs, vehicles ahead)
	// decide here. What is always true: a road closed to city cars, or a
	// road that leads nowhere, ends the car's drive.
	const strasse_t *road = road_of(gr);
	if(road == nullptr || road->get_citycar_no_entry() || ring_slot(idx_in_scope(ring_index, 1)) == koord3d::invalid) {
		time_to_live = 0;
		return false;
	}
	return true;
}


grund_t *private_car_t::hop_check()
{
	grund_t *gr = ground_at(next_pos);
	if(gr == nullptr || road_of(gr) == nullptr) {
		time_to_live = 0;
		return nullptr;
	}

	const bool reroute = is_rerouting_needed();
	if(reroute) {
		lane_affinity = 0;
		yield_end = -1;
	}
	plan_ring(reroute);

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

	const koord3d next = ring_slot(idx_in_scope(ring_index, 1));
	if(next != pos) {
		// Two tiles ahead: a curve is driven as a diagonal.
		heading = calc_set_direction(pos, next);
	}
	else {
		// Turning back on the spot.
		heading = calc_set_direction(next_pos, next);
		last_step = 0;
	}
	calc_image();

	previous_pos = pos;
	if(next_pos != pos) {
		mark_image_dirty(get_image(), 0);
	}
	set_pos(next_pos);

	ring_slot(ring_index) = koord3d::invalid;
	ring_index = idx_in_scope(ring_index, 1);
	next_pos = ring_slot(ring_index);

	enter_tile(gr);

	if(crossing_logic_t *logic = crossing_logic_on(gr)) {
		logic->add_to_crossing(this);
	}
}


// ---------------------------------------------------------------------------
// Planning the tiles ahead

void private_car_t::plan_ring(bool reroute)
{
	const uint8 n = ring_size();
	for(uint8 k = 1; k < n; k++) {
		const uint8 slot = idx_in_scope(ring_index, k);
		if(!reroute && ring_slot(slot) != koord3d::invalid) {
			continue;
		}
		const koord3d chosen = find_destination(slot);
		if(chosen == koord3d::invalid) {
			break;
		}
		ring_slot(slot) = chosen;
	}
}


bool private_car_t::is_rerouting_needed() const
{
	const koord3d &next = get_ring_slot(idx_in_scope(ring_index, 1));
	if(next == koord3d::invalid) {
		return false;
	}
	const strasse_t *road = road_of(ground_at(next_pos));
	if(road == nullptr) {
		return false;
	}
	const ribi_t::ribi exits = (ribi_t::ribi)(road->get_ribi() & ~dir_between(next_pos, pos));
	// A car stuck at a junction (or dead end) tries another way in every
	// other 1024-ms window.
	if(!ribi_t::is_single(exits) && jam_time >= 2048 && (jam_time & 1024) == 0) {
		return true;
	}
	if((road->get_ribi() & dir_between(next_pos, next)) == 0) {
		return true;
	}
	const strasse_t *next_road = road_of(ground_at(next));
	return next_road == nullptr || next_road->get_citycar_no_entry();
}


koord3d private_car_t::find_destination(uint8 slot)
{
	const uint8 first = idx_in_scope(ring_index, 1);
	const koord3d cur = get_ring_slot(idx_in_scope(slot, -1));
	const koord3d prev = slot == first ? pos : get_ring_slot(idx_in_scope(slot, -2));
	// The two tiles before cur, for the test of turning twice the same way.
	const koord3d p1 = prev;
	const koord3d p2 = slot == first ? previous_pos
		: slot == idx_in_scope(ring_index, 2) ? pos : get_ring_slot(idx_in_scope(slot, -3));

	const grund_t *gr = ground_at(cur);
	const strasse_t *road = road_of(gr);
	if(road == nullptr) {
		return koord3d::invalid;
	}
	const ribi_t::ribi back = dir_between(cur, prev);
	const ribi_t::ribi dirs = road->get_ribi();
	if(dirs == ribi_t::none || dirs == back) {
		// A dead end: the car turns back.
		return prev;
	}

	const ribi_t::ribi a = p2 == koord3d::invalid ? (ribi_t::ribi)ribi_t::none : dir_between(p2, p1);
	const ribi_t::ribi b = dir_between(p1, cur);
	const uint16 top = desc ? desc->get_speed() : START_SPEED;
	const settings_t::citycar_routing_param_t weights = karte_t::world->get_settings().get_citycar_routing_param();

	poslist.clear();
	const ribi_t::ribi allowed = (ribi_t::ribi)(dirs & ~back);
	for(ribi_t::ribi c : ribi_t::nsew) {
		if((allowed & c) == 0) {
			continue;
		}
		grund_t *to = nullptr;
		if(!gr->get_neighbour(to, road_wt, c)) {
			continue;
		}
		const strasse_t *to_road = road_of(to);
		if(to_road == nullptr) {
			continue;
		}
		if(to_road->has_sign()) {
			if(const roadsign_t *rs = static_cast<const roadsign_t *>(to->suche_obj(obj_t::roadsign))) {
				if(const roadsign_desc_t *sd = rs->get_desc()) {
					if(sd->get_min_speed() > top) {
						continue;
					}
					if(sd->is_private_way() && ((rs->get_ticks_ns() | (rs->get_ticks_ew() << 8)) & (1u << PUBLIC_COMPANY_NR)) == 0) {
						continue;
					}
				}
			}
		}
		if(to_road->get_citycar_no_entry()) {
			continue;
		}
		const ribi_t::ribi to_dirs = to_road->get_ribi();
		const ribi_t::ribi towards_cur = ribi_t::reverse_single(c);
		if(to_road->get_overtaking_mode() <= oneway_mode && ribi_t::is_single(to_dirs) && to_dirs == towards_cur) {
			continue;
		}

		uint32 weight;
		if((is_clockwise_turn(a, b) && is_clockwise_turn(b, c)) || (is_counter_clockwise_turn(a, b) && is_counter_clockwise_turn(b, c))) {
			// Around the block: still possible, but seldom.
			weight = 1;
		}
		else {
			ribi_t::ribi exits = (ribi_t::ribi)(to_dirs & ~towards_cur);
			if(is_counter_clockwise_turn(b, c)) {
				exits = (ribi_t::ribi)(exits & ~counter_clockwise(c));
			}
			else if(is_clockwise_turn(b, c)) {
				exits = (ribi_t::ribi)(exits & ~ribi_t::rotate90(c));
			}
			if(exits == ribi_t::none) {
				weight = 1;
			}
			else {
				bool crowded = false;
				for(uint8 i = 1; i < to->obj_count() && !crowded; i++) {
					obj_t *o = to->obj_bei(i);
					crowded = o && o->is_moving() && static_cast<vehicle_base_t *>(o)->is_stuck();
				}
				if(crowded) {
					weight = weights.weight_crowded;
				}
				else {
					// A negative weight per km/h must not make the weight
					// negative, nor four large ones overflow the sum: the
					// choice adds the weights up unsigned.
					const sint64 w = (sint64)to_road->get_max_speed() * weights.weight_speed + weights.weight_vacant;
					weight = (uint32)std::clamp<sint64>(w, 0, MAX_ROUTE_WEIGHT);
				}
			}
		}
		poslist.append(to->get_pos(), weight);
	}

	if(!poslist.empty()) {
		return pick_any_weighted(poslist);
	}
	return (dirs & back) ? prev : koord3d::invalid;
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
	if(branch >= 16) {
		file->rdwr_byte(ring_index);
		for(uint8 i = 0; i < n; i++) {
			route_ring[i].rdwr(file);
		}
		file->rdwr_byte(lane_affinity);
		file->rdwr_byte(lane_affinity_end);
		file->rdwr_bool(lane_change_waiting);
		file->rdwr_byte(yield_end);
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

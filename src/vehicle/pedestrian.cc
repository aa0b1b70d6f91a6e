// The pedestrians on the roads: the registry of their kinds, spawning, the
// walk from tile to tile, their images and the savegame record.

#include "pedestrian.h"

#include <algorithm>
#include <cstring>

#include "../kelworld.h"
#include "../boden/grund.h"
#include "../dataobj/koord3d.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/ribi.h"
#include "../descriptor/pedestrian_desc.h"
#include "../tpl/vector_tpl.h"
#include "../utils/freelist.h"
#include "../utils/kelassert.h"
#include "../utils/kelrandom.h"
#include "../utils/log.h"
#include "way_neighbour.h"

desc_registry_t<const pedestrian_desc_t> pedestrian_t::desc_table("pedestrian");
weighted_vector_tpl<const pedestrian_desc_t *> pedestrian_t::list;
const sint32 pedestrian_t::strecke[8] = { 6000, 11000, 15000, 20000, 25000, 30000, 35000, 40000 };
bool pedestrian_t::may_sleep = true;


namespace {

// The images of each kind of the list by direction index (frame 0), read
// when the list is built: a pedestrian's image after a hop is then one
// read instead of a walk through its kind's descriptors. Built and cleared
// with the list, so it holds the kinds the list holds.
struct kind_images_t
{
	const pedestrian_desc_t *desc;
	image_id by_dir[8];
	// The kind's start weight in the list.
	uint32 start;
};
vector_tpl<kind_images_t> kind_images;
// The list's total weight when the table was built.
uint32 kind_images_total = 0;

// So many kinds or fewer are drawn by walking the table (the kind's place
// comes with it); more take the list's own search.
constexpr uint32 KINDS_WALKED = 8;

} // namespace


void pedestrian_t::calc_image()
{
	image_for_heading();
}


inline void pedestrian_t::image_for_heading()
{
	const uint8 dir = ribi_t::dirs[heading & ribi_t::all];
	const kind_images_t *k = kind_images.begin();
	if(kind < kind_images.get_count() && k[kind].desc == desc) {
		image = k[kind].by_dir[dir];
		return;
	}
	calc_image_finding_kind(dir);
}


void pedestrian_t::calc_image_finding_kind(uint8 dir)
{
	const uint32 kinds = kind_images.get_count();
	const kind_images_t *k = kind_images.begin();
	uint32 i = 0;
	while(i < kinds && k[i].desc != desc) {
		i++;
	}
	if(i >= kinds || i > UINT16_MAX) {
		// A kind the list does not hold (none: gone from the pakset, and
		// not drawn).
		image = desc ? desc->get_image_id(dir) : NO_IMAGE;
		return;
	}
	kind = (uint16)i;
	image = k[i].by_dir[dir];
}


bool pedestrian_t::register_desc(pedestrian_desc_t *desc)
{
	desc_table.enter(desc);
	return true;
}


bool pedestrian_t::successfully_loaded()
{
	// Built from scratch, so that loading again does not list kinds twice.
	list.clear();
	kind_images.clear();
	kind_images_total = 0;
	list.resize(desc_table.get_count());
	if(desc_table.empty()) {
		dbg->message("pedestrian_t", "No pedestrians found - feature disabled");
		return true;
	}

	vector_tpl<const pedestrian_desc_t *> sorted(desc_table.get_count());
	for(const auto &entry : desc_table) {
		sorted.insert_ordered(entry.value, [](const pedestrian_desc_t *a, const pedestrian_desc_t *b) {
			return strcmp(a->get_name(), b->get_name()) < 0;
		});
	}
	for(const pedestrian_desc_t *desc : sorted) {
		kind_images_t k;
		k.start = list.get_sum_weight();
		list.append(desc, desc->get_chance());
		k.desc = desc;
		for(uint8 dir = 0; dir < 8; dir++) {
			k.by_dir[dir] = desc->get_image_id(dir);
		}
		kind_images.append(k);
	}
	kind_images_total = list.get_sum_weight();
	return true;
}


void pedestrian_t::reset()
{
	desc_table.reset();
	list.clear();
	kind_images.clear();
	kind_images_total = 0;
}


namespace {

inline const weg_t *road_of(const grund_t *gr)
{
	return gr != nullptr ? gr->get_weg(road_wt) : nullptr;
}

// The directions a road user may leave ground gr in along its road, as
// its ways' directions give them: those the signs leave open, within those
// it is built in.
inline ribi_t::ribi open_road_ribi(const grund_t *gr)
{
	return gr->get_weg_ribi(road_wt) & gr->get_weg_ribi_unmasked(road_wt);
}

inline bool lies_flat(const grund_t *gr)
{
	return gr->get_grund_hang() == slope_t::flat && gr->get_weg_hang() == slope_t::flat;
}

inline grund_t *ground_at(const koord3d &k)
{
	return karte_t::world ? karte_t::world->lookup(k) : nullptr;
}

// The turns of a single direction: a quarter to the left and to the right.
ribi_t::ribi turned_left(ribi_t::ribi r)
{
	return (ribi_t::ribi)(((r >> 1) | (r << 3)) & ribi_t::all);
}

ribi_t::ribi turned_right(ribi_t::ribi r)
{
	return ribi_t::rotate90(r);
}

} // namespace


void pedestrian_t::generate_pedestrians_at(koord3d pos, int &count)
{
	if(list.empty() || karte_t::world == nullptr) {
		return;
	}
	grund_t *gr = karte_t::world->lookup(pos);
	const weg_t *road = count > 0 ? road_of(gr) : nullptr;
	if(road) {
		place_on(gr, *road, count);
	}
}


void pedestrian_t::generate_pedestrians_around(const koord3d &pos, int &count)
{
	const karte_t *world = karte_t::world;
	if(count <= 0 || list.empty() || world == nullptr) {
		return;
	}
	const koord size = world->get_size();
	if(!world->is_within_limits(pos.get_2d())) {
		// Off the map: only neighbours on it can have a road.
		for(uint32 i = 0; i < 4 && count > 0; i++) {
			grund_t *next = world->lookup(pos + koord::nsew[i]);
			if(const weg_t *road = road_of(next)) {
				place_on(next, *road, count);
			}
		}
		return;
	}
	// The squares are one array by rows: the four neighbours lie a row
	// before and after and a square beside, on the map while the spot is
	// not at its edge there. Most of them are houses, passed over inline
	// after the height and way-flag tests of their one ground.
	const planquadrat_t *here = world->access_nocheck(pos.get_2d());
	const sint32 width = size.x;
	const sint8 z = pos.z;
	// Places on the square's ground of the spot's height if it has a road;
	// true once none are left to place.
	auto all_placed_on = [&count, z](const planquadrat_t *square) {
		grund_t *gr = square->get_boden_in_hoehe(z);
		if(const weg_t *road = road_of(gr)) {
			place_on(gr, *road, count);
		}
		return count <= 0;
	};
	if(all_placed_on(here)) {
		return;
	}
	if(pos.y > 0 && all_placed_on(here - width)) {
		return;
	}
	if(pos.y + 1 < size.y && all_placed_on(here + width)) {
		return;
	}
	if(pos.x + 1 < size.x && all_placed_on(here + 1)) {
		return;
	}
	if(pos.x > 0) {
		all_placed_on(here - 1);
	}
}


void pedestrian_t::place_on(grund_t *gr, const weg_t &road, int &count)
{
	// Crossings and dead ends get none: only a straight piece or a bend.
	// Water's own directions are those of its water ways, none for a road.
	if((ribi_t::flags[road.get_ribi_unmasked() & ribi_t::all] & ribi_t::twoway) == 0 || gr->is_water()) {
		return;
	}
	// What the ground's directions give (see open_road_ribi): the road's
	// open ones, read once for the group.
	const ribi_t::ribi open = road.get_ribi();
	const bool flat = lies_flat(gr);
	for(uint32 i = 0; i < 4 && count > 0; i++) {
		pedestrian_t *fg = new pedestrian_t(gr, open, flat);
		if(!gr->obj_add(fg)) {
			// The ground's object list is full: this tile takes no more.
			fg->set_flag(obj_t::not_on_map);
			fg->time_to_live = 0;
			delete fg;
			return;
		}
		fg->calc_height(gr);
		// Spread the group along the road. The sleep that step asks for
		// holds from the add: a pass before its end would only walk the
		// pedestrian within its tile and send it back to sleep until the
		// same clock. One that is to end is stepped, and deleted, next pass.
		const bool walks_on = fg->sync_step(SPAWN_STAGGER_MS * i) == SYNC_OK;
		karte_t::world->get_sync_list_main().add(fg, walks_on ? fg->sync_idle_ticks : 0);
		count--;
	}
}


pedestrian_t::pedestrian_t(grund_t *gr) : pedestrian_t(gr, open_road_ribi(gr), lies_flat(gr))
{
}


pedestrian_t::pedestrian_t(grund_t *gr, ribi_t::ribi open, bool flat) : road_user_t(), settled_at(list_clock())
{
	start_on(gr, kelrand(65535), open, flat);
	if(!list.empty()) {
		pick_kind();
	}
	on_left = kelrand(2) != 0;
	time_to_live = strecke[kelrand(8)];
	side_offset = desc ? desc->get_offset() : pedestrian_desc_t::DEFAULT_OFFSET;
	image_for_heading();
	calc_disp_lane();
}


inline void pedestrian_t::pick_kind()
{
	// The draw of pick_any_weighted(list). A table built for this list gives
	// the same kind, the last one starting at or before the drawn weight,
	// and its place, so that the image needs no search for it.
	const uint32 w = kelrand(list.get_sum_weight());
	const uint32 kinds = kind_images.get_count();
	if(kinds == list.get_count() && kinds <= KINDS_WALKED && kind_images_total == list.get_sum_weight()) {
		const kind_images_t *k = kind_images.begin();
		uint32 i = 0;
		while(i + 1 < kinds && k[i + 1].start <= w) {
			i++;
		}
		desc = k[i].desc;
		kind = (uint16)i;
		KEL_ASSERT(desc == list.at_weight(w), "the table's kind is the list's");
		return;
	}
	desc = list.at_weight(w);
}


void pedestrian_t::start_on(grund_t *gr, uint32 r, ribi_t::ribi open, bool flat)
{
	// The road users' start (the first direction the road leads in with a
	// road ground beyond it, from the drawn one on round the four), with
	// the ground's directions and flatness read once for the round, or for
	// a whole group: towns send out pedestrians by the tens of thousands.
	pos = gr->get_pos();
	pending_distance = r;
	const uint8 first = (uint8)(r % 4);
	uint8 chosen = first;
	grund_t *to = nullptr;
	if(karte_t::world && open != ribi_t::none) {
		for(uint8 i = 0; i < 4; i++) {
			const uint8 d = (uint8)((first + i) & 3);
			if((open & ribi_t::nsew[d]) && (to = way_neighbour(gr, road_wt, flat, ribi_t::nsew[d])) != nullptr) {
				chosen = d;
				break;
			}
		}
	}
	set_off(to, first, chosen);
}


pedestrian_t::pedestrian_t(loadsave_t *file) : road_user_t(), settled_at(list_clock())
{
	rdwr(file);
	if(desc) {
		side_offset = desc->get_offset();
		if(karte_t::world) {
			karte_t::world->get_sync_list_main().add(this);
		}
	}
	calc_disp_lane();
}


pedestrian_t::~pedestrian_t()
{
	// The base marks the place where the pedestrian is drawn, and reads the
	// step itself.
	settle();
	// The frame list that is deleting the pedestrian takes it out itself;
	// in every other case it must not stay in it, whatever its life.
	if(karte_t::world) {
		karte_t::world->get_sync_list_main().remove(this);
		// A pedestrian stands among the moving things at the back of its
		// ground's list: it leaves from there, so that the objects' end
		// does not search the list from the front.
		if(!get_flag(obj_t::not_on_map)) {
			const planquadrat_t *here = karte_t::world->access(pos.get_2d());
			grund_t *gr = here ? here->get_boden_in_hoehe(pos.z) : nullptr;
			if(gr && gr->obj_liste().remove_from_back(this)) {
				set_flag(obj_t::not_on_map);
			}
		}
	}
}


static_assert(sizeof(pedestrian_t) <= freelist_pool::MAX_POOLED, "a pedestrian is meant to fit the node pool");


void *pedestrian_t::operator new(size_t size)
{
	return freelist_t::gimme_node(size);
}


void pedestrian_t::operator delete(void *p, size_t size)
{
	freelist_t::putback_node(size, p);
}


uint64 pedestrian_t::list_clock()
{
	return karte_t::world ? karte_t::world->get_sync_list_main().get_clock() : 0;
}


sync_result pedestrian_t::sync_step(uint32 delta_t)
{
	// Ticks that settle() has worked in already count once; a step called
	// outside the list (spreading a new group) has none.
	const uint32 ticks = delta_t - std::min(settled_ticks, delta_t);
	settled_ticks = 0;
	settled_at = list_clock();
	const sint64 left = (sint64)time_to_live - ticks;
	if(left < 1) {
		time_to_live = 0;
		return SYNC_DELETE;
	}
	time_to_live = (sint32)left;
	pending_distance += DISTANCE_PER_MS * ticks;
	const uint32 driven = do_drive(pending_distance);
	pending_distance = driven < pending_distance ? pending_distance - driven : 0;
	if(time_to_live < 1) {
		// It walked off the road.
		return SYNC_DELETE;
	}
	sync_idle_ticks = may_sleep ? ticks_to_next_change() : 0;
	return SYNC_OK;
}


uint32 pedestrian_t::ticks_to_next_change() const
{
	if(recalc_height) {
		// The heights (and in a tunnel mouth the image) are worked out by
		// the next frame that walks.
		return 0;
	}
	// The drive hops once the steps of the pending distance pass the tile's
	// last step; before that a frame only counts steps and the life.
	const sint64 needed = distance_to_hop(pending_distance);
	if(needed <= 0) {
		return 0;
	}
	const uint64 to_hop = ((uint64)needed + DISTANCE_PER_MS - 1) / DISTANCE_PER_MS;
	// The frame in which the life reaches 0 ends it, before any walk.
	const uint64 to_end = time_to_live > 0 ? (uint64)time_to_live : 0;
	return (uint32)std::min(to_hop, to_end);
}


uint8 pedestrian_t::get_shown_step() const
{
	const uint64 idle = slept();
	if(idle == 0) {
		return step_in_tile;
	}
	const uint64 target = step_in_tile + ((pending_distance + DISTANCE_PER_MS * idle) >> 12);
	return (uint8)(target < last_step ? target : last_step);
}


void pedestrian_t::settle()
{
	const uint64 now = list_clock();
	const uint64 idle = now - settled_at;
	settled_at = now;
	if(idle == 0) {
		return;
	}
	// Each frame slept drove the whole steps of its pending distance and
	// kept the rest, all within the tile: the sums are the same.
	const uint64 d = pending_distance + DISTANCE_PER_MS * idle;
	const uint64 target = step_in_tile + (d >> 12);
	step_in_tile = (uint8)(target < last_step ? target : last_step);
	pending_distance = (uint32)(d & 4095);
	time_to_live = (sint32)std::max<sint64>((sint64)time_to_live - (sint64)idle, INT32_MIN);
	settled_ticks += (uint32)idle;
}


grund_t *pedestrian_t::hop_check()
{
	grund_t *gr = ground_at(next_pos);
	if(road_of(gr) == nullptr) {
		// Walked off the road: gone at the next step.
		time_to_live = 0;
		return nullptr;
	}
	return gr;
}


void pedestrian_t::hop(grund_t *gr)
{
	const koord3d from = pos;
	// Off a ground without a second way there is no crossing to release,
	// and a listed pedestrian stands among the moving things at the back of
	// its ground's list; anything else takes the full way out.
	const planquadrat_t *here = karte_t::world ? karte_t::world->access(pos.get_2d()) : nullptr;
	grund_t *old_gr = here ? here->get_boden_in_hoehe(pos.z) : nullptr;
	if(!old_gr || old_gr->has_two_ways() || get_flag(obj_t::not_on_map) || !old_gr->obj_liste().remove_from_back(this)) {
		leave_tile();
	}
	if(gr->get_pos() != pos) {
		// What set_pos does. The mark of the place it was drawn at is the
		// same flag (obj_t::mark_image_dirty), so it needs nothing more.
		set_flag(obj_t::dirty);
		pos = gr->get_pos();
	}
	// gr is the ground hop_check found. A refused add is refused again
	// in enter_tile, which then marks the pedestrian off the map and says so.
	if(gr->obj_add(this)) {
		clear_flag(obj_t::not_on_map);
	}
	else {
		enter_tile(gr);
	}

	ribi_t::ribi d = heading;
	if(!ribi_t::is_single(d)) {
		d = ribi_typ_intern((sint16)(pos.x - from.x), (sint16)(pos.y - from.y));
	}
	const ribi_t::ribi allowed = (ribi_t::ribi)(gr->get_weg_ribi_unmasked(road_wt) & ~ribi_t::backwards[d & ribi_t::all] & ribi_t::all);
	const bool one_way_on = ribi_t::is_single(allowed);
	const uint32 first = one_way_on ? 0 : kelrand(4);

	// The directions to try, from the first drawn on round the four: the
	// road leads in each (allowed is within its directions).
	grund_t *to = nullptr;
	ribi_t::ribi g = ribi_t::none;
	if(allowed != ribi_t::none && karte_t::world != nullptr) {
		const bool gr_flat = gr->get_grund_hang() == slope_t::flat && gr->get_weg_hang() == slope_t::flat;
		if(one_way_on) {
			// Most tiles lead on one way only: the round would try just that.
			to = way_neighbour(gr, road_wt, gr_flat, allowed);
			g = to ? allowed : (ribi_t::ribi)ribi_t::none;
		}
		else {
			for(uint32 i = 0; i < 4; i++) {
				const ribi_t::ribi r = ribi_t::nsew[(first + i) & 3];
				if((allowed & r) && (to = way_neighbour(gr, road_wt, gr_flat, r)) != nullptr) {
					g = r;
					break;
				}
			}
		}
	}

	steps_offset = 0;
	if(g != ribi_t::none) {
		next_pos = to->get_pos();
		if(g == d) {
			head_straight(g);
		}
		else if(g == (on_left ? turned_left(d) : turned_right(d))) {
			// A turn towards the own side cuts the corner.
			heading = calc_set_direction(from, next_pos);
			last_step = (uint8)(side_offset * 181 / 128);
		}
		else {
			// Any other turn crosses the road.
			on_left = !on_left;
			head_straight(g);
		}
	}
	else {
		// A dead end: turn back on the other side of the road.
		next_pos = from;
		heading = calc_set_direction(pos, next_pos);
		steps_offset = (uint16)(256 - side_offset);
		last_step = (uint8)side_offset;
		on_left = !on_left;
	}
	calc_disp_lane();

	if(desc && desc->get_steps_per_frame() > 0) {
		const uint32 frames = (uint32)desc->get_steps_per_frame() * desc->get_frames(ribi_t::dirs[heading & ribi_t::all]);
		anim_phase = frames ? (uint16)((anim_phase + last_step + 1) % frames) : 0;
	}
	image_for_heading();
}


void pedestrian_t::head_straight(ribi_t::ribi r)
{
	// calc_set_direction's deltas of the four, by direction bit (north 1,
	// east 2, south 4, west 8).
	static constexpr sint8 dx[9] = { 0, 2, 2, 0, -2, 0, 0, 0, -2 };
	static constexpr sint8 dy[9] = { 0, -1, 1, 0, 1, 0, 0, 0, -1 };
	KEL_ASSERT(ribi_t::is_single(r), "a straight direction");
	heading = r;
	step_dx = dx[r];
	step_dy = dy[r];
	last_step = 255;
}


void pedestrian_t::calc_disp_lane()
{
	const ribi_t::ribi side = on_left ? (ribi_t::north | ribi_t::east) : (ribi_t::south | ribi_t::west);
	draw_lane = (heading & side) ? 0 : 4;
}




image_id pedestrian_t::get_frame_image() const
{
	const uint8 dir = ribi_t::dirs[heading & ribi_t::all];
	const uint16 frames = desc->get_frames(dir);
	if(frames == 0) {
		return NO_IMAGE;
	}
	const uint32 frame = ((uint32)get_shown_step() + anim_phase) / desc->get_steps_per_frame() % frames;
	return desc->get_image_id(dir, (uint16)frame);
}


void pedestrian_t::get_screen_offset(int &xoff, int &yoff, sint16 raster_width) const
{
	const bool diagonal = step_dx == 0 || step_dy == 0;
	sint32 e = (sint32)raster_width * (get_shown_step() + steps_offset);
	if(diagonal) {
		e = e * diagonal_multiplier / 1024;
	}
	else {
		e &= 0xFFFC00;
	}
	xoff += (step_dx * e) >> 10;
	yoff += ((step_dy * e) >> 10) + get_hoff(raster_width) / 64;

	if(on_left) {
		sint32 f = ((256 - 2 * (sint32)side_offset) * raster_width) & ~(sint32)1023;
		if(diagonal) {
			f /= 2;
		}
		xoff += (step_dy * f * 2) >> 10;
		yoff -= (step_dx * f) >> 11;
	}
}


void pedestrian_t::rotate90()
{
	vehicle_base_t::rotate90();
	calc_disp_lane();
}


void pedestrian_t::rdwr(loadsave_t *file)
{
	settle();
	file->start_tag("fussgaenger_t");
	road_user_t::rdwr(file);

	const uint32 version = file->get_version();
	if(file->is_loading()) {
		char name[256];
		file->rdwr_str(name, sizeof(name));
		desc = desc_table.get(name);
		if(desc == nullptr && !list.empty()) {
			desc = pick_any_weighted(list);
		}
		if(version <= 89003) {
			time_to_live = strecke[kelrand(8)];
		}
	}
	else {
		const char *name = desc ? desc->get_name() : "";
		file->rdwr_str(name);
	}
	if(version > 120005) {
		file->rdwr_short(steps_offset);
		file->rdwr_bool(on_left);
	}
	if(file->is_loading()) {
		calc_disp_lane();
	}
	file->end_tag("fussgaenger_t");
}

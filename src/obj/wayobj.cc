// Way objects: electrification and speed cap, images, joining and extending,
// the record, and the registry of way-object types.

#include "wayobj.h"

#include "bruecke.h"
#include "tunnel.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "../bauer/registry_tools.h"
#include "../boden/grund.h"
#include "../boden/wege/weg.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../kelmenu.h"
#include "../keltool_wayobj.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/scenario.h"
#include "../dataobj/translator.h"
#include "../descriptor/bridge_desc.h"
#include "../descriptor/desc_registry.h"
#include "../descriptor/tunnel_desc.h"
#include "../descriptor/way_desc.h"
#include "../descriptor/way_obj_desc.h"
#include "../player/kelplay.h"
#include "../tpl/vector_tpl.h"
#include "../utils/log.h"

// Keeps overhead lines and similar objects in step with the way beneath them, and holds the table
// of their types. extend_wayobj builds one: the object goes onto the ground, finish_rd books
// upkeep and electrifies the way, calc_image fits directions and image to the way, and then
// neighbours are joined. Loaded objects pass through rdwr and finish_rd. The destructor gives back
// upkeep and speed limit, provided finish_rd completed the object. calc_image may run on worker
// threads, so it lists an object without a way under the mutex and leaves the deletion to
// remove_unfit.
const way_obj_desc_t *wayobj_t::default_oberleitung = nullptr;
std::recursive_mutex wayobj_t::wayobj_calc_image_mutex;

namespace {

desc_registry_t<way_obj_desc_t> desc_table("wayobj");

// The build tools made at registration, for reset to take back.
vector_tpl<tool_t *> registered_tools;

// Objects whose image calculation found no way under them; guarded by the
// image mutex.
vector_tpl<wayobj_t *> unfit;
// Set under the mutex when one is marked, so that the step looks at the
// list only when there may be something in it.
std::atomic<bool> any_unfit{ false };

// Depth of the neighbour recalculation of diagonals; guarded by the image
// mutex.
int rekursion = 0;

grund_t *ground_at(koord3d pos)
{
	return karte_t::world ? karte_t::world->lookup(pos) : nullptr;
}

ribi_t::ribi rotate_cw(ribi_t::ribi r)
{
	return ribi_t::rotate90(r);
}

ribi_t::ribi rotate_ccw(ribi_t::ribi r)
{
	// The right shift moves each direction bit down one place and the left shift carries the
	// lowest round to the top: 1 becomes 8, and 3 becomes 9.
	return (ribi_t::ribi)(((r >> 1) | (r << 3)) & ribi_t::all);
}

bool is_bend(ribi_t::ribi r)
{
	// The directions of a way object have seven bits and may be DIR_UNKNOWN, 127, so the range is
	// checked before the table is read.
	return r <= ribi_t::all && (ribi_t::flags[r] & ribi_t::bend) != 0;
}

waytype_t on_way(waytype_t wt)
{
	return wt == tram_wt ? track_wt : wt;
}

// The way object standing along the waytype (tram counted as track) on a
// ground, or null.
wayobj_t *wayobj_on(const grund_t *gr, waytype_t wt)
{
	return gr ? gr->get_wayobj(wt) : nullptr;
}

// Whether a slope list (front or back) holds a first image.
bool has_slope_images(const way_obj_desc_t *desc)
{
	for(uint32 child : { 4u, 5u }) {
		const imagelist_desc_t *list = desc->get_child<imagelist_desc_t>(child);
		if(list && list->get_image_id(0) != NO_IMAGE) {
			return true;
		}
	}
	return false;
}

} // namespace


wayobj_t::wayobj_t(koord3d pos_, player_t *owner, ribi_t::ribi d, const way_obj_desc_t *desc_) :
	obj_no_info_t(pos_),
	desc(desc_),
	diagonal(0),
	slope(0),
	alt_junction(0),
	dir((uint16)(d & 0x7F))
{
	set_owner(owner);
}


wayobj_t::wayobj_t(loadsave_t *file) :
	obj_no_info_t(),
	desc(nullptr),
	diagonal(0),
	slope(0),
	alt_junction(0),
	dir(0)
{
	rdwr(file);
}


wayobj_t::~wayobj_t()
{
	{
		std::lock_guard<std::recursive_mutex> lock(wayobj_calc_image_mutex);
		// The list holds plain pointers. An object deleted by another route must leave it, or
		// remove_unfit would later reach freed memory.
		unfit.remove(this);
	}
	if(!desc || !completed) {
		return;
	}
	if(player_t *owner = get_owner()) {
		owner->add_maintenance(-(sint64)desc->get_maintenance(), get_waytype());
	}

	grund_t *gr = ground_at(pos);
	if(desc->get_own_wtype() == overheadlines_wt && gr) {
		if(weg_t *way = find_way(gr)) {
			way->set_electrify(false);
			// The old limit was not stored when the line capped it, so it is rebuilt from the
			// way's type. In a tunnel or on a bridge the type of that structure decides instead: a
			// way for 160 on a bridge for 100 gets 100.
			sint32 speed = way->get_desc() ? (sint32)way->get_desc()->get_topspeed() : (sint32)way->get_max_speed();
			// A road with a sidewalk is held at walking pace, as when it was built.
			if(way->hat_gehweg() && speed > 50) {
				speed = 50;
			}
			if(gr->ist_tunnel()) {
				if(const tunnel_t *portal = dynamic_cast<const tunnel_t *>(gr->obj_liste().suche(obj_t::tunnel, 1));
					portal && portal->get_desc()) {
					speed = (sint32)portal->get_desc()->get_topspeed();
				}
			}
			else if(gr->ist_bruecke()) {
				if(const bruecke_t *piece = dynamic_cast<const bruecke_t *>(gr->obj_liste().suche(obj_t::bruecke, 1));
					piece && piece->get_desc()) {
					speed = (sint32)piece->get_desc()->get_topspeed();
				}
			}
			way->set_max_speed((uint16)speed);
		}
		else {
			dbg->warning("wayobj_t::~wayobj_t()", "ground was not a way!");
		}
	}

	// The images are marked while type and directions are still there to tell which ones were
	// shown.
	mark_images_dirty();
	if(!gr) {
		return;
	}
	const waytype_t wt = desc->get_waytype();
	for(ribi_t::ribi d : ribi_t::nsew) {
		grund_t *to = nullptr;
		if((dir & d) && gr->get_neighbour(to, on_way(wt), d)) {
			if(wayobj_t *next = wayobj_on(to, wt)) {
				next->mark_images_dirty();
				// The neighbour loses the direction that led back here: one to the north loses
				// south. Its images are marked before and after, since the change may give it
				// different ones.
				next->set_dir((ribi_t::ribi)(next->get_dir() & ~ribi_t::backwards[d]));
				next->calc_image();
				next->mark_images_dirty();
				next->set_flag(obj_t::dirty);
			}
		}
	}
}


waytype_t wayobj_t::get_waytype() const
{
	return desc ? desc->get_waytype() : invalid_wt;
}


waytype_t wayobj_t::way_wt() const
{
	return on_way(get_waytype());
}


weg_t *wayobj_t::find_way(const grund_t *gr) const
{
	return gr && desc ? gr->get_weg(way_wt()) : nullptr;
}


void wayobj_t::mark_images_dirty() const
{
	mark_image_dirty(get_image(), 0);
	mark_image_dirty(get_front_image(), 0);
}


void wayobj_t::cleanup(player_t *player)
{
	if(desc) {
		// Only the price is booked here. Upkeep and the state of the way are undone by the
		// destructor, so a caller that charges for the removal calls this before deleting the
		// object.
		player_t::book_construction_costs(player, -(sint64)desc->get_price(), pos.get_2d(), desc->get_waytype());
	}
}


void wayobj_t::rotate90()
{
	obj_t::rotate90();
	// Only the four direction bits turn and the higher ones are kept, so DIR_UNKNOWN survives a
	// rotation: 127 gives 15, turned 15, and with the upper bits 127 again.
	dir = (uint16)((rotate_cw((ribi_t::ribi)(dir & ribi_t::all)) | (dir & ~ribi_t::all)) & 0x7F);
	slope = (uint16)(slope_t::rotate90((slope_t::type)slope) & 0x7F);
}


image_id wayobj_t::get_image() const
{
	if(!desc) {
		return NO_IMAGE;
	}
	// A slope takes precedence over a diagonal; get_front_image keeps the same order, so both
	// images show the same shape.
	if(slope) {
		return desc->get_back_slope_image_id((slope_t::type)slope);
	}
	if(diagonal) {
		return desc->get_back_diagonal_image_id((ribi_t::ribi)dir);
	}
	return desc->get_back_image_id((ribi_t::ribi)dir);
}


image_id wayobj_t::get_front_image() const
{
	if(!desc) {
		return NO_IMAGE;
	}
	if(slope) {
		return desc->get_front_slope_image_id((slope_t::type)slope);
	}
	if(diagonal) {
		return desc->get_front_diagonal_image_id((ribi_t::ribi)dir);
	}
	return desc->get_front_image_id((ribi_t::ribi)dir);
}


const char *wayobj_t::is_deletable(const player_t *player)
{
	// An object of player 1 can be removed whoever asks; for other owners the base class decides.
	if(get_owner_nr() == 1) {
		return nullptr;
	}
	return obj_t::is_deletable(player);
}


ribi_t::ribi wayobj_t::find_next_ribi(const grund_t *start, ribi_t::ribi d, waytype_t wt) const
{
	grund_t *to = nullptr;
	if(start && start->get_neighbour(to, on_way(wt), d)) {
		if(const wayobj_t *next = wayobj_on(to, wt)) {
			return next->get_dir();
		}
	}
	return ribi_t::none;
}


void wayobj_t::calc_image()
{
	std::lock_guard<std::recursive_mutex> lock(wayobj_calc_image_mutex);
	grund_t *gr = ground_at(pos);
	// Cleared first, so that every early return below leaves the object without a diagonal.
	diagonal = 0;
	if(!gr || !desc) {
		return;
	}

	const waytype_t wt = way_wt();
	weg_t *way = gr->get_weg(wt);
	if(!way) {
		// Several image passes may meet the same object before remove_unfit runs; it is reported
		// and listed once.
		if(!unfit.is_contained(this)) {
			dbg->error("wayobj_t::calc_image()", "without way at (%s)", pos.get_str());
			unfit.append(this);
			any_unfit.store(true, std::memory_order_release);
		}
		return;
	}

	set_yoff((sint8)-gr->get_weg_yoff());

	ribi_t::ribi mask = way->get_ribi_unmasked();
	// An object for any waytype on a crossing may follow both ways, so their directions are
	// united.
	if(wt == any_wt && gr->has_two_ways()) {
		if(const weg_t *second = dynamic_cast<const weg_t *>(gr->obj_bei(1))) {
			mask |= second->get_ribi_unmasked();
		}
	}
	// Directions the way lacks are dropped from the object itself and not just hidden. If the way
	// gains them again later, set_dir has to add them.
	dir = (uint16)(dir & mask);

	slope = (uint16)(gr->get_weg_hang() & 0x7F);
	if(slope != slope_t::flat) {
		return;
	}

	const ribi_t::ribi r = (ribi_t::ribi)dir;
	if(!is_bend(r) || !has_slope_images(desc)) {
		return;
	}
	// For a bend joining north and east, r1 is east and r2 is north. A neighbour at either end
	// joining south and west continues the zigzag and makes this a diagonal. An eastern neighbour
	// joining north and west, or a northern one joining east and south, turns back and prevents
	// it.
	const ribi_t::ribi r1 = rotate_cw(r) & r;
	const ribi_t::ribi r2 = rotate_ccw(r) & r;
	const ribi_t::ribi d1 = find_next_ribi(gr, r1, wt);
	const ribi_t::ribi d2 = find_next_ribi(gr, r2, wt);
	const ribi_t::ribi opposite = ribi_t::backwards[r];
	if(!((d1 == opposite || d2 == opposite) && d1 != rotate_ccw(r) && d2 != rotate_cw(r))) {
		return;
	}
	diagonal = 1;

	// The neighbours are recalculated too, as their diagonals are judged together with this bend.
	// The counter stops them from going on to their own neighbours; all objects share it, which
	// works because the mutex is held throughout.
	if(rekursion == 0) {
		rekursion++;
		for(ribi_t::ribi d : ribi_t::nsew) {
			grund_t *to = nullptr;
			if(gr->get_neighbour(to, wt, d)) {
				if(wayobj_t *next = wayobj_on(to, desc->get_waytype())) {
					next->calc_image();
				}
			}
		}
		rekursion--;
	}

	// A type without a diagonal image for this bend falls back to the ordinary one for its
	// directions.
	if(desc->get_front_diagonal_image_id(r) == NO_IMAGE && desc->get_back_diagonal_image_id(r) == NO_IMAGE) {
		diagonal = 0;
	}
}


void wayobj_t::remove_unfit()
{
	// This runs at each step, so the usual case of nothing marked is settled without taking the
	// mutex.
	if(!any_unfit.load(std::memory_order_acquire)) {
		return;
	}
	vector_tpl<wayobj_t *> marked;
	{
		std::lock_guard<std::recursive_mutex> lock(wayobj_calc_image_mutex);
		// The loop below works on a copy, because the destructor and calc_image both change the
		// list while it runs.
		marked = unfit;
		unfit.clear();
		any_unfit.store(false, std::memory_order_relaxed);
	}
	// Worker threads marked them in no fixed order; every client removes
	// them in the same one.
	std::sort(marked.begin(), marked.end(), [](const wayobj_t *a, const wayobj_t *b) {
		const koord3d &p = a->get_pos(), &q = b->get_pos();
		if(p.y != q.y) {
			return p.y < q.y;
		}
		if(p.x != q.x) {
			return p.x < q.x;
		}
		if(p.z != q.z) {
			return p.z < q.z;
		}
		// Objects of different waytypes can share a tile, so the waytype settles the order there.
		return a->get_waytype() < b->get_waytype();
	});
	// Only this loop deletes objects now: a deleted object recalculates its
	// neighbours, which may mark one of them again, but never deletes one.
	for(wayobj_t *obj : marked) {
		grund_t *gr = ground_at(obj->get_pos());
		if(gr && obj->find_way(gr)) {
			// Its way came back since it was marked.
			obj->calc_image();
			continue;
		}
		// The price needs the type and position, so it is booked before the object is deleted.
		obj->cleanup(obj->get_owner());
		delete obj;
		if(gr) {
			gr->set_flag(grund_t::dirty);
		}
	}
}


uint32 wayobj_t::get_unfit_count()
{
	std::lock_guard<std::recursive_mutex> lock(wayobj_calc_image_mutex);
	return unfit.get_count();
}


void wayobj_t::finish_rd()
{
	// The completed flag keeps a second call from booking the upkeep twice.
	if(!desc || completed) {
		return;
	}
	grund_t *gr = ground_at(pos);
	weg_t *way = find_way(gr);
	if(dir == DIR_UNKNOWN) {
		// A file that stored no directions gives the object all those of its way, or all four if
		// there is no way.
		dir = (uint16)(way ? way->get_ribi_unmasked() : (ribi_t::ribi)ribi_t::all);
	}

	if(desc->get_own_wtype() == overheadlines_wt) {
		const uint16 cap = (uint16)desc->get_topspeed();
		if(way_wt() == any_wt && gr && gr->has_two_ways()) {
			if(weg_t *second = dynamic_cast<weg_t *>(gr->obj_bei(1))) {
				second->set_electrify(true);
				if(second->get_max_speed() > cap) {
					second->set_max_speed(cap);
				}
			}
		}
		if(way) {
			way->set_electrify(true);
			// The line only lowers the limit: a line for 80 brings a way for 120 down to 80, while
			// a way for 60 keeps its 60.
			if(way->get_max_speed() > cap) {
				way->set_max_speed(cap);
			}
		}
		else {
			dbg->warning("wayobj_t::finish_rd()", "ground was not a way!");
		}
	}

	if(player_t *owner = get_owner()) {
		owner->add_maintenance((sint64)desc->get_maintenance(), desc->get_waytype());
	}
	completed = true;
}


void wayobj_t::extend_wayobj(koord3d pos, player_t *player, ribi_t::ribi d, const way_obj_desc_t *desc,
	bool keep_existing_faster)
{
	grund_t *gr = ground_at(pos);
	if(!gr || !desc) {
		return;
	}
	const waytype_t wt = desc->get_waytype();
	if(wayobj_t *existing = gr->get_wayobj(wt)) {
		// Here faster means that the new type beats the existing one. Over a line for 100, a new
		// type for 120 replaces it; one for 80 does so only without keep_existing_faster. Either
		// way the owner check must pass and the types must differ, otherwise the existing object
		// just gains the directions.
		const bool faster = existing->get_desc()->get_topspeed() < desc->get_topspeed();
		if((faster || !keep_existing_faster) && player_t::check_owner(existing->get_owner(), player)
			&& existing->get_desc() != desc) {
			// The old directions are taken over before the delete. The destructor then ends the
			// old upkeep, and finish_rd below books that of the new type.
			d |= existing->get_dir();
			gr->set_flag(grund_t::dirty);
			delete existing;
		}
		else {
			existing->set_dir((ribi_t::ribi)(d | existing->get_dir()));
			existing->calc_image();
			existing->mark_images_dirty();
			existing->set_flag(obj_t::dirty);
			return;
		}
	}

	wayobj_t *wo = new wayobj_t(pos, player, d, desc);
	if(!gr->obj_add(wo)) {
		// A full list: the object never stood on the map.
		wo->desc = nullptr;
		wo->set_flag(obj_t::not_on_map);
		delete wo;
		return;
	}
	// This waits until the ground has accepted the object, so that a refused one never books
	// upkeep or touches the way.
	wo->finish_rd();
	wo->calc_image();
	wo->mark_image_dirty(wo->get_front_image(), 0);
	wo->set_flag(obj_t::dirty);
	player_t::book_construction_costs(player, -(sint64)desc->get_price(), pos.get_2d(), wt);

	// Sides the object already points to are passed over. On the others an adjoining object of the
	// waytype is linked from both ends: a neighbour to the east gains west, and this object gains
	// east.
	for(ribi_t::ribi nd : ribi_t::nsew) {
		if(wo->get_dir() & nd) {
			continue;
		}
		grund_t *to = nullptr;
		if(gr->get_neighbour(to, on_way(wt), nd)) {
			if(wayobj_t *next = wayobj_on(to, wt)) {
				next->set_dir((ribi_t::ribi)(next->get_dir() | ribi_t::backwards[nd]));
				next->calc_image();
				next->mark_image_dirty(next->get_front_image(), 0);
				wo->set_dir((ribi_t::ribi)(wo->get_dir() | nd));
				wo->calc_image();
				wo->mark_image_dirty(wo->get_front_image(), 0);
			}
		}
	}
}


void wayobj_t::rdwr(loadsave_t *file)
{
	file->start_tag("wayobj_t");
	obj_t::rdwr(file);
	if(file->get_version() >= 89000) {
		uint8 d = (uint8)dir;
		file->rdwr_byte(d);
		dir = (uint16)(d & 0x7F);
		if(file->is_saving()) {
			const char *name = desc ? desc->get_name() : "";
			file->rdwr_str(name);
		}
		else {
			char name[128];
			name[0] = 0;
			file->rdwr_str(name, sizeof(name));
			// The name is tried as stored, then under its compatibility name, and last by the
			// words in it. If all of these fail, the type stays null and the name is reported as
			// missing.
			desc = desc_table.get(name);
			if(!desc) {
				const char *replacement = nullptr;
				desc = desc_table.get(translator::compatibility_name(name));
				if(desc) {
					replacement = desc->get_name();
				}
				else if(strstr(name, "atenary") || strstr(name, "electri") || strstr(name, "power")) {
					desc = default_oberleitung;
					replacement = desc ? desc->get_name() : nullptr;
				}
				if(desc) {
					dbg->warning("wayobj_t::rwdr", "wayobj %s at %d,%d replaced by %s", name, pos.x, pos.y, replacement);
				}
				else {
					dbg->warning("wayobj_t::rwdr", "description %s for wayobj_t at %d,%d not found, will be removed!", name,
						pos.x, pos.y);
					karte_t::add_missing_paks(name, karte_t::MISSING_WAYOBJ);
				}
			}
		}
	}
	else if(file->is_loading()) {
		// Older files stored neither type nor directions. The default line stands in, and
		// finish_rd takes the directions from the way.
		desc = default_oberleitung;
		dir = DIR_UNKNOWN;
	}
	file->end_tag("wayobj_t");
}


bool wayobj_t::register_desc(way_obj_desc_t *desc)
{
	// A type read again under the same name takes the place of the old one,
	// its tool included.
	if(way_obj_desc_t *old = desc_table.enter(desc)) {
		drop_builder(old, registered_tools);
		// The default must not go on pointing to a type that has left the table;
		// successfully_loaded chooses one again.
		if(default_oberleitung == old) {
			default_oberleitung = nullptr;
		}
	}
	give_tool_with_icon<tool_build_wayobj_t>(desc, registered_tools);
	const char *name = desc->get_name();
	dbg->message("wayobj_t::register_desc()", "%s", name ? name : "");
	return true;
}


bool wayobj_t::successfully_loaded()
{
	if(desc_table.empty()) {
		dbg->warning("wayobj_t::successfully_loaded()", "No obj found - may crash when loading catenary.");
	}
	const way_obj_desc_t *best = nullptr;
	for(const auto &entry : desc_table) {
		const way_obj_desc_t *desc = entry.value;
		// The comparison is strict, so among equally fast lines the first in table order stays the
		// default.
		if(desc->get_own_wtype() == overheadlines_wt && desc->get_waytype() == track_wt
			&& (best == nullptr || desc->get_topspeed() > best->get_topspeed())) {
			best = desc;
		}
	}
	default_oberleitung = best;
	return true;
}


void wayobj_t::fill_menu(toolbar_window_t *tool_selector, waytype_t wtyp, sint16 /*sound_ok*/)
{
	karte_t *welt = karte_t::world;
	if(tool_selector == nullptr) {
		return;
	}
	if(welt && welt->get_scenario()
		&& !welt->get_scenario()->is_tool_allowed(welt->get_active_player(), GENERAL_TOOL | TOOL_BUILD_WAYOBJ, wtyp)) {
		return;
	}
	// Month 0 stands for no timeline, and then every type counts as available.
	const uint16 time = welt ? welt->get_timeline_year_month() : 0;
	auto before = [](const way_obj_desc_t *a, const way_obj_desc_t *b) {
		if(a->get_waytype() != b->get_waytype()) {
			return a->get_waytype() < b->get_waytype();
		}
		if(a->get_topspeed() != b->get_topspeed()) {
			return a->get_topspeed() < b->get_topspeed();
		}
		// The name settles equal speeds, so the toolbar order does not depend on the order of the
		// table.
		return strcmp(a->get_name(), b->get_name()) < 0;
	};
	vector_tpl<const way_obj_desc_t *> kept;
	for(const auto &entry : desc_table) {
		const way_obj_desc_t *desc = entry.value;
		if(time != 0 && !desc->is_available(time)) {
			continue;
		}
		dbg->message("wayobj_t::fill_menu()", "try to add %s(%p)", desc->get_name(), (const void *)desc);
		if(desc->get_builder() && desc->get_waytype() == wtyp) {
			kept.insert_ordered(desc, before);
		}
	}
	for(const way_obj_desc_t *desc : kept) {
		tool_selector->add_tool_selector(desc->get_builder());
	}
}


const way_obj_desc_t *wayobj_t::get_overhead_line(waytype_t wtyp, uint16 time)
{
	for(const auto &entry : desc_table) {
		const way_obj_desc_t *desc = entry.value;
		// The first match in table order is returned, which need not be the fastest line.
		if(desc->get_waytype() == wtyp && desc->get_own_wtype() == overheadlines_wt && (time == 0 || desc->is_available(time))) {
			return desc;
		}
	}
	return nullptr;
}


const way_obj_desc_t *wayobj_t::find_desc(const char *name)
{
	return desc_table.get(name);
}


void wayobj_t::reset()
{
	reset_registry_tools(desc_table, registered_tools);
	// The default points into the table just emptied, so it is cleared with it.
	default_oberleitung = nullptr;
}

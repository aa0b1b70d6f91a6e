// Stops: creating and destroying them, their tiles and catchment, their
// kinds and capacities, their names, and the stop tiles vehicles reserve.

#include "kelhalt.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "kelconvoi.h"
#include "kelfab.h"
#include "ifc/window_services.h"
#include "kelline.h"
#include "kelmesg.h"
#include "kelobj.h"
#include "kelplan.h"
#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/environment.h"
#include "dataobj/schedule.h"
#include "dataobj/settings.h"
#include "dataobj/translator.h"
#include "descriptor/building_desc.h"
#include "descriptor/goods_desc.h"
#include "ifc/window_services.h"
#include "display/kelgraph.h"
#include "display/kelgraph_images.h"
#include "display/kelgraph_prims.h"
#include "obj/gebaeude.h"
#include "player/kelplay.h"
#include "utils/cbuffer.h"
#include "utils/kelassert.h"
#include "utils/log.h"
#include "utils/palette.h"
#include "vehicle/vehicle.h"
#include "kelworld.h"

// Keeps the registry of stops and builds each stop from its ground tiles. add_grund and rem_grund
// are the two ways a tile comes and goes: both update the station kind, the stop lists of the
// squares in the catchment, the factory links and the registered lines and convoys. The first tile
// is special, since it gives the stop its position and carries its name as ground text. Vehicles
// reserve places per tile. A change of owner hands over the buildings, then absorbs neighbouring
// stops tile by tile through the same two methods.
vector_tpl<halthandle_t> haltestelle_t::alle_haltestellen;
// Shared by all stops: drop_stale_convoys puts here the convoys and lines that still exist but no
// longer call at the stop that dropped them. Each handle is entered once.
vector_tpl<convoihandle_t> haltestelle_t::stale_convois;
vector_tpl<linehandle_t> haltestelle_t::stale_lines;
// Maps a name to the one stop that holds it. Two grounds may carry the same text, but the entry
// belongs to the stop named last.
plainstringhashtable_tpl<halthandle_t> haltestelle_t::all_names;
// Index from map square to stop. It may be null, and add_grund then skips it, while
// get_halt_koord_index requires it.
inthashtable_tpl<int, halthandle_t> *haltestelle_t::all_koords = nullptr;


// Gives null without a world, without a square there, or without a ground at exactly this height,
// so callers have to test the result.
static grund_t *ground_at(const koord3d &pos)
{
	const karte_t *welt = karte_t::world;
	const planquadrat_t *square = welt ? welt->access(pos.get_2d()) : nullptr;
	return square ? square->get_boden_in_hoehe(pos.z) : nullptr;
}


static sint16 coverage_radius()
{
	return karte_t::world ? (sint16)karte_t::world->get_settings().get_station_coverage() : 0;
}


// The squares of the catchment of a tile, clipped to the map.
template<class F> static void for_coverage(koord p, F &&f)
{
	karte_t *welt = karte_t::world;
	if(!welt) {
		return;
	}
	const sint16 r = coverage_radius();
	// With a radius of 2 both loops run from -2 to 2 and visit up to 25 squares, corners included.
	// A radius of 0 leaves just the tile's own square.
	for(sint16 dy = (sint16)-r; dy <= r; dy++) {
		for(sint16 dx = (sint16)-r; dx <= r; dx++) {
			if(planquadrat_t *plan = welt->access(p + koord(dx, dy))) {
				f(plan);
			}
		}
	}
}


static void mark_surface_dirty(planquadrat_t *plan)
{
	if(grund_t *gr = plan->get_kartenboden()) {
		gr->set_flag(grund_t::dirty);
	}
}


// A ground carries a way of waytype w: its first way, or a second way when
// the first one sorts before w; any_wt asks for any way at all.
static bool carries_way(const grund_t *gr, waytype_t w)
{
	if(!gr->hat_wege()) {
		return false;
	}
	const obj_t *first = gr->obj_bei(0);
	const waytype_t w0 = first ? first->get_waytype() : invalid_wt;
	if(w == any_wt) {
		// The range test keeps a first object without a proper waytype from passing as a way.
		return w0 >= 1 && w0 <= 255;
	}
	if(w0 == w) {
		return true;
	}
	if(w0 < w && gr->has_two_ways()) {
		const obj_t *second = gr->obj_bei(1);
		return second && second->get_waytype() == w;
	}
	return false;
}


static bool is_live(convoihandle_t cnv)
{
	// A reservation is not cleared when its convoy is deleted. The handle merely stops being
	// bound, and the place then counts as free.
	return cnv.is_bound();
}


// --- creation and deletion -----------------------------------------------------

halthandle_t haltestelle_t::create(koord pos, player_t *player)
{
	// The constructor enters the stop in alle_haltestellen, and from then on it is reached through
	// its handle. It has no tiles until add_grund is called.
	haltestelle_t *halt = new haltestelle_t(pos, player);
	return halt->self;
}


// The handle is taken by value on purpose: destroy_all passes the list's last element, which the
// destructor removes from that list while it runs.
void haltestelle_t::destroy(halthandle_t halt)
{
	if(halt.is_bound()) {
		delete halt.get_rep();
	}
}


void haltestelle_t::destroy_all()
{
	// From the last so that the list shrinks at its end.
	while(!alle_haltestellen.empty()) {
		destroy(alle_haltestellen.back());
	}
	delete all_koords;
	// add_grund writes to the index whenever this pointer is set, so it must not be left pointing
	// at the deleted table.
	all_koords = nullptr;
	all_names.clear();
	// Handles of a world torn down must not be re-checked in the next one.
	stale_convois.clear();
	stale_lines.clear();
	reset_routing_state();
}


// Until the first tile arrives, init_pos is just the position passed in, get_name answers
// "Unnamed" and set_name does nothing.
haltestelle_t::haltestelle_t(koord pos, player_t *player) :
	last_loading_step(karte_t::world ? karte_t::world->get_steps() : 0),
	init_pos(pos),
	self(this),
	owner(player)
{
	status_color = specialcolormap_all_day[171];
	KEL_ASSERT(!alle_haltestellen.is_contained(self), "a new stop has a handle of its own");
	alle_haltestellen.append(self);
	init_financial_history();
}


// The order matters here. The name can be released only while the first tile is still linked, and
// the factories can be unlinked only while the handle is valid, so detaching the handle comes
// last.
haltestelle_t::~haltestelle_t()
{
	KEL_ASSERT(self.is_bound(), "a stop is deleted once");
	window_services().close_stop_windows(self);
	uint32 found = 0;
	// Removes until nothing is found, so even a duplicate entry cannot outlive the stop. Any count
	// other than one is reported.
	while(alle_haltestellen.remove(self)) {
		found++;
	}
	if(found != 1) {
		dbg->error("haltestelle_t::~haltestelle_t()", "handle %i found %i times in haltlist!", self.get_id(), found);
	}
	// Has to come before the tiles are emptied, because set_name returns at once for a stop
	// without tiles and the entry in all_names would stay behind.
	set_name(nullptr);
	// The search records may name this stop, and its handle can be reused.
	last_search_origin = halthandle_t();

	// Unlink the grounds and note the rectangle they span.
	koord lo(0x7FFF, 0x7FFF), hi(-1, -1);
	while(!tiles.empty()) {
		grund_t *gr = tiles.remove_first().grund;
		const koord p = gr->get_pos().get_2d();
		// Tiles at (10,4) and (12,7) give lo = (10,4) and hi = (12,7). With a radius of 2 the
		// loops below then cover x from 8 to 14 and y from 2 to 9.
		lo = koord(p.x < lo.x ? p.x : lo.x, p.y < lo.y ? p.y : lo.y);
		hi = koord(p.x > hi.x ? p.x : hi.x, p.y > hi.y ? p.y : hi.y);
		gr->set_halt(halthandle_t());
	}
	// hi.x is still -1 if there were no tiles. rem_grund has then already taken the stop off the
	// squares around its last tile.
	if(karte_t *welt = karte_t::world; welt && hi.x >= 0) {
		const sint16 r = coverage_radius();
		for(sint16 y = (sint16)(lo.y - r); y <= hi.y + r; y++) {
			for(sint16 x = (sint16)(lo.x - r); x <= hi.x + r; x++) {
				planquadrat_t *plan = welt->access(koord(x, y));
				if(plan && plan->get_haltlist_count() > 0) {
					plan->remove_from_haltlist(self);
				}
			}
		}
	}

	// The goods waiting here vanish with the stop: their factories no
	// longer wait for them. Unlinking the factories needs the handle, so it
	// comes before the handle is cleared.
	for(vector_tpl<ware_t> *list : waiting_goods) {
		// A goods category may have no list. The lists belong to the stop, so each is deleted once
		// its packets have been reported to the factories.
		if(list) {
			for(const ware_t &w : *list) {
				fabrik_t::update_transit(&w, false);
			}
			delete list;
		}
	}
	waiting_goods.clear();
	release_factory_links();

	self.detach();
}


// --- lookup ----------------------------------------------------------------------

halthandle_t haltestelle_t::get_halt(const koord3d &pos, const player_t *player)
{
	const grund_t *gr = ground_at(pos);
	if(!gr) {
		return halthandle_t();
	}
	const halthandle_t own = gr->get_halt();
	if(own.is_bound() && player_t::check_owner(player, own->get_owner())) {
		return own;
	}
	if(gr->is_water()) {
		// No null test is needed, since ground_at has already found the world and this square.
		const planquadrat_t *square = karte_t::world->access(pos.get_2d());
		const halthandle_t *list = square->get_haltlist();
		// Ships may wait on open water that is no tile of the stop, so the docks whose catchment
		// reaches this square are searched. Two passes let a dock of the player win over a public
		// one that stands earlier in the list.
		for(uint8 i = 0; i < square->get_haltlist_count(); i++) {
			if(list[i]->get_owner() == player && (list[i]->get_station_type() & dock)) {
				return list[i];
			}
		}
		for(uint8 i = 0; i < square->get_haltlist_count(); i++) {
			if(list[i]->get_owner() && list[i]->get_owner()->is_public_service() &&
				(list[i]->get_station_type() & dock)) {
				return list[i];
			}
		}
	}
	return halthandle_t();
}


// This lookup has a side effect: if the square has no live stop yet, one without owner or tiles is
// created and indexed. Repeated calls for the same square therefore give the same stop.
halthandle_t haltestelle_t::get_halt_koord_index(koord k)
{
	karte_t *welt = karte_t::world;
	if(!welt || !welt->is_within_limits(k)) {
		return halthandle_t();
	}
	KEL_ASSERT(all_koords != nullptr, "all_koords");
	if(!all_koords) {
		return halthandle_t();
	}
	// Must match the key in add_grund. On a map 128 squares high, square (3,5) has the key 3 * 128
	// + 5 = 389.
	const int key = k.x * welt->get_size().y + k.y;
	halthandle_t h = all_koords->get(key);
	if(!h.is_bound()) {
		h = create(k, nullptr);
		all_koords->put(key, h);
	}
	return h;
}


koord haltestelle_t::get_basis_pos() const
{
	if(tiles.empty()) {
		return koord::invalid;
	}
	const koord p = tiles.front().grund->get_pos().get_2d();
	// add_grund and rem_grund set init_pos anew from the first tile whenever the tiles change, and
	// rotate90 turns it with the map.
	KEL_ASSERT(p == init_pos, "the first tile is where the stop stands");
	return p;
}


koord3d haltestelle_t::get_basis_pos3d() const
{
	if(tiles.empty()) {
		return koord3d::invalid;
	}
	const koord3d &p = tiles.front().grund->get_pos();
	KEL_ASSERT(p.get_2d() == init_pos, "the first tile is where the stop stands");
	return p;
}


bool haltestelle_t::is_enabled(const goods_desc_t *desc) const
{
	if(!desc) {
		return false;
	}
	switch(desc->get_catg_index()) {
		case 0:  return (enables & PAX) != 0;
		case 1:  return (enables & POST) != 0;
		default: return (enables & WARE) != 0;
	}
}


void haltestelle_t::mark_unmark_coverage(bool mark) const
{
	karte_t *welt = karte_t::world;
	if(welt == nullptr) {
		return;
	}
	const sint16 r = coverage_radius();
	for(const tile_t &t : tiles) {
		const koord3d &k = t.grund->get_pos();
		// For a tile at (10,10) and a radius of 2 the area starts at (8,8) and is 5 by 5 squares.
		welt->mark_area(koord3d((sint16)(k.x - r), (sint16)(k.y - r), k.z), koord((sint16)(2 * r + 1), (sint16)(2 * r + 1)), mark);
	}
}


// The result points into the tile list, so it is good only as long as that tile stays in the stop.
// A ground of another stop gives null.
haltestelle_t::tile_t *haltestelle_t::find_tile(const grund_t *gr)
{
	for(tile_t &t : tiles) {
		if(t.grund == gr) {
			return &t;
		}
	}
	return nullptr;
}


const haltestelle_t::tile_t *haltestelle_t::find_tile(const grund_t *gr) const
{
	return const_cast<haltestelle_t *>(this)->find_tile(gr);
}


// --- tiles -------------------------------------------------------------------------

bool haltestelle_t::add_grund(grund_t *gr, bool relink_factories)
{
	KEL_ASSERT(gr != nullptr, "gr!=NULL");
	// Adding a tile twice would count its capacity twice.
	if(find_tile(gr)) {
		return false;
	}
	// Must run before the tile is appended: an empty tile list is the sign to reset the old kind
	// and capacities, so that the first tile starts from zero.
	add_to_station_type(gr);
	gr->set_halt(self);
	tiles.append(tile_t(gr));

	karte_t *welt = karte_t::world;
	const koord p = gr->get_pos().get_2d();
	if(all_koords && welt) {
		all_koords->set(p.x * welt->get_size().y + p.y, self);
	}
	for_coverage(p, [&](planquadrat_t *plan) {
		plan->add_to_haltlist(self, !relink_factories);
		mark_surface_dirty(plan);
	});
	if(relink_factories) {
		verbinde_fabriken();
	}
	register_convoys();

	const planquadrat_t *plan = welt ? welt->access(p) : nullptr;
	bool on_square = false;
	// The tile must be one of its square's grounds, point back to this stop and see itself as a
	// stop. A failure is only logged and the tile stays.
	for(uint8 i = 0; plan && i < plan->get_boden_count(); i++) {
		on_square |= plan->get_boden_bei(i) == gr;
	}
	if(!on_square || gr->get_halt() != self || !gr->is_halt()) {
		dbg->error("haltestelle_t::add_grund()", "no ground added to (%s)", gr->get_pos().get_str());
	}
	// New tiles go to the end of the list, so this changes the position only when the first tile
	// is added.
	init_pos = tiles.front().grund->get_pos().get_2d();
	if(welt) {
		welt->set_schedule_counter();
	}
	return true;
}


bool haltestelle_t::rem_grund(grund_t *gr)
{
	if(gr == nullptr) {
		return false;
	}
	if(!find_tile(gr)) {
		dbg->error("haltestelle_t::rem_grund()", "removed illegal ground from halt");
		return false;
	}

	// The name is the label of the first ground; it moves to the next one.
	std::string name;
	const bool was_first = tiles.front().grund == gr;
	if(was_first) {
		// A copy is needed because get_name returns the ground's own text, which the next line
		// clears. At most 255 characters are carried over to the next ground.
		name = std::string(get_name()).substr(0, 255);
		set_name(nullptr);
	}

	// Reservations are kept in the tile and vanish with it.
	tiles.remove(tile_t(gr));
	karte_t *welt = karte_t::world;
	if(welt) {
		welt->set_schedule_counter();
	}
	if(!tiles.empty()) {
		grund_t *first = tiles.front().grund;
		init_pos = first->get_pos().get_2d();
		if(was_first) {
			// set_name leaves the text of a ground with a label object untouched, so the label has
			// to go before the stop's name can move here.
			if(obj_t *label = first->suche_obj(obj_t::label)) {
				first->obj_remove(label);
				delete label;
			}
			set_name(name.c_str());
		}
	}
	else {
		// The stop lives on without tiles. Destroying it is left to the caller, as remove and
		// join_stops do.
		init_pos = koord::invalid;
	}

	// drop_stale_convoys below looks up schedule entries through the ground, so the link must be
	// cut first or the removed tile would still count as a call.
	gr->set_halt(halthandle_t());
	const koord p = gr->get_pos().get_2d();
	window_services().update_minimap_pixel(p);
	// Two tiles can lie above each other on one square, for instance at different heights. While
	// one of them remains, the catchment around the square is unchanged.
	bool square_still_covered = false;
	for(const tile_t &t : tiles) {
		square_still_covered |= t.grund->get_pos().get_2d() == p;
	}
	if(!square_still_covered && welt) {
		if(planquadrat_t *plan = welt->access(p)) {
			mark_surface_dirty(plan);
		}
		for_coverage(p, [&](planquadrat_t *plan) {
			plan->remove_from_haltlist(self);
			mark_surface_dirty(plan);
		});
		verbinde_fabriken();
	}

	// The kinds cannot simply be subtracted, as another tile may have set the same flag, so
	// everything is summed again from the remaining tiles.
	recalc_station_type();
	drop_stale_convoys();
	return true;
}


// Removes one tile with its building, and the stop itself once no tile is left. The result is
// false only if there is no ground or no stop at the position.
bool haltestelle_t::remove(player_t *player, koord3d pos)
{
	grund_t *gr = ground_at(pos);
	if(gr == nullptr) {
		dbg->error("haltestelle_t::remove()", "illegal ground at %d,%d,%d", pos.x, pos.y, pos.z);
		return false;
	}
	halthandle_t halt = gr->get_halt();
	if(!halt.is_bound()) {
		dbg->error("haltestelle_t::remove()", "no halt at %d,%d,%d", pos.x, pos.y, pos.z);
		return false;
	}
	dbg->message("haltestelle_t::remove()", "removing segment from %d,%d,%d", pos.x, pos.y, pos.z);
	// Comes before rem_grund, since the marking walks the tile list and would miss the removed
	// tile.
	halt->mark_unmark_coverage(false);

	if(halt->rem_grund(gr)) {
		if(gebaeude_t *gb = static_cast<gebaeude_t *>(gr->suche_obj(obj_t::gebaeude))) {
			dbg->message("haltestelle_t::remove()", "removing building");
			// This may come back here for the building's other tiles.
			hausbauer_t::remove(player, gb);
			// The nested calls may have destroyed the stop. The local handle shows this, whereas
			// using the stop itself would touch freed memory.
			if(!halt.is_bound()) {
				return true;
			}
			// The ground may be gone with the building's foundation.
			gr = nullptr;
		}
	}
	if(halt.is_bound() && halt->tiles.empty()) {
		dbg->message("haltestelle_t::remove()", "remove last");
		dbg->message("haltestelle_t::remove()", "destroy");
		destroy(halt);
	}
	if(gr) {
		gr->calc_image();
	}
	return true;
}


// --- what stops here -------------------------------------------------------------

bool haltestelle_t::stops_here(const schedule_t *schedule, const player_t *player) const
{
	if(!schedule) {
		return false;
	}
	for(const schedule_entry_t &e : schedule->entries) {
		// Uses the same rules as a vehicle's lookup, including owner and docks. An entry on open
		// water counts for the one dock that get_halt picks, even if several docks reach it.
		if(get_halt(e.pos, player) == self) {
			return true;
		}
	}
	return false;
}


void haltestelle_t::register_convoys()
{
	const karte_t *welt = karte_t::world;
	if(!welt) {
		return;
	}
	const bool is_public = owner && owner->is_public_service();
	// A public stop serves the lines of every company.
	for(uint8 nr = 0; nr < MAX_PLAYER_COUNT; nr++) {
		player_t *company = welt->get_player(nr);
		if(!company || (!is_public && company != owner)) {
			continue;
		}
		for(const linehandle_t &line : company->get_line_list().get_line_list()) {
			// Runs again for each tile added, so lines already registered are skipped. A line
			// without convoys is not registered.
			if(line->count_convoys() > 0 && !registered_lines.is_contained(line) && stops_here(line->get_schedule(), company)) {
				registered_lines.append(line);
			}
		}
	}
	for(const convoihandle_t &cnv : welt->convoys()) {
		// A convoy that belongs to a line is represented by that line and is not entered on its
		// own.
		if(!cnv.is_bound() || cnv->get_line().is_bound() || registered_convoys.is_contained(cnv)) {
			continue;
		}
		if(!is_public && cnv->get_owner() != owner) {
			continue;
		}
		if(stops_here(cnv->get_schedule(), cnv->get_owner())) {
			registered_convoys.append(cnv);
		}
	}
}


void haltestelle_t::drop_stale_convoys()
{
	// Goes backwards because remove_at moves the later entries down. Handles that are no longer
	// bound are dropped without a note in the stale lists.
	for(uint32 i = registered_lines.get_count(); i-- > 0;) {
		const linehandle_t line = registered_lines[i];
		if(!line.is_bound() || !stops_here(line->get_schedule(), line->get_owner())) {
			if(line.is_bound()) {
				stale_lines.append_unique(line);
			}
			registered_lines.remove_at(i);
		}
	}
	for(uint32 i = registered_convoys.get_count(); i-- > 0;) {
		const convoihandle_t cnv = registered_convoys[i];
		if(!cnv.is_bound() || !stops_here(cnv->get_schedule(), cnv->get_owner())) {
			if(cnv.is_bound()) {
				stale_convois.append_unique(cnv);
			}
			registered_convoys.remove_at(i);
		}
	}
}


// --- kinds and capacities -------------------------------------------------------

void haltestelle_t::reset_station_type()
{
	capacity[0] = capacity[1] = capacity[2] = 0;
	// CROWDED does not come from the buildings, so it survives while the goods flags are gathered
	// anew.
	enables &= CROWDED;
	station_type = invalid;
}


void haltestelle_t::add_to_station_type(grund_t *gr)
{
	if(tiles.empty()) {
		reset_station_type();
	}
	const gebaeude_t *gb = static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude));
	const building_desc_t *desc = gb && gb->get_tile() ? gb->get_tile()->get_desc() : nullptr;

	// A building on water makes a dock even without a descriptor, but then adds no capacity and
	// enables no goods.
	if(gr->is_water() && gb) {
		station_type |= dock;
		if(!desc) {
			return;
		}
	}
	else if(!desc) {
		dbg->error("haltestelle_t::get_station_type()", "ground belongs to halt but no desc?");
		return;
	}
	else {
		// A road stop that takes passengers or mail is a bus stop, and one for freight alone is a
		// loading bay.
		const uint32 road_kind = (desc->get_enabled() & (building_desc_t::ENABLES_PAX | building_desc_t::ENABLES_MAIL)) ? busstop : loadingbay;
		switch(desc->get_type()) {
			case building_desc_t::harbour:
			case building_desc_t::flat_harbour:
				station_type |= dock;
				break;
			case building_desc_t::station:
				switch(desc->get_extra()) {
					case road_wt:
						// Road and tram share a ground with two ways, so a stop built for one also
						// serves the other. The tram case below mirrors this.
						station_type |= road_kind | (gr->has_two_ways() ? tramstop : 0);
						break;
					case track_wt:       station_type |= railstation; break;
					case water_wt:       station_type |= dock; break;
					case monorail_wt:    station_type |= monorailstop; break;
					case maglev_wt:      station_type |= maglevstop; break;
					case tram_wt:
						station_type |= tramstop | (gr->has_two_ways() ? road_kind : 0);
						break;
					case narrowgauge_wt: station_type |= narrowgaugestop; break;
					case air_wt:         station_type |= airstop; break;
					default: break;
				}
				break;
			default:
				break;
		}
	}

	enables |= desc->get_enabled() & (PAX | POST | WARE);
	const uint32 cap = desc->get_capacity();
	if(karte_t::world && karte_t::world->get_settings().is_separate_halt_capacities()) {
		// With separate capacities, a building of 32 for passengers and mail adds 32 to the first
		// two entries and nothing to freight.
		if(desc->enables_pax()) {
			capacity[0] += cap;
		}
		if(desc->enables_mail()) {
			capacity[1] += cap;
		}
		if(desc->enables_freight()) {
			capacity[2] += cap;
		}
	}
	else {
		// Without separate capacities all goods see the same total: tiles of 32 and 64 give 96 in
		// each entry, whatever goods they enable.
		capacity[0] += cap;
		capacity[2] = capacity[1] = capacity[0];
	}
}


void haltestelle_t::recalc_station_type()
{
	// add_to_station_type resets only for an empty tile list, which is not the case here, so the
	// reset is done explicitly.
	reset_station_type();
	for(tile_t &t : tiles) {
		add_to_station_type(t.grund);
	}
	for(tile_t &t : tiles) {
		t.grund->set_halt(self);
	}
}


sint64 haltestelle_t::calc_maintenance() const
{
	const sint64 per_level = karte_t::world ? karte_t::world->get_settings().get_maintenance_building() : 0;
	sint64 sum = 0;
	for(const tile_t &t : tiles) {
		const gebaeude_t *gb = static_cast<const gebaeude_t *>(t.grund->suche_obj(obj_t::gebaeude));
		if(gb && gb->get_tile()) {
			// hand_over_buildings computes the amount per building in the same way. Both must
			// agree, or the owners' running costs would drift from what stands on the map.
			sum += per_level * gb->get_tile()->get_desc()->get_level();
		}
	}
	return sum;
}


void haltestelle_t::rotate90(sint16 y_size)
{
	// An invalid position marks a stop without tiles and must not be turned into one that looks
	// real. With y_size 63, (10,20) becomes (43,10).
	if(init_pos != koord::invalid) {
		init_pos = koord((sint16)(y_size - init_pos.y), init_pos.x);
	}
	for(vector_tpl<ware_t> *list : waiting_goods) {
		if(!list) {
			continue;
		}
		for(uint32 i = list->get_count(); i-- > 0;) {
			// Packets with nothing left in them are dropped rather than turned, which the backward
			// loop allows.
			if((*list)[i].get_menge() == 0) {
				list->remove_at(i);
			}
			else {
				(*list)[i].rotate90(y_size);
			}
		}
	}
	verbinde_fabriken();
}


void haltestelle_t::init_financial_history()
{
	memset(financial_history, 0, sizeof(financial_history));
}


// --- names -------------------------------------------------------------------------

const char *haltestelle_t::get_name() const
{
	// Never returns null. The text belongs to the ground, so a caller that goes on to rename the
	// stop or move its tiles must copy it first.
	if(tiles.empty()) {
		return "Unnamed";
	}
	const grund_t *gr = ground_at(tiles.front().grund->get_pos());
	const char *text = gr ? gr->get_text() : nullptr;
	return text ? text : "Unknown";
}


void haltestelle_t::forget_own_name()
{
	// the ground's text may have been replaced since the stop was named
	for(auto it = all_names.begin(); it != all_names.end(); ++it) {
		// Searches by stop instead of by name, because the name under which it was entered may no
		// longer be readable from the ground.
		if(it->value == self) {
			// A copy, since removing the entry destroys the key that the iterator refers to. The
			// iterator is not used after that.
			const plainstring key = it->key;
			all_names.remove(key);
			return;
		}
	}
}


void haltestelle_t::set_name(const char *name)
{
	if(tiles.empty()) {
		return;
	}
	grund_t *gr = ground_at(tiles.front().grund->get_pos());
	if(!gr) {
		return;
	}
	const char *old = gr->get_text();
	// The entry is removed by name only if it is this stop's own. Another stop may have taken the
	// same name later, and its entry has to stay.
	if(old && all_names.get(old) == self) {
		all_names.remove(old);
	}
	else {
		if(old) {
			dbg->message("haltestelle_t::set_name()", "removing name %s already used!", old);
		}
		forget_own_name();
	}
	if(gr->suche_obj(obj_t::label)) {
		return;
	}
	gr->set_text(name);
	if(name) {
		// The key is read back from the ground, so it is the same text that the next set_name will
		// look up.
		const char *text = gr->get_text();
		// The last stop to take a name gets the entry. The earlier one keeps the text on its
		// ground but can no longer be found by it.
		if(all_names.remove(text)) {
			dbg->message("haltestelle_t::set_name()", "name %s already used!", text);
		}
		all_names.put(text, self);
	}
	window_services().update_stop_windows(self);
}


// --- positions for vehicles ------------------------------------------------------

koord haltestelle_t::get_next_pos(koord start) const
{
	koord best = init_pos;
	sint32 best_dist = -1;
	for(const tile_t &t : tiles) {
		const koord p = t.grund->get_pos().get_2d();
		const sint32 d = abs(p.x - start.x) + abs(p.y - start.y);
		// Distance is counted along the axes, and on a tie the earlier tile wins: from (5,5),
		// tiles at (7,5) and (6,6) are both 2 away. Without tiles the answer is init_pos.
		if(best_dist < 0 || d < best_dist) {
			best_dist = d;
			best = p;
		}
	}
	return best;
}


grund_t *haltestelle_t::find_matching_position(waytype_t w) const
{
	// Takes the first tile with a suitable way and pays no heed to reservations or vehicles
	// standing there.
	for(const tile_t &t : tiles) {
		if(carries_way(t.grund, w)) {
			return t.grund;
		}
	}
	return nullptr;
}


// The lane a road user on a ground stands in: 1 while it passes, else 0.
static bool lane_taken(const grund_t *gr, uint8 lane)
{
	for(uint8 i = 0; i < gr->obj_count(); i++) {
		obj_t *obj = gr->obj_bei(i);
		// The type test also guards the cast below, which is valid only for road vehicles and road
		// users.
		if(!obj || (obj->get_typ() != obj_t::road_vehicle && obj->get_typ() != obj_t::road_user)) {
			continue;
		}
		const overtaker_t *ot = static_cast<vehicle_base_t *>(obj)->get_overtaker();
		const uint8 in = ot && ot->is_overtaking() ? 1 : 0;
		if(in == lane) {
			return true;
		}
	}
	return false;
}


// The result is a set of bits: 1 for the first lane, 2 for the second, 3 for both and 0 for none.
// A convoy that already holds a lane gets just that lane back, even if its own vehicles stand
// there.
uint8 haltestelle_t::get_empty_lane(const grund_t *gr, convoihandle_t cnv) const
{
	const tile_t *t = find_tile(gr);
	if(!t) {
		return 0;
	}
	if(cnv.is_bound() && t->reservation[0] == cnv) {
		return 1;
	}
	if(cnv.is_bound() && t->reservation[1] == cnv) {
		return 2;
	}
	const strasse_t *road = dynamic_cast<const strasse_t *>(gr->get_weg(road_wt));
	if(!road) {
		return 0;
	}
	// The second lane is offered only in halt_mode. There, a live reservation of the first lane
	// with the second one empty gives 2, while in other modes that reservation blocks the whole
	// tile.
	const bool side_by_side = road->get_overtaking_mode() == halt_mode;
	uint8 lanes = 0;
	if(is_live(t->reservation[0])) {
		if(!side_by_side) {
			return 0;
		}
	}
	else {
		lanes = 1;
		if(lane_taken(gr, 0)) {
			lanes = 0;
		}
	}
	if(!side_by_side || is_live(t->reservation[1])) {
		return lanes;
	}
	lanes |= 2;
	if(lane_taken(gr, 1)) {
		lanes &= (uint8)~2;
	}
	return lanes;
}


bool haltestelle_t::reserve_position(grund_t *gr, convoihandle_t cnv)
{
	tile_t *t = find_tile(gr);
	// A null handle must be refused here, because it would compare equal to an empty reservation
	// below and seem to hold the place.
	if(!t || !cnv.is_bound()) {
		return false;
	}
	if(t->reservation[0] == cnv || t->reservation[1] == cnv) {
		return true;
	}
	// A convoy without vehicles has nothing to park.
	const vehicle_t *v = cnv->front();
	if(!v) {
		return false;
	}
	if(v->get_waytype() == road_wt) {
		const uint8 lanes = get_empty_lane(gr, cnv);
		// The first lane is preferred when both are free.
		if(lanes & 1) {
			t->reservation[0] = cnv;
			return true;
		}
		if(lanes & 2) {
			t->reservation[1] = cnv;
			return true;
		}
		return false;
	}
	// Off the road a tile holds one convoy, in the first entry. It also needs a way of the
	// vehicle's type and no vehicle of that kind standing on it.
	if(is_live(t->reservation[0]) || !carries_way(gr, v->get_waytype()) || gr->suche_obj(v->get_typ())) {
		return false;
	}
	t->reservation[0] = cnv;
	return true;
}


bool haltestelle_t::unreserve_position(grund_t *gr, convoihandle_t cnv)
{
	if(tile_t *t = find_tile(gr); t && cnv.is_bound()) {
		if(t->reservation[0] == cnv) {
			t->reservation[0] = convoihandle_t();
			return true;
		}
		if(t->reservation[1] == cnv) {
			t->reservation[1] = convoihandle_t();
			return true;
		}
	}
	dbg->message("haltestelle_t::unreserve_position()", "failed for gr=%p", (const void *)gr);
	return false;
}


bool haltestelle_t::is_reservable(const grund_t *gr, convoihandle_t cnv) const
{
	const tile_t *t = find_tile(gr);
	if(!t) {
		dbg->message("haltestelle_t::reserve_position()", "failed for gr=%i,%i, cnv=%d", gr ? gr->get_pos().x : -1,
			gr ? gr->get_pos().y : -1, cnv.get_id());
		return false;
	}
	// Has to precede the next test, which would turn the convoy away because of its own
	// reservation.
	if(cnv.is_bound() && t->reservation[0] == cnv) {
		dbg->message("haltestelle_t::is_reservable()", "gr=%d,%d already reserved by cnv=%d", gr->get_pos().x, gr->get_pos().y,
			cnv.get_id());
		return true;
	}
	if(is_live(t->reservation[0])) {
		return false;
	}
	const vehicle_t *v = cnv.is_bound() ? cnv->front() : nullptr;
	if(!v) {
		return false;
	}
	return carries_way(gr, v->get_waytype()) && !gr->suche_obj(v->get_typ());
}


// Only asks and reserves nothing, so a later reserve_position can still fail if another convoy
// comes first.
bool haltestelle_t::find_free_position(waytype_t w, convoihandle_t cnv, obj_t::typ vehicle_type) const
{
	for(const tile_t &t : tiles) {
		KEL_ASSERT(t.grund != nullptr, "gr");
		if(w == road_wt) {
			if(is_live(t.reservation[0]) && is_live(t.reservation[1])) {
				continue;
			}
			if(get_empty_lane(t.grund, cnv) != 0) {
				return true;
			}
		}
		else {
			// A place held by the asking convoy itself counts as free for it.
			const bool slot_free = !is_live(t.reservation[0]) || (cnv.is_bound() && t.reservation[0] == cnv);
			if(slot_free && carries_way(t.grund, w) && !t.grund->suche_obj(vehicle_type)) {
				return true;
			}
		}
	}
	return false;
}


void haltestelle_t::display_status(sint16 xpos, sint16 ypos)
{
	if(!status_drawn) {
		last_status_color = specialcolormap_all_day[76];
		status_drawn = true;
	}
	// One bar per goods waiting here, mail and passengers alike; goods 2
	// (nothing) never waits.
	vector_tpl<const goods_desc_t *> bars;
	for(uint32 i = 0; i < goods_manager_t::get_count(); i++) {
		const goods_desc_t *desc = goods_manager_t::get_info((uint16)i);
		if(i != 2 && desc && get_warray(desc->get_catg_index())) {
			bars.append(desc);
		}
	}
	const sint16 count = (sint16)bars.get_count();

	// The row of bars is centred, so a new number of bars shifts all of them. The old area is
	// marked up to its highest bar, and the heights restart at 0 so that every bar is marked again
	// below.
	if(count != last_bar_count) {
		sint16 highest = 0;
		for(sint16 h : last_bar_height) {
			highest = std::max(highest, h);
		}
		const sint16 x0 = (sint16)(xpos - (4 * last_bar_count - tile_raster_width) / 2);
		mark_rect_dirty_wc((sint16)(x0 - 5), (sint16)(ypos - highest - 17), (sint16)(x0 + 4 * last_bar_count + 10), (sint16)(ypos - 11));
		last_bar_height.clear();
		for(sint16 i = 0; i < count; i++) {
			last_bar_height.append(0);
		}
		last_bar_count = count;
	}

	// Each bar is 4 pixels wide. With 3 bars and a tile width of 64 the row starts at xpos + 26.
	const sint16 start = (sint16)(xpos - (4 * count - tile_raster_width) / 2);
	sint16 x = start;
	for(sint16 i = 0; i < count; i++) {
		const goods_desc_t *desc = bars[(uint32)i];
		const uint32 cap = capacity[desc->get_index() < 2 ? desc->get_index() : 2];
		const uint32 sum = get_ware_summe(desc);
		const uint32 v = std::min(cap, sum);
		// Up to a capacity of 512, four units make one pixel: 100 waiting gives 25. Above that a
		// full stop is 128 high, so 512 of 1024 gives 64. A capacity of 0 takes the first branch
		// and never divides, and the 64-bit product cannot overflow.
		const sint16 h = (sint16)(cap <= 512 ? v / 4 : (uint32)((uint64)v * 128 / cap));
		const sint16 top = (sint16)(ypos - h - 14);
		display_fillbox_wh_clip_rgb(x, top, 1, (sint16)(h + 2), specialcolormap_all_day[11], false);
		display_fillbox_wh_clip_rgb((sint16)(x + 1), top, 2, (sint16)(h + 2), specialcolormap_all_day[desc->get_color()], false);
		display_fillbox_wh_clip_rgb((sint16)(x + 3), top, 1, (sint16)(h + 2), specialcolormap_all_day[208], false);
		sint16 drawn = (sint16)(h + 2);
		if(sum > cap) {
			// Too much waiting: a cap on the bar.
			display_fillbox_wh_clip_rgb((sint16)(x + 1), (sint16)(ypos - h - 19), 2, 4, specialcolormap_all_day[215], false);
			display_fillbox_wh_clip_rgb(x, (sint16)(ypos - h - 18), 4, 1, specialcolormap_all_day[215], false);
			// The cap reaches 5 pixels above the bar, and the marked area must include it.
			drawn = (sint16)(h + 7);
		}
		sint16 &before = last_bar_height[(uint32)i];
		if(before != drawn) {
			// Uses the larger of the old and new heights, so that the leftover of a shrinking bar
			// is repainted too.
			mark_rect_dirty_wc(x, (sint16)(ypos - std::max(before, drawn) - 12), (sint16)(x + 3), (sint16)(ypos - 12));
			before = drawn;
		}
		x = (sint16)(x + 4);
	}

	const bool changed = status_color != last_status_color;
	display_fillbox_wh_clip_rgb((sint16)(start - 5), (sint16)(ypos - 11), (sint16)(4 * count + 10), 4, status_color, changed);
	last_status_color = status_color;
}


// --- changing hands ----------------------------------------------------------

sint64 haltestelle_t::transfer_price(sint64 maintenance)
{
	const settings_t &s = karte_t::world->get_settings();
	const sint64 price = maintenance * s.get_cost_make_public_months();
	const sint16 bits = s.get_bits_per_month();
	// The price doubles with each bit of month length above 18 and halves with each bit below.
	// Maintenance 100 over 60 months is 6000 at 18 bits, 24000 at 20 bits and 1500 at 16 bits.
	return bits >= 18 ? price * ((sint64)1 << (bits - 18)) : price >> (18 - bits);
}


void haltestelle_t::collect_joinable(const grund_t *gr, const player_t *new_owner, vector_tpl<halthandle_t> &joining) const
{
	// The tile's own square comes first, then its eight neighbours. The order matters, as
	// join_stops takes the name of the first stop found.
	static const koord around[9] = { koord(0, 0), koord(-1, -1), koord(-1, 0), koord(-1, 1), koord(0, 1), koord(1, 1),
		koord(1, 0), koord(1, -1), koord(0, -1) };
	for(const koord &d : around) {
		const planquadrat_t *plan = karte_t::world->access(gr->get_pos().get_2d() + d);
		if(plan == nullptr) {
			continue;
		}
		for(uint8 i = 0; i < plan->get_boden_count(); i++) {
			const halthandle_t h = plan->get_boden_bei(i)->get_halt();
			if(h.is_bound() && h != self && h->get_owner() == new_owner) {
				joining.append_unique(h);
			}
		}
	}
}


void haltestelle_t::join_stops(const vector_tpl<halthandle_t> &joining, bool rebuild)
{
	if(joining.empty()) {
		return;
	}
	// A copy: the name of the first stop goes with its tiles.
	const std::string name = joining[0]->get_name();
	set_name(name.c_str());
	for(halthandle_t other : joining) {
		if(rebuild && other.is_bound()) {
			other->rebuild_connections();
		}
		// Each pass moves one tile, and the loop ends when destroy unbinds the handle. The history
		// is zeroed as it is added, so later passes add nothing twice.
		while(other.is_bound() && other != self) {
			for(int month = 0; month < 12; month++) {
				for(int col = 0; col < MAX_HALT_COST; col++) {
					financial_history[month][col] += other->financial_history[month][col];
					other->financial_history[month][col] = 0;
				}
			}
			if(!other->tiles.empty()) {
				grund_t *gr = other->tiles.front().grund;
				// The tile must leave the old stop before it joins this one, since rem_grund
				// clears the ground's link to its stop.
				other->rem_grund(gr);
				add_grund(gr, true);
			}
			if(other->tiles.empty()) {
				// The goods move before the stop is destroyed, otherwise its destructor would
				// report them to their factories as lost.
				other->transfer_goods(self);
				other->rebuild_linked_connections();
				destroy(other);
			}
		}
	}
}


void haltestelle_t::hand_over_buildings(player_t *new_owner, player_t *payer, vector_tpl<halthandle_t> &joining)
{
	const sint64 per_level = karte_t::world->get_settings().get_maintenance_building();
	for(const tile_t &t : tiles) {
		grund_t *gr = t.grund;
		gebaeude_t *gb = static_cast<gebaeude_t *>(gr->suche_obj(obj_t::gebaeude));
		if(gb && gb->get_tile()) {
			const sint64 m = per_level * gb->get_tile()->get_desc()->get_level();
			const waytype_t wt = gb->get_waytype();
			player_t *before = gb->get_owner();
			gb->set_owner(new_owner);
			gb->set_flag(obj_t::dirty);
			if(before) {
				// Upkeep moves with the building: the former owner is relieved of exactly the
				// amount the new one takes on.
				before->add_maintenance(-m, wt);
			}
			new_owner->add_maintenance(m, wt);
			// Without a payer the change is free. When a stop becomes public the sponsor pays the
			// new owner, and when a company takes it over, that company pays the former owner.
			if(payer) {
				// The party other than the new owner sees the amount at the
				// stop.
				player_t *payee = payer == new_owner ? before : new_owner;
				const sint64 price = transfer_price(m);
				player_t::book_construction_costs(payer, -price, payer == new_owner ? koord::invalid : get_basis_pos(), wt);
				player_t::book_construction_costs(payee, price, payee == new_owner ? koord::invalid : get_basis_pos(), wt);
			}
		}
		// Done for each tile, with or without a building, and the stops found are only collected
		// here. Joining them now would change the tile list during this loop.
		collect_joinable(gr, new_owner, joining);
	}
}


void haltestelle_t::post_owner_news(const char *text, const player_t *company) const
{
	if(!env_t::networkmode || company == nullptr) {
		return;
	}
	cbuffer_t buf;
	// The translated text has to keep a string and two integers in this order. The name is the one
	// the stop has after joining.
	buf.printf(translator::translate(text), get_name(), get_basis_pos().x, get_basis_pos().y);
	if(message_t *msg = karte_t::world->get_message()) {
		msg->add_message(buf.get_str(), get_basis_pos(), message_t::news_company, message_t::PLAYER_FLAG | company->get_player_nr(),
			NO_IMAGE);
	}
}


void haltestelle_t::make_public_and_join(player_t *sponsor)
{
	player_t *public_owner = karte_t::world->get_public_player();
	if(owner == public_owner) {
		return;
	}
	vector_tpl<halthandle_t> joining;
	hand_over_buildings(public_owner, sponsor != public_owner ? sponsor : nullptr, joining);
	// Must be set before join_stops, because add_grund registers lines and convoys according to
	// the owner, and a public stop takes those of every company.
	owner = public_owner;
	join_stops(joining, true);
	rebuild_connections();
	if(sponsor != public_owner) {
		post_owner_news("%s at (%i,%i) now public stop.", sponsor);
	}
	recalc_station_type();
	recalc_status();
}


void haltestelle_t::make_private_and_join(player_t *new_owner, bool free_of_charge)
{
	if(owner == new_owner || new_owner == nullptr) {
		return;
	}
	vector_tpl<halthandle_t> joining;
	// The new owner pays for the takeover unless it is free of charge.
	hand_over_buildings(new_owner, free_of_charge ? nullptr : new_owner, joining);
	owner = new_owner;
	join_stops(joining, false);
	if(new_owner != karte_t::world->get_public_player()) {
		post_owner_news("%s at (%i,%i) now private stop.", new_owner);
	}
	recalc_station_type();
	recalc_status();
}

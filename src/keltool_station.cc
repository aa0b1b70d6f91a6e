// The station tool: stop buildings on ways, station extensions next to a
// stop, harbours on coast slopes and flat harbours on level coast.

#include "keltool_station.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kelhalt.h"
#include "kelplan.h"
#include "kelskin.h"
#include "kelworld.h"
#include "bauer/hausbauer.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/environment.h"
#include "dataobj/settings.h"
#include "dataobj/translator.h"
#include "descriptor/building_desc.h"
#include "descriptor/skin_desc.h"
#include "descriptor/way_desc.h"
#include "ifc/window_services.h"
#include "obj/gebaeude.h"
#include "obj/zeiger.h"
#include "player/kelplay.h"
#include "utils/cbuffer.h"
#include "utils/log.h"
#include "utils/numparse.h"

namespace {

const char *const FOREIGN_TILE = "Das Feld gehoert\neinem anderen Spieler\n";
const char *const TILE_NOT_EMPTY = "Tile not empty.";
const char *const SEVERAL_HALTS = "Several halts found.";
const char *const NO_STOP_NEARBY = "Post muss neben\nHaltestelle\nliegen!\n";
const char *const NO_SUITABLE_GROUND = "No suitable ground!";
const char *const MAP_BORDER = "Zu nah am Kartenrand";

karte_t *welt() { return karte_t::world; }

// Finds the ground at exactly this height, where surface_at() takes the square's top surface
// whatever its height. Both give null without a world or off the map.
grund_t *ground_at(const koord3d &pos)
{
	const karte_t *w = welt();
	return w ? w->lookup(pos) : nullptr;
}

grund_t *surface_at(koord k)
{
	const karte_t *w = welt();
	const planquadrat_t *plan = w ? w->access(k) : nullptr;
	return plan ? plan->get_kartenboden() : nullptr;
}

// The stop building tile on a ground, or null.
gebaeude_t *building_on(const grund_t *gr)
{
	return gr ? static_cast<gebaeude_t *>(gr->suche_obj(obj_t::gebaeude)) : nullptr;
}

const building_desc_t *building_desc_on(const grund_t *gr)
{
	const gebaeude_t *gb = building_on(gr);
	// Checks the tile as well, so a non-null result also proves that building_on() and its tile
	// are there. connect_harbours() relies on that.
	return gb && gb->get_tile() ? gb->get_tile()->get_desc() : nullptr;
}

// A stop on any level of the square whose owner is exactly this company.
halthandle_t own_stop_on_square(koord k, const player_t *player)
{
	const karte_t *w = welt();
	const planquadrat_t *plan = w ? w->access(k) : nullptr;
	if(plan) {
		for(uint8 i = 0; i < plan->get_boden_count(); i++) {
			const halthandle_t halt = plan->get_boden_bei(i)->get_halt();
			// Compares the owner directly instead of asking check_owner(), so stops the company
			// may merely use are passed over. The lowest index with a match wins.
			if(halt.is_bound() && halt->get_owner() == player) {
				return halt;
			}
		}
	}
	return halthandle_t();
}

// The stop of exactly this company next to a b x h site whose north-west
// tile is pos, or an unbound handle.
halthandle_t suche_nahe_haltestelle(player_t *player, karte_t *world, koord3d pos, sint16 b, sint16 h)
{
	const koord k = pos.get_2d();
	// The search goes from the square itself to the squares its way leads to and then to the ring
	// around the site. A stop on the same way therefore wins over one that merely lies beside it.
	halthandle_t halt = own_stop_on_square(k, player);
	if(halt.is_bound()) {
		return halt;
	}
	const grund_t *gr = world->lookup(pos);
	if(!gr) {
		gr = surface_at(k);
	}
	if(gr && gr->hat_wege()) {
		// Slot 0 holds the first way. The directions of a second way are not followed here.
		const weg_t *way = static_cast<const weg_t *>(gr->obj_bei(0));
		const ribi_t::ribi dirs = way->get_ribi_unmasked();
		for(int i = 0; i < 4; i++) {
			if(dirs & ribi_t::nsew[i]) {
				halt = own_stop_on_square(k + koord::nsew[i], player);
				if(halt.is_bound()) {
					return halt;
				}
			}
		}
	}
	for(sint16 y = (sint16)(k.y - 1); y <= k.y + h; y++) {
		const bool edge_row = y == k.y - 1 || y == k.y + h;
		for(sint16 x = (sint16)(k.x - 1); x <= k.x + b; x++) {
			// Inner rows contribute their two outer columns, so the loop walks the border without
			// the site. A 2 x 1 site at (5,5) covers rows 4 to 6 and columns 4 to 7: four squares
			// in row 4, two in row 5, four in row 6. The diagonal corners belong to it.
			if(!edge_row && x != k.x - 1 && x != k.x + b) {
				continue;
			}
			halt = own_stop_on_square(koord(x, y), player);
			if(halt.is_bound()) {
				return halt;
			}
		}
	}
	return halthandle_t();
}

bool is_slope_with_one_facing(slope_t::type s)
{
	switch(s) {
		// Two adjacent corners are raised equally, by one level in 4, 12, 28 and 36 and by two in
		// 8, 24, 56 and 72. Slopes with one or three raised corners have no straight edge for a
		// harbour.
		case 4: case 8: case 12: case 24: case 28: case 36: case 56: case 72:
			return true;
		default:
			return false;
	}
}

// What a footprint holds: the stop to join, or the refusal.
struct footprint_t
{
	// No error together with an unbound halt means that the footprint holds no stop, and the
	// caller has to look around it.
	const char *error = nullptr;
	halthandle_t halt;
};

footprint_t examine_footprint(koord nw, sint16 w, sint16 h, const player_t *owner)
{
	footprint_t f;
	for(sint16 y = 0; y < h; y++) {
		for(sint16 x = 0; x < w; x++) {
			// Squares off the map are skipped without an error; the caller rules them out with
			// square_is_free().
			const planquadrat_t *plan = welt()->access(nw + koord(x, y));
			if(!plan) {
				continue;
			}
			for(uint8 i = 0; i < plan->get_boden_count(); i++) {
				const halthandle_t halt = plan->get_boden_bei(i)->get_halt();
				if(!halt.is_bound()) {
					continue;
				}
				if(!player_t::check_owner(owner, halt->get_owner())) {
					f.error = FOREIGN_TILE;
					return f;
				}
				// All levels of all squares must agree on one stop, because the new building can
				// join just one.
				if(f.halt.is_bound() && f.halt != halt) {
					f.error = SEVERAL_HALTS;
					return f;
				}
				f.halt = halt;
			}
		}
	}
	return f;
}

// The layouts 0..3 of a harbour with 16 layouts: open on both sides.
uint8 harbour_layout(uint8 facing, uint8 layouts)
{
	// All four values have bits 2 and 4 set, one for each open side, and connect_harbours() takes
	// them away again. Facings 0 to 3 give 15, 14, 7 and 6; with other layout counts the facing is
	// the layout.
	static const uint8 sixteen[4] = { 15, 14, 7, 6 };
	return layouts == 16 ? sixteen[facing & 3] : facing;
}

// Joins a harbour to the company's harbours beside it: the new one and the
// neighbour lose the open end between them.
void connect_harbours(player_t *player, koord pos, koord side, const building_desc_t *desc, uint8 &layout)
{
	// k 0 looks at pos + side, k 1 at the opposite square. The stop there must be one the player
	// may use and its building a harbour of either kind.
	for(int k = 0; k < 2; k++) {
		const grund_t *gr = surface_at(k == 0 ? pos + side : pos - side);
		if(!gr || !gr->is_halt() || !player_t::check_owner(player, gr->get_halt()->get_owner())) {
			continue;
		}
		gebaeude_t *gb = building_on(gr);
		const building_desc_t *other = building_desc_on(gr);
		if(!other || (other->get_type() != building_desc_t::flat_harbour && other->get_type() != building_desc_t::harbour)) {
			continue;
		}
		if(desc->get_all_layouts() == 16) {
			// Subtracting works because harbour_layout() has set both bits and each side is
			// visited once. Layout 14 with harbours on both sides ends as 14 - 4 - 2 = 8.
			layout = (uint8)(layout - (k == 0 ? 4 : 2));
		}
		if(other->get_all_layouts() == 16) {
			// The neighbour loses the opposite bit, as its open end faces the other way. Masking
			// leaves an already closed end alone, and a building without such a tile keeps its old
			// one.
			const uint8 l = (uint8)(gb->get_tile()->get_layout() & ~(k == 0 ? 2 : 4));
			if(const building_tile_desc_t *tile = other->get_tile(l, 0, 0)) {
				gb->set_tile(tile, false);
			}
		}
	}
}

// Building into a stop of another owner costs sixty months of its upkeep.
sint64 public_surcharge(const building_desc_t *desc, sint64 tiles)
{
	return tiles * (sint64)desc->get_maintenance(welt()) * 60;
}

// Marks the catchment of a stop built under the map cursor.
void show_coverage(halthandle_t halt, koord3d pos)
{
	const karte_t *w = welt();
	// The marks appear just when the cursor is on the square built on, so a stop built elsewhere
	// does not light up the map.
	if(env_t::station_coverage_show && halt.is_bound() && w && w->get_zeiger() &&
		w->get_zeiger()->get_pos().get_2d() == pos.get_2d()) {
		halt->mark_unmark_coverage(true);
	}
}

koord times(koord d, sint16 m)
{
	return koord((sint16)(d.x * m), (sint16)(d.y * m));
}

void name_new_stop(halthandle_t halt, koord3d pos, const char *name_key)
{
	char *name = halt->create_name(pos.get_2d(), name_key);
	halt->set_name(name);
	// The name comes as an allocated string that the caller has to release.
	free(name);
}


// Puts a harbour running from pos along dir with its north-west tile at
// corner into the stop, and books each of its tiles on the company.
void build_harbour(player_t *player, halthandle_t halt, bool created, koord3d pos, koord corner, koord dir, uint8 layout,
	const building_desc_t *desc)
{
	const grund_t *corner_gr = surface_at(corner);
	// The builder wants the north-west tile, which for harbours running north or west is the far
	// end in the water and not the clicked tile. The height comes from that tile's surface.
	hausbauer_t::build(halt->get_owner(), corner_gr ? corner_gr->get_pos() : koord3d(corner, pos.z), layout, desc, &halt);

	sint64 cost = -(sint64)desc->get_price(welt());
	if(halt->get_owner() != player && player && !player->is_public_service()) {
		cost -= public_surcharge(desc, 1);
	}
	// The cost is for one tile and is booked once per tile along dir. A harbour of length 3 with
	// price 500 makes three bookings of -500, each with its own surcharge if the stop belongs to
	// someone else.
	for(sint16 k = 0; k < desc->get_size().y; k++) {
		player_t::book_construction_costs(player, cost, pos.get_2d() + times(dir, k), water_wt);
	}
	halt->recalc_station_type();
	show_coverage(halt, pos);
	if(created) {
		name_new_stop(halt, pos, "Dock");
	}
}

} // namespace


// --- the descriptor and what the tool shows ---

const building_desc_t *tool_build_station_t::get_desc(sint8 &rotation) const
{
	// -1 means that no layout was chosen and the tool has to find one itself.
	rotation = -1;
	if(!default_param) {
		return nullptr;
	}
	// The parameter is a building name, optionally followed by a comma and a layout. The last
	// comma separates them: "abc,2" gives the name abc and rotation 2.
	const char *comma = strrchr(default_param, ',');
	std::string name = default_param;
	if(comma) {
		rotation = (sint8)parse_saturating(comma + 1, -128, 127);
		name.assign(default_param, (size_t)(comma - default_param));
	}
	const building_tile_desc_t *tile = hausbauer_t::find_tile(name.c_str(), 0);
	return tile ? tile->get_desc() : nullptr;
}


image_id tool_build_station_t::get_icon(player_t *) const
{
	sint8 rotation;
	const building_desc_t *desc = get_desc(rotation);
	if(!desc) {
		return NO_IMAGE;
	}
	// get_allow_underground() has three cases in this tool: 0 for surface buildings, 1 for
	// underground ones, any other value for both.
	const bool only_underground = desc->get_allow_underground() == 1;
	switch(grund_t::underground_mode) {
		case grund_t::ugm_none:
			return only_underground ? NO_IMAGE : icon;
		case grund_t::ugm_all:
			// With just the underground in view the icon is left to stops that can be built there;
			// extensions, harbours and air stops disappear.
			return desc->get_type() == building_desc_t::station && desc->get_extra() != air_wt &&
				desc->get_allow_underground() != 0 ? icon : NO_IMAGE;
		default:
			return icon;
	}
}


const char *tool_build_station_t::get_tooltip(const player_t *) const
{
	sint8 rotation;
	const building_desc_t *desc = get_desc(rotation);
	if(!desc) {
		return "";
	}
	sint64 price = desc->get_price(welt());
	sint64 maint = desc->get_maintenance(welt());
	sint64 capacity = desc->get_capacity();
	switch(desc->get_type()) {
		case building_desc_t::harbour:
		case building_desc_t::station_extension:
		case building_desc_t::flat_harbour: {
			// The descriptor's figures are per tile, so they are scaled by the area: a 2 x 3
			// extension shows six times the price, upkeep and capacity.
			const sint64 tiles = (sint64)desc->get_size().x * desc->get_size().y;
			price *= tiles;
			maint *= tiles;
			capacity *= tiles;
			break;
		}
		case building_desc_t::station:
			break;
		default:
			return translator::translate("Illegal description");
	}
	cbuffer_t buf;
	buf.append(tooltip_with_price_maintenance(welt(), desc->get_name(), -price, maint));
	const uint8 enables = desc->get_enabled();
	if(enables) {
		buf.printf(", %d", (int)capacity);
		static const char *const kinds[3] = { "Passagiere", "Post", "Fracht" };
		for(int i = 0; i < 3; i++) {
			// Bits 0, 1 and 2 stand for passengers, mail and freight, in the order of kinds. A
			// value of 5 lists the first and the third.
			if(enables & (1 << i)) {
				buf.printf(" %s", translator::translate(kinds[i]));
			}
		}
	}
	else if(welt() && !welt()->get_settings().is_separate_halt_capacities()) {
		buf.printf(", %s %d", translator::translate("Storage capacity"), (int)capacity);
	}
	return set_toolstr(buf.get_str());
}


waytype_t tool_build_station_t::get_waytype() const
{
	sint8 rotation;
	const building_desc_t *desc = get_desc(rotation);
	if(!desc) {
		return invalid_wt;
	}
	switch(desc->get_type()) {
		case building_desc_t::harbour:
		case building_desc_t::flat_harbour:
			return water_wt;
		case building_desc_t::station:
			// For stops get_extra() holds the waytype they are built on.
			return (waytype_t)desc->get_extra();
		default:
			return invalid_wt;
	}
}


bool tool_build_station_t::init(player_t *player)
{
	two_click_tool_t::init(player);
	one_click_mode = true;
	sint8 rotation;
	const building_desc_t *desc = get_desc(rotation);
	if(!desc) {
		return false;
	}
	const skin_desc_t *cursor_skin = desc->get_cursor();
	cursor = cursor_skin && cursor_skin->get_count() > 0 ? cursor_skin->get_image_id(0) : NO_IMAGE;

	// Just extensions and flat harbours leave the layout open. Stops take it from the way and
	// slope harbours from the slope.
	const bool chooses_layout = (desc->get_type() == building_desc_t::station_extension ||
		desc->get_type() == building_desc_t::flat_harbour) && desc->get_all_layouts() > 1;
	if((flags & TOOL_FLAG_LOCAL) && !(flags & TOOL_FLAG_SCRIPT) && chooses_layout) {
		if(rotation == -1 && (flags & TOOL_FLAG_CTRL)) {
			// The chooser selects this tool again with a layout.
			window_services().open_station_building_select(desc);
			// Returning false keeps the tool from becoming active while the player is still
			// choosing.
			return false;
		}
		else if(rotation >= 0) {
			cursor_area = desc->get_size((uint8)rotation);
			cursor_area_centered = false;
			cursor_area_offset = koord(0, 0);
			// Flat harbours with layout 2 or 3 run north or west from the clicked square, so that
			// square is the last one of the area and not the first. A 1 x 3 harbour gets the
			// offset (0, 2).
			if(desc->get_type() == building_desc_t::flat_harbour && (rotation == 2 || rotation == 3)) {
				cursor_area_offset = koord((sint16)(cursor_area.x - 1), (sint16)(cursor_area.y - 1));
			}
			return true;
		}
	}
	// Without a fixed layout the cursor shows the catchment, a square around the tile: coverage 2
	// gives 5 x 5.
	const sint16 c = welt() ? (sint16)welt()->get_settings().get_station_coverage() : 0;
	cursor_area = koord((sint16)(2 * c + 1), (sint16)(2 * c + 1));
	cursor_area_centered = true;
	return true;
}


const char *tool_build_station_t::check_pos(player_t *, koord3d pos)
{
	const grund_t *gr = ground_at(pos);
	if(!gr) {
		return "Missing ground (fatal!)";
	}
	sint8 rotation;
	const building_desc_t *desc = get_desc(rotation);
	if(!desc) {
		// An unknown building is no objection to the position; process() looks it up again and
		// ends with an empty result.
		return nullptr;
	}
	const grund_t *surface = surface_at(pos.get_2d());
	// Below the surface height counts as underground. Just stops that are not for aircraft and
	// permit it may go there, while underground-only buildings are refused at surface level or
	// above.
	if(surface && pos.z < surface->get_hoehe()) {
		if(desc->get_type() != building_desc_t::station || desc->get_extra() == air_wt || desc->get_allow_underground() == 0) {
			return "Cannot built this station/building\nin underground mode here.";
		}
	}
	else if(desc->get_allow_underground() == 1) {
		return "This station/building\ncan only be built underground.";
	}
	return nullptr;
}


const char *tool_build_station_t::move(player_t *player, uint16 buttons, koord3d pos)
{
	karte_t *world = welt();
	if(!world) {
		return "";
	}
	if(!world->get_settings().is_freeplay() && player && !player->is_public_service() && !player->has_money_or_assets()) {
		return "Out of funds";
	}
	if(buttons != 1) {
		return nullptr;
	}
	const grund_t *gr = ground_at(pos);
	if(!gr) {
		return "";
	}
	// Dragging over someone else's stop ends quietly here, where process() would report it.
	if(gr->is_halt() && !player_t::check_owner(player, gr->get_halt()->get_owner())) {
		return "";
	}
	bool suspended = false;
	const char *result = world->call_work(this, player, pos, suspended);
	// A suspended call has no result yet, so it must not be read as an error.
	return suspended ? nullptr : result;
}


void tool_build_station_t::mark_tiles(player_t *player, const koord3d &start, const koord3d &end)
{
	const koord a = start.get_2d(), b = end.get_2d();
	// The corners are sorted first, because the player may drag in any direction.
	const sint16 x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
	const sint16 y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
	for(sint16 x = x0; x <= x1; x++) {
		for(sint16 y = y0; y <= y1; y++) {
			if(grund_t *gr = surface_at(koord(x, y))) {
				preview_markers.append(new_ground_marker(gr, player));
			}
		}
	}
}


const char *tool_build_station_t::do_work(player_t *player, const koord3d &start, const koord3d &end)
{
	karte_t *world = welt();
	if(is_first_click() && (flags & TOOL_FLAG_CTRL)) {
		// init() switches one_click_mode on, so it has to be switched off after that call and not
		// before.
		init(player);
		one_click_mode = false;
		koord3d s = start;
		start_at(s);
		return nullptr;
	}
	one_click_mode = true;
	// No end position means a simple click. Its message goes back to the player, while in an area
	// the results of the single tiles are dropped.
	if(end == koord3d::invalid) {
		if(world && world->access(start.get_2d())) {
			// A single click shows what stands in the way.
			return process(player, start);
		}
		return nullptr;
	}
	const sint16 dx = end.x >= start.x ? 1 : -1;
	const sint16 dy = end.y >= start.y ? 1 : -1;
	// Runs from start to end inclusive in either direction. From 3 to 1 the step is -1, so 3, 2
	// and 1 are visited and the loop stops at 0.
	for(sint16 x = start.x; x != end.x + dx; x = (sint16)(x + dx)) {
		for(sint16 y = start.y; y != end.y + dy; y = (sint16)(y + dy)) {
			const grund_t *gr = surface_at(koord(x, y));
			if(!gr) {
				continue;
			}
			sint8 z = start.z;
			// The drag is made at the level of the way, but the ground of a bridge head lies below
			// it by the height of its slope. With start.z 5 and slope 8 the tile is addressed at
			// 3.
			if(gr->ist_bruecke()) {
				switch(gr->get_grund_hang()) {
					case 4: case 12: case 28: case 36: z = (sint8)(z - 1); break;
					case 8: case 24: case 56: case 72: z = (sint8)(z - 2); break;
					default: break;
				}
			}
			process(player, koord3d(x, y, z));
		}
	}
	return nullptr;
}


const char *tool_build_station_t::process(player_t *player, koord3d pos)
{
	const grund_t *gr = ground_at(pos);
	if(!gr) {
		return "";
	}
	if(gr->is_halt() && !player_t::check_owner(player, gr->get_halt()->get_owner())) {
		return FOREIGN_TILE;
	}
	// Repeats the position check, since the tiles of a dragged area arrive here without one of
	// their own.
	if(const char *error = check_pos(player, pos)) {
		return error;
	}
	sint8 rotation;
	const building_desc_t *desc = get_desc(rotation);
	if(!desc) {
		return "";
	}
	switch(desc->get_type()) {
		case building_desc_t::harbour:
			return tool_station_dock_aux(player, pos, desc);
		case building_desc_t::station: {
			const waytype_t wt = (waytype_t)desc->get_extra();
			switch(wt) {
				case road_wt: return tool_station_aux(player, pos, desc, wt, "H");
				case track_wt:
				case monorail_wt:
				case maglev_wt:
				case tram_wt:
				case narrowgauge_wt: return tool_station_aux(player, pos, desc, wt, "BF");
				case water_wt: return tool_station_aux(player, pos, desc, wt, "Dock");
				case air_wt: return tool_station_aux(player, pos, desc, wt, "Airport");
				default: return nullptr;
			}
		}
		case building_desc_t::station_extension: {
			const char *error = tool_station_building_aux(player, false, pos, desc, rotation);
			// An extension is first tried at a stop of the company. Any refusal leads to a second
			// try at a public stop, and the message of that try is the one returned.
			if(error) {
				error = tool_station_building_aux(player, true, pos, desc, rotation);
			}
			return error;
		}
		case building_desc_t::flat_harbour:
			return tool_station_flat_dock_aux(player, pos, desc, rotation);
		default:
			dbg->warning("tool_station_t::work()", "tool called for illegal desc \"%s\"", default_param ? default_param : "");
			return "Illegal station tool";
	}
}


// --- a stop building on a way ---

const char *tool_build_station_t::tool_station_aux(player_t *player, koord3d pos, const building_desc_t *desc,
	waytype_t wt, const char *name_key)
{
	karte_t *world = welt();
	grund_t *gr = tool_intern_koord_to_weg_grund(player, world, pos, wt);
	// The way must be level, and a tunnel ground that is also the surface, as at a tunnel mouth,
	// cannot take a stop.
	if(!gr || gr->get_weg_hang() != slope_t::flat || (gr->ist_tunnel() && gr->ist_karten_boden())) {
		return "No suitable way on the ground!";
	}
	if(gr->get_depot()) {
		return NO_SUITABLE_GROUND;
	}
	dbg->message("tool_station_aux()", "building %s on square %d,%d for waytype %x", desc->get_name(), pos.x, pos.y, (int)wt);

	const weg_t *way0 = static_cast<const weg_t *>(gr->obj_bei(0));
	if(wt == air_wt) {
		const weg_t *air = way0->get_waytype() == air_wt ? way0
			: gr->has_two_ways() ? static_cast<const weg_t *>(gr->obj_bei(1)) : nullptr;
		// The airway may be the first or the second way of the tile. One whose styp is not 0 is
		// refused.
		if(air && air->get_waytype() == air_wt && air->get_desc() && air->get_desc()->get_styp() != 0) {
			return "Flugzeughalt muss auf\nRunway liegen!\n";
		}
	}

	// the layout from the directions of the ways
	const uint8 layouts = desc->get_all_layouts();
	ribi_t::ribi dirs = way0->get_ribi_unmasked();
	// Through stops have to suit both ways, so the directions are merged and a crossing fails the
	// straightness test below. Terminals with four layouts look at the first way alone.
	if(gr->has_two_ways() && layouts != 4) {
		dirs |= static_cast<const weg_t *>(gr->obj_bei(1))->get_ribi_unmasked();
	}
	const char *wrong_direction = layouts == 4 ? "No terminal station here!" : "No through station here!";
	int layout = 0;
	switch(layouts) {
		case 2:
		case 8:
		case 16: {
			if(!ribi_t::is_straight(dirs)) {
				return wrong_direction;
			}
			// Bit 0 of the layout is the axis: 1 for east-west, 0 for north-south.
			layout = (dirs & ribi_t::eastwest) ? 1 : 0;
			if(layouts == 2) {
				break;
			}
			// Platforms of the neighbours decide which of the two variants
			// continues them.
			const sint16 step = env_t::pak_tile_height_step;
			// Neighbours are compared at the level of the way, which can lie above its ground. A
			// yoff of two steps gives pos.z + 2; a step of 0 would divide by zero and is left out.
			const sint16 way_z = (sint16)(pos.z + (step ? gr->get_weg_yoff() / step : 0));
			ribi_t::ribi neighbours = ribi_t::none;
			uint8 nb_layout[4] = { 0, 0, 0, 0 };
			for(int i = 0; i < 4; i++) {
				const planquadrat_t *plan = world->access(pos.get_2d() + koord::nsew[i]);
				if(!plan) {
					continue;
				}
				const grund_t *ngr = plan->get_boden_in_hoehe(way_z);
				for(sint16 down = 1; !ngr && down <= 2; down++) {
					const grund_t *lower = plan->get_boden_in_hoehe((sint16)(way_z - down));
					// A lower ground fits when its own way is raised by exactly the missing
					// levels, so that both ways meet at way_z.
					if(lower && step && lower->get_weg_yoff() / step == down) {
						ngr = lower;
					}
				}
				const gebaeude_t *gb = building_on(ngr);
				// Just buildings with more than four layouts have the variant bit that is read
				// from nb_layout below.
				if(ngr && ngr->is_halt() && gb && gb->get_tile() && gb->get_tile()->get_desc()->get_all_layouts() > 4 &&
					(uint32)gb->get_tile()->get_desc()->get_type() >= 12) {
					neighbours |= ribi_t::nsew[i];
					nb_layout[i] = gb->get_tile()->get_layout();
				}
			}
			// Gives the place of a direction in koord::nsew, the order in which nb_layout was
			// filled. It is meant for a single direction.
			auto index_of = [](ribi_t::ribi r) { return r == ribi_t::north ? 0 : r == ribi_t::south ? 1 : r == ribi_t::east ? 2 : 3; };
			const ribi_t::ribi axis = (layout & 1) ? ribi_t::eastwest : ribi_t::northsouth;
			const ribi_t::ribi along = neighbours & dirs;
			layout &= ~8;
			// Bit 8 selects the variant. A platform continued along the way copies the bit of its
			// neighbour; if there are two, the northern or western one decides.
			if(ribi_t::is_single(along)) {
				layout |= nb_layout[index_of(along)] & 8;
			}
			else if(along != ribi_t::none) {
				layout |= nb_layout[index_of((layout & 1) ? ribi_t::west : ribi_t::north)] & 8;
			}
			else {
				// A platform on the same axis but not connected by the way is still continued, as
				// long as it is the single one.
				const ribi_t::ribi behind = neighbours & axis & ~dirs;
				if(ribi_t::is_single(behind)) {
					layout |= nb_layout[index_of(behind)] & 8;
				}
				else {
					const ribi_t::ribi beside = neighbours & ~axis;
					const ribi_t::ribi first = (layout & 1) ? ribi_t::north : ribi_t::west;
					const ribi_t::ribi second = (layout & 1) ? ribi_t::south : ribi_t::east;
					if(beside & first) {
						// Beside a parallel platform the other variant is taken, so that the two
						// differ. For a north-south stop with layout 0 to the west, (0 & 8) ^ 8
						// sets bit 8.
						layout |= (nb_layout[index_of(first)] & 8) ^ 8;
					}
					else if(beside & second) {
						layout |= (nb_layout[index_of(second)] & 8) ^ 8;
					}
				}
			}
			// Cuts the layout to the range the building has. With 16 layouts 9 stays 9, with 8 it
			// becomes 9 & 7 = 1.
			layout &= layouts - 1;
			break;
		}
		case 4:
			dirs = way0->get_ribi_unmasked();
			// A terminal needs a dead end, because its layout follows from the one direction the
			// way leads to.
			if(!ribi_t::is_single(dirs)) {
				return wrong_direction;
			}
			layout = dirs == ribi_t::north ? 2 : dirs == ribi_t::west ? 3 : dirs == ribi_t::east ? 1 : 0;
			break;
		default:
			// Registration admits one layout too; such a stop cannot face a way.
			dbg->error("tool_station_aux()", "%s has wrong number of layouts (must be 2,4,8,16!)", desc->get_name());
			return wrong_direction;
	}

	// an upgrade of the building already there
	sint64 refund = 0;
	bool enables_changed = false;
	halthandle_t halt = gr->get_halt();
	if(halt.is_bound()) {
		if(gebaeude_t *old = building_on(gr)) {
			const building_desc_t *old_desc = old->get_tile()->get_desc();
			// The same building again is no error and costs nothing, so dragging across existing
			// stops passes over them.
			if(old_desc == desc) {
				return nullptr;
			}
			// Equal capacity counts as no improvement. Ctrl allows a replacement by an equal or
			// smaller building.
			if(old_desc->get_capacity() >= desc->get_capacity() && !(flags & TOOL_FLAG_CTRL)) {
				return "Upgrade must have\na higher level";
			}
			// Half the old price is returned. It has to be worked out before the old building is
			// deleted.
			refund = (sint64)old_desc->get_price(world) * old_desc->get_size().x * old_desc->get_size().y / 2;
			enables_changed = old_desc->get_enabled() != desc->get_enabled();
			old->cleanup(player);
			delete old;
		}
	}
	else {
		// The search for a stop nearby is left for tiles that do not belong to one already.
		halt = suche_nahe_haltestelle(player, world, gr->get_pos(), 1, 1);
	}

	const sint64 tiles = (sint64)desc->get_size().x * desc->get_size().y;
	if(halt.is_bound()) {
		// The building belongs to the owner of the stop, who need not be the player paying for it.
		hausbauer_t::build_station_extension_depot(halt->get_owner(), gr->get_pos(), layout, desc, &halt);
		halt->recalc_station_type();
	}
	else {
		if(gr->is_halt()) {
			return FOREIGN_TILE;
		}
		halt = haltestelle_t::create(pos.get_2d(), player);
		hausbauer_t::build_station_extension_depot(player, gr->get_pos(), layout, desc, &halt);
		halt->recalc_station_type();
		name_new_stop(halt, pos, name_key);
	}

	// Costs are negative and the refund is positive: price 1000 on one tile replacing a building
	// of price 600 books -1000 + 300 = -700.
	sint64 cost = -(sint64)desc->get_price(world) * tiles + refund;
	if(halt->get_owner() != player && player && !player->is_public_service()) {
		cost -= public_surcharge(desc, tiles);
	}
	player_t::book_construction_costs(player, cost, pos.get_2d(), wt);
	// The stop now accepts other kinds of goods than before, so the world's schedule counter is
	// touched.
	if(enables_changed) {
		world->set_schedule_counter();
	}
	show_coverage(halt, pos);
	return nullptr;
}


// --- a station extension building ---

const char *tool_build_station_t::tool_station_building_aux(player_t *player, bool extend_public, koord3d pos,
	const building_desc_t *desc, sint8 rotation)
{
	karte_t *world = welt();
	const grund_t *gr = surface_at(pos.get_2d());
	// Extensions stand on the surface, and pos must name its exact height.
	if(!gr || gr->get_hoehe() != pos.z) {
		return "";
	}
	// The second try by process() looks for stops of the public player instead of the company's
	// own.
	player_t *owner = extend_public ? world->get_public_player() : player;
	const uint8 layouts = desc->get_all_layouts();
	const koord k = pos.get_2d();
	koord offset(0, 0);
	halthandle_t halt;

	if(rotation < -1) {
		return "";
	}
	if(rotation >= 0) {
		if(rotation >= layouts) {
			// A chosen layout the building does not have.
			return "";
		}
		// With a chosen layout the clicked square is the north-west tile, offset stays (0, 0) and
		// no other position is tried.
		const koord size = desc->get_size((uint8)rotation);
		if(!world->square_is_free(k, size.x, size.y, nullptr, desc->get_allowed_climate_bits())) {
			return TILE_NOT_EMPTY;
		}
		const footprint_t f = examine_footprint(k, size.x, size.y, owner);
		if(f.error) {
			return f.error;
		}
		halt = f.halt;
		// A stop under the footprint takes precedence; the surroundings are searched when there is
		// none.
		if(!halt.is_bound()) {
			halt = suche_nahe_haltestelle(owner, world, gr->get_pos(), size.x, size.y);
		}
		if(!halt.is_bound()) {
			return NO_STOP_NEARBY;
		}
	}
	else {
		// Reported if no site fits: this text when the squares are not free, otherwise the last
		// refusal from a footprint.
		const char *failure = TILE_NOT_EMPTY;
		bool found = false;
		int best_matching = 0, best_counted = 0;
		sint8 best_rotation = 0;
		halthandle_t candidate;
		// Up to eight sites are tried, two orientations with the clicked square as the south-west,
		// south-east, north-west or north-east tile. o 1 swaps width and depth.
		for(uint8 o = 0; o < 2; o++) {
			const sint16 w = o ? desc->get_size().y : desc->get_size().x;
			const sint16 h = o ? desc->get_size().x : desc->get_size().y;
			const koord corners[4] = { koord(0, (sint16)(h - 1)), koord((sint16)(w - 1), (sint16)(h - 1)), koord(0, 0),
				koord((sint16)(w - 1), 0) };
			for(const koord &c : corners) {
				const koord nw = k - c;
				if(!world->square_is_free(nw, w, h, nullptr, desc->get_allowed_climate_bits())) {
					continue;
				}
				const footprint_t f = examine_footprint(nw, w, h, owner);
				if(f.error) {
					failure = f.error;
					continue;
				}
				// the company's stop tiles around the site, per side (north,
				// west, south, east), and those of the same waytype
				int counted[4] = { 0, 0, 0, 0 }, matching[4] = { 0, 0, 0, 0 };
				for(sint16 y = (sint16)(nw.y - 1); y <= nw.y + h; y++) {
					for(sint16 x = (sint16)(nw.x - 1); x <= nw.x + w; x++) {
						// A square at a corner of the ring lies on two sides and is counted for
						// both.
						const bool side[4] = { y == nw.y - 1, x == nw.x - 1, y == nw.y + h, x == nw.x + w };
						if(!side[0] && !side[1] && !side[2] && !side[3]) {
							continue;
						}
						const planquadrat_t *plan = world->access(koord(x, y));
						if(!plan) {
							continue;
						}
						for(uint8 i = 0; i < plan->get_boden_count(); i++) {
							const grund_t *rg = plan->get_boden_bei(i);
							const halthandle_t rh = rg->get_halt();
							if(!rh.is_bound() || rh->get_owner() != owner) {
								continue;
							}
							const building_desc_t *rd = building_desc_on(rg);
							// A match is a stop building on a way with the same extra value as the
							// extension, so a road extension turns to road stops first.
							const bool match = rg->hat_wege() && rd && rd->get_extra() == desc->get_extra();
							for(int s = 0; s < 4; s++) {
								if(side[s]) {
									counted[s]++;
									matching[s] += match;
								}
							}
							candidate = rh;
						}
					}
				}
				const koord this_offset = c;
				// Sides and rotations share their numbers: 0 north, 1 west, 2 south, 3 east. The
				// unswapped orientation can face north or south, the swapped one west or east.
				const sint8 offered[2] = { (sint8)(o ? 1 : 0), (sint8)(o ? 3 : 2) };
				const int side_of[2] = { o ? 1 : 0, o ? 3 : 2 };
				// The first usable site is accepted even without a stop beside it, so that there
				// is a result to compare with. A missing stop is reported after the loops.
				if(!found) {
					found = true;
					best_rotation = (sint8)o;
					offset = this_offset;
					best_matching = matching[side_of[0]];
					best_counted = counted[side_of[0]];
				}
				for(int r = 0; r < 2; r++) {
					const int s = side_of[r];
					// Matching stops decide first. The plain count matters while no match has been
					// found, so one match beats three other stops, and a tie keeps the earlier
					// site.
					if(matching[s] > best_matching || (best_matching == 0 && counted[s] > best_counted)) {
						best_matching = matching[s];
						best_counted = counted[s];
						best_rotation = offered[r];
						offset = this_offset;
					}
				}
			}
		}
		if(!found) {
			return failure;
		}
		rotation = best_rotation;
		const koord size = desc->get_size((uint8)rotation);
		// The footprint is examined again because f was local to the loop. The site passed this
		// test before, so what counts now is its stop, which goes before one met in the
		// surroundings.
		const footprint_t f = examine_footprint(k - offset, size.x, size.y, owner);
		halt = f.halt.is_bound() ? f.halt : candidate;
		if(!halt.is_bound()) {
			return NO_STOP_NEARBY;
		}
	}

	dbg->message("tool_station_building_aux()", "building mail office/station building on square %d,%d", k.x, k.y);
	if(layouts > 0) {
		// The search can yield rotations 0 to 3, but the building may have fewer layouts. With two
		// layouts, 3 becomes 1 and 2 becomes 0.
		rotation = (sint8)(rotation % layouts);
	}
	hausbauer_t::build(halt->get_owner(), koord3d(k - offset, pos.z), rotation, desc, &halt);

	const sint64 tiles = (sint64)desc->get_size().x * desc->get_size().y;
	sint64 cost = -(sint64)desc->get_price(world) * tiles;
	// The surcharge applies when the stop belongs to the public player and someone else extends
	// it.
	if(halt->get_owner() != player && halt->get_owner() && halt->get_owner()->is_public_service()) {
		cost -= public_surcharge(desc, tiles);
	}
	player_t::book_construction_costs(player, cost, k, desc->get_finance_waytype());
	halt->recalc_station_type();
	return nullptr;
}


// --- harbours ---

const char *tool_build_station_t::tool_station_dock_aux(player_t *player, koord3d pos, const building_desc_t *desc)
{
	karte_t *world = welt();
	grund_t *gr = surface_at(pos.get_2d());
	if(!gr || gr->get_hoehe() != pos.z) {
		return "";
	}
	const slope_t::type hang = gr->get_grund_hang();
	if(!is_slope_with_one_facing(hang)) {
		return "Dock must be built on single slope!";
	}
	// from_hang points uphill, so the harbour runs the other way, from the shore into the water.
	const koord d = -koord::from_hang[hang];
	const sint16 len = desc->get_size().y;
	halthandle_t halt;
	// At least two squares are examined: a harbour of length 1 stands on the shore alone but still
	// needs water in front. Length 3 checks 0 to 2.
	for(sint16 m = 0; m <= std::max<sint16>((sint16)(len - 1), 1); m++) {
		const koord t = pos.get_2d() + times(d, m);
		const planquadrat_t *plan = world->access(t);
		if(!plan) {
			return MAP_BORDER;
		}
		for(uint8 i = 0; i < plan->get_boden_count(); i++) {
			const halthandle_t h = plan->get_boden_bei(i)->get_halt();
			if(!h.is_bound()) {
				continue;
			}
			if(!player_t::check_owner(player, h->get_owner())) {
				return FOREIGN_TILE;
			}
			if(halt.is_bound() && halt != h) {
				return SEVERAL_HALTS;
			}
			halt = h;
		}
		const grund_t *tg = plan->get_kartenboden();
		if(tg->get_hoehe() != pos.z) {
			return NO_SUITABLE_GROUND;
		}
		// The square in front of a one-tile harbour is not built on, so its objects may stay.
		if(m < len) {
			if(const char *refusal = tg->kann_alle_obj_entfernen(player)) {
				return refusal;
			}
		}
		if(m == 0) {
			// The shore tile must be plain land without a way or a stop.
			if(tg->hat_wege() || tg->get_typ() != grund_t::boden || tg->is_halt()) {
				return TILE_NOT_EMPTY;
			}
		}
		else {
			bool fits = tg->is_water();
			// For a one-tile harbour a water way in front is enough. It may also be the second way
			// beneath a road or track.
			if(!fits && len == 1 && m == 1 && tg->hat_wege()) {
				const waytype_t w0 = static_cast<const weg_t *>(tg->obj_bei(0))->get_waytype();
				const waytype_t w1 = tg->has_two_ways() ? static_cast<const weg_t *>(tg->obj_bei(1))->get_waytype() : invalid_wt;
				fits = w0 == water_wt || ((w0 == road_wt || w0 == track_wt) && w1 == water_wt);
			}
			if(!fits) {
				return NO_SUITABLE_GROUND;
			}
			if(tg->suche_obj(obj_t::gebaeude) || tg->get_depot() || tg->is_halt()) {
				return TILE_NOT_EMPTY;
			}
		}
	}

	// Deleting starts after the checks of all squares, so a refusal above leaves the map
	// unchanged.
	gr->obj_liste().loesche_alle(player, 0);

	uint8 layout;
	koord corner = pos.get_2d();
	koord side;
	const koord far_end = pos.get_2d() + times(d, (sint16)(len - 1));
	// Slope 4 is high in the south, so the harbour runs north and its far end is the north-west
	// tile; slope 12 does the same towards the west. For the other slopes the shore tile is the
	// north-west one.
	switch(hang) {
		case 4: case 8: layout = 2; corner = far_end; side = koord(-1, 0); break;
		case 12: case 24: layout = 3; corner = far_end; side = koord(0, -1); break;
		case 28: case 56: layout = 1; side = koord(0, -1); break;
		default: layout = 0; side = koord(-1, 0); break;
	}
	layout = harbour_layout(layout, desc->get_all_layouts());
	// Must come after harbour_layout(), which sets the open ends that are taken away here.
	connect_harbours(player, pos.get_2d(), side, desc, layout);

	bool created = false;
	if(!halt.is_bound()) {
		halt = suche_nahe_haltestelle(player, world, gr->get_pos(), 1, 1);
	}
	if(!halt.is_bound()) {
		if(gr->is_halt()) {
			return FOREIGN_TILE;
		}
		halt = haltestelle_t::create(pos.get_2d(), player);
		created = true;
	}
	build_harbour(player, halt, created, pos, corner, d, layout, desc);
	return nullptr;
}


const char *tool_build_station_t::tool_station_flat_dock_aux(player_t *player, koord3d pos, const building_desc_t *desc,
	sint8 rotation)
{
	karte_t *world = welt();
	grund_t *gr = surface_at(pos.get_2d());
	if(!gr || gr->get_hoehe() != pos.z) {
		return "";
	}
	if(!gr->ist_natur() || gr->get_grund_hang() != slope_t::flat) {
		return NO_SUITABLE_GROUND;
	}
	const sint16 len = desc->get_size().y;
	// north, south, east, west; their layouts 2, 0, 1, 3
	static const uint8 facing_of[4] = { 2, 0, 1, 3 };
	bool possible[4] = { false, false, false, false };
	halthandle_t side_halt[4];
	const char *last_error = NO_SUITABLE_GROUND;
	int remaining = 0;
	for(int i = 0; i < 4; i++) {
		const koord dir = koord::nsew[i];
		const grund_t *first = surface_at(pos.get_2d() + dir);
		// A direction is considered when its first square is water at the height of the shore.
		if(!first || !first->is_water() || first->get_hoehe() != pos.z) {
			continue;
		}
		const char *error = nullptr;
		for(sint16 k = 0; k < len && !error; k++) {
			const koord t = pos.get_2d() + times(dir, k);
			const planquadrat_t *plan = world->access(t);
			if(!plan) {
				error = MAP_BORDER;
				break;
			}
			const grund_t *tg = plan->get_kartenboden();
			if(tg->get_hoehe() != pos.z) {
				error = NO_SUITABLE_GROUND;
				break;
			}
			// The first stop found along this direction that the player may use is kept, for
			// joining and for choosing between directions.
			for(uint8 b = 0; b < plan->get_boden_count() && !side_halt[i].is_bound(); b++) {
				const halthandle_t h = plan->get_boden_bei(b)->get_halt();
				if(h.is_bound() && player_t::check_owner(player, h->get_owner())) {
					side_halt[i] = h;
				}
			}
			if(const char *refusal = tg->kann_alle_obj_entfernen(player)) {
				error = refusal;
				break;
			}
			// The shore tile at k 0 may be land. The squares after it must be open water without
			// buildings, depots or stops.
			if(k > 0 && (!tg->is_water() || tg->suche_obj(obj_t::gebaeude) || tg->get_depot() || tg->is_halt())) {
				error = TILE_NOT_EMPTY;
			}
		}
		if(error) {
			// If all directions fail, the reason of the last one examined is shown.
			last_error = error;
			continue;
		}
		possible[i] = true;
		remaining++;
	}
	if(remaining == 0) {
		return last_error;
	}
	int chosen = -1;
	if(rotation < 0) {
		// A single possible direction is taken as it is. Among several, the one with a stop
		// decides; with none or more than one the player has to choose a layout.
		if(remaining == 1) {
			for(int i = 0; i < 4; i++) {
				if(possible[i]) {
					chosen = i;
				}
			}
		}
		else {
			int with_stop = 0;
			for(int i = 0; i < 4; i++) {
				if(possible[i] && side_halt[i].is_bound()) {
					with_stop++;
					chosen = i;
				}
			}
			if(with_stop != 1) {
				return "More than one possibility to build this dock found.";
			}
		}
	}
	else {
		for(int i = 0; i < 4; i++) {
			// A chosen layout names its direction through the table. A value that is not in it
			// leaves chosen at -1 and is refused.
			if(facing_of[i] == rotation) {
				chosen = i;
			}
		}
		if(chosen < 0 || !possible[chosen]) {
			return NO_SUITABLE_GROUND;
		}
	}

	const koord dir = koord::nsew[chosen];
	gr->obj_liste().loesche_alle(player, 0);
	uint8 layout = harbour_layout(facing_of[chosen], desc->get_all_layouts());
	const koord far_end = pos.get_2d() + times(dir, (sint16)(len - 1));
	// Layouts 0 and 1 run south and east, so the shore tile is the north-west one. Length 3
	// running north from (5,5) has it at (5,3).
	const koord corner = facing_of[chosen] <= 1 ? pos.get_2d() : far_end;
	const koord side((sint16)-dir.y, dir.x);
	connect_harbours(player, pos.get_2d(), side, desc, layout);

	halthandle_t halt = side_halt[chosen];
	bool created = false;
	// The stop is looked for in the same order as for slope harbours: along the harbour itself,
	// then nearby, and a new one is founded if both fail.
	if(!halt.is_bound()) {
		halt = suche_nahe_haltestelle(player, world, gr->get_pos(), 1, 1);
	}
	if(!halt.is_bound()) {
		const grund_t *second = surface_at(pos.get_2d() - side);
		if(second && second->is_halt()) {
			return FOREIGN_TILE;
		}
		halt = haltestelle_t::create(pos.get_2d(), player);
		created = true;
	}
	build_harbour(player, halt, created, pos, corner, dir, layout, desc);
	return nullptr;
}

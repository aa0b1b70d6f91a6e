// The building tools: depots, houses and attractions, factories and
// chains, factory links and headquarters. A work call returns null on
// success, else the message key of its refusal.

#include "keltool_building.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kelplan.h"
#include "kelworld.h"
#include "keltool_station.h"
#include "kelcity.h"
#include "kelfab.h"
#include "kelmesg.h"
#include "bauer/fabrikbauer.h"
#include "bauer/hausbauer.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/settings.h"
#include "descriptor/building_desc.h"
#include "descriptor/factory_desc.h"
#include "descriptor/skin_desc.h"
#include "descriptor/way_desc.h"
#include "display/viewport.h"
#include "obj/baum.h"
#include "obj/gebaeude.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "utils/cbuffer.h"
#include "utils/kelrandom.h"
#include "utils/log.h"
#include "utils/numparse.h"

namespace {

karte_t *welt() { return karte_t::world; }

const char *const CANNOT_BUILD_DEPOT = "Cannot built depot here!";
const char *const NO_SUITABLE_GROUND = "No suitable ground!";

// The waytype whose way a depot of the waytype stands on; invalid for a
// waytype without depots.
waytype_t depot_way(waytype_t wt)
{
	switch(wt) {
		case road_wt: case track_wt: case water_wt: case maglev_wt: case narrowgauge_wt: case air_wt: case monorail_wt:
			return wt;
		case tram_wt:
			return track_wt;
		default:
			return invalid_wt;
	}
}

// The layout of a depot that opens towards a single direction.
int depot_layout(ribi_t::ribi dir)
{
	switch(dir) {
		case ribi_t::south: return 0;
		case ribi_t::east: return 1;
		case ribi_t::north: return 2;
		default: return 3;
	}
}

void back_to_query_tool(uint8 flags, player_t *player);

} // namespace


const building_desc_t *tool_build_depot_t::get_desc() const
{
	return default_param ? hausbauer_t::get_desc(default_param) : nullptr;
}


image_id tool_build_depot_t::get_icon(player_t *player) const
{
	const building_desc_t *desc = get_desc();
	if(!player || player->is_public_service() || !desc || !desc->is_available(karte_t::world_timeline_month())) {
		return NO_IMAGE;
	}
	const skin_desc_t *skin = desc->get_cursor();
	return skin && skin->get_count() >= 2 ? skin->get_image_id(1) : NO_IMAGE;
}


const char *tool_build_depot_t::get_tooltip(const player_t *) const
{
	const building_desc_t *desc = get_desc();
	if(!desc) {
		return nullptr;
	}
	const char *key = nullptr;
	switch(desc->get_extra()) {
		case road_wt: key = "Build road depot"; break;
		case track_wt: key = "Build train depot"; break;
		case water_wt: key = "Build ship depot"; break;
		case monorail_wt: key = "Build monorail depot"; break;
		case maglev_wt: key = "Build maglev depot"; break;
		case tram_wt: key = "Build tram depot"; break;
		case narrowgauge_wt: key = "Build narrowgauge depot"; break;
		case air_wt: key = "Build air depot"; break;
		default: return nullptr;
	}
	const karte_t *w = welt();
	const sint64 maintenance = w ? (sint64)w->get_settings().get_maintenance_building() * desc->get_level() : 0;
	return tooltip_with_price_maintenance(welt(), key, -(sint64)desc->get_price(welt()), maintenance);
}


bool tool_build_depot_t::init(player_t *player)
{
	const building_desc_t *desc = get_desc();
	if(!desc || (player && player->is_public_service())) {
		return false;
	}
	const skin_desc_t *skin = desc->get_cursor();
	cursor = skin && skin->get_count() > 0 ? skin->get_image_id(0) : NO_IMAGE;
	return true;
}


waytype_t tool_build_depot_t::get_waytype() const
{
	const building_desc_t *desc = get_desc();
	return desc ? (waytype_t)desc->get_extra() : invalid_wt;
}


const char *tool_build_depot_t::tool_depot_aux(player_t *player, koord3d pos, const building_desc_t *desc, waytype_t wt)
{
	karte_t *w = welt();
	if(!w || !w->is_within_limits(pos.get_2d())) {
		return "";
	}
	grund_t *gr = w->lookup(pos);
	if(!(wt == water_wt && gr && gr->is_water())) {
		gr = tool_intern_koord_to_weg_grund(player, w, pos, wt);
	}
	if(!gr || gr->has_two_ways()) {
		return CANNOT_BUILD_DEPOT;
	}
	const weg_t *way = gr->is_water() ? nullptr : gr->get_weg(wt);
	if(wt == air_wt && way && way->get_desc() && way->get_desc()->get_styp() != type_flat) {
		return CANNOT_BUILD_DEPOT;
	}
	if(const char *error = gr->obj_liste().kann_alle_entfernen(player, gr->hat_wege() ? 1 : 0)) {
		return error;
	}
	if(gr->is_halt() || gr->get_depot()) {
		return CANNOT_BUILD_DEPOT;
	}
	const ribi_t::ribi dirs = gr->is_water() ? (ribi_t::ribi)ribi_t::south : (way ? way->get_ribi_unmasked() : (ribi_t::ribi)ribi_t::none);
	if(!ribi_t::is_single(dirs) || gr->get_weg_hang() != slope_t::flat) {
		return CANNOT_BUILD_DEPOT;
	}
	const int layout = depot_layout(dirs);
	if(!hausbauer_t::build_station_extension_depot(player, gr->get_pos(), layout, desc)) {
		return CANNOT_BUILD_DEPOT;
	}
	player_t::book_construction_costs(player, -(sint64)desc->get_price(welt()), pos.get_2d(), desc->get_finance_waytype());
	if(desc->get_extra() == monorail_wt && hausbauer_t::elevated_foundation_desc) {
		const planquadrat_t *square = w->access(pos.get_2d());
		grund_t *surface = square ? square->get_kartenboden() : nullptr;
		if(surface && surface != gr && surface->get_hoehe() + 1 == pos.z && surface->ist_natur()) {
			hausbauer_t::build(player, surface->get_pos(), 0, hausbauer_t::elevated_foundation_desc);
		}
	}
	back_to_query_tool(flags, player);
	return nullptr;
}


const char *tool_build_depot_t::work(player_t *player, koord3d pos)
{
	if(!player || player->is_public_service()) {
		return nullptr;
	}
	const building_desc_t *desc = get_desc();
	if(!desc) {
		return "";
	}
	const waytype_t wt = depot_way((waytype_t)desc->get_extra());
	if(wt == invalid_wt) {
		dbg->warning("tool_depot()", "called with unknown desc %s", desc->get_name());
		return "Unknown depot object";
	}
	return tool_depot_aux(player, pos, desc, wt);
}


namespace {

// The layout of a layout character: (c - '0') modulo the number of layouts,
// a signed remainder, so that letters and "#" give a fixed result too.
int layout_of_char(char c, uint8 layouts)
{
	return layouts > 0 ? (c - '0') % (int)layouts : 0;
}

// The footprint of a building in a layout from layout_of_char: x and y are
// exchanged for an odd one.
koord cursor_size(const building_desc_t *desc, char c)
{
	const koord size = desc->get_size(0);
	return (layout_of_char(c, desc->get_all_layouts()) & 1) ? koord(size.y, size.x) : size;
}

// Whether the instance acts for the local user (not for a script).
bool acts_locally(uint8 flags)
{
	return (flags & TOOL_FLAG_LOCAL) && !(flags & TOOL_FLAG_SCRIPT);
}

// The local user's company goes back to the query tool after a building.
void back_to_query_tool(uint8 flags, player_t *player)
{
	karte_t *w = welt();
	if(w && acts_locally(flags) && player == w->get_active_player()
		&& TOOL_QUERY < tool_t::general_tool.get_count() && tool_t::general_tool[TOOL_QUERY]) {
		w->set_tool(tool_t::general_tool[TOOL_QUERY], player);
	}
}

// The surface ground of a square on the map, or null.
grund_t *surface_at(koord k)
{
	karte_t *w = welt();
	if(!w || !w->is_within_limits(k)) {
		return nullptr;
	}
	const planquadrat_t *plan = w->access(k);
	return plan ? plan->get_kartenboden() : nullptr;
}

climate_bits climate_bit_of(koord k)
{
	const planquadrat_t *plan = welt()->access(k);
	return (climate_bits)(1 << (plan ? plan->get_climate() : temperate_climate));
}

// What a factory tool's parameter asks for.
struct factory_request_t
{
	const factory_desc_t *desc = nullptr;
	// The layout character, 0 without a parameter.
	char layout = 0;
	bool ignore_climates = false;
	// -1: the factory's own production.
	sint32 production = -1;
};

// A production number of the parameter, read for months of 2^18 ticks, in
// the world's month length.
sint32 production_in_month_length(sint64 p)
{
	const sint16 bits = welt() ? welt()->get_settings().get_bits_per_month() : 18;
	if(bits < 18) {
		const int shift = 18 - bits;
		p = shift >= 31 || p > (sint64)0x7FFFFFFF >> shift ? 0x7FFFFFFF : p << shift;
	}
	else {
		const int shift = bits - 18;
		p = shift >= 63 ? 0 : p >> shift;
	}
	return (sint32)p;
}

// The parameter c0 c1 production "," name; a factory name that is unknown
// leaves desc null.
factory_request_t read_factory_param(const char *param)
{
	factory_request_t r;
	if(!param || !*param) {
		return r;
	}
	r.ignore_climates = param[0] == '1';
	r.layout = param[1];
	if(!param[1]) {
		return r;
	}
	const char *rest = param + 2;
	const char *comma = strchr(rest, ',');
	if(!comma) {
		return r;
	}
	const char *stop = nullptr;
	const sint64 p = parse_saturating(rest, 0, 0x7FFFFFFF, &stop, 10, comma);
	if(stop != rest) {
		r.production = production_in_month_length(p);
	}
	r.desc = factory_builder_t::get_desc(comma + 1);
	return r;
}

// The factory of the parameter, or for none a random end consumer of the
// square's climate; null when there is none (or the name is unknown).
factory_request_t factory_for(const char *param, koord k)
{
	if(param && *param) {
		factory_request_t r = read_factory_param(param);
		return r.desc && r.desc->get_building() ? r : factory_request_t();
	}
	factory_request_t r;
	r.desc = factory_builder_t::get_random_consumer(false, climate_bit_of(k), karte_t::world_timeline_month());
	if(r.desc && !r.desc->get_building()) {
		r.desc = nullptr;
	}
	return r;
}

// The cursor area of a factory tool; false for an unknown factory name.
bool init_factory_tool(const char *param, uint8 flags, koord &cursor_area)
{
	if(!param || !*param) {
		return true;
	}
	const factory_request_t r = read_factory_param(param);
	if(!r.desc || !r.desc->get_building()) {
		return false;
	}
	if(acts_locally(flags)) {
		cursor_area = cursor_size(r.desc->get_building(), r.layout);
	}
	return true;
}

// The layout of the land chain and factory tools: a digit chooses it, "#"
// and no parameter choose among the first `random_range` layouts.
int factory_layout(const factory_request_t &r, uint8 layouts, uint32 random_range)
{
	if(r.layout >= '0' && r.layout <= '9') {
		return layout_of_char(r.layout, layouts);
	}
	if(r.layout == '#' || r.layout == 0) {
		return (int)kelrand(random_range);
	}
	return 0;
}

// Whether a factory fits at k in the layout: water factories need water,
// the others a free area of their climates.
bool factory_site_ok(const factory_request_t &r, koord k, int layout)
{
	const building_desc_t *b = r.desc->get_building();
	const koord size = b->get_size((uint8)layout);
	if(r.desc->get_placement() == factory_desc_t::water) {
		return welt()->is_water(k, size);
	}
	const climate_bits cl = r.ignore_climates ? ALL_CLIMATES : b->get_allowed_climate_bits();
	return welt()->square_is_free(k, size.x, size.y, nullptr, cl);
}

// Tests the site for the layout and, where the parameter leaves the layout
// open, the next one; false when neither fits.
bool choose_factory_layout(const factory_request_t &r, koord k, int &layout)
{
	if(factory_site_ok(r, k, layout)) {
		return true;
	}
	const building_desc_t *b = r.desc->get_building();
	const uint8 layouts = b->get_all_layouts();
	const koord size = b->get_size(0);
	if(size.x == size.y || layouts <= 1 || (r.layout >= '0' && r.layout <= '9')) {
		return false;
	}
	layout = (layout + 1) % layouts;
	return factory_site_ok(r, k, layout);
}

// What every factory tool does after building `count` factories at pos.
void factories_founded(player_t *player, koord3d pos, sint32 count)
{
	karte_t *w = welt();
	if(viewport_t *view = w->get_viewport()) {
		view->change_world_position(pos);
	}
	player_t::book_construction_costs(player, w->get_settings().get_cost_multiply_found_industry() * count, pos.get_2d(), ignore_wt);
	if(w->get_settings().get_crossconnect_factories()) {
		for(fabrik_t *fab : w->get_fab_list()) {
			fab->add_all_suppliers();
		}
	}
}

enum class factory_site_rule_t { land_chain, city_chain, single };

// What the three factory tools share: the factory of the parameter at the
// square, its layout and site test by the tool's rule, the building, and
// the payment. Null or the refusal.
const char *found_factories(factory_site_rule_t rule, const char *param, player_t *player, koord3d pos)
{
	grund_t *gr = surface_at(pos.get_2d());
	if(!gr) {
		return "";
	}
	const koord k = pos.get_2d();
	const factory_request_t r = factory_for(param, k);
	if(!r.desc) {
		return "";
	}
	player_t *owner = welt()->get_public_player();
	koord3d site = gr->get_pos();
	// The building replaces the ground: its place is kept, not the ground.
	const koord3d clicked = site;
	sint32 count = 0;
	if(rule == factory_site_rule_t::city_chain) {
		count = factory_builder_t::build_link(nullptr, r.desc, r.production, 0, &site, owner, 10000, false);
	}
	else {
		const uint8 layouts = r.desc->get_building()->get_all_layouts();
		// A land chain reaches the last layout only by the retry on the
		// next one.
		const uint32 random_range = rule == factory_site_rule_t::land_chain && layouts > 0 ? layouts - 1u : layouts;
		int layout = factory_layout(r, layouts, random_range);
		if(!choose_factory_layout(r, k, layout)) {
			return NO_SUITABLE_GROUND;
		}
		if(rule == factory_site_rule_t::land_chain) {
			count = factory_builder_t::build_link(nullptr, r.desc, r.production, layout, &site, owner, 10000, r.ignore_climates);
		}
		else {
			count = factory_builder_t::build_factory(nullptr, r.desc, r.production, layout, site, owner) ? 1 : 0;
		}
	}
	if(count <= 0) {
		return NO_SUITABLE_GROUND;
	}
	factories_founded(player, clicked, count);
	return nullptr;
}

} // namespace


image_id tool_build_house_t::get_icon(player_t *) const
{
	return baum_t::desc_table.empty() ? NO_IMAGE : icon;
}


bool tool_build_house_t::init(player_t *player)
{
	if(default_param && default_param[0] && default_param[1] && acts_locally(flags)) {
		if(const building_desc_t *desc = hausbauer_t::get_desc(default_param + 2)) {
			cursor_area = cursor_size(desc, default_param[1]);
		}
	}
	one_click_mode = true;
	return two_click_kartenboden_tool_t::init(player);
}


void tool_build_house_t::mark_tiles(player_t *player, const koord3d &start, const koord3d &end)
{
	const koord a = start.get_2d(), b = end.get_2d();
	const koord lo(std::min(a.x, b.x), std::min(a.y, b.y));
	const koord hi(std::max(a.x, b.x), std::max(a.y, b.y));
	for(sint16 x = lo.x; x <= hi.x; x++) {
		for(sint16 y = lo.y; y <= hi.y; y++) {
			if(grund_t *gr = surface_at(koord(x, y))) {
				preview_markers.append(new_ground_marker(gr, player));
			}
		}
	}
}


const char *tool_build_house_t::do_work(player_t *player, const koord3d &start, const koord3d &end)
{
	if(is_first_click() && (flags & TOOL_FLAG_CTRL)) {
		init(player);
		one_click_mode = false;
		koord3d area_start = start;
		start_at(area_start);
		return nullptr;
	}
	one_click_mode = true;
	if(end == koord3d::invalid) {
		if(surface_at(start.get_2d())) {
			build_at(player, start.get_2d());
		}
		return nullptr;
	}
	const sint16 dx = end.x >= start.x ? 1 : -1;
	const sint16 dy = end.y >= start.y ? 1 : -1;
	for(sint16 x = start.x;; x = (sint16)(x + dx)) {
		for(sint16 y = start.y;; y = (sint16)(y + dy)) {
			build_at(player, koord(x, y));
			if(y == end.y) {
				break;
			}
		}
		if(x == end.x) {
			break;
		}
	}
	return nullptr;
}


const char *tool_build_house_t::build_at(player_t *player, koord k)
{
	grund_t *gr = surface_at(k);
	if(!gr) {
		return "";
	}
	const char *param = default_param && default_param[0] ? default_param : nullptr;
	const char c1 = param ? param[1] : 0;
	const building_desc_t *desc = nullptr;
	if(param) {
		desc = c1 ? hausbauer_t::get_desc(param + 2) : nullptr;
	}
	else {
		desc = hausbauer_t::get_random_desc(hausbauer_t::attractions_land, karte_t::world_timeline_month(), false,
			welt()->access(k)->get_climate());
	}
	if(!desc) {
		return "";
	}
	const uint8 layouts = desc->get_all_layouts();
	int layout = 0;
	if(!param) {
		layout = (int)kelrand(layouts);
	}
	else if(c1 >= '0' && c1 <= '9') {
		layout = layout_of_char(c1, layouts);
	}
	else if(c1 == '#' || (c1 == 'A' && desc->is_attraction())) {
		layout = (int)kelrand(layouts);
	}
	else if(c1 == 'A') {
		layout = stadt_t::orient_city_building(k, desc);
		if(layout < 0) {
			return NO_SUITABLE_GROUND;
		}
	}
	const climate_bits cl = param && param[0] == '1' ? ALL_CLIMATES : desc->get_allowed_climate_bits();
	koord size = desc->get_size((uint8)layout);
	if(!welt()->square_is_free(k, size.x, size.y, nullptr, cl)) {
		if(size.x == size.y || layouts <= 1 || (param && c1 != 'A' && c1 != '#')) {
			return NO_SUITABLE_GROUND;
		}
		layout = (layout + 1) % layouts;
		size = desc->get_size((uint8)layout);
		if(!welt()->square_is_free(k, size.x, size.y, nullptr, cl)) {
			return NO_SUITABLE_GROUND;
		}
	}
	player_t *owner = desc->is_city_building() ? nullptr : welt()->get_public_player();
	gebaeude_t *gb = hausbauer_t::build(owner, gr->get_pos(), layout, desc);
	if(!gb) {
		return NO_SUITABLE_GROUND;
	}
	if(!desc->is_attraction()) {
		if(stadt_t *city = welt()->find_nearest_city(k)) {
			city->add_gebaeude_to_stadt(gb);
		}
	}
	player_t::book_construction_costs(player, -(sint64)desc->get_price(welt()) * size.x * size.y, k, desc->get_finance_waytype());
	return nullptr;
}


bool tool_build_land_chain_t::init(player_t *)
{
	return init_factory_tool(default_param, flags, cursor_area);
}


const char *tool_build_land_chain_t::work(player_t *player, koord3d pos)
{
	return found_factories(factory_site_rule_t::land_chain, default_param, player, pos);
}


bool tool_city_chain_t::init(player_t *)
{
	return init_factory_tool(default_param, flags, cursor_area);
}


const char *tool_city_chain_t::work(player_t *player, koord3d pos)
{
	return found_factories(factory_site_rule_t::city_chain, default_param, player, pos);
}


bool tool_build_factory_t::init(player_t *)
{
	return init_factory_tool(default_param, flags, cursor_area);
}


const char *tool_build_factory_t::work(player_t *player, koord3d pos)
{
	return found_factories(factory_site_rule_t::single, default_param, player, pos);
}


uint8 tool_link_factory_t::is_valid_pos(player_t *, const koord3d &pos, const char *&error, const koord3d &)
{
	if(fabrik_t::get_fab(pos.get_2d())) {
		return POS_VALID_ENDPOINT;
	}
	error = "";
	return 0;
}


const char *tool_link_factory_t::do_work(player_t *, const koord3d &start, const koord3d &end)
{
	fabrik_t *supplier = fabrik_t::get_fab(start.get_2d());
	fabrik_t *consumer = end == koord3d::invalid ? nullptr : fabrik_t::get_fab(end.get_2d());
	if(!supplier || !consumer || supplier == consumer) {
		return "";
	}
	if(flags & TOOL_FLAG_CTRL) {
		const koord s = supplier->get_pos().get_2d();
		const koord c = consumer->get_pos().get_2d();
		consumer->rem_supplier(s);
		consumer->rem_lieferziel(s);
		supplier->rem_supplier(c);
		supplier->rem_lieferziel(c);
		return nullptr;
	}
	if(!consumer->add_supplier(supplier) && !supplier->add_supplier(consumer)) {
		return "";
	}
	return nullptr;
}


namespace {

// The company's tile of the building on the square, or null.
gebaeude_t *company_tile_at(koord k, const player_t *player, const building_desc_t *desc)
{
	const grund_t *gr = surface_at(k);
	if(!gr) {
		return nullptr;
	}
	for(uint8 i = 0; i < gr->obj_count(); i++) {
		gebaeude_t *gb = dynamic_cast<gebaeude_t *>(gr->obj_bei(i));
		if(gb && gb->get_owner() == player && gb->get_tile() && gb->get_tile()->get_desc()
			&& (desc ? gb->get_tile()->get_desc() == desc : gb->get_tile()->get_desc()->is_headquarters())) {
			return gb;
		}
	}
	return nullptr;
}

// The company's headquarters tiles of the building whose first tile is
// `first`, in the order of their offsets, and the origin of the building.
void headquarters_tiles(gebaeude_t *first, vector_tpl<gebaeude_t *> &tiles, koord &origin)
{
	const building_tile_desc_t *t = first->get_tile();
	const building_desc_t *desc = t->get_desc();
	origin = first->get_pos().get_2d() - t->get_offset();
	const koord size = desc->get_size(t->get_layout());
	for(sint16 x = 0; x < size.x; x++) {
		for(sint16 y = 0; y < size.y; y++) {
			if(gebaeude_t *gb = company_tile_at(origin + koord(x, y), first->get_owner(), desc)) {
				tiles.append(gb);
			}
		}
	}
}

// Whether the rectangles at a and b of sizes sa and sb share a square.
bool overlaps(koord a, koord sa, koord b, koord sb)
{
	return a.x < b.x + sb.x && b.x < a.x + sa.x && a.y < b.y + sb.y && b.y < a.y + sa.y;
}

// The layout in which the headquarters fits at k: 0, or 1 for the turned
// footprint of a non-square building; -1 when none fits.
int headquarters_layout(const building_desc_t *desc, koord k)
{
	const koord size = desc->get_size(0);
	const climate_bits cl = desc->get_allowed_climate_bits();
	if(welt()->square_is_free(k, size.x, size.y, nullptr, cl)) {
		return 0;
	}
	if(size.x == size.y || desc->get_all_layouts() <= 1) {
		return -1;
	}
	return welt()->square_is_free(k, size.y, size.x, nullptr, cl) ? 1 : -1;
}

} // namespace


const building_desc_t *tool_headquarter_t::next_level(const player_t *player) const
{
	return player ? hausbauer_t::get_headquarters(player->get_headquarter_level(), karte_t::world_timeline_month()) : nullptr;
}


const char *tool_headquarter_t::get_tooltip(const player_t *player) const
{
	const building_desc_t *desc = next_level(player);
	if(!desc) {
		return nullptr;
	}
	const koord size = desc->get_size(0);
	const sint64 area = (sint64)size.x * size.y;
	const karte_t *w = welt();
	const sint64 maintenance = w ? (sint64)w->get_settings().get_maintenance_building() * desc->get_level() * area : 0;
	return tooltip_with_price_maintenance(welt(), player->get_headquarter_level() == 0 ? "build HQ" : "upgrade HQ",
		-(sint64)desc->get_price(welt()) * area, maintenance);
}


bool tool_headquarter_t::init(player_t *player)
{
	const building_desc_t *desc = next_level(player);
	if(!desc) {
		return false;
	}
	if(acts_locally(flags)) {
		cursor_area = desc->get_size(0);
	}
	return true;
}


const char *tool_headquarter_t::build_new(player_t *player, koord k, const building_desc_t *desc)
{
	const int layout = headquarters_layout(desc, k);
	if(layout < 0) {
		return NO_SUITABLE_GROUND;
	}
	gebaeude_t *gb = hausbauer_t::build(player, surface_at(k)->get_pos(), layout, desc);
	if(!gb) {
		return NO_SUITABLE_GROUND;
	}
	if(stadt_t *city = welt()->find_nearest_city(k)) {
		city->add_gebaeude_to_stadt(gb);
	}
	return nullptr;
}


const char *tool_headquarter_t::work(player_t *player, koord3d pos)
{
	if(!player) {
		return "";
	}
	const koord k = pos.get_2d();
	dbg->message("tool_headquarter()", "building headquarters at (%d,%d)", k.x, k.y);
	const building_desc_t *desc = next_level(player);
	if(!desc) {
		dbg->message("tool_headquarter()", "Already at maximum level!");
		return "";
	}
	const koord size = desc->get_size(0);
	const sint64 cost = (sint64)desc->get_price(welt()) * size.x * size.y;
	if(!player->can_afford(-cost)) {
		return "Insufficient funds!";
	}
	grund_t *gr = surface_at(k);
	if(!gr) {
		return "";
	}

	koord origin = k;
	gebaeude_t *old_first = nullptr;
	if(player->get_headquarter_pos() != koord::invalid) {
		if(gebaeude_t *old = company_tile_at(player->get_headquarter_pos(), player, nullptr)) {
			old_first = old->get_first_tile();
		}
	}
	if(old_first) {
		vector_tpl<gebaeude_t *> tiles;
		koord old_origin;
		headquarters_tiles(old_first, tiles, old_origin);
		const building_desc_t *old_desc = old_first->get_tile()->get_desc();
		const uint8 old_layout = old_first->get_tile()->get_layout();
		const uint8 new_layout = (uint8)(old_layout % desc->get_all_layouts());
		const koord old_size = old_desc->get_size(old_layout);

		// In place when the square holds the old building and every tile has
		// its counterpart in the next level.
		bool in_place = company_tile_at(k, player, old_desc) != nullptr && desc->get_size(new_layout) == old_size;
		for(sint16 x = 0; in_place && x < old_size.x; x++) {
			for(sint16 y = 0; in_place && y < old_size.y; y++) {
				const bool old_tile = company_tile_at(old_origin + koord(x, y), player, old_desc) != nullptr;
				in_place = old_tile == (desc->get_tile(new_layout, x, y) != nullptr);
			}
		}
		if(in_place) {
			const sint64 change = (sint64)desc->get_maintenance(welt()) - old_desc->get_maintenance(welt());
			for(gebaeude_t *gb : tiles) {
				const koord off = gb->get_tile()->get_offset();
				gb->set_tile(desc->get_tile(new_layout, off.x, off.y), true);
				gb->calc_image();
				player->add_maintenance(change, desc->get_finance_waytype());
			}
			origin = old_origin;
		}
		else {
			// A site clear of the old building is tested before that goes,
			// so that a refusal changes nothing. One that overlaps it can be
			// tested only without it: on a refusal the old one is put back.
			const bool touches_old = overlaps(k, size, old_origin, old_size)
				|| overlaps(k, koord(size.y, size.x), old_origin, old_size);
			if(!touches_old && headquarters_layout(desc, k) < 0) {
				return NO_SUITABLE_GROUND;
			}
			const grund_t *old_ground = surface_at(old_origin);
			const koord3d old_pos = old_ground ? old_ground->get_pos() : koord3d(old_origin, 0);
			// Taking the building away also clears the company's record and
			// books its demolition; a refusal undoes both.
			const sint32 old_level = player->get_headquarter_level();
			const sint64 old_balance = player->get_finance()->get_account_balance();
			hausbauer_t::remove(player, old_first);
			if(const char *error = build_new(player, k, desc)) {
				hausbauer_t::build(player, old_pos, old_layout, old_desc);
				player->set_headquarter(old_level, old_origin);
				player_t::book_construction_costs(player, old_balance - player->get_finance()->get_account_balance(), old_origin,
					old_desc->get_finance_waytype());
				return error;
			}
		}
	}
	else if(const char *error = build_new(player, k, desc)) {
		return error;
	}

	if(origin == k) {
		// A building turned to layout 1 still has its origin at k.
		if(gebaeude_t *gb = company_tile_at(k, player, desc)) {
			origin = gb->get_pos().get_2d() - gb->get_tile()->get_offset();
		}
	}
	player->set_headquarter((sint32)desc->get_extra() + 1, origin);
	player_t::book_construction_costs(player, -cost, k, ignore_wt);

	if(message_t *msg = welt()->get_message()) {
		// A translation whose conversions do not match the key's is not used
		// as a format.
		const char *key = "%s s\nheadquarter now\nat (%i,%i).";
		const char *format = translator::translate(key);
		if(!cbuffer_t::check_format_strings(key, format)) {
			format = key;
		}
		char text[512];
		snprintf(text, sizeof(text), format, player->get_name(), (int)k.x, (int)k.y);
		const building_tile_desc_t *tile = desc->get_tile(0, 0, 0);
		msg->add_message(text, k, message_t::news_company, message_t::PLAYER_FLAG | player->get_player_nr(),
			tile ? tile->get_background(0, 0, 0) : NO_IMAGE);
	}
	back_to_query_tool(flags, player);
	return nullptr;
}

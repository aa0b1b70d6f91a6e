#include "keltool_building.h"

#include "kelplan.h"
#include "kelworld.h"
#include "keltool_station.h"
#include "bauer/hausbauer.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/settings.h"
#include "descriptor/building_desc.h"
#include "descriptor/skin_desc.h"
#include "descriptor/way_desc.h"
#include "obj/gebaeude.h"
#include "player/kelplay.h"
#include "utils/log.h"

namespace {

karte_t *welt() { return karte_t::world; }

const char *const CANNOT_BUILD_DEPOT = "Cannot built depot here!";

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
	if((flags & TOOL_FLAG_LOCAL) && !(flags & TOOL_FLAG_SCRIPT) && player == w->get_active_player()
		&& TOOL_QUERY < tool_t::general_tool.get_count() && tool_t::general_tool[TOOL_QUERY]) {
		w->set_tool(tool_t::general_tool[TOOL_QUERY], player);
	}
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

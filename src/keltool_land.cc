// The land tools' actions.

#include "keltool_land.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kelcity.h"
#include "kelfab.h"
#include "kelconvoi.h"
#include "kelplan.h"
#include "kelworld.h"
#include "bauer/hausbauer.h"
#include "bauer/tunnelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/tunnelboden.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "boden/wege/weg.h"
#include "dataobj/environment.h"
#include "descriptor/building_desc.h"
#include "descriptor/factory_desc.h"
#include "descriptor/ground_desc.h"
#include "descriptor/tunnel_desc.h"
#include "ifc/window_services.h"
#include "obj/baum.h"
#include "obj/gebaeude.h"
#include "obj/label.h"
#include "obj/leitung2.h"
#include "obj/tunnel.h"
#include "player/kelplay.h"
#include "utils/cbuffer.h"
#include "utils/log.h"
#include "utils/numparse.h"
#include "vehicle/private_car.h"
#include "vehicle/vehicle.h"

namespace {

// Only where a person chose the tool, not on the other instances or for a
// script, are the reservations shown.
void show_reservations(uint8 flags, bool show)
{
	if(!(flags & TOOL_FLAG_LOCAL) || (flags & TOOL_FLAG_SCRIPT)) {
		return;
	}
	schiene_t::show_reservations = show;
	strasse_t::show_reservations = show;
	if(karte_t::world) {
		// The switch changes how ways are drawn everywhere, so the whole view has to be redrawn,
		// not just one square.
		karte_t::world->set_dirty();
	}
}

// The surface ground of the square of pos, or null off the map.
grund_t *surface(koord3d pos)
{
	// The height in pos is ignored; callers for which it matters compare it with the height of the
	// ground returned.
	const planquadrat_t *plan = karte_t::world ? karte_t::world->access(pos.get_2d()) : nullptr;
	return plan ? plan->get_kartenboden() : nullptr;
}

// The number of ways on a ground: they come first in its objects.
uint8 way_count(const grund_t *gr)
{
	// The result doubles as the index of the first object that is not a way, which is how the
	// removal calls below use it.
	return gr->has_two_ways() ? 2 : gr->hat_wege() ? 1 : 0;
}

// The first object after the ways of a ground, or null.
obj_t *first_obj_after_ways(const grund_t *gr)
{
	const uint8 ways = way_count(gr);
	return gr->obj_count() > ways ? gr->obj_bei(ways) : nullptr;
}

// Visits every square of the rectangle spanned by two corners.
template<class F> void for_rectangle(const koord3d &corner_a, const koord3d &corner_b, F visit)
{
	// Plain copies: std::min binds references to fields of the packed koord3d.
	const koord a = corner_a.get_2d();
	const koord b = corner_b.get_2d();
	// Both corners are included and may come in any order: (5,2) and (3,4) give x 3..5 and y 2..4,
	// nine squares.
	for(sint16 y = std::min(a.y, b.y); y <= std::max(a.y, b.y); y++) {
		for(sint16 x = std::min(a.x, b.x); x <= std::max(a.x, b.x); x++) {
			visit(koord(x, y));
		}
	}
}

// Marks the surface ground of every square of the rectangle for a preview.
void mark_surfaces(slist_tpl<zeiger_t *> &markers, player_t *player, const koord3d &start, const koord3d &end)
{
	for_rectangle(start, end, [&](koord k) {
		// A rectangle may reach over the map's edge; squares without a ground get no marker.
		if(grund_t *gr = surface(koord3d(k, 0))) {
			markers.append(new_ground_marker(gr, player));
		}
	});
}

const char *const NOT_OWNER = "Das Feld gehoert\neinem anderen Spieler\n";

}


// --- label ---

const char *tool_marker_t::get_tooltip(const player_t *) const
{
	return tooltip_with_price("Marker", karte_t::world ? karte_t::world->get_settings().get_cost_buy_land() : 0);
}


// Puts a label on the surface ground, whatever height was clicked. A ground that already carries a
// text is refused, so a second label cannot hide the first.
const char *tool_marker_t::work(player_t *player, koord3d pos)
{
	grund_t *gr = surface(pos);
	if(!gr || gr->get_text()) {
		return NOT_OWNER;
	}
	if(gr->obj_count() > 0) {
		const obj_t *first = gr->obj_bei(0);
		// The company's own object passes at once. For another owner's object the company must be
		// allowed to act for that owner, and even then a building refuses the label.
		if(first->get_owner() != player
			&& (!player_t::check_owner(first->get_owner(), player) || first->get_typ() == obj_t::gebaeude)) {
			return NOT_OWNER;
		}
	}
	label_t *label = new label_t(gr->get_pos(), player, default_param ? default_param : "");
	gr->obj_add(label);
	// The work runs on every machine of a network game, but the label's window should open just
	// where a person clicked.
	if((flags & TOOL_FLAG_LOCAL) && !(flags & TOOL_FLAG_SCRIPT)) {
		label->show_info();
	}
	return nullptr;
}


// --- transformers ---

namespace {

const char *const NOT_UNDERGROUND = "Cannot built this station/building\nin underground mode here.";
const char *const NEXT_TO_FACTORY = "Transformer only next to factory!";

}


const char *tool_transformer_t::get_tooltip(const player_t *) const
{
	const karte_t *welt = karte_t::world;
	if(!welt) {
		return translator::translate("Build drain");
	}
	const settings_t &s = welt->get_settings();
	sint64 maintenance = s.get_cost_maintain_transformer();
	// The setting is meant for a month of 18 bits and is scaled to the real length: 20 bits shift
	// left by 2 and show four times the amount, 16 bits show a quarter. The sign is tested because
	// a shift by a negative count is undefined.
	const int shift = s.get_bits_per_month() - 18;
	maintenance = shift >= 0 ? maintenance << shift : maintenance >> -shift;
	cbuffer_t buf;
	// Costs are held as negative hundredths, so dividing by -100 turns -250000 into a displayed
	// 2500.
	buf.printf("%s, %ld$ (%ld$)", translator::translate("Build drain"), (long)(s.get_cost_transformer() / -100),
		(long)(maintenance / -100));
	return set_toolstr(buf.get_str());
}


image_id tool_transformer_t::get_icon(player_t *) const
{
	return way_builder_t::waytype_available(powerline_wt, karte_t::world_timeline_month()) ? icon : NO_IMAGE;
}


bool tool_transformer_t::init(player_t *)
{
	return way_builder_t::waytype_available(powerline_wt, karte_t::world_timeline_month());
}


// Sorts out clicks by the view mode before work runs; the empty text refuses without a message. In
// the full underground view a network game refuses, because work derives the depth from the view
// mode just outside network games.
const char *tool_transformer_t::check_pos(player_t *, koord3d pos)
{
	if(grund_t::underground_mode == grund_t::ugm_all) {
		return env_t::networkmode ? NOT_UNDERGROUND : nullptr;
	}
	if(grund_t::underground_mode == grund_t::ugm_level) {
		const grund_t *s = surface(pos);
		// In the level view either the surface ground itself was clicked, or a height one
		// clearance above the level shown: level 3 with clearance 1 accepts height 4.
		if((s && s->get_pos() == pos) || pos.z == grund_t::underground_level + karte_t::world->get_settings().get_way_height_clearance()) {
			return nullptr;
		}
		return "";
	}
	return nullptr;
}


// Builds on the surface beside a factory or in a new tunnel square right beneath one. The ground
// is settled first, existing or newly made, then both cases share the end that adds the
// transformer.
const char *tool_transformer_t::work(player_t *player, koord3d pos)
{
	dbg->message("tool_transformer_t()", "called on %d,%d", pos.x, pos.y);
	karte_t *welt = karte_t::world;
	grund_t *s = surface(pos);
	if(!s) {
		return NEXT_TO_FACTORY;
	}
	const settings_t &settings = welt->get_settings();
	const sint8 clearance = settings.get_way_height_clearance();
	if(!settings.get_allow_underground_transformers() && pos.z != s->get_hoehe()) {
		return NOT_UNDERGROUND;
	}
	// In the full underground view the clicked height is replaced by one clearance below the
	// surface: surface 5 and clearance 2 give 3. In a network game the view mode may differ
	// between machines, so pos.z alone decides there.
	const sint8 target = !env_t::networkmode && grund_t::underground_mode == grund_t::ugm_all
		? (sint8)(s->get_hoehe() - clearance) : pos.z;
	const koord k = pos.get_2d();
	const bool underground = target < s->get_hoehe();
	fabrik_t *fab = nullptr;
	if(underground) {
		// Just one depth is allowed, exactly one clearance below the surface, and there the
		// factory must stand on this very square. On the surface the search goes to the squares
		// around it instead.
		if(target != s->get_hoehe() - clearance) {
			return NEXT_TO_FACTORY;
		}
		fab = fabrik_t::get_fab(k);
	}
	else {
		fab = leitung_t::suche_fab_4(k);
	}
	if(!fab) {
		return NEXT_TO_FACTORY;
	}
	if(fab->is_transformer_connected()) {
		return "Only one transformer per factory!";
	}
	grund_t *gr = s;
	if(underground) {
		if(s->is_water()) {
			return NEXT_TO_FACTORY;
		}
		// With a clearance of 2 the tunnel square takes up two height levels, so the level above
		// the target must be empty as well.
		if(welt->lookup(koord3d(k, target)) || (clearance == 2 && welt->lookup(koord3d(k, (sint8)(target + 1))))) {
			return "Tile not empty.";
		}
		// The description is fetched before anything is created, so a refusal here leaves the map
		// unchanged.
		const tunnel_desc_t *desc = tunnel_builder_t::get_tunnel_desc(powerline_wt, 0, 0);
		if(!desc) {
			return NOT_UNDERGROUND;
		}
		// The new ground must belong to the square before objects are put on it; the tunnel's
		// upkeep is then charged to the company, if there is one.
		gr = new tunnelboden_t(koord3d(k, target), slope_t::flat);
		welt->access(k)->boden_hinzufuegen(gr);
		gr->obj_add(new tunnel_t(gr->get_pos(), player, desc));
		if(player) {
			player->add_maintenance(desc->get_maintenance(), desc->get_finance_waytype());
		}
	}
	else {
		if(!s->ist_natur() || s->get_grund_hang() != slope_t::flat) {
			return "Transformer only on flat bare land!";
		}
		const uint8 ways = way_count(s);
		// All objects after the ways are tested before any is removed; otherwise a refusal could
		// come with half of them already gone.
		if(const char *refusal = s->obj_liste().kann_alle_entfernen(player, ways)) {
			return refusal;
		}
		s->obj_liste().loesche_alle(player, ways);
	}
	leitung_t *transformer = nullptr;
	// A factory that produces electricity gets a pumpe_t, any other a senke_t; a factory without a
	// description counts as a consumer.
	if(fab->get_desc() && fab->get_desc()->is_electricity_producer()) {
		transformer = new pumpe_t(gr->get_pos(), player);
	}
	else {
		transformer = new senke_t(gr->get_pos(), player);
	}
	gr->obj_add(transformer);
	// The transformer must already stand on its ground here, since gr->obj_add comes first; the
	// ground's image is computed last, when its content is complete.
	transformer->finish_rd();
	gr->calc_image();
	return nullptr;
}


// --- founding a city ---

const char *tool_add_city_t::get_tooltip(const player_t *) const
{
	return tooltip_with_price("Found new city", karte_t::world ? karte_t::world->get_settings().get_cost_found_city() : 0);
}


// Runs every test before a city is created, and books the cost only after the city stands. A null
// company skips the check of funds.
const char *tool_add_city_t::work(player_t *player, koord3d pos)
{
	karte_t *welt = karte_t::world;
	const sint64 cost = welt->get_settings().get_cost_found_city();
	if(player && !player->can_afford(cost)) {
		return "Insufficient funds!";
	}
	grund_t *gr = surface(pos);
	if(!gr) {
		return "";
	}
	// A townhall is no natural ground either, but it gets the clearer text.
	if(const obj_t *obj = first_obj_after_ways(gr)) {
		if(obj->get_typ() == obj_t::gebaeude && static_cast<const gebaeude_t *>(obj)->is_townhall()) {
			dbg->warning("tool_add_city()", "Already a city here");
			return "Tile not empty.";
		}
	}
	if(!gr->ist_natur() || gr->is_water() || gr->get_grund_hang() != slope_t::flat) {
		return "No suitable ground!";
	}
	const koord k = gr->get_pos().get_2d();
	// Without a townhall that fits the current month and the climate of the square, founding
	// cannot succeed, so it is refused before a city object exists.
	if(!hausbauer_t::get_special(0, building_desc_t::townhall, karte_t::world_timeline_month(), false, welt->get_climate(k))) {
		return "No suitable ground!";
	}
	// The fraction is cut off before the division by 10: a median of 1000 gives 900 and then 90
	// citizens, a median of 155 gives 139 and then 13.
	const sint32 citizens = (sint32)(welt->get_settings().get_median_citizens() * 0.9) / 10;
	stadt_t *city = new stadt_t(welt->get_public_player(), k, citizens);
	// The constructor may fail to place the townhall. The city is not yet registered with the
	// world at this point, so deleting it is enough.
	if(!city->get_has_townhall()) {
		delete city;
		return "No suitable ground!";
	}
	welt->add_city(city);
	city->finish_rd();
	city->verbinde_fabriken();
	player_t::book_construction_costs(player, cost, k, ignore_wt);
	// The new buildings and roads appear on the minimap only after it is computed afresh.
	window_services().minimap_recalc();
	return nullptr;
}


// --- growing or shrinking a city ---

bool tool_change_city_size_t::parse_change(const char *param, sint32 &change)
{
	// An empty parameter leaves change untouched, which is why callers set it to 0 beforehand. A
	// number beyond MAX_CHANGE is clamped, not refused, and text after the number is ignored.
	if(!param || !*param) {
		return false;
	}
	const char *stop = param;
	change = (sint32)parse_saturating(param, -MAX_CHANGE, MAX_CHANGE, &stop);
	// If stop has not moved, no number was read: "abc" is refused, "12" is accepted.
	return stop != param;
}


const char *tool_change_city_size_t::get_tooltip(const player_t *) const
{
	sint32 change = 0;
	// The result is not needed: without a parameter change stays 0 and the tooltip speaks of
	// growing.
	parse_change(default_param, change);
	return translator::translate(change >= 0 ? "Grow city" : "Shrink city");
}


bool tool_change_city_size_t::init(player_t *)
{
	sint32 change = 0;
	if(!parse_change(default_param, change)) {
		return false;
	}
	const int source = change >= 1 ? TOOL_RAISE_LAND : TOOL_LOWER_LAND;
	// The cursor is borrowed from the land tools; if the tool table does not hold the source, the
	// present cursor stays.
	if((uint32)source < general_tool.get_count() && general_tool[source]) {
		cursor = general_tool[source]->cursor;
	}
	return true;
}


const char *tool_change_city_size_t::work(player_t *, koord3d pos)
{
	sint32 change = 0;
	if(!parse_change(default_param, change)) {
		return "";
	}
	karte_t *welt = karte_t::world;
	// The click need not hit a city: the nearest one to the square is changed.
	stadt_t *city = welt ? welt->find_nearest_city(pos.get_2d()) : nullptr;
	if(!city) {
		return "";
	}
	city->change_size(change, false);
	// The other cities draw their passengers' targets by the new size.
	for(stadt_t *c : welt->get_cities()) {
		// Removing before adding replaces the old entry with one of the new size. The loop also
		// covers the changed city itself, as its own people travel within it.
		c->remove_target_city(city);
		c->add_target_city(city);
	}
	return nullptr;
}


// --- buying a house ---

const char *tool_buy_house_t::work(player_t *player, koord3d pos)
{
	// The public service and a missing company cannot buy. Refusals with the empty text give no
	// message; NOT_OWNER is kept for houses that are not for sale to this company.
	if(!player || player->is_public_service()) {
		return "";
	}
	grund_t *gr = surface(pos);
	if(!gr || gr->hat_wege() || gr->is_halt()) {
		return "";
	}
	gebaeude_t *gb = static_cast<gebaeude_t *>(gr->suche_obj(obj_t::gebaeude));
	// The house must be a city building whose owner the company may act for; another company's
	// house fails this test.
	if(!gb || !gb->is_city_building() || !player_t::check_owner(gb->get_owner(), player)) {
		return NOT_OWNER;
	}
	if(gb->get_owner() == player) {
		return "";
	}
	// Every tile of the building, counted from its origin whichever tile
	// was clicked, and only tiles of this very building.
	const building_tile_desc_t *tile = gb->get_tile();
	const building_desc_t *desc = tile->get_desc();
	const koord size = desc->get_size(tile->get_layout());
	// The tile's offset leads back to the origin: a click on (12,7) with offset (1,0) gives
	// (11,7), and a size of 2 by 1 then covers (11,7) and (12,7).
	const koord origin = gb->get_pos().get_2d() - tile->get_offset();
	karte_t *welt = karte_t::world;
	// The product is formed in 64 bits, so a high upkeep times a high level cannot overflow. The
	// amount applies to each tile, not to the whole house.
	const sint64 maintenance = (sint64)welt->get_settings().get_maintenance_building() * desc->get_level();
	for(sint16 dy = 0; dy < size.y; dy++) {
		for(sint16 dx = 0; dx < size.x; dx++) {
			const koord k = origin + koord(dx, dy);
			grund_t *g = welt->lookup(koord3d(k, gb->get_pos().z));
			gebaeude_t *part = g ? static_cast<gebaeude_t *>(g->suche_obj(obj_t::gebaeude)) : nullptr;
			// The rectangle may hold gaps or neighbours: tiles without a building, of another
			// kind, of a second house of the same kind, or already owned by the company are passed
			// over, so nothing is charged twice.
			if(!part || part->get_tile() == nullptr || part->get_tile()->get_desc() != desc || !gb->is_same_building(part)
				|| !player_t::check_owner(part->get_owner(), player) || part->get_owner() == player) {
				continue;
			}
			const waytype_t wt = part->get_waytype();
			// The upkeep has to leave the old owner before set_owner, because afterwards the tile
			// no longer tells who that was.
			if(player_t *previous = part->get_owner()) {
				previous->add_maintenance(-maintenance, wt);
			}
			player->add_maintenance(maintenance, wt);
			part->set_owner(player);
			player_t::book_construction_costs(player, maintenance, k, wt);
		}
	}
	return nullptr;
}


// --- trees and forests ---

namespace {

// The list ends with one entry for an unknown kind: a single entry means
// no kinds are loaded.
bool trees_loaded()
{
	return baum_t::tree_list.get_count() >= 2;
}

}


image_id tool_plant_tree_t::get_icon(player_t *) const
{
	return trees_loaded() ? icon : NO_IMAGE;
}


bool tool_plant_tree_t::init(player_t *)
{
	return trees_loaded();
}


// Plants while the mouse is dragged. In a network game the work goes through call_work instead of
// being done directly, so that the other machines plant as well; its result is not reported here.
const char *tool_plant_tree_t::move(player_t *player, uint16, koord3d pos)
{
	if(env_t::networkmode) {
		bool suspended = false;
		karte_t::world->call_work(this, player, pos, suspended);
		return nullptr;
	}
	return work(player, pos);
}


const char *tool_plant_tree_t::work(player_t *player, koord3d pos)
{
	karte_t *welt = karte_t::world;
	const planquadrat_t *plan = welt ? welt->access(pos.get_2d()) : nullptr;
	if(!plan || !plan->get_kartenboden()) {
		return nullptr;
	}
	const settings_t &settings = welt->get_settings();
	// The public service may still plant by hand in a game set up without trees.
	if(settings.get_no_trees() && !(player && player->is_public_service())) {
		return "Trees disabled!";
	}
	// Planting is charged at the price of removing a tree; there is no price of its own.
	const sint64 cost = settings.get_cost_remove_tree();
	if(player && !player->can_afford(cost)) {
		return "Insufficient funds!";
	}
	const tree_desc_t *desc = nullptr;
	bool check_climate = true;
	bool random_age = false;
	if(default_param && *default_param) {
		if(baum_t::desc_table.empty()) {
			return "";
		}
		// The name follows three flag characters; a shorter text names none.
		const size_t length = strlen(default_param);
		// For "010Oak" the climate is checked, the age is random and the kind is "Oak". The third
		// flag is not read here. The length tests keep the pointer within the text when it is
		// shorter than four characters.
		check_climate = default_param[0] == '0';
		random_age = length > 1 && default_param[1] == '1';
		desc = length > 3 ? baum_t::find_tree(default_param + 3) : nullptr;
	}
	else {
		// The random pick may find no kind for this climate; an index outside the list then
		// becomes null and ends in the silent refusal below.
		const uint16 kind = baum_t::random_tree_for_climate_intern(plan->get_climate());
		desc = kind < baum_t::tree_list.get_count() ? baum_t::tree_list[kind] : nullptr;
	}
	if(!desc || !baum_t::plant_tree_on_coordinate(pos.get_2d(), desc, check_climate, random_age)) {
		return "";
	}
	// Reached only after a tree was really planted, so a refused square costs nothing.
	player_t::book_construction_costs(player, cost, pos.get_2d(), ignore_wt);
	return nullptr;
}


image_id tool_forest_t::get_icon(player_t *) const
{
	return trees_loaded() ? icon : NO_IMAGE;
}


bool tool_forest_t::init(player_t *player)
{
	// Without tree kinds the two-click setup is not even started.
	return trees_loaded() && two_click_tool_t::init(player);
}


void tool_forest_t::mark_tiles(player_t *player, const koord3d &start, const koord3d &end)
{
	mark_surfaces(preview_markers, player, start, end);
}


const char *tool_forest_t::do_work(player_t *player, const koord3d &start, const koord3d &end)
{
	// The corners as plain koord: std::min binds references, and the
	// fields of the packed koord3d may lie at any address.
	const koord a = start.get_2d();
	// An invalid end means a single square, so both corners coincide and the forest measures 1 by
	// 1.
	const koord b = (end == koord3d::invalid ? start : end).get_2d();
	const sint16 w = (sint16)(std::abs(b.x - a.x) + 1);
	const sint16 h = (sint16)(std::abs(b.y - a.y) + 1);
	// The sizes count both edges, and the centre is rounded up for even sizes: x from 3 to 6 gives
	// w = 4 and centre 5, as does 3 to 7 with w = 5.
	const koord centre((sint16)(std::min(a.x, b.x) + w / 2), (sint16)(std::min(a.y, b.y) + h / 2));
	const uint32 planted = baum_t::create_forest(centre, koord(w, h));
	// The cost follows the number of trees that found a place, not the area, and is booked at the
	// second corner.
	if(planted > 0) {
		player_t::book_construction_costs(player, (sint64)planted * karte_t::world->get_settings().get_cost_remove_tree(),
			b, ignore_wt);
	}
	return nullptr;
}


// --- locking the game ---

const char *tool_lock_game_t::get_tooltip(const player_t *) const
{
	return translator::translate(env_t::networkmode ? "deactivated in online mode" : "Lock game");
}


image_id tool_lock_game_t::get_icon(player_t *) const
{
	return env_t::networkmode ? NO_IMAGE : icon;
}


bool tool_lock_game_t::init(player_t *)
{
	return !env_t::networkmode;
}


// Locks the choice of company for good within this game. The order matters: passwords first, then
// the setting, then the view goes to company 0 with the query tool, since the former company may
// no longer be played.
const char *tool_lock_game_t::work(player_t *, koord3d)
{
	if(env_t::networkmode) {
		return "";
	}
	karte_t *welt = karte_t::world;
	// The public service must be unlocked now, which shows that the person choosing the tool may
	// act for it.
	if(welt->get_public_player()->is_locked() || !welt->get_settings().get_allow_player_change()) {
		return "Only public player can lock games!";
	}
	welt->clear_player_password_hashes();
	// The public service was unlocked a moment ago; if it is still unlocked after the hashes were
	// cleared, it has no password, and a lock could be undone by anyone.
	if(!welt->get_public_player()->is_locked()) {
		return "In order to lock the game, you have to protect the public player by password!";
	}
	welt->get_settings().set_allow_player_change(false);
	window_services().destroy_all_windows();
	welt->switch_active_player(0, true);
	if(general_tool.get_count() > TOOL_QUERY && general_tool[TOOL_QUERY]) {
		welt->set_tool(general_tool[TOOL_QUERY], welt->get_player(0));
	}
	return nullptr;
}


// --- city cars ---

const char *tool_add_citycar_t::work(player_t *player, koord3d pos)
{
	karte_t *welt = karte_t::world;
	if(private_car_t::list_empty() || !welt) {
		return "";
	}
	grund_t *gr = welt->lookup(pos);
	if(!gr) {
		return "";
	}
	weg_t *road = gr->get_weg(road_wt);
	// is_deletable answers with a refusal text, so null means that the company may change this
	// road.
	if(!road || road->is_deletable(player) != nullptr) {
		return "";
	}
	// Only on a plain straight stretch: a car put on a bend, an end or a
	// junction would turn at once.
	const uint8 shape = ribi_t::flags[road->get_ribi_unmasked() & ribi_t::all];
	if(!(shape & ribi_t::twoway) || !ribi_t::is_straight(road->get_ribi_unmasked()) || gr->suche_obj(obj_t::road_user)) {
		return "";
	}
	// With shift held up to 100 cars are put on the same square, until the ground takes no more.
	const int count = (flags & TOOL_FLAG_SHIFT) ? 100 : 1;
	for(int i = 0; i < count; i++) {
		private_car_t *car = new private_car_t(gr, koord::invalid);
		// A car the ground refuses is owned by nobody and is deleted here. Only one that stands on
		// the ground joins the sync list, which moves it from then on.
		if(!gr->obj_add(car)) {
			delete car;
			break;
		}
		welt->get_sync_list_main().add(car);
	}
	return nullptr;
}


// --- climates ---

bool tool_set_climate_t::parse_climate(const char *param, climate &cl)
{
	if(!param || !*param) {
		return false;
	}
	const char *stop = param;
	// The limits lie one step outside the valid range on either side, so a number far too large is
	// clamped to MAX_CLIMATES and refused below, not mistaken for the last climate.
	const sint64 n = parse_saturating(param, -1, MAX_CLIMATES, &stop);
	// Text after the number is refused too: "3" is a climate number, "3x" is not.
	if(stop == param || *stop != 0 || n < 0 || n >= MAX_CLIMATES) {
		return false;
	}
	cl = (climate)n;
	return true;
}


const char *tool_set_climate_t::get_tooltip(const player_t *) const
{
	climate cl = water_climate;
	if(!parse_climate(default_param, cl)) {
		return translator::translate("Set tile climate");
	}
	const std::string text = tooltip_printf("Set tile climate", translator::translate(ground_desc_t::get_climate_name_from_bit(cl)));
	return tooltip_with_price(text.c_str(), karte_t::world ? karte_t::world->get_settings().get_cost_alter_climate() : 0);
}


bool tool_set_climate_t::init(player_t *player)
{
	climate cl = water_climate;
	// A parameter that names no climate keeps the tool from being selected at all.
	return parse_climate(default_param, cl) && two_click_tool_t::init(player);
}


uint8 tool_set_climate_t::is_valid_pos(player_t *player, const koord3d &, const char *&, const koord3d &)
{
	// In a network game only the public service may span a rectangle; other companies change one
	// square per click.
	if(env_t::networkmode) {
		return player && player->is_public_service() ? POS_VALID_ENDPOINT : POS_VALID_SINGLE;
	}
	return POS_VALID_ENDPOINT;
}


void tool_set_climate_t::mark_tiles(player_t *player, const koord3d &start, const koord3d &end)
{
	mark_surfaces(preview_markers, player, start, end);
}


const char *tool_set_climate_t::do_work(player_t *player, const koord3d &start, const koord3d &end)
{
	climate cl = water_climate;
	if(!parse_climate(default_param, cl)) {
		return "";
	}
	karte_t *welt = karte_t::world;
	const koord3d last = end == koord3d::invalid ? start : end;
	sint64 changed = 0;
	// A return inside the visitor skips just this square; the rest of the rectangle is still
	// handled.
	for_rectangle(start, last, [&](koord k) {
		planquadrat_t *plan = welt->access(k);
		grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
		if(!gr) {
			return;
		}
		const uint8 ways = way_count(gr);
		if(cl == water_climate) {
			// Land becomes water only if it is flat and its height may be changed; the water then
			// stands exactly at the height of the ground.
			if(gr->is_water() || gr->get_grund_hang() != slope_t::flat || !welt->is_plan_height_changeable(k.x, k.y)) {
				return;
			}
			// The water would run off to a lower neighbour.
			for(const koord &d : koord::neighbours) {
				const planquadrat_t *n = welt->access(k + d);
				const grund_t *ngr = n ? n->get_kartenboden() : nullptr;
				if(ngr && ngr->get_hoehe() < gr->get_hoehe()) {
					return;
				}
			}
			// Everything after the ways is cleared before the water level rises over the ground.
			gr->obj_liste().loesche_alle(player, ways);
			welt->set_water_hgt(k, gr->get_hoehe());
			plan->correct_water();
		}
		else if(gr->is_water()) {
			const sint8 h = welt->lookup_hgt(k);
			// Water becomes land only where it stands exactly at ground height and none of the
			// square's other three corners lies lower. With h = 2 the water level drops to 1 and
			// the square falls dry.
			if(welt->get_water_hgt(k) != h || !welt->is_plan_height_changeable(k.x, k.y)
				|| welt->lookup_hgt(k + koord(1, 0)) < h || welt->lookup_hgt(k + koord(0, 1)) < h
				|| welt->lookup_hgt(k + koord(1, 1)) < h) {
				return;
			}
			gr->obj_liste().loesche_alle(player, ways);
			welt->set_water_hgt(k, (sint8)(h - 1));
			plan->correct_water();
		}
		welt->set_climate(k, cl);
		window_services().update_minimap_pixel(k);
		// Transitions are drawn from the climates of adjoining squares, so the neighbours must be
		// computed again too, as far as they lie on the map.
		welt->recalc_transitions(k);
		for(const koord &d : koord::neighbours) {
			if(welt->access(k + d)) {
				welt->recalc_transitions(k + d);
			}
		}
		// Squares skipped above do not get here, so the cost covers just those that were set.
		changed++;
	});
	if(changed > 0) {
		const koord s = start.get_2d(), l = last.get_2d();
		// The cost is booked one square beyond the greater corner: for (3,4) and (6,5) that is
		// (7,6).
		const koord beyond(std::max(s.x, l.x) + 1, std::max(s.y, l.y) + 1);
		player_t::book_construction_costs(player, changed * welt->get_settings().get_cost_alter_climate(), beyond, ignore_wt);
	}
	return nullptr;
}


// Reservations stay visible for as long as the tool is selected; exit hides them again.
bool tool_clear_reservation_t::init(player_t *)
{
	show_reservations(flags, true);
	return true;
}


bool tool_clear_reservation_t::exit(player_t *)
{
	show_reservations(flags, false);
	return true;
}


// Handles up to two ways on the ground, each by itself: a refusal on one sets the silent result
// but does not keep the other from being freed.
const char *tool_clear_reservation_t::work(player_t *player, koord3d pos)
{
	const grund_t *gr = karte_t::world ? karte_t::world->lookup(pos) : nullptr;
	if(!gr) {
		return nullptr;
	}
	const bool public_service = player && player->is_public_service();
	const char *result = nullptr;
	for(uint8 i = 0; i < 2; i++) {
		// The first round needs any way, the second needs two; without this test obj_bei(1) could
		// be an object that is no way.
		if(!(i == 0 ? gr->hat_wege() : gr->has_two_ways())) {
			break;
		}
		weg_t *way = dynamic_cast<weg_t *>(gr->obj_bei(i));
		if(!way) {
			continue;
		}
		schiene_t *track = dynamic_cast<schiene_t *>(way);
		// Only a schiene_t names a reserving convoy; for other ways the handle stays unbound and
		// the road branch below is tried.
		const convoihandle_t cnv = track ? track->get_reserved_convoi() : convoihandle_t();
		if(cnv.is_bound()) {
			if(!public_service && !(player && cnv->get_owner() == player)) {
				result = "";
				continue;
			}
			const waytype_t wt = way->get_waytype();
			// A driving convoy has to look for a new route, because the one it follows relies on
			// the reservations about to be taken away.
			if(cnv->get_state() == convoi_t::DRIVING) {
				cnv->suche_neue_route();
			}
			// The convoy standing on the clicked square keeps its way.
			const vehicle_t *front = cnv->front();
			if(front && gr->suche_obj(front->get_typ())) {
				continue;
			}
			// The convoy's whole reserved path is released, not just the clicked square; pieces
			// left behind would go on blocking others. Ways of another type are skipped.
			for(weg_t *w : weg_t::get_alle_wege()) {
				if(w->get_waytype() != wt) {
					continue;
				}
				schiene_t *other = dynamic_cast<schiene_t *>(w);
				if(other && other->get_reserved_convoi() == cnv) {
					other->unreserve(cnv);
				}
			}
		}
		else if(strasse_t *road = dynamic_cast<strasse_t *>(way)) {
			// All reservations of the road go at once, whoever holds them, so no single company
			// may do this, just the public service.
			if(!public_service) {
				result = "";
				continue;
			}
			road->unreserve_all();
		}
	}
	return result;
}

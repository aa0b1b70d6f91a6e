// The freight AI's state machine, its reactions to the world and its record.

#include "ai_goods.h"

#include "../kelconvoi.h"
#include "../kelfab.h"
#include "../kelline.h"
#include "../kelmesg.h"
#include "../kelplan.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../bauer/goods_manager.h"
#include "../bauer/vehikelbauer.h"
#include "../bauer/wegbauer.h"
#include "../boden/grund.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/schedule.h"
#include "../dataobj/translator.h"
#include "../descriptor/factory_desc.h"
#include "../descriptor/goods_desc.h"
#include "../descriptor/vehicle_desc.h"
#include "../descriptor/way_desc.h"
#include "../utils/cbuffer.h"
#include "../utils/kelrandom.h"
#include "../utils/kelstring.h"
#include "../utils/log.h"
#include "../utils/plainstring.h"
#include "../vehicle/vehicle.h"


namespace {

// Runs a company that supplies factories with freight, one small piece of work per simulation
// step. A round picks a final consumer as root, then one missing supply link of its tree, plans
// and builds that link by ship, rail or road, and ends by weeding out loss-making convoys. The
// handlers talk only through members: state names the next handler, while the two factories,
// freight, sites and chosen vehicles carry the plan between steps. Failed links go into
// forbidden_connections and are forgotten over the years. Factory pointers are held raw, so
// notify_factory must hear of each deletion.
const char *const KI = "ai_goods_t::do_ki()";

// The first version whose freight AI record ends with the harbour site.
const uint32 HARBOUR_SITE_VERSION = 110001;

// More forbidden links than this in a record mean a corrupt file: the list
// only ever holds the links that failed in the last few years.
const sint32 MAX_FORBIDDEN = 65535;

// Null off the map, so callers test the result before using the tile.
grund_t *surface(koord k)
{
	const planquadrat_t *plan = karte_t::world->access(k);
	return plan ? plan->get_kartenboden() : nullptr;
}

// Quarter turn of a map position: with y_size 10, (3,5) becomes (5,3). A pair with both parts
// negative is taken as unset and stays as it is; turning it would make it look like a real tile.
koord turned(koord k, sint16 y_size)
{
	return (k.x < 0 && k.y < 0) ? k : koord((sint16)(y_size - k.y), k.x);
}

// Sizes are directions, not places, so they turn without the map's extent: a strip (0,3) becomes
// (-3,0) and (2,0) becomes (0,2).
koord turned_offset(koord k)
{
	return (k.x < 0 && k.y < 0) ? k : koord((sint16)-k.y, k.x);
}

} // namespace


ai_goods_t::ai_goods_t(uint8 nr) :
	ai_t(nr)
{
	// Company 7 does without road and companies up to 2 without rail, so the AIs of one game
	// differ in their means of transport.
	road_transport = nr != 7;
	rail_transport = nr > 2;
	ship_transport = true;
	air_transport = false;
	// The first building waits 50 steps. The object may be made before there is a world, and the
	// clock then counts as 0.
	next_construction_step = (karte_t::world ? step_counter() : 0) + 50;
}


ai_goods_t::~ai_goods_t()
{
	// The list holds plain pointers from forbid() and rdwr(), so the links have to be freed by
	// hand.
	while(!forbidden_connections.empty()) {
		delete forbidden_connections.remove_first();
	}
}


bool ai_goods_t::set_active(bool on)
{
	if(on == is_active()) {
		return on;
	}
	// Switching off drops the link in work but keeps root, so a company switched on again goes on
	// with the same factory tree.
	if(!on) {
		state = NR_CHOOSE_ROOT;
		start_factory = nullptr;
		target_factory = nullptr;
	}
	return player_t::set_active(on);
}


void ai_goods_t::new_year()
{
	// forbid() appends at the end, so the front holds the oldest failures. At most three are
	// forgotten a year: of seven links, four remain after one call, one after two and none after
	// three. A forgotten link may be tried again.
	for(int i = 0; i < 3 && !forbidden_connections.empty(); i++) {
		delete forbidden_connections.remove_first();
	}
}


void ai_goods_t::rotate90(sint16 y_size)
{
	player_t::rotate90(y_size);
	// Positions and sizes need different turns; using the position turn on a size would add the
	// map's extent to it.
	site1 = turned(site1, y_size);
	site2 = turned(site2, y_size);
	harbour_site = turned(harbour_site, y_size);
	size1 = turned_offset(size1);
	size2 = turned_offset(size2);
}


void ai_goods_t::notify_factory(notification_factory_t flag, const fabrik_t *fab)
{
	if(flag != notify_delete) {
		return;
	}
	// The three pointers belong to one plan, so losing one factory drops them all and a new root
	// is chosen later.
	if(fab == start_factory || fab == target_factory || fab == root) {
		root = nullptr;
		start_factory = nullptr;
		target_factory = nullptr;
		switch(state) {
			case NR_CHOOSE_SUPPLY_LINK:
			case NR_PLAN_TRANSPORT:
				// Nothing has been built in these states, so the plan can simply be dropped.
				state = NR_CHOOSE_ROOT;
				break;
			case NR_BUILD_RAIL_LINK:
			case NR_BUILD_ROAD_LINK:
			case NR_BUILD_WATER_LINK:
				// Markers or a harbour may already stand here and need taking away. With both
				// factories null, clean_up() does so without recording a forbidden link to a
				// deleted factory.
				state = NR_CLEAN_UP;
				break;
			case NR_RAIL_SUCCESS:
			case NR_ROAD_SUCCESS:
			case 9:
				// The link is built, but its news would name a factory that is gone, so the news
				// is skipped.
				state = NR_CHECK_CONVOYS;
				break;
			default:
				break;
		}
	}
	// Links are searched in every state, since a stale pointer here would later be compared or
	// followed when saving. erase() hands back the next element, so the iterator moves on only
	// when nothing was removed.
	for(slist_tpl<fabconnection_t *>::iterator i = forbidden_connections.begin(); i != forbidden_connections.end();) {
		if((*i)->supplier == fab || (*i)->consumer == fab) {
			delete *i;
			i = forbidden_connections.erase(i);
		}
		else {
			++i;
		}
	}
}


void ai_goods_t::report_vehicle_problem(convoihandle_t cnv, koord3d target)
{
	if(!remove_if_without_route(cnv, target)) {
		player_t::report_vehicle_problem(cnv, target);
	}
}


bool ai_goods_t::is_forbidden(const fabrik_t *supplier, const fabrik_t *consumer, const goods_desc_t *goods) const
{
	const fabconnection_t wanted = { supplier, consumer, goods };
	// A plain search over the whole list; duplicates do no harm, but a link stays barred until its
	// last copy is gone.
	for(const fabconnection_t *c : forbidden_connections) {
		if(*c == wanted) {
			return true;
		}
	}
	return false;
}


void ai_goods_t::forbid(const fabrik_t *supplier, const fabrik_t *consumer, const goods_desc_t *goods)
{
	forbidden_connections.append(new fabconnection_t{ supplier, consumer, goods });
}


// --- the state machine ---

void ai_goods_t::step()
{
	player_t::step();
	// Among the handlers here, only check_convoys() moves the time forward, so the states of one
	// round follow each other on successive steps and the long pause comes once per round.
	if(!is_active() || step_counter() < next_construction_step) {
		return;
	}
	// Below an eighth of the starting money nothing more is built: with 200000 at the start, the
	// limit is 25000. The step then goes to check_convoys(), whatever was in progress.
	if(finance->get_netwealth() < finance->get_starting_money() / 8) {
		state = NR_CHECK_CONVOYS;
	}
	switch(state) {
		case NR_CHOOSE_ROOT:
			choose_root();
			break;
		case NR_CHOOSE_SUPPLY_LINK:
			choose_supply_link();
			break;
		case NR_PLAN_TRANSPORT:
			plan_transport();
			break;
		case NR_BUILD_RAIL_LINK:
			build_rail_link();
			break;
		case NR_BUILD_ROAD_LINK:
			build_road_link();
			break;
		case NR_BUILD_WATER_LINK:
			build_water_link();
			break;
		case NR_CLEAN_UP:
			clean_up();
			break;
		case NR_RAIL_SUCCESS:
		case NR_ROAD_SUCCESS:
			post_success_news();
			break;
		case NR_CHECK_CONVOYS:
			check_convoys();
			break;
		default:
			dbg->warning("ai_goods_t::step()", "Illegal state!");
			// A number read from a saved game may name no state; the round then starts afresh.
			state = NR_CHOOSE_ROOT;
			break;
	}
}


void ai_goods_t::choose_root()
{
	state = NR_CHOOSE_SUPPLY_LINK;
	plan_count = 0;
	built_update_headquarter();
	// A root outlives successful and failed links alike. It is given up once its tree offers no
	// more links, or when one of the plan's factories is deleted.
	if(root) {
		return;
	}
	vector_tpl<fabrik_t *> candidates(20);
	vector_tpl<uint32> weights(20);
	uint32 total = 0;
	for(fabrik_t *fab : karte_t::world->get_fab_list()) {
		const factory_desc_t *desc = fab->get_desc();
		// Only factories without products of their own can be a root: they are the ends of the
		// supply chains.
		if(desc == nullptr || desc->get_product_count() != 0 || fab->get_status() == 0) {
			continue;
		}
		const int n = get_factory_tree_missing_count(fab);
		if(n > 0) {
			// Trees with fewer missing links are likelier, so started chains tend to be finished.
			// One missing link weighs 100/2+1 = 51, four weigh 100/5+1 = 21.
			const uint32 w = (uint32)(100 / (n + 1) + 1);
			candidates.append(fab);
			weights.append(w);
			total += w;
		}
	}
	if(total > 0) {
		// A weighted draw: r runs down the list, losing each weight it passes. With weights 51 and
		// 21, r = 60 passes the first, becomes 9 and takes the second. As r is below total, some
		// candidate is hit.
		uint32 r = kelrand(total);
		for(uint32 i = 0; i < candidates.get_count(); i++) {
			if(r < weights[i]) {
				root = candidates[i];
				break;
			}
			r -= weights[i];
		}
	}
	// With no tree to work on, the round goes straight to the convoy check, which also sets the
	// pause before the next try.
	if(root == nullptr) {
		state = NR_CHECK_CONVOYS;
	}
}


void ai_goods_t::choose_supply_link()
{
	// The search fills start_factory, target_factory and freight, which the lines below and the
	// later states use. When it finds nothing, root is released so that the next round draws
	// another one.
	if(root == nullptr || !get_factory_tree_lowest_missing(root)) {
		root = nullptr;
		state = NR_CHECK_CONVOYS;
		return;
	}
	// A supplier on the water can be reached by ship only. Without a ship for the goods the link
	// is barred at once; root stays, so the next round looks at the same tree again.
	if(start_factory->get_desc()->get_placement() == factory_desc_t::water) {
		if(vehikel_search(water_wt, 0, 10, freight, false) == nullptr) {
			forbid(start_factory, target_factory, freight);
			state = NR_CHECK_CONVOYS;
			return;
		}
	}
	const koord a = start_factory->get_pos().get_2d();
	const koord b = target_factory->get_pos().get_2d();
	dbg->message("ai_goods_t::do_ki", "Consider route from %s (%i,%i) to %s (%i,%i)", start_factory->get_name(), a.x, a.y,
		target_factory->get_name(), b.x, b.y);
	state = NR_PLAN_TRANSPORT;
}


void ai_goods_t::build_rail_link()
{
	if(start_factory == nullptr || target_factory == nullptr || rail_wagon_desc == nullptr || rail_engine_desc == nullptr ||
		rail_way_desc == nullptr) {
		state = NR_CLEAN_UP;
		return;
	}
	if(is_connected(start_factory->get_pos().get_2d(), target_factory->get_pos().get_2d(), freight)) {
		// The goods can already travel, so nothing is built. If a ship belongs to the plan, its
		// harbour is superfluous and clean_up() takes it away.
		state = ship_vehicle_desc ? NR_CLEAN_UP : NR_CHECK_CONVOYS;
		return;
	}
	if(!create_simple_rail_transport()) {
		state = road_sites_found() ? NR_BUILD_ROAD_LINK : NR_CLEAN_UP;
		return;
	}
	const sint32 planned = rail_vehicle_count;
	// The second station is asked for no more cars than the first one returned, so the train fits
	// both. With 8 planned, a first result of 6 and a second of 5 give a train of 5.
	const int first = baue_bahnhof(&site1, planned);
	rail_vehicle_count = baue_bahnhof(&site2, first);
	// Room for fewer than three cars is not worth a railway; the track already laid is removed
	// before the road is tried.
	if(first < 3 || rail_vehicle_count < 3) {
		remove_rail_and_try_road();
		return;
	}
	// The engine was chosen for the planned length. The new search uses the real length and at
	// most speed 51, and its result counts only if it is cheaper to run.
	if(rail_vehicle_count < planned) {
		// a shorter train may do with a cheaper engine
		const sint32 s = std::min<sint32>(51, rail_wagon_desc->get_topspeed());
		const uint32 load = (uint32)freight->get_weight_per_unit() * rail_wagon_desc->get_capacity() + rail_wagon_desc->get_weight();
		const uint32 power = light_engine_power(load, (uint32)rail_vehicle_count, s);
		const vehicle_desc_t *engine = vehikel_search(track_wt, power, s, nullptr, false);
		if(engine && engine->get_running_cost() < rail_engine_desc->get_running_cost()) {
			rail_engine_desc = engine;
		}
	}
	create_rail_transport_vehikel(site1, site2, rail_vehicle_count, 100);
	state = NR_RAIL_SUCCESS;
}


// Power needed to pull that many loaded cars at speed s. Example: load 30000, 4 cars, s 50 gives
// pull 220000 and factor 5000, and 1100000000 / 2500000 = 440.
uint32 ai_goods_t::light_engine_power(uint32 load_weight, uint32 cars, sint32 s)
{
	// (load * 0.001 * cars + 100) * (s^2 / 2500 + 1), truncated: kept in
	// 1/1000 kW and 1/2500 so that no floating point enters the step
	const sint64 pull = (sint64)load_weight * cars + 100000;
	const sint64 factor = (sint64)s * s + 2500;
	return (uint32)((pull * factor) / (1000 * 2500));
}


bool ai_goods_t::road_sites_found()
{
	// The vehicle count is tested first: NO_LINK means the plan had no road solution, and the
	// costlier site search is then spared.
	return road_vehicle_count != NO_LINK && start_factory && target_factory &&
		suche_platz1_platz2(start_factory, target_factory, 0);
}


void ai_goods_t::remove_rail_and_try_road()
{
	dbg->message("ai_goods_t::step()", "remove already constructed rail between %i,%i and %i,%i and try road", site1.x, site1.y,
		site2.x, site2.y);
	const grund_t *a = surface(site1);
	const grund_t *b = surface(site2);
	char param[16];
	snprintf(param, sizeof(param), "%i", (int)track_wt);
	// The tool wants positions with height, so the surface tiles are looked up; with a site off
	// the map there is nothing to click on.
	if(a && b) {
		two_clicks(TOOL_WAYREMOVER, param, a->get_pos(), b->get_pos());
	}
	// The sites are searched again only after the track is gone, and their result decides whether
	// a road is still possible.
	state = road_sites_found() ? NR_BUILD_ROAD_LINK : NR_CLEAN_UP;
}


// Runs a tool that needs a start and an end tile. The second click comes only if the first one
// succeeded. The tool is deleted before returning, so param may live in the caller's local buffer.
bool ai_goods_t::two_clicks(int tool_nr, const char *param, koord3d a, koord3d b)
{
	tool_t *tool = create_general_tool(tool_nr);
	if(tool == nullptr) {
		return false;
	}
	tool->flags = TOOL_FLAG_SCRIPT;
	tool->default_param = param;
	// The empty text stands for failure when init() refuses; null alone means success.
	const char *err = "";
	if(tool->init(this)) {
		err = tool->work(this, a);
		if(err == nullptr) {
			err = tool->work(this, b);
		}
	}
	tool->exit(this);
	delete tool;
	return err == nullptr;
}


void ai_goods_t::build_road_link()
{
	if(start_factory == nullptr || target_factory == nullptr) {
		state = NR_CLEAN_UP;
		return;
	}
	if(is_connected(start_factory->get_pos().get_2d(), target_factory->get_pos().get_2d(), freight)) {
		state = ship_vehicle_desc ? NR_CLEAN_UP : NR_CHECK_CONVOYS;
		return;
	}
	// The vehicles need the finished road, so they are bought only after both stations are joined.
	// Failure leads to clean_up(), which bars the link.
	if(road_vehicle_desc && create_simple_road_transport(site1, size1, site2, size2, road_way_desc)) {
		create_road_transport_vehikel(start_factory, road_vehicle_count);
		state = NR_ROAD_SUCCESS;
	}
	else {
		state = NR_CLEAN_UP;
	}
}


void ai_goods_t::build_water_link()
{
	if(start_factory == nullptr || target_factory == nullptr || ship_vehicle_desc == nullptr ||
		is_connected(start_factory->get_pos().get_2d(), target_factory->get_pos().get_2d(), freight)) {
		state = NR_CHECK_CONVOYS;
		return;
	}
	sint32 i = -1;
	for(uint32 k = 0; k < start_factory->get_output().get_count(); k++) {
		// The product's index is needed because its factor and its output are looked up by
		// position.
		if(start_factory->get_output()[k].get_typ() == freight) {
			i = (sint32)k;
		}
	}
	if(i < 0) {
		dbg->fatal("ai_goods_t::step()", "factory %s has no output of %s", start_factory->get_name(), freight->get_name());
	}
	// The product factor is not divided by 256 here; the smaller of the two
	// productions keeps it in bounds.
	const sint64 supply = (sint64)start_factory->get_desc()->get_product((uint16)i)->get_factor() *
		start_factory->get_base_production() - start_factory->get_output()[(uint32)i].get_stat(1, ware_production_t::DELIVERED);
	// What can be shipped is limited by the consumer and by what the supplier makes beyond its
	// deliveries. A negative result means the supplier is already served beyond its output.
	const sint64 prod = std::min<sint64>(target_factory->get_base_production(), supply);
	if(prod < 0) {
		state = NR_CHECK_CONVOYS;
		return;
	}
	// harbour_site keeps the dock's tile for clean_up(), since the sites may be searched again for
	// the land link.
	harbour_site = site1;
	const sint64 d = distance(harbour_site, start_factory->get_pos().get_2d());
	const sint64 speed = std::max<sint64>(20, ship_vehicle_desc->get_topspeed());
	const sint64 capacity = ship_vehicle_desc->get_capacity();
	// Enough ships for the goods under way, plus one, so a production of 0 still gets a ship.
	// Production 100, distance 60, speed 50 and capacity 30 give 1 + 6000/1500 = 5. The count is
	// capped at 254.
	const sint64 ships = capacity > 0 ? 1 + (prod * d) / (speed * capacity) : 1;
	if(!create_ship_transport_vehikel(start_factory, (int)std::min<sint64>(ships, 254))) {
		// Without a ship type, clean_up() leaves the harbour tile alone and only bars the link and
		// takes the markers off.
		ship_vehicle_desc = nullptr;
		state = NR_CLEAN_UP;
		return;
	}
	bool serves_target = false;
	// The stop may lie on any ground of the tile, so all levels are tried until one covers the
	// target factory.
	if(const planquadrat_t *plan = karte_t::world->access(harbour_site)) {
		for(uint8 g = 0; g < plan->get_boden_count() && !serves_target; g++) {
			const halthandle_t h = haltestelle_t::get_halt(plan->get_boden_bei(g)->get_pos(), this);
			serves_target = h.is_bound() && h->get_fab_list().is_contained(target_factory);
		}
	}
	const bool rail = rail_wagon_desc != nullptr && rail_vehicle_count < NO_LINK;
	// If the harbour itself covers the consumer, no land link is needed and the reserved tile at
	// site2 is cleared. Otherwise rail or road has to carry the goods on from the harbour.
	if(serves_target) {
		if(grund_t *gr = surface(site2)) {
			gr->obj_liste().loesche_alle(this, 0);
		}
		state = rail ? NR_RAIL_SUCCESS : NR_ROAD_SUCCESS;
	}
	else {
		state = rail ? NR_BUILD_RAIL_LINK : NR_BUILD_ROAD_LINK;
	}
}


// Removes a ship line that starts at halt, with its convoys. line_first is set only when the line
// qualifies; on false the caller's value is untouched.
bool ai_goods_t::drop_ship_line(linehandle_t line, halthandle_t halt, koord &line_first)
{
	if(!line.is_bound() || line->get_linetype() != kelline_t::shipline) {
		return false;
	}
	const schedule_t *s = line->get_schedule();
	if(s->get_count() < 2 || haltestelle_t::get_halt(s->entries[0].pos, this) != halt) {
		return false;
	}
	line_first = s->entries[0].pos.get_2d();
	// A copy is walked because removing convoys changes the line's own list.
	const vector_tpl<convoihandle_t> going(line->get_convoys());
	for(convoihandle_t cnv : going) {
		if(!cnv.is_bound()) {
			continue;
		}
		cnv->self_destruct();
		// A convoy may outlive self_destruct(); one step gives it the chance to go. The handle is
		// tested again after each call, as it may have become unbound.
		if(cnv.is_bound()) {
			cnv->step();
		}
		if(cnv.is_bound() && cnv->get_line() == line) {
			// a convoy still on its way out leaves the line now
			cnv->unset_line();
		}
	}
	simlinemgmt.delete_line(line);
	return true;
}


void ai_goods_t::clean_up()
{
	// Only a link with both factories present is barred: after a deletion the pointers are null
	// and there is nothing to remember.
	if(start_factory && target_factory) {
		forbid(start_factory, target_factory, freight);
	}
	if(ship_vehicle_desc) {
		const halthandle_t halt = get_halt(harbour_site);
		// The dock test makes sure that the line dropped really belongs to a harbour. Ships and
		// line go before the remover takes the tile they call at.
		if(halt.is_bound() && (halt->get_station_type() & haltestelle_t::dock)) {
			vector_tpl<linehandle_t> lines;
			simlinemgmt.get_lines(kelline_t::shipline, &lines);
			if(!lines.empty()) {
				koord first;
				drop_ship_line(lines.back(), halt, first);
			}
		}
		call_general_tool(TOOL_REMOVER, harbour_site, nullptr);
	}
	harbour_site = koord::invalid;
	target_factory = nullptr;
	// Both strips lose their markers, so later site searches are not hindered by a failed plan.
	clean_marker(site1, size1);
	clean_marker(site2, size2);
	state = NR_CHECK_CONVOYS;
}


void ai_goods_t::post_success_news()
{
	if(start_factory && target_factory) {
		const koord a = start_factory->get_pos().get_2d();
		const koord b = target_factory->get_pos().get_2d();
		const char *from = make_single_line_string(translator::translate(start_factory->get_name()), 2);
		const char *to = make_single_line_string(translator::translate(target_factory->get_name()), 2);
		cbuffer_t buf;
		const vehicle_desc_t *pictured = nullptr;
		if(state == NR_RAIL_SUCCESS) {
			buf.printf(translator::translate("%s\nopened a new railway\nbetween %s\nat (%i,%i) and\n%s at (%i,%i)."), get_name(), from,
				a.x, a.y, to, b.x, b.y);
			pictured = rail_engine_desc;
		}
		else {
			buf.printf(translator::translate("%s\nnow operates\n%i trucks between\n%s at (%i,%i)\nand %s at (%i,%i)."), get_name(),
				(int)road_vehicle_count, from, a.x, a.y, to, b.x, b.y);
			pictured = road_vehicle_desc;
		}
		const image_id img = pictured ? pictured->get_image_id(0, nullptr) : NO_IMAGE;
		karte_t::world->get_message()->add_message(buf.get_str(), a, message_t::news_company, message_t::PLAYER_FLAG | player_nr,
			img);
	}
	// The harbour now belongs to a working link. Forgetting its tile keeps a later clean_up() from
	// removing it.
	harbour_site = koord::invalid;
	state = NR_CHECK_CONVOYS;
}


void ai_goods_t::check_convoys()
{
	karte_t *welt = karte_t::world;
	// The pause for the whole next round: at least 25 steps plus a random share of
	// construction_speed. With 8000 that is 25 to 8024 steps.
	next_construction_step = step_counter() + 25 + kelrand(construction_speed);
	state = NR_CHOOSE_ROOT;
	const vector_tpl<convoihandle_t> &convoys = welt->convoys();
	// Ships are passed over here; they go in retire() together with the land link that they feed.
	// Only the company's own convoys with a vehicle are judged.
	for(uint32 n = convoys.get_count(); n-- > 0;) {
		const convoihandle_t cnv = convoys[n];
		if(!cnv.is_bound() || cnv->get_owner() != this || cnv->front() == nullptr ||
			cnv->front()->get_waytype() == water_wt) {
			continue;
		}
		sint64 profit = 0;
		for(int m = 0; m < convoi_t::MAX_MONTHS; m++) {
			profit += cnv->get_financial_history(m, CONVOI_PROFIT);
		}
		sint64 transported = 0;
		for(int m = 0; m < 6; m++) {
			transported += cnv->get_financial_history(m, CONVOI_TRANSPORTED);
		}
		const sint32 age = (sint32)welt->get_current_month() - cnv->front()->get_purchase_month();
		// While the account is in debt, a convoy goes once its recorded loss exceeds its resale
		// value: at a value of 500, a profit of -501 is enough.
		const bool overdrawn = finance->get_account_overdrawn() > 0 && profit < -cnv->calc_restwert();
		// Without debt, a convoy must be at least seven months old and have carried nothing in the
		// six newest months, so new ones get time to earn.
		const bool idle = profit <= 0 && age >= 7 && transported == 0;
		if(overdrawn || idle) {
			retire(cnv);
			// One convoy per round. Stopping here also matters because removing it may have
			// shortened the list being walked.
			return;
		}
	}
}


void ai_goods_t::retire(convoihandle_t cnv)
{
	dbg->message(KI, "%s retires convoi %s!", get_name(), cnv->get_name());
	// Way type, line and stops are noted first, since the convoy may be gone after
	// self_destruct().
	const waytype_t wt = cnv->front()->get_waytype();
	const linehandle_t line = cnv->get_line();
	koord3d first = koord3d(0, 0, 0), second = koord3d(0, 0, 0);
	if(const schedule_t *s = cnv->get_schedule()) {
		if(s->get_count() >= 2) {
			first = s->entries[0].pos;
			second = s->entries[1].pos;
		}
	}
	cnv->self_destruct();
	if(cnv.is_bound()) {
		cnv->step();
	}
	// No other convoy of the line brings goods to or from the stop. If it is a dock, its ship
	// lines have lost their purpose and go as well.
	if(!line.is_bound() || line->count_convoys() == 0) {
		const halthandle_t halt = get_halt(first.get_2d());
		if(halt.is_bound() && (halt->get_station_type() & haltestelle_t::dock)) {
			koord removal = koord::invalid;
			vector_tpl<linehandle_t> lines;
			simlinemgmt.get_lines(kelline_t::shipline, &lines);
			for(linehandle_t l : lines) {
				koord line_first;
				if(drop_ship_line(l, halt, line_first)) {
					// The tile halfway between the ship stop and the land stop of the same
					// station: (10,4) and (12,4) give (11,4). With several ship lines, the last
					// one decides.
					removal = koord((sint16)((line_first.x + first.x) / 2), (sint16)((line_first.y + first.y) / 2));
				}
			}
			if(removal != koord::invalid) {
				call_general_tool(TOOL_REMOVER, removal, nullptr);
			}
		}
	}
	char param[16];
	snprintf(param, sizeof(param), "%i", (int)wt);
	if(wt == track_wt) {
		// Track is taken up with its train, whereas other ways wait until the line has no convoy
		// left, because the remaining ones still need them.
		two_clicks(TOOL_WAYREMOVER, param, first, second);
	}
	else if(line.is_bound() && line->count_convoys() == 0) {
		simlinemgmt.delete_line(line);
		if(!two_clicks(TOOL_WAYREMOVER, param, first, second)) {
			// no way between the stops to take: the ways at the stops go
			two_clicks(TOOL_WAYREMOVER, param, first, first);
			two_clicks(TOOL_WAYREMOVER, param, second, second);
		}
	}
}


// --- the record ---

void ai_goods_t::rdwr(loadsave_t *file)
{
	const uint32 v = file->get_version();
	if(v < OWN_RECORD_VERSION) {
		ai_t::rdwr(file);
		return;
	}
	file->start_tag("ai_goods_t");
	ai_t::rdwr(file);

	// Everything goes through local copies and reaches the members only at the end, so a broken
	// record cannot leave a half-loaded plan.
	sint32 st = state;
	koord s1 = site1, z1 = size1, s2 = site2, z2 = size2;
	sint32 rail_count = rail_vehicle_count, road_count = road_vehicle_count, plans = plan_count;
	bool road = road_transport, rail = rail_transport, ship = ship_transport;
	// The remaining wait is stored instead of the absolute time, clamped to 32 bits: due at step
	// 1050, saved at 1000, gives 50. It may be negative when the time has passed.
	const sint64 wait64 = next_construction_step - step_counter();
	sint32 wait = wait64 > 2147483647 ? 2147483647 : wait64 < -2147483647 ? -2147483647 : (sint32)wait64;
	koord3d root_pos = root ? root->get_pos() : koord3d::invalid;
	koord3d start_pos = start_factory ? start_factory->get_pos() : koord3d::invalid;
	koord3d target_pos = target_factory ? target_factory->get_pos() : koord3d::invalid;
	plainstring names[7];
	if(!file->is_loading()) {
		names[0] = freight ? freight->get_name() : nullptr;
		// This order fixes the slots of names: 1 to 4 are vehicles, 5 and 6 are ways. Loading
		// below picks them by the same indexes.
		const obj_named_desc_t *named[6] = { rail_engine_desc, rail_wagon_desc, road_vehicle_desc, ship_vehicle_desc, rail_way_desc,
			road_way_desc };
		for(int i = 0; i < 6; i++) {
			names[i + 1] = named[i] ? named[i]->get_name() : nullptr;
		}
	}

	// The order of these calls is the file format; saving and loading share it, so it cannot
	// change without a version test.
	file->rdwr_long(st);
	s1.rdwr(file);
	z1.rdwr(file);
	s2.rdwr(file);
	z2.rdwr(file);
	file->rdwr_long(rail_count);
	file->rdwr_long(road_count);
	file->rdwr_long(plans);
	if(v < BASE_SWITCHES_VERSION) {
		file->rdwr_bool(road);
		file->rdwr_bool(rail);
		file->rdwr_bool(ship);
	}
	file->rdwr_long(wait);
	root_pos.rdwr(file);
	start_pos.rdwr(file);
	target_pos.rdwr(file);
	for(plainstring &n : names) {
		file->rdwr_str(n);
	}

	// the forbidden links: supplier, consumer, goods name
	sint32 count = (sint32)forbidden_connections.get_count();
	file->rdwr_long(count);
	bool corrupt = false;
	vector_tpl<fabconnection_t *> read;
	if(file->is_loading()) {
		// The count is checked before it drives the loop, so a damaged number cannot cause endless
		// reading.
		if(count < 0 || count > MAX_FORBIDDEN) {
			dbg->error("ai_goods_t::rdwr()", "savegame corrupt: %i forbidden connections", (int)count);
			corrupt = true;
			count = 0;
		}
		for(sint32 i = 0; i < count; i++) {
			koord3d a, b;
			plainstring goods;
			a.rdwr(file);
			b.rdwr(file);
			file->rdwr_str(goods);
			// Tested for each link, so a file cut short ends the loop at once.
			if(file->had_short_read()) {
				corrupt = true;
				break;
			}
			fabrik_t *sup = fabrik_t::get_fab(a.get_2d());
			fabrik_t *con = fabrik_t::get_fab(b.get_2d());
			const goods_desc_t *g = goods.c_str() ? goods_manager_t::get_info(goods.c_str()) : nullptr;
			// A link whose factory or goods no longer exist is dropped, but its fields have been
			// read, so the position in the file stays right.
			if(sup && con && g) {
				read.append(new fabconnection_t{ sup, con, g });
			}
		}
	}
	else {
		for(fabconnection_t *c : forbidden_connections) {
			koord3d a = c->supplier->get_pos(), b = c->consumer->get_pos();
			plainstring goods = c->goods->get_name();
			a.rdwr(file);
			b.rdwr(file);
			file->rdwr_str(goods);
		}
	}
	// Starts from the present value, so a record without this field leaves the harbour as it was.
	koord harbour = harbour_site;
	if(v >= HARBOUR_SITE_VERSION && !corrupt) {
		harbour.rdwr(file);
	}
	file->end_tag("ai_goods_t");

	if(!file->is_loading()) {
		return;
	}
	if(corrupt || file->had_short_read()) {
		// a record that cannot be trusted leaves the company as it was
		// made; the load refuses a file cut short at its next check
		for(fabconnection_t *c : read) {
			delete c;
		}
		return;
	}
	if(v < BASE_SWITCHES_VERSION) {
		road_transport = road;
		rail_transport = rail;
		ship_transport = ship;
		air_transport = false;
	}
	state = st;
	site1 = s1;
	size1 = z1;
	site2 = s2;
	size2 = z2;
	rail_vehicle_count = rail_count;
	road_vehicle_count = road_count;
	plan_count = plans;
	// the world's step counter starts again at 0 after loading
	next_construction_step = wait;
	// Factories are stored by position and looked up again; a factory that cannot be found gives
	// null, which the build steps test for.
	root = root_pos != koord3d::invalid ? fabrik_t::get_fab(root_pos.get_2d()) : nullptr;
	start_factory = start_pos != koord3d::invalid ? fabrik_t::get_fab(start_pos.get_2d()) : nullptr;
	target_factory = target_pos != koord3d::invalid ? fabrik_t::get_fab(target_pos.get_2d()) : nullptr;
	freight = names[0].c_str() ? goods_manager_t::get_info(names[0].c_str()) : nullptr;
	const vehicle_desc_t **vehicles[4] = { &rail_engine_desc, &rail_wagon_desc, &road_vehicle_desc, &ship_vehicle_desc };
	for(int i = 0; i < 4; i++) {
		*vehicles[i] = names[i + 1].c_str() ? vehicle_builder_t::get_info(names[i + 1].c_str()) : nullptr;
	}
	rail_way_desc = names[5].c_str() ? way_builder_t::get_desc(names[5].c_str()) : nullptr;
	road_way_desc = names[6].c_str() ? way_builder_t::get_desc(names[6].c_str()) : nullptr;
	// Old links are freed before the ones read take their place. From here on
	// forbidden_connections owns them.
	while(!forbidden_connections.empty()) {
		delete forbidden_connections.remove_first();
	}
	for(fabconnection_t *c : read) {
		forbidden_connections.append(c);
	}
	harbour_site = harbour;
}

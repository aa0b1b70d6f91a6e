// The descriptor script classes: what scripts see of the pakset's goods,
// vehicles, buildings, ways, tunnels, bridges, signs and trees. Every
// method only reads descriptors and the world's settings.

#include "api.h"
#include "api_obj_desc_base.h"
#include "api_simple.h"

#include "../api_class.h"
#include "../api_function.h"
#include "../../bauer/brueckenbauer.h"
#include "../../bauer/goods_manager.h"
#include "../../bauer/hausbauer.h"
#include "../../bauer/tunnelbauer.h"
#include "../../bauer/vehikelbauer.h"
#include "../../bauer/wegbauer.h"
#include "../../dataobj/settings.h"
#include "../../kelware.h"
#include "../../kelworld.h"
#include "../../obj/roadsign.h"

using namespace script_api;

namespace {

// --- the bases ------------------------------------------------------------

bool are_equal(const obj_named_desc_t *a, const obj_named_desc_t *b)
{
	// Descriptors are compared by address, so two of them with equal names still differ. Two nulls
	// are not equal either: a must hold a descriptor before the addresses count.
	return a != nullptr && a == b;
}

// One body serves both dates. The registration binds intro as a free variable, true for
// get_intro_date and false for get_retire_date, so a script passes no argument.
mytime_t get_intro_retire(const obj_desc_timelined_t *desc, bool intro)
{
	return mytime_t(intro ? desc->get_intro_date() : desc->get_retire_date());
}

// kind 0 future, 1 retired, 2 available; month 0: no timeline.
bool is_obsolete_future(const obj_desc_timelined_t *desc, mytime_t time, uint32 kind)
{
	// Only the low 16 bits of the script's time take part in the test, the same width as the month
	// that the list functions below get from the world.
	const uint16 t = (uint16)time.raw;
	// The registrations below bind kind to 0, 1 or 2, so a script cannot choose it and the default
	// is not reached through them.
	switch(kind) {
		case 0: return desc->is_future(t);
		case 1: return desc->is_retired(t);
		case 2: return desc->is_available(t);
		default: return false;
	}
}

// Monthly amounts are given for months of 2^18 ticks.
uint32 month_bits()
{
	// Without a world the answer is 18, which turns scale_to_month into a shift by zero: amounts
	// come back unchanged.
	return karte_t::world ? karte_t::world->ticks_per_world_month_bits() : 18;
}

// Converts an amount given for 2^18 ticks to the world's month length. With 20 bits 100 becomes
// 400, with 16 bits it becomes 25, and -5 with 16 bits becomes -2, not -1.
sint64 scale_to_month(sint64 amount)
{
	// The exponent is unsigned, so each branch below subtracts the smaller number from the larger.
	// Upwards it multiplies by a power of two, because shifting a negative amount left is not
	// defined in every C++ standard.
	const uint32 e = month_bits();
	// A shift of a negative amount to the right rounds towards minus
	// infinity, as the arithmetic shift does.
	return e >= 18 ? amount * ((sint64)1 << (e - 18)) : amount >> (18 - e);
}

// Way, tunnel, bridge and sign classes inherit this through the transport base. The vehicle class
// registers a method of the same name that starts from the fixed cost instead.
sint64 get_scaled_maintenance(const obj_desc_transport_related_t *desc)
{
	return scale_to_month(desc->get_maintenance());
}

// --- goods ----------------------------------------------------------------------

sint64 calc_revenue(const goods_desc_t *desc, waytype_t wt, sint32 speed)
{
	// No vehicle comes near a million km/h; beyond it the product of a
	// script's speed, the speed bonus and the value could overflow.
	const sint32 limit = 1000000;
	// The limit holds on both sides: 2000000 is calculated as 1000000 and -1500000 as -1000000,
	// while speeds in between pass unchanged.
	return ware_t::calc_revenue(desc, wt, speed < -limit ? -limit : speed > limit ? limit : speed);
}

// The receiver and the other goods must both hold one.
SQInteger is_interchangeable(HSQUIRRELVM vm)
{
	// Stack index 1 is the receiver and index 2 the argument. Returning -1 makes the call fail in
	// the script, so neither pointer is used before its own check.
	const goods_desc_t *desc = param<const goods_desc_t *>::get(vm, 1);
	if(!desc) {
		return -1;
	}
	const goods_desc_t *other = param<const goods_desc_t *>::get(vm, 2);
	if(!other) {
		return -1;
	}
	sq_pushbool(vm, desc->is_interchangeable(other));
	return 1;
}

// Squirrel's foreach calls _nexti with null at first and then with the previous index, which is
// why the registered type mask admits both. Each index it gets back goes to _get, answered by
// get_goods_desc_index.
SQInteger get_next_ware_desc(HSQUIRRELVM vm)
{
	return generic_get_next(vm, (uint8)goods_manager_t::get_count());
}

SQInteger get_goods_desc_index(HSQUIRRELVM vm)
{
	// The index lies on top of the stack. As an unsigned number a negative one becomes huge, -1
	// for instance 4294967295, so the single comparison below rejects both ends of the range.
	const uint32 index = (uint32)get_integer(vm, -1);
	// An index outside the registry raises no error here: the descriptor goods_manager_t::none is
	// pushed in its place.
	const goods_desc_t *desc =
		index < (uint8)goods_manager_t::get_count() ? goods_manager_t::get_info((uint16)index) : goods_manager_t::none;
	return param<const goods_desc_t *>::push(vm, desc);
}

// --- vehicles ------------------------------------------------------------------

bool has_empty_entry(const vehicle_desc_t *v, bool leaders)
{
	// An end may stay free in two cases: the list is empty and so sets no limit, or one of its
	// entries is null. Leaders {null, A} let a vehicle run first, leaders {A} alone do not.
	const uint8 n = leaders ? v->get_leader_count() : v->get_trailer_count();
	if(n == 0) {
		return true;
	}
	for(uint8 i = 0; i < n; i++) {
		if((leaders ? v->get_leader(i) : v->get_trailer(i)) == nullptr) {
			return true;
		}
	}
	return false;
}

bool can_be_first(const vehicle_desc_t *v)
{
	return has_empty_entry(v, true);
}

bool can_be_last(const vehicle_desc_t *v)
{
	return has_empty_entry(v, false);
}

// Null entries are left out, since they mark a free end and not a vehicle. An empty result
// therefore stands both for a vehicle without limits and for one whose entries are all null;
// can_be_first or can_be_last is true in either case.
void fill_neighbours(vector_tpl<const vehicle_desc_t *> &list, const vehicle_desc_t *v, bool leaders)
{
	list.clear();
	const uint8 n = leaders ? v->get_leader_count() : v->get_trailer_count();
	for(uint8 i = 0; i < n; i++) {
		if(const vehicle_desc_t *other = leaders ? v->get_leader(i) : v->get_trailer(i)) {
			list.append(other);
		}
	}
}

const vector_tpl<const vehicle_desc_t *> &get_predecessors(const vehicle_desc_t *v)
{
	// The list outlives the call because a reference to it is returned, and the next call refills
	// it. A caller must finish reading or copy before then. get_successors has a list of its own,
	// so the two do not overwrite each other.
	static vector_tpl<const vehicle_desc_t *> list;
	fill_neighbours(list, v, true);
	return list;
}

const vector_tpl<const vehicle_desc_t *> &get_successors(const vehicle_desc_t *v)
{
	static vector_tpl<const vehicle_desc_t *> list;
	fill_neighbours(list, v, false);
	return list;
}

// Compares addresses, so a null other would match an empty entry. is_coupling_allowed rules that
// out by checking both vehicles before it asks.
bool lists(const vehicle_desc_t *v, const vehicle_desc_t *other, bool leaders)
{
	const uint8 n = leaders ? v->get_leader_count() : v->get_trailer_count();
	for(uint8 i = 0; i < n; i++) {
		if((leaders ? v->get_leader(i) : v->get_trailer(i)) == other) {
			return true;
		}
	}
	return false;
}

// rear directly behind front; both must hold a vehicle.
SQInteger is_coupling_allowed(HSQUIRRELVM vm)
{
	// This is registered as a static function of three parameters. Index 1 holds the call's
	// environment, so the two vehicles start at index 2.
	const vehicle_desc_t *front = param<const vehicle_desc_t *>::get(vm, 2);
	if(!front) {
		return -1;
	}
	const vehicle_desc_t *rear = param<const vehicle_desc_t *>::get(vm, 3);
	if(!rear) {
		return -1;
	}
	// Both vehicles have a say, and an empty list on either side sets no limit. If front has
	// trailers {A} and rear is B, the answer is false at once. If front has no trailers but rear
	// has leaders {C}, front must be C. Null entries count towards the list length, so trailers
	// {null} allow no vehicle behind.
	bool allowed = true;
	if(front->get_trailer_count() > 0 && !lists(front, rear, false)) {
		allowed = false;
	}
	else if(rear->get_leader_count() > 0) {
		allowed = lists(rear, front, true);
	}
	sq_pushbool(vm, allowed);
	return 1;
}

const vector_tpl<const vehicle_desc_t *> &get_available_vehicles(waytype_t wt)
{
	static vector_tpl<const vehicle_desc_t *> list;
	// Clearing comes before the early return, so that a negative waytype yields an empty list and
	// not the result of the previous call.
	list.clear();
	// The registry keeps lists for waytypes 0 to 8, the aircraft under 0
	// with every higher waytype; below 0 there is none.
	if(wt < 0) {
		return list;
	}
	// The month and the setting are read once, so every vehicle is judged by the same values.
	// Without a world, obsolete vehicles count as not allowed.
	const uint16 month = karte_t::world_timeline_month();
	const bool obsolete = karte_t::world && karte_t::world->get_settings().get_allow_buying_obsolete_vehicles();
	for(const vehicle_desc_t *v : vehicle_builder_t::get_info(wt, 0)) {
		// Month 0 lets every vehicle through. When obsolete ones may be bought, only the
		// introduction counts: one introduced in month 100 is listed in month 250 whatever its
		// retirement date, but not in month 50. Otherwise is_available decides.
		if(month == 0 || (obsolete ? v->get_intro_date() <= month : v->is_available(month))) {
			list.append(v);
		}
	}
	return list;
}

// The plain product of the two stored values. No division by a gear unit follows, so scripts
// comparing vehicles compare power already weighted by gear.
uint32 get_power(const vehicle_desc_t *v)
{
	return v->get_power() * v->get_gear();
}

// Registered as get_maintenance of the vehicle class, where it hides the inherited one. The fixed
// cost goes through the same month scaling as the maintenance of ways.
sint64 get_scaled_maintenance_vehicle(const vehicle_desc_t *v)
{
	return scale_to_month((sint64)v->get_fixed_cost());
}

// --- buildings ------------------------------------------------------------------

SQInteger building_get_size(HSQUIRRELVM vm)
{
	const building_desc_t *desc = param<const building_desc_t *>::get(vm, 1);
	if(!desc) {
		return -1;
	}
	// Only the low 8 bits of the script's argument reach the descriptor, so 257 asks for the same
	// size as 1.
	const koord size = desc->get_size((uint8)get_integer(vm, 2));
	// A size, not a position: no turning with the map.
	return push_instance(vm, "coord", size.x, size.y);
}

// The descriptor needs the world to work out its maintenance, so without one the answer is 0 and
// nothing is scaled.
sint64 get_scaled_maintenance_building(const building_desc_t *desc)
{
	return karte_t::world ? scale_to_month(desc->get_maintenance(karte_t::world)) : 0;
}

sint64 building_get_cost(const building_desc_t *desc)
{
	if(!karte_t::world) {
		return 0;
	}
	const koord size = desc->get_size();
	// The price is charged for each tile: 5000 on a 2 by 3 building makes 30000. Casting the first
	// factor makes the whole product 64 bits wide; a cast of the result would come too late.
	return (sint64)desc->get_price(karte_t::world) * size.x * size.y;
}

// The registration binds which to one bit: 1 for passengers, 2 for mail, 4 for freight.
// get_available_stations builds its filter from the same bits.
bool building_enables(const building_desc_t *desc, uint8 which)
{
	return (desc->get_enabled() & which) != 0;
}

const hausbauer_t::building_list_t &get_building_list(building_desc_t::btype type)
{
	// The function returns a reference, so a type without a list needs an object that outlives the
	// call. This shared empty list is const and stays empty.
	static const hausbauer_t::building_list_t empty;
	const hausbauer_t::building_list_t *list = hausbauer_t::get_list(type);
	return list ? *list : empty;
}

// The gate of get_available_stations: any other type, a townhall for example, gets an empty list
// there before the registry is asked.
bool is_station_type(building_desc_t::btype type)
{
	switch(type) {
		case building_desc_t::harbour:
		case building_desc_t::depot:
		case building_desc_t::station:
		case building_desc_t::station_extension:
		case building_desc_t::flat_harbour: return true;
		default: return false;
	}
}

const vector_tpl<const building_desc_t *> &get_available_stations(building_desc_t::btype type, waytype_t wt,
                                                                   const goods_desc_t *goods)
{
	static vector_tpl<const building_desc_t *> list;
	list.clear();
	if(!is_station_type(type)) {
		return list;
	}
	const hausbauer_t::building_list_t *all = hausbauer_t::get_list(type);
	if(!all) {
		return list;
	}
	// Zero means no filter by goods, which holds for depots and for a call without goods.
	// Otherwise category index 0 gives bit 1, index 1 gives bit 2 and every higher one bit 4. For
	// index 5 a building enabling 3 is dropped, while one enabling 4 or 7 stays.
	uint8 enables = 0;
	if(type != building_desc_t::depot && goods) {
		const uint8 catg = goods->get_catg_index();
		enables = catg == 0 ? 1 : catg == 1 ? 2 : 4;
	}
	const uint16 month = karte_t::world_timeline_month();
	for(const building_desc_t *desc : *all) {
		// The type is tested again for each entry, so the result does not depend on get_list
		// keeping one type per list. The waytype is compared as unsigned bits: -1 matches only an
		// extra value of 4294967295.
		if(desc->get_type() == type && desc->get_extra() == (uint32)(sint32)wt
			&& (enables == 0 || (desc->get_enabled() & enables) != 0)
			&& (month == 0 || desc->is_available(month))) {
			list.append(desc);
		}
	}
	return list;
}

// Exactly four layouts mark a terminus. A station with 2 or 8 is none, nor is a building of
// another type with four.
bool building_is_terminus(const building_desc_t *desc)
{
	return desc->get_type() == building_desc_t::station && desc->get_all_layouts() == 4;
}

// --- bridges and signs ------------------------------------------------------------

const vector_tpl<const bridge_desc_t *> &get_available_bridges(waytype_t wt)
{
	// Hands on the builder's own list without a copy or a filter. The dereference presumes that
	// the builder has a list for wt.
	return *bridge_builder_t::get_available_bridges(wt);
}

bool is_traffic_light(const roadsign_desc_t *sign)
{
	// Joining the four flags lets one test reject a sign carrying any of them. What remains is
	// told apart by its count alone: 4 is not a traffic light, 5 is.
	const uint16 signals = roadsign_desc_t::SIGN_SIGNAL | roadsign_desc_t::SIGN_PRE_SIGNAL
		| roadsign_desc_t::SIGN_LONGBLOCK_SIGNAL | roadsign_desc_t::SIGN_PRIORITY_SIGNAL;
	return (sign->get_flags() & signals) == 0 && sign->get_count() > 4;
}

// --- registration ------------------------------------------------------------------

// A base class with the tag of its native type and no constructor.
template<class D>
void create_base_class(HSQUIRRELVM vm, const char *name, const char *base)
{
	// create_class leaves the new class on top of the stack, where the tag is set at index -1, so
	// nothing may be pushed in between. Squirrel also finds a tag on base classes, which lets
	// instances of derived classes pass as the base type.
	create_class(vm, name, base);
	sq_settypetag(vm, -1, param<const D *>::tag());
}

void add_constant(HSQUIRRELVM vm, const char *name, uint16 value)
{
	// The name goes onto the stack first and the value above it, the order in which Squirrel takes
	// a new slot.
	sq_pushstring(vm, name, -1);
	sq_pushinteger(vm, value);
	new_slot_checked(vm, name, true);
}

void add_goods_member(HSQUIRRELVM vm, const char *name, const goods_desc_t *desc)
{
	sq_pushstring(vm, name, -1);
	// Any result but 1 means that no instance was pushed. The null then takes its place, so that
	// the slot still finds a value above its name.
	if(param<const goods_desc_t *>::push(vm, desc) != 1) {
		// No goods registry: the member is there, holding nothing.
		sq_pushnull(vm);
	}
	new_slot_checked(vm, name, true);
}

} // namespace

// The order of the classes matters: each base must exist before a class names it, so the named,
// timelined and transport bases come first. extend_get must already be there when this runs. Each
// class stays open on the stack until its end_class, and its members must be registered before
// that.
void export_goods_desc(HSQUIRRELVM vm)
{
	create_base_class<obj_named_desc_t>(vm, obj_desc_x_name, "extend_get");
	// The trailing true marks a free function whose first parameter is the receiver. Member
	// functions of a descriptor go without it, as their receiver is implied.
	register_method(vm, &get_desc_name, "get_name", true);
	register_method(vm, &are_equal, "is_equal", true);
	export_is_valid<const obj_named_desc_t *>(vm);
	end_class(vm);

	create_base_class<obj_desc_timelined_t>(vm, obj_desc_time_x_name, obj_desc_x_name);
	register_method_fv(vm, &get_intro_retire, "get_intro_date", freevariable<bool>(true), true);
	register_method_fv(vm, &get_intro_retire, "get_retire_date", freevariable<bool>(false), true);
	register_method_fv(vm, &is_obsolete_future, "is_future", freevariable<uint32>(0), true);
	register_method_fv(vm, &is_obsolete_future, "is_retired", freevariable<uint32>(1), true);
	register_method_fv(vm, &is_obsolete_future, "is_available", freevariable<uint32>(2), true);
	end_class(vm);

	create_base_class<obj_desc_transport_related_t>(vm, obj_desc_transport_x_name, obj_desc_time_x_name);
	register_method(vm, &get_scaled_maintenance, "get_maintenance", true);
	register_method(vm, &obj_desc_transport_related_t::get_price, "get_cost");
	register_method(vm, &obj_desc_transport_related_t::get_waytype, "get_waytype");
	register_method(vm, &obj_desc_transport_related_t::get_topspeed, "get_topspeed");
	end_class(vm);

	begin_desc_class(vm, vehicle_desc_x_name, obj_desc_transport_x_name, param<const vehicle_desc_t *>::getfunc());
	register_method(vm, &can_be_first, "can_be_first", true);
	register_method(vm, &can_be_last, "can_be_last", true);
	register_method(vm, &get_successors, "get_successors", true);
	register_method(vm, &get_predecessors, "get_predecessors", true);
	// The flags false and true make this a static method: the native function takes no receiver,
	// and scripts call it on the class.
	register_method(vm, &get_available_vehicles, "get_available_vehicles", false, true);
	register_method(vm, &get_power, "get_power", true);
	register_method(vm, &vehicle_desc_t::get_freight_type, "get_freight");
	register_method(vm, &vehicle_desc_t::get_capacity, "get_capacity");
	register_method(vm, &vehicle_desc_t::get_running_cost, "get_running_cost");
	register_method(vm, &get_scaled_maintenance_vehicle, "get_maintenance", true);
	register_method(vm, &vehicle_desc_t::get_weight, "get_weight");
	register_method(vm, &vehicle_desc_t::get_length, "get_length");
	// The mask covers the environment first, as any type, and then two arguments that may each be
	// a table, an instance or a class.
	register_function(vm, &is_coupling_allowed, "is_coupling_allowed", 3, ".t|x|yt|x|y", true);
	log_squirrel_type("void", "is_coupling_allowed", "bool(vehicle_desc_x, vehicle_desc_x)");
	end_class(vm);

	begin_desc_class(vm, tree_desc_x_name, obj_desc_x_name, param<const tree_desc_t *>::getfunc());
	end_class(vm);

	// Buildings derive from the timelined base and not from the transport one, so maintenance,
	// cost and waytype are registered here separately.
	begin_desc_class(vm, building_desc_x_name, obj_desc_time_x_name, param<const building_desc_t *>::getfunc());
	register_method(vm, &building_desc_t::is_attraction, "is_attraction");
	register_function(vm, &building_get_size, "get_size", 2, "xi");
	log_squirrel_type(building_desc_x_name, "get_size", "coord(integer)");
	register_method(vm, &get_scaled_maintenance_building, "get_maintenance", true);
	register_method(vm, &building_get_cost, "get_cost", true);
	register_method(vm, &building_desc_t::get_capacity, "get_capacity");
	register_method(vm, &building_desc_t::can_be_built_underground, "can_be_built_underground");
	register_method(vm, &building_desc_t::can_be_built_aboveground, "can_be_built_aboveground");
	register_method_fv(vm, &building_enables, "enables_pax", freevariable<uint8>(1), true);
	register_method_fv(vm, &building_enables, "enables_mail", freevariable<uint8>(2), true);
	register_method_fv(vm, &building_enables, "enables_freight", freevariable<uint8>(4), true);
	// These values are the ones get_type returns and the two list functions take as their type, so
	// scripts need not write plain numbers.
	add_constant(vm, "attraction_city", building_desc_t::attraction_city);
	add_constant(vm, "attraction_land", building_desc_t::attraction_land);
	add_constant(vm, "monument", building_desc_t::monument);
	add_constant(vm, "factory", building_desc_t::factory);
	add_constant(vm, "townhall", building_desc_t::townhall);
	add_constant(vm, "headquarter", building_desc_t::headquarter);
	add_constant(vm, "harbour", building_desc_t::harbour);
	add_constant(vm, "flat_harbour", building_desc_t::flat_harbour);
	add_constant(vm, "depot", building_desc_t::depot);
	add_constant(vm, "station", building_desc_t::station);
	add_constant(vm, "station_extension", building_desc_t::station_extension);
	register_method(vm, &building_desc_t::get_type, "get_type");
	register_method(vm, &building_desc_t::get_finance_waytype, "get_waytype");
	register_method(vm, &building_desc_t::get_headquarters_level, "get_headquarter_level");
	// This list is the registry's own, with retired and future buildings included; only
	// get_available_stations looks at the timeline.
	register_method(vm, &get_building_list, "get_building_list", false, true);
	register_method(vm, &get_available_stations, "get_available_stations", false, true);
	register_method(vm, &building_is_terminus, "is_terminus", true);
	end_class(vm);

	begin_desc_class(vm, way_desc_x_name, obj_desc_transport_x_name, param<const way_desc_t *>::getfunc());
	register_method(vm, &way_desc_t::has_double_slopes, "has_double_slopes");
	register_method(vm, &way_desc_t::get_styp, "get_system_type");
	register_method(vm, &way_builder_t::get_way_list, "get_available_ways", false, true);
	end_class(vm);

	begin_desc_class(vm, tunnel_desc_x_name, obj_desc_transport_x_name, param<const tunnel_desc_t *>::getfunc());
	register_method(vm, &tunnel_builder_t::get_available_tunnels, "get_available_tunnels", false, true);
	end_class(vm);

	begin_desc_class(vm, bridge_desc_x_name, obj_desc_transport_x_name, param<const bridge_desc_t *>::getfunc());
	register_method(vm, &bridge_desc_t::has_double_ramp, "has_double_ramp");
	register_method(vm, &bridge_desc_t::has_double_start, "has_double_start");
	register_method(vm, &bridge_desc_t::get_max_length, "get_max_length");
	register_method(vm, &bridge_desc_t::get_max_height, "get_max_height");
	register_method(vm, &get_available_bridges, "get_available_bridges", false, true);
	end_class(vm);

	// The list class holds no data and has no base. Its two metamethods read the goods registry
	// afresh on each step of a loop.
	create_class(vm, "good_desc_list_x");
	register_function(vm, &get_next_ware_desc, "_nexti", 2, "xo|i");
	log_squirrel_type("good_desc_list_x", "_nexti", "any_x(any_x)");
	register_function(vm, &get_goods_desc_index, "_get", 2, "xi");
	log_squirrel_type("good_desc_list_x", "_get", "good_desc_x(integer)");
	end_class(vm);

	// Goods derive directly from the named base, so they offer neither dates nor a cost or
	// waytype.
	begin_desc_class(vm, good_desc_x_name, obj_desc_x_name, param<const goods_desc_t *>::getfunc());
	register_method(vm, &goods_desc_t::get_catg_index, "get_catg_index");
	register_function(vm, &is_interchangeable, "is_interchangeable", 2, "t|x|yt|x|y");
	log_squirrel_type(good_desc_x_name, "is_interchangeable", "bool(good_desc_x)");
	register_method(vm, &goods_desc_t::get_weight_per_unit, "get_weight_per_unit");
	register_method(vm, &calc_revenue, "calc_revenue", true);
	// Last: making the instances locks the class for further methods.
	add_goods_member(vm, "passenger", goods_manager_t::passengers);
	add_goods_member(vm, "mail", goods_manager_t::mail);
	end_class(vm);

	begin_desc_class(vm, sign_desc_x_name, obj_desc_transport_x_name, param<const roadsign_desc_t *>::getfunc());
	register_method(vm, &roadsign_desc_t::is_single_way, "is_one_way");
	register_method(vm, &roadsign_desc_t::is_private_way, "is_private_way");
	register_method(vm, &is_traffic_light, "is_traffic_light", true);
	register_method(vm, &roadsign_desc_t::is_choose_sign, "is_choose_sign");
	register_method(vm, &roadsign_desc_t::is_signal, "is_signal");
	register_method(vm, &roadsign_desc_t::is_pre_signal, "is_pre_signal");
	register_method(vm, &roadsign_desc_t::is_priority_signal, "is_priority_signal");
	register_method(vm, &roadsign_desc_t::is_longblock_signal, "is_longblock_signal");
	register_method(vm, &roadsign_desc_t::is_end_choose_signal, "is_end_choose_signal");
	// Signs answer 0 for the maintenance and the top speed, which their
	// reader leaves at 0.
	register_method(vm, &roadsign_t::get_available_signs, "get_available_signs", false, true);
	end_class(vm);
}

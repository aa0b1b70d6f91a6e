// The script class settings: a few settings of the running world, two of
// them changeable.

#include "api.h"

#include "api_command.h"
#include "api_simple.h"

#include "../api_class.h"
#include "../api_function.h"
#include "../../dataobj/settings.h"
#include "../../kelworld.h"

#include <cstdio>

namespace {

using namespace script_api;

// The traffic level is changed by its tool, so that every instance of a
// network game changes it in the same step.
call_tool_init set_traffic_level(settings_t *, sint16 level)
{
	// Room for any sint16: the longest text, "-32768", takes 7 bytes with its terminator.
	char text[16];
	snprintf(text, sizeof(text), "%i", (int)level);
	// Nothing changes here: the returned object describes the tool call, with the level as its
	// text and the public player as the one acting, or null without a world. The settings receiver
	// is not needed for that.
	return call_tool_init(nullptr, SIMPLE_TOOL | TOOL_TRAFFIC_LEVEL, text, 0,
	                      karte_t::world ? karte_t::world->get_public_player() : nullptr);
}

// Counts months since year 0: year 1930 and month 3 give 1930 * 12 + 3 = 23163, which the script
// table splits back into the same two numbers. Negative parts count as 0 one by one, before the
// cast to unsigned could turn them into huge values.
mytime_t get_start_time(settings_t *s)
{
	const sint16 year = s->get_starting_year();
	const sint16 month = s->get_starting_month();
	return mytime_t((uint32)((year < 0 ? 0 : year) * 12 + (month < 0 ? 0 : month)));
}

} // namespace


void export_settings(HSQUIRRELVM vm)
{
	begin_class(vm, "settings");
	register_method(vm, &settings_t::get_industry_increase_every, "get_industry_increase_every");
	register_method(vm, &settings_t::set_industry_increase_every, "set_industry_increase_every");
	register_method(vm, &settings_t::get_traffic_level, "get_traffic_level");
	// A free function needs the final true to take its first parameter as the receiver; the member
	// functions of settings_t have theirs already.
	register_method(vm, &set_traffic_level, "set_traffic_level", true);
	register_method(vm, &get_start_time, "get_start_time", true);
	register_method(vm, &settings_t::get_station_coverage, "get_station_coverage");
	register_method(vm, &settings_t::get_passenger_factor, "get_passenger_factor");
	register_method(vm, &settings_t::get_factory_worker_radius, "get_factory_worker_radius");
	register_method(vm, &settings_t::get_factory_worker_minimum_towns, "get_factory_worker_minimum_towns");
	register_method(vm, &settings_t::get_factory_worker_maximum_towns, "get_factory_worker_maximum_towns");
	// From here on the script names differ from the C++ names, so scripts depend on the strings.
	register_method(vm, &settings_t::is_avoid_overcrowding, "avoid_overcrowding");
	register_method(vm, &settings_t::is_no_routing_over_overcrowding, "no_routing_over_overcrowding");
	register_method(vm, &settings_t::is_separate_halt_capacities, "separate_halt_capacities");
	register_method(vm, &settings_t::get_allow_buying_obsolete_vehicles, "obsolete_vehicles_allowed");
	end_class(vm);
}

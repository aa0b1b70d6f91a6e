// The script class world: the date and ticks, the map size, the season,
// the companies, the nearest city, the world statistics, the timeline
// switch and the lists of attractions and convoys; and the class
// attraction_list_x that iterates the attractions.

#include "api.h"

#include "api_simple.h"

#include "../api_class.h"
#include "../api_function.h"
#include "../../dataobj/settings.h"
#include "../../kelcity.h"
#include "../../kelfab.h"
#include "../../kelworld.h"
#include "../../obj/gebaeude.h"
#include "../../player/kelplay.h"

namespace script_api {

SQInteger param<stadt_t *>::push(HSQUIRRELVM vm, const stadt_t *city)
{
	if(!city) {
		sq_pushnull(vm);
		return 1;
	}
	koord k = city->get_pos();
	coordinate_transform_t::koord_w2sq(k);
	return push_instance(vm, "city_x", k.x, k.y);
}

SQInteger param<fabrik_t *>::push(HSQUIRRELVM vm, const fabrik_t *fab)
{
	if(!fab) {
		sq_pushnull(vm);
		return 1;
	}
	koord k = fab->get_pos().get_2d();
	coordinate_transform_t::koord_w2sq(k);
	return push_instance(vm, "factory_x", k.x, k.y);
}

} // namespace script_api

namespace {

using namespace script_api;

// attraction_list_x instances carry nothing: each stands for the world's
// list. This type only gives "_get" its receiver.
struct attraction_list_t {
};

} // namespace

namespace script_api {

template<> struct param<attraction_list_t> {
	static attraction_list_t get(HSQUIRRELVM, SQInteger) { return attraction_list_t(); }
	static const char *typemask() { return "."; }
	static std::string squirrel_type() { return "attraction_list_x"; }
};

} // namespace script_api

namespace {

// The 12 values of one column of the monthly or yearly world statistics,
// the current month or year first; empty for a column that is none. One
// list serves every call: the binding copies it into a new array at once.
const vector_tpl<sint64> &get_world_stat(karte_t *world, bool monthly, sint32 column)
{
	static vector_tpl<sint64> result;
	result.clear();
	if(!world || column < 0 || column >= (sint32)karte_t::MAX_WORLD_COST) {
		return result;
	}
	const int rows = monthly ? (int)karte_t::MAX_WORLD_HISTORY_MONTHS : (int)karte_t::MAX_WORLD_HISTORY_YEARS;
	for(int row = 0; row < rows; row++) {
		result.append(monthly ? world->get_finance_history_month(row, column)
		                      : world->get_finance_history_year(row, column));
	}
	return result;
}

bool world_is_coord_valid(karte_t *world, koord k)
{
	return world->is_within_limits(k);
}

stadt_t *world_find_nearest_city(karte_t *world, koord k)
{
	return world->is_within_limits(k) ? world->find_nearest_city(k) : nullptr;
}

uint8 world_get_season(karte_t *world)
{
	return world->get_season();
}

// Asks for the removal as the company window would: through the company
// change, which a network game sends to the server.
bool world_remove_player(karte_t *world, player_t *player)
{
	if(!player) {
		return false;
	}
	const uint8 nr = (uint8)player->get_player_nr();
	if(!world->change_player_tool(karte_t::PLAYER_CMD_REMOVE, nr, 0, true, false)) {
		return false;
	}
	world->call_change_player_tool(karte_t::PLAYER_CMD_REMOVE, nr, 0, true);
	return true;
}

// Slot numbers count modulo 16; an empty slot is given as company 16.
player_t *world_get_player(karte_t *world, uint8 n)
{
	return world->get_player((uint8)(n & 15));
}

mytime_ticks_t world_get_time(karte_t *world)
{
	return mytime_ticks_t(world->get_current_month(), world->get_ticks(), world->ticks_per_world_month(),
	                      world->get_next_month_ticks());
}

bool world_use_timeline(karte_t *world)
{
	return world->get_settings().get_use_timeline() != 0;
}

SQInteger world_get_attraction_list(HSQUIRRELVM vm)
{
	if(SQ_FAILED(prepare_constructor(vm, "attraction_list_x")) || SQ_FAILED(finish_instance(vm, 0))) {
		return -1;
	}
	return 1;
}

SQInteger world_get_convoy_list(HSQUIRRELVM vm)
{
	if(SQ_FAILED(prepare_constructor(vm, "convoy_list_x")) || SQ_FAILED(finish_instance(vm, 0))) {
		return -1;
	}
	sq_pushstring(vm, "use_world", -1);
	sq_pushbool(vm, SQTrue);
	// Only a slot the class declares is set.
	if(SQ_FAILED(sq_set(vm, -3))) {
		sq_pop(vm, 2);
	}
	return 1;
}

SQInteger world_get_size(HSQUIRRELVM vm)
{
	const koord size = karte_t::world ? karte_t::world->get_size() : koord(0, 0);
	const bool turned = (coordinate_transform_t::get_rotation() & 1) != 0;
	return push_instance(vm, "coord", turned ? size.y : size.x, turned ? size.x : size.y);
}

const weighted_vector_tpl<gebaeude_t *> *attractions()
{
	return karte_t::world ? &karte_t::world->get_attractions() : nullptr;
}

uint32 attraction_count()
{
	const weighted_vector_tpl<gebaeude_t *> *list = attractions();
	return list ? list->get_count() : 0;
}

// A multi-tile attraction is listed once per tile: after the first index,
// the iteration steps to the next first tile.
sint32 next_first_tile(sint32 previous)
{
	const weighted_vector_tpl<gebaeude_t *> *list = attractions();
	const uint32 count = list ? list->get_count() : 0;
	uint32 i = (uint32)previous + 1;
	for(; i < count; i++) {
		gebaeude_t *gb = (*list)[i];
		if(gb && gb->get_first_tile() == gb) {
			break;
		}
	}
	return (sint32)i;
}

SQInteger attraction_list_nexti(HSQUIRRELVM vm)
{
	return generic_get_next_f(vm, attraction_count(), &next_first_tile);
}

gebaeude_t *attraction_list_get(attraction_list_t, sint64 index)
{
	if(index < 0 || (uint64)index >= attraction_count()) {
		return nullptr;
	}
	return (*attractions())[(uint32)index];
}

SQInteger attraction_list_get_count(HSQUIRRELVM vm)
{
	sq_pushinteger(vm, (SQInteger)attraction_count());
	return 1;
}

// Statistics methods in column order; monthly ones first.
const char *const monthly_stats[karte_t::MAX_WORLD_COST] = {
	"get_citizens", "get_growth", "get_towns", "get_factories", "get_convoys", "get_citycars",
	"get_ratio_pax", "get_generated_pax", "get_ratio_mail", "get_generated_mail", "get_ratio_goods",
	"get_transported_goods",
};
const char *const yearly_stats[karte_t::MAX_WORLD_COST] = {
	"get_year_citizens", "get_year_growth", "get_year_towns", "get_year_factories", "get_year_convoys",
	"get_year_citycars", "get_year_ratio_pax", "get_year_generated_pax", "get_year_ratio_mail",
	"get_year_generated_mail", "get_year_ratio_goods", "get_year_transported_goods",
};

} // namespace


void export_world(HSQUIRRELVM vm)
{
	begin_class(vm, "world", "extend_get");
	register_method(vm, &world_is_coord_valid, "is_coord_valid", true);
	register_method(vm, &world_find_nearest_city, "find_nearest_city", true);
	register_method(vm, &world_get_season, "get_season", true);
	register_method(vm, &world_remove_player, "remove_player", true);
	register_method(vm, &world_get_player, "get_player", true);
	register_method(vm, &world_get_time, "get_time", true);
	for(bool monthly : {true, false}) {
		for(sint32 column = 0; column < (sint32)karte_t::MAX_WORLD_COST; column++) {
			register_method_fv(vm, &get_world_stat, (monthly ? monthly_stats : yearly_stats)[column],
			                   freevariable2<bool, sint32>(monthly, column), true);
		}
	}
	register_method(vm, &world_use_timeline, "use_timeline", true);
	register_function(vm, &world_get_attraction_list, "get_attraction_list", 1, ".");
	log_squirrel_type("world", "get_attraction_list", "attraction_list_x()");
	register_function(vm, &world_get_convoy_list, "get_convoy_list", 1, ".");
	log_squirrel_type("world", "get_convoy_list", "convoy_list_x()");
	register_function(vm, &world_get_size, "get_size", 1, ".");
	log_squirrel_type("world", "get_size", "coord()");
	end_class(vm);

	create_class(vm, "attraction_list_x");
	register_function(vm, &attraction_list_nexti, "_nexti", 2, ".o|i");
	log_squirrel_type("attraction_list_x", "_nexti", "any_x(any_x)");
	register_method(vm, &attraction_list_get, "_get", true);
	register_function(vm, &attraction_list_get_count, "get_count", 1, "x");
	log_squirrel_type("attraction_list_x", "get_count", "integer()");
	end_class(vm);
}

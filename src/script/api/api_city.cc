// The script classes city_list_x (the world's cities in list order) and
// city_x (one city, found again by its town hall position at every call).
// Reading methods read the live city; renaming, the size change and the
// growth switch go through their tools as the public service.

#include "api.h"

#include "api_city.h"

#include "../api_class.h"
#include "../api_function.h"
#include "../api_param.h"
#include "../../boden/grund.h"
#include "../../kelcity.h"
#include "../../kelworld.h"
#include "../../player/kelplay.h"

#include <cstdio>

namespace script_api {

// The city nearest to the receiver's position; null, which the binding
// turns into a failed call, when there is no world, no city or the
// position lies off the map.
stadt_t *param<stadt_t *>::get(HSQUIRRELVM vm, SQInteger index)
{
	const koord k = param<koord>::get(vm, index);
	if(!karte_t::world || !karte_t::world->is_within_limits(k)) {
		return nullptr;
	}
	return karte_t::world->find_nearest_city(k);
}

} // namespace script_api

namespace {

using namespace script_api;

uint32 city_count()
{
	return karte_t::world ? karte_t::world->get_cities().get_count() : 0;
}

SQInteger world_get_next_city(HSQUIRRELVM vm)
{
	return generic_get_next(vm, city_count());
}

// Indexes of 0 and below read as 0.
SQInteger world_get_city_by_index(HSQUIRRELVM vm)
{
	const SQInteger index = get_integer(vm, 2);
	const uint32 i = index > 0 ? (uint32)std::min<SQInteger>(index, UINT32_MAX) : 0;
	const stadt_t *city = i < city_count() ? karte_t::world->get_cities()[i] : nullptr;
	return param<stadt_t *>::push(vm, city);
}

const char *city_get_name(stadt_t *city)
{
	return city->get_name();
}

// The twelve rows of one column, the running month (year) first. One
// shared vector: every call runs in the simulation thread and the binding
// copies the result at once.
const vector_tpl<sint64> &get_city_stat(stadt_t *city, bool monthly, int column)
{
	static vector_tpl<sint64> result;
	result.clear();
	if(!city || (unsigned)column >= (unsigned)stadt_t::MAX_CITY_HISTORY) {
		return result;
	}
	const stadt_t::city_history_t col = (stadt_t::city_history_t)column;
	for(int row = 0; row < stadt_t::MAX_CITY_HISTORY_ROWS; row++) {
		result.append(monthly ? city->get_month_value(row, col) : city->get_year_value(row, col));
	}
	return result;
}

bool city_get_citygrowth(stadt_t *city)
{
	return city->get_citygrowth();
}

koord city_get_pos(stadt_t *city)
{
	return city->get_pos();
}

koord city_get_pos_nw(stadt_t *city)
{
	return city->get_pos_nw();
}

koord city_get_pos_se(stadt_t *city)
{
	return city->get_pos_se();
}

} // namespace

namespace script_api {

call_tool_init city_set_name(stadt_t *city, const char *name)
{
	const weighted_vector_tpl<stadt_t *> &cities = karte_t::world->get_cities();
	uint32 index = 0;
	while(index < cities.get_count() && cities[index] != city) {
		index++;
	}
	return command_rename(karte_t::world->get_public_player(), 't', index, name);
}

call_tool_work city_change_size(stadt_t *city, sint32 delta)
{
	char text[32];
	snprintf(text, sizeof(text), "%i", (int)delta);
	const koord pos = city->get_pos();
	const planquadrat_t *square = karte_t::world->access(pos);
	const grund_t *gr = square ? square->get_kartenboden() : nullptr;
	if(!gr) {
		return call_tool_work("Invalid coordinate.");
	}
	return call_tool_work(nullptr, GENERAL_TOOL | TOOL_CHANGE_CITY_SIZE, text, 0, karte_t::world->get_public_player(),
	                      gr->get_pos());
}

call_tool_init city_set_citygrowth(stadt_t *city, bool allow)
{
	char text[64];
	const koord pos = city->get_pos();
	snprintf(text, sizeof(text), "g%hi,%hi,%hi", (short)pos.x, (short)pos.y, (short)(allow ? 1 : 0));
	return call_tool_init(nullptr, SIMPLE_TOOL | TOOL_CHANGE_CITY, text, 0, karte_t::world->get_public_player());
}

} // namespace script_api


void export_city(HSQUIRRELVM vm)
{
	using namespace script_api;

	begin_class(vm, "city_list_x");
	register_function(vm, &world_get_next_city, "_nexti", 2, "x o|i");
	register_function(vm, &world_get_city_by_index, "_get", 2, "xi");
	end_class(vm);

	begin_class(vm, "city_x", "extend_get,coord,ingame_object");
	export_is_valid<stadt_t *>(vm);
	register_method(vm, &city_get_name, "get_name", true);
	register_method(vm, &city_set_name, "set_name", true);

	struct stat_method_t {
		const char *monthly;
		const char *yearly;
		int column;
	};
	static const stat_method_t stats[] = {
		{ "get_citizens", "get_year_citizens", stadt_t::HIST_CITIZENS },
		{ "get_growth", "get_year_growth", stadt_t::HIST_GROWTH },
		{ "get_buildings", "get_year_buildings", stadt_t::HIST_BUILDING },
		{ "get_citycars", "get_year_citycars", stadt_t::HIST_CITYCARS },
		{ "get_transported_pax", "get_year_transported_pax", stadt_t::HIST_PAS_TRANSPORTED },
		{ "get_generated_pax", "get_year_generated_pax", stadt_t::HIST_PAS_GENERATED },
		{ "get_transported_mail", "get_year_transported_mail", stadt_t::HIST_MAIL_TRANSPORTED },
		{ "get_generated_mail", "get_year_generated_mail", stadt_t::HIST_MAIL_GENERATED },
	};
	for(const stat_method_t &s : stats) {
		register_method_fv(vm, &get_city_stat, s.monthly, freevariable2<bool, int>(true, s.column), true);
	}
	for(const stat_method_t &s : stats) {
		register_method_fv(vm, &get_city_stat, s.yearly, freevariable2<bool, int>(false, s.column), true);
	}

	register_method(vm, &city_get_citygrowth, "get_citygrowth_enabled", true);
	register_method(vm, &city_get_pos, "get_pos", true);
	register_method(vm, &city_get_pos_nw, "get_pos_nw", true);
	register_method(vm, &city_get_pos_se, "get_pos_se", true);
	register_method(vm, &city_change_size, "change_size", true);
	register_method(vm, &city_set_citygrowth, "set_citygrowth_enabled", true);
	end_class(vm);
}

// The global constants of the script API: tools, waytypes, companies, map
// objects and climates.

#include "api.h"

namespace {

// Fills the VM's const table with named integers, so that scripts can write a name where the API
// expects a tool, waytype or object number. Each group is an array of name and value pairs closed
// by an entry with a null name, and define_group walks one array up to that entry.
// export_global_constants does this for one group after another on the same VM. All groups land in
// one flat table, so a name repeated in a later group would replace the earlier value.
struct constant_t {
	const char *name;
	SQInteger value;
};

// Scripts name these numbers in their source; the values are fixed.
const constant_t tool_constants[] = {
	{"tool_remover", 4097}, {"tool_raise_land", 4098}, {"tool_lower_land", 4099}, {"tool_setslope", 4100},
	{"tool_restoreslope", 4101}, {"tool_set_marker", 4102}, {"tool_clear_reservation", 4103},
	{"tool_build_transformer", 4104}, {"tool_add_city", 4105}, {"tool_change_city_size", 4106},
	{"tool_plant_tree", 4107}, {"tool_build_way", 4110}, {"tool_build_bridge", 4111},
	{"tool_build_tunnel", 4112}, {"tool_remove_way", 4113}, {"tool_build_wayobj", 4114},
	{"tool_build_station", 4115}, {"tool_build_roadsign", 4116}, {"tool_build_depot", 4117},
	{"tool_build_house", 4118}, {"tool_land_chain", 4119}, {"tool_city_chain", 4120},
	{"tool_build_factory", 4121}, {"tool_link_factory", 4122}, {"tool_headquarter", 4123},
	{"tool_lock_game", 4124}, {"tool_add_citycar", 4125}, {"tool_forest", 4126}, {"tool_stop_mover", 4127},
	{"tool_make_stop_public", 4128}, {"tool_remove_wayobj", 4129}, {"tool_buy_house", 4131},
	{"tool_build_cityroad", 4132}, {"tool_change_water_height", 4134}, {"tool_set_climate", 4135},
	// simple tools
	{"tool_increase_industry", 8195}, {"tool_switch_player", 8197}, {"tool_step_year", 8198},
	{"tool_fill_trees", 8210}, {"tool_set_traffic_level", 8215},
	// dialogs
	{"dialog_edit_factory", 16404}, {"dialog_edit_attraction", 16405}, {"dialog_edit_house", 16406},
	{"dialog_edit_tree", 16407}, {"dialog_enlarge_map", 16408},
	{nullptr, 0}};

// wt_all and wt_invalid are both -1: code that receives the number cannot tell which of the two
// names the script wrote.
const constant_t waytype_constants[] = {
	{"wt_all", -1}, {"wt_road", 1}, {"wt_rail", 2}, {"wt_water", 3}, {"wt_monorail", 5}, {"wt_maglev", 6},
	{"wt_tram", 7}, {"wt_narrowgauge", 8}, {"wt_air", 16}, {"wt_power", 128}, {"wt_invalid", -1},
	{nullptr, 0}};

// st_elevated and st_runway share the value 1, so the number alone does not tell them apart.
const constant_t systemtype_constants[] = {
	{"st_flat", 0}, {"st_elevated", 1}, {"st_runway", 1}, {"st_tram", 7}, {nullptr, 0}};

const constant_t player_constants[] = {{"player_all", 15}, {nullptr, 0}};

const constant_t map_object_constants[] = {
	{"mo_tree", 1}, {"mo_pointer", 2}, {"mo_cloud", 3}, {"mo_building", 7}, {"mo_signal", 8},
	{"mo_bridge", 9}, {"mo_tunnel", 10}, {"mo_depot_rail", 12}, {"mo_depot_road", 13},
	{"mo_depot_water", 14}, {"mo_powerline", 16}, {"mo_transformer_s", 17}, {"mo_transformer_c", 18},
	{"mo_roadsign", 19}, {"mo_pillar", 20}, {"mo_depot_air", 21}, {"mo_depot_monorail", 22},
	{"mo_depot_tram", 23}, {"mo_depot_maglev", 24}, {"mo_wayobj", 25}, {"mo_way", 26}, {"mo_label", 27},
	{"mo_field", 28}, {"mo_crossing", 29}, {"mo_groundobj", 30}, {"mo_depot_narrowgauge", 31},
	{"mo_pedestrian", 64}, {"mo_city_car", 65}, {"mo_car", 66}, {"mo_train", 67}, {"mo_monorail", 68},
	{"mo_maglev", 69}, {"mo_narrowgauge", 70}, {"mo_ship", 80}, {"mo_airplane", 81},
	{"mo_moving_object", 82}, {nullptr, 0}};

const constant_t length_constants[] = {{"CARUNITS_PER_TILE", 16}, {nullptr, 0}};

const constant_t climate_constants[] = {
	{"cl_water", 0}, {"cl_desert", 1}, {"cl_tropic", 2}, {"cl_mediterran", 3}, {"cl_temperate", 4},
	{"cl_tundra", 5}, {"cl_rocky", 6}, {"cl_arctic", 7}, {nullptr, 0}};

// Leaves the stack as it found it. An array without the closing null name would be read past its
// end.
void define_group(HSQUIRRELVM vm, const constant_t *group)
{
	sq_pushconsttable(vm);
	for(const constant_t *c = group; c->name; c++) {
		sq_pushstring(vm, c->name, -1);
		sq_pushinteger(vm, c->value);
		// The key is at -2 and the value at -1, which puts the table at -3; the call pops both, so
		// the table is on top again for the next entry.
		sq_newslot(vm, -3, SQFalse);
	}
	// Pops the table and installs it as the const table. It is the same table that was pushed
	// above, so the entries of earlier groups stay.
	sq_setconsttable(vm);
}

} // namespace

// Has to run before scripts that use these names are compiled: Squirrel looks constants up while
// compiling and puts the value into the code.
void export_global_constants(HSQUIRRELVM vm)
{
	define_group(vm, tool_constants);
	define_group(vm, waytype_constants);
	define_group(vm, systemtype_constants);
	define_group(vm, player_constants);
	define_group(vm, map_object_constants);
	define_group(vm, length_constants);
	define_group(vm, climate_constants);
}

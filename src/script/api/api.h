#ifndef SCRIPT_API_API_H
#define SCRIPT_API_API_H

// The registration functions of the core script API. Each is called with
// the VM's root table on top of its stack and leaves the stack as it was.

#include "../../squirrel/squirrel/squirrel.h"

// The global constants (tools, waytypes, companies, map objects, climates)
// in the constant table, before any script of the instance is compiled.
void export_global_constants(HSQUIRRELVM vm);

// The direction and slope helpers of the classes coord, dir and slope and
// the global coord_to_dir.
void export_simple(HSQUIRRELVM vm);

// The global functions sleep, get_ops_total and get_ops_remaining.
void export_city(HSQUIRRELVM vm);
void export_control(HSQUIRRELVM vm);

// The global function include, reading "<folder>/<name>.nut"; names that
// leave the folder are refused.
void export_include(HSQUIRRELVM vm, const char *include_path);

// The classes convoy_x and convoy_list_x.
void export_convoy(HSQUIRRELVM vm);

// The classes factory_list_x, factory_x and factory_production_x.
void export_factory(HSQUIRRELVM vm);

// The descriptor classes, from obj_desc_x to sign_desc_x; the goods
// registry must be loaded (good_desc_x.passenger and .mail are made here).
void export_goods_desc(HSQUIRRELVM vm);

// The class map_object_x of the base script and its kind classes tree_x,
// building_x, depot_x, way_x, label_x and sign_x.
void export_map_objects(HSQUIRRELVM vm);

// The global text and number helpers of every script.
void export_string_methods(HSQUIRRELVM vm);

// The methods of tile_x, tile_object_list_x and square_x.
void export_tiles(HSQUIRRELVM vm);

// The methods of world and the class attraction_list_x.
void export_world(HSQUIRRELVM vm);

// For scenarios: load_language_file and the classes rules and debug.
void export_scenario(HSQUIRRELVM vm);

// The class gui.
void export_gui(HSQUIRRELVM vm, bool scenario);

// The methods of player_x; a scenario gets book_cash, a company's script
// the static self.
void export_player(HSQUIRRELVM vm, bool scenario);

// The classes halt_list_x and halt_x.
void export_halt(HSQUIRRELVM vm);

// The classes line_list_x and line_x.
void export_line(HSQUIRRELVM vm);

// The class schedule_x and the methods of schedule_entry_x.
void export_schedule(HSQUIRRELVM vm);

// The methods of the class settings.
void export_settings(HSQUIRRELVM vm);

// The class command_x and its builders; registered last.
void export_commands(HSQUIRRELVM vm);

#endif

// The tool base, the creation of tools by number, the registries, the
// position checks, the two-click protocol and the tooltip helpers.

#include "keltool.h"

#include <algorithm>
#include <cstdint>
#include <cstdarg>
#include <cstring>

#include "kelmesg.h"
#include "kelplan.h"
#include "kelskin.h"
#include "kelsys_s2.h"
#include "kelworld.h"
#include "unicode.h"
#include "bauer/brueckenbauer.h"
#include "bauer/hausbauer.h"
#include "bauer/tunnelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "dataobj/translator.h"
#include "descriptor/bridge_desc.h"
#include "descriptor/ground_desc.h"
#include "descriptor/building_desc.h"
#include "descriptor/roadsign_desc.h"
#include "descriptor/skin_desc.h"
#include "descriptor/tunnel_desc.h"
#include "descriptor/way_desc.h"
#include "descriptor/way_obj_desc.h"
#include "display/kelgraph_draw.h"
#include "display/kelgraph_text.h"
#include "ifc/window_services.h"
#include "network/memory_rw.h"
#include "obj/roadsign.h"
#include "obj/wayobj.h"
#include "obj/zeiger.h"
#include "player/kelplay.h"
#include "utils/cbuffer.h"
#include "utils/kelassert.h"
#include "utils/kelstring.h"
#include "utils/log.h"
#include "utils/palette.h"

#include "keltool_bridge.h"
#include "keltool_building.h"
#include "keltool_command.h"
#include "keltool_dialogs.h"
#include "keltool_land.h"
#include "keltool_query.h"
#include "keltool_roadsign.h"
#include "keltool_simple.h"
#include "keltool_slope.h"
#include "keltool_station.h"
#include "keltool_stop.h"
#include "keltool_terraform.h"
#include "keltool_way.h"
#include "keltool_wayobj.h"

// Creates tools from their numbers, keeps them in static registries and gives them common checks,
// tooltips and the click protocol. An id is a class bit combined with a number; init_menu() fills
// the registries through one create function per class, and exit_menu() deletes those tools again.
// Two-click tools keep their state in first_click, start, start_marker and preview_markers: work()
// handles clicks and move() handles dragging, both after asking is_valid_pos(), and cleanup()
// takes the markers off the map. Position checks answer null to accept and an empty string to
// refuse without a message.
vector_tpl<tool_t *> tool_t::general_tool;
vector_tpl<tool_t *> tool_t::simple_tool;
vector_tpl<tool_t *> tool_t::dialog_tool;
vector_tpl<toolbar_t *> tool_t::toolbar_tool;
vector_tpl<tool_t *> tool_t::char_to_tool;
tool_t *tool_t::dummy = nullptr;
// Shared by the tooltip helpers below: each call overwrites the text an earlier one returned, so a
// caller that needs two must copy the first.
char tool_t::toolstr[tool_t::TOOLSTR_SIZE];

// Pairs full tool ids, class bit included, with script names. The row with the null name ends the
// table, so new rows go above it.
const tool_script_name_t tool_t::script_names[] = {
	{ GENERAL_TOOL | TOOL_REMOVER, "tool_remover" },
	{ GENERAL_TOOL | TOOL_RAISE_LAND, "tool_raise_land" },
	{ GENERAL_TOOL | TOOL_LOWER_LAND, "tool_lower_land" },
	{ GENERAL_TOOL | TOOL_SETSLOPE, "tool_setslope" },
	{ GENERAL_TOOL | TOOL_RESTORESLOPE, "tool_restoreslope" },
	{ GENERAL_TOOL | TOOL_MARKER, "tool_set_marker" },
	{ GENERAL_TOOL | TOOL_CLEAR_RESERVATION, "tool_clear_reservation" },
	{ GENERAL_TOOL | TOOL_TRANSFORMER, "tool_build_transformer" },
	{ GENERAL_TOOL | TOOL_ADD_CITY, "tool_add_city" },
	{ GENERAL_TOOL | TOOL_CHANGE_CITY_SIZE, "tool_change_city_size" },
	{ GENERAL_TOOL | TOOL_PLANT_TREE, "tool_plant_tree" },
	{ GENERAL_TOOL | TOOL_BUILD_WAY, "tool_build_way" },
	{ GENERAL_TOOL | TOOL_BUILD_BRIDGE, "tool_build_bridge" },
	{ GENERAL_TOOL | TOOL_BUILD_TUNNEL, "tool_build_tunnel" },
	{ GENERAL_TOOL | TOOL_WAYREMOVER, "tool_remove_way" },
	{ GENERAL_TOOL | TOOL_BUILD_WAYOBJ, "tool_build_wayobj" },
	{ GENERAL_TOOL | TOOL_BUILD_STATION, "tool_build_station" },
	{ GENERAL_TOOL | TOOL_BUILD_ROADSIGN, "tool_build_roadsign" },
	{ GENERAL_TOOL | TOOL_BUILD_DEPOT, "tool_build_depot" },
	{ GENERAL_TOOL | TOOL_BUILD_HOUSE, "tool_build_house" },
	{ GENERAL_TOOL | TOOL_BUILD_LAND_CHAIN, "tool_land_chain" },
	{ GENERAL_TOOL | TOOL_CITY_CHAIN, "tool_city_chain" },
	{ GENERAL_TOOL | TOOL_BUILD_FACTORY, "tool_build_factory" },
	{ GENERAL_TOOL | TOOL_LINK_FACTORY, "tool_link_factory" },
	{ GENERAL_TOOL | TOOL_HEADQUARTER, "tool_headquarter" },
	{ GENERAL_TOOL | TOOL_LOCK_GAME, "tool_lock_game" },
	{ GENERAL_TOOL | TOOL_ADD_CITYCAR, "tool_add_citycar" },
	{ GENERAL_TOOL | TOOL_FOREST, "tool_forest" },
	{ GENERAL_TOOL | TOOL_STOP_MOVER, "tool_stop_mover" },
	{ GENERAL_TOOL | TOOL_MAKE_STOP_PUBLIC, "tool_make_stop_public" },
	{ GENERAL_TOOL | TOOL_REMOVE_WAYOBJ, "tool_remove_wayobj" },
	{ GENERAL_TOOL | TOOL_BUY_HOUSE, "tool_buy_house" },
	{ GENERAL_TOOL | TOOL_BUILD_CITYROAD, "tool_build_cityroad" },
	{ GENERAL_TOOL | TOOL_CHANGE_WATER_HEIGHT, "tool_change_water_height" },
	{ GENERAL_TOOL | TOOL_SET_CLIMATE, "tool_set_climate" },
	{ SIMPLE_TOOL | TOOL_INCREASE_INDUSTRY, "tool_increase_industry" },
	{ SIMPLE_TOOL | TOOL_SWITCH_PLAYER, "tool_switch_player" },
	{ SIMPLE_TOOL | TOOL_STEP_YEAR, "tool_step_year" },
	{ SIMPLE_TOOL | TOOL_FILL_TREES, "tool_fill_trees" },
	{ SIMPLE_TOOL | TOOL_TRAFFIC_LEVEL, "tool_set_traffic_level" },
	{ DIALOGE_TOOL | DIALOG_EDIT_FACTORY, "dialog_edit_factory" },
	{ DIALOGE_TOOL | DIALOG_EDIT_ATTRACTION, "dialog_edit_attraction" },
	{ DIALOGE_TOOL | DIALOG_EDIT_HOUSE, "dialog_edit_house" },
	{ DIALOGE_TOOL | DIALOG_EDIT_TREE, "dialog_edit_tree" },
	{ DIALOGE_TOOL | DIALOG_ENLARGE_MAP, "dialog_enlarge_map" },
	{ 0, nullptr }
};


namespace {

// The ground at exactly pos, or null (also off the map).
grund_t *lookup_ground(koord3d pos)
{
	karte_t *welt = karte_t::world;
	if(!welt) {
		return nullptr;
	}
	const planquadrat_t *plan = welt->access(pos.get_2d());
	return plan ? plan->get_boden_in_hoehe(pos.z) : nullptr;
}


grund_t *lookup_surface(koord k)
{
	karte_t *welt = karte_t::world;
	if(!welt) {
		return nullptr;
	}
	const planquadrat_t *plan = welt->access(k);
	return plan ? plan->get_kartenboden() : nullptr;
}


// The highest corner of a slope above its base (0..2).
sint8 slope_max_corner(slope_t::type s)
{
	// A slope holds its four corner heights as base-3 digits, lowest digit first. For 34 the loop
	// reads 1, 2, 0 and 1, so the result is 2.
	sint8 m = 0;
	for(int i = 0; i < 4; i++) {
		const sint8 c = (sint8)(s % 3);
		if(c > m) {
			m = c;
		}
		s = (slope_t::type)(s / 3);
	}
	return m;
}


// The translation of a key, as a format only when its arguments agree with
// the key's; otherwise the key itself.
const char *checked_format(const char *key)
{
	const char *translated = translator::translate(key);
	// The result serves as a printf format, so a translation whose placeholders differ from the
	// key's would read wrong arguments. A text equal to the key needs no check.
	if(translated != key && strcmp(translated, key) != 0 && !cbuffer_t::check_format_strings(key, translated)) {
		return key;
	}
	return translated;
}


void append_money(cbuffer_t &buf, double amount)
{
	char number[NUMBER_TEXT_SIZE];
	money_to_string(number, amount);
	buf.append(number);
}

}


// --- tool_t ---

bool tool_t::is_selected() const
{
	const karte_t *welt = karte_t::world;
	return welt && welt->get_tool(welt->get_active_player_nr()) == this;
}


void tool_t::draw_after(scr_coord pos, bool dirty) const
{
	karte_t *welt = karte_t::world;
	if(!welt) {
		return;
	}
	// Most tools are not selected, and the test costs less than the icon
	// (which may look up the tool's object by its name).
	if(!is_selected()) {
		return;
	}
	const image_id img = get_icon(welt->get_active_player());
	if(img == NO_IMAGE) {
		return;
	}
	// The highlight: special colour 240 of the day colours, half transparent
	// with an outline.
	const uint32 blend = (uint32)specialcolormap_all_day[240] | 0x480000u;
	display_base_img_blend(img, pos.x, pos.y, (sint8)welt->get_active_player_nr(), blend, 0, dirty ? 1 : 0);
}


// Unlike draw_after(), draws whether or not the tool is selected and also works without a world,
// then with player number 0.
void tool_t::draw_icon_with_text(scr_coord pos, bool dirty, const char *text, system_color_t colour) const
{
	const karte_t *w = karte_t::world;
	const sint8 player_nr = w ? (sint8)w->get_active_player_nr() : 0;
	const uint32 blend = (uint32)specialcolormap_all_day[240] | 0x480000u;
	display_rezoomed_img_blend(icon, pos.x, pos.y, player_nr, blend, 0, dirty ? 1 : 0);
	display_text_proportional_len_clip_rgb((sint16)(pos.x + 4), (sint16)(pos.y + 4), text, ALIGN_LEFT, colour, true);
}


bool tool_t::is_visible_in_underground_view(const grund_t *gr)
{
	const sint8 h = gr->get_hoehe();
	const sint8 level = grund_t::underground_level;
	if(gr->ist_tunnel()) {
		switch(grund_t::underground_mode) {
			case grund_t::ugm_all:
				return true;
			case grund_t::ugm_none:
				// Only the tunnel mouths are on the surface.
				return gr->ist_karten_boden();
			default:
				// In the remaining modes a tunnel shows when its base or its highest corner lies
				// on the level: at level 3 a tunnel at height 2 shows if a corner rises by 1, but
				// not if it is flat. A tunnel ground that is also the surface shows at its own
				// height and at higher levels.
				return h == level || h + slope_max_corner(gr->get_grund_hang()) == level ||
					(gr->ist_karten_boden() && level >= h);
		}
	}
	switch(grund_t::underground_mode) {
		case grund_t::ugm_none:
			return true;
		case grund_t::ugm_all:
			return false;
		default:
			// The cut hides what lies above it: at level 3 a ground at height 3 shows and one at 4
			// does not.
			return h <= level;
	}
}


const char *tool_t::check_pos(player_t *, koord3d pos)
{
	// A position without ground also gives null, the same answer as a visible one. Passing this
	// check therefore does not prove that a ground exists, and the tool has to look it up itself.
	const grund_t *gr = lookup_ground(pos);
	if(!gr) {
		return nullptr;
	}
	return is_visible_in_underground_view(gr) ? nullptr : "";
}


const char *kartenboden_tool_t::check_pos(player_t *, koord3d pos)
{
	const grund_t *gr = lookup_surface(pos.get_2d());
	if(!gr) {
		return nullptr;
	}
	return is_visible_in_underground_view(gr) ? nullptr : "";
}


bool tool_t::check_valid_pos(koord k) const
{
	const karte_t *welt = karte_t::world;
	if(!welt) {
		return false;
	}
	const koord size = welt->get_size();
	// Grid tools work on tile corners, and a row has one corner more than it has tiles. On a map
	// 64 tiles wide x may be 0 to 64 for them and 0 to 63 for other tools.
	if(is_grid_tool()) {
		return k.x >= 0 && k.y >= 0 && k.x <= size.x && k.y <= size.y;
	}
	return k.x >= 0 && k.y >= 0 && k.x <= size.x - 1 && k.y <= size.y - 1;
}


void tool_t::init_cursor(zeiger_t *zeiger) const
{
	zeiger->set_image(cursor);
	zeiger->set_yoff(cursor_z_offset);
	zeiger->set_area(cursor_area, cursor_area_centered, cursor_area_offset);
}


const char *tool_t::set_toolstr(const char *text)
{
	size_t n = strlen(text);
	if(n >= TOOLSTR_SIZE) {
		n = TOOLSTR_SIZE - 1;
		// text[n] is the first byte dropped. While it is a UTF-8 continuation byte the cut would
		// split a character, so n moves back to the lead byte, which is dropped too. For a
		// two-byte character across the limit n goes from TOOLSTR_SIZE - 1 to TOOLSTR_SIZE - 2.
		while(n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80) {
			n--;
		}
	}
	memcpy(toolstr, text, n);
	toolstr[n] = 0;
	return toolstr;
}


const char *tool_t::tooltip_printf(const char *key, ...)
{
	cbuffer_t buf;
	va_list args;
	va_start(args, key);
	buf.vprintf(checked_format(key), args);
	va_end(args);
	return tool_t::set_toolstr(buf.get_str());
}


// --- registries and creation ---

tool_t *create_general_tool(int nr)
{
	// Returns a new object, or null after an error entry for an unknown number. A tool added here
	// needs a class whose id matches its number, or the assertion at the end fails.
	tool_t *tool = nullptr;
	switch(nr) {
		case TOOL_QUERY:                 tool = new tool_query_t(); break;
		case TOOL_REMOVER:               tool = new tool_remover_t(); break;
		case TOOL_RAISE_LAND:            tool = new tool_raise_t(); break;
		case TOOL_LOWER_LAND:            tool = new tool_lower_t(); break;
		case TOOL_SETSLOPE:              tool = new tool_setslope_t(); break;
		case TOOL_RESTORESLOPE:          tool = new tool_restoreslope_t(); break;
		case TOOL_MARKER:                tool = new tool_marker_t(); break;
		case TOOL_CLEAR_RESERVATION:     tool = new tool_clear_reservation_t(); break;
		case TOOL_TRANSFORMER:           tool = new tool_transformer_t(); break;
		case TOOL_ADD_CITY:              tool = new tool_add_city_t(); break;
		case TOOL_CHANGE_CITY_SIZE:      tool = new tool_change_city_size_t(); break;
		case TOOL_PLANT_TREE:            tool = new tool_plant_tree_t(); break;
		case TOOL_SCHEDULE_ADD:          tool = new tool_schedule_add_t(); break;
		case TOOL_SCHEDULE_INS:          tool = new tool_schedule_ins_t(); break;
		case TOOL_BUILD_WAY:             tool = new tool_build_way_t(); break;
		case TOOL_BUILD_BRIDGE:          tool = new tool_build_bridge_t(); break;
		case TOOL_BUILD_TUNNEL:          tool = new tool_build_tunnel_t(); break;
		case TOOL_WAYREMOVER:            tool = new tool_wayremover_t(); break;
		case TOOL_BUILD_WAYOBJ:          tool = new tool_build_wayobj_t(); break;
		case TOOL_BUILD_STATION:         tool = new tool_build_station_t(); break;
		case TOOL_BUILD_ROADSIGN:        tool = new tool_build_roadsign_t(); break;
		case TOOL_BUILD_DEPOT:           tool = new tool_build_depot_t(); break;
		case TOOL_BUILD_HOUSE:           tool = new tool_build_house_t(); break;
		case TOOL_BUILD_LAND_CHAIN:      tool = new tool_build_land_chain_t(); break;
		case TOOL_CITY_CHAIN:            tool = new tool_city_chain_t(); break;
		case TOOL_BUILD_FACTORY:         tool = new tool_build_factory_t(); break;
		case TOOL_LINK_FACTORY:          tool = new tool_link_factory_t(); break;
		case TOOL_HEADQUARTER:           tool = new tool_headquarter_t(); break;
		case TOOL_LOCK_GAME:             tool = new tool_lock_game_t(); break;
		case TOOL_ADD_CITYCAR:           tool = new tool_add_citycar_t(); break;
		case TOOL_FOREST:                tool = new tool_forest_t(); break;
		case TOOL_STOP_MOVER:            tool = new tool_stop_mover_t(); break;
		case TOOL_MAKE_STOP_PUBLIC:      tool = new tool_make_stop_public_t(); break;
		case TOOL_REMOVE_WAYOBJ:         tool = new tool_remove_wayobj_t(); break;
		case TOOL_SLICED_AND_UNDERGROUND_VIEW: tool = new tool_show_underground_t(); break;
		case TOOL_BUY_HOUSE:             tool = new tool_buy_house_t(); break;
		case TOOL_BUILD_CITYROAD:        tool = new tool_build_cityroad(); break;
		case TOOL_ERROR_MESSAGE:         tool = new tool_error_message_t(); break;
		case TOOL_CHANGE_WATER_HEIGHT:   tool = new tool_change_water_height_t(); break;
		case TOOL_SET_CLIMATE:           tool = new tool_set_climate_t(); break;
		case TOOL_ROTATE_BUILDING:       tool = new tool_rotate_building_t(); break;
		default:
			dbg->error("create_general_tool()", "cannot satisfy request for general_tool[%i]!", nr);
			return nullptr;
	}
	// The underground view tool is created for a general and for a simple number, but it is one
	// class. create_simple_tool() demands the simple id from it, so the general number is exempt
	// here.
	KEL_ASSERT(nr == TOOL_SLICED_AND_UNDERGROUND_VIEW || tool->get_id() == (GENERAL_TOOL | nr), "general tool id");
	return tool;
}


tool_t *create_simple_tool(int nr)
{
	tool_t *tool = nullptr;
	switch(nr) {
		case TOOL_PAUSE:                 tool = new tool_pause_t(); break;
		case TOOL_FASTFORWARD:           tool = new tool_fastforward_t(); break;
		case TOOL_SCREENSHOT:            tool = new tool_screenshot_t(); break;
		case TOOL_INCREASE_INDUSTRY:     tool = new tool_increase_industry_t(); break;
		case TOOL_UNDO:                  tool = new tool_undo_t(); break;
		case TOOL_SWITCH_PLAYER:         tool = new tool_switch_player_t(); break;
		case TOOL_STEP_YEAR:             tool = new tool_step_year_t(); break;
		case TOOL_CHANGE_GAME_SPEED:     tool = new tool_change_game_speed_t(); break;
		case TOOL_ZOOM_IN:               tool = new tool_zoom_in_t(); break;
		case TOOL_ZOOM_OUT:              tool = new tool_zoom_out_t(); break;
		case TOOL_SHOW_COVERAGE:         tool = new tool_show_coverage_t(); break;
		case TOOL_SHOW_NAME:             tool = new tool_show_name_t(); break;
		case TOOL_SHOW_GRID:             tool = new tool_show_grid_t(); break;
		case TOOL_SHOW_TREES:            tool = new tool_show_trees_t(); break;
		case TOOL_SHOW_HOUSES:           tool = new tool_show_houses_t(); break;
		case TOOL_SHOW_UNDERGROUND:      tool = new tool_show_underground_t(); break;
		case TOOL_ROTATE90:              tool = new tool_rotate90_t(); break;
		case TOOL_QUIT:                  tool = new tool_quit_t(); break;
		case TOOL_FILL_TREES:            tool = new tool_fill_trees_t(); break;
		case TOOL_DAYNIGHT_LEVEL:        tool = new tool_daynight_level_t(); break;
		case TOOL_VEHICLE_TOOLTIPS:      tool = new tool_vehicle_tooltips_t(); break;
		case TOOL_TOOGLE_PAX:            tool = new tool_toggle_pax_station_t(); break;
		case TOOL_TOOGLE_PEDESTRIANS:    tool = new tool_toggle_pedestrians_t(); break;
		case TOOL_TRAFFIC_LEVEL:         tool = new tool_traffic_level_t(); break;
		case TOOL_CHANGE_CONVOI:         tool = new tool_change_convoi_t(); break;
		case TOOL_CHANGE_LINE:           tool = new tool_change_line_t(); break;
		case TOOL_CHANGE_DEPOT:          tool = new tool_change_depot_t(); break;
		case TOOL_WITHDRAWN_27:
			dbg->warning("create_simple_tool()", "deprecated tool [%i] requested", nr);
			return nullptr;
		case TOOL_CHANGE_PLAYER:         tool = new tool_change_player_t(); break;
		case TOOL_CHANGE_TRAFFIC_LIGHT:  tool = new tool_change_traffic_light_t(); break;
		case TOOL_CHANGE_ROADSIGN:       tool = new tool_change_roadsign_t(); break;
		case TOOL_CHANGE_CITY:           tool = new tool_change_city_t(); break;
		case TOOL_RENAME:                tool = new tool_rename_t(); break;
		case TOOL_ADD_MESSAGE:           tool = new tool_add_message_t(); break;
		case TOOL_TOGGLE_RESERVATION:    tool = new tool_toggle_reservation_t(); break;
		case TOOL_VIEW_OWNER:            tool = new tool_view_owner_t(); break;
		case TOOL_HIDE_UNDER_CURSOR:     tool = new tool_hide_under_cursor_t(); break;
		case TOOL_SHOW_RIBI:             tool = new tool_show_ribi_t(); break;
		case TOOL_MONEY_MESSAGES:        tool = new tool_money_messages_t(); break;
		default:
			dbg->error("create_simple_tool()", "cannot satisfy request for simple_tool[%i]!", nr);
			return nullptr;
	}
	KEL_ASSERT(tool->get_id() == (SIMPLE_TOOL | nr), "simple tool id");
	return tool;
}


tool_t *create_dialog_tool(int nr)
{
	tool_t *tool = nullptr;
	switch(nr) {
		case DIALOG_HELP:                tool = new dialog_help_t(); break;
		case DIALOG_OPTIONS:             tool = new dialog_options_t(); break;
		case DIALOG_MINIMAP:             tool = new dialog_minimap_t(); break;
		case DIALOG_LINEOVERVIEW:        tool = new dialog_lines_t(); break;
		case DIALOG_MESSAGES:            tool = new dialog_messages_t(); break;
		case DIALOG_FINANCES:            tool = new dialog_finances_t(); break;
		case DIALOG_PLAYERS:             tool = new dialog_players_t(); break;
		case DIALOG_DISPLAYOPTIONS:      tool = new dialog_displayoptions_t(); break;
		case DIALOG_SOUND:               tool = new dialog_sound_t(); break;
		case DIALOG_LANGUAGE:            tool = new dialog_language_t(); break;
		case DIALOG_PLAYERCOLOR:         tool = new dialog_playercolor_t(); break;
		case DIALOG_JUMP:                tool = new dialog_jump_t(); break;
		case DIALOG_LOAD:                tool = new dialog_load_t(); break;
		case DIALOG_SAVE:                tool = new dialog_save_t(); break;
		case DIALOG_LIST_HALT:           tool = new dialog_list_halt_t(); break;
		case DIALOG_LIST_CONVOI:         tool = new dialog_list_convoi_t(); break;
		case DIALOG_LIST_TOWN:           tool = new dialog_list_town_t(); break;
		case DIALOG_LIST_GOODS:          tool = new dialog_list_goods_t(); break;
		case DIALOG_LIST_FACTORY:        tool = new dialog_list_factory_t(); break;
		case DIALOG_LIST_CURIOSITY:      tool = new dialog_list_curiosity_t(); break;
		case DIALOG_EDIT_FACTORY:        tool = new dialog_edit_factory_t(); break;
		case DIALOG_EDIT_ATTRACTION:     tool = new dialog_edit_attraction_t(); break;
		case DIALOG_EDIT_HOUSE:          tool = new dialog_edit_house_t(); break;
		case DIALOG_EDIT_TREE:           tool = new dialog_edit_tree_t(); break;
		case DIALOG_ENLARGE_MAP:         tool = new dialog_enlarge_map_t(); break;
		case DIALOG_LIST_LABEL:          tool = new dialog_list_label_t(); break;
		case DIALOG_CLIMATES:            tool = new dialog_climates_t(); break;
		case DIALOG_SETTINGS:            tool = new dialog_settings_t(); break;
		case DIALOG_GAMEINFO:            tool = new dialog_gameinfo_t(); break;
		case DIALOG_THEMES:              tool = new dialog_themes_t(); break;
		case DIALOG_SCENARIO:            tool = new dialog_scenario_t(); break;
		case DIALOG_SCENARIO_INFO:       tool = new dialog_scenario_info_t(); break;
		default:
			dbg->error("create_dialog_tool()", "cannot satisfy request for dialog_tool[%i]!", nr);
			return nullptr;
	}
	KEL_ASSERT(tool->get_id() == (DIALOGE_TOOL | nr), "dialog tool id");
	return tool;
}


tool_t *create_tool(int id)
{
	// The first class bit found decides which function is asked. An id with none of the three
	// bits, or with a number its class does not know, gives null, so callers must test the result.
	// An unknown number is logged there and again here.
	const int nr = id & TOOL_NUMBER_MASK;
	tool_t *tool = nullptr;
	if(id & GENERAL_TOOL) {
		tool = create_general_tool(nr);
	}
	else if(id & SIMPLE_TOOL) {
		tool = create_simple_tool(nr);
	}
	else if(id & DIALOGE_TOOL) {
		tool = create_dialog_tool(nr);
	}
	if(!tool) {
		dbg->error("create_tool()", "cannot satisfy request for tool with id %i!", id);
	}
	return tool;
}


void tool_t::init_menu()
{
	// Tools are appended in the order of their numbers, with null where a number has no tool, so
	// that the index in a registry equals the tool number. This needs registries that are empty on
	// entry; leaving out a null would shift the tools after it.
	general_tool.resize(GENERAL_TOOL_COUNT);
	simple_tool.resize(SIMPLE_TOOL_COUNT);
	dialog_tool.resize(DIALOG_TOOL_COUNT);
	for(int i = 0; i < GENERAL_TOOL_COUNT; i++) {
		general_tool.append(create_general_tool(i));
	}
	for(int i = 0; i < SIMPLE_TOOL_COUNT; i++) {
		// the withdrawn number keeps its empty slot without being asked for
		simple_tool.append(i == TOOL_WITHDRAWN_27 ? nullptr : create_simple_tool(i));
	}
	for(int i = 0; i < DIALOG_TOOL_COUNT; i++) {
		dialog_tool.append(create_dialog_tool(i));
	}
	// The dummy lives as long as the program: toolbars keep pointing at it.
	if(!dummy) {
		dummy = new tool_dummy_t();
	}
}


void tool_t::exit_menu()
{
	// Also deletes the tools that add_descriptor_tool() put into general_tool. Null slots need no
	// test, since delete accepts null. The dummy is in none of these registries and stays.
	for(vector_tpl<tool_t *> *registry : { &general_tool, &simple_tool, &dialog_tool }) {
		for(tool_t *tool : *registry) {
			delete tool;
		}
		registry->clear();
	}
}


// Looks up the descriptor named by param and the builder tool it offers. Both outputs are written
// only when a descriptor is found, so callers set them to null first and test them afterwards. The
// builder can be null even then.
void general_tool_get_desc_builder(uint16 id, const char *param, const obj_desc_timelined_t *&desc, tool_t *&builder)
{
	// The classes count their tools from 0 alike, so a simple or dialog tool can share its number
	// with a general one. Their bits must be ruled out before the switch drops the class bit.
	if((id & (SIMPLE_TOOL | DIALOGE_TOOL)) || !param) {
		return;
	}
	const obj_desc_timelined_t *found = nullptr;
	tool_t *found_builder = nullptr;
	switch(id & ~GENERAL_TOOL) {
		case TOOL_BUILD_WAY:
			if(const way_desc_t *d = way_builder_t::get_desc(param, 0)) {
				found = d;
				found_builder = d->get_builder();
			}
			break;
		case TOOL_BUILD_BRIDGE:
			if(const bridge_desc_t *d = bridge_builder_t::get_desc(param)) {
				found = d;
				found_builder = d->get_builder();
			}
			break;
		case TOOL_BUILD_TUNNEL:
			if(const tunnel_desc_t *d = tunnel_builder_t::get_desc(param)) {
				found = d;
				found_builder = d->get_builder();
			}
			break;
		case TOOL_BUILD_WAYOBJ:
			if(const way_obj_desc_t *d = wayobj_t::find_desc(param)) {
				found = d;
				found_builder = d->get_builder();
			}
			break;
		case TOOL_BUILD_STATION:
		case TOOL_BUILD_DEPOT:
		case TOOL_HEADQUARTER:
			if(const building_desc_t *d = hausbauer_t::get_desc(param)) {
				found = d;
				found_builder = d->get_builder();
			}
			break;
		case TOOL_BUILD_ROADSIGN:
			if(const roadsign_desc_t *d = roadsign_t::desc_table.get(param)) {
				found = d;
				found_builder = d->get_builder();
			}
			break;
		default:
			break;
	}
	if(found) {
		desc = found;
		builder = found_builder;
	}
}


void set_defaults_general_tool(tool_t *tool, const char *param)
{
	if(!tool) {
		return;
	}
	const obj_desc_timelined_t *desc = nullptr;
	tool_t *builder = nullptr;
	general_tool_get_desc_builder(tool->get_id(), param, desc, builder);
	if(!builder || builder == tool) {
		return;
	}
	// Makes the tool behave like the descriptor's own builder while it stays a separate object.
	// default_param is copied as a pointer, so both refer to the same text, and flags or a hotkey
	// set on the tool before are overwritten.
	tool->icon = builder->icon;
	tool->id = builder->id;
	tool->default_param = builder->default_param;
	tool->cursor = builder->cursor;
	tool->cursor_area = builder->cursor_area;
	tool->cursor_area_centered = builder->cursor_area_centered;
	tool->cursor_area_offset = builder->cursor_area_offset;
	tool->cursor_z_offset = builder->cursor_z_offset;
	tool->success_sound = builder->success_sound;
	tool->callback_id = builder->callback_id;
	tool->flags = builder->flags;
	tool->hotkey = builder->hotkey;
}


bool check_tool_availability(const tool_t *tool, uint64 month)
{
	if(!tool) {
		return true;
	}
	const obj_desc_timelined_t *desc = nullptr;
	tool_t *builder = nullptr;
	general_tool_get_desc_builder(tool->get_id(), tool->get_default_param(nullptr), desc, builder);
	// Only a descriptor that was found can rule a tool out; a tool without one counts as
	// available.
	return !desc || desc->is_available((uint16)month);
}


// --- tooltips ---

const char *tooltip_with_price(const char *key, sint64 cost)
{
	cbuffer_t buf;
	buf.append(translator::translate(key));
	buf.append(", ");
	// Costs are negative amounts in hundredths; dividing by -100 gives the positive price to show,
	// so -150000 becomes 1500.
	append_money(buf, (double)cost / -100.0);
	return tool_t::set_toolstr(buf.get_str());
}


const char *tooltip_with_price_length(const char *key, sint64 cost, sint64 length)
{
	cbuffer_t buf;
	buf.printf(checked_format("length: %d"), (int)length);
	buf.append(", ");
	buf.append(translator::translate(key));
	buf.append(": ");
	append_money(buf, (double)cost / -100.0);
	return tool_t::set_toolstr(buf.get_str());
}


const char *tooltip_with_price_maintenance(karte_t *welt, const char *key, sint64 cost, sint64 maintenance)
{
	// Maintenance is given for a month of 2^18 ms.
	const sint32 shift = welt ? (sint32)welt->ticks_per_world_month_bits() - 18 : 0;
	sint64 scaled = maintenance;
	if(shift >= 0) {
		// With 20 bits per month the shift is 2 and 100 becomes 400. The cast to unsigned keeps
		// shifting a negative amount well defined, and a shift of 63 or more gives 0 without being
		// carried out.
		scaled = shift < 63 ? (sint64)((uint64)maintenance << shift) : 0;
	}
	else {
		// With 16 bits per month the shift is -2 and 100 becomes 25. For very large shifts the
		// result is where repeated halving with rounding down ends: -1 for negative amounts, 0 for
		// others.
		scaled = -shift < 63 ? maintenance >> -shift : (maintenance < 0 ? -1 : 0);
	}
	cbuffer_t buf;
	buf.append(translator::translate(key));
	buf.append(", ");
	append_money(buf, (double)cost / -100.0);
	buf.append(" (");
	append_money(buf, (double)scaled / 100.0);
	buf.append(")");
	return tool_t::set_toolstr(buf.get_str());
}


void open_error_msg_win(const char *text)
{
	if(!text) {
		return;
	}
	message_t::node n;
	// The window's text is bounded like every message.
	const size_t len = strnlen(text, sizeof(n.msg) - 1);
	memcpy(n.msg, text, len);
	n.msg[len] = 0;
	n.type = message_t::news_problems | message_t::news_local_bit;
	n.pos = message_t::get_coord_from_text(text);
	// A timed window without identity, in the default title colour.
	window_services().show_news_window(n.msg, n.pos, n.image, 0, true);
}


// --- two-click tools ---

two_click_tool_t::~two_click_tool_t()
{
	preview_markers.clear();
}


void two_click_tool_t::rdwr_custom_data(memory_rw_t *packet)
{
	// The order and widths of these fields are the packet's layout, so writing and reading must
	// change together. The coordinates pass through locals that the same calls fill or send, and
	// start takes them over only when loading.
	packet->rdwr_bool(first_click);
	sint16 x = start.x;
	sint16 y = start.y;
	sint8 z = start.z;
	packet->rdwr_short(x);
	packet->rdwr_short(y);
	packet->rdwr_byte(z);
	if(packet->is_loading()) {
		start = koord3d(x, y, z);
	}
}


bool tool_t::is_plain_text(const char *text, size_t max_bytes, bool lines)
{
	if(text == nullptr) {
		return true;
	}
	const utf8 *p = reinterpret_cast<const utf8 *>(text);
	const utf8 *const begin = p;
	while(*p) {
		size_t length = 0;
		const utf32 c = utf8_decoder_t::decode(p, length);
		// A byte that starts no well-formed sequence decodes as itself.
		const bool malformed = length == 1 && c >= 0x80;
		// Covers the control characters below 0x20 and from 0x7F to 0x9F. With lines set a line
		// feed passes, but a tab still does not.
		const bool control = c < 0x20 || (c >= 0x7F && c < 0xA0);
		if(malformed || (control && !(lines && c == '\n'))) {
			return false;
		}
		p += length;
		// Counts bytes, including the character just read: with 3 allowed, "abc" passes and "abcd"
		// fails at its fourth byte. Testing inside the loop ends the scan of an overlong text
		// early.
		if((size_t)(p - begin) > max_bytes) {
			return false;
		}
	}
	return true;
}


bool tool_t::is_default_param_valid() const
{
	return is_plain_text(default_param, SIZE_MAX, true);
}


bool two_click_tool_t::is_custom_data_valid() const
{
	// Without a start the tool must still be waiting for its first click, since a second click
	// would work from that start. A start that is set must lie within the grid limits; without a
	// world there is nothing to compare it with, and it is accepted.
	if(start == koord3d::invalid) {
		return first_click;
	}
	return !karte_t::world || karte_t::world->is_within_grid_limits(start.get_2d());
}


bool two_click_tool_t::is_work_here_network_save(player_t *player, koord3d pos)
{
	const bool ctrl = (flags & TOOL_FLAG_CTRL) != 0;
	// Once a start is set the answer is false without a look at the position, because the next
	// work() may act on everything between both ends.
	if((one_click_mode && !ctrl) || !first_click) {
		return false;
	}
	const char *error = "";
	const uint8 valid = is_valid_pos(player, pos, error, koord3d::invalid);
	dbg->message("two_click_tool_t::is_work_here_network_save", "Position %s valid=%d", pos.get_str(), valid);
	// Only a click that merely sets a start (or fails) changes nothing shared.
	return valid == 0 || (valid & POS_VALID_SINGLE) == 0 || ((valid & POS_VALID_ENDPOINT) && ctrl);
}


// Brings the tool back to waiting for a first click. The world holds its own copy of the start for
// the local tool, which has to be cleared along with it. work() relies on this reset after refused
// positions and finished second clicks.
bool two_click_tool_t::init(player_t *)
{
	first_click = true;
	start = koord3d::invalid;
	if((flags & TOOL_FLAG_LOCAL) && karte_t::world) {
		karte_t::world->set_two_click_start(koord3d::invalid);
	}
	cleanup(true);
	return true;
}


bool two_click_tool_t::exit(player_t *player)
{
	return init(player);
}


// Resets like init() but leaves the start stored in the world as it is.
void two_click_tool_t::restart()
{
	first_click = true;
	start = koord3d::invalid;
	cleanup(true);
}


// Stores the first end. Only the local tool gets a marker and tells the world; others just keep
// the position. The start_marker pointer is overwritten, so cleanup(true) must have run before, as
// it has in work() and move().
void two_click_tool_t::start_at(koord3d &new_start)
{
	first_click = false;
	start = new_start;
	if(flags & TOOL_FLAG_LOCAL) {
		karte_t *welt = karte_t::world;
		if(welt) {
			welt->set_two_click_start(new_start);
		}
		start_marker = new zeiger_t(start, nullptr);
		start_marker->set_image(get_marker_image());
		grund_t *gr = lookup_ground(start);
		// A grid position can name a height at which the tile has no ground. The marker then goes
		// onto the surface ground, so its own height may differ, and cleanup() has to find that
		// ground by the object.
		if(!gr && is_grid_tool()) {
			gr = lookup_surface(start.get_2d());
		}
		if(gr) {
			gr->obj_add(start_marker);
			gr->set_flag(grund_t::dirty);
		}
		else {
			// Nowhere to show it: it waits off the map until the tool is reset.
			start_marker->set_flag(obj_t::not_on_map);
		}
	}
	dbg->message("two_click_tool_t::start_at", "Setting start to %s", start.get_str());
}


// Takes the tool's markers off the map and deletes them. With false the start marker stays, so
// that move() can renew the preview during a drag without losing the first end.
void two_click_tool_t::cleanup(bool delete_start_marker)
{
	karte_t *welt = karte_t::world;
	if(start_marker && delete_start_marker) {
		if(!start_marker->get_flag(obj_t::not_on_map) && welt) {
			// The marker may sit on a ground of another height (grid tools).
			if(planquadrat_t *plan = welt->access(start_marker->get_pos().get_2d())) {
				if(grund_t *gr = plan->get_boden_von_obj(start_marker)) {
					gr->obj_remove(start_marker);
					gr->set_flag(grund_t::dirty);
				}
			}
		}
		start_marker->set_flag(obj_t::not_on_map);
		delete start_marker;
		start_marker = nullptr;
	}
	while(!preview_markers.empty()) {
		zeiger_t *marker = preview_markers.remove_first();
		const koord3d pos = marker->get_pos();
		grund_t *gr = lookup_ground(pos);
		if(gr) {
			gr->set_flag(grund_t::dirty);
		}
		else {
			marker->set_flag(obj_t::not_on_map);
		}
		// Has to come before the test below: until it is deleted the marker counts as an object
		// and would keep its temporary ground alive.
		delete marker;
		// Previews put markers where no ground exists on temporary tunnel or
		// elevated grounds; they go again with their last marker. A ground
		// that still holds an object keeps it: deleting the ground would
		// delete a marker this list still holds.
		if(gr && (gr->get_typ() == grund_t::tunnelboden || gr->get_typ() == grund_t::monorailboden) &&
			!gr->hat_wege() && !gr->suche_obj(obj_t::leitung) && gr->obj_count() == 0) {
			// gr is not null here, so lookup_ground() found a world and welt needs no test. The
			// tile must give up the ground before the delete, or it would keep a dangling pointer.
			planquadrat_t *plan = welt->access(pos.get_2d());
			plan->boden_entfernen(gr);
			delete gr;
			KEL_ASSERT(!lookup_ground(pos), "temporary preview ground removed");
		}
	}
	window_services().show_static_tooltip(nullptr);
}


void two_click_tool_t::remove_preview_of_selected_tool()
{
	const karte_t *welt = karte_t::world;
	if(!welt) {
		return;
	}
	// The cast gives null for tools of other kinds. cleanup(false) drops only the preview, so a
	// start the player has already set stays in force.
	two_click_tool_t *selected = dynamic_cast<two_click_tool_t *>(welt->get_tool(welt->get_active_player_nr()));
	if(selected && selected->remove_preview_necessary()) {
		selected->cleanup(false);
	}
}


const char *two_click_tool_t::work(player_t *player, koord3d pos)
{
	if(!first_click && start_marker) {
		// The map may have been rotated meanwhile.
		start = start_marker->get_pos();
	}
	// The start had to be read from the marker before this deletes it. Cleaning up ahead of the
	// check also keeps preview objects and temporary grounds out of the test and the work.
	cleanup(true);
	if(!first_click && karte_t::world && !karte_t::world->is_within_grid_limits(start.get_2d())) {
		// A second click acts on everything between both ends: a start
		// off the map would reach far beyond it.
		dbg->warning("two_click_tool_t::work", "start %s is off the map", start.get_str());
		init(player);
		return "";
	}

	const char *error = "";
	// The result is a set of bits: 0 refuses the position, POS_VALID_SINGLE allows work at this
	// one position and POS_VALID_ENDPOINT allows it as an end of a pair.
	const uint8 valid = is_valid_pos(player, pos, error, first_click ? koord3d::invalid : start);
	dbg->message("two_click_tool_t::work", "Position %s valid=%d", pos.get_str(), valid);
	const bool ctrl = (flags & TOOL_FLAG_CTRL) != 0;

	// A refused position ends the whole operation, even on the second click: the start is lost and
	// the modifiers are cleared. A null error becomes an empty string, so a refusal never returns
	// null.
	if(valid == 0) {
		if(!error) {
			error = "";
		}
		flags &= (uint8) ~(TOOL_FLAG_SHIFT | TOOL_FLAG_CTRL);
		init(player);
		return error;
	}

	if(first_click) {
		if(one_click_mode) {
			dbg->message("two_click_tool_t::work", "Call tool at %s", pos.get_str());
			return do_work(player, pos, koord3d::invalid);
		}
		// Decides whether the click opens a pair. With only POS_VALID_ENDPOINT it does; with only
		// POS_VALID_SINGLE the work is done at once; with both the work is done at once unless
		// ctrl is held, which asks for a second click.
		if((valid & POS_VALID_SINGLE) == 0 || ((valid & POS_VALID_ENDPOINT) && ctrl)) {
			dbg->message("two_click_tool_t::work", "Setting start to %s", pos.get_str());
			start_at(pos);
			return error;
		}
		dbg->message("two_click_tool_t::work", "Call tool at %s", pos.get_str());
		return do_work(player, pos, koord3d::invalid);
	}

	// A second click that is valid but no endpoint does no work, yet it still ends the operation.
	// do_work() must run before init(), which clears start.
	if(valid & POS_VALID_ENDPOINT) {
		dbg->message("two_click_tool_t::work", "Setting end to %s", pos.get_str());
		error = do_work(player, start, pos);
	}
	flags &= (uint8) ~(TOOL_FLAG_SHIFT | TOOL_FLAG_CTRL);
	init(player);
	return error;
}


const char *two_click_tool_t::move(player_t *player, uint16 button_state, koord3d pos)
{
	dbg->message("two_click_tool_t::move", "Button: %d, Pos: %s", button_state, pos.get_str());
	if(button_state == 0) {
		return "";
	}
	if(pos == start) {
		// Back on the start: the tool begins anew.
		const uint16 nr = get_id();
		// The static_cast depends on both ids belonging to classes derived from tool_build_way_t,
		// whose init() takes a second argument. Another id may join only if its class derives from
		// it too.
		if(nr == (GENERAL_TOOL | TOOL_BUILD_WAY) || nr == (GENERAL_TOOL | TOOL_BUILD_CITYROAD)) {
			static_cast<tool_build_way_t *>(this)->init(player, true);
		}
		else {
			init(player);
		}
	}

	const char *error = nullptr;
	// If the pointer is back on the start, init() of this class has just made start invalid. Such
	// a move skips this branch and sets the start anew below, at the same position.
	if(start != koord3d::invalid) {
		// Removes the previous preview but keeps the start marker, which is read next. Without
		// this each move would add its markers to the last ones.
		cleanup(false);
		if(start_marker) {
			start = start_marker->get_pos();
		}
		const uint8 valid = is_valid_pos(player, pos, error, start);
		// error begins as null here, unlike in work(), so a text set by is_valid_pos() stops the
		// preview even at a valid position.
		if(valid == 0 || error) {
			return error;
		}
		if(valid & POS_VALID_ENDPOINT) {
			set_pointer(1);
			mark_tiles(player, start, pos);
			set_pointer(0);
		}
		return "";
	}

	cleanup(true);
	const uint8 valid = is_valid_pos(player, pos, error, koord3d::invalid);
	if(valid == 0 || error) {
		return error;
	}
	// A drag can set the start without work(), but only where an endpoint is allowed. The next
	// move to another position then previews from here.
	if(valid & POS_VALID_ENDPOINT) {
		start_at(pos);
	}
	return "";
}


image_id two_click_tool_t::get_marker_image()
{
	const skin_desc_t *skin = skinverwaltung_t::bauigelsymbol;
	if(!skin || skin->get_count() == 0) {
		return NO_IMAGE;
	}
	return skin->get_image_id(0);
}


const char *two_click_kartenboden_tool_t::check_pos(player_t *, koord3d pos)
{
	const grund_t *gr = lookup_surface(pos.get_2d());
	if(!gr) {
		return nullptr;
	}
	return is_visible_in_underground_view(gr) ? nullptr : "";
}


zeiger_t *new_ground_marker(grund_t *gr, player_t *player)
{
	const slope_t::type s = gr->get_grund_hang();
	const slope_t::type w = gr->get_weg_hang();
	// the higher of both at each corner, as base-3 digits
	int c[4];
	// f runs through 1, 3, 9 and 27 to pick one corner digit each time. For s = 4 the digits are
	// 1, 1, 0, 0 and for w = 9 they are 0, 0, 1, 0, so c becomes 1, 1, 1, 0.
	for(int i = 0, f = 1; i < 4; i++, f *= 3) {
		c[i] = std::max((s / f) % 3, (w / f) % 3);
	}
	const ground_desc_t *skin = ground_desc_t::marker;
	zeiger_t *marker = new zeiger_t(gr->get_pos(), player);
	// Depends on the ground slope alone; % 27 drops the highest digit, so the index is 0 to 26. In
	// the example it is 4.
	marker->set_foreground_image(skin ? skin->get_image_id(s % 27, 0) : NO_IMAGE);
	// These images start at 27 and are chosen by three of the four corners, without c[1]. The
	// example gives 27 + 0 + 3 + 1 = 31.
	marker->set_image(skin ? skin->get_image_id((uint16)(27 + 9 * c[3] + 3 * c[2] + c[0]), 0) : NO_IMAGE);
	gr->obj_add(marker);
	marker->mark_image_dirty(marker->get_image(), 0);
	return marker;
}


// Descriptor tools go behind the numbered ones, so init_menu() must have filled general_tool
// before, or its indexes would no longer equal the tool numbers. The registry then owns the tool.
// name is kept as a pointer, so its text must live as long as the tool uses it.
void tool_t::add_descriptor_tool(tool_t *tool, const skin_desc_t *cursor, const char *name)
{
	tool->icon = cursor->get_image_id(1);
	tool->cursor = cursor->get_image_id(0);
	tool->default_param = name;
	general_tool.append(tool);
}


// Gives the ground only if it carries the wanted way and the player may delete that way; null
// covers every other case, a missing ground included. world must not be null.
grund_t *tool_intern_koord_to_weg_grund(player_t *player, karte_t *world, koord3d pos, waytype_t wt)
{
	grund_t *gr = world->lookup(pos);
	if(!gr) {
		return nullptr;
	}
	obj_t *obj = nullptr;
	// A tram line is a way of type track_wt whose descriptor has the style type_tram. Track of
	// another style gives null for tram_wt.
	if(wt == tram_wt) {
		weg_t *track = gr->get_weg(track_wt);
		if(track && track->get_desc() && track->get_desc()->get_styp() == type_tram) {
			obj = track;
		}
	}
	else if(wt == powerline_wt) {
		obj = gr->suche_obj(obj_t::leitung);
	}
	else {
		obj = gr->get_weg(wt);
	}
	return obj && obj->is_deletable(player) == nullptr ? gr : nullptr;
}

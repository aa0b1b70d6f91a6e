#include "schedule_list.h"

uint8 schedule_list_gui_t::selected_tab[MAX_PLAYER_COUNT] = {};
linehandle_t schedule_list_gui_t::selected_line[MAX_PLAYER_COUNT][LINE_TYPES];


void schedule_list_gui_t::remember_line(uint8 player_nr, uint8 tab_type, linehandle_t line)
{
	if(player_nr >= MAX_PLAYER_COUNT || tab_type >= LINE_TYPES) {
		return;
	}
	selected_line[player_nr][tab_type] = line;
	selected_line[player_nr][0] = line;
}


linehandle_t schedule_list_gui_t::get_selected_line(uint8 player_nr, uint8 line_type)
{
	if(player_nr >= MAX_PLAYER_COUNT || line_type >= LINE_TYPES) {
		return linehandle_t();
	}
	const linehandle_t line = selected_line[player_nr][line_type];
	return line.is_bound() ? line : linehandle_t();
}


void schedule_list_gui_t::reset()
{
	for(uint8 p = 0; p < MAX_PLAYER_COUNT; p++) {
		selected_tab[p] = 0;
		for(uint8 t = 0; t < LINE_TYPES; t++) {
			selected_line[p][t] = linehandle_t();
		}
	}
}

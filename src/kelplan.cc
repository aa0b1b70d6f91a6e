// A map square: its grounds and the list of stops whose catchment covers it.

#include "kelplan.h"

#include <stdlib.h>

#include "boden/grund.h"
#include "utils/log.h"


planquadrat_t::~planquadrat_t()
{
	if(ground_size <= 1) {
		delete data.one;
	}
	else {
		// From the last ground to the first.
		for(uint8 i = ground_size; i-- > 0;) {
			delete data.some[i];
		}
		delete[] data.some;
	}
	delete[] halt_list;
}


void swap(planquadrat_t &a, planquadrat_t &b)
{
	std::swap(a.halt_list, b.halt_list);
	std::swap(a.ground_size, b.ground_size);
	std::swap(a.halt_list_count, b.halt_list_count);
	std::swap(a.climate_data, b.climate_data);
	std::swap(a.data, b.data);
}


bool planquadrat_t::is_connected(halthandle_t halt) const
{
	for(uint8 i = 0; i < halt_list_count; i++) {
		if(halt_list[i] == halt) {
			return true;
		}
	}
	return false;
}


void planquadrat_t::add_to_haltlist(halthandle_t halt, bool unsorted)
{
	if(!halt.is_bound()) {
		return;
	}
	if(unsorted && is_connected(halt)) {
		return;
	}
	if(!unsorted) {
		remove_from_list(halt);
	}
	if(halt_list_count == 255) {
		dbg->error("planquadrat_t::add_to_haltlist()", "too many stops cover one tile");
		return;
	}
	uint8 at = halt_list_count;
	const grund_t *gr = get_kartenboden();
	if(!unsorted && gr) {
		const koord here(gr->get_pos().x, gr->get_pos().y);
		auto distance = [&here](halthandle_t h) {
			const koord p = h->get_next_pos(here);
			return abs(p.x - here.x) + abs(p.y - here.y);
		};
		const sint32 d = distance(halt);
		for(uint8 i = 0; i < halt_list_count; i++) {
			if(distance(halt_list[i]) > d) {
				at = i;
				break;
			}
		}
	}
	if(halt_list_count % 4 == 0) {
		halthandle_t *grown = new halthandle_t[halt_list_count + 4];
		for(uint8 i = 0; i < halt_list_count; i++) {
			grown[i] = halt_list[i];
		}
		delete[] halt_list;
		halt_list = grown;
	}
	for(uint8 i = halt_list_count; i > at; i--) {
		halt_list[i] = halt_list[i - 1];
	}
	halt_list[at] = halt;
	halt_list_count++;
}


bool planquadrat_t::remove_from_list(halthandle_t halt)
{
	for(uint8 i = 0; i < halt_list_count; i++) {
		if(halt_list[i] == halt) {
			for(uint8 j = i + 1; j < halt_list_count; j++) {
				halt_list[j - 1] = halt_list[j];
			}
			halt_list_count--;
			halt_list[halt_list_count] = halthandle_t();
			return true;
		}
	}
	return false;
}


void planquadrat_t::remove_from_haltlist(halthandle_t halt)
{
	// A stop that still covers the tile by another of its tiles is entered
	// again at its new distance once stops own grounds on the map.
	remove_from_list(halt);
}


grund_t *planquadrat_t::get_boden_in_hoehe(sint16 z) const
{
	for(uint8 i = 0; i < ground_size; i++) {
		grund_t *gr = get_boden_bei(i);
		if(gr->get_hoehe() == z) {
			return gr;
		}
	}
	return nullptr;
}


grund_t *planquadrat_t::get_boden_von_obj(const obj_t *obj) const
{
	for(uint8 i = 0; i < ground_size; i++) {
		grund_t *gr = get_boden_bei(i);
		if(gr->obj_ist_da(obj)) {
			return gr;
		}
	}
	return nullptr;
}


void planquadrat_t::kartenboden_setzen(grund_t *gr)
{
	if(gr == nullptr) {
		dbg->fatal("planquadrat_t::kartenboden_setzen()", "assertion \"bd\" failed");
	}
	grund_t *old = get_kartenboden();
	if(ground_size <= 1) {
		data.one = gr;
		ground_size = 1;
	}
	else {
		data.some[0] = gr;
	}
	gr->set_flag(grund_t::is_kartenboden);
	if(old) {
		if(old->get_flag(grund_t::has_text)) {
			gr->set_flag(grund_t::has_text);
		}
		while(obj_t *obj = old->obj_liste().remove_last()) {
			gr->obj_add(obj);
		}
		delete old;
	}
}


void planquadrat_t::boden_hinzufuegen(grund_t *gr)
{
	if(gr->ist_karten_boden()) {
		dbg->fatal("planquadrat_t::boden_hinzufuegen()", "assertion \"!bd->ist_karten_boden()\" failed");
	}
	if(ground_size == 0) {
		data.one = gr;
		ground_size = 1;
		return;
	}
	uint8 at = ground_size;
	for(uint8 i = ground_size == 1 ? 0 : 1; i < ground_size; i++) {
		const grund_t *here = get_boden_bei(i);
		if(here->get_hoehe() == gr->get_hoehe()) {
			dbg->message("planquadrat_t::boden_hinzufuegen()", "addition ground at (%i,%i,%i) will be ignored!",
				gr->get_pos().x, gr->get_pos().y, gr->get_pos().z);
			return;
		}
		if(i > 0 && here->get_hoehe() > gr->get_hoehe()) {
			at = i;
			break;
		}
	}
	if(ground_size == 1) {
		at = 1;
	}
	grund_t **grown = new grund_t *[ground_size + 1];
	for(uint8 i = 0, j = 0; i <= ground_size; i++) {
		grown[i] = i == at ? gr : get_boden_bei(j++);
	}
	if(ground_size > 1) {
		delete[] data.some;
	}
	data.some = grown;
	ground_size++;
}

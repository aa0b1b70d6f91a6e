// The sites of the cities of a new map or of the new part of an enlarged
// one: free 5 x 5 areas where a first townhall can stand, at least the
// minimum city distance apart.

#include "kelcity.h"

#include <stdlib.h>

#include <vector>

#include "kelworld.h"
#include "bauer/hausbauer.h"
#include "descriptor/building_desc.h"
#include "tpl/slist_tpl.h"
#include "tpl/weighted_vector_tpl.h"
#include "utils/kelrandom.h"
#include "utils/log.h"


vector_tpl<koord> *stadt_t::random_place(sint32 count, sint16 old_x, sint16 old_y)
{
	karte_t *welt = karte_t::world;
	vector_tpl<koord> *result = new vector_tpl<koord>(count > 0 ? (uint32)count : 0);
	if(welt == nullptr || count <= 0) {
		return result;
	}
	const settings_t &s = welt->get_settings();
	const uint16 month = welt->get_timeline_year_month();

	uint8 climates = 0;
	for(int c = 0; c < MAX_CLIMATES; c++) {
		if(hausbauer_t::get_special(0, building_desc_t::townhall, month, false, (climate)c)) {
			climates = (uint8)(climates | (1 << c));
		}
	}
	dbg->message("karte_t::init()", "get random places in climates %x", climates);
	if(climates == 0) {
		return result;
	}

	slist_tpl<koord> *places = welt->find_squares(5, 5, (climate_bits)climates, old_x, old_y);
	dbg->message("karte_t::init()", "found %i places", (int)places->get_count());

	// A distance below 2 would give cells of no tiles; such a distance keeps
	// cities only off each other's site.
	const sint32 d = s.get_minimum_city_distance() < 2 ? 2 : (sint32)s.get_minimum_city_distance();
	const sint32 w = welt->get_size().x;
	const sint32 h = welt->get_size().y;
	const sint32 cand_w = w * 2 / d + 1;
	const sint32 cand_h = h * 2 / d + 1;
	const sint32 city_w = w / d + 1;
	const sint32 city_h = h / d + 1;
	std::vector<std::vector<koord>> candidates((size_t)cand_w * (size_t)cand_h);
	std::vector<std::vector<koord>> chosen((size_t)city_w * (size_t)city_h);
	for(const koord &k : *places) {
		candidates[(size_t)(k.y * 2 / d) * cand_w + (size_t)(k.x * 2 / d)].push_back(k);
	}
	delete places;

	// The cells with candidates, each weighted by its number of candidates.
	weighted_vector_tpl<uint32> cells;
	for(sint32 x = 0; x < cand_w; x++) {
		for(sint32 y = 0; y < cand_h; y++) {
			const uint32 i = (uint32)(y * cand_w + x);
			if(!candidates[i].empty()) {
				cells.append(i, (uint32)candidates[i].size());
			}
		}
	}

	for(sint32 n = 0; n < count; n++) {
		bool placed = false;
		while(!placed) {
			if(cells.empty()) {
				if(n + 1 < count) {
					dbg->warning("stadt_t::random_place()", "Not enough places found!");
				}
				return result;
			}
			// Draw a cell by weight; it leaves the list and comes back at the
			// end while it still has candidates.
			const uint32 k = kelrand(cells.get_sum_weight());
			const uint32 cell = cells.at_weight(k);
			cells.remove(cell);
			std::vector<koord> &list = candidates[cell];
			const uint32 pick = kelrand((uint32)list.size());
			const koord c = list[pick];

			const sint32 cx = c.x / d, cy = c.y / d;
			bool too_close = false;
			for(sint32 yy = cy - 1; yy <= cy + 1 && !too_close; yy++) {
				for(sint32 xx = cx - 1; xx <= cx + 1 && !too_close; xx++) {
					if(xx < 0 || yy < 0 || xx >= city_w || yy >= city_h) {
						continue;
					}
					for(const koord &o : chosen[(size_t)yy * city_w + xx]) {
						if(abs(o.x - c.x) + abs(o.y - c.y) < d) {
							too_close = true;
							break;
						}
					}
				}
			}
			if(too_close) {
				list.erase(list.begin() + pick);
				if(!list.empty()) {
					cells.append(cell, (uint32)list.size());
				}
				continue;
			}
			result->append(c);
			chosen[(size_t)cy * city_w + cx].push_back(c);
			placed = true;
			// The cell is narrower than the distance: it holds no second city.
			if(n + 1 < count && cells.empty()) {
				dbg->warning("stadt_t::random_place()", "Not enough places found!");
				return result;
			}
		}
	}
	return result;
}

// A city's savegame record, the completion of a loaded city, and the
// factories that ask the city for workers and mail.

#include "kelcity.h"

#include <algorithm>
#include <functional>
#include <cinttypes>

#include "kelfab.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "dataobj/loadsave.h"
#include "descriptor/building_desc.h"
#include "obj/gebaeude.h"
#include "tpl/reorder_tpl.h"
#include "utils/log.h"

namespace {

// The history columns of files from 99016 to 120000: no walked columns.
const int COLUMNS_99016[] = {
	stadt_t::HIST_CITIZENS, stadt_t::HIST_GROWTH, stadt_t::HIST_BUILDING, stadt_t::HIST_CITYCARS,
	stadt_t::HIST_PAS_TRANSPORTED, stadt_t::HIST_PAS_GENERATED, stadt_t::HIST_MAIL_TRANSPORTED,
	stadt_t::HIST_MAIL_GENERATED, stadt_t::HIST_GOODS_RECEIVED, stadt_t::HIST_GOODS_NEEDED,
	stadt_t::HIST_POWER_RECEIVED
};
// The history columns of files from 86000 to 99015.
const int COLUMNS_86000[] = {
	stadt_t::HIST_CITIZENS, stadt_t::HIST_GROWTH, stadt_t::HIST_PAS_TRANSPORTED, stadt_t::HIST_PAS_WALKED
};

// Sums of counters from a file wrap as 32-bit numbers do; a corrupt value
// must not make the sum undefined.
sint32 add_wrapping(sint32 a, sint32 b)
{
	return (sint32)((uint32)a + (uint32)b);
}

// The largest citizens, jobs or dwellings count a city record may hold.
constexpr sint32 MAX_CITY_COUNTER = 1 << 28;

// The growth still to come: the city grows by its whole part at its next
// step, one citizen and up to 30 houses each, so no more than the city-size
// tool may give at once.
constexpr sint64 MAX_PENDING_GROWTH = (sint64)100000 << 32;
// The history and the growth snapshots are sums of counts that the months
// add to and subtract from; far beyond any game a file is corrupt.
constexpr sint64 MAX_CITY_FIGURE = (sint64)1 << 62;

void refuse_figure_beyond(sint64 value, sint64 lo, sint64 hi, const char *what)
{
	if(value < lo || value > hi) {
		dbg->fatal("stadt_t::rdwr()", "savegame corrupt: a city %s of %" PRId64, what, value);
	}
}

void skip_longs(loadsave_t *file, int n)
{
	for(int i = 0; i < n; i++) {
		sint32 placeholder = 0;
		file->rdwr_long(placeholder);
	}
}

} // namespace


void stadt_t::rdwr_history(loadsave_t *file)
{
	size_changed();
	const uint32 v = file->get_version();
	if(v < 86000) {
		dbg->message("stadt_t::rdwr()", "is old version: No history!");
		return;
	}
	auto rows = [&](const int *columns, int n) {
		for(sint64(*table)[MAX_CITY_HISTORY] : { history_year, history_month }) {
			for(int row = 0; row < MAX_CITY_HISTORY_ROWS; row++) {
				for(int i = 0; i < n; i++) {
					file->rdwr_longlong(table[row][columns[i]]);
				}
			}
		}
	};
	if(v <= 99015) {
		rows(COLUMNS_86000, (int)(sizeof(COLUMNS_86000) / sizeof(COLUMNS_86000[0])));
		skip_longs(file, 4);
		return;
	}
	if(v <= 120000) {
		rows(COLUMNS_99016, (int)(sizeof(COLUMNS_99016) / sizeof(COLUMNS_99016[0])));
	}
	else {
		int all[MAX_CITY_HISTORY];
		for(int i = 0; i < MAX_CITY_HISTORY; i++) {
			all[i] = i;
		}
		rows(all, MAX_CITY_HISTORY);
	}
	if(file->is_loading()) {
		for(sint64(*table)[MAX_CITY_HISTORY] : { history_year, history_month }) {
			for(int row = 0; row < MAX_CITY_HISTORY_ROWS; row++) {
				for(int col = 0; col < MAX_CITY_HISTORY; col++) {
					refuse_figure_beyond(table[row][col], -MAX_CITY_FIGURE, MAX_CITY_FIGURE, "figure");
				}
			}
		}
	}
	file->rdwr_long(chart_options);
}


void stadt_t::rdwr(loadsave_t *file)
{
	size_changed();
	const uint32 v = file->get_version();
	file->rdwr_str(name);
	pos.rdwr(file);
	sint32 corners[4] = { pos_nw.x, pos_nw.y, pos_se.x, pos_se.y };
	for(sint32 &c : corners) {
		file->rdwr_long(c);
	}
	pos_nw = koord((sint16)corners[0], (sint16)corners[1]);
	pos_se = koord((sint16)corners[2], (sint16)corners[3]);

	sint32 owner_n = karte_t::sp2num(owner);
	file->rdwr_long(owner_n);
	file->rdwr_long(citizens);
	file->rdwr_long(jobs);
	file->rdwr_long(dwellings);
	if(file->is_loading()) {
		// The size of the city is 2 x citizens - jobs - dwellings in 32
		// bits; counters this large belong to no map.
		for(const sint32 counter : { citizens, jobs, dwellings }) {
			if(counter < -MAX_CITY_COUNTER || counter > MAX_CITY_COUNTER) {
				dbg->fatal("stadt_t::rdwr()", "savegame corrupt: a city counter of %d", (int)counter);
			}
		}
		owner = karte_t::world ? karte_t::world->get_player((uint8)(owner_n & 15)) : nullptr;
	}

	if(v >= 112009) {
		file->rdwr_longlong(growth_accumulator);
		if(file->is_loading()) {
			refuse_figure_beyond(growth_accumulator, -MAX_CITY_FIGURE, MAX_PENDING_GROWTH, "growth");
		}
	}
	else if(file->is_loading()) {
		growth_accumulator = 0;
	}
	if(v <= 99017) {
		skip_longs(file, 2);
	}

	if(file->is_loading()) {
		for(int row = 0; row < MAX_CITY_HISTORY_ROWS; row++) {
			for(int col = 0; col < MAX_CITY_HISTORY; col++) {
				history_year[row][col] = history_month[row][col] = 0;
			}
		}
		history_year[0][HIST_CITIZENS] = get_inhabitants();
	}
	rdwr_history(file);

	if(v >= 120001) {
		for(city_growth_factor_t &f : growth_factor_snapshot) {
			file->rdwr_longlong(f.demand);
			file->rdwr_longlong(f.supply);
			if(file->is_loading()) {
				refuse_figure_beyond(f.demand, -MAX_CITY_FIGURE, MAX_CITY_FIGURE, "figure");
				refuse_figure_beyond(f.supply, -MAX_CITY_FIGURE, MAX_CITY_FIGURE, "figure");
			}
		}
	}
	else if(file->is_loading()) {
		const sint64 *m = history_month[0];
		growth_factor_snapshot[0] = city_growth_factor_t{ m[HIST_PAS_GENERATED], m[HIST_PAS_TRANSPORTED] + m[HIST_PAS_WALKED] };
		growth_factor_snapshot[1] = city_growth_factor_t{ m[HIST_MAIL_GENERATED], m[HIST_MAIL_TRANSPORTED] + m[HIST_MAIL_WALKED] };
		growth_factor_snapshot[2] = city_growth_factor_t{ m[HIST_GOODS_NEEDED], m[HIST_GOODS_RECEIVED] };
	}
	if(v == 99015) {
		skip_longs(file, 2);
	}

	if(v >= 102002) {
		file->rdwr_bool(citygrowth_enabled);
		if(v >= 102003) {
			townhall_road.rdwr(file);
		}
		else if(file->is_loading()) {
			townhall_road = koord::invalid;
		}
	}
	else if(file->is_loading()) {
		citygrowth_enabled = true;
		townhall_road = koord::invalid;
	}

	if(v >= 110005) {
		target_factories_pax.rdwr(file);
		target_factories_mail.rdwr(file);
	}

	// Where the passenger and growth steps stand, so that a loaded city
	// goes on with the building it would have served next. Older files
	// start both afresh at the first building.
	settle_idle();
	if(file->get_branch_version() >= 19) {
		file->rdwr_long(step_index);
		file->rdwr_long(next_step);
		file->rdwr_long(next_growth_step);
	}
	else if(file->is_loading()) {
		step_index = 0;
		next_step = 0;
		next_growth_step = 0;
	}
	refresh_idle_left();
	mark_loop();

	// The order of the building list and the weights of the target cities:
	// the passenger step serves the buildings by index and the draws pick
	// by weight, so a loaded city must keep both as they were. Older files
	// get the list in position order and the weights of the current sizes.
	loaded_building_order.clear();
	loaded_target_weights.clear();
	target_weights_loaded = false;
	if(file->get_branch_version() >= 20) {
		const sint64 squares = karte_t::world ? (sint64)karte_t::world->get_size().x * karte_t::world->get_size().y : 0;
		uint32 n = buildings.get_count();
		file->rdwr_long(n);
		if(file->is_loading() && (sint64)n > squares) {
			dbg->fatal("stadt_t::rdwr()", "savegame corrupt: a city of %u building tiles", (unsigned)n);
		}
		for(uint32 i = 0; i < n; i++) {
			koord k = file->is_saving() && buildings[i] ? buildings[i]->get_pos().get_2d() : koord::invalid;
			k.rdwr(file);
			if(file->is_loading()) {
				if(file->had_short_read()) {
					break;
				}
				loaded_building_order.append(k);
			}
		}
		uint32 targets = target_cities.get_count();
		file->rdwr_long(targets);
		if(file->is_loading() && (sint64)targets > squares) {
			dbg->fatal("stadt_t::rdwr()", "savegame corrupt: a city of %u target cities", (unsigned)targets);
		}
		for(uint32 i = 0; i < targets; i++) {
			uint32 weight = file->is_saving() ? target_cities.weight_of(i) : 0;
			file->rdwr_long(weight);
			if(file->is_loading()) {
				if(file->had_short_read()) {
					break;
				}
				loaded_target_weights.append(weight);
			}
		}
		target_weights_loaded = file->is_loading();
	}

	// The target attractions in list order with their weights, and the
	// centre they were weighed from: a loaded city draws its tourists'
	// destinations from the same list and weighs them afresh only when the
	// unbroken city would.
	loaded_target_attractions.clear();
	target_attractions_loaded = false;
	if(file->get_branch_version() >= 21) {
		const sint64 squares = karte_t::world ? (sint64)karte_t::world->get_size().x * karte_t::world->get_size().y : 0;
		koord centre = last_center;
		centre.rdwr(file);
		uint32 n = target_attractions.get_count();
		file->rdwr_long(n);
		if(file->is_loading() && (sint64)n > squares) {
			dbg->fatal("stadt_t::rdwr()", "savegame corrupt: a city of %u target attractions", (unsigned)n);
		}
		for(uint32 i = 0; i < n; i++) {
			koord3d pos = file->is_saving() && target_attractions[i] ? target_attractions[i]->get_pos() : koord3d::invalid;
			pos.rdwr(file);
			uint32 weight = file->is_saving() ? target_attractions.weight_of(i) : 0;
			file->rdwr_long(weight);
			if(file->is_loading()) {
				if(file->had_short_read()) {
					break;
				}
				loaded_target_attractions.append({ pos, weight });
			}
		}
		if(file->is_loading()) {
			loaded_center = centre;
			target_attractions_loaded = !file->had_short_read();
		}
	}

	if(file->is_loading()) {
		dbg->message("stadt_t::rdwr()", "borders (%i,%i) -> (%i,%i)", pos_nw.x, pos_nw.y, pos_se.x, pos_se.y);
		recalc_city_size();
	}
}


void stadt_t::finish_rd()
{
	size_changed();
	// The buildings joined in position order; the file's order comes back.
	// Tiles the file does not name (or names twice) keep their order
	// behind the named ones.
	if(!loaded_building_order.empty()) {
		const auto key = [](koord k) { return (uint32)(uint16)k.y << 16 | (uint16)k.x; };
		vector_tpl<uint32> keys(loaded_building_order.get_count());
		for(const koord k : loaded_building_order) {
			keys.append(key(k));
		}
		reorder_by_keys(buildings, keys, [&](gebaeude_t *gb, uint32 &k) {
			if(!gb) {
				return false;
			}
			k = key(gb->get_pos().get_2d());
			return true;
		});
		loaded_building_order.clear();
	}
	building_draw.invalidate();

	if(name.c_str() == nullptr || *name.c_str() == 0) {
		set_name("kelcity");
	}
	if(!has_townhall) {
		// Building a new townhall is part of the city's growth; until it
		// stands the city grows without one.
		dbg->warning("stadt_t::finish_rd()", "City %s has no valid townhall after loading the savegame, try to build a new one.", get_name());
	}
	init_pax_destinations();
	const uint64 divisor = 4 * (uint64)buildings.get_count() + 1;
	step_interval = divisor >= (1u << 19) ? 1 : (uint32)((1u << 19) / divisor);

	if(townhall_road == koord::invalid && karte_t::world) {
		const planquadrat_t *plan = karte_t::world->access(pos);
		const grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
		const gebaeude_t *gb = gr ? static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude)) : nullptr;
		if(gb && gb->get_tile() && gb->get_tile()->get_desc()->is_townhall()) {
			const building_tile_desc_t *tile = gb->get_tile();
			const koord size = tile->get_desc()->get_size(tile->get_layout());
			switch(tile->get_layout()) {
				case 0: townhall_road = pos + koord(0, size.y); break;
				case 1: townhall_road = pos + koord(size.x, 0); break;
				case 2: townhall_road = pos + koord(0, -1); break;
				case 3: townhall_road = pos + koord(-1, 0); break;
				default: break;
			}
		}
	}
	recalc_city_size();
	// The steps wait no longer than the interval the next step will use: a
	// larger count from a damaged file would step the city thousands of
	// times in one frame. (The interval set above is the shorter one of the
	// loading pass; a city saved just before its step must keep its time.)
	settle_idle();
	next_step = std::min(next_step, passenger_step_interval());
	next_growth_step = std::min(next_growth_step, GROWTH_STEP_TICKS);
	refresh_idle_left();
	mark_loop();
	target_factories_pax.resolve_factories();
	target_factories_mail.resolve_factories();
}


void stadt_t::factory_entry_t::rdwr(loadsave_t *file)
{
	if(file->is_saving() && factory) {
		factory_pos = factory->get_pos().get_2d();
	}
	factory_pos.rdwr(file);
	file->rdwr_long(demand);
	file->rdwr_long(supply);
	file->rdwr_long(remaining);
	if(file->is_loading()) {
		factory = nullptr;
	}
}


bool stadt_t::factory_entry_t::resolve_factory()
{
	factory = fabrik_t::get_fab(factory_pos);
	return factory != nullptr;
}


const stadt_t::factory_entry_t *stadt_t::factory_set_t::get_entry(const fabrik_t *factory) const
{
	for(const factory_entry_t &e : entries) {
		if(e.factory == factory) {
			return &e;
		}
	}
	return nullptr;
}


void stadt_t::factory_set_t::update_factory(fabrik_t *factory, sint32 demand)
{
	mark_ratio_stale();
	for(factory_entry_t &e : entries) {
		if(e.factory == factory) {
			total_demand = add_wrapping(total_demand, demand - e.demand);
			e.demand = demand;
			return;
		}
	}
	factory_entry_t e;
	e.factory = factory;
	e.factory_pos = factory ? factory->get_pos().get_2d() : koord::invalid;
	e.demand = demand;
	entries.append(e);
	total_demand = add_wrapping(total_demand, demand);
}


void stadt_t::factory_set_t::remove_factory(fabrik_t *factory)
{
	for(uint32 i = 0; i < entries.get_count(); i++) {
		if(entries[i].factory == factory) {
			total_demand = add_wrapping(total_demand, -entries[i].demand);
			total_remaining = add_wrapping(total_remaining, -entries[i].remaining);
			entries.remove_at(i);
			mark_ratio_stale();
			return;
		}
	}
}


void stadt_t::factory_set_t::rdwr(loadsave_t *file)
{
	uint32 count = entries.get_count();
	file->rdwr_long(count);
	if(file->is_loading()) {
		// Every entry takes at least 16 bytes: a count beyond what the file
		// can hold stops at its end rather than filling memory first.
		if(count > MAX_ENTRIES) {
			dbg->fatal("stadt_t::factory_set_t::rdwr()", "savegame corrupt: %u factories ask one city", (unsigned)count);
		}
		entries.clear();
		total_demand = 0;
		total_remaining = 0;
		for(uint32 i = 0; i < count; i++) {
			factory_entry_t e;
			e.rdwr(file);
			if(file->had_short_read()) {
				dbg->fatal("stadt_t::factory_set_t::rdwr()", "savegame corrupt: the factories of a city end early");
			}
			total_demand = add_wrapping(total_demand, e.demand);
			total_remaining = add_wrapping(total_remaining, e.remaining);
			entries.append(e);
		}
		mark_ratio_stale();
	}
	else {
		for(factory_entry_t &e : entries) {
			e.rdwr(file);
		}
	}
	file->rdwr_long(total_supply);
}


void stadt_t::factory_set_t::resolve_factories()
{
	for(uint32 i = 0; i < entries.get_count();) {
		if(entries[i].resolve_factory()) {
			i++;
		}
		else {
			// The factory went between saving and loading; the entries before
			// this one all have theirs, so this is the first without.
			remove_factory(nullptr);
		}
	}
}


bool stadt_t::restore_target_cities()
{
	const bool loaded = target_weights_loaded;
	target_weights_loaded = false;
	const vector_tpl<uint32> weights = std::move(loaded_target_weights);
	loaded_target_weights.clear();
	if(!loaded || karte_t::world == nullptr || weights.get_count() != karte_t::world->get_cities().get_count()) {
		return false;
	}
	// Weights whose sum a list cannot hold come from a damaged file.
	uint64 sum = 0;
	for(const uint32 w : weights) {
		sum += w;
	}
	if(sum > 0xFFFFFFFFu) {
		return false;
	}
	target_cities.clear();
	target_city_draw.invalidate();
	uint32 i = 0;
	for(stadt_t *c : karte_t::world->get_cities()) {
		target_cities.append(c, weights[i++]);
	}
	return true;
}


bool stadt_t::restore_target_attractions(const std::function<gebaeude_t *(koord3d)> &find)
{
	const bool loaded = target_attractions_loaded;
	target_attractions_loaded = false;
	const vector_tpl<loaded_attraction_t> entries = std::move(loaded_target_attractions);
	loaded_target_attractions.clear();
	if(!loaded || karte_t::world == nullptr || entries.get_count() != karte_t::world->get_attractions().get_count()) {
		return false;
	}
	// Every attraction of the world once, and weights whose sum a list can
	// hold; anything else comes from a damaged file.
	uint64 sum = 0;
	weighted_vector_tpl<gebaeude_t *> restored(entries.get_count());
	for(const loaded_attraction_t &e : entries) {
		gebaeude_t *gb = find(e.pos);
		sum += e.weight;
		if(gb == nullptr || restored.is_contained(gb) || sum > 0xFFFFFFFFu) {
			return false;
		}
		restored.append(gb, e.weight);
	}
	target_attractions = std::move(restored);
	last_center = loaded_center;
	return true;
}

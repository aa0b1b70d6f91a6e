#ifndef KELCITY_H
#define KELCITY_H

#include "keltypes.h"
#include "dataobj/koord.h"
#include "tpl/weighted_vector_tpl.h"
#include "utils/plainstring.h"

class gebaeude_t;
class player_t;

// A city: its buildings, roads, citizens and the rules by which it grows.
class stadt_t
{
public:
	// How much more a city prefers a building that shares cluster bits with
	// its neighbours (and how much less one that does not); from the city
	// rules.
	static sint32 cluster_factor;
	// Buildings per 100 squares of the bounds above which the bounds carry a
	// margin; from the city rules.
	static sint32 minimum_building_density;

	// Founds a city of a company at its townhall position pos (inside the
	// map) that shall grow to `citizens`. It is not yet entered in the world
	// (karte_t::add_city).
	stadt_t(player_t *player, koord pos, sint32 citizens);
	~stadt_t();

	stadt_t(const stadt_t &) = delete;
	stadt_t &operator=(const stadt_t &) = delete;

	// The name; empty while the city has none.
	const char *get_name() const { return name.c_str() ? name.c_str() : ""; }
	void set_name(const char *new_name);

	player_t *get_owner() const { return owner; }
	// The townhall position, the city centre.
	koord get_pos() const { return pos; }
	// The corners of the city's bounds.
	koord get_pos_nw() const { return pos_nw; }
	koord get_pos_se() const { return pos_se; }
	// The bounds' centre, each half rounded towards zero.
	koord get_center() const;

	// The size of the city, which the world and the windows show.
	sint32 get_inhabitants() const;

	// Columns of the city's current-month and current-year history.
	enum city_history_t {
		HIST_CITIZENS = 0,
		HIST_GROWTH,
		HIST_BUILDING,
		HIST_CITYCARS,
		HIST_PAS_TRANSPORTED,
		HIST_PAS_GENERATED,
		HIST_MAIL_TRANSPORTED,
		HIST_MAIL_GENERATED,
		HIST_GOODS_RECEIVED,
		HIST_GOODS_NEEDED,
		HIST_POWER_RECEIVED,
		HIST_POWER_NEEDED,
		MAX_CITY_HISTORY
	};
	// The current month's (year's) figure of a column.
	sint64 get_current_month_value(city_history_t col) const { return history_month[col]; }
	sint64 get_current_year_value(city_history_t col) const { return history_year[col]; }
	// Adds to the current month and year of a column.
	void book(sint64 amount, city_history_t col) { history_month[col] += amount; history_year[col] += amount; }

	// The simulation step and the month change.
	void step(uint32 /*delta_t*/) {}
	void new_month(bool /*recalc_destinations*/) {}

	// Widens the bounds to a position that now belongs to the city.
	void pruefe_grenzen(koord p);

	// The cities this city's passengers travel to, weighted by size and
	// nearness.
	const weighted_vector_tpl<stadt_t *> &get_target_cities() const { return target_cities; }
	void add_target_city(stadt_t *city);
	void remove_target_city(stadt_t *city);
	// Empties the list and adds every city of the world.
	void recalc_target_cities();
	// Empties the list of attractions passengers travel to and adds every
	// attraction of the world.
	void recalc_target_attractions();
	const weighted_vector_tpl<gebaeude_t *> &get_target_attractions() const { return target_attractions; }
	// Adds an attraction, weighted by its passengers and nearness.
	void add_target_attraction(gebaeude_t *attraction);
	void remove_target_attraction(gebaeude_t *attraction);

	// Enters every tile of the building that `gb` belongs to (as found
	// around it on the map), each weighted by the building's level + 1, and
	// links them to this city. Ordered (while loading) keeps the list in
	// position order and leaves the bounds alone; otherwise the bounds grow
	// to the building. Null is ignored.
	void add_gebaeude_to_stadt(const gebaeude_t *gb, bool ordered = false);
	// Takes one tile out, unlinks it and recomputes the bounds.
	void remove_gebaeude_from_stadt(gebaeude_t *gb);
	const weighted_vector_tpl<gebaeude_t *> &get_buildings() const { return buildings; }
	bool get_has_townhall() const { return has_townhall; }

	void open_info_window();

	// A quarter turn of the map: (x, y) becomes (y_size - y, x).
	void rotate90(sint16 y_size);

private:
	// Recomputes the bounds from all building tiles.
	void recalc_city_size();
	void clamp_bounds();
	bool dense_enough(sint64 area) const;

	player_t *owner;
	plainstring name;
	sint64 history_month[MAX_CITY_HISTORY] = {};
	sint64 history_year[MAX_CITY_HISTORY] = {};
	// Every building tile, weighted by its building's level + 1.
	weighted_vector_tpl<gebaeude_t *> buildings;
	koord pos;
	koord pos_nw;
	koord pos_se;
	koord last_center;
	bool bounds_with_margin;
	bool has_townhall = false;
	sint32 citizens;
	sint32 jobs;
	sint32 dwellings;
	weighted_vector_tpl<stadt_t *> target_cities;
	weighted_vector_tpl<gebaeude_t *> target_attractions;
};

#endif

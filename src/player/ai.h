#ifndef PLAYER_AI_H
#define PLAYER_AI_H

// The base of every computer company: the kinds of vehicles it may use, how
// fast it builds, and the searches and building steps its kinds share. A
// kind of AI may refuse a kind of vehicle; its setter then leaves the flag as
// it was.
//
// Everything here runs inside the simulation step on every instance of a
// network game: the searches visit tiles in a fixed order and keep the first
// site found at the smallest distance, and nothing draws random numbers of
// its own, so all instances agree.

#include <cstdlib>

#include "kelplay.h"
#include "../kelhalt.h"
#include "../finder/placefinder.h"

class goods_desc_t;
class vehicle_desc_t;
class way_desc_t;

class ai_t : public player_t
{
public:
	// The general tools the computer companies run.
	enum { TOOL_NR_REMOVER = 1, TOOL_NR_STATION = 19, TOOL_NR_DEPOT = 21, TOOL_NR_HEADQUARTER = 27 };

	// The first version whose computer company records have their own tag
	// and fields, and the first whose base record holds the switches.
	static constexpr uint32 OWN_RECORD_VERSION = 102002;
	static constexpr uint32 BASE_SWITCHES_VERSION = 111001;
	// The world's step count, the clock the companies pace their building by.
	static sint64 step_counter();

	explicit ai_t(uint8 nr);

	// A convoy without a route is removed whoever plays here: the choice
	// changes the world, so it must be the same on every instance. True
	// when the convoy went.
	static bool remove_if_without_route(convoihandle_t cnv, koord3d target);

	bool get_road_transport() const { return road_transport; }
	bool get_rail_transport() const { return rail_transport; }
	bool get_ship_transport() const { return ship_transport; }
	bool get_air_transport() const { return air_transport; }
	uint32 get_construction_speed() const { return construction_speed; }

	virtual void set_road_transport(bool yesno) { road_transport = yesno; }
	virtual void set_rail_transport(bool yesno) { rail_transport = yesno; }
	virtual void set_ship_transport(bool yesno) { ship_transport = yesno; }
	virtual void set_air_transport(bool yesno) { air_transport = yesno; }
	virtual void set_construction_speed(uint32 speed) { construction_speed = speed; }

	void rdwr(loadsave_t *file) override;

	// The stop the company may use on the surface ground of pos; unbound
	// off the map.
	halthandle_t get_halt(koord pos) const;
	// Whether goods of that kind could travel from the stops covering
	// start (on the map) to dest.
	bool is_connected(koord start, koord dest, const goods_desc_t *goods) const;
	// Runs general tool number `tool` at pos in the company's name with
	// param as its parameter text; true on success.
	bool call_general_tool(int tool, koord pos, const char *param);

	// Whether a straight stop strip of length |size.x + size.y| (so
	// length + 1 tiles) fits at pos towards dirs[0] or, for a length above
	// 0, dirs[1]; on success size becomes the oriented strip.
	bool suche_platz(koord pos, koord &size, koord *dirs) const;
	// The strip site nearest to target around the area start..start+area;
	// on success start is the site and size the oriented strip.
	bool suche_platz(koord &start, koord &size, koord target, koord area);

	// Puts a marker on every tile of the rectangle place..place+size (both
	// ends included), and takes one off again. Tiles off the map are skipped.
	void set_marker(koord place, koord size);
	void clean_marker(koord place, koord size);

	// Builds the first headquarters or its next level while the company
	// keeps more than its starting money; true if the tool succeeded.
	bool built_update_headquarter();

	// The last land tile on the straight line from start to end.
	koord find_shore(koord start, koord end) const;
	// A harbour site at the shore near start, nearest to target: start
	// becomes the shore tile and size the oriented strip on the water.
	bool find_harbour(koord &start, koord &size, koord target);

	// Prepares both station sites and joins them by road unless a short
	// enough road route exists already; true if they are joined.
	bool create_simple_road_transport(koord platz1, koord size1, koord platz2, koord size2, const way_desc_t *road);

	// The vehicle the company should buy, or null.
	const vehicle_desc_t *vehikel_search(waytype_t wt, uint32 target_power, sint32 target_speed,
		const goods_desc_t *freight, bool include_electric) const;

protected:
	bool road_transport = false;
	bool rail_transport = false;
	bool ship_transport = false;
	bool air_transport = false;
	uint32 construction_speed;

	// The date the company's choices are made for: the month with the
	// timeline, else 0.
	static uint16 get_date();
	// |dx| + |dy|.
	static sint32 distance(koord a, koord b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }
	// Runs general tool number tool_nr at pos in the company's name: the
	// tool's result text, null on success.
	const char *run_general_tool(int tool_nr, koord3d pos, const char *param);
	// Whether a further convoy handle can be given out.
	static bool convoy_handle_free();
};


// Sites for a building that touches a road with a whole side and has none
// on its own tiles.
class ai_building_place_with_road_finder : public building_placefinder_t
{
public:
	explicit ai_building_place_with_road_finder(karte_t *world) : building_placefinder_t(world) {}

	bool is_area_ok(koord pos, sint16 w, sint16 h, climate_bits cl) const override;
	bool is_road_at(sint16 x, sint16 y) const;
};


#endif

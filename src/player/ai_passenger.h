#ifndef PLAYER_AI_PASSENGER_H
#define PLAYER_AI_PASSENGER_H

// The computer company that carries passengers: step by step it chooses a
// start city and a destination (another city, an attraction or a factory),
// finds a bus hub in each city and links them by a bus line, then covers
// both cities with city bus routes fed from the hubs. It draws random
// numbers only from the synchronised generator, so every instance of a
// network game builds the same network.

#include <functional>

#include "ai.h"
#include "../kelline.h"

class building_desc_t;
class fabrik_t;
class gebaeude_t;
class grund_t;
class marker_t;
class stadt_t;

class ai_passenger_t : public ai_t
{
public:
	// The steps of the state machine; the values are what is saved.
	enum state_t {
		NR_CHOOSE_LINK = 0,
		NR_FIND_HUB = 1,
		NR_BAUE_ROUTE1 = 2,
		NR_BUILD_AIR_LINK = 3,
		NR_BUILD_BUS_LINK = 4,
		NR_BUILD_FERRY_LINK = 5,
		NR_GIVE_UP = 6,
		NR_LINK_DONE = 7,
		NR_CHECK_LINES = 9
	};

	explicit ai_passenger_t(uint8 nr);

	uint8 get_ai_id() const override { return 3; }
	// Active only while a road vehicle for passengers can be bought.
	bool set_active(bool on) override;
	void step() override;
	void new_year() override {}
	void rdwr(loadsave_t *file) override;
	void finish_rd() override;
	void report_vehicle_problem(convoihandle_t cnv, koord3d target) override;
	void set_rail_transport(bool) override { rail_transport = false; }

	// --- hubs and bus lines ---

	// The company's first passenger bus stop inside the city's area.
	halthandle_t get_our_hub(const stadt_t *city) const;
	// The best tile for a hub in the rectangle top_left..bottom_right near
	// near_tile, or koord::invalid.
	koord find_area_for_hub(koord top_left, koord bottom_right, koord near_tile) const;
	// The base tile of the city's hub, else a new hub site in its area.
	koord find_place_for_hub(const stadt_t *city) const;
	// A road line through the stops at stop_tiles and bus_count buses on
	// it starting at start_tile; with wait_for_load every stop after the
	// first waits for 10 % load.
	void create_bus_transport_vehikel(koord start_tile, int bus_count, const koord *stop_tiles, int stop_count,
		bool wait_for_load);
	// A city bus line from the hub along the company's roads, with one bus.
	void cover_city_with_bus_route(koord hub_tile, int max_stops);
	// Walks the roads from `from` depth first (north, south, east, west)
	// and adds bus stops to the line where houses are not yet served.
	void walk_city(linehandle_t line, grund_t *from, int max_stops);

	// --- ferry and air links ---

	// The tile nearest the city's centre for which `fits` holds, searched
	// from 25 tiles west to 10 tiles east of its area and 10 tiles above
	// and below, never within 6 tiles of the map's north and west edges or
	// 9 of its others; a site outside the area counts 5 farther. The first
	// in row order wins among equal distances.
	static koord site_near_city(karte_t *world, const stadt_t *city, const std::function<bool(koord)> &fits);
	// A shore tile at water height near the city with open water in front
	// of it, for a harbour, or koord::invalid.
	static koord find_harbour_pos(karte_t *world, const stadt_t *city);
	// Harbours near start_city and at target (a town hall or a stop on
	// water), a ship line between them and feeder buses to the hubs.
	bool create_water_transport_vehikel(const stadt_t *start_city, koord target);
	// The small airport on the square pos..pos+(2,2) for the city: its
	// bus stop, or an unbound handle.
	halthandle_t build_airport(const stadt_t *city, koord pos, int spare);
	// Airports near both towns, an air line between them with one aircraft
	// and feeder buses to the hubs.
	bool create_air_transport_vehikel(const stadt_t *start_city, const stadt_t *end_city);

	// --- the line check ---

	// Changes at most one of the company's road and air lines by its
	// convoys, its profit and how full it runs.
	void check_lines();

	// --- state, for the options window and the tests ---
	sint32 get_state() const { return state; }
	void set_state(sint32 s) { state = s; }
	koord get_start_place() const { return start_place; }
	koord get_end_place() const { return end_place; }
	const stadt_t *get_start_city() const { return start_city; }
	const stadt_t *get_end_city() const { return end_city; }
	const gebaeude_t *get_dest_attraction() const { return dest_attraction; }
	const fabrik_t *get_dest_factory() const { return dest_factory; }
	sint64 get_next_construction_step() const { return next_construction_step; }
	void set_next_construction_step(sint64 s) { next_construction_step = s; }
	const vehicle_desc_t *get_bus_vehicle_desc() const { return bus_vehicle_desc; }

private:
	sint32 state = NR_CHOOSE_LINK;
	const vehicle_desc_t *bus_vehicle_desc = nullptr;
	const way_desc_t *bus_way_desc = nullptr;
	// the step counter value from which step acts again
	sint64 next_construction_step = 0;
	koord start_place = koord(0, 0);
	koord end_place = koord(0, 0);
	stadt_t *start_city = nullptr;
	stadt_t *end_city = nullptr;
	gebaeude_t *dest_attraction = nullptr;
	fabrik_t *dest_factory = nullptr;
	// the visited road tiles while a city bus route is laid out
	marker_t *walk_marker = nullptr;

	// Drops the towns, attraction and factory of the link that the world
	// no longer has.
	void forget_removed_targets();
	void choose_link();
	void search_town(stadt_t *last_start, sint32 offset);
	void search_destination();
	void build_bus_link();
	// A bus of bus_vehicle_desc at start for the company, on the line.
	void add_bus(koord3d start, linehandle_t line);
	// A convoy of one vehicle of desc at start, on the line and not yet
	// started.
	convoihandle_t add_line_convoy(const vehicle_desc_t *desc, koord3d start, linehandle_t line);
	// The company's news of a new link: type 1, its colour, the bus's image.
	void post_news(const char *text, koord pos);
	void build_ferry_link();
	// A road from a harbour's or airport's bus stop site to the hub site;
	// false when the route is too short to hold it.
	bool build_feeder_road(koord stoptile, koord hubtile);
	// The bus stop at stoptile named as a dock, the harbour at site, and a
	// hub for the city if it has none: the harbour's stop, or unbound.
	halthandle_t build_harbour(const stadt_t *city, koord site, koord stoptile, const building_desc_t *harbour);
	void build_air_link();
	// Takes the taxiway cross around the centre tile down again.
	void remove_taxiways(koord centre);
	// Takes an airport's bus stop road and the air ways of its square
	// down again.
	void take_down_airport(halthandle_t airport);
};

// The north-west tile of a free 3 x 3 square near the city for an
// airport, or koord::invalid.
koord find_airport_pos(karte_t *world, const stadt_t *city);

#endif

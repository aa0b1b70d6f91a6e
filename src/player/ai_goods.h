#ifndef PLAYER_AI_GOODS_H
#define PLAYER_AI_GOODS_H

// The computer company that carries freight inside the supply chains: it
// picks an end consumer whose supply is incomplete, walks down its supply
// tree to the lowest missing link, weighs a train against lorries (or, from
// a factory standing in water, ships), reserves two station sites, builds
// the link and its vehicles and reports it in the news. Between plans it
// retires convoys that only lose money. Links that failed are remembered as
// forbidden for a while.
//
// It acts only through tools, builders and the synchronised random numbers,
// in the same step on every instance of a network game.

#include "ai.h"
#include "../tpl/slist_tpl.h"
#include "../tpl/vector_tpl.h"

class fabrik_t;

class ai_goods_t : public ai_t
{
public:
	// The steps of the state machine; the values are what is saved.
	enum state_t {
		NR_CHOOSE_ROOT = 0,
		NR_CHOOSE_SUPPLY_LINK = 1,
		NR_PLAN_TRANSPORT = 2,
		NR_BUILD_RAIL_LINK = 3,
		NR_BUILD_ROAD_LINK = 4,
		NR_BUILD_WATER_LINK = 5,
		NR_CLEAN_UP = 6,
		NR_RAIL_SUCCESS = 7,
		NR_ROAD_SUCCESS = 8,
		NR_CHECK_CONVOYS = 10
	};
	// A vehicle count meaning that no link of that kind is possible.
	enum { NO_LINK = 255 };

	// A link not to try again. A reversed pair is a different link.
	struct fabconnection_t
	{
		const fabrik_t *supplier;
		const fabrik_t *consumer;
		const goods_desc_t *goods;
		bool operator==(const fabconnection_t &o) const
		{
			return supplier == o.supplier && consumer == o.consumer && goods == o.goods;
		}
	};

	explicit ai_goods_t(uint8 nr);
	~ai_goods_t() override;

	uint8 get_ai_id() const override { return 2; }
	bool set_active(bool on) override;
	void step() override;
	// Forgets the three oldest forbidden links.
	void new_year() override;
	void rdwr(loadsave_t *file) override;
	void rotate90(sint16 y_size) override;
	void report_vehicle_problem(convoihandle_t cnv, koord3d target) override;
	void notify_factory(notification_factory_t flag, const fabrik_t *fab) override;
	void set_air_transport(bool) override { air_transport = false; }

	// --- planning ---

	// The links still missing in the supply tree below fab, or -1 when the
	// tree cannot be completed (also when it runs in a circle).
	int get_factory_tree_missing_count(fabrik_t *fab);
	// The lowest missing link below fab: sets start_factory, target_factory
	// and freight; false when there is none.
	bool get_factory_tree_lowest_missing(fabrik_t *fab);
	bool is_forbidden(const fabrik_t *supplier, const fabrik_t *consumer, const goods_desc_t *goods) const;
	void forbid(const fabrik_t *supplier, const fabrik_t *consumer, const goods_desc_t *goods);
	// Chooses the vehicles of the planned link, weighs rail against road and
	// reserves the sites; the state that follows (state 2).
	void plan_transport();
	// Finds and marks the two station sites: strips of `length` tiles for
	// rail, road stops from the candidate lists for 0.
	bool suche_platz1_platz2(fabrik_t *supplier, fabrik_t *consumer, int length);
	// The train length rounded to an odd number of cars: 4 -> 5, 5 -> 7.
	static sint32 odd_car_count(sint32 cars) { return ((cars + 1) & ~1) + 1; }
	// The pull for a train of `cars` cars at speed s, in kW (the power
	// looked for when a cheaper engine will do), in integers so that every
	// instance computes the same.
	static uint32 light_engine_power(uint32 load_weight, uint32 cars, sint32 s);

	// Whether rail costs less per day than road; ties go to road.
	static bool rail_is_cheaper(sint32 rail, sint32 road) { return rail < road; }

	// --- construction ---

	enum rail_route_t { NO_ROUTE, SIMPLE_ROUTE, TERRAFORMED_ROUTE };
	// Which connection to build from the tile counts of the simple and the
	// terraforming route and whether the company can pay for each.
	static rail_route_t choose_rail_route(uint32 simple, bool simple_affordable, uint32 terraformed, bool terraformed_affordable);

	bool create_simple_rail_transport();
	// The cars that fit a station built along the track from the dead end
	// *site; 0 when fewer than 2 tiles are usable or there is no station.
	int baue_bahnhof(koord *site, int cars);
	void create_rail_transport_vehikel(koord site_a, koord site_b, int cars, int min_load);
	void create_road_transport_vehikel(fabrik_t *factory, int count);
	bool create_ship_transport_vehikel(fabrik_t *factory, int count);

	// --- state, for the tests and the options window ---
	sint32 get_state() const { return state; }
	void set_state(sint32 s) { state = s; }
	fabrik_t *get_root() const { return root; }
	fabrik_t *get_start_factory() const { return start_factory; }
	fabrik_t *get_target_factory() const { return target_factory; }
	void set_plan(fabrik_t *r, fabrik_t *start, fabrik_t *target, const goods_desc_t *goods)
	{
		root = r;
		start_factory = start;
		target_factory = target;
		freight = goods;
	}
	const goods_desc_t *get_freight() const { return freight; }
	sint64 get_next_construction_step() const { return next_construction_step; }
	void set_next_construction_step(sint64 s) { next_construction_step = s; }
	const slist_tpl<fabconnection_t *> &get_forbidden_connections() const { return forbidden_connections; }
	koord get_site1() const { return site1; }
	koord get_size1() const { return size1; }
	koord get_site2() const { return site2; }
	koord get_size2() const { return size2; }
	void set_sites(koord s1, koord z1, koord s2, koord z2)
	{
		site1 = s1;
		size1 = z1;
		site2 = s2;
		size2 = z2;
	}
	koord get_harbour_site() const { return harbour_site; }
	void set_harbour_site(koord k) { harbour_site = k; }
	sint32 get_rail_vehicle_count() const { return rail_vehicle_count; }
	sint32 get_road_vehicle_count() const { return road_vehicle_count; }
	void set_vehicle_counts(sint32 rail, sint32 road)
	{
		rail_vehicle_count = rail;
		road_vehicle_count = road;
	}
	const vehicle_desc_t *get_rail_engine_desc() const { return rail_engine_desc; }
	const vehicle_desc_t *get_rail_wagon_desc() const { return rail_wagon_desc; }
	const vehicle_desc_t *get_road_vehicle_desc() const { return road_vehicle_desc; }
	const vehicle_desc_t *get_ship_vehicle_desc() const { return ship_vehicle_desc; }
	const way_desc_t *get_rail_way_desc() const { return rail_way_desc; }
	const way_desc_t *get_road_way_desc() const { return road_way_desc; }
	void set_rail_descs(const vehicle_desc_t *engine, const vehicle_desc_t *wagon, const way_desc_t *way)
	{
		rail_engine_desc = engine;
		rail_wagon_desc = wagon;
		rail_way_desc = way;
	}
	void set_road_descs(const vehicle_desc_t *lorry, const way_desc_t *way)
	{
		road_vehicle_desc = lorry;
		road_way_desc = way;
	}
	void set_ship_desc(const vehicle_desc_t *ship) { ship_vehicle_desc = ship; }
	// The costs per day the last planning compared (rail, road).
	sint32 get_cost_rail() const { return cost_rail; }
	sint32 get_cost_road() const { return cost_road; }

private:
	sint32 state = NR_CHOOSE_ROOT;
	fabrik_t *root = nullptr;
	fabrik_t *start_factory = nullptr;
	fabrik_t *target_factory = nullptr;
	const goods_desc_t *freight = nullptr;
	const vehicle_desc_t *rail_wagon_desc = nullptr;
	const vehicle_desc_t *rail_engine_desc = nullptr;
	const vehicle_desc_t *road_vehicle_desc = nullptr;
	const vehicle_desc_t *ship_vehicle_desc = nullptr;
	const way_desc_t *rail_way_desc = nullptr;
	const way_desc_t *road_way_desc = nullptr;
	sint32 rail_vehicle_count = 0;
	sint32 road_vehicle_count = 0;
	sint32 plan_count = 0;
	sint64 next_construction_step = 0;
	koord site1 = koord(0, 0), size1 = koord(0, 0);
	koord site2 = koord(0, 0), size2 = koord(0, 0);
	koord harbour_site = koord(0, 0);
	slist_tpl<fabconnection_t *> forbidden_connections;
	sint32 cost_rail = 0, cost_road = 0;

	// the factories on the current path of a supply-tree walk
	vector_tpl<const fabrik_t *> walk_path;
	int missing_count(fabrik_t *fab);
	bool lowest_missing(fabrik_t *fab);

	void choose_root();
	void choose_supply_link();
	void build_rail_link();
	void remove_rail_and_try_road();
	bool road_sites_found();
	void build_road_link();
	void build_water_link();
	void clean_up();
	void post_success_news();
	void check_convoys();
	void retire(convoihandle_t cnv);

	// Clicks a two-click tool (general tool tool_nr with param) at a and b.
	bool two_clicks(int tool_nr, const char *param, koord3d a, koord3d b);
	// Every ship convoy of the ship line whose first stop is halt goes, and
	// the line with it; line_first gets the line's first entry.
	bool drop_ship_line(linehandle_t line, halthandle_t halt, koord &line_first);
	// The candidate tiles for a road stop serving fab.
	void road_candidates(fabrik_t *fab, vector_tpl<koord3d> &out) const;
};

// Appends to tiles every position within radius of the entries present at
// the call that is not listed yet; no map bounds are applied.
void add_neighbourhood(vector_tpl<koord> &tiles, uint16 radius);

#endif

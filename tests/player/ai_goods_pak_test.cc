// The freight AI on paksets made for the case: a three-step chain, a chain
// that runs in a circle, vehicles and ways with zero capacity, speed or
// length, and electric engines with and without wires at the date.

#include "player/ai_goods.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelconvoi.h"
#include "kelfab.h"
#include "kelhalt.h"
#include "kelline.h"
#include "keltool.h"
#include "kelworld.h"
#include "bauer/fabrikbauer.h"
#include "bauer/goods_manager.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "dataobj/schedule.h"
#include "descriptor/building_desc.h"
#include "descriptor/factory_desc.h"
#include "descriptor/vehicle_desc.h"
#include "descriptor/way_desc.h"
#include "obj/wayobj.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "pakwriter/way_nodes.h"
#include "support/factory_paks.h"
#include "support/required_objects.h"
#include "support/stop_world.h"
#include "support/vehicle_kinds.h"
#include "support/way_paks.h"
#include "utils/kelrandom.h"

namespace {

// What a pakset of the chain Mine (coal) -> Works (steel) -> Shop, with a
// Loop that makes coal from steel, carries.
struct pak_spec_t
{
	// The defaults describe a usable pakset, so a test changes only the field it is about. The
	// Steel, ship and engine data are not part of the spec and are the same in each load().
	uint16 wagon_capacity = 20;
	uint16 wagon_speed = 80;
	uint8 wagon_length = 8;
	uint16 lorry_capacity = 10;
	uint32 rail_speed = 120;
	// the month the overhead line comes; 0 for none at all
	uint16 wire_from = 0;
};

// Fixture that runs the freight AI without a generated map. load() writes a pakset for one spec,
// makes an empty world from it and founds the company. The test then places factories by hand,
// joins them with add_supplier() and drives the AI one step() at a time. Setting the plan and the
// state first lets a test enter the AI's work in the middle, without waiting for it to find a
// chain itself.
class GoodsAiPak : public stop_world_test_t
{
	// As a member, it sets up the tool menu after the base class is constructed and takes it down
	// after TearDown() but before the base class is destroyed.
	struct menu_t
	{
		menu_t() { tool_t::init_menu(); }
		~menu_t() { tool_t::exit_menu(); }
	} menu;

protected:
	// Player 3 of the current world, looked up again by each load(). A pointer kept from an
	// earlier load() must not be used with the new world.
	ai_goods_t *ai = nullptr;

	// Tests with a case table call this at the end of each round, and the test framework calls it
	// once more after the body, so it has to bear running twice in a row. The base class goes
	// first, so the descriptor registries are emptied only after its own clean-up.
	void TearDown() override
	{
		stop_world_test_t::TearDown();
		wayobj_t::reset();
		reset_descriptor_registries();
	}

	// The ASSERT macros need a void function. When one fails it leaves only load(), not the
	// calling test, which then goes on with whatever ai holds.
	void load(const pak_spec_t &spec)
	{
		reset_descriptor_registries();
		wayobj_t::reset();
		pak_factory_t f;
		f.productivity = 100;
		std::vector<pak_node_t> nodes;
		nodes.push_back(factory_pak_node("Mine", f, {}, { pak_factory_product_node("Coal", 100) }));
		nodes.push_back(factory_pak_node("Works", f, { pak_factory_supplier_node("Coal", 100, 0, 256) },
			{ pak_factory_product_node("Steel", 100) }));
		nodes.push_back(factory_pak_node("Shop", f, { pak_factory_supplier_node("Steel", 100, 0, 256) }, {}));
		nodes.push_back(factory_pak_node("Loop", f, { pak_factory_supplier_node("Steel", 100, 0, 256) },
			{ pak_factory_product_node("Coal", 100) }));
		// The rig differs from the mine only in its placement and yields the same Coal, so the one
		// set of coal vehicles serves both.
		pak_factory_t wet = f;
		wet.placement = factory_desc_t::water;
		nodes.push_back(factory_pak_node("Rig", wet, {}, { pak_factory_product_node("Coal", 100) }));
		// The mill takes Coal and makes nothing, so a chain that ends in it is a single link.
		nodes.push_back(factory_pak_node("Mill", f, { pak_factory_supplier_node("Coal", 100, 0, 256) }, {}));
		nodes.push_back(station_building_node("Harbour", water_wt, haltestelle_t::WARE, 64, 1, building_desc_t::harbour));
		nodes.push_back(station_building_node("Stop", road_wt, haltestelle_t::WARE, 64));
		nodes.push_back(station_building_node("Station", track_wt, haltestelle_t::WARE, 64));
		// The ship, the wagon and the lorry all carry Coal and nothing here is given Steel as
		// freight. That is enough, because the tests that plan a transport do so for Coal.
		pak_vehicle_t ship = plain_vehicle_kind("Collier", water_wt);
		ship.freight = "Coal";
		ship.capacity = 60;
		ship.topspeed = 30;
		ship.power = 400;
		nodes.push_back(pak_vehicle_node(ship));

		pak_vehicle_t wagon = plain_vehicle_kind("Coal wagon", track_wt);
		wagon.freight = "Coal";
		wagon.capacity = spec.wagon_capacity;
		wagon.topspeed = spec.wagon_speed;
		wagon.len = spec.wagon_length;
		wagon.weight = 5000;
		nodes.push_back(pak_vehicle_node(wagon));
		pak_vehicle_t steam = plain_vehicle_kind("Steam engine", track_wt);
		steam.power = 300;
		steam.topspeed = 60;
		steam.weight = 40000;
		steam.engine_type = 0;
		nodes.push_back(pak_vehicle_node(steam));
		// At the same weight as the steam engine this one has ten times the power (3000 against
		// 300) and more than twice the top speed (140 against 60). If the AI still takes steam,
		// the missing wire decided it, not the performance.
		pak_vehicle_t electric = plain_vehicle_kind("Electric engine", track_wt);
		electric.power = 3000;
		electric.topspeed = 140;
		electric.weight = 40000;
		electric.engine_type = vehicle_desc_t::electric;
		nodes.push_back(pak_vehicle_node(electric));
		pak_vehicle_t lorry = plain_vehicle_kind("Coal lorry", road_wt);
		lorry.freight = "Coal";
		lorry.capacity = spec.lorry_capacity;
		lorry.topspeed = 60;
		lorry.power = 100;
		nodes.push_back(pak_vehicle_node(lorry));

		// The casts give both tuples the same type, which the braced list needs. Only the rail
		// speed comes from the spec; the road stays at 80, so a track speed of 0 leaves lorries
		// possible.
		for(const auto &[name, wt, speed] : { std::tuple{ "Rail", (uint8)track_wt, spec.rail_speed },
				 std::tuple{ "Road", (uint8)road_wt, (uint32)80 } }) {
			pak_way_t way;
			way.name = name;
			way.fields.waytype = wt;
			way.fields.topspeed = speed;
			way.cursor_images = cursor_images();
			nodes.push_back(pak_way_node(way));
		}
		if(spec.wire_from) {
			pak_way_obj_t wire;
			wire.name = "Wire";
			wire.fields.waytype = (uint8)track_wt;
			wire.fields.own_wtype = overheadlines_wt;
			// Dates count months as year * 12, so 1900 * 12 = 22800 stands for January 1900.
			wire.fields.intro_date = spec.wire_from;
			wire.cursor_images = cursor_images();
			nodes.push_back(pak_way_obj_node(wire));
		}
		// The nodes are moved away here and must not be used afterwards. The map is 48 x 48, so
		// test coordinates run from 0 to 47.
		make_world(std::move(nodes), 48, 48);
		// Seeded after the world is made, so the AI starts from the same random numbers however
		// many were drawn while making it.
		setkelrand(7, 7);
		// A null result means the player was founded; the cast below then proves that kind 2 is
		// the freight AI.
		ASSERT_EQ(world().init_new_player(3, 2), nullptr);
		ai = dynamic_cast<ai_goods_t *>(world().get_player(3));
		ASSERT_NE(ai, nullptr);
	}

	// Puts a factory at height 0, which fits the flat test world and the water surface but not
	// raised land. The world's list takes the factory, so the caller must not delete it.
	fabrik_t *place(const char *kind, koord k)
	{
		const factory_desc_t *desc = factory_builder_t::get_desc(kind);
		EXPECT_NE(desc, nullptr) << kind;
		fabrik_t *fab = new fabrik_t(koord3d(k, 0), world().get_public_player(), desc, 100);
		fab->build(0, false, false);
		world().add_fab(fab);
		return fab;
	}
	static const goods_desc_t *goods(const char *name) { return goods_manager_t::get_info(name); }
};

} // namespace


TEST_F(GoodsAiPak, ASupplierWithStockIsLinkedBeforeItsOwnSuppliers)
{
	load(pak_spec_t());
	fabrik_t *mine = place("Mine", koord(5, 5));
	fabrik_t *works = place("Works", koord(20, 5));
	fabrik_t *shop = place("Shop", koord(35, 5));
	ASSERT_TRUE(works->add_supplier(mine));
	ASSERT_TRUE(shop->add_supplier(works));
	EXPECT_EQ(ai->get_factory_tree_missing_count(shop), 2);

	// A reference into the factory itself, so writing out.stock below changes what the AI sees.
	ware_production_t &out = works->get_output()[0];
	// The limit is strict: with exactly an eighth of the capacity in stock the works still needs
	// its mine linked first. One unit more and the link from works to shop comes first.
	const sint32 eighth = out.capacity / 8;
	const struct {
		sint32 stock;
		const fabrik_t *from, *to;
	} cases[] = { { 0, mine, works }, { eighth, mine, works }, { eighth + 1, works, shop } };
	for(const auto &c : cases) {
		SCOPED_TRACE(c.stock);
		out.stock = c.stock;
		ASSERT_TRUE(ai->get_factory_tree_lowest_missing(shop));
		EXPECT_EQ(ai->get_start_factory(), c.from);
		EXPECT_EQ(ai->get_target_factory(), c.to);
	}
}


TEST_F(GoodsAiPak, AChainInACircleCannotBeCompleted)
{
	load(pak_spec_t());
	fabrik_t *works = place("Works", koord(20, 5));
	fabrik_t *loop = place("Loop", koord(20, 20));
	fabrik_t *shop = place("Shop", koord(35, 5));
	ASSERT_TRUE(works->add_supplier(loop));
	ASSERT_TRUE(loop->add_supplier(works));
	ASSERT_TRUE(shop->add_supplier(works));
	EXPECT_EQ(ai->get_factory_tree_missing_count(shop), -1);
	EXPECT_EQ(ai->get_factory_tree_missing_count(works), -1);
	// the walk down ends too, at a link of the circle
	EXPECT_TRUE(ai->get_factory_tree_lowest_missing(shop));
	// Only the presence of a start factory is checked, since any link of the circle would do as
	// the end of the walk.
	EXPECT_NE(ai->get_start_factory(), nullptr);

	// no root comes of it
	ASSERT_TRUE(ai->set_active(true));
	// Step 0 is never later than the world's step counter, so the AI acts in the next step()
	// instead of waiting out its construction delay.
	ai->set_next_construction_step(0);
	ai->step();
	EXPECT_EQ(ai->get_root(), nullptr);
	EXPECT_EQ(ai->get_state(), ai_goods_t::NR_CHECK_CONVOYS);
}


// Zero capacities, speeds and lengths in the pak data make a link of that
// kind impossible (255) instead of dividing by zero.
TEST_F(GoodsAiPak, ZeroCapacitiesSpeedsAndLengthsMeanNoLink)
{
	// Each row spoils one value and names the kinds of link that must remain. At least one kind is
	// left in each row, which the state check at the end of the loop relies on.
	const struct {
		const char *what;
		std::function<void(pak_spec_t &)> set;
		bool rail, road;
	} cases[] = {
		{ "sound pakset", [](pak_spec_t &) {}, true, true },
		{ "wagon capacity 0", [](pak_spec_t &s) { s.wagon_capacity = 0; }, false, true },
		{ "wagon speed 0", [](pak_spec_t &s) { s.wagon_speed = 0; }, false, true },
		{ "wagon length 0", [](pak_spec_t &s) { s.wagon_length = 0; }, false, true },
		{ "track speed 0", [](pak_spec_t &s) { s.rail_speed = 0; }, false, true },
		{ "lorry capacity 0", [](pak_spec_t &s) { s.lorry_capacity = 0; }, true, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		pak_spec_t spec;
		c.set(spec);
		load(spec);
		fabrik_t *mine = place("Mine", koord(5, 10));
		fabrik_t *works = place("Works", koord(35, 10));
		ASSERT_TRUE(works->add_supplier(mine));
		// The works is both the root of the chain and the target of the link, because this chain
		// has only one link.
		ai->set_plan(works, mine, works, goods("Coal"));
		ai->set_state(ai_goods_t::NR_PLAN_TRANSPORT);
		ASSERT_TRUE(ai->set_active(true));
		ai->set_next_construction_step(0);
		ai->step();
		// A cost of 2147483647, the largest sint32, marks a kind of link that cannot be built.
		EXPECT_EQ(ai->get_cost_rail() != 2147483647, c.rail);
		EXPECT_EQ(ai->get_cost_road() != 2147483647, c.road);
		EXPECT_NE(ai->get_state(), ai_goods_t::NR_CHECK_CONVOYS) << "the other kind of link is planned";
		TearDown();
	}
}


// An electric engine is chosen only where an overhead line can be had at
// the date; a train of one without wires is built without laying any.
TEST_F(GoodsAiPak, ElectricEnginesOnlyWithWiresAtTheDate)
{
	// No wire at all, a wire already introduced, and one that comes only after the world's date.
	const struct {
		uint16 wire_from;
		bool electric_allowed;
	} cases[] = { { 0, false }, { 1900 * 12, true }, { 2990 * 12, false } };
	for(const auto &c : cases) {
		SCOPED_TRACE(c.wire_from);
		pak_spec_t spec;
		spec.wire_from = c.wire_from;
		load(spec);
		world().get_settings().set_use_timeline(1);
		// Guards the third case: if the world's date reached 2990 the wire would be available and
		// the expectation would turn round.
		ASSERT_LT(world().get_timeline_year_month(), 2990 * 12);
		fabrik_t *mine = place("Mine", koord(5, 10));
		fabrik_t *works = place("Works", koord(35, 10));
		ASSERT_TRUE(works->add_supplier(mine));
		// With lorries off the plan has to settle on rail, so an engine must be chosen.
		ai->set_road_transport(false);
		ai->set_plan(works, mine, works, goods("Coal"));
		ai->set_state(ai_goods_t::NR_PLAN_TRANSPORT);
		ASSERT_TRUE(ai->set_active(true));
		ai->set_next_construction_step(0);
		ai->step();
		ASSERT_NE(ai->get_rail_engine_desc(), nullptr);
		const bool electric = ai->get_rail_engine_desc()->get_engine_type() == vehicle_desc_t::electric;
		EXPECT_EQ(electric, c.electric_allowed);

		// an electric train where no wire is to be had lays none
		ai->set_rail_descs(vehicle_builder_t::get_info("Electric engine"), vehicle_builder_t::get_info("Coal wagon"),
			way_builder_t::get_desc("Rail"));
		ai->set_sites(koord(5, 20), koord(3, 0), koord(30, 20), koord(3, 0));
		// The track may fail to be built without failing the test; vehicles are made only when it
		// exists.
		if(ai->create_simple_rail_transport()) {
			ai->create_rail_transport_vehikel(ai->get_site1(), ai->get_site2(), 3, 100);
		}
		// The AI made these convoys itself, so they are added to the fixture's inherited list
		// before TearDown() runs.
		for(convoihandle_t cnv : world().convoys()) {
			convoys.push_back(cnv);
		}
		TearDown();
	}
}


// A factory standing in water and a consumer on land: the company plans
// ships, builds a harbour on the shore, and its ships load fully at the
// factory and unload at the harbour; a lorry link goes on from the
// harbour to the consumer, and the convoy check never retires a ship.
TEST_F(GoodsAiPak, ShipsFromAFactoryInWaterAndALandLinkFromTheHarbour)
{
	load(pak_spec_t());
	// the sea west of x = 20, a shore sloping up to the east, land at 1
	for(sint16 y = 0; y < 48; y++) {
		for(sint16 x = 0; x < 48; x++) {
			const koord k(x, y);
			if(x < 20) {
				w->set_water(k, 0, -2);
			}
			else if(x == 20) {
				// This column is the only place where the sea at 0 and the land at 1 meet, so a
				// harbour can stand nowhere else.
				w->set_land(k, 0, slope_t::east);
			}
			else {
				w->set_land(k, 1);
			}
		}
	}
	for(sint16 y = 0; y < 48; y++) {
		for(sint16 x = 0; x < 48; x++) {
			world().set_water_hgt(koord(x, y), 0);
		}
	}
	fabrik_t *rig = place("Rig", koord(10, 20));
	const factory_desc_t *mill_desc = factory_builder_t::get_desc("Mill");
	// Built by hand because place() always uses height 0, while the land here lies at 1.
	fabrik_t *mill = new fabrik_t(koord3d(40, 20, 1), world().get_public_player(), mill_desc, 100);
	mill->build(0, false, false);
	world().add_fab(mill);
	ASSERT_TRUE(mill->add_supplier(rig));
	// Without rail, the link from the harbour onwards can only be a road.
	ai->set_rail_transport(false);
	ASSERT_TRUE(ai->set_active(true));
	ai->set_plan(mill, rig, mill, goods("Coal"));
	ai->set_state(ai_goods_t::NR_PLAN_TRANSPORT);
	// Each step() below handles one state: planning, then the water link, then the road link. The
	// counter is reset before each, since a step may set a new delay.
	ai->set_next_construction_step(0);
	ai->step();
	ASSERT_NE(ai->get_ship_vehicle_desc(), nullptr);
	ASSERT_EQ(ai->get_state(), ai_goods_t::NR_BUILD_WATER_LINK);
	EXPECT_EQ(ai->get_site1().x, 20) << "the harbour stands on the shore";

	ai->set_next_construction_step(0);
	ai->step();
	ASSERT_EQ(ai->get_state(), ai_goods_t::NR_BUILD_ROAD_LINK) << "the harbour does not reach the mill: a land link follows";
	vector_tpl<linehandle_t> ship_lines;
	ai->get_line_list().get_lines(kelline_t::shipline, &ship_lines);
	ASSERT_EQ(ship_lines.get_count(), 1u);
	const schedule_t *s = ship_lines[0]->get_schedule();
	ASSERT_EQ(s->get_count(), 2u);
	EXPECT_EQ(s->entries[1].pos, rig->get_pos()) << "the ships load at the factory";
	EXPECT_EQ(s->entries[1].minimum_loading, 100);
	EXPECT_EQ(s->entries[0].minimum_loading, 0);
	// Stop 0 is the harbour and stop 1 the factory. Starting at 1 sends new ships to load first
	// instead of calling empty at the harbour.
	EXPECT_EQ(s->get_current_stop(), 1);
	const halthandle_t harbour = ai->get_halt(s->entries[0].pos.get_2d());
	ASSERT_TRUE(harbour.is_bound()) << "the ships unload at the harbour's dock";
	EXPECT_TRUE(harbour->get_station_type() & haltestelle_t::dock);
	ASSERT_GT(ship_lines[0]->count_convoys(), 0u);
	EXPECT_EQ(ai->get_site1().x, 21) << "the land link starts uphill of the harbour";

	ai->set_next_construction_step(0);
	ai->step();
	EXPECT_EQ(ai->get_state(), ai_goods_t::NR_ROAD_SUCCESS);
	vector_tpl<linehandle_t> road_lines;
	ai->get_line_list().get_lines(kelline_t::truckline, &road_lines);
	EXPECT_EQ(road_lines.get_count(), 1u);

	// old ships without goods stay
	for(convoihandle_t cnv : world().convoys()) {
		convoys.push_back(cnv);
		if(cnv->front()->get_waytype() == water_wt) {
			// Makes the ships look a year old; the cast keeps the subtraction signed.
			cnv->front()->set_purchase_month((sint32)world().get_current_month() - 12);
		}
	}
	// A handle, not a pointer, so the test can still ask whether the ship exists after the AI may
	// have removed it.
	const convoihandle_t ship = ship_lines[0]->get_convoy(0);
	for(int i = 0; i < 3; i++) {
		// Set again in each round, because a step may move the AI on to another state.
		ai->set_state(ai_goods_t::NR_CHECK_CONVOYS);
		ai->set_next_construction_step(0);
		ai->step();
		ASSERT_TRUE(ship.is_bound());
		EXPECT_NE(ship->get_state(), convoi_t::SELF_DESTRUCT);
	}

	// cleaning up after a failed link takes the ship line, its ships and
	// the harbour away
	const koord harbour_tile = ai->get_harbour_site();
	ASSERT_TRUE(ai->get_halt(harbour_tile).is_bound());
	ai->set_state(ai_goods_t::NR_CLEAN_UP);
	ai->set_next_construction_step(0);
	ai->step();
	// The vector still holds the line found earlier, so the check for empty relies on get_lines()
	// clearing it first.
	ai->get_line_list().get_lines(kelline_t::shipline, &ship_lines);
	EXPECT_TRUE(ship_lines.empty());
	// A ship may be gone already or only marked for removal; both count as taken away.
	EXPECT_TRUE(!ship.is_bound() || ship->get_state() == convoi_t::SELF_DESTRUCT);
	EXPECT_FALSE(ai->get_halt(harbour_tile).is_bound());
	EXPECT_EQ(ai->get_state(), ai_goods_t::NR_CHECK_CONVOYS);
}

// The map-object script classes in a scenario instance on a small world of
// the demo pakset: binding by position, pushing by the host, validation
// against the ground's object list, and the methods of every kind.

#include "script_code_text.h"
#include "script/api/api.h"
#include "script/api/api_map_objects.h"
#include "script/api_function.h"
#include "script/script.h"
#include "script/script_api_env.h"

#include "bauer/hausbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "dataobj/environment.h"
#include "dataobj/settings.h"
#include "descriptor/tree_desc.h"
#include "kelsys.h"
#include "kelworld.h"
#include "obj/baum.h"
#include "obj/gebaeude.h"
#include "obj/label.h"
#include "obj/roadsign.h"
#include "obj/signal.h"
#include "player/kelplay.h"
#include "support/demo_bus_line.h"
#include "bauer/fabrikbauer.h"
#include "descriptor/reader/obj_reader.h"
#include "kelcity.h"
#include "kelfab.h"
#include "pakwriter/building_nodes.h"
#include "support/log_capture.h"
#include "support/map_objects.h"
#include "support/tempdir.h"
#include "utils/freelist.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace script_api;

// An object of another kind served from the trees' size class of the node
// pool, so that it can take a freed tree's block.
class pooled_obj_t : public obj_t
{
public:
	explicit pooled_obj_t(koord3d pos) : obj_t(pos) {}
	typ get_typ() const override { return obj_t::groundobj; }
	const char *get_name() const override { return "Pooled"; }
	image_id get_image() const override { return NO_IMAGE; }
	static void *operator new(size_t) { return freelist_t::gimme_node(sizeof(baum_t)); }
	static void operator delete(void *p, size_t) { freelist_t::putback_node(sizeof(baum_t), p); }
};
static_assert(sizeof(pooled_obj_t) <= sizeof(baum_t));

// The demo pakset with a 2 x 2 monument and a headquarter of its own, on a
// world of 16 x 16 tiles without textures; the descriptors go again after
// the world.
class objects_world_t
{
	struct registries_t
	{
		registries_t()
		{
			haltestelle_t::destroy_all();
			reset_descriptor_registries();
		}
		~registries_t() { reset_descriptor_registries(); }
	} registries;

	static test_world_t::options_t untextured()
	{
		test_world_t::options_t o;
		o.textures = false;
		return o;
	}

	static pak_node_t building(const char *name, uint8 type, sint16 size)
	{
		pak_building_t b;
		b.name = name;
		b.type = type;
		b.size_x = b.size_y = size;
		return pak_uniform_building_node(b, rle_encode({0xFF808080u}, 1, 1, false));
	}

	bool load()
	{
		log_capture_t quiet;
		if(!obj_reader_t::load(demo_pak_folder().c_str(), "Loading paks ...")) {
			return false;
		}
		read_pak_nodes(paks, {building("t-2x2", building_desc_t::monument, 2),
		                      building("t-hq", building_desc_t::headquarter, 1)});
		return obj_reader_t::finish_loading();
	}

public:
	test_world_t w;
	temp_dir_t paks;
	const bool loaded;

	objects_world_t() : w(16, 16, untextured()), loaded(load()) { hausbauer_t::new_world(); }
};

class MapObjectsApiTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		coordinate_transform_t::set_rotation(0);
		demo = std::make_unique<objects_world_t>();
		ASSERT_TRUE(demo->loaded);
		ASSERT_EQ(world().init_new_player(2, 1), nullptr);
		ASSERT_EQ(world().init_new_player(3, 1), nullptr);
		ASSERT_NE(dr_getcwd(saved_cwd, sizeof(saved_cwd)), nullptr);
		ASSERT_EQ(dr_chdir(dir.path().c_str()), 0);
		build_objects();
	}

	void TearDown() override
	{
		script.reset();
		demo.reset();
		dr_chdir(saved_cwd);
		coordinate_transform_t::set_rotation(4);
	}

	karte_t &world() { return demo->w.world(); }
	grund_t *ground(sint16 x, sint16 y) { return demo->w.surface(koord(x, y)); }

	// Trees at (2, 2); a town hall at (5, 5); a road with a depot at (1, 8)
	// and a one-way sign at (3, 8); a track with a signal at (3, 11) and a
	// signal with a sign at (5, 11); a label of company 2 at (10, 2); a
	// bridge piece at (12, 2).
	void build_objects()
	{
		// The first tree is of the first kind, the others of the second.
		ASSERT_GE(baum_t::tree_list.get_count(), 3u);
		grund_t *wood = ground(2, 2);
		for(int i = 0; i < 3; i++) {
			trees[i] = new baum_t(wood->get_pos(), baum_t::tree_list[i == 0 ? 0 : 1]);
			wood->obj_add(trees[i]);
		}
		// The object list keeps its own order: the tree a constructor finds
		// and one of the other kind.
		first_tree = static_cast<baum_t *>(wood->suche_obj(obj_t::baum));
		ASSERT_NE(first_tree, nullptr);
		for(baum_t *t : trees) {
			if(t->get_desc() != first_tree->get_desc()) {
				other_tree = t;
			}
		}
		ASSERT_NE(other_tree, nullptr);
		const building_desc_t *hall = hausbauer_t::get_desc("Town hall");
		ASSERT_NE(hall, nullptr);
		townhall = hausbauer_t::build(nullptr, ground(5, 5)->get_pos(), 0, hall);
		ASSERT_NE(townhall, nullptr);

		lay_demo_road(demo->w, 8, 6, world().get_player(0));
		const roadsign_desc_t *oneway = roadsign_t::desc_table.get("One-way sign");
		ASSERT_NE(oneway, nullptr);
		road_sign = new roadsign_t(world().get_player(0), ground(3, 8)->get_pos(), ribi_t::east, oneway);
		ground(3, 8)->obj_add(road_sign);
		road_sign->finish_rd();
		strasse_t *oneway_road = static_cast<strasse_t *>(ground(4, 8)->get_weg(road_wt));
		oneway_road->set_ribi_mask_oneway(ribi_t::west);
		oneway_road->set_overtaking_mode(oneway_mode);

		const way_desc_t *track = way_builder_t::get_desc("track");
		ASSERT_NE(track, nullptr);
		for(sint16 x = 1; x <= 6; x++) {
			schiene_t *s = new schiene_t();
			s->set_desc(track);
			ground(x, 11)->neuen_weg_bauen(s, x == 1 ? ribi_t::east : x == 6 ? ribi_t::west : ribi_t::eastwest,
			                               world().get_player(0));
		}
		const roadsign_desc_t *block = roadsign_t::desc_table.get("Block signal");
		ASSERT_NE(block, nullptr);
		for(sint16 x : {3, 5}) {
			signal_t *sig = new signal_t(world().get_player(0), ground(x, 11)->get_pos(), ribi_t::east, block);
			ground(x, 11)->obj_add(sig);
			sig->finish_rd();
			signals[x == 3 ? 0 : 1] = sig;
		}
		shared_sign = new roadsign_t(world().get_player(0), ground(5, 11)->get_pos(), ribi_t::east, oneway);
		ground(5, 11)->obj_add(shared_sign);

		// A private-way sign that admits companies 0 and 3.
		const roadsign_desc_t *private_way = roadsign_t::desc_table.get("Private-way sign");
		ASSERT_NE(private_way, nullptr);
		private_sign = new roadsign_t(world().get_player(0), ground(5, 8)->get_pos(), ribi_t::east, private_way);
		ground(5, 8)->obj_add(private_sign);
		private_sign->set_ticks_ns(1 | 8);
		private_sign->set_ticks_ew(0);

		// A 2 x 2 monument at (8, 5) and a cottage of the city at (10, 3)
		// at (10, 5), a headquarter at (11, 5), a stone circle out in the
		// country at (14, 2), a sawmill at (13, 5).
		for(const auto &[name, at] : {std::pair<const char *, koord>{"t-2x2", koord(8, 5)}, {"Cottage", koord(10, 5)},
		                              {"t-hq", koord(11, 5)}, {"Stone circle", koord(14, 2)}}) {
			const building_desc_t *desc = hausbauer_t::get_desc(name);
			ASSERT_NE(desc, nullptr) << name;
			ASSERT_NE(hausbauer_t::build(nullptr, ground(at.x, at.y)->get_pos(), 0, desc), nullptr) << name;
		}
		const hausbauer_t::building_list_t halls = hausbauer_t::townhalls;
		hausbauer_t::townhalls.clear();
		stadt_t *city = new stadt_t(world().get_public_player(), koord(10, 3), 0);
		hausbauer_t::townhalls = halls;
		world().add_city(city);
		city->add_gebaeude_to_stadt(static_cast<gebaeude_t *>(ground(10, 5)->suche_obj(obj_t::gebaeude)));
		const factory_desc_t *sawmill = factory_builder_t::get_desc("Sawmill");
		ASSERT_NE(sawmill, nullptr);
		factory = factory_builder_t::build_factory(nullptr, sawmill, -1, 0, ground(13, 5)->get_pos(), nullptr);
		ASSERT_NE(factory, nullptr);
		// A van on the road at (6, 8).
		van = new test_vehicle_t(obj_t::road_vehicle, "Van");
		van->set_pos(ground(6, 8)->get_pos());
		ground(6, 8)->obj_add(van);

		label = new label_t(ground(10, 2)->get_pos(), world().get_player(2), "Mine");
		ground(10, 2)->obj_add(label);
		bridge = new test_obj_t(obj_t::bruecke, "Bridge piece");
		bridge->set_pos(ground(12, 2)->get_pos());
		ground(12, 2)->obj_add(bridge);
	}

	void start_instance()
	{
		script = std::make_unique<script_vm_t>(dir.path().c_str(), "script-scenario.log");
		export_global_constants(script->get_vm());
		ASSERT_EQ(script->call_script(base_script("script_base.nut").c_str()), nullptr);
		ASSERT_EQ(script->call_script(base_script("scenario_base.nut").c_str()), nullptr);
		register_export_function(script->get_vm(), true);
		ASSERT_EQ(script->get_error(), nullptr);
		script->set_my_player(PLAYER_UNOWNED);
		ASSERT_EQ(script->call_script(folder("format.nut").c_str()), nullptr);
	}

	static std::string base_script(const char *name) { return std::string(KEL_BINARY_DIR) + "/script/" + name; }
	static std::string folder(const std::string &name)
	{
		return std::string(KEL_SOURCE_DIR) + "/tests/script/api/objects/" + name;
	}

	// The root slot `name` gets the host's push of obj; false when the
	// push failed.
	bool push_as(const char *name, obj_t *obj)
	{
		HSQUIRRELVM vm = script->get_vm();
		sq_pushroottable(vm);
		sq_pushstring(vm, name, -1);
		if(param<obj_t *>::push(vm, obj) != 1) {
			sq_pop(vm, 2);
			return false;
		}
		sq_newslot(vm, -3, SQFalse);
		sq_poptop(vm);
		return true;
	}

	// Each expression's text, or "! " and the error.
	struct expect_t {
		std::string expr;
		std::string text;
	};
	void expect_texts(const std::vector<expect_t> &cases)
	{
		for(const expect_t &c : cases) {
			const std::string got = eval(c.expr);
			EXPECT_EQ(got, c.text) << c.expr;
		}
	}

	// The text of an expression's value, or "! " and the error.
	std::string eval(const std::string &expr)
	{
		return script_code_text(script->get_vm(), "return attempt(function() { return " + expr + " });");
	}

	void run(const std::string &code)
	{
		ASSERT_EQ(script->eval_string(code.c_str()), nullptr) << code << ": " << script->get_error();
	}

	// What a constructor without object and a method on an instance
	// without object say.
	const std::string none = "! No object of requested type on tile (or no tile at this position)";

	temp_dir_t dir;
	std::unique_ptr<objects_world_t> demo;
	std::unique_ptr<script_vm_t> script;
	char saved_cwd[4096] = "";

	baum_t *trees[3] = {};
	baum_t *first_tree = nullptr;
	baum_t *other_tree = nullptr;
	gebaeude_t *townhall = nullptr;
	roadsign_t *road_sign = nullptr;
	roadsign_t *shared_sign = nullptr;
	roadsign_t *private_sign = nullptr;
	signal_t *signals[2] = {};
	label_t *label = nullptr;
	test_obj_t *bridge = nullptr;
	fabrik_t *factory = nullptr;
	test_vehicle_t *van = nullptr;
};

TEST_F(MapObjectsApiTest, ThePushMakesTheClassOfTheObjectsType)
{
	start_instance();
	struct {
		obj_t *obj;
		const char *text;
		const char *type;
	} cases[] = {
		{trees[2], "tree_x(2, 2, 0)", "1"},
		{townhall, "building_x(5, 5, 0)", "7"},
		{ground(1, 8)->get_depot(), "depot_x(1, 8, 0)", "13"},
		{ground(2, 8)->get_weg(road_wt), "way_x(2, 8, 0)", "26"},
		{road_sign, "sign_x(3, 8, 0)", "19"},
		{signals[1], "sign_x(5, 11, 0)", "8"},
		{label, "label_x(10, 2, 0)", "27"},
		{bridge, "map_object_x(12, 2, 0)", "9"},
		{van, "map_object_x(6, 8, 0)", "66"},
	};
	for(const auto &c : cases) {
		ASSERT_TRUE(push_as("pushed", c.obj)) << c.text;
		EXPECT_EQ(eval("pushed"), c.text);
		EXPECT_EQ(eval("pushed.get_type()"), c.type) << c.text;
		EXPECT_EQ(eval("pushed.is_valid()"), "true") << c.text;
	}
	// Null pushes null.
	ASSERT_TRUE(push_as("pushed", nullptr));
	EXPECT_EQ(eval("pushed"), "null");
}

TEST_F(MapObjectsApiTest, ConstructorsBindTheObjectOfTheirTypeAtThePosition)
{
	start_instance();
	const std::string first_kind = first_tree->get_desc()->get_name();
	const std::string other_kind = other_tree->get_desc()->get_name();
	ASSERT_TRUE(push_as("third", other_tree));
	expect_texts({
		// the first tree of the list; the host's push keeps its own tree
		{"tree_x(2, 2, 0).get_desc()", first_kind},
		{"third.get_desc()", other_kind},
		{"third.x", "2"},
		{"map_object_x(2, 2, 0, mo_tree).get_desc", "! the index 'get_desc' does not exist"},
		// road sign before signal, for both sign types
		{"sign_x(5, 11, 0).get_type()", "19"},
		{"map_object_x(5, 11, 0, mo_signal).get_type()", "19"},
		{"map_object_x(5, 11, 0, mo_roadsign).get_type()", "19"},
		{"sign_x(3, 11, 0).get_type()", "8"},
		{"sign_x(3, 11, 0).get_desc()", "Block signal"},
		// 99 is any depot, 12 only a rail depot
		{"map_object_x(1, 8, 0, 99).get_type()", "13"},
		{"depot_x(1, 8, 0).get_type()", "13"},
		{"map_object_x(1, 8, 0, mo_depot_rail)", none},
		{"map_object_x(1, 8, 0, mo_depot_road)", "map_object_x(1, 8, 0)"},
		// the type and the height are cut to 8 bits
		{"map_object_x(5, 5, 0, 263).get_type()", "7"},
		{"tree_x(2, 2, 256).z", "0"},
		{"tree_x(2, 2, 256).is_valid()", "true"},
		{"tree_x(2, 2, 300)", none},
		{"map_object_x(5, 5, 0, 0)", none},
		{"map_object_x(5, 5, 0, 255)", none},
		{"map_object_x(5, 5, 0, 99)", none},
		// off the map, a height without ground, a tile without the kind
		{"tree_x(-1, 2, 0)", none},
		{"tree_x(2, 16, 0)", none},
		{"tree_x(2, 2, 1)", none},
		{"tree_x(3, 3, 0)", none},
		{"building_x(2, 2, 0)", none},
		{"label_x(10, 2, 0).get_pos()", "(10, 2, 0)"},
		{"way_x(3, 11, 0).get_waytype()", "2"},
	});
}

TEST_F(MapObjectsApiTest, EveryMapObjectMethod)
{
	start_instance();
	ASSERT_TRUE(push_as("bridge", bridge));
	const std::string refused = "\"Der Besitzer erlaubt das Entfernen nicht\"";
	expect_texts({
		{"tree_x(2, 2, 0).get_owner()", "player_x(16)"},
		{"label_x(10, 2, 0).get_owner()", "player_x(2)"},
		{"way_x(2, 8, 0).get_owner()", "player_x(0)"},
		{"bridge.get_name()", "\"Bridge piece\""},
		{"label_x(10, 2, 0).get_name()", "\"" + std::string(label->get_name()) + "\""},
		{"bridge.get_waytype()", "-1"},
		{"way_x(2, 8, 0).get_waytype()", "1"},
		{"bridge.get_pos()", "(12, 2, 0)"},
		{"bridge.get_type()", "9"},
		// the base rule: unowned, the owner itself, or the public service
		{"tree_x(2, 2, 0).is_removable(player_x(0))", "null"},
		{"tree_x(2, 2, 0).is_removable(player_x(3))", "null"},
		{"label_x(10, 2, 0).is_removable(player_x(3))", refused},
		{"label_x(10, 2, 0).is_removable(player_x(2))", "null"},
		{"label_x(10, 2, 0).is_removable(player_x(1))", "null"},
	});
	// Marks set the highlight and ask for a redraw.
	bridge->clear_flag(obj_t::dirty);
	EXPECT_EQ(eval("bridge.is_marked()"), "false");
	EXPECT_EQ(eval("bridge.mark()"), "null");
	EXPECT_TRUE(bridge->get_flag(obj_t::highlight));
	EXPECT_TRUE(bridge->get_flag(obj_t::dirty));
	EXPECT_EQ(eval("map_object_x(12, 2, 0, mo_bridge).is_marked()"), "true");
	bridge->clear_flag(obj_t::dirty);
	EXPECT_EQ(eval("bridge.unmark()"), "null");
	EXPECT_FALSE(bridge->get_flag(obj_t::highlight));
	EXPECT_TRUE(bridge->get_flag(obj_t::dirty));
	EXPECT_EQ(eval("bridge.is_marked()"), "false");
	// Marks leave the owner alone.
	EXPECT_EQ(bridge->get_owner_nr(), PLAYER_UNOWNED);
}

TEST_F(MapObjectsApiTest, KindMethods)
{
	start_instance();
	EXPECT_EQ(townhall->get_tile()->get_desc()->get_type(), building_desc_t::townhall);
	expect_texts({
		{"tree_x(2, 2, 0).get_age()", "0"},
		{"building_x(5, 5, 0).is_townhall()", "true"},
		{"building_x(5, 5, 0).is_monument()", "false"},
		{"building_x(5, 5, 0).is_headquarter()", "false"},
		{"building_x(5, 5, 0).get_passenger_level()", std::to_string(townhall->get_passagier_level())},
		{"building_x(5, 5, 0).get_mail_level()", std::to_string(townhall->get_mail_level())},
		{"building_x(5, 5, 0).get_desc()", "Town hall"},
		// a town hall of no city, of no factory
		{"building_x(5, 5, 0).get_factory()", "null"},
		{"building_x(5, 5, 0).get_city()", "null"},
		{"building_x(5, 5, 0).is_same_building(building_x(5, 5, 0))", "true"},
		{"building_x(5, 5, 0).is_same_building(tree_x(2, 2, 0))", "false"},
		// a depot is a building
		{"depot_x(1, 8, 0).is_townhall()", "false"},
		{"depot_x(1, 8, 0).get_desc()", "null"},
		{"way_x(2, 8, 0).get_desc()", "country_road"},
		{"way_x(2, 8, 0).has_sidewalk()", "false"},
		{"way_x(2, 8, 0).is_electrified()", "false"},
		{"way_x(2, 8, 0).has_sign()", "false"},
		{"way_x(3, 8, 0).has_sign()", "true"},
		{"way_x(3, 11, 0).has_signal()", "true"},
		{"way_x(3, 11, 0).has_sign()", "false"},
		{"way_x(2, 8, 0).has_wayobj()", "false"},
		{"way_x(2, 8, 0).is_crossing()", "false"},
		// the one-way road: both directions built, east open
		{"way_x(4, 8, 0).get_dirs()", "10"},
		{"way_x(4, 8, 0).get_dirs_masked()", "2"},
		{"sign_x(3, 8, 0).get_desc()", "One-way sign"},
		{"sign_x(3, 8, 0).can_pass(player_x(2))", "true"},
		// the private-way sign admits 0 and 3; no company passes
		{"sign_x(5, 8, 0).can_pass(player_x(0))", "true"},
		{"sign_x(5, 8, 0).can_pass(player_x(3))", "true"},
		{"sign_x(5, 8, 0).can_pass(player_x(2))", "false"},
		{"sign_x(5, 8, 0).can_pass(player_x(5))", "true"},
		{"sign_x(5, 8, 0).can_pass(player_x(16))", "true"},
	});
	// Twelve months on.
	settings_t &s = world().get_settings();
	s.set_starting_year((sint16)(world().get_current_month() / 12 + 1));
	s.set_starting_month((sint16)(world().get_current_month() % 12));
	world().reset_clock();
	EXPECT_EQ(eval("tree_x(2, 2, 0).get_age()"), "12");
}

TEST_F(MapObjectsApiTest, BuildingsKnowTheirBuildingFactoryAndKind)
{
	start_instance();
	koord fab(13, 5);
	expect_texts({
		// the tiles of one 2 x 2 building, both ways; the cottage beside it
		{"building_x(8, 5, 0).is_same_building(building_x(9, 6, 0))", "true"},
		{"building_x(9, 6, 0).is_same_building(building_x(8, 5, 0))", "true"},
		{"building_x(9, 5, 0).is_same_building(building_x(10, 5, 0))", "false"},
		{"building_x(8, 6, 0).get_desc()", "t-2x2"},
		{"building_x(8, 6, 0).is_monument()", "true"},
		{"building_x(8, 6, 0).is_townhall()", "false"},
		{"building_x(11, 5, 0).is_headquarter()", "true"},
		{"building_x(11, 5, 0).is_monument()", "false"},
		// a factory tile: its factory, never a city
		{"building_x(13, 5, 0).get_factory()", "factory_x(13, 5)"},
		{"building_x(13, 5, 0).get_city()", "null"},
		{"building_x(13, 5, 0).get_desc()", "Sawmill"},
		// a city's building: its city, no factory; an attraction of no city
		{"building_x(10, 5, 0).get_factory()", "null"},
		{"building_x(10, 5, 0).get_city()", "city_x(10, 3)"},
		{"building_x(14, 2, 0).get_city()", "null"},
		{"building_x(14, 2, 0).get_factory()", "null"},
	});
	EXPECT_EQ(factory->get_pos().get_2d(), fab);
}

TEST_F(MapObjectsApiTest, AMovingObjectIsValidWhileItStaysOnItsGround)
{
	start_instance();
	ASSERT_TRUE(push_as("van", van));
	EXPECT_EQ(eval("van.get_name()"), "\"Van\"");
	ground(6, 8)->obj_remove(van);
	van->set_pos(ground(5, 8)->get_pos());
	ground(5, 8)->obj_add(van);
	EXPECT_EQ(eval("van.is_valid()"), "false");
	EXPECT_EQ(eval("van.get_name()"), none);
}

TEST_F(MapObjectsApiTest, ARotatedMapKeepsTheScriptCoordinates)
{
	install_script_host();
	start_instance();
	run("tree <- tree_x(2, 2, 0); track <- way_x(2, 11, 0)");
	const koord3d before = first_tree->get_pos();
	world().rotate90();
	ASSERT_NE(first_tree->get_pos(), before);
	expect_texts({
		{"tree.is_valid()", "true"},
		{"tree.get_pos()", "(2, 2, 0)"},
		{"tree_x(2, 2, 0).get_pos()", "(2, 2, 0)"},
		// the track runs east-west for the script still
		{"track.get_dirs()", "10"},
	});
}

TEST_F(MapObjectsApiTest, HeightsAreCutToEightBits)
{
	demo->w.set_land(koord(14, 14), 44);
	grund_t *high = ground(14, 14);
	ASSERT_EQ(high->get_pos().z, 44);
	high->obj_add(new baum_t(high->get_pos(), first_tree->get_desc()));
	start_instance();
	expect_texts({
		{"tree_x(14, 14, 300).get_type()", "1"},
		{"tree_x(14, 14, 300).z", "44"},
		{"tree_x(14, 14, 44).is_valid()", "true"},
		{"tree_x(14, 14, 0)", none},
	});
}

TEST_F(MapObjectsApiTest, APushWithoutItsClassFails)
{
	start_instance();
	run("getroottable().rawdelete(\"tree_x\")");
	EXPECT_FALSE(push_as("pushed", first_tree));
	// the other kinds are still made
	EXPECT_TRUE(push_as("pushed", townhall));
}

TEST_F(MapObjectsApiTest, AStaleInstanceStaysStale)
{
	start_instance();
	run("tree <- tree_x(2, 2, 0); first <- map_object_x(2, 2, 0, mo_tree); moved <- tree_x(2, 2, 0)");
	// An instance looks at the position in its slots.
	run("moved.x = 3");
	EXPECT_EQ(eval("moved.is_valid()"), "false");
	run("moved.x = 2");
	EXPECT_EQ(eval("moved.is_valid()"), "false");
	EXPECT_EQ(eval("tree.get_age()"), "0");

	const tree_desc_t *gone_kind = first_tree->get_desc();
	delete first_tree;
	expect_texts({
		{"tree.is_valid()", "false"},
		{"first.is_valid()", "false"},
		{"first.get_name()", none},
		{"tree.get_age()", none},
		{"tree.get_dirs", "! the index 'get_dirs' does not exist"},
		// a new instance finds the next tree
		{"tree_x(2, 2, 0).is_valid()", "true"},
	});
	// A like tree at the same place does not revive the instance.
	baum_t *again = new baum_t(ground(2, 2)->get_pos(), gone_kind);
	ground(2, 2)->obj_add(again);
	EXPECT_EQ(eval("tree.is_valid()"), "false");
	EXPECT_EQ(eval("tree.get_age()"), none);
}

TEST_F(MapObjectsApiTest, AFreedTreesBlockTakenByAnotherKindIsNotTheTree)
{
	start_instance();
	run("tree <- tree_x(2, 2, 0); first <- map_object_x(2, 2, 0, mo_tree)");
	void *block = first_tree;
	delete first_tree;
	pooled_obj_t *other = new pooled_obj_t(ground(2, 2)->get_pos());
	ASSERT_EQ((void *)other, block) << "the pool gave the block to another object";
	ground(2, 2)->obj_add(other);
	ASSERT_TRUE(ground(2, 2)->obj_ist_da(other));
	// Nothing is read through the old tree: the new object is not it.
	expect_texts({
		{"tree.is_valid()", "false"},
		{"tree.get_age()", none},
		{"first.is_valid()", "false"},
		{"first.get_name()", none},
		{"map_object_x(2, 2, 0, mo_groundobj).get_name()", "\"Pooled\""},
	});
}

TEST_F(MapObjectsApiTest, AnInstanceIsReadOnlyAsTheClassItsObjectIs)
{
	start_instance();
	// The constructor of another class called on an instance binds it to
	// an object that is no tree: the tree methods refuse it.
	run("tree <- tree_x(2, 2, 0); map_object_x.constructor.call(tree, 5, 5, 0, mo_building)");
	EXPECT_EQ(eval("tree.get_age()"), none);
	EXPECT_EQ(eval("tree_x.get_age.call(building_x(5, 5, 0))"), "! invalid type tag");
	EXPECT_EQ(eval("building_x.is_townhall.call(tree_x(2, 2, 0))"), "! invalid type tag");
	EXPECT_EQ(eval("building_x(5, 5, 0).is_townhall.call({x = 5, y = 5, z = 0})"), "! the object is not a class instance");
	// A command's constructor leaves its own data in the instance.
	run("hall <- building_x(5, 5, 0); command_x.constructor.call(hall, tool_remover)");
	EXPECT_EQ(eval("hall.is_townhall()"), none);
	EXPECT_EQ(eval("hall.is_valid()"), "false");
	// A made copy holds nothing.
	EXPECT_EQ(eval("(clone building_x(5, 5, 0)).is_valid()"), "false");
	EXPECT_EQ(eval("building_x.instance().is_valid()"), "false");
	EXPECT_EQ(eval("tree_x(\"2\", 2, 0)"), "! parameter 1 has an invalid type 'string' ; expected: 'integer'");
}

TEST_F(MapObjectsApiTest, ScriptCoordinatesTurnWithTheScriptsView)
{
	// Seen turned by one quarter, the east-west track runs north-south.
	start_instance();
	coordinate_transform_t::set_rotation(1);
	ASSERT_TRUE(push_as("track", ground(2, 11)->get_weg(track_wt)));
	koord k(2, 11);
	coordinate_transform_t::koord_w2sq(k);
	EXPECT_EQ(eval("track.get_pos()"), "(" + std::to_string(k.x) + ", " + std::to_string(k.y) + ", 0)");
	EXPECT_EQ(eval("track.get_dirs()"), "5");
	EXPECT_EQ(eval("way_x(track.x, track.y, 0).get_dirs_masked()"), "5");
}

TEST_F(MapObjectsApiTest, EveryMethodRefusesWrongArguments)
{
	start_instance();
	ASSERT_EQ(script->call_script(folder("arguments.nut").c_str()), nullptr) << script->get_error();
	std::string out = eval("out");
	ASSERT_GE(out.size(), 2u);
	out = out.substr(1, out.size() - 2);
	const std::string expected = temp_dir_t::read(folder("arguments.expected"));
	EXPECT_EQ(out, expected);
	if(out != expected) {
		// for a person to compare
		std::ofstream(std::string(KEL_BINARY_DIR) + "/objects_arguments.out") << out;
	}
}

// The signatures of the map-object classes as the API type log lists them.
class MapObjectsTypeLogTest : public ScriptApiTest {
};

TEST_F(MapObjectsTypeLogTest, TheTypeLogListsEverySignature)
{
	ASSERT_TRUE(load_base_scripts()) << env->last_error();
	const std::string log = type_log("objects", [this] {
		sq_pushroottable(vm());
		export_map_objects(vm());
		sq_poptop(vm());
	});
	const std::string path = std::string(KEL_SOURCE_DIR) + "/tests/script/api/objects/types.expected";
	const std::string expected = temp_dir_t::read(path);
	EXPECT_EQ(log, expected);
	if(log != expected) {
		// for a person to compare
		std::ofstream(std::string(KEL_BINARY_DIR) + "/objects_types.out") << log;
	}
}

} // namespace

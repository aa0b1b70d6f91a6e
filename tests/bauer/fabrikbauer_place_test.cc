// Factory placement: the spacing map, the site searches and the building
// of whole supply chains on a flat world.

#include "bauer/fabrikbauer.h"


#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "kelfab.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/factory_paks.h"
#include "support/fake_window_services.h"
#include "support/log_capture.h"
#include "support/map_objects.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/kelrandom.h"

namespace {

// Coal and ore from a mine and a quarry make steel in the works, which the
// plant takes: a chain three factories deep.
std::vector<pak_node_t> chain_nodes()
{
	std::vector<pak_node_t> nodes;
	nodes.push_back(factory_pak_node("Mine", producing_factory(), {}, { pak_factory_product_node("Coal", 100) }));
	nodes.push_back(factory_pak_node("Quarry", producing_factory(), {}, { pak_factory_product_node("Ore", 100) }));
	nodes.push_back(factory_pak_node("Works", producing_factory(),
		{ pak_factory_supplier_node("Coal", 50, 0, 256), pak_factory_supplier_node("Ore", 50, 0, 256) },
		{ pak_factory_product_node("Steel", 100) }));
	nodes.push_back(factory_pak_node("Plant", producing_factory(), { pak_factory_supplier_node("Steel", 40, 0, 256) }, {}));
	return nodes;
}

class FactoryPlacement : public ::testing::Test
{
protected:
	temp_dir_t dir;
	fake_window_services_t windows;
	std::unique_ptr<test_world_t> w;
	std::optional<pak_test_folder_t> folder;

	void SetUp() override
	{
		folder.emplace(dir);
		setkelrand(11, 0xFFFFFFFF);
	}

	void TearDown() override
	{
		w.reset();
		reset_factory_registries();
		folder.reset();
	}

	void load(std::vector<pak_node_t> nodes, sint16 size = 64, const char *config = nullptr)
	{
		// The old world goes first: its end clears the world pointer.
		w.reset();
		reset_factory_registries();
		load_factory_pak(dir, std::move(nodes));
		hausbauer_t::new_world();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(size, size, o);
		if(config) {
			w->configure(dir, config);
		}
		factory_builder_t::new_world();
	}

	karte_t &world() { return w->world(); }

	fabrik_t *place(const char *name, koord k)
	{
		const factory_desc_t *desc = factory_builder_t::get_desc(name);
		EXPECT_NE(desc, nullptr) << name;
		return factory_builder_t::build_factory(nullptr, desc, 100, 0, koord3d(k, 0), world().get_public_player());
	}

	std::vector<fabrik_t *> factories(const char *name)
	{
		std::vector<fabrik_t *> out;
		for(fabrik_t *fab : world().get_fab_list()) {
			if(std::string(fab->get_desc()->get_name()) == name) {
				out.push_back(fab);
			}
		}
		return out;
	}
};

} // namespace


// A factory marks its footprint and the spacing margin around it, clipped to
// the map, and never the last row or column.
TEST_F(FactoryPlacement, SpacingMapCoversFootprintAndMargin)
{
	load(chain_nodes(), 24, "factory_spacing = 3\n");
	place("Mine", koord(10, 10));
	place("Quarry", koord(21, 1));
	struct case_t
	{
		koord k;
		bool marked;
	};
	const case_t cases[] = {
		{ koord(10, 10), true }, { koord(7, 7), true }, { koord(13, 13), true }, { koord(6, 10), false },
		{ koord(14, 10), false }, { koord(10, 14), false }, { koord(18, 0), true }, { koord(22, 4), true },
		// The last column and row of the map stay free.
		{ koord(23, 1), false }, { koord(21, 5), false }, { koord(2, 2), false },
	};
	for(const case_t &c : cases) {
		EXPECT_EQ(factory_builder_t::is_spacing_marked(c.k), c.marked) << c.k.get_str();
	}
	// The map is made anew from the factories after a change of the world.
	world().rem_fab(fabrik_t::get_fab(koord(10, 10)));
	EXPECT_FALSE(factory_builder_t::is_spacing_marked(koord(10, 10)));
	EXPECT_TRUE(factory_builder_t::is_spacing_marked(koord(21, 1)));
}


// Land factories test the spacing only at the origin; the other placements
// test the area with its border, each with its own condition.
TEST_F(FactoryPlacement, SiteConditionsByPlacement)
{
	load(chain_nodes(), 32, "factory_spacing = 2\nriver_number = 0\n");
	place("Mine", koord(10, 10));
	struct case_t
	{
		const char *what;
		koord pos;
		koord size;
		factory_desc_t::site_t site;
		bool no_trees;
		bool ok;
	};
	const case_t cases[] = {
		{ "land origin clear, area reaches the margin", koord(6, 9), koord(3, 3), factory_desc_t::land, false, true },
		{ "land origin on the margin", koord(8, 8), koord(1, 1), factory_desc_t::land, false, false },
		{ "river area reaching the margin", koord(6, 9), koord(3, 3), factory_desc_t::river, false, false },
		{ "river without rivers: any clear site", koord(20, 20), koord(2, 2), factory_desc_t::river, false, true },
		{ "forest without a tree", koord(20, 20), koord(2, 2), factory_desc_t::forest, false, false },
		{ "city without a road", koord(20, 20), koord(2, 2), factory_desc_t::city, false, false },
		{ "water on land", koord(20, 20), koord(2, 2), factory_desc_t::water, false, false },
	};
	for(const case_t &c : cases) {
		world().get_settings().set_no_trees(c.no_trees);
		EXPECT_EQ(factory_builder_t::check_construction_site(c.pos, c.size, c.site, true, ALL_CLIMATES), c.ok) << c.what;
	}
}


// With no trees a forest factory never finds a site, however many trees
// stand; with trees allowed it finds one where enough trees stand.
TEST_F(FactoryPlacement, ForestNeedsTreesAndTreesAllowed)
{
	load(chain_nodes(), 32);
	// The search only counts objects of the tree type, and only on the inner
	// tiles: of a 2 x 2 area that is its north-west tile, which must hold as
	// many trees as the area has tiles.
	for(sint16 y = 19; y < 23; y++) {
		for(sint16 x = 19; x < 23; x++) {
			grund_t *gr = w->surface(koord(x, y));
			for(int i = 0; i < 4; i++) {
				test_obj_t *tree = new test_obj_t(obj_t::baum, "tree");
				tree->set_pos(gr->get_pos());
				tree->set_owner(nullptr);
				gr->obj_add(tree);
			}
		}
	}
	world().get_settings().set_no_trees(false);
	EXPECT_TRUE(factory_builder_t::check_construction_site(koord(20, 20), koord(2, 2), factory_desc_t::forest, true, ALL_CLIMATES));
	world().get_settings().set_no_trees(true);
	EXPECT_FALSE(factory_builder_t::check_construction_site(koord(20, 20), koord(2, 2), factory_desc_t::forest, true, ALL_CLIMATES));
}


// A new chain starts from the consumer and reaches down to the raw
// materials; every supplier delivers to the factory it was built for, and
// no factory stands on another's spacing margin.
TEST_F(FactoryPlacement, NewChainIsBuiltAndLinked)
{
	load(chain_nodes(), 128, "factory_spacing = 4\nmax_factory_spacing = 40\nmax_factory_spacing_percentage = 0\n");
	const sint32 built = factory_builder_t::increase_industry_density(false);
	EXPECT_EQ(built, (sint32)world().get_fab_list().get_count());
	ASSERT_EQ(factories("Plant").size(), 1u);
	const fabrik_t *plant = factories("Plant")[0];
	ASSERT_FALSE(factories("Works").empty());
	ASSERT_FALSE(factories("Mine").empty());
	ASSERT_FALSE(factories("Quarry").empty());
	for(const fabrik_t *works : factories("Works")) {
		EXPECT_TRUE(works->get_lieferziele().is_contained(plant->get_pos().get_2d()));
	}
	for(const char *raw : { "Mine", "Quarry" }) {
		for(const fabrik_t *fab : factories(raw)) {
			ASSERT_EQ(fab->get_lieferziele().get_count(), 1u) << raw;
			const fabrik_t *target = fabrik_t::get_fab(fab->get_lieferziele()[0]);
			ASSERT_NE(target, nullptr);
			EXPECT_STREQ(target->get_desc()->get_name(), "Works");
		}
	}
	// Each origin lies outside the margin of 4 around every other factory.
	for(const fabrik_t *a : world().get_fab_list()) {
		for(const fabrik_t *b : world().get_fab_list()) {
			if(a == b) {
				continue;
			}
			const koord pa = a->get_pos().get_2d(), pb = b->get_pos().get_2d();
			const bool inside = pa.x >= pb.x - 4 && pa.x < pb.x + 1 + 4 && pa.y >= pb.y - 4 && pa.y < pb.y + 1 + 4;
			EXPECT_FALSE(inside) << pa.get_str() << " near " << pb.get_str();
		}
	}
}


// A chain whose raw material no factory makes stays incomplete and says so.
TEST_F(FactoryPlacement, ChainWithoutProducerStopsAtTheMissingGoods)
{
	std::vector<pak_node_t> nodes;
	nodes.push_back(factory_pak_node("Plant", producing_factory(), { pak_factory_supplier_node("Steel", 40, 0, 256) }, {}));
	load(std::move(nodes), 64);
	log_capture_t log;
	EXPECT_EQ(factory_builder_t::increase_industry_density(false), 1);
	EXPECT_TRUE(log.contains("No producer for Steel found, chain incomplete!"));
	EXPECT_EQ(world().get_fab_list().get_count(), 1u);
}


// A consumer with three inputs counts as complete once its last input has a
// supplier; otherwise the inputs after the last supplied one get chains.
TEST_F(FactoryPlacement, MissingLinksFollowTheLastSuppliedInput)
{
	struct case_t
	{
		const char *what;
		std::vector<const char *> suppliers;
		sint32 expect_built;
		std::vector<const char *> expect_new;
	};
	const case_t cases[] = {
		{ "inputs 0 and 2 supplied", { "Mine", "Quarry" }, -1, {} },
		// Input 1 finds no producer; input 2 gets its chain.
		{ "only input 0 supplied", { "Mine" }, 1, { "Quarry" } },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		std::vector<pak_node_t> nodes;
		nodes.push_back(factory_pak_node("Mine", producing_factory(), {}, { pak_factory_product_node("Coal", 100) }));
		nodes.push_back(factory_pak_node("Quarry", producing_factory(), {}, { pak_factory_product_node("Ore", 100) }));
		// Steel is made by nobody: a chain for it never starts.
		nodes.push_back(factory_pak_node("Depot", producing_factory(), {
			pak_factory_supplier_node("Coal", 50, 1, 256), pak_factory_supplier_node("Steel", 50, 1, 256),
			pak_factory_supplier_node("Ore", 50, 1, 256) }, {}));
		load(std::move(nodes), 96, "factory_spacing = 2\nmax_factory_spacing = 30\nmax_factory_spacing_percentage = 0\n");
		fabrik_t *depot = place("Depot", koord(48, 48));
		sint16 x = 30;
		for(const char *name : c.suppliers) {
			fabrik_t *fab = place(name, koord(x, 30));
			x = (sint16)(x + 10);
			fab->add_lieferziel(depot->get_pos().get_2d());
		}
		const uint32 before = world().get_fab_list().get_count();
		const sint32 built = factory_builder_t::increase_industry_density(false);
		if(c.expect_built >= 0) {
			EXPECT_EQ(built, c.expect_built);
			EXPECT_EQ(world().get_fab_list().get_count(), before + (uint32)c.expect_built);
			for(const char *name : c.expect_new) {
				EXPECT_EQ(factories(name).size(), 1u) << name;
			}
		}
		else {
			// Complete: a new chain starts from a new consumer instead.
			EXPECT_EQ(factories("Depot").size(), 2u);
		}
	}
}


// The map is turned to a saveable rotation for a factory that cannot turn,
// and back once the chain stands.
TEST_F(FactoryPlacement, UnsaveableRotationIsLeftAndRestored)
{
	std::vector<pak_node_t> nodes;
	nodes.push_back(factory_pak_node("Mine", producing_factory(), {}, { pak_factory_product_node("Coal", 100) }, std::nullopt, 2, 1, 1));
	load(std::move(nodes), 48, "factory_spacing = 2\n");
	const factory_desc_t *mine = factory_builder_t::get_desc("Mine");
	ASSERT_FALSE(factory_builder_t::can_factory_tree_rotate(mine));
	world().rotate90();
	// Not saveable in this rotation; the next one is.
	world().set_nosave();
	const uint8 rotation = world().get_settings().get_rotation();
	koord3d pos = w->surface(koord(30, 30))->get_pos();
	EXPECT_EQ(factory_builder_t::build_link(nullptr, mine, -1, 0, &pos, world().get_public_player(), 1, false), 1);
	EXPECT_EQ(world().get_settings().get_rotation(), rotation);
	EXPECT_EQ(world().get_fab_list().get_count(), 1u);
	// The new factory stands where it was asked for, in the map as it is now.
	EXPECT_NE(fabrik_t::get_fab(koord(30, 30)), nullptr);
}


// Tourist attractions are only placed when the pakset has one; each stands
// on a free site.
TEST_F(FactoryPlacement, AttractionsArePlacedOnFreeLand)
{
	std::vector<pak_node_t> nodes;
	nodes.push_back(uniform_building_node("Tower", building_desc_t::attraction_land));
	load(std::move(nodes), 48);
	factory_builder_t::distribute_attractions(3);
	EXPECT_EQ(world().get_attractions().get_count(), 3u);
}

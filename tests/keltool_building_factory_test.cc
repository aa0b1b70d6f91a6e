// The factory tools: single factories, whole supply chains, and the link
// between a supplier and its consumer.

#include "keltool_building.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelfab.h"
#include "kelhalt.h"
#include "kelworld.h"
#include "bauer/fabrikbauer.h"
#include "bauer/hausbauer.h"
#include "boden/grund.h"
#include "dataobj/settings.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/factory_paks.h"
#include "support/fake_window_services.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/kelrandom.h"

namespace {

class FactoryToolTest : public ::testing::Test
{
protected:
	temp_dir_t dir;
	fake_window_services_t windows;
	std::unique_ptr<test_world_t> w;
	std::optional<pak_test_folder_t> folder;

	void SetUp() override
	{
		folder.emplace(dir);
		setkelrand(5, 0xFFFFFFFF);
		reset_factory_registries();
		// Coal from the mine makes steel in the works, which the plant
		// takes; the mine has two layouts of a 2 x 1 building.
		std::vector<pak_node_t> nodes;
		nodes.push_back(factory_pak_node("Mine", producing_factory(), {}, { pak_factory_product_node("Coal", 100) }, std::nullopt, 2, 1, 2));
		nodes.push_back(factory_pak_node("Works", producing_factory(), { pak_factory_supplier_node("Coal", 50, 0, 256) },
			{ pak_factory_product_node("Steel", 100) }));
		nodes.push_back(factory_pak_node("Plant", producing_factory(), { pak_factory_supplier_node("Steel", 40, 0, 256) }, {}));
		load_factory_pak(dir, std::move(nodes));
		hausbauer_t::new_world();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(48, 48, o);
		factory_builder_t::new_world();
	}

	void TearDown() override
	{
		w.reset();
		reset_factory_registries();
		folder.reset();
	}

	karte_t &world() { return w->world(); }
	player_t *company() { return world().get_player(0); }
	koord3d at(sint16 x, sint16 y) const { return w->surface(koord(x, y))->get_pos(); }
	sint64 balance() { return company()->get_finance()->get_account_balance(); }

	std::vector<std::string> factory_names()
	{
		std::vector<std::string> out;
		for(fabrik_t *fab : world().get_fab_list()) {
			out.push_back(fab->get_desc()->get_name());
		}
		std::sort(out.begin(), out.end());
		return out;
	}

	fabrik_t *place(const char *name, koord k)
	{
		return factory_builder_t::build_factory(nullptr, factory_builder_t::get_desc(name), -1, 0, koord3d(k, 0),
			world().get_public_player());
	}
};

} // namespace


// The factory tool builds the one factory named, in the layout and with the
// production of its parameter, and charges the founding once.
TEST_F(FactoryToolTest, TheFactoryToolBuildsOneFactory)
{
	world().get_settings().set_bits_per_month(20);
	struct case_t { const char *param; koord at; const char *result; uint8 rotation; sint32 production; };
	const case_t cases[] = {
		{ "00400,Mine", koord(10, 10), nullptr, 0, 100 },   // 400 per 2^18 ticks is 100 per 2^20
		{ "01,Mine", koord(20, 10), nullptr, 1, -1 },       // no number: the factory's own production
		{ "00,Mine", koord(47, 30), "No suitable ground!", 0, 0 },
		{ "0#,Mine", koord(47, 20), nullptr, 1, -1 },       // a random layout turns to fit
		{ "00,NoSuchFactory", koord(30, 30), "", 0, 0 },
		{ "00 NoComma", koord(30, 30), "", 0, 0 },
		{ "1", koord(30, 30), "", 0, 0 },
		{ "0099999999999999,Mine", koord(30, 30), nullptr, 0, 0x7FFFFFFF >> 2 },  // held at the largest number
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.param);
		const size_t count = world().get_fab_list().get_count();
		const sint64 before = balance();
		tool_build_factory_t tool;
		tool.default_param = c.param;
		EXPECT_EQ(tool.init(company()), c.result == nullptr || *c.result != 0);
		const char *r = tool.work(company(), at(c.at.x, c.at.y));
		EXPECT_EQ(std::string(r ? r : "(null)"), std::string(c.result ? c.result : "(null)"));
		if(c.result) {
			EXPECT_EQ(world().get_fab_list().get_count(), count);
			EXPECT_EQ(balance(), before);
			continue;
		}
		fabrik_t *fab = fabrik_t::get_fab(c.at);
		ASSERT_NE(fab, nullptr);
		EXPECT_EQ(world().get_fab_list().get_count(), count + 1);
		EXPECT_EQ(fab->get_rotation(), c.rotation);
		if(c.production >= 0) {
			EXPECT_EQ(fab->get_base_production(), c.production);
		}
		EXPECT_EQ(balance() - before, world().get_settings().get_cost_multiply_found_industry());
	}
}


// The chain tools build the consumer with its suppliers and charge the
// founding per factory built.
TEST_F(FactoryToolTest, TheChainToolsBuildTheSupplyChain)
{
	for(bool city : { false, true }) {
		SCOPED_TRACE(city ? "city chain" : "land chain");
		if(city) {
			// A fresh world for the second tool.
			TearDown();
			SetUp();
		}
		const sint64 before = balance();
		std::unique_ptr<tool_t> tool;
		if(city) {
			tool = std::make_unique<tool_city_chain_t>();
		}
		else {
			tool = std::make_unique<tool_build_land_chain_t>();
		}
		tool->default_param = "00,Plant";
		ASSERT_TRUE(tool->init(company()));
		EXPECT_EQ(tool->work(company(), at(24, 24)), nullptr);
		EXPECT_EQ(factory_names(), (std::vector<std::string>{ "Mine", "Plant", "Works" }));
		ASSERT_NE(fabrik_t::get_fab(koord(24, 24)), nullptr);
		EXPECT_STREQ(fabrik_t::get_fab(koord(24, 24))->get_desc()->get_name(), "Plant");
		EXPECT_EQ(balance() - before, 3 * world().get_settings().get_cost_multiply_found_industry());
	}
}


// Without a parameter the tools take a random end consumer.
TEST_F(FactoryToolTest, WithoutParameterARandomConsumerIsBuilt)
{
	tool_build_factory_t tool;
	ASSERT_TRUE(tool.init(company()));
	EXPECT_EQ(tool.work(company(), at(12, 12)), nullptr);
	EXPECT_EQ(factory_names(), std::vector<std::string>{ "Plant" });
	EXPECT_STREQ(tool.work(company(), koord3d(100, 100, 0)), "");
}


// Linking makes the one that can supply the other its supplier, whichever
// end is clicked first; ctrl parts them again.
TEST_F(FactoryToolTest, LinkingJoinsAndPartsFactories)
{
	fabrik_t *mine = place("Mine", koord(5, 5));
	fabrik_t *works = place("Works", koord(15, 5));
	fabrik_t *plant = place("Plant", koord(25, 5));
	ASSERT_TRUE(mine && works && plant);
	for(fabrik_t *f : { mine, works, plant }) {
		for(koord k : std::vector<koord>(f->get_suppliers().begin(), f->get_suppliers().end())) {
			f->rem_supplier(k);
		}
		for(koord k : std::vector<koord>(f->get_lieferziele().begin(), f->get_lieferziele().end())) {
			f->rem_lieferziel(k);
		}
	}
	const koord m = mine->get_pos().get_2d(), wk = works->get_pos().get_2d();

	struct case_t { fabrik_t *from; fabrik_t *to; bool ctrl; const char *result; bool linked; };
	const case_t cases[] = {
		{ mine, plant, false, "", false },    // no goods in common
		{ mine, mine, false, "", false },
		{ works, mine, false, nullptr, true }, // the end clicked first is the consumer
		{ mine, works, true, nullptr, false },
		{ mine, works, false, nullptr, true },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(std::string(c.from->get_desc()->get_name()) + " to " + c.to->get_desc()->get_name() + (c.ctrl ? " ctrl" : ""));
		tool_link_factory_t tool;
		tool.flags = c.ctrl ? TOOL_FLAG_CTRL : 0;
		ASSERT_TRUE(tool.init(company()));
		const char *first = tool.work(company(), c.from->get_pos());
		EXPECT_STREQ(first ? first : "", "") << "a factory starts the link";
		const char *r = tool.work(company(), c.to->get_pos());
		EXPECT_EQ(std::string(r ? r : "(null)"), std::string(c.result ? c.result : "(null)"));
		EXPECT_EQ(works->get_suppliers().is_contained(m), c.linked);
		EXPECT_EQ(mine->get_lieferziele().is_contained(wk), c.linked);
		EXPECT_TRUE(plant->get_suppliers().empty());
	}
	tool_link_factory_t tool;
	ASSERT_TRUE(tool.init(company()));
	EXPECT_STREQ(tool.work(company(), at(40, 40)), "") << "a first click needs a factory";
}


// A factory tool clicked on ground its building cannot replace (a stop,
// water, a square whose building would reach off the map) refuses: no
// factory, no payment, and never the fatal error of replacing a stop's
// ground.
TEST_F(FactoryToolTest, AChainOnGroundItCannotReplaceIsRefused)
{
	halthandle_t stop = haltestelle_t::create(koord(20, 20), company());
	ASSERT_TRUE(stop->add_grund(w->surface(koord(20, 20))));
	w->set_water(koord(30, 30), 0, -2);
	struct case_t { const char *what; koord at; };
	const case_t grounds[] = {
		{ "a stop", koord(20, 20) },
		{ "water", koord(30, 30) },
		{ "the map border", koord(47, 10) },   // the 2 x 1 mine reaches off the map
	};
	enum { city_chain, land_chain, single };
	for(const case_t &g : grounds) {
		for(int kind : { city_chain, land_chain, single }) {
			SCOPED_TRACE(std::string(g.what) + " tool " + std::to_string(kind));
			std::unique_ptr<tool_t> tool;
			switch(kind) {
				case city_chain: tool = std::make_unique<tool_city_chain_t>(); break;
				case land_chain: tool = std::make_unique<tool_build_land_chain_t>(); break;
				default: tool = std::make_unique<tool_build_factory_t>(); break;
			}
			tool->default_param = "00,Mine";
			ASSERT_TRUE(tool->init(company()));
			const sint64 before = balance();
			EXPECT_STREQ(tool->work(company(), at(g.at.x, g.at.y)), "No suitable ground!");
			EXPECT_TRUE(world().get_fab_list().empty());
			EXPECT_EQ(balance(), before);
		}
	}
	EXPECT_TRUE(w->surface(koord(20, 20))->is_halt()) << "the stop keeps its ground";
}

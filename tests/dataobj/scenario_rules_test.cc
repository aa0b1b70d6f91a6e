/*
 * Checks the rules by which a scenario forbids tools to companies, either everywhere or inside a
 * rectangle or cube of the map. Each test gets a fresh world and a scenario without rules, adds
 * rules through the forbid and allow calls, then asks for answers or looks at the stored list.
 * Company 15 stands for every company, and waytype -1 for no particular one. Where boxes overlap,
 * the rule stored first supplies the message.
 */
#include "dataobj/scenario.h"

#include "dataobj/environment.h"
#include "kelworld.h"
#include "player/kelplay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A scenario whose rules apply, without a script.
class ruled_scenario_t : public scenario_t
{
public:
	// Setting the kind switches the rules on; without it a matching rule is stored but refuses
	// nothing.
	explicit ruled_scenario_t(karte_t *w) : scenario_t(w) { what_scenario = SCRIPTED; }
};

class ScenarioRulesTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// The default settings are static and outlive the test, so TearDown needs the old size to
		// put it back.
		saved_size_x = env_t::default_settings.get_size_x();
		saved_size_y = env_t::default_settings.get_size_y();
		env_t::default_settings.set_size(32, 24);
		world = std::make_unique<karte_t>();
		world->init_tiles();
		scen = std::make_unique<ruled_scenario_t>(world.get());
	}
	void TearDown() override
	{
		// The scenario was built on a plain pointer to the world, so it has to go first.
		scen.reset();
		world.reset();
		env_t::default_settings.set_size(saved_size_x, saved_size_y);
	}

	player_t *company(uint8 nr) { return world->get_player(nr); }

	std::unique_ptr<karte_t> world;
	std::unique_ptr<ruled_scenario_t> scen;
	sint32 saved_size_x = 0, saved_size_y = 0;
};

const uint16 T = 0x1004;
const sint16 ROAD = 1, TRACK = 2;

TEST_F(ScenarioRulesTest, ToolRulesAnswerByCompanyAndWaytype)
{
	struct ask_t {
		sint8 company;  // -1: none
		sint16 wt;
		bool allowed;
	};
	// A rule for 15 stands on its own: allowing company 0 afterwards does not cut an exception
	// into it. A rule for ROAD leaves an ask with -1 alone, while a rule without a waytype refuses
	// ROAD and TRACK as well.
	struct case_t {
		const char *what;
		void (*change)(scenario_t &);
		// Fill all five: a missing entry would be zeroed and still asked, as company 0, waytype 0,
		// refused.
		ask_t asks[5];
	} cases[] = {
		{"every company", [](scenario_t &s) { s.forbid_tool(15, T); },
		 {{0, -1, false}, {1, ROAD, false}, {-1, TRACK, false}, {0, -1, false}, {1, -1, false}}},
		{"lifted for all", [](scenario_t &s) { s.forbid_tool(15, T); s.allow_tool(15, T); },
		 {{0, -1, true}, {1, ROAD, true}, {-1, -1, true}, {0, TRACK, true}, {1, -1, true}}},
		{"lifted for one only", [](scenario_t &s) { s.forbid_tool(15, T); s.allow_tool(0, T); },
		 {{0, -1, false}, {1, ROAD, false}, {-1, -1, false}, {0, TRACK, false}, {1, -1, false}}},
		{"one waytype of one company", [](scenario_t &s) { s.forbid_way_tool(0, T, ROAD); },
		 {{0, ROAD, false}, {0, TRACK, true}, {1, ROAD, true}, {0, -1, true}, {-1, ROAD, true}}},
		{"twice, lifted once", [](scenario_t &s) { s.forbid_tool(0, T); s.forbid_tool(0, T); s.allow_tool(0, T); },
		 {{0, -1, true}, {0, ROAD, true}, {1, -1, true}, {-1, -1, true}, {0, TRACK, true}}},
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		scen->clear_rules();
		c.change(*scen);
		for(const ask_t &a : c.asks) {
			EXPECT_EQ(scen->is_tool_allowed(a.company < 0 ? nullptr : company((uint8)a.company), T, a.wt), a.allowed)
				<< (int)a.company << " " << a.wt;
		}
		// A rule must hit its own tool number only, so the next number stays allowed in each case.
		EXPECT_TRUE(scen->is_tool_allowed(company(0), T + 1, ROAD));
	}
}

TEST_F(ScenarioRulesTest, ARuleAddedTwiceIsStoredOnceAndKeysKeepTheirOrder)
{
	scen->forbid_tool(3, T);
	scen->forbid_tool(0, T);
	scen->forbid_tool(0, T);
	scen->forbid_way_tool_rect(0, T, ROAD, koord(1, 1), koord(2, 2), "first");
	scen->forbid_way_tool_rect(0, T, ROAD, koord(0, 0), koord(5, 5), "second");
	// Same box as "first" with another text: the message does not make a rule different, so this
	// one is dropped and the old text stays. Six calls leave four rules, the plain ones by company
	// and then the boxes.
	scen->forbid_way_tool_rect(0, T, ROAD, koord(1, 1), koord(2, 2), "again");
	ASSERT_EQ(scen->get_rules().get_count(), 4u);
	EXPECT_EQ(scen->get_rules()[0]->player_nr, 0);
	EXPECT_EQ(scen->get_rules()[1]->player_nr, 3);
	EXPECT_STREQ(scen->get_rules()[2]->error.c_str(), "first");
	EXPECT_STREQ(scen->get_rules()[3]->error.c_str(), "second");
	EXPECT_TRUE(scen->get_rules_changed());
}

TEST_F(ScenarioRulesTest, AreaRulesRefuseInsideTheirBoxWithTheFirstMessage)
{
	// The corners may come in any order; this box spans (3,2) to (9,7), edges included, at any
	// height.
	scen->forbid_way_tool_rect(0, T, ROAD, koord(9, 2), koord(3, 7), "no roads here");
	scen->forbid_way_tool_rect(0, T, ROAD, koord(5, 5), koord(12, 12), "nor here");
	scen->forbid_way_tool_cube(1, T, -1, koord3d(20, 20, 0), koord3d(22, 22, 2), "cube");
	// No stored rule has this box, so nothing is lifted and three rules remain.
	scen->allow_way_tool_rect(0, T, ROAD, koord(0, 0), koord(1, 1));
	struct case_t {
		uint8 company;
		sint16 wt;
		koord3d pos;
		const char *answer;  // null: allowed
	} cases[] = {
		{0, ROAD, koord3d(3, 2, 0), "no roads here"},
		{0, ROAD, koord3d(9, 7, 5), "no roads here"},
		{0, ROAD, koord3d(6, 6, 0), "no roads here"},
		{0, ROAD, koord3d(11, 11, 0), "nor here"},
		{0, ROAD, koord3d(2, 2, 0), nullptr},
		{0, TRACK, koord3d(4, 4, 0), nullptr},
		{1, ROAD, koord3d(4, 4, 0), nullptr},
		{1, ROAD, koord3d(21, 21, 1), "cube"},
		{1, TRACK, koord3d(21, 21, 2), "cube"},
		{1, ROAD, koord3d(21, 21, 3), nullptr},
		{1, ROAD, koord3d(21, 21, -1), nullptr},
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(std::string(c.pos.get_str()) + " company " + std::to_string(c.company));
		const char *answer = scen->is_work_allowed_here(company(c.company), T, c.wt, c.pos);
		if(c.answer) {
			ASSERT_NE(answer, nullptr);
			EXPECT_STREQ(answer, c.answer);
		}
		else {
			EXPECT_EQ(answer, nullptr) << answer;
		}
	}
	EXPECT_EQ(scen->get_rules().get_count(), 3u);
}

TEST_F(ScenarioRulesTest, AreaRulesTurnWithTheMap)
{
	scen->forbid_way_tool_rect(0, T, ROAD, koord(9, 2), koord(3, 7), "x");
	scen->forbid_tool(0, T);
	EXPECT_EQ(scen->get_rules()[1]->pos_nw, koord(3, 2));
	EXPECT_EQ(scen->get_rules()[1]->pos_se, koord(9, 7));
	// A point (x, y) turns into (63 - y, x), so (3,2) becomes (61,3) and (9,7) becomes (56,9). The
	// corners must then be sorted again, giving (56,3) and (61,9).
	scen->rotate90(63);
	EXPECT_EQ(scen->get_rules()[1]->pos_nw, koord(56, 3));
	EXPECT_EQ(scen->get_rules()[1]->pos_se, koord(61, 9));
	// A rule without a box must keep its invalid position through the turn.
	EXPECT_EQ(scen->get_rules()[0]->pos_nw, koord::invalid);
}

TEST_F(ScenarioRulesTest, TheListingNamesEveryRule)
{
	EXPECT_STREQ(scen->get_forbidden_text(), "<h1>Forbidden stuff:</h1><br>");
	scen->forbid_tool(15, 4100);
	scen->forbid_way_tool_rect(0, 4100, ROAD, koord(9, 2), koord(3, 7), "x");
	// Heights are sorted like x and y: 3 and 0 are listed as 0 to 3.
	scen->forbid_way_tool_cube(2, 4097, TRACK, koord3d(1, 2, 3), koord3d(4, 5, 0), "y");
	EXPECT_STREQ(scen->get_forbidden_text(),
	             "<h1>Forbidden stuff:</h1><br>"
	             "[0] Player = 15, Tool = 4100<br>"
	             "[1] Player = 0, Tool = 4100, Waytype = 1, Rect = (3,2) x (9,7)<br>"
	             "[2] Player = 2, Tool = 4097, Waytype = 2, Cube = (1,2,0) x (4,5,3)<br>");
	scen->clear_rules();
	EXPECT_STREQ(scen->get_forbidden_text(), "<h1>Forbidden stuff:</h1><br>");
}

TEST_F(ScenarioRulesTest, AnInactiveScenarioAllowsEverything)
{
	scenario_t idle(world.get());
	idle.forbid_tool(15, T);
	// This box covers the tile asked about below, for every company and waytype, so only the
	// inactive state can explain the permission.
	idle.forbid_way_tool_rect(15, T, -1, koord(0, 0), koord(30, 20), "no");
	EXPECT_TRUE(idle.is_tool_allowed(company(0), T, -1));
	EXPECT_EQ(idle.is_work_allowed_here(company(0), T, ROAD, koord3d(1, 1, 0)), nullptr);
	EXPECT_EQ(idle.get_completion(0), 0);
}

} // namespace

// The step rules of the way builder: which neighbouring grounds a route may
// join, at what cost, and how slopes are levelled for it.

#include "bauer/wegbauer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "boden/fundament.h"
#include "boden/monorailboden.h"
#include "boden/wege/way_fixture.h"
#include "dataobj/settings.h"
#include "dataobj/tabfile.h"
#include "kelplan.h"
#include "kelworld.h"
#include "obj/leitung2.h"
#include "utils/plainstring.h"

namespace {

// A test shapes two neighbouring tiles and asks step() what going from one to the other costs.
// Each call uses a fresh way_builder_t, so no option or route carries over. The type pointers are
// set by SetUp() and renewed whenever a table test runs it again.
class WayBuilderStep : public way_test_t
{
public:
	// The table cases prepare the map through a reference to the fixture.
	using way_test_t::build;
	using way_test_t::ground;
	using way_test_t::w;
	using way_test_t::world;

	const way_desc_t *road = nullptr;
	const way_desc_t *rails = nullptr;
	const way_desc_t *tram = nullptr;
	const way_desc_t *power = nullptr;
	const way_desc_t *canal = nullptr;

	void SetUp() override
	{
		way_test_t::SetUp();
		// Four slope images: single slopes only.
		road = add_type(marked_way("step road", road_wt, 50, false, 16, 4));
		rails = add_type("step rails", track_wt, 100);
		tram = add_type("step tram", track_wt, 60, type_tram);
		power = add_type("step power", powerline_wt, 0);
		canal = add_type("step canal", water_wt, 10);
	}

	// Called just by the cases that need it: without this type, rails over a road are refused.
	void add_rail_road_crossing() { add_crossing("step level crossing", track_wt, road_wt, 100, 50); }

	// The clearance is read like every other setting, from a config file.
	void set_clearance(int clearance)
	{
		const std::string path = dir.path() + "/clearance.tab";
		// The stream is a temporary that closes at the end of this statement, so the file is
		// complete before tabfile_t opens it.
		std::ofstream(path) << "way_height_clearance=" << clearance << "\n";
		tabfile_t file;
		ASSERT_TRUE(file.open(path.c_str()));
		// parse_kelvconf() asks for these variables; their values are not used afterwards.
		sint16 dw = 0, dh = 0, fs = 0;
		plainstring objfilename;
		world().get_settings().parse_kelvconf(file, dw, dh, fs, objfilename);
		// Makes sure that the entry was taken over, as the callers' expectations depend on the
		// clearance.
		ASSERT_EQ(world().get_settings().get_way_height_clearance(), clearance);
	}

	// The cost of a step, or -1 when it is refused.
	sint32 step(way_builder_t::bautyp_t kind, const way_desc_t *desc, koord from, koord to, player_t *player = nullptr)
	{
		way_builder_t builder(player);
		builder.init_builder(kind, desc);
		// A value that no case expects, so an allowed step that leaves the cost unset is noticed.
		sint32 cost = -12345;
		if(!builder.is_allowed_step(ground(from), ground(to), &cost)) {
			return -1;
		}
		return cost;
	}
};

// A flat 8 x 8 map at height 0; the step goes from (3,3) to the neighbour.
struct step_case_t
{
	const char *what;
	way_builder_t::bautyp_t kind;
	// 'r' road, 't' rails, 'm' tram, 'p' power line, 'c' canal
	char desc;
	// The step from (3,3): (0,-1) goes north and (1,0) east.
	koord zv;
	// Prepares the target (at (3,3) + zv) and its surroundings.
	std::function<void(WayBuilderStep &, koord to)> setup;
	sint32 cost; // -1: refused
};

} // namespace


TEST_F(WayBuilderStep, TableOfStepsOnAFlatMap)
{
	const koord north(0, -1), east(1, 0);
	// A step east meets a way with ns at a right angle and runs along a way with ew; for a step
	// north it is the other way round.
	const ribi_t::ribi ns = ribi_t::north | ribi_t::south, ew = ribi_t::east | ribi_t::west;
	using b = way_builder_t;
	// The sums show the parts of a cost. A road step costs 1, with 4 more on a tile with rails or
	// tram track and 10 more up a slope, and 0 where a road already lies. Rails cost 1 on rails
	// and 1 + 1 on open land; across a road 4 is added, which gives 6. A power line costs 1 along
	// a line, 1 + 6 on open land and 15 across a road. A canal costs 25 over land and 1 in water.
	const step_case_t cases[] = {
		{ "road onto open land", b::strasse, 'r', east, nullptr, 1 },
		{ "road over road costs nothing", b::strasse, 'r', east, [&](WayBuilderStep &t, koord k) { t.build(k, road, ew); }, 0 },
		{ "road over a foreign road costs nothing too", b::strasse, 'r', east,
			[&](WayBuilderStep &t, koord k) { t.build(k, road, ew, t.world().get_player(0)); }, 0 },
		{ "road onto a tram track needs no crossing", b::strasse, 'r', north,
			[&](WayBuilderStep &t, koord k) { t.build(k, tram, ew); }, 1 + 4 },
		{ "road onto water", b::strasse, 'r', east, [](WayBuilderStep &t, koord k) { t.w->set_water(k, 0, -2); }, -1 },
		{ "road onto a foundation", b::strasse, 'r', east,
			[](WayBuilderStep &t, koord k) { t.w->square(k)->kartenboden_setzen(new fundament_t(koord3d(k, 0), slope_t::flat)); }, -1 },
		{ "road up a slope along its axis", b::strasse, 'r', east,
			[](WayBuilderStep &t, koord k) { t.w->set_land(k, 0, slope_t::east); }, 1 + 10 },
		{ "road across a slope", b::strasse, 'r', north,
			[](WayBuilderStep &t, koord k) { t.w->set_land(k, 0, slope_t::east); }, -1 },
		{ "road over rails at a right angle", b::strasse, 'r', north,
			[&](WayBuilderStep &t, koord k) { t.add_rail_road_crossing(); t.build(k, rails, ew); }, 1 + 4 },

		{ "rails over a road at a right angle", b::schiene, 't', east,
			[&](WayBuilderStep &t, koord k) { t.add_rail_road_crossing(); t.build(k, road, ns); }, 1 + 1 + 4 },
		{ "rails along a road", b::schiene, 't', north,
			[&](WayBuilderStep &t, koord k) { t.add_rail_road_crossing(); t.build(k, road, ns); }, -1 },
		{ "rails over a dead-end road", b::schiene, 't', east,
			[&](WayBuilderStep &t, koord k) { t.add_rail_road_crossing(); t.build(k, road, ribi_t::north); }, -1 },
		{ "rails over a road bend", b::schiene, 't', east,
			[&](WayBuilderStep &t, koord k) { t.add_rail_road_crossing(); t.build(k, road, ribi_t::north | ribi_t::east); }, -1 },
		{ "rails over a road without a crossing type", b::schiene, 't', east,
			[&](WayBuilderStep &t, koord k) { t.build(k, road, ns); }, -1 },
		{ "rails onto own rails", b::schiene, 't', east, [&](WayBuilderStep &t, koord k) { t.build(k, rails, ew); }, 1 },
		{ "AI rails onto open land", b::schiene | b::ai_flag, 't', east, nullptr, 1 + 1 },
		{ "AI rails never reuse rails", b::schiene | b::ai_flag, 't', east,
			[&](WayBuilderStep &t, koord k) { t.build(k, rails, ew); }, -1 },
		{ "AI rails never enter a stop", b::schiene | b::ai_flag, 't', east,
			[](WayBuilderStep &t, koord k) { t.ground(k)->set_flag(grund_t::is_halt_flag); }, -1 },
		{ "AI rails never enter a foundation", b::schiene | b::ai_flag, 't', east,
			[](WayBuilderStep &t, koord k) { t.w->square(k)->kartenboden_setzen(new fundament_t(koord3d(k, 0), slope_t::flat)); }, -1 },
		{ "AI rails never enter water", b::schiene | b::ai_flag, 't', east,
			[](WayBuilderStep &t, koord k) { t.w->set_water(k, 0, -2); }, -1 },
		{ "rails under a power line across", b::schiene, 't', east,
			[](WayBuilderStep &t, koord k) { t.ground(k)->obj_add(new leitung_t(koord3d(k, 0), nullptr, ribi_t::north | ribi_t::south)); }, 1 + 1 },
		{ "rails under a power line along", b::schiene, 't', east,
			[](WayBuilderStep &t, koord k) { t.ground(k)->obj_add(new leitung_t(koord3d(k, 0), nullptr, ribi_t::east | ribi_t::west)); }, -1 },

		{ "tram onto a road", b::schiene_tram, 'm', east, [&](WayBuilderStep &t, koord k) { t.build(k, road, ew); }, 1 + 1 + 1 },
		{ "tram onto open land", b::schiene_tram, 'm', east, nullptr, 1 + 1 },

		{ "power line over a road", b::leitung, 'p', north, [&](WayBuilderStep &t, koord k) { t.build(k, road, ew); }, 15 },
		{ "power line along a road", b::leitung, 'p', east, [&](WayBuilderStep &t, koord k) { t.build(k, road, ew); }, -1 },
		{ "power line along a line", b::leitung, 'p', east,
			[](WayBuilderStep &t, koord k) { t.ground(k)->obj_add(new leitung_t(koord3d(k, 0), nullptr, ribi_t::east | ribi_t::west)); }, 1 },
		{ "power line onto open land", b::leitung, 'p', east, nullptr, 1 + 6 },
		{ "power line onto water", b::leitung, 'p', east, [](WayBuilderStep &t, koord k) { t.w->set_water(k, 0, -2); }, -1 },

		{ "canal onto land", b::wasser, 'c', east, nullptr, 25 },
		{ "canal into water", b::wasser, 'c', east, [](WayBuilderStep &t, koord k) { t.w->set_water(k, 0, -2); }, 1 },
	};
	// The setups reach the way types through the fixture when they are called, so they see the
	// types of their own row and not those present when the table was filled.
	for(const step_case_t &c : cases) {
		SCOPED_TRACE(c.what);
		// Run by hand to give each row its own map and types. A crossing type left from an earlier
		// row would change the row that expects rails to be refused for want of one.
		TearDown();
		SetUp();
		const koord from(3, 3);
		const koord to = from + c.zv;
		// Rows on open land have no setup, and calling an empty std::function would throw.
		if(c.setup) {
			c.setup(*this, to);
		}
		// The table names the type by a letter, because a pointer stored in it would date from
		// before the SetUp() of the row. A letter other than the first four stands for the canal.
		const way_desc_t *desc = c.desc == 'r' ? road : c.desc == 't' ? rails : c.desc == 'm' ? tram : c.desc == 'p' ? power : canal;
		EXPECT_EQ(step(c.kind, desc, from, to), c.cost);
	}
}


TEST_F(WayBuilderStep, AStartOrEndTileIsJudgedAlone)
{
	// A dead-end road piece: any step through it would bend, but a start on
	// it has no step direction.
	build(koord(3, 3), road, ribi_t::north);
	add_rail_road_crossing();
	// With the same tile on both sides there is no direction, so the dead end does not matter. The
	// cost is the 6 of rails crossing a straight road.
	EXPECT_EQ(step(way_builder_t::schiene, rails, koord(3, 3), koord(3, 3)), 1 + 1 + 4);
	// Coming from (2,3) the step runs east, and the road's single link to the north makes it a
	// refused dead end.
	EXPECT_EQ(step(way_builder_t::schiene, rails, koord(2, 3), koord(3, 3)), -1);
}


TEST_F(WayBuilderStep, ForeignWaysAreRefusedButPublicOnesAreShared)
{
	// Either player may be absent in a new world. A null result of init_new_player() counts as
	// success.
	for(uint8 nr : { 0, 3 }) {
		if(world().get_player(nr) == nullptr) {
			ASSERT_EQ(world().init_new_player(nr, 1), nullptr);
		}
	}
	// Fetched after the loop, which may just have created them.
	player_t *me = world().get_player(0);
	player_t *other = world().get_player(3);
	build(koord(4, 3), rails, ribi_t::east | ribi_t::west, other);
	build(koord(3, 2), rails, ribi_t::north | ribi_t::south, world().get_public_player());
	// The rails of player 3 are closed to player 0 and cost their owner 1. The public player's
	// rails cost player 0 the same 1.
	EXPECT_EQ(step(way_builder_t::schiene, rails, koord(3, 3), koord(4, 3), me), -1);
	EXPECT_EQ(step(way_builder_t::schiene, rails, koord(3, 3), koord(4, 3), other), 1);
	EXPECT_EQ(step(way_builder_t::schiene, rails, koord(3, 3), koord(3, 2), me), 1);

	// A power line of another company is not joined; an ownerless job passes.
	ground(koord(2, 3))->obj_add(new leitung_t(koord3d(2, 3, 0), other, ribi_t::east | ribi_t::west));
	EXPECT_EQ(step(way_builder_t::leitung, power, koord(3, 3), koord(2, 3), me), -1);
	EXPECT_EQ(step(way_builder_t::leitung, power, koord(3, 3), koord(2, 3), nullptr), 1);
}


TEST_F(WayBuilderStep, HeightClearanceTwoKeepsWaysApart)
{
	// A deck one level above (3,2) carrying a road.
	monorailboden_t *deck = w->add_ground(new monorailboden_t(koord3d(3, 2, 1), slope_t::flat));
	// This road is one level above the target tile of the first steps.
	build(deck, road, ribi_t::east | ribi_t::west);

	// With clearance 1 a gap of one level is enough, and the step costs the 1 of open land.
	set_clearance(1);
	EXPECT_EQ(step(way_builder_t::strasse, road, koord(3, 3), koord(3, 2)), 1);

	// The map is unchanged; the larger clearance alone turns the same step into a refused one.
	set_clearance(2);
	EXPECT_EQ(step(way_builder_t::strasse, road, koord(3, 3), koord(3, 2)), -1);
	// A power line never passes under a ground one level above.
	EXPECT_EQ(step(way_builder_t::leitung, power, koord(3, 3), koord(3, 2)), -1);

	// Onto the deck: the road below has a top speed, so nothing passes over it.
	way_builder_t builder(nullptr);
	builder.init_builder(way_builder_t::strasse, road);
	// A second deck to the east of the first, so that a step can be made from deck to deck.
	monorailboden_t *next = w->add_ground(new monorailboden_t(koord3d(4, 2, 1), slope_t::flat));
	build(next, road, ribi_t::east | ribi_t::west);
	build(koord(4, 2), road, ribi_t::north | ribi_t::south);
	sint32 cost = 0;
	// The clearance is still 2 here, and the road at (4,2) is one level below the deck.
	EXPECT_FALSE(builder.is_allowed_step(deck, next, &cost));
	// The builder was initialised under clearance 2 and is not initialised again, so the setting
	// is read at the time of the step. Both decks already carry a road, hence the cost of 0.
	set_clearance(1);
	EXPECT_TRUE(builder.is_allowed_step(deck, next, &cost));
	EXPECT_EQ(cost, 0);
}


TEST_F(WayBuilderStep, CheckTerraformingSlopes)
{
	struct terraform_case_t
	{
		const char *what;
		// Height and slope of the tile the step leaves, followed by those of the tile it enters.
		sint8 hf;
		slope_t::type sf;
		sint8 ht;
		slope_t::type st;
		koord zv;
		bool allowed;
		// The slopes after levelling, compared only where the step is allowed.
		uint8 new_from, new_to;
	};
	// A slope is named after its raised side. Going east onto a north slope, the shared edge has
	// its south corner at 0 and its north corner at 1; lowering the latter leaves just the
	// north-east corner raised. Going from height 1 onto a south slope, the target's raised edge
	// is already at 0 + 1, so nothing changes. In the last row the edges are at 1 and 2, and the
	// road has images for single slopes only.
	const terraform_case_t cases[] = {
		{ "two flat tiles are no inland slope", 0, slope_t::flat, 1, slope_t::flat, koord(1, 0), false, 0, 0 },
		{ "east onto a north slope: its west corners come down", 0, slope_t::flat, 0, slope_t::north, koord(1, 0), true, 0,
			slope_t::northeast },
		{ "north onto a north slope keeps it", 0, slope_t::flat, 0, slope_t::north, koord(0, -1), true, 0, slope_t::north },
		{ "north from an east slope: its north corners come down", 0, slope_t::east, 0, slope_t::flat, koord(0, -1), true,
			slope_t::southeast, 0 },
		{ "down a south slope keeps both", 1, slope_t::flat, 0, slope_t::south, koord(0, -1), true, 0, slope_t::south },
		{ "two levels apart without double slopes", 0, slope_t::east, 2, slope_t::flat, koord(1, 0), false, 0, 0 },
	};
	for(const terraform_case_t &c : cases) {
		SCOPED_TRACE(c.what);
		// Each row reshapes the same two tiles, so it starts on a new map.
		TearDown();
		SetUp();
		const koord from(3, 3);
		const koord to = from + c.zv;
		w->set_land(from, c.hf, c.sf);
		w->set_land(to, c.ht, c.st);
		way_builder_t builder(nullptr);
		builder.init_builder(way_builder_t::strasse | way_builder_t::terraform_flag, road);
		// No expected slope has this value, so an output left unwritten in an allowed case fails
		// the comparison.
		uint8 nf = 99, nt = 99;
		const bool allowed = builder.check_terraforming(ground(from), ground(to), &nf, &nt);
		EXPECT_EQ(allowed, c.allowed);
		// The two outputs may be left out, and the verdict must be the same.
		EXPECT_EQ(builder.check_terraforming(ground(from), ground(to)), c.allowed);
		if(allowed) {
			EXPECT_EQ(nf, c.new_from);
			EXPECT_EQ(nt, c.new_to);
		}
	}

	// Another ground one level above either tile forbids it.
	w->set_land(koord(3, 3), 0, slope_t::flat);
	// The same pair as in the second row of the table, which is allowed while nothing stands above
	// it.
	w->set_land(koord(4, 3), 0, slope_t::north);
	w->add_ground(new monorailboden_t(koord3d(3, 3, 1), slope_t::flat));
	way_builder_t builder(nullptr);
	builder.init_builder(way_builder_t::strasse | way_builder_t::terraform_flag, road);
	EXPECT_FALSE(builder.check_terraforming(ground(koord(3, 3)), ground(koord(4, 3))));
}


TEST_F(WayBuilderStep, TerraformingLetsARouteCrossASlope)
{
	w->set_land(koord(4, 3), 0, slope_t::north);
	// The slope rises across the step, and without the terraform flag that is a refusal.
	EXPECT_EQ(step(way_builder_t::strasse, road, koord(3, 3), koord(4, 3)), -1);
	// Levelled to a single corner, the tile still slopes: 1 + way_slope.
	EXPECT_EQ(step(way_builder_t::strasse | way_builder_t::terraform_flag, road, koord(3, 3), koord(4, 3)), 1 + 10);
}


TEST_F(WayBuilderStep, ElevatedStepsAreJudgedOnTheLevelAbove)
{
	const way_desc_t *elevated = add_type("step elevated road", road_wt, 80, type_elevated);
	const way_builder_t::bautyp_t kind = way_builder_t::strasse | way_builder_t::elevated_flag;

	// Over open land the decks are not built yet: the road rule sees empty
	// grounds up there.
	EXPECT_EQ(step(kind, elevated, koord(3, 3), koord(4, 3)), 1);
	// Not over water, nor over a way of a kind the decks do not carry.
	w->set_water(koord(4, 4), 0, -2);
	EXPECT_EQ(step(kind, elevated, koord(4, 3), koord(4, 4)), -1);
	build(koord(2, 3), rails, ribi_t::east | ribi_t::west);
	// The rails on the ground leave the cost at 1, the same as over open land.
	EXPECT_EQ(step(kind, elevated, koord(3, 3), koord(2, 3)), 1);

	// A deck above with a road of another company is not joined.
	ASSERT_EQ(world().get_player(3) ? nullptr : world().init_new_player(3, 1), nullptr);
	// Over land at height 0 the builder expects the deck at exactly this height, so the deck below
	// has to be placed there to be found.
	const sint8 up = world().get_settings().get_way_height_clearance();
	monorailboden_t *deck = w->add_ground(new monorailboden_t(koord3d(3, 4, up), slope_t::flat));
	build(deck, elevated, ribi_t::north | ribi_t::south, world().get_player(3));
	// No player is given here, and that does not open the deck of player 3.
	EXPECT_EQ(step(kind, elevated, koord(3, 3), koord(3, 4)), -1);
	// For the owner the step costs 0, since the deck already carries its road.
	EXPECT_EQ(step(kind, elevated, koord(3, 3), koord(3, 4), world().get_player(3)), 0);

	// Along built decks.
	monorailboden_t *next = w->add_ground(new monorailboden_t(koord3d(3, 5, up), slope_t::flat));
	build(next, elevated, ribi_t::north | ribi_t::south, world().get_player(3));
	way_builder_t builder(world().get_player(3));
	builder.init_builder(kind, elevated);
	sint32 cost = -1;
	// This time the decks themselves are passed and not the land below them, together with true as
	// the last argument.
	EXPECT_TRUE(builder.is_allowed_step(deck, next, &cost, true));
	EXPECT_EQ(cost, 0);
	// A builder without a player is refused between built decks too.
	way_builder_t stranger(nullptr);
	stranger.init_builder(kind, elevated);
	EXPECT_FALSE(stranger.is_allowed_step(deck, next, &cost, true));
}


TEST_F(WayBuilderStep, TheRiverDriverFollowsWaterWaysToTheSea)
{
	// A canal tile with open water to its south and plain land to its west.
	build(koord(3, 3), canal, ribi_t::north | ribi_t::south);
	w->set_water(koord(3, 4), 0, -2);
	const fluss_fahrer_t driver;
	EXPECT_TRUE(driver.check_next_tile(ground(koord(3, 3))));
	// The driver offers the directions of the water way itself, including the one towards the sea.
	EXPECT_EQ(driver.get_ribi(ground(koord(3, 3))), ribi_t::north | ribi_t::south);
	EXPECT_FALSE(driver.check_next_tile(ground(koord(2, 3))));
	// A canal tile is passed through but is not the goal; open water is. There is no previous
	// ground in this call.
	EXPECT_FALSE(driver.is_target(ground(koord(3, 3)), nullptr));
	EXPECT_TRUE(driver.is_target(ground(koord(3, 4)), ground(koord(3, 3))));
	// The driver names no way type of its own, although it follows water ways.
	EXPECT_EQ(driver.get_waytype(), invalid_wt);
	EXPECT_EQ(driver.get_cost(ground(koord(3, 3)), nullptr, 0, ribi_t::south), 1u);
}

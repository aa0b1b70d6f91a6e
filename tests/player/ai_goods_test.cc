// The freight AI's state machine, planning and construction on hand-built
// worlds of the demo pakset: forbidden links, the reactions to a removed
// factory, the convoy check, the record, rotation, the supply-tree walks,
// station sites, rail stations and the vehicles it buys.

#include "player/ai_goods.h"

#include <memory>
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
#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "dataobj/loadsave.h"
#include "dataobj/schedule.h"
#include "descriptor/factory_desc.h"
#include "descriptor/vehicle_desc.h"
#include "player/finance.h"
#include "support/demo_bus_line.h"
#include "support/log_capture.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "utils/kelrandom.h"
#include "utils/plainstring.h"
#include "vehicle/vehicle.h"

namespace {

// A 48 x 48 world of the demo pakset with the general tools and a freight
// AI in slot 3.
class GoodsAiTest : public ::testing::Test
{
	// Declared before demo, so the tools are set up before the world is built and torn down only
	// after it is gone, since members are destroyed in reverse order.
	struct menu_t
	{
		menu_t() { tool_t::init_menu(); }
		~menu_t() { tool_t::exit_menu(); }
	} menu;

protected:
	demo_pak_world_t demo{ 48, 48 };
	test_world_t &w = demo.w;
	karte_t &world = w.world();
	// Belongs to the world's player list; the fixture only keeps a pointer and must not delete it.
	ai_goods_t *ai = nullptr;
	const goods_desc_t *wood = nullptr;
	temp_dir_t dir;

	// A fixed random seed and a switched-off timeline make site searches and vehicle choices
	// repeatable. A failed ASSERT here keeps the test body from running, so the tests use ai and
	// wood without checking them.
	void SetUp() override
	{
		ASSERT_TRUE(demo.loaded);
		setkelrand(7, 7);
		world.get_settings().set_use_timeline(0);
		ASSERT_EQ(world.init_new_player(3, 2), nullptr);
		ai = dynamic_cast<ai_goods_t *>(world.get_player(3));
		ASSERT_NE(ai, nullptr);
		wood = goods_manager_t::get_info("Wood");
		ASSERT_NE(wood, nullptr);
	}

	// Builds the factory directly for the public player on ground level and hands it to the world,
	// which then holds it. EXPECT is used because ASSERT needs a function returning void.
	fabrik_t *place(const char *kind, koord k)
	{
		const factory_desc_t *desc = factory_builder_t::get_desc(kind);
		EXPECT_NE(desc, nullptr) << kind;
		fabrik_t *fab = new fabrik_t(koord3d(k, 0), world.get_public_player(), desc, 100);
		fab->build(0, false, false);
		world.add_fab(fab);
		return fab;
	}
	// A forest at `forest` delivering to a sawmill at `mill`.
	std::pair<fabrik_t *, fabrik_t *> chain(koord forest, koord mill)
	{
		fabrik_t *f = place("Timber forest", forest);
		fabrik_t *m = place("Sawmill", mill);
		// The link is registered on the consumer. Without it the two factories would stand in the
		// world unrelated, and the supply-tree walk would find nothing to connect.
		EXPECT_TRUE(m->add_supplier(f));
		return { f, m };
	}
	// Lays one tile without a way builder, so nothing joins it to its neighbours: the caller has
	// to pass directions that match on adjoining tiles, and a single direction to get a dead end.
	void track(koord k, ribi_t::ribi dirs)
	{
		schiene_t *s = new schiene_t();
		s->set_desc(way_builder_t::get_desc("track"));
		w.surface(k)->neuen_weg_bauen(s, dirs, ai);
	}
	void road(koord k, ribi_t::ribi dirs)
	{
		strasse_t *s = new strasse_t();
		s->set_desc(way_builder_t::get_desc("country_road"));
		w.surface(k)->neuen_weg_bauen(s, dirs, ai);
	}
	// A lorry of the company standing on a road at k, bought `age` months ago.
	convoihandle_t lorry(koord k, sint32 age)
	{
		// The road has to be there before the lorry is built on the tile.
		road(k, ribi_t::eastwest);
		vehicle_t *v = vehicle_builder_t::build(w.surface(k)->get_pos(), ai, nullptr, vehicle_builder_t::get_info("Timber lorry"));
		convoi_t *cnv = new convoi_t(ai);
		cnv->add_vehikel(v, false);
		// The age is simulated by moving the purchase month back from the current month; an age of
		// 0 means bought this month.
		v->set_purchase_month((sint32)world.get_current_month() - age);
		return cnv->self_handle();
	}
	// Runs one pass of the state machine. Clearing the next construction step first cancels the
	// pause left by the previous pass, which would otherwise make step() return without acting.
	void act()
	{
		ai->set_next_construction_step(0);
		ai->step();
	}
	// Distance along the axes, not the diagonal: (5,10) and (7,13) are 2 + 3 = 5 apart.
	static sint32 shortest(koord a, koord b) { return std::abs(a.x - b.x) + std::abs(a.y - b.y); }
	// Counts only markers owned by the company, so pointers of other players on the same tile do
	// not disturb the result.
	uint32 markers_at(koord k) const
	{
		uint32 n = 0;
		const grund_t *gr = w.surface(k);
		for(uint8 i = 0; i < gr->obj_count(); i++) {
			n += gr->obj_bei(i)->get_typ() == obj_t::zeiger && gr->obj_bei(i)->get_owner() == ai ? 1 : 0;
		}
		return n;
	}
};

} // namespace


// --- the company ---

TEST_F(GoodsAiTest, TheKindsOfVehiclesDependOnTheSlotAndAirStaysOff)
{
	const struct {
		uint8 nr;
		bool road, rail;
	} cases[] = { { 2, true, false }, { 3, true, true }, { 7, false, true } };
	for(const auto &c : cases) {
		SCOPED_TRACE((int)c.nr);
		ai_goods_t a(c.nr);
		EXPECT_EQ(a.get_road_transport(), c.road);
		EXPECT_EQ(a.get_rail_transport(), c.rail);
		EXPECT_TRUE(a.get_ship_transport());
		// The setter has to ignore the request: even after asking for air transport the getter
		// stays false.
		a.set_air_transport(true);
		EXPECT_FALSE(a.get_air_transport());
		EXPECT_EQ(a.get_next_construction_step(), (sint64)world.get_steps() + 50);
	}
}


TEST_F(GoodsAiTest, AForbiddenLinkIsOneWayAndNewYearsForgetTheOldestThree)
{
	auto [forest, mill] = chain(koord(5, 5), koord(20, 5));
	ai->forbid(forest, mill, wood);
	EXPECT_TRUE(ai->is_forbidden(forest, mill, wood));
	EXPECT_FALSE(ai->is_forbidden(mill, forest, wood)) << "the reversed pair is another link";
	EXPECT_FALSE(ai->is_forbidden(forest, mill, goods_manager_t::passengers));

	// five entries: a year forgets the three oldest, the next the rest
	for(int i = 0; i < 4; i++) {
		// Repeated links are stored again rather than merged. With the forward link these make
		// five entries, the forward one being the oldest; the first year drops it and two reversed
		// ones, leaving two.
		ai->forbid(mill, forest, wood);
	}
	ai->new_year();
	ASSERT_EQ(ai->get_forbidden_connections().get_count(), 2u);
	EXPECT_FALSE(ai->is_forbidden(forest, mill, wood));
	// Only two entries are left, fewer than the three a year forgets, and the call after it meets
	// an empty list. Both must stop at the end of the list.
	ai->new_year();
	EXPECT_TRUE(ai->get_forbidden_connections().empty());
	ai->new_year();
	EXPECT_TRUE(ai->get_forbidden_connections().empty());
}


TEST_F(GoodsAiTest, ARemovedFactoryResetsThePlanAndItsForbiddenLinks)
{
	auto [forest, mill] = chain(koord(5, 5), koord(20, 5));
	fabrik_t *other = place("Timber forest", koord(5, 20));
	// A removed factory sends the company back to the nearest harmless state: 0 to 2 restart at 0,
	// 3 to 6 go to 6, and 7 to 10 go to 10. The value 9 is covered although it is no legal state.
	const struct {
		sint32 before, after;
	} states[] = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 6 }, { 4, 6 }, { 5, 6 }, { 6, 6 }, { 7, 10 }, { 8, 10 }, { 9, 10 },
		{ 10, 10 } };
	for(const auto &s : states) {
		SCOPED_TRACE(s.before);
		ai->set_state(s.before);
		// The arguments are root, start, target and freight. The sawmill is both root and target
		// here, while the forest is only the start, so removing the forest must clear the root as
		// well.
		ai->set_plan(mill, forest, mill, wood);
		ai->forbid(forest, mill, wood);
		ai->forbid(other, mill, wood);
		ai->forbid(mill, forest, wood);
		// a factory outside the plan only takes its forbidden links along
		ai->notify_factory(player_t::notify_delete, other);
		EXPECT_EQ(ai->get_state(), s.before);
		EXPECT_EQ(ai->get_root(), mill);
		// Of the three links only the one supplied by the other forest goes. The remaining two
		// name the first forest, once as supplier and once as consumer, and its removal must take
		// both.
		EXPECT_EQ(ai->get_forbidden_connections().get_count(), 2u);
		ai->notify_factory(player_t::notify_delete, forest);
		EXPECT_EQ(ai->get_state(), s.after);
		EXPECT_EQ(ai->get_root(), nullptr);
		EXPECT_EQ(ai->get_start_factory(), nullptr);
		EXPECT_EQ(ai->get_target_factory(), nullptr);
		EXPECT_TRUE(ai->get_forbidden_connections().empty());
	}
}


TEST_F(GoodsAiTest, SwitchingOffForgetsTheLinkButKeepsTheRoot)
{
	auto [forest, mill] = chain(koord(5, 5), koord(20, 5));
	// The return value is the resulting state rather than a success flag, so switching on twice
	// gives true both times and switching off gives false.
	EXPECT_TRUE(ai->set_active(true));
	EXPECT_TRUE(ai->set_active(true));
	ai->set_state(ai_goods_t::NR_BUILD_ROAD_LINK);
	ai->set_plan(mill, forest, mill, wood);
	EXPECT_FALSE(ai->set_active(false));
	EXPECT_EQ(ai->get_state(), ai_goods_t::NR_CHOOSE_ROOT);
	EXPECT_EQ(ai->get_root(), mill);
	EXPECT_EQ(ai->get_start_factory(), nullptr);
	EXPECT_EQ(ai->get_target_factory(), nullptr);
}


TEST_F(GoodsAiTest, TheRootIsAnEndConsumerWithAnIncompleteTree)
{
	ASSERT_TRUE(ai->set_active(true));
	log_capture_t log;
	// only forests: no end consumer
	place("Timber forest", koord(5, 5));
	act();
	EXPECT_EQ(ai->get_root(), nullptr);
	EXPECT_EQ(ai->get_state(), ai_goods_t::NR_CHECK_CONVOYS);

	// with a sawmill the root is chosen, then its link is considered
	auto [forest, mill] = chain(koord(5, 30), koord(25, 30));
	// The pass without a root has moved on to the convoy check, so the state is put back by hand.
	// The forest at (5,5) supplies nobody, which leaves the forest at (5,30) as the only possible
	// start.
	ai->set_state(ai_goods_t::NR_CHOOSE_ROOT);
	act();
	EXPECT_EQ(ai->get_root(), mill);
	EXPECT_EQ(ai->get_state(), ai_goods_t::NR_CHOOSE_SUPPLY_LINK);
	act();
	EXPECT_EQ(ai->get_start_factory(), forest);
	EXPECT_EQ(ai->get_target_factory(), mill);
	EXPECT_EQ(ai->get_freight(), wood);
	EXPECT_EQ(ai->get_state(), ai_goods_t::NR_PLAN_TRANSPORT);
	EXPECT_TRUE(log.contains("Consider route from Timber forest (5,30) to Sawmill (25,30)"));

	// an illegal state goes back to the start
	for(sint32 bad : { 9, 11, -1 }) {
		// The three values cover the gap inside the range of states, the first one past its end
		// and a negative one.
		ai->set_state(bad);
		act();
		EXPECT_EQ(ai->get_state(), ai_goods_t::NR_CHOOSE_ROOT) << bad;
	}
}


TEST_F(GoodsAiTest, ACompanyBelowAnEighthOfItsStartingMoneyOnlyChecksConvoys)
{
	chain(koord(5, 5), koord(25, 5));
	ASSERT_TRUE(ai->set_active(true));
	finance_t *f = ai->get_finance();
	// Net wealth is the balance plus the assets, so this sets it to exactly one below the limit.
	// With starting money 800, net wealth 500 and balance 300, the balance becomes 100 - 500 + 300
	// - 1 = -101; with assets of 200 the net wealth is 99, below 100.
	f->set_account_balance(f->get_starting_money() / 8 - f->get_netwealth() + f->get_account_balance() - 1);
	ASSERT_LT(f->get_netwealth(), f->get_starting_money() / 8);
	// Several passes are needed because one alone could end in the convoy check by chance of the
	// starting state. act() resets the pause each time, so each pass has to set a new one.
	for(int i = 0; i < 6; i++) {
		act();
		EXPECT_EQ(ai->get_root(), nullptr);
		EXPECT_GE(ai->get_next_construction_step(), (sint64)world.get_steps() + 25) << "each pass pauses";
	}
}


TEST_F(GoodsAiTest, OnlyIdleOldLandConvoysAreRetired)
{
	ASSERT_TRUE(ai->set_active(true));
	// A convoy goes only when it is more than six months old and has carried nothing: 6 months is
	// still too young, and 5 units carried save one of 7 months.
	const struct {
		sint32 age;
		sint64 transported;
		bool retired;
	} cases[] = { { 6, 0, false }, { 7, 0, true }, { 7, 5, false }, { 12, 0, true } };
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.age << " months, " << c.transported << " carried");
		convoihandle_t cnv = lorry(koord(10, 10), c.age);
		if(c.transported) {
			cnv->book(c.transported, CONVOI_TRANSPORTED);
		}
		ai->set_state(ai_goods_t::NR_CHECK_CONVOYS);
		act();
		EXPECT_EQ(ai->get_state(), ai_goods_t::NR_CHOOSE_ROOT);
		// Retirement may already have freed the convoy or only marked it, so both count as gone.
		// The handle is tested first because it must not be followed once unbound.
		const bool gone = !cnv.is_bound() || cnv->get_state() == convoi_t::SELF_DESTRUCT;
		EXPECT_EQ(gone, c.retired);
		if(cnv.is_bound()) {
			// Frees the tile for the next case, which puts its lorry on the same spot.
			cnv->destroy();
		}
	}
}


TEST_F(GoodsAiTest, RotationTurnsSitesAndStripsButKeepsInvalidOnes)
{
	// On a map whose largest coordinate is 47 a site (x, y) turns to (47 - y, x), so (3,5) becomes
	// (42,3). A strip is a direction with a length and turns without the offset, (x, y) to (-y,
	// x), so (0,-3) becomes (3,0). Unset sites must skip this, or they would turn into ordinary
	// coordinates.
	const struct {
		koord site, size, turned_site, turned_size;
	} cases[] = {
		{ koord(3, 5), koord(4, 0), koord(42, 3), koord(0, 4) },
		{ koord(10, 2), koord(0, -3), koord(45, 10), koord(3, 0) },
		{ koord::invalid, koord(-1, -1), koord::invalid, koord(-1, -1) },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.site.get_str());
		ai->set_sites(c.site, c.size, c.site, c.size);
		ai->set_harbour_site(c.site);
		ai->rotate90(47);
		EXPECT_EQ(ai->get_site1(), c.turned_site);
		EXPECT_EQ(ai->get_site2(), c.turned_site);
		EXPECT_EQ(ai->get_harbour_site(), c.turned_site);
		EXPECT_EQ(ai->get_size1(), c.turned_size);
		EXPECT_EQ(ai->get_size2(), c.turned_size);
	}
}


TEST_F(GoodsAiTest, AConvoyWithoutARouteGoesWhoeverPlaysHere)
{
	// Slot 3 is the company itself, slot 0 another player. The outcome must not depend on whose
	// view is active when the problem is reported.
	for(uint8 here : { (uint8)0, (uint8)3 }) {
		SCOPED_TRACE((int)here);
		world.switch_active_player(here, true);
		convoihandle_t lost = lorry(koord(10, 10), 0);
		convoihandle_t fine = lorry(koord(12, 10), 0);
		lost->set_state(convoi_t::NO_ROUTE);
		ai->report_vehicle_problem(lost, koord3d(18, 5, 0));
		// The same report about a convoy that is not in the state NO_ROUTE must leave it alone.
		ai->report_vehicle_problem(fine, koord3d(18, 5, 0));
		EXPECT_EQ(lost->get_state(), convoi_t::SELF_DESTRUCT);
		EXPECT_NE(fine->get_state(), convoi_t::SELF_DESTRUCT);
		// Both lorries are removed so that the second round can use the same two tiles.
		lost->destroy();
		fine->destroy();
	}
}


// --- the record ---

TEST_F(GoodsAiTest, TheRecordReadsBackWhatTheCompanyWasDoing)
{
	auto [forest, mill] = chain(koord(5, 5), koord(25, 5));
	fabrik_t *gone = place("Timber forest", koord(5, 30));
	for(int mode : { (int)loadsave_t::binary, (int)loadsave_t::xml }) {
		SCOPED_TRACE(mode);
		ai->set_state(ai_goods_t::NR_BUILD_RAIL_LINK);
		ai->set_plan(mill, forest, mill, wood);
		ai->set_sites(koord(6, 5), koord(3, 0), koord(24, 5), koord(-3, 0));
		ai->set_harbour_site(koord(1, 2));
		// The first count is for rail, the second for road; 255 checks that the largest value of a
		// byte survives the record.
		ai->set_vehicle_counts(7, 255);
		ai->set_rail_descs(vehicle_builder_t::get_info("Steam locomotive"), vehicle_builder_t::get_info("Timber wagon"),
			way_builder_t::get_desc("track"));
		ai->set_road_descs(vehicle_builder_t::get_info("Timber lorry"), way_builder_t::get_desc("country_road"));
		ai->set_next_construction_step((sint64)world.get_steps() + 40);
		ai->forbid(forest, mill, wood);
		ai->forbid(gone, mill, wood);
		ai_goods_t loaded(3);
		// The record is read into a separate company that is not in the world, so a field the
		// loader misses cannot pass by still holding the value of the one that wrote it.
		ASSERT_TRUE(write_then_read(dir.file("goods.sve"), mode, "0.120.7.18", [&](loadsave_t &file) { ai->rdwr(&file); },
			[&](loadsave_t &file) { loaded.rdwr(&file); }));
		EXPECT_EQ(loaded.get_state(), ai_goods_t::NR_BUILD_RAIL_LINK);
		EXPECT_EQ(loaded.get_root(), mill);
		EXPECT_EQ(loaded.get_start_factory(), forest);
		EXPECT_EQ(loaded.get_target_factory(), mill);
		EXPECT_EQ(loaded.get_freight(), wood);
		EXPECT_EQ(loaded.get_site1(), koord(6, 5));
		EXPECT_EQ(loaded.get_size2(), koord(-3, 0));
		EXPECT_EQ(loaded.get_harbour_site(), koord(1, 2));
		EXPECT_EQ(loaded.get_rail_vehicle_count(), 7);
		EXPECT_EQ(loaded.get_road_vehicle_count(), 255);
		EXPECT_EQ(loaded.get_rail_engine_desc(), ai->get_rail_engine_desc());
		EXPECT_EQ(loaded.get_rail_wagon_desc(), ai->get_rail_wagon_desc());
		EXPECT_EQ(loaded.get_rail_way_desc(), ai->get_rail_way_desc());
		EXPECT_EQ(loaded.get_road_vehicle_desc(), ai->get_road_vehicle_desc());
		EXPECT_EQ(loaded.get_road_way_desc(), ai->get_road_way_desc());
		EXPECT_EQ(loaded.get_ship_vehicle_desc(), nullptr);
		// the steps still to wait are taken as the step to act at: a loaded
		// world counts its steps from 0
		EXPECT_EQ(loaded.get_next_construction_step(), 40);
		EXPECT_EQ(loaded.get_forbidden_connections().get_count(), 2u);
		// Empties the list before the next format is tried. Otherwise the links forbidden in this
		// round would be recorded again and the count of 2 would fail.
		while(!ai->get_forbidden_connections().empty()) {
			ai->new_year();
		}
	}

	// a forbidden link whose factory went is dropped while loading
	ai->forbid(forest, mill, wood);
	ai->forbid(gone, mill, wood);
	ASSERT_TRUE(write_then_read(dir.file("gone.sve"), loadsave_t::binary, "0.120.7.18", [&](loadsave_t &file) { ai->rdwr(&file); },
		[&](loadsave_t &file) {
			// The factory disappears between writing and reading, so only the record still names
			// it. The living company is told first and drops its own link before the world removes
			// the factory.
			ai->notify_factory(player_t::notify_delete, gone);
			world.rem_fab(gone);
			ai_goods_t loaded(3);
			loaded.rdwr(&file);
			// An ASSERT in a lambda leaves only the lambda, which is enough to protect the front()
			// below from an empty list.
			ASSERT_EQ(loaded.get_forbidden_connections().get_count(), 1u);
			EXPECT_EQ(loaded.get_forbidden_connections().front()->supplier, forest);
		}));
}


TEST_F(GoodsAiTest, OldRecordsAndCorruptForbiddenCountsReadSafely)
{
	auto [forest, mill] = chain(koord(5, 5), koord(25, 5));
	// before its own record the company keeps what it had at creation
	ai->set_state(ai_goods_t::NR_BUILD_ROAD_LINK);
	{
		ai_goods_t loaded(3);
		ASSERT_TRUE(write_then_read(dir.file("old.sve"), loadsave_t::binary, "0.102.1", [&](loadsave_t &file) { ai->rdwr(&file); },
			[&](loadsave_t &file) { loaded.rdwr(&file); }));
		EXPECT_EQ(loaded.get_state(), ai_goods_t::NR_CHOOSE_ROOT);
	}

	// forbidden counts of -1 and 2^31, and a record cut short after the count
	for(const sint32 count : { (sint32)-1, (sint32)0x80000000u, (sint32)0x7FFFFFFF, (sint32)3 }) {
		SCOPED_TRACE(count);
		const std::string path = dir.file("bad.sve");
		{
			loadsave_t out;
			ASSERT_TRUE(out.wr_open(path.c_str(), loadsave_t::binary, "pak/", "0.120.7.18"));
			// The record is written by hand up to the count, so the order and number of these
			// fields must follow what ai_goods_t::rdwr() reads at this version. A change to the
			// record there needs the same change here.
			out.start_tag("ai_goods_t");
			ai_t base(3);
			base.rdwr(&out);
			sint32 v = 4;
			out.rdwr_long(v);
			koord k(1, 1);
			for(int i = 0; i < 4; i++) {
				k.rdwr(&out);
			}
			for(int i = 0; i < 4; i++) {
				out.rdwr_long(v);
			}
			koord3d none = koord3d::invalid;
			for(int i = 0; i < 3; i++) {
				none.rdwr(&out);
			}
			for(int i = 0; i < 7; i++) {
				plainstring name;
				out.rdwr_str(name);
			}
			sint32 c = count;
			out.rdwr_long(c);
			if(count == 3) {
				// one whole entry, then the file ends
				koord3d a = forest->get_pos(), b = mill->get_pos();
				plainstring g = "Wood";
				a.rdwr(&out);
				b.rdwr(&out);
				out.rdwr_str(g);
			}
			ASSERT_EQ(out.close(), nullptr);
		}
		loadsave_t in;
		ASSERT_TRUE(in.rd_open(path.c_str()));
		// A fresh company for each count, so its state and list can only come from its creation or
		// from this record.
		ai_goods_t loaded(3);
		log_capture_t log;
		loaded.rdwr(&in);
		EXPECT_TRUE(loaded.get_forbidden_connections().empty());
		EXPECT_EQ(loaded.get_state(), ai_goods_t::NR_CHOOSE_ROOT) << "nothing of a corrupt record is taken";
		if(count != 3) {
			EXPECT_TRUE(log.contains("forbidden connections"));
		}
		else {
			EXPECT_TRUE(in.had_short_read());
		}
	}
}


// --- the supply trees ---

TEST_F(GoodsAiTest, TheMissingCountSeesConnectionsAndForbiddenSuppliers)
{
	auto [forest, mill] = chain(koord(5, 5), koord(25, 5));
	// Three results have to be told apart: 0 means nothing is missing, a positive number counts
	// the links still to build, and -1 means the tree cannot be completed. Forbidding one of two
	// suppliers lowers the count from 2 to 1; forbidding the last gives -1, not 0.
	EXPECT_EQ(ai->get_factory_tree_missing_count(forest), 0) << "a producer without suppliers";
	EXPECT_EQ(ai->get_factory_tree_missing_count(mill), 1);
	fabrik_t *second = place("Timber forest", koord(5, 20));
	ASSERT_TRUE(mill->add_supplier(second));
	EXPECT_EQ(ai->get_factory_tree_missing_count(mill), 2);
	ai->forbid(second, mill, wood);
	EXPECT_EQ(ai->get_factory_tree_missing_count(mill), 1);
	ai->forbid(forest, mill, wood);
	EXPECT_EQ(ai->get_factory_tree_missing_count(mill), -1) << "every supplier forbidden";

	// a sawmill without suppliers cannot be completed and is no root
	fabrik_t *lonely = place("Sawmill", koord(40, 40));
	EXPECT_EQ(ai->get_factory_tree_missing_count(lonely), -1);
	ASSERT_TRUE(ai->set_active(true));
	// By now all suppliers of the first sawmill are forbidden too, so neither sawmill qualifies
	// and no root may be chosen.
	act();
	EXPECT_EQ(ai->get_root(), nullptr);
}


TEST_F(GoodsAiTest, TheLowestMissingLinkSkipsAnInputAboveAQuarter)
{
	auto [forest, mill] = chain(koord(5, 5), koord(25, 5));
	// A reference, so setting the stock below changes the sawmill itself and not a copy.
	ware_production_t &in = mill->get_input()[0];
	const sint32 quarter = in.capacity / 4;
	// The limit is inclusive: a stock of exactly a quarter still counts as missing, one unit more
	// does not. The quarter is an integer division, as capacities need not be divisible by 4.
	const struct {
		sint32 stock;
		bool found;
	} cases[] = { { 0, true }, { quarter, true }, { quarter + 1, false } };
	for(const auto &c : cases) {
		SCOPED_TRACE(c.stock);
		in.stock = c.stock;
		// Clears the start factory found by the case before. Without it the last case would still
		// see the forest and fail even though nothing was found.
		ai->set_plan(nullptr, nullptr, nullptr, nullptr);
		EXPECT_EQ(ai->get_factory_tree_lowest_missing(mill), c.found);
		EXPECT_EQ(ai->get_start_factory(), c.found ? forest : nullptr);
	}
}


TEST_F(GoodsAiTest, NeighbourhoodsAddEachPositionOnce)
{
	vector_tpl<koord> tiles;
	tiles.append(koord(5, 5));
	// The given position stays in front and is not added again. The others follow column by
	// column, x outside and y inside, hence (4,4) before (4,5).
	add_neighbourhood(tiles, 1);
	ASSERT_EQ(tiles.get_count(), 9u);
	EXPECT_EQ(tiles[0], koord(5, 5));
	EXPECT_EQ(tiles[1], koord(4, 4));
	EXPECT_EQ(tiles[2], koord(4, 5));
	// overlapping squares, and no bounds at the map's edge
	vector_tpl<koord> two;
	two.append(koord(0, 0));
	two.append(koord(1, 0));
	add_neighbourhood(two, 1);
	// The squares cover x from -1 to 1 and from 0 to 2, together four columns of three rows.
	// Adding them without a check for duplicates would give 18.
	EXPECT_EQ(two.get_count(), 12u);
	EXPECT_TRUE(two.is_contained(koord(-1, -1)));
}


// --- planning ---

TEST_F(GoodsAiTest, CarCountsAreOddAndTiesGoToRoad)
{
	// The result is the smallest odd number above the computed one: 4 becomes 5, but 3 becomes 5
	// as well and 5 becomes 7, so at least one car is added.
	const struct {
		sint32 computed, cars;
	} counts[] = { { 0, 1 }, { 3, 5 }, { 4, 5 }, { 5, 7 }, { 22, 23 } };
	for(const auto &c : counts) {
		EXPECT_EQ(ai_goods_t::odd_car_count(c.computed), c.cars) << c.computed;
	}
	EXPECT_FALSE(ai_goods_t::rail_is_cheaper(100, 100));
	EXPECT_TRUE(ai_goods_t::rail_is_cheaper(99, 100));
	// The largest sint32 stands for a transport that is not possible. The comparison is strict, so
	// two such costs do not make rail win.
	EXPECT_FALSE(ai_goods_t::rail_is_cheaper(2147483647, 2147483647)) << "neither possible";
}


TEST_F(GoodsAiTest, TheLighterEngineIsPulledInIntegers)
{
	// (load / 1000 * cars + 100) * (s^2 / 2500 + 1), truncated
	const struct {
		uint32 load, cars;
		sint32 s;
		uint32 power;
	} cases[] = { { 29000, 5, 51, 499 }, { 0, 0, 50, 200 }, { 29000, 3, 0, 187 }, { 1000, 1, 10, 105 } };
	// First case: 29 * 5 + 100 = 245, times 2601 / 2500 + 1 gives 499.898, so 499. Truncation
	// comes only at the end: cutting 2601 / 2500 down to 1 beforehand would give 490.
	for(const auto &c : cases) {
		EXPECT_EQ(ai_goods_t::light_engine_power(c.load, c.cars, c.s), c.power) << c.load << " " << c.cars << " " << c.s;
	}
}


TEST_F(GoodsAiTest, PlanningWeighsRailAgainstRoadAndMarksTheSites)
{
	auto [forest, mill] = chain(koord(5, 10), koord(35, 10));
	ASSERT_TRUE(ai->set_active(true));
	const struct {
		bool road, rail;
		sint32 state;
	} cases[] = {
		{ true, false, ai_goods_t::NR_BUILD_ROAD_LINK },
		{ false, true, ai_goods_t::NR_BUILD_RAIL_LINK },
		{ false, false, ai_goods_t::NR_CHECK_CONVOYS },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "road " << c.road << " rail " << c.rail);
		ai->set_road_transport(c.road);
		ai->set_rail_transport(c.rail);
		ai->set_plan(mill, forest, mill, wood);
		ai->set_state(ai_goods_t::NR_PLAN_TRANSPORT);
		act();
		EXPECT_EQ(ai->get_state(), c.state);
		// The rounds share one company, so planning has to clear the descriptors of the round
		// before: the rail round expects no lorry although the road round just chose one.
		EXPECT_EQ(ai->get_rail_wagon_desc() != nullptr, c.rail);
		EXPECT_EQ(ai->get_road_vehicle_desc() != nullptr, c.road);
		if(c.state == ai_goods_t::NR_CHECK_CONVOYS) {
			EXPECT_TRUE(ai->is_forbidden(forest, mill, wood));
			EXPECT_EQ(ai->get_target_factory(), nullptr);
			// No sites were marked in this case, so there is nothing to check or clean. It comes
			// last because it leaves the link forbidden.
			continue;
		}
		// An absolute step, valid because only the company's step() is called here and the world's
		// step counter is still at 0.
		EXPECT_EQ(ai->get_next_construction_step(), 10) << "a found site pauses ten steps";
		EXPECT_GT(markers_at(ai->get_site1()), 0u);
		EXPECT_GT(markers_at(ai->get_site2()), 0u);
		if(c.rail) {
			EXPECT_EQ(ai->get_rail_vehicle_count() % 2, 1);
			EXPECT_GE(ai->get_rail_vehicle_count(), 3);
			EXPECT_NE(ai->get_size1(), koord(0, 0));
		}
		else {
			// With rail off the count keeps its value of 255, and road stops take a single tile,
			// written as a size of (0,0), where a station strip has a length.
			EXPECT_EQ(ai->get_rail_vehicle_count(), 255);
			EXPECT_EQ(ai->get_size1(), koord(0, 0));
			EXPECT_LE(shortest(ai->get_site1(), forest->get_pos().get_2d()), 5);
			EXPECT_LE(shortest(ai->get_site2(), mill->get_pos().get_2d()), 5);
		}
		// Markers left behind would be counted by markers_at() in the next round and could hide a
		// plan that marked nothing.
		ai->clean_marker(ai->get_site1(), ai->get_size1());
		ai->clean_marker(ai->get_site2(), ai->get_size2());
	}
}


TEST_F(GoodsAiTest, NeighbouringFactoriesGetOneTileStopsFromTheAreaSearch)
{
	auto [forest, mill] = chain(koord(10, 10), koord(12, 10));
	ai->set_rail_transport(false);
	log_capture_t log;
	ai->set_road_descs(vehicle_builder_t::get_info("Timber lorry"), way_builder_t::get_desc("country_road"));
	ASSERT_TRUE(ai->suche_platz1_platz2(forest, mill, 0));
	EXPECT_TRUE(log.contains("ai_t::suche_platz()")) << "the road route was too short: the area search found the sites";
	EXPECT_EQ(ai->get_size1(), koord(0, 0));
	EXPECT_EQ(ai->get_size2(), koord(0, 0));

	// far apart, the road route's ends are the sites
	auto [far_forest, far_mill] = chain(koord(10, 30), koord(30, 30));
	// A second capture, since the first already holds the message of the area search and could no
	// longer show that it is absent now.
	log_capture_t log2;
	ASSERT_TRUE(ai->suche_platz1_platz2(far_forest, far_mill, 0));
	EXPECT_FALSE(log2.contains("ai_t::suche_platz()"));
	EXPECT_LE(shortest(ai->get_site1(), far_forest->get_pos().get_2d()), 5);
	EXPECT_LE(shortest(ai->get_site2(), far_mill->get_pos().get_2d()), 5);
}


// --- construction ---

TEST_F(GoodsAiTest, ConnectionsShorterThanATenthWinTheTerraformingRoute)
{
	// Terraforming must be shorter than nine tenths of the simple route: against 20 the limit is
	// 18, so 17 wins and 18 does not. It is no fallback either: 19 against a failed simple route
	// of 20 builds nothing. A simple route of 4 does not block a terraformed one of 6, but 4
	// against 4 gives no route.
	const struct {
		uint32 simple;
		bool simple_ok;
		uint32 terraformed;
		bool terraformed_ok;
		ai_goods_t::rail_route_t built;
	} cases[] = {
		{ 20, true, 17, true, ai_goods_t::TERRAFORMED_ROUTE },
		{ 20, true, 18, true, ai_goods_t::SIMPLE_ROUTE },
		{ 20, true, 17, false, ai_goods_t::SIMPLE_ROUTE },
		{ 4, false, 4, true, ai_goods_t::NO_ROUTE },
		{ 4, false, 6, true, ai_goods_t::TERRAFORMED_ROUTE },
		{ 20, false, 19, true, ai_goods_t::NO_ROUTE },
		{ 0, false, 0, false, ai_goods_t::NO_ROUTE },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(ai_goods_t::choose_rail_route(c.simple, c.simple_ok, c.terraformed, c.terraformed_ok), c.built)
			<< c.simple << " against " << c.terraformed;
	}
}


TEST_F(GoodsAiTest, TooShortAConnectionTakesTheStationTracksAway)
{
	ai->set_rail_descs(vehicle_builder_t::get_info("Steam locomotive"), vehicle_builder_t::get_info("Timber wagon"),
		way_builder_t::get_desc("track"));
	// two strips end to end with a gap of one tile
	ai->set_sites(koord(10, 10), koord(3, 0), koord(14, 10), koord(3, 0));
	EXPECT_FALSE(ai->create_simple_rail_transport());
	// The strips cover x = 10 to 12 and 14 to 16. The gap at 13 is tested too, as no piece of the
	// link may stay behind.
	for(sint16 x = 10; x < 17; x++) {
		EXPECT_FALSE(w.surface(koord(x, 10))->hat_weg(track_wt)) << x;
	}

	// far apart the link is built and the sites turn to the dead ends
	ai->set_sites(koord(5, 20), koord(3, 0), koord(30, 20), koord(3, 0));
	ASSERT_TRUE(ai->create_simple_rail_transport());
	for(koord site : { ai->get_site1(), ai->get_site2() }) {
		const grund_t *gr = w.surface(site);
		ASSERT_TRUE(gr->hat_weg(track_wt)) << site.get_str();
		EXPECT_TRUE(ribi_t::is_single(gr->get_weg_ribi(track_wt))) << site.get_str() << " is no dead end";
	}
	EXPECT_EQ(ai->get_site1(), koord(5, 20));
	EXPECT_EQ(ai->get_size1(), koord(3, 0));
	// The second strip runs from 30 to 32 and is joined at its western end, so its dead end is 30
	// + 3 - 1 = 32 and its length is negated. The first strip already starts at its dead end and
	// stays as it was.
	EXPECT_EQ(ai->get_site2(), koord(32, 20));
	EXPECT_EQ(ai->get_size2(), koord(-3, 0));
}


TEST_F(GoodsAiTest, StationsFitTheUsableTrack)
{
	ai->set_rail_descs(vehicle_builder_t::get_info("Steam locomotive"), vehicle_builder_t::get_info("Timber wagon"),
		way_builder_t::get_desc("track"));
	// a dead end at (5,10) and two flat tiles east, then a slope
	w.set_land(koord(8, 10), 0, slope_t::east);
	track(koord(5, 10), ribi_t::east);
	track(koord(6, 10), ribi_t::eastwest);
	track(koord(7, 10), ribi_t::eastwest);
	const struct {
		int cars, fit;
	} cases[] = { { 7, 5 }, { 3, 3 }, { 5, 5 } };
	for(const auto &c : cases) {
		// A fresh copy for each call, because the function takes the site by pointer and may move
		// it. The track is the same throughout, so later calls also meet the stations built by
		// earlier ones.
		koord site(5, 10);
		EXPECT_EQ(ai->baue_bahnhof(&site, c.cars), std::min(c.fit, c.cars)) << c.cars;
	}
	// (48 - 8) / 8 from the three usable tiles
	koord site(5, 10);
	EXPECT_EQ(ai->baue_bahnhof(&site, 22), 5);
	for(sint16 x = 5; x < 8; x++) {
		EXPECT_TRUE(ai->get_halt(koord(x, 10)).is_bound()) << x;
	}

	// a dead end whose next tile slopes
	w.set_land(koord(6, 20), 0, slope_t::east);
	track(koord(5, 20), ribi_t::east);
	track(koord(6, 20), ribi_t::eastwest);
	koord sloped(5, 20);
	// Only the dead end itself is usable. One tile would give (16 - 8) / 8 = 1 car by the sum
	// above, yet the result must be 0 and no stop may be left behind.
	EXPECT_EQ(ai->baue_bahnhof(&sloped, 7), 0);
	EXPECT_FALSE(ai->get_halt(koord(5, 20)).is_bound());
}


TEST_F(GoodsAiTest, LorriesLoadFullyAtTheStopNearerTheSupplier)
{
	auto [forest, mill] = chain(koord(20, 5), koord(20, 40));
	ai->set_road_descs(vehicle_builder_t::get_info("Timber lorry"), way_builder_t::get_desc("country_road"));
	// Distances to the forest at (20,5) along the axes: 3 against 7 in the first case, 4 + 11 = 15
	// against 4 + 7 = 11 in the second, 3 + 3 = 6 for both in the third.
	const struct {
		koord site1, site2;
		uint8 full_at;
	} cases[] = {
		{ koord(20, 8), koord(20, 12), 0 },
		{ koord(24, 16), koord(24, 12), 1 },
		// equal distances: site1
		{ koord(17, 8), koord(23, 8), 0 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.site1.get_str());
		const koord a = c.site1, b = c.site2;
		// One tile from a towards b. A row is always walked eastwards, so a case with equal y
		// needs the smaller x in site1, while columns may run either way.
		const koord step(a.x == b.x ? 0 : 1, a.y == b.y ? 0 : (a.y < b.y ? 1 : -1));
		// The end is tested after laying the road, so the tile of the second stop gets one as
		// well.
		for(koord k = a;; k = k + step) {
			road(k, a.x == b.x ? ribi_t::northsouth : ribi_t::eastwest);
			if(k == b) {
				break;
			}
		}
		ai->set_sites(a, koord(0, 0), b, koord(0, 0));
		// Lines of earlier cases remain, so the new one is recognised by the count growing by one
		// and taken from the end of the list.
		const uint32 lines = ai->get_line_list().get_count();
		ai->create_road_transport_vehikel(forest, 2);
		ASSERT_EQ(ai->get_line_list().get_count(), lines + 1);
		const linehandle_t line = ai->get_line_list().get_line_list().back();
		const schedule_t *s = line->get_schedule();
		ASSERT_EQ(s->get_count(), 2u);
		EXPECT_EQ(s->entries[c.full_at].minimum_loading, 100);
		EXPECT_EQ(s->entries[1 - c.full_at].minimum_loading, 0);
		// The schedule must start at the loading stop; otherwise the lorries would first drive
		// empty to the sawmill's side.
		EXPECT_EQ(s->get_current_stop(), c.full_at);
		EXPECT_EQ(line->count_convoys(), 2u);
	}
}


TEST_F(GoodsAiTest, RunningOutOfConvoyHandlesKeepsTheLorriesBuiltSoFar)
{
	auto [forest, mill] = chain(koord(20, 5), koord(20, 40));
	ai->set_road_descs(vehicle_builder_t::get_info("Timber lorry"), way_builder_t::get_desc("country_road"));
	for(sint16 y = 8; y <= 12; y++) {
		road(koord(20, y), ribi_t::northsouth);
	}
	ai->set_sites(koord(20, 8), koord(0, 0), koord(20, 12), koord(0, 0));
	// every handle but two is taken
	static convoi_t *const placeholder = reinterpret_cast<convoi_t *>(alignof(convoi_t));
	std::vector<convoihandle_t> taken;
	// Claims the ids 1 to 65532 and leaves 65533 and 65534 free. Ids already bound belong to real
	// convoys and are left out, so that they are not detached later.
	for(uint32 id = 1; id < 65535 - 2; id++) {
		convoihandle_t h;
		h.set_id((uint16)id);
		if(!h.is_bound()) {
			taken.push_back(convoihandle_t(placeholder, (uint16)id));
		}
	}
	ai->create_road_transport_vehikel(forest, 5);
	// The placeholders go before the first ASSERT, which could leave the test early and let the
	// world meet handles that lead to no convoy.
	for(convoihandle_t &h : taken) {
		h.detach();
	}
	ASSERT_GT(ai->get_line_list().get_count(), 0u);
	const linehandle_t line = ai->get_line_list().get_line_list().back();
	EXPECT_EQ(line->count_convoys(), 2u);
	for(uint32 i = 0; i < line->count_convoys(); i++) {
		// Five lorries were asked for and two fit. Those two must have been sent off, not left
		// waiting in their initial state when the third could not be made.
		EXPECT_NE(line->get_convoy(i)->get_state(), convoi_t::INITIAL);
	}
}


TEST_F(GoodsAiTest, AnUnpoweredShipWithoutCouplingsIsNoShipLink)
{
	auto [forest, mill] = chain(koord(20, 5), koord(20, 40));
	// The wagon has no engine of its own and serves here as an unsuitable ship. The refusal has to
	// come before a line is created, or an empty line would remain.
	ai->set_ship_desc(vehicle_builder_t::get_info("Timber wagon"));
	ai->set_sites(koord(20, 8), koord(0, 0), koord(20, 12), koord(0, 0));
	EXPECT_FALSE(ai->create_ship_transport_vehikel(forest, 2));
	EXPECT_EQ(ai->get_line_list().get_count(), 0u);
}

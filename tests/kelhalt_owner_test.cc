// Handing a stop to the public company and back: the price of its
// buildings, their maintenance, and the neighbour stops it absorbs.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "dataobj/settings.h"
#include "kelmesg.h"
#include "obj/gebaeude.h"
#include "player/finance.h"
#include "support/stop_world.h"

namespace {

// Fixture for stops that change hands between company() and the public player. The tests read both
// accounts before and after a handover and compare only the differences, so no starting balance is
// assumed.
class StopOwner : public stop_world_test_t
{
protected:
	void SetUp() override
	{
		// The last argument is the building's level: with a maintenance of 100 per level, a
		// Shelter (3) and a Sign (2) together cost 300 + 200 = 500.
		make_world({ station_building_node("Shelter", road_wt, 1, 32, 3), station_building_node("Sign", road_wt, 1, 8, 2) }, 10, 10);
		w->configure(dir, "maintenance_building=100\ncost_make_public_months=12\n");
		pub = world().get_public_player();
		ASSERT_NE(pub, nullptr);
	}

	void TearDown() override
	{
		// networkmode is static and outlives the fixture, so a network test that left it on could
		// change the tests run after it in the same process.
		env_t::networkmode = false;
		stop_world_test_t::TearDown();
	}

	player_t *pub = nullptr;

	// The stop is created on the first tile, and each building is then placed with &h, which ties
	// all the tiles to this one stop. The list must not be empty, since its first element is read
	// unchecked. A failed build is reported with EXPECT because ASSERT cannot be used in a
	// function that returns a value.
	halthandle_t stop(player_t *owner, std::initializer_list<std::pair<koord, const char *>> tiles, const char *name)
	{
		halthandle_t h = haltestelle_t::create(tiles.begin()->first, owner);
		for(const auto &t : tiles) {
			EXPECT_NE(hausbauer_t::build_station_extension_depot(owner, koord3d(t.first, 0), 0, desc(t.second), &h), nullptr);
		}
		h->set_name(name);
		return h;
	}

	static sint64 balance(const player_t *p) { return p->get_finance()->get_account_balance(); }
	static sint64 maintenance(const player_t *p) { return p->get_finance()->get_maintenance(TT_ALL); }

	size_t news_count() { return world().get_message()->get_list().get_count(); }
	const message_t::node *news(const std::string &text)
	{
		for(const message_t::node *m : world().get_message()->get_list()) {
			// text is a std::string, so this compares characters and not pointers, and the whole
			// message has to match.
			if(text == m->msg) {
				return m;
			}
		}
		return nullptr;
	}
};

} // namespace


TEST_F(StopOwner, TheSponsorPaysForEveryBuildingScaledToTheMonthLength)
{
	// Each further bit doubles the price: 500 * 12 months = 6000 at 18 bits, four times that at 20
	// and half of it at 17. The upkeep that moves stays 500 in all three cases.
	const struct
	{
		sint16 bits;
		sint64 price;
	} cases[] = { { 18, 6000 }, { 20, 24000 }, { 17, 3000 } };
	sint16 y = 1;
	for(const auto &c : cases) {
		SCOPED_TRACE(c.bits);
		world().get_settings().set_bits_per_month(c.bits);
		halthandle_t h = stop(company(), { { koord(2, y), "Shelter" }, { koord(3, y), "Sign" } }, "Market");
		// Rows 1, 4 and 7 keep the cases apart; otherwise a stop made public in one case could be
		// absorbed in the next.
		y += 3;
		// Read after the buildings are up, so that their construction cost is not part of the
		// differences.
		const sint64 paid_before = balance(company()), got_before = balance(pub);
		const sint64 upkeep_before = maintenance(company()), public_upkeep_before = maintenance(pub);
		const size_t news = news_count();

		h->make_public_and_join(company());
		EXPECT_EQ(h->get_owner(), pub);
		EXPECT_EQ(balance(company()), paid_before - c.price);
		EXPECT_EQ(balance(pub), got_before + c.price);
		// The buildings' upkeep of 100 per level goes with them.
		EXPECT_EQ(maintenance(company()), upkeep_before - 500);
		EXPECT_EQ(maintenance(pub), public_upkeep_before + 500);
		for(const auto &t : h->get_tiles()) {
			EXPECT_EQ(t.grund->suche_obj(obj_t::gebaeude)->get_owner(), pub);
		}
		// No news outside a network game.
		EXPECT_EQ(news_count(), news);

		// Again: it is public already.
		h->make_public_and_join(company());
		EXPECT_EQ(balance(company()), paid_before - c.price);
	}
}


TEST_F(StopOwner, MadePublicItAbsorbsThePublicStopsAroundWithTheirStatistics)
{
	halthandle_t own = stop(company(), { { koord(4, 4), "Sign" } }, "Middle");
	halthandle_t north_west = stop(pub, { { koord(3, 3), "Sign" } }, "Corner");
	halthandle_t south_east = stop(pub, { { koord(5, 5), "Sign" } }, "Far");
	// This stop shares an edge with the middle one but belongs to the company, so it has to
	// survive, while the two public stops touch only at corners and are absorbed.
	halthandle_t foreign = stop(company(), { { koord(5, 4), "Sign" } }, "Other");
	const halthandle_t stops[3] = { own, north_west, south_east };
	// 10, 20 and 30 are booked first, new_month() moves them to history index 1, and 1, 2 and 3
	// then go to index 0. A stop left out or added twice would change the sums 60 and 6.
	for(int i = 0; i < 3; i++) {
		stops[i]->book(10 * (i + 1), haltestelle_t::HALT_ARRIVED);
	}
	for(halthandle_t h : stops) {
		h->new_month();
	}
	for(int i = 0; i < 3; i++) {
		stops[i]->book(i + 1, haltestelle_t::HALT_ARRIVED);
	}

	const sint64 sponsor_before = balance(pub);
	own->make_public_and_join(pub);
	EXPECT_FALSE(north_west.is_bound());
	EXPECT_FALSE(south_east.is_bound());
	EXPECT_TRUE(foreign.is_bound());
	EXPECT_EQ(own->get_tiles().get_count(), 3u);
	// The handle of the middle stop survives, yet its name gives way to that of the stop at (3,3).
	EXPECT_EQ(std::string(own->get_name()), "Corner");
	EXPECT_EQ(own->get_finance_history(0, haltestelle_t::HALT_ARRIVED), 1 + 2 + 3);
	EXPECT_EQ(own->get_finance_history(1, haltestelle_t::HALT_ARRIVED), 10 + 20 + 30);
	for(koord k : { koord(3, 3), koord(4, 4), koord(5, 5) }) {
		EXPECT_EQ(w->surface(k)->get_halt(), own) << k.x << "," << k.y;
	}
	// The public company sponsoring itself pays nothing.
	EXPECT_EQ(balance(pub), sponsor_before);
}


TEST_F(StopOwner, TakenOverItJoinsTheNewOwnersStopAndThePriceGoesTheOtherWay)
{
	world().get_settings().set_bits_per_month(18);
	halthandle_t h = stop(pub, { { koord(2, 2), "Shelter" }, { koord(3, 2), "Sign" } }, "Square");
	halthandle_t mine = stop(company(), { { koord(2, 3), "Sign" } }, "Mine");
	const sint64 taker_before = balance(company()), public_before = balance(pub);

	// With false the taker pays. The price covers only the five levels taken from the public, 5 *
	// 100 * 12 = 6000; the Sign of "Mine" is the company's already and adds nothing.
	h->make_private_and_join(company(), false);
	EXPECT_EQ(h->get_owner(), company());
	EXPECT_FALSE(mine.is_bound());
	EXPECT_EQ(h->get_tiles().get_count(), 3u);
	EXPECT_EQ(balance(company()), taker_before - 6000);
	EXPECT_EQ(balance(pub), public_before + 6000);

	// Handed back and taken again free of charge: only the public pays for
	// its own gift, nothing changes hands.
	h->make_public_and_join(pub);
	// Read after the gift, so the comparison below covers the free takeover alone.
	const sint64 after_gift = balance(company());
	h->make_private_and_join(company(), true);
	EXPECT_EQ(balance(company()), after_gift);
	EXPECT_EQ(h->get_owner(), company());
}


// Company news of one neighbourhood are shown once, so each direction has
// a world of its own.
TEST_F(StopOwner, InANetworkGameMakingAStopPublicIsNews)
{
	halthandle_t h = stop(company(), { { koord(2, 2), "Sign" } }, "Harbour");
	env_t::networkmode = true;
	h->make_public_and_join(company());
	const message_t::node *m = news("Harbour at (2,2) now public stop.");
	ASSERT_NE(m, nullptr);
	// The colour carries the number of the company that sponsored the change, not that of the
	// public player who now owns the stop.
	EXPECT_EQ(m->color, message_t::PLAYER_FLAG | company()->get_player_nr());
}


TEST_F(StopOwner, InANetworkGameTakingAStopOverIsNews)
{
	halthandle_t h = stop(pub, { { koord(8, 8), "Sign" } }, "Pier");
	env_t::networkmode = true;
	// This takeover is free and still has to be announced, so the news does not depend on a
	// payment.
	h->make_private_and_join(company(), true);
	const message_t::node *m = news("Pier at (8,8) now private stop.");
	ASSERT_NE(m, nullptr);
	EXPECT_EQ(m->color, message_t::PLAYER_FLAG | company()->get_player_nr());
}

// A city's building list, its bounds, its name, rotation and removal.

#include "kelcity.h"

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelhalt.h"
#include "kelworld.h"
#include "bauer/hausbauer.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/translator.h"
#include "descriptor/building_desc.h"
#include "obj/gebaeude.h"
#include "support/city_world.h"
#include "support/log_capture.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/kelrandom.h"

namespace {

// The stored value of a cell, 0 when none.
uint16 at(const sparse_tpl<uint16> &map, koord k)
{
	// Starts as the answer for a cell without an entry. A stored 0 would look the same, so the
	// tests store values other than 0.
	uint16 v = 0;
	map.for_each([&](koord c, uint16 x) {
		if(c == k) {
			v = x;
		}
	});
	return v;
}

class City : public city_world_test_t
{
protected:
	// min_building_density is static and outlives the test's world, so it is kept here and put
	// back in TearDown().
	uint32 saved_density = 0;

	void SetUp() override
	{
		city_world_test_t::SetUp();
		saved_density = stadt_t::min_building_density;
	}

	void TearDown() override
	{
		stadt_t::min_building_density = saved_density;
		city_world_test_t::TearDown();
	}

	// Founds a city and enters it in the world's list, which remove_city() relies on. The square
	// needs no townhall.
	stadt_t *found(koord at)
	{
		stadt_t *city = found_without_townhall(at);
		world().add_city(city);
		return city;
	}
};

} // namespace


TEST_F(City, TheMarginGoesWhenTheTenthTileIsNotDenserThanTheMinimum)
{
	// Ten houses in a 5 x 2 block: 1000 / (4 x 1 + 1) = 200 per 100 squares.
	const struct { uint32 minimum; bool margin; koord nw, se; } cases[] = {
		{ 199, true, koord(3, 6), koord(11, 11) },
		{ 200, false, koord(5, 8), koord(9, 9) },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.minimum);
		// Has to be in force before the tenth house is added, since that is when the density
		// decides about the margin. At 199 the 200 of the block is denser and the margin stays; at
		// 200 it is only equal and the margin goes.
		stadt_t::min_building_density = c.minimum;
		stadt_t *city = found(koord(5, 8));
		std::vector<gebaeude_t *> houses;
		for(sint16 y = 8; y <= 9; y++) {
			for(sint16 x = 5; x <= 9; x++) {
				houses.push_back(build("House", koord(x, y)));
				city->add_gebaeude_to_stadt(houses.back());
				// Up to nine tiles the margin stays whatever the minimum is.
				if(houses.size() <= 9) {
					EXPECT_TRUE(city->get_bounds_with_margin()) << houses.size();
				}
			}
		}
		EXPECT_EQ(city->get_bounds_with_margin(), c.margin);
		// The block covers (5,8) to (9,9). With the margin, the bounds lie two squares further out
		// on each side, (3,6) to (11,11); without it they are the block itself.
		EXPECT_EQ(city->get_pos_nw(), c.nw);
		EXPECT_EQ(city->get_pos_se(), c.se);
		// The tile weighs its level + 1; each is listed once and links back.
		EXPECT_EQ(city->get_buildings().get_count(), 10u);
		for(gebaeude_t *gb : houses) {
			EXPECT_EQ(gb->get_stadt(), city);
		}
		// Taking one tile out recomputes the bounds from the others.
		city->remove_gebaeude_from_stadt(houses.back());
		EXPECT_EQ(houses.back()->get_stadt(), nullptr);
		EXPECT_TRUE(city->get_bounds_with_margin());
		EXPECT_EQ(city->get_pos_nw(), koord(3, 6));
		EXPECT_EQ(city->get_pos_se(), koord(11, 11));
		// Back in the list, the house is pulled down together with the city. The second case
		// builds on the same ten squares and needs them empty.
		city->add_gebaeude_to_stadt(houses.back());
		ASSERT_TRUE(world().remove_city(city));
	}
}

TEST_F(City, TheBoundsStayOnTheMap)
{
	stadt_t *city = found(koord(1, 1));
	// (0,0) and (23,19) are opposite corners of the map, where a margin of two squares would reach
	// (-2,-2) and (25,21). The bounds have to end at the edge.
	city->pruefe_grenzen(koord(0, 0));
	city->pruefe_grenzen(koord(23, 19));
	EXPECT_EQ(city->get_pos_nw(), koord(0, 0));
	EXPECT_EQ(city->get_pos_se(), koord(23, 19));
	// The city has no building to choose from, and the answer is then (0,0) and not the city's own
	// position.
	const koord where = city->get_zufallspunkt();
	EXPECT_EQ(where, koord(0, 0)) << "no tile to draw";
}

TEST_F(City, RemovingACityPullsDownItsHousesAndHandsOnTheHeadquarters)
{
	stadt_t *gone = found(koord(4, 4));
	stadt_t *heir = found(koord(16, 4));
	gebaeude_t *house = build("House", koord(4, 5));
	gone->add_gebaeude_to_stadt(house);
	// A headquarters belongs to a player, so it must outlive the city that lists it. At x = 12 it
	// is nearer to the heir at 16 than to the removed city at 4.
	gebaeude_t *hq = build("HQ", koord(12, 4));
	gone->add_gebaeude_to_stadt(hq);
	ASSERT_EQ(hq->get_stadt(), gone);

	ASSERT_TRUE(world().remove_city(gone));
	// The house is looked up by its square and not through its pointer, because the object is gone
	// with the city. The headquarters is still the same object and may be used below.
	EXPECT_EQ(w->surface(koord(4, 5))->suche_obj(obj_t::gebaeude), nullptr);
	ASSERT_EQ(w->surface(koord(12, 4))->suche_obj(obj_t::gebaeude), hq);
	EXPECT_EQ(hq->get_stadt(), heir);
	EXPECT_TRUE(heir->get_buildings().is_contained(hq));
}

TEST_F(City, TurningFourTimesRestoresEveryPosition)
{
	stadt_t *city = found(koord(6, 5));
	// Stretches the bounds to one side, so that width and height differ and an exchange of the two
	// would be seen.
	city->pruefe_grenzen(koord(9, 12));
	city->set_townhall_road(koord(6, 6));
	// These cells belong to the destination map with its own coordinates from 0 to 255, not to
	// squares of the world. It turns by 255: (3,200) becomes (255 - 200, 3) = (55,3).
	city->access_pax_destinations_new().set_unsafe(koord(3, 200), 7);
	city->access_pax_destinations_new().set_unsafe(koord(255, 0), 2);
	const koord nw = city->get_pos_nw();
	const koord se = city->get_pos_se();
	const uint32 changes = city->get_pax_destinations_new_change();

	// One turn takes (x,y) to (19 - y, x), so the city at (6,5) goes to (14,6). Using 19 each time
	// closes the circle after four turns: (x,y), (19 - y, x), (19 - x, 19 - y), (y, 19 - x).
	city->rotate90(19);
	EXPECT_EQ(city->get_pos(), koord(14, 6));
	EXPECT_EQ(city->get_townhall_road(), koord(13, 6));
	// The corners stay north-west and south-east of each other.
	EXPECT_EQ(city->get_pos_nw(), koord((sint16)(19 - se.y), nw.x));
	// Turning the old north-west corner alone would give (19 - nw.y, nw.x), which is now the
	// north-east one. The new corners therefore mix the coordinates of both old ones.
	EXPECT_EQ(city->get_pos_se(), koord((sint16)(19 - nw.y), se.x));
	EXPECT_EQ(at(city->get_pax_destinations_new(), koord(55, 3)), 7);
	EXPECT_EQ(at(city->get_pax_destinations_new(), koord(255, 255)), 2);
	// Sites found before the turn are not carried over; the best road starts again at the city's
	// new position.
	EXPECT_EQ(city->get_best_road().pos, city->get_pos());

	for(int i = 0; i < 3; i++) {
		city->rotate90(19);
	}
	EXPECT_EQ(city->get_pos(), koord(6, 5));
	EXPECT_EQ(city->get_townhall_road(), koord(6, 6));
	EXPECT_EQ(city->get_pos_nw(), nw);
	EXPECT_EQ(city->get_pos_se(), se);
	EXPECT_EQ(at(city->get_pax_destinations_new(), koord(3, 200)), 7);
	EXPECT_EQ(at(city->get_pax_destinations_new(), koord(255, 0)), 2);
	// Still two entries: a turn moves the cells and leaves no copies at their former places.
	EXPECT_EQ(city->get_pax_destinations_new().get_data_count(), 2u);
	// Each turn counts as one change of the destination map, so whoever compares this number
	// notices that the map has moved.
	EXPECT_EQ(city->get_pax_destinations_new_change(), changes + 4);

	// An unknown road in front of the townhall stays unknown.
	city->set_townhall_road(koord::invalid);
	// Computing with the invalid position as if it were a square would produce some other,
	// seemingly real position.
	city->rotate90(19);
	EXPECT_EQ(city->get_townhall_road(), koord::invalid);
}

TEST_F(City, WithoutANameListEveryCityIsKelcityAfterOneDraw)
{
	// The list is global to the program; with names in it the city would not get the fallback name
	// checked here.
	if(!translator::get_city_name_list().empty()) {
		GTEST_SKIP() << "a language with city names is loaded";
	}
	setkelrand(42, 0);
	(void)kelrand(5);
	// Records the value that follows exactly one draw from seed 42. After the same seed and the
	// founding of a city, the next draw must give it again, which fails if founding draws twice or
	// not at all.
	const uint32 after_one_draw = kelrand(0x7FFFFFFF);
	setkelrand(42, 0);
	stadt_t *city = found(koord(3, 3));
	EXPECT_STREQ(city->get_name(), "kelcity");
	EXPECT_EQ(kelrand(0x7FFFFFFF), after_one_draw);
}

TEST_F(City, TheSizeCountsBuildingWeightsAndTheCounters)
{
	stadt_t *city = found(koord(5, 5));
	city->add_gebaeude_to_stadt(build("House", koord(5, 6)));
	const sint32 weight = (sint32)city->get_buildings().get_sum_weight();
	ASSERT_GT(weight, 0);
	// Picked to make an odd negative sum, where the rounding shows: dividing -21 by 2 would give
	// -10, the shift gives -11.
	city->set_counters(-7, 3, 4);
	// (2 x -7 - 3 - 4) >> 1 = -21 >> 1 = -11, shifted arithmetically.
	EXPECT_EQ(city->get_inhabitants(), 6 * weight - 11);
	// With a single building in the list, the random choice can only fall on its square.
	EXPECT_EQ(city->get_zufallspunkt(), koord(5, 6));
}

// A city takes a passenger step whenever its time since the last one
// passes the interval of 2^21 / (passenger factor x building tiles + 1) ms
// (at least 1): the interval of each step follows the tiles and the factor
// as they stand when the step begins, however they changed since the last.
TEST_F(City, PassengerStepsFollowTheTilesAndTheFactorOfEachStep)
{
	stadt_t *city = found(koord(8, 8));
	// Growth could add buildings during step() and change the tile count, on which each expected
	// interval depends.
	city->set_citygrowth_enabled(false);
	std::vector<gebaeude_t *> houses;
	// Places the houses in rows of twelve starting at (3,3); the thirteenth would stand on (3,4).
	auto add_house = [&]() {
		const sint16 n = (sint16)houses.size();
		houses.push_back(build("House", koord((sint16)(3 + n % 12), (sint16)(3 + n / 12))));
		city->add_gebaeude_to_stadt(houses.back());
	};
	for(int i = 0; i < 5; i++) {
		add_house();
	}
	enum change_t { none, one_more, one_less, factor };
	const struct
	{
		change_t change;
		uint32 factor;  // for a change of the factor
		uint32 delta_t;
	} steps[] = {
		{ none, 0, 5000 }, { none, 0, 70000 }, { one_more, 0, 3000 }, { one_more, 0, 90000 }, { none, 0, 10 },
		{ factor, 1000, 40000 }, { one_less, 0, 40000 }, { factor, 3, 300000 }, { one_more, 0, 300000 },
		{ factor, 200000, 50 }, { one_less, 0, 4 }, { factor, 16, 600000 }, { none, 0, 600000 },
	};
	uint32 passenger_factor = (uint32)world().get_settings().get_passenger_factor();
	// The test keeps its own copy of the city's time account from here on. Time left over from one
	// step is carried into the next, even when the interval changes in between.
	uint32 next = city->get_next_step();
	uint32 taken = 0;
	for(const auto &step : steps) {
		switch(step.change) {
			case one_more:
				add_house();
				break;
			case one_less:
				city->remove_gebaeude_from_stadt(houses.back());
				houses.pop_back();
				break;
			case factor: {
				const std::string text = "passenger_factor = " + std::to_string(step.factor) + "\n";
				w->configure(dir, text.c_str());
				passenger_factor = step.factor;
				ASSERT_EQ((uint32)world().get_settings().get_passenger_factor(), passenger_factor);
				break;
			}
			case none:
				break;
		}
		// Worked out after the change but before step(), as the city fixes its interval when the
		// step begins. With factor 1000 and 7 tiles the divisor is 7001 and the interval 2097152 /
		// 7001 = 299 ms.
		const uint64 divisor = (uint64)passenger_factor * city->get_buildings().get_count() + 1;
		const uint32 interval = divisor > (1u << 21) ? 1 : (uint32)((1u << 21) / divisor);
		city->step(step.delta_t);
		next += step.delta_t;
		uint32 steps_now = 0;
		// The comparison is strict: at an interval of 299, an account of 299 takes no step, while
		// 300 takes one and leaves 1.
		while(next > interval) {
			next -= interval;
			steps_now++;
		}
		taken += steps_now;
		EXPECT_EQ(city->get_step_interval(), interval) << step.delta_t;
		EXPECT_EQ(city->get_next_step(), next) << step.delta_t;
	}
	// Makes sure that passenger steps really happened; otherwise the comparisons above could agree
	// on an account that merely grows.
	EXPECT_GT(taken, 20u);
	ASSERT_TRUE(world().remove_city(city));
}


// The name list is the program's own state; the walk through it runs in a
// child process so that no other test sees the language it loads.
TEST_F(City, NamesWalkTheListByAPrimeAndNeverRepeatWhileOneIsFree)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	// Failed expectations inside the child would not count in the parent, so the child collects
	// its verdict in ok and reports it through the exit code.
	EXPECT_EXIT({
		temp_dir_t program;
		std::filesystem::create_directories(program.file("text"));
		const bool written = program.write("text/en.tab", "\xC2\xA7" "English\n")
			&& program.write("text/citylist_en.txt", "Alder\nBirch\nCedar\n");
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", program.path().c_str());
		env_t::user_dir = nullptr;
		translator::load("pak/");
		translator::set_language("en");
		const auto &names = translator::get_city_name_list();
		bool ok = written && names.get_count() == 3;
		std::vector<std::string> got;
		for(int i = 0; ok && i < 4; i++) {
			// The cities stand four squares apart, at x = 3, 7, 11 and 15. The fourth is one more
			// than there are names.
			got.push_back(found(koord((sint16)(3 + 4 * i), 3))->get_name());
		}
		if(ok) {
			// Three names step by 19, which is 1 modulo 3; the fourth city
			// finds them all taken.
			uint32 first = 0;
			// The first name is drawn at random, so its index has to be looked up. A name that is
			// not in the list ends the loop at 3, which the next check turns into a failure.
			while(first < 3 && got[0] != names[first].c_str()) {
				first++;
			}
			ok = first < 3;
			for(uint32 k = 1; ok && k < 3; k++) {
				// Starting from index 2, for example, the walk goes to (2 + 19) % 3 = 0 and then
				// to (2 + 38) % 3 = 1, so each name is used once.
				ok = got[k] == names[(first + k * 19) % 3].c_str();
			}
			ok = ok && got[3] == "kelcity";
		}
		exit(ok ? 0 : 1);
	}, ::testing::ExitedWithCode(0), "");
}

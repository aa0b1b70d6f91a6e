// A city's savegame record at today's layout and at the layouts of older
// files, the completion of a loaded city, and counts of corrupt files.

#include "kelcity.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelhalt.h"
#include "kelintr.h"
#include "kelworld.h"
#include "bauer/hausbauer.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "descriptor/building_desc.h"
#include "obj/gebaeude.h"
#include "player/kelplay.h"
#include "support/city_world.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"

namespace {

const sint32 MARKER = 0x5EA1ED;

// A distinct value for every history cell: table 1 (year) or 2 (month).
sint64 cell(int table, int row, int col)
{
	return 100000 * table + 100 * row + col;
}

class CityRecord : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;

	void SetUp() override
	{
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(40, 30, o);
	}

	// A city with every field of its record set.
	std::unique_ptr<stadt_t> full_city()
	{
		auto city = std::make_unique<stadt_t>(w->world().get_player(1), koord(20, 15), 0);
		city->set_name("Ashford");
		city->set_counters(310, 120, 95);
		city->set_growth_accumulator((sint64)7 << 40);
		for(int row = 0; row < stadt_t::MAX_CITY_HISTORY_ROWS; row++) {
			for(int col = 0; col < stadt_t::MAX_CITY_HISTORY; col++) {
				city->set_year_value(row, (stadt_t::city_history_t)col, cell(1, row, col));
				city->set_month_value(row, (stadt_t::city_history_t)col, cell(2, row, col));
			}
		}
		city->set_growth_factor_snapshot(0, { 11, 12 });
		city->set_growth_factor_snapshot(1, { 13, 14 });
		city->set_growth_factor_snapshot(2, { 15, 16 });
		city->set_chart_options(0x1234);
		city->set_citygrowth_enabled(false);
		city->set_townhall_road(koord(20, 17));
		stadt_t::factory_set_t &pax = city->access_target_factories_for_pax();
		for(int i = 0; i < 2; i++) {
			stadt_t::factory_entry_t e;
			e.factory_pos = koord((sint16)(3 + i), 4);
			e.demand = 50 + i;
			e.supply = 20 + i;
			e.remaining = 7 + i;
			pax.entries.append(e);
		}
		pax.total_supply = 41;
		stadt_t::factory_entry_t mail;
		mail.factory_pos = koord(9, 9);
		mail.demand = 5;
		city->access_target_factories_for_mail().entries.append(mail);
		return city;
	}

	// Writes `write`, reads a city back and checks the marker behind it.
	std::unique_ptr<stadt_t> read_back(const char *version, int mode, const std::function<void(loadsave_t &)> &write)
	{
		std::unique_ptr<stadt_t> loaded;
		EXPECT_TRUE(write_then_read(dir.file("city.sve"), mode, version,
			[&](loadsave_t &f) {
				write(f);
				sint32 m = MARKER;
				f.rdwr_long(m);
			},
			[&](loadsave_t &f) {
				loaded = std::make_unique<stadt_t>(&f);
				sint32 m = 0;
				f.rdwr_long(m);
				EXPECT_EQ(m, MARKER) << "the record is read to its end and no further";
			}));
		return loaded;
	}
};

// The record of an older file, field by field as that version laid it out.
void write_old_record(loadsave_t &f)
{
	const uint32 v = f.get_version();
	plainstring name("Oldtown");
	f.rdwr_str(name);
	koord pos(10, 8);
	pos.rdwr(&f);
	for(sint32 c : { 5, 4, 15, 12 }) {
		f.rdwr_long(c);
	}
	sint32 owner = 0x11; // slot 1 after the mask
	f.rdwr_long(owner);
	for(sint32 c : { 200, 30, 40 }) {
		f.rdwr_long(c);
	}
	if(v >= 112009) {
		sint64 acc = 99;
		f.rdwr_longlong(acc);
	}
	sint32 placeholder = -1;
	if(v <= 99017) {
		f.rdwr_long(placeholder);
		f.rdwr_long(placeholder);
	}
	const int old_columns[] = { 0, 1, 4, 5 };
	const int mid_columns[] = { 0, 1, 2, 3, 4, 6, 7, 9, 10, 11, 12 };
	for(int table = 1; table <= 2; table++) {
		for(int row = 0; row < 12; row++) {
			if(v <= 99015) {
				for(int col : old_columns) {
					sint64 x = cell(table, row, col);
					f.rdwr_longlong(x);
				}
			}
			else {
				for(int col : mid_columns) {
					sint64 x = cell(table, row, col);
					f.rdwr_longlong(x);
				}
			}
		}
	}
	if(v <= 99015) {
		for(int i = 0; i < 4; i++) {
			f.rdwr_long(placeholder);
		}
	}
	else {
		uint32 chart = 5;
		f.rdwr_long(chart);
	}
	if(v == 99015) {
		f.rdwr_long(placeholder);
		f.rdwr_long(placeholder);
	}
	if(v >= 102002) {
		bool growth = false;
		f.rdwr_bool(growth);
		koord road(10, 9);
		road.rdwr(&f);
	}
	if(v >= 110005) {
		for(int set = 0; set < 2; set++) {
			uint32 n = 1;
			f.rdwr_long(n);
			koord at(2, 2);
			at.rdwr(&f);
			for(sint32 x : { 8, 3, 2 }) {
				f.rdwr_long(x);
			}
			sint32 total_supply = 6;
			f.rdwr_long(total_supply);
		}
	}
}

} // namespace


TEST_F(CityRecord, EveryFieldComesBackAtTheCurrentVersion)
{
	const std::unique_ptr<stadt_t> city = full_city();
	for(int mode : { (int)loadsave_t::binary, (int)loadsave_t::xml }) {
		SCOPED_TRACE(mode);
		const std::unique_ptr<stadt_t> back = read_back("0.120.7", mode, [&](loadsave_t &f) { city->rdwr(&f); });
		ASSERT_TRUE(back);
		EXPECT_STREQ(back->get_name(), "Ashford");
		EXPECT_EQ(back->get_pos(), koord(20, 15));
		EXPECT_EQ(back->get_owner(), w->world().get_player(1));
		EXPECT_EQ(back->get_citizens(), 310);
		EXPECT_EQ(back->get_jobs(), 120);
		EXPECT_EQ(back->get_dwellings(), 95);
		EXPECT_EQ(back->get_growth_accumulator(), (sint64)7 << 40);
		int wrong = 0;
		for(int row = 0; row < stadt_t::MAX_CITY_HISTORY_ROWS; row++) {
			for(int col = 0; col < stadt_t::MAX_CITY_HISTORY; col++) {
				wrong += back->get_year_value(row, (stadt_t::city_history_t)col) != cell(1, row, col);
				wrong += back->get_month_value(row, (stadt_t::city_history_t)col) != cell(2, row, col);
			}
		}
		EXPECT_EQ(wrong, 0);
		for(int k = 0; k < 3; k++) {
			EXPECT_EQ(back->get_growth_factor_snapshot(k).demand, 11 + 2 * k);
			EXPECT_EQ(back->get_growth_factor_snapshot(k).supply, 12 + 2 * k);
		}
		EXPECT_EQ(back->get_chart_options(), 0x1234u);
		EXPECT_FALSE(back->get_citygrowth());
		EXPECT_EQ(back->get_townhall_road(), koord(20, 17));
		// The bounds follow the buildings, of which a record holds none.
		EXPECT_EQ(back->get_pos_nw(), koord(18, 13));
		EXPECT_EQ(back->get_pos_se(), koord(22, 17));

		const stadt_t::factory_set_t &pax = back->get_target_factories_for_pax();
		ASSERT_EQ(pax.entries.get_count(), 2u);
		EXPECT_EQ(pax.entries[1].factory_pos, koord(4, 4));
		EXPECT_EQ(pax.entries[1].demand, 51);
		EXPECT_EQ(pax.entries[1].supply, 21);
		EXPECT_EQ(pax.entries[1].remaining, 8);
		EXPECT_EQ(pax.total_demand, 101);
		EXPECT_EQ(pax.total_remaining, 15);
		EXPECT_EQ(pax.total_supply, 41);
		EXPECT_TRUE(pax.ratio_stale);
		ASSERT_EQ(back->get_target_factories_for_mail().entries.get_count(), 1u);
		EXPECT_EQ(back->get_target_factories_for_mail().total_demand, 5);
	}
}

TEST_F(CityRecord, OlderFilesAreReadInTheirOwnLayout)
{
	const struct {
		const char *version;
		bool walked;          // columns 5 and 8 stored
		bool all_but_walked;  // columns 2, 3, 6, 7, 9 .. 12 stored
		bool growth_flag;
		bool factories;
	} cases[] = {
		{ "0.99.15", true, false, false, false },
		{ "0.110.4", false, true, true, false },
		{ "0.120.0", false, true, true, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.version);
		const std::unique_ptr<stadt_t> back = read_back(c.version, loadsave_t::binary, write_old_record);
		ASSERT_TRUE(back);
		EXPECT_STREQ(back->get_name(), "Oldtown");
		EXPECT_EQ(back->get_owner(), w->world().get_player(1));
		EXPECT_EQ(back->get_citizens(), 200);
		EXPECT_EQ(back->get_growth_accumulator(), std::string(c.version) == "0.120.0" ? 99 : 0);
		for(int col = 0; col < stadt_t::MAX_CITY_HISTORY; col++) {
			const bool stored = col == 0 || col == 1 || col == 4
				|| ((col == 5 || col == 8) ? c.walked && col == 5 : c.all_but_walked);
			EXPECT_EQ(back->get_month_value(11, (stadt_t::city_history_t)col), stored ? cell(2, 11, col) : 0) << col;
			EXPECT_EQ(back->get_year_value(3, (stadt_t::city_history_t)col), stored ? cell(1, 3, col) : 0) << col;
		}
		// Without a stored snapshot it is taken from this month's figures.
		const auto month = [&](int col) { return back->get_month_value(0, (stadt_t::city_history_t)col); };
		EXPECT_EQ(back->get_growth_factor_snapshot(0).demand, month(6));
		EXPECT_EQ(back->get_growth_factor_snapshot(0).supply, month(4) + month(5));
		EXPECT_EQ(back->get_growth_factor_snapshot(1).supply, month(7) + month(8));
		EXPECT_EQ(back->get_growth_factor_snapshot(2).demand, month(11));
		EXPECT_EQ(back->get_growth_factor_snapshot(2).supply, month(10));
		EXPECT_EQ(back->get_chart_options(), c.walked ? 3u : 5u);
		EXPECT_EQ(back->get_citygrowth(), !c.growth_flag);
		EXPECT_EQ(back->get_townhall_road(), c.growth_flag ? koord(10, 9) : koord::invalid);
		EXPECT_EQ(back->get_target_factories_for_pax().entries.get_count(), c.factories ? 1u : 0u);
		EXPECT_EQ(back->get_target_factories_for_mail().total_supply, c.factories ? 6 : 0);
	}
}

TEST_F(CityRecord, FinishingALoadedCityNamesItAndDropsVanishedFactories)
{
	std::unique_ptr<stadt_t> city = full_city();
	city->set_name("");
	log_capture_t log;
	const std::unique_ptr<stadt_t> back = read_back("0.120.7", loadsave_t::binary, [&](loadsave_t &f) { city->rdwr(&f); });
	ASSERT_TRUE(back);
	back->finish_rd();
	EXPECT_STREQ(back->get_name(), "kelcity");
	EXPECT_TRUE(log.contains("City kelcity has no valid townhall after loading the savegame")) << log.text();
	// No factory stands at the stored positions.
	const stadt_t::factory_set_t &pax = back->get_target_factories_for_pax();
	EXPECT_EQ(pax.entries.get_count(), 0u);
	EXPECT_EQ(pax.total_demand, 0);
	EXPECT_EQ(pax.total_remaining, 0);
	EXPECT_EQ(pax.total_supply, 41) << "this month's deliveries stay booked";
	EXPECT_EQ(back->get_step_interval(), 1u << 19);
	EXPECT_EQ(back->get_pax_destinations_new().get_data_count(), 0u);
}

TEST_F(CityRecord, FactoryCountsBeyondTheLimitOrTheFileAreRefused)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	const struct { uint32 count; const char *fault; } cases[] = {
		{ 0xFFFFFFF0u, "savegame corrupt: 4294967280 factories ask one city" },
		{ 60000, "savegame corrupt: the factories of a city end early" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.count);
		EXPECT_DEATH(write_then_read(dir.file("bad.sve"), loadsave_t::binary, "0.120.7",
			[&](loadsave_t &f) {
				uint32 n = c.count;
				f.rdwr_long(n);
				koord at(1, 1);
				at.rdwr(&f);
			},
			[](loadsave_t &f) {
				stadt_t::factory_set_t set;
				set.rdwr(&f);
			}),
			fatal_pattern("stadt_t::factory_set_t::rdwr()", c.fault));
	}
}


// Figures a city of any game stays far below refuse the file: the size of
// the city, 2 x citizens - jobs - dwellings, is computed in 32 bits; the
// growth to come, beyond what the city-size tool gives at once, would be
// grown in one step, up to 30 houses a citizen; the history and the growth
// snapshots are added to every month in 64 bits.
TEST_F(CityRecord, FiguresBeyondAnyGameAreRefused)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	auto counters = [](sint32 citizens, sint32 jobs, sint32 dwellings) {
		return [=](stadt_t &c) { c.set_counters(citizens, jobs, dwellings); };
	};
	const sint64 beyond = ((sint64)1 << 62) + 1;
	const struct { const char *what; std::function<void(stadt_t &)> change; const char *refusal; } cases[] = {
		{ "citizens", counters(1795162374, 0, 0), "savegame corrupt: a city counter of 1795162374" },
		{ "negative jobs", counters(310, -1795162374, 95), "savegame corrupt: a city counter of -1795162374" },
		{ "dwellings", counters(310, 120, (1 << 28) + 1), "savegame corrupt: a city counter of 268435457" },
		{ "the largest counters", counters(1 << 28, 1 << 28, -(1 << 28)), nullptr },
		{ "growth of a whole tool", [](stadt_t &c) { c.set_growth_accumulator((sint64)100000 << 32); }, nullptr },
		{ "growth beyond", [](stadt_t &c) { c.set_growth_accumulator(((sint64)100000 << 32) + 1); },
			"savegame corrupt: a city growth of 429496729600001" },
		{ "growth about to overflow", [](stadt_t &c) { c.set_growth_accumulator(INT64_MAX); },
			"savegame corrupt: a city growth of 9223372036854775807" },
		{ "shrinking far below", [=](stadt_t &c) { c.set_growth_accumulator(-beyond); },
			"savegame corrupt: a city growth of -4611686018427387905" },
		{ "a month's figure", [=](stadt_t &c) { c.set_month_value(0, stadt_t::HIST_PAS_GENERATED, beyond); },
			"savegame corrupt: a city figure of 4611686018427387905" },
		{ "a year's figure", [=](stadt_t &c) { c.set_year_value(3, stadt_t::HIST_GROWTH, -beyond); },
			"savegame corrupt: a city figure of -4611686018427387905" },
		{ "a growth snapshot", [=](stadt_t &c) { c.set_growth_factor_snapshot(1, { 5, INT64_MIN }); },
			"savegame corrupt: a city figure of -9223372036854775808" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const std::unique_ptr<stadt_t> city = full_city();
		c.change(*city);
		auto read = [&]() { return read_back("0.120.7", loadsave_t::binary, [&](loadsave_t &f) { city->rdwr(&f); }); };
		if(c.refusal) {
			EXPECT_DEATH(read(), fatal_pattern("stadt_t::rdwr()", c.refusal));
		}
		else {
			const std::unique_ptr<stadt_t> back = read();
			ASSERT_TRUE(back);
			EXPECT_EQ(back->get_citizens(), city->get_citizens());
			EXPECT_EQ(back->get_growth_accumulator(), city->get_growth_accumulator());
		}
	}
}

namespace {

// A world with two cities, one with a townhall and houses, saved and loaded
// again as a whole game.
class CityInWorldSave : public city_world_test_t
{
protected:
	// The test below, the city stepped by itself or through the world's
	// town loop, which passes it by while it has nothing due.
	void time_counted_is_saved(bool through_world_loop);
};

} // namespace


TEST_F(CityInWorldSave, CitiesAndTheirBuildingsComeBackFromAWorldSavegame)
{
	stadt_t *big = found_without_townhall(koord(6, 6));
	world().add_city(big);
	big->set_name("Bigton");
	big->add_gebaeude_to_stadt(build("Townhall", koord(6, 6)));
	for(sint16 x = 5; x <= 9; x++) {
		big->add_gebaeude_to_stadt(build("House", koord(x, 8)));
	}
	big->set_counters(40, 10, 12);
	big->book(77, stadt_t::HIST_PAS_GENERATED);
	stadt_t *small = found_without_townhall(koord(18, 14));
	world().add_city(small);
	small->set_name("Smallby");
	ASSERT_EQ(big->get_buildings().get_count(), 7u);
	const sint32 inhabitants = big->get_inhabitants();

	const std::string path = dir.file("cities.sve");
	ASSERT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	ASSERT_TRUE(world().load(path.c_str()));

	const weighted_vector_tpl<stadt_t *> &cities = world().get_cities();
	ASSERT_EQ(cities.get_count(), 2u);
	stadt_t *a = cities[0];
	stadt_t *b = cities[1];
	EXPECT_STREQ(a->get_name(), "Bigton");
	EXPECT_STREQ(b->get_name(), "Smallby");
	EXPECT_EQ(a->get_owner(), world().get_public_player());
	EXPECT_EQ(a->get_pos(), koord(6, 6));
	// Every tile joined its city again, in position order, and the city
	// is as large as before.
	ASSERT_EQ(a->get_buildings().get_count(), 7u);
	EXPECT_TRUE(a->get_has_townhall());
	EXPECT_EQ(a->get_buildings()[0]->get_pos().get_2d(), koord(6, 6));
	EXPECT_EQ(a->get_buildings()[6]->get_pos().get_2d(), koord(9, 8));
	for(const gebaeude_t *gb : a->get_buildings()) {
		EXPECT_EQ(gb->get_stadt(), a);
	}
	EXPECT_EQ(a->get_inhabitants(), inhabitants);
	EXPECT_EQ(a->get_current_month_value(stadt_t::HIST_PAS_GENERATED), 77);
	// The road in front of the townhall is found again from its layout.
	EXPECT_EQ(a->get_townhall_road(), koord(6, 7));
	EXPECT_EQ(a->get_pos_nw(), koord(3, 4));
	EXPECT_EQ(a->get_pos_se(), koord(11, 10));
	EXPECT_EQ(b->get_buildings().get_count(), 0u);
	EXPECT_TRUE(b->get_target_cities().is_contained(a));

	// A loaded game saves and loads to the same file again.
	std::string content[2];
	for(int i = 0; i < 2; i++) {
		const std::string again = dir.file("again" + std::to_string(i) + ".sve");
		ASSERT_TRUE(world().save(again.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
		ASSERT_TRUE(world().load(again.c_str()));
		loadsave_t f;
		ASSERT_TRUE(f.rd_open(again.c_str()));
		char buf[4096];
		size_t got;
		while((got = f.read(buf, sizeof(buf))) > 0) {
			content[i].append(buf, got);
		}
	}
	ASSERT_EQ(world().get_cities().get_count(), 2u);
	EXPECT_EQ(world().get_cities()[0]->get_buildings().get_count(), 7u);
	EXPECT_FALSE(content[0].empty());
	EXPECT_TRUE(content[0] == content[1]);
}

// The passenger step serves a city's buildings by list index and the
// town's random choices go by the weights of the city list and of the
// target cities: a loaded game keeps the order its buildings joined in and
// the weights the month began with. A file of the branch before gives the
// position order and the weights of the sizes as loaded.
TEST_F(CityInWorldSave, ALoadedCityKeepsItsBuildingOrderAndTheWeightsOfItsDraws)
{
	stadt_t *big = found_without_townhall(koord(6, 6));
	world().add_city(big);
	big->set_name("Bigton");
	for(sint16 x = 9; x >= 5; x--) {
		big->add_gebaeude_to_stadt(build("House", koord(x, 8)));
	}
	big->add_gebaeude_to_stadt(build("Townhall", koord(6, 6)));
	stadt_t *small = found_without_townhall(koord(18, 14));
	world().add_city(small);
	small->set_name("Smallby");
	// The city grew since the weights were taken.
	big->set_counters(400, 10, 12);
	const auto order = [](const stadt_t *city) {
		std::vector<koord> out;
		for(const gebaeude_t *gb : city->get_buildings()) {
			out.push_back(gb->get_pos().get_2d());
		}
		return out;
	};
	const auto weights = [](const weighted_vector_tpl<stadt_t *> &list) {
		std::vector<uint32> out;
		for(uint32 i = 0; i < list.get_count(); i++) {
			out.push_back(list.weight_of(i));
		}
		return out;
	};
	const std::vector<koord> joined = order(big);
	ASSERT_EQ(joined.size(), 7u);
	const std::vector<uint32> list_weights = weights(world().get_cities());
	const std::vector<uint32> target_weights = weights(small->get_target_cities());

	const std::string path = dir.file("order.sve");
	ASSERT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	ASSERT_TRUE(world().load(path.c_str()));
	ASSERT_EQ(world().get_cities().get_count(), 2u);
	EXPECT_EQ(order(world().get_cities()[0]), joined);
	EXPECT_EQ(weights(world().get_cities()), list_weights);
	EXPECT_EQ(weights(world().get_cities()[1]->get_target_cities()), target_weights);

	// A city saved just before its passenger step keeps the time gathered
	// towards it, beyond the shorter interval the loading pass sets.
	stadt_t *loaded = world().get_cities()[0];
	const uint32 interval = loaded->passenger_step_interval();
	loaded->step(interval - 1);
	ASSERT_EQ(loaded->get_next_step(), interval - 1);
	ASSERT_GT(loaded->get_next_step(), (1u << 19) / (4 * loaded->get_buildings().get_count() + 1));
	ASSERT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	ASSERT_TRUE(world().load(path.c_str()));
	EXPECT_EQ(world().get_cities()[0]->get_next_step(), interval - 1);

	const std::string old_path = dir.file("order19.sve");
	ASSERT_TRUE(world().save(old_path.c_str(), loadsave_t::binary, "0.120.7.19", true));
	ASSERT_TRUE(world().load(old_path.c_str()));
	ASSERT_EQ(world().get_cities().get_count(), 2u);
	std::vector<koord> by_position = joined;
	std::sort(by_position.begin(), by_position.end(),
		[](koord a, koord b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
	EXPECT_EQ(order(world().get_cities()[0]), by_position);
	EXPECT_EQ(world().get_cities().weight_of(0), (uint32)world().get_cities()[0]->get_inhabitants());
	EXPECT_NE(weights(world().get_cities()), list_weights);
}

// Steps with nothing due only count their time; a game saved after such
// steps holds the time they counted, and the loaded city's next passenger
// step comes when that time passes the interval, as without the save.
void CityInWorldSave::time_counted_is_saved(bool through_world_loop)
{
	intr_disable();
	auto step = [&](stadt_t *city, uint32 length) {
		if(through_world_loop) {
			stadt_t::step_all(world().get_cities(), length, (uint32)world().get_settings().get_passenger_factor());
		}
		else {
			city->step(length);
		}
	};
	stadt_t *big = found_without_townhall(koord(6, 6));
	world().add_city(big);
	big->set_name("Bigton");
	for(sint16 x = 5; x <= 9; x++) {
		big->add_gebaeude_to_stadt(build("House", koord(x, 8)));
	}
	big->set_citygrowth_enabled(false);
	// The first step works out the interval and the figures.
	step(big, 0);
	const uint32 start = big->get_next_step();
	const uint32 growth_start = big->get_next_growth_step();
	const uint32 index = big->get_step_index();
	const uint32 lengths[] = { 3, 0, 1, 250, 17, 0, 64 };
	uint32 counted = 0;
	for(uint32 length : lengths) {
		step(big, length);
		counted += length;
		ASSERT_EQ(big->get_next_step(), start + counted);
		ASSERT_EQ(big->get_next_growth_step(), growth_start + counted);
	}
	ASSERT_EQ(big->get_step_index(), index);
	ASSERT_LT(start + counted, big->get_step_interval());

	const std::string path = dir.file("counted.sve");
	ASSERT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	// Saving changes nothing the steps count with.
	EXPECT_EQ(big->get_next_step(), start + counted);
	ASSERT_TRUE(world().load(path.c_str()));
	ASSERT_EQ(world().get_cities().get_count(), 1u);
	stadt_t *loaded = world().get_cities()[0];
	loaded->set_citygrowth_enabled(false);
	EXPECT_EQ(loaded->get_next_step(), start + counted);
	EXPECT_EQ(loaded->get_next_growth_step(), growth_start + counted);

	step(loaded, 0);
	const uint32 interval = loaded->get_step_interval();
	uint32 ms = 0;
	while(loaded->get_step_index() == index && ms <= interval) {
		step(loaded, 1);
		ms++;
	}
	EXPECT_EQ(ms, interval - (start + counted) + 1);
	EXPECT_EQ(loaded->get_next_step(), 1u);
}

TEST_F(CityInWorldSave, TimeCountedByStepsWithNothingDueIsSavedAndCountsOn)
{
	time_counted_is_saved(false);
}

TEST_F(CityInWorldSave, TimeTheTownLoopPassedByIsSavedAndCountsOn)
{
	time_counted_is_saved(true);
}

TEST_F(CityInWorldSave, AGameCutInsideACityRecordIsRefusedAndTheProgramGoesOn)
{
	stadt_t *city = found_without_townhall(koord(6, 6));
	world().add_city(city);
	city->set_name("Cutworth");
	const std::string path = dir.file("whole.sve");
	ASSERT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	const std::string bytes = temp_dir_t::read(path);
	const size_t at = bytes.find("Cutworth");
	ASSERT_NE(at, std::string::npos);
	ASSERT_TRUE(dir.write("cut.sve", bytes.substr(0, at + 20)));
	EXPECT_FALSE(world().load(dir.file("cut.sve").c_str()));
	EXPECT_FALSE(world().get_load_error().empty());
	EXPECT_TRUE(world().get_cities().empty());
}

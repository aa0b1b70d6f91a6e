/*
 * Exercises the building registry through its whole path: entries are encoded as pak files in a
 * temporary directory, read back by the object reader, and then looked up by name, by list, by
 * tile number, by random draw and through toolbars. Reading a file registers its buildings at
 * once; the tests look at lists after the loading step that follows. The registry, the tool list,
 * the random generator and the city cluster factor are static state, so successive reads within a
 * test add to or replace what is there. The fixture therefore sets seed and factor anew before
 * each test, and tool counts are compared with a count taken beforehand.
 */
#include "bauer/hausbauer.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "descriptor/reader/obj_reader.h"
#include "dataobj/scenario.h"
#include "kelcity.h"
#include "kelmenu.h"
#include "keltool.h"
#include "keltool_building.h"
#include "keltool_station.h"
#include "pakwriter/building_nodes.h"
#include "support/log_capture.h"
#include "support/pak_files.h"
#include "support/tempdir.h"
#include "support/toolbar_doubles.h"
#include "support/test_world.h"
#include "utils/kelrandom.h"

namespace {

// One pixel is enough, since the tests compare image ids and not what the images show.
rle_image_t pixel()
{
	return rle_encode({ 0x1234 }, 1, 1);
}

// The tests fill entries by position, so the field order is part of their meaning: a field
// inserted in the middle would shift the values of the longer initializers. The defaults give a
// one-tile building with one layout.
struct entry_t
{
	// The entry keeps just the pointer, so the text has to outlive it; the tests pass string
	// literals.
	const char *name;
	uint8 type;
	uint16 level = 1;
	uint8 chance = 100;
	uint16 climates = all_but_water_climate;
	// Its use depends on the type. The tests put a waytype here for stations and depots, cluster
	// bits for city buildings, and the number by which town halls and headquarters are selected.
	uint32 extra = 0;
	// Goods bits that a stop accepts; the tests use 1 and 2 for stops and 0 for depots.
	uint8 enables = 0;
	uint16 capacity = 0;
	// Dates are months counted as year * 12 + month, so 1950 * 12 is the first month of 1950 and
	// 1950 * 12 + 1 the second.
	uint16 intro = 1900 * 12;
	// The first month in which the building is no longer on offer: with 1950 * 12 it is already
	// gone at the start of 1950.
	uint16 retire = 2999 * 12;
	sint16 size_x = 1;
	uint8 layouts = 1;
	// With a cursor skin: 0 none, 1 cursor and icon, 2 the cursor only.
	int cursor = 0;
};

// Fields of pak_building_t that entry_t does not have keep their own defaults. The cursor value
// decides which skin, if any, is attached.
pak_node_t node(const entry_t &s)
{
	pak_building_t b;
	b.name = s.name;
	b.type = s.type;
	b.level = s.level;
	b.chance = s.chance;
	b.climates = s.climates;
	b.extra_data = s.extra;
	b.enables = s.enables;
	b.capacity = s.capacity;
	b.intro_date = s.intro;
	b.retire_date = s.retire;
	b.size_x = s.size_x;
	b.layouts = s.layouts;
	// This skin holds two images, the cursor at index 0 and the icon at index 1. The tool test
	// reads them back by these indices.
	if(s.cursor == 1) {
		return pak_uniform_building_node(b, pixel(), pak_building_cursor_node(s.name, pixel(), pixel()));
	}
	// The image list is built by hand to hold a single image, so there is nothing at icon index 1.
	// The tool test expects no tool for such a building.
	if(s.cursor == 2) {
		std::vector<pak_node_t> images;
		images.push_back(pak_image_node(pixel(), false));
		return pak_uniform_building_node(b, pixel(), pak_skin_node(obj_cursor, s.name, pak_imagelist_node(std::move(images))));
	}
	return pak_uniform_building_node(b, pixel());
}

// A null list gives an empty vector, so a comparison fails cleanly instead of crashing. It also
// hides the difference between no list and an empty one, which is why tests for a missing list
// compare the pointer with nullptr.
std::vector<std::string> names(const hausbauer_t::building_list_t *list)
{
	std::vector<std::string> out;
	if(list) {
		for(const building_desc_t *desc : *list) {
			out.push_back(desc->get_name());
		}
	}
	return out;
}


class Hausbauer : public ::testing::Test
{
protected:
	temp_dir_t dir;
	// Numbers the pak files, so repeated calls of read() write b0.pak, b1.pak and so on, and an
	// earlier file is not overwritten.
	int files = 0;

	void SetUp() override
	{
		// The expected weights in the cluster test are worked out with this factor of 10.
		stadt_t::cluster_factor = 10;
		// A fixed seed makes the draws repeatable, so tests that collect or count random picks see
		// the same sequence in each run.
		setkelrand(42, 0xFFFFFFFF);
	}
	void TearDown() override
	{
		// The cluster test leaves the factor at 0. TearDown() runs even after a failed assertion,
		// so the value does not leak into tests of other fixtures.
		stadt_t::cluster_factor = 10;
	}

	// Puts all entries into one file and registers them. get_desc() finds them right after this,
	// before successfully_loaded() has run, which lets a test look at a building between two
	// reads.
	void read(const std::vector<entry_t> &entries)
	{
		pak_node_t root = pak_root_node();
		for(const entry_t &s : entries) {
			root.add_child(node(s));
		}
		// The temporary path string lives until the end of the full expression, so the pointer
		// from c_str() stays valid while the file is read.
		obj_reader_t::read_file(write_pak(dir, "b" + std::to_string(files++) + ".pak", root).c_str());
	}

	// The order matters: buildings are registered, then sorted by successfully_loaded(), and
	// new_world() then fills the list of unbuilt monuments, which is the one get_list() returns
	// for monuments.
	void load(const std::vector<entry_t> &entries)
	{
		read(entries);
		hausbauer_t::successfully_loaded();
		hausbauer_t::new_world();
	}
};

// Draws repeatedly and collects which names come up.
template<class F> std::vector<std::string> drawn(F pick)
{
	std::vector<std::string> seen;
	for(int i = 0; i < 200; i++) {
		const building_desc_t *desc = pick();
		// A draw without result is recorded under its own name, so a picker that fails now and
		// then shows up in the comparison instead of being skipped.
		const std::string name = desc ? desc->get_name() : "(none)";
		if(std::find(seen.begin(), seen.end(), name) == seen.end()) {
			seen.push_back(name);
		}
	}
	// The order of first appearance depends on the random sequence. Sorting removes that, so
	// expected names have to be written in alphabetical order.
	std::sort(seen.begin(), seen.end());
	return seen;
}

} // namespace


// The entries arrive out of order, so the expected orders can come from nothing but the sorting.
// Each kind has at least one entry that belongs there, besides a factory building and a stray one
// that belong in no list.
TEST_F(Hausbauer, LoadingSortsBuildingsIntoTheListsOfTheirKinds)
{
	// Has to exist before load(), because the messages checked at the end are written while
	// loading.
	log_capture_t log;
	load({
		{ "TownhallB", building_desc_t::townhall, 2 },
		{ "TownhallA", building_desc_t::townhall, 2 },
		{ "Townhall0", building_desc_t::townhall, 1 },
		{ "HQ2", building_desc_t::headquarter, 1, 100, all_but_water_climate, 2 },
		{ "HQ1", building_desc_t::headquarter, 5, 100, all_but_water_climate, 1 },
		{ "Mail", building_desc_t::station, 1, 100, all_but_water_climate, 1, 2, 10 },
		{ "BigBus", building_desc_t::station, 1, 100, all_but_water_climate, 1, 1, 50 },
		{ "SmallBus", building_desc_t::station, 2, 100, all_but_water_climate, 1, 1, 10 },
		{ "Depot", building_desc_t::depot, 1, 100, all_but_water_climate, 1, 0, 0 },
		{ "Statue", building_desc_t::monument },
		{ "Park", building_desc_t::attraction_city },
		{ "Castle", building_desc_t::attraction_land },
		{ "Flat", building_desc_t::city_residential, 2 },
		{ "Villa", building_desc_t::city_residential, 1 },
		{ "Shop", building_desc_t::city_commercial },
		{ "Plant", building_desc_t::city_industrial },
		{ "Mill", building_desc_t::factory },
		{ "Shed", building_desc_t::others },
	});

	// Level comes first, then the name: Townhall0 has level 1, while TownhallA and TownhallB share
	// level 2 and are told apart by name.
	EXPECT_EQ(names(hausbauer_t::get_list(building_desc_t::townhall)), (std::vector<std::string>{ "Townhall0", "TownhallA", "TownhallB" }));
	// Headquarters go by their extra number before their level: HQ1 has number 1 and level 5, yet
	// stands ahead of HQ2 with number 2 and level 1.
	EXPECT_EQ(names(hausbauer_t::get_list(building_desc_t::headquarter)), (std::vector<std::string>{ "HQ1", "HQ2" }));
	// Stops by goods, capacity, level, name; depots accept nothing.
	EXPECT_EQ(names(hausbauer_t::get_list(building_desc_t::station)), (std::vector<std::string>{ "Depot", "SmallBus", "BigBus", "Mail" }));
	// Compares pointers, not contents: depots and stations share one list, so a caller has to
	// filter by type.
	EXPECT_EQ(hausbauer_t::get_list(building_desc_t::depot), hausbauer_t::get_list(building_desc_t::station));
	EXPECT_EQ(names(hausbauer_t::get_list(building_desc_t::monument)), (std::vector<std::string>{ "Statue" }));
	EXPECT_EQ(names(hausbauer_t::get_list(building_desc_t::attraction_city)), (std::vector<std::string>{ "Park" }));
	EXPECT_EQ(names(hausbauer_t::get_list(building_desc_t::attraction_land)), (std::vector<std::string>{ "Castle" }));
	// City buildings have a getter of their own and are ordered by level, Villa with 1 before Flat
	// with 2.
	EXPECT_EQ(names(hausbauer_t::get_citybuilding_list(building_desc_t::city_residential)), (std::vector<std::string>{ "Villa", "Flat" }));
	EXPECT_EQ(names(hausbauer_t::get_citybuilding_list(building_desc_t::city_commercial)), (std::vector<std::string>{ "Shop" }));
	EXPECT_EQ(names(hausbauer_t::get_citybuilding_list(building_desc_t::city_industrial)), (std::vector<std::string>{ "Plant" }));
	// get_list() answers null for kinds it does not serve. City buildings are reached through
	// get_citybuilding_list(), the factory building by its name.
	EXPECT_EQ(hausbauer_t::get_list(building_desc_t::factory), nullptr);
	EXPECT_EQ(hausbauer_t::get_list(building_desc_t::city_residential), nullptr);

	// A stray building of kind 6 stays out of every list, but can be found.
	EXPECT_TRUE(log.contains("unknown subtype 6 of \"Shed\" ignored"));
	EXPECT_NE(hausbauer_t::get_desc("Shed"), nullptr);
	EXPECT_NE(hausbauer_t::get_desc("Mill"), nullptr);
	// The foundation is optional: without a building of that name loading goes on, and the pointer
	// stays null.
	EXPECT_TRUE(log.contains("Object MonorailGround not found, feature disabled"));
	EXPECT_EQ(hausbauer_t::elevated_foundation_desc, nullptr);
}

// Two lists are kept for monuments. Removing one from unbuilt_monuments changes what get_list()
// returns but not the full list in monuments, from which a new world can offer every monument
// again.
TEST_F(Hausbauer, BuiltMonumentsLeaveOnlyTheUnbuiltList)
{
	load({ { "Obelisk", building_desc_t::monument }, { "Statue", building_desc_t::monument } });
	hausbauer_t::unbuilt_monuments.remove(hausbauer_t::get_desc("Obelisk"));
	EXPECT_EQ(names(hausbauer_t::get_list(building_desc_t::monument)), (std::vector<std::string>{ "Statue" }));
	EXPECT_EQ(names(&hausbauer_t::monuments), (std::vector<std::string>{ "Obelisk", "Statue" }));
	hausbauer_t::new_world();
	EXPECT_EQ(names(hausbauer_t::get_list(building_desc_t::monument)), (std::vector<std::string>{ "Obelisk", "Statue" }));
}

// The foundation pointer is set from the building registered last under the name, so it must
// follow a replacement and not keep the first description.
TEST_F(Hausbauer, ElevatedFoundationIsTheBuildingNamedMonorailGround)
{
	log_capture_t log;
	read({ { "MonorailGround", building_desc_t::others } });
	const building_desc_t *first = hausbauer_t::get_desc("MonorailGround");
	read({ { "MonorailGround", building_desc_t::others, 2 } });
	hausbauer_t::successfully_loaded();
	EXPECT_TRUE(log.contains("Notice: obj MonorailGround already defined"));
	ASSERT_NE(hausbauer_t::elevated_foundation_desc, nullptr);
	// The first description has been replaced by now, so its pointer serves for comparing the
	// address and is not dereferenced.
	EXPECT_NE(hausbauer_t::elevated_foundation_desc, first);
	EXPECT_EQ(hausbauer_t::elevated_foundation_desc->get_level(), 2);
	// The building is of the same kind as Shed in the first test, which is reported as unknown.
	// The special name has to be recognised before the kind is judged.
	EXPECT_FALSE(log.contains("unknown subtype"));
	EXPECT_FALSE(log.contains("feature disabled"));
}

// The level shows which description survived: it stays 1 after the monument of level 2 is refused,
// and becomes 3 once another factory building takes over the name.
TEST_F(Hausbauer, OnlyAFactoryBuildingReplacesAFactoryBuilding)
{
	log_capture_t log;
	read({ { "Mill", building_desc_t::factory, 1 } });
	read({ { "Mill", building_desc_t::monument, 2 } });
	EXPECT_TRUE(log.contains("Object Mill could not be registered since it would overlay an existing factory building!"));
	ASSERT_NE(hausbauer_t::get_desc("Mill"), nullptr);
	EXPECT_EQ(hausbauer_t::get_desc("Mill")->get_level(), 1);

	read({ { "Mill", building_desc_t::factory, 3 } });
	EXPECT_EQ(hausbauer_t::get_desc("Mill")->get_level(), 3);

	// Other buildings are simply replaced, also by a later one of the same
	// file, which still holds the first.
	read({ { "Tower", building_desc_t::monument, 1 }, { "Tower", building_desc_t::attraction_land, 4 } });
	ASSERT_NE(hausbauer_t::get_desc("Tower"), nullptr);
	EXPECT_EQ(hausbauer_t::get_desc("Tower")->get_type(), building_desc_t::attraction_land);
	// Tiles point back to their building. After a replacement they must belong to the new
	// description and not to the one that was dropped.
	EXPECT_EQ(hausbauer_t::get_desc("Tower")->get_tile(0)->get_desc(), hausbauer_t::get_desc("Tower"));
}

// Three tiles in one layout carry the numbers 0 to 2, counted along x.
TEST_F(Hausbauer, TilesAreFoundByNumberAndNegativeNumbersAreNoTile)
{
	log_capture_t log;
	entry_t wide{ "Wide", building_desc_t::monument };
	wide.size_x = 3;
	read({ wide });
	const building_desc_t *desc = hausbauer_t::get_desc("Wide");
	ASSERT_NE(desc, nullptr);
	EXPECT_EQ(hausbauer_t::find_tile("Wide", 2), desc->get_tile(0, 2, 0));
	// 7 lies past the last tile, so it is wrapped to 7 % 3 = 1 and the substitution is logged.
	EXPECT_EQ(hausbauer_t::find_tile("Wide", 7), desc->get_tile(0, 1, 0));
	EXPECT_TRUE(log.contains("Wide using tile 1 instead of 7"));
	EXPECT_EQ(hausbauer_t::find_tile("Wide", -1), nullptr);
	// The smallest 16-bit number, whose positive counterpart does not fit in 16 bits, is turned
	// down just like -1.
	EXPECT_EQ(hausbauer_t::find_tile("Wide", -32768), nullptr);
	EXPECT_EQ(hausbauer_t::find_tile("Nowhere", 0), nullptr);
}

// The search starts at the wanted level and goes up until a level has a building that fits the
// climate, then draws among that level alone. Ruin has chance 0 and must not come up, although it
// has the highest level.
TEST_F(Hausbauer, CityBuildingsComeFromTheWantedLevelOrTheNextOneUp)
{
	load({
		{ "Hut", building_desc_t::city_residential, 1, 100, temperate_climate_bit },
		{ "DesertHouse", building_desc_t::city_residential, 2, 100, desert_climate_bit },
		{ "FlatA", building_desc_t::city_residential, 3, 100, temperate_climate_bit },
		{ "FlatB", building_desc_t::city_residential, 3, 100, temperate_climate_bit },
		{ "Tower", building_desc_t::city_residential, 4, 100, temperate_climate_bit },
		{ "Ruin", building_desc_t::city_residential, 5, 0, temperate_climate_bit },
	});
	// Level 2 has nothing for the climate, so level 3 draws; never level 4.
	EXPECT_EQ(drawn([] { return hausbauer_t::get_residential(2, 0, temperate_climate, 0); }),
		(std::vector<std::string>{ "FlatA", "FlatB" }));
	// For this climate level 2 does have a building, so the search stops there.
	EXPECT_EQ(drawn([] { return hausbauer_t::get_residential(2, 0, desert_climate, 0); }),
		(std::vector<std::string>{ "DesertHouse" }));
	// Above every level: the last building that fits, of chance above 0.
	EXPECT_EQ(drawn([] { return hausbauer_t::get_residential(9, 0, temperate_climate, 0); }),
		(std::vector<std::string>{ "Tower" }));
	// The fallback respects the climate too: no entry allows arctic, so the result is null, as it
	// is when no building of the kind is loaded.
	EXPECT_EQ(hausbauer_t::get_residential(9, 0, arctic_climate, 0), nullptr);
	EXPECT_EQ(hausbauer_t::get_commercial(1, 0, temperate_climate, 0), nullptr);
}

// The last argument holds the wanted cluster bits, the extra value the building's own. Wanted 4
// matches neither Corner with 1 nor Kiosk with 2, while wanted 1 matches Corner. The entry named
// Fallback has level 1, below the wanted 2, and does not come up in these draws.
TEST_F(Hausbauer, ClusterBitsWeighCityBuildings)
{
	load({
		{ "Fallback", building_desc_t::city_commercial, 1, 100, temperate_climate_bit },
		{ "Corner", building_desc_t::city_commercial, 2, 5, temperate_climate_bit, 1 },
		{ "Kiosk", building_desc_t::city_commercial, 2, 5, temperate_climate_bit, 2 },
	});
	// Both weights fall to 5 / 10 = 0 without a shared bit: the fallback wins,
	// which is the last building scanned that fits.
	EXPECT_EQ(drawn([] { return hausbauer_t::get_commercial(2, 0, temperate_climate, 4); }),
		(std::vector<std::string>{ "Kiosk" }));
	// A shared bit lifts one building to 50 against 0.
	EXPECT_EQ(drawn([] { return hausbauer_t::get_commercial(2, 0, temperate_climate, 1); }),
		(std::vector<std::string>{ "Corner" }));
	// Without wanted bits there is nothing to match, so neither weight is pushed down to 0 and
	// both buildings come up.
	EXPECT_EQ(drawn([] { return hausbauer_t::get_commercial(2, 0, temperate_climate, 0); }),
		(std::vector<std::string>{ "Corner", "Kiosk" }));
	// A cluster factor of 0 from the city rules divides by nothing.
	stadt_t::cluster_factor = 0;
	EXPECT_EQ(drawn([] { return hausbauer_t::get_commercial(2, 0, temperate_climate, 4); }),
		(std::vector<std::string>{ "Corner", "Kiosk" }));
}

// The first argument of get_special() must equal the extra value, so 0 selects OldHall and NewHall
// and 1 selects BigHall. The flag after the month makes the picker ignore retirement.
TEST_F(Hausbauer, DatesAndClimatesLimitEveryPicker)
{
	load({
		{ "OldHall", building_desc_t::townhall, 1, 100, temperate_climate_bit, 0, 0, 0, 1900 * 12, 1950 * 12 },
		{ "NewHall", building_desc_t::townhall, 1, 100, temperate_climate_bit, 0, 0, 0, 1950 * 12, 2999 * 12 },
		{ "BigHall", building_desc_t::townhall, 2, 100, temperate_climate_bit, 1 },
		{ "Castle", building_desc_t::attraction_land, 1, 100, desert_climate_bit, 0, 0, 0, 1900 * 12, 1950 * 12 },
		{ "HQ", building_desc_t::headquarter, 1, 100, all_but_water_climate, 0, 0, 0, 1960 * 12, 2999 * 12 },
	});
	EXPECT_EQ(drawn([] { return hausbauer_t::get_special(0, building_desc_t::townhall, 1940 * 12, false, temperate_climate); }),
		(std::vector<std::string>{ "OldHall" }));
	// MAX_CLIMATES is not a climate of its own but asks for any, so the temperate hall is found.
	// OldHall is out because it retired in 1950.
	EXPECT_EQ(drawn([] { return hausbauer_t::get_special(0, building_desc_t::townhall, 1960 * 12, false, (climate)MAX_CLIMATES); }),
		(std::vector<std::string>{ "NewHall" }));
	EXPECT_EQ(drawn([] { return hausbauer_t::get_special(0, building_desc_t::townhall, 1960 * 12, true, temperate_climate); }),
		(std::vector<std::string>{ "NewHall", "OldHall" }));
	// Month 0 means no date limit. Taken as a real date it would lie before BigHall's introduction
	// in 1900.
	EXPECT_EQ(drawn([] { return hausbauer_t::get_special(1, building_desc_t::townhall, 0, false, temperate_climate); }),
		(std::vector<std::string>{ "BigHall" }));
	EXPECT_EQ(hausbauer_t::get_special(0, building_desc_t::townhall, 1940 * 12, false, desert_climate), nullptr);
	EXPECT_EQ(hausbauer_t::get_special(0, building_desc_t::monument, 0, false, temperate_climate), nullptr);

	const hausbauer_t::building_list_t &land = hausbauer_t::attractions_land;
	// Castle retired in 1950, so in 1960 it is found only when retirement is ignored, as the next
	// line asks.
	EXPECT_EQ(hausbauer_t::get_random_desc(land, 1960 * 12, false, desert_climate), nullptr);
	EXPECT_NE(hausbauer_t::get_random_desc(land, 1960 * 12, true, desert_climate), nullptr);
	// Month 0 lifts the date limit but not the climate: Castle is for the desert.
	EXPECT_EQ(hausbauer_t::get_random_desc(land, 0, false, temperate_climate), nullptr);

	EXPECT_EQ(hausbauer_t::get_headquarters(0, 1950 * 12), nullptr);
	EXPECT_NE(hausbauer_t::get_headquarters(0, 1970 * 12), nullptr);
	// A number without a headquarters, negative ones included, gives null.
	EXPECT_EQ(hausbauer_t::get_headquarters(1, 0), nullptr);
	EXPECT_EQ(hausbauer_t::get_headquarters(-1, 0), nullptr);
}

TEST_F(Hausbauer, SingleCandidatesAreTakenWithoutADrawExceptStations)
{
	load({
		{ "Hall", building_desc_t::townhall },
		{ "House", building_desc_t::city_residential },
		{ "Castle", building_desc_t::attraction_land },
		{ "Stop", building_desc_t::station, 2, 100, all_but_water_climate, road_wt, 1 },
	});
	// Reading the seed does not advance the generator, so equal values before and after mean that
	// no number was drawn. A needless draw would change the random results that follow.
	const uint32 seed = get_random_seed();
	EXPECT_NE(hausbauer_t::get_special(0, building_desc_t::townhall, 0, false, temperate_climate), nullptr);
	EXPECT_NE(hausbauer_t::get_residential(1, 0, temperate_climate, 0), nullptr);
	EXPECT_NE(hausbauer_t::get_random_desc(hausbauer_t::attractions_land, 0, false, temperate_climate), nullptr);
	EXPECT_EQ(get_random_seed(), seed);
	// A stop of level 2 weighs 16 - 2: the draw advances the generator.
	EXPECT_NE(hausbauer_t::get_random_station(building_desc_t::station, road_wt, 0, 1), nullptr);
	EXPECT_NE(get_random_seed(), seed);
}

TEST_F(Hausbauer, RandomStationsMatchKindWaytypeGoodsAndPreferSmallOnes)
{
	entry_t big{ "BigStop", building_desc_t::station, 4, 100, all_but_water_climate, road_wt, 1 };
	// Four tiles of level 4 make 16, so 16 - 16 would leave a weight of 0. The stop still counts
	// with 1 and is drawn now and then.
	big.size_x = 4;
	load({
		{ "SmallStop", building_desc_t::station, 1, 100, all_but_water_climate, road_wt, 1 },
		big,
		{ "MailStop", building_desc_t::station, 1, 100, all_but_water_climate, road_wt, 2 },
		{ "RailStop", building_desc_t::station, 1, 100, all_but_water_climate, track_wt, 1 },
		{ "RoadDepot", building_desc_t::depot, 1, 100, all_but_water_climate, road_wt, 0 },
	});
	int small = 0;
	int large = 0;
	for(int i = 0; i < 400; i++) {
		const building_desc_t *desc = hausbauer_t::get_random_station(building_desc_t::station, road_wt, 0, 1);
		ASSERT_NE(desc, nullptr);
		const std::string name = desc->get_name();
		ASSERT_TRUE(name == "SmallStop" || name == "BigStop") << name;
		(name == "SmallStop" ? small : large)++;
	}
	// Weights 15 against 1.
	EXPECT_GT(small, 300);
	EXPECT_GT(large, 0);
	// Goods 0 sets no condition, so the mail stop joins in. The rail stop still fails on its
	// waytype and the depot on its type.
	EXPECT_EQ(drawn([] { return hausbauer_t::get_random_station(building_desc_t::station, road_wt, 0, 0); }),
		(std::vector<std::string>{ "BigStop", "MailStop", "SmallStop" }));
	EXPECT_STREQ(hausbauer_t::get_random_station(building_desc_t::depot, road_wt, 0, 0)->get_name(), "RoadDepot");
	EXPECT_EQ(hausbauer_t::get_random_station(building_desc_t::station, water_wt, 0, 0), nullptr);
	// An invalid waytype matches nothing here; it does not stand for any waytype.
	EXPECT_EQ(hausbauer_t::get_random_station(building_desc_t::station, invalid_wt, 0, 0), nullptr);
}


TEST_F(Hausbauer, BuildingsWithACursorGetTheBuildToolOfTheirKind)
{
	// The tool list is global and may hold other tools already, so later counts are relative to
	// this one.
	const uint32 tools_before = tool_t::general_tool.get_count();
	load({
		{ "HQ", building_desc_t::headquarter, 1, 100, all_but_water_climate, 0, 0, 0, 1900 * 12, 2999 * 12, 1, 1, 1 },
		{ "Garage", building_desc_t::depot, 1, 100, all_but_water_climate, road_wt, 0, 0, 1900 * 12, 2999 * 12, 1, 1, 1 },
		{ "Halt", building_desc_t::station, 1, 100, all_but_water_climate, road_wt, 1, 0, 1900 * 12, 2999 * 12, 1, 1, 1 },
		{ "Iconless", building_desc_t::station, 1, 100, all_but_water_climate, road_wt, 1, 0, 1900 * 12, 2999 * 12, 1, 1, 2 },
		{ "Plain", building_desc_t::station, 1, 100, all_but_water_climate, road_wt, 1 },
	});
	// An id of -1 marks a building that must not have a tool; the loop below tests the sign.
	const struct { const char *name; int id; } cases[] = {
		{ "HQ", TOOL_HEADQUARTER | GENERAL_TOOL },
		{ "Garage", TOOL_BUILD_DEPOT | GENERAL_TOOL },
		{ "Halt", TOOL_BUILD_STATION | GENERAL_TOOL },
		{ "Iconless", -1 },
		{ "Plain", -1 },
	};
	for(const auto &c : cases) {
		const building_desc_t *desc = hausbauer_t::get_desc(c.name);
		ASSERT_NE(desc, nullptr) << c.name;
		tool_t *tool = desc->get_builder();
		// The continue keeps buildings without a tool away from the checks below, which
		// dereference it.
		if(c.id < 0) {
			EXPECT_EQ(tool, nullptr) << c.name;
			continue;
		}
		ASSERT_NE(tool, nullptr) << c.name;
		EXPECT_EQ(tool->get_id(), c.id) << c.name;
		// The tool carries the building's name as its parameter.
		EXPECT_STREQ(tool->get_default_param(nullptr), c.name);
		EXPECT_EQ(tool->icon, desc->get_cursor()->get_image_id(1)) << c.name;
		EXPECT_EQ(tool->cursor, desc->get_cursor()->get_image_id(0)) << c.name;
		EXPECT_TRUE(tool_t::general_tool.is_contained(tool)) << c.name;
	}
	EXPECT_EQ(tool_t::general_tool.get_count(), tools_before + 3);

	// A building read again under its name takes its tool along.
	tool_t *old_tool = hausbauer_t::get_desc("Halt")->get_builder();
	// The new Halt has no cursor and so gets no tool of its own: the count drops from three extra
	// tools to two.
	read({ { "Halt", building_desc_t::station, 2, 100, all_but_water_climate, road_wt, 1 } });
	// old_tool is looked up by address and not dereferenced, since its building has been replaced.
	EXPECT_FALSE(tool_t::general_tool.is_contained(old_tool));
	EXPECT_EQ(hausbauer_t::get_desc("Halt")->get_builder(), nullptr);
	EXPECT_EQ(tool_t::general_tool.get_count(), tools_before + 2);

	// Clearing the registry also takes away the tools of HQ and Garage, which brings the count
	// back to the start.
	hausbauer_t::reset();
	EXPECT_EQ(tool_t::general_tool.get_count(), tools_before);
}

// Values that a tool or the construction would index or divide by are
// refused when the building registers, so no command can reach them.
TEST_F(Hausbauer, BuildingsWithLayoutCountsOrDepotWaytypesThatCannotBeBuiltAreRefused)
{
	// Layout counts of 1, 2, 4, 8 and 16 pass, 0 and 32 do not. For a depot the extra value must
	// also be a waytype that can have one, which overhead lines, 0 and 127 are not.
	const struct { const char *name; uint8 type; uint32 extra; uint8 layouts; bool accepted; } cases[] = {
		{ "One", building_desc_t::monument, 0, 1, true },
		{ "Two", building_desc_t::monument, 0, 2, true },
		{ "Four", building_desc_t::monument, 0, 4, true },
		{ "Eight", building_desc_t::monument, 0, 8, true },
		{ "Sixteen", building_desc_t::station, road_wt, 16, true },
		{ "None", building_desc_t::monument, 0, 0, false },
		{ "ThirtyTwo", building_desc_t::station, road_wt, 32, false },
		{ "RoadDepot", building_desc_t::depot, road_wt, 1, true },
		{ "AirDepot", building_desc_t::depot, air_wt, 1, true },
		{ "NarrowDepot", building_desc_t::depot, narrowgauge_wt, 1, true },
		{ "WireDepot", building_desc_t::depot, overheadlines_wt, 1, false },
		{ "NoWayDepot", building_desc_t::depot, 0, 1, false },
		{ "RiverDepot", building_desc_t::depot, 127, 1, false },
	};
	for(const auto &c : cases) {
		// A fresh capture for each case, so a message about an earlier building cannot count for
		// this one.
		log_capture_t log;
		entry_t e{ c.name, c.type };
		e.extra = c.extra;
		e.layouts = c.layouts;
		read({ e });
		EXPECT_EQ(hausbauer_t::get_desc(c.name) != nullptr, c.accepted) << c.name;
		// The space after the name keeps it from matching the beginning of a longer word. Accepted
		// buildings must not be mentioned at all.
		EXPECT_EQ(log.contains(std::string(c.name) + " "), !c.accepted) << c.name;
	}
	hausbauer_t::successfully_loaded();
	// The list is shared with stations, so Sixteen appears as well. Goods, capacity and level are
	// equal for all four, which leaves the name to decide.
	EXPECT_EQ(names(hausbauer_t::get_list(building_desc_t::depot)),
		(std::vector<std::string>{ "AirDepot", "NarrowDepot", "RoadDepot", "Sixteen" }));
}



TEST_F(Hausbauer, ToolbarsGetTheToolsOfTheKindAndWaytypeAvailableNowInListOrder)
{
	test_world_t w(4, 4);
	w.world().get_settings().set_use_timeline(1);
	w.world().get_settings().set_starting_year(1950);
	// Comes after the year is set, so that the clock starts in 1950.
	w.world().reset_clock();
	// Takes the entry by value and sets the cursor in the copy, which spares the entries below
	// from spelling out the defaults in between.
	auto with_tool = [](entry_t e) {
		e.cursor = 1;
		return e;
	};
	load({
		with_tool({ "BigGarage", building_desc_t::depot, 1, 100, all_but_water_climate, road_wt, 0, 50 }),
		with_tool({ "Garage", building_desc_t::depot, 1, 100, all_but_water_climate, road_wt, 0, 10 }),
		with_tool({ "OldGarage", building_desc_t::depot, 1, 100, all_but_water_climate, road_wt, 0, 5, 1900 * 12, 1950 * 12 }),
		with_tool({ "NewGarage", building_desc_t::depot, 1, 100, all_but_water_climate, road_wt, 0, 5, 1950 * 12 + 1 }),
		with_tool({ "Shed", building_desc_t::depot, 1, 100, all_but_water_climate, track_wt }),
		{ "Toolless", building_desc_t::depot, 1, 100, all_but_water_climate, road_wt },
		with_tool({ "Halt", building_desc_t::station, 1, 100, all_but_water_climate, road_wt, 1 }),
		with_tool({ "HQ2", building_desc_t::headquarter, 1, 100, all_but_water_climate, 2 }),
		with_tool({ "HQ1", building_desc_t::headquarter, 1, 100, all_but_water_climate, 1 }),
	});
	recording_window_t window;
	// The window collects the tools added to it, so it is emptied before each fill. What comes
	// back are the tool parameters, which are the building names.
	auto fill = [&](building_desc_t::btype type, waytype_t wt) {
		window.reset_tools();
		hausbauer_t::fill_menu(&window, type, wt, -1);
		return window.params();
	};
	typedef std::vector<std::string> names_t;
	// The clock stands at the first month of 1950: OldGarage has just retired, NewGarage comes a
	// month later and Toolless has no tool. Garage with capacity 10 stands before BigGarage with
	// 50.
	EXPECT_EQ(fill(building_desc_t::depot, road_wt), (names_t{ "Garage", "BigGarage" }));
	EXPECT_EQ(fill(building_desc_t::depot, track_wt), (names_t{ "Shed" }));
	EXPECT_EQ(fill(building_desc_t::station, road_wt), (names_t{ "Halt" }));
	EXPECT_EQ(fill(building_desc_t::headquarter, invalid_wt), (names_t{ "HQ1", "HQ2" }));

	w.world().get_settings().set_use_timeline(0);
	// With the timeline off the dates no longer matter. NewGarage and OldGarage share capacity 5,
	// so they come first, ordered by name.
	EXPECT_EQ(fill(building_desc_t::depot, road_wt), (names_t{ "NewGarage", "OldGarage", "Garage", "BigGarage" }));

	// The scenario forbids the depot tool for roads alone, so the track depot and the road stop
	// have to stay on their toolbars.
	w.world().set_scenario(new forbidding_scenario_t(&w.world(), GENERAL_TOOL | TOOL_BUILD_DEPOT, road_wt));
	EXPECT_EQ(fill(building_desc_t::depot, road_wt), names_t{});
	EXPECT_EQ(fill(building_desc_t::depot, track_wt), (names_t{ "Shed" }));
	EXPECT_EQ(fill(building_desc_t::station, road_wt), (names_t{ "Halt" }));
}

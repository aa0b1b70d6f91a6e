/*
 * Writes building nodes of chosen versions into a pak file, reads it through the object reader and
 * examines what the building registry then holds. The results therefore combine decoding with the
 * conversions done on registration, such as old station kinds turning into current types. The
 * registry and the checksum table outlive a single read: the fixture clears the checksums before
 * each test, and loops that reuse a name reset the registry before each read.
 */
#include "descriptor/reader/building_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "descriptor/building_desc.h"
#include "network/checksum.h"
#include "network/pakset_info.h"
#include "pakwriter/building_nodes.h"
#include "support/log_capture.h"
#include "support/pak_files.h"
#include "support/tempdir.h"

namespace {

// One pixel is enough where a tile only has to show some image; a default rle_image_t serves as
// the empty one.
rle_image_t pixel()
{
	return rle_encode({ 0x1234 }, 1, 1);
}


class BuildingReader : public ::testing::Test
{
protected:
	temp_dir_t dir;

	void SetUp() override
	{
		// The table is static, so entries of an earlier test would otherwise satisfy or spoil the
		// checks for present and absent checksums.
		pakset_info_t::info.clear();
	}

	// Puts the nodes under one root, in the given order, and reads them as one file. The order
	// matters where two nodes share a name.
	void read(std::vector<pak_node_t> nodes)
	{
		pak_node_t root = pak_root_node();
		for(pak_node_t &n : nodes) {
			root.add_child(std::move(n));
		}
		obj_reader_t::read_file(write_pak(dir, "buildings.pak", root).c_str());
	}

	const building_desc_t *read_one(const pak_building_t &b)
	{
		// The tiles get the same pixel, so tests that use this helper look at the fields and not
		// at particular images.
		read({ pak_uniform_building_node(b, pixel()) });
		return hausbauer_t::get_desc(b.name);
	}
};


// Sets what nearly every test varies; the other fields keep the defaults of pak_building_t until
// the caller changes them.
pak_building_t building(const char *name, uint16 version, uint8 type, uint16 level)
{
	pak_building_t b;
	b.name = name;
	b.version = version;
	b.type = type;
	b.level = level;
	return b;
}

} // namespace


TEST_F(BuildingReader, EveryPayloadVersionReadsItsFieldsAndDefaultsTheRest)
{
	// One row per version, newest first. Reading down, a column leaves the stored value at the
	// version that lacks the field: price, maintenance and capacity below 8, underground below 7,
	// animation time below 5, climates below 4, dates below 2 and chance below 1. Without a stored
	// capacity it is level * 32, here 3 * 32 = 96.
	struct case_t {
		uint16 version;
		// Expected after reading and registration.
		uint16 level;
		uint16 capacity;
		uint16 anim;
		uint32 climates;
		uint16 intro;
		uint16 retire;
		uint8 chance;
		sint32 price;
		sint32 maintenance;
		uint8 underground;
	};
	const sint32 S = building_desc_t::COST_FROM_SETTINGS;
	const case_t cases[] = {
		// The stored values: level 3, capacity 70, animation 150, climates
		// 0x0012, dates 24000 / 25000, chance 40, price 1234, maintenance 56,
		// underground 1.
		{ 9, 3, 70, 150, 0x12, 24000, 25000, 40, 1234, 56, 1 },
		{ 8, 3, 70, 150, 0x12, 24000, 25000, 40, 1234, 56, 1 },
		{ 7, 3, 96, 150, 0x12, 24000, 25000, 40, S, S, 1 },
		{ 6, 3, 96, 150, 0x12, 24000, 25000, 40, S, S, 0 },
		{ 5, 3, 96, 150, 0x12, 24000, 25000, 40, S, S, 0 },
		{ 4, 3, 96, 300, 0x12, 24000, 25000, 40, S, S, 0 },
		{ 3, 3, 96, 300, all_but_water_climate, 24000, 25000, 40, S, S, 0 },
		{ 2, 3, 96, 300, all_but_water_climate, 24000, 25000, 40, S, S, 0 },
		{ 1, 3, 96, 300, all_but_water_climate, 22800, 35988, 40, S, S, 0 },
		{ 0, 3, 96, 300, all_but_water_climate, 22800, 35988, 100, S, S, 0 },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.version);
		// The rows share the name "Hut", so without the reset a lookup could find the building of
		// an earlier version.
		hausbauer_t::reset();
		pak_building_t b = building("Hut", c.version, building_desc_t::monument, 3);
		b.capacity = 70;
		b.animation_time = 150;
		b.climates = 0x12;
		b.intro_date = 24000;
		b.retire_date = 25000;
		b.chance = 40;
		b.price = 1234;
		b.maintenance = 56;
		b.allow_underground = 1;
		// The extra data and the size are stored in every version, so they are compared with
		// constants and have no column.
		b.extra_data = 77;
		b.size_x = 2;
		const building_desc_t *desc = read_one(b);
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(desc->get_type(), building_desc_t::monument);
		EXPECT_EQ(desc->get_level(), c.level);
		EXPECT_EQ(desc->get_extra(), 77u);
		EXPECT_EQ(desc->get_size(), koord(2, 1));
		EXPECT_EQ(desc->get_capacity(), c.capacity);
		EXPECT_EQ(desc->get_animation_time(), c.anim);
		EXPECT_EQ((uint32)desc->get_allowed_climate_bits(), c.climates);
		EXPECT_EQ(desc->get_intro_date(), c.intro);
		EXPECT_EQ(desc->get_retire_date(), c.retire);
		EXPECT_EQ(desc->get_distribution_weight(), c.chance);
		EXPECT_EQ(desc->get_allow_underground(), c.underground);
		// The raw stored values are seen through the accessors only where
		// the pak does not leave them to the settings.
		if(c.price != S) {
			EXPECT_EQ(desc->get_price(nullptr), c.price);
			EXPECT_EQ(desc->get_maintenance(nullptr), c.maintenance);
		}
		// In a 2 x 1 building this is the second tile of layout 0, so its image shows that the
		// tile children were attached beyond the first.
		ASSERT_NE(desc->get_tile(0, 1, 0), nullptr);
		EXPECT_NE(desc->get_tile(0, 1, 0)->get_background(0, 0, 0), NO_IMAGE);
	}
}

TEST_F(BuildingReader, VersionAboveNineIsReadWithTheOldestLayout)
{
	pak_building_t b = building("Future", 10, building_desc_t::monument, 5);
	// Width, depth and layout count differ from one so that a payload read at shifted positions
	// would show up in the size or layout checks.
	b.size_x = 2;
	b.size_y = 3;
	b.layouts = 2;
	b.extra_data = 9;
	const building_desc_t *desc = read_one(b);
	ASSERT_NE(desc, nullptr);
	// The version word is the low half of the old group, which then names
	// no group; the version gets none of the defaults of old versions.
	EXPECT_EQ(desc->get_type(), building_desc_t::monument);
	EXPECT_EQ(desc->get_level(), 5);
	EXPECT_EQ(desc->get_extra(), 9u);
	EXPECT_EQ(desc->get_size(), koord(2, 3));
	EXPECT_EQ(desc->get_all_layouts(), 2);
	EXPECT_EQ(desc->get_distribution_weight(), 100);
	// Version 0 would give an animation time of 300 and an introduction date of 22800 here. Those
	// defaults depend on the version number, not on the layout used for reading, so both values
	// stay 0.
	EXPECT_EQ(desc->get_animation_time(), 0);
	EXPECT_EQ(desc->get_intro_date(), 0);
}

TEST_F(BuildingReader, OldGroupsBecomeCityBuildingsUpToVersionEight)
{
	// Groups 0, 1 and 2 replace the stored type monument with a city type, while group 3 leaves it
	// alone. The last row has group 1 in version 9, where the group no longer counts.
	struct { uint16 version; uint8 btyp; building_desc_t::btype expected; } cases[] = {
		{ 8, 0, building_desc_t::city_residential },
		{ 8, 1, building_desc_t::city_commercial },
		{ 8, 2, building_desc_t::city_industrial },
		{ 8, 3, building_desc_t::monument },
		{ 0, 2, building_desc_t::city_industrial },
		{ 9, 1, building_desc_t::monument },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "version " << c.version << " btyp " << (int)c.btyp);
		hausbauer_t::reset();
		pak_building_t b = building("House", c.version, building_desc_t::monument, 1);
		b.btyp = c.btyp;
		const building_desc_t *desc = read_one(b);
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(desc->get_type(), c.expected);
	}
}

TEST_F(BuildingReader, OldStationLevelsAreRaised)
{
	// Two rules meet here. Up to version 3, level 0 of a station kind becomes 4; up to version 5,
	// types 33 and 4 otherwise gain one level, so 33 with level 2 gives 3. Type 33 with level 0 in
	// version 3 ends at 4 and not at 5, so the rules do not add up. Type 3 and version 6 are left
	// as they are.
	struct { uint16 version; uint8 type; uint16 level; uint16 expected; bool logged; } cases[] = {
		{ 3, 9, 0, 4, true },     // an old station kind from level 0
		{ 3, 9, 2, 2, false },    // other levels of old station kinds stay
		{ 3, 33, 0, 4, true },
		{ 3, 33, 2, 3, true },
		{ 3, 4, 1, 2, true },     // factory buildings count from 0 as well
		{ 3, 3, 0, 0, false },
		{ 5, 33, 2, 3, true },
		{ 4, 4, 0, 1, true },
		{ 5, 9, 0, 0, false },
		{ 6, 33, 2, 2, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "version " << c.version << " type " << (int)c.type << " level " << c.level);
		hausbauer_t::reset();
		// A new capture for each row keeps the message of one building from counting for the next.
		log_capture_t log;
		pak_building_t b = building("Old", c.version, c.type, c.level);
		if(c.type == building_desc_t::depot) {
			b.extra_data = road_wt;  // a depot needs a waytype that has depots
		}
		const building_desc_t *desc = read_one(b);
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(desc->get_level(), c.expected);
		EXPECT_EQ(log.contains("old station building"), c.logged);
		// The capacity of old versions follows the raised level.
		EXPECT_EQ(desc->get_capacity(), c.expected * 32);
	}
}

TEST_F(BuildingReader, LevelOf65535BecomesZero)
{
	log_capture_t log;
	// 65535 is what 0 - 1 gives in an unsigned 16 bit value, which is why the message takes 0 as
	// the intended level.
	const building_desc_t *desc = read_one(building("Broken", 9, building_desc_t::monument, 65535));
	ASSERT_NE(desc, nullptr);
	EXPECT_EQ(desc->get_level(), 0);
	EXPECT_TRUE(log.contains("level was 65535, intended was probably 0 => changed."));
}

TEST_F(BuildingReader, RegistrationConvertsOldStopsDepotsAndStationKinds)
{
	struct case_t {
		uint16 version;
		uint8 type;
		const char *name;
		building_desc_t::btype expected;
		uint32 waytype;
		uint8 enables;
	};
	// Kind 6 means a stop up to version 2 and a depot in version 3, and the name then decides
	// which one. A name that merely contains a known one is not converted: "BusStopSign" and
	// "CarDepot2" become others. For kinds 9 and above the number alone gives type and waytype.
	// The last column is a sum of bits, for example 5 = 4 + 1.
	const case_t cases[] = {
		// Old stops: kind 6 of versions up to 2, which mark them.
		{ 2, 6, "CityBusStop", building_desc_t::station, road_wt, 1 },
		{ 2, 6, "CarStop", building_desc_t::station, road_wt, 4 },
		{ 2, 6, "TrainStop", building_desc_t::station, track_wt, 5 },
		{ 2, 6, "ShipStop", building_desc_t::harbour, water_wt, 5 },
		{ 2, 6, "ChannelStop", building_desc_t::station, water_wt, 5 },
		{ 2, 6, "PostOffice", building_desc_t::station_extension, ignore_wt, 2 },
		{ 2, 6, "StationBlg", building_desc_t::station_extension, ignore_wt, 5 },
		{ 2, 6, "BusStopSign", building_desc_t::others, 0, 0 },
		// Old depots: kind 6 of later versions, by their whole name.
		{ 3, 6, "CarDepot", building_desc_t::depot, road_wt, 0 },
		{ 3, 6, "CarDepot2", building_desc_t::others, 0, 0 },
		{ 3, 6, "TrainDepot", building_desc_t::depot, track_wt, 0 },
		{ 3, 6, "TramDepot", building_desc_t::depot, tram_wt, 0 },
		{ 3, 6, "MonorailDepot", building_desc_t::depot, monorail_wt, 0 },
		{ 3, 6, "ShipDepot", building_desc_t::depot, water_wt, 0 },
		{ 3, 6, "BigAirDepot", building_desc_t::depot, air_wt, 0 },
		// Factory buildings that accept goods by name.
		{ 3, 4, "Oelbohrinsel", building_desc_t::factory, 0, 7 },
		{ 3, 4, "fish_swarm", building_desc_t::factory, 0, 4 },
		// Old station kinds.
		{ 4, 9, "RoadStation", building_desc_t::station, road_wt, 0 },
		{ 4, 11, "Harbour", building_desc_t::harbour, water_wt, 0 },
		{ 4, 13, "Airport", building_desc_t::station, air_wt, 0 },
		{ 4, 15, "PostStation", building_desc_t::station, ignore_wt, 0 },
		{ 4, 16, "RailHall", building_desc_t::station_extension, track_wt, 0 },
		{ 4, 22, "MonorailHall", building_desc_t::station_extension, monorail_wt, 0 },
		{ 4, 30, "LateHall", building_desc_t::station_extension, ignore_wt, 0 },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.name);
		hausbauer_t::reset();
		pak_building_t b = building(c.name, c.version, c.type, 1);
		// No row expects 99, so a waytype that matches must have been set by the conversion.
		b.extra_data = 99;
		const building_desc_t *desc = read_one(b);
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(desc->get_type(), c.expected);
		// The waytype column has no meaning for these two types, so it is not compared for them.
		if(c.expected != building_desc_t::others && c.expected != building_desc_t::factory) {
			EXPECT_EQ(desc->get_extra(), c.waytype);
		}
		EXPECT_EQ(desc->get_enabled(), c.enables);
	}
}

TEST_F(BuildingReader, VersionThreeStationOfLevelZeroBecomesARoadStationOfLevelFour)
{
	log_capture_t log;
	// The stored kind 9 leads to two changes in one read: the level goes from 0 to 4, and the
	// building becomes a station for road_wt.
	const building_desc_t *desc = read_one(building("OldBus", 3, 9, 0));
	ASSERT_NE(desc, nullptr);
	EXPECT_EQ(desc->get_type(), building_desc_t::station);
	EXPECT_EQ(desc->get_extra(), (uint32)road_wt);
	EXPECT_EQ(desc->get_level(), 4);
	EXPECT_TRUE(log.contains("old station building -> set level to 4"));
	// Stops may go underground when the pak does not say.
	EXPECT_EQ(desc->get_allow_underground(), 2);
}

TEST_F(BuildingReader, IllegalLayoutCountsAreCorrectedWithAnError)
{
	// Counts of 2, 4 and 8 are usual, and stations may also have 16. The corrected value depends
	// on the type: 12 on a monument drops to 4, not 8, while 24 on a station drops to 16.
	struct { uint8 type; uint8 layouts; uint8 expected; } cases[] = {
		{ building_desc_t::monument, 3, 2 },
		{ building_desc_t::monument, 5, 4 },
		{ building_desc_t::monument, 7, 4 },
		{ building_desc_t::monument, 12, 4 },
		{ building_desc_t::monument, 8, 8 },
		{ building_desc_t::monument, 4, 4 },
		{ building_desc_t::station, 8, 8 },
		{ building_desc_t::station, 16, 16 },
		{ building_desc_t::station, 24, 16 },
		{ building_desc_t::station, 3, 2 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "type " << (int)c.type << " layouts " << (int)c.layouts);
		hausbauer_t::reset();
		log_capture_t log;
		pak_building_t b = building("Turning", 9, c.type, 1);
		b.layouts = c.layouts;
		const building_desc_t *desc = read_one(b);
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(desc->get_all_layouts(), c.expected);
		// The uint8 counts are promoted to int by to_string, so the text holds digits and not
		// characters.
		const std::string error = "Building Turning has " + std::to_string(c.layouts) + " layouts (illegal) => set to "
			+ std::to_string(c.expected);
		// The error must appear when the count was changed and must be absent when it was legal.
		EXPECT_EQ(log.contains(error), c.layouts != c.expected) << log.text();
	}
}

TEST_F(BuildingReader, ChildBehindTheTilesIsTheCursor)
{
	// Two tiles in two layouts make four tile children, so a cursor is the child after the fourth.
	// Both buildings are of the same size and are read from one file, so the extra child is the
	// difference between them.
	pak_building_t with = building("WithTool", 9, building_desc_t::station, 1);
	with.size_x = 2;
	with.layouts = 2;
	pak_building_t without = building("NoTool", 9, building_desc_t::station, 1);
	without.size_x = 2;
	without.layouts = 2;
	read({
		pak_uniform_building_node(with, pixel(), pak_building_cursor_node("WithTool", pixel(), pixel())),
		pak_uniform_building_node(without, pixel()),
	});
	const building_desc_t *a = hausbauer_t::get_desc("WithTool");
	const building_desc_t *b = hausbauer_t::get_desc("NoTool");
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	EXPECT_TRUE(a->get_flags() & building_desc_t::FLAG_HAS_CURSOR);
	ASSERT_NE(a->get_cursor(), nullptr);
	// The two pixels given to the cursor node above are its two images.
	EXPECT_EQ(a->get_cursor()->get_count(), 2);
	EXPECT_FALSE(b->get_flags() & building_desc_t::FLAG_HAS_CURSOR);
	EXPECT_EQ(b->get_cursor(), nullptr);
}

TEST_F(BuildingReader, DamagedNodesAreIgnored)
{
	// The size cases have a full payload with impossible dimensions; 300 x 300 would need 90000
	// tiles, so that node is written without any. The other two end early: one has a single field
	// after its version word, the other 27 bytes and no version word.
	struct { const char *what; pak_node_t node; } cases[] = {
		{ "no width", pak_uniform_building_node([] { auto b = building("A", 9, 3, 1); b.size_x = 0; return b; }(), pixel()) },
		{ "negative depth", pak_uniform_building_node([] { auto b = building("A", 9, 3, 1); b.size_y = -2; return b; }(), pixel()) },
		{ "too large", pak_building_node([] { auto b = building("A", 9, 3, 1); b.size_x = 300; b.size_y = 300; return b; }(), {}) },
		{ "short payload", pak_node_t(obj_building).put_version(9).put_u16(0).add_child(pak_text_node("A")) },
		{ "short old payload", pak_node_t(obj_building).put_fill(27).add_child(pak_text_node("A")) },
	};
	// The reference is not const because the node is moved out below; each entry can be read once.
	for(auto &c : cases) {
		SCOPED_TRACE(c.what);
		hausbauer_t::reset();
		log_capture_t log;
		read({ std::move(c.node) });
		EXPECT_EQ(hausbauer_t::get_desc("A"), nullptr);
		EXPECT_TRUE(log.contains("node ignored")) << log.text();
	}
}

TEST_F(BuildingReader, TileVersionsReadPhasesIndexAndSeasons)
{
	// Versions 0 and 1 yield one season even if two were written, since the count is taken from
	// the tile from version 2 on. A written count of 0 is raised to 1.
	struct { uint16 version; uint8 seasons_written; uint8 seasons; } cases[] = {
		{ 2, 2, 2 },
		{ 1, 2, 1 },
		{ 0, 2, 1 },
		{ 2, 0, 1 },  // every tile has at least one season
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.version);
		hausbauer_t::reset();
		std::vector<pak_tile_season_t> seasons(c.seasons_written);
		for(pak_tile_season_t &s : seasons) {
			// One list of three images matches the phase count of 3 passed to pak_tile_node()
			// below.
			s.back.push_back({ pixel(), pixel(), pixel() });
		}
		pak_building_t b = building("Tiled", 9, building_desc_t::monument, 1);
		b.size_x = 2;
		// The first argument is the tile index. Looking up the second tile tests a value other
		// than 0, which a field left unread could not produce by chance.
		read({ pak_building_node(b, { pak_tile_node(0, 3, seasons, c.version), pak_tile_node(1, 3, seasons, c.version) }) });
		const building_desc_t *desc = hausbauer_t::get_desc("Tiled");
		ASSERT_NE(desc, nullptr);
		const building_tile_desc_t *tile = desc->get_tile(0, 1, 0);
		ASSERT_NE(tile, nullptr);
		EXPECT_EQ(tile->get_phases(), 3);
		EXPECT_EQ(tile->get_index(), 1);
		EXPECT_EQ(tile->get_seasons(), c.seasons);
		// A tile must point back to the building it was registered with.
		EXPECT_EQ(tile->get_desc(), desc);
	}
}

TEST_F(BuildingReader, ChecksumFeedsTheFieldsAndTheTilesThatShowAnImage)
{
	// Layout 0 shows images on both tiles, layout 1 only on its second.
	pak_building_t b = building("Summed", 9, building_desc_t::station, 2);
	b.size_x = 2;
	b.layouts = 2;
	b.extra_data = 1;
	b.enables = 1;
	b.capacity = 16;
	b.price = 500;
	b.maintenance = 20;
	b.climates = 0x1F2;
	b.allow_underground = 2;
	read({ pak_building_node(b, {
		pak_simple_tile_node(0, pixel()), pak_simple_tile_node(1, pixel()),
		pak_simple_tile_node(2, rle_image_t()), pak_simple_tile_node(3, pixel()) }) });
	ASSERT_NE(hausbauer_t::get_desc("Summed"), nullptr);

	checksum_t expected;
	// The fields are fed in a fixed order with fixed widths, so changing either changes the sum.
	// The dates, 300 and 100 are not set above; they are the values the helper starts with.
	expected.input((uint16)(1900 * 12));
	expected.input((uint16)(2999 * 12));
	expected.input((uint8)34);
	expected.input((uint16)300);
	expected.input((uint32)1);
	expected.input((sint16)2);
	expected.input((sint16)1);
	expected.input((uint8)0);
	expected.input((uint16)2);
	expected.input((uint8)2);
	expected.input((uint8)1);
	expected.input((uint8)100);
	// Only the low eight bits of the climates 0x1F2 are fed.
	expected.input((uint8)0xF2);
	// Maintenance comes before price, the same order as for bridges.
	expected.input((sint32)20);
	expected.input((sint32)500);
	expected.input((uint16)16);
	expected.input((uint8)2);
	// Layout 0: (0,0) and (1,0); layout 1 (1 wide, 2 deep): only (0,1).
	expected.input((sint16)0);
	expected.input((sint16)1);
	expected.input((sint16)2);
	expected.finish();

	const checksum_t *const *stored = pakset_info_t::info.access("BUISummed");
	ASSERT_NE(stored, nullptr);
	EXPECT_TRUE(expected == **stored) << expected.get_str() << " != " << (*stored)->get_str();
}

TEST_F(BuildingReader, FactoryBuildingsAndRefusedBuildingsGetNoChecksumOfTheirOwn)
{
	// The second "Mill" is refused because the name is taken, so the factory stays registered and
	// neither node leaves a checksum under that name.
	read({
		pak_uniform_building_node(building("Mill", 9, building_desc_t::factory, 1), pixel()),
		pak_uniform_building_node(building("Mill", 9, building_desc_t::monument, 1), pixel()),
		pak_uniform_building_node(building("Tower", 9, building_desc_t::monument, 1), pixel()),
	});
	EXPECT_EQ(pakset_info_t::info.access("BUIMill"), nullptr);
	// An ordinary building from the same file does get its checksum, so the missing entry for
	// "Mill" is not caused by a failed read.
	EXPECT_NE(pakset_info_t::info.access("BUITower"), nullptr);
	ASSERT_NE(hausbauer_t::get_desc("Mill"), nullptr);
	EXPECT_EQ(hausbauer_t::get_desc("Mill")->get_type(), building_desc_t::factory);
}

/*
 * Checks how way nodes of the versions 0 to 6 are decoded, converted and registered. Fields are
 * written in the layout of a chosen version, read back through read_nodes(), and the way is then
 * fetched by name from way_builder_t. Fields that a version does not store must come out with
 * fixed defaults, and old waytype codes must be translated. Later tests cover the log text,
 * refused nodes and the checksum that registration leaves in pakset_info_t.
 */
#include "descriptor/reader/way_reader.h"

#include <string>

#include <gtest/gtest.h>

#include "bauer/wegbauer.h"
#include "descriptor/way_desc.h"
#include "network/checksum.h"
#include "network/pakset_info.h"
#include "pakwriter/way_nodes.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/tempdir.h"
#include "support/way_paks.h"

namespace {

class WayReader : public ::testing::Test
{
protected:
	temp_dir_t dir;

	// A way node of this version named `name` with only the name and credit
	// children.
	const way_desc_t *read_way(const char *name, const pak_way_fields_t &fields, uint16 version)
	{
		// The payload follows the layout of the given version, so fields unknown to that version
		// do not reach the reader. The name is the first child and the empty credit text the
		// second.
		pak_node_t node = pak_way_payload_node(fields, version);
		node.add_child(pak_text_node(name));
		node.add_child(pak_text_node(""));
		read_nodes(dir, { std::move(node) });
		return way_builder_t::get_desc(name);
	}
};

// The values differ from the defaults of older versions, so a field that was read cannot be
// mistaken for one that was filled in.
pak_way_fields_t distinct_fields()
{
	pak_way_fields_t f;
	f.price = 123456;
	f.maintenance = 2345;
	f.topspeed = 130;
	f.max_weight = 40;
	f.intro_date = 1950 * 12 + 3;
	f.retire_date = 2010 * 12 + 7;
	f.axle_load = 12;
	f.waytype = road_wt;
	f.styp = type_elevated;
	f.draw_as_obj = 1;
	f.number_of_seasons = 1;
	return f;
}

} // namespace


TEST_F(WayReader, EachVersionDecodesItsFieldsAndDefaultsTheOthers)
{
	// Version 2 adds the retire date, 3 the ding flag, 4 the seasons, 5 the front images and 6 the
	// axle load. Until then the defaults apply, such as 2999 * 12 = 35988 for the retire date.
	const struct {
		uint16 version;
		uint16 retire, axle_load;
		bool ding;
		uint8 seasons;
		bool front;
	} cases[] = {
		{ 1, 2999 * 12, 9999, false, 0, false },
		{ 2, 2010 * 12 + 7, 9999, false, 0, false },
		{ 3, 2010 * 12 + 7, 9999, true, 0, false },
		{ 4, 2010 * 12 + 7, 9999, true, 1, false },
		{ 5, 2010 * 12 + 7, 9999, true, 1, true },
		{ 6, 2010 * 12 + 7, 12, true, 1, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.version);
		// A separate name per version keeps the lookup from finding a way registered in an earlier
		// pass.
		const std::string name = "way v" + std::to_string(c.version);
		const way_desc_t *way = read_way(name.c_str(), distinct_fields(), c.version);
		ASSERT_NE(way, nullptr);
		EXPECT_EQ(way->get_price(), 123456);
		EXPECT_EQ(way->get_maintenance(), 2345);
		EXPECT_EQ(way->get_topspeed(), 130);
		EXPECT_EQ(way->get_max_weight(), 40u);
		EXPECT_EQ(way->get_intro_date(), 1950 * 12 + 3);
		EXPECT_EQ(way->get_retire_date(), c.retire);
		EXPECT_EQ(way->get_axle_load(), c.axle_load);
		EXPECT_EQ(way->get_waytype(), road_wt);
		EXPECT_EQ(way->get_styp(), type_elevated);
		EXPECT_EQ(way->is_draw_as_obj(), c.ding);
		EXPECT_EQ(way->get_number_of_seasons(), c.seasons);
		EXPECT_EQ(way->get_has_front_images(), c.front);
	}
}

TEST_F(WayReader, ReadingIsLogged)
{
	log_capture_t log;
	read_way("logged way", distinct_fields(), 6);
	EXPECT_TRUE(log.contains("way_reader_t::read_node()")) << log.text();
	// Months are logged from one: 1950 * 12 + 3 appears as 4/1950 and 2010 * 12 + 7 as 8/2010.
	EXPECT_TRUE(log.contains("version=6, price=123456, maintenance=2345, topspeed=130, max_weight=40, wtype=1, styp=1, "
		"intro=4/1950, retire=8/2010, axle_load=12, ding=1, seasons=1")) << log.text();
}

TEST_F(WayReader, AnEmptyPayloadIsTheDefaultRoad)
{
	pak_way_fields_t f;
	f.waytype = tram_wt; // not in the file: the conversions do not apply
	const way_desc_t *way = read_way("old road", f, 0);
	ASSERT_NE(way, nullptr);
	EXPECT_EQ(way->get_price(), 10000);
	EXPECT_EQ(way->get_maintenance(), 800);
	EXPECT_EQ(way->get_topspeed(), 999);
	EXPECT_EQ(way->get_max_weight(), 999u);
	// 22800 is 1900 * 12 and 35988 is 2999 * 12, so the default road lasts from January 1900 to
	// January 2999.
	EXPECT_EQ(way->get_intro_date(), 22800);
	EXPECT_EQ(way->get_retire_date(), 35988);
	EXPECT_EQ(way->get_waytype(), road_wt);
	EXPECT_EQ(way->get_styp(), type_flat);
	EXPECT_FALSE(way->is_draw_as_obj());
	EXPECT_EQ(way->get_number_of_seasons(), 0);
	EXPECT_EQ(way->get_axle_load(), 9999);
	EXPECT_FALSE(way->get_has_front_images());
}

TEST_F(WayReader, OldWaytypesAndRunwaysAreConverted)
{
	// Tram becomes track with type_tram whatever styp was stored, yet its finance waytype stays
	// tram. Track with styp 5 becomes flat monorail. Air ways turn into runways in versions 1 and
	// 2 from a topspeed of 250 on, so 249 stays flat, and so does 300 in version 3. The road row
	// shows that speed alone converts nothing.
	const struct {
		uint16 version;
		uint8 waytype, styp;
		uint32 topspeed;
		waytype_t want_waytype;
		systemtype_t want_styp;
		waytype_t finance;
	} cases[] = {
		{ 4, tram_wt, 0, 50, track_wt, type_tram, tram_wt },
		{ 6, tram_wt, 3, 50, track_wt, type_tram, tram_wt },
		{ 4, track_wt, 5, 50, monorail_wt, type_flat, monorail_wt },
		{ 4, track_wt, 1, 50, track_wt, type_elevated, track_wt },
		{ 2, air_wt, 0, 250, air_wt, type_runway, air_wt },
		{ 1, air_wt, 0, 400, air_wt, type_runway, air_wt },
		{ 2, air_wt, 0, 249, air_wt, type_flat, air_wt },
		{ 3, air_wt, 0, 300, air_wt, type_flat, air_wt },
		{ 2, road_wt, 0, 300, road_wt, type_flat, road_wt },
	};
	int n = 0;
	for(const auto &c : cases) {
		SCOPED_TRACE(n);
		pak_way_fields_t f;
		f.waytype = c.waytype;
		f.styp = c.styp;
		f.topspeed = c.topspeed;
		const std::string name = "converted " + std::to_string(n++);
		const way_desc_t *way = read_way(name.c_str(), f, c.version);
		ASSERT_NE(way, nullptr);
		EXPECT_EQ(way->get_waytype(), c.want_waytype);
		EXPECT_EQ(way->get_styp(), c.want_styp);
		EXPECT_EQ(way->get_finance_waytype(), c.finance);
	}
}

TEST_F(WayReader, UnknownVersionsAreFatal)
{
	// EXPECT_DEATH runs the statement in a child process, so the fatal exit does not end the test
	// run.
	EXPECT_DEATH(read_way("future way", pak_way_fields_t(), 7), fatal_pattern("way_reader_t::read_node()", "Invalid version 7"));
}

TEST_F(WayReader, NodesTooShortForTheirVersionAreRefused)
{
	const struct { uint16 version; size_t bytes; } cases[] = {
		{ 6, 10 },  // a version-6 node with only ten bytes
		{ 6, 27 },
		{ 1, 23 },
		{ 3, 24 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.version);
		pak_node_t node(obj_way);
		// The byte count includes the two-byte version word, so { 6, 10 } writes the version and
		// eight fill bytes.
		node.put_version(c.version).put_fill(c.bytes - 2, 1);
		node.add_child(pak_text_node("short way"));
		log_capture_t log;
		read_nodes(dir, { std::move(node) });
		EXPECT_EQ(way_builder_t::get_desc("short way"), nullptr);
		EXPECT_TRUE(log.contains("node ignored")) << log.text();
	}
	// One byte cannot hold a version word.
	pak_node_t node(obj_way);
	node.put_u8(0x86);
	node.add_child(pak_text_node("short way"));
	read_nodes(dir, { std::move(node) });
	EXPECT_EQ(way_builder_t::get_desc("short way"), nullptr);
}

TEST_F(WayReader, RegistrationFeedsThePaksetChecksumInFieldOrder)
{
	pak_way_t way;
	way.name = "summed way";
	way.fields = distinct_fields();
	way.fields.number_of_seasons = 0;
	way.back.slopes = marked_images(100, 8);
	read_nodes(dir, { pak_way_node(way) });

	checksum_t expected;
	// The sequence matters: the axle load goes in between topspeed and max weight, and the casts
	// fix the type of each input.
	expected.input((uint16)(1950 * 12 + 3));
	expected.input((uint16)(2010 * 12 + 7));
	expected.input((sint32)2345);
	expected.input((sint32)123456);
	expected.input((uint8)road_wt);
	expected.input((sint32)130);
	expected.input((uint16)12);
	expected.input((uint32)40);
	expected.input((uint8)type_elevated);
	expected.input(true); // eight slope images: double slopes
	expected.finish();

	checksum_t *const *stored = pakset_info_t::info.access("WAYsummed way");
	ASSERT_NE(stored, nullptr);
	EXPECT_TRUE(**stored == expected);

	// Only single slopes: another checksum.
	way.back.slopes = marked_images(100, 4);
	// The same name is registered a second time, so its checksum entry is fetched again before the
	// comparison.
	read_nodes(dir, { pak_way_node(way) });
	stored = pakset_info_t::info.access("WAYsummed way");
	ASSERT_NE(stored, nullptr);
	EXPECT_FALSE(**stored == expected);
}

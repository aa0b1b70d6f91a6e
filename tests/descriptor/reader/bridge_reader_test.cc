/*
 * Writes bridge nodes in the layout of a chosen version, reads them back through the normal reader
 * and looks the bridge up by name in the builder. The tests compare the decoded fields and
 * defaults, the pillar height rule, the image lists, the log text and the stored checksum. Nothing
 * here resets the builder between reads, so the cases that expect a bridge use names of their own.
 */
#include "descriptor/reader/bridge_reader.h"

#include <string>

#include <gtest/gtest.h>

#include "bauer/brueckenbauer.h"
#include "descriptor/bridge_desc.h"
#include "network/checksum.h"
#include "network/pakset_info.h"
#include "pakwriter/way_nodes.h"
#include "support/log_capture.h"
#include "support/tempdir.h"
#include "support/way_paks.h"

namespace {

class BridgeReader : public ::testing::Test
{
protected:
	temp_dir_t dir;

	const bridge_desc_t *read(const pak_bridge_t &bridge, uint16 version)
	{
		// The lookup uses the name in the node, so a refused node gives a null pointer unless a
		// bridge of that name was registered before.
		read_nodes(dir, { pak_bridge_node(bridge, version) });
		return bridge_builder_t::get_desc(bridge.name.c_str());
	}
};

pak_bridge_fields_t distinct_fields()
{
	pak_bridge_fields_t f;
	f.topspeed = 90;
	f.price = 33000;
	f.maintenance = 444;
	f.waytype = track_wt;
	f.pillars_every = 3;
	f.max_length = 10;
	// Months count from 0 within the year, so + 1 means February 1930; the log test expects it as
	// 2/1930.
	f.intro_date = 1930 * 12 + 1;
	f.retire_date = 2000 * 12;
	f.pillars_asymmetric = true;
	f.axle_load = 20;
	f.max_height = 5;
	f.number_of_seasons = 1;
	return f;
}

} // namespace


TEST_F(BridgeReader, EachVersionDecodesItsFieldsAndDefaultsTheOthers)
{
	const int NS = 22800, NR = 35988;
	// A column changes from its default to the stored value at the version that first carries the
	// field, for example top speed from 999 to 90 at version 1 and axle load from 9999 to 20 at
	// version 9. The height of 7 in versions 3 to 6 is not stored: it follows from pillars without
	// a height limit.
	const struct {
		uint16 version;
		int waytype, topspeed, maintenance, pillars, max_length, intro, retire, height, axle, seasons;
		bool asymmetric;
		int offset;
	} cases[] = {
		{ 0, track_wt, 999, 800, 0, 0, NS, NR, 0, 9999, 0, false, 0 },
		{ 1, track_wt, 90, 800, 0, 0, NS, NR, 0, 9999, 0, false, 0 },
		{ 2, track_wt, 90, 444, 0, 0, NS, NR, 0, 9999, 0, false, 0 },
		{ 3, track_wt, 90, 444, 3, 0, NS, NR, 7, 9999, 0, false, 0 },
		{ 4, track_wt, 90, 444, 3, 10, NS, NR, 7, 9999, 0, false, 0 },
		{ 5, track_wt, 90, 444, 3, 10, 1930 * 12 + 1, 2000 * 12, 7, 9999, 0, false, 0 },
		{ 6, track_wt, 90, 444, 3, 10, 1930 * 12 + 1, 2000 * 12, 7, 9999, 1, false, 0 },
		{ 7, track_wt, 90, 444, 3, 10, 1930 * 12 + 1, 2000 * 12, 5, 9999, 1, true, 0 },
		{ 8, track_wt, 90, 444, 3, 10, 1930 * 12 + 1, 2000 * 12, 5, 9999, 1, true, 2 },
		{ 9, track_wt, 90, 444, 3, 10, 1930 * 12 + 1, 2000 * 12, 5, 20, 1, true, 2 },
		// Unknown versions are read with the oldest layout: the waytype is
		// the first byte, the price at bytes 4 to 7.
		{ 10, 10, 999, 800, 0, 0, NS, NR, 0, 9999, 0, false, 2 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.version);
		pak_bridge_t bridge;
		// A name per version keeps the lookup from returning the bridge of an earlier row.
		bridge.name = "bridge v" + std::to_string(c.version);
		bridge.fields = distinct_fields();
		const bridge_desc_t *desc = read(bridge, c.version);
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ((int)desc->get_waytype(), c.waytype);
		EXPECT_EQ(desc->get_price(), 33000);
		EXPECT_EQ(desc->get_topspeed(), c.topspeed);
		EXPECT_EQ(desc->get_maintenance(), c.maintenance);
		EXPECT_EQ(desc->get_pillar_every(), c.pillars);
		EXPECT_EQ(desc->get_max_length(), c.max_length);
		EXPECT_EQ(desc->get_intro_date(), c.intro);
		EXPECT_EQ(desc->get_retire_date(), c.retire);
		EXPECT_EQ(desc->get_max_height(), c.height);
		EXPECT_EQ(desc->get_axle_load(), c.axle);
		EXPECT_EQ(desc->get_number_of_seasons(), c.seasons);
		EXPECT_EQ(desc->get_pillar_asymmetric(), c.asymmetric);
		EXPECT_EQ(desc->get_offset(), c.offset);
	}
}

TEST_F(BridgeReader, PillarsWithoutAHeightLimitCarryAtMostSevenSteps)
{
	// A height of 0 becomes 7 only where there are pillars. A stored height stays, with pillars
	// (4) or without them (3).
	const struct { uint16 version; uint8 pillars, height, want; } cases[] = {
		{ 3, 2, 0, 7 },
		{ 3, 0, 0, 0 },
		{ 7, 2, 4, 4 },
		{ 7, 2, 0, 7 },
		{ 9, 0, 3, 3 },
	};
	int n = 0;
	for(const auto &c : cases) {
		SCOPED_TRACE(n);
		pak_bridge_t bridge;
		// The increment comes after the trace above has used n, so trace and name carry the same
		// number.
		bridge.name = "pillar bridge " + std::to_string(n++);
		bridge.fields.pillars_every = c.pillars;
		bridge.fields.max_height = c.height;
		const bridge_desc_t *desc = read(bridge, c.version);
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(desc->get_max_height(), c.want);
	}
}

TEST_F(BridgeReader, ImagesAreCountedFromTheOffsetAndTheCursorSkinNamesTheBridge)
{
	// Versions 6 and 7 count images from offset 0, versions 8 and 9 from 2. The same lists must be
	// found in both, since a wrong offset would pick a neighbouring child.
	for(uint16 version : { 6, 7, 8, 9 }) {
		SCOPED_TRACE(version);
		pak_bridge_t bridge;
		bridge.name = "imaged bridge " + std::to_string(version);
		bridge.fields.number_of_seasons = 1;
		bridge.back = marked_images(1000, 2);
		bridge.front = marked_images(1100, 2);
		bridge.snow_back = marked_images(1300, 2);
		bridge.snow_front = marked_images(1400, 2);
		bridge.cursor_images = cursor_images();
		const bridge_desc_t *desc = read(bridge, version);
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(desc->get_offset(), version >= 8 ? 2 : 0);
		EXPECT_STREQ(desc->get_name(), bridge.name.c_str());
		ASSERT_NE(desc->get_cursor(), nullptr);
		EXPECT_EQ(image_mark(desc->get_cursor()->get_image_id(0)), 0x7001);
		// Each list starts at its own hundred, so the mark tells which list was returned: image 1
		// of the snowy front list, which starts at 1400, is 1401.
		const struct { bool front, snow; int mark; } lists[] = {
			{ false, false, 1001 }, { true, false, 1101 }, { false, true, 1301 }, { true, true, 1401 },
		};
		for(const auto &l : lists) {
			const imagelist_desc_t *list = desc->get_images(l.front, l.snow);
			ASSERT_NE(list, nullptr);
			EXPECT_EQ(image_mark(list->get_image_id(1)), l.mark);
		}
	}
}

TEST_F(BridgeReader, ReadingIsLoggedAndTheChecksumFollowsTheFieldOrder)
{
	pak_bridge_t bridge;
	bridge.name = "summed bridge";
	bridge.fields = distinct_fields();
	log_capture_t log;
	read(bridge, 9);
	EXPECT_TRUE(log.contains("version=9, waytype=2, price=33000, maintenance=444, topspeed=90, axle_load=20, max_length=10, "
		"max_height=5, pillars=3, asymmetric=1, seasons=1, intro=2/1930, retire=1/2000")) << log.text();

	// The dates, maintenance, price, waytype, top speed and axle load come first, as in the shared
	// transport rules; pillar spacing, asymmetry, maximum length and maximum height follow. The
	// number of seasons is not fed.
	checksum_t expected;
	expected.input((uint16)(1930 * 12 + 1));
	expected.input((uint16)(2000 * 12));
	expected.input((sint32)444);
	expected.input((sint32)33000);
	expected.input((uint8)track_wt);
	expected.input((sint32)90);
	expected.input((uint16)20);
	expected.input((uint8)3);
	expected.input(true);
	expected.input((uint8)10);
	expected.input((uint8)5);
	expected.finish();
	// The key is "BRD" followed directly by the bridge name.
	checksum_t *const *stored = pakset_info_t::info.access("BRDsummed bridge");
	ASSERT_NE(stored, nullptr);
	EXPECT_TRUE(**stored == expected);
}

TEST_F(BridgeReader, NodesTooShortForTheirVersionAreRefused)
{
	// The sizes include the version word. Version 0 has none, and its 7 bytes end inside the
	// price, which takes bytes 4 to 7.
	const struct { uint16 version; size_t bytes; } cases[] = { { 9, 23 }, { 6, 19 }, { 1, 9 }, { 0, 7 } };
	for(const auto &c : cases) {
		SCOPED_TRACE(c.version);
		pak_node_t node(obj_bridge);
		if(c.version != 0) {
			node.put_version(c.version).put_fill(c.bytes - 2);
		}
		else {
			node.put_fill(c.bytes);
		}
		// The node gets its texts, image lists and cursor, so that the payload length is what is
		// wrong with it.
		node.add_child(pak_text_node("short bridge"));
		node.add_child(pak_text_node(""));
		node.add_child(pak_imagelist_node({}));
		node.add_child(pak_imagelist_node({}));
		node.add_child(pak_skin_node(obj_cursor, "short bridge", pak_imagelist_node({})));
		log_capture_t log;
		read_nodes(dir, { std::move(node) });
		EXPECT_EQ(bridge_builder_t::get_desc("short bridge"), nullptr);
		EXPECT_TRUE(log.contains("node ignored")) << log.text();
	}
}

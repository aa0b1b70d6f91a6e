/*
 * Checks how a way object node in a pak file becomes a registered descriptor. The tests build
 * nodes in memory, hand them to read_nodes() with the temporary directory, and look up the result
 * by name in wayobj_t. Decoded values, the log line and the checksum kept in pakset_info_t are
 * compared with the fields put in. An unsupported version ends the process, while a node that is
 * too short is dropped.
 */
#include "descriptor/reader/way_obj_reader.h"

#include <gtest/gtest.h>

#include "descriptor/way_obj_desc.h"
#include "network/checksum.h"
#include "network/pakset_info.h"
#include "obj/wayobj.h"
#include "pakwriter/way_nodes.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/tempdir.h"
#include "support/way_paks.h"

namespace {

class WayObjReader : public ::testing::Test
{
protected:
	temp_dir_t dir;

};

pak_way_obj_fields_t distinct_fields()
{
	pak_way_obj_fields_t f;
	f.price = 7000;
	f.maintenance = 150;
	f.topspeed = 160;
	// Months count from zero: 1920 * 12 + 5 is month 5 of 1920, which the log shows as 6/1920.
	f.intro_date = 1920 * 12 + 5;
	f.retire_date = 1990 * 12;
	f.waytype = track_wt;
	f.own_wtype = overheadlines_wt;
	return f;
}

} // namespace


TEST_F(WayObjReader, Version1DecodesItsFieldsAndFeedsTheChecksum)
{
	pak_way_obj_t obj;
	obj.name = "catenary";
	obj.fields = distinct_fields();
	log_capture_t log;
	read_nodes(dir, { pak_way_obj_node(obj) });

	const way_obj_desc_t *desc = wayobj_t::find_desc("catenary");
	ASSERT_NE(desc, nullptr);
	EXPECT_EQ(desc->get_price(), 7000);
	EXPECT_EQ(desc->get_maintenance(), 150);
	EXPECT_EQ(desc->get_topspeed(), 160);
	EXPECT_EQ(desc->get_intro_date(), 1920 * 12 + 5);
	EXPECT_EQ(desc->get_retire_date(), 1990 * 12);
	EXPECT_EQ(desc->get_waytype(), track_wt);
	EXPECT_EQ(desc->get_own_wtype(), overheadlines_wt);
	EXPECT_EQ(desc->get_axle_load(), 9999);
	EXPECT_TRUE(log.contains("version=1 price=7000 maintenance=150 topspeed=160 wtype=2 own_wtype=4 intro=6/1920, retire=1/1990"))
		<< log.text();

	// The order and the integer types of the inputs have to match what registration feeds in,
	// because the checksums are compared as a whole.
	checksum_t expected;
	expected.input((uint16)(1920 * 12 + 5));
	expected.input((uint16)(1990 * 12));
	expected.input((sint32)150);
	expected.input((sint32)7000);
	expected.input((uint8)track_wt);
	expected.input((sint32)160);
	expected.input((uint16)9999);
	expected.input((uint8)overheadlines_wt);
	expected.finish();
	checksum_t *const *stored = pakset_info_t::info.access("WYOcatenary");
	ASSERT_NE(stored, nullptr);
	EXPECT_TRUE(**stored == expected);
}

TEST_F(WayObjReader, OtherVersionsAreFatalAndShortNodesRefused)
{
	for(uint16 version : { 0, 2 }) {
		SCOPED_TRACE(version);
		pak_node_t node(obj_wayobj);
		node.put_version(version).put_fill(18);
		EXPECT_DEATH(read_nodes(dir, { std::move(node) }),
			fatal_pattern("way_obj_reader_t::read_node()", "Invalid version " + std::to_string(version)));
	}
	// A node without any payload is reported as version 0, not as a short node.
	EXPECT_DEATH(read_nodes(dir, { pak_node_t(obj_wayobj) }), fatal_pattern("way_obj_reader_t::read_node()", "Invalid version 0"));

	pak_node_t node(obj_wayobj);
	// One fill byte less than in the nodes above. The name child would make the descriptor
	// findable, so a null result shows the refusal.
	node.put_version(1).put_fill(17);
	node.add_child(pak_text_node("short catenary"));
	read_nodes(dir, { std::move(node) });
	EXPECT_EQ(wayobj_t::find_desc("short catenary"), nullptr);
}

/*
 * Writes tunnel nodes to a pak, reads them and checks what tunnel_builder_t::get_desc() returns
 * for the name. distinct_fields() gives values that differ from the defaults of old versions, so
 * the version table shows which fields were really decoded. Nodes without payload take a path of
 * their own, where the name decides waytype and speed. Other tests cover illegal versions, short
 * nodes, the log line and the checksum kept in pakset_info_t.
 */
#include "descriptor/reader/tunnel_reader.h"

#include <string>

#include <gtest/gtest.h>

#include "bauer/tunnelbauer.h"
#include "descriptor/tunnel_desc.h"
#include "network/checksum.h"
#include "network/pakset_info.h"
#include "pakwriter/way_nodes.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/tempdir.h"
#include "support/way_paks.h"

namespace {

class TunnelReader : public ::testing::Test
{
protected:
	temp_dir_t dir;

	// A tunnel node with only its name and credit children.
	const tunnel_desc_t *read(const char *name, const pak_tunnel_fields_t &fields, uint16 version)
	{
		pak_node_t node = pak_tunnel_payload_node(fields, version);
		node.add_child(pak_text_node(name));
		node.add_child(pak_text_node(""));
		read_nodes(dir, { std::move(node) });
		return tunnel_builder_t::get_desc(name);
	}
};

pak_tunnel_fields_t distinct_fields()
{
	pak_tunnel_fields_t f;
	f.topspeed = 100;
	f.price = 60000;
	f.maintenance = 900;
	f.waytype = road_wt;
	f.intro_date = 1940 * 12 + 2;
	f.retire_date = 2020 * 12;
	f.axle_load = 15;
	f.number_of_seasons = 1;
	f.has_way = 1;
	f.broad_portals = 1;
	return f;
}

} // namespace


TEST_F(TunnelReader, EachVersionDecodesItsFieldsAndDefaultsTheOthers)
{
	// Each version adds to the one before: 2 the seasons, 3 has_way, 4 the broad portals, 5 the
	// axle load. Fields not stored come out as 0, false or 9999, although each row is written from
	// the same input.
	const struct { uint16 version; int axle, seasons; bool way, broad; } cases[] = {
		{ 1, 9999, 0, false, false },
		{ 2, 9999, 1, false, false },
		{ 3, 9999, 1, true, false },
		{ 4, 9999, 1, true, true },
		{ 5, 15, 1, true, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.version);
		// A name per version keeps the five descriptors apart, since the registry is not reset in
		// the loop.
		const std::string name = "tunnel v" + std::to_string(c.version);
		const tunnel_desc_t *desc = read(name.c_str(), distinct_fields(), c.version);
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(desc->get_topspeed(), 100);
		EXPECT_EQ(desc->get_price(), 60000);
		EXPECT_EQ(desc->get_maintenance(), 900);
		EXPECT_EQ(desc->get_waytype(), road_wt);
		EXPECT_EQ(desc->get_intro_date(), 1940 * 12 + 2);
		EXPECT_EQ(desc->get_retire_date(), 2020 * 12);
		EXPECT_EQ(desc->get_axle_load(), c.axle);
		EXPECT_EQ(desc->get_number_of_seasons(), c.seasons);
		EXPECT_EQ(desc->has_way(), c.way);
		EXPECT_EQ(desc->has_broad_portals(), c.broad);
	}
}

TEST_F(TunnelReader, EmptyNodesAreOldTunnelsKnownByTheirName)
{
	log_capture_t log;
	const tunnel_desc_t *road = read("RoadTunnel", pak_tunnel_fields_t(), 0);
	const tunnel_desc_t *rail = read("RailTunnel", pak_tunnel_fields_t(), 0);
	ASSERT_NE(road, nullptr);
	ASSERT_NE(rail, nullptr);
	EXPECT_TRUE(log.contains("Loaded 'RoadTunnel'")) << log.text();
	const struct { const tunnel_desc_t *desc; waytype_t wt; sint32 speed; } cases[] = {
		{ road, road_wt, 120 },
		{ rail, track_wt, 280 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.speed);
		EXPECT_EQ(c.desc->get_waytype(), c.wt);
		EXPECT_EQ(c.desc->get_topspeed(), c.speed);
		EXPECT_EQ(c.desc->get_price(), 200000);
		EXPECT_EQ(c.desc->get_maintenance(), 500);
		// 1900 * 12 = 22800 and 2999 * 12 = 35988, counted in months.
		EXPECT_EQ(c.desc->get_intro_date(), 22800);
		EXPECT_EQ(c.desc->get_retire_date(), 35988);
		EXPECT_EQ(c.desc->get_axle_load(), 9999);
		EXPECT_FALSE(c.desc->has_way());
		EXPECT_EQ(c.desc->get_way_desc(), nullptr);
	}
}

TEST_F(TunnelReader, UnknownVersionsAreFatalAndShortNodesRefused)
{
	pak_node_t unversioned(obj_tunnel);
	// This node has data but no version word, so it counts as version 0 and is fatal, unlike the
	// empty nodes above, which are accepted.
	unversioned.put_u16(5).put_fill(20);
	EXPECT_DEATH(read_nodes(dir, { std::move(unversioned) }), fatal_pattern("tunnel_reader_t::read_node()", "illegal version 0"));
	EXPECT_DEATH(read("future tunnel", pak_tunnel_fields_t(), 6), fatal_pattern("tunnel_reader_t::read_node()", "illegal version 6"));

	pak_node_t node(obj_tunnel);
	// A known version with too few bytes is not fatal: the node is skipped with a message and the
	// program goes on.
	node.put_version(5).put_fill(21);
	node.add_child(pak_text_node("short tunnel"));
	log_capture_t log;
	read_nodes(dir, { std::move(node) });
	EXPECT_EQ(tunnel_builder_t::get_desc("short tunnel"), nullptr);
	EXPECT_TRUE(log.contains("node ignored")) << log.text();
}

TEST_F(TunnelReader, ReadingIsLoggedAndOnlyTheTransportFieldsAreSummed)
{
	pak_tunnel_fields_t f = distinct_fields();
	log_capture_t log;
	read("summed tunnel", f, 5);
	// Stored months count from 0 and logged ones from 1, so 1940 * 12 + 2 prints as 3/1940.
	// Seasons, has_way and portals appear here but not in the sum below.
	EXPECT_TRUE(log.contains("version=5, waytype=1, price=60000, maintenance=900, topspeed=100, intro=3/1940, retire=1/2020, "
		"axle_load=15, has_way=1, seasons=1, b_portals=1")) << log.text();

	checksum_t expected;
	expected.input((uint16)(1940 * 12 + 2));
	expected.input((uint16)(2020 * 12));
	expected.input((sint32)900);
	expected.input((sint32)60000);
	expected.input((uint8)road_wt);
	expected.input((sint32)100);
	expected.input((uint16)15);
	expected.finish();
	// access() yields a pointer to the stored pointer, hence the double dereference below.
	checksum_t *const *stored = pakset_info_t::info.access("TUNsummed tunnel");
	ASSERT_NE(stored, nullptr);
	EXPECT_TRUE(**stored == expected);
}

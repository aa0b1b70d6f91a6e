/*
 * Loads ground objects from generated nodes and checks their fields, their checksum and the
 * registry they end up in. The speed decides the registry: objects with speed 0 go to groundobj_t,
 * moving ones to movingobj_t. Both registries are global, so the fixture clears them around each
 * test, and the tests can rely on exact counts.
 */
#include "descriptor/reader/groundobj_reader.h"

#include <gtest/gtest.h>

#include "descriptor/groundobj_desc.h"
#include "network/checksum.h"
#include "obj/groundobj.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/nature_fixture.h"
#include "support/pak_loading.h"
#include "vehicle/movingobj.h"

namespace {

class GroundobjReader : public ::testing::Test
{
protected:
	void SetUp() override { clear_nature_registries(); }
	void TearDown() override { clear_nature_registries(); }
};

} // namespace


TEST_F(GroundobjReader, FieldsAndTheRegistryChosenBySpeed)
{
	log_capture_t log;
	pak_groundobj_t rock;
	rock.name = "Rock";
	rock.climates = 0x0F;
	rock.chance = 5;
	rock.seasons = 2;
	rock.cost = -250;

	// Any non-zero byte allows trees on top.
	pak_node_t bird(obj_groundobj);
	// After the version come climates, chance, seasons, the trees byte, speed in km/h, waytype and
	// cost. That makes 2+2+2+1+1+2+2+4 = 16 bytes, the full size of a version 1 node.
	bird.put_version(1).put_u16(0x1FF).put_u16(9).put_u8(1).put_u8(7).put_u16(1).put_u16(16).put_s32(12345);
	bird.add_child(pak_text_node("Bird"));

	read_nodes({ pak_groundobj_node(rock), std::move(bird) });

	// One entry in each table shows that neither object was entered in both.
	ASSERT_EQ(groundobj_t::desc_table.get_count(), 1u);
	ASSERT_EQ(movingobj_t::desc_table.get_count(), 1u);
	const groundobj_desc_t *r = groundobj_t::desc_table.get("Rock");
	const groundobj_desc_t *b = movingobj_t::desc_table.get("Bird");
	ASSERT_NE(r, nullptr);
	ASSERT_NE(b, nullptr);

	EXPECT_EQ(r->get_climates(), 0x0Fu);
	EXPECT_EQ(r->get_chance(), 5);
	EXPECT_EQ(r->get_seasons(), 2);
	EXPECT_EQ(r->get_speed(), 0);
	EXPECT_FALSE(r->get_trees_on_top());
	EXPECT_EQ(r->get_waytype(), ignore_wt);
	EXPECT_EQ(r->get_cost(), -250);
	EXPECT_EQ(r->get_index(), 0);

	// 1 km/h is 12 internal units.
	EXPECT_EQ(b->get_speed(), 12);
	EXPECT_TRUE(b->get_trees_on_top());
	EXPECT_EQ(b->get_waytype(), air_wt);
	EXPECT_EQ(b->get_cost(), 12345);
	// The stored climates keep all bits of 0x1FF, while the allowed bits are cut down to the
	// climates that exist.
	EXPECT_EQ(b->get_allowed_climate_bits(), ALL_CLIMATES);
	EXPECT_EQ(b->get_climates(), 0x1FFu);

	// The log gives the speed in km/h as it stands in the node, so Bird shows 1 here although
	// get_speed() returns 12.
	EXPECT_TRUE(log.contains("version=1, climates=$F, seasons=2, chance=5, speed=0, ways=0, cost=-250, trees_on_top=0")) << log.text();
	EXPECT_TRUE(log.contains("version=1, climates=$1FF, seasons=1, chance=9, speed=1, ways=16, cost=12345, trees_on_top=1"));
}

TEST_F(GroundobjReader, WaytypeThatNamesNoWaytypeIsInvalid)
{
	pak_groundobj_t odd;
	odd.name = "Odd";
	odd.speed_kmh = 10;
	odd.waytype = 0x1234;
	// An unknown waytype does not refuse the object: it is registered all the same, here among the
	// moving ones because of its speed.
	read_nodes({ pak_groundobj_node(odd) });
	ASSERT_NE(movingobj_t::desc_table.get("Odd"), nullptr);
	EXPECT_EQ(movingobj_t::desc_table.get("Odd")->get_waytype(), invalid_wt);
}

TEST_F(GroundobjReader, OnlyVersionOneIsRead)
{
	// The versions just below and just above the supported one both end the program; they are not
	// skipped like a short node.
	for(uint16 version : { 0, 2 }) {
		SCOPED_TRACE(version);
		pak_groundobj_t spec;
		spec.name = "Other";
		spec.version = version;
		spec.climates = 1;
		EXPECT_DEATH(read_nodes({ pak_groundobj_node(spec) }),
			fatal_pattern("groundobj_reader_t::read_node()", "version " + std::to_string(version) + " not supported!"));
	}
}

TEST_F(GroundobjReader, ShortNodeIsRefused)
{
	log_capture_t log;
	pak_node_t short_node(obj_groundobj);
	// These are 2+2+2+1+1+2 = 10 bytes; waytype and cost are missing. The speed is 0, so the
	// object would have gone into the table that is checked below.
	short_node.put_version(1).put_u16(1).put_u16(1).put_u8(1).put_u8(0).put_u16(0);
	short_node.add_child(pak_text_node("Short"));
	read_nodes({ std::move(short_node) });
	EXPECT_EQ(groundobj_t::desc_table.get_count(), 0u);
	EXPECT_TRUE(log.contains("groundobj_reader_t::read_node() node of version 1 has 10 bytes, but needs 16"));
}

TEST_F(GroundobjReader, ChecksumFollowsTheFieldOrderAndWidths)
{
	pak_groundobj_t spec;
	spec.name = "Summed";
	spec.climates = 0x2C3;
	spec.chance = 0x4455;
	spec.seasons = 6;
	spec.trees_on_top = true;
	spec.speed_kmh = 40;
	spec.waytype = 0x103;
	spec.cost = -77;
	read_nodes({ pak_groundobj_node(spec) });

	// The order and the integer widths of these calls are part of the checksum. Climates and
	// waytype go in as their low byte only: 0x2C3 becomes 0xC3 and 0x103 becomes 0x03. The speed
	// goes in as internal units, 512 for 40 km/h.
	checksum_t expected;
	expected.input((uint8)0xC3);
	expected.input((uint16)0x4455);
	expected.input((uint8)6);
	expected.input((sint32)512);
	expected.input(true);
	expected.input((uint8)0x03);
	expected.input((sint32)-77);
	expected.finish();
	const checksum_t *stored = stored_checksum(obj_groundobj, "Summed");
	ASSERT_NE(stored, nullptr);
	EXPECT_TRUE(*stored == expected);
}

TEST_F(GroundobjReader, CompletionBuildsBothListsAndSucceeds)
{
	pak_groundobj_t deer;
	deer.name = "Deer";
	deer.speed_kmh = 5;
	read_nodes({ pak_groundobj_node(deer) });

	log_capture_t log;
	EXPECT_TRUE(groundobj_reader_t::the_instance.successfully_loaded());
	// Having no fixed objects is no error. Their list then holds a single null entry, whereas the
	// list of moving objects starts directly with Deer.
	EXPECT_TRUE(log.contains("No groundobj found - feature disabled"));
	ASSERT_EQ(groundobj_t::groundobj_typen.get_count(), 1u);
	EXPECT_EQ(groundobj_t::groundobj_typen[0], nullptr);
	ASSERT_EQ(movingobj_t::movingobj_typen.get_count(), 1u);
	EXPECT_STREQ(movingobj_t::movingobj_typen[0]->get_name(), "Deer");
}

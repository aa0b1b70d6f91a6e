/*
 * Writes roadsign nodes to a pak in a temporary folder, reads them back and compares the
 * descriptor found in roadsign_t::desc_table with the values written. sign() supplies one set of
 * numbers, and the tests vary version, flags, waytype or children. Since most signs here share one
 * name, loops call roadsign_t::reset() before the next read. Stored checksums are compared too,
 * and bad nodes must either end the program or leave nothing registered.
 */
#include "descriptor/reader/roadsign_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "descriptor/roadsign_desc.h"
#include "network/checksum.h"
#include "obj/roadsign.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "support/fatal_pattern.h"
#include "support/pak_loading.h"
#include "support/tempdir.h"

namespace {

class RoadsignReader : public ::testing::Test
{
protected:
	temp_dir_t dir;

	void SetUp() override
	{
		clear_pakset_info();
	}
	void TearDown() override
	{
		clear_pakset_info();
	}

	const roadsign_desc_t *read(const pak_roadsign_t &s)
	{
		read_pak_nodes(dir, { pak_roadsign_node(s) });
		return roadsign_t::desc_table.get(s.name);
	}
};

pak_roadsign_t sign(uint16 version, uint16 flags)
{
	pak_roadsign_t s;
	s.name = "Sign";
	s.version = version;
	s.min_speed = 50;
	s.price = 12300;
	s.flags = flags;
	// 6 is neither 14 nor 0, the offsets that older versions end up with, so a decoded offset can
	// be told from a default.
	s.offset_left = 6;
	s.waytype = track_wt;
	s.intro_date = 1960 * 12 + 2;
	s.retire_date = 2020 * 12;
	return s;
}


} // namespace


TEST_F(RoadsignReader, EveryVersionDecodesItsFieldsAndTheDefaultsOfTheOthers)
{
	const uint16 intro = 1960 * 12 + 2, retire = 2020 * 12;
	const uint16 d_intro = 1900 * 12, d_retire = 2999 * 12;
	// Version 2 starts to store the price, 3 the waytype and dates, 4 the left offset and 5 the
	// upper flag byte. Writing 0x108 as version 4 thus gives 0x108 & 0xFF = 8.
	struct {
		uint16 version;
		uint16 flags;
		sint32 price;
		uint16 stored_flags;
		sint8 offset_left;
		uint8 waytype;
		uint16 intro, retire;
	} cases[] = {
		{ 1, 8, 50000, 8, 14, road_wt, d_intro, d_retire },
		{ 2, 8, 12300, 8, 14, road_wt, d_intro, d_retire },
		{ 3, 8, 12300, 8, 14, track_wt, intro, retire },
		{ 4, 8, 12300, 8, 6, track_wt, intro, retire },
		// Only version 5 stores the high flag bits.
		{ 4, 0x108, 12300, 8, 6, track_wt, intro, retire },
		{ 5, 0x108, 12300, 0x108, 6, track_wt, intro, retire },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "version " << c.version << " flags " << c.flags);
		roadsign_t::reset();
		const roadsign_desc_t *d = read(sign(c.version, c.flags));
		ASSERT_NE(d, nullptr);
		// 50 km/h in internal units.
		EXPECT_EQ(d->get_min_speed(), 640);
		EXPECT_EQ(d->get_price(), c.price);
		EXPECT_EQ(d->get_flags(), c.stored_flags);
		EXPECT_EQ(d->get_offset_left(), c.offset_left);
		EXPECT_EQ(d->get_waytype(), (waytype_t)c.waytype);
		EXPECT_EQ(d->get_intro_date(), c.intro);
		EXPECT_EQ(d->get_retire_date(), c.retire);
		EXPECT_EQ(d->get_topspeed(), 0);
		EXPECT_EQ(d->get_maintenance(), 0);
		EXPECT_EQ(d->get_axle_load(), 9999);
	}
}


TEST_F(RoadsignReader, FlagBitsNameTheKinds)
{
	struct { uint16 flags; bool (roadsign_desc_t::*is)() const; } cases[] = {
		{ 1, &roadsign_desc_t::is_single_way },
		{ 2, &roadsign_desc_t::is_choose_sign },
		{ 4, &roadsign_desc_t::is_private_way },
		{ 8, &roadsign_desc_t::is_signal },
		{ 16, &roadsign_desc_t::is_pre_signal },
		{ 64, &roadsign_desc_t::is_longblock_signal },
		{ 128, &roadsign_desc_t::is_end_choose_signal },
		{ 256, &roadsign_desc_t::is_priority_signal },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.flags);
		roadsign_t::reset();
		const roadsign_desc_t *d = read(sign(5, c.flags));
		ASSERT_NE(d, nullptr);
		// Asks for all kinds with one flag set: the kind with that bit must answer true, the other
		// seven false.
		for(const auto &other : cases) {
			EXPECT_EQ((d->*other.is)(), other.flags == c.flags) << other.flags;
		}
	}
}


TEST_F(RoadsignReader, OldChooseAndPrivateWaySignsOnRoadsHaveNoLeftOffset)
{
	// Up to version 3 the default of 14 becomes 0 when the sign is on a road and has flag 2 or 4.
	// Version 4 stores the offset, so the 6 from sign() is kept even for flag 4 on a road.
	struct { uint16 version; uint16 flags; uint8 waytype; sint8 offset; } cases[] = {
		{ 3, 4, road_wt, 0 },
		{ 3, 2, road_wt, 0 },
		{ 3, 4, track_wt, 14 },
		{ 3, 1, road_wt, 14 },
		// Versions 1 and 2 are always on roads.
		{ 2, 4, track_wt, 0 },
		{ 1, 2, track_wt, 0 },
		{ 4, 4, road_wt, 6 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "version " << c.version << " flags " << c.flags);
		roadsign_t::reset();
		pak_roadsign_t s = sign(c.version, c.flags);
		s.waytype = c.waytype;
		const roadsign_desc_t *d = read(s);
		ASSERT_NE(d, nullptr);
		EXPECT_EQ(d->get_offset_left(), c.offset);
	}
}


TEST_F(RoadsignReader, UnknownVersionsAreFatalAndShortNodesRefused)
{
	for(uint16 version : { 0, 6 }) {
		SCOPED_TRACE(version);
		pak_node_t node(obj_roadsign);
		// Without put_version() the node starts with plain data and counts as version 0.
		if(version) {
			node.put_version(version);
		}
		node.put_fill(16, 1);
		node.add_child(pak_text_node("Sign"));
		// A death test runs its statement in a child process, so nothing read there is registered
		// in this one.
		EXPECT_DEATH(read_pak_nodes(dir, { std::move(node) }),
			fatal_pattern("roadsign_reader_t::read_node()", "version 0 not supported. File corrupt?"));
	}

	const pak_node_t full = pak_roadsign_node(sign(5, 8));
	pak_node_t cut(obj_roadsign);
	// The version word is intact and only the last byte is gone. Such a node is not fatal, but
	// neither descriptor nor checksum may remain.
	cut.put_bytes(full.get_payload().data(), full.get_payload().size() - 1);
	cut.add_child(pak_text_node("Sign"));
	read_pak_nodes(dir, { std::move(cut) });
	EXPECT_EQ(roadsign_t::desc_table.get("Sign"), nullptr);
	EXPECT_EQ(stored_checksum(obj_roadsign, "Sign"), nullptr);
}


TEST_F(RoadsignReader, ChecksumHasTheTransportFieldsFlagsAndMinimumSpeedButNotTheOffset)
{
	const roadsign_desc_t *d = read(sign(5, 0x108));
	ASSERT_NE(d, nullptr);
	const checksum_t *stored = stored_checksum(obj_roadsign, "Sign");
	ASSERT_NE(stored, nullptr);

	checksum_t expected;
	// Order and width of the inputs are part of the result: dates, maintenance 0, price, waytype,
	// top speed 0, axle load 9999, then flags and minimum speed, 640 for 50 km/h.
	expected.input((uint16)(1960 * 12 + 2));
	expected.input((uint16)(2020 * 12));
	expected.input((sint32)0);
	expected.input((sint32)12300);
	expected.input((uint8)track_wt);
	expected.input((sint32)0);
	expected.input((uint16)9999);
	expected.input((uint16)0x108);
	expected.input((uint16)640);
	expected.finish();
	EXPECT_EQ(*stored, expected);

	roadsign_t::reset();
	pak_roadsign_t moved = sign(5, 0x108);
	moved.offset_left = -3;
	read(moved);
	EXPECT_EQ(*stored_checksum(obj_roadsign, "Sign"), expected);
}


TEST_F(RoadsignReader, ImagesAndCursorAreTheSecondAndThirdChild)
{
	pak_roadsign_t s = sign(5, 1);
	s.images = empty_image_list(4);
	s.cursor = pak_skin_node(obj_cursor, "SignCursor", empty_image_list(2));
	const roadsign_desc_t *d = read(s);
	ASSERT_NE(d, nullptr);
	EXPECT_EQ(d->get_count(), 4);
	ASSERT_NE(d->get_cursor(), nullptr);
	EXPECT_EQ(d->get_cursor()->get_count(), 2);
	EXPECT_EQ(d->get_builder(), nullptr);

	roadsign_t::reset();
	// Without images and cursor the sign still loads, with count 0, NO_IMAGE and a null cursor.
	pak_roadsign_t bare = sign(5, 1);
	bare.name = "Bare";
	const roadsign_desc_t *b = read(bare);
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(b->get_count(), 0);
	EXPECT_EQ(b->get_image_id(0), NO_IMAGE);
	EXPECT_EQ(b->get_cursor(), nullptr);
}

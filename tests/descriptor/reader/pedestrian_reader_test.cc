/*
 * Feeds pedestrian nodes built in memory through the reader and checks the descriptors that come
 * out. The fixture clears the registries before and after each test, so that names do not carry
 * over from one test to the next, and kind() looks a descriptor up by name. The tests cover fields
 * and defaults by version, the image layouts of still and animated kinds, and what goes into the
 * checksum.
 */
#include "descriptor/reader/pedestrian_reader.h"

#include <gtest/gtest.h>

#include "descriptor/pedestrian_desc.h"
#include "network/checksum.h"
#include "support/log_capture.h"
#include "support/nature_fixture.h"
#include "support/pak_loading.h"
#include "vehicle/pedestrian.h"

namespace {

class PedestrianReader : public ::testing::Test
{
protected:
	void SetUp() override { clear_nature_registries(); }
	void TearDown() override { clear_nature_registries(); }

	static const pedestrian_desc_t *kind(const char *name) { return pedestrian_t::desc_table.get(name); }
};

} // namespace


TEST_F(PedestrianReader, VersionsAndDefaults)
{
	log_capture_t log;
	pak_pedestrian_t walker;
	walker.name = "Walker";
	walker.chance = 9;
	walker.steps_per_frame = 0;
	walker.offset = 33;

	pak_pedestrian_t old;
	old.name = "Old";
	// 300 does not fit into a byte, so this also shows that version 0 keeps the chance in 16 bits.
	old.version = 0;
	old.chance = 300;

	// Written before animation: only the chance.
	pak_node_t short_v1(obj_pedestrian);
	short_v1.put_version(1).put_u16(5);
	short_v1.add_child(pak_text_node("Short"));

	pak_node_t unknown(obj_pedestrian);
	// The 77 must not turn up as the chance: an unknown version is still registered under its
	// name, but with defaults, here chance 0 and offset 20.
	unknown.put_version(4).put_u16(77).put_u16(3).put_u16(40);
	unknown.add_child(pak_text_node("Future"));

	read_nodes({ pak_pedestrian_node(walker), pak_pedestrian_node(old), std::move(short_v1), std::move(unknown) });

	struct { const char *name; uint16 chance; uint16 steps; uint16 offset; } cases[] = {
		{ "Walker", 9, 0, 33 },
		{ "Old", 300, 0, 20 },
		{ "Short", 5, 0, 20 },
		{ "Future", 0, 0, 20 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const pedestrian_desc_t *desc = kind(c.name);
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(desc->get_chance(), c.chance);
		EXPECT_EQ(desc->get_steps_per_frame(), c.steps);
		EXPECT_EQ(desc->get_offset(), c.offset);
	}
	EXPECT_TRUE(log.contains("version=1, chance=9"));
	EXPECT_TRUE(log.contains("version=0, chance=300"));
}

TEST_F(PedestrianReader, StillKindsHaveAnImagePerDirectionAnimatedOnesFramesPerDirection)
{
	pak_pedestrian_t still;
	still.name = "Still";
	still.images.push_back(pixel_image(20));
	still.images.push_back(pixel_image(21));

	pak_pedestrian_t animated;
	animated.name = "Animated";
	animated.steps_per_frame = 64;
	// Three frames for direction 0 and one for direction 1. The count belongs to the direction, so
	// get_image(1, 1) is null although direction 0 has a frame 1.
	animated.frames.push_back({ pixel_image(30), pixel_image(31), pixel_image(32) });
	animated.frames.push_back({ pixel_image(40) });

	read_nodes({ pak_pedestrian_node(still), pak_pedestrian_node(animated) });

	const pedestrian_desc_t *s = kind("Still");
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(pixel_of(s->get_image(1)), 21);
	EXPECT_EQ(s->get_image(2), nullptr);
	EXPECT_EQ(s->get_image(0, 1), nullptr);
	EXPECT_EQ(s->get_frames(0), 0);

	const pedestrian_desc_t *a = kind("Animated");
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(a->get_frames(0), 3);
	EXPECT_EQ(a->get_frames(1), 1);
	EXPECT_EQ(a->get_frames(5), 0);
	EXPECT_EQ(pixel_of(a->get_image(0, 2)), 32);
	EXPECT_EQ(pixel_of(a->get_image(1, 0)), 40);
	EXPECT_EQ(a->get_image(1, 1), nullptr);
	EXPECT_EQ(a->get_image_id(7, 0), NO_IMAGE);
}

TEST_F(PedestrianReader, ChecksumHoldsTheChance)
{
	pak_pedestrian_t walker;
	walker.name = "Walker";
	walker.chance = 0xABCD;
	// The offset is stored but not fed to the checksum, which takes the chance alone.
	walker.offset = 99;
	read_nodes({ pak_pedestrian_node(walker) });

	checksum_t expected;
	expected.input((uint16)0xABCD);
	expected.finish();
	const checksum_t *stored = stored_checksum(obj_pedestrian, "Walker");
	ASSERT_NE(stored, nullptr);
	EXPECT_TRUE(*stored == expected);
}

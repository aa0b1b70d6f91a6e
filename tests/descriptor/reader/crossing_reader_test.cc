/*
 * Writes crossing nodes into pak files, loads them and checks which crossing crossing_logic_t then
 * offers, with its sound, its images and its checksum. Nodes start from one template, so a test
 * changes just the field it is about. The crossing lists, the checksum store and the sound tables
 * are global: the fixture clears the last two around each test, and a test that reads several
 * crossings resets crossing_logic_t between them. Bad input falls into three kinds: reported but
 * checksummed, ignored, and fatal.
 */
#include "descriptor/reader/crossing_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/crossing_logic.h"
#include "descriptor/crossing_desc.h"
#include "descriptor/sound_desc.h"
#include "network/checksum.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/pak_loading.h"
#include "support/sound_folder.h"
#include "support/tempdir.h"

namespace {

// Index of the pair list that holds road-track crossings; it has to follow the pair numbering of
// crossing_logic_t.
const int ROAD_TRACK = 8;

// Holds the folder the paks are written to and clears the sound tables as well, because some tests
// fill compatible_sound_id or load a wav file.
class CrossingReader : public ::testing::Test
{
protected:
	temp_dir_t dir;

	void SetUp() override
	{
		clear_pakset_info();
		sound_desc_t::reset();
	}
	void TearDown() override
	{
		clear_pakset_info();
		sound_desc_t::reset();
	}

	// Reads one crossing node; the registered road-track crossing or null.
	const crossing_desc_t *read(const pak_crossing_t &c)
	{
		// Only the first entry of the list is returned. A second read in one test therefore needs
		// crossing_logic_t::reset() first, or it could get the earlier crossing back.
		read_pak_nodes(dir, { pak_crossing_node(c) });
		const minivec_tpl<const crossing_desc_t *> &list = crossing_logic_t::get_list(ROAD_TRACK);
		return list.empty() ? nullptr : list[0];
	}
};

// The template node. Its two waytypes, speeds, animation times and dates differ pairwise, so a
// reader that swaps a pair is noticed.
pak_crossing_t level_crossing(uint16 version)
{
	pak_crossing_t c;
	c.name = "RoadRail";
	c.version = version;
	c.waytype1 = road_wt;
	c.waytype2 = track_wt;
	c.maxspeed1 = 50;
	c.maxspeed2 = 120;
	c.open_animation_time = 800;
	c.closed_animation_time = 1500;
	c.sound = 200;
	c.intro_date = 1950 * 12;
	c.retire_date = 2010 * 12 + 5;
	return c;
}


} // namespace


TEST_F(CrossingReader, VersionsOneAndTwoDecodeTheTabledFields)
{
	struct {
		uint16 version;
		uint16 intro, retire;
	} cases[] = {
		// Version 1 has no dates: always available.
		{ 1, 0, 65535 },
		{ 2, 1950 * 12, 2010 * 12 + 5 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.version);
		// Both versions carry the same name and waytypes, so the list is emptied before each read.
		crossing_logic_t::reset();
		const crossing_desc_t *desc = read(level_crossing(c.version));
		ASSERT_NE(desc, nullptr);
		EXPECT_STREQ(desc->get_name(), "RoadRail");
		EXPECT_EQ(desc->get_waytype(0), road_wt);
		EXPECT_EQ(desc->get_waytype(1), track_wt);
		EXPECT_EQ(desc->get_maxspeed(0), 50);
		EXPECT_EQ(desc->get_maxspeed(1), 120);
		EXPECT_EQ(desc->get_open_animation_time(), 800u);
		EXPECT_EQ(desc->get_closed_animation_time(), 1500u);
		// Values above the old system sounds stay; as a signed byte 200 is
		// no sound.
		EXPECT_EQ(desc->get_sound(), (sint8)200);
		EXPECT_EQ(desc->get_intro_date(), c.intro);
		EXPECT_EQ(desc->get_retire_date(), c.retire);
		// Month 1 and the year 3000 lie outside the version 2 dates of 23400 to 24125, but inside
		// 0 to 65535. The && alone would be content if just one of the two were refused.
		EXPECT_EQ(desc->is_available(1) && desc->is_available(3000 * 12), c.version == 1);
	}
}


TEST_F(CrossingReader, OldSystemSoundNumbersAreMappedThroughTheCompatibleSounds)
{
	sound_desc_t::compatible_sound_id[0] = 7;
	sound_desc_t::compatible_sound_id[3] = 9;
	// Bytes 0 to 16 count as old system sounds and 17 is the first one kept as it is. Byte 16 ends
	// at entry 0 just as byte 0 does, giving 7, and 255 read as a signed byte is -1, no sound.
	struct { uint8 byte; sint8 sound; } cases[] = { { 3, 9 }, { 16, 7 }, { 0, 7 }, { 17, 17 }, { 255, -1 } };
	for(const auto &c : cases) {
		SCOPED_TRACE((int)c.byte);
		crossing_logic_t::reset();
		pak_crossing_t node = level_crossing(2);
		node.sound = c.byte;
		const crossing_desc_t *desc = read(node);
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(desc->get_sound(), c.sound);
	}
}


TEST_F(CrossingReader, SoundNamedInTheNodeGetsThatFilesSample)
{
	sound_folder_t sounds;
	sounds.add_wav("gong.wav");
	pak_crossing_t node = level_crossing(2);
	node.sound_name = "gong.wav";
	const crossing_desc_t *desc = read(node);
	ASSERT_NE(desc, nullptr);
	// Without this check the next comparison could pass with both sides at -1, when neither found
	// the sound.
	EXPECT_GE(desc->get_sound(), 0);
	EXPECT_EQ(desc->get_sound(), sound_desc_t::get_sound_id("gong.wav"));
	// The dates behind the name are read from behind it.
	EXPECT_EQ(desc->get_intro_date(), 1950 * 12);
	EXPECT_EQ(desc->get_retire_date(), 2010 * 12 + 5);
}


TEST_F(CrossingReader, OldNodesAreReportedChecksummedAndNeverOffered)
{
	log_capture_t log;
	read(level_crossing(0));
	EXPECT_TRUE(log.contains("crossing_reader_t::read_node()"));
	EXPECT_TRUE(log.contains("Old version of crossings cannot be used!"));
	// Every pair list is searched, since looking at the road-track list alone would miss a
	// crossing filed under another pair.
	for(int i = 0; i < crossing_logic_t::PAIR_COUNT; i++) {
		EXPECT_TRUE(crossing_logic_t::get_list(i).empty()) << i;
	}
	EXPECT_EQ(crossing_logic_t::get_crossing(road_wt, track_wt, 50, 120, 0), nullptr);
	// The checksum is stored although the crossing cannot be used.
	EXPECT_NE(stored_checksum(obj_crossing, "RoadRail"), nullptr);
}


TEST_F(CrossingReader, NewerVersionsAreFatal)
{
	pak_crossing_t node = level_crossing(2);
	pak_node_t bytes = pak_crossing_node(node);
	pak_node_t v3(obj_crossing);
	v3.put_version(3);
	// Copies a version 2 payload without its first two bytes, the version word, so that version 3
	// is the only thing wrong with the payload.
	v3.put_bytes(bytes.get_payload().data() + 2, bytes.get_payload().size() - 2);
	// The statement runs in a child process, so the abort ends neither this test program nor
	// changes its registries.
	EXPECT_DEATH(read_pak_nodes(dir, { std::move(v3) }), fatal_pattern("crossing_reader_t::read_node()", "Invalid version 3"));
}


TEST_F(CrossingReader, TruncatedNodesAreRefused)
{
	pak_crossing_t named = level_crossing(2);
	named.sound_name = "gong.wav";
	// The cut is the number of bytes taken off the end. For the named sound, 7 bytes are the two
	// 16-bit dates and three bytes of the name before them.
	struct { const char *what; pak_crossing_t node; size_t cut; } cases[] = {
		{ "fixed fields", level_crossing(1), 3 },
		{ "dates", level_crossing(2), 1 },
		// Leaves the length byte and part of the name.
		{ "sound name", named, 7 },
		{ "old layout", level_crossing(0), 1 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		crossing_logic_t::reset();
		// All rows share the name "RoadRail", so a checksum left by one row would make the check
		// of the next one fail.
		clear_pakset_info();
		const pak_node_t full = pak_crossing_node(c.node);
		pak_node_t cut(obj_crossing);
		cut.put_bytes(full.get_payload().data(), full.get_payload().size() - c.cut);
		// The children are kept complete, so the shortened payload is the only reason for the
		// refusal.
		for(const pak_node_t &child : full.get_children()) {
			cut.add_child(child);
		}
		log_capture_t log;
		read_pak_nodes(dir, { std::move(cut) });
		EXPECT_TRUE(crossing_logic_t::get_list(ROAD_TRACK).empty());
		// In contrast to a complete node of the old version, a truncated one leaves no checksum
		// either.
		EXPECT_EQ(stored_checksum(obj_crossing, "RoadRail"), nullptr);
		EXPECT_TRUE(log.contains("node ignored"));
	}
}


TEST_F(CrossingReader, ChecksumFollowsTheFieldOrder)
{
	read(level_crossing(2));
	const checksum_t *stored = stored_checksum(obj_crossing, "RoadRail");
	ASSERT_NE(stored, nullptr);

	// The closed animation time goes in before the open one. The casts choose the overload of
	// input() and with it the width that is summed, so they matter as much as the order.
	checksum_t expected;
	expected.input((sint32)road_wt);
	expected.input((sint32)track_wt);
	expected.input((uint32)1500);
	expected.input((uint32)800);
	expected.input((sint32)50);
	expected.input((sint32)120);
	expected.input((uint16)(1950 * 12));
	expected.input((uint16)(2010 * 12 + 5));
	expected.finish();
	EXPECT_EQ(*stored, expected);

	// The sound is not part of it.
	clear_pakset_info();
	// The same name is read again, so both stores are emptied and the checksum is looked up anew
	// instead of going through the earlier pointer.
	crossing_logic_t::reset();
	pak_crossing_t other = level_crossing(2);
	other.sound = 3;
	read(other);
	ASSERT_NE(stored_checksum(obj_crossing, "RoadRail"), nullptr);
	EXPECT_EQ(*stored_checksum(obj_crossing, "RoadRail"), expected);
}


TEST_F(CrossingReader, ImageListsAreFoundByStateSideAndOrientation)
{
	pak_crossing_t node = level_crossing(2);
	// List k holds k + 1 images, so that each is told apart by its count.
	for(int k = 0; k < 8; k++) {
		node.image_lists.push_back(empty_image_list(k + 1));
	}
	const crossing_desc_t *desc = read(node);
	ASSERT_NE(desc, nullptr);
	// The list number is orientation, plus 2 for front, plus 4 for closed. Closed front with
	// orientation 1 is list 7 and so has 8 images, which is 7 + o.
	for(uint8 o = 0; o < 2; o++) {
		SCOPED_TRACE((int)o);
		ASSERT_NE(desc->get_open_back_images(o), nullptr);
		EXPECT_EQ(desc->get_open_back_images(o)->get_count(), 1 + o);
		EXPECT_EQ(desc->get_open_front_images(o)->get_count(), 3 + o);
		EXPECT_EQ(desc->get_closed_back_images(o)->get_count(), 5 + o);
		EXPECT_EQ(desc->get_closed_front_images(o)->get_count(), 7 + o);
	}

	// A crossing without images has no lists.
	crossing_logic_t::reset();
	pak_crossing_t bare = level_crossing(2);
	bare.name = "Bare";
	const crossing_desc_t *plain = read(bare);
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(plain->get_closed_front_images(1), nullptr);
}

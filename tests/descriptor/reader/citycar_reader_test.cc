/*
 * Builds city car nodes in memory, feeds them through the reader and checks the descriptor that
 * ends up in private_car_t::desc_table, along with the log text and the stored checksum. The tests
 * share that global table and the checksum store, so the fixture empties both ends of every test.
 * Speed words count sixteenths of a km/h, while the descriptor holds internal units of 12.8 to the
 * km/h, and most expected speeds follow from that conversion.
 */
#include "descriptor/reader/citycar_reader.h"

#include <string>

#include <gtest/gtest.h>

#include "descriptor/citycar_desc.h"
#include "network/checksum.h"
#include "support/log_capture.h"
#include "support/nature_fixture.h"
#include "support/pak_loading.h"
#include "vehicle/private_car.h"

namespace {

// The text is matched against the captured log to count warnings, so it has to stay identical to
// the reader's wording.
const char *const SPEED_WARNING = "citycar must have minimum speed => changed to 1.25 km/h!";

// Clears before a test so that it starts with empty tables, and after it so that its cars do not
// reach tests of other fixtures.
class CitycarReader : public ::testing::Test
{
protected:
	void SetUp() override { clear_nature_registries(); }
	void TearDown() override { clear_nature_registries(); }

	// Gives null for a car that was not registered, which is why the tests assert on the result
	// before using it.
	static const citycar_desc_t *car(const char *name) { return private_car_t::desc_table.get(name); }
};

} // namespace


TEST_F(CitycarReader, SpeedCountsWholeKilometresPerHourAndIsAtLeastTheMinimum)
{
	// The word is divided by 16 to whole km/h first and only then converted: 47 / 16 = 2 km/h, and
	// 2 * 12.8 = 25.6 is cut to 25. The minimum of 16 units is 1.25 km/h, so 1 km/h (12 units) is
	// raised. The largest word gives 4095 km/h, or 52416 units, which still fits 16 bits.
	struct { uint16 version; uint16 word; uint16 speed; bool warned; } cases[] = {
		{ 2, 16, 16, true },        // 1 km/h = 12 units, raised
		{ 2, 32, 25, false },       // 2 km/h
		{ 2, 47, 25, false },       // the fraction of a km/h is dropped
		{ 2, 0, 16, true },
		{ 1, 21 * 16, 268, false }, // 21 km/h: 268.8 cut to 268
		{ 2, 80 * 16, 1024, false },
		{ 2, 0xFFFF, 52416, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.word);
		// All rows use the name "Car", so the car of the previous row must go before the next one
		// is read.
		clear_nature_registries();
		log_capture_t log;
		pak_citycar_t spec;
		spec.name = "Car";
		spec.version = c.version;
		spec.speed_word = c.word;
		read_nodes({ pak_citycar_node(spec) });
		ASSERT_NE(car("Car"), nullptr);
		EXPECT_EQ(car("Car")->get_speed(), c.speed);
		// Counting instead of searching also catches a warning that is given twice.
		EXPECT_EQ(log.count(SPEED_WARNING), c.warned ? 1 : 0);
		EXPECT_TRUE(log.contains("citycar_reader_t::read_node()"));
	}
}

TEST_F(CitycarReader, VersionsGiveTheirDatesAndOldNodesTheDefaults)
{
	// Version 1 packs year and month into one word each.
	pak_node_t v1(obj_citycar);
	// The year sits above the lowest four bits and the month within them; the descriptor turns
	// this into months, 1951 * 12 + 5 = 23417. That is the same month the version 2 node below
	// stores directly.
	v1.put_version(1).put_u16(7).put_u16(50 * 16).put_u16((1951 << 4) | 5).put_u16((2010 << 4) | 11);
	v1.add_child(pak_text_node("Packed")).add_child(pak_text_node("")).add_child(pak_imagelist_node({}));

	pak_citycar_t v2;
	v2.name = "Months";
	v2.intro_month = 23417;
	v2.retire_month = 24131;

	pak_node_t v0(obj_citycar);
	// A first word without the top bit is not a version, so 300 marks this as the oldest layout
	// and is itself the chance.
	v0.put_u16(300);
	v0.add_child(pak_text_node("Old"));

	pak_node_t unknown(obj_citycar);
	// The fill bytes would give a speed word of 0x1111 if they were read as fields; the expected
	// default speed shows that they are not.
	unknown.put_version(9).put_fill(8, 0x11);
	unknown.add_child(pak_text_node("Future"));

	read_nodes({ std::move(v1), pak_citycar_node(v2), std::move(v0), std::move(unknown) });

	// The defaults are 80 km/h (1024 units), 1900 * 12 = 22800 and 2999 * 12 = 35988.
	struct { const char *name; uint16 chance; uint16 speed; uint16 intro; uint16 retire; } cases[] = {
		{ "Packed", 7, 640, 1951 * 12 + 5, 2010 * 12 + 11 },
		{ "Months", 100, 1024, 23417, 24131 },
		{ "Old", 300, 1024, 22800, 35988 },
		// The whole first word is the chance, version bit and all.
		{ "Future", 0x8009, 1024, 22800, 35988 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const citycar_desc_t *desc = car(c.name);
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(desc->get_chance(), c.chance);
		EXPECT_EQ(desc->get_speed(), c.speed);
		EXPECT_EQ(desc->get_intro_date(), c.intro);
		EXPECT_EQ(desc->get_retire_date(), c.retire);
	}
}

TEST_F(CitycarReader, LogLineShowsKilometresPerHourAndCalendarDates)
{
	log_capture_t log;
	pak_citycar_t spec;
	spec.name = "Car";
	spec.chance = 42;
	spec.speed_word = 50 * 16;
	spec.intro_month = pak_month(1951, 6);
	spec.retire_month = pak_month(1999, 12);
	read_nodes({ pak_citycar_node(spec) });
	// The log turns stored values back into readable ones: 640 internal units appear as 50 km/h
	// and month counts as month/year.
	EXPECT_TRUE(log.contains("version=2, speed=50, chance=42, intro=6/1951, retire=12/1999")) << log.text();
}

TEST_F(CitycarReader, ImagesByDirectionWithoutFallback)
{
	pak_citycar_t spec;
	spec.name = "Car";
	// South, west and south-west only.
	spec.images.push_back(pixel_image(10));
	spec.images.push_back(pixel_image(11));
	spec.images.push_back(pixel_image(12));
	read_nodes({ pak_citycar_node(spec) });

	const citycar_desc_t *desc = car("Car");
	ASSERT_NE(desc, nullptr);
	// The image index is the direction: 0 is south, 1 west, 2 south-west. Distinct pixel values
	// prove that the list order is kept.
	EXPECT_EQ(pixel_of(desc->get_image(0)), 10);
	EXPECT_EQ(pixel_of(desc->get_image(2)), 12);
	EXPECT_NE(desc->get_image_id(1), NO_IMAGE);
	// North is the opposite of south, but has no image of its own.
	EXPECT_EQ(desc->get_image(4), nullptr);
	EXPECT_EQ(desc->get_image_id(4), NO_IMAGE);
	// An index far beyond the list gives NO_IMAGE too.
	EXPECT_EQ(desc->get_image_id(200), NO_IMAGE);
}

TEST_F(CitycarReader, ChecksumFeedsDatesChanceAndSpeedInThisOrder)
{
	pak_citycar_t spec;
	spec.name = "Summed";
	spec.chance = 0x1234;
	spec.speed_word = 100 * 16;
	spec.intro_month = 0x5A5A;
	spec.retire_month = 0x6B6B;
	read_nodes({ pak_citycar_node(spec) });

	// The speed goes in as converted units, 100 * 12.8 = 1280, not as the raw word 1600. Four
	// different values make a swapped order show up as another checksum.
	checksum_t expected;
	expected.input((uint16)0x5A5A);
	expected.input((uint16)0x6B6B);
	expected.input((uint16)0x1234);
	expected.input((uint16)1280);
	expected.finish();
	const checksum_t *stored = stored_checksum(obj_citycar, "Summed");
	ASSERT_NE(stored, nullptr);
	EXPECT_TRUE(*stored == expected);
}

TEST_F(CitycarReader, ShortOrNamelessNodesAreRefused)
{
	log_capture_t log;
	pak_node_t short_node(obj_citycar);
	// Version word, chance and speed make 6 bytes; version 2 needs two dates more, five words or
	// 10 bytes.
	short_node.put_version(2).put_u16(1).put_u16(2);
	short_node.add_child(pak_text_node("Short"));

	pak_node_t nameless(obj_citycar);
	nameless.put_u16(5);

	pak_citycar_t good;
	good.name = "Good";
	// The good node comes last to show that a refused node does not stop the ones behind it.
	read_nodes({ std::move(short_node), std::move(nameless), pak_citycar_node(good) });

	EXPECT_EQ(private_car_t::desc_table.get_count(), 1u);
	EXPECT_NE(car("Good"), nullptr);
	EXPECT_TRUE(log.contains("citycar_reader_t::read_node() node of version 2 has 6 bytes, but needs 10"));
	EXPECT_TRUE(log.contains("citycar without a name ignored"));
}

/*
 * Tests three-dimensional map positions: their text, quarter turns, the directions along a list of
 * positions, and the savegame record. The value tests walk tables of literal cases, and route()
 * builds the lists of positions they need. The record tests share a fixture with a temporary
 * directory, because writing and reading go through real files of a chosen version. Heights loaded
 * from old versions depend on the global env_t::pak_height_conversion_factor, so the loading tests
 * set it before reading and the fixture puts it back.
 */
#include "dataobj/koord3d.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "kelversion.h"
#include "support/fatal_pattern.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"

namespace {

koord3d_vector_t route(std::initializer_list<koord3d> points)
{
	koord3d_vector_t v;
	for(const koord3d &k : points) {
		v.append(k);
	}
	return v;
}

}


TEST(Koord3d, PackedAndTextForms)
{
	// Two 16-bit coordinates and an 8-bit height fill 5 bytes only without padding; ordinary
	// alignment would round this up to 6.
	EXPECT_EQ(sizeof(koord3d), 5u);
	// Only -1 in all three values gives the invalid text; (-1,-1,3) still prints as numbers.
	const struct { koord3d k; const char *str, *fullstr; } cases[] = {
		{ koord3d(-1, -1, 3), "-1,-1,3", "(-1,-1,3)" },
		{ koord3d(-1, -1, -1), "koord3d invalid", "koord3d invalid" },
		{ koord3d(10, 20, -128), "10,20,-128", "(10,20,-128)" },
	};
	for(const auto &c : cases) {
		EXPECT_STREQ(c.k.get_str(), c.str);
		EXPECT_STREQ(c.k.get_fullstr(), c.fullstr);
	}
	EXPECT_EQ(koord3d::invalid, koord3d(-1, -1, -1));
}


TEST(Koord3d, QuarterTurn)
{
	// A turn maps (x, y) to (y_size - y, x) and keeps z: with 100, (3, 5) becomes (100 - 5, 3) =
	// (95, 3). So y_size is the largest y, not the number of rows: with 63, y = 63 lands on x = 0.
	const struct { koord3d from, to; sint16 y_size; } cases[] = {
		{ koord3d(3, 5, 2), koord3d(95, 3, 2), 100 },
		{ koord3d(0, 0, -4), koord3d(63, 0, -4), 63 },
		{ koord3d(10, 63, 0), koord3d(0, 10, 0), 63 },
		// "No position" stays "no position".
		{ koord3d::invalid, koord3d::invalid, 100 },
	};
	for(const auto &c : cases) {
		koord3d k = c.from;
		k.rotate90(c.y_size);
		EXPECT_EQ(k, c.to) << c.from.get_str();
	}
	// Four turns of a square map lead back.
	koord3d k(7, 2, 1);
	// With 31 the position runs (7,2), (29,7), (24,29), (2,24) and back to (7,2).
	for(int i = 0; i < 4; i++) {
		k.rotate90(31);
	}
	EXPECT_EQ(k, koord3d(7, 2, 1));

	koord3d_vector_t v = route({ koord3d(3, 5, 2), koord3d(1, 1, 0) });
	v.rotate90(100);
	EXPECT_EQ(v[0], koord3d(95, 3, 2));
	EXPECT_EQ(v[1], koord3d(99, 1, 0));
}


TEST(Koord3dVector, DirectionsAlongARoute)
{
	// A route going east, then north; one step jumps two tiles (a bridge end).
	const koord3d_vector_t v = route({
		koord3d(0, 5, 0), koord3d(1, 5, 0), koord3d(2, 5, 1), koord3d(2, 4, 1), koord3d(2, 2, 1), koord3d(3, 1, 0)
	});
	// ribi joins the directions to the previous and the next point, while short_ribi keeps only
	// those to points one tile away. At index 4, (2,2), the previous point (2,4) lies south and
	// the next one (3,1) northeast: ribi holds both, short_ribi neither.
	const struct { uint8 ribi, short_ribi; } expected[] = {
		{ ribi_t::east, ribi_t::east },
		{ ribi_t::eastwest, ribi_t::eastwest },
		{ ribi_t::northwest, ribi_t::northwest },    // z is ignored
		{ ribi_t::northsouth, ribi_t::south },        // the next point lies two tiles away
		{ ribi_t::northeast | ribi_t::south, ribi_t::none },  // and the diagonal is no neighbour
		{ ribi_t::southwest, ribi_t::none },
	};
	for(uint32 i = 0; i < v.get_count(); i++) {
		EXPECT_EQ(v.get_ribi(i), expected[i].ribi) << i;
		EXPECT_EQ(v.get_short_ribi(i), expected[i].short_ribi) << i;
	}

	// A single point has neither a previous nor a next point, so no direction is set.
	const koord3d_vector_t one = route({ koord3d(4, 4, 0) });
	EXPECT_EQ(one.get_ribi(0), 0);
	EXPECT_EQ(one.get_short_ribi(0), 0);
	const koord3d_vector_t apart = route({ koord3d(0, 0, 0), koord3d(2, 0, 0), koord3d(2, 2, 0) });
	EXPECT_EQ(apart.get_short_ribi(1), 0);
	EXPECT_EQ(apart.get_ribi(1), ribi_t::southwest);

	// Points at opposite ends of the coordinate range do not wrap around.
	const koord3d_vector_t wide = route({ koord3d(-30000, 0, 0), koord3d(30000, 0, 0) });
	// The x difference is 60000; cut to 16 bits it would be -5536 and point west.
	EXPECT_EQ(wide.get_ribi(0), ribi_t::east);

	// The call runs in a child process, so the fatal error does not end the test program.
	EXPECT_DEATH(one.get_ribi(1), "index out of bounds: 1 not in 0..0");
}


namespace {

class Koord3dRecordTest : public ::testing::Test
{
protected:
	temp_dir_t tmp;
	// googletest builds a new fixture for each test before its body runs, so this holds the factor
	// from before the test changed it.
	uint8 old_factor = env_t::pak_height_conversion_factor;

	void TearDown() override { env_t::pak_height_conversion_factor = old_factor; }

	// The bytes a binary file of that version holds after its header.
	std::string binary_record(const char *version, const std::function<void(loadsave_t &)> &write)
	{
		// The header's length is not assumed: a file with nothing written after the header
		// supplies it, and cutting that many bytes off the second file leaves the record.
		const std::string empty = tmp.file("empty.sve"), one = tmp.file("one.sve");
		write_then_read(empty, loadsave_t::binary, version, [](loadsave_t &) {}, [](loadsave_t &) {});
		write_then_read(one, loadsave_t::binary, version, write, [](loadsave_t &) {});
		const std::string header = temp_dir_t::read(empty), with = temp_dir_t::read(one);
		EXPECT_EQ(with.substr(0, header.size()), header);
		// substr throws when it starts past the end, so a file shorter than the header yields an
		// empty string instead.
		return with.size() >= header.size() ? with.substr(header.size()) : std::string();
	}
};

}


// Each position is written by this program as a file of the given version and
// read back; older files scale the height by the pakset's factor, except for
// positions marked invalid by x or y.
TEST_F(Koord3dRecordTest, RoundTripAtCurrentAndOldVersions)
{
	// At 0.112.6 with factor 2, z = 5 loads as 10, and 100 becomes 200, which is -56 in a sint8.
	// At 0.99.4, z = 7 is stored as 7 * 16 = 112, read as level 7 and then doubled to 14.
	const struct { const char *version; uint8 factor; koord3d saved, loaded; } cases[] = {
		{ KEL_SAVEGAME_VER_STR, 2, koord3d(3, 4, 5), koord3d(3, 4, 5) },
		{ KEL_SAVEGAME_VER_STR, 2, koord3d(-300, 32767, -128), koord3d(-300, 32767, -128) },
		{ "0.112.7", 2, koord3d(3, 4, 5), koord3d(3, 4, 5) },
		{ "0.112.6", 1, koord3d(3, 4, 5), koord3d(3, 4, 5) },
		{ "0.112.6", 2, koord3d(3, 4, 5), koord3d(3, 4, 10) },
		{ "0.112.6", 2, koord3d(3, 4, 100), koord3d(3, 4, -56) },  // 8-bit arithmetic
		{ "0.112.6", 2, koord3d::invalid, koord3d::invalid },
		{ "0.112.6", 2, koord3d(-1, 4, 3), koord3d(-1, 4, 3) },
		{ "0.112.6", 2, koord3d(4, -1, 3), koord3d(4, -1, 3) },
		{ "0.99.5", 2, koord3d(3, 4, -5), koord3d(3, 4, -10) },
		{ "0.99.4", 1, koord3d(3, 4, 5), koord3d(3, 4, 5) },
		{ "0.99.4", 1, koord3d(3, 4, -3), koord3d(3, 4, -3) },
		{ "0.99.4", 1, koord3d(3, 4, -1), koord3d(3, 4, -1) },
		{ "0.99.4", 2, koord3d(3, 4, 7), koord3d(3, 4, 14) },
		{ "0.99.4", 2, koord3d::invalid, koord3d::invalid },
	};
	int n = 0;
	for(const auto &c : cases) {
		for(int mode : { loadsave_t::binary, loadsave_t::xml }) {
			env_t::pak_height_conversion_factor = c.factor;
			write_then_read(tmp.file("p" + std::to_string(n++) + ".sve"), mode, c.version,
				[&](loadsave_t &f) {
					koord3d k = c.saved;
					k.rdwr(&f);
					// Saving must leave the position itself unchanged, even where the file holds a
					// converted height.
					EXPECT_EQ(k, c.saved);
				},
				[&](loadsave_t &f) {
					// No expected position contains 77, so a value that loading failed to fill
					// would show.
					koord3d k(77, 77, 77);
					k.rdwr(&f);
					EXPECT_EQ(k, c.loaded) << c.version << " factor " << (int)c.factor << " mode " << mode << ": "
						<< c.saved.get_str();
				});
		}
	}
}


// Old heights as they lie in such files: 16 per level, rounded towards zero.
TEST_F(Koord3dRecordTest, ReadsStoredHeightsOfVersion99004)
{
	// 40 / 16 is cut to 2, and 48 with factor 2 gives 3 * 2 = 6. Stored -1 is the exception:
	// dividing would give 0, but it stays -1.
	const struct { sint16 stored; uint8 factor; sint8 z; } cases[] = {
		{ 48, 1, 3 }, { 48, 2, 6 }, { 40, 1, 2 }, { -40, 1, -2 }, { -1, 1, -1 }, { 15, 1, 0 }, { -16, 1, -1 },
	};
	for(const auto &c : cases) {
		env_t::pak_height_conversion_factor = c.factor;
		write_then_read(tmp.file("h.sve"), loadsave_t::binary, "0.99.4",
			[&](loadsave_t &f) {
				// Three raw shorts are written because koord3d stores whole levels here, which
				// cannot produce a height such as 40.
				sint16 x = 10, y = 11, h = c.stored;
				f.rdwr_short(x);
				f.rdwr_short(y);
				f.rdwr_short(h);
			},
			[&](loadsave_t &f) {
				koord3d k;
				k.rdwr(&f);
				EXPECT_EQ(k, koord3d(10, 11, c.z)) << c.stored << " factor " << (int)c.factor;
			});
	}
}


TEST_F(Koord3dRecordTest, BinaryLayout)
{
	EXPECT_EQ(binary_record(KEL_SAVEGAME_VER_STR, [](loadsave_t &f) { koord3d(0x0102, -2, -3).rdwr(&f); }),
		std::string("\x02\x01\xFE\xFF\xFD", 5));
	// Height 3 takes two bytes here, 3 * 16 = 0x30. The explicit length 6 is needed because the
	// string would otherwise end at the first zero byte.
	EXPECT_EQ(binary_record("0.99.4", [](loadsave_t &f) { koord3d(1, 2, 3).rdwr(&f); }),
		std::string("\x01\x00\x02\x00\x30\x00", 6));
}

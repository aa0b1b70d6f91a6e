/*
 * Tests two-dimensional map positions: their text, random choice, arithmetic and savegame record.
 * The random choice is checked against a std::mt19937 started from the same seed, the record by a
 * round trip through real files in several modes and then byte by byte in a binary file.
 */
#include "dataobj/koord.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "dataobj/loadsave.h"
#include "kelversion.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "utils/kelrandom.h"

TEST(Koord, TextForms)
{
	// Both values must be -1 for the invalid text; a single -1 prints as a number.
	const struct { koord k; const char *str, *fullstr; } cases[] = {
		{ koord(-1, 5), "-1,5", "(-1,5)" },
		{ koord(-1, -1), "koord invalid", "koord invalid" },
		{ koord(5, -1), "5,-1", "(5,-1)" },
		{ koord(0, 0), "0,0", "(0,0)" },
		{ koord(-32768, 32767), "-32768,32767", "(-32768,32767)" },
	};
	for(const auto &c : cases) {
		EXPECT_STREQ(c.k.get_str(), c.str);
		EXPECT_STREQ(c.k.get_fullstr(), c.fullstr);
	}
	// Each form has its own buffer, overwritten by its next call.
	const char *a = koord(1, 2).get_str();
	const char *full = koord(3, 4).get_fullstr();
	// Called only to overwrite the buffer that a points into; full must keep its text.
	koord(7, 8).get_str();
	EXPECT_STREQ(a, "7,8");
	EXPECT_STREQ(full, "(3,4)");
}


TEST(Koord, RandomTileDrawsXFirst)
{
	setkelrand(77, 0xFFFFFFFF);
	const koord k = koord::koord_random(100, 7);
	std::mt19937 reference(77);
	// The two draws are separate statements because the order in which function arguments are
	// evaluated is not fixed; the first draw has to be x.
	const uint32 x = (uint32)reference() % 100;
	const uint32 y = (uint32)reference() % 7;
	EXPECT_EQ(k, koord((sint16)x, (sint16)y));
	// A range of 1 draws nothing.
	const uint32 seed = get_random_seed();
	// The only possible result is (0, 0), and an unchanged seed shows that the generator did not
	// advance, which would shift later draws.
	EXPECT_EQ(koord::koord_random(1, 1), koord(0, 0));
	EXPECT_EQ(get_random_seed(), seed);
}


TEST(Koord, Arithmetic)
{
	koord a(3, -4);
	a += koord(1, 1);
	EXPECT_EQ(a, koord(4, -3));
	a -= koord(10, 10);
	EXPECT_EQ(a, koord(-6, -13));
	EXPECT_EQ(-a, koord(6, 13));
	EXPECT_EQ(koord(1, 2) + koord(3, 4), koord(4, 6));
	EXPECT_EQ(koord(1, 2) - koord(3, 4), koord(-2, -2));
	EXPECT_NE(koord(1, 2), koord(2, 1));
	EXPECT_EQ(koord::locality_factor, 10000u);
}


TEST(Koord, SavegameRecord)
{
	temp_dir_t tmp;
	const koord values[] = { koord(5, 7), koord::invalid, koord(-32768, 32767) };
	for(int mode : { loadsave_t::binary, loadsave_t::xml, loadsave_t::zipped, loadsave_t::xml_bzip2 }) {
		const std::string file = tmp.file("k" + std::to_string(mode) + ".sve");
		write_then_read(file, mode, KEL_SAVEGAME_VER_STR,
			[&](loadsave_t &f) {
				for(koord k : values) {
					k.rdwr(&f);
				}
			},
			[&](loadsave_t &f) {
				for(const koord &want : values) {
					// (99, 99) is none of the saved values, so a record that was not read cannot
					// pass.
					koord k(99, 99);
					k.rdwr(&f);
					EXPECT_EQ(k, want) << "mode " << mode;
				}
			});
		// Only this mode is searched for the tag, as compressed XML does not show it as plain
		// text.
		if(mode == loadsave_t::xml) {
			EXPECT_NE(temp_dir_t::read(file).find("<koord>"), std::string::npos);
		}
	}

	// In a binary file the record is x and y, little-endian, nothing else.
	const std::string empty = tmp.file("empty.sve"), one = tmp.file("one.sve");
	write_then_read(empty, loadsave_t::binary, KEL_SAVEGAME_VER_STR, [](loadsave_t &) {}, [](loadsave_t &) {});
	write_then_read(one, loadsave_t::binary, KEL_SAVEGAME_VER_STR, [](loadsave_t &f) { koord(0x1234, -2).rdwr(&f); },
		[](loadsave_t &) {});
	const std::string header = temp_dir_t::read(empty), with = temp_dir_t::read(one);
	// This has to stop the test on failure: with a file shorter than the header, the last substr
	// would throw.
	ASSERT_EQ(with.size(), header.size() + 4);
	EXPECT_EQ(with.substr(0, header.size()), header);
	// 0x1234 is stored low byte first as 34 12, and -2 as FE FF.
	EXPECT_EQ(with.substr(header.size()), std::string("\x34\x12\xFE\xFF", 4));
}

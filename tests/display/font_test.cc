/*
 * Writes small font files in the BDF, old proportional and hex formats to a temporary directory,
 * loads them with load_font and checks the tables that come out. Each glyph is a fixed-size cell:
 * the left eight columns of rows 0 to 22 come first, the right eight columns follow 23 bytes
 * later, and the top row and the width are stored at their own offsets. The BDF tests place a
 * glyph from its box: its first row is height + descent - box height - y.
 */
#include "display/font.h"

#include <gtest/gtest.h>

#include <string>

#include "support/tempdir.h"

namespace {

// Owns the two arrays that load_font hangs into the font. The font starts zeroed, so a holder
// whose load failed deletes null pointers, which does nothing.
struct font_holder_t
{
	font_t f{};
	~font_holder_t()
	{
		delete [] f.screen_width;
		delete [] f.char_data;
	}
	const uint8 *glyph(int c) const { return f.char_data + c * FONT_GLYPH_BYTES; }
};

// The number of characters announced here decides how much room the tables get, not only how many
// glyphs follow. The default height and descent put the base line at row 10 - 2 = 8.
std::string bdf_head(int chars, int height = 10, int descent = -2)
{
	return "STARTFONT 2.1\nFONTBOUNDINGBOX 16 " + std::to_string(height) + " 0 " + std::to_string(descent) +
	       "\nCHARS " + std::to_string(chars) + "\n";
}

// Each line in rows must bring its own newline. A negative dwidth leaves the DWIDTH line out, so
// the reader has to derive the advance from the box.
std::string bdf_glyph(int code, const std::string &bbx, const std::string &rows, int dwidth = -1)
{
	std::string s = "STARTCHAR g\nENCODING " + std::to_string(code) + "\n";
	if(dwidth >= 0) {
		s += "DWIDTH " + std::to_string(dwidth) + " 0\n";
	}
	s += "BBX " + bbx + "\nBITMAP\n" + rows + "ENDCHAR\n";
	return s;
}

class font_test_t : public ::testing::Test
{
protected:
	temp_dir_t dir;
	font_holder_t h;

	bool load(const std::string &name, const std::string &content)
	{
		EXPECT_TRUE(dir.write(name, content));
		return load_font(&h.f, dir.file(name).c_str());
	}
};


TEST_F(font_test_t, bdf_second_chars_line_starts_the_tables_afresh)
{
	// The second CHARS line makes the tables small again: the glyph of
	// code 1000 read before it must not be counted.
	const std::string file = bdf_head(300) + bdf_glyph(1000, "5 3 0 0", "F8\n88\nF8\n", 6) + "CHARS 1\n" +
	                         bdf_glyph(65, "5 3 0 0", "F8\n88\nF8\n", 7) + "ENDFONT\n";
	ASSERT_TRUE(load("twice.bdf", file));
	// The count is the highest code read plus one, 65 + 1; with the dropped glyph it would be
	// 1001.
	EXPECT_EQ(h.f.num_chars, 66);
	EXPECT_EQ(h.f.screen_width[65], 7);
}


TEST_F(font_test_t, bdf_glyph_rows_offsets_and_widths)
{
	// height 10, descent -2: base line at row 8; a 5x3 glyph with y 1 starts
	// at row 8 - 3 - 1 = 4 and is shifted right by x = 2
	const std::string file = bdf_head(3) + bdf_glyph(65, "5 3 2 1", "F8\n88\nF8\n", 7) +
	                         bdf_glyph(66, "4 2 0 0", "F0\n90\n") + "ENDFONT\n";
	ASSERT_TRUE(load("a.bdf", file));
	EXPECT_EQ(h.f.height, 10);
	EXPECT_EQ(h.f.descent, -2);
	EXPECT_EQ(h.f.num_chars, 67);
	const uint8 *a = h.glyph(65);
	// 0xF8 moved right by two columns is 0x3E, and 0x88 becomes 0x22.
	EXPECT_EQ(a[4], 0x3E);
	EXPECT_EQ(a[5], 0x22);
	EXPECT_EQ(a[6], 0x3E);
	EXPECT_EQ(a[3], 0);
	EXPECT_EQ(a[7], 0);
	EXPECT_EQ(a[FONT_GLYPH_TOP], 4);
	EXPECT_EQ(a[FONT_GLYPH_WIDTH], 5);
	EXPECT_EQ(h.f.screen_width[65], 7);
	// no DWIDTH: bitmap width + 1
	EXPECT_EQ(h.f.screen_width[66], 5);
	// Two rows with y 0 start at row 8 - 2 - 0 = 6.
	EXPECT_EQ(h.glyph(66)[6], 0xF0);
	EXPECT_EQ(h.glyph(66)[7], 0x90);
	// space: half the height; codes without a glyph: 255
	EXPECT_EQ(h.f.screen_width[32], 5);
	EXPECT_EQ(h.f.screen_width[40], 255);
	// glyph 0: the box
	const uint8 *z = h.glyph(0);
	EXPECT_EQ(h.f.screen_width[0], 8);
	EXPECT_EQ(z[0], 0);
	// The box leaves the first and last of the ten rows empty. 0x7E fills columns 1 to 6 and 0x42
	// only the two side columns, so the stored width is 7 and the advance 8.
	EXPECT_EQ(z[1], 0x7E);
	for(int r = 2; r <= 7; r++) {
		EXPECT_EQ(z[r], 0x42) << r;
	}
	EXPECT_EQ(z[8], 0x7E);
	EXPECT_EQ(z[9], 0);
	EXPECT_EQ(z[FONT_GLYPH_TOP], 1);
	EXPECT_EQ(z[FONT_GLYPH_WIDTH], 7);
}


TEST_F(font_test_t, bdf_many_chars_room_and_count)
{
	const std::string file = bdf_head(300) + bdf_glyph(0x410, "3 1 0 0", "E0\n", 4) + "ENDFONT\n";
	ASSERT_TRUE(load("b.bdf", file));
	EXPECT_EQ(h.f.num_chars, 0x411);
	EXPECT_EQ(h.f.screen_width[0x410], 4);
	EXPECT_EQ(h.glyph(0x410)[7], 0xE0);
	// with room for 256 only, the same code lands in glyph 0 (rebuilt as the box)
	font_holder_t small;
	ASSERT_TRUE(dir.write("c.bdf", bdf_head(10) + bdf_glyph(0x410, "3 1 0 0", "E0\n", 4)));
	ASSERT_TRUE(load_font(&small.f, dir.file("c.bdf").c_str()));
	// No code above 0 was stored, and the advance of 8 is that of the box, not the 4 given in the
	// file.
	EXPECT_EQ(small.f.num_chars, 1);
	EXPECT_EQ(small.f.screen_width[0], 8);
}


TEST_F(font_test_t, bdf_wide_glyph_keeps_16_columns_and_tall_glyph_is_cut)
{
	// 20 wide: only the first 16 columns; with x = 4 the right byte takes 8..15
	std::string file = bdf_head(3, 23, 0) + bdf_glyph(65, "20 1 0 0", "FFFFF0\n", 21) +
	                   bdf_glyph(66, "12 1 4 0", "FFF0\n", 13);
	// 30 rows tall starting at row 23 - 30 + 10 = 3: rows 3..22 kept, the
	// last ten lines passed over
	std::string rows;
	// The first and the last row that must survive have their own patterns, 80 and 01, so a shift
	// by one row shows. The FF lines after them must not appear anywhere.
	for(int r = 0; r < 30; r++) {
		rows += r == 0 ? "80\n" : r == 19 ? "01\n" : r < 19 ? "40\n" : "FF\n";
	}
	file += bdf_glyph(67, "8 30 0 -10", rows, 9);
	// 30 rows from row -7: the first seven lines are dropped
	rows.clear();
	for(int r = 0; r < 30; r++) {
		rows += r == 7 ? "80\n" : r == 29 ? "01\n" : "40\n";
	}
	file += bdf_glyph(68, "8 30 0 0", rows, 9);
	ASSERT_TRUE(load("w.bdf", file));
	EXPECT_EQ(h.glyph(65)[22], 0xFF);
	// The right half of row 22 lies at 23 + 22 = 45.
	EXPECT_EQ(h.glyph(65)[23 + 22], 0xFF);
	EXPECT_EQ(h.glyph(65)[FONT_GLYPH_WIDTH], 16);
	// FFF moved right by four columns leaves 0x0F in the left byte and 0xFF in the right one.
	EXPECT_EQ(h.glyph(66)[22], 0x0F);
	EXPECT_EQ(h.glyph(66)[23 + 22], 0xFF);
	const uint8 *c = h.glyph(67);
	EXPECT_EQ(c[2], 0);
	EXPECT_EQ(c[3], 0x80);
	EXPECT_EQ(c[21], 0x40);
	EXPECT_EQ(c[22], 0x01);
	EXPECT_EQ(c[FONT_GLYPH_TOP], 3);
	EXPECT_EQ(h.f.screen_width[67], 9);
	const uint8 *d = h.glyph(68);
	EXPECT_EQ(d[0], 0x80);
	EXPECT_EQ(d[1], 0x40);
	EXPECT_EQ(d[22], 0x01);
	EXPECT_EQ(d[FONT_GLYPH_TOP], 0);
}


TEST_F(font_test_t, bdf_hostile_values_stay_defined)
{
	const std::string file = bdf_head(2) + bdf_glyph(99999999, "99999999 99999999 -99999 99999", "FF\nFF\n") +
	                         bdf_glyph(-5, "8 2 -3 -40", "FF\n") + bdf_glyph(70, "8 3 -4 0", "FF\n") +
	                         "STARTCHAR x\nENCODING 71\nBBX 8 5 0 0\nBITMAP\nZZ\n";
	ASSERT_TRUE(load("h.bdf", file));
	// Codes 99999999 and -5 do not raise the count; the highest one that counts is 71.
	EXPECT_EQ(h.f.num_chars, 72);
	// a negative x shifts left, dropping what leaves the cell
	EXPECT_EQ(h.glyph(70)[5], 0xF0);
	EXPECT_EQ(h.glyph(70)[FONT_GLYPH_TOP], 5);
	// The last glyph has a row that is not hex and no ENDCHAR. It still counts, but its advance is
	// 1 and not the 9 that its box width plus one would give.
	EXPECT_EQ(h.f.screen_width[71], 1);
}


TEST_F(font_test_t, failures_leave_the_font_unchanged)
{
	ASSERT_TRUE(load("ok.bdf", bdf_head(1) + bdf_glyph(65, "1 1 0 0", "80\n", 2)));
	// Comparing the address, not the contents, shows that a failed load has not put another table
	// in its place.
	const uint8 *widths = h.f.screen_width;
	struct case_t { const char *name; std::string content; };
	const case_t cases[] = {
		{ "empty.bdf", "" },
		{ "nochars.bdf", "FONTBOUNDINGBOX 8 8 0 0\n" + bdf_glyph(65, "1 1 0 0", "80\n") },
		{ "short.fnt", std::string(3000, '\x05') },
	};
	for(const case_t &c : cases) {
		EXPECT_FALSE(load(c.name, c.content)) << c.name;
		EXPECT_EQ(h.f.screen_width, widths) << c.name;
		EXPECT_EQ(h.f.num_chars, 66) << c.name;
	}
	EXPECT_FALSE(load_font(&h.f, dir.file("missing.bdf").c_str()));
	EXPECT_EQ(h.f.screen_width, widths);
}


TEST_F(font_test_t, old_proportional_format)
{
	// The layout is 256 bitmap widths, 256 advances and ten row bytes for each of 256 codes: 512 +
	// 2560 = 3072 bytes.
	std::string raw(3072, '\0');
	raw[0] = 1;  // starts below 32
	raw[65] = 5;
	raw[256 + 65] = 6;
	raw[256 + 32] = 9;
	raw[512 + 65 * 10 + 3] = (char)0xF8;
	raw[512 + 65 * 10 + 9] = (char)0x88;
	ASSERT_TRUE(load("p.fnt", raw));
	EXPECT_EQ(h.f.num_chars, 256);
	EXPECT_EQ(h.f.height, 11);
	EXPECT_EQ(h.f.descent, -2);
	EXPECT_EQ(h.f.screen_width[65], 6);
	EXPECT_EQ(h.f.screen_width[66], 255);
	// The space gets an advance of 4, whatever the file says; here it says 9.
	EXPECT_EQ(h.f.screen_width[32], 4);
	EXPECT_EQ(h.glyph(32)[FONT_GLYPH_WIDTH], 0);
	EXPECT_EQ(h.glyph(65)[3], 0xF8);
	EXPECT_EQ(h.glyph(65)[9], 0x88);
	EXPECT_EQ(h.glyph(65)[FONT_GLYPH_TOP], 3);
	EXPECT_EQ(h.glyph(65)[FONT_GLYPH_WIDTH], 5);
	// A glyph without ink has its top at 10, one past its last row.
	EXPECT_EQ(h.glyph(66)[FONT_GLYPH_TOP], 10);
	// the same bytes without ".fnt" in the name are read as BDF (no CHARS)
	EXPECT_FALSE(load("p.bin", raw));
}


TEST_F(font_test_t, hex_format_whatever_the_name)
{
	// Code 0x141 lies beyond the 256 codes. Its low byte is 0x41, so the rows checked for that
	// glyph also show that the FF bytes were not stored there. The line for 0x42 uses a space as
	// separator and ends in a pair that is not hex.
	const std::string file = "0041:F8888888F88888\n"
	                         "0042 0102030405060Z\n"
	                         "0141:FFFFFFFFFFFFFF\n"
	                         "zz\n";
	ASSERT_TRUE(load("h.fnt", file));
	EXPECT_EQ(h.f.num_chars, 256);
	EXPECT_EQ(h.f.height, 7);
	EXPECT_EQ(h.f.descent, -1);
	// Code 200 is not in the file, yet it has the advance 4 here, where the other formats give
	// 255.
	EXPECT_EQ(h.f.screen_width[200], 4);
	const uint8 *a = h.glyph(0x41);
	const uint8 want[7] = { 0xF8, 0x88, 0x88, 0x88, 0xF8, 0x88, 0x88 };
	for(int r = 0; r < 7; r++) {
		EXPECT_EQ(a[r], want[r]) << r;
	}
	EXPECT_EQ(a[7], 0);
	EXPECT_EQ(a[FONT_GLYPH_TOP], 0);
	EXPECT_EQ(a[FONT_GLYPH_WIDTH], 3);
	EXPECT_EQ(h.glyph(0x42)[5], 0x06);
	// The broken pair 0Z leaves its row empty, while the six rows before it are kept.
	EXPECT_EQ(h.glyph(0x42)[6], 0);
	EXPECT_EQ(h.glyph(0x41 + 1)[0], 0x01);
}

} // namespace

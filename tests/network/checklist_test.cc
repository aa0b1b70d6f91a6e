/*
 * Checks that checklist_t keeps its four fields through a memory buffer, compares all of them, and
 * prints itself within a given size.
 */
#include "network/checklist.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "network/memory_rw.h"

TEST(Checklist, WireFormIsTenLittleEndianBytesInFieldOrder)
{
	// Each byte holds its own position, so a swapped field or byte order shows at once: 0x04030201
	// must come out as 1, 2, 3, 4.
	checklist_t chk(0x04030201u, 0x0605, 0x0807, 0x0A09);
	uint8 buf[16] = {};
	memory_rw_t out(buf, sizeof(buf), true);
	chk.rdwr(&out);
	ASSERT_FALSE(out.is_overflow());
	ASSERT_EQ(out.get_current_index(), 10u);
	const uint8 expected[10] = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
	EXPECT_EQ(memcmp(buf, expected, 10), 0);

	checklist_t back;
	memory_rw_t in(buf, 10, false);
	back.rdwr(&in);
	EXPECT_FALSE(in.is_overflow());
	EXPECT_EQ(back, chk);

	// Each field takes part in the comparison.
	for(int field = 0; field < 4; field++) {
		checklist_t other = chk;
		switch(field) {
			case 0: other.rand++; break;
			case 1: other.halt++; break;
			case 2: other.line++; break;
			case 3: other.cnvy++; break;
		}
		EXPECT_NE(other, chk) << field;
	}

	// A short message is noticed, not read beyond.
	checklist_t cut;
	// One byte short, so the last field cannot be read whole.
	memory_rw_t short_in(buf, 9, false);
	cut.rdwr(&short_in);
	EXPECT_TRUE(short_in.is_overflow());
}

TEST(Checklist, TextFormAppendsLabelledValuesAndStaysInItsBuffer)
{
	// Must start as an empty string, because print appends to what is there; both calls pass the
	// full buffer size, not the remainder.
	char text[2 * checklist_t::PRINT_SIZE] = "";
	checklist_t(4294967295u, 65535, 0, 7).print(text, "server", sizeof(text));
	checklist_t(1, 2, 3, 4).print(text, "executor", sizeof(text));
	EXPECT_STREQ(text, "server=[rand=4294967295 halt=65535 line=0 cnvy=7] executor=[rand=1 halt=2 line=3 cnvy=4] ");

	// Room for 11 characters and the terminator, which cuts the text after "client=[ran".
	char tiny[12] = "";
	checklist_t(1, 2, 3, 4).print(tiny, "client", sizeof(tiny));
	EXPECT_EQ(std::string(tiny), "client=[ran");
}

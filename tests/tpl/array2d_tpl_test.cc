/*
 * Checks that the cells of a two-dimensional array are separate, that assignment takes over size
 * and contents, and that an index outside either dimension ends the program with a message.
 */
#include "tpl/array2d_tpl.h"

#include <gtest/gtest.h>

#include <string>

#include "dataobj/environment.h"
#include "support/fatal_pattern.h"


TEST(Array2dTpl, RowAfterRow)
{
	array2d_tpl<int> a(3, 2);
	EXPECT_EQ(a.at(2, 1), 0);
	for(uint32 y = 0; y < 2; y++) {
		for(uint32 x = 0; x < 3; x++) {
			a.at(x, y) = (int)(y * 3 + x);
		}
	}
	// Every cell is its own: writing one changed no other.
	for(uint32 y = 0; y < 2; y++) {
		for(uint32 x = 0; x < 3; x++) {
			EXPECT_EQ(a.at(x, y), (int)(y * 3 + x));
		}
	}
}


TEST(Array2dTpl, AssignmentReportsOnlyWhenBothSidesDiffer)
{
	struct {
		uint32 w, h;  // of the target; 0 x 0 is empty
		bool reported;
	} cases[] = {
		{ 3, 2, false },
		{ 4, 2, false },  // only the width differs
		{ 3, 5, false },  // only the height differs
		{ 4, 5, true },
		{ 0, 0, false },
	};
	array2d_tpl<int> src(3, 2);
	src.at(2, 1) = 42;
	// The log level is global, so it is saved here and put back after the loop for the tests that
	// follow.
	const uint8 old_level = env_t::verbose_debug;
	env_t::verbose_debug = 1;
	for(auto &c : cases) {
		// Assignment gives the target the source's size, so each case needs a fresh target.
		array2d_tpl<int> dst(c.w, c.h);
		testing::internal::CaptureStderr();
		dst = src;
		const std::string log = testing::internal::GetCapturedStderr();
		EXPECT_EQ(log.find("array2d_tpl<T>::=():\tsource has different size!") != std::string::npos, c.reported)
			<< c.w << "x" << c.h << ": " << log;
		EXPECT_EQ(dst.get_width(), 3u);
		EXPECT_EQ(dst.get_height(), 2u);
		EXPECT_EQ(dst.at(2, 1), 42);
	}
	env_t::verbose_debug = old_level;

	// Going through a reference avoids the warning some compilers give for a plain
	// self-assignment. The contents must survive it.
	array2d_tpl<int> &self = src;
	src = self;
	EXPECT_EQ(src.at(2, 1), 42);
}


TEST(Array2dTplDeathTest, IndexOutOfBounds)
{
	array2d_tpl<int> a(3, 2);
	// Each index is checked against its own dimension: column 3 is refused although the array has
	// six cells.
	EXPECT_DEATH(a.at(3, 0), fatal_pattern("array2d_tpl<T>::at()", "index out of bounds: (3,0) not in (0..2, 0..1)"));
	EXPECT_DEATH(a.at(0, 2), fatal_pattern("array2d_tpl<T>::at()", "index out of bounds: (0,2) not in (0..2, 0..1)"));
}

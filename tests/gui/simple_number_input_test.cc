// The windows of one number: the way-object spacing and the height offset
// of elevated ways, their limits, what they write into their tool, and the
// windows drawn.

#include "gui/simple_number_input.h"

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include "keltool_way.h"
#include "keltool_wayobj.h"
#include "network/memory_rw.h"
#include "tool_options_fixture.h"

namespace {

// Exercises the two windows that edit a single number, each bound to a field of its own tool:
// spacing for way-objects and extra_height for ways. The window starts from the field's value,
// limits what is typed and writes the result straight back, so the tests compare the input with
// the tool. The tools must outlive their windows, and the last step of the path is the tool's
// command, which carries the number on.
class NumberWindow : public tool_options_test_t
{
};

} // namespace


TEST_F(NumberWindow, EachWindowOffersItsRangeAndWritesIntoItsTool)
{
	tool_build_wayobj_t wayobj;
	wayobj.spacing = 4;
	tool_build_way_t way;
	way.extra_height = 9;
	wayobj_spacing_frame_t spacing(nullptr, &wayobj);
	height_offset_frame_t height(nullptr, &way);
	const struct {
		const char *what;
		simple_number_input_frame_t &win;
		// A reference into the tool, not a copy, so the check after typing sees what the window
		// wrote.
		const uint8 &field;
		int min, max, initial;
	} cases[] = {
		{ "way-object spacing", spacing, wayobj.spacing, 1, 50, 4 },
		{ "height offset", height, way.extra_height, 0, 32, 9 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const gui_numberinput_t &input = c.win.get_input();
		EXPECT_EQ(input.get_min_value(), c.min);
		EXPECT_EQ(input.get_max_value(), c.max);
		EXPECT_EQ(input.get_value(), c.initial);
		// The input sits flush with the right frame edge of a window 200 wide, so its x follows
		// from its own width.
		EXPECT_EQ(input.get_pos(), scr_coord((sint16)(200 - gui_theme_t::gui_frame_right - input.get_size().w),
		                                     gui_theme_t::gui_frame_top));
		EXPECT_EQ(input.get_size().w, simple_number_input_frame_t::number_input_width());
		EXPECT_EQ(c.win.get_windowsize(),
		          scr_size(200, (sint16)(gui_theme_t::gui_frame_top + input.get_size().h + gui_theme_t::gui_vspace
		                                 + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_bottom)));
		// 20 lies inside both ranges, 1 to 50 and 0 to 32, and differs from both starting values,
		// so an unwritten field cannot pass.
		type_into(&c.win, input, { '2', '0' });
		EXPECT_EQ(c.field, 20);
	}
}


TEST_F(NumberWindow, ASpacingOfZeroKeepsOne)
{
	tool_build_wayobj_t wayobj;
	wayobj.spacing = 1;
	wayobj_spacing_frame_t win(nullptr, &wayobj);
	type_into(&win, win.get_input(), { '0' });
	EXPECT_EQ(wayobj.spacing, 1);
	EXPECT_EQ(win.get_input().get_value(), 1);
	// the arrow below the limit does not wrap
	click(&win, win.get_input());
	event_t down = test_events::key(KEL_KEY_DOWN);
	win.infowin_event(&down);
	EXPECT_EQ(wayobj.spacing, 1);
}


// What the windows wrote into their tools arrives with the tools' command
// on the other instances.
TEST_F(NumberWindow, TheChosenNumbersTravelInTheToolsCommand)
{
	tool_build_wayobj_t wayobj;
	tool_build_way_t way;
	{
		wayobj_spacing_frame_t spacing(nullptr, &wayobj);
		type_into(&spacing, spacing.get_input(), { '1', '7' });
		height_offset_frame_t height(nullptr, &way);
		type_into(&height, height.get_input(), { '9' });
	}
	uint8 buffer[64];
	memory_rw_t out(buffer, sizeof(buffer), true);
	wayobj.rdwr_custom_data(&out);
	way.rdwr_custom_data(&out);
	ASSERT_FALSE(out.is_overflow());

	tool_build_wayobj_t wayobj_there;
	tool_build_way_t way_there;
	memory_rw_t in(buffer, out.get_current_index(), false);
	// Both tools share one buffer, so they have to be read in the order they were written:
	// way-object first, then way.
	wayobj_there.rdwr_custom_data(&in);
	way_there.rdwr_custom_data(&in);
	ASSERT_FALSE(in.is_overflow());
	EXPECT_EQ(wayobj_there.spacing, 17);
	EXPECT_EQ(way_there.extra_height, 9);
}


TEST_F(NumberWindow, WindowsDrawnForAPersonToLookAt)
{
	tool_build_wayobj_t wayobj;
	wayobj.spacing = 3;
	tool_build_way_t way;
	way.extra_height = 2;
	// pinned after looking at the pictures
	const struct { gui_frame_t *win; const void *magic; const char *file; uint32 pinned; } cases[] = {
		{ new wayobj_spacing_frame_t(nullptr, &wayobj), &wayobj, "wayobj_spacing.bmp", 156064473u },
		{ new height_offset_frame_t(nullptr, &way), &way, "height_offset.bmp", 3472020409u },
	};
	// Each window is drawn under its tool's address, and the numbers 3 and 2 set above are part of
	// the pinned pictures.
	for(const auto &c : cases) {
		SCOPED_TRACE(c.file);
		EXPECT_EQ(picture_of(c.win, (ptrdiff_t)c.magic, c.file), c.pinned);
	}
}

#endif

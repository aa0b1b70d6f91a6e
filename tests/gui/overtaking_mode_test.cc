// The road configuration window: what it offers for each kind of road tool,
// the mode and flags it writes into the tool, and the window drawn.

#include "gui/overtaking_mode.h"

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include "boden/wege/strasse.h"
#include "keltool_bridge.h"
#include "keltool_way.h"
#include "tool_options_fixture.h"

namespace {

// Opens the road configuration window on road tools and checks that window and tool agree, in both
// directions. A test makes a tool, sets its fields, builds the window around the tool's address,
// sends clicks or keys, and then reads the fields back from the tool. The chosen mode is also held
// in a static member of the window class, which outlives every window, so the fixture saves it
// before each test and puts it back afterwards.
class RoadConfiguration : public tool_options_test_t
{
protected:
	int saved_mode = 1;
	void SetUp() override
	{
		tool_options_test_t::SetUp();
		saved_mode = overtaking_mode_frame_t::overtaking_mode;
	}
	void TearDown() override
	{
		// Put back before the base class tears down, the reverse of the order in SetUp.
		overtaking_mode_frame_t::overtaking_mode = saved_mode;
		tool_options_test_t::TearDown();
	}
};

} // namespace


TEST_F(RoadConfiguration, EachKindOfRoadToolGetsItsOwnRows)
{
	tool_build_way_t way;
	way.extra_height = 5;
	tool_build_bridge_t bridge;
	tool_build_tunnel_t tunnel;
	// The two way windows share one tool and differ only in the last argument, so the difference
	// in their rows comes from that flag and not from the tool.
	overtaking_mode_frame_t flat(nullptr, &way, true);
	overtaking_mode_frame_t elevated(nullptr, &way, false);
	overtaking_mode_frame_t over(nullptr, &bridge);
	overtaking_mode_frame_t under(nullptr, &tunnel);
	// The rows hold references to the windows, which therefore have to outlive the loop.
	const struct { const char *what; overtaking_mode_frame_t &win; bool avoid, height; } cases[] = {
		{ "flat road", flat, true, false },
		// a road that is not flat offers its height instead
		{ "elevated road", elevated, false, true },
		{ "road bridge", over, false, false },
		{ "road tunnel", under, false, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(c.win.get_avoid_cityroad().is_visible(), c.avoid);
		EXPECT_TRUE(c.win.get_citycars().is_visible());
		EXPECT_EQ(c.win.get_height_offset().is_visible(), c.height);
		EXPECT_EQ(c.win.get_windowsize().w, 200);
		// the window ends below its last row
		const gui_component_t &last = c.height ? (const gui_component_t &)c.win.get_height_offset() : c.win.get_citycars();
		// The height is measured from the last visible row, so hidden rows leave no empty space.
		// For the flat road that is the city cars box, and the hidden height field adds nothing.
		EXPECT_EQ(c.win.get_windowsize().h, last.get_pos().y + last.get_size().h + gui_theme_t::gui_vspace
		          + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_bottom);
	}
	EXPECT_EQ(elevated.get_height_offset().get_min_value(), 0);
	EXPECT_EQ(elevated.get_height_offset().get_max_value(), 32);
	// The 5 was put into the tool before the window was built, so the window takes its starting
	// height from the tool.
	EXPECT_EQ(elevated.get_height_offset().get_value(), 5);
}


TEST_F(RoadConfiguration, ModeButtonsWriteTheirModeIntoTheTool)
{
	// The order has to match the button numbers, since get_mode_button(k) is expected to write
	// modes[k].
	const sint32 modes[overtaking_mode_frame_t::MODE_COUNT] = {
		halt_mode, oneway_mode, twoway_mode, loading_only_mode, prohibited_mode, inverted_mode
	};
	// the window opens on the tool's mode
	tool_build_way_t way;
	way.overtaking_mode = prohibited_mode;
	overtaking_mode_frame_t win(nullptr, &way, true);
	for(int k = 0; k < overtaking_mode_frame_t::MODE_COUNT; k++) {
		// prohibited_mode stands at index 4 of the list above, so only that button may be down.
		EXPECT_EQ(win.get_mode_button(k).pressed, k == 4) << k;
	}
	for(int k = 0; k < overtaking_mode_frame_t::MODE_COUNT; k++) {
		SCOPED_TRACE(overtaking_mode_frame_t::mode_name[k]);
		click(&win, win.get_mode_button(k));
		EXPECT_EQ(way.overtaking_mode, modes[k]);
		EXPECT_EQ(overtaking_mode_frame_t::overtaking_mode, modes[k]);
		// The six buttons exclude each other: after each click the clicked one is down and the one
		// pressed before is up again.
		for(int j = 0; j < overtaking_mode_frame_t::MODE_COUNT; j++) {
			EXPECT_EQ(win.get_mode_button(j).pressed, j == k) << j;
		}
	}
	// "halt mode" is -1
	click(&win, win.get_mode_button(0));
	// The loop ended on inverted_mode, so the -1 comes from this last click and is not left over.
	EXPECT_EQ(way.overtaking_mode, -1);
}


TEST_F(RoadConfiguration, TheBoxesToggleTheirFlagInEveryKindOfTool)
{
	tool_build_way_t way;
	// Bit 1 belongs to the city cars box and bit 0 to the box for avoiding city roads. The value 2
	// opens with only city cars pressed, the first click makes it 3, and the second takes bit 1
	// away and leaves 1.
	way.street_flags = 2;
	overtaking_mode_frame_t road(nullptr, &way, true);
	EXPECT_FALSE(road.get_avoid_cityroad().pressed);
	EXPECT_TRUE(road.get_citycars().pressed);
	click(&road, road.get_avoid_cityroad());
	EXPECT_EQ(way.street_flags, 3);
	click(&road, road.get_citycars());
	EXPECT_EQ(way.street_flags, 1);

	tool_build_bridge_t bridge;
	overtaking_mode_frame_t over(nullptr, &bridge);
	click(&over, over.get_citycars());
	click(&over, over.get_mode_button(1));
	// Checked after both clicks, so it also shows that choosing a mode keeps the flag set just
	// before.
	EXPECT_EQ(bridge.street_flags, 2);
	EXPECT_EQ(bridge.overtaking_mode, oneway_mode);

	tool_build_tunnel_t tunnel;
	tunnel.street_flags = 2;
	overtaking_mode_frame_t under(nullptr, &tunnel);
	click(&under, under.get_mode_button(5));
	EXPECT_EQ(tunnel.overtaking_mode, inverted_mode);
	// The mode click must leave the flags at 2; the next click on the box then clears them to 0.
	EXPECT_EQ(tunnel.street_flags, 2);
	click(&under, under.get_citycars());
	EXPECT_EQ(tunnel.street_flags, 0);
}


TEST_F(RoadConfiguration, TheHeightOffsetStaysWithinItsLimits)
{
	tool_build_way_t way;
	overtaking_mode_frame_t win(nullptr, &way, false);
	const struct { std::initializer_list<uint32> keys; uint8 height; } cases[] = {
		{ { '1', '2' }, 12 },
		{ { '3', '2' }, 32 },
		// past the top is the top
		{ { '4', '0' }, 32 },
		{ { '0' }, 0 },
	};
	for(const auto &c : cases) {
		// One window serves all rows, so new digits have to replace the old ones. The last row
		// shows it: after 32 a single 0 gives 0, while an added digit would make 320 and stay at
		// the limit of 32.
		type_into(&win, win.get_height_offset(), c.keys);
		EXPECT_EQ(way.extra_height, c.height);
	}
	// the height goes into the tool with the mode and flags as they are
	EXPECT_EQ(way.overtaking_mode, overtaking_mode_frame_t::overtaking_mode);
}


TEST_F(RoadConfiguration, WindowsDrawnForAPersonToLookAt)
{
	tool_build_way_t way;
	// With only bit 0 set, the first picture shows one box pressed and the other not.
	way.street_flags = 1;
	way.overtaking_mode = oneway_mode;
	tool_build_way_t elevated;
	elevated.extra_height = 4;
	tool_build_bridge_t bridge;
	// pinned after looking at the pictures
	const struct { gui_frame_t *win; const void *magic; const char *file; uint32 pinned; } cases[] = {
		{ new overtaking_mode_frame_t(nullptr, &way, true), &way, "road_configuration.bmp", 3131838299u },
		{ new overtaking_mode_frame_t(nullptr, &elevated, false), &elevated, "road_configuration_elevated.bmp", 3677320614u },
		{ new overtaking_mode_frame_t(nullptr, &bridge), &bridge, "road_configuration_bridge.bmp", 2888489801u },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.file);
		// The address of the tool doubles as the window's magic number, which gives the three
		// windows three different numbers.
		EXPECT_EQ(picture_of(c.win, (ptrdiff_t)c.magic, c.file), c.pinned);
	}
}

#endif

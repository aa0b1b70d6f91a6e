// The sign windows: every input becomes the sign tool's parameter for the
// local company, the inputs show the sign again after the tool ran, the
// phase limits, the private-way sign's owner check, and the windows drawn.

#include <gtest/gtest.h>


#ifdef KEL_HAVE_GAME_FONT

#include "dataobj/environment.h"
#include "gui/sign_info.h"
#include "gui/window_services_gui.h"
#include "ifc/window_services.h"
#include "info_windows_fixture.h"
#include "utils/palette.h"

namespace {

// Puts signs on a small test road, opens the trafficlight, private-way and one-way windows on
// them, and works the inputs by direct action calls or by clicks. A change runs from an input
// through a tool to the sign, and the tool then refreshes the window registered under that sign's
// address. Tests therefore read both ends: the sign's bytes and the pressed boxes. SetUp has to
// install the window services before a tool runs, and TearDown closes the windows before the
// fixture takes the world down.
class SignInfoTest : public info_windows_test_t
{
protected:
	window_services_gui_t gui;
	// Both the trafficlight and the private-way window send this tool, while the one-way window
	// sends sign_tool. The ids carry SIMPLE_TOOL because sent() is asked for exactly these values.
	const uint16 light_tool = TOOL_CHANGE_TRAFFIC_LIGHT | SIMPLE_TOOL;
	const uint16 sign_tool = TOOL_CHANGE_ROADSIGN | SIMPLE_TOOL;

	void SetUp() override
	{
		info_windows_test_t::SetUp();
		// the tools refresh the open window through the window layer
		set_window_services(&gui);
	}

	void TearDown() override
	{
		destroy_all_win(true);
		// The services object is a member of this fixture, so a pointer left behind would dangle
		// once the test object is destroyed.
		set_window_services(nullptr);
		env_t::networkmode = false;
		info_windows_test_t::TearDown();
	}

	template<class W> W *open(W *win, roadsign_t *sign)
	{
		// The sign's address is the window's key. The refresh after a tool run and win_get_magic
		// both depend on the same cast, so a window opened under another key would keep showing
		// old values.
		create_win(10, 10, win, wt_info, (ptrdiff_t)sign);
		return win;
	}
};

} // namespace


TEST_F(SignInfoTest, TrafficLightInputsStartAtTheSignAndKeepTheirLimits)
{
	roadsign_t *sign = place_sign(4, light, company);
	ASSERT_TRUE(sign->is_stepped());
	sign->set_ticks_ns(3);
	sign->set_ticks_ew(5);
	sign->set_ticks_offset(0);
	sign->set_open_dirs(0x5A);
	trafficlight_info_t win(sign);
	const struct { int input; sint32 value, min; } cases[] = {
		// the first phase can never be 0, the offset can
		{ 0, 3, 1 }, { 1, 5, 1 }, { 2, 0, 0 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.input);
		EXPECT_EQ(win.get_number(c.input).get_value(), c.value);
		EXPECT_EQ(win.get_number(c.input).get_min_value(), c.min);
		EXPECT_EQ(win.get_number(c.input).get_max_value(), 255);
	}
	// Box k shows bit k of the mask: 0x5A is 01011010 in binary, so boxes 1, 3, 4 and 6 are
	// pressed and the others are not.
	for(int k = 0; k < 8; k++) {
		EXPECT_EQ(win.get_direction_box(k).pressed, ((0x5A >> k) & 1) != 0) << k;
	}
}


// With the game's font the north row stood under the number inputs: no
// number input may cover a direction box, whatever the font's line height.
TEST_F(SignInfoTest, NoNumberInputCoversADirectionBox)
{
	roadsign_t *sign = place_sign(4, light, company);
	trafficlight_info_t win(sign);
	auto covers = [](const gui_component_t &a, const gui_component_t &b) {
		const scr_coord p = a.get_pos(), q = b.get_pos();
		const scr_size m = a.get_size(), n = b.get_size();
		// The comparisons are strict, so components that merely touch do not count as covering:
		// with one ending at x 10 and the next starting at x 10, 10 < 10 is false.
		return p.x < q.x + n.w && q.x < p.x + m.w && p.y < q.y + n.h && q.y < p.y + m.h;
	};
	for(int i = 0; i < 3; i++) {
		for(int k = 0; k < 8; k++) {
			EXPECT_FALSE(covers(win.get_number(i), win.get_direction_box(k))) << "number " << i << ", box " << k;
		}
	}
	// north, east, south and west from the top down
	for(int k = 1; k < 4; k++) {
		EXPECT_LT(win.get_direction_box(k - 1).get_pos().y, win.get_direction_box(k).get_pos().y) << k;
	}
}


TEST_F(SignInfoTest, TrafficLightInputsSendTheirByteWithTheOthersKept)
{
	roadsign_t *sign = place_sign(4, light, company);
	sign->set_ticks_ns(3);
	sign->set_ticks_ew(5);
	sign->set_ticks_offset(2);
	sign->set_open_dirs(0x21);
	trafficlight_info_t *win = open(new trafficlight_info_t(sign), sign);
	// Calls the window directly, without mouse events. The getters return const references, hence
	// the cast; the window tells its inputs apart by the address passed here.
	auto input = [&](const gui_action_creator_t &c, sint64 v) {
		win->action_triggered(const_cast<gui_action_creator_t *>(&c), value_t(v));
	};
	// north's box in phase 1 is bit 4
	input(win->get_direction_box(4), 0);
	EXPECT_EQ(sent(light_tool), 1u);
	// Only the clicked bit flips: 0x21 with 0x10 added is 0x31, so box 0 stays pressed.
	EXPECT_EQ(sign->get_open_dirs(), 0x31);
	EXPECT_TRUE(win->get_direction_box(4).pressed);
	EXPECT_TRUE(win->get_direction_box(0).pressed);
	// each number its own byte, the other bytes as they were
	input(win->get_number(1), 6);
	EXPECT_EQ(sign->get_ticks_ew(), 6);
	EXPECT_EQ(sign->get_ticks_ns(), 3);
	// 1 is the lowest value a phase length accepts, while the offset below goes down to 0.
	input(win->get_number(0), 1);
	EXPECT_EQ(sign->get_ticks_ns(), 1);
	input(win->get_number(2), 0);
	EXPECT_EQ(sign->get_ticks_offset(), 0);
	EXPECT_EQ(sign->get_ticks_ew(), 6);
}


TEST_F(SignInfoTest, InANetworkGameTheBoxesWaitForTheTool)
{
	roadsign_t *sign = place_sign(4, light, company);
	sign->set_open_dirs(0);
	trafficlight_info_t *win = open(new trafficlight_info_t(sign), sign);
	// Switched on only around the action, so the command is not carried out at once. A box that
	// flipped itself on the click would show a state the sign does not have yet.
	env_t::networkmode = true;
	win->action_triggered(const_cast<button_t *>(&win->get_direction_box(2)), value_t(0));
	env_t::networkmode = false;
	EXPECT_EQ(sign->get_open_dirs(), 0);
	EXPECT_FALSE(win->get_direction_box(2).pressed) << "shown before the tool ran";
}


TEST_F(SignInfoTest, PrivateWayBoxesSendTheirHalfOfTheMaskForTheOwnerOnly)
{
	// Slot 9 is filled so that its box can be clicked; slot 5 stays empty and its box must be
	// disabled.
	world().init_new_player(9, 1);
	roadsign_t *sign = place_sign(4, private_way, company);
	sign->set_ticks_ns(0x01);
	sign->set_ticks_ew(0x80);
	privatesign_info_t *win = open(new privatesign_info_t(sign), sign);
	EXPECT_TRUE(win->get_company_box(0).pressed);
	EXPECT_FALSE(win->get_company_box(5).enabled) << "an empty slot";
	// The rows build on each other, so their order matters. The two bytes form one 16-bit mask,
	// starting at 0x8001 for companies 0 and 15. Company 9 is bit 1 of the high byte, which turns
	// 0x80 into 0x82; company 3 adds 0x08 to the low byte, and company 0 then takes 0x01 away
	// again.
	const struct { const char *name; player_t *active; int box; uint8 low, high; } cases[] = {
		{ "another company changes nothing", other, 3, 0x01, 0x80 },
		{ "company 9 is the high byte", company, 9, 0x01, 0x82 },
		{ "company 3 is the low byte", company, 3, 0x09, 0x82 },
		{ "company 0 again off", company, 0, 0x08, 0x82 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		world().switch_active_player(c.active->get_player_nr(), true);
		const size_t before = sent(light_tool);
		click(win, win->get_company_box(c.box));
		EXPECT_EQ(sent(light_tool), before + (c.active == company ? 1 : 0));
		EXPECT_EQ(sign->get_ticks_ns(), c.low);
		EXPECT_EQ(sign->get_ticks_ew(), c.high);
		EXPECT_EQ(win->get_company_box(c.box).pressed, (((c.high << 8 | c.low) >> c.box) & 1) != 0);
	}
	world().switch_active_player(0, true);
}


TEST_F(SignInfoTest, OneWayBoxesFlipTheirTurnAndShowTheSignAfterwards)
{
	make_junction(3);
	roadsign_t *sign = place_sign(4, one_way, company);
	ASSERT_NE(sign->get_intersection(), koord3d::invalid);
	sign->set_lane_bits(2);
	onewaysign_info_t *win = open(new onewaysign_info_t(sign, sign->get_intersection()), sign);
	EXPECT_FALSE(win->get_left().pressed);
	EXPECT_TRUE(win->get_right().pressed);
	click(win, win->get_left());
	EXPECT_EQ(sent(sign_tool), 1u);
	// Left is bit 0 and right is bit 1. Starting from 2, the left click gives 3 and the right
	// click then leaves 1.
	EXPECT_EQ(sign->get_lane_bits(), 3);
	EXPECT_TRUE(win->get_left().pressed) << "refreshed by the tool";
	click(win, win->get_right());
	EXPECT_EQ(sign->get_lane_bits(), 1);
	EXPECT_FALSE(win->get_right().pressed);
}


TEST_F(SignInfoTest, TheQueryChoosesTheSignsWindow)
{
	make_junction(3);
	roadsign_t *lights = place_sign(8, light, company);
	roadsign_t *priv = place_sign(6, private_way, company);
	roadsign_t *oneway = place_sign(4, one_way, company);
	roadsign_t *lonely = place_sign(10, one_way, company);
	lonely->set_dir(ribi_t::west);
	ASSERT_EQ(lonely->get_intersection(), koord3d::invalid);
	for(roadsign_t *s : { lights, priv, oneway, lonely }) {
		s->show_info();
	}
	EXPECT_NE(dynamic_cast<trafficlight_info_t *>(win_get_magic((ptrdiff_t)lights)), nullptr);
	EXPECT_NE(dynamic_cast<privatesign_info_t *>(win_get_magic((ptrdiff_t)priv)), nullptr);
	EXPECT_NE(dynamic_cast<onewaysign_info_t *>(win_get_magic((ptrdiff_t)oneway)), nullptr);
	gui_frame_t *plain = win_get_magic((ptrdiff_t)lonely);
	// Needed before the cast below: dynamic_cast of a null pointer is null too, so a window that
	// never opened would otherwise pass as a plain one.
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(dynamic_cast<onewaysign_info_t *>(plain), nullptr) << "no junction: the plain object window";
	// a second click brings the same window up
	const int open_count = win_get_open_count();
	priv->show_info();
	EXPECT_EQ(win_get_open_count(), open_count);
}


TEST_F(SignInfoTest, WindowsDrawnForAPersonToLookAt)
{
	make_junction(3);
	roadsign_t *oneway = place_sign(4, one_way, company);
	oneway->show_info();
	roadsign_t *lights = place_sign(8, light, company);
	roadsign_t *priv = place_sign(6, private_way, company);
	const struct { gui_frame_t *win; roadsign_t *sign; const char *file; uint32 pinned; } cases[] = {
		// pinned after looking at the pictures
		{ new trafficlight_info_t(lights), lights, "trafficlight_info.bmp", 964199018u },
		{ new privatesign_info_t(priv), priv, "privatesign_info.bmp", 1895078044u },
		{ new onewaysign_info_t(oneway, oneway->get_intersection()), oneway, "onewaysign_info.bmp", 1902207756u },
	};
	// Closes the window that show_info opened under the one-way sign's key, which picture_of is
	// about to use again. The windows in the table have not been handed to the window layer yet.
	destroy_all_win(true);
	for(const auto &c : cases) {
		SCOPED_TRACE(c.file);
		EXPECT_EQ(picture_of(c.win, (ptrdiff_t)c.sign, c.file), c.pinned);
	}
}

#endif

// The settings window of a computer company: the vehicle kinds it offers,
// that opening it changes nothing, the construction speed's limits and
// steps, and a network game in which the values are only shown.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <array>
#include <memory>

#include "company_windows_fixture.h"
#include "gui/ai_option.h"
#include "player/ai_goods.h"
#include "player/ai_passenger.h"

namespace {

// Helpers to set and read an AI's four transport flags as a group and to click at a bare point,
// for parts such as the arrows of the number input.
class AiOption : public company_windows_test_t
{
protected:
	static void set_all(ai_t &ai, bool road, bool rail, bool ship, bool air)
	{
		ai.set_road_transport(road);
		ai.set_rail_transport(rail);
		ai.set_ship_transport(ship);
		ai.set_air_transport(air);
	}

	// A click at a point of the window's inside.
	static void press_at(gui_frame_t *win, scr_coord at)
	{
		// The point is relative to the area below the title bar, so window position and title bar
		// height are added to get screen coordinates.
		const scr_coord p = win_get_pos(win) + at + scr_coord(0, gui_theme_t::gui_titlebar_height);
		event_t press = test_events::mouse(EV_CLICK, MOUSE_LEFTBUTTON, p.x, p.y, 1);
		check_pos_win(&press);
		event_t release = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, p.x, p.y, 0);
		check_pos_win(&release);
	}

	// The order road, rail, ship, air must match ai_option_t::kind_t, since the tests index this
	// array with a kind.
	static std::array<bool, 4> flags(const ai_t &ai)
	{
		return { ai.get_road_transport(), ai.get_rail_transport(), ai.get_ship_transport(), ai.get_air_transport() };
	}
};

} // namespace


TEST_F(AiOption, OpeningChangesNoFlagAndRefusedKindsAreNotOffered)
{
	// offered is indexed by kind: the freight AI gets no button for air, the passenger AI none for
	// rail.
	struct row_t { const char *what; bool passenger; std::array<bool, 4> set; std::array<bool, 4> offered; };
	const row_t rows[] = {
		{ "freight AI, all on", false, { true, true, true, true }, { true, true, true, false } },
		{ "freight AI, all off", false, { false, false, false, false }, { true, true, true, false } },
		{ "passenger AI, road and air", true, { true, false, false, true }, { true, false, true, true } },
	};
	for(const row_t &r : rows) {
		std::unique_ptr<ai_t> ai;
		if(r.passenger) {
			ai = std::make_unique<ai_passenger_t>(4);
		}
		else {
			ai = std::make_unique<ai_goods_t>(4);
		}
		set_all(*ai, r.set[0], r.set[1], r.set[2], r.set[3]);
		// Read back from the AI rather than taken from r.set, so the comparison holds whatever the
		// setters accepted.
		const std::array<bool, 4> before = flags(*ai);
		ai_option_t *win = open(new ai_option_t(ai.get()), (ptrdiff_t)wmagic_ai_options + 4);
		EXPECT_EQ(flags(*ai), before) << r.what;
		for(int k = 0; k < ai_option_t::KINDS; k++) {
			const button_t *b = win->kind_button((ai_option_t::kind_t)k);
			EXPECT_EQ(b != nullptr, r.offered[k]) << r.what << " " << k;
			if(b) {
				EXPECT_EQ(b->pressed, before[k]) << r.what << " " << k;
				EXPECT_TRUE(b->enabled) << r.what << " " << k;
			}
		}
		// The window was given a bare pointer to the AI, so it must go before the unique_ptr frees
		// the AI at the end of the round.
		destroy_win(win);
	}
}


TEST_F(AiOption, ACheckboxShowsTheFlagTheAiKeeps)
{
	ai_goods_t ai(4);
	// Road starts off and rail on, so the two clicks cover switching in both directions, with the
	// AI's flag and the box compared after each.
	set_all(ai, false, true, false, false);
	ai_option_t *win = open(new ai_option_t(&ai), (ptrdiff_t)wmagic_ai_options + 4);
	click(win, win->kind_checkbox(ai_option_t::ROAD));
	EXPECT_TRUE(ai.get_road_transport());
	EXPECT_TRUE(win->kind_checkbox(ai_option_t::ROAD).pressed);
	click(win, win->kind_checkbox(ai_option_t::RAIL));
	EXPECT_FALSE(ai.get_rail_transport());
	EXPECT_FALSE(win->kind_checkbox(ai_option_t::RAIL).pressed);
}


TEST_F(AiOption, TheConstructionSpeedStaysAt25OrMoreAndStepsAlongPowersOfTwo)
{
	ai_goods_t ai(4);
	ai.set_construction_speed(100);
	ai_option_t *win = open(new ai_option_t(&ai), (ptrdiff_t)wmagic_ai_options + 4);
	gui_numberinput_t &speed = win->speed_input();
	EXPECT_EQ(speed.get_value(), 100);
	// A value below the limit is raised to it, not refused: 3 becomes 25.
	speed.set_value(3);
	EXPECT_EQ(speed.get_value(), 25);
	// a powers-of-two step from 100 goes to 128, then 256; down to 64 and 32
	struct row_t { sint32 from; bool up; sint32 to; };
	// 100 lies between 64 and 128, so the arrows lead to those two. From 32 the next power down
	// would be 16, which the limit turns into 25.
	for(const row_t &r : { row_t{ 100, true, 128 }, row_t{ 128, true, 256 }, row_t{ 100, false, 64 }, row_t{ 32, false, 25 } }) {
		speed.set_value(r.from);
		const button_t &arrow = r.up ? speed.get_arrow_more() : speed.get_arrow_less();
		// Input position, arrow position within the input and half the arrow's size add up to the
		// arrow's centre.
		press_at(win, speed.get_pos() + arrow.get_pos() + scr_coord(arrow.get_size().w / 2, arrow.get_size().h / 2));
		EXPECT_EQ(speed.get_value(), r.to) << r.from << " " << r.up;
		// The AI must follow the click too, not just the number on display.
		EXPECT_EQ(ai.get_construction_speed(), (uint32)r.to) << r.from << " " << r.up;
	}
}


TEST_F(AiOption, InANetworkGameTheValuesAreOnlyShown)
{
	// Set before the window is opened, so that it is both built and clicked in network mode.
	env_t::networkmode = true;
	ai_goods_t ai(4);
	set_all(ai, true, false, true, false);
	ai.set_construction_speed(512);
	ai_option_t *win = open(new ai_option_t(&ai), (ptrdiff_t)wmagic_ai_options + 4);
	EXPECT_FALSE(win->speed_input().is_enabled());
	// Stops before AIR, for which a freight AI has no button; the ASSERT keeps a null button from
	// being dereferenced below.
	for(int k = 0; k < ai_option_t::AIR; k++) {
		ASSERT_NE(win->kind_button((ai_option_t::kind_t)k), nullptr) << k;
		EXPECT_FALSE(win->kind_button((ai_option_t::kind_t)k)->enabled) << k;
	}
	// Rail starts off, so a click that got through would show as a set flag.
	click(win, win->kind_checkbox(ai_option_t::RAIL));
	EXPECT_FALSE(ai.get_rail_transport());
	EXPECT_EQ(ai.get_construction_speed(), 512u);
}


TEST_F(AiOption, ThePictureIsPinned)
{
	ai_goods_t ai(4);
	// The pinned checksum belongs to exactly these flags and this speed; changing either changes
	// the picture and needs a new number.
	set_all(ai, true, false, true, false);
	ai.set_construction_speed(512);
	ai_option_t *win = open(new ai_option_t(&ai), (ptrdiff_t)wmagic_ai_options + 4);
	EXPECT_EQ(picture_of(win, "ai_options.bmp"), 220016458u);
}

#endif

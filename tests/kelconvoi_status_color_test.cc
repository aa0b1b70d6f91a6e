// The colour a convoy's name is shown in, by state, money and vehicles.

#include <gtest/gtest.h>

#include "kelconvoi.h"
#include "boden/wege/way_fixture.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/fake_window_services.h"
#include "support/vehicle_kinds.h"
#include "utils/palette.h"

namespace {

// Theme colours no palette entry has, so that each result names its source.
const system_color_t TEXT = 0x1111, HIGHLIGHT = 0x2222, MINUS = 0x3333, UNUSED = 0x4444;

// Gives each test a company, two road vehicle kinds and a window service whose theme answers with
// the four marker colours, so an expected value shows which branch chose it.
class status_color_test_t : public way_test_t
{
protected:
	vehicle_kinds_t kinds{ { plain_vehicle_kind("Bus", road_wt), retired_kind() } };
	player_t *company = nullptr;
	fake_window_services_t windows;

	// Static, so the initialiser of `kinds` can call it. Introduced at 0 and retired at 1, the
	// kind is long outdated in the test world's month.
	static pak_vehicle_t retired_kind()
	{
		pak_vehicle_t v = plain_vehicle_kind("Old bus", road_wt);
		v.intro_date = 0;
		v.retire_date = 1;
		return v;
	}

	// The caller must destroy the convoy before the fixture goes, since its vehicle refers to a
	// kind held in `kinds`.
	convoi_t *convoy(const char *kind)
	{
		convoi_t *cnv = new convoi_t(company);
		cnv->add_vehikel(new kind_vehicle_t(kinds.get(kind), company));
		return cnv;
	}

	void SetUp() override
	{
		way_test_t::SetUp();
		company = world().get_player(0);
		ASSERT_NE(company, nullptr);
		// THEME_TEXT breaks out to the shared return, which also answers any value without a case.
		windows.on_theme_text_color = [](window_services_t::theme_text_t which) {
			switch(which) {
				case window_services_t::THEME_HIGHLIGHT: return HIGHLIGHT;
				case window_services_t::THEME_MINUS: return MINUS;
				case window_services_t::THEME_UNUSED: return UNUSED;
				case window_services_t::THEME_TEXT: break;
			}
			return TEXT;
		};
	}
};


TEST_F(status_color_test_t, the_status_colour_follows_state_then_profit_then_use_then_age)
{
	// These two come straight from the palette, not from the theme.
	const system_color_t stuck = specialcolormap_all_day[155];
	const system_color_t aged = specialcolormap_all_day[147];
	// Most rows also meet a condition of lower rank, which pins the order: "a loss" has outdated
	// vehicles too, yet expects MINUS, and "ready a month" has no operations, yet expects the
	// stuck colour.
	const struct
	{
		const char *name;
		convoi_t::states state;
		sint64 profit, operations;
		bool obsolete;
		system_color_t expected;
	} cases[] = {
		{ "in the depot, even when losing", convoi_t::INITIAL, -500, -100, false, HIGHLIGHT },
		{ "no route", convoi_t::NO_ROUTE, 100, -100, false, stuck },
		{ "waiting a month", convoi_t::WAITING_FOR_CLEARANCE_ONE_MONTH, -500, -100, false, stuck },
		{ "ready a month", convoi_t::CAN_START_ONE_MONTH, 0, 0, false, stuck },
		{ "waiting shortly is no trouble", convoi_t::WAITING_FOR_CLEARANCE, 100, -100, false, TEXT },
		{ "a loss", convoi_t::DRIVING, -1, -100, true, MINUS },
		{ "no running at all", convoi_t::DRIVING, 0, 0, true, UNUSED },
		{ "outdated vehicles", convoi_t::DRIVING, 100, -100, true, aged },
		{ "fine", convoi_t::LOADING, 0, -100, false, TEXT },
	};
	world().get_settings().set_use_timeline(1);
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		convoi_t *cnv = convoy(c.obsolete ? "Old bus" : "Bus");
		ASSERT_EQ(cnv->has_obsolete_vehicles(), c.obsolete) << "the test world's month retires the old kind";
		// A new convoy has nothing booked, so each amount is the total: profit -1 is already a
		// loss, while 0 with operations of -100 counts as running.
		cnv->book(c.profit, CONVOI_PROFIT);
		cnv->book(c.operations, CONVOI_OPERATIONS);
		cnv->set_state(c.state);
		EXPECT_EQ(cnv->get_status_color(), c.expected);
		cnv->set_state(convoi_t::INITIAL);
		cnv->destroy();
	}
}


TEST_F(status_color_test_t, without_a_theme_the_default_text_colour_stands_in)
{
	// Takes away the hook set in SetUp. The convoy keeps its initial state, which gave HIGHLIGHT
	// with a theme.
	windows.on_theme_text_color = nullptr;
	convoi_t *cnv = convoy("Bus");
	EXPECT_EQ(cnv->get_status_color(), specialcolormap_all_day[240]);
	cnv->destroy();
}

} // namespace

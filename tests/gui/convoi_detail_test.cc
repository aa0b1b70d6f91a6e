// The convoy details window: the height of each vehicle's block from the
// lines it has, the income shown for a vehicle with and without capacity,
// the reference speed of aircraft, the monthly maintenance, and the sell
// and withdraw buttons of the owner.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include "convoi_windows_fixture.h"
#include "descriptor/vehicle_desc.h"
#include "gui/convoi_detail.h"
#include "kelware.h"

namespace {

class ConvoiDetailTest : public convoi_windows_test_t
{
protected:
	convoi_detail_t *open_detail(convoihandle_t cnv)
	{
		return open(new convoi_detail_t(cnv), (ptrdiff_t)wmagic_convoy_detail + cnv.get_id());
	}
};

} // namespace


TEST_F(ConvoiDetailTest, EachBlockHasItsLinesAndOneEmptyLine)
{
	const sint16 L = large_font_total_height;
	// name, manufactured, value, friction and income are always there; the
	// power line, the maintenance line and the load text only when they
	// apply (the load text of an empty vehicle is two lines: the amount
	// and "leer")
	const struct { const char *kind; int lines; } cases[] = {
		{ "Trailer", 5 }, { "Engine", 6 }, { "Mailcart", 6 }, { "Bus", 8 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.kind);
		const convoihandle_t cnv = convoy("Van", { c.kind });
		convoi_detail_t *win = open_detail(cnv);
		draw(win);
		EXPECT_EQ(win->get_vehicle_list().get_size().h, (c.lines + 1) * L);
		destroy_win(win);
	}
	const convoihandle_t both = convoy("Van", { "Bus", "Trailer" });
	convoi_detail_t *win = open_detail(both);
	draw(win);
	EXPECT_EQ(win->get_vehicle_list().get_size().h, 9 * L + 6 * L);
	const sint16 wide = win->get_vehicle_list().get_size().w;
	both->remove_vehikel_bei(0)->set_convoi(nullptr);
	draw(win);
	EXPECT_EQ(win->get_vehicle_list().get_size().h, 6 * L);
	EXPECT_EQ(win->get_vehicle_list().get_size().w, wide) << "the width never shrinks";
}


TEST_F(ConvoiDetailTest, IncomeAndMaintenanceOfAVehicle)
{
	const vehicle_desc_t *bus = kinds->get("Bus");
	const vehicle_desc_t *trailer = kinds->get("Trailer");
	const vehicle_desc_t *mailcart = kinds->get("Mailcart");
	EXPECT_EQ(gui_vehicleinfo_t::max_income(trailer, road_wt, 50), 0);
	EXPECT_EQ(gui_vehicleinfo_t::max_income(mailcart, road_wt, 50), -50) << "no capacity: the running cost as a loss";
	const sint64 revenue = ware_t::calc_revenue(bus->get_freight_type(), road_wt, 50);
	EXPECT_EQ(gui_vehicleinfo_t::max_income(bus, road_wt, 50), 20 * revenue / 3000 - 125);

	const struct { sint64 cost; uint32 shift; sint64 shown; } maintenance[] = {
		{ 1000, 18, 1000 }, { 1000, 20, 4000 }, { 1000, 16, 250 }, { 1, 17, 0 }, { 1, 200, (sint64)1 << 22 },
	};
	for(const auto &m : maintenance) {
		EXPECT_EQ(gui_vehicleinfo_t::scaled_maintenance(m.cost, m.shift), m.shown) << m.shift;
	}
}


TEST_F(ConvoiDetailTest, AnAircraftEarnsAtItsTopSpeedOthersAtTheirBonusSpeed)
{
	const convoihandle_t plane = convoy("Flight", { "Plane" }, {});
	const convoihandle_t bus = convoy("Bus", { "Bus" });
	EXPECT_EQ(gui_vehicleinfo_t::reference_speed(*plane), (plane->get_min_top_speed() * 5 + 31) >> 6);
	EXPECT_EQ(gui_vehicleinfo_t::reference_speed(*bus), bus->get_speedbonus_kmh());
}


TEST_F(ConvoiDetailTest, OnlyTheUnlockedOwnerMaySellOrWithdraw)
{
	const struct { const char *name; uint8 active; bool locked; bool may; } cases[] = {
		{ "owner", 0, false, true }, { "another company", 3, false, false }, { "owner, locked", 0, true, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		world().switch_active_player(c.active, true);
		company->unlock(!c.locked);
		const convoihandle_t cnv = convoy("Bus", { "Bus", "Trailer" });
		cnv->set_withdraw(true);
		convoi_detail_t *win = open_detail(cnv);
		draw(win);
		EXPECT_EQ(win->get_button_sell().enabled, c.may);
		EXPECT_EQ(win->get_button_withdraw().enabled, c.may);
		EXPECT_TRUE(win->get_button_withdraw().pressed) << "the state shows to everyone";
		destroy_win(win);
		company->unlock(true);
	}
	world().switch_active_player(0, true);

	const convoihandle_t kept = convoy("Bus", { "Bus" });
	convoi_detail_t *win = open_detail(kept);
	draw(win);
	click(win, win->get_button_withdraw());
	EXPECT_TRUE(kept->get_withdraw());
	EXPECT_TRUE(kept->get_no_load()) << "withdrawing stops loading";
	destroy_win(win);

	const convoihandle_t sold = convoy("Bus", { "Bus" });
	win = open_detail(sold);
	draw(win);
	click(win, win->get_button_sell());
	ASSERT_TRUE(sold.is_bound());
	EXPECT_EQ(sold->get_state(), convoi_t::SELF_DESTRUCT) << "it goes at its next step";
}

#endif

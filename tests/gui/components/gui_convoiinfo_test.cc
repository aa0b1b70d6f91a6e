// A convoy list's row: what it shows of its convoy, where it skips drawing,
// its clicks, and a picture of a few rows.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/wegbauer.h"
#include "dataobj/crossing_logic.h"
#include "dataobj/translator.h"
#include "display/clip.h"
#include "display/kelgraph_text.h"
#include "display/viewport.h"
#include "gui/components/gui_convoiinfo.h"
#include "gui/gui_picture_fixture.h"
#include "gui/window_services_gui.h"
#include "kelevent.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelworld.h"
#include "network/pakset_info.h"
#include "player/kelplay.h"
#include "support/frame_check.h"
#include "support/pak_loading.h"
#include "support/test_world.h"
#include "support/vehicle_kinds.h"
#include "support/ui_events.h"
#include "utils/kelstring.h"
#include "utils/palette.h"

#ifdef KEL_HAVE_GAME_FONT

namespace {

// fb_picture writes a pixel of this colour as '.', so whatever a row draws must differ from it to
// show up in the text pictures.
const system_color_t BACK = 0x0001;

// A side picture of a vehicle: a body of one colour over two dark wheels.
pak_node_t vehicle_pictures(uint32 body)
{
	// 24 x 12 pixels: nine full rows of body, then three rows that hold just the wheels, in
	// columns 3 to 6 and 17 to 20; the rest of those rows is transparent.
	std::vector<uint32> px;
	for(int r = 0; r < 12; r++) {
		for(int c = 0; c < 24; c++) {
			const bool wheel = r >= 9 && ((c >= 3 && c <= 6) || (c >= 17 && c <= 20));
			px.push_back(r < 9 ? body : wheel ? 0x0842 : RLE_TRANSPARENT);
		}
	}
	std::vector<pak_node_t> list;
	// The same picture eight times, so the row looks alike whichever entry of the list is picked.
	for(int d = 0; d < 8; d++) {
		list.push_back(pak_image_node(rle_encode(px, 24, 12), false));
	}
	return pak_imagelist_node(std::move(list));
}

// A capacity of 0 leaves capacity and freight as plain_vehicle_kind() gives them, which makes an
// engine that carries nothing. The running cost must not be 0, or lose() could not push the profit
// below zero.
pak_vehicle_t kind(const char *name, uint32 body, uint16 capacity)
{
	pak_vehicle_t v = plain_vehicle_kind(name, road_wt);
	v.empty_images = vehicle_pictures(body);
	v.running_cost = 125;
	if(capacity) {
		v.capacity = capacity;
		v.freight = "Passagiere";
	}
	return v;
}

event_t release(uint32 button)
{
	return test_events::mouse(EV_RELEASE, button, 0, 0);
}

// The program's window services (the theme's colours as it gives them),
// with the convoy window that opens recorded.
class convoi_windows_t : public window_services_gui_t
{
public:
	// Not owned. It stays null until a click asks for the window, so a null here means that no
	// window was opened; a test that clicks again sets it back by hand.
	convoi_t *opened = nullptr;
	void open_convoi_window(convoi_t *cnv) override { opened = cnv; }
};

class convoiinfo_test_t : public gui_picture_test_t
{
protected:
	std::unique_ptr<vehicle_kinds_t> kinds;
	std::unique_ptr<test_world_t> w;
	player_t *company = nullptr;
	convoi_windows_t windows;

	void SetUp() override
	{
		gui_picture_test_t::SetUp();
		// Both resets come before the kinds are loaded and again after they are gone, so that what
		// one test registers does not reach the next.
		way_builder_t::reset();
		crossing_logic_t::reset();
		kinds = std::make_unique<vehicle_kinds_t>(std::vector<pak_vehicle_t>{
			kind("Engine", 0x7C00, 0), kind("Coach", 0x03E0, 40), kind("Bus", 0x001F, 20) });
		clear_pakset_info();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(8, 8, o);
		w->world().get_viewport()->metrics_updated();
		company = w->world().get_player(0);
		ASSERT_NE(company, nullptr);
		set_window_services(&windows);
		fb_clear(BACK);
	}

	void TearDown() override
	{
		// The services object is a member of the fixture, so the global pointer to it is withdrawn
		// before anything is torn down.
		set_window_services(nullptr);
		// The world goes before the kinds, because the vehicles in it were built from them.
		w.reset();
		kinds.reset();
		way_builder_t::reset();
		crossing_logic_t::reset();
		gui_picture_test_t::TearDown();
	}

	// The convoy gets its vehicles with their position already set. Tests compare against that
	// place: a right click has to bring the view to 5,3. Each test ends its convoys itself with
	// destroy().
	convoihandle_t convoy(const char *name, std::vector<const char *> vehicles)
	{
		convoi_t *cnv = new convoi_t(company);
		for(const char *k : vehicles) {
			vehicle_t *v = new kind_vehicle_t(kinds->get(k), company);
			v->set_pos(koord3d(5, 3, 0));
			cnv->add_vehikel(v);
		}
		cnv->set_name(name, false);
		return cnv->self_handle();
	}

	// A loss of that many 1/100 units this year, booked as running costs.
	static void lose(convoi_t *cnv, int tiles)
	{
		// Callers rely on the sign alone: no round leaves the profit at 0, one or more make it
		// negative.
		for(int i = 0; i < tiles; i++) {
			cnv->add_running_cost(nullptr);
		}
	}

	static std::string band(int y, int h, const std::vector<system_color_t> &legend)
	{
		// the text column only, not the vehicles behind it
		return fb_picture(0, y, 10 + 190, h, BACK, legend);
	}
};



// Each case draws the row, keeps two text lines as pictures, clears the buffer, draws the expected
// texts by hand and compares. Position (4, 2) plus offset (6, 8) puts the row's corner at (10,
// 10), its first text line at y = 16 and the others H and 2 * H below.
TEST_F(convoiinfo_test_t, the_third_line_and_the_profit_show_as_the_convoy_stands)
{
	const linehandle_t line = company->get_line_list().create_line(kelline_t::truckline, company);
	line->set_name("Harbour line");
	const sint16 H = large_font_total_height;
	const system_color_t ink = gui_theme_t::gui_color_text;
	const system_color_t minus = gui_theme_t::gui_color_text_minus;
	// Both pictures are made with this legend, so a text in the wrong colour fails as well as a
	// wrong text. The colour for gains is listed so that a 0 drawn in it would be told from the
	// expected one.
	const std::vector<system_color_t> legend{ ink, minus, gui_theme_t::gui_color_text_plus, line->get_state_color() };

	struct case_t
	{
		const char *name;
		bool driving, on_line;
		int loss;
	};
	const case_t cases[] = {
		{ "in the depot, no money yet", false, false, 0 },
		{ "on a line, losing", true, true, 3 },
		{ "driving without a line", true, false, 0 },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.name);
		convoihandle_t cnv = convoy("Mail van", { "Bus" });
		if(c.on_line) {
			cnv->set_line(line);
			ASSERT_EQ(cnv->get_line(), line);
		}
		if(c.driving) {
			cnv->set_state(convoi_t::DRIVING);
		}
		lose(cnv.get_rep(), c.loss);
		ASSERT_EQ(cnv->get_jahresgewinn() < 0, c.loss > 0) << "a bus costs money to run";

		gui_convoiinfo_t row(cnv);
		row.set_pos(scr_coord(4, 2));
		fb_clear(BACK);
		row.draw(scr_coord(6, 8));
		// The pictures are taken as strings now, since the buffer is cleared for the hand-drawn
		// texts.
		const std::string profit_drawn = band(16 + H, H, legend);
		const std::string third_drawn = band(16 + 2 * H, H, legend);

		// the same texts drawn by hand where the row puts them
		fb_clear(BACK);
		const sint16 x = 10, y = 10;
		// The call returns the width of the label; the amount follows 7 pixels behind it.
		const int gewinn = display_proportional_clip_rgb(x + 2, y + 6 + H, translator::translate("Gewinn"), ALIGN_LEFT, ink, true);
		char money[NUMBER_TEXT_SIZE];
		money_to_string(money, cnv->get_jahresgewinn() / 100.0);
		// a profit of exactly 0 counts as none
		display_proportional_clip_rgb((sint16)(x + 2 + gewinn + 7), y + 6 + H, money, ALIGN_LEFT, minus, true);
		// Driving without a line has no branch: the band stays blank, and the row must write
		// nothing there either.
		if(!c.driving) {
			display_proportional_clip_rgb(x + 2, y + 6 + 2 * H, translator::translate("(in depot)"), ALIGN_LEFT, ink, true);
		}
		else if(c.on_line) {
			const int label = display_proportional_clip_rgb(x + 2, y + 6 + 2 * H, translator::translate("Line"), ALIGN_LEFT, ink, true);
			display_proportional_clip_rgb((sint16)(x + 2 + label + 7), y + 6 + 2 * H, "Harbour line", ALIGN_LEFT,
			                              line->get_state_color(), true);
		}
		EXPECT_EQ(profit_drawn, band(16 + H, H, legend));
		EXPECT_EQ(third_drawn, band(16 + 2 * H, H, legend));
		// Two blank bands would compare equal, so where a text is due the band is also checked to
		// hold one.
		if(!c.driving || c.on_line) {
			EXPECT_NE(third_drawn.find_first_not_of(".\n"), std::string::npos) << "something is written";
		}
		// The convoy leaves the line before it is destroyed, so the line has no convoy left when
		// it is deleted after the loop.
		if(c.on_line) {
			cnv->unset_line();
		}
		cnv->set_state(convoi_t::INITIAL);
		cnv->destroy();
	}
	company->get_line_list().delete_line(line);
}


TEST_F(convoiinfo_test_t, the_loading_bar_beside_the_text_shows_the_level_and_a_limit_of_0_not_at_all)
{
	const system_color_t level = specialcolormap_all_day[140];
	const system_color_t limit = specialcolormap_all_day[171];
	const system_color_t empty = specialcolormap_all_day[229];
	const struct
	{
		const char *name;
		const char *vehicle;
		// The letter fb_picture gives a legend colour, in order: 'a' the level, 'b' the limit, 'c'
		// the empty part. An unloaded bus with 20 places gives four lines of 100 'c'; a 'b' in
		// either case would mean that the limit of 0 was drawn.
		char bar;
	} cases[] = {
		// nothing to load counts as loaded
		{ "no capacity", "Engine", 'a' },
		{ "empty", "Bus", 'c' },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// The name is short so that the text column keeps its least width; a wider one would push
		// the bar to the right of x = 202, where it is looked for.
		convoihandle_t cnv = convoy("Short name", { c.vehicle });
		ASSERT_EQ(cnv->get_loading_limit(), 0);
		gui_convoiinfo_t row(cnv);
		fb_clear(BACK);
		row.draw(scr_coord(10, 10));
		// the text column is at least 190 wide; the bar is 100 x 4 behind it
		const std::string bar = fb_picture(10 + 190 + 2, 10 + 33, 100, 4, BACK, { level, limit, empty });
		std::string full_height;
		for(int i = 0; i < 4; i++) {
			full_height += std::string(100, c.bar) + "\n";
		}
		EXPECT_EQ(bar, full_height);
		// The pixel right behind the bar is still background, so the bar is no longer than 100.
		EXPECT_EQ(fb_picture(10 + 190 + 2 + 100, 10 + 33, 1, 1, BACK, {}), ".\n");
		cnv->destroy();
	}
}


TEST_F(convoiinfo_test_t, a_row_draws_nothing_far_above_or_below_the_clip_rectangle)
{
	convoihandle_t cnv = convoy("Engine 1", { "Engine" });
	gui_convoiinfo_t row(cnv);
	// Rows 50 to 149 stay open for drawing. The two tops tried, 18 and 17, lie one pixel apart to
	// pin where the row gives up drawing.
	display_set_clip_wh(0, 50, 320, 100);
	const struct
	{
		sint16 y;
		bool drawn;
	} cases[] = {
		// the bar 33 below the row's top comes into view
		{ 50 - 32, true },
		{ 50 - 33, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.y);
		fb_clear(BACK);
		const uint32 before = fb_checksum();
		row.draw(scr_coord(10, c.y));
		EXPECT_EQ(fb_checksum() != before, c.drawn);
	}
	// The clip rectangle is shared by all drawing, so it is opened to the whole display again.
	display_set_clip_wh(0, 0, 320, 200);
	cnv->destroy();
}


TEST_F(convoiinfo_test_t, clicks_open_the_window_or_move_the_view_and_a_deleted_convoy_takes_none)
{
	viewport_t *vp = w->world().get_viewport();
	// The view starts away from the vehicles at 5,3, so that a move can be seen.
	vp->change_world_position(koord(1, 1), 0, 0);
	convoihandle_t cnv = convoy("Engine 1", { "Engine", "Coach" });
	cnv->set_state(convoi_t::DRIVING);
	gui_convoiinfo_t row(cnv);

	event_t press = release(MOUSE_LEFTBUTTON);
	// Same button and place as the release that opens the window below; the class alone makes the
	// row leave it.
	press.ev_class = EV_CLICK;
	EXPECT_FALSE(row.infowin_event(&press));
	const event_t middle = release(MOUSE_MIDBUTTON);
	EXPECT_FALSE(row.infowin_event(&middle));
	EXPECT_EQ(windows.opened, nullptr);
	EXPECT_EQ(vp->get_world_position(), koord(1, 1));

	const event_t right = release(MOUSE_RIGHTBUTTON);
	EXPECT_TRUE(row.infowin_event(&right));
	EXPECT_EQ(vp->get_world_position(), koord(5, 3));
	EXPECT_EQ(windows.opened, nullptr);

	const event_t left = release(MOUSE_LEFTBUTTON);
	EXPECT_TRUE(row.infowin_event(&left));
	EXPECT_EQ(windows.opened, cnv.get_rep());

	// the row outlives its convoy
	windows.opened = nullptr;
	vp->change_world_position(koord(1, 1), 0, 0);
	// DRIVING was set by hand, with no road laid under the vehicles, so the state is put back
	// before destroy().
	cnv->set_state(convoi_t::INITIAL);
	cnv->destroy();
	EXPECT_FALSE(row.infowin_event(&left));
	EXPECT_FALSE(row.infowin_event(&right));
	EXPECT_EQ(windows.opened, nullptr);
	EXPECT_EQ(vp->get_world_position(), koord(1, 1));
	fb_clear(BACK);
	const uint32 before = fb_checksum();
	row.draw(scr_coord(10, 10));
	EXPECT_EQ(fb_checksum(), before);
}


TEST_F(convoiinfo_test_t, a_list_of_convoy_rows)
{
	fb_clear(specialcolormap_all_day[166]);
	const linehandle_t line = company->get_line_list().create_line(kelline_t::truckline, company);
	line->set_name("Harbour line");

	convoihandle_t train = convoy("Goods train", { "Engine", "Coach", "Coach", "Coach" });
	convoihandle_t bus = convoy("Town bus", { "Bus" });
	bus->set_line(line);
	bus->set_state(convoi_t::DRIVING);
	lose(bus.get_rep(), 40);
	convoihandle_t pair = convoy("Pair of coaches with a long name", { "Engine", "Coach" });
	pair->set_state(convoi_t::DRIVING);

	std::vector<std::unique_ptr<gui_convoiinfo_t>> rows;
	sint16 y = 4;
	for(convoihandle_t c : { train, bus, pair }) {
		rows.push_back(std::make_unique<gui_convoiinfo_t>(c));
		rows.back()->set_pos(scr_coord(4, y));
		// The place comes from set_pos(), so the offset is 0; the tops are 4, 48 and 92.
		rows.back()->draw(scr_coord(0, 0));
		y += 44;
	}

	// The picture is written before the checksum is compared, so a changed drawing can be looked
	// at after a failure.
	EXPECT_EQ(dr_screenshot(picture_path("gui_convoiinfo.bmp").c_str(), 0, 0, 320, 200), 1);
	// pinned after looking at the picture
	EXPECT_EQ(fb_checksum(), 1636151012u);

	bus->unset_line();
	for(convoihandle_t c : { train, bus, pair }) {
		c->set_state(convoi_t::INITIAL);
		c->destroy();
	}
	company->get_line_list().delete_line(line);
}

} // namespace

#endif

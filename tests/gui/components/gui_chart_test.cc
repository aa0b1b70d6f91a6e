/*
 * Checks how the chart turns curve values into a scale, a zero line and range labels, and then
 * what it draws from them. The first group of tests calls the calculation alone, with a fixed line
 * height and no drawing. The second, built only with the game font, draws into the frame buffer
 * and reads pixels at places worked out from the chart's own getters and its zero line. Both set
 * the number separators first, because labels are compared as text. Mouse events select a held
 * point, whose value becomes the tooltip at the next drawing.
 */
#include "gui/components/gui_chart.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "display/kelgraph_text.h"
#include "kelevent.h"
#include "utils/kelstring.h"
#include "utils/palette.h"

#ifdef KEL_HAVE_GAME_FONT
#include "gui/gui_picture_fixture.h"
#include "support/frame_check.h"
#endif

namespace {

// The scaling needs only the line height: 11 pixels here, so a chart of
// 300 x 150 scales its values into hs = 150 - 6 - 11 - 5 = 128 pixels.
class chart_scaling_test_t : public ::testing::Test
{
protected:
	sint16 saved_height = 0;

	void SetUp() override
	{
		// The line height is a global that other tests read too, so it is put back in TearDown.
		saved_height = large_font_total_height;
		large_font_total_height = 11;
		set_thousand_sep(',');
		set_thousand_sep_exponent(3);
		set_fraction_sep('.');
		chart.set_size(scr_size(300, 150));
		// Four elements along the x axis, the first argument here.
		chart.set_dimension(4, 0);
	}
	void TearDown() override { large_font_total_height = saved_height; }

	struct result_t
	{
		sint64 baseline;
		double scale;
		std::string min, max;
	};

	result_t scale() const
	{
		// The labels are written into local buffers and copied into strings, so the result stays
		// valid after the return.
		result_t r;
		char cmin[NUMBER_TEXT_SIZE + 2], cmax[NUMBER_TEXT_SIZE + 2];
		chart.calc_gui_chart_values(&r.baseline, &r.scale, cmin, cmax, gui_chart_t::MAX_LABEL_LENGTH);
		r.min = cmin;
		r.max = cmax;
		return r;
	}

	gui_chart_t chart;
};

// Gives a result that the usual division by 100 for money cannot give, so a test can tell which of
// the two was applied.
sint64 doubled(sint64 v)
{
	return 2 * v;
}


TEST_F(chart_scaling_test_t, the_range_of_the_shown_curves_and_zero_fills_the_height)
{
	struct case_t
	{
		const char *what;
		std::vector<sint64> values;
		sint32 type;
		gui_chart_t::convert_proc convert;
		sint64 baseline;
		double scale;
		const char *min, *max;
	};
	// The scale is value units per pixel, and the baseline is the zero line's distance from the
	// top. For 256 and -256 the range of 512 over 128 pixels gives 4, and zero lies 256 / 4 = 64
	// pixels down. As money, 12800 becomes 128 and -50 becomes 0, so the lower label stays 0. The
	// conversion turns 32 into 64, with no division after it. An empty range uses scale 1 instead
	// of 0.
	const std::vector<case_t> cases = {
		{ "all zero: scale 1, zero line at the bottom", { 0, 0, 0, 0 }, gui_chart_t::STANDARD, nullptr, 128, 1.0, "0", "0" },
		{ "only positive: zero line at the bottom", { 64, 128, 0, 32 }, gui_chart_t::STANDARD, nullptr, 128, 1.0, "0", "128" },
		{ "only negative: zero line at the top", { -64, -128, 0, -1 }, gui_chart_t::STANDARD, nullptr, 0, 1.0, "-128", "0" },
		{ "both signs: zero line in the middle", { 256, -256, 0, 0 }, gui_chart_t::STANDARD, nullptr, 64, 4.0, "-256", "256" },
		{ "money in 1/100 is scaled in whole units", { 12800, -50, 0, 0 }, gui_chart_t::MONEY, nullptr, 128, 1.0, "0", "128$" },
		{ "a percentage", { 0, 6400, 0, 0 }, gui_chart_t::PERCENT, nullptr, 128, 0.5, "0", "64%" },
		{ "a conversion replaces the division", { 32, 0, -32, 0 }, gui_chart_t::MONEY, doubled, 64, 1.0, "-64$", "64$" },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		// A chart of its own for each case, because curves add up and the extremes of an earlier
		// case would widen the range.
		gui_chart_t one;
		one.set_size(scr_size(300, 150));
		one.set_dimension(4, 0);
		one.add_curve(0xF800, c.values.data(), 1, 0, (sint32)c.values.size(), c.type, true, false, 0, c.convert);
		char cmin[NUMBER_TEXT_SIZE + 2], cmax[NUMBER_TEXT_SIZE + 2];
		// Start values that no case expects, so a calculation that leaves them unwritten fails.
		sint64 baseline = -1;
		double s = 0;
		one.calc_gui_chart_values(&baseline, &s, cmin, cmax, gui_chart_t::MAX_LABEL_LENGTH);
		EXPECT_EQ(baseline, c.baseline);
		EXPECT_DOUBLE_EQ(s, c.scale);
		EXPECT_STREQ(cmin, c.min);
		EXPECT_STREQ(cmax, c.max);
	}
}


TEST_F(chart_scaling_test_t, a_hidden_curve_takes_no_part_and_the_stride_picks_elements)
{
	// two curves interleaved in one table: element i of curve k at 2i + k
	const sint64 table[8] = { 10, -1000, 20, 5000, 30, 0, 40, 0 };
	// Stride 2 with offset 0 reads 10, 20, 30, 40; offset 1 reads -1000, 5000, 0, 0. The count of
	// 4 is per curve, not for the table.
	chart.add_curve(0x001F, table, 2, 0, 4, gui_chart_t::STANDARD, true, false, 0);
	// add_curve returns the curve's number, counted from 0, which hide_curve and show_curve take.
	const uint32 big = chart.add_curve(0xF800, table, 2, 1, 4, gui_chart_t::STANDARD, true, false, 0);
	EXPECT_EQ(big, 1u);
	EXPECT_EQ(scale().max, "5,000");
	EXPECT_EQ(scale().min, "-1,000");

	chart.hide_curve(big);
	// Only 10 to 40 is left. Zero always belongs to the range, so the lower label is 0 rather than
	// 10, and the scale is 40 / 128.
	result_t r = scale();
	EXPECT_EQ(r.max, "40");
	EXPECT_EQ(r.min, "0");
	EXPECT_EQ(r.baseline, 128);
	EXPECT_DOUBLE_EQ(r.scale, 40.0 / 128);

	// numbers beyond the last curve change nothing
	chart.show_curve(7);
	chart.hide_curve(2);
	EXPECT_EQ(scale().max, "40");
	chart.show_curve(big);
	EXPECT_EQ(scale().max, "5,000");
}


TEST_F(chart_scaling_test_t, the_precision_is_that_of_the_curve_that_set_an_extreme_last)
{
	const sint64 a[2] = { 150, 0 };
	const sint64 b[2] = { -250, 0 };
	chart.add_curve(0x001F, a, 1, 0, 2, gui_chart_t::MONEY, true, false, 2);
	chart.add_curve(0xF800, b, 1, 0, 2, gui_chart_t::STANDARD, true, false, 1);
	// Curve a sets the maximum, 150 / 100 cut to 1, with two decimals; then b sets the minimum
	// with one. The last setter's single decimal applies to both labels, giving 1.0 and not 1.00.
	// The money sign stays with the label whose curve is money.
	const result_t r = scale();
	EXPECT_EQ(r.max, "1.0$");
	EXPECT_EQ(r.min, "-250.0");
}


TEST_F(chart_scaling_test_t, holding_the_left_button_keeps_the_point_and_anything_else_ends_it)
{
	event_t ev;
	ev.ev_class = EV_CLICK;
	ev.ev_code = MOUSE_LEFTBUTTON;
	ev.mx = 70;
	ev.my = 40;
	EXPECT_TRUE(chart.infowin_event(&ev));
	EXPECT_EQ(chart.get_tooltip_coord(), scr_coord(70, 40));
	ev.ev_class = EV_REPEAT;
	// A repeat moves the held point along with the pointer, from x = 70 to 71.
	ev.mx = 71;
	EXPECT_TRUE(chart.infowin_event(&ev));
	EXPECT_EQ(chart.get_tooltip_coord(), scr_coord(71, 40));
	for(uint32 cls : { (uint32)EV_RELEASE, (uint32)EV_MOVE, (uint32)EV_CLICK }) {
		ev.ev_class = cls;
		// The click needs the right button here, as a left click would start holding a point
		// again. (-1, -1) means that no point is held.
		ev.ev_code = cls == EV_CLICK ? MOUSE_RIGHTBUTTON : MOUSE_LEFTBUTTON;
		EXPECT_TRUE(chart.infowin_event(&ev));
		EXPECT_EQ(chart.get_tooltip_coord(), scr_coord(-1, -1));
		EXPECT_STREQ(gui_chart_t::get_tooltip(), "");
	}
}


#ifdef KEL_HAVE_GAME_FONT

// Charts drawn into the frame buffer.
class chart_drawing_test_t : public gui_picture_test_t
{
protected:
	static constexpr system_color_t RED = 0xF800;
	static constexpr system_color_t BLUE = 0x001F;
	static constexpr system_color_t BACK = 0x2104;

	// The base class prepares the display and must come first. The separators are set as in the
	// scaling tests, so that label texts such as 50$ do not depend on an earlier test.
	void SetUp() override
	{
		gui_picture_test_t::SetUp();
		set_thousand_sep(',');
		set_thousand_sep_exponent(3);
		set_fraction_sep('.');
	}

	// Everything the chart draws measured from the component at (10, 10).
	struct geometry_t
	{
		sint16 x, y, cw, ch, step;
	};

	geometry_t geometry(const gui_chart_t &c) const
	{
		geometry_t g;
		g.x = (sint16)(10 + c.get_label_width());
		// The plot begins half a text line below the component's top. The baseline counts from
		// this y, so a drawn row is g.y plus the baseline.
		g.y = (sint16)(10 + large_font_total_height / 2);
		g.cw = c.get_chart_width();
		g.ch = c.get_chart_height();
		// n elements have n - 1 gaps between them. With fewer than two there is no gap to divide
		// by, so the step is 0.
		g.step = c.get_x_elements() >= 2 ? (sint16)(g.cw / (c.get_x_elements() - 1)) : 0;
		return g;
	}

	sint64 baseline_of(const gui_chart_t &c) const
	{
		char a[NUMBER_TEXT_SIZE + 2], b[NUMBER_TEXT_SIZE + 2];
		sint64 base;
		double s;
		c.calc_gui_chart_values(&base, &s, a, b, gui_chart_t::MAX_LABEL_LENGTH);
		// The calculation also fills in the scale and both labels; only the zero line is wanted
		// here.
		return base;
	}

	// How many pixels of the colour the frame buffer holds.
	static int count(system_color_t colour)
	{
		int n = 0;
		for(int y = 0; y < 200; y++) {
			for(int x = 0; x < 320; x++) {
				n += fb_pixel(x, y) == colour;
			}
		}
		return n;
	}
};


TEST_F(chart_drawing_test_t, fewer_than_two_elements_draw_the_frame_and_the_labels_only)
{
	const sint64 values[2] = { 40, -20 };
	// The curve always has two values, but the dimension allows 0 or 1 of them, so it is the
	// dimension alone that stops the curve from being drawn.
	for(sint32 elements : { 0, 1 }) {
		SCOPED_TRACE(elements);
		fb_clear(BACK);
		gui_chart_t chart;
		chart.set_pos(scr_coord(10, 10));
		chart.set_size(scr_size(240, 120));
		chart.set_dimension(elements, 0);
		chart.add_curve(RED, values, 1, 0, 2, gui_chart_t::STANDARD, true, true, 0);
		chart.draw(scr_coord(0, 0));

		const geometry_t g = geometry(chart);
		// The two opposite corners differ in colour: shadow at the top left and highlight at the
		// bottom right.
		EXPECT_EQ(fb_pixel(g.x, g.y), gui_theme_t::gui_shadow_color) << "the frame";
		EXPECT_EQ(fb_pixel(g.x + g.cw - 1, g.y + g.ch - 1), gui_theme_t::gui_highlight_color);
		EXPECT_GT(count(gui_theme_t::gui_color_text_highlight), 0) << "the labels of the range";
		EXPECT_EQ(count(RED), 0) << "no curve";
		const sint64 base = baseline_of(chart);
		// Walks along the zero line's row between the two frame columns. A zero line would colour
		// the whole row and a vertical grid line would cross it, so plain background rules out
		// both.
		for(int x = g.x + 1; x < g.x + g.cw - 1; x++) {
			ASSERT_EQ(fb_pixel(x, (int)(g.y + base)), BACK) << "no zero line and no grid at " << x;
		}
	}
}


TEST_F(chart_drawing_test_t, the_newest_element_is_left_or_with_the_setting_right)
{
	// the newest value halfway up, so that its label has room
	const sint64 values[5] = { 60, 120, 0, 0, 0 };
	for(bool ltr : { false, true }) {
		SCOPED_TRACE(ltr);
		env_t::left_to_right_graphs = ltr;
		fb_clear(BACK);
		gui_chart_t chart;
		chart.set_pos(scr_coord(10, 10));
		chart.set_size(scr_size(240, 120));
		chart.set_dimension(5, 0);
		chart.add_curve(RED, values, 1, 0, 5, gui_chart_t::STANDARD, true, true, 0);
		chart.draw(scr_coord(0, 0));

		const geometry_t g = geometry(chart);
		const sint64 base = baseline_of(chart);
		// The same height the scaling uses: 6 pixels, one text line and half a line are taken off.
		// The newest value, 60, is half the maximum of 120, so its point lies hs / 2 above the
		// zero line.
		const int hs = chart.get_size().h - 6 - large_font_total_height - large_font_total_height / 2;
		// Element 0 is the newest. It is drawn in the first column, or with the setting in the
		// last one, four steps to the right.
		const int newest_x = ltr ? g.x + 4 * g.step : g.x;
		const int oldest_x = ltr ? g.x : g.x + 4 * g.step;
		EXPECT_EQ(fb_pixel(newest_x, (int)(g.y + base - hs / 2)), RED) << "the newest point halfway up";
		EXPECT_EQ(fb_pixel(oldest_x, (int)(g.y + base)), RED) << "the oldest point on the zero line";
		// the value of the newest element: beside the chart on the left,
		// or as a boxed label right of its point
		const system_color_t box = specialcolormap_all_day[11];
		int boxed = 0;
		for(int y = g.y; y < g.y + g.ch; y++) {
			// Starts 8 pixels past the newest point, clear of its dot. With the newest point on
			// the left this covers nearly the whole chart, where no box colour may appear.
			for(int x = newest_x + 8; x < 320; x++) {
				boxed += fb_pixel(x, y) == box;
			}
		}
		EXPECT_EQ(boxed > 0, ltr);
		// With the newest element on the left, its value is written in the curve's colour beside
		// the chart. With the setting on, nothing red may be there.
		int left_of_chart = 0;
		for(int y = 0; y < 200; y++) {
			// left of the dots of the first column
			for(int x = 0; x < g.x - 3; x++) {
				left_of_chart += fb_pixel(x, y) == RED;
			}
		}
		EXPECT_EQ(left_of_chart > 0, !ltr);
	}
}


TEST_F(chart_drawing_test_t, a_held_point_shows_its_exact_value_with_the_suffix)
{
	env_t::left_to_right_graphs = false;
	fb_clear(BACK);
	// money in 1/100: the second element is 12.34 whole units shown as 12
	const sint64 values[5] = { 0, 1234, 5000, 0, 0 };
	gui_chart_t chart;
	chart.set_pos(scr_coord(10, 10));
	chart.set_size(scr_size(300, 150));
	chart.set_dimension(5, 0);
	chart.add_curve(RED, values, 1, 0, 5, gui_chart_t::MONEY, true, false, 0);

	const geometry_t g = geometry(chart);
	const sint64 base = baseline_of(chart);
	// element 2 (50$, the top of the range) in the component's coordinates
	event_t ev;
	ev.ev_class = EV_CLICK;
	ev.ev_code = MOUSE_LEFTBUTTON;
	// Event coordinates count from the component's corner, so the chart's position of 10 is left
	// out, unlike in the geometry used for reading pixels.
	ev.mx = chart.get_label_width() + 2 * g.step;
	// 128 is the scaled height of a 150 pixel chart with an 11 pixel text line. Element 2 is the
	// maximum, so its point lies that far above the zero line.
	ev.my = (sint32)(large_font_total_height / 2 + base - 128);
	chart.infowin_event(&ev);
	// The click only stores the point; the tooltip text is found while the curve is drawn, so the
	// drawing has to come before the check.
	chart.draw(scr_coord(0, 0));
	EXPECT_STREQ(gui_chart_t::get_tooltip(), "50$");

	ev.ev_class = EV_RELEASE;
	chart.infowin_event(&ev);
	// Checked before and after another drawing: the release clears the text at once, and drawing
	// must not bring it back.
	EXPECT_STREQ(gui_chart_t::get_tooltip(), "");
	chart.draw(scr_coord(0, 0));
	EXPECT_STREQ(gui_chart_t::get_tooltip(), "");
}


TEST_F(chart_drawing_test_t, finances_like_chart_drawn_for_a_person_to_look_at)
{
	env_t::left_to_right_graphs = false;
	fb_clear(specialcolormap_all_day[166]);
	// twelve months of three curves in 1/100 units, newest first: income,
	// costs (negative) and a percentage
	const sint64 income[12] = { 310000, 380000, 420000, 300000, 310000, 250000, 260000, 180000, 150000, 90000, 60000, 20000 };
	const sint64 costs[12] = { -150000, -230000, -190000, -200000, -160000, -150000, -140000, -120000, -100000, -90000, -80000, -70000 };
	const sint64 share[12] = { 180000, 150000, 120000, 130000, 110000, 90000, 70000, 60000, 50000, 40000, 30000, 10000 };
	gui_chart_t chart;
	chart.set_pos(scr_coord(10, 10));
	chart.set_size(scr_size(300, 180));
	chart.set_dimension(12, 0);
	chart.set_seed(0);
	chart.set_background(gui_theme_t::gui_color_chart_background);
	chart.add_curve(specialcolormap_all_day[138], income, 1, 0, 12, gui_chart_t::MONEY, true, true, 0);
	chart.add_curve(specialcolormap_all_day[132], costs, 1, 0, 12, gui_chart_t::MONEY, true, true, 0);
	// All three curves share one scale. After the division by 100 the range runs from -2300 in the
	// costs to 4200 in the income, and the percentages, up to 1800, fit inside it.
	chart.add_curve(specialcolormap_all_day[171], share, 1, 0, 12, gui_chart_t::PERCENT, true, true, 0);
	chart.draw(scr_coord(0, 0));

	EXPECT_EQ(dr_screenshot(picture_path("gui_chart.bmp").c_str(), 0, 0, 320, 200), 1);
	// pinned after looking at the picture
	EXPECT_EQ(fb_checksum(), 1002478109u);
}

#endif

} // namespace

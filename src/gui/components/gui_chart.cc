// Scaling and drawing of the line chart with its labels and tooltips.
// Every value drawn lies within the scaled range.

#include "gui_chart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "../../dataobj/environment.h"
#include "../../display/kelgraph_prims.h"
#include "../../display/kelgraph_text.h"
#include "../../kelevent.h"
#include "../../kelsys.h"
#include "../../utils/kelstring.h"
#include "../../utils/palette.h"
#include "../gui_theme.h"
#include "../kelwin_display.h"

// Reads stored numbers through curve descriptions and paints them as lines over one common scale.
// Adding a curve records only where its numbers lie, so the tables must outlive the curves. Each
// draw first scans the shown curves for the scale and the zero line, then paints background,
// labels, frame and grid, and the curves last so that they lie on top. Mouse events merely store
// the held position; the next draw looks for a point near it and fills this buffer, which every
// chart shares.
char gui_chart_t::tooltip[64];

namespace {

// Text buffers of the labels: a number and its suffix.
const size_t LABEL_SIZE = NUMBER_TEXT_SIZE + 2;

// The number fitted into max_length characters, its suffix (if any)
// counted among them.
void fit_label(char *dst, double value, int precision, int max_length, const char *suffix)
{
	// The suffixes set by add_curve are one character long, so one place is kept free: with
	// max_length 18 a money value gets 17 characters for the number.
	const bool has_suffix = suffix != nullptr && *suffix != 0;
	number_to_string_fit(dst, value, precision, has_suffix ? max_length - 1 : max_length);
	if(has_suffix) {
		strcat(dst, suffix);
	}
}

// A pixel height from a value; values drawn lie within the scaled range,
// the clamp only keeps the conversion defined.
sint64 to_pixels(double v, double scale)
{
	// Truncation goes towards zero, so heights on both sides of the zero line shrink alike: at
	// scale 100 both 250 and -250 lie two pixels away.
	double p = std::trunc(v / scale);
	// The negated comparison is also true for NaN, which a plain "less than" would let through to
	// the integer conversion.
	if(!(p > -1e9)) {
		p = -1e9;
	}
	if(p > 1e9) {
		p = 1e9;
	}
	return (sint64)p;
}

} // namespace


sint64 gui_chart_t::curve_t::value(sint32 i) const
{
	// The index is widened before the multiplication so that a large table cannot overflow 32
	// bits. With size 4 and offset 1, element 2 is values[9].
	const sint64 stored = values[offset + (sint64)i * size];
	// A converter receives the raw stored number and replaces the division by 100, so one used for
	// a money or percent curve has to do that scaling itself.
	if(convert != nullptr) {
		return convert(stored);
	}
	// Integer division drops the fraction: 1299 is shown as 12 and -50 as 0.
	return type != STANDARD ? stored / 100 : stored;
}


// The point (-1, -1) stands for "nothing held": it lies left of the framed area, so draw finds no
// column for it.
gui_chart_t::gui_chart_t() :
	x_elements(0), y_elements(0), seed(0), tooltipcoord(-1, -1), show_x_axis(true), show_y_axis(true),
	background(NO_BACKGROUND)
{
}


uint32 gui_chart_t::add_curve(system_color_t color, const sint64 *values, sint32 size, sint32 offset,
                              sint32 elements, sint32 type, bool show, bool show_value, sint32 precision,
                              convert_proc convert)
{
	curve_t c;
	c.color = color;
	c.values = values;
	c.size = size;
	c.offset = offset;
	c.elements = elements;
	c.show = show;
	c.show_value = show_value;
	c.type = type;
	// A type other than these two gets no suffix, yet anything but STANDARD is still divided by
	// 100 in value().
	c.suffix = type == MONEY ? "$" : type == PERCENT ? "%" : nullptr;
	c.precision = precision;
	c.convert = convert;
	curves.append(c);
	return curves.get_count() - 1;
}


void gui_chart_t::hide_curve(uint32 number)
{
	// The number is unsigned, so a -1 passed by a caller becomes a huge index and is ignored too.
	if(number < curves.get_count()) {
		curves.at(number).show = false;
	}
}


void gui_chart_t::show_curve(uint32 number)
{
	if(number < curves.get_count()) {
		curves.at(number).show = true;
	}
}


bool gui_chart_t::infowin_event(const event_t *ev)
{
	// Repeat events count as well, so the stored position stays set while the button is held.
	if((ev->ev_class == EV_CLICK || ev->ev_class == EV_REPEAT) && ev->ev_code == MOUSE_LEFTBUTTON) {
		tooltipcoord = scr_coord((sint16)ev->mx, (sint16)ev->my);
	}
	else {
		tooltipcoord = scr_coord(-1, -1);
		// The text is shared, so this also clears what another chart had shown.
		tooltip[0] = 0;
	}
	return true;
}


sint16 gui_chart_t::get_label_width() const
{
	// The width jumps at the limit: 479 gives 79 pixels, 480 gives 130.
	return size.w < 480 ? (sint16)(size.w / 6) : (sint16)130;
}


sint16 gui_chart_t::get_chart_width() const
{
	return (sint16)(size.w - get_label_width() - 10);
}


sint16 gui_chart_t::get_chart_height() const
{
	const sint16 H = large_font_total_height;
	// Half a text line stays free above the frame, and one line plus 4 pixels below it, where draw
	// puts the period numbers.
	return (sint16)(size.h - H - H / 2 - 4);
}


sint16 gui_chart_t::scaled_height() const
{
	const sint16 H = large_font_total_height;
	// Two pixels less than the framed height.
	return (sint16)(size.h - 6 - H - H / 2);
}


void gui_chart_t::calc_gui_chart_values(sint64 *baseline, double *scale, char *cmin, char *cmax,
                                        int max_length) const
{
	// Starting both at 0 keeps zero inside the range: a curve of only positive values still has
	// the minimum 0, labelled without a suffix.
	sint64 min = 0, max = 0;
	sint32 precision = 0;
	const char *min_suffix = nullptr;
	const char *max_suffix = nullptr;
	for(const curve_t &c : curves) {
		if(!c.show) {
			continue;
		}
		for(sint32 i = 0; i < c.elements; i++) {
			const sint64 v = c.value(i);
			// On equal extremes the first curve found keeps its suffix. Precision is shared by
			// both labels and comes from whichever extreme moved last.
			if(v < min) {
				min = v;
				min_suffix = c.suffix;
				precision = c.precision;
			}
			if(v > max) {
				max = v;
				max_suffix = c.suffix;
				precision = c.precision;
			}
		}
	}

	fit_label(cmin, (double)min, precision, max_length, min_suffix);
	fit_label(cmax, (double)max, precision, max_length, max_suffix);

	// a chart too small to show anything still divides by a pixel
	const sint16 hs = std::max<sint16>(scaled_height(), 1);
	// For a range of -100 to 900 on 100 pixels the scale is 10 per pixel, and the zero line lies
	// at 100 - 10 = 90.
	double s = (double)(max - min) / hs;
	// Happens when all shown values are zero or no curve is shown; the scale is a divisor later,
	// so it must not stay 0.
	if(s == 0.0) {
		s = 1.0;
	}
	*scale = s;
	*baseline = scaled_height() - std::llabs(to_pixels((double)min, s));
}


void gui_chart_t::draw(scr_coord offset)
{
	const sint16 H = large_font_total_height;
	const sint16 lw = get_label_width();
	// Longest text for the value beside a curve's element 0: 22 characters on wide charts, 8 at a
	// width of 300, never under 7.
	const int L = size.w < 480 ? std::max(7, size.w / 36) : 22;
	const sint16 x = (sint16)(pos.x + offset.x + lw);
	const sint16 y = (sint16)(pos.y + offset.y + H / 2);
	const sint16 cw = get_chart_width();
	const sint16 ch = get_chart_height();

	char cmin[LABEL_SIZE] = "0";
	char cmax[LABEL_SIZE] = "0";
	sint64 baseline = 0;
	double scale = 1.0;
	calc_gui_chart_values(&baseline, &scale, cmin, cmax, MAX_LABEL_LENGTH);

	if(background != NO_BACKGROUND) {
		display_fillbox_wh_clip_rgb(x, y, cw, ch, (system_color_t)background, true);
	}

	// With fewer than two columns there is no grid step: only the frame
	// and the labels of the range are drawn.
	const bool has_grid = x_elements >= 2;

	if(has_grid) {
		display_direct_line_rgb((sint16)(x + 1), (sint16)(y + baseline), (sint16)(x + cw - 2), (sint16)(y + baseline),
		                        gui_theme_t::gui_color_chart_lines_zero);
	}

	if(show_y_axis) {
		const system_color_t ink = gui_theme_t::gui_color_text_highlight;
		// Close to either end the zero would run into the label of an extreme. With a height of
		// 100 it is drawn for baselines 19 to 81.
		if(baseline >= 19 && baseline < ch - 18) {
			display_proportional_clip_rgb((sint16)(x - 4), (sint16)(y + baseline - 3), "0", ::ALIGN_RIGHT, ink, true);
		}
		display_proportional_clip_rgb((sint16)(x - 4), (sint16)(y - 5), cmax, ::ALIGN_RIGHT, ink, true);
		display_proportional_clip_rgb((sint16)(x - 4), (sint16)(y + ch - 5), cmin, ::ALIGN_RIGHT, ink, true);
	}

	display_ddd_box_clip_rgb(x, y, cw, ch, gui_theme_t::gui_shadow_color, gui_theme_t::gui_highlight_color);

	// Returning here also keeps steps at 1 or more for the divisions below.
	if(!has_grid) {
		return;
	}

	const bool ltr = env_t::left_to_right_graphs;
	const sint32 steps = x_elements - 1;
	// Whole pixels only: 460 pixels and 12 columns give 11 steps of 41, and the 9 left over stay
	// free at the right.
	const sint32 s = cw / steps;
	// With left_to_right_graphs set, element 0 sits at the right end and higher elements run
	// leftwards; otherwise element 0 is at the left edge.
	const sint32 x0 = ltr ? x + cw - (cw % steps) : x;
	const sint32 d = ltr ? -1 : 1;

	// the grid and the period labels, which never overlap
	sint32 last_label_end = 0;
	for(sint32 i = 0; i < x_elements; i++) {
		const system_color_t colour =
		    (i & 1) ? gui_theme_t::gui_color_chart_lines_odd : gui_theme_t::gui_color_chart_lines_even;
		// Column j is chosen so that the loop moves rightwards on the screen in both directions;
		// the overlap test on last_label_end depends on that order.
		const sint32 j = ltr ? x_elements - 1 - i : i;
		const sint32 xi = x0 + s * d * j;
		if(show_x_axis) {
			const sint32 period = std::abs(seed - j);
			char digits[16];
			snprintf(digits, sizeof(digits), "%i", (int)period);
			// Longer numbers move further left, roughly centring them on their line: 9 by 4
			// pixels, 100 by 9. Period 0 is left out because its logarithm is not finite.
			const sint32 shift = period != 0 ? (sint32)std::trunc(2.0 * std::log((double)period)) : 0;
			const sint32 label_x = xi - shift;
			if(label_x > last_label_end) {
				const int w = display_proportional_clip_rgb((sint16)label_x, (sint16)(y + ch + 4), digits, ::ALIGN_LEFT,
				                                            colour, true);
				last_label_end = label_x + w;
			}
		}
		display_vline_wh_clip_rgb((sint16)xi, (sint16)(y + 1), (sint16)(ch - 2), colour, true);
	}

	// the column of the point held down
	sint32 tooltip_column = -1;
	const sint32 dx = tooltipcoord.x - lw;
	if(0 < dx && dx < cw) {
		// Splits the width into one band per column: with width 460 and 12 columns, dx 230 gives
		// 2764 / 461 = 5. Mirrored for the other direction that is column 6.
		tooltip_column = (dx * x_elements + 4) / (cw | 1);
		if(ltr) {
			tooltip_column = x_elements - 1 - tooltip_column;
		}
	}

	for(const curve_t &c : curves) {
		if(!c.show || c.elements < 1) {
			continue;
		}
		sint64 y_prev = 0;
		for(sint32 i = 0; i < c.elements; i++) {
			const sint64 v = c.value(i);
			const sint64 yv = to_pixels((double)v, scale);
			const sint32 px = x0 + s * d * i;
			const sint16 py = (sint16)(y + baseline - yv);

			display_fillbox_wh_clip_rgb((sint16)(px - 2), (sint16)(py - 2), 5, 5, c.color, true);

			// When several curves pass close to the held point, the one drawn last leaves its
			// value in the tooltip.
			if(i == tooltip_column && std::llabs(baseline - yv - tooltipcoord.y) <= 9) {
				char text[LABEL_SIZE];
				number_to_string(text, (double)v, c.precision);
				if(c.suffix) {
					strcat(text, c.suffix);
				}
				// The local text ends with this block, while the static buffer stays readable
				// through get_tooltip().
				tstrncpy(tooltip, text, sizeof(tooltip));
				win_set_tooltip(get_mouse_x() + 16, get_mouse_y() - 12, tooltip);
			}

			// Element 0 has no predecessor to join, so its turn is used for the value label
			// instead.
			if(i > 0) {
				display_direct_line_rgb((sint16)(x0 + s * d * (i - 1)), (sint16)(y + baseline - y_prev), (sint16)px, py,
				                        c.color);
			}
			else if(c.show_value) {
				char text[LABEL_SIZE];
				fit_label(text, (double)v, c.precision, L, c.suffix);
				if(!ltr) {
					const double inside = (double)baseline - (double)v / scale;
					// This label shares the strip left of the frame with the axis labels, so it is
					// dropped near the top, the bottom and the zero line.
					if(inside > 8 && inside < ch - 8 && std::llabs(yv) >= 10) {
						display_proportional_clip_rgb((sint16)(x0 - 4), (sint16)(py - 4), text, ::ALIGN_RIGHT, c.color, true);
					}
				}
				else {
					// Here element 0 is at the right end, away from the axis labels, so no such
					// test is needed.
					const sint16 width = (sint16)(proportional_string_width(text) + 7);
					display_ddd_proportional((sint16)(x0 + 8), (sint16)(py - 4), width, 0, specialcolormap_all_day[11],
					                         c.color, text, true);
				}
			}
			// Kept as a pixel height, so the next segment starts exactly at this marker.
			y_prev = yv;
		}
	}
}

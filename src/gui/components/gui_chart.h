#ifndef GUI_COMPONENTS_GUI_CHART_H
#define GUI_COMPONENTS_GUI_CHART_H

// The line chart of the statistics windows: several curves over one
// horizontal axis of periods, scaled together so that their whole range and
// zero fit, with a zero line, a grid, the extreme values and the period
// numbers as labels, and the exact value of a point as a tooltip while the
// left button is held on it. The curves read the owner's value tables every
// time they are drawn; nothing is copied or cached.

#include "../../keltypes.h"
#include "../../tpl/slist_tpl.h"
#include "gui_component.h"


class gui_chart_t : public gui_component_t
{
public:
	// How the stored values of a curve are meant.
	enum chart_suffix_t { STANDARD = 0, MONEY = 1, PERCENT = 2 };

	// Turns a stored value into the value shown.
	typedef sint64 (*convert_proc)(sint64);

	// The fill colour that means no fill: outside the 16-bit colours.
	static const uint32 NO_BACKGROUND = 0x780000;

	// Labels of the extreme values are at most this many characters.
	static const int MAX_LABEL_LENGTH = 18;

	gui_chart_t();
	~gui_chart_t() override {}

	// Element i of the curve is values[offset + i * size]; `elements` of
	// them are drawn. Types other than STANDARD store 1/100 units. The
	// curve's number (0 for the first).
	uint32 add_curve(system_color_t color, const sint64 *values, sint32 size, sint32 offset, sint32 elements,
	                 sint32 type, bool show, bool show_value, sint32 precision, convert_proc convert = nullptr);

	// Forgets every curve; the next one added is number 0 again.
	void remove_curves() { curves.clear(); }

	// Numbers beyond the last curve are ignored.
	void hide_curve(uint32 number);
	void show_curve(uint32 number);
	bool is_curve_shown(uint32 number) const { return number < curves.get_count() && curves.at(number).show; }

	void set_background(uint32 color) { background = color; }

	// Number of points per curve and of grid columns; drawing needs at
	// least 2 for the grid and the curves.
	void set_dimension(sint32 x, sint32 y) { x_elements = x; y_elements = y; }
	sint32 get_x_elements() const { return x_elements; }

	// The period number of grid column 0; column j is labelled |seed - j|.
	void set_seed(sint32 s) { seed = s; }
	void show_grid(bool x_axis, bool y_axis) { show_x_axis = x_axis; show_y_axis = y_axis; }

	// Left press and repeat: the point under the mouse shows its value;
	// any other event ends that. Always consumed.
	bool infowin_event(const event_t *ev) override;

	// The common scaling of the shown curves: the distance of the zero line
	// below the chart's top, the value per pixel and the texts of the
	// extremes (buffers of at least NUMBER_TEXT_SIZE + 2 bytes), each cut to
	// max_length characters including its suffix.
	void calc_gui_chart_values(sint64 *baseline, double *scale, char *cmin, char *cmax, int max_length) const;

	void draw(scr_coord offset) override;

	// What the last held point showed, shared by all charts; empty when
	// none.
	static const char *get_tooltip() { return tooltip; }

	scr_coord get_tooltip_coord() const { return tooltipcoord; }

	// The chart's area inside the component (left edge after the labels,
	// width and height of the framed area).
	sint16 get_label_width() const;
	sint16 get_chart_width() const;
	sint16 get_chart_height() const;

private:
	struct curve_t
	{
		system_color_t color;
		const sint64 *values;
		sint32 size;
		sint32 offset;
		sint32 elements;
		bool show;
		bool show_value;
		sint32 type;
		const char *suffix;
		sint32 precision;
		convert_proc convert;

		// The value of element i as shown.
		sint64 value(sint32 i) const;
	};

	// The height the value range is scaled into.
	sint16 scaled_height() const;

	slist_tpl<curve_t> curves;
	sint32 x_elements;
	sint32 y_elements;
	sint32 seed;
	scr_coord tooltipcoord;
	bool show_x_axis;
	bool show_y_axis;
	uint32 background;

	static char tooltip[64];
};

#endif

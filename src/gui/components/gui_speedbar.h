#ifndef GUI_COMPONENTS_GUI_SPEEDBAR_H
#define GUI_COMPONENTS_GUI_SPEEDBAR_H

// A gauge of stacked coloured segments, each an integer read through a
// pointer at every drawing, against the value of a full bar.

#include "../../keltypes.h"
#include "../../tpl/slist_tpl.h"
#include "gui_component.h"

class gui_speedbar_t : public gui_component_t
{
public:
	gui_speedbar_t() : base(100), vertical(false) {}

	// The value must live as long as the bar. A new segment is drawn first.
	void add_color_value(const sint32 *value, system_color_t colour);
	// The value of a full bar; 0 counts as 1.
	void set_base(sint32 b) { base = b != 0 ? b : 1; }
	// The bar grows upward instead of rightward.
	void set_vertical(bool v) { vertical = v; }

	void draw(scr_coord offset) override;

private:
	struct info_t
	{
		system_color_t colour;
		const sint32 *value;
	};
	slist_tpl<info_t> values;
	sint32 base;
	bool vertical;
};

#endif

#ifndef GUI_FACTORY_CHART_H
#define GUI_FACTORY_CHART_H

// The chart part of the factory window: a "Goods" tab with the last twelve
// months of every input and output (stock, arrivals, consumption or
// production, goods in transit) and a "Production/Boost" tab with the
// factory's production, power, boosts and passenger and mail figures plus
// horizontal lines for the maximum boosts and the current demands. Every
// curve has a toggle in its colour below its chart; all start hidden, and
// their states travel with the factory window in the savegame.

#include "../keltypes.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_chart.h"
#include "components/gui_container.h"
#include "components/gui_label.h"
#include "components/gui_tab_panel.h"

class fabrik_t;
class loadsave_t;


class factory_chart_t : public gui_container_t, public action_listener_t
{
public:
	enum { PRODUCTION_TOGGLES = 11, REFERENCE_LINES = 6, PRODUCTION_CAPTIONS = 6 };
	// Palette indices of the goods' base colours, one per goods in turn.
	static const uint8 goods_color[24];

	explicit factory_chart_t(const fabrik_t *fab);
	~factory_chart_t() override;

	factory_chart_t(const factory_chart_t &) = delete;
	factory_chart_t &operator=(const factory_chart_t &) = delete;

	// Binds the chart to its factory and builds both tabs; once per chart.
	void set_factory(const fabrik_t *fab);

	bool action_triggered(gui_action_creator_t *comp, value_t value) override;
	void draw(scr_coord offset) override;
	void rdwr(loadsave_t *file);

	// For the window and its tests.
	const gui_tab_panel_t &get_tabs() const { return chart_tabs; }
	gui_tab_panel_t &access_tabs() { return chart_tabs; }
	uint16 get_goods_toggle_count() const { return goods_toggle_count; }
	button_t &goods_toggle(uint16 i) { return goods_toggles[i]; }
	uint16 get_goods_caption_count() const { return goods_caption_count; }
	const gui_label_t &goods_caption(uint16 i) const { return goods_captions[i]; }
	button_t &production_toggle(int i) { return production_toggles[i]; }
	button_t &reference_toggle(int i) { return reference_toggles[i]; }
	const gui_label_t &production_caption(int i) const { return production_captions[i]; }
	sint64 get_reference_value(int r) const { return reference_values[r]; }
	const gui_container_t &get_goods_panel() const { return goods_panel; }
	const gui_container_t &get_production_panel() const { return production_panel; }

	// The converters of the curves: amounts of 18 fractional bits to whole
	// goods, power to MW, and a boost of 1/256 to percent.
	static sint64 convert_goods(sint64 v);
	static sint64 convert_power(sint64 v);
	static sint64 convert_boost(sint64 v);

private:
	// Where grid cell (column, row) begins inside a tab.
	static scr_coord cell(sint16 column, sint16 row);
	void update_references();

	const fabrik_t *chart_factory = nullptr;
	gui_tab_panel_t chart_tabs;
	gui_container_t goods_panel;
	gui_chart_t goods_diagram;
	button_t *goods_toggles = nullptr;
	gui_label_t *goods_captions = nullptr;
	uint16 goods_toggle_count = 0;
	uint16 goods_caption_count = 0;
	gui_container_t production_panel;
	gui_chart_t production_diagram;
	button_t production_toggles[PRODUCTION_TOGGLES];
	button_t reference_toggles[REFERENCE_LINES];
	gui_label_t production_captions[PRODUCTION_CAPTIONS];
	sint64 reference_values[REFERENCE_LINES] = {};
	struct toggle_curve_t
	{
		button_t *button;
		uint16 curve;
	};
	toggle_curve_t toggle_curves[PRODUCTION_TOGGLES + REFERENCE_LINES] = {};
};

#endif

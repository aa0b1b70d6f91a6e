#ifndef GUI_CITYLIST_FRAME_H
#define GUI_CITYLIST_FRAME_H

// The list of the world's cities with their population and growth, the
// world's total population, and the world's history in two charts.

#include "components/gui_button.h"
#include "components/gui_chart.h"
#include "components/gui_scrolled_list.h"
#include "components/gui_tab_panel.h"
#include "world_list_frame.h"

class cbuffer_t;
class stadt_t;

// One city of the list: its position button, name, population and growth.
class citylist_stats_t : public world_object_item_t<citylist_stats_t, stadt_t>
{
public:
	enum sort_mode_t { SORT_BY_NAME = 0, SORT_BY_SIZE = 1, SORT_BY_GROWTH = 2, SORT_MODES = 3 };
	static constexpr int SORT_KEY_MASK = 0x1F;
	static constexpr int SORT_DESCENDING = 0x80;

	// The key in the low five bits, SORT_DESCENDING for descending; shared
	// by every city list.
	static int sort_mode;
	// The row height of every city row.
	static sint16 h;

	explicit citylist_stats_t(stadt_t *city);

	sint16 draw(scr_coord pos, sint16 width, bool selected, bool focus) override;
	bool infowin_event(const event_t *ev) override;

	// True when a goes before b under sort_mode.
	static bool compare(const scrollitem_t *a, const scrollitem_t *b);

	// The figures a row shows and sorts by.
	static sint64 population(const stadt_t *city);
	// The weighted growth of the last three months, in tenths.
	static sint64 growth(const stadt_t *city);
	// The number a name begins with: its leading digits, or the digits after
	// a leading "("; 0 without.
	static sint64 name_number(const char *name);
	// The text of the row.
	static void row_text(cbuffer_t &buf, const stadt_t *city);

	stadt_t *get_city() const { return obj; }

private:
	// The ground at the city's centre, when it is on the map.
	bool view_place(koord3d &pos) const override;
	void open_window() override;
};


class citylist_frame_t : public world_list_frame_t
{
public:
	static constexpr int STATISTICS = 12;
	// The extra height of the chart panel.
	static constexpr sint16 CHART_HEIGHT = 168;

	static const char *const sort_text[citylist_stats_t::SORT_MODES];
	static const char *const hist_type[STATISTICS];
	static const uint8 hist_type_color[STATISTICS];
	static const uint8 hist_type_type[STATISTICS];

	citylist_frame_t();
	~citylist_frame_t() override;

	void resize(const scr_coord delta) override;
	const char *get_help_filename() const override { return "citylist_filter.txt"; }
	void draw(scr_coord pos, scr_size size) override;

	// Rebuilds the rows when the world's cities changed since the last time.
	void update_rows() override;

	gui_scrolled_list_t &get_list() { return scrolly; }
	button_t &get_chart_button() { return show_stats; }
	button_t &get_statistic_button(int i) { return filter_buttons[i]; }
	gui_tab_panel_t &get_chart_tabs() { return year_month_tabs; }
	gui_chart_t &get_year_chart() { return chart; }
	gui_chart_t &get_month_chart() { return mchart; }

private:
	int get_sort_key() const override;
	bool is_descending() const override;
	void set_sort(int key, bool descending) override;
	void sort_changed() override { scrolly.sort(0, nullptr); }
	bool other_action(gui_action_creator_t *comp, value_t value) override;
	// The least height: three rows below the buttons, and the chart while
	// it is shown.
	sint16 min_height() const;
	sint16 list_top() const;

	button_t show_stats;
	gui_tab_panel_t year_month_tabs;
	gui_chart_t chart;
	gui_chart_t mchart;
	button_t filter_buttons[STATISTICS];
	gui_scrolled_list_t scrolly;
	world_list_rows::world_list_snapshot_t shown_cities;
};

#endif

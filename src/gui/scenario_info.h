#ifndef GUI_SCENARIO_INFO_H
#define GUI_SCENARIO_INFO_H

// The scenario information window: the running scenario's texts, one per
// tab (information, goal, rules, result, about, the script's error log
// when there is one, debug). A changed text is shown at the next frame; a
// link in a text moves the view to a map position, runs a line of script
// code ("script:") or shows another tab. One window, under magic 180.

#include "components/action_listener.h"
#include "components/gui_flowtext.h"
#include "components/gui_scrollpane.h"
#include "components/gui_tab_panel.h"
#include "gui_frame.h"

class dynamic_string;

class scenario_info_t : public gui_frame_t, public action_listener_t
{
public:
	scenario_info_t();

	// Takes the changed texts (all of them, newly computed, with force).
	void update_scenario_texts(bool force);

	// Shows the tab "info", "goal", "rules", "result" or "about" (any
	// other name: the information tab).
	void open_tab(const char *name);
	static sint32 get_tab_index(const char *name);

	// Opens the window if needed, on the tab of that name (null: as it is).
	static void open(const char *tab_name);

	sint32 get_active_tab() const { return tabs.get_active_tab_index(); }
	uint32 get_tab_count() const { return tabs.get_count(); }
	const gui_flowtext_t &get_view(uint32 i) const { return *views[i]; }
	const gui_tab_panel_t &get_tabs() const { return tabs; }

	void resize(const scr_coord delta) override;
	void draw(scr_coord pos, scr_size size) override;
	bool action_triggered(gui_action_creator_t *source, value_t value) override;

	uint32 get_rdwr_id() override { return 180; }
	void rdwr(loadsave_t *file) override;

private:
	void update_dynamic_texts(gui_flowtext_t &view, dynamic_string &text, scr_size size, bool force);
	void layout_views();
	sint32 last_tab() const { return (sint32)tabs.get_count() - 1; }

	gui_tab_panel_t tabs;
	gui_flowtext_t info, goal, rule, result, about, error, debug;
	gui_scrollpane_t scroll_info, scroll_goal, scroll_rule, scroll_result, scroll_about, scroll_error, scroll_debug;
	gui_flowtext_t *views[7];
};

#endif

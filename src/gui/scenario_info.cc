// The scenario information window.

#include "scenario_info.h"

#include <cstdio>
#include <cstring>

#include "../boden/grund.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/scenario.h"
#include "../dataobj/translator.h"
#include "../display/viewport.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../utils/log.h"
#include "gui_theme.h"
#include "kelwin.h"

namespace {

// Feeds the scenario's texts into one flow text per tab and acts on the links in them. draw()
// polls the change flags of the texts on each frame through update_scenario_texts(), and the
// constructor forces a full refresh once. Clicked links arrive in action_triggered(), which moves
// the map, runs script code or calls open_tab(). These names stand in the order in which the
// constructor adds the first five tabs, so that an index here is also a tab index.
const char *const tab_names[] = {"info", "goal", "rules", "result", "about"};

scenario_t *current_scenario()
{
	return karte_t::world ? karte_t::world->get_scenario() : nullptr;
}

} // namespace


scenario_info_t::scenario_info_t() :
	gui_frame_t(translator::translate("Scenario information")),
	scroll_info(&info), scroll_goal(&goal), scroll_rule(&rule), scroll_result(&result), scroll_about(&about),
	scroll_error(&error), scroll_debug(&debug)
{
	views[0] = &info;
	views[1] = &goal;
	views[2] = &rule;
	views[3] = &result;
	views[4] = &about;
	views[5] = &error;
	views[6] = &debug;
	gui_scrollpane_t *panes[7] = {&scroll_info, &scroll_goal, &scroll_rule, &scroll_result,
	                              &scroll_about, &scroll_error, &scroll_debug};
	// views and panes are paired by index, so both arrays must keep the same order.
	for(uint32 i = 0; i < 7; i++) {
		views[i]->set_pos(scr_coord(gui_theme_t::gui_frame_left, gui_theme_t::gui_frame_top));
		views[i]->attach_listener(this);
		panes[i]->set_show_scroll_x(true);
		panes[i]->set_show_scroll_y(true);
	}

	tabs.add_tab(&scroll_info, translator::translate("Scenario Info"));
	tabs.add_tab(&scroll_goal, translator::translate("Scenario Goal"));
	tabs.add_tab(&scroll_rule, translator::translate("Scenario Rules"));
	tabs.add_tab(&scroll_result, translator::translate("Scenario Result"));
	tabs.add_tab(&scroll_about, translator::translate("About scenario"));
	scenario_t *scen = current_scenario();
	const char *err = scen ? scen->get_error_text() : nullptr;
	// This tab exists only if there is an error text when the window is built. The debug tab
	// behind it therefore has index 5 or 6, and last_tab() is used for limits instead of a
	// constant.
	if(err) {
		error.set_text(err);
		tabs.add_tab(&scroll_error, translator::translate("Scenario Error Log"));
	}
	tabs.add_tab(&scroll_debug, translator::translate("Scenario Debug"));
	tabs.attach_listener(this);
	tabs.set_pos(scr_coord(0, 0));
	add_component(&tabs);

	const sint16 head = (sint16)(gui_theme_t::gui_titlebar_height + gui_tab_panel_t::header_vsize);
	set_windowsize(scr_size(500, (sint16)(head + 300)));
	set_min_windowsize(scr_size(40, (sint16)(head + 10)));
	set_resizemode(diagonal_resize);
	// The texts must be in place before layout_views() runs, since it takes the heights of the
	// views from them.
	update_scenario_texts(true);
	layout_views();
}


void scenario_info_t::update_dynamic_texts(gui_flowtext_t &view, dynamic_string &text, scr_size size, bool force)
{
	// The flag is shared with the scenario and cleared here, so an unchanged text costs nothing on
	// the next frame. A null text is shown as an empty one.
	if(text.text_changed || force) {
		view.set_text(text.get_text() ? text.get_text() : "");
		text.text_changed = false;
		// Sized twice: the first size gives the width in which the text is broken into lines, the
		// second fits the view to the resulting text.
		view.set_size(size);
		view.set_size(view.get_text_size());
		set_dirty();
	}
}


void scenario_info_t::update_scenario_texts(bool force)
{
	scenario_t *scen = current_scenario();
	// Without a running scenario the views keep what they showed last.
	if(scen == nullptr) {
		return;
	}
	const scr_size w = get_windowsize();
	const sint16 width = (sint16)(w.w - gui_theme_t::gui_frame_left - gui_theme_t::gui_frame_right -
	                              gui_theme_t::gui_scrollbar_size.w);
	const sint16 height = (sint16)(w.h - (has_title() ? gui_theme_t::gui_titlebar_height : 0) -
	                               gui_theme_t::gui_frame_top - gui_theme_t::gui_frame_bottom -
	                               gui_theme_t::gui_scrollbar_size.h);
	const scr_size size(width, height);
	if(force) {
		scen->update_scenario_texts();
	}
	update_dynamic_texts(info, scen->info_text, size, force);
	update_dynamic_texts(goal, scen->goal_text, size, force);
	update_dynamic_texts(rule, scen->rule_text, size, force);
	update_dynamic_texts(about, scen->about_text, size, force);
	update_dynamic_texts(result, scen->result_text, size, force);
	update_dynamic_texts(debug, scen->debug_text, size, force);
}


void scenario_info_t::layout_views()
{
	const scr_size w = get_windowsize();
	tabs.set_size(scr_size(w.w, (sint16)(w.h - gui_theme_t::gui_titlebar_height)));
	const sint16 width = (sint16)(w.w - gui_theme_t::gui_frame_left - gui_theme_t::gui_frame_right -
	                              gui_theme_t::gui_scrollbar_size.w);
	for(gui_flowtext_t *view : views) {
		// Height 0 is only a start value; the width decides the line breaks, and get_text_size()
		// then supplies the real height.
		view->set_size(scr_size(width, 0));
		view->set_size(view->get_text_size());
	}
	set_dirty();
}


void scenario_info_t::resize(const scr_coord delta)
{
	gui_frame_t::resize(delta);
	layout_views();
}


void scenario_info_t::draw(scr_coord pos, scr_size size)
{
	update_scenario_texts(false);
	gui_frame_t::draw(pos, size);
}


sint32 scenario_info_t::get_tab_index(const char *name)
{
	// Null and unknown names fall through to 0, the information tab. The error and debug tabs
	// cannot be reached by name.
	for(sint32 i = 0; i < 5; i++) {
		if(name && strcmp(name, tab_names[i]) == 0) {
			return i;
		}
	}
	return 0;
}


void scenario_info_t::open_tab(const char *name)
{
	sint32 i = get_tab_index(name);
	if(i > last_tab()) {
		i = last_tab();
	}
	tabs.set_active_tab_index(i);
	layout_views();
	set_dirty();
}


void scenario_info_t::open(const char *tab_name)
{
	scenario_info_t *win = dynamic_cast<scenario_info_t *>(win_get_magic(wmagic_scenario_info));
	if(win == nullptr) {
		win = new scenario_info_t();
		create_win(win, wt_info, wmagic_scenario_info);
	}
	if(tab_name) {
		win->open_tab(tab_name);
	}
}


bool scenario_info_t::action_triggered(gui_action_creator_t *source, value_t value)
{
	if(source == &tabs) {
		set_dirty();
		return true;
	}
	if(source == &error || source == nullptr) {
		return true;
	}
	bool ours = false;
	// Only links from the window's own views are followed; clicks in the error view were already
	// dropped above.
	for(gui_flowtext_t *view : views) {
		ours |= source == view;
	}
	const char *target = static_cast<const char *>(value.p);
	if(!ours || target == nullptr || target[0] == 0) {
		return true;
	}
	scenario_t *scen = current_scenario();
	karte_t *world = karte_t::world;
	if(target[0] == '(') {
		int x = 0, y = 0, z = 0;
		// "(12,30)" gives n = 2 and the view goes to the ground at that square; "(12,30,4)" gives
		// n = 3 and uses the height 4. %i also accepts hexadecimal and octal, so "010" is read as
		// 8.
		const int n = sscanf(target, "(%i,%i,%i)", &x, &y, &z);
		if(n < 2 || world == nullptr || scen == nullptr || x < -32768 || x > 32767 || y < -32768 || y > 32767) {
			return true;
		}
		koord k((sint16)x, (sint16)y);
		// The scenario converts the position before the limit test, so the test applies to the
		// converted square.
		scen->koord_sq2w(k);
		if(!world->is_within_limits(k) || world->get_viewport() == nullptr) {
			return true;
		}
		if(n >= 3) {
			world->get_viewport()->change_world_position(koord3d(k, (sint8)z));
		}
		else if(const grund_t *gr = world->access(k) ? world->access(k)->get_kartenboden() : nullptr) {
			world->get_viewport()->change_world_position(gr->get_pos());
		}
		return true;
	}
	if(strncmp(target, "script:", 7) == 0) {
		if(scen) {
			// Skips the 7 characters of "script:"; "script:foo()" evaluates "foo()".
			const char *err = scen->eval_string(target + 7);
			if(err && err[0]) {
				dbg->warning("scenario_info_t::action_triggered()", "error when evaluating: %s", err);
			}
		}
		return true;
	}
	open_tab(target);
	return true;
}


void scenario_info_t::rdwr(loadsave_t *file)
{
	scr_size size = get_windowsize();
	gui_frame_t::rdwr_koord_record(file, size.w, size.h);
	sint32 tab = tabs.get_active_tab_index();
	file->rdwr_long(tab);
	if(file->is_loading()) {
		set_windowsize(size);
		// The saved window may have had an error tab that this one lacks: index 6 of seven tabs
		// becomes 5 when only six exist.
		if(tab < 0) {
			tab = 0;
		}
		if(tab > last_tab()) {
			tab = last_tab();
		}
		tabs.set_active_tab_index(tab);
		layout_views();
	}
}

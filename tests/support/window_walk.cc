/*
 * Walks a window's visible components depth first. walk_components starts at the client area's
 * children, and walk visits a component, then descends according to its dynamic type.
 * tab_panels_of collects through the same walk, so it leaves out panels inside tabs that are not
 * shown.
 */
#include "support/window_walk.h"

#include "gui/components/gui_container.h"
#include "gui/components/gui_scrollpane.h"
#include "gui/components/gui_tab_panel.h"
#include "gui/gui_frame.h"

namespace {

void walk(gui_component_t &comp, scr_coord pos, gui_component_t *parent,
          const std::function<void(gui_component_t &, scr_coord, gui_component_t *)> &visit)
{
	// Returning before the visit leaves out the whole subtree, even children that are visible
	// themselves.
	if(!comp.is_visible()) {
		return;
	}
	visit(comp, pos, parent);
	if(auto *c = dynamic_cast<gui_container_t *>(&comp)) {
		for(gui_component_t *child : c->get_children()) {
			// A child's position is relative to its parent, so positions add up: a child at (5, 5)
			// in a container at (10, 20) is visited with (15, 25).
			walk(*child, pos + child->get_pos(), &comp, visit);
		}
	}
	else if(auto *tabs = dynamic_cast<gui_tab_panel_t *>(&comp)) {
		if(gui_component_t *shown = tabs->get_aktives_tab()) {
			walk(*shown, pos + shown->get_pos(), &comp, visit);
		}
	}
	else if(auto *pane = dynamic_cast<gui_scrollpane_t *>(&comp)) {
		if(gui_component_t *client = pane->get_client_component()) {
			walk(*client, pos + client->get_pos(), &comp, visit);
		}
	}
}

} // namespace


void walk_components(const gui_frame_t &win,
                     const std::function<void(gui_component_t &comp, scr_coord pos, gui_component_t *parent)> &visit)
{
	for(gui_component_t *child : win.get_container().get_children()) {
		walk(*child, child->get_pos(), nullptr, visit);
	}
}


std::vector<gui_tab_panel_t *> tab_panels_of(const gui_frame_t &win)
{
	std::vector<gui_tab_panel_t *> panels;
	walk_components(win, [&](gui_component_t &comp, scr_coord, gui_component_t *) {
		if(auto *tabs = dynamic_cast<gui_tab_panel_t *>(&comp)) {
			panels.push_back(tabs);
		}
	});
	return panels;
}

#ifndef TESTS_SUPPORT_WINDOW_WALK_H
#define TESTS_SUPPORT_WINDOW_WALK_H

// The components of a window, walked through its containers, scroll panes
// and tab panels, with their place relative to the window's client area.

#include <functional>
#include <vector>

#include "display/scr_coord.h"

class gui_component_t;
class gui_frame_t;
class gui_tab_panel_t;

// Calls `visit` for every component below the window's client area, parents
// before their children, with the component's position relative to the
// client area and the component it lies in (null for the client area's own
// children). Only the shown tab of a tab panel is walked, and only visible
// components.
void walk_components(const gui_frame_t &win,
                     const std::function<void(gui_component_t &comp, scr_coord pos, gui_component_t *parent)> &visit);

// The tab panels of a window, outer ones first.
std::vector<gui_tab_panel_t *> tab_panels_of(const gui_frame_t &win);

#endif

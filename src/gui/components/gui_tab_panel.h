#ifndef GUI_COMPONENTS_GUI_TAB_PANEL_H
#define GUI_COMPONENTS_GUI_TAB_PANEL_H

#include "../../keltypes.h"

// A panel of tabs, one component per tab, chosen by clicking its header.
class gui_tab_panel_t
{
public:
	// Height of the header row; the theme may change it.
	static sint16 header_vsize;
};

#endif

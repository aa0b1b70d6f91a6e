// The height of a tab panel's headers.

#include "gui_tab_panel.h"

sint16 gui_tab_panel_t::header_vsize = 18;

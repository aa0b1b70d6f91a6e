#ifndef KELTOOL_ROADSIGN_MENU_H
#define KELTOOL_ROADSIGN_MENU_H

#include "keltypes.h"

class toolbar_window_t;

// Adds to a toolbar the build tool of every sign and signal of a waytype
// that is available now and has a toolbar icon (image 1 of its cursor). The
// tools are made the first time a toolbar asks for them and live for the
// program's run, one per kind of sign.
void roadsign_fill_menu(toolbar_window_t *tool_selector, waytype_t wt, sint16 sound_ok);

#endif

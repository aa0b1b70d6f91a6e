#ifndef TOOLS_DEMOPAK_THEME_H
#define TOOLS_DEMOPAK_THEME_H

// The program's own default GUI theme: its configuration file and the
// skin pak with the window pictures it names, drawn by the painters of this
// folder. The pakset carries the same window skins.

#include <string>
#include <vector>

#include "pakwriter/pak_writer.h"

// The file the start-up looks for in the program's "themes" folder, and
// the skin pak beside it.
extern const char *const DEMO_THEME_FILE;
extern const char *const DEMO_THEME_SKIN_PAK;

// The window skins: buttons, round buttons, check and position buttons,
// scroll bars, divider, edit field, list box, window background and the
// title-bar gadgets, each in the image order the theme reads.
std::vector<pak_node_t> gui_skin_nodes();

// The text of the theme file.
std::string demo_theme_text();

// Writes the theme file and its skin pak into `folder` (made when
// missing). False with `error` set when a file cannot be written.
bool write_demo_theme(const std::string &folder, std::string &error);

#endif

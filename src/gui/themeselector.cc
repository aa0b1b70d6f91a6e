// The theme chooser.

#include "themeselector.h"

#include <cstring>

#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/tabfile.h"
#include "../dataobj/translator.h"
#include "../utils/kelstring.h"
#include "gui_theme.h"
#include "kelwin.h"
#include "loadfont_frame.h"

// Offers theme files as buttons and applies the clicked one at once. Applying a theme queues a
// rebuild of the windows, so the theme to return to is kept in the static undo, which outlives a
// single chooser object. The first constructor run fills it, later runs leave it alone while it is
// set, and OK or Cancel empties it.
std::string themeselector_t::undo;


std::string themeselector_t::theme_name(const char *path)
{
	tabfile_t file;
	if(!file.open(path)) {
		return "";
	}
	tabfileobj_t contents;
	file.read(contents);
	const char *name = contents.get("name");
	return trim(name ? name : "");
}


themeselector_t::themeselector_t() :
	savegame_frame_t(".tab", false, nullptr, false)
{
	set_name(translator::translate("Theme selector"));
	name_label.set_text("Select a theme for display");
	remove_component(&name_input);
	show_info = false;
	if(undo.empty()) {
		undo = env_t::default_theme.c_str() ? env_t::default_theme.c_str() : "";
		set_windowsize(get_min_windowsize());
	}
}


const char *themeselector_t::get_info(const char *path)
{
	// The returned pointer refers to this member and holds only until the next call.
	info_buffer = theme_name(path);
	return info_buffer.c_str();
}


void themeselector_t::fill_list()
{
	const std::string program_themes = std::string(env_t::program_dir) + "themes/";
	add_path(program_themes.c_str());
	// When both folders are the same, the second is left out, or its themes would be listed twice.
	if(env_t::user_dir && strcmp(env_t::user_dir, env_t::program_dir) != 0) {
		add_path((std::string(env_t::user_dir) + "themes/").c_str());
	}
	savegame_frame_t::fill_list();
	const char *current = env_t::default_theme.c_str() ? env_t::default_theme.c_str() : "";
	for(dir_entry_t &row : rows) {
		if(row.kind != dir_entry_t::ROW_FILE) {
			continue;
		}
		row.file_button->set_typ(button_t::roundbox_state);
		// the display name moves from the label onto the button
		*row.button_text = *row.info_text;
		row.info_text->clear();
		// Assigning the string may move its characters, so the button is given the new pointer.
		row.file_button->set_text(row.button_text->c_str());
		row.info_label->set_text_pointer(row.info_text->c_str());
		row.file_button->pressed = row.path == current;
	}
	resize(scr_coord(0, 0));
}


bool themeselector_t::item_action(const char *path)
{
	gui_theme_t::themes_init(path, true);
	queue_window_rebuild();
	return false;
}


bool themeselector_t::ok_action(const char *)
{
	undo.clear();
	return true;
}


bool themeselector_t::cancel_action(const char *)
{
	// Needs the path in undo, so undo is cleared only afterwards.
	item_action(undo.c_str());
	undo.clear();
	return true;
}


void themeselector_t::rdwr(loadsave_t *file)
{
	rdwr_chooser_size(*this, file);
}

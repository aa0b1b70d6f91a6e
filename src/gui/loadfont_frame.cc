// The font chooser.

#include "loadfont_frame.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "../kelevent.h"
#include "../unicode.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph_text.h"
#include "../utils/numparse.h"
#include "gui_theme.h"
#include "kelwin.h"

std::string loadfont_frame_t::old_fontname;
uint8 loadfont_frame_t::old_linespace = 0;
bool loadfont_frame_t::use_unicode = false;

namespace {

// The limits of the size field. Both fit the uint8 that action_triggered casts the value to.
const sint32 MIN_FONT_SIZE = 6;
const sint32 MAX_FONT_SIZE = 19;

bool begins_with_nocase(const char *line, const char *word)
{
	return strncasecmp(line, word, strlen(word)) == 0;
}

// A BDF font with the Unicode registry whose glyph count, on the first
// "CHARS " line, is above 6000.
bool is_full_unicode_bdf(FILE *f)
{
	char line[1024];
	bool unicode = false;
	// The registry line has to come before the glyph count, since the first "CHARS " line ends the
	// search. The blank in "CHARS " keeps it from matching "CHARSET_REGISTRY". "CHARS 7000" passes
	// after an ISO10646 registry, "CHARS 6000" does not, and a file without a count is refused.
	while(fgets(line, sizeof(line), f)) {
		if(begins_with_nocase(line, "CHARSET_REGISTRY")) {
			unicode = strstr(line, "ISO10646") != nullptr;
		}
		else if(begins_with_nocase(line, "CHARS ")) {
			return unicode && parse_saturating(line + 6, 0, 0x7FFFFFFF) > 6000;
		}
	}
	return false;
}

} // namespace


void queue_window_rebuild()
{
	event_t *ev = new event_t();
	ev->ev_class = EV_SYSTEM;
	ev->ev_code = SYSTEM_RELOAD_WINDOWS;
	queue_event(ev);
}


bool loadfont_frame_t::is_listed_font(const char *path, bool only_unicode)
{
	// Opening the file also tests that it can be read; a font that cannot be opened is not listed.
	FILE *f = fopen(path, "r");
	if(!f) {
		return false;
	}
	const char *dot = strrchr(path, '.');
	bool listed = false;
	if(dot && strcasecmp(dot + 1, "fnt") == 0) {
		// An "fnt" file never passes the Unicode filter. A "bdf" file is searched only while the
		// filter is on.
		listed = !only_unicode;
	}
	else if(dot && strcasecmp(dot + 1, "bdf") == 0) {
		listed = !only_unicode || is_full_unicode_bdf(f);
	}
	fclose(f);
	return listed;
}


loadfont_frame_t::loadfont_frame_t() :
	savegame_frame_t(nullptr, false, nullptr, false)
{
	set_name(translator::translate("Select display font"));
	// An empty old_fontname means a fresh opening rather than a rebuild, so only then is the
	// filter preset from the language. "Cancel" starts with code 67 and leaves it off; a
	// translation starting with code 21462 turns it on.
	if(old_fontname.empty()) {
		utf8_decoder_t cancel(translator::translate("Cancel"));
		use_unicode = cancel.next() > 11903;
	}
	name_label.set_text("font size");
	// The name field leaves the window but is still laid out by the base; its position anchors the
	// size field here and in set_windowsize.
	remove_component(&name_input);

	fontsize_input.set_pos(name_input.get_pos());
	fontsize_input.set_size(gui_theme_t::gui_button_size);
	fontsize_input.init(env_t::fontsize, MIN_FONT_SIZE, MAX_FONT_SIZE, 0, false);
	fontsize_input.attach_listener(this);
	add_component(&fontsize_input);

	unicode_checkbox.init(button_t::square_automatic, "Only full Unicode fonts");
	unicode_checkbox.pressed = use_unicode;
	unicode_checkbox.attach_listener(this);
	add_component(&unicode_checkbox);
	set_windowsize(get_windowsize());
}


void loadfont_frame_t::set_windowsize(scr_size size)
{
	savegame_frame_t::set_windowsize(size);
	const scr_coord at = name_input.get_pos();
	fontsize_input.set_pos(at);
	// Centres the check box on the size field: heights of 20 and 14 move it down by 3.
	const sint16 y = (sint16)(at.y + (fontsize_input.get_size().h - unicode_checkbox.get_size().h) / 2);
	unicode_checkbox.set_pos(scr_coord((sint16)(at.x + fontsize_input.get_size().w + gui_theme_t::gui_hspace), y));
}


// The information text of a row is its path: ascending by path.
bool loadfont_frame_t::compare_items(const dir_entry_t &entry, const char *info, const char *)
{
	return strcasecmp(entry.path.c_str(), info) > 0;
}


bool loadfont_frame_t::check_file(const char *path, const char *)
{
	// Reads the static filter rather than the check box, so action_triggered has to update it
	// before the list is filled again.
	return is_listed_font(path, use_unicode);
}


void loadfont_frame_t::fill_list()
{
	// The folder has to be added before the base fills the list from the known paths.
	add_path((std::string(env_t::program_dir) + "font/").c_str());
	// Only the first filling records the font and size. After a rebuild the name is already set,
	// so "Cancel" still returns to the state before the first change.
	if(old_fontname.empty()) {
		old_fontname = env_t::fontname.c_str() ? env_t::fontname.c_str() : "";
		old_linespace = env_t::fontsize;
	}
	savegame_frame_t::fill_list();
	for(dir_entry_t &row : rows) {
		if(row.kind == dir_entry_t::ROW_FILE) {
			// This button type can stay pressed, which draw uses to mark the current font.
			row.file_button->set_typ(button_t::roundbox_state);
		}
	}
	resize(scr_coord(0, 0));
}


bool loadfont_frame_t::item_action(const char *path)
{
	display_load_font(path);
	return false;
}


bool loadfont_frame_t::ok_action(const char *name)
{
	item_action(name);
	// The choice is now final. Emptying the name makes the next chooser record the font then in
	// use as its own state to return to.
	old_fontname.clear();
	queue_window_rebuild();
	return true;
}


bool loadfont_frame_t::cancel_action(const char *)
{
	// The size goes back before the font is loaded, because display_load_font receives only the
	// path.
	env_t::fontsize = old_linespace;
	display_load_font(old_fontname.c_str());
	old_fontname.clear();
	return true;
}


void loadfont_frame_t::draw(scr_coord pos, scr_size size)
{
	const char *current = env_t::fontname.c_str() ? env_t::fontname.c_str() : "";
	for(dir_entry_t &row : rows) {
		if(row.kind == dir_entry_t::ROW_FILE) {
			// Worked out afresh on each draw, so the mark follows the font however it was changed.
			// It is a substring test: the row's path may be just a part of the current font name.
			row.file_button->pressed = strstr(current, row.path.c_str()) != nullptr;
		}
	}
	savegame_frame_t::draw(pos, size);
}


bool loadfont_frame_t::action_triggered(gui_action_creator_t *comp, value_t value)
{
	if(comp == &unicode_checkbox) {
		container.set_focus(&unicode_checkbox);
		// The rebuild is only queued, so use_unicode is set below before the reopened window
		// filters by it.
		queue_window_rebuild();
		use_unicode = unicode_checkbox.pressed;
		return false;
	}
	if(comp == &fontsize_input) {
		container.set_focus(&fontsize_input);
		// The new size must be stored before the current font is loaded again. The theme is set up
		// afterwards, when the resized font is in place.
		env_t::fontsize = (uint8)fontsize_input.get_value();
		display_load_font(env_t::fontname.c_str());
		gui_theme_t::themes_init(env_t::default_theme.c_str(), false);
		return false;
	}
	savegame_frame_t::action_triggered(comp, value);
	return false;
}


void rdwr_chooser_size(savegame_frame_t &chooser, loadsave_t *file)
{
	scr_size size = chooser.get_windowsize();
	gui_frame_t::rdwr_koord_record(file, size.w, size.h);
	// When saving, the size is only written. When loading, the zero resize lays the chooser out
	// again at the size just set.
	if(file->is_loading()) {
		chooser.set_windowsize(size);
		chooser.resize(scr_coord(0, 0));
	}
}


void loadfont_frame_t::rdwr(loadsave_t *file)
{
	// The filter comes before the window size in the record, and reading relies on the same order.
	file->rdwr_bool(unicode_checkbox.pressed);
	rdwr_chooser_size(*this, file);
}

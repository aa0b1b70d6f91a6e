#ifndef GUI_LOADFONT_FRAME_H
#define GUI_LOADFONT_FRAME_H

// The font chooser: the fonts of the program's "font/" folder and the font
// size. A click shows the font at once; "Ok" keeps it, "Cancel" returns to
// the font and size in use when the chooser opened. The state to return to
// outlives the window, so that the rebuild of all windows after a change
// keeps it.

#include <string>

#include "savegame_frame.h"
#include "components/gui_numberinput.h"

// Asks the window manager to write every window's record, close all windows
// and open them again from the records.
void queue_window_rebuild();

// The window size of a chooser's record (element "koord", width and height);
// reading it sizes the chooser and lays it out again.
void rdwr_chooser_size(savegame_frame_t &chooser, loadsave_t *file);

class loadfont_frame_t : public savegame_frame_t
{
public:
	loadfont_frame_t();

	const char *get_help_filename() const override { return "load_font.txt"; }
	uint32 get_rdwr_id() override { return 195; }
	void rdwr(loadsave_t *file) override;
	void set_windowsize(scr_size size) override;
	void draw(scr_coord pos, scr_size size) override;
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	// Whether a font file belongs in the list, with only_unicode the
	// "Only full Unicode fonts" filter.
	static bool is_listed_font(const char *path, bool only_unicode);

	// The font file and size to return to; empty while no choice is pending.
	static std::string old_fontname;
	static uint8 old_linespace;
	static bool use_unicode;

	button_t &get_unicode_checkbox() { return unicode_checkbox; }
	gui_numberinput_t &get_fontsize_input() { return fontsize_input; }
	// Runs "Cancel" as its button does, without closing (for the tests).
	bool cancel() { return cancel_action(""); }

protected:
	bool compare_items(const dir_entry_t &entry, const char *info, const char *name) override;
	bool check_file(const char *path, const char *suffix) override;
	const char *get_info(const char *path) override { return path; }
	bool item_action(const char *path) override;
	bool ok_action(const char *name) override;
	bool cancel_action(const char *name) override;
	void fill_list() override;

private:
	button_t unicode_checkbox;
	gui_numberinput_t fontsize_input;
};

#endif

#ifndef GUI_SAVEGAME_FRAME_H
#define GUI_SAVEGAME_FRAME_H

// The base of the file choosers: the entries of one or more folders in
// sections, one row per file with a button carrying its name, a delete
// button and an information text, and a file name input with "Ok" and
// "Cancel". A concrete chooser decides which files belong, what each row
// says, in which order rows stand and what choosing a file does. The list is
// filled when the window manager reports the window open, so that the
// concrete chooser's overrides are in force by then.

#include <cstddef>
#include <string>
#include <vector>

#include "gui_frame.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_container.h"
#include "components/gui_divider.h"
#include "components/gui_label.h"
#include "components/gui_scrollpane.h"
#include "components/gui_textinput.h"
#include "../tpl/vector_tpl.h"


class savegame_frame_t : public gui_frame_t, public action_listener_t
{
public:
	// One row of the list: a section heading or a file.
	struct dir_entry_t
	{
		enum kind_t : uint32 { ROW_SECTION = 0, ROW_FILE = 1 };

		// Null for a section row.
		button_t *del_button = nullptr;
		button_t *file_button = nullptr;
		// The heading of a section row, the information text of a file row.
		gui_label_t *info_label = nullptr;
		kind_t kind = ROW_SECTION;
		// Folder and name of the file; empty for a section row.
		std::string path;
		// The texts the components show (the window owns them).
		std::string *button_text = nullptr;
		std::string *info_text = nullptr;
		std::string *tooltip = nullptr;
	};

	// suffix: the required ending with its dot (".sve"), empty or null for
	// every entry; path: the first folder (created when missing), or null.
	savegame_frame_t(const char *suffix, bool folders_only, const char *path, bool deletable);
	~savegame_frame_t() override;

	void set_windowsize(scr_size size) override;
	bool infowin_event(const event_t *ev) override;
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	// Appends a folder (ending in a separator) to the folders searched.
	void add_path(const char *path);
	// Puts a proposed file name into the input: without "save/" in front
	// and without its 4-character ending.
	void set_filename(const char *name);

	// The part of a path up to and including its last separator; the whole
	// path when it has none.
	static std::string get_basename(const char *path);
	// The part after the last separator; without extension it is cut at
	// its last '.'.
	static std::string get_filename(const char *path, bool with_extension = true);
	// Copies path into dest (max + 1 bytes), shortened to max characters
	// with "..." in its middle; max is at least 3.
	static void shorten_path(char *dest, const char *path, size_t max);
	// Normalises a path in place; this platform needs nothing.
	static void cleanup_path(char *) {}

	// For the tests.
	const std::vector<dir_entry_t> &get_rows() const { return rows; }
	uint32 get_section_count() const { return section_count; }
	gui_textinput_t &get_name_input() { return name_input; }
	button_t &get_ok_button() { return ok_button; }
	button_t &get_cancel_button() { return cancel_button; }
	gui_scrollpane_t &get_file_pane() { return file_pane; }
	const char *get_name_text() const { return name_buffer; }

protected:
	// True when the new file (its information text and shown name) goes
	// before `entry`; ascending by name by default.
	virtual bool compare_items(const dir_entry_t &entry, const char *info, const char *name);
	virtual bool cancel_action(const char *name);
	// True closes the window; by default the file goes to the trash (or is
	// removed) and the row disappears.
	virtual bool del_action(const char *path);
	virtual bool ok_action(const char *name);
	// Whether an entry belongs in the list.
	virtual bool check_file(const char *path, const char *suffix);
	// The information text of a row.
	virtual const char *get_info(const char *path) = 0;
	// A file was chosen; true closes the window.
	virtual bool item_action(const char *path) = 0;
	// Fills the list from the folders.
	virtual void fill_list();

	// Whether a folder holds a readable file of that name.
	static bool folder_holds(const char *folder, const char *file);

	void add_section(const std::string &folder);
	void add_file(const char *path, const char *name, const char *info, bool keep_suffix);
	// Adds the rows' components to the list and equips them.
	void list_filled();

	vector_tpl<std::string> folders;
	const char *suffix;
	char name_buffer[1024];
	char first_folder[1024];
	bool busy = false;
	bool folders_only;
	bool first_folder_set = false;

	gui_textinput_t name_input;
	gui_divider_t divider;
	button_t ok_button;
	button_t cancel_button;
	gui_label_t name_label;
	gui_container_t file_list;
	gui_scrollpane_t file_pane;
	std::vector<dir_entry_t> rows;
	uint32 section_count = 0;
	bool deletable;
	bool show_info = true;

private:
	// Runs "Ok" with the typed name.
	void press_ok();
};

#endif

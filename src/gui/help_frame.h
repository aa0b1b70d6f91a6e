#ifndef GUI_HELP_FRAME_H
#define GUI_HELP_FRAME_H

// The help window. The browser form shows an index of the help pages beside
// the chosen page; a link in either opens its page in the same window. At
// most one browser is open, under wmagic_help; opening help again shows the
// new page in it. The text form shows one marked-up text without an index
// (script errors, server information, messages).
//
// Help pages are "<lang>/<file>.txt" below "text" in the program folder: the
// current language's folder, then its base language's, then "en".

#include <cstdio>
#include <string>

#include "../keltypes.h"
#include "../utils/plainstring.h"
#include "components/action_listener.h"
#include "components/gui_flowtext.h"
#include "components/gui_scrollpane.h"
#include "gui_frame.h"

class cbuffer_t;


// What the help needs of the tools: the tools with a hotkey for the
// keyboard help and the toolbars for the index, both in menu order. The
// tools install their table once they exist; without one, both lists are
// empty.
class help_tool_table_t
{
public:
	virtual ~help_tool_table_t() {}

	virtual uint32 get_hotkey_count() const = 0;
	// The 16-bit key code of hotkey tool i (27 escape, 1..31 control keys,
	// 256..269 F1..F14, 278 home, 279 end, otherwise the character).
	virtual uint16 get_hotkey(uint32 i) const = 0;
	// Its tooltip for the world's active company, or null.
	virtual const char *get_hotkey_tooltip(uint32 i) const = 0;

	virtual uint32 get_toolbar_count() const = 0;
	// The title and help file name of toolbar i's window; null where the
	// toolbar has none.
	virtual const char *get_toolbar_title(uint32 i) const = 0;
	virtual const char *get_toolbar_help_file(uint32 i) const = 0;
};


class help_frame_t : public gui_frame_t, public action_listener_t
{
public:
	// The text form, showing "Unnamed" until set_text.
	help_frame_t();
	// The browser form on a help file.
	explicit help_frame_t(const char *filename);

	~help_frame_t() override {}

	// Shows a help file: "keys.txt" is the generated keyboard help,
	// "general.txt" the general page; a page that cannot be loaded shows an
	// error text. fit_window: the window is sized to the page.
	void set_helpfile(const char *filename, bool fit_window);
	// The help file shown last (empty in the text form).
	const char *get_helpfile() const { return helpfile.c_str() ? helpfile.c_str() : ""; }

	// Shows a marked-up text and takes its title.
	void set_text(const char *text, bool fit_window = true);

	// A link was clicked: a plain help file name that exists opens; any
	// other target is ignored.
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	void resize(const scr_coord delta) override;

	// Tops the open browser and shows the page there, or opens a browser on
	// it.
	static void open_help_on(const char *filename);

	// The file's text as UTF-8 (single-byte files converted), allocated with
	// xmalloc and freed by the caller with guarded_free; null when it is not
	// found, cannot be read or is empty.
	static char *load_text(const char *filename);

	// The help file opened for reading, or null; mode: 1 found in the
	// language's (or base language's) folder, 2 only in "en", 0 not found.
	// Only plain file names are looked up. The caller closes the file.
	static FILE *has_helpfile(const char *filename, int &mode);

	// Appends one index line for a help file: the translation of title, or
	// the page's own title, or the file name; "*" marks an English page,
	// which native_only leaves out, as it leaves out every missing page.
	static void add_helpfile(cbuffer_t &buf, const char *title, const char *filename, bool native_only, int depth);

	// The title of a page text, or "".
	static std::string extract_title(const char *text);

	// A name a link may open: no folder separators, no "..", ending ".txt".
	static bool is_plain_help_name(const char *filename);

	// The tools' table for the keyboard help and the index (not owned);
	// null: none.
	static void set_tool_table(const help_tool_table_t *table);

	// The generated keyboard help page.
	static std::string keys_page();

	const gui_flowtext_t &get_page_text() const { return helptext; }
	const gui_flowtext_t &get_index_text() const { return generaltext; }
	bool has_index() const { return generalscroll.is_visible(); }

private:
	gui_scrollpane_t generalscroll;
	gui_scrollpane_t helpscroll;
	gui_flowtext_t generaltext;
	gui_flowtext_t helptext;
	plainstring title;
	plainstring helpfile;

	void init_panes();
	void build_index();
};

#endif

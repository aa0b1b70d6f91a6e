#ifndef KELMENU_H
#define KELMENU_H

// The toolbars: tools that own a list of entries and a window showing them
// as icons. Toolbar 0 is the menu bar at the top of the screen; every other
// toolbar is an entry of a parent toolbar and opens its window. The
// pakset's menu configuration (tool_t::read_menu) creates them, gives the
// tools their icons, cursors, sounds and keys, and fills the hotkey list.

#include <string>

#include "keltool.h"
#include "tpl/slist_tpl.h"

class player_t;


// A toolbar's window as the toolbars and the registries' menu fillers use
// it. The window layer implements it and makes one per toolbar
// (`window_services_t::create_toolbar_window`); while it makes none a toolbar
// has no window and shows nothing.
class toolbar_window_t
{
public:
	virtual ~toolbar_window_t() {}

	// Removes every entry.
	virtual void reset_tools() = 0;
	// Appends an entry; one without icon for the active company (other than
	// the separator tool_t::dummy) is not added.
	virtual void add_tool_selector(tool_t *tool) = 0;
	// True when no entry has an icon for the company.
	virtual bool empty(player_t *player) const = 0;

	// Opens the window at an automatic place, closes it, and whether it is
	// open; the object survives closing.
	virtual void open_window() = 0;
	virtual void close_window() = 0;
	virtual bool is_window_open() const = 0;
};


class toolbar_t : public tool_t
{
public:
	// Title and help file are copied; the title is the default parameter.
	toolbar_t(uint16 id, const char *title, const char *help);
	~toolbar_t() override;

	const char *get_title() const { return title.c_str(); }
	const char *get_help_file() const { return help_file.c_str(); }
	toolbar_window_t *get_tool_selector() const { return tool_selector; }
	const slist_tpl<tool_t *> &get_tools() const { return tools; }
	void append_tool(tool_t *tool) { tools.append(tool); }

	// The toolbar's index in tool_t::toolbar_tool; -1 when it is not there.
	int get_index() const;

	image_id get_icon(player_t *player) const override;
	bool is_selected() const override;
	const char *get_tooltip(const player_t *) const override;
	// Fills the window and opens it (the menu bar opens nothing). Never
	// becomes a selected tool.
	bool init(player_t *player) override;
	bool exit(player_t *player) override;
	// Opening a toolbar changes nothing but this instance.
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	bool is_work_network_save() const override { return true; }

	// Creates the window on the first call, then fills it anew with the
	// entries the company can use now, metatools expanded.
	virtual void update(player_t *player);

protected:
	std::string title;
	std::string help_file;
	toolbar_window_t *tool_selector = nullptr;
	slist_tpl<tool_t *> tools;

	// The map editor's toolbar, shown to the public service only.
	bool is_edit_toolbar() const { return title == "EDITTOOLS"; }
};


// A toolbar entry that stands for all tools a registry offers ("ways(1,0)",
// "bridges(2)", ...) or a separator ("-"); its default parameter is the
// entry text. Never selected.
class tool_metatool_t : public tool_dummy_t
{
public:
	explicit tool_metatool_t(const char *entry);
private:
	std::string entry;
};


// The toolbar of each company's most recently chosen tools.
class toolbar_last_used_t : public toolbar_t
{
public:
	static constexpr uint16 ID = 0x83FE;
	// At most this many tools per company.
	static constexpr uint32 MAX_LAST_USED = 10;

	toolbar_last_used_t() : toolbar_t(ID, "Last used tools", "last_used.txt") {}

	// The one last-used toolbar; null until the menu configuration is read.
	static toolbar_last_used_t *last_used_tools;

	// Records a tool the company chose here: newest first, no duplicates,
	// command and schedule tools, toolbars and tools without icon left out.
	void append(tool_t *tool, player_t *player);
	// Forgets every company's tools (a game was loaded).
	void clear();
	void update(player_t *player) override;

	const slist_tpl<tool_t *> &get_list(uint8 player_nr) const { return all_tools[player_nr & 15]; }

private:
	slist_tpl<tool_t *> all_tools[MAX_PLAYER_COUNT];
};


// The key code of a key text of the menu configuration: a single
// character, "#n", "Fn", "^c", "COMMA", "HOME", "END"; 0xFFFF for any other
// text (no key produces it). Null gives 0xFFFF.
uint16 str_to_key(const char *str);

// The order of the hotkey list: by key with bit 0x20 cleared, then by key,
// so letters sort without regard to case, upper case first.
bool compare_tool(const tool_t *a, const tool_t *b);

// Deletes the toolbars with their windows, the menu's placeholder entries
// and texts, and empties the hotkey list: at program end, and for tests
// that read a menu configuration of their own.
void exit_toolbars();

#endif

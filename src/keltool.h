#ifndef KELTOOL_H
#define KELTOOL_H

#include "keltypes.h"
#include "dataobj/koord3d.h"
#include "tpl/vector_tpl.h"

class memory_rw_t;
class player_t;

// Families of tool ids: the family bit plus the tool's number.
enum {
	GENERAL_TOOL = 0x1000,
	SIMPLE_TOOL  = 0x2000,
	DIALOGE_TOOL = 0x4000,
	TOOLBAR_TOOL = 0x8000
};

// Bits of tool_t::flags.
enum {
	TOOL_FLAG_SHIFT    = 1,   // shift was held
	TOOL_FLAG_CTRL     = 2,   // control was held
	TOOL_FLAG_LOCAL    = 4,   // this instance issued the action
	TOOL_FLAG_SCRIPT   = 8,   // issued by a script or an AI: never selected
	TOOL_FLAG_NO_CHECK = 16   // no scenario rules, no password check
};

// An action on the world that a company selects and applies to map
// positions.
class tool_t
{
public:
	explicit tool_t(uint16 id) : id(id) {}
	virtual ~tool_t() {}

	tool_t(const tool_t &) = delete;
	tool_t &operator=(const tool_t &) = delete;

	uint16 get_id() const { return id; }

	// The text that selects what the tool does (not owned).
	const char *default_param = nullptr;
	// The suspended script call waiting for this tool's result; 0: none.
	uint32 callback_id = 0;
	// TOOL_FLAG_* bits.
	uint8 flags = 0;
	// Key code that selects the tool; 0 none, 1 a metatool entry of a toolbar.
	uint16 hotkey = 0;

	virtual const char *get_default_param(player_t *) const { return default_param; }
	// Reads or writes the state a network tool command carries.
	virtual void rdwr_custom_data(memory_rw_t *) {}
	// Network safety: whether choosing the tool, all its clicks, or this
	// click change only this instance.
	virtual bool is_init_network_save() const { return false; }
	virtual bool is_work_network_save() const { return false; }
	virtual bool is_work_here_network_save(player_t *, koord3d) { return false; }
	// True: the tool stays selected. A tool whose init is not network-safe
	// returns false.
	virtual bool init(player_t *) { return true; }
	virtual bool exit(player_t *) { return true; }
	// Null on success, "" for a refusal without message, else an error key.
	virtual const char *work(player_t *, koord3d) { return nullptr; }
	virtual waytype_t get_waytype() const { return invalid_wt; }
	virtual bool is_move_network_save(player_t *) const { return true; }
	// True for tools that act on tile corners.
	virtual bool is_grid_tool() const { return false; }
	// Null when the position may be worked; "" when the current underground
	// view hides the ground there.
	virtual const char *check_pos(player_t *, koord3d pos);
	virtual const char *move(player_t *, uint16 /*button_state*/, koord3d) { return ""; }
	virtual bool move_has_effects() const { return false; }
	// After a successful click the world places the cursor anew.
	virtual bool update_pos_after_use() const { return false; }

	// The general tools; entry 0 is the query tool every company has
	// selected at first.
	static vector_tpl<tool_t *> general_tool;
	static vector_tpl<tool_t *> dialog_tool;
	// Every tool with a hotkey, sorted by hotkey.
	static vector_tpl<tool_t *> char_to_tool;

private:
	uint16 id;
};

// A new tool of an id, or null when the id names no tool.
tool_t *create_tool(int id);

#endif

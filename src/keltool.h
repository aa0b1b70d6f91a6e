#ifndef KELTOOL_H
#define KELTOOL_H

// Tool ids and the tool base classes every menu entry, key and script
// command acts through. A tool's network flags decide whether its action
// is sent to every machine or runs here alone.

#include "keltypes.h"
#include "dataobj/koord.h"
#include "dataobj/koord3d.h"
#include "display/scr_coord.h"
#include "tpl/slist_tpl.h"
#include "tpl/vector_tpl.h"

class grund_t;
class karte_t;
class memory_rw_t;
class obj_desc_timelined_t;
class player_t;
class skin_desc_t;
class toolbar_t;
class zeiger_t;

// Families of tool ids: the family bit plus the tool's number in the low 12
// bits.
constexpr uint16 GENERAL_TOOL   = 0x1000;
constexpr uint16 SIMPLE_TOOL    = 0x2000;
constexpr uint16 DIALOGE_TOOL   = 0x4000;
constexpr uint16 TOOLBAR_TOOL   = 0x8000;
constexpr uint16 TOOLBAR_ID_BIT = TOOLBAR_TOOL;
// The id of placeholder tools (separators, metatool entries, the dummy).
constexpr uint16 TOOL_ID_NONE   = 0xFFFF;
constexpr uint16 TOOL_NUMBER_MASK = 0x0FFF;

// Bits of tool_t::flags.
enum {
	TOOL_FLAG_SHIFT    = 1,   // shift was held
	TOOL_FLAG_CTRL     = 2,   // control was held
	TOOL_FLAG_LOCAL    = 4,   // this instance issued the action
	TOOL_FLAG_SCRIPT   = 8,   // issued by a script or an AI: never selected
	TOOL_FLAG_NO_CHECK = 16   // no scenario rules, no password check
};

// Numbers of the general tools (family GENERAL_TOOL).
enum {
	TOOL_QUERY = 0,
	TOOL_REMOVER,
	TOOL_RAISE_LAND,
	TOOL_LOWER_LAND,
	TOOL_SETSLOPE,
	TOOL_RESTORESLOPE,
	TOOL_MARKER,
	TOOL_CLEAR_RESERVATION,
	TOOL_TRANSFORMER,
	TOOL_ADD_CITY,
	TOOL_CHANGE_CITY_SIZE,        // 10
	TOOL_PLANT_TREE,
	TOOL_SCHEDULE_ADD,
	TOOL_SCHEDULE_INS,
	TOOL_BUILD_WAY,
	TOOL_BUILD_BRIDGE,
	TOOL_BUILD_TUNNEL,
	TOOL_WAYREMOVER,
	TOOL_BUILD_WAYOBJ,
	TOOL_BUILD_STATION,
	TOOL_BUILD_ROADSIGN,          // 20
	TOOL_BUILD_DEPOT,
	TOOL_BUILD_HOUSE,
	TOOL_BUILD_LAND_CHAIN,
	TOOL_CITY_CHAIN,
	TOOL_BUILD_FACTORY,
	TOOL_LINK_FACTORY,
	TOOL_HEADQUARTER,
	TOOL_LOCK_GAME,
	TOOL_ADD_CITYCAR,
	TOOL_FOREST,                  // 30
	TOOL_STOP_MOVER,
	TOOL_MAKE_STOP_PUBLIC,
	TOOL_REMOVE_WAYOBJ,
	// Yields the underground-view simple tool, so that general-tool menus
	// can hold it.
	TOOL_SLICED_AND_UNDERGROUND_VIEW,
	TOOL_BUY_HOUSE,
	TOOL_BUILD_CITYROAD,
	TOOL_ERROR_MESSAGE,
	TOOL_CHANGE_WATER_HEIGHT,
	TOOL_SET_CLIMATE,
	TOOL_ROTATE_BUILDING,         // 40
	GENERAL_TOOL_COUNT
};

// Numbers of the simple tools (family SIMPLE_TOOL).
enum {
	TOOL_PAUSE = 0,
	TOOL_FASTFORWARD,
	TOOL_SCREENSHOT,
	TOOL_INCREASE_INDUSTRY,
	TOOL_UNDO,
	TOOL_SWITCH_PLAYER,
	TOOL_STEP_YEAR,
	TOOL_CHANGE_GAME_SPEED,
	TOOL_ZOOM_IN,
	TOOL_ZOOM_OUT,
	TOOL_SHOW_COVERAGE,           // 10
	TOOL_SHOW_NAME,
	TOOL_SHOW_GRID,
	TOOL_SHOW_TREES,
	TOOL_SHOW_HOUSES,
	TOOL_SHOW_UNDERGROUND,
	TOOL_ROTATE90,
	TOOL_QUIT,
	TOOL_FILL_TREES,
	TOOL_DAYNIGHT_LEVEL,
	TOOL_VEHICLE_TOOLTIPS,        // 20
	TOOL_TOOGLE_PAX,
	TOOL_TOOGLE_PEDESTRIANS,
	TOOL_TRAFFIC_LEVEL,
	TOOL_CHANGE_CONVOI,
	TOOL_CHANGE_LINE,
	TOOL_CHANGE_DEPOT,
	TOOL_WITHDRAWN_27,            // withdrawn: creates no tool
	TOOL_CHANGE_PLAYER,
	TOOL_CHANGE_TRAFFIC_LIGHT,
	TOOL_CHANGE_ROADSIGN,         // 30
	TOOL_CHANGE_CITY,
	TOOL_RENAME,
	TOOL_ADD_MESSAGE,
	TOOL_TOGGLE_RESERVATION,
	TOOL_VIEW_OWNER,
	TOOL_HIDE_UNDER_CURSOR,
	TOOL_SHOW_RIBI,
	TOOL_MONEY_MESSAGES,
	SIMPLE_TOOL_COUNT
};

// Numbers of the dialog tools (family DIALOGE_TOOL).
enum {
	DIALOG_HELP = 0,
	DIALOG_OPTIONS,
	DIALOG_MINIMAP,
	DIALOG_LINEOVERVIEW,
	DIALOG_MESSAGES,
	DIALOG_FINANCES,
	DIALOG_PLAYERS,
	DIALOG_DISPLAYOPTIONS,
	DIALOG_SOUND,
	DIALOG_LANGUAGE,
	DIALOG_PLAYERCOLOR,           // 10
	DIALOG_JUMP,
	DIALOG_LOAD,
	DIALOG_SAVE,
	DIALOG_LIST_HALT,
	DIALOG_LIST_CONVOI,
	DIALOG_LIST_TOWN,
	DIALOG_LIST_GOODS,
	DIALOG_LIST_FACTORY,
	DIALOG_LIST_CURIOSITY,
	DIALOG_EDIT_FACTORY,          // 20
	DIALOG_EDIT_ATTRACTION,
	DIALOG_EDIT_HOUSE,
	DIALOG_EDIT_TREE,
	DIALOG_ENLARGE_MAP,
	DIALOG_LIST_LABEL,
	DIALOG_CLIMATES,
	DIALOG_SETTINGS,
	DIALOG_GAMEINFO,
	DIALOG_THEMES,
	DIALOG_SCENARIO,              // 30
	DIALOG_SCENARIO_INFO,
	DIALOG_TOOL_COUNT
};

// The global constant by which scripts name a tool id.
struct tool_script_name_t
{
	uint16 id;
	const char *name;
};


// An action on the world: chosen (init), applied to map positions (work,
// move) and put away (exit). Every change of the shared game state is a tool,
// whether a person clicked, a window sent a command text or a script called
// it; in a network game a tool whose operation is not network-safe runs as a
// command on every instance at the same step.
//
// Result texts of check_pos, work, move and the two-click operations: null
// is success, "" a refusal without message, any other text the translation
// key (or a text formatted from one) of the reason.
class tool_t
{
public:
	// Icon shown in toolbars; a tool without image is not shown.
	image_id icon = NO_IMAGE;
private:
	uint16 id;
public:
	// The text that selects what the tool does (not owned).
	const char *default_param = nullptr;
	// Image put on the world's cursor while the tool is selected.
	image_id cursor = NO_IMAGE;
	// The area the cursor marks, in tiles.
	koord cursor_area = koord(1, 1);
	bool cursor_area_centered = false;
	// Offset of the marked area; ignored when centred.
	koord cursor_area_offset = koord(0, 0);
	// Vertical pixel offset of the cursor object.
	sint8 cursor_z_offset = 4;
	// Played for the acting company when work succeeds; -1: none.
	sint16 success_sound = -1;
	// The suspended script call waiting for this tool's result; 0: none.
	uint32 callback_id = 0;
	// TOOL_FLAG_* bits.
	uint8 flags = 0;
	// Key code that selects the tool; 0 none.
	uint16 hotkey = 0;

	explicit tool_t(uint16 id) : id(id) {}
	virtual ~tool_t() {}

	tool_t(const tool_t &) = delete;
	tool_t &operator=(const tool_t &) = delete;

	uint16 get_id() const { return id; }

	// --- registries, owned by the menu code ---
	// Index n holds the instance of number n (null for simple 27); instances
	// that toolbar entries create are appended behind them.
	static vector_tpl<tool_t *> general_tool;
	// Files the build tool a registry made for one of its descriptors among
	// the general tools: image 1 of the cursor skin is its icon, image 0 its
	// cursor, the descriptor's name its parameter.
	static void add_descriptor_tool(tool_t *tool, const skin_desc_t *cursor, const char *name);
	static vector_tpl<tool_t *> simple_tool;
	static vector_tpl<tool_t *> dialog_tool;
	// Index: toolbar number.
	static vector_tpl<toolbar_t *> toolbar_tool;
	// Every tool with a hotkey, sorted by hotkey.
	static vector_tpl<tool_t *> char_to_tool;
	// A placeholder (id TOOL_ID_NONE), the separator of toolbars.
	static tool_t *dummy;

	// The shared text into which the tooltip helpers write; valid until the
	// next tooltip is built. Always terminated; writes are cut to fit.
	static constexpr size_t TOOLSTR_SIZE = 1024;
	static char toolstr[TOOLSTR_SIZE];

	// Creates the registry instances in number order (simple 27 appends
	// null), and the dummy. Called once at start-up before the paks.
	static void init_menu();
	// Deletes every registry instance (also the appended ones) and the
	// dummy; toolbars and the hotkey list stay.
	static void exit_menu();
	// After all paks are loaded: reads objfilename + "config/menuconf.tab"
	// (objfilename the pakset folder ending in "/") into the registries'
	// icons, cursors, sounds and keys, the hotkey list and the toolbars. A
	// file that cannot be read is fatal.
	static void read_menu(const char *objfilename);
	// Refills every toolbar for the active company after the available
	// tools changed.
	static void update_toolbars();

	// --- virtual operations ---
	virtual image_id get_icon(player_t *) const { return icon; }
	virtual const char *get_default_param(player_t *) const { return default_param; }
	// Reads or writes the state a network tool command carries.
	virtual void rdwr_custom_data(memory_rw_t *) {}
	// Whether the state rdwr_custom_data read is one this tool can act on:
	// positions on the map (or the invalid position where the tool allows
	// it), enumeration bytes among their values. Every instance refuses a
	// network command that fails it before the tool runs.
	virtual bool is_custom_data_valid() const { return true; }
	// Whether the parameter text is one this tool can take from a network
	// peer; every instance refuses a network command that fails it before
	// the tool runs. Any plain text with line breaks, by default.
	virtual bool is_default_param_valid() const;
	// Whether text is well-formed UTF-8 of at most max_bytes bytes without
	// control characters, with line breaks only where lines is set. No text
	// is plain text.
	static bool is_plain_text(const char *text, size_t max_bytes, bool lines);
	// What a name (of a convoy, line, stop, company, city, factory or a
	// sign's text) set over the network may hold; the name fields of the
	// windows hold less.
	static constexpr size_t MAX_NAME_BYTES = 511;
	// Whether this object is the active company's selected tool.
	virtual bool is_selected() const;
	// Network safety: choosing the tool, a drag preview, all its clicks, or
	// this one click changes only this instance.
	virtual bool is_init_network_save() const { return false; }
	virtual bool is_move_network_save(player_t *) const { return true; }
	virtual bool is_work_network_save() const { return false; }
	virtual bool is_work_here_network_save(player_t *, koord3d) { return false; }
	// Decorates the toolbar button of the selected tool: its icon again,
	// highlighted.
	virtual void draw_after(scr_coord pos, bool dirty) const;
	// The highlight of a selected tool with a rezoomed icon and a short
	// text over its top left (a mode letter, a spacing) in the colour.
	void draw_icon_with_text(scr_coord pos, bool dirty, const char *text, system_color_t colour) const;
	virtual const char *get_tooltip(const player_t *) const { return nullptr; }
	// True for tools that act on tile corners.
	virtual bool is_grid_tool() const { return false; }
	// True: the tool becomes the company's selected tool. A tool whose init
	// is not network-safe returns false.
	virtual bool init(player_t *) { return true; }
	virtual bool exit(player_t *) { return true; }
	// Null when the position may be worked; "" when the current underground
	// view hides the ground there.
	virtual const char *check_pos(player_t *, koord3d pos);
	virtual const char *work(player_t *, koord3d) { return nullptr; }
	virtual const char *move(player_t *, uint16 /*button_state*/, koord3d) { return ""; }
	virtual bool move_has_effects() const { return false; }
	// After a successful click the world places the cursor anew.
	virtual bool update_pos_after_use() const { return false; }
	virtual waytype_t get_waytype() const { return invalid_wt; }

	// Whether a cursor position lies on the map: tile corners for grid tools
	// (0..width, 0..height), tiles otherwise.
	bool check_valid_pos(koord k) const;
	// Puts the tool's cursor image, offset and area on the cursor object.
	void init_cursor(zeiger_t *zeiger) const;

	// Whether the ground at pos is shown in the current underground view;
	// positions without ground count as shown.
	static bool is_visible_in_underground_view(const grund_t *gr);

	// The tooltip text of a translation key used as a format with arguments:
	// the translation is used only when its arguments agree with the key's,
	// else the key itself is the format. Written into toolstr.
	static const char *tooltip_printf(const char *key, ...);
	// Copies a finished text into toolstr, cut at the last whole UTF-8
	// character that fits; returns toolstr.
	static const char *set_toolstr(const char *text);

	// The script names of the tools, ending with {0, null}.
	static const tool_script_name_t script_names[];

private:
	friend void set_defaults_general_tool(tool_t *tool, const char *param);
};


// A tool that works on the surface ground of a square whatever the height
// of the position.
class kartenboden_tool_t : public tool_t
{
public:
	explicit kartenboden_tool_t(uint16 id) : tool_t(id) {}
	const char *check_pos(player_t *, koord3d pos) override;
};


// The placeholder of toolbars: every operation is network-safe and does
// nothing.
class tool_dummy_t : public tool_t
{
public:
	tool_dummy_t() : tool_t(TOOL_ID_NONE) {}
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	bool is_work_network_save() const override { return true; }
	bool init(player_t *) override { return false; }
	const char *work(player_t *, koord3d) override { return nullptr; }
};


// Shows its parameter text as an error message when the map is clicked.
class tool_error_message_t : public tool_t
{
public:
	tool_error_message_t() : tool_t(TOOL_ERROR_MESSAGE | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	bool is_work_network_save() const override { return false; }
	const char *work(player_t *, koord3d) override { return default_param ? default_param : ""; }
};


// Results of two_click_tool_t::is_valid_pos (bit set; 0: not valid).
enum {
	POS_VALID_SINGLE   = 1,  // a single click may act here
	POS_VALID_ENDPOINT = 2   // a start, or with a start an end, of a two-click action
};

// A tool that acts between two positions: the first click (or the start of
// a drag) fixes a start, moving shows a preview with marker objects, the
// second click (or the release after a drag) acts between both. Subclasses
// supply the position test, the preview and the action.
class two_click_tool_t : public tool_t
{
public:
	explicit two_click_tool_t(uint16 id) : tool_t(id) {}
	// Frees only the list nodes: reset the tool (init or exit) before
	// deleting it while markers are shown.
	~two_click_tool_t() override;

	void rdwr_custom_data(memory_rw_t *packet) override;
	// A start on the map, or none while the first click is pending.
	bool is_custom_data_valid() const override;
	bool is_work_here_network_save(player_t *player, koord3d pos) override;
	bool init(player_t *player) override;
	bool exit(player_t *player) override;
	const char *work(player_t *player, koord3d pos) override;
	const char *move(player_t *player, uint16 button_state, koord3d pos) override;
	bool move_has_effects() const override { return true; }

	// True: every executed network command first removes this tool's
	// preview when it is the active company's selected tool.
	virtual bool remove_preview_necessary() const { return false; }

	// Before a tool command runs: removes the preview of the active
	// company's selected tool when it is a two-click tool that asks for it.
	static void remove_preview_of_selected_tool();

	bool is_first_click() const { return first_click; }
	const koord3d &get_start() const { return start; }

	// Back at the first click with no marker left, before the map the drag
	// was begun on goes for a new one: the markers stand on its grounds.
	void restart();

	// Removes the preview markers (and with delete_start_marker the start
	// marker) and the static tooltip.
	void cleanup(bool delete_start_marker);

protected:
	// Places preview markers for the range into preview_markers.
	virtual void mark_tiles(player_t *player, const koord3d &start, const koord3d &end) = 0;
	// Performs the action; end is koord3d::invalid for a single click.
	virtual const char *do_work(player_t *player, const koord3d &start, const koord3d &end) = 0;
	// POS_VALID_* bits; start is koord3d::invalid when testing a start or a
	// single click. May set error.
	virtual uint8 is_valid_pos(player_t *player, const koord3d &pos, const char *&error, const koord3d &start) = 0;
	// The first image of the construction-marker skin, or no image.
	virtual image_id get_marker_image();
	virtual void start_at(koord3d &new_start);

	// A valid first click acts at once (end = invalid).
	bool one_click_mode = false;
	slist_tpl<zeiger_t *> preview_markers;

private:
	bool first_click = true;
	koord3d start = koord3d::invalid;
	// Shown only on the instance that runs locally.
	zeiger_t *start_marker = nullptr;

};


// A two-click tool restricted to surface grounds; its users override
// do_work.
class two_click_kartenboden_tool_t : public two_click_tool_t
{
public:
	explicit two_click_kartenboden_tool_t(uint16 id) : two_click_tool_t(id) {}
	const char *check_pos(player_t *, koord3d pos) override;

protected:
	void mark_tiles(player_t *, const koord3d &, const koord3d &) override {}
	const char *do_work(player_t *player, const koord3d &, const koord3d &end) override { return work(player, end); }
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return POS_VALID_ENDPOINT; }
};


// A preview marker on a ground, drawn with the ground-marker images of the
// ground's slope and its way slope, added to the ground's objects; the
// caller keeps it in its preview markers.
zeiger_t *new_ground_marker(grund_t *gr, player_t *player);


// --- creating tools ---
// A new tool of a number, or null (logged) for a number out of range.
tool_t *create_general_tool(int nr);
tool_t *create_simple_tool(int nr);
tool_t *create_dialog_tool(int nr);
// A new tool of an id (family bit plus number), or null (logged).
tool_t *create_tool(int id);

// The descriptor a general tool id and parameter name, and the builder
// tool its registry created for it; both outputs stay when none is found.
void general_tool_get_desc_builder(uint16 id, const char *param, const obj_desc_timelined_t *&desc, tool_t *&builder);
// Copies every field of the builder tool of (tool's id, param) onto tool.
void set_defaults_general_tool(tool_t *tool, const char *param);
// Whether the descriptor of a tool is available at a month (0: always).
bool check_tool_availability(const tool_t *tool, uint64 month);

// --- tooltips, written into tool_t::toolstr ---
// "<translated key>, <cost / -100 as money>".
const char *tooltip_with_price(const char *key, sint64 cost);
// "<length: %d translated>, <translated key>: <cost / -100>".
const char *tooltip_with_price_length(const char *key, sint64 cost, sint64 length);
// "<translated key>, <cost / -100> (<maintenance for the month length / 100>)".
const char *tooltip_with_price_maintenance(karte_t *welt, const char *key, sint64 cost, sint64 maintenance);

// An error text in a timed window; a map position written in the text gives
// the window a view of that position.
void open_error_msg_win(const char *text);

// The ground at the position that carries a way of the waytype the company
// may change (tram: a tram track, power line: a power line), or null.
grund_t *tool_intern_koord_to_weg_grund(player_t *player, karte_t *world, koord3d pos, waytype_t wt);

#endif

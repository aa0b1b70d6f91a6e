#ifndef GUI_TOOL_SELECTOR_H
#define GUI_TOOL_SELECTOR_H

// The window of a toolbar: its tools as a grid of icons. A left click
// chooses a tool for the active company, a right click puts a chosen tool
// away. Toolbar 0's selector is the menu bar, drawn by the window manager
// at the top of the screen in one row.

#include <string>
#include <vector>

#include "../kelmenu.h"
#include "../tpl/vector_tpl.h"
#include "gui_frame.h"

class tool_t;


class tool_selector_t : public gui_frame_t, public toolbar_window_t
{
public:
	struct tool_data_t
	{
		tool_t *tool = nullptr;
		// as last drawn, so that only changed icons are drawn again
		bool selected = false;
		// Whether the tool draws its options over its icon while selected:
		// its class says so, found once as it joins the toolbar.
		bool draws_options = false;
	};

	tool_selector_t(const char *title, const char *help_file, uint32 toolbar_index, bool allow_break);
	~tool_selector_t() override;

	// toolbar_window_t
	void reset_tools() override;
	void add_tool_selector(tool_t *tool) override;
	bool empty(player_t *player) const override;
	void open_window() override;
	void close_window() override;
	bool is_window_open() const override;

	// The window's identity and save id: 0x400C1 + toolbar index.
	uint32 get_rdwr_id() override;
	uint32 get_titlecolor() const override;
	const char *get_help_filename() const override { return help_file.c_str(); }
	bool has_min_sizer() const override { return false; }
	bool has_next() const override { return has_prev_next; }
	bool has_sticky() const override { return true; }
	bool has_title() const override { return true; }
	bool is_weltpos() override { return false; }
	bool is_hit(int x, int y) override;
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord pos, scr_size size) override;
	void map_rotate90(sint16) override {}

	// What the menu bar's cells show when drawn at `pos`, for a caller that
	// keeps the bar as drawn while the key stays: false when they may show
	// more than the key holds (this window not the menu bar, marked for a
	// redraw, or a selected tool that draws its options over its icon).
	bool get_cells_key(scr_coord pos, std::vector<uint64> &key) const;
	// The part of drawing at `pos` that does not draw: the tooltip of the
	// tool under the mouse.
	void set_tooltip(scr_coord pos);

	uint32 get_toolbar_index() const { return toolbar_index; }
	const vector_tpl<tool_data_t> &get_tools() const { return tools; }
	uint16 get_tools_per_row() const { return tool_icon_width; }
	uint16 get_visible_rows() const { return tool_icon_height; }
	uint16 get_first() const { return tool_icon_disp_start; }
	uint16 get_end() const { return tool_icon_disp_end; }

private:
	vector_tpl<tool_data_t> tools;
	uint32 toolbar_index;
	// icons per row and visible rows
	uint16 tool_icon_width = 0;
	uint16 tool_icon_height = 0;
	// the page: tools first <= i < end
	uint16 tool_icon_disp_start = 0;
	uint16 tool_icon_disp_end = 0;
	bool has_prev_next = false;
	std::string title;
	std::string help_file;
	bool dirty = true;
	bool allow_break;

	// The icon cell, never 0 wide or high.
	static scr_size cell();
	// Where the rows of cells start below the window's top in the
	// coordinates of its events: the title bar height, 0 for the menu bar,
	// which the window manager hands screen coordinates.
	int rows_top() const;
	// The window size for the current page.
	void set_page_size();
	// What the title bar needs: its gadgets and the whole title. A toolbar of
	// few tools is widened to it, so that its title is not cut.
	sint16 title_bar_width() const;
	// The index of the tool in the cell at window position (x, y), or -1.
	int tool_at(int x, int y) const;
};


// After the paks are loaded: reads the pakset's menu configuration
// (objfilename: the pakset folder ending in "/"), gives the toolbars their
// windows (through the installed window services), lets the window manager
// show toolbar 0 as its menu bar and fills every toolbar for the active
// company. A world created later fills them
// again through tool_t::update_toolbars.
void init_toolbars(const char *objfilename);

// The menu bar's window (toolbar 0's), null while there is none: the
// window manager's main_menu_window service.
gui_frame_t *toolbar_menu_bar_window();

#endif

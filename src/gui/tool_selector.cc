// The toolbar window: the grid of icons, its pages, clicks and tooltips,
// and the start-up of the toolbars with the menu bar.

#include "tool_selector.h"

#include <algorithm>
#include <cstring>

#include "../dataobj/environment.h"
#include "../dataobj/translator.h"
#include "../descriptor/image.h"
#include "../descriptor/skin_desc.h"
#include "../display/kelgraph.h"
#include "../display/kelgraph_draw.h"
#include "../display/kelgraph_images.h"
#include "../display/kelgraph_prims.h"
#include "../display/kelgraph_text.h"
#include "../kelevent.h"
#include "../kelskin.h"
#include "../kelsys.h"
#include "../keltool.h"
#include "../keltool_bridge.h"
#include "../keltool_roadsign.h"
#include "../keltool_way.h"
#include "../keltool_wayobj.h"
#include "../boden/grund.h"
#include "../player/kelplay.h"
#include "../kelworld.h"
#include "../utils/palette.h"
#include "gui_theme.h"
#include "help_frame.h"
#include "kelwin.h"
#include "kelwin_display.h"

namespace {

// Shows tools as a grid of icons, splits them into pages, and turns clicks into tool changes in
// the world. add_tool_selector() recomputes columns, rows and the first page after each tool, and
// set_page_size() derives the window size from them. Drawing, hit tests, tooltips and paging share
// that grid and the index range from tool_icon_disp_start to tool_icon_disp_end. The dirty flag
// forces a full repaint after a layout change and is cleared at the end of draw(). Toolbar 0 is
// the menu bar, which has no title bar or cell backgrounds. init_toolbars() reads the menu and
// connects the bar and the help.
player_t *active_player()
{
	return karte_t::world ? karte_t::world->get_active_player() : nullptr;
}


void select_tool(tool_t *tool)
{
	// Without a world or a tool the call does nothing, so callers need not check either.
	if(karte_t::world && tool) {
		karte_t::world->set_tool(tool, active_player());
	}
}


// The query tool, chosen when a selected tool is put away.
void select_query_tool()
{
	if(!tool_t::general_tool.empty()) {
		select_tool(tool_t::general_tool[0]);
	}
}


// The help's view of the menu: the hotkey tools and the toolbars, in menu
// order.
class menu_help_table_t : public help_tool_table_t
{
public:
	uint32 get_hotkey_count() const override { return tool_t::char_to_tool.get_count(); }
	uint16 get_hotkey(uint32 i) const override { return tool_t::char_to_tool[i]->hotkey; }
	const char *get_hotkey_tooltip(uint32 i) const override
	{
		return tool_t::char_to_tool[i]->get_tooltip(active_player());
	}
	uint32 get_toolbar_count() const override { return tool_t::toolbar_tool.get_count(); }
	const char *get_toolbar_title(uint32 i) const override
	{
		const char *title = tool_t::toolbar_tool[i]->get_title();
		// An empty title is reported as a null pointer, as is an empty help file below.
		return *title ? title : nullptr;
	}
	const char *get_toolbar_help_file(uint32 i) const override
	{
		const char *help = tool_t::toolbar_tool[i]->get_help_file();
		return *help ? help : nullptr;
	}
};

// A static object, because the help window is given its address and may ask it at any later time.
menu_help_table_t menu_help_table;

} // namespace


tool_selector_t::tool_selector_t(const char *title_par, const char *help_file_par, uint32 toolbar_index_par,
                                 bool allow_break_par) :
	gui_frame_t(translator::translate(title_par)),
	toolbar_index(toolbar_index_par),
	title(title_par ? title_par : ""),
	help_file(help_file_par ? help_file_par : ""),
	allow_break(allow_break_par)
{
	// the title was copied: translate the copy, which lives as long as this
	set_name(translator::translate(title.c_str()));
	// No tools are known yet, so the window is only a title bar, at least 80 pixels or one icon
	// wide.
	set_windowsize(scr_size((sint16)std::max<int>(80, cell().w), gui_theme_t::gui_titlebar_height));
}


tool_selector_t::~tool_selector_t()
{
	// The window is opened with wt_keep_gui, so this object does not belong to the window list; it
	// has to leave the list before its memory goes.
	destroy_win(this);
}


scr_size tool_selector_t::cell()
{
	// a configured size of 0 must not divide by zero
	return scr_size((sint16)std::max<int>(1, env_t::iconsize.w), (sint16)std::max<int>(1, env_t::iconsize.h));
}


int tool_selector_t::rows_top() const
{
	// Mouse positions count from the top of the title bar, which the menu bar does not have.
	return toolbar_index == 0 ? 0 : gui_theme_t::gui_titlebar_height;
}


void tool_selector_t::reset_tools()
{
	// Only the entries are dropped; the tools they point to are not deleted.
	tools.clear();
	set_windowsize(scr_size((sint16)std::max<int>(80, cell().w), gui_theme_t::gui_titlebar_height));
	tool_icon_width = 0;
	tool_icon_disp_start = 0;
	tool_icon_disp_end = 0;
	has_prev_next = false;
	dirty = true;
}


namespace {

// Tools that draw their options (a spacing, the road's rules) over their
// icon while they are selected, from settings the key does not hold.
bool draws_options_when_selected(const tool_t *tool)
{
	// The answer is stored with the entry when a tool is added, which spares get_cells_key() these
	// casts.
	return dynamic_cast<const tool_build_way_t *>(tool) || dynamic_cast<const tool_build_wayobj_t *>(tool)
		|| dynamic_cast<const tool_build_roadsign_t *>(tool) || dynamic_cast<const tool_build_bridge_t *>(tool)
		|| dynamic_cast<const tool_build_tunnel_t *>(tool);
}

}


void tool_selector_t::add_tool_selector(tool_t *tool)
{
	// A tool without an icon gets no cell, except the dummy, which is kept to leave a gap in the
	// grid.
	if(!tool || (tool->get_icon(active_player()) == NO_IMAGE && tool != tool_t::dummy)) {
		return;
	}
	tools.append(tool_data_t{ tool, false, draws_options_when_selected(tool) });
	const scr_size c = cell();
	const uint32 n = tools.get_count();

	uint32 per_row = n;
	if(allow_break) {
		const int max_width = env_t::toolbar_max_width;
		// Two columns of the screen stay free, but a row takes at least two icons.
		const uint32 fit = (uint32)std::max(2, display_get_width() / c.w - 2);
		if(fit < n || (max_width != 0 && n > (uint32)max_width)) {
			// Spreads the icons evenly over k + 1 rows, rounded up: 30 tools with room for 18 give
			// k = 1 and (30 + 1) / 2 = 15 per row, not 18 and 12. A configured maximum may narrow
			// this further, though not below 3.
			const uint32 k = n / fit;
			per_row = (n + k) / (k + 1);
			if(max_width != 0) {
				per_row = std::min<uint32>(per_row, (uint32)std::max(max_width, 3));
			}
		}
	}
	tool_icon_width = (uint16)std::min<uint32>(per_row, 0xFFFF);

	// Three rows of the screen stay free, yet at least one row is shown: a height of 720 with
	// icons of 64 gives 11 - 3 = 8 rows.
	int rows = std::max(1, display_get_height() / c.h - 3);
	if(env_t::toolbar_max_height != 0) {
		rows = std::min<int>(rows, env_t::toolbar_max_height);
	}
	tool_icon_height = (uint16)std::min(rows, 0xFFFF);

	tool_icon_disp_start = 0;
	const uint32 page = (uint32)tool_icon_width * tool_icon_height;
	tool_icon_disp_end = (uint16)std::min<uint32>(std::min(page, n), 0xFFFF);
	// Set before set_page_size(), since the width of the title bar depends on whether there are
	// page arrows.
	has_prev_next = page < n;
	set_page_size();
}


void tool_selector_t::set_page_size()
{
	const scr_size c = cell();
	const uint32 n = tools.get_count();
	const uint32 per_row = std::max<uint32>(1, tool_icon_width);
	// Counts the rows of all tools, not of the current page, so the window keeps its size while
	// paging. With 30 tools in rows of 15 this is 29 / 15 + 1 = 2. The case n == 0 is apart
	// because n - 1 would wrap around.
	const uint32 rows = n == 0 ? 0 : std::min<uint32>(tool_icon_height, (n - 1) / per_row + 1);
	dirty = true;
	// Limited to 0x7FFF before the cast, as a larger value would not fit into sint16.
	set_windowsize(scr_size((sint16)std::max<uint32>(std::min<uint32>(per_row * c.w, 0x7FFF), (uint32)title_bar_width()),
	                        (sint16)std::min<uint32>(rows * c.h + gui_theme_t::gui_titlebar_height, 0x7FFF)));
}


sint16 tool_selector_t::title_bar_width() const
{
	if(toolbar_index == 0 || !has_title()) {
		return 0;
	}
	// One gadget is always counted, the sticky and help gadgets when present, and two for the page
	// arrows: at most 5.
	int gadgets = 1 + (has_sticky() ? 1 : 0) + (get_help_filename() != nullptr ? 1 : 0) + (has_next() ? 2 : 0);
	const char *name = get_name();
	const int text = name ? (int)proportional_string_width(name) : 0;
	// the text starts 4 pixels after the gadgets; as much room after it
	return (sint16)std::min(gadgets * gui_theme_t::gui_gadget_size.w + 4 + text + 4, 0x7FFF);
}


bool tool_selector_t::empty(player_t *player) const
{
	for(const tool_data_t &data : tools) {
		// The icon is asked for the given player, so the same toolbar may be empty for one company
		// and not for another.
		if(data.tool->get_icon(player) != NO_IMAGE) {
			return false;
		}
	}
	return true;
}


void tool_selector_t::open_window()
{
	// The number from get_rdwr_id() is also the one is_window_open() searches for, so the two must
	// stay equal.
	create_win(this, wt_info | wt_keep_gui | wt_no_overlap, (ptrdiff_t)get_rdwr_id());
}


void tool_selector_t::close_window()
{
	destroy_win(this);
}


bool tool_selector_t::is_window_open() const
{
	return win_get_magic((ptrdiff_t)(wmagic_toolbar + toolbar_index)) != nullptr;
}


uint32 tool_selector_t::get_rdwr_id()
{
	return (uint32)(wmagic_toolbar + toolbar_index);
}


uint32 tool_selector_t::get_titlecolor() const
{
	return env_t::default_window_title_color;
}


int tool_selector_t::tool_at(int x, int y) const
{
	const scr_size c = cell();
	// Tested before dividing, because division rounds towards zero: -10 / 64 is 0 and would hit
	// the first column or row.
	if(x < 0 || y < rows_top()) {
		return -1;
	}
	const int col = x / c.w;
	const int row = (y - rows_top()) / c.h;
	// Without the column test, a point right of the grid would hit a tool of the next row.
	if(col >= tool_icon_width || row >= tool_icon_height) {
		return -1;
	}
	// With 15 icons of 64 pixels per row, the point 130, 70 below rows_top() is column 2, row 1:
	// index 17 on the first page.
	const int index = col + row * tool_icon_width + tool_icon_disp_start;
	return index < (int)tools.get_count() ? index : -1;
}


bool tool_selector_t::is_hit(int x, int y)
{
	if(x < 0 || y < 0) {
		return false;
	}
	// The title bar takes clicks over the full width of the window, even where the icons below do
	// not reach.
	if(y < rows_top()) {
		return x < get_windowsize().w;
	}
	// the empty cells of the last row let clicks through
	return tool_at(x, y) >= 0;
}


bool tool_selector_t::infowin_event(const event_t *ev)
{
	if(ev->ev_class == EV_WINDOW && (ev->ev_code == WIN_OPEN || ev->ev_code == WIN_TOP)) {
		// the language may have changed
		set_name(translator::translate(title.c_str()));
		return false;
	}
	if(ev->ev_class == EV_WINDOW && ev->ev_code == WIN_CLOSE) {
		for(const tool_data_t &data : tools) {
			// Closing the toolbar also puts away a general tool selected from it, so that no tool
			// stays active without its icon. One match is enough.
			if(data.tool->is_selected() && (data.tool->get_id() & GENERAL_TOOL)) {
				select_query_tool();
				break;
			}
		}
		return false;
	}
	if(ev->ev_class == EV_RELEASE && (ev->ev_code == MOUSE_LEFTBUTTON || ev->ev_code == MOUSE_RIGHTBUTTON)) {
		const int index = tool_at(ev->mx, ev->my);
		if(index >= 0) {
			tool_t *tool = tools[(uint32)index].tool;
			if(ev->ev_code == MOUSE_LEFTBUTTON) {
				select_tool(tool);
			}
			else if(tool->is_selected() && tool->exit(active_player())) {
				select_query_tool();
			}
		}
		// A release over a column of the grid counts as handled even if no tool lies there. The
		// test for negative mx is needed because -5 / 64 is 0.
		return ev->mx >= 0 && ev->mx / cell().w < tool_icon_width;
	}
	if(ev->ev_class == EV_WINDOW_NEXT) {
		const int page = tool_icon_width * tool_icon_height;
		const int n = (int)tools.get_count();
		int first = tool_icon_disp_start;
		if(ev->ev_code == WIN_NEXT) {
			// Moves on only if another page begins before the end: with 130 tools and pages of
			// 120, first goes from 0 to 120 and then stays, and the end becomes min(240, 130) =
			// 130.
			if(first + page < n) {
				first += page;
			}
		}
		else if(ev->ev_code == WIN_PREV) {
			first -= page;
			// Going back stops at the first tool, so the start never turns negative before it is
			// cast to uint16.
			if(first < 1) {
				first = 0;
			}
		}
		tool_icon_disp_start = (uint16)first;
		tool_icon_disp_end = (uint16)std::min(first + page, n);
		set_page_size();
		return false;
	}
	return false;
}


void tool_selector_t::draw(scr_coord pos, scr_size)
{
	const scr_size c = cell();
	player_t *player = active_player();
	const sint8 player_nr = karte_t::world ? (sint8)karte_t::world->get_active_player_nr() : 0;
	const int top = pos.y + gui_theme_t::gui_titlebar_height;
	const int per_row = std::max<int>(1, tool_icon_width);

	image_id background = NO_IMAGE;
	// The background is the image with the toolbar's own number; a skin with fewer images leaves
	// the plain colour used below.
	if(toolbar_index != 0 && skinverwaltung_t::toolbar_background
	   && toolbar_index < skinverwaltung_t::toolbar_background->get_count()) {
		const image_t *img = skinverwaltung_t::toolbar_background->get_image((uint16)toolbar_index);
		if(img && img->h > 0) {
			background = img->imageid;
		}
	}

	for(int i = tool_icon_disp_start; i < tool_icon_disp_end && i < (int)tools.get_count(); i++) {
		tool_data_t &data = tools[(uint32)i];
		const int col = (i - tool_icon_disp_start) % per_row;
		const int row = (i - tool_icon_disp_start) / per_row;
		const scr_coord cell_pos((sint16)(pos.x + col * c.w), (sint16)(top + row * c.h));

		const char *param = data.tool->get_default_param(player);
		// A default parameter beginning with "-b" switches off the background of that one cell.
		if(toolbar_index != 0 && !(param && strncmp(param, "-b", 2) == 0)) {
			if(background != NO_IMAGE) {
				display_fit_img_to_width(background, c.w);
				display_color_img(background, cell_pos.x, cell_pos.y, 0, false, dirty);
			}
			else {
				display_fillbox_wh_rgb(cell_pos.x, cell_pos.y, c.w, c.h, specialcolormap_all_day[231], dirty);
			}
		}

		const image_id icon = data.tool->get_icon(player);
		if(icon != NO_IMAGE) {
			const bool selected = data.tool->is_selected();
			// An unchanged icon is drawn without being marked for a screen update; a repaint of
			// the window or a changed selection marks it.
			const bool redraw = dirty || selected != data.selected;
			display_fit_img_to_width(icon, c.w);
			display_color_img(icon, cell_pos.x, cell_pos.y, player_nr, false, redraw);
			data.tool->draw_after(cell_pos, redraw);
			data.selected = selected;
		}
	}

	const int shown = tool_icon_disp_end - tool_icon_disp_start;
	// A page that is not full leaves cells that no icon marks, so the rectangle over all rows in
	// use is marked: 17 icons in rows of 15 give 16 / 15 + 1 = 2 rows.
	if(dirty && shown < tool_icon_width * tool_icon_height && shown > 0) {
		const int rows = (shown - 1) / per_row + 1;
		mark_rect_dirty_wc(pos.x, (sint16)top, (sint16)(pos.x + per_row * c.w - 1), (sint16)(top + rows * c.h - 1));
	}

	set_tooltip(pos);
	// Cleared last, since the cells above still needed it. get_cells_key() gives no key until this
	// has happened.
	dirty = false;
}


void tool_selector_t::set_tooltip(scr_coord pos)
{
	// the tooltip of the tool under the mouse
	const scr_size c = cell();
	player_t *player = active_player();
	const int top = pos.y + gui_theme_t::gui_titlebar_height;
	const int per_row = std::max<int>(1, tool_icon_width);
	const int mx = get_mouse_x() - pos.x;
	const int my = get_mouse_y() - top;
	// The mouse may be left of or above the grid, where division would round to column or row 0.
	if(mx >= 0 && my >= 0) {
		const int col = mx / c.w;
		const int row = my / c.h;
		const int index = col + row * per_row + tool_icon_disp_start;
		if(col < tool_icon_width && row < tool_icon_height && index < tool_icon_disp_end
		   && index < (int)tools.get_count()) {
			tool_t *tool = tools[(uint32)index].tool;
			if(const char *tip = tool->get_tooltip(player)) {
				win_set_tooltip(get_mouse_x() + 16, pos.y + c.h * (row + 1) + 24, tip, tool, this);
			}
		}
	}
}


// Collects the state the icons of the menu bar are drawn from, so that equal keys mean an equal
// picture. When it returns false the key must not be used, as it may be empty or only partly
// filled.
bool tool_selector_t::get_cells_key(scr_coord pos, std::vector<uint64> &key) const
{
	key.clear();
	// Other toolbars draw a background per cell and their tools' default
	// parameters; they are windows, drawn every frame.
	if(dirty || toolbar_index != 0) {
		return false;
	}
	player_t *player = active_player();
	const karte_t *world = karte_t::world;
	const scr_size c = cell();
	const auto u = [](sint64 v) { return (uint64)v; };
	// The lower half is masked because a negative y, widened to 64 bits, would overwrite the x in
	// the upper half.
	key.push_back(u(pos.x) << 32 | (u(pos.y) & 0xFFFFFFFFu));
	key.push_back(u(c.w) << 32 | (u(c.h) & 0xFFFFFFFFu));
	key.push_back(u(gui_theme_t::gui_titlebar_height) << 32 | u(tool_icon_width) << 16 | u(tool_icon_height));
	key.push_back(u(tool_icon_disp_start) << 32 | u(tool_icon_disp_end) << 16 | u(tools.get_count() & 0xFFFF));
	// The icons take the active company's colours, the highlight its number.
	key.push_back(u(world ? world->get_active_player_nr() : 0) << 16
		| (player ? u(player->get_player_color1()) << 8 | u(player->get_player_color2()) : 0xFFFFu));
	// What the rotation and the underground tools draw over their icons.
	key.push_back(u(world ? world->get_settings().get_rotation() : 0) << 24 | u(env_t::networkmode) << 16
		| u(grund_t::underground_mode) << 8 | (u(grund_t::underground_level) & 0xFF));
	key.push_back((uint64)(uintptr_t)skinverwaltung_t::compass_map);
	for(int i = tool_icon_disp_start; i < tool_icon_disp_end && i < (int)tools.get_count(); i++) {
		const tool_data_t &data = tools[(uint32)i];
		const tool_t *tool = data.tool;
		const image_id icon = tool->get_icon(player);
		const bool selected = icon != NO_IMAGE && tool->is_selected();
		// The options drawn over such an icon are not part of the key, so a change in them would
		// go unnoticed.
		if(selected && data.draws_options) {
			return false;
		}
		key.push_back((uint64)(uintptr_t)tool);
		// The lowest bit holds the selection: icon 5 gives 10, or 11 while selected.
		key.push_back(u(icon) << 1 | (selected ? 1u : 0u));
	}
	return true;
}


gui_frame_t *toolbar_menu_bar_window()
{
	// Can be asked before the menu is read; there is simply no window then.
	if(tool_t::toolbar_tool.empty() || !tool_t::toolbar_tool[0]) {
		return nullptr;
	}
	return dynamic_cast<tool_selector_t *>(tool_t::toolbar_tool[0]->get_tool_selector());
}


void init_toolbars(const char *objfilename)
{
	// The menu comes first, as the steps below work on the tools it creates.
	tool_t::read_menu(objfilename);
	// Fetched, changed in one field and set again, so the other services stay as they were. The
	// field holds a function, so the menu bar is looked up at each request and not remembered.
	win_game_services_t services = win_get_game_services();
	services.main_menu_window = toolbar_menu_bar_window;
	win_set_game_services(services);
	help_frame_t::set_tool_table(&menu_help_table);
	tool_t::update_toolbars();
}

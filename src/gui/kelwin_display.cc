// The window manager's drawing each frame: menu bar, windows, tooltip and
// status bar. Main thread only.

#include "kelwin_display.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "../dataobj/environment.h"
#include "../dataobj/translator.h"
#include "../descriptor/skin_desc.h"
#include "../display/clip.h"
#include "../display/kelgraph.h"
#include "../display/kelgraph_draw.h"
#include "../display/kelgraph_images.h"
#include "../display/kelgraph_prims.h"
#include "../display/kelgraph_text.h"
#include "../kelloadingscreen.h"
#include "../kelskin.h"
#include "../kelsys.h"
#include "../kelticker.h"
#include "../kelsys_s2.h"
#include "../kelevent.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "../utils/cbuffer.h"
#include "../utils/kelstring.h"
#include "../utils/log.h"
#include "../utils/palette.h"
#include "gui_frame.h"
#include "gui_theme.h"
#include "kelwin.h"
#include "kelwin_internal.h"
#include "messagebox.h"
#include "tool_selector.h"

namespace {

// The window under the mouse in this frame's drawing; only it sets the
// tooltip.
const gui_frame_t *tooltip_element = nullptr;

const char *tooltip_text = nullptr;
sint32 tooltip_xpos = 0;
sint32 tooltip_ypos = 0;
const void *tooltip_owner = nullptr;
const void *tooltip_group = nullptr;
const char *static_tooltip_text = nullptr;

bool show_ticker = false;

// The status bar's right-hand text, kept from frame to frame, and what it
// was made from: the texts change seldom, but making them again each frame
// (translations looked up in the cold text table, numbers formatted) took
// most of the bar's time.
cbuffer_t *info = nullptr;

struct info_key_t
{
	uint32 texts;
	bool timeline;
	bool no_timeline_symbol;
	bool network;
	uint8 step_mode;
	bool no_fast_forward_symbol;
	bool no_pause_symbol;
	sint32 time_multiplier;
	bool rotation_shown;
	uint8 rotation;

	bool operator==(const info_key_t &) const = default;
};
info_key_t shown_info_key = {};

// The date as last made, with what it was made from.
struct shown_date_t
{
	bool valid;
	uint32 month;
	uint8 show_month;
	uint32 texts;
	char text[256];
};
shown_date_t shown_date = {};

// The money as last formatted: the amount's bits (a negative zero shows its
// sign), the number format and the texts (the large amounts' unit is one).
struct shown_money_t
{
	bool valid;
	uint64 cash_bits;
	unsigned format;
	uint32 texts;
	char text[NUMBER_TEXT_SIZE];
};
shown_money_t shown_money = {};

// The company's name as last translated, with the stored name and the
// texts it was translated from: a look-up in the texts' table every frame
// costs more than the compare.
struct shown_name_t
{
	bool valid = false;
	uint32 texts = 0;
	std::string stored;
	std::string text;
};
shown_name_t shown_name;

// The menu bar as last drawn: what its cells showed and its pixels. Its
// icons and their highlights cost more than the rest of a frame's windows
// and change seldom; the pixels tell whether anything drew over the bar
// since (a window moved across it, a fatal message, a loading screen).
// The menu bar and the status bar keep their drawn rows alike: under the
// key of what they showed, on the screen of that frame.
template<typename Key> struct kept_rows_t
{
	bool valid = false;
	Key key;
	const system_color_t *screen = nullptr;
	int first_row = 0;
	int rows = 0;
	int width = 0;
	std::vector<system_color_t> pixels;

	// Whether the screen's rows from first_row show the rows kept under key.
	bool shown(const Key &k, int first, int n, int W) const
	{
		return valid && key == k && screen == textur && textur != nullptr && first_row == first && rows == n && width == W
			&& memcmp(pixels.data(), textur + (size_t)first * (size_t)W, pixels.size() * sizeof(system_color_t)) == 0;
	}
	// Keeps the screen's rows just drawn under key.
	void keep(const Key &k, int first, int n, int W)
	{
		if(textur == nullptr || first < 0 || n <= 0 || W <= 0) {
			valid = false;
			return;
		}
		valid = true;
		key = k;
		screen = textur;
		first_row = first;
		rows = n;
		width = W;
		const system_color_t *from = textur + (size_t)first * (size_t)W;
		pixels.assign(from, from + (size_t)n * (size_t)W);
	}
};
kept_rows_t<std::vector<uint64>> kept_bar;
// The key made for this frame's bar, and whether it may be kept.
std::vector<uint64> bar_key;
bool bar_key_made = false;

// The key of the bar as it would be drawn now, in bar_key; false when it
// is not one that may be kept.
bool make_bar_key(gui_frame_t *menu, image_id background, scr_coord pos, int W, int M)
{
	// A background image may be translucent: drawn again over itself it
	// would not show the same.
	bar_key_made = false;
	const tool_selector_t *bar = dynamic_cast<const tool_selector_t *>(menu);
	if(background != NO_IMAGE || bar == nullptr || !bar->get_cells_key(pos, bar_key)) {
		return false;
	}
	bar_key.push_back((uint64)(uint32)W << 32 | (uint32)M);
	bar_key.push_back(specialcolormap_all_day[231] | (uint64)specialcolormap_all_day[240] << 16
		| (uint64)specialcolormap_all_day[171] << 32);
	// The slice tool writes its level over its icon in the text font, which
	// a language or the font dialogue may load anew.
	bar_key.push_back((uint64)(uintptr_t)large_font.char_data);
	const size_t name_len = strnlen(large_font.fname, sizeof(large_font.fname));
	bar_key.push_back(name_len);
	for(size_t i = 0; i < name_len; i += sizeof(uint64)) {
		uint64 word = 0;
		memcpy(&word, large_font.fname + i, std::min(sizeof(uint64), name_len - i));
		bar_key.push_back(word);
	}
	bar_key_made = true;
	return true;
}

bool menu_bar_kept(gui_frame_t *menu, image_id background, scr_coord pos, int W, int M)
{
	if(!make_bar_key(menu, background, pos, W, M)) {
		kept_bar.valid = false;
		return false;
	}
	return kept_bar.shown(bar_key, 0, std::min(M + 1, (int)display_get_height()), W);
}

// Keeps the bar just drawn, under the key made before the drawing.
void menu_bar_drawn(int W, int M)
{
	if(!bar_key_made) {
		kept_bar.valid = false;
		return;
	}
	kept_bar.keep(bar_key, 0, std::min(M + 1, (int)display_get_height()), W);
}

const char *const seasons[4] = { "q2", "q3", "q4", "q1" };
const char *const compass_dir[4] = { "North", "East", "South", "West" };

bool ticker_shown()
{
	const win_game_services_t &game = win_get_game_services();
	return game.ticker_shown && game.ticker_shown();
}

image_id skin_image(const skin_desc_t *skin, uint16 n)
{
	return skin != nullptr ? skin->get_image_id(n) : NO_IMAGE;
}

void draw_window(int index, int top_index)
{
	kelwin_t *win = win_get_record_rw(index);
	gui_frame_t *gui = win->gui;
	if(gui->is_shown_gone()) {
		// its object went; it closes as soon as its own handling is over
		return;
	}
	win_drawing_scope_t scope(gui);

	const sint16 H = gui_theme_t::gui_titlebar_height;
	const scr_coord pos = win->pos;
	const scr_size size = gui->get_windowsize();
	const bool top = index == top_index;

	system_color_t title_color = (system_color_t)(gui->get_titlecolor() & 0xFFFF);
	system_color_t text_color = env_t::front_window_text_color;
	if(!top) {
		title_color = display_blend_colors(title_color, specialcolormap_all_day[240], env_t::bottom_window_darkness);
		text_color = env_t::bottom_window_text_color;
	}

	win->gadgets.help = gui->get_help_filename() != nullptr;

	if(win->gadgets.title) {
		win_draw_window_title(pos, size, title_color, gui->get_name(), text_color, gui->get_weltpos(false),
		                      win->pressed_gadgets, win->sticky, gui->is_weltpos(), win->gadgets);
	}

	if(win->dirty) {
		mark_rect_dirty_wc(pos.x, pos.y, (sint16)(pos.x + size.w + 1), (sint16)(pos.y + 2));
		win->dirty = false;
	}

	if(env_t::window_frame_active && top) {
		const sint16 off = win->gadgets.title ? 0 : H;
		const sint16 h = win->rolled_up ? H : size.h;
		display_ddd_box_rgb((sint16)(pos.x - 1), (sint16)(pos.y - 1 + off), (sint16)(size.w + 2), (sint16)(h + 2 - off),
		                    title_color, title_color, true);
	}

	if(!win->rolled_up) {
		gui->draw(pos, size);
		// the window may have closed itself meanwhile: the record stays
		// until the kill list is processed, its gui too
		if(gui->get_resizemode() != gui_frame_t::no_resize) {
			const skin_desc_t *skin = skinverwaltung_t::gadget;
			const image_id corner = skin != nullptr && skin->get_count() >= 8 ? skin->get_image_id(7) : NO_IMAGE;
			if(corner != NO_IMAGE) {
				sint16 x, y, w, h;
				display_get_base_image_offset(corner, &x, &y, &w, &h);
				display_color_img(corner, (sint16)(pos.x + size.w - w), (sint16)(pos.y + size.h - h), 0, false, true);
			}
			else {
				for(int k = 0; k < 12; k++) {
					display_fillbox_wh_clip_rgb((sint16)(pos.x + size.w - k), (sint16)(pos.y + size.h - 12 + k), (sint16)k, 1,
					                            specialcolormap_all_day[(k & 1) ? 240 : 233], true);
				}
			}
		}
	}
}

void draw_tooltip_box(int x, int y, const char *text, int W, int M)
{
	const int width = (int)proportional_string_width(text) + 7;
	display_ddd_proportional_clip((sint16)std::min(x, W - width), (sint16)std::max(y, M + 7), (sint16)width, 0,
	                              env_t::tooltip_color, env_t::tooltip_textcolor, text, true);
}

void display_tooltip(int W, int M)
{
	if(!env_t::show_tooltips) {
		tooltip_text = nullptr;
		return;
	}
	// The box marks itself for sending; the view under it needs no redraw:
	// the tiles it draws over get the view's picture back next frame.
	if(tooltip_text != nullptr && *tooltip_text != 0) {
		const uint32 since = dr_time() - win_get_tooltip_register_time();
		if(tooltip_owner == nullptr ||
		   (since > env_t::tooltip_delay && since <= env_t::tooltip_delay + env_t::tooltip_duration)) {
			draw_tooltip_box(tooltip_xpos, tooltip_ypos, tooltip_text, W, M);
		}
	}
	else if(static_tooltip_text != nullptr && *static_tooltip_text != 0) {
		draw_tooltip_box(get_mouse_x() + 16, get_mouse_y() - 16, static_tooltip_text, W, M);
	}
	if(tooltip_text == nullptr) {
		tooltip_owner = nullptr;
		tooltip_group = nullptr;
	}
	tooltip_text = nullptr;
}

// The status bar as last drawn: what it showed and its pixels, as the menu
// bar keeps them. Its texts are drawn glyph by glyph, which cost more than
// making them; they change a few times a game month.
kept_rows_t<std::string> kept_status;
std::string status_key;

template<typename T> void add_to_key(std::string &key, const T &value)
{
	key.append(reinterpret_cast<const char *>(&value), sizeof(value));
}

void add_text_to_key(std::string &key, const char *text)
{
	const size_t n = text ? strlen(text) : 0;
	add_to_key(key, n);
	key.append(text ? text : "", n);
}

void display_statusbar(karte_t *welt, double cash, int W, int Hs)
{
	const int B = win_get_statusbar_height();
	const int y0 = Hs - B;
	const int L = large_font_total_height;
	display_set_clip_wh(0, 0, (sint16)W, (sint16)Hs);

	const int mx = get_mouse_x();
	const bool hovering = get_mouse_y() > y0;
	if(hovering) {
		tooltip_xpos = mx;
		tooltip_ypos = y0 - 10 - (show_ticker ? L + 3 : 0);
	}
	const sint16 icon_y = (sint16)(y0 + (B - 15) / 2);

	// the season at the left
	const uint8 season = welt->get_season() & 3;
	const image_id season_image = skin_image(skinverwaltung_t::seasons_icons, season);
	if(hovering && mx < 14) {
		tooltip_text = translator::translate(seasons[season]);
	}

	// the state icons from the right, each answering up to the one at its right
	const settings_t &s = welt->get_settings();
	const uint8 step_mode = welt->get_step_mode();
	const struct {
		bool shown;
		const skin_desc_t *skin;
		const char *tip;
	} icons[] = {
		{ s.get_use_timeline() != 0, skinverwaltung_t::timelinesymbol, "timeline" },
		{ env_t::networkmode, skinverwaltung_t::networksymbol, "Connected with server" },
		{ (step_mode & STEP_MODE_PAUSED) != 0, skinverwaltung_t::pausesymbol, "GAME PAUSED" },
		{ step_mode == STEP_MODE_FAST_FORWARD, skinverwaltung_t::fastforwardsymbol, "Fast forward" },
	};
	struct shown_icon_t
	{
		sint16 x;
		image_id image;
	};
	shown_icon_t shown_icons[4];
	int shown_count = 0;
	int x = W - 4;
	bool tip_found = false;
	for(const auto &icon : icons) {
		if(!icon.shown || icon.skin == nullptr) {
			continue;
		}
		const int right = x;
		x = icon.skin == skinverwaltung_t::timelinesymbol ? W - 18 : x - 14;
		shown_icons[shown_count++] = { (sint16)x, icon.skin->get_image_id(0) };
		if(hovering && !tip_found && mx >= x && mx < right) {
			tooltip_text = translator::translate(icon.tip);
			tip_found = true;
		}
	}

	// the right-hand text, made again only when what it shows changed
	const info_key_t info_key = {
		translator::get_text_generation(), s.get_use_timeline() != 0, skinverwaltung_t::timelinesymbol == nullptr,
		env_t::networkmode, step_mode, skinverwaltung_t::fastforwardsymbol == nullptr,
		skinverwaltung_t::pausesymbol == nullptr, welt->get_time_multiplier(),
		env_t::verbose_debug > 3 && skinverwaltung_t::compass_iso == nullptr, (uint8)(s.get_rotation() & 3),
	};
	if(info == nullptr || !(info_key == shown_info_key)) {
		if(info == nullptr) {
			info = new cbuffer_t();
		}
		info->clear();
		if(skinverwaltung_t::timelinesymbol == nullptr) {
			info->printf(" %s", translator::translate(s.get_use_timeline() ? "timeline" : "no timeline"));
		}
		if(!env_t::networkmode) {
			if(step_mode == STEP_MODE_FAST_FORWARD) {
				// the world does not measure its fast-forward rate yet
				if(skinverwaltung_t::fastforwardsymbol == nullptr) {
					info->append(" >>");
				}
			}
			else if(!(step_mode & STEP_MODE_PAUSED)) {
				info->printf(" (T=%1.2f)", welt->get_time_multiplier() * 0.0625);
			}
			else if(skinverwaltung_t::pausesymbol == nullptr) {
				info->printf(" %s", translator::translate("GAME PAUSED"));
			}
		}
		if(env_t::verbose_debug > 3 && skinverwaltung_t::compass_iso == nullptr) {
			const uint8 rotation = s.get_rotation() & 3;
			if(rotation != 0) {
				info->printf(" %s", translator::translate(compass_dir[4 - rotation]));
			}
		}
		shown_info_key = info_key;
	}

	const sint16 text_y = (sint16)(y0 + (B - L) / 2);
	const uint32 month = welt->get_current_month();
	const uint32 texts = translator::get_text_generation();
	if(!shown_date.valid || shown_date.month != month || shown_date.show_month != env_t::show_month
	   || shown_date.texts != texts) {
		tstrncpy(shown_date.text, translator::get_date((uint16)(month / 12), (uint16)(month % 12)), sizeof(shown_date.text));
		shown_date.valid = true;
		shown_date.month = month;
		shown_date.show_month = env_t::show_month;
		shown_date.texts = texts;
	}
	const char *date = shown_date.text;

	const player_t *player = welt->get_active_player();
	const char *money = nullptr;
	const char *name = nullptr;
	if(player != nullptr) {
		// The same stored name in the same texts is the same translation.
		const char *stored = player->get_stored_name();
		if(!shown_name.valid || shown_name.texts != texts || shown_name.stored != stored) {
			shown_name.stored = stored;
			shown_name.text = player->get_name();
			shown_name.valid = true;
			shown_name.texts = texts;
		}
		name = shown_name.text.c_str();
		// The same amount in the same format is the same text.
		uint64 cash_bits;
		memcpy(&cash_bits, &cash, sizeof(cash_bits));
		const unsigned format = get_number_format_generation();
		if(!shown_money.valid || shown_money.cash_bits != cash_bits || shown_money.format != format
		   || shown_money.texts != texts) {
			money_to_string(shown_money.text, cash, true);
			shown_money.valid = true;
			shown_money.cash_bits = cash_bits;
			shown_money.format = format;
			shown_money.texts = texts;
		}
		money = shown_money.text;
	}

	// What the bar shows: drawn again only when that changed or something
	// drew over its rows.
	status_key.clear();
	add_to_key(status_key, W);
	add_to_key(status_key, Hs);
	add_to_key(status_key, B);
	add_to_key(status_key, L);
	add_to_key(status_key, large_font.char_data);
	add_text_to_key(status_key, large_font.fname);
	for(const system_color_t c : { gui_theme_t::gui_color_statusbar_divider, gui_theme_t::gui_color_statusbar_background,
	                               gui_theme_t::gui_color_statusbar_text, gui_theme_t::gui_color_text_plus,
	                               gui_theme_t::gui_color_text_minus }) {
		add_to_key(status_key, c);
	}
	add_to_key(status_key, season_image);
	add_to_key(status_key, shown_count);
	for(int i = 0; i < shown_count; i++) {
		add_to_key(status_key, shown_icons[i].x);
		add_to_key(status_key, shown_icons[i].image);
	}
	add_to_key(status_key, x);
	add_text_to_key(status_key, date);
	add_text_to_key(status_key, info->get_str());
	add_to_key(status_key, player != nullptr);
	if(player != nullptr) {
		add_text_to_key(status_key, name);
		add_to_key(status_key, specialcolormap_all_day[player->get_player_color1()]);
		add_text_to_key(status_key, money);
		add_to_key(status_key, cash >= 0);
	}
	// The divider line is the view's last row, which the view's picture
	// takes back each frame after the line noted its tiles as drawn over:
	// it is drawn every frame, the rows below it only when they changed.
	display_fillbox_wh_rgb(0, (sint16)(y0 - 1), (sint16)W, 1, gui_theme_t::gui_color_statusbar_divider, false);
	const int first_row = std::max(0, y0);
	const int rows = Hs - first_row;
	if(kept_status.shown(status_key, first_row, rows, W)) {
		return;
	}

	display_fillbox_wh_rgb(0, (sint16)y0, (sint16)W, (sint16)B, gui_theme_t::gui_color_statusbar_background, false);
	display_color_img(season_image, 2, icon_y, 0, false, true);
	for(int i = 0; i < shown_count; i++) {
		display_color_img(shown_icons[i].image, shown_icons[i].x, icon_y, 0, false, true);
	}
	const int w1 = display_proportional_clip_rgb(20, text_y, date, ALIGN_LEFT, gui_theme_t::gui_color_statusbar_text, true);
	const int w2 = display_proportional_clip_rgb((sint16)(x - 4), text_y, info->get_str(), ALIGN_RIGHT,
	                                             gui_theme_t::gui_color_statusbar_text, true);
	if(player != nullptr) {
		const int mid = ((((20 + w1) + 8) & ~15) + W - ((w2 + 8) & ~15)) / 2;
		display_proportional_clip_rgb((sint16)(mid - 5), text_y, name, ALIGN_RIGHT,
		                              specialcolormap_all_day[player->get_player_color1()], true);
		display_proportional_clip_rgb((sint16)(mid + 5), text_y, money, ALIGN_LEFT,
		                              cash >= 0 ? gui_theme_t::gui_color_text_plus : gui_theme_t::gui_color_text_minus,
		                              true);
	}
	kept_status.keep(status_key, first_row, rows, W);
}

}


void display_all_win()
{
	win_process_kill_list();

	const int mx = get_mouse_x();
	const int my = get_mouse_y();
	const sint16 H = gui_theme_t::gui_titlebar_height;
	int count = win_get_open_count();
	tooltip_element = nullptr;
	for(int i = count - 1; i >= 0; i--) {
		const kelwin_t *win = win_get_record(i);
		const int x = mx - win->pos.x;
		const int y = my - win->pos.y;
		const bool hit = win->rolled_up ? (x >= 0 && x < win->gui->get_windowsize().w && y >= 0 && y < H)
		                                : win->gui->is_hit(x, y);
		if(hit) {
			tooltip_element = win->gui;
			break;
		}
	}

	for(int i = 0; i < win_get_open_count(); i++) {
		draw_window(i, win_get_open_count() - 1);
	}
}


void win_display_flush(double cash)
{
	const win_game_services_t &game = win_get_game_services();
	gui_frame_t *menu = game.main_menu_window ? game.main_menu_window() : nullptr;
	if(menu == nullptr) {
		dbg->fatal("win_display_flush()", "index 0 out of bounds: the main toolbar is missing");
	}
	karte_t *welt = win_get_world();
	const int W = display_get_width();
	const int Hs = display_get_height();
	const int M = env_t::iconsize.h;
	const int L = large_font_total_height;

	// the menu bar, kept as drawn while it would draw the same and nothing
	// drew over it
	display_set_clip_wh(0, 0, (sint16)W, (sint16)(M + 1));
	const image_id background = skin_image(skinverwaltung_t::toolbar_background, 0);
	const scr_coord menu_pos(0, (sint16)-gui_theme_t::gui_titlebar_height);
	tooltip_element = get_mouse_y() < M ? menu : nullptr;
	if(menu_bar_kept(menu, background, menu_pos, W, M)) {
		win_drawing_scope_t scope(menu);
		static_cast<tool_selector_t *>(menu)->set_tooltip(menu_pos);
	}
	else {
		if(background != NO_IMAGE) {
			display_fit_img_to_width(background, env_t::iconsize.w);
			for(int x = 0; x < W; x += std::max<int>(1, env_t::iconsize.w)) {
				display_color_img(background, (sint16)x, 0, 0, false, true);
			}
		}
		else {
			display_fillbox_wh_rgb(0, 0, (sint16)W, (sint16)M, specialcolormap_all_day[231], false);
		}
		{
			win_drawing_scope_t scope(menu);
			menu->draw(menu_pos, scr_size((sint16)W, (sint16)M));
		}
		menu_bar_drawn(W, M);
	}

	// the ticker, between the windows' area and the status bar
	display_set_clip_wh(0, (sint16)M, (sint16)W, (sint16)(Hs - M + 1));
	show_ticker = ticker_shown();
	if(show_ticker) {
		// the band's place and colour follow the theme; it ends on the
		// status bar's divider line
		ticker::status_bar_height = (sint16)(win_get_statusbar_height() + 1);
		ticker::background_color = gui_theme_t::gui_color_ticker_background;
		ticker::draw();
	}
	if(show_ticker) {
		tooltip_ypos = std::min<sint32>(tooltip_ypos, Hs - 41);
	}

	// the compass
	if(skinverwaltung_t::compass_iso != nullptr && env_t::compass_screen_position != 0 && welt != nullptr) {
		const uint8 rotation = welt->get_settings().get_rotation() & 3;
		const int h = Hs - M - 23 - (show_ticker ? L + 3 : 0);
		display_img_aligned(skinverwaltung_t::compass_iso->get_image_id(rotation),
		                    scr_rect(4, (sint16)(M + 4), (sint16)(W - 8), (sint16)h), env_t::compass_screen_position, false);
	}

	// windows cannot cover the ticker and the status bar
	const sint16 full_height = (sint16)Hs;
	display_set_height((sint16)(Hs - (show_ticker ? L + 3 : 0) - (welt != nullptr ? 16 : 0)));
	display_all_win();

	// timed windows count down from the top
	for(int i = win_get_open_count() - 1; i >= 0; i--) {
		kelwin_t *win = win_get_record_rw(i);
		if(win != nullptr && win->frames_left > 0 && --win->frames_left == 0) {
			destroy_win(win->gui);
			i = std::min(i, win_get_open_count());
		}
	}

	display_tooltip(W, M);
	display_set_height(full_height);

	if(welt != nullptr) {
		display_statusbar(welt, cash, W, Hs);
	}
}


void win_set_tooltip(int x, int y, const char *text, const void *owner, const void *group)
{
	if(win_get_inside_event_handling() != tooltip_element || tooltip_element == nullptr) {
		return;
	}
	tooltip_text = text;
	if(owner != tooltip_owner) {
		tooltip_owner = owner;
		if(owner == nullptr) {
			tooltip_group = nullptr;
		}
		else {
			const uint32 now = dr_time();
			const uint32 three_quarters = env_t::tooltip_delay - env_t::tooltip_delay / 4;
			uint32 registered = now;
			if(group != nullptr && group == tooltip_group) {
				const uint32 since = now - win_get_tooltip_register_time();
				if(since > three_quarters && since <= env_t::tooltip_delay + env_t::tooltip_duration) {
					registered = now - three_quarters;
				}
			}
			else {
				tooltip_group = group;
			}
			win_set_tooltip_register_time(registered);
		}
	}
	tooltip_xpos = x;
	tooltip_ypos = y;
}


void win_set_static_tooltip(const char *text)
{
	static_tooltip_text = text;
}


int win_get_statusbar_height()
{
	return std::max(15, large_font_total_height + 2);
}


void win_redraw_world()
{
	const win_game_services_t &game = win_get_game_services();
	if(win_get_world() != nullptr && game.set_background_dirty) {
		game.set_background_dirty();
	}
}


bool win_change_zoom_factor(bool zoom_in)
{
	const bool changed = zoom_in ? zoom_factor_up() : zoom_factor_down();
	const win_game_services_t &game = win_get_game_services();
	if(game.viewport_metrics_updated) {
		game.viewport_metrics_updated();
	}
	return changed;
}


bool win_ticker_showing()
{
	return show_ticker;
}


bool win_show_fatal(const char *text)
{
	if(!is_display_init()) {
		return false;
	}
	destroy_all_win(true);
	cbuffer_t message;
	message.append(text);
	message.append("PRESS ANY KEY\n");
	fatal_news *box = new fatal_news(message.get_str());
	const scr_size size = box->get_windowsize();
	const int x = display_get_width() / 2 - size.w / 2;
	const int y = display_get_height() / 2 - size.h / 2;
	if(create_win(x, y, box, wt_info, wmagic_none) < 0) {
		return false;
	}
	while(win_is_top(box)) {
		dr_sleep(50);
		dr_prepare_flush();
		box->draw(win_get_pos(box), box->get_windowsize());
		dr_flush();
		event_t ev;
		display_poll_event(&ev);
		check_pos_win(&ev);
		if(ev.ev_class == EV_KEYBOARD) {
			break;
		}
	}
	return true;
}


void win_install_display_hooks()
{
	log_t::fatal_display = win_show_fatal;
	loadingscreen_t::on_finish = win_redraw_world;
	loadingscreen_t::title_color = &gui_theme_t::gui_color_text_highlight;
}

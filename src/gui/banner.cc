// The start banner.

#include "banner.h"

#include "../dataobj/environment.h"
#include "../dataobj/translator.h"
#include "../descriptor/skin_desc.h"
#include "../display/clip.h"
#include "../display/kelgraph.h"
#include "../display/kelgraph_images.h"
#include "../display/kelgraph_prims.h"
#include "../display/kelgraph_text.h"
#include "../kelevent.h"
#include "../kelskin.h"
#include "../kelsys.h"
#include "../kelversion.h"
#include "../utils/palette.h"
#include "gui_theme.h"
#include "kelwin.h"
#include "loadsave_frame.h"
#include "scenario_frame.h"
#include "server_frame.h"

namespace {

// Draws the start window and turns its buttons into the next step of the program. The constructor
// sizes the window from its texts, logo and buttons; draw paints the frame, the fixed lines and
// the clipped credits, then calls scroll to advance them for the next frame. The scroll position
// is kept in pixels and split into a row and a shift by the current line height. A click on a
// button ends in action_triggered, which closes the windows and opens the one chosen, if there is
// one.
const char VERSION_TEXT[] = "Version " KEL_VERSION " " KEL_VERSION_DATE " " KEL_REVISION
#ifdef NDEBUG
	" (release)";
#else
	" (debug)";
#endif
const char FORBIDDEN[] = "Selling of the program is forbidden.";

// Palette indices of the scroll rows from the top: white, then fading to
// dark grey at the bottom.
const uint8 colors[5] = { 215, 212, 11, 213, 15 };

// One scroll step every this many milliseconds.
const uint32 SCROLL_MS = 70;
// The first row shown when the list starts again: it and the five below it
// are empty, like the first six, so the restart is not seen.
const int RESTART_ROW = 116;

system_color_t palette(uint8 index)
{
	return specialcolormap_all_day[index];
}

} // namespace


// Each row holds a left and a right text. Rows 0 to 6 and 31 to 121 are empty, and the last six
// have to stay so for the restart to go unnoticed. A new text has to replace an empty row: too
// many rows do not compile, and missing ones would be null pointers.
const char *const banner_t::scrolltext[SCROLL_ROWS][2] = {
	{ "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" },
	{ "Current Team:", "" },
	{ " the kelvadore team", "programming, design" },
	{ "", "" },
	{ "Additional Programming:", "" },
	{ " contributors of patches", "fixes" },
	{ "", "" },
	{ "Game Design Assistance:", "" },
	{ " the players of the test runs", "balancing" },
	{ "", "" },
	{ "Graphics:", "" },
	{ " the demo pakset generator", "drawn images" },
	{ "", "" },
	{ "Translation:", "" },
	{ " the kelvadore team", "English" },
	{ " the kelvadore team", "Deutsch" },
	{ "", "" },
	{ "Additional Thanks go to:", "" },
	{ " everyone who reported a fault", "" },
	{ "", "" },
	{ "and many more", "" },
	{ "", "" },
	{ " Thanks to all testers,", "" },
	{ " players and supporters", "" },
	{ " of Kelvadore!", "" },
	{ "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" },
	{ "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" },
	{ "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" },
	{ "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" },
	{ "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" },
	{ "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" },
	{ "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" },
	{ "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" },
	{ "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" },
	{ "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" },
	{ "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" }, { "", "" },
	{ "", "" }, { "", "" }, { "", "" }
};


// The scroll clock starts at the present time, so the first draw owes no steps. The logo gets its
// image before the layout, because its size enters both the window's width and its own position.
banner_t::banner_t() :
	gui_frame_t(""),
	logo(NO_IMAGE, 0, gui_image_t::ALIGN_NONE, true),
	last_ms(dr_time()),
	scroll_offset(0)
{
	const skin_desc_t *skin = skinverwaltung_t::logosymbol;
	logo.set_image(skin ? skin->get_image_id(0) : NO_IMAGE, true);

	const sint16 L = large_font_total_height;
	const sint16 frames = (sint16)(gui_theme_t::gui_frame_left + gui_theme_t::gui_frame_right);
	// The width is the largest of what three standard buttons, the version line and the logo row
	// need, so d below is never less than a standard button's width.
	sint16 w = (sint16)(frames + 3 * gui_theme_t::gui_button_size.w + 2 * gui_theme_t::gui_hspace);
	w = std::max<sint16>(w, (sint16)(frames + proportional_string_width(VERSION_TEXT)));
	w = std::max<sint16>(w, (sint16)(frames + gui_theme_t::gui_hspace + logo.get_size().w + 24 +
		proportional_string_width(translator::translate(FORBIDDEN))));

	logo.set_pos(scr_coord((sint16)(w - logo.get_size().w - gui_theme_t::gui_frame_right),
		(sint16)(gui_theme_t::gui_frame_top + 2 * L + 12)));
	add_component(&logo);

	// Three columns of buttons in two rows; the left column of the second
	// row stays empty.
	const sint16 d = (sint16)((w - gui_theme_t::gui_frame_left - 2 * gui_theme_t::gui_hspace -
		gui_theme_t::gui_frame_right) / 3);
	// In draw the line gaps take 9 * L + 34, the way to the scroll box L + 7 and the box 5 * L +
	// 2, so it ends 15 * L + 43 below the frame top. The buttons start lower, at 16 * L + 48 plus
	// a gap; a line added in draw needs more room here.
	const sint16 row1 = (sint16)(gui_theme_t::gui_frame_top + 16 * L + 48 + gui_theme_t::gui_vspace);
	const sint16 row2 = (sint16)(row1 + gui_theme_t::gui_button_size.h + gui_theme_t::gui_vspace);
	struct place_t { button_t *button; const char *text; int column; sint16 y; };
	const place_t places[] = {
		{ &new_map, "Neue Karte", 0, row1 },
		{ &load_game, "Load game", 1, row1 },
		{ &load_scenario, "Load scenario", 2, row1 },
		{ &join_game, "join game", 1, row2 },
		{ &quit, "Beenden", 2, row2 },
	};
	for(const place_t &p : places) {
		p.button->init(button_t::roundbox, p.text,
			scr_coord((sint16)(gui_theme_t::gui_frame_left + p.column * (d + gui_theme_t::gui_hspace)), p.y),
			scr_size(d, gui_theme_t::gui_button_size.h));
		p.button->attach_listener(this);
		add_component(p.button);
	}

	set_windowsize(scr_size(w, (sint16)(row2 + gui_theme_t::gui_button_size.h + gui_theme_t::gui_titlebar_height +
		gui_theme_t::gui_frame_bottom)));
}


uint32 banner_t::get_titlecolor() const
{
	return env_t::default_window_title_color;
}


bool banner_t::infowin_event(const event_t *ev)
{
	const scr_size size = get_windowsize();
	// The position is relative to the window, with the right and bottom edges outside: at a width
	// of 300, 299 is passed on and 300 is dropped.
	if(ev->mx >= 0 && ev->mx < size.w && ev->my >= 0 && ev->my < size.h) {
		gui_frame_t::infowin_event(ev);
	}
	return false;
}


// The old windows are closed before a new one is created, or the new one would go with them. The
// banner is a window too, so no member is used after destroy_all_win.
bool banner_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	if(comp == &new_map) {
		destroy_all_win(true);
	}
	else if(comp == &load_game) {
		destroy_all_win(true);
		create_win(new loadsave_frame_t(true), wt_info, wmagic_load);
	}
	else if(comp == &load_scenario) {
		destroy_all_win(true);
		create_win(new scenario_frame_t(), wt_info, wmagic_load);
	}
	else if(comp == &join_game) {
		destroy_all_win(true);
		create_win(new server_frame_t(), wt_info, wmagic_server);
	}
	else if(comp == &quit) {
		env_t::quit_kelvadore = true;
		destroy_all_win(true);
	}
	return true;
}


void banner_t::scroll(uint32 now, sint16 line_height)
{
	// Unsigned subtraction keeps the difference right when the millisecond counter wraps to zero.
	if(now - last_ms > SCROLL_MS) {
		// Adding the step instead of taking over now keeps the unused time. With last_ms 1000 and
		// now 1150, this call moves one pixel and leaves 1070; another call at the same time moves
		// one more and leaves 1140, with 10 ms still to count.
		last_ms += SCROLL_MS;
		scroll_offset++;
	}
	// With lines of 14 pixels the list restarts at offset 1624, which is 116 * 14; 1623 still
	// gives row 115. The height is tested first because zero would be a division by zero.
	if(line_height > 0 && scroll_offset / line_height >= RESTART_ROW) {
		scroll_offset = 0;
	}
}


void banner_t::draw(scr_coord pos, scr_size size)
{
	gui_frame_t::draw(pos, size);

	const sint16 L = large_font_total_height;
	const sint16 x0 = (sint16)(pos.x + gui_theme_t::gui_frame_left);
	sint16 y = (sint16)(pos.y + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_top);
	display_fillbox_wh_clip_rgb(pos.x, (sint16)(pos.y + gui_theme_t::gui_titlebar_height), size.w, 1, palette(15), false);

	const system_color_t title = gui_theme_t::gui_color_text_title;
	const system_color_t highlight = gui_theme_t::gui_color_text_highlight;
	const system_color_t shadow = gui_theme_t::gui_color_text_shadow;
	struct line_t { sint16 indent; const char *text; bool is_title; sint16 gap; };
	const line_t lines[] = {
		{ 0, "This is Kelvadore Nightly", true, (sint16)(L + 5) },
		{ 0, VERSION_TEXT, false, (sint16)(L + 7) },
		{ 0, "The version is developed by", true, (sint16)(L + 5) },
		{ 24, "the kelvadore team", false, (sint16)(L + 2) },
		{ 24, "free and open software", false, (sint16)(L + 2) },
		{ 24, KEL_BASED_ON, false, (sint16)(L + 7) },
		{ 0, "For questions and support please visit:", true, (sint16)(L + 2) },
		{ 24, KEL_SITE_URL, false, (sint16)(L + 2) },
		{ 24, KEL_FORUM_URL, false, (sint16)(L + 2) },
		{ 24, KEL_WIKI_URL, false, 0 },
	};
	for(const line_t &line : lines) {
		display_shadow_proportional_rgb((sint16)(x0 + line.indent), y, line.is_title ? title : highlight, shadow,
			translator::translate(line.text), true);
		y = (sint16)(y + line.gap);
	}

	// The scroll area below the last address.
	const sint16 top = (sint16)(y + L + 7);
	const sint16 width = (sint16)(size.w - gui_theme_t::gui_frame_left - gui_theme_t::gui_frame_right);
	const sint16 height = (sint16)(5 * L + 2);
	display_fillbox_wh_clip_rgb(x0, top, width, height, palette(208), true);
	display_fillbox_wh_clip_rgb(x0, (sint16)(top - 1), width, 1, palette(212), false);
	display_fillbox_wh_clip_rgb(x0, (sint16)(top + height), width, 1, palette(15), false);

	// Rows at the top and bottom can stick out of the box. The clip cuts them off and has to be
	// popped again before the method ends.
	display_push_clip_wh(x0, top, width, height);
	if(L > 0) {
		const int first = scroll_offset / L;
		const sint16 shift = (sint16)(scroll_offset % L);
		const system_color_t row_colours[6] = { palette(215), palette(215), palette(colors[4]), palette(colors[3]),
			palette(colors[2]), palette(colors[1]) };
		// Five lines fit, but a shifted list shows parts of six. With L 14 and offset 33, first is
		// 2 and shift is 5, so row 2 loses its top 5 pixels or so and row 7 enters at the bottom.
		for(int n = 0; n < 6; n++) {
			// The remainder keeps the index inside the table when the line height shrinks between
			// two draws, before scroll can reset the offset.
			const int row = (first + n) % SCROLL_ROWS;
			const sint16 ry = (sint16)(top + 1 + n * L - shift);
			// the credits in the player's language ("" stays "")
			display_proportional_clip_rgb((sint16)(x0 + 4), ry, translator::translate(scrolltext[row][0]), ALIGN_LEFT,
				row_colours[n], true);
			display_proportional_clip_rgb((sint16)(x0 + width - 4), ry, translator::translate(scrolltext[row][1]),
				ALIGN_RIGHT, row_colours[n], true);
		}
	}
	display_pop_clip_wh();

	scroll(dr_time(), L);
}

// The window services of the window manager: the game's requests become
// windows opened, closed, turned, saved and drawn.

#include "window_services_gui.h"

#include "../dataobj/translator.h"
#include "../display/kelgraph.h"
#include "gui_theme.h"
#include "help_frame.h"
#include "kelwin.h"
#include "kelwin_display.h"
#include "messagebox.h"
#include "tool_selector.h"


toolbar_window_t *window_services_gui_t::create_toolbar_window(const char *title, const char *help_file,
	uint32 toolbar_index, bool allow_break)
{
	return new tool_selector_t(title, help_file, toolbar_index, allow_break);
}


void window_services_gui_t::close_object_windows(obj_t *obj)
{
	close_windows_of(obj);
}


void window_services_gui_t::close_windows_of(const void *magic)
{
	destroy_win((ptrdiff_t)magic);
}


void window_services_gui_t::destroy_all_windows()
{
	destroy_all_win(true);
}


void window_services_gui_t::show_info_window(const char *text, bool timed)
{
	create_win(display_get_width() / 2 - 128, 40, new news_img(translator::translate(text)),
		timed ? wt_timed : wt_info, wmagic_none);
}


void window_services_gui_t::show_help_text(const char *text, uint32 magic)
{
	help_frame_t *frame = new help_frame_t();
	frame->set_text(text, true);
	create_win(frame, wt_info, (ptrdiff_t)magic);
}


void window_services_gui_t::show_news_window(const char *text, koord, image_id image, uint32 display_color,
	bool timed)
{
	// The news window may not take the keyboard focus from the text the user
	// is typing into.
	news_img *news = image != NO_IMAGE ? new news_img(text, image, display_color) : new news_img(text);
	create_win(news, timed ? wt_timed : wt_info, wmagic_none);
}


void window_services_gui_t::show_bankruptcy(const char *text)
{
	destroy_all_win(true);
	create_win(display_get_width() / 2 - 128, 40, new news_img(text), wt_info, wmagic_none);
}


void window_services_gui_t::show_tool_error(const char *text)
{
	create_win(new news_img(text), wt_timed, wmagic_none);
}


void window_services_gui_t::show_script_error(ptrdiff_t magic, const char *text, const char *title)
{
	help_frame_t *frame = dynamic_cast<help_frame_t *>(win_get_magic(magic));
	if(frame == nullptr) {
		frame = new help_frame_t();
		frame->set_text(text, true);
		frame->set_name(title);
		create_win(frame, wt_info, magic);
		return;
	}
	frame->set_text(text, true);
	frame->set_name(title);
}


void window_services_gui_t::show_static_tooltip(const char *text)
{
	win_set_static_tooltip(text);
}


void window_services_gui_t::rotate_windows(sint16 new_ysize)
{
	win_rotate90(new_ysize);
}


bool window_services_gui_t::rdwr_windows(loadsave_t *file)
{
	// Damage in the window section costs the windows only, and
	// rdwr_all_win reports it itself.
	rdwr_all_win(file);
	return true;
}


void window_services_gui_t::flush_windows(double cash)
{
	win_display_flush(cash);
}


bool window_services_gui_t::theme_text_color(theme_text_t which, system_color_t &colour) const
{
	switch(which) {
		case THEME_HIGHLIGHT: colour = gui_theme_t::gui_color_text_highlight; return true;
		case THEME_MINUS: colour = gui_theme_t::gui_color_text_minus; return true;
		case THEME_UNUSED: colour = gui_theme_t::gui_color_text_unused; return true;
		case THEME_TEXT: break;
	}
	colour = gui_theme_t::gui_color_text;
	return true;
}

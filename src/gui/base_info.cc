// Layout of the simple info windows: the text flows around the embedded
// component, and the window is sized to fit both.

#include "base_info.h"

#include <algorithm>

#include "../display/kelgraph_images.h"
#include "../display/kelgraph_text.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "gui_theme.h"


// Places a text and an optional component in one window and sizes the window around them; two free
// functions give the size of a small view and send a rename. The text area reads the shared buf,
// so recalc_size has to run after the text or the component changes; the constructor and
// set_embedded both end with it.
base_infowin_t::base_infowin_t(const char *title, const player_t *owner) :
	gui_frame_t(title, owner),
	textarea(&buf, (sint16)(16 * large_font_total_height)),
	embedded(nullptr)
{
	textarea.set_pos(scr_coord(gui_theme_t::gui_frame_left, gui_theme_t::gui_frame_top));
	textarea.set_width((sint16)(4 * gui_theme_t::gui_button_size.w + 3 * gui_theme_t::gui_hspace));
	add_component(&textarea);
	recalc_size();
}


void base_infowin_t::set_embedded(gui_component_t *component)
{
	if(embedded != nullptr) {
		remove_component(embedded);
	}
	embedded = component;
	if(embedded != nullptr) {
		add_component(embedded);
		// This reserve is provisional: recalc_size replaces it with one that includes the gaps.
		textarea.set_reserved_area(embedded->get_size());
	}
	else {
		textarea.set_reserved_area(scr_size(0, 0));
	}
	recalc_size();
}


void base_infowin_t::recalc_size()
{
	int w, h;
	if(embedded != nullptr) {
		const scr_size e = embedded->get_size();
		w = std::max<int>(textarea.get_size().w, 4 * gui_theme_t::gui_button_size.w + 3 * gui_theme_t::gui_hspace);
		embedded->set_pos(scr_coord((sint16)(gui_theme_t::gui_frame_left + w + gui_theme_t::gui_hspace - e.w),
		                            gui_theme_t::gui_frame_top));
		textarea.set_reserved_area(scr_size((sint16)(e.w + gui_theme_t::gui_hspace), (sint16)(e.h + gui_theme_t::gui_vspace)));
		// The reserved corner must be known before the text is wrapped, as it narrows the lines
		// beside it and so changes the height read next.
		textarea.recalc_size();
		h = std::max<int>(e.h, textarea.get_size().h);
	}
	else {
		textarea.set_reserved_area(scr_size(0, 0));
		textarea.recalc_size();
		w = textarea.get_size().w;
		h = textarea.get_size().h;
	}
	set_windowsize(scr_size((sint16)(w + gui_theme_t::gui_frame_left + gui_theme_t::gui_frame_right),
	                        (sint16)(h + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_top +
	                                 gui_theme_t::gui_frame_bottom)));
}


scr_size info_view_size()
{
	const sint16 r = base_tile_raster_width;
	// Both limits meet at a raster of 64, since 64 * 7 / 8 is 56. A raster of 128 gives 128 x 112,
	// and one of 32 gives 64 x 56.
	return scr_size(std::max<sint16>(64, r), std::max<sint16>(56, (sint16)(r * 7 / 8)));
}


void send_rename(const char *param)
{
	karte_t *welt = karte_t::world;
	tool_t *tool = welt ? create_tool(TOOL_RENAME | SIMPLE_TOOL) : nullptr;
	if(tool == nullptr) {
		return;
	}
	// The tool only points to the caller's text, which must stay valid until set_tool returns; the
	// tool itself is deleted here.
	tool->default_param = param;
	welt->set_tool(tool, welt->get_public_player());
	delete tool;
}

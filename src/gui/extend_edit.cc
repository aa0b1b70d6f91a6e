// The common layout of the map editor's placement pickers: list, previews
// and option boxes. A name too long for its field is never placed.

#include "extend_edit.h"

#include <cstdarg>
#include <cstdio>

#include "../descriptor/building_desc.h"
#include "../descriptor/ground_desc.h"
#include "../descriptor/text_desc.h"
#include "../display/kelgraph_text.h"
#include "../dataobj/translator.h"
#include "../kelevent.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "../unicode.h"
#include "../utils/palette.h"
#include "gui_theme.h"
#include "kelwin.h"


// Lays out the shared picker window and passes its events to the subclass. One list object sits
// under both tabs, so a tab change refills it with the other kind of names. Clicks arrive in
// action_triggered(), which calls the virtual fill_list() or change_item_info(); a subclass can
// answer through the preview, text and tool helpers. option_y is the running lower edge of the
// option column: the constructor sets it below the check boxes, add_rotation_row() moves it down
// and resize() puts the information pane there. A subclass that adds rows therefore has to resize
// afterwards.
const scr_coord extend_edit_gui_t::img_offsets[4] = {
	scr_coord(0, 0), scr_coord(-2, 1), scr_coord(2, 1), scr_coord(0, 2)
};


namespace {

// The width of the text column and the least width of the list column.
sint16 text_column_width()
{
	// The product is cut to whole pixels: a button 90 wide gives 202.
	return (sint16)(gui_theme_t::gui_button_size.w * 2.25);
}

} // namespace


extend_edit_gui_t::extend_edit_gui_t(const char *title, player_t *owner_par) :
	gui_frame_t(title, owner_par),
	owner(owner_par),
	info_area(&info_buf, text_column_width()),
	info_scroll(&info_cont),
	obj_list(gui_scrolled_list_t::listskin),
	list_width(0),
	option_y(0),
	show_translated(true)
{
	const sint16 BW = text_column_width();
	const sint16 BH = gui_theme_t::gui_button_size.h;
	const sint16 LS = large_font_total_height;
	const sint16 RW = base_tile_raster_width;

	// The outer previews lie half a raster to either side of the middle ones, so the diamond spans
	// two rasters. With a text column of 202, a raster of 64 gives 202 and one of 128 gives 256.
	list_width = (sint16)(2 * RW > BW ? 2 * RW : BW);

	obj_list.set_size(scr_size(list_width, (sint16)(15 * LS - 15)));
	obj_list.set_selection(-1);
	obj_list.attach_listener(this);

	name_tabs.set_pos(scr_coord(11, 5));
	name_tabs.set_size(scr_size(list_width, (sint16)(15 * LS - 1)));
	name_tabs.add_tab(&obj_list, translator::translate("Translation"));
	name_tabs.add_tab(&obj_list, translator::translate("Object"));
	name_tabs.attach_listener(this);
	add_component(&name_tabs);

	const sint16 X = (sint16)(list_width + 20);
	climates_box.init(button_t::square_state, "ignore climates", scr_coord(X, 10));
	climates_box.attach_listener(this);
	add_component(&climates_box);
	timeline_box.init(button_t::square_state, "Use timeline start year", scr_coord(X, (sint16)(10 + BH)));
	// Starts as the game's own setting; without a world the box starts off.
	timeline_box.pressed = karte_t::world && karte_t::world->get_settings().get_use_timeline();
	timeline_box.attach_listener(this);
	add_component(&timeline_box);
	obsolete_box.init(button_t::square_state, "Show obsolete", scr_coord(X, (sint16)(10 + 2 * BH)));
	obsolete_box.attach_listener(this);
	add_component(&obsolete_box);

	option_y = (sint16)(3 * BH + 14);

	info_area.set_pos(scr_coord(0, 10));
	info_cont.add_component(&info_area);
	info_cont.set_pos(scr_coord(0, 0));
	info_scroll.set_visible(true);
	add_component(&info_scroll);

	// the container draws the component added last first: previews 0 to 3
	// are drawn back to front
	for(int i = 3; i >= 0; i--) {
		preview[i].set_image(NO_IMAGE);
		add_component(&preview[i]);
	}

	// The front preview starts half a raster below the rear one and is one raster high, hence the
	// three halves. The 49 is the 29 pixels between the 15 lines and the previews, plus 20 below
	// them.
	set_min_windowsize(scr_size((sint16)(list_width + BW + 30),
		(sint16)(gui_theme_t::gui_titlebar_height + 15 * LS + RW * 3 / 2 + 49)));
	set_resizemode(diagonal_resize);
	// A virtual call in a constructor runs this class's own resize(), so a subclass's override is
	// not reached here.
	resize(scr_coord(0, 0));
}


extend_edit_gui_t::~extend_edit_gui_t()
{
	obj_list.clear_elements();
}


void extend_edit_gui_t::resize(scr_coord delta)
{
	gui_frame_t::resize(delta);
	// At the minimum width this is the text column plus 10, and the text gets the column less 10:
	// 212 and 192 for a column of 202.
	const sint16 W = (sint16)(get_windowsize().w - 20 - list_width);
	info_area.set_width((sint16)(W - 20));
	// The width is set first, because the height follows from how the text wraps in it.
	info_area.recalc_size();
	info_cont.set_size(scr_size(info_area.get_size().w, (sint16)(info_area.get_size().h + 20)));
	info_scroll.set_size(scr_size(W, (sint16)(get_windowsize().h - 16 - option_y)));
	info_scroll.set_pos(scr_coord((sint16)(list_width + 20), option_y));

	const sint16 RW = base_tile_raster_width;
	const sint16 LS = large_font_total_height;
	for(int i = 0; i < 4; i++) {
		// With a raster of 64 and a list 202 wide, the rear and front previews are at x 79, the
		// left one at 47 and the right one at 111.
		preview[i].set_pos(scr_coord((sint16)((list_width - RW) / 2 + 10 + img_offsets[i].x * (RW / 4)),
			(sint16)(15 * LS + 29 + img_offsets[i].y * (RW / 4))));
	}
}


bool extend_edit_gui_t::infowin_event(const event_t *ev)
{
	// The subclass hears of the closing first, as a selection of no entry, and can take its tool
	// back while the window still exists.
	if(ev->ev_class == EV_WINDOW && ev->ev_code == WIN_CLOSE) {
		change_item_info(-1);
	}
	return gui_frame_t::infowin_event(ev);
}


bool extend_edit_gui_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	if(comp == &name_tabs) {
		sint32 tab = name_tabs.get_active_tab_index();
		const sint32 last = (sint32)name_tabs.get_count() - 1;
		if(tab > last) {
			tab = last;
		}
		// The comparison with show_translated keeps a click on the open tab from rebuilding the
		// list.
		if(tab == 1 && show_translated) {
			show_translated = false;
			fill_list(false);
		}
		else if(tab == 0 && !show_translated) {
			show_translated = true;
			fill_list(true);
		}
	}
	else if(comp == &obj_list) {
		change_item_info(obj_list.get_selection());
	}
	else if(comp == &obsolete_box || comp == &climates_box || comp == &timeline_box) {
		// comp is one of the three boxes here, so the cast holds. The box is flipped before
		// fill_list(), so that a filter reading it sees the new state.
		button_t *box = static_cast<button_t *>(comp);
		box->pressed = !box->pressed;
		fill_list(show_translated);
	}
	return true;
}


void extend_edit_gui_t::info_changed()
{
	// Call this after a change of info_buf. The width stays as resize() set it.
	info_area.recalc_size();
	info_cont.set_size(scr_size(info_area.get_size().w, (sint16)(info_area.get_size().h + 20)));
}


void extend_edit_gui_t::clear_previews()
{
	for(gui_image_t &p : preview) {
		p.set_image(NO_IMAGE);
	}
}


namespace {

image_id first_background(const building_desc_t *desc, uint8 layout, sint16 x, sint16 y)
{
	// A place without a tile in this layout leaves its preview empty.
	const building_tile_desc_t *tile = desc->get_tile(layout, x, y);
	return tile ? tile->get_background(0, 0, 0) : NO_IMAGE;
}

} // namespace


void extend_edit_gui_t::show_building_previews(const building_desc_t *desc, uint8 layout)
{
	clear_previews();
	if(desc == nullptr) {
		return;
	}
	const koord size = desc->get_size(layout);
	if(size.x == 1 && size.y == 1) {
		preview[3].set_image(first_background(desc, layout, 0, 0));
	}
	else if(size.x == 1) {
		// A step in y leads from the right place to the front one and a step in x from the left
		// place to the front one, as in the full diamond below. Of a longer row the first two
		// tiles appear.
		preview[2].set_image(first_background(desc, layout, 0, 0));
		preview[3].set_image(first_background(desc, layout, 0, 1));
	}
	else if(size.y == 1) {
		preview[1].set_image(first_background(desc, layout, 0, 0));
		preview[3].set_image(first_background(desc, layout, 1, 0));
	}
	else {
		preview[0].set_image(first_background(desc, layout, 0, 0));
		preview[1].set_image(first_background(desc, layout, 0, 1));
		preview[2].set_image(first_background(desc, layout, 1, 0));
		preview[3].set_image(first_background(desc, layout, 1, 1));
	}
}


bool extend_edit_gui_t::format_param(char *buf, size_t size, const char *format, ...)
{
	va_list args;
	va_start(args, format);
	const int n = vsnprintf(buf, size, format, args);
	va_end(args);
	// vsnprintf() returns the length of the whole text without its closing zero, so a length equal
	// to size was cut too: 16 bytes hold 15 characters. buf needs at least one byte, as a failure
	// empties it.
	if(n < 0 || (size_t)n >= size) {
		buf[0] = 0;
		dbg->warning("extend_edit_gui_t::format_param()", "object name too long for the build tool");
		return false;
	}
	return true;
}


void extend_edit_gui_t::select_tool(tool_t *tool, const char *param)
{
	if(param == nullptr) {
		// the text did not fit: the tool must not place what a cut name
		// happens to name
		tool->default_param = nullptr;
		// Another tool that the player has picked meanwhile stays selected.
		if(is_own_tool(tool)) {
			select_query_tool();
		}
		return;
	}
	// The parameter is set before set_tool(), so that the tool starts with the new object's name.
	// Without a world or an owner no tool is selected.
	tool->default_param = param;
	if(karte_t::world && owner) {
		karte_t::world->set_tool(tool, owner);
	}
}


bool extend_edit_gui_t::is_own_tool(const tool_t *tool) const
{
	return karte_t::world && owner && karte_t::world->get_tool(owner->get_player_nr()) == tool;
}


void extend_edit_gui_t::select_query_tool()
{
	// The table may be too short or have no entry here; the current tool then stays.
	if(karte_t::world && owner && TOOL_QUERY < tool_t::general_tool.get_count() && tool_t::general_tool[TOOL_QUERY]) {
		karte_t::world->set_tool(tool_t::general_tool[TOOL_QUERY], owner);
	}
}


void extend_edit_gui_t::cut_label(char (&dst)[16], const char *text)
{
	// dst is a reference to the array, so sizeof gives 16 and not the size of a pointer.
	utf8_copy_cut(dst, text ? text : "", sizeof(dst));
}


const char *extend_edit_gui_t::author_text(const obj_desc_t *desc)
{
	const text_desc_t *t = desc ? desc->get_child<text_desc_t>(1) : nullptr;
	return t && t->get_text() && *t->get_text() ? t->get_text() : nullptr;
}


void extend_edit_gui_t::append_climates(uint32 climate_bits, const char *none)
{
	info_buf.append(translator::translate("allowed climates:\n"));
	// Bits above the lowest eight do not count: 0x100 gives the `none` line, while 0x05 lists
	// climates 0 and 2.
	if((climate_bits & 0xFF) == 0) {
		info_buf.append(translator::translate(none));
		info_buf.append("\n");
		return;
	}
	for(int cl = 0; cl < 8; cl++) {
		if(climate_bits & (1u << cl)) {
			info_buf.append(" - ");
			const char *name = ground_desc_t::get_climate_name_from_bit((climate)cl);
			info_buf.append(translator::translate(name ? name : "?"));
			info_buf.append("\n");
		}
	}
}


void extend_edit_gui_t::append_author(const obj_desc_t *desc)
{
	if(const char *author = author_text(desc)) {
		info_buf.append("\n");
		// The translation serves as the format, so it has to keep its one %s.
		info_buf.printf(translator::translate("Constructed by %s"), author);
		info_buf.append("\n");
	}
}


void extend_edit_gui_t::add_rotation_row(gui_label_t &title, button_t &left, button_t &right, gui_label_t &label,
	const char *text, sint16 gap)
{
	const sint16 H = (sint16)(text_column_width() / 2);
	// With buttons 14 high option_y starts at 56, so the first row lies at 52 and the next at 66.
	const sint16 y = (sint16)(option_y - 4);
	title.set_pos(scr_coord((sint16)(list_width + 20), y));
	add_component(&title);
	left.init(button_t::repeat_arrow_left, nullptr, scr_coord((sint16)(list_width + H + 4), y));
	left.attach_listener(this);
	add_component(&left);
	right.init(button_t::repeat_arrow_right, nullptr, scr_coord((sint16)(list_width + H + gap), y));
	right.attach_listener(this);
	add_component(&right);
	// The arrows are set up first because their places and size are read here. `gap` has to exceed
	// 4 plus the arrow's width, or no room is left for the label.
	const sint16 label_x = (sint16)(left.get_pos().x + left.get_size().w);
	label.set_text_pointer(text, false);
	label.set_pos(scr_coord(label_x, (sint16)(left.get_pos().y + (left.get_size().h - large_font_total_height) / 2)));
	label.set_size(scr_size((sint16)(right.get_pos().x - label_x), large_font_total_height));
	add_component(&label);
	option_y = (sint16)(option_y + gui_theme_t::gui_button_size.h);
}

// The GUI theme: the default sizes and colours, the theme files and the
// skin images of the stretched frames and gadgets.

#include "gui_theme.h"

#include <cstring>
#include <string>

#include "../dataobj/environment.h"
#include "../dataobj/tabfile.h"
#include "../descriptor/image.h"
#include "../descriptor/reader/obj_reader.h"
#include "../descriptor/skin_desc.h"
#include "../display/kelgraph_colors.h"
#include "../display/kelgraph_text.h"
#include "../kelmenu.h"
#include "../kelskin.h"
#include "../kelsys.h"
#include "../utils/log.h"
#include "components/gui_tab_panel.h"

scr_size gui_theme_t::gui_button_size;
scr_size gui_theme_t::gui_color_button_size;
scr_coord gui_theme_t::gui_button_text_offset;
scr_coord gui_theme_t::gui_color_button_text_offset;
scr_coord gui_theme_t::gui_button_text_offset_right;
scr_coord gui_theme_t::gui_color_button_text_offset_right;
scr_size gui_theme_t::gui_divider_size;
scr_size gui_theme_t::gui_checkbox_size;
scr_size gui_theme_t::gui_pos_button_size;
scr_size gui_theme_t::gui_arrow_left_size;
scr_size gui_theme_t::gui_arrow_right_size;
scr_size gui_theme_t::gui_arrow_up_size;
scr_size gui_theme_t::gui_arrow_down_size;
scr_size gui_theme_t::gui_scrollbar_size;
scr_size gui_theme_t::gui_min_scrollbar_size;
scr_size gui_theme_t::gui_label_size;
scr_size gui_theme_t::gui_edit_size;
scr_size gui_theme_t::gui_gadget_size;
scr_size gui_theme_t::gui_indicator_size;
scr_coord gui_theme_t::gui_focus_offset;

sint16 gui_theme_t::gui_titlebar_height;
sint16 gui_theme_t::gui_frame_left;
sint16 gui_theme_t::gui_frame_top;
sint16 gui_theme_t::gui_frame_right;
sint16 gui_theme_t::gui_frame_bottom;
sint16 gui_theme_t::gui_hspace;
sint16 gui_theme_t::gui_vspace;
bool gui_theme_t::gui_drop_shadows;

system_color_t gui_theme_t::gui_color_text;
system_color_t gui_theme_t::gui_color_text_highlight;
system_color_t gui_theme_t::gui_color_text_shadow;
system_color_t gui_theme_t::gui_color_text_title;
system_color_t gui_theme_t::gui_color_text_strong;
system_color_t gui_theme_t::gui_color_text_minus;
system_color_t gui_theme_t::gui_color_text_plus;
system_color_t gui_theme_t::gui_color_text_unused;
system_color_t gui_theme_t::gui_color_edit_text;
system_color_t gui_theme_t::gui_color_edit_text_selected;
system_color_t gui_theme_t::gui_color_edit_text_disabled;
system_color_t gui_theme_t::gui_color_edit_background_selected;
system_color_t gui_theme_t::gui_color_edit_beam;
system_color_t gui_theme_t::gui_color_chart_background;
system_color_t gui_theme_t::gui_color_chart_lines_zero;
system_color_t gui_theme_t::gui_color_chart_lines_odd;
system_color_t gui_theme_t::gui_color_chart_lines_even;
system_color_t gui_theme_t::gui_color_list_text_selected_focus;
system_color_t gui_theme_t::gui_color_list_text_selected_nofocus;
system_color_t gui_theme_t::gui_color_list_background_selected_f;
system_color_t gui_theme_t::gui_color_list_background_selected_nf;
system_color_t gui_theme_t::gui_color_button_text;
system_color_t gui_theme_t::gui_color_button_text_disabled;
system_color_t gui_theme_t::gui_color_button_text_selected;
system_color_t gui_theme_t::gui_color_colored_button_text;
system_color_t gui_theme_t::gui_color_colored_button_text_selected;
system_color_t gui_theme_t::gui_color_checkbox_text;
system_color_t gui_theme_t::gui_color_checkbox_text_disabled;
system_color_t gui_theme_t::gui_color_ticker_background;
system_color_t gui_theme_t::gui_color_ticker_divider;
system_color_t gui_theme_t::gui_color_statusbar_text;
system_color_t gui_theme_t::gui_color_statusbar_background;
system_color_t gui_theme_t::gui_color_statusbar_divider;
system_color_t gui_theme_t::gui_highlight_color;
system_color_t gui_theme_t::gui_shadow_color;

stretch_map_t gui_theme_t::button_tiles[3];
stretch_map_t gui_theme_t::button_color_tiles[2];
stretch_map_t gui_theme_t::round_button_tiles[3];
stretch_map_t gui_theme_t::h_scroll_back_tiles;
stretch_map_t gui_theme_t::h_scroll_knob_tiles;
stretch_map_t gui_theme_t::v_scroll_back_tiles;
stretch_map_t gui_theme_t::v_scroll_knob_tiles;
stretch_map_t gui_theme_t::divider;
stretch_map_t gui_theme_t::editfield;
stretch_map_t gui_theme_t::listbox;
stretch_map_t gui_theme_t::windowback;

image_id gui_theme_t::arrow_button_left_img[3];
image_id gui_theme_t::arrow_button_right_img[3];
image_id gui_theme_t::arrow_button_up_img[3];
image_id gui_theme_t::arrow_button_down_img[3];
image_id gui_theme_t::check_button_img[3];
image_id gui_theme_t::pos_button_img[3];

namespace {

void clear_set(stretch_map_t &set)
{
	for(int i = 0; i < 3; i++) {
		for(int j = 0; j < 3; j++) {
			set[i][j] = NO_IMAGE;
		}
	}
}

void clear_triple(image_id (&imgs)[3])
{
	for(image_id &img : imgs) {
		img = NO_IMAGE;
	}
}

void default_sizes()
{
	const sint16 th = large_font_total_height;
	gui_theme_t::gui_button_size = scr_size(92, 14);
	gui_theme_t::gui_color_button_size = scr_size(92, 16);
	gui_theme_t::gui_button_text_offset = scr_coord(0, 0);
	gui_theme_t::gui_color_button_text_offset = scr_coord(0, 0);
	gui_theme_t::gui_button_text_offset_right = scr_coord(0, 0);
	gui_theme_t::gui_color_button_text_offset_right = scr_coord(0, 0);
	gui_theme_t::gui_divider_size = scr_size(92, 8);
	gui_theme_t::gui_checkbox_size = scr_size(10, 10);
	gui_theme_t::gui_pos_button_size = scr_size(14, th);
	gui_theme_t::gui_arrow_left_size = scr_size(14, 14);
	gui_theme_t::gui_arrow_right_size = scr_size(14, 14);
	gui_theme_t::gui_arrow_up_size = scr_size(14, 14);
	gui_theme_t::gui_arrow_down_size = scr_size(14, 14);
	gui_theme_t::gui_scrollbar_size = scr_size(14, 14);
	gui_theme_t::gui_min_scrollbar_size = scr_size(3, 3);
	gui_theme_t::gui_label_size = scr_size(92, th);
	gui_theme_t::gui_edit_size = scr_size(92, (sint16)(th + 2 > 14 ? th + 2 : 14));
	gui_theme_t::gui_gadget_size = scr_size(16, 16);
	gui_theme_t::gui_indicator_size = scr_size(20, 4);
	gui_theme_t::gui_focus_offset = scr_coord(1, 1);

	gui_theme_t::gui_titlebar_height = 16;
	gui_theme_t::gui_frame_left = 10;
	gui_theme_t::gui_frame_top = 10;
	gui_theme_t::gui_frame_right = 10;
	gui_theme_t::gui_frame_bottom = 10;
	gui_theme_t::gui_hspace = 4;
	gui_theme_t::gui_vspace = 4;
	gui_theme_t::gui_drop_shadows = false;
}

// Until a skin pak is read, nothing is drawn from images, and the sizes
// are the built-in ones.
struct theme_start_t
{
	theme_start_t()
	{
		for(stretch_map_t &set : gui_theme_t::button_tiles) clear_set(set);
		for(stretch_map_t &set : gui_theme_t::button_color_tiles) clear_set(set);
		for(stretch_map_t &set : gui_theme_t::round_button_tiles) clear_set(set);
		for(stretch_map_t *set : { &gui_theme_t::h_scroll_back_tiles, &gui_theme_t::h_scroll_knob_tiles,
		                           &gui_theme_t::v_scroll_back_tiles, &gui_theme_t::v_scroll_knob_tiles,
		                           &gui_theme_t::divider, &gui_theme_t::editfield, &gui_theme_t::listbox,
		                           &gui_theme_t::windowback }) {
			clear_set(*set);
		}
		clear_triple(gui_theme_t::arrow_button_left_img);
		clear_triple(gui_theme_t::arrow_button_right_img);
		clear_triple(gui_theme_t::arrow_button_up_img);
		clear_triple(gui_theme_t::arrow_button_down_img);
		clear_triple(gui_theme_t::check_button_img);
		clear_triple(gui_theme_t::pos_button_img);
		// The colours come from the renderer's colour map, which another
		// file fills at start: they are set when a theme is read.
		default_sizes();
	}
} theme_start;


// Image k of a skin, or no image.
image_id skin_image(const skin_desc_t *skin, uint16 k)
{
	return skin->get_image_id(k);
}

// Nine consecutive images from k0, row by row from the top left.
void fill_set(stretch_map_t &set, const skin_desc_t *skin, uint16 k0)
{
	for(uint16 n = 0; n < 9; n++) {
		set[n % 3][n / 3] = skin_image(skin, (uint16)(k0 + n));
	}
}

void fill_triple(image_id (&imgs)[3], const skin_desc_t *skin, uint16 k0)
{
	for(uint16 n = 0; n < 3; n++) {
		imgs[n] = skin_image(skin, (uint16)(k0 + n));
	}
}

// The size of an image in the sense of init_size_from_image; 0 for none.
scr_size image_size(const skin_desc_t *skin, uint16 k)
{
	scr_size s(0, 0);
	gui_theme_t::init_size_from_image(skin->get_image(k), s);
	return s;
}

sint16 at_least(sint16 v, int minimum)
{
	return v < minimum ? (sint16)minimum : v;
}

sint16 read_int(tabfileobj_t &contents, const char *key, sint16 def)
{
	return (sint16)contents.get_int(key, def);
}

bool read_bool(tabfileobj_t &contents, const char *key, bool def)
{
	return contents.get_int(key, def ? 1 : 0) != 0;
}

void read_color(tabfileobj_t &contents, const char *key, system_color_t &colour)
{
	colour = contents.get_color(key, colour);
}

void read_env_color(tabfileobj_t &contents, const char *key, system_color_t &colour, uint32 &rgb)
{
	colour = contents.get_color(key, colour, &rgb);
}

// "a,b,c": the offset (a, b) and the right offset (c, 0); fewer than three
// numbers change nothing.
void read_text_offsets(tabfileobj_t &contents, const char *key, scr_coord &offset, scr_coord &offset_right)
{
	sint32 *ints = contents.get_ints(key);
	if(ints[0] >= 3) {
		offset = scr_coord((sint16)ints[1], (sint16)ints[2]);
		offset_right = scr_coord((sint16)ints[3], 0);
	}
	delete[] ints;
}

} // namespace


void gui_theme_t::init_size_from_image(const image_t *image, scr_size &k)
{
	if(image != nullptr) {
		k = scr_size((sint16)(image->x + image->w), (sint16)(image->y + image->h));
	}
}


void gui_theme_t::init_gui_defaults()
{
	default_sizes();

	const system_color_t *c = specialcolormap_all_day;
	gui_color_text = c[240];
	gui_color_text_shadow = c[240];
	gui_color_text_plus = c[240];
	gui_color_button_text = c[240];
	gui_color_button_text_selected = c[240];
	gui_color_colored_button_text = c[240];
	gui_color_colored_button_text_selected = c[240];
	gui_color_checkbox_text = c[240];
	gui_color_ticker_divider = c[240];
	gui_color_statusbar_text = c[240];
	gui_color_text_highlight = c[215];
	gui_color_edit_text = c[215];
	gui_color_edit_beam = c[215];
	gui_color_chart_lines_odd = c[215];
	gui_color_list_text_selected_focus = c[215];
	gui_color_text_title = c[207];
	gui_color_text_strong = c[131];
	gui_color_text_minus = c[131];
	gui_color_text_unused = c[171];
	gui_color_edit_text_selected = c[213];
	gui_color_edit_text_disabled = c[212];
	gui_color_edit_background_selected = c[210];
	gui_color_chart_background = c[230];
	gui_color_statusbar_background = c[230];
	gui_color_chart_lines_zero = c[233];
	gui_color_statusbar_divider = c[233];
	gui_highlight_color = c[233];
	gui_color_chart_lines_even = c[229];
	gui_color_button_text_disabled = c[229];
	gui_color_checkbox_text_disabled = c[229];
	gui_shadow_color = c[229];
	gui_color_list_text_selected_nofocus = c[232];
	gui_color_list_background_selected_f = c[147];
	gui_color_list_background_selected_nf = c[103];
	gui_color_ticker_background = c[231];
}


void gui_theme_t::init_gui_from_images()
{
	// The GUI is drawn from these; a skin pak without one of them belongs
	// to no theme.
	for(const skin_desc_t *skin : { skinverwaltung_t::divider, skinverwaltung_t::posbutton, skinverwaltung_t::check_button,
	                                skinverwaltung_t::button, skinverwaltung_t::round_button, skinverwaltung_t::editfield,
	                                skinverwaltung_t::listbox, skinverwaltung_t::back, skinverwaltung_t::scrollbar,
	                                skinverwaltung_t::gadget }) {
		if(skin == nullptr) {
			dbg->fatal("gui_theme_t::init_gui_themes", "Wrong theme loaded");
		}
	}
	const sint16 th = large_font_total_height;

	const skin_desc_t *pos = skinverwaltung_t::posbutton;
	fill_triple(pos_button_img, pos, 0);
	init_size_from_image(pos->get_image(0), gui_pos_button_size);
	const skin_desc_t *check = skinverwaltung_t::check_button;
	fill_triple(check_button_img, check, 0);
	init_size_from_image(check->get_image(0), gui_checkbox_size);

	for(uint16 s = 0; s < 3; s++) {
		fill_set(button_tiles[s], skinverwaltung_t::button, (uint16)(9 * s));
		fill_set(round_button_tiles[s], skinverwaltung_t::round_button, (uint16)(9 * s));
	}
	for(uint16 s = 0; s < 2; s++) {
		fill_set(button_color_tiles[s], skinverwaltung_t::button, (uint16)(27 + 9 * s));
	}

	fill_set(editfield, skinverwaltung_t::editfield, 0);
	fill_set(listbox, skinverwaltung_t::listbox, 0);
	fill_set(windowback, skinverwaltung_t::back, 0);

	const skin_desc_t *div = skinverwaltung_t::divider;
	clear_set(divider);
	for(uint16 n = 0; n < 3; n++) {
		divider[n][0] = skin_image(div, n);
	}
	if(div->get_count() >= 2) {
		init_size_from_image(div->get_image(1), gui_divider_size);
	}

	const skin_desc_t *sb = skinverwaltung_t::scrollbar;
	fill_triple(arrow_button_left_img, sb, 0);
	fill_triple(arrow_button_right_img, sb, 3);
	fill_triple(arrow_button_up_img, sb, 12);
	fill_triple(arrow_button_down_img, sb, 15);
	clear_set(h_scroll_back_tiles);
	clear_set(h_scroll_knob_tiles);
	clear_set(v_scroll_back_tiles);
	clear_set(v_scroll_knob_tiles);
	for(uint16 n = 0; n < 3; n++) {
		h_scroll_back_tiles[n][0] = skin_image(sb, (uint16)(6 + n));
		h_scroll_knob_tiles[n][0] = skin_image(sb, (uint16)(9 + n));
		v_scroll_back_tiles[0][n] = skin_image(sb, (uint16)(18 + n));
		v_scroll_knob_tiles[0][n] = skin_image(sb, (uint16)(21 + n));
	}
	init_size_from_image(sb->get_image(0), gui_arrow_left_size);
	init_size_from_image(sb->get_image(3), gui_arrow_right_size);
	init_size_from_image(sb->get_image(12), gui_arrow_up_size);
	init_size_from_image(sb->get_image(15), gui_arrow_down_size);
	if(!(gui_arrow_left_size == gui_arrow_right_size)) {
		dbg->warning("gui_theme_t::themes_init()", "Size of left and right arrows differ");
	}
	if(!(gui_arrow_up_size == gui_arrow_down_size)) {
		dbg->warning("gui_theme_t::themes_init()", "Size of up and down arrows differ");
	}
	sint16 edit_h = at_least(gui_arrow_left_size.h, th + 2);
	edit_h = at_least(gui_arrow_right_size.h, edit_h);
	gui_edit_size = scr_size(92, edit_h);

	const scr_size s7 = image_size(sb, 7), s10 = image_size(sb, 10), s19 = image_size(sb, 19), s22 = image_size(sb, 22);
	gui_scrollbar_size = scr_size(s19.w > s22.w ? s19.w : s22.w, s7.h > s10.h ? s7.h : s10.h);
	gui_min_scrollbar_size = scr_size((sint16)(image_size(sb, 9).w + image_size(sb, 11).w),
	                                  (sint16)(image_size(sb, 21).h + image_size(sb, 23).h));

	init_size_from_image(skinverwaltung_t::gadget->get_image(0), gui_gadget_size);
}


bool gui_theme_t::themes_init(const char *file_name, bool init_font)
{
	tabfile_t themesconf;
	if(!themesconf.open(file_name)) {
		dbg->warning("kelwin themes_init()", "Can't read themes from %s", file_name);
		return false;
	}

	init_gui_defaults();
	tabfileobj_t contents;
	themesconf.read(contents);

	contents.get("name");

	const sint32 font_size = contents.get_int("font_size", env_t::fontsize);
	if(init_font && (font_size & 0xFF) != 0 && font_size != large_font_total_height) {
		if(display_load_font(env_t::fontname.c_str()) != 0) {
			env_t::fontsize = (uint8)font_size;
		}
	}

	const char *skin_pak = contents.get("themeimages");
	if(skin_pak[0] != 0) {
		// the pak is named relative to the theme's folder
		const std::string name(file_name);
		size_t cut = name.rfind('/');
		if(cut == std::string::npos) {
			cut = name.rfind('\\');
		}
		char previous[1024];
		const bool restore = dr_getcwd(previous, sizeof(previous)) != nullptr;
		if(cut != std::string::npos) {
			dr_chdir(name.substr(0, cut).c_str());
		}
		obj_reader_t::read_file(skin_pak);
		init_gui_from_images();
		if(restore) {
			dr_chdir(previous);
		}
	}

	gui_titlebar_height = read_int(contents, "gui_titlebar_height", gui_titlebar_height);
	gui_frame_left = read_int(contents, "gui_frame_left", gui_frame_left);
	gui_frame_top = read_int(contents, "gui_frame_top", gui_frame_top);
	gui_frame_right = read_int(contents, "gui_frame_right", gui_frame_right);
	gui_frame_bottom = read_int(contents, "gui_frame_bottom", gui_frame_bottom);
	gui_hspace = read_int(contents, "gui_hspace", gui_hspace);
	gui_vspace = read_int(contents, "gui_vspace", gui_vspace);
	gui_divider_size.h = read_int(contents, "gui_divider_vsize", (sint16)(gui_divider_size.h + 2 * gui_vspace));
	gui_button_size.w = read_int(contents, "gui_button_width", gui_button_size.w);
	gui_button_size.h = read_int(contents, "gui_button_height", gui_button_size.h);
	gui_edit_size.h = read_int(contents, "gui_edit_height", gui_edit_size.h);
	gui_checkbox_size.w = read_int(contents, "gui_checkbox_width", gui_checkbox_size.w);
	gui_checkbox_size.h = read_int(contents, "gui_checkbox_height", gui_checkbox_size.h);

	// text must fit into the title bar, the buttons and the edit fields
	const sint16 th = large_font_total_height;
	gui_titlebar_height = at_least(gui_titlebar_height, th + 2);
	gui_button_size.h = at_least(gui_button_size.h, th + 2);
	gui_edit_size.h = at_least(gui_edit_size.h, th + 2);

	gui_arrow_left_size.w = read_int(contents, "gui_horizontal_arrow_width", gui_arrow_left_size.w);
	gui_arrow_left_size.h = read_int(contents, "gui_horizontal_arrow_height", gui_arrow_left_size.h);
	gui_arrow_right_size = gui_arrow_left_size;
	gui_arrow_up_size.w = read_int(contents, "gui_vertical_arrow_width", gui_arrow_up_size.w);
	gui_arrow_up_size.h = read_int(contents, "gui_vertical_arrow_height", gui_arrow_up_size.h);
	gui_arrow_down_size = gui_arrow_up_size;
	gui_scrollbar_size.w = at_least(read_int(contents, "gui_scrollbar_width", gui_scrollbar_size.w), gui_min_scrollbar_size.w);
	gui_scrollbar_size.h = at_least(read_int(contents, "gui_scrollbar_height", gui_scrollbar_size.h), gui_min_scrollbar_size.h);
	gui_pos_button_size.w = read_int(contents, "gui_posbutton_width", gui_pos_button_size.w);
	gui_pos_button_size.h = read_int(contents, "gui_posbutton_height", gui_pos_button_size.h);

	read_text_offsets(contents, "gui_color_button_text_offset", gui_color_button_text_offset,
	                  gui_color_button_text_offset_right);
	read_text_offsets(contents, "gui_button_text_offset", gui_button_text_offset, gui_button_text_offset_right);

	const sint16 icon = read_int(contents, "icon_width", env_t::iconsize.w);
	env_t::iconsize = scr_size(icon, icon);

	read_color(contents, "gui_color_text", gui_color_text);
	read_color(contents, "gui_color_text_highlight", gui_color_text_highlight);
	read_color(contents, "gui_color_text_shadow", gui_color_text_shadow);
	read_color(contents, "gui_color_text_title", gui_color_text_title);
	read_color(contents, "gui_color_text_strong", gui_color_text_strong);
	read_color(contents, "gui_color_text_minus", gui_color_text_minus);
	read_color(contents, "gui_color_text_plus", gui_color_text_plus);
	read_color(contents, "gui_color_text_unused", gui_color_text_unused);
	read_color(contents, "gui_color_edit_text", gui_color_edit_text);
	read_color(contents, "gui_color_edit_text_selected", gui_color_edit_text_selected);
	read_color(contents, "gui_color_edit_text_disabled", gui_color_edit_text_disabled);
	read_color(contents, "gui_color_edit_background_selected", gui_color_edit_background_selected);
	read_color(contents, "gui_color_edit_beam", gui_color_edit_beam);
	read_color(contents, "gui_color_chart_background", gui_color_chart_background);
	read_color(contents, "gui_color_chart_lines_zero", gui_color_chart_lines_zero);
	read_color(contents, "gui_color_chart_lines_odd", gui_color_chart_lines_odd);
	read_color(contents, "gui_color_chart_lines_even", gui_color_chart_lines_even);
	read_color(contents, "gui_color_list_text_selected_focus", gui_color_list_text_selected_focus);
	read_color(contents, "gui_color_list_text_selected_nofocus", gui_color_list_text_selected_nofocus);
	read_color(contents, "gui_color_list_background_selected_focus", gui_color_list_background_selected_f);
	read_color(contents, "gui_color_list_background_selected_nofocus", gui_color_list_background_selected_nf);
	read_color(contents, "gui_color_button_text", gui_color_button_text);
	read_color(contents, "gui_color_button_text_disabled", gui_color_button_text_disabled);
	read_color(contents, "gui_color_button_text_selected", gui_color_button_text_selected);
	read_color(contents, "gui_color_colored_button_text", gui_color_colored_button_text);
	read_color(contents, "gui_color_colored_button_text_selected", gui_color_colored_button_text_selected);
	read_color(contents, "gui_color_checkbox_text", gui_color_checkbox_text);
	read_color(contents, "gui_color_checkbox_text_disabled", gui_color_checkbox_text_disabled);
	read_color(contents, "gui_color_ticker_background", gui_color_ticker_background);
	read_color(contents, "gui_color_ticker_divider", gui_color_ticker_divider);
	read_color(contents, "gui_color_statusbar_text", gui_color_statusbar_text);
	read_color(contents, "gui_color_statusbar_background", gui_color_statusbar_background);
	read_color(contents, "gui_color_statusbar_divider", gui_color_statusbar_divider);
	read_color(contents, "gui_highlight_color", gui_highlight_color);
	read_color(contents, "gui_shadow_color", gui_shadow_color);

	gui_indicator_size = contents.get_scr_size("gui_indicator_size", gui_indicator_size);
	gui_tab_panel_t::header_vsize = read_int(contents, "gui_tab_header_vsize", gui_tab_panel_t::header_vsize);

	env_t::window_buttons_right = read_bool(contents, "window_buttons_right", env_t::window_buttons_right);
	env_t::left_to_right_graphs = read_bool(contents, "left_to_right_graphs", env_t::left_to_right_graphs);
	env_t::window_frame_active = read_bool(contents, "window_frame_active", env_t::window_frame_active);
	env_t::second_open_closes_win = read_bool(contents, "second_open_closes_win", env_t::second_open_closes_win);
	env_t::remember_window_positions =
		read_bool(contents, "remember_window_positions", env_t::remember_window_positions);
	env_t::window_snap_distance = read_int(contents, "window_snap_distance", env_t::window_snap_distance);
	gui_drop_shadows = read_bool(contents, "gui_drop_shadows", gui_drop_shadows);
	env_t::bottom_window_darkness =
		(uint8)contents.get_int("bottom_window_darkness", env_t::bottom_window_darkness);

	read_env_color(contents, "default_window_title_color", env_t::default_window_title_color,
	               env_t::default_window_title_color_rgb);
	read_env_color(contents, "front_window_text_color", env_t::front_window_text_color,
	               env_t::front_window_text_color_rgb);
	read_env_color(contents, "bottom_window_text_color", env_t::bottom_window_text_color,
	               env_t::bottom_window_text_color_rgb);
	read_env_color(contents, "cursor_overlay_color", env_t::cursor_overlay_color, env_t::cursor_overlay_color_rgb);
	read_env_color(contents, "tooltip_background_color", env_t::tooltip_color, env_t::tooltip_color_rgb);
	read_env_color(contents, "tooltip_text_color", env_t::tooltip_textcolor, env_t::tooltip_textcolor_rgb);

	env_t::show_tooltips = read_bool(contents, "show_tooltips", env_t::show_tooltips);
	env_t::tooltip_delay = (uint32)contents.get_int("tooltip_delay", (sint32)env_t::tooltip_delay);
	env_t::tooltip_duration = (uint32)contents.get_int("tooltip_duration", (sint32)env_t::tooltip_duration);
	env_t::toolbar_max_width = (uint8)contents.get_int("toolbar_max_width", env_t::toolbar_max_width);
	env_t::toolbar_max_height = (uint8)contents.get_int("toolbar_max_height", env_t::toolbar_max_height);

	// the toolbars' icon sizes follow the theme
	if(toolbar_last_used_t::last_used_tools) {
		tool_t::update_toolbars();
	}

	env_t::default_theme = file_name;
	return true;
}

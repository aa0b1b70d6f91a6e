#ifndef GUI_GUI_THEME_H
#define GUI_GUI_THEME_H

// Every size, spacing, colour and skin image the GUI uses. A theme is a
// configuration file in the "themes" folder, optionally naming a skin pak
// whose images give the stretched frames, arrows, check boxes and gadgets
// and, through their sizes, most of the element sizes. The window manager
// and the components read these values every time they lay out or draw.

#include "../display/kelgraph_draw.h"
#include "../display/scr_coord.h"
#include "../keltypes.h"

class image_t;


class gui_theme_t
{
public:
	gui_theme_t() = delete;

	static scr_size gui_button_size;
	static scr_size gui_color_button_size;
	static scr_coord gui_button_text_offset;
	static scr_coord gui_color_button_text_offset;
	static scr_coord gui_button_text_offset_right;
	static scr_coord gui_color_button_text_offset_right;
	static scr_size gui_divider_size;
	static scr_size gui_checkbox_size;
	static scr_size gui_pos_button_size;
	static scr_size gui_arrow_left_size;
	static scr_size gui_arrow_right_size;
	static scr_size gui_arrow_up_size;
	static scr_size gui_arrow_down_size;
	static scr_size gui_scrollbar_size;
	static scr_size gui_min_scrollbar_size;
	static scr_size gui_label_size;
	static scr_size gui_edit_size;
	static scr_size gui_gadget_size;
	static scr_size gui_indicator_size;
	static scr_coord gui_focus_offset;

	static sint16 gui_titlebar_height;
	static sint16 gui_frame_left;
	static sint16 gui_frame_top;
	static sint16 gui_frame_right;
	static sint16 gui_frame_bottom;
	static sint16 gui_hspace;
	static sint16 gui_vspace;
	static bool gui_drop_shadows;

	static system_color_t gui_color_text;
	static system_color_t gui_color_text_highlight;
	static system_color_t gui_color_text_shadow;
	static system_color_t gui_color_text_title;
	static system_color_t gui_color_text_strong;
	static system_color_t gui_color_text_minus;
	static system_color_t gui_color_text_plus;
	static system_color_t gui_color_text_unused;
	static system_color_t gui_color_edit_text;
	static system_color_t gui_color_edit_text_selected;
	static system_color_t gui_color_edit_text_disabled;
	static system_color_t gui_color_edit_background_selected;
	static system_color_t gui_color_edit_beam;
	static system_color_t gui_color_chart_background;
	static system_color_t gui_color_chart_lines_zero;
	static system_color_t gui_color_chart_lines_odd;
	static system_color_t gui_color_chart_lines_even;
	static system_color_t gui_color_list_text_selected_focus;
	static system_color_t gui_color_list_text_selected_nofocus;
	static system_color_t gui_color_list_background_selected_f;
	static system_color_t gui_color_list_background_selected_nf;
	static system_color_t gui_color_button_text;
	static system_color_t gui_color_button_text_disabled;
	static system_color_t gui_color_button_text_selected;
	static system_color_t gui_color_colored_button_text;
	static system_color_t gui_color_colored_button_text_selected;
	static system_color_t gui_color_checkbox_text;
	static system_color_t gui_color_checkbox_text_disabled;
	static system_color_t gui_color_ticker_background;
	static system_color_t gui_color_ticker_divider;
	static system_color_t gui_color_statusbar_text;
	static system_color_t gui_color_statusbar_background;
	static system_color_t gui_color_statusbar_divider;
	static system_color_t gui_highlight_color;
	static system_color_t gui_shadow_color;

	// 3 x 3 image sets [column][row]: buttons by state (normal, pressed,
	// disabled), coloured buttons (normal, pressed), round buttons.
	static stretch_map_t button_tiles[3];
	static stretch_map_t button_color_tiles[2];
	static stretch_map_t round_button_tiles[3];
	static stretch_map_t h_scroll_back_tiles;
	static stretch_map_t h_scroll_knob_tiles;
	static stretch_map_t v_scroll_back_tiles;
	static stretch_map_t v_scroll_knob_tiles;
	static stretch_map_t divider;
	static stretch_map_t editfield;
	static stretch_map_t listbox;
	static stretch_map_t windowback;

	// One image per state.
	static image_id arrow_button_left_img[3];
	static image_id arrow_button_right_img[3];
	static image_id arrow_button_up_img[3];
	static image_id arrow_button_down_img[3];
	static image_id check_button_img[3];
	static image_id pos_button_img[3];

	// Reads a theme: the defaults, the skin pak named by "themeimages"
	// (with the sizes of its images), then the keys of the file. With
	// init_font the theme's font size is loaded. False, with nothing
	// changed, when the file cannot be read. A skin pak without the skins
	// the GUI is drawn from ends the program.
	static bool themes_init(const char *file_name, bool init_font);

	static void init_gui_defaults();
	// Takes images and sizes from the skins registered by a skin pak.
	static void init_gui_from_images();
	// The area a non-null image covers from the origin; null changes nothing.
	static void init_size_from_image(const image_t *image, scr_size &k);
};

#endif

/*
 * Loads theme files with gui_theme_t::themes_init() and checks the sizes, colours and image tables
 * it leaves behind. Helpers make single-colour images, group them into named skins and write them
 * as a pak beside a theme file in a temporary folder, which is then loaded by its path. The
 * results land in static fields of gui_theme_t, env_t, gui_tab_panel_t and skinverwaltung_t, so
 * the fixture saves what it can and resets the rest around each test. Many expected sizes follow
 * from the font height, which has to be set before the theme is loaded.
 */
#include "gui/gui_theme.h"

#include <cstring>
#include <sys/stat.h>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "descriptor/reader/image_reader.h"
#include "descriptor/skin_desc.h"
#include "display/kelgraph_colors.h"
#include "display/kelgraph_text.h"
#include "gui/components/gui_tab_panel.h"
#include "kelskin.h"
#include "pakwriter/rle_image.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/pak_files.h"
#include "support/tempdir.h"

namespace {

// A filled box of w x h at offset (x, y) in one colour, so that no two
// images of a skin are alike (the loader stores identical images once).
rle_image_t box(int w, int h, uint16 colour, int x = 0, int y = 0)
{
	rle_image_t img = rle_encode(std::vector<uint32>((size_t)(w * h), colour), w, h, false);
	// The offset is set after encoding, since the encoder is given just the pixels and their size.
	// It matters for sizes that count from the origin, as with the gadget image.
	img.x = (sint16)x;
	img.y = (sint16)y;
	return img;
}

// One skin as it goes into the pak. The place of an image in the vector is the index by which the
// loaded skin is asked for it.
struct skin_spec_t
{
	// Becomes the name of the skin's node in the pak. The tests also compare it with strcmp to
	// find or leave out a skin.
	const char *name;
	std::vector<rle_image_t> images;
};

// Size and offset of image k of a skin.
struct sized_t
{
	int k, w, h, x, y;
};

// Images 0..n-1, 4 x 4 each unless `sized` says otherwise, each of its own
// colour.
std::vector<rle_image_t> numbered(int n, uint16 base, const std::vector<sized_t> &sized = {})
{
	std::vector<rle_image_t> out;
	for(int k = 0; k < n; k++) {
		int w = 4, h = 4, x = 0, y = 0;
		// The search runs on after a match, so the last entry for an image wins. An entry whose k
		// is not below n has no effect.
		for(const sized_t &s : sized) {
			if(s.k == k) {
				w = s.w, h = s.h, x = s.x, y = s.y;
			}
		}
		// The skins' base colours lie 100 apart and the largest skin has 45 images, so the ranges
		// cannot meet: Button uses 300 to 344 and Roundbutton starts at 400.
		out.push_back(box(w, h, (uint16)(base + k), x, y));
	}
	return out;
}

// The skins a theme's skin pak holds, with the sizes the tests check.
std::vector<skin_spec_t> full_skin_set()
{
	// The sizes are chosen to differ from the defaults, so a test can tell a size read from an
	// image from one that was left alone: the left arrow is 15 x 15 where the default is 14 x 14,
	// and the divider is 6 high instead of 8.
	return {
		{ "Posbutton", numbered(3, 100, { { 0, 16, 13, 0, 0 } }) },
		{ "Checkbutton", numbered(3, 200, { { 0, 12, 11, 0, 0 } }) },
		{ "Button", numbered(45, 300) },
		{ "Roundbutton", numbered(27, 400) },
		{ "Editfield", numbered(9, 500) },
		{ "Listbox", numbered(9, 600) },
		{ "Back", numbered(9, 700) },
		{ "Divider", numbered(3, 800, { { 1, 4, 6, 0, 0 } }) },
		{ "Scrollbar", numbered(24, 900,
			{ { 0, 15, 15, 0, 0 }, { 3, 15, 15, 0, 0 }, { 12, 13, 13, 0, 0 }, { 15, 13, 13, 0, 0 },
			  { 7, 4, 9, 0, 0 }, { 10, 4, 8, 0, 0 }, { 19, 11, 4, 0, 0 }, { 22, 12, 4, 0, 0 },
			  { 9, 5, 4, 0, 0 }, { 11, 6, 4, 0, 0 }, { 21, 4, 4, 0, 0 }, { 23, 4, 3, 0, 0 } }) },
		{ "Gadget", numbered(9, 1000, { { 0, 15, 16, 2, 1 } }) },
	};
}

// Keeps the global values that loading a theme changes, and offers a folder for theme files. It
// opens no display, so the font height is set by hand.
class gui_theme_test_t : public ::testing::Test
{
protected:
	temp_dir_t dir;
	sint16 saved_th = 0;
	scr_size saved_iconsize;
	std::string saved_theme;
	bool saved_buttons_right = false, saved_frame_active = false;
	uint32 saved_tooltip_delay = 0, saved_title_rgb = 0;
	system_color_t saved_title = 0;
	sint16 saved_header = 0;

	void SetUp() override
	{
		// Skins and shared images of an earlier test are dropped first, so that the image ids and
		// skin pointers seen later come from this test's own pak.
		skinverwaltung_t::reset();
		image_reader_t::forget_shared_images();
		saved_th = large_font_total_height;
		saved_iconsize = env_t::iconsize;
		// Copied into a string of its own, because a successful load replaces the environment's
		// value with the path of the new theme.
		saved_theme = env_t::default_theme.c_str() ? env_t::default_theme.c_str() : "";
		saved_buttons_right = env_t::window_buttons_right;
		saved_frame_active = env_t::window_frame_active;
		saved_tooltip_delay = env_t::tooltip_delay;
		saved_title = env_t::default_window_title_color;
		saved_title_rgb = env_t::default_window_title_color_rgb;
		saved_header = gui_tab_panel_t::header_vsize;
		// A fixed height of 12 makes the sizes predictable: with the margin of 2 that the tests
		// count on, a text line needs 14 pixels.
		large_font_total_height = 12;
	}

	// The font height goes back before init_gui_defaults() runs, so the defaults are set under the
	// height that the test found.
	void TearDown() override
	{
		skinverwaltung_t::reset();
		large_font_total_height = saved_th;
		env_t::iconsize = saved_iconsize;
		env_t::default_theme = saved_theme.c_str();
		env_t::window_buttons_right = saved_buttons_right;
		env_t::window_frame_active = saved_frame_active;
		env_t::tooltip_delay = saved_tooltip_delay;
		env_t::default_window_title_color = saved_title;
		env_t::default_window_title_color_rgb = saved_title_rgb;
		gui_tab_panel_t::header_vsize = saved_header;
		gui_theme_t::init_gui_defaults();
	}

	// Writes a theme file; with skins, a skin pak "skins/look.pak" below
	// the theme's folder that the file names.
	std::string write_theme(const std::string &keys, const std::vector<skin_spec_t> *skins = nullptr)
	{
		// Without skins the file has no themeimages key, and the theme is loaded from its keys
		// alone.
		std::string text = "name=Test\n" + keys;
		if(skins) {
			pak_node_t root = pak_root_node();
			for(const skin_spec_t &s : *skins) {
				std::vector<pak_node_t> nodes;
				// Images are added in vector order, which fixes their index in the loaded skin.
				for(const rle_image_t &img : s.images) {
					nodes.push_back(pak_image_node(img, false));
				}
				root.add_child(pak_skin_node(obj_menu, s.name, pak_imagelist_node(std::move(nodes))));
			}
			// The result is not looked at, because a second call in the same test finds the folder
			// there already.
			mkdir(dir.file("skins").c_str(), 0700);
			write_pak(dir, "skins/look.pak", root);
			// The path is relative to the theme file's folder and not to the working directory.
			text += "themeimages=skins/look.pak\n";
		}
		// EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
		// a value.
		EXPECT_TRUE(dir.write("theme.tab", text));
		return dir.file("theme.tab");
	}
};


TEST_F(gui_theme_test_t, a_theme_without_images_or_keys_gives_the_defaults)
{
	// Two font heights, one on each side of the limit. With 12 a line needs 14 pixels and the
	// default heights hold; with 15 it needs 17, which lifts the title bar from 16 and the buttons
	// and text fields from 14.
	for(sint16 th : { 12, 15 }) {
		SCOPED_TRACE(th);
		large_font_total_height = th;
		// whatever an earlier theme left
		gui_theme_t::gui_titlebar_height = 40;
		// These values match none of the defaults, so a field that the load did not reset would
		// show up below.
		gui_theme_t::gui_button_size = scr_size(1, 1);
		gui_theme_t::gui_drop_shadows = true;
		gui_theme_t::gui_color_text = 1;
		gui_theme_t::gui_button_text_offset_right = scr_coord(5, 0);
		gui_theme_t::gui_color_button_text_offset_right = scr_coord(5, 0);

		const std::string path = write_theme("");
		ASSERT_TRUE(gui_theme_t::themes_init(path.c_str(), false));

		const sint16 fit = (sint16)(th + 2);
		EXPECT_EQ(gui_theme_t::gui_titlebar_height, std::max<sint16>(16, fit));
		EXPECT_EQ(gui_theme_t::gui_button_size, scr_size(92, std::max<sint16>(14, fit)));
		// Stays at 16 for both font heights, unlike the plain button above.
		EXPECT_EQ(gui_theme_t::gui_color_button_size, scr_size(92, 16));
		EXPECT_EQ(gui_theme_t::gui_edit_size, scr_size(92, std::max<sint16>(14, fit)));
		EXPECT_EQ(gui_theme_t::gui_label_size, scr_size(92, th));
		EXPECT_EQ(gui_theme_t::gui_pos_button_size, scr_size(14, th));
		// the divider's own height plus the vertical space above and below
		EXPECT_EQ(gui_theme_t::gui_divider_size, scr_size(92, 8 + 2 * 4));
		EXPECT_EQ(gui_theme_t::gui_checkbox_size, scr_size(10, 10));
		EXPECT_EQ(gui_theme_t::gui_arrow_left_size, scr_size(14, 14));
		EXPECT_EQ(gui_theme_t::gui_arrow_down_size, scr_size(14, 14));
		EXPECT_EQ(gui_theme_t::gui_scrollbar_size, scr_size(14, 14));
		EXPECT_EQ(gui_theme_t::gui_min_scrollbar_size, scr_size(3, 3));
		EXPECT_EQ(gui_theme_t::gui_gadget_size, scr_size(16, 16));
		EXPECT_EQ(gui_theme_t::gui_indicator_size, scr_size(20, 4));
		EXPECT_EQ(gui_theme_t::gui_focus_offset, scr_coord(1, 1));
		EXPECT_EQ(gui_theme_t::gui_button_text_offset, scr_coord(0, 0));
		EXPECT_EQ(gui_theme_t::gui_button_text_offset_right, scr_coord(0, 0));
		EXPECT_EQ(gui_theme_t::gui_color_button_text_offset_right, scr_coord(0, 0));
		EXPECT_EQ(gui_theme_t::gui_frame_left, 10);
		EXPECT_EQ(gui_theme_t::gui_frame_bottom, 10);
		EXPECT_EQ(gui_theme_t::gui_hspace, 4);
		EXPECT_EQ(gui_theme_t::gui_vspace, 4);
		EXPECT_FALSE(gui_theme_t::gui_drop_shadows);

		const system_color_t *c = specialcolormap_all_day;
		EXPECT_EQ(gui_theme_t::gui_color_text, c[240]);
		EXPECT_EQ(gui_theme_t::gui_color_text_highlight, c[215]);
		EXPECT_EQ(gui_theme_t::gui_color_text_title, c[207]);
		EXPECT_EQ(gui_theme_t::gui_color_text_minus, c[131]);
		EXPECT_EQ(gui_theme_t::gui_color_text_unused, c[171]);
		EXPECT_EQ(gui_theme_t::gui_color_edit_text_selected, c[213]);
		EXPECT_EQ(gui_theme_t::gui_color_edit_background_selected, c[210]);
		EXPECT_EQ(gui_theme_t::gui_color_chart_background, c[230]);
		EXPECT_EQ(gui_theme_t::gui_highlight_color, c[233]);
		EXPECT_EQ(gui_theme_t::gui_shadow_color, c[229]);
		EXPECT_EQ(gui_theme_t::gui_color_list_text_selected_nofocus, c[232]);
		EXPECT_EQ(gui_theme_t::gui_color_list_background_selected_f, c[147]);
		EXPECT_EQ(gui_theme_t::gui_color_list_background_selected_nf, c[103]);
		EXPECT_EQ(gui_theme_t::gui_color_ticker_background, c[231]);
		// After a successful load the environment names the theme by the path it was loaded from.
		EXPECT_EQ(env_t::default_theme, path.c_str());
	}
}


// The lower limit is the font height plus 2 and not the default: with the font at 12, a height of
// 5 becomes 14, while a missing key gives 16. The last case follows the one with 24, so it also
// shows that the default returns instead of the previous theme's value.
TEST_F(gui_theme_test_t, the_title_bar_height_of_a_theme_is_raised_to_fit_the_font)
{
	struct {
		const char *keys;
		sint16 height;
	} cases[] = {
		{ "gui_titlebar_height=5\n", 14 },
		{ "gui_titlebar_height=24\n", 24 },
		{ "", 16 },
	};
	for(const auto &t : cases) {
		SCOPED_TRACE(t.keys);
		// Each case overwrites the same theme.tab in the test's folder.
		ASSERT_TRUE(gui_theme_t::themes_init(write_theme(t.keys).c_str(), false));
		EXPECT_EQ(gui_theme_t::gui_titlebar_height, t.height);
	}
}


TEST_F(gui_theme_test_t, keys_of_the_theme_file)
{
	const std::string keys =
		"gui_button_text_offset=1,2\n"
		"gui_color_button_text_offset=3,4,5\n"
		"icon_width=24\n"
		"gui_button_height=3\n"
		"gui_edit_height=20\n"
		"gui_horizontal_arrow_width=20\n"
		"gui_vertical_arrow_height=9\n"
		"gui_scrollbar_width=1\n"
		"gui_indicator_size=30,6\n"
		"gui_tab_header_vsize=22\n"
		"gui_vspace=6\n"
		"window_buttons_right=1\n"
		"window_frame_active=0\n"
		"gui_drop_shadows=1\n"
		"tooltip_delay=250\n"
		"default_window_title_color=#102030\n"
		"gui_color_text=#FFFFFF\n"
		"gui_highlight_color=215\n";
	// Set to true beforehand, so that the false expected below can be traced to the 0 in the file.
	env_t::window_frame_active = true;
	ASSERT_TRUE(gui_theme_t::themes_init(write_theme(keys).c_str(), false));

	// two numbers are not enough for a text offset
	EXPECT_EQ(gui_theme_t::gui_button_text_offset, scr_coord(0, 0));
	// Of the three numbers 3,4,5 the first two make the left offset. The third becomes the x of
	// the right offset, whose y is 0.
	EXPECT_EQ(gui_theme_t::gui_color_button_text_offset, scr_coord(3, 4));
	EXPECT_EQ(gui_theme_t::gui_color_button_text_offset_right, scr_coord(5, 0));
	// The file gives just a width, and the icon comes out square.
	EXPECT_EQ(env_t::iconsize, scr_size(24, 24));
	// The 3 from the file is too small for the font and is raised to 12 + 2 = 14; the text field's
	// 20 is large enough and is kept.
	EXPECT_EQ(gui_theme_t::gui_button_size.h, 14);
	EXPECT_EQ(gui_theme_t::gui_edit_size.h, 20);
	// Each arrow key changes one side: the width of the horizontal arrows and the height of the
	// vertical ones. The other side keeps the default 14.
	EXPECT_EQ(gui_theme_t::gui_arrow_right_size, scr_size(20, 14));
	EXPECT_EQ(gui_theme_t::gui_arrow_down_size, scr_size(14, 9));
	// The width 1 is raised to 3, the width of the smallest scroll bar when no images are loaded.
	EXPECT_EQ(gui_theme_t::gui_scrollbar_size, scr_size(3, 14));
	EXPECT_EQ(gui_theme_t::gui_indicator_size, scr_size(30, 6));
	EXPECT_EQ(gui_tab_panel_t::header_vsize, 22);
	// The divider's room follows the theme's vertical space: 8 + 2 * 6 = 20, where the default
	// space of 4 gives 16.
	EXPECT_EQ(gui_theme_t::gui_divider_size.h, 8 + 2 * 6);
	EXPECT_TRUE(env_t::window_buttons_right);
	EXPECT_FALSE(env_t::window_frame_active);
	EXPECT_TRUE(gui_theme_t::gui_drop_shadows);
	EXPECT_EQ(env_t::tooltip_delay, 250u);
	// The title colour is also kept as the full 24 bit value from the file, beside the display's
	// own form of it.
	EXPECT_EQ(env_t::default_window_title_color_rgb, 0x102030u);
	// White written as #FFFFFF arrives as the 16 bit value 0xFFFF, whereas a plain number such as
	// 215 picks an entry of the colour table.
	EXPECT_EQ(gui_theme_t::gui_color_text, 0xFFFF);
	EXPECT_EQ(gui_theme_t::gui_highlight_color, specialcolormap_all_day[215]);
}


// The failure has to be noticed before the defaults are put in. Otherwise the height 33 would
// already have gone back to 16, and the running theme would be half lost.
TEST_F(gui_theme_test_t, an_unreadable_theme_changes_nothing)
{
	gui_theme_t::gui_titlebar_height = 33;
	env_t::default_theme = "before.tab";
	log_capture_t log;
	const std::string missing = dir.file("no-such-theme.tab");
	EXPECT_FALSE(gui_theme_t::themes_init(missing.c_str(), true));
	EXPECT_TRUE(log.contains("Can't read themes from " + missing));
	EXPECT_EQ(gui_theme_t::gui_titlebar_height, 33);
	EXPECT_EQ(env_t::default_theme, "before.tab");
}


// The font height is 12 and the file sets one key, so nearly all the sizes here follow from the
// images of full_skin_set().
TEST_F(gui_theme_test_t, images_and_sizes_come_from_the_skin_pak)
{
	const std::vector<skin_spec_t> skins = full_skin_set();
	char cwd[1024];
	// Read before the load, to compare with the folder after it.
	ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
	ASSERT_TRUE(gui_theme_t::themes_init(write_theme("gui_checkbox_width=20\n", &skins).c_str(), false));
	// the pak was found beside the theme, and the working folder is as before
	char after[1024];
	ASSERT_NE(getcwd(after, sizeof(after)), nullptr);
	EXPECT_STREQ(after, cwd);
	ASSERT_NE(skinverwaltung_t::back, nullptr);

	EXPECT_EQ(gui_theme_t::gui_pos_button_size, scr_size(16, 13));
	// the file's key wins over the image's width
	EXPECT_EQ(gui_theme_t::gui_checkbox_size, scr_size(20, 11));
	// Image 1 of the divider skin is 6 high, and the vertical space of 4 is added above and below,
	// which makes 14.
	EXPECT_EQ(gui_theme_t::gui_divider_size.h, 6 + 2 * 4);
	EXPECT_EQ(gui_theme_t::gui_arrow_left_size, scr_size(15, 15));
	EXPECT_EQ(gui_theme_t::gui_arrow_up_size, scr_size(13, 13));
	EXPECT_EQ(gui_theme_t::gui_edit_size, scr_size(92, 15));
	// The width is that of the wider vertical piece, 12 of the knob against 11 of the background.
	// The height is that of the taller horizontal piece, 9 of the background against 8 of the
	// knob.
	EXPECT_EQ(gui_theme_t::gui_scrollbar_size, scr_size(12, 9));
	// The smallest bar has room for the two end pieces of its knob: 5 + 6 = 11 across from images
	// 9 and 11, and 4 + 3 = 7 down from images 21 and 23.
	EXPECT_EQ(gui_theme_t::gui_min_scrollbar_size, scr_size(11, 7));
	// the offset counts: the area the image covers from the origin
	EXPECT_EQ(gui_theme_t::gui_gadget_size, scr_size(17, 17));

	const skin_desc_t *button = skinverwaltung_t::button;
	// Tiles are indexed by state, column and row, while the skin stores them row by row with nine
	// images to a state. State 1 with n = 5 is column 2, row 1 and image 14.
	for(int s = 0; s < 3; s++) {
		for(int n = 0; n < 9; n++) {
			EXPECT_EQ(gui_theme_t::button_tiles[s][n % 3][n / 3], button->get_image_id((uint16)(9 * s + n)));
		}
	}
	// The coloured button tiles begin after the three plain states, at image 27. State 1 and tile
	// 8 give 27 + 9 + 8 = 44, the last of the 45 images.
	EXPECT_EQ(gui_theme_t::button_color_tiles[1][2][2], button->get_image_id(27 + 9 + 8));
	EXPECT_EQ(gui_theme_t::windowback[1][2], skinverwaltung_t::back->get_image_id(7));
	EXPECT_EQ(gui_theme_t::editfield[2][0], skinverwaltung_t::editfield->get_image_id(2));
	EXPECT_EQ(gui_theme_t::check_button_img[2], skinverwaltung_t::check_button->get_image_id(2));
	EXPECT_EQ(gui_theme_t::divider[1][0], skinverwaltung_t::divider->get_image_id(1));
	// A divider has one row of three images, so the rows below it stay empty.
	EXPECT_EQ(gui_theme_t::divider[1][1], NO_IMAGE);

	const skin_desc_t *sb = skinverwaltung_t::scrollbar;
	// The scroll bar skin is laid out in threes: left and right arrows from 0 and 3, horizontal
	// background and knob from 6 and 9, up and down arrows from 12 and 15, vertical background and
	// knob from 18 and 21.
	EXPECT_EQ(gui_theme_t::arrow_button_right_img[1], sb->get_image_id(4));
	EXPECT_EQ(gui_theme_t::arrow_button_down_img[2], sb->get_image_id(17));
	EXPECT_EQ(gui_theme_t::h_scroll_knob_tiles[2][0], sb->get_image_id(11));
	// Horizontal pieces fill the first row of their table and vertical pieces the first column;
	// the other places hold no image.
	EXPECT_EQ(gui_theme_t::h_scroll_knob_tiles[2][1], NO_IMAGE);
	EXPECT_EQ(gui_theme_t::v_scroll_back_tiles[0][2], sb->get_image_id(20));
	EXPECT_EQ(gui_theme_t::v_scroll_knob_tiles[0][1], sb->get_image_id(22));
	EXPECT_EQ(gui_theme_t::v_scroll_knob_tiles[1][0], NO_IMAGE);
	// Comparing ids would also succeed if both sides were NO_IMAGE, so a few entries are checked
	// to be real images.
	for(image_id id : { gui_theme_t::windowback[0][0], gui_theme_t::v_scroll_knob_tiles[0][1], gui_theme_t::pos_button_img[0] }) {
		EXPECT_NE(id, NO_IMAGE);
	}
}


TEST_F(gui_theme_test_t, a_short_scrollbar_skin_leaves_the_vertical_parts_out_and_odd_arrows_are_reported)
{
	std::vector<skin_spec_t> skins = full_skin_set();
	for(skin_spec_t &s : skins) {
		if(strcmp(s.name, "Scrollbar") == 0) {
			// Twelve images end just before the up arrow at index 12, so the horizontal parts are
			// complete and the vertical ones missing. The left arrow is 15 and the right one 14
			// pixels, which brings about the report.
			s.images = numbered(12, 900, { { 0, 15, 15, 0, 0 }, { 3, 14, 14, 0, 0 } });
		}
	}
	log_capture_t log;
	ASSERT_TRUE(gui_theme_t::themes_init(write_theme("", &skins).c_str(), false));

	for(int n = 0; n < 3; n++) {
		EXPECT_EQ(gui_theme_t::arrow_button_up_img[n], NO_IMAGE);
		EXPECT_EQ(gui_theme_t::arrow_button_down_img[n], NO_IMAGE);
		EXPECT_EQ(gui_theme_t::v_scroll_back_tiles[0][n], NO_IMAGE);
		EXPECT_EQ(gui_theme_t::v_scroll_knob_tiles[0][n], NO_IMAGE);
		EXPECT_NE(gui_theme_t::arrow_button_left_img[n], NO_IMAGE);
	}
	// With no image to measure, the up arrow keeps its default size. The down arrow does the same,
	// so the two agree and no difference is reported for them.
	EXPECT_EQ(gui_theme_t::gui_arrow_up_size, scr_size(14, 14));
	// reported; then the theme's arrow keys give both arrows the left size
	EXPECT_TRUE(log.contains("Size of left and right arrows differ"));
	EXPECT_EQ(gui_theme_t::gui_arrow_left_size, scr_size(15, 15));
	EXPECT_EQ(gui_theme_t::gui_arrow_right_size, scr_size(15, 15));
	EXPECT_FALSE(log.contains("Size of up and down arrows differ"));
	// no vertical pieces: the scroll bar is as wide as no image
	EXPECT_EQ(gui_theme_t::gui_scrollbar_size.w, gui_theme_t::gui_min_scrollbar_size.w);
}


// Each of the four skins is left out in turn while the rest of the set is complete, so the missing
// one is what ends the program.
TEST_F(gui_theme_test_t, a_skin_pak_without_a_skin_the_gui_is_drawn_from_ends_the_program)
{
	for(const char *missing : { "Divider", "Gadget", "Button", "Scrollbar" }) {
		SCOPED_TRACE(missing);
		std::vector<skin_spec_t> skins;
		// The loop runs over a fresh set each time, which lives until the loop ends; the wanted
		// skins are copied out of it.
		for(skin_spec_t &s : full_skin_set()) {
			if(strcmp(s.name, missing) != 0) {
				skins.push_back(s);
			}
		}
		const std::string path = write_theme("", &skins);
		// The load runs in a child process, so the skins it reads before it ends do not reach the
		// next round. The pattern is matched against what the child wrote to its error output.
		EXPECT_DEATH((void)gui_theme_t::themes_init(path.c_str(), false),
		             fatal_pattern("gui_theme_t::init_gui_themes", "Wrong theme loaded"));
	}
}


// Uses the theme in the build folder instead of a written one. The log is captured before the
// load, so that a warning or error during it is caught.
TEST_F(gui_theme_test_t, the_default_theme_beside_the_program_loads_with_its_skin_pak)
{
	const std::string path = std::string(KEL_BINARY_DIR) + "/themes/themes.tab";
	log_capture_t log;
	ASSERT_TRUE(gui_theme_t::themes_init(path.c_str(), false));
	EXPECT_FALSE(log.contains("Warning"));
	EXPECT_FALSE(log.contains("ERROR"));

	EXPECT_EQ(gui_theme_t::gui_titlebar_height, 16);
	EXPECT_EQ(gui_theme_t::gui_gadget_size, scr_size(16, 16));
	EXPECT_EQ(gui_theme_t::gui_arrow_left_size, scr_size(14, 14));
	EXPECT_EQ(gui_theme_t::gui_checkbox_size, scr_size(10, 10));
	// The built-in default is false, so true shows that the file's settings were read and not just
	// the defaults.
	EXPECT_TRUE(gui_theme_t::gui_drop_shadows);
	EXPECT_EQ(env_t::default_window_title_color_rgb, 0x3A5A8Cu);
	// Goes through the nine tiles of the window background and of the first button state, with n %
	// 3 as the column and n / 3 as the row.
	for(int n = 0; n < 9; n++) {
		EXPECT_NE(gui_theme_t::windowback[n % 3][n / 3], NO_IMAGE);
		EXPECT_NE(gui_theme_t::button_tiles[0][n % 3][n / 3], NO_IMAGE);
	}
	EXPECT_NE(gui_theme_t::divider[1][0], NO_IMAGE);
}

} // namespace

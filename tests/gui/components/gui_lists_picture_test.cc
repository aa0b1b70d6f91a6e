// A window of the default theme holding a scrolled list, a combo box, a
// number input, a tab panel and an image list, drawn for a person to look
// at.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "descriptor/reader/image_reader.h"
#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_images.h"
#include "display/kelgraph_text.h"
#include "gui/components/gui_combobox.h"
#include "gui/components/gui_image_list.h"
#include "gui/components/gui_label.h"
#include "gui/components/gui_numberinput.h"
#include "gui/components/gui_scrolled_list.h"
#include "gui/components/gui_tab_panel.h"
#include "gui/gui_frame.h"
#include "gui/gui_theme.h"
#include "gui/kelwin.h"
#include "kelskin.h"
#include "kelsys.h"
#include "kelsys_s2.h"
#include "gui/gui_picture_fixture.h"
#include "support/frame_check.h"
#include "support/rle_test_image.h"
#include "utils/palette.h"

#ifdef KEL_HAVE_GAME_FONT

namespace {

typedef gui_scrolled_list_t::const_text_scrollitem_t text_item_t;

class window_t : public gui_frame_t
{
public:
	explicit window_t(const char *title) : gui_frame_t(title) {}
};

class lists_picture_test_t : public gui_picture_test_t
{
protected:
	// Holds the encoded rows of each registered picture, since register_image_data is given a raw
	// pointer. When the outer vector grows it moves the inner ones but not their heap buffers, so
	// pointers handed out earlier stay valid as long as the fixture lives.
	std::vector<std::vector<uint16>> image_data;

	// A small vehicle-like picture: a body of one colour on darker wheels.
	image_id vehicle(uint16 body)
	{
		picture_t p;
		p.w = 12;
		p.h = 8;
		for(int r = 0; r < p.h; r++) {
			for(int c = 0; c < p.w; c++) {
				const bool wheel = r >= 6 && (c == 2 || c == 3 || c == 8 || c == 9);
				// Rows 0 to 5 are all body. In rows 6 and 7 columns 2, 3, 8 and 9 are wheel and
				// the rest is PIX_CLEAR, so row 6 has a wheel pixel at column 3 and a gap at
				// column 4.
				p.px.push_back(r < 6 ? body : wheel ? 0x2104 : PIX_CLEAR);
			}
		}
		image_data.push_back(rle_encode_rows(p));
		const std::vector<uint16> &d = image_data.back();
		// The length counts 16-bit words, not bytes. 12 and 8 repeat p.w and p.h and have to
		// change with them.
		return register_image_data(d.data(), (uint32)d.size(), 0, 0, 12, 8, false);
	}
};


TEST_F(lists_picture_test_t, a_window_of_lists_a_combo_box_a_number_input_tabs_and_images)
{
	fb_clear(specialcolormap_all_day[166]);
	window_t win("Lists");
	const system_color_t ink = gui_theme_t::gui_color_text;

	gui_scrolled_list_t list(gui_scrolled_list_t::listskin);
	for(const char *t : { "Coal mine", "Forest", "Iron works", "Oil well", "Power plant", "Saw mill", "Steel mill" }) {
		list.append_element(new text_item_t(t, ink));
	}
	list.set_pos(scr_coord(10, 8));
	list.set_size(scr_size(112, 64));
	// Index 2 is "Iron works", the third line. The pixel check after drawing counts two lines down
	// to it.
	list.set_selection(2);

	gui_combobox_t combo;
	for(const char *t : { "Bus line 1", "Bus line 2", "Tram line" }) {
		combo.append_element(new text_item_t(t, ink));
	}
	combo.set_pos(scr_coord(132, 8));
	combo.set_size(scr_size(116, gui_theme_t::gui_edit_size.h + gui_theme_t::gui_vspace));
	combo.set_selection(1);

	gui_numberinput_t number;
	// The arguments are value, minimum, maximum, step and whether to wrap.
	number.init(42, 0, 100, 1, true);
	number.set_pos(scr_coord(132, 32));
	number.set_size(scr_size(80, gui_theme_t::gui_edit_size.h));

	gui_label_t page_a("Coal to the plant", ink), page_b("Wood to the mill", ink), page_c("Oil to the port", ink);
	gui_tab_panel_t tabs;
	tabs.set_pos(scr_coord(132, 54));
	tabs.add_tab(&page_a, "Coal");
	tabs.add_tab(&page_b, "Wood");
	tabs.add_tab(&page_c, "Oil");
	tabs.set_size(scr_size(116, 40));
	tabs.set_active_tab_index(1);
	ASSERT_LE(tabs.get_headers_size().w, 116) << "the headers fit";

	std::vector<gui_image_list_t::image_data_t> store;
	// pak pixel words below 0x8000 are plain colours
	const uint16 bodies[] = { 0x7C00, 0x03E0, 0x001F, 0x7FE0, 0x7C1F };
	for(uint16 b : bodies) {
		store.emplace_back("vehicle", vehicle(b));
	}
	// Three of the five entries differ in a field of their own: a positive count, a pair of side
	// colours and a negative count. Entries 0 and 4 keep the defaults for comparison.
	store[1].count = 3;
	store[2].lcolor = specialcolormap_all_day[132];
	store[2].rcolor = specialcolormap_all_day[140];
	store[3].count = -1;
	vector_tpl<gui_image_list_t::image_data_t *> entries;
	// Addresses are taken only after the last emplace_back, because a growing vector moves its
	// elements and would leave these pointers dangling. For the same reason nothing may be added
	// to store from here on.
	for(auto &e : store) {
		entries.append(&e);
	}
	gui_image_list_t images(&entries);
	images.grid = scr_size(20, 20);
	images.set_pos(scr_coord(10, 80));
	images.set_size(scr_size(112, 0));
	// The height was passed as 0, so this call has to come after the grid and the width are set,
	// from which the size is worked out.
	images.recalc_size();

	for(gui_component_t *c : std::vector<gui_component_t *>{ &list, &combo, &number, &tabs, &images }) {
		win.add_component(c);
	}

	const scr_coord pos(30, 20);
	const scr_size size(260, 140);
	kelwin_gadget_flags_t flags;
	flags.close = true;
	// The window is not handed to create_win, so its title bar is drawn by hand, with the same pos
	// and size that win.draw gets.
	win_draw_window_title(pos, size, (system_color_t)win.get_titlecolor(), win.get_name(),
	                      env_t::front_window_text_color, koord3d::invalid, 0, false, false, flags);
	// the mouse over the image list's second entry frames it
	const sint16 client_y = (sint16)(pos.y + gui_theme_t::gui_titlebar_height);
	// Across that is window 30, list 10, inset 4, one cell of 20 and 5 more, so column 69. The
	// mouse has to be placed before win.draw for the frame to appear in the picture.
	dr_set_mouse_position(pos.x + 10 + 4 + 20 + 5, client_y + 80 + 4 + 5);
	win.draw(pos, size);

	// the selected line's background lies behind the third item
	const int item_y = client_y + 8 + 2 + 2 * large_font_total_height + 3;
	EXPECT_EQ(fb_pixel(pos.x + 10 + 4, item_y), gui_theme_t::gui_color_list_background_selected_nf);
	// the combo box shows its entry; the number input its number
	EXPECT_STREQ(combo.get_edit_text(), "Bus line 2");
	EXPECT_EQ(number.get_text_field().get_text(), std::string("42"));

	const std::filesystem::path out = std::filesystem::path(KEL_BINARY_DIR) / "test-output";
	std::filesystem::create_directories(out);
	const std::string picture = (out / "gui_lists.bmp").string();
	// A picture left by an earlier run is removed, so one found afterwards comes from this run.
	std::filesystem::remove(picture);
	EXPECT_EQ(dr_screenshot(picture.c_str(), 0, 0, 320, 200), 1);
	// pinned after looking at the picture
	EXPECT_EQ(fb_checksum(), 595810571u);
}

} // namespace

#endif

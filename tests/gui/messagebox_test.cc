/*
 * Checks how an information window sizes itself around its text and an optional embedded
 * component, and how the message boxes derived from it choose text, title colour, width and image.
 * Expected sizes are computed from the theme's values, so they follow the theme. The fixture opens
 * a display 1024 pixels wide, resets the skins and then sets up the theme; the tests of the fatal
 * box and of the plain image box rely on that width and on the empty skins.
 */
#include "gui/messagebox.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_images.h"
#include "display/kelgraph_text.h"
#include "gui/base_info.h"
#include "gui/gui_theme.h"
#include "kelskin.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "support/rle_test_image.h"

namespace {

// A component of a given size, to embed.
class block_t : public gui_component_t
{
public:
	explicit block_t(scr_size s) { set_size(s); }
	// Nothing is drawn, as the tests look only at the component's size and position.
	void draw(scr_coord) override {}
};

// An info window whose text and embedded component the test sets.
class info_t : public base_infowin_t
{
public:
	info_t() : base_infowin_t("Info") {}
	void set_text(const char *text)
	{
		// append() adds to what is there, so the old text goes first. The size is computed last,
		// from the new text.
		buf.clear();
		buf.append(text);
		recalc_size();
	}
	const gui_fixedwidth_textarea_t &area() const { return textarea; }
};


class messagebox_test_t : public display_test_t
{
protected:
	std::string saved_font;

	void SetUp() override
	{
		display_test_t::SetUp();
#ifdef KEL_HAVE_GAME_FONT
		// c_str() may give null, from which a std::string must not be built. The copy keeps the
		// name while the setting is changed.
		saved_font = env_t::fontname.c_str() ? env_t::fontname.c_str() : "";
		display_install_text_font_hooks();
		env_t::fontname = (std::string(KEL_BINARY_DIR) + "/font/prop.fnt").c_str();
#endif
		// A failed assertion in SetUp makes gtest skip the test's body, so no test runs without a
		// display.
		ASSERT_TRUE(open_display(1024, 300));
#ifdef KEL_HAVE_GAME_FONT
		ASSERT_GT(display_load_font(env_t::fontname.c_str()), 0);
#endif
		skinverwaltung_t::reset();
		gui_theme_t::init_gui_defaults();
	}
	void TearDown() override
	{
		display_test_t::TearDown();
#ifdef KEL_HAVE_GAME_FONT
		env_t::fontname = saved_font.c_str();
#endif
	}

	static int frame_w() { return gui_theme_t::gui_frame_left + gui_theme_t::gui_frame_right; }
	static int frame_h()
	{
		// The title bar counts towards the window's height but not towards component positions,
		// which start at gui_frame_top.
		return gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_top + gui_theme_t::gui_frame_bottom;
	}
	// The width of four buttons in a row with the three gaps between them. A short text does not
	// make the window narrower than this.
	static int min_w() { return 4 * gui_theme_t::gui_button_size.w + 3 * gui_theme_t::gui_hspace; }
};


TEST_F(messagebox_test_t, a_window_without_embedded_component_is_its_text_area_and_the_frame)
{
	info_t w;
	w.set_text("A few words.");
	const scr_size a = w.area().get_size();
	EXPECT_EQ(a.w, min_w());
	EXPECT_EQ(w.get_windowsize(), scr_size((sint16)(a.w + frame_w()), (sint16)(a.h + frame_h())));
	EXPECT_EQ(w.area().get_pos(), scr_coord(gui_theme_t::gui_frame_left, gui_theme_t::gui_frame_top));
}


#ifdef KEL_HAVE_GAME_FONT
// The text's widths come from the game's font.
TEST_F(messagebox_test_t, an_embedded_component_sits_at_the_top_right_and_the_text_flows_around_it)
{
	info_t w;
	std::string text;
	for(int i = 0; i < 4; i++) {
		text += "A message long enough to fill a few lines beside the view at the top right of the window "
		        "and to go on below it once it has passed the view's height. ";
	}
	w.set_text(text.c_str());
	// The height without a component, to compare with the height beside one and after its removal.
	const int plain_h = w.area().get_size().h;

	block_t view(scr_size(64, 56));
	w.set_embedded(&view);
	const int aw = w.area().get_size().w;
	// The view's right edge lies one gui_hspace beyond the text area's, so its left edge is that
	// edge minus its width of 64.
	EXPECT_EQ(view.get_pos(),
	          scr_coord((sint16)(gui_theme_t::gui_frame_left + aw + gui_theme_t::gui_hspace - 64), gui_theme_t::gui_frame_top));
	// The text keeps clear of the view's size plus one space in each direction.
	EXPECT_EQ(w.area().get_reserved_area(),
	          scr_size((sint16)(64 + gui_theme_t::gui_hspace), (sint16)(56 + gui_theme_t::gui_vspace)));
	// narrower lines beside the view: more of them
	EXPECT_GT(w.area().get_size().h, plain_h);
	// The taller of text and view decides the window's height.
	const int h = std::max<int>(56, w.area().get_size().h);
	EXPECT_EQ(w.get_windowsize(), scr_size((sint16)(aw + frame_w()), (sint16)(h + frame_h())));

	// a wider component is placed further left; the window does not grow
	block_t wide(scr_size((sint16)(aw + 40), 20));
	w.set_embedded(&wide);
	// The text width cancels out: x is gui_frame_left + gui_hspace - 40, whatever the font gives
	// for aw.
	EXPECT_EQ(wide.get_pos().x, gui_theme_t::gui_frame_left + aw + gui_theme_t::gui_hspace - (aw + 40));
	EXPECT_EQ(w.get_windowsize().w, aw + frame_w());

	// replacing leaves only the new one; none frees the corner
	EXPECT_EQ(w.get_embedded(), &wide);
	// This also takes the pointer to a local component out of the window, which is destroyed after
	// that component.
	w.set_embedded(nullptr);
	EXPECT_EQ(w.area().get_reserved_area(), scr_size(0, 0));
	EXPECT_EQ(w.area().get_size().h, plain_h);
}
#endif


TEST_F(messagebox_test_t, message_boxes_translate_their_text_and_size_to_it)
{
	news_window box("Untranslated text stays as it is", 0x1234ABCD);
	// The text has no translation here and comes back unchanged.
	EXPECT_EQ(std::string(box.get_text()), "Untranslated text stays as it is");
	EXPECT_EQ(std::string(box.get_name()), "Meldung");
	EXPECT_EQ(box.get_titlecolor(), 0x1234ABCDu);
	EXPECT_FALSE(box.has_min_sizer());
	EXPECT_TRUE(box.has_sticky());
	EXPECT_EQ(box.get_resizemode(), (uint32)gui_frame_t::no_resize);
}


TEST_F(messagebox_test_t, a_fatal_box_wraps_at_half_the_screen)
{
	std::string text;
	for(int i = 0; i < 40; i++) {
		text += "fatal words ";
	}
	fatal_news box(text.c_str());
	// The 480 characters without a line break are wider than the limit, which is half of the 1024
	// pixels opened in SetUp. The frame is added to it.
	EXPECT_EQ(box.get_windowsize().w, 512 + frame_w());
	EXPECT_EQ(box.get_titlecolor(), (uint32)env_t::default_window_title_color);
}


TEST_F(messagebox_test_t, an_image_box_embeds_its_image_and_without_one_is_its_text)
{
	picture_t p;
	p.w = 30;
	p.h = 20;
	p.px.assign(600, 0x07E0);
	const std::vector<uint16> data = rle_encode_rows(p);
	// The number of images before this one, so that the clean-up at the end frees only what the
	// test registered.
	const image_id base = get_image_count();
	const image_id id = register_image_data(data.data(), (uint32)data.size(), 4, 6, 30, 20, false);
	ASSERT_NE(id, NO_IMAGE);
	{
		// The inner blocks destroy the windows before their image is freed.
		news_img with("A picture", id, 0);
		EXPECT_EQ(with.get_image_component().get_size(), scr_size(30, 20));
		EXPECT_EQ(with.get_embedded(), &with.get_image_component());
	}
	{
		news_img without("No picture", NO_IMAGE, 0);
		EXPECT_EQ(without.get_embedded(), nullptr);
		// no message symbol in the skins: the same
		news_img plain("Plain");
		EXPECT_EQ(plain.get_embedded(), nullptr);
		EXPECT_EQ(plain.get_windowsize().w, without.get_windowsize().w);
	}
	display_free_all_images_above(base);
}

} // namespace

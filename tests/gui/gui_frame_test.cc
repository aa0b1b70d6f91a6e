/*
 * Drives gui_frame_t windows and compares what comes back: sizes, events, dirty marks and pixels.
 * Small windows are built on the stack, given components that record events or fill a rectangle,
 * and sent hand-made events or drawn to a 320 x 200 display. The display, the theme sizes, the
 * environment colours and the event layer's press state are global, so the fixtures set them up
 * before each test and put back the theme and environment values afterwards. The plain fixture
 * fixes the title bar at 16 pixels, while the picture fixture loads the default theme and font and
 * ends in frame buffer checksums.
 */
#include "gui/gui_frame.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "descriptor/reader/image_reader.h"
#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_colors.h"
#include "display/kelgraph_prims.h"
#include "display/kelgraph_text.h"
#include "gui/components/gui_button.h"
#include "gui/components/gui_divider.h"
#include "gui/components/gui_scrollbar.h"
#include "gui/components/gui_textinput.h"
#include "gui/gui_theme.h"
#include "gui/kelwin.h"
#include "kelevent.h"
#include "kelskin.h"
#include "kelsys_s2.h"
#include "player/kelplay.h"
#include "support/display_fixture.h"
#include "support/system_event.h"
#include "support/frame_check.h"

namespace {

// A component that fills its rectangle, cut to the clip rectangle.
class swatch_t : public gui_component_t
{
public:
	system_color_t colour;
	// Events in the order they arrived, with coordinates already relative to this component, so a
	// test can check how the window translated them.
	std::vector<event_t> got;

	swatch_t(int x, int y, int w, int h, system_color_t c) : colour(c)
	{
		set_pos(scr_coord((sint16)x, (sint16)y));
		set_size(scr_size((sint16)w, (sint16)h));
	}
	// Reports each event as handled, so a false result from the window means that the event did
	// not get as far as this component.
	bool infowin_event(const event_t *ev) override
	{
		got.push_back(*ev);
		return true;
	}
	void draw(scr_coord offset) override
	{
		// The offset is where the parent's client area begins on the screen, and the component's
		// own position is added to it.
		const scr_coord p = offset + get_pos();
		display_fillbox_wh_clip_rgb(p.x, p.y, size.w, size.h, colour, true);
	}
};

// A plain frame whose has_next() answer a test can switch through the field, since the paging
// gadgets are asked for by virtual call.
class window_t : public gui_frame_t
{
public:
	bool next = false;
	explicit window_t(const char *title = "Window", const player_t *owner = nullptr) : gui_frame_t(title, owner) {}
	bool has_next() const override { return next; }
};

// Opens the small display and pins the title bar height, so that sums such as 16 + 15 in the tests
// hold whatever theme was loaded before.
class gui_frame_test_t : public display_test_t
{
protected:
	sint16 saved_titlebar = 0;

	// The base fixture goes first because the display is opened on top of it. The title bar height
	// is read before it is overwritten, and event_reset() drops a press or drag left by an earlier
	// test.
	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(320, 200));
		display_set_clip_wh(0, 0, 320, 200);
		saved_titlebar = gui_theme_t::gui_titlebar_height;
		gui_theme_t::gui_titlebar_height = 16;
		event_reset();
	}

	void TearDown() override
	{
		gui_theme_t::gui_titlebar_height = saved_titlebar;
		event_reset();
		display_test_t::TearDown();
	}

	// The system layer's mouse event as the event layer takes it.
	static event_t fill(uint64 type, uint64 code, sint32 buttons, sint32 x, sint32 y)
	{
		return event_from_system(type, code, buttons, x, y);
	}

	// A resize event carries the place of the press in cx, cy and the pointer's present place in
	// mx, my. The window takes the difference as its change of size: pressed at (10, 10) and now
	// at (40, 50) means 30 wider and 40 taller.
	static event_t resize_drag(int press_x, int press_y, int x, int y)
	{
		event_t ev;
		ev.ev_class = EV_WINDOW_RESIZE;
		ev.cx = press_x;
		ev.cy = press_y;
		ev.mx = x;
		ev.my = y;
		return ev;
	}
};


// Drawing clears the window's dirty flag and dirty_forget() clears the marked tiles, so whatever
// shows up afterwards comes from set_windowsize().
TEST_F(gui_frame_test_t, set_windowsize_marks_the_old_area_and_keeps_the_minimum)
{
	window_t w;
	w.draw(scr_coord(0, 0), w.get_windowsize());
	dirty_forget();
	ASSERT_FALSE(w.is_dirty());

	// the same size: nothing marked, the flag left alone
	w.set_windowsize(scr_size(200, 100));
	EXPECT_EQ(dirty_tiles().find('#'), std::string::npos);
	EXPECT_FALSE(w.is_dirty());

	w.set_min_windowsize(scr_size(120, 90));
	// The two sides are limited separately: the width 50 is raised to the minimum 120, while the
	// height 300 is above 90 and stays.
	w.set_windowsize(scr_size(50, 300));
	EXPECT_EQ(w.get_windowsize(), scr_size(120, 300));
	EXPECT_TRUE(w.is_dirty());
	// a window that is not open covered the screen from (-1,-1)
	std::string expected;
	// A tile is 16 pixels, so the screen has 20 columns and 13 rows. The old 200 x 100 area
	// touches 13 columns and 7 rows. The new height of 300 would reach the bottom row, so the
	// empty rows show that the old area was marked and not the new one.
	for(int row = 0; row < (200 + 15) / 16; row++) {
		expected += row < 7 ? "#############.......\n" : "....................\n";
	}
	EXPECT_EQ(dirty_tiles(), expected);
}


// The drag asks for 150 less width and 10 less height, that is 50 x 90. The minimum makes it 120 x
// 90, so the real change is -80 and -10.
TEST_F(gui_frame_test_t, a_resize_drag_stops_at_the_minimum_size_and_moves_the_drag_start_by_the_change)
{
	window_t w;
	w.set_min_windowsize(scr_size(120, 90));
	w.set_resizemode(gui_frame_t::diagonal_resize);

	// The press goes through the event layer first, because that layer holds the drag start which
	// the window is expected to shift.
	fill(SYS_EVENT_MOUSE, SYS_MOUSE_LEFTDOWN, SYS_BUTTON_LEFT, 300, 180);
	const event_t drag = resize_drag(300, 180, 150, 170);
	EXPECT_TRUE(w.infowin_event(&drag));
	EXPECT_EQ(w.get_windowsize(), scr_size(120, 90));
	const event_t next = fill(SYS_EVENT_MOVE, SYS_MOUSE_MOVED, SYS_BUTTON_LEFT, 150, 170);
	EXPECT_EQ(next.ev_class, EV_DRAG);
	// The start moves by the change that took place and not by the pointer's way: 300 - 80 = 220,
	// where the pointer went 150 to the left. The next drag event is measured from there.
	EXPECT_EQ(next.cx, 300 - 80);
	EXPECT_EQ(next.cy, 180 - 10);
}


// The same drag of (+30, +40) is sent in each mode, and just the sides that the mode permits may
// change from 200 x 100.
TEST_F(gui_frame_test_t, resize_modes_and_the_shrink_gadget)
{
	struct {
		uint32 mode;
		scr_size after;
	} cases[] = {
		{ gui_frame_t::no_resize, { 200, 100 } },
		{ gui_frame_t::vertical_resize, { 200, 140 } },
		{ gui_frame_t::horizontal_resize, { 230, 100 } },
		{ gui_frame_t::diagonal_resize, { 230, 140 } },
	};
	for(const auto &t : cases) {
		SCOPED_TRACE(t.mode);
		// A new window for each mode, so that a size reached in one case does not carry over into
		// the next.
		window_t w;
		w.set_resizemode(t.mode);
		const event_t drag = resize_drag(10, 10, 40, 50);
		w.infowin_event(&drag);
		EXPECT_EQ(w.get_windowsize(), t.after);
	}

	window_t w;
	w.set_min_windowsize(scr_size(80, 60));
	event_t shrink;
	// This event needs no coordinates: the window goes straight to its minimum size, here without
	// a resize mode having been set.
	shrink.ev_class = EV_WINDOW_MIN_SIZE;
	EXPECT_TRUE(w.infowin_event(&shrink));
	EXPECT_EQ(w.get_windowsize(), scr_size(80, 60));
}


// A new window measures 200 x 100. Its right and bottom edges are exclusive, so (199, 99) is a hit
// and x = 200 is not.
TEST_F(gui_frame_test_t, gadgets_title_colour_and_defaults)
{
	window_t plain;
	EXPECT_FALSE(plain.has_prev());
	EXPECT_TRUE(plain.has_sticky());
	EXPECT_TRUE(plain.has_title());
	EXPECT_FALSE(plain.has_min_sizer());
	EXPECT_EQ(plain.get_help_filename(), nullptr);
	EXPECT_EQ(plain.get_rdwr_id(), 0u);
	EXPECT_TRUE(plain.get_weltpos(false) == koord3d::invalid);
	EXPECT_TRUE(plain.is_hit(199, 99));
	EXPECT_FALSE(plain.is_hit(200, 50));
	EXPECT_FALSE(plain.is_hit(-1, 50));
	// a window that wants the next gadget gets the previous one too
	window_t paged;
	paged.next = true;
	EXPECT_TRUE(paged.has_prev());

	EXPECT_EQ(plain.get_titlecolor(), (uint32)env_t::default_window_title_color);
	player_t company(3);
	company.set_player_color(16, 40);
	window_t owned("Owned", &company);
	// The title uses the entry one above the company's first colour, 16 + 1 = 17, with the bit
	// 0x800000 set besides.
	EXPECT_EQ(owned.get_titlecolor(), specialcolormap_all_day[17] | 0x800000u);
	company.set_player_color(255, 40);
	// The index wraps within a byte: 255 + 1 gives entry 0. The window was built before this
	// change, so the colour is worked out from the owner at the call and not kept from
	// construction.
	EXPECT_EQ(owned.get_titlecolor(), specialcolormap_all_day[0] | 0x800000u);
}


// A click loses the title bar height and then the component's position on its way in: y = 31
// becomes 15 in the client area and 5 inside the swatch at (10, 10).
TEST_F(gui_frame_test_t, events_reach_the_components_in_client_coordinates)
{
	window_t w;
	swatch_t s(10, 10, 20, 20, 0);
	w.add_component(&s);

	event_t opened;
	opened.ev_class = EV_WINDOW;
	opened.ev_code = 1;
	// Drawing clears the dirty flag, which makes the opening event the cause when the flag is set
	// again below.
	w.draw(scr_coord(0, 0), w.get_windowsize());
	ASSERT_FALSE(w.is_dirty());
	w.infowin_event(&opened);
	EXPECT_TRUE(w.is_dirty());

	event_t click;
	click.ev_class = EV_CLICK;
	click.ev_code = MOUSE_LEFTBUTTON;
	click.mx = click.cx = 15;
	click.my = click.cy = 16 + 15;
	// Drops anything the opening event may have left in the list, so that the count of one belongs
	// to the click.
	s.got.clear();
	EXPECT_TRUE(w.infowin_event(&click));
	ASSERT_EQ(s.got.size(), 1u);
	EXPECT_EQ(s.got[0].mx, 5);
	EXPECT_EQ(s.got[0].cy, 5);

	// in the title bar, nothing is hit
	click.my = click.cy = 5;
	// y = 5 is above the client area, which starts at 16. The swatch would have answered true, so
	// false shows that it was not asked.
	EXPECT_FALSE(w.infowin_event(&click));
}


#ifdef KEL_HAVE_GAME_FONT

// Two windows of the default theme as the window manager draws them: the
// back one owned by a company with a see-through client area, the front
// one with gadgets, a divider and a component that reaches past its edge.
class gui_frame_picture_test_t : public gui_frame_test_t
{
protected:
	// A copy of the text, since the environment's own string is replaced in SetUp. A null name is
	// kept as an empty one.
	std::string saved_font;
	// what the theme changes in the user environment
	system_color_t saved_title = 0, saved_front = 0, saved_bottom = 0;
	uint32 saved_title_rgb = 0, saved_front_rgb = 0, saved_bottom_rgb = 0;
	uint8 saved_darkness = 0;

	// Calls the base display fixture directly and skips gui_frame_test_t::SetUp(), because the
	// title bar height must come from the theme here and not be pinned. The colours are saved
	// before themes_init() replaces them, and the font name is set before the display opens.
	void SetUp() override
	{
		display_test_t::SetUp();
		saved_title = env_t::default_window_title_color;
		saved_front = env_t::front_window_text_color;
		saved_bottom = env_t::bottom_window_text_color;
		saved_title_rgb = env_t::default_window_title_color_rgb;
		saved_front_rgb = env_t::front_window_text_color_rgb;
		saved_bottom_rgb = env_t::bottom_window_text_color_rgb;
		saved_darkness = env_t::bottom_window_darkness;
		saved_font = env_t::fontname.c_str() ? env_t::fontname.c_str() : "";
		display_install_text_font_hooks();
		env_t::fontname = (std::string(KEL_BINARY_DIR) + "/font/prop.fnt").c_str();
		ASSERT_TRUE(open_display(320, 200));
		display_set_clip_wh(0, 0, 320, 200);
		skinverwaltung_t::reset();
		// images of earlier tests went with their display
		image_reader_t::forget_shared_images();
		ASSERT_TRUE(gui_theme_t::themes_init((std::string(KEL_BINARY_DIR) + "/themes/themes.tab").c_str(), false));
	}

	// The parent's TearDown() is passed over too: its saved title bar height was not filled in and
	// would write 0. The environment goes back last, after init_gui_defaults(), so that the saved
	// values are the ones that remain.
	void TearDown() override
	{
		skinverwaltung_t::reset();
		gui_theme_t::init_gui_defaults();
		display_test_t::TearDown();
		env_t::fontname = saved_font.c_str();
		env_t::default_window_title_color = saved_title;
		env_t::front_window_text_color = saved_front;
		env_t::bottom_window_text_color = saved_bottom;
		env_t::default_window_title_color_rgb = saved_title_rgb;
		env_t::front_window_text_color_rgb = saved_front_rgb;
		env_t::bottom_window_text_color_rgb = saved_bottom_rgb;
		env_t::bottom_window_darkness = saved_darkness;
	}
};


TEST_F(gui_frame_picture_test_t, two_windows_with_their_title_bars)
{
	const system_color_t desk = specialcolormap_all_day[166];
	fb_clear(desk);
	// Taken from the loaded theme, as the client area of each window starts this far below its
	// top.
	const sint16 H = gui_theme_t::gui_titlebar_height;

	player_t company(1);
	company.set_player_color(40, 80);
	window_t back("Company", &company);
	back.set_transparent(60, specialcolormap_all_day[212]);
	swatch_t marker(90, 30, 40, 12, specialcolormap_all_day[131]);
	back.add_component(&marker);

	window_t front("Kelvadore");
	gui_divider_t divider;
	divider.set_pos(scr_coord(10, 40));
	divider.set_size(scr_size(176, 0));
	front.add_component(&divider);
	// Starts at x = 150 and is 120 wide, so it would end at 270 in a window of 200. This overhang
	// is what the clipping checks look at.
	swatch_t wide(150, 8, 120, 20, specialcolormap_all_day[40]);
	front.add_component(&wide);

	const scr_coord back_pos(150, 30), front_pos(16, 60);
	const scr_size back_size(160, 120), front_size(200, 120);
	kelwin_gadget_flags_t flags;
	flags.close = flags.sticky = true;

	// the back window: its title colour darkened as for a window below
	const system_color_t back_title = display_blend_colors((system_color_t)back.get_titlecolor(),
	                                                       specialcolormap_all_day[240], env_t::bottom_window_darkness);
	// The back window is finished, title bar and client area, before the front one begins, because
	// the two overlap and the later drawing has to cover the earlier.
	win_draw_window_title(back_pos, back_size, back_title, back.get_name(), env_t::bottom_window_text_color,
	                      koord3d::invalid, 0, false, false, flags);
	back.draw(back_pos, back_size);

	// The flags are shared by both windows: close and sticky stay set from before. The go-to flag
	// is not set here; the title drawing turns it on itself when it is given a valid place.
	flags.help = flags.size = true;
	win_draw_window_title(front_pos, front_size, (system_color_t)front.get_titlecolor(), front.get_name(),
	                      env_t::front_window_text_color, koord3d(12, 34, 0), 1u << GADGET_CLOSE, true, false, flags);
	front.draw(front_pos, front_size);
	EXPECT_TRUE(flags.gotopos);

	// the client area is clipped: the wide component stops inside the frame
	const int y = front_pos.y + H + 10;
	// With the window at x = 16, column 214 still has the swatch's colour, column 215 belongs to
	// the frame's edge, and column 221 is outside.
	EXPECT_EQ(fb_pixel(front_pos.x + front_size.w - 2, y), specialcolormap_all_day[40]);
	EXPECT_NE(fb_pixel(front_pos.x + front_size.w - 1, y), specialcolormap_all_day[40]);
	EXPECT_NE(fb_pixel(front_pos.x + front_size.w + 5, y), specialcolormap_all_day[40]);
	// the drop shadow lies beside and below it
	EXPECT_NE(fb_pixel(front_pos.x + front_size.w + 1, front_pos.y + 100), desk);
	// The shadow is two pixels wide: the window ends before x = 216, so 217 is shadow and 218 is
	// desk. Row 160 is chosen below the back window, which ends at 150 and would otherwise hide
	// the desk.
	EXPECT_EQ(fb_pixel(front_pos.x + front_size.w + 2, front_pos.y + 100), desk);
	EXPECT_NE(fb_pixel(front_pos.x + 50, front_pos.y + front_size.h + 1), desk);
	EXPECT_EQ(fb_pixel(front_pos.x + 50, front_pos.y + front_size.h + 2), desk);
	// the title bar carries the title colour
	EXPECT_EQ(fb_pixel(front_pos.x + front_size.w - 20, front_pos.y + 3), (system_color_t)front.get_titlecolor());

	// For a person to look at.
	const std::filesystem::path out = std::filesystem::path(KEL_BINARY_DIR) / "test-output";
	std::filesystem::create_directories(out);
	const std::string picture = (out / "gui_windows.bmp").string();
	// An older picture is removed first, so a file found afterwards was written by this run.
	std::filesystem::remove(picture);
	EXPECT_EQ(dr_screenshot(picture.c_str(), 0, 0, 320, 200), 1);
	// pinned after looking at the picture
	EXPECT_EQ(fb_checksum(), 1938572464u);
}

#endif

} // namespace


// Buttons of each kind, a scrollbar and a text field in a window of the
// default theme, for a person to look at.
TEST_F(gui_frame_picture_test_t, a_window_of_buttons_a_scrollbar_and_a_text_field)
{
	fb_clear(specialcolormap_all_day[166]);
	window_t win("Controls");

	button_t box, round, check, left, right;
	box.init(button_t::box, "Box", scr_coord(10, 10), scr_size(80, 14));
	round.init(button_t::roundbox, "Round", scr_coord(100, 10), scr_size(80, 14));
	check.init(button_t::square_state, "Check", scr_coord(10, 32), scr_size(80, 12));
	check.pressed = true;
	// The arrows get neither a label nor a size here, unlike the buttons above.
	left.init(button_t::arrow_left, nullptr, scr_coord(100, 32));
	right.init(button_t::arrow_right, nullptr, scr_coord(120, 32));
	scrollbar_t bar(scrollbar_t::horizontal);
	bar.set_pos(scr_coord(10, 54));
	bar.set_size(scr_size(170, 12));
	bar.set_knob(30, 100);
	// The field is given this buffer together with its full size of 32. The array is declared
	// before the field and so outlives it.
	char text[32] = "Kelvadore";
	gui_textinput_t input;
	input.set_pos(scr_coord(10, 74));
	input.set_size(scr_size(170, 14));
	input.set_text(text, sizeof(text));
	// The word has nine letters, so position 9 is just behind the last one.
	input.set_cursor(9, 9);
	for(gui_component_t *c : std::vector<gui_component_t *>{ &box, &round, &check, &left, &right, &bar, &input }) {
		win.add_component(c);
	}

	const scr_coord pos(40, 30);
	const scr_size size(200, 130);
	kelwin_gadget_flags_t flags;
	flags.close = true;
	win_draw_window_title(pos, size, (system_color_t)win.get_titlecolor(), win.get_name(),
	                      env_t::front_window_text_color, koord3d::invalid, 0, false, false, flags);
	win.draw(pos, size);

	const std::filesystem::path out = std::filesystem::path(KEL_BINARY_DIR) / "test-output";
	std::filesystem::create_directories(out);
	const std::string picture = (out / "gui_controls.bmp").string();
	std::filesystem::remove(picture);
	EXPECT_EQ(dr_screenshot(picture.c_str(), 0, 0, 320, 200), 1);

	// the field's text shows against the field: some of its pixels are in
	// the edit colour, which differs from the field's face
	const sint16 fx = (sint16)(pos.x + 10), fy = (sint16)(pos.y + gui_theme_t::gui_titlebar_height + 74);
	// Sampled near the right end of the 170 pixel wide field and at half its height, well past the
	// short text, to get the bare background.
	const system_color_t face = fb_pixel(fx + 160, fy + 7);
	EXPECT_NE(face, gui_theme_t::gui_color_edit_text);
	int ink = 0;
	// Counts within rows 1 to 12 and columns 1 to 168, leaving out the outermost pixels of the 170
	// x 14 field, so that its border cannot add to the count.
	for(int y = fy + 1; y < fy + 13; y++) {
		for(int x = fx + 1; x < fx + 169; x++) {
			ink += fb_pixel(x, y) == gui_theme_t::gui_color_edit_text;
		}
	}
	EXPECT_GT(ink, 20);
	// pinned after looking at the picture
	EXPECT_EQ(fb_checksum(), 1136620202u);
}

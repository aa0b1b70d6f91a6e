#include "kelsys_s2.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <atomic>
#include <csignal>
#include <pthread.h>
#include <thread>
#include <cstring>
#include <string>

#include "kelevent.h"
#include "kelsys.h"
#include "dataobj/environment.h"
#include "display/kelgraph.h"
#include "support/display_fixture.h"
#include "support/tempdir.h"

namespace {

TEST(Kelsys_s2, SystemColourIsRgb565)
{
	struct {
		uint8 r, g, b;
		system_color_t pixel;
	} cases[] = {
		{ 0, 0, 0, 0x0000 },
		{ 255, 255, 255, 0xFFFF },
		{ 255, 0, 0, 0xF800 },
		{ 0, 255, 0, 0x07E0 },
		{ 0, 0, 255, 0x001F },
		{ 8, 4, 8, 0x0821 },
		{ 7, 3, 7, 0x0000 },
		{ 0x88, 0xAB, 0xD3, 0x8D5A },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(get_system_color(c.r, c.g, c.b), c.pixel) << (int)c.r << "," << (int)c.g << "," << (int)c.b;
	}
}



class Kelsys_s2Window : public display_test_t
{
protected:
	// Pushes the event and translates it as the event layer does.
	static sys_event_t translate(const SDL_Event &e)
	{
		push(e);
		GetEventsNoWait();
		return sys_event;
	}
};


TEST(Kelsys_s2, ScaleConversions)
{
	struct {
		int scale, window, framebuffer, back;
	} cases[] = {
		{ 32, 1001, 1001, 1001 },
		{ 48, 1000, 666, 999 },   // 150 %: truncated both ways
		{ 48, 150, 100, 150 },
		{ 64, 101, 50, 100 },
		{ 24, 30, 40, 30 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(dr_window_to_framebuffer(c.window, c.scale), c.framebuffer) << c.scale << " " << c.window;
		EXPECT_EQ(dr_framebuffer_to_window(c.framebuffer, c.scale), c.back) << c.scale << " " << c.framebuffer;
	}
}


TEST_F(Kelsys_s2Window, WindowOfTheRequestedSize)
{
	ASSERT_TRUE(open_display(640, 480));
	int w = 0, h = 0;
	SDL_GetWindowSize(dr_get_window(), &w, &h);
	EXPECT_EQ(w, 640);
	EXPECT_EQ(h, 480);
	EXPECT_EQ(disp_width, 640);
	EXPECT_EQ(display_get_height(), 480);
	EXPECT_STREQ(SDL_GetWindowTitle(dr_get_window()), "Kelvadore 1.0.0 Nightly - r1  VUNK v18");
	EXPECT_TRUE(SDL_GetWindowFlags(dr_get_window()) & SDL_WINDOW_RESIZABLE);
}


TEST_F(Kelsys_s2Window, FrameBufferWidthIsAMultipleOf16)
{
	ASSERT_TRUE(open_display(1000, 600));
	EXPECT_EQ(disp_width, 1008);
	close_display();

	// 150 %: 1000 * 32 / 48 = 666, rounded up to 672; the window 1008 wide
	dr_set_scale(48, 48);
	ASSERT_TRUE(open_display(1000, 600));
	EXPECT_EQ(disp_width, 672);
	EXPECT_EQ(display_get_width(), 672);
	EXPECT_EQ(display_get_height(), 400);
	int w = 0, h = 0;
	SDL_GetWindowSize(dr_get_window(), &w, &h);
	EXPECT_EQ(w, 1008);
	EXPECT_EQ(h, 600);
}


TEST_F(Kelsys_s2Window, MousePositionsAreScaledBothWays)
{
	dr_set_scale(48, 48);
	ASSERT_TRUE(open_display(960, 600));

	const sys_event_t e = translate(motion(150, 90, 0));
	EXPECT_EQ(e.type, SYS_EVENT_MOVE);
	EXPECT_EQ(e.code, SYS_MOUSE_MOVED);
	EXPECT_EQ(e.mx, 100);
	EXPECT_EQ(e.my, 60);
	EXPECT_EQ(get_mouse_x(), 100);
	EXPECT_EQ(get_mouse_y(), 60);

	// moving the pointer to a frame-buffer position puts it at the window
	// position that comes back as the same frame-buffer position
	drain_events();
	move_pointer(200, 120);
	int wx = 0, wy = 0;
	SDL_PumpEvents();
	SDL_GetMouseState(&wx, &wy);
	EXPECT_EQ(wx, 300);
	EXPECT_EQ(wy, 180);
	GetEventsNoWait();
	EXPECT_EQ(sys_event.type, SYS_EVENT_MOVE);
	EXPECT_EQ(sys_event.mx, 200);
	EXPECT_EQ(sys_event.my, 120);
}


TEST_F(Kelsys_s2Window, KeyTable)
{
	ASSERT_TRUE(open_display(320, 200));
	struct {
		SDL_Keycode sym;
		Uint16 mod;
		uint64 code;
		sint32 key_mod;
	} cases[] = {
		{ SDLK_BACKSPACE, 0, 8, 0 },
		{ SDLK_TAB, KMOD_LSHIFT, 9, SYS_MOD_SHIFT },
		{ SDLK_RETURN, 0, 13, 0 },
		{ SDLK_KP_ENTER, KMOD_NUM, 13, 0 },
		{ SDLK_ESCAPE, 0, 27, 0 },
		{ SDLK_DELETE, 0, 127, 0 },
		{ SDLK_c, KMOD_LCTRL, 3, SYS_MOD_CTRL },
		{ SDLK_a, KMOD_RCTRL | KMOD_LSHIFT, 1, SYS_MOD_CTRL | SYS_MOD_SHIFT },
		{ SDLK_z, KMOD_LGUI, 26, SYS_MOD_CTRL },
		{ SDLK_c, 0, 0, 0 },            // the letter itself comes as text
		{ SDLK_F1, 0, 256, 0 },
		{ SDLK_F12, 0, 267, 0 },
		{ SDLK_F13, 0, 268, 0 },
		{ SDLK_F15, 0, 270, 0 },
		{ SDLK_PAUSE, 0, 16, 0 },
		{ SDLK_HOME, 0, 278, 0 },
		{ SDLK_END, 0, 279, 0 },
		{ SDLK_PAGEUP, 0, 62, 0 },
		{ SDLK_PAGEDOWN, 0, 60, 0 },
		{ SDLK_UP, 0, 273, 0 },
		{ SDLK_DOWN, 0, 274, 0 },
		{ SDLK_RIGHT, 0, 275, 0 },
		{ SDLK_LEFT, 0, 276, 0 },
		// the keypad moves while num lock is off ...
		{ SDLK_KP_1, 0, 279, 0 },
		{ SDLK_KP_2, 0, 274, 0 },
		{ SDLK_KP_3, 0, 60, 0 },
		{ SDLK_KP_4, 0, 276, 0 },
		{ SDLK_KP_6, 0, 275, 0 },
		{ SDLK_KP_7, 0, 278, 0 },
		{ SDLK_KP_8, 0, 273, 0 },
		{ SDLK_KP_9, 0, 62, 0 },
		{ SDLK_KP_PERIOD, 0, 127, 0 },
		{ SDLK_KP_5, 0, 0, 0 },
		// ... and types digits through text input while it is on
		{ SDLK_KP_8, KMOD_NUM, 0, 0 },
		{ SDLK_KP_PERIOD, KMOD_NUM, 0, 0 },
		{ SDLK_INSERT, 0, 0, 0 },
	};
	for(const auto &c : cases) {
		const sys_event_t e = translate(key_down(c.sym, c.mod));
		EXPECT_EQ(e.type, SYS_EVENT_KEY) << SDL_GetKeyName(c.sym);
		EXPECT_EQ(e.code, c.code) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
		EXPECT_EQ(e.key_mod, c.key_mod) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
	}

	SDL_Event up = key_down(SDLK_UP, 0);
	up.type = SDL_KEYUP;
	const sys_event_t e = translate(up);
	EXPECT_EQ(e.type, SYS_EVENT_KEY);
	EXPECT_EQ(e.code, 0u);
}


TEST_F(Kelsys_s2Window, TypedCharactersNeverLookLikeKeys)
{
	ASSERT_TRUE(open_display(320, 200));
	struct {
		const char *text;
		uint64 type;
		uint64 code; // for keys
	} cases[] = {
		{ "c", SYS_EVENT_KEY, 'c' },
		{ "8", SYS_EVENT_KEY, '8' },
		{ "\xC3\xA9", SYS_EVENT_KEY, 0xE9 },           // é
		{ "\xC3\xBF", SYS_EVENT_KEY, 0xFF },           // ÿ
		// from U+0100 on the code points are those of F1 ... End
		{ "\xC4\x80", SYS_EVENT_STRING, 0 },           // Ā = F1
		{ "\xC4\x91", SYS_EVENT_STRING, 0 },           // đ = up
		{ "\xC4\x97", SYS_EVENT_STRING, 0 },           // ė = End
		{ "\xE2\x82\xAC", SYS_EVENT_STRING, 0 },       // €
		{ "\xF0\x9F\x99\x82", SYS_EVENT_STRING, 0 },   // beyond the BMP
		{ "ab", SYS_EVENT_STRING, 0 },
	};
	for(const auto &c : cases) {
		const sys_event_t e = translate(text_input(c.text));
		EXPECT_EQ(e.type, c.type) << c.text;
		if(c.type == SYS_EVENT_KEY) {
			EXPECT_EQ(e.code, c.code) << c.text;
		}
		else {
			EXPECT_STREQ(reinterpret_cast<const char *>((uintptr_t)e.code), c.text);
		}
	}
}


TEST_F(Kelsys_s2Window, ControlCGivesCodeThreeAndPlainCAKeyThenText)
{
	ASSERT_TRUE(open_display(320, 200));
	event_t ev;
	push(key_down(SDLK_c, KMOD_LCTRL));
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_class, EV_KEYBOARD);
	EXPECT_EQ(ev.ev_code, 3u);
	EXPECT_EQ(event_get_last_control_shift(), (int)KEY_MOD_CTRL);

	push(key_down(SDLK_c, 0));
	push(text_input("c"));
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_class, EV_KEYBOARD);
	EXPECT_EQ(ev.ev_code, 0u);
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_class, EV_KEYBOARD);
	EXPECT_EQ(ev.ev_code, (uint32)'c');
	display_poll_event(&ev);
	EXPECT_EQ(ev.ev_class, EV_NONE);
}


TEST_F(Kelsys_s2Window, MouseButtonsAndWheel)
{
	ASSERT_TRUE(open_display(320, 200));
	struct {
		bool down;
		Uint8 button;
		uint64 code;
	} cases[] = {
		{ true, SDL_BUTTON_LEFT, SYS_MOUSE_LEFTDOWN },
		{ true, SDL_BUTTON_MIDDLE, SYS_MOUSE_MIDDOWN },
		{ true, SDL_BUTTON_RIGHT, SYS_MOUSE_RIGHTDOWN },
		{ true, SDL_BUTTON_X1, SYS_MOUSE_WHEELUP },
		{ true, SDL_BUTTON_X2, SYS_MOUSE_WHEELDOWN },
		{ false, SDL_BUTTON_LEFT, SYS_MOUSE_LEFTUP },
		{ false, SDL_BUTTON_MIDDLE, SYS_MOUSE_MIDUP },
		{ false, SDL_BUTTON_RIGHT, SYS_MOUSE_RIGHTUP },
		{ false, SDL_BUTTON_X1, 0 },    // no code of its own
	};
	for(const auto &c : cases) {
		const sys_event_t e = translate(mouse_button(c.down, c.button, 40, 30));
		EXPECT_EQ(e.type, SYS_EVENT_MOUSE) << (int)c.button;
		EXPECT_EQ(e.code, c.code) << (int)c.down << " " << (int)c.button;
		EXPECT_EQ(e.mx, 40);
		EXPECT_EQ(e.my, 30);
	}

	struct {
		int y;
		uint64 code;
	} wheels[] = { { 1, SYS_MOUSE_WHEELUP }, { 3, SYS_MOUSE_WHEELUP }, { -1, SYS_MOUSE_WHEELDOWN }, { 0, SYS_MOUSE_WHEELDOWN } };
	for(const auto &w : wheels) {
		SDL_Event e;
		memset(&e, 0, sizeof(e));
		e.type = SDL_MOUSEWHEEL;
		e.wheel.y = w.y;
		e.wheel.x = w.y == 0 ? 2 : 0;
		const sys_event_t s = translate(e);
		EXPECT_EQ(s.type, SYS_EVENT_MOUSE);
		EXPECT_EQ(s.code, w.code) << w.y;
	}

	// the buttons a motion carries
	const sys_event_t m = translate(motion(5, 6, SDL_BUTTON_LMASK | SDL_BUTTON_MMASK));
	EXPECT_EQ(m.mb, SYS_BUTTON_LEFT | SYS_BUTTON_MIDDLE);
	EXPECT_EQ(translate(motion(5, 6, SDL_BUTTON_RMASK)).mb, SYS_BUTTON_RIGHT);
}


TEST_F(Kelsys_s2Window, RunsOfMotionsAreCoalesced)
{
	ASSERT_TRUE(open_display(320, 200));
	push(motion(1, 1, 0));
	push(motion(2, 2, 0));
	push(motion(3, 4, 0));
	GetEventsNoWait();
	EXPECT_EQ(sys_event.type, SYS_EVENT_MOVE);
	EXPECT_EQ(sys_event.mx, 3);
	EXPECT_EQ(sys_event.my, 4);
	GetEventsNoWait();
	EXPECT_EQ(sys_event.type, SYS_EVENT_NONE);

	// a key behind the motions is translated, at the last motion's position
	push(motion(7, 7, 0));
	push(motion(8, 9, 0));
	push(key_down(SDLK_ESCAPE, 0));
	GetEventsNoWait();
	EXPECT_EQ(sys_event.type, SYS_EVENT_KEY);
	EXPECT_EQ(sys_event.code, 27u);
	EXPECT_EQ(sys_event.mx, 8);
	EXPECT_EQ(sys_event.my, 9);

	// the waiting form too, also for a single motion at the end of SDL's
	// poll cycle
	push(motion(10, 10, 0));
	push(motion(11, 12, 0));
	GetEvents();
	EXPECT_EQ(sys_event.type, SYS_EVENT_MOVE);
	EXPECT_EQ(sys_event.mx, 11);
	EXPECT_EQ(sys_event.my, 12);
	push(motion(21, 22, 0));
	GetEvents();
	EXPECT_EQ(sys_event.type, SYS_EVENT_MOVE);
	EXPECT_EQ(sys_event.mx, 21);
	EXPECT_EQ(sys_event.my, 22);
}


// The poll without waiting hands out what one pump brought and then ends its
// cycle, also where the waiting form left SDL's own end-of-cycle mark.
TEST_F(Kelsys_s2Window, PollCyclesEndWhereTheirEventsEnd)
{
	ASSERT_TRUE(open_display(320, 200));
	drain_events();
	// The waiting form takes the key after a motion and leaves the mark of
	// the poll it looked ahead with.
	push(motion(3, 3, 0));
	push(key_down(SDLK_ESCAPE, 0));
	GetEvents();
	EXPECT_EQ(sys_event.type, SYS_EVENT_KEY);
	GetEventsNoWait();
	EXPECT_EQ(sys_event.type, SYS_EVENT_NONE);

	struct {
		int keys;
	} cases[] = { { 0 }, { 1 }, { 3 } };
	for(const auto &c : cases) {
		for(int i = 0; i < c.keys; i++) {
			push(key_down(SDLK_ESCAPE, 0));
		}
		for(int i = 0; i < c.keys; i++) {
			GetEventsNoWait();
			EXPECT_EQ(sys_event.type, SYS_EVENT_KEY) << c.keys << " " << i;
		}
		GetEventsNoWait();
		EXPECT_EQ(sys_event.type, SYS_EVENT_NONE) << c.keys;
		// A new cycle sees what came after the last one.
		push(motion(c.keys + 5, 6, 0));
		GetEventsNoWait();
		EXPECT_EQ(sys_event.type, SYS_EVENT_MOVE) << c.keys;
		EXPECT_EQ(sys_event.mx, c.keys + 5);
		GetEventsNoWait();
		EXPECT_EQ(sys_event.type, SYS_EVENT_NONE) << c.keys;
	}

	// SDL turns an interrupt into a quit event at its next pump: within a
	// cycle nothing pumps, so the cycle ends first, and the next one pumps.
	push(key_down(SDLK_ESCAPE, 0));
	push(key_down(SDLK_ESCAPE, 0));
	GetEventsNoWait();
	EXPECT_EQ(sys_event.type, SYS_EVENT_KEY);
	raise(SIGINT);
	GetEventsNoWait();
	EXPECT_EQ(sys_event.type, SYS_EVENT_KEY);
	GetEventsNoWait();
	EXPECT_EQ(sys_event.type, SYS_EVENT_NONE);
	GetEventsNoWait();
	EXPECT_EQ(sys_event.type, SYS_EVENT_SYSTEM);
	EXPECT_EQ(sys_event.code, (unsigned)SYS_SYSTEM_QUIT);
	GetEventsNoWait();
	EXPECT_EQ(sys_event.type, SYS_EVENT_NONE);
}


TEST_F(Kelsys_s2Window, QuitAndWindowResize)
{
	ASSERT_TRUE(open_display(320, 200));
	SDL_Event q;
	memset(&q, 0, sizeof(q));
	q.type = SDL_QUIT;
	sys_event_t e = translate(q);
	EXPECT_EQ(e.type, SYS_EVENT_SYSTEM);
	EXPECT_EQ(e.code, SYS_SYSTEM_QUIT);

	SDL_Event r;
	memset(&r, 0, sizeof(r));
	r.type = SDL_WINDOWEVENT;
	r.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
	r.window.windowID = SDL_GetWindowID(dr_get_window());
	r.window.data1 = 1001;
	r.window.data2 = 700;
	e = translate(r);
	EXPECT_EQ(e.type, SYS_EVENT_SYSTEM);
	EXPECT_EQ(e.code, SYS_SYSTEM_RESIZE);
	EXPECT_EQ(e.new_width, 1008);
	EXPECT_EQ(e.new_height, 700);

	// at 150 %
	dr_set_scale(48, 48);
	r.window.data1 = 1001;
	r.window.data2 = 600;
	e = translate(r);
	EXPECT_EQ(e.new_width, 672);
	EXPECT_EQ(e.new_height, 400);

	// other window events change nothing
	r.window.event = SDL_WINDOWEVENT_MOVED;
	EXPECT_EQ(translate(r).type, SYS_EVENT_NONE);
}


class fake_text_input_t : public dr_text_input_client_t
{
public:
	std::string composition;
	size_t start = 0, length = 0;
	int calls = 0;

	bool has_composition() const override { return !composition.empty(); }
	void set_composition_status(const char *text, size_t s, size_t l) override
	{
		composition = text;
		start = s;
		length = l;
		calls++;
	}
};

fake_text_input_t *focused_field = nullptr;


TEST_F(Kelsys_s2Window, InputMethodComposition)
{
	ASSERT_TRUE(open_display(320, 200));
	fake_text_input_t field;
	focused_field = &field;
	dr_set_focused_text_input_query([]() -> dr_text_input_client_t * { return focused_field; });

	// "かなa" with the second character selected: offset and length in bytes
	SDL_Event ed;
	memset(&ed, 0, sizeof(ed));
	ed.type = SDL_TEXTEDITING;
	strcpy(ed.edit.text, "\xE3\x81\x8B\xE3\x81\xAA" "a");
	ed.edit.start = 1;
	ed.edit.length = 1;
	EXPECT_EQ(translate(ed).type, SYS_EVENT_NONE);
	EXPECT_EQ(field.composition, "\xE3\x81\x8B\xE3\x81\xAA" "a");
	EXPECT_EQ(field.start, 3u);
	EXPECT_EQ(field.length, 3u);

	// keys belong to the input method meanwhile
	EXPECT_EQ(translate(key_down(SDLK_RETURN, 0)).type, SYS_EVENT_NONE);

	// the committed text ends the composition
	const sys_event_t t = translate(text_input("\xE3\x81\x8B\xE3\x81\xAA"));
	EXPECT_EQ(t.type, SYS_EVENT_STRING);
	field.composition.clear();
	EXPECT_EQ(translate(key_down(SDLK_RETURN, 0)).code, 13u);

	// a selection reaching past the text stops at its end
	ed.edit.start = 2;
	ed.edit.length = 10;
	translate(ed);
	EXPECT_EQ(field.start, 6u);
	EXPECT_EQ(field.length, 1u);

	// an empty composition ends it
	ed.edit.text[0] = 0;
	ed.edit.start = ed.edit.length = 0;
	translate(ed);
	EXPECT_EQ(field.composition, "");
	EXPECT_EQ(translate(key_down(SDLK_ESCAPE, 0)).code, 27u);

	focused_field = nullptr;
	dr_set_focused_text_input_query(nullptr);
}


TEST_F(Kelsys_s2Window, ScreenshotIsABitmapOfTheFrameBuffer)
{
	ASSERT_TRUE(open_display(64, 48));
	for(int y = 0; y < disp_height; y++) {
		for(int x = 0; x < disp_width; x++) {
			textur[y * disp_width + x] = get_system_color((uint8)(x * 4), (uint8)(y * 5), (uint8)((x ^ y) * 8));
		}
	}
	temp_dir_t dir;
	const std::string name = dir.file("shot.bmp");
	ASSERT_EQ(dr_screenshot(name.c_str(), 0, 0, 10, 10), 1);

	SDL_Surface *loaded = SDL_LoadBMP(name.c_str());
	ASSERT_NE(loaded, nullptr) << SDL_GetError();
	EXPECT_EQ(loaded->w, 64);
	EXPECT_EQ(loaded->h, 48);
	SDL_Surface *pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB565, 0);
	ASSERT_NE(pixels, nullptr);
	int wrong = 0;
	for(int y = 0; y < 48; y++) {
		const uint16 *row = reinterpret_cast<const uint16 *>(static_cast<const uint8 *>(pixels->pixels) + y * pixels->pitch);
		for(int x = 0; x < 64; x++) {
			wrong += row[x] != textur[y * disp_width + x];
		}
	}
	EXPECT_EQ(wrong, 0);
	SDL_FreeSurface(pixels);
	SDL_FreeSurface(loaded);
}


TEST_F(Kelsys_s2Window, ScreenshotNeverReplacesAFile)
{
	ASSERT_TRUE(open_display(64, 48));
	temp_dir_t dir;
	ASSERT_TRUE(dir.write("taken.bmp", "precious"));
	EXPECT_EQ(dr_screenshot(dir.file("taken.bmp").c_str(), 0, 0, 64, 48), -1);
	EXPECT_EQ(temp_dir_t::read(dir.file("taken.bmp")), "precious");
	EXPECT_EQ(dr_screenshot(dir.file("missing/folder.bmp").c_str(), 0, 0, 64, 48), -1);
	EXPECT_EQ(dr_screenshot(nullptr, 0, 0, 64, 48), -1);
}


TEST_F(Kelsys_s2Window, TextInputFollowsTheFocusOnlyWhenTheKeyboardIsHidden)
{
	ASSERT_TRUE(open_display(320, 200));
	const bool saved = env_t::hide_keyboard;

	env_t::hide_keyboard = false;
	EXPECT_TRUE(SDL_IsTextInputActive());
	dr_stop_textinput();
	EXPECT_TRUE(SDL_IsTextInputActive()) << "stays on all the time";

	env_t::hide_keyboard = true;
	dr_stop_textinput();
	EXPECT_FALSE(SDL_IsTextInputActive());
	dr_start_textinput();
	EXPECT_TRUE(SDL_IsTextInputActive());

	env_t::hide_keyboard = saved;
}


TEST_F(Kelsys_s2Window, FullScreenWindow)
{
	close_display();
	kelgraph_init(640, 480, 1);
	ASSERT_NE(dr_get_window(), nullptr);
	const Uint32 flags = SDL_GetWindowFlags(dr_get_window());
	EXPECT_TRUE(flags & SDL_WINDOW_FULLSCREEN);
	EXPECT_FALSE(flags & SDL_WINDOW_RESIZABLE);
	kelgraph_exit();
	EXPECT_EQ(dr_get_window(), nullptr);
}


TEST_F(Kelsys_s2Window, WholeFrameUploadsWhenAsked)
{
	const int whole_frames[2] = { 0, 1 };
	ASSERT_TRUE(dr_os_init(whole_frames));
	ASSERT_TRUE(open_display(64, 48));
	dr_flush();
	dr_flush();
	textur[10 * disp_width + 50] = 0x07E0;
	dr_flush();
	EXPECT_EQ(shown_pixel(50, 10), 0x07E0) << "sent without a mark";

	close_display();
	const int dirty_tiles[2] = { 0, 0 };
	ASSERT_TRUE(dr_os_init(dirty_tiles));
	ASSERT_TRUE(open_display(64, 48));
	dr_flush();
	dr_flush();
	textur[10 * disp_width + 50] = 0x07E0;
	dr_flush();
	EXPECT_NE(shown_pixel(50, 10), 0x07E0);
}


// The program on the dummy driver draws its frames but sends none to the
// window; the dirty tiles still move on frame by frame.
TEST_F(Kelsys_s2Window, UnseenWindowGetsNoFramesButTheTilesMoveOn)
{
	ASSERT_TRUE(open_display(64, 48));
	mark_screen_dirty();
	dr_flush();
	dr_flush();
	const uint16 before = shown_pixel(50, 10);
	const uint16 drawn = before == 0x07E0 ? 0x001F : 0x07E0;

	dr_set_headless_present(false);
	textur[10 * disp_width + 50] = drawn;
	mark_rect_dirty_wc(50, 10, 50, 10);
	dr_flush();
	EXPECT_EQ(shown_pixel(50, 10), before) << "not sent";
	temp_dir_t dir;
	const std::string name = dir.file("unseen.bmp");
	ASSERT_EQ(dr_screenshot(name.c_str(), 0, 0, 64, 48), 1);
	SDL_Surface *loaded = SDL_LoadBMP(name.c_str());
	ASSERT_NE(loaded, nullptr) << SDL_GetError();
	SDL_Surface *pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB565, 0);
	ASSERT_NE(pixels, nullptr);
	EXPECT_EQ(reinterpret_cast<const uint16 *>(static_cast<const uint8 *>(pixels->pixels) + 10 * pixels->pitch)[50], drawn)
		<< "the screenshot shows the frame drawn";
	SDL_FreeSurface(pixels);
	SDL_FreeSurface(loaded);

	// The mark of the unseen frame is sent once more in the next one, and
	// not in the one after.
	dr_set_headless_present(true);
	dr_flush();
	EXPECT_EQ(shown_pixel(50, 10), drawn);
	textur[10 * disp_width + 50] = before;
	dr_flush();
	EXPECT_EQ(shown_pixel(50, 10), drawn);
}


TEST_F(Kelsys_s2Window, AutoScaleNeedsTheDpi)
{
	// The dummy display reports no DPI: the scale stays as it was.
	dr_set_scale(40, 44);
	EXPECT_FALSE(dr_auto_scale(true));
	EXPECT_EQ(dr_get_x_scale(), 40);
	EXPECT_EQ(dr_get_y_scale(), 44);
	EXPECT_TRUE(dr_auto_scale(false));
	EXPECT_EQ(dr_get_x_scale(), 32);
	EXPECT_EQ(dr_get_y_scale(), 32);
}


TEST_F(Kelsys_s2Window, SettableClock)
{
	fake_now = 1234;
	EXPECT_EQ(dr_time(), 1234u);
	dr_set_clock(nullptr);
	const uint32 t = dr_time();
	EXPECT_LT(t, 1000000u) << "SDL's milliseconds since start";
}


TEST_F(Kelsys_s2Window, WhereASleepEndsWhenInputComes)
{
	const struct {
		const char *what;
		bool poll, sleep, input_sleep;
		bool ends;
	} cases[] = {
		// the dummy driver: only the quit a signal brings can come
		{ "the driver's own", false, false, false, true },
		{ "a test's poll", true, false, false, false },
		{ "a test's sleep", false, true, false, false },
		{ "a test's sleep and input sleep", false, true, true, true },
		{ "a test's poll and input sleep", true, false, true, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		dr_set_poll(c.poll ? +[] {} : nullptr);
		dr_set_sleep(c.sleep ? +[](uint32) {} : nullptr);
		dr_set_input_sleep(c.input_sleep ? +[](uint32) {} : nullptr);
		EXPECT_EQ(dr_input_ends_sleep(), c.ends);
	}
	dr_set_poll(nullptr);
	dr_set_sleep(nullptr);
	dr_set_input_sleep(nullptr);
}


namespace {

std::atomic<bool> interrupt_sleeper{ false };

}

// The sleep of the dummy driver, which takes no device input, ends at once
// when an event waits already and when a signal comes (SDL's own sleep would
// sleep on after it): the quit SDL makes of SIGINT is then polled at once.
// Measured on SDL's real clock, against a sleep of 20 s that must not pass.
TEST_F(Kelsys_s2Window, TheDummyDriversSleepEndsAtAnEventOrASignal)
{
	ASSERT_TRUE(open_display(320, 200));
	drain_events();
	ASSERT_TRUE(dr_input_ends_sleep());

	push(key_down(SDLK_ESCAPE, 0));
	Uint32 start = SDL_GetTicks();
	dr_input_sleep(20000);
	EXPECT_LT(SDL_GetTicks() - start, 10000u) << "an event waited";
	GetEventsNoWait();
	EXPECT_EQ(sys_event.type, SYS_EVENT_KEY) << "the sleep took no input";
	GetEventsNoWait();
	EXPECT_EQ(sys_event.type, SYS_EVENT_NONE);

	// The interrupt goes to the sleeping thread, again and again until its
	// sleep returned: one sent before the sleep began would only be taken.
	interrupt_sleeper = true;
	const pthread_t sleeper = pthread_self();
	std::thread interrupter([sleeper] {
		while(interrupt_sleeper) {
			std::this_thread::sleep_for(std::chrono::milliseconds(50));
			if(interrupt_sleeper) {
				pthread_kill(sleeper, SIGINT);
			}
		}
	});
	start = SDL_GetTicks();
	dr_input_sleep(20000);
	interrupt_sleeper = false;
	interrupter.join();
	EXPECT_LT(SDL_GetTicks() - start, 10000u) << "the signal did not end the sleep";
	bool quit = false;
	for(int i = 0; i < 3 && !quit; i++) {
		GetEventsNoWait();
		quit = sys_event.type == SYS_EVENT_SYSTEM && sys_event.code == (unsigned)SYS_SYSTEM_QUIT;
	}
	EXPECT_TRUE(quit);
	drain_events();
}

}

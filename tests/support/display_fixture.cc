/*
 * Runs the system layer, event layer and renderer on SDL's dummy drivers, with a clock and a font
 * under the test's control. The system layer is started once per suite; the window, clock, scale,
 * font hooks and event queues are handled per test. A test opens a window, builds events addressed
 * to it and pushes them for the next poll, or reads back a pixel that was shown.
 */
#include "support/display_fixture.h"

#include <cstdlib>
#include <cstring>

#include <SDL.h>

#include "kelevent.h"
#include "kelsys_s2.h"
#include "display/kelgraph.h"

uint32 fake_now = 0;

namespace {

bool test_font_loaded = false;

// The hooks share test_font_loaded, so the renderer sees a font as loaded only between a load and
// a release. The table is static because its address is handed over.
const display_font_hooks_t test_font = {
	[]() { test_font_loaded = false; },
	[](const char *) -> uint16 { test_font_loaded = true; return 256; },
	[]() { return test_font_loaded; },
	[]() -> sint16 { return 11; },
};

} // namespace


void install_test_font()
{
	display_set_font_hooks(&test_font);
}


void remove_test_font()
{
	display_set_font_hooks(nullptr);
	test_font_loaded = false;
}


void display_test_t::SetUpTestSuite()
{
	// The last argument 1 overrides a value from the environment. Both must be set before
	// dr_os_init, because SDL reads them when it starts its drivers.
	setenv("SDL_VIDEODRIVER", "dummy", 1);
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	const int flags[2] = { 0, 0 };
	ASSERT_TRUE(dr_os_init(flags));
}


void display_test_t::SetUp()
{
	fake_now = 0;
	dr_set_clock([]() { return fake_now; });
	dr_set_scale(32, 32);
	// These tests read back what reached the window, which a game started
	// before them in this process turned off.
	dr_set_headless_present(true);
	install_test_font();
	drain_events();
}


void display_test_t::TearDown()
{
	// The renderer shuts down while the test font is still installed; the hooks are removed last.
	close_display();
	drain_events();
	dr_set_clock(nullptr);
	dr_set_scale(32, 32);
	dr_set_focused_text_input_query(nullptr);
	remove_test_font();
}


bool display_test_t::open_display(int w, int h)
{
	// Closing first lets a test call this again to get a window of another size.
	close_display();
	kelgraph_init((sint16)w, (sint16)h, 0);
	open = dr_get_window() != nullptr;
	EXPECT_TRUE(open);
	// opening the window sends window events of its own
	drain_events();
	return open;
}


void display_test_t::close_display()
{
	if(open) {
		kelgraph_exit();
		open = false;
	}
}


SDL_Renderer *display_test_t::window_renderer()
{
	SDL_Window *w = dr_get_window();
	return w ? SDL_GetRenderer(w) : nullptr;
}


uint16 display_test_t::shown_pixel(int x, int y)
{
	uint16 pixel = 0;
	const SDL_Rect r = { x, y, 1, 1 };
	SDL_Renderer *renderer = window_renderer();
	EXPECT_NE(renderer, nullptr);
	if(renderer) {
		// The pitch of 2 bytes is one RGB565 pixel. If the read fails, the pixel stays 0 and the
		// test is marked as failed.
		EXPECT_EQ(SDL_RenderReadPixels(renderer, &r, SDL_PIXELFORMAT_RGB565, &pixel, 2), 0) << SDL_GetError();
	}
	return pixel;
}


void display_test_t::drain_events()
{
	// Pumping first moves events still waiting in the video driver into SDL's queue, so the flush
	// removes them as well.
	SDL_PumpEvents();
	SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	event_reset();
	sys_event = sys_event_t();
}


void display_test_t::push(const SDL_Event &e)
{
	// A poll stops at the mark SDL leaves at the end of the events it had
	// gathered; without it the pushed event is the next one a poll returns.
	SDL_FlushEvent(SDL_POLLSENTINEL);
	// SDL_PushEvent takes a non-const pointer, hence the copy. It returns 1 when the event was
	// queued and 0 when a filter dropped it.
	SDL_Event copy = e;
	ASSERT_EQ(SDL_PushEvent(&copy), 1) << SDL_GetError();
}


SDL_Event display_test_t::key_down(SDL_Keycode sym, Uint16 mod)
{
	SDL_Event e;
	memset(&e, 0, sizeof(e));
	e.type = SDL_KEYDOWN;
	e.key.state = SDL_PRESSED;
	e.key.keysym.sym = sym;
	e.key.keysym.mod = mod;
	e.key.windowID = SDL_GetWindowID(dr_get_window());
	return e;
}


SDL_Event display_test_t::text_input(const char *text)
{
	SDL_Event e;
	memset(&e, 0, sizeof(e));
	e.type = SDL_TEXTINPUT;
	// Longer text is cut one byte short of the buffer, and the memset above guarantees the closing
	// zero.
	strncpy(e.text.text, text, sizeof(e.text.text) - 1);
	e.text.windowID = SDL_GetWindowID(dr_get_window());
	return e;
}


SDL_Event display_test_t::mouse_button(bool down, Uint8 button, int x, int y)
{
	SDL_Event e;
	memset(&e, 0, sizeof(e));
	e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
	e.button.button = button;
	e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
	e.button.x = x;
	e.button.y = y;
	e.button.windowID = SDL_GetWindowID(dr_get_window());
	return e;
}


SDL_Event display_test_t::motion(int x, int y, Uint32 state)
{
	SDL_Event e;
	memset(&e, 0, sizeof(e));
	e.type = SDL_MOUSEMOTION;
	e.motion.x = x;
	e.motion.y = y;
	e.motion.state = state;
	e.motion.windowID = SDL_GetWindowID(dr_get_window());
	return e;
}

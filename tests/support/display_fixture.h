#ifndef TESTS_SUPPORT_DISPLAY_FIXTURE_H
#define TESTS_SUPPORT_DISPLAY_FIXTURE_H

// A headless window for the tests of the system layer, the event layer and
// the renderer: SDL's dummy video driver, a stand-in font so that the
// renderer starts, and a clock the test sets.

#include <gtest/gtest.h>

#include "keltypes.h"

#include <SDL.h>

// The time dr_time() reports while a display_test_t runs.
extern uint32 fake_now;

class display_test_t : public ::testing::Test
{
protected:
	static void SetUpTestSuite();
	void SetUp() override;
	void TearDown() override;

	// Starts the renderer with a window of w x h (window pixels); false
	// (and a failed test) when it did not open.
	bool open_display(int w, int h);
	void close_display();

	// The renderer drawing into the window, null without one.
	static SDL_Renderer *window_renderer();
	// One pixel of what was shown last, read back from the window (RGB565).
	static uint16 shown_pixel(int x, int y);

	// Empties SDL's queue and the event layer.
	static void drain_events();

	// Puts an SDL event into SDL's queue so that the next poll returns it.
	static void push(const SDL_Event &e);
	static SDL_Event key_down(SDL_Keycode sym, Uint16 mod);
	static SDL_Event text_input(const char *text);
	static SDL_Event mouse_button(bool down, Uint8 button, int x, int y);
	static SDL_Event motion(int x, int y, Uint32 state);

private:
	bool open = false;
};

// Font routines that always "load" a font of 256 glyphs, 11 pixels high.
void install_test_font();
void remove_test_font();

#endif

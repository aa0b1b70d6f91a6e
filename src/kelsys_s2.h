#ifndef KELSYS_S2_H
#define KELSYS_S2_H

// The system layer over SDL2: window, frame upload, input and time.
//
// The program works in frame-buffer pixels; this layer alone converts to and
// from window pixels by the scale factors. It owns the 16-bit RGB565 frame
// buffer the renderer draws into, uploads the changed parts of it, and turns
// SDL input into the record `sys_event`, which the event layer reads.

#include <cstddef>

#include "keltypes.h"
#include "display/scr_coord.h"
// dr_time, the clock this layer's event times and repeats are measured by
#include "kelsys.h"
// get_system_color, the colour conversion into this layer's RGB565 pixels
#include "utils/palette.h"

struct SDL_Window;


// --- the last system event -------------------------------------------------

enum sys_event_type_t : uint64 {
	SYS_EVENT_NONE   = 0,
	SYS_EVENT_MOUSE  = 1,   // mouse button or wheel
	SYS_EVENT_KEY    = 2,
	SYS_EVENT_MOVE   = 3,   // mouse moved
	SYS_EVENT_STRING = 4,   // text of several characters
	SYS_EVENT_SYSTEM = 254,
	SYS_EVENT_IGNORE = 255
};

// Codes of SYS_EVENT_MOUSE and SYS_EVENT_MOVE.
enum sys_mouse_code_t : uint64 {
	SYS_MOUSE_LEFTUP     = 1,
	SYS_MOUSE_RIGHTUP    = 2,
	SYS_MOUSE_MIDUP      = 3,
	SYS_MOUSE_LEFTDOWN   = 4,
	SYS_MOUSE_RIGHTDOWN  = 5,
	SYS_MOUSE_MIDDOWN    = 6,
	SYS_MOUSE_MOVED      = 7,
	SYS_MOUSE_WHEELUP    = 8,
	SYS_MOUSE_WHEELDOWN  = 9
};

// Codes of SYS_EVENT_SYSTEM.
enum sys_system_code_t : uint64 {
	SYS_SYSTEM_QUIT   = 1,
	SYS_SYSTEM_RESIZE = 2
};

// Button bits of `mb`.
const sint32 SYS_BUTTON_LEFT = 1;
const sint32 SYS_BUTTON_RIGHT = 2;
const sint32 SYS_BUTTON_MIDDLE = 4;

// Modifier bits of `key_mod`.
const sint32 SYS_MOD_SHIFT = 1;
const sint32 SYS_MOD_CTRL = 2;   // control or command

struct sys_event_t
{
	uint64 type;
	// SYS_EVENT_KEY: the key code or 0; SYS_EVENT_STRING: the address of the
	// UTF-8 text, which stays valid until the next text arrives.
	uint64 code;
	sint32 mx, my;          // mouse position in frame-buffer pixels
	sint32 mb;              // buttons held
	sint32 new_width;       // SYS_SYSTEM_RESIZE: new frame-buffer size
	sint32 new_height;
	sint32 key_mod;
};

extern sys_event_t sys_event;


// --- start-up, window and frame upload -------------------------------------

// With `auto_scale` set: reads the display's DPI and scales the window so
// that 96 DPI is 1:1; false, scales unchanged, when the DPI cannot be read.
// Without it the scale becomes 1:1.
bool dr_auto_scale(bool auto_scale);

// Starts SDL video. flags[0]: present in step with the screen refresh;
// flags[1]: upload the whole frame every time instead of the dirty tiles.
// The first start has dr_quit_sdl run at the process's end.
bool dr_os_init(const int flags[2]);

// The current mode of the first display in frame-buffer pixels.
scr_size dr_query_screen_resolution();

// True when the video driver shows nothing and takes no input (SDL's dummy
// driver): nobody can answer a window.
bool dr_is_headless();
// Whether frames are still copied into the window and presented when the
// window is SDL's dummy one, which nobody sees (on by default, for tests
// that read the window back; the program turns it off).
void dr_set_headless_present(bool present);

// Shows a text that ends the start in a message box of the platform (SDL
// draws one without the game's window), so that a player who started the
// program from a desktop sees it; returns when it is closed. Headless runs
// (SDL's dummy and offscreen drivers, or no driver asked for a display)
// show nothing. True when a box was shown.
bool dr_show_message_box(const char *title, const char *text);

// Takes every message box instead of the platform while set, whatever the
// driver, so that a headless run can see what a player would be shown;
// null gives the boxes back to the platform. Returns the hook set before.
typedef void (*dr_message_box_hook_t)(const char *title, const char *text);
dr_message_box_hook_t dr_set_message_box_hook(dr_message_box_hook_t hook);

// Opens the window; the width of the frame buffer (a multiple of 16), 0 on
// failure.
int dr_os_open(int width, int height, bool fullscreen);
void dr_os_close();

// The frame buffer, once after opening.
system_color_t *dr_textur_init();
// Adapts to a new frame-buffer size; stores the new frame buffer in
// *textur and returns its row length.
int dr_textur_resize(system_color_t **textur, int w, int h);
void dr_prepare_flush();
// Uploads one rectangle of the frame buffer (cut to it).
void dr_textur(int x, int y, int w, int h);
// Uploads the changed parts of the frame and shows it.
void dr_flush();

// Scale factors in thirty-seconds (32 is 1:1). A window position p is the
// frame-buffer position p * 32 / scale, a frame-buffer size s the window
// size s * scale / 32.
int dr_get_x_scale();
int dr_get_y_scale();
// Sets both factors (each at least 1), as dr_auto_scale does from the DPI.
void dr_set_scale(int x_scale, int y_scale);
int dr_window_to_framebuffer(int window_pos, int scale);
int dr_framebuffer_to_window(int fb_size, int scale);

// The window, null while none is open (for diagnostics and tests).
SDL_Window *dr_get_window();


// --- mouse pointer ---------------------------------------------------------

void move_pointer(int x, int y);
// The hourglass when busy, otherwise the arrow.
void set_pointer(int busy);
// The arrow when visible, otherwise the blank pointer.
void show_pointer(int visible);


// --- screenshots -----------------------------------------------------------

// Writes the whole frame buffer as a new BMP file (the region is not used).
// An existing file is never replaced: the name must be new. 1 on success,
// -1 on failure.
int dr_screenshot(const char *filename, int x, int y, int w, int h);


// --- input -----------------------------------------------------------------

// Waits for the next SDL event and translates it into sys_event.
void GetEvents();
// Clears type and code of sys_event, then translates the next pending SDL
// event, if any.
void GetEventsNoWait();
// Replaces the poll of GetEventsNoWait (null: SDL's again), so that tests can
// see when the input is looked at; the replacement hands out no event.
typedef void (*dr_poll_fn)();
void dr_set_poll(dr_poll_fn poll);
// Lets SDL gather pending input.
void ex_ord_update_mx_my();

// Whether dr_input_sleep ends as soon as input comes, so that a caller need
// not wake on its own to look at the input. True where the video driver
// waits for its input (X11 and Wayland, with the window open: without one
// SDL waits by polling every ms), and where no device input can come at all
// (the dummy and offscreen drivers, whose one input is the quit SDL makes of
// SIGINT and SIGTERM, which end the sleep too). False where input is made by
// polling: the tests' poll (dr_set_poll), a replaced sleep (dr_set_sleep)
// without a replaced input wait, joysticks or sensors started (SDL polls
// them), any other driver.
bool dr_input_ends_sleep();
// Sleeps `ms` ms at most, less when input comes or a signal arrives, or not
// at once when input waits already; it takes no input.
void dr_input_sleep(uint32 ms);
// Replaces the waiting of dr_input_sleep (null: the driver's again), for
// tests on a replaced clock; while set, dr_input_ends_sleep is true unless
// the poll is replaced.
typedef void (*dr_input_sleep_fn)(uint32 ms);
void dr_set_input_sleep(dr_input_sleep_fn sleep);

// Text input is on all the time unless the user hides the keyboard; then the
// text fields start and stop it.
void dr_start_textinput();
void dr_stop_textinput();
// Tells the input method where the text cursor is (frame-buffer pixels).
void dr_notify_input_pos(int x, int y);

// The focused text input of the GUI as the input method sees it. Typed keys
// are held back while it shows a composition; compositions go to it.
class dr_text_input_client_t
{
public:
	// its composition text is not empty
	virtual bool has_composition() const = 0;
	// the input method's string and its target segment in bytes
	virtual void set_composition_status(const char *composition, size_t start, size_t length) = 0;

protected:
	~dr_text_input_client_t() = default;
};
// The GUI installs a query for the focused text input (null when the focus
// is elsewhere).
typedef dr_text_input_client_t *(*dr_focused_text_input_fn)();
void dr_set_focused_text_input_query(dr_focused_text_input_fn query);

#endif

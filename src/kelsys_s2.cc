// The system layer over SDL2: the window and its surfaces, frame upload,
// keyboard and mouse input and time.

#include "kelsys_s2.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <time.h>
#include <unistd.h>

#include <SDL.h>

#include "kelevent.h"
#include "kelmem.h"
#include "kelsys.h"
#include "unicode.h"
#include "dataobj/environment.h"
#include "display/kelgraph.h"
#include "kelversion.h"
#include "utils/log.h"

sys_event_t sys_event;

namespace {

const char WINDOW_TITLE[] = "Kelvadore " KEL_VERSION " - " KEL_REVISION "  VUNK v18";

// Scale factors in thirty-seconds; 32 is 1:1.
int x_scale = 32;
int y_scale = 32;

// Back-end flags of dr_os_init.
bool sync_to_refresh = false;
bool use_dirty_tiles = true;
// SDL's dummy video driver shows no window: copying the frame into its
// texture and presenting it only burns CPU (half of a drawn frame in
// headless fast forward). The program skips that (dr_set_headless_present);
// the frame buffer itself is drawn as ever, so screenshots see every frame.
bool headless_present = true;
bool window_unseen = false;

SDL_Window *window = nullptr;
SDL_Renderer *renderer = nullptr;
SDL_Texture *screen_tx = nullptr;
// The frame buffer: a surface over memory of our own, so that its rows
// follow each other without gaps whatever the width.
SDL_Surface *screen = nullptr;
system_color_t *screen_pixels = nullptr;

SDL_Cursor *arrow = nullptr;
SDL_Cursor *hourglass = nullptr;
SDL_Cursor *blank = nullptr;

// Input method: a composition is underway; its text. Texts of several
// characters have their own buffer, so that a string event stays readable
// while a composition goes on.
bool composition_underway = false;
char composition_text[SDL_TEXTEDITINGEVENT_TEXT_SIZE];
char input_text[SDL_TEXTINPUTEVENT_TEXT_SIZE];

dr_focused_text_input_fn focused_text_input = nullptr;

// The hourglass: 16 x 22 pixels, hot spot (8, 11), 2 bytes per row.
const uint8 hourglass_data[] = {
	0x3f, 0xfe, 0x30, 0x06, 0x3f, 0xfe, 0x10, 0x04, 0x10, 0x04, 0x12, 0xa4,
	0x11, 0x44, 0x18, 0x8c, 0x0c, 0x18, 0x06, 0xb0, 0x03, 0x60, 0x03, 0x60,
	0x06, 0x30, 0x0c, 0x98, 0x18, 0x0c, 0x10, 0x84, 0x11, 0x44, 0x12, 0xa4,
	0x15, 0x54, 0x3f, 0xfe, 0x30, 0x06, 0x3f, 0xfe
};
const uint8 hourglass_mask[] = {
	0x3f, 0xfe, 0x3f, 0xfe, 0x3f, 0xfe, 0x1f, 0xfc, 0x1f, 0xfc, 0x1f, 0xfc,
	0x1f, 0xfc, 0x1f, 0xfc, 0x0f, 0xf8, 0x07, 0xf0, 0x03, 0xe0, 0x03, 0xe0,
	0x07, 0xf0, 0x0f, 0xf8, 0x1f, 0xfc, 0x1f, 0xfc, 0x1f, 0xfc, 0x1f, 0xfc,
	0x1f, 0xfc, 0x3f, 0xfe, 0x3f, 0xfe, 0x3f, 0xfe
};
static_assert(sizeof(hourglass_data) == 44 && sizeof(hourglass_mask) == 44);
const uint8 blank_bits[2] = { 0, 0 };


// Whether the user hides the on-screen keyboard: then text input is only on
// while a text field has the focus.
bool keyboard_hidden()
{
	return env_t::hide_keyboard;
}


void free_surface()
{
	if(screen) {
		SDL_FreeSurface(screen);
		screen = nullptr;
	}
	guarded_free(screen_pixels);
	screen_pixels = nullptr;
}


std::string format_names(const SDL_RendererInfo &info)
{
	std::string names;
	for(Uint32 i = 0; i < info.num_texture_formats && i < lengthof(info.texture_formats); i++) {
		names += ", ";
		names += SDL_GetPixelFormatName(info.texture_formats[i]);
	}
	return names;
}


// Renderer, texture and surface for a frame buffer of w x h.
bool internal_create_surfaces(int w, int h)
{
	const int drivers = SDL_GetNumRenderDrivers();
	for(int i = 0; i < drivers; i++) {
		SDL_RendererInfo info;
		if(SDL_GetRenderDriverInfo(i, &info) == 0) {
			dbg->message("internal_create_surfaces()", "Renderer: %s, Max_w: %d, Max_h: %d, Flags: %d, Formats: %d%s",
				info.name, info.max_texture_width, info.max_texture_height, (int)info.flags,
				(int)info.num_texture_formats, format_names(info).c_str());
		}
	}

	window_unseen = !headless_present && dr_is_headless();
	const Uint32 refresh = sync_to_refresh ? SDL_RENDERER_PRESENTVSYNC : 0;
	renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | refresh);
	if(renderer == nullptr) {
		dbg->warning("internal_create_surfaces()", "Couldn't create accelerated renderer: %s", SDL_GetError());
		renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | refresh);
		if(renderer == nullptr) {
			dbg->fatal("internal_create_surfaces()", "No SDL2 renderer found!");
		}
		SDL_RendererInfo info;
		SDL_GetRendererInfo(renderer, &info);
		dbg->warning("internal_create_surfaces()", "Using fallback software renderer %s instead of accelerated: Performance may be low!", info.name);
	}

	SDL_RendererInfo info;
	SDL_GetRendererInfo(renderer, &info);
	dbg->message("internal_create_surfaces()", "Using: Renderer: %s, Max_w: %d, Max_h: %d, Flags: %d, Formats: %d, %s",
		info.name, info.max_texture_width, info.max_texture_height, (int)info.flags,
		(int)info.num_texture_formats, SDL_GetPixelFormatName(SDL_PIXELFORMAT_RGB565));

	screen_tx = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, w, h);
	if(screen_tx == nullptr) {
		dbg->error("internal_create_surfaces()", "Couldn't create texture: %s", SDL_GetError());
		return false;
	}

	int bpp = 0;
	Uint32 rmask = 0, gmask = 0, bmask = 0, amask = 0;
	SDL_PixelFormatEnumToMasks(SDL_PIXELFORMAT_RGB565, &bpp, &rmask, &gmask, &bmask, &amask);
	if(bpp != 16 || amask != 0) {
		dbg->error("internal_create_surfaces()", "Pixel format error. %d != %d, %d != 0", bpp, 16, (int)amask);
		return false;
	}

	screen_pixels = xmalloc_array<system_color_t>((size_t)w * (size_t)h);
	memset(screen_pixels, 0, (size_t)w * (size_t)h * sizeof(system_color_t));
	screen = SDL_CreateRGBSurfaceFrom(screen_pixels, w, h, 16, w * (int)sizeof(system_color_t), rmask, gmask, bmask, 0);
	if(screen == nullptr) {
		dbg->error("internal_create_surfaces()", "Couldn't get the window surface: %s", SDL_GetError());
		free_surface();
		return false;
	}
	return true;
}


void destroy_renderer()
{
	if(renderer) {
		SDL_DestroyRenderer(renderer); // takes the texture with it
	}
	renderer = nullptr;
	screen_tx = nullptr;
}


sint32 mouse_buttons(Uint32 sdl_state)
{
	sint32 mb = 0;
	if(sdl_state & SDL_BUTTON(SDL_BUTTON_LEFT)) {
		mb |= SYS_BUTTON_LEFT;
	}
	if(sdl_state & SDL_BUTTON(SDL_BUTTON_RIGHT)) {
		mb |= SYS_BUTTON_RIGHT;
	}
	if(sdl_state & SDL_BUTTON(SDL_BUTTON_MIDDLE)) {
		mb |= SYS_BUTTON_MIDDLE;
	}
	return mb;
}


sint32 modifier_bits(Uint16 mod)
{
	sint32 bits = 0;
	if(mod & KMOD_SHIFT) {
		bits |= SYS_MOD_SHIFT;
	}
	if(mod & (KMOD_CTRL | KMOD_GUI)) {
		bits |= SYS_MOD_CTRL;
	}
	return bits;
}


void set_mouse(int window_x, int window_y)
{
	sys_event.mx = dr_window_to_framebuffer(window_x, x_scale);
	sys_event.my = dr_window_to_framebuffer(window_y, y_scale);
	dr_set_mouse_position(sys_event.mx, sys_event.my);
}


// The program's key code of a pressed key; 0 for keys it does not know
// (printable characters arrive as text input).
uint32 translate_key(SDL_Keycode sym, Uint16 mod)
{
	const bool numlock = (mod & KMOD_NUM) != 0;
	if((mod & (KMOD_CTRL | KMOD_GUI)) && sym >= SDLK_a && sym <= SDLK_z) {
		return (uint32)sym & 31;
	}
	if(sym >= SDLK_F1 && sym <= SDLK_F12) {
		return KEL_KEY_F1 + (uint32)(sym - SDLK_F1);
	}
	if(sym >= SDLK_F13 && sym <= SDLK_F15) {
		return KEL_KEY_F1 + 12 + (uint32)(sym - SDLK_F13);
	}
	switch(sym) {
		case SDLK_BACKSPACE: return KEL_KEY_BACKSPACE;
		case SDLK_TAB:       return KEL_KEY_TAB;
		case SDLK_RETURN:
		case SDLK_KP_ENTER:  return KEL_KEY_ENTER;
		case SDLK_ESCAPE:    return KEL_KEY_ESCAPE;
		case SDLK_DELETE:    return KEL_KEY_DELETE;
		case SDLK_PAUSE:     return KEL_KEY_PAUSE;
		case SDLK_HOME:      return KEL_KEY_HOME;
		case SDLK_END:       return KEL_KEY_END;
		case SDLK_PAGEUP:    return KEL_KEY_PGUP;
		case SDLK_PAGEDOWN:  return KEL_KEY_PGDN;
		case SDLK_UP:        return KEL_KEY_UP;
		case SDLK_DOWN:      return KEL_KEY_DOWN;
		case SDLK_RIGHT:     return KEL_KEY_RIGHT;
		case SDLK_LEFT:      return KEL_KEY_LEFT;
		// with num lock on, the keypad types digits through text input
		case SDLK_KP_1:      return numlock ? 0 : KEL_KEY_END;
		case SDLK_KP_2:      return numlock ? 0 : KEL_KEY_DOWN;
		case SDLK_KP_3:      return numlock ? 0 : KEL_KEY_PGDN;
		case SDLK_KP_4:      return numlock ? 0 : KEL_KEY_LEFT;
		case SDLK_KP_6:      return numlock ? 0 : KEL_KEY_RIGHT;
		case SDLK_KP_7:      return numlock ? 0 : KEL_KEY_HOME;
		case SDLK_KP_8:      return numlock ? 0 : KEL_KEY_UP;
		case SDLK_KP_9:      return numlock ? 0 : KEL_KEY_PGUP;
		case SDLK_KP_PERIOD: return numlock ? 0 : KEL_KEY_DELETE;
		default:             return 0;
	}
}


// Copies an SDL text into one of our buffers of the same size.
template<size_t N> void copy_text(char (&to)[N], const char *from)
{
	size_t len = strnlen(from, N - 1);
	memcpy(to, from, len);
	to[len] = 0;
}


// Byte position after `chars` characters from `pos` on.
size_t skip_chars(const char *text, size_t pos, sint32 chars)
{
	for(sint32 i = 0; i < chars; i++) {
		const size_t next = utf8_get_next_char(text, pos);
		if(next == pos) {
			break;
		}
		pos = next;
	}
	return pos;
}


void internal_get_events(const SDL_Event &event)
{
	switch(event.type) {
		case SDL_QUIT:
			sys_event.type = SYS_EVENT_SYSTEM;
			sys_event.code = SYS_SYSTEM_QUIT;
			break;

		case SDL_WINDOWEVENT:
			if(event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
				const int w = (event.window.data1 + 7) & ~7;
				sys_event.type = SYS_EVENT_SYSTEM;
				sys_event.code = SYS_SYSTEM_RESIZE;
				sys_event.new_width = dr_window_to_framebuffer(w, x_scale);
				sys_event.new_height = dr_window_to_framebuffer(event.window.data2, y_scale);
			}
			break;

		case SDL_KEYDOWN: {
			if(composition_underway && focused_text_input) {
				const dr_text_input_client_t *client = focused_text_input();
				if(client && client->has_composition()) {
					// the key belongs to the input method
					break;
				}
			}
			sys_event.key_mod = modifier_bits(event.key.keysym.mod);
			sys_event.type = SYS_EVENT_KEY;
			sys_event.code = translate_key(event.key.keysym.sym, event.key.keysym.mod);
			break;
		}

		case SDL_KEYUP:
			sys_event.type = SYS_EVENT_KEY;
			sys_event.code = 0;
			break;

		case SDL_TEXTEDITING: {
			copy_text(composition_text, event.edit.text);
			composition_underway = composition_text[0] != 0;
			const size_t start = skip_chars(composition_text, 0, event.edit.start);
			const size_t end = skip_chars(composition_text, start, event.edit.length);
			if(focused_text_input) {
				if(dr_text_input_client_t *client = focused_text_input()) {
					client->set_composition_status(composition_text, start, end - start);
				}
			}
			break;
		}

		case SDL_TEXTINPUT: {
			size_t length = 0;
			const utf32 ch = utf8_decoder_t::decode(reinterpret_cast<const utf8 *>(event.text.text), length);
			const size_t total = strnlen(event.text.text, sizeof(event.text.text));
			if(total == 0) {
				sys_event.type = SYS_EVENT_IGNORE;
			}
			else if(length == total && ch < 0x100) {
				sys_event.type = SYS_EVENT_KEY;
				sys_event.code = ch;
			}
			else {
				// Several characters, or one from U+0100 on: those code points
				// would read as function and arrow keys, so they travel as text.
				copy_text(input_text, event.text.text);
				sys_event.type = SYS_EVENT_STRING;
				sys_event.code = (uint64)(uintptr_t)input_text;
			}
			sys_event.key_mod = modifier_bits(SDL_GetModState());
			composition_underway = false;
			break;
		}

		case SDL_MOUSEMOTION:
			sys_event.type = SYS_EVENT_MOVE;
			sys_event.code = SYS_MOUSE_MOVED;
			set_mouse(event.motion.x, event.motion.y);
			sys_event.mb = mouse_buttons(event.motion.state);
			sys_event.key_mod = modifier_bits(SDL_GetModState());
			break;

		case SDL_MOUSEBUTTONDOWN:
		case SDL_MOUSEBUTTONUP: {
			const bool down = event.type == SDL_MOUSEBUTTONDOWN;
			sys_event.type = SYS_EVENT_MOUSE;
			switch(event.button.button) {
				case SDL_BUTTON_LEFT:   sys_event.code = down ? SYS_MOUSE_LEFTDOWN : SYS_MOUSE_LEFTUP; break;
				case SDL_BUTTON_MIDDLE: sys_event.code = down ? SYS_MOUSE_MIDDOWN : SYS_MOUSE_MIDUP; break;
				case SDL_BUTTON_RIGHT:  sys_event.code = down ? SYS_MOUSE_RIGHTDOWN : SYS_MOUSE_RIGHTUP; break;
				case SDL_BUTTON_X1:
					if(down) {
						sys_event.code = SYS_MOUSE_WHEELUP;
					}
					break;
				case SDL_BUTTON_X2:
					if(down) {
						sys_event.code = SYS_MOUSE_WHEELDOWN;
					}
					break;
				default:
					break;
			}
			set_mouse(event.button.x, event.button.y);
			sys_event.mb = mouse_buttons(SDL_GetMouseState(nullptr, nullptr));
			sys_event.key_mod = modifier_bits(SDL_GetModState());
			break;
		}

		case SDL_MOUSEWHEEL:
			sys_event.type = SYS_EVENT_MOUSE;
			sys_event.code = event.wheel.y >= 1 ? SYS_MOUSE_WHEELUP : SYS_MOUSE_WHEELDOWN;
			sys_event.key_mod = modifier_bits(SDL_GetModState());
			break;

		default:
			sys_event.type = SYS_EVENT_IGNORE;
			break;
	}
}

} // namespace


int dr_get_x_scale()
{
	return x_scale;
}


int dr_get_y_scale()
{
	return y_scale;
}


void dr_set_scale(int xs, int ys)
{
	x_scale = xs < 1 ? 1 : xs;
	y_scale = ys < 1 ? 1 : ys;
}


int dr_window_to_framebuffer(int window_pos, int scale)
{
	return (int)((sint64)window_pos * 32 / scale);
}


int dr_framebuffer_to_window(int fb_size, int scale)
{
	return (int)((sint64)fb_size * scale / 32);
}


SDL_Window *dr_get_window()
{
	return window;
}


bool dr_auto_scale(bool auto_scale)
{
	if(!auto_scale) {
		dr_set_scale(32, 32);
		return true;
	}
	if(SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
		return false;
	}
	float hdpi = 0, vdpi = 0;
	if(SDL_GetDisplayDPI(0, nullptr, &hdpi, &vdpi) != 0 || hdpi < 1 || vdpi < 1) {
		return false;
	}
	dr_set_scale(((int)hdpi * 32 + 1) / 96, ((int)vdpi * 32 + 1) / 96);
	return true;
}


bool dr_os_init(const int flags[2])
{
	if(SDL_Init(SDL_INIT_VIDEO) != 0) {
		fprintf(stderr, "Couldn't initialize SDL: %s\n", SDL_GetError());
		return false;
	}
	printf("SDL Driver: %s\n", SDL_GetCurrentVideoDriver());

	static const Uint32 unwanted[] = {
		SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION, SDL_MULTIGESTURE, SDL_DOLLARGESTURE,
		SDL_DOLLARRECORD, SDL_CLIPBOARDUPDATE, SDL_DROPFILE, SDL_DROPTEXT, SDL_DROPBEGIN, SDL_DROPCOMPLETE
	};
	for(Uint32 type : unwanted) {
		SDL_EventState(type, SDL_IGNORE);
	}

	sync_to_refresh = flags[0] != 0;
	use_dirty_tiles = flags[1] == 0;
	sys_event = sys_event_t();
	SDL_StartTextInput();

	static bool quit_registered = false;
	if(!quit_registered) {
		atexit(dr_quit_sdl);
		quit_registered = true;
	}
	return true;
}


void dr_set_headless_present(bool present)
{
	headless_present = present;
	window_unseen = !present && window != nullptr && dr_is_headless();
}


bool dr_is_headless()
{
	const char *driver = SDL_GetCurrentVideoDriver();
	return driver != nullptr && strcmp(driver, "dummy") == 0;
}


static dr_message_box_hook_t message_box_hook = nullptr;

dr_message_box_hook_t dr_set_message_box_hook(dr_message_box_hook_t hook)
{
	const dr_message_box_hook_t before = message_box_hook;
	message_box_hook = hook;
	return before;
}


bool dr_show_message_box(const char *title, const char *text)
{
	if(message_box_hook) {
		message_box_hook(title, text);
		return true;
	}
	const char *driver = SDL_GetCurrentVideoDriver();
	if(driver == nullptr) {
		driver = SDL_getenv("SDL_VIDEODRIVER");
	}
	if(driver != nullptr && (strcmp(driver, "dummy") == 0 || strcmp(driver, "offscreen") == 0)) {
		return false;
	}
	return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, nullptr) == 0;
}


scr_size dr_query_screen_resolution()
{
	SDL_DisplayMode mode;
	mode.w = mode.h = 0;
	SDL_GetCurrentDisplayMode(0, &mode);
	dbg->message("dr_query_screen_resolution(SDL)", "screen resolution width=%d, height=%d", mode.w, mode.h);
	return scr_size((sint16)dr_window_to_framebuffer(mode.w, x_scale), (sint16)dr_window_to_framebuffer(mode.h, y_scale));
}


int dr_os_open(int width, int height, bool fullscreen)
{
	if(window) {
		dbg->error("dr_os_open(SDL)", "the window is open already");
		return 0;
	}
	int fb_width = (dr_window_to_framebuffer(width, x_scale) + 15) & 0x7ff0;
	if(fb_width == 0) {
		fb_width = 16;
	}
	const int window_width = dr_framebuffer_to_window(fb_width, x_scale);

	const Uint32 mode = fullscreen ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_RESIZABLE;
	window = SDL_CreateWindow(WINDOW_TITLE, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, window_width, height, mode);
	if(window == nullptr) {
		fprintf(stderr, "Couldn't open the window: %s\n", SDL_GetError());
		return 0;
	}

	int fb_height = dr_window_to_framebuffer(height, y_scale);
	if(fb_height < 1) {
		fb_height = 1;
	}
	if(!internal_create_surfaces(fb_width, fb_height)) {
		destroy_renderer();
		SDL_DestroyWindow(window);
		window = nullptr;
		return 0;
	}
	dbg->message("dr_os_open(SDL)", "SDL realized screen size width=%d, height=%d (internal w=%d, h=%d)",
		window_width, height, fb_width, fb_height);
	SDL_SetWindowSize(window, window_width, height);

	SDL_ShowCursor(0);
	arrow = SDL_GetCursor();
	hourglass = SDL_CreateCursor(hourglass_data, hourglass_mask, 16, 22, 8, 11);
	blank = SDL_CreateCursor(blank_bits, blank_bits, 8, 2, 0, 0);
	SDL_ShowCursor(1);
	if(!keyboard_hidden()) {
		SDL_StartTextInput();
	}

	display_set_actual_width((sint16)fb_width);
	display_set_height((sint16)fb_height);
	return fb_width;
}


void dr_os_close()
{
	if(hourglass) {
		SDL_FreeCursor(hourglass);
		hourglass = nullptr;
	}
	if(blank) {
		SDL_FreeCursor(blank);
		blank = nullptr;
	}
	arrow = nullptr;
	destroy_renderer();
	free_surface();
	if(window) {
		SDL_DestroyWindow(window);
		window = nullptr;
	}
	SDL_StopTextInput();
}


system_color_t *dr_textur_init()
{
	// Nothing stays locked: each flush sends the changed rectangles with
	// SDL_UpdateTexture before the texture is drawn.
	return screen_pixels;
}


int dr_textur_resize(system_color_t **textur, int w, int h)
{
	if(w < 1) {
		w = 1;
	}
	if(h < 1) {
		h = 1;
	}
	if(screen == nullptr || w != screen->w || h != screen->h) {
		const int old_w = screen ? screen->w : w;
		const int old_h = screen ? screen->h : h;
		free_surface();
		destroy_renderer();
		if(window && internal_create_surfaces(w, h)) {
			dbg->message("dr_textur_resize(SDL)", "SDL realized screen size width=%d, height=%d (requested w=%d, h=%d)",
				screen->w, screen->h, w, h);
		}
		else {
			dbg->warning("dr_textur_resize(SDL)", "screen is NULL. Good luck!");
			// Drawing needs a frame buffer: go back to the size that worked.
			destroy_renderer();
			if(!window || !internal_create_surfaces(old_w, old_h)) {
				dbg->fatal("dr_textur_resize(SDL)", "no frame buffer of %d x %d or %d x %d", w, h, old_w, old_h);
			}
		}
		fflush(nullptr);
	}
	display_set_actual_width((sint16)screen->w);
	if(window) {
		SDL_SetWindowSize(window, dr_framebuffer_to_window(w, x_scale), dr_framebuffer_to_window(h, y_scale));
	}
	*textur = screen_pixels;
	return screen->w;
}


void dr_prepare_flush()
{
}


void dr_textur(int x, int y, int w, int h)
{
	if(!use_dirty_tiles || window_unseen || screen_tx == nullptr || screen == nullptr) {
		return;
	}
	if(x < 0) {
		w += x;
		x = 0;
	}
	if(y < 0) {
		h += y;
		y = 0;
	}
	if(x + w > screen->w) {
		w = screen->w - x;
	}
	if(y + h > screen->h) {
		h = screen->h - y;
	}
	if(w <= 0 || h <= 0) {
		return;
	}
	const SDL_Rect r = { x, y, w, h };
	SDL_UpdateTexture(screen_tx, &r, screen_pixels + (size_t)y * (size_t)screen->w + (size_t)x, screen->pitch);
}


void dr_flush()
{
	if(renderer == nullptr || screen_tx == nullptr) {
		return;
	}
	// The dirty tiles' maps move on to the next frame in any case.
	display_flush_buffer();
	if(window_unseen) {
		return;
	}
	if(!use_dirty_tiles) {
		SDL_UpdateTexture(screen_tx, nullptr, screen_pixels, screen->pitch);
	}
	SDL_RenderCopy(renderer, screen_tx, nullptr, nullptr);
	SDL_RenderPresent(renderer);
}


void move_pointer(int x, int y)
{
	if(window) {
		SDL_WarpMouseInWindow(window, dr_framebuffer_to_window(x, x_scale), dr_framebuffer_to_window(y, y_scale));
	}
}


void set_pointer(int busy)
{
	SDL_Cursor *c = busy ? hourglass : arrow;
	if(c) {
		SDL_SetCursor(c);
	}
}


void show_pointer(int visible)
{
	SDL_Cursor *c = visible ? arrow : blank;
	if(c) {
		SDL_SetCursor(c);
	}
}


int dr_screenshot(const char *filename, int, int, int, int)
{
	if(filename == nullptr || screen == nullptr) {
		return -1;
	}
	// The image is made in memory first, so that a failed write can be told
	// and the half-written file removed. Room for 4 bytes per pixel and the
	// largest header is more than the 24-bit file takes.
	const size_t room = 1024 + (size_t)screen->w * (size_t)screen->h * 4;
	if(room > (size_t)INT_MAX) {
		return -1;
	}
	uint8 *image = static_cast<uint8 *>(xmalloc(room));
	SDL_RWops *mem = SDL_RWFromMem(image, (int)room);
	if(mem == nullptr || SDL_SaveBMP_RW(screen, mem, 0) != 0) {
		if(mem) {
			SDL_RWclose(mem);
		}
		guarded_free(image);
		return -1;
	}
	const Sint64 size = SDL_RWtell(mem);
	SDL_RWclose(mem);

	// O_EXCL: a file of that name, whoever made it, is never overwritten.
	const int fd = size > 0 ? open(filename, O_WRONLY | O_CREAT | O_EXCL, 0644) : -1;
	if(fd < 0) {
		guarded_free(image);
		return -1;
	}
	bool ok = true;
	size_t done = 0;
	while(ok && done < (size_t)size) {
		const ssize_t n = write(fd, image + done, (size_t)size - done);
		if(n > 0) {
			done += (size_t)n;
		}
		else if(n < 0 && errno == EINTR) {
			continue;
		}
		else {
			ok = false;
		}
	}
	if(close(fd) != 0) {
		ok = false;
	}
	guarded_free(image);
	if(!ok) {
		remove(filename);
		return -1;
	}
	return 1;
}


void GetEvents()
{
	SDL_Event event;
	if(!SDL_WaitEvent(&event)) {
		return;
	}
	// Of a run of motions only the last counts.
	while(event.type == SDL_MOUSEMOTION && SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
		// A poll that ends at SDL's end-of-cycle mark fills in the mark:
		// the motion must not be overwritten by it.
		SDL_Event next;
		if(!SDL_PollEvent(&next)) {
			break;
		}
		event = next;
	}
	internal_get_events(event);
}


namespace {

// Whether the events of the last pump are still being handed out.
bool handing_out = false;

// The next event without waiting, in cycles as SDL's own poll hands them
// out: a cycle pumps once and ends when what it brought is taken, so a
// device that keeps sending cannot hold a caller's loop. SDL marks that end
// with an event it pushes and takes back at every poll, which made an empty
// poll, some 250 a second in fast forward, cost twice as much.
bool poll_event(SDL_Event &event)
{
	if(!handing_out) {
		SDL_PumpEvents();
	}
	// SDL's fetch passes over the end-of-cycle mark that its own poll (the
	// waiting form uses it) may leave queued; the type test only makes sure
	// a mark is never handed out as an event.
	handing_out = SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0
	              && event.type != SDL_POLLSENTINEL;
	return handing_out;
}

}


namespace {

dr_poll_fn poll_source = nullptr;

}


void dr_set_poll(dr_poll_fn poll)
{
	poll_source = poll;
}


void GetEventsNoWait()
{
	sys_event.type = SYS_EVENT_NONE;
	sys_event.code = 0;
	if(poll_source) {
		poll_source();
		return;
	}
	SDL_Event event;
	if(!poll_event(event)) {
		return;
	}
	while(event.type == SDL_MOUSEMOTION) {
		internal_get_events(event);
		if(!poll_event(event)) {
			return;
		}
	}
	internal_get_events(event);
}


void ex_ord_update_mx_my()
{
	SDL_PumpEvents();
}


namespace {

dr_input_sleep_fn input_sleep_source = nullptr;

enum input_wake_t { WAKE_BY_POLLING, WAKE_BY_DRIVER, NO_DEVICE_INPUT };

// How a sleep learns of input with the driver running now.
input_wake_t input_wake()
{
	const char *driver = SDL_GetCurrentVideoDriver();
	if(driver == nullptr) {
		return WAKE_BY_POLLING;
	}
	if(strcmp(driver, "dummy") == 0 || strcmp(driver, "offscreen") == 0) {
		return NO_DEVICE_INPUT;
	}
	// SDL's wait polls every ms without a window to wake, and with devices
	// it must poll.
	if((strcmp(driver, "x11") == 0 || strcmp(driver, "wayland") == 0) && window != nullptr
	   && SDL_WasInit(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER | SDL_INIT_SENSOR) == 0) {
		return WAKE_BY_DRIVER;
	}
	return WAKE_BY_POLLING;
}

}


bool dr_input_ends_sleep()
{
	if(poll_source) {
		return false;
	}
	if(input_sleep_source) {
		return true;
	}
	return !dr_sleep_replaced() && input_wake() != WAKE_BY_POLLING;
}


void dr_input_sleep(uint32 ms)
{
	if(input_sleep_source) {
		input_sleep_source(ms);
		return;
	}
	if(ms == 0) {
		return;
	}
	if(input_wake() == WAKE_BY_DRIVER) {
		// With no event to fill it only waits; what came stays queued.
		SDL_WaitEventTimeout(nullptr, ms > (uint32)INT_MAX ? INT_MAX : (int)ms);
		return;
	}
	// No device input: the quit a signal brings is made at a pump, and an
	// event that waits already is taken by the caller's next poll.
	SDL_PumpEvents();
	if(SDL_PeepEvents(nullptr, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
		return;
	}
	// SDL_Delay sleeps again after a signal; this sleep ends, so that the
	// quit is handled at once.
	struct timespec wait;
	wait.tv_sec = (time_t)(ms / 1000);
	wait.tv_nsec = (long)(ms % 1000) * 1000000L;
	nanosleep(&wait, nullptr);
}


void dr_set_input_sleep(dr_input_sleep_fn sleep)
{
	input_sleep_source = sleep;
}


void dr_start_textinput()
{
	if(keyboard_hidden()) {
		SDL_StartTextInput();
	}
}


void dr_stop_textinput()
{
	if(keyboard_hidden()) {
		SDL_StopTextInput();
	}
}


void dr_notify_input_pos(int x, int y)
{
	SDL_Rect r;
	r.x = dr_framebuffer_to_window(x, x_scale);
	r.y = dr_framebuffer_to_window(y + display_get_font_line_height(), y_scale);
	r.w = 1;
	r.h = 1;
	SDL_SetTextInputRect(&r);
}


void dr_set_focused_text_input_query(dr_focused_text_input_fn query)
{
	focused_text_input = query;
}

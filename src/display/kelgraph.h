#ifndef DISPLAY_KELGRAPH_H
#define DISPLAY_KELGRAPH_H

// The renderer: frame buffer, colour maps, images and drawing. All renderer
// state is global: free functions over static data, no renderer object.
// Coordinates are screen pixels of the frame buffer.

#include <vector>

#include "../keltypes.h"

#include "kelgraph_colors.h"
#include "scr_coord.h"
#include "kelgraph_images.h"


// --- the frame buffer ------------------------------------------------------

// disp_height rows of disp_width pixels, without gaps. The memory belongs
// to the system layer, which hands it over when the window opens and after
// every resize. Null before kelgraph_init and after kelgraph_exit.
extern system_color_t *textur;
// Row length of the frame buffer in pixels.
extern sint16 disp_width;
// The visible width, at most disp_width.
extern sint16 disp_actual_width;
extern sint16 disp_height;

// 0 for an RGB565 screen, 1 for RGB555.
extern uint8 bitdepth;

// Masks that keep the channels apart when a pixel is shifted right by one
// (half) or two (quarter) bits, indexed by bitdepth.
constexpr system_color_t HALF_MASK[2] = { 0x7BEF, 0x3DEF };
constexpr system_color_t QUARTER_MASK[2] = { 0x39E7, 0x1CE7 };

// Side of a dirty tile in pixels.
const int DIRTY_TILE_SIZE = 16;

// Opens the window and starts the renderer. Ends the program when no window
// or no font can be had.
void kelgraph_init(sint16 width, sint16 height, int fullscreen);
// Adapts the renderer to a new window size (frame-buffer pixels).
void kelgraph_resize(sint16 width, sint16 height);
// Closes the window and frees the renderer's memory.
void kelgraph_exit();

// True when a frame buffer exists and the current font has glyphs: code that
// runs before and after start-up asks it before drawing.
bool is_display_init();

sint16 display_get_width();
sint16 display_get_height();
// Only store the value; the system layer and the resize handling call them.
void display_set_actual_width(sint16 w);
void display_set_height(sint16 h);

// Replaces the frame-buffer pointer, nothing else.
void reset_textur(system_color_t *new_textur);

// The frame buffer the system layer handed over. textur points elsewhere
// while a picture of its own is drawn (the world view's).
extern system_color_t *screen_buffer;


// --- the font seam ---------------------------------------------------------

// The current font belongs to the text drawing. The renderer empties it and
// loads the configured font at start-up, and asks whether it has glyphs,
// through these routines, which the text drawing installs. Without them no
// font can be loaded and kelgraph_init ends the program.
struct display_font_hooks_t
{
	// empties the current font (no widths, no glyphs)
	void (*clear)();
	// makes the named font current; the number of glyphs, 0 on failure
	uint16 (*load)(const char *file_name);
	// the current font has glyphs
	bool (*has_glyphs)();
	// the height of a text line in pixels
	sint16 (*line_height)();
};
// Installs the routines; null removes them.
void display_set_font_hooks(const display_font_hooks_t *hooks);
// The line height of the current font, 0 without one.
sint16 display_get_font_line_height();


// --- dirty tiles -----------------------------------------------------------

// Marks the tiles under the rectangle with inclusive corners, cut to the
// screen.
void mark_rect_dirty_wc(sint16 x1, sint16 y1, sint16 x2, sint16 y2);
// The same, cut to the clip rectangle of the clip number.
void mark_rect_dirty_clip(sint16 x1, sint16 y1, sint16 x2, sint16 y2, sint8 clip_num = 0);
// Marks every tile, the spare bits at the row ends included.
void mark_screen_dirty();

// Sends every tile marked in this frame or the previous one to the system
// layer (dr_textur), merged into rectangles, and starts the next frame's
// marks. Called by dr_flush.
void display_flush_buffer();
// The same with another receiver of the rectangles. The rectangles may
// reach past the right and bottom edge of the screen.
typedef void (*display_upload_fn)(void *context, int x, int y, int w, int h);
void display_flush_buffer_to(display_upload_fn upload, void *context);

// A copy of the marks of the frame being drawn.
void display_copy_dirty_marks(std::vector<uint32> &marks);
// Rectangles that together cover the tiles of `area` marked in the frame
// being drawn and not in `before` (a copy taken earlier this frame; null
// for none), rows of tiles merged where their runs agree, each cut to the
// area. Returns the number of such tiles.
int display_dirty_rects(const std::vector<uint32> *before, scr_rect area, std::vector<scr_rect> &rects);


// --- tiles drawn over --------------------------------------------------------

// Every drawing into the frame buffer notes the tiles it touches, whatever
// its dirty argument, so that a picture kept beside the screen and copied
// onto it needs copying again only where something was drawn over it since.
// At the start, and after a resize, every tile counts as drawn over.
//
// Notes the tiles under the rectangle with inclusive corners, cut to the
// screen.
void display_mark_drawn(int x1, int y1, int x2, int y2);
// What the drawing routines call: notes only while they draw into the frame
// buffer.
inline void display_note_drawn(int x1, int y1, int x2, int y2)
{
	if(textur == screen_buffer && textur != nullptr) {
		display_mark_drawn(x1, y1, x2, y2);
	}
}
// The noted tiles of `area`: one rectangle for each run of them within a
// row of tiles, cut to the area.
void display_drawn_runs(scr_rect area, std::vector<scr_rect> &runs);
// Forgets the notes.
void display_clear_drawn();


// --- colours ---------------------------------------------------------------

// Mixes two screen colours; percent is the share of the second.
system_color_t display_blend_colors(system_color_t first, system_color_t second, int percent);

// --- screenshots and the mouse pointer -------------------------------------

// Saves the screen as the next free "screenshot/kelscrNN.bmp": the first
// number from the last one used in this run on for which neither the PNG
// nor the BMP file exists. No existing file is touched.
void display_snapshot(int x, int y, int w, int h);

void display_show_pointer(int show);
// The busy pointer (non-zero) or the arrow.
void display_show_load_pointer(int busy);
// Does nothing.
void display_set_pointer(int pointer);

// Marks the tiles under an image drawn at (x, y) at the current zoom, cut
// to the screen; ignored for unregistered numbers.
void display_mark_img_dirty(image_id image, sint16 x, sint16 y);

#endif

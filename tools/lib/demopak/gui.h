#ifndef TOOLS_DEMOPAK_GUI_H
#define TOOLS_DEMOPAK_GUI_H

// The window, button and symbol pictures of the demo pakset: bevelled 3x3
// tile sets for the stretched GUI elements, arrows, gadgets, tool icons
// drawn from a few pictograms and a small block letter font, cursors and
// message symbols.

#include <string>
#include <vector>

#include "canvas.h"

// Letters of a 3 x 5 block font (A-Z, 0-9 and a few signs), scaled.
void draw_text(canvas_t &c, int x, int y, const std::string &text, uint32 colour, int scale = 1);
int text_width(const std::string &text, int scale = 1);

// A bevelled box: light top left, dark bottom right; pressed swaps them.
void draw_bevel(canvas_t &c, int x, int y, int w, int h, uint16 face, bool pressed);

// The nine tiles (row by row from the top left) of a bevelled frame of
// `edge` pixels corner size: for buttons, fields and window backgrounds.
enum tile_style_t { TILE_BUTTON, TILE_BUTTON_PRESSED, TILE_BUTTON_DISABLED, TILE_ROUND, TILE_ROUND_PRESSED,
	TILE_ROUND_DISABLED, TILE_FIELD, TILE_LIST, TILE_BACK, TILE_COLOUR_BUTTON, TILE_COLOUR_BUTTON_PRESSED };
std::vector<rle_image_t> frame_tiles(tile_style_t style);

// A square arrow button (dir 0 left, 1 right, 2 up, 3 down) in a state
// (0 normal, 1 pressed, 2 disabled).
rle_image_t arrow_button(int dir, int state, int size);
// A check box (state 0 empty, 1 ticked, 2 disabled) and a radio-like
// position button.
rle_image_t check_box(int state, int size);
rle_image_t pos_button(int state, int w, int h);
// The three divider pieces (left, middle, right).
std::vector<rle_image_t> divider_tiles();
// Scroll bar pieces: the track (background) or knob, horizontal or
// vertical, piece 0 start, 1 middle, 2 end.
rle_image_t scroll_piece(bool vertical, bool knob, int piece, int thickness);
// The title-bar gadget of a code 0..8 (close, help, size, previous, next,
// sticky off, sticky on, resize corner, go to position).
rle_image_t gadget_image(int code, int size);

// Pictograms of the tool icons.
enum pictogram_t {
	PIC_NONE, PIC_QUERY, PIC_REMOVE, PIC_RAISE, PIC_LOWER, PIC_SLOPE, PIC_MARKER, PIC_CITY, PIC_TREE, PIC_ROAD,
	PIC_RAIL, PIC_BRIDGE, PIC_TUNNEL, PIC_STOP, PIC_DEPOT, PIC_HOUSE, PIC_FACTORY, PIC_SIGNAL, PIC_PAUSE,
	PIC_FAST, PIC_CAMERA, PIC_ZOOM_IN, PIC_ZOOM_OUT, PIC_LOCK, PIC_CAR, PIC_WATER, PIC_ROTATE, PIC_GRID,
	PIC_EYE, PIC_HELP, PIC_OPTIONS, PIC_MAP, PIC_LIST, PIC_MONEY, PIC_DISK, PIC_LOAD, PIC_PLAYER, PIC_MAIL,
	PIC_QUIT, PIC_POWER, PIC_CLIMATE, PIC_UNDO, PIC_SIGHT, PIC_COUNT
};
// Draws a pictogram into the square of the given size at (x, y).
void draw_pictogram(canvas_t &c, pictogram_t pic, int x, int y, int size, uint16 accent);
// A tool icon of size x size: a button face with the pictogram and, when
// not empty, a short label.
rle_image_t tool_icon(pictogram_t pic, const std::string &label, uint16 accent, int size);

// A small symbol of the size given (messages, goods, stops...).
rle_image_t symbol_image(pictogram_t pic, uint16 colour, int size, bool framed);
// A bigger picture with a caption (the logo, the new-world box...).
rle_image_t caption_picture(pictogram_t pic, const std::string &caption, int w, int h, uint16 colour);
// The loading screen's big logo, a picture of 2 w x 2 h pixels, as its four
// quarters of w x h: top left, top right, bottom left, bottom right.
std::vector<rle_image_t> big_logo_quarters(int w, int h);
// The season symbols 0..4 (summer, autumn, winter, spring, snow).
rle_image_t season_symbol(int season, int size);
// A picture in the company colours: the colour choice window shows it.
rle_image_t company_colour_picture(int w, int h);

#endif

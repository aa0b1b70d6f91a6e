// The demo pakset's window, button and symbol pictures, tool icons, the
// block letter font and cursors.

#include "gui.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Glyphs of 3 x 5 pixels, five rows of three characters ('#' set).
struct glyph_t
{
	// Letters are stored as capitals only; find_glyph folds lower case before it compares.
	char c;
	// draw_text reads columns 0 to 2 of each row without checking the length, so a new glyph needs
	// five strings of at least three characters.
	const char *rows[5];
};

// The table is searched from the front and the first match wins. It has no entry for the space,
// which draw_text handles itself; a character missing here, such as ':', leaves a blank gap of one
// glyph in the text.
const glyph_t glyphs[] = {
	{ 'A', { ".#.", "#.#", "###", "#.#", "#.#" } }, { 'B', { "##.", "#.#", "##.", "#.#", "##." } },
	{ 'C', { ".##", "#..", "#..", "#..", ".##" } }, { 'D', { "##.", "#.#", "#.#", "#.#", "##." } },
	{ 'E', { "###", "#..", "##.", "#..", "###" } }, { 'F', { "###", "#..", "##.", "#..", "#.." } },
	{ 'G', { ".##", "#..", "#.#", "#.#", ".##" } }, { 'H', { "#.#", "#.#", "###", "#.#", "#.#" } },
	{ 'I', { "###", ".#.", ".#.", ".#.", "###" } }, { 'J', { "..#", "..#", "..#", "#.#", ".#." } },
	{ 'K', { "#.#", "#.#", "##.", "#.#", "#.#" } }, { 'L', { "#..", "#..", "#..", "#..", "###" } },
	{ 'M', { "#.#", "###", "###", "#.#", "#.#" } }, { 'N', { "##.", "#.#", "#.#", "#.#", "#.#" } },
	{ 'O', { ".#.", "#.#", "#.#", "#.#", ".#." } }, { 'P', { "##.", "#.#", "##.", "#..", "#.." } },
	{ 'Q', { ".#.", "#.#", "#.#", "##.", ".##" } }, { 'R', { "##.", "#.#", "##.", "#.#", "#.#" } },
	{ 'S', { ".##", "#..", ".#.", "..#", "##." } }, { 'T', { "###", ".#.", ".#.", ".#.", ".#." } },
	{ 'U', { "#.#", "#.#", "#.#", "#.#", "###" } }, { 'V', { "#.#", "#.#", "#.#", "#.#", ".#." } },
	{ 'W', { "#.#", "#.#", "###", "###", "#.#" } }, { 'X', { "#.#", "#.#", ".#.", "#.#", "#.#" } },
	{ 'Y', { "#.#", "#.#", ".#.", ".#.", ".#." } }, { 'Z', { "###", "..#", ".#.", "#..", "###" } },
	{ '0', { "###", "#.#", "#.#", "#.#", "###" } }, { '1', { ".#.", "##.", ".#.", ".#.", "###" } },
	{ '2', { "##.", "..#", ".#.", "#..", "###" } }, { '3', { "##.", "..#", ".#.", "..#", "##." } },
	{ '4', { "#.#", "#.#", "###", "..#", "..#" } }, { '5', { "###", "#..", "##.", "..#", "##." } },
	{ '6', { ".##", "#..", "###", "#.#", "###" } }, { '7', { "###", "..#", ".#.", ".#.", ".#." } },
	{ '8', { "###", "#.#", "###", "#.#", "###" } }, { '9', { "###", "#.#", "###", "..#", "##." } },
	{ '?', { "##.", "..#", ".#.", "...", ".#." } }, { '!', { ".#.", ".#.", ".#.", "...", ".#." } },
	{ '+', { "...", ".#.", "###", ".#.", "..." } }, { '-', { "...", "...", "###", "...", "..." } },
	{ '=', { "...", "###", "...", "###", "..." } }, { '<', { "..#", ".#.", "#..", ".#.", "..#" } },
	{ '>', { "#..", ".#.", "..#", ".#.", "#.." } }, { '*', { "#.#", ".#.", "###", ".#.", "#.#" } },
	{ '#', { "#.#", "###", "#.#", "###", "#.#" } }, { '.', { "...", "...", "...", "...", ".#." } },
	{ '/', { "..#", "..#", ".#.", "#..", "#.." } }, { '$', { ".##", "##.", ".#.", ".##", "##." } },
};

// Looks a character up after folding 'a' to 'z' into capitals. The result points into the static
// table, so nobody frees it, and it is nullptr for a character without a glyph, which callers have
// to check.
const glyph_t *find_glyph(char c)
{
	if(c >= 'a' && c <= 'z') {
		c = (char)(c - 'a' + 'A');
	}
	for(const glyph_t &g : glyphs) {
		if(g.c == c) {
			return &g;
		}
	}
	return nullptr;
}


// Window grey, also used for the corners of the round tiles and the ground of the divider tiles,
// so these match the TILE_BACK surface.
uint16 face_grey() { return rgb(192, 192, 196); }
uint16 light_grey() { return rgb(240, 240, 244); }
uint16 dark_grey() { return rgb(96, 96, 104); }
uint16 black() { return rgb(16, 16, 20); }

// Cuts a canvas of 3 x 3 equal cells into nine opaque images.
std::vector<rle_image_t> cut_nine(const canvas_t &c, int cell)
{
	std::vector<rle_image_t> out;
	// Pieces come out row by row: index row * 3 + col, so 0 is the top left corner, 4 the centre
	// and 8 the bottom right corner.
	for(int row = 0; row < 3; row++) {
		for(int col = 0; col < 3; col++) {
			// Each piece gets its own canvas starting at 0, 0, so pixels are moved from their
			// place in the big canvas to cell-local coordinates.
			canvas_t piece(0, 0, cell, cell);
			for(int y = 0; y < cell; y++) {
				for(int x = 0; x < cell; x++) {
					piece.set(x, y, c.get(col * cell + x, row * cell + y));
				}
			}
			out.push_back(piece.encode(false));
		}
	}
	return out;
}

} // namespace


// Draws with x, y as the top left corner of the first glyph. A glyph is 3 pixels wide plus a gap
// of 1, a space is 3 wide without a gap, all times scale. "A B" at x = 0 and scale 1 puts A at 0,
// moves the pen to 4, then 7, and draws B on columns 7 to 9. There is no wrapping.
void draw_text(canvas_t &c, int x, int y, const std::string &text, uint32 colour, int scale)
{
	int pen = x;
	for(char ch : text) {
		if(ch == ' ') {
			pen += 3 * scale;
			continue;
		}
		const glyph_t *g = find_glyph(ch);
		if(g) {
			for(int r = 0; r < 5; r++) {
				for(int col = 0; col < 3; col++) {
					if(g->rows[r][col] == '#') {
						c.fill_rect(pen + col * scale, y + r * scale, scale, scale, colour);
					}
				}
			}
		}
		// The pen moves on even when no glyph was found, which keeps the drawn text in step with
		// text_width.
		pen += 4 * scale;
	}
}


// Must use the same advances as draw_text, since callers centre their labels with it.
int text_width(const std::string &text, int scale)
{
	int w = 0;
	for(char ch : text) {
		w += (ch == ' ' ? 3 : 4) * scale;
	}
	// Takes off the gap after the last character: "A B" gives 4 + 3 + 4 - 1 = 10. Empty text gives
	// 0 instead of a negative width.
	return w > 0 ? w - scale : 0;
}


// Draws a face with one pixel edges lit from the top left; pressed swaps the light and dark edges
// so that the face looks sunken.
void draw_bevel(canvas_t &c, int x, int y, int w, int h, uint16 face, bool pressed)
{
	const uint16 hi = pressed ? shade(face, 55) : rgb(250, 250, 252);
	const uint16 lo = pressed ? rgb(250, 250, 252) : shade(face, 55);
	c.fill_rect(x, y, w, h, face);
	c.fill_rect(x, y, w, 1, hi);
	c.fill_rect(x, y, 1, h, hi);
	// The bottom and right edges come last and so own the top right and bottom left corner pixels,
	// which the first two edges had painted as well.
	c.fill_rect(x, y + h - 1, w, 1, lo);
	c.fill_rect(x + w - 1, y, 1, h, lo);
}


// Paints a whole 12 x 12 frame and cuts it into nine 4 x 4 tiles in the order of cut_nine. The
// edges are at most two pixels deep, so they stay inside the outer cells. The centre tile is plain
// face and the middle edge tiles are uniform along their length, which lets them be repeated
// without visible joints; a new style should keep to that.
std::vector<rle_image_t> frame_tiles(tile_style_t style)
{
	const int cell = 4;
	canvas_t c(0, 0, 3 * cell, 3 * cell);
	const int n = 3 * cell;
	switch(style) {
		case TILE_BUTTON:
		case TILE_BUTTON_PRESSED:
		case TILE_BUTTON_DISABLED:
		case TILE_COLOUR_BUTTON:
		case TILE_COLOUR_BUTTON_PRESSED: {
			const bool pressed = style == TILE_BUTTON_PRESSED || style == TILE_COLOUR_BUTTON_PRESSED;
			// The comparison relies on the order of the enum: both colour button styles must be
			// numbered after TILE_BUTTON and TILE_BUTTON_PRESSED, or the plain buttons would get
			// the lighter face.
			const uint16 face = style == TILE_BUTTON_DISABLED ? rgb(170, 170, 172)
				: (style >= TILE_COLOUR_BUTTON ? rgb(224, 224, 228) : face_grey());
			// The black ground stays visible as a one pixel outline, because the bevel is inset by
			// one on each side.
			c.fill_rect(0, 0, n, n, black());
			draw_bevel(c, 1, 1, n - 2, n - 2, face, pressed);
			break;
		}
		case TILE_ROUND:
		case TILE_ROUND_PRESSED:
		case TILE_ROUND_DISABLED: {
			const uint16 face = style == TILE_ROUND_DISABLED ? rgb(170, 170, 172) : rgb(200, 210, 226);
			const bool pressed = style == TILE_ROUND_PRESSED;
			c.fill_rect(0, 0, n, n, face);
			// rounded corners: the outermost corner pixels are the window's grey
			const uint16 bg = face_grey();
			// Sets three pixels in each corner: for the top left these are (0,0), (0,1) and (1,0).
			// The tiles are opaque, so the corners are painted in the window's grey and the button
			// only looks round on a ground of that colour.
			for(int k = 0; k < 2; k++) {
				for(int j = 0; j < 2 - k; j++) {
					c.set(k, j, bg); c.set(n - 1 - k, j, bg); c.set(k, n - 1 - j, bg); c.set(n - 1 - k, n - 1 - j, bg);
				}
			}
			const uint16 hi = pressed ? shade(face, 60) : rgb(250, 250, 252), lo = pressed ? rgb(250, 250, 252) : shade(face, 60);
			// The straight edges start at 2 and are n - 4 long, which keeps them off the corner
			// pixels just painted. The single pixels at (1,1) and its three counterparts then join
			// the edges diagonally; only the top left one is light.
			c.fill_rect(2, 0, n - 4, 1, hi);
			c.fill_rect(0, 2, 1, n - 4, hi);
			c.set(1, 1, hi);
			c.fill_rect(2, n - 1, n - 4, 1, lo);
			c.fill_rect(n - 1, 2, 1, n - 4, lo);
			c.set(n - 2, n - 2, lo);
			c.set(n - 2, 1, lo);
			c.set(1, n - 2, lo);
			break;
		}
		case TILE_FIELD:
		case TILE_LIST: {
			const uint16 face = style == TILE_FIELD ? rgb(255, 255, 255) : rgb(236, 236, 226);
			c.fill_rect(0, 0, n, n, face);
			// Dark lines at the top and left and light ones at the bottom and right make the field
			// look sunken, the reverse of TILE_BACK. The light lines are drawn last and cover the
			// ends of the dark ones.
			c.fill_rect(0, 0, n, 1, dark_grey());
			c.fill_rect(0, 0, 1, n, dark_grey());
			c.fill_rect(1, 1, n - 1, 1, black());
			c.fill_rect(1, 1, 1, n - 1, black());
			c.fill_rect(0, n - 1, n, 1, light_grey());
			c.fill_rect(n - 1, 0, 1, n, light_grey());
			break;
		}
		case TILE_BACK: {
			c.fill_rect(0, 0, n, n, face_grey());
			c.fill_rect(0, 0, n, 1, light_grey());
			c.fill_rect(0, 0, 1, n, light_grey());
			c.fill_rect(0, n - 1, n, 1, dark_grey());
			c.fill_rect(n - 1, 0, 1, n, dark_grey());
			break;
		}
	}
	return cut_nine(c, cell);
}


namespace {

// Fills a triangle pointing left (0), right (1), up (2) or down (any other value); y grows
// downwards. The tip lies r from the centre and the base r / 2 + 1 on the other side. With dir 0,
// cx = 7 and r = 4 the tip is at x = 3 and the base at x = 10.
void draw_arrow(canvas_t &c, int cx, int cy, int dir, int r, uint16 colour)
{
	std::vector<point_t> tri;
	switch(dir) {
		case 0: tri = { { cx - r + 0.0, (double)cy }, { cx + r / 2.0 + 1, cy - r + 0.0 }, { cx + r / 2.0 + 1, cy + r + 0.0 } }; break;
		case 1: tri = { { cx + r + 0.0, (double)cy }, { cx - r / 2.0 - 1, cy - r + 0.0 }, { cx - r / 2.0 - 1, cy + r + 0.0 } }; break;
		case 2: tri = { { (double)cx, cy - r + 0.0 }, { cx - r + 0.0, cy + r / 2.0 + 1 }, { cx + r + 0.0, cy + r / 2.0 + 1 } }; break;
		default: tri = { { (double)cx, cy + r + 0.0 }, { cx - r + 0.0, cy - r / 2.0 - 1 }, { cx + r + 0.0, cy - r / 2.0 - 1 } }; break;
	}
	c.fill_convex_inner(tri, colour);
}

} // namespace


// State 1 is pressed, 2 disabled with a paler face and a grey arrow, anything else normal. The
// arrow radius is size / 2 - 3, so a 14 pixel button has its centre at 7 and radius 4; a size
// below 8 leaves no radius for the arrow.
rle_image_t arrow_button(int dir, int state, int size)
{
	canvas_t c(0, 0, size, size);
	draw_bevel(c, 0, 0, size, size, state == 2 ? rgb(170, 170, 172) : face_grey(), state == 1);
	draw_arrow(c, size / 2, size / 2, dir, size / 2 - 3, state == 2 ? dark_grey() : black());
	return c.encode(false);
}


// State 1 shows the tick, state 2 a grey box without one, anything else an empty white box.
rle_image_t check_box(int state, int size)
{
	canvas_t c(0, 0, size, size);
	c.fill_rect(0, 0, size, size, state == 2 ? rgb(200, 200, 200) : rgb(255, 255, 255));
	c.frame_rect(0, 0, size, size, black());
	if(state == 1) {
		const uint16 tick = rgb(20, 120, 30);
		// Each stroke of the tick is drawn twice, one pixel apart, to make it thicker. At size 12
		// the short stroke runs from (2,6) to (5,9) and the long one from there to (9,2), all
		// inside the black frame.
		c.line(2, size / 2, size / 2 - 1, size - 3, tick);
		c.line(2, size / 2 + 1, size / 2 - 1, size - 2, tick);
		c.line(size / 2 - 1, size - 3, size - 3, 2, tick);
		c.line(size / 2, size - 3, size - 2, 2, tick);
	}
	return c.encode(false);
}


rle_image_t pos_button(int state, int w, int h)
{
	canvas_t c(0, 0, w, h);
	// The coloured ellipse has radii one pixel smaller than the black one below it, which leaves a
	// black rim. State 1 is red, 2 grey, anything else yellow.
	c.fill_ellipse(w / 2.0, h / 2.0, w / 2.0 - 1, h / 2.0 - 1, black());
	c.fill_ellipse(w / 2.0, h / 2.0, w / 2.0 - 2, h / 2.0 - 2, state == 1 ? rgb(220, 60, 40) : (state == 2 ? rgb(170, 170, 172) : rgb(250, 210, 60)));
	c.fill_rect(w / 2 - 1, h / 2 - 1, 2, 2, black());
	// The corners outside the ellipse were never painted, so this picture is not encoded as
	// opaque, unlike the rectangular buttons.
	return c.encode();
}


// Returns the left end, the middle and the right end of a horizontal line, in that order. A dark
// row above a light row makes it look engraved.
std::vector<rle_image_t> divider_tiles()
{
	std::vector<rle_image_t> out;
	for(int piece = 0; piece < 3; piece++) {
		canvas_t c(0, 0, 4, 4);
		c.fill_rect(0, 0, 4, 4, face_grey());
		// The left end covers columns 1 to 3, the middle 0 to 3 and the right end 0 to 2. The line
		// therefore joins up between tiles and stops one pixel short of both outer ends.
		c.fill_rect(piece == 0 ? 1 : 0, 1, piece == 1 ? 4 : 3, 1, dark_grey());
		c.fill_rect(piece == 0 ? 1 : 0, 2, piece == 1 ? 4 : 3, 1, light_grey());
		out.push_back(c.encode(false));
	}
	return out;
}


// Makes one piece that is 4 pixels long in the scroll direction and `thickness` across. For the
// knob, piece 0 is the top or left end, 1 the middle and 2 the bottom or right end; the track
// looks the same for all pieces.
rle_image_t scroll_piece(bool vertical, bool knob, int piece, int thickness)
{
	const int len = 4;
	const int w = vertical ? thickness : len, h = vertical ? len : thickness;
	canvas_t c(0, 0, w, h);
	if(!knob) {
		c.fill_rect(0, 0, w, h, rgb(160, 160, 166));
		// the track's long edges
		if(vertical) {
			c.fill_rect(0, 0, 1, h, dark_grey());
			c.fill_rect(w - 1, 0, 1, h, light_grey());
		}
		else {
			c.fill_rect(0, 0, w, 1, dark_grey());
			c.fill_rect(0, h - 1, w, 1, light_grey());
		}
	}
	else {
		const uint16 face = rgb(150, 170, 210);
		c.fill_rect(0, 0, w, h, face);
		const uint16 hi = rgb(235, 240, 250), lo = rgb(50, 60, 90);
		if(vertical) {
			c.fill_rect(0, 0, 1, h, hi);
			c.fill_rect(w - 1, 0, 1, h, lo);
			// Only the end pieces get a closing edge, so that the middle piece joins them without
			// a seam.
			if(piece == 0) { c.fill_rect(0, 0, w, 1, hi); }
			if(piece == 2) { c.fill_rect(0, h - 1, w, 1, lo); }
			// The middle piece carries a grip line, inset 3 pixels from both long edges: 8 pixels
			// long at a thickness of 14. It needs a thickness above 6 to have any length.
			if(piece == 1) { c.fill_rect(3, 1, w - 6, 1, lo); }
		}
		else {
			c.fill_rect(0, 0, w, 1, hi);
			c.fill_rect(0, h - 1, w, 1, lo);
			if(piece == 0) { c.fill_rect(0, 0, 1, h, hi); }
			if(piece == 2) { c.fill_rect(w - 1, 0, 1, h, lo); }
			if(piece == 1) { c.fill_rect(1, 3, 1, h - 6, lo); }
		}
	}
	return c.encode(false);
}


// Code 7 has a drawing of its own and returns early; the other codes get a framed box with one
// character from the table. Code 0 stands out in red with white ink.
rle_image_t gadget_image(int code, int size)
{
	canvas_t c(0, 0, size, size);
	if(code == 7) {
		// the resize corner: diagonal ridges in the bottom right
		for(int k = 0; k < size; k += 3) {
			// Each ridge joins the bottom edge to the right edge, k pixels away from the corner;
			// at size 10 and k = 3 it runs from (6,9) to (9,6). The step of 3 is odd, so k is even
			// and odd in turn and the ridges alternate between dark and light.
			c.line(size - 1 - k, size - 1, size - 1, size - 1 - k, k % 2 ? light_grey() : dark_grey());
		}
		return c.encode();
	}
	static const char *const texts[9] = { "X", "?", "=", "<", ">", "S", "S", "#", "*" };
	c.fill_rect(2, 2, size - 4, size - 4, code == 0 ? rgb(200, 70, 60) : rgb(210, 210, 216));
	c.frame_rect(2, 2, size - 4, size - 4, black());
	const std::string t = texts[code % 9];
	const uint16 ink = code == 0 ? rgb(255, 255, 255) : black();
	// Centres a glyph 3 wide and 5 high: in a 16 pixel gadget it starts at x = 6, y = 5.
	draw_text(c, (size - text_width(t)) / 2, (size - 5) / 2, t, ink);
	// Codes 5 and 6 share the letter "S"; this line is all that tells them apart.
	if(code == 6) {
		c.fill_rect(4, size - 5, size - 8, 1, ink); // pinned: underlined
	}
	return c.encode(false);
}


// --- pictograms -------------------------------------------------------------

void draw_pictogram(canvas_t &c, pictogram_t pic, int x, int y, int s, uint16 accent)
{
	// Coordinates below are fractions of the square with side s at x, y, so one description serves
	// all icon sizes. Shapes are painted in order and later ones cover earlier ones. The accent
	// colour only reaches the pictograms that name it, such as PIC_CAR or PIC_EYE; the others have
	// fixed colours.
	const double cx = x + s / 2.0, cy = y + s / 2.0;
	const uint16 ink = black();
	auto tri = [&](double ax, double ay, double bx, double by, double qx, double qy, uint16 col) {
		c.fill_convex_inner({ { x + ax * s, y + ay * s }, { x + bx * s, y + by * s }, { x + qx * s, y + qy * s } }, col);
	};
	// Takes two opposite corners, not a corner and a size. Width and height are at least one
	// pixel, so thin bars survive in small icons: 0.45 to 0.52 at s = 7 is 0.49 pixels, which
	// rounds to 0 and is raised to 1.
	auto box = [&](double ax, double ay, double bx, double by, uint16 col) {
		c.fill_rect((int)std::lround(x + ax * s), (int)std::lround(y + ay * s), std::max(1, (int)std::lround((bx - ax) * s)),
			std::max(1, (int)std::lround((by - ay) * s)), col);
	};
	auto ln = [&](double ax, double ay, double bx, double by, uint16 col) {
		c.line(x + ax * s, y + ay * s, x + bx * s, y + by * s, col);
	};
	switch(pic) {
		case PIC_NONE:
			break;
		case PIC_QUERY:
			// A smaller disc over a dark one leaves a ring, the rim of the lens. The handle is
			// drawn twice with a small shift to thicken it.
			c.fill_ellipse(cx - s * 0.08, cy - s * 0.08, s * 0.3, s * 0.3, ink);
			c.fill_ellipse(cx - s * 0.08, cy - s * 0.08, s * 0.22, s * 0.22, rgb(200, 230, 250));
			ln(0.6, 0.6, 0.9, 0.9, ink);
			ln(0.62, 0.6, 0.92, 0.9, ink);
			break;
		case PIC_REMOVE:
			ln(0.15, 0.15, 0.85, 0.85, rgb(200, 30, 30));
			ln(0.2, 0.15, 0.9, 0.85, rgb(200, 30, 30));
			ln(0.85, 0.15, 0.15, 0.85, rgb(200, 30, 30));
			ln(0.9, 0.15, 0.2, 0.85, rgb(200, 30, 30));
			break;
		case PIC_RAISE:
			tri(0.1, 0.9, 0.9, 0.9, 0.5, 0.45, rgb(90, 150, 60));
			tri(0.3, 0.35, 0.7, 0.35, 0.5, 0.08, accent);
			break;
		case PIC_LOWER:
			tri(0.1, 0.55, 0.9, 0.55, 0.5, 0.9, rgb(150, 110, 60));
			tri(0.3, 0.1, 0.7, 0.1, 0.5, 0.4, accent);
			break;
		case PIC_SLOPE:
			tri(0.1, 0.85, 0.9, 0.85, 0.9, 0.25, rgb(90, 150, 60));
			break;
		case PIC_MARKER:
			box(0.45, 0.2, 0.52, 0.9, ink);
			tri(0.52, 0.2, 0.52, 0.5, 0.88, 0.35, accent);
			break;
		case PIC_CITY:
			box(0.1, 0.45, 0.35, 0.9, rgb(200, 140, 100));
			box(0.38, 0.2, 0.62, 0.9, rgb(170, 170, 190));
			box(0.65, 0.55, 0.9, 0.9, rgb(220, 200, 150));
			break;
		case PIC_TREE:
			box(0.46, 0.6, 0.56, 0.92, rgb(100, 70, 40));
			c.fill_ellipse(cx, y + s * 0.42, s * 0.3, s * 0.3, rgb(50, 140, 50));
			break;
		case PIC_ROAD:
			// Two triangles sharing a diagonal make up the road's trapezoid, narrow at the top.
			// The lower centre stripe is larger than the upper one, which adds to the perspective.
			tri(0.35, 0.1, 0.65, 0.1, 0.95, 0.92, rgb(90, 90, 96));
			tri(0.35, 0.1, 0.05, 0.92, 0.95, 0.92, rgb(90, 90, 96));
			box(0.48, 0.3, 0.53, 0.45, rgb(250, 250, 250));
			box(0.47, 0.62, 0.54, 0.8, rgb(250, 250, 250));
			break;
		case PIC_RAIL:
			for(double t = 0.15; t < 0.95; t += 0.2) {
				box(0.15, t, 0.85, t + 0.08, rgb(120, 80, 50));
			}
			// The rails follow the sleepers so that they lie on top of them.
			box(0.3, 0.08, 0.36, 0.95, rgb(130, 130, 140));
			box(0.64, 0.08, 0.7, 0.95, rgb(130, 130, 140));
			break;
		case PIC_BRIDGE:
			box(0.05, 0.4, 0.95, 0.5, rgb(150, 80, 40));
			box(0.2, 0.5, 0.28, 0.8, rgb(150, 80, 40));
			box(0.72, 0.5, 0.8, 0.8, rgb(150, 80, 40));
			box(0.05, 0.8, 0.95, 0.92, rgb(60, 110, 200));
			break;
		case PIC_TUNNEL:
			tri(0.0, 0.9, 1.0, 0.9, 0.5, 0.1, rgb(130, 110, 80));
			c.fill_ellipse(cx, y + s * 0.78, s * 0.2, s * 0.22, ink);
			break;
		case PIC_STOP:
			box(0.45, 0.3, 0.55, 0.95, rgb(100, 100, 100));
			c.fill_ellipse(cx, y + s * 0.28, s * 0.24, s * 0.24, rgb(230, 180, 20));
			// Starting one pixel left and two pixels above the centre puts the middle of the 3 x 5
			// glyph on it.
			draw_text(c, (int)cx - 1, (int)(y + s * 0.28) - 2, "H", ink);
			break;
		case PIC_DEPOT:
			box(0.1, 0.4, 0.9, 0.9, rgb(170, 100, 70));
			tri(0.05, 0.42, 0.95, 0.42, 0.5, 0.12, rgb(110, 60, 50));
			box(0.3, 0.55, 0.7, 0.9, ink);
			break;
		case PIC_SIGHT:
			// standing stones under a lintel on a green
			box(0.08, 0.82, 0.92, 0.92, rgb(90, 150, 60));
			box(0.2, 0.35, 0.34, 0.84, rgb(150, 150, 160));
			box(0.66, 0.35, 0.8, 0.84, rgb(150, 150, 160));
			box(0.14, 0.24, 0.86, 0.35, rgb(120, 120, 130));
			box(0.43, 0.5, 0.57, 0.84, rgb(170, 170, 180));
			break;
		case PIC_HOUSE:
			box(0.2, 0.5, 0.8, 0.9, rgb(230, 220, 190));
			tri(0.1, 0.52, 0.9, 0.52, 0.5, 0.15, rgb(190, 60, 50));
			box(0.45, 0.65, 0.58, 0.9, rgb(110, 70, 40));
			break;
		case PIC_FACTORY:
			box(0.1, 0.5, 0.9, 0.9, rgb(150, 140, 130));
			box(0.65, 0.15, 0.78, 0.5, rgb(130, 60, 50));
			tri(0.1, 0.5, 0.35, 0.3, 0.35, 0.5, rgb(150, 140, 130));
			tri(0.35, 0.5, 0.6, 0.3, 0.6, 0.5, rgb(150, 140, 130));
			break;
		case PIC_SIGNAL:
			box(0.45, 0.15, 0.58, 0.95, rgb(60, 60, 60));
			box(0.36, 0.12, 0.66, 0.55, ink);
			c.fill_ellipse(cx + 0.5, y + s * 0.23, s * 0.09, s * 0.09, rgb(220, 40, 30));
			c.fill_ellipse(cx + 0.5, y + s * 0.43, s * 0.09, s * 0.09, rgb(40, 200, 60));
			break;
		case PIC_PAUSE:
			box(0.25, 0.2, 0.42, 0.8, ink);
			box(0.58, 0.2, 0.75, 0.8, ink);
			break;
		case PIC_FAST:
			tri(0.1, 0.2, 0.1, 0.8, 0.5, 0.5, ink);
			tri(0.5, 0.2, 0.5, 0.8, 0.9, 0.5, ink);
			break;
		case PIC_CAMERA:
			box(0.1, 0.35, 0.9, 0.85, ink);
			box(0.3, 0.25, 0.5, 0.35, ink);
			c.fill_ellipse(cx, y + s * 0.6, s * 0.18, s * 0.18, rgb(180, 200, 230));
			break;
		case PIC_ZOOM_IN:
		case PIC_ZOOM_OUT:
			c.fill_ellipse(cx - s * 0.08, cy - s * 0.08, s * 0.3, s * 0.3, ink);
			c.fill_ellipse(cx - s * 0.08, cy - s * 0.08, s * 0.22, s * 0.22, rgb(240, 240, 240));
			// The bar is centred on the lens, which sits at 0.42 and not in the middle of the
			// icon; zooming in adds the upright bar that makes it a plus.
			box(0.28, 0.39, 0.56, 0.46, ink);
			if(pic == PIC_ZOOM_IN) {
				box(0.385, 0.28, 0.455, 0.57, ink);
			}
			ln(0.62, 0.62, 0.9, 0.9, ink);
			break;
		case PIC_LOCK:
			box(0.2, 0.45, 0.8, 0.9, rgb(200, 160, 40));
			c.fill_ellipse(cx, y + s * 0.42, s * 0.22, s * 0.25, ink);
			c.fill_ellipse(cx, y + s * 0.42, s * 0.14, s * 0.17, rgb(220, 220, 220));
			// Painted again after the ring, so that the body hides the ring's lower half and only
			// the arch above it shows.
			box(0.2, 0.45, 0.8, 0.9, rgb(200, 160, 40));
			break;
		case PIC_CAR:
			box(0.1, 0.45, 0.9, 0.75, accent);
			box(0.25, 0.25, 0.7, 0.45, accent);
			box(0.32, 0.3, 0.63, 0.45, rgb(180, 210, 240));
			c.fill_ellipse(x + s * 0.28, y + s * 0.77, s * 0.1, s * 0.1, ink);
			c.fill_ellipse(x + s * 0.72, y + s * 0.77, s * 0.1, s * 0.1, ink);
			break;
		case PIC_WATER:
			for(double t = 0.3; t < 0.9; t += 0.22) {
				for(int k = 0; k < 4; k++) {
					// Each pass adds one tooth of the wave, up by 0.08 and down again over a width
					// of 0.2. Four teeth span 0.1 to 0.9, and the outer loop makes three rows.
					ln(0.1 + k * 0.2, t, 0.2 + k * 0.2, t - 0.08, rgb(40, 90, 200));
					ln(0.2 + k * 0.2, t - 0.08, 0.3 + k * 0.2, t, rgb(40, 90, 200));
				}
			}
			break;
		case PIC_ROTATE:
			// Dots every 6 degrees from 0 to 264. The sine is subtracted because y grows
			// downwards, so the arc runs from the right over the top and the left to the bottom,
			// where the arrow head continues it to the right.
			for(int k = 0; k < 270; k += 6) {
				const double a = k * 3.14159265 / 180;
				c.fill_rect((int)(cx + std::cos(a) * s * 0.3), (int)(cy - std::sin(a) * s * 0.3), 2, 2, ink);
			}
			tri(0.42, 0.7, 0.62, 0.8, 0.42, 0.92, ink);
			break;
		case PIC_GRID:
			// Gives five lines each way, at 0.1, 0.3, 0.5, 0.7 and 0.9, which makes 4 x 4 cells.
			for(double t = 0.1; t < 1.0; t += 0.2) {
				ln(t, 0.1, t, 0.9, ink);
				ln(0.1, t, 0.9, t, ink);
			}
			break;
		case PIC_EYE:
			c.fill_ellipse(cx, cy, s * 0.4, s * 0.22, ink);
			c.fill_ellipse(cx, cy, s * 0.36, s * 0.18, rgb(250, 250, 250));
			c.fill_ellipse(cx, cy, s * 0.14, s * 0.14, accent);
			break;
		case PIC_HELP:
			// At scale 2 the glyph is 6 x 10 pixels, hence the offsets of 3 and 5 to centre it.
			draw_text(c, (int)cx - 3, (int)cy - 5, "?", rgb(30, 60, 160), 2);
			break;
		case PIC_OPTIONS:
			c.fill_ellipse(cx, cy, s * 0.35, s * 0.35, dark_grey());
			c.fill_ellipse(cx, cy, s * 0.15, s * 0.15, rgb(230, 230, 230));
			for(int k = 0; k < 8; k++) {
				const double a = k * 3.14159265 / 4;
				// Eight teeth of 3 x 3 pixels, 45 degrees apart, sit just beyond the disc's radius
				// of 0.35 and turn it into a cog; the -1 centres each tooth on its point.
				c.fill_rect((int)(cx + std::cos(a) * s * 0.38) - 1, (int)(cy + std::sin(a) * s * 0.38) - 1, 3, 3, dark_grey());
			}
			break;
		case PIC_MAP:
			box(0.1, 0.15, 0.9, 0.85, rgb(120, 180, 90));
			box(0.55, 0.15, 0.9, 0.5, rgb(60, 110, 200));
			ln(0.1, 0.7, 0.9, 0.3, rgb(120, 90, 60));
			break;
		case PIC_LIST:
			for(double t = 0.2; t < 0.9; t += 0.2) {
				box(0.12, t, 0.22, t + 0.08, ink);
				box(0.3, t, 0.88, t + 0.08, dark_grey());
			}
			break;
		case PIC_MONEY:
			c.fill_ellipse(cx, cy, s * 0.38, s * 0.38, rgb(200, 160, 30));
			c.fill_ellipse(cx, cy, s * 0.3, s * 0.3, rgb(240, 200, 60));
			draw_text(c, (int)cx - 1, (int)cy - 2, "$", ink);
			break;
		case PIC_DISK:
			box(0.15, 0.15, 0.85, 0.85, rgb(40, 60, 120));
			box(0.3, 0.15, 0.7, 0.4, rgb(220, 220, 220));
			box(0.25, 0.55, 0.75, 0.85, rgb(250, 250, 250));
			break;
		case PIC_LOAD:
			box(0.1, 0.35, 0.9, 0.85, rgb(220, 180, 80));
			box(0.1, 0.25, 0.45, 0.35, rgb(220, 180, 80));
			tri(0.35, 0.55, 0.65, 0.55, 0.5, 0.8, ink);
			break;
		case PIC_PLAYER:
			c.fill_ellipse(cx, y + s * 0.3, s * 0.16, s * 0.16, accent);
			c.fill_ellipse(cx, y + s * 0.8, s * 0.3, s * 0.25, accent);
			break;
		case PIC_MAIL:
			box(0.1, 0.25, 0.9, 0.8, rgb(250, 250, 240));
			c.frame_rect((int)(x + s * 0.1), (int)(y + s * 0.25), (int)(s * 0.8), (int)(s * 0.55), ink);
			ln(0.1, 0.25, 0.5, 0.55, ink);
			ln(0.9, 0.25, 0.5, 0.55, ink);
			break;
		case PIC_QUIT:
			box(0.2, 0.1, 0.7, 0.9, rgb(140, 90, 50));
			box(0.55, 0.45, 0.62, 0.55, rgb(230, 200, 60));
			tri(0.7, 0.35, 0.7, 0.65, 0.95, 0.5, rgb(200, 30, 30));
			break;
		case PIC_POWER:
			// The two triangles overlap between 0.45 and 0.55 of the height, which joins them into
			// one zigzag bolt.
			tri(0.55, 0.05, 0.2, 0.55, 0.5, 0.55, rgb(240, 200, 20));
			tri(0.5, 0.45, 0.8, 0.45, 0.4, 0.95, rgb(240, 200, 20));
			break;
		case PIC_CLIMATE:
			box(0.1, 0.1, 0.5, 0.5, rgb(230, 210, 140));
			box(0.5, 0.1, 0.9, 0.5, rgb(60, 150, 60));
			box(0.1, 0.5, 0.5, 0.9, rgb(150, 150, 150));
			box(0.5, 0.5, 0.9, 0.9, rgb(245, 245, 250));
			break;
		case PIC_UNDO:
			// The upper half circle, from right to left, with its centre lowered by a tenth of the
			// size. It ends near 0.22 on the left, where the tip of the arrow head points down.
			for(int k = 0; k < 180; k += 6) {
				const double a = k * 3.14159265 / 180;
				c.fill_rect((int)(cx + std::cos(a) * s * 0.28), (int)(cy - std::sin(a) * s * 0.28 + s * 0.1), 2, 2, ink);
			}
			tri(0.05, 0.55, 0.4, 0.55, 0.22, 0.8, ink);
			break;
		case PIC_COUNT:
			break;
	}
}


// Puts the pictogram on a raised button and, when there is a label, a line of text below it. The
// label is neither shortened nor scaled: at size 32, seven glyphs (27 pixels) stay clear of the
// bevel, eight (31 pixels) run into it.
rle_image_t tool_icon(pictogram_t pic, const std::string &label, uint16 accent, int size)
{
	canvas_t c(0, 0, size, size);
	draw_bevel(c, 0, 0, size, size, rgb(206, 206, 212), false);
	const int text_h = label.empty() ? 0 : 7;
	// Two pixels of margin on each side, and 7 rows for a label. At size 32 a labelled picture is
	// 21 pixels wide and starts at x = 5, with the text on rows 25 to 29; without a label it takes
	// the full 28 pixels.
	const int area = size - 4 - text_h;
	draw_pictogram(c, pic, 2 + (size - 4 - area) / 2, 2, area, accent);
	if(!label.empty()) {
		draw_text(c, (size - text_width(label)) / 2, size - 7, label, black());
	}
	return c.encode(false);
}


// With a frame the picture shrinks by one pixel on each side to stay inside it. Without one the
// ground is left unpainted, so the symbol is not encoded as opaque.
rle_image_t symbol_image(pictogram_t pic, uint16 colour, int size, bool framed)
{
	canvas_t c(0, 0, size, size);
	if(framed) {
		c.fill_rect(0, 0, size, size, rgb(250, 250, 240));
		c.frame_rect(0, 0, size, size, black());
		draw_pictogram(c, pic, 1, 1, size - 2, colour);
	}
	else {
		draw_pictogram(c, pic, 0, 0, size, colour);
	}
	return c.encode();
}


rle_image_t caption_picture(pictogram_t pic, const std::string &caption, int w, int h, uint16 colour)
{
	canvas_t c(0, 0, w, h);
	c.fill_rect(0, 0, w, h, rgb(250, 248, 236));
	c.frame_rect(0, 0, w, h, black());
	c.frame_rect(2, 2, w - 4, h - 4, colour);
	// Leaves 4 pixels at each side, 4 above and 12 below for the caption. At 60 x 50 that is
	// min(52, 34) = 34: the picture covers rows 4 to 37, the caption rows 41 to 45, and the inner
	// frame's lower edge is on row 47.
	const int pic_size = std::min(w - 8, h - 16);
	draw_pictogram(c, pic, (w - pic_size) / 2, 4, pic_size, colour);
	draw_text(c, (w - text_width(caption)) / 2, h - 9, caption, black());
	return c.encode(false);
}


// Here w and h are the size of one quarter. The logo is painted once at double size and then cut,
// so frames and text run on across the joints.
std::vector<rle_image_t> big_logo_quarters(int w, int h)
{
	const uint16 red = rgb(150, 40, 40);
	canvas_t whole(0, 0, 2 * w, 2 * h);
	whole.fill_rect(0, 0, 2 * w, 2 * h, rgb(250, 248, 236));
	whole.frame_rect(0, 0, 2 * w, 2 * h, black());
	whole.frame_rect(3, 3, 2 * w - 6, 2 * h - 6, red);
	// Keeps 10 rows free above the picture and 30 below for the name, so h has to be above 20.
	// With h = 64 the picture is 88 pixels high on rows 10 to 97, and the name at scale 2 takes
	// rows 102 to 111.
	const int pic_size = 2 * h - 40;
	draw_pictogram(whole, PIC_RAIL, w - pic_size / 2, 10, pic_size, red);
	const std::string name = "KELVADORE";
	draw_text(whole, w - text_width(name, 2) / 2, 2 * h - 26, name, black(), 2);
	std::vector<rle_image_t> quarters;
	for(int q = 0; q < 4; q++) {
		// Bit 0 of q selects the column and bit 1 the row: top left, top right, bottom left,
		// bottom right.
		const int x0 = (q & 1) * w, y0 = (q >> 1) * h;
		canvas_t part(0, 0, w, h);
		for(int y = 0; y < h; y++) {
			for(int x = 0; x < w; x++) {
				part.set(x, y, whole.get(x0 + x, y0 + y));
			}
		}
		quarters.push_back(part.encode(false));
	}
	return quarters;
}


rle_image_t season_symbol(int season, int size)
{
	canvas_t c(0, 0, size, size);
	const double cx = size / 2.0, cy = size / 2.0;
	switch(season) {
		case 0: // summer: the sun
			c.fill_ellipse(cx, cy, size * 0.3, size * 0.3, rgb(250, 200, 30));
			for(int k = 0; k < 8; k++) {
				const double a = k * 3.14159265 / 4;
				// The rays start at 0.35, a little outside the disc's radius of 0.3, so a gap
				// separates them from the sun.
				c.line(cx + std::cos(a) * size * 0.35, cy + std::sin(a) * size * 0.35, cx + std::cos(a) * size * 0.48,
					cy + std::sin(a) * size * 0.48, rgb(240, 160, 20));
			}
			break;
		case 1: // autumn: a brown leaf
			c.fill_ellipse(cx, cy, size * 0.4, size * 0.25, rgb(200, 110, 30));
			c.line(cx - size * 0.45, cy + size * 0.1, cx + size * 0.4, cy - size * 0.05, rgb(110, 60, 20));
			break;
		case 3: // spring: a flower
			for(int k = 0; k < 5; k++) {
				const double a = k * 2 * 3.14159265 / 5;
				c.fill_ellipse(cx + std::cos(a) * size * 0.22, cy + std::sin(a) * size * 0.22, size * 0.17, size * 0.17, rgb(240, 150, 190));
			}
			// Drawn after the five petals to cover their inner ends.
			c.fill_ellipse(cx, cy, size * 0.13, size * 0.13, rgb(250, 220, 40));
			break;
		default: { // winter and snow: a snow flake
			// Season 2 gets the paler blue; any value other than 0 to 3 also lands here and gets
			// the darker one.
			const uint16 ice = season == 2 ? rgb(120, 160, 230) : rgb(60, 100, 200);
			// Three lines through the centre, 60 degrees apart, make the six arms.
			for(int k = 0; k < 3; k++) {
				const double a = k * 3.14159265 / 3;
				c.line(cx - std::cos(a) * size * 0.45, cy - std::sin(a) * size * 0.45, cx + std::cos(a) * size * 0.45,
					cy + std::sin(a) * size * 0.45, ice);
			}
			break;
		}
	}
	return c.encode();
}


rle_image_t company_colour_picture(int w, int h)
{
	canvas_t c(0, 0, w, h);
	// both company colours, eight shades each, as two rows of swatches
	for(int k = 0; k < 16; k++) {
		const int col = k % 8, row = k / 8;
		// The values 0x8000 to 0x8007 fill the upper row and 0x8008 to 0x800F the lower one; they
		// are passed as they are and not built with rgb(), since they stand for company colours.
		// The swatches meet without gaps when w is a multiple of 8 and h is even.
		c.fill_rect(col * w / 8, row * h / 2, w / 8, h / 2, (uint32)(0x8000 + k));
	}
	c.frame_rect(0, 0, w, h, black());
	return c.encode(false);
}

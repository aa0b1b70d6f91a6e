#ifndef TOOLS_DEMOPAK_CANVAS_H
#define TOOLS_DEMOPAK_CANVAS_H

// A small pixel canvas for drawing the demo pakset's pictures. Coordinates
// are those of the finished image: (0, 0) is the origin of the tile image,
// and a canvas may reach to negative coordinates (tall buildings and trees
// rise above their tile). Pixels hold image words (RGB555 colours, the
// company and light colours from 0x8000) or RLE_TRANSPARENT.

#include <vector>

#include "keltypes.h"
#include "pakwriter/rle_image.h"

// An opaque colour from 8-bit channels.
uint16 rgb(int r, int g, int b);
// The colour with each channel scaled by percent / 100 (capped at full).
uint16 shade(uint16 colour, int percent);

// The first company colour shade (0x8000..0x8007 are the eight shades of the
// first company colour, darkest first).
const uint16 COMPANY_COLOUR_1 = 0x8000;

struct point_t
{
	double x, y;
};

class canvas_t
{
public:
	// A canvas covering x in [left, left + width) and y in [top, top + height).
	canvas_t(int left, int top, int width, int height);

	int get_left() const { return left; }
	int get_top() const { return top; }
	int get_width() const { return width; }
	int get_height() const { return height; }

	// Pixels outside the canvas are ignored.
	void set(int x, int y, uint32 pixel);
	uint32 get(int x, int y) const;

	void fill_rect(int x, int y, int w, int h, uint32 pixel);
	void frame_rect(int x, int y, int w, int h, uint32 pixel);
	// Every pixel whose row band and column the convex polygon touches: the
	// shape covers its whole outline, so that the corners of a tile diamond
	// reach the tile's edges.
	void fill_convex(const std::vector<point_t> &corners, uint32 pixel);
	// Only pixels whose centre lies inside the convex polygon: for details
	// drawn onto a shape, which must not spill over its edges.
	void fill_convex_inner(const std::vector<point_t> &corners, uint32 pixel);
	// A line of one pixel width from one end point to the other, both included.
	void line(double x0, double y0, double x1, double y1, uint32 pixel);
	// The edges of a polygon.
	void outline(const std::vector<point_t> &corners, uint32 pixel);
	void fill_ellipse(double cx, double cy, double rx, double ry, uint32 pixel);

	// Draws an encoded image at its offset over what the canvas holds.
	void paste(const rle_image_t &img);

	// Every visible pixel next to a transparent one becomes `pixel`: a dark
	// outline that makes shapes read against any background.
	void outline_visible(uint32 pixel);

	// The encoded image, cut to its visible pixels, with its offset relative
	// to the origin. Without trim the whole canvas is kept (its offset is then
	// the canvas's corner).
	rle_image_t encode(bool trim = true) const;

private:
	int left, top, width, height;
	std::vector<uint32> pixels;
};

#endif

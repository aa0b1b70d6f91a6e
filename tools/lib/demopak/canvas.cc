// The pixel canvas of the demo pakset's painters: points, rectangles,
// convex polygons, lines, ellipses, pasting and run-length encoding.

#include "canvas.h"

#include <algorithm>
#include <cmath>

// Draws into a rectangle of 32-bit pixels whose corner may lie at negative coordinates. The shape
// painters turn geometry into whole pixels and write them through set(), which drops what falls
// outside, so they do no clipping of their own. outline_visible() is a pass over the finished
// drawing and belongs after the shapes; encode() then packs the pixels and moves the offset back
// to image coordinates. paste() goes the other way and unpacks an encoded image into the canvas.
uint16 rgb(int r, int g, int b)
{
	// Clamping keeps a channel from spilling into its neighbour's bits. Bit 15 stays clear, so the
	// result cannot collide with the special colours: rgb(200, 60, 40) gives channels 25, 7 and 5,
	// hence 0x64E5.
	r = std::clamp(r, 0, 255);
	g = std::clamp(g, 0, 255);
	b = std::clamp(b, 0, 255);
	return (uint16)(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}


uint16 shade(uint16 colour, int percent)
{
	if(colour >= 0x8000) {
		return colour; // special colours keep their meaning
	}
	// Division truncates, and the cap matters above 100 percent: a channel of 22 at 85 becomes 18,
	// one of 28 at 140 would be 39 and stays 31.
	const int r = std::min(31, ((colour >> 10) & 31) * percent / 100);
	const int g = std::min(31, ((colour >> 5) & 31) * percent / 100);
	const int b = std::min(31, (colour & 31) * percent / 100);
	return (uint16)((r << 10) | (g << 5) | b);
}


// The parameters shadow the members, so the pixel count reads this->width and this->height, which
// are raised to at least 1. Those members must stay declared before pixels.
canvas_t::canvas_t(int left, int top, int width, int height) :
	left(left), top(top), width(std::max(1, width)), height(std::max(1, height)),
	pixels((size_t)this->width * (size_t)this->height, RLE_TRANSPARENT)
{
}


void canvas_t::set(int x, int y, uint32 pixel)
{
	const int cx = x - left, cy = y - top;
	if(cx >= 0 && cy >= 0 && cx < width && cy < height) {
		pixels[(size_t)cy * width + cx] = pixel;
	}
}


uint32 canvas_t::get(int x, int y) const
{
	const int cx = x - left, cy = y - top;
	if(cx >= 0 && cy >= 0 && cx < width && cy < height) {
		return pixels[(size_t)cy * width + cx];
	}
	return RLE_TRANSPARENT;
}


void canvas_t::fill_rect(int x, int y, int w, int h, uint32 pixel)
{
	for(int j = y; j < y + h; j++) {
		for(int i = x; i < x + w; i++) {
			set(i, j, pixel);
		}
	}
}


void canvas_t::frame_rect(int x, int y, int w, int h, uint32 pixel)
{
	// Without this test a zero height would still draw the top and bottom rows.
	if(w <= 0 || h <= 0) {
		return;
	}
	fill_rect(x, y, w, 1, pixel);
	fill_rect(x, y + h - 1, w, 1, pixel);
	fill_rect(x, y, 1, h, pixel);
	fill_rect(x + w - 1, y, 1, h, pixel);
}


namespace {

// The horizontal extent of a convex polygon within the band y0 <= y <= y1;
// false when the polygon does not reach into the band.
bool band_extent(const std::vector<point_t> &p, double y0, double y1, double &xmin, double &xmax)
{
	bool any = false;
	xmin = 1e9;
	xmax = -1e9;
	const size_t n = p.size();
	for(size_t i = 0; i < n; i++) {
		const point_t &a = p[i];
		const point_t &b = p[(i + 1) % n];
		// the part of edge a-b inside the band
		double ta = 0, tb = 1;
		const double dy = b.y - a.y;
		// A level edge would divide by zero below; it counts whole or not at all.
		if(std::fabs(dy) < 1e-12) {
			if(a.y < y0 || a.y > y1) {
				continue;
			}
		}
		else {
			// The edge is cut to the band by its parameter. From (64, 32) to (128, 64), the band
			// 40..41 gives 0.25 and 0.28125, so x runs from 80 to 82.
			double t0 = (y0 - a.y) / dy, t1 = (y1 - a.y) / dy;
			if(t0 > t1) {
				std::swap(t0, t1);
			}
			ta = std::max(ta, t0);
			tb = std::min(tb, t1);
			if(ta > tb) {
				continue;
			}
		}
		const double xa = a.x + (b.x - a.x) * ta, xb = a.x + (b.x - a.x) * tb;
		xmin = std::min({ xmin, xa, xb });
		xmax = std::max({ xmax, xa, xb });
		any = true;
	}
	return any;
}

// Whether the point lies inside the convex polygon (either winding).
bool inside_convex(const std::vector<point_t> &p, double x, double y)
{
	int sign = 0;
	const size_t n = p.size();
	for(size_t i = 0; i < n; i++) {
		const point_t &a = p[i];
		const point_t &b = p[(i + 1) % n];
		// The sign tells on which side of the edge the point lies. Inside, the signs agree for
		// either winding; a point on an edge's line has no side and is skipped.
		const double cross = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
		if(std::fabs(cross) < 1e-9) {
			continue;
		}
		const int s = cross > 0 ? 1 : -1;
		if(sign == 0) {
			sign = s;
		}
		else if(s != sign) {
			return false;
		}
	}
	return true;
}

} // namespace


void canvas_t::fill_convex(const std::vector<point_t> &corners, uint32 pixel)
{
	if(corners.size() < 3) {
		return;
	}
	double ymin = corners[0].y, ymax = corners[0].y;
	for(const point_t &c : corners) {
		ymin = std::min(ymin, c.y);
		ymax = std::max(ymax, c.y);
	}
	// A band only touched at its border (a corner exactly on a row line)
	// is left out, so that a diamond from y = 32 to y = 64 fills rows 32..63.
	const double eps = 1e-6;
	for(int y = (int)std::floor(ymin); y < (int)std::ceil(ymax); y++) {
		double x0, x1;
		if(!band_extent(corners, y + eps, y + 1 - eps, x0, x1)) {
			continue;
		}
		// The margin keeps an extent ending exactly on a column border from taking one more
		// column: 80.0 to 82.0 fills 80 and 81.
		for(int x = (int)std::floor(x0 + eps); x < (int)std::ceil(x1 - eps); x++) {
			set(x, y, pixel);
		}
	}
}


void canvas_t::fill_convex_inner(const std::vector<point_t> &corners, uint32 pixel)
{
	if(corners.size() < 3) {
		return;
	}
	double xmin = corners[0].x, xmax = corners[0].x, ymin = corners[0].y, ymax = corners[0].y;
	for(const point_t &c : corners) {
		xmin = std::min(xmin, c.x);
		xmax = std::max(xmax, c.x);
		ymin = std::min(ymin, c.y);
		ymax = std::max(ymax, c.y);
	}
	for(int y = (int)std::floor(ymin); y <= (int)std::ceil(ymax); y++) {
		for(int x = (int)std::floor(xmin); x <= (int)std::ceil(xmax); x++) {
			if(inside_convex(corners, x + 0.5, y + 0.5)) {
				set(x, y, pixel);
			}
		}
	}
}


void canvas_t::line(double x0, double y0, double x1, double y1, uint32 pixel)
{
	const double dx = x1 - x0, dy = y1 - y0;
	// Steps follow the longer axis, so neighbouring samples are at most one pixel apart and the
	// line has no gaps.
	const int steps = (int)std::ceil(std::max(std::fabs(dx), std::fabs(dy)));
	if(steps == 0) {
		set((int)std::floor(x0), (int)std::floor(y0), pixel);
		return;
	}
	for(int i = 0; i <= steps; i++) {
		const double t = (double)i / steps;
		set((int)std::floor(x0 + dx * t), (int)std::floor(y0 + dy * t), pixel);
	}
}


void canvas_t::outline(const std::vector<point_t> &corners, uint32 pixel)
{
	const size_t n = corners.size();
	for(size_t i = 0; i < n; i++) {
		const point_t &a = corners[i];
		const point_t &b = corners[(i + 1) % n];
		line(a.x, a.y, b.x, b.y, pixel);
	}
}


void canvas_t::fill_ellipse(double cx, double cy, double rx, double ry, uint32 pixel)
{
	if(rx <= 0 || ry <= 0) {
		return;
	}
	for(int y = (int)std::floor(cy - ry); y <= (int)std::ceil(cy + ry); y++) {
		for(int x = (int)std::floor(cx - rx); x <= (int)std::ceil(cx + rx); x++) {
			// Pixel centres are scaled to a unit circle, which is why radii of zero are refused
			// above.
			const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
			if(u * u + v * v <= 1.0) {
				set(x, y, pixel);
			}
		}
	}
}


void canvas_t::paste(const rle_image_t &img)
{
	size_t i = 0;
	const size_t n = img.data.size();
	for(int r = 0; r < img.h && i < n; r++) {
		int x = img.x;
		bool first = true;
		while(i < n) {
			uint16 clear = img.data[i++];
			// A zero gap ends the row except at its start, where it means the run begins in the
			// first column. The words 2, 3, a, b, c, 0 put three pixels at img.x + 2 to 4.
			if(clear == 0 && !first) {
				break; // the row's end
			}
			if(clear == 0x8000) {
				clear = 0; // a normal run directly followed by a translucent one
			}
			first = false;
			x += clear;
			if(i >= n) {
				break;
			}
			// The top bit is not part of the length. The index is tested before each read, so
			// cut-off data ends the drawing.
			const uint16 run = img.data[i++] & 0x7FFF;
			for(uint16 k = 0; k < run && i < n; k++) {
				set(x++, img.y + r, img.data[i++]);
			}
		}
	}
}


void canvas_t::outline_visible(uint32 pixel)
{
	// Tests read the untouched pixels while changes go to the copy, so the result does not depend
	// on the scan order.
	std::vector<uint32> out = pixels;
	for(int y = 0; y < height; y++) {
		for(int x = 0; x < width; x++) {
			if(pixels[(size_t)y * width + x] == RLE_TRANSPARENT) {
				continue;
			}
			// The border tests come first and short-circuit, which keeps the neighbour reads
			// inside the array.
			const bool edge = x == 0 || y == 0 || x == width - 1 || y == height - 1
				|| pixels[(size_t)y * width + x - 1] == RLE_TRANSPARENT
				|| pixels[(size_t)y * width + x + 1] == RLE_TRANSPARENT
				|| pixels[(size_t)(y - 1) * width + x] == RLE_TRANSPARENT
				|| pixels[(size_t)(y + 1) * width + x] == RLE_TRANSPARENT;
			if(edge) {
				out[(size_t)y * width + x] = pixel;
			}
		}
	}
	pixels.swap(out);
}


rle_image_t canvas_t::encode(bool trim) const
{
	rle_image_t img = rle_encode(pixels, width, height, trim);
	// The encoder counts from the canvas corner, so the corner is added. A trimmed image without
	// rows keeps its offset.
	if(img.h > 0 || !trim) {
		img.x = (sint16)(img.x + left);
		img.y = (sint16)(img.y + top);
	}
	return img;
}

// The isometric painter of the demo pakset: tile faces, ground and water
// textures, walls, ways, buildings, vehicles, trees and pedestrians.

#include "iso.h"

#include <algorithm>
#include <cmath>

iso_t::iso_t(int raster_width, int height_step) :
	w(raster_width),
	d((raster_width * height_step) / 64)
{
}


point_t iso_t::at(double u, double v, double z) const
{
	const double half = w / 2.0;
	return { half + (u - v) * half, half + (u + v) * half / 2.0 - z };
}


void iso_t::corners(int slope, int &sw, int &se, int &ne, int &nw)
{
	sw = slope % 3;
	se = (slope / 3) % 3;
	ne = (slope / 9) % 3;
	nw = slope / 27;
}


namespace {

// Heights (in steps) of the three corners of the tile triangle that holds
// the position, and the position's barycentric weights. The tile is cut
// into four triangles meeting at the centre, whose height is the mean of
// the north-west and south-east corners, as the terrain's faces are.
double interpolate(int slope, double u, double v)
{
	int sw, se, ne, nw;
	iso_t::corners(slope, sw, se, ne, nw);
	const double centre = (nw + se) / 2.0;
	// corners in (u, v): nw (0,0), ne (1,0), se (1,1), sw (0,1)
	double ax, ay, ah, bx, by, bh;
	if(v <= u && v <= 1 - u) {        // north triangle
		ax = 0; ay = 0; ah = nw; bx = 1; by = 0; bh = ne;
	}
	else if(u >= v && u >= 1 - v) {   // east
		ax = 1; ay = 0; ah = ne; bx = 1; by = 1; bh = se;
	}
	else if(v >= u && v >= 1 - u) {   // south
		ax = 1; ay = 1; ah = se; bx = 0; by = 1; bh = sw;
	}
	else {                            // west
		ax = 0; ay = 1; ah = sw; bx = 0; by = 0; bh = nw;
	}
	const double cx = 0.5, cy = 0.5;
	const double det = (by - cy) * (ax - cx) + (cx - bx) * (ay - cy);
	const double la = ((by - cy) * (u - cx) + (cx - bx) * (v - cy)) / det;
	const double lb = ((cy - ay) * (u - cx) + (ax - cx) * (v - cy)) / det;
	const double lc = 1 - la - lb;
	return la * ah + lb * bh + lc * centre;
}

struct face_t
{
	point_t a, b, c;   // on screen
	double brightness; // 16 = as lit as a flat tile
	double ua, va, ub, vb; // the tile positions of a and b (c is the centre)
};

// The four triangles of a sloped tile with their brightness under a sun
// from the west and a little from the south.
std::vector<face_t> tile_faces(const iso_t &iso, int slope)
{
	int sw, se, ne, nw;
	iso_t::corners(slope, sw, se, ne, nw);
	const double centre = (nw + se) / 2.0;
	struct c3 { double u, v, h; };
	const c3 NW = { 0, 0, (double)nw }, NE = { 1, 0, (double)ne }, SE = { 1, 1, (double)se },
		SW = { 0, 1, (double)sw }, C = { 0.5, 0.5, centre };
	const c3 tris[4][2] = { { NW, NE }, { NE, SE }, { SE, SW }, { SW, NW } };
	// Height steps are exaggerated so that gentle slopes still read.
	const double zscale = 0.35;
	const double lx = -0.55, ly = 0.25, lz = 1.0;
	const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
	std::vector<face_t> faces;
	for(const auto &t : tris) {
		const c3 &a = t[0], &b = t[1];
		const double e1[3] = { a.u - C.u, a.v - C.v, (a.h - C.h) * zscale };
		const double e2[3] = { b.u - C.u, b.v - C.v, (b.h - C.h) * zscale };
		double n[3] = { e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0] };
		if(n[2] < 0) {
			n[0] = -n[0];
			n[1] = -n[1];
			n[2] = -n[2];
		}
		const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
		const double lit = (n[0] * lx + n[1] * ly + n[2] * lz) / (nl * ll);
		const double flat = lz / ll;
		const double value = 16.0 * (1.0 + 0.9 * (lit - flat));
		const int d = iso.get_step();
		faces.push_back({ iso.at(a.u, a.v, a.h * d), iso.at(b.u, b.v, b.h * d), iso.at(C.u, C.v, C.h * d),
			std::clamp(value, 9.0, 24.0), a.u, a.v, b.u, b.v });
	}
	return faces;
}

uint16 grey_light(int value)
{
	value = std::clamp(value, 0, 31);
	return (uint16)((value << 10) | (value << 5) | value);
}

// A small deterministic hash for grain and scatter.
uint32 hash3(uint32 a, uint32 b, uint32 c)
{
	uint32 h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u) * 0x85EBCA77u ^ (c + 0x165667B1u) * 0xC2B2AE3Du;
	h ^= h >> 15;
	h *= 0x2C1B3C6Du;
	h ^= h >> 12;
	return h;
}

} // namespace


double iso_t::height_on(int slope, double u, double v) const
{
	return interpolate(slope, u, v) * d;
}


point_t iso_t::on_slope(int slope, double u, double v, double z) const
{
	return at(u, v, height_on(slope, u, v) + z);
}


canvas_t iso_t::tile_canvas(int above) const
{
	return canvas_t(0, -above, w, w + above);
}


void paint_ground(const iso_t &iso, canvas_t &c, int slope, uint16 colour, bool lit)
{
	for(const face_t &f : tile_faces(iso, slope)) {
		const int percent = lit ? (int)std::lround(f.brightness * 100.0 / 16.0) : 100;
		c.fill_convex({ f.a, f.b, f.c }, shade(colour, percent));
	}
}


namespace {

// The brightness (16 = flat) of the ground at a tile position, from the
// normal of the smooth surface through the four corners (each corner's
// height blended bilinearly), under a sun low in the west and a little in
// the south. The smooth surface has no creases inside the tile, so a hill
// top, a valley and a ramp each show one shade rising or falling across
// the tile instead of faces with seams that read as upright walls.
double ground_light(int slope, double u, double v)
{
	int sw, se, ne, nw;
	iso_t::corners(slope, sw, se, ne, nw);
	// the height gradient in steps per tile
	const double du = (ne - nw) * (1 - v) + (se - sw) * v;
	const double dv = (sw - nw) * (1 - u) + (se - ne) * u;
	// the steps are exaggerated so that a one-step ramp stands out clearly
	const double zscale = 0.45;
	const double n[3] = { -du * zscale, -dv * zscale, 1.0 };
	const double lx = -0.8, ly = 0.5, lz = 1.0;
	const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
	const double nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
	const double lit = (n[0] * lx + n[1] * ly + n[2] * lz) / (nl * ll);
	const double flat = lz / ll;
	return std::clamp(16.0 * (1.0 + 2.0 * (lit - flat)), 6.0, 26.0);
}

} // namespace


rle_image_t light_map(const iso_t &iso, int slope)
{
	canvas_t c = iso.tile_canvas(2 * iso.get_step() + 2);
	// the tile's shape: the four faces, marked by their number
	const std::vector<face_t> faces = tile_faces(iso, slope);
	for(size_t i = 0; i < faces.size(); i++) {
		c.fill_convex({ faces[i].a, faces[i].b, faces[i].c }, (uint32)(i + 1));
	}
	// each pixel of a face back to its tile position (the face is flat, so
	// the screen maps onto it linearly) and lit by the surface there
	for(int y = c.get_top(); y < c.get_top() + c.get_height(); y++) {
		for(int x = c.get_left(); x < c.get_left() + c.get_width(); x++) {
			const uint32 k = c.get(x, y);
			if(k == RLE_TRANSPARENT || k == 0 || k > faces.size()) {
				continue;
			}
			const face_t &f = faces[k - 1];
			const double px = x + 0.5, py = y + 0.5;
			const double det = (f.b.y - f.c.y) * (f.a.x - f.c.x) + (f.c.x - f.b.x) * (f.a.y - f.c.y);
			double la = 1.0 / 3, lb = 1.0 / 3;
			if(std::abs(det) > 1e-9) {
				la = ((f.b.y - f.c.y) * (px - f.c.x) + (f.c.x - f.b.x) * (py - f.c.y)) / det;
				lb = ((f.c.y - f.a.y) * (px - f.c.x) + (f.a.x - f.c.x) * (py - f.c.y)) / det;
			}
			const double lc = 1 - la - lb;
			const double u = std::clamp(la * f.ua + lb * f.ub + lc * 0.5, 0.0, 1.0);
			const double v = std::clamp(la * f.va + lb * f.vb + lc * 0.5, 0.0, 1.0);
			c.set(x, y, grey_light((int)std::lround(ground_light(slope, u, v))));
		}
	}
	return c.encode();
}


rle_image_t ground_texture(const iso_t &iso, uint16 colour, int grain, uint32 seed)
{
	const int w = iso.get_raster();
	canvas_t c(0, 0, w, w);
	for(int y = 0; y < w; y++) {
		for(int x = 0; x < w; x++) {
			// coarse speckles of two pixels, so that the grain survives zooming out
			const uint32 h = hash3((uint32)x / 2, (uint32)y / 2, seed);
			const int percent = 100 - grain + (int)(h % (uint32)(2 * grain + 1));
			c.set(x, y, shade(colour, percent));
		}
	}
	return c.encode(false);
}


rle_image_t water_texture(const iso_t &iso, int phase)
{
	const int w = iso.get_raster();
	const uint16 deep = rgb(40, 80, 170), wave = rgb(90, 140, 215);
	canvas_t c(0, 0, w, w);
	for(int y = 0; y < w; y++) {
		for(int x = 0; x < w; x++) {
			const uint32 h = hash3((uint32)x / 2, (uint32)y / 2, 7);
			uint16 p = shade(deep, 92 + (int)(h % 17));
			// short wave crests on a diagonal grid, moving with the phase
			const int k = (x + 2 * y + phase * 4) % 16;
			if(k == 0 && ((x / 4 + y / 8) % 3) != 0) {
				p = wave;
			}
			c.set(x, y, p);
		}
	}
	return c.encode(false);
}


rle_image_t transition_mask(const iso_t &iso, int corner_bits)
{
	const int w = iso.get_raster();
	const double tl = (corner_bits & 1) ? 1 : 0, tr = (corner_bits & 2) ? 1 : 0;
	const double br = (corner_bits & 4) ? 1 : 0, bl = (corner_bits & 8) ? 1 : 0;
	canvas_t c(0, 0, w, w);
	for(int y = 0; y < w; y++) {
		for(int x = 0; x < w; x++) {
			const double fx = (x + 0.5) / w, fy = (y + 0.5) / w;
			const double b = tl * (1 - fx) * (1 - fy) + tr * fx * (1 - fy) + br * fx * fy + bl * (1 - fx) * fy;
			// a narrower band than the plain blend, with a ragged edge
			const double noise = ((hash3((uint32)x / 3, (uint32)y / 3, 11) % 100) / 100.0 - 0.5) * 0.25;
			const double a = std::clamp((b - 0.5 + noise) * 2.5 + 0.5, 0.0, 1.0);
			c.set(x, y, grey_light((int)std::lround(a * 31)));
		}
	}
	return c.encode(false);
}


rle_image_t tile_outline(const iso_t &iso, int slope, uint16 colour, int edges)
{
	canvas_t c = iso.tile_canvas(2 * iso.get_step() + 2);
	const point_t nw = iso.on_slope(slope, 0, 0), ne = iso.on_slope(slope, 1, 0);
	const point_t se = iso.on_slope(slope, 1, 1), sw = iso.on_slope(slope, 0, 1);
	// the lines lie just inside the tile, so that the right and bottom
	// corners stay within the tile raster
	if(edges & 1) {
		c.line(nw.x, nw.y, ne.x - 1, ne.y, colour);
	}
	if(edges & 2) {
		c.line(ne.x - 1, ne.y, se.x, se.y - 1, colour);
	}
	if(edges & 4) {
		c.line(se.x, se.y - 1, sw.x, sw.y, colour);
	}
	if(edges & 8) {
		c.line(sw.x, sw.y, nw.x, nw.y, colour);
	}
	return c.encode();
}


rle_image_t wall_image(const iso_t &iso, bool north_edge, int a, int b, uint16 colour, bool masonry)
{
	const int d = iso.get_step();
	canvas_t c = iso.tile_canvas(2 * d + 2);
	// front and back end of the edge
	const point_t f = north_edge ? iso.at(0, 0) : iso.at(0, 1);
	const point_t k = north_edge ? iso.at(1, 0) : iso.at(0, 0);
	const double za = a * d, zb = b * d;
	if(za <= 0 && zb <= 0) {
		return c.encode();
	}
	// the west wall faces east, away from the sun: a little darker
	const uint16 face = shade(colour, north_edge ? 100 : 82);
	c.fill_convex({ { f.x, f.y }, { k.x, k.y }, { k.x, k.y - zb }, { f.x, f.y - za } }, face);
	if(!masonry) {
		// a cut through the ground: a band of earth under the grass, rock
		// in layers below it, both grained so that the face reads as solid
		// ground at every zoom and never as the sky or the water behind
		const uint16 earth = rgb(118, 84, 52), rock = rgb(132, 124, 112);
		for(int y = c.get_top(); y < c.get_top() + c.get_height(); y++) {
			for(int x = c.get_left(); x < c.get_left() + c.get_width(); x++) {
				if(c.get(x, y) != face || k.x == f.x) {
					continue;
				}
				const double t = std::clamp((x + 0.5 - f.x) / (k.x - f.x), 0.0, 1.0);
				const double z = f.y + (k.y - f.y) * t - (y + 0.5);
				const double below_top = za + (zb - za) * t - z;
				const uint32 h = hash3((uint32)x / 2, (uint32)(z + 64) / 2, north_edge ? 31u : 37u);
				int percent = 90 + (int)(h % 21);
				uint16 base = earth;
				if(below_top > 4) {
					base = rock;
					// the layers dip a little along the edge
					if(((int)std::floor(z + 3 * t) % 5) == 0) {
						percent -= 18;
					}
				}
				c.set(x, y, shade(shade(base, north_edge ? 100 : 80), percent));
			}
		}
		c.line(f.x, f.y - za, k.x, k.y - zb, rgb(80, 140, 60));
		return c.encode();
	}
	const uint16 joint = shade(face, 75);
	const double top = std::max(za, zb);
	for(double z = 3; z < top; z += 4) {
		// a course line, cut where the wall is lower than z
		const double t0 = za >= z ? 0.0 : (zb > za ? (z - za) / (zb - za) : 2.0);
		const double t1 = zb >= z ? 1.0 : (za > zb ? (za - z) / (za - zb) : -1.0);
		if(t1 <= t0) {
			continue;
		}
		c.line(f.x + (k.x - f.x) * t0, f.y + (k.y - f.y) * t0 - z, f.x + (k.x - f.x) * t1, f.y + (k.y - f.y) * t1 - z, joint);
		if(masonry) {
			// the vertical joints of the stones, staggered by course
			const int course = (int)(z / 4);
			for(double t = t0 + (course % 2 ? 0.06 : 0.12); t < t1; t += 0.12) {
				const double x = f.x + (k.x - f.x) * t, y = f.y + (k.y - f.y) * t;
				c.line(x, y - z, x, y - z + 3, joint);
			}
		}
	}
	// the edge of grass along the top
	c.line(f.x, f.y - za, k.x, k.y - zb, masonry ? shade(colour, 125) : rgb(80, 140, 60));
	return c.encode();
}


rle_image_t fence_image(const iso_t &iso, int edges, uint16 colour)
{
	canvas_t c = iso.tile_canvas(16);
	static const double ends[4][4] = { { 0, 0, 1, 0 }, { 1, 0, 1, 1 }, { 0, 1, 1, 1 }, { 0, 0, 0, 1 } };
	for(int edge = 0; edge < 4; edge++) {
		if(!(edges & (1 << edge))) {
			continue;
		}
		const double *e = ends[edge];
		const int posts = 5;
		for(int i = 0; i < posts; i++) {
			const double t = (i + 0.5) / posts;
			const point_t p = iso.at(e[0] + (e[2] - e[0]) * t, e[1] + (e[3] - e[1]) * t);
			c.line(p.x, p.y, p.x, p.y - 8, shade(colour, 70));
		}
		for(int z : { 3, 7 }) {
			const point_t a = iso.at(e[0], e[1], z), b = iso.at(e[2], e[3], z);
			c.line(a.x, a.y, b.x, b.y, colour);
		}
	}
	return c.encode();
}


rle_image_t water_tile(const iso_t &iso, int depth, int stage)
{
	canvas_t c = iso.tile_canvas();
	const uint16 sea = shade(rgb(60, 110, 200), 100 - 12 * depth);
	paint_ground(iso, c, 0, sea, false);
	const uint16 crest = shade(rgb(150, 190, 240), 100 - 8 * depth);
	// short crests that drift along the tile with the stage
	for(int k = 0; k < 5; k++) {
		const double u = 0.15 + 0.17 * k + 0.04 * stage, v = 0.2 + ((k * 37) % 60) / 100.0;
		const double uu = u > 0.9 ? u - 0.75 : u;
		const point_t a = iso.at(uu, v), b = iso.at(uu + 0.08, v);
		c.line(a.x, a.y, b.x, b.y, crest);
	}
	return c.encode();
}


// --- ways -------------------------------------------------------------------

namespace {

std::vector<point_t> quad_on(const iso_t &iso, int slope, double u0, double v0, double u1, double v1, double z = 0)
{
	return { iso.on_slope(slope, u0, v0, z), iso.on_slope(slope, u1, v0, z), iso.on_slope(slope, u1, v1, z),
		iso.on_slope(slope, u0, v1, z) };
}

// The rectangle of way that runs from the tile centre to the edge of one
// direction, given in (u, v) as [u0, u1] x [v0, v1].
void arm_rect(int dir, double hw, double &u0, double &v0, double &u1, double &v1)
{
	switch(dir) {
		case 1: u0 = 0.5 - hw; u1 = 0.5 + hw; v0 = 0; v1 = 0.5; break;       // north
		case 2: u0 = 0.5; u1 = 1; v0 = 0.5 - hw; v1 = 0.5 + hw; break;       // east
		case 4: u0 = 0.5 - hw; u1 = 0.5 + hw; v0 = 0.5; v1 = 1; break;       // south
		default: u0 = 0; u1 = 0.5; v0 = 0.5 - hw; v1 = 0.5 + hw; break;      // west
	}
}

} // namespace


rle_image_t way_image(const iso_t &iso, const way_style_t &s, int ribi, int slope)
{
	canvas_t c = iso.tile_canvas(2 * iso.get_step() + 4);
	const double hw = s.width / 2;
	const double kerb = 0.04;
	// the body: the edge colour a little wider, the surface on it
	for(int pass = 0; pass < 2; pass++) {
		const double grow = pass == 0 ? kerb : 0;
		const uint16 col = pass == 0 ? s.edge : s.surface;
		c.fill_convex(quad_on(iso, slope, 0.5 - hw - grow, 0.5 - hw - grow, 0.5 + hw + grow, 0.5 + hw + grow), col);
		for(int dir = 1; dir <= 8; dir <<= 1) {
			if(ribi & dir) {
				double u0, v0, u1, v1;
				arm_rect(dir, hw + grow, u0, v0, u1, v1);
				c.fill_convex(quad_on(iso, slope, u0, v0, u1, v1), col);
			}
		}
	}
	for(int dir = 1; dir <= 8; dir <<= 1) {
		if(!(ribi & dir)) {
			continue;
		}
		const bool along_v = dir == 1 || dir == 4;
		const double from = dir == 1 || dir == 8 ? 0.0 : 0.5;
		if(s.rails) {
			// sleepers across, then two rails along
			for(int k = 0; k < 4; k++) {
				const double t0 = from + k * 0.125 + 0.02, t1 = t0 + 0.05;
				if(along_v) {
					c.fill_convex_inner(quad_on(iso, slope, 0.5 - hw * 0.9, t0, 0.5 + hw * 0.9, t1), s.marking);
				}
				else {
					c.fill_convex_inner(quad_on(iso, slope, t0, 0.5 - hw * 0.9, t1, 0.5 + hw * 0.9), s.marking);
				}
			}
			for(double off : { -hw * 0.5, hw * 0.5 }) {
				const point_t a = along_v ? iso.on_slope(slope, 0.5 + off, from, 1) : iso.on_slope(slope, from, 0.5 + off, 1);
				const point_t b = along_v ? iso.on_slope(slope, 0.5 + off, from + 0.5, 1) : iso.on_slope(slope, from + 0.5, 0.5 + off, 1);
				c.line(a.x, a.y, b.x, b.y, rgb(200, 200, 210));
				c.line(a.x, a.y + 1, b.x, b.y + 1, rgb(90, 90, 100));
			}
		}
		else {
			// a dashed centre line
			for(int k = 0; k < 2; k++) {
				const double t0 = from + k * 0.25 + 0.05, t1 = t0 + 0.12;
				const point_t a = along_v ? iso.on_slope(slope, 0.5, t0) : iso.on_slope(slope, t0, 0.5);
				const point_t b = along_v ? iso.on_slope(slope, 0.5, t1) : iso.on_slope(slope, t1, 0.5);
				c.line(a.x, a.y, b.x, b.y, s.marking);
			}
		}
	}
	return c.encode();
}


rle_image_t way_diagonal(const iso_t &iso, const way_style_t &s, int ribi)
{
	canvas_t c = iso.tile_canvas(4);
	// the two edge midpoints the diagonal joins
	double u0 = 0.5, v0 = 0, u1 = 1, v1 = 0.5; // north-east
	switch(ribi) {
		case 6: u0 = 1; v0 = 0.5; u1 = 0.5; v1 = 1; break;   // south-east
		case 9: u0 = 0.5; v0 = 0; u1 = 0; v1 = 0.5; break;   // north-west
		case 12: u0 = 0; v0 = 0.5; u1 = 0.5; v1 = 1; break;  // south-west
		default: break;
	}
	const double du = u1 - u0, dv = v1 - v0, len = std::sqrt(du * du + dv * dv);
	const double nu = -dv / len, nv = du / len;
	for(int pass = 0; pass < 2; pass++) {
		const double hw = s.width / 2 + (pass == 0 ? 0.04 : 0);
		const uint16 col = pass == 0 ? s.edge : s.surface;
		// the strip runs a little beyond the midpoints, into the corners of
		// the neighbouring straight pieces
		const double ext = hw;
		const double eu = du / len * ext, ev = dv / len * ext;
		c.fill_convex({ iso.at(u0 - eu + nu * hw, v0 - ev + nv * hw), iso.at(u1 + eu + nu * hw, v1 + ev + nv * hw),
			iso.at(u1 + eu - nu * hw, v1 + ev - nv * hw), iso.at(u0 - eu - nu * hw, v0 - ev - nv * hw) }, col);
	}
	if(s.rails) {
		for(double off : { -s.width * 0.25, s.width * 0.25 }) {
			const point_t a = iso.at(u0 + nu * off, v0 + nv * off, 1), b = iso.at(u1 + nu * off, v1 + nv * off, 1);
			c.line(a.x, a.y, b.x, b.y, rgb(200, 200, 210));
		}
	}
	else {
		const point_t a = iso.at(u0 + du * 0.3, v0 + dv * 0.3), b = iso.at(u0 + du * 0.7, v0 + dv * 0.7);
		c.line(a.x, a.y, b.x, b.y, s.marking);
	}
	return c.encode();
}


// --- buildings --------------------------------------------------------------

void paint_plot(const iso_t &iso, canvas_t &c, uint16 colour)
{
	c.fill_convex({ iso.at(0, 0), iso.at(1, 0), iso.at(1, 1), iso.at(0, 1) }, colour);
	c.outline({ iso.at(0.05, 0.05), iso.at(0.95, 0.05), iso.at(0.95, 0.95), iso.at(0.05, 0.95) }, shade(colour, 85));
}


void paint_block(const iso_t &iso, canvas_t &c, const block_t &b)
{
	const double h = b.height;
	const uint16 south = shade(b.wall, 100), east = shade(b.wall, 78), dark = shade(b.wall, 45);
	// the south wall (facing lower left) and the east wall (lower right)
	const std::vector<point_t> sface = { iso.at(b.u0, b.v1), iso.at(b.u1, b.v1), iso.at(b.u1, b.v1, h), iso.at(b.u0, b.v1, h) };
	const std::vector<point_t> eface = { iso.at(b.u1, b.v1), iso.at(b.u1, b.v0), iso.at(b.u1, b.v0, h), iso.at(b.u1, b.v1, h) };
	c.fill_convex(sface, south);
	c.fill_convex(eface, east);
	// windows: rows of small panes on both walls
	const uint16 glass = rgb(70, 90, 120);
	for(int row = 0; row < b.windows; row++) {
		const double z0 = h * (row + 0.35) / b.windows, z1 = z0 + std::min(6.0, h * 0.45 / b.windows);
		const int panes_s = std::max(1, (int)((b.u1 - b.u0) * 6));
		for(int k = 0; k < panes_s; k++) {
			const double t0 = b.u0 + (b.u1 - b.u0) * (k + 0.3) / panes_s, t1 = b.u0 + (b.u1 - b.u0) * (k + 0.7) / panes_s;
			c.fill_convex_inner({ iso.at(t0, b.v1, z0), iso.at(t1, b.v1, z0), iso.at(t1, b.v1, z1), iso.at(t0, b.v1, z1) }, glass);
		}
		const int panes_e = std::max(1, (int)((b.v1 - b.v0) * 6));
		for(int k = 0; k < panes_e; k++) {
			const double t0 = b.v0 + (b.v1 - b.v0) * (k + 0.3) / panes_e, t1 = b.v0 + (b.v1 - b.v0) * (k + 0.7) / panes_e;
			c.fill_convex_inner({ iso.at(b.u1, t0, z0), iso.at(b.u1, t1, z0), iso.at(b.u1, t1, z1), iso.at(b.u1, t0, z1) }, shade(glass, 80));
		}
	}
	// the vertical corner edge and the wall tops
	const point_t corner0 = iso.at(b.u1, b.v1), corner1 = iso.at(b.u1, b.v1, h);
	c.line(corner0.x, corner0.y, corner1.x, corner1.y, dark);

	if(b.gable) {
		const double vm = (b.v0 + b.v1) / 2;
		const double rh = std::min(14.0, (b.v1 - b.v0) * iso.get_raster() * 0.3);
		const uint16 roof_s = b.roof, roof_n = shade(b.roof, 75);
		c.fill_convex({ iso.at(b.u0, b.v0, h), iso.at(b.u1, b.v0, h), iso.at(b.u1, vm, h + rh), iso.at(b.u0, vm, h + rh) }, roof_n);
		c.fill_convex({ iso.at(b.u1, b.v0, h), iso.at(b.u1, b.v1, h), iso.at(b.u1, vm, h + rh) }, east);
		c.fill_convex({ iso.at(b.u0, b.v1, h), iso.at(b.u1, b.v1, h), iso.at(b.u1, vm, h + rh), iso.at(b.u0, vm, h + rh) }, roof_s);
		const point_t r0 = iso.at(b.u0, vm, h + rh), r1 = iso.at(b.u1, vm, h + rh);
		c.line(r0.x, r0.y, r1.x, r1.y, shade(b.roof, 55));
		const point_t e0 = iso.at(b.u1, b.v1, h), e1 = iso.at(b.u0, b.v1, h);
		c.line(e0.x, e0.y, e1.x, e1.y, shade(b.roof, 60));
	}
	else {
		const std::vector<point_t> top = { iso.at(b.u0, b.v0, h), iso.at(b.u1, b.v0, h), iso.at(b.u1, b.v1, h), iso.at(b.u0, b.v1, h) };
		c.fill_convex(top, b.roof);
		c.outline(top, shade(b.roof, 60));
	}
}


// --- vehicles ---------------------------------------------------------------

namespace {

// Heading of an image direction in (u, v).
void heading(int dir, double &fu, double &fv)
{
	static const double dirs[8][2] = {
		{ 0, 1 }, { -1, 0 }, { -1, 1 }, { 1, 1 }, { 0, -1 }, { 1, 0 }, { 1, -1 }, { -1, -1 }
	};
	const double *d = dirs[dir & 7];
	const double l = std::sqrt(d[0] * d[0] + d[1] * d[1]);
	fu = d[0] / l;
	fv = d[1] / l;
}

// One box in (u, v) given by its centre, heading, half length and half
// width, from z0 to z1: only the faces turned towards the viewer.
void paint_box(const iso_t &iso, canvas_t &c, double cu, double cv, double fu, double fv, double hl, double hw,
	double z0, double z1, uint16 side, uint16 top, bool with_top = true)
{
	const double su = -fv, sv = fu;
	const double pu[4] = { cu + fu * hl + su * hw, cu + fu * hl - su * hw, cu - fu * hl - su * hw, cu - fu * hl + su * hw };
	const double pv[4] = { cv + fv * hl + sv * hw, cv + fv * hl - sv * hw, cv - fv * hl - sv * hw, cv - fv * hl + sv * hw };
	for(int i = 0; i < 4; i++) {
		const int j = (i + 1) % 4;
		// the outward normal of edge i-j; the viewer looks from +u +v
		const double eu = pu[j] - pu[i], ev = pv[j] - pv[i];
		double nu = ev, nv = -eu;
		const double mu = (pu[i] + pu[j]) / 2 - cu, mv = (pv[i] + pv[j]) / 2 - cv;
		if(nu * mu + nv * mv < 0) {
			nu = -nu;
			nv = -nv;
		}
		if(nu + nv <= 1e-9) {
			continue;
		}
		// faces towards the south-west get more light than those to the south-east
		const int percent = nu < nv ? 100 : 75;
		c.fill_convex({ iso.at(pu[i], pv[i], z0), iso.at(pu[j], pv[j], z0), iso.at(pu[j], pv[j], z1), iso.at(pu[i], pv[i], z1) },
			shade(side, percent));
	}
	if(with_top) {
		c.fill_convex({ iso.at(pu[0], pv[0], z1), iso.at(pu[1], pv[1], z1), iso.at(pu[2], pv[2], z1), iso.at(pu[3], pv[3], z1) }, top);
	}
}

} // namespace


rle_image_t vehicle_image(const iso_t &iso, const vehicle_style_t &s, int dir)
{
	canvas_t c = iso.tile_canvas(32);
	double fu, fv;
	heading(dir, fu, fv);
	// road vehicles keep to the right of the road's centre line
	const double side = s.rail ? 0.0 : 0.1;
	const double cu = 0.5 - fv * side, cv = 0.5 + fu * side;
	const double hl = s.length / 2, hw = s.width / 2;
	const uint16 body = s.company_coloured ? (uint16)(COMPANY_COLOUR_1 + 4) : s.body;
	// a dark chassis, the body, then the cab's windscreen as a box of glass
	paint_box(iso, c, cu, cv, fu, fv, hl * 0.95, hw * 0.9, 0, 2, rgb(30, 30, 30), rgb(30, 30, 30));
	paint_box(iso, c, cu, cv, fu, fv, hl, hw, 2, s.height, body, s.roof, false);
	// windows: a band of glass at the front third, or along the whole body
	if(s.full_windows) {
		paint_box(iso, c, cu, cv, fu, fv, hl * 1.005, hw * 1.01, s.height * 0.5, s.height * 0.85, s.window, s.roof, false);
		// the front end a little darker, so that the heading reads
		paint_box(iso, c, cu + fu * hl * 0.9, cv + fv * hl * 0.9, fu, fv, hl * 0.11, hw * 1.02, s.height * 0.5, s.height * 0.85,
			shade(s.window, 70), s.roof, false);
	}
	else {
		paint_box(iso, c, cu + fu * hl * 0.72, cv + fv * hl * 0.72, fu, fv, hl * 0.29, hw * 1.01, s.height * 0.55, s.height * 0.9,
			s.window, s.roof, false);
	}
	// the roof over all
	paint_box(iso, c, cu, cv, fu, fv, hl, hw, s.height - 0.01, s.height, body, s.roof);
	if(s.wings) {
		// the wings across the middle, and the fin at the tail
		paint_box(iso, c, cu, cv, fu, fv, hl * 0.18, hw * 4.0, s.height * 0.45, s.height * 0.6, s.roof, s.roof);
		paint_box(iso, c, cu - fu * hl * 0.85, cv - fv * hl * 0.85, fu, fv, hl * 0.12, hw * 0.2, s.height, s.height * 1.9,
			s.window, s.window);
	}
	if(s.cargo) {
		paint_box(iso, c, cu - fu * hl * 0.25, cv - fv * hl * 0.25, fu, fv, hl * 0.6, hw * 0.85, s.height, s.height + 4,
			s.cargo_colour, shade(s.cargo_colour, 120));
	}
	c.outline_visible(rgb(25, 25, 25));
	return c.encode();
}


// --- trees and people ---------------------------------------------------------

rle_image_t tree_image(const iso_t &iso, int shape, int age, int season, double u, double v)
{
	canvas_t c = iso.tile_canvas(48);
	const point_t foot = iso.at(u, v);
	const double size = 0.45 + 0.14 * std::clamp(age, 0, 4); // 0.45 .. 1.01
	const double trunk_h = 7 * size, crown = 10 * size;
	const uint16 bark = rgb(100, 70, 40);
	uint16 leaf = rgb(60, 140, 50);
	switch(season) {
		case 1: leaf = rgb(210, 130, 40); break;   // autumn
		case 2: leaf = rgb(110, 90, 60); break;    // winter: bare crowns
		case 3: leaf = rgb(120, 190, 80); break;   // spring
		default: break;
	}
	if(shape == 1) {
		leaf = season == 1 || season == 2 ? rgb(40, 100, 60) : rgb(30, 110, 60); // conifers keep their needles
	}
	// a shadow on the ground
	c.fill_ellipse(foot.x + 3, foot.y, crown * 0.9, crown * 0.35, rgb(50, 80, 40));
	c.fill_rect((int)foot.x - 1, (int)(foot.y - trunk_h), 2, (int)trunk_h + 1, bark);
	if(shape == 1) {
		for(int tier = 0; tier < 3; tier++) {
			const double base = foot.y - trunk_h * 0.5 - tier * crown * 0.55;
			const double half = crown * (0.75 - tier * 0.18);
			c.fill_convex({ { foot.x - half, base }, { foot.x + half, base }, { foot.x, base - crown * 0.9 } }, shade(leaf, 100 - tier * 8));
			c.fill_convex({ { foot.x, base }, { foot.x + half, base }, { foot.x, base - crown * 0.9 } }, shade(leaf, 80));
			if(season == 4) {
				c.fill_convex({ { foot.x - half * 0.45, base - crown * 0.5 }, { foot.x + half * 0.45, base - crown * 0.5 }, { foot.x, base - crown * 0.9 } }, rgb(245, 245, 250));
			}
		}
	}
	else {
		const double cy = foot.y - trunk_h - crown * 0.7;
		if(season == 2) {
			// bare branches
			for(int k = -2; k <= 2; k++) {
				c.line(foot.x, foot.y - trunk_h, foot.x + k * crown * 0.35, cy - crown * 0.5 + std::abs(k) * 2, bark);
			}
		}
		else {
			c.fill_ellipse(foot.x, cy, crown * 0.85, crown * 0.75, leaf);
			c.fill_ellipse(foot.x + crown * 0.25, cy + crown * 0.2, crown * 0.55, crown * 0.45, shade(leaf, 78));
			c.fill_ellipse(foot.x - crown * 0.3, cy - crown * 0.25, crown * 0.35, crown * 0.3, shade(leaf, 120));
			if(season == 3) {
				for(int k = 0; k < 6; k++) {
					c.set((int)(foot.x - crown * 0.5 + (k * 7 % 11) * crown / 11), (int)(cy - crown * 0.4 + (k * 5 % 7) * crown / 8), rgb(250, 190, 210));
				}
			}
			if(season == 4) {
				c.fill_ellipse(foot.x - crown * 0.1, cy - crown * 0.45, crown * 0.6, crown * 0.3, rgb(245, 245, 250));
			}
		}
	}
	return c.encode();
}


rle_image_t pedestrian_image(const iso_t &iso, int dir, uint16 coat)
{
	canvas_t c = iso.tile_canvas(16);
	double fu, fv;
	heading(dir, fu, fv);
	// on the pavement beside the road
	const point_t foot = iso.at(0.5 + fv * 0.3, 0.5 - fu * 0.3);
	const int x = (int)foot.x, y = (int)foot.y;
	const int stride = (dir & 1) ? 1 : 0;
	c.set(x - 1, y, rgb(40, 40, 60));
	c.set(x + 1, y - stride, rgb(40, 40, 60));
	c.fill_rect(x - 1, y - 6, 3, 5, coat);
	c.fill_rect(x, y - 8, 1, 2, rgb(230, 190, 160));
	c.set(x - 1, y - 8, rgb(230, 190, 160));
	return c.encode();
}


rle_image_t animal_image(const iso_t &iso, int dir)
{
	canvas_t c = iso.tile_canvas(16);
	double fu, fv;
	heading(dir, fu, fv);
	const double cu = 0.5, cv = 0.5;
	const uint16 coat = rgb(150, 100, 60), dark = rgb(90, 60, 36);
	// four legs under the body, then the body, the neck and the head in
	// front, and a pale tail behind
	const double su = -fv, sv = fu;
	for(const double f : { -0.07, 0.07 }) {
		for(const double s : { -0.025, 0.025 }) {
			const point_t p = iso.at(cu + fu * f + su * s, cv + fv * f + sv * s);
			c.fill_rect((int)p.x, (int)p.y - 4, 1, 4, dark);
		}
	}
	paint_box(iso, c, cu, cv, fu, fv, 0.1, 0.04, 4, 8, coat, shade(coat, 115));
	paint_box(iso, c, cu + fu * 0.09, cv + fv * 0.09, fu, fv, 0.025, 0.025, 7, 11, coat, shade(coat, 115));
	paint_box(iso, c, cu + fu * 0.13, cv + fv * 0.13, fu, fv, 0.04, 0.022, 10, 12, shade(coat, 90), shade(coat, 110));
	const point_t tail = iso.at(cu - fu * 0.11, cv - fv * 0.11, 7);
	c.fill_rect((int)tail.x, (int)tail.y, 1, 2, rgb(236, 228, 214));
	c.outline_visible(rgb(40, 28, 18));
	return c.encode();
}

// The pictures of the demo pakset's map objects: ways, bridges, tunnels,
// buildings, vehicles and scenery.

#include "objects.h"

#include <algorithm>
#include <cmath>

#include "gui.h"

way_style_t way_look(way_look_t look)
{
	switch(look) {
		case LOOK_CITY_ROAD:
			return { rgb(84, 84, 90), rgb(196, 192, 184), rgb(236, 236, 236), 0.46, false };
		case LOOK_TRACK:
			return { rgb(126, 110, 92), rgb(156, 146, 128), rgb(104, 70, 40), 0.40, true };
		case LOOK_RIVER:
			// no centre line: the marking is the water's own colour
			return { rgb(60, 110, 190), rgb(110, 150, 110), rgb(60, 110, 190), 0.50, false };
		case LOOK_TAXIWAY:
			// concrete with a yellow guide line
			return { rgb(150, 150, 146), rgb(120, 124, 110), rgb(240, 200, 40), 0.50, false };
		case LOOK_RUNWAY:
			// dark asphalt with a white centre line, wide to the tile's edges
			return { rgb(70, 70, 76), rgb(200, 200, 200), rgb(250, 250, 250), 0.80, false };
		case LOOK_COUNTRY_ROAD:
		default:
			return { rgb(100, 100, 104), rgb(150, 146, 132), rgb(240, 230, 120), 0.40, false };
	}
}


way_images_t way_pictures(const iso_t &iso, const way_style_t &style)
{
	way_images_t w;
	for(int ribi = 0; ribi < 16; ribi++) {
		w.flat.push_back(way_image(iso, style, ribi));
	}
	// south, east, west, north, then the same with two height levels; a
	// way runs up a slope north-south or east-west
	const int slopes[8] = { 4, 12, 28, 36, 8, 24, 56, 72 };
	for(int i = 0; i < 8; i++) {
		const bool north_south = i % 4 == 0 || i % 4 == 3;
		w.slopes.push_back(way_image(iso, style, north_south ? 5 : 10, slopes[i]));
	}
	for(int ribi : { 3, 6, 9, 12 }) {
		w.diagonals.push_back(way_diagonal(iso, style, ribi));
	}
	return w;
}


namespace {

// A mast at the tile's west side with its bracket, and the wire from the
// tile centre towards each direction of the mask, 20 pixels over the way.
rle_image_t wire_picture(const iso_t &iso, int ribi, int slope, bool diagonal)
{
	canvas_t c = iso.tile_canvas(2 * iso.get_step() + 28);
	const uint16 mast = rgb(90, 90, 96), wire = rgb(40, 40, 44);
	const double z = 20;
	const point_t foot = iso.on_slope(slope, 0.12, 0.5);
	c.fill_rect((int)foot.x, (int)(foot.y - z - 3), 2, (int)z + 3, mast);
	const point_t arm = iso.on_slope(slope, 0.5, 0.5, z);
	c.line(foot.x, foot.y - z - 2, arm.x, arm.y - 2, mast);
	if(diagonal) {
		// the wire follows the diagonal from one edge's middle to the other's
		double u0 = 0.5, v0 = 0, u1 = 1, v1 = 0.5;
		switch(ribi) {
			case 6: u0 = 1; v0 = 0.5; u1 = 0.5; v1 = 1; break;
			case 9: u0 = 0.5; v0 = 0; u1 = 0; v1 = 0.5; break;
			case 12: u0 = 0; v0 = 0.5; u1 = 0.5; v1 = 1; break;
			default: break;
		}
		const point_t a = iso.at(u0, v0, z), b = iso.at(u1, v1, z);
		c.line(a.x, a.y, b.x, b.y, wire);
		return c.encode();
	}
	static const double ends[4][2] = { { 0.5, 0 }, { 1, 0.5 }, { 0.5, 1 }, { 0, 0.5 } };
	for(int k = 0; k < 4; k++) {
		if(ribi & (1 << k)) {
			const point_t b = iso.on_slope(slope, ends[k][0], ends[k][1], z);
			c.line(arm.x, arm.y, b.x, b.y, wire);
		}
	}
	return c.encode();
}

} // namespace


way_images_t overhead_line_pictures(const iso_t &iso)
{
	way_images_t w;
	for(int ribi = 0; ribi < 16; ribi++) {
		w.flat.push_back(wire_picture(iso, ribi, 0, false));
	}
	const int slopes[8] = { 4, 12, 28, 36, 8, 24, 56, 72 };
	for(int i = 0; i < 8; i++) {
		const bool north_south = i % 4 == 0 || i % 4 == 3;
		w.slopes.push_back(wire_picture(iso, north_south ? 5 : 10, slopes[i], false));
	}
	for(int ribi : { 3, 6, 9, 12 }) {
		w.diagonals.push_back(wire_picture(iso, ribi, 0, true));
	}
	return w;
}


namespace {

// Railings along both edges of a way running north-south or east-west on
// a slope (or on a flat ramp given as a slope).
void paint_railings(const iso_t &iso, canvas_t &c, bool north_south, int slope, double half_width)
{
	const uint16 rail = rgb(200, 200, 206), post = rgb(90, 90, 96);
	for(double side : { 0.5 - half_width - 0.04, 0.5 + half_width + 0.04 }) {
		for(int k = 0; k <= 4; k++) {
			const double t = k / 4.0;
			const point_t p = north_south ? iso.on_slope(slope, side, t) : iso.on_slope(slope, t, side);
			c.line(p.x, p.y, p.x, p.y - 5, post);
		}
		const point_t a = north_south ? iso.on_slope(slope, side, 0, 5) : iso.on_slope(slope, 0, side, 5);
		const point_t b = north_south ? iso.on_slope(slope, side, 1, 5) : iso.on_slope(slope, 1, side, 5);
		c.line(a.x, a.y, b.x, b.y, rail);
	}
}

rle_image_t deck_piece(const iso_t &iso, const way_style_t &deck, bool north_south, int slope)
{
	canvas_t c = iso.tile_canvas(2 * iso.get_step() + 12);
	const double hw = deck.width / 2 + 0.06;
	// the girders under the deck's near edges
	const uint16 girder = rgb(120, 70, 50);
	for(int k = 0; k < 3; k++) {
		const double z = -k;
		if(north_south) {
			c.fill_convex({ iso.on_slope(slope, 0.5 + hw, 0, z), iso.on_slope(slope, 0.5 + hw, 1, z), iso.on_slope(slope, 0.5 - hw, 1, z),
				iso.on_slope(slope, 0.5 - hw, 0, z) }, shade(girder, 100 - 10 * k));
		}
		else {
			c.fill_convex({ iso.on_slope(slope, 0, 0.5 - hw, z), iso.on_slope(slope, 1, 0.5 - hw, z), iso.on_slope(slope, 1, 0.5 + hw, z),
				iso.on_slope(slope, 0, 0.5 + hw, z) }, shade(girder, 100 - 10 * k));
		}
	}
	c.paste(way_image(iso, deck, north_south ? 5 : 10, slope));
	paint_railings(iso, c, north_south, slope, deck.width / 2);
	return c.encode();
}

} // namespace


std::vector<rle_image_t> bridge_pictures(const iso_t &iso, const way_style_t &deck)
{
	std::vector<rle_image_t> out;
	out.push_back(deck_piece(iso, deck, true, 0));
	out.push_back(deck_piece(iso, deck, false, 0));
	// starts on the south, north, west and east slopes
	out.push_back(deck_piece(iso, deck, true, 4));
	out.push_back(deck_piece(iso, deck, true, 36));
	out.push_back(deck_piece(iso, deck, false, 28));
	out.push_back(deck_piece(iso, deck, false, 12));
	// ramps on flat ground, rising north, south, east and west
	out.push_back(deck_piece(iso, deck, true, 36));
	out.push_back(deck_piece(iso, deck, true, 4));
	out.push_back(deck_piece(iso, deck, false, 12));
	out.push_back(deck_piece(iso, deck, false, 28));
	// pillars: a column from the deck down to the ground a level below
	for(int ew = 0; ew < 2; ew++) {
		canvas_t c = iso.tile_canvas(4);
		const point_t top = iso.at(0.5, 0.5, -2);
		const int h = 2 * iso.get_step() + 4;
		const int w = ew ? 6 : 4;
		c.fill_rect((int)top.x - w / 2, (int)top.y, w / 2, h, rgb(170, 166, 156));
		c.fill_rect((int)top.x, (int)top.y, w - w / 2, h, rgb(134, 130, 122));
		out.push_back(c.encode());
	}
	return out;
}


std::vector<rle_image_t> tunnel_pictures(const iso_t &iso)
{
	std::vector<rle_image_t> out;
	// portal columns: north slope (the hill lies to the north), south, east,
	// west; the portal stands on the slope's high edge
	struct portal_t { int slope; double u0, v0, u1, v1; };
	const portal_t portals[4] = {
		{ 36, 0, 0, 1, 0 }, { 4, 0, 1, 1, 1 }, { 12, 1, 0, 1, 1 }, { 28, 0, 0, 0, 1 },
	};
	const int d = iso.get_step();
	for(const portal_t &p : portals) {
		canvas_t c = iso.tile_canvas(2 * d + 24);
		const point_t a = iso.at(p.u0, p.v0, d), b = iso.at(p.u1, p.v1, d);
		const double wall = 18;
		c.fill_convex({ { a.x, a.y + 2 }, { b.x, b.y + 2 }, { b.x, b.y - wall }, { a.x, a.y - wall } }, rgb(150, 140, 126));
		// the dark mouth: an arch in the middle third of the edge
		const double t0 = 0.3, t1 = 0.7;
		const point_t m0 = { a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0 }, m1 = { a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1 };
		c.fill_convex_inner({ { m0.x, m0.y + 2 }, { m1.x, m1.y + 2 }, { m1.x, m1.y - 10 }, { m0.x, m0.y - 10 } }, rgb(20, 20, 24));
		c.fill_ellipse((m0.x + m1.x) / 2, (m0.y + m1.y) / 2 - 10, std::abs(m1.x - m0.x) / 2 + 0.5, 4, rgb(20, 20, 24));
		c.line(a.x, a.y - wall, b.x, b.y - wall, rgb(190, 180, 160));
		out.push_back(c.encode());
	}
	return out;
}


rle_image_t tool_cursor_picture(const iso_t &iso, int pictogram, uint16 accent)
{
	canvas_t c = iso.tile_canvas(24);
	const point_t nw = iso.at(0, 0), ne = iso.at(1, 0), se = iso.at(1, 1), sw = iso.at(0, 1);
	const uint16 white = rgb(255, 255, 255);
	c.line(nw.x, nw.y, ne.x - 1, ne.y, white);
	c.line(ne.x - 1, ne.y, se.x, se.y - 1, white);
	c.line(se.x, se.y - 1, sw.x, sw.y, white);
	c.line(sw.x, sw.y, nw.x, nw.y, white);
	const int x = iso.get_raster() / 2 - 8, y = iso.get_raster() / 2 - 20;
	c.fill_rect(x, y, 16, 16, rgb(250, 250, 240));
	c.frame_rect(x, y, 16, 16, rgb(16, 16, 20));
	draw_pictogram(c, (pictogram_t)pictogram, x + 1, y + 1, 14, accent);
	return c.encode();
}


std::vector<rle_image_t> tool_cursor_pictures(const iso_t &iso, int pictogram, const std::string &label, uint16 accent)
{
	return { tool_cursor_picture(iso, pictogram, accent), tool_icon((pictogram_t)pictogram, label, accent, 32) };
}


namespace {

// Direction vectors of the depot layouts in (u, v): south, east, north, west.
const double layout_dir[4][2] = { { 0, 1 }, { 1, 0 }, { 0, -1 }, { -1, 0 } };

void paint_depot(const iso_t &iso, canvas_t &c, int layout, bool rail)
{
	paint_plot(iso, c, rail ? rgb(150, 140, 124) : rgb(130, 130, 134));
	const int d = layout & 3;
	// the way leaving through the gate to the tile's edge
	const way_style_t way = way_look(rail ? LOOK_TRACK : LOOK_COUNTRY_ROAD);
	const double du = layout_dir[d][0], dv = layout_dir[d][1];
	const double hw = way.width / 2;
	const double u0 = du > 0 ? 0.5 : (du < 0 ? 0 : 0.5 - hw), u1 = du > 0 ? 1 : (du < 0 ? 0.5 : 0.5 + hw);
	const double v0 = dv > 0 ? 0.5 : (dv < 0 ? 0 : 0.5 - hw), v1 = dv > 0 ? 1 : (dv < 0 ? 0.5 : 0.5 + hw);
	c.fill_convex({ iso.at(u0, v0), iso.at(u1, v0), iso.at(u1, v1), iso.at(u0, v1) }, way.surface);
	// the hall on the other half of the plot
	block_t b = { 0.12, 0.12, 0.88, 0.88, rail ? 26.0 : 18.0, rail ? rgb(170, 80, 60) : rgb(200, 190, 160),
		rail ? rgb(90, 60, 50) : rgb(110, 110, 118), true, 0 };
	if(du > 0) { b.u1 = 0.6; }
	if(du < 0) { b.u0 = 0.4; }
	if(dv > 0) { b.v1 = 0.6; }
	if(dv < 0) { b.v0 = 0.4; }
	paint_block(iso, c, b);
	// the gate on the wall that faces the way, when the viewer sees it
	const uint16 gate = rgb(50, 50, 56);
	const double gh = b.height * 0.7;
	if(d == 0) {
		c.fill_convex_inner({ iso.at(0.5 - hw, b.v1), iso.at(0.5 + hw, b.v1), iso.at(0.5 + hw, b.v1, gh), iso.at(0.5 - hw, b.v1, gh) }, gate);
	}
	else if(d == 1) {
		c.fill_convex_inner({ iso.at(b.u1, 0.5 + hw), iso.at(b.u1, 0.5 - hw), iso.at(b.u1, 0.5 - hw, gh), iso.at(b.u1, 0.5 + hw, gh) }, gate);
	}
}

void paint_shelter(const iso_t &iso, canvas_t &c, int layout, bool freight)
{
	// beside the way: west of a north-south way, north of an east-west one
	const bool ns = (layout & 1) == 0;
	const double u0 = ns ? 0.02 : 0.3, u1 = ns ? 0.24 : 0.7, v0 = ns ? 0.3 : 0.02, v1 = ns ? 0.7 : 0.24;
	if(freight) {
		// a loading platform with crates
		block_t deck = { u0, v0, u1, v1, 4, rgb(150, 140, 120), rgb(180, 170, 150), false, 0 };
		paint_block(iso, c, deck);
		paint_block(iso, c, { u0 + 0.03, v0 + 0.05, u0 + 0.13, v0 + 0.17, 10, rgb(170, 120, 60), rgb(200, 150, 80), false, 0 });
	}
	else {
		// a glass shelter with a roof
		const uint16 post = rgb(60, 60, 70);
		for(double u : { u0, u1 }) {
			for(double v : { v0, v1 }) {
				const point_t p = iso.at(u, v), q = iso.at(u, v, 14);
				c.line(p.x, p.y, q.x, q.y, post);
			}
		}
		const point_t a = iso.at(u0, v1, 2), b2 = iso.at(u1, v1, 2), b3 = iso.at(u1, v0, 2);
		c.fill_convex_inner({ a, b2, iso.at(u1, v1, 12), iso.at(u0, v1, 12) }, rgb(170, 200, 220));
		c.fill_convex_inner({ b2, b3, iso.at(u1, v0, 12), iso.at(u1, v1, 12) }, rgb(150, 180, 200));
		c.fill_convex({ iso.at(u0 - 0.02, v0 - 0.02, 14), iso.at(u1 + 0.02, v0 - 0.02, 14), iso.at(u1 + 0.02, v1 + 0.02, 14),
			iso.at(u0 - 0.02, v1 + 0.02, 14) }, rgb(200, 60, 40));
	}
	// the stop sign on a pole at the way's edge
	const point_t foot = ns ? iso.at(0.26, 0.2) : iso.at(0.2, 0.26);
	c.line(foot.x, foot.y, foot.x, foot.y - 18, rgb(80, 80, 80));
	c.fill_ellipse(foot.x + 0.5, foot.y - 19, 3.5, 3.5, freight ? rgb(40, 120, 200) : rgb(240, 190, 30));
	c.set((int)foot.x, (int)foot.y - 19, rgb(20, 20, 20));
}

void paint_station(const iso_t &iso, canvas_t &c, int layout)
{
	const bool ns = (layout & 1) == 0;
	// two platforms on both sides of the track and a canopy over the far one
	const uint16 slab = rgb(176, 170, 160);
	for(int side = 0; side < 2; side++) {
		const double a = side == 0 ? 0.0 : 0.74, b = side == 0 ? 0.26 : 1.0;
		block_t p = ns ? block_t { a, 0.0, b, 1.0, 3, slab, shade(slab, 115), false, 0 }
			: block_t { 0.0, a, 1.0, b, 3, slab, shade(slab, 115), false, 0 };
		paint_block(iso, c, p);
	}
	const double a = 0.02, b = 0.22;
	block_t hall = ns ? block_t { a, 0.25, b, 0.75, 16, rgb(190, 110, 80), rgb(120, 70, 60), true, 1 }
		: block_t { 0.25, a, 0.75, b, 16, rgb(190, 110, 80), rgb(120, 70, 60), true, 1 };
	paint_block(iso, c, hall);
}

// A goods shed with its loading ramp along the side it faces (layouts as the
// depots': south, east, north, west); what stands nearer the viewer is
// painted last.
void paint_freight_shed(const iso_t &iso, canvas_t &c, int layout)
{
	paint_plot(iso, c, rgb(150, 140, 124));
	const int d = layout & 3;
	const double du = layout_dir[d][0], dv = layout_dir[d][1];
	const uint16 slab = rgb(176, 170, 160);
	block_t ramp = { 0.04, 0.04, 0.96, 0.96, 4, slab, shade(slab, 115), false, 0 };
	block_t shed = { 0.1, 0.1, 0.9, 0.9, 18, rgb(120, 150, 170), rgb(70, 80, 96), true, 0 };
	if(du > 0) { ramp.u0 = 0.66; shed.u1 = 0.64; }
	if(du < 0) { ramp.u1 = 0.34; shed.u0 = 0.36; }
	if(dv > 0) { ramp.v0 = 0.66; shed.v1 = 0.64; }
	if(dv < 0) { ramp.v1 = 0.34; shed.v0 = 0.36; }
	const bool ramp_in_front = du > 0 || dv > 0;
	if(!ramp_in_front) {
		paint_block(iso, c, ramp);
	}
	paint_block(iso, c, shed);
	if(ramp_in_front) {
		paint_block(iso, c, ramp);
		// the loading door on the wall above the ramp
		const uint16 door = rgb(60, 50, 40);
		if(d == 0) {
			c.fill_convex_inner({ iso.at(0.3, shed.v1, 4), iso.at(0.7, shed.v1, 4), iso.at(0.7, shed.v1, 14), iso.at(0.3, shed.v1, 14) }, door);
		}
		else {
			c.fill_convex_inner({ iso.at(shed.u1, 0.7, 4), iso.at(shed.u1, 0.3, 4), iso.at(shed.u1, 0.3, 14), iso.at(shed.u1, 0.7, 14) }, door);
		}
	}
}

// A wooden quay along the water side (layouts as the depots': the side
// it faces) with a small passenger shed behind it.
void paint_harbour(const iso_t &iso, canvas_t &c, int layout)
{
	const int d = layout & 3;
	const double du = layout_dir[d][0], dv = layout_dir[d][1];
	const uint16 wood = rgb(150, 110, 70);
	block_t quay = { 0.02, 0.02, 0.98, 0.98, 3, wood, shade(wood, 115), false, 0 };
	block_t shed = { 0.2, 0.2, 0.8, 0.8, 16, rgb(230, 226, 210), rgb(40, 90, 150), true, 1 };
	if(du > 0) { shed.u1 = 0.55; }
	if(du < 0) { shed.u0 = 0.45; }
	if(dv > 0) { shed.v1 = 0.55; }
	if(dv < 0) { shed.v0 = 0.45; }
	paint_block(iso, c, quay);
	paint_block(iso, c, shed);
	// mooring posts at the quay's water edge
	for(double t : { 0.2, 0.5, 0.8 }) {
		const point_t p = du != 0 ? iso.at(du > 0 ? 0.94 : 0.06, t, 3) : iso.at(t, dv > 0 ? 0.94 : 0.06, 3);
		c.fill_rect((int)p.x - 1, (int)p.y - 5, 2, 5, rgb(70, 50, 30));
	}
}

// A small gate beside the taxiway with a waiting canopy and a wind sock.
void paint_air_stop(const iso_t &iso, canvas_t &c, int layout)
{
	const bool ns = (layout & 1) == 0;
	const uint16 slab = rgb(196, 196, 190);
	block_t apron = ns ? block_t { 0.0, 0.1, 0.22, 0.9, 3, slab, shade(slab, 115), false, 0 }
		: block_t { 0.1, 0.0, 0.9, 0.22, 3, slab, shade(slab, 115), false, 0 };
	paint_block(iso, c, apron);
	block_t gate = ns ? block_t { 0.02, 0.3, 0.2, 0.7, 14, rgb(220, 220, 230), rgb(60, 110, 170), false, 0 }
		: block_t { 0.3, 0.02, 0.7, 0.2, 14, rgb(220, 220, 230), rgb(60, 110, 170), false, 0 };
	paint_block(iso, c, gate);
	const point_t foot = ns ? iso.at(0.1, 0.9) : iso.at(0.9, 0.1);
	c.line(foot.x, foot.y, foot.x, foot.y - 22, rgb(90, 90, 90));
	for(int k = 0; k < 3; k++) {
		c.fill_rect((int)foot.x + 1 + 3 * k, (int)foot.y - 22 + k, 3, 3, k % 2 ? rgb(250, 250, 250) : rgb(240, 110, 30));
	}
}

void paint_trees(const iso_t &iso, canvas_t &c, const std::vector<std::pair<double, double>> &spots)
{
	for(const auto &s : spots) {
		c.paste(tree_image(iso, 1, 3, 0, s.first, s.second));
	}
}

} // namespace


rle_image_t building_picture(const iso_t &iso, building_look_t look, int layout)
{
	canvas_t c = iso.tile_canvas(72);
	switch(look) {
		case LOOK_COTTAGE: {
			paint_plot(iso, c, rgb(112, 164, 80));
			paint_block(iso, c, { 0.2, 0.25, 0.8, 0.8, 14, rgb(236, 224, 190), rgb(186, 64, 52), true, 1 });
			break;
		}
		case LOOK_TERRACE: {
			paint_plot(iso, c, rgb(150, 150, 140));
			paint_block(iso, c, { 0.1, 0.2, 0.9, 0.85, 22, rgb(176, 96, 72), rgb(80, 70, 80), true, 2 });
			break;
		}
		case LOOK_SHOP: {
			paint_plot(iso, c, rgb(168, 166, 158));
			paint_block(iso, c, { 0.15, 0.15, 0.85, 0.85, 16, rgb(226, 214, 188), rgb(150, 150, 150), false, 1 });
			// a striped awning over the shop window
			for(int k = 0; k < 6; k++) {
				const double t0 = 0.15 + k * 0.7 / 6, t1 = t0 + 0.7 / 6;
				c.fill_convex({ iso.at(t0, 0.85, 9), iso.at(t1, 0.85, 9), iso.at(t1, 0.95, 6), iso.at(t0, 0.95, 6) },
					k % 2 ? rgb(250, 250, 250) : rgb(40, 140, 70));
			}
			break;
		}
		case LOOK_OFFICE: {
			paint_plot(iso, c, rgb(160, 160, 166));
			paint_block(iso, c, { 0.15, 0.15, 0.85, 0.85, 46, rgb(170, 184, 206), rgb(110, 110, 120), false, 6 });
			break;
		}
		case LOOK_WORKSHOP: {
			paint_plot(iso, c, rgb(120, 118, 112));
			paint_block(iso, c, { 0.1, 0.25, 0.9, 0.8, 14, rgb(160, 84, 64), rgb(120, 124, 130), true, 1 });
			// a chimney
			paint_block(iso, c, { 0.7, 0.3, 0.78, 0.38, 30, rgb(130, 70, 60), rgb(60, 60, 60), false, 0 });
			break;
		}
		case LOOK_WAREHOUSE: {
			paint_plot(iso, c, rgb(120, 118, 112));
			paint_block(iso, c, { 0.08, 0.1, 0.92, 0.9, 20, rgb(176, 176, 156), rgb(130, 130, 120), false, 0 });
			c.fill_convex_inner({ iso.at(0.35, 0.9), iso.at(0.65, 0.9), iso.at(0.65, 0.9, 13), iso.at(0.35, 0.9, 13) }, rgb(80, 80, 84));
			break;
		}
		case LOOK_TOWNHALL: {
			paint_plot(iso, c, rgb(190, 184, 170));
			paint_block(iso, c, { 0.1, 0.3, 0.9, 0.9, 22, rgb(214, 204, 176), rgb(96, 120, 140), true, 2 });
			// the clock tower with its pointed roof and a flag
			paint_block(iso, c, { 0.38, 0.1, 0.62, 0.34, 42, rgb(200, 190, 160), rgb(96, 120, 140), false, 0 });
			const point_t top = iso.at(0.5, 0.22, 56);
			c.fill_convex({ iso.at(0.38, 0.34, 42), iso.at(0.62, 0.34, 42), top }, rgb(96, 120, 140));
			c.fill_convex({ iso.at(0.62, 0.34, 42), iso.at(0.62, 0.1, 42), top }, rgb(70, 90, 110));
			const point_t clock = iso.at(0.5, 0.34, 34);
			c.fill_ellipse(clock.x - 3, clock.y + 1, 3, 3, rgb(250, 250, 240));
			c.line(top.x, top.y, top.x, top.y - 8, rgb(60, 60, 60));
			c.fill_rect((int)top.x + 1, (int)top.y - 8, 6, 4, (uint32)(COMPANY_COLOUR_1 + 5));
			break;
		}
		case LOOK_ROAD_DEPOT:
			paint_depot(iso, c, layout, false);
			break;
		case LOOK_RAIL_DEPOT:
			paint_depot(iso, c, layout, true);
			break;
		case LOOK_BUS_STOP:
			paint_shelter(iso, c, layout, false);
			break;
		case LOOK_LORRY_STOP:
			paint_shelter(iso, c, layout, true);
			break;
		case LOOK_STATION:
			paint_station(iso, c, layout);
			break;
		case LOOK_FREIGHT_SHED:
			paint_freight_shed(iso, c, layout);
			break;
		case LOOK_HARBOUR:
			paint_harbour(iso, c, layout);
			break;
		case LOOK_AIR_STOP:
			paint_air_stop(iso, c, layout);
			break;
		case LOOK_FOREST: {
			paint_plot(iso, c, rgb(96, 140, 70));
			// a woodcutter's hut, stacked logs, firs
			paint_block(iso, c, { 0.55, 0.55, 0.9, 0.9, 12, rgb(140, 96, 56), rgb(90, 60, 40), true, 1 });
			for(int k = 0; k < 3; k++) {
				const point_t p = iso.at(0.2 + k * 0.06, 0.8, 2 + k * 3);
				c.fill_rect((int)p.x - 6, (int)p.y - 2, 12, 3, k % 2 ? rgb(160, 110, 60) : rgb(130, 86, 46));
			}
			paint_trees(iso, c, { { 0.2, 0.2 }, { 0.5, 0.15 }, { 0.25, 0.5 }, { 0.8, 0.25 } });
			break;
		}
		case LOOK_SAWMILL: {
			paint_plot(iso, c, rgb(150, 130, 100));
			paint_block(iso, c, { 0.1, 0.15, 0.7, 0.85, 20, rgb(170, 130, 90), rgb(110, 80, 60), true, 1 });
			paint_block(iso, c, { 0.2, 0.25, 0.3, 0.35, 38, rgb(120, 100, 90), rgb(50, 50, 50), false, 0 });
			for(int k = 0; k < 4; k++) {
				const point_t p = iso.at(0.85, 0.25 + k * 0.16, 2);
				c.fill_ellipse(p.x, p.y - 2, 3, 2, rgb(200, 160, 100));
			}
			break;
		}
		case LOOK_STONE_CIRCLE: {
			// a ring of standing stones on a meadow, the far ones first
			paint_plot(iso, c, rgb(110, 150, 80));
			for(int k = 0; k < 8; k++) {
				static const double ring[8][2] = {
					{ 0.2, 0.2 }, { 0.5, 0.15 }, { 0.8, 0.2 }, { 0.15, 0.5 }, { 0.85, 0.5 }, { 0.2, 0.8 }, { 0.5, 0.85 },
					{ 0.8, 0.8 }
				};
				const double x = ring[k][0], y = ring[k][1];
				paint_block(iso, c, { x - 0.05, y - 0.05, x + 0.05, y + 0.05, 14, rgb(160, 160, 150), rgb(130, 130, 124), false, 0 });
			}
			break;
		}
	}
	return c.encode();
}


std::vector<rle_image_t> vehicle_pictures(const iso_t &iso, vehicle_look_t look, bool loaded)
{
	vehicle_style_t s = { 0.6, 0.26, 12, rgb(200, 60, 40), rgb(230, 230, 230), rgb(70, 100, 140), true, false, 0, false, true };
	switch(look) {
		case LOOK_BUS:
			break;
		case LOOK_LORRY:
			s = { 0.56, 0.26, 10, rgb(60, 120, 60), rgb(200, 200, 200), rgb(70, 100, 140), true, loaded, rgb(150, 100, 50), false };
			break;
		case LOOK_LOCOMOTIVE:
			s = { 0.8, 0.28, 14, rgb(40, 80, 50), rgb(40, 40, 40), rgb(200, 190, 120), false, false, 0, true };
			break;
		case LOOK_COACH:
			s = { 0.8, 0.28, 13, rgb(150, 40, 40), rgb(190, 190, 190), rgb(70, 100, 140), true, false, 0, true, true };
			break;
		case LOOK_TIMBER_WAGON:
			// a low brown flat car; loaded, logs lie on it
			s = { 0.76, 0.26, 5, rgb(110, 80, 50), rgb(90, 64, 40), rgb(90, 64, 40), false, loaded, rgb(150, 100, 50), true };
			break;
		case LOOK_CAR_RED:
			s = { 0.34, 0.2, 7, rgb(200, 40, 40), rgb(170, 30, 30), rgb(90, 120, 160), false, false, 0, false };
			break;
		case LOOK_CAR_BLUE:
			s = { 0.34, 0.2, 7, rgb(40, 90, 200), rgb(30, 70, 170), rgb(120, 150, 190), false, false, 0, false };
			break;
		case LOOK_FERRY:
			// a white hull in the company colour with a row of cabin windows
			s = { 0.8, 0.36, 10, rgb(240, 240, 236), rgb(200, 60, 40), rgb(40, 70, 110), true, false, 0, false, true };
			break;
		case LOOK_AIRCRAFT:
			s = { 0.86, 0.2, 9, rgb(220, 222, 228), rgb(236, 236, 240), rgb(50, 80, 130), false, false, 0, false, true, true };
			break;
	}
	std::vector<rle_image_t> out;
	for(int dir = 0; dir < 8; dir++) {
		out.push_back(vehicle_image(iso, s, dir));
	}
	return out;
}


std::vector<rle_image_t> crossing_pictures(const iso_t &iso)
{
	std::vector<rle_image_t> out;
	const uint16 post = rgb(230, 230, 230), red = rgb(210, 40, 30);
	// kinds: open back, open front, closed back, closed front
	for(int kind = 0; kind < 4; kind++) {
		const bool closed = kind >= 2, front = kind % 2 == 1;
		for(int track_ns = 0; track_ns < 2; track_ns++) {
			canvas_t c = iso.tile_canvas(24);
			// the road crosses the track; its barriers stand where the road
			// meets the tile's edges: the back pair at the far edge, the
			// front pair at the near edge
			const bool road_ns = !track_ns;
			const double edge = front ? 0.92 : 0.08;
			const double side0 = 0.26, side1 = 0.74;
			for(double side : { side0, side1 }) {
				const point_t foot = road_ns ? iso.at(side, edge) : iso.at(edge, side);
				c.fill_rect((int)foot.x - 1, (int)foot.y - 10, 2, 10, post);
				c.set((int)foot.x - 1, (int)foot.y - 6, red);
				c.set((int)foot.x, (int)foot.y - 6, red);
			}
			// the boom: raised (upright) when open, across the road when closed
			const point_t pivot = road_ns ? iso.at(side0, edge, 8) : iso.at(edge, side0, 8);
			if(closed) {
				const point_t end = road_ns ? iso.at(side1, edge, 8) : iso.at(edge, side1, 8);
				for(int k = 0; k < 6; k++) {
					const double t0 = k / 6.0, t1 = (k + 1) / 6.0;
					c.line(pivot.x + (end.x - pivot.x) * t0, pivot.y + (end.y - pivot.y) * t0, pivot.x + (end.x - pivot.x) * t1,
						pivot.y + (end.y - pivot.y) * t1, k % 2 ? post : red);
				}
			}
			else {
				for(int k = 0; k < 4; k++) {
					c.line(pivot.x, pivot.y - k * 4, pivot.x, pivot.y - k * 4 - 4, k % 2 ? post : red);
				}
			}
			out.push_back(c.encode());
		}
	}
	return out;
}


namespace {

// where a signal stands beside the way for a vehicle heading north, south,
// west and east: on the vehicle's right
const double signal_spots[4][2] = { { 0.82, 0.5 }, { 0.18, 0.5 }, { 0.5, 0.18 }, { 0.5, 0.82 } };

void signal_post(canvas_t &c, const iso_t &iso, int spot, bool green)
{
	const point_t foot = iso.at(signal_spots[spot][0], signal_spots[spot][1]);
	c.fill_rect((int)foot.x, (int)foot.y - 18, 1, 18, rgb(70, 70, 70));
	c.fill_rect((int)foot.x - 2, (int)foot.y - 22, 5, 8, rgb(20, 20, 20));
	c.fill_rect((int)foot.x - 1, (int)foot.y - 21, 3, 2, !green ? rgb(240, 40, 30) : rgb(60, 20, 20));
	c.fill_rect((int)foot.x - 1, (int)foot.y - 17, 3, 2, green ? rgb(40, 230, 60) : rgb(20, 60, 20));
}

} // namespace


std::vector<rle_image_t> signal_pictures(const iso_t &iso)
{
	std::vector<rle_image_t> out;
	for(int aspect = 0; aspect < 2; aspect++) {
		for(int spot = 0; spot < 4; spot++) {
			canvas_t c = iso.tile_canvas(24);
			signal_post(c, iso, spot, aspect == 1);
			out.push_back(c.encode());
		}
	}
	return out;
}


std::vector<rle_image_t> traffic_light_pictures(const iso_t &iso)
{
	// A light's sixteen images: the first eight while east-west traffic has
	// green, the second eight while north-south traffic has. Within each, the
	// posts for the south, north, east and west arms, then the pairs that
	// share a corner: south and east, west and north, north and east, west
	// and south. An arm's post stands where signal_spots puts it for
	// traffic heading along that arm.
	enum { N = 0, S = 1, W = 2, E = 3 };
	const std::vector<std::vector<int>> arms = { { S }, { N }, { E }, { W }, { S, E }, { W, N }, { N, E }, { W, S } };
	std::vector<rle_image_t> out;
	for(int north_south_green = 0; north_south_green < 2; north_south_green++) {
		for(const std::vector<int> &posts : arms) {
			canvas_t c = iso.tile_canvas(24);
			for(int spot : posts) {
				const bool along_north_south = spot == N || spot == S;
				signal_post(c, iso, spot, along_north_south == (north_south_green == 1));
			}
			out.push_back(c.encode());
		}
	}
	return out;
}


std::vector<std::vector<rle_image_t>> tree_pictures(const iso_t &iso, int shape)
{
	std::vector<std::vector<rle_image_t>> ages;
	for(int age = 0; age < 5; age++) {
		std::vector<rle_image_t> seasons;
		for(int season = 0; season < 5; season++) {
			seasons.push_back(tree_image(iso, shape, age, season, 0.5, 0.5));
		}
		ages.push_back(seasons);
	}
	return ages;
}


std::vector<rle_image_t> pedestrian_pictures(const iso_t &iso, uint16 coat)
{
	std::vector<rle_image_t> out;
	for(int dir = 0; dir < 8; dir++) {
		out.push_back(pedestrian_image(iso, dir, coat));
	}
	return out;
}

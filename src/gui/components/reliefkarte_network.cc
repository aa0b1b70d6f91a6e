// The minimap's network overlay: every line, and every convoy without a
// line, as a chain of thick lines between the stops of its schedule, one
// colour per schedule, parallel schedules side by side in lanes.

#include "reliefkarte.h"

#include <algorithm>
#include <cstdlib>

#include "../../bauer/goods_manager.h"
#include "../../dataobj/schedule.h"
#include "../../descriptor/goods_desc.h"
#include "../../descriptor/vehicle_desc.h"
#include "../../display/kelgraph.h"
#include "../../display/kelgraph_prims.h"
#include "../../kelconvoi.h"
#include "../../kelevent.h"
#include "../../kelhalt.h"
#include "../../kelline.h"
#include "../../kellinemgmt.h"
#include "../../kelworld.h"
#include "../../player/kelplay.h"
#include "../../tpl/hashtable_tpl.h"
#include "../../tpl/minivec_tpl.h"
#include "../../utils/palette.h"
#include "../../vehicle/vehicle.h"

namespace {

// The mask keeps the index within 0 to 255, whatever int comes in.
inline system_color_t pal(int index)
{
	return specialcolormap_all_day[index & 0xFF];
}

// For every point of the overlay the schedules that pass it, in the order
// they first passed it: a schedule's index there is its lane.
inthashtable_tpl<uint32, vector_tpl<const schedule_t *>> waypoint_hash;

// The palette index the next schedule gets.
uint8 colore_idx = 0;

// The colour of the previous segment drawn in company colours; it carries
// from one frame into the next.
sint32 last_color = -1;

// Numbers the points row by row, so each point inside the world gets its own key: in a world 256
// wide, (3,2) becomes 3 + 2 * 256 = 515. The key depends on the world's width, so entries made
// under one width are not found under another. Without a world the width counts as 0 and points
// with the same x share a key.
uint32 point_key(koord k)
{
	const karte_t *welt = karte_t::world;
	const uint32 w = welt ? (uint32)welt->get_size().x : 0;
	return (uint32)k.x + (uint32)k.y * w;
}

// The schedules at a point, an empty list put there when it had none.
vector_tpl<const schedule_t *> &schedules_passing(koord k)
{
	const uint32 key = point_key(k);
	if(!waypoint_hash.is_contained(key)) {
		waypoint_hash.put(key);
	}
	return *waypoint_hash.access(key);
}

// Compares pointers, not contents, so two schedules with the same stops are two entries with two
// lanes. Gives -1 when the schedule is not in the list.
sint32 index_in(const vector_tpl<const schedule_t *> &list, const schedule_t *s)
{
	for(uint32 i = 0; i < list.get_count(); i++) {
		if(list[i] == s) {
			return (sint32)i;
		}
	}
	return -1;
}

uint8 world_schedule_counter()
{
	return karte_t::world ? karte_t::world->get_schedule_counter() : 0;
}

// Convoys in these three states do not bring a schedule into the overlay; rebuild_network skips
// them.
bool stands_still(const convoi_t *cnv)
{
	const convoi_t::states s = cnv->get_state();
	return s == convoi_t::INITIAL || s == convoi_t::SELF_DESTRUCT || s == convoi_t::ENTERING_DEPOT;
}

bool has_category(const minivec_tpl<uint8> &categories, uint8 c)
{
	for(uint32 i = 0; i < categories.get_count(); i++) {
		if(categories[i] == c) {
			return true;
		}
	}
	return false;
}

// Category 0 is passengers and 1 is mail, as is_matching_freight_catg tests them; index 2 does not
// count as freight either, hence the comparison with 2.
bool has_freight(const minivec_tpl<uint8> &categories)
{
	for(uint32 i = 0; i < categories.get_count(); i++) {
		if(categories[i] > 2) {
			return true;
		}
	}
	return false;
}

// The colour of a line by the share of its capacity in use: an empty line
// is red, a full one violet.
uint8 load_colour(convoihandle_t cnv)
{
	vector_tpl<convoihandle_t> concerned;
	// A convoy on a line gets the colour of the whole line, so the load of all its convoys is
	// summed; one without a line counts alone. Convoys in the INITIAL state are left out in both
	// cases.
	if(cnv->get_line().is_bound()) {
		for(const convoihandle_t &c : cnv->get_line()->get_convoys()) {
			if(c.is_bound() && c->get_state() != convoi_t::INITIAL) {
				concerned.append(c);
			}
		}
	}
	else if(cnv->get_state() != convoi_t::INITIAL) {
		concerned.append(cnv);
	}
	sint64 capacity = 0, load = 0;
	for(const convoihandle_t &c : concerned) {
		for(uint16 i = 0; i < c->get_vehicle_count(); i++) {
			const vehicle_t *v = c->get_vehikel(i);
			if(v == nullptr) {
				continue;
			}
			capacity += v->get_desc() ? v->get_desc()->get_capacity() : 0;
			load += v->get_total_cargo();
		}
	}
	// Nothing counted can carry anything, so there is no share to work out and the division below
	// would be by zero.
	if(capacity == 0) {
		return 132;
	}
	// Multiplying before dividing keeps the tenths in integer arithmetic: 45 of 100 gives 450 /
	// 100 = 4 and so entry 6. An empty line would give 10 and is clamped to 9, which it shares
	// with loads from 10 to 19 percent; a full or overfull one ends at 0.
	return reliefkarte_t::severity_color[std::clamp<sint64>(10 - load * 10 / capacity, 0, 9)];
}

// Both points of a segment in the stored order: the smaller x first, on
// equal x the smaller y; each point keeps its lane.
void order_points(reliefkarte_t::line_segment_t &seg)
{
	if(seg.end.x < seg.start.x || (seg.end.x == seg.start.x && seg.end.y < seg.start.y)) {
		std::swap(seg.start, seg.end);
		std::swap(seg.start_lane, seg.end_lane);
	}
}

// Inserts in order unless an equal segment is there; true when inserted.
// Every segment with the same ordering keys is compared, so that no equal
// pair slips past the halving search in a long cache.
bool insert_segment(vector_tpl<reliefkarte_t::line_segment_t> &cache, const reliefkarte_t::line_segment_t &seg)
{
	// The ordering looks only at the two x values, while equality also needs y, owner and
	// schedule. The halving search therefore finds just the first of possibly many segments with
	// the same keys, and the loop after it walks through that whole run.
	const reliefkarte_t::LineSegmentOrdering less;
	uint32 lo = 0, hi = cache.get_count();
	while(lo < hi) {
		const uint32 mid = (lo + hi) / 2;
		if(less(cache[mid], seg)) {
			lo = mid + 1;
		}
		else {
			hi = mid;
		}
	}
	uint32 at = lo;
	for(; at < cache.get_count() && !less(seg, cache[at]); at++) {
		if(cache[at] == seg) {
			return false;
		}
	}
	// Here at is the end of the run with equal keys, so the cache stays sorted and segments with
	// the same keys keep the order in which they came.
	cache.insert_at(at, seg);
	return true;
}

// Width and dotting of the lines of a waytype.
void line_style(waytype_t wt, sint16 &width, bool &dotted)
{
	dotted = false;
	switch(wt) {
		case road_wt: width = 2; break;
		case track_wt: width = 4; break;
		case monorail_wt:
		case maglev_wt: width = 5; break;
		case tram_wt:
		case narrowgauge_wt: width = 3; break;
		// Air lines do not get here, since display_network_segment draws them as curves and
		// returns first.
		default: width = 3; dotted = true; break;
	}
}

void one_pixel_line(sint16 x1, sint16 y1, sint16 x2, sint16 y2, system_color_t colour, bool dotted)
{
	if(dotted) {
		display_direct_line_dotted_rgb(x1, y1, x2, y2, 5, 3, colour);
	}
	else {
		display_direct_line_rgb(x1, y1, x2, y2, colour);
	}
}

int sign(sint32 v)
{
	return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace


void display_thick_line(sint16 x1, sint16 y1, sint16 x2, sint16 y2, system_color_t colour, bool dotted, sint16 width)
{
	if(width < 1) {
		return;
	}
	const sint32 ax = std::abs(x1 - x2), ay = std::abs(y1 - y2);
	// A steep line is thickened sideways. Testing ax for 0 first keeps the division from running
	// on vertical lines. The offsets centre on the line: width 5 gives -2 to 2, width 4 gives -2
	// to 1.
	if(ax == 0 || (double)ay / (double)ax > 2.0) {
		for(sint16 i = 0; i < width; i++) {
			const sint16 o = (sint16)(i - width / 2);
			one_pixel_line((sint16)(x1 + o), y1, (sint16)(x2 + o), y2, colour, dotted);
		}
	}
	else if(ay == 0 || (double)ax / (double)ay > 2.0) {
		for(sint16 i = 0; i < width; i++) {
			const sint16 o = (sint16)(i - width / 2);
			one_pixel_line(x1, (sint16)(y1 + o), x2, (sint16)(y2 + o), colour, dotted);
		}
	}
	else {
		// Near the diagonal the copies step in x and y at once, across the line. Width 4 gives n =
		// 3, and for a line falling to the right at 45 degrees the offsets are (-1,1), (0,0) and
		// (1,-1).
		const sint32 n = width * 7 / 8;
		if(n < 1) {
			return;
		}
		const sint32 s = (x1 - x2) / (y1 - y2) < 0 ? 1 : -1;
		const sint32 m = s * n / 2;
		const sint32 t = n / 2;
		for(sint32 i = 0; i < n; i++) {
			const sint16 ox = (sint16)(-t + i), oy = (sint16)(-m + i * s);
			one_pixel_line((sint16)(x1 + ox), (sint16)(y1 + oy), (sint16)(x2 + ox), (sint16)(y2 + oy), colour, dotted);
			// Copies that are one diagonal step apart leave pixels between them open; the second
			// line, one pixel to the right, fills these.
			one_pixel_line((sint16)(x1 + ox + 1), (sint16)(y1 + oy), (sint16)(x2 + ox + 1), (sint16)(y2 + oy), colour, dotted);
		}
	}
}


void display_network_segment(scr_coord S, scr_coord E, sint32 ls, sint32 le, waytype_t wt, bool elbow_flip,
                             system_color_t colour)
{
	// Air routes ignore lanes and elbows, which fits add_to_schedule_cache giving them lane 0
	// throughout. The second curve, one pixel right and down, makes the line thicker.
	if(wt == air_wt) {
		draw_bezier_rgb(S.x, S.y, E.x, E.y, 50, 50, 50, 50, colour, 5, 5);
		draw_bezier_rgb((sint16)(S.x + 1), (sint16)(S.y + 1), (sint16)(E.x + 1), (sint16)(E.y + 1), 50, 50, 50, 50, colour, 5,
		                5);
		return;
	}
	const scr_coord P1((sint16)(S.x + 3 * ls), (sint16)(S.y + 3 * ls));
	const scr_coord P2((sint16)(E.x + 3 * le), (sint16)(E.y + 3 * le));
	sint16 width;
	bool dotted;
	line_style(wt, width, dotted);

	// From here on P is the left point and Q the right one, so dx is never negative and the elbow
	// needs working out for rising and falling lines only. The lanes change places with their
	// points.
	const bool swapped = P2.x < P1.x;
	const scr_coord P = swapped ? P2 : P1;
	const scr_coord Q = swapped ? P1 : P2;
	const sint32 lp = swapped ? le : ls, lq = swapped ? ls : le;
	const sint32 dx = Q.x - P.x, dy = Q.y - P.y;
	if(dx == 0 || dy == 0) {
		display_thick_line(P.x, P.y, Q.x, Q.y, colour, dotted, width);
		return;
	}
	// Swapping the ends also swaps which part comes first, so the flag is turned over with them
	// and stays tied to the same end of the segment.
	const bool f = elbow_flip != swapped;
	// The lane shift goes equally right and down, which is along a falling 45 degree line and
	// would not set two of those apart. So when dy > 0 an end with a lane gets the straight part,
	// the left end taking precedence, and the flag decides only when both lanes are 0. On a rising
	// line the shift goes across the diagonal, so the flag alone decides.
	const bool diagonal_first = (dy > 0 && lp == 0 && (f || lq != 0)) || (dy < 0 && f);
	const sint32 ady = std::abs(dy);
	scr_coord bend;
	if(diagonal_first) {
		// From (0,0) to (30,10) the diagonal first bends at (10,10) and goes on level; the
		// straight part first bends at (20,0). When the height is the larger side, the straight
		// part is vertical instead: to (10,30) the bends are (10,10) and (0,20).
		bend = ady > dx ? scr_coord(Q.x, (sint16)(P.y + sign(dy) * dx)) : scr_coord((sint16)(P.x + ady), Q.y);
	}
	else {
		bend = ady > dx ? scr_coord(P.x, (sint16)(Q.y - sign(dy) * dx)) : scr_coord((sint16)(Q.x - ady), P.y);
	}
	display_thick_line(P.x, P.y, bend.x, bend.y, colour, dotted, width);
	display_thick_line(bend.x, bend.y, Q.x, Q.y, colour, dotted, width);
}


// Colour, lanes, waytype and elbow are not compared, so insert_segment drops a segment that
// differs from a stored one only in these.
bool reliefkarte_t::line_segment_t::operator==(const line_segment_t &other) const
{
	if(!(start == other.start) || !(end == other.end) || owner != other.owner) {
		return false;
	}
	if(schedule == other.schedule) {
		return true;
	}
	return schedule && other.schedule && schedule->similar(other.schedule, owner);
}


uint32 reliefkarte_t::schedules_at(koord k)
{
	// Looks up without adding an entry, unlike schedules_passing, so asking about a point leaves
	// the hash as it is.
	const vector_tpl<const schedule_t *> *list = waypoint_hash.access(point_key(k));
	return list ? list->get_count() : 0;
}


void reliefkarte_t::invalidate_map_lines_cache()
{
	// One behind the world's counter is sure to differ from it, also when 0 wraps to 255, so the
	// next update_network rebuilds unless a single convoy is shown.
	seen_schedule_counter = (uint8)(world_schedule_counter() - 1);
	recalc_pending = true;
}


void reliefkarte_t::set_current_cnv(convoihandle_t cnv)
{
	shown_convoy = cnv;
	segment_cache.clear();
	stop_list.clear();
	colore_idx = 0;
	// With an unbound handle this adds nothing and the overlay stays empty until update_network
	// runs. The counter set back below makes that call rebuild the whole network; while a convoy
	// is bound, update_network leaves this cache alone.
	add_to_schedule_cache(cnv, true);
	seen_schedule_counter = (uint8)(world_schedule_counter() - 1);
}


bool reliefkarte_t::is_matching_freight_catg(const minivec_tpl<uint8> &categories) const
{
	// A chosen freight filter overrides the mode bits. Here goods_manager_t::none stands for
	// freight of whatever category. Without a filter the first bit set decides, in the order
	// passengers, mail, freight, and with none of them set every convoy passes.
	if(freight_filter != nullptr) {
		if(freight_filter == goods_manager_t::passengers) {
			return has_category(categories, 0);
		}
		if(freight_filter == goods_manager_t::mail) {
			return has_category(categories, 1);
		}
		if(freight_filter == goods_manager_t::none) {
			return has_freight(categories);
		}
		return has_category(categories, freight_filter->get_catg_index());
	}
	if(mode & MAP_PASSENGERS) {
		return has_category(categories, 0);
	}
	if(mode & MAP_MAIL) {
		return has_category(categories, 1);
	}
	if(mode & MAP_FREIGHT) {
		return has_freight(categories);
	}
	return true;
}


void reliefkarte_t::add_to_schedule_cache(convoihandle_t cnv, bool with_waypoints)
{
	if(!cnv.is_bound() || cnv->get_schedule() == nullptr) {
		return;
	}
	const schedule_t *s = cnv->get_schedule();
	player_t *owner = cnv->get_owner();

	if(colour_by_load) {
		colore_idx = load_colour(cnv);
	}
	else {
		// Steps of 8 keep neighbouring schedules apart in the palette: 8, 16 and so on to 200,
		// then 208 wraps to 1 and the next round runs 1, 9, 17. A round that would start at 7
		// starts at 0 again, so indices stay below 208.
		colore_idx = (uint8)(colore_idx + 8);
		if(colore_idx >= 208) {
			colore_idx = (uint8)(colore_idx % 8 + 1);
			if(colore_idx == 7) {
				colore_idx = 0;
			}
		}
	}

	const waytype_t w = s->get_waytype();
	// the segment from a to b in the stored order, each point with its lane
	auto piece = [&](koord a, uint8 lane_a, koord b, uint8 lane_b, bool elbow_flip) {
		line_segment_t seg;
		seg.start = a;
		seg.end = b;
		seg.start_lane = lane_a;
		seg.end_lane = lane_b;
		seg.schedule = s;
		seg.owner = owner;
		seg.waytype = w;
		seg.colour = colore_idx;
		seg.elbow_flip = elbow_flip;
		order_points(seg);
		return seg;
	};
	koord first, last;
	uint8 first_lane = 0, last_lane = 0;
	uint32 n = 0;
	bool flip = false;
	for(uint32 e = 0; e < s->entries.get_count(); e++) {
		const koord3d &pos = s->entries[e].pos;
		const halthandle_t h = haltestelle_t::get_halt(pos, owner);
		koord p;
		if(h.is_bound()) {
			stop_list.append_unique(h);
			// Entries on different tiles of one stop all become its base position, so that their
			// segments and lanes meet in one point.
			p = h->get_basis_pos();
		}
		else if(with_waypoints) {
			p = pos.get_2d();
		}
		else {
			continue;
		}
		uint8 lane = 0;
		if(w != air_wt) {
			const vector_tpl<const schedule_t *> &list = schedules_passing(p);
			const sint32 at = index_in(list, s);
			// A schedule already known at the point keeps its lane; a new one gets the index it
			// will have once it is appended. It is appended only after a segment was really
			// inserted, so a duplicate schedule does not use up a lane.
			lane = (uint8)(at >= 0 ? at : (sint32)list.get_count());
		}
		if(n == 0) {
			first = last = p;
			first_lane = last_lane = lane;
			n = 1;
			continue;
		}
		n++;
		// Diagonal pieces in a row alternate their elbow and a straight one resets this: diagonal,
		// diagonal, straight, diagonal gives true, false, false, true.
		flip = (p.x != last.x && p.y != last.y) ? !flip : false;
		if(insert_segment(segment_cache, piece(last, last_lane, p, lane, flip)) && w != air_wt) {
			schedules_passing(p).append_unique(s);
			// The first point had no segment yet when it was read, so it is entered together with
			// the second one.
			if(n == 2) {
				schedules_passing(first).append_unique(s);
			}
		}
		last = p;
		last_lane = lane;
	}
	// Closes the round trip: A, B, C gives AB, BC and CA. With only two points the way back is the
	// segment that is already there.
	if(n >= 3) {
		insert_segment(segment_cache, piece(last, last_lane, first, first_lane, !flip));
	}
}


// Needs a world, which update_network has checked. Taking over the counter keeps the next draws
// from rebuilding again until a schedule changes.
void reliefkarte_t::rebuild_network()
{
	karte_t *welt = karte_t::world;
	seen_schedule_counter = welt->get_schedule_counter();
	segment_cache.clear();
	stop_list.clear();
	// Lanes are positions in these lists, so they have to start empty along with the segments.
	waypoint_hash.clear();
	colore_idx = 0;

	vector_tpl<linehandle_t> lines;
	for(int nr = 0; nr < MAX_PLAYER_COUNT; nr++) {
		if(company_filter != -1 && company_filter != nr) {
			continue;
		}
		player_t *company = welt->get_player((uint8)nr);
		if(company == nullptr) {
			continue;
		}
		company->get_line_list().get_lines(kelline_t::line, &lines);
		for(const linehandle_t &line : lines) {
			if(!line.is_bound()) {
				continue;
			}
			if(linetype_filter != 0 && line->get_linetype() != linetype_filter) {
				continue;
			}
			if(!is_matching_freight_catg(line->get_goods_catg_index())) {
				continue;
			}
			// The first convoy of the line that does not stand still represents it; a line without
			// one adds nothing.
			for(const convoihandle_t &cnv : line->get_convoys()) {
				if(cnv.is_bound() && !stands_still(cnv.get_rep())) {
					add_to_schedule_cache(cnv, false);
					break;
				}
			}
		}
	}
	for(const convoihandle_t &cnv : welt->convoys()) {
		// Convoys with a line were dealt with above, through their line and its filters.
		if(!cnv.is_bound() || cnv->get_line().is_bound()) {
			continue;
		}
		if(company_filter != -1 && (cnv->get_owner() == nullptr || cnv->get_owner()->get_player_nr() != company_filter)) {
			continue;
		}
		if(linetype_filter != 0) {
			// Without a line there is no line type to ask for, so it is derived from the first
			// vehicle's waytype.
			const vehicle_t *v = cnv->get_vehikel(0);
			if(v == nullptr || kelline_t::waytype_to_linetype(v->get_waytype()) != linetype_filter) {
				continue;
			}
		}
		if(stands_still(cnv.get_rep()) || !is_matching_freight_catg(cnv->get_goods_catg_index())) {
			continue;
		}
		add_to_schedule_cache(cnv, false);
	}
}


void reliefkarte_t::dim_map(scr_coord pos)
{
	const system_color_t dim = pal(215);
	if(!isometric) {
		const sint16 x = (sint16)(pos.x + area_offset.x), y = (sint16)(pos.y + area_offset.y);
		const sint16 w = (sint16)colour_buffer->get_width(), h = (sint16)colour_buffer->get_height();
		display_blend_wh_rgb(x, y, w, h, dim, 75);
		mark_rect_dirty_clip(x, y, (sint16)(x + w - 1), (sint16)(y + h - 1));
		return;
	}
	const karte_t *welt = karte_t::world;
	const sint32 W = welt->get_size().x, H = welt->get_size().y;
	// A and B are the x of the diamond's top and bottom corners, D is its height and r the number
	// of rows before the nearer side corner. A square world of 64 at zoom 1 gives A = B = 63, D =
	// 64 and r = 32.
	const sint32 A = (H * zoom_in - 1) / zoom_out;
	const sint32 B = (W * zoom_in - 1) / zoom_out;
	const sint32 D = ((W + H) * zoom_in / 2) / zoom_out;
	const sint32 r = std::min((H * zoom_in / 2) / zoom_out, (W * zoom_in / 2) / zoom_out);
	auto row = [&](sint32 x, sint32 y, sint32 w) {
		display_blend_wh_rgb((sint16)x, (sint16)y, (sint16)w, 1, dim, 75);
		mark_rect_dirty_clip((sint16)x, (sint16)y, (sint16)(x + w - 1), (sint16)y);
	};
	// The top and bottom tips grow towards each other, each row 4 pixels wider than the last and
	// starting 2 further left.
	for(sint32 i = 1; i <= r; i++) {
		row(pos.x + A - 2 * (i - 1), pos.y + i - 1, 4 * i);
		row(pos.x + B - 2 * (i - 1), pos.y + D - i, 4 * i);
	}
	// Between the tips of a world that is not square the rows keep their width and slide 2 pixels
	// right each time, going down when the top corner lies left of the bottom one and up
	// otherwise. In a square world this loop does not run.
	for(sint32 k = r + 1; k <= D - r - 1; k++) {
		row(pos.x + 2 * (k - r - 1), A >= B ? pos.y + D - k : pos.y + k - 1, 4 * (r + 1));
	}
}


void reliefkarte_t::draw_network_segments(scr_coord pos)
{
	const bool company_colours = event_get_last_control_shift() == 2 || shown_convoy.is_bound();
	// Multiplies the lanes below. In company colours it drops to 0 as soon as a colour repeats,
	// and for the rest of the frame the segments lie on their points without a shift.
	sint32 u = 1;
	bool have_previous = false;
	koord prev_start, prev_end;
	scr_coord prev_s, prev_e;
	bool prev_flip = false;
	for(const line_segment_t &seg : segment_cache) {
		uint8 index = seg.colour;
		if(company_colours) {
			if(last_color < 0) {
				last_color = segment_cache[0].colour;
			}
			index = (uint8)((seg.owner ? seg.owner->get_player_color1() : 0) + 1);
			if(index == last_color) {
				u = 0;
			}
			last_color = index;
		}
		const system_color_t colour = pal(index);

		scr_coord S, E;
		bool elbow_flip;
		// Consecutive segments between the same points take the elbow of the first, so that
		// parallel schedules bend alike and their lanes run side by side.
		if(have_previous && seg.start == prev_start && seg.end == prev_end) {
			S = prev_s;
			E = prev_e;
			elbow_flip = prev_flip;
		}
		else {
			S = pos + karte_to_screen(seg.start);
			E = pos + karte_to_screen(seg.end);
			elbow_flip = seg.elbow_flip;
		}
		have_previous = true;
		prev_start = seg.start;
		prev_end = seg.end;
		prev_s = S;
		prev_e = E;
		prev_flip = elbow_flip;

		display_network_segment(S, E, seg.start_lane * u, seg.end_lane * u, seg.waytype, elbow_flip, colour);
	}
}


void reliefkarte_t::update_network()
{
	const karte_t *welt = karte_t::world;
	if(welt == nullptr) {
		return;
	}
	if(!(mode & MAP_NETWORK)) {
		segment_cache.clear();
		colore_idx = 0;
		// Leaves the counter out of step, so that switching the mode on again rebuilds the emptied
		// overlay.
		seen_schedule_counter = (uint8)(welt->get_schedule_counter() - 1);
		return;
	}
	if(!shown_convoy.is_bound() && seen_schedule_counter != welt->get_schedule_counter()) {
		rebuild_network();
	}
}


bool reliefkarte_t::draw_network(scr_coord pos)
{
	update_network();
	if(!(mode & MAP_NETWORK) || segment_cache.empty()) {
		return false;
	}
	// Dimming comes before the lines, which would otherwise be dimmed too, and an empty overlay
	// leaves the map at full brightness.
	dim_map(pos);
	draw_network_segments(pos);
	return true;
}

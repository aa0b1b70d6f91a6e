// The terraforming tools: raising and lowering corners of the height grid,
// one at a time, along a drag, or over a rectangle.

#include "keltool_terraform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "kelplan.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/settings.h"
#include "dataobj/translator.h"
#include "obj/zeiger.h"
#include "player/kelplay.h"
#include "utils/numparse.h"

namespace {

// Changes terrain in two ways: by moving corners of the height grid, and by moving the surface of
// a body of water. For corners, clicks, drag steps and rectangles all end in process_corner(),
// which checks funds and limits, changes the grid and books the cost. Which of its three modes
// runs depends on default_param, area_mode and the stored start, so move() and do_work() set these
// first. The water tool shares none of this state: it searches the connected tiles completely and
// only then changes them.
karte_t *welt() { return karte_t::world; }

grund_t *surface_at(koord k)
{
	const karte_t *w = welt();
	const planquadrat_t *plan = w ? w->access(k) : nullptr;
	return plan ? plan->get_kartenboden() : nullptr;
}

// A company that may not spend: not in free play, not the public service,
// and without money or assets.
bool out_of_funds(const player_t *player)
{
	// Every condition must hold before a company is refused; without a world or a player the
	// answer is false.
	const karte_t *w = welt();
	return w && player && !w->get_settings().is_freeplay() && !player->is_public_service() && !player->has_money_or_assets();
}

// The tile whose corner heights tell a corner's height, and which corner
// of it (0 sw, 1 se, 2 ne, 3 nw): the tile to the south-east of the corner,
// or the one west or north of it on the east and south map edges.
koord tile_of_corner(koord corner, int &which)
{
	// A corner carries the coordinates of the tile whose north-west corner it is, so on the far
	// edges no such tile exists. On a map 64 tiles wide, corner (64, 10) is read as corner 2 (ne)
	// of tile (63, 10), and corner (64, 64) of a square map as corner 1 (se) of tile (63, 63).
	const koord size = welt()->get_size();
	const bool east = corner.x >= size.x, south = corner.y >= size.y;
	which = east ? (south ? 1 : 2) : (south ? 0 : 3);
	return koord((sint16)(east ? corner.x - 1 : corner.x), (sint16)(south ? corner.y - 1 : corner.y));
}

// The water height at a corner: its tile's, the sea level on the east and
// south edges.
sint8 water_height_at(koord corner)
{
	return welt()->get_water_hgt(corner);
}

// Upper bound on the steps drag() makes in each direction, so a corner that never reaches its
// target cannot loop for ever.
const int MAX_STEPS = 256;

} // namespace


sint16 tool_raise_lower_base_t::corner_height(koord corner)
{
	int which;
	const grund_t *gr = surface_at(tile_of_corner(corner, which));
	if(!gr) {
		return welt() ? welt()->lookup_hgt(corner) : 0;
	}
	// A slope holds one base-3 digit per corner, sw first. With slope 36 (digits 0, 0, 1, 1) and
	// tile height 2, corner 3 gives 36 / 27 = 1 and so the height 3.
	int digit = gr->get_grund_hang();
	for(int i = 0; i < which; i++) {
		digit /= 3;
	}
	return (sint16)(gr->get_hoehe() + digit % 3);
}


image_id tool_raise_lower_base_t::get_icon(player_t *) const
{
	// With the underground view fully on, the tool has no icon.
	return grund_t::underground_mode == grund_t::ugm_all ? NO_IMAGE : icon;
}


bool tool_raise_lower_base_t::init(player_t *player)
{
	two_click_tool_t::init(player);
	is_dragging = false;
	return true;
}


bool tool_raise_lower_base_t::exit(player_t *)
{
	// Undoes the two-click mode that a ctrl click sets in do_work(), so that the next plain click
	// acts at once.
	one_click_mode = true;
	is_dragging = false;
	return true;
}


// move() puts a target height into default_param for each step and takes it out afterwards. A call
// that finds is_dragging set but no parameter is therefore the click that closes the drag: it
// clears the flag and must change nothing.
bool tool_raise_lower_base_t::check_dragging()
{
	if(is_dragging && (!default_param || !*default_param)) {
		is_dragging = false;
		return false;
	}
	return true;
}


const char *tool_raise_lower_base_t::drag(player_t *player, koord corner, sint16 height, int &count)
{
	karte_t *world = welt();
	// An empty string means refused without a text of its own; process_corner() replaces it by a
	// message.
	if(!world || !world->is_within_grid_limits(corner)) {
		return "";
	}
	const char *error = nullptr;
	const sint16 highest = world->get_settings().get_world_maximum_height();
	const sint16 lowest = world->get_settings().get_world_minimum_height();
	// The height is read again before every step, and a step that changes nothing ends the loop.
	// With a target above the world's maximum the loop does not start. What was changed before a
	// refusal stays in count, so the caller can still charge for it.
	for(int i = 0; i < MAX_STEPS && world->lookup_hgt(corner) < height && height <= highest; i++) {
		const int n = world->grid_raise(player, corner, error);
		if(n == 0) {
			break;
		}
		count += n;
	}
	// never below the water of the corner's tile
	for(int i = 0; i < MAX_STEPS && water_height_at(corner) <= height && world->lookup_hgt(corner) > height && height >= lowest;
		i++) {
		const int n = world->grid_lower(player, corner, error);
		if(n == 0) {
			break;
		}
		count += n;
	}
	return error;
}


const char *tool_raise_lower_base_t::process_corner(player_t *player, koord3d pos, bool raise)
{
	karte_t *world = welt();
	// Comes before the checks that can refuse, so the closing click of a drag gives no message.
	if(!check_dragging()) {
		return nullptr;
	}
	if(out_of_funds(player)) {
		return "Out of funds";
	}
	const koord corner = pos.get_2d();
	if(!world->is_within_grid_limits(corner)) {
		return "Zu nah am Kartenrand";
	}
	// The height one step away: corner height plus one when raising, minus one when lowering. A
	// corner at 5 beside water at 5 gives 4 when lowering, which is under the water and is refused
	// without a text.
	const sint16 h = get_drag_height(corner);
	if(raise && h > world->get_settings().get_world_maximum_height()) {
		return "Maximum tile height difference reached.";
	}
	if(!raise && h < water_height_at(corner)) {
		return "";
	}
	int count = 0;
	const char *error = nullptr;
	// A target height in the parameter comes first, then the start height of a rectangle, and
	// otherwise the corner moves by a single step. The text is limited to -128 to 127, so "500"
	// counts as 127.
	if(default_param && *default_param) {
		error = drag(player, corner, (sint16)parse_saturating(default_param, -128, 127), count);
	}
	else if(area_mode && get_start() != koord3d::invalid) {
		error = drag(player, corner, get_start().z, count);
	}
	else {
		count = raise ? world->grid_raise(player, corner, error) : world->grid_lower(player, corner, error);
	}
	// Booked before the error is looked at: if three tiles changed and the next step was refused,
	// those three are paid for and the refusal is still returned.
	if(count > 0) {
		player_t::book_construction_costs(player, world->get_settings().get_cost_alter_land() * count, corner, ignore_wt);
	}
	if(error) {
		return *error ? error : "Tile not empty.";
	}
	return count > 0 ? nullptr : "";
}


const char *tool_raise_lower_base_t::move(player_t *player, uint16 buttons, koord3d pos)
{
	if(out_of_funds(player)) {
		return "Out of funds";
	}
	if(flags & TOOL_FLAG_CTRL) {
		area_mode = true;
		return two_click_tool_t::move(player, buttons, pos);
	}
	if(buttons != 1) {
		return nullptr;
	}
	// Only the first step of a drag takes its height from the corner under the pointer. Starting
	// to raise at a corner of height 4 fixes 5 for all the corners that follow.
	if(!is_dragging && !area_mode) {
		drag_height = get_drag_height(pos.get_2d());
	}
	is_dragging = true;
	area_mode = false;
	// The target is handed on as parameter text, which process_corner() reads back. default_param
	// then points into this object's own buffer, so the old pointer has to be put back before
	// returning.
	const char *old_param = default_param;
	snprintf(height_text, sizeof(height_text), "%d", (int)drag_height);
	default_param = height_text;
	const char *result = nullptr;
	if(env_t::networkmode) {
		// Each step goes to the server as a command of its own carrying the
		// target height.
		is_dragging = false;
		bool suspended = false;
		result = welt()->call_work(this, player, pos, suspended);
		// Set again after sending, since is_work_network_save() answers with this flag and
		// check_dragging() needs it to recognise the closing click.
		is_dragging = true;
	}
	else {
		result = work(player, pos);
	}
	default_param = old_param;
	return result;
}


void tool_raise_lower_base_t::mark_tiles(player_t *, const koord3d &start, const koord3d &end)
{
	if(!(flags & TOOL_FLAG_CTRL)) {
		return;
	}
	const koord a = start.get_2d(), b = end.get_2d();
	// A corner touches the tiles on both sides of it, so the marked area starts one tile earlier:
	// corners 4 to 6 touch tiles 3 to 6. Tiles outside the map yield no ground and are skipped.
	const sint16 x0 = (sint16)(std::min(a.x, b.x) - 1), x1 = std::max(a.x, b.x);
	const sint16 y0 = (sint16)(std::min(a.y, b.y) - 1), y1 = std::max(a.y, b.y);
	for(sint16 x = x0; x <= x1; x++) {
		for(sint16 y = y0; y <= y1; y++) {
			if(grund_t *gr = surface_at(koord(x, y))) {
				preview_markers.append(new_ground_marker(gr, nullptr));
			}
		}
	}
}


const char *tool_raise_lower_base_t::do_work(player_t *player, const koord3d &start_ref, const koord3d &end)
{
	karte_t *world = welt();
	const bool ctrl = (flags & TOOL_FLAG_CTRL) != 0;
	// The first ctrl click only records the start. With one_click_mode off, the next click arrives
	// here with an end position and completes the rectangle.
	if(is_first_click() && ctrl) {
		init(player);
		one_click_mode = false;
		koord3d s = start_ref;
		start_at(s);
		area_mode = true;
		return nullptr;
	}
	one_click_mode = true;
	// the start may be moved below
	const koord3d start = start_ref;
	if(end == koord3d::invalid) {
		// Without ctrl a leftover rectangle mode would make process_corner() level to the old
		// start height instead of moving by one step.
		if(!ctrl) {
			area_mode = false;
		}
		const char *result = process(player, start);
		// A click shows nothing; a script learns why nothing changed.
		return (flags & TOOL_FLAG_SCRIPT) ? result : nullptr;
	}

	const char *old_param = default_param;
	const koord a = start.get_2d(), b = end.get_2d();
	const sint16 x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
	const sint16 y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
	if(!is_dragging) {
		// Each tile that has ground must lie at the start height and carry no objects. One
		// exception is enough to leave default_param alone, and the rectangle is then levelled to
		// the height of the start.
		bool flat_and_empty = true;
		for(sint16 x = x0; x <= x1 && flat_and_empty; x++) {
			for(sint16 y = y0; y <= y1 && flat_and_empty; y++) {
				if(const grund_t *gr = surface_at(koord(x, y))) {
					flat_and_empty = gr->get_hoehe() == start.z && gr->obj_count() == 0;
				}
			}
		}
		if(flat_and_empty) {
			// a flat empty area moves by one level as a whole
			area_mode = false;
			drag_height = get_drag_height(start.get_2d());
			snprintf(height_text, sizeof(height_text), "%d", (int)drag_height);
			default_param = height_text;
			// The start corner goes first, with drag_height as its target. The parameter stays set
			// for the loop below, so from height 4 a raise brings every corner it can to 5, and
			// none moves twice.
			process(player, start);
			int which;
			if(const grund_t *gr = surface_at(tile_of_corner(start.get_2d(), which))) {
				koord3d anchor = gr->get_pos();
				start_at(anchor);
			}
		}
	}
	area_mode = true;
	const sint16 dx = end.x >= start.x ? 1 : -1;
	const sint16 dy = end.y >= start.y ? 1 : -1;
	// The end is compared with one step beyond the last corner, so both ends are included in
	// either direction: from 7 to 4 the loop visits 7, 6, 5, 4 and stops at 3. A refused corner
	// does not stop the others.
	for(sint16 x = start.x; x != end.x + dx; x = (sint16)(x + dx)) {
		for(sint16 y = start.y; y != end.y + dy; y = (sint16)(y + dy)) {
			// corners on the east and south edge are no tiles
			if(const grund_t *gr = world->is_within_limits(koord(x, y)) ? surface_at(koord(x, y)) : nullptr) {
				process(player, gr->get_pos());
			}
		}
	}
	if(!is_dragging) {
		default_param = old_param;
	}
	return nullptr;
}


static const char *underground_refusal(sint16 height)
{
	return height > grund_t::underground_level ? "Terraforming not possible\nhere in underground view" : nullptr;
}


const char *tool_raise_t::get_tooltip(const player_t *) const
{
	return tooltip_with_price("Anheben", welt() ? welt()->get_settings().get_cost_alter_land() : 0);
}


const char *tool_raise_t::check_pos(player_t *, koord3d pos)
{
	// Ends a drag whose starting corner lies above the visible level. drag_height is one above
	// that corner, hence the minus one.
	if(is_dragging && grund_t::underground_mode == grund_t::ugm_level && drag_height - 1 > grund_t::underground_level) {
		is_dragging = false;
		return "";
	}
	if(!welt() || !welt()->is_within_grid_limits(pos.get_2d())) {
		return "";
	}
	return underground_refusal(get_drag_height(pos.get_2d()));
}


const char *tool_lower_t::get_tooltip(const player_t *) const
{
	return tooltip_with_price("Absenken", welt() ? welt()->get_settings().get_cost_alter_land() : 0);
}


const char *tool_lower_t::check_pos(player_t *, koord3d pos)
{
	// The same test as for raising, but here drag_height is one below the starting corner: with
	// the level at 3, a start at 4 gives 3 and ends the drag.
	if(is_dragging && grund_t::underground_mode == grund_t::ugm_level && drag_height >= grund_t::underground_level) {
		is_dragging = false;
		return "";
	}
	if(!welt() || !welt()->is_within_grid_limits(pos.get_2d())) {
		return "";
	}
	return underground_refusal(get_drag_height(pos.get_2d()));
}


// --- the water height ---

sint64 tool_change_water_height_t::direction() const
{
	return default_param ? parse_saturating(default_param, -1000, 1000) : 0;
}


image_id tool_change_water_height_t::get_icon(player_t *player) const
{
	if(env_t::networkmode) {
		return player && player->is_public_service() ? icon : NO_IMAGE;
	}
	return icon;
}


const char *tool_change_water_height_t::get_tooltip(const player_t *) const
{
	return translator::translate(direction() < 0 ? "Decrease water height" : "Increase water height");
}


bool tool_change_water_height_t::init(player_t *player)
{
	// Borrows the cursor of the tool that raises or lowers land, if the tool list holds it.
	const int nr = direction() > 0 ? TOOL_RAISE_LAND : TOOL_LOWER_LAND;
	if((uint32)nr < general_tool.get_count() && general_tool[(uint32)nr]) {
		cursor = general_tool[(uint32)nr]->cursor;
	}
	return env_t::networkmode ? player && player->is_public_service() : true;
}


const char *tool_change_water_height_t::work(player_t *, koord3d pos)
{
	const char *const refused = "Cannot alter water";
	karte_t *world = welt();
	if(!world || pos == koord3d::invalid || !world->is_within_limits(pos.get_2d())) {
		return refused;
	}
	const koord start = pos.get_2d();
	const grund_t *g = surface_at(start);
	const bool raise = direction() > 0;
	const bool ctrl = (flags & TOOL_FLAG_CTRL) != 0;
	// n is the new water height. Water at 0 goes to 1 or -1. A land tile can only be flooded, up
	// to its highest corner: height 2 with slope 36 gives 3.
	sint16 n;
	if(g->is_water()) {
		if(!raise && ctrl && world->min_hgt(start) != g->get_hoehe()) {
			return refused;
		}
		n = (sint16)(g->get_hoehe() + (raise ? 1 : -1));
	}
	else {
		if(!raise) {
			return refused;
		}
		int top_digit = 0;
		for(int c = 0, s = g->get_grund_hang(); c < 4; c++, s /= 3) {
			top_digit = std::max(top_digit, s % 3);
		}
		n = (sint16)(g->get_hoehe() + top_digit);
	}
	// Water heights are stored as sint8, hence the upper limit of 127.
	if(n < world->get_groundwater() - 3 || n > 127) {
		return refused;
	}
	// When raising, top equals n; when lowering, it is the old surface, one above n.
	const sint16 top = std::max<sint16>(n, g->get_hoehe());

	// a depth-first search over the body of water, with the way each tile
	// was reached and the next neighbour to try
	const sint16 w = world->get_size().x, h = world->get_size().y;
	const uint8 none = 255, finished = 8;
	// next holds 255 for a tile not reached, 0 to 7 for the neighbour to try next and 8 when
	// finished; from holds the direction a tile was entered by. The loop needs no recursion, and
	// next later tells which tiles to change.
	std::vector<uint8> from((size_t)w * (size_t)h, none), next((size_t)w * (size_t)h, none);
	auto index = [w](koord k) { return (size_t)k.y * (size_t)w + (size_t)k.x; };
	const sint8 clearance = world->get_settings().get_way_height_clearance();
	koord cur = start;
	next[index(cur)] = 0;
	while(true) {
		const size_t ci = index(cur);
		// True only on the first visit, as next has moved on when the search comes back. Any
		// refusal here rejects the whole change, which is possible because nothing has been
		// altered yet.
		if(next[ci] == 0) {
			if(!world->is_plan_height_changeable(cur.x, cur.y) || cur.x <= 0 || cur.y <= 0 || cur.x >= w - 1 ||
				cur.y >= h - 1) {
				return refused;
			}
			const planquadrat_t *plan = world->access(cur);
			const sint16 surface_h = plan->get_kartenboden()->get_hoehe();
			for(uint8 i = 1; i < plan->get_boden_count(); i++) {
				const sint16 z = plan->get_boden_bei(i)->get_hoehe();
				// Ground above the surface must leave clearance over the new water: with n = 3 and
				// a clearance of 2, ground at height 4 refuses and at 5 does not.
				if(z > surface_h && z <= n + clearance - 1) {
					return refused;
				}
			}
		}
		sint8 heights[8][4];
		world->get_neighbour_heights(cur, heights);
		bool descended = false;
		while(next[ci] < 8) {
			const uint8 d = next[ci]++;
			const koord nb = cur + koord::neighbours[d];
			if(!world->is_within_limits(nb) || next[index(nb)] != none) {
				continue;
			}
			const grund_t *ngr = surface_at(nb);
			const sint8 wn = world->get_water_hgt(nb);
			// An odd direction compares two corners of the neighbour, an even one a single corner,
			// used twice.
			const sint8 c1 = heights[d][((d / 2) + 1) % 4];
			const sint8 c2 = (d & 1) ? heights[d][((d / 2) + 2) % 4] : c1;
			bool joins;
			// Raising takes in tiles whose water is below n, lowering those whose water is above
			// n. Ctrl narrows the choice: when raising, a flat tile needs a compared corner
			// strictly below top; when lowering, the tile's lowest height must equal top.
			if(raise && !ctrl) {
				joins = (c1 <= top || c2 <= top) && wn < n;
			}
			else if(raise) {
				joins = ((ngr->get_grund_hang() != slope_t::flat && top >= world->max_hgt(nb)) || c1 < top || c2 < top) && wn < n;
			}
			else if(!ctrl) {
				joins = ngr->get_hoehe() <= top && wn > n;
			}
			else {
				joins = world->min_hgt(nb) == top && wn > n;
			}
			if(joins) {
				from[index(nb)] = d;
				next[index(nb)] = 0;
				cur = nb;
				descended = true;
				break;
			}
		}
		if(descended) {
			continue;
		}
		next[ci] = finished;
		// The start is the only reached tile without an entry direction, so finishing it ends the
		// search.
		if(from[ci] == none) {
			break;
		}
		cur = cur - koord::neighbours[from[ci]];
	}

	// the change, on every tile reached
	static const int weight[4] = { 1, 3, 9, 27 };
	// The border can be left out because the search refuses as soon as it reaches a border tile.
	for(sint16 y = 1; y <= h - 2; y++) {
		for(sint16 x = 1; x <= w - 2; x++) {
			const koord k(x, y);
			if(next[index(k)] == none) {
				continue;
			}
			planquadrat_t *plan = world->access(k);
			grund_t *gr = plan->get_kartenboden();
			gr->obj_liste().loesche_alle(nullptr, (uint8)(gr->hat_wege() ? (gr->has_two_ways() ? 2 : 1) : 0));
			const sint8 grid[4] = { world->lookup_hgt(k + koord(0, 1)), world->lookup_hgt(k + koord(1, 1)),
				world->lookup_hgt(k + koord(1, 0)), world->lookup_hgt(k) };
			const sint8 water = world->get_water_hgt(k);
			const sint8 lowest_grid = std::min(std::min(grid[0], grid[1]), std::min(grid[2], grid[3]));
			sint16 corners[4];
			for(int c = 0; c < 4; c++) {
				const sint16 own = (sint16)(gr->get_hoehe() + (gr->get_grund_hang() / weight[c]) % 3);
				// A water tile takes its bed from the grid; a land tile keeps its own corners
				// except where the grid lies under both the tile and its old water.
				if(gr->is_water()) {
					corners[c] = std::min<sint16>(gr->get_hoehe(), grid[c]);
				}
				else if(gr->get_hoehe() <= lowest_grid) {
					corners[c] = own;
				}
				else {
					corners[c] = grid[c] < water ? grid[c] : own;
				}
				// No corner stays below the new surface, so a tile wholly under water becomes flat
				// at n.
				corners[c] = std::max(corners[c], n);
			}
			const sint16 base = std::min(std::min(corners[0], corners[1]), std::min(corners[2], corners[3]));
			int slope = 0;
			for(int c = 0; c < 4; c++) {
				// Corners 3, 3, 4, 5 give base 3 and slope 9 + 2 * 27 = 63. A digit cannot exceed
				// 2, so larger differences are cut.
				slope += std::min(corners[c] - base, 2) * weight[c];
			}
			gr->set_hoehe((sint8)base);
			gr->set_grund_hang((slope_t::type)slope);
			world->set_water_hgt(k, (sint8)n);
			plan->correct_water();
			world->calc_climate(k, true);
			// Looks the surface up again rather than relying on gr after correct_water().
			plan->get_kartenboden()->calc_image();
		}
	}
	world->set_dirty();
	return nullptr;
}

// The way builder's building job: the builder set up for a way, bridge or
// tunnel, and the rules of one step of its route search (slopes, owners,
// buildings, crossings, power lines and the levelling of route tiles).

#include "wegbauer.h"

#include <cstring>

#include "../boden/wege/kanal.h"
#include "../boden/wege/maglev.h"
#include "../boden/wege/monorail.h"
#include "../boden/wege/narrowgauge.h"
#include "../boden/wege/runway.h"
#include "../boden/wege/schiene.h"
#include "../boden/wege/strasse.h"
#include "../boden/monorailboden.h"
#include "../boden/wege/weg.h"
#include "../dataobj/crossing_logic.h"
#include "../dataobj/environment.h"
#include "../dataobj/scenario.h"
#include "../dataobj/settings.h"
#include "../descriptor/bridge_desc.h"
#include "../descriptor/building_desc.h"
#include "../descriptor/desc_registry.h"
#include "../descriptor/tunnel_desc.h"
#include "../descriptor/way_desc.h"
#include "../dataobj/translator.h"
#include "../kelmesg.h"
#include "../kelplan.h"
#include "../keltool_way.h"
#include "../utils/cbuffer.h"
#include "../utils/palette.h"
#include "../keltool.h"
#include "../kelmenu.h"
#include "../kelworld.h"
#include "../obj/crossing.h"
#include "../obj/gebaeude.h"
#include "../obj/leitung2.h"
#include "../utils/kelassert.h"
#include "../utils/kelrandom.h"
#include "../utils/log.h"

namespace {

// Fetches the world anew on each call. It can yield null, which check_owner allows for, while the
// rules of a step go straight to it.
karte_t *welt() { return karte_t::world; }

} // namespace


// --- the building job ---------------------------------------------------------

grund_t *way_builder_t::to_dummy = nullptr;
// Both dummies are shared by all builders: is_allowed_step creates each on first need and from
// then on just moves it and gives it a new slope. A pointer to one therefore holds its meaning
// until the next step that needs a dummy, and must not be kept.
grund_t *way_builder_t::from_dummy = nullptr;

namespace {

bool carries_way(slope_t::type s) { return (slope_t::flags[s] & (slope_t::way_ns | slope_t::way_ew)) != 0; }

// The other ground of a square at height z, if any.
grund_t *ground_at(koord k, sint16 z)
{
	const planquadrat_t *plan = welt()->access(k);
	// Null means either that the map has no such square or that the square has no ground at
	// exactly this height; callers treat both alike.
	return plan ? plan->get_boden_in_hoehe(z) : nullptr;
}

bool is_foundation(const grund_t *gr) { return gr->get_typ() == grund_t::fundament; }

const leitung_t *power_line(const grund_t *gr)
{
	return static_cast<const leitung_t *>(gr->suche_obj(obj_t::leitung));
}

// The depot kinds and the waytype they serve.
waytype_t depot_waytype(obj_t::typ t)
{
	// invalid_wt doubles as the answer "not a depot", which is how depot_on picks depots out of
	// the objects of a square.
	switch(t) {
		case obj_t::bahndepot: return track_wt;
		case obj_t::strassendepot: return road_wt;
		case obj_t::schiffdepot: return water_wt;
		case obj_t::airdepot: return air_wt;
		case obj_t::monoraildepot: return monorail_wt;
		case obj_t::tramdepot: return tram_wt;
		case obj_t::maglevdepot: return maglev_wt;
		case obj_t::narrowgaugedepot: return narrowgauge_wt;
		default: return invalid_wt;
	}
}

const obj_t *depot_on(const grund_t *gr)
{
	for(uint8 i = 0; i < gr->obj_count(); i++) {
		const obj_t *obj = gr->obj_bei(i);
		if(obj && depot_waytype(obj->get_typ()) != invalid_wt) {
			return obj;
		}
	}
	return nullptr;
}

// Corner heights of a slope: its base-3 digits.
sint16 corner_sw(uint8 s) { return s % 3; }
// Digits run sw, se, ne, nw with weights 1, 3, 9 and 27. Slope 12 is 3 + 9, so se and ne are
// raised by one and the other two corners are 0.
sint16 corner_se(uint8 s) { return (s / 3) % 3; }
sint16 corner_ne(uint8 s) { return (s / 9) % 3; }
sint16 corner_nw(uint8 s) { return s / 27; }

} // namespace


way_builder_t::way_builder_t(player_t *player_) : candidates(32), player(player_) {}


void way_builder_t::init_builder(bautyp_t wt, const way_desc_t *desc_, const tunnel_desc_t *tunnel, const bridge_desc_t *bridge)
{
	bautyp = wt;
	desc = desc_;
	bridge_desc = bridge;
	tunnel_desc = tunnel;
	// This test has to come before the player check below, which clears the tunnel description on
	// purpose: a tunnel job without a player passes here and then goes on without one.
	if((bautyp & tunnel_flag) && tunnel_desc == nullptr) {
		dbg->fatal("way_builder_t::init_builder()", "needs a tunnel description for an underground route!");
	}
	// Without a player the job gets neither bridges nor tunnels, whatever was passed in.
	if(player == nullptr) {
		bridge_desc = nullptr;
		tunnel_desc = nullptr;
	}
	dbg->message("way_builder_t::init_builder()", "setting way type to %d, desc=%s, bridge_desc=%s, tunnel_desc=%s", (int)bautyp,
		desc ? desc->get_name() : "NULL", bridge_desc ? bridge_desc->get_name() : "NULL",
		tunnel_desc ? tunnel_desc->get_name() : "NULL");
}


bool way_builder_t::check_owner(const player_t *owner, const player_t *test_player) const
{
	const player_t *pub = welt() ? welt()->get_public_player() : nullptr;
	// Passes for unowned things, for the player's own, and whenever the public player stands on
	// either side. Without a world or a public player just the first two cases remain.
	return owner == nullptr || owner == test_player || (pub && (owner == pub || test_player == pub));
}


// Both squares must slope along the axis of the step or be flat. The way description is read
// without a test, so init_builder must have set one.
bool way_builder_t::check_slope(const grund_t *from, const grund_t *to) const
{
	const koord zv = to->get_pos().get_2d() - from->get_pos().get_2d();
	const slope_t::type a = from->get_weg_hang();
	const slope_t::type b = to->get_weg_hang();
	// Straight single slopes are 4, 12, 28 and 36, and each leaves 4 in the low three bits. Their
	// doubles 8, 24, 56 and 72 are multiples of 8 and leave 0, so they are refused for a way that
	// cannot climb them.
	if(!desc->has_double_slopes()) {
		// A single slope has a corner raised by one: a low base-3 digit set.
		if((a != slope_t::flat && (a & 7) == 0) || (b != slope_t::flat && (b & 7) == 0)) {
			return false;
		}
	}
	if(from == to) {
		return carries_way(a);
	}
	// doppelr widens a direction to both directions of its axis, so a slope going up and one going
	// down along the step compare equal.
	const ribi_t::ribi axis = ribi_t::doppelr[ribi_type(zv)];
	if(a != slope_t::flat && ribi_t::doppelr[ribi_type(a)] != axis) {
		return false;
	}
	if(b != slope_t::flat && ribi_t::doppelr[ribi_type(b)] != axis) {
		return false;
	}
	return true;
}


// `dir` points from gr towards the other square of the step, so is_allowed_step passes zv for the
// start and -zv for the target. A zero direction, from a step onto the same square, asks nothing.
bool way_builder_t::check_building(const grund_t *gr, koord dir) const
{
	if(dir == koord(0, 0)) {
		return true;
	}
	const uint8 way_count = gr->has_two_ways() ? 2 : (gr->hat_wege() ? 1 : 0);
	// Ways are counted among the objects of a square, so equal counts mean that nothing but ways
	// stands here and the search for buildings can be skipped.
	if(gr->obj_count() == way_count) {
		return true;
	}
	const gebaeude_t *gb = static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude));
	if(gb == nullptr) {
		const obj_t *depot = depot_on(gr);
		if(depot == nullptr) {
			return true;
		}
		if(depot_waytype(depot->get_typ()) != (waytype_t)(bautyp & bautyp_mask)) {
			return false;
		}
		// Depots do not carry a building tile yet: the waytype decides.
		return true;
	}
	const building_tile_desc_t *tile = gb->get_tile();
	if(tile == nullptr) {
		return true;
	}
	const uint8 layouts = tile->get_desc()->get_all_layouts();
	const uint8 layout = tile->get_layout();
	const ribi_t::ribi r = ribi_type(dir);
	// An odd number of layouts, such as 1, refuses an approach from any side.
	if(layouts & 1) {
		return false;
	}
	// With four layouts the building opens to one side, and the step must use exactly that side.
	if(layouts == 4) {
		return r == ribi_t::layout_to_ribi[layout & 3];
	}
	// Otherwise the lowest layout bit selects an axis, and both of its ends are accepted: adding
	// the step's direction to the axis must still give a straight line.
	return ribi_t::is_straight(r | ribi_t::doppelr[ribi_t::layout_to_ribi[layout & 1]]);
}


bool way_builder_t::check_powerline(koord zv, const grund_t *gr) const
{
	if(zv == koord(0, 0)) {
		return true;
	}
	if(const leitung_t *lt = power_line(gr)) {
		const ribi_t::ribi d = lt->get_ribi();
		const ribi_t::ribi r = ribi_type(zv);
		// A way may pass under a line just at a right angle, where the line runs through straight
		// and does not end. For a north-south line, a step east shares no direction with it and
		// passes; a step north does not.
		return ribi_t::is_straight(d) && !ribi_t::is_single(d) && ribi_t::is_straight(r) && (d & r) == 0 && !gr->ist_tunnel();
	}
	// Without a line on the square, a pumpe or senke still blocks the way.
	return gr->suche_obj(obj_t::pumpe) == nullptr && gr->suche_obj(obj_t::senke) == nullptr;
}


bool way_builder_t::check_crossing(koord zv, const grund_t *gr, waytype_t wt, const player_t *test_player) const
{
	// Trams run on track, so a tram job looks for track_wt as its own way; `wt` keeps the
	// difference for the road case below.
	const waytype_t own = wt == tram_wt ? track_wt : wt;
	if(!gr->hat_wege()) {
		return true;
	}
	// A square holds at most two ways: when both places are taken by others, ours cannot be added.
	if(gr->has_two_ways() && gr->get_weg(own) == nullptr) {
		return false;
	}
	const weg_t *w = gr->get_weg(any_wt);
	// From here on w is to be the other way, and k tells the place of ours: 1 if it is or would
	// become the second way, 0 if it is the first. The crossing test below depends on this
	// pairing.
	uint8 k = 1;
	if(w->get_waytype() == own) {
		if(!gr->has_two_ways()) {
			return true;
		}
		w = static_cast<const weg_t *>(gr->obj_bei(1));
		k = 0;
	}
	// Road and tram track share a square in any direction, so both pairings return before the
	// tests of owner and angle.
	if(own == road_wt && w->get_waytype() == track_wt && w->get_desc()->get_styp() == type_tram) {
		return true;
	}
	if(wt == tram_wt && w->get_waytype() == road_wt) {
		return true;
	}
	if(!check_owner(w->get_owner(), test_player)) {
		return false;
	}
	const ribi_t::ribi r = ribi_type(zv);
	if(const crossing_t *cr = static_cast<const crossing_t *>(gr->suche_obj(obj_t::crossing))) {
		const uint8 n = cr->is_way2_ns() ? 1 : 0;
		const uint8 f = ribi_t::flags[r];
		// The step must follow the direction in which the existing crossing carries our way. If
		// way 2 runs north-south (n = 1) and ours is the second (k = 1), the step must be
		// north-south; if ours is the first (k = 0), it must be east-west.
		return (n == k && (f & ribi_t::straight_ns)) || (n != k && (f & ribi_t::straight_ew));
	}
	if((bautyp & (tunnel_flag | elevated_flag)) || gr->ist_tunnel() || gr->get_typ() == grund_t::monorailboden) {
		return false;
	}
	// A new crossing needs a crossing kind for this pair of waytypes in the current timeline
	// month.
	if(crossing_logic_t::get_crossing(own, w->get_waytype(), 0, 0, karte_t::world_timeline_month()) == nullptr) {
		return false;
	}
	const ribi_t::ribi d = w->get_ribi_unmasked();
	// The other way must run straight through and not end here, and the step must cut it at a
	// right angle.
	return ribi_t::is_straight(d) && !ribi_t::is_single(d) && ribi_t::is_straight(r) && (d & r) == 0;
}


namespace {

// Halving that rounds down also for negative heights.
sint32 half(sint32 v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

} // namespace


// Works out whether the edge shared by two neighbouring squares can be set to one height, and
// which slopes result. It changes no ground. With new_from_slope null it answers just whether
// levelling is possible; otherwise both pointers are needed. Callers preset the results, as they
// are written for the four straight steps alone.
bool way_builder_t::check_terraforming(const grund_t *from, const grund_t *to, uint8 *new_from_slope, uint8 *new_to_slope) const
{
	karte_t *w = welt();
	const uint8 a = from->get_weg_hang();
	const uint8 b = to->get_weg_hang();
	const sint16 hf = from->get_hoehe();
	const sint16 ht = to->get_hoehe();
	const koord kf = from->get_pos().get_2d();
	const koord kt = to->get_pos().get_2d();

	// Only inland slopes are levelled.
	const bool from_inland = a != slope_t::flat && hf != w->get_water_hgt(kf);
	const bool to_inland = b != slope_t::flat && ht != w->get_water_hgt(kt);
	if(!from_inland && !to_inland) {
		return false;
	}
	const sint16 dh = ht > hf ? ht - hf : hf - ht;
	// Corners rise by at most 2 above their square, so a height difference of 2 is the most that
	// the slopes computed below can bridge.
	if(dh > (desc->has_double_slopes() ? 2 : 1)) {
		return false;
	}
	if(dh == 2 && (ground_at(kf, hf - 2) || ground_at(kf, hf + 2) || ground_at(kt, ht - 2) || ground_at(kt, ht + 2))) {
		return false;
	}
	// Another ground directly above or below either square would collide with the changed slope.
	// The same holds two levels away when the squares differ by 2, which the test before this one
	// covers.
	if(ground_at(kf, hf - 1) || ground_at(kf, hf + 1) || ground_at(kt, ht - 1) || ground_at(kt, ht + 1)) {
		return false;
	}
	if(new_from_slope == nullptr) {
		return true;
	}
	KEL_ASSERT(new_to_slope != nullptr, "new_to_slope");

	const koord zv = kt - kf;
	// Doubled heights of the far edge of from (F), its near edge (N) and the
	// far edge of to (T).
	sint32 F = 2 * hf, N = 2 * hf, T = 2 * ht;
	// The sum of an edge's two corner heights is twice its mean height, which is why the base
	// heights are doubled too: half levels survive until the final halving.
	if(zv == koord(0, -1)) {
		F += corner_sw(a) + corner_se(a);
		N += corner_nw(a) + corner_ne(a);
		T += corner_nw(b) + corner_ne(b);
	}
	else if(zv == koord(1, 0)) {
		F += corner_sw(a) + corner_nw(a);
		N += corner_se(a) + corner_ne(a);
		T += corner_se(b) + corner_ne(b);
	}
	else if(zv == koord(0, 1)) {
		F += corner_nw(a) + corner_ne(a);
		N += corner_sw(a) + corner_se(a);
		T += corner_sw(b) + corner_se(b);
	}
	else if(zv == koord(-1, 0)) {
		F += corner_se(a) + corner_ne(a);
		N += corner_sw(a) + corner_nw(a);
		T += corner_sw(b) + corner_nw(b);
	}
	// Choice of the shared edge: if both outer edges are equally high, it joins them level.
	// Otherwise, if the target's slope cannot carry a way, it goes midway between them; T + F is
	// four times that mean, so one halving gives the doubled height.
	if(T == F) {
		N = F;
	}
	else if(!carries_way(b)) {
		N = half(T + F);
	}
	// Caps the edge at two levels above the start square, the most its corner digits can express.
	if(hf + 2 < half(N)) {
		N = 2 * (hf + 2);
	}
	// K is the doubled edge height after fitting it to the target as well. The branches keep it at
	// or above both base heights and at most two levels above either, given the height limit
	// tested above. So uf and ut stay within 0 to 2 and cannot carry over into another corner's
	// digit.
	sint32 K = 2 * ht;
	if(ht + 2 < half(N)) {
		K = ht + 2 < hf ? 2 * hf : 2 * (ht + 2);
	}
	else if(half(N) < hf) {
		if(hf >= ht) {
			K = 2 * hf;
		}
	}
	else if(half(N) >= ht) {
		K = N;
	}
	// Two squares of slope 12 at height 0, stepping north: F, N and T are all 1, so K is 1 and H
	// is half(1) = 0. Then uf = ut = 0, the start becomes 3 and the target 9: the shared edge
	// drops to 0 while the outer corners keep their heights.
	const sint32 H = half(K);
	const sint32 uf = H - hf;
	const sint32 ut = H - ht;
	// The factor raises both corners of the shared edge at once: 36 = 9 + 27 for ne and nw, 4 = 1
	// + 3 for sw and se, 12 = 3 + 9 for se and ne, 28 = 1 + 27 for sw and nw. The other two
	// corners are copied from the old slope.
	if(zv == koord(0, -1)) {
		*new_from_slope = (uint8)(36 * uf + 3 * corner_se(a) + corner_sw(a));
		*new_to_slope = (uint8)(4 * ut + 9 * corner_ne(b) + 27 * corner_nw(b));
	}
	else if(zv == koord(1, 0)) {
		*new_from_slope = (uint8)(12 * uf + 27 * corner_nw(a) + corner_sw(a));
		*new_to_slope = (uint8)(28 * ut + 3 * corner_se(b) + 9 * corner_ne(b));
	}
	else if(zv == koord(0, 1)) {
		*new_from_slope = (uint8)(4 * uf + 9 * corner_ne(a) + 27 * corner_nw(a));
		*new_to_slope = (uint8)(36 * ut + corner_sw(b) + 3 * corner_se(b));
	}
	else if(zv == koord(-1, 0)) {
		*new_from_slope = (uint8)(28 * uf + 3 * corner_se(a) + 9 * corner_ne(a));
		*new_to_slope = (uint8)(12 * ut + corner_sw(b) + 27 * corner_nw(b));
	}
	return true;
}


// Tests run from the general to those of the kind of way, and the first failure ends the step.
// *costs is written just when the step is allowed, so callers must not read it after false. from
// == to asks whether a route may stand on a square at all; zv is then zero and the direction
// checks let it pass.
bool way_builder_t::is_allowed_step(const grund_t *from, const grund_t *to, sint32 *costs, bool on_upper_level) const
{
	karte_t *w = welt();
	const settings_t &s = w->get_settings();
	const koord zv = to->get_pos().get_2d() - from->get_pos().get_2d();
	const bautyp_t kind = bautyp & bautyp_mask;

	// Runways and taxiways lie flat and meet no other way.
	if(bautyp == luft) {
		if(from->get_grund_hang() != slope_t::flat || to->get_grund_hang() != slope_t::flat) {
			return false;
		}
		if((from->hat_wege() && !from->hat_weg(air_wt)) || (to->hat_wege() && !to->hat_weg(air_wt))) {
			return false;
		}
	}

	bool to_levelled = false;
	if(from == to) {
		if((bautyp & tunnel_flag) && !carries_way(from->get_weg_hang())) {
			return false;
		}
	}
	else {
		const ribi_t::ribi axis = ribi_t::doppelr[ribi_type(zv)];
		const slope_t::type sf = from->get_weg_hang();
		const slope_t::type st = to->get_weg_hang();
		const bool fits = (sf == slope_t::flat || ribi_t::doppelr[ribi_type(sf)] == axis)
			&& (st == slope_t::flat || ribi_t::doppelr[ribi_type(st)] == axis);
		// Slopes across the step are accepted just when the job may terraform, both squares are
		// natural ground and check_terraforming finds a solution. The new slopes serve the
		// decision here and are not applied to the map.
		if(!fits) {
			uint8 new_from = from->get_grund_hang();
			uint8 new_to = to->get_grund_hang();
			if(!(bautyp & terraform_flag) || !from->ist_natur() || !to->ist_natur()
				|| !check_terraforming(from, to, &new_from, &new_to)) {
				return false;
			}
			// A target that will end up flat must not be charged for the slope it still has.
			to_levelled = new_to == slope_t::flat;
		}
	}

	// A scenario answers with a message when it forbids the work, so null means allowed.
	if(scenario_t *scen = w->get_scenario()) {
		const uint16 tool_id = (bautyp & tunnel_flag) ? (TOOL_BUILD_TUNNEL | GENERAL_TOOL) : (TOOL_BUILD_WAY | GENERAL_TOOL);
		if(scen->is_work_allowed_here(player, tool_id, (sint16)kind, to->get_pos()) != nullptr) {
			return false;
		}
	}

	const sint8 clearance = s.get_way_height_clearance();
	if(bautyp & elevated_flag) {
		const waytype_t wt = desc->get_waytype();
		auto is_own_deck = [&](const grund_t *gr) {
			const weg_t *way = gr->get_weg(any_wt);
			return gr->get_typ() == grund_t::monorailboden && way && way->get_waytype() == wt
				&& check_owner(way->get_owner(), player);
		};
		// On the upper level both squares already are decks, and they must carry this waytype and
		// belong to a permitted owner. Otherwise the squares are the ground below, and the decks
		// above them are looked up or imitated.
		if(on_upper_level) {
			if(!is_own_deck(to) || !is_own_deck(from)) {
				return false;
			}
		}
		else {
			const koord kt = to->get_pos().get_2d();
			if(to->hat_weg(air_wt) || w->lookup_hgt(kt) < w->get_water_hgt(kt) || !check_powerline(zv, to)) {
				return false;
			}
			if(!(to->ist_karten_boden() || to->get_typ() == grund_t::monorailboden) || to->ist_bruecke() || to->ist_tunnel()) {
				return false;
			}
			if(const gebaeude_t *gb = static_cast<const gebaeude_t *>(to->suche_obj(obj_t::gebaeude))) {
				if(!check_owner(gb->get_owner(), player)) {
					return false;
				}
				if(gb->get_tile() && gb->get_tile()->get_background(0, 1, 0) != NO_IMAGE) {
					return false;
				}
			}
			else if(const obj_t *depot = depot_on(to)) {
				if(!check_owner(depot->get_owner(), player)) {
					return false;
				}
			}
			// With a clearance of two levels, a ground halfway up would lie between the square and
			// the deck.
			if(clearance == 2 && ground_at(kt, to->get_hoehe() + 1)) {
				return false;
			}
			const koord3d upper_to_pos(kt, (sint8)(to->get_hoehe() + clearance));
			const grund_t *upper_to = ground_at(kt, upper_to_pos.z);
			if(upper_to) {
				if(upper_to->hat_wege()) {
					if(!is_own_deck(upper_to)) {
						return false;
					}
				}
				else if(power_line(upper_to)) {
					return false;
				}
			}
			else {
				// Where no deck exists yet, a dummy with the slope of the ground below stands in,
				// so that the remaining tests can treat both cases alike.
				if(to_dummy == nullptr) {
					to_dummy = new monorailboden_t(upper_to_pos, slope_t::flat);
				}
				to_dummy->set_pos(upper_to_pos);
				to_dummy->set_grund_hang(to->get_grund_hang());
				upper_to = to_dummy;
			}
			const koord kf = from->get_pos().get_2d();
			const koord3d upper_from_pos(kf, (sint8)(from->get_hoehe() + env_t::pak_height_conversion_factor));
			const grund_t *upper_from = ground_at(kf, upper_from_pos.z);
			if(upper_from == nullptr) {
				if(from_dummy == nullptr) {
					from_dummy = new monorailboden_t(upper_from_pos, slope_t::flat);
				}
				from_dummy->set_pos(upper_from_pos);
				from_dummy->set_grund_hang(from->get_grund_hang());
				upper_from = from_dummy;
			}
			// A step onto the same square stays one ground.
			if(from == to) {
				// Later tests compare the two pointers to recognise a step onto the same square;
				// two separate grounds for start and target would break that.
				upper_from = upper_to;
			}
			// From here on from and to mean the decks: buildings, crossings, power lines and costs
			// are judged up there and no longer on the ground below.
			to = upper_to;
			from = upper_from;
		}
	}

	// With a clearance of two levels, the grounds one level below and above are too close. Below,
	// a power line blocks any job, and a way with a top speed above 0 blocks all but power lines.
	// Above, a ground with ways blocks power lines and ways with a top speed, and a tunnel job
	// tolerates no ground at all.
	if(clearance == 2) {
		const koord kt = to->get_pos().get_2d();
		if(const grund_t *below = ground_at(kt, to->get_hoehe() - 1)) {
			const weg_t *way = below->get_weg(any_wt);
			if((kind != leitung && way && way->get_desc()->get_topspeed() > 0) || power_line(below)) {
				return false;
			}
		}
		if(const grund_t *above = ground_at(kt, to->get_hoehe() + 1)) {
			if(above->hat_wege() && (desc->get_topspeed() > 0 || kind == leitung)) {
				return false;
			}
			if(bautyp & tunnel_flag) {
				return false;
			}
		}
	}

	if(!check_building(from, zv) || !check_building(to, -zv)) {
		return false;
	}

	// On a bridge the directions of way and power line are taken together and must form a straight
	// line, so nothing branches off there.
	auto straight_on_bridge = [](const grund_t *gr) {
		ribi_t::ribi r = ribi_t::none;
		if(const weg_t *way = gr->get_weg(any_wt)) {
			r |= way->get_ribi_unmasked();
		}
		if(const leitung_t *lt = power_line(gr)) {
			r |= lt->get_ribi();
		}
		return ribi_t::is_straight(r);
	};
	if((to->ist_bruecke() && !straight_on_bridge(to)) || (from->ist_bruecke() && !straight_on_bridge(from))) {
		return false;
	}

	// A tunnel square joins a square outside the tunnel just where it is itself the map's surface
	// ground, as at a portal. The test is made in both directions.
	if(from->ist_tunnel() && !to->ist_tunnel() && !from->ist_karten_boden()) {
		return false;
	}
	if(to->ist_tunnel() && !from->ist_tunnel() && !to->ist_karten_boden()) {
		return false;
	}

	if(from != to && kind != leitung) {
		// A river has a kind of its own that is no waytype, so it is checked as water; the other
		// kinds convert directly.
		const waytype_t wt = kind == river_bautyp ? water_wt : (waytype_t)kind;
		if(!check_crossing(zv, to, wt, player) || !check_crossing(-zv, from, wt, player)) {
			return false;
		}
	}
	// Power lines skip this test and have their own rule for meeting ways and other lines in their
	// case below.
	if(kind != leitung) {
		if(!check_powerline(zv, to) || !check_powerline(-zv, from)) {
			return false;
		}
	}

	const bool sloped = to->get_weg_hang() != slope_t::flat && !to_levelled;
	// The way on the target does not follow the slope of its ground. The cases using this demand
	// an existing way there and a step that does not bend it.
	const bool differs = to->get_weg_hang() != to->get_grund_hang();
	const ribi_t::ribi step = ribi_type(zv);
	auto bends = [step](ribi_t::ribi way_dirs) {
		const ribi_t::ribi r = step | way_dirs;
		return r != ribi_t::none && !ribi_t::is_straight(r);
	};

	switch(kind) {
		case strasse: {
			const weg_t *road = to->get_weg(road_wt);
			if((!road && is_foundation(to)) || to->is_water()) {
				return false;
			}
			if(differs && (!road || bends(road->get_ribi_unmasked()))) {
				return false;
			}
			*costs = road ? 0 : s.get_way_straight();
			// A square shared with another way costs 4 more. A new road over a track on a slope
			// thus costs get_way_straight() + 4 + get_way_slope(), while an existing road without
			// a second way costs 0 on the flat, which draws routes onto it.
			if((road && to->has_two_ways()) || (!road && to->hat_wege())) {
				*costs += 4;
			}
			if(sloped) {
				*costs += s.get_way_slope();
			}
			break;
		}

		case wasser: {
			const bool canal = to->hat_weg(water_wt);
			if(!canal && is_foundation(to)) {
				return false;
			}
			*costs = (to->is_water() || canal) ? s.get_way_straight() : s.get_way_leaving_road();
			if(sloped) {
				*costs += 2 * s.get_way_slope();
			}
			break;
		}

		case schiene_tram: {
			const weg_t *track = to->get_weg(track_wt);
			if(track) {
				if(!check_owner(track->get_owner(), player)) {
					return false;
				}
			}
			else if(is_foundation(to) || to->is_water()) {
				return false;
			}
			if(from != to) {
				// In a tunnel a tram may use just the directions that the road or track there
				// already has, or the axis of the ground's slope. Start and target are both
				// tested, each from its own side.
				auto tunnel_dirs = [](const grund_t *gr) {
					return (ribi_t::ribi)(gr->get_weg_ribi_unmasked(road_wt) | gr->get_weg_ribi_unmasked(track_wt)
						| ribi_t::doppelr[ribi_type(gr->get_grund_hang())]);
				};
				if(from->ist_tunnel() && (tunnel_dirs(from) & step) != step) {
					return false;
				}
				const ribi_t::ribi back = ribi_type(-zv);
				if(to->ist_tunnel() && (tunnel_dirs(to) & back) != back) {
					return false;
				}
			}
			*costs = s.get_way_straight();
			if(!track) {
				*costs += 1;
			}
			// Roads are allowed but dear: new track on a flat road costs twice get_way_straight()
			// plus 1, existing track off the road get_way_straight() alone.
			if(to->hat_weg(road_wt)) {
				*costs += s.get_way_straight();
			}
			if(sloped) {
				*costs += s.get_way_slope();
			}
			break;
		}

		case luft: {
			const weg_t *air = to->get_weg(air_wt);
			// A way that is no runway itself may not be joined to a runway square with a single
			// direction, that is, to the runway's end.
			if(air && air->get_desc()->get_styp() == type_runway && desc->get_styp() != type_runway
				&& ribi_t::is_single(air->get_ribi_unmasked())) {
				return false;
			}
			if(to->is_water() || (to->hat_wege() && !air) || power_line(to) || is_foundation(to)) {
				return false;
			}
			*costs = s.get_way_straight();
			break;
		}

		case river_bautyp: {
			if(to->is_water()) {
				*costs = 1;
				break;
			}
			// A river does not step up to a higher square, and shares its square with no way but
			// water.
			if(from->get_hoehe() < to->get_hoehe() || (to->hat_wege() && !to->hat_weg(water_wt))) {
				return false;
			}
			*costs = to->hat_weg(water_wt) ? 10 : 10 + (sint32)kelrand((uint32)s.get_way_90_curve());
			// Water costs 1 and an existing river 10, so routes tend to join them. New squares add
			// a random amount, which lets the course wander; each such test draws from kelrand and
			// so shifts the numbers that later callers get.
			if(sloped) {
				*costs += 10 * s.get_way_slope();
			}
			break;
		}

		case leitung: {
			if(to->is_water() || to->hat_weg(air_wt) || (to->ist_tunnel() && to->hat_wege())) {
				return false;
			}
			// Ways come first among the objects of a square, so indices 0 and 1 reach them. Each
			// must run straight through and be crossed at a right angle.
			for(uint8 i = 0; i < (to->has_two_ways() ? 2 : (to->hat_wege() ? 1 : 0)); i++) {
				const weg_t *way = static_cast<const weg_t *>(to->obj_bei(i));
				const ribi_t::ribi d = way->get_ribi_unmasked();
				if(!ribi_t::is_straight(d) || ribi_t::is_single(d) || !ribi_t::is_straight(step) || (d & step)) {
					return false;
				}
			}
			const leitung_t *lt = power_line(to);
			if(lt && !check_owner(player, lt->get_owner())) {
				return false;
			}
			// Outside tunnels a line needs free space one level above, and stands on a foundation
			// just where a field is.
			if(!to->ist_tunnel()
				&& ((is_foundation(to) && to->suche_obj(obj_t::field) == nullptr)
					|| ground_at(to->get_pos().get_2d(), to->get_hoehe() + 1))) {
				return false;
			}
			*costs = s.get_way_straight();
			// An existing line is the cheapest path; a new one costs get_way_double_curve() more,
			// and a further 8 where it passes over a way.
			if(!lt) {
				*costs += s.get_way_double_curve();
				if(to->hat_wege()) {
					*costs += 8;
				}
			}
			break;
		}

		default: {
			const weg_t *way = to->get_weg(desc->get_waytype());
			// With ai_flag the job takes new ground alone: a way of this type, a foundation, a
			// stop or water refuses the square, whoever owns it.
			if(bautyp & ai_flag) {
				if(way || is_foundation(to) || to->is_halt() || to->is_water()) {
					return false;
				}
			}
			else if(way) {
				if(!check_owner(way->get_owner(), player)) {
					return false;
				}
			}
			else if(is_foundation(to) || to->is_water()) {
				return false;
			}
			if(differs && (!way || bends(way->get_ribi_unmasked()))) {
				return false;
			}
			*costs = s.get_way_straight();
			// The extra 1 for a new way makes the search prefer existing track between routes of
			// equal length.
			if(!way) {
				*costs += 1;
			}
			if((way && to->has_two_ways()) || (!way && to->hat_wege())) {
				*costs += 4;
			}
			if(sloped) {
				*costs += s.get_way_slope();
			}
			break;
		}
	}
	return true;
}


// The search for a river's course follows existing water ways: a square without any water
// direction ends it.
bool fluss_fahrer_t::check_next_tile(const grund_t *gr) const { return gr->get_weg_ribi_unmasked(water_wt) != ribi_t::none; }

ribi_t::ribi fluss_fahrer_t::get_ribi(const grund_t *gr) const { return gr->get_weg_ribi_unmasked(water_wt); }

bool fluss_fahrer_t::is_target(const grund_t *gr, const grund_t *) const
{
	// Reached at the first flat square of open water; the second ground passed in plays no part.
	// Sloped water squares do not count.
	return gr->is_water() && gr->get_grund_hang() == slope_t::flat;
}

// Placing signs and signals, one at a time or along a dragged route, and
// turning buildings. A sign is placed only where it fits the way's
// directions.

#include "keltool_roadsign.h"

#include <cstdio>
#include <cstdlib>

#include "kelworld.h"
#include "keltool_station.h"
#include "keltool_wayobj.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/route.h"
#include "descriptor/building_desc.h"
#include "descriptor/roadsign_desc.h"
#include "descriptor/way_desc.h"
#include "display/kelgraph_draw.h"
#include "display/kelgraph_text.h"
#include "ifc/window_services.h"
#include "network/memory_rw.h"
#include "obj/gebaeude.h"
#include "obj/roadsign.h"
#include "obj/signal.h"
#include "obj/zeiger.h"
#include "player/kelplay.h"
#include "utils/log.h"
#include "utils/palette.h"

namespace {

// Null while no world exists; ground_at, draw_after and check_pos_intern test for that before they
// use the result.
karte_t *welt() { return karte_t::world; }

grund_t *ground_at(const koord3d &pos)
{
	karte_t *w = welt();
	return w ? w->lookup(pos) : nullptr;
}

const char *const NO_SIGNAL_HERE = "Hier kann kein\nSignal aufge-\nstellt werden!\n";
const char *const NOT_OWNER = "Das Feld gehoert\neinem anderen Spieler\n";

// The signal kinds, the kinds that need a way with exactly two directions,
// and the kinds whose direction follows a drag's route.
constexpr uint16 SIGNAL_KINDS = roadsign_desc_t::SIGN_SIGNAL | roadsign_desc_t::SIGN_PRE_SIGNAL
	| roadsign_desc_t::SIGN_LONGBLOCK_SIGNAL | roadsign_desc_t::SIGN_PRIORITY_SIGNAL;
// Long block signals are in SIGNAL_KINDS but not here, so fits_way lets one with at most four
// images stand on a tile with a single direction. The three-way tiles that this would also admit
// are refused for every signal kind by check_pos_intern.
constexpr uint16 TWO_WAY_KINDS = roadsign_desc_t::ONE_WAY | roadsign_desc_t::SIGN_SIGNAL
	| roadsign_desc_t::SIGN_PRE_SIGNAL | roadsign_desc_t::SIGN_PRIORITY_SIGNAL;
constexpr uint16 DIRECTIONAL_KINDS = roadsign_desc_t::ONE_WAY | roadsign_desc_t::CHOOSE_SIGN
	| roadsign_desc_t::SIGN_SIGNAL | roadsign_desc_t::SIGN_PRE_SIGNAL | roadsign_desc_t::SIGN_LONGBLOCK_SIGNAL
	| roadsign_desc_t::SIGN_PRIORITY_SIGNAL;

// Images beyond the fourth make fits_way accept the sign on tiles with the threeway flag.
bool is_multi_image(const roadsign_desc_t *d) { return d->get_count() > 4; }

// The way a sign of the waytype stands on: a tram sign on a track, a sign
// for any waytype on the first way.
weg_t *sign_way(const grund_t *gr, waytype_t wt)
{
	// Callers pass the result of ground_at straight in and test only the way, so a missing ground
	// has to come out as a missing way.
	if(!gr) {
		return nullptr;
	}
	return gr->get_weg(wt == tram_wt ? track_wt : wt);
}

// The signal on the ground, else the road sign; null without either.
roadsign_t *existing_sign(const grund_t *gr)
{
	if(obj_t *s = gr->suche_obj(obj_t::signal)) {
		return static_cast<roadsign_t *>(s);
	}
	return static_cast<roadsign_t *>(gr->suche_obj(obj_t::roadsign));
}

// Whether a sign of the flags and image count fits the way's directions.
bool fits_way(uint16 flags, bool multi_image, ribi_t::ribi dirs)
{
	const uint8 f = ribi_t::flags[dirs & ribi_t::all];
	// A choose sign with four images passes here on any way. With more than four images and no
	// two-way flag, a sign falls through to the last test and fits only a threeway tile, not a
	// plain straight.
	if((flags & TWO_WAY_KINDS) == 0 && !multi_image) {
		return true;
	}
	if((flags & TWO_WAY_KINDS) != 0 && (f & ribi_t::twoway)) {
		return true;
	}
	return multi_image && (f & ribi_t::threeway);
}

// The first of the directions in the order north, south, east, west.
ribi_t::ribi first_dir(ribi_t::ribi dirs)
{
	for(ribi_t::ribi d : ribi_t::nsew) {
		if(dirs & d) {
			return d;
		}
	}
	return ribi_t::none;
}

// A signal's next direction: both ways, then each single direction of the
// way in the order north, south, east, west, then both ways again.
ribi_t::ribi next_signal_dir(ribi_t::ribi current, ribi_t::ribi way_dirs)
{
	// On a north-south way the cycle is both, north, south, both. A signal showing both is not
	// single, so it gets north. A direction the way no longer has also starts over. On a dead end,
	// the first direction equals the whole way and there is nothing to cycle through.
	if(!ribi_t::is_single(current) || (current & way_dirs) == 0) {
		const ribi_t::ribi first = first_dir(way_dirs);
		return first != ribi_t::none && first != way_dirs ? first : way_dirs;
	}
	bool passed = false;
	for(ribi_t::ribi d : ribi_t::nsew) {
		if(passed && (way_dirs & d)) {
			return d;
		}
		// Set after the test above, so the current direction itself is never returned, only one
		// later in the order.
		passed |= d == current;
	}
	return way_dirs;
}

// The pointer dangles afterwards; do_work therefore lets place_sign_intern search the ground again
// instead of reusing it.
void delete_sign(roadsign_t *sign, player_t *player)
{
	sign->cleanup(player);
	delete sign;
}

// The signal (or road sign) on the ground when the company may take it
// away, else null.
roadsign_t *deletable_sign(const grund_t *gr, player_t *player)
{
	roadsign_t *s = existing_sign(gr);
	// is_deletable answers with a refusal text, so null means the company may remove the sign.
	return s && s->is_deletable(player) == nullptr ? s : nullptr;
}

} // namespace


// Sets desc from the name in default_param. Without a parameter desc becomes null, which makes
// init fail and check_pos_intern and do_work refuse.
void tool_build_roadsign_t::find_desc()
{
	desc = default_param ? roadsign_t::desc_table.get(default_param) : nullptr;
}


void tool_build_roadsign_t::rdwr_custom_data(memory_rw_t *packet)
{
	// Base data first, then spacing, remove and replace: reading and writing share this sequence,
	// so a change of order or type changes the packet format. Only the current options travel, not
	// the table of all companies.
	two_click_tool_t::rdwr_custom_data(packet);
	uint8 s = current.spacing;
	bool remove = current.remove_intermediate;
	bool replace = current.replace_other;
	packet->rdwr_byte(s);
	packet->rdwr_bool(remove);
	packet->rdwr_bool(replace);
	if(packet->is_loading()) {
		// A spacing outside what the window offers would put a sign on every
		// tile (0) or never; keep it in range on every instance alike.
		current.spacing = s < MIN_SPACING ? MIN_SPACING : (s > MAX_SPACING ? MAX_SPACING : s);
		current.remove_intermediate = remove;
		current.replace_other = replace;
	}
}


void tool_build_roadsign_t::draw_after(scr_coord pos, bool dirty) const
{
	if(icon == NO_IMAGE || !is_selected()) {
		return;
	}
	const karte_t *w = welt();
	const uint8 player_nr = w ? (uint8)w->get_active_player_nr() : 0;
	char text[8];
	// Shows the stored spacing of the active company, or of entry 0 when its number is out of
	// range. A uint8 has at most three digits, so the text fits the buffer.
	snprintf(text, sizeof(text), "%i", (int)signal[player_nr < MAX_PLAYER_COUNT ? player_nr : 0].spacing);
	draw_icon_with_text(pos, dirty, text, specialcolormap_all_day[171]);
}


const char *tool_build_roadsign_t::get_tooltip(const player_t *) const
{
	// The method is const and cannot call find_desc, so before init has set desc it looks the name
	// up for this call only.
	const roadsign_desc_t *d = desc ? desc : (default_param ? roadsign_t::desc_table.get(default_param) : nullptr);
	if(!d) {
		return nullptr;
	}
	return tooltip_with_price(d->get_name(), -(sint64)d->get_price());
}


bool tool_build_roadsign_t::init(player_t *player)
{
	find_desc();
	// Starts from the company's stored options; without a valid company the previous current
	// values stay.
	if(player && player->get_player_nr() < MAX_PLAYER_COUNT) {
		current = signal[player->get_player_nr()];
	}
	directions.clear();
	// The base init stands on the left of the && so that it runs even when desc is null.
	const bool ok = two_click_tool_t::init(player) && desc != nullptr;
	// the signal spacing window, chosen here with ctrl held
	if(ok && (flags & TOOL_FLAG_LOCAL) && !(flags & TOOL_FLAG_SCRIPT) && (flags & TOOL_FLAG_CTRL)) {
		window_services().open_signal_spacing(player, this);
	}
	return ok;
}


bool tool_build_roadsign_t::exit(player_t *player)
{
	window_services().close_windows_of(this);
	directions.clear();
	// The window just closed is not opened again.
	const uint8 held = flags;
	// init opens the spacing window when ctrl is set, so the bit is hidden during the call. The
	// saved flags are put back afterwards, which also discards any change init made to them.
	flags &= (uint8)~TOOL_FLAG_CTRL;
	const bool ok = init(player);
	flags = held;
	return ok;
}


waytype_t tool_build_roadsign_t::get_waytype() const
{
	const roadsign_desc_t *d = desc ? desc : (default_param ? roadsign_t::desc_table.get(default_param) : nullptr);
	return d ? d->get_waytype() : invalid_wt;
}


// Values are stored as given; the limits MIN_SPACING and MAX_SPACING are applied when
// rdwr_custom_data loads a packet. Without a valid company nothing changes.
void tool_build_roadsign_t::set_values(player_t *player, uint8 spacing, bool remove, bool replace)
{
	if(!player || player->get_player_nr() >= MAX_PLAYER_COUNT) {
		return;
	}
	signal_info &entry = signal[player->get_player_nr()];
	entry.spacing = spacing;
	entry.remove_intermediate = remove;
	entry.replace_other = replace;
	// Marking, placing and the packet read current, not the table, so a new choice takes effect
	// only through this copy.
	current = entry;
}


void tool_build_roadsign_t::get_values(player_t *player, uint8 &spacing, bool &remove, bool &replace) const
{
	const signal_info &entry = signal[player && player->get_player_nr() < MAX_PLAYER_COUNT ? player->get_player_nr() : 0];
	spacing = entry.spacing;
	remove = entry.remove_intermediate;
	replace = entry.replace_other;
}


uint8 tool_build_roadsign_t::is_valid_pos(player_t *player, const koord3d &pos, const char *&error, const koord3d &start)
{
	// A valid start means this is the second position of a drag. Any end is accepted here, because
	// whether a route leads there is decided later by calc_route.
	if(start != koord3d::invalid) {
		return POS_VALID_ENDPOINT;
	}
	error = check_pos_intern(player, pos);
	if(error) {
		return 0;
	}
	return POS_VALID_SINGLE | POS_VALID_ENDPOINT;
}


const char *tool_build_roadsign_t::check_pos_intern(player_t *player, koord3d pos)
{
	if(!desc) {
		find_desc();
	}
	karte_t *w = welt();
	if(!desc || !w) {
		return NO_SIGNAL_HERE;
	}
	const grund_t *gr = tool_intern_koord_to_weg_grund(player, w, pos, desc->get_waytype());
	if(!gr) {
		return NO_SIGNAL_HERE;
	}
	uint16 flags = desc->get_flags();
	// A signal already here must be of the same kind, since a click can only turn it. During a
	// drag, mark_tiles may override this refusal when replace_other is set.
	if(const roadsign_t *s = static_cast<const roadsign_t *>(gr->suche_obj(obj_t::signal))) {
		if(s->get_desc() != desc) {
			return NO_SIGNAL_HERE;
		}
		flags = s->get_desc()->get_flags();
	}
	// A signal and a road sign do not share a tile: existing_sign reports just one object and
	// prefers the signal, so the road sign would be hidden from the other methods.
	if((flags & roadsign_desc_t::SIGN_SIGNAL) && gr->suche_obj(obj_t::roadsign)) {
		return NO_SIGNAL_HERE;
	}
	const weg_t *way = sign_way(gr, desc->get_waytype());
	if(!way) {
		return NO_SIGNAL_HERE;
	}
	if(way->get_waytype() == air_wt && way->get_desc() && way->get_desc()->get_styp() == type_runway) {
		return NO_SIGNAL_HERE;
	}
	const ribi_t::ribi dirs = way->get_ribi_unmasked();
	const uint8 f = ribi_t::flags[dirs & ribi_t::all];
	if((flags & SIGNAL_KINDS) && (f & ribi_t::threeway)) {
		return NO_SIGNAL_HERE;
	}
	// Curves and junctions are refused; a straight piece or a dead end passes.
	if((flags & roadsign_desc_t::PRIVATE_ROAD) && !ribi_t::is_straight(dirs) && !ribi_t::is_single(dirs)) {
		return NO_SIGNAL_HERE;
	}
	if(!fits_way(flags, is_multi_image(desc), dirs)) {
		return NO_SIGNAL_HERE;
	}
	// Clicking an existing sign turns it, so the sign must belong to the company or be one
	// check_owner lets it use.
	const obj_t *standing = gr->suche_obj((flags & SIGNAL_KINDS) ? obj_t::signal : obj_t::roadsign);
	if(standing && !player_t::check_owner(standing->get_owner(), player)) {
		return NOT_OWNER;
	}
	return nullptr;
}


bool tool_build_roadsign_t::calc_route(route_t &route, player_t *player, const koord3d &start, const koord3d &end)
{
	route.clear();
	if(!desc) {
		return false;
	}
	// A single tile needs no search and gives a route of one entry.
	if(start == end) {
		route.append(start);
		return true;
	}
	const waytype_t wt = desc->get_waytype();
	test_driver_t *driver = new_way_search_driver(wt, player, start, get_id());
	bool found = driver && route.calc_route(welt(), start, end, driver, 0, 0) != route_t::ROUTE_NONE;
	delete driver;
	// From (5,5) to (6,5) the direct route has two tiles. More than two means the search went
	// round, for instance because the driver may not take the direct step.
	if(found && abs(start.x - end.x) + abs(start.y - end.y) == 1 && start.z == end.z && route.get_count() > 2) {
		// Two directly connected neighbours must not be joined by a detour.
		const grund_t *from = ground_at(start);
		grund_t *to = nullptr;
		if(from && from->get_neighbour(to, wt == tram_wt ? track_wt : wt, ribi_type(end.get_2d() - start.get_2d()))
			&& to && to->get_pos() == end) {
			found = false;
		}
	}
	return found;
}


void tool_build_roadsign_t::mark_tiles(player_t *player, const koord3d &start, const koord3d &end)
{
	route_t route;
	// directions runs parallel to preview_markers: each marker appended below gets exactly one
	// entry, in the same order, and do_work pairs them by index. Adding to one without the other
	// would shift every later tile.
	directions.clear();
	if(!calc_route(route, player, start, end)) {
		return;
	}
	const uint16 kind = desc->get_flags();
	const waytype_t wt = desc->get_waytype();
	// One unplaced sign serves the whole route: it is moved and turned for each tile just to
	// supply the marker images, and deleted at the end.
	roadsign_t *preview = (kind & SIGNAL_KINDS)
		? new signal_t(player, koord3d::invalid, ribi_t::none, desc, true)
		: new roadsign_t(player, koord3d::invalid, ribi_t::none, desc, true);
	preview->set_flag(obj_t::not_on_map);
	sint64 estimate = 0;

	// Distances count in half tiles, because a straight tile adds 2 and a curve tile 1. With
	// spacing 2 the limit is 4: c starts at 5, so the first tile that fits gets a sign, then every
	// second tile on a straight or every fourth on a diagonal.
	const uint32 s2 = 2u * current.spacing;
	uint32 c = s2 + 1;
	const uint32 n = route.get_count();
	const tool_t *remover = TOOL_REMOVER < tool_t::general_tool.get_count() ? tool_t::general_tool[TOOL_REMOVER] : nullptr;
	for(uint32 i = 0; i < n; i++) {
		grund_t *gr = ground_at(route[i]);
		const weg_t *way = sign_way(gr, wt);
		// Also catches a missing ground, so gr can be used below. Skipped tiles do not count
		// towards the spacing.
		if(!way) {
			continue;
		}
		ribi_t::ribi dir = way->get_ribi_unmasked();
		// A directional sign points back towards the start of the drag. Dragging east along a
		// west-east way, later tiles get west from the previous tile, and the first gets west by
		// taking east away from its own directions.
		if(kind & DIRECTIONAL_KINDS) {
			if(i > 0) {
				dir = ribi_type(route[i - 1].get_2d() - route[i].get_2d());
			}
			else if(n > 1) {
				dir = (ribi_t::ribi)(dir & ~ribi_type(route[1].get_2d() - route[0].get_2d()));
			}
		}
		roadsign_t *existing = existing_sign(gr);
		if(existing && existing->get_desc() && existing->get_desc()->get_waytype() != wt) {
			continue;
		}
		uint32 step = 2;
		if(i > 0 && i + 1 < n) {
			const koord d = route[i + 1].get_2d() - route[i - 1].get_2d();
			// The neighbours on both sides differ by (2,0) on a straight, which counts 2, and by
			// (1,1) on a curve, which counts 1. The first and last tile lack a neighbour and count
			// as straight.
			step = (d.x == 0 || d.y == 0) ? 2 : 1;
		}
		c += step;
		zeiger_t *marker = nullptr;
		// Too close to the last sign: a sign standing here is marked for removal with entry 0, if
		// the option is on and the company may delete it.
		if(c < s2) {
			if(existing && current.remove_intermediate && existing->is_deletable(player) == nullptr) {
				marker = new zeiger_t(route[i], player);
				marker->set_image(remover ? remover->cursor : NO_IMAGE);
				directions.append(0);
				estimate += existing->get_desc() ? existing->get_desc()->get_price() : 0;
			}
		}
		else {
			const bool allowed = check_pos_intern(player, route[i]) == nullptr;
			// A refusal by check_pos_intern is overridden when the sign standing here can be
			// deleted first; do_work then removes it and tries again.
			const bool replace = !allowed && current.replace_other && existing && existing->is_deletable(player) == nullptr;
			if(allowed || replace) {
				marker = new zeiger_t(route[i], player);
				directions.append((uint8)dir);
				preview->set_pos(route[i]);
				preview->set_dir(dir);
				marker->set_image(preview->get_image());
				marker->set_foreground_image(preview->get_front_image());
				// An empty tile costs the new sign, another kind costs both prices, and a sign of
				// the same kind is only turned and adds nothing.
				if(!existing) {
					estimate += desc->get_price();
				}
				else if(existing->get_desc() != desc) {
					estimate += (existing->get_desc() ? existing->get_desc()->get_price() : 0) + desc->get_price();
				}
				// Reset only when a tile takes a sign. If it cannot, c stays at or above the limit
				// and the next suitable tile gets the sign.
				c = 0;
			}
		}
		if(marker) {
			preview_markers.append(marker);
			gr->obj_add(marker);
		}
	}
	delete preview;
	window_services().show_static_tooltip(tooltip_with_price_length("Building costs estimates", estimate, n));
}


const char *tool_build_roadsign_t::do_work(player_t *player, const koord3d &start, const koord3d &end)
{
	find_desc();
	if(!desc) {
		return NO_SIGNAL_HERE;
	}
	// A click without a drag goes straight to place_sign_intern, which places a sign or turns the
	// one there; the spacing options play no part.
	if(end == koord3d::invalid || end == start) {
		return place_sign_intern(player, ground_at(start));
	}
	// The plan is built anew from this instance's desc and options, so the work does not depend on
	// a preview having been drawn before.
	cleanup(false);
	mark_tiles(player, start, end);
	const waytype_t wt = desc->get_waytype();
	uint32 i = 0;
	for(zeiger_t *marker : preview_markers) {
		if(i >= directions.get_count()) {
			break;
		}
		// The index advances before any continue, so a skipped tile does not shift the pairing
		// with the markers.
		const uint8 planned = directions[i++];
		grund_t *gr = ground_at(marker->get_pos());
		weg_t *way = sign_way(gr, wt);
		if(!way) {
			continue;
		}
		if(planned != 0) {
			const char *error = place_sign_intern(player, gr);
			if(error) {
				// Placing fails, among other cases, when another kind of sign stands here. With
				// the replace option that sign is deleted and placing is tried once more;
				// otherwise the drag stops, and signs already placed on earlier tiles stay.
				if(!current.replace_other) {
					return error;
				}
				roadsign_t *old = deletable_sign(gr, player);
				if(!old) {
					return error;
				}
				delete_sign(old, player);
				if(const char *again = place_sign_intern(player, gr)) {
					return again;
				}
			}
			roadsign_t *placed = existing_sign(gr);
			if(!placed) {
				dbg->fatal("tool_build_roadsign_t::do_work()", "no sign after placing one at %s", gr->get_pos().get_str());
			}
			// place_sign_intern gives a new sign its default direction or turns an existing one a
			// step further. The planned direction overrides both, so repeating a drag does not
			// cycle the signals.
			placed->set_dir(planned);
		}
		else if(roadsign_t *old = deletable_sign(gr, player)) {
			delete_sign(old, player);
		}
		way->count_sign();
		gr->calc_image();
	}
	cleanup(true);
	directions.clear();
	return nullptr;
}


// Null means success both for a new sign and for a turned one; money is booked only for a new one.
const char *tool_build_roadsign_t::place_sign_intern(player_t *player, grund_t *gr)
{
	if(!gr || !desc) {
		return NO_SIGNAL_HERE;
	}
	const waytype_t wt = desc->get_waytype();
	weg_t *way = sign_way(gr, wt);
	if(!way) {
		return NO_SIGNAL_HERE;
	}
	const uint16 kind = desc->get_flags();
	roadsign_t *existing = existing_sign(gr);
	// Another kind is never turned or replaced here; do_work relies on this refusal to delete the
	// old sign first.
	if(existing && existing->get_desc() != desc) {
		return NO_SIGNAL_HERE;
	}
	const ribi_t::ribi dirs = way->get_ribi_unmasked();
	if(!fits_way(kind, is_multi_image(desc), dirs)) {
		return NO_SIGNAL_HERE;
	}
	roadsign_t *sign = nullptr;
	if(kind & SIGNAL_KINDS) {
		if(existing) {
			if(!player_t::check_owner(existing->get_owner(), player)) {
				return NOT_OWNER;
			}
			existing->set_dir(next_signal_dir(existing->get_dir(), dirs));
			return nullptr;
		}
		sign = new signal_t(player, gr->get_pos(), dirs, desc);
		dbg->message("tool_roadsign()", "new signal, dir is %i", (int)dirs);
	}
	else {
		if(existing) {
			if(!player_t::check_owner(existing->get_owner(), player)) {
				return NOT_OWNER;
			}
			if(kind & (roadsign_desc_t::ONE_WAY | roadsign_desc_t::CHOOSE_SIGN)) {
				// Takes the directions the sign does not show: on a north-south way north becomes
				// south and then north again. On a dead end nothing is left, so the sign keeps its
				// direction.
				const ribi_t::ribi reversed = (ribi_t::ribi)(dirs & ~existing->get_dir());
				const ribi_t::ribi d = reversed ? reversed : existing->get_dir();
				existing->set_dir(d);
				dbg->message("tool_roadsign()", "reverse ribi %i", (int)d);
			}
			return nullptr;
		}
		// One-way and choose signs start with a single direction so that the next click can
		// reverse them; other signs cover all directions of the way.
		const ribi_t::ribi d = (kind & (roadsign_desc_t::ONE_WAY | roadsign_desc_t::CHOOSE_SIGN)) ? first_dir(dirs) : dirs;
		sign = new roadsign_t(player, gr->get_pos(), d, desc);
		dbg->message("tool_roadsign()", "new roadsign, dir is %i", (int)d);
	}
	gr->obj_add(sign);
	sign->finish_rd();
	way->count_sign();
	// Booked under the way's own type, so a tram sign counts for the track it stands on.
	player_t::book_construction_costs(player, -(sint64)desc->get_price(), gr->get_pos().get_2d(), way->get_waytype());
	return nullptr;
}


namespace {

const char *const CANNOT_ROTATE = "Cannot rotate this building!";

// The building tile of a building on the ground, or null.
gebaeude_t *tile_of(const grund_t *gr, const building_desc_t *building)
{
	if(!gr) {
		return nullptr;
	}
	for(uint8 i = 0; i < gr->obj_count(); i++) {
		obj_t *o = gr->obj_bei(i);
		if(o->get_typ() == obj_t::gebaeude) {
			gebaeude_t *g = static_cast<gebaeude_t *>(o);
			if(g->get_tile() && g->get_tile()->get_desc() == building) {
				return g;
			}
		}
	}
	return nullptr;
}

} // namespace


// Checks everything before it changes anything, so a refusal leaves the building as it was. No
// building, or one with a single layout, gives null without a change.
const char *tool_rotate_building_t::work(player_t *player, koord3d pos)
{
	grund_t *gr = ground_at(pos);
	if(!gr) {
		return "";
	}
	gebaeude_t *clicked = static_cast<gebaeude_t *>(gr->suche_obj(obj_t::gebaeude));
	if(!clicked || !clicked->get_tile() || !clicked->get_tile()->get_desc()) {
		return nullptr;
	}
	if(!player_t::check_owner(clicked->get_owner(), player)) {
		return NOT_OWNER;
	}
	const building_tile_desc_t *tile = clicked->get_tile();
	const building_desc_t *building = tile->get_desc();
	const uint8 layouts = building->get_all_layouts();
	if(layouts <= 1) {
		return nullptr;
	}
	if(building->get_type() == building_desc_t::harbour) {
		return CANNOT_ROTATE;
	}
	// The stored layout may lie outside the building's layouts (an old or
	// edited record): work from the one it is drawn with.
	const uint8 layout = (uint8)(tile->get_layout() % layouts);
	const koord size = building->get_size(layout);
	const bool square = size.x == size.y;
	uint8 new_layout;
	if(layouts == 2) {
		// With two layouts the next one is a quarter turn, which only a square footprint can take
		// in place.
		if(!square || gr->hat_wege()) {
			return CANNOT_ROTATE;
		}
		new_layout = (uint8)((layout + 1) % layouts);
	}
	else if(gr->hat_wege()) {
		if(layouts != 16) {
			return CANNOT_ROTATE;
		}
		// The other platform variant of the clicked tile alone.
		const koord off = tile->get_offset();
		// Flipping bit 8 pairs the sixteen layouts: 2 becomes 10, and 10 becomes 2 again. The size
		// check that follows keeps the clicked offset inside the other variant.
		const uint8 variant = (uint8)(layout ^ 8);
		if(off.x >= building->get_size(variant).x || off.y >= building->get_size(variant).y) {
			return CANNOT_ROTATE;
		}
		const building_tile_desc_t *t = building->get_tile(variant, off.x, off.y);
		if(!t) {
			return CANNOT_ROTATE;
		}
		clicked->set_tile(t, false);
		return nullptr;
	}
	else {
		// A square building moves one layout on, from 3 of 4 back to 0. A 2 by 1 building moves
		// two, from 1 to 3, because a single step would swap its sides.
		new_layout = (uint8)((layout + (square ? 1 : 2)) % layouts);
	}
	const koord new_size = building->get_size(new_layout);
	if(new_size != size) {
		return CANNOT_ROTATE;
	}
	// Subtracting the first tile's own offset gives the corner of the footprint even if that tile
	// does not lie at offset (0,0).
	const koord3d origin = clicked->get_first_tile()->get_pos() - clicked->get_first_tile()->get_tile()->get_offset();
	vector_tpl<gebaeude_t *> tiles;
	vector_tpl<const building_tile_desc_t *> replacement;
	for(sint16 x = 0; x < size.x; x++) {
		for(sint16 y = 0; y < size.y; y++) {
			const grund_t *part = ground_at(origin + koord(x, y));
			if(!part) {
				return CANNOT_ROTATE;
			}
			gebaeude_t *g = tile_of(part, building);
			const building_tile_desc_t *t = building->get_tile(new_layout, x, y);
			// A gap in the footprint must be a gap in both layouts; otherwise a tile would have to
			// be built or removed, while this tool only exchanges tiles.
			if((g != nullptr) != (t != nullptr)) {
				return CANNOT_ROTATE;
			}
			if(g) {
				tiles.append(g);
				replacement.append(t);
			}
		}
	}
	// Both lists were filled in step, so equal indexes belong together. Nothing can refuse any
	// more at this point, so the building turns as a whole.
	for(uint32 i = 0; i < tiles.get_count(); i++) {
		tiles[i]->set_tile(replacement[i], false);
	}
	return nullptr;
}

// The bridge and tunnel tools: where a bridge or a tunnel may start and
// end, their previews with the estimate, and the building.

#include "keltool_bridge.h"
#include "boden/wege/strasse.h"

#include "kelplan.h"
#include "kelworld.h"
#include "bauer/brueckenbauer.h"
#include "bauer/tunnelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/monorailboden.h"
#include "boden/tunnelboden.h"
#include "boden/wege/weg.h"
#include "dataobj/environment.h"
#include "dataobj/settings.h"
#include "descriptor/bridge_desc.h"
#include "descriptor/skin_desc.h"
#include "descriptor/tunnel_desc.h"
#include "descriptor/way_desc.h"
#include "display/kelgraph_draw.h"
#include "display/kelgraph_text.h"
#include "ifc/window_services.h"
#include "keltool_way.h"
#include "network/memory_rw.h"
#include "obj/leitung2.h"
#include "obj/zeiger.h"
#include "player/kelplay.h"
#include "utils/cbuffer.h"
#include "utils/log.h"
#include "utils/palette.h"

namespace {

// Lets a player place bridges and tunnels with one click or a drag, and keeps the preview and the
// building to the same searches. For both tools is_valid_pos judges a tile, mark_tiles draws
// markers and shows an estimate, and do_work builds after working everything out again from the
// start, the end and the tool's fields. The bridge's start check stores allowed_dirs, which the
// end check and do_work then test, so the start has to be judged first. The road options and
// allowed_dirs travel through rdwr_custom_data. The descriptor is looked up afresh from
// default_param at each use and may be null.
karte_t *welt() { return karte_t::world; }

// Null without a world, off the map, or when no ground lies at exactly this height; a ground one
// level higher or lower does not count.
grund_t *ground_at(const koord3d &pos)
{
	karte_t *w = welt();
	const planquadrat_t *plan = w ? w->access(pos.get_2d()) : nullptr;
	return plan ? plan->get_boden_in_hoehe(pos.z) : nullptr;
}

// The range test comes first because the slope is the index into the flags table.
bool carries_way(slope_t::type s) { return s <= slope_t::max_number && (slope_t::flags[s] & (slope_t::way_ns | slope_t::way_ew)); }

// The height a slope climbs: 0 for flat and for values outside the table, 2 for a double slope,
// else 1.
sint8 slope_levels(slope_t::type s)
{
	if(s == slope_t::flat || s > slope_t::max_number) {
		return 0;
	}
	return (slope_t::flags[s] & slope_t::doubles) ? 2 : 1;
}

// Along a straight line this counts steps, not tiles: from (3,5) to (3,9) it gives 4, although
// five tiles are involved.
uint32 manhattan(const koord3d &a, const koord3d &b)
{
	const sint32 dx = a.x - b.x, dy = a.y - b.y;
	return (uint32)((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy));
}

// The unit step from a towards b along a straight line; (0, 0) otherwise.
koord unit_step(const koord3d &a, const koord3d &b)
{
	const sint32 dx = b.x - a.x, dy = b.y - a.y;
	// Equal truth values mean either the same square or a line off both axes, and neither has a
	// direction. From (2,2) to (2,7) dx is 0 and dy is 5, so the step is (0,1).
	if((dx != 0) == (dy != 0)) {
		return koord(0, 0);
	}
	return koord((sint16)(dx > 0 ? 1 : dx < 0 ? -1 : 0), (sint16)(dy > 0 ? 1 : dy < 0 ? -1 : 0));
}

// May the company use a descriptor of this date? The public service may
// build retired types.
bool refused_by_date(const obj_desc_timelined_t *d, const player_t *player)
{
	const uint16 month = karte_t::world_timeline_month();
	const karte_t *w = welt();
	// Month 0 switches the date test off, and a call without a player is not refused either.
	return month != 0 && !d->is_available(month) && player && !(w && player == w->get_public_player());
}


void rdwr_road_options(memory_rw_t *packet, sint32 &mode, uint8 &street_flags)
{
	// The mode is a sint32 in the tool but travels as one signed byte, hence the copy, which is
	// written back only on loading. Nothing is checked here; is_custom_data_valid judges the
	// values.
	sint8 m = (sint8)mode;
	packet->rdwr_byte(m);
	packet->rdwr_byte(street_flags);
	if(packet->is_loading()) {
		mode = m;
	}
}

// The tooltip of a bridge or tunnel type: name, price, maintenance and
// speed.
void tooltip_of(const obj_desc_transport_related_t *d, const char *name, cbuffer_t &buf)
{
	// The call leaves its text in the shared tool_t::toolstr, from which the next line copies it.
	// The callers put the finished buffer back there with set_toolstr.
	tooltip_with_price_maintenance(welt(), name, -(sint64)d->get_price(), d->get_maintenance());
	buf.append(tool_t::toolstr);
	if(d->get_waytype() != powerline_wt) {
		buf.printf(", %dkm/h", (int)d->get_topspeed());
	}
}

// A cursor object on the ground for the preview.
zeiger_t *add_marker(slist_tpl<zeiger_t *> &markers, grund_t *gr, player_t *player, image_id image, image_id front)
{
	zeiger_t *marker = new zeiger_t(gr->get_pos(), player);
	marker->set_image(image);
	marker->set_foreground_image(front);
	gr->obj_add(marker);
	markers.append(marker);
	marker->mark_image_dirty(marker->get_image(), 0);
	return marker;
}

// A missing list, a negative index and an index past the end all give NO_IMAGE, so callers may
// pass on what the descriptor returns without testing it.
image_id bridge_image(const bridge_desc_t *desc, sint32 img, bool front)
{
	const imagelist_desc_t *list = desc->get_images(front);
	return list && img >= 0 && (uint32)img < list->get_count() ? list->get_image_id((uint16)img) : NO_IMAGE;
}

// What clearing a bridge head of its trees costs.
sint64 clearing_cost(const grund_t *gr)
{
	sint64 cost = 0;
	const settings_t &s = welt()->get_settings();
	for(uint8 i = 0; i < gr->obj_count(); i++) {
		if(gr->obj_bei(i)->get_typ() == obj_t::baum) {
			// The setting is subtracted: at -100 per tree, three trees give 300, which adds to the
			// positive estimate in mark_tiles.
			cost -= s.get_cost_remove_tree();
		}
	}
	return cost;
}

} // namespace


// --- the bridge tool ---

const bridge_desc_t *tool_build_bridge_t::desc() const
{
	return bridge_builder_t::get_desc(default_param);
}


image_id tool_build_bridge_t::get_icon(player_t *) const
{
	return grund_t::underground_mode == 1 ? (image_id)NO_IMAGE : icon;
}


void tool_build_bridge_t::rdwr_custom_data(memory_rw_t *packet)
{
	two_click_tool_t::rdwr_custom_data(packet);
	uint8 dirs = allowed_dirs;
	packet->rdwr_byte(dirs);
	if(packet->is_loading()) {
		// The mask drops bits that are no direction, since the byte comes from the packet.
		allowed_dirs = (ribi_t::ribi)(dirs & ribi_t::all);
	}
	rdwr_road_options(packet, overtaking_mode, street_flags);
}


bool tool_build_bridge_t::is_custom_data_valid() const
{
	return two_click_tool_t::is_custom_data_valid() && strasse_t::are_road_options(overtaking_mode, street_flags);
}


void tool_build_bridge_t::draw_after(scr_coord pos, bool dirty) const
{
	const bridge_desc_t *d = desc();
	if(!d || d->get_waytype() != road_wt) {
		tool_t::draw_after(pos, dirty);
		return;
	}
	if(icon != NO_IMAGE && is_selected()) {
		// For a road bridge this replaces the base drawing, and nothing is drawn while the tool is
		// not selected or has no icon.
		tool_build_way_t::draw_road_options(*this, pos, dirty, overtaking_mode, street_flags);
	}
}


const char *tool_build_bridge_t::get_tooltip(const player_t *) const
{
	const bridge_desc_t *d = desc();
	if(!d) {
		return "";
	}
	cbuffer_t buf;
	tooltip_of(d, d->get_name(), buf);
	if(d->get_max_length() != 0) {
		buf.printf(", %dkm", (int)d->get_max_length());
	}
	return tool_t::set_toolstr(buf.get_str());
}


bool tool_build_bridge_t::init(player_t *player)
{
	two_click_tool_t::init(player);
	const bridge_desc_t *d = desc();
	if(!d) {
		return false;
	}
	if(refused_by_date(d, player)) {
		return false;
	}
	// The options window opens only for the local user holding ctrl, not for a script or for a
	// command from elsewhere.
	if(d->get_waytype() == road_wt && (flags & TOOL_FLAG_LOCAL) && !(flags & TOOL_FLAG_SCRIPT) && (flags & TOOL_FLAG_CTRL)) {
		window_services().open_bridge_road_options(player, this);
	}
	return true;
}


// Ends by running init again, so its result is init's, and with ctrl held the options window just
// closed opens anew for a local road bridge.
bool tool_build_bridge_t::exit(player_t *player)
{
	window_services().close_windows_of(this);
	return init(player);
}


waytype_t tool_build_bridge_t::get_waytype() const
{
	const bridge_desc_t *d = desc();
	return d ? d->get_waytype() : invalid_wt;
}


// Serves both clicks: with an invalid start it judges a first tile, otherwise the end of a drag.
// The result is a set of bits, where 0 refuses, POS_VALID_ENDPOINT permits a drag and
// POS_VALID_SINGLE permits building from one click.
uint8 tool_build_bridge_t::is_valid_pos(player_t *player, const koord3d &pos, const char *&error, const koord3d &start)
{
	error = nullptr;
	const bridge_desc_t *d = desc();
	grund_t *gr = ground_at(pos);
	if(!d || !gr || !carries_way(gr->get_grund_hang())) {
		return 0;
	}
	const waytype_t wt = d->get_waytype();
	const ribi_t::ribi dir = start == koord3d::invalid ? (ribi_t::ribi)ribi_t::none : ribi_type(pos - start);
	if(!bridge_builder_t::can_place_ramp(player, gr, wt, dir)) {
		return 0;
	}
	const sint8 clearance = welt()->get_settings().get_way_height_clearance();
	// The one or two levels above the tile, depending on the clearance setting, must hold no other
	// ground.
	for(sint8 up = 1; up <= (clearance >= 2 ? 2 : 1); up++) {
		if(ground_at(pos + koord3d(0, 0, up))) {
			return 0;
		}
	}
	if(start != koord3d::invalid) {
		const koord zv = unit_step(start, pos);
		if(zv == koord(0, 0) || !ribi_t::is_single(dir) || (allowed_dirs & dir) == 0) {
			return 0;
		}
		sint8 height = 0;
		// The end is valid only if the builder's search, given the dragged distance, stops on this
		// very tile. mark_tiles and do_work repeat the call with the same arguments, so a change
		// here has to be made there too.
		const koord3d end = bridge_builder_t::find_end_pos(player, start, zv, d, error, height, false, manhattan(start, pos),
			(flags & TOOL_FLAG_CTRL) != 0);
		return end == pos ? POS_VALID_ENDPOINT : 0;
	}
	const ribi_t::ribi dirs = bridge_builder_t::get_start_dirs(player, pos, d, error);
	if(dirs == ribi_t::none) {
		return 0;
	}
	// Stored only when the start is good. The end check reads it, and it goes out with the command
	// for do_work.
	allowed_dirs = dirs;
	if(!gr->ist_karten_boden()) {
		return POS_VALID_ENDPOINT;
	}
	// One click is enough only when a single direction is possible; a start open to both north and
	// south needs a drag to choose. Ground that is not the surface has already been limited to
	// drags above.
	return (uint8)(POS_VALID_ENDPOINT | (ribi_t::is_single(dirs) ? POS_VALID_SINGLE : 0));
}


void tool_build_bridge_t::mark_tiles(player_t *player, const koord3d &start, const koord3d &end)
{
	const bridge_desc_t *d = desc();
	karte_t *w = welt();
	const koord zv = unit_step(start, end);
	const char *error = nullptr;
	sint8 height = 0;
	const koord3d found = d ? bridge_builder_t::find_end_pos(player, start, zv, d, error, height, false, manhattan(start, end),
		(flags & TOOL_FLAG_CTRL) != 0) : koord3d::invalid;
	KEL_ASSERT(found == end, "the bridge preview ends where its end was judged valid");
	// Without a descriptor found is invalid, so this return also protects the code below, which
	// uses d unchecked.
	if(found != end) {
		return;
	}
	const ribi_t::ribi dir = ribi_type(zv);
	const sint8 step = env_t::pak_tile_height_step ? (sint8)env_t::pak_tile_height_step : 1;

	// The start head.
	grund_t *start_gr = ground_at(start);
	const slope_t::type start_slope = start_gr->get_weg_hang();
	// A sloped start fixes the ramp by its own levels, while a flat one takes the height the
	// search found. A single slope at height 3 gives ramp 1 and a deck at 4.
	const sint8 ramp = start_slope != slope_t::flat ? slope_levels(start_slope) : height;
	// Multiplying the slope of a direction by 2 gives its double slope, so ramp selects between
	// the low and the high head.
	const sint32 start_img = d->get_end(start_slope != slope_t::flat, start_slope, (slope_t::type)(ramp * slope_type(dir)));
	zeiger_t *first = add_marker(preview_markers, start_gr, player, bridge_image(d, start_img, false), bridge_image(d, start_img, true));
	if(start_gr->get_grund_hang() != slope_t::flat) {
		// On sloping ground the image is raised to the top of the ramp; a negative offset moves it
		// up the screen.
		first->set_yoff((sint8)-(ramp * step));
	}

	// The deck.
	const sint8 deck = (sint8)(start.z + ramp);
	// Visits the tiles strictly between the heads. It ends only because zv is a unit step on the
	// straight line to end, which the search result has confirmed.
	for(koord k = start.get_2d() + zv; k != end.get_2d(); k += zv) {
		planquadrat_t *plan = w->access(k);
		const koord3d pos(k, deck);
		grund_t *gr = plan->get_boden_in_hoehe(deck);
		if(!gr) {
			// A marker needs a ground to stand on, so a deck ground is added where none exists at
			// this height. It is still there when this method returns.
			gr = new monorailboden_t(pos, slope_t::flat);
			plan->boden_hinzufuegen(gr);
		}
		const grund_t *surface = plan->get_kartenboden();
		// Free height between the deck and the highest point of the surface: deck 5 over a single
		// slope at height 2 gives 5 - 2 - 1 = 2. The descriptor picks the straight piece by it.
		const sint8 clearance = (sint8)(deck - surface->get_hoehe() - slope_levels(surface->get_grund_hang()));
		const sint32 img = d->get_straight(dir, clearance);
		add_marker(preview_markers, gr, player, bridge_image(d, img, false), bridge_image(d, img, true));
	}

	// The end.
	const uint32 length = manhattan(start, end);
	// Covers the start head and the deck but not the end tile: for 4 steps that is one head and
	// three deck tiles. A ramp at the end adds the fifth price below.
	sint64 estimate = (sint64)length * d->get_price();
	grund_t *end_gr = ground_at(end);
	const slope_t::type end_slope = end_gr->get_weg_hang();
	const sint8 end_top = (sint8)(end.z + slope_levels(end_slope));
	// The bridge comes down on a ramp when the end is a sloped surface tile whose top meets the
	// deck, such as a single slope at height 3 under a deck at 4. Otherwise it runs level onto the
	// end tile.
	if(end_gr->ist_karten_boden() && (end_slope != slope_t::flat ? end_top : end.z) == deck && end_slope != slope_t::flat) {
		const ribi_t::ribi back = ribi_t::backwards[dir];
		const sint32 img = d->get_end(true, end_slope, (slope_t::type)(slope_levels(end_slope) * slope_type(back)));
		zeiger_t *last = add_marker(preview_markers, end_gr, player, bridge_image(d, img, false), bridge_image(d, img, true));
		last->set_yoff((sint8)-(slope_levels(end_slope) * step));
		estimate += d->get_price();
	}
	else {
		// A level end costs a piece of way only if the tile lacks one. Trams are looked up as
		// track, because that is the way type they use on the ground.
		const bool has_it = d->get_waytype() == powerline_wt ? end_gr->suche_obj(obj_t::leitung) != nullptr
			: end_gr->hat_weg(d->get_waytype() == tram_wt ? track_wt : d->get_waytype());
		if(!has_it) {
			if(const way_desc_t *way = way_builder_t::weg_search(d->get_waytype(), d->get_topspeed(), karte_t::world_timeline_month(), type_flat)) {
				estimate += way->get_price();
			}
		}
	}
	if(d->get_waytype() != powerline_wt) {
		estimate += clearing_cost(start_gr) + clearing_cost(end_gr);
	}
	window_services().show_static_tooltip(tooltip_with_price_length("Building costs estimates", estimate, length));
}


const char *tool_build_bridge_t::do_work(player_t *player, const koord3d &start, const koord3d &end)
{
	const bridge_desc_t *d = desc();
	if(!d) {
		return "";
	}
	// An invalid end means a single click, where the builder looks for the far end itself.
	if(end == koord3d::invalid) {
		return bridge_builder_t::build(player, start, d, (sint8)overtaking_mode, street_flags);
	}
	// The start and its directions came with the command: judge the start
	// tile again as it is now on this instance.
	const char *error = nullptr;
	const ribi_t::ribi dirs = bridge_builder_t::get_start_dirs(player, start, d, error);
	const koord zv = unit_step(start, end);
	const ribi_t::ribi dir = ribi_type(zv);
	// The drag's direction must be possible now and also be among those sent with the command, so
	// neither a changed map nor a stale command can pass alone.
	if(zv == koord(0, 0) || (dirs & allowed_dirs & dir) == 0) {
		return error ? error : "End position is not valid";
	}
	sint8 height = 0;
	const koord3d found = bridge_builder_t::find_end_pos(player, start, zv, d, error, height, false, manhattan(start, end),
		(flags & TOOL_FLAG_CTRL) != 0);
	if(found != end) {
		return "End position is not valid";
	}
	const way_desc_t *way = way_builder_t::weg_search(d->get_waytype(), d->get_topspeed(), karte_t::world_timeline_month(), type_flat);
	if(!way) {
		return "";
	}
	// Takes the height from the search just made, not from the preview, which may not have run on
	// this instance.
	bridge_builder_t::build_bridge(player, start, end, zv, height, d, way, (sint8)overtaking_mode, street_flags);
	return nullptr;
}


// --- the tunnel tool ---

const tunnel_desc_t *tool_build_tunnel_t::desc() const
{
	return tunnel_builder_t::get_desc(default_param);
}


void tool_build_tunnel_t::rdwr_custom_data(memory_rw_t *packet)
{
	two_click_tool_t::rdwr_custom_data(packet);
	rdwr_road_options(packet, overtaking_mode, street_flags);
}


bool tool_build_tunnel_t::is_custom_data_valid() const
{
	return two_click_tool_t::is_custom_data_valid() && strasse_t::are_road_options(overtaking_mode, street_flags);
}


void tool_build_tunnel_t::draw_after(scr_coord pos, bool dirty) const
{
	const tunnel_desc_t *d = desc();
	if(!d || d->get_waytype() != road_wt) {
		tool_t::draw_after(pos, dirty);
		return;
	}
	if(icon != NO_IMAGE && is_selected()) {
		tool_build_way_t::draw_road_options(*this, pos, dirty, overtaking_mode, street_flags);
	}
}


const char *tool_build_tunnel_t::get_tooltip(const player_t *) const
{
	const tunnel_desc_t *d = desc();
	if(!d) {
		return "";
	}
	cbuffer_t buf;
	tooltip_of(d, d->get_name(), buf);
	return tool_t::set_toolstr(buf.get_str());
}


bool tool_build_tunnel_t::init(player_t *player)
{
	two_click_tool_t::init(player);
	const tunnel_desc_t *d = desc();
	if(!d) {
		return false;
	}
	if(refused_by_date(d, player)) {
		return false;
	}
	if(d->get_waytype() == road_wt && (flags & TOOL_FLAG_LOCAL) && !(flags & TOOL_FLAG_SCRIPT) && (flags & TOOL_FLAG_CTRL)) {
		window_services().open_tunnel_road_options(player, this);
	}
	return true;
}


bool tool_build_tunnel_t::exit(player_t *player)
{
	window_services().close_windows_of(this);
	return init(player);
}


const char *tool_build_tunnel_t::check_pos(player_t *player, koord3d pos)
{
	// In this underground mode any position is accepted, as null means no objection.
	if(grund_t::underground_mode == 1) {
		return nullptr;
	}
	return tool_t::check_pos(player, pos);
}


waytype_t tool_build_tunnel_t::get_waytype() const
{
	const tunnel_desc_t *d = desc();
	return d ? d->get_waytype() : invalid_wt;
}


// Accepts every end once there is a start, leaving it to the route search to decide. A first tile
// inside a tunnel allows only a drag, and one outside allows only a single click.
uint8 tool_build_tunnel_t::is_valid_pos(player_t *player, const koord3d &pos, const char *&error, const koord3d &start)
{
	error = nullptr;
	if(start != koord3d::invalid) {
		return POS_VALID_ENDPOINT;
	}
	const tunnel_desc_t *d = desc();
	const grund_t *gr = ground_at(pos);
	if(!gr || !d) {
		error = "No suitable ground!";
		return 0;
	}
	if(!gr->hat_wege()) {
		return gr->ist_tunnel() ? POS_VALID_ENDPOINT : POS_VALID_SINGLE;
	}
	const weg_t *way = static_cast<const weg_t *>(gr->get_weg(any_wt));
	// A tile with a way is usable only if the way found has the tunnel's own type; the builder
	// object below exists just for the ownership test.
	if(way && way->get_desc() && way->get_desc()->get_waytype() == d->get_waytype()) {
		way_builder_t check(player);
		if(!check.check_owner(way->get_owner(), player)) {
			error = "Das Feld gehoert\neinem anderen Spieler\n";
			return 0;
		}
		return gr->ist_tunnel() ? POS_VALID_ENDPOINT : POS_VALID_SINGLE;
	}
	error = "No suitable ground!";
	return 0;
}


// Shared by preview and building, so both get the same route from the same points and flags.
// Without a descriptor it returns with the builder not set up.
void tool_build_tunnel_t::calc_route(way_builder_t &builder, const koord3d &start, const koord3d &end)
{
	const tunnel_desc_t *d = desc();
	if(!d) {
		return;
	}
	// The tunnel's own way comes first. The fallback search is given month 0 instead of the
	// current month that the bridge tool passes.
	const way_desc_t *way = d->has_way() && d->get_way_desc() ? d->get_way_desc()
		: way_builder_t::weg_search(d->get_waytype(), d->get_topspeed(), 0, type_flat);
	builder.init_builder((way_builder_t::bautyp_t)((int)d->get_waytype() | (int)way_builder_t::tunnel_flag), way, d);
	builder.set_keep_existing_faster_ways((flags & TOOL_FLAG_CTRL) == 0);
	builder.calc_straight_route(start, end);
}


void tool_build_tunnel_t::mark_tiles(player_t *player, const koord3d &start, const koord3d &end)
{
	const tunnel_desc_t *d = desc();
	if(!d) {
		return;
	}
	karte_t *w = welt();
	way_builder_t builder(player);
	calc_route(builder, start, end);
	grund_t *end_surface = w->access(end.get_2d()) ? w->access(end.get_2d())->get_kartenboden() : nullptr;
	if(end_surface) {
		// Cleared before the early return, so that a drag too short for a route leaves no mark on
		// the surface above its end.
		end_surface->clear_flag(grund_t::marked);
	}
	if(builder.get_count() <= 1) {
		return;
	}
	window_services().show_static_tooltip(
		tooltip_with_price_length("Building costs estimates", -builder.calc_costs(), builder.get_count()));
	const way_desc_t *way = builder.get_desc();
	const koord3d_vector_t &route = builder.get_route();
	for(uint32 i = 0; i < route.get_count(); i++) {
		const koord3d pos = route[i];
		grund_t *gr = ground_at(pos);
		if(!gr) {
			// As with the bridge deck, solid rock has no ground to hold a marker, so a tunnel
			// ground is added for it.
			gr = new tunnelboden_t(pos, slope_t::flat);
			w->access(pos.get_2d())->boden_hinzufuegen(gr);
		}
		image_id image = NO_IMAGE;
		const slope_t::type slope = gr->get_weg_hang();
		if(way && slope != slope_t::flat) {
			image = way->get_slope_image_id(slope, 0);
			if(image == NO_IMAGE && slope <= slope_t::max_number && (slope_t::flags[slope] & slope_t::doubles)) {
				// A double slope without an image of its own borrows that of the single slope,
				// whose number is half as large.
				image = way->get_slope_image_id((slope_t::type)(slope / 2), 0);
			}
		}
		else if(way) {
			// Joins the directions of an existing way with those of the route, so the preview
			// shows the junction that would result.
			const ribi_t::ribi r = (ribi_t::ribi)(gr->get_weg_ribi_unmasked(way->get_waytype()) | route.get_ribi(i));
			// Only bends have diagonal images, and power lines use none; a missing diagonal falls
			// back to the ordinary image.
			const image_id diagonal = way->get_waytype() != powerline_wt && (ribi_t::flags[r] & ribi_t::bend)
				? way->get_diagonal_image_id(r, 0) : NO_IMAGE;
			image = diagonal != NO_IMAGE ? diagonal : way->get_image_id(r, 0);
		}
		add_marker(preview_markers, gr, player, image, NO_IMAGE);
	}
	if(grund_t *gr = ground_at(end)) {
		gr->set_flag(grund_t::marked);
	}
}


const char *tool_build_tunnel_t::do_work(player_t *player, const koord3d &start, const koord3d &end)
{
	const tunnel_desc_t *d = desc();
	if(!d) {
		return "";
	}
	karte_t *w = welt();
	if(end == koord3d::invalid) {
		const planquadrat_t *plan = w->access(start.get_2d());
		const grund_t *surface = plan ? plan->get_kartenboden() : nullptr;
		// The builder receives only the square, not the height, so the clicked height must be that
		// of the surface. Otherwise a click on a tunnel floor would dig from the hill above it.
		if(!surface || surface->get_hoehe() != start.z) {
			return "";
		}
		return tunnel_builder_t::build(player, start.get_2d(), d, (flags & TOOL_FLAG_CTRL) == 0, (sint8)overtaking_mode,
			street_flags);
	}
	// The route is searched again here because the preview's builder was local to mark_tiles.
	way_builder_t builder(player);
	calc_route(builder, start, end);
	builder.overtaking_mode = (sint8)overtaking_mode;
	builder.street_flags = street_flags;
	// Sound is off only while the route is built, and nothing may return between the two calls or
	// it would stay off.
	w->set_sound(false);
	builder.build();
	w->set_sound(true);
	if(grund_t *end_surface = w->access(end.get_2d()) ? w->access(end.get_2d())->get_kartenboden() : nullptr) {
		end_surface->clear_flag(grund_t::marked);
	}
	return nullptr;
}

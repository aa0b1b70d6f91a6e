// The way-building tools: which way type a tool builds, where it may start
// and end, the preview of the route with its estimate, and the building.

#include "keltool_way.h"

#include <cstdlib>
#include <cstring>

#include "kelplan.h"
#include "kelworld.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/monorailboden.h"
#include "boden/wege/weg.h"
#include "dataobj/environment.h"
#include "dataobj/settings.h"
#include "dataobj/translator.h"
#include "descriptor/skin_desc.h"
#include "descriptor/sound_desc.h"
#include "descriptor/way_desc.h"
#include "display/kelgraph_draw.h"
#include "display/kelgraph_text.h"
#include "ifc/window_services.h"
#include "network/memory_rw.h"
#include "obj/zeiger.h"
#include "player/kelplay.h"
#include "utils/cbuffer.h"
#include "utils/log.h"
#include "utils/numparse.h"
#include "utils/palette.h"

namespace {

// Turns a tool parameter, a way's name or a waytype number, into a way descriptor, then checks
// positions, previews the route and builds it. init() settles the descriptor in desc, on which
// position checks, preview and building rely, so it has to run first. The preview and the final
// build both go through calc_route(), so both follow the same routing rules. Road and height
// options may come from the tool registered in the toolbar instead of the acting one;
// option_source() decides which.
karte_t *welt() { return karte_t::world; }

sint8 way_height_clearance()
{
	const karte_t *w = welt();
	return w ? w->get_settings().get_way_height_clearance() : 1;
}

grund_t *ground_at(const koord3d &pos)
{
	karte_t *w = welt();
	if(!w) {
		return nullptr;
	}
	const planquadrat_t *plan = w->access(pos.get_2d());
	return plan ? plan->get_boden_in_hoehe(pos.z) : nullptr;
}

// The entry of defaults for a descriptor; -1 for none.
int default_entry(const way_desc_t *d)
{
	// Trams are track descriptors, so they get an entry of their own by type. Other waytypes keep
	// their low six bits, and results above 16 have no entry.
	const int n = d->get_styp() == type_tram ? (int)tram_wt : ((int)d->get_waytype() & 0x3F);
	return n <= 16 ? n : -1;
}

bool is_tram(const way_desc_t *d)
{
	return d && d->get_waytype() == track_wt && d->get_styp() == type_tram;
}

// A ground carries a way of the descriptor's waytype (any way for 255).
weg_t *way_of_desc(const grund_t *gr, const way_desc_t *d)
{
	return gr ? gr->get_weg(d->get_waytype()) : nullptr;
}

} // namespace


tool_build_way_t *get_build_way_tool_from_toolbar(const way_desc_t *desc)
{
	if(!desc || !desc->get_builder()) {
		return nullptr;
	}
	// The builder is only used if this very descriptor is still in the list of ways on offer. A
	// builder that is not a way tool gives null through the cast.
	for(const way_desc_t *d : way_builder_t::get_way_list(desc->get_waytype(), desc->get_styp())) {
		if(d == desc) {
			return dynamic_cast<tool_build_way_t *>(desc->get_builder());
		}
	}
	return nullptr;
}


const way_desc_t *tool_build_way_t::get_desc(uint16 time, bool remember) const
{
	if(!default_param) {
		return nullptr;
	}
	// A name is tried first; only a text that names no way is read as a number.
	const way_desc_t *found = way_builder_t::get_desc(default_param, 0);
	if(!found) {
		// Read like atoi, but a number out of range is no waytype rather than
		// undefined.
		const sint64 parsed = parse_saturating(default_param, -1, 256);
		// Out-of-range input ends up at a limit and is then rejected: "300" is read as 256 and
		// becomes -1.
		const int n = parsed >= 0 && parsed <= 255 ? (int)parsed : -1;
		// Only the waytypes a way exists for: the number comes from menus and
		// network commands alike, and an unknown waytype has no way object.
		bool known = false;
		switch(n) {
			case road_wt: case track_wt: case water_wt: case monorail_wt: case maglev_wt:
			case tram_wt: case narrowgauge_wt: case air_wt: case powerline_wt:
				known = true;
				break;
			default:
				break;
		}
		// The index is formed only for known waytypes, which keeps it inside the table.
		const way_desc_t *remembered = known ? defaults[n & 0x3F] : nullptr;
		if(!known) {
			found = nullptr;
		}
		else if(remembered && (time == 0 || remembered->is_available(time))) {
			found = remembered;
		}
		else if(n == powerline_wt || n == tram_wt) {
			found = way_builder_t::weg_search((waytype_t)n, -1, time, type_flat);
		}
		else {
			// A way object of the type is created only to ask for its default descriptor, then
			// deleted.
			weg_t *way = weg_t::alloc((waytype_t)n);
			found = way->get_desc();
			// It never stood on a ground.
			way->set_flag(obj_t::not_on_map);
			delete way;
		}
	}
	// init() asks for remembering only for a local user, so commands from elsewhere and scripts
	// leave these defaults alone.
	if(found && remember) {
		const int entry = default_entry(found);
		if(entry >= 0) {
			defaults[entry] = found;
		}
	}
	return found;
}


image_id tool_build_way_t::get_icon(player_t *) const
{
	image_id result = icon;
	// Only a parameter that is a name gives a descriptor here; a waytype number leaves it null, so
	// the timeline check is skipped.
	const way_desc_t *named = default_param ? way_builder_t::get_desc(default_param, 0) : nullptr;
	if(named) {
		if(result == NO_IMAGE) {
			const skin_desc_t *skin = named->get_cursor();
			result = skin && skin->get_count() >= 2 ? skin->get_image_id(1) : NO_IMAGE;
		}
		const uint16 month = karte_t::world_timeline_month();
		if(month != 0 && !named->is_available(month)) {
			return NO_IMAGE;
		}
	}
	// In this view only named tram ways keep their icon.
	if(grund_t::underground_mode == 1 && !(named && (named->get_waytype() == tram_wt || named->get_styp() == type_tram))) {
		return NO_IMAGE;
	}
	return result;
}


const char *tool_build_way_t::get_default_param(player_t *player) const
{
	if(!player) {
		return default_param;
	}
	// Prefers the name of a concrete way to a waytype number, because a number resolves through
	// the remembered defaults and may mean different ways at different times.
	if(desc) {
		return desc->get_name();
	}
	if(default_param) {
		if(const way_desc_t *d = get_desc(0, false)) {
			return d->get_name();
		}
	}
	return default_param;
}


void tool_build_way_t::rdwr_custom_data(memory_rw_t *packet)
{
	two_click_tool_t::rdwr_custom_data(packet);
	// Works on copies, so that saving the toolbar tool's options leaves this tool's own values
	// unchanged. The three bytes must keep their order, as reading and writing share these calls.
	sint8 mode = (sint8)overtaking_mode;
	uint8 flags_value = street_flags;
	uint8 height = extra_height;
	if(packet->is_saving() && use_toolbar_settings) {
		if(const tool_build_way_t *registry = get_build_way_tool_from_toolbar(desc)) {
			mode = (sint8)registry->overtaking_mode;
			flags_value = registry->street_flags;
			height = registry->extra_height;
		}
	}
	packet->rdwr_byte(mode);
	packet->rdwr_byte(flags_value);
	packet->rdwr_byte(height);
	if(packet->is_loading()) {
		overtaking_mode = mode;
		street_flags = flags_value;
		// Any byte may arrive; the option window never offers more.
		extra_height = height > way_builder_t::max_extra_height ? way_builder_t::max_extra_height : height;
	}
}


bool tool_build_way_t::is_custom_data_valid() const
{
	// The extra height needs no check here, since loading has already limited it.
	return two_click_tool_t::is_custom_data_valid() && strasse_t::are_road_options(overtaking_mode, street_flags);
}


bool tool_build_way_t::is_selected() const
{
	const karte_t *w = welt();
	if(!w) {
		return false;
	}
	const tool_build_way_t *selected = dynamic_cast<const tool_build_way_t *>(w->get_tool(w->get_active_player_nr()));
	// The id alone does not tell two way tools apart, so the descriptors for the current month are
	// compared as well.
	if(!selected || selected->get_id() != get_id()) {
		return false;
	}
	const uint16 month = karte_t::world_timeline_month();
	return selected->get_desc(month, false) == get_desc(month, false);
}


void tool_build_way_t::draw_after(scr_coord pos, bool dirty) const
{
	if(!desc || desc->get_waytype() != road_wt) {
		tool_t::draw_after(pos, dirty);
		return;
	}
	// A road tool shows its option letter and colour only while it is the selected tool.
	if(icon != NO_IMAGE && is_selected()) {
		draw_road_options(*this, pos, dirty, overtaking_mode, street_flags);
	}
}


void tool_build_way_t::draw_road_options(const tool_t &tool, scr_coord pos, bool dirty, sint32 mode, uint8 street_flags)
{
	char code[2];
	set_mode_str(code, (overtaking_mode_t)mode);
	tool.draw_icon_with_text(pos, dirty, code, specialcolormap_all_day[get_flag_color(street_flags)]);
}


const char *tool_build_way_t::get_tooltip(const player_t *) const
{
	const way_desc_t *d = get_desc(karte_t::world_timeline_month(), false);
	if(!d) {
		return "";
	}
	// Leaves its text in toolstr. That text is copied into buf before the speed is added, because
	// set_toolstr() writes to toolstr again.
	tooltip_with_price_maintenance(welt(), d->get_name(), -d->get_price(), d->get_maintenance());
	cbuffer_t buf;
	buf.append(tool_t::toolstr);
	buf.printf(", %dkm/h", (int)d->get_topspeed());
	return tool_t::set_toolstr(buf.get_str());
}


bool tool_build_way_t::init(player_t *player, bool no_window)
{
	two_click_tool_t::init(player);
	if(success_sound == -1) {
		success_sound = sound_desc_t::compatible_sound_id[15];
	}
	const bool local_user = (flags & TOOL_FLAG_LOCAL) && !(flags & TOOL_FLAG_SCRIPT);
	const uint16 month = karte_t::world_timeline_month();
	// Must come before the cursor, timeline and window steps, which all depend on desc.
	desc = get_desc(month, local_user);
	if(desc) {
		const skin_desc_t *skin = desc->get_cursor();
		if(skin && skin->get_count() > 0 && skin->get_image_id(0) != NO_IMAGE) {
			cursor = skin->get_image_id(0);
		}
		const karte_t *w = welt();
		// The public player may go on building ways outside their time; any other player is
		// refused. Month 0 switches the check off.
		if(month != 0 && !desc->is_available(month) && player && !(w && player == w->get_public_player())) {
			return false;
		}
	}
	// Option windows open only for a local user holding ctrl: for roads of any type, and for other
	// ways only if elevated.
	if(!no_window && local_user && (flags & TOOL_FLAG_CTRL) && desc) {
		if(desc->get_waytype() == road_wt) {
			window_services().open_road_options(player, this, desc->get_styp() == type_flat);
		}
		else if(desc->get_styp() == type_elevated) {
			window_services().open_height_options(player, this);
		}
	}
	return desc != nullptr;
}


bool tool_build_way_t::exit(player_t *player)
{
	// The window works on this tool, so it is closed before the tool is set up afresh.
	window_services().close_tool_options(this);
	return init(player);
}


waytype_t tool_build_way_t::get_waytype() const
{
	const way_desc_t *d = get_desc(karte_t::world_timeline_month(), false);
	if(!d) {
		return invalid_wt;
	}
	// A tram descriptor itself carries the waytype of tracks, so its type is asked first.
	return d->get_styp() == type_tram ? tram_wt : d->get_waytype();
}


bool tool_build_way_t::is_elevated() const
{
	return desc && desc->get_styp() == type_elevated && desc->get_waytype() != air_wt;
}


bool tool_build_way_t::remove_preview_necessary() const
{
	// An elevated preview puts temporary decks on the map, which is_valid_pos() would otherwise
	// find as ground overhead.
	return !is_first_click() && is_elevated();
}


const tool_build_way_t *tool_build_way_t::option_source() const
{
	// Falls back to this tool when the descriptor has no registered way tool.
	if(use_toolbar_settings) {
		if(const tool_build_way_t *registry = get_build_way_tool_from_toolbar(desc)) {
			return registry;
		}
	}
	return this;
}


void tool_build_way_t::set_mode_str(char *buffer, overtaking_mode_t mode)
{
	// Writes a letter and the closing zero, so the buffer needs room for two characters. An
	// unlisted mode gives X.
	char c;
	switch(mode) {
		case halt_mode:         c = 'H'; break;
		case oneway_mode:       c = 'O'; break;
		case twoway_mode:       c = 'T'; break;
		case loading_only_mode: c = 'L'; break;
		case prohibited_mode:   c = 'P'; break;
		case inverted_mode:     c = 'I'; break;
		default:                c = 'X'; break;
	}
	buffer[0] = c;
	buffer[1] = 0;
}


uint8 tool_build_way_t::get_flag_color(uint8 street_flags)
{
	// The flags are two bits, so 3 is both together. 0 and values above 3 share the last colour.
	switch(street_flags) {
		case 1:  return 140;
		case 2:  return 63;
		case 3:  return 155;
		default: return 171;
	}
}


void tool_build_way_t::lower_onto_elevated_way(koord3d &pos) const
{
	// Elevated routes are given by the ground level under the deck. A shift click on an existing
	// deck at height 3 with a clearance of 1 is therefore taken as 2, and the new way meets the
	// old one.
	if((flags & TOOL_FLAG_SHIFT) && is_elevated() && way_of_desc(ground_at(pos), desc)) {
		pos.z = (sint8)(pos.z - way_height_clearance());
	}
}


void tool_build_way_t::start_at(koord3d &new_start)
{
	lower_onto_elevated_way(new_start);
	two_click_tool_t::start_at(new_start);
}


// Answers 0 for a refused tile, with a reason in error only where an object or way gives one. The
// cheap tests on slope, tunnel and water come first, ownership last.
uint8 tool_build_way_t::is_valid_pos(player_t *player, const koord3d &pos, const char *&error, const koord3d &)
{
	error = nullptr;
	grund_t *gr = ground_at(pos);
	if(!gr || !desc) {
		return 0;
	}
	// The slope must allow a way in at least one of the two axes.
	if((slope_t::flags[gr->get_weg_hang()] & (slope_t::way_ns | slope_t::way_ew)) == 0) {
		return 0;
	}
	if(gr->ist_tunnel() && !gr->ist_karten_boden()) {
		// Inside a tunnel only trams may join a road.
		if(!is_tram(desc) || !gr->hat_weg(road_wt)) {
			return 0;
		}
	}
	const bool elevated = is_elevated();
	if(desc->get_waytype() != water_wt && gr->get_typ() == grund_t::wasser) {
		if(!elevated) {
			return 0;
		}
		const karte_t *w = welt();
		// An elevated way may cross a water tile only where the grid is not below the water
		// height. The world needs no null check, since gr was found through it.
		if(w->lookup_hgt(pos.get_2d()) < w->get_water_hgt(pos.get_2d())) {
			return 0;
		}
	}
	if(elevated) {
		// From here on gr is the deck above, not the ground clicked. No deck means free space; any
		// other kind of ground at that height blocks the way.
		gr = ground_at(pos + koord3d(0, 0, way_height_clearance()));
		if(!gr) {
			return POS_VALID_ENDPOINT;
		}
		if(gr->get_typ() != grund_t::monorailboden) {
			return 0;
		}
	}

	if(weg_t *way = way_of_desc(gr, desc)) {
		const waytype_t wt = desc->get_waytype();
		if(wt == road_wt || wt == water_wt) {
			// Roads and canals may be joined whoever owns them.
			return POS_VALID_ENDPOINT;
		}
		// For other ways the refusal text of the existing way is both the test and the message.
		error = way->is_deletable(player);
		return error ? 0 : POS_VALID_ENDPOINT;
	}
	// Without a player there is no ownership to check.
	if(!player) {
		return POS_VALID_ENDPOINT;
	}
	// Ways are left out of the count because they were dealt with above. Vehicles and labels do
	// not block; the first other object that the player may not remove does.
	const int ways = gr->hat_wege() ? (gr->has_two_ways() ? 2 : 1) : 0;
	const int others = (int)gr->obj_count() - ways;
	for(int i = 0; i < others; i++) {
		obj_t *obj = gr->obj_bei((uint8)i);
		if(!obj || obj->is_moving() || obj->get_typ() == obj_t::label) {
			continue;
		}
		if(const char *refusal = obj->is_deletable(player)) {
			error = refusal;
			return 0;
		}
	}
	return POS_VALID_ENDPOINT;
}


void tool_build_way_t::calc_route(way_builder_t &builder, const koord3d &start, const koord3d &end)
{
	// Trams are passed to the builder under their own number, though their descriptor says track.
	way_builder_t::bautyp_t bautyp = is_tram(desc) ? (way_builder_t::bautyp_t)tram_wt : (way_builder_t::bautyp_t)desc->get_waytype();
	if(is_elevated()) {
		// Set before init_builder(), together with the flag that makes the route elevated.
		builder.extra_height = option_source()->extra_height;
		bautyp |= way_builder_t::elevated_flag;
	}
	builder.init_builder(bautyp, desc, nullptr, nullptr);

	const bool ctrl = (flags & TOOL_FLAG_CTRL) != 0;
	// With ctrl, existing ways may be replaced even by slower ones; without it, faster ones are
	// kept.
	if(ctrl) {
		builder.set_keep_existing_ways(false);
	}
	else {
		builder.set_keep_existing_faster_ways(true);
	}

	// The end gets the same correction that start_at() gave the start, so both ends lie on the
	// same kind of level.
	koord3d ziel = end;
	lower_onto_elevated_way(ziel);

	// The environment setting counts only outside network games and scripts; there ctrl alone
	// decides, so the route does not depend on a machine's own settings.
	if(ctrl || (env_t::straight_way_without_control && !env_t::networkmode && !(flags & TOOL_FLAG_SCRIPT))) {
		dbg->message("tool_build_way_t()", "try straight route");
		builder.calc_straight_route(start, ziel);
	}
	else {
		builder.calc_route(start, ziel);
	}
	dbg->message("tool_build_way_t()", "builder found route with %d squares length.", (int)builder.get_count());
}


namespace {

// Builds the route the builder found, without the building sounds; "" when
// it found none (fewer than two tiles).
const char *build_found_route(way_builder_t &builder)
{
	// A route needs a start and an end; a single tile builds nothing.
	if(builder.get_count() < 2) {
		return "";
	}
	karte_t *w = welt();
	// Sound has to be switched on again after the build, or the world would stay silent.
	w->set_sound(false);
	builder.build();
	w->set_sound(true);
	return nullptr;
}

} // namespace


const char *tool_build_way_t::do_work(player_t *player, const koord3d &start, const koord3d &end)
{
	if(!desc) {
		return "";
	}
	way_builder_t builder(player);
	calc_route(builder, start, end);
	// These options are handed over after the route is found but before build(), which is the step
	// that lays the road.
	const tool_build_way_t *options = option_source();
	builder.overtaking_mode = (sint8)options->overtaking_mode;
	builder.street_flags = options->street_flags;
	return build_found_route(builder);
}


void tool_build_way_t::mark_tiles(player_t *player, const koord3d &start, const koord3d &end)
{
	if(!desc) {
		return;
	}
	way_builder_t builder(player);
	calc_route(builder, start, end);
	sint8 offset = 0;
	if(is_elevated()) {
		const uint8 extra = option_source()->extra_height;
		// The marker goes where the deck will be: an extra height of 2 and a clearance of 1 lift a
		// route tile at 4 to 7. For ways on the ground the offset stays 0.
		offset = (sint8)((extra > way_builder_t::max_extra_height ? way_builder_t::max_extra_height : extra) + way_height_clearance());
	}
	if(builder.get_count() < 2) {
		return;
	}
	const sint64 estimate = builder.calc_costs();
	const char *text = tooltip_with_price_length("Building costs estimates", estimate, builder.get_count());
	window_services().show_static_tooltip(text);

	karte_t *w = welt();
	const koord3d_vector_t &route = builder.get_route();
	for(uint32 i = 0; i < route.get_count(); i++) {
		const koord3d below = route[i];
		const koord3d pos = below + koord3d(0, 0, offset);
		grund_t *gr = ground_at(pos);
		if(!gr) {
			// A temporary deck for the marker; the preview cleanup takes it
			// away again while nothing stands on it.
			const grund_t *base = ground_at(below);
			// The deck copies the slope of the tile below, so that slope images fit; without
			// ground there it is flat.
			const slope_t::type slope = base ? base->get_grund_hang() : (slope_t::type)slope_t::flat;
			gr = new monorailboden_t(pos, slope);
			w->access(pos.get_2d())->boden_hinzufuegen(gr);
		}
		// No marker is put on open water.
		if(gr->get_typ() == grund_t::wasser) {
			continue;
		}
		zeiger_t *marker = new zeiger_t(pos, player);
		image_id image;
		const slope_t::type slope = gr->get_weg_hang();
		if(slope != slope_t::flat) {
			image = desc->get_slope_image_id(slope, 0);
		}
		else {
			const weg_t *existing = way_of_desc(gr, desc);
			// Joins the directions of an existing way to those of the route, so that a crossing or
			// junction already looks as it will when built.
			const ribi_t::ribi r = (ribi_t::ribi)((existing ? existing->get_ribi_unmasked() : (ribi_t::ribi)ribi_t::none) | route.get_ribi(i));
			// Bends use the diagonal image if the way has one, else the plain image for these
			// directions. Power lines never use it.
			const image_id diagonal = desc->get_waytype() != powerline_wt && (ribi_t::flags[r] & ribi_t::bend)
				? desc->get_diagonal_image_id(r, 0) : NO_IMAGE;
			image = diagonal != NO_IMAGE ? diagonal : desc->get_image_id(r, 0);
		}
		marker->set_image(image);
		// The marker stands on the tile and is also listed in preview_markers, through which the
		// preview can be removed again.
		gr->obj_add(marker);
		marker->set_yoff((sint8)-gr->get_weg_yoff());
		preview_markers.append(marker);
		marker->mark_image_dirty(marker->get_image(), 0);
	}
}


const way_desc_t *tool_build_cityroad::get_desc(uint16, bool) const
{
	// The city's road comes from the world, so the parameter, the month and the remembered
	// defaults have no influence.
	const karte_t *w = welt();
	return w ? w->get_city_road() : nullptr;
}


const char *tool_build_cityroad::do_work(player_t *player, const koord3d &start, const koord3d &end)
{
	if(!desc) {
		return "";
	}
	way_builder_t builder(player);
	// Set before routing. The overtaking mode is this tool's own here, not that of
	// option_source(), and no street flags are passed on.
	builder.with_sidewalk = true;
	builder.overtaking_mode = (sint8)overtaking_mode;
	calc_route(builder, start, end);
	return build_found_route(builder);
}

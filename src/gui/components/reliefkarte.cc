// The minimap's colours per map mode, its overlays and its updates from
// the world. There is one instance for the whole run.

#include "reliefkarte.h"

#include <algorithm>
#include <cstdlib>

#include "../../boden/grund.h"
#include "../../boden/wege/weg.h"
#include "../../dataobj/loadsave.h"
#include "../../dataobj/powernet.h"
#include "../../dataobj/settings.h"
#include "../../dataobj/translator.h"
#include "../../descriptor/building_desc.h"
#include "../../descriptor/factory_desc.h"
#include "../../descriptor/skin_desc.h"
#include "../../display/kelgraph.h"
#include "../../display/kelgraph_images.h"
#include "../../display/kelgraph_prims.h"
#include "../../display/kelgraph_draw.h"
#include "../../display/kelgraph_text.h"
#include "../../display/viewport.h"
#include "../../kelcity.h"
#include "../../keldepot.h"
#include "../../kelevent.h"
#include "../../kelfab.h"
#include "../../kelskin.h"
#include "../../kelrelief.h"
#include "../../kelplan.h"
#include "../../kelworld.h"
#include "../../obj/gebaeude.h"
#include "../../obj/leitung2.h"
#include "../../player/kelplay.h"
#include "../../utils/kelrandom.h"
#include "../../utils/palette.h"

// Keeps a picture of the world in colour_buffer, one colour per pixel, and draws it with overlays
// on top. calc_map sizes the buffer for the visible section and has calc_map_pixel colour each
// tile by mode; draw calls it when the mode, the section or recalc_pending asks for it, copies the
// buffer to the screen and then adds network, stops, towns, factories, depots and the main view's
// outline. karte_to_screen and screen_to_karte convert between tiles and pixels for the painting,
// the overlays and the mouse. infowin_event stores the tile under the mouse, which later drawings
// use for names and factory links.
reliefkarte_t *reliefkarte_t::single_instance = nullptr;
uint32 reliefkarte_t::mode = reliefkarte_t::MAP_TOWNS;
// The mode of the last drawing. draw compares it with mode to find out which flags changed.
uint32 reliefkarte_t::last_mode = reliefkarte_t::MAP_TOWNS;
bool reliefkarte_t::is_visible = false;

// Running maxima that scale the colours. A 0 in the first three means that nothing has been
// gathered yet, which makes calc_map_pixel start an extra pass. The others begin at 1 because some
// of them are used as divisors.
sint32 reliefkarte_t::max_cargo = 0;
sint32 reliefkarte_t::max_passed = 0;
sint32 reliefkarte_t::max_building_level = 0;
sint32 reliefkarte_t::max_service = 1;
sint32 reliefkarte_t::max_transfer = 1;
sint32 reliefkarte_t::max_origin = 1;
sint32 reliefkarte_t::max_waiting = 1;
sint32 reliefkarte_t::max_tourist_ziele = 1;
// Largest change in waiting found by the previous drawing of the stops; draw_stops uses it as the
// scale for the next one.
sint32 reliefkarte_t::max_waiting_change = 1;

// violet through blue, green, yellow and orange to red
const uint8 reliefkarte_t::severity_color[10] = { 106, 2, 85, 86, 29, 30, 171, 71, 39, 132 };


namespace {

inline system_color_t pal(int index)
{
	// The mask keeps any index inside 256 palette entries, so a company colour + 3 cannot read
	// past them.
	return specialcolormap_all_day[index & 0xFF];
}

// Upper limit for both zoom factors, when stepping as well as when loading.
const sint16 MAX_ZOOM = 16;

void fill_buffer(array2d_tpl<system_color_t> &buffer, system_color_t colour)
{
	for(uint32 y = 0; y < buffer.get_height(); y++) {
		for(uint32 x = 0; x < buffer.get_width(); x++) {
			buffer.at(x, y) = colour;
		}
	}
}

} // namespace


reliefkarte_t *reliefkarte_t::get_karte()
{
	if(single_instance == nullptr) {
		single_instance = new reliefkarte_t();
	}
	return single_instance;
}


reliefkarte_t::reliefkarte_t()
{
	// mode is static, so creating the instance also resets a mode chosen before.
	mode = MAP_TOWNS;
}


reliefkarte_t::~reliefkarte_t()
{
	delete colour_buffer;
	if(single_instance == this) {
		single_instance = nullptr;
	}
}


// Brings the map back to its state before the first drawing, while mode and the zoom factors stay.
// With is_visible false, calc_map_pixel ignores tiles until calc_map has run again.
void reliefkarte_t::init()
{
	delete colour_buffer;
	colour_buffer = nullptr;
	recalc_pending = true;
	is_visible = false;
	calc_map_size();
	max_cargo = max_passed = max_building_level = 0;
	max_service = max_transfer = max_origin = max_waiting = max_tourist_ziele = 1;
	set_current_cnv(convoihandle_t());
}


// Derives the size of the whole map in pixels from the world and the zoom. A 64 x 64 world at zoom
// 1 gives 64 x 64 pixels in the straight layout and (128 - 1) + 2 = 129 by 64 in the isometric
// one. The clamp keeps the results within sint16, and without a world the straight size is 0.
void reliefkarte_t::calc_map_size()
{
	const karte_t *welt = karte_t::world;
	const sint32 w = welt ? welt->get_size().x : 0;
	const sint32 h = welt ? welt->get_size().y : 0;
	sint32 sw, sh;
	if(isometric) {
		sw = ((w + h) * zoom_in - 1) / zoom_out + 2 * zoom_in;
		sh = ((w + h) * zoom_in / 2) / zoom_out;
	}
	else {
		sw = w * zoom_in / zoom_out;
		sh = h * zoom_in / zoom_out;
	}
	set_size(scr_size((sint16)std::clamp<sint32>(sw, 0, 32767), (sint16)std::clamp<sint32>(sh, 0, 32767)));
	recalc_pending = true;
}


// Moves one factor by one step, and at least one of the two stays at 1: zooming in first brings
// zoom_out down to 1 and only then raises zoom_in; zooming out goes the other way. Returns false
// at the limit, and then nothing is recalculated.
bool reliefkarte_t::change_zoom_factor(bool magnify)
{
	const karte_t *welt = karte_t::world;
	const sint32 side = welt ? std::max<sint32>(1, welt->get_size_max()) : 1;
	bool changed = false;
	if(magnify) {
		if(zoom_out >= 2) {
			zoom_out--;
			changed = true;
		}
		else if(zoom_in < std::min<sint32>(MAX_ZOOM, 32767 / (2 * side))) {
			zoom_in++;
			changed = true;
		}
	}
	else {
		if(zoom_in >= 2) {
			zoom_in--;
			changed = true;
		}
		else if(zoom_out <= MAX_ZOOM - 1) {
			zoom_out++;
			changed = true;
		}
	}
	if(changed) {
		calc_map_size();
	}
	return changed;
}


scr_coord reliefkarte_t::karte_to_screen(const koord &k) const
{
	const sint32 h = karte_t::world ? karte_t::world->get_size().y : 0;
	sint32 x = k.x * zoom_in, y = k.y * zoom_in;
	if(isometric) {
		// The shift by the world's height keeps the leftmost tile on the map: at zoom 1, tile (0,
		// h - 1) comes out at x = 0.
		const sint32 xi = x - y + h * zoom_in - 1;
		const sint32 yi = (x + y) / 2;
		x = xi;
		y = yi;
	}
	return scr_coord((sint16)(x / zoom_out), (sint16)(y / zoom_out));
}


// Inverse of karte_to_screen up to the remainders that the integer divisions drop. The result may
// lie outside the world, so users have to check it. In the straight layout with zoom_in 4, pixel
// 13 belongs to tile 3; with zoom_out 2 it stands for tile 26.
koord reliefkarte_t::screen_to_karte(const scr_coord &p) const
{
	const sint32 h = karte_t::world ? karte_t::world->get_size().y : 0;
	const sint32 x = p.x * zoom_out / zoom_in, y = p.y * zoom_out / zoom_in;
	if(isometric) {
		const sint32 X = (x + 2 * y - h) / 2;
		return koord((sint16)X, (sint16)(2 * y - X));
	}
	return koord((sint16)x, (sint16)y);
}


// Takes coordinates relative to the buffer, not to the whole map. Pixels outside are dropped, so
// callers may paint tiles that are partly or wholly out of the section.
void reliefkarte_t::set_relief_color_clip(sint16 x, sint16 y, system_color_t colour)
{
	if(colour_buffer && x >= 0 && y >= 0 && (uint32)x < colour_buffer->get_width() &&
	   (uint32)y < colour_buffer->get_height()) {
		colour_buffer->at((uint32)x, (uint32)y) = colour;
	}
}


void reliefkarte_t::set_relief_farbe(koord k, system_color_t colour)
{
	if(colour_buffer == nullptr || karte_t::world == nullptr || !karte_t::world->is_within_limits(k)) {
		return;
	}
	// The buffer holds just the visible section, so its offset has to be taken off first.
	const scr_coord p = karte_to_screen(k) - area_offset;
	if(!isometric) {
		for(sint32 dy = 0; dy < zoom_in; dy++) {
			for(sint32 dx = 0; dx < zoom_in; dx++) {
				set_relief_color_clip((sint16)(p.x + dx), (sint16)(p.y + dy), colour);
			}
		}
		return;
	}
	// a flat diamond around a middle row n pixels wide
	const sint32 n = zoom_out < 2 ? 2 * zoom_in : 1;
	// Number of rows above and below the middle one. With zoom_in 4, n is 8 and half is 0 + 9 / 5
	// = 1: the middle row is 8 pixels wide and its two neighbours run from 2 to 5, 4 pixels. With
	// zoom_in 1 just a row of two pixels remains.
	const sint32 half = n / 18 + (n + 1) / 5;
	const sint32 r0 = p.y + half;
	if(r0 >= 0) {
		for(sint32 i = 0; i < n; i++) {
			set_relief_color_clip((sint16)(p.x + i), (sint16)r0, colour);
		}
	}
	for(sint32 k2 = 1; k2 <= half; k2++) {
		for(sint32 i = 2 * k2; i < n - 2 * k2 + ((n / 2) % 2); i++) {
			set_relief_color_clip((sint16)(p.x + i), (sint16)(r0 - k2), colour);
			set_relief_color_clip((sint16)(p.x + i), (sint16)(r0 + k2), colour);
		}
	}
}


// Recomputes the whole buffer for the wanted section. The buffer is never larger than the map
// itself; draw fills what is left of the section. It is allocated anew only when its size changes.
void reliefkarte_t::calc_map()
{
	calc_map_count++;
	const scr_size s = get_size();
	const sint32 bw = std::max<sint32>(0, std::min<sint32>(wanted_size.w, s.w));
	const sint32 bh = std::max<sint32>(0, std::min<sint32>(wanted_size.h, s.h));
	if(colour_buffer == nullptr || colour_buffer->get_width() != (uint32)bw || colour_buffer->get_height() != (uint32)bh) {
		delete colour_buffer;
		colour_buffer = new array2d_tpl<system_color_t>((uint32)bw, (uint32)bh);
		fill_buffer(*colour_buffer, pal(240));
	}
	area_offset = wanted_offset;
	area_size = wanted_size;
	// Both flags must be set before the first tile is painted: calc_map_pixel does nothing while
	// is_visible is false.
	recalc_pending = false;
	is_visible = true;
	const karte_t *welt = karte_t::world;
	if(welt == nullptr) {
		return;
	}
	if(isometric) {
		// The corners around the diamond belong to no tile, so old colours there would stay after
		// a scroll. All tiles are visited, and those outside the section are clipped pixel by
		// pixel.
		fill_buffer(*colour_buffer, pal(240));
		for(sint16 y = 0; y < welt->get_size().y; y++) {
			for(sint16 x = 0; x < welt->get_size().x; x++) {
				calc_map_pixel(koord(x, y));
			}
		}
		return;
	}
	const sint32 x0 = area_offset.x * zoom_out / zoom_in;
	const sint32 y0 = area_offset.y * zoom_out / zoom_in;
	// The extra 1 covers a last tile that is cut by the edge. With zoom_in 4, offset 10 and a
	// width of 100, x0 is 2 and x_end is 28; the last pixel, 109, belongs to tile 27, which would
	// otherwise be left out.
	const sint32 x_end = x0 + bw * zoom_out / zoom_in + 1;
	const sint32 y_end = y0 + bh * zoom_out / zoom_in + 1;
	// When zoomed out, several tiles share a pixel, so one tile in zoom_out stands for them.
	for(sint32 y = y0; y < y_end; y += zoom_out) {
		for(sint32 x = x0; x < x_end; x += zoom_out) {
			calc_map_pixel(koord((sint16)x, (sint16)y));
		}
	}
}


// Linear scale over the ten severity colours. The + 1 keeps amount == max below step 10: 100 of
// 100 gives 1000 / 101 = 9, and 50 of 100 gives 4. The clamp catches negative amounts and those
// above max.
system_color_t reliefkarte_t::calc_severity_color(sint32 amount, sint32 max)
{
	if(max == 0) {
		return pal(106);
	}
	const sint64 step = (sint64)amount * 10 / ((sint64)max + 1);
	return pal(severity_color[std::clamp<sint64>(step, 0, 9)]);
}


// Logarithmic scale: each halving of the amount costs about one colour step, so small values stay
// distinguishable beside a large maximum. With max 100, an amount of 100 scales to 1013 and step
// 9, 50 to 506 and step 8, 10 to 101 and step 6. Zero and negative amounts get step 0.
system_color_t reliefkarte_t::calc_severity_color_log(sint32 amount, sint32 max)
{
	if(max < 2) {
		return pal(106);
	}
	// in 64 bits: amount * 1024 leaves 32 bits above 4194303
	const sint64 scaled = (sint64)amount * 1024 / ((sint64)max + 1);
	sint32 step = 0;
	if(scaled > 0) {
		uint64 v = (uint64)scaled;
		while(v > 1) {
			v >>= 1;
			step++;
		}
	}
	return pal(severity_color[std::clamp<sint32>(step, 0, 9)]);
}


system_color_t reliefkarte_t::calc_hoehe_farbe(sint16 height, sint16 water_level)
{
	return relief_height_colour(height, water_level);
}


namespace {

// palette index of a company's first colour + 3
system_color_t owner_colour(const player_t *owner)
{
	return pal(owner->get_player_color1() + 3);
}

} // namespace


system_color_t reliefkarte_t::calc_relief_farbe(const grund_t *gr)
{
	return relief_ground_colour(gr);
}


// Paints one tile: first its plain relief colour, then, where the mode has something to show, a
// second colour over it. Tiles without a match keep the relief colour.
void reliefkarte_t::calc_map_pixel(koord k)
{
	const karte_t *welt = karte_t::world;
	if(!is_visible || welt == nullptr || !welt->is_within_limits(k)) {
		return;
	}
	const planquadrat_t *plan = welt->access(k);
	if(plan->get_boden_count() == 0) {
		return;
	}
	// The last ground in the square's list stands for the whole square.
	const grund_t *gr = plan->get_boden_bei((uint8)(plan->get_boden_count() - 1));
	if(gr == nullptr) {
		return;
	}
	// A convoy on the tile hides whatever the mode would show, except in the passenger destination
	// mode.
	if(mode != MAP_PAXDEST && gr->obj_liste().get_convoi_vehicle()) {
		set_relief_farbe(k, pal(171));
		return;
	}
	set_relief_farbe(k, calc_relief_farbe(gr));

	const weg_t *way1 = gr->hat_wege() ? gr->get_weg(any_wt) : nullptr;
	const weg_t *way2 = nullptr;
	if(way1 && gr->obj_count() > 1) {
		// A second way, as at a crossing, is looked for at object index 1 and nowhere else.
		const obj_t *o = gr->obj_bei(1);
		if(o && o->get_typ() == obj_t::way) {
			way2 = static_cast<const weg_t *>(o);
		}
	}
	// The overlay flags are masked out, and the rest has to equal one of the cases exactly;
	// otherwise the relief colour stays.
	switch(mode & ~(uint32)MAP_OVERLAY_FLAGS) {
		case MAP_PASSENGERS:
		case MAP_MAIL: {
			if(plan->get_haltlist_count() == 0) {
				break;
			}
			const halthandle_t s = plan->get_haltlist()[0];
			const bool pax = (mode & MAP_PASSENGERS) != 0;
			if(s.is_bound() && (pax ? s->get_pax_enabled() : s->get_mail_enabled()) &&
			   !s->get_connections(pax ? 0 : 1).empty() && s->get_owner()) {
				set_relief_farbe(k, owner_colour(s->get_owner()));
			}
			break;
		}
		case MAP_FREIGHT:
		case MAP_TRAFFIC: {
			const bool freight = (mode & MAP_FREIGHT) != 0;
			sint32 &max_v = freight ? max_cargo : max_passed;
			// The first tile met with an empty maximum sets it to 1 and starts a nested calc_map,
			// which raises the maximum over its tiles; the outer run then goes on with that scale.
			// Setting the 1 before the call is what stops the recursion at one level.
			if(max_v == 0) {
				max_v = 1;
				calc_map();
				return;
			}
			if(way1) {
				const way_statistics kind = freight ? WAY_STAT_FREIGHT : WAY_STAT_CONVOYS;
				// Where two ways meet, the tile shows the sum of both, and the sum also counts for
				// the maximum.
				sint32 v = way1->get_statistics(1, kind);
				if(way2) {
					v += way2->get_statistics(1, kind);
				}
				max_v = std::max(max_v, v);
				set_relief_farbe(k, calc_severity_color_log(v, max_v));
			}
			break;
		}
		case MAP_TRACKS: {
			if(!way1) {
				break;
			}
			const weg_t *track = nullptr;
			if(way1->get_waytype() == track_wt) {
				track = way1;
			}
			else if(way1->get_waytype() < track_wt && way2 && way2->get_waytype() == track_wt) {
				track = way2;
			}
			if(track) {
				set_relief_farbe(k, pal(track->is_electrified() ? 131 : 215));
				// Painted after the track colour, so signs and signals win over electrification.
				if(track->has_sign() || track->has_signal()) {
					set_relief_farbe(k, pal(171));
				}
			}
			break;
		}
		case MAP_SPEEDLIMIT: {
			const sint32 s = gr->get_max_speed();
			if(s > 0) {
				// A step is about 45 speed units wide: 100 gives 1000 / 451 = 2, 450 gives 9, and
				// faster ways stay at 9. Tiles with no limit above 0 keep the relief colour.
				set_relief_farbe(k, pal(severity_color[std::clamp<sint32>(s * 10 / 451, 0, 9)]));
			}
			break;
		}
		case MAP_POWERLINES: {
			const leitung_t *lt = gr->obj_liste().get_leitung();
			if(lt && lt->get_net()) {
				const uint64 supply = lt->get_net()->get_supply();
				const uint64 demand = lt->get_net()->get_demand();
				if(supply == 0) {
					set_relief_farbe(k, pal(106));
				}
				else {
					// Share of the supply that is asked for, in tenths: a demand of 500 against a
					// supply of 999 gives 5000 / 1000 = step 5. Overloaded nets stay at 9. The
					// branch above already took nets without supply.
					const uint64 step = demand * 10 / (supply + 1);
					set_relief_farbe(k, pal(severity_color[std::min<uint64>(step, 9)]));
				}
			}
			break;
		}
		case MAP_FOREST: {
			const uint8 n = gr->obj_count();
			// The last object decides, and it takes at least two objects on the tile, so a single
			// tree is not marked.
			if(n >= 2 && gr->obj_bei((uint8)(n - 1)) && gr->obj_bei((uint8)(n - 1))->get_typ() == obj_t::baum) {
				set_relief_farbe(k, pal(140));
			}
			break;
		}
		case MAP_OWNERSHIP: {
			// A stop's owner goes before the way's owner, and a building with an owner, checked
			// last, paints over both. Ways without an owner get a colour of their own.
			if(gr->is_halt()) {
				if(const player_t *owner = gr->get_halt()->get_owner()) {
					set_relief_farbe(k, owner_colour(owner));
				}
			}
			else if(way1) {
				const player_t *owner = way1->get_owner();
				set_relief_farbe(k, owner ? owner_colour(owner) : pal(155));
			}
			if(const obj_t *gb = gr->suche_obj(obj_t::gebaeude)) {
				if(const player_t *owner = gb->get_owner()) {
					set_relief_farbe(k, owner_colour(owner));
				}
			}
			break;
		}
		case MAP_BUILDINGS: {
			if(max_building_level == 0) {
				// Same two-pass start as for freight: 1 first, then a nested calc_map to find the
				// highest level.
				max_building_level = 1;
				calc_map();
				return;
			}
			if(gr->get_typ() == grund_t::fundament) {
				const gebaeude_t *gb = static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude));
				if(gb && gb->is_city_building()) {
					const sint32 l = gb->get_tile()->get_desc()->get_level();
					max_building_level = std::max(max_building_level, l);
					set_relief_farbe(k, calc_severity_color(l, max_building_level));
				}
			}
			break;
		}
		default:
			break;
	}
}


// Choosing the same city again does nothing. The change counter is taken over here, so
// draw_city_destinations reacts to changes made after this point. Null means that no city is
// shown.
void reliefkarte_t::set_city(const stadt_t *city)
{
	if(city == dest_city) {
		return;
	}
	dest_city = city;
	if(city) {
		city_change_seen = city->get_pax_destinations_new_change();
	}
	// a hidden minimap only takes note: recomputing would make it count as
	// shown, and the world would paint squares for nobody
	if(is_visible) {
		calc_map();
	}
	else {
		recalc_pending = true;
	}
}


// Reads or writes the two factors; their order is part of the saved record. Out of range values
// are clamped, and zoom_in wins if both exceed 1: zoom_out 3 with zoom_in 4 becomes 1 and 4.
void reliefkarte_t::rdwr(loadsave_t *file)
{
	file->rdwr_short(zoom_out);
	file->rdwr_short(zoom_in);
	// a damaged record keeps one factor at 1 and both in range
	zoom_out = std::clamp<sint16>(zoom_out, 1, MAX_ZOOM);
	zoom_in = std::clamp<sint16>(zoom_in, 1, MAX_ZOOM);
	if(zoom_in > 1) {
		zoom_out = 1;
	}
}


// Returns a palette index, not a colour; the caller passes it through pal().
uint8 reliefkarte_t::depot_color(sint16 obj_type)
{
	switch(obj_type) {
		case obj_t::bahndepot: return 155;
		case obj_t::strassendepot: return 171;
		case obj_t::schiffdepot: return 131;
		case obj_t::airdepot: return 76;
		case obj_t::monoraildepot: return 128;
		case obj_t::tramdepot: return 153;
		default: return 134;
	}
}


// Looks for a factory at hover_tile, then at one tile's distance in the four straight directions,
// and with far set also at two tiles. The nearer ring goes first, and diagonal neighbours are not
// tried. Null when there is no world or no hit.
fabrik_t *reliefkarte_t::get_fab(koord, bool far) const
{
	const karte_t *welt = karte_t::world;
	if(welt == nullptr) {
		return nullptr;
	}
	const auto at = [welt](koord k) -> fabrik_t * {
		const planquadrat_t *plan = welt->access(k);
		const grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
		return gr ? const_cast<fabrik_t *>(relief_factory_on(gr)) : nullptr;
	};
	if(fabrik_t *f = at(hover_tile)) {
		return f;
	}
	for(int dist = 1; dist <= (far ? 2 : 1); dist++) {
		for(const koord &d : koord::nsew) {
			if(fabrik_t *f = at(hover_tile + koord((sint16)(d.x * dist), (sint16)(d.y * dist)))) {
				return f;
			}
		}
	}
	return nullptr;
}


// Draws lines from the factory near the mouse to its customers, or to its suppliers while bit 1 of
// the control/shift state is set. Returns that factory, so that draw can label it after the lines.
fabrik_t *reliefkarte_t::draw_fab_connections(system_color_t colour, scr_coord pos) const
{
	fabrik_t *f = get_fab(hover_tile, true);
	// A null result also covers a missing world, which is why welt is used unchecked below.
	if(f == nullptr) {
		return nullptr;
	}
	const karte_t *welt = karte_t::world;
	const scr_coord from = pos + karte_to_screen(f->get_pos().get_2d());
	const bool suppliers = (event_get_last_control_shift() & 1) != 0;
	const vector_tpl<koord> &list = suppliers ? f->get_suppliers() : f->get_lieferziele();
	for(const koord &k : list) {
		const planquadrat_t *plan = welt->access(k);
		const grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
		const fabrik_t *g = gr ? relief_factory_on(gr) : nullptr;
		if(g == nullptr) {
			continue;
		}
		const scr_coord to = pos + karte_to_screen(g->get_pos().get_2d());
		display_direct_line_rgb(from.x, from.y, to.x, to.y, colour);
		// Bit 0x400 of the ticks flips every 1024 ticks, which makes the marker blink.
		display_fillbox_wh_clip_rgb((sint16)(to.x - 1), (sint16)(to.y - 1), 3, 3,
		                            pal((welt->get_ticks() & 0x400) ? 215 : 131), true);
		const char *name = translator::translate(g->get_name());
		const sint16 w = (sint16)(proportional_string_width(name) + 8);
		// Keeps the label inside the map. The inner max matters when the label is wider than the
		// map: std::clamp needs a lower bound that does not exceed the upper one.
		const sint16 x = (sint16)std::clamp<sint32>(to.x + 10, pos.x, std::max<sint32>(pos.x, pos.x + get_size().w - w));
		display_ddd_proportional_clip(x, to.y, w, 0, pal(5), pal(215), name, true);
	}
	return f;
}


// Brings the buffer up to date with the city's destinations by comparing change counters. Needs a
// dest_city, which draw checks. A counter that went down means the grid started afresh, so the
// whole map is painted again to remove old marks.
void reliefkarte_t::draw_city_destinations()
{
	const uint32 c = dest_city->get_pax_destinations_new_change();
	if(c < city_change_seen) {
		calc_map();
	}
	else if(c > city_change_seen) {
		const karte_t *welt = karte_t::world;
		const sint32 W = welt->get_size().x, H = welt->get_size().y;
		const sparse_tpl<uint16> &grid = dest_city->get_pax_destinations_new();
		grid.for_each([&](koord cell, const uint16 &colour) {
			// Spreads a grid of 256 x 256 cells over the world. With a width of 512, cell 10
			// covers tiles 20 and 21. With a width of 100, cell 1 covers no tile and cell 2 covers
			// tile 0.
			for(sint32 y = H * cell.y / 256; y < H * (cell.y + 1) / 256; y++) {
				for(sint32 x = W * cell.x / 256; x < W * (cell.x + 1) / 256; x++) {
					set_relief_farbe(koord((sint16)x, (sint16)y), colour);
				}
			}
		});
	}
	city_change_seen = c;
}


namespace {

// The aeroplane and the anchor of stops drawn without the pakset's
// station symbols, 11 x 11 pixels each, top row first.
const char *const airport_symbol[11] = {
	"XXXXXXXXXXX", "X....X....X", "X....X....X", "X....X....X", "X...XXX...X", "X.XXXXXXX.X",
	"XXXXXXXXXXX", "XX...X...XX", "X....X....X", "X...XXX...X", "XXXXXXXXXXX",
};
const char *const harbour_symbol[11] = {
	"XXXXXXXXXXX", "X...XXX...X", "X....X....X", "X.XXXXXXX.X", "X...XXX...X", "X....X....X",
	"XXX..X..XXX", "XXXX.X.XXXX", "X.XXXXXXX.X", "X..XXXXX..X", "XXXXXXXXXXX",
};

// Only the X pixels are painted, so the map stays visible through the dots.
void draw_symbol(const char *const rows[11], sint16 x, sint16 y, system_color_t colour)
{
	for(sint16 j = 0; j < 11; j++) {
		for(sint16 i = 0; i < 11; i++) {
			if(rows[j][i] == 'X') {
				display_fillbox_wh_clip_rgb((sint16)(x + i), (sint16)(y + j), 1, 1, colour, true);
			}
		}
	}
}

} // namespace


void reliefkarte_t::draw_station_type(const haltestelle_t &s, sint16 x, sint16 y, system_color_t colour)
{
	const uint32 st = s.get_station_type();
	if(const skin_desc_t *skin = skinverwaltung_t::station_type) {
		const sint8 owner = s.get_owner() ? (sint8)s.get_owner()->get_player_nr() : 0;
		int drawn = 0;
		for(uint16 bit = 0; bit <= 8; bit++) {
			if(!(st & (1u << bit))) {
				continue;
			}
			const image_id img = skin->get_image_id(bit);
			if(img == NO_IMAGE) {
				continue;
			}
			// Symbols fill two rows, column by column, 12 pixels apart: the first at (4, 4), the
			// second below it, the third at (16, 4). Types without an image take no place, because
			// drawn counts just the images shown.
			display_color_img(img, (sint16)(x + 4 + (drawn / 2) * 12), (sint16)(y + 4 + (drawn % 2) * 12), owner, 0, true);
			drawn++;
		}
		return;
	}
	// An airport symbol goes above the stop and a harbour symbol below it, so a stop with both
	// shows both.
	if(st & haltestelle_t::airstop) {
		draw_symbol(airport_symbol, (sint16)(x + 5), (sint16)std::max(y - 11, 0), colour);
	}
	if(st & haltestelle_t::dock) {
		draw_symbol(harbour_symbol, (sint16)(x + 5), (sint16)std::max(y + 2, 0), colour);
	}
}


// Draws a circle for each stop in stop_list, with colour and radius chosen by the first matching
// mode flag. An empty list is filled here from all stops when a stop mode is on; otherwise the
// list is used as it is.
void reliefkarte_t::draw_stops(scr_coord pos)
{
	if(stop_list.empty() && (mode & MAP_STOP_FLAGS)) {
		for(const halthandle_t &h : haltestelle_t::get_alle_haltestellen()) {
			if(mode & MAP_ORIGIN) {
				if(h->get_pax_enabled() || h->get_mail_enabled()) {
					stop_list.append(h);
				}
			}
			else if(mode & MAP_TRANSFERS) {
				if(h->is_transfer(0) || h->is_transfer(1)) {
					stop_list.append(h);
				}
			}
			else {
				stop_list.append(h);
			}
		}
	}
	sint32 m = 1;
	const char *hover_name = nullptr;
	scr_coord hover_pos;
	system_color_t hover_frame = 0;
	for(const halthandle_t &s : stop_list) {
		// The list outlives a single drawing, so a stop may be gone since it was filled.
		if(!s.is_bound()) {
			continue;
		}
		const koord base = s->get_basis_pos();
		const scr_coord p = pos + karte_to_screen(base);
		system_color_t colour;
		sint32 r = 0;
		sint32 d = 0;
		if(mode & MAP_STATUS) {
			colour = s->get_status_farbe();
			r = (sint32)log2((uint32)(s->get_capacity(0) / 32));
		}
		else if(mode & MAP_SERVICE) {
			const sint32 v = (sint32)s->get_finance_history(1, haltestelle_t::HALT_CONVOIS_ARRIVED);
			max_service = std::max(max_service, v);
			colour = calc_severity_color_log(v, max_service);
			// The radius is relative to the busiest stop: the maximum gives log2(128) = 7, and
			// half of it gives 6. The maximum is raised before both uses, so v never exceeds it.
			r = (sint32)log2((uint32)std::max<sint64>(0, (sint64)v * 128 / max_service));
		}
		else if(mode & MAP_WAITING) {
			const sint32 v = (sint32)s->get_finance_history(0, haltestelle_t::HALT_WAITING);
			max_waiting = std::max(max_waiting, v);
			colour = calc_severity_color_log(v, max_waiting);
			// An absolute scale: 1000 waiting gives 1000 / 32 = 31 and a radius of 4, to which j
			// adds 1 when zoomed in.
			r = (sint32)log2((uint32)std::max(0, v / 32));
		}
		else if(mode & MAP_QUEUEING) {
			const sint32 c = (sint32)(s->get_finance_history(0, haltestelle_t::HALT_WAITING) - s->get_finance_history(1, haltestelle_t::HALT_WAITING));
			m = std::max(m, std::abs(c));
			const sint32 big = std::max(max_waiting_change, m);
			// No change lands in the middle of the colours. With big = 100, a change of 0 gives
			// 1000 / 201 = 4, +100 gives 9 and -100 gives 0.
			colour = pal(severity_color[std::clamp<sint32>((big + c) * 10 / (2 * big + 1), 0, 9)]);
			r = (sint32)log2((uint32)(std::abs(c) / 32));
		}
		else if(mode & MAP_ORIGIN) {
			if(!s->get_pax_enabled() && !s->get_mail_enabled()) {
				continue;
			}
			const sint32 v = (sint32)(s->get_finance_history(1, haltestelle_t::HALT_HAPPY) + s->get_finance_history(1, haltestelle_t::HALT_UNHAPPY) +
			                          s->get_finance_history(1, haltestelle_t::HALT_NOROUTE));
			max_origin = std::max(max_origin, v);
			colour = calc_severity_color_log(v, max_origin);
			r = (sint32)log2((uint32)std::max(0, v / 32));
		}
		else if(mode & MAP_TRANSFERS) {
			const sint32 v = (sint32)(s->get_finance_history(1, haltestelle_t::HALT_ARRIVED) + s->get_finance_history(1, haltestelle_t::HALT_DEPARTED));
			max_transfer = std::max(max_transfer, v);
			colour = calc_severity_color_log(v, max_transfer);
			r = (sint32)log2((uint32)std::max(0, v / 32));
		}
		else {
			colour = s->get_owner() ? owner_colour(s->get_owner()) : pal(215);
			const uint32 st = s->get_station_type();
			r = st == 0 ? 0 : ((st & ~0x49u) == 0 ? 1 : 3);
			if(event_get_last_control_shift() != 2) {
				// stretched along the lanes of the schedules that pass it
				const sint32 n = (sint32)schedules_at(base);
				// Length of the stretch along the diagonal: two schedules give 2, three give 5.
				// One or none gives -1, which draws a plain circle.
				d = n > 0 ? 3 * n - 4 : -1;
			}
			draw_station_type(*s, (sint16)(p.x + d), (sint16)(p.y + d), colour);
		}
		const sint32 j = zoom_in > 1 ? r + 1 : r;
		display_filled_circle_rgb(p.x, p.y, j, colour);
		display_circle_rgb(p.x, p.y, std::max<sint32>(j, 1), pal(240));
		if(d > 0) {
			display_filled_circle_rgb((sint16)(p.x + d), (sint16)(p.y + d), j, colour);
			display_circle_rgb((sint16)(p.x + d), (sint16)(p.y + d), std::max<sint32>(j, 1), pal(240));
			for(sint32 k = 1; k < d; k++) {
				display_filled_circle_rgb((sint16)(p.x + k), (sint16)(p.y + k), j, colour);
			}
			// Sideways distance of the two outlines that join the end circles, taken from the
			// radius: j = 4 gives sqrt(9) = 3.
			const sint32 q = sqrt_i32(2 * std::max<sint32>(j, 1) + 1);
			display_direct_line_rgb((sint16)(p.x + q), (sint16)(p.y - q), (sint16)(p.x + q + d), (sint16)(p.y - q + d), pal(240));
			display_direct_line_rgb((sint16)(p.x - q), (sint16)(p.y + q), (sint16)(p.x - q + d), (sint16)(p.y + q + d), pal(240));
		}
		// Less than three tiles away, counted along both axes. If several stops qualify, the last
		// one in the list is named. The name is drawn after the loop, so that no circle covers it.
		if(std::abs(base.x - hover_tile.x) + std::abs(base.y - hover_tile.y) < 3) {
			hover_name = s->get_name();
			hover_pos = p;
			hover_frame = s->get_owner() ? owner_colour(s->get_owner()) : pal(215);
		}
	}
	max_waiting_change = m;
	if(hover_name) {
		const sint16 w = (sint16)(proportional_string_width(hover_name) + 8);
		display_ddd_proportional_clip((sint16)(hover_pos.x + 10), (sint16)(hover_pos.y + 7), w, 0, hover_frame, pal(215),
		                              hover_name, true);
	}
}


void reliefkarte_t::draw(scr_coord pos)
{
	const karte_t *welt = karte_t::world;
	if(welt == nullptr) {
		return;
	}
	// A negative wish means no change: the value of the last computed section is used.
	if(wanted_offset.x < 0) wanted_offset.x = area_offset.x;
	if(wanted_offset.y < 0) wanted_offset.y = area_offset.y;
	if(wanted_size.w < 0) wanted_size.w = area_size.w;
	if(wanted_size.h < 0) wanted_size.h = area_size.h;

	if(mode != last_mode) {
		const uint32 diff = mode ^ last_mode;
		// Overlays are drawn over the buffer each time, so a change in overlay flags alone needs
		// no new map.
		recalc_pending = (diff & ~(uint32)MAP_OVERLAY_FLAGS) != 0;
		if((diff & MAP_STOP_FLAGS) || !(mode & MAP_NETWORK)) {
			// An empty list makes draw_stops collect the stops again under the new flags.
			stop_list.clear();
		}
		if((diff & (MAP_NETWORK | MAP_PASSENGERS | MAP_MAIL | MAP_FREIGHT)) || ((mode & MAP_NETWORK) && stop_list.empty())) {
			// One less than the world's counter, so the two differ and the schedules count as
			// changed.
			seen_schedule_counter = (uint8)(welt->get_schedule_counter() - 1);
		}
		last_mode = mode;
	}
	// Has to come before the buffer is used below, since calc_map may replace it.
	if(recalc_pending || !(wanted_offset == area_offset) || !(wanted_size == area_size)) {
		calc_map();
	}
	if(colour_buffer == nullptr) {
		return;
	}
	if((mode & MAP_PAXDEST) && dest_city) {
		draw_city_destinations();
	}

	const sint16 bw = (sint16)colour_buffer->get_width(), bh = (sint16)colour_buffer->get_height();
	// The map can be smaller than its window; the strips to the right and below get the background
	// colour. The oversized lengths rely on the clip.
	if(bw < area_size.w) {
		display_fillbox_wh_clip_rgb((sint16)(pos.x + wanted_offset.x + bw), (sint16)(pos.y + wanted_offset.y), 32767, bh,
		                            pal(240), true);
	}
	if(bh < area_size.h) {
		display_fillbox_wh_clip_rgb((sint16)(pos.x + wanted_offset.x), (sint16)(pos.y + wanted_offset.y + bh), 32767,
		                            32767, pal(240), true);
	}
	for(sint16 row = 0; row < bh; row++) {
		// Passes a pointer to the start of a row, so the buffer's rows have to lie contiguously in
		// memory.
		display_array_wh((sint16)(pos.x + area_offset.x), (sint16)(pos.y + area_offset.y + row), bw, 1,
		                 &colour_buffer->at(0, (uint32)row));
	}

	const bool network_shown = draw_network(pos);

	if((mode & MAP_STOP_FLAGS) || !stop_list.empty()) {
		draw_stops(pos);
	}
	else {
		max_waiting_change = 1;
	}

	if(mode & MAP_TOWNS) {
		for(const stadt_t *city : welt->get_cities()) {
			const scr_coord p = pos + karte_to_screen(city->get_center());
			display_proportional_clip_rgb(p.x, p.y, city->get_name(), ALIGN_LEFT, pal(network_shown ? 240 : 215), true);
		}
	}
	if(mode & MAP_CITYLIMIT) {
		for(const stadt_t *city : welt->get_cities()) {
			const koord lo = city->get_pos_nw(), hi = city->get_pos_se();
			// Corners in order round the city, so that joining each to the next, with the last
			// back to the first, gives a closed outline.
			const koord corners[4] = { koord(lo.x, (sint16)(lo.y - 1)), koord(lo.x, hi.y), koord((sint16)(hi.x + 1), hi.y),
			                           koord((sint16)(hi.x + 1), (sint16)(lo.y - 1)) };
			for(int i = 0; i < 4; i++) {
				const scr_coord a = pos + karte_to_screen(corners[i]);
				const scr_coord b = pos + karte_to_screen(corners[(i + 1) % 4]);
				display_direct_line_dotted_rgb(a.x, a.y, b.x, b.y, 3, 3, pal(155));
			}
		}
	}
	if(mode & MAP_TOURISTS) {
		for(gebaeude_t *gb : welt->get_attractions()) {
			// A building of several tiles is drawn once, from its first tile.
			if(gb->get_first_tile() != gb) {
				continue;
			}
			const sint32 l = gb->get_passagier_level();
			max_tourist_ziele = std::max(max_tourist_ziele, l);
			const system_color_t colour = calc_severity_color_log(l, max_tourist_ziele);
			// A level of 64 gives log2(8) = 3, which zoom_in 2 doubles to 6. Small levels and far
			// zooms still get a radius of 1.
			const sint32 radius = std::max<sint32>(1, (sint32)log2((uint32)std::max(0, l / 8)) * zoom_in / zoom_out);
			const scr_coord p = pos + karte_to_screen(gb->get_pos().get_2d());
			display_filled_circle_rgb(p.x, p.y, radius, colour);
			display_circle_rgb(p.x, p.y, radius, pal(240));
		}
	}
	if(mode & MAP_FACTORIES) {
		for(const fabrik_t *f : welt->get_fab_list()) {
			koord p = f->get_pos().get_2d();
			const planquadrat_t *plan = welt->access(p);
			const grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
			const gebaeude_t *gb = gr ? static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude)) : nullptr;
			if(gb && gb->get_tile()) {
				// Going back by the tile's offset leads to the building's corner, from which the
				// box is measured.
				p = gb->get_pos().get_2d() - gb->get_tile()->get_offset();
			}
			koord box(1, 1);
			if(f->get_desc() && f->get_desc()->get_building()) {
				box = f->get_desc()->get_building()->get_size(f->get_rotation());
			}
			// At least 5 pixels, so small factories stay visible: three tiles at zoom_in 4 are 12
			// pixels wide, a single tile at zoom 1 gets 5. The larger box drawn first leaves a
			// border of one pixel.
			const sint16 w = (sint16)std::max<sint32>(5, box.x * zoom_in);
			const sint16 h = (sint16)std::max<sint32>(5, box.y * zoom_in);
			const scr_coord sp = pos + karte_to_screen(p);
			display_fillbox_wh_clip_rgb((sint16)(sp.x - 1), (sint16)(sp.y - 1), (sint16)(w + 2), (sint16)(h + 2), pal(240),
			                            true);
			display_fillbox_wh_clip_rgb(sp.x, sp.y, w, h, relief_factory_colour(f), true);
		}
	}
	if(mode & MAP_DEPOTS) {
		for(const depot_t *d : depot_t::get_depot_list()) {
			if(d->get_owner() != welt->get_active_player()) {
				continue;
			}
			const scr_coord p = pos + karte_to_screen(d->get_pos().get_2d());
			display_filled_circle_rgb(p.x, p.y, 4, pal(depot_color(d->get_typ())));
			display_circle_rgb(p.x, p.y, 4, pal(240));
		}
	}

	// the part of the world the main view shows
	if(const viewport_t *view = welt->get_viewport()) {
		const koord v = view->get_world_position();
		const sint16 raster = std::max<sint16>(1, tile_raster_width);
		const sint16 w = (sint16)(display_get_width() / (2 * raster));
		const sint16 h = (sint16)(display_get_height() / raster);
		// Estimate for flat land, in the same corner order as screen_corner. With a display width
		// of 1280 and a raster of 64, w is 10; the upper right corner then has x - y larger by 20,
		// and 20 half tiles of 32 pixels are 640, half the width.
		koord c[4] = { koord((sint16)(v.x + w - h), (sint16)(v.y - h - w)), koord((sint16)(v.x - h - w), (sint16)(v.y + w - h)),
		               koord((sint16)(v.x + h - w), (sint16)(v.y + h + w)), koord((sint16)(v.x + h + w), (sint16)(v.y + h - w)) };
		const scr_coord screen_corner[4] = { scr_coord(display_get_width(), 0), scr_coord(0, 0),
		                                     scr_coord(0, display_get_height()),
		                                     scr_coord(display_get_width(), display_get_height()) };
		for(int i = 0; i < 4; i++) {
			sint16 gx, gy;
			if(const grund_t *gr = view->get_ground_on_screen_coordinate(screen_corner[i], gx, gy)) {
				// Real ground under a screen corner is more exact, as it takes heights into
				// account. Where no ground is found, the estimate stays.
				c[i] = gr->get_pos().get_2d();
			}
		}
		for(int i = 0; i < 4; i++) {
			const scr_coord a = pos + karte_to_screen(c[i]);
			const scr_coord b = pos + karte_to_screen(c[(i + 1) % 4]);
			display_direct_line_rgb(a.x, a.y, b.x, b.y, pal(171));
		}
	}

	// the dimmed map of the network has no factory names
	if(network_shown) {
		return;
	}

	// the name of the factory under the mouse
	fabrik_t *f;
	if(mode & MAP_FACTORIES) {
		f = draw_fab_connections(pal((event_get_last_control_shift() & 1) ? 131 : 215), pos);
	}
	else {
		f = get_fab(hover_tile, false);
	}
	if(f) {
		const char *name = translator::translate(f->get_name());
		const sint16 w = (sint16)(proportional_string_width(name) + 8);
		const scr_coord fp = karte_to_screen(f->get_pos().get_2d());
		// Clamped relative to the map, since pos is added afterwards; the inner max again keeps
		// the bounds in order.
		const sint16 x = (sint16)std::clamp<sint32>(fp.x + 10, 0, std::max<sint32>(0, get_size().w - w));
		display_ddd_proportional_clip((sint16)(pos.x + x), (sint16)(pos.y + fp.y), w, 0, pal(10), pal(215), name, true);
	}
}


bool reliefkarte_t::infowin_event(const event_t *ev)
{
	// Stored for every event, before any filtering, because get_fab and draw_stops read it at the
	// next drawing.
	hover_tile = screen_to_karte(scr_coord((sint16)ev->mx, (sint16)ev->my));
	const bool left_click = ev->ev_class == EV_CLICK && ev->ev_code == MOUSE_LEFTBUTTON;
	const bool left_drag = ev->ev_class == EV_DRAG && ev->button_state == (sint32)MOUSE_LEFTBUTTON;
	// Other events are reported as unhandled. A drag counts when the left button is the only one
	// held.
	if(!left_click && !left_drag) {
		return false;
	}
	karte_t *welt = karte_t::world;
	if(welt == nullptr || welt->get_viewport() == nullptr) {
		return true;
	}
	viewport_t *view = welt->get_viewport();
	// The followed convoy is released before the view moves, as the user now chooses the position.
	view->set_follow_convoi(convoihandle_t());
	// The height is asked for only inside the world, because a click beside the map can yield a
	// tile outside it; 0 is used then.
	const sint8 z = welt->is_within_limits(hover_tile) ? welt->min_hgt(hover_tile) : 0;
	view->change_world_position(koord3d(hover_tile, z));
	return true;
}

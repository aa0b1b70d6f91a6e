// Bridge ramps and decks: the way slope, the way offset, images and record.

#include "brueckenboden.h"

#include "../kelplan.h"
#include "../kelworld.h"
#include "../bauer/brueckenbauer.h"
#include "wege/weg.h"
#include "../obj/bruecke.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../descriptor/ground_desc.h"
#include "../utils/cbuffer.h"
#include "../utils/log.h"


namespace {

// The old form of a slope: one bit per raised corner (south-west,
// south-east, north-east, north-west).
uint8 to_old_slope(uint8 s)
{
	// A slope value holds its corners as base-3 digits of weight 1, 3, 9 and 27. One and two steps
	// up give the same bit: 4 and 8 both become 3.
	return (uint8)((s % 3 ? 1 : 0) | ((s / 3) % 3 ? 2 : 0) | ((s / 9) % 3 ? 4 : 0) | (s / 27 ? 8 : 0));
}


uint8 from_old_slope(uint8 b)
{
	// Each set bit raises its corner by the conversion factor: 3 becomes 4 with a factor of 1, but
	// 8 with a factor of 2.
	return (uint8)((((b >> 3) & 1) * 27 + (b & 1) + ((b & 2) ? 3 : 0) + ((b & 4) ? 9 : 0)) * env_t::pak_height_conversion_factor);
}

} // namespace


brueckenboden_t::brueckenboden_t(koord3d pos, slope_t::type ground_slope, slope_t::type way_slope) :
	grund_t(pos),
	weg_hang(way_slope)
{
	slope = ground_slope;
}


brueckenboden_t::brueckenboden_t(loadsave_t *file, koord k) : grund_t(koord3d(k, 0)), weg_hang(slope_t::flat)
{
	brueckenboden_t::rdwr(file);
}


void brueckenboden_t::rdwr(loadsave_t *file)
{
	file->start_tag("brueckenboden_t");
	grund_t::rdwr(file);
	// On loading files this old, grund_t::rdwr leaves the slope flat; the ground's slope is this
	// byte after the shared record.
	if(file->get_version() <= 88008) {
		uint8 s = slope;
		file->rdwr_byte(s);
		slope = s;
	}
	uint8 w = weg_hang;
	if(file->get_version() <= 112006) {
		if(file->is_saving()) {
			w = to_old_slope(weg_hang);
		}
		file->rdwr_byte(w);
		if(file->is_loading()) {
			w = from_old_slope(w);
		}
	}
	else {
		file->rdwr_byte(w);
	}
	if(w > slope_t::max_number) {
		dbg->fatal("brueckenboden_t::rdwr()", "Error while loading game: invalid way slope %i at (%s)", w, pos.get_str());
	}
	weg_hang = w;
	// The shared record must come first, as it reads the ways and objects needed here. Without a
	// way or a fitting bridge type the ground stays without a piece.
	if(!suche_obj(obj_t::bruecke)) {
		dbg->error("brueckenboden_t::rdwr()", "no bridge on bridge ground at (%s); try replacement", pos.get_str());
		repair_bridge_piece();
	}
	file->end_tag("brueckenboden_t");
}


void brueckenboden_t::repair_bridge_piece()
{
	const weg_t *way = get_weg(any_wt);
	karte_t *welt = karte_t::world;
	if(!way || !welt) {
		return;
	}
	const bridge_desc_t *desc = bridge_builder_t::find_bridge(way->get_waytype(), way->get_max_speed(), 0);
	if(!desc) {
		return;
	}
	sint32 kind;
	if(ist_karten_boden()) {
		kind = desc->get_end(slope, slope, get_weg_hang());
	}
	else {
		const planquadrat_t *square = welt->access(pos.get_2d());
		const grund_t *surface = square ? square->get_kartenboden() : nullptr;
		// Two or more levels above the surface count as 2, anything else as 1, also when no
		// surface ground is found: a deck at 5 over land at 2 gets 2.
		const sint8 height = surface && pos.z - surface->get_hoehe() >= 2 ? 2 : 1;
		kind = desc->get_straight(way->get_ribi_unmasked(), height);
	}
	if(kind < 0) {
		kind = bridge_desc_t::NS_Segment;
	}
	bruecke_t *piece = new bruecke_t(pos, welt->get_public_player(), desc, (bridge_desc_t::img_t)kind);
	if(!obj_add(piece)) {
		piece->set_flag(obj_t::not_on_map);
		delete piece;
	}
}


void brueckenboden_t::rotate90()
{
	// grund_t turns the position, the ground's slope and the objects, but does not know the way's
	// slope.
	weg_hang = slope_t::rotate90(weg_hang);
	grund_t::rotate90();
}


sint8 brueckenboden_t::get_weg_yoff() const
{
	// A sloped way gets no lift. With a height step of 16, a level way is lifted 16 on a single
	// slope and 32 on a double one.
	if(ist_karten_boden() && weg_hang == slope_t::flat) {
		const sint32 n = slope == slope_t::flat ? 0 : ((slope_t::flags[slope] & slope_t::doubles) ? 2 : 1);
		return (sint8)(env_t::pak_tile_height_step * n);
	}
	return 0;
}


void brueckenboden_t::calc_image_internal(bool only_snowline)
{
	if(!ist_karten_boden()) {
		clear_back_image();
		set_image(NO_IMAGE);
		return;
	}
	set_image(ground_desc_t::get_ground_tile(this));
	if(only_snowline) {
		return;
	}
	calc_back_image(get_hoehe(), slope);
	set_flag(draw_as_obj);
	// The sign of back_image only chooses between the foundation and slope images; the magnitude
	// holds the image numbers.
	const sint32 code = back_image < 0 ? -(sint32)back_image : back_image;
	if((slope == slope_t::south && get_back_image(false) != NO_IMAGE) || (slope == slope_t::east && code >= 12)) {
		karte_t *welt = karte_t::world;
		const koord k = pos.get_2d() + koord::from_hang[slope];
		// A ramp at the map's edge can point off the map, and access_nocheck does not test for
		// that.
		if(welt && welt->is_within_limits(k)) {
			if(grund_t *gr = welt->access_nocheck(k)->get_kartenboden()) {
				gr->set_flag(draw_as_obj);
			}
		}
	}
}


void brueckenboden_t::info(cbuffer_t &buf) const
{
	if(const obj_t *piece = suche_obj(obj_t::bruecke)) {
		buf.append(translator::translate(piece->get_name()));
		buf.append("\n");
	}
	grund_t::info(buf);
}

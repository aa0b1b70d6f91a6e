// Water: its depth image, its connections to water and canals, rotation
// and the animation stage.

#include "wasser.h"

#include "grund_neighbour.h"
#include "../kelworld.h"
#include "../dataobj/environment.h"
#include "../descriptor/ground_desc.h"

sint16 wasser_t::stage = 0;
bool wasser_t::change_stage = false;


wasser_t::wasser_t(loadsave_t *file, koord k) : grund_t(koord3d(k, 0)), ribi(ribi_t::none), canal_ribi(ribi_t::none)
{
	grund_t::rdwr(file);
}


void wasser_t::prepare_for_refresh()
{
	karte_t *welt = karte_t::world;
	if(welt && welt->get_step_mode() != STEP_MODE_FAST_FORWARD && env_t::water_animation != 0 &&
		ground_desc_t::water_animation_stages != 0) {
		const sint16 new_stage = (sint16)((welt->get_ticks() / env_t::water_animation) % ground_desc_t::water_animation_stages);
		change_stage = new_stage != stage;
		stage = new_stage;
	}
	else {
		change_stage = false;
	}
}


ribi_t::ribi get_base_water_ribi(const grund_t *gr)
{
	return gr->is_water() ? (ribi_t::ribi)ribi_t::all : gr->get_weg_ribi(water_wt);
}


void wasser_t::calc_image_internal(bool only_snowline)
{
	if(only_snowline) {
		return;
	}
	calc_back_image(calc_water_image(), slope_t::flat);
}


namespace {

// Open water of height h, the only ground of its square: the neighbour
// search would find it, and water joins on that side.
__attribute__((always_inline)) inline bool open_at_height(const planquadrat_t *beside, sint8 h)
{
	if(beside->get_boden_count() != 1) {
		return false;
	}
	const grund_t *only = beside->get_kartenboden();
	return only->get_hoehe() == h && only->get_grund_hang() == slope_t::flat && only->is_water();
}

} // namespace


__attribute__((always_inline)) inline void wasser_t::set_depth_image(sint8 h, sint8 corner)
{
	pos.z = h;
	slope = slope_t::flat;
	const sint16 zpos = h < corner ? h : corner;
	if(underground_mode == ugm_level && zpos > underground_level) {
		set_image(NO_IMAGE);
	}
	else {
		const sint16 depth = (sint16)(h - zpos);
		set_image((image_id)(depth < ground_desc_t::water_depth_levels ? depth : ground_desc_t::water_depth_levels));
	}
}


__attribute__((always_inline)) inline sint8 wasser_t::water_image_inside(const karte_t &welt, sint32 west, sint32 north)
{
	const koord k = pos.get_2d();
	const sint8 h = welt.get_water_hgt_nocheck(k);
	set_depth_image(h, welt.lookup_hgt_nocheck(k));
	// The squares beside in the order of nsew, at fixed offsets from this
	// one's: the open water among them first, all four at once, west and
	// north only where the caller does not know it there.
	const sint32 map_w = welt.get_size().x;
	const planquadrat_t *const at = welt.access_nocheck(k);
	const ribi_t::ribi joined = (ribi_t::ribi)((north == h || open_at_height(at - map_w, h) ? ribi_t::north : ribi_t::none) |
		(open_at_height(at + map_w, h) ? ribi_t::south : ribi_t::none) | (open_at_height(at + 1, h) ? ribi_t::east : ribi_t::none) |
		(west == h || open_at_height(at - 1, h) ? ribi_t::west : ribi_t::none));
	// Open water all around, nearly all of the sea, needs nothing more.
	if(joined == ribi_t::all) {
		ribi = joined;
		canal_ribi = ribi_t::none;
	}
	else {
		join_the_rest(at, map_w, true, joined);
	}
	return h;
}


sint8 wasser_t::calc_water_image()
{
	karte_t *welt = karte_t::world;
	const koord k = pos.get_2d();
	if(welt && k.x > 0 && k.y > 0 && k.x < welt->get_size().x - 1 && k.y < welt->get_size().y - 1) {
		// Outside sint8's: nothing known.
		return water_image_inside(*welt, 0x7FFF, 0x7FFF);
	}
	// At the map's edges (or off it) the squares beside are looked up with
	// the bounds tests, open water of the water's height first.
	const sint8 h = welt ? welt->get_water_hgt(k) : 0;
	set_depth_image(h, welt ? welt->lookup_hgt(k) : h);
	ribi_t::ribi joined = ribi_t::none;
	for(int i = 0; i < 4; i++) {
		const ribi_t::ribi d = ribi_t::nsew[i];
		const planquadrat_t *beside = welt ? welt->access(k + koord::from_ribi[d]) : nullptr;
		if(beside && open_at_height(beside, h)) {
			joined |= d;
		}
	}
	join_the_rest(nullptr, 0, false, joined);
	return h;
}


sint8 wasser_t::calc_water_image_inside(const karte_t &welt, sint32 west, sint32 north)
{
	return water_image_inside(welt, west, north);
}


void wasser_t::join_the_rest(const planquadrat_t *at, sint32 map_w, bool inside, ribi_t::ribi joined)
{
	karte_t *welt = karte_t::world;
	const koord k = pos.get_2d();
	// The directions gathered apart from the ground's own fields: the
	// grounds read meanwhile are not this one's.
	ribi_t::ribi canals = ribi_t::none;
	const sint32 step_to[4] = { -map_w, map_w, 1, -1 };
	for(int i = 0; i < 4; i++) {
		const ribi_t::ribi d = ribi_t::nsew[i];
		if(joined & d) {
			continue;
		}
		grund_t *gr = nullptr;
		// The neighbour as get_neighbour() finds it for any waytype, taken
		// from the square beside straight away.
		const planquadrat_t *beside = inside ? at + step_to[i] : welt ? welt->access(k + koord::from_ribi[d]) : nullptr;
		ribi_t::ribi there = ribi_t::none;
		if(beside && find_neighbour_on(beside, gr, invalid_wt, d, there) && (get_base_water_ribi(gr) & ribi_t::backwards[d])) {
			joined |= d;
			const ribi_t::ribi across = ribi_t::doppelr[ribi_t::rotate90(d)];
			if(!gr->is_water() && (gr->get_weg_ribi(water_wt) & across) != across) {
				canals |= d;
			}
		}
	}
	ribi = joined;
	canal_ribi = canals;
}


void wasser_t::rotate90()
{
	grund_t::rotate90();
	ribi = ribi_t::rotate90(ribi);
	canal_ribi = ribi_t::rotate90(canal_ribi);
}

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


sint8 wasser_t::calc_water_image()
{
	karte_t *welt = karte_t::world;
	const koord k = pos.get_2d();
	// A square with a square beside it on every side (nearly all water)
	// takes its heights and those squares without the map's bounds tests.
	const bool inside = welt && k.x > 0 && k.y > 0 && k.x < welt->get_size().x - 1 && k.y < welt->get_size().y - 1;
	const sint8 h = inside ? welt->get_water_hgt_nocheck(k) : welt ? welt->get_water_hgt(k) : 0;
	pos.z = h;
	slope = slope_t::flat;

	const sint8 corner = inside ? welt->lookup_hgt_nocheck(k) : welt ? welt->lookup_hgt(k) : h;
	const sint16 zpos = h < corner ? h : corner;
	if(underground_mode == ugm_level && zpos > underground_level) {
		set_image(NO_IMAGE);
	}
	else {
		const sint16 depth = (sint16)(h - zpos);
		set_image((image_id)(depth < ground_desc_t::water_depth_levels ? depth : ground_desc_t::water_depth_levels));
	}

	// The directions gathered apart from the ground's own fields: the
	// grounds read meanwhile are not this one's.
	ribi_t::ribi joined = ribi_t::none, canals = ribi_t::none;
	// Most water lies beside open water of its own height, the square's
	// only ground: the search would find it and water joins on that side,
	// so the direction is taken without the search's tests.
	const auto open_at_height = [h](const planquadrat_t *beside) __attribute__((always_inline)) {
		if(beside->get_boden_count() != 1) {
			return false;
		}
		const grund_t *only = beside->get_kartenboden();
		return only->get_hoehe() == h && only->get_grund_hang() == slope_t::flat && only->is_water();
	};
	// The squares beside in the order of nsew, inside the map at fixed
	// offsets from this one's: the open water among them first, all four at
	// once.
	const sint32 map_w = inside ? welt->get_size().x : 0;
	const planquadrat_t *const at = inside ? welt->access_nocheck(k) : nullptr;
	if(inside) {
		joined = (ribi_t::ribi)((open_at_height(at - map_w) ? ribi_t::north : ribi_t::none) | (open_at_height(at + map_w) ? ribi_t::south : ribi_t::none) |
			(open_at_height(at + 1) ? ribi_t::east : ribi_t::none) | (open_at_height(at - 1) ? ribi_t::west : ribi_t::none));
	}
	// Open water all around, nearly all of the sea, needs nothing more.
	if(joined != ribi_t::all) {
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
			if(!inside && beside && open_at_height(beside)) {
				joined |= d;
				continue;
			}
			ribi_t::ribi there = ribi_t::none;
			if(beside && find_neighbour_on(beside, gr, invalid_wt, d, there) && (get_base_water_ribi(gr) & ribi_t::backwards[d])) {
				joined |= d;
				const ribi_t::ribi across = ribi_t::doppelr[ribi_t::rotate90(d)];
				if(!gr->is_water() && (gr->get_weg_ribi(water_wt) & across) != across) {
					canals |= d;
				}
			}
		}
	}
	ribi = joined;
	canal_ribi = canals;
	return h;
}


void wasser_t::rotate90()
{
	grund_t::rotate90();
	ribi = ribi_t::rotate90(ribi);
	canal_ribi = ribi_t::rotate90(canal_ribi);
}

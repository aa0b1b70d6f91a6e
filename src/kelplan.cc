// A map square: its grounds and the list of stops whose catchment covers it.

#include "kelplan.h"

#include <stdlib.h>

#include <algorithm>

#include "kelhalt.h"
#include "kelworld.h"
#include "boden/boden.h"
#include "boden/brueckenboden.h"
#include "boden/fundament.h"
#include "boden/grund.h"
#include "boden/monorailboden.h"
#include "boden/tunnelboden.h"
#include "boden/wasser.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "display/clip.h"
#include "display/kelgraph_images.h"
#include "kelmem.h"
#include "utils/log.h"
#include "ifc/window_services.h"


void *planquadrat_t::operator new[](size_t size)
{
	return xmalloc_huge(size);
}


void planquadrat_t::operator delete[](void *p)
{
	guarded_free(p);
}


planquadrat_t::~planquadrat_t()
{
	if(ground_size <= 1) {
		delete data.one;
	}
	else {
		// From the last ground to the first.
		for(uint8 i = ground_size; i-- > 0;) {
			delete data.some[i];
		}
		delete[] data.some;
	}
	delete[] halt_list;
}


uint32 planquadrat_t::haltlist_changes = 0;


// The map's turn swaps squares on the map pass's threads, so the swap leaves
// haltlist_changes alone: the turn and the enlargement count their change
// once, on the main thread, when every square has moved.
void swap(planquadrat_t &a, planquadrat_t &b)
{
	std::swap(a.halt_list, b.halt_list);
	std::swap(a.ground_size, b.ground_size);
	std::swap(a.halt_list_count, b.halt_list_count);
	std::swap(a.climate_data, b.climate_data);
	std::swap(a.data, b.data);
}


bool planquadrat_t::is_connected(halthandle_t halt) const
{
	for(uint8 i = 0; i < halt_list_count; i++) {
		if(halt_list[i] == halt) {
			return true;
		}
	}
	return false;
}


void planquadrat_t::add_to_haltlist(halthandle_t halt, bool unsorted)
{
	if(!halt.is_bound()) {
		return;
	}
	if(unsorted && is_connected(halt)) {
		return;
	}
	haltlist_changes++;
	if(!unsorted) {
		remove_from_list(halt);
	}
	if(halt_list_count == 255) {
		dbg->error("planquadrat_t::add_to_haltlist()", "too many stops cover one tile");
		return;
	}
	uint8 at = halt_list_count;
	const grund_t *gr = get_kartenboden();
	if(!unsorted && gr) {
		const koord here(gr->get_pos().x, gr->get_pos().y);
		auto distance = [&here](halthandle_t h) {
			const koord p = h->get_next_pos(here);
			return abs(p.x - here.x) + abs(p.y - here.y);
		};
		const sint32 d = distance(halt);
		for(uint8 i = 0; i < halt_list_count; i++) {
			if(distance(halt_list[i]) > d) {
				at = i;
				break;
			}
		}
	}
	if(halt_list_count % 4 == 0) {
		halthandle_t *grown = new halthandle_t[halt_list_count + 4];
		for(uint8 i = 0; i < halt_list_count; i++) {
			grown[i] = halt_list[i];
		}
		delete[] halt_list;
		halt_list = grown;
	}
	for(uint8 i = halt_list_count; i > at; i--) {
		halt_list[i] = halt_list[i - 1];
	}
	halt_list[at] = halt;
	halt_list_count++;
}


bool planquadrat_t::remove_from_list(halthandle_t halt)
{
	for(uint8 i = 0; i < halt_list_count; i++) {
		if(halt_list[i] == halt) {
			haltlist_changes++;
			for(uint8 j = i + 1; j < halt_list_count; j++) {
				halt_list[j - 1] = halt_list[j];
			}
			halt_list_count--;
			halt_list[halt_list_count] = halthandle_t();
			return true;
		}
	}
	return false;
}


void planquadrat_t::remove_from_haltlist(halthandle_t halt)
{
	remove_from_list(halt);
	// A stop that still covers the tile by another of its tiles stays, at
	// its new distance.
	karte_t *welt = karte_t::world;
	const grund_t *here = get_kartenboden();
	if(!welt || !here || !halt.is_bound()) {
		return;
	}
	const koord k = here->get_pos().get_2d();
	const sint16 r = (sint16)welt->get_settings().get_station_coverage();
	for(sint16 dy = (sint16)-r; dy <= r; dy++) {
		for(sint16 dx = (sint16)-r; dx <= r; dx++) {
			const planquadrat_t *square = welt->access(k + koord(dx, dy));
			if(!square) {
				continue;
			}
			for(uint8 i = 0; i < square->get_boden_count(); i++) {
				if(square->get_boden_bei(i)->get_halt() == halt) {
					add_to_haltlist(halt);
					return;
				}
			}
		}
	}
}


void planquadrat_t::sort_haltlist()
{
	const grund_t *gr = get_kartenboden();
	if(!gr || halt_list_count < 2) {
		return;
	}
	const koord here = gr->get_pos().get_2d();
	sint32 dist[255];
	for(uint8 i = 0; i < halt_list_count; i++) {
		const koord p = halt_list[i]->get_next_pos(here);
		dist[i] = abs(p.x - here.x) + abs(p.y - here.y);
	}
	// Insertion with bisection: an entry goes behind every entry of equal
	// distance, so equal distances keep their order.
	for(uint8 i = 1; i < halt_list_count; i++) {
		const halthandle_t h = halt_list[i];
		const sint32 d = dist[i];
		uint8 lo = 0;
		uint8 hi = i;
		while(lo < hi) {
			const uint8 mid = (uint8)((lo + hi) / 2);
			if(dist[mid] <= d) {
				lo = (uint8)(mid + 1);
			}
			else {
				hi = mid;
			}
		}
		for(uint8 j = i; j > lo; j--) {
			halt_list[j] = halt_list[j - 1];
			dist[j] = dist[j - 1];
		}
		halt_list[lo] = h;
		dist[lo] = d;
	}
}


halthandle_t planquadrat_t::get_halt(player_t *player) const
{
	for(uint8 i = 0; i < ground_size; i++) {
		const halthandle_t h = get_boden_bei(i)->get_halt();
		if(h.is_bound() && (!player || h->get_owner() == player)) {
			return h;
		}
	}
	return halthandle_t();
}


grund_t *planquadrat_t::get_boden_von_obj(const obj_t *obj) const
{
	for(uint8 i = 0; i < ground_size; i++) {
		grund_t *gr = get_boden_bei(i);
		if(gr->obj_ist_da(obj)) {
			return gr;
		}
	}
	return nullptr;
}


void planquadrat_t::kartenboden_setzen(grund_t *gr)
{
	if(gr == nullptr) {
		dbg->fatal("planquadrat_t::kartenboden_setzen()", "assertion \"bd\" failed");
	}
	if(grund_t *old = get_kartenboden()) {
		boden_ersetzen(old, gr);
	}
	else {
		data.one = gr;
		ground_size = 1;
		gr->set_flag(grund_t::is_kartenboden);
		window_services().update_minimap_pixel(gr->get_pos().get_2d());
	}
	gr->calc_image();
}


void planquadrat_t::boden_ersetzen(grund_t *alt, grund_t *neu)
{
	if(alt == nullptr || neu == nullptr || alt->is_halt()) {
		dbg->fatal("planquadrat_t::boden_ersetzen()", "assertion \"alt!=NULL && neu!=NULL && !alt->is_halt()\" failed");
	}
	if(ground_size <= 1) {
		if(data.one != alt && ground_size != 0) {
			dbg->fatal("planquadrat_t::boden_ersetzen()", "assertion \"data.one==alt || ground_size==0\" failed");
		}
		data.one = neu;
		ground_size = 1;
		neu->set_flag(grund_t::is_kartenboden);
	}
	else {
		for(uint8 i = 0; i < ground_size; i++) {
			if(data.some[i] == alt) {
				data.some[i] = neu;
				if(i == 0) {
					neu->set_flag(grund_t::is_kartenboden);
				}
				else {
					neu->clear_flag(grund_t::is_kartenboden);
				}
				break;
			}
		}
	}
	if(alt->get_flag(grund_t::has_text)) {
		// The text is filed by position and stays where it is.
		neu->set_flag(grund_t::has_text);
		alt->clear_flag(grund_t::has_text);
	}
	// The ways move with the objects: without their flags the new ground
	// would hold them as ordinary objects and know no way.
	for(grund_t::flag_values f : { grund_t::has_way1, grund_t::has_way2 }) {
		if(alt->get_flag(f)) {
			neu->set_flag(f);
			alt->clear_flag(f);
		}
	}
	while(obj_t *obj = alt->obj_liste().remove_last()) {
		if(!neu->obj_add(obj)) {
			dbg->error("planquadrat_t::boden_ersetzen()", "too many objects at (%s); one is lost", neu->get_pos().get_str());
			delete obj;
		}
	}
	delete alt;
	window_services().update_minimap_pixel(neu->get_pos().get_2d());
}


void planquadrat_t::boden_hinzufuegen(grund_t *gr)
{
	if(gr->ist_karten_boden()) {
		dbg->fatal("planquadrat_t::boden_hinzufuegen()", "assertion \"!bd->ist_karten_boden()\" failed");
	}
	auto refuse = [gr]() {
		dbg->message("planquadrat_t::boden_hinzufuegen()", "addition ground %s at (%i,%i,%i) will be ignored!", gr->get_name(),
			gr->get_pos().x, gr->get_pos().y, gr->get_pos().z);
	};
	if(ground_size == 0) {
		data.one = gr;
		ground_size = 1;
		window_services().update_minimap_pixel(gr->get_pos().get_2d());
		return;
	}
	uint8 at = ground_size;
	if(ground_size == 1) {
		if(data.one->get_hoehe() == gr->get_hoehe()) {
			refuse();
			return;
		}
		at = 1;
	}
	else {
		for(uint8 i = 1; i < ground_size; i++) {
			const sint8 h = data.some[i]->get_hoehe();
			if(h >= gr->get_hoehe()) {
				if(h == gr->get_hoehe()) {
					refuse();
					return;
				}
				at = i;
				break;
			}
		}
	}
	gr->clear_flag(grund_t::is_kartenboden);
	grund_t **grown = new grund_t *[ground_size + 1];
	for(uint8 i = 0, j = 0; i <= ground_size; i++) {
		grown[i] = i == at ? gr : get_boden_bei(j++);
	}
	if(ground_size > 1) {
		delete[] data.some;
	}
	data.some = grown;
	ground_size++;
	window_services().update_minimap_pixel(gr->get_pos().get_2d());
}


bool planquadrat_t::boden_entfernen(grund_t *gr)
{
	if(gr->ist_karten_boden() || ground_size == 0) {
		dbg->fatal("planquadrat_t::boden_entfernen()", "assertion \"!bd->ist_karten_boden() && ground_size>0\" failed");
	}
	const koord k = gr->get_pos().get_2d();
	if(ground_size == 1) {
		data.one = nullptr;
		ground_size = 0;
		window_services().update_minimap_pixel(k);
		return true;
	}
	uint8 i = 0;
	while(i < ground_size && data.some[i] != gr) {
		i++;
	}
	if(i == ground_size) {
		dbg->fatal("planquadrat_t::boden_entfernen()", "assertion \"0\" failed");
	}
	for(; i + 1 < ground_size; i++) {
		data.some[i] = data.some[i + 1];
	}
	ground_size--;
	if(ground_size == 1) {
		grund_t *only = data.some[0];
		delete[] data.some;
		data.one = only;
	}
	window_services().update_minimap_pixel(k);
	return true;
}


void planquadrat_t::rdwr(loadsave_t *file, koord pos)
{
	file->start_tag("planquadrat_t");
	if(file->is_saving()) {
		if(!save_single_plain(file)) {
			for(uint8 i = 0; i < ground_size; i++) {
				grund_t *gr = get_boden_bei(i);
				if(gr->save_plain(file, *this, false)) {
					continue;
				}
				file->wr_obj_id((sint16)gr->get_typ());
				gr->rdwr(file);
			}
			file->wr_obj_id(-1);
		}
	}
	else {
		// Most squares begin with plain land or water, read in one piece.
		bool surface_read = false;
		if(ground_size == 0 && karte_t::world && file->get_version() >= 112007) {
			if(grund_t *gr = grund_t::read_plain_surface(file, this, pos)) {
				data.one = gr;
				ground_size = 1;
				gr->set_flag(grund_t::is_kartenboden);
				surface_read = true;
			}
		}
		rd_grounds(file, pos, surface_read);
	}
	file->end_tag("planquadrat_t");
}


// The grounds of a square being read, after its surface where
// `surface_read` (the plain surface taken in one piece), up to the square's
// end mark.
void planquadrat_t::rd_grounds(loadsave_t *file, koord pos, bool surface_read)
{
	karte_t *welt = karte_t::world;
	// The grid points a ground's record sets: the north-west corner, and
	// on the last column and row of the map the corners on the edge. The
	// surface sets them; a further ground must leave them as they are.
	// (Made only when needed: most squares have a single ground.)
	const auto corner = [pos](int i) { return pos + koord((sint16)(i & 1), (sint16)(i >> 1)); };
	// They are taken as the surface left them when a further ground
	// follows (most squares have none: no grid reads for them).
	sint8 surface_grid[4] = { 0, 0, 0, 0 };
	for(;;) {
		const sint16 id = file->rd_obj_id();
		if(id == -1) {
			break;
		}
		if(surface_read) {
			surface_read = false;
			for(int i = 0; i < 4 && welt; i++) {
				surface_grid[i] = welt->lookup_hgt(corner(i));
			}
		}
		grund_t *gr = nullptr;
		switch(id) {
			case grund_t::boden:         gr = new boden_t(file, pos); break;
			case grund_t::wasser:        gr = new wasser_t(file, pos); break;
			case grund_t::fundament:     gr = new fundament_t(file, pos); break;
			case grund_t::tunnelboden:   gr = new tunnelboden_t(file, pos); break;
			case grund_t::brueckenboden: gr = new brueckenboden_t(file, pos); break;
			case grund_t::monorailboden: gr = new monorailboden_t(file, pos); break;
			default:
				dbg->fatal("planquadrat_t::rdwr()", "Error while loading game: Unknown ground type '%d'", (int)id);
		}
		// Only a foundation's record makes a foundation.
		if(id == grund_t::fundament && !gr->suche_obj(obj_t::gebaeude)) {
			// A foundation without its building becomes plain land.
			grund_t *land = new boden_t(gr->get_pos(), slope_t::flat);
			if(gr->get_flag(grund_t::has_text)) {
				land->set_flag(grund_t::has_text);
				gr->clear_flag(grund_t::has_text);
			}
			land->take_obj_from(gr);
			delete gr;
			gr = land;
		}
		if(ground_size == 0) {
			data.one = gr;
			ground_size = 1;
			gr->set_flag(grund_t::is_kartenboden);
			surface_read = true;
		}
		else {
			gr->clear_flag(grund_t::is_kartenboden);
			const uint8 before = ground_size;
			boden_hinzufuegen(gr);
			if(ground_size == before) {
				delete gr;
			}
			for(int i = 0; i < 4 && welt; i++) {
				if(welt->is_within_grid_limits(corner(i))) {
					welt->set_grid_hgt(corner(i), surface_grid[i]);
				}
			}
		}
	}
}


void planquadrat_t::check_season_snowline(bool season_change, bool snowline_change)
{
	for(uint8 i = 0; i < ground_size; i++) {
		grund_t *gr = get_boden_bei(i);
		if(snowline_change) {
			gr->calc_image_internal(true);
		}
		gr->obj_liste().check_season(season_change && !snowline_change);
	}
}


void planquadrat_t::update_underground() const
{
	grund_t *surface = get_kartenboden();
	if(!surface) {
		return;
	}
	const grund_t::typ t = surface->get_typ();
	if(t == grund_t::tunnelboden || t == grund_t::brueckenboden || t == grund_t::wasser) {
		surface->calc_image();
	}
	else if(grund_t::underground_mode == grund_t::ugm_level && grund_t::underground_level < surface->get_hoehe()) {
		// Other surfaces keep their image; only their back walls depend
		// on the view.
		surface->calc_back_image(grund_t::underground_level, slope_t::flat);
	}
	else {
		surface->calc_back_image(surface->get_hoehe(), surface->get_grund_hang());
	}
	for(uint8 i = 1; i < ground_size; i++) {
		grund_t *gr = get_boden_bei(i);
		if(gr->get_typ() == grund_t::tunnelboden) {
			gr->calc_image();
		}
	}
}


namespace {

// The top of a ground: its height plus one for a slope and one more for a
// corner two levels up.
sint16 ground_top(const grund_t *gr)
{
	const uint8 s = gr->get_grund_hang();
	return (sint16)(gr->get_hoehe() + (s != slope_t::flat ? 1 : 0) + ((slope_t::flags[s] & slope_t::doubles) ? 1 : 0));
}


// The top as raising and lowering count it.
sint16 ground_top_terraformed(const grund_t *gr)
{
	const uint8 s = gr->get_grund_hang();
	return (sint16)(gr->get_hoehe() + (s != slope_t::flat ? 1 + ((s & 7) == 0 ? 1 : 0) : 0));
}


void recalc_water_neighbours(koord k)
{
	karte_t *welt = karte_t::world;
	for(int i = 0; i < 4; i++) {
		const planquadrat_t *square = welt->access(k + koord::from_ribi[ribi_t::nsew[i]]);
		if(square && square->get_kartenboden() && square->get_kartenboden()->is_water()) {
			square->get_kartenboden()->calc_image();
		}
	}
}

} // namespace


void planquadrat_t::correct_water()
{
	karte_t *welt = karte_t::world;
	grund_t *gr = get_kartenboden();
	if(!welt || !gr) {
		return;
	}
	const slope_t::type s = gr->get_grund_hang();
	const koord k = gr->get_pos().get_2d();
	const sint8 w = welt->get_water_hgt(k);
	const sint16 top = ground_top(gr);
	if(top <= w && !gr->is_water()) {
		kartenboden_setzen(new wasser_t(koord3d(k, w)));
	}
	else if(top > w && gr->is_water()) {
		const bool flat = (grund_t::underground_mode & grund_t::ugm_level) && grund_t::underground_level < gr->get_hoehe();
		kartenboden_setzen(new boden_t(gr->get_pos(), flat ? (slope_t::type)slope_t::flat : s));
	}
	else if(gr->is_water() && gr->get_hoehe() != w) {
		gr->set_hoehe(w);
	}

	gr = get_kartenboden();
	if(gr->is_water()) {
		return;
	}
	sint16 h = gr->get_hoehe();
	if(grund_t::underground_mode == grund_t::ugm_level && h > grund_t::underground_level) {
		h = grund_t::underground_level;
	}
	sint8 highest = welt->lookup_hgt(k);
	const koord corners[3] = { koord(1, 0), koord(0, 1), koord(1, 1) };
	for(const koord &c : corners) {
		const sint8 g = welt->lookup_hgt(k + c);
		highest = g > highest ? g : highest;
	}
	if(h < w && highest > w) {
		// Land partly below the water is raised to the water height.
		const uint8 s0 = gr->get_grund_hang();
		const sint16 corner[4] = { (sint16)(s0 % 3), (sint16)((s0 / 3) % 3), (sint16)((s0 / 9) % 3), (sint16)(s0 / 27) };
		uint8 ns = 0;
		const uint8 weight[4] = { 1, 3, 9, 27 };
		for(int i = 0; i < 4; i++) {
			sint16 c = (sint16)(gr->get_hoehe() + corner[i]);
			c = c > w ? c : w;
			ns = (uint8)(ns + (c - w) * weight[i]);
		}
		gr->set_hoehe(w);
		gr->set_grund_hang(ns <= slope_t::max_number ? ns : (slope_t::type)slope_t::flat);
	}
}


namespace {

// A change of height removes every object but those standing at the ways'
// own offsets.
void clear_for_height_change(grund_t *gr)
{
	gr->obj_liste().loesche_alle(nullptr, grund_t::offsets[gr->get_flag(grund_t::has_way2) ? 2 : (gr->get_flag(grund_t::has_way1) ? 1 : 0)]);
}


// The surface of a square whose height changed, cleared for it, and the
// slope it had; null without a world or a surface.
grund_t *cleared_surface(planquadrat_t &square, slope_t::type &slope)
{
	grund_t *gr = karte_t::world ? square.get_kartenboden() : nullptr;
	if(gr) {
		slope = gr->get_grund_hang();
		clear_for_height_change(gr);
	}
	return gr;
}

} // namespace


void planquadrat_t::abgesenkt()
{
	slope_t::type s = slope_t::flat;
	grund_t *gr = cleared_surface(*this, s);
	if(!gr) {
		return;
	}
	const koord k = gr->get_pos().get_2d();
	if(karte_t::world->get_water_hgt(k) < ground_top_terraformed(gr) || gr->is_water()) {
		gr->set_grund_hang(s);
		return;
	}
	grund_t *water = new wasser_t(gr->get_pos());
	kartenboden_setzen(water);
	recalc_water_neighbours(k);
	water->set_grund_hang(s);
}


void planquadrat_t::angehoben()
{
	slope_t::type s = slope_t::flat;
	grund_t *gr = cleared_surface(*this, s);
	if(!gr) {
		return;
	}
	const koord k = gr->get_pos().get_2d();
	const sint8 w = karte_t::world->get_water_hgt(k);
	if(w < ground_top_terraformed(gr) && gr->is_water()) {
		kartenboden_setzen(new boden_t(gr->get_pos(), s));
		recalc_water_neighbours(k);
	}
	else if(s == slope_t::flat && gr->is_water() && gr->get_hoehe() == w) {
		kartenboden_setzen(new boden_t(gr->get_pos(), slope_t::flat));
		recalc_water_neighbours(k);
	}
}


namespace {

// The screen offset of a height difference at tile width r, rounded down.
sint32 height_offset(sint32 r, sint32 d)
{
	const sint32 v = r * (sint32)env_t::pak_tile_height_step * d;
	return v >= 0 ? v / 64 : -((-v + 63) / 64);
}


// A ground's height plus the highest corner of its slope.
sint32 highest_corner(const grund_t *gr)
{
	const uint8 s = gr->get_grund_hang();
	const sint32 c = std::max(std::max(s % 3, (s / 3) % 3), std::max((s / 9) % 3, s / 27));
	return gr->get_hoehe() + c;
}


sint8 shown_height(const grund_t *gr)
{
	if(grund_t::underground_mode == grund_t::ugm_level && gr->get_hoehe() > grund_t::underground_level) {
		return grund_t::underground_level;
	}
	return gr->get_hoehe();
}

} // namespace


void planquadrat_t::display_obj(sint16 xpos, sint16 ypos, sint16 raster_tile_width, bool is_global, sint8 hmin, sint8 hmax, sint8 clip_num) const
{
	grund_t *gr0 = get_kartenboden();
	if(!gr0) {
		return;
	}
	const sint32 r = raster_tile_width;
	// A dirty surface does not flag its objects dirty here: tiles at the
	// border of two drawing stripes are drawn by both threads at once, and
	// the whole area of a changed ground is redrawn anyway.
	const sint32 h0 = shown_height(gr0);
	auto draw = [&](grund_t *gr) {
		const sint16 y = (sint16)(ypos - height_offset(r, gr->get_hoehe() - h0));
		gr->display_boden(xpos, y, raster_tile_width, clip_num, false);
		gr->display_obj_all(xpos, y, raster_tile_width, is_global, clip_num);
	};

	uint8 next = 1;
	if(hmin < h0) {
		for(; next < ground_size; next++) {
			grund_t *gr = get_boden_bei(next);
			if(gr->get_hoehe() > h0) {
				break;
			}
			if(highest_corner(gr) >= hmin) {
				draw(gr);
			}
		}
	}

	const uint8 mode = grund_t::underground_mode;
	if(gr0->get_flag(grund_t::draw_as_obj) || (mode == grund_t::ugm_all && !gr0->ist_tunnel()) ||
		(mode == grund_t::ugm_level && gr0->get_hoehe() > grund_t::underground_level) ||
		(mode != grund_t::ugm_none && mode != grund_t::ugm_all && mode != grund_t::ugm_level)) {
		gr0->display_boden(xpos, ypos, raster_tile_width, clip_num, false);
	}

	if(env_t::simple_drawing) {
		gr0->display_obj_all_quick_and_dirty(xpos, ypos, raster_tile_width, is_global, clip_num);
	}
	else {
		// Objects of the surface must not cover a ground above it: they are
		// cut at the front corner of the next ground drawn.
		bool pushed = false;
		for(uint8 i = next; i < ground_size; i++) {
			const grund_t *gr = get_boden_bei(i);
			const uint8 s = gr->get_grund_hang();
			const sint32 top = gr->get_hoehe() + (s != slope_t::flat ? 1 : 0) + ((slope_t::flags[s] & slope_t::doubles) ? 1 : 0);
			if(gr->get_hoehe() <= hmax && top >= hmin) {
				const clip_rect_t cr = display_get_clip_wh(clip_num);
				const sint32 e = ypos + 3 * r / 4 - height_offset(r, gr->get_hoehe() - h0);
				if(e >= cr.y) {
					display_push_clip_wh(cr.x, (sint16)e, cr.w, (sint16)std::max<sint32>(0, cr.yy - e), clip_num);
					pushed = true;
				}
				break;
			}
		}
		gr0->display_obj_all(xpos, ypos, raster_tile_width, is_global, clip_num);
		if(pushed) {
			display_pop_clip_wh(clip_num);
		}
	}

	for(uint8 i = next; i < ground_size; i++) {
		grund_t *gr = get_boden_bei(i);
		if(gr->get_hoehe() > hmax) {
			break;
		}
		if(highest_corner(gr) >= hmin) {
			draw(gr);
		}
	}
}


void planquadrat_t::display_overlay(sint16 xpos, sint16 ypos) const
{
	grund_t *gr0 = get_kartenboden();
	if(!gr0) {
		return;
	}
	gr0->display_overlay(xpos, ypos);
	const sint32 h0 = shown_height(gr0);
	for(uint8 i = 1; i < ground_size; i++) {
		grund_t *gr = get_boden_bei(i);
		gr->display_overlay(xpos, (sint16)(ypos - tile_raster_width * (shown_height(gr) - h0) / 2));
	}
}

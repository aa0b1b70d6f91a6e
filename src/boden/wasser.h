#ifndef BODEN_WASSER_H
#define BODEN_WASSER_H

// Water grounds and their animation stage. Ships sail on water without a
// way; its directions come from the neighbouring water.

#include "grund.h"

// Open water; ships sail on it without a way.
class wasser_t : public grund_t
{
public:
	// Inline: a load makes every water ground of the map so.
	explicit wasser_t(koord3d pos) : grund_t(pos), ribi(ribi_t::none), canal_ribi(ribi_t::none) {}
	// Reads the ground at square k.
	wasser_t(loadsave_t *file, koord k);

	// The animation stage and whether it changed since the last redraw.
	static sint16 stage;
	static bool change_stage;
	// Before each redraw: the stage of the world's time.
	static void prepare_for_refresh();

	// The image is the depth below the water surface, limited to the
	// pakset's depth levels; the water drawing animates it.
	void calc_image_internal(bool only_snowline) override;
	// calc_image_internal's work before the walls: the height and slope of
	// the water, its depth image and its directions. The water height, at
	// which the walls are made, is returned.
	sint8 calc_water_image();
	// The same for water whose square has a square beside it on every side
	// in `welt`, the world, with the heights of open water, the only ground
	// of its square, west and north of it as the caller knows them (the
	// map's finishing pass, which finished those squares), any value outside
	// sint8's where it does not know.
	sint8 calc_water_image_inside(const karte_t &welt, sint32 west, sint32 north);
	const char *get_name() const override { return "Water"; }
	typ get_typ() const override { return wasser; }
	bool is_water() const override { return true; }
	void rotate90() override;
	ribi_t::ribi get_weg_ribi(waytype_t wt) const override { return wt == water_wt ? ribi : (ribi_t::ribi)ribi_t::none; }
	ribi_t::ribi get_weg_ribi_unmasked(waytype_t wt) const override { return get_weg_ribi(wt); }

	// The directions towards connected water and water ways.
	ribi_t::ribi get_ribi() const { return ribi; }
	// Those of them whose neighbour is the end of a canal.
	ribi_t::ribi get_canal_ribi() const { return canal_ribi; }

private:
	sint8 water_image_inside(const karte_t &welt, sint32 west, sint32 north);
	// The height and slope of water at height h and its depth image, with
	// `corner` the height grid's at its square.
	void set_depth_image(sint8 h, sint8 corner);
	// The directions and canal ends from the squares beside not `joined`
	// yet (inside the map from `at`, the water's square, rows map_w apart).
	void join_the_rest(const planquadrat_t *at, sint32 map_w, bool inside, ribi_t::ribi joined);

	ribi_t::ribi ribi;
	ribi_t::ribi canal_ribi;
};

// All directions for water, else those of the water way on the ground.
ribi_t::ribi get_base_water_ribi(const grund_t *gr);

#endif

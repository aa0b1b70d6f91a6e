// Back walls and fences of grounds, the underground view rules and what a
// ground draws in the ground pass.

#include "boden/grund.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "boden/boden.h"
#include "boden/brueckenboden.h"
#include "boden/fundament.h"
#include "boden/tunnelboden.h"
#include "boden/wasser.h"
#include "boden/wege/way_fixture.h"
#include "dataobj/environment.h"
#include "descriptor/ground_desc.h"
#include "display/kelgraph_draw.h"
#include "kelplan.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "support/test_world.h"

namespace {

// Grounds on the small flat world of the way tests; the ground under test
// stands at (3, 3), its western neighbour at (2, 3), the northern one at
// (3, 2).
class BackImage : public way_test_t
{
protected:
	const koord here = koord(3, 3), west = koord(2, 3), north = koord(3, 2);

	void TearDown() override
	{
		grund_t::set_underground_mode(grund_t::ugm_none, 0);
		way_test_t::TearDown();
	}

	grund_t *land(koord k, sint8 z, slope_t::type s = slope_t::flat) { return w->set_land(k, z, s); }
	grund_t *foundation(koord k, sint8 z)
	{
		grund_t *gr = new fundament_t(koord3d(k, z), slope_t::flat);
		w->square(k)->kartenboden_setzen(gr);
		return gr;
	}
	sint8 code_of(grund_t *gr)
	{
		gr->calc_back_image(gr->get_disp_height(), gr->get_disp_slope());
		return gr->get_back_image_code();
	}
};

} // namespace


TEST_F(BackImage, WallPartsAndFencesFromTheNeighboursHeights)
{
	struct side_t { sint8 z; slope_t::type slope; bool foundation; };
	struct case_t
	{
		const char *what;
		side_t own, west, north;
		sint8 code;
	};
	const slope_t::type se_up = 3, ne_up_two = 18;
	const case_t cases[] = {
		{ "one level below a flat western neighbour", { 0, 0, false }, { 1, 0, false }, { 0, 0, false }, 4 },
		{ "two levels below", { 0, 0, false }, { 2, 0, false }, { 0, 0, false }, 8 },
		{ "three levels below: the extension piece takes the rest", { 0, 0, false }, { 3, 0, false }, { 0, 0, false }, 4 },
		{ "the neighbour higher at the front end only", { 0, 0, false }, { 0, se_up, false }, { 0, 0, false }, 1 },
		{ "the neighbour's side rising from below to above", { 1, 0, false }, { 0, ne_up_two, false }, { 1, 0, false }, 9 },
		{ "one level below the northern neighbour", { 0, 0, false }, { 0, 0, false }, { 1, 0, false }, 44 },
		{ "walls on both edges", { 0, 0, false }, { 1, 0, false }, { 2, 0, false }, 4 + 8 * 11 },
		{ "the land drops behind the west edge", { 1, 0, false }, { 0, 0, false }, { 1, 0, false }, 122 },
		{ "the land drops behind the north edge", { 1, 0, false }, { 1, 0, false }, { 0, 0, false }, 123 },
		{ "the land drops behind both edges", { 1, 0, false }, { 0, 0, false }, { 0, 0, false }, 124 },
		{ "a wall wins over a fence", { 1, 0, false }, { 0, 0, false }, { 2, 0, false }, 44 },
		{ "next to a higher foundation", { 0, 0, false }, { 1, 0, true }, { 0, 0, false }, -4 },
		{ "a foundation above lower land", { 1, 0, true }, { 0, 0, false }, { 1, 0, false }, -122 },
		{ "level with the neighbours", { 0, 0, false }, { 0, 0, false }, { 0, 0, false }, 0 },
	};
	for(const case_t &c : cases) {
		auto place = [&](koord k, const side_t &s) {
			return s.foundation ? foundation(k, s.z) : land(k, s.z, s.slope);
		};
		place(west, c.west);
		place(north, c.north);
		grund_t *gr = place(here, c.own);
		EXPECT_EQ(code_of(gr), c.code) << c.what;
	}
}


TEST_F(BackImage, AWayLeadingOverTheEdgeKeepsItsFenceAway)
{
	const way_desc_t *road = add_type("road", road_wt, 50);
	land(west, 0);
	land(north, 0);
	grund_t *gr = land(here, 1);
	build(gr, road, ribi_t::eastwest);
	EXPECT_EQ(code_of(gr), 123);   // only the north fence is left
	grund_t *other = land(koord(5, 5), 1);
	land(koord(4, 5), 0);
	land(koord(5, 4), 0);
	build(other, road, ribi_t::northsouth);
	EXPECT_EQ(code_of(other), 122);
}


TEST_F(BackImage, TwoWaterGroundsGetNoFenceBetweenThem)
{
	land(north, 1);
	w->set_water(west, 0, -1);
	grund_t *lake = w->set_water(here, 1, 0);
	EXPECT_EQ(code_of(lake), 0);
	// the same step down to land is fenced
	land(west, 0);
	EXPECT_EQ(code_of(lake), 122);
}


TEST_F(BackImage, TheViewOfEverythingUndergroundHasNoWalls)
{
	land(west, 3);
	grund_t *gr = land(here, 0);
	EXPECT_NE(code_of(gr), 0);
	grund_t::set_underground_mode(grund_t::ugm_all, 0);
	EXPECT_EQ(code_of(gr), 0);
	EXPECT_FALSE(gr->get_flag(grund_t::draw_as_obj));
}


TEST_F(BackImage, OnlyWallsThatCouldHideGroundBehindMoveToTheObjectPass)
{
	for(sint16 y = 0; y < 8; y++) {
		for(sint16 x = 0; x < 8; x++) {
			grund_t *gr = w->surface(koord(x, y));
			code_of(gr);
			EXPECT_FALSE(gr->get_flag(grund_t::draw_as_obj)) << x << "," << y;
		}
	}
	// a tall wall in front of the low ground diagonally behind
	land(west, 4);
	grund_t *gr = land(here, 0);
	code_of(gr);
	EXPECT_TRUE(gr->get_flag(grund_t::draw_as_obj));
}


namespace {

// The walls and fences of a ground written out again through its public
// accessors only, each neighbour asked through the world and the view's own
// rules: what calc_back_image must give however it reads the map.
struct back_walls_t
{
	sint8 code;
	bool draw_as_obj;
};

back_walls_t reference_back_walls(grund_t *g, const sint8 hgt, const slope_t::type slope_this)
{
	auto c_sw = [](uint8 s) { return (sint16)(s % 3); };
	auto c_se = [](uint8 s) { return (sint16)((s / 3) % 3); };
	auto c_ne = [](uint8 s) { return (sint16)((s / 9) % 3); };
	auto c_nw = [](uint8 s) { return (sint16)(s / 27); };
	auto surface_at = [](koord k) -> grund_t * {
		const planquadrat_t *plan = karte_t::world ? karte_t::world->access(k) : nullptr;
		return plan ? plan->get_kartenboden() : nullptr;
	};
	auto way_at = [](const grund_t *gr, uint8 i) -> weg_t * {
		if(i >= grund_t::offsets[(gr->get_flag(grund_t::has_way2) ? 2 : 0) | (gr->get_flag(grund_t::has_way1) ? 1 : 0)]) {
			return nullptr;
		}
		return static_cast<weg_t *>(gr->obj_bei(i));
	};
	const uint8 mode = grund_t::underground_mode;
	const sint8 level = grund_t::underground_level;
	if(mode == grund_t::ugm_all || !g->ist_karten_boden()) {
		return { 0, false };
	}
	karte_t *welt = karte_t::world;
	const sint32 step = env_t::pak_tile_height_step;
	bool is_building = g->get_typ() == grund_t::fundament;
	const bool isvisible = g->is_visible();
	bool as_obj = false;
	weg_t *w0 = way_at(g, 0), *w1 = way_at(g, 1);
	if((w0 && w0->get_desc() && w0->get_desc()->is_draw_as_obj()) || (w1 && w1->get_desc() && w1->get_desc()->is_draw_as_obj())) {
		as_obj = true;
	}
	sint32 wh[3] = { 0, 0, 0 };
	bool fence[2] = { false, false };
	sint32 code = 0;
	const sint16 own[4] = { c_sw(slope_this), c_se(slope_this), c_ne(slope_this), c_nw(slope_this) };
	const koord k = g->get_pos().get_2d();
	const uint8 slope = g->get_grund_hang();
	for(int e = 0; e < 2; e++) {
		grund_t *gr = surface_at(k + (e == 0 ? koord(-1, 0) : koord(0, -1)));
		if(!gr) {
			continue;
		}
		const sint16 front = e == 0 ? own[0] : own[3];
		const sint16 rear = e == 0 ? own[3] : own[2];
		const sint16 back = std::min(front, rear);
		const sint16 left = (sint16)(gr->get_disp_height() - back);
		const uint8 ns = gr->get_disp_slope();
		const sint16 ca = (sint16)(front - back), cb = (sint16)(rear - back);
		sint16 da = (sint16)(left + (e == 0 ? c_se(ns) : c_sw(ns)) - hgt);
		sint16 db = (sint16)(left + (e == 0 ? c_ne(ns) : c_se(ns)) - hgt);
		const bool nv = gr->is_visible();
		if(mode == grund_t::ugm_level) {
			if(isvisible && !nv) {
				da++;
				db++;
				as_obj = true;
				if(ca == cb) {
					fence[e] = true;
				}
			}
			else {
				if(!isvisible && nv) {
					da = std::max<sint16>(da, 1);
					db = std::max<sint16>(db, 1);
				}
				if(nv && gr->ist_tunnel() && gr->get_hoehe() == level && c_se(gr->get_grund_hang()) > 0) {
					da = db = 0;
				}
			}
			if(isvisible && g->ist_tunnel() && g->get_hoehe() == level && c_nw(slope) > 0) {
				const bool sw_raised = c_sw(slope) > 0;
				if((e == 0 && sw_raised) || (e == 1 && !sw_raised)) {
					da = db = 0;
				}
			}
		}
		const ribi_t::ribi dir = e == 0 ? ribi_t::west : ribi_t::north;
		if(ca == cb && (da < ca || db < cb)) {
			const bool way_leads = (w0 && (w0->get_ribi_unmasked() & dir)) || (w1 && (w1->get_ribi_unmasked() & dir));
			if(!way_leads) {
				fence[e] = true;
			}
		}
		if((g->is_water() && gr->is_water()) || (!isvisible && !nv)) {
			fence[e] = false;
		}
		if((da > ca || db > cb) && (da > 0 || db > 0)) {
			sint16 p = da, q = db, m = std::min(da, db);
			while(m > 2) {
				p -= 2;
				q -= 2;
				m -= 2;
			}
			if(p != q && m > 0) {
				p -= m;
				q -= m;
			}
			sint32 part;
			if(p < 0 && q > 0) {
				part = 9;
			}
			else if(p > 0 && q < 0) {
				part = 10;
			}
			else {
				part = std::max<sint16>(p, 0) + 3 * std::max<sint16>(q, 0);
			}
			code += e == 0 ? part : part * 11;
			if(gr->get_typ() == grund_t::fundament) {
				is_building = true;
			}
		}
		const int fc = e == 0 ? 0 : 1, bc = e == 0 ? 1 : 2;
		if(da > ca) {
			wh[fc] = std::max<sint32>(wh[fc], (da - ca) * step);
		}
		if(db > cb) {
			wh[bc] = std::max<sint32>(wh[bc], (db - cb) * step);
		}
	}
	const sint16 corner_of[3] = { own[0], own[3], own[2] };
	sint32 ch[3];
	for(int c = 0; c < 3; c++) {
		ch[c] = (hgt + corner_of[c]) * step + wh[c];
	}
	if(!as_obj && welt) {
		const koord test_dir[3] = { koord(-1, 0), koord(-1, -1), koord(0, -1) };
		for(sint16 j = 0; j < 5; j++) {
			sint32 mh[3];
			for(int c = 0; c < 3; c++) {
				mh[c] = ch[c] + 1;
			}
			for(int kk = 0; kk < 3; kk++) {
				const grund_t *gr = surface_at(k + test_dir[kk] - koord(j, j));
				if(!gr) {
					continue;
				}
				const sint32 G = gr->get_disp_height() * step;
				uint8 ns = gr->get_disp_slope();
				if(j == 0 && kk != 1 && gr->ist_tunnel() && ns != slope_t::flat) {
					const ribi_t::ribi towards = kk == 0 ? ribi_t::west : ribi_t::north;
					if(ribi_t::backwards[ribi_type(ns)] != towards) {
						ns = slope_t::flat;
					}
				}
				const sint32 b = gr->get_back_image_code() < 0 ? -(sint32)gr->get_back_image_code() : gr->get_back_image_code();
				sint32 K = 2, L = 2;
				if(b > 0 && b <= 120) {
					if(b % 11 != 0) {
						K = std::min(c_sw(ns), c_nw(ns));
					}
					if(b >= 11) {
						L = std::min(c_ne(ns), c_nw(ns));
					}
				}
				const sint32 r12 = 32 * j + 32 * kk, r13 = 64 + 32 * j - 32 * kk;
				if(kk > 0) {
					mh[kk - 1] = std::min(mh[kk - 1], G + std::min<sint32>(c_sw(ns), K) * step + r13);
				}
				mh[kk] = std::min(mh[kk], G + 32 * j + std::min<sint32>(c_se(ns) * step, std::min<sint32>(std::min<sint32>(c_nw(ns), K), L) * step + 32));
				if(kk < 2) {
					mh[kk + 1] = std::min(mh[kk + 1], G + std::min<sint32>(c_ne(ns), L) * step + r12);
				}
			}
			if(mh[0] < ch[0] || mh[1] < ch[1] || mh[2] < ch[2]) {
				as_obj = true;
				break;
			}
			if(mh[0] > ch[0] && mh[1] > ch[1] && mh[2] > ch[2]) {
				break;
			}
		}
	}
	if(code == 0 && (fence[0] || fence[1])) {
		code = 121 + (fence[0] ? 1 : 0) + (fence[1] ? 2 : 0);
	}
	return { (sint8)(is_building ? -code : code), as_obj };
}

} // namespace


// Random maps of every ground kind on the surface (land, water,
// foundations, tunnel mouths), every corner height of the slopes, ways that
// lead over an edge or draw as objects, and grounds below the surface, in
// the normal view, the view of everything underground and slices at every
// height: each surface ground, taken in the order of the map pass, gets the
// walls, fences and object-pass mark of the plain rules, also where they
// depend on the walls already chosen for the grounds behind.
TEST_F(BackImage, EveryNeighbourCaseGivesTheWallsOfThePlainRules)
{
	const way_desc_t *road = add_type("road", road_wt, 50);
	pak_way_t tall = marked_way("tall", road_wt, 50);
	tall.fields.draw_as_obj = 1;
	const way_desc_t *tall_road = add_type(tall);
	ASSERT_NE(road, nullptr);
	ASSERT_NE(tall_road, nullptr);
	ASSERT_TRUE(tall_road->is_draw_as_obj());

	// The normal view also as the load's finishing pass makes it: land and
	// water without ways from the limits noted of the squares before, the
	// rest as ever with their squares' limits noted after them.
	struct view_t { uint8 mode; sint8 level; bool noted; };
	const view_t views[] = {
		{ grund_t::ugm_none, 0, false }, { grund_t::ugm_none, 0, true }, { grund_t::ugm_all, 0, false },
		{ grund_t::ugm_level, -1, false }, { grund_t::ugm_level, 0, false }, { grund_t::ugm_level, 1, false },
		{ grund_t::ugm_level, 2, false }, { grund_t::ugm_level, 4, false },
	};
	const ribi_t::ribi way_dirs[] = { ribi_t::west, ribi_t::north, ribi_t::eastwest, ribi_t::northsouth, ribi_t::all };
	int compared = 0, walls = 0, as_obj = 0;
	// Seeds 13 to 18 make plains: mostly flat land of two heights, where a
	// ground's look back along the diagonal meets flat grounds at its own
	// height and beside it.
	for(uint32 seed = 1; seed <= 18; seed++) {
		std::mt19937 rng(seed);
		auto pick = [&](int n) { return (int)(rng() % (uint32)n); };
		const bool plain = seed > 12;
		for(sint16 y = 0; y < 8; y++) {
			for(sint16 x = 0; x < 8; x++) {
				const koord k(x, y);
				const sint8 z = (sint8)(plain ? pick(2) : pick(5) - 1);
				const bool flat = plain ? pick(4) != 0 : pick(3) == 0;
				const slope_t::type s = (slope_t::type)(flat ? 0 : pick(slope_t::max_number + 1));
				grund_t *gr = nullptr;
				switch(pick(8)) {
					case 0:
						gr = w->set_water(k, z, (sint8)(z - pick(2)));
						break;
					case 1:
						gr = foundation(k, z);
						break;
					case 2:
						gr = new tunnelboden_t(koord3d(k, z), s);
						w->square(k)->kartenboden_setzen(gr);
						break;
					default:
						gr = land(k, z, s);
						if(pick(4) == 0) {
							build(gr, pick(2) ? road : tall_road, way_dirs[pick(5)]);
						}
				}
				if(pick(6) == 0) {
					w->add_ground(new tunnelboden_t(koord3d(k, (sint8)(z - 2)), slope_t::flat));
				}
			}
		}
		for(const view_t &view : views) {
			grund_t::set_underground_mode(view.mode, view.level);
			ASSERT_TRUE(!view.noted || grund_t::diagonal_limits_apply());
			std::vector<grund_t::diagonal_limits_t> limits(64);
			for(sint16 y = 0; y < 8; y++) {
				for(sint16 x = 0; x < 8; x++) {
					planquadrat_t *plan = w->square(koord(x, y));
					bool noted = false;
					for(uint8 i = 0; i < plan->get_boden_count(); i++) {
						grund_t *gr = plan->get_boden_bei(i);
						const sint8 hgt = gr->is_water() ? gr->get_hoehe() : gr->get_disp_height();
						const slope_t::type s = gr->is_water() ? (slope_t::type)slope_t::flat : gr->get_disp_slope();
						const back_walls_t expected = reference_back_walls(gr, hgt, s);
						const grund_t::typ kind = gr->get_typ();
						if(view.noted && gr == plan->get_kartenboden() && (kind == grund_t::boden || kind == grund_t::wasser) &&
							!gr->hat_wege()) {
							gr->calc_back_image_noted(hgt, s, plan, &limits[(size_t)(x + 8 * y)], kind == grund_t::wasser);
							noted = true;
						}
						else {
							gr->calc_back_image(hgt, s);
						}
						ASSERT_EQ(gr->get_back_image_code(), expected.code)
							<< "seed " << seed << " view " << (int)view.mode << "/" << (int)view.level << " at " << x << "," << y << " ground " << (int)i;
						ASSERT_EQ(gr->get_flag(grund_t::draw_as_obj), expected.draw_as_obj)
							<< "seed " << seed << " view " << (int)view.mode << "/" << (int)view.level << " at " << x << "," << y << " ground " << (int)i;
						compared++;
						walls += expected.code != 0 ? 1 : 0;
						as_obj += expected.draw_as_obj ? 1 : 0;
					}
					if(view.noted && !noted) {
						grund_t::note_diagonal_limits(limits[(size_t)(x + 8 * y)], plan, koord(x, y), 8);
					}
				}
			}
		}
	}
	// the maps reach the cases that matter
	EXPECT_GT(walls, compared / 10);
	EXPECT_GT(as_obj, compared / 20);
}


// A plain of flat land at one height with one square changed somewhere in
// the look back along the diagonal of a flat ground (its western and
// northern neighbours and the squares up to four steps further back): that
// square lower, higher, sloped or water at the plain's height, and the
// ground looked from in the plain, at the near edges and at the map's far
// corner. Every ground, taken in the order of the map pass, gets the walls
// and the object-pass mark of the plain rules: a ground that takes a short
// way while a square of its look differs from the plain fails it.
TEST_F(BackImage, AFlatGroundOfAPlainLooksBackAsThePlainRulesSay)
{
	// Deep enough below the plain that a square two steps back lies under
	// the limits of a ground without walls.
	const sint8 z = 4;
	struct change_t { sint8 z; slope_t::type slope; bool water; };
	const change_t changes[] = {
		{ z - 1, slope_t::flat, false }, { z - 2, slope_t::flat, false }, { z - 3, slope_t::flat, false },
		{ z - 4, slope_t::flat, false }, { z + 1, slope_t::flat, false }, { z, slope_t::north, false },
		{ z, slope_t::west, false }, { z - 2, slope_t::south, false }, { z, slope_t::flat, true },
	};
	const koord from[] = { koord(6, 6), koord(7, 7), koord(2, 2), koord(1, 5), koord(5, 1), koord(4, 7) };
	const koord steps[] = {
		koord(-1, 0), koord(0, -1), koord(-1, -1), koord(-2, -1), koord(-2, -2), koord(-1, -2),
		koord(-3, -2), koord(-3, -3), koord(-2, -3), koord(-4, -4), koord(-5, -5),
	};
	int as_obj = 0;
	for(const koord at : from) {
		for(const koord step : steps) {
			const koord k = at + step;
			if(k.x < 0 || k.y < 0) {
				continue;
			}
			for(const change_t &c : changes) {
				for(sint16 y = 0; y < 8; y++) {
					for(sint16 x = 0; x < 8; x++) {
						land(koord(x, y), z);
					}
				}
				if(c.water) {
					w->set_water(k, c.z, (sint8)(c.z - 1));
				}
				else {
					land(k, c.z, c.slope);
				}
				for(sint16 y = 0; y < 8; y++) {
					for(sint16 x = 0; x < 8; x++) {
						grund_t *gr = w->surface(koord(x, y));
						const sint8 hgt = gr->is_water() ? gr->get_hoehe() : gr->get_disp_height();
						const slope_t::type s = gr->is_water() ? (slope_t::type)slope_t::flat : gr->get_disp_slope();
						const back_walls_t expected = reference_back_walls(gr, hgt, s);
						gr->calc_back_image(hgt, s);
						ASSERT_EQ(gr->get_back_image_code(), expected.code)
							<< "from " << at.x << "," << at.y << " changed " << k.x << "," << k.y << " to " << (int)c.z << "/" << (int)c.slope << " at " << x << "," << y;
						ASSERT_EQ(gr->get_flag(grund_t::draw_as_obj), expected.draw_as_obj)
							<< "from " << at.x << "," << at.y << " changed " << k.x << "," << k.y << " to " << (int)c.z << "/" << (int)c.slope << " at " << x << "," << y;
						as_obj += expected.draw_as_obj ? 1 : 0;
					}
				}
			}
		}
	}
	// the changes reach grounds that may hide what lies behind
	EXPECT_GT(as_obj, 0);
}


TEST(UndergroundView, ModesAndTheirLevels)
{
	struct { uint8 mode; sint8 level; uint8 want_mode; sint8 want_level; } cases[] = {
		{ grund_t::ugm_all, 10, grund_t::ugm_all, -128 },
		{ grund_t::ugm_level, 10, grund_t::ugm_level, 10 },
		{ grund_t::ugm_level, -3, grund_t::ugm_level, -3 },
		{ 5, 10, grund_t::ugm_none, 127 },
		{ grund_t::ugm_none, 4, grund_t::ugm_none, 127 },
	};
	for(const auto &c : cases) {
		grund_t::set_underground_mode(c.mode, c.level);
		EXPECT_EQ(grund_t::underground_mode, c.want_mode) << (int)c.mode;
		EXPECT_EQ(grund_t::underground_level, c.want_level) << (int)c.mode;
	}
	grund_t::set_underground_mode(grund_t::ugm_none, 0);
}


TEST(UndergroundView, TheSlopeTheWaysAreDrawnWith)
{
	test_world_t::options_t o;
	o.textures = false;
	test_world_t w(8, 8, o);
	const slope_t::type south = 4;
	brueckenboden_t *ramp = new brueckenboden_t(koord3d(1, 1, 0), south, slope_t::flat);
	w.square(koord(1, 1))->kartenboden_setzen(ramp);
	brueckenboden_t *deck = w.add_ground(new brueckenboden_t(koord3d(1, 1, 3), slope_t::flat, south));
	brueckenboden_t *double_ramp = new brueckenboden_t(koord3d(2, 1, 0), 8, slope_t::flat);
	w.square(koord(2, 1))->kartenboden_setzen(double_ramp);
	tunnelboden_t *mouth = new tunnelboden_t(koord3d(3, 1, 0), south);
	w.square(koord(3, 1))->kartenboden_setzen(mouth);
	grund_t *hill = w.set_land(koord(4, 1), 0, south);

	// a raised deck on a single ramp, the way slope on a flat deck
	EXPECT_EQ(ramp->get_disp_way_slope(), 40);
	EXPECT_EQ(double_ramp->get_disp_way_slope(), 80);
	EXPECT_EQ(deck->get_disp_way_slope(), south);
	// a tunnel mouth: its slope in the normal view, flat when everything
	// underground is shown
	EXPECT_EQ(mouth->get_disp_way_slope(), south);
	EXPECT_EQ(hill->get_disp_way_slope(), south);
	grund_t::set_underground_mode(grund_t::ugm_all, 0);
	EXPECT_EQ(mouth->get_disp_way_slope(), slope_t::flat);
	EXPECT_EQ(hill->get_disp_way_slope(), slope_t::flat);   // not visible
	grund_t::set_underground_mode(grund_t::ugm_level, 0);
	EXPECT_EQ(mouth->get_disp_way_slope(), slope_t::flat);
	EXPECT_EQ(hill->get_disp_way_slope(), south);
	grund_t::set_underground_mode(grund_t::ugm_none, 0);
}


namespace {

struct drawn_t
{
	image_id img;
	sint16 x, y;
};
std::vector<drawn_t> drawn;

void record_image(image_id n, sint16 x, sint16 y, sint8, int, int, sint8)
{
	drawn.push_back({ n, x, y });
}

struct blended_t
{
	image_id img, mask;
	uint32 channels;
};
std::vector<blended_t> masked;

void record_alpha(image_id n, image_id mask, uint32 alpha_flags, sint16, sint16, sint8, uint32, int, int, sint8)
{
	masked.push_back({ n, mask, alpha_flags });
}


// Ground drawing on the textured test world, with the plain image drawer
// replaced by a recorder.
class GroundDrawing : public display_test_t
{
protected:
	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(256, 256));
		saved_step = env_t::pak_tile_height_step;
		saved_border = env_t::draw_earth_border;
		env_t::pak_tile_height_step = 16;
		env_t::draw_earth_border = true;
		w.reset(new test_world_t(8, 8));
		saved_normal = display_normal;
		saved_alpha = display_alpha;
		display_normal = record_image;
		display_alpha = record_alpha;
		drawn.clear();
		masked.clear();
		wasser_t::stage = 0;
	}
	void TearDown() override
	{
		display_normal = saved_normal;
		display_alpha = saved_alpha;
		w.reset();
		env_t::pak_tile_height_step = saved_step;
		env_t::draw_earth_border = saved_border;
		grund_t::set_underground_mode(grund_t::ugm_none, 0);
		display_test_t::TearDown();
	}

	// The indices of the recorded images in the slope list; -1 for others.
	std::vector<int> slope_pieces() const
	{
		std::map<image_id, int> index;
		for(uint16 i = 0; i < ground_desc_t::slopes->get_count(); i++) {
			index[ground_desc_t::slopes->get_image_id(i, 0)] = i;
		}
		std::vector<int> out;
		for(const drawn_t &d : drawn) {
			out.push_back(index.count(d.img) ? index[d.img] : -1);
		}
		return out;
	}

	std::unique_ptr<test_world_t> w;
	display_image_proc saved_normal = nullptr;
	display_alpha_proc saved_alpha = nullptr;
	uint8 saved_step = 16;
	bool saved_border = true;
};

} // namespace


TEST_F(GroundDrawing, AHighWallStandsOnItsExtensionPiece)
{
	w->set_land(koord(2, 3), 3);
	grund_t *gr = w->set_land(koord(3, 3), 0);
	gr->calc_image();
	ASSERT_EQ(gr->get_back_image_code(), 4);
	drawn.clear();
	gr->display_boden(100, 100, 64, 0, false);
	ASSERT_GE(drawn.size(), 2u);
	EXPECT_EQ(slope_pieces()[0], 23);   // two levels below the west wall
	EXPECT_EQ(slope_pieces()[1], 4);
	EXPECT_EQ(drawn[0].y, 100);
	EXPECT_EQ(drawn[1].y, 100 - 2 * 64 * 16 / 64);
}


TEST_F(GroundDrawing, TheEarthBorderOfTheLastRowIsBuiltFromWallPieces)
{
	// three levels above the ground water: the odd piece, one double piece
	// and the flat top
	const sint8 z = (sint8)(w->world().get_groundwater() + 3);
	grund_t *gr = w->set_land(koord(3, 7), z);
	drawn.clear();
	gr->display_border(100, 100, 64, 0);
	EXPECT_EQ(slope_pieces(), (std::vector<int>{ 15, 19, 11 }));
	const sint16 h1 = 64 * 16 / 64;
	ASSERT_EQ(drawn.size(), 3u);
	EXPECT_EQ(drawn[0].x, 100 - 32);
	EXPECT_EQ(drawn[0].y, 100 + 16 + 3 * h1);
	EXPECT_EQ(drawn[1].y, 100 + 16 + 2 * h1);
	EXPECT_EQ(drawn[2].y, 100 + 16);
	// the corner tile also gets the east edge; below the ground water none
	grund_t *corner = w->set_land(koord(7, 7), z);
	drawn.clear();
	corner->display_border(100, 100, 64, 0);
	EXPECT_EQ(slope_pieces(), (std::vector<int>{ 15, 19, 11, 4, 8, 0 }));
	grund_t *low = w->set_land(koord(4, 7), (sint8)(w->world().get_groundwater() - 1));
	drawn.clear();
	low->display_border(100, 100, 64, 0);
	EXPECT_TRUE(drawn.empty());
}


TEST_F(GroundDrawing, TheSlicedViewDrawsNothingAboveTheSlice)
{
	grund_t *gr = w->surface(koord(3, 3));
	grund_t::set_underground_mode(grund_t::ugm_level, -1);
	gr->calc_image();
	dirty_forget();
	drawn.clear();
	gr->display_if_visible(64, 64, 64, 0, false);
	EXPECT_TRUE(drawn.empty());
	// only the lower half of the tile square is marked
	const std::string marks = dirty_tiles();
	EXPECT_EQ(marks.substr(0, 17 * 6),
		std::string("................\n") + "................\n" + "................\n" + "................\n" +
		"................\n" + "................\n");
	EXPECT_NE(marks.find("....####........"), std::string::npos);
	// at the slice level the ground is drawn
	grund_t::set_underground_mode(grund_t::ugm_level, 0);
	gr->calc_image();
	drawn.clear();
	gr->display_if_visible(64, 64, 64, 0, false);
	EXPECT_FALSE(drawn.empty());
}



TEST_F(GroundDrawing, LandBesideWaterAtItsHeightGetsABeach)
{
	w->set_water(koord(4, 3), 0, -1);
	grund_t *gr = w->surface(koord(3, 3));
	w->world().recalc_transitions(koord(3, 3));
	masked.clear();
	gr->display_boden(100, 100, 64, 0, false);
	// the water touches the south-east and north-east corners
	const uint8 east_corners = 2 | 4;
	ASSERT_EQ(masked.size(), 1u);
	EXPECT_EQ(masked[0].img, ground_desc_t::sea->get_image_id(0, 0));
	EXPECT_EQ(masked[0].mask, ground_desc_t::get_beach_tile(0, east_corners));
	EXPECT_EQ(masked[0].channels, 1u);
}


TEST_F(GroundDrawing, TheSnowlineRunsOverASlopeJustBelowIt)
{
	const sint16 snowline = w->world().get_snowline();
	struct { sint16 below; slope_t::type slope; uint32 channels; } cases[] = {
		{ 1, slope_t::north, 6 },
		{ 2, slope_t::north, 0 },   // one level high: the snow does not reach it
		{ 1, slope_t::flat, 0 },
	};
	for(const auto &c : cases) {
		grund_t *gr = w->set_land(koord(3, 3), (sint8)(snowline - c.below), c.slope);
		masked.clear();
		gr->display_boden(100, 100, 64, 0, false);
		if(c.channels == 0) {
			EXPECT_TRUE(masked.empty()) << c.below << " " << (int)c.slope;
			continue;
		}
		ASSERT_EQ(masked.size(), 1u) << c.below << " " << (int)c.slope;
		EXPECT_EQ(masked[0].img, ground_desc_t::get_snow_tile(c.slope));
		EXPECT_EQ(masked[0].mask, ground_desc_t::get_alpha_tile(c.slope));
		EXPECT_EQ(masked[0].channels, c.channels);
	}
}

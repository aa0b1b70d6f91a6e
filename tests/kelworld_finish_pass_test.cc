// The load's finishing pass runs on the map pass's threads: every thread
// count must leave the grounds and their objects as one thread does, and
// as a fresh making of every square's images after the load does.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelfab.h"
#include "kelhalt.h"
#include "kelintr.h"
#include "kelplan.h"
#include "kelworld.h"
#include "bauer/fabrikbauer.h"
#include "bauer/hausbauer.h"
#include "boden/grund.h"
#include "boden/wasser.h"
#include "boden/wege/weg.h"
#include "bauer/wegbauer.h"
#include "dataobj/environment.h"
#include "descriptor/ground_desc.h"
#include "obj/baum.h"
#include "obj/field.h"
#include "obj/groundobj.h"
#include "pakwriter/building_nodes.h"
#include "player/kelplay.h"
#include "support/factory_paks.h"
#include "pakwriter/nature_nodes.h"
#include "support/grounds_fixture.h"
#include "support/nature_fixture.h"
#include "support/tempdir.h"
#include "support/way_paks.h"
#include "utils/kelrandom.h"
#include "vehicle/movingobj.h"

namespace {

void mix(uint64 &h, uint64 v)
{
	h = (h ^ v) * 1099511628211ull;
}

// What a square's grounds and objects show (with water's directions), one
// hash a square.
std::vector<uint64> looks_of(karte_t &welt)
{
	std::vector<uint64> out;
	const koord size = welt.get_size();
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			uint64 h = 14695981039346656037ull;
			const planquadrat_t *square = welt.access_nocheck(koord(x, y));
			for(uint8 g = 0; g < square->get_boden_count(); g++) {
				const grund_t *gr = square->get_boden_bei(g);
				mix(h, (uint64)(uint8)gr->get_hoehe() << 8 | gr->get_grund_hang());
				mix(h, gr->get_image());
				mix(h, (uint64)(uint8)gr->get_back_image_code() << 1 | (gr->get_flag(grund_t::draw_as_obj) ? 1 : 0));
				if(const wasser_t *water = dynamic_cast<const wasser_t *>(gr)) {
					mix(h, (uint64)water->get_ribi() << 8 | water->get_canal_ribi());
				}
				for(uint8 k = 0; k < gr->obj_count(); k++) {
					const obj_t *obj = gr->obj_bei(k);
					mix(h, obj ? obj->get_image() : 0xFFFFFFFFu);
					if(const baum_t *t = dynamic_cast<const baum_t *>(obj)) {
						mix(h, t->get_season());
					}
				}
			}
			mix(h, (uint64)(uint8)welt.lookup_hgt(koord(x, y)) << 8 | (uint8)welt.get_water_hgt(koord(x, y)));
			out.push_back(h);
		}
	}
	return out;
}

// What the squares show once every ground's images are made again, square
// by square.
std::vector<uint64> looks_made_anew(karte_t &welt)
{
	const koord size = welt.get_size();
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			planquadrat_t *square = welt.access_nocheck(koord(x, y));
			for(uint8 g = 0; g < square->get_boden_count(); g++) {
				square->get_boden_bei(g)->calc_image();
			}
		}
	}
	return looks_of(welt);
}

// The first square whose looks differ, if any.
testing::AssertionResult same_looks(const std::vector<uint64> &a, const std::vector<uint64> &b, sint16 w)
{
	if(a.size() != b.size()) {
		return testing::AssertionFailure() << a.size() << " against " << b.size() << " squares";
	}
	for(size_t i = 0; i < a.size(); i++) {
		if(a[i] != b[i]) {
			return testing::AssertionFailure() << "square " << i % (size_t)w << "," << i / (size_t)w;
		}
	}
	return testing::AssertionSuccess();
}

// Every square's stops by where each stop lies (the handles are new after a
// load): in the order of its list, or nearest first (by a straight walk to
// the stop's nearest tile), equal distances in the list's order.
std::vector<std::vector<koord>> stop_lists_of(karte_t &welt, bool nearest_first = false)
{
	std::vector<std::vector<koord>> out;
	const koord size = welt.get_size();
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			const planquadrat_t *square = welt.access_nocheck(koord(x, y));
			std::vector<std::pair<sint32, koord>> stops;
			for(uint8 i = 0; i < square->get_haltlist_count(); i++) {
				const halthandle_t halt = square->get_haltlist()[i];
				const koord p = halt->get_next_pos(koord(x, y));
				stops.emplace_back(abs(p.x - x) + abs(p.y - y), halt->get_basis_pos());
			}
			if(nearest_first) {
				std::stable_sort(stops.begin(), stops.end(), [](const auto &l, const auto &r) { return l.first < r.first; });
			}
			std::vector<koord> order;
			for(const auto &st : stops) {
				order.push_back(st.second);
			}
			out.push_back(std::move(order));
		}
	}
	return out;
}

class FinishPass : public wooded_world_test_t
{
};

// Saves the world, then loads it on one thread and on four; `check` looks
// at each loaded world.
void load_on_one_and_four_threads(karte_t &welt, const char *file, const std::function<void()> &check)
{
	temp_dir_t dir;
	const std::string path = dir.file(file);
	ASSERT_TRUE(welt.save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	for(uint8 threads : { 1, 4 }) {
		SCOPED_TRACE(testing::Message() << (int)threads << " threads");
		env_t::num_threads = threads;
		ASSERT_TRUE(welt.load(path.c_str()));
		intr_disable();
		check();
		if(testing::Test::HasFatalFailure()) {
			return;
		}
	}
}

} // namespace


TEST_F(FinishPass, EveryThreadCountMakesTheImagesOfOneThread)
{
	// Maps high enough for many short bands (and a short last one), for a
	// band a thread, and too low to be cut into short bands at all.
	struct case_t
	{
		sint16 w, h;
	};
	const case_t cases[] = { { 70, 110 }, { 48, 40 }, { 37, 29 }, { 40, 7 } };
	temp_dir_t dir;
	for(const case_t &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
		std::unique_ptr<karte_t> welt = make_wooded_world(c.w, c.h);
		const std::string path = dir.file("wooded.sve");
		ASSERT_TRUE(welt->save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
		ASSERT_TRUE(welt->load(path.c_str()));
		intr_disable();
		const std::vector<uint64> one = looks_of(*welt);
		for(uint8 threads : { 2, 3, 4, 7 }) {
			SCOPED_TRACE(testing::Message() << (int)threads << " threads");
			env_t::num_threads = threads;
			ASSERT_TRUE(welt->load(path.c_str()));
			intr_disable();
			ASSERT_TRUE(same_looks(looks_of(*welt), one, c.w));
		}
		welt.reset();
		karte_t::world = nullptr;
	}
}


TEST_F(FinishPass, ALoadShowsWhatAFreshMakingOfEverySquaresImagesShows)
{
	// The pass makes each square's images in its chained order, some of
	// them from what it knows of the squares beside; made again square by
	// square once everything is loaded, every ground, wall and object must
	// look the same.
	struct case_t
	{
		sint16 w, h;
		uint8 threads;
	};
	const case_t cases[] = { { 70, 110, 1 }, { 70, 110, 4 }, { 37, 29, 3 } };
	temp_dir_t dir;
	for(const case_t &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", " << (int)c.threads << " threads");
		std::unique_ptr<karte_t> welt = make_wooded_world(c.w, c.h);
		const std::string path = dir.file("wooded.sve");
		ASSERT_TRUE(welt->save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
		env_t::num_threads = c.threads;
		ASSERT_TRUE(welt->load(path.c_str()));
		intr_disable();
		const std::vector<uint64> loaded = looks_of(*welt);
		for(sint16 y = 0; y < c.h; y++) {
			for(sint16 x = 0; x < c.w; x++) {
				planquadrat_t *square = welt->access_nocheck(koord(x, y));
				for(uint8 g = 0; g < square->get_boden_count(); g++) {
					square->get_boden_bei(g)->calc_image();
				}
			}
		}
		ASSERT_TRUE(same_looks(loaded, looks_of(*welt), c.w));
		welt.reset();
		karte_t::world = nullptr;
	}
}


TEST_F(FinishPass, LandWithRoadsOrGroundObjectsAmongItsTreesShowsWhatAFreshMakingShows)
{
	// Most squares are land with nothing but trees, which the pass finishes
	// the short way; a road on the land, or a ground object before, among
	// or after its trees, sends the square (or the rest of its objects) the
	// general way, which must still finish and draw every object once.
	way_builder_t::reset();
	const sint16 w = 70, h = 110;
	std::unique_ptr<karte_t> welt = make_wooded_world(w, h);
	pak_groundobj_t spec;
	spec.name = "Stone";
	spec.seasons = 2;
	spec.images = { { pixel_image(4000), pixel_image(4001) } };
	read_nodes({ snowy_road_kind(), pak_groundobj_node(spec) });
	ASSERT_TRUE(groundobj_t::successfully_loaded());
	const way_desc_t *road = way_builder_t::get_desc("Lane");
	const groundobj_desc_t *stone = groundobj_t::desc_table.get("Stone");
	ASSERT_NE(road, nullptr);
	ASSERT_NE(stone, nullptr);
	// Trees below the snowline, just below it and on or above it, where the
	// season depends on the height: the loaded world's snowline in winter
	// lies in the hills.
	welt->get_settings().set_winter_snowline(6);
	uint32 stones_among_trees = 0, roads = 0;
	for(sint16 y = 0; y < h; y++) {
		for(sint16 x = 0; x < w; x++) {
			grund_t *gr = welt->access_nocheck(koord(x, y))->get_kartenboden();
			if(gr->get_typ() != grund_t::boden) {
				continue;
			}
			if(x % 6 == 0 && gr->get_grund_hang() == slope_t::flat) {
				weg_t *way = weg_t::alloc(road_wt);
				way->set_desc(road);
				gr->neuen_weg_bauen(way, ribi_t::northsouth, nullptr);
				roads++;
			}
			else if((x + 2 * y) % 5 == 0) {
				// The list puts the stone among the trees by the offsets.
				const uint8 trees = gr->obj_count();
				groundobj_t *obj = new groundobj_t(gr->get_pos(), stone);
				obj->set_xoff((sint8)(16 * (y % 3) - 16));
				ASSERT_TRUE(gr->obj_add(obj));
				stones_among_trees += trees > 0 ? 1 : 0;
			}
		}
	}
	ASSERT_GT(roads, 10u);
	ASSERT_GT(stones_among_trees, 10u);
	load_on_one_and_four_threads(*welt, "mixed.sve", [&] {
		uint32 wooded_below = 0, wooded_at_line = 0, wooded_above = 0;
		const sint16 line = welt->get_snowline();
		for(sint16 y = 0; y < h; y++) {
			for(sint16 x = 0; x < w; x++) {
				const grund_t *gr = welt->access_nocheck(koord(x, y))->get_kartenboden();
				if(gr->suche_obj(obj_t::baum)) {
					const sint16 z = gr->get_hoehe();
					(z + 1 < line ? wooded_below : z + 1 == line ? wooded_at_line : wooded_above)++;
				}
			}
		}
		ASSERT_GT(wooded_below, 10u);
		ASSERT_GT(wooded_at_line, 10u);
		ASSERT_GT(wooded_above, 10u);
		const std::vector<uint64> loaded = looks_of(*welt);
		for(sint16 y = 0; y < h; y++) {
			for(sint16 x = 0; x < w; x++) {
				planquadrat_t *square = welt->access_nocheck(koord(x, y));
				for(uint8 g = 0; g < square->get_boden_count(); g++) {
					square->get_boden_bei(g)->calc_image();
				}
			}
		}
		ASSERT_TRUE(same_looks(loaded, looks_of(*welt), w));
	});
	welt.reset();
	karte_t::world = nullptr;
	way_builder_t::reset();
}


TEST_F(FinishPass, AFlatPlainWithLowerSquaresInItShowsWhatAFreshMakingShows)
{
	// The pass gives a flat ground among flat grounds at its height (west,
	// north and two steps back along the north-west diagonal) no walls from
	// what it noted of the squares it finished: a square lower than the
	// plain lies in that look of six grounds around it, one at each of the
	// six places, and those grounds, land or water, must take their walls,
	// fences and object-pass marks as a fresh making gives them. The
	// plain's edges meet the hills and the chunks' and bands' edges. With a
	// stone on every other square of the plain, the lower ones and the
	// lakes' water among them, those squares' objects go the general way
	// and their grounds' images and walls must still come out alike.
	pak_groundobj_t spec;
	spec.name = "Stone";
	spec.seasons = 2;
	spec.images = { { pixel_image(4000), pixel_image(4001) } };
	read_nodes({ pak_groundobj_node(spec) });
	ASSERT_TRUE(groundobj_t::successfully_loaded());
	const groundobj_desc_t *stone = groundobj_t::desc_table.get("Stone");
	ASSERT_NE(stone, nullptr);
	const sint16 w = 70, h = 110;
	for(const bool stones : { false, true }) {
		SCOPED_TRACE(stones ? "stones on the plain" : "a bare plain");
		std::unique_ptr<karte_t> welt = make_wooded_world(w, h);
		const sint8 z = 8;
		const koord lower[] = { koord(24, 24), koord(40, 30), koord(33, 47), koord(50, 64), koord(31, 62) };
		const sint8 depth[] = { 1, 2, 4, 3, 1 };
		uint32 stones_on_water = 0, stones_walled = 0;
		for(sint16 y = 14; y < 80; y++) {
			for(sint16 x = 14; x < 60; x++) {
				grund_t *gr = welt->access_nocheck(koord(x, y))->get_kartenboden();
				ASSERT_EQ(gr->get_typ(), grund_t::boden) << x << "," << y;
				gr->remove_trees();
				gr->set_hoehe(z);
				gr->set_grund_hang(slope_t::flat);
				bool is_lower = false;
				for(size_t i = 0; i < sizeof(lower) / sizeof(lower[0]); i++) {
					if(lower[i] == koord(x, y)) {
						gr->set_hoehe((sint8)(z - depth[i]));
						is_lower = true;
					}
				}
				// Two lakes, one at the plain's height and one below it, whose
				// shores are walled and fenced and whose open water is not,
				// and a pond a level lower west and north of the level lake:
				// water takes no fence against lower water.
				const bool level_lake = x >= 18 && x < 26 && y >= 40 && y < 48;
				const bool low_lake = x >= 44 && x < 52 && y >= 20 && y < 28;
				const bool pond = (x >= 16 && x < 18 && y >= 38 && y < 48) || (x >= 16 && x < 26 && y >= 38 && y < 40);
				if(level_lake || low_lake || pond) {
					const sint8 wh = (sint8)(level_lake ? z : pond ? z - 1 : z - 2);
					welt->set_water_hgt(koord(x, y), wh);
					welt->set_climate(koord(x, y), water_climate);
					welt->access_nocheck(koord(x, y))->kartenboden_setzen(new wasser_t(koord3d(x, y, wh)));
					gr = welt->access_nocheck(koord(x, y))->get_kartenboden();
				}
				if(stones && ((x + y) % 2 == 0 || is_lower)) {
					ASSERT_TRUE(gr->obj_add(new groundobj_t(gr->get_pos(), stone)));
					stones_on_water += gr->is_water() ? 1 : 0;
					stones_walled += is_lower || (low_lake && (x == 44 || y == 20)) ? 1 : 0;
				}
			}
		}
		if(stones) {
			ASSERT_GT(stones_on_water, 20u);
			ASSERT_GT(stones_walled, 8u);
		}
		load_on_one_and_four_threads(*welt, "plain.sve", [&] {
			ASSERT_EQ(welt->access_nocheck(lower[0])->get_kartenboden()->get_hoehe(), z - depth[0]);
			ASSERT_EQ(welt->access_nocheck(lower[0])->get_kartenboden()->obj_count(), stones ? 1 : 0);
			const std::vector<uint64> loaded = looks_of(*welt);
			ASSERT_TRUE(welt->access_nocheck(koord(46, 22))->get_kartenboden()->is_water());
			uint32 walled = 0;
			for(sint16 y = 0; y < h; y++) {
				for(sint16 x = 0; x < w; x++) {
					grund_t *gr = welt->access_nocheck(koord(x, y))->get_kartenboden();
					walled += gr->get_back_image_code() != 0 || gr->get_flag(grund_t::draw_as_obj) ? 1 : 0;
					gr->calc_image();
				}
			}
			ASSERT_GT(walled, 0u);
			ASSERT_TRUE(same_looks(loaded, looks_of(*welt), w));
		});
		welt.reset();
		karte_t::world = nullptr;
	}
}


TEST_F(FinishPass, AWallsLookDecidedOnlyAtItsFifthStepShowsWhatAFreshMakingShows)
{
	// A pit below a ridge west, north-west and north of it, and behind the
	// ridge ground falling two levels a square along the diagonal (32
	// pixels, what each step of the look adds): every step of the pit's
	// look meets limits just at its walls' tops and goes on. One ring of
	// the slope a level lower hides the pit's ground where the look reaches
	// it: at its fifth and last step, or one step beyond, where nothing may
	// count. The pit is land or water, on maps of other sizes one after
	// another, so the pass's notes are kept from a different map.
	struct case_t
	{
		sint16 w, h;
		koord pit;
		bool water;
		sint16 lowered_ring;
		bool hidden;
	};
	const case_t cases[] = {
		{ 70, 110, koord(30, 40), false, 4, true },
		{ 48, 40, koord(20, 17), false, 5, false },
		{ 70, 110, koord(41, 63), true, 4, true },
		{ 37, 29, koord(12, 14), true, 5, false },
	};
	ASSERT_EQ(env_t::pak_tile_height_step, 16);
	const sint8 ridge = 20, pit = 16;
	for(const case_t &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", pit " << c.pit.x << "," << c.pit.y
											<< (c.water ? " water" : " land") << ", ring " << c.lowered_ring);
		std::unique_ptr<karte_t> welt = make_wooded_world(c.w, c.h);
		for(sint16 dy = 0; dy < 8; dy++) {
			for(sint16 dx = 0; dx < 8; dx++) {
				const koord k(c.pit.x - dx, c.pit.y - dy);
				grund_t *gr = welt->access_nocheck(k)->get_kartenboden();
				ASSERT_EQ(gr->get_typ(), grund_t::boden) << k.x << "," << k.y;
				gr->remove_trees();
				gr->set_grund_hang(slope_t::flat);
				if(dx == 0 && dy == 0) {
					gr->set_hoehe(pit);
					continue;
				}
				const sint16 ring = std::max(dx, dy) - 1;
				gr->set_hoehe((sint8)(ridge - 2 * ring - (ring == c.lowered_ring ? 1 : 0)));
			}
		}
		if(c.water) {
			welt->set_water_hgt(c.pit, pit);
			welt->set_climate(c.pit, water_climate);
			welt->access_nocheck(c.pit)->kartenboden_setzen(new wasser_t(koord3d(c.pit, pit)));
		}
		load_on_one_and_four_threads(*welt, "ridge.sve", [&] {
			const std::vector<uint64> loaded = looks_of(*welt);
			const grund_t *below = welt->access_nocheck(c.pit)->get_kartenboden();
			ASSERT_EQ(below->get_hoehe(), pit);
			ASSERT_EQ(below->is_water(), c.water);
			EXPECT_EQ(below->get_flag(grund_t::draw_as_obj), c.hidden);
			for(sint16 y = 0; y < c.h; y++) {
				for(sint16 x = 0; x < c.w; x++) {
					planquadrat_t *square = welt->access_nocheck(koord(x, y));
					for(uint8 g = 0; g < square->get_boden_count(); g++) {
						square->get_boden_bei(g)->calc_image();
					}
				}
			}
			EXPECT_EQ(below->get_flag(grund_t::draw_as_obj), c.hidden);
			ASSERT_TRUE(same_looks(loaded, looks_of(*welt), c.w));
		});
		welt.reset();
		karte_t::world = nullptr;
	}
}


TEST_F(FinishPass, WaterJoinsTheWaterBesideItAsAFreshMakingDoes)
{
	// Water joins the open water of its height west and north of it from
	// what the pass noted of those squares as it finished them. Lakes over
	// the hills, at the ground's height and a level lower on every fifth
	// column, with islands: water meets water of other heights, sloped and
	// flat shores, the map's edges and the chunks' and bands' edges. The
	// worlds are loaded one after another into the notes of the one before,
	// where the squares now land beside a lake were water of its height.
	struct case_t
	{
		const char *what;
		sint16 x0, y0, x1, y1;
	};
	const case_t cases[] = {
		{ "a lake over the north-west", 0, 0, 50, 64 },
		{ "a lake over the south-east", 12, 20, 70, 110 },
		{ "the first lake again", 0, 0, 50, 64 },
	};
	const sint16 w = 70, h = 110;
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		std::unique_ptr<karte_t> welt = make_wooded_world(w, h);
		uint32 lower_west = 0, shores = 0;
		for(sint16 y = c.y0; y < c.y1; y++) {
			for(sint16 x = c.x0; x < c.x1; x++) {
				const koord k(x, y);
				if((x * 3 + y) % 13 == 0) {
					continue;
				}
				grund_t *gr = welt->access_nocheck(k)->get_kartenboden();
				gr->remove_trees();
				const sint8 wh = (sint8)(gr->get_hoehe() - (x % 5 == 0 ? 1 : 0));
				shores += gr->get_grund_hang() != slope_t::flat ? 1 : 0;
				welt->set_water_hgt(k, wh);
				welt->set_climate(k, water_climate);
				welt->access_nocheck(k)->kartenboden_setzen(new wasser_t(koord3d(k, wh)));
				lower_west += x % 5 == 1 && x > c.x0 ? 1 : 0;
			}
		}
		ASSERT_GT(shores, 20u);
		ASSERT_GT(lower_west, 20u);
		load_on_one_and_four_threads(*welt, "lakes.sve", [&] {
			uint32 joined_some = 0;
			for(sint16 y = 0; y < h; y++) {
				for(sint16 x = 0; x < w; x++) {
					if(const wasser_t *water = dynamic_cast<const wasser_t *>(welt->access_nocheck(koord(x, y))->get_kartenboden())) {
						joined_some += water->get_ribi() != ribi_t::none && water->get_ribi() != ribi_t::all ? 1 : 0;
					}
				}
			}
			ASSERT_GT(joined_some, 100u);
			const std::vector<uint64> loaded = looks_of(*welt);
			ASSERT_TRUE(same_looks(loaded, looks_made_anew(*welt), w));
		});
		welt.reset();
		karte_t::world = nullptr;
	}
}


TEST_F(FinishPass, GroundObjectsAndAnimalsOnEveryKindOfLoneGroundShowWhatAFreshMakingShows)
{
	// Land or water alone on its square whose objects are not only trees
	// finishes them the general way and its own image and walls the short
	// way: on slopes, below the water's height, on snow and in every
	// climate, on the shore and on open water, at the map's edges, in the
	// normal, the underground and the sliced view.
	pak_groundobj_t stone_spec;
	stone_spec.name = "Stone";
	stone_spec.seasons = 2;
	stone_spec.images = { { pixel_image(4000), pixel_image(4001) } };
	pak_groundobj_t elk_spec;
	elk_spec.name = "Elk";
	elk_spec.speed_kmh = 30;
	elk_spec.climates = 255;
	for(int d = 0; d < 8; d++) {
		elk_spec.images.push_back({ pixel_image((uint16)(6000 + d)) });
	}
	read_nodes({ pak_groundobj_node(stone_spec), pak_groundobj_node(elk_spec) });
	ASSERT_TRUE(groundobj_t::successfully_loaded());
	ASSERT_TRUE(movingobj_t::successfully_loaded());
	const groundobj_desc_t *stone = groundobj_t::desc_table.get("Stone");
	const groundobj_desc_t *elk = movingobj_t::desc_table.get("Elk");
	ASSERT_NE(stone, nullptr);
	ASSERT_NE(elk, nullptr);
	struct case_t
	{
		uint8 mode;
		sint8 level;
	};
	const case_t cases[] = { { grund_t::ugm_none, 0 }, { grund_t::ugm_all, 0 }, { grund_t::ugm_level, 4 } };
	const sint16 w = 70, h = 110;
	for(const case_t &c : cases) {
		SCOPED_TRACE(testing::Message() << "view " << (int)c.mode << " at " << (int)c.level);
		std::unique_ptr<karte_t> welt = make_wooded_world(w, h);
		welt->get_settings().set_winter_snowline(6);
		uint32 on_water = 0, on_slopes = 0, below_water = 0;
		for(sint16 y = 0; y < h; y++) {
			for(sint16 x = 0; x < w; x++) {
				const koord k(x, y);
				grund_t *gr = welt->access_nocheck(k)->get_kartenboden();
				// A lake in the map's north-west corner and one in its
				// middle, each with land beside it at the water's height,
				// and land below the water's height of its square.
				const bool corner_lake = x < 6 && y < 5;
				const bool middle_lake = x >= 30 && x < 38 && y >= 50 && y < 58;
				if(corner_lake || middle_lake) {
					const sint8 wh = gr->get_hoehe();
					welt->set_water_hgt(k, wh);
					welt->set_climate(k, water_climate);
					welt->access_nocheck(k)->kartenboden_setzen(new wasser_t(koord3d(k, wh)));
					gr = welt->access_nocheck(k)->get_kartenboden();
				}
				else if(x >= 60 && y >= 90 && gr->get_typ() == grund_t::boden) {
					welt->set_water_hgt(k, (sint8)(gr->get_hoehe() + (x % 2)));
				}
				if(gr->get_typ() == grund_t::boden && x % 9 < 8) {
					welt->set_climate(k, (climate)(1 + (x / 9) % 7));
				}
				if((x + y) % 3 == 0) {
					continue;
				}
				obj_t *obj = (x * 7 + y) % 4 == 0 ? (obj_t *)new movingobj_t(gr->get_pos(), elk) : new groundobj_t(gr->get_pos(), stone);
				ASSERT_TRUE(gr->obj_add(obj));
				on_water += gr->is_water() ? 1 : 0;
				on_slopes += gr->get_grund_hang() != slope_t::flat ? 1 : 0;
				below_water += !gr->is_water() && gr->get_hoehe() <= welt->get_water_hgt(k) ? 1 : 0;
			}
		}
		EXPECT_GT(on_water, 20u);
		EXPECT_GT(on_slopes, 20u);
		EXPECT_GT(below_water, 20u);
		grund_t::set_underground_mode(c.mode, c.level);
		load_on_one_and_four_threads(*welt, "objects.sve", [&] {
			const std::vector<uint64> loaded = looks_of(*welt);
			ASSERT_TRUE(same_looks(loaded, looks_made_anew(*welt), w));
		});
		grund_t::set_underground_mode(grund_t::ugm_none, 0);
		welt.reset();
		karte_t::world = nullptr;
	}
}


TEST_F(FinishPass, ASecondWorldOfAnotherPaksetsGroundsShowsWhatAFreshMakingShows)
{
	// The pass takes the land's tiles from a table of the textures the load
	// found: a world of grounds with one-level slopes only, then one whose
	// grounds have two-level slopes too (every tile at another number), then
	// the first kind again, one after another in this process.
	const bool saved_doubles = ground_desc_t::double_grounds;
	const bool doubles[] = { false, true, false };
	const sint16 w = 48, h = 40;
	for(const bool two_level : doubles) {
		SCOPED_TRACE(two_level ? "two-level slopes" : "one-level slopes");
		pak_ground_set_t set;
		set.double_grounds = two_level;
		set.full_climate = two_level;
		load_required_grounds(set);
		// The textures look for two-level slopes where this says they may be.
		ground_desc_t::double_grounds = true;
		std::unique_ptr<karte_t> welt = make_wooded_world(w, h);
		ASSERT_EQ(ground_desc_t::double_grounds, two_level);
		load_on_one_and_four_threads(*welt, "grounds.sve", [&] {
			const std::vector<uint64> loaded = looks_of(*welt);
			ASSERT_TRUE(same_looks(loaded, looks_made_anew(*welt), w));
		});
		welt.reset();
		karte_t::world = nullptr;
	}
	load_required_grounds();
	ground_desc_t::double_grounds = saved_doubles;
}



TEST_F(FinishPass, WaterBesideCanalsAndOnMapsOfFewRowsOrColumnsShowsWhatAFreshMakingShows)
{
	// Water at heights a level apart beside each other and beside land,
	// canals on the land beside it and on the water itself (water with a
	// way goes the general way and notes no open water), on maps of one or
	// two rows or columns, where nearly every square lies at an edge. The
	// worlds are loaded one after another, each into the notes of the one
	// before at another width.
	temp_dir_t dir;
	read_ways(dir, { { "Canal", water_wt, 0, 10 } });
	const way_desc_t *canal = way_builder_t::get_desc("Canal");
	ASSERT_NE(canal, nullptr);
	struct case_t
	{
		sint16 w, h;
	};
	const case_t cases[] = { { 70, 110 }, { 23, 61 }, { 61, 23 }, { 40, 1 }, { 1, 40 }, { 33, 2 }, { 2, 33 }, { 70, 110 } };
	for(const case_t &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
		std::unique_ptr<karte_t> welt = make_wooded_world(c.w, c.h);
		for(sint16 y = 0; y < c.h; y++) {
			for(sint16 x = 0; x < c.w; x++) {
				const koord k(x, y);
				if((x * 3 + y) % 7 == 0) {
					continue;
				}
				grund_t *gr = welt->access_nocheck(k)->get_kartenboden();
				gr->remove_trees();
				const sint8 wh = (sint8)(gr->get_hoehe() - (x % 5 == 0 ? 1 : 0) + (y % 4 == 0 ? 1 : 0));
				welt->set_water_hgt(k, wh);
				welt->set_climate(k, water_climate);
				welt->access_nocheck(k)->kartenboden_setzen(new wasser_t(koord3d(k, wh)));
			}
		}
		uint32 canals = 0;
		for(sint16 y = 0; y < c.h; y++) {
			for(sint16 x = 0; x < c.w; x++) {
				grund_t *gr = welt->access_nocheck(koord(x, y))->get_kartenboden();
				const bool on_land = gr->get_typ() == grund_t::boden && gr->get_grund_hang() == slope_t::flat;
				if((x + y) % 3 != 0 || !(on_land || (gr->is_water() && (x + 2 * y) % 4 == 0))) {
					continue;
				}
				gr->remove_trees();
				weg_t *way = weg_t::alloc(water_wt);
				way->set_desc(canal);
				gr->neuen_weg_bauen(way, !on_land ? ribi_t::northsouth : (x + y) % 2 ? ribi_t::all : ribi_t::eastwest, nullptr);
				canals++;
			}
		}
		ASSERT_GT(canals, 0u);
		load_on_one_and_four_threads(*welt, "canals.sve", [&] {
			uint32 canal_ends = 0;
			for(sint16 y = 0; y < c.h; y++) {
				for(sint16 x = 0; x < c.w; x++) {
					if(const wasser_t *water = dynamic_cast<const wasser_t *>(welt->access_nocheck(koord(x, y))->get_kartenboden())) {
						canal_ends += water->get_canal_ribi() != ribi_t::none ? 1 : 0;
					}
				}
			}
			if(c.w * c.h > 1000) {
				ASSERT_GT(canal_ends, 20u);
			}
			const std::vector<uint64> loaded = looks_of(*welt);
			ASSERT_TRUE(same_looks(loaded, looks_made_anew(*welt), c.w));
		});
		welt.reset();
		karte_t::world = nullptr;
	}
	way_builder_t::reset();
}


TEST_F(FinishPass, SquaresBesideAFactorysFieldsAndStopsShowWhatAFreshMakingShows)
{
	// Between the squares' records and the pass the load builds a factory's
	// buildings again and lays its fields (a field ground in the land's
	// place, its grid and image) and fills the squares' stop lists, which
	// the pass sorts. A farm on a plain cut into the hills, its fields among
	// trees, a road with two stops whose catchments overlap and a rail
	// beside it: each load must show what a fresh making of the world before
	// the save shows, and list each square's stops nearest first.
	temp_dir_t dir;
	pak_test_folder_t folder(dir);
	reset_factory_registries();
	std::vector<pak_node_t> images;
	images.push_back(pixel_image(500));
	pak_factory_t farm_kind = producing_factory();
	std::vector<pak_node_t> nodes;
	nodes.push_back(factory_pak_node("Farm", farm_kind, {}, { pak_factory_product_node("Coal", 100) },
		pak_field_group_node(2000, 8, 6, 6,
			{ pak_field_class_node(false, 30, 5, 1, pak_skin_node(obj_field, "Wheat", pak_imagelist_node(std::move(images)))) }),
		2, 1, 4));
	nodes.push_back(station_building_node("Stop", road_wt, haltestelle_t::PAX, 100));
	load_factory_pak(dir, std::move(nodes));
	hausbauer_t::new_world();
	read_ways(dir, { { "Lane", road_wt, 0, 50 }, { "Track", track_wt, 0, 80 } });
	const way_desc_t *road = way_builder_t::get_desc("Lane");
	const way_desc_t *rail = way_builder_t::get_desc("Track");
	const factory_desc_t *farm_desc = factory_builder_t::get_desc("Farm");
	ASSERT_NE(road, nullptr);
	ASSERT_NE(rail, nullptr);
	ASSERT_NE(farm_desc, nullptr);

	const sint16 w = 70, h = 110;
	std::unique_ptr<karte_t> welt = make_wooded_world(w, h);
	player_t *owner = welt->get_player(0);
	ASSERT_NE(owner, nullptr);
	// The plain: the farm's squares and one ring around them bare, trees on
	// the rest, hills beyond.
	const koord farm_at(30, 50);
	const sint8 z = 8;
	for(sint16 y = 45; y < 57; y++) {
		for(sint16 x = 25; x < 38; x++) {
			grund_t *gr = welt->access_nocheck(koord(x, y))->get_kartenboden();
			ASSERT_EQ(gr->get_typ(), grund_t::boden) << x << "," << y;
			gr->set_hoehe(z);
			gr->set_grund_hang(slope_t::flat);
			welt->set_water_hgt(koord(x, y), (sint8)std::min<sint16>(welt->get_water_hgt(koord(x, y)), z - 1));
			if(x >= farm_at.x - 1 && x <= farm_at.x + 2 && y >= farm_at.y - 1 && y <= farm_at.y + 1) {
				gr->remove_trees();
			}
		}
	}
	// A load first brings the grid and the world's records to the plain, so
	// the world the farm is built on is the one a load makes.
	const std::string plain = dir.file("plain.sve");
	ASSERT_TRUE(welt->save(plain.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	ASSERT_TRUE(welt->load(plain.c_str()));
	intr_disable();
	owner = welt->get_player(0);
	ASSERT_NE(owner, nullptr);
	setkelrand(7, 7);
	fabrik_t *farm = new fabrik_t(koord3d(farm_at, z), owner, farm_desc, 100);
	farm->build(0, true, false);
	welt->add_fab(farm);
	const uint32 field_count = farm->get_field_count();
	ASSERT_GE(field_count, 4u);
	// The road south of the farm with its two stops, the rail east of it.
	for(sint16 x = 26; x < 37; x++) {
		grund_t *gr = welt->access_nocheck(koord(x, 55))->get_kartenboden();
		ASSERT_EQ(gr->get_typ(), grund_t::boden);
		gr->obj_liste().loesche_alle(nullptr, 0);
		weg_t *way = weg_t::alloc(road_wt);
		way->set_desc(road);
		gr->neuen_weg_bauen(way, ribi_t::eastwest, owner);
	}
	for(sint16 y = 46; y < 55; y++) {
		grund_t *gr = welt->access_nocheck(koord(36, y))->get_kartenboden();
		if(gr->get_typ() != grund_t::boden || gr->suche_obj(obj_t::field) || gr->hat_wege()) {
			continue;
		}
		gr->obj_liste().loesche_alle(nullptr, 0);
		weg_t *way = weg_t::alloc(track_wt);
		way->set_desc(rail);
		gr->neuen_weg_bauen(way, ribi_t::northsouth, owner);
	}
	// The east stop first: the squares nearer the west one list it second
	// until the lists are sorted.
	for(const sint16 x : { 32, 29 }) {
		halthandle_t stop = haltestelle_t::create(koord(x, 55), owner);
		ASSERT_NE(hausbauer_t::build_station_extension_depot(owner, koord3d(x, 55, z), 0, hausbauer_t::get_desc("Stop"), &stop),
			nullptr);
	}
	uint32 shared = 0;
	for(sint16 y = 0; y < h; y++) {
		for(sint16 x = 0; x < w; x++) {
			const planquadrat_t *square = welt->access_nocheck(koord(x, y));
			shared += square->get_haltlist_count() > 1 ? 1 : 0;
		}
	}
	ASSERT_GT(shared, 4u);
	// A new station shows its building pit until its first steps, a loaded
	// one its building: the world compared with is the farm's world loaded
	// once, whose factory, fields and stop lists came from a load too.
	const std::string built = dir.file("built.sve");
	ASSERT_TRUE(welt->save(built.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	ASSERT_TRUE(welt->load(built.c_str()));
	intr_disable();
	ASSERT_EQ(welt->get_fab_list().get_count(), 1u);
	farm = welt->get_fab_list().front();
	const std::vector<uint64> made = looks_made_anew(*welt);
	const std::vector<std::vector<koord>> stops = stop_lists_of(*welt);
	uint32 fields_by_trees = 0;
	for(const fabrik_t::field_data_t &f : farm->get_fields()) {
		for(const koord d : { koord(1, 0), koord(-1, 0), koord(0, 1), koord(0, -1) }) {
			fields_by_trees += welt->access_nocheck(f.location + d)->get_kartenboden()->suche_obj(obj_t::baum) ? 1 : 0;
		}
	}
	ASSERT_GT(fields_by_trees, 0u);

	load_on_one_and_four_threads(*welt, "farm.sve", [&] {
		ASSERT_EQ(welt->get_fab_list().get_count(), 1u);
		const fabrik_t *loaded_farm = welt->get_fab_list().front();
		ASSERT_EQ(loaded_farm->get_field_count(), field_count);
		const std::vector<uint64> loaded = looks_of(*welt);
		ASSERT_TRUE(same_looks(loaded, made, w));
		ASSERT_TRUE(same_looks(loaded, looks_made_anew(*welt), w));
		const std::vector<std::vector<koord>> loaded_stops = stop_lists_of(*welt);
		const std::vector<std::vector<koord>> nearest_first = stop_lists_of(*welt, true);
		for(size_t i = 0; i < stops.size(); i++) {
			ASSERT_EQ(loaded_stops[i], stops[i]) << "square " << i % w << "," << i / w;
			ASSERT_EQ(loaded_stops[i], nearest_first[i]) << "square " << i % w << "," << i / w;
		}
	});
	haltestelle_t::destroy_all();
	welt.reset();
	karte_t::world = nullptr;
	way_builder_t::reset();
	reset_factory_registries();
}

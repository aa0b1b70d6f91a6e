// The season table learns a world's squares block by block on the map
// pass's threads: every thread count must leave the table and the trees as
// one thread does, whatever the map's width makes of the blocks and bands.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelintr.h"
#include "kelplan.h"
#include "kelseason.h"
#include "kelworld.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wasser.h"
#include "boden/wege/weg.h"
#include "dataobj/environment.h"
#include "obj/baum.h"
#include "pakwriter/way_nodes.h"
#include "support/grounds_fixture.h"
#include "support/nature_fixture.h"
#include "support/tempdir.h"
#include "support/way_paks.h"
#include "utils/kelrandom.h"

namespace {

void mix(uint64 &h, uint64 v)
{
	h = (h ^ v) * 1099511628211ull;
}

// What the table holds of each block (its squares, their due months and
// the trees on them), one hash a block, and the squares it made passable.
struct learnt_t
{
	std::vector<uint64> blocks;
	uint64 passable = 0;
};

learnt_t table_of(karte_t &welt);

// The same squares made passable and the same blocks, block by block.
void expect_same_table(const learnt_t &got, const learnt_t &want)
{
	EXPECT_EQ(got.passable, want.passable);
	ASSERT_EQ(got.blocks.size(), want.blocks.size());
	for(size_t b = 0; b < want.blocks.size(); b++) {
		ASSERT_EQ(got.blocks[b], want.blocks[b]) << "block " << b;
	}
}

learnt_t learn_with(karte_t &welt, uint8 threads)
{
	season_squares_t &table = season_squares_t::the_table();
	env_t::num_threads = threads;
	table.learnt = 0;
	table.learn(&welt);
	return table_of(welt);
}

learnt_t table_of(karte_t &welt)
{
	const season_squares_t &table = season_squares_t::the_table();
	learnt_t out;
	out.passable = table.learnt;
	const koord size = welt.get_size();
	const uint32 n = (uint32)size.x * (uint32)size.y;
	const uint32 count = (n + season_squares_t::block_size - 1) >> season_squares_t::block_shift;
	for(uint32 b = 0; b < count; b++) {
		uint64 h = 14695981039346656037ull;
		const season_squares_t::block_t &blk = const_cast<season_squares_t &>(table).block(b);
		mix(h, blk.walk);
		mix(h, blk.due);
		mix(h, (uint64)(uint16)blk.line_lo << 16 | (uint16)blk.line_hi);
		mix(h, (uint64)(uint16)blk.look.line << 16 | (uint64)blk.look.world_season << 8 | blk.look.month);
		const uint32 *dues = table.block_dues(b);
		for(uint32 i = b << season_squares_t::block_shift; i < n && i < (b + 1) << season_squares_t::block_shift; i++) {
			const season_squares_t::square_t &sq = const_cast<season_squares_t &>(table)[i];
			mix(h, (uint64)(uintptr_t)sq.ground);
			mix(h, (uint64)(uintptr_t)sq.image_ground);
			mix(h, sq.due);
			mix(h, (uint64)sq.trees << 24 | (uint64)sq.tree_season << 16 | (uint64)(uint8)sq.z << 8 | sq.kind);
			mix(h, sq.image_key);
			mix(h, sq.image);
			mix(h, (uint64)sq.ways << 2 | (uint64)sq.ways_shown << 1 | sq.ways_snowy);
			mix(h, dues[i & (season_squares_t::block_size - 1)]);
			const planquadrat_t *square = welt.access_nocheck(koord((sint16)(i % (uint32)size.x), (sint16)(i / (uint32)size.x)));
			for(uint8 g = 0; g < square->get_boden_count(); g++) {
				const grund_t *gr = square->get_boden_bei(g);
				for(uint8 k = 0; k < gr->obj_count(); k++) {
					if(const baum_t *t = dynamic_cast<const baum_t *>(gr->obj_bei(k))) {
						mix(h, (uint64)t->follows() << 8 | t->get_season());
					}
				}
			}
		}
		// The due months past the map's last square: the pass takes every
		// one of a block's that is due, so they must never come due.
		for(uint32 i = n; i < (b + 1) << season_squares_t::block_shift; i++) {
			mix(h, dues[i & (season_squares_t::block_size - 1)]);
		}
		out.blocks.push_back(h);
	}
	return out;
}



class SeasonLearn : public wooded_world_test_t
{
};

} // namespace


TEST_F(SeasonLearn, EveryThreadCountLearnsWhatOneThreadLearns)
{
	// Widths that are a whole number of blocks, that make blocks run over
	// the end of a row (and a last block cut short), and a map narrower
	// than a column chunk per thread.
	struct case_t
	{
		sint16 w, h;
	};
	const case_t cases[] = { { 64, 40 }, { 48, 40 }, { 37, 29 }, { 13, 50 } };
	for(const case_t &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
		std::unique_ptr<karte_t> welt = make_wooded_world(c.w, c.h);
		const learnt_t one = learn_with(*welt, 1);
		// Most squares are plain land or water under quiet trees.
		EXPECT_GT(one.passable, (uint64)c.w * c.h / 2);
		for(uint8 threads : { 2, 3, 4, 7 }) {
			SCOPED_TRACE(testing::Message() << (int)threads << " threads");
			const learnt_t many = learn_with(*welt, threads);
			ASSERT_NO_FATAL_FAILURE(expect_same_table(many, one));
		}
		welt.reset();
		karte_t::world = nullptr;
	}
}


TEST_F(SeasonLearn, EverySquareKeepsTheKindOfItsOnlyGround)
{
	// The pass keeps a ground's image by its kind: water's image does not
	// follow the snowline, plain land's is kept by its key, and any other
	// ground's is made anew. A map whose blocks run over the rows' ends and
	// one whose rows are whole blocks, learnt on one thread and on four.
	struct case_t
	{
		sint16 w, h;
		uint8 threads;
	};
	const case_t cases[] = { { 37, 29, 1 }, { 64, 40, 4 } };
	for(const case_t &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", " << (int)c.threads << " threads");
		std::unique_ptr<karte_t> welt = make_wooded_world(c.w, c.h);
		// A lake across a block's start and a row's end.
		for(sint16 y = 3; y < 9; y++) {
			for(sint16 x = (sint16)(c.w - 9); x < c.w; x++) {
				const koord k(x, y);
				const sint8 wh = welt->access_nocheck(k)->get_kartenboden()->get_hoehe();
				welt->set_water_hgt(k, wh);
				welt->set_climate(k, water_climate);
				welt->access_nocheck(k)->kartenboden_setzen(new wasser_t(koord3d(k, wh)));
			}
		}
		learn_with(*welt, c.threads);
		season_squares_t &table = season_squares_t::the_table();
		uint32 plain = 0, water = 0;
		for(uint32 i = 0; i < (uint32)c.w * (uint32)c.h; i++) {
			const planquadrat_t *square = welt->access_nocheck(koord((sint16)(i % (uint32)c.w), (sint16)(i / (uint32)c.w)));
			uint8 want = season_squares_t::ground_other;
			if(square->get_boden_count() == 1) {
				const grund_t::typ t = square->get_kartenboden()->get_typ();
				want = t == grund_t::boden ? season_squares_t::ground_plain
					: t == grund_t::wasser ? season_squares_t::ground_water : season_squares_t::ground_other;
			}
			plain += want == season_squares_t::ground_plain;
			water += want == season_squares_t::ground_water;
			ASSERT_EQ(table[i].kind, want) << "square " << i;
		}
		EXPECT_GT(plain, 0u);
		EXPECT_GT(water, 0u);
		welt.reset();
		karte_t::world = nullptr;
	}
}


TEST_F(SeasonLearn, ATreeGoingAnyWayLeavesItsSquareUnknown)
{
	// A tree deleted where it stands leaves its list on the way out; one
	// taken out first, or cleared with all its square's objects, is
	// deleted off the map. Each way the table must forget what it summed
	// up of the square, or the pass would go on passing over it as it was.
	enum way_t { deleted_in_place, taken_out_then_deleted, cleared_with_the_square };
	for(const way_t way : { deleted_in_place, taken_out_then_deleted, cleared_with_the_square }) {
		SCOPED_TRACE(testing::Message() << "way " << (int)way);
		std::unique_ptr<karte_t> welt = make_wooded_world(48, 40);
		season_squares_t &table = season_squares_t::the_table();
		const koord size = welt->get_size();
		uint32 tried = 0;
		for(uint32 i = 0; i < (uint32)size.x * (uint32)size.y; i += 7) {
			const koord k((sint16)(i % (uint32)size.x), (sint16)(i / (uint32)size.x));
			grund_t *gr = welt->access_nocheck(k)->get_kartenboden();
			if(table[i].ground == nullptr || gr == nullptr || gr->obj_count() == 0) {
				continue;
			}
			obj_t *tree = gr->obj_bei(0);
			if(dynamic_cast<baum_t *>(tree) == nullptr) {
				continue;
			}
			switch(way) {
				case deleted_in_place:
					delete tree;
					break;
				case taken_out_then_deleted:
					gr->obj_remove(tree);
					tree->set_flag(obj_t::not_on_map);
					delete tree;
					break;
				case cleared_with_the_square:
					gr->obj_liste().loesche_alle(nullptr, 0);
					break;
			}
			EXPECT_EQ(table[i].ground, nullptr) << k.x << "," << k.y;
			tried++;
		}
		EXPECT_GT(tried, 20u);
		welt.reset();
		karte_t::world = nullptr;
	}
}


TEST_F(SeasonLearn, ALoadLearnsInItsFinishingPassWhatALearnAfterItLearns)
{
	// The load learns the blocks as the finishing pass finishes their
	// chunks (and those across chunks after it); a learn of the loaded
	// world must find the same, on every thread count and map width.
	struct case_t
	{
		sint16 w, h;
	};
	// One world loads the maps in turn: each map after the first loads into
	// the table the one before left (its buffers kept, the last map's
	// grown), which the load sizes without clearing; a map made where it
	// is loaded would have its table written whole by its making.
	// The last map's squares take a megabyte and more: the load readies
	// their buffer on huge pages beside the old one and faults it in
	// where it waits for the file, and the learning takes it.
	const case_t cases[] = { { 64, 40 }, { 48, 40 }, { 37, 29 }, { 13, 50 }, { 90, 61 }, { 200, 140 } };
	temp_dir_t dir;
	std::vector<std::string> paths;
	for(const case_t &c : cases) {
		std::unique_ptr<karte_t> made = make_wooded_world(c.w, c.h);
		paths.push_back(dir.file("wooded" + std::to_string(paths.size()) + ".sve"));
		ASSERT_TRUE(made->save(paths.back().c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
		made.reset();
		karte_t::world = nullptr;
	}
	std::unique_ptr<karte_t> welt = make_wooded_world(cases[0].w, cases[0].h);
	for(size_t k = 0; k < paths.size(); k++) {
		const case_t &c = cases[k];
		SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
		for(uint8 threads : { 1, 2, 3, 4, 7 }) {
			SCOPED_TRACE(testing::Message() << (int)threads << " threads");
			env_t::num_threads = threads;
			season_squares_t::the_table().learnt = 0;
			ASSERT_TRUE(welt->load(paths[k].c_str()));
			intr_disable();
			ASSERT_EQ(welt->get_size(), koord(c.w, c.h));
			const learnt_t loaded = table_of(*welt);
			EXPECT_GT(loaded.passable, (uint64)c.w * c.h / 2);
			const learnt_t again = learn_with(*welt, threads);
			ASSERT_NO_FATAL_FAILURE(expect_same_table(again, loaded));
		}
	}
	welt.reset();
	karte_t::world = nullptr;
}


TEST_F(SeasonLearn, RoadsAcrossTheBandsAreLearntAsALearnAfterTheLoadLearnsThem)
{
	// A way's image is made anew by the ways beside it, the ones of the
	// chunk below too (a way of diagonal images turns diagonal by its
	// neighbours): a chunk's squares beside the chunk below are learnt
	// before that chunk is finished, the learning reading their ways'
	// images and snow while nothing writes them.
	way_builder_t::reset();
	read_nodes({ snowy_road_kind() });
	const way_desc_t *desc = way_builder_t::get_desc("Lane");
	ASSERT_NE(desc, nullptr);
	temp_dir_t dir;
	const sint16 w = 70, h = 110;
	std::unique_ptr<karte_t> welt = make_wooded_world(w, h);
	// Roads in steps down and to the east, so that their ways turn
	// diagonal, through many bands, on every flat square they cross.
	const auto lay = [&](koord k, ribi_t::ribi dirs) {
		grund_t *gr = welt->access(k) ? welt->access(k)->get_kartenboden() : nullptr;
		if(gr && gr->get_typ() == grund_t::boden && gr->get_grund_hang() == slope_t::flat && !gr->hat_wege()) {
			weg_t *way = weg_t::alloc(road_wt);
			way->set_desc(desc);
			gr->neuen_weg_bauen(way, dirs, nullptr);
		}
	};
	for(sint16 x0 : { 0, 9, 18, 27 }) {
		for(sint16 y0 : { 0, 55 }) {
			for(sint16 k = 0; k < 50; k++) {
				lay(koord((sint16)(x0 + k), (sint16)(y0 + k)), (k > 0 ? ribi_t::north : ribi_t::none) | ribi_t::east);
				lay(koord((sint16)(x0 + k + 1), (sint16)(y0 + k)), ribi_t::west | ribi_t::south);
			}
		}
	}
	for(sint16 y = 0; y < h; y++) {
		for(sint16 x = 0; x < w; x++) {
			if(grund_t *gr = welt->access_nocheck(koord(x, y))->get_kartenboden()) {
				gr->calc_image();
			}
		}
	}
	uint32 diagonal = 0;
	for(sint16 y = 0; y < h; y++) {
		for(sint16 x = 0; x < w; x++) {
			const weg_t *way = welt->access_nocheck(koord(x, y))->get_kartenboden()->get_weg(road_wt);
			diagonal += way && way->is_diagonal() ? 1 : 0;
		}
	}
	ASSERT_GT(diagonal, 0u);
	const std::string path = dir.file("roads.sve");
	ASSERT_TRUE(welt->save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	for(uint8 threads : { 1, 2, 3, 4, 7 }) {
		SCOPED_TRACE(testing::Message() << (int)threads << " threads");
		env_t::num_threads = threads;
		season_squares_t::the_table().learnt = 0;
		ASSERT_TRUE(welt->load(path.c_str()));
		intr_disable();
		const learnt_t loaded = table_of(*welt);
		const learnt_t again = learn_with(*welt, threads);
		ASSERT_NO_FATAL_FAILURE(expect_same_table(again, loaded));
	}
	welt.reset();
	karte_t::world = nullptr;
	way_builder_t::reset();
}


TEST_F(SeasonLearn, ASquareChangedAfterTheFinishingPassIsLearntAgainAtTheLoadsEnd)
{
	// Between the finishing pass and the load's end the cities, stops and
	// convoys finish and may change squares: the blocks their reports
	// touch are learnt again, so that the table is still the one a learn
	// at the end gives.
	enum change_t { tree_deleted, tree_planted, slope_set_again };
	for(const change_t change : { tree_deleted, tree_planted, slope_set_again }) {
		SCOPED_TRACE(testing::Message() << "change " << (int)change);
		std::unique_ptr<karte_t> welt = make_wooded_world(48, 40);
		season_squares_t &table = season_squares_t::the_table();
		const koord size = welt->get_size();
		ASSERT_TRUE(table.begin_learning(welt.get()));
		for(sint16 x = 0; x < size.x; x += 16) {
			table.learn_chunk(x, (sint16)(x + 16 < size.x ? x + 16 : size.x), 0, size.y);
		}
		table.learn_rest(welt.get());
		uint32 changed = 0, unknown_changed = 0;
		for(uint32 i = 3; i < (uint32)size.x * (uint32)size.y && changed < 40; i += 5) {
			const koord k((sint16)(i % (uint32)size.x), (sint16)(i / (uint32)size.x));
			grund_t *gr = welt->access_nocheck(k)->get_kartenboden();
			const bool passable = table[i].ground != nullptr;
			if(change == tree_deleted && passable && gr->obj_count() > 0) {
				delete gr->obj_bei(0);
			}
			else if(change == tree_planted && passable) {
				gr->obj_add(new baum_t(gr->get_pos(), 0, 5000, 0));
			}
			else if(change == slope_set_again && welt->access_nocheck(k)->get_boden_count() == 1) {
				// Squares the table did not pass as well: it keeps their
				// ground's image.
				unknown_changed += passable ? 0 : 1;
				gr->set_grund_hang(gr->get_grund_hang());
			}
			else {
				continue;
			}
			changed++;
		}
		EXPECT_GE(changed, 6u);
		EXPECT_TRUE(change != slope_set_again || unknown_changed > 0);
		table.learnt = 0;
		table.end_learning(welt.get());
		const learnt_t loaded = table_of(*welt);
		const learnt_t again = learn_with(*welt, 1);
		ASSERT_NO_FATAL_FAILURE(expect_same_table(again, loaded));
		welt.reset();
		karte_t::world = nullptr;
	}
}

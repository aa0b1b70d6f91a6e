// The load's finishing pass runs on the map pass's threads: every thread
// count must leave the grounds and their objects as one thread does, and
// as a fresh making of every square's images after the load does.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelintr.h"
#include "kelplan.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "obj/baum.h"
#include "support/grounds_fixture.h"
#include "support/nature_fixture.h"
#include "support/tempdir.h"
#include "utils/kelrandom.h"

namespace {

void mix(uint64 &h, uint64 v)
{
	h = (h ^ v) * 1099511628211ull;
}

// What a square's grounds and objects show, one hash a square.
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

class FinishPass : public wooded_world_test_t
{
};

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

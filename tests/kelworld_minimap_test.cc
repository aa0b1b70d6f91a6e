// What changes a square tells the minimap (through the window services):
// grounds added, replaced and removed, terrain raised, the map turned, a
// new month.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "boden/boden.h"
#include "boden/tunnelboden.h"
#include "kelplan.h"
#include "kelworld.h"
#include "support/fake_window_services.h"
#include "support/test_world.h"

namespace {

test_world_t::options_t plain()
{
	test_world_t::options_t o;
	o.textures = false;
	return o;
}


class WorldTellsTheMinimap : public testing::Test
{
protected:
	// Outlives the worlds, which are locals of the test bodies, so the hook's pointer to the
	// fixture stays valid while they exist.
	fake_window_services_t services;
	std::vector<koord> painted;

	void SetUp() override
	{
		services.on_update_minimap_pixel = [this](koord k) { painted.push_back(k); };
	}
	bool was_painted(koord k) const
	{
		// Looks for one match among all reports, so neighbours painted along with the square do no
		// harm.
		for(const koord &p : painted) {
			if(p == k) {
				return true;
			}
		}
		return false;
	}
};


TEST_F(WorldTellsTheMinimap, EveryChangedSquareIsPainted)
{
	test_world_t w(8, 8, plain());
	const struct {
		const char *what;
		koord square;
		std::function<void(test_world_t &)> change;
	} cases[] = {
		{ "a ground added", koord(2, 3),
		  [](test_world_t &t) { t.add_ground(new tunnelboden_t(koord3d(2, 3, -1), slope_t::flat)); } },
		{ "a ground removed", koord(2, 3),
		  [](test_world_t &t) {
			  // Relies on the case before it, which put the tunnel at height -1 into the same
			  // world; the order of the cases matters.
			  grund_t *gr = t.square(koord(2, 3))->get_boden_in_hoehe(-1);
			  // A failed ASSERT leaves only this lambda, and the check after the change still
			  // runs.
			  ASSERT_NE(gr, nullptr);
			  t.square(koord(2, 3))->boden_entfernen(gr);
			  // Once taken off the square, the ground belongs to the caller.
			  delete gr;
		  } },
		{ "the surface replaced", koord(5, 1),
		  [](test_world_t &t) { t.square(koord(5, 1))->kartenboden_setzen(new boden_t(koord3d(5, 1, 0), slope_t::flat)); } },
		{ "the land raised", koord(4, 4),
		  [](test_world_t &t) {
			  const char *err = nullptr;
			  t.world().grid_raise(nullptr, koord(4, 4), err);
		  } },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		painted.clear();
		c.change(w);
		EXPECT_TRUE(was_painted(c.square));
	}
}


TEST_F(WorldTellsTheMinimap, TurningAndNewMonthsReachTheMinimap)
{
	std::vector<bool> turned;
	services.on_minimap_rotated = [&](bool size_changed) { turned.push_back(size_changed); };
	int months = 0;
	services.on_minimap_new_month = [&] { months++; };
	{
		// Equal sides stay 8 by 8 and report false; the 8 by 4 world becomes 4 by 8 and reports
		// true.
		test_world_t square(8, 8, plain());
		square.world().rotate90();
	}
	{
		test_world_t oblong(8, 4, plain());
		oblong.world().rotate90();
		oblong.world().new_month();
	}
	EXPECT_EQ(turned, (std::vector<bool>{ false, true }));
	EXPECT_EQ(months, 1);
}


TEST_F(WorldTellsTheMinimap, ANewMapStartsTheMinimapAgain)
{
	int new_maps = 0;
	// Hooked before the world is built, because building it is what sends the report.
	services.on_minimap_new_map = [&] { new_maps++; };
	test_world_t w(8, 8, plain());
	EXPECT_EQ(new_maps, 1);
}

} // namespace

// The season pass leaves squares of nothing but trees be while none of
// their trees can change: the world must go through the seasons exactly
// as with every square walked in full.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelintr.h"
#include "kelseason.h"
#include "kelworld.h"
#include "dataobj/environment.h"
#include "dataobj/objlist.h"
#include "obj/baum.h"
#include "support/map_objects.h"
#include "support/nature_fixture.h"
#include "support/test_world.h"
#include "utils/kelrandom.h"

namespace {

pak_node_t tree_kind(const char *name, uint16 climates, int k)
{
	return five_season_tree_kind(name, climates, k, 3000);
}

// An object that counts the passes that looked at it, in its image.
class season_counter_t : public test_obj_t
{
public:
	explicit season_counter_t(koord3d pos) : test_obj_t(obj_t::label, "counter") { set_pos(pos); }
	bool check_season(bool) override
	{
		calls++;
		return true;
	}
	image_id get_image() const override { return (image_id)calls; }
	uint32 calls = 0;
};


void mix(uint64 &h, uint64 v)
{
	h = (h ^ v) * 1099511628211ull;
}

// Everything of the map the pass can change: the grounds' images, every
// object's kind and image, each tree's kind, birth, season and place, and
// the state of the random numbers.
uint64 fingerprint(test_world_t &w)
{
	uint64 h = 14695981039346656037ull;
	const koord size = w.world().get_size();
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			const planquadrat_t *square = w.square(koord(x, y));
			for(uint8 g = 0; g < square->get_boden_count(); g++) {
				const grund_t *gr = square->get_boden_bei(g);
				mix(h, (uint64)gr->get_image());
				mix(h, gr->obj_count());
				for(uint8 i = 0; i < gr->obj_count(); i++) {
					const obj_t *o = gr->obj_bei(i);
					mix(h, (uint64)o->get_typ());
					mix(h, (uint64)o->get_image());
					if(const baum_t *t = dynamic_cast<const baum_t *>(o)) {
						mix(h, t->get_tree_id());
						mix(h, t->get_birth_month());
						mix(h, t->get_season());
						mix(h, (uint64)(uint8)t->get_xoff() << 8 | (uint8)t->get_yoff());
					}
				}
			}
		}
	}
	mix(h, get_random_seed());
	// Whether the pass marked the view for drawing; the next step starts
	// from a clean view.
	mix(h, w.world().is_view_dirty());
	w.world().clear_view_dirty();
	return h;
}

struct run_t
{
	std::vector<uint64> prints;
	uint64 left_be = 0;
	uint64 images_kept = 0;
	uint32 passes = 0;
};

// Two years of a 64 x 64 world whose land rises in bands through the
// snowline, with trees of every age (many sow or die in these years), an
// arctic corner, empty squares, a square of two grounds and a tree beside
// a non-tree object; on the way trees are cut and planted, a climate
// changes and a ground is replaced. A fingerprint after each step.
run_t two_years(bool leave_trees_be)
{
	run_t run;
	setkelrand(4711, 0);
	test_world_t::options_t options;
	options.snowline = 4;
	test_world_t w(64, 64, options);
	karte_t &welt = w.world();
	welt.get_settings().set_climate_border(arctic_climate, 9);
	welt.get_settings().set_bits_per_month(16);
	welt.reset_clock();
	season_squares_t::the_table().set_enabled(leave_trees_be);
	intr_disable();
	for(sint16 y = 0; y < 64; y++) {
		for(sint16 x = 0; x < 64; x++) {
			const koord k(x, y);
			w.set_land(k, (sint8)(x / 6), slope_t::flat);
			if(x > 56 && y > 56) {
				w.square(k)->set_climate(arctic_climate);
			}
		}
	}
	for(sint16 y = 0; y < 64; y++) {
		for(sint16 x = 0; x < 64; x++) {
			const uint32 v = (uint32)(x * 7 + y * 13);
			if(v % 5 == 0) {
				continue;
			}
			grund_t *gr = w.surface(koord(x, y));
			const uint8 kind = x > 56 && y > 56 ? 1 : 0;
			for(uint32 t = 0; t < 1 + v % 3; t++) {
				// Ages from 0 to 703, crowded before sowing and dying.
				const sint32 age = (sint32)((v * 131 + t * 977) % 704);
				const sint32 near = (sint32)((v + t) % 3 == 0 ? 490 + (v * 3 + t) % 26 : (v + t) % 3 == 1 ? 680 + (v + t) % 24 : age);
				gr->obj_add(new baum_t(gr->get_pos(), kind, near, 0));
			}
		}
	}
	// A square of two grounds and a tree beside a label.
	w.add_ground(new boden_t(koord3d(3, 3, 5), slope_t::flat));
	{
		grund_t *gr = w.surface(koord(4, 4));
		gr->obj_add(new baum_t(gr->get_pos(), 0, 100, 0));
		gr->obj_add(new season_counter_t(gr->get_pos()));
	}
	const uint32 frames_per_month = 16;
	for(uint32 f = 0; f < 24 * frames_per_month; f++) {
		welt.sync_step(1u << 12, true, false);
		if(welt.get_season_change_pending() || welt.get_snowline_change_pending()) {
			run.passes++;
		}
		set_random_mode(STEPPING_RANDOM);
		welt.step();
		clear_random_mode(STEPPING_RANDOM);
		// Changes between passes: cut a tree, plant one of a random age
		// where only trees stood, an arctic square, a new ground.
		if(f == 70) {
			grund_t *gr = w.surface(koord(10, 10));
			if(gr->obj_count() > 0) {
				delete gr->obj_bei(0);
			}
			baum_t::plant_tree_on_coordinate(koord(11, 20), baum_t::find_tree("Oak"), true, true);
			w.square(koord(20, 21))->set_climate(arctic_climate);
		}
		// What a ground's image is made from changes behind the pass's
		// back (nothing renews the image until the next snowline pass):
		// the climate, the water height, the slope and height of a ground
		// kept in place, and an image set from elsewhere, on squares of
		// trees and on bare ones.
		if(f == 100) {
			w.square(koord(40, 12))->set_climate(desert_climate);
			w.square(koord(5, 12))->set_climate(arctic_climate);
			welt.set_water_hgt(koord(41, 13), 9);
			welt.set_water_hgt(koord(0, 13), 1);
			w.surface(koord(42, 14))->set_grund_hang(slope_t::north);
			w.surface(koord(43, 15))->set_hoehe(2);
			w.surface(koord(44, 16))->set_image(w.surface(koord(2, 2))->get_image());
			w.surface(koord(45, 15))->set_image(NO_IMAGE);
		}
		if(f == 150) {
			grund_t *gr = w.surface(koord(30, 30));
			gr->obj_liste().loesche_alle(nullptr, 0);
			gr->obj_add(new season_counter_t(gr->get_pos()));
			w.set_land(koord(31, 31), 5, slope_t::flat);
		}
		run.prints.push_back(fingerprint(w));
	}
	run.left_be = season_squares_t::the_table().left_be;
	run.images_kept = season_squares_t::the_table().images_kept;
	season_squares_t::the_table().set_enabled(true);
	return run;
}

class SeasonSquares : public ::testing::Test
{
protected:
	void SetUp() override
	{
		clear_nature_registries();
		saved_step = env_t::pak_tile_height_step;
		env_t::pak_tile_height_step = 16;
		saved_defaults = env_t::default_settings;
		read_nodes({ tree_kind("Oak", temperate_climate_bit, 1), tree_kind("Pine", arctic_climate_bit, 2) });
		baum_t::successfully_loaded();
	}
	void TearDown() override
	{
		env_t::pak_tile_height_step = saved_step;
		env_t::default_settings = saved_defaults;
		clear_nature_registries();
	}

	uint8 saved_step = 16;
	settings_t saved_defaults;
};

} // namespace


TEST_F(SeasonSquares, TwoYearsOfPassesGiveTheWorldOfFullPasses)
{
	season_squares_t &table = season_squares_t::the_table();
	table.left_be = table.images_kept = 0;
	const run_t full = two_years(false);
	table.left_be = table.images_kept = 0;
	const run_t summed = two_years(true);
	EXPECT_EQ(full.left_be, 0u);
	EXPECT_EQ(full.images_kept, 0u);
	// The passes did leave squares be, many of them, and kept most images.
	EXPECT_GT(summed.left_be, 100000u);
	EXPECT_GT(summed.images_kept, 50000u);
	EXPECT_GT(full.passes, 40u);
	EXPECT_EQ(summed.passes, full.passes);
	ASSERT_EQ(summed.prints.size(), full.prints.size());
	for(size_t i = 0; i < full.prints.size(); i++) {
		ASSERT_EQ(summed.prints[i], full.prints[i]) << "after step " << i;
	}
}

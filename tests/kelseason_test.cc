// The season pass passes over squares of trees and ground objects whose
// trees follow their block's season and whose ground objects keep their
// pictures: the world must go through the seasons exactly as with every
// square walked in full.

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelintr.h"
#include "kelseason.h"
#include "kelsys.h"
#include "kelworld.h"
#include "bauer/wegbauer.h"
#include "boden/wege/weg.h"
#include "dataobj/environment.h"
#include "dataobj/objlist.h"
#include "display/kelgraph_images.h"
#include "pakwriter/way_nodes.h"
#include "obj/baum.h"
#include "obj/groundobj.h"
#include "support/map_objects.h"
#include "support/grounds_fixture.h"
#include "support/nature_fixture.h"
#include "support/tempdir.h"
#include "support/way_paks.h"
#include "support/test_world.h"
#include "utils/kelrandom.h"
#include "vehicle/movingobj.h"
#include "descriptor/groundobj_desc.h"

namespace {

pak_node_t tree_kind(const char *name, uint16 climates, int k)
{
	return five_season_tree_kind(name, climates, k, 3000);
}

// An animal whose picture follows the seasons (four columns, the last for
// snow) in each of its eight directions.
pak_node_t seasonal_animal_kind(const char *name)
{
	pak_groundobj_t spec;
	spec.name = name;
	spec.climates = temperate_climate_bit | arctic_climate_bit;
	spec.chance = 10;
	spec.speed_kmh = 30;
	spec.seasons = 4;
	for(int d = 0; d < 8; d++) {
		std::vector<pak_node_t> row;
		for(int c = 0; c < 4; c++) {
			row.push_back(pixel_image((uint16)(6000 + d * 8 + c)));
		}
		spec.images.push_back(row);
	}
	return pak_groundobj_node(spec);
}

// A static ground object whose picture follows the seasons likewise (four
// columns, the last for snow), or with two columns only the snow: its
// picture stays from one look to the next until a snowline crosses it.
pak_node_t seasonal_ground_kind(const char *name, int seasons = 4)
{
	pak_groundobj_t spec;
	spec.name = name;
	spec.climates = temperate_climate_bit | arctic_climate_bit;
	spec.chance = 10;
	spec.seasons = (uint8)seasons;
	std::vector<pak_node_t> row;
	for(int c = 0; c < seasons; c++) {
		row.push_back(pixel_image((uint16)(7000 + seasons * 10 + c)));
	}
	spec.images.push_back(row);
	return pak_groundobj_node(spec);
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
uint64 fingerprint(karte_t &welt)
{
	uint64 h = 14695981039346656037ull;
	const koord size = welt.get_size();
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			const planquadrat_t *square = welt.access(koord(x, y));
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
	mix(h, welt.is_view_dirty());
	welt.clear_view_dirty();
	return h;
}

// One frame of 4096 ticks and one world step, as the main loop runs them.
void frame_and_step(karte_t &welt)
{
	welt.sync_step(1u << 12, true, false);
	set_random_mode(STEPPING_RANDOM);
	welt.step();
	clear_random_mode(STEPPING_RANDOM);
}


uint64 fingerprint(test_world_t &w)
{
	return fingerprint(w.world());
}

// The arctic from height 9 up, the winter snowline at winter_snowline,
// months of 2^16 ticks, and the clock at its start.
void set_season_climate(karte_t &welt, sint16 winter_snowline)
{
	welt.get_settings().set_climate_border(arctic_climate, 9);
	welt.get_settings().set_winter_snowline(winter_snowline);
	welt.get_settings().set_bits_per_month(16);
	welt.reset_clock();
}

// A flat world one step up under the kelrand seed 4711, the arctic from
// height 9 and the winter snowline at 10 (above its land).
std::unique_ptr<test_world_t> low_season_world(sint16 width, sint16 height)
{
	setkelrand(4711, 0);
	test_world_t::options_t options;
	options.height = 1;
	auto w = std::make_unique<test_world_t>(width, height, options);
	set_season_climate(w->world(), 10);
	return w;
}

// The same 32 x 32, with the season table on or off.
std::unique_ptr<test_world_t> low_season_world(bool table_on)
{
	auto w = low_season_world(32, 32);
	season_squares_t::the_table().set_enabled(table_on);
	return w;
}

struct run_t
{
	std::vector<uint64> prints;
	uint64 left_be = 0;
	uint64 images_kept = 0;
	uint64 passed_over = 0;
	uint64 renewed_in_place = 0;
	uint64 quiet_walks = 0;
	uint64 learnt = 0;
	uint64 ground_renewals = 0;
	uint64 walked_following = 0;
	uint64 sown_joined = 0;
	uint32 passes = 0;
	// Clock readings while a pass was owed (with the clock moving).
	uint32 readings_in_passes = 0;
};

// A clock for interrupt checks that moves on by a frame's worth at every
// reading, so that each check steps the world's clock: the same in every
// run that reads it as often.
struct stepping_clock_t
{
	static uint32 now;
	static uint32 in_passes;
	static uint32 read()
	{
		if(const karte_t *w = karte_t::world; w && (w->get_season_change_pending() || w->get_snowline_change_pending())) {
			in_passes++;
		}
		now += 40;
		return now;
	}
};
uint32 stepping_clock_t::now = 0;
uint32 stepping_clock_t::in_passes = 0;

// Two years of a 64 x 64 world whose land rises in bands through the
// snowline, with trees of every age (many sow or die in these years), an
// arctic corner, empty squares, a square of two grounds and a tree beside
// a non-tree object, ground objects and animals wandering over the trees; on the way
// trees are cut, planted and carried to another square, a climate changes,
// a ground is replaced, a standing object comes onto a square of trees and
// goes again, the world turns and is saved and loaded. A quiet world has
// only trees, none of which sows or dies in these years, and nothing
// changes on it but the turn and a renewal of every image: whether a pass marks the view for drawing is
// then up to the trees alone. A fingerprint after each step. With the view
// marked before every step (as a world nobody draws leaves it), the passes
// never look at what their followers show. With the clock moving, the
// passes' interrupt checks step the world's clock (and move its animals)
// in the middle of the passes.
run_t two_years(bool leave_trees_be, sint16 winter_snowline, bool quiet, bool learn_built, bool view_marked = false,
	bool clock_moves = false)
{
	run_t run;
	setkelrand(4711, 0);
	test_world_t::options_t options;
	options.snowline = 4;
	test_world_t w(64, 64, options);
	karte_t &welt = w.world();
	set_season_climate(welt, winter_snowline);
	season_squares_t::the_table().set_enabled(leave_trees_be);
	intr_disable();
	const auto interrupts = [&]() {
		if(clock_moves) {
			intr_set(&welt, nullptr);
		}
		else {
			intr_disable();
		}
	};
	// The frames' drawing tunes the frame time and the simple drawing, and
	// after five seconds without input zooms the view in a step while its
	// tiles are small (marking it whole): each run starts from the same
	// frame time and zoom, and leaves them as it found them.
	const uint32 saved_frame_time = get_frame_time();
	const sint16 saved_raster = tile_raster_width;
	const sint16 saved_simple_normal = env_t::simple_drawing_normal;
	const bool saved_simple = env_t::simple_drawing;
	if(clock_moves) {
		stepping_clock_t::now = 1000;
		stepping_clock_t::in_passes = 0;
		dr_set_clock(&stepping_clock_t::read);
		set_frame_time(36);
	}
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
				// Quiet: younger than sowing until the end.
				gr->obj_add(new baum_t(gr->get_pos(), kind, quiet ? age % 480 : near, 0));
			}
		}
	}
	temp_dir_t dir;
	const uint32 frames_per_month = 16;
	// One frame and one step, counting the steps a pass is owed.
	const auto step_once = [&]() {
		if(view_marked) {
			welt.set_dirty();
		}
		welt.sync_step(1u << 12, true, false);
		if(welt.get_season_change_pending() || welt.get_snowline_change_pending()) {
			run.passes++;
		}
		set_random_mode(STEPPING_RANDOM);
		welt.step();
		clear_random_mode(STEPPING_RANDOM);
	};
	// The pass's counters with the run; the table is switched back on.
	const auto counted = [&]() {
		run.left_be = season_squares_t::the_table().left_be;
		run.images_kept = season_squares_t::the_table().images_kept;
		run.passed_over = season_squares_t::the_table().passed_over;
		run.renewed_in_place = season_squares_t::the_table().renewed_in_place;
		run.quiet_walks = season_squares_t::the_table().quiet_walks;
		run.learnt = season_squares_t::the_table().learnt;
		run.ground_renewals = season_squares_t::the_table().ground_renewals;
		run.walked_following = season_squares_t::the_table().walked_following;
		run.sown_joined = season_squares_t::the_table().sown_joined;
		season_squares_t::the_table().set_enabled(true);
		if(clock_moves) {
			run.readings_in_passes = stepping_clock_t::in_passes;
			intr_set(nullptr, nullptr);
			intr_disable();
			dr_set_clock(nullptr);
			set_frame_time(saved_frame_time);
			env_t::simple_drawing_normal = saved_simple_normal;
			env_t::simple_drawing = saved_simple;
			while(tile_raster_width > saved_raster && zoom_factor_down()) {
			}
			while(tile_raster_width < saved_raster && zoom_factor_up()) {
			}
		}
		return run;
	};
	// What the world's building would end with: the table learns the map
	// before the first pass.
	const auto built = [&]() {
		if(learn_built) {
			season_squares_t::the_table().learn(&welt);
		}
	};
	if(quiet) {
		built();
		for(uint32 f = 0; f < 24 * frames_per_month; f++) {
			step_once();
			if(f == 130) {
				welt.rotate90();
			}
			// Every ground and object makes its image anew between passes.
			if(f == 90) {
				welt.update_map();
			}
			run.prints.push_back(fingerprint(w));
		}
		return counted();
	}
	// Roads up through the snowline's band, over squares of trees and bare
	// ones, and on arctic land; one is torn up and one laid later.
	const way_desc_t *lane = way_builder_t::get_desc("Lane");
	const auto lay = [&](koord k, ribi_t::ribi dirs) {
		weg_t *way = weg_t::alloc(road_wt);
		way->set_desc(lane);
		w.surface(k)->neuen_weg_bauen(way, dirs, nullptr);
	};
	for(sint16 x = 0; x < 64; x++) {
		lay(koord(x, 47), ribi_t::eastwest);
		lay(koord(x, 60), ribi_t::eastwest);
	}
	for(sint16 y = 30; y < 46; y++) {
		lay(koord(33, y), ribi_t::northsouth);
	}
	// A square of two grounds and a tree beside a label.
	w.add_ground(new boden_t(koord3d(3, 3, 5), slope_t::flat));
	{
		grund_t *gr = w.surface(koord(4, 4));
		gr->obj_add(new baum_t(gr->get_pos(), 0, 100, 0));
		gr->obj_add(new season_counter_t(gr->get_pos()));
	}
	// Animals among the trees: they come onto squares the pass knows
	// without telling it.
	const groundobj_desc_t *animal = movingobj_t::desc_table.get("Elk");
	for(sint16 a = 0; a < 24; a++) {
		grund_t *gr = w.surface(koord((sint16)(2 + a * 5 % 60), (sint16)(5 + a * 7 % 50)));
		gr->obj_add(new movingobj_t(gr->get_pos(), animal));
	}
	// Ground objects, on squares of trees (some of them about to sow or
	// die) and on bare ones, up and down the slope of the snowline.
	const groundobj_desc_t *stone = groundobj_t::desc_table.get("Stone");
	for(sint16 a = 0; a < 40; a++) {
		grund_t *gr = w.surface(koord((sint16)(1 + a * 3 % 62), (sint16)(20 + a * 11 % 40)));
		gr->obj_add(new groundobj_t(gr->get_pos(), stone));
	}
	// Ground objects whose pictures follow only the snow, on bare squares
	// and on squares of trees across the band the snowline moves through:
	// the passes take their pictures as kept, except where the line
	// crosses their height.
	const groundobj_desc_t *boulder = groundobj_t::desc_table.get("Boulder");
	for(sint16 a = 0; a < 48; a++) {
		grund_t *gr = w.surface(koord((sint16)(a * 5 % 64), (sint16)(2 + a * 13 % 60)));
		gr->obj_add(new groundobj_t(gr->get_pos(), boulder));
	}
	built();
	interrupts();
	for(uint32 f = 0; f < 24 * frames_per_month; f++) {
		step_once();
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
		// A tree carried to another square of trees, and a standing object
		// onto a square of trees, taken off again later.
		if(f == 120) {
			grund_t *from = w.surface(koord(8, 40));
			grund_t *to = w.surface(koord(50, 41));
			if(obj_t *tree = from->obj_count() > 0 ? from->obj_bei(0) : nullptr) {
				from->obj_remove(tree);
				tree->set_pos(to->get_pos());
				to->obj_add(tree);
			}
			grund_t *gr = w.surface(koord(20, 44));
			gr->obj_add(new season_counter_t(gr->get_pos()));
		}
		if(f == 160) {
			w.surface(koord(33, 40))->weg_entfernen(road_wt, true);
			lay(koord(34, 40), ribi_t::eastwest);
		}
		if(f == 180) {
			grund_t *gr = w.surface(koord(20, 44));
			if(obj_t *counter = gr->suche_obj(obj_t::label)) {
				gr->obj_remove(counter);
				counter->set_flag(obj_t::not_on_map);
				delete counter;
			}
		}
		// Every ground and object makes its image anew between passes.
		if(f == 90) {
			welt.update_map();
		}
		// The world turns in the middle of a pass.
		if(f == 130) {
			welt.rotate90();
		}
		// Loads between passes, in the middle of a pass: in the winter with
		// the snowline in the land, and in the summer (the load gives the
		// table the squares it reads).
		if(f == 200 || f == 301) {
			const std::string path = dir.file("seasons.sve");
			EXPECT_TRUE(welt.save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
			EXPECT_TRUE(welt.load(path.c_str()));
			interrupts();
		}
		// Images set from elsewhere before passes of every kind, on bare
		// squares and on squares of trees, low and high.
		if(f % 23 == 5) {
			const sint16 x = (sint16)(f * 7 % 64), y = (sint16)(f * 3 % 64);
			w.surface(koord(x, y))->set_image(NO_IMAGE);
			w.surface(koord((sint16)((x + 31) % 64), (sint16)((y + 17) % 64)))->set_image(w.surface(koord(2, 2))->get_image());
		}
		if(f == 150) {
			grund_t *gr = w.surface(koord(30, 30));
			gr->obj_liste().loesche_alle(nullptr, 0);
			gr->obj_add(new season_counter_t(gr->get_pos()));
			w.set_land(koord(31, 31), 5, slope_t::flat);
		}
		run.prints.push_back(fingerprint(w));
	}
	return counted();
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
		way_builder_t::reset();
		read_nodes({ tree_kind("Oak", temperate_climate_bit, 1), tree_kind("Pine", arctic_climate_bit, 2), seasonal_animal_kind("Elk"), seasonal_ground_kind("Stone"), seasonal_ground_kind("Boulder", 2), snowy_road_kind() });
		baum_t::successfully_loaded();
		movingobj_t::successfully_loaded();
		groundobj_t::successfully_loaded();
		// A savegame names its pakset.
		saved_pak = env_t::objfilename;
		env_t::objfilename = "pak.test/";
	}
	void TearDown() override
	{
		env_t::pak_tile_height_step = saved_step;
		env_t::default_settings = saved_defaults;
		env_t::objfilename = saved_pak;
		clear_nature_registries();
		way_builder_t::reset();
	}

	// The grounds and the road the load tests build with, and the table
	// switched on: the road's kind, null (with a failure) when it is missing.
	const way_desc_t *ready_road_and_table()
	{
		load_required_grounds();
		load_required_road();
		season_squares_t::the_table().set_enabled(true);
		const way_desc_t *road = way_builder_t::get_desc("Lane");
		EXPECT_NE(road, nullptr);
		return road;
	}

	uint8 saved_step = 16;
	settings_t saved_defaults;
	plainstring saved_pak;
};

// The fingerprints of the world after each step with the table's summaries
// against those of full passes: equal in number and step by step.
::testing::AssertionResult same_steps(const std::vector<uint64> &full, const std::vector<uint64> &summed)
{
	if(summed.size() != full.size()) {
		return ::testing::AssertionFailure() << summed.size() << " steps against " << full.size();
	}
	for(size_t i = 0; i < full.size(); i++) {
		if(summed[i] != full[i]) {
			return ::testing::AssertionFailure() << "after step " << i << ": " << summed[i] << " against " << full[i];
		}
	}
	return ::testing::AssertionSuccess();
}

// A learnt square's entry against another, field by field: the first
// field that differs.
::testing::AssertionResult same_entry(const season_squares_t::square_t &got, const season_squares_t::square_t &want)
{
#define KEL_SAME_FIELD(f) \
	if(!(got.f == want.f)) { \
		return ::testing::AssertionFailure() << #f " " << +got.f << " against " << +want.f; \
	}
	KEL_SAME_FIELD(due)
	KEL_SAME_FIELD(trees)
	KEL_SAME_FIELD(ground_objects)
	KEL_SAME_FIELD(tree_season)
	KEL_SAME_FIELD(z)
	KEL_SAME_FIELD(image_key)
	KEL_SAME_FIELD(image)
	KEL_SAME_FIELD(kind)
	KEL_SAME_FIELD(ways)
	KEL_SAME_FIELD(ways_shown)
	KEL_SAME_FIELD(ways_snowy)
	KEL_SAME_FIELD(building)
#undef KEL_SAME_FIELD
	if(got.ground != want.ground || got.image_ground != want.image_ground) {
		return ::testing::AssertionFailure() << "the ground or the image's ground differs";
	}
	return ::testing::AssertionSuccess();
}

} // namespace


TEST_F(SeasonSquares, TwoYearsOfPassesGiveTheWorldOfFullPasses)
{
	// A snowline that moves through the land with the months, and one that
	// moves by a step twice a year above nearly all of it, so that most
	// passes only change the season.
	struct case_t
	{
		const char *what;
		sint16 winter_snowline;
		bool quiet;
		// Whether the table learns the world once it is built, as a world
		// made by karte_t::init or loaded does; else the first pass knows
		// nothing.
		bool learn_built;
		uint32 min_passes;
		// The view marked before every step.
		bool view_marked;
	};
	const case_t cases[] = {
		{ "moving snowline", 4, false, false, 40, false },
		{ "moving snowline, learnt when built", 4, false, true, 40, false },
		{ "moving snowline, learnt when built, view marked", 4, false, true, 40, true },
		{ "snowline at the top", 7, false, false, 7, false },
		{ "snowline at the top, learnt when built", 7, false, true, 7, false },
		{ "snowline at the top, learnt when built, view marked", 7, false, true, 7, true },
		{ "quiet forest, moving snowline", 4, true, false, 40, false },
		{ "quiet forest, moving snowline, learnt when built", 4, true, true, 40, false },
		{ "quiet forest, moving snowline, view marked", 4, true, false, 40, true },
		{ "quiet forest, snowline at the top", 8, true, false, 4, false },
		{ "quiet forest, snowline at the top, learnt when built", 8, true, true, 4, false },
	};
	season_squares_t &table = season_squares_t::the_table();
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		table.left_be = table.images_kept = table.passed_over = table.renewed_in_place = table.quiet_walks = table.learnt = table.ground_renewals = table.walked_following = table.sown_joined = 0;
		const run_t full = two_years(false, c.winter_snowline, c.quiet, c.learn_built, c.view_marked);
		table.left_be = table.images_kept = table.passed_over = table.renewed_in_place = table.quiet_walks = table.learnt = table.ground_renewals = table.walked_following = table.sown_joined = 0;
		const run_t summed = two_years(true, c.winter_snowline, c.quiet, c.learn_built, c.view_marked);
		EXPECT_EQ(full.left_be, 0u);
		EXPECT_EQ(full.images_kept, 0u);
		EXPECT_EQ(full.passed_over, 0u);
		EXPECT_EQ(full.renewed_in_place, 0u);
		EXPECT_EQ(full.quiet_walks, 0u);
		EXPECT_EQ(full.learnt, 0u);
		EXPECT_EQ(full.ground_renewals, 0u);
		EXPECT_EQ(full.walked_following, 0u);
		EXPECT_EQ(full.sown_joined, 0u);
		// The stones' pictures follow the months: passable squares of
		// theirs renewed them in place.
		if(!c.quiet) {
			EXPECT_GT(summed.ground_renewals, 0u);
			// Squares of trees that came due were walked with their trees
			// following the block.
			EXPECT_GT(summed.walked_following, 0u);
			// Trees sown onto squares the table passes over joined them.
			EXPECT_GT(summed.sown_joined, 0u);
		}
		// The table learnt most of the map when built (4096 squares) and at
		// each load.
		if(c.learn_built) {
			EXPECT_GT(summed.learnt, 2000u);
		}
		if(!c.quiet) {
			EXPECT_GT(summed.learnt, c.learn_built ? 4000u : 2000u);
		}
		// Squares first seen with nothing but quiet trees took their season
		// without their checks; where the snowline moves through the land,
		// passable squares had their ground's image renewed without a walk.
		EXPECT_GT(summed.quiet_walks, 0u);
		if(c.winter_snowline == 4) {
			EXPECT_GT(summed.renewed_in_place, 0u);
		}
		// The passes did leave squares be, most of them without looking at
		// them.
		EXPECT_GT(summed.left_be + summed.passed_over, 5000u);
		EXPECT_GT(summed.passed_over, 2000u);
		EXPECT_GE(full.passes, c.min_passes);
		EXPECT_EQ(summed.passes, full.passes);
		ASSERT_EQ(summed.prints.size(), full.prints.size());
		for(size_t i = 0; i < full.prints.size(); i++) {
			ASSERT_EQ(summed.prints[i], full.prints[i]) << "after step " << i;
		}
	}
}


// The passes' interrupt checks step the world's clock: the ground
// objects' looks follow it and animals move on in the middle of a pass,
// which the table's passes must take as the full passes do, down to
// whether the view is marked for drawing.
TEST_F(SeasonSquares, PassesInterruptedByClockStepsGiveTheWorldOfFullPasses)
{
	const uint32 frame_time = get_frame_time();
	const sint16 raster = tile_raster_width;
	const sint16 simple_normal = env_t::simple_drawing_normal;
	const bool simple = env_t::simple_drawing;
	const run_t full = two_years(false, 4, false, true, false, true);
	const run_t summed = two_years(true, 4, false, true, false, true);
	// The frames drawn in the runs leave the settings of the tests after
	// them as they were.
	EXPECT_EQ(get_frame_time(), frame_time);
	EXPECT_EQ(tile_raster_width, raster);
	EXPECT_EQ(env_t::simple_drawing_normal, simple_normal);
	EXPECT_EQ(env_t::simple_drawing, simple);
	// The clock was read (and the world stepped) while passes were owed.
	EXPECT_GT(full.readings_in_passes, 40u);
	EXPECT_EQ(summed.readings_in_passes, full.readings_in_passes);
	EXPECT_GT(summed.passed_over, 2000u);
	EXPECT_EQ(summed.passes, full.passes);
	ASSERT_TRUE(same_steps(full.prints, summed.prints));
}


namespace {

// Two years of a world made by karte_t::init (its trees from the map's own
// distribution), saved and loaded in the spring and in the autumn while the
// snowline moves through its land; a fingerprint after every step, and the
// squares the table learnt.
std::vector<uint64> built_world_years(bool leave_trees_be, uint64 &learnt)
{
	std::vector<uint64> prints;
	season_squares_t &table = season_squares_t::the_table();
	table.set_enabled(leave_trees_be);
	table.learnt = 0;
	setkelrand(99, 0);
	settings_t s = wooded_world_settings(48, 40);
	s.set_bits_per_month(16);
	std::unique_ptr<karte_t> welt(new karte_t());
	welt->init(&s, nullptr);
	intr_disable();
	temp_dir_t dir;
	for(uint32 f = 0; f < 24 * 16; f++) {
		welt->sync_step(1u << 12, true, false);
		set_random_mode(STEPPING_RANDOM);
		welt->step();
		clear_random_mode(STEPPING_RANDOM);
		if(f == 70 || f == 250) {
			const std::string path = dir.file("built.sve");
			EXPECT_TRUE(welt->save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
			EXPECT_TRUE(welt->load(path.c_str()));
			intr_disable();
		}
		prints.push_back(fingerprint(*welt));
	}
	learnt = table.learnt;
	welt.reset();
	karte_t::world = nullptr;
	table.set_enabled(true);
	return prints;
}

} // namespace


TEST_F(SeasonSquares, AWorldJustBuiltOrLoadedGoesThroughTheSeasonsAsWithFullPasses)
{
	load_required_grounds();
	uint64 learnt_full = 0, learnt = 0;
	const std::vector<uint64> full = built_world_years(false, learnt_full);
	const std::vector<uint64> summed = built_world_years(true, learnt);
	EXPECT_EQ(learnt_full, 0u);
	// Most of the 1920 squares, at the building and at both loads.
	EXPECT_GT(learnt, 3u * 1000u);
	ASSERT_TRUE(same_steps(full, summed));
}


namespace {

// Two years of a 32 x 32 map whose snowline stays above its land, with one
// square of trees of these ages (and, with neighbours, a young tree on
// every other square around it within two tiles, where its seeds fall
// among trees the table passes over): the passes only change the season,
// and nothing but those trees marks the view. A fingerprint after every
// step, the squares walked with their trees following, and the sown trees
// that joined a passable square.
std::vector<uint64> lone_square_years(bool leave_trees_be, const std::vector<sint32> &ages, bool neighbours, uint64 &walked_following,
	uint64 &sown_joined)
{
	std::vector<uint64> prints;
	season_squares_t &table = season_squares_t::the_table();
	const std::unique_ptr<test_world_t> world = low_season_world(leave_trees_be);
	test_world_t &w = *world;
	karte_t &welt = w.world();
	table.walked_following = 0;
	table.sown_joined = 0;
	intr_disable();
	grund_t *gr = w.surface(koord(5, 5));
	for(const sint32 age : ages) {
		gr->obj_add(new baum_t(gr->get_pos(), 0, age, 0));
	}
	for(sint16 dy = -2; neighbours && dy <= 2; dy++) {
		for(sint16 dx = -2; dx <= 2; dx++) {
			if((dx + dy) & 1) {
				grund_t *near = w.surface(koord((sint16)(5 + dx), (sint16)(5 + dy)));
				near->obj_add(new baum_t(near->get_pos(), 0, 10 * (dx + 3) + dy, 0));
			}
		}
	}
	table.learn(&welt);
	for(uint32 f = 0; f < 24 * 16; f++) {
		frame_and_step(welt);
		prints.push_back(fingerprint(w));
	}
	walked_following = table.walked_following;
	sown_joined = table.sown_joined;
	table.set_enabled(true);
	return prints;
}

} // namespace


TEST_F(SeasonSquares, ASquareOfTreesComingDueMarksTheViewAndSowsAsWithFullPasses)
{
	// The first pass comes with the spring, three months in; a tree of 500
	// months sows in the second spring.
	struct case_t
	{
		const char *what;
		std::vector<sint32> ages;
		bool neighbours;
		// A tree of the square sows in these years.
		bool sows;
	};
	const case_t cases[] = {
		{ "a tree dies beside one that only takes the season", { 702, 500 }, false, false },
		{ "every tree of the square dies", { 702, 703 }, false, false },
		{ "a tree sows beside ones that only take the season", { 100, 510, 300 }, false, true },
		{ "a tree sows alone", { 510 }, false, true },
		// Its seeds join squares of trees and bare squares the table passes
		// over, behind the pass, in its block and ahead of it.
		{ "a tree sows among squares of trees", { 510, 509 }, true, true },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		uint64 walked_full = 0, walked = 0, joined_full = 0, joined = 0;
		const std::vector<uint64> full = lone_square_years(false, c.ages, c.neighbours, walked_full, joined_full);
		const std::vector<uint64> summed = lone_square_years(true, c.ages, c.neighbours, walked, joined);
		EXPECT_EQ(walked_full, 0u);
		EXPECT_GT(walked, 0u);
		EXPECT_EQ(joined_full, 0u);
		// Some of the seeds fall on squares the table passes over.
		if(c.sows) {
			EXPECT_GT(joined, 0u);
		}
		ASSERT_TRUE(same_steps(full, summed));
	}
}


// The due months of a block read at once give what reading them one by one
// gives: the squares due by now, and the earliest month after it, also where
// months lie on both sides of 2^31 or next to the ends of the counter; four
// at a time and, where the processor has it, eight at a time.
TEST(SeasonSquaresBlock, DueMonthsAreThoseReadOneByOne)
{
	constexpr uint32 n = season_squares_t::block_size;
	using reader_t = void (*)(const uint32 *, uint32, uint32 &, uint32 &);
	struct named_reader_t
	{
		const char *name;
		reader_t read;
	};
	std::vector<named_reader_t> readers = { { "four at a time", [](const uint32 *dues, uint32 now, uint32 &due_now, uint32 &due) {
		season_squares_t::block_due_months(dues, now, due_now, due);
	} } };
	if(season_squares_t::wide_due_reads()) {
		readers.push_back({ "eight at a time", [](const uint32 *dues, uint32 now, uint32 &due_now, uint32 &due) {
			const uint64 months = season_squares_t::block_due_months_wide(dues, now);
			due_now = (uint32)months;
			due = (uint32)(months >> 32);
		} });
	}
	const auto one_by_one = [](const uint32 *dues, uint32 now, uint32 &due_now, uint32 &due) {
		due_now = 0;
		due = 0xFFFFFFFFu;
		for(uint32 k = 0; k < n; k++) {
			due_now |= (uint32)(dues[k] <= now) << k;
			due = dues[k] > now && dues[k] < due ? dues[k] : due;
		}
	};
	struct case_t
	{
		const char *name;
		uint32 now;
		// The months of squares 0, 1, 2, ..., of the block's last square, and
		// of the squares between.
		std::vector<uint32> first;
		uint32 last;
		uint32 rest;
	};
	const uint32 walk = 0xFFFFFFFFu;
	const case_t cases[] = {
		{ "every square to walk", 40, {}, walk, walk },
		{ "every square due", 40, { 0, 39, 40 }, 12, 12 },
		{ "one due, the others later", 40, { 41, 40, 90 }, 77, 77 },
		{ "the earliest later month last", 40, {}, 45, 60 },
		{ "the month just after now", 40, { 500, 41 }, walk, walk },
		{ "the earliest later month in the third lane", 40, { 60, 61, 42, 62, 43 }, 44, 60 },
		{ "months around 2^31", 0x80000000u, { 0x7FFFFFFFu, 0x80000000u, 0x80000001u, 0xFFFFFFFEu }, walk, walk },
		{ "now at the start of the counter", 0, { 0, 1, 2 }, walk, walk },
		{ "now at the end of the counter", 0xFFFFFFFEu, { 0xFFFFFFFEu, 0 }, walk, walk },
		{ "now at the very end", 0xFFFFFFFFu, { 3 }, walk, walk },
	};
	for(const named_reader_t &reader : readers) {
		SCOPED_TRACE(reader.name);
		for(const case_t &c : cases) {
			SCOPED_TRACE(c.name);
			uint32 dues[n];
			for(uint32 k = 0; k < n; k++) {
				dues[k] = k < c.first.size() ? c.first[k] : k == n - 1 ? c.last : c.rest;
			}
			uint32 want_now, want_due, got_now = 0, got_due = 0;
			one_by_one(dues, c.now, want_now, want_due);
			reader.read(dues, c.now, got_now, got_due);
			EXPECT_EQ(got_now, want_now);
			EXPECT_EQ(got_due, want_due);
		}
		// Mixed blocks drawn at random about a month.
		uint32 seed = 12345;
		const auto draw = [&seed]() {
			seed = seed * 1664525u + 1013904223u;
			return seed >> 8;
		};
		for(int round = 0; round < 200; round++) {
			const uint32 now = round % 2 ? 1000 : 0x7FFFFFF0u + (uint32)round;
			uint32 dues[n];
			for(uint32 k = 0; k < n; k++) {
				const uint32 r = draw();
				dues[k] = r % 5 == 0 ? 0xFFFFFFFFu : now - 20 + r % 64;
			}
			uint32 want_now, want_due, got_now = 0, got_due = 0;
			one_by_one(dues, now, want_now, want_due);
			reader.read(dues, now, got_now, got_due);
			ASSERT_EQ(got_now, want_now) << "round " << round;
			ASSERT_EQ(got_due, want_due) << "round " << round;
		}
	}
}


TEST(SeasonSquaresBlock, LeastDueMonthIsTheOneReadOneByOne)
{
	constexpr uint32 n = season_squares_t::block_size;
	struct named_reader_t
	{
		const char *name;
		uint32 (*read)(const uint32 *);
	};
	std::vector<named_reader_t> readers = { { "four at a time", &season_squares_t::block_least_due } };
	if(season_squares_t::wide_due_reads()) {
		readers.push_back({ "eight at a time", &season_squares_t::block_least_due_wide });
	}
	const uint32 walk = 0xFFFFFFFFu;
	// Each reader, the earliest month on each of the block's places among
	// months on both sides of 2^31 (taken unsigned), squares to walk and
	// months just above it.
	for(const named_reader_t &reader : readers) {
		SCOPED_TRACE(reader.name);
		for(const uint32 earliest : { 0u, 7u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, walk }) {
			for(uint32 place = 0; place < n; place++) {
				SCOPED_TRACE(testing::Message() << "earliest " << earliest << " on place " << place);
				uint32 dues[n];
				for(uint32 k = 0; k < n; k++) {
					dues[k] = k == place ? earliest : k % 3 == 0 ? walk : k % 3 == 1 ? earliest + 1 + k : (earliest | 0x80000000u) + k % 2;
					dues[k] = dues[k] < earliest ? walk : dues[k];
				}
				EXPECT_EQ(reader.read(dues), earliest);
			}
		}
	}
}


// Trees sown onto squares the table passes over join their summaries: the
// table is then the one a relearning of the world gives (each such square
// passable with the same trees, season and due month, each block with the
// same earliest month), and every new tree shows the season its own check
// would give it, also where its seed falls into a block whose trees still
// follow an older look (the pass has not come there yet).
TEST_F(SeasonSquares, TreesSownOntoPassedOverSquaresLeaveTheTableARelearningGives)
{
	struct case_t
	{
		const char *what;
		uint32 seed;
		// The block two rows below the sowing trees follows another season.
		bool block_ahead_behind;
	};
	const case_t cases[] = {
		{ "seeds on squares of trees and bare ones", 4711, false },
		{ "other seeds", 17, false },
		{ "a block ahead still follows the last season", 4711, true },
		{ "other seeds, a block ahead still follows the last season", 17, true },
	};
	season_squares_t &table = season_squares_t::the_table();
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		setkelrand(c.seed, 0);
		test_world_t::options_t options;
		options.height = 1;
		test_world_t w(32, 32, options);
		karte_t &welt = w.world();
		welt.get_settings().set_winter_snowline(10);
		welt.reset_clock();
		table.set_enabled(true);
		intr_disable();
		// Three trees of sowing age on two squares, young trees on every
		// other square around them (one a square), bare land between.
		const koord sowers[] = { koord(5, 5), koord(12, 5) };
		for(const koord k : sowers) {
			grund_t *gr = w.surface(k);
			for(sint32 t = 0; t < 3; t++) {
				gr->obj_add(new baum_t(gr->get_pos(), 0, (sint32)baum_t::SOWING_AGE, 0));
			}
			for(sint16 dy = -2; dy <= 2; dy++) {
				for(sint16 dx = -2; dx <= 2; dx++) {
					if((dx + dy) & 1) {
						grund_t *near = w.surface(koord((sint16)(k.x + dx), (sint16)(k.y + dy)));
						near->obj_add(new baum_t(near->get_pos(), 0, 20 + dx * 5 + dy, 0));
					}
				}
			}
		}
		table.learn(&welt);
		const uint32 width = 32;
		if(c.block_ahead_behind) {
			season_squares_t::look_t &look = table.block(7).look;
			look.world_season = (uint8)((look.world_season + 3) % 4);
		}
		table.sown_joined = 0;
		const uint16 now = (uint16)welt.get_current_month();
		set_random_mode(STEPPING_RANDOM);
		for(const koord k : sowers) {
			grund_t *gr = w.surface(k);
			for(uint8 t = 0; t < gr->obj_count(); t++) {
				gr->obj_bei(t)->check_season(false);
			}
		}
		clear_random_mode(STEPPING_RANDOM);
		EXPECT_GT(table.sown_joined, 0u);
		// Every new tree shows what its own check gives it.
		uint32 sown = 0;
		for(sint16 y = 0; y < 32; y++) {
			for(sint16 x = 0; x < 32; x++) {
				const grund_t *gr = w.surface(koord(x, y));
				for(uint8 t = 0; t < gr->obj_count(); t++) {
					const baum_t *tree = dynamic_cast<const baum_t *>(gr->obj_bei(t));
					if(tree && tree->get_birth_month() == now) {
						sown++;
						EXPECT_EQ(tree->get_season(), tree_season_at(gr->get_hoehe(), welt.get_climate(koord(x, y)))) << x << "," << y;
					}
				}
			}
		}
		EXPECT_GE(sown, table.sown_joined);
		if(c.block_ahead_behind) {
			continue;
		}
		// What the table holds of its passable squares and blocks, against a
		// relearning of the same world.
		struct held_t
		{
			bool passable;
			uint8 trees, tree_season;
			uint32 due;
		};
		const auto held = [&]() {
			std::vector<held_t> squares(width * 32);
			for(uint32 i = 0; i < width * 32; i++) {
				const bool passable = !(table.block(i >> season_squares_t::block_shift).walk >> (i & (season_squares_t::block_size - 1)) & 1);
				const season_squares_t::square_t &known = table[i];
				squares[i] = { passable, passable ? known.trees : (uint8)0, passable && known.trees > 0 ? known.tree_season : (uint8)0,
					passable ? table.block_dues(i >> season_squares_t::block_shift)[i & (season_squares_t::block_size - 1)] : 0u };
				if(passable) {
					EXPECT_EQ(known.due, squares[i].due) << i;
				}
			}
			return squares;
		};
		std::vector<uint32> block_due;
		for(uint32 b = 0; b < 32; b++) {
			block_due.push_back(table.block(b).due);
		}
		const std::vector<held_t> after = held();
		table.learn(&welt);
		const std::vector<held_t> relearnt = held();
		for(uint32 i = 0; i < width * 32; i++) {
			if(!after[i].passable) {
				continue;
			}
			SCOPED_TRACE(i);
			EXPECT_TRUE(relearnt[i].passable);
			EXPECT_EQ(after[i].trees, relearnt[i].trees);
			EXPECT_EQ(after[i].tree_season, relearnt[i].tree_season);
			EXPECT_EQ(after[i].due, relearnt[i].due);
		}
		// A block comes due no later than any passable square of its.
		for(uint32 i = 0; i < width * 32; i++) {
			if(after[i].passable) {
				EXPECT_LE(block_due[i >> season_squares_t::block_shift], after[i].due) << i;
			}
		}
	}
}


namespace {

// Thirteen months of a 32 x 32 map of young trees whose snowline stays
// above its land, learnt when built: after every step one square after
// the other has its ground's image set from elsewhere (a report that keeps
// the square's summary), each once. Squares reported late in the year were
// summed up in the first winter and passed over since; the next winter's
// pass finds their summaries holding. A fingerprint after every step.
std::vector<uint64> images_reported_through_a_year(bool leave_trees_be)
{
	std::vector<uint64> prints;
	season_squares_t &table = season_squares_t::the_table();
	const std::unique_ptr<test_world_t> world = low_season_world(leave_trees_be);
	test_world_t &w = *world;
	karte_t &welt = w.world();
	intr_disable();
	for(sint16 y = 0; y < 32; y++) {
		for(sint16 x = 0; x < 32; x++) {
			grund_t *gr = w.surface(koord(x, y));
			gr->obj_add(new baum_t(gr->get_pos(), 0, 100, 0));
		}
	}
	table.learn(&welt);
	for(uint32 f = 0; f < 13 * 16; f++) {
		frame_and_step(welt);
		w.surface(koord((sint16)(f % 32), (sint16)(f / 32)))->set_image(NO_IMAGE);
		prints.push_back(fingerprint(w));
	}
	table.set_enabled(true);
	return prints;
}

// A flat 256 x 128 world (two chunks of the pass, 64 rows each) with
// animals on the rows where the chunks begin and end, at both ends of the
// rows and between, held there by the desert about them, through a year:
// a fingerprint after every step.
std::vector<uint64> animals_by_the_chunks_through_a_year(bool leave_trees_be)
{
	std::vector<uint64> prints;
	const std::unique_ptr<test_world_t> world = low_season_world(256, 128);
	test_world_t &w = *world;
	karte_t &welt = w.world();
	season_squares_t::the_table().set_enabled(leave_trees_be);
	intr_disable();
	// Desert all round, which they do not enter: they stay where they are,
	// and only the pass gives them another picture.
	for(sint16 y = 0; y < 128; y++) {
		for(sint16 x = 0; x < 256; x++) {
			w.square(koord(x, y))->set_climate(desert_climate);
		}
	}
	const groundobj_desc_t *animal = movingobj_t::desc_table.get("Elk");
	for(const sint16 y : { 0, 1, 62, 63, 64, 65, 126, 127 }) {
		for(const sint16 x : { 0, 1, 77, 128, 254, 255 }) {
			w.square(koord(x, y))->set_climate(temperate_climate);
			grund_t *gr = w.surface(koord(x, y));
			gr->obj_add(new movingobj_t(gr->get_pos(), animal));
		}
	}
	if(leave_trees_be) {
		season_squares_t::the_table().learn(&welt);
	}
	for(uint32 f = 0; f < 13 * 16; f++) {
		frame_and_step(welt);
		prints.push_back(fingerprint(w));
	}
	season_squares_t::the_table().set_enabled(true);
	return prints;
}

} // namespace


// The pass gives its season to every animal on a square it passes over,
// also on the first and last rows of each chunk it goes through.
TEST_F(SeasonSquares, AnimalsOnTheChunksEdgesTakeTheSeasonAsWithFullPasses)
{
	const std::vector<uint64> full = animals_by_the_chunks_through_a_year(false);
	const std::vector<uint64> summed = animals_by_the_chunks_through_a_year(true);
	ASSERT_TRUE(same_steps(full, summed));
}


// A report that keeps a passable square's summary gives its trees the
// season of their block's look; the walk that follows leaves them be only
// when the pass brings that season again, not the one they showed when the
// square was last summed up, a year ago in the same season.
TEST_F(SeasonSquares, AReportedSquarePassedOverForMonthsTakesThePassSeason)
{
	const std::vector<uint64> full = images_reported_through_a_year(false);
	const std::vector<uint64> summed = images_reported_through_a_year(true);
	ASSERT_TRUE(same_steps(full, summed));
}


// A tree that dies in the walk of a square whose trees follow their block
// goes without a report (the walk sums the square up anew); a tree that goes
// any other way, before or after such a walk, still makes the table forget
// its square, or the pass would go on passing over a square that changed.
TEST_F(SeasonSquares, ATreeGoneOutsideTheFollowingWalkStillReportsItsSquare)
{
	struct case_t
	{
		const char *what;
		// Whether a following walk with a dying tree runs first.
		bool walk_first;
		// Takes a tree off the ground and deletes it.
		void (*remove)(grund_t *gr, obj_t *tree);
	};
	const auto listed = [](grund_t *, obj_t *tree) { delete tree; };
	const auto unlisted = [](grund_t *gr, obj_t *tree) {
		// Off its list without the list's report, as a walk takes it out.
		gr->obj_liste().remove(tree);
		season_squares_t::the_table().learn(karte_t::world);
		tree->set_flag(obj_t::not_on_map);
		delete tree;
	};
	const case_t cases[] = {
		{ "deleted while listed, after a walk", true, listed },
		{ "deleted off its list after a relearning", false, unlisted },
		{ "deleted off its list after a relearning, after a walk", true, unlisted },
	};
	season_squares_t &table = season_squares_t::the_table();
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		test_world_t::options_t options;
		options.height = 1;
		test_world_t w(32, 32, options);
		karte_t &welt = w.world();
		welt.reset_clock();
		table.set_enabled(true);
		intr_disable();
		const koord dying_at(3, 3), cut_at(20, 20);
		grund_t *dying_gr = w.surface(dying_at);
		dying_gr->obj_add(new baum_t(dying_gr->get_pos(), 0, (sint32)baum_t::DYING_AGE, 0));
		grund_t *cut_gr = w.surface(cut_at);
		cut_gr->obj_add(new baum_t(cut_gr->get_pos(), 0, 30, 0));
		cut_gr->obj_add(new baum_t(cut_gr->get_pos(), 0, 40, 0));
		table.learn(&welt);
		const uint32 cut = (uint32)cut_at.x + (uint32)cut_at.y * 32;
		ASSERT_NE(table[cut].ground, nullptr);
		if(c.walk_first) {
			set_random_mode(STEPPING_RANDOM);
			const objlist_t::following_walk_t walk = dying_gr->obj_liste().check_season_following(false, 0, 0, welt.get_current_month());
			clear_random_mode(STEPPING_RANDOM);
			EXPECT_EQ(walk.gone, 1u);
			EXPECT_EQ(dying_gr->obj_count(), 0u);
		}
		ASSERT_NE(table[cut].ground, nullptr);
		c.remove(cut_gr, cut_gr->obj_bei(0));
		EXPECT_EQ(table[cut].ground, nullptr);
		EXPECT_EQ(cut_gr->obj_count(), 1u);
	}
}


TEST_F(SeasonSquares, ALearntSquarePassesWithAllItsObjectsAndKeepsItsPlacesWaterHeight)
{
	// A map 45 squares wide, so that blocks run across the rows, with the
	// water height changing from square to square. Squares of trees alone
	// and of a stone among trees pass; a tree due now anywhere among them,
	// after a stone or after other trees, has the square walked, and none
	// of its trees may go on following the block. A square of a single
	// object (its list keeps no slot priorities) is told by the object's
	// own type: a lone stone is no tree.
	season_squares_t &table = season_squares_t::the_table();
	table.set_enabled(true);
	const std::unique_ptr<test_world_t> world = low_season_world(45, 13);
	test_world_t &w = *world;
	karte_t &welt = w.world();
	intr_disable();
	const groundobj_desc_t *stone = groundobj_t::desc_table.get("Stone");
	ASSERT_NE(stone, nullptr);
	enum content_t { bare, trees, stone_and_trees, stone_and_a_due_tree, a_due_tree_among_trees, a_tree, a_stone, a_due_tree, contents };
	const auto content_of = [](uint32 i) { return (content_t)(i * 7 % contents); };
	for(sint16 y = 0; y < 13; y++) {
		for(sint16 x = 0; x < 45; x++) {
			const koord k(x, y);
			const uint32 i = (uint32)x + (uint32)y * 45;
			welt.set_water_hgt(k, (sint8)((x + 2 * y) % 3 - 2));
			grund_t *gr = w.surface(k);
			const content_t c = content_of(i);
			if(c == stone_and_trees || c == stone_and_a_due_tree || c == a_stone) {
				gr->obj_add(new groundobj_t(gr->get_pos(), stone));
			}
			if(c == trees || c == stone_and_trees || c == stone_and_a_due_tree || c == a_due_tree_among_trees) {
				gr->obj_add(new baum_t(gr->get_pos(), 0, (sint32)(100 + i % 50), 0));
				gr->obj_add(new baum_t(gr->get_pos(), 0, (sint32)(200 + i % 70), 0));
			}
			if(c == a_tree) {
				gr->obj_add(new baum_t(gr->get_pos(), 0, (sint32)(100 + i % 50), 0));
			}
			if(c == stone_and_a_due_tree || c == a_due_tree_among_trees || c == a_due_tree) {
				// Sows now.
				gr->obj_add(new baum_t(gr->get_pos(), 0, 513, 0));
			}
		}
	}
	table.learn(&welt);
	uint32 seen[contents][2] = {};
	for(sint16 y = 0; y < 13; y++) {
		for(sint16 x = 0; x < 45; x++) {
			const koord k(x, y);
			const uint32 i = (uint32)x + (uint32)y * 45;
			SCOPED_TRACE(testing::Message() << x << "," << y);
			const grund_t *gr = w.surface(k);
			const bool walked = (table.block(i >> season_squares_t::block_shift).walk >> (i & (season_squares_t::block_size - 1))) & 1;
			const content_t c = content_of(i);
			seen[c][walked]++;
			uint8 tree_count = 0, stone_count = 0;
			for(uint8 j = 0; j < gr->obj_count(); j++) {
				if(const baum_t *tree = dynamic_cast<const baum_t *>(gr->obj_bei(j))) {
					EXPECT_EQ(tree->follows(), !walked) << "object " << (int)j;
					tree_count++;
				}
				else {
					stone_count++;
				}
			}
			// A passing square's summary counts what it holds.
			if(!walked) {
				EXPECT_EQ(table[i].ground, gr);
				EXPECT_EQ(table[i].trees, tree_count);
				EXPECT_EQ(table[i].ground_objects, stone_count);
			}
			// What the kept image was made from: the ground now, the climate
			// and the water height of this place.
			EXPECT_EQ(table[i].image_key,
				season_squares_t::image_key(gr->get_hoehe(), gr->get_grund_hang(), w.square(k)->get_climate(), welt.get_water_hgt(k),
					gr->get_hoehe() >= welt.get_snowline()));
		}
	}
	for(const content_t c : { bare, trees, stone_and_trees, a_tree, a_stone }) {
		EXPECT_GT(seen[c][0], 10u) << "content " << (int)c;
		EXPECT_EQ(seen[c][1], 0u) << "content " << (int)c;
	}
	for(const content_t c : { stone_and_a_due_tree, a_due_tree_among_trees, a_due_tree }) {
		EXPECT_EQ(seen[c][0], 0u) << "content " << (int)c;
		EXPECT_GT(seen[c][1], 10u) << "content " << (int)c;
	}
	table.set_enabled(true);
}


TEST_F(SeasonSquares, ALearntTreePassesByItsAgeAndTheSeasonItKeeps)
{
	// A tree passes while it neither sows nor dies now and keeps the look's
	// season as its own; its square is then due in the month it sows or
	// dies. Each case stands alone on a square (a list of one slot) and
	// behind a young tree (a list of several slots).
	struct case_t
	{
		const char *what;
		sint32 age;
		// The months until it sows or dies; 0: its square is walked.
		uint32 months;
		enum { own, another, following } season;
	};
	const case_t cases[] = {
		{ "just born", 0, 512, case_t::own },
		{ "a month before sowing", 511, 1, case_t::own },
		{ "sowing now", 512, 0, case_t::own },
		{ "in its last month of sowing", 515, 0, case_t::own },
		{ "just past sowing", 516, 188, case_t::own },
		{ "a month before dying", 703, 1, case_t::own },
		{ "dying now", 704, 0, case_t::own },
		{ "past dying", 705, 0, case_t::own },
		{ "long past dying", 4000, 0, case_t::own },
		{ "showing another season", 100, 0, case_t::another },
		{ "following a block already", 100, 0, case_t::following },
	};
	constexpr uint32 kinds = sizeof(cases) / sizeof(cases[0]);
	season_squares_t &table = season_squares_t::the_table();
	table.set_enabled(true);
	const std::unique_ptr<test_world_t> world = low_season_world(37, 11);
	test_world_t &w = *world;
	karte_t &welt = w.world();
	intr_disable();
	const uint32 month = welt.get_current_month();
	// Two squares of each case in turn, then a bare one; the cases come
	// alone in one round, behind a young tree in the next.
	const auto case_at = [&](uint32 i) -> const case_t * { return i % 3 == 2 ? nullptr : &cases[i / 3 % kinds]; };
	const auto behind = [](uint32 i) { return i / 3 / kinds % 2 == 1; };
	for(uint32 i = 0; i < 37 * 11; i++) {
		const case_t *c = case_at(i);
		if(c == nullptr) {
			continue;
		}
		grund_t *gr = w.surface(koord((sint16)(i % 37), (sint16)(i / 37)));
		if(behind(i)) {
			gr->obj_add(new baum_t(gr->get_pos(), 0, 10, 0));
		}
		baum_t *tree = new baum_t(gr->get_pos(), 0, c->age, 0);
		gr->obj_add(tree);
		// The learning's months are the tree's own: a change to when a tree
		// sows or dies must change the learning's cases too.
		if(c->season == case_t::own) {
			ASSERT_EQ(tree->months_to_sowing_or_dying((uint16)month), c->months) << c->what;
		}
		if(c->season == case_t::another) {
			tree->show_season((uint8)((tree->get_season() + 1) % 4));
		}
		else if(c->season == case_t::following) {
			tree->follow_block();
		}
	}
	table.learn(&welt);
	uint32 seen[kinds][2] = {};
	for(uint32 i = 0; i < 37 * 11; i++) {
		const case_t *c = case_at(i);
		if(c == nullptr) {
			continue;
		}
		SCOPED_TRACE(testing::Message() << c->what << (behind(i) ? " behind a young tree" : " alone") << ", square " << i);
		seen[c - cases][behind(i)]++;
		const bool walked = (table.block(i >> season_squares_t::block_shift).walk >> (i & (season_squares_t::block_size - 1))) & 1;
		EXPECT_EQ(walked, c->months == 0);
		if(c->months != 0) {
			// The young tree in front is due in 502 months.
			const uint32 due = month + (behind(i) && c->months > 502 ? 502 : c->months);
			EXPECT_EQ(table[i].due, due);
			EXPECT_EQ(table.block_dues(i >> season_squares_t::block_shift)[i & (season_squares_t::block_size - 1)], due);
			EXPECT_EQ(table[i].trees, behind(i) ? 2 : 1);
		}
	}
	for(uint32 c = 0; c < kinds; c++) {
		EXPECT_GT(seen[c][0], 0u) << cases[c].what;
		EXPECT_GT(seen[c][1], 0u) << cases[c].what;
	}
	table.set_enabled(true);
}


TEST_F(SeasonSquares, ALoadedBlockIsDueWithItsEarliestSquareAndKeepsNothingOfTheMapBefore)
{
	// A load learns into the table the load before left, sized but not
	// cleared: every entry must be written whole, whatever the square held
	// on the map before (a road there), and each block's due month is the
	// earliest of its passable squares' wherever in the block that square
	// lies. Each block of the second map has its earliest tree on another
	// of its 32 places, squares walked for a tree sowing now beside it, and
	// ends with blocks of bare squares and of squares walked only.
	const way_desc_t *road = ready_road_and_table();
	ASSERT_NE(road, nullptr);
	season_squares_t &table = season_squares_t::the_table();
	constexpr sint16 width = 64, height = 18;
	constexpr uint32 blocks = (uint32)width * height / season_squares_t::block_size;
	temp_dir_t dir;
	const std::string roads_path = dir.file("roads.sve"), trees_path = dir.file("trees.sve");
	uint32 month = 0;
	{
		// The first map: roads along every other row, shown and in snow or
		// not by their height, trees beside them.
		const std::unique_ptr<test_world_t> world = low_season_world(width, height);
		karte_t &welt = world->world();
		intr_disable();
		for(sint16 y = 0; y < height; y++) {
			for(sint16 x = 0; x < width; x++) {
				grund_t *gr = world->surface(koord(x, y));
				if(y % 2 == 0) {
					weg_t *way = weg_t::alloc(road_wt);
					way->set_desc(road);
					gr->neuen_weg_bauen(way, ribi_t::east | ribi_t::west, nullptr);
				}
				else {
					gr->obj_add(new baum_t(gr->get_pos(), 0, 50, 0));
				}
				gr->calc_image();
			}
		}
		ASSERT_TRUE(welt.save(roads_path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	}
	karte_t::world = nullptr;
	// The second map's trees: the months until each square's earliest
	// tree sows (0: a tree sowing now has the square walked; ~0: bare).
	constexpr uint32 bare = 0xFFFFFFFFu;
	const auto months_at = [&](uint32 i) -> uint32 {
		const uint32 b = i / season_squares_t::block_size, place = i % season_squares_t::block_size;
		if(b == blocks - 2) {
			return bare;
		}
		if(b == blocks - 1) {
			return 0;
		}
		if(place == b % season_squares_t::block_size) {
			return 10 + b;
		}
		if(place == (b + 5) % season_squares_t::block_size || place == (b + 17) % season_squares_t::block_size) {
			return 0;
		}
		return place % 3 == 0 ? bare : 100 + (place * 7 + b) % 300;
	};
	{
		const std::unique_ptr<test_world_t> world = low_season_world(width, height);
		karte_t &welt = world->world();
		intr_disable();
		month = welt.get_current_month();
		for(uint32 i = 0; i < blocks * season_squares_t::block_size; i++) {
			grund_t *gr = world->surface(koord((sint16)(i % width), (sint16)(i / width)));
			const uint32 months = months_at(i);
			if(months != bare) {
				// Sows in the given month (a tree at 512 sows now).
				gr->obj_add(new baum_t(gr->get_pos(), 0, (sint32)(baum_t::SOWING_AGE - months), 0));
				gr->obj_add(new baum_t(gr->get_pos(), 0, 5, 0));
			}
		}
		ASSERT_TRUE(welt.save(trees_path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	}
	karte_t::world = nullptr;
	const std::unique_ptr<test_world_t> world = low_season_world(width, height);
	karte_t &welt = world->world();
	ASSERT_TRUE(welt.load(roads_path.c_str()));
	intr_disable();
	// The roads' squares passed with their ways.
	ASSERT_EQ(table[0].ways, 1u);
	ASSERT_TRUE(table[0].ways_shown);
	ASSERT_TRUE(welt.load(trees_path.c_str()));
	intr_disable();
	ASSERT_EQ(welt.get_current_month(), month);
	std::vector<season_squares_t::square_t> loaded(blocks * season_squares_t::block_size);
	std::vector<season_squares_t::block_t> loaded_blocks(blocks);
	for(uint32 b = 0; b < blocks; b++) {
		SCOPED_TRACE(testing::Message() << "block " << b);
		const season_squares_t::block_t &blk = table.block(b);
		uint32 least = bare;
		for(uint32 place = 0; place < season_squares_t::block_size; place++) {
			const uint32 i = b * season_squares_t::block_size + place;
			const season_squares_t::square_t &sq = table[i];
			const bool walked = (blk.walk >> place) & 1;
			EXPECT_EQ(walked, months_at(i) == 0) << "place " << place;
			const uint32 due = walked || months_at(i) == bare ? bare : month + months_at(i);
			EXPECT_EQ(table.block_dues(b)[place], due) << "place " << place;
			if(!walked) {
				EXPECT_EQ(sq.due, due) << "place " << place;
			}
			EXPECT_EQ(sq.ways, 0u) << "place " << place;
			EXPECT_FALSE(sq.ways_shown) << "place " << place;
			EXPECT_FALSE(sq.ways_snowy) << "place " << place;
			EXPECT_FALSE(sq.building) << "place " << place;
			EXPECT_EQ(sq.kind, season_squares_t::ground_plain) << "place " << place;
			least = !walked && sq.due < least ? sq.due : least;
			loaded[i] = sq;
		}
		EXPECT_EQ(blk.due, least);
		EXPECT_EQ(blk.due, b < blocks - 2 ? month + 10 + b : bare);
		loaded_blocks[b] = blk;
	}
	// A learning from nothing known finds the same, field by field.
	table.learn(&welt);
	for(uint32 i = 0; i < blocks * season_squares_t::block_size; i++) {
		SCOPED_TRACE(testing::Message() << "square " << i);
		EXPECT_TRUE(same_entry(table[i], loaded[i]));
	}
	for(uint32 b = 0; b < blocks; b++) {
		EXPECT_EQ(table.block(b).walk, loaded_blocks[b].walk) << "block " << b;
		EXPECT_EQ(table.block(b).due, loaded_blocks[b].due) << "block " << b;
	}
	table.set_enabled(true);
}


TEST_F(SeasonSquares, LoadsOfMapsOfOtherSizesLearnWhatALearningFromNothingFinds)
{
	// One table through loads of maps larger, smaller and larger again
	// (buffers readied for a larger map and taken, or a smaller map in the
	// larger buffers), maps whose last block ends short, of few rows or
	// few columns, and a load that fails while its squares are read (after
	// the buffers were readied, before the learning). Each loaded table is
	// the one a learning from nothing known gives, field by field.
	const way_desc_t *road = ready_road_and_table();
	ASSERT_NE(road, nullptr);
	season_squares_t &table = season_squares_t::the_table();
	temp_dir_t dir;
	struct map_t
	{
		sint16 width, height;
		std::string path;
	};
	std::vector<map_t> maps = { { 64, 18, "" }, { 100, 41, "" }, { 7, 5, "" }, { 3, 70, "" }, { 130, 2, "" } };
	for(map_t &m : maps) {
		m.path = dir.file("map" + std::to_string(m.width) + "x" + std::to_string(m.height) + ".sve");
		const std::unique_ptr<test_world_t> world = low_season_world(m.width, m.height);
		karte_t &welt = world->world();
		intr_disable();
		for(sint16 y = 0; y < m.height; y++) {
			for(sint16 x = 0; x < m.width; x++) {
				grund_t *gr = world->surface(koord(x, y));
				const uint32 i = (uint32)x * 7 + (uint32)y * 13 + (uint32)m.width;
				if(i % 11 == 3) {
					weg_t *way = weg_t::alloc(road_wt);
					way->set_desc(road);
					gr->neuen_weg_bauen(way, ribi_t::east | ribi_t::west, nullptr);
				}
				if(i % 5 != 0) {
					gr->obj_add(new baum_t(gr->get_pos(), 0, (sint32)(i * 37 % 700), 0));
				}
				if(i % 4 == 1) {
					gr->obj_add(new baum_t(gr->get_pos(), 0, (sint32)(i % 300), 0));
				}
				if(i % 9 == 2) {
					// Sows now: the square is walked.
					gr->obj_add(new baum_t(gr->get_pos(), 0, (sint32)baum_t::SOWING_AGE, 0));
				}
				gr->calc_image();
			}
		}
		ASSERT_TRUE(welt.save(m.path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	}
	karte_t::world = nullptr;
	// The largest map's file cut short within its squares.
	const std::string cut = dir.file("cut.sve");
	{
		std::ifstream in(maps[1].path, std::ios::binary);
		const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		ASSERT_GT(bytes.size(), 4000u);
		std::ofstream(cut, std::ios::binary).write(bytes.data(), (std::streamsize)(bytes.size() * 2 / 3));
	}
	const std::unique_ptr<test_world_t> world = low_season_world(64, 18);
	karte_t &welt = world->world();
	const struct
	{
		const char *path;
		bool loads;
	} loads[] = { { maps[0].path.c_str(), true }, { maps[1].path.c_str(), true }, { maps[2].path.c_str(), true },
		{ cut.c_str(), false }, { maps[3].path.c_str(), true }, { cut.c_str(), false }, { maps[1].path.c_str(), true },
		{ maps[4].path.c_str(), true }, { maps[0].path.c_str(), true } };
	for(const auto &l : loads) {
		SCOPED_TRACE(l.path);
		EXPECT_EQ(welt.load(l.path), l.loads);
		intr_disable();
		if(!l.loads) {
			continue;
		}
		const koord size = welt.get_size();
		const uint32 n = (uint32)size.x * (uint32)size.y;
		const uint32 blocks = (n + season_squares_t::block_size - 1) / season_squares_t::block_size;
		std::vector<season_squares_t::square_t> loaded(n);
		std::vector<season_squares_t::block_t> loaded_blocks(blocks);
		std::vector<uint32> loaded_dues(blocks * season_squares_t::block_size);
		for(uint32 i = 0; i < n; i++) {
			loaded[i] = table[i];
		}
		for(uint32 b = 0; b < blocks; b++) {
			loaded_blocks[b] = table.block(b);
			for(uint32 p = 0; p < season_squares_t::block_size; p++) {
				loaded_dues[b * season_squares_t::block_size + p] = table.block_dues(b)[p];
			}
		}
		table.learn(&welt);
		uint32 walked = 0;
		for(uint32 i = 0; i < n; i++) {
			SCOPED_TRACE(testing::Message() << "square " << i);
			const season_squares_t::square_t &sq = table[i];
			ASSERT_TRUE(same_entry(sq, loaded[i]));
			walked += sq.ground == nullptr ? 1 : 0;
		}
		for(uint32 b = 0; b < blocks; b++) {
			SCOPED_TRACE(testing::Message() << "block " << b);
			ASSERT_EQ(table.block(b).walk, loaded_blocks[b].walk);
			ASSERT_EQ(table.block(b).due, loaded_blocks[b].due);
			ASSERT_EQ(table.block(b).line_lo, loaded_blocks[b].line_lo);
			ASSERT_EQ(table.block(b).line_hi, loaded_blocks[b].line_hi);
			for(uint32 p = 0; p < season_squares_t::block_size; p++) {
				ASSERT_EQ(table.block_dues(b)[p], loaded_dues[b * season_squares_t::block_size + p]) << "place " << p;
			}
		}
		// Squares walked and squares passed, ways among them.
		EXPECT_GT(walked, 0u);
		EXPECT_LT(walked, n);
	}
	table.set_enabled(true);
}

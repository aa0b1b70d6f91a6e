// The minimap component: height and severity colours, the zoom limits, the
// transforms between squares and pixels, the painting of one square and
// when the colour buffer is recomputed.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <memory>
#include <string>
#include <vector>

#include "bauer/fabrikbauer.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "kelversion.h"
#include "support/tempdir.h"
#include "dataobj/settings.h"
#include "gui/components/reliefkarte.h"
#include "kelevent.h"
#include "kelfab.h"
#include "kelhalt.h"
#include "support/frame_check.h"
#include "kelworld.h"
#include "obj/gebaeude.h"
#include "support/factory_paks.h"
#include "support/map_objects.h"
#include "support/test_world.h"
#include "utils/palette.h"
#include "../gui_picture_fixture.h"

namespace {

// Small worlds are built here and the shared map component is driven over them, with the pixels of
// its colour buffer compared against entries of the day palette. The fixture owns the world and
// borrows the component, so make_world() fetches the pointer again and brings zoom, projection and
// mode back to a fixed start. Pixel tests first paint the whole map with show_all(), then change a
// square in the world and repaint it with calc_map_pixel(). Mode and visibility are static and
// outlive a test, so whatever changes them has to put them back.
system_color_t pal(int i)
{
	return specialcolormap_all_day[i];
}

class ReliefkarteTest : public gui_picture_test_t
{
protected:
	std::unique_ptr<test_world_t> w;
	reliefkarte_t *karte = nullptr;

	void make_world(sint16 x, sint16 y)
	{
		// The pointer is cleared before the old world goes, so a failure while building the new
		// one leaves TearDown() a null pointer to test instead of a stale one.
		karte = nullptr;
		w.reset();
		w = std::make_unique<test_world_t>(x, y);
		// Fixes the upper end of the height scale: with 32, a square 32 levels above the reference
		// reaches the last land colour, 224, which the height test relies on.
		w->world().get_settings().set_world_maximum_height(32);
		karte = reliefkarte_t::get_karte();
		// Zooming out to the limit first gives a known start whatever an earlier test left. The
		// second loop then steps back in until both factors are 1; its argument picks the
		// direction, inwards while zoom_out is above 1.
		while(karte->change_zoom_factor(false)) {
		}
		while(karte->get_zoom_out() > 1 || karte->get_zoom_in() > 1) {
			karte->change_zoom_factor(karte->get_zoom_out() > 1);
		}
		karte->isometric = false;
		karte->set_mode(reliefkarte_t::MAP_TOWNS);
		karte->init();
	}

	void SetUp() override
	{
		gui_picture_test_t::SetUp();
		make_world(16, 16);
	}
	void TearDown() override
	{
		// The component is reset while the world still exists, hence before w.reset(). It is null
		// here if SetUp() failed before make_world() fetched it.
		if(karte) {
			karte->isometric = false;
			karte->init();
		}
		w.reset();
		reliefkarte_t::mode = reliefkarte_t::last_mode = reliefkarte_t::MAP_TOWNS;
		gui_picture_test_t::TearDown();
	}

	// The whole map into the buffer.
	void show_all()
	{
		// With no offset and the full map size as the wanted area, a flat map at zoom 1 has square
		// (x, y) at buffer pixel (x, y), which is what pixel() counts on.
		karte->wanted_offset = scr_coord(0, 0);
		karte->wanted_size = karte->get_size();
		karte->calc_map();
	}
	system_color_t pixel(sint16 x, sint16 y) const { return karte->get_colour_buffer()->at((uint32)x, (uint32)y); }
};


TEST_F(ReliefkarteTest, HeightColoursAgainstTheMaximumHeight)
{
	// d is the height above the reference level 5, so -10 asks for height -5. The 40 row goes past
	// the maximum of 32 and must stay on the last colour.
	const struct { sint16 d; int palette; } cases[] = {
		{ -10, 97 }, { 0, 23 }, { 1, 160 }, { 32, 224 }, { 40, 224 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.d);
		EXPECT_EQ(reliefkarte_t::calc_hoehe_farbe((sint16)(5 + c.d), 5), pal(c.palette));
	}
}


TEST_F(ReliefkarteTest, SeverityColours)
{
	// A maximum of 0 leaves nothing to divide by, and the logarithm of a maximum of 1 is 0; both
	// must fall back to the lowest colour. Amount equal to maximum gives the top colour, 132, and
	// 4 of 9 lands in between.
	EXPECT_EQ(reliefkarte_t::calc_severity_color(7, 0), pal(106));
	EXPECT_EQ(reliefkarte_t::calc_severity_color_log(7, 1), pal(106));
	EXPECT_EQ(reliefkarte_t::calc_severity_color_log(1000, 1000), pal(132));
	EXPECT_EQ(reliefkarte_t::calc_severity_color(9, 9), pal(132));
	EXPECT_EQ(reliefkarte_t::calc_severity_color(4, 9), pal(29));
	// amounts whose scaled value leaves 32 bits stay on the scale
	EXPECT_EQ(reliefkarte_t::calc_severity_color_log(2000000000, 2000000000), pal(132));
	// Zero has no logarithm, so it needs its own path to the lowest colour.
	EXPECT_EQ(reliefkarte_t::calc_severity_color_log(0, 100), pal(106));
}


TEST_F(ReliefkarteTest, ZoomLimitsFollowTheLongerSide)
{
	// The limits keep side times zoom below 16384: 1023 * 16 = 16368 fits, 1024 * 16 = 16384 does
	// not, so 1024 stops at 15. In the same way 4096 * 3 = 12288 fits and 4096 * 4 does not.
	const struct { sint16 side; sint16 top_zoom; } cases[] = {
		{ 1023, 16 }, { 1024, 15 }, { 2048, 7 }, { 4096, 3 }, { 8192, 1 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.side);
		// A world one square high keeps the large sides cheap to build and leaves the longer side
		// alone to decide the limit.
		make_world(c.side, 1);
		while(karte->change_zoom_factor(true)) {
		}
		EXPECT_EQ(karte->get_zoom_in(), c.top_zoom);
		EXPECT_EQ(karte->get_zoom_out(), 1);
		while(karte->change_zoom_factor(false)) {
		}
		// The outward limit is 16 for all the sides listed, unlike the inward one.
		EXPECT_EQ(karte->get_zoom_out(), 16);
		EXPECT_EQ(karte->get_zoom_in(), 1);
	}
}


TEST_F(ReliefkarteTest, SquaresAndPixelsRoundTripFlatAndIsometric)
{
	for(bool iso : { false, true }) {
		for(int zoom = 1; zoom <= 3; zoom++) {
			SCOPED_TRACE(testing::Message() << "iso " << iso << " zoom " << zoom);
			make_world(16, 16);
			karte->isometric = iso;
			// Zoom starts at 1, so zoom 3 takes two steps.
			for(int i = 1; i < zoom; i++) {
				karte->change_zoom_factor(true);
			}
			// isometric rows hold two half rows of squares: squares whose
			// coordinate sum is odd share their row with the even ones
			for(const koord k : { koord(0, 0), koord(3, 5), koord(14, 0), koord(0, 14), koord(15, 15), koord(7, 9) }) {
				// isometric: the middle of the square's diamond, whose left end
				// the transform gives
				const scr_coord p = karte->karte_to_screen(k) + scr_coord(iso ? karte->get_zoom_in() : 0, 0);
				EXPECT_EQ(karte->screen_to_karte(p), k) << k.x << "," << k.y;
			}
		}
	}
}


TEST_F(ReliefkarteTest, IsometricSquaresAreFlatDiamonds)
{
	// Pixels of one square per buffer row, from top to bottom. At zoom 3 the diamond is 3 + 6 + 3
	// = 12 pixels, at zoom 5 it is 3 + 7 + 10 + 7 + 3 = 30.
	const struct { int zoom; std::vector<int> rows; } cases[] = {
		{ 1, { 2 } }, { 3, { 3, 6, 3 } }, { 5, { 3, 7, 10, 7, 3 } },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.zoom);
		make_world(16, 16);
		karte->isometric = true;
		for(int i = 1; i < c.zoom; i++) {
			karte->change_zoom_factor(true);
		}
		// isometric was set directly, so the map size has to be computed again before show_all()
		// copies it into the wanted size.
		karte->calc_map_size();
		show_all();
		// a marker colour on one square: count its pixels row by row
		const system_color_t mark = pal(1);
		karte->set_relief_farbe(koord(8, 8), mark);
		std::vector<int> rows;
		for(uint32 y = 0; y < karte->get_colour_buffer()->get_height(); y++) {
			int n = 0;
			for(uint32 x = 0; x < karte->get_colour_buffer()->get_width(); x++) {
				n += karte->get_colour_buffer()->at(x, y) == mark;
			}
			// Rows without the mark are left out, so the result holds the diamond's rows alone,
			// wherever it lies in the buffer.
			if(n) {
				rows.push_back(n);
			}
		}
		EXPECT_EQ(rows, c.rows);
	}
}


TEST_F(ReliefkarteTest, SquareColours)
{
	show_all();
	// flat land one level above the sea
	EXPECT_EQ(pixel(2, 2), reliefkarte_t::calc_hoehe_farbe(0, -2));
	// land at the sea level keeps the first land step
	w->set_land(koord(4, 4), -2);
	karte->calc_map_pixel(koord(4, 4));
	// The height test gives 160 for one level above the reference and 23 for level with it. Land
	// level with the sea must take 160, or it would look like water.
	EXPECT_EQ(pixel(4, 4), pal(160));
	// water shows its depth
	w->set_water(koord(6, 6), 0, -3);
	karte->calc_map_pixel(koord(6, 6));
	// The expected colour is taken from the ground height against water level 0, the level handed
	// to set_water().
	EXPECT_EQ(pixel(6, 6), reliefkarte_t::calc_hoehe_farbe(w->world().lookup_hgt(koord(6, 6)), 0));
	EXPECT_NE(pixel(6, 6), pal(160));
}


TEST_F(ReliefkarteTest, AConvoysSquareIsMarkedInEveryModeButPassengerDestinations)
{
	const koord k(5, 5);
	// alone on a ground only a ship or an aircraft can be a convoy's vehicle
	test_obj_t *plane = new test_obj_t(obj_t::air_vehicle, "plane");
	plane->set_pos(w->surface(k)->get_pos());
	ASSERT_TRUE(w->surface(k)->obj_add(plane));
	// Mode 0, one combined mode and then 23 single bits. The combined mode matters: passenger
	// destinations together with towns still shows the convoy.
	std::vector<uint32> modes = { 0, reliefkarte_t::MAP_PAXDEST | reliefkarte_t::MAP_TOWNS };
	for(int bit = 0; bit < 23; bit++) {
		modes.push_back(1u << bit);
	}
	for(uint32 mode : modes) {
		SCOPED_TRACE(mode);
		karte->init();
		karte->set_mode(mode);
		show_all();
		karte->calc_map_pixel(k);
		// An exact comparison, not a bit test, because the mark is missing just when MAP_PAXDEST
		// is the whole mode.
		if(mode == reliefkarte_t::MAP_PAXDEST) {
			EXPECT_EQ(pixel(k.x, k.y), reliefkarte_t::calc_relief_farbe(w->surface(k)));
		}
		else {
			EXPECT_EQ(pixel(k.x, k.y), pal(171));
		}
	}
	delete plane;
}


TEST_F(ReliefkarteTest, TwoTreesMakeAForest)
{
	karte->set_mode(reliefkarte_t::MAP_FOREST);
	show_all();
	const koord k(7, 2);
	// Taken before the first tree is planted, as the colour a single tree must leave unchanged.
	const system_color_t relief = pixel(k.x, k.y);
	std::vector<test_obj_t *> trees;
	// Indexed by the trees already there less one; -1 stands for the relief colour. One tree keeps
	// the relief, the second turns the square to 140.
	const int want[] = { -1, 140 };
	for(int n = 0; n < 2; n++) {
		SCOPED_TRACE(n + 1);
		trees.push_back(new test_obj_t(obj_t::baum, "tree"));
		trees.back()->set_pos(w->surface(k)->get_pos());
		ASSERT_TRUE(w->surface(k)->obj_add(trees.back()));
		karte->calc_map_pixel(k);
		EXPECT_EQ(pixel(k.x, k.y), want[n] < 0 ? relief : pal(want[n]));
	}
	for(test_obj_t *t : trees) {
		delete t;
	}
}


TEST_F(ReliefkarteTest, AnOilRigShowsItsFactorysColourOnTheWater)
{
	temp_dir_t dir;
	pak_test_folder_t folder(dir);
	// Cleared before loading and again at the end, so the rig neither meets descriptors of other
	// tests nor stays registered for them.
	reset_factory_registries();
	pak_factory_t rig;
	rig.placement = 1;  // water
	rig.map_colour = 77;
	load_factory_pak(dir, { factory_pak_node("OilRig", rig, {}, {}) });
	const factory_desc_t *desc = factory_builder_t::get_desc("OilRig");
	ASSERT_NE(desc, nullptr);

	// The second water square has no factory and serves as the control: it must keep its depth
	// colour.
	const koord k(6, 6), empty(8, 6);
	w->set_water(k, 0, -3);
	w->set_water(empty, 0, -3);
	{
		// The inner block ends the factory's life before the registries holding its descriptor are
		// reset.
		fabrik_t fab(w->surface(k)->get_pos(), nullptr, desc);
		gebaeude_t *gb = new gebaeude_t(w->surface(k)->get_pos(), nullptr, nullptr);
		gb->set_fab(&fab);
		ASSERT_TRUE(w->surface(k)->obj_add(gb));
		show_all();
		EXPECT_EQ(pixel(k.x, k.y), pal(77));
		EXPECT_EQ(pixel(empty.x, empty.y), reliefkarte_t::calc_hoehe_farbe(w->world().lookup_hgt(empty), 0));
		// The building is detached from the factory and deleted while fab is still alive, as fab
		// belongs to this block and not to the building.
		gb->set_fab(nullptr);
		delete gb;
	}
	reset_factory_registries();
}


TEST_F(ReliefkarteTest, AStopsNameShowsTwoSquaresAwayButNotThree)
{
	const koord at(3, 3);
	halthandle_t stop = haltestelle_t::create(at, w->world().get_player(0));
	ASSERT_TRUE(stop->add_grund(w->surface(at), false));
	stop->set_name("Quay");
	karte->set_mode(reliefkarte_t::MAP_STATUS);
	karte->wanted_offset = scr_coord(0, 0);
	karte->wanted_size = scr_size(200, 200);
	// the name box lies right of and below the stop
	const auto drawn_with_mouse_at = [&](koord k) {
		event_t ev;
		ev.ev_class = EV_MOVE;
		const scr_coord p = karte->karte_to_screen(k);
		ev.mx = p.x;
		ev.my = p.y;
		karte->infowin_event(&ev);
		// Confirms that the pixel position led back to the intended square, so a missing name
		// cannot come from a misplaced mouse.
		EXPECT_EQ(karte->get_hover_tile(), k);
		// Wipes the previous picture; a name box left over from the last call would otherwise
		// count as drawn.
		fb_clear(pal(0));
		karte->draw(scr_coord(0, 0));
		// '.' for the dark fill beside the map, '?' for the box and the map
		return fb_picture(at.x + 10, 0, 60, 30, pal(240), {});
	};
	// The mouse is far from the stop here, giving the picture without a name. Distance is the sum
	// of both axes: (4, 4) is 1 + 1 = 2 away and shows the name, (5, 4) is 2 + 1 = 3 away and does
	// not, although neither axis differs by more than 2.
	const std::string none = drawn_with_mouse_at(koord(12, 12));
	EXPECT_NE(drawn_with_mouse_at(koord(5, 3)), none);
	EXPECT_NE(drawn_with_mouse_at(koord(4, 4)), none);
	EXPECT_EQ(drawn_with_mouse_at(koord(6, 3)), none);
	EXPECT_EQ(drawn_with_mouse_at(koord(5, 4)), none);
	haltestelle_t::destroy(stop);
}


TEST_F(ReliefkarteTest, NothingIsPaintedWhileHidden)
{
	show_all();
	const system_color_t before = pixel(3, 3);
	w->set_water(koord(3, 3), 0, -3);
	reliefkarte_t::is_visible = false;
	karte->calc_map_pixel(koord(3, 3));
	EXPECT_EQ(pixel(3, 3), before);
	// The flag is static, so it has to be true again before the next test paints.
	reliefkarte_t::is_visible = true;
	karte->calc_map_pixel(koord(3, 3));
	EXPECT_NE(pixel(3, 3), before);
	// squares off the map are ignored
	karte->calc_map_pixel(koord(-1, 3));
	karte->calc_map_pixel(koord(16, 16));
}


TEST_F(ReliefkarteTest, TheFirstSquareOfARelativeScaleRecomputesOnce)
{
	for(uint32 mode : { (uint32)reliefkarte_t::MAP_FREIGHT, (uint32)reliefkarte_t::MAP_TRAFFIC,
	                    (uint32)reliefkarte_t::MAP_BUILDINGS }) {
		SCOPED_TRACE(mode);
		karte->init();
		karte->set_mode(mode);
		const uint32 before = karte->get_calc_map_count();
		show_all();
		// show_all() asks for one computation but the count rises by two: the first square moves
		// the maximum of the scale, so colours have to be worked out again. The single pixel
		// afterwards finds the scale settled and adds none.
		EXPECT_EQ(karte->get_calc_map_count(), before + 2);
		karte->calc_map_pixel(koord(1, 1));
		EXPECT_EQ(karte->get_calc_map_count(), before + 2);
	}
}


TEST_F(ReliefkarteTest, DepotColoursCoverEveryDepotKind)
{
	// The colours are palette indices, not system colours. Maglev and narrow gauge share 134.
	const struct { obj_t::typ typ; uint8 colour; } cases[] = {
		{ obj_t::bahndepot, 155 }, { obj_t::strassendepot, 171 }, { obj_t::schiffdepot, 131 },
		{ obj_t::airdepot, 76 }, { obj_t::monoraildepot, 128 }, { obj_t::tramdepot, 153 },
		{ obj_t::maglevdepot, 134 }, { obj_t::narrowgaugedepot, 134 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(reliefkarte_t::depot_color(c.typ), c.colour) << c.typ;
	}
}


TEST_F(ReliefkarteTest, ADamagedZoomRecordStaysInRange)
{
	// zoom_out 0 would divide by zero; both above 1 would break the scale
	const struct { sint16 out, in, want_out, want_in; } cases[] = {
		{ 0, 0, 1, 1 }, { 3, 4, 1, 4 }, { 100, 1, 16, 1 }, { 1, -5, 1, 1 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.out << ":" << c.in);
		temp_dir_t dir;
		const std::string file = dir.path() + "/zoom.sve";
		{
			// The record is just two shorts, zoom_out before zoom_in, the order in which rdwr()
			// takes them back. The saver is closed and gone before the file is opened for reading.
			loadsave_t save;
			ASSERT_TRUE(save.wr_open(file.c_str(), loadsave_t::binary, "pak", KEL_SAVEGAME_VER_STR));
			// rdwr_short() takes a reference it may write to, so the constant row is copied first.
			sint16 o = c.out, i = c.in;
			save.rdwr_short(o);
			save.rdwr_short(i);
			save.close();
		}
		loadsave_t load;
		ASSERT_TRUE(load.rd_open(file.c_str()));
		karte->rdwr(&load);
		EXPECT_EQ(karte->get_zoom_out(), c.want_out);
		EXPECT_EQ(karte->get_zoom_in(), c.want_in);
	}
}

} // namespace

#endif

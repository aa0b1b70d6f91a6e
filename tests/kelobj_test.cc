/*
 * Checks the base class of map objects: its flags, owner, offsets and position, its saved record,
 * its drawing, and above all what its destructor does. A deleted object has to leave the list of
 * the ground it lies on, so these tests put objects on real grounds, delete them and then look at
 * the list and the captured log. One fixture supplies a bare world, one records draw calls, and
 * one adds a window to see which squares a deletion reports. Objects that were never put in a list
 * are flagged not_on_map or have no usable position.
 */
#include "kelobj.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kelplan.h"
#include "kelseason.h"
#include "kelworld.h"
#include "boden/boden.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "display/kelgraph_colors.h"
#include "display/kelgraph_images.h"
#include "display/viewport.h"
#include "player/kelplay.h"
#include "support/display_fixture.h"
#include "support/frame_check.h"
#include "support/log_capture.h"
#include "support/map_objects.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/cbuffer.h"

namespace {

// A small world with one flat surface ground per tile.
class MapObjectWorldTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		saved_x = env_t::default_settings.get_size_x();
		saved_y = env_t::default_settings.get_size_y();
		saved_cities = env_t::default_settings.get_city_count();
		env_t::default_settings.set_city_count(0);
		// Width and height differ, so mixing up x and y gives a wrong or missing square instead of
		// passing unnoticed. The settings are global and are restored in TearDown.
		env_t::default_settings.set_size(4, 6);
		world = new karte_t();
		world->init_tiles();
		for(sint16 y = 0; y < 6; y++) {
			for(sint16 x = 0; x < 4; x++) {
				world->access(koord(x, y))->kartenboden_setzen(new boden_t(koord3d(x, y, 0)));
			}
		}
	}

	void TearDown() override
	{
		delete world;
		env_t::default_settings.set_size(saved_x, saved_y);
		env_t::default_settings.set_city_count(saved_cities);
	}

	grund_t *ground(sint16 x, sint16 y) { return world->access(koord(x, y))->get_kartenboden(); }

	karte_t *world = nullptr;
	sint32 saved_x = 0, saved_y = 0, saved_cities = 0;
};


// Records what objects draw instead of drawing it, at a tile width of 64.
class MapObjectDrawTest : public ::testing::Test
{
protected:
	// The switch is static and shared by all objects, so it must not stay on for later tests.
	void TearDown() override { obj_t::show_owner = false; }

	draw_recorder_t recorder;
	std::vector<draw_call_t> &calls = draw_recorder_t::calls;
};

// Bits set above the colour value in the blended draws, recorded as 'b', for owner and highlight
// colours.
const uint32 BLEND = 0x680000;

} // namespace


TEST(MapObjectTest, NewObjectDefaults)
{
	test_obj_t o(obj_t::baum, "tree");
	EXPECT_EQ(o.get_pos(), koord3d::invalid);
	EXPECT_EQ(o.get_owner_nr(), PLAYER_UNOWNED);
	EXPECT_TRUE(o.get_flag(obj_t::dirty));
	EXPECT_FALSE(o.get_flag(obj_t::not_on_map) || o.get_flag(obj_t::is_vehicle) || o.get_flag(obj_t::highlight));
	// The qualified call bypasses virtual dispatch and so reaches the base class's own name, not
	// the "tree" given above.
	EXPECT_STREQ(static_cast<obj_t &>(o).obj_t::get_name(), "Ding");

	o.clear_flag(obj_t::dirty);
	// Setting the position it already has must not mark the object dirty; only a real change does.
	o.set_pos(koord3d::invalid);
	EXPECT_FALSE(o.get_flag(obj_t::dirty));
	o.set_pos(koord3d(1, 2, 3));
	EXPECT_TRUE(o.get_flag(obj_t::dirty));

	// Owner and flags share a byte without disturbing each other.
	o.set_flag(obj_t::highlight);
	// 14 is binary 1110, so writing it changes several owner bits while the neighbouring highlight
	// bit has to stay set.
	o.set_owner_nr(14);
	EXPECT_EQ(o.get_owner_nr(), 14);
	EXPECT_TRUE(o.get_flag(obj_t::highlight));
	o.set_owner_nr(PLAYER_UNOWNED);
	EXPECT_TRUE(o.get_flag(obj_t::highlight) && o.get_flag(obj_t::dirty));

	test_vehicle_t v(obj_t::road_vehicle, "bus");
	EXPECT_TRUE(v.get_flag(obj_t::is_vehicle));
	EXPECT_EQ(v.get_disp_lane(), 2);
}


// A quarter turn moves the offsets of an object off the tile's centre line.
TEST(MapObjectTest, RotationOfOffsets)
{
	// For x other than 0 the new pair is (-2 * y, x / 2): (16,-10) gives (20,8). The halving
	// rounds toward zero, so -7 gives -3 and 1 gives 0. With x = 0 the pair is left alone; the
	// formula would turn (0,8) into (-16,0).
	const struct { sint8 x, y, x_after, y_after; } cases[] = {
		{ 0, 8, 0, 8 },
		{ 8, 4, -8, 4 },
		{ -7, 3, -6, -3 },
		{ 16, -10, 20, 8 },
		{ 1, 0, 0, 0 },
	};
	for(const auto &c : cases) {
		test_obj_t o(obj_t::baum, "tree", invalid_wt, c.x, c.y);
		o.rotate90();
		EXPECT_EQ(o.get_xoff(), c.x_after) << (int)c.x << "," << (int)c.y;
		EXPECT_EQ(o.get_yoff(), c.y_after) << (int)c.x << "," << (int)c.y;
	}
}


TEST_F(MapObjectWorldTest, RotationTurnsThePosition)
{
	test_obj_t o(obj_t::baum, "tree", invalid_wt, 8, 4);
	// The object is in no ground's list, yet its position names a square of the map. The flag
	// keeps the destructor from searching for it there.
	o.set_flag(obj_t::not_on_map);
	o.set_pos(koord3d(1, 2, 3));
	o.rotate90();
	// The height is 6, so (1,2) becomes (6 - 1 - 2, 1) = (3,1); z stays 3.
	EXPECT_EQ(o.get_pos(), koord3d(3, 1, 3));  // (y size - 1 - y, x)
	EXPECT_EQ(o.get_xoff(), -8);
}


TEST_F(MapObjectWorldTest, OwnerLineAndRemovalRule)
{
	ASSERT_EQ(world->init_new_player(3, 1), nullptr);
	player_t *company = world->get_player(3);
	company->set_name("Big Haulage   \n");
	player_t *other = world->get_player(0);
	player_t *public_service = world->get_public_player();

	const struct { uint8 owner; const char *line; } lines[] = {
		{ PLAYER_UNOWNED, "Kein Besitzer\n\n" },
		{ 1, "Eigenbesitz\n\n" },
		{ 3, "Big Haulage\n\n" },
		{ 7, "" },  // an empty slot
	};
	for(const auto &l : lines) {
		test_obj_t o(obj_t::baum, "tree");
		o.set_owner_nr(l.owner);
		cbuffer_t buf;
		o.info(buf);
		EXPECT_STREQ(buf.get_str(), l.line) << (int)l.owner;
	}

	test_obj_t mine(obj_t::baum, "tree");
	mine.set_owner(company);
	EXPECT_EQ(mine.get_owner_nr(), 3);
	EXPECT_EQ(mine.get_owner(), company);
	// A null result means removal is allowed, a text says why not. The owner and the public player
	// may remove an object, another company or no player may not. An object without owner can be
	// removed by any company, but one of the public player is refused to a company.
	EXPECT_EQ(mine.is_deletable(company), nullptr);
	EXPECT_EQ(mine.is_deletable(public_service), nullptr);
	EXPECT_STREQ(mine.is_deletable(other), "Der Besitzer erlaubt das Entfernen nicht");
	EXPECT_STREQ(mine.is_deletable(nullptr), "Der Besitzer erlaubt das Entfernen nicht");

	test_obj_t civic(obj_t::baum, "tree");
	civic.set_owner(public_service);
	EXPECT_STREQ(civic.is_deletable(company), "Der Besitzer erlaubt das Entfernen nicht");

	test_obj_t nobodys(obj_t::baum, "tree");
	nobodys.set_owner(nullptr);
	EXPECT_EQ(nobodys.get_owner(), nullptr);
	EXPECT_EQ(nobodys.is_deletable(other), nullptr);
}


// Deleting an object takes it out of its ground's list, and finds it even
// where it should not be.
TEST_F(MapObjectWorldTest, DeletingTakesTheObjectOffItsGround)
{
	log_capture_t log;
	auto *here = new test_obj_t(obj_t::baum, "tree");
	here->set_pos(koord3d(1, 1, 0));
	ground(1, 1)->obj_add(here);
	delete here;
	EXPECT_EQ(ground(1, 1)->obj_count(), 0);
	EXPECT_FALSE(log.contains("couldn't remove"));

	// On a higher ground of its square.
	grund_t *deck = new boden_t(koord3d(2, 3, 2));
	world->access(koord(2, 3))->boden_hinzufuegen(deck);
	auto *high = new test_obj_t(obj_t::baum, "tree");
	// The position names the ground at height 0 while the object is put in the list of the deck at
	// height 2. The destructor fails at the named ground, logs that, and finds the object on the
	// other ground of the square.
	high->set_pos(koord3d(2, 3, 0));
	deck->obj_add(high);
	delete high;
	EXPECT_EQ(deck->obj_count(), 0);
	EXPECT_TRUE(log.contains("couldn't remove"));
	EXPECT_EQ(log.count("but it should have been on 2,3,0"), 1);
	EXPECT_TRUE(log.contains("from 2,3,2, but it should have been on 2,3,0"));

	// On another square.
	auto *astray = new test_obj_t(obj_t::baum, "tree");
	// Here neither ground nor square matches, so the search has to reach beyond the square (0,5)
	// to find the object at (3,4).
	astray->set_pos(koord3d(0, 5, 0));
	ground(3, 4)->obj_add(astray);
	delete astray;
	EXPECT_EQ(ground(3, 4)->obj_count(), 0);
	EXPECT_TRUE(log.contains("from 3,4,0, but it should have been on 0,5,0"));
}


// Clearing a tile: a convoy vehicle leaves its ground without a search.
TEST_F(MapObjectWorldTest, ClearingATileLetsConvoyVehiclesLeave)
{
	log_capture_t log;
	deletion_log_t deletions;
	grund_t *gr = ground(2, 1);
	auto *tree = new test_obj_t(obj_t::baum, "tree");
	auto *train = new test_vehicle_t(obj_t::rail_vehicle, "train", 1);
	tree->set_pos(gr->get_pos());
	train->set_pos(gr->get_pos());
	// Entering the tile puts the train on the ground, as obj_add does for the tree. Clearing then
	// deletes the tree but only makes the train leave, so the train still exists afterwards and
	// the test has to delete it.
	train->enter_tile(gr);
	gr->obj_add(tree);
	EXPECT_TRUE(gr->obj_liste().loesche_alle(nullptr, 0));
	EXPECT_EQ(gr->obj_count(), 0);
	EXPECT_TRUE(train->left_tile);
	EXPECT_TRUE(deletions.deleted(tree));
	EXPECT_FALSE(deletions.deleted(train));
	EXPECT_FALSE(log.contains("could not be removed"));
	EXPECT_FALSE(log.contains("removed"));
	// The train still carries the position of the tile but is in no list, so without the flag its
	// destructor would search for it.
	train->set_flag(obj_t::not_on_map);
	delete train;
}


TEST_F(MapObjectWorldTest, DeletingWithoutListSearchesNothing)
{
	log_capture_t log;
	auto *flagged = new test_obj_t(obj_t::baum, "tree");
	flagged->set_pos(koord3d(1, 1, 0));
	flagged->set_flag(obj_t::not_on_map);
	delete flagged;
	auto *outside = new test_obj_t(obj_t::baum, "tree");
	// (9,9) lies outside the 4 x 6 map, and the next object keeps its invalid initial position. In
	// both cases there is no ground to look at. The check for "remove" catches any wording of a
	// failed removal.
	outside->set_pos(koord3d(9, 9, 0));
	delete outside;
	auto *unplaced = new test_obj_t(obj_t::baum, "tree");
	delete unplaced;
	EXPECT_FALSE(log.contains("remove"));
}


// The ground's own list deletes its objects when the world goes; they
// look for no list then.
TEST_F(MapObjectWorldTest, TearingDownTheWorldDeletesTheObjects)
{
	deletion_log_t deletions;
	log_capture_t log;
	for(sint16 i = 0; i < 3; i++) {
		auto *o = new test_obj_t(obj_t::baum, "tree", invalid_wt, 0, (sint8)i);
		o->set_pos(koord3d(2, 2, 0));
		ground(2, 2)->obj_add(o);
	}
	// The world goes within the test so that its effects can be checked. The pointer must then be
	// cleared, because TearDown deletes it again and only a null pointer makes that harmless.
	delete world;
	world = nullptr;
	EXPECT_EQ(deletions.count(), 3u);
	EXPECT_FALSE(log.contains("remove"));
}


namespace {

// A textured world shown in a small window, whose season table knows its
// squares: what a deletion reports to the view and to the table is seen.
class MapObjectReportTest : public display_test_t
{
protected:
	void SetUp() override
	{
		display_test_t::SetUp();
		ASSERT_TRUE(open_display(256, 256));
		saved_raster = tile_raster_width;
		saved_step = env_t::pak_tile_height_step;
		env_t::pak_tile_height_step = 16;
		w.reset(new test_world_t(8, 8));
		// The viewport has to be told of the new tile width by metrics_updated before it is
		// centred on (4,4), as its measures depend on that width.
		tile_raster_width = 32;
		vp = w->world().get_viewport();
		vp->metrics_updated();
		vp->change_world_position(koord(4, 4), 0, 0);
		season_squares_t::the_table().set_enabled(true);
	}
	void TearDown() override
	{
		w.reset();
		tile_raster_width = saved_raster;
		env_t::pak_tile_height_step = saved_step;
		display_test_t::TearDown();
	}

	// Whether the season table still holds what it learnt of the square.
	static bool known(koord k) { return season_squares_t::the_table()[(uint32)k.x + (uint32)k.y * 8].ground != nullptr; }

	std::unique_ptr<test_world_t> w;
	viewport_t *vp = nullptr;
	sint16 saved_raster = 0;
	uint8 saved_step = 16;
};

} // namespace


// An object lying on another ground than its position names is found and
// taken off that ground, which is redrawn and looked at afresh by the
// season pass, as the square its position names is.
TEST_F(MapObjectReportTest, DeletingAMisplacedObjectReportsTheGroundItLayOn)
{
	w->add_ground(new boden_t(koord3d(6, 6, 4)));
	const struct
	{
		const char *what;
		koord3d stored, real;
	} cases[] = {
		{ "on another square", koord3d(1, 6, 0), koord3d(6, 2, 0) },
		{ "on a higher ground of its square", koord3d(6, 6, 0), koord3d(6, 6, 4) },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// A square of two grounds is never summed up; a plain one is.
		const bool apart = c.real.get_2d() != c.stored.get_2d();
		// Learnt anew in each pass, since the deletion in the pass before makes the table forget
		// squares.
		season_squares_t::the_table().learn(&w->world());
		grund_t *holder = w->world().lookup(c.real);
		ASSERT_NE(holder, nullptr);
		auto *o = new test_obj_t(obj_t::baum, "tree");
		o->set_pos(c.stored);
		holder->obj_add(o);
		// The list's report named the square of the stored position.
		ASSERT_EQ(known(c.real.get_2d()), apart);

		dirty_forget();
		// Builds two reference patterns, one with the stored square alone and one with both places
		// marked. They must differ, or the comparison after the deletion could not tell whether
		// the ground the object really lay on was reported.
		vp->mark_square_dirty(c.stored);
		const std::string stored_only = dirty_tiles();
		vp->mark_square_dirty(c.stored);
		vp->mark_square_dirty(c.real);
		const std::string both = dirty_tiles();
		ASSERT_NE(stored_only, both);

		log_capture_t log;
		delete o;
		EXPECT_EQ(holder->obj_count(), 0);
		EXPECT_TRUE(log.contains("but it should have been on"));
		EXPECT_EQ(dirty_tiles(), both);
		EXPECT_FALSE(known(c.stored.get_2d()));
		EXPECT_FALSE(known(c.real.get_2d()));
	}
}


TEST(MapObjectTest, RecordOfTheBase)
{
	temp_dir_t tmp;
	const struct { const char *version; bool position; } cases[] = {
		{ "0.100.0", true },
		{ "0.101.0", false },
		{ "0.120.7", false },
	};
	for(const auto &c : cases) {
		test_obj_t o(obj_t::baum, "tree", invalid_wt, -5, 17);
		o.set_pos(koord3d(4, 3, 0));
		o.set_owner_nr(6);
		test_obj_t back(obj_t::baum, "tree");
		back.clear_flag(obj_t::dirty);
		back.set_flag(obj_t::highlight);
		uint8 raw_owner = 0;
		// The file holds two records of the same layout, one written by the object and one by
		// hand, and the reader takes them in that order.
		write_then_read(tmp.file("base.sve"), loadsave_t::binary, c.version, [&](loadsave_t &out) {
				o.rdwr(&out);
				// An owner byte with its high bits set.
				out.start_tag("obj_t");
				if(c.position) {
					koord3d p(4, 3, 0);
					p.rdwr(&out);
				}
				sint8 x = 1, y = 2;
				// 0xF2 is binary 11110010, and only the low four bits, 2, are the owner. The high
				// bits must be dropped on loading, as the flags share a byte with the owner; hence
				// the flags of the loaded object are checked at the end.
				uint8 owner = 0xF2;
				out.rdwr_byte(x);
				out.rdwr_byte(y);
				out.rdwr_byte(owner);
				out.end_tag("obj_t");
			},
			[&](loadsave_t &in) {
				back.rdwr(&in);
				EXPECT_EQ(back.get_xoff(), -5);
				EXPECT_EQ(back.get_yoff(), 17);
				EXPECT_EQ(back.get_owner_nr(), 6);
				EXPECT_EQ(back.get_pos(), c.position ? koord3d(4, 3, 0) : koord3d::invalid) << c.version;
				back.rdwr(&in);
				raw_owner = back.get_owner_nr();
			});
		EXPECT_EQ(raw_owner, 2) << c.version;
		EXPECT_TRUE(back.get_flag(obj_t::highlight));
		// Holds for 0.100.0 too, where a new position is loaded: unlike set_pos, reading a record
		// leaves the dirty flag alone.
		EXPECT_FALSE(back.get_flag(obj_t::dirty));
	}
}


TEST_F(MapObjectDrawTest, NothingToDraw)
{
	test_obj_t o(obj_t::baum, "tree");
	o.set_flag(obj_t::highlight);
	o.display(10, 20, 0);
	o.display_after(10, 20, 0);
	EXPECT_TRUE(calls.empty());
}


TEST_F(MapObjectDrawTest, ImagesStackOneRasterApart)
{
	test_obj_t o(obj_t::baum, "tree", invalid_wt, 32, -16);
	// At a tile width of 64 the offsets are added unscaled: 100 + 32 = 132 and 200 - 16 = 184.
	// Each further image is 64 higher, at 120 and 56.
	o.images = { 10, 11, 12 };
	o.display(100, 200, 0);
	const std::vector<draw_call_t> expected = {
		{ 'n', 10, 132, 184, 0, 0, 1 },
		{ 'n', 11, 132, 120, 0, 0, 1 },
		{ 'n', 12, 132, 56, 0, 0, 1 },
	};
	EXPECT_EQ(calls, expected);
}


TEST_F(MapObjectDrawTest, OwnerColoursHighlightAndOutline)
{
	const uint32 owner_colour = specialcolormap_all_day[2] | BLEND;  // no world: first colour 0
	const uint32 highlight = specialcolormap_all_day[131] | BLEND;
	// The kinds are 'n' for a plain draw, 'c' for one with the company's number and 'b' for a
	// blend with a colour. With show_owner on, an owned object gets a single blend in its
	// company's colour and no highlight. Otherwise the highlight is a second call, and an outline
	// image takes its place. An outline colour without bits above the low 16, such as 0x1234,
	// draws nothing extra.
	const struct {
		const char *what;
		uint8 owner;
		bool show_owner, highlighted;
		image_id outline;
		uint32 outline_colour;
		std::vector<draw_call_t> expected;
	} cases[] = {
		{ "unowned", PLAYER_UNOWNED, false, false, NO_IMAGE, 0, { { 'n', 5, 0, 0, 0, 0, 1 } } },
		{ "unowned with show_owner", PLAYER_UNOWNED, true, false, NO_IMAGE, 0, { { 'n', 5, 0, 0, 0, 0, 1 } } },
		{ "owned", 4, false, false, NO_IMAGE, 0, { { 'c', 5, 0, 0, 4, 0, 1 } } },
		{ "owned with show_owner, highlighted", 4, true, true, NO_IMAGE, 0, { { 'b', 5, 0, 0, 4, owner_colour, 0 } } },
		{ "owned, highlighted", 4, false, true, NO_IMAGE, 0,
			{ { 'c', 5, 0, 0, 4, 0, 1 }, { 'b', 5, 0, 0, 4, highlight, 0 } } },
		{ "outline instead of highlight", 4, false, true, 9, 0x480000 | 0x1234,
			{ { 'c', 5, 0, 0, 4, 0, 1 }, { 'b', 9, 0, 0, 4, 0x481234, 0 } } },
		{ "outline without outline bits", PLAYER_UNOWNED, false, false, 9, 0x1234, { { 'n', 5, 0, 0, 0, 0, 1 } } },
	};
	for(const auto &c : cases) {
		calls.clear();
		test_obj_t o(obj_t::baum, "tree");
		o.images = { 5 };
		o.set_owner_nr(c.owner);
		obj_t::show_owner = c.show_owner;
		if(c.highlighted) {
			o.set_flag(obj_t::highlight);
		}
		o.outline = c.outline;
		o.outline_colour = c.outline_colour;
		o.display(0, 0, 0);
		EXPECT_EQ(calls, c.expected) << c.what;
	}
}


TEST_F(MapObjectDrawTest, FrontImage)
{
	const uint32 highlight = specialcolormap_all_day[131] | BLEND;
	// The front image gets exactly one call, so a highlight replaces the normal draw instead of
	// following it. The company's colour goes before the highlight; an unowned object has none and
	// falls back to the highlight even with show_owner on.
	const struct { uint8 owner; bool show_owner, highlighted; draw_call_t expected; } cases[] = {
		{ PLAYER_UNOWNED, false, false, { 'n', 7, 16, 4, 0, 0, 1 } },
		{ PLAYER_UNOWNED, true, true, { 'b', 7, 16, 4, PLAYER_UNOWNED, highlight, 0 } },
		{ 2, false, false, { 'c', 7, 16, 4, 2, 0, 1 } },
		{ 2, true, true, { 'b', 7, 16, 4, 2, specialcolormap_all_day[2] | BLEND, 0 } },
		{ 2, false, true, { 'b', 7, 16, 4, 2, highlight, 0 } },
	};
	for(const auto &c : cases) {
		calls.clear();
		test_obj_t o(obj_t::baum, "tree", invalid_wt, 16, 4);
		o.front = 7;
		o.set_owner_nr(c.owner);
		obj_t::show_owner = c.show_owner;
		if(c.highlighted) {
			o.set_flag(obj_t::highlight);
		}
		o.display_after(0, 0, 0);
		ASSERT_EQ(calls.size(), 1u);
		EXPECT_EQ(calls[0], c.expected) << (int)c.owner << c.show_owner << c.highlighted;
	}
}


// A vehicle is drawn where its move has brought it within the tile.
TEST_F(MapObjectDrawTest, VehiclesAddTheirScreenOffset)
{
	test_vehicle_t v(obj_t::road_vehicle, "bus");
	v.image = 3;
	// The move adds (16,8) to the drawing position: x is 100 + 4 + 16 = 120, with the object's own
	// offset of 4, and y is 200 + 8 = 208.
	v.set_steps(2, 1, 128);  // half way along a straight move east
	v.set_xoff(4);
	v.display(100, 200, 0);
	ASSERT_EQ(calls.size(), 1u);
	EXPECT_EQ(calls[0], (draw_call_t{ 'n', 3, 120, 208, 0, 0, 1 }));
}

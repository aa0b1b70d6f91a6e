#include "boden/grund.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boden/boden.h"
#include "boden/wasser.h"
#include "kelhalt.h"
#include "kelversion.h"
#include "dataobj/loadsave.h"
#include "support/fatal_pattern.h"
#include "support/map_objects.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"

namespace {

test_world_t::options_t plain()
{
	test_world_t::options_t o;
	o.textures = false;
	return o;
}

} // namespace


TEST(GroundTextTest, KeysKeepHeightsApartAndNegativeHeightsWork)
{
	EXPECT_EQ(grund_t::get_ground_text_key(koord3d(3, 2, 0)), 3 + 2 * 65536);
	EXPECT_LT(grund_t::get_ground_text_key(koord3d(3, 2, -1)), 0);
	EXPECT_EQ(grund_t::get_ground_text_key(koord3d(3, 2, -1)), 3 + 2 * 65536 - ((sint64)1 << 32));

	boden_t surface(koord3d(3, 2, 0));
	boden_t tunnel_floor(koord3d(3, 2, -1));
	surface.set_text("Upper");
	tunnel_floor.set_text("Lower");
	EXPECT_STREQ(surface.get_text(), "Upper");
	EXPECT_STREQ(tunnel_floor.get_text(), "Lower");
	EXPECT_EQ(grund_t::get_ground_texts().get_count(), 2u);

	// A second text at one position replaces the first.
	tunnel_floor.set_text("Lower again");
	EXPECT_STREQ(tunnel_floor.get_text(), "Lower again");
	EXPECT_EQ(grund_t::get_ground_texts().get_count(), 2u);

	tunnel_floor.set_text(nullptr);
	EXPECT_EQ(tunnel_floor.get_text(), nullptr);
	EXPECT_FALSE(tunnel_floor.get_flag(grund_t::has_text));
	EXPECT_STREQ(surface.get_text(), "Upper");
}


TEST(GroundTextTest, NullTextOnAGroundWithoutTextChangesNothing)
{
	boden_t gr(koord3d(1, 1, 0));
	gr.clear_flag(grund_t::dirty);
	gr.set_text(nullptr);
	EXPECT_FALSE(gr.get_flag(grund_t::dirty));
	gr.set_text("Name");
	EXPECT_TRUE(gr.get_flag(grund_t::dirty));
}


TEST(GroundTextTest, AFlagWithoutEntryReadsUndefAndTheDestructorRemovesTheText)
{
	{
		boden_t gr(koord3d(4, 4, 1));
		gr.set_flag(grund_t::has_text);
		EXPECT_STREQ(gr.get_text(), "undef");
		gr.set_text("Kept");
	}
	EXPECT_TRUE(grund_t::get_ground_texts().empty());
}


// Every text follows its ground through a quarter turn of the map, heights
// below zero included.
TEST(GroundTextTest, RotationFilesTextsUnderTheTurnedPositions)
{
	test_world_t w(6, 4, plain());
	struct { koord3d pos; const char *text; } cases[] = {
		{ koord3d(0, 0, 0), "corner" },
		{ koord3d(5, 3, 0), "far corner" },
		{ koord3d(2, 1, -3), "deep" },
		{ koord3d(2, 1, 4), "high" },
	};
	std::vector<std::unique_ptr<grund_t>> grounds;
	for(const auto &c : cases) {
		grounds.emplace_back(new boden_t(c.pos));
		grounds.back()->set_text(c.text);
	}
	for(auto &gr : grounds) {
		gr->rotate90();
	}
	grund_t::finish_rotate90();
	for(size_t i = 0; i < grounds.size(); i++) {
		koord3d turned = cases[i].pos;
		turned.rotate90(3);
		EXPECT_EQ(grounds[i]->get_pos(), turned) << cases[i].text;
		EXPECT_STREQ(grounds[i]->get_text(), cases[i].text) << cases[i].text;
	}
	EXPECT_EQ(grund_t::get_ground_texts().get_count(), 4u);

	// Re-filing without a turn keeps every text where it is.
	grund_t::enlarge_map(10, 10);
	for(size_t i = 0; i < grounds.size(); i++) {
		EXPECT_STREQ(grounds[i]->get_text(), cases[i].text);
	}
}


TEST(GroundTest, RotationTurnsTheSlope)
{
	test_world_t w(4, 4, plain());
	boden_t gr(koord3d(1, 0, 0), slope_t::north);
	gr.rotate90();
	EXPECT_EQ(gr.get_grund_hang(), slope_t::east);
	EXPECT_EQ(gr.get_pos(), koord3d(3, 1, 0));
}


// A stop that cannot serve ships is refused on water, and on the surface of
// a square of water climate; it is linked on land. Refusing unlinks and
// marks the ground.
TEST(GroundTest, StopsServeWaterOnlyWithADock)
{
	test_world_t w(4, 4, plain());
	halthandle_t land_stop = haltestelle_t::create(koord(1, 1), nullptr);
	halthandle_t harbour = haltestelle_t::create(koord(2, 2), nullptr);
	harbour->set_station_type(haltestelle_t::dock);

	wasser_t *sea = w.set_water(koord(2, 2), -2, -3);
	grund_t *land = w.surface(koord(1, 1));
	boden_t *shore = w.set_land(koord(3, 3), 0);
	w.world().set_climate(koord(3, 3), water_climate);

	struct { grund_t *gr; halthandle_t halt; bool linked; const char *what; } cases[] = {
		{ land, land_stop, true, "land" },
		{ sea, land_stop, false, "water without dock" },
		{ shore, land_stop, false, "surface of water climate" },
		{ sea, harbour, true, "water with dock" },
		{ land, harbour, true, "dock on land" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		c.gr->set_halt(halthandle_t());
		c.gr->clear_flag(grund_t::dirty);
		c.gr->set_halt(c.halt);
		EXPECT_EQ(c.gr->is_halt(), c.linked);
		EXPECT_EQ(c.gr->get_halt() == c.halt, c.linked);
		EXPECT_TRUE(c.gr->get_flag(grund_t::dirty));
	}

	// A further ground of a water-climate square is no water place.
	boden_t *deck = w.add_ground(new boden_t(koord3d(3, 3, 3)));
	deck->set_halt(land_stop);
	EXPECT_TRUE(deck->is_halt());
	for(grund_t *gr : { (grund_t *)land, (grund_t *)sea, (grund_t *)deck }) {
		gr->set_halt(halthandle_t());
		EXPECT_FALSE(gr->get_halt().is_bound());
	}
	haltestelle_t::destroy_all();
}


TEST(GroundTest, TakingObjectsMovesObjectsAndWayFlags)
{
	boden_t from(koord3d(1, 1, 0));
	boden_t to(koord3d(1, 1, 0));
	auto *road = new test_obj_t(obj_t::way, "road", road_wt);
	auto *rail = new test_obj_t(obj_t::way, "rail", track_wt);
	auto *tree = new test_obj_t(obj_t::baum, "tree");
	from.obj_add(rail);
	from.obj_add(tree);
	from.obj_add(road);
	from.set_flag(grund_t::has_way1);
	from.set_flag(grund_t::has_way2);
	from.set_text("stays");

	to.take_obj_from(&from);
	EXPECT_EQ(from.obj_count(), 0);
	EXPECT_FALSE(from.hat_wege());
	EXPECT_TRUE(to.has_two_ways());
	ASSERT_EQ(to.obj_count(), 3);
	EXPECT_EQ(to.obj_bei(0), road);
	EXPECT_EQ(to.obj_bei(1), rail);
	EXPECT_EQ(to.obj_bei(2), tree);
	EXPECT_EQ(to.get_text(), nullptr);
	EXPECT_STREQ(from.get_text(), "stays");
	from.set_text(nullptr);
}


TEST(GroundTest, NamesAndNaturalState)
{
	boden_t gr(koord3d(0, 0, 0));
	EXPECT_STREQ(gr.get_name(), "Boden");
	EXPECT_TRUE(gr.ist_natur());
	gr.obj_add(new test_obj_t(obj_t::way, "Road", road_wt));
	gr.set_flag(grund_t::has_way1);
	EXPECT_STREQ(gr.get_name(), "Road");
	EXPECT_FALSE(gr.ist_natur());
	gr.obj_add(new test_obj_t(obj_t::way, "Tram", tram_wt));
	gr.set_flag(grund_t::has_way2);
	EXPECT_STREQ(gr.get_name(), "Road");
	boden_t crossing(koord3d(0, 0, 0));
	crossing.obj_add(new test_obj_t(obj_t::way, "Road", road_wt));
	crossing.obj_add(new test_obj_t(obj_t::way, "Rail", track_wt));
	crossing.set_flag(grund_t::has_way1);
	crossing.set_flag(grund_t::has_way2);
	EXPECT_STREQ(crossing.get_name(), "Kreuzung");
}


// The way list of a ground record: a waytype this program does not know is a
// corrupt file and fails the load instead of reading the way's data as the
// object list.
class GroundRecordDeathTest : public ::testing::Test
{
protected:
	void load_with_way_ids(std::vector<sint16> ids)
	{
		test_world_t w(2, 2, plain());
		temp_dir_t dir;
		const std::string path = dir.path() + "/ground.sve";
		write_then_read(path, loadsave_t::binary, KEL_SAVEGAME_VER_STR,
			[&ids](loadsave_t &f) {
				sint8 z = 0, wh = -2;
				uint8 c = temperate_climate, s = 0;
				const char *text = nullptr;
				f.rdwr_byte(z);
				f.rdwr_byte(wh);
				f.rdwr_byte(c);
				f.rdwr_str(text);
				f.rdwr_byte(s);
				for(sint16 id : ids) {
					f.wr_obj_id(id);
				}
				f.wr_obj_id(-1);
			},
			[](loadsave_t &f) { boden_t gr(&f, koord(0, 0)); });
	}
};


TEST_F(GroundRecordDeathTest, UnknownWaytypeFailsTheLoad)
{
	EXPECT_DEATH(load_with_way_ids({ 12 }), fatal_pattern("grund_t::rdwr()", "Error while loading game: invalid waytype 12 at (0,0)"));
}



// A world's load takes a plain ground's record (heights, climate, no text,
// slope, no way) in one piece where the stream's buffer holds it whole, and
// every other record value by value. Both read alike: records of every kind,
// shifted so that a buffer's end falls into each of their bytes, give the
// same grounds, grid and climate through the buffers as without them.
TEST(GroundRecordTest, RecordsReadAlikeThroughTheBuffersAndWithout)
{
	test_world_t w(2, 2, plain());
	temp_dir_t dir;
	const std::string path = dir.path() + "/grounds.sve";
	struct record_t { sint8 z, wh; uint8 c, s; const char *text; };
	auto record_of = [](uint32 i) {
		static const uint8 slopes[] = { 0, 1, 3, 4, 9, 13, 27, 40, 80 };
		const char *text = i % 97 == 0 ? "A name" : i % 89 == 0 ? "x" : nullptr;
		return record_t{ (sint8)((int)(i % 9) - 3), (sint8)((int)(i % 5) - 2), (uint8)(i % 8), slopes[i % 9], text };
	};
	// Plain records of 10 bytes, more than a buffer of them.
	const uint32 count = loadsave_t::BUFFER_SIZE / 10 + 100;
	struct seen_t
	{
		sint8 z, grid, water;
		uint8 slope, climate;
		std::string text;
		bool operator==(const seen_t &o) const
		{
			return z == o.z && grid == o.grid && water == o.water && slope == o.slope && climate == o.climate && text == o.text;
		}
	};
	const koord k(1, 1);
	for(uint8 pad = 0; pad < 11; pad++) {
		SCOPED_TRACE(pad);
		std::vector<seen_t> seen[2];
		for(int buffered = 0; buffered < 2; buffered++) {
			write_then_read(path, loadsave_t::binary, KEL_SAVEGAME_VER_STR,
				[&](loadsave_t &f) {
					for(uint8 i = 0; i < pad; i++) {
						uint8 b = i;
						f.rdwr_byte(b);
					}
					for(uint32 i = 0; i < count; i++) {
						record_t r = record_of(i);
						f.rdwr_byte(r.z);
						f.rdwr_byte(r.wh);
						f.rdwr_byte(r.c);
						f.rdwr_str(r.text);
						f.rdwr_byte(r.s);
						f.wr_obj_id(-1);
						uint8 objects = 0;
						f.rdwr_byte(objects);
						// The land's short list of trees, empty.
						f.wr_obj_id(-1);
					}
				},
				[&](loadsave_t &f) {
					f.set_buffered(buffered != 0);
					for(uint8 i = 0; i < pad; i++) {
						uint8 b = 0xFF;
						f.rdwr_byte(b);
						EXPECT_EQ(b, i);
					}
					for(uint32 i = 0; i < count; i++) {
						boden_t gr(&f, k);
						const char *text = gr.get_text();
						seen[buffered].push_back({ gr.get_hoehe(), w.world().lookup_hgt(k), w.world().get_water_hgt(k),
							gr.get_grund_hang(), (uint8)w.world().get_climate(k), text ? text : "" });
					}
					f.set_buffered(false);
				});
		}
		ASSERT_EQ(seen[0].size(), (size_t)count);
		ASSERT_EQ(seen[1].size(), (size_t)count);
		for(uint32 i = 0; i < count; i++) {
			ASSERT_TRUE(seen[0][i] == seen[1][i]) << "record " << i;
		}
		EXPECT_EQ(seen[1][97].text, "A name");
	}
}


// A ground's record settles the height grid at its tile's corners (the map's
// last row and column own the cells beyond them). Files before 0.101.0 hold
// the ground's position, read before the slope: their grid cells are those
// of the tile the record names, whatever square reads it; later files'
// records are the reading square's. A ground at the map's last corner
// saved in each version and read by the square at the first.
TEST(GroundRecordTest, OldFilesSettleTheGridAtTheTileTheirRecordNames)
{
	test_world_t w(4, 3, plain());
	karte_t &welt = w.world();
	temp_dir_t dir;
	const koord last(3, 2), first(0, 0);
	const koord last_cells[] = { last, last + koord(1, 0), last + koord(0, 1), last + koord(1, 1) };
	const sint8 height = welt.lookup_hgt(last);
	const sint8 unset = (sint8)(height + 7);
	struct case_t
	{
		const char *version;
		bool named_tile;   // the record's own position rules
	};
	const case_t cases[] = {
		{ "0.99.0", true }, { "0.100.0", true }, { "0.101.0", false }, { "0.112.6", false }, { KEL_SAVEGAME_VER_STR, false },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.version);
		for(sint16 y = 0; y <= 3; y++) {
			for(sint16 x = 0; x <= 4; x++) {
				welt.set_grid_hgt(koord(x, y), height);
			}
		}
		ASSERT_TRUE(write_then_read(dir.file("corner.sve"), loadsave_t::binary, c.version,
			[&](loadsave_t &f) { w.surface(last)->rdwr(&f); },
			[&](loadsave_t &f) {
				for(sint16 y = 0; y <= 3; y++) {
					for(sint16 x = 0; x <= 4; x++) {
						welt.set_grid_hgt(koord(x, y), unset);
					}
				}
				boden_t gr(&f, first);
				EXPECT_EQ(gr.get_pos().get_2d(), c.named_tile ? last : first);
			}));
		for(const koord cell : last_cells) {
			EXPECT_EQ(welt.lookup_hgt(cell), c.named_tile ? height : unset) << cell.x << "," << cell.y;
		}
		EXPECT_EQ(welt.lookup_hgt(first), c.named_tile ? unset : height);
		// Nothing else of the grid.
		EXPECT_EQ(welt.lookup_hgt(koord(1, 1)), unset);
	}
}

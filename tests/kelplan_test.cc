#include "kelplan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boden/boden.h"
#include "boden/brueckenboden.h"
#include "boden/fundament.h"
#include "boden/grund.h"
#include "boden/monorailboden.h"
#include "boden/tunnelboden.h"
#include "kelhalt.h"
#include "kelversion.h"
#include "kelworld.h"
#include "obj/baum.h"
#include "obj/groundobj.h"
#include "descriptor/groundobj_desc.h"
#include "obj/zeiger.h"
#include "dataobj/loadsave.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/map_objects.h"
#include "support/nature_fixture.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"

// Grounds of a square stand surface first, then by rising height; a ground
// at a height already taken is not added and stays its caller's.
TEST(SquareTest, GroundsByHeight)
{
	log_capture_t log;
	planquadrat_t square;
	EXPECT_EQ(square.get_boden_in_hoehe(0), nullptr);
	grund_t *surface = new boden_t(koord3d(1, 1, 2));
	square.kartenboden_setzen(surface);
	EXPECT_TRUE(surface->ist_karten_boden());

	grund_t *high = new boden_t(koord3d(1, 1, 6));
	grund_t *low = new boden_t(koord3d(1, 1, -1));
	grund_t *middle = new boden_t(koord3d(1, 1, 4));
	square.boden_hinzufuegen(high);
	square.boden_hinzufuegen(low);
	square.boden_hinzufuegen(middle);
	ASSERT_EQ(square.get_boden_count(), 4);
	const sint8 heights[] = { 2, -1, 4, 6 };
	for(uint8 i = 0; i < 4; i++) {
		EXPECT_EQ(square.get_boden_bei(i)->get_hoehe(), heights[i]) << (int)i;
	}
	EXPECT_EQ(square.get_boden_bei(4), nullptr);
	EXPECT_EQ(square.get_boden_in_hoehe(4), middle);
	EXPECT_EQ(square.get_boden_in_hoehe(3), nullptr);

	std::unique_ptr<grund_t> twice(new boden_t(koord3d(1, 1, 4)));
	square.boden_hinzufuegen(twice.get());
	EXPECT_EQ(square.get_boden_count(), 4);
	EXPECT_TRUE(log.contains("addition ground Boden at (1,1,4) will be ignored!"));
}


TEST(SquareTest, GroundOfAnObjectAndSurfaceReplacement)
{
	planquadrat_t square;
	grund_t *old_surface = new boden_t(koord3d(0, 0, 0));
	square.kartenboden_setzen(old_surface);
	grund_t *deck = new boden_t(koord3d(0, 0, 3));
	square.boden_hinzufuegen(deck);

	auto *tree = new test_obj_t(obj_t::baum, "tree");
	auto *road = new test_obj_t(obj_t::way, "road", road_wt);
	auto *sign = new test_obj_t(obj_t::roadsign, "sign");
	old_surface->obj_add(tree);
	old_surface->obj_add(road);
	deck->obj_add(sign);
	EXPECT_EQ(square.get_boden_von_obj(tree), old_surface);
	EXPECT_EQ(square.get_boden_von_obj(sign), deck);
	test_obj_t stray(obj_t::baum, "stray");
	stray.set_flag(obj_t::not_on_map);
	EXPECT_EQ(square.get_boden_von_obj(&stray), nullptr);

	// A new surface takes over the objects in drawing order; the old one
	// goes.
	deletion_log_t deletions;
	grund_t *new_surface = new boden_t(koord3d(0, 0, 1));
	square.kartenboden_setzen(new_surface);
	EXPECT_EQ(square.get_kartenboden(), new_surface);
	EXPECT_EQ(square.get_boden_bei(1), deck);
	EXPECT_EQ(new_surface->obj_bei(0), road);
	EXPECT_EQ(new_surface->obj_bei(1), tree);
	EXPECT_EQ(deletions.count(), 0u);
}


// Further grounds are sorted from index 1 on, so a bridge above and a tunnel
// below a surface stand [surface, tunnel, bridge]; with further grounds a new
// one at the surface's height is sorted in like any other.
TEST(SquareTest, FurtherGroundsSortFromTheSecondPlace)
{
	log_capture_t log;
	planquadrat_t square;
	square.kartenboden_setzen(new boden_t(koord3d(0, 0, 3)));
	square.boden_hinzufuegen(new brueckenboden_t(koord3d(0, 0, 5), slope_t::flat, slope_t::flat));
	square.boden_hinzufuegen(new tunnelboden_t(koord3d(0, 0, 1), slope_t::flat));
	ASSERT_EQ(square.get_boden_count(), 3);
	EXPECT_EQ(square.get_boden_bei(0)->get_hoehe(), 3);
	EXPECT_EQ(square.get_boden_bei(1)->get_typ(), grund_t::tunnelboden);
	EXPECT_EQ(square.get_boden_bei(2)->get_typ(), grund_t::brueckenboden);

	grund_t *level = new monorailboden_t(koord3d(0, 0, 3), slope_t::flat);
	square.boden_hinzufuegen(level);
	ASSERT_EQ(square.get_boden_count(), 4);
	EXPECT_EQ(square.get_boden_bei(2), level);
	EXPECT_FALSE(level->ist_karten_boden());

	std::unique_ptr<grund_t> twice(new monorailboden_t(koord3d(0, 0, 5), slope_t::flat));
	square.boden_hinzufuegen(twice.get());
	EXPECT_EQ(square.get_boden_count(), 4);
	EXPECT_TRUE(log.contains("addition ground Monorailboden at (0,0,5) will be ignored!")) << log.text();

	// Taking the further grounds out leaves the surface held directly.
	for(uint8 i = 3; i >= 1; i--) {
		grund_t *gr = square.get_boden_bei(i);
		EXPECT_TRUE(square.boden_entfernen(gr));
		delete gr;
	}
	EXPECT_EQ(square.get_boden_count(), 1);
	EXPECT_EQ(square.get_boden_bei(0)->get_hoehe(), 3);
	EXPECT_EQ(square.get_boden_bei(1), nullptr);
}


// Replacing a ground moves its objects in drawing order and its text flag;
// the text stays filed under the position. A further ground replaced stays
// a further ground.
TEST(SquareTest, ReplacingAGroundMovesObjectsAndText)
{
	planquadrat_t square;
	grund_t *surface = new boden_t(koord3d(2, 2, 0));
	square.kartenboden_setzen(surface);
	grund_t *deck = new boden_t(koord3d(2, 2, 2));
	square.boden_hinzufuegen(deck);
	auto *road = new test_obj_t(obj_t::way, "road", road_wt);
	auto *sign = new test_obj_t(obj_t::roadsign, "sign");
	surface->obj_add(sign);
	surface->obj_add(road);
	surface->set_text("Square");

	deletion_log_t deletions;
	grund_t *ramp = new brueckenboden_t(koord3d(2, 2, 0), slope_t::north, slope_t::flat);
	square.boden_ersetzen(surface, ramp);
	EXPECT_EQ(square.get_kartenboden(), ramp);
	EXPECT_TRUE(ramp->ist_karten_boden());
	ASSERT_EQ(ramp->obj_count(), 2);
	EXPECT_EQ(ramp->obj_bei(0), road);
	EXPECT_EQ(ramp->obj_bei(1), sign);
	EXPECT_STREQ(ramp->get_text(), "Square");
	EXPECT_EQ(deletions.count(), 0u);

	grund_t *tunnel_deck = new monorailboden_t(koord3d(2, 2, 2), slope_t::flat);
	square.boden_ersetzen(deck, tunnel_deck);
	EXPECT_EQ(square.get_boden_bei(1), tunnel_deck);
	EXPECT_FALSE(tunnel_deck->ist_karten_boden());
	ramp->set_text(nullptr);
}


TEST(SquareTest, StopsByDistanceKeepingTheOrderOfEqualDistances)
{
	test_world_t::options_t o;
	o.textures = false;
	test_world_t w(8, 8, o);
	planquadrat_t *square = w.square(koord(4, 4));
	halthandle_t far_stop = haltestelle_t::create(koord(7, 7), nullptr);
	halthandle_t near_a = haltestelle_t::create(koord(4, 5), nullptr);
	halthandle_t near_b = haltestelle_t::create(koord(5, 4), nullptr);
	halthandle_t middle = haltestelle_t::create(koord(2, 3), nullptr);

	// Unsorted while loading, then sorted.
	for(halthandle_t h : { far_stop, near_a, middle, near_b }) {
		square->add_to_haltlist(h, true);
	}
	square->sort_haltlist();
	const halthandle_t expect[] = { near_a, near_b, middle, far_stop };
	ASSERT_EQ(square->get_haltlist_count(), 4);
	for(int i = 0; i < 4; i++) {
		EXPECT_EQ(square->get_haltlist()[i], expect[i]) << i;
	}
	// Entering a stop again moves it behind the others of its distance.
	square->add_to_haltlist(near_a);
	EXPECT_EQ(square->get_haltlist()[0], near_b);
	EXPECT_EQ(square->get_haltlist()[1], near_a);

	// The stop of the first ground that has one, by company.
	w.surface(koord(4, 4))->set_halt(middle);
	EXPECT_EQ(square->get_halt(nullptr), middle);
	w.surface(koord(4, 4))->set_halt(halthandle_t());
	EXPECT_FALSE(square->get_halt(nullptr).is_bound());
	haltestelle_t::destroy_all();
}


namespace {

// What a square's record keeps, ground by ground, as text.
std::string describe_square(const planquadrat_t *square)
{
	std::string out;
	for(uint8 i = 0; i < square->get_boden_count(); i++) {
		const grund_t *gr = square->get_boden_bei(i);
		const char *text = gr->get_text();
		out += std::to_string(gr->get_typ()) + "@" + std::to_string(gr->get_hoehe()) + "/" +
			std::to_string(gr->get_grund_hang()) + "/" + std::to_string(gr->get_weg_hang()) + "/" + (text ? text : "-") + " ";
	}
	return out + "c" + std::to_string(square->get_climate_data());
}


std::string describe_map(karte_t &welt)
{
	std::string out;
	const koord size = welt.get_size();
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			out += "(" + std::to_string(x) + "," + std::to_string(y) + ") " + describe_square(welt.access(koord(x, y))) +
				" w" + std::to_string(welt.get_water_hgt(koord(x, y))) + "\n";
		}
	}
	for(sint16 y = 0; y <= size.y; y++) {
		for(sint16 x = 0; x <= size.x; x++) {
			out += std::to_string(welt.lookup_hgt(koord(x, y))) + " ";
		}
		out += "\n";
	}
	return out;
}


void rdwr_map(karte_t &welt, loadsave_t &file)
{
	const koord size = welt.get_size();
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			welt.access(koord(x, y))->rdwr(&file, koord(x, y));
		}
	}
}

} // namespace


// A small map saved and loaded again in the binary and the XML stream: every
// kind of ground, heights, slopes, texts, climates, further grounds above and
// below the surface, and the height grid rebuilt from the grounds.
TEST(SquareRecordTest, MapsRoundTripInBinaryAndXml)
{
	test_world_t::options_t o;
	o.textures = false;
	test_world_t::options_t empty = o;
	empty.grounds = false;
	for(int mode : { (int)loadsave_t::binary, (int)loadsave_t::xml, (int)loadsave_t::zipped }) {
		SCOPED_TRACE(mode);
		temp_dir_t dir;
		std::string before;
		auto original = std::make_unique<test_world_t>(4, 3, o);
		{
			test_world_t &w = *original;
			// Neighbours agree on their shared corners: the grid point of
			// each tile's north-west corner is that tile's, and those on the
			// map's east and south edges belong to the tiles along the edge.
			w.world().set_climate(koord(1, 1), desert_climate);
			w.set_land(koord(1, 1), 0, slope_t::north)->set_text("Hill");
			w.set_land(koord(2, 1), 0, slope_t::northwest);
			for(sint16 x = 1; x < 4; x++) {
				w.set_water(koord(x, 2), -2, -4);
			}
			w.surface(koord(0, 0))->set_text("Origin");
			w.add_ground(new tunnelboden_t(koord3d(0, 0, -2), slope_t::east))->set_text("Below");
			w.add_ground(new brueckenboden_t(koord3d(0, 0, 3), slope_t::flat, slope_t::north));
			// On the east edge: its record must not move the edge corners.
			w.add_ground(new monorailboden_t(koord3d(3, 0, 5), slope_t::flat));
			w.square(koord(0, 1))->kartenboden_setzen(new brueckenboden_t(koord3d(0, 1, 0), slope_t::south, slope_t::flat));
			w.square(koord(3, 1))->set_climate_data((uint8)(tundra_climate | 0xA0));
			before = describe_map(w.world());
		}
		write_then_read(dir.file("map.sve"), mode, KEL_SAVEGAME_VER_STR,
			[&](loadsave_t &f) { rdwr_map(original->world(), f); },
			[&](loadsave_t &f) {
				original.reset();
				ASSERT_TRUE(grund_t::get_ground_texts().empty());
				test_world_t loaded(4, 3, empty);
				rdwr_map(loaded.world(), f);
				EXPECT_EQ(describe_map(loaded.world()), before);
				EXPECT_TRUE(loaded.surface(koord(0, 0))->ist_karten_boden());
				EXPECT_FALSE(loaded.square(koord(0, 0))->get_boden_bei(1)->ist_karten_boden());
			});
	}
}


// A foundation whose building is gone loads as flat land with its text.
TEST(SquareRecordTest, AFoundationWithoutBuildingLoadsAsLand)
{
	test_world_t::options_t o;
	o.textures = false;
	temp_dir_t dir;
	auto original = std::make_unique<test_world_t>(2, 2, o);
	fundament_t *f = new fundament_t(koord3d(1, 1, 0), slope_t::flat);
	original->square(koord(1, 1))->kartenboden_setzen(f);
	f->set_text("Ruin");
	write_then_read(dir.file("f.sve"), loadsave_t::binary, KEL_SAVEGAME_VER_STR,
		[&](loadsave_t &file) { original->square(koord(1, 1))->rdwr(&file, koord(1, 1)); },
		[&](loadsave_t &file) {
			original.reset();
			test_world_t::options_t e = o;
			e.grounds = false;
			test_world_t loaded(2, 2, e);
			loaded.square(koord(1, 1))->rdwr(&file, koord(1, 1));
			grund_t *gr = loaded.surface(koord(1, 1));
			ASSERT_NE(gr, nullptr);
			EXPECT_EQ(gr->get_typ(), grund_t::boden);
			EXPECT_TRUE(gr->ist_karten_boden());
			EXPECT_STREQ(gr->get_text(), "Ruin");
		});
}


// Saving through the buffers lays most squares straight into the current
// buffer (land and water without text or way, lists of trees in place):
// wherever a buffer ends, the file holds the bytes the values one by one
// write without the buffers. After the kinds change, each tree's kind index
// names another kind, whose name its record then holds.
TEST(SquareRecordTest, SavedThroughTheBuffersAsWithoutThemWhereverABufferEnds)
{
	const std::string name32(32, 'm'), name33(33, 'n');
	auto load_kinds = [&](bool more) {
		clear_nature_registries();
		std::vector<pak_node_t> kinds = { five_season_tree_kind("Oak", temperate_climate_bit, 1, 2000),
			five_season_tree_kind(name32.c_str(), temperate_climate_bit, 2, 2000),
			five_season_tree_kind(name33.c_str(), temperate_climate_bit, 3, 2000) };
		if(more) {
			// Sorts first and moves every index.
			kinds.push_back(five_season_tree_kind("Ash", temperate_climate_bit, 5, 2000));
		}
		read_nodes(kinds);
		baum_t::successfully_loaded();
	};
	load_kinds(false);
	test_world_t::options_t o;
	o.textures = false;
	auto world = std::make_unique<test_world_t>(4, 3, o);
	test_world_t &w = *world;
	auto plant = [&](koord k, uint8 kind, int n) {
		grund_t *gr = w.surface(k);
		for(int i = 0; i < n; i++) {
			baum_t *t = new baum_t(gr->get_pos(), kind, 37 * i + 5 * kind, gr->get_grund_hang());
			t->set_xoff((sint8)(i * 7 - 20));
			t->set_yoff((sint8)(i * 11 - 30));
			t->set_owner_nr((uint8)(i % 16));
			ASSERT_TRUE(gr->obj_add(t));
		}
	};
	// Plain land with each kind name's length (shorter than, as long as
	// and longer than the names copied in one block), runs and changes of
	// kinds, a slope, heights and climates; water, alone and under a
	// further ground; land with a text, land under a further ground, a
	// tree with another object and a tree that names another square.
	plant(koord(0, 0), 0, 1);
	plant(koord(1, 0), 1, 2);
	plant(koord(2, 0), 2, 1);
	w.set_land(koord(0, 1), 2, slope_t::north);
	plant(koord(0, 1), 0, 2);
	plant(koord(0, 1), 2, 1);
	plant(koord(0, 1), 1, 1);
	w.square(koord(1, 1))->set_climate_data((uint8)(tundra_climate | 0xA0));
	w.set_water(koord(2, 1), -2, -4);
	w.set_water(koord(3, 0), -2, -4);
	w.add_ground(new brueckenboden_t(koord3d(3, 0, 1), slope_t::flat, slope_t::flat));
	w.set_land(koord(3, 1), 0, slope_t::flat)->set_text("Hill");
	plant(koord(3, 1), 0, 1);
	w.add_ground(new brueckenboden_t(koord3d(0, 2, 3), slope_t::flat, slope_t::north));
	plant(koord(0, 2), 2, 1);
	plant(koord(1, 2), 0, 1);
	ASSERT_TRUE(w.surface(koord(1, 2))->obj_add(new zeiger_t(w.surface(koord(1, 2))->get_pos(), nullptr)));
	baum_t *stray = new baum_t(w.surface(koord(3, 2))->get_pos(), 1, 10, 0);
	ASSERT_TRUE(w.surface(koord(2, 2))->obj_add(stray));

	temp_dir_t dir;
	const std::string path = dir.file("map.sve");
	// The file's first `head` bytes and its last `tail` bytes.
	auto bytes_of = [&path](size_t head, size_t tail) {
		std::vector<char> bytes(head + tail);
		FILE *fp = fopen(path.c_str(), "rb");
		EXPECT_NE(fp, nullptr);
		if(fp) {
			EXPECT_EQ(fread(bytes.data(), 1, head, fp), head);
			EXPECT_EQ(fseek(fp, -(long)tail, SEEK_END), 0);
			EXPECT_EQ(fread(bytes.data() + head, 1, tail, fp), tail);
			fclose(fp);
		}
		return bytes;
	};
	// `filler` bytes first, then the map `passes` times, the kinds changed
	// after the first.
	auto save = [&](bool buffered, size_t filler, int passes) {
		loadsave_t f;
		EXPECT_TRUE(f.wr_open(path.c_str(), loadsave_t::binary, "demo/", KEL_SAVEGAME_VER_STR));
		f.set_buffered(buffered);
		const std::vector<uint8> fill(filler, 0x5A);
		f.write(fill.data(), filler);
		for(int i = 0; i < passes; i++) {
			if(i == 1) {
				load_kinds(true);
			}
			rdwr_map(w.world(), f);
		}
		f.set_buffered(false);
		EXPECT_EQ(f.close(), nullptr);
		return (size_t)std::filesystem::file_size(path);
	};
	log_capture_t log;
	const size_t header = save(false, 0, 0);
	const size_t block = save(false, 0, 1) - header;
	const std::vector<char> plain = bytes_of(header, block);
	EXPECT_EQ(log.count("object type 1 will be not saved"), 1);
	// Each filler puts the end of the first buffer at another byte of the
	// map, from before its first byte to after its last.
	for(size_t filler = loadsave_t::BUFFER_SIZE - block - 1; filler <= loadsave_t::BUFFER_SIZE + 1; filler++) {
		SCOPED_TRACE(filler);
		ASSERT_EQ(save(true, filler, 1), header + filler + block);
		ASSERT_TRUE(bytes_of(header, block) == plain) << "the buffer ends " << (sint64)loadsave_t::BUFFER_SIZE - (sint64)filler
			<< " bytes into the map";
	}
	// The same map before and after the kinds change.
	const size_t both = save(false, 0, 2) - header;
	const std::vector<char> plain_both = bytes_of(header, both);
	load_kinds(false);
	ASSERT_EQ(save(true, 0, 2), header + both);
	EXPECT_TRUE(bytes_of(header, both) == plain_both);

	w.surface(koord(2, 2))->obj_remove(stray);
	stray->set_flag(obj_t::not_on_map);
	delete stray;
	world.reset();
	clear_nature_registries();
}


// Loading through the buffers takes a square that begins with plain land or
// water (heights, climate, no text, slope, no way) in one piece with its
// type number and the trailers; any other square, and a square across a
// buffer's end, goes value by value. Wherever the first buffer ends in the
// map, the loaded map is the one read without the buffers, and the one
// saved: grounds, heights, slopes, texts, climates (the bit the square keeps
// of its own as well), water heights, the height grid and every object.
TEST(SquareRecordTest, ReadThroughTheBuffersAsWithoutThemWhereverABufferEnds)
{
	clear_nature_registries();
	auto stone_kind = [](const char *name, uint16 colour) {
		pak_groundobj_t spec;
		spec.name = name;
		spec.images.push_back({ pixel_image(colour) });
		return pak_groundobj_node(spec);
	};
	read_nodes({ five_season_tree_kind("Oak", temperate_climate_bit, 1, 2000),
		five_season_tree_kind("Birch", temperate_climate_bit, 2, 2000), stone_kind("Rock", 4000),
		stone_kind("Boulder", 4001) });
	baum_t::successfully_loaded();
	groundobj_t::successfully_loaded();
	test_world_t::options_t o;
	o.textures = false;
	auto original = std::make_unique<test_world_t>(5, 4, o);
	{
		test_world_t &w = *original;
		auto plant = [&](koord k, uint8 kind, int n) {
			grund_t *gr = w.surface(k);
			for(int i = 0; i < n; i++) {
				baum_t *t = new baum_t(gr->get_pos(), kind, 23 * i + 7 * kind, gr->get_grund_hang());
				t->set_xoff((sint8)(i * 9 - 17));
				t->set_yoff((sint8)(i * 5 - 12));
				t->set_owner_nr((uint8)(i % 16));
				ASSERT_TRUE(gr->obj_add(t));
			}
		};
		// Plain land with and without trees, on a slope and up a height;
		// land lying below its water height and water, each holding objects
		// at their grounds' heights, not at the heights in their records;
		// land with a text; a further ground over plain land; a tree beside
		// another object; the map's east and south edges, whose grounds keep
		// the edge corners.
		plant(koord(0, 0), 0, 1);
		plant(koord(1, 0), 1, 3);
		w.set_land(koord(2, 0), 2, slope_t::north);
		plant(koord(2, 0), 0, 2);
		w.set_land(koord(4, 0), 1, slope_t::northwest);
		plant(koord(4, 0), 1, 1);
		w.set_land(koord(0, 1), -3, slope_t::flat);
		w.world().set_water_hgt(koord(0, 1), -1);
		plant(koord(0, 1), 1, 2);
		w.set_water(koord(1, 1), -2, -4);
		w.set_water(koord(2, 1), -2, -3);
		w.set_land(koord(3, 1), 0, slope_t::flat)->set_text("Hill");
		plant(koord(3, 1), 0, 1);
		w.square(koord(4, 1))->set_climate_data((uint8)(tundra_climate | 0xA0));
		plant(koord(4, 1), 1, 2);
		plant(koord(0, 2), 0, 1);
		w.add_ground(new brueckenboden_t(koord3d(0, 2, 3), slope_t::flat, slope_t::north));
		plant(koord(1, 2), 1, 1);
		ASSERT_TRUE(w.surface(koord(1, 2))->obj_add(new zeiger_t(w.surface(koord(1, 2))->get_pos(), nullptr)));
		w.set_land(koord(4, 3), 1, slope_t::south);
		plant(koord(4, 3), 0, 4);
		// Ground objects of two kinds among trees and alone.
		auto place = [&](koord k, const char *kind, sint8 xoff, uint8 owner) {
			grund_t *gr = w.surface(k);
			groundobj_t *g = new groundobj_t(gr->get_pos(), groundobj_t::desc_table.get(kind));
			g->set_xoff(xoff);
			g->set_yoff((sint8)(xoff / 2 - 3));
			g->set_owner_nr(owner);
			ASSERT_TRUE(gr->obj_add(g));
		};
		place(koord(1, 0), "Rock", 9, 2);
		place(koord(1, 0), "Boulder", -5, 15);
		place(koord(3, 0), "Boulder", 3, 0);
		place(koord(4, 1), "Rock", -12, 7);
		place(koord(2, 3), "Rock", 0, 1);
		place(koord(1, 1), "Boulder", 6, 4);
		w.set_water(koord(3, 3), -2, -4);
	}
	auto describe = [](karte_t &welt) {
		std::string out = describe_map(welt);
		for(sint16 y = 0; y < welt.get_size().y; y++) {
			for(sint16 x = 0; x < welt.get_size().x; x++) {
				const planquadrat_t *square = welt.access(koord(x, y));
				for(uint8 i = 0; i < square->get_boden_count(); i++) {
					const grund_t *gr = square->get_boden_bei(i);
					out += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
					for(uint8 n = 0; n < gr->obj_count(); n++) {
						const obj_t *obj = gr->obj_bei(n);
						out += " " + std::to_string(obj->get_typ()) + ":" + std::to_string(obj->get_xoff()) + "/" +
							std::to_string(obj->get_yoff()) + "/" + std::to_string(obj->get_owner_nr()) + "@" +
							std::to_string(obj->get_pos().z);
						if(obj->get_typ() == obj_t::baum) {
							const baum_t *tree = static_cast<const baum_t *>(obj);
							out += "k" + std::to_string(tree->get_tree_id()) + "a" + std::to_string(tree->get_age());
						}
						if(obj->get_typ() == obj_t::groundobj) {
							const groundobj_desc_t *desc = static_cast<const groundobj_t *>(obj)->get_desc();
							out += std::string("g") + (desc ? desc->get_name() : "-");
						}
					}
					out += "\n";
				}
			}
		}
		return out;
	};
	temp_dir_t dir;
	const std::string path = dir.file("map.sve");
	// The header alone or with the map, saved value by value.
	auto save = [&](bool map) {
		loadsave_t f;
		EXPECT_TRUE(f.wr_open(path.c_str(), loadsave_t::binary, "demo/", KEL_SAVEGAME_VER_STR));
		if(map) {
			rdwr_map(original->world(), f);
		}
		EXPECT_EQ(f.close(), nullptr);
		return (size_t)std::filesystem::file_size(path);
	};
	test_world_t::options_t empty = o;
	empty.grounds = false;
	auto load = [&](bool buffered, size_t filler, bool keep_bits) {
		loadsave_t f;
		EXPECT_TRUE(f.rd_open(path.c_str()));
		f.set_buffered(buffered);
		// In two reads: one read takes at most a buffer.
		std::vector<uint8> fill(filler);
		EXPECT_EQ(f.read(fill.data(), filler / 2), filler / 2);
		EXPECT_EQ(f.read(fill.data(), filler - filler / 2), filler - filler / 2);
		test_world_t loaded(5, 4, empty);
		if(keep_bits) {
			// The bit the square keeps of its own through its grounds' records.
			loaded.square(koord(1, 0))->set_climate_data(8);
			loaded.square(koord(1, 1))->set_climate_data(8);
		}
		rdwr_map(loaded.world(), f);
		EXPECT_FALSE(f.had_short_read());
		f.set_buffered(false);
		f.close();
		return describe(loaded.world());
	};
	// The file's header, then the map; the files with a filler are laid
	// out from their bytes (a world made for loading becomes the one the
	// records are saved from).
	auto bytes_of = [&path]() {
		std::vector<char> bytes((size_t)std::filesystem::file_size(path));
		FILE *fp = fopen(path.c_str(), "rb");
		EXPECT_NE(fp, nullptr);
		if(fp) {
			EXPECT_EQ(fread(bytes.data(), 1, bytes.size(), fp), bytes.size());
			fclose(fp);
		}
		return bytes;
	};
	const size_t header = save(false);
	const std::vector<char> head = bytes_of();
	const size_t block = save(true) - header;
	const std::vector<char> whole = bytes_of();
	const std::vector<char> map(whole.begin() + (long)header, whole.end());
	ASSERT_EQ(map.size(), block);
	auto lay_out = [&](size_t filler) {
		FILE *fp = fopen(path.c_str(), "wb");
		ASSERT_NE(fp, nullptr);
		const std::vector<char> fill(filler, 0x5A);
		fwrite(head.data(), 1, head.size(), fp);
		fwrite(fill.data(), 1, fill.size(), fp);
		fwrite(map.data(), 1, map.size(), fp);
		fclose(fp);
	};
	const std::string plain = load(false, 0, true);
	EXPECT_NE(plain, load(false, 0, false));
	EXPECT_NE(plain.find("Hill"), std::string::npos);
	EXPECT_NE(plain.find("gBoulder"), std::string::npos);
	EXPECT_EQ(load(true, 0, true), plain);
	// Each filler puts the end of the first buffer at another byte of the
	// map, from before its first byte to after its last.
	for(size_t filler = loadsave_t::BUFFER_SIZE - block - 1; filler <= loadsave_t::BUFFER_SIZE + 1; filler++) {
		SCOPED_TRACE(filler);
		lay_out(filler);
		ASSERT_EQ(load(true, filler, true), plain) << "the buffer ends " << (sint64)loadsave_t::BUFFER_SIZE - (sint64)filler
			<< " bytes into the map";
	}
	original.reset();
	clear_nature_registries();
}


TEST(SquareRecordDeathTest, AnUnknownGroundKindIsFatal)
{
	auto load = []() {
		test_world_t::options_t o;
		o.textures = false;
		o.grounds = false;
		test_world_t w(2, 2, o);
		temp_dir_t dir;
		write_then_read(dir.file("k.sve"), loadsave_t::binary, KEL_SAVEGAME_VER_STR,
			[](loadsave_t &f) { f.wr_obj_id(9); },
			[&w](loadsave_t &f) { w.square(koord(0, 0))->rdwr(&f, koord(0, 0)); });
	};
	EXPECT_DEATH(load(), fatal_pattern("planquadrat_t::rdwr()", "Error while loading game: Unknown ground type '9'"));
}


// The surface turns to water or land when the land or the water moves; the
// objects other than ways go when the land is raised or lowered.
TEST(SquareTest, SurfacesFollowTheWaterLevel)
{
	test_world_t::options_t o;
	o.textures = false;
	test_world_t w(6, 6, o);   // land at 0, water at -2

	// Lowered to the water: water, and the tree goes.
	boden_t *low = w.set_land(koord(1, 1), -2);
	low->obj_add(new test_obj_t(obj_t::baum, "tree"));
	w.square(koord(1, 1))->abgesenkt();
	EXPECT_TRUE(w.surface(koord(1, 1))->is_water());
	EXPECT_EQ(w.surface(koord(1, 1))->obj_count(), 0);

	// Lowered but still above the water: land without the tree.
	boden_t *dry = w.set_land(koord(2, 2), -1);
	dry->obj_add(new test_obj_t(obj_t::baum, "tree"));
	w.square(koord(2, 2))->abgesenkt();
	EXPECT_EQ(w.surface(koord(2, 2)), dry);
	EXPECT_EQ(dry->obj_count(), 0);

	// Raised: flat water at the water height becomes flat land; sloped
	// water below the water height stays.
	w.set_water(koord(3, 3), -2, -2);
	w.square(koord(3, 3))->angehoben();
	EXPECT_EQ(w.surface(koord(3, 3))->get_typ(), grund_t::boden);
	EXPECT_EQ(w.surface(koord(3, 3))->get_hoehe(), -2);
	wasser_t *sloped = w.set_water(koord(4, 4), -2, -4);
	sloped->set_hoehe(-4);
	sloped->set_grund_hang(slope_t::north);
	w.square(koord(4, 4))->angehoben();
	EXPECT_EQ(w.surface(koord(4, 4)), sloped);

	// The water level rose over land, and fell below water.
	w.set_land(koord(5, 1), -3, slope_t::north);
	w.square(koord(5, 1))->correct_water();
	EXPECT_TRUE(w.surface(koord(5, 1))->is_water());
	EXPECT_EQ(w.surface(koord(5, 1))->get_hoehe(), -2);
	w.set_water(koord(5, 3), -2, -2);
	w.world().set_water_hgt(koord(5, 3), -3);
	w.square(koord(5, 3))->correct_water();
	EXPECT_EQ(w.surface(koord(5, 3))->get_typ(), grund_t::boden);
}

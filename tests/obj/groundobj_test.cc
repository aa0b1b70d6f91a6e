#include "obj/groundobj.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/objlist.h"
#include "descriptor/groundobj_desc.h"
#include "obj/baum.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/log_capture.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/cbuffer.h"
#include "support/nature_fixture.h"
#include "utils/kelrandom.h"
#include "vehicle/movingobj.h"

namespace {

class Groundobj : public ::testing::Test
{
protected:
	void SetUp() override { clear_nature_registries(); }
	void TearDown() override { clear_nature_registries(); }

	// A static kind with `rows` image rows; rows listed in `empty_rows` hold
	// an image without pixels, which gets no image number.
	static pak_node_t kind(const char *name, uint16 climates, uint16 chance, int rows = 1, std::vector<int> empty_rows = {})
	{
		pak_groundobj_t spec;
		spec.name = name;
		spec.climates = climates;
		spec.chance = chance;
		for(int r = 0; r < rows; r++) {
			bool empty = false;
			for(int e : empty_rows) {
				empty |= e == r;
			}
			spec.images.push_back({ empty ? pak_image_node(rle_image_t(), false) : pixel_image((uint16)(3000 + r)) });
		}
		return pak_groundobj_node(spec);
	}

	static const groundobj_desc_t *registered(const char *name) { return groundobj_t::desc_table.get(name); }
};

} // namespace


TEST_F(Groundobj, KindsAreListedByNameAndKnowTheirIndex)
{
	read_nodes({ kind("stone", 1, 1), kind("Bush", 1, 1), kind("Rock", 1, 1) });
	ASSERT_TRUE(groundobj_t::successfully_loaded());
	ASSERT_TRUE(groundobj_t::successfully_loaded());

	ASSERT_EQ(groundobj_t::groundobj_typen.get_count(), 3u);
	const char *order[] = { "Bush", "Rock", "stone" };
	for(uint16 i = 0; i < 3; i++) {
		EXPECT_STREQ(groundobj_t::groundobj_typen[i]->get_name(), order[i]);
		EXPECT_EQ(registered(order[i])->get_index(), i);
	}

	read_nodes({ kind("Rock", 2, 2) });
	EXPECT_NE(std::string(dbg->get_doubled_text()).find("Object groundobj::Rock is overlaid!"), std::string::npos);
	EXPECT_EQ(registered("Rock")->get_climates(), 2u);
}

TEST_F(Groundobj, WithoutKindsOneEmptyEntryAndNothingToChoose)
{
	log_capture_t log;
	ASSERT_TRUE(groundobj_t::successfully_loaded());
	EXPECT_TRUE(log.contains("No groundobj found - feature disabled"));
	ASSERT_EQ(groundobj_t::groundobj_typen.get_count(), 1u);
	EXPECT_EQ(groundobj_t::groundobj_typen[0], nullptr);
	EXPECT_EQ(groundobj_t::random_groundobj_for_climate(ALL_CLIMATES, 0), nullptr);
}

TEST_F(Groundobj, ChoiceKeepsToTheClimatesAndOnSlopesToKindsWithAPictureForTheSlope)
{
	read_nodes({
		kind("A_desert", desert_climate_bit, 10, 81),
		kind("B_flatonly", temperate_climate_bit, 10, 1),
		kind("C_noimage", temperate_climate_bit, 10, 0),
		kind("D_sloped", temperate_climate_bit | tundra_climate_bit, 10, 13, { 4 }),
	});
	ASSERT_TRUE(groundobj_t::successfully_loaded());

	setkelrand(99, 0);
	std::vector<std::string> flat;
	std::vector<std::string> on_slope_12;
	for(int i = 0; i < 60; i++) {
		flat.push_back(groundobj_t::random_groundobj_for_climate(temperate_climate_bit, 0)->get_name());
		on_slope_12.push_back(groundobj_t::random_groundobj_for_climate(temperate_climate_bit, 12)->get_name());
	}
	// On flat ground every kind of the climate may come, even one without
	// any picture.
	for(const char *name : { "B_flatonly", "C_noimage", "D_sloped" }) {
		EXPECT_NE(std::find(flat.begin(), flat.end(), name), flat.end()) << name;
	}
	EXPECT_EQ(std::find(flat.begin(), flat.end(), "A_desert"), flat.end());
	for(const std::string &name : on_slope_12) {
		EXPECT_EQ(name, "D_sloped");
	}

	// Slope 4 is a row without a picture; the desert kind has all rows but
	// another climate.
	EXPECT_EQ(groundobj_t::random_groundobj_for_climate(temperate_climate_bit, 4), nullptr);
	EXPECT_EQ(groundobj_t::random_groundobj_for_climate(temperate_climate_bit, 13), nullptr);
	EXPECT_STREQ(groundobj_t::random_groundobj_for_climate(desert_climate_bit, 80)->get_name(), "A_desert");
	EXPECT_STREQ(groundobj_t::random_groundobj_for_climate(tundra_climate_bit, 12)->get_name(), "D_sloped");
}

TEST_F(Groundobj, DrawWalksTheRunningTotalSoThatZeroPicksTheFirstCandidate)
{
	read_nodes({ kind("A_never", 1, 0), kind("B_often", 1, 10), kind("C_zero", 2, 0) });
	ASSERT_TRUE(groundobj_t::successfully_loaded());

	// A sum of 0 draws nothing.
	setkelrand(7, 0);
	const uint32 seed = get_random_seed();
	EXPECT_EQ(groundobj_t::random_groundobj_for_climate((climate_bits)2, 0), nullptr);
	EXPECT_EQ(get_random_seed(), seed);

	std::vector<uint32> draws;
	setkelrand(7, 0);
	for(int i = 0; i < 40; i++) {
		draws.push_back(kelrand(10));
	}
	setkelrand(7, 0);
	for(uint32 w : draws) {
		const groundobj_desc_t *desc = groundobj_t::random_groundobj_for_climate((climate_bits)1, 0);
		ASSERT_NE(desc, nullptr);
		EXPECT_STREQ(desc->get_name(), w == 0 ? "A_never" : "B_often") << w;
	}
	ASSERT_NE(std::find(draws.begin(), draws.end(), 0u), draws.end()) << "no draw of 0 in the sample";
}


namespace {

// A kind of `seasons` columns whose picture at row r, column c has the
// colour 4000 + 10 * r + c.
pak_node_t seasonal_kind(const char *name, uint8 seasons, int rows, sint32 cost = 0, bool trees_on_top = false)
{
	pak_groundobj_t spec;
	spec.name = name;
	spec.seasons = seasons;
	spec.cost = cost;
	spec.trees_on_top = trees_on_top;
	for(int r = 0; r < rows; r++) {
		std::vector<pak_node_t> row;
		for(int c = 0; c < seasons; c++) {
			row.push_back(pixel_image((uint16)(4000 + 10 * r + c)));
		}
		spec.images.push_back(std::move(row));
	}
	return pak_groundobj_node(spec);
}

// The column of row 0 a picture comes from; -1 for none.
int column_of(const groundobj_desc_t *desc, image_id image, int rows = 1)
{
	for(int r = 0; r < rows; r++) {
		for(int c = 0; c < desc->get_seasons(); c++) {
			if(desc->get_image_id((uint16)r, (uint16)c) == image) {
				return r * 100 + c;
			}
		}
	}
	return -1;
}

class GroundobjOnMap : public ::testing::Test
{
protected:
	void SetUp() override { clear_nature_registries(); }
	void TearDown() override { clear_nature_registries(); }
};

// Reads the object list saved at path, value by value or through the
// buffers, to its end without a short read.
void read_list(const std::string &path, koord3d at, bool buffered, objlist_t &list)
{
	loadsave_t f;
	ASSERT_TRUE(f.rd_open(path.c_str()));
	f.set_buffered(buffered);
	list.rdwr(&f, at);
	EXPECT_FALSE(f.had_short_read());
	f.set_buffered(false);
	f.close();
}

} // namespace


TEST_F(GroundobjOnMap, PictureFollowsSnowSeasonAndSlope)
{
	read_nodes({ seasonal_kind("one", 1, 1), seasonal_kind("two", 2, 1), seasonal_kind("three", 3, 1),
		seasonal_kind("five", 5, 1), seasonal_kind("sloped", 1, 81) });
	groundobj_t::successfully_loaded();
	test_world_t w(8, 8);
	karte_t &welt = w.world();
	w.set_land(koord(4, 4), 0, slope_t::north);

	auto shown = [&](const char *name, koord3d at) {
		const groundobj_desc_t *desc = groundobj_t::desc_table.get(name);
		groundobj_t g(at, desc);
		g.set_flag(obj_t::not_on_map);
		return column_of(desc, g.get_image(), desc->get_image_rows());
	};
	const koord3d low(1, 1, 0);
	const koord3d snowy(1, 1, (sint8)welt.get_snowline());
	EXPECT_EQ(shown("one", snowy), 0);
	EXPECT_EQ(shown("two", low), 0);
	EXPECT_EQ(shown("two", snowy), 1);
	EXPECT_EQ(shown("three", snowy), 2);
	EXPECT_EQ(shown("five", snowy), 4);
	// January: the first of the four snow-free pictures.
	ASSERT_EQ(welt.get_last_month(), 0);
	EXPECT_EQ(shown("five", low), 0);
	EXPECT_EQ(shown("three", low), 0);
	// Several rows: the ground's slope picks the row.
	EXPECT_EQ(shown("sloped", low), 0);
	EXPECT_EQ(shown("sloped", w.surface(koord(4, 4))->get_pos()), (int)slope_t::north * 100);

	// Through the year the five-season kind steps on at April, July and October.
	std::vector<int> by_month;
	for(int m = 0; m < 12; m++) {
		by_month.push_back(shown("five", low));
		welt.step_month();
	}
	EXPECT_EQ(by_month, (std::vector<int>{ 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3 }));
}


TEST_F(GroundobjOnMap, InfoShowsTheRemovalCostAndTreesGrowBesideOnlyWhereTheKindAllows)
{
	read_nodes({ seasonal_kind("Rock", 1, 1, 250), seasonal_kind("Meadow", 1, 1, 0, true), pak_tree_node([] {
		pak_tree_t t;
		t.name = "Oak";
		t.climates = temperate_climate_bit;
		t.images = { { pixel_image(1) }, { pixel_image(2) }, { pixel_image(3) }, { pixel_image(4) }, { pixel_image(5) } };
		return t;
	}()) });
	groundobj_t::successfully_loaded();
	baum_t::successfully_loaded();
	test_world_t w(8, 8);
	grund_t *rock_ground = w.surface(koord(1, 1));
	grund_t *meadow_ground = w.surface(koord(2, 2));
	rock_ground->obj_add(new groundobj_t(rock_ground->get_pos(), groundobj_t::desc_table.get("Rock")));
	meadow_ground->obj_add(new groundobj_t(meadow_ground->get_pos(), groundobj_t::desc_table.get("Meadow")));
	EXPECT_EQ(baum_t::plant_tree_on_coordinate(koord(1, 1), 3, 1), 0);
	EXPECT_EQ(baum_t::plant_tree_on_coordinate(koord(2, 2), 3, 1), 1);

	cbuffer_t buf;
	rock_ground->obj_bei(0)->info(buf);
	EXPECT_NE(std::string(buf.get_str()).find("2.50"), std::string::npos) << buf.get_str();
}


// The static object and the animal share their removal and their text: one
// table over both, so that neither drifts from the other.
TEST_F(GroundobjOnMap, RemovalBooksTheKindsCostBackAndTheTextNamesTheKind)
{
	pak_groundobj_t deer;
	deer.name = "Deer";
	deer.speed_kmh = 8;
	deer.cost = 400;
	for(int d = 0; d < 8; d++) {
		deer.images.push_back({ pixel_image((uint16)(5000 + d)) });
	}
	read_nodes({ seasonal_kind("Rock", 1, 1, 250), pak_groundobj_node(deer) });
	groundobj_t::successfully_loaded();
	movingobj_t::successfully_loaded();
	test_world_t w(8, 8);
	player_t *remover = w.world().get_player(0);
	ASSERT_NE(remover, nullptr);
	const koord3d at = w.surface(koord(1, 1))->get_pos();

	struct row_t
	{
		const char *what;
		std::unique_ptr<obj_t> object;
		sint64 cost;
		const char *name;
	};
	row_t rows[] = {
		{ "static object", std::make_unique<groundobj_t>(at, groundobj_t::desc_table.get("Rock")), 250, "Rock" },
		{ "animal", std::make_unique<movingobj_t>(at, movingobj_t::desc_table.get("Deer")), 400, "Deer" },
	};
	for(row_t &row : rows) {
		SCOPED_TRACE(row.what);
		row.object->set_flag(obj_t::not_on_map);
		cbuffer_t buf;
		row.object->info(buf);
		const std::string text = buf.get_str();
		EXPECT_NE(text.find(row.name), std::string::npos) << text;
		EXPECT_NE(text.find("cost for removal"), std::string::npos) << text;
		const sint64 before = remover->get_finance()->get_account_balance();
		row.object->cleanup(remover);
		EXPECT_EQ(remover->get_finance()->get_account_balance(), before - row.cost);
	}
}


// A list's ground objects come back with their kinds by name, offsets and
// owners, at the list's place and marked dirty, read through the buffers
// (where an entry is taken whole) as value by value: under the same kinds,
// kinds listed in another order, a kind gone (a random one instead) and no
// kinds at all (dropped). Each registry is read after the one before, so a
// kind found for an earlier load is not trusted beyond its registry.
TEST_F(GroundobjOnMap, RecordKeepsTheKindAndUnknownKindsBecomeRandomOrAreDropped)
{
	temp_dir_t dir;
	struct row_t
	{
		const char *what;
		std::vector<const char *> kinds_on_reading;
		std::vector<const char *> kinds;   // of the objects read, in the list's order
	};
	const std::vector<row_t> rows = {
		{ "same kinds", { "Rock", "Bush" }, { "Rock", "Bush", "Rock", "Rock" } },
		{ "kinds listed in another order", { "Rock", "Bush", "Aster" }, { "Rock", "Bush", "Rock", "Rock" } },
		{ "a kind gone, another one", { "Bush" }, { "Bush", "Bush", "Bush", "Bush" } },
		{ "the other kind gone", { "Rock" }, { "Rock", "Rock", "Rock", "Rock" } },
		{ "no kinds at all", {}, {} },
		{ "same kinds again", { "Rock", "Bush" }, { "Rock", "Bush", "Rock", "Rock" } },
	};
	const char *saved_kinds[] = { "Rock", "Bush", "Rock", "Rock" };
	const std::string path = dir.path() + "/g.sve";
	test_world_t w(8, 8);
	const koord3d at(3, 3, 0);
	{
		clear_nature_registries();
		read_nodes({ seasonal_kind("Rock", 1, 1), seasonal_kind("Bush", 1, 1) });
		groundobj_t::successfully_loaded();
		objlist_t saved;
		for(int i = 0; i < 4; i++) {
			groundobj_t *g = new groundobj_t(at, groundobj_t::desc_table.get(saved_kinds[i]));
			g->set_flag(obj_t::not_on_map);
			g->set_xoff((sint8)(7 * i - 9));
			g->set_yoff((sint8)(5 - 4 * i));
			g->set_owner_nr((uint8)(3 * i + 1));
			ASSERT_TRUE(saved.add(g));
		}
		ASSERT_TRUE(write_then_read(path, loadsave_t::binary, "0.120.7", [&](loadsave_t &f) { saved.rdwr(&f, at); },
			[](loadsave_t &) {}));
	}
	for(const row_t &r : rows) {
		for(bool buffered : { false, true }) {
			SCOPED_TRACE(std::string(r.what) + (buffered ? ", through the buffers" : ", value by value"));
			clear_nature_registries();
			std::vector<pak_node_t> nodes;
			for(const char *k : r.kinds_on_reading) {
				nodes.push_back(seasonal_kind(k, 1, 1));
			}
			if(!nodes.empty()) {
				read_nodes(std::move(nodes));
			}
			groundobj_t::successfully_loaded();
			objlist_t list;
			ASSERT_NO_FATAL_FAILURE(read_list(path, at, buffered, list));
			ASSERT_EQ(list.get_top(), r.kinds.size());
			for(uint8 i = 0; i < list.get_top(); i++) {
				SCOPED_TRACE(i);
				const groundobj_t *loaded = dynamic_cast<const groundobj_t *>(list.bei(i));
				ASSERT_NE(loaded, nullptr);
				ASSERT_NE(loaded->get_desc(), nullptr);
				EXPECT_STREQ(loaded->get_desc()->get_name(), r.kinds[i]);
				EXPECT_EQ(loaded->get_xoff(), 7 * i - 9);
				EXPECT_EQ(loaded->get_yoff(), 5 - 4 * i);
				EXPECT_EQ(loaded->get_owner_nr(), 3 * i + 1);
				EXPECT_EQ(loaded->get_pos(), at);
				EXPECT_TRUE(loaded->get_flag(obj_t::dirty));
			}
		}
	}
}


// Kinds registered after a load, the registry not cleared between (a later
// pak file overlays a kind, another sorts before it): the next load reads
// every object by the registry as it stands then, not by the kind an
// earlier load found for the same name. A kind unknown to the first load
// and registered since is read as itself.
TEST_F(GroundobjOnMap, KindsRegisteredAfterALoadDecideTheNextLoad)
{
	temp_dir_t dir;
	const std::string path = dir.path() + "/g.sve";
	test_world_t w(8, 8);
	const koord3d at(3, 3, 0);
	const char *saved_kinds[] = { "Rock", "Rock", "Bush", "Rock" };
	{
		read_nodes({ seasonal_kind("Rock", 1, 1), seasonal_kind("Bush", 1, 1) });
		groundobj_t::successfully_loaded();
		objlist_t saved;
		for(const char *kind : saved_kinds) {
			groundobj_t *g = new groundobj_t(at, groundobj_t::desc_table.get(kind));
			g->set_flag(obj_t::not_on_map);
			ASSERT_TRUE(saved.add(g));
		}
		ASSERT_TRUE(write_then_read(path, loadsave_t::binary, "0.120.7", [&](loadsave_t &f) { saved.rdwr(&f, at); },
			[](loadsave_t &) {}));
	}
	const auto read = [&](bool buffered) {
		objlist_t list;
		read_list(path, at, buffered, list);
		std::vector<const groundobj_desc_t *> kinds;
		for(uint8 i = 0; i < list.get_top(); i++) {
			kinds.push_back(static_cast<const groundobj_t *>(list.bei(i))->get_desc());
		}
		return kinds;
	};
	for(bool buffered : { false, true }) {
		SCOPED_TRACE(buffered ? "through the buffers" : "value by value");
		clear_nature_registries();
		read_nodes({ seasonal_kind("Rock", 1, 1) });
		groundobj_t::successfully_loaded();
		const groundobj_desc_t *first_rock = groundobj_t::desc_table.get("Rock");
		// Bush unknown: a random kind, of which there is one.
		const std::vector<const groundobj_desc_t *> before(4, first_rock);
		EXPECT_EQ(read(buffered), before);
		read_nodes({ seasonal_kind("Aster", 1, 1), seasonal_kind("Rock", 2, 1), seasonal_kind("Bush", 1, 1) });
		groundobj_t::successfully_loaded();
		const groundobj_desc_t *rock = groundobj_t::desc_table.get("Rock");
		const groundobj_desc_t *bush = groundobj_t::desc_table.get("Bush");
		ASSERT_NE(rock, first_rock);
		ASSERT_EQ(rock->get_seasons(), 2);
		const std::vector<const groundobj_desc_t *> after = { rock, rock, bush, rock };
		EXPECT_EQ(read(buffered), after);
	}
}

#include "boden/boden.h"

#include <gtest/gtest.h>

#include <vector>

#include "boden/brueckenboden.h"
#include "boden/fundament.h"
#include "boden/monorailboden.h"
#include "boden/tunnelboden.h"
#include "boden/wasser.h"
#include "dataobj/environment.h"
#include "descriptor/ground_desc.h"
#include "descriptor/reader/obj_reader.h"
#include "descriptor/skin_desc.h"
#include "kelskin.h"
#include "pakwriter/pak_writer.h"
#include "pakwriter/rle_image.h"
#include "support/pak_files.h"
#include "support/tempdir.h"
#include "support/test_world.h"

namespace {

// A skin list of n one-pixel images.
pak_node_t pixel_images(int n)
{
	std::vector<pak_node_t> list;
	for(int i = 0; i < n; i++) {
		list.push_back(pak_image_node(rle_encode({ (uint32)(0x1000 + i) }, 1, 1), false));
	}
	return pak_imagelist_node(std::move(list));
}


// Reads the sidewalk and tunnel texture skins with these image counts.
void load_ground_skins(int sidewalk, int tunnel)
{
	skinverwaltung_t::reset();
	temp_dir_t dir;
	pak_node_t root = pak_root_node();
	root.add_child(pak_skin_node(obj_miscimages, "Sidewalk", pixel_images(sidewalk)));
	root.add_child(pak_skin_node(obj_miscimages, "TunnelTexture", pixel_images(tunnel)));
	obj_reader_t::read_file(write_pak(dir, "skins.pak", root).c_str());
	ASSERT_NE(skinverwaltung_t::fussweg, nullptr);
	ASSERT_NE(skinverwaltung_t::tunnel_texture, nullptr);
}


image_id sidewalk(uint16 i)
{
	return skinverwaltung_t::fussweg->get_image_id(i);
}


image_id tunnel_texture(uint16 i)
{
	return skinverwaltung_t::tunnel_texture->get_image_id(i);
}


class GroundKinds : public ::testing::Test
{
protected:
	void TearDown() override
	{
		grund_t::underground_mode = grund_t::ugm_none;
		grund_t::underground_level = 127;
	}
};

} // namespace


TEST_F(GroundKinds, SkinIndexOfSingleAndDoubleSlopes)
{
	struct { uint8 slope; uint16 index; } cases[] = {
		{ slope_t::flat, 0 },
		{ slope_t::southwest, 1 },
		{ slope_t::south, 3 },
		{ slope_t::north, 12 },
		{ 39, 14 },
		{ 8, 3 + 12 },              // the south slope, two levels
		{ 72, 12 + 12 },            // the north slope, two levels
		{ slope_t::all_up_two, 255 + 12 },
		{ 81, 255 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(boden_t::skin_index(c.slope), c.index) << (int)c.slope;
	}
}


// The sidewalk image by snow: the snow image from the snowline on and in the
// arctic, the transition image one level below the snowline on slopes, and
// the plain image where the skin lacks the others.
TEST_F(GroundKinds, SidewalkImagesBySnowAndSlope)
{
	test_world_t::options_t o;
	o.snowline = 5;
	test_world_t w(4, 4, o);
	ASSERT_EQ(w.world().get_snowline(), 5);

	load_ground_skins(6, 1);
	struct { uint8 slope; sint16 h; climate cl; image_id expect; const char *what; } full[] = {
		{ slope_t::flat, 5, temperate_climate, sidewalk(1), "flat at the snowline" },
		{ slope_t::flat, 2, temperate_climate, sidewalk(0), "flat below" },
		{ slope_t::flat, 2, arctic_climate, sidewalk(1), "arctic" },
		{ slope_t::flat, 4, temperate_climate, sidewalk(0), "flat one below: no transition" },
		{ slope_t::southwest, 4, temperate_climate, sidewalk(3), "slope one below: transition" },
		{ slope_t::southwest, 3, temperate_climate, sidewalk(1), "slope two below" },
	};
	for(const auto &c : full) {
		EXPECT_EQ(boden_t::sidewalk_image(c.slope, c.h, c.cl), c.expect) << c.what;
	}

	// The south slope (index 3) on a skin of four images: neither the snow
	// image 4 nor the transition image 5 exists.
	load_ground_skins(4, 1);
	EXPECT_EQ(boden_t::sidewalk_image(slope_t::south, 6, temperate_climate), sidewalk(3));
	EXPECT_EQ(boden_t::sidewalk_image(slope_t::south, 4, temperate_climate), sidewalk(3));
	load_ground_skins(1, 1);
	EXPECT_EQ(boden_t::sidewalk_image(slope_t::flat, 6, temperate_climate), sidewalk(0));
	EXPECT_EQ(boden_t::sidewalk_image(slope_t::south, 2, temperate_climate), NO_IMAGE);
}


TEST_F(GroundKinds, PlainLandShowsItsClimateOrTheSea)
{
	test_world_t w(4, 4);
	boden_t *hill = w.set_land(koord(1, 1), 0, slope_t::north);
	EXPECT_EQ(hill->get_image(), ground_desc_t::get_climate_tile(temperate_climate, slope_t::north));
	w.world().set_climate(koord(2, 2), desert_climate);
	boden_t *sand = w.set_land(koord(2, 2), 0);
	EXPECT_EQ(sand->get_image(), ground_desc_t::get_climate_tile(desert_climate, slope_t::flat));
}


// Water shows its depth below the surface at the north-west corner, limited
// to the pakset's depth levels; in the sliced view a bed above the slice has
// no image. Water connects to the water next to it.
TEST_F(GroundKinds, WaterDepthAndConnections)
{
	test_world_t w(5, 5);
	const sint16 saved_levels = ground_desc_t::water_depth_levels;
	ground_desc_t::water_depth_levels = 3;

	struct { sint8 bed; image_id depth; } cases[] = { { 0, 0 }, { -1, 1 }, { -2, 2 }, { -6, 3 } };
	for(const auto &c : cases) {
		wasser_t *sea = w.set_water(koord(2, 2), 0, c.bed);
		EXPECT_EQ(sea->get_image(), c.depth) << (int)c.bed;
		EXPECT_EQ(sea->get_hoehe(), 0);
	}

	w.set_water(koord(2, 1), 0, -2);
	w.set_water(koord(3, 2), 0, -2);
	wasser_t *sea = w.set_water(koord(2, 2), 0, -2);
	EXPECT_EQ(sea->get_ribi(), ribi_t::north | ribi_t::east);
	EXPECT_EQ(sea->get_canal_ribi(), ribi_t::none);
	EXPECT_EQ(sea->get_weg_ribi(water_wt), ribi_t::north | ribi_t::east);
	EXPECT_EQ(sea->get_weg_ribi(road_wt), ribi_t::none);
	sea->rotate90();
	EXPECT_EQ(sea->get_ribi(), ribi_t::east | ribi_t::south);

	grund_t::underground_mode = grund_t::ugm_level;
	grund_t::underground_level = -3;
	sea = w.set_water(koord(1, 1), 0, -2);
	EXPECT_EQ(sea->get_image(), NO_IMAGE);
	grund_t::underground_level = -2;
	sea->calc_image();
	EXPECT_EQ(sea->get_image(), 2u);
	ground_desc_t::water_depth_levels = saved_levels;
}


// Water joins only the open water beside it that the neighbour search
// finds: of its own height, also under a bridge deck or above a tunnel, not
// water standing higher or lower, nor land or a deck at the water's height.
TEST_F(GroundKinds, WaterJoinsOnlyTheOpenWaterOfItsHeightBesideIt)
{
	enum beside_t { same_water, higher_water, lower_water, land, water_under_deck, water_over_tunnel, deck_at_water_height };
	struct { beside_t east; ribi_t::ribi ribi; } cases[] = {
		{ same_water, ribi_t::east },
		{ higher_water, ribi_t::none },
		{ lower_water, ribi_t::none },
		{ land, ribi_t::none },
		{ water_under_deck, ribi_t::east },
		{ water_over_tunnel, ribi_t::east },
		{ deck_at_water_height, ribi_t::none },
	};
	for(const auto &c : cases) {
		test_world_t w(5, 5);
		const koord east(3, 2);
		switch(c.east) {
			case same_water: w.set_water(east, 0, -2); break;
			case higher_water: w.set_water(east, 1, -2); break;
			case lower_water: w.set_water(east, -1, -2); break;
			case land: w.set_land(east, 0); break;
			case water_under_deck:
				w.set_water(east, 0, -2);
				w.add_ground(new brueckenboden_t(koord3d(east, 2), slope_t::flat, slope_t::flat));
				break;
			case water_over_tunnel:
				w.set_water(east, 0, -2);
				w.add_ground(new tunnelboden_t(koord3d(east, -4), slope_t::flat));
				break;
			case deck_at_water_height:
				w.set_land(east, -2);
				w.add_ground(new brueckenboden_t(koord3d(east, 0), slope_t::flat, slope_t::flat));
				break;
		}
		wasser_t *sea = w.set_water(koord(2, 2), 0, -2);
		EXPECT_EQ(sea->get_ribi(), c.ribi) << (int)c.east;
		EXPECT_EQ(sea->get_canal_ribi(), ribi_t::none) << (int)c.east;
	}
}


// A sea over the whole map: every square joins the water beside it on the
// map and no further, at the map's edges and corners as inside, with the
// depth image of the squares inside.
TEST_F(GroundKinds, WaterAtTheMapsEdgesJoinsOnlyTheWaterOnTheMap)
{
	struct map_t
	{
		sint16 w, h;
	};
	for(const map_t m : { map_t{ 5, 4 }, map_t{ 3, 3 }, map_t{ 1, 3 }, map_t{ 2, 1 } }) {
		test_world_t w(m.w, m.h);
		for(sint16 y = 0; y < m.h; y++) {
			for(sint16 x = 0; x < m.w; x++) {
				w.set_water(koord(x, y), 0, -2);
			}
		}
		const image_id depth = w.surface(koord(0, 0))->get_image();
		for(sint16 y = 0; y < m.h; y++) {
			for(sint16 x = 0; x < m.w; x++) {
				wasser_t *sea = static_cast<wasser_t *>(w.surface(koord(x, y)));
				sea->calc_image();
				ribi_t::ribi on_map = ribi_t::none;
				on_map |= y > 0 ? ribi_t::north : ribi_t::none;
				on_map |= y < m.h - 1 ? ribi_t::south : ribi_t::none;
				on_map |= x < m.w - 1 ? ribi_t::east : ribi_t::none;
				on_map |= x > 0 ? ribi_t::west : ribi_t::none;
				EXPECT_EQ(sea->get_ribi(), on_map) << m.w << " x " << m.h << " at " << x << "," << y;
				EXPECT_EQ(sea->get_image(), depth) << m.w << " x " << m.h << " at " << x << "," << y;
				EXPECT_EQ(sea->get_hoehe(), 0);
			}
		}
	}
}


TEST_F(GroundKinds, FoundationsStandFlatOnTopOfTheirSlope)
{
	struct { uint8 slope; sint8 height; } cases[] = {
		{ slope_t::flat, 3 }, { slope_t::north, 4 }, { slope_t::southwest, 4 }, { 8, 5 }, { slope_t::all_up_two, 4 },
	};
	for(const auto &c : cases) {
		fundament_t f(koord3d(1, 1, 3), c.slope);
		EXPECT_EQ(f.get_hoehe(), c.height) << (int)c.slope;
		EXPECT_EQ(f.get_grund_hang(), slope_t::flat);
		EXPECT_EQ(f.get_image(), NO_IMAGE);
		EXPECT_TRUE(f.get_flag(grund_t::dirty));
	}
}


TEST_F(GroundKinds, TunnelFloorsAndMouths)
{
	test_world_t w(4, 4);
	load_ground_skins(1, 20);

	// Inside the hill: the texture of the slope.
	tunnelboden_t *inside = w.add_ground(new tunnelboden_t(koord3d(1, 1, -2), slope_t::south));
	inside->calc_image();
	EXPECT_EQ(inside->get_image(), tunnel_texture(3));
	EXPECT_EQ(inside->get_weg_hang(), slope_t::south);
	tunnelboden_t *flat = w.add_ground(new tunnelboden_t(koord3d(1, 1, -4), slope_t::flat));
	flat->calc_image();
	EXPECT_EQ(flat->get_image(), tunnel_texture(0));

	// The mouth: plain land drawn among the objects; its way enters level.
	tunnelboden_t *mouth = new tunnelboden_t(koord3d(2, 2, 0), slope_t::east);
	w.square(koord(2, 2))->kartenboden_setzen(mouth);
	EXPECT_EQ(mouth->get_image(), ground_desc_t::get_climate_tile(temperate_climate, slope_t::east));
	EXPECT_TRUE(mouth->get_flag(grund_t::draw_as_obj));
	EXPECT_EQ(mouth->get_weg_hang(), slope_t::flat);
	EXPECT_STREQ(mouth->get_name(), "Tunnelboden");

	// A mouth rising east with a wall on its north edge makes its eastern
	// neighbour draw among the objects.
	grund_t *east = w.surface(koord(3, 2));
	w.set_land(koord(2, 1), 2);
	east->clear_flag(grund_t::draw_as_obj);
	mouth->calc_image();
	EXPECT_GT(mouth->get_back_image_code(), 11);
	EXPECT_TRUE(east->get_flag(grund_t::draw_as_obj));
	w.set_land(koord(2, 1), 0);
	east->clear_flag(grund_t::draw_as_obj);
	mouth->calc_image();
	EXPECT_EQ(mouth->get_back_image_code(), 0);
	EXPECT_FALSE(east->get_flag(grund_t::draw_as_obj));

	// Seen all underground the mouth shows the first texture image.
	grund_t::underground_mode = grund_t::ugm_all;
	mouth->calc_image();
	EXPECT_EQ(mouth->get_image(), tunnel_texture(0));
	EXPECT_FALSE(mouth->get_flag(grund_t::draw_as_obj));
	EXPECT_EQ(mouth->get_back_image_code(), 0);

	// A skin shorter than the index gives no image.
	grund_t::underground_mode = grund_t::ugm_none;
	load_ground_skins(1, 2);
	inside->calc_image();
	EXPECT_EQ(inside->get_image(), NO_IMAGE);
}


// A bridge ramp draws among the objects; only the exact south and east
// slopes with a back wall pass that on to the neighbour in front.
TEST_F(GroundKinds, BridgeRampsAndDecks)
{
	test_world_t w(4, 4);
	brueckenboden_t *deck = w.add_ground(new brueckenboden_t(koord3d(1, 1, 3), slope_t::flat, slope_t::flat));
	deck->calc_image();
	EXPECT_EQ(deck->get_image(), NO_IMAGE);
	EXPECT_EQ(deck->get_weg_yoff(), 0);

	// The walls come from the neighbours: the west one for the left back
	// wall, the north one for the walls coded 11 and up.
	const slope_t::type sw_up = 1;
	struct { uint8 slope; sint8 west_z; sint8 north_z; slope_t::type north_slope; sint8 code; bool passes; } cases[] = {
		{ slope_t::south, 2, 0, slope_t::flat, 8, true },
		{ slope_t::south, 0, 0, slope_t::flat, 0, false },
		{ 8, 3, 0, slope_t::flat, 4, false },
		{ slope_t::east, 0, 2, slope_t::flat, 88, true },
		{ slope_t::east, 0, 0, sw_up, 11, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE((int)c.slope);
		w.set_land(koord(0, 1), c.west_z);
		w.set_land(koord(1, 0), c.north_z, c.north_slope);
		brueckenboden_t *ramp = new brueckenboden_t(koord3d(1, 1, 0), c.slope, slope_t::flat);
		w.square(koord(1, 1))->kartenboden_setzen(ramp);
		const koord front = koord(1, 1) + koord::from_hang[c.slope];
		grund_t *neighbour = w.surface(front);
		neighbour->clear_flag(grund_t::draw_as_obj);
		ramp->calc_image();
		EXPECT_EQ(ramp->get_back_image_code(), c.code);
		EXPECT_TRUE(ramp->get_flag(grund_t::draw_as_obj));
		EXPECT_EQ(neighbour->get_flag(grund_t::draw_as_obj), c.passes);
		EXPECT_EQ(ramp->get_weg_yoff(), (sint8)(env_t::pak_tile_height_step * (c.slope == 8 ? 2 : 1)));
	}

	// A tunnel mouth tests the direction of its slope, so the double south
	// slope counts there.
	load_ground_skins(1, 1);
	tunnelboden_t *mouth = new tunnelboden_t(koord3d(2, 1, 0), 8);
	w.square(koord(2, 1))->kartenboden_setzen(mouth);
	grund_t *south = w.surface(koord(2, 2));
	w.set_land(koord(1, 1), 3);
	south->clear_flag(grund_t::draw_as_obj);
	mouth->calc_image();
	EXPECT_NE(mouth->get_back_image(false), NO_IMAGE);
	EXPECT_TRUE(south->get_flag(grund_t::draw_as_obj));
}


TEST_F(GroundKinds, ElevatedDecksWidenTheHeightRange)
{
	test_world_t w(4, 4);
	ASSERT_EQ(w.world().get_min_height(), 0);
	ASSERT_EQ(w.world().get_max_height(), 0);
	monorailboden_t *low = w.add_ground(new monorailboden_t(koord3d(1, 1, -3), slope_t::flat));
	EXPECT_EQ(w.world().get_min_height(), -3);
	monorailboden_t *high = w.add_ground(new monorailboden_t(koord3d(1, 1, 6), slope_t::flat));
	EXPECT_EQ(w.world().get_max_height(), 6);
	EXPECT_EQ(w.world().get_min_height(), -3);
	high->calc_image();
	EXPECT_EQ(high->get_image(), NO_IMAGE);
	EXPECT_STREQ(low->get_name(), "Monorailboden");
}

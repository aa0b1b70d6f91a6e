#include "descriptor/ground_desc.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boden/boden.h"
#include "dataobj/environment.h"
#include "dataobj/ribi.h"
#include "descriptor/image.h"
#include "descriptor/reader/obj_reader.h"
#include "display/kelgraph_images.h"
#include "kelworld.h"
#include "pakwriter/goods_ground_nodes.h"
#include "support/bmp_file.h"
#include "support/fatal_pattern.h"
#include "support/pak_files.h"
#include "support/rle_test_image.h"
#include "support/tempdir.h"

namespace {

// The slopes of 1 to 79 that have a tile without double grounds: those
// whose slope flags have neither the double nor the all-up bit. Slopes 33
// and 34 have no flag bits at all, so they count although a corner is two
// levels high; without a light map of their own their tiles are single
// pixels.
const uint8 single_slopes[] = { 1, 3, 4, 9, 10, 12, 13, 27, 28, 30, 31, 33, 34, 36, 37, 39 };

class GroundTextures : public ::testing::Test
{
protected:
	temp_dir_t dir;
	sint16 raster = 0;
	uint8 height_step = 0;

	void SetUp() override
	{
		// As in a fresh program: the first generation decides.
		ground_desc_t::double_grounds = true;
		raster = base_tile_raster_width;
		height_step = env_t::pak_tile_height_step;
		env_t::pak_tile_height_step = 8;
	}
	void TearDown() override
	{
		display_set_base_raster_width(raster);
		env_t::pak_tile_height_step = height_step;
	}

	void load(const pak_ground_set_t &set = pak_ground_set_t())
	{
		pak_node_t root = pak_root_node();
		for(pak_node_t &n : pak_ground_nodes(set)) {
			root.add_child(std::move(n));
		}
		obj_reader_t::read_file(write_pak(dir, "grounds.pak", root).c_str());
		ASSERT_TRUE(ground_desc_t::successfully_loaded());
	}

	static image_t *image_of(const rle_image_t &r)
	{
		return make_test_image(r.data, r.x, r.y, r.w, r.h, false);
	}
};


// One light-map row: clear count, then one run of these pixels.
std::vector<uint16> light_row(uint16 clear, std::vector<uint16> pixels)
{
	std::vector<uint16> row = { clear, (uint16)pixels.size() };
	row.insert(row.end(), pixels.begin(), pixels.end());
	row.push_back(0);
	return row;
}

uint16 grey(int v)
{
	return pak_rgb555(v, v, v);
}

} // namespace


TEST_F(GroundTextures, WithoutDoubleGroundsABlockHoldsSeventeenTiles)
{
	load();
	karte_t world;
	ground_desc_t::init_ground_textures(&world);

	EXPECT_FALSE(ground_desc_t::double_grounds);
	EXPECT_EQ(ground_desc_t::world, &world);
	const image_id o = ground_desc_t::image_offset;
	ASSERT_NE(o, NO_IMAGE);
	// 9 blocks of 17 tiles, 16 snow masks, 17 x 15 climate and 17 x 15 shore masks.
	EXPECT_EQ(get_image_count() - o, 9u * 17 + 16 + 2 * 17 * 15);

	EXPECT_EQ(ground_desc_t::get_water_tile(0), o);
	for(int i = 0; i < 16; i++) {
		SCOPED_TRACE(single_slopes[i]);
		EXPECT_EQ(ground_desc_t::get_water_tile(single_slopes[i]), o + 1 + i);
		EXPECT_EQ(ground_desc_t::get_snow_tile(single_slopes[i]), o + 8 * 17 + 1 + i);
		EXPECT_EQ(ground_desc_t::get_alpha_tile(single_slopes[i]), o + 153 + i);
	}
	for(uint8 s : { 2, 40, 41, 79 }) {
		SCOPED_TRACE(s);
		EXPECT_EQ(ground_desc_t::get_water_tile(s), NO_IMAGE);
		EXPECT_EQ(ground_desc_t::get_alpha_tile(s), NO_IMAGE);
		EXPECT_EQ(ground_desc_t::get_alpha_tile(s, 3), NO_IMAGE);
		EXPECT_EQ(ground_desc_t::get_beach_tile(s, 3), NO_IMAGE);
	}
	// Slope 80 has the position after the last tile.
	EXPECT_EQ(ground_desc_t::get_water_tile(80), o + 17);
	EXPECT_EQ(ground_desc_t::get_alpha_tile(0), NO_IMAGE);

	// Climate index 2 is the mediterranean climate; water and desert share
	// index 0.
	EXPECT_EQ(ground_desc_t::get_climate_tile(desert_climate, 0), o + 17);
	EXPECT_EQ(ground_desc_t::get_climate_tile(water_climate, 0), o + 17);
	EXPECT_EQ(ground_desc_t::get_climate_tile(mediterran_climate, 0), o + 3 * 17);
	EXPECT_EQ(ground_desc_t::get_climate_tile(arctic_climate, 4), o + 7 * 17 + 3);
	EXPECT_EQ(ground_desc_t::get_climate_tile(MAX_CLIMATES, 0), NO_IMAGE);

	// Corner masks come in pairs per slope and pattern.
	EXPECT_EQ(ground_desc_t::get_alpha_tile(0, 1), o + 169);
	EXPECT_EQ(ground_desc_t::get_beach_tile(0, 1), o + 170);
	EXPECT_EQ(ground_desc_t::get_alpha_tile(0, 2), o + 171);
	EXPECT_EQ(ground_desc_t::get_alpha_tile(1, 1), o + 169 + 30);
	EXPECT_EQ(ground_desc_t::get_beach_tile(39, 15), get_image_count() - 1);
	EXPECT_EQ(ground_desc_t::get_alpha_tile(0, 0), NO_IMAGE);
	EXPECT_EQ(ground_desc_t::get_alpha_tile(0, 16), NO_IMAGE);

	// Generated tiles have the shape of their light map; those of slopes
	// without one are single pixels.
	sint16 x, y, w, h;
	display_get_base_image_offset(ground_desc_t::get_climate_tile(temperate_climate, 33), &x, &y, &w, &h);
	EXPECT_EQ(w, 1);
	display_get_base_image_offset(ground_desc_t::get_climate_tile(temperate_climate, 0), &x, &y, &w, &h);
	EXPECT_EQ(w, 64);
	EXPECT_EQ(y, 32);
}

TEST_F(GroundTextures, WithDoubleGroundsEverySlopeUpToTwoLevelsHasATile)
{
	pak_ground_set_t set;
	set.double_grounds = true;
	set.full_climate = true;
	load(set);
	karte_t world;
	ground_desc_t::init_ground_textures(&world);

	EXPECT_TRUE(ground_desc_t::double_grounds);
	const image_id o = ground_desc_t::image_offset;
	EXPECT_EQ(get_image_count() - o, 9u * 65 + 64 + 2 * 65 * 15);
	EXPECT_EQ(ground_desc_t::get_water_tile(80), o + 65);
	EXPECT_EQ(ground_desc_t::get_water_tile(2), o + 2);
	EXPECT_EQ(ground_desc_t::get_water_tile(40), NO_IMAGE);
	EXPECT_NE(ground_desc_t::get_alpha_tile(2), NO_IMAGE);
	EXPECT_EQ(ground_desc_t::get_alpha_tile(40), NO_IMAGE);
}

TEST_F(GroundTextures, DoubleGroundLightMapsWithoutTheFullClimateMasksAreFatal)
{
	pak_ground_set_t set;
	set.double_grounds = true;
	load(set);
	// the world made after the pakset builds the textures
	EXPECT_DEATH({ karte_t world; },
		fatal_pattern("ground_desc_t::init_ground_textures()", "assertion \"!double_grounds || full_climate\" failed"));
}

TEST_F(GroundTextures, ClimateTextureAndOutsideMustBeOfOneWidth)
{
	pak_node_t root = pak_root_node();
	for(pak_node_t &n : pak_ground_nodes()) {
		root.add_child(std::move(n));
	}
	root.add_child(pak_ground_node("Outside", std::vector<std::vector<rle_image_t>>{ { pak_tile_image(32, 0, 8, 9) } }));
	obj_reader_t::read_file(write_pak(dir, "grounds.pak", root).c_str());
	ASSERT_TRUE(ground_desc_t::successfully_loaded());
	EXPECT_DEATH({ karte_t world; }, fatal_pattern("ground_desc_t::init_ground_textures()",
		"assertion \"boden_texture->get_image_ptr(0)->get_pic()->w == ground_desc_t::outside->get_image_ptr(0)->get_pic()->w\" failed"));
}

// Also after an earlier generation whose numbers were freed with the image
// offset cleared, as a caller handing on an emptied registry does: that
// generation's images are no longer registered and must not be taken for
// the first world's.
TEST_F(GroundTextures, ASecondWorldFreesTheFirstGenerationAndGetsTheSameNumbers)
{
	load();
	for(const bool earlier_freed : { false, true }) {
		SCOPED_TRACE(earlier_freed ? "after a freed generation" : "first generation");
		if(earlier_freed) {
			karte_t earlier;
			ground_desc_t::init_ground_textures(&earlier);
			display_free_all_images_above(ground_desc_t::image_offset);
			ground_desc_t::image_offset = NO_IMAGE;
		}
		{
			karte_t first;
			ground_desc_t::init_ground_textures(&first);
		}
		const image_id offset = ground_desc_t::image_offset;
		const image_id count = get_image_count();
		const image_id beach = ground_desc_t::get_beach_tile(13, 7);

		karte_t second;
		ground_desc_t::init_ground_textures(&second);
		EXPECT_EQ(ground_desc_t::image_offset, offset);
		EXPECT_EQ(get_image_count(), count);
		EXPECT_EQ(ground_desc_t::get_beach_tile(13, 7), beach);
	}
}

// Numbers registered after a generation belong to their images: a new
// generation neither frees nor reuses them, whether they came after the
// textures or into a registry emptied and filled again since.
TEST_F(GroundTextures, ANewGenerationLeavesImagesRegisteredSinceTheLastOne)
{
	load();
	const rle_image_t pixels = pak_square_image(3, pak_rgb555(31, 0, 0));
	karte_t world;
	for(const bool registry_emptied : { false, true }) {
		SCOPED_TRACE(registry_emptied ? "registry emptied in between" : "registered after the textures");
		ground_desc_t::init_ground_textures(&world);
		if(registry_emptied) {
			display_free_all_images_above(0);
		}
		image_t *later = image_of(pixels);
		register_image(later);
		ASSERT_NE(later->imageid, NO_IMAGE);

		ground_desc_t::init_ground_textures(&world);
		ASSERT_LT(later->imageid, get_image_count());
		EXPECT_EQ(images[later->imageid].base_data, later->get_data());
		EXPECT_GT(ground_desc_t::image_offset, later->imageid);
		EXPECT_EQ(images[ground_desc_t::get_beach_tile(13, 7)].w, base_tile_raster_width);
		image_t::destroy(later);
	}
}


TEST_F(GroundTextures, TexturedTilesMultiplyLightAndTextureChannelByChannel)
{
	// Texture pixel (r, c): red r, green c, blue 20.
	image_t *texture = image_of(pak_square_image(4, [](int r, int c) { return pak_rgb555(r, c, 20); }));
	// Two rows starting at row 1 of the texture; the second row runs past
	// the texture's right edge.
	std::vector<uint16> data = light_row(1, { grey(16), grey(8) });
	const std::vector<uint16> row2 = light_row(0, { grey(16), pak_rgb555(31, 31, 31), grey(16), grey(16), grey(16), grey(16) });
	data.insert(data.end(), row2.begin(), row2.end());
	image_t *light = make_test_image(data, 0, 1, 6, 2, false);

	image_t *tile = ground_desc_t::create_textured_tile(light, texture);
	ASSERT_NE(tile, nullptr);
	ASSERT_EQ(tile->len, light->len);
	EXPECT_EQ(tile->y, 1);
	const uint16 *p = tile->get_data();
	EXPECT_EQ(p[2], pak_rgb555(1, 1, 20));        // unchanged
	EXPECT_EQ(p[3], pak_rgb555(0, 1, 10));        // halved
	EXPECT_EQ(p[7], pak_rgb555(2, 0, 20));
	EXPECT_EQ(p[8], pak_rgb555(3, 1, 31));        // 31 x c / 16, at most 31
	// Columns beyond the texture take its last column.
	EXPECT_EQ(p[11], pak_rgb555(2, 3, 20));
	EXPECT_EQ(p[12], pak_rgb555(2, 3, 20));

	// Rows beyond the texture take its nearest row, above and below.
	image_t *low = make_test_image(light_row(0, { grey(16) }), 0, 9, 1, 1, false);
	image_t *high = make_test_image(light_row(0, { grey(16) }), 0, -5, 1, 1, false);
	image_t *low_tile = ground_desc_t::create_textured_tile(low, texture);
	image_t *high_tile = ground_desc_t::create_textured_tile(high, texture);
	EXPECT_EQ(low_tile->get_data()[2], pak_rgb555(3, 0, 20));
	EXPECT_EQ(high_tile->get_data()[2], pak_rgb555(0, 0, 20));

	image_t *none = ground_desc_t::create_textured_tile(nullptr, texture);
	EXPECT_EQ(none->w, 1);
	EXPECT_EQ(none->len, 4u);

	for(image_t *i : { texture, light, tile, low, high, low_tile, high_tile, none }) {
		image_t::destroy(i);
	}
}

TEST_F(GroundTextures, AlphaTilesFollowTheCornerHeightsOfTheirSlope)
{
	// Every mask pixel is its own position, so that the tile shows where
	// each pixel came from.
	image_t *mask = image_of(pak_square_image(64, [](int r, int c) { return (uint16)(r * 64 + c); }));

	// The tile's top corner shows the mask's top-right corner: 32 pixels
	// down on a flat tile, one height step (64 x 8 / 64 = 8 pixels) higher
	// when the north-west corner is raised by one, two steps at two.
	struct { uint8 slope; sint16 top; } cases[] = { { 0, 32 }, { 27, 24 }, { 54, 16 } };
	for(const auto &c : cases) {
		SCOPED_TRACE(c.slope);
		image_t *light = image_of(pak_light_map(64, c.slope, 8));
		ASSERT_EQ(light->y, c.top);
		image_t *tile = ground_desc_t::create_alpha_tile(light, c.slope, mask);
		picture_t pic;
		ASSERT_TRUE(rle_decode_rows(tile->get_data(), tile->len, tile->w, tile->h, pic, nullptr, nullptr));
		EXPECT_EQ(pic.at(32, 0), 63u);
		image_t::destroy(tile);
		image_t::destroy(light);
	}

	image_t *light = image_of(pak_light_map(64, 0, 8));
	image_t *tile = ground_desc_t::create_alpha_tile(light, 0, mask);
	picture_t pic;
	ASSERT_TRUE(rle_decode_rows(tile->get_data(), tile->len, tile->w, tile->h, pic, nullptr, nullptr));
	// On the flat tile's middle line (row 48 at the side corners, 48 at
	// the centre) u = v = x: the mask's diagonal.
	EXPECT_EQ(pic.at(16, 48 - light->y), (uint32)(16 * 64 + 16));
	EXPECT_EQ(pic.at(40, 48 - light->y), (uint32)(40 * 64 + 40));

	image_t *single = ground_desc_t::create_alpha_tile(light, 0, nullptr);
	EXPECT_EQ(single->len, 4u);
	image_t *tiny_mask = image_of(pak_square_image(1, 5));
	image_t *tiny = ground_desc_t::create_alpha_tile(light, 0, tiny_mask);
	EXPECT_EQ(tiny->len, 4u);

	for(image_t *i : { mask, light, tile, single, tiny_mask, tiny }) {
		image_t::destroy(i);
	}
}

TEST_F(GroundTextures, GroundTilesByWaterHeightSnowlineAndClimate)
{
	pak_ground_set_t set;
	set.water_lists = 5;
	load(set);
	const sint16 groundwater = env_t::default_settings.get_groundwater();
	const sint16 winter = env_t::default_settings.get_winter_snowline();
	env_t::default_settings.set_groundwater(0);
	env_t::default_settings.set_winter_snowline(6);
	karte_t world;
	env_t::default_settings.set_groundwater(groundwater);
	env_t::default_settings.set_winter_snowline(winter);
	world.init_tiles();
	ground_desc_t::init_ground_textures(&world);
	ASSERT_EQ(world.get_snowline(), 6);

	world.set_water_hgt(koord(3, 3), 4);
	world.set_climate(koord(3, 3), temperate_climate);
	world.set_climate(koord(5, 5), desert_climate);
	world.set_climate(koord(6, 6), tropic_climate);

	auto water = [](int list) { return ground_desc_t::sea->get_image_id((uint16)list, 0); };
	auto climate_tile = [](climate c, uint8 s) { return ground_desc_t::get_climate_tile(c, s); };
	struct { koord3d pos; uint8 slope; image_id expect; const char *what; } cases[] = {
		{ koord3d(3, 3, 2), 0, water(2), "two below the water" },
		{ koord3d(3, 3, -1), 0, water(3), "deeper than the lists reach" },
		{ koord3d(3, 3, 4), 0, water(0), "flat at the water height" },
		{ koord3d(3, 3, 4), 4, climate_tile(temperate_climate, 4), "sloped at the water height" },
		{ koord3d(3, 3, 5), 0, climate_tile(temperate_climate, 0), "above the water" },
		{ koord3d(5, 5, 1), 12, climate_tile(desert_climate, 12), "desert" },
		{ koord3d(6, 6, 1), 0, climate_tile(tropic_climate, 0), "tropic" },
		{ koord3d(7, 7, 1), 0, climate_tile(desert_climate, 0), "water climate on land" },
		{ koord3d(3, 3, 6), 0, ground_desc_t::get_snow_tile(0), "at the snowline" },
		{ koord3d(-1, 2, 0), 0, water(0), "off the map at groundwater" },
		{ koord3d(-1, 2, 1), 3, climate_tile(desert_climate, 3), "off the map above" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		boden_t gr(c.pos);
		gr.set_grund_hang(c.slope);
		EXPECT_NE(c.expect, NO_IMAGE);
		EXPECT_EQ(ground_desc_t::get_ground_tile(&gr), c.expect);
	}
}

TEST_F(GroundTextures, OneWaterListServesEveryDepth)
{
	pak_ground_set_t set;
	set.water_lists = 1;
	load(set);
	karte_t world;
	world.init_tiles();
	ground_desc_t::init_ground_textures(&world);
	world.set_water_hgt(koord(1, 1), 5);
	boden_t deep(koord3d(1, 1, -3));
	EXPECT_EQ(ground_desc_t::get_ground_tile(&deep), ground_desc_t::sea->get_image_id(0, 0));
}

TEST_F(GroundTextures, GeneratedTilesAreDumpedForViewing)
{
	load();
	karte_t world;
	ground_desc_t::init_ground_textures(&world);
	std::vector<image_id> ids;
	for(image_id i = ground_desc_t::image_offset; i < get_image_count(); i++) {
		ids.push_back(i);
	}
	const std::string path = std::string(KEL_BINARY_DIR) + "/test-output/ground_tiles.bmp";
	// One row per block of 17 textured tiles, then the masks.
	ASSERT_TRUE(write_image_sheet(path, ids, 64, 17));
	FILE *fp = fopen(path.c_str(), "rb");
	ASSERT_NE(fp, nullptr);
	char magic[2] = {};
	EXPECT_EQ(fread(magic, 1, 2, fp), 2u);
	fclose(fp);
	EXPECT_EQ(magic[0], 'B');
	EXPECT_EQ(magic[1], 'M');
}

// The station direction chooser: where the previews of two and four layouts
// stand with their buttons, which tiles a preview shows for each size, the
// station tool its buttons select, and the windows drawn.

#include "gui/station_building_select.h"

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <memory>
#include <string>
#include <vector>

#include "bauer/hausbauer.h"
#include "display/kelgraph_images.h"
#include "keltool_station.h"
#include "kelworld.h"
#include "pakwriter/building_nodes.h"
#include "support/factory_paks.h"
#include "support/log_capture.h"
#include "support/test_world.h"
#include "tool_options_fixture.h"

namespace {

// A flat tile of the base raster in one colour, darker towards its edge, so
// that a person sees which tile of which layout a preview shows.
rle_image_t tile_picture(uint32 colour)
{
	const int w = 64, h = 32;
	std::vector<uint32> px((size_t)(w * h), RLE_TRANSPARENT);
	for(int y = 0; y < h; y++) {
		const int half = y < h / 2 ? 2 * y + 2 : 2 * (h - y);
		for(int x = w / 2 - half; x < w / 2 + half; x++) {
			const bool edge = x < w / 2 - half + 2 || x >= w / 2 + half - 2;
			px[(size_t)(y * w + x)] = edge ? 0x0421 : colour;
		}
	}
	return rle_encode(px, w, h);
}

// A station extension along tracks whose tile (x, y) of layout l shows the
// colour of that tile: layouts in red, green, blue, yellow, lighter for
// later tiles.
pak_node_t extension(const std::string &name, sint16 sx, sint16 sy, uint8 layouts)
{
	static const uint32 base[4] = { 0x7C00, 0x03E0, 0x001F, 0x7FE0 };
	pak_building_t b;
	b.name = name.c_str();
	b.type = building_desc_t::station_extension;
	b.extra_data = track_wt;
	b.size_x = sx;
	b.size_y = sy;
	b.layouts = layouts;
	b.enables = 4;
	b.capacity = 10;
	std::vector<pak_node_t> tiles;
	uint16 index = 0;
	for(uint8 l = 0; l < layouts; l++) {
		const koord size = (l & 1) ? koord(sy, sx) : koord(sx, sy);
		for(sint16 y = 0; y < size.y; y++) {
			for(sint16 x = 0; x < size.x; x++) {
				const uint32 shade = (uint32)(x + 2 * y) * 0x0842u;
				tiles.push_back(pak_simple_tile_node(index++, tile_picture((base[l] | shade) & 0x7FFF)));
			}
		}
	}
	return pak_building_node(b, std::move(tiles));
}

class StationChooser : public tool_options_test_t
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;
	sint16 saved_raster = 0;
	const std::string long_name = std::string(300, 'L');

	void SetUp() override
	{
		tool_options_test_t::SetUp();
		saved_raster = display_set_base_raster_width(64);
		reset_factory_registries();
		std::vector<pak_node_t> nodes;
		nodes.push_back(extension("Shed", 1, 1, 2));
		nodes.push_back(extension("Hall", 2, 2, 4));
		nodes.push_back(extension("Long hall", 1, 2, 4));
		nodes.push_back(extension(long_name, 1, 1, 2));
		load_factory_pak(dir, std::move(nodes));
		hausbauer_t::new_world();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(8, 8, o);
	}

	void TearDown() override
	{
		destroy_all_win(true);
		w.reset();
		// the chooser's tool lives for the whole run
		station_building_select_t::tool().default_param = nullptr;
		reset_factory_registries();
		display_set_base_raster_width(saved_raster);
		tool_options_test_t::TearDown();
	}

	static const building_desc_t *desc(const std::string &name)
	{
		const building_desc_t *d = hausbauer_t::get_desc(name.c_str());
		EXPECT_NE(d, nullptr) << name;
		return d;
	}

	// Opens a chooser as the station tool does.
	station_building_select_t *open(const std::string &name)
	{
		station_building_select_t *win = new station_building_select_t(desc(name));
		create_win(10, 10, win, wt_info, wmagic_station_building_select);
		return win;
	}
};

} // namespace


TEST_F(StationChooser, TwoLayoutsStandSideBySideFourInTwoRows)
{
	const station_building_select_t two(desc("Shed"));
	ASSERT_EQ(two.get_layout_count(), 2);
	EXPECT_STREQ(two.get_button(0).get_text(), "sued");
	EXPECT_STREQ(two.get_button(1).get_text(), "ost");
	EXPECT_EQ(two.get_button(0).get_pos().y, two.get_button(1).get_pos().y);
	EXPECT_LT(two.get_button(0).get_pos().x, two.get_button(1).get_pos().x);
	// the button stands under its preview
	EXPECT_GT(two.get_button(0).get_pos().y, two.get_image(0, 0).get_pos().y);

	const station_building_select_t four(desc("Hall"));
	ASSERT_EQ(four.get_layout_count(), 4);
	const int south = 0, east = 1, north = 2, west = 3;
	EXPECT_STREQ(four.get_button(north).get_text(), "nord");
	EXPECT_STREQ(four.get_button(west).get_text(), "west");
	// south and east below, north and west above; west and south on the left
	EXPECT_EQ(four.get_button(south).get_pos().y, four.get_button(east).get_pos().y);
	EXPECT_EQ(four.get_button(north).get_pos().y, four.get_button(west).get_pos().y);
	EXPECT_GT(four.get_button(south).get_pos().y, four.get_button(north).get_pos().y);
	EXPECT_EQ(four.get_button(west).get_pos().x, four.get_button(south).get_pos().x);
	EXPECT_LT(four.get_button(west).get_pos().x, four.get_button(north).get_pos().x);
	EXPECT_GT(four.get_windowsize().h, two.get_windowsize().h);
}


TEST_F(StationChooser, APreviewShowsTheTilesOfItsSize)
{
	const struct { const char *name; int layout; bool top, left, right, bottom; } cases[] = {
		// one tile: only the top image
		{ "Shed", 0, true, false, false, false },
		{ "Shed", 1, true, false, false, false },
		{ "Hall", 0, true, true, true, true },
		{ "Hall", 3, true, true, true, true },
		// one tile wide, two long: turned by odd layouts
		{ "Long hall", 0, true, true, false, false },
		{ "Long hall", 1, true, false, true, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.name << " layout " << c.layout);
		const building_desc_t *d = desc(c.name);
		const station_building_select_t win(d);
		const bool expected[4] = { c.top, c.left, c.right, c.bottom };
		const koord tile_of[4] = { koord(0, 0), koord(0, 1), koord(1, 0), koord(1, 1) };
		for(int t = 0; t < 4; t++) {
			const image_id shown = win.get_image(c.layout, t).get_image();
			if(expected[t]) {
				EXPECT_EQ(shown, d->get_tile((uint8)c.layout, tile_of[t].x, tile_of[t].y)->get_background(0, 0, 0)) << t;
				EXPECT_NE(shown, NO_IMAGE) << t;
			}
			else {
				EXPECT_EQ(shown, NO_IMAGE) << t;
			}
		}
	}
}


TEST_F(StationChooser, AButtonSelectsTheStationToolInItsLayoutAndCloses)
{
	karte_t &welt = w->world();
	const struct { const char *name; int layout; const char *param; } cases[] = {
		{ "Hall", 2, "Hall,2" },
		{ "Shed", 1, "Shed,1" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.param);
		station_building_select_t *win = open(c.name);
		click(win, win->get_button(c.layout));
		tool_build_station_t &station = station_building_select_t::tool();
		EXPECT_EQ(welt.get_tool(welt.get_active_player_nr()), &station);
		ASSERT_NE(station.default_param, nullptr);
		EXPECT_STREQ(station.default_param, c.param);
		EXPECT_EQ(station.get_id(), 0x1013);
		EXPECT_EQ(win_get_magic(wmagic_station_building_select), nullptr);
	}
}


// A building name too long for the tool's parameter would be cut into the
// name of another building (or none): no tool is chosen.
TEST_F(StationChooser, ANameThatDoesNotFitSelectsNoTool)
{
	karte_t &welt = w->world();
	tool_t *before = welt.get_tool(welt.get_active_player_nr());
	log_capture_t log;
	station_building_select_t *win = open(long_name);
	click(win, win->get_button(0));
	EXPECT_EQ(welt.get_tool(welt.get_active_player_nr()), before);
	EXPECT_TRUE(log.contains("building name too long")) << log.text();
	EXPECT_EQ(win_get_magic(wmagic_station_building_select), nullptr);
}


TEST_F(StationChooser, WindowsDrawnForAPersonToLookAt)
{
	// pinned after looking at the pictures
	const struct { const char *name; const char *file; uint32 pinned; } cases[] = {
		{ "Shed", "station_select_two.bmp", 853031834u },
		{ "Hall", "station_select_four.bmp", 2740287058u },
		{ "Long hall", "station_select_long.bmp", 3490153680u },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.file);
		EXPECT_EQ(picture_of(new station_building_select_t(desc(c.name)), wmagic_station_building_select, c.file),
		          c.pinned);
	}
}

#endif

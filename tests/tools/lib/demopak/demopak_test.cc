#include "demopak/demopak.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/goods_manager.h"
#include "bauer/fabrikbauer.h"
#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "descriptor/building_desc.h"
#include "descriptor/factory_desc.h"
#include "dataobj/crossing_logic.h"
#include "descriptor/goods_desc.h"
#include "descriptor/groundobj_desc.h"
#include "descriptor/roadsign_desc.h"
#include "descriptor/vehicle_desc.h"
#include "descriptor/way_desc.h"
#include "descriptor/ground_desc.h"
#include "descriptor/reader/obj_reader.h"
#include "descriptor/skin_desc.h"
#include "display/clip.h"
#include "display/kelgraph.h"
#include "display/kelgraph_draw.h"
#include "display/kelgraph_prims.h"
#include "kelskin.h"
#include "kelworld.h"
#include "network/pakset_info.h"
#include "obj/baum.h"
#include "obj/roadsign.h"
#include "vehicle/movingobj.h"
#include "vehicle/pedestrian.h"

#include "support/bmp_file.h"
#include "support/display_fixture.h"
#include "support/log_capture.h"
#include "support/required_objects.h"

namespace {

// The pakset the build writes beside the programs.
const std::string demo_folder = std::string(KEL_BINARY_DIR) + "/pak.demo/";

// The lines of the log that report a warning or an error.
std::vector<std::string> warnings_in(const std::string &log)
{
	std::vector<std::string> found;
	size_t at = 0;
	while(at < log.size()) {
		size_t end = log.find('\n', at);
		if(end == std::string::npos) {
			end = log.size();
		}
		const std::string line = log.substr(at, end - at);
		at = end + 1;
		if(line.find("Warning") != std::string::npos || line.find("ERROR") != std::string::npos) {
			found.push_back(line);
		}
	}
	return found;
}

// Loads the demo pakset as the start-up does: the folder, the completion
// with every reader's check (a missing required object ends the program
// there), and the pakset checksum; then makes the ground textures of
// `world`, which must outlive what the test does with the grounds.
std::string load_demo_pakset(karte_t &world, std::vector<std::string> &warnings)
{
	reset_descriptor_registries();
	log_capture_t log;
	EXPECT_TRUE(obj_reader_t::load(demo_folder.c_str(), "Loading paks ..."));
	EXPECT_TRUE(obj_reader_t::finish_loading());
	pakset_info_t::calculate_checksum();
	// a world's first step with the pakset: the textured ground tiles
	// (mismatched texture material ends the program here)
	ground_desc_t::init_ground_textures(&world);
	warnings = warnings_in(log.text());
	return pakset_info_t::general.get_str();
}


TEST(demo_pakset, loads_completely_and_has_a_checksum)
{
	karte_t world;
	std::vector<std::string> warnings;
	const std::string checksum = load_demo_pakset(world, warnings);
	for(const std::string &w : warnings) {
		ADD_FAILURE() << "loading the demo pakset: " << w;
	}
	printf("demo pakset checksum %s\n", checksum.c_str());
	EXPECT_FALSE(checksum.empty());

	// the required skins carry the pictures the windows index
	ASSERT_NE(skinverwaltung_t::scrollbar, nullptr);
	EXPECT_EQ(skinverwaltung_t::scrollbar->get_count(), 24);
	ASSERT_NE(skinverwaltung_t::gadget, nullptr);
	EXPECT_EQ(skinverwaltung_t::gadget->get_count(), 9);
	ASSERT_NE(skinverwaltung_t::tool_icons_general, nullptr);
	EXPECT_EQ(skinverwaltung_t::tool_icons_general->get_count(), 41);
	EXPECT_EQ(skinverwaltung_t::tool_icons_simple->get_count(), 39);
	EXPECT_EQ(skinverwaltung_t::tool_icons_dialoge->get_count(), 32);
	EXPECT_EQ(skinverwaltung_t::cursor_general->get_count(), 41);
	EXPECT_EQ(skinverwaltung_t::fussweg->get_count(), 27);
	// the loading screen's logo, in four quarters
	ASSERT_NE(skinverwaltung_t::biglogosymbol, nullptr);
	EXPECT_EQ(skinverwaltung_t::biglogosymbol->get_count(), 4);

	// the special goods in front, then the freight of the goods chain
	ASSERT_EQ(goods_manager_t::get_count(), 4u);
	EXPECT_STREQ(goods_manager_t::get_info((uint16)0)->get_name(), "Passagiere");
	EXPECT_STREQ(goods_manager_t::get_info((uint16)3)->get_name(), "Wood");
}


// What a small world needs at its start date: city buildings of every kind
// in every land climate, a town hall, stops and depots for the road and
// the track, vehicles for both, a goods chain and trees.
TEST(demo_pakset, has_what_a_small_world_needs)
{
	karte_t world;
	std::vector<std::string> warnings;
	load_demo_pakset(world, warnings);
	const uint16 start = 1950 * 12;
	for(int cl = desert_climate; cl <= arctic_climate; cl++) {
		SCOPED_TRACE(cl);
		EXPECT_NE(hausbauer_t::get_residential(1, start, (climate)cl), nullptr);
		EXPECT_NE(hausbauer_t::get_commercial(1, start, (climate)cl), nullptr);
		EXPECT_NE(hausbauer_t::get_industrial(1, start, (climate)cl), nullptr);
	}
	// the road cities build, and a track
	const way_desc_t *city_road = way_builder_t::weg_search(road_wt, 50, start, type_flat);
	EXPECT_NE(city_road, nullptr);
	EXPECT_NE(way_builder_t::get_desc("city_road", start), nullptr);
	EXPECT_NE(way_builder_t::weg_search(track_wt, 100, start, type_flat), nullptr);

	EXPECT_FALSE(hausbauer_t::townhalls.empty());
	EXPECT_NE(hausbauer_t::get_random_station(building_desc_t::station, road_wt, start, building_desc_t::ENABLES_PAX), nullptr);
	EXPECT_NE(hausbauer_t::get_random_station(building_desc_t::station, road_wt, start, building_desc_t::ENABLES_FREIGHT), nullptr);
	EXPECT_NE(hausbauer_t::get_random_station(building_desc_t::station, track_wt, start, building_desc_t::ENABLES_PAX), nullptr);
	EXPECT_NE(hausbauer_t::get_random_station(building_desc_t::depot, road_wt, start, 0), nullptr);
	EXPECT_NE(hausbauer_t::get_random_station(building_desc_t::depot, track_wt, start, 0), nullptr);

	const goods_desc_t *wood = goods_manager_t::get_info("Wood");
	EXPECT_EQ(factory_builder_t::count_producers(wood, start), 1);
	const factory_desc_t *consumer = factory_builder_t::get_random_consumer(false, all_but_water_climate, start);
	ASSERT_NE(consumer, nullptr);
	EXPECT_STREQ(consumer->get_name(), "Sawmill");

	for(waytype_t wt : { road_wt, track_wt, water_wt, air_wt }) {
		SCOPED_TRACE(wt);
		EXPECT_FALSE(vehicle_builder_t::get_info(wt, 0).empty());
	}
	// ferries need a harbour; aircraft a taxiway, a runway and an air stop
	EXPECT_NE(hausbauer_t::get_random_station(building_desc_t::harbour, water_wt, start, building_desc_t::ENABLES_PAX), nullptr);
	EXPECT_NE(hausbauer_t::get_random_station(building_desc_t::station, air_wt, start, building_desc_t::ENABLES_PAX), nullptr);
	const way_desc_t *taxiway = way_builder_t::weg_search(air_wt, 25, start, type_flat);
	const way_desc_t *runway = way_builder_t::weg_search(air_wt, 250, start, type_runway);
	ASSERT_NE(taxiway, nullptr);
	ASSERT_NE(runway, nullptr);
	EXPECT_EQ(taxiway->get_styp(), type_flat);
	EXPECT_EQ(runway->get_styp(), type_runway);

	// the road may cross the track; trains have a signal
	EXPECT_NE(crossing_logic_t::get_crossing(road_wt, track_wt, 50, 80, start), nullptr);
	EXPECT_NE(roadsign_t::roadsign_search(roadsign_desc_t::SIGN_SIGNAL, track_wt, start), nullptr);

	EXPECT_GT(baum_t::get_count(temperate_climate), 0u);
	EXPECT_FALSE(pedestrian_t::list.empty());

	// new maps get a river, named in the pakset's configuration, and
	// animals on the land
	const way_desc_t *river = way_builder_t::get_desc("River", 0);
	ASSERT_NE(river, nullptr);
	EXPECT_EQ(river->get_waytype(), water_wt);
	const groundobj_desc_t *animal = movingobj_t::random_movingobj_for_climate(temperate_climate);
	ASSERT_NE(animal, nullptr);
	EXPECT_NE(animal->get_speed(), 0);
	EXPECT_EQ(movingobj_t::random_movingobj_for_climate(water_climate), nullptr);
}


TEST(demo_pakset, has_its_configuration_and_english_texts)
{
	for(const demo_text_file_t &file : demo_text_files()) {
		FILE *f = fopen((demo_folder + file.name).c_str(), "rb");
		EXPECT_NE(f, nullptr) << file.name;
		if(f) {
			fclose(f);
		}
	}
}


// The frame buffer's top rows as 0xRRGGBB pixels.
std::vector<uint32> screen_rgb(int w, int h)
{
	std::vector<uint32> out;
	out.reserve((size_t)w * (size_t)h);
	for(int y = 0; y < h; y++) {
		for(int x = 0; x < w; x++) {
			const system_color_t p = textur[(size_t)y * disp_width + x];
			uint32 r, g, b;
			if(bitdepth == 0) {
				r = (p >> 11) & 31; g = ((p >> 5) & 63) * 255 / 63; b = p & 31;
			}
			else {
				r = (p >> 10) & 31; g = ((p >> 5) & 31) * 255 / 31; b = p & 31;
			}
			out.push_back(((r * 255 / 31) << 16) | (g << 8) | (b * 255 / 31));
		}
	}
	return out;
}


class demo_contact_sheet : public display_test_t
{
};

// Every image the demo pakset registers, and the ground tiles a world makes
// from it, side by side on a chequered
// ground so that transparent parts show, in one BMP file for a person to
// look at: test-output/demo_pakset_contact_sheet.bmp in the build tree.
TEST_F(demo_contact_sheet, shows_every_registered_image)
{
	const int sheet_w = 1280, max_h = 8000, gap = 4;
	// The screen is opened first and only once: the renderer's shutdown
	// empties the image registry.
	ASSERT_TRUE(open_display(sheet_w, max_h));
	karte_t world;
	std::vector<std::string> warnings;
	load_demo_pakset(world, warnings);
	// Every test starts with an empty image registry, so it holds just the
	// demo pakset's images (identical images were registered once).
	const image_id first = 0, last = get_image_count();
	ASSERT_GT(last, first);

	// shelves: images left to right, a new row when the width is used up
	struct place_t { image_id n; int x, y; sint16 xoff, yoff; };
	std::vector<place_t> places;
	int x = gap, y = gap, shelf = 0;
	for(image_id n = first; n < last; n++) {
		sint16 xoff = 0, yoff = 0, w = 0, h = 0;
		display_get_base_image_offset(n, &xoff, &yoff, &w, &h);
		if(x + w + gap > sheet_w) {
			x = gap;
			y += shelf + gap;
			shelf = 0;
		}
		places.push_back({ n, x, y, xoff, yoff });
		x += w + gap;
		shelf = std::max<int>(shelf, h);
	}
	const int sheet_h = y + shelf + gap;
	ASSERT_LE(sheet_h, max_h);
	display_set_clip_wh(0, 0, (sint16)sheet_w, (sint16)sheet_h);

	for(int cy = 0; cy < sheet_h; cy += 8) {
		for(int cx = 0; cx < sheet_w; cx += 8) {
			const bool dark = ((cx + cy) / 8) % 2;
			display_fillbox_wh_rgb((sint16)cx, (sint16)cy, 8, 8, dark ? 0x8410 : 0xA514, false);
		}
	}
	for(const place_t &p : places) {
		display_base_img(p.n, (sint16)(p.x - p.xoff), (sint16)(p.y - p.yoff), 0, false, false);
	}

	const std::string path = std::string(KEL_BINARY_DIR) + "/test-output/demo_pakset_contact_sheet.bmp";
	ASSERT_TRUE(write_bmp(path, sheet_w, sheet_h, screen_rgb(sheet_w, sheet_h))) << path;
	printf("contact sheet of %u images: %s\n", (unsigned)(last - first), path.c_str());
}


// The timber wagon in its eight directions, empty above and loaded with
// logs below, on a chequered ground; the picture was looked at
// (test-output/demo_timber_wagon.bmp in the build tree) before it was pinned.
TEST_F(demo_contact_sheet, the_timber_wagon_is_a_flat_car_that_carries_logs)
{
	const int w = 8 * 72, h = 2 * 64;
	ASSERT_TRUE(open_display(w, h));
	karte_t world;
	std::vector<std::string> warnings;
	load_demo_pakset(world, warnings);
	const vehicle_desc_t *wagon = vehicle_builder_t::get_info("Timber wagon");
	ASSERT_NE(wagon, nullptr);
	EXPECT_EQ(wagon->get_waytype(), track_wt);
	EXPECT_EQ(wagon->get_power(), 0u);
	ASSERT_NE(wagon->get_freight_type(), nullptr);
	EXPECT_STREQ(wagon->get_freight_type()->get_name(), "Wood");
	display_set_clip_wh(0, 0, (sint16)w, (sint16)h);
	for(int cy = 0; cy < h; cy += 8) {
		for(int cx = 0; cx < w; cx += 8) {
			display_fillbox_wh_rgb((sint16)cx, (sint16)cy, 8, 8, ((cx + cy) / 8) % 2 ? 0x8410 : 0xA514, false);
		}
	}
	for(int row = 0; row < 2; row++) {
		for(uint8 dir = 0; dir < 8; dir++) {
			const image_id img = wagon->get_image_id(dir, row ? wagon->get_freight_type() : nullptr);
			ASSERT_NE(img, NO_IMAGE) << (int)dir;
			display_base_img(img, (sint16)(dir * 72), (sint16)(row * 64), 0, false, false);
		}
	}
	const std::vector<uint32> rgb = screen_rgb(w, h);
	const std::string path = std::string(KEL_BINARY_DIR) + "/test-output/demo_timber_wagon.bmp";
	ASSERT_TRUE(write_bmp(path, w, h, rgb)) << path;
	uint32 hash = 2166136261u;
	for(uint32 c : rgb) {
		hash = (hash ^ c) * 16777619u;
	}
	EXPECT_EQ(hash, 2236690725u) << path;
}

} // namespace


namespace {

class demo_shore : public display_test_t
{
};

} // namespace

// A beach is water drawn through the shore mask of its wet corners: the
// water must show at those corners and not at the dry ones, on a flat
// tile and on a slope running down to the water alike.
TEST_F(demo_shore, beach_water_lies_at_the_wet_corners)
{
	ASSERT_TRUE(open_display(64, 64));
	karte_t world;
	std::vector<std::string> warnings;
	load_demo_pakset(world, warnings);
	display_set_clip_wh(0, 0, 64, 64);
	struct case_t { int slope, wet_corners; int wet_x, wet_y, dry_x, dry_y; };
	// flat with the south-west corner wet; a ramp rising east whose west
	// corners (south-west and north-west) touch the water
	const case_t cases[] = { { 0, 1, 4, 48, 59, 48 }, { 3 + 9, 1 + 8, 4, 48, 59, 40 } };
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.slope);
		display_fillbox_wh_rgb(0, 0, 64, 64, 0, false);
		const image_id mask = ground_desc_t::get_beach_tile((slope_t::type)c.slope, (uint8)c.wet_corners);
		ASSERT_NE(mask, NO_IMAGE);
		display_base_img(mask, 0, 0, 0, false, false);
		const std::vector<uint32> rgb = screen_rgb(64, 64);
		const uint32 wet = rgb[(size_t)c.wet_y * 64 + (size_t)c.wet_x] & 0xFF;
		const uint32 dry = rgb[(size_t)c.dry_y * 64 + (size_t)c.dry_x] & 0xFF;
		EXPECT_GT(wet, 200u);
		EXPECT_LT(dry, 50u);
	}
}

/*
 * Loads ground objects from generated pak files and checks the static slots of ground_desc_t that
 * they fill, together with the water and raster settings derived from them. Most tests call read()
 * and then inspect the slots; those about required or malformed grounds go on to
 * successfully_loaded(), which ends the program with a message when the set is unusable. Loading
 * changes global display and environment values, so the fixture saves them before each test and
 * puts them back afterwards.
 */
#include "descriptor/reader/ground_reader.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "descriptor/ground_desc.h"
#include "descriptor/text_desc.h"
#include "display/kelgraph_images.h"
#include "pakwriter/goods_ground_nodes.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/pak_files.h"
#include "support/tempdir.h"

namespace {

class GroundReader : public ::testing::Test
{
protected:
	temp_dir_t dir;
	sint16 raster = 0;
	uint32 water_animation = 0;

	void SetUp() override
	{
		raster = base_tile_raster_width;
		water_animation = env_t::water_animation;
	}
	void TearDown() override
	{
		// Loading sets the raster width from the images and can switch the water animation off;
		// without this, later tests would run with the changed values.
		display_set_base_raster_width(raster);
		env_t::water_animation = water_animation;
	}

	void read(std::vector<pak_node_t> nodes)
	{
		pak_node_t root = pak_root_node();
		for(pak_node_t &n : nodes) {
			root.add_child(std::move(n));
		}
		obj_reader_t::read_file(write_pak(dir, "grounds.pak", root).c_str());
	}

	// The full set with the node of this name replaced (or left out when
	// `replacement` is null).
	static std::vector<pak_node_t> set_with(const char *name, const pak_node_t *replacement,
		const pak_ground_set_t &set = pak_ground_set_t())
	{
		// The replacement takes the place of the node it replaces, so the order of the file stays
		// the same. If no node has the name, the full set comes back unchanged.
		std::vector<pak_node_t> out;
		for(pak_node_t &n : pak_ground_nodes(set)) {
			// The first child of a ground node is its name text. Its payload is compared as a C
			// string and so must end with a zero byte.
			const std::vector<uint8> &payload = n.get_children()[0].get_payload();
			if(strcmp(reinterpret_cast<const char *>(payload.data()), name) == 0) {
				if(replacement) {
					out.push_back(*replacement);
				}
				continue;
			}
			out.push_back(std::move(n));
		}
		return out;
	}

	static pak_node_t tiles(const char *name, int lists, int images, int w = 64)
	{
		std::vector<std::vector<rle_image_t>> l(lists);
		for(int i = 0; i < lists; i++) {
			for(int j = 0; j < images; j++) {
				// The last argument differs for every image as long as a list has no more than 10
				// of them: image 0 of list 1 gets 110, image 1 of list 0 gets 101.
				l[i].push_back(pak_tile_image(w, 0, 8, (uint16)(100 + 10 * i + j)));
			}
		}
		return pak_ground_node(name, l);
	}
};

} // namespace


TEST_F(GroundReader, NamedGroundsFillTheirSlots)
{
	log_capture_t log;
	read(pak_ground_nodes());
	EXPECT_TRUE(ground_desc_t::successfully_loaded());
	EXPECT_TRUE(log.contains("boden")) << log.text();

	// The table copies the slot pointers, so it has to be built after loading; earlier it would
	// hold the old values.
	struct { const ground_desc_t *slot; const char *name; uint16 lists; } cases[] = {
		{ ground_desc_t::shore, "Shore", 1 },
		{ ground_desc_t::fundament, "Basement", 26 },
		{ ground_desc_t::slopes, "Slopes", 26 },
		{ ground_desc_t::fences, "Fence", 6 },
		{ ground_desc_t::marker, "Marker", 16 },
		{ ground_desc_t::borders, "Borders", 16 },
		{ ground_desc_t::sea, "Water", 2 },
		{ ground_desc_t::outside, "Outside", 1 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_NE(c.slot, nullptr);
		EXPECT_STREQ(c.slot->get_name(), c.name);
		EXPECT_EQ(c.slot->get_count(), c.lists);
		ASSERT_NE(c.slot->get_image_ptr(0), nullptr);
		EXPECT_EQ(c.slot->get_image_id(0, 0), c.slot->get_image_ptr(0)->imageid);
		EXPECT_NE(c.slot->get_image_id(0, 0), NO_IMAGE);
		// Indices one past the end are answered with null or NO_IMAGE. List 0 of each of these
		// grounds holds a single image, so image 1 is already beyond it.
		EXPECT_EQ(c.slot->get_image_ptr(c.lists), nullptr);
		EXPECT_EQ(c.slot->get_image_id(0, 1), NO_IMAGE);
	}
	EXPECT_TRUE(log.contains("setting raster width to 64")) << log.text();
	EXPECT_EQ(base_tile_raster_width, 64);
}

TEST_F(GroundReader, AGroundNodeWithAPayloadIsFatal)
{
	pak_node_t node = tiles("Fence", 1, 1);
	node.put_u8(1);
	// A ground node keeps its name and images in children, so even one payload byte is an error.
	// The statement runs in a child process, and the slots of this process stay as they were.
	EXPECT_DEATH(read({ node }), fatal_pattern("obj_reader_t::read_node()", "node of type GRND must have size 0, but has size 1"));
}

TEST_F(GroundReader, RepeatedAndUnknownNamesAndAnOutsideWithoutImage)
{
	log_capture_t log;
	// The second Fence has 2 lists and the first only 1, so the count below tells that the later
	// definition wins. Lawn matches no slot and must not stop the load.
	read({ tiles("Fence", 1, 1), tiles("Fence", 2, 1), tiles("Lawn", 1, 1),
		pak_ground_node("Outside", std::vector<std::vector<rle_image_t>>{}) });
	EXPECT_TRUE(log.contains("Notice: obj Fence already defined")) << log.text();
	ASSERT_NE(ground_desc_t::fences, nullptr);
	EXPECT_EQ(ground_desc_t::fences->get_count(), 2);
	EXPECT_TRUE(log.contains("Outside ground without an image ignored")) << log.text();
	EXPECT_EQ(ground_desc_t::outside, nullptr);
}

TEST_F(GroundReader, WaterCountsAnimationStagesAndDepths)
{
	// Stages are the images in list 0. Depths are the lists beyond the first two, but at least 0:
	// 5 lists give 3 depths, while 2 lists and 1 list both give 0. In the cases with a single
	// stage the animation time is set to 0.
	struct { int lists, stages; uint16 expect_stages; sint16 depths; bool animation_stays; } cases[] = {
		{ 1, 1, 1, 0, false },
		{ 2, 1, 1, 0, false },
		{ 5, 3, 3, 3, true },
		{ 3, 2, 2, 1, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.lists * 10 + c.stages);
		// Set anew in each round, because a round with one stage leaves it at 0.
		env_t::water_animation = 250;
		log_capture_t log;
		std::vector<std::vector<rle_image_t>> l(c.lists);
		for(int i = 0; i < c.lists; i++) {
			// Only list 0 gets several images; every other list has one.
			for(int j = 0; j < (i == 0 ? c.stages : 1); j++) {
				l[i].push_back(pak_tile_image(64, 0, 8, (uint16)(300 + 10 * i + j)));
			}
		}
		read({ pak_ground_node("Water", l) });
		EXPECT_EQ(ground_desc_t::water_animation_stages, c.expect_stages);
		EXPECT_EQ(ground_desc_t::water_depth_levels, c.depths);
		EXPECT_EQ(env_t::water_animation, c.animation_stays ? 250u : 0u);
		EXPECT_TRUE(log.contains("image(0,0)=" + std::to_string(ground_desc_t::sea->get_image_id(0, 0)))) << log.text();
	}
}

TEST_F(GroundReader, MissingRequiredGroundsAreFatalInTableOrder)
{
	const char *required[] = { "ClimateTexture", "LightTexture", "ShoreTrans", "SlopeTrans", "Basement", "Slopes",
		"Fence", "Marker", "Borders", "Water", "Outside" };
	// Each round leaves out a single ground, so the message must name exactly that one. Loading
	// and checking both happen inside the death statement, as the check needs the slots filled in
	// the same process.
	for(const char *name : required) {
		SCOPED_TRACE(name);
		EXPECT_DEATH({
			read(set_with(name, nullptr));
			ground_desc_t::successfully_loaded();
		}, fatal_pattern("successfully_loaded()",
			std::string("ground-object ") + name + " not found.\n*** PLEASE INSTALL PROPER BASE FILE AND CHECK PATH ***"));
	}
	// With nothing loaded at all, the first entry of the table is the one reported.
	EXPECT_DEATH({
		read({});
		ground_desc_t::successfully_loaded();
	}, fatal_pattern("successfully_loaded()", "ground-object ClimateTexture not found.\n*** PLEASE INSTALL PROPER BASE FILE AND CHECK PATH ***"));

	// Shore is not required: its slot stays null and loading still succeeds. The loads above ran
	// in child processes and filled no slots here.
	read(set_with("Shore", nullptr));
	EXPECT_TRUE(ground_desc_t::successfully_loaded());
	EXPECT_EQ(ground_desc_t::shore, nullptr);
}

TEST_F(GroundReader, TextureMaterialThatCannotBeSampledIsRefusedAtLoading)
{
	// Makes lists of one square image each and puts the bad image into list bad_list. With -1 no
	// image is bad, and the case fails because a list is missing: 7 lists are numbered 0 to 6, so
	// list 7 is reported.
	auto squares = [](int lists, int bad_list, const rle_image_t &bad) {
		std::vector<std::vector<rle_image_t>> l;
		for(int i = 0; i < lists; i++) {
			l.push_back({ i == bad_list ? bad : pak_square_image(64, (uint16)(i + 1)) });
		}
		return l;
	};
	const rle_image_t tile = pak_tile_image(64, 0, 8, 5);
	// Fully covered with pixels but 64 by 32, so it is refused for its shape alone.
	const rle_image_t wide = rle_encode(std::vector<uint32>(64 * 32, 7), 64, 32, false);
	struct { const char *name; pak_node_t node; int list; } cases[] = {
		{ "ClimateTexture", pak_ground_node("ClimateTexture", squares(7, -1, tile)), 7 },
		{ "ClimateTexture", pak_ground_node("ClimateTexture", squares(8, 3, tile)), 3 },
		{ "SlopeTrans", pak_ground_node("SlopeTrans", squares(4, 0, wide)), 0 },
		{ "ShoreTrans", pak_ground_node("ShoreTrans", squares(3, -1, tile)), 3 },
		// Optional full-climate masks are checked when present.
		{ "SlopeTrans", pak_ground_node("SlopeTrans", squares(15, 12, tile)), 12 },
	};
	for(const auto &c : cases) {
		// The list number is appended because some names occur twice, as in ClimateTexture7 and
		// ClimateTexture3.
		SCOPED_TRACE(c.name + std::to_string(c.list));
		EXPECT_DEATH({
			read(set_with(c.name, &c.node));
			ground_desc_t::successfully_loaded();
		}, fatal_pattern("ground_desc_t::successfully_loaded()", std::string("ground-object ") + c.name + ": image 0 of list "
			+ std::to_string(c.list) + " must be a square fully opaque image"));
	}
}

/*
 * Checks how a way descriptor picks images by direction, slope, side and season. Ways are built
 * with image lists whose marks encode the child position, written in a chosen node version, read
 * back and queried. image_mark() turns the returned image into its mark, with -1 for no image, so
 * a wrong list or index shows up in the number. Since the position of the front lists depends on
 * the snow season, many cases are run with and without it.
 */
#include "descriptor/way_desc.h"

#include <string>

#include <gtest/gtest.h>

#include "bauer/wegbauer.h"
#include "pakwriter/way_nodes.h"
#include "support/tempdir.h"
#include "support/way_paks.h"

namespace {

// Image i of child c carries the mark 100 * c + i, so a result names the
// list it came from.
pak_way_images_t lists_of_child(uint32 flat_child, int flat_count = 16, int slope_count = 8)
{
	// With flat_child 6 the flat images start at 600, the slopes at 700 and the diagonals at 800.
	pak_way_images_t lists;
	lists.flat = marked_images((int)flat_child * 100, flat_count);
	lists.slopes = marked_images((int)(flat_child + 1) * 100, slope_count);
	lists.diagonals = marked_images((int)(flat_child + 2) * 100, 4);
	return lists;
}

class WayDesc : public ::testing::Test
{
protected:
	temp_dir_t dir;

	// The way is found again by its name, so ways compared within one test need different names.
	const way_desc_t *read(const pak_way_t &way, uint16 version = 6)
	{
		read_nodes(dir, { pak_way_node(way, version) });
		return way_builder_t::get_desc(way.name.c_str());
	}

	// A way whose lists carry the marks of the children they are written to.
	static pak_way_t marked_way(const char *name, bool snow)
	{
		pak_way_t way;
		way.name = name;
		way.fields.number_of_seasons = snow ? 1 : 0;
		way.back = lists_of_child(2);
		// The snow back lists take children 6 to 8 and push the front lists to 9. Without snow the
		// front lists themselves start at 6.
		if(snow) {
			way.snow_back = lists_of_child(6);
			way.front = lists_of_child(9);
			way.snow_front = lists_of_child(12);
		}
		else {
			way.front = lists_of_child(6);
		}
		way.cursor_images = cursor_images();
		return way;
	}
};

} // namespace


TEST_F(WayDesc, ImagesComeFromTheListOfTheirSideAndSeason)
{
	const struct {
		bool snow;
		uint16 version;
		uint8 season;
		bool front;
		int child; // of the flat list; -1: no image
	} cases[] = {
		{ true, 6, 0, false, 2 },
		{ true, 6, 1, false, 6 },
		{ true, 6, 0, true, 9 },
		{ true, 6, 1, true, 12 },
		{ false, 6, 0, false, 2 },
		{ false, 6, 1, false, 2 },  // no snow images: the summer ones
		{ false, 6, 0, true, 6 },
		{ false, 6, 1, true, 6 },
		{ false, 5, 0, true, 6 },
		{ false, 4, 0, true, -1 },  // before version 5 there are no front images
		{ true, 4, 1, false, 6 },
		{ true, 4, 1, true, -1 },
	};
	int n = 0;
	for(const auto &c : cases) {
		SCOPED_TRACE(n);
		const std::string name = "seasonal way " + std::to_string(n++);
		const way_desc_t *way = read(marked_way(name.c_str(), c.snow), c.version);
		ASSERT_NE(way, nullptr);
		// For child 9 the marks are 905 for flat image 5, 1001 for the east slope and 1101 for the
		// southeast diagonal, the last two being at index 1 of their lists.
		const int flat = c.child < 0 ? -1 : c.child * 100 + 5;
		const int slope = c.child < 0 ? -1 : (c.child + 1) * 100 + 1;
		const int diagonal = c.child < 0 ? -1 : (c.child + 2) * 100 + 1;
		EXPECT_EQ(image_mark(way->get_image_id(5, c.season, c.front)), flat);
		EXPECT_EQ(image_mark(way->get_slope_image_id(slope_t::east, c.season, c.front)), slope);
		EXPECT_EQ(image_mark(way->get_diagonal_image_id(ribi_t::southeast, c.season, c.front)), diagonal);
		// These flat lists hold 16 images and none for switches, so the lookup falls back to the
		// plain image at index 7.
		EXPECT_EQ(image_mark(way->get_switch_image_id(ribi_t::northsoutheast, c.season, c.front)), c.child < 0 ? -1 : c.child * 100 + 7);
	}
}

TEST_F(WayDesc, SwitchImagesFollowThePlainOnesWhenTheListHoldsThem)
{
	pak_way_t way = marked_way("switched way", false);
	// The 26 images are 16 plain ones followed by two sets of five junction images, 216 to 220 and
	// 221 to 225. For northsoutheast the first set gives 216 and the second 221. With 16 images
	// the choice of set makes no difference.
	way.back.flat = marked_images(200, 26);
	const way_desc_t *with = read(way);
	way.name = "plain way";
	way.back.flat = marked_images(200, 16);
	const way_desc_t *without = read(way);
	ASSERT_NE(with, nullptr);
	ASSERT_NE(without, nullptr);

	const struct { ribi_t::ribi ribi; bool second; int with_switches, without_switches; } cases[] = {
		{ ribi_t::northsoutheast, false, 216, 207 },
		{ ribi_t::northsoutheast, true, 221, 207 },
		{ ribi_t::northeastwest, false, 217, 211 },
		{ ribi_t::northsouthwest, true, 223, 213 },
		{ ribi_t::southeastwest, false, 219, 214 },
		{ ribi_t::all, true, 225, 215 },
		{ ribi_t::northsouth, false, -1, 205 },  // no junction
	};
	for(const auto &c : cases) {
		SCOPED_TRACE((int)c.ribi);
		EXPECT_EQ(image_mark(with->get_switch_image_id(c.ribi, 0, false, c.second)), c.with_switches);
		EXPECT_EQ(image_mark(without->get_switch_image_id(c.ribi, 0, false, c.second)), c.without_switches);
	}
	EXPECT_EQ(image_mark(with->get_image_id(ribi_t::northsoutheast, 0)), 207);
}

TEST_F(WayDesc, SlopesAndDiagonalsUseTheirSlotsAndDoubleSlopesFallBackOnlyWithoutDoubleImages)
{
	pak_way_t way = marked_way("single-slope way", false);
	way.back.slopes = marked_images(300, 4);
	const way_desc_t *single = read(way);
	way.name = "double-slope way";
	way.back.slopes = marked_images({ 300, 301, 302, 303, -1, 305, 306, 307 });
	const way_desc_t *doubles = read(way);
	ASSERT_NE(single, nullptr);
	ASSERT_NE(doubles, nullptr);

	// In a list of eight, a double slope sits four places after its single one, so 24 gives 305;
	// in a list of four it falls back to the single image 301. A gap in a list of eight gives no
	// image, and there is no fallback to 300.
	const struct { slope_t::type slope; int single_list, double_list; } slopes[] = {
		{ slope_t::south, 300, 300 },
		{ slope_t::east, 301, 301 },
		{ slope_t::west, 302, 302 },
		{ slope_t::north, 303, 303 },
		{ 8, 300, -1 },   // double south: its image is missing in the list of eight
		{ 24, 301, 305 },
		{ 56, 302, 306 },
		{ 72, 303, 307 },
		{ 1, -1, -1 },    // one corner raised
		{ 40, -1, -1 },
	};
	for(const auto &c : slopes) {
		SCOPED_TRACE((int)c.slope);
		EXPECT_EQ(image_mark(single->get_slope_image_id(c.slope, 0)), c.single_list);
		EXPECT_EQ(image_mark(doubles->get_slope_image_id(c.slope, 0)), c.double_list);
	}

	// The diagonals are stored in the order northeast, southeast, northwest, southwest, from mark
	// 400 on. Straight, empty and full ribis have no diagonal image.
	const struct { ribi_t::ribi ribi; int mark; } diagonals[] = {
		{ ribi_t::northeast, 400 }, { ribi_t::southeast, 401 }, { ribi_t::northwest, 402 }, { ribi_t::southwest, 403 },
		{ ribi_t::northsouth, -1 }, { ribi_t::none, -1 }, { ribi_t::all, -1 },
	};
	for(const auto &c : diagonals) {
		SCOPED_TRACE((int)c.ribi);
		EXPECT_EQ(image_mark(single->get_diagonal_image_id(c.ribi, 0)), c.mark);
	}
}

TEST_F(WayDesc, DoubleSlopesAreFoundInTheBackOrTheFrontSlopeList)
{
	// The numbers are slope images per list. Eight in either the back or the front list is enough,
	// but in version 4 the eight in front have no effect.
	const struct { bool snow; uint16 version; int back, front, snow_front; bool doubles; } cases[] = {
		{ false, 6, 8, 4, 4, true },
		{ false, 6, 4, 8, 4, true },   // child 7
		{ false, 6, 4, 4, 4, false },
		{ true, 6, 4, 8, 4, true },    // child 10
		{ true, 6, 4, 4, 8, false },   // snow front slopes do not count
		{ false, 4, 4, 8, 4, false },  // no front images at all
	};
	int n = 0;
	for(const auto &c : cases) {
		SCOPED_TRACE(n);
		pak_way_t way = marked_way(("slopes " + std::to_string(n++)).c_str(), c.snow);
		way.back = lists_of_child(2, 16, c.back);
		way.front = lists_of_child(c.snow ? 9 : 6, 16, c.front);
		way.snow_back = lists_of_child(6, 16, 4);
		way.snow_front = lists_of_child(12, 16, c.snow_front);
		const way_desc_t *desc = read(way, c.version);
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(desc->has_double_slopes(), c.doubles);
	}
}

TEST_F(WayDesc, AWayWithoutImageChildrenGivesNoImages)
{
	// The node has a name child and nothing else, so the getters have to cope with absent lists,
	// also for snow, front, switch and double slope requests.
	pak_node_t node = pak_way_payload_node(pak_way_fields_t());
	node.add_child(pak_text_node("bare way"));
	read_nodes(dir, { std::move(node) });
	const way_desc_t *way = way_builder_t::get_desc("bare way");
	ASSERT_NE(way, nullptr);
	EXPECT_EQ(way->get_image_id(ribi_t::northsouth, 0), NO_IMAGE);
	EXPECT_EQ(way->get_image_id(ribi_t::northsouth, 1, true), NO_IMAGE);
	EXPECT_EQ(way->get_switch_image_id(ribi_t::all, 0, false, true), NO_IMAGE);
	EXPECT_EQ(way->get_slope_image_id(72, 0), NO_IMAGE);
	EXPECT_EQ(way->get_diagonal_image_id(ribi_t::northeast, 0), NO_IMAGE);
	EXPECT_FALSE(way->has_double_slopes());
	EXPECT_EQ(way->get_cursor(), nullptr);
	EXPECT_FALSE(way_builder_t::has_build_icon(way));
}

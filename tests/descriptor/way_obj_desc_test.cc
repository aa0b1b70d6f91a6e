/*
 * Builds way objects whose images carry known marks, sends them through the pak reader and checks
 * which image each getter of the resulting descriptor hands back. A mark gives both the child list
 * and the position in it, so a getter that takes the wrong list or the wrong index shows up as a
 * different number. An expected -1 means that there is no image.
 */
#include "descriptor/way_obj_desc.h"

#include <gtest/gtest.h>

#include "obj/wayobj.h"
#include "pakwriter/way_nodes.h"
#include "support/tempdir.h"
#include "support/way_paks.h"

namespace {

// Image i of child c carries the mark 100 * c + i.
class WayObjDesc : public ::testing::Test
{
protected:
	temp_dir_t dir;

	// The object is looked up by name after the read, so a test that reads several must give each
	// its own name.
	const way_obj_desc_t *read(pak_way_obj_t obj)
	{
		read_nodes(dir, { pak_way_obj_node(obj) });
		return wayobj_t::find_desc(obj.name.c_str());
	}

	static pak_way_obj_t marked(const char *name, int flat_count)
	{
		pak_way_obj_t obj;
		obj.name = name;
		obj.front.flat = marked_images(200, flat_count);
		obj.back.flat = marked_images(300, flat_count);
		// Slot 4 is empty and slot 5 filled, while the back list stops after four, so one object
		// covers a missing, a present and an out-of-range double slope.
		obj.front.slopes = marked_images({ 400, 401, 402, 403, -1, 405 });
		obj.back.slopes = marked_images(500, 4);
		obj.front.diagonals = marked_images(600, 4);
		obj.back.diagonals = marked_images(700, 4);
		obj.cursor_images = cursor_images();
		return obj;
	}
};

} // namespace


TEST_F(WayObjDesc, EachImageComesFromItsChild)
{
	const way_obj_desc_t *obj = read(marked("marked line", 16));
	ASSERT_NE(obj, nullptr);
	// The direction value is the index into the flat list: north-south is 5, hence 205, and
	// east-west is 10, hence 310.
	EXPECT_EQ(image_mark(obj->get_front_image_id(ribi_t::northsouth)), 205);
	EXPECT_EQ(image_mark(obj->get_back_image_id(ribi_t::eastwest)), 310);
	EXPECT_EQ(image_mark(obj->get_front_slope_image_id(slope_t::west)), 402);
	EXPECT_EQ(image_mark(obj->get_back_slope_image_id(slope_t::north)), 503);
	EXPECT_EQ(image_mark(obj->get_front_diagonal_image_id(ribi_t::southeast)), 601);
	EXPECT_EQ(image_mark(obj->get_back_diagonal_image_id(ribi_t::southwest)), 703);
	EXPECT_EQ(image_mark(obj->get_front_diagonal_image_id(ribi_t::northsouth)), -1);
	ASSERT_NE(obj->get_cursor(), nullptr);
	EXPECT_EQ(image_mark(obj->get_cursor()->get_image_id(1)), 0x7002);
}

TEST_F(WayObjDesc, DoubleSlopesFallBackToTheSingleSlopeWhateverTheListLength)
{
	const way_obj_desc_t *obj = read(marked("sloped line", 16));
	ASSERT_NE(obj, nullptr);
	const struct { slope_t::type slope; int front, back; } cases[] = {
		{ 8, 400, 500 },   // front: the empty slot 4; back: beyond the list
		{ 24, 405, 501 },  // front has its own double-east image
		{ 56, 402, 502 },  // front: beyond the list
		{ 1, -1, -1 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE((int)c.slope);
		EXPECT_EQ(image_mark(obj->get_front_slope_image_id(c.slope)), c.front);
		EXPECT_EQ(image_mark(obj->get_back_slope_image_id(c.slope)), c.back);
	}
}

TEST_F(WayObjDesc, CrossingImagesNeedAtLeastSeventeenImages)
{
	const way_obj_desc_t *crossings = read(marked("crossing line", 26));
	const way_obj_desc_t *seventeen = read(marked("one crossing line", 17));
	const way_obj_desc_t *plain = read(marked("plain line", 16));
	ASSERT_NE(crossings, nullptr);
	ASSERT_NE(seventeen, nullptr);
	ASSERT_NE(plain, nullptr);
	// Junction images start at index 16, and a true second argument moves on by five, so 16
	// becomes 21. The third argument picks the front or the back list.
	EXPECT_EQ(image_mark(crossings->get_crossing_image_id(ribi_t::northsoutheast, false, true)), 216);
	EXPECT_EQ(image_mark(crossings->get_crossing_image_id(ribi_t::northsoutheast, true, false)), 321);
	EXPECT_EQ(image_mark(crossings->get_crossing_image_id(ribi_t::all, true, true)), 225);
	EXPECT_EQ(image_mark(crossings->get_crossing_image_id(ribi_t::northsouth, false, true)), -1);
	EXPECT_EQ(image_mark(seventeen->get_crossing_image_id(ribi_t::northsoutheast, false, true)), 216);
	EXPECT_EQ(image_mark(seventeen->get_crossing_image_id(ribi_t::northeastwest, false, true)), -1);
	// With only 16 images the flat image of the same direction, 7, is used instead.
	EXPECT_EQ(image_mark(plain->get_crossing_image_id(ribi_t::northsoutheast, true, true)), 207);
}

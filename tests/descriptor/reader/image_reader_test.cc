/*
 * Writes image nodes in different layout versions to a pak file, loads them and compares the
 * resulting image_t objects and registered pixels with what was written. Images are not top-level
 * objects, so each file wraps them in a holder node whose own reader keeps the loaded descriptor;
 * the tests reach the images as its children. Loaded images are shared and registered globally,
 * and the fixture drops both the shared images and the registry after each test.
 */
#include "descriptor/reader/image_reader.h"

#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "descriptor/image.h"
#include "descriptor/imagelist_desc.h"
#include "display/kelgraph_images.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/pak_files.h"
#include "support/rle_test_image.h"
#include "support/tempdir.h"

namespace {

const uint32 TAG_HOLDER = obj_tag('T', 'S', 'T', 'I');

// Keeps every top-level test node, so that the tests reach the image
// descriptors below it.
class holder_reader_t : public obj_reader_t
{
public:
	static holder_reader_t the_instance;
	static std::vector<const obj_desc_t *> held;

	obj_desc_t *read_node(node_payload_t &, obj_node_info_t &) override { return new obj_desc_t(); }
	void register_obj(obj_desc_t *&desc) override { held.push_back(desc); }
	obj_type get_type() const override { return (obj_type)TAG_HOLDER; }
	const char *get_type_name() const override { return "test holder"; }

private:
	holder_reader_t() { register_reader(); }
};

// Defining the object is enough to register the reader, since the constructor does it before
// main() runs.
holder_reader_t holder_reader_t::the_instance;
std::vector<const obj_desc_t *> holder_reader_t::held;


class image_reader_test_t : public ::testing::Test
{
protected:
	temp_dir_t dir;

	void SetUp() override { holder_reader_t::held.clear(); }
	void TearDown() override
	{
		// Shared images carry ids from the registry. Both are emptied together, so that no later
		// test is handed an image whose id belongs to a registry already freed.
		image_reader_t::forget_shared_images();
		display_free_image_registry();
	}

	// Reads a file whose root holds one holder with these children and
	// returns the holder.
	const obj_desc_t *read(std::vector<pak_node_t> children)
	{
		pak_node_t holder(TAG_HOLDER);
		for(pak_node_t &c : children) {
			holder.add_child(std::move(c));
		}
		pak_node_t root = pak_root_node();
		root.add_child(std::move(holder));
		const std::string path = write_pak(dir, "test.pak", root);
		// Tests may call read() several times, and held keeps the earlier holders. Comparing the
		// sizes makes a load that registers nothing return null and not the holder of the previous
		// file.
		const size_t before = holder_reader_t::held.size();
		obj_reader_t::read_file(path.c_str());
		return holder_reader_t::held.size() > before ? holder_reader_t::held.back() : nullptr;
	}

	// Returns null when the holder was not loaded and also when the image below it was refused.
	const image_t *read_one(pak_node_t image)
	{
		std::vector<pak_node_t> c;
		c.push_back(std::move(image));
		const obj_desc_t *holder = read(std::move(c));
		return holder ? holder->get_child<image_t>(0) : nullptr;
	}
};

// The pixels go row by row, and px must hold w * h of them; this is not checked here.
picture_t make_picture(int w, int h, const std::vector<uint32> &px)
{
	picture_t p;
	p.w = w;
	p.h = h;
	p.px = px;
	return p;
}

const uint32 C = PIX_CLEAR;

// A picture with opaque colours, company colours and a clear margin.
const picture_t opaque_pic = make_picture(4, 3, {
	C,      0x7C00, 0x8001, C,
	0x03E0, 0x800F, C,      0x001F,
	C,      C,      0x1234, 0x8005,
});
// Translucent and special colours next to opaque ones, which later layouts hold.
const picture_t translucent_pic = make_picture(4, 2, {
	0x8020, 0x7FFF, 0x8000, 0x8015,
	C,      0x9ABC, 0x9ABC, C,
});


// The picture is held by pointer to one of the constants above. PrintTo() also tells the two
// pictures apart by that address.
struct round_trip_case_t
{
	uint8 version;
	const picture_t *pic;
};

class image_round_trip_test_t : public image_reader_test_t, public ::testing::WithParamInterface<round_trip_case_t> {};

TEST_P(image_round_trip_test_t, registered_image_has_the_written_pixels)
{
	const round_trip_case_t &c = GetParam();
	rle_image_t rle = rle_encode(c.pic->px, c.pic->w, c.pic->h, true);
	// The shifts make both offsets differ from what the encoder returned, so they must really be
	// carried through the file.
	rle.x = (sint16)(rle.x + 3);
	rle.y = (sint16)(rle.y + 2);
	const image_t *image = read_one(pak_image_node(rle, true, c.version));
	ASSERT_NE(image, nullptr);
	ASSERT_NE(image->imageid, NO_IMAGE);
	EXPECT_EQ(image->x, rle.x);
	EXPECT_EQ(image->y, rle.y);
	EXPECT_EQ(image->w, rle.w);
	EXPECT_EQ(image->h, rle.h);
	EXPECT_EQ(image->zoomable, 1);
	ASSERT_EQ(image->len, rle.data.size());

	picture_t back;
	std::string error;
	// Decodes the data held by the registry under the image's id, not the data of the descriptor,
	// so the test covers registration as well.
	ASSERT_TRUE(rle_decode_rows(images[image->imageid].base_data, image->len, image->w, image->h, back, nullptr, &error)) << error;
	// The encoder cuts nothing from these pictures: every edge has a pixel.
	EXPECT_EQ(back, *c.pic) << describe(back);
}

// GoogleTest finds this function through the namespace of its argument and uses it to show the
// parameter in its messages.
void PrintTo(const round_trip_case_t &c, std::ostream *os)
{
	*os << "version " << (int)c.version << (c.pic == &translucent_pic ? " translucent" : " opaque");
}

// Version 0 is tried with the opaque picture only. The translucent one contains 0x8000, which that
// layout reads back as 0x8001.
INSTANTIATE_TEST_SUITE_P(versions, image_round_trip_test_t, ::testing::Values(
	round_trip_case_t{ 0, &opaque_pic },
	round_trip_case_t{ 1, &opaque_pic },
	round_trip_case_t{ 2, &opaque_pic },
	round_trip_case_t{ 3, &opaque_pic },
	round_trip_case_t{ 1, &translucent_pic },
	round_trip_case_t{ 2, &translucent_pic },
	round_trip_case_t{ 3, &translucent_pic }));


// A raw IMG node of layout version 1 with these data words.
pak_node_t raw_v1(sint16 x, uint8 w, uint8 h, const std::vector<uint16> &data, uint16 claimed_len)
{
	pak_node_t node(obj_image);
	// The header is 10 bytes: x, y, width, height, the version at byte 6, the length in words and
	// the zoom flag. The length is passed separately from the data so that a test can claim more
	// words than it stores.
	node.put_s16(x).put_s16(0).put_u8(w).put_u8(h).put_u8(1).put_u16(claimed_len).put_u8(0);
	for(uint16 d : data) {
		node.put_u16(d);
	}
	return node;
}

TEST_F(image_reader_test_t, first_version_raises_company_colours_later_versions_keep_them)
{
	// A row is a count of clear pixels, a count of coloured ones, the colours themselves and a
	// closing 0. This is one row with no margin and two company colours.
	const std::vector<uint16> data = { 0, 2, 0x800F, 0x8000, 0 };
	pak_node_t v0(obj_image);
	// Version 0 has a 12 byte header with width and height at bytes 1 and 3 and a 32 bit length at
	// bytes 4 to 7. Byte 6, where version 1 keeps its version, is therefore 0 for any length below
	// 65536.
	v0.put_u8(0).put_u8(2).put_u8(0).put_u8(1).put_u32((uint32)data.size()).put_u16(0).put_u8(0).put_u8(0);
	for(uint16 d : data) {
		v0.put_u16(d);
	}
	const image_t *old_image = read_one(std::move(v0));
	ASSERT_NE(old_image, nullptr);
	EXPECT_EQ(old_image->get_data()[2], 0x8010);
	EXPECT_EQ(old_image->get_data()[3], 0x8001);

	const image_t *new_image = read_one(raw_v1(0, 2, 1, data, (uint16)data.size()));
	ASSERT_NE(new_image, nullptr);
	EXPECT_EQ(new_image->get_data()[2], 0x800F);
	EXPECT_EQ(new_image->get_data()[3], 0x8000);
}

TEST_F(image_reader_test_t, old_images_move_their_common_left_margin_out_of_the_rows)
{
	// Every row starts with at least 3 clear pixels.
	const std::vector<uint16> data = { 3, 1, 0x1111, 0, 5, 1, 0x2222, 0 };
	{
		log_capture_t log;
		const image_t *image = read_one(raw_v1(0, 3, 2, data, (uint16)data.size()));
		ASSERT_NE(image, nullptr);
		EXPECT_EQ(image->x, 0);
		// The smallest margin, 3, is taken off every row: the first goes from 3 to 0 and the
		// second from 5 to 2. The offset x keeps the value from the file.
		EXPECT_EQ(image->get_data()[0], 0);
		EXPECT_EQ(image->get_data()[4], 2);
		EXPECT_FALSE(log.contains("may be intended"));
	}
	{
		log_capture_t log;
		// Here the margin of 3 is smaller than the stored x of 4, which adds a notice to the log
		// but does not change x.
		const image_t *image = read_one(raw_v1(4, 3, 2, { 3, 1, 0x3333, 0, 5, 1, 0x4444, 0 }, 8));
		ASSERT_NE(image, nullptr);
		EXPECT_EQ(image->x, 4);
		EXPECT_TRUE(log.contains("left(3)<x(4) (may be intended)"));
	}
	// Version 2 and later keep their rows as they are.
	rle_image_t rle;
	// Filled in by hand and not by rle_encode(), so that the clear margin stays in the rows.
	rle.w = 3;
	rle.h = 2;
	rle.data = data;
	const image_t *image = read_one(pak_image_node(rle, false, 2));
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->get_data()[0], 3);
}

TEST_F(image_reader_test_t, identical_images_are_shared_and_registered_once)
{
	const rle_image_t rle = rle_encode(opaque_pic.px, opaque_pic.w, opaque_pic.h, true);
	std::vector<pak_node_t> c;
	c.push_back(pak_image_node(rle, true));
	c.push_back(pak_image_node(rle, true));
	c.push_back(pak_image_node(rle, false));
	// Same data under another layout version is still the same picture.
	c.push_back(pak_image_node(rle, true, 1));
	// Only the growth of the registry is compared, so it need not be empty at the start. Four
	// nodes add two images: the first, second and fourth are one picture, and the third differs in
	// its zoom flag.
	const image_id count_before = get_image_count();
	const obj_desc_t *holder = read(std::move(c));
	ASSERT_NE(holder, nullptr);
	const image_t *a = holder->get_child<image_t>(0);
	const image_t *b = holder->get_child<image_t>(1);
	const image_t *other_zoom = holder->get_child<image_t>(2);
	ASSERT_NE(a, nullptr);
	EXPECT_EQ(a, b);
	EXPECT_EQ(holder->get_child<image_t>(3), a);
	ASSERT_NE(other_zoom, nullptr);
	EXPECT_NE(other_zoom, a);
	EXPECT_NE(other_zoom->imageid, a->imageid);
	EXPECT_EQ(get_image_count(), count_before + 2);
}

TEST_F(image_reader_test_t, empty_image_stays_unregistered)
{
	rle_image_t empty;
	// An image without data is still a valid descriptor and not null; it just gets no id.
	const image_t *image = read_one(pak_image_node(empty, false));
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(image->len, 0u);
	EXPECT_EQ(image->imageid, NO_IMAGE);
}

TEST_F(image_reader_test_t, malformed_images_are_refused)
{
	struct bad_t
	{
		const char *what;
		pak_node_t node;
		const char *message;
	};
	pak_node_t short_node(obj_image);
	// Only 4 bytes, so the node ends before the version at byte 6.
	short_node.put_u16(0).put_u16(0);
	pak_node_t short_v0(obj_image);
	// These are 10 of the 12 header bytes of version 0.
	short_v0.put_u8(0).put_u8(1).put_u8(0).put_u8(1).put_u32(0).put_u16(0);
	// The raw cases break one rule each: 5 words are claimed but 4 stored; a run of 9 colours has
	// only 2 words left; 3 rows are claimed but the data ends after one; and after its pixel the
	// last row begins a clear run of 2 with no closing 0.
	bad_t cases[] = {
		{ "no version byte", std::move(short_node), "too short" },
		{ "version 0 header cut", std::move(short_v0), "needs 12" },
		{ "length beyond the node", raw_v1(0, 1, 1, { 0, 1, 5, 0 }, 5), "data words" },
		{ "run beyond the data", raw_v1(0, 1, 1, { 0, 9, 5, 0 }, 4), "does not hold" },
		{ "more rows than data", raw_v1(0, 1, 3, { 0, 1, 5, 0 }, 4), "does not hold" },
		{ "row without end", raw_v1(0, 1, 1, { 0, 1, 5, 2 }, 4), "does not hold" },
	};
	for(bad_t &c : cases) {
		log_capture_t log;
		// The node is moved out of the table, so each case can be read only once. A refused image
		// leaves an empty child in the holder and does not end the program.
		EXPECT_EQ(read_one(std::move(c.node)), nullptr) << c.what;
		EXPECT_TRUE(log.contains(c.message)) << c.what << "\n" << log.text();
	}
}

TEST_F(image_reader_test_t, unknown_version_is_fatal)
{
	pak_node_t node(obj_image);
	// Three words come first, which puts the 4 at byte 6, where the version is looked up.
	node.put_s16(0).put_s16(0).put_s16(1).put_u8(4).put_s16(1).put_u8(0);
	pak_node_t holder(TAG_HOLDER);
	holder.add_child(std::move(node));
	pak_node_t root = pak_root_node();
	root.add_child(std::move(holder));
	const std::string path = write_pak(dir, "bad.pak", root);
	EXPECT_DEATH(obj_reader_t::read_file(path.c_str()), fatal_pattern("image_reader_t::read_node()", "illegal versions 4"));
}

TEST_F(image_reader_test_t, lists_give_no_image_beyond_their_children)
{
	// Makes an image of one pixel. The colour is word 2 of its data, so it identifies the image
	// later, and different colours keep the images from being shared.
	auto pixel = [](uint16 colour) {
		rle_image_t rle;
		rle.w = 1;
		rle.h = 1;
		rle.data = { 0, 1, colour, 0 };
		return pak_image_node(rle, false);
	};
	std::vector<pak_node_t> row0;
	row0.push_back(pixel(1));
	row0.push_back(pixel(2));
	row0.push_back(pixel(3));
	std::vector<pak_node_t> row1;
	row1.push_back(pixel(4));
	pak_node_t short_list = pak_imagelist_node(std::move(row1));
	// The payload claims more images than the node has children.
	short_list.get_children().clear();
	short_list.add_child(pixel(4));
	pak_node_t claims(obj_imagelist);
	// The payload claims 5 images, but the node has one child. The count after loading must follow
	// the children, or the list would offer four images that do not exist.
	claims.put_u16(5).add_child(pixel(5));

	std::vector<pak_node_t> lists;
	lists.push_back(pak_imagelist_node(std::move(row0)));
	lists.push_back(std::move(claims));
	std::vector<pak_node_t> c;
	c.push_back(pak_imagelist2d_node(std::move(lists)));
	const obj_desc_t *holder = read(std::move(c));
	ASSERT_NE(holder, nullptr);
	const imagelist2d_desc_t *grid = holder->get_child<imagelist2d_desc_t>(0);
	ASSERT_NE(grid, nullptr);
	ASSERT_EQ(grid->get_count(), 2);
	const imagelist_desc_t *first = grid->get_list(0);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(first->get_count(), 3);
	EXPECT_NE(first->get_image_id(2), NO_IMAGE);
	EXPECT_EQ(first->get_image_id(5), NO_IMAGE);
	EXPECT_EQ(first->get_image(3), nullptr);
	EXPECT_EQ(grid->get_list(1)->get_count(), 1);
	// The colour 5 proves that this is the child of the second list.
	EXPECT_EQ(grid->get_image(1, 0)->get_data()[2], 5);
	// Image 1 lies within the claimed 5 but beyond the only child, so there is no id for it. The
	// same answer is given for a list that does not exist.
	EXPECT_EQ(grid->get_image_id(1, 1), NO_IMAGE);
	EXPECT_EQ(grid->get_image_id(2, 0), NO_IMAGE);
	EXPECT_EQ(grid->get_list(2), nullptr);
}

} // namespace

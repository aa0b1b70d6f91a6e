/*
 * Builds small node trees, encodes them in memory or to disk, and compares the result with byte
 * lists written out by hand. Single nodes go through node_bytes, which leaves out the file header,
 * and size_field then cuts the size out of those bytes. Whole files go through encode_file, whose
 * output also serves as the reference for what write_file puts on disk. Input that cannot be
 * written must make the call return false, and some tests also look for a telling word in the
 * error text.
 */
#include "pakwriter/pak_writer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/tempdir.h"

namespace {

// A failed encoding is reported but does not stop the caller, which then gets whatever bytes were
// produced so far.
std::vector<uint8> node_bytes(const pak_node_t &node, uint32 version = pak_writer_t::NEWEST_VERSION)
{
	std::vector<uint8> out;
	std::string error;
	EXPECT_TRUE(pak_writer_t::encode_node(node, version, out, &error)) << error;
	return out;
}

// The size field behind a node's 4-byte tag and 2-byte child count, with
// the large size that follows 0xFFFF in files other than version 1001.
std::vector<uint8> size_field(const std::vector<uint8> &node, uint32 version = pak_writer_t::NEWEST_VERSION)
{
	// The value 0xFFFF in bytes 6 and 7 announces four more size bytes, so the field ends at
	// offset 12 instead of 8. In version 1001 the same two bytes are a real size of 65535 and
	// nothing follows them.
	const bool escaped = node[6] == 0xFF && node[7] == 0xFF && version != 1001;
	return std::vector<uint8>(node.begin() + 6, node.begin() + (escaped ? 12 : 8));
}

} // namespace


TEST(PakWriter, FileIsHeaderVersionThenNodesWithPayloadBeforeChildren)
{
	pak_node_t root = pak_root_node();
	pak_node_t obj(obj_good);
	// The payload is 2 + 1 + 2 + 4 = 9 bytes, low byte first. The version word carries its high
	// bit, so version 3 appears below as 0x03, 0x80, and -2 appears as 0xFE, 0xFF.
	obj.put_version(3).put_u8(0xAA).put_s16(-2).put_u32(0x01020304);
	obj.add_child(pak_text_node("Coal"));
	obj.add_child(pak_xref_node(obj_good, "Ore", true));
	root.add_child(std::move(obj));

	std::vector<uint8> bytes;
	ASSERT_TRUE(pak_writer_t::encode_file(root, bytes, 1003, "Hi\n"));
	// The text's size of 5 includes the closing zero. The reference's 9 bytes are a 4-byte tag,
	// one flag byte and "Ore" with its zero.
	const std::vector<uint8> expected = {
		'H', 'i', '\n', 0x1A,
		0xEB, 0x03, 0, 0,                                 // version 1003
		'R', 'O', 'O', 'T', 1, 0, 0, 0,                   // root: 1 child, no payload
		'G', 'O', 'O', 'D', 2, 0, 9, 0,                   // goods: 2 children, 9 bytes
		0x03, 0x80, 0xAA, 0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01,
		'T', 'E', 'X', 'T', 0, 0, 5, 0, 'C', 'o', 'a', 'l', 0,
		'X', 'R', 'E', 'F', 0, 0, 9, 0, 'G', 'O', 'O', 'D', 1, 'O', 'r', 'e', 0,
	};
	EXPECT_EQ(bytes, expected);

	// Three-letter tags end in a zero byte.
	const std::vector<uint8> way = node_bytes(pak_node_t(obj_way));
	EXPECT_EQ(std::vector<uint8>(way.begin(), way.begin() + 4), (std::vector<uint8>{ 'W', 'A', 'Y', 0 }));

	// The byte 0x1A ends the header text, so a text that contains it is refused. The literal is
	// split because "\x1Ab" would be read as one longer hex escape.
	EXPECT_FALSE(pak_writer_t::encode_file(root, bytes, 1003, "a\x1A" "b"));
}

TEST(PakWriter, LargeSizesUseTheEscapeExceptInVersion1001)
{
	// 0xFFFE is the largest size that fits the short field outside version 1001. 0xFFFF has to be
	// escaped although it fits 16 bits, because that value is the escape mark itself.
	struct { uint32 version; uint32 size; std::vector<uint8> field; } cases[] = {
		{ 1003, 0xFFFE, { 0xFE, 0xFF } },
		{ 1003, 0xFFFF, { 0xFF, 0xFF, 0xFF, 0xFF, 0, 0 } },
		{ 1002, 0x10000, { 0xFF, 0xFF, 0, 0, 1, 0 } },
		{ 1001, 0xFFFF, { 0xFF, 0xFF } },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.version << " " << c.size);
		pak_node_t node(obj_text);
		node.put_fill(c.size);
		const std::vector<uint8> bytes = node_bytes(node, c.version);
		EXPECT_EQ(size_field(bytes, c.version), c.field);
		// The 6 is the tag and the child count. For 0xFFFF bytes in version 1003 the total is 6 +
		// 6 + 65535 = 65547.
		EXPECT_EQ(bytes.size(), c.field.size() + 6 + c.size);
	}

	// One byte more than a 16-bit size can hold: without an escape in version 1001 the encoding
	// must fail, and the message must name that version.
	pak_node_t too_big(obj_text);
	too_big.put_fill(0x10000);
	std::vector<uint8> out;
	std::string error;
	EXPECT_FALSE(pak_writer_t::encode_node(too_big, 1001, out, &error));
	EXPECT_NE(error.find("1001"), std::string::npos);
}

TEST(PakWriter, ClaimedHeaderFieldsReplaceTheTrueOnes)
{
	pak_node_t node(obj_text);
	// The claims change only the header: the node still has one child and 3 bytes of payload. The
	// claimed size is above 0xFFFE, so it takes the escaped form.
	node.put_fill(3).add_child(pak_text_node("x")).claim_children(7).claim_size(0x12345);
	const std::vector<uint8> bytes = node_bytes(node);
	EXPECT_EQ(bytes[4], 7);
	EXPECT_EQ(size_field(bytes), (std::vector<uint8>{ 0xFF, 0xFF, 0x45, 0x23, 0x01, 0 }));
	// The content itself is written unchanged.
	EXPECT_EQ(bytes.size(), 12u + 3 + 8 + 2);
}

TEST(PakWriter, WritesFiles)
{
	temp_dir_t dir;
	std::string error;
	ASSERT_TRUE(pak_writer_t::write_file(dir.file("x.pak"), pak_root_node(), 1003, &error)) << error;
	std::vector<uint8> expected;
	// Encoding with the default arguments must give the same bytes as the explicit version 1003
	// above.
	ASSERT_TRUE(pak_writer_t::encode_file(pak_root_node(), expected));
	EXPECT_EQ(temp_dir_t::read(dir.file("x.pak")), std::string(expected.begin(), expected.end()));

	// The parent folders do not exist, so opening the file fails; write_file must report this and
	// not create them.
	EXPECT_FALSE(pak_writer_t::write_file(dir.file("no/such/folder.pak"), pak_root_node(), 1003, &error));
	EXPECT_NE(error.find("cannot open"), std::string::npos);
}

TEST(PakWriter, SkinNodeHasNoPayloadAndNameCreditImagesAsChildren)
{
	const std::vector<uint8> bytes = node_bytes(pak_skin_node(obj_menu, "Gadget", pak_imagelist_node({}), "me"));
	const std::vector<uint8> expected = {
		'M', 'E', 'N', 'U', 3, 0, 0, 0,
		'T', 'E', 'X', 'T', 0, 0, 7, 0, 'G', 'a', 'd', 'g', 'e', 't', 0,
		'T', 'E', 'X', 'T', 0, 0, 3, 0, 'm', 'e', 0,
		'I', 'M', 'G', '1', 0, 0, 2, 0, 0, 0,
	};
	EXPECT_EQ(bytes, expected);
	// Without a credit text the credit child is an empty text.
	const std::vector<uint8> plain = node_bytes(pak_skin_node(obj_field, "F", pak_imagelist_node({})));
	// The child count stays 3 and the image list stays the third child, whether or not there is a
	// credit text.
	const std::vector<uint8> plain_expected = {
		'F', 'I', 'E', 'L', 3, 0, 0, 0,
		'T', 'E', 'X', 'T', 0, 0, 2, 0, 'F', 0,
		'T', 'E', 'X', 'T', 0, 0, 1, 0, 0,
		'I', 'M', 'G', '1', 0, 0, 2, 0, 0, 0,
	};
	EXPECT_EQ(plain, plain_expected);
}

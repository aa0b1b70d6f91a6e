#ifndef TOOLS_PAKWRITER_PAK_WRITER_H
#define TOOLS_PAKWRITER_PAK_WRITER_H

// Writes pak files node by node, in the layouts the game's readers read: a
// text header ending in 0x1A, the uint32 file version, then one node tree.
// A node is its header (uint32 tag, uint16 child count, uint16 payload size,
// for sizes from 0xFFFF on in files other than version 1001 the size 0xFFFF
// followed by the uint32 size), its payload, then its children. All integers
// little-endian, without padding.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "descriptor/obj_node_info.h"
#include "keltypes.h"
#include "rle_image.h"

class pak_node_t
{
public:
	explicit pak_node_t(uint32 tag) : tag(tag) {}

	uint32 get_tag() const { return tag; }

	// Payload, appended in order.
	pak_node_t &put_u8(uint8 v);
	pak_node_t &put_s8(sint8 v) { return put_u8((uint8)v); }
	pak_node_t &put_u16(uint16 v);
	pak_node_t &put_s16(sint16 v) { return put_u16((uint16)v); }
	pak_node_t &put_u32(uint32 v);
	pak_node_t &put_s32(sint32 v) { return put_u32((uint32)v); }
	// The version word of a versioned payload: bit 15 set, the version below.
	pak_node_t &put_version(uint16 version) { return put_u16((uint16)(0x8000 | version)); }
	pak_node_t &put_bytes(const void *bytes, size_t n);
	// The text's bytes and its terminating zero byte; null writes only the zero.
	pak_node_t &put_text(const char *text);
	// A payload of n copies of one byte.
	pak_node_t &put_fill(size_t n, uint8 byte = 0);

	pak_node_t &add_child(pak_node_t child);

	const std::vector<uint8> &get_payload() const { return payload; }
	const std::vector<pak_node_t> &get_children() const { return children; }
	std::vector<pak_node_t> &get_children() { return children; }

	// Header fields that differ from the node's content, for files that must
	// be damaged on purpose.
	pak_node_t &claim_children(uint16 n) { claimed_children = n; return *this; }
	pak_node_t &claim_size(uint32 n) { claimed_size = n; return *this; }
	const std::optional<uint16> &get_claimed_children() const { return claimed_children; }
	const std::optional<uint32> &get_claimed_size() const { return claimed_size; }

private:
	uint32 tag;
	std::vector<uint8> payload;
	std::vector<pak_node_t> children;
	std::optional<uint16> claimed_children;
	std::optional<uint32> claimed_size;
};


// The nodes every family uses.
pak_node_t pak_root_node();
// A TEXT node: the text with its terminating zero.
pak_node_t pak_text_node(const char *text);
// An XREF node: target tag, fatal flag, target name with its terminating zero.
pak_node_t pak_xref_node(uint32 target_tag, const char *name, bool fatal);


// An IMG node of the given layout version (0 to 3; the readers take the
// version from byte 6). Versions 0 to 2 store w and h in one byte and
// versions 1 and 2 the length in 16 bits; version 0 stores the company
// colours one lower, so its data must not hold the word 0x8000 (no
// translucent runs, no joined runs). Sizes beyond a layout are cut.
pak_node_t pak_image_node(const rle_image_t &image, bool zoomable, uint8 version = 3);
// An IMG1 node holding these image nodes.
pak_node_t pak_imagelist_node(std::vector<pak_node_t> images);
// An IMG2 node holding these IMG1 nodes.
pak_node_t pak_imagelist2d_node(std::vector<pak_node_t> lists);


// A SOUN node named after its sound file. Version 1 carries only the system
// sound slot; version 2 with a `slot_file` takes the slot from the sample
// number of that file instead.
pak_node_t pak_sound_node(const char *file_name, uint16 slot, uint16 version = 1, const char *slot_file = nullptr);


// A skin node (tag MENU, CURS, SYMB, MISC, SMOK or FIEL): an empty payload,
// children name, credit text (empty when null) and the IMG1 node `images`.
pak_node_t pak_skin_node(uint32 tag, const char *name, pak_node_t images, const char *credit = nullptr);


class pak_writer_t
{
public:
	static const uint32 NEWEST_VERSION = 1003;
	// The version that has no large-size escape.
	static const uint32 VERSION_WITHOUT_LARGE_SIZES = 1001;

	// Appends the bytes of one node with its subtree. False when the node
	// cannot be written in this file version (more than 0xFFFF payload bytes
	// in a version-1001 file, or more than 65535 children); `error` then
	// says why.
	static bool encode_node(const pak_node_t &node, uint32 version, std::vector<uint8> &out, std::string *error = nullptr);

	// The bytes of a whole file. The header text must not contain the byte
	// 0x1A, which ends it.
	static bool encode_file(const pak_node_t &root, std::vector<uint8> &out, uint32 version = NEWEST_VERSION,
		const char *header = default_header, std::string *error = nullptr);

	// Writes the file; false (with `error` set) when it cannot be encoded or
	// written.
	static bool write_file(const std::string &path, const pak_node_t &root, uint32 version = NEWEST_VERSION,
		std::string *error = nullptr);

	static const char *const default_header;
};

#endif

// Building pak nodes (root, text, reference, image, sound and skin nodes)
// and writing node trees as pak files.

#include "pak_writer.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <utility>

#include "kelsys.h"

namespace {

// Writes byte by byte with shifts, so the result is little-endian on any host: 0x1234 becomes 34
// 12.
void put_le16(std::vector<uint8> &out, uint16 v)
{
	out.push_back((uint8)v);
	out.push_back((uint8)(v >> 8));
}

void put_le32(std::vector<uint8> &out, uint32 v)
{
	out.push_back((uint8)v);
	out.push_back((uint8)(v >> 8));
	out.push_back((uint8)(v >> 16));
	out.push_back((uint8)(v >> 24));
}

// Callers may pass a null pointer when they want no reason; they still learn of the failure from
// the false result.
void set_error(std::string *error, const std::string &text)
{
	if(error) {
		*error = text;
	}
}

} // namespace


const char *const pak_writer_t::default_header = "Kelvadore object file\nWritten by the Kelvadore pak writer\n";


pak_node_t &pak_node_t::put_u8(uint8 v)
{
	payload.push_back(v);
	return *this;
}


pak_node_t &pak_node_t::put_u16(uint16 v)
{
	put_le16(payload, v);
	return *this;
}


pak_node_t &pak_node_t::put_u32(uint32 v)
{
	put_le32(payload, v);
	return *this;
}


// The bytes are appended with a vector insert, which may reallocate, so they must not point into
// this node's own payload.
pak_node_t &pak_node_t::put_bytes(const void *bytes, size_t n)
{
	const uint8 *p = static_cast<const uint8 *>(bytes);
	payload.insert(payload.end(), p, p + n);
	return *this;
}


// The length comes from strlen, so the stored text ends at the first zero byte, and a reader can
// find that end without a length field.
pak_node_t &pak_node_t::put_text(const char *text)
{
	if(text) {
		put_bytes(text, strlen(text));
	}
	return put_u8(0);
}


pak_node_t &pak_node_t::put_fill(size_t n, uint8 byte)
{
	payload.insert(payload.end(), n, byte);
	return *this;
}


// Takes the child by value and moves it in, so a caller that is done with a node can pass it with
// std::move and avoid copying its subtree. The result is this node, not the child: chained calls
// add siblings. Adding a child may move the earlier ones in memory, so references to them do not
// survive.
pak_node_t &pak_node_t::add_child(pak_node_t child)
{
	children.push_back(std::move(child));
	return *this;
}


pak_node_t pak_root_node()
{
	return pak_node_t(obj_root);
}


pak_node_t pak_text_node(const char *text)
{
	pak_node_t node(obj_text);
	node.put_text(text);
	return node;
}


pak_node_t pak_xref_node(uint32 target_tag, const char *name, bool fatal)
{
	pak_node_t node(obj_xref);
	node.put_u32(target_tag).put_u8(fatal ? 1 : 0).put_text(name);
	return node;
}


// Writes depth first: header, payload, then each child's whole subtree. The bytes are appended as
// it goes, so after a false result `out` may already hold part of the tree and should be
// discarded.
bool pak_writer_t::encode_node(const pak_node_t &node, uint32 version, std::vector<uint8> &out, std::string *error)
{
	const size_t size = node.get_payload().size();
	const size_t count = node.get_children().size();
	// A claimed count or size replaces only the header field, while the real payload and children
	// are still written in full. The limits on the real values therefore apply only where no claim
	// stands in for them.
	if(count > 0xFFFF && !node.get_claimed_children()) {
		set_error(error, "a node cannot have more than 65535 children");
		return false;
	}
	if(size > 0xFFFFFFFFu && !node.get_claimed_size()) {
		set_error(error, "a node payload cannot exceed 4 GB");
		return false;
	}
	const uint32 header_size = node.get_claimed_size() ? *node.get_claimed_size() : (uint32)size;

	put_le32(out, node.get_tag());
	put_le16(out, node.get_claimed_children() ? *node.get_claimed_children() : (uint16)count);
	// This version has no escape value, so 65535 is an ordinary size here and only larger ones are
	// refused.
	if(version == VERSION_WITHOUT_LARGE_SIZES) {
		if(header_size > 0xFFFF) {
			set_error(error, "a version-1001 file cannot hold a payload of more than 65535 bytes");
			return false;
		}
		put_le16(out, (uint16)header_size);
	}
	else if(header_size >= 0xFFFF) {
		// 0xFFFF itself is the escape, so a payload of exactly 65535 bytes
		// needs the large size too.
		put_le16(out, 0xFFFF);
		// For example, 70000 bytes (0x11170) give the size field FF FF followed by 70 11 01 00.
		put_le32(out, header_size);
	}
	else {
		put_le16(out, (uint16)header_size);
	}
	out.insert(out.end(), node.get_payload().begin(), node.get_payload().end());

	for(const pak_node_t &child : node.get_children()) {
		if(!encode_node(child, version, out, error)) {
			return false;
		}
	}
	return true;
}


bool pak_writer_t::encode_file(const pak_node_t &root, std::vector<uint8> &out, uint32 version, const char *header, std::string *error)
{
	if(header == nullptr) {
		header = "";
	}
	// Checked before `out` is cleared, so a refused header leaves the caller's bytes as they were.
	if(strchr(header, 0x1A)) {
		set_error(error, "the header text must not contain the byte 0x1A");
		return false;
	}
	// Unlike encode_node, this replaces what `out` held.
	out.clear();
	out.insert(out.end(), header, header + strlen(header));
	out.push_back(0x1A);
	put_le32(out, version);
	return encode_node(root, version, out, error);
}


bool pak_writer_t::write_file(const std::string &path, const pak_node_t &root, uint32 version, std::string *error)
{
	std::vector<uint8> bytes;
	// Encoding is finished in memory before any file is opened, so a tree that cannot be encoded
	// never touches the disk.
	if(!encode_file(root, bytes, version, default_header, error)) {
		return false;
	}
	// An existing file is replaced only by a complete one.
	dr_file_replacer_t out;
	const int fd = out.open(path.c_str());
	FILE *fp = fd < 0 ? nullptr : fdopen(fd, "wb");
	if(fp == nullptr) {
		// fdopen failed and so did not take over the descriptor; once it succeeds, fclose closes
		// it.
		if(fd >= 0) {
			close(fd);
		}
		set_error(error, "cannot open '" + path + "' for writing");
		return false;
	}
	const bool written = fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
	// fclose flushes what is still buffered, so a full disk may show up only here. It runs even
	// after a short write, to release the stream, and it must come before the commit, which is
	// reached only when both steps succeeded.
	const bool closed = fclose(fp) == 0;
	if(!written || !closed || out.commit() != 0) {
		set_error(error, "cannot write '" + path + "'");
		return false;
	}
	return true;
}


pak_node_t pak_image_node(const rle_image_t &image, bool zoomable, uint8 version)
{
	pak_node_t node(obj_image);
	// Counts 16-bit words, not bytes.
	const uint32 len = (uint32)image.data.size();
	if(version == 0) {
		// Version 0 interleaves position and size as x, w, y, h in one byte each; the later
		// layouts put x and y first.
		node.put_u8((uint8)image.x).put_u8((uint8)image.w).put_u8((uint8)image.y).put_u8((uint8)image.h);
		// The version byte is the third byte of the length.
		node.put_u32(len & 0xFFFF);
		node.put_u16(0);
		node.put_u8(zoomable ? 1 : 0).put_u8(0);
	}
	else if(version < 3) {
		node.put_s16(image.x).put_s16(image.y).put_u8((uint8)image.w).put_u8((uint8)image.h);
		node.put_u8(version).put_u16((uint16)len).put_u8(zoomable ? 1 : 0);
	}
	else {
		// No length is stored here. The fixed part is 10 bytes with two bytes per data word after
		// it, so the payload size implies the length.
		node.put_s16(image.x).put_s16(image.y).put_s16(image.w);
		node.put_u8(version).put_s16(image.h).put_u8(zoomable ? 1 : 0);
	}
	for(uint16 word : image.data) {
		// Maps 0x8001..0x8010 to 0x8000..0x800F. The loop does not tell pixels from run words: a
		// translucent run of three, 0x8003, would be lowered too, which is why version 0 data must
		// not contain such runs.
		if(version == 0 && word > 0x8000 && word <= 0x8010) {
			word--;
		}
		node.put_u16(word);
	}
	return node;
}


pak_node_t pak_imagelist_node(std::vector<pak_node_t> images)
{
	pak_node_t node(obj_imagelist);
	// The payload repeats the child count in 16 bits. A list too long for it is refused later by
	// encode_node, which has the same limit.
	node.put_u16((uint16)images.size());
	for(pak_node_t &image : images) {
		node.add_child(std::move(image));
	}
	return node;
}


pak_node_t pak_imagelist2d_node(std::vector<pak_node_t> lists)
{
	pak_node_t node(obj_imagelist2d);
	node.put_u16((uint16)lists.size());
	for(pak_node_t &list : lists) {
		node.add_child(std::move(list));
	}
	return node;
}


pak_node_t pak_sound_node(const char *file_name, uint16 slot, uint16 version, const char *slot_file)
{
	pak_node_t node(obj_sound);
	node.put_version(version).put_u16(slot);
	if(version >= 2) {
		// This word says whether a file name follows in the payload. The slot is written in either
		// case, so the fields before it keep their places.
		node.put_u16(slot_file ? 1 : 0);
		if(slot_file) {
			node.put_text(slot_file);
		}
	}
	node.add_child(pak_text_node(file_name));
	return node;
}


pak_node_t pak_skin_node(uint32 tag, const char *name, pak_node_t images, const char *credit)
{
	pak_node_t node(tag);
	node.add_child(pak_text_node(name));
	node.add_child(pak_text_node(credit ? credit : ""));
	node.add_child(std::move(images));
	return node;
}

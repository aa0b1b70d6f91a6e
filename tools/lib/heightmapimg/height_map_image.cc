/*
 * Builds image files as byte strings in memory, without touching the disk. The bitmap writers take
 * or make the pixel data first, then put a header in front of it that needs the data's size. Raw
 * rows go through one helper for padding and order, while RLE8 data is used as given, whether from
 * rle8_encode or made by hand. The little-endian setters fill in the header and can also patch a
 * finished image.
 */
#include "heightmapimg/height_map_image.h"

namespace height_map_image {

void put_le32(std::string &bytes, size_t pos, uint32 value)
{
	if(bytes.size() < pos + 4) {
		bytes.resize(pos + 4, '\0');
	}
	for(int i = 0; i < 4; i++) {
		bytes[pos + i] = (char)(value >> (8 * i));
	}
}

void put_le16(std::string &bytes, size_t pos, uint16 value)
{
	if(bytes.size() < pos + 2) {
		bytes.resize(pos + 2, '\0');
	}
	bytes[pos] = (char)value;
	bytes[pos + 1] = (char)(value >> 8);
}

std::string ppm(int w, int h, const std::vector<uint32> &rgb, const std::string &header)
{
	std::string out = "P6";
	out += header.empty() ? "\n" + std::to_string(w) + " " + std::to_string(h) + "\n255\n" : header;
	for(uint32 c : rgb) {
		out += (char)(c >> 16);
		out += (char)(c >> 8);
		out += (char)c;
	}
	return out;
}

namespace {

// The headers and palette of a bitmap; the pixel data follows directly.
std::string bmp_head(int w, int h, uint16 bits, uint32 compression, const std::vector<uint32> &palette,
	size_t data_size)
{
	// Header fields not set below stay zero.
	std::string out(BMP_PALETTE, '\0');
	out[0] = 'B';
	out[1] = 'M';
	const size_t data = BMP_PALETTE + 4 * palette.size();
	put_le32(out, 2, (uint32)(data + data_size));
	put_le32(out, BMP_DATA_OFFSET, (uint32)data);
	put_le32(out, 14, 40);
	put_le32(out, BMP_WIDTH, (uint32)w);
	// A top-down height arrives negative and is stored in two's complement: -2 becomes 0xFFFFFFFE.
	put_le32(out, BMP_HEIGHT, (uint32)h);
	put_le16(out, 26, 1);
	put_le16(out, BMP_BITS, bits);
	put_le32(out, BMP_COMPRESSION, compression);
	put_le32(out, 34, (uint32)data_size);
	put_le32(out, BMP_COLOURS, (uint32)palette.size());
	for(uint32 c : palette) {
		out += (char)c;
		out += (char)(c >> 8);
		out += (char)(c >> 16);
		out += '\0';
	}
	return out;
}

// Rows of `row_bytes` bytes each from `row(y)`, padded to 4 bytes, in file
// order: bottom row first unless top-down.
template<class F>
std::string bmp_rows(int h, size_t row_bytes, bool top_down, F row)
{
	std::string out;
	// The outer % 4 turns a pad of 4 into 0: rows of 5 bytes get 3 more, rows of 8 get none.
	const size_t pad = (4 - row_bytes % 4) % 4;
	for(int r = 0; r < h; r++) {
		out += row(top_down ? r : h - 1 - r);
		out.append(pad, '\0');
	}
	return out;
}

} // namespace

std::string bmp8(int w, int h, const std::vector<uint32> &palette, const std::vector<uint8> &indices, bool top_down)
{
	const std::string data = bmp_rows(h, (size_t)w, top_down, [&](int y) {
		return std::string(indices.begin() + (size_t)y * w, indices.begin() + (size_t)(y + 1) * w);
	});
	return bmp_head(w, top_down ? -h : h, 8, 0, palette, data.size()) + data;
}

std::string bmp_rle8(int w, int h, const std::vector<uint32> &palette, const std::string &rle)
{
	return bmp_head(w, h, 8, 1, palette, rle.size()) + rle;
}

std::string rle8_encode(int w, int h, const std::vector<uint8> &indices)
{
	std::string out;
	for(int y = h - 1; y >= 0; y--) {
		for(int x = 0; x < w;) {
			const uint8 v = indices[(size_t)y * w + x];
			int n = 1;
			// The count has to fit a byte, so 300 equal pixels become runs of 255 and 45. It is at
			// least 1, as a count of 0 marks an escape.
			while(x + n < w && n < 255 && indices[(size_t)y * w + x + n] == v) {
				n++;
			}
			out += (char)n;
			out += (char)v;
			x += n;
		}
		// The length is given because the zero byte would otherwise end the text at once.
		out += std::string("\0\0", 2);
	}
	out += std::string("\0\1", 2);
	return out;
}

std::string bmp24(int w, int h, const std::vector<uint32> &rgb, bool top_down)
{
	const std::string data = bmp_rows(h, 3 * (size_t)w, top_down, [&](int y) {
		std::string row;
		for(int x = 0; x < w; x++) {
			const uint32 c = rgb[(size_t)y * w + x];
			row += (char)c;
			row += (char)(c >> 8);
			row += (char)(c >> 16);
		}
		return row;
	});
	return bmp_head(w, top_down ? -h : h, 24, 0, {}, data.size()) + data;
}

} // namespace height_map_image

// Writing goods and ground nodes, and the square, tile and light-map images
// that ground textures are made from.

#include "goods_ground_nodes.h"

#include <algorithm>


pak_node_t pak_goods_node(const pak_goods_t &goods)
{
	return pak_goods_node(goods, 3);
}


pak_node_t pak_goods_node(const pak_goods_t &goods, uint16 version)
{
	pak_node_t node(obj_good);
	switch(version) {
		case 0:
			// The first word is the value itself; it must not look like a
			// version word.
			node.put_u16((uint16)(goods.value & 0x7FFF)).put_u8(goods.catg);
			break;
		case 1:
			node.put_version(1).put_u16(goods.value).put_u8(goods.catg).put_u8(0).put_u16(goods.speed_bonus);
			break;
		case 2:
			node.put_version(2).put_u16(goods.value).put_u8(goods.catg).put_u8(0).put_u16(goods.speed_bonus)
				.put_u16(goods.weight_per_unit);
			break;
		default:
			node.put_version(3).put_u16(goods.value).put_u8(goods.catg).put_u16(goods.speed_bonus)
				.put_u16(goods.weight_per_unit).put_u8(goods.color);
			break;
	}
	node.add_child(pak_text_node(goods.name));
	node.add_child(pak_text_node(goods.credit ? goods.credit : ""));
	if(goods.unit) {
		node.add_child(pak_text_node(goods.unit));
	}
	return node;
}


pak_node_t pak_ground_node(const char *name, pak_node_t images, const char *credit)
{
	pak_node_t node(obj_ground);
	node.add_child(pak_text_node(name));
	node.add_child(pak_text_node(credit ? credit : ""));
	node.add_child(std::move(images));
	return node;
}


pak_node_t pak_ground_node(const char *name, const std::vector<std::vector<rle_image_t>> &lists, const char *credit)
{
	std::vector<pak_node_t> list_nodes;
	for(const std::vector<rle_image_t> &list : lists) {
		std::vector<pak_node_t> images;
		for(const rle_image_t &image : list) {
			images.push_back(pak_image_node(image, true));
		}
		list_nodes.push_back(pak_imagelist_node(std::move(images)));
	}
	return pak_ground_node(name, pak_imagelist2d_node(std::move(list_nodes)), credit);
}


rle_image_t pak_square_image(int n, const std::function<uint16(int row, int col)> &colour)
{
	std::vector<uint32> pixels((size_t)n * n);
	for(int r = 0; r < n; r++) {
		for(int c = 0; c < n; c++) {
			// Opaque words only: translucent values would split the runs.
			pixels[(size_t)r * n + c] = colour(r, c) & 0x7FFF;
		}
	}
	return rle_encode(pixels, n, n, false);
}


rle_image_t pak_square_image(int n, uint16 colour)
{
	return pak_square_image(n, [colour](int, int) { return colour; });
}


namespace {

// Whether the point lies inside the polygon (crossing count).
bool inside(const double (*poly)[2], int corners, double x, double y)
{
	bool in = false;
	for(int i = 0, j = corners - 1; i < corners; j = i++) {
		const double xi = poly[i][0], yi = poly[i][1], xj = poly[j][0], yj = poly[j][1];
		if((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) {
			in = !in;
		}
	}
	return in;
}

} // namespace


rle_image_t pak_tile_image(int w, uint8 slope, int height_step, uint16 pixel)
{
	const int d = (w * height_step) >> 6;
	const int sw = slope % 3, se = (slope / 3) % 3, ne = (slope / 9) % 3, nw = slope / 27;
	const double poly[4][2] = {
		{ 0, (double)(3 * w / 4 - d * sw) },
		{ (double)(w / 2), (double)(w - d * se) },
		{ (double)w, (double)(3 * w / 4 - d * ne) },
		{ (double)(w / 2), (double)(w / 2 - d * nw) },
	};
	std::vector<uint32> pixels((size_t)w * w, RLE_TRANSPARENT);
	for(int y = 0; y < w; y++) {
		for(int x = 0; x < w; x++) {
			if(inside(poly, 4, x + 0.5, y + 0.5)) {
				pixels[(size_t)y * w + x] = pixel & 0x7FFF;
			}
		}
	}
	// The side and top corners belong to the tile, so that the shape spans
	// the whole width (the trimmed image keeps x = 0 and the tile's width)
	// and its first row is the top corner's.
	const int left_row = std::clamp(3 * w / 4 - d * sw, 0, w - 1);
	const int right_row = std::clamp(3 * w / 4 - d * ne, 0, w - 1);
	const int top_row = std::clamp(w / 2 - d * nw, 0, w - 1);
	pixels[(size_t)left_row * w] = pixel & 0x7FFF;
	pixels[(size_t)right_row * w + w - 1] = pixel & 0x7FFF;
	pixels[(size_t)top_row * w + w / 2] = pixel & 0x7FFF;
	return rle_encode(pixels, w, w, true);
}


rle_image_t pak_light_map(int w, uint8 slope, int height_step)
{
	const int sw = slope % 3, se = (slope / 3) % 3, ne = (slope / 9) % 3, nw = slope / 27;
	const int v = std::clamp(16 + 2 * (ne + nw - sw - se), 8, 24);
	return pak_tile_image(w, slope, height_step, pak_rgb555(v, v, v));
}


std::vector<pak_node_t> pak_ground_nodes(const pak_ground_set_t &set)
{
	const int w = set.width;
	const int step = set.height_step;
	typedef std::vector<std::vector<rle_image_t>> lists_t;
	auto one_each = [&](int lists, uint16 colour) {
		lists_t out;
		for(int i = 0; i < lists; i++) {
			out.push_back({ pak_tile_image(w, 0, step, (uint16)(colour + i)) });
		}
		return out;
	};
	std::vector<pak_node_t> nodes;

	nodes.push_back(pak_ground_node("Outside", lists_t{ { pak_tile_image(w, 0, step, pak_rgb555(6, 6, 6)) } }, set.credit));

	lists_t climates;
	for(int k = 0; k < 8; k++) {
		const uint16 base = set.climate_colours[k];
		climates.push_back({ pak_square_image(w, [base](int r, int c) {
			// A faint check pattern, so that the texture can be seen.
			return ((r / 4 + c / 4) & 1) ? base : (uint16)((base >> 1) & 0x3DEF);
		}) });
	}
	nodes.push_back(pak_ground_node("ClimateTexture", climates, set.credit));

	// The compact light-map lists without double grounds are the slopes
	// whose corners are at most one level high, not all raised.
	static const uint8 single_slopes[15] = { 0, 1, 3, 4, 9, 10, 12, 13, 27, 28, 30, 31, 36, 37, 39 };
	lists_t lights;
	if(set.double_grounds) {
		for(int s = 0; s <= 80; s++) {
			lights.push_back({ pak_light_map(w, (uint8)s, step) });
		}
	}
	else {
		for(uint8 s : single_slopes) {
			lights.push_back({ pak_light_map(w, s, step) });
		}
	}
	nodes.push_back(pak_ground_node("LightTexture", lights, set.credit));

	// Masks: bright where the neighbouring climate (or the shore) shows,
	// fading along the diagonal.
	auto masks = [&](int lists) {
		lists_t out;
		for(int i = 0; i < lists; i++) {
			out.push_back({ pak_square_image(w, [w, i](int r, int c) {
				const int v = std::clamp(31 * (r + c + i) / (2 * w), 0, 31);
				return pak_rgb555(v, v, v);
			}) });
		}
		return out;
	};
	nodes.push_back(pak_ground_node("SlopeTrans", masks(set.full_climate ? 15 : 4), set.credit));
	nodes.push_back(pak_ground_node("ShoreTrans", masks(set.full_climate ? 12 : 4), set.credit));

	lists_t water;
	for(int i = 0; i < set.water_lists; i++) {
		std::vector<rle_image_t> list;
		const int images = i == 0 ? std::max(set.water_stages, 1) : 1;
		for(int j = 0; j < images; j++) {
			list.push_back(pak_tile_image(w, 0, step, pak_rgb555(2, 6 + j, std::max(24 - 3 * i, 4))));
		}
		water.push_back(std::move(list));
	}
	nodes.push_back(pak_ground_node("Water", water, set.credit));

	nodes.push_back(pak_ground_node("Shore", one_each(1, pak_rgb555(26, 24, 16)), set.credit));
	nodes.push_back(pak_ground_node("Basement", one_each(26, pak_rgb555(14, 10, 6)), set.credit));
	nodes.push_back(pak_ground_node("Slopes", one_each(26, pak_rgb555(12, 9, 5)), set.credit));
	nodes.push_back(pak_ground_node("Fence", one_each(6, pak_rgb555(20, 14, 8)), set.credit));
	nodes.push_back(pak_ground_node("Marker", one_each(16, pak_rgb555(31, 31, 0)), set.credit));
	nodes.push_back(pak_ground_node("Borders", one_each(16, pak_rgb555(31, 0, 0)), set.credit));
	return nodes;
}

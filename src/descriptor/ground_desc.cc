// The ground images: the tiles of every slope and climate made from the
// pakset's textures, light maps and alpha masks, and their registration.

#include "ground_desc.h"

#include <cstdio>
#include <cstring>

#include "../boden/grund.h"
#include "../dataobj/environment.h"
#include "../dataobj/koord.h"
#include "../dataobj/ribi.h"
#include "../display/kelgraph_images.h"
#include "../kelworld.h"
#include "../tpl/vector_tpl.h"
#include "../utils/log.h"
#include "image.h"

const ground_desc_t *ground_desc_t::shore = nullptr;
const ground_desc_t *ground_desc_t::fundament = nullptr;
const ground_desc_t *ground_desc_t::slopes = nullptr;
const ground_desc_t *ground_desc_t::fences = nullptr;
const ground_desc_t *ground_desc_t::marker = nullptr;
const ground_desc_t *ground_desc_t::borders = nullptr;
const ground_desc_t *ground_desc_t::sea = nullptr;
const ground_desc_t *ground_desc_t::outside = nullptr;

karte_t *ground_desc_t::world = nullptr;
image_id ground_desc_t::image_offset = NO_IMAGE;
bool ground_desc_t::double_grounds = true;
uint16 ground_desc_t::water_animation_stages = 1;
sint16 ground_desc_t::water_depth_levels = 0;

const uint8 ground_desc_t::slopetable[80] = {
	0, 1, 255, 2, 3, 255, 255, 255, 255, 4, 5, 255, 6, 7, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 8, 9, 255, 10, 11,
	255, 255, 255, 255, 12, 13, 255, 14, 255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
	255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
};

namespace {

// The raw material of the generated textures.
const ground_desc_t *boden_texture = nullptr;
const ground_desc_t *light_map = nullptr;
const ground_desc_t *transition_water_texture = nullptr;
const ground_desc_t *transition_slope_texture = nullptr;

struct ground_slot_t
{
	const char *name;
	const ground_desc_t **slot;
	bool required;
};

// Also the order in which missing grounds are reported.
const ground_slot_t grounds[] = {
	{ "Shore", &ground_desc_t::shore, false },
	{ "ClimateTexture", &boden_texture, true },
	{ "LightTexture", &light_map, true },
	{ "ShoreTrans", &transition_water_texture, true },
	{ "SlopeTrans", &transition_slope_texture, true },
	{ "Basement", &ground_desc_t::fundament, true },
	{ "Slopes", &ground_desc_t::slopes, true },
	{ "Fence", &ground_desc_t::fences, true },
	{ "Marker", &ground_desc_t::marker, true },
	{ "Borders", &ground_desc_t::borders, true },
	{ "Water", &ground_desc_t::sea, true },
	{ "Outside", &ground_desc_t::outside, true },
};

const uint16 NO_TILE = 255;

// What the last generation made. The textured tiles and the masks are
// owned here and freed before the next generation, when the renderer has
// forgotten their numbers.
vector_tpl<image_t *> ground_image_list;
vector_tpl<image_t *> mask_image_list;

// The tables start as "no image", so that a lookup before the first
// generation, or of an entry a generation leaves out, gives no image rather
// than an arbitrary number.
uint16 doubleslope_to_imgnr[81];
image_id water_image = NO_IMAGE;
image_id climate_image[8] = { NO_IMAGE, NO_IMAGE, NO_IMAGE, NO_IMAGE, NO_IMAGE, NO_IMAGE, NO_IMAGE, NO_IMAGE };
image_id alpha_image[81];
image_id alpha_corners_image[81][15];
image_id alpha_water_image[81][15];

struct tables_init_t
{
	tables_init_t()
	{
		for(uint16 &n : doubleslope_to_imgnr) {
			n = NO_TILE;
		}
		clear_masks();
	}

	static void clear_masks()
	{
		for(image_id &n : alpha_image) {
			n = NO_IMAGE;
		}
		for(auto &row : alpha_corners_image) {
			for(image_id &n : row) {
				n = NO_IMAGE;
			}
		}
		for(auto &row : alpha_water_image) {
			for(image_id &n : row) {
				n = NO_IMAGE;
			}
		}
	}
} tables_init;


const char *slot_name(const ground_desc_t *const *slot)
{
	for(const ground_slot_t &g : grounds) {
		if(g.slot == slot) {
			return g.name;
		}
	}
	return "";
}


// Image 0 of list `list` when it can serve as a texture or mask: a square
// fully opaque image whose data the renderer accepted.
bool is_square_texture(const image_t *image)
{
	return image && image->imageid != NO_IMAGE && image->is_square_opaque();
}


// The channel-wise product of a light value (16 = unchanged) and a colour.
uint16 light_pixel(uint16 light, uint16 colour)
{
	uint16 out = 0;
	for(int shift = 0; shift <= 10; shift += 5) {
		const uint32 l = (light >> shift) & 31;
		const uint32 c = (colour >> shift) & 31;
		uint32 v = (l * c) / 16;
		if(v > 31) {
			v = 31;
		}
		out |= (uint16)(v << shift);
	}
	return out;
}


sint32 clamp(sint32 v, sint32 lo, sint32 hi)
{
	return v < lo ? lo : v > hi ? hi : v;
}


sint32 div_or_zero(sint32 a, sint32 b)
{
	return b ? a / b : 0;
}


// Calls `pixel(word, line, column)` for every pixel word of every run of
// a registered image's data, the column counted from the line start with
// the clear pixels; returns the number of words walked.
template<class F> uint32 walk_runs(image_t *image, F pixel)
{
	uint16 *const data = image->get_data();
	const uint32 len = image->len;
	uint32 p = 0;
	for(sint32 line = 0; line < image->h && p < len; line++) {
		sint32 x = data[p++] & 0x7FFF;
		while(p < len) {
			const uint32 run = data[p++] & 0x7FFF;
			for(uint32 k = 0; k < run && p < len; k++, x++) {
				pixel(data[p++], line, x);
			}
			if(p >= len) {
				break;
			}
			const uint16 clear = data[p++];
			if(clear == 0) {
				break;
			}
			x += clear & 0x7FFF;
		}
	}
	return p;
}


void check_walk(const image_t *image, uint32 walked)
{
	if(walked != image->len) {
		dbg->fatal("ground_desc_t::init_ground_textures()", "assertion \"dest - image_dest->get_data() == (ptrdiff_t)image_dest->get_pic()->len\" failed");
	}
}


} // namespace


// Rows and columns beyond the texture take its nearest edge pixel.
image_t *ground_desc_t::create_textured_tile(const image_t *light, const image_t *texture)
{
	if(light == nullptr) {
		return image_t::create_single_pixel();
	}
	image_t *dest = image_t::copy_image(*light);
	if(texture == nullptr || !texture->is_square_opaque()) {
		return dest;
	}
	const sint32 n = texture->w;
	const uint16 *tex = texture->get_data();
	const sint32 first_row = light->y - texture->y;
	const uint32 walked = walk_runs(dest, [&](uint16 &word, sint32 line, sint32 x) {
		const sint32 row = clamp(line + first_row, 0, n - 1);
		const sint32 col = clamp(x, 0, n - 1);
		word = light_pixel(word, tex[row * (n + 3) + 2 + col]);
	});
	check_walk(dest, walked);
	return dest;
}


// The mask's diagonals follow the tile's edges and its middle line.
image_t *ground_desc_t::create_alpha_tile(const image_t *light, uint8 slope, const image_t *mask)
{
	if(light == nullptr || mask == nullptr || mask->w <= 1) {
		return image_t::create_single_pixel();
	}
	if(mask->w != mask->h) {
		dbg->fatal("ground_desc_t::init_ground_textures()", "assertion \"image_alphamap->get_pic()->w == image_alphamap->get_pic()->h\" failed");
	}
	if(!mask->is_square_opaque()) {
		return image_t::create_single_pixel();
	}

	image_t *dest = image_t::copy_image(*light);
	const sint32 W = light->w;
	const sint32 half = W / 2;
	const sint32 d = (W * env_t::pak_tile_height_step) >> 6;
	const sint32 n = mask->w;
	const uint16 *m = mask->get_data();

	const sint32 sw = slope % 3;
	const sint32 se = (slope / 3) % 3;
	const sint32 ne = (slope / 9) % 3;
	const sint32 nw = slope / 27;
	const sint32 B = W - d * se;
	const sint32 T = half - d * nw;
	const sint32 L = 3 * W / 4 - d * sw;
	const sint32 R = 3 * W / 4 - d * ne;
	const sint32 Q = (B + T) / 2;

	const uint32 walked = walk_runs(dest, [&](uint16 &word, sint32 line, sint32 x) {
		const sint32 Y = light->y + line;
		sint32 M;
		if(W < 2) {
			M = 0;
		}
		else if(x < half) {
			M = L + div_or_zero((Q - L) * x, half);
		}
		else {
			M = Q + div_or_zero((half - x) * (Q - R), half);
		}

		sint32 g;
		if(Y == M) {
			g = 0;
		}
		else if(Y < M) {
			const sint32 e = x < half ? x : W - x;
			const sint32 U = x <= half ? L + div_or_zero((T - L) * e, half) : T + div_or_zero((x - half) * (R - T), half);
			g = U < Y ? ((Y - M) * e) / (M - U) : -e;
		}
		else {
			const sint32 e = 2 * x < W ? x : W - x;
			sint32 D;
			if(x > half) {
				D = B + div_or_zero((half - e) * (R - B), half);
			}
			else {
				D = W < 2 ? 0 : L + div_or_zero((B - L) * e, half);
			}
			g = Y < D ? (e * (Y - M)) / (D - M) : e;
		}

		const sint32 u = clamp(x - g, 0, W - 1);
		const sint32 v = clamp(x + g, 0, W - 1);
		const sint32 row = clamp((n * v) / W, 0, n - 1);
		const sint32 col = clamp((n * u) / W, 0, n - 1);
		word = (uint16)(m[row * (n + 3) + 2 + col] & 0x7FFF);
	});
	check_walk(dest, walked);
	return dest;
}


namespace {

// Registers a generated image and keeps it for freeing; its number, the
// next one. An image the renderer refused would leave a gap in the blocks,
// so it is replaced by a single pixel.
image_id add_image(image_t *image, vector_tpl<image_t *> &list)
{
	register_image(image);
	if(image->imageid == NO_IMAGE) {
		image_t::destroy(image);
		image = image_t::create_single_pixel();
		register_image(image);
	}
	list.append(image);
	return image->imageid;
}


// Transition masks of the slopes of height one: list and rotation.
struct single_trans_t { uint8 slope; uint8 list; sint16 angle; };
const single_trans_t single_trans[] = {
	{ 1, 2, 180 }, { 3, 2, 270 }, { 4, 0, 180 }, { 9, 2, 0 }, { 10, 3, 90 }, { 12, 0, 270 }, { 13, 1, 270 },
	{ 27, 2, 90 }, { 28, 0, 90 }, { 30, 3, 0 }, { 31, 1, 180 }, { 36, 0, 0 }, { 37, 1, 90 }, { 39, 1, 0 },
};

// The same for slopes with corners two levels high: list, rotation, then a
// horizontal ('h') or vertical ('v') flip.
struct double_trans_t { uint8 slope; uint8 list; sint16 angle; char flip; };
const double_trans_t double_trans[] = {
	{ 8, 4, 180, 0 }, { 24, 4, 270, 0 }, { 56, 4, 90, 0 }, { 72, 4, 0, 0 },
	{ 26, 5, 270, 0 }, { 62, 5, 180, 0 }, { 74, 5, 90, 0 }, { 78, 5, 0, 0 },
	{ 2, 6, 180, 0 }, { 6, 6, 270, 0 }, { 18, 6, 0, 0 }, { 54, 6, 90, 0 },
	{ 20, 7, 90, 0 }, { 60, 7, 0, 0 },
	{ 5, 8, 0, 'h' }, { 7, 8, 180, 0 }, { 15, 8, 90, 'v' }, { 21, 8, 270, 0 }, { 29, 8, 90, 0 }, { 45, 8, 0, 'v' },
	{ 55, 8, 90, 'h' }, { 63, 8, 0, 0 },
	{ 11, 9, 0, 0 }, { 19, 9, 180, 0 }, { 33, 9, 90, 0 }, { 57, 9, 270, 0 },
	{ 14, 10, 0, 'h' }, { 22, 10, 270, 0 }, { 34, 10, 180, 0 }, { 38, 10, 90, 0 }, { 42, 10, 90, 'v' },
	{ 46, 10, 180, 'h' }, { 58, 10, 270, 'v' }, { 66, 10, 0, 0 },
	{ 23, 11, 0, 0 }, { 47, 11, 180, 0 }, { 61, 11, 270, 0 }, { 69, 11, 90, 0 },
	{ 17, 12, 0, 0 }, { 25, 12, 270, 'v' }, { 35, 12, 180, 'h' }, { 51, 12, 90, 0 }, { 59, 12, 270, 0 },
	{ 65, 12, 90, 'v' }, { 73, 12, 180, 0 }, { 75, 12, 0, 'h' },
	{ 16, 13, 270, 0 }, { 32, 13, 180, 0 }, { 48, 13, 0, 0 }, { 64, 13, 90, 0 },
};


image_t *rotated(const image_t *image, sint16 angle, char flip)
{
	if(!is_square_texture(image)) {
		return nullptr;
	}
	image_t *r = image->copy_rotate(angle);
	if(flip) {
		image_t *f = flip == 'h' ? r->copy_fliphorizontal() : r->copy_flipvertical();
		image_t::destroy(r);
		r = f;
	}
	return r;
}


// The light map of a slope, or null; images whose data the renderer
// refused are not walked.
const image_t *light_of(uint8 s)
{
	const uint16 list = ground_desc_t::double_grounds ? s : (s < 80 ? ground_desc_t::slopetable[s] : NO_TILE);
	if(list == NO_TILE) {
		return nullptr;
	}
	const image_t *image = light_map->get_image_ptr(list);
	return image && image->imageid != NO_IMAGE ? image : nullptr;
}


// Corners of a pattern (bit 0 south-west ... bit 3 north-west) raised by
// one; all four raised is the slope raised by two.
uint8 slope_of_corners(uint8 corners)
{
	if(corners == 15) {
		return slope_t::all_up_two;
	}
	return (uint8)((corners & 1) * 1 + ((corners >> 1) & 1) * 3 + ((corners >> 2) & 1) * 9 + ((corners >> 3) & 1) * 27);
}


// Earlier generations whose numbers stay registered because images were
// registered after them: their data must stay in place while the registry
// points at it.
vector_tpl<image_t *> retired_image_list;

void destroy_all(vector_tpl<image_t *> &list)
{
	for(image_t *image : list) {
		image_t::destroy(image);
	}
	list.clear();
}

void free_generated()
{
	destroy_all(ground_image_list);
	destroy_all(mask_image_list);
}

// Whether the registry still holds `image` under its number.
bool still_registered(const image_t *image)
{
	return image->imageid < anz_images && images[image->imageid].base_data == image->get_data();
}

// Makes way for a new generation. The last one's numbers are given back
// only when they are the registry's last ones: numbers registered after it
// (a pak read since) would otherwise be freed with them and handed out
// again for textures. A registry freed or cut below the generation in the
// meantime holds none of its data any more. The generation is known by its
// own images, not by the image offset, which a caller that emptied the
// registry may have cleared.
void release_generation()
{
	const image_t *first_image = ground_image_list.empty() ? nullptr : ground_image_list[0];
	const image_t *last_image = !mask_image_list.empty() ? mask_image_list.back() :
		!ground_image_list.empty() ? ground_image_list.back() : nullptr;
	if(first_image == nullptr || !still_registered(first_image) || !still_registered(last_image)) {
		free_generated();
	}
	else if(last_image->imageid + 1 == anz_images) {
		// The ground tiles are registered first.
		display_free_all_images_above(first_image->imageid);
		free_generated();
	}
	else {
		for(image_t *image : ground_image_list) {
			retired_image_list.append(image);
		}
		for(image_t *image : mask_image_list) {
			retired_image_list.append(image);
		}
		ground_image_list.clear();
		mask_image_list.clear();
	}
	// Retired generations go once the registry no longer holds them.
	if(!retired_image_list.empty() && !still_registered(retired_image_list[0])) {
		destroy_all(retired_image_list);
	}
}

} // namespace


const char *ground_desc_t::get_climate_name_from_bit(climate cl)
{
	static const char *const climate_names[MAX_CLIMATES] = {
		"Water", "desert", "tropic", "mediterran", "temperate", "tundra", "rocky", "arctic"
	};
	return (unsigned)cl < MAX_CLIMATES ? climate_names[cl] : nullptr;
}


bool ground_desc_t::register_desc(ground_desc_t *desc)
{
	const char *name = desc->get_name();
	if(name == nullptr) {
		return false;
	}

	if(strcmp(name, "Outside") == 0) {
		const image_t *image = desc->get_image_ptr(0);
		if(image == nullptr || image->w <= 0) {
			// Without its image the pakset's tile size is unknown.
			dbg->error("ground_desc_t::register_desc()", "Outside ground without an image ignored");
			return false;
		}
		dbg->message("ground_desc_t::register_desc()", "setting raster width to %i", image->w);
		display_set_base_raster_width(image->w);
	}
	else if(strcmp(name, "Water") == 0) {
		water_animation_stages = 0;
		while(true) {
			const image_t *image = desc->get_image(0, water_animation_stages);
			if(image == nullptr || image->imageid == NO_IMAGE) {
				break;
			}
			dbg->message("water", "image(0,%i)=%u", water_animation_stages, image->imageid);
			water_animation_stages++;
		}
		if(water_animation_stages == 1) {
			env_t::water_animation = 0;
		}
		const sint32 depths = (sint32)desc->get_count() - 2;
		water_depth_levels = (sint16)(depths > 0 ? depths : 0);
	}

	for(const ground_slot_t &g : grounds) {
		if(strcmp(g.name, name) == 0) {
			if(*g.slot) {
				dbg->message("register_desc()", "Notice: obj %s already defined", name);
			}
			*g.slot = desc;
			return true;
		}
	}
	return false;
}


bool ground_desc_t::successfully_loaded()
{
	dbg->message("ground_desc_t::successfully_loaded()", "boden");
	for(const ground_slot_t &g : grounds) {
		if(g.required && *g.slot == nullptr) {
			dbg->fatal("successfully_loaded()", "%s-object %s not found.\n*** PLEASE INSTALL PROPER BASE FILE AND CHECK PATH ***", "ground", g.name);
		}
	}

	// The texture generation reads pixels of these by row and column: each
	// must be a square fully opaque image. The climate textures 0 to 7 and
	// the transition masks 0 to 3 serve every tile; further masks are
	// optional, but when present they must be usable as well.
	struct need_t { const ground_desc_t *const *ground; uint16 lists; bool all_present; };
	const need_t needs[] = {
		{ &boden_texture, 8, true },
		{ &transition_slope_texture, 4, true },
		{ &transition_water_texture, 4, true },
		{ &transition_slope_texture, 15, false },
		{ &transition_water_texture, 12, false },
	};
	for(const need_t &need : needs) {
		for(uint16 i = 0; i < need.lists; i++) {
			const image_t *image = (*need.ground)->get_image_ptr(i);
			if(image == nullptr && !need.all_present) {
				continue;
			}
			if(!is_square_texture(image)) {
				dbg->fatal("ground_desc_t::successfully_loaded()", "%s-object %s: image 0 of list %i must be a square fully opaque image",
					"ground", slot_name(need.ground), i);
			}
		}
	}
	return true;
}


void ground_desc_t::init_ground_textures(karte_t *w)
{
	world = w;
	printf("Calculating textures ...");
	fflush(stdout);

	if(!ground_image_list.empty() || !mask_image_list.empty()) {
		release_generation();
	}

	for(const ground_slot_t &g : grounds) {
		if(g.required && *g.slot == nullptr) {
			dbg->fatal("ground_desc_t::init_ground_textures()", "ground %s missing", g.name);
		}
	}
	const image_t *climate0 = boden_texture->get_image_ptr(0);
	const image_t *outside0 = outside->get_image_ptr(0);
	if(climate0 == nullptr || outside0 == nullptr || climate0->w != outside0->w) {
		dbg->fatal("ground_desc_t::init_ground_textures()",
			"assertion \"boden_texture->get_image_ptr(0)->get_pic()->w == ground_desc_t::outside->get_image_ptr(0)->get_pic()->w\" failed");
	}

	for(uint16 i = 16; double_grounds && i <= 80; i++) {
		if(light_map->get_image_ptr(i) == nullptr) {
			double_grounds = false;
		}
	}

	bool full_climate = true;
	for(uint16 i = 4; i <= 14; i++) {
		full_climate &= transition_slope_texture->get_image_ptr(i) != nullptr;
	}
	for(uint16 i = 4; i <= 11; i++) {
		full_climate &= transition_water_texture->get_image_ptr(i) != nullptr;
	}
	if(double_grounds && !full_climate) {
		dbg->fatal("ground_desc_t::init_ground_textures()", "assertion \"!double_grounds || full_climate\" failed");
	}

	// Position of each slope's tile within a block.
	doubleslope_to_imgnr[0] = 0;
	uint16 counter = 1;
	for(uint8 s = 1; s <= 80; s++) {
		const uint8 f = slope_t::flags[s];
		if(s == 80 || ((f & slope_t::all_up) == 0 && (double_grounds || (f & slope_t::doubles) == 0))) {
			doubleslope_to_imgnr[s] = counter++;
		}
		else {
			doubleslope_to_imgnr[s] = NO_TILE;
		}
	}

	// Transition masks per slope.
	image_t *trans[81] = {};
	image_t *shore_trans[81] = {};
	for(const single_trans_t &t : single_trans) {
		trans[t.slope] = rotated(transition_slope_texture->get_image_ptr(t.list), t.angle, 0);
		shore_trans[t.slope] = rotated(transition_water_texture->get_image_ptr(t.list), t.angle, 0);
	}
	if(full_climate) {
		trans[80] = rotated(transition_slope_texture->get_image_ptr(14), 0, 0);
		shore_trans[80] = rotated(transition_water_texture->get_image_ptr(11), 0, 0);
		for(const double_trans_t &t : double_trans) {
			if(doubleslope_to_imgnr[t.slope] != NO_TILE) {
				trans[t.slope] = rotated(transition_slope_texture->get_image_ptr(t.list), t.angle, t.flip);
			}
		}
	}
	else {
		trans[80] = rotated(transition_slope_texture->get_image_ptr(0), 0, 0);
		shore_trans[80] = rotated(transition_water_texture->get_image_ptr(0), 0, 0);
	}

	image_offset = get_image_count();
	dbg->message("ground_desc_t::init_ground_textures()", "image_offset=%d", image_offset);
	water_image = image_offset;

	for(uint8 s = 0; s < 80; s++) {
		if(doubleslope_to_imgnr[s] != NO_TILE) {
			add_image(create_textured_tile(light_of(s), boden_texture->get_image_ptr(0)), ground_image_list);
		}
	}
	for(uint16 k = 0; k < 7; k++) {
		climate_image[k] = get_image_count();
		for(uint8 s = 0; s < 80; s++) {
			if(doubleslope_to_imgnr[s] != NO_TILE) {
				add_image(create_textured_tile(light_of(s), boden_texture->get_image_ptr(k + 1)), ground_image_list);
			}
		}
	}
	climate_image[7] = get_image_count();
	for(uint8 s = 0; s < 80; s++) {
		if(doubleslope_to_imgnr[s] != NO_TILE) {
			add_image(create_textured_tile(light_of(s), boden_texture->get_image_ptr(7)), ground_image_list);
		}
	}

	tables_init_t::clear_masks();
	for(uint8 s = 1; s < 80; s++) {
		if(doubleslope_to_imgnr[s] != NO_TILE) {
			alpha_image[s] = add_image(create_alpha_tile(light_of(s), s, trans[s]), mask_image_list);
		}
	}
	for(uint8 s = 0; s < 80; s++) {
		if(doubleslope_to_imgnr[s] == NO_TILE) {
			continue;
		}
		for(uint8 p = 1; p <= 15; p++) {
			const uint8 q = slope_of_corners(p);
			const uint8 r = slope_of_corners((uint8)(15 - p) == 0 ? 15 : (uint8)(15 - p));
			alpha_corners_image[s][p - 1] = add_image(create_alpha_tile(light_of(s), s, trans[q]), mask_image_list);
			if(shore_trans[r]) {
				alpha_water_image[s][p - 1] = add_image(create_alpha_tile(light_of(s), s, shore_trans[r]), mask_image_list);
			}
		}
	}

	for(int s = 0; s <= 80; s++) {
		image_t::destroy(trans[s]);
		image_t::destroy(shore_trans[s]);
	}
	printf("done\n");
}


image_id ground_desc_t::get_ground_tile(const grund_t *gr)
{
	const koord3d pos = gr->get_pos();
	const koord k(pos.x, pos.y);
	const sint16 h = pos.z;
	const uint8 s = gr->get_grund_hang();
	const bool inside = world && world->is_within_limits(k);
	const sint16 w = inside ? world->get_water_hgt(k) : (world ? world->get_groundwater() : 0);

	if(h < w || (s == slope_t::flat && h == w)) {
		const sint32 depth = w - h;
		return sea ? sea->get_image_id((uint16)(depth < water_depth_levels ? depth : water_depth_levels), 0) : NO_IMAGE;
	}

	uint16 index = 0;
	if(world && h >= world->get_snowline()) {
		index = 7;
	}
	else if(inside) {
		const uint8 c = (uint8)world->get_climate(k);
		index = c >= 2 && c <= 7 ? (uint16)(c - 1) : 0;
	}
	if(s > slope_t::max_number || climate_image[index] == NO_IMAGE || doubleslope_to_imgnr[s] == NO_TILE) {
		return NO_IMAGE;
	}
	return climate_image[index] + doubleslope_to_imgnr[s];
}


namespace {

image_id block_tile(image_id first, uint8 slope)
{
	if(first == NO_IMAGE || slope > 80 || doubleslope_to_imgnr[slope] == NO_TILE) {
		return NO_IMAGE;
	}
	return first + doubleslope_to_imgnr[slope];
}

} // namespace


image_id ground_desc_t::get_water_tile(uint8 slope)
{
	return block_tile(water_image, slope);
}


image_id ground_desc_t::get_climate_tile(climate cl, uint8 slope)
{
	if((unsigned)cl >= MAX_CLIMATES) {
		return NO_IMAGE;
	}
	return block_tile(climate_image[cl == water_climate ? 0 : cl - 1], slope);
}


image_id ground_desc_t::get_snow_tile(uint8 slope)
{
	return block_tile(climate_image[7], slope);
}


image_id ground_desc_t::get_beach_tile(uint8 slope, uint8 corners)
{
	return slope <= 80 && corners >= 1 && corners <= 15 ? alpha_water_image[slope][corners - 1] : NO_IMAGE;
}


image_id ground_desc_t::get_alpha_tile(uint8 slope, uint8 corners)
{
	return slope <= 80 && corners >= 1 && corners <= 15 ? alpha_corners_image[slope][corners - 1] : NO_IMAGE;
}


image_id ground_desc_t::get_alpha_tile(uint8 slope)
{
	return slope <= 80 ? alpha_image[slope] : NO_IMAGE;
}


void ground_desc_t::reset()
{
	for(const ground_slot_t &g : grounds) {
		*g.slot = nullptr;
	}
}

#include "kelgraph_colors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kelgraph.h"
#include "../kelsys_s2.h"

namespace {

// The special palette: 28 ramps of 8 shades, dark to light, as 0xRRGGBB.
const uint32 special_pal[224] = {
	0x244B67, 0x395E7C, 0x4C7191, 0x6084A7, 0x7497BD, 0x88ABD3, 0x9CBEE9, 0xB0D2FF, // 0
	0x585858, 0x6B6B6B, 0x7D7D7D, 0x909090, 0xA2A2A2, 0xB5B5B5, 0xC8C8C8, 0xDBDBDB, // 1
	0x113785, 0x1B4796, 0x2556A7, 0x3066B9, 0x3A75CA, 0x4585DC, 0x4F95ED, 0x5AA5FF, // 2
	0x7B5803, 0x8E6F04, 0xA18605, 0xB49D07, 0xC6B408, 0xD9CB0A, 0xECE20B, 0xFFF90D, // 3
	0x56200E, 0x6E2810, 0x863012, 0x9E3914, 0xB64116, 0xCE4A18, 0xE6521A, 0xFF5B1C, // 4
	0x223B0A, 0x2C500E, 0x356512, 0x3F7A16, 0x4D8F1D, 0x5CA425, 0x6AB92C, 0x79CF34, // 5
	0x00564E, 0x006C62, 0x008276, 0x00988A, 0x00AE9E, 0x00C4B2, 0x00DAC6, 0x00F1DB, // 6
	0x4A077A, 0x5F158B, 0x74259C, 0x8A35AD, 0xA045BF, 0xB555D0, 0xCB65E1, 0xE175F3, // 7
	0x3B2900, 0x533700, 0x6B4500, 0x835400, 0x9B6200, 0xB37100, 0xCB8000, 0xE38F00, // 8
	0x57002B, 0x6F0B45, 0x871C5C, 0x9F2D73, 0xB73E8A, 0xE64AAE, 0xF579C2, 0xFF9CD1, // 9
	0x14300A, 0x2C4A1C, 0x44632D, 0x5D7C3E, 0x76954F, 0x8FAE60, 0xA8C771, 0xC1E182, // 10
	0x36131D, 0x522C2C, 0x6E453A, 0x8B5F48, 0xA87956, 0xC59365, 0xE2AD73, 0xFFC782, // 11
	0x080B64, 0x0E1674, 0x14218B, 0x1A2CA2, 0x294AB9, 0x3968D0, 0x4C84E7, 0x60A0FF, // 12
	0x2B1E2E, 0x443255, 0x5D466E, 0x765B82, 0x8F6FAA, 0xA884BE, 0xC199D2, 0xDBAEE6, // 13
	0x3F120C, 0x5A261E, 0x753A2A, 0x914E37, 0xAC6243, 0xC87650, 0xE38A5C, 0xFF9F69, // 14
	0x0B441E, 0x215E38, 0x367851, 0x4C936A, 0x62AE83, 0x78C99C, 0x8EE4B5, 0xA4FFCF, // 15
	0x400000, 0x600000, 0x800000, 0xC00000, 0xFF0000, 0xFF4040, 0xFF6060, 0xFF8080, // 16
	0x008000, 0x00C400, 0x00E100, 0x00F000, 0x00FF00, 0x40FF40, 0x5EFF5E, 0x80FF80, // 17
	0x000080, 0x0000C0, 0x0000E0, 0x0000FF, 0x0040FF, 0x005EFF, 0x006AFF, 0x0080FF, // 18
	0x804000, 0xC16100, 0xD76B00, 0xFF8000, 0xFF8000, 0xFF952B, 0xFFAA55, 0xFFC184, // 19
	0x083400, 0x104000, 0x205004, 0x306004, 0x40700C, 0x548414, 0x68941C, 0x80A82C, // 20
	0xA4A400, 0xC1C100, 0xD7D700, 0xFFFF00, 0xFFFF20, 0xFFFF40, 0xFFFF80, 0xFFFFAC, // 21
	0x200400, 0x401408, 0x541C10, 0x6C2C1C, 0x803828, 0x944838, 0xA85C4C, 0xB86C58, // 22
	0x400000, 0x600800, 0x701000, 0x782008, 0x8A4010, 0x9C4820, 0xAE6030, 0xC08040, // 23
	0x202000, 0x404000, 0x606000, 0x808000, 0x909000, 0xACAC00, 0xC0C000, 0xE0E000, // 24
	0x406008, 0x506C20, 0x607830, 0x709038, 0x80AC40, 0x96D244, 0xACEE50, 0xC0FF60, // 25
	0x202020, 0x303030, 0x404040, 0x505050, 0x606060, 0xACACAC, 0xECECEC, 0xFFFFFF, // 26
	0x292936, 0x3C2D46, 0x4B3E6C, 0x5F4D88, 0x716996, 0x8778B0, 0xA591DA, 0xC6BFE8, // 27
};

static_assert(lengthof(special_pal) == SPECIAL_COLOR_COUNT);


system_color_t system_color_of(uint32 rgb)
{
	return get_system_color((uint8)(rgb >> 16), (uint8)(rgb >> 8), (uint8)rgb);
}


// The daylight map: the special palette and the day lights unchanged, the
// rest black.
struct daylight_special_colors_t
{
	daylight_special_colors_t()
	{
		for(int i = 0; i < 256; i++) {
			specialcolormap_all_day[i] = system_color_of(get_color_rgb((uint8)i));
		}
	}
};

const uint8 NO_PLAYER = 255;

// The slots whose colours are in the daylight and in the night map.
uint8 player_day = NO_PLAYER;
uint8 player_night = NO_PLAYER;

// The night level the maps were computed for; -1 before the first time.
int night_shift = -1;


// A channel darkened by a factor, as a channel value again. Factors above 1
// (negative levels) must not leave the 8-bit range.
uint8 darken(int channel, double factor)
{
	const double v = std::floor(channel * factor);
	return (uint8)std::clamp(v, 0.0, 255.0);
}


system_color_t darken_rgb(uint32 rgb, double a, double b)
{
	return get_system_color(darken((rgb >> 16) & 0xFF, a), darken((rgb >> 8) & 0xFF, a), darken(rgb & 0xFF, b));
}


// Entry i of a 256-entry special-colour map; a company range reaching past
// the end (offsets above 248 from a damaged scheme) reads black there.
system_color_t special_entry(const system_color_t *map, int i)
{
	return i < 256 ? map[i] : 0;
}


// The translucent tables' entry for colour number k.
void set_transparent(int k, system_color_t c)
{
	transparent_map_day_night[k] = (system_color_t)((c >> 2) & QUARTER_MASK[bitdepth]);
	uint8 *rgb = transparent_map_day_night_rgb + 4 * k;
	if(bitdepth) {
		rgb[0] = (c >> 10) & 31;
		rgb[1] = (c >> 5) & 31;
	}
	else {
		rgb[0] = (c >> 11) & 31;
		rgb[1] = (c >> 5) & 63;
	}
	rgb[2] = c & 31;
	rgb[3] = 0;
}


uint8 slot_or_zero(int player)
{
	return player >= 0 && player < MAX_PLAYER_COUNT ? (uint8)player : 0;
}


// The 16 company shades of a slot from a special-colour map.
void copy_player_colors(system_color_t *dest, const system_color_t *map, uint8 player)
{
	for(int i = 0; i < 8; i++) {
		dest[i] = special_entry(map, player_offsets[player][0] + i);
		dest[8 + i] = special_entry(map, player_offsets[player][1] + i);
	}
}


void set_transparent_player_colors(uint8 player)
{
	system_color_t shades[16];
	copy_player_colors(shades, specialcolormap_day_night, player);
	for(int i = 0; i < 16; i++) {
		set_transparent(i, shades[i]);
	}
}


void set_default_player_offsets()
{
	for(int p = 0; p < MAX_PLAYER_COUNT; p++) {
		player_offsets[p][0] = (uint8)(8 * p);
		player_offsets[p][1] = (uint8)(8 * p + 24);
	}
}


struct default_player_offsets_t
{
	default_player_offsets_t() { set_default_player_offsets(); }
};

} // namespace


uint32 display_day_lights[LIGHT_COUNT] = {
	0x57656F, 0x7F9BF1, 0xFFFF53, 0xFF211D, 0x01DD01, 0x6B6B6B, 0x9B9B9B, 0xB3B3B3,
	0xC9C9C9, 0xDFDFDF, 0xE3E3FF, 0xC1B1D1, 0x4D4D4D, 0xE100E1, 0x0101FF
};

uint32 display_night_lights[LIGHT_COUNT] = {
	0xD3C380, 0x80C3D3, 0xFFFF53, 0xFF211D, 0x01DD01, 0x6B6B6B, 0x9B9B9B, 0xB3B3B3,
	0xC9C9C9, 0xDFDFDF, 0xFFFFE3, 0xD3C380, 0xD3C380, 0xE100E1, 0x0101FF
};

system_color_t rgbmap_day_night[RGBMAP_SIZE];
system_color_t rgbmap_all_day[RGBMAP_SIZE];
system_color_t *rgbmap_current = rgbmap_all_day;
system_color_t specialcolormap_day_night[256];
system_color_t specialcolormap_all_day[256];
system_color_t transparent_map_day_night[TRANSPARENT_MAP_SIZE];
uint8 transparent_map_day_night_rgb[TRANSPARENT_MAP_SIZE * 4];
uint8 player_offsets[MAX_PLAYER_COUNT][2];

namespace {
const daylight_special_colors_t daylight_special_colors;
const default_player_offsets_t default_player_offsets;
}


uint32 get_color_rgb(uint8 index)
{
	if(index < SPECIAL_COLOR_COUNT) {
		return special_pal[index];
	}
	if(index < SPECIAL_COLOR_COUNT + LIGHT_COUNT) {
		return display_day_lights[index - SPECIAL_COLOR_COUNT];
	}
	return 0;
}


void calc_base_pal_from_night_shift(int night)
{
	const double a = std::pow(0.75, night);  // red and green
	const double b = std::pow(0.83, night);  // blue

	for(int i = 0; i < 0x8000; i++) {
		const int r = ((i >> 10) & 31) * 8;
		const int g = ((i >> 5) & 31) * 8;
		const int bl = (i & 31) * 8;
		rgbmap_day_night[i] = get_system_color(darken(r, a), darken(g, a), darken(bl, b));
	}

	// The colour codes of translucent pixels: three bits of red, four of
	// green, three of blue, as the top bits of the channels.
	for(int k = 0; k < 1024; k++) {
		const int r = (k >> 2) & 0xE0;
		const int g = (k << 1) & 0xF0;
		const int bl = (k << 5) & 0xE0;
		set_transparent(31 + k, get_system_color(darken(r, a), darken(g, a), darken(bl, b)));
	}

	for(int i = 0; i < SPECIAL_COLOR_COUNT; i++) {
		specialcolormap_day_night[i] = darken_rgb(special_pal[i], a, b);
	}
	for(int i = 0; i < LIGHT_COUNT; i++) {
		specialcolormap_day_night[SPECIAL_COLOR_COUNT + i] = system_color_of(display_day_lights[i]);
	}
	for(int i = SPECIAL_COLOR_COUNT + LIGHT_COUNT; i < 256; i++) {
		specialcolormap_day_night[i] = 0;
	}

	copy_player_colors(rgbmap_day_night + 0x8000, specialcolormap_day_night, 0);
	set_transparent_player_colors(slot_or_zero(player_day));
	player_night = 0;

	// The lights blend from their day to their night colour over the
	// first four levels and keep their night colour beyond.
	const int l = std::min(night, 4);
	for(int i = 0; i < LIGHT_COUNT; i++) {
		uint8 ch[3];
		for(int c = 0; c < 3; c++) {
			const int shift = 16 - 8 * c;
			const int day = (display_day_lights[i] >> shift) & 0xFF;
			const int by_night = (display_night_lights[i] >> shift) & 0xFF;
			ch[c] = (uint8)std::clamp((day * (4 - l) + by_night * l) / 4, 0, 255);
		}
		const system_color_t color = get_system_color(ch[0], ch[1], ch[2]);
		rgbmap_day_night[0x8010 + i] = color;
		set_transparent(16 + i, color);
	}

	display_invalidate_recoded_images();
}


void display_day_night_shift(int night)
{
	if(night != night_shift) {
		night_shift = night;
		calc_base_pal_from_night_shift(night);
		mark_screen_dirty();
	}
}


void display_set_player_color_scheme(int player, uint8 col1, uint8 col2)
{
	if(player < 0 || player >= MAX_PLAYER_COUNT) {
		return;
	}
	if(player_offsets[player][0] == col1 && player_offsets[player][1] == col2) {
		return;
	}
	player_offsets[player][0] = col1;
	player_offsets[player][1] = col2;
	if(player == player_day || player == player_night) {
		calc_base_pal_from_night_shift(0);
		memcpy(rgbmap_all_day, rgbmap_day_night, (RGBMAP_SIZE - 1) * sizeof(system_color_t));
		if(night_shift > 0) {
			calc_base_pal_from_night_shift(night_shift);
		}
		player_day = player_night;
	}
	display_invalidate_recoded_images();
	mark_screen_dirty();
}


void activate_player_color(sint8 player, bool daynight)
{
	const uint8 p = slot_or_zero(player);
	if(daynight) {
		if(player_night != p) {
			player_night = p;
			copy_player_colors(rgbmap_day_night + 0x8000, specialcolormap_day_night, p);
			set_transparent_player_colors(slot_or_zero(player_day));
		}
		rgbmap_current = rgbmap_day_night;
	}
	else {
		if(player_day != p) {
			player_day = p;
			copy_player_colors(rgbmap_all_day + 0x8000, specialcolormap_all_day, p);
		}
		rgbmap_current = rgbmap_all_day;
	}
}


void display_init_colors()
{
	set_default_player_offsets();
	player_day = 0;
	player_night = NO_PLAYER;
	night_shift = -1;
	display_day_night_shift(0);
	memcpy(specialcolormap_all_day, specialcolormap_day_night, sizeof(specialcolormap_all_day));
	memcpy(rgbmap_all_day, rgbmap_day_night, (RGBMAP_SIZE - 1) * sizeof(system_color_t));
	rgbmap_current = rgbmap_all_day;
}


int display_get_night_shift()
{
	return std::max(night_shift, 0);
}

// The renderer's colour maps: day and night shading of the palette and the
// company colours, with their transparent forms.

#include "kelgraph_colors.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "kelgraph.h"

namespace {

system_color_t system_color_of(uint32 rgb)
{
	return get_system_color((uint8)(rgb >> 16), (uint8)(rgb >> 8), (uint8)rgb);
}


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
	transparent_map_day_night_spread[k] = ((uint32)c | (uint32)c << 16) & SPREAD_MASK[bitdepth];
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


system_color_t rgbmap_day_night[RGBMAP_SIZE];
system_color_t rgbmap_all_day[RGBMAP_SIZE];
system_color_t *rgbmap_current = rgbmap_all_day;
system_color_t specialcolormap_day_night[256];
system_color_t transparent_map_day_night[TRANSPARENT_MAP_SIZE];
uint8 transparent_map_day_night_rgb[TRANSPARENT_MAP_SIZE * 4];
uint32 transparent_map_day_night_spread[TRANSPARENT_MAP_SIZE];
uint32 transparent_map_generation = 0;
uint8 player_offsets[MAX_PLAYER_COUNT][2];

namespace {
const default_player_offsets_t default_player_offsets;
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
		specialcolormap_day_night[i] = darken_rgb(get_color_rgb((uint8)i), a, b);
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
	if(++transparent_map_generation == 0) {
		transparent_map_generation = 1;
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
	// What is drawn in the company's colours changes all over the view.
	mark_screen_dirty();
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

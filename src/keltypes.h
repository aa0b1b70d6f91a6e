#ifndef KELTYPES_H
#define KELTYPES_H

// The integer and enumeration types that every part of the game shares.
// Persistent and network fields are always written with these exact widths.

#include <cstddef>
#include <cstdint>

typedef int8_t   sint8;
typedef uint8_t  uint8;
typedef int16_t  sint16;
typedef uint16_t uint16;
typedef int32_t  sint32;
typedef uint32_t uint32;
typedef int64_t  sint64;
typedef uint64_t uint64;

// A screen pixel: RGB565 (RGB555 when the screen has five green bits).
typedef uint16 system_color_t;

// The number of an image registered with the renderer: an index into its
// image table, given in the order of registration.
typedef uint32 image_id;
// The number of no image: empty and refused images, missing list entries.
constexpr image_id NO_IMAGE = 0xFFFFFFFF;

// Kind of way. The numbers are stored in savegames and pak files.
enum waytype_t {
	invalid_wt       = -1,
	ignore_wt        = 0,
	road_wt          = 1,
	track_wt         = 2,
	water_wt         = 3,
	overheadlines_wt = 4,   // the waytype of way objects
	monorail_wt      = 5,
	maglev_wt        = 6,
	tram_wt          = 7,
	narrowgauge_wt   = 8,
	air_wt           = 16,
	powerline_wt     = 128,
	any_wt           = 255  // any way, in searches
};

// Key text of a waytype as used in configuration files and pak sources;
// null for waytypes without one (overhead lines, power lines, any, invalid).
const char *waytype_to_key(waytype_t wt);
// The waytype named by a key text, or invalid_wt.
waytype_t key_to_waytype(const char *key);

// Variant of a way within its waytype.
enum systemtype_t {
	type_flat     = 0,
	type_elevated = 1,
	type_runway   = 1,  // for air ways
	type_tram     = 7,  // tram track on a road
	type_all      = 255
};

// Climate of a square.
enum climate {
	water_climate = 0,
	desert_climate,
	tropic_climate,
	mediterran_climate,
	temperate_climate,
	tundra_climate,
	rocky_climate,
	arctic_climate,
	MAX_CLIMATES,            // 8: any climate, in searches
};

// Bit n set for climate n.
enum climate_bits {
	water_climate_bit      = 1 << water_climate,
	desert_climate_bit     = 1 << desert_climate,
	tropic_climate_bit     = 1 << tropic_climate,
	mediterran_climate_bit = 1 << mediterran_climate,
	temperate_climate_bit  = 1 << temperate_climate,
	tundra_climate_bit     = 1 << tundra_climate,
	rocky_climate_bit      = 1 << rocky_climate,
	arctic_climate_bit     = 1 << arctic_climate,
	ALL_CLIMATES           = (1 << MAX_CLIMATES) - 1,
	all_but_water_climate  = ALL_CLIMATES & ~water_climate_bit,
	all_but_arctic_climate = ALL_CLIMATES & ~arctic_climate_bit
};

// Company slots of a world: 0..14 can hold a company (1 is the public
// service); 15 never does and is the owner number of unowned things.
constexpr uint8 MAX_PLAYER_COUNT = 16;
constexpr uint8 PLAYER_UNOWNED = 15;

// Number of elements of a C array.
template<class T, size_t N> constexpr size_t lengthof(const T (&)[N]) { return N; }

#endif

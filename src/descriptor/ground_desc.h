#ifndef DESCRIPTOR_GROUND_DESC_H
#define DESCRIPTOR_GROUND_DESC_H

// The ground image sets and the terrain textures computed from them for
// each world. Grounds only look up image numbers made here.

#include "imagelist_desc.h"
#include "obj_desc.h"

class grund_t;
class karte_t;

// A named set of ground images (GRND node): children 0 name, 1 credit text,
// 2 the images as a two-dimensional list.
//
// A fixed set of names is known: the grounds drawn directly (Outside, Water,
// Basement, Slopes, Fence, Marker, Borders, Shore) and the raw material of
// the terrain (climate textures, light maps per slope, transition masks).
// From the raw material init_ground_textures() computes, for each world, one
// textured tile per climate and slope and the masks that blend climates,
// water and snow; the grounds then only look up image numbers.
class ground_desc_t : public obj_named_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_ground; }

	const imagelist2d_desc_t *get_images() const { return get_child<imagelist2d_desc_t>(2); }
	// Image j of list i, or null.
	const image_t *get_image(uint16 i, uint16 j) const { return get_images() ? get_images()->get_image(i, j) : nullptr; }
	image_id get_image_id(uint16 i, uint16 j) const { return get_images() ? get_images()->get_image_id(i, j) : NO_IMAGE; }
	// Image 0 of list i, or null.
	const image_t *get_image_ptr(uint16 i) const { return get_image(i, 0); }
	// The number of image lists.
	uint16 get_count() const { return get_images() ? get_images()->get_count() : 0; }

	// The grounds drawn directly. Null until a pak provides them.
	static const ground_desc_t *shore;
	static const ground_desc_t *fundament;
	static const ground_desc_t *slopes;
	static const ground_desc_t *fences;
	static const ground_desc_t *marker;
	static const ground_desc_t *borders;
	static const ground_desc_t *sea;
	// The ground drawn beyond the map edge; its width is the pakset's tile
	// size, and its credit text is shown while the pakset loads.
	static const ground_desc_t *outside;

	// The world of the last texture generation.
	static karte_t *world;
	// The first generated image number; NO_IMAGE before any generation.
	static image_id image_offset;
	// Whether slopes with corners two levels high have textures of their
	// own. True at start; the first generation finds out, and it is never
	// set back.
	static bool double_grounds;
	static uint16 water_animation_stages;
	// The Water lists beyond the first two, that is the depths with images
	// of their own; never below 0.
	static sint16 water_depth_levels;

	// Light-map index of each slope 0 to 79 without double grounds; 255 for
	// slopes that have none.
	static const uint8 slopetable[80];

	// Called for each GRND node read; unknown names are ignored. True when
	// the ground took a slot.
	static bool register_desc(ground_desc_t *desc);

	// Every required ground present and its textures usable, else a fatal
	// error naming what is missing.
	static bool successfully_loaded();

	// The translation key of a climate ("Water", "desert", ...), or null
	// for a value that is no climate.
	static const char *get_climate_name_from_bit(climate cl);

	// Generates all ground textures for this world, freeing those of an
	// earlier generation first.
	static void init_ground_textures(karte_t *world);

	// The surface image of a ground by its height, slope and tile: water
	// below the water level, snow from the snowline on, else its climate.
	static image_id get_ground_tile(const grund_t *gr);

	// Lookups in the generated tables; slopes 0 to 80, corner patterns 1 to
	// 15 (bit 0 south-west, 1 south-east, 2 north-east, 3 north-west). Out
	// of range gives no image.
	static image_id get_water_tile(uint8 slope);
	static image_id get_climate_tile(climate cl, uint8 slope);
	static image_id get_snow_tile(uint8 slope);
	static image_id get_beach_tile(uint8 slope, uint8 corners);
	static image_id get_alpha_tile(uint8 slope, uint8 corners);
	static image_id get_alpha_tile(uint8 slope);

	// The two kinds of generated image, unregistered. A textured tile is the
	// light map with each pixel lit by the texture pixel at its place; an
	// alpha tile lays the square mask onto the slope's tile shape. Without
	// a light map (or mask) the result is a single pixel.
	static image_t *create_textured_tile(const image_t *light, const image_t *texture);
	static image_t *create_alpha_tile(const image_t *light, uint8 slope, const image_t *mask);

	// Forgets every ground slot (not the generated textures), so that a
	// pakset can be read anew.
	static void reset();
};

#endif

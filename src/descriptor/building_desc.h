#ifndef DESCRIPTOR_BUILDING_DESC_H
#define DESCRIPTOR_BUILDING_DESC_H

// The building descriptor and the descriptor of one of its tiles. A tile
// asked for a missing phase or row falls back to phase 0 or no image.

#include "../dataobj/koord.h"
#include "../keltypes.h"
#include "imagelist_desc.h"
#include "obj_desc.h"
#include "skin_desc.h"

class building_desc_t;
class checksum_t;
class karte_t;
class tool_t;

// The images of one tile of one layout of a building (TILE node). For each
// season s, child 2s is the background list [height row][phase] and child
// 2s + 1 the foreground list, of which only row 0 is used.
class building_tile_desc_t : public obj_desc_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_tile; }

	building_tile_desc_t() : building(nullptr), seasons(1), phases(0), index(0) {}

	// The owning building, set when the building is registered.
	const building_desc_t *get_desc() const { return building; }
	uint8 get_phases() const { return phases; }
	uint8 get_seasons() const { return seasons; }
	uint16 get_index() const { return index; }

	// The layout this tile belongs to, from its index.
	uint8 get_layout() const;
	// Position of the tile inside its building in its layout.
	koord get_offset() const;

	// The image of the phase when the phase is not 0, below the phase count
	// and present; otherwise the image of phase 0 of that row. NO_IMAGE when
	// the row or the image is missing.
	image_id get_background(uint16 phase, uint16 row, uint8 season) const;
	image_id get_foreground(uint16 phase, uint8 season) const;

	// Whether the tile shows anything: the first image of row 0 of the first
	// background, or else of the first foreground, is a valid image.
	bool has_image() const;

private:
	const building_desc_t *building;
	uint8 seasons;
	uint8 phases;
	uint16 index;

	image_id get_image(uint32 child, uint16 phase, uint16 row) const;

	friend class tile_reader_t;
	friend class hausbauer_t;
};


// One kind of building of one or more tiles: city houses, attractions,
// monuments, town halls, headquarters, factory buildings, stops, depots and
// harbours (BUIL node). Children: 0 name, 1 credit text, then the tiles of
// all layouts (size.x * size.y per layout, in the order of get_tile), then,
// with the cursor flag, the cursor skin (image 0 the cursor, 1 the icon).
class building_desc_t : public obj_desc_timelined_t
{
public:
	static bool is_node_type(obj_type t) { return t == obj_building; }

	// The kind of building. The numbers are stored in pak files; 8 to 32 are
	// old station kinds that registration converts.
	enum btype : uint32 {
		unknown           = 0,
		attraction_city   = 1,
		attraction_land   = 2,
		monument          = 3,
		factory           = 4,
		townhall          = 5,
		others            = 6,
		headquarter       = 7,
		harbour           = 11,
		depot             = 33,
		station           = 34,
		station_extension = 35,
		flat_harbour      = 36,
		city_residential  = 37,
		city_commercial   = 38,
		city_industrial   = 39
	};

	enum flag_t {
		FLAG_NO_INFO     = 1,  // no information window
		FLAG_NO_PIT      = 2,  // no construction pit is shown
		FLAG_NEED_GROUND = 4,  // the ground is drawn below the tile
		FLAG_HAS_CURSOR  = 8   // a cursor skin follows the tiles
	};

	enum enables_t {
		ENABLES_PAX     = 1,
		ENABLES_MAIL    = 2,
		ENABLES_FREIGHT = 4
	};

	// A price or maintenance of this value is computed from the settings.
	static const sint32 COST_FROM_SETTINGS = 0x7FFFFFFF;
	// The underground permission before registration settles it.
	static const uint8 UNDERGROUND_NOT_GIVEN = 255;

	building_desc_t() :
		type(unknown), animation_time(0), extra_data(0), size(0, 0), flags(0), level(0), layouts(0),
		enables(0), chance(0), price(0), maintenance(0), capacity(0), climates(0), allow_underground(0),
		builder(nullptr)
	{}

	btype get_type() const { return type; }
	uint16 get_animation_time() const { return animation_time; }
	uint32 get_extra() const { return extra_data; }
	// The footprint in layout 0, or in `layout` (x and y swapped when odd).
	koord get_size(uint8 layout = 0) const { return (layout & 1) ? koord(size.y, size.x) : size; }
	uint32 get_flags() const { return flags; }
	uint16 get_level() const { return level; }
	uint8 get_all_layouts() const { return layouts; }
	uint8 get_enabled() const { return enables; }
	bool enables_pax() const { return (enables & ENABLES_PAX) != 0; }
	bool enables_mail() const { return (enables & ENABLES_MAIL) != 0; }
	bool enables_freight() const { return (enables & ENABLES_FREIGHT) != 0; }
	uint8 get_distribution_weight() const { return chance; }
	uint16 get_capacity() const { return capacity; }
	climate_bits get_allowed_climate_bits() const { return (climate_bits)climates; }
	uint8 get_allow_underground() const { return allow_underground; }
	bool can_be_built_underground() const { return allow_underground != 0; }
	bool can_be_built_aboveground() const { return allow_underground != 1; }

	bool is_connected_with_town() const;
	bool is_attraction() const { return type == attraction_city || type == attraction_land; }
	bool is_townhall() const { return type == townhall; }
	bool is_headquarters() const { return type == headquarter; }
	bool is_factory() const { return type == factory; }
	bool is_city_building() const { return type == city_residential || type == city_commercial || type == city_industrial; }
	// The headquarters level, or -1 for other kinds.
	sint32 get_headquarters_level() const { return type == headquarter ? (sint32)extra_data : -1; }
	// The waytype whose column books this building's costs.
	waytype_t get_finance_waytype() const;
	uint16 get_mail_level() const;

	// Number of tile descriptors over all layouts.
	uint32 get_tile_count() const { return (uint32)layouts * (uint32)size.x * (uint32)size.y; }

	// The tile of (x, y) in a layout, the layout reduced first to one that
	// exists. A request outside the footprint is fatal; a tile missing from
	// the file gives null.
	const building_tile_desc_t *get_tile(uint8 layout, sint16 x, sint16 y) const;
	// The tile with this number over all layouts; null for a negative or too
	// large number and for a missing tile.
	const building_tile_desc_t *get_tile(int index) const;
	// The layout a requested rotation is drawn with.
	uint8 adjust_layout(uint8 layout) const;
	// Whether the building may be placed turned by one layout.
	bool can_rotate() const;

	// Monthly maintenance and construction price, from the world's settings
	// where the pak leaves them open.
	sint32 get_maintenance(const karte_t *world) const;
	sint32 get_price(const karte_t *world) const;

	// The cursor skin, or null without the cursor flag.
	const skin_desc_t *get_cursor() const;
	tool_t *get_builder() const { return builder; }

	void calc_checksum(checksum_t *chk) const;

private:
	btype type;
	uint16 animation_time;
	uint32 extra_data;
	koord size;
	uint32 flags;
	uint16 level;
	uint8 layouts;
	uint8 enables;
	uint8 chance;
	sint32 price;
	sint32 maintenance;
	uint16 capacity;
	uint32 climates;
	uint8 allow_underground;
	tool_t *builder;

	// The tile of a layout that exists and a position within its footprint;
	// null for any other request.
	const building_tile_desc_t *find_tile(uint8 layout, sint16 x, sint16 y) const;

	friend class building_reader_t;
	friend class hausbauer_t;
};

#endif

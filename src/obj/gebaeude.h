#ifndef OBJ_GEBAEUDE_H
#define OBJ_GEBAEUDE_H

// gebaeude_t, one tile of a placed building of any kind. The owner pays
// the building's maintenance while the tile exists.

#include <mutex>

#include "../kelobj.h"
#include "../kelsync.h"
#include "../descriptor/building_desc.h"

class cbuffer_t;
class fabrik_t;
class loadsave_t;
class player_t;
class stadt_t;

// One tile of a placed building: a house, an attraction, a monument, a town
// hall, a headquarters, a factory building, a stop, a depot or a harbour.
// It holds the tile descriptor (layout and place inside the building), the
// link to its city or factory, its animation and the construction pit shown
// for a while after building. The owner pays the building's maintenance
// while the tile exists.
class gebaeude_t : public obj_t, public sync_steppable
{
public:
	// Guards the world's list of animated buildings while set_tile changes
	// the membership, which also happens in the parallel map passes.
	static std::mutex sync_mutex;
	// Guards adding buildings to cities in finish_rd.
	static std::mutex add_to_city_mutex;

	// Reads a tile from a savegame. A tile whose building is unknown (and
	// has no replacement) stays without tile descriptor.
	explicit gebaeude_t(loadsave_t *file);
	// A new tile; with a tile descriptor the construction pit starts and the
	// owner pays the maintenance.
	gebaeude_t(koord3d pos, player_t *owner, const building_tile_desc_t *tile);
	~gebaeude_t() override;

	// Sets the tile descriptor; with start_with_construction the pit shows
	// unless the building has none.
	void set_tile(const building_tile_desc_t *new_tile, bool start_with_construction);
	const building_tile_desc_t *get_tile() const { return tile; }

	// Links the tile to a factory (null unlinks it from its factory) or to a
	// city. A tile is linked to one of the two at most.
	void set_fab(fabrik_t *fab);
	void set_stadt(stadt_t *city);
	fabrik_t *get_fabrik() const { return is_factory() ? link.fab : nullptr; }
	stadt_t *get_stadt() const { return is_factory() ? nullptr : link.city; }
	// Whether the link is a factory.
	bool is_factory() const { return (flags & BOUND_TO_FACTORY) != 0; }

	// Makes the building older by a ticks (not older than tick 0).
	void add_alter(uint32 a);
	uint32 get_construction_time() const { return construction_time; }

	// The passengers and mail the tile generates.
	int get_passagier_level() const;
	int get_mail_level() const;

	bool is_city_building() const { return tile && tile->get_desc() && tile->get_desc()->is_city_building(); }
	bool is_townhall() const { return kind() == building_desc_t::townhall; }
	bool is_monument() const { return kind() == building_desc_t::monument; }
	bool is_headquarter() const { return kind() == building_desc_t::headquarter; }

	// The tile of the same building that the info window shows: the first
	// one with an image in the layout's order; this tile when none.
	gebaeude_t *get_first_tile();
	// Whether another tile belongs to the same placed building.
	bool is_same_building(const gebaeude_t *other) const;

	// Marks every image of the tile dirty (the pit, or the background rows).
	void mark_images_dirty() const;

	bool is_pit_shown() const { return (flags & SHOW_PIT) != 0; }
	bool is_in_sync_list() const { return (flags & IN_SYNC_LIST) != 0; }
	bool is_background_animated() const { return (flags & BACKGROUND_ANIMATED) != 0; }
	bool get_hide_ground() const { return (flags & HIDE_GROUND) != 0; }
	uint8 get_season() const { return (uint8)((flags >> 3) & 7); }
	uint8 get_anim_frame() const { return anim_frame; }
	uint16 get_anim_time() const { return anim_time; }
	// Whether a season check would change nothing on the tile: one of one
	// season set and one phase that hides its ground, already showing set 0
	// without the animation bit. The season pass passes over the square of
	// such a tile until something reports it (set_tile does).
	bool season_settled() const
	{
		return tile && tile->get_seasons() < 2 && tile->get_phases() < 2 && (flags & (SEASON_MASK | BACKGROUND_ANIMATED | HIDE_GROUND)) == HIDE_GROUND;
	}

	// The season set of a tile with `seasons` sets (1 to 5) for the season
	// column c: 0 to 3 the seasons, 4 snow.
	static uint8 season_for(uint8 seasons, uint8 c);
	// The layout a building of `type` with n layouts takes after a quarter
	// turn of the map.
	static uint8 rotated_layout(building_desc_t::btype type, uint8 layout, uint8 n);

	// obj_t
	void cleanup(player_t *player) override;
	const char *get_name() const override;
	typ get_typ() const override { return gebaeude; }
	waytype_t get_waytype() const override;
	bool check_season(bool calendar_changed) override;
	void rotate90() override;
	image_id get_image() const override;
	image_id get_image(int height) const override;
	image_id get_front_image() const override;
	uint32 get_outline_colour() const override;
	image_id get_outline_image() const override;
	void rdwr(loadsave_t *file) override;
	void finish_rd() override;
	void info(cbuffer_t &buf) const override;
	void show_info() override;
	void display_overlay(int, int) const override {}
	void calc_image() override;

	// Steps the pit and the animation; SYNC_REMOVE takes the tile off the
	// list of animated buildings.
	sync_result sync_step(uint32 delta_t) override;

private:
	enum {
		IN_SYNC_LIST        = 1,
		SHOW_PIT            = 2,
		BOUND_TO_FACTORY    = 4,
		SEASON_MASK         = 7 << 3,
		BACKGROUND_ANIMATED = 64,
		HIDE_GROUND         = 128
	};

	const building_tile_desc_t *tile;
	uint16 anim_time;
	uint8 flags;
	uint8 anim_frame;
	uint32 construction_time;
	union {
		stadt_t *city;
		fabrik_t *fab;
	} link;

	void init();
	building_desc_t::btype kind() const
	{
		return tile && tile->get_desc() ? tile->get_desc()->get_type() : building_desc_t::unknown;
	}
	void set_bit(uint8 bit, bool on) { flags = on ? (uint8)(flags | bit) : (uint8)(flags & ~bit); }
	void set_season(uint8 s) { flags = (uint8)((flags & ~SEASON_MASK) | ((s & 7) << 3)); }
	// Whether the tile shows an image and the building lets the ground
	// under it go undrawn.
	static bool hides_ground(const building_tile_desc_t *t);
	// Finds the tile of a building missing from the pakset by its name.
	const building_tile_desc_t *find_replacement(const char *name, sint16 idx) const;
};

#endif

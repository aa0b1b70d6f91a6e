#ifndef KELOBJ_H
#define KELOBJ_H

// obj_t, the base of everything that stands or moves on a tile. The ground
// it stands on owns it; its type id is stored in savegames and never
// changes.

#include "keltypes.h"
#include "dataobj/koord3d.h"

class cbuffer_t;
class loadsave_t;
class player_t;

// The base of everything that stands or moves on a tile: trees, buildings,
// ways, signs, way objects, bridge and tunnel pieces, power lines, labels,
// the cursor, smoke, fields, ground objects and every moving thing.
//
// An object belongs to the object list of the ground it stands on; that list
// owns it, and deleting an object takes it out of the list again (unless it
// is flagged not_on_map).
class obj_t
{
public:
	// Object type ids. They are written before each object of a ground's
	// object list in savegames and offered to scripts, so the numbers never
	// change. Ids 1..31 are standing objects, ids from 64 on moving things.
	enum typ : sint16 {
		undefined           = -1,  // placeholder while loading
		obj                 = 0,
		baum                = 1,   // tree
		zeiger              = 2,   // cursor
		wolke               = 3,   // generic cloud id, reported by no class
		sync_wolke          = 4,   // smoke cloud stepped every frame
		async_wolke         = 5,   // older cloud, only read from savegames
		old_gebaeude        = 6,   // only sorts like a building
		gebaeude            = 7,   // building tile
		signal              = 8,
		bruecke             = 9,   // bridge piece
		tunnel              = 10,  // tunnel portal
		old_dummy           = 11,  // obsolete kind, only read from savegames
		bahndepot           = 12,
		strassendepot       = 13,
		schiffdepot         = 14,
		raucher             = 15,  // smoke source, only read from savegames
		leitung             = 16,  // power line
		pumpe               = 17,  // transformer feeding a power net
		senke               = 18,  // transformer drawing from a power net
		roadsign            = 19,
		pillar              = 20,
		airdepot            = 21,
		monoraildepot       = 22,
		tramdepot           = 23,
		maglevdepot         = 24,
		wayobj              = 25,
		way                 = 26,
		label               = 27,
		field               = 28,
		crossing            = 29,
		groundobj           = 30,
		narrowgaugedepot    = 31,
		old_road_user       = 41,  // read as 65
		old_pedestrian      = 42,  // read as 64
		pedestrian          = 64,
		road_user           = 65,  // city car
		road_vehicle        = 66,
		rail_vehicle        = 67,
		monorail_vehicle    = 68,
		maglev_vehicle      = 69,
		narrowgauge_vehicle = 70,
		water_vehicle       = 80,
		air_vehicle         = 81,
		movingobj           = 82,
		old_roadsign        = 97,  // read as 19
		old_pillar          = 98,  // read as 20
		old_airdepot        = 99,  // read as 21
		old_monoraildepot   = 100, // read as 22
		old_tramdepot       = 101  // read as 23
	};

	// Bits of the flags; they share one byte with the owner number.
	enum flag_values : uint8 {
		no_flags   = 0,
		dirty      = 1,  // must be redrawn
		not_on_map = 2,  // in no object list: the destructor searches none
		is_vehicle = 4,  // a moving thing (vehicle_base_t)
		highlight  = 8   // drawn with an extra highlight blend
	};

	// While set, every owned object is drawn blended in its owner's colour.
	static bool show_owner;

	// Inline: a load makes hundreds of thousands of objects in a row.
	obj_t() : obj_t(koord3d(-1, -1, -1)) {}
	explicit obj_t(koord3d pos_) : pos(pos_), xoff(0), yoff(0), owner_and_flags((uint8)(PLAYER_UNOWNED | (dirty << 4))) {}
	virtual ~obj_t();

	obj_t(const obj_t &) = delete;
	obj_t &operator=(const obj_t &) = delete;

	const koord3d &get_pos() const { return pos; }
	// Marks the object dirty when the position changes.
	void set_pos(koord3d k);

	sint8 get_xoff() const { return xoff; }
	sint8 get_yoff() const { return yoff; }
	void set_xoff(sint8 x) { xoff = x; }
	void set_yoff(sint8 y) { yoff = y; }

	// Company slot 0..14, or PLAYER_UNOWNED.
	uint8 get_owner_nr() const { return owner_and_flags & 0x0F; }
	void set_owner_nr(uint8 nr) { owner_and_flags = (uint8)((owner_and_flags & 0xF0) | (nr & 0x0F)); }
	// The owner's slot number (15 for null).
	void set_owner(player_t *player);
	// The world's company in the owner's slot; null for an empty slot, for
	// unowned objects and without a world.
	player_t *get_owner() const;

	void set_flag(flag_values f) { owner_and_flags |= (uint8)(f << 4); }
	void clear_flag(flag_values f) { owner_and_flags &= (uint8) ~(f << 4); }
	bool get_flag(flag_values f) const { return ((owner_and_flags >> 4) & f) != 0; }
	bool is_moving() const { return get_flag(is_vehicle); }

	// Called before the object is deleted on a company's behalf, which may
	// refund or unbook there.
	virtual void cleanup(player_t *) {}
	virtual const char *get_name() const { return "Ding"; }
	virtual typ get_typ() const = 0;
	virtual waytype_t get_waytype() const { return invalid_wt; }
	// False asks the object list to delete the object.
	virtual bool check_season(bool /*calendar_changed*/) { return true; }
	// A quarter turn of the map: the position turns with it, and the pixel
	// offsets of an object off the tile's centre line turn too.
	virtual void rotate90();

	// The main image; NO_IMAGE for none.
	virtual image_id get_image() const = 0;
	// Image n (from 1) stacked one tile raster above the one before.
	virtual image_id get_image(int /*n*/) const { return NO_IMAGE; }
	// Drawn after all vehicles of the tile.
	virtual image_id get_front_image() const { return NO_IMAGE; }
	virtual uint32 get_outline_colour() const { return 0; }
	virtual image_id get_outline_image() const { return NO_IMAGE; }

	// The base record: offsets and owner (and the position in old files).
	virtual void rdwr(loadsave_t *file);
	// Called after the whole game is read.
	virtual void finish_rd() {}

	// The owner line of the info window.
	virtual void info(cbuffer_t &buf) const;
	virtual void show_info();
	// Null when the company may remove the object, else the message key.
	virtual const char *is_deletable(const player_t *player);

	// Draws the front image.
	virtual void display_after(int xpos, int ypos, sint8 clip_num) const;
	virtual void display_overlay(int /*xpos*/, int /*ypos*/) const {}
	virtual void calc_image() {}

	// Marks the screen area of one of the object's images, drawn yoff
	// pixels lower, as changed. Until the world view can tell the area, the
	// whole view is redrawn.
	void mark_image_dirty(image_id image, sint16 yoff) const;

	// Draws the object at its tile's screen position (the object lists call
	// this in their drawing passes).
	void display(int xpos, int ypos, sint8 clip_num) const;

protected:
	koord3d pos;
	sint8 xoff;
	sint8 yoff;

	// An object read from its record at `pos_`: the offsets and the owner's
	// slot as the record gives them, marked dirty.
	obj_t(const koord3d &pos_, sint8 x, sint8 y, uint8 owner_nr) :
		pos(pos_), xoff(x), yoff(y), owner_and_flags((uint8)((owner_nr & 0x0F) | (dirty << 4)))
	{
	}

private:
	// Owner number in the low four bits, flags in the high four.
	uint8 owner_and_flags;
};


// Objects that open no info window: ways, bridge pieces, tunnel portals,
// way objects, level crossings, smoke clouds and the cursor.
class obj_no_info_t : public obj_t
{
public:
	obj_no_info_t() : obj_t() {}
	explicit obj_no_info_t(koord3d pos) : obj_t(pos) {}

	void show_info() override {}
};


// Reads and discards the base record of an obsolete object kind.
class dummy_obj_t : public obj_t
{
public:
	dummy_obj_t() : obj_t() {}

	typ get_typ() const override { return undefined; }
	image_id get_image() const override { return NO_IMAGE; }
};

#endif

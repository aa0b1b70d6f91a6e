#ifndef OBJ_ZEIGER_H
#define OBJ_ZEIGER_H

// The map cursor and the tile markers of tools. Clearing a tile only takes
// the cursor out of its list; the cursor lives on.

#include "../kelobj.h"
#include "../dataobj/koord.h"

class loadsave_t;
class player_t;

// The map cursor of a tool, and the markers tools place on the tiles of a
// planned route or building. While a tile-marking cursor rests on the
// ground it marks the rectangle of tiles the tool acts on and the catchment
// of the stop under it. A tile that is cleared only takes it out of its
// list; the cursor itself lives on.
class zeiger_t : public obj_no_info_t
{
public:
	// The y offset with which tools show a cursor that marks tiles.
	static const sint8 TILE_MARKING_YOFF = 4;

	explicit zeiger_t(loadsave_t *file);
	zeiger_t(koord3d pos, player_t *player);

	// Moves the cursor (off the map for koord3d::invalid): the old marks go,
	// and a tile-marking cursor marks around its new tile.
	void change_pos(koord3d k);

	const char *get_name() const override { return "Zeiger"; }
	typ get_typ() const override { return zeiger; }

	image_id get_image() const override { return image; }
	image_id get_front_image() const override { return front_image; }
	// Both mark the old and the new image dirty.
	void set_image(image_id i);
	void set_foreground_image(image_id i);

	// The marked rectangle: its size, and the cursor's tile inside it
	// (the size's centre when centred, else the given offset). Marks the
	// new rectangle whatever the y offset is.
	void set_area(koord new_area, bool center, koord new_offset);
	koord get_area() const { return area; }
	koord get_offset() const { return offset; }

private:
	// Marks or unmarks the rectangle and the catchment of a stop at pos.
	void mark_around(bool mark, bool with_coverage) const;

	koord area = koord(0, 0);
	koord offset = koord(0, 0);
	image_id image = NO_IMAGE;
	image_id front_image = NO_IMAGE;
};

#endif

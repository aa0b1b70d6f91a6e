#ifndef OBJ_ZEIGER_H
#define OBJ_ZEIGER_H

#include "../kelobj.h"
#include "../dataobj/koord.h"

class loadsave_t;
class player_t;

// The map cursor of a tool. A tile that is cleared only takes it out of its
// list; the cursor itself lives on.
class zeiger_t : public obj_no_info_t
{
public:
	explicit zeiger_t(loadsave_t *file);
	zeiger_t(koord3d pos, player_t *player);

	// Moves the cursor to another tile (off the map for koord3d::invalid)
	// and marks it dirty.
	void change_pos(koord3d k);

	const char *get_name() const override { return "Zeiger"; }
	typ get_typ() const override { return zeiger; }

	image_id get_image() const override { return image; }
	image_id get_front_image() const override { return front_image; }
	void set_image(image_id i) { image = i; }
	void set_after_image(image_id i) { front_image = i; }

	// The area of tiles the cursor marks, centred on it or shifted by an
	// offset.
	void set_area(koord new_area, bool new_center, koord new_offset)
	{
		area = new_area;
		center = new_center;
		offset = new_offset;
	}
	koord get_area() const { return area; }
	bool get_area_centered() const { return center; }
	koord get_area_offset() const { return offset; }

private:
	image_id image = NO_IMAGE;
	image_id front_image = NO_IMAGE;
	koord area = koord(1, 1);
	bool center = false;
	koord offset = koord(0, 0);
};

#endif

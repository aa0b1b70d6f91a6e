#ifndef OBJ_FIELD_H
#define OBJ_FIELD_H

// A factory's field tile. Fields are never saved by themselves; the
// factory saves and re-creates them.

#include "../kelobj.h"

class fabrik_t;
class field_class_desc_t;
class player_t;

// One tile of farm land that a factory spread around itself. It draws the
// seasonal images of its field class, refuses removal while its factory
// would keep too few fields, and tells the factory when it goes. Fields
// are never saved by themselves: the factory saves and re-creates them.
class field_t : public obj_t
{
public:
	// A field of the factory; it stands at the highest corner of its tile,
	// whatever height pos gives. Without a field class it shows nothing.
	field_t(koord3d pos, player_t *owner, const field_class_desc_t *desc, fabrik_t *fab);
	// Takes the field out of its factory's list.
	~field_t() override;

	// The image index into a class's list of n images of which the last s
	// are the snow image, at the phase of the year t (1 to 96): the index,
	// and through `changed` whether the image changed during this eighth
	// of a month. An index not below n means no image.
	static uint32 seasonal_index(uint32 n, uint32 s, uint32 t, bool &changed);
	// The phase of the year (1 to 96) of the world's clock.
	static uint32 year_phase();

	const field_class_desc_t *get_desc() const { return desc; }
	fabrik_t *get_factory() const { return fab; }

	// obj_t
	void cleanup(player_t *player) override;
	const char *get_name() const override { return "Field"; }
	typ get_typ() const override { return field; }
	image_id get_image() const override;
	void show_info() override;
	const char *is_deletable(const player_t *player) override;

private:
	fabrik_t *fab;
	const field_class_desc_t *desc;
};

#endif

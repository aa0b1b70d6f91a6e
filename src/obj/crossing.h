#ifndef OBJ_CROSSING_H
#define OBJ_CROSSING_H

#include "../keltypes.h"
#include "../kelobj.h"

class crossing_desc_t;
class loadsave_t;
class player_t;

// The level crossing of a tile that carries two crossing ways: it draws the
// barriers and caps the speed of both ways.
class crossing_t : public obj_no_info_t
{
public:
	// A new crossing of a kind at a position; way2_ns tells whether the way
	// of the kind's second waytype runs north-south.
	crossing_t(player_t *owner, koord3d pos, const crossing_desc_t *desc, uint8 way2_ns);
	// Reads a saved crossing.
	explicit crossing_t(loadsave_t *file);

	const char *get_name() const override { return "Kreuzung"; }
	typ get_typ() const override { return obj_t::crossing; }
	image_id get_image() const override { return image; }
	image_id get_front_image() const override { return front_image; }

	const crossing_desc_t *get_desc() const { return desc; }
	bool is_way2_ns() const { return way2_ns != 0; }

	// The base record, the state, the direction of the second way and the
	// kind by its two waytypes and speed limits.
	void rdwr(loadsave_t *file) override;

	// Recounts the sign and crossing flags of both ways (which caps their
	// speeds) and whether the second way runs north-south.
	void finish_rd() override;

private:
	image_id front_image;
	image_id image;
	uint8 way2_ns;
	uint8 state;
	const crossing_desc_t *desc;
};

#endif

#ifndef OBJ_PILLAR_H
#define OBJ_PILLAR_H

// Bridge pillars on the grounds below a bridge. They book no cost.

#include "../kelobj.h"
#include "../descriptor/bridge_desc.h"

class loadsave_t;
class player_t;

// A pillar of a bridge on a ground below it. A symmetric pillar is drawn
// behind vehicles, an asymmetric one in front of them. Pillars book no cost.
class pillar_t : public obj_t
{
public:
	explicit pillar_t(loadsave_t *file);
	// A pillar of an image kind (10, 11, 22 or 23) reaching `height` pixels
	// up to the deck; its image is chosen at once.
	pillar_t(koord3d pos, player_t *owner, const bridge_desc_t *desc, bridge_desc_t::img_t img, int height);

	const bridge_desc_t *get_desc() const { return desc; }
	uint8 get_img() const { return img; }
	bool is_asymmetric() const { return asymmetric; }

	const char *get_name() const override { return "Pillar"; }
	typ get_typ() const override { return obj_t::pillar; }
	void rotate90() override;
	image_id get_image() const override { return asymmetric ? NO_IMAGE : image; }
	image_id get_front_image() const override { return asymmetric ? image : NO_IMAGE; }
	void rdwr(loadsave_t *file) override;
	// Bridge pieces open no info window, so this shows nothing either.
	void show_info() override;
	void calc_image() override;

private:
	const bridge_desc_t *desc;
	uint8 img;
	bool asymmetric;
	image_id image;
};

#endif

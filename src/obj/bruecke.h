#ifndef OBJ_BRUECKE_H
#define OBJ_BRUECKE_H

// The bridge piece object on each ground of a bridge. While it stands it
// takes over the way's speed limit, ownership and maintenance.

#include "../kelobj.h"
#include "../descriptor/bridge_desc.h"

class loadsave_t;
class player_t;

// A piece of a bridge: on every deck ground of the bridge and on the
// surface tiles of its ends. It chooses the deck, start or ramp image of its
// bridge type, hands the back image to the way it carries and draws the
// front image itself. It takes over the way's speed limit, ownership and
// maintenance while it stands and gives them back when it is removed.
class bruecke_t : public obj_no_info_t
{
public:
	// The kind that a double-height kind falls back to: k mod 12.
	static const uint8 single_img[24];
	// The kind after a quarter turn of the map.
	static const uint8 rotate90_img[24];

	explicit bruecke_t(loadsave_t *file);
	// Books the type's price as construction cost of the owner.
	bruecke_t(koord3d pos, player_t *owner, const bridge_desc_t *desc, bridge_desc_t::img_t img);

	const bridge_desc_t *get_desc() const { return desc; }
	bridge_desc_t::img_t get_img() const { return img; }

	void cleanup(player_t *player) override;
	const char *get_name() const override { return "Bruecke"; }
	typ get_typ() const override { return obj_t::bruecke; }
	waytype_t get_waytype() const override { return desc ? desc->get_waytype() : invalid_wt; }
	bool check_season(bool calendar_changed) override;
	void rotate90() override;
	// The way on the tile shows the back image.
	image_id get_image() const override { return NO_IMAGE; }
	image_id get_front_image() const override;
	void rdwr(loadsave_t *file) override;
	void finish_rd() override;
	const char *is_deletable(const player_t *player) override;
	void calc_image() override;

	// The back image the way shows, for the snow state of the tile.
	image_id get_back_image() const;

private:
	// Whether the tile lies in snow and the type has snow images.
	bool use_snow() const;

	const bridge_desc_t *desc;
	bridge_desc_t::img_t img;
};

#endif

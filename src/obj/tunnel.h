#ifndef OBJ_TUNNEL_H
#define OBJ_TUNNEL_H

// The tunnel portal object on each tunnel ground. It books nothing
// itself; the tunnel builder books.

#include <mutex>

#include "../kelobj.h"

class loadsave_t;
class player_t;
class tunnel_desc_t;

// The portal object of a tunnel, on each of its tunnel grounds. On the
// surface tile of a tunnel mouth it draws the portal, joined with the
// portals of the same tunnel beside it into a broad portal. It takes over
// the way's speed limit and maintenance while it stands.
class tunnel_t : public obj_no_info_t
{
public:
	// Bits of broad_type: the portal continues on the tile to its clockwise
	// side (1) and on the tile to the other side (2).
	enum { BROAD_CW = 1, BROAD_CCW = 2 };

	explicit tunnel_t(loadsave_t *file);
	// The type must not be null. Books nothing: the tunnel builder books.
	tunnel_t(koord3d pos, player_t *owner, const tunnel_desc_t *desc);

	const tunnel_desc_t *get_desc() const { return desc; }
	// Another type for the same tunnel; the caller moves the maintenance.
	void set_desc(const tunnel_desc_t *d) { desc = d; }
	uint8 get_broad_type() const { return broad_type; }

	void cleanup(player_t *player) override;
	const char *get_name() const override { return "Tunnelmuendung"; }
	typ get_typ() const override { return obj_t::tunnel; }
	waytype_t get_waytype() const override;
	bool check_season(bool calendar_changed) override;
	image_id get_image() const override { return image; }
	image_id get_front_image() const override { return front_image; }
	void rdwr(loadsave_t *file) override;
	void finish_rd() override;
	const char *is_deletable(const player_t *player) override;
	void calc_image() override;

	// Mark the old and the new image dirty and keep the new one.
	void set_image(image_id b);
	void set_foreground_image(image_id f);

	// Held for the whole image calculation, which recalculates the portals
	// beside it.
	static std::recursive_mutex tunnel_calc_image_mutex;

private:
	const tunnel_desc_t *desc;
	image_id image;
	image_id front_image;
	uint8 broad_type;
};

#endif

#ifndef OBJ_WOLKE_H
#define OBJ_WOLKE_H

// Smoke clouds, a local effect. They are never saved and may differ between
// the machines of a network game.

#include "../kelobj.h"
#include "../kelsync.h"
#include "../tpl/vector_tpl.h"

class loadsave_t;
class skin_desc_t;

// A puff of smoke from a factory or a steam vehicle: it shows the frames of
// a smoke skin one after the other while it rises one pixel every 256 ms,
// and is gone after 2.5 s of game time. Clouds are a local effect: they are
// stepped from the world's cloud frame list, never saved, and may differ
// between the instances of a network game.
class wolke_t : public obj_no_info_t, public sync_steppable
{
public:
	// The life of a cloud in ms; its age runs from 0 to LIFE - 1.
	static const uint16 LIFE = 2500;

	// The registered smoke skins, in registration order.
	static vector_tpl<const skin_desc_t *> all_clouds;
	// A skin of a name registered before takes its place; false for a skin
	// already registered under another name.
	static bool register_desc(const skin_desc_t *desc);

	// A cloud of a registered skin at pixel offsets on its tile. The
	// creator enters it in the ground's list and in the world's cloud list.
	wolke_t(koord3d pos, sint8 xoff, sint8 yoff, const skin_desc_t *cloud);
	// Reads and ignores the record of an old savegame; the cloud is flagged
	// not_on_map.
	explicit wolke_t(loadsave_t *file);
	// Leaves the world's cloud list, unless the list is deleting it.
	~wolke_t() override;

	const char *get_name() const override { return "Wolke"; }
	typ get_typ() const override { return sync_wolke; }
	void rotate90() override;
	// The frame of the cloud's age.
	image_id get_image() const override;
	// Clouds are never written.
	void rdwr(loadsave_t *file) override;
	// Ages the cloud; an old one asks the list to delete it.
	sync_result sync_step(uint32 delta_t) override;

	uint16 get_age() const { return age; }

private:
	// A y offset from the cloud's start offset; no wrap-around below -128.
	static sint8 clamped_yoff(sint32 y) { return (sint8)(y < -128 ? -128 : y); }

	uint16 age = 0;
	sint8 base_yoff = 0;
	uint8 cloud_index = 0;
};

// A cloud of an older kind, only read from savegames.
class async_wolke_t : public obj_no_info_t
{
public:
	explicit async_wolke_t(loadsave_t *file);

	typ get_typ() const override { return async_wolke; }
	image_id get_image() const override { return NO_IMAGE; }
};

// A smoke source of an older kind, only read from savegames.
class raucher_t : public obj_t
{
public:
	explicit raucher_t(loadsave_t *file);

	typ get_typ() const override { return raucher; }
	image_id get_image() const override { return NO_IMAGE; }
};

#endif

#ifndef OBJ_WOLKE_H
#define OBJ_WOLKE_H

#include "../kelobj.h"

class loadsave_t;

// Smoke clouds and smoke sources are local effects: they are never saved.
// Old savegames still hold them; these classes read such a record so that
// the loader can skip it, and the loaded object is deleted at once.

// A smoke cloud stepped every frame.
class wolke_t : public obj_no_info_t
{
public:
	// Reads and ignores the cloud's record; the cloud is flagged
	// not_on_map.
	explicit wolke_t(loadsave_t *file);

	typ get_typ() const override { return sync_wolke; }
	image_id get_image() const override { return NO_IMAGE; }
	// Clouds are never written.
	void rdwr(loadsave_t *file) override;
};

// A cloud of an older kind.
class async_wolke_t : public obj_no_info_t
{
public:
	explicit async_wolke_t(loadsave_t *file);

	typ get_typ() const override { return async_wolke; }
	image_id get_image() const override { return NO_IMAGE; }
};

// A smoke source of an older kind.
class raucher_t : public obj_t
{
public:
	explicit raucher_t(loadsave_t *file);

	typ get_typ() const override { return raucher; }
	image_id get_image() const override { return NO_IMAGE; }
};

#endif

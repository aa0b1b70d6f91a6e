#ifndef OBJ_GROUNDOBJ_H
#define OBJ_GROUNDOBJ_H

// Static ground objects and what they share with animals: the kind lists,
// the chance draw and the season column. The kind lists are sorted by name
// so every machine numbers the kinds alike.

#include <cstddef>
#include <cstring>

#include "../kelobj.h"
#include "../dataobj/ribi.h"
#include "../descriptor/desc_registry.h"
#include "../keltypes.h"
#include "../tpl/vector_tpl.h"

class cbuffer_t;
class player_t;
class groundobj_desc_t;

// True when a's name sorts before b's (byte order): the order of the lists
// of static ground objects and of animals.
bool compare_groundobj_desc(const groundobj_desc_t *a, const groundobj_desc_t *b);

// What the static kinds and the moving kinds (animals) share: their list
// sorted by name, built from the registry, in which each kind learns its
// index; exactly one null entry when there are none (then `who` logs
// `none_found`).
void build_groundobj_list(const desc_registry_t<groundobj_desc_t> &table, vector_tpl<const groundobj_desc_t *> &list,
	const char *who, const char *none_found);

// A kind of the list drawn by chance (weighted by each kind's chance) among
// those `admits` takes; null when none.
const groundobj_desc_t *pick_groundobj(const vector_tpl<const groundobj_desc_t *> &list,
	bool (*admits)(const groundobj_desc_t *desc, const void *context), const void *context);

// The season column of a kind's pictures for an object at pos: snow at or
// above the snow line and in the arctic, else by the season or, for four
// seasons or more, spread evenly through the year.
uint32 groundobj_season_column(const groundobj_desc_t *desc, koord3d pos);

// What that column follows beside the kind and whether the object stands
// in snow: the running world's snowline, season, month of the year and
// eighth of the month, as they are now.
struct groundobj_look_t
{
	sint16 line;
	uint8 season;
	uint8 month;
	uint8 eighth;
	// Always zero: with them a look is one word of eight bytes, which the
	// season pass compares and copies for every block it passes in one go.
	uint8 spare[3];
	// Every field zero, in one store (a moving thing makes a look on every
	// change of its picture).
	groundobj_look_t()
	{
		const uint64 zero = 0;
		memcpy(static_cast<void *>(this), &zero, sizeof(zero));
	}
	bool operator==(const groundobj_look_t &o) const { return memcmp(this, &o, sizeof(*this)) == 0; }
};
static_assert(sizeof(groundobj_look_t) == 8 && offsetof(groundobj_look_t, spare) == 5, "a look is compared as one word of its bytes");
groundobj_look_t groundobj_look_now();
// The column of a kind in or out of snow under that look.
uint32 groundobj_column(const groundobj_desc_t *desc, bool snowy, const groundobj_look_t &look);

// What a static ground object and an animal do alike as objects on the map
// (their classes sit on different bases, so these take the object):

// Renews the picture through calc_image; marks it dirty when it changed.
void groundobj_renew_image(obj_t &obj);

// Books the removal cost of the kind (when known) back to the player and
// marks the picture dirty.
void groundobj_cleanup(const obj_t &obj, const groundobj_desc_t *desc, player_t *player);

// The information text: the object's own lines, then the kind's name (the
// fallback without a kind) and removal cost.
void groundobj_info(const obj_t &obj, cbuffer_t &buf, const groundobj_desc_t *desc, const char *fallback_name);

// The information window opens only with the tree-info setting.
void groundobj_show_info(obj_t &obj);

// The list index of a kind found on loading; an unknown kind becomes a
// random entry of the list (one draw of kelrand, even for a single entry).
uint16 groundobj_loaded_index(const groundobj_desc_t *desc, const vector_tpl<const groundobj_desc_t *> &list);

// A static ground object on a tile, and the registry of the static kinds.
// Main thread only.
class groundobj_t : public obj_t
{
public:
	// Every loaded static kind by name.
	static desc_registry_t<groundobj_desc_t> desc_table;
	// The kinds sorted by name; each kind knows its index here. Exactly one
	// null entry when there are none.
	static vector_tpl<const groundobj_desc_t *> groundobj_typen;

	// Stores a static kind (speed 0) under its name; a kind of the same name
	// registered before is replaced and reported as overlaid. Always true.
	static bool register_desc(groundobj_desc_t *desc);

	// Builds groundobj_typen and stores each kind's index. Always true:
	// without kinds none are placed.
	static bool successfully_loaded();

	// A kind drawn by chance among those allowed in one of the climates and,
	// on a sloped ground, having a picture for that slope; null when none.
	static const groundobj_desc_t *random_groundobj_for_climate(climate_bits cl, slope_t::type slope);

	// Forgets every kind and the list.
	static void reset();

	// An object of a listed kind; its picture follows.
	groundobj_t(koord3d pos, const groundobj_desc_t *desc);
	explicit groundobj_t(loadsave_t *file);

	// An object list's entry of a ground object (its type number and the
	// record of a file of version 111001 or later) read where the stream's
	// buffer holds it whole, as the entry's type number and rdwr read it,
	// the object at `at` and marked dirty; null, with nothing read, when
	// the buffer does not hold such an entry whole. Its picture is left to
	// the load's finishing.
	static groundobj_t *read_listed_in_place(loadsave_t *file, const koord3d &at);

	// Ground objects are many: they come from the shared node pool.
	static void *operator new(size_t size);
	static void operator delete(void *p, size_t size);

	// Null for the empty entry.
	const groundobj_desc_t *get_desc() const;
	uint16 get_kind() const { return groundobj_id; }

	void cleanup(player_t *player) override;
	const char *get_name() const override { return "Groundobj"; }
	typ get_typ() const override { return groundobj; }
	// Renews the picture; never asks for deletion.
	bool check_season(bool calendar_changed) override;
	image_id get_image() const override { return image; }
	void rdwr(loadsave_t *file) override;
	void info(cbuffer_t &buf) const override;
	void show_info() override;
	void calc_image() override;
	// The picture calc_image would give it now.
	image_id image_now() const;
	// The same for one standing on the only ground of its square, of that
	// slope, in snow or not, under look (as groundobj_look_now gives it).
	image_id image_on(uint8 slope, bool snowy, const groundobj_look_t &look) const;

private:
	groundobj_t(const koord3d &at, sint8 x, sint8 y, uint8 owner, uint16 id) :
		obj_t(at, x, y, owner), groundobj_id(id), image(NO_IMAGE)
	{
	}

	// The list index of the kind a record's name (`len` bytes at `text`,
	// fewer than 128, up to a zero byte) stands for, as loading takes it: by
	// its name, else by its older name, else a random entry.
	static uint16 loaded_kind(const char *text, uint16 len);

	// Counts every change of the registry, so that a name remembered from
	// an earlier record is not trusted beyond the registry it was found in.
	static uint32 kinds_generation;

	uint16 groundobj_id;
	image_id image;
};

#endif

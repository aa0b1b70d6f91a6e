#ifndef OBJ_WAYOBJ_H
#define OBJ_WAYOBJ_H

// Way objects such as overhead lines, and their registry. An overhead line
// electrifies the way beneath it and caps its speed while it stands.

#include <mutex>

#include "../keltypes.h"
#include "../kelobj.h"
#include "../dataobj/ribi.h"

class grund_t;
class loadsave_t;
class toolbar_window_t;
class player_t;
class way_obj_desc_t;
class weg_t;

// An object that runs along a way on one tile, such as an overhead line. It
// joins its neighbours like a way: it keeps its directions, shows straight,
// diagonal or sloped images and extends itself towards neighbouring objects
// of its kind. An overhead line electrifies the way beneath it and caps the
// way's speed at its own; removing it gives the way its limit back.
//
// The class keeps the registry of way-object types by name; its table is
// walked in its own order (bucket by bucket, by name within a bucket), which
// decides ties.
class wayobj_t : public obj_no_info_t
{
public:
	// The directions of an object loaded from a file that did not store
	// them; finish_rd replaces the value.
	enum { DIR_UNKNOWN = 127 };

	// Loads position and fields; without a known type `desc` stays null and
	// the object-list loader drops the object.
	explicit wayobj_t(loadsave_t *file);
	// An object not yet on a tile.
	wayobj_t(koord3d pos, player_t *owner, ribi_t::ribi dir, const way_obj_desc_t *desc);
	~wayobj_t() override;

	const way_obj_desc_t *get_desc() const { return desc; }

	// Removing costs the type's price once more.
	void cleanup(player_t *player) override;
	typ get_typ() const override { return obj_t::wayobj; }
	// The waytype of the way it stands on; invalid without type.
	waytype_t get_waytype() const override;
	void rotate90() override;
	image_id get_image() const override;
	image_id get_front_image() const override;
	void rdwr(loadsave_t *file) override;
	void finish_rd() override;
	const char *is_deletable(const player_t *player) override;
	// Follows the way's directions and slope and chooses a diagonal. An
	// object that finds no way under it is only marked here: image passes
	// run on worker threads and inside object-list loops, where neither
	// deleting it nor booking money is safe. remove_unfit takes it away.
	void calc_image() override;

	ribi_t::ribi get_dir() const { return dir; }
	void set_dir(ribi_t::ribi d) { dir = (uint8)(d & 0x7F); }
	bool is_diagonal() const { return diagonal; }
	slope_t::type get_slope() const { return slope; }

	// The directions of the object of the waytype on the neighbour of a
	// ground in a single direction; 0 without such a neighbour or object.
	ribi_t::ribi find_next_ribi(const grund_t *start, ribi_t::ribi dir, waytype_t wt) const;

	// Builds, replaces or extends the way object of the type's waytype on the
	// ground at a position for a company and joins it to its neighbours.
	// With keep_existing_faster an existing object at least as fast is only
	// extended.
	static void extend_wayobj(koord3d pos, player_t *player, ribi_t::ribi dir, const way_obj_desc_t *desc,
		bool keep_existing_faster);

	// Deletes, on the main thread, every object that its image calculation
	// found without a way, charging its owner the removal. An object whose
	// way has come back stays. Called after the world's map passes and at
	// each simulation step.
	static void remove_unfit();
	// How many objects wait for remove_unfit.
	static uint32 get_unfit_count();

	// The default overhead line: the fastest one along tracks; null when
	// the pakset has none.
	static const way_obj_desc_t *default_oberleitung;

	// Enters a type under its name, with its build tool when its skin has an
	// icon; one of the same name registered before is replaced (its tool
	// too) and reported as overlaid. Always true.
	static bool register_desc(way_obj_desc_t *desc);

	// After all paks: chooses the default overhead line. Always true.
	static bool successfully_loaded();

	// Adds the build tools of the way-object types along a waytype that are
	// available now, slowest first, to a toolbar; nothing where the
	// scenario forbids the tool there. The last argument is not used.
	static void fill_menu(toolbar_window_t *tool_selector, waytype_t wtyp, sint16 sound_ok);

	// The first overhead line along the waytype available in the month (0:
	// any), or null.
	static const way_obj_desc_t *get_overhead_line(waytype_t wtyp, uint16 time);

	// The type of that name, or null.
	static const way_obj_desc_t *find_desc(const char *name);

	// Forgets every registered type, their tools and the default: at program
	// end, and for tests.
	static void reset();

	// Held for the whole image calculation, which recurses into neighbours.
	static std::recursive_mutex wayobj_calc_image_mutex;

private:
	// The waytype of the way looked for: a tram line stands on track.
	waytype_t way_wt() const;
	// The way it stands on, on its ground; for the waytype 255 the first way.
	weg_t *find_way(const grund_t *gr) const;
	// Marks both images dirty.
	void mark_images_dirty() const;

	const way_obj_desc_t *desc;
	uint16 diagonal : 1;
	uint16 slope : 7;
	uint16 alt_junction : 1;
	uint16 dir : 7;
	// Set by finish_rd, which books the maintenance and electrifies the way;
	// an object dropped before (a damaged file) has nothing to undo.
	bool completed = false;
};

#endif

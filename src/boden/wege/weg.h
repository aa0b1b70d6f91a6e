#ifndef BODEN_WEGE_WEG_H
#define BODEN_WEGE_WEG_H

// The way base class and its traffic statistics. A way stands first in its
// ground's object list, and a ground holds at most two.

#include "../../keltypes.h"
#include "../../kelobj.h"
#include "../../dataobj/ribi.h"
#include "../../tpl/slist_tpl.h"

class cbuffer_t;
class grund_t;
class loadsave_t;
class player_t;
class way_desc_t;

// The kinds of traffic a way counts per month.
enum way_statistics {
	WAY_STAT_FREIGHT = 0,  // freight units carried across the tile
	WAY_STAT_CONVOYS = 1,  // convoys that entered the tile
	MAX_WAY_STATISTICS = 2
};

// Months of way statistics: 0 the current one, 1 the last one.
enum { MAX_WAY_STAT_MONTHS = 2 };


// A way on one ground: road, rail or tram track, monorail, maglev and
// narrow-gauge track, canal, runway or taxiway. It stands first in its
// ground's object list (a ground holds at most two ways) and is created,
// extended and removed through the ground.
//
// A way keeps its built directions (`ribi`) and the directions signs and
// signals close (`ribi_mask`), a speed limit, flags that the other objects
// of the tile keep up to date, two months of traffic statistics and the two
// images drawn behind and in front of vehicles.
class weg_t : public obj_no_info_t
{
public:
	// Bits of the flags.
	enum {
		HAS_SIDEWALK   = 1,
		IS_ELECTRIFIED = 2,
		HAS_SIGN       = 4,
		HAS_SIGNAL     = 8,
		HAS_WAYOBJ     = 16,
		HAS_CROSSING   = 32,
		IS_DIAGONAL    = 64,
		IS_SNOW        = 128
	};

	enum image_type { image_flat = 0, image_slope = 1, image_diagonal = 2, image_switch = 3 };

	// A new way of the class that serves the waytype (a tram track is a
	// rail track), with its default type set. Any other waytype is a
	// programming error and ends the program.
	static weg_t *alloc(waytype_t wt);

	// The key text of a waytype; "invalid waytype" for one that has no way.
	static const char *waytype_to_string(waytype_t wt);

	// Every way in existence, the newest first.
	static const slist_tpl<weg_t *> &get_alle_wege() { return alle_wege; }
	// How many ways have been made and destroyed so far: whoever keeps a
	// pointer to a way and finds the count unchanged knows that the way
	// still stands and that no other way has come or gone beside it.
	static uint64 get_way_changes() { return way_changes; }

	// The lock of the image calculation, which the bridge images take too.
	static void lock_mutex();
	static void unlock_mutex();

	// Ways live in the node pool: the ways of a line built tile after tile
	// lie one after another in memory, without the heap's headers between.
	static void *operator new(size_t size);
	static void operator delete(void *p, size_t size);

	~weg_t() override;

	const way_desc_t *get_desc() const { return desc; }
	// Sets the type and the speed limit it allows; a road with a sidewalk
	// is held at 50 km/h.
	void set_desc(const way_desc_t *d);

	const char *get_name() const override;
	typ get_typ() const override { return obj_t::way; }
	waytype_t get_waytype() const override = 0;
	// The same waytype as a plain field, set once by the way classes: the
	// route search asks every ground for its way, and a virtual call would
	// read the way's vtable on top of its data.
	waytype_t get_way_waytype() const { return (waytype_t)wtyp; }

	// --- directions ---
	// The built directions.
	ribi_t::ribi get_ribi_unmasked() const { return ribi; }
	void set_ribi(ribi_t::ribi r) { ribi = (uint8)(r & ribi_t::all); }
	// The directions signs and signals close.
	ribi_t::ribi get_ribi_maske() const { return ribi_mask; }
	void set_ribi_maske(ribi_t::ribi r) { ribi_mask = (uint8)(r & ribi_t::all); }
	// The directions vehicles may leave the tile in: neither a sign or
	// signal nor the one-way rule of a road closes them.
	ribi_t::ribi get_ribi() const { return (ribi_t::ribi)(ribi & ~(ribi_mask | ribi_closed_oneway)); }

	// --- speed ---
	uint16 get_max_speed() const { return max_speed; }
	void set_max_speed(uint16 s) { max_speed = s; }

	// --- flags ---
	uint8 get_flags() const { return flags; }
	void set_flag_bits(uint8 f) { flags |= f; }
	void clear_flag_bits(uint8 f) { flags &= (uint8)~f; }
	bool hat_gehweg() const { return (flags & HAS_SIDEWALK) != 0; }
	bool is_electrified() const { return (flags & IS_ELECTRIFIED) != 0; }
	void set_electrify(bool on) { on ? set_flag_bits(IS_ELECTRIFIED) : clear_flag_bits(IS_ELECTRIFIED); }
	bool has_sign() const { return (flags & HAS_SIGN) != 0; }
	bool has_signal() const { return (flags & HAS_SIGNAL) != 0; }
	bool has_wayobj() const { return (flags & HAS_WAYOBJ) != 0; }
	bool is_crossing() const { return (flags & HAS_CROSSING) != 0; }
	bool is_diagonal() const { return (flags & IS_DIAGONAL) != 0; }
	bool is_snow() const { return (flags & IS_SNOW) != 0; }

	// --- statistics ---
	virtual void init_statistics();
	// Last month becomes the current one, which starts at 0.
	virtual void new_month();
	// Adds to the current month of a kind.
	void book(int amount, way_statistics kind);
	sint16 get_statistics(int month, way_statistics kind) const { return statistics[month][kind]; }

	// Recomputes the sign, signal and crossing flags and the crossing's
	// speed cap from the objects of the tile.
	void count_sign();

	// --- images ---
	image_id get_image() const override { return image; }
	image_id get_front_image() const override { return front_image; }
	void calc_image() override;
	// The bridge piece of the tile draws the way it carries: its back image
	// becomes the way's, with nothing in front.
	void set_bridge_image(image_id back)
	{
		image = back;
		front_image = NO_IMAGE;
	}
	// After a change of season or snowline; true always.
	bool check_season(bool calendar_changed) override;
	// Whether a bend is drawn as a diagonal: a neighbour continues it with
	// the opposite bend.
	void check_diagonal();
	// Chooses both images of a kind for a direction set (or a slope), the
	// snow state and the switch state.
	void set_images(image_type typ, uint8 value, bool snow, bool switch_nw = false);

	void rotate90() override;
	void rdwr(loadsave_t *file) override;
	void finish_rd() override;
	void info(cbuffer_t &buf) const override;
	const char *is_deletable(const player_t *player) override;

	// Whether a summer flat list of the type (behind, or in front when it
	// has front images) holds switch images after its 16 plain ones.
	static bool has_switch_images(const way_desc_t *d);

	// The ground this way lies on: the ground of its square at its height;
	// null when there is none.
	grund_t *get_own_ground() const;

protected:
	explicit weg_t(waytype_t wt);

	// The state of a new way; every constructor runs it first.
	void init();

	// Marks an image's screen area for redrawing.
	void mark_image_dirty(image_id img, sint16 yoff);

	image_id image;
	image_id front_image;
	// What the route search reads lies together in one stretch; the
	// statistics end the way, so that the fields of the track classes fill
	// its tail padding.
	const way_desc_t *desc;
	uint8 ribi : 4;
	uint8 ribi_mask : 4;
	// The directions a one-way road closes at the moment (only roads set it).
	uint8 ribi_closed_oneway : 4;
	uint8 wtyp;
	uint8 flags;
	uint16 max_speed;
	sint16 statistics[MAX_WAY_STAT_MONTHS][MAX_WAY_STATISTICS];

private:
	static slist_tpl<weg_t *> alle_wege;
	static inline uint64 way_changes = 0;

	// Whether the type has a diagonal image to show.
	static bool has_diagonal_image(const way_desc_t *d);
};

#endif

#ifndef DATAOBJ_SCHEDULE_H
#define DATAOBJ_SCHEDULE_H

// Schedules, the cyclic lists of tiles a convoy or line visits. The kind
// number is the line type and is stored in savegames and command texts.

#include "../keltypes.h"
#include "../kelhalt.h"
#include "../tpl/minivec_tpl.h"
#include "schedule_entry.h"

class cbuffer_t;
class grund_t;
class karte_t;
class loadsave_t;
class player_t;

// The ordered, cyclic list of tiles a convoy or line visits: stops,
// waypoints and depots, with the current entry. One kind per way; the kind
// number is the line type, stored in savegames and in the text form that
// windows, scripts and network commands pass to the tools.
class schedule_t
{
public:
	enum schedule_type {
		schedule = 0,
		truck_schedule = 1,
		train_schedule = 2,
		ship_schedule = 3,
		airplane_schedule = 4,
		monorail_schedule = 5,
		tram_schedule = 6,
		maglev_schedule = 7,
		narrowgauge_schedule = 8,
		MAX_SCHEDULE_TYPES = 9
	};

	// Editing keeps one slot of the container free.
	static constexpr uint32 MAX_ENTRIES = 254;
	static constexpr uint8 MAX_MINIMUM_LOADING = 100;

	// {koord3d::invalid, 0, 0}: what the current entry reads as when the
	// current stop is not below the entry count.
	static schedule_entry_t dummy_entry;

	minivec_tpl<schedule_entry_t> entries;

	virtual const char *get_error_msg() const = 0;
	virtual schedule_type get_type() const = 0;
	virtual waytype_t get_waytype() const = 0;
	virtual ~schedule_t() = default;
	// A new schedule of the same kind and content.
	virtual schedule_t *copy() = 0;

	bool is_editing_finished() const { return editing_finished; }
	void start_editing() { editing_finished = false; }
	void finish_editing() { editing_finished = true; }

	uint8 get_current_stop() const { return current_stop; }
	void set_current_stop(uint8 n) { current_stop = n; }
	const schedule_entry_t &get_current_entry() const
	{
		return current_stop < entries.get_count() ? entries[current_stop] : dummy_entry;
	}
	uint8 get_count() const { return entries.get_count(); }
	bool empty() const { return entries.empty(); }

	// Whether a tile may be an entry of this kind.
	bool is_stop_allowed(const grund_t *gr) const;

	// An entry for the tile before the current one (which stays current), or
	// at the end. Refused with a message box when the schedule is full or the
	// tile is not allowed; the schedule is then unchanged.
	bool insert(const grund_t *gr, uint8 minimum_loading = 0, uint8 waiting_time_shift = 0);
	bool append(const grund_t *gr, uint8 minimum_loading = 0, uint8 waiting_time_shift = 0);
	// Removes the current entry; false when there is none.
	bool remove();

	// Removes entries at invalid positions and entries repeating the one
	// before them (cyclically).
	void cleanup();

	// Replaces everything by the other's content; a missing source is fatal.
	void copy_from(const schedule_t *other);

	void rotate90(sint16 y_size);

	// The first stop of the player after the current entry other than halt;
	// the stop before the current entry.
	halthandle_t get_next_halt(const player_t *player, halthandle_t halt) const;
	halthandle_t get_prev_halt(const player_t *player) const;

	// The same stops in the same order, depots on either side skipped.
	bool matches(const karte_t *welt, const schedule_t *other) const;
	// The same set of stops of that player.
	bool similar(const schedule_t *other, const player_t *player) const;

	// Appends the stops between the last and the first backwards, so that
	// the convoy drives back the same way (3 to 126 entries only).
	void add_return_way();

	// The text form "current|type|x,y,z,load,shift|...".
	void sprintf_schedule(cbuffer_t &buf) const;
	// Reads the text form. The schedule takes it only when the whole text is
	// sound, is of this kind and its entries could have been built by hand:
	// at most 254, on tiles of the map where this kind may stop, minimum load
	// at most 100, waiting shift 0..16. Otherwise it returns false and the
	// schedule is unchanged.
	bool sscanf_schedule(const char *text);

	// The "fahrplan_t" record.
	void rdwr(loadsave_t *file);

	// The label of one entry for windows: the stop's name, else "Depot",
	// "Wegpunkt" or "Invalid coordinate". With max_chars 0 or less the
	// minimum load leads and the position follows; otherwise a name longer
	// than max_chars bytes is cut and ends in "...".
	static void gimme_stop_name(cbuffer_t &buf, karte_t *welt, const player_t *player, const schedule_entry_t &entry,
		int max_chars);

	// Keeps the current stop below the count (0 when empty).
	void make_current_stop_valid()
	{
		const uint8 count = entries.get_count();
		if(count == 0) {
			current_stop = 0;
		}
		else if(current_stop >= count) {
			current_stop = (uint8)(count - 1);
		}
	}

protected:
	schedule_t() = default;
	schedule_t(const schedule_t &) = delete;
	schedule_t &operator=(const schedule_t &) = delete;

private:
	bool refuse_full() const;

	bool editing_finished = false;
	uint8 current_stop = 0;
};


class truck_schedule_t : public schedule_t
{
public:
	const char *get_error_msg() const override { return "Autohalt muss auf\nStrasse liegen!\n"; }
	schedule_type get_type() const override { return truck_schedule; }
	waytype_t get_waytype() const override { return road_wt; }
	schedule_t *copy() override;
};


class train_schedule_t : public schedule_t
{
public:
	const char *get_error_msg() const override { return "Zughalt muss auf\nSchiene liegen!\n"; }
	schedule_type get_type() const override { return train_schedule; }
	waytype_t get_waytype() const override { return track_wt; }
	schedule_t *copy() override;
};


class ship_schedule_t : public schedule_t
{
public:
	const char *get_error_msg() const override { return "Schiffhalt muss im\nWasser liegen!\n"; }
	schedule_type get_type() const override { return ship_schedule; }
	waytype_t get_waytype() const override { return water_wt; }
	schedule_t *copy() override;
};


class airplane_schedule_t : public schedule_t
{
public:
	const char *get_error_msg() const override { return "Flugzeughalt muss auf\nRunway liegen!\n"; }
	schedule_type get_type() const override { return airplane_schedule; }
	waytype_t get_waytype() const override { return air_wt; }
	schedule_t *copy() override;
};


class monorail_schedule_t : public schedule_t
{
public:
	const char *get_error_msg() const override { return "Monorailhalt muss auf\nMonorail liegen!\n"; }
	schedule_type get_type() const override { return monorail_schedule; }
	waytype_t get_waytype() const override { return monorail_wt; }
	schedule_t *copy() override;
};


// Trams stop on track, so they share the railway's refusal text.
class tram_schedule_t : public train_schedule_t
{
public:
	schedule_type get_type() const override { return tram_schedule; }
	waytype_t get_waytype() const override { return tram_wt; }
	schedule_t *copy() override;
};


class maglev_schedule_t : public schedule_t
{
public:
	const char *get_error_msg() const override { return "Maglevhalt muss auf\nMaglevschiene liegen!\n"; }
	schedule_type get_type() const override { return maglev_schedule; }
	waytype_t get_waytype() const override { return maglev_wt; }
	schedule_t *copy() override;
};


class narrowgauge_schedule_t : public schedule_t
{
public:
	const char *get_error_msg() const override { return "On narrowgauge track only!\n"; }
	schedule_type get_type() const override { return narrowgauge_schedule; }
	waytype_t get_waytype() const override { return narrowgauge_wt; }
	schedule_t *copy() override;
};

#endif

// Schedules: editing, cleanup and comparison, the return way, the text form
// the tools exchange and the savegame record.

#include "schedule.h"

#include <algorithm>
#include <cstring>

#include "../keldepot.h"
#include "../kelhalt.h"
#include "../kelobj.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../boden/grund.h"
#include "../boden/wege/weg.h"
#include "../ifc/window_services.h"
#include "../utils/cbuffer.h"
#include "../utils/log.h"
#include "../utils/numparse.h"
#include "../tpl/vector_tpl.h"
#include "loadsave.h"
#include "translator.h"

// Edits, compares, converts and stores the cyclic list of entries that a convoy or line follows.
// Entries from insert, append and the text form must pass is_stop_allowed, while rdwr takes
// positions from a savegame without that test. The methods share current_stop, an index into the
// list: insert, remove, cleanup and copy_from bring it back into range after their change, and
// sscanf_schedule stores it as read. An index out of range makes the current entry read as
// dummy_entry.
schedule_entry_t schedule_t::dummy_entry(koord3d::invalid, 0, 0);

namespace {

// Without a world there is no tile, so callers handle a missing map like a position off the map.
grund_t *lookup(const karte_t *welt, const koord3d &k)
{
	return welt ? welt->lookup(k) : nullptr;
}

const depot_t *find_depot(const grund_t *gr)
{
	return gr ? gr->get_depot() : nullptr;
}

// T must be the kind of s, because copy_from transfers the content but not the kind. The caller
// owns the new schedule.
template<class T> schedule_t *copy_of(const schedule_t *s)
{
	schedule_t *c = new T();
	c->copy_from(s);
	return c;
}

// Where the text form's numbers end: the first `sep` behind p, failing when
// one of `stops` or the end comes first.
const char *skip_past(const char *p, char sep, char stop)
{
	// A stop of 0 cannot match inside the loop, which ends at the terminator; then only a missing
	// separator fails.
	while(*p && *p != sep) {
		if(*p == stop) {
			return nullptr;
		}
		p++;
	}
	return *p == sep ? p + 1 : nullptr;
}

// Numbers of the text form: blanks, a sign, digits; no digits read 0. Held
// within 32 bits so that range checks see a huge number as huge.
sint64 read_number(const char *p)
{
	return parse_saturating(p, -0x80000000LL, 0x7FFFFFFFLL);
}

const char *const SSCANF = "schedule_t::sscanf_schedule()";

// The waiting shift is a shift count on a month's ticks: only 0..16 mean
// something, anything else would shift by a negative amount.
sint8 clamp_shift(sint32 shift)
{
	return (sint8)std::clamp<sint32>(shift, 0, schedule_entry_t::MAX_WAITING_TIME_SHIFT);
}

}


schedule_t *truck_schedule_t::copy() { return copy_of<truck_schedule_t>(this); }
schedule_t *train_schedule_t::copy() { return copy_of<train_schedule_t>(this); }
schedule_t *ship_schedule_t::copy() { return copy_of<ship_schedule_t>(this); }
schedule_t *airplane_schedule_t::copy() { return copy_of<airplane_schedule_t>(this); }
schedule_t *monorail_schedule_t::copy() { return copy_of<monorail_schedule_t>(this); }
schedule_t *tram_schedule_t::copy() { return copy_of<tram_schedule_t>(this); }
schedule_t *maglev_schedule_t::copy() { return copy_of<maglev_schedule_t>(this); }
schedule_t *narrowgauge_schedule_t::copy() { return copy_of<narrowgauge_schedule_t>(this); }


// A tile carrying the schedule's own waytype passes straight to the depot test. The branches cover
// kinds that may also use other tiles: ships on open water, trams on railway track, aircraft over
// tiles without a halt.
bool schedule_t::is_stop_allowed(const grund_t *gr) const
{
	if(gr == nullptr) {
		return false;
	}
	const waytype_t wt = get_waytype();
	if(!gr->hat_weg(wt)) {
		if(wt == water_wt) {
			if(gr->get_typ() != grund_t::wasser) {
				return false;
			}
		}
		else if(wt == tram_wt) {
			// A tram may stop on track, also on a track crossing a road.
			const weg_t *first = gr->get_weg(any_wt);
			if(first == nullptr) {
				return false;
			}
			const bool first_track = first->get_waytype() == track_wt;
			// Ways stand in waytype order, so a track behind a road is the second.
			const bool second_track = first->get_waytype() <= road_wt && gr->hat_weg(track_wt);
			if(!first_track && !second_track) {
				return false;
			}
		}
		else if(wt == air_wt) {
			// A waypoint in the air; stops need a runway.
			if(gr->is_halt()) {
				return false;
			}
		}
		else {
			return false;
		}
	}
	// Applies to tiles with a fitting way too, so a depot of another waytype is refused.
	const obj_t *depot = find_depot(gr);
	return depot == nullptr || depot->get_waytype() == wt;
}


// Shows the message itself, so callers only have to return false.
bool schedule_t::refuse_full() const
{
	if(entries.get_count() < MAX_ENTRIES) {
		return false;
	}
	window_services().show_info_window("Maximum 254 stops\nin a schedule!\n", true);
	return true;
}


bool schedule_t::insert(const grund_t *gr, uint8 minimum_loading, uint8 waiting_time_shift)
{
	if(refuse_full()) {
		return false;
	}
	if(!is_stop_allowed(gr)) {
		window_services().show_info_window(get_error_msg(), true);
		return false;
	}
	// A stale current stop (read from a text) inserts at the end.
	const uint8 at = std::min<uint8>(current_stop, entries.get_count());
	entries.insert_at(at, schedule_entry_t(gr->get_pos(), minimum_loading, clamp_shift(waiting_time_shift)));
	// The former current entry moved up by one and stays current: inserting at 1 in a list of
	// three makes current_stop 2. After an insert at the end this index equals the count, and the
	// next call pulls it back to the new entry.
	current_stop = (uint8)(at + 1);
	make_current_stop_valid();
	return true;
}


bool schedule_t::append(const grund_t *gr, uint8 minimum_loading, uint8 waiting_time_shift)
{
	if(refuse_full()) {
		return false;
	}
	if(!is_stop_allowed(gr)) {
		if(gr) {
			dbg->warning("schedule_t::append()", "forbidden stop at %i,%i,%i", gr->get_pos().x, gr->get_pos().y, gr->get_pos().z);
		}
		window_services().show_info_window(get_error_msg(), true);
		return false;
	}
	// Grows four slots at a time, capped at what the container can hold.
	if(entries.get_count() == entries.get_size()) {
		entries.resize(std::min<uint32>((uint32)entries.get_size() + 4, minivec_tpl<schedule_entry_t>::MAX_ELEMENTS));
	}
	entries.append(schedule_entry_t(gr->get_pos(), minimum_loading, clamp_shift(waiting_time_shift)));
	return true;
}


bool schedule_t::remove()
{
	if(current_stop >= entries.get_count()) {
		return false;
	}
	// The index stays, so the following entry becomes current; after removing the last entry, the
	// new last one does.
	entries.remove_at(current_stop);
	make_current_stop_valid();
	return true;
}


void schedule_t::cleanup()
{
	if(entries.empty()) {
		return;
	}
	// Starting with the last entry makes the comparison cyclic: A, B, A loses its first A, since
	// the list runs from the last A to the first. A lone entry counts as its own predecessor and
	// is removed as well.
	koord3d prev = entries[(uint32)entries.get_count() - 1].pos;
	for(uint32 i = 0; i < entries.get_count(); ) {
		const koord3d here = entries[i].pos;
		if(here == prev || here == koord3d::invalid) {
			entries.remove_at(i);
			// The index i is not advanced, because the next entry has moved into this slot.
			// Removing an entry before the current one shifts that one down, so current_stop
			// follows it.
			if(i < current_stop) {
				current_stop--;
			}
			continue;
		}
		prev = here;
		i++;
	}
	make_current_stop_valid();
}


void schedule_t::copy_from(const schedule_t *other)
{
	if(other == nullptr) {
		dbg->fatal("schedule_t::copy_to()", "cannot copy from NULL");
	}
	// Must come before the clear, which would otherwise empty the source.
	if(other == this) {
		return;
	}
	entries.clear();
	entries.resize(other->entries.get_count());
	for(const schedule_entry_t &e : other->entries) {
		entries.append(e);
	}
	current_stop = other->current_stop;
	make_current_stop_valid();
	editing_finished = other->editing_finished;
}


void schedule_t::rotate90(sint16 y_size)
{
	for(schedule_entry_t &e : entries) {
		e.pos.rotate90(y_size);
	}
}


halthandle_t schedule_t::get_next_halt(const player_t *player, halthandle_t halt) const
{
	const uint32 count = entries.get_count();
	// Starts behind the current entry and wraps round without reaching it: with four entries and
	// current stop 2, the order is 3, 0, 1. Waypoints and stops that get_halt does not find for
	// this player are passed over.
	for(uint32 i = 1; i < count; i++) {
		const halthandle_t h = haltestelle_t::get_halt(entries[(current_stop + i) % count].pos, player);
		if(h.is_bound() && h != halt) {
			return h;
		}
	}
	return halthandle_t();
}


halthandle_t schedule_t::get_prev_halt(const player_t *player) const
{
	const uint32 count = entries.get_count();
	for(uint32 i = 1; i + 1 < count; i++) {
		// Adding count before subtracting keeps the unsigned index from wrapping below zero: with
		// five entries, current stop 1 and i 2, this gives (1 + 5 - 2) % 5 = 4.
		const halthandle_t h = haltestelle_t::get_halt(entries[(current_stop + count - i) % count].pos, player);
		if(h.is_bound()) {
			return h;
		}
	}
	return halthandle_t();
}


// Walks both lists in step from their first entries, so the same round trip started at another
// stop does not match. With depot D, the lists A, D, B and A, B match: after A, D is skipped on
// one side and B meets B.
bool schedule_t::matches(const karte_t *welt, const schedule_t *other) const
{
	if(other == nullptr) {
		return false;
	}
	if(other == this) {
		return true;
	}
	const uint32 n = entries.get_count();
	const uint32 m = other->entries.get_count();
	if(n == 0 || m == 0) {
		return false;
	}
	uint32 i = 0;
	uint32 j = 0;
	while(i + j < n + m) {
		if(i < n && j < m && entries[i].pos == other->entries[j].pos) {
			i++;
			j++;
			continue;
		}
		bool skipped = false;
		// Depots are skipped only where the positions differ; a depot at the same place in both
		// lists has already been passed as a pair.
		if(i < n && find_depot(lookup(welt, entries[i].pos))) {
			i++;
			skipped = true;
		}
		if(j < m) {
			if(find_depot(lookup(welt, other->entries[j].pos))) {
				j++;
				skipped = true;
			}
			else if(!skipped) {
				return false;
			}
		}
		// Neither side moved, so the walk would not end; the entries differ or one list has a stop
		// left over.
		if(!skipped) {
			return false;
		}
	}
	return i == n && j == m;
}


namespace {

// Collects the distinct halts sorted by id, so that similar() can compare two lists index by index
// whatever the order or repetition of the stops. Entries without a bound halt are left out.
vector_tpl<halthandle_t> stops_of(const schedule_t *s, const player_t *player)
{
	vector_tpl<halthandle_t> list;
	for(const schedule_entry_t &e : s->entries) {
		const halthandle_t h = haltestelle_t::get_halt(e.pos, player);
		if(!h.is_bound() || list.is_contained(h)) {
			continue;
		}
		uint32 at = 0;
		while(at < list.get_count() && list[at].get_id() < h.get_id()) {
			at++;
		}
		list.insert_at(at, h);
	}
	return list;
}

}


bool schedule_t::similar(const schedule_t *other, const player_t *player) const
{
	if(other == nullptr) {
		return false;
	}
	if(other == this) {
		return true;
	}
	if(entries.empty() || other->entries.empty()) {
		return false;
	}
	const vector_tpl<halthandle_t> a = stops_of(this, player);
	const vector_tpl<halthandle_t> b = stops_of(other, player);
	if(a.get_count() != b.get_count()) {
		return false;
	}
	for(uint32 i = 0; i < a.get_count(); i++) {
		if(a[i] != b[i]) {
			return false;
		}
	}
	return true;
}


void schedule_t::add_return_way()
{
	const uint32 n = entries.get_count();
	// With fewer than three entries nothing lies between the ends. The upper limit of 126 gives
	// 250 entries, within MAX_ENTRIES.
	if(n < 3 || n > 126) {
		return;
	}
	entries.resize(2 * n - 2);
	// Neither end is repeated, since the list is cyclic: A, B, C, D becomes A, B, C, D, C, B.
	// Stopping at 1 also keeps the unsigned index from passing below zero.
	for(uint32 i = n - 2; i >= 1; i--) {
		const schedule_entry_t e = entries[i];
		entries.append(e);
	}
}


// Each entry ends in a bar, including the last; sscanf_schedule insists on it.
void schedule_t::sprintf_schedule(cbuffer_t &buf) const
{
	buf.printf("%u|%d|", (unsigned)current_stop, (int)get_type());
	for(const schedule_entry_t &e : entries) {
		buf.printf("%i,%i,%i,%i,%i|", (int)e.pos.x, (int)e.pos.y, (int)e.pos.z, (int)e.minimum_loading, (int)e.waiting_time_shift);
	}
}


bool schedule_t::sscanf_schedule(const char *text)
{
	if(text == nullptr || *text == 0) {
		return false;
	}
	const char *p = text;
	// The current stop is taken as it stands: a stale index reads as the
	// dummy entry until the schedule is made valid.
	const uint8 new_current = (uint8)parse_wrapping_u32(p);
	p = skip_past(p, '|', 0);
	if(p == nullptr) {
		dbg->error(SSCANF, "incomplete entry termination!");
		return false;
	}
	const sint64 type = read_number(p);
	// Compared before any narrowing, so a huge number cannot pass as a valid kind.
	if(type != (sint64)get_type()) {
		dbg->error(SSCANF, "schedule has wrong type (%d)! should have been %d.", (int)type, (int)get_type());
		return false;
	}
	p = skip_past(p, '|', 0);
	if(p == nullptr) {
		dbg->error(SSCANF, "incomplete entry termination!");
		return false;
	}

	// The whole text is read and checked before the schedule takes it: a
	// text from a peer or a script must not change a schedule halfway, nor
	// carry entries the schedule window would have refused.
	minivec_tpl<schedule_entry_t> read;
	const karte_t *welt = karte_t::world;
	while(*p) {
		if(read.get_count() >= MAX_ENTRIES) {
			dbg->error(SSCANF, "more than %u entries!", (unsigned)MAX_ENTRIES);
			return false;
		}
		sint64 v[5];
		for(int f = 0; f < 4; f++) {
			v[f] = read_number(p);
			// A bar before the comma means too few numbers: "1,2,3|" fails at the third. After the
			// fifth number the roles are reversed, so a sixth one fails.
			p = skip_past(p, ',', '|');
			if(p == nullptr) {
				dbg->error(SSCANF, "incomplete string!");
				return false;
			}
		}
		v[4] = read_number(p);
		p = skip_past(p, '|', ',');
		if(p == nullptr) {
			dbg->error(SSCANF, "incomplete entry termination!");
			return false;
		}
		if(v[3] < 0 || v[3] > MAX_MINIMUM_LOADING) {
			dbg->error(SSCANF, "minimum load %lld out of range!", (long long)v[3]);
			return false;
		}
		// A negative shift is kept as written; at the stop it waits like 0.
		if(v[4] < -128 || v[4] > schedule_entry_t::MAX_WAITING_TIME_SHIFT) {
			dbg->error(SSCANF, "waiting time shift %lld out of range!", (long long)v[4]);
			return false;
		}
		// Checked on the wide values, because the casts below could turn a far position into a
		// valid one: 65536 as sint16 is 0.
		const bool on_map_range = v[0] >= -32768 && v[0] <= 32767 && v[1] >= -32768 && v[1] <= 32767 && v[2] >= -128 && v[2] <= 127;
		const koord3d pos((sint16)v[0], (sint16)v[1], (sint8)v[2]);
		const grund_t *gr = on_map_range ? lookup(welt, pos) : nullptr;
		if(gr == nullptr) {
			dbg->error(SSCANF, "entry %lld,%lld,%lld is not on the map!", (long long)v[0], (long long)v[1], (long long)v[2]);
			return false;
		}
		if(!is_stop_allowed(gr)) {
			dbg->error(SSCANF, "entry %s is no allowed stop!", pos.get_str());
			return false;
		}
		read.append(schedule_entry_t(pos, (uint8)v[3], (sint8)v[4]));
	}
	// Reached only after the whole text has passed; the failing returns above leave entries and
	// current_stop as they were.
	entries = read;
	current_stop = new_current;
	return true;
}


// One method serves both directions, so the version tests must agree between the loading and
// saving branches or the following data would be read out of step.
void schedule_t::rdwr(loadsave_t *file)
{
	file->start_tag("fahrplan_t");
	make_current_stop_valid();
	const uint32 version = file->get_version();

	uint8 size = entries.get_count();
	if(version <= 101000) {
		sint32 dummy = current_stop;
		file->rdwr_long(dummy);
		current_stop = (uint8)dummy;

		sint32 count;
		if(file->is_saving()) {
			count = entries.get_count();
			// Records up to version 86009 hold the index of the last entry instead of the count.
			// An empty schedule is written as -1 and becomes 0 again when loaded.
			if(version <= 86009) {
				count--;
			}
		}
		file->rdwr_long(count);
		if(file->is_loading()) {
			dbg->message("schedule_t::rdwr()", "read schedule %p with %i entries", (void *)this, (int)count);
			if(version <= 86009) {
				count++;
			}
			if(count < 0) {
				count = 0;
			}
			// Checked before the count is narrowed to uint8, where 256 would turn into 0.
			if(count > (sint32)MAX_ENTRIES) {
				dbg->fatal("schedule_t::rdwr()", "savegame corrupt: schedule with %d entries", (int)count);
			}
		}
		size = (uint8)count;
	}
	else {
		file->rdwr_byte(current_stop);
		file->rdwr_byte(size);
		if(file->is_loading() && size > MAX_ENTRIES) {
			dbg->fatal("schedule_t::rdwr()", "savegame corrupt: schedule with %d entries", (int)size);
		}
	}

	if(file->is_loading()) {
		entries.clear();
		entries.resize(size);
		for(uint32 i = 0; i < size; i++) {
			schedule_entry_t e;
			e.pos.rdwr(file);
			// Three layouts exist: up to 99011 the load takes a long and there is no shift, from
			// 99012 to 99017 it takes a byte, and from 99018 a shift byte follows.
			if(version > 99011) {
				file->rdwr_byte(e.minimum_loading);
			}
			else {
				uint32 load = 0;
				file->rdwr_long(load);
				e.minimum_loading = (uint8)load;
			}
			if(version >= 99018) {
				file->rdwr_byte(e.waiting_time_shift);
				// Brings a stored shift outside 0 to 16 back into that range.
				e.waiting_time_shift = clamp_shift(e.waiting_time_shift);
			}
			entries.append(e);
		}
	}
	else {
		for(schedule_entry_t &e : entries) {
			e.pos.rdwr(file);
			if(version > 99011) {
				file->rdwr_byte(e.minimum_loading);
			}
			else {
				uint32 load = e.minimum_loading;
				file->rdwr_long(load);
			}
			if(version >= 99018) {
				file->rdwr_byte(e.waiting_time_shift);
			}
		}
	}

	if(file->is_loading()) {
		editing_finished = true;
		// The index was read before the entries, so it can only be checked now. An empty schedule
		// resets it without an error message.
		if(current_stop >= entries.get_count()) {
			if(!entries.empty()) {
				dbg->error("schedule_t::rdwr()", "current_stop %i >count %i => current_stop = 0", (int)current_stop, (int)entries.get_count());
			}
			current_stop = 0;
		}
	}
	file->end_tag("fahrplan_t");
}


void schedule_t::gimme_stop_name(cbuffer_t &buf, karte_t *welt, const player_t *player, const schedule_entry_t &entry,
	int max_chars)
{
	const char *name;
	// Declared at this level because name may point into it until the end of the method.
	cbuffer_t stop_name;
	const halthandle_t halt = haltestelle_t::get_halt(entry.pos, player);
	if(halt.is_bound()) {
		if(max_chars <= 0 && entry.minimum_loading != 0) {
			stop_name.printf("%d%% ", (int)entry.minimum_loading);
		}
		stop_name.append(halt->get_name());
		name = stop_name.get_str();
	}
	else {
		const grund_t *gr = lookup(welt, entry.pos);
		if(gr == nullptr) {
			name = translator::translate("Invalid coordinate");
		}
		else if(gr->get_depot()) {
			name = translator::translate("Depot");
		}
		else {
			name = translator::translate("Wegpunkt");
		}
	}

	// The length limit doubles as a switch: zero or less selects the long form with the position.
	if(max_chars <= 0) {
		buf.printf("%s (%s)", name, entry.pos.get_str());
	}
	else if(strlen(name) > (size_t)max_chars) {
		// Cut between characters, never inside one.
		int keep = max_chars > 3 ? max_chars - 3 : 0;
		// The byte at keep is the first one dropped. If it is a UTF-8 continuation byte, the cut
		// would split a character, so it moves back to that character's start. With max_chars 10,
		// at most seven bytes remain before the dots.
		while(keep > 0 && ((uint8)name[keep] & 0xC0) == 0x80) {
			keep--;
		}
		buf.printf("%.*s...", keep, name);
	}
	else {
		buf.append(name);
	}
}

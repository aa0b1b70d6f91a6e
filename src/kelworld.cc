// The world: its frame list, its lists of convoys, cities and factories,
// the company slots and the parallel pass over the map.

#include "kelworld.h"
#include "kelseason.h"
#include "ifc/window_services.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <unordered_map>
#include <pthread.h>
#include <semaphore.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "kelcity.h"
#include "kelfab.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kelloadingscreen.h"
#include "kelmesg.h"
#include "kelsys_s2.h"
#include "keltool.h"
#include "bauer/fabrikbauer.h"
#include "descriptor/ground_desc.h"
#include "obj/zeiger.h"
#include "bauer/goods_manager.h"
#include "descriptor/goods_desc.h"
#include "display/viewport.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/records.h"
#include "dataobj/scenario.h"
#include "ifc/script_host.h"
#include "dataobj/translator.h"
#include "obj/gebaeude.h"
#include "obj/wayobj.h"
#include "player/ai_goods.h"
#include "player/ai_passenger.h"
#include "player/ai_scripted.h"
#include "player/kelplay.h"
#include "tpl/hashtable_tpl.h"
#include "utils/freelist.h"
#include "utils/kelrandom.h"
#include "utils/kelthread.h"
#include "utils/log.h"

karte_t *karte_t::world = nullptr;


// --- frame lists -------------------------------------------------------------

__attribute__((noinline)) void karte_t::sync_list_t::grow_and_wait(uint32 i)
{
	bucket_t &bucket = wheel[bucket_of(group_of(i).wake[i & (GROUP_SIZE - 1)])];
	bucket.capacity = bucket.capacity ? bucket.capacity * 2 : 4;
	bucket.store.resize(bucket.capacity);
	wait(i);
}


sync_steppable *karte_t::sync_list_t::get(uint32 i) const
{
	if(i >= count) {
		dbg->fatal("karte_t::sync_list_t::get()", "slot %u of %u", (unsigned)i, (unsigned)count);
	}
	return group_of(i).obj[i & (GROUP_SIZE - 1)];
}


void karte_t::sync_list_t::copy_entry(uint32 to, uint32 from)
{
	group_t &t = group_of(to);
	const group_t &f = group_of(from);
	const uint32 a = to & (GROUP_SIZE - 1);
	const uint32 b = from & (GROUP_SIZE - 1);
	t.obj[a] = f.obj[b];
	t.last_step[a] = f.last_step[b];
	t.wake[a] = f.wake[b];
	t.queued[a] = f.queued[b];
	if(f.due & bit_of(from)) {
		t.due |= bit_of(to);
	}
	else {
		t.due &= ~bit_of(to);
	}
}


inline void karte_t::sync_list_t::wait_in(group_t &g, uint32 k, uint32 i)
{
	const uint64 wake = g.wake[k];
	bucket_t &bucket = wheel[bucket_of(wake)];
	const uint32 n = bucket.count;
	if(n == bucket.capacity) {
		grow_and_wait(i);
		return;
	}
	g.queued[k] = n;
	bucket.store.data()[n] = waiting_t{ wake, i };
	bucket.count = n + 1;
	waiting++;
}


void karte_t::sync_list_t::wait(uint32 i)
{
	wait_in(group_of(i), i & (GROUP_SIZE - 1), i);
}


void karte_t::sync_list_t::unwait(uint32 i)
{
	group_t &g = group_of(i);
	const uint32 k = i & (GROUP_SIZE - 1);
	bucket_t &bucket = wheel[bucket_of(g.wake[k])];
	waiting_t *const w = bucket.store.data();
	const uint32 q = g.queued[k];
	const uint32 last = --bucket.count;
	if(q != last) {
		w[q] = w[last];
		group_of(w[q].slot).queued[w[q].slot & (GROUP_SIZE - 1)] = q;
	}
	g.queued[k] = NOT_QUEUED;
	waiting--;
}


void karte_t::sync_list_t::place(uint32 i)
{
	group_t &g = group_of(i);
	const uint32 k = i & (GROUP_SIZE - 1);
	g.queued[k] = NOT_QUEUED;
	if(g.wake[k] == UINT64_MAX) {
		return;
	}
	if(g.wake[k] <= clock) {
		// Every later pass finds it due.
		g.due |= bit_of(i);
	}
	else {
		wait(i);
	}
}


void karte_t::sync_list_t::add(sync_steppable *obj, uint32 idle)
{
	if(sync_step_running) {
		dbg->fatal("karte_t::sync_list_t::add()", "assertion \"!sync_step_running\" failed");
	}
	const uint32 i = count;
	if((i >> GROUP_BITS) >= groups.size()) {
		// A new group starts with no bit set.
		groups.emplace_back();
		groups.back().first_slot = i;
	}
	group_t &g = group_of(i);
	const uint32 k = i & (GROUP_SIZE - 1);
	g.obj[k] = obj;
	g.last_step[k] = clock;
	g.wake[k] = idle == UINT32_MAX ? UINT64_MAX : clock + idle;
	count++;
	place(i);
}


void karte_t::sync_list_t::remove(sync_steppable *obj)
{
	if(sync_step_running) {
		if(obj != deleting_now) {
			dbg->fatal("karte_t::sync_list_t::remove()", "assertion \"obj == deleting_now\" failed");
		}
		// The pass takes the object out itself.
		return;
	}
	for(uint32 i = 0; i < count; i++) {
		if(group_of(i).obj[i & (GROUP_SIZE - 1)] != obj) {
			continue;
		}
		if(group_of(i).queued[i & (GROUP_SIZE - 1)] != NOT_QUEUED) {
			unwait(i);
		}
		// The entries behind it move down a slot, and with them their due
		// bits and the slots their places in the wheel name.
		const uint32 last_group = (count - 1) >> GROUP_BITS;
		uint32 k = i & (GROUP_SIZE - 1);
		for(uint32 n = i >> GROUP_BITS; n <= last_group; n++, k = 0) {
			group_t &g = groups[n];
			const uint32 moved = GROUP_SIZE - 1 - k;
			memmove(&g.obj[k], &g.obj[k + 1], moved * sizeof(g.obj[0]));
			memmove(&g.last_step[k], &g.last_step[k + 1], moved * sizeof(g.last_step[0]));
			memmove(&g.wake[k], &g.wake[k + 1], moved * sizeof(g.wake[0]));
			memmove(&g.queued[k], &g.queued[k + 1], moved * sizeof(g.queued[0]));
			const uint64 below = (uint64(1) << k) - 1;
			g.due = (g.due & below) | ((g.due >> 1) & ~below);
			if(n < last_group) {
				const group_t &next = groups[n + 1];
				g.obj[GROUP_SIZE - 1] = next.obj[0];
				g.last_step[GROUP_SIZE - 1] = next.last_step[0];
				g.wake[GROUP_SIZE - 1] = next.wake[0];
				g.queued[GROUP_SIZE - 1] = next.queued[0];
				g.due |= next.due << (GROUP_SIZE - 1);
			}
		}
		count--;
		for(uint32 b = 0; waiting && b < (1u << WHEEL_BITS); b++) {
			waiting_t *const w = wheel[b].store.data();
			for(uint32 j = 0; j < wheel[b].count; j++) {
				w[j].slot -= w[j].slot > i ? 1 : 0;
			}
		}
		return;
	}
}


bool karte_t::sync_list_t::is_contained(sync_steppable *obj) const
{
	for(uint32 i = 0; i < count; i++) {
		if(group_of(i).obj[i & (GROUP_SIZE - 1)] == obj) {
			return true;
		}
	}
	return false;
}


// Inline in the pass, which keeps the same registers.
__attribute__((always_inline)) inline uint32 karte_t::sync_list_t::wake_due_idlers(uint64 now, sync_steppable **woken_objs)
{
	// They wait in the buckets from the last pass's grain to this one's.
	const uint64 grains = (now >> GRAIN_BITS) - grain_looked_at;
	uint32 buckets = grains >= (1u << WHEEL_BITS) - 1 ? 1u << WHEEL_BITS : (uint32)grains + 1;
	bucket_t *bucket = wheel + bucket_of(grain_looked_at << GRAIN_BITS);
	bucket_t *const wheel_end = wheel + (1u << WHEEL_BITS);
	group_t *const base = groups.data();
	uint32 woken = 0;
	uint32 noted = 0;
	do {
		const uint32 had = bucket->count;
		if(had != 0) {
			waiting_t *const first = bucket->store.data();
			waiting_t *const end = first + had;
			// The due ones become due; the others close up in their order.
			waiting_t *kept = first;
			for(waiting_t *w = first; w != end; w++) {
				const uint32 slot = w->slot;
				group_t &g = base[slot >> GROUP_BITS];
				const uint32 k = slot & (GROUP_SIZE - 1);
				if(now < w->wake) {
					if(kept != w) {
						*kept = *w;
						g.queued[k] = (uint32)(kept - first);
					}
					kept++;
					continue;
				}
				g.due |= uint64(1) << k;
				g.queued[k] = NOT_QUEUED;
				// Stepped later in this pass; nothing has touched the object
				// while it slept, so its line is fetched now and the misses
				// of the woken overlap the rest of the scan.
				__builtin_prefetch(g.obj[k]);
				if(noted < FETCH_AHEAD_MAX) {
					woken_objs[noted++] = g.obj[k];
				}
				// Its step this pass gets at most 2^32 - 1 ticks.
				if(now - g.last_step[k] > UINT32_MAX) {
					g.last_step[k] = now - UINT32_MAX;
				}
			}
			const uint32 left = (uint32)(kept - first);
			bucket->count = left;
			woken += had - left;
		}
		if(++bucket == wheel_end) {
			bucket = wheel;
		}
	} while(--buckets);
	waiting -= woken;
	return noted;
}


// Inline in the pass: the step loop keeps the same registers with it, and
// an idler parks without a call.
__attribute__((always_inline)) inline void karte_t::sync_list_t::park(group_t &g, uint64 pending, uint32 idle)
{
	const uint32 bit = (uint32)__builtin_ctzll(pending);
	g.due &= ~(uint64(1) << bit);
	if(idle == UINT32_MAX) {
		g.wake[bit] = UINT64_MAX;
		return;
	}
	g.wake[bit] = clock + idle;
	wait_in(g, bit, slot_of(g, bit));
}


uint64 karte_t::sync_list_t::leave(group_t &g, uint64 pending, bool delete_it)
{
	const uint32 bit = (uint32)__builtin_ctzll(pending);
	sync_steppable *const obj = g.obj[bit];
	if(delete_it) {
		deleting_now = obj;
		delete obj;
		deleting_now = nullptr;
	}
	// The last object takes the slot, with its state, and is looked at
	// next.
	const uint32 i = slot_of(g, bit);
	const uint32 last = count - 1;
	g.due &= ~(uint64(1) << bit);
	if(last != i) {
		copy_entry(i, last);
		group_of(last).due &= ~bit_of(last);
		if(g.queued[bit] != NOT_QUEUED) {
			wheel[bucket_of(g.wake[bit])].store[g.queued[bit]].slot = i;
		}
	}
	count = last;
	return g.due & (~uint64(0) << bit);
}


void karte_t::sync_list_t::step_entries(uint32 delta_t)
{
	static_assert(sizeof(group_t) == 2048, "groups lie 2^11 bytes apart");
	sync_step_running = true;
	deleting_now = nullptr;
	clock += delta_t;
	const uint64 now = clock;
	if(waiting) {
		sync_steppable *woken[FETCH_AHEAD_MAX];
		const uint32 noted = wake_due_idlers(now, woken);
		// Every woken object is alive until its own step, and none is
		// stepped yet: each fetches what its step will read, a link of the
		// step's chains of reads a round, so that the misses of all the
		// frame's steps are on the way together.
		for(uint32 n = 0; n < noted; n++) {
			woken[n]->fetch_ahead(1);
		}
		for(uint32 n = 0; n < noted; n++) {
			woken[n]->fetch_ahead(0);
		}
	}
	grain_looked_at = now >> GRAIN_BITS;
	if(restored_due) {
		restored_due = false;
		for(group_t &g : groups) {
			for(uint64 bits = g.due; bits; bits &= bits - 1) {
				uint64 &last = g.last_step[__builtin_ctzll(bits)];
				if(now - last > UINT32_MAX) {
					last = now - UINT32_MAX;
				}
			}
		}
	}
	// Nothing but this pass changes the list while it runs (adding is
	// refused, removing left to the pass), so its storage stays put. Groups
	// that the list leaves behind while it shrinks have no bit set.
	group_t *const end = groups.data() + ((count + GROUP_SIZE - 1) >> GROUP_BITS);
	for(group_t *g = groups.data(); g != end; g++) {
		// The due slots of this group not yet looked at.
		uint64 pending = g->due;
		if(pending == 0) {
			continue;
		}
		do {
			// Only the object, the group, its pending bits and the clock are
			// kept over the step; the rare paths find the slot again.
			const uint64 bit = (uint64)__builtin_ctzll(pending);
			sync_steppable *const obj = g->obj[bit];
			// Fits 32 bits (see restored_due).
			const uint32 since = (uint32)(now - g->last_step[bit]);
			// Kept also when the object leaves: its slot is taken over then.
			g->last_step[bit] = now;
			const sync_result result = obj->sync_step(since);
			// One test for the common case: kept, and due again next frame.
			// An object that asks to leave is still there to be read.
			const uint32 idle = obj->sync_idle_ticks;
			if(__builtin_expect(((uint32)result | idle) == 0, 1)) {
				pending &= pending - 1;
				continue;
			}
			if(result == SYNC_OK) {
				park(*g, pending, idle);
				pending &= pending - 1;
				continue;
			}
			pending = leave(*g, pending, result == SYNC_DELETE);
		} while(pending);
	}
	sync_step_running = false;
}


karte_t::sync_list_t::kept_entry_t karte_t::sync_list_t::get_kept(uint32 i) const
{
	if(i >= count) {
		dbg->fatal("karte_t::sync_list_t::get_kept()", "slot %u of %u", (unsigned)i, (unsigned)count);
	}
	const group_t &g = group_of(i);
	const uint32 k = i & (GROUP_SIZE - 1);
	const uint64 wake = g.wake[k];
	return kept_entry_t{ g.obj[k], clock - g.last_step[k], wake == UINT64_MAX ? UINT64_MAX : wake > clock ? wake - clock : 0 };
}


void karte_t::sync_list_t::restore(const vector_tpl<kept_entry_t> &kept)
{
	if(sync_step_running) {
		dbg->fatal("karte_t::sync_list_t::restore()", "assertion \"!sync_step_running\" failed");
	}
	std::unordered_map<const sync_steppable *, uint32> at;
	for(uint32 i = 0; i < count; i++) {
		at.emplace(get(i), i);
	}
	std::vector<bool> taken(count, false);
	struct ordered_t
	{
		sync_steppable *obj;
		uint64 last_step, wake;
	};
	std::vector<ordered_t> ordered;
	ordered.reserve(count);
	for(const kept_entry_t &k : kept) {
		const auto found = at.find(k.obj);
		if(found == at.end() || taken[found->second]) {
			continue;
		}
		taken[found->second] = true;
		// The clock counts modulo 2^64, so a step longer ago than the clock
		// has run still gives the same difference.
		ordered.push_back(ordered_t{ k.obj, clock - k.since_step, k.until_wake == UINT64_MAX ? UINT64_MAX : clock + k.until_wake });
	}
	for(uint32 i = 0; i < count; i++) {
		if(!taken[i]) {
			const group_t &g = group_of(i);
			const uint32 k = i & (GROUP_SIZE - 1);
			ordered.push_back(ordered_t{ g.obj[k], g.last_step[k], g.wake[k] });
		}
	}
	for(bucket_t &bucket : wheel) {
		bucket.count = 0;
	}
	waiting = 0;
	for(group_t &g : groups) {
		g.due = 0;
	}
	for(uint32 i = 0; i < count; i++) {
		group_t &g = group_of(i);
		const uint32 k = i & (GROUP_SIZE - 1);
		g.obj[k] = ordered[i].obj;
		g.last_step[k] = ordered[i].last_step;
		g.wake[k] = ordered[i].wake;
		place(i);
	}
	restored_due = true;
}


void karte_t::sync_list_t::clear()
{
	groups.clear();
	count = 0;
	for(bucket_t &bucket : wheel) {
		bucket.count = 0;
	}
	waiting = 0;
	deleting_now = nullptr;
	sync_step_running = false;
}


// --- construction ------------------------------------------------------------

karte_t::karte_t() :
	settings(env_t::default_settings),
	cached_grid_size(0, 0),
	cached_size(0, 0),
	cached_size_max(0),
	view_dirty(true),
	destroying(false),
	loaded_rotation(0),
	mouse_rest_since(0),
	ambient_sound_wait(0),
	nosave(false),
	nosave_warning(false),
	groundwater((sint8)settings.get_groundwater()),
	// The calendar moves it with the date; at the start of January it lies
	// at the winter snowline.
	snowline((sint16)settings.get_winter_snowline()),
	season_change_pending(0),
	snowline_change_pending(0),
	city_list(),
	last_month_citizens(0),
	plan(nullptr),
	grid_hgts(nullptr),
	water_hgts(nullptr),
	active_company(nullptr),
	active_company_nr(0),
	schedule_counter(0),
	ticks(0),
	ticks_at_last_step(0),
	ticks_at_next_month(0),
	time_multiplier(16),
	step_mode(STEP_MODE_PAUSED),
	sync_steps(0),
	sync_steps_barrier(0),
	network_frame_count(0),
	fixed_frame_time(200),
	measured_fps(0),
	measured_step_rate(0),
	frame_ring_index(0),
	last_interaction(dr_time()),
	next_step_time(0),
	idle_time(0),
	current_month(1930 * 12),
	month(0),
	year(1930),
	season(0),
	steps(0),
	world_ready(false),
	finish_loop(false),
	scenario(nullptr),
	season_tile_pos(0),
	map_counter(0),
	world_maximum_height(settings.get_world_maximum_height()),
	world_minimum_height(settings.get_world_minimum_height()),
	server_last_announce(0),
	last_announced_clients(0),
	max_height(0),
	min_height(0),
	two_click_start(koord3d::invalid),
	ticks_per_month_bits(20),
	ticks_per_month(1u << 20),
	load_version((uint32)loadsave_t::int_version(env_t::savegame_version_str, nullptr, nullptr)),
	city_road(nullptr),
	saved_view(0, 0),
	msg(new message_t()),
	records(new records_t(msg)),
	cursor(nullptr)
{
	init_height_to_climate();
	// Every slot starts with the query tool; a program that made no tools
	// (tests of the world alone) leaves the slots empty.
	tool_t *query = tool_t::general_tool.empty() ? nullptr : tool_t::general_tool[0];
	for(tool_t *&t : selected_tool) {
		t = query;
	}
	for(player_t *&p : company) {
		p = nullptr;
	}
	note_companies();
	last_active_player_nr = 0;
	memset(password_hash, 0, sizeof(password_hash));
	clear_checklists();
	goods_manager_t::set_multiplier(1000);
	viewport = new viewport_t(this);
	// A world loaded without init draws its grounds with these textures.
	if(ground_desc_t::outside) {
		ground_desc_t::init_ground_textures(this);
	}
	world = this;
	// Nothing the season pass knew of an earlier world holds for this one.
	season_squares_t::the_table().prepare(this, 0, 0, 0);
}


karte_t::~karte_t()
{
	world_ready = false;
	// Commands for this world have no world to run in any more.
	clear_command_queue();
	destroy();
	delete records;
	delete msg;
	delete viewport;
	if(world == this) {
		world = nullptr;
	}
}


// --- map storage -------------------------------------------------------------

void karte_t::init_tiles()
{
	if(plan) {
		dbg->fatal("karte_t::init_tiles()", "assertion \"plan==0\" failed");
	}
	// The settings admit sizes of 1..32766, so the grid's last corner and a
	// pass over the grid points stay within 16 bits.
	const sint32 sx = settings.get_size_x();
	const sint32 sy = settings.get_size_y();
	if(sx < 1 || sy < 1 || sx > 32766 || sy > 32766) {
		dbg->fatal("karte_t::init_tiles()", "map size %i x %i cannot be stored", sx, sy);
	}
	cached_grid_size = koord((sint16)sx, (sint16)sy);
	cached_size = koord((sint16)(sx - 1), (sint16)(sy - 1));
	cached_size_max = sx > sy ? sx : sy;

	const size_t tiles = (size_t)sx * (size_t)sy;
	const size_t corners = (size_t)(sx + 1) * (size_t)(sy + 1);
	plan = new planquadrat_t[tiles];
	grid_hgts = new sint8[corners]();
	water_hgts = new sint8[tiles]();
	max_height = 0;
	min_height = 0;

	// Companies 0 and 1, the public service; the other slots stay empty.
	for(player_t *&p : company) {
		delete p;
		p = nullptr;
	}
	company[0] = new player_t(0);
	company[1] = new player_t(1);
	note_companies();
	active_company = company[0];
	active_company_nr = 0;
	window_services().minimap_new_map();

	average_speed[0] = 60;   // road
	average_speed[1] = 80;   // track
	average_speed[2] = 40;   // water
	average_speed[3] = 350;  // air
	records->clear_speed_records();

	for(uint32 &t : frame_end_times) {
		t = 0x7FFFFFFF;
	}
	for(uint32 &t : step_marks) {
		t = 0xFFFFFFFFu;
	}
	frame_ring_index = 0;
	season_change_pending = 0;
	snowline_change_pending = 0;
	season_tile_pos = 0;
	last_month_citizens = 0;
	for(auto &row : world_history_year) {
		for(sint64 &v : row) {
			v = 0;
		}
	}
	for(auto &row : world_history_month) {
		for(sint64 &v : row) {
			v = 0;
		}
	}

	// Handles count from 1 again in a new world.
	convoihandle_t::init(1024);
	halthandle_t::init(1024);
	linehandle_t::init(1024);

	script_host_t::get().world_created();
	set_scenario(new scenario_t(this));
	nosave = false;
	nosave_warning = false;
}


namespace {
// The squares a teardown left to the end of the process, reachable for a
// leak check; volatile, so that the store is never left out as unread.
const planquadrat_t *volatile squares_kept_to_process_end = nullptr;
}


void karte_t::destroy()
{
	world_ready = false;
	destroying = true;
	dbg->message("karte_t::destroy()", "destroying world");

	const uint32 max_progress = 2u * (uint32)cached_size.x * (uint32)cached_size.y
		+ haltestelle_t::get_alle_haltestellen().get_count() + 10u * city_list.get_count()
		+ convoy_list.get_count() + 256;
	// A teardown that leaves the squares to the end of the process is over
	// at once; darkening the screen for it, just before the window goes,
	// would show nothing but a flash.
	std::optional<loadingscreen_t> ls;
	if(!squares_to_process_end) {
		ls.emplace(translator::translate("Destroying map ..."), max_progress);
	}

	nosave_warning = false;
	// Buildings that cannot be stored in this rotation may not be taken
	// apart in it either.
	for(int turns = 0; nosave && turns < 4; turns++) {
		dbg->message("karte_t::destroy()", "rotating");
		rotate90();
	}
	if(nosave) {
		dbg->fatal("karte_t::destroy()", "Map cannot be cleanly destroyed in any rotation!");
	}

	produced_goods_cache.clear();
	dbg->message("karte_t::destroy()", "label clear");
	label_list.clear();
	if(cursor) {
		cursor->change_pos(koord3d::invalid);
		delete cursor;
		cursor = nullptr;
	}

	sync_list_main.clear();
	sync_list_buildings.clear();
	sync_list_clouds.clear();
	dbg->message("karte_t::destroy()", "sync list cleared");

	// From the last: a convoy takes itself out of the list.
	uint32 progress = 0;
	while(!convoy_list.empty()) {
		convoihandle_t cnv = convoy_list.back();
		if(cnv.is_bound()) {
			cnv->destroy();
		}
		else {
			convoy_list.remove_at(convoy_list.get_count() - 1);
		}
		if((++progress & 0xFF) == 0) {
			if(ls) {
				ls->set_progress(progress);
			}
		}
	}
	dbg->message("karte_t::destroy()", "convois destroyed");
	haltestelle_t::destroy_all();
	dbg->message("karte_t::destroy()", "stops destroyed");

	for(fabrik_t *fab : factory_list) {
		fab->clear_target_cities();
	}
	// Removing cities must not change the number the settings ask for.
	const sint32 city_count = settings.get_city_count();
	uint32 cities_removed = 0;
	while(!city_list.empty()) {
		remove_city(city_list[0]);
		if((++cities_removed & 0xF) == 0) {
			if(ls) {
				ls->set_progress(progress + 10 * cities_removed);
			}
		}
	}
	settings.set_city_count(city_count);
	dbg->message("karte_t::destroy()", "towns destroyed");

	// The squares go from the last to the first, with the map already
	// reduced to one square for everything that asks while they go.
	cached_grid_size = koord(1, 1);
	cached_size = koord(0, 0);
	cached_size_max = 1;
	if(squares_to_process_end) {
		// Freeing a big map's grounds, ways, trees and buildings one by one
		// is most of an exit's work, and the process gives their memory back
		// whole. Kept where a leak check finds them reachable.
		squares_kept_to_process_end = plan;
	}
	else {
		// An array is destroyed from its last element to its first. Every
		// ground, list array and tree gives its node back to the pool, each
		// a take of the pool's lock (a full fence) unless the squares hold
		// the pool while they go. Nothing they run waits for another thread:
		// the drawing and the map pass's threads run only while this thread
		// starts them and waits at their barriers, which no destructor does;
		// the frame lists were emptied above, and a compressed stream's
		// thread inflates into buffers of its own. The nodes given back go
		// to the free lists in address order, for the next world's squares
		// to take in turn.
		freelist_t::hold_t pool(freelist_t::returns_t::sorted);
		delete[] plan;
	}
	plan = nullptr;
	dbg->message("karte_t::destroy()", "planquadrat destroyed");
	delete[] grid_hgts;
	grid_hgts = nullptr;
	delete[] water_hgts;
	water_hgts = nullptr;
	cached_grid_size = koord(0, 0);
	cached_size_max = 0;

	for(player_t *&p : company) {
		delete p;
		p = nullptr;
	}
	note_companies();
	active_company = nullptr;
	active_company_nr = 0;
	dbg->message("karte_t::destroy()", "player destroyed");

	while(!factory_list.empty()) {
		delete factory_list.remove_first();
	}
	dbg->message("karte_t::destroy()", "factories destroyed");
	// Its buildings went with the squares.
	attraction_list.clear();
	dbg->message("karte_t::destroy()", "attraction list destroyed");

	delete scenario;
	scenario = nullptr;
	dbg->message("karte_t::destroy()", "world destroyed");
	destroying = false;
}


koord karte_t::get_closest_coordinate(koord k) const
{
	auto clamp = [](sint16 v, sint16 last) { return v < 0 ? (sint16)0 : v > last ? last : v; };
	return koord(clamp(k.x, cached_size.x), clamp(k.y, cached_size.y));
}


// --- companies -----------------------------------------------------------------

uint8 karte_t::sp2num(const player_t *player)
{
	if(player == nullptr || world == nullptr) {
		return PLAYER_UNOWNED;
	}
	for(uint8 i = 0; i < MAX_PLAYER_COUNT; i++) {
		if(world->company[i] == player) {
			return i;
		}
	}
	dbg->fatal("karte_t::sp2num()", "called with an invalid player!");
}


const char *karte_t::init_new_player(uint8 nr, uint8 kind)
{
	if(nr >= PLAYER_UNOWNED || company[nr] != nullptr) {
		return "Id invalid/already in use!";
	}
	switch(kind) {
		case 0:
			break;
		case 1:
			company[nr] = new player_t(nr);
			break;
		case 2:
			company[nr] = new ai_goods_t(nr);
			break;
		case 3:
			company[nr] = new ai_passenger_t(nr);
			break;
		case 4:
			// without a script: the chooser or the savegame attaches one
			company[nr] = new ai_scripted_t(nr);
			break;
		default:
			return "Unknown AI type!";
	}
	note_companies();
	settings.set_player_type(nr, kind);
	return nullptr;
}


void karte_t::note_companies()
{
	uint32 slots = 0;
	for(uint32 i = 0; i < MAX_PLAYER_COUNT; i++) {
		slots |= company[i] ? 1u << i : 0u;
	}
	company_slots = slots;
}


// --- convoys, cities, factories ---------------------------------------------------

void karte_t::add_convoi(convoihandle_t cnv)
{
	if(!cnv.is_bound()) {
		dbg->fatal("karte_t::add_convoi()", "assertion \"cnv.is_bound()\" failed");
	}
	convoy_list.append_unique(cnv);
}


void karte_t::rem_convoi(convoihandle_t cnv)
{
	convoy_list.remove(cnv);
}


void karte_t::add_city(stadt_t *city)
{
	settings.set_city_count(settings.get_city_count() + 1);
	const sint32 inhabitants = city->get_inhabitants();
	city_list.append(city, inhabitants > 0 ? (uint32)inhabitants : 0);
	for(stadt_t *c : city_list) {
		c->add_target_city(city);
	}
	city->recalc_target_cities();
	city->recalc_target_attractions();
}


bool karte_t::remove_city(stadt_t *city)
{
	if(city == nullptr || city_list.empty()) {
		return false;
	}
	if(city->get_name()[0] != 0) {
		dbg->message("karte_t::remove_city()", "%s", city->get_name());
	}
	city_list.remove(city);
	settings.set_city_count(settings.get_city_count() - 1);
	for(stadt_t *c : city_list) {
		c->remove_target_city(city);
	}
	for(fabrik_t *fab : factory_list) {
		fab->remove_target_city(city);
	}
	dbg->message("karte_t::remove_city()", "delete");
	delete city;
	return true;
}


stadt_t *karte_t::find_nearest_city(koord pos) const
{
	if(!is_within_limits(pos) || city_list.empty()) {
		return nullptr;
	}
	stadt_t *best = nullptr;
	sint32 best_distance = 99999999;
	bool contained = false;
	for(stadt_t *city : city_list) {
		const koord lo = city->get_pos_nw();
		const koord hi = city->get_pos_se();
		const koord centre = city->get_center();
		const sint32 distance = abs(pos.x - centre.x) + abs(pos.y - centre.y);
		const bool inside = lo.x <= pos.x && pos.x < hi.x && lo.y <= pos.y && pos.y < hi.y;
		if(inside) {
			// A containing city wins over every city outside whose area pos
			// lies, however near that one's centre.
			if(!contained || distance < best_distance) {
				contained = true;
				best = city;
				best_distance = distance;
			}
		}
		else if(!contained && distance < best_distance) {
			best = city;
			best_distance = distance;
		}
	}
	return best;
}


void karte_t::add_attraction(gebaeude_t *gb)
{
	if(gb == nullptr) {
		dbg->fatal("karte_t::add_attraction()", "assertion \"gb != NULL\" failed");
	}
	const building_tile_desc_t *tile = gb->get_tile();
	const uint32 level = tile && tile->get_desc() ? tile->get_desc()->get_level() : 0;
	attraction_list.append(gb, level);
	for(stadt_t *city : city_list) {
		city->add_target_attraction(gb);
	}
}


void karte_t::remove_attraction(gebaeude_t *gb)
{
	if(gb == nullptr) {
		dbg->fatal("karte_t::remove_attraction()", "assertion \"gb != NULL\" failed");
	}
	attraction_list.remove(gb);
	for(stadt_t *city : city_list) {
		city->remove_target_attraction(gb);
	}
}


namespace {

// Names are owned copies, freed when the table is emptied.
stringhashtable_tpl<karte_t::missing_level_t> missing_pak_names;

}


void karte_t::add_missing_paks(const char *name, missing_level_t level)
{
	if(name == nullptr || missing_pak_names.is_contained(name)) {
		return;
	}
	missing_pak_names.put(strdup(name), level);
}


karte_t::missing_level_t karte_t::get_missing_level(const char *name)
{
	const missing_level_t *level = name ? missing_pak_names.access(name) : nullptr;
	return level ? *level : NOT_MISSING;
}


uint32 karte_t::get_missing_paks_count()
{
	return missing_pak_names.get_count();
}


void karte_t::clear_missing_paks()
{
	while(!missing_pak_names.empty()) {
		free(const_cast<char *>(missing_pak_names.remove_first().key));
	}
}


std::string karte_t::missing_paks_text()
{
	// Severe ones (factories, vehicles, signs, way objects) first, then the
	// visual ones; each name once, with the severity of its first report.
	std::string text = "<title>";
	text += translator::translate("Missing pakfiles");
	text += "</title>\n";
	std::string severe_log;
	for(int group = 0; group < 2; group++) {
		std::string names;
		for(auto const &entry : missing_pak_names) {
			const bool severe = entry.value <= MISSING_WAYOBJ;
			if(severe == (group == 0)) {
				names += translator::translate(entry.key);
				names += "<br>\n";
				if(severe) {
					severe_log += "\n";
					severe_log += entry.key;
				}
			}
		}
		if(!names.empty()) {
			text += "<h1>";
			text += translator::translate(group == 0 ? "Pak which may cause severe errors:" : "Pak which may cause visual errors:");
			text += "</h1><br>\n<br>\n";
			text += names;
			text += "<br>\n";
		}
	}
	if(!severe_log.empty()) {
		dbg->warning("The following paks are missing and may cause errors", "%s", severe_log.c_str());
	}
	return text;
}


void karte_t::add_fab(fabrik_t *fab)
{
	if(fab == nullptr) {
		dbg->fatal("karte_t::add_fab()", "assertion \"fab != NULL\" failed");
	}
	factory_list.insert(fab);
	produced_goods_cache.clear();
}


bool karte_t::rem_fab(fabrik_t *fab)
{
	if(!factory_list.remove(fab)) {
		return false;
	}
	produced_goods_cache.clear();

	// The stops that cover the factory's square find their factories again;
	// the list is copied first, since each removal changes it, and a square
	// may be covered by any number of stops.
	const koord pos(fab->get_pos().x, fab->get_pos().y);
	if(planquadrat_t *square = access(pos)) {
		std::vector<halthandle_t> covering(square->get_haltlist(), square->get_haltlist() + square->get_haltlist_count());
		for(halthandle_t halt : covering) {
			square->remove_from_haltlist(halt);
			if(halt.is_bound()) {
				halt->verbinde_fabriken();
			}
		}
	}

	for(fabrik_t *other : factory_list) {
		other->rem_lieferziel(pos);
		other->rem_supplier(pos);
	}
	fab->clear_target_cities();
	delete fab;
	// The spacing margin of the factory is free again.
	factory_builder_t::init_fab_map(this);
	return true;
}


const vector_tpl<const goods_desc_t *> &karte_t::get_goods_list()
{
	if(!produced_goods_cache.empty()) {
		return produced_goods_cache;
	}
	// (The depots' vehicle filters are reset here once depots exist.)
	for(const fabrik_t *fab : factory_list) {
		slist_tpl<const goods_desc_t *> *produced = fab->get_produced_goods();
		for(const goods_desc_t *goods : *produced) {
			if(produced_goods_cache.is_contained(goods)) {
				continue;
			}
			const char *name = translator::translate(goods->get_name());
			uint32 at = 0;
			while(at < produced_goods_cache.get_count()
				&& strcmp(translator::translate(produced_goods_cache[at]->get_name()), name) <= 0) {
				at++;
			}
			produced_goods_cache.insert_at(at, goods);
		}
		delete produced;
	}
	if(goods_manager_t::passengers) {
		produced_goods_cache.insert_at(0, goods_manager_t::passengers);
	}
	if(goods_manager_t::mail) {
		produced_goods_cache.insert_at(goods_manager_t::passengers ? 1 : 0, goods_manager_t::mail);
	}
	return produced_goods_cache;
}


void karte_t::set_scenario(scenario_t *s)
{
	if(scenario != s) {
		delete scenario;
	}
	scenario = s;
}


void karte_t::set_schedule_counter()
{
	if(get_random_mode() & INTERACTIVE_RANDOM) {
		dbg->fatal("karte_t::set_schedule_counter()", "assertion \"(get_random_mode() & INTERACTIVE_RANDOM) == 0\" failed");
	}
	schedule_counter++;
}


// --- parallel map pass ---------------------------------------------------------

namespace {

// One thread's share of a pass.
struct world_thread_param_t
{
	karte_t *welt;
	uint32 thread_num;
	sint16 x_step;           // columns per chunk
	sint16 x_world_max;      // columns to cover
	sint16 y_min;            // first row of the band
	sint16 y_max;            // end row of the band (exclusive)
	sem_t *wait_for_previous;
	sem_t *signal_to_next;
	struct chunk_plan_t *plan;  // short bands: the chunks every thread takes from
	karte_t::xy_loop_func function;
	karte_t::xy_loop_func after;  // run on each chunk once it is done, or null
	bool (*early)(void *);   // work before a pass instead of a band, or null
	void *early_context;
	bool keep_running;       // a worker waiting for further jobs
	bool quit;               // a worker that ends instead of running a band
};

// The records, worker threads and barriers live as long as the program;
// only one pass runs at a time.
std::vector<world_thread_param_t> world_thread_param;
std::vector<pthread_t> world_threads;
kelthread_barrier_t world_barrier_start;
kelthread_barrier_t world_barrier_end;
bool spawned_world_threads = false;
// Work handed to a worker before a pass (karte_t::world_threads_early):
// the workers are between the two barriers of its cycle until the calling
// thread meets them at the end barrier.
bool early_cycle_open = false;
std::atomic<bool> early_stop{ false };

// The chunks of a pass over short bands: a chunk may be taken when the
// chunk before it in its band is done and, chained, the same chunk of the
// band above. A band is worked on by one thread at a time, so its chunks
// run west to east as in a tall band.
struct chunk_plan_t
{
	pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
	pthread_cond_t ready = PTHREAD_COND_INITIALIZER;
	bool chained = false;
	uint32 chunks = 0;     // per band
	uint32 remaining = 0;  // chunks not yet taken
	uint32 waiting = 0;    // threads asleep for a chunk
	bool abandoned = false;  // no chunk is taken any more (see world_xy_loop)
	std::vector<sint16> band_y;  // band b covers rows band_y[b] to band_y[b + 1] - 1
	std::vector<uint32> taken, done;
	std::vector<uint8> busy;

	~chunk_plan_t()
	{
		pthread_cond_destroy(&ready);
		pthread_mutex_destroy(&lock);
	}

	uint32 bands() const { return (uint32)band_y.size() - 1; }

	bool may_take(uint32 b) const
	{
		return !abandoned && !busy[b] && taken[b] < chunks && (!chained || b == 0 || done[b - 1] > taken[b]);
	}

	// Under the lock: the band to take a chunk of, the thread's own band
	// first (the squares beside the chunk are in its cache), then the
	// highest band free (the bands below wait for it); -1 for none.
	sint32 pick(sint32 own) const
	{
		if(own >= 0 && may_take((uint32)own)) {
			return own;
		}
		for(uint32 b = 0; b < bands(); b++) {
			if(may_take(b)) {
				return (sint32)b;
			}
		}
		return -1;
	}
};

void run_chunk_plan(world_thread_param_t *param)
{
	chunk_plan_t &plan = *param->plan;
	const sint32 w = param->x_world_max;
	sint32 own = -1;
	pthread_mutex_lock(&plan.lock);
	while(true) {
		sint32 b = plan.pick(own);
		while(b < 0 && plan.remaining > 0 && !plan.abandoned) {
			plan.waiting++;
			pthread_cond_wait(&plan.ready, &plan.lock);
			plan.waiting--;
			b = plan.pick(own);
		}
		if(b < 0) {
			break;
		}
		const uint32 c = plan.taken[(uint32)b]++;
		plan.busy[(uint32)b] = 1;
		plan.remaining--;
		pthread_mutex_unlock(&plan.lock);

		const sint32 x_min = (sint32)c * param->x_step;
		const sint32 x_max = x_min + param->x_step < w ? x_min + param->x_step : w;
		(param->welt->*(param->function))((sint16)x_min, (sint16)x_max, plan.band_y[(uint32)b], plan.band_y[(uint32)b + 1]);

		pthread_mutex_lock(&plan.lock);
		plan.done[(uint32)b]++;
		if(param->after) {
			// The chunks waiting for this one may start while its
			// after-work runs; the band stays this thread's meanwhile, so
			// its chunks still follow one another.
			if(plan.waiting > 0) {
				pthread_cond_broadcast(&plan.ready);
			}
			pthread_mutex_unlock(&plan.lock);
			(param->welt->*(param->after))((sint16)x_min, (sint16)x_max, plan.band_y[(uint32)b], plan.band_y[(uint32)b + 1]);
			pthread_mutex_lock(&plan.lock);
		}
		plan.busy[(uint32)b] = 0;
		own = b;
		// The chunk may free the next of its band and the same of the band
		// below: the threads asleep look again.
		if(plan.waiting > 0) {
			pthread_cond_broadcast(&plan.ready);
		}
	}
	pthread_mutex_unlock(&plan.lock);
}

void run_band(world_thread_param_t *param)
{
	if(param->plan) {
		run_chunk_plan(param);
		return;
	}
	const sint32 w = param->x_world_max;
	sint32 x_min = 0;
	while(x_min < w) {
		const sint32 x_max = x_min + param->x_step < w ? x_min + param->x_step : w;
		if(param->wait_for_previous) {
			sem_wait(param->wait_for_previous);
		}
		(param->welt->*(param->function))((sint16)x_min, (sint16)x_max, param->y_min, param->y_max);
		if(param->signal_to_next) {
			sem_post(param->signal_to_next);
		}
		if(param->after) {
			(param->welt->*(param->after))((sint16)x_min, (sint16)x_max, param->y_min, param->y_max);
		}
		x_min = x_max;
	}
}

void *world_xy_loop_thread(void *ptr)
{
	world_thread_param_t *param = static_cast<world_thread_param_t *>(ptr);
	// Read once: between two passes the calling thread refills the records
	// while the workers wait at the start barrier.
	const bool worker = param->keep_running;
	while(true) {
		if(worker) {
			kelthread_barrier_wait(&world_barrier_start);
		}
		if(param->quit) {
			return nullptr;
		}
		if(worker && param->early) {
			while(!early_stop.load(std::memory_order_acquire) && param->early(param->early_context)) {
			}
		}
		else if(!worker || !early_cycle_open) {
			run_band(param);
		}
		if(!worker) {
			return nullptr;
		}
		kelthread_barrier_wait(&world_barrier_end);
	}
}

// Ends work handed over before a pass: its worker finishes the step it is
// on, and every worker is back at the start barrier.
void end_early_cycle()
{
	if(!early_cycle_open) {
		return;
	}
	early_stop.store(true, std::memory_order_release);
	kelthread_barrier_wait(&world_barrier_end);
	for(world_thread_param_t &p : world_thread_param) {
		p.early = nullptr;
	}
	early_cycle_open = false;
}

// Ends the workers of an earlier thread count and frees their barriers.
void retire_world_threads()
{
	if(!spawned_world_threads) {
		return;
	}
	end_early_cycle();
	for(size_t i = 0; i < world_threads.size(); i++) {
		world_thread_param[i].quit = true;
	}
	kelthread_barrier_wait(&world_barrier_start);
	for(pthread_t &t : world_threads) {
		pthread_join(t, nullptr);
	}
	world_threads.clear();
	kelthread_barrier_destroy(&world_barrier_start);
	kelthread_barrier_destroy(&world_barrier_end);
	spawned_world_threads = false;
}

// The workers of a pass on n threads (n - 1 of them; the calling thread is
// the last), started if they are not running; workers of another count end
// first. They wait at the start barrier.
void ready_world_threads(uint32 n)
{
	if(spawned_world_threads && world_threads.size() + 1 != n) {
		retire_world_threads();
	}
	if(n < 2 || spawned_world_threads) {
		return;
	}
	world_thread_param.resize(n);
	for(uint32 i = 0; i < n; i++) {
		world_thread_param_t &p = world_thread_param[i];
		p.thread_num = i;
		p.early = nullptr;
		p.early_context = nullptr;
		p.keep_running = i < n - 1;
		p.quit = false;
	}
	kelthread_barrier_init(&world_barrier_start, nullptr, n);
	kelthread_barrier_init(&world_barrier_end, nullptr, n);
	world_threads.resize(n - 1);
	for(uint32 i = 0; i < n - 1; i++) {
		if(pthread_create(&world_threads[i], nullptr, world_xy_loop_thread, &world_thread_param[i]) != 0) {
			dbg->fatal("karte_t::world_xy_loop()", "cannot multithread, error at thread #%i", i + 1);
		}
	}
	spawned_world_threads = true;
}

uint32 pass_thread_count()
{
	return env_t::num_threads > 0 ? env_t::num_threads : 1;
}

} // namespace


bool karte_t::world_threads_early(bool (*step)(void *), void *context)
{
	const uint32 n = pass_thread_count();
	end_early_cycle();
	ready_world_threads(n);
	if(n < 2) {
		return false;
	}
	for(world_thread_param_t &p : world_thread_param) {
		p.early = nullptr;
	}
	world_thread_param[0].early = step;
	world_thread_param[0].early_context = context;
	early_stop.store(false, std::memory_order_relaxed);
	early_cycle_open = true;
	// The workers leave the start barrier without this thread, which meets
	// them again at the end barrier (world_threads_early_end or the pass).
	kelthread_barrier_arrive(&world_barrier_start);
	return true;
}


void karte_t::world_threads_early_end()
{
	end_early_cycle();
}


void karte_t::world_xy_loop(xy_loop_func function, uint8 flags, xy_loop_func after)
{
	set_random_mode(INTERACTIVE_RANDOM);

	const uint32 n = pass_thread_count();
	const bool grid = (flags & XY_LOOP_GRID) != 0;
	const sint32 w = cached_grid_size.x + (grid ? 1 : 0);
	const sint32 h = cached_grid_size.y + (grid ? 1 : 0);
	// A map narrower than the thread count still advances a column a chunk.
	// Short bands take narrower chunks: chained, a band's chunk waits for the
	// same chunk above, and a narrow one frees the band below sooner, so the
	// threads wait less behind a costly band. A chunk of 32 columns still
	// holds whole blocks of the season table (of 32 squares) where the map's
	// rows do, so the finishing pass learns them in the chunk as before.
	const sint32 widest = (flags & XY_LOOP_SHORT_BANDS) != 0 ? 32 : 64;
	sint32 chunk = (sint32)(w / (sint32)n) < widest ? w / (sint32)n : widest;
	if(chunk < 1) {
		chunk = 1;
	}

	// Work handed to a worker before the pass ends first, and workers
	// started for another thread count end, so that the records can be
	// refilled.
	end_early_cycle();
	if(spawned_world_threads && world_threads.size() + 1 != n) {
		retire_world_threads();
	}
	world_thread_param.resize(n);

	const bool chained = (flags & XY_LOOP_CHAINED) != 0 && n > 1;
	// Short bands of this many rows; a map of few rows keeps a band a thread.
	constexpr sint32 short_band_rows = 16;
	const bool short_bands = (flags & XY_LOOP_SHORT_BANDS) != 0 && n > 1 && h >= 2 * (sint32)n;
	chunk_plan_t plan;
	if(short_bands) {
		const sint32 bands = std::max<sint32>(h / short_band_rows, (sint32)n);
		for(sint32 b = 0; b <= bands; b++) {
			plan.band_y.push_back((sint16)(((sint64)b * h) / bands));
		}
		plan.chained = chained;
		plan.chunks = (uint32)((w + chunk - 1) / chunk);
		plan.remaining = plan.chunks * (uint32)bands;
		plan.taken.assign((size_t)bands, 0);
		plan.done.assign((size_t)bands, 0);
		plan.busy.assign((size_t)bands, 0);
	}
	std::vector<sem_t> sems(chained && !short_bands ? n - 1 : 0);
	for(sem_t &s : sems) {
		sem_init(&s, 0, 0);
	}

	for(uint32 i = 0; i < n; i++) {
		world_thread_param_t &p = world_thread_param[i];
		p.welt = this;
		p.thread_num = i;
		p.x_step = (sint16)chunk;
		p.x_world_max = (sint16)w;
		p.y_min = (sint16)(((sint64)i * h) / n);
		p.y_max = (sint16)(((sint64)(i + 1) * h) / n);
		p.function = function;
		p.after = after;
		p.early = nullptr;
		p.keep_running = i < n - 1;
		p.quit = false;
		p.wait_for_previous = !sems.empty() && i > 0 ? &sems[i - 1] : nullptr;
		p.signal_to_next = !sems.empty() && i < n - 1 ? &sems[i] : nullptr;
		p.plan = short_bands ? &plan : nullptr;
	}

	if(n > 1) {
		ready_world_threads(n);
		kelthread_barrier_wait(&world_barrier_start);
	}
	// Both ways out of the pass, once the workers have met this thread.
	const auto leave_pass = [&sems] {
		for(sem_t &s : sems) {
			sem_destroy(&s);
		}
		clear_random_mode(INTERACTIVE_RANDOM);
	};
	// The calling thread's share: the last band (the only one on one thread).
	try {
		world_xy_loop_thread(&world_thread_param[n - 1]);
	}
	catch(...) {
		// A fatal error trapped in this thread's share (a damaged
		// savegame's, in a load's finishing pass) goes out of the pass only
		// once the workers have finished the chunks they are on and met
		// this thread at the end barrier: the plan and semaphores they use
		// go with this frame, and the next pass finds them at the start
		// barrier. No chunk is taken after the error (a chained band would
		// wait for this thread's chunk for ever). The world goes on after a
		// failed load, so its random numbers may be drawn again.
		if(n > 1) {
			if(short_bands) {
				pthread_mutex_lock(&plan.lock);
				plan.abandoned = true;
				pthread_cond_broadcast(&plan.ready);
				pthread_mutex_unlock(&plan.lock);
			}
			kelthread_barrier_wait(&world_barrier_end);
		}
		leave_pass();
		throw;
	}
	if(n > 1) {
		kelthread_barrier_wait(&world_barrier_end);
	}
	leave_pass();
	// Way objects that the pass found without a way go now, on this thread.
	wayobj_t::remove_unfit();
}


void karte_t::reset_mouse_rest()
{
	mouse_rest_since = dr_time();
	ambient_sound_wait = 13000;
}

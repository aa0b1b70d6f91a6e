// The running world: the main loop, frames and steps with their timing, the
// calendar with the world statistics and the seasons, and the speed records.

#include "kelworld.h"
#include "dataobj/scenario.h"
#include "ifc/window_services.h"

#include <algorithm>
#include <climits>
#include <stdint.h>
#include <string.h>
#include <stdio.h>
#include <type_traits>
#include <utility>
#include <vector>

#include "kelcity.h"
#include "kelconvoi.h"
#include "kelevent.h"
#include "kelfab.h"
#include "kelhalt.h"
#include "kelintr.h"
#include "kelinteraction.h"
#include "kelmesg.h"
#include "kelseason.h"
#include "kelskin.h"
#include "kelsound.h"
#include "kelsys.h"
#include "kelsys_s2.h"
#include "keltool.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "obj/baum.h"
#include "obj/gebaeude.h"
#include "obj/groundobj.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/powernet.h"
#include "dataobj/records.h"
#include "dataobj/translator.h"
#include "descriptor/vehicle_desc.h"
#include "network/network_cmd_chat.h"
#include "network/network_socket_list.h"
#include "network/network_test_hooks.h"
#include "network/network_world_digest.h"
#include "display/kelgraph.h"
#include "display/kelgraph_images.h"
#include "display/viewport.h"
#include "obj/leitung2.h"
#include "player/kelplay.h"
#include "utils/cbuffer.h"
#include "obj/wayobj.h"
#include "utils/kelassert.h"
#include "utils/kelrandom.h"
#include "utils/log.h"
#include "utils/palette.h"
#include "vehicle/private_car.h"
#include "vehicle/vehicle.h"

namespace {

// Snow factor in percent and season of each month.
const sint16 mfactor[12] = { 99, 95, 80, 50, 25, 10, 0, 5, 20, 35, 65, 85 };
const uint8 month_to_season[12] = { 2, 2, 2, 3, 3, 0, 0, 0, 0, 1, 1, 2 };

// The frame rate wished for, never 0 as a divisor.
uint32 wished_fps()
{
	return env_t::fps > 0 ? env_t::fps : 1;
}

// The longest the loop sleeps without looking at the input, for drivers that
// cannot wake it when input comes: a click's sound or a held button's repeat
// is at most this late, well below what a player notices. A click's effect
// shows at the next frame, and the loop always wakes for that.
const uint32 MAX_INPUT_WAIT = 16;

// The longest a sleep that input ends lasts. The next step or frame ends it
// far sooner; this only keeps a clock that jumped from holding the loop.
const uint32 MAX_WOKEN_WAIT = 1000;

// How far before its time a frame of fast forward may be drawn (the frame
// checks' own lead).
const uint32 FAST_FORWARD_LEAD = 8;

// How long the loop may sleep at `now` with no step due: until the next step
// or the next frame, whichever comes first, and no longer than input may wait
// (`input_wakes`: input ends the sleep). 0: a frame is due already. Fast
// forward's frames wake the loop for nothing of their own: each is drawn in
// the wake nearest its time.
uint32 idle_wait(uint32 now, uint32 next_step_time, bool input_wakes)
{
	uint32 wait = next_step_time - now;
	uint32 frame;
	if(intr_next_frame_time(frame)) {
		const sint32 to_frame = (sint32)(frame - now);
		if(to_frame <= 0) {
			return 0;
		}
		wait = std::min(wait, (uint32)to_frame);
	}
	else if(input_wakes && intr_fast_forward_frame_due(frame)) {
		// Fast forward's frame is drawn in a wake up to FAST_FORWARD_LEAD
		// before its time, which the wakes every MAX_INPUT_WAIT found: a
		// frame drawn at the first step after its time came up to a step's
		// period late and counted from its drawing.
		const sint32 to_lead = (sint32)(frame - now) - (sint32)FAST_FORWARD_LEAD;
		if(to_lead > 0) {
			wait = std::min(wait, (uint32)to_lead);
		}
	}
	return std::min(wait, input_wakes ? MAX_WOKEN_WAIT : MAX_INPUT_WAIT);
}

// How far ahead of its time fast forward runs a step, in the wake that ran
// the step before, when no frame is due to bound it (the checks are off). A
// step takes microseconds and comes every few ms, and waking for each cost
// more than the step: a wake runs the steps due before the next wake, which
// the sleep's bound of MAX_INPUT_WAIT brings.
const uint32 FAST_FORWARD_AHEAD = MAX_INPUT_WAIT;

// The farthest fast forward runs a step ahead of its time towards the next
// frame: the longest frame time there is (255 ms). While the loop sleeps,
// other work takes the caches, and the first step of a wake found the
// world's memory cold: the wake that draws a frame runs the steps due before
// the next frame, back to back, and the wakes between (every MAX_INPUT_WAIT
// ms) only look at the input. The world a frame shows is the world at its
// time, and the step rate is kept: each step counts from its due time.
const uint32 FAST_FORWARD_AHEAD_MOST = 256;

// How late the loop's sleeps wake, for the steps of fast forward run ahead of
// their time. The rate control counts from each step's clock, and a sleep
// before a step now and then adds a whole ms to its reading (one wake in
// several on a timer's slack and the scheduler), which the control answers
// with less idle time: counted from their due times alone, the steps ran some
// 6 % slower than with a sleep before each, and with the mean lateness spread
// evenly some 2 % faster. So a step run ahead takes what a sleep before it
// would have added: the whole ms of the mean and the part of a ms with its
// chance, drawn from a generator of the loop's own (the world's never sees
// it).
struct sleep_lateness_t
{
	// The mean in 1/65536 ms, over the last some 64 sleeps.
	uint32 mean = 0;
	uint32 draws = 0x92D68CA2u;

	// A sleep of `asked` ms read `slept` ms on the clock.
	void note(uint32 asked, uint32 slept)
	{
		const sint32 late = std::clamp((sint32)(slept - asked), 0, 4) * 65536;
		mean = (uint32)((sint32)mean + (late - (sint32)mean) / 64);
	}

	// What a sleep before a step would have added to its reading.
	uint32 draw()
	{
		draws ^= draws << 13;
		draws ^= draws >> 17;
		draws ^= draws << 5;
		return (mean >> 16) + ((draws & 0xFFFF) < (mean & 0xFFFF) ? 1 : 0);
	}
};

// Whether a pass of fast forward at `now` looks at the input, last looked at
// `polled_at`, besides the pass after each sleep. The passes that run the
// steps of a wake back to back take microseconds, and the poll was the
// largest part of such a pass: the input is looked at once it has waited as
// long as a sleep may let it wait, and before a frame is drawn, so that what
// came is handled before the frame that shows it.
bool fast_forward_input_due(uint32 now, uint32 polled_at)
{
	return now != polled_at && (now - polled_at >= MAX_INPUT_WAIT || intr_frame_time_passed(now));
}

}


// --- clock -------------------------------------------------------------------

void karte_t::reset_clock()
{
	ticks = 0;
	ticks_at_last_step = 0;
	steps = 0;
	sync_steps = 0;
	sync_steps_barrier = 0;
	network_frame_count = 0;
	map_counter = 0;
	schedule_counter = 0;
	year = settings.get_starting_year();
	month = 0;
	current_month = (uint32)(year * 12);
	// The settings keep the month length within 2^16..2^30 ticks.
	ticks_per_month_bits = network_test_hooks_t::month_bits((uint32)settings.get_bits_per_month());
	ticks_per_month = 1u << ticks_per_month_bits;
	ticks_at_next_month = ticks_per_month;
	recalc_average_speed();
	koord::locality_factor = (uint32)settings.get_locality_factor((sint16)year);
	recalc_season_snowline(false);
}


// --- main loop -----------------------------------------------------------------

void karte_t::step_with_random_mode()
{
	set_random_mode(STEPPING_RANDOM);
	step();
	clear_random_mode(STEPPING_RANDOM);
}


void karte_t::fixed_rate_frame(uint32 delta_t)
{
	sync_step(delta_t, true, true);
	network_frame_count++;
	const uint32 frames_per_step = settings.get_frames_per_step() > 0 ? settings.get_frames_per_step() : 1;
	if(network_frame_count >= frames_per_step) {
		step_with_random_mode();
		network_frame_count = 0;
		if(env_t::server && socket_list_t::get_playing_clients() != last_announced_clients) {
			last_announced_clients = socket_list_t::get_playing_clients();
			nwc_nick_t::announce_departures(this);
			announce_server(1);
		}
	}
	sync_steps = steps * frames_per_step + network_frame_count;
	set_checklist_at(sync_steps, generate_checklist());
	if(network_world_digest_t::is_enabled()) {
		network_world_digest_t::record(this, sync_steps);
	}
	if(network_test_hooks_t::is_active()) {
		network_test_hooks_t::after_sync_step(this);
	}
}


bool karte_t::interactive(uint32 quit_month)
{
	finish_loop = false;
	network_frame_count = 0;
	// The sync step follows the step counter from the first frame on; a
	// server that starts on a world that has stepped already must not jump
	// past the sync steps it hands out before its first frame.
	const uint32 frames_per_step = settings.get_frames_per_step() > 0 ? settings.get_frames_per_step() : 1;
	sync_steps = env_t::server ? steps * frames_per_step : 0;
	sync_steps_barrier = sync_steps;

	reset_timer();
	if(env_t::server) {
		step_mode |= STEP_MODE_FIXED_RATE;
		reset_timer();
	}

	if(env_t::networkmode) {
		clear_checklists();
		network_world_digest_t::clear();
	}
	if(env_t::server) {
		announce_server(0);
		last_announced_clients = socket_list_t::get_playing_clients();
	}
	// The client's lag behind the server's schedule, in ms.
	sint32 ms_difference = 0;
	// When input was last handled; in fast forward it is handled after each
	// sleep, before each frame and otherwise every MAX_INPUT_WAIT ms, still
	// far more often than anyone types or clicks.
	uint32 now = dr_time();
	uint32 polled_at = now - MAX_INPUT_WAIT;

	// In fast forward a step runs before it is due, when it is due before
	// the next frame (or within FAST_FORWARD_AHEAD ms while no frame is
	// due) and after the step before. With an idle time of 0 or
	// 1 ms (fast forward at its fastest, where the control swings between
	// the two) the steps run on the clock's own readings, as fast as they
	// can: steps run ahead would count from clocks still to come, and the
	// loop would then sleep until the real clock caught up with them. The
	// test takes the idle time's mean at the last some eight wakes, in
	// sixteenths of a ms (a loop that never sleeps has none to spare):
	// where there is time to spare the control swings by several ms from
	// step to step, down to 1 ms as well, and a wake whose batch ended there
	// woke again a few ms later for the rest.
	uint32 idle_mean = 0;
	auto due = [this, &idle_mean](uint32 t) {
		if(step_due(t)) {
			return true;
		}
		if(step_mode != STEP_MODE_FAST_FORWARD || idle_mean <= 24) {
			return false;
		}
		uint32 frame;
		if(intr_fast_forward_frame_due(frame)) {
			// Up to the next frame: the steps after it run in its wake.
			return (sint32)(frame - next_step_time) > 0 && next_step_time - t <= FAST_FORWARD_AHEAD_MOST;
		}
		return step_due(t + FAST_FORWARD_AHEAD);
	};
	sleep_lateness_t lateness;
	// Whether the loop slept since it last looked at the input: a sleep is
	// at most MAX_INPUT_WAIT, and fast forward's wakes come about as far
	// apart, so each looks.
	bool woke = false;
	// A run that has reached its month (or was stopped) ends before it
	// looks at the input or sleeps.
	while(!finish_loop && current_month < quit_month) {
		if(step_mode == STEP_MODE_NORMAL) {
			last_interaction = dr_time();
		}
		if(eventmanager && (step_mode != STEP_MODE_FAST_FORWARD || woke || fast_forward_input_due(now, polled_at))) {
			polled_at = now;
			woke = false;
			eventmanager->check_events();
		}
		if(env_t::quit_kelvadore) {
			break;
		}

		if(env_t::networkmode) {
			process_network_commands(&ms_difference);
			now = dr_time();
		}
		else {
			interrupt_check("karte_t::interactive()");
			// One reading serves the pass unless it sleeps; the checks of
			// fast forward take it too.
			now = dr_time();
			if(!due(now)) {
				// Where input ends the sleep, the loop sleeps until the step
				// or the frame is due: each wake costs the kernel's switch and
				// finds the caches cold, and the wakes only to look at the
				// input were most of them. Where input is made by polling (a
				// held button's repeats, events waiting in the event layer,
				// drivers that cannot wake it) it looks every MAX_INPUT_WAIT.
				// A sleep shorter than that is taken as it was: the fastest
				// settings sleep a ms at a time.
				uint32 wait = idle_wait(now, next_step_time, false);
				bool input_wakes = false;
				if(wait == MAX_INPUT_WAIT && eventmanager && !event_polls_make_input() && dr_input_ends_sleep()) {
					input_wakes = true;
					wait = idle_wait(now, next_step_time, true);
				}
				if(wait > 0) {
					const uint32 before = now;
					if(input_wakes) {
						dr_input_sleep(wait);
					}
					else {
						dr_sleep(wait);
					}
					// The pass starts again, so that input that came while
					// the loop slept is handled before the frame or the step
					// that is due now.
					now = dr_time();
					// A sleep that input ended early says nothing of how late
					// sleeps wake.
					if(now - before >= wait) {
						lateness.note(wait, now - before);
					}
					idle_mean = idle_mean - idle_mean / 8 + idle_time * 2;
					woke = true;
					intr_set_pass_time(now);
					continue;
				}
			}
			intr_set_pass_time(now);
		}

		if(!due(now)) {
			continue;
		}
		if(step_mode & STEP_MODE_PAUSED) {
			sync_step(0, false, true);
			idle_time = 100;
		}
		else if(env_t::networkmode && !env_t::server && sync_steps >= sync_steps_barrier) {
			// A client may not run ahead of the server: it only redraws
			// until the next command raises the barrier.
			sync_step(0, false, true);
			next_step_time = now + fixed_frame_time;
		}
		else if(step_mode == STEP_MODE_FIXED_RATE) {
			const uint32 f = fixed_frame_time;
			if(env_t::server) {
				next_step_time += f;
			}
			else {
				if((sint32)(now - next_step_time) > 0) {
					ms_difference += (sint32)(now - next_step_time);
					next_step_time = now;
				}
				sint32 c = ms_difference;
				const sint32 lo = -2 * (sint32)f, hi = 8 * (sint32)f;
				c = c < lo ? lo : (c > hi ? hi : c);
				c /= 10;
				next_step_time += f - (uint32)c;
				ms_difference -= c;
			}
			fixed_rate_frame(f * (uint32)time_multiplier / 16);
			const uint32 frames_per_step = settings.get_frames_per_step() > 0 ? settings.get_frames_per_step() : 1;
			if(env_t::server) {
				send_step_or_check((sint64)now - (sint64)next_step_time, frames_per_step);
			}
		}
		else if(step_mode == STEP_MODE_FAST_FORWARD) {
			sync_step(100, true, false);
			// The frame list's pass took microseconds since the reading. A
			// step run ahead of its time counts from its due time, as late as
			// a sleep to it would have read the clock.
			set_random_mode(STEPPING_RANDOM);
			run_step(true, step_due(now) ? now : next_step_time + lateness.draw());
			clear_random_mode(STEPPING_RANDOM);
		}
		else {
			interrupt_check("karte_t::interactive()");
			step_with_random_mode();
			idle_time = (next_step_time + 7 * idle_time - now) / 8;
			interrupt_check("karte_t::interactive()");
		}
		if(env_t::server && env_t::server_announce && env_t::server_announce_interval > 0
			&& dr_time() - server_last_announce >= (uint32)env_t::server_announce_interval * 1000u) {
			announce_server(1);
		}
	}

	if(env_t::server) {
		announce_server(2);
	}

	if(current_month >= quit_month) {
		env_t::quit_kelvadore = true;
	}
	intr_enable();
	display_show_pointer(1);
	return finish_loop;
}


void karte_t::stop(bool quit)
{
	finish_loop = true;
	env_t::quit_kelvadore = quit;
}


namespace {

// A followed convoy keeps the view on its front vehicle, every drawn frame.
// Out of line: the frames of fast forward draw nothing, and their step then
// needs none of the registers this keeps.
__attribute__((noinline)) void follow_convoy(karte_t *world)
{
	viewport_t *view = world->get_viewport();
	const convoihandle_t cnv = view ? view->get_follow_convoi() : convoihandle_t();
	if(!cnv.is_bound() || cnv->get_vehicle_count() == 0 || cnv->front() == nullptr) {
		return;
	}
	const vehicle_t *v = cnv->front();
	const koord3d pos = v->get_pos();
	if(pos == koord3d::invalid || !world->is_within_limits(pos.get_2d())) {
		return;
	}
	// the view keeps the front vehicle where it is drawn, at the screen's middle
	const sint32 R = view->get_tile_size();
	int x = 0;
	int y = 0;
	v->get_screen_offset(x, y, (sint16)R);
	x -= (v->get_xoff() * -R) >> 6;
	y -= ((v->get_yoff() * -R) >> 6) + ((env_t::pak_tile_height_step * pos.z * R) >> 6);
	view->change_world_position(pos.get_2d(), (sint16)-x, (sint16)-y);
}

} // namespace


void karte_t::sync_step(uint32 delta_t, bool sync, bool display)
{
	set_random_mode(SYNC_STEPPING_RANDOM);
	if(sync) {
		if(delta_t > 10000) {
			dbg->error("karte_t::sync_step()", "delta_t too large: %li", (long)delta_t);
			delta_t = 10000;
		}
		ticks += delta_t;
		// Animations and smoke may not draw synchronised random numbers.
		set_random_mode(INTERACTIVE_RANDOM);
		sync_list_buildings.sync_step(delta_t);
		sync_list_clouds.sync_step(delta_t);
		clear_random_mode(INTERACTIVE_RANDOM);
		sync_list_main.sync_step(delta_t);
	}
	if(display) {
		follow_convoy(this);
		intr_refresh_display(false);
		update_frame_sleep_time();
	}
	clear_random_mode(SYNC_STEPPING_RANDOM);
}


void karte_t::reset_timer()
{
	const uint32 now = dr_time();
	mouse_rest_since = now;
	ambient_sound_wait = 13000;
	intr_set_last_time(now);

	if(env_t::networkmode && !(step_mode & STEP_MODE_PAUSED)) {
		step_mode = STEP_MODE_FIXED_RATE;
	}

	last_interaction = now;
	ticks_at_last_step = ticks;
	for(uint32 &m : step_marks) {
		m = steps;
	}

	if(step_mode & STEP_MODE_PAUSED) {
		intr_disable();
	}
	else if(step_mode == STEP_MODE_FAST_FORWARD) {
		next_step_time = now + 1;
		idle_time = 0;
		set_frame_time(100);
		time_multiplier = 16;
		intr_enable();
	}
	else if(step_mode == STEP_MODE_FIXED_RATE) {
		frame_ring_index = 0;
		uint32 fps = settings.get_frames_per_second();
		fps = fps < 5 ? 5 : (fps > 100 ? 100 : fps);
		fixed_frame_time = 1000 / fps;
		next_step_time = now + fixed_frame_time;
		set_frame_time(fixed_frame_time);
		intr_disable();
		// Every instance renews all seasonal images from the same point.
		season_tile_pos = 0;
		season_change_pending = 1;
		snowline_change_pending = 1;
	}
	else {
		for(uint32 &t : frame_end_times) {
			t = now;
		}
		frame_ring_index = 0;
		measured_step_rate = 60;
		set_frame_time(1000 / wished_fps());
		next_step_time = now + 3200 / (uint32)time_multiplier;
		intr_enable();
	}
	dbg->message("karte_t::reset_timer()", "called, mode=$%X", step_mode);
}


void karte_t::reset_interaction()
{
	last_interaction = dr_time();
}


void karte_t::update_frame_sleep_time()
{
	const uint32 fps = wished_fps();
	const uint32 now = dr_time();
	frame_end_times[frame_ring_index] = now;
	frame_ring_index = (uint8)((frame_ring_index + 1) % 32);
	const uint32 d = now - frame_end_times[frame_ring_index];
	if(d > 0) {
		measured_fps = 512000 / d;
	}
	else {
		measured_fps = 16 * fps;
		measured_step_rate = 60;
	}

	if(step_mode & STEP_MODE_PAUSED) {
		next_step_time = now + 1000 / fps;
		idle_time = 100;
		return;
	}
	if(step_mode == STEP_MODE_FIXED_RATE) {
		measured_step_rate = measured_fps / 16;
		return;
	}
	const sint16 raster = tile_raster_width;
	if(step_mode == STEP_MODE_FAST_FORWARD) {
		const uint32 target = 1000 / fps > 100 ? 1000 / fps : 100;
		if(get_frame_time() > target) {
			reduce_frame_time();
		}
		else {
			increase_frame_time();
		}
		env_t::simple_drawing = env_t::simple_drawing_fast_forward || env_t::simple_drawing_normal >= raster;
		return;
	}

	const uint32 before = step_marks[(steps + 31) % 32];
	const uint32 latest = step_marks[steps % 32];
	if(before > latest) {
		measured_step_rate = 320000 / (before - latest);
	}

	if(measured_fps > 17 * fps) {
		if(env_t::simple_drawing_normal > env_t::simple_drawing_default) {
			env_t::simple_drawing_normal--;
		}
	}
	else if(measured_fps < 8 * fps) {
		if(env_t::simple_drawing_normal < raster + 1) {
			env_t::simple_drawing_normal = (sint16)(raster + 1);
		}
	}
	else if(measured_fps < 15 * fps) {
		if(env_t::simple_drawing_normal <= raster * 3 / 2) {
			env_t::simple_drawing_normal++;
		}
	}
	else if(idle_time != 0 && env_t::simple_drawing_normal > env_t::simple_drawing_default) {
		env_t::simple_drawing_normal--;
	}
	env_t::simple_drawing = env_t::simple_drawing_normal >= raster;

	const uint32 s = now - last_interaction;
	if(s > 500) {
		set_frame_time(get_frame_time() + 1);
		if(s > 5000 && raster <= 31) {
			zoom_factor_up();
			view_dirty = true;
			last_interaction = now - 1000;
		}
	}
	else if(s > 100) {
		for(int i = 0; i < 4; i++) {
			increase_frame_time();
		}
	}
	else if(measured_fps > 17 * fps) {
		increase_frame_time();
	}
	else if(measured_fps < 16 * fps) {
		const uint32 ft = get_frame_time();
		if(16000 / ft >= 2 * measured_fps) {
			const uint32 per_second = measured_fps / 16 > 1 ? measured_fps / 16 : 1;
			set_frame_time(500 / per_second);
			next_step_time = now;
		}
		else if(measured_fps >= 8 * fps) {
			reduce_frame_time();
		}
		else {
			set_frame_time(ft - 1);
			next_step_time = now;
		}
	}
}


void karte_t::change_time_multiplier(sint32 delta)
{
	// It divides the step period, so it stays at least 1.
	const sint64 m = (sint64)time_multiplier + delta;
	time_multiplier = m < 1 ? 1 : (m > 0x7FFFFFFF / 16 ? 0x7FFFFFFF / 16 : (sint32)m);
	if(step_mode != STEP_MODE_NORMAL) {
		step_mode = STEP_MODE_NORMAL;
		reset_timer();
	}
}


void karte_t::set_pause(bool pause)
{
	if(is_paused() == pause) {
		return;
	}
	step_mode ^= STEP_MODE_PAUSED;
	if(pause) {
		intr_disable();
	}
	else {
		reset_timer();
	}
}


void karte_t::set_fast_forward(bool ff)
{
	if(env_t::networkmode) {
		return;
	}
	if(ff && step_mode == STEP_MODE_NORMAL) {
		step_mode = STEP_MODE_FAST_FORWARD;
		reset_timer();
	}
	else if(!ff && step_mode == STEP_MODE_FAST_FORWARD) {
		step_mode = STEP_MODE_NORMAL;
		reset_timer();
	}
}


// --- simulation step -----------------------------------------------------------

void karte_t::step()
{
	run_step(false, 0);
}


void karte_t::run_step(bool loop_clock_given, uint32 loop_clock)
{
	// Way objects that an image calculation found without a way go here, on
	// the main thread at the same step on every client.
	wayobj_t::remove_unfit();
	const uint32 now = loop_clock_given ? loop_clock : dr_time();
	const uint32 delta_t = ticks - ticks_at_last_step;

	const bool month_changed = ticks > ticks_at_next_month;
	if(month_changed) {
		const uint32 next = ticks_at_next_month + ticks_per_month;
		if(next < ticks_at_next_month) {
			dbg->warning("karte_t::step()", "Ticks were overflowing => reset");
			ticks %= ticks_per_month;
			ticks_at_next_month = ticks_at_next_month % ticks_per_month + ticks_per_month;
		}
		else {
			ticks_at_next_month = next;
		}
		new_month();
	}

	if(step_mode == STEP_MODE_NORMAL) {
		if(delta_t > 10000) {
			dbg->error("karte_t::step()", "delta_t (%li) out of bounds!", (long)delta_t);
			ticks_at_last_step = ticks;
			next_step_time = now + 10;
			return;
		}
		idle_time = 0;
		step_marks[steps % 32] = ticks;
		next_step_time = now + 3200 / (uint32)time_multiplier;
	}
	else if(step_mode == STEP_MODE_FAST_FORWARD) {
		// The step's clock reading unless a new month took time since; a
		// step the loop ran ahead of its time keeps its due time.
		uint32 t = now;
		if(month_changed || !loop_clock_given) {
			const uint32 read = month_changed ? dr_time() : now;
			intr_set_pass_time(read);
			if((sint32)(read - now) > 0) {
				t = read;
			}
		}
		step_marks[steps % 32] = t;
		uint32 r5 = measured_step_rate;
		const uint32 mark5 = step_marks[(steps + 27) % 32];
		if(t > mark5) {
			r5 = 1000 / (t - mark5);
		}
		const uint32 mark31 = step_marks[(steps + 1) % 32];
		if(t > mark31) {
			measured_step_rate = 320000 / (t - mark31);
		}
		const uint32 a = env_t::max_acceleration > 0 ? (uint32)env_t::max_acceleration : 0;
		if(r5 < a) {
			if(idle_time > 0) {
				idle_time--;
			}
		}
		else if(measured_step_rate > 8 * a && idle_time + 10 < get_frame_time()) {
			idle_time++;
		}
		if(idle_time + 10 >= get_frame_time()) {
			idle_time = get_frame_time() > 10 ? get_frame_time() - 10 : 0;
		}
		next_step_time = now + idle_time;
	}

	ticks_at_last_step = ticks;
	steps++;
	interrupt_check("karte_t::step()");

	// Most steps owe no pass: the test stays here, before any call.
	if(season_change_pending > 0 || snowline_change_pending > 0) {
		season_pass();
	}
	interrupt_check("karte_t::step()");

	// A convoy may delete itself in its step, so from the last to the first.
	for(uint32 i = convoy_list.get_count(); i-- > 0;) {
		if(i < convoy_list.get_count()) {
			convoy_list[i]->step();
		}
		if((i & 7) == 0) {
			interrupt_check("karte_t::step()");
		}
	}

	// Towns with nothing due are not called (see stadt_t::step_all).
	world_history_month[0][WORLD_CITIZENS] =
		stadt_t::step_all(city_list, delta_t, (uint32)settings.get_passenger_factor());

	// Factories between their events are not called (see step_all).
	fabrik_t::step_all(factory_list, delta_t);
	world_history_month[0][WORLD_FACTORIES] = factory_list.get_count();
	world_history_year[0][WORLD_FACTORIES] = factory_list.get_count();

	// The nets take the figures the factories just set. A world without
	// nets or source transformers has nothing to step in them.
	if(!powernet_t::powernet_list.empty()) {
		powernet_t::step_all(delta_t);
	}
	if(!pumpe_t::pumpe_list.empty()) {
		pumpe_t::step_all(delta_t);
	}
	senke_t::step_all(delta_t);

	// Most slots are empty: only those with a company are visited, in slot
	// order. A company's step may found or remove another, so the slots
	// after it are taken anew from the mask after each step.
	static_assert(MAX_PLAYER_COUNT <= 32, "a bit for each slot");
	for(uint32 slots = company_slots; slots != 0;) {
		const uint32 i = (uint32)__builtin_ctz(slots);
		company[i]->step();
		slots = company_slots & (~1u << i);
	}
	haltestelle_t::step_all();
	interrupt_check("karte_t::step()");

	if((steps & 7) == 0) {
		check_midi();
	}
	// The snowline follows the month's progress in steps of 2^12 ticks (of
	// one tick in the short months of the network tests): recalculated
	// only when that part, the month, the two snowline settings or what
	// the last recalculation left changed.
	snowline_made_t made{ ticks_per_month_bits >= 12 ? ticks >> 12 : ticks, month, ticks_per_month_bits,
		settings.get_climate_border(arctic_climate), settings.get_winter_snowline(), season, snowline };
	if(!(made == snowline_made)) {
		recalc_season_snowline(true);
		made.season = season;
		made.snowline = snowline;
		snowline_made = made;
	}
	if(scenario->is_scripted()) {
		scenario->step();
	}
}


// --- calendar ------------------------------------------------------------------

namespace {

// Sums a square up after the pass walked it, if its only ground holds
// nothing but trees of its height showing one season and static ground
// objects.
void sum_up_season_square(season_squares_t::square_t &known, const planquadrat_t &square, uint32 month)
{
	known.ground = nullptr;
	if(square.get_boden_count() != 1) {
		return;
	}
	const grund_t *gr = square.get_kartenboden();
	const sint8 z = gr->get_hoehe();
	const uint8 count = gr->obj_count();
	uint32 due = 0xFFFFFFFFu;
	uint8 tree_season = 0;
	uint8 trees = 0, ground_objects = 0, ways = 0, buildings = 0;
	bool ways_shown = false, ways_snowy = false;
	for(uint8 k = 0; k < count; k++) {
		const obj_t *o = gr->obj_bei(k);
		const season_kind_t kind = season_kind_of(o);
		if(kind == season_kind_t::moving) {
			continue;
		}
		if(o->get_pos().z != z) {
			return;
		}
		if(kind == season_kind_t::other) {
			// A settled building tile hiding its foundation: its check just
			// hid the foundation, and would only do so again until something
			// reports the square (a new tile, the foundation's image).
			if(o->get_typ() == obj_t::gebaeude && gr->get_typ() == grund_t::fundament && gr->get_image() == NO_IMAGE
					&& o->get_pos() == gr->get_pos() && static_cast<const gebaeude_t *>(o)->season_settled()) {
				buildings++;
				continue;
			}
			return;
		}
		if(kind == season_kind_t::inert) {
			continue;
		}
		if(kind == season_kind_t::ground_object) {
			ground_objects++;
			continue;
		}
		if(kind == season_kind_t::way) {
			// A way of plain land at its height: its check only follows the
			// snow (one without an image does nothing, until it has one).
			const weg_t *way = static_cast<const weg_t *>(o);
			if(gr->get_typ() != grund_t::boden) {
				return;
			}
			ways++;
			if(!way->get_desc() || way->get_image() == NO_IMAGE) {
				continue;
			}
			if(ways_shown && way->is_snow() != ways_snowy) {
				return;
			}
			ways_shown = true;
			ways_snowy = way->is_snow();
			continue;
		}
		const baum_t *tree = static_cast<const baum_t *>(o);
		if(trees > 0 && tree->get_season() != tree_season) {
			return;
		}
		tree_season = tree->get_season();
		trees++;
		// A tree keeps the world's month counter in 16 bits.
		const uint32 months = tree->months_to_sowing_or_dying((uint16)month);
		if(months == 0) {
			return;
		}
		if(month + months < due) {
			due = month + months;
		}
	}
	// A building's square holds nothing else the pass would check.
	if(buildings > 0 && (buildings > 1 || trees > 0 || ground_objects > 0)) {
		return;
	}
	known.sum_up(gr, due, trees, ground_objects, tree_season, z, ways, ways_shown, ways_snowy);
	known.building = buildings > 0;
}


// What sum_up_season_square makes of a square summed up with nothing but
// `count` trees of its height, after their checks, when nothing reported
// the square since (known.ground still gr) and it holds as many objects:
// they are those trees. False, with the summary left as it is, when that
// is not so or a tree is due now; the square is then summed up in full.
bool trees_sum_up_again(season_squares_t::square_t &known, const grund_t *gr, uint8 count, uint32 month)
{
	if(known.ground != gr || gr->obj_count() != count || gr->get_hoehe() != known.z) {
		return false;
	}
	// A tree keeps the world's month counter in 16 bits.
	const uint16 now = (uint16)month;
	uint32 due = 0xFFFFFFFFu;
	uint8 s = 0;
	for(uint8 k = 0; k < count; k++) {
		const obj_t *o = gr->obj_bei(k);
		if(o->get_typ() != obj_t::baum || o->get_pos().z != known.z) {
			return false;
		}
		const baum_t *tree = static_cast<const baum_t *>(o);
		const uint8 ts = tree->get_season();
		if(k > 0 && ts != s) {
			return false;
		}
		s = ts;
		const uint32 months = tree->months_to_sowing_or_dying(now);
		if(months == 0) {
			return false;
		}
		due = month + months < due ? month + months : due;
	}
	known.sum_up(gr, due, count, 0, s, known.z, 0, false, false);
	return true;
}


// The walk of a square nothing is known of, when its only ground holds
// nothing but trees of its height and none of them sows or dies now: each
// tree's check would only show season s, the one of that height and
// climate, so each shows it, and the square is summed up as the walk would
// leave it. False, with nothing done, for any other square.
bool quiet_trees_take_season(season_squares_t::square_t &known, grund_t *gr, uint32 month, uint8 s)
{
	// A tree keeps the world's month counter in 16 bits.
	const uint16 now = (uint16)month;
	const uint8 count = gr->obj_count();
	const sint8 z = gr->get_hoehe();
	uint32 due = 0xFFFFFFFFu;
	for(uint8 k = 0; k < count; k++) {
		const obj_t *o = gr->obj_bei(k);
		if(o->get_pos().z != z || o->get_typ() != obj_t::baum) {
			return false;
		}
		const uint32 months = static_cast<const baum_t *>(o)->months_to_sowing_or_dying(now);
		if(months == 0) {
			return false;
		}
		due = month + months < due ? month + months : due;
	}
	for(uint8 k = 0; k < count; k++) {
		static_cast<baum_t *>(gr->obj_bei(k))->show_season(s);
	}
	known.sum_up(gr, due, count, 0, count > 0 ? s : 0, z, 0, false, false);
	return true;
}

// The trees of gr following their block take season s as their own.
void give_trees_season(grund_t *gr, uint8 s)
{
	if(!gr) {
		return;
	}
	for(uint8 k = 0; k < gr->obj_count(); k++) {
		obj_t *o = gr->obj_bei(k);
		if(o->get_typ() == obj_t::baum) {
			static_cast<baum_t *>(o)->keep_season(s);
		}
	}
}

// Whether gr is a foundation that a building on it hides: the building's
// season check hides it again whatever image its renewal gives it.
bool foundation_hidden(const grund_t *gr)
{
	if(gr->get_typ() != grund_t::fundament) {
		return false;
	}
	for(uint8 k = 0; k < gr->obj_count(); k++) {
		const obj_t *o = gr->obj_bei(k);
		if(o->get_typ() == obj_t::gebaeude && static_cast<const gebaeude_t *>(o)->get_hide_ground() && o->get_pos() == gr->get_pos()) {
			return true;
		}
	}
	return false;
}

// Renews the image of a square's only ground for a new snowline, unless
// the pass made it before from what it would be made from now and the
// ground still shows it: the renewal would then set the same image.
[[gnu::always_inline]] inline void renew_ground_image(season_squares_t &table, season_squares_t::square_t &known, grund_t *gr, const planquadrat_t &square, sint8 water, sint16 snowline)
{
	if(known.image_ground == gr) {
		if(known.kind == season_squares_t::ground_water) {
			// Water's image does not follow the snowline.
			table.images_kept++;
			return;
		}
		if(known.kind == season_squares_t::ground_plain) {
			const sint8 z = gr->get_hoehe();
			const uint32 key = season_squares_t::image_key(z, gr->get_grund_hang(), square.get_climate(), water, z >= snowline);
			if(key == known.image_key && gr->get_image() == known.image) {
				table.images_kept++;
				return;
			}
			gr->calc_image_internal(true);
			known.image_key = key;
			known.image = gr->get_image();
			return;
		}
		// The walk's checks come next: a building hiding its foundation
		// takes away any image the renewal would give it.
		if(!foundation_hidden(gr)) {
			gr->calc_image_internal(true);
		}
		return;
	}
	gr->calc_image_internal(true);
	known.image_ground = gr;
	const grund_t::typ t = gr->get_typ();
	known.kind = t == grund_t::boden ? season_squares_t::ground_plain : t == grund_t::wasser ? season_squares_t::ground_water : season_squares_t::ground_other;
	if(known.kind == season_squares_t::ground_plain) {
		const sint8 z = gr->get_hoehe();
		known.image_key = season_squares_t::image_key(z, gr->get_grund_hang(), square.get_climate(), water, z >= snowline);
		known.image = gr->get_image();
	}
}

// Whether a square the pass just walked is passable from now on: its
// summary holds, its ground shows the image kept for it, and its trees
// show the season the block follows. Narrows the block's figures to it.
// With summed_following, the square was just summed up by the walk of its
// following trees: its only ground is the one summed up, at its height, no
// tree is due and those left show the season of the block's look, so only
// its image and ways are asked; with image_renewed too, the walk renewed
// its ground's image for the pass's snowline just before its trees'
// checks (which touch no ground), so that image holds as well.
template<bool summed_following = false>
[[gnu::always_inline]] inline bool fold_passable(season_squares_t::block_t &b, uint32 k, const season_squares_t::square_t &known, const planquadrat_t &square, sint8 water, uint32 now, bool image_renewed = false)
{
	const grund_t *gr = known.ground;
	if(summed_following ? known.image_ground != gr
			: !gr || known.image_ground != gr || now >= known.due || square.get_boden_count() != 1 || square.get_kartenboden() != gr || gr->get_hoehe() != known.z) {
		return false;
	}
	const uint8 cl = square.get_climate();
	sint16 lo = b.line_lo, hi = b.line_hi;
	if(known.kind == season_squares_t::ground_plain) {
		const uint32 key = known.image_key;
		if(!(summed_following && image_renewed)
				&& (gr->get_image() != known.image || season_squares_t::image_key(known.z, gr->get_grund_hang(), cl, water, season_squares_t::key_snowy(key)) != key)) {
			return false;
		}
		// The snowlines that give this image: at or below a snowy ground,
		// above one without snow.
		if(season_squares_t::key_snowy(key)) {
			hi = known.z < hi ? known.z : hi;
		}
		else {
			lo = known.z + 1 > lo ? (sint16)(known.z + 1) : lo;
		}
		if(lo > hi) {
			return false;
		}
	}
	else if(known.kind != season_squares_t::ground_water && !known.building) {
		// A settled building's foundation shows no image under any snowline:
		// its renewal is left out while the building hides it.
		return false;
	}
	if(known.ways_shown && cl != arctic_climate) {
		// The snowlines that leave the ways' snow as it is.
		if(known.ways_snowy) {
			hi = known.z < hi ? known.z : hi;
		}
		else {
			lo = known.z + 1 > lo ? (sint16)(known.z + 1) : lo;
		}
		if(lo > hi) {
			return false;
		}
	}
	else if(known.ways_shown && !known.ways_snowy) {
		// Ways of arctic land turn snowy at their next check.
		return false;
	}
	if(!summed_following && known.trees > 0 && b.look.tree_season(known.z, cl) != known.tree_season) {
		return false;
	}
	if(known.ground_objects > 0) {
		uint32 kinds = 0;
		for(uint8 t = 0; t < gr->obj_count(); t++) {
			const obj_t *o = gr->obj_bei(t);
			if(o->get_typ() == obj_t::groundobj) {
				const uint16 kind = static_cast<const groundobj_t *>(o)->get_kind();
				if(kind >= 32) {
					return false;
				}
				kinds |= 1u << kind;
			}
		}
		b.ground_kinds |= kinds;
		b.ground_squares |= 1u << k;
		if(cl != arctic_climate) {
			b.ground_lo = known.z < b.ground_lo ? known.z : b.ground_lo;
			b.ground_hi = known.z > b.ground_hi ? known.z : b.ground_hi;
		}
	}
	b.line_lo = lo;
	b.line_hi = hi;
	b.due = known.due < b.due ? known.due : b.due;
	return true;
}

} // namespace


namespace {

// Whether a following tree of the block takes another season with look
// and has a picture to mark in it.
bool followers_mark_view(const season_squares_t::block_t &blk, const planquadrat_t *plan, uint32 first, uint32 valid, const season_squares_t::look_t &look)
{
	// The first following tree that takes another season marks the view as
	// its show_season would; the others find it marked.
	season_squares_t &season_squares = season_squares_t::the_table();
	for(uint32 passable = ~blk.walk & valid; passable; passable &= passable - 1) {
		const uint32 idx = first + (uint32)__builtin_ctz(passable);
		const season_squares_t::square_t &known = season_squares[idx];
		if(known.trees == 0) {
			continue;
		}
		const uint8 cl = plan[idx].get_climate();
		const uint8 now = look.tree_season(known.z, cl);
		if(now == blk.look.tree_season(known.z, cl)) {
			continue;
		}
		const grund_t *gr = known.ground;
		for(uint8 t = 0; t < gr->obj_count(); t++) {
			const obj_t *o = gr->obj_bei(t);
			if(o->get_typ() == obj_t::baum && static_cast<const baum_t *>(o)->image_in_season(now) != NO_IMAGE) {
				return true;
			}
		}
	}
	return false;
}

// Which kinds of ground objects show another picture under one look than
// under another, as far as a chunk of the pass asked (most blocks ask for
// the same two looks and the same few kinds).
struct ground_pictures_memo_t
{
	groundobj_look_t from, to;
	uint32 asked = 0, differ = 0;
	bool made = false;
};

// Whether every ground object of the block's passable squares shows the
// same picture under look as under the block's.
bool ground_objects_keep_pictures(const season_squares_t::block_t &b, const groundobj_look_t &look, ground_pictures_memo_t &memo)
{
	const sint16 from = b.ground_look.line < look.line ? b.ground_look.line : look.line;
	const sint16 to = b.ground_look.line < look.line ? look.line : b.ground_look.line;
	// Heights in [from, to) are in snow under one line only.
	if(from != to && b.ground_lo <= b.ground_hi && b.ground_lo < to && b.ground_hi >= from) {
		return false;
	}
	if(!memo.made || !(memo.from == b.ground_look) || !(memo.to == look)) {
		memo.from = b.ground_look;
		memo.to = look;
		memo.asked = memo.differ = 0;
		memo.made = true;
	}
	const vector_tpl<const groundobj_desc_t *> &kinds = groundobj_t::groundobj_typen;
	for(uint32 unasked = b.ground_kinds & ~memo.asked; unasked; unasked &= unasked - 1) {
		const uint32 k = (uint32)__builtin_ctz(unasked);
		const groundobj_desc_t *desc = k < kinds.get_count() ? kinds[k] : nullptr;
		if(desc && (groundobj_column(desc, true, b.ground_look) != groundobj_column(desc, true, look) || groundobj_column(desc, false, b.ground_look) != groundobj_column(desc, false, look))) {
			memo.differ |= 1u << k;
		}
		memo.asked |= 1u << k;
	}
	return (b.ground_kinds & memo.differ) == 0;
}

// Kinds of ground objects that keep their pictures from one look to
// another, as the blocks asked so far found them.
struct held_pictures_t
{
	groundobj_look_t from, to;
	uint32 kinds = 0;
	// Heights in [line_from, line_to) are in snow under one of the two
	// looks only: a block holding ground objects there is asked itself.
	sint16 line_from = 0, line_to = 0;
	bool made = false;
};

} // namespace




[[gnu::always_inline]] inline void karte_t::season_walk_square(uint32 i, bool season_change, bool snowline_change, sint16 line, uint8 world_season, sint32 month_of_year)
{
	const bool objects_season_only = season_change && !snowline_change;
	season_squares_t &season_squares = season_squares_t::the_table();
	planquadrat_t &square = plan[i];
	season_squares_t::square_t &known = season_squares[i];
	grund_t *gr = square.get_boden_count() == 1 ? square.get_kartenboden() : nullptr;
	if(!gr) {
		square.check_season_snowline(season_change, snowline_change);
		sum_up_season_square(known, square, current_month);
	}
	else if(known.ground && known.ground == gr) {
		// The same steps as a full check of a square of one ground; the
		// trees are only walked when one of them can change.
		if(snowline_change) {
			renew_ground_image(season_squares, known, gr, square, water_hgts[i], line);
		}
		// A square of ground objects is checked in full, as before.
		const bool same = gr->get_hoehe() == known.z && gr->obj_count() == known.trees && known.ground_objects == 0 && known.ways == 0;
		const bool quiet = same && current_month < known.due;
		const uint8 tree_season = quiet && known.trees > 0 ? tree_season_in(known.z, square.get_climate(), line, world_season, month_of_year) : known.tree_season;
		if(quiet && tree_season == known.tree_season) {
			season_squares.left_be++;
		}
		else if(quiet) {
			// Only the season the trees show changes: each takes the new one
			// and marks its image as its check would, none sows or dies, and
			// the summary holds with that season.
			const uint8 count = known.trees;
			bool all_trees = true;
			for(uint8 k = 0; k < count && all_trees; k++) {
				all_trees = gr->obj_bei(k)->get_typ() == obj_t::baum;
			}
			if(all_trees) {
				for(uint8 k = 0; k < count; k++) {
					static_cast<baum_t *>(gr->obj_bei(k))->show_season(tree_season);
				}
				known.tree_season = tree_season;
			}
			else {
				gr->obj_liste().check_season(objects_season_only);
				sum_up_season_square(known, square, current_month);
			}
		}
		else if(same) {
			// Trees alone, one of them due: after their checks the summary
			// holds again with their new due months, unless the square was
			// reported meanwhile (a tree died or was sown onto it).
			const uint8 count = known.trees;
			gr->obj_liste().check_season(objects_season_only);
			if(!trees_sum_up_again(known, gr, count, current_month)) {
				sum_up_season_square(known, square, current_month);
			}
		}
		else {
			gr->obj_liste().check_season(objects_season_only);
			sum_up_season_square(known, square, current_month);
		}
	}
	else {
		// What check_season_snowline does for a square of one ground.
		if(snowline_change) {
			renew_ground_image(season_squares, known, gr, square, water_hgts[i], line);
		}
		if(quiet_trees_take_season(known, gr, current_month, tree_season_in(gr->get_hoehe(), square.get_climate(), snowline, season, month))) {
			season_squares.quiet_walks++;
		}
		else {
			gr->obj_liste().check_season(objects_season_only);
			sum_up_season_square(known, square, current_month);
		}
	}
}


// The pass's figures are single fields: packed into vector registers by the
// vectorizer, they went through the stack on every square and block.
[[gnu::optimize("no-tree-slp-vectorize")]] void karte_t::season_pass()
{
	const bool season_change = season_change_pending > 0;
	const bool snowline_change = snowline_change_pending > 0;
	if(!season_change && !snowline_change) {
		return;
	}
	const uint32 width = (uint32)cached_grid_size.x;
	const uint32 n = width * (uint32)cached_grid_size.y;
	season_squares_t &season_squares = season_squares_t::the_table();
	season_squares.prepare(this, width, (uint32)cached_grid_size.y, current_month);
	const uint32 chunk = n / 16 > 16384 ? n / 16 : 16384;
	const uint32 end = season_tile_pos + chunk < n ? season_tile_pos + chunk : n;
	// What the trees' and grounds' looks follow stays the same for the chunk.
	const sint16 line = snowline;
	const uint8 world_season = season;
	const sint32 month_of_year = month;
	const bool objects_season_only = season_change && !snowline_change;
	const auto finish = [&]() {
		season_tile_pos = end;
		if(season_tile_pos >= n) {
			if(season_change) {
				season_change_pending--;
			}
			if(snowline_change) {
				snowline_change_pending--;
			}
			season_tile_pos = 0;
		}
	};
	if(!season_squares.is_enabled()) {
		// Every square in full, to compare against.
		for(uint32 i = season_tile_pos; i < end; i++) {
			plan[i].check_season_snowline(season_change, snowline_change);
			if(((i + 1) & 1023) == 0) {
				interrupt_check("karte_t::season_pass()");
			}
		}
		finish();
		return;
	}
	const season_squares_t::look_t look{ line, world_season, (uint8)month_of_year };
	const bool wide_due_reads = season_squares_t::wide_due_reads();
	constexpr uint32 shift = season_squares_t::block_shift;

	// The animals standing in the chunk, in the pass's order: where the
	// pass passes over a square, it still gives the animals on it their
	// check. Gathered anew when the world moved in an interrupt.
	static std::vector<std::pair<uint32, obj_t *>> animals_here;
	// The next of them; behind the last, one at no square ends every search.
	const std::pair<uint32, obj_t *> *next_animal = nullptr;
	const auto gather_animals = [&](uint32 from) {
		animals_here.clear();
		// A coordinate off the map (negative ones too, taken unsigned) and a
		// square outside the chunk each fail an unsigned compare.
		// The map's width in a local of the gathering's own: the list's
		// growth would have it read anew for every animal.
		const uint32 map_width = width;
		const uint32 span = end - from;
		// The rows the chunk touches: most animals stand on other rows and
		// fail this first compare alone. An empty chunk has no rows.
		const uint32 map_height = (uint32)cached_grid_size.y;
		if(map_width > 0 && span > 0) {
			const uint32 first_row = from / map_width;
			const uint32 more_rows = (end - 1) / map_width - first_row;
			for(obj_t *animal : season_squares.get_animals()) {
				// The row alone first: the column is read only for an
				// animal on the chunk's rows.
				const koord3d &p = animal->get_pos();
				const uint32 y = (uint16)p.y;
				if(y - first_row > more_rows) {
					continue;
				}
				const uint32 x = (uint16)p.x;
				const uint32 idx = x + y * map_width;
				if(x < map_width && y < map_height && idx - from < span) {
					animals_here.emplace_back(idx, animal);
				}
			}
		}
		std::sort(animals_here.begin(), animals_here.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
		animals_here.emplace_back(0xFFFFFFFFu, nullptr);
		next_animal = animals_here.data();
	};
	gather_animals(season_tile_pos);
	// A passed-over square still gives the season to an animal standing on
	// it (not one that walked on meanwhile).
	const auto animal_takes_season = [&](uint32 idx, obj_t *animal) {
		const planquadrat_t &square = plan[idx];
		if(!animal->get_flag(obj_t::not_on_map) && square.get_boden_count() == 1 && square.get_kartenboden()->obj_ist_da(animal)) {
			animal->check_season(objects_season_only);
		}
	};
	// What the ground objects' pictures follow, read again after every
	// interrupt (which may step the world).
	groundobj_look_t ground_look = groundobj_look_now();
	ground_pictures_memo_t pictures_memo;
	// Kinds of ground objects that keep their pictures from one look to
	// another (as the last blocks asked found them).
	held_pictures_t held;
	// Whether the world's look is still the pass's (only an interrupt, which
	// may step the world, can change it).
	bool world_look_holds = true;
	// Squares passed over, counted in a register and added to the table's
	// count at the end.
	uint64 passed = 0;
	const auto check_interrupt = [&](uint32 next) {
		const uint32 ticks_before = ticks;
		interrupt_check("karte_t::season_pass()");
		// The looks follow the clock: a check that ran no step (the clock
		// stood) leaves them, and the animals, where they were.
		if(ticks != ticks_before) {
			gather_animals(next);
			ground_look = groundobj_look_now();
			world_look_holds = snowline == look.line && season == look.world_season && month == look.month;
		}
	};

	// The walk of a due square of nothing but trees that follow their block
	// (marked with mark_following): the same checks in the same order as
	// season_walk_square, without giving the trees that neither sow nor die
	// their season and back. True when the square is summed up with its
	// trees following still (own_left: some may show a season of their
	// own); else they show their own season, as after season_walk_square.
	const auto walk_following = [&](uint32 idx, season_squares_t::square_t &known, const season_squares_t::look_t &before, bool &own_left) __attribute__((always_inline)) {
		planquadrat_t &square = plan[idx];
		grund_t *gr = square.get_kartenboden();
		const uint8 cl = square.get_climate();
		const uint8 count = known.trees;
		const uint8 shown = before.tree_season(known.z, cl);
		// Their checks give the trees the season of the world's look now.
		if(!world_look_holds || square.get_boden_count() != 1 || known.ground != gr || gr->obj_count() != count || gr->get_hoehe() != known.z
				|| current_month < known.due) {
			// As mark_passable leaves them.
			give_trees_season(gr, shown);
			season_walk_square(idx, season_change, snowline_change, line, world_season, month_of_year);
			return false;
		}
		if(snowline_change) {
			renew_ground_image(season_squares, known, gr, square, water_hgts[idx], line);
		}
		const uint8 after = look.tree_season(known.z, cl);
		const objlist_t::following_walk_t walk = gr->obj_liste().check_season_following(objects_season_only, shown, after, current_month);
		season_squares.walked_following++;
		// Nothing came onto the square (trees that died reported it): those
		// left are trees summed up, showing the season they follow.
		if(walk.due > current_month && walk.gone <= count && gr->obj_count() == count - walk.gone && (known.ground == gr || walk.gone > 0)) {
			const uint8 left = (uint8)(count - walk.gone);
			known.sum_up(gr, walk.due, left, 0, left > 0 ? after : 0, known.z, 0, false, false);
			own_left = walk.own;
			return true;
		}
		give_trees_season(gr, after);
		sum_up_season_square(known, square, current_month);
		return false;
	};

	// The whole path of a block that needs more than the new look (a tree
	// due, a square to walk, a snowline outside its images' lines, ground
	// objects renewing their pictures): out of line, so that the quiet
	// blocks' loop keeps its figures in registers and goes on across such
	// blocks up to the next interrupt check instead of starting anew after
	// each.
	const auto whole_block = [&](uint32 b, uint32 first, uint32 last) __attribute__((always_inline)) {
		season_squares_t::block_t &blk = season_squares.block(b);
		const uint32 len = last - first;
		const uint32 valid = len == season_squares_t::block_size ? ~0u : (1u << len) - 1;
		// A passable square whose tree is due, or whose kept image is of the
		// other side of the new snowline, is walked; the figures are made
		// anew from the others.
		const bool line_left = snowline_change && (line < blk.line_lo || line > blk.line_hi);
		// Due squares of nothing but trees, walked below while their trees
		// follow the block.
		uint32 following = 0;
		if(current_month >= blk.due && !line_left) {
			// Only trees came due: the snowlines still hold for every square.
			const uint32 *dues = season_squares.block_dues(b);
			uint32 due_now = 0, due = 0xFFFFFFFFu;
			if(wide_due_reads) {
				const uint64 months = season_squares_t::block_due_months_wide(dues, current_month);
				due_now = (uint32)months;
				due = (uint32)(months >> 32);
			}
			else {
				season_squares_t::block_due_months(dues, current_month, due_now, due);
			}
			for(; due_now; due_now &= due_now - 1) {
				const uint32 k = (uint32)__builtin_ctz(due_now);
				const uint32 idx = first + k;
				grund_t *gr = plan[idx].get_kartenboden();
				const season_squares_t::square_t &known = season_squares[idx];
				if(known.trees > 0 && known.ground_objects == 0 && known.ways == 0 && gr->obj_count() == known.trees && !(blk.walk >> k & 1)) {
					season_squares.mark_following(idx);
					following |= 1u << k;
				}
				else {
					season_squares.mark_passable(idx, gr, plan[idx].get_climate());
				}
			}
			blk.due = due;
		}
		else if(line_left) {
			uint32 due = 0xFFFFFFFFu;
			sint16 lo = -32768, hi = 32767;
			for(uint32 passable = ~blk.walk & valid; passable; passable &= passable - 1) {
				const uint32 k = (uint32)__builtin_ctz(passable);
				const season_squares_t::square_t &known = season_squares[first + k];
				const bool plain = known.kind == season_squares_t::ground_plain;
				const sint16 z = season_squares_t::key_height(known.image_key);
				bool snowy = season_squares_t::key_snowy(known.image_key);
				// Ways are walked: a snowline may have crossed them.
				if(current_month >= known.due || known.ways > 0) {
					season_squares.mark(first + k);
					continue;
				}
				// A passable square the snowline crossed only needs its ground's
				// image: its trees follow the block and its ground objects the
				// block's look, so a walk would change nothing else.
				if(snowline_change && plain && snowy != (z >= line)) {
					if(!season_squares.renew_passable_image(first + k, plan[first + k], water_hgts[first + k], line)) {
						continue;
					}
					snowy = !snowy;
				}
				due = known.due < due ? known.due : due;
				if(plain && snowy) {
					hi = z < hi ? z : hi;
				}
				else if(plain) {
					lo = z + 1 > lo ? (sint16)(z + 1) : lo;
				}
			}
			blk.due = due;
			blk.line_lo = lo;
			blk.line_hi = hi;
		}
		// The ground objects of passable squares keep their pictures when
		// every kind of theirs shows the same in and out of snow, and none of
		// them comes into or out of snow; else they renew them.
		const bool pictures_held = held.made && (blk.ground_kinds & ~held.kinds) == 0 && held.from == blk.ground_look && held.to == ground_look
			&& (held.line_from == held.line_to || blk.ground_lo > blk.ground_hi || blk.ground_lo >= held.line_to || blk.ground_hi < held.line_from);
		if(blk.ground_kinds && !pictures_held && !(blk.ground_look == ground_look) && !ground_objects_keep_pictures(blk, ground_look, pictures_memo)) {
			// Their checks would only renew their pictures: each renews its
			// own in place and the squares stay passable (their trees follow
			// the block, and their grounds' images and ways hold for the
			// line). An animal on such a square is checked below, as on any
			// square passed over.
			for(uint32 holding = blk.ground_squares & ~blk.walk & valid; holding; holding &= holding - 1) {
				grund_t *gr = plan[first + (uint32)__builtin_ctz(holding)].get_kartenboden();
				for(uint8 t = 0; t < gr->obj_count(); t++) {
					obj_t *o = gr->obj_bei(t);
					if(!o->is_moving() && o->get_typ() == obj_t::groundobj) {
						groundobj_renew_image(*o);
					}
				}
				season_squares.ground_renewals++;
			}
		}
		blk.ground_look = ground_look;
		// The passable squares' trees take the new season here, before the
		// walks: a walk that reports a square ahead (its bit set, so it is
		// walked in turn) gives its trees the new season, which they would
		// take anyway; only a redraw mark could differ, and the block's
		// followers mark the view first.
		// The look the following due squares' trees showed before the pass.
		const season_squares_t::look_t before = blk.look;
		if(!(blk.look == look)) {
			if(!is_view_dirty() && followers_mark_view(blk, plan, first, valid, look)) {
				set_dirty();
			}
			blk.look = look;
		}
		// The squares whose bit is set, in their order; a bit a walk sets
		// ahead is walked too, as the square would be.
		uint32 walked = 0, walked_count = 0, behind = 0;
		while(const uint32 ahead = blk.walk & valid & ~behind) {
			const uint32 k = (uint32)__builtin_ctz(ahead);
			const uint32 idx = first + k;
			season_squares_t::square_t &known = season_squares[idx];
			// Whether the square's trees still follow the block after its walk,
			// and whether some of them may show a season of their own.
			bool still_following = false, own_left = true;
			if(following >> k & 1) {
				still_following = walk_following(idx, known, before, own_left);
			}
			else {
				season_walk_square(idx, season_change, snowline_change, line, world_season, month_of_year);
			}
			walked |= 1u << k;
			walked_count++;
			if(!(still_following ? fold_passable<true>(blk, k, known, plan[idx], water_hgts[idx], current_month, snowline_change)
					: fold_passable(blk, k, known, plan[idx], water_hgts[idx], current_month))) {
				if(still_following) {
					// They take the season they follow as their own, as their
					// checks gave it.
					give_trees_season(plan[idx].get_kartenboden(), look.tree_season(known.z, plan[idx].get_climate()));
				}
			}
			else {
				// The walk of following trees leaves them following, unless
				// some may show a season of their own.
				if(own_left) {
					grund_t *gr = plan[idx].get_kartenboden();
					const uint8 count = gr->obj_count();
					if(count == known.trees) {
						// The summary counted nothing but trees.
						for(uint8 t = 0; t < count; t++) {
							static_cast<baum_t *>(gr->obj_bei(t))->follow_block();
						}
					}
					else {
						// Animals are not in the summary: each object's kind is asked.
						for(uint8 t = 0; t < count; t++) {
							obj_t *o = gr->obj_bei(t);
							if(o->get_typ() == obj_t::baum) {
								static_cast<baum_t *>(o)->follow_block();
							}
						}
					}
				}
				blk.walk &= ~(1u << k);
				season_squares.set_due(idx, known.due);
			}
			// The square and those before it (2 << 31 is 0 in 32 bits).
			behind = (2u << k) - 1;
		}
		passed += len - walked_count;
		for(; next_animal->first < last; next_animal++) {
			const uint32 idx = next_animal->first;
			if(idx < first || (walked >> (idx - first) & 1)) {
				continue;
			}
			animal_takes_season(idx, next_animal->second);
		}
	};

	uint32 i = season_tile_pos;
	while(i < end) {
		const uint32 b = i >> shift;
		const uint32 first = b << shift;
		const uint32 last = first + season_squares_t::block_size < n ? first + season_squares_t::block_size : n;
		if(i != first || last > end) {
			// A block the chunk cuts: its squares are walked one by one and
			// none stays passable.
			season_squares.mark(i);
			season_walk_square(i, season_change, snowline_change, line, world_season, month_of_year);
			i++;
			for(; next_animal->first < i; next_animal++) {
			}
			if((i & 1023) == 0) {
				check_interrupt(i);
			}
			continue;
		}
		if(last - first < season_squares_t::block_size) {
			// The map's last block, short of a whole one.
			whole_block(b, first, last);
			i = last;
			if((i & 1023) == 0) {
				check_interrupt(i);
			}
			continue;
		}
		// The whole blocks up to the next interrupt check, the first at i.
		// A block that needs nothing but the new look (no square to walk,
		// none due, the line within its kept images' lines and its ground
		// objects showing the same pictures under the new look) takes it
		// here; any other takes its whole path, and the loop goes on after it.
		const uint32 stop = (i | 1023) + 1 < end ? (i | 1023) + 1 : end;
		const uint32 now = current_month;
		const groundobj_look_t objects_look = ground_look;
		// What the blocks asked before found holds only for this look.
		if(held.made && !(held.to == objects_look)) {
			held.made = false;
		}
		season_squares_t::block_t *blocks = &season_squares.block(0);
		bool view_dirty = is_view_dirty();
		// What the blocks asked before found, in locals (the stores into
		// the blocks would have it read again from memory every block).
		uint32 held_kinds = held.made ? held.kinds : 0;
		groundobj_look_t held_from = held.from;
		sint16 held_line_from = held.line_from, held_line_to = held.line_to;
		// The held look's snow band as two bounds: a block's ground objects
		// stay out of it when their heights lie all under the first or all
		// at or above the second (with no band, both above every height).
		// A block without such heights holds them at 127 and -128, under
		// the band of any snowline above -128; a block the bounds refuse
		// goes on to the tests in full below.
		const auto band_bound = [](sint16 from, sint16 to, sint16 bound) { return from == to ? (sint16)SHRT_MAX : bound; };
		sint16 band_lo = band_bound(held_line_from, held_line_to, held_line_from);
		sint16 band_hi = band_bound(held_line_from, held_line_to, held_line_to);
		const uint32 q_first = i >> shift, q_stop = stop >> shift;
		season_squares_t::block_t *qp = blocks + q_first;
		season_squares_t::block_t *q_end = blocks + q_stop;
		// The first square of the quiet blocks whose animals have not yet
		// taken the season.
		uint32 quiet_from = i;
		// The quiet blocks from quiet_from up to square j are passed over:
		// their animals take the season, in the pass's order.
		const auto quiet_until = [&](uint32 j) __attribute__((always_inline)) {
			passed += j - quiet_from;
			for(; next_animal->first < j; next_animal++) {
				const uint32 idx = next_animal->first;
				if(idx < quiet_from) {
					continue;
				}
				animal_takes_season(idx, next_animal->second);
			}
		};
		for(; qp < q_end; qp++) {
			if(view_dirty) {
				// The common case in a loop of its own, in which nothing it
				// reads changes: a block with nothing to walk or due, the
				// line within its images' lines, and ground objects whose
				// kinds the blocks before asked (or none, or already shown
				// under this look) takes the new looks. Under a marked view
				// the looks are not compared. Any other block goes on below.
				// Its figures are copied into locals of the loop's own (the
				// looks as words), which stay in registers, and it is made
				// for each of four cases, so that a pass without a new
				// snowline tests no lines and, without a held snow band (no
				// height lies between the held look's two lines), no heights.
				const auto quiet_blocks = [&](auto with_line, auto with_band) __attribute__((always_inline)) {
					uint64 objects_word, held_word;
					uint32 look_word;
					memcpy(&objects_word, static_cast<const void *>(&objects_look), sizeof(objects_word));
					memcpy(&held_word, static_cast<const void *>(&held_from), sizeof(held_word));
					memcpy(&look_word, static_cast<const void *>(&look), sizeof(look_word));
					const uint32 unheld = ~held_kinds, month_now = now;
					const sint16 new_line = line, below_band = band_lo, above_band = band_hi;
					season_squares_t::block_t *p = qp;
					season_squares_t::block_t *const stretch_end = q_end;
					for(; p < stretch_end; p++) {
						const uint32 kinds = p->ground_kinds;
						uint64 shown;
						memcpy(&shown, static_cast<const void *>(&p->ground_look), sizeof(shown));
						if(p->walk || month_now >= p->due || (decltype(with_line)::value && (new_line < p->line_lo || new_line > p->line_hi))
								|| (kinds && !((kinds & unheld) == 0 && held_word == shown && (!decltype(with_band)::value || p->ground_hi < below_band || p->ground_lo >= above_band))
									&& shown != objects_word)) {
							break;
						}
						memcpy(static_cast<void *>(&p->ground_look), &objects_word, sizeof(objects_word));
						memcpy(static_cast<void *>(&p->look), &look_word, sizeof(look_word));
					}
					qp = p;
				};
				if(held_line_from != held_line_to) {
					if(snowline_change) {
						quiet_blocks(std::true_type(), std::true_type());
					}
					else {
						quiet_blocks(std::false_type(), std::true_type());
					}
				}
				else if(snowline_change) {
					quiet_blocks(std::true_type(), std::false_type());
				}
				else {
					quiet_blocks(std::false_type(), std::false_type());
				}
				if(qp == q_end) {
					break;
				}
			}
			season_squares_t::block_t &q = *qp;
			bool quiet = !q.walk && now < q.due && !(snowline_change && (line < q.line_lo || line > q.line_hi));
			// Most blocks of a run come from one look and hold the same few
			// kinds: what the blocks asked before found of their kinds holds
			// for them, when none of their ground objects comes into or out
			// of snow. That is asked first, as it is the common case. (No
			// kinds are held while nothing is made.)
			const uint32 kinds = q.ground_kinds;
			if(quiet && kinds && !((kinds & ~held_kinds) == 0 && held_from == q.ground_look
					&& (held_line_from == held_line_to || q.ground_lo > q.ground_hi || q.ground_lo >= held_line_to || q.ground_hi < held_line_from))
				&& !(q.ground_look == objects_look)) {
				if(!ground_objects_keep_pictures(q, objects_look, pictures_memo)) {
					quiet = false;
				}
				else {
					if(!(held.made && held.from == q.ground_look)) {
						held.from = q.ground_look;
						held.to = objects_look;
						held.kinds = 0;
						held.line_from = q.ground_look.line < objects_look.line ? q.ground_look.line : objects_look.line;
						held.line_to = q.ground_look.line < objects_look.line ? objects_look.line : q.ground_look.line;
						held.made = true;
					}
					held.kinds |= kinds;
					held_kinds = held.kinds;
					held_from = held.from;
					held_line_from = held.line_from;
					held_line_to = held.line_to;
					band_lo = band_bound(held_line_from, held_line_to, held_line_from);
					band_hi = band_bound(held_line_from, held_line_to, held_line_to);
				}
			}
			if(quiet) {
				q.ground_look = objects_look;
				// A clean view is marked by the first follower that shows
				// another picture; once marked, nothing is looked up (nor
				// the looks compared).
				if(!view_dirty && !(q.look == look) && !is_view_dirty() && followers_mark_view(q, plan, (uint32)(qp - blocks) << shift, ~0u, look)) {
					set_dirty();
				}
				q.look = look;
				continue;
			}
			// The quiet blocks before it give their animals the season first,
			// as the pass comes to their squares before this block's.
			const uint32 j = (uint32)(qp - blocks) << shift;
			quiet_until(j);
			whole_block(j >> shift, j, j + season_squares_t::block_size);
			quiet_from = j + season_squares_t::block_size;
			// The walks may have marked the view.
			view_dirty = is_view_dirty();
			blocks = &season_squares.block(0);
			qp = blocks + (j >> shift);
			q_end = blocks + q_stop;
		}
		const uint32 j = q_stop << shift;
		quiet_until(j);
		i = j;
		if((i & 1023) == 0) {
			check_interrupt(i);
		}
	}
	season_squares.passed_over += passed;
	finish();
}




void karte_t::recalc_season_snowline(bool set_pending)
{
	const sint32 m0 = mfactor[month % 12];
	const sint32 m1 = mfactor[(month + 1) % 12];
	// The settings keep months at 2^16 ticks or more; the shorter months of
	// the network tests interpolate on the whole tick count.
	const bool long_month = ticks_per_month_bits >= 12;
	const uint32 in_month = (uint32)(ticks & (ticks_per_month - 1));
	const sint32 part = (sint32)(long_month ? in_month >> 12 : in_month);
	const sint32 f = m0 + ((part * (m1 - m0)) >> (long_month ? ticks_per_month_bits - 12 : ticks_per_month_bits));

	const uint8 new_season = month_to_season[month % 12];
	if(new_season != season) {
		season = new_season;
		if(set_pending) {
			season_change_pending++;
		}
	}

	const sint32 summer = settings.get_climate_border(arctic_climate);
	const sint32 winter = settings.get_winter_snowline();
	const sint16 new_snowline = (sint16)(summer + 1 - ((summer + 1 - winter) * f) / 100);
	if(new_snowline != snowline) {
		snowline = new_snowline;
		if(set_pending) {
			snowline_change_pending++;
		}
	}
}


void karte_t::new_month()
{
	update_history();
	last_month_citizens = world_history_month[0][WORLD_CITIZENS];
	for(int row = MAX_WORLD_HISTORY_MONTHS - 1; row > 0; row--) {
		for(int col = 0; col < MAX_WORLD_COST; col++) {
			world_history_month[row][col] = world_history_month[row - 1][col];
		}
	}

	current_month++;
	month++;
	bool locality_changed = false;
	if(month > 11) {
		month = 0;
		const uint32 before = koord::locality_factor;
		koord::locality_factor = (uint32)settings.get_locality_factor((sint16)(year + 1));
		locality_changed = before != koord::locality_factor;
	}
	dbg->message("karte_t::new_month()", "Month (%d/%d) has started", month + 1, (int)(current_month / 12));
	interrupt_check("karte_t::new_month()");

	for(weg_t *way : weg_t::get_alle_wege()) {
		way->new_month();
	}
	window_services().minimap_new_month();
	interrupt_check("karte_t::new_month()");

	// A convoy without vehicles removes itself here, and may leave the list.
	for(uint32 i = convoy_list.get_count(); i-- > 0;) {
		if(i < convoy_list.get_count()) {
			convoy_list[i]->new_month();
		}
	}
	interrupt_check("karte_t::new_month()");

	for(fabrik_t *fab : factory_list) {
		fab->new_month();
	}
	interrupt_check("karte_t::new_month()");

	// The cities' weights follow their current size.
	vector_tpl<stadt_t *> cities;
	for(stadt_t *city : city_list) {
		cities.append(city);
	}
	city_list.clear();
	for(stadt_t *city : cities) {
		const sint32 size = city->get_inhabitants();
		city_list.append(city, size > 0 ? (uint32)size : 0);
	}
	for(stadt_t *city : city_list) {
		city->new_month(locality_changed);
	}
	interrupt_check("karte_t::new_month()");

	for(uint8 nr = 0; nr < MAX_PLAYER_COUNT; nr++) {
		// A bankrupt company leaves at the turn of the year; any company
		// whose month finds it unable to go on leaves at once.
		if(nr >= 2 && month == 0 && !settings.is_freeplay() && company[nr] && company[nr]->get_finance()->is_bancrupted()) {
			remove_player(nr);
		}
		if(company[nr] && !company[nr]->new_month()) {
			remove_player(nr);
		}
	}
	interrupt_check("karte_t::new_month()");

	for(halthandle_t halt : haltestelle_t::get_alle_haltestellen()) {
		halt->new_month();
		interrupt_check("karte_t::new_month()");
	}
	interrupt_check("karte_t::new_month()");

	if(month == 0) {
		new_year();
		interrupt_check("karte_t::new_month()");
	}

	way_builder_t::new_month();
	interrupt_check("karte_t::new_month()");
	recalc_average_speed();
	interrupt_check("karte_t::new_month()");
	// ways and buildings of the new month appear in the toolbars
	tool_t::update_toolbars();
	scenario->new_month();

	if(!env_t::networkmode && env_t::autosave > 0 && month % env_t::autosave == 0) {
		save(autosave_name(month).c_str(), loadsave_t::autosave_mode, env_t::savegame_version_str, true);
	}
}


std::string karte_t::autosave_name(sint32 m)
{
	char name[32];
	snprintf(name, sizeof(name), "save/autosave%02i.sve", (int)(m % 12 + 1));
	return name;
}


void karte_t::new_year()
{
	year = (sint32)(current_month / 12);
	for(int row = MAX_WORLD_HISTORY_YEARS - 1; row > 0; row--) {
		for(int col = 0; col < MAX_WORLD_COST; col++) {
			world_history_year[row][col] = world_history_year[row - 1][col];
		}
	}
	dbg->message("karte_t::new_year()", "speedbonus for %d %i, %i, %i, %i, %i, %i, %i, %i", (int)year,
		average_speed[0], average_speed[1], average_speed[2], average_speed[3],
		average_speed[4], average_speed[5], average_speed[6], average_speed[7]);

	cbuffer_t text;
	text.printf(translator::translate("Year %i has started."), (int)year);
	const image_id img = skinverwaltung_t::neujahrsymbol ? skinverwaltung_t::neujahrsymbol->get_image_id(0) : NO_IMAGE;
	msg->add_message(text.get_str(), koord::invalid, message_t::news_general, (uint32)specialcolormap_all_day[240], img);

	for(convoihandle_t cnv : convoy_list) {
		cnv->new_year();
	}
	for(player_t *player : company) {
		if(player) {
			player->new_year();
		}
	}
	scenario->new_year();
}


void karte_t::update_history()
{
	world_history_year[0][WORLD_CONVOIS] = world_history_month[0][WORLD_CONVOIS] = convoy_list.get_count();
	world_history_year[0][WORLD_FACTORIES] = world_history_month[0][WORLD_FACTORIES] = factory_list.get_count();
	world_history_year[0][WORLD_TOWNS] = world_history_month[0][WORLD_TOWNS] = city_list.get_count();

	sint64 citizens_m = 0, citizens_y = 0;
	sint64 pas_trans_m = 0, pas_gen_m = 1, pas_trans_y = 0, pas_gen_y = 1;
	sint64 mail_trans_m = 0, mail_gen_m = 1, mail_trans_y = 0, mail_gen_y = 1;
	sint64 goods_in_m = 0, goods_need_m = 1, goods_in_y = 0, goods_need_y = 1;
	for(const stadt_t *c : city_list) {
		citizens_m += c->get_current_month_value(stadt_t::HIST_CITIZENS);
		citizens_y += c->get_current_year_value(stadt_t::HIST_CITIZENS);
		pas_trans_m += c->get_current_month_value(stadt_t::HIST_PAS_TRANSPORTED);
		pas_gen_m += c->get_current_month_value(stadt_t::HIST_PAS_GENERATED);
		pas_trans_y += c->get_current_year_value(stadt_t::HIST_PAS_TRANSPORTED);
		pas_gen_y += c->get_current_year_value(stadt_t::HIST_PAS_GENERATED);
		mail_trans_m += c->get_current_month_value(stadt_t::HIST_MAIL_TRANSPORTED);
		mail_gen_m += c->get_current_month_value(stadt_t::HIST_MAIL_GENERATED);
		mail_trans_y += c->get_current_year_value(stadt_t::HIST_MAIL_TRANSPORTED);
		mail_gen_y += c->get_current_year_value(stadt_t::HIST_MAIL_GENERATED);
		goods_in_m += c->get_current_month_value(stadt_t::HIST_GOODS_RECEIVED);
		goods_need_m += c->get_current_month_value(stadt_t::HIST_GOODS_NEEDED);
		goods_in_y += c->get_current_year_value(stadt_t::HIST_GOODS_RECEIVED);
		goods_need_y += c->get_current_year_value(stadt_t::HIST_GOODS_NEEDED);
	}

	world_history_month[0][WORLD_CITIZENS] = citizens_m;
	world_history_year[0][WORLD_CITIZENS] = citizens_y;
	world_history_month[0][WORLD_GROWTH] = citizens_m - last_month_citizens;
	const sint64 last_year = world_history_year[1][WORLD_CITIZENS];
	world_history_year[0][WORLD_GROWTH] = last_year != 0 ? citizens_y - last_year : 0;

	world_history_month[0][WORLD_PAS_RATIO] = 10000 * pas_trans_m / pas_gen_m;
	world_history_month[0][WORLD_PAS_GENERATED] = pas_gen_m - 1;
	world_history_month[0][WORLD_MAIL_RATIO] = 10000 * mail_trans_m / mail_gen_m;
	world_history_month[0][WORLD_MAIL_GENERATED] = mail_gen_m - 1;
	world_history_month[0][WORLD_GOODS_RATIO] = 10000 * goods_in_m / goods_need_m;

	world_history_year[0][WORLD_PAS_RATIO] = 10000 * pas_trans_y / pas_gen_y;
	world_history_year[0][WORLD_PAS_GENERATED] = pas_gen_y - 1;
	world_history_year[0][WORLD_MAIL_RATIO] = 10000 * mail_trans_y / mail_gen_y;
	world_history_year[0][WORLD_MAIL_GENERATED] = mail_gen_y - 1;
	world_history_year[0][WORLD_GOODS_RATIO] = 10000 * goods_in_y / goods_need_y;

	// The companies' transported goods come in once companies keep
	// finances.
	world_history_month[0][WORLD_TRANSPORTED_GOODS] = 0;
	world_history_year[0][WORLD_TRANSPORTED_GOODS] = 0;
}


void karte_t::buche(sint64 amount, player_cost column)
{
	KEL_ASSERT(column < MAX_WORLD_COST, "a world statistics column");
	if(column >= MAX_WORLD_COST) {
		return;
	}
	world_history_month[0][column] += amount;
	world_history_year[0][column] += amount;
}


void karte_t::step_month(sint16 n)
{
	while(n-- > 0) {
		new_month();
	}
	reset_timer();
}


void karte_t::step_year()
{
	dbg->message("karte_t::step_year()", "called");
	current_month += 12;
	year++;
	reset_timer();
	recalc_average_speed();
	koord::locality_factor = (uint32)settings.get_locality_factor((sint16)year);
	for(stadt_t *city : city_list) {
		city->recalc_target_cities();
		city->recalc_target_attractions();
	}
}


void karte_t::recalc_average_speed()
{
	private_car_t::build_timeline_list(this);
	const bool timeline = settings.get_use_timeline() != 0;
	const sint32 d = timeline ? (sint32)current_month : 0;
	static const waytype_t speed_order[8] = { road_wt, track_wt, water_wt, air_wt, monorail_wt, maglev_wt, tram_wt, narrowgauge_wt };
	for(int i = 0; i < 8; i++) {
		average_speed[i] = vehicle_builder_t::get_speedbonus(d, speed_order[i]);
	}

	if(timeline) {
		static const waytype_t news_order[8] = { road_wt, track_wt, water_wt, monorail_wt, maglev_wt, tram_wt, narrowgauge_wt, air_wt };
		static const char *const kind_name[8] = { "road vehicle", "rail car", "water vehicle", "monorail vehicle",
			"maglev vehicle", "street car", "narrowgauge vehicle", "airplane" };
		for(int i = 0; i < 8; i++) {
			const char *kind = translator::translate(kind_name[i]);
			for(const vehicle_desc_t *info : vehicle_builder_t::get_info(news_order[i], 0)) {
				const char *text = nullptr;
				if(current_month == info->get_intro_date()) {
					text = "New %s now available:\n%s\n";
				}
				else if(current_month == info->get_retire_date()) {
					text = "Production of %s has been stopped:\n%s\n";
				}
				if(text) {
					cbuffer_t buf;
					buf.printf(translator::translate(text), kind, translator::translate(info->get_name()));
					msg->add_message(buf.get_str(), koord::invalid, message_t::news_new_vehicle, (uint32)specialcolormap_all_day[76],
						info->get_image_id(0, info->get_freight_type()));
				}
			}
		}
	}

	city_road = settings.get_city_road_type((uint16)d);
	if(city_road == nullptr) {
		if(timeline) {
			dbg->message("karte_t::new_month()", "Month %d has started", (int)month);
		}
		city_road = way_builder_t::weg_search(road_wt, 50, (uint16)d, type_flat);
	}
}


sint32 karte_t::get_average_speed(waytype_t wt) const
{
	switch(wt) {
		case road_wt:        return average_speed[0];
		case track_wt:       return average_speed[1];
		case water_wt:       return average_speed[2];
		case air_wt:         return average_speed[3];
		case monorail_wt:    return average_speed[4];
		case maglev_wt:      return average_speed[5];
		case tram_wt:        return average_speed[6];
		case narrowgauge_wt: return average_speed[7];
		default:             return 1;
	}
}


// --- speed records -------------------------------------------------------------

sint32 karte_t::get_record_speed(waytype_t wt) const
{
	return records->get_record_speed(wt);
}


void karte_t::notify_record(convoihandle_t cnv, sint32 max_speed, koord pos)
{
	records->notify_record(cnv, max_speed, pos, current_month);
}

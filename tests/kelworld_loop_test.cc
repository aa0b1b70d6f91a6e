#include "kelworld.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "kelcity.h"
#include "kelevent.h"
#include "kelinteraction.h"
#include "kelintr.h"
#include "kelmesg.h"
#include "kelsys.h"
#include "kelsys_s2.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "network/network.h"
#include "network/network_socket_list.h"
#include "obj/leitung2.h"
#include "player/ai_goods.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/fake_window_services.h"
#include "support/log_capture.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/kelrandom.h"
#include "utils/plainstring.h"

namespace {

// A clock that moves only when the loop sleeps (or by a fixed cost per
// reading, a machine that takes time to compute), and that watches the
// world's step counter: it notes the time of each step and stops the loop
// after the wanted number of steps.
struct fake_clock_t
{
	static uint32 now;
	static uint32 cost_per_read;
	static uint32 last_steps;
	static uint32 stop_after;
	static std::vector<uint32> step_times;
	static uint32 sleeps;
	static uint32 longest_sleep;
	// Each sleep's length and the time it ended.
	static std::vector<std::pair<uint32, uint32>> sleep_log;
	// The loop is stopped once the clock reaches this time.
	static uint32 stop_time;
	// Done once, at the first reading after the world made `change_at`
	// steps (then cleared).
	static void (*change)(karte_t &w);
	static uint32 change_at;

	static void watch()
	{
		karte_t *w = karte_t::world;
		if(w && w->get_steps() != last_steps) {
			last_steps = w->get_steps();
			step_times.push_back(now);
			if(last_steps >= stop_after) {
				w->stop(false);
			}
		}
		if(w && change != nullptr && w->get_steps() == change_at) {
			void (*const f)(karte_t &) = change;
			change = nullptr;
			f(*w);
		}
		if(w && (sint32)(now - stop_time) >= 0) {
			w->stop(false);
		}
	}
	static uint32 read()
	{
		watch();
		now += cost_per_read;
		return now;
	}
	static void sleep(uint32 ms)
	{
		now += ms;
		sleeps++;
		sleep_log.emplace_back(ms, now);
		longest_sleep = ms > longest_sleep ? ms : longest_sleep;
	}
	static void install(uint32 start, uint32 cost, uint32 steps)
	{
		now = start;
		cost_per_read = cost;
		last_steps = karte_t::world ? karte_t::world->get_steps() : 0;
		stop_after = last_steps + steps;
		step_times.clear();
		sleeps = 0;
		longest_sleep = 0;
		sleep_log.clear();
		stop_time = start - 1 - (1u << 31);
		dr_set_clock(&read);
		dr_set_sleep(&sleep);
	}
};

uint32 fake_clock_t::now = 0;
uint32 fake_clock_t::cost_per_read = 0;
uint32 fake_clock_t::last_steps = 0;
uint32 fake_clock_t::stop_after = 0;
std::vector<uint32> fake_clock_t::step_times;
uint32 fake_clock_t::sleeps = 0;
uint32 fake_clock_t::longest_sleep = 0;
std::vector<std::pair<uint32, uint32>> fake_clock_t::sleep_log;
uint32 fake_clock_t::stop_time = 0;
void (*fake_clock_t::change)(karte_t &w) = nullptr;
uint32 fake_clock_t::change_at = 0;


// A small running world on the replaceable clock; the settings and user
// settings the loop reads are put back afterwards.
class LoopTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		saved_settings = env_t::default_settings;
		saved_fps = env_t::fps;
		saved_acceleration = env_t::max_acceleration;
		saved_autosave = env_t::autosave;
		saved_network = env_t::networkmode;
		saved_quit = env_t::quit_kelvadore;
		saved_server = env_t::server;
		env_t::fps = 25;
		env_t::max_acceleration = 50;
		env_t::autosave = 0;
		env_t::networkmode = false;
		env_t::default_settings.set_city_count(0);
		env_t::default_settings.set_use_timeline(0);
		fake_clock_t::install(1000, 0, 0);
	}

	void TearDown() override
	{
		world.reset();
		dr_set_clock(nullptr);
		dr_set_sleep(nullptr);
		dr_set_input_sleep(nullptr);
		dr_set_poll(nullptr);
		event_reset();
		intr_set(nullptr, nullptr);
		intr_disable();
		env_t::default_settings = saved_settings;
		env_t::fps = saved_fps;
		env_t::max_acceleration = saved_acceleration;
		env_t::autosave = saved_autosave;
		env_t::networkmode = saved_network;
		env_t::quit_kelvadore = saved_quit;
		env_t::server = saved_server;
	}

	karte_t &make_world(sint32 x, sint32 y, sint16 bits = 20)
	{
		env_t::default_settings.set_size(x, y);
		env_t::default_settings.set_bits_per_month(bits);
		world.reset();
		world = std::make_unique<karte_t>();
		world->init_tiles();
		world->reset_clock();
		intr_set(world.get(), nullptr);
		return *world;
	}

	// Runs the loop until `steps` more steps have run.
	void run_steps(uint32 steps, uint32 cost_per_read = 0)
	{
		fake_clock_t::install(fake_clock_t::now, cost_per_read, steps);
		world->interactive(0xFFFFFFFFu);
	}

	// A world of 8 x 8 squares at the clock's time 1000 (each case of a
	// table the same start: on a clock that stands still while the loop
	// computes, fast forward's rate rests on it).
	karte_t &make_small_world(bool paused, bool fast_forward)
	{
		fake_clock_t::now = 1000;
		karte_t &w = make_world(8, 8);
		env_t::max_acceleration = 20;
		if(!paused) {
			w.set_pause(false);
		}
		w.set_fast_forward(fast_forward);
		return w;
	}

	// Runs the loop for three seconds of the clock, calling `on_flush` for
	// each drawn frame.
	void run_three_seconds(void (*on_flush)(double))
	{
		fake_window_services_t windows;
		windows.on_flush_windows = on_flush;
		fake_clock_t::install(fake_clock_t::now, 0, 1u << 30);
		fake_clock_t::stop_time = fake_clock_t::now + 3000;
		world->interactive(0xFFFFFFFFu);
	}

	std::unique_ptr<karte_t> world;
	settings_t saved_settings;
	uint32 saved_fps = 0;
	sint16 saved_acceleration = 0;
	sint32 saved_autosave = 0;
	bool saved_network = false;
	bool saved_quit = false;
	uint16 saved_server = 0;
};


TEST_F(LoopTest, NormalStepsFollowTheTimeMultiplier)
{
	// Each frame drops its fraction of a tick, which weighs most at
	// multiplier 1 (a frame of 40 ms gives 2 ticks, not 2.5).
	struct { sint32 multiplier; uint32 period; uint32 min_percent; } cases[] = {
		{ 16, 200, 90 }, { 32, 100, 90 }, { 1, 3200, 75 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.multiplier);
		karte_t &w = make_world(16, 16);
		w.set_pause(false);
		w.change_time_multiplier(c.multiplier - w.get_time_multiplier());
		ASSERT_EQ(w.get_time_multiplier(), c.multiplier);
		ASSERT_EQ(w.get_step_mode(), STEP_MODE_NORMAL);
		const uint32 ticks_before = w.get_ticks();
		const uint32 start = fake_clock_t::now;
		run_steps(6);
		const std::vector<uint32> &t = fake_clock_t::step_times;
		ASSERT_EQ(t.size(), 6u);
		for(size_t i = 1; i < t.size(); i++) {
			EXPECT_EQ(t[i] - t[i - 1], c.period) << "between steps " << i - 1 << " and " << i;
		}
		// Game time runs at multiplier / 16 ticks per millisecond.
		const uint32 elapsed = (t.back() - start) * (uint32)c.multiplier / 16;
		EXPECT_LE(w.get_ticks() - ticks_before, elapsed);
		EXPECT_GE(w.get_ticks() - ticks_before, elapsed * c.min_percent / 100);
	}
}


TEST_F(LoopTest, TimeMultiplierNeverReachesZeroAndLeavesFastForward)
{
	karte_t &w = make_world(8, 8);
	w.set_pause(false);
	w.set_fast_forward(true);
	ASSERT_EQ(w.get_step_mode(), STEP_MODE_FAST_FORWARD);
	w.change_time_multiplier(-16);
	EXPECT_EQ(w.get_time_multiplier(), 1);
	EXPECT_EQ(w.get_step_mode(), STEP_MODE_NORMAL);
	// A large cut would leave a negative divisor of the step period.
	w.change_time_multiplier(-1000);
	EXPECT_EQ(w.get_time_multiplier(), 1);
	run_steps(2);
	ASSERT_EQ(fake_clock_t::step_times.size(), 2u);
	EXPECT_EQ(fake_clock_t::step_times[1] - fake_clock_t::step_times[0], 3200u);
}


TEST_F(LoopTest, ModeChangesOnlyFromTheirModes)
{
	karte_t &w = make_world(8, 8);
	EXPECT_TRUE(w.is_paused());
	// Fast forward starts only from normal stepping.
	w.set_fast_forward(true);
	EXPECT_EQ(w.get_step_mode(), STEP_MODE_PAUSED);
	w.set_pause(false);
	EXPECT_EQ(w.get_step_mode(), STEP_MODE_NORMAL);
	EXPECT_TRUE(intr_is_enabled());
	w.set_pause(true);
	EXPECT_FALSE(intr_is_enabled());
	w.set_pause(true);
	EXPECT_EQ(w.get_step_mode(), STEP_MODE_PAUSED);
	w.set_pause(false);
	w.set_fast_forward(true);
	EXPECT_EQ(w.get_step_mode(), STEP_MODE_FAST_FORWARD);
	w.set_fast_forward(false);
	EXPECT_EQ(w.get_step_mode(), STEP_MODE_NORMAL);
	env_t::networkmode = true;
	w.set_fast_forward(true);
	EXPECT_EQ(w.get_step_mode(), STEP_MODE_NORMAL);
}


TEST_F(LoopTest, PausedLoopDrawsWithoutMovingTime)
{
	karte_t &w = make_world(8, 8);
	ASSERT_TRUE(w.is_paused());
	fake_clock_t::install(fake_clock_t::now, 0, 1);
	// Nothing steps while paused: the loop ends on the month limit only, so
	// stop it from the clock after a while.
	struct stopper {
		static uint32 read()
		{
			fake_clock_t::now += 1;
			if(fake_clock_t::now > 20000) {
				karte_t::world->stop(false);
			}
			return fake_clock_t::now;
		}
	};
	dr_set_clock(&stopper::read);
	const uint32 ticks = w.get_ticks();
	EXPECT_TRUE(w.interactive(0xFFFFFFFFu));
	EXPECT_EQ(w.get_ticks(), ticks);
	EXPECT_EQ(w.get_steps(), 0u);
}


TEST_F(LoopTest, NetworkFramesAtTheFixedRate)
{
	// A server: a frame every 1000 / fps ms, as long in ticks, and a step
	// every frames-per-step frames (both from the game's settings).
	{
		karte_t &w = make_world(8, 8);
		env_t::networkmode = true;
		env_t::server = 13353;
		w.set_pause(false);
		ASSERT_EQ(w.get_step_mode(), STEP_MODE_FIXED_RATE);
		uint32 fps = w.get_settings().get_frames_per_second();
		fps = fps < 5 ? 5 : (fps > 100 ? 100 : fps);
		const uint32 frame = 1000 / fps;
		const uint32 per_step = w.get_settings().get_frames_per_step();
		ASSERT_GT(per_step, 0u);
		const uint32 ticks = w.get_ticks();
		run_steps(5);
		const std::vector<uint32> &t = fake_clock_t::step_times;
		ASSERT_EQ(t.size(), 5u);
		for(size_t i = 1; i < t.size(); i++) {
			EXPECT_EQ(t[i] - t[i - 1], frame * per_step);
		}
		EXPECT_EQ(w.get_ticks() - ticks, 5u * per_step * frame);
		EXPECT_EQ(w.get_sync_steps(), 5u * per_step);
	}
	// A client that reached the server's last announced sync step only
	// redraws.
	{
		karte_t &w = make_world(8, 8);
		env_t::networkmode = true;
		env_t::server = 0;
		// Connected to a server that sends nothing.
		int server_connection[2];
		ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, server_connection), 0);
		socket_list_t::add_client(server_connection[0]);
		socket_list_t::change_state(socket_list_t::get_client_id(server_connection[0]), socket_info_t::playing);
		w.set_pause(false);
		// Five game seconds would hold well over a hundred steps; each frame
		// also waits on the idle connection in real time, so no longer.
		static uint32 stop_at;
		stop_at = fake_clock_t::now + 5000;
		struct stopper {
			static uint32 read()
			{
				fake_clock_t::now += 1;
				if(fake_clock_t::now > stop_at) {
					karte_t::world->stop(false);
				}
				return fake_clock_t::now;
			}
		};
		dr_set_clock(&stopper::read);
		const uint32 ticks = w.get_ticks();
		w.interactive(0xFFFFFFFFu);
		EXPECT_EQ(w.get_ticks(), ticks);
		EXPECT_EQ(w.get_steps(), 0u);
		EXPECT_TRUE(env_t::networkmode) << "still in the game";
		network_core_shutdown();
		close(server_connection[1]);
	}
}


TEST_F(LoopTest, FastForwardStepsAHundredTicksAndPacesTheStepRate)
{
	// A machine that computes in no time: the idle time between steps holds
	// the rate near the setting, some 200 / fast_forward ms per step.
	{
		karte_t &w = make_world(8, 8);
		env_t::max_acceleration = 20;
		w.set_pause(false);
		w.set_fast_forward(true);
		const uint32 ticks = w.get_ticks();
		run_steps(400);
		EXPECT_EQ(w.get_ticks() - ticks, 400u * 100u);
		const std::vector<uint32> &t = fake_clock_t::step_times;
		ASSERT_EQ(t.size(), 400u);
		const uint32 mean = (t[399] - t[199]) / 200;
		EXPECT_GE(mean, 200u / 20 - 2);
		EXPECT_LE(mean, 200u / 20 + 3);
		EXPECT_GT(fake_clock_t::sleeps, 0u);
	}
	// A machine slower than the setting gets no idle time at all: every
	// pass of the loop runs a step. A pass reads the clock once (the step
	// takes the loop's reading), so 10 ms a reading are 10 ms a pass.
	{
		karte_t &w = make_world(8, 8);
		env_t::max_acceleration = 20;
		w.set_pause(false);
		w.set_fast_forward(true);
		run_steps(200, 10);
		ASSERT_EQ(fake_clock_t::step_times.size(), 200u);
		EXPECT_EQ(fake_clock_t::sleeps, 0u);
	}
}


namespace frames {
uint32 drawn = 0;
}

TEST_F(LoopTest, FastForwardDrawsAFrameEachFrameTime)
{
	// The checks of fast forward take the loop's clock reading instead of
	// their own: frames still come every frame time (100 ms there), the
	// same number whether a reading costs time or not.
	for(uint32 cost : { 0u, 1u }) {
		SCOPED_TRACE(cost);
		karte_t &w = make_world(8, 8);
		env_t::max_acceleration = 20;
		w.set_pause(false);
		w.set_fast_forward(true);
		frames::drawn = 0;
		{
			fake_window_services_t windows;
			windows.on_flush_windows = [](double) { frames::drawn++; };
			run_steps(400, cost);
		}
		const std::vector<uint32> &t = fake_clock_t::step_times;
		ASSERT_EQ(t.size(), 400u);
		const uint32 elapsed = t.back() - t.front();
		ASSERT_GT(elapsed, 1000u);
		EXPECT_GE(frames::drawn, elapsed / 110);
		EXPECT_LE(frames::drawn, elapsed / 90 + 2);
	}
}


namespace idle {
// When each frame was drawn, and the frame time (ms, cut) it was due by.
std::vector<uint32> frame_times;
std::vector<uint32> frame_lengths;
}

// Between steps the loop sleeps until the next frame or step is due, not in
// short slices: frames come when their frame time is up, and the sleeps are
// about as many as the frames and steps, never longer than input may wait.
// Fast forward draws each frame in the wake nearest its time instead, at
// most 8 ms before or after it, and the frames keep their rate: each counts
// from its time.
TEST_F(LoopTest, IdleLoopSleepsUntilTheNextFrameOrStep)
{
	const struct {
		const char *what;
		bool paused;
		bool fast_forward;
	} cases[] = {
		{ "normal speed", false, false },
		{ "fast forward", false, true },
		{ "paused", true, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		karte_t &w = make_small_world(c.paused, c.fast_forward);
		ASSERT_EQ(w.is_paused(), c.paused);
		idle::frame_times.clear();
		idle::frame_lengths.clear();
		const uint32 steps = w.get_steps();
		run_three_seconds([](double) {
			idle::frame_times.push_back(fake_clock_t::now);
			idle::frame_lengths.push_back(get_frame_time());
		});
		const std::vector<uint32> &f = idle::frame_times;
		ASSERT_GE(f.size(), 10u);
		// From the third frame on, the frame times from the second: the
		// shortest and the longest they may add up to.
		uint32 shortest = 0, longest = 0;
		for(size_t i = 2; i < f.size(); i++) {
			// Paused, the frames follow the wished rate alone.
			const uint32 due = c.paused ? 1000 / env_t::fps : idle::frame_lengths[i];
			// The frame time counts sixteenths of a ms.
			shortest += due;
			longest += due + 1;
			if(c.fast_forward) {
				const uint32 early = 8, late = 8;
				EXPECT_GE(f[i] - f[1] + early + late, shortest) << "frame " << i;
				EXPECT_LE(f[i] - f[1], longest + early + late) << "frame " << i;
			}
			else {
				EXPECT_GE(f[i] - f[i - 1], due) << "frame " << i;
				EXPECT_LE(f[i] - f[i - 1], due + 1) << "frame " << i;
			}
		}
		const uint32 stepped = w.get_steps() - steps;
		EXPECT_EQ(stepped > 0, !c.paused);
		EXPECT_LE(fake_clock_t::longest_sleep, 16u);
		EXPECT_LE(fake_clock_t::sleeps, 3000 / 16 + (uint32)f.size() + stepped + 2);
	}
}


namespace reached {
uint32 polls = 0;
uint32 frames = 0;
}

// A run asked to go up to a month the world has reached already ends at
// once, in every mode: it neither sleeps nor looks at the input, steps or
// draws first, and it ends the program as a run that reached its month does.
TEST_F(LoopTest, ARunThatHasReachedItsMonthEndsWithoutASleep)
{
	const struct {
		const char *what;
		bool paused;
		bool fast_forward;
		uint32 months_back;
	} cases[] = {
		{ "fast forward", false, true, 0 },
		{ "normal speed", false, false, 0 },
		{ "paused", true, false, 0 },
		{ "fast forward, a month passed", false, true, 1 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		karte_t &w = make_small_world(c.paused, c.fast_forward);
		interaction_t input;
		w.set_eventmanager(&input);
		reached::polls = reached::frames = 0;
		dr_set_poll([] { reached::polls++; });
		env_t::quit_kelvadore = false;
		const uint32 steps = w.get_steps(), ticks = w.get_ticks();
		bool stopped = true;
		{
			fake_window_services_t windows;
			windows.on_flush_windows = [](double) { reached::frames++; };
			fake_clock_t::install(fake_clock_t::now, 0, 1u << 30);
			stopped = w.interactive(w.get_current_month() - c.months_back);
		}
		dr_set_poll(nullptr);
		w.set_eventmanager(nullptr);
		EXPECT_FALSE(stopped);
		EXPECT_TRUE(env_t::quit_kelvadore);
		EXPECT_EQ(fake_clock_t::sleeps, 0u);
		EXPECT_EQ(reached::polls, 0u);
		EXPECT_EQ(reached::frames, 0u);
		EXPECT_EQ(w.get_steps(), steps);
		EXPECT_EQ(w.get_ticks(), ticks);
	}
}


namespace batch {
// When each frame was drawn, the frame time (ms, cut) it was due by, and
// the world's steps when it was drawn.
std::vector<uint32> frames;
std::vector<uint32> lengths;
std::vector<uint32> steps;
}

// A step of fast forward takes microseconds and comes every few ms: the wake
// that draws a frame runs the steps due before the next frame, and the wakes
// between only look at the input; the frames are drawn in those wakes, with
// none of their own. The steps keep the rate the setting asks for, the
// frames theirs, and no sleep is longer than input may wait.
TEST_F(LoopTest, FastForwardRunsTheStepsUpToTheNextFrameInTheFramesWake)
{
	const struct {
		sint16 acceleration;
		uint32 period;  // ms a step that the setting asks for, about
	} cases[] = {
		{ 20, 10 },
		{ 30, 7 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.acceleration);
		karte_t &w = make_small_world(false, true);
		env_t::max_acceleration = c.acceleration;
		batch::frames.clear();
		batch::lengths.clear();
		batch::steps.clear();
		const uint32 steps = w.get_steps();
		const uint32 ticks = w.get_ticks();
		run_three_seconds([](double) {
			batch::frames.push_back(fake_clock_t::now);
			batch::lengths.push_back(get_frame_time());
			batch::steps.push_back(karte_t::world->get_steps());
		});
		const uint32 stepped = w.get_steps() - steps;
		EXPECT_EQ(w.get_ticks() - ticks, stepped * 100u);
		ASSERT_GT(stepped, 0u);
		const uint32 mean = 3000 / stepped;
		EXPECT_GE(mean + 2, c.period);
		EXPECT_LE(mean, c.period + 3);
		const std::vector<uint32> &f = batch::frames;
		ASSERT_GE(f.size(), 10u);
		// The wake that draws a frame runs the steps due before the next
		// frame; the wakes between only look at the input. From the first
		// frame on, once the rate is found, every sleep is as long as input
		// may wait, or ends at the first step after the steps run ahead,
		// where the next frame is drawn (the last ends where the clock stops
		// the loop); each frame is drawn among the steps of a wake, and from
		// the second frame on every step runs in a frame's wake.
		const std::vector<uint32> &t = fake_clock_t::step_times;
		size_t off_frames = 0;
		for(const uint32 at : t) {
			if((sint32)(at - f[1]) >= 0 && !std::binary_search(f.begin(), f.end(), at)) {
				off_frames++;
			}
		}
		EXPECT_EQ(off_frames, 0u) << "steps in wakes without a frame";
		for(const auto &[length, end] : fake_clock_t::sleep_log) {
			EXPECT_LE(length, 16u);
			if(end > f[0] && end < fake_clock_t::stop_time && length != 16) {
				EXPECT_TRUE(std::binary_search(f.begin(), f.end(), end)) << "a sleep of " << length << " to " << end;
			}
		}
		for(const uint32 frame : f) {
			EXPECT_TRUE(std::binary_search(t.begin(), t.end(), frame)) << "a frame at " << frame;
		}
		// A frame shows the world at its time: it is drawn as its wake's
		// first step starts, before any step of the wake counts and before
		// the steps run ahead to the next frame.
		for(size_t i = 1; i < f.size(); i++) {
			const size_t before = (size_t)(std::lower_bound(t.begin(), t.end(), f[i]) - t.begin());
			EXPECT_EQ(batch::steps[i] - steps, before) << "frame " << i;
		}
		// The frames keep their rate: each within 8 ms of its time, counted
		// from the second frame's.
		uint32 shortest = 0, longest = 0;
		for(size_t i = 2; i < f.size(); i++) {
			shortest += batch::lengths[i];
			longest += batch::lengths[i] + 1;
			EXPECT_GE(f[i] - f[1] + 16, shortest) << "frame " << i;
			EXPECT_LE(f[i] - f[1], longest + 16) << "frame " << i;
		}
		// A few shorter ones while the rate is found.
		EXPECT_LE(fake_clock_t::sleeps, 3000u / 16u + 8u);
	}
}


// The steps of a wake run back to back, and each asks the step mode anew: a
// pause or a leave of fast forward that comes between two of them ends the
// wake's batch at once. (The change is made at the clock's reading before
// the next step's test; a stop or a quit is tested where input and steps
// ask for them, at the pass's ends.)
TEST_F(LoopTest, AChangeBetweenTheStepsOfAWakeEndsItsBatch)
{
	// A run without a change finds two steps of one wake: the clock moves
	// only while the loop sleeps, so a wake's steps share its time. (Each
	// world of make_small_world starts alike and runs alike.)
	uint32 first = 0, split = 0;
	{
		karte_t &w = make_small_world(false, true);
		first = w.get_steps();
		run_three_seconds([](double) {});
		const std::vector<uint32> &t = fake_clock_t::step_times;
		for(size_t k = 50; k + 1 < t.size() && split == 0; k++) {
			if(t[k] == t[k + 1]) {
				split = (uint32)k + 1;
			}
		}
		ASSERT_GT(split, 0u) << "no wake ran two steps";
	}
	const struct {
		const char *what;
		void (*change)(karte_t &w);
		// Whether no step at all follows (else none in the same wake).
		bool none_after;
	} cases[] = {
		// A paused loop never sleeps: the clock moves by its readings.
		{ "a pause", [](karte_t &w) { w.set_pause(true); fake_clock_t::cost_per_read = 1; }, true },
		{ "normal speed", [](karte_t &w) { w.set_fast_forward(false); }, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		karte_t &w = make_small_world(false, true);
		ASSERT_EQ(w.get_steps(), first);
		fake_clock_t::change = c.change;
		fake_clock_t::change_at = first + split;
		run_three_seconds([](double) {});
		fake_clock_t::change = nullptr;
		const std::vector<uint32> &t = fake_clock_t::step_times;
		if(c.none_after) {
			EXPECT_EQ(w.get_steps(), first + split);
		}
		else {
			ASSERT_GT(t.size(), (size_t)split);
			EXPECT_GT(t[split], t[split - 1]);
		}
	}
}


namespace polls {
// When the loop looked at the input, and when it drew each frame.
std::vector<uint32> times;
std::vector<uint32> frames;
}

// Fast forward's passes come every few ms, several steps' at a time: it
// looks at the input before each frame, so that what came is handled before
// the frame shows it, and otherwise after each sleep and every 16 ms, as long
// as a sleep may let input wait; at normal speed every pass looks.
TEST_F(LoopTest, FastForwardLooksAtTheInputBeforeEachFrameAndAsOftenAsInputMayWait)
{
	const struct {
		const char *what;
		bool fast_forward;
	} cases[] = {
		{ "fast forward", true },
		{ "normal speed", false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		karte_t &w = make_small_world(false, c.fast_forward);
		interaction_t input;
		w.set_eventmanager(&input);
		polls::times.clear();
		polls::frames.clear();
		dr_set_poll([] { polls::times.push_back(fake_clock_t::now); });
		run_three_seconds([](double) { polls::frames.push_back(fake_clock_t::now); });
		dr_set_poll(nullptr);
		w.set_eventmanager(nullptr);
		const std::vector<uint32> &p = polls::times;
		const std::vector<uint32> &f = polls::frames;
		ASSERT_GE(f.size(), 10u);
		ASSERT_GE(p.size(), 2u);
		// The clock moves only while the loop sleeps: the input is looked at
		// in each frame's own pass, at the frame's time.
		for(size_t i = 1; i < f.size(); i++) {
			EXPECT_TRUE(std::binary_search(p.begin(), p.end(), f[i])) << "frame " << i << " at " << f[i];
		}
		uint32 longest = 0;
		for(size_t i = 1; i < p.size(); i++) {
			longest = std::max(longest, p[i] - p[i - 1]);
		}
		// No longer than a sleep may let input wait: fast forward's wakes,
		// some steps at a time, come about as far apart.
		EXPECT_LE(longest, 16u);
		if(c.fast_forward) {
			// Far more passes than looks: about one step a pass.
			EXPECT_GT(w.get_steps(), 3000u / 16u);
			EXPECT_LE(p.size(), 3000u / 16u + 2u * f.size() + 2u);
		}
		else {
			EXPECT_GE(p.size(), (size_t)fake_clock_t::sleeps);
		}
	}
}


// A sleep that input ends, on the fake clock: it runs to its end, or to the
// time input comes, where it queues the input's event.
namespace woken {
std::vector<std::pair<uint32, uint32>> sleeps;   // length, end
std::vector<uint32> frames;
std::vector<uint32> frame_lengths;
// Each sleep's start (of either kind), and whether events waited then.
std::vector<std::pair<uint32, bool>> starts;
uint32 input_at = 0;
bool input_pending = false;
// Queued once, at the frame of this index (0: none).
size_t queue_at_frame = 0;

void queue_move()
{
	event_t *ev = new event_t();
	ev->ev_class = EV_MOVE;
	ev->mx = 5;
	ev->my = 7;
	queue_event(ev);
}

void sleep(uint32 ms)
{
	starts.emplace_back(fake_clock_t::now, event_polls_make_input());
	uint32 end = fake_clock_t::now + ms;
	if(input_pending && (sint32)(input_at - fake_clock_t::now) > 0 && (sint32)(end - input_at) >= 0) {
		end = input_at;
		input_pending = false;
		queue_move();
	}
	fake_clock_t::now = end;
	sleeps.emplace_back(ms, end);
}

// A sleep that input does not end: input that comes meanwhile waits for its
// end.
void polling_sleep(uint32 ms)
{
	starts.emplace_back(fake_clock_t::now, event_polls_make_input());
	fake_clock_t::sleep(ms);
	if(input_pending && (sint32)(fake_clock_t::now - input_at) >= 0) {
		input_pending = false;
		queue_move();
	}
}

void on_flush(double)
{
	frames.push_back(fake_clock_t::now);
	frame_lengths.push_back(get_frame_time());
	if(queue_at_frame != 0 && frames.size() == queue_at_frame) {
		queue_move();
	}
}

void reset()
{
	sleeps.clear();
	frames.clear();
	frame_lengths.clear();
	starts.clear();
	input_pending = false;
	queue_at_frame = 0;
}
}

// Where input ends the loop's sleep, the loop sleeps until the next step or
// frame is due and no longer wakes every 16 ms only to look at the input:
// every wake draws a frame or runs a step, and the frames and steps keep the
// times and rates they have with the wakes every 16 ms.
TEST_F(LoopTest, ASleepThatInputEndsLastsUntilTheNextStepOrFrame)
{
	const struct {
		const char *what;
		bool paused;
		bool fast_forward;
		uint32 fps;
		sint16 acceleration;   // fast forward's setting
	} cases[] = {
		{ "normal speed", false, false, 25, 20 },
		{ "normal speed, 4 frames a second", false, false, 4, 20 },
		{ "fast forward", false, true, 25, 20 },
		{ "fast forward, 4 frames a second", false, true, 4, 20 },
		{ "fast forward, slow steps", false, true, 25, 5 },
		{ "fast forward, steps every few ms", false, true, 25, 30 },
		{ "paused", true, false, 25, 20 },
		{ "paused, 4 frames a second", true, false, 4, 20 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		env_t::fps = c.fps;
		// The same world with the sleeps of 16 ms at most, for its step rate.
		uint32 polling_steps = 0, polling_sleeps = 0;
		{
			karte_t &w = make_small_world(c.paused, c.fast_forward);
			env_t::max_acceleration = c.acceleration;
			interaction_t input;
			w.set_eventmanager(&input);
			woken::reset();
			dr_set_input_sleep(nullptr);
			const uint32 steps = w.get_steps();
			run_three_seconds(&woken::on_flush);
			w.set_eventmanager(nullptr);
			polling_steps = w.get_steps() - steps;
			polling_sleeps = fake_clock_t::sleeps;
			EXPECT_LE(fake_clock_t::longest_sleep, 16u);
		}
		karte_t &w = make_small_world(c.paused, c.fast_forward);
		env_t::max_acceleration = c.acceleration;
		interaction_t input;
		w.set_eventmanager(&input);
		woken::reset();
		dr_set_input_sleep(&woken::sleep);
		const uint32 steps = w.get_steps();
		run_three_seconds(&woken::on_flush);
		w.set_eventmanager(nullptr);
		const uint32 stepped = w.get_steps() - steps;
		const std::vector<uint32> &f = woken::frames;
		const std::vector<uint32> &t = fake_clock_t::step_times;
		ASSERT_GE(f.size(), 10u);
		// A sleep shorter than input may wait is taken as before.
		EXPECT_LT(fake_clock_t::longest_sleep, 16u);
		std::vector<std::pair<uint32, uint32>> all = woken::sleeps;
		all.insert(all.end(), fake_clock_t::sleep_log.begin(), fake_clock_t::sleep_log.end());
		uint32 longest = 0;
		for(const auto &[length, end] : all) {
			longest = std::max(longest, length);
			if(end < fake_clock_t::stop_time) {
				EXPECT_TRUE(std::binary_search(f.begin(), f.end(), end) || std::binary_search(t.begin(), t.end(), end))
					<< "a sleep of " << length << " to " << end << " woke for nothing";
			}
		}
		EXPECT_GT(longest, 16u);
		EXPECT_LT(all.size(), (size_t)polling_sleeps);
		// The frames' times, as with sleeps of 16 ms.
		uint32 shortest_sum = 0, longest_sum = 0;
		for(size_t i = 2; i < f.size(); i++) {
			const uint32 due = c.paused ? 1000 / env_t::fps : woken::frame_lengths[i];
			shortest_sum += due;
			longest_sum += due + 1;
			if(c.fast_forward) {
				EXPECT_GE(f[i] - f[1] + 16, shortest_sum) << "frame " << i;
				EXPECT_LE(f[i] - f[1], longest_sum + 16) << "frame " << i;
			}
			else {
				EXPECT_GE(f[i] - f[i - 1], due) << "frame " << i;
				EXPECT_LE(f[i] - f[i - 1], due + 1) << "frame " << i;
			}
		}
		// The step rate, within a step or two of the run above.
		EXPECT_LE(stepped, polling_steps + 2);
		EXPECT_GE(stepped + 2, polling_steps);
		EXPECT_EQ(stepped > 0, !c.paused);
	}
}


// Input that ends a sleep is handled in the wake it ends, before the frame
// or the step the sleep was for; an event that a frame's drawing queues (no
// input wakes the loop for it) is looked at within 16 ms, as before.
TEST_F(LoopTest, InputThatEndsASleepIsHandledInItsWake)
{
	const struct {
		const char *what;
		bool fast_forward;
		bool queued_by_a_frame;
	} cases[] = {
		{ "normal speed", false, false },
		{ "fast forward", true, false },
		{ "normal speed, queued by a frame", false, true },
		{ "fast forward, queued by a frame", true, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		karte_t &w = make_small_world(false, c.fast_forward);
		interaction_t input;
		w.set_eventmanager(&input);
		woken::reset();
		dr_set_input_sleep(&woken::sleep);
		dr_set_sleep(&woken::polling_sleep);
		uint32 came = 0;
		if(c.queued_by_a_frame) {
			woken::queue_at_frame = 12;
		}
		else {
			// Mid-sleep: a step or frame time in neither mode.
			woken::input_at = fake_clock_t::now + 1501;
			woken::input_pending = true;
			came = woken::input_at;
		}
		run_three_seconds(&woken::on_flush);
		w.set_eventmanager(nullptr);
		ASSERT_GE(woken::frames.size(), 13u);
		if(c.queued_by_a_frame) {
			came = woken::frames[11];
		}
		else {
			ASSERT_FALSE(woken::input_pending);
			EXPECT_TRUE(std::any_of(woken::sleeps.begin(), woken::sleeps.end(),
				[came](const std::pair<uint32, uint32> &s) { return s.second == came; }));
		}
		// Every sleep from the input on: while it waits, at most 16 ms of
		// the sleeps that end only at their time; and it is taken in the
		// wake after those.
		size_t waited = 0;
		bool taken = false;
		for(const auto &[start, waiting] : woken::starts) {
			if((sint32)(start - came) < 0) {
				EXPECT_FALSE(waiting);
				continue;
			}
			if(waiting) {
				EXPECT_FALSE(taken);
				waited++;
			}
			else if(!taken) {
				taken = true;
				EXPECT_LE(start - came, 16u) << "taken at " << start;
			}
		}
		EXPECT_TRUE(taken);
		EXPECT_LE(waited, c.queued_by_a_frame ? 1u : 0u);
		if(!c.queued_by_a_frame) {
			// No frame between the input and its handling.
			EXPECT_EQ(std::count(woken::frames.begin(), woken::frames.end(), came), 0);
		}
	}
}


// Where input is made by polling, the loop still looks at it every 16 ms
// though input would end its sleep: while a mouse button is held (the left
// one's repeats are made at the polls) and with the tests' poll; once the
// button is let go, the sleep that input ends comes back.
TEST_F(LoopTest, WhereInputIsMadeByPollingTheLoopStillLooksEvery16Ms)
{
	const struct {
		const char *what;
		uint64 down;   // the button pressed, 0: none
		uint64 up;
		sint32 mb;
		bool test_poll;
	} cases[] = {
		{ "left button held", SYS_MOUSE_LEFTDOWN, SYS_MOUSE_LEFTUP, SYS_BUTTON_LEFT, false },
		{ "right button held", SYS_MOUSE_RIGHTDOWN, SYS_MOUSE_RIGHTUP, SYS_BUTTON_RIGHT, false },
		{ "the tests' poll", 0, 0, 0, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// At normal speed: on the loop tests' clock, which stands still
		// while the loop computes, fast forward's control may reach its
		// fastest setting, whose steps then never let the clock move.
		karte_t &w = make_small_world(false, false);
		interaction_t input;
		w.set_eventmanager(&input);
		woken::reset();
		dr_set_input_sleep(&woken::sleep);
		if(c.test_poll) {
			dr_set_poll([] {});
		}
		else {
			sys_event = sys_event_t();
			sys_event.type = SYS_EVENT_MOUSE;
			sys_event.code = c.down;
			sys_event.mb = c.mb;
			event_t ev;
			fill_event(&ev);
			ASSERT_EQ(ev.button_state, c.mb);
			sys_event = sys_event_t();
		}
		run_three_seconds(&woken::on_flush);
		EXPECT_TRUE(woken::sleeps.empty());
		EXPECT_LE(fake_clock_t::longest_sleep, 16u);
		EXPECT_GE(fake_clock_t::sleeps, 3000u / 16u);
		if(c.test_poll) {
			dr_set_poll(nullptr);
		}
		else {
			sys_event = sys_event_t();
			sys_event.type = SYS_EVENT_MOUSE;
			sys_event.code = c.up;
			event_t ev;
			fill_event(&ev);
			sys_event = sys_event_t();
		}
		run_three_seconds(&woken::on_flush);
		w.set_eventmanager(nullptr);
		EXPECT_FALSE(woken::sleeps.empty());
		EXPECT_LT(fake_clock_t::longest_sleep, 16u);
	}
}


// The checks of fast forward that return at once on the loop's reading
// (no frame due by it) look again as soon as something that finding rested
// on changes: the frame time, the time of the last frame, the step mode.
TEST_F(LoopTest, ChecksOnTheLoopsReadingSeeChangesAtOnce)
{
	const struct {
		const char *what;
		void (*change)(karte_t &w);
		bool draws;
	} cases[] = {
		{ "nothing changes", [](karte_t &) {}, false },
		{ "a shorter frame time", [](karte_t &) { set_frame_time(10); }, true },
		{ "an earlier last frame", [](karte_t &) { intr_set_last_time(fake_clock_t::now - 500); }, true },
		{ "normal speed", [](karte_t &w) { w.set_fast_forward(false); fake_clock_t::now += 500; }, true },
	};
	uint32 ticks = 100;
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		karte_t &w = make_world(8, 8);
		w.set_pause(false);
		// A frame every 100 ms from now on.
		w.set_fast_forward(true);
		// Game time moved since the last frame (of this world or the one
		// before), and the loop read the clock 50 ms after it.
		w.sync_step(ticks++, true, false);
		intr_set_pass_time(fake_clock_t::now + 50);
		frames::drawn = 0;
		fake_window_services_t windows;
		windows.on_flush_windows = [](double) { frames::drawn++; };
		interrupt_check();
		ASSERT_EQ(frames::drawn, 0u);
		c.change(w);
		interrupt_check();
		EXPECT_EQ(frames::drawn > 0, c.draws);
	}
}


// Fast forward draws a frame in the loop's wake nearest its time, which may
// come up to 8 ms before it (the wakes come every 16 ms); a frame drawn
// within 8 ms of its time, before or after, has the next one count from that
// time, so the frames keep their rate. A frame drawn later counts from when
// it was drawn, as every frame does at normal speed.
TEST_F(LoopTest, AFrameOfFastForwardDrawnNearItsTimeCountsFromItsTime)
{
	const struct {
		const char *what;
		bool fast_forward;
		sint32 at;           // the check's reading, ms after the frame's time
		bool draws;
		sint32 counts_from;  // the next frame's count, ms after the frame's time
	} cases[] = {
		{ "fast forward, 9 ms early", true, -9, false, 0 },
		{ "fast forward, 8 ms early", true, -8, true, 0 },
		{ "fast forward, 3 ms early", true, -3, true, 0 },
		{ "fast forward, on time", true, 0, true, 0 },
		{ "fast forward, 8 ms late", true, 8, true, 0 },
		{ "fast forward, 9 ms late", true, 9, true, 9 },
		{ "normal speed, 1 ms early", false, -1, false, 0 },
		{ "normal speed, on time", false, 0, true, 0 },
		{ "normal speed, 5 ms late", false, 5, true, 5 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		karte_t &w = make_world(8, 8);
		w.set_pause(false);
		w.set_fast_forward(c.fast_forward);
		const uint32 lead = c.fast_forward ? 8 : 0;
		// A frame every 100 ms, the first at `due`.
		set_frame_time(100);
		const uint32 due = fake_clock_t::now + 100;
		fake_window_services_t windows;
		windows.on_flush_windows = [](double) { frames::drawn++; };
		// Game time moves before each check, which reads the clock at `at`.
		auto check_at = [&w](uint32 at) {
			fake_clock_t::now = at;
			intr_set_pass_time(at);
			w.sync_step(1, true, false);
			frames::drawn = 0;
			interrupt_check();
			return frames::drawn > 0;
		};
		EXPECT_EQ(check_at(due + (uint32)c.at), c.draws);
		if(!c.draws) {
			continue;
		}
		// The frame's drawing may tune the frame time; the next counts 100.
		set_frame_time(100);
		const uint32 next = due + (uint32)c.counts_from + 100;
		EXPECT_FALSE(check_at(next - lead - 1));
		EXPECT_TRUE(check_at(next - lead));
	}
}


// A frame of fast forward drawn early counts from its time, a little ahead
// of the clock. A clock that then reads far from that time (set back, or a
// machine suspended for weeks) gets one frame at most, and the next counts
// from that reading: never a frame at every check.
TEST_F(LoopTest, AFrameOfFastForwardAfterAClockJumpCountsFromTheReading)
{
	const struct {
		const char *what;
		uint32 jump;  // added to the clock after the early frame
	} cases[] = {
		{ "set back 30 ms", (uint32)-30 },
		{ "set back a second", (uint32)-1000 },
		{ "half the clock's range on", (1u << 31) + 500 },
		{ "a minute on", 60000 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		karte_t &w = make_world(8, 8);
		w.set_pause(false);
		w.set_fast_forward(true);
		set_frame_time(100);
		const uint32 due = fake_clock_t::now + 100;
		fake_window_services_t windows;
		windows.on_flush_windows = [](double) { frames::drawn++; };
		auto frames_at = [&w](uint32 at) {
			fake_clock_t::now = at;
			intr_set_pass_time(at);
			frames::drawn = 0;
			for(int i = 0; i < 3; i++) {
				w.sync_step(1, true, false);
				interrupt_check();
				set_frame_time(100);
			}
			return frames::drawn;
		};
		ASSERT_EQ(frames_at(due - 3), 1u);
		const uint32 at = due - 3 + c.jump;
		EXPECT_LE(frames_at(at), 1u);
		EXPECT_EQ(frames_at(at + 100 - 9), 0u);
		EXPECT_EQ(frames_at(at + 100 - 8), 1u);
	}
}


TEST_F(LoopTest, DecemberRunsTheYearAfterTheMonthAndBeforeTheReferenceSpeeds)
{
	// The autosave tries its file relative to the working folder; in a folder
	// of its own it fails there as it would in any build folder.
	temp_dir_t dir;
	scoped_cwd_t in_dir(dir.path());
	karte_t &w = make_world(8, 8);
	w.get_settings().set_use_timeline(1);
	env_t::autosave = 1;
	w.step_month(11);
	ASSERT_EQ(w.get_last_month(), 11);
	const sint32 year = w.get_last_year();
	log_capture_t log;
	w.step_month(1);
	EXPECT_EQ(w.get_last_month(), 0);
	EXPECT_EQ(w.get_last_year(), year + 1);
	EXPECT_EQ(w.get_current_month(), (uint32)(year + 1) * 12);

	const std::string text = log.text();
	const size_t month = text.find("Month (1/" + std::to_string(year + 1) + ") has started");
	const size_t bonus = text.find("speedbonus for " + std::to_string(year + 1));
	// The reference speeds log this when no city road is configured.
	const size_t speeds = text.find("Month 0 has started");
	const size_t save = text.find("save/autosave01.sve");
	ASSERT_NE(month, std::string::npos);
	ASSERT_NE(bonus, std::string::npos);
	ASSERT_NE(speeds, std::string::npos);
	ASSERT_NE(save, std::string::npos);
	EXPECT_LT(month, bonus);
	EXPECT_LT(bonus, speeds);
	EXPECT_LT(speeds, save);

	// The year's news is the newest message.
	ASSERT_FALSE(w.get_message()->get_list().empty());
	EXPECT_EQ(std::string(w.get_message()->get_list().front()->msg),
		"Year " + std::to_string(year + 1) + " has started.");
}


TEST_F(LoopTest, StepsChangeTheMonthWhenTicksPassTheBoundary)
{
	karte_t &w = make_world(8, 8, 16);
	w.set_pause(false);
	w.set_fast_forward(true);
	const uint32 month = w.get_current_month();
	// The passes of fast forward, counted exactly: the loop itself notices
	// a stop only between its passes.
	auto passes = [&w](uint32 n) {
		for(uint32 i = 0; i < n; i++) {
			w.sync_step(100, true, false);
			set_random_mode(STEPPING_RANDOM);
			w.step();
			clear_random_mode(STEPPING_RANDOM);
		}
	};
	// 2^16 ticks are 655.36 frames of 100 ticks: the step after the 656th
	// frame changes the month, once.
	passes(655);
	EXPECT_EQ(w.get_current_month(), month);
	passes(1);
	EXPECT_EQ(w.get_current_month(), month + 1);
	passes(1);
	EXPECT_EQ(w.get_current_month(), month + 1);
}


TEST_F(LoopTest, AutosaveNamesAndWhenItIsSkipped)
{
	struct { sint32 every; bool network; std::vector<std::string> names; } cases[] = {
		{ 3, false, { "save/autosave01.sve", "save/autosave04.sve", "save/autosave07.sve", "save/autosave10.sve" } },
		{ 12, false, { "save/autosave01.sve" } },
		{ 3, true, {} },
		{ 0, false, {} },
	};
	// As above: no "save" folder beside the test, whatever folder it runs in.
	temp_dir_t dir;
	scoped_cwd_t in_dir(dir.path());
	for(const auto &c : cases) {
		SCOPED_TRACE(c.every);
		karte_t &w = make_world(8, 8);
		env_t::autosave = c.every;
		env_t::networkmode = c.network;
		log_capture_t log;
		w.step_month(12);
		env_t::networkmode = false;
		EXPECT_EQ(log.count("save/autosave"), (int)c.names.size());
		for(const std::string &name : c.names) {
			EXPECT_EQ(log.count(name), 1) << name;
		}
	}
	for(sint32 m = 0; m < 12; m++) {
		char expected[32];
		snprintf(expected, sizeof(expected), "save/autosave%02d.sve", m + 1);
		EXPECT_EQ(karte_t::autosave_name(m), expected);
	}
}


TEST_F(LoopTest, SeasonalPassChunks)
{
	// Squares per step: a sixteenth of the map, at least 16384.
	struct { sint32 x, y; uint32 chunk; uint32 steps; } cases[] = {
		{ 512, 512, 16384, 16 },
		{ 1024, 512, 32768, 16 },
		{ 300, 300, 16384, 6 },
		{ 64, 64, 4096, 1 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.x);
		karte_t &w = make_world(c.x, c.y);
		ASSERT_EQ(w.get_snowline_change_pending(), 0);
		// A new winter snowline makes the snowline move.
		w.get_settings().set_winter_snowline((sint16)(w.get_settings().get_winter_snowline() - 2));
		w.recalc_season_snowline(true);
		ASSERT_EQ(w.get_snowline_change_pending(), 1);
		const uint32 n = (uint32)c.x * (uint32)c.y;
		for(uint32 s = 1; s < c.steps; s++) {
			w.step();
			EXPECT_EQ(w.get_season_tile_pos(), s * c.chunk);
			EXPECT_EQ(w.get_snowline_change_pending(), 1);
		}
		w.step();
		EXPECT_EQ(w.get_season_tile_pos(), 0u);
		EXPECT_EQ(w.get_snowline_change_pending(), 0);
		(void)n;
	}
}


TEST_F(LoopTest, SnowlineAndSeasonFollowTheDate)
{
	karte_t &w = make_world(8, 8);
	w.get_settings().set_climate_border(arctic_climate, 15);
	w.get_settings().set_winter_snowline(5);
	w.recalc_season_snowline(false);
	// Start of January: factor 99.
	EXPECT_EQ(w.get_snowline(), 16 - (11 * 99) / 100);
	EXPECT_EQ(w.get_season(), 2);
	// Half of January: factor 97.
	w.sync_step(1u << 19, true, false);
	w.recalc_season_snowline(false);
	EXPECT_EQ(w.get_snowline(), 6);
	// July is summer without snow.
	w.step_month(6);
	w.recalc_season_snowline(false);
	EXPECT_EQ(w.get_season(), 0);
}


TEST_F(LoopTest, StatisticsRollAndCountTheWorld)
{
	karte_t &w = make_world(32, 32);
	w.update_history();
	// Without cities the ratios are 0, not a division by zero.
	EXPECT_EQ(w.get_finance_history_month(0, karte_t::WORLD_PAS_RATIO), 0);
	EXPECT_EQ(w.get_finance_history_year(0, karte_t::WORLD_GROWTH), 0);

	stadt_t *city = new stadt_t(w.get_public_player(), koord(5, 5), 100);
	w.add_city(city);
	city->book(300, stadt_t::HIST_CITIZENS);
	city->book(50, stadt_t::HIST_PAS_TRANSPORTED);
	city->book(199, stadt_t::HIST_PAS_GENERATED);
	w.buche(4, karte_t::WORLD_CITYCARS);
	w.update_history();
	EXPECT_EQ(w.get_finance_history_month(0, karte_t::WORLD_TOWNS), 1);
	EXPECT_EQ(w.get_finance_history_month(0, karte_t::WORLD_CITIZENS), 300);
	EXPECT_EQ(w.get_finance_history_month(0, karte_t::WORLD_GROWTH), 300);
	EXPECT_EQ(w.get_finance_history_month(0, karte_t::WORLD_PAS_RATIO), 10000 * 50 / 200);
	EXPECT_EQ(w.get_finance_history_month(0, karte_t::WORLD_PAS_GENERATED), 199);
	// First year: no growth against a year of no citizens.
	EXPECT_EQ(w.get_finance_history_year(0, karte_t::WORLD_GROWTH), 0);
	EXPECT_EQ(w.get_finance_history_year(0, karte_t::WORLD_CITYCARS), 4);

	w.step_month(1);
	// The rolled row keeps last month; row 0 keeps its values until the
	// next update.
	EXPECT_EQ(w.get_finance_history_month(1, karte_t::WORLD_CITIZENS), 300);
	EXPECT_EQ(w.get_finance_history_month(1, karte_t::WORLD_CITYCARS), 4);
	EXPECT_EQ(w.get_finance_history_month(0, karte_t::WORLD_CITYCARS), 4);
	w.update_history();
	// The new month starts from the city's own size, not the booked one.
	EXPECT_EQ(w.get_finance_history_month(0, karte_t::WORLD_GROWTH), city->get_inhabitants() - 300);
}


// The lockstep: whatever the machine's speed (frames drawn by the interrupt
// checks at other moments, more or fewer passes a step), the same number of
// steps gives the same world, down to the bytes of its savegame: a joining
// client loads what the server saved, fields the world's digest leaves out
// included.
TEST_F(LoopTest, SameSeedAndStepsGiveTheSameWorld)
{
	struct outcome_t {
		uint32 seed, ticks, month;
		std::vector<sint64> stats;
		std::string saved;
	};
	temp_dir_t dir;
	const plainstring saved_pak = env_t::objfilename;
	env_t::objfilename = "pak.test/";
	auto run = [&](uint32 cost_per_read) {
		setkelrand(4711, 17);
		// Only a load resets the power payment period, which a new world
		// takes over from the one before it.
		senke_t::new_world();
		karte_t &w = make_world(64, 64, 16);
		for(int i = 0; i < 3; i++) {
			stadt_t *city = new stadt_t(w.get_public_player(), koord((sint16)(10 + 20 * i), 20), 500);
			w.add_city(city);
		}
		w.set_pause(false);
		w.set_fast_forward(true);
		const uint32 steps = w.get_steps();
		run_steps(2000, cost_per_read);
		// The loop notices the stop only between its passes, so it may have
		// run one pass more: both runs end after the same passes.
		intr_disable();
		EXPECT_LE(w.get_steps(), steps + 2001);
		while(w.get_steps() < steps + 2001) {
			w.sync_step(100, true, false);
			set_random_mode(STEPPING_RANDOM);
			w.step();
			clear_random_mode(STEPPING_RANDOM);
		}
		w.update_history();
		outcome_t o{ get_random_seed(), w.get_ticks(), w.get_current_month(), {}, {} };
		for(int row = 0; row < 12; row++) {
			for(int col = 0; col < karte_t::MAX_WORLD_COST; col++) {
				o.stats.push_back(w.get_finance_history_month(row, col));
				o.stats.push_back(w.get_finance_history_year(row, col));
			}
		}
		const std::string file = dir.file("paced.sve");
		EXPECT_TRUE(w.save(file.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
		o.saved = temp_dir_t::read(file);
		return o;
	};
	const outcome_t a = run(0);
	EXPECT_GT(a.month % 12, 0u) << "the run should cross months";
	EXPECT_FALSE(a.saved.empty());
	// A slow machine, and one whose every clock reading takes a frame time.
	for(const uint32 cost : { 3u, 40u }) {
		SCOPED_TRACE(cost);
		const outcome_t b = run(cost);
		EXPECT_EQ(a.seed, b.seed);
		EXPECT_EQ(a.ticks, b.ticks);
		EXPECT_EQ(a.month, b.month);
		EXPECT_EQ(a.stats, b.stats);
		EXPECT_TRUE(a.saved == b.saved) << "the savegames differ";
	}
	env_t::objfilename = saved_pak;
}

} // namespace

namespace {

// Counts the frames it is stepped in and the time they carried.
struct frame_counter_t : sync_steppable
{
	uint32 frames = 0;
	uint32 time = 0;
	sync_result sync_step(uint32 delta_t) override
	{
		frames++;
		time += delta_t;
		return SYNC_OK;
	}
};


TEST_F(LoopTest, FramesAndStepsOutOfBounds)
{
	karte_t &w = make_world(8, 8, 30);
	frame_counter_t counter;
	w.get_sync_list_main().add(&counter);

	// A paused frame draws but moves nothing.
	w.sync_step(0, false, true);
	EXPECT_EQ(counter.frames, 0u);
	EXPECT_EQ(w.get_ticks(), 0u);

	{
		log_capture_t log;
		w.sync_step(20000, true, false);
		EXPECT_EQ(w.get_ticks(), 10000u);
		EXPECT_EQ(counter.time, 10000u);
		EXPECT_TRUE(log.contains("delta_t too large: 20000"));
	}

	// A normal step long after the last one skips its work and comes back
	// 10 ms later.
	w.set_pause(false);
	{
		log_capture_t log;
		w.sync_step(10000, true, false);
		w.sync_step(10, true, false);
		const uint32 steps = w.get_steps();
		w.step();
		EXPECT_EQ(w.get_steps(), steps);
		EXPECT_TRUE(log.contains("delta_t (10010) out of bounds!"));
		w.step();
		EXPECT_EQ(w.get_steps(), steps + 1);
	}
	w.get_sync_list_main().remove(&counter);

	// Months of 2^30 ticks: the boundary after the third month does not
	// fit 32 bits, so the clock is taken modulo the month.
	w.set_pause(true);
	const uint32 month = w.get_current_month();
	log_capture_t log;
	for(uint32 m = 1; m <= 3; m++) {
		while(w.get_ticks() <= m << 30) {
			w.sync_step(10000, true, false);
		}
		w.step();
		EXPECT_EQ(log.contains("Ticks were overflowing => reset"), m == 3) << m;
	}
	EXPECT_EQ(w.get_current_month(), month + 3);
	EXPECT_LT(w.get_ticks(), 1u << 30);
	// The next boundary is one month on.
	while(w.get_ticks() <= 1u << 30) {
		w.sync_step(10000, true, false);
	}
	w.step();
	EXPECT_EQ(w.get_current_month(), month + 4);
}

} // namespace


TEST(MonthChangeCompanies, BankruptCompaniesLeaveInJanuaryAndFailingOnesAtOnce)
{
	const bool saved_network = env_t::networkmode;
	const sint32 saved_autosave = env_t::autosave;
	env_t::networkmode = false;
	env_t::autosave = 0;
	{
		test_world_t::options_t o;
		o.textures = false;
		test_world_t tw(8, 8, o);
		karte_t &w = tw.world();
		w.step_month((sint16)((10 - w.get_last_month() + 12) % 12));
		ASSERT_EQ(10, w.get_last_month());
		for(uint8 nr : { 3, 4, 5, 6 }) {
			ASSERT_EQ(nullptr, w.init_new_player(nr, 1));
		}
		// Bankrupt: no money, no property, nothing running.
		w.get_player(0)->get_finance()->set_account_balance(0);
		w.get_player(3)->get_finance()->set_account_balance(0);
		// In debt with convoys this year: its own month gives up.
		w.get_player(4)->get_finance()->set_account_balance(-10);
		w.get_player(4)->book_convoi_number(1);

		w.step_month(1);
		EXPECT_NE(nullptr, w.get_player(3));
		EXPECT_EQ(nullptr, w.get_player(4));

		w.step_month(1);
		ASSERT_EQ(0, w.get_last_month());
		EXPECT_EQ(nullptr, w.get_player(3));
		EXPECT_NE(nullptr, w.get_player(5));
		// The first slots never go for bankruptcy.
		EXPECT_NE(nullptr, w.get_player(0));
		EXPECT_NE(nullptr, w.get_player(1));

		// In free play nobody goes.
		w.get_settings().set_freeplay(true);
		w.get_player(6)->get_finance()->set_account_balance(0);
		w.step_month(12);
		EXPECT_NE(nullptr, w.get_player(6));
	}
	env_t::networkmode = saved_network;
	env_t::autosave = saved_autosave;
}


// The step visits the companies of the slots held at that step, in slot
// order, whatever founded or removed them before: a goods company shows its
// turn by leaving a state it does not know.
TEST_F(LoopTest, EveryStepReachesTheCompaniesOfTheSlotsHeldThen)
{
	karte_t &w = make_world(16, 16);
	intr_disable();
	const sint32 unknown = 99;
	auto goods = [&](uint8 nr) { return static_cast<ai_goods_t *>(w.get_player(nr)); };
	// The slots among these whose company took its turn in one step.
	auto step_and_see = [&](std::initializer_list<uint8> slots) {
		for(uint8 nr : slots) {
			goods(nr)->set_active(true);
			goods(nr)->set_state(unknown);
		}
		w.step();
		std::vector<uint8> stepped;
		for(uint8 nr : slots) {
			if(goods(nr)->get_state() != unknown) {
				stepped.push_back(nr);
			}
			goods(nr)->set_active(false);
		}
		return stepped;
	};
	// A new goods company takes its first turn 50 steps after it was founded.
	auto found = [&](std::initializer_list<uint8> slots) {
		for(uint8 nr : slots) {
			ASSERT_EQ(w.init_new_player(nr, 2), nullptr) << (int)nr;
		}
		for(int i = 0; i < 50; i++) {
			w.step();
		}
	};
	found({ 3, 9, 14 });
	EXPECT_EQ(step_and_see({ 3, 9, 14 }), (std::vector<uint8>{ 3, 9, 14 }));
	w.remove_player(9);
	found({ 6, 12 });
	EXPECT_EQ(step_and_see({ 3, 6, 12, 14 }), (std::vector<uint8>{ 3, 6, 12, 14 }));
	w.remove_player(3);
	w.remove_player(14);
	found({ 2 });
	EXPECT_EQ(step_and_see({ 2, 6, 12 }), (std::vector<uint8>{ 2, 6, 12 }));
	// A new map starts with the first two companies only.
	w.destroy();
	w.init_tiles();
	w.reset_clock();
	found({ 7 });
	EXPECT_EQ(step_and_see({ 7 }), (std::vector<uint8>{ 7 }));
	EXPECT_EQ(w.get_player(2), nullptr);
	EXPECT_NE(w.get_player(0), nullptr);
	EXPECT_NE(w.get_player(1), nullptr);
}

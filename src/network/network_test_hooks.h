#ifndef NETWORK_NETWORK_TEST_HOOKS_H
#define NETWORK_NETWORK_TEST_HOOKS_H

// Test-only hooks for lockstep tests between processes. Nothing here runs
// unless a test asks for it on the command line.

#include <string>

#include "../keltypes.h"

class karte_t;

// For tests only: what the tests of lockstep play between processes need of
// each instance of a network game. An instance can issue tool uses, company
// creations and chat lines at given sync steps from a file, quit after a
// sync step, and write at every sync step its checklist and a digest of its
// world, so that the dumps of all instances can be compared line by line.
// Nothing here runs unless a test asks for it on the command line.
//
// The action file has one action per line, "#" starting a comment:
//   <sync step> road <x>,<y> <x>,<y>   the active company builds a road
//   <sync step> road free <n>          the same on the n-th free stretch of
//                                      five flat land tiles (row by row)
//   <sync step> company <slot>         a new human company in that slot
//   <sync step> chat <text>            a public chat line
//   <sync step> password <slot> <text> sets the company's password, once
//                                      the company is there
//   <sync step> random                 one extra random draw (a desync)
//   <sync step> nudge                  moves the first tree a pixel on this
//                                      instance only (a hidden difference)
//   <sync step> when_locked <slot> <action...>
//                                      the action once the company has a
//                                      password on this instance
//   <sync step> scenario <name>        starts the pakset's scenario
//   <sync step> eval <code>            a line for the scenario's script
//   <sync step> new_year               the script's call at a year's change
//   <sync step> scenario_state         logs the scenario's state, masks,
//                                      rule count and the goal text
//   <sync step> scenario_window        logs the tab that the scenario's
//                                      information window shows, or closed
//   <sync step> messages [<n>]         logs the scenario's news messages,
//                                      once there are at least n
class network_test_hooks_t
{
public:
	// Reads the action file; false (and logged) when it cannot be read.
	// Lines it does not understand are logged and skipped.
	static bool load_actions(const char *file_name);
	// Quits the program once this sync step is done (0: never); a server
	// waits for its clients to leave first, and every instance for its
	// waiting actions, for a while at most.
	static void set_quit_after(uint32 sync_step);
	// Writes a line per sync step to the file, and beside it into
	// "<file>.tiles" the step and the world digest's block digests in hex,
	// so that two instances' dumps can be traced to the first block of tiles
	// that differs.
	static bool open_dump(const char *file_name);
	// Makes every month of the world 2^bits ticks long, shorter than the
	// settings allow (0: the settings' length), so that a test sees month
	// changes within seconds. Every instance of the game must be started
	// with the same value; the savegame keeps the settings' length.
	static void set_month_bits(uint32 bits);
	// The month length in bits that the world uses.
	static uint32 month_bits(uint32 settings_bits);
	// Compares the pakset with the server at the address once the program
	// has started, writes the report into the file and quits.
	static void set_pakset_comparison(const char *address, const char *report_file);
	// Runs the comparison asked for; whether one was asked for.
	static bool run_pakset_comparison();
	// Forgets everything (tests in one process).
	static void reset();
	static bool is_active();

	// Called by the world's loop after each sync step has been recorded.
	static void after_sync_step(karte_t *world);

	// The digest of everything that must be equal on every instance:
	// heights, the objects of every tile, convoys with position and state,
	// company balances. Nothing that is the instance's own (view, active
	// company, windows, cursor, smoke) enters it.
	static uint64 world_digest(const karte_t *world);
	// One dump line: sync step, checklist, month, digest.
	static std::string dump_line(const karte_t *world, uint32 sync_step);
};

#endif

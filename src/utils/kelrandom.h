#ifndef UTILS_KELRANDOM_H
#define UTILS_KELRANDOM_H

// Two generators with opposite duties.
//
// The synchronised generator (kelrand) gives the same sequence on every
// instance of a network game: everything that changes the world by chance
// draws from it, always in the same order, and its state is part of the
// lockstep check and of the savegame. Main thread only.
//
// The free generator (kel_async_rand) serves everything that may differ
// between instances: drawing, sound, music order, smoke. No lock; concurrent
// use gives unsynchronised but harmless numbers.

#include "../keltypes.h"

// Random-mode bits: which part of the program is running. Each user sets its
// bit on entry and clears it on exit. While INTERACTIVE_RANDOM is set the
// synchronised generator refuses to draw, which catches local code that would
// desynchronise a network game.
enum {
	INTERACTIVE_RANDOM   = 1,  // user events, eye candy, parallel map loops
	STEPPING_RANDOM      = 2,  // the world steps
	SYNC_STEPPING_RANDOM = 4,  // a sync step runs
	LOADING_RANDOM       = 8,  // a game is being loaded
	ENLARGING_RANDOM     = 16  // the map is being enlarged
};

// The generator's state behind the inline draws; only kelrandom.cc changes
// it.
namespace kelrand_state {
// The words of the state block in the order they are drawn.
constexpr int BLOCK_WORDS = 624;
// The output of each state word of the block (the word tempered).
extern uint32 output[BLOCK_WORDS];
// The word the next draw takes; BLOCK_WORDS: the block is used up;
// BLOCK_WORDS + 1: never seeded.
extern int next;
extern uint8 mode;
// Makes the next block (seeding a generator never seeded with the default
// seed) and draws its first word.
uint32 draw_from_new_block();
// Reports a draw while INTERACTIVE_RANDOM is set.
void refuse_interactive_draw();
}

inline void set_random_mode(uint8 bits) { kelrand_state::mode |= bits; }
inline void clear_random_mode(uint8 bits) { kelrand_state::mode &= (uint8)~bits; }
inline uint8 get_random_mode() { return kelrand_state::mode; }

// The next full 32-bit output of the synchronised generator, without the mode
// test.
inline uint32 kelrand_plain()
{
	if(kelrand_state::next < kelrand_state::BLOCK_WORDS) {
		return kelrand_state::output[kelrand_state::next++];
	}
	return kelrand_state::draw_from_new_block();
}

// A number from 0 to max - 1 of the synchronised generator; 0 for max below
// 2, and then nothing is drawn. Fatal while INTERACTIVE_RANDOM is set.
inline uint32 kelrand(uint32 max)
{
	if(kelrand_state::mode & INTERACTIVE_RANDOM) {
		kelrand_state::refuse_interactive_draw();
	}
	if(max < 2) {
		return 0;
	}
	return kelrand_plain() % max;
}

// Two numbers from 0 to max - 1, the same as two calls of kelrand(max) give
// in their order; the block is checked once for both.
inline void kelrand_two(uint32 max, uint32 &first, uint32 &second)
{
	const int at = kelrand_state::next;
	if(!(kelrand_state::mode & INTERACTIVE_RANDOM) && at < kelrand_state::BLOCK_WORDS - 1 && max >= 2) {
		const uint32 *const words = kelrand_state::output + at;
		kelrand_state::next = at + 2;
		first = words[0] % max;
		second = words[1] % max;
		return;
	}
	first = kelrand(max);
	second = kelrand(max);
}

// The state word the next draw will use (before tempering), for the lockstep
// checklist and the savegame. Regenerates the block when it is used up, but
// draws nothing.
uint32 get_random_seed();

// Unless seed is 0xFFFFFFFF: seeds the synchronised generator with it, seeds
// the free generator with seed plus the clock, and clears all mode bits.
// Unless noise_seed is 0xFFFFFFFF: the noise seed becomes noise_seed * 15731.
// Returns the noise seed in force before the call.
uint32 setkelrand(uint32 seed, uint32 noise_seed);

// A number from 0 to max - 1 of the free generator; 0 for max 0 (no draw).
uint32 kel_async_rand(uint32 max);

// Value noise for generated heights: six octaves, the first with a period of
// 64 tiles, each further one with twice the frequency and `persistence` times
// the amplitude.
double perlin_noise_2D(double x, double y, double persistence);

// Precomputes the lattice noise of a map of width x height tiles (with a
// border of one lattice point on every side) so that perlin_noise_2D reads
// it instead of computing it. Values agree with the computed ones up to
// single-precision rounding. Positions whose lattice points fall outside the
// precomputed area are computed as without the map.
void init_perlin_map(sint32 width, sint32 height);
void exit_perlin_map();

// The integer logarithms share their names with the floating point functions
// of <cmath>: pass uint32 values, an int argument may pick the other one.
// Index of the highest set bit; 0 for 0 and 1.
uint32 log2(uint32 n);
// ((log2(n) + 1) * 1233) >> 12: an approximation of the decimal logarithm
// (both 999 and 1000 give 3).
uint32 log10(uint32 n);

// The largest r with r * r <= n.
uint32 sqrt_i32(uint32 n);
uint64 sqrt_i64(uint64 n);

#endif

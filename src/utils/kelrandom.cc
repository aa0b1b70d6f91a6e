// The synchronised and the unsynchronised random generators, the Perlin
// noise of the map, and integer logarithms and square roots.

#include "kelrandom.h"

#include "../kelsys.h"

#include <cmath>
#include <string.h>

#include "log.h"
#include "../kelmem.h"

namespace {

// ---- synchronised generator: MT19937 ----------------------------------------

constexpr int MT_N = kelrand_state::BLOCK_WORDS;
constexpr int MT_M = 397;
constexpr uint32 MT_MATRIX_A = 0x9908b0dfu;
constexpr uint32 MT_UPPER_MASK = 0x80000000u;
constexpr uint32 MT_LOWER_MASK = 0x7fffffffu;

uint32 mersenne_twister[MT_N];

uint32 async_rand_seed = dr_time() + 12345678u;

uint32 noise_seed = 0;


void init_twister(uint32 seed)
{
	mersenne_twister[0] = seed;
	for(int i = 1; i < MT_N; i++) {
		const uint32 prev = mersenne_twister[i - 1];
		mersenne_twister[i] = 1812433253u * (prev ^ (prev >> 30)) + (uint32)i;
	}
	kelrand_state::next = MT_N;
}


// Four lanes of 32 bits; the compiler turns them into vector instructions
// where the machine has them and into plain ones elsewhere.
typedef uint32 lanes_t __attribute__((vector_size(16)));

lanes_t load_lanes(const uint32 *p)
{
	lanes_t v;
	memcpy(&v, p, sizeof(v));
	return v;
}


void store_lanes(uint32 *p, lanes_t v)
{
	memcpy(p, &v, sizeof(v));
}


// The new value of state word k, from words k and k + 1 of the old block
// and the word `far` (k + M, or k + M - N from the new block).
uint32 twist(uint32 k0, uint32 k1, uint32 far)
{
	const uint32 y = (k0 & MT_UPPER_MASK) | (k1 & MT_LOWER_MASK);
	return far ^ (y >> 1) ^ ((0u - (y & 1u)) & MT_MATRIX_A);
}


lanes_t twist_lanes(lanes_t k0, lanes_t k1, lanes_t far)
{
	const lanes_t y = (k0 & MT_UPPER_MASK) | (k1 & MT_LOWER_MASK);
	return far ^ (y >> 1) ^ ((lanes_t{} - (y & 1u)) & MT_MATRIX_A);
}


// Regenerates the whole block of state words and their outputs. Four words
// at a time read only words that the same four do not write: the old words
// k + 1 (read before they are stored) and k + M, or the new words k + M - N,
// which lie more than four words back.
void generate_block()
{
	uint32 *const mt = mersenne_twister;
	int k = 0;
	for(; k + 4 <= MT_N - MT_M; k += 4) {
		store_lanes(mt + k, twist_lanes(load_lanes(mt + k), load_lanes(mt + k + 1), load_lanes(mt + k + MT_M)));
	}
	for(; k < MT_N - MT_M; k++) {
		mt[k] = twist(mt[k], mt[k + 1], mt[k + MT_M]);
	}
	for(; k + 4 <= MT_N - 1; k += 4) {
		store_lanes(mt + k, twist_lanes(load_lanes(mt + k), load_lanes(mt + k + 1), load_lanes(mt + k + (MT_M - MT_N))));
	}
	for(; k < MT_N - 1; k++) {
		mt[k] = twist(mt[k], mt[k + 1], mt[k + (MT_M - MT_N)]);
	}
	mt[MT_N - 1] = twist(mt[MT_N - 1], mt[0], mt[MT_M - 1]);
	static_assert(MT_N % 4 == 0, "the outputs are tempered four at a time");
	for(k = 0; k < MT_N; k += 4) {
		lanes_t y = load_lanes(mt + k);
		y ^= y >> 11;
		y ^= (y << 7) & 0x9d2c5680u;
		y ^= (y << 15) & 0xefc60000u;
		y ^= y >> 18;
		store_lanes(kelrand_state::output + k, y);
	}
	kelrand_state::next = 0;
}


// Makes sure a state word is ready at the index; a generator that was never
// seeded starts from the reference default seed.
void ensure_word()
{
	if(kelrand_state::next >= MT_N) {
		if(kelrand_state::next == MT_N + 1) {
			init_twister(5489u);
		}
		generate_block();
	}
}


// ---- value noise ------------------------------------------------------------

// The precomputed lattice noise of the points (-1, -1) .. (map_w - 2, map_h - 2).
int map_w = 0;
int map_h = 0;
float *map = nullptr;

// Lattice noise in (-1, 1]; all arithmetic in 32 bits with wrap-around.
double int_noise(sint32 x, sint32 y)
{
	uint32 n = (uint32)x + 101u * (uint32)y + noise_seed;
	n = (n << 13) ^ n;
	const uint32 v = (n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7fffffffu;
	return 1.0 - (double)v / 1073741824.0;
}


float map_at(sint32 x, sint32 y)
{
	return map[(y + 1) * map_w + (x + 1)];
}


double smoothed_noise(sint32 x, sint32 y)
{
	// The map serves a point only when all nine values lie inside it.
	if(map && x >= 0 && y >= 0 && x + 2 < map_w && y + 2 < map_h) {
		const float corners = map_at(x - 1, y - 1) + map_at(x + 1, y - 1) + map_at(x - 1, y + 1) + map_at(x + 1, y + 1);
		const float sides = map_at(x - 1, y) + map_at(x + 1, y) + map_at(x, y - 1) + map_at(x, y + 1);
		const float center = map_at(x, y);
		return (double)corners / 16.0 + (double)sides / 8.0 + (double)center / 4.0;
	}
	const double corners = int_noise(x - 1, y - 1) + int_noise(x + 1, y - 1) + int_noise(x - 1, y + 1) + int_noise(x + 1, y + 1);
	const double sides = int_noise(x - 1, y) + int_noise(x + 1, y) + int_noise(x, y - 1) + int_noise(x, y + 1);
	const double center = int_noise(x, y);
	return corners / 16.0 + sides / 8.0 + center / 4.0;
}


double linear(double a, double b, double t)
{
	return a * (1.0 - t) + b * t;
}


double interpolated_noise(double u, double v)
{
	const double fu = std::floor(u);
	const double fv = std::floor(v);
	const sint32 ix = (sint32)fu;
	const sint32 iy = (sint32)fv;
	const double tu = u - fu;
	const double tv = v - fv;

	const double top = linear(smoothed_noise(ix, iy), smoothed_noise(ix + 1, iy), tu);
	const double bottom = linear(smoothed_noise(ix, iy + 1), smoothed_noise(ix + 1, iy + 1), tu);
	return linear(top, bottom, tv);
}

}


// ---- synchronised generator -------------------------------------------------

namespace kelrand_state {

uint32 output[BLOCK_WORDS];
int next = BLOCK_WORDS + 1;
uint8 mode = 0;


uint32 draw_from_new_block()
{
	ensure_word();
	return output[next++];
}


void refuse_interactive_draw()
{
	dbg->fatal("kelrand()", "assertion \"(random_origin&INTERACTIVE_RANDOM) == 0\" failed");
}

}


uint32 get_random_seed()
{
	ensure_word();
	return mersenne_twister[kelrand_state::next];
}


uint32 setkelrand(uint32 seed, uint32 new_noise_seed)
{
	const uint32 old_noise_seed = noise_seed;
	if(seed != 0xFFFFFFFFu) {
		init_twister(seed);
		async_rand_seed = seed + dr_time();
		kelrand_state::mode = 0;
	}
	if(new_noise_seed != 0xFFFFFFFFu) {
		noise_seed = new_noise_seed * 15731u;
	}
	return old_noise_seed;
}


// ---- free generator ---------------------------------------------------------

uint32 kel_async_rand(uint32 max)
{
	if(max == 0) {
		return 0;
	}
	async_rand_seed = async_rand_seed * 3141592621u + 1u;
	return (async_rand_seed >> 8) % max;
}


// ---- value noise ------------------------------------------------------------

void init_perlin_map(sint32 width, sint32 height)
{
	exit_perlin_map();
	if(width < 0 || height < 0) {
		return;
	}
	const sint64 w = (sint64)width + 2;
	const sint64 h = (sint64)height + 2;
	if(w * h > 0x7fffffff) {
		// Indices are ints; such a map would not fit in memory anyway.
		dbg->error("init_perlin_map()", "map of %d x %d too large, noise is computed", width, height);
		return;
	}
	map_w = (int)w;
	map_h = (int)h;
	map = xmalloc_array<float>((size_t)(w * h));
	for(sint32 y = -1; y <= height; y++) {
		for(sint32 x = -1; x <= width; x++) {
			map[(y + 1) * map_w + (x + 1)] = (float)int_noise(x, y);
		}
	}
}


void exit_perlin_map()
{
	guarded_free(map);
	map = nullptr;
	map_w = 0;
	map_h = 0;
}


double perlin_noise_2D(double x, double y, double persistence)
{
	double total = 0.0;
	double amplitude = 1.0;
	double frequency = 1.0 / 64.0;
	for(int k = 0; k < 6; k++) {
		total += interpolated_noise(x * frequency, y * frequency) * amplitude;
		frequency *= 2.0;
		amplitude *= persistence;
	}
	return total;
}


// ---- integer functions --------------------------------------------------------

uint32 log2(uint32 n)
{
	uint32 i = 0;
	while(n > 1) {
		n >>= 1;
		i++;
	}
	return i;
}


uint32 log10(uint32 n)
{
	return ((log2(n) + 1) * 1233) >> 12;
}


namespace {

// The integer square root (rounded down), digit by digit in base 4 from the
// highest even bit of T: the same steps on every machine.
template<class T>
T integer_sqrt(T n)
{
	T result = 0;
	T bit = (T)1 << (sizeof(T) * 8 - 2);
	while(bit > n) {
		bit >>= 2;
	}
	while(bit != 0) {
		if(n >= result + bit) {
			n -= result + bit;
			result = (result >> 1) + bit;
		}
		else {
			result >>= 1;
		}
		bit >>= 2;
	}
	return result;
}

} // namespace


uint32 sqrt_i32(uint32 n)
{
	return integer_sqrt<uint32>(n);
}


uint64 sqrt_i64(uint64 n)
{
	return integer_sqrt<uint64>(n);
}

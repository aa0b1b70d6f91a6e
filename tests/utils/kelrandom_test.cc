#include "utils/kelrandom.h"

#include <gtest/gtest.h>

#include <random>

#include "support/fatal_pattern.h"

namespace {

// The output transformation of MT19937, applied to a raw state word.
uint32 temper(uint32 y)
{
	y ^= y >> 11;
	y ^= (y << 7) & 0x9d2c5680u;
	y ^= (y << 15) & 0xefc60000u;
	y ^= y >> 18;
	return y;
}


class KelrandTest : public ::testing::Test
{
protected:
	void TearDown() override
	{
		clear_random_mode(0xFF);
		exit_perlin_map();
	}
};

}


TEST_F(KelrandTest, ReproducesTheReferenceSequence)
{
	setkelrand(5489, 0xFFFFFFFF);
	const uint32 first[] = { 3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u };
	for(uint32 expected : first) {
		EXPECT_EQ(kelrand_plain(), expected);
	}
	for(int i = 6; i < 10000; i++) {
		kelrand_plain();
	}
	EXPECT_EQ(kelrand_plain(), 4123659995u) << "10000th output";
}


// Two generators fed the same seeds and the same calls: this one and the
// standard library's MT19937. Reseeding in between and draws of every kind
// (bounded, unbounded, refused) must keep them in step.
TEST_F(KelrandTest, StaysInStepWithAReferenceGeneratorOverAMillionDraws)
{
	std::mt19937 reference;
	uint32 seed = 12345;
	uint32 mismatches = 0;
	for(uint32 i = 0; i < 1000000; i++) {
		if(i % 250000 == 0) {
			seed = seed * 2654435761u + 1;
			setkelrand(seed, 0xFFFFFFFF);
			reference.seed(seed);
		}
		const uint32 max = (i * 7919u) % 1000u;  // includes 0 and 1: nothing is drawn
		uint32 got, want;
		if(i % 3 == 0) {
			got = kelrand_plain();
			want = (uint32)reference();
		}
		else {
			got = kelrand(max);
			want = max < 2 ? 0 : (uint32)reference() % max;
		}
		if(got != want) {
			mismatches++;
		}
	}
	EXPECT_EQ(mismatches, 0u);
	EXPECT_EQ(temper(get_random_seed()), (uint32)reference());
}


// The seed of the lockstep check is the raw word of the next draw, also
// across the end of a block, and asking for it draws nothing.
TEST_F(KelrandTest, RandomSeedIsTheNextStateWord)
{
	setkelrand(42, 0xFFFFFFFF);
	for(int i = 0; i < 2000; i++) {
		const uint32 seed = get_random_seed();
		EXPECT_EQ(get_random_seed(), seed);
		ASSERT_EQ(temper(seed), kelrand_plain()) << "draw " << i;
	}
}


TEST_F(KelrandTest, BoundsBelowTwoDrawNothing)
{
	setkelrand(7, 0xFFFFFFFF);
	const uint32 seed = get_random_seed();
	EXPECT_EQ(kelrand(0), 0u);
	EXPECT_EQ(kelrand(1), 0u);
	EXPECT_EQ(get_random_seed(), seed);
	for(int i = 0; i < 1000; i++) {
		EXPECT_LT(kelrand(3), 3u);
	}
}


TEST_F(KelrandTest, RefusedWhileInteractive)
{
	setkelrand(1, 0xFFFFFFFF);
	set_random_mode(INTERACTIVE_RANDOM | STEPPING_RANDOM);
	EXPECT_EQ(get_random_mode(), INTERACTIVE_RANDOM | STEPPING_RANDOM);
	EXPECT_DEATH(kelrand(10),
		fatal_pattern("kelrand()", "assertion \"(random_origin&INTERACTIVE_RANDOM) == 0\" failed"));
	// The plain form is not guarded.
	kelrand_plain();
	clear_random_mode(INTERACTIVE_RANDOM);
	EXPECT_EQ(get_random_mode(), STEPPING_RANDOM);
	EXPECT_LT(kelrand(10), 10u);
}


// A pair drawn at once is the pair two single draws give, wherever in the
// block it starts (its second word the block's last, or in the next block)
// and for bounds that draw nothing; it is refused while interactive.
TEST_F(KelrandTest, APairIsTwoDrawsInTheirOrder)
{
	struct case_t
	{
		uint32 max;
		// Draws before the pair, from a fresh seed.
		int before;
	};
	const case_t cases[] = {
		{ 5, 0 }, { 5, 622 }, { 5, 623 }, { 5, 624 }, { 1000, 623 }, { 1, 100 }, { 0, 623 },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(testing::Message() << "max " << c.max << ", " << c.before << " draws before");
		std::mt19937 reference(99);
		setkelrand(99, 0xFFFFFFFF);
		for(int i = 0; i < c.before; i++) {
			kelrand_plain();
			reference();
		}
		uint32 first = 12345, second = 12345;
		kelrand_two(c.max, first, second);
		const uint32 want_first = c.max < 2 ? 0 : (uint32)reference() % c.max;
		const uint32 want_second = c.max < 2 ? 0 : (uint32)reference() % c.max;
		EXPECT_EQ(first, want_first);
		EXPECT_EQ(second, want_second);
		EXPECT_EQ(temper(get_random_seed()), (uint32)reference());
	}
	setkelrand(1, 0xFFFFFFFF);
	set_random_mode(INTERACTIVE_RANDOM);
	uint32 first = 0, second = 0;
	EXPECT_DEATH(kelrand_two(5, first, second),
		fatal_pattern("kelrand()", "assertion \"(random_origin&INTERACTIVE_RANDOM) == 0\" failed"));
}


TEST_F(KelrandTest, SetkelrandKeepsWhatItIsToldToKeep)
{
	setkelrand(99, 5);
	set_random_mode(LOADING_RANDOM | ENLARGING_RANDOM);
	const uint32 seed = get_random_seed();

	// Only the noise seed changes; the previous one is returned.
	EXPECT_EQ(setkelrand(0xFFFFFFFF, 6), 5u * 15731u);
	EXPECT_EQ(get_random_seed(), seed);
	EXPECT_EQ(get_random_mode(), LOADING_RANDOM | ENLARGING_RANDOM);

	// Only the generator changes; the modes are cleared.
	EXPECT_EQ(setkelrand(99, 0xFFFFFFFF), 6u * 15731u);
	EXPECT_EQ(get_random_mode(), 0);
	EXPECT_EQ(setkelrand(0xFFFFFFFF, 0xFFFFFFFF), 6u * 15731u);
}


TEST_F(KelrandTest, FreeGeneratorLeavesTheSynchronisedOneAlone)
{
	setkelrand(3, 0xFFFFFFFF);
	const uint32 seed = get_random_seed();
	set_random_mode(INTERACTIVE_RANDOM);
	EXPECT_EQ(kel_async_rand(0), 0u);
	EXPECT_EQ(kel_async_rand(1), 0u);
	bool seen[10] = {};
	for(int i = 0; i < 1000; i++) {
		const uint32 r = kel_async_rand(10);
		ASSERT_LT(r, 10u);
		seen[r] = true;
	}
	for(bool s : seen) {
		EXPECT_TRUE(s);
	}
	EXPECT_EQ(get_random_seed(), seed);
}


TEST(IntegerMath, Logarithms)
{
	const struct { uint32 n, log2, log10; } cases[] = {
		{ 0, 0, 0 }, { 1, 0, 0 }, { 2, 1, 0 }, { 3, 1, 0 }, { 7, 2, 0 }, { 8, 3, 1 },
		{ 99, 6, 2 }, { 999, 9, 3 }, { 1000, 9, 3 }, { 1024, 10, 3 },
		{ 0x80000000u, 31, 9 }, { 0xFFFFFFFFu, 31, 9 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(log2(c.n), c.log2) << c.n;
		EXPECT_EQ(log10(c.n), c.log10) << c.n;
	}
}


TEST(IntegerMath, SquareRoots)
{
	for(uint32 n = 0; n < 70000; n++) {
		const uint64 r = sqrt_i32(n);
		ASSERT_TRUE(r * r <= n && (r + 1) * (r + 1) > n) << n;
	}
	const struct { uint32 n, root; } cases32[] = {
		{ 0xFFFFFFFFu, 65535 }, { 0xFFFE0001u, 65535 }, { 0xFFFE0000u, 65534 }, { 1u << 30, 1u << 15 },
	};
	for(const auto &c : cases32) {
		EXPECT_EQ(sqrt_i32(c.n), c.root) << c.n;
	}
	const struct { uint64 n, root; } cases64[] = {
		{ 0, 0 }, { 1, 1 }, { 0xFFFFFFFFFFFFFFFFull, 0xFFFFFFFFull }, { 0xFFFFFFFE00000001ull, 0xFFFFFFFFull },
		{ 0xFFFFFFFE00000000ull, 0xFFFFFFFEull }, { 1ull << 62, 1ull << 31 }, { (1ull << 62) - 1, (1ull << 31) - 1 },
		{ 1000000000000ull, 1000000 }, { 999999999999ull, 999999 },
	};
	for(const auto &c : cases64) {
		EXPECT_EQ(sqrt_i64(c.n), c.root) << c.n;
	}
}


namespace {

// The lattice noise and its smoothing, computed here from their definition.
double lattice(sint32 x, sint32 y, uint32 seed)
{
	uint32 n = (uint32)x + 101u * (uint32)y + seed;
	n = (n << 13) ^ n;
	return 1.0 - (double)((n * (n * n * 15731u + 789221u) + 1376312589u) & 0x7fffffffu) / 1073741824.0;
}

double smoothed(sint32 x, sint32 y, uint32 seed)
{
	return (lattice(x - 1, y - 1, seed) + lattice(x + 1, y - 1, seed) + lattice(x - 1, y + 1, seed) + lattice(x + 1, y + 1, seed)) / 16
		+ (lattice(x - 1, y, seed) + lattice(x + 1, y, seed) + lattice(x, y - 1, seed) + lattice(x, y + 1, seed)) / 8
		+ lattice(x, y, seed) / 4;
}

}


// At the origin every octave falls on the lattice point (0, 0), so the sum is
// the smoothed noise there times the sum of the amplitudes; between lattice
// points the first octave interpolates linearly.
TEST_F(KelrandTest, NoiseFollowsItsDefinition)
{
	setkelrand(0xFFFFFFFF, 17);
	const uint32 seed = 17u * 15731u;
	const double p = 0.5;
	EXPECT_DOUBLE_EQ(perlin_noise_2D(0, 0, p), smoothed(0, 0, seed) * (1 + 0.5 + 0.25 + 0.125 + 0.0625 + 0.03125));
	EXPECT_DOUBLE_EQ(perlin_noise_2D(0, 0, 0.0), smoothed(0, 0, seed));
	EXPECT_DOUBLE_EQ(perlin_noise_2D(32, 0, 0.0), (smoothed(0, 0, seed) + smoothed(1, 0, seed)) / 2);
	EXPECT_DOUBLE_EQ(perlin_noise_2D(64, 128, 0.0), smoothed(1, 2, seed));

	setkelrand(0xFFFFFFFF, 18);
	EXPECT_NE(perlin_noise_2D(0, 0, p), smoothed(0, 0, seed) * 1.96875);
	EXPECT_DOUBLE_EQ(perlin_noise_2D(0, 0, 0.0), smoothed(0, 0, 18u * 15731u));
}


TEST_F(KelrandTest, NoiseMapGivesTheComputedValues)
{
	setkelrand(0xFFFFFFFF, 4711);
	const sint32 w = 96, h = 80;
	double computed[w][h];
	for(sint32 x = 0; x < w; x++) {
		for(sint32 y = 0; y < h; y++) {
			computed[x][y] = perlin_noise_2D(x, y, 0.6);
		}
	}
	init_perlin_map(w, h);
	for(sint32 x = 0; x < w; x++) {
		for(sint32 y = 0; y < h; y++) {
			ASSERT_NEAR(perlin_noise_2D(x, y, 0.6), computed[x][y], 1e-6) << x << "," << y;
		}
	}
	// Outside the map the noise is computed; nothing is read beyond it.
	const double outside = perlin_noise_2D(-500, 9000, 0.6);
	exit_perlin_map();
	EXPECT_DOUBLE_EQ(outside, perlin_noise_2D(-500, 9000, 0.6));
}

/*
 * Exercises a vector that keeps a weight with each element and maps a draw to the element whose
 * weight range holds it. make builds a vector from a string and a weight list; elements and
 * chosen_weights turn it back into plain vectors, so that insertions and removals can be compared
 * as a whole. The search is checked against worked tables and a linear scan, and failures that end
 * the process run as death tests.
 */
#include "tpl/weighted_vector_tpl.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "support/fatal_pattern.h"
#include "tpl/tpl_test_types.h"

namespace {

// The weight of every element as seen through at_weight: the number of
// draws 0 .. total-1 that choose it.
std::vector<uint32> chosen_weights(const weighted_vector_tpl<char> &v)
{
	std::vector<uint32> weights(v.get_count(), 0);
	// The draw equal to the total is left out: at_weight accepts it and gives the last element,
	// which would then count one too many.
	for(uint32 w = 0; w < v.get_sum_weight(); w++) {
		const char *chosen = &v.at_weight(w);
		for(uint32 i = 0; i < v.get_count(); i++) {
			// Compares addresses, not values, so that equal letters, as in "abcab", are counted
			// apart. This needs at_weight and operator[] to return references to the same stored
			// element.
			if(chosen == &v[i]) {
				weights[i]++;
			}
		}
	}
	return weights;
}

std::vector<char> elements(const weighted_vector_tpl<char> &v)
{
	std::vector<char> out;
	for(char c : v) {
		out.push_back(c);
	}
	return out;
}

// Only the terminator of names ends the loop, so weights must hold at least one entry for each
// letter.
weighted_vector_tpl<char> make(const char *names, std::initializer_list<uint32> weights)
{
	weighted_vector_tpl<char> v;
	const uint32 *w = weights.begin();
	for(const char *c = names; *c; c++, w++) {
		v.append(*c, *w);
	}
	return v;
}

}


TEST(WeightedVectorTpl, AtWeightWithAZeroWeightInTheMiddle)
{
	// Weights 3, 0, 2: start weights 0, 3, 3 and total 5.
	const weighted_vector_tpl<char> v = make("abc", { 3, 0, 2 });
	EXPECT_EQ(v.get_sum_weight(), 5u);
	// b starts at 3 like c, but its range is empty, so draw 3 goes to c. Draw 5 equals the total
	// and still belongs to the last element.
	const char expected[] = { 'a', 'a', 'a', 'c', 'c', 'c' };  // w = 0 .. 5
	for(uint32 w = 0; w < lengthof(expected); w++) {
		EXPECT_EQ(v.at_weight(w), expected[w]) << "w = " << w;
	}
}


// The binary search must agree with the plain definition (the element whose
// start weight is at most w and whose successor's start weight is above w)
// for every size, and for zero weights anywhere, including several in a row
// and at both ends.
TEST(WeightedVectorTpl, AtWeightAgreesWithLinearScan)
{
	// The fixed seed makes a failure repeatable. The numbers are reduced with % because the
	// standard fixes the output of mt19937 but not that of its distributions.
	std::mt19937 gen(12345);
	std::vector<uint32> sizes;
	for(uint32 n = 1; n <= 70; n++) {
		sizes.push_back(n);
	}
	// A town's buildings: sizes about powers of two.
	for(uint32 n : { 127u, 128u, 129u, 255u, 256u, 257u, 1000u }) {
		sizes.push_back(n);
	}
	for(uint32 n : sizes) {
		for(int round = 0; round < (n <= 70 ? 6 : 2); round++) {
			std::vector<uint32> weights(n);
			for(uint32 &w : weights) {
				// Zero comes up with chance 1/4 + 3/4 * 1/5, about 0.4, so runs of zero weights
				// are common; the other weights are 1 to 4.
				w = gen() % 4 == 0 ? 0 : gen() % 5;
			}
			// Each element is its own index, so the result of at_weight compares directly with the
			// index found by the scan.
			weighted_vector_tpl<uint32> v;
			std::vector<uint32> starts;
			uint32 total = 0;
			for(uint32 i = 0; i < n; i++) {
				v.append(i, weights[i]);
				starts.push_back(total);
				total += weights[i];
			}
			for(uint32 w = 0; w <= total; w++) {
				uint32 expected = 0;
				for(uint32 i = 0; i < n; i++) {
					// The last element has no successor; its range reaches to total + 1 so that
					// the draw w == total falls into it. With every weight zero this leaves draw 0
					// to the last element.
					const uint64 next = i + 1 < n ? starts[i + 1] : (uint64)total + 1;
					if(starts[i] <= w && w < next) {
						expected = i;
					}
				}
				ASSERT_EQ(v.at_weight(w), expected) << "n = " << n << ", w = " << w;
			}
		}
	}
}


TEST(WeightedVectorTpl, AllWeightsZeroChooseTheLast)
{
	const weighted_vector_tpl<char> v = make("xyz", { 0, 0, 0 });
	EXPECT_EQ(v.at_weight(0), 'z');
}


TEST(WeightedVectorTpl, LargestTotalWeight)
{
	weighted_vector_tpl<char> v;
	// The weights add up to 0xFFFFFFFF, the largest uint32, so one more than the total no longer
	// fits in 32 bits. a has the draws 0 to 0xFFFFFFFD, b has 0xFFFFFFFE, and the total itself
	// goes to b too.
	v.append('a', 0xFFFFFFFEu);
	v.append('b', 1);
	EXPECT_EQ(v.at_weight(0xFFFFFFFDu), 'a');
	EXPECT_EQ(v.at_weight(0xFFFFFFFEu), 'b');
	EXPECT_EQ(v.at_weight(0xFFFFFFFFu), 'b');
}


TEST(WeightedVectorTpl, InsertAtShiftsStartWeights)
{
	// order and weights describe the vector after x went into a, b, c with weights 3, 0, 2. Index
	// 9 lies past the end and appends, like index 3.
	struct {
		uint32 index;
		uint32 weight;
		const char *order;
		std::vector<uint32> weights;
	} cases[] = {
		{ 0, 4, "xabc", { 4, 3, 0, 2 } },
		{ 1, 4, "axbc", { 3, 4, 0, 2 } },
		{ 2, 4, "abxc", { 3, 0, 4, 2 } },
		{ 2, 0, "abxc", { 3, 0, 0, 2 } },
		{ 3, 4, "abcx", { 3, 0, 2, 4 } },
		{ 9, 4, "abcx", { 3, 0, 2, 4 } },
	};
	for(auto &c : cases) {
		weighted_vector_tpl<char> v = make("abc", { 3, 0, 2 });
		v.insert_at(c.index, 'x', c.weight);
		EXPECT_EQ(elements(v), std::vector<char>(c.order, c.order + 4)) << "index " << c.index;
		// For index 1 and weight 4 the start weights become 0, 3, 7, 7: draws 3 to 6 choose x, and
		// c moves from 3 to 7.
		EXPECT_EQ(chosen_weights(v), c.weights) << "index " << c.index;
		EXPECT_EQ(v.get_sum_weight(), 5 + c.weight);
	}
}


TEST(WeightedVectorTpl, InsertOrderedKeepsEqualElementsInOrder)
{
	weighted_vector_tpl<keyed_t> v;
	// The second number of each element is its tag, here the order of insertion; it tells elements
	// with equal keys apart.
	const struct { keyed_t e; uint32 w; } inserts[] = {
		{ { 5, 0 }, 1 }, { { 2, 1 }, 2 }, { { 5, 2 }, 3 }, { { 9, 3 }, 4 }, { { 2, 4 }, 5 },
	};
	for(auto &in : inserts) {
		v.insert_ordered(in.e, in.w, key_less);
	}
	const int tags[] = { 1, 4, 0, 2, 3 };
	const uint32 weights[] = { 2, 5, 1, 3, 4 };
	ASSERT_EQ(v.get_count(), 5u);
	uint32 start = 0;
	for(uint32 i = 0; i < 5; i++) {
		EXPECT_EQ(v[i].tag, tags[i]);
		// start runs through 0, 2, 7, 8, 11, the first draw of each element, so a weight left with
		// the wrong element shifts a boundary and shows up here.
		EXPECT_EQ(v.at_weight(start).tag, tags[i]);
		start += weights[i];
	}
	EXPECT_EQ(v.get_sum_weight(), 15u);
}


TEST(WeightedVectorTpl, RemoveTakesTheWeightAlong)
{
	weighted_vector_tpl<char> v = make("abcab", { 1, 2, 3, 4, 5 });
	EXPECT_TRUE(v.remove('a'));  // the first 'a' only
	EXPECT_EQ(elements(v), (std::vector<char>{ 'b', 'c', 'a', 'b' }));
	EXPECT_EQ(chosen_weights(v), (std::vector<uint32>{ 2, 3, 4, 5 }));
	EXPECT_EQ(v.get_sum_weight(), 14u);
	EXPECT_TRUE(v.remove('b'));
	EXPECT_TRUE(v.remove('b'));  // the last element
	// A missing element makes remove return false and changes nothing, whereas index_of ends the
	// process for one.
	EXPECT_FALSE(v.remove('z'));
	EXPECT_EQ(chosen_weights(v), (std::vector<uint32>{ 3, 4 }));
	EXPECT_EQ(v.get_sum_weight(), 7u);
	EXPECT_EQ(v.index_of('a'), 1u);
	EXPECT_TRUE(v.is_contained('c'));
	v.clear();
	EXPECT_TRUE(v.empty());
	EXPECT_EQ(v.get_sum_weight(), 0u);
}


TEST(WeightedVectorTpl, GrowthDoublesFromOne)
{
	weighted_vector_tpl<int> v;
	// get_size is the room allocated, not the number of elements: the fourth append still fits in
	// 4, the fifth doubles it to 8.
	const uint32 expected[] = { 1, 2, 4, 4, 8 };
	for(uint32 i = 0; i < lengthof(expected); i++) {
		v.append((int)i, 1);
		EXPECT_EQ(v.get_size(), expected[i]);
	}
	// insert_ordered grows before it searches
	weighted_vector_tpl<int> o;
	o.insert_ordered(1, 1, [](int a, int b) { return a < b; });
	EXPECT_EQ(o.get_size(), 1u);
}


// The random draw comes through the draw interface: one draw per pick, asked
// for a number below the total weight.
TEST(WeightedVectorTpl, PickAnyWeightedDrawsBelowTheTotal)
{
	const weighted_vector_tpl<char> v = make("abc", { 3, 0, 2 });
	std::vector<uint32> asked;
	const uint32 draws[] = { 0, 2, 3, 4 };
	const char expected[] = { 'a', 'a', 'c', 'c' };
	for(uint32 i = 0; i < lengthof(draws); i++) {
		const char &picked = pick_any_weighted(v, [&](uint32 max) {
			asked.push_back(max);
			return draws[i];
		});
		EXPECT_EQ(picked, expected[i]);
	}
	// The parentheses choose the constructor taking count and value: four entries of 5, the total
	// 3 + 0 + 2.
	EXPECT_EQ(asked, (std::vector<uint32>(4, 5u)));

	const weighted_vector_tpl<char> zero = make("pq", { 0, 0 });
	// With a total of zero the draw is still asked for, with bound 0, and the answer 0 picks the
	// last element.
	EXPECT_EQ(pick_any_weighted(zero, [](uint32 max) { EXPECT_EQ(max, 0u); return 0u; }), 'q');
}


TEST(WeightedVectorTplDeathTest, BoundsFailures)
{
	const weighted_vector_tpl<char> v = make("abc", { 3, 0, 2 });
	// The upper bound for weights is the total itself, so 6 is the first draw refused; for indices
	// it is the count less one.
	EXPECT_DEATH(v.at_weight(6), fatal_pattern("weighted_vector_tpl<T>::at_weight()", "weight out of bounds: 6 not in 0..5"));
	EXPECT_DEATH(v.get(3), fatal_pattern("weighted_vector_tpl<T>::get()", "index out of bounds: 3 not in 0..2"));
	EXPECT_DEATH(v[7], fatal_pattern("weighted_vector_tpl<T>::get()", "index out of bounds: 7 not in 0..2"));
	EXPECT_DEATH(v.index_of('z'), fatal_pattern("weighted_vector_tpl<T>::index_of()", "not contained"));

	// An empty vector has nothing to choose: fatal, never a read past the nodes.
	const weighted_vector_tpl<char> empty;
	EXPECT_DEATH(empty.at_weight(0), "weighted_vector_tpl<T>::at_weight\\(\\) - no element to choose");
	// The draw 0 would be within 0..0, so it is the lack of elements that must stop this call.
	EXPECT_DEATH(pick_any_weighted(empty, [](uint32) { return 0u; }), "no element to choose");
}

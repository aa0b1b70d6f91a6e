// The towns' draw guide must give, for every weight, the element that the
// weighted vector's own search gives, also after the vector changed and the
// guide was told so, and a draw through it must take the same numbers.

#include "kelcity.h"

#include <random>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utils/kelrandom.h"

namespace {

// Every weight up to the total when that is small; otherwise each start
// weight and its neighbours, the bucket edges of the powers of two near
// them, the ends, and a spread of others.
std::vector<uint32> weights_to_ask(const weighted_vector_tpl<uint32> &v)
{
	const uint32 total = v.get_sum_weight();
	std::vector<uint32> ws;
	if(total <= 50000) {
		for(uint32 w = 0; w <= total; w++) {
			ws.push_back(w);
		}
		return ws;
	}
	std::set<uint32> seen;
	auto add = [&](uint64 w) {
		if(w <= total) {
			seen.insert((uint32)w);
		}
	};
	uint64 start = 0;
	for(uint32 i = 0; i < v.get_count(); i++) {
		for(sint64 d = -2; d <= 2; d++) {
			add((uint64)((sint64)start + d));
		}
		for(uint32 bit = 0; bit < 32; bit++) {
			const uint64 edge = start >> bit << bit;
			add(edge);
			add(edge + ((uint64)1 << bit));
			add(edge + ((uint64)1 << bit) - 1);
		}
		start += v.weight_of(i);
	}
	add(0);
	add(total);
	add((uint64)total - 1);
	std::mt19937 gen(99);
	for(int i = 0; i < 20000; i++) {
		add(gen() % ((uint64)total + 1));
	}
	return std::vector<uint32>(seen.begin(), seen.end());
}

void expect_same_as_search(weighted_draw_guide_tpl<uint32> &guide, const weighted_vector_tpl<uint32> &v,
	const char *what)
{
	for(const uint32 w : weights_to_ask(v)) {
		ASSERT_EQ(&guide.at_weight(v, w), &v.at_weight(w)) << what << ": weight " << w << " of " << v.get_sum_weight()
			<< " over " << v.get_count() << " elements";
	}
}

struct weights_case_t
{
	const char *name;
	std::vector<uint32> weights;
};

std::vector<uint32> drawn_weights(uint32 n, uint32 most, uint32 zero_in, uint32 seed)
{
	std::mt19937 gen(seed);
	std::vector<uint32> weights(n);
	for(uint32 &w : weights) {
		w = zero_in && gen() % zero_in == 0 ? 0 : 1 + gen() % most;
	}
	return weights;
}

std::vector<weights_case_t> weight_cases()
{
	return {
		{ "one element", { 5 } },
		{ "one element of weight 0", { 0 } },
		{ "all of weight 0", { 0, 0, 0 } },
		{ "zeros in front", { 0, 0, 3, 1, 4 } },
		{ "zeros in the middle", { 2, 0, 0, 0, 7, 1 } },
		{ "zeros behind", { 1, 2, 3, 0, 0 } },
		{ "ones about a power of two", std::vector<uint32>(129, 1) },
		{ "ones below a power of two", std::vector<uint32>(127, 1) },
		{ "a big one among small ones", { 1, 1, 40000, 1, 0, 1 } },
		{ "sixteen towns", drawn_weights(16, 2000000, 0, 1) },
		{ "a town's buildings", drawn_weights(300, 13, 0, 2) },
		{ "a thousand with zeros", drawn_weights(1000, 20, 5, 3) },
		{ "a total one below the top", { 0x7FFFFFFFu, 0, 0x7FFFFFFFu } },
		{ "the top total", { 0x80000000u, 0x7FFFFFFFu } },
	};
}

class DrawGuideWeights : public ::testing::TestWithParam<weights_case_t>
{
};

TEST_P(DrawGuideWeights, GivesTheElementOfTheVectorsSearchForEveryWeight)
{
	weighted_vector_tpl<uint32> v;
	for(uint32 i = 0; i < GetParam().weights.size(); i++) {
		v.append(i, GetParam().weights[i]);
	}
	weighted_draw_guide_tpl<uint32> guide;
	expect_same_as_search(guide, v, "as built");
	// Asked again, the guide answers from what it built.
	expect_same_as_search(guide, v, "asked again");
}

INSTANTIATE_TEST_SUITE_P(Cases, DrawGuideWeights, ::testing::ValuesIn(weight_cases()),
	[](const ::testing::TestParamInfo<weights_case_t> &info) {
		std::string name;
		for(const char *c = info.param.name; *c; c++) {
			if(isalnum((unsigned char)*c)) {
				name += *c;
			}
		}
		return name;
	});


// Each change of the vector, the guide invalidated after it: the answers
// follow the vector, also where its order or count changed and the total
// stayed.
TEST(DrawGuide, FollowsTheVectorAfterEachChangeItIsToldOf)
{
	weighted_vector_tpl<uint32> v;
	weighted_draw_guide_tpl<uint32> guide;
	std::mt19937 gen(7);
	for(uint32 i = 0; i < 40; i++) {
		v.append(i, 1 + gen() % 9);
	}
	expect_same_as_search(guide, v, "first");
	struct change_t
	{
		const char *what;
		void (*change)(weighted_vector_tpl<uint32> &);
	};
	const change_t changes[] = {
		{ "appended", [](weighted_vector_tpl<uint32> &x) { x.append(100, 6); } },
		{ "the first removed", [](weighted_vector_tpl<uint32> &x) { x.remove(x[0]); } },
		{ "one moved to the end, same total", [](weighted_vector_tpl<uint32> &x) {
			const uint32 e = x[5];
			const uint32 weight = x.weight_of(5);
			x.remove(e);
			x.append(e, weight);
		} },
		{ "inserted in the middle", [](weighted_vector_tpl<uint32> &x) { x.insert_at(11, 200, 3); } },
		{ "one of weight 0 inserted", [](weighted_vector_tpl<uint32> &x) { x.insert_at(3, 300, 0); } },
		{ "the last removed", [](weighted_vector_tpl<uint32> &x) { x.remove(x[x.get_count() - 1]); } },
		{ "cleared and two added", [](weighted_vector_tpl<uint32> &x) {
			x.clear();
			x.append(1, 0);
			x.append(2, 4);
		} },
		{ "grown to many", [](weighted_vector_tpl<uint32> &x) {
			for(uint32 i = 0; i < 500; i++) {
				x.append(1000 + i, i % 7);
			}
		} },
	};
	for(const change_t &c : changes) {
		c.change(v);
		guide.invalidate();
		expect_same_as_search(guide, v, c.what);
	}
}


// A change of the count or the total weight is followed even when nobody
// tells the guide (a guide that answers from its old tables reads past
// them when the total grew).
TEST(DrawGuide, FollowsAChangeOfCountOrTotalItIsNotToldOf)
{
	weighted_vector_tpl<uint32> v;
	weighted_draw_guide_tpl<uint32> guide;
	for(uint32 i = 0; i < 20; i++) {
		v.append(i, 1 + i % 4);
	}
	expect_same_as_search(guide, v, "first");
	const struct
	{
		const char *what;
		void (*change)(weighted_vector_tpl<uint32> &);
	} changes[] = {
		{ "a heavy one appended", [](weighted_vector_tpl<uint32> &x) { x.append(50, 1000); } },
		{ "one of weight 0 appended", [](weighted_vector_tpl<uint32> &x) { x.append(51, 0); } },
		{ "the heavy one removed", [](weighted_vector_tpl<uint32> &x) { x.remove(50); } },
		{ "the one of weight 0 removed", [](weighted_vector_tpl<uint32> &x) { x.remove(51); } },
		{ "grown to many", [](weighted_vector_tpl<uint32> &x) {
			for(uint32 i = 0; i < 300; i++) {
				x.append(100 + i, 1 + i % 9);
			}
		} },
	};
	for(const auto &c : changes) {
		c.change(v);
		expect_same_as_search(guide, v, c.what);
	}
}


// Asked about an empty vector, new or emptied after a draw, the guide
// refuses as the vector's own search does, instead of reading its tables.
TEST(DrawGuide, AnEmptyVectorIsRefusedAsByItsOwnSearch)
{
	EXPECT_DEATH({
		weighted_vector_tpl<uint32> v;
		weighted_draw_guide_tpl<uint32> guide;
		guide.at_weight(v, 0);
	}, "at_weight\\(\\) - no element to choose");
	EXPECT_DEATH({
		weighted_vector_tpl<uint32> v;
		weighted_draw_guide_tpl<uint32> guide;
		v.append(7, 3);
		guide.at_weight(v, 1);
		v.remove(7);
		guide.invalidate();
		guide.at_weight(v, 0);
	}, "at_weight\\(\\) - no element to choose");
}


// A draw through the guide takes the number the vector's own draw takes and
// lands on its element.
TEST(DrawGuide, PickDrawsAsTheVectorsOwnDraw)
{
	weighted_vector_tpl<uint32> v;
	for(uint32 i = 0; i < 300; i++) {
		v.append(i, i % 11 == 0 ? 0 : 1 + i % 13);
	}
	weighted_draw_guide_tpl<uint32> guide;
	for(uint32 seed = 1; seed <= 200; seed++) {
		setkelrand(seed, seed);
		const uint32 *expected = &pick_any_weighted(v);
		const uint32 expected_next = get_random_seed();
		setkelrand(seed, seed);
		ASSERT_EQ(&guide.pick(v), expected) << "seed " << seed;
		ASSERT_EQ(get_random_seed(), expected_next) << "seed " << seed;
	}
}

} // namespace

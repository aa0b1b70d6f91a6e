/*
 * Checks the hashtable templates with text, integer, pointer and owned string keys. Many tests
 * fill a table, walk it and compare the result with an order worked out independently: bucket
 * first, then ascending key. A fixture raises the debug level and captures stderr for tests that
 * put a key twice. Values that count their instances show when entries are destroyed.
 */
#include "tpl/hashtable_tpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dataobj/environment.h"
#include "support/fatal_pattern.h"
#include "tpl/tpl_test_types.h"

namespace {

template<class Table> auto iterated_keys(const Table &t)
{
	std::vector<std::remove_cv_t<std::remove_reference_t<decltype(t.begin()->key)>>> out;
	for(const auto &entry : t) {
		out.push_back(entry.key);
	}
	return out;
}

std::vector<std::string> iterated_texts(const stringhashtable_tpl<int> &t)
{
	std::vector<std::string> out;
	for(const auto &entry : t) {
		out.push_back(entry.key);
	}
	return out;
}

// The order every instance must see: by bucket, then by ascending key.
uint32 text_bucket(const std::string &s)
{
	// Bytes count as unsigned, and those after the 16th are ignored. For "ab" this gives 97 + 98 =
	// 195, and 195 % 101 = 94.
	uint32 sum = 0;
	for(size_t i = 0; i < s.size() && i < 16; i++) {
		sum += (unsigned char)s[i];
	}
	return sum % 101;
}

// Logs with errors switched on, and returns what was logged.
class HashtableLog : public testing::Test
{
protected:
	void SetUp() override
	{
		old_level = env_t::verbose_debug;
		env_t::verbose_debug = 1;
		testing::internal::CaptureStderr();
	}
	void TearDown() override
	{
		// Googletest allows one stderr capture at a time, so a test that never called log() must
		// still end its own here, or the next capture would abort.
		if(!captured) {
			testing::internal::GetCapturedStderr();
		}
		env_t::verbose_debug = old_level;
	}
	// Ends the capture, so a test can call this once; the flag tells TearDown() that nothing is
	// left to release.
	std::string log()
	{
		captured = true;
		return testing::internal::GetCapturedStderr();
	}

private:
	uint8 old_level = 0;
	bool captured = false;
};

}


TEST(HashtableTpl, TextsWithTheSameByteSumShareABucketInKeyOrder)
{
	struct {
		std::vector<const char *> inserted;
		std::vector<std::string> expected;
	} cases[] = {
		{ { "ba", "ab" }, { "ab", "ba" } },
		{ { "ab", "ba" }, { "ab", "ba" } },
		// equal in the first 16 bytes: one bucket, two entries
		{ { "abcdefghijklmnopZ", "abcdefghijklmnopA" }, { "abcdefghijklmnopA", "abcdefghijklmnopZ" } },
		{ { "", "\x65" }, { "", "\x65" } },  // the empty text hashes to 0, as does 101
	};
	for(auto &c : cases) {
		stringhashtable_tpl<int> t;
		for(uint32 i = 0; i < c.inserted.size(); i++) {
			EXPECT_TRUE(t.put(c.inserted[i], (int)i + 1));
		}
		EXPECT_EQ(t.bucket_of(c.inserted[0]), t.bucket_of(c.inserted[1]));
		EXPECT_EQ(iterated_texts(t), c.expected);
		for(uint32 i = 0; i < c.inserted.size(); i++) {
			EXPECT_EQ(t.get(c.inserted[i]), (int)i + 1);
		}
	}
	EXPECT_EQ(stringhashtable_tpl<int>::bucket_of(""), 0u);
	EXPECT_EQ(stringhashtable_tpl<int>::bucket_of("ab"), 94u);
}


// The iteration order depends on the keys only, never on the order of
// insertion: bucket 0 to 100, ascending keys within a bucket.
TEST(HashtableTpl, IterationOrderDependsOnlyOnTheKeys)
{
	std::vector<std::string> texts;
	for(int i = 0; i < 600; i++) {
		// 7919 and 1000 share no factor, so the 600 numbers are all different; the get_count()
		// check below relies on texts without duplicates.
		texts.push_back("name" + std::to_string(i * 7919 % 1000));
	}
	std::sort(texts.begin(), texts.end());
	texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
	std::vector<std::string> expected = texts;
	std::sort(expected.begin(), expected.end(), [](const std::string &a, const std::string &b) {
		const uint32 ba = text_bucket(a), bb = text_bucket(b);
		return ba != bb ? ba < bb : strcmp(a.c_str(), b.c_str()) < 0;
	});

	std::mt19937 gen(99);
	for(int round = 0; round < 3; round++) {
		std::shuffle(texts.begin(), texts.end(), gen);
		stringhashtable_tpl<int> t;
		for(const std::string &s : texts) {
			t.put(s.c_str(), 1);
		}
		EXPECT_EQ(t.get_count(), texts.size());
		EXPECT_EQ(iterated_texts(t), expected);
	}
}


TEST(HashtableTpl, IntegerKeysByBucketThenValue)
{
	inthashtable_tpl<int, int> t;
	// All three are multiples of 101 and land in bucket 0, so the value alone decides.
	for(int k : { 202, 0, 101 }) {
		t.put(k, k);
	}
	EXPECT_EQ(iterated_keys(t), (std::vector<int>{ 0, 101, 202 }));

	// Negative keys hash by their low 32 bits and sort as numbers; keys far
	// apart in one bucket keep their order (no overflowing subtraction).
	const int far_apart[] = { 2147483647, -2147483647 - 1, -1, 1, -101, 100, 4 };
	inthashtable_tpl<int, int> n;
	for(int k : far_apart) {
		EXPECT_TRUE(n.put(k, k));
	}
	std::vector<int> expected(far_apart, far_apart + lengthof(far_apart));
	std::sort(expected.begin(), expected.end(), [](int a, int b) {
		// As uint32, -1 is 4294967295 and falls in bucket 67, while -101 becomes 4294967195 in
		// bucket 68, not 0. The whole order is 1, 4, 2147483647, -2147483648, -1, -101, 100.
		const uint32 ba = (uint32)a % 101, bb = (uint32)b % 101;
		return ba != bb ? ba < bb : a < b;
	});
	EXPECT_EQ(iterated_keys(n), expected);
	for(int k : far_apart) {
		EXPECT_EQ(n.get(k), k);
	}
}


TEST(HashtableTpl, SixtyFourBitKeysSharingTheLowBits)
{
	// All have low 32 bits 0: bucket 0, ordered by their full value.
	const uint64 keys[] = { 0x8000000000000000ull, 0, 0xFFFFFFFF00000000ull, 0x100000000ull };
	inthashtable_tpl<uint64, int> t;
	for(uint64 k : keys) {
		EXPECT_TRUE(t.put(k, 1));
		EXPECT_EQ(t.bucket_of(k), 0u);
	}
	EXPECT_EQ(iterated_keys(t), (std::vector<uint64>{ 0, 0x100000000ull, 0x8000000000000000ull, 0xFFFFFFFF00000000ull }));
	for(uint64 k : keys) {
		EXPECT_TRUE(t.is_contained(k));
		EXPECT_FALSE(t.put(k));
	}
}


TEST(HashtableTpl, PointerKeysByAddress)
{
	int objects[300];
	ptrhashtable_tpl<const int *, int> t;
	for(int i = 299; i >= 0; i--) {
		t.put(&objects[i], i);
	}
	std::vector<const int *> expected;
	for(int i = 0; i < 300; i++) {
		expected.push_back(&objects[i]);
	}
	std::sort(expected.begin(), expected.end(), [](const int *a, const int *b) {
		// The array's address can differ between runs, so the order is computed here: the low 32
		// bits choose the bucket, the full address sorts within it.
		const uint32 ba = (uint32)(uintptr_t)a % 101, bb = (uint32)(uintptr_t)b % 101;
		return ba != bb ? ba < bb : (uintptr_t)a < (uintptr_t)b;
	});
	EXPECT_EQ(iterated_keys(t), expected);
	EXPECT_EQ(t.get(&objects[17]), 17);
}


TEST_F(HashtableLog, PutOfAnExistingKeyKeepsTheFirstValue)
{
	stringhashtable_tpl<int> t;
	EXPECT_TRUE(t.put("key", 1));
	EXPECT_FALSE(t.put("key", 2));
	EXPECT_FALSE(t.put("key"));  // no message for this one
	EXPECT_EQ(t.get("key"), 1);
	EXPECT_EQ(t.get_count(), 1u);
	const std::string text = log();
	EXPECT_NE(text.find("hashtable_tpl::put:\tDuplicate hash!"), std::string::npos) << text;
	EXPECT_EQ(text.find("Duplicate hash!"), text.rfind("Duplicate hash!")) << "logged once only";
}


TEST_F(HashtableLog, RejectedValueStaysWithTheCaller)
{
	plainstringhashtable_tpl<plainstring> t;
	t.put("k", plainstring("first"));
	plainstring value("second");
	// std::move() is only a cast, so a refused put() must leave the string unmoved. Anything
	// logged here is dropped in TearDown(), as log() is not called.
	EXPECT_FALSE(t.put("k", std::move(value)));
	EXPECT_STREQ(value.c_str(), "second");
	EXPECT_STREQ(t.get("k").c_str(), "first");
}


TEST(HashtableTpl, SetReplacesAndReturnsTheOldValue)
{
	inthashtable_tpl<uint32, const char *> t;
	EXPECT_EQ(t.set(5, "a"), nullptr);
	EXPECT_STREQ(t.set(5, "b"), "a");
	EXPECT_STREQ(t.get(5), "b");
	EXPECT_EQ(t.get_count(), 1u);
}


TEST(HashtableTpl, GetOfAnAbsentKeyInsertsNothing)
{
	stringhashtable_tpl<int> t;
	t.put("ab", 3);
	EXPECT_EQ(t.get("ba"), 0);  // same bucket, absent
	// "zz" sums to 244 and falls in bucket 42, which is empty, so both ways of missing a key are
	// covered.
	EXPECT_EQ(t.get("zz"), 0);
	EXPECT_EQ(t.access("ba"), nullptr);
	EXPECT_EQ(t.get_count(), 1u);
	EXPECT_EQ(iterated_texts(t), (std::vector<std::string>{ "ab" }));

	const plainstringhashtable_tpl<plainstring> p;
	EXPECT_EQ(p.get("x").c_str(), nullptr);
}


TEST(HashtableTpl, RemoveKeepsTheBucketSortedAndItsEndRight)
{
	struct {
		int removed;
		std::vector<int> expected;  // after removing, then putting 303
	} cases[] = {
		{ 0, { 101, 202, 303 } },
		{ 101, { 0, 202, 303 } },
		{ 202, { 0, 101, 303 } },
	};
	for(auto &c : cases) {
		inthashtable_tpl<int, int> t;
		for(int k : { 0, 101, 202 }) {
			t.put(k, k);
		}
		EXPECT_TRUE(t.remove(c.removed));
		EXPECT_FALSE(t.remove(c.removed));
		// 404 is 4 * 101, so the search runs through the filled bucket 0 without a match.
		EXPECT_FALSE(t.remove(404));
		// 303 belongs at the end of bucket 0. After removing 202 that end is 101, and a stale end
		// would lose or misplace the new entry.
		t.put(303, 303);
		EXPECT_EQ(iterated_keys(t), c.expected);
		EXPECT_EQ(t.get_count(), 3u);
	}
}


TEST(HashtableTpl, RemoveFirstFollowsIterationOrder)
{
	inthashtable_tpl<int, int> t;
	for(int k : { 205, 3, 104, 2 }) {
		t.put(k, -k);
	}
	std::vector<int> removed;
	while(!t.empty()) {
		// 205, 3 and 104 share bucket 3 and 2 is alone in bucket 2, hence 2, 3, 104, 205. The
		// negated value shows that key and value leave together.
		const auto entry = t.remove_first();
		EXPECT_EQ(entry.value, -entry.key);
		removed.push_back(entry.key);
	}
	EXPECT_EQ(removed, (std::vector<int>{ 2, 3, 104, 205 }));
	EXPECT_EQ(t.get_count(), 0u);
}


TEST(HashtableTpl, OwnedKeysAreCopies)
{
	plainstringhashtable_tpl<int> t;
	char name[8] = "depot";
	t.put(name, 1);
	// The same buffer now holds another text. A table that kept only the pointer would no longer
	// find "depot".
	strcpy(name, "quay");
	t.put(name, 2);
	EXPECT_EQ(t.get("depot"), 1);
	EXPECT_EQ(t.get("quay"), 2);
	EXPECT_TRUE(t.remove("depot"));
	EXPECT_EQ(t.get_count(), 1u);
}


TEST(HashtableTpl, ContainerValuesLiveAndDieWithTheirEntries)
{
	// The counter is shared by all tests in the program, so only differences from here count.
	const int before = counted_t::live;
	{
		inthashtable_tpl<int, slist_tpl<counted_t>> t;
		for(int k = 0; k < 4; k++) {
			// Creates an empty list in place for access() to fill; list k gets k + 1 elements, 1 +
			// 2 + 3 + 4 = 10 in all.
			t.put(k);
			for(int i = 0; i <= k; i++) {
				t.access(k)->append(counted_t(i));
			}
		}
		EXPECT_EQ(counted_t::live - before, 10);
		EXPECT_EQ(t.get(3).get_count(), 4u);
		EXPECT_TRUE(t.get(9).empty());
		// Takes the three elements of list 2 with it; the loop below then adds one to each of the
		// three lists left, 7 + 3 = 10.
		t.remove(2);
		EXPECT_EQ(counted_t::live - before, 7);
		for(auto &entry : t) {
			entry.value.append(counted_t(-1));
		}
		EXPECT_EQ(counted_t::live - before, 10);

		stringhashtable_tpl<inthashtable_tpl<int, counted_t>> nested;
		nested.put("inner");
		nested.access("inner")->put(1, counted_t(1));
		EXPECT_EQ(counted_t::live - before, 11);
	}
	EXPECT_EQ(counted_t::live, before);
}


TEST(HashtableTplDeathTest, RemoveFirstOfAnEmptyTable)
{
	stringhashtable_tpl<int> t;
	EXPECT_DEATH(t.remove_first(), fatal_pattern("hashtable_tpl::remove_first()", "Hashtable already empty!"));
}

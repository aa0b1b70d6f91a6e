/*
 * Checks the name-keyed descriptor registry: entering, look-up, replacement under the same name,
 * walking and reset. The registry deals in plain pointers while the fixture owns the descriptors,
 * so one that was replaced or reset away stays valid until the test ends. Replacements are also
 * reported in a text gathered by the global dbg, which is why it is cleared before and after each
 * test.
 */
#include "descriptor/desc_registry.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/log_capture.h"

namespace {

// Only what the registry asks of a descriptor: its name.
struct named_t
{
	std::string name;
	int value;

	const char *get_name() const { return name.c_str(); }
};

class DescRegistry : public ::testing::Test
{
protected:
	desc_registry_t<named_t> registry{ "thing" };
	// Declared after the registry and so destroyed before it: the registry's destructor must not
	// look at its descriptors. Pointers from make() stay good while the vector grows, since only
	// the unique_ptrs move.
	std::vector<std::unique_ptr<named_t>> owned;

	named_t *make(const char *name, int value)
	{
		owned.push_back(std::make_unique<named_t>(named_t{ name, value }));
		return owned.back().get();
	}

	void SetUp() override { dbg->clear_doubled_text(); }
	void TearDown() override { dbg->clear_doubled_text(); }
};


TEST_F(DescRegistry, LooksUpByNameAndGivesNullForUnknownAndNullNames)
{
	named_t *a = make("alpha", 1);
	named_t *b = make("beta", 2);
	EXPECT_EQ(registry.enter(a), nullptr);
	EXPECT_EQ(registry.enter(b), nullptr);
	EXPECT_EQ(registry.get("alpha"), a);
	EXPECT_EQ(registry.get("beta"), b);
	EXPECT_EQ(registry.get("gamma"), nullptr);
	EXPECT_EQ(registry.get(nullptr), nullptr);
	EXPECT_EQ(registry.get_count(), 2u);
	EXPECT_EQ(std::string(dbg->get_doubled_text()), "");
}


TEST_F(DescRegistry, AnOverlayReplacesReportsAndHandsBackTheOldOneUnfreed)
{
	named_t *first = make("twice", 1);
	named_t *second = make("twice", 2);
	registry.enter(first);
	log_capture_t log;
	EXPECT_EQ(registry.enter(second), first);
	EXPECT_EQ(registry.get("twice"), second);
	EXPECT_EQ(registry.get_count(), 1u);
	EXPECT_EQ(std::string(dbg->get_doubled_text()), "Object thing::twice is overlaid!<br>");
	EXPECT_TRUE(log.contains("object thing::twice is overlaid")) << log.text();
	// The replaced one is the caller's still (the fixture frees it).
	EXPECT_EQ(first->value, 1);
}


TEST_F(DescRegistry, TheKeyIsTheNewDescriptorsOwnName)
{
	// Once the replaced descriptor's name text is gone, the look-up must
	// still work: the table keys by the name of the one it holds.
	named_t *first = make("kept", 1);
	registry.enter(first);
	registry.enter(make("kept", 2));
	first->name = "something else entirely, long enough to move";
	ASSERT_NE(registry.get("kept"), nullptr);
	EXPECT_EQ(registry.get("kept")->value, 2);
}


TEST_F(DescRegistry, WalkOrderDependsOnlyOnTheNames)
{
	const char *names[] = { "delta", "alpha", "echo", "charlie", "bravo", "Zulu", "x" };
	desc_registry_t<named_t> other("thing");
	for(const char *n : names) {
		registry.enter(make(n, 0));
	}
	// Entered in reverse, so that an influence of the entry order would show in the walk. The
	// index is an int because it has to reach -1 to end the loop.
	for(int i = (int)(sizeof(names) / sizeof(names[0])) - 1; i >= 0; i--) {
		other.enter(make(names[i], 0));
	}
	std::vector<std::string> a, b;
	for(const auto &e : registry) {
		a.push_back(e.value->get_name());
	}
	for(const auto &e : other) {
		b.push_back(e.value->get_name());
	}
	// Just the two walks are compared; no sorted order is asked for.
	EXPECT_EQ(a, b);
	EXPECT_EQ(a.size(), sizeof(names) / sizeof(names[0]));
}


TEST_F(DescRegistry, ResetEmptiesAndTheRegistryFillsAgain)
{
	registry.enter(make("alpha", 1));
	registry.enter(make("beta", 2));
	// Both descriptors live on in the fixture's list; only the registry lets go of them.
	registry.reset();
	EXPECT_TRUE(registry.empty());
	EXPECT_EQ(registry.get("alpha"), nullptr);
	EXPECT_TRUE(registry.begin() == registry.end());

	// Entering a name again after the reset is no overlay.
	registry.enter(make("alpha", 3));
	EXPECT_EQ(registry.get("alpha")->value, 3);
	EXPECT_EQ(std::string(dbg->get_doubled_text()), "");
}

} // namespace

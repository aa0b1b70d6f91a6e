#include "tpl/quickstone_tpl.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/fatal_pattern.h"

namespace {

struct thing_t
{
	int id = 0;
};

typedef quickstone_tpl<thing_t> thinghandle_t;

// The slot a new handle for p takes.
uint16 take(thing_t *p)
{
	return thinghandle_t(p).get_id();
}

// Objects enough for the largest table, and a table set up afresh per test.
class QuickstoneTest : public ::testing::Test
{
protected:
	std::vector<thing_t> things = std::vector<thing_t>(65536);

	void SetUp() override { thinghandle_t::init(1024); }
	void TearDown() override { thinghandle_t::init(0); }

	// Fills slots 1 .. n - 1 in order.
	void fill_to(uint32 n)
	{
		for(uint32 i = 1; i < n; i++) {
			thinghandle_t h(&things[i]);
			ASSERT_EQ(h.get_id(), i);
		}
	}
};

}


TEST_F(QuickstoneTest, FullTableDoublesAndTheSearchGoesOnAfterTheNewSlot)
{
	fill_to(1024);
	EXPECT_EQ(thinghandle_t::get_size(), 1024);
	EXPECT_EQ(thinghandle_t::get_next(), 1024);

	thinghandle_t h(&things[1024]);
	EXPECT_EQ(h.get_id(), 1024);
	EXPECT_EQ(thinghandle_t::get_size(), 2048);
	EXPECT_EQ(thinghandle_t::get_next(), 1025);
	EXPECT_EQ(h.get_rep(), &things[1024]);
}


TEST_F(QuickstoneTest, FreedSlotsAreReusedOnlyAfterTheSearchWrapsAround)
{
	fill_to(300);
	thinghandle_t five(nullptr);
	five.set_id(5);
	five.detach();
	thinghandle_t six;
	six.set_id(6);
	six.detach();
	EXPECT_FALSE(five.is_bound());

	EXPECT_EQ(take(&things[300]), 300);
	EXPECT_EQ(take(&things[301]), 301);
	for(uint32 i = 302; i < 1024; i++) {
		take(&things[i]);
	}
	// The search passes the end and starts again from slot 1.
	EXPECT_EQ(take(&things[5]), 5);
	EXPECT_EQ(thinghandle_t::get_next(), 6);
	EXPECT_EQ(take(&things[6]), 6);
	EXPECT_EQ(thinghandle_t::get_size(), 1024);
	EXPECT_EQ(take(&things[1024]), 1024);
	EXPECT_EQ(thinghandle_t::get_size(), 2048);
}


TEST_F(QuickstoneTest, GrowthStopsAt65535Slots)
{
	const struct { uint16 initial; std::vector<uint16> sizes; } cases[] = {
		{ 40000, { 65535 } },
		{ 32768, { 65535 } },
		{ 1, { 2, 4 } },
		{ 20000, { 40000, 65535 } },
	};
	for(const auto &c : cases) {
		thinghandle_t::init(c.initial);
		uint32 slot = 1;
		for(uint16 size : c.sizes) {
			while(slot < thinghandle_t::get_size()) {
				take(&things[slot++]);
			}
			thinghandle_t h(&things[slot]);
			EXPECT_EQ(h.get_id(), slot);
			EXPECT_EQ(thinghandle_t::get_size(), size) << "from " << c.initial;
			slot++;
		}
	}
}


TEST_F(QuickstoneTest, NumberedCreation)
{
	thinghandle_t a(&things[1], (uint16)3000);
	EXPECT_EQ(a.get_id(), 3000);
	EXPECT_EQ(thinghandle_t::get_size(), 4096);
	EXPECT_EQ(thinghandle_t::get_next(), 2049);

	// The same object under its own number again is fine.
	thinghandle_t again(&things[1], (uint16)3000);
	EXPECT_EQ(again, a);

	// A null object with number 0 is simply unbound.
	thinghandle_t none(nullptr, (uint16)0);
	EXPECT_FALSE(none.is_bound());
	EXPECT_EQ(none.get_id(), 0);

	// Into the table, without growing it.
	thinghandle_t b(&things[2], (uint16)7);
	EXPECT_EQ(b.get_rep(), &things[2]);
	EXPECT_EQ(thinghandle_t::get_size(), 4096);
}


TEST_F(QuickstoneTest, NumberedCreationErrors)
{
	thinghandle_t taken(&things[1], (uint16)12);
	const std::string who = "quickstone<T>::quickstone_tpl(T*,uint16)";
	EXPECT_DEATH(thinghandle_t(&things[2], (uint16)12), fatal_pattern(who, "slot (12) already taken"));
	EXPECT_DEATH(thinghandle_t(&things[2], (uint16)0), fatal_pattern(who, "wants to assign non-null pointer to null index"));
	EXPECT_DEATH(thinghandle_t(nullptr, (uint16)5), fatal_pattern(who, "wants to assign null pointer to non-null index"));
	// Slot 65535 can never exist.
	EXPECT_DEATH(thinghandle_t(&things[2], (uint16)65535),
		fatal_pattern("quickstone<T>::find_next()", "no free index found (size=65535)"));
}


TEST_F(QuickstoneTest, ExhaustedTableIsFatal)
{
	thinghandle_t::init(65535);
	fill_to(65535);
	EXPECT_EQ(thinghandle_t::get_size(), 65535);
	EXPECT_DEATH(take(&things[0]), fatal_pattern("quickstone<T>::find_next()", "no free index found (size=65535)"));
	EXPECT_DEATH(thinghandle_t(&things[0], true), fatal_pattern("quickstone<T>::find_next()", "no free index found (size=65535)"));
	// One free slot anywhere is found again.
	thinghandle_t h;
	h.set_id(40000);
	h.detach();
	EXPECT_EQ(take(&things[0]), 40000);
}


TEST_F(QuickstoneTest, TopCreationTakesTheHighestFreeSlot)
{
	thinghandle_t top(&things[1], true);
	EXPECT_EQ(top.get_id(), 1023);
	EXPECT_EQ(thinghandle_t(&things[2], true).get_id(), 1022);
	EXPECT_EQ(thinghandle_t::get_next(), 1);

	// With the table full, it grows and the new top slot is taken.
	fill_to(1022);
	thinghandle_t grown(&things[3], true);
	EXPECT_EQ(thinghandle_t::get_size(), 2048);
	EXPECT_EQ(grown.get_id(), 2047);
	EXPECT_FALSE(thinghandle_t(nullptr, true).is_bound());
}


TEST_F(QuickstoneTest, HandlesOfDestroyedObjectsAreUnbound)
{
	thinghandle_t h(&things[1]);
	thinghandle_t copy = h;
	EXPECT_TRUE(copy.is_bound());
	EXPECT_EQ(copy->id, 0);
	h.detach();
	EXPECT_FALSE(copy.is_bound());
	EXPECT_EQ(copy.get_rep(), nullptr);

	// A later object in the same slot is what the old handle refers to.
	thinghandle_t later(&things[2], copy.get_id());
	EXPECT_TRUE(copy.is_bound());
	EXPECT_EQ(copy.get_rep(), &things[2]);

	EXPECT_FALSE(thinghandle_t().is_bound());
	EXPECT_FALSE(thinghandle_t(nullptr).is_bound());
}


// Numbers read from a file may lie beyond the table, and a new map shrinks
// the table under old handles: such handles are unbound, never read outside.
TEST_F(QuickstoneTest, NumbersBeyondTheTableAreUnbound)
{
	thinghandle_t far(&things[1], (uint16)5000);
	thinghandle_t::init(1024);
	EXPECT_FALSE(far.is_bound());
	EXPECT_EQ(far.get_rep(), nullptr);
	far.detach();

	thinghandle_t read;
	read.set_id(65535);
	EXPECT_FALSE(read.is_bound());
}


TEST_F(QuickstoneTest, NoHandleBeforeTheTableExists)
{
	thinghandle_t::init(0);
	EXPECT_FALSE(thinghandle_t(nullptr).is_bound());
	EXPECT_DEATH(take(&things[1]), fatal_pattern("quickstone<T>::enlarge()", "handle table not initialised"));
}

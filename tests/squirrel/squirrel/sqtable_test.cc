#include "squirrel/sqtest_env.h"

#include <map>
#include <random>
#include <set>
#include <vector>

namespace {

using SqTableTest = SqStateTest;

SQObjectPtr I(SQInteger i) { return SQObjectPtr(i); }

TEST_F(SqTableTest, InitialSizeRoundsUpToAPowerOfTwoOfAtLeastFour)
{
	struct { SQInteger initial, nodes; } cases[] = { { 0, 4 }, { 3, 4 }, { 4, 4 }, { 5, 8 }, { 8, 8 }, { 17, 32 } };
	for(auto &c : cases) {
		SQObjectPtr t = table(c.initial);
		EXPECT_EQ(_table(t)->NumNodes(), c.nodes) << "initial size " << c.initial;
		EXPECT_EQ(_table(t)->CountUsed(), 0);
	}
}

TEST_F(SqTableTest, FourthKeyOfAFreshTableGrowsItToEightNodes)
{
	SQObjectPtr t = table(0);
	SQTable *tb = _table(t);
	for(SQInteger k = 0; k < 3; k++) {
		tb->NewSlot(I(k), I(k * 10));
	}
	EXPECT_EQ(tb->NumNodes(), 4);
	tb->NewSlot(I(3), I(30));
	EXPECT_EQ(tb->NumNodes(), 8);
	EXPECT_EQ(tb->CountUsed(), 4);
	for(SQInteger k = 0; k < 4; k++) {
		SQObjectPtr v;
		ASSERT_TRUE(tb->Get(I(k), v));
		EXPECT_EQ(_integer(v), k * 10);
	}
}

TEST_F(SqTableTest, RemovalFromAFullEightNodeTableGrowsIt)
{
	SQObjectPtr t = table(8);
	SQTable *tb = _table(t);
	for(SQInteger k = 0; k < 7; k++) {
		tb->NewSlot(I(k), I(k));
	}
	EXPECT_EQ(tb->NumNodes(), 8);
	tb->Remove(I(0));
	EXPECT_EQ(tb->NumNodes(), 16);
	EXPECT_EQ(tb->CountUsed(), 6);
}

TEST_F(SqTableTest, ShrinksByHalfAtTheRemovalLeavingAQuarter)
{
	SQObjectPtr t = table(64);
	SQTable *tb = _table(t);
	for(SQInteger k = 0; k < 40; k++) {
		tb->NewSlot(I(k), I(k));
	}
	ASSERT_EQ(tb->NumNodes(), 64);
	SQInteger k = 0;
	while(tb->CountUsed() > 17) {
		tb->Remove(I(k++));
	}
	EXPECT_EQ(tb->NumNodes(), 64);
	tb->Remove(I(k++));
	EXPECT_EQ(tb->CountUsed(), 16);
	EXPECT_EQ(tb->NumNodes(), 32);
	for(SQInteger j = k; j < 40; j++) {
		SQObjectPtr v;
		EXPECT_TRUE(tb->Get(I(j), v)) << j;
	}
}

TEST_F(SqTableTest, ClearHalvesOnceAndEmpties)
{
	struct { SQInteger nodes, after; } cases[] = { { 64, 32 }, { 4, 4 } };
	for(auto &c : cases) {
		SQObjectPtr t = table(c.nodes);
		SQTable *tb = _table(t);
		for(SQInteger k = 0; k < c.nodes / 2; k++) {
			tb->NewSlot(I(k), str("v"));
		}
		ASSERT_EQ(tb->NumNodes(), c.nodes);
		tb->Clear();
		EXPECT_EQ(tb->NumNodes(), c.after);
		EXPECT_EQ(tb->CountUsed(), 0);
		SQObjectPtr k, v;
		EXPECT_EQ(tb->Next(false, SQObjectPtr(), k, v), -1);
	}
}

TEST_F(SqTableTest, KeysAreIdentifiedByTagAndPayload)
{
	SQObjectPtr t = table();
	SQTable *tb = _table(t);
	tb->NewSlot(I(1), str("int"));
	tb->NewSlot(SQObjectPtr(SQFloat(1.0f)), str("float"));
	tb->NewSlot(str("1"), str("string"));
	tb->NewSlot(SQObjectPtr(true), str("bool"));
	EXPECT_EQ(tb->CountUsed(), 4);
	// Same bucket, different keys.
	EXPECT_EQ(HashObj(SQObjectPtr(SQFloat(2.5f))), 2u);
	EXPECT_EQ(HashObj(SQObjectPtr(SQFloat(2.0f))), 2u);
	tb->NewSlot(SQObjectPtr(SQFloat(2.5f)), I(25));
	tb->NewSlot(SQObjectPtr(SQFloat(2.0f)), I(20));
	tb->NewSlot(I(2), I(2));
	EXPECT_EQ(tb->CountUsed(), 7);
	struct { SQObjectPtr key; const char *val; } reads[] = {
		{ I(1), "int" }, { SQObjectPtr(SQFloat(1.0f)), "float" }, { str("1"), "string" }, { SQObjectPtr(true), "bool" },
	};
	for(auto &r : reads) {
		SQObjectPtr v;
		ASSERT_TRUE(tb->Get(r.key, v));
		EXPECT_STREQ(_stringval(v), r.val);
	}
	SQObjectPtr v;
	ASSERT_TRUE(tb->Get(SQObjectPtr(SQFloat(2.0f)), v));
	EXPECT_EQ(_integer(v), 20);
}

TEST_F(SqTableTest, FloatHashOutsideTheIntegerRangeIsTheSmallestInteger)
{
	EXPECT_EQ(HashObj(SQObjectPtr(SQFloat(-2.9f))), SQHash(SQInteger(-2)));
	EXPECT_EQ(HashObj(SQObjectPtr(SQFloat(1e30f))), SQHash(INT64_MIN));
	EXPECT_EQ(HashObj(SQObjectPtr(SQFloat(-1e30f))), SQHash(INT64_MIN));
	EXPECT_EQ(HashObj(SQObjectPtr(SQFloat(__builtin_nanf("")))), SQHash(INT64_MIN));
}

TEST_F(SqTableTest, ReplacingAValueKeepsTheCountAndSetNeverInserts)
{
	SQObjectPtr t = table();
	SQTable *tb = _table(t);
	tb->NewSlot(str("a"), I(1));
	tb->NewSlot(str("a"), I(2));
	EXPECT_EQ(tb->CountUsed(), 1);
	EXPECT_TRUE(tb->Set(str("a"), I(3)));
	EXPECT_FALSE(tb->Set(str("b"), I(4)));
	EXPECT_EQ(tb->CountUsed(), 1);
	SQObjectPtr v;
	EXPECT_FALSE(tb->Get(str("b"), v));
	ASSERT_TRUE(tb->Get(str("a"), v));
	EXPECT_EQ(_integer(v), 3);
	SQObjectPtr null;
	EXPECT_FALSE(tb->Get(null, v));
	EXPECT_FALSE(tb->Set(null, v));
	tb->Remove(null);
	EXPECT_EQ(tb->CountUsed(), 1);
}

TEST_F(SqTableTest, IterationVisitsEveryKeyOnceInNodeOrder)
{
	SQObjectPtr t = table();
	SQTable *tb = _table(t);
	for(SQInteger k = 0; k < 50; k++) {
		tb->NewSlot(I(k * 7), I(k));
	}
	std::set<SQInteger> seen;
	SQObjectPtr pos, key, val;
	SQInteger last = 0;
	SQInteger next;
	while((next = tb->Next(false, pos, key, val)) != -1) {
		EXPECT_GT(next, last);
		EXPECT_EQ(_integer(key), _integer(val) * 7);
		EXPECT_TRUE(sq_isidentical(tb->_nodes[next - 1].Key(), key));
		EXPECT_TRUE(seen.insert(_integer(key)).second);
		last = next;
		pos = next;
	}
	EXPECT_EQ(seen.size(), 50u);
}

TEST_F(SqTableTest, WeakValuesReadThroughButClonesKeepTheWeakReference)
{
	SQObjectPtr t = table();
	SQObjectPtr referent = table();
	SQObjectPtr weak(_table(referent)->GetWeakRef(OT_TABLE));
	_table(t)->NewSlot(str("w"), weak);

	SQObjectPtr v;
	ASSERT_TRUE(_table(t)->Get(str("w"), v));
	EXPECT_EQ(sq_type(v), OT_TABLE);
	EXPECT_EQ(_table(v), _table(referent));
	SQObjectPtr key, val;
	ASSERT_NE(_table(t)->Next(false, SQObjectPtr(), key, val), -1);
	EXPECT_EQ(sq_type(val), OT_TABLE);
	v.Null();
	val.Null();

	SQObjectPtr clone(_table(t)->Clone());
	ASSERT_NE(_table(clone)->Next(true, SQObjectPtr(), key, val), -1);
	EXPECT_EQ(sq_type(val), OT_WEAKREF);
	val.Null();

	referent.Null();
	ASSERT_TRUE(_table(clone)->Get(str("w"), v));
	EXPECT_EQ(sq_type(v), OT_NULL);
	ASSERT_TRUE(_table(t)->Get(str("w"), v));
	EXPECT_EQ(sq_type(v), OT_NULL);
}

TEST_F(SqTableTest, CloneCopiesEntriesAndDelegate)
{
	SQObjectPtr t = table();
	SQObjectPtr d = table();
	ASSERT_TRUE(_table(t)->SetDelegate(_table(d)));
	for(SQInteger k = 0; k < 10; k++) {
		_table(t)->NewSlot(str(std::to_string(k)), I(k));
	}
	SQObjectPtr c(_table(t)->Clone());
	EXPECT_EQ(_table(c)->CountUsed(), 10);
	EXPECT_EQ(_table(c)->_delegate, _table(d));
	for(SQInteger k = 0; k < 10; k++) {
		SQObjectPtr v;
		ASSERT_TRUE(_table(c)->Get(str(std::to_string(k)), v));
		EXPECT_EQ(_integer(v), k);
	}
}

// Random operations against a reference map, with keys that collide a lot
// (multiples of 64 share the low bits), so that occupants are moved, chains
// are relinked and emptied nodes are reused or skipped.
TEST_F(SqTableTest, AgreesWithAReferenceMapUnderCollidingKeys)
{
	SQObjectPtr t = table();
	SQTable *tb = _table(t);
	std::map<SQInteger, SQInteger> ref;
	std::mt19937 rng(12345);
	for(int step = 0; step < 20000; step++) {
		SQInteger key = SQInteger(rng() % 96) * 64 + SQInteger(rng() % 3);
		switch(rng() % 3) {
			case 0:
			case 1:
				tb->NewSlot(I(key), I(step));
				ref[key] = step;
				break;
			default:
				tb->Remove(I(key));
				ref.erase(key);
				break;
		}
		ASSERT_EQ(tb->CountUsed(), SQInteger(ref.size()));
		if(step % 500 == 0) {
			for(auto &kv : ref) {
				SQObjectPtr v;
				ASSERT_TRUE(tb->Get(I(kv.first), v)) << kv.first;
				ASSERT_EQ(_integer(v), kv.second);
			}
			SQInteger n = tb->NumNodes();
			EXPECT_EQ(n & (n - 1), 0);
			EXPECT_LT(tb->CountUsed(), n);
		}
	}
	SQInteger visited = 0;
	SQObjectPtr pos, key, val;
	SQInteger next;
	while((next = tb->Next(false, pos, key, val)) != -1) {
		EXPECT_EQ(ref.at(_integer(key)), _integer(val));
		visited++;
		pos = next;
	}
	EXPECT_EQ(visited, SQInteger(ref.size()));
}

// The keys in the order iteration visits them.
std::vector<SQInteger> iteration_order(SQTable *tb)
{
	std::vector<SQInteger> keys;
	SQObjectPtr pos, key, val;
	SQInteger next;
	while((next = tb->Next(false, pos, key, val)) != -1) {
		keys.push_back(_integer(key));
		pos = next;
	}
	return keys;
}

// Where a key lands (and so the order foreach sees) follows from the main
// positions, the free pointer walking down from the top, occupants moved out
// of foreign main positions, and the sizes chosen at each rebuild; stored
// layouts and scripts' iteration order depend on all of it.
TEST_F(SqTableTest, IterationOrderFollowsPlacementAcrossRemovalsAndRebuilds)
{
	SQObjectPtr t = table();
	SQTable *tb = _table(t);
	// Four nodes growing to eight: 1, 9 and 17 share a main position, 10 is
	// chained behind 2, and the colliding keys take free nodes from the top.
	for(SQInteger k : {1, 9, 17, 2, 10}) {
		tb->NewSlot(I(k), I(k));
	}
	EXPECT_EQ(tb->NumNodes(), 8);
	EXPECT_EQ(iteration_order(tb), (std::vector<SQInteger>{17, 2, 10, 9, 1}));
	// Removing frees nodes above and below the free pointer; new colliding
	// keys then reuse the free ones from the top down.
	tb->Remove(I(9));
	tb->Remove(I(2));
	for(SQInteger k : {25, 3, 33}) {
		tb->NewSlot(I(k), I(k));
	}
	EXPECT_EQ(iteration_order(tb), (std::vector<SQInteger>{33, 10, 3, 1, 25, 17}));
	// Growth to 16 and 32 nodes, then removals that shrink it.
	for(SQInteger k = 40; k < 60; k++) {
		tb->NewSlot(I(k * 5), I(k));
	}
	EXPECT_EQ(tb->NumNodes(), 32);
	for(SQInteger k = 40; k < 58; k++) {
		tb->Remove(I(k * 5));
	}
	EXPECT_EQ(tb->NumNodes(), 16);
	EXPECT_EQ(iteration_order(tb), (std::vector<SQInteger>{1, 290, 3, 295, 25, 10, 33, 17}));
}

// A node freed above the free pointer's walk stays unused by collisions:
// 9 collides with 1 and takes the top node, 6 fills the node below it, and
// once 6 is gone the next colliding key (17) takes the node below 6, from
// which 5, arriving in its own main position, pushes it out again. (2 and 3
// keep the table from shrinking at the removal.)
TEST_F(SqTableTest, ANodeFreedAboveTheFreeWalkIsNotReusedByCollisions)
{
	SQObjectPtr t = table(8);
	SQTable *tb = _table(t);
	for(SQInteger k : {2, 3, 1, 9, 6}) {
		tb->NewSlot(I(k), I(k));
	}
	tb->Remove(I(6));
	tb->NewSlot(I(17), I(17));
	tb->NewSlot(I(5), I(5));
	EXPECT_EQ(tb->NumNodes(), 8);
	EXPECT_EQ(iteration_order(tb), (std::vector<SQInteger>{1, 2, 3, 17, 5, 9}));
}

// A long run of insertions and removals ends in exactly one layout: the
// order of the keys is pinned by a fingerprint.
TEST_F(SqTableTest, ALongRunOfChangesEndsInOneIterationOrder)
{
	SQObjectPtr t = table();
	SQTable *tb = _table(t);
	std::mt19937 rng(777);
	std::vector<SQUnsignedInteger> fingerprints;
	for(int step = 1; step <= 30000; step++) {
		SQInteger key = SQInteger(rng() % 4000) * 16 + SQInteger(rng() % 5);
		if(rng() % 5 < 3) {
			tb->NewSlot(I(key), I(step));
		}
		else {
			tb->Remove(I(key));
		}
		if(step % 10000 == 0) {
			SQUnsignedInteger h = 14695981039346656037ull;
			for(SQInteger k : iteration_order(tb)) {
				h = (h ^ SQUnsignedInteger(k)) * 1099511628211ull;
			}
			fingerprints.push_back(h ^ SQUnsignedInteger(tb->NumNodes()));
		}
	}
	EXPECT_EQ(fingerprints, (std::vector<SQUnsignedInteger>{11894612251631251851ull, 11116959409245274597ull, 2120102259747303042ull}));
}

} // namespace

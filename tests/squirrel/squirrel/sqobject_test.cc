/*
 * Checks how values carry their type tag and payload, and how reference counts, weak references,
 * delegates and vectors behave as those values are copied and dropped. Tests needing a live state
 * build on SqStateTest and measure chain_length() against a baseline taken first, so a leaked or
 * lost object shows up as a difference. The raw pointers kept beside the counted ones add no
 * reference, which is why exact _uiRef values can be expected. The two long-chain tests free
 * structures deep enough to exhaust the native stack if release were recursive.
 */
#include "squirrel/sqtest_env.h"

#include <cstring>

namespace {

using SqObjectTest = SqStateTest;

TEST(SqObjectTags, TagValuesAndTypeNames)
{
	struct { SQObjectType tag; uint32 value; const char *name; } cases[] = {
		{ OT_NULL, 0x1000001, "null" },
		{ OT_INTEGER, 0x5000002, "integer" },
		{ OT_FLOAT, 0x5000004, "float" },
		{ OT_BOOL, 0x1000008, "bool" },
		{ OT_STRING, 0x8000010, "string" },
		{ OT_TABLE, 0xa000020, "table" },
		{ OT_ARRAY, 0x8000040, "array" },
		{ OT_USERDATA, 0xa000080, "userdata" },
		{ OT_CLOSURE, 0x8000100, "function" },
		{ OT_NATIVECLOSURE, 0x8000200, "function" },
		{ OT_GENERATOR, 0x8000400, "generator" },
		{ OT_USERPOINTER, 0x800, "userdata" },
		{ OT_THREAD, 0x8001000, "thread" },
		{ OT_FUNCPROTO, 0x8002000, "function" },
		{ OT_CLASS, 0x8004000, "class" },
		{ OT_INSTANCE, 0xa008000, "instance" },
		{ OT_WEAKREF, 0x8010000, "weakref" },
		{ OT_OUTER, 0x8020000, "outer" },
	};
	for(auto &c : cases) {
		EXPECT_EQ(uint32(c.tag), c.value) << c.name;
		EXPECT_STREQ(IdType2Name(c.tag), c.name);
	}
	// 0x3 merges the low bits of null (1) and integer (2), 0x40000 lies one bit above outer
	// (0x20000), and 0 has no bit at all, so none of them gets a name.
	EXPECT_EQ(IdType2Name(SQObjectType(0x3)), nullptr);
	EXPECT_EQ(IdType2Name(SQObjectType(0x40000)), nullptr);
	EXPECT_EQ(IdType2Name(SQObjectType(0)), nullptr);
}

TEST(SqObjectPtrValues, FloatClearsTheWholePayload)
{
	// Integer -1 sets all 64 payload bits. A float store that wrote just its own 32 would leave
	// the upper half set, and v would differ from the freshly made w.
	SQObjectPtr v(SQInteger(-1));
	v = SQFloat(1.5f);
	EXPECT_EQ(sq_type(v), OT_FLOAT);
	EXPECT_EQ(_rawval(v) >> 32, 0u);
	SQObjectPtr w(SQFloat(1.5f));
	EXPECT_TRUE(sq_isidentical(v, w));
	EXPECT_FALSE(sq_isidentical(SQObjectPtr(SQInteger(1)), SQObjectPtr(true)));
}

TEST_F(SqObjectTest, SelfAssignmentKeepsTheObjectAlive)
{
	SQInteger baseline = chain_length();
	SQObjectPtr t = table();
	SQTable *p = _table(t);
	// The count is 1 here: releasing the old content before taking the new reference would free
	// the table in the middle of the assignment.
	t = t;
	EXPECT_EQ(_table(t), p);
	EXPECT_EQ(p->_uiRef, 1u);
	EXPECT_EQ(chain_length(), baseline + 1);
}

TEST_F(SqObjectTest, AssigningAValueOnlyTheOldContentKeptAlive)
{
	SQInteger baseline = chain_length();
	SQObjectPtr outer = table();
	SQObjectPtr inner = table();
	SQTable *innerp = _table(inner);
	_table(outer)->NewSlot(str("x"), inner);
	// From here the slot in outer holds the only reference to inner.
	inner.Null();
	ASSERT_EQ(innerp->_uiRef, 1u);
	// The source is a slot inside the very table that the assignment frees.
	SQTable::_HashNode *slot = nullptr;
	for(SQInteger i = 0; i < _table(outer)->NumNodes(); i++) {
		if(sq_type(_table(outer)->_nodes[i].val) == OT_TABLE) {
			slot = &_table(outer)->_nodes[i];
		}
	}
	ASSERT_NE(slot, nullptr);
	// Dropping outer's old table destroys the slot being read, so the value and its reference must
	// be taken before the release. The chain ends at baseline + 1 because the outer table is gone
	// and the inner one lives.
	outer = slot->val;
	EXPECT_EQ(_table(outer), innerp);
	EXPECT_EQ(innerp->_uiRef, 1u);
	EXPECT_EQ(chain_length(), baseline + 1);
}

TEST_F(SqObjectTest, WeakReferenceDiesToNullAndOutlivesItsReferent)
{
	SQObjectPtr t = table();
	SQWeakRef *w1 = _table(t)->GetWeakRef(OT_TABLE);
	SQWeakRef *w2 = _table(t)->GetWeakRef(OT_TABLE);
	EXPECT_EQ(w1, w2);
	SQObjectPtr weak(w1);
	EXPECT_EQ(sq_type(_realval(weak)), OT_TABLE);
	EXPECT_EQ(_table(_realval(weak)), _table(t));
	t.Null();
	EXPECT_EQ(sq_type(w1->_obj), OT_NULL);
	EXPECT_EQ(sq_type(_realval(weak)), OT_NULL);
	// The weak reference object outlives the table because weak still holds it, and that is its
	// sole count.
	EXPECT_EQ(w1->_uiRef, 1u);
}

TEST_F(SqObjectTest, DroppedWeakReferenceIsMadeAnewOnRequest)
{
	SQObjectPtr t = table();
	{
		SQObjectPtr weak(_table(t)->GetWeakRef(OT_TABLE));
		EXPECT_NE(_table(t)->_weakref, nullptr);
	}
	// The table's own pointer to its weak reference is not counted: when the last holder goes the
	// object dies and the pointer must be cleared, or the next GetWeakRef would return freed
	// memory.
	EXPECT_EQ(_table(t)->_weakref, nullptr);
	SQObjectPtr again(_table(t)->GetWeakRef(OT_TABLE));
	EXPECT_EQ(_table(_realval(again)), _table(t));
}

TEST_F(SqObjectTest, StringWeakReferenceDiesWithTheString)
{
	SQObjectPtr s = str("only here");
	SQObjectPtr weak(_string(s)->GetWeakRef(OT_STRING));
	EXPECT_STREQ(_stringval(_realval(weak)), "only here");
	s.Null();
	EXPECT_EQ(sq_type(_realval(weak)), OT_NULL);
}

TEST_F(SqObjectTest, DelegationNeverFormsACycle)
{
	SQObjectPtr a = table(), b = table(), c = table();
	EXPECT_FALSE(_table(a)->SetDelegate(_table(a)));
	EXPECT_TRUE(_table(b)->SetDelegate(_table(a)));
	EXPECT_TRUE(_table(c)->SetDelegate(_table(b)));
	// b delegates to a and c to b, so a -> c would close the ring a -> c -> b -> a. The refusal
	// leaves a without a delegate.
	EXPECT_FALSE(_table(a)->SetDelegate(_table(c)));
	EXPECT_EQ(_table(a)->_delegate, nullptr);
	EXPECT_TRUE(_table(c)->SetDelegate(nullptr));
	// With c -> b cut, the same request is legal: b -> a -> c ends at c.
	EXPECT_TRUE(_table(a)->SetDelegate(_table(c)));
	EXPECT_EQ(_table(a)->_uiRef, 2u);  // a itself and b's delegate
}

TEST_F(SqObjectTest, MetamethodIsLookedUpInTheDelegate)
{
	SQObjectPtr t = table(), d = table();
	SQObjectPtr res;
	EXPECT_FALSE(_table(t)->GetMetaMethod(nullptr, MT_GET, res));
	_table(d)->NewSlot(str("_get"), SQObjectPtr(SQInteger(42)));
	_table(t)->SetDelegate(_table(d));
	ASSERT_TRUE(_table(t)->GetMetaMethod(nullptr, MT_GET, res));
	EXPECT_EQ(_integer(res), 42);
	EXPECT_FALSE(_table(t)->GetMetaMethod(nullptr, MT_SET, res));
}

// A linked list of a million tables, each holding the next one only: freeing
// the head must not recurse once per element.
TEST_F(SqObjectTest, FreeingAMillionLongChainDoesNotRecurse)
{
	const int n = 1000000;
	SQInteger baseline = chain_length();
	SQObjectPtr key = str("next");
	SQObjectPtr head;
	for(int i = 0; i < n; i++) {
		SQObjectPtr node = table();
		_table(node)->NewSlot(key, head);
		head = node;
	}
	// Each table is held by the next one's slot alone. The count is exactly n because the shared
	// key, being a string, is not on the chain.
	EXPECT_EQ(chain_length(), baseline + n);
	head.Null();
	EXPECT_EQ(chain_length(), baseline);
}

TEST(SqSharedStateLifetime, DestroyingTheStateFreesCyclesAndLongChains)
{
	SQAllocAccount account;
	{
		SQAllocScope scope(&account);
		SQSharedState *ss = sq_new_object<SQSharedState>();
		ss->Init();
		SQObjectPtr a(SQTable::Create(ss, 0)), b(SQTable::Create(ss, 0));
		SQObjectPtr key(SQString::Create(ss, "k"));
		_table(a)->NewSlot(key, b);
		_table(b)->NewSlot(key, a);
		// a long chain hanging off the cycle
		SQObjectPtr head;
		for(int i = 0; i < 200000; i++) {
			SQObjectPtr node(SQTable::Create(ss, 0));
			_table(node)->NewSlot(key, head);
			head = node;
		}
		_table(b)->NewSlot(SQObjectPtr(SQInteger(1)), head);
		// The local holders must be emptied before the state is deleted, since their destructors
		// would otherwise run on freed objects. What remains is kept alive by the a <-> b cycle
		// alone, which reference counting cannot free.
		head.Null();
		a.Null();
		b.Null();
		key.Null();
		EXPECT_GT(account.used, 0u);
		sq_delete_object(ss);
	}
	EXPECT_EQ(account.used, 0u);
	EXPECT_GT(account.peak, 200000u * sizeof(SQTable));
}

TEST(SqVector, GrowthAndShrinking)
{
	sqvector<SQInteger> v;
	v.push_back(1);
	EXPECT_EQ(v.capacity(), 4u);
	for(SQInteger i = 2; i <= 4; i++) {
		v.push_back(i);
	}
	EXPECT_EQ(v.capacity(), 4u);
	v.push_back(5);
	EXPECT_EQ(v.capacity(), 8u);
	// Index 0 shifts everything up, and index 6 equals the size at that point, so the second
	// insert appends. The result is 0 to 6.
	v.insert(0, 0);
	v.insert(6, 6);
	ASSERT_EQ(v.size(), 7u);
	for(SQInteger i = 0; i < 7; i++) {
		EXPECT_EQ(v[i], i);
	}
	v.remove(3);
	EXPECT_EQ(v[3], 4);
	EXPECT_EQ(v.size(), 6u);
	v.shrinktofit();
	EXPECT_EQ(v.capacity(), 6u);
	v.resize(3);
	v.shrinktofit();  // only acts above 4 elements
	EXPECT_EQ(v.capacity(), 6u);
	// Growing by resize takes exactly the 10 elements asked for, not a doubling of 6 to 12, and
	// fills the new places with 7.
	v.resize(10, 7);
	EXPECT_EQ(v.capacity(), 10u);
	EXPECT_EQ(v[9], 7);
	v.pop_back();
	EXPECT_EQ(v.size(), 9u);
}

TEST_F(SqObjectTest, VectorOfValuesCountsItsReferences)
{
	SQObjectPtr t = table();
	{
		SQObjectPtrVec v;
		v.push_back(t);
		v.push_back(t);
		// The inserted value is a reference into the vector itself, so it must survive the
		// shifting of the elements. With t that makes 4 references.
		v.insert(0, v[1]);
		EXPECT_EQ(_table(t)->_uiRef, 4u);
		SQObjectPtrVec w;
		w.copy(v);
		EXPECT_EQ(_table(t)->_uiRef, 7u);
		w.remove(0);
		EXPECT_EQ(_table(t)->_uiRef, 6u);
		// Drops two of v's three elements, leaving t, one in v and two in w: 4.
		v.resize(1);
		EXPECT_EQ(_table(t)->_uiRef, 4u);
	}
	EXPECT_EQ(_table(t)->_uiRef, 1u);
}

TEST(SqTranslateIndex, NullIsZeroAndIntegersStand)
{
	// A null position reads as 0, so an iteration can start from an empty value.
	EXPECT_EQ(TranslateIndex(SQObjectPtr()), 0u);
	EXPECT_EQ(TranslateIndex(SQObjectPtr(SQInteger(17))), 17u);
}

} // namespace

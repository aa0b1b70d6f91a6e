/*
 * Builds script arrays straight on the shared state `ss` and checks what their element calls
 * return and how their storage grows and shrinks. Each test keeps its arrays in SQObjectPtr
 * handles and works through the raw pointer taken from the handle, so the handle has to live as
 * long as the pointer is used. Results come back through an SQObjectPtr passed to Get or Next, and
 * that handle then holds a reference of its own.
 */
#include "squirrel/sqtest_env.h"

#include "squirrel/squirrel/sqarray.h"

namespace {

using SqArrayTest = SqStateTest;

SQObjectPtr I(SQInteger i) { return SQObjectPtr(i); }

// Shrinking depends on both size and capacity: with 100 slots nothing moves at 26 elements, and at
// 25, a quarter of 100, the capacity drops to 25.
TEST_F(SqArrayTest, ShrinksAtAQuarterOfItsCapacityButNotAtFourOrLess)
{
	SQObjectPtr a(SQArray::Create(ss, 100));
	SQArray *arr = _array(a);
	ASSERT_EQ(arr->_values.capacity(), 100u);
	// Stops at 26, one element above the quarter, so that the single Remove after the loop is the
	// one that crosses it.
	while(arr->Size() > 26) {
		ASSERT_TRUE(arr->Remove(0));
	}
	EXPECT_EQ(arr->_values.capacity(), 100u);
	arr->Remove(0);
	EXPECT_EQ(arr->Size(), 25);
	EXPECT_EQ(arr->_values.capacity(), 25u);

	SQObjectPtr b(SQArray::Create(ss, 40));
	SQArray *small = _array(b);
	SQUnsignedInteger cap_at_five = 0;
	// Going down from 40, the storage shrinks to 10 slots at size 10. Size 2 is again no more than
	// a quarter of 10, yet from size 4 down to 0 the capacity has to stay what it was at size 5.
	while(small->Size() > 0) {
		small->Pop();
		if(small->Size() == 10) {
			EXPECT_EQ(small->_values.capacity(), 10u);
		}
		if(small->Size() == 5) {
			cap_at_five = small->_values.capacity();
		}
		if(small->Size() < 5) {
			EXPECT_EQ(small->_values.capacity(), cap_at_five) << "size " << small->Size();
		}
	}
}

TEST_F(SqArrayTest, IndexChecks)
{
	SQObjectPtr a(SQArray::Create(ss, 3));
	SQArray *arr = _array(a);
	// Get and Set share one range: for three elements 0 and 2 pass, -1 and 3 are refused.
	struct { SQInteger idx; bool ok; } reads[] = { { -1, false }, { 0, true }, { 2, true }, { 3, false } };
	for(auto &r : reads) {
		SQObjectPtr v;
		EXPECT_EQ(arr->Get(r.idx, v), r.ok) << r.idx;
		EXPECT_EQ(arr->Set(r.idx, I(7)), r.ok) << r.idx;
	}
	EXPECT_TRUE(arr->Insert(3, I(9)));   // at size: appends
	EXPECT_FALSE(arr->Insert(5, I(9)));  // beyond size + 0
	EXPECT_FALSE(arr->Insert(-1, I(9)));
	// The append above made the size 4, so 4 is now the first index past the end.
	EXPECT_FALSE(arr->Remove(4));
	EXPECT_FALSE(arr->Remove(-1));
	SQObjectPtr v;
	ASSERT_TRUE(arr->Get(3, v));
	EXPECT_EQ(_integer(v), 9);
	EXPECT_EQ(arr->Size(), 4);
}

TEST_F(SqArrayTest, ExtendingByItselfDoublesIt)
{
	SQObjectPtr a(SQArray::Create(ss, 0));
	SQArray *arr = _array(a);
	for(SQInteger i = 0; i < 5; i++) {
		arr->Append(I(i));
	}
	// Source and destination are the same array, so the source grows while it is read. The element
	// count has to be taken before appending; a loop that looked at the size again on each pass
	// would not end.
	arr->Extend(arr);
	ASSERT_EQ(arr->Size(), 10);
	for(SQInteger i = 0; i < 10; i++) {
		SQObjectPtr v;
		arr->Get(i, v);
		// The second half repeats the first: index 7 holds 7 % 5 = 2.
		EXPECT_EQ(_integer(v), i % 5);
	}
}

TEST_F(SqArrayTest, IterationAndWeakElements)
{
	SQObjectPtr a(SQArray::Create(ss, 0));
	SQObjectPtr t = table();
	_array(a)->Append(SQObjectPtr(_table(t)->GetWeakRef(OT_TABLE)));
	_array(a)->Append(I(5));
	SQObjectPtr pos, key, val;
	// A null position starts the walk. The return value is the position to hand in for the next
	// step, and -1 means the end.
	SQInteger next = _array(a)->Next(pos, key, val);
	EXPECT_EQ(next, 1);
	EXPECT_EQ(_integer(key), 0);
	// The element is a weak reference, but Next hands out the table it refers to.
	EXPECT_EQ(sq_type(val), OT_TABLE);
	next = _array(a)->Next(SQObjectPtr(next), key, val);
	EXPECT_EQ(next, 2);
	EXPECT_EQ(_integer(val), 5);
	EXPECT_EQ(_array(a)->Next(SQObjectPtr(next), key, val), -1);
	// The table has to lose its strong references before the last check: val took one in the first
	// step and t is the other. With only the weak element left, Get succeeds and yields null.
	val.Null();
	t.Null();
	SQObjectPtr v;
	ASSERT_TRUE(_array(a)->Get(0, v));
	EXPECT_EQ(sq_type(v), OT_NULL);
}

TEST_F(SqArrayTest, CloneSharesTheElementObjects)
{
	SQObjectPtr a(SQArray::Create(ss, 0));
	SQObjectPtr t = table();
	_array(a)->Append(t);
	SQObjectPtr c(_array(a)->Clone());
	EXPECT_NE(_array(c), _array(a));
	SQObjectPtr v;
	_array(c)->Get(0, v);
	EXPECT_EQ(_table(v), _table(t));
	// Replacing an element of the clone must not reach the original: the two share the table
	// object, not the storage that refers to it.
	_array(c)->Set(0, I(1));
	_array(a)->Get(0, v);
	EXPECT_EQ(sq_type(v), OT_TABLE);
}

TEST_F(SqArrayTest, ResizeFillsAndDrops)
{
	SQObjectPtr a(SQArray::Create(ss, 2));
	SQArray *arr = _array(a);
	// Only the new slots 2 to 5 take the fill value; slots 0 and 1 keep their null.
	arr->Resize(6, I(3));
	EXPECT_EQ(arr->Size(), 6);
	SQObjectPtr v;
	arr->Get(0, v);
	EXPECT_EQ(sq_type(v), OT_NULL);
	arr->Get(5, v);
	EXPECT_EQ(_integer(v), 3);
	arr->Resize(1);
	EXPECT_EQ(arr->Size(), 1);
	EXPECT_FALSE(arr->Get(1, v));
}

} // namespace

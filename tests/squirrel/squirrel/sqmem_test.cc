#include "squirrel/squirrel/sqmem.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(SqMem, BlocksAreChargedToTheAccountThatMadeThem)
{
	SQAllocAccount a, b;
	void *p;
	{
		SQAllocScope scope(&a);
		p = sq_vm_malloc(100);
		memset(p, 1, 100);
		EXPECT_EQ(a.used, 100u);
		p = sq_vm_realloc(p, 100, 300);
		EXPECT_EQ(a.used, 300u);
		EXPECT_EQ(a.peak, 300u);
	}
	{
		SQAllocScope scope(&b);
		void *q = sq_vm_malloc(10);
		sq_vm_free(p, 300);  // credited back to a, not to b
		EXPECT_EQ(a.used, 0u);
		EXPECT_EQ(b.used, 10u);
		sq_vm_free(q, 10);
	}
	EXPECT_EQ(b.used, 0u);
	EXPECT_EQ(a.peak, 300u);
}

TEST(SqMem, RegrownBlocksMoveAsANewBlockAndAFreeWould)
{
	// Made under a, regrown under b: b is charged the new size (its peak
	// with it) before a gets the old size back; the bytes stay.
	SQAllocAccount a, b;
	void *p;
	{
		SQAllocScope scope(&a);
		p = sq_vm_malloc(100);
		memset(p, 7, 100);
	}
	{
		SQAllocScope scope(&b);
		void *q = sq_vm_malloc(50);
		p = sq_vm_regrow(p, 5000);
		EXPECT_EQ(a.used, 0u);
		EXPECT_EQ(a.peak, 100u);
		EXPECT_EQ(b.used, 5050u);
		EXPECT_EQ(b.peak, 5050u);
		const unsigned char *bytes = static_cast<const unsigned char *>(p);
		EXPECT_EQ(bytes[0], 7);
		EXPECT_EQ(bytes[99], 7);
		sq_vm_free(q, 50);
	}
	sq_vm_free(p, 5000);  // credited to b, whose block it now is
	EXPECT_EQ(b.used, 0u);
	EXPECT_EQ(a.used, 0u);
}

TEST(SqMem, QuotaAnswersWhetherARequestFits)
{
	SQAllocAccount a;
	a.limit = 1000;
	SQAllocScope scope(&a);
	void *p = sq_vm_malloc(600);
	EXPECT_TRUE(sq_vm_quota_allows(400));
	EXPECT_FALSE(sq_vm_quota_allows(401));
	EXPECT_FALSE(sq_vm_quota_allows(~SQUnsignedInteger(0)));
	sq_vm_free(p, 600);
	EXPECT_TRUE(sq_vm_quota_allows(1000));
}

TEST(SqMem, CheckedArithmeticDetectsOverflow)
{
	SQUnsignedInteger r;
	EXPECT_TRUE(sq_size_mul(1u << 20, 1u << 20, &r));
	EXPECT_EQ(r, SQUnsignedInteger(1) << 40);
	EXPECT_FALSE(sq_size_mul(SQUnsignedInteger(1) << 62, 16, &r));
	EXPECT_FALSE(sq_size_add(~SQUnsignedInteger(0), 1, &r));
	EXPECT_EQ(sq_checked_size(10, 16, 8), 168u);
}

TEST(SqMemDeathTest, ImpossibleSizesEndTheProgramInsteadOfWrapping)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(sq_checked_size(SQUnsignedInteger(1) << 62, 16), "out of memory");
	EXPECT_DEATH(sq_vm_malloc(~SQUnsignedInteger(0) - 4), "out of memory");
}

} // namespace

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

/*
 * Tests that an enabled assertion evaluates its condition once and fails fatally, while a disabled
 * one evaluates nothing. Including the header twice gives each helper the macro setting in force
 * where it is defined. The fixture resets the shared counter and turns fatal errors into
 * exceptions.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "support/fatal_pattern.h"
#include "utils/log.h"

// The same checks compiled once with the assertions forced on and once
// forced off, whatever the build type.
#define KEL_ASSERT_ENABLED 1
#include "utils/kelassert.h"

namespace {

int evaluations = 0;

bool counted(bool value)
{
	evaluations++;
	return value;
}

void checked_on(bool holds)
{
	KEL_ASSERT(counted(holds), "the invariant of the test");
}

// Must stay exactly three lines below the assertion in checked_on(), because the test expects the
// message to name that line.
const int line_on = __LINE__ - 3;

} // namespace

#undef KEL_ASSERT_ENABLED
#define KEL_ASSERT_ENABLED 0
#include "utils/kelassert.h"

namespace {

void checked_off(bool holds)
{
	KEL_ASSERT(counted(holds), "the invariant of the test");
}


struct fatal_error : std::runtime_error
{
	using std::runtime_error::runtime_error;
};

class KelAssert : public ::testing::Test
{
protected:
	void SetUp() override
	{
		evaluations = 0;
		log_t::fatal_hook = [](const char *text) { throw fatal_error(text); };
	}
	// A hook left set would throw in the death test, which expects the program to end.
	void TearDown() override { log_t::fatal_hook = nullptr; }
};


TEST_F(KelAssert, OnAFailureIsFatalWithPlaceConditionAndReason)
{
	checked_on(true);
	EXPECT_EQ(evaluations, 1);
	try {
		checked_on(false);
		FAIL() << "a failed assertion returned";
	}
	catch(const fatal_error &e) {
		const std::string text = e.what();
		EXPECT_NE(text.find("FATAL ERROR: "), std::string::npos) << text;
		EXPECT_NE(text.find("kelassert_test.cc:" + std::to_string(line_on) + " - "), std::string::npos) << text;
		EXPECT_NE(text.find("assertion \"counted(holds)\" failed: the invariant of the test\n"), std::string::npos) << text;
	}
	// One evaluation from the passing call plus one from the failing call.
	EXPECT_EQ(evaluations, 2);
}


TEST_F(KelAssert, OffTheConditionIsNotEvaluated)
{
	checked_off(false);
	checked_off(true);
	EXPECT_EQ(evaluations, 0);
}


TEST(KelAssertDeathTest, OnAFailureEndsTheProgramThroughTheLog)
{
	EXPECT_DEATH(checked_on(false), regex_literal("assertion \"counted(holds)\" failed: the invariant of the test"));
}

} // namespace

/*
 * Checks that plainstring keeps its own copy of a text, can hold null, and compares null as equal
 * to the empty text.
 */
#include "utils/plainstring.h"

#include <gtest/gtest.h>

#include <utility>


TEST(Plainstring, NullEmptyAndCopies)
{
	plainstring none;
	EXPECT_EQ(none.c_str(), nullptr);
	EXPECT_TRUE(none.empty());
	EXPECT_TRUE(plainstring("").empty());
	EXPECT_EQ(plainstring(nullptr).c_str(), nullptr);

	char buffer[] = "tram";
	plainstring s(buffer);
	buffer[0] = 'd';
	EXPECT_STREQ(s.c_str(), "tram");
	EXPECT_NE(s.c_str(), buffer);

	plainstring t(s);
	EXPECT_NE(t.c_str(), s.c_str());
	t = "bus";
	EXPECT_STREQ(s.c_str(), "tram");
	s = t;
	EXPECT_STREQ(s.c_str(), "bus");
	s = nullptr;
	EXPECT_EQ(s.c_str(), nullptr);

	plainstring m(std::move(t));
	EXPECT_STREQ(m.c_str(), "bus");
	// Moving hands the text over and leaves the source null.
	EXPECT_EQ(t.c_str(), nullptr);
}


TEST(Plainstring, AssigningFromItself)
{
	plainstring s("monorail");
	const plainstring &same = s;
	s = same;
	EXPECT_STREQ(s.c_str(), "monorail");
	// The source lies inside the text being replaced, so it must be copied before the old text is
	// released: skipping "mono" leaves "rail".
	s = s.c_str() + 4;  // a part of its own text
	EXPECT_STREQ(s.c_str(), "rail");
	plainstring &alias = s;
	// Moving into itself must not clear the text, as moving normally does to its source.
	s = std::move(alias);
	EXPECT_STREQ(s.c_str(), "rail");
}


TEST(Plainstring, ComparesByText)
{
	struct {
		const char *a, *b;
		bool equal;
	} cases[] = {
		{ "ab", "ab", true }, { "ab", "ba", false }, { "", nullptr, true }, { nullptr, nullptr, true }, { "a", nullptr, false },
	};
	for(auto &c : cases) {
		EXPECT_EQ(plainstring(c.a) == plainstring(c.b), c.equal);
		EXPECT_EQ(plainstring(c.a) == c.b, c.equal);
		EXPECT_EQ(plainstring(c.a) != c.b, !c.equal);
	}
}

#include "squirrel/sqstdlib/sqstdrex.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct rex_holder_t {
	SQRex *rex = nullptr;
	const SQChar *error = nullptr;
	explicit rex_holder_t(const char *pattern) { rex = sqstd_rex_compile(pattern, &error); }
	~rex_holder_t() { sqstd_rex_free(rex); }
};

TEST(sqstdrex, compile_errors)
{
	struct case_t { const char *pattern; const char *error; };
	const case_t cases[] = {
		{ "", "letter expected" },
		{ "[a", "letter expected" },
		{ "[", "letter expected" },
		{ "a\tb", "letter expected" },
		{ "[a-]", "unfinished range" },
		{ "[z-a]", "invalid range" },
		{ "[\\d-z]", "cannot use character classes in ranges" },
		{ "[]", "empty class" },
		{ "[^]", "empty class" },
		{ "(?x)", "expected paren" },
		{ "(a", "expected paren" },
		{ "a)", "unexpected character" },
		{ "a**", "unexpected character" },
		{ "a\\", "letter expected for argument of escape sequence" },
		{ "\\m(", "balanced chars expected" },
		{ "\\maa", "open/close char can't be the same" },
		{ "a{", "number expected" },
		{ "a{x}", "number expected" },
		{ "a{2x", ", or } expected" },
		{ "a{2,3", "expected paren" },
		{ "a{1234567890}", "overflow in numeric constant" },
		{ "a|", "letter expected" },
	};
	for(const case_t &c : cases) {
		rex_holder_t r(c.pattern);
		EXPECT_EQ(r.rex, nullptr) << c.pattern;
		ASSERT_NE(r.error, nullptr) << c.pattern;
		EXPECT_STREQ(r.error, c.error) << c.pattern;
	}
	// Nine digits are still a number.
	rex_holder_t ok("a{123456789}");
	EXPECT_NE(ok.rex, nullptr);
}

TEST(sqstdrex, nesting_is_limited_at_compile_time)
{
	std::string deep(SQREX_MAX_NESTING, '(');
	deep += "a";
	deep += std::string(SQREX_MAX_NESTING, ')');
	rex_holder_t ok(deep.c_str());
	ASSERT_NE(ok.rex, nullptr) << (ok.error ? ok.error : "");
	EXPECT_TRUE(sqstd_rex_match(ok.rex, "a"));
	std::string deeper = "(" + deep + ")";
	rex_holder_t bad(deeper.c_str());
	EXPECT_EQ(bad.rex, nullptr);
	EXPECT_STREQ(bad.error, "nesting too deep");
	// A very deep pattern is refused without exhausting the stack.
	std::string huge(200000, '(');
	rex_holder_t h(huge.c_str());
	EXPECT_EQ(h.rex, nullptr);
}

TEST(sqstdrex, search_spans)
{
	struct case_t { const char *pattern; const char *subject; bool found; long begin; long end; };
	const case_t cases[] = {
		{ "a*a", "aaa", true, 0, 2 },
		{ "$", "abc", false, 0, 0 },
		{ "a*", "", false, 0, 0 },
		{ "b*", "a", true, 0, 0 },
		{ "a+", "xaay", true, 1, 3 },
		{ "a{3,1}", "aaaaa", false, 0, 0 },
		{ "\\m()", "(a(b)c)d", true, 0, 7 },
		{ "\\m()", "(a(b", false, 0, 0 },
		{ "[-a]+", "x-a-y", true, 1, 4 },
		{ "[a-c-e]+", "zb-ez", true, 1, 4 },
		{ "cat|dog", "hotdog", true, 3, 6 },
		{ "^b", "ab", false, 0, 0 },
		{ "^a|b", "xb", true, 1, 2 },
		{ "\\d+", "ab123c", true, 2, 5 },
		{ "[^a-z]", "abc9", true, 3, 4 },
		{ "\\p+", "ab.,c", true, 2, 4 },
		{ "a.c", "a\nc", true, 0, 3 },
		{ "x?y", "y", true, 0, 1 },
		{ "(?:ab)+", "xababx", true, 1, 5 },
		{ "\\x\\X", "9g", true, 0, 2 },
		{ "[\\s]", "a b", true, 1, 2 },
	};
	for(const case_t &c : cases) {
		rex_holder_t r(c.pattern);
		ASSERT_NE(r.rex, nullptr) << c.pattern << ": " << (r.error ? r.error : "");
		const SQChar *b = nullptr, *e = nullptr;
		SQBool found = sqstd_rex_search(r.rex, c.subject, &b, &e);
		EXPECT_EQ(bool(found), c.found) << c.pattern << " in " << c.subject;
		if(found && c.found) {
			EXPECT_EQ(b - c.subject, c.begin) << c.pattern;
			EXPECT_EQ(e - c.subject, c.end) << c.pattern;
		}
		EXPECT_FALSE(sqstd_rex_limitreached(r.rex));
	}
}

TEST(sqstdrex, counted_repetition_is_read_modulo_65536)
{
	rex_holder_t r("a{70000}");
	ASSERT_NE(r.rex, nullptr);
	std::string s(4464, 'a');
	EXPECT_TRUE(sqstd_rex_match(r.rex, s.c_str()));
	s += "a";
	EXPECT_FALSE(sqstd_rex_match(r.rex, s.c_str()));
}

TEST(sqstdrex, word_boundaries)
{
	const char *subject = "ab cd";
	rex_holder_t b("\\b");
	rex_holder_t nb("\\B");
	ASSERT_NE(b.rex, nullptr);
	ASSERT_NE(nb.rex, nullptr);
	const SQChar *ob, *oe;
	// \B first holds at 3: 0, 1 and 2 are boundaries.
	ASSERT_TRUE(sqstd_rex_search(nb.rex, subject, &ob, &oe));
	EXPECT_EQ(ob - subject, 3);
	ASSERT_TRUE(sqstd_rex_search(b.rex, subject, &ob, &oe));
	EXPECT_EQ(ob - subject, 0);
	ASSERT_TRUE(sqstd_rex_search(b.rex, subject + 1, &ob, &oe));
	EXPECT_EQ(ob - subject, 1);
	// From a range that starts at p, p counts as the beginning; check with
	// whole-subject searches of patterns anchored by a literal.
	rex_holder_t b5("d\\b");
	EXPECT_TRUE(sqstd_rex_search(b5.rex, subject, &ob, &oe));
	rex_holder_t b1("a\\b");
	EXPECT_TRUE(sqstd_rex_search(b1.rex, subject, &ob, &oe));
	rex_holder_t b2("b\\b");
	EXPECT_TRUE(sqstd_rex_search(b2.rex, subject, &ob, &oe));
	rex_holder_t b3("c\\B");
	EXPECT_TRUE(sqstd_rex_search(b3.rex, subject, &ob, &oe));
	rex_holder_t b4(" \\b");
	EXPECT_FALSE(sqstd_rex_search(b4.rex, subject, &ob, &oe));
	rex_holder_t b6("c\\b");
	EXPECT_FALSE(sqstd_rex_search(b6.rex, subject, &ob, &oe));
	rex_holder_t b7("d\\B");
	EXPECT_FALSE(sqstd_rex_search(b7.rex, subject, &ob, &oe));
	rex_holder_t b8("\\B ");
	EXPECT_FALSE(sqstd_rex_search(b8.rex, subject, &ob, &oe));
}

TEST(sqstdrex, groups_record_in_order)
{
	rex_holder_t r("((a))(b)");
	ASSERT_NE(r.rex, nullptr);
	EXPECT_EQ(sqstd_rex_getsubexpcount(r.rex), 4);
	EXPECT_TRUE(sqstd_rex_match(r.rex, "ab"));
	const char *s = "ab";
	const SQChar *b, *e;
	ASSERT_TRUE(sqstd_rex_search(r.rex, s, &b, &e));
	EXPECT_EQ(b - s, 0);
	EXPECT_EQ(e - s, 2);
	SQRexMatch m;
	ASSERT_TRUE(sqstd_rex_getsubexp(r.rex, 1, &m));
	EXPECT_EQ(m.begin - s, 0);
	EXPECT_EQ(m.len, 1);
	ASSERT_TRUE(sqstd_rex_getsubexp(r.rex, 2, &m));
	EXPECT_EQ(m.begin - s, 0);
	EXPECT_EQ(m.len, 1);
	ASSERT_TRUE(sqstd_rex_getsubexp(r.rex, 3, &m));
	EXPECT_EQ(m.begin, nullptr);
	EXPECT_EQ(m.len, 0);
	EXPECT_FALSE(sqstd_rex_getsubexp(r.rex, 4, &m));
	EXPECT_FALSE(sqstd_rex_getsubexp(r.rex, -1, &m));
}

TEST(sqstdrex, records_are_cleared_per_search)
{
	rex_holder_t r("(a)|(b)");
	ASSERT_NE(r.rex, nullptr);
	const char *s1 = "b";
	const char *s2 = "a";
	const SQChar *b, *e;
	SQRexMatch m;
	ASSERT_TRUE(sqstd_rex_search(r.rex, s1, &b, &e));
	ASSERT_TRUE(sqstd_rex_search(r.rex, s2, &b, &e));
	ASSERT_TRUE(sqstd_rex_getsubexp(r.rex, 2, &m));
	EXPECT_EQ(m.begin, nullptr);
	EXPECT_EQ(m.len, 0);
}

TEST(sqstdrex, whole_match)
{
	struct case_t { const char *pattern; const char *subject; bool match; };
	const case_t cases[] = {
		{ "abc", "abc", true },
		{ "abc", "abcd", false },
		{ "a*", "", true },
		{ "[a-z]+\\d", "hello7", true },
		{ "(x|y)+z", "xyxz", true },
		{ "a?", "aa", false },
	};
	for(const case_t &c : cases) {
		rex_holder_t r(c.pattern);
		ASSERT_NE(r.rex, nullptr) << c.pattern;
		EXPECT_EQ(bool(sqstd_rex_match(r.rex, c.subject)), c.match) << c.pattern << " ~ " << c.subject;
	}
}

TEST(sqstdrex, catastrophic_patterns_give_up)
{
	const char *patterns[] = { "((a*)*)*b", "(a*)*(a*)*(a*)*c", "((a|b)*)*$x" };
	std::string subject(64, 'z');
	for(const char *p : patterns) {
		rex_holder_t r(p);
		ASSERT_NE(r.rex, nullptr) << p;
		const SQChar *b, *e;
		EXPECT_FALSE(sqstd_rex_search(r.rex, subject.c_str(), &b, &e)) << p;
		EXPECT_TRUE(sqstd_rex_limitreached(r.rex)) << p;
		// The next search starts with a fresh allowance.
		EXPECT_FALSE(sqstd_rex_search(r.rex, "", &b, &e));
		EXPECT_FALSE(sqstd_rex_limitreached(r.rex)) << p;
	}
}

TEST(sqstdrex, long_chains_do_not_exhaust_the_stack)
{
	std::string pattern;
	for(int i = 0; i < 20000; i++) {
		pattern += "(a*)";
	}
	rex_holder_t r(pattern.c_str());
	ASSERT_NE(r.rex, nullptr);
	const SQChar *b, *e;
	std::string subject(10, 'a');
	// Whatever the outcome, the matcher returns without overrunning its stack.
	sqstd_rex_search(r.rex, subject.c_str(), &b, &e);
	subject += "b";
	sqstd_rex_search(r.rex, subject.c_str(), &b, &e);
	std::string alts;
	for(int i = 0; i < 20000; i++) {
		alts += "x|";
	}
	alts += "a";
	rex_holder_t a(alts.c_str());
	ASSERT_NE(a.rex, nullptr);
	sqstd_rex_search(a.rex, "a", &b, &e);
	EXPECT_TRUE(sqstd_rex_limitreached(a.rex));
}

TEST(sqstdrex, high_bytes_belong_to_no_class)
{
	rex_holder_t r("[\\a\\d\\s\\p]");
	ASSERT_NE(r.rex, nullptr);
	EXPECT_FALSE(sqstd_rex_match(r.rex, "\xc3"));
	rex_holder_t n("\\A");
	EXPECT_TRUE(sqstd_rex_match(n.rex, "\xc3"));
	rex_holder_t lit("\\\xc3");
	ASSERT_NE(lit.rex, nullptr);
	EXPECT_TRUE(sqstd_rex_match(lit.rex, "\xc3"));
}

} // namespace

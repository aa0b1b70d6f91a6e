/*
 * Tests the string library in two ways: natively, with values pushed on the VM stack, and through
 * script text run in a script environment. A test or case gets a VM of its own, so no error or
 * stack value carries over. The registration test opens its VM by hand and so has to close it too.
 */
#include "squirrel/sqstdlib/sqstdstring.h"

#include "squirrel/sqscript_env.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(sqstdstring, format_through_the_api)
{
	sq_script_env_t env;
	HSQUIRRELVM v = env.v;
	SQInteger top = sq_gettop(v);
	sq_pushstring(v, "%s=%03d %.1f", -1);
	sq_pushstring(v, "n", -1);
	sq_pushinteger(v, 7);
	sq_pushfloat(v, 2.25f);
	SQInteger len = -1;
	SQChar *out = nullptr;
	// The format string sits at top + 1 with its arguments above it in push order. 2.25 is exact
	// in binary, so %.1f meets a tie and gives 2.2.
	ASSERT_TRUE(SQ_SUCCEEDED(sqstd_format(v, top + 1, &len, &out)));
	EXPECT_EQ(std::string(out, size_t(len)), "n=007 2.2");
	EXPECT_EQ(out[len], '\0');
	// A script "%n" in an argument is text, never a conversion.
	sq_settop(v, top);
	sq_pushstring(v, "%s", -1);
	sq_pushstring(v, "%n%s%x", -1);
	ASSERT_TRUE(SQ_SUCCEEDED(sqstd_format(v, top + 1, &len, &out)));
	EXPECT_EQ(std::string(out, size_t(len)), "%n%s%x");
	sq_settop(v, top);
}

TEST(sqstdstring, register_returns_one_and_makes_every_slot)
{
	HSQUIRRELVM v = sq_open(256);
	sq_newtable(v);
	EXPECT_EQ(sqstd_register_stringlib(v), 1);
	const char *names[] = { "regexp", "format", "printf", "strip", "lstrip", "rstrip", "split", "escape",
		"startswith", "endswith" };
	for(const char *n : names) {
		sq_pushstring(v, n, -1);
		EXPECT_TRUE(SQ_SUCCEEDED(sq_rawget(v, -2))) << n;
		// A found value takes the key's place, so one pop puts the table back on top.
		sq_pop(v, 1);
	}
	sq_pop(v, 1);
	sq_close(v);
}

TEST(sqstdstring, parameter_checks)
{
	struct case_t { const char *call; };
	const case_t cases[] = {
		{ "strip(1)" }, { "split(\"a\")" }, { "escape()" }, { "startswith(\"a\", 1)" },
		{ "regexp(5)" }, { "regexp(\"a\").search(1)" }, { "regexp(\"a\").search(\"a\", \"b\")" },
		{ "format()" }, { "format(1)" },
	};
	for(const case_t &c : cases) {
		sq_script_env_t env;
		EXPECT_FALSE(env.run_text(std::string("return ") + c.call + ";")) << c.call;
	}
}

TEST(sqstdstring, many_regexps_are_released)
{
	sq_script_env_t env;
	// Calling the constructor on a live object must replace its pattern: "(y)" counts 2, the whole
	// match plus one group.
	EXPECT_TRUE(env.run_text(
		"local n = 0;"
		"for(local i = 0; i < 2000; i++) { local r = regexp(\"(a|b)+c\"); if(r.match(\"abc\")) n++; }"
		"if(n != 2000) throw \"count \" + n;"
		"local r = regexp(\"x\"); r.constructor(\"(y)\"); if(r.subexpcount() != 2) throw \"recompile\";"))
		<< env.last_error();
}

} // namespace

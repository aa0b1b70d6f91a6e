// Loading script files in each encoding, and the files that must fail.

#include "squirrel/sqscript_env.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

namespace {

struct load_case_t {
	const char *name;
	std::string bytes;
	bool loads;
	const char *output_or_error;
};

std::string ucs2(const std::string &ascii, bool little)
{
	std::string r = little ? std::string("\xFF\xFE") : std::string("\xFE\xFF");
	for(char c : ascii) {
		r += little ? std::string(1, c) + '\0' : std::string(1, '\0') + c;
	}
	return r;
}

TEST(SqLoadFile, EncodingsAndBrokenFiles)
{
	const std::string script = "print(\"ok\");";
	const load_case_t cases[] = {
		{ "plain", script, true, "ok" },
		{ "utf8 bom", "\xEF\xBB\xBF" + script, true, "ok" },
		{ "ucs2 le", ucs2(script, true), true, "ok" },
		{ "ucs2 be", ucs2(script, false), true, "ok" },
		// A character above 127 ends the text: what is left still compiles.
		{ "ucs2 le cut", ucs2(script, true) + std::string("\xE9\0", 2) + std::string("x\0y\0", 4), true, "ok" },
		{ "ucs2 be odd byte", ucs2(script, false) + "\0", true, "ok" },
		{ "empty", "", true, "" },
		{ "one byte", ";", true, "" },
		{ "zero byte ends text", script + std::string("\0garbage(", 9), true, "ok" },
		{ "utf8 wrong third", "\xEF\xBB\x01print(1);", false, "Unrecognized encoding" },
		{ "utf8 two bytes", "\xEF\xBB", false, "io error" },
		{ "bad compiled", "\xFA\xFA\x01\x02", false, nullptr },
	};
	temp_dir_t dir;
	for(const load_case_t &c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_TRUE(dir.write("s.nut", c.bytes));
		sq_script_env_t env;
		SQInteger top = sq_gettop(env.v);
		SQRESULT r = sqstd_loadfile(env.v, dir.file("s.nut").c_str(), SQTrue);
		if(c.loads) {
			ASSERT_TRUE(SQ_SUCCEEDED(r)) << env.last_error();
			EXPECT_EQ(top + 1, sq_gettop(env.v));
			EXPECT_TRUE(env.call_top());
			EXPECT_EQ(c.output_or_error, env.out);
		}
		else {
			EXPECT_TRUE(SQ_FAILED(r));
			EXPECT_EQ(top, sq_gettop(env.v));
			if(c.output_or_error) {
				EXPECT_EQ(c.output_or_error, env.last_error());
			}
		}
	}
}

TEST(SqLoadFile, MissingFile)
{
	temp_dir_t dir;
	sq_script_env_t env;
	EXPECT_TRUE(SQ_FAILED(sqstd_loadfile(env.v, dir.file("none.nut").c_str(), SQTrue)));
	EXPECT_EQ("cannot open the file", env.last_error());
}

SQInteger write_to(SQUserPointer up, SQUserPointer p, SQInteger n)
{
	static_cast<std::string *>(up)->append(static_cast<const char *>(p), size_t(n));
	return n;
}

TEST(SqLoadFile, CompiledCodeRoundTrip)
{
	sq_script_env_t env;
	const std::string src = "print(\"compiled \" + (6 * 7));";
	ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(env.v, src.data(), SQInteger(src.size()), "c.nut", SQTrue)));
	std::string bytes;
	ASSERT_TRUE(SQ_SUCCEEDED(sq_writeclosure(env.v, write_to, &bytes)));
	sq_pop(env.v, 1);
	ASSERT_GE(bytes.size(), 2u);
	EXPECT_EQ("\xFA\xFA", bytes.substr(0, 2));
	temp_dir_t dir;
	ASSERT_TRUE(dir.write("c.cnut", bytes));
	ASSERT_TRUE(SQ_SUCCEEDED(sqstd_loadfile(env.v, dir.file("c.cnut").c_str(), SQTrue))) << env.last_error();
	EXPECT_TRUE(env.call_top());
	EXPECT_EQ("compiled 42", env.out);
}

} // namespace

// The exact line sequences the error window receives.

#include "squirrel/sqscript_env.h"

#include <gtest/gtest.h>

namespace {

using lines_t = std::vector<std::string>;

TEST(SqErrorReport, RuntimeErrorReportListsFramesAndLocals)
{
	sq_script_env_t env;
	// f throws at line 3 with one local; the caller holds a float, a big
	// integer, a string with format characters and instances with and
	// without a class name.
	const char *text = "function f(p) {\n"
	                   "  local x = 5;\n"
	                   "  throw \"boom\";\n"
	                   "}\n"
	                   "class K </ classname = \"coord\" /> {}\n"
	                   "class P {}\n"
	                   "local fl = 0.5, big = 1 << 40, s = \"%s%n\", k = K(), pl = P();\n"
	                   "f(null);\n";
	EXPECT_FALSE(env.run_text(text, "a.nut"));
	const lines_t expected = {
		"<error>",
		"\n<st>Error: [boom]</st>\n",
		"\nCALLSTACK\n",
		"<em>* FUNCTION [f()] <br>* a.nut",
		"* line [3]",
		"</em>\n",
		"- - LOCALS\n",
		"- - - [x] 5\n",
		"- - - [p] NULL\n",
		"- - - [this] TABLE\n",
		"<em>* FUNCTION [main()] <br>* a.nut",
		"* line [8]",
		"</em>\n",
		"- - LOCALS\n",
		"- - - [pl] INSTANCE\n",
		"- - - [k] INSTANCE(coord)\n",
		"- - - [s] \"%s%n\"\n",
		"- - - [big] 1099511627776\n",
		"- - - [fl] 0.5\n",
		"- - - [vargv] ARRAY\n",
		"- - - [this] TABLE\n",
		"</error>",
	};
	EXPECT_EQ(expected, env.err_lines);
}

TEST(SqErrorReport, NativeFrameHasNoLineAndNoLocals)
{
	sq_script_env_t env;
	EXPECT_FALSE(env.run_text("local t = {};\n[1, 2].sort(function(a, b) { throw t; });\n", "n.nut"));
	// The comparator's error is not a string: the sort reports its own text
	// (no handler runs inside the sort), and the report comes from main.
	ASSERT_GE(env.err_lines.size(), 2u);
	EXPECT_EQ("\n<st>Error: [compare func failed]</st>\n", env.err_lines[1]);
	sq_script_env_t env2;
	EXPECT_FALSE(env2.run_text("function g() { throw {}; }\ng.call(null);\n", "m.nut"));
	// g raises a table: unknown heading. The error handler runs inside g,
	// below it is the native call with no line entry and no locals.
	const lines_t head = { "<error>", "\n<st>Error: [unknown]</st>\n", "\nCALLSTACK\n",
		                   "<em>* FUNCTION [g()] <br>* m.nut", "* line [1]", "</em>\n", "- - LOCALS\n",
		                   "- - - [this] NULL\n", "<em>* FUNCTION [call()] <br>* NATIVE", "</em>\n",
		                   "- - LOCALS\n", "<em>* FUNCTION [main()] <br>* m.nut" };
	ASSERT_GE(env2.err_lines.size(), head.size());
	EXPECT_EQ(head, lines_t(env2.err_lines.begin(), env2.err_lines.begin() + long(head.size())));
}

TEST(SqErrorReport, CompileErrorIsThreeLines)
{
	sq_script_env_t env;
	EXPECT_FALSE(env.run_text("\n\n\n\n\n\nlocal x = 1 +;\n", "b.nut"));
	const lines_t expected = { "<error>", "b.nut line = (7) column = (15) : error expression expected\n",
		                       "</error>" };
	EXPECT_EQ(expected, env.err_lines);
	// compilestring reports nothing through the handler.
	env.err_lines.clear();
	EXPECT_TRUE(env.run_text("try { compilestring(\"+\"); } catch(e) {}"));
	EXPECT_TRUE(env.err_lines.empty());
}

TEST(SqErrorReport, NoErrorFunctionMeansSilence)
{
	sq_script_env_t env;
	sq_setprintfunc(env.v, sq_script_env_t::print_out, nullptr);
	EXPECT_FALSE(env.run_text("throw \"x\";"));
	EXPECT_FALSE(env.run_text("+"));
	EXPECT_TRUE(env.err_lines.empty());
}

} // namespace

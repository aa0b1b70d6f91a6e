/*
 * Writes small tables to a temporary file, reads them back as objects and compares keys, values,
 * return codes and log text with the expected ones. The fixture's helpers build on each other:
 * read_one calls open_with and read_next, which fills obj, printed and log, and expect_exactly
 * then looks up the wanted pairs and asks for what is left over. The tests of the typed getters
 * skip the file and fill obj with put. One file and one object serve many cases within a test, so
 * a case starts from a newly opened file or a cleared object.
 */
#include "dataobj/tabfile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "dataobj/environment.h"
#include "display/kelgraph.h"
#include "kelsys_s2.h"
#include "support/fatal_pattern.h"
#include "support/tempdir.h"

namespace {

typedef std::map<std::string, std::string> pairs_t;

class TabfileTest : public ::testing::Test
{
protected:
	// Initialised before SetUp runs, so it holds the level from before the test. The level is
	// shared by the whole process, hence TearDown puts it back.
	uint8 old_level = env_t::verbose_debug;
	temp_dir_t tmp;
	tabfile_t file;
	tabfileobj_t obj;
	std::string printed;   // standard output of the last read
	std::string log;       // warnings of the last read

	void SetUp() override { env_t::verbose_debug = 2; }
	void TearDown() override { env_t::verbose_debug = old_level; }

	bool open_with(const std::string &content)
	{
		// All cases write to the same name, so the file of the previous case is closed before it
		// is overwritten. The write must also succeed before the open is tried.
		file.close();
		return tmp.write("test.tab", content) && file.open(tmp.file("test.tab").c_str());
	}

	// Reads the next object, keeping what it printed and logged.
	bool read_next()
	{
		::testing::internal::CaptureStdout();
		::testing::internal::CaptureStderr();
		// Kept in a variable because both captures have to end before returning; gtest allows only
		// one running capture per stream.
		const bool result = file.read(obj);
		printed = ::testing::internal::GetCapturedStdout();
		log = ::testing::internal::GetCapturedStderr();
		return result;
	}

	// Reads only the first object. The file stays open, so read_next can go on from there.
	bool read_one(const std::string &content)
	{
		return open_with(content) && read_next();
	}

	// The object holds exactly these pairs: every one is found with its
	// value, and no other key is left that nobody asked for.
	void expect_exactly(const pairs_t &expected, const std::string &what)
	{
		for(const auto &[key, value] : expected) {
			// The null default tells a missing key from an empty value. The lookup also marks the
			// key as asked for, so all lookups have to come before the call of unused().
			const char *got = obj.get_string(key.c_str(), nullptr);
			if(got == nullptr) {
				ADD_FAILURE() << what << ": key \"" << key << "\" missing";
				continue;
			}
			EXPECT_EQ(got, value) << what << ": key \"" << key << "\"";
		}
		::testing::internal::CaptureStderr();
		// Called without an exclusion, because with one, entries with empty values would go
		// unreported and an unexpected "key=" would slip through.
		obj.unused();
		const std::string extra = ::testing::internal::GetCapturedStderr();
		EXPECT_EQ(extra, "") << what << ": keys nobody expected";
	}
};


// What one file makes of its lines: comments, normalised keys, first value
// wins, bracket expansion and arithmetic in values.
TEST_F(TabfileTest, LinesOfOneObject)
{
	const std::string long_key(4000, 'k');
	// $0 stands for the value of the first bracket and $1 for that of the second. A direction word
	// stays in the key but counts from 0 in the value: for d[s][1], $0 is 1 and $1 is 1, so 1*10+1
	// gives 11. A parameter the key does not have counts as 0, as does an empty expression. A
	// falling range such as 3-1 keeps only its start.
	struct {
		const char *content;
		pairs_t expected;
	} cases[] = {
		// comments and plain lines
		{ "key=1\n", { { "key", "1" } } },
		{ " key=1\n#other=2\n", {} },
		{ "\tkey=1\n", { { "\tkey", "1" } } },
		{ "Name = Value\n", { { "name", " Value" } } },
		{ "empty=\n", { { "empty", "" } } },
		{ "a=1\r\nb=2\r\r\n", { { "a", "1" }, { "b", "2" } } },
		{ "a=1=2\n", { { "a", "1=2" } } },
		{ "MiXeD[A]=x\n", { { "mixed[a]", "x" } } },
		// the first value of a key wins, also after normalisation
		{ "a=1\na=2\n", { { "a", "1" } } },
		{ "A=1\na =2\n", { { "a", "1" } } },
		// bracket parameters
		{ "x[0-2]=<$0*10>\n", { { "x[0]", "0" }, { "x[1]", "10" }, { "x[2]", "20" } } },
		{ "offset[n,s,e,w]=<$0>\n",
		  { { "offset[n]", "0" }, { "offset[s]", "1" }, { "offset[e]", "2" }, { "offset[w]", "3" } } },
		{ "k[ 1 , 2 ]=v\n", { { "k[1]", "v" }, { "k[2]", "v" } } },
		{ "l[1,5-7,10]=<$0>\n",
		  { { "l[1]", "1" }, { "l[5]", "5" }, { "l[6]", "6" }, { "l[7]", "7" }, { "l[10]", "10" } } },
		{ "w[a,b]=x\n", { { "w[0]", "x" } } },
		{ "r[3-1]=<$0>\n", { { "r[3]", "3" } } },
		{ "n[-2--1,4]=<$0>\n", { { "n[-2]", "-2" }, { "n[-1]", "-1" }, { "n[4]", "4" } } },
		{ "img[0]=1\nimg[-1]=2\n", { { "img[0]", "1" }, { "img[-1]", "2" } } },
		{ "s[1,2][10,20]=<$0+$1>\n",
		  { { "s[1][10]", "11" }, { "s[2][10]", "12" }, { "s[1][20]", "21" }, { "s[2][20]", "22" } } },
		{ "d[n,s][0-1]=<$1*10+$0>\n",
		  { { "d[n][0]", "0" }, { "d[s][0]", "1" }, { "d[n][1]", "10" }, { "d[s][1]", "11" } } },
		{ "k[0,1]=<$0>\nk[1]=first\n", { { "k[0]", "0" }, { "k[1]", "1" } } },
		// expressions
		{ "v=a<1+1>b<2*3>c\n", { { "v", "a2b6c" } } },
		{ "v=< 1 + 2 >\n", { { "v", "3" } } },
		{ "v=x<1>y<2\n", { { "v", "x1y<2" } } },
		{ "v=a<b\n", { { "v", "a<b" } } },
		{ "v=<>\n", { { "v", "0" } } },
		{ "v=<$3>\n", { { "v", "0" } } },
		{ "k[1,2]=<$0+$1>\n", { { "k[1]", "1" }, { "k[2]", "2" } } },
	};
	for(const auto &c : cases) {
		ASSERT_TRUE(open_with(c.content));
		const bool any = read_next();
		// Only the case starting with a blank has no usable line at all, so there read must report
		// that no object was found.
		EXPECT_EQ(any, c.content[0] != ' ') << c.content;
		EXPECT_EQ(log, "") << c.content;
		expect_exactly(c.expected, c.content);
	}
}


// The operator precedence of values: % / * - +, each level from the left.
TEST_F(TabfileTest, Arithmetic)
{
	// Division binds tighter than multiplication: 8*2/4 is 8*(2/4), which is 8*0 = 0. Likewise
	// 2*3%2 is 2*(3%2) = 2. Quotients are cut toward zero, so -7/2 is -3. A number too large keeps
	// its low 32 bits: 99999999999 less 23 times 4294967296 is 1215752191.
	struct {
		const char *expression;
		const char *result;
	} cases[] = {
		{ "8*2/4", "0" },
		{ "2*3%2", "2" },
		{ "10-4-3", "3" },
		{ "1+2*3", "7" },
		{ "7-2+1", "6" },
		{ "12/2/3", "2" },
		{ "-5", "-5" },
		{ "-2-3", "-5" },
		{ "2+-3", "-1" },
		{ "2*(-3)", "-6" },
		{ "(1+2)*3", "9" },
		{ "2*(3+4)", "14" },
		{ "((2))", "2" },
		{ "-7/2", "-3" },
		{ "-7%3", "-1" },
		// a bracket that no operand crosses is not checked
		{ "(1+2", "3" },
		{ "((1+2)*3", "9" },
		{ "1+2)", "3" },
		// 32-bit arithmetic wraps instead of overflowing
		{ "2147483647+1", "-2147483648" },
		{ "65536*65536", "0" },
		{ "(0-2147483647-1)/(0-1)", "-2147483648" },
		{ "(0-2147483647-1)%(0-1)", "0" },
		{ "99999999999", "1215752191" },
	};
	for(const auto &c : cases) {
		ASSERT_TRUE(read_one(std::string("v=<") + c.expression + ">\n"));
		EXPECT_STREQ(obj.get("v"), c.result) << c.expression;
		EXPECT_EQ(log, "") << c.expression;
	}
}


// Division and remainder by zero give 0 with a warning; the program goes on.
TEST_F(TabfileTest, DivisionByZero)
{
	for(const char *expression : { "5/0", "5%0", "1+7/(3-3)" }) {
		// Two keys are made from the line, so a warning given per key instead of per line would
		// show up twice.
		ASSERT_TRUE(read_one(std::string("k[0,1]=<") + expression + ">\n"));
		// Only the failed division becomes 0, not the whole expression: 1+7/(3-3) is 1+0 = 1.
		EXPECT_STREQ(obj.get("k[0]"), expression[0] == '1' ? "1" : "0") << expression;
		EXPECT_NE(log.find("Division by zero"), std::string::npos) << expression;
		// The first and last match being the same means a single warning. This would also hold
		// with no match at all, so the check before it is needed.
		EXPECT_EQ(log.find("Division by zero"), log.rfind("Division by zero")) << "one warning per line";
	}
}


// Operators in unusual places give some number and never harm.
TEST_F(TabfileTest, MalformedExpressionsStayHarmless)
{
	for(const char *expression : { "2*-3", "+", "--", "*/%", "1 2", "(1)2+3", "2(3)", "$", "$99999999999",
	                               "<1", "a+b", "()", "(()", "((((((((", "))", "1)2", "(1)(2)" }) {
		ASSERT_TRUE(read_one(std::string("v=<") + expression + ">\n")) << expression;
		// Only the presence of a value is checked; which number comes out is left open.
		EXPECT_NE(obj.get_string("v", nullptr), nullptr) << expression;
	}
}


// Lines of the most keys a line may make, all alike in the bytes the table
// hashes, the second's keys above the first's, the third repeating the
// first: every key is there with its first value, and the object reads in a
// moment (entered in the order read, it took minutes).
TEST_F(TabfileTest, ManyKeysAlikeInTheirFirstBytes)
{
	// Both names share their first 16 characters and differ in the 17th. Each line makes 256*256 =
	// 65536 keys, which is still accepted; LimitsOfALine shows larger products being refused.
	ASSERT_TRUE(read_one("sixteen_bytes_abx[0-255][0-255]=<$0*256+$1>\n"
	                     "sixteen_bytes_aby[0-255][0-255]=<$1>\n"
	                     "sixteen_bytes_abx[0-255][0-255]=-1\n"));
	EXPECT_EQ(log, "");
	for(int a : { 0, 1, 77, 255 }) {
		for(int b : { 0, 3, 254, 255 }) {
			const std::string index = "[" + std::to_string(a) + "][" + std::to_string(b) + "]";
			// The default -2 differs from the -1 of the third line, so a lost key can be told from
			// an overwritten one. For [77][3] the value is 77*256+3 = 19715.
			EXPECT_EQ(obj.get_int(("sixteen_bytes_abx" + index).c_str(), -2), a * 256 + b) << index;
			EXPECT_EQ(obj.get_int(("sixteen_bytes_aby" + index).c_str(), -2), b) << index;
		}
	}
	EXPECT_STREQ(obj.get_string("sixteen_bytes_abx[256][0]", nullptr), nullptr);
}


TEST_F(TabfileTest, ExpandedPairsAreNotPrinted)
{
	ASSERT_TRUE(read_one("image[0-1][n,s]=<$0>\nplain=1\n"));
	EXPECT_EQ(printed, "");
	expect_exactly({ { "image[0][n]", "0" }, { "image[1][n]", "1" }, { "image[0][s]", "0" }, { "image[1][s]", "1" },
	                 { "plain", "1" } },
	               "expanded");
}


// Unmatched brackets around an operand end the program.
TEST_F(TabfileTest, MismatchedBracketsAreFatal)
{
	// In contrast to "(1+2" in Arithmetic, which is accepted, these brackets clash with an
	// operand. The last value has a good expression before the bad one, so later expressions are
	// checked too.
	for(const char *value : { "<1+(2>", "<1)+2>", "<(1)+2*(3>", "x<1>y<4/(2>" }) {
		ASSERT_TRUE(open_with(std::string("v=") + value + "\n"));
		// The read runs in a child process, so its end leaves the file and object of this process
		// as they were.
		EXPECT_DEATH(file.read(obj), fatal_pattern("tabfile_t::read", "mismatched brackets")) << value;
	}
}


TEST_F(TabfileTest, ObjectsAndSeparators)
{
	ASSERT_TRUE(open_with("---\n-\nk=1\n"));
	ASSERT_TRUE(read_next());
	expect_exactly({ { "k", "1" } }, "leading separators");
	// Separators in front of the first pair make no empty objects, so the file is already used up.
	EXPECT_FALSE(read_next());

	ASSERT_TRUE(open_with("# only\n comments\n\n"));
	EXPECT_FALSE(read_next());
	EXPECT_EQ(log, "");

	// Several separators in a row, even with an empty line between them, count as one, and the
	// last line needs no newline.
	ASSERT_TRUE(open_with("a=1\n-\nb=2\n---\n\n-\nc=3"));
	for(const char *key : { "a", "b", "c" }) {
		ASSERT_TRUE(read_next()) << key;
		// Picks the value by the letter of the key: a gives "1", b gives "2", c gives "3".
		expect_exactly({ { key, std::string(1, "123"[key[0] - 'a']) } }, key);
	}
	EXPECT_FALSE(read_next());
	EXPECT_STREQ(obj.get_string("c", nullptr), nullptr) << "read empties the object";

	// a line without "=" is reported and skipped
	ASSERT_TRUE(read_one("just text\n\nk=1\n"));
	EXPECT_NE(log.find("No data in \"just text\""), std::string::npos) << log;
	EXPECT_EQ(log.find("No data in \"\""), std::string::npos) << "empty lines are quiet";
	expect_exactly({ { "k", "1" } }, "no data");

	tabfile_t closed;
	EXPECT_FALSE(closed.read(obj));
	EXPECT_FALSE(closed.open(tmp.file("missing.tab").c_str()));
}


// The rest of a line beyond 4095 characters is dropped; it never becomes a
// line of its own.
TEST_F(TabfileTest, OverlongLinesAreCut)
{
	// With "a=" in front this makes exactly 4095 characters, so one more character is already too
	// many.
	const std::string kept(4093, 'x');
	ASSERT_TRUE(read_one("a=" + kept + "c=2\nb=1\n"));
	// A remainder read as a new line would add the key "c", which expect_exactly would report.
	expect_exactly({ { "a", kept }, { "b", "1" } }, "cut line");
	EXPECT_NE(log.find("Line longer than 4095 characters"), std::string::npos) << log;
	EXPECT_NE(log.find("\"a...\""), std::string::npos) << "the warning names the key, not the value: " << log;

	// exactly 4095 characters, even with a carriage return, are no cut
	ASSERT_TRUE(read_one("a=" + kept + "\r\nb=1\n"));
	expect_exactly({ { "a", kept }, { "b", "1" } }, "full line");
	EXPECT_EQ(log, "");

	// a long comment does not spill into the object
	ASSERT_TRUE(read_one("#" + std::string(5000, '#') + "c=2\nb=1\n"));
	expect_exactly({ { "b", "1" } }, "long comment");
}


// Lines beyond the limits are refused with a message; a parameter keeps its
// first 256 values.
TEST_F(TabfileTest, LimitsOfALine)
{
	std::string eleven, ten;
	for(int i = 0; i < 11; i++) {
		eleven += "[0,1]";
	}
	for(int i = 0; i < 10; i++) {
		ten += "[0,1]";
	}
	// Each list has 150 words and fits the limit of 256 alone; only both together, 300 words,
	// exceed it. The longest word has four letters, so the limit on word length does not
	// interfere.
	std::string words_a, words_b;
	for(int i = 0; i < 150; i++) {
		words_a += (i ? ",n" : "n") + std::to_string(i);
		words_b += (i ? ",s" : "s") + std::to_string(i);
	}
	std::string expressions;
	for(int i = 0; i < 11; i++) {
		expressions += "<1>";
	}

	// In k[0,1-300,-7] the values 0 to 255 already use up all 256 places, so -7 is dropped. The
	// four full ranges make 2^32 keys, a product that would be 0 in 32 bits. The last line is
	// exactly 4095 characters long and is not cut itself, but ten times "-2147483648" makes a
	// value of 4038+110 = 4148 characters. Only that key is dropped; the one for 0 needs 4048 and
	// stays.
	struct {
		std::string line;
		const char *message;   // null: nothing logged
		pairs_t present;
		std::vector<std::string> absent;
	} cases[] = {
		{ "k" + eleven + "=1", "More than 10 bracket parameters", {}, { "k[0][0][0][0][0][0][0][0][0][0][0]" } },
		{ "k" + ten + "=1", nullptr,
		  { { "k[0][0][0][0][0][0][0][0][0][0]", "1" }, { "k[1][1][1][1][1][1][1][1][1][1]", "1" } }, {} },
		{ "k[0-300]=<$0>", nullptr, { { "k[0]", "0" }, { "k[255]", "255" } }, { "k[256]" } },
		{ "k[0,1-300,-7]=<$0>", nullptr, { { "k[255]", "255" } }, { "k[-7]" } },
		{ "k[north,south,western]=1", "Direction word longer than 5", {}, { "k[north]" } },
		{ "k[" + words_a + "][" + words_b + "]=1", "More than 256 direction words", {}, { "k[n0][s0]" } },
		{ "v=" + expressions, "More than 10 expressions", {}, { "v" } },
		{ "v=" + expressions.substr(3), nullptr, { { "v", "1111111111" } }, {} },
		{ "k[0-255][0-255][0-255][0-255]=1", "would expand to more than 65536 keys", {}, { "k[0][0][0][0]" } },
		{ "k[0-255][0-255][0-3]=1", "would expand to more than 65536 keys", {}, { "k[0][0][0]" } },
		{ "k[-2147483648,0]=" + std::string(4038, 'v') + "<$0><$0><$0><$0><$0><$0><$0><$0><$0><$0>",
		  "longer than 4095 characters", { { "k[0]", std::string(4038, 'v') + "0000000000" } }, { "k[-2147483648]" } },
	};
	for(const auto &c : cases) {
		const std::string what = c.line.substr(0, 60);
		// Even when its only line is refused, read returns true, unlike for a file of nothing but
		// comments.
		ASSERT_TRUE(read_one(c.line + "\n")) << what;
		if(c.message) {
			EXPECT_NE(log.find(c.message), std::string::npos) << what << "\n" << log;
		}
		else {
			// This covers the shortened parameters too: values beyond the first 256 are dropped
			// without a warning.
			EXPECT_EQ(log, "") << what;
		}
		for(const auto &[key, value] : c.present) {
			EXPECT_STREQ(obj.get_string(key.c_str(), "(absent)"), value.c_str()) << what << ": " << key;
		}
		for(const std::string &key : c.absent) {
			EXPECT_STREQ(obj.get_string(key.c_str(), nullptr), nullptr) << what << ": " << key;
		}
	}
}


TEST_F(TabfileTest, ReadLineSkipsComments)
{
	ASSERT_TRUE(open_with("# c\n blank\nfirst\r\n\tsecond\n#last"));
	char buf[64];
	ASSERT_TRUE(file.read_line(buf, sizeof(buf)));
	EXPECT_STREQ(buf, "first");
	ASSERT_TRUE(file.read_line(buf, sizeof(buf)));
	EXPECT_STREQ(buf, "\tsecond");
	EXPECT_FALSE(file.read_line(buf, sizeof(buf)));

	// the rest of a line longer than the buffer is dropped
	ASSERT_TRUE(open_with("0123456789abcdef\nnext\n"));
	::testing::internal::CaptureStderr();
	// One byte of the buffer goes to the terminating zero, leaving 7 characters.
	ASSERT_TRUE(file.read_line(buf, 8));
	EXPECT_NE(::testing::internal::GetCapturedStderr().find("Line longer than 7 characters"), std::string::npos);
	EXPECT_STREQ(buf, "0123456");
	ASSERT_TRUE(file.read_line(buf, 8));
	EXPECT_STREQ(buf, "next");
}


TEST_F(TabfileTest, IntegerGetters)
{
	struct {
		const char *value;
		// Read as an integer whose prefix sets the base, up to the first character that does not
		// fit: "010" is octal 8 and "1e30" is 1. Only the low 32 bits are kept, so 4294967297
		// becomes 1.
		sint32 as_int;
		// Read as a floating point number, so "010" is 10 and exponents count. With the rounding,
		// -7 becomes -6.5 and is cut to -6. Results out of range are held at the nearest end.
		sint64 as_int64;
	} cases[] = {
		{ "12", 12, 12 },
		{ "  \t12", 12, 12 },
		{ "010", 8, 10 },
		{ "0x10", 16, 16 },
		// the rounding adds 0.5 before truncating toward zero, also to
		// negative numbers
		{ "-7", -7, -6 },
		{ "", 0, 0 },
		{ "abc", 0, 0 },
		{ "2.5", 2, 3 },
		{ "-1.6", -1, -1 },
		{ "-2.5", -2, -2 },
		{ "99999999999", 1215752191, 99999999999ll },
		{ "4294967297", 1, 4294967297ll },
		// beyond 64 bits the integer is held at the end before truncating
		{ "99999999999999999999", -1, INT64_MAX },
		{ "-99999999999999999999", 0, INT64_MIN },
		{ "0x1FFFFFFFFFFFFFFFF", -1, INT64_MAX },
		{ "1e30", 1, INT64_MAX },
		{ "-1e30", -1, INT64_MIN },
		{ "nan", 0, 0 },
		{ "inf", 0, INT64_MAX },
	};
	for(const auto &c : cases) {
		// Needed because put keeps the first value of a key and refuses a second one.
		obj.clear();
		ASSERT_TRUE(obj.put("k", c.value));
		EXPECT_EQ(obj.get_int("k", 99), c.as_int) << c.value;
		EXPECT_EQ(obj.get_int64("k", 99), c.as_int64) << c.value;
		EXPECT_EQ(atosint64(c.value), c.as_int64) << c.value;
	}
	EXPECT_EQ(obj.get_int("absent", 99), 99);
	EXPECT_EQ(obj.get_int64("absent", -99), -99);
	EXPECT_EQ(atosint64(nullptr), 0);
}


TEST_F(TabfileTest, ListGetters)
{
	struct {
		const char *value;   // null: absent
		// The first element holds the number of values that follow. An empty item counts as 0, so
		// "," gives two zeros. An empty text is one item, while an absent key gives a count of 0.
		std::vector<sint32> ints;
		std::vector<sint64> int64s;
	} cases[] = {
		{ "1, 2,,0x10", { 4, 1, 2, 0, 16 }, { 4, 1, 2, 0, 16 } },
		{ "", { 1, 0 }, { 1, 0 } },
		{ "2.5,-1.6, 3", { 3, 2, -1, 3 }, { 3, 3, -1, 3 } },
		{ ",", { 2, 0, 0 }, { 2, 0, 0 } },
		{ nullptr, { 0 }, { 0 } },
	};
	for(const auto &c : cases) {
		obj.clear();
		if(c.value) {
			obj.put("k", c.value);
		}
		const sint32 *ints = obj.get_ints("k");
		const sint64 *int64s = obj.get_sint64s("k");
		EXPECT_EQ(std::vector<sint32>(ints, ints + ints[0] + 1), c.ints) << (c.value ? c.value : "absent");
		EXPECT_EQ(std::vector<sint64>(int64s, int64s + int64s[0] + 1), c.int64s) << (c.value ? c.value : "absent");
		// The getters hand over arrays made for the caller, who has to free them, even for an
		// absent key.
		delete[] ints;
		delete[] int64s;
	}
}


TEST_F(TabfileTest, PairGetters)
{
	// At least one comma is needed for a pair; further items are ignored. Values are cut to 16
	// bits: 70000-65536 is 4464.
	struct {
		const char *value;   // null: absent
		bool found;
		sint16 x, y;
	} cases[] = {
		{ "3,4", true, 3, 4 },
		{ " 1 , -2", true, 1, -2 },
		{ "70000,1,9", true, 4464, 1 },
		{ ",", true, 0, 0 },
		{ "5", false, 7, 8 },
		{ nullptr, false, 7, 8 },
	};
	for(const auto &c : cases) {
		obj.clear();
		if(c.value) {
			obj.put("k", c.value);
		}
		const char *what = c.value ? c.value : "absent";
		// The same numbers as the defaults passed below, so one expected pair covers both the
		// untouched variables and the returned defaults.
		sint16 x = 7, y = 8;
		EXPECT_EQ(obj.get_x_y("k", x, y), c.found) << what;
		EXPECT_EQ(x, c.x) << what;
		EXPECT_EQ(y, c.y) << what;
		EXPECT_TRUE(obj.get_koord("k", koord(7, 8)) == koord(c.x, c.y)) << what;
		EXPECT_TRUE(obj.get_scr_size("k", scr_size(7, 8)) == scr_size(c.x, c.y)) << what;
	}
}


TEST_F(TabfileTest, ColourGetter)
{
	// After "#" the first six hex digits count and more are ignored; with too few the result is
	// that of index 0. Plain numbers are indices that wrap at 256, so 261 means 5, but -1 gives
	// colour 0 and rgb 0.
	struct {
		const char *value;
		system_color_t colour;
		uint32 rgb;
	} cases[] = {
		{ "#FF0000", 0xF800, 0xFF0000 },
		{ " #00ff80", get_system_color(0x00, 0xFF, 0x80), 0x00FF80 },
		{ "#123456789", get_system_color(0x12, 0x34, 0x56), 0x123456 },
		{ "5", specialcolormap_all_day[5], 0x88ABD3 },
		{ "261", specialcolormap_all_day[5], 0x88ABD3 },
		{ "0xE0", specialcolormap_all_day[224], 0x57656F },
		{ "-1", 0, 0 },
		{ "#12", specialcolormap_all_day[0], 0x244B67 },
	};
	for(const auto &c : cases) {
		obj.clear();
		obj.put("k", c.value);
		// No case expects 1, so an rgb that was not written is noticed.
		uint32 rgb = 1;
		EXPECT_EQ(obj.get_color("k", 0x1234, &rgb), c.colour) << c.value;
		EXPECT_EQ(rgb, c.rgb) << c.value;
		EXPECT_EQ(obj.get_color("k", 0x1234), c.colour) << c.value << " without rgb output";
	}
	uint32 rgb = 1;
	EXPECT_EQ(obj.get_color("absent", 0x1234, &rgb), 0x1234);
	// For an absent key only the default colour is returned; the rgb output is left alone.
	EXPECT_EQ(rgb, 1u);
}


TEST_F(TabfileTest, TextGettersAndUnusedKeys)
{
	EXPECT_TRUE(obj.put("used", " v"));
	EXPECT_TRUE(obj.put("typo", "1"));
	EXPECT_TRUE(obj.put("hashed", "#x"));
	EXPECT_TRUE(obj.put("blank", ""));
	EXPECT_FALSE(obj.put("used", "second"));

	// This lookup is what keeps "used" out of the report below.
	EXPECT_STREQ(obj.get("used"), " v");
	EXPECT_STREQ(obj.get("absent"), "");
	EXPECT_STREQ(obj.get_string("absent", "def"), "def");

	::testing::internal::CaptureStderr();
	// Leaves out entries whose value starts with "#" and those with an empty value, so only "typo"
	// remains.
	obj.unused("#");
	std::string report = ::testing::internal::GetCapturedStderr();
	EXPECT_NE(report.find("tabfile_t:\tEntry \"typo=1\" ignored (check spelling)"), std::string::npos) << report;
	EXPECT_EQ(report.find("used"), std::string::npos);
	EXPECT_EQ(report.find("hashed"), std::string::npos);
	EXPECT_EQ(report.find("blank"), std::string::npos);

	// each entry is reported once
	::testing::internal::CaptureStderr();
	obj.unused();
	EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

	// without exclusions an empty value is reported too
	obj.clear();
	obj.put("blank", "");
	::testing::internal::CaptureStderr();
	obj.unused();
	EXPECT_NE(::testing::internal::GetCapturedStderr().find("Entry \"blank=\" ignored"), std::string::npos);
}

}

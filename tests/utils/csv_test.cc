/*
 * Checks that fields written to a CSV text come back unchanged, and what becomes of a text written
 * elsewhere. One object both writes, through add_field and new_line, and reads, through
 * get_next_field and next_line, with a read position that reset takes back to the start. Parsing
 * brings a text into the form add_field would have written, so later comparisons can be made on
 * the text itself.
 */
#include "utils/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

typedef std::vector<std::vector<std::string>> rows_t;

// Every field of every line, read from the start.
rows_t read_all(CSV_t &csv)
{
	rows_t rows;
	csv.reset();
	do {
		rows.emplace_back();
		while(true) {
			cbuffer_t field;
			const int used = csv.get_next_field(field);
			// Negative covers both END_OF_LINE and END_OF_TEXT; next_line below tells them apart.
			// An empty field is not negative and is stored as an empty string.
			if(used < 0) {
				break;
			}
			rows.back().push_back(field.get_str());
		}
	} while(csv.next_line());
	return rows;
}


TEST(Csv, FieldEncoding)
{
	struct {
		const char *field;
		const char *encoded;
	} cases[] = {
		{ "plain", "plain" },
		{ "a\"b", "\"a\"\"b\"" },
		{ " lead", "\" lead\"" },
		{ "trail ", "\"trail \"" },
		{ "in side", "in side" },
		{ "x,y", "\"x,y\"" },
		{ "cr\r", "\"cr\r\"" },
		{ "two\nlines", "\"two\nlines\"" },
		{ "", "" },
	};
	for(const auto &c : cases) {
		CSV_t csv;
		// A field is quoted only if it holds a quote, comma, carriage return or line break, or has
		// a blank at either end.
		csv.add_field(c.field);
		EXPECT_STREQ(csv.get_str(), c.encoded) << c.field;
	}

	CSV_t csv;
	csv.add_field("a");
	csv.add_field("");
	csv.add_field("b");
	csv.new_line();
	csv.add_field(-7);
	csv.add_field(42);
	EXPECT_STREQ(csv.get_str(), "a,,b\n-7,42");
	EXPECT_EQ(csv.get_lines(), 2);
}


TEST(Csv, ParsingAndReading)
{
	CSV_t csv("1,2\n\"x,y\",3");
	EXPECT_EQ(csv.get_lines(), 2);
	EXPECT_STREQ(csv.get_str(), "1,2\n\"x,y\",3");

	cbuffer_t field;
	// The result counts the characters used up, with quotes and the comma behind: "1," gives 2,
	// the last field of a line has no comma and gives 1, and the quoted x,y with its comma gives
	// 6.
	EXPECT_EQ(csv.get_next_field(field), 2);
	EXPECT_STREQ(field.get_str(), "1");
	field.clear();
	EXPECT_EQ(csv.get_next_field(field), 1);
	EXPECT_STREQ(field.get_str(), "2");
	EXPECT_EQ(csv.get_next_field(field), CSV_t::END_OF_LINE);
	EXPECT_EQ(csv.get_next_field(field), CSV_t::END_OF_LINE) << "a line end is not consumed";
	ASSERT_TRUE(csv.next_line());
	field.clear();
	EXPECT_EQ(csv.get_next_field(field), 6);
	EXPECT_STREQ(field.get_str(), "x,y");
	field.clear();
	EXPECT_EQ(csv.get_next_field(field), 1);
	EXPECT_STREQ(field.get_str(), "3");
	EXPECT_EQ(csv.get_next_field(field), CSV_t::END_OF_TEXT);
	EXPECT_FALSE(csv.next_line());

	// next_line skips the fields left on a line
	csv.reset();
	ASSERT_TRUE(csv.next_line());
	field.clear();
	EXPECT_EQ(csv.get_next_field(field), 6);
	EXPECT_STREQ(field.get_str(), "x,y");
}


// How texts from outside are normalised.
TEST(Csv, Normalisation)
{
	struct {
		const char *text;
		const char *normalised;
		int lines;
	} cases[] = {
		// a carriage return belongs to an unquoted field
		{ "a\r\nb", "\"a\r\"\nb", 2 },
		// after a quoted field it is a line end of its own
		{ "\"a\"\r\nb", "a\n\nb", 3 },
		{ "\"say \"\"hi\"\"\",2", "\"say \"\"hi\"\"\",2", 1 },
		{ "\"x\"", "x", 1 },
		{ " a ,b", "\" a \",b", 1 },
		{ "a,,b", "a,,b", 1 },
		{ "a,\n", "a\n", 2 },
		{ "", "", 1 },
		{ "\n\n", "\n\n", 3 },
		// reading stops at a badly quoted field; what came before stays
		{ "a,\"b\"c,d", "a", 1 },
		{ "1\n\"open", "1\n", 2 },
		{ "\"x\"y", "", 1 },
	};
	for(const auto &c : cases) {
		CSV_t csv(c.text);
		// A break taken before a badly quoted field stays, so "1\n\"open" keeps two lines, the
		// second one empty.
		EXPECT_STREQ(csv.get_str(), c.normalised) << c.text;
		EXPECT_EQ(csv.get_lines(), c.lines) << c.text;
	}
}


TEST(Csv, RoundTrip)
{
	// No row ends in an empty field, since parsing drops one there: "a,\n" becomes "a\n" in the
	// table above.
	const rows_t rows = {
		{ "name", "he said \"hi\"", "a,b" },
		{ "multi\nline", " lead", "trail ", "" , "end" },
		{ "", "x" },
		{ "cr\r\nlf", "\"", ",", "plain" },
	};
	CSV_t built;
	for(size_t i = 0; i < rows.size(); i++) {
		if(i > 0) {
			built.new_line();
		}
		for(const std::string &field : rows[i]) {
			built.add_field(field.c_str());
		}
	}
	// The breaks inside quoted fields do not count as lines, only the three calls of new_line do.
	EXPECT_EQ(built.get_lines(), 4);
	EXPECT_EQ(read_all(built), rows);

	CSV_t parsed(built.get_str());
	EXPECT_STREQ(parsed.get_str(), built.get_str());
	EXPECT_EQ(parsed.get_lines(), 4);
	EXPECT_EQ(read_all(parsed), rows);
}


// A reader at the end of the text reads the fields added meanwhile.
TEST(Csv, ReadingWhileAdding)
{
	CSV_t csv;
	cbuffer_t field;
	EXPECT_EQ(csv.get_next_field(field), CSV_t::END_OF_TEXT);
	csv.add_field("a");
	EXPECT_EQ(csv.get_next_field(field), 1);
	EXPECT_STREQ(field.get_str(), "a");
	csv.add_field("b,c");
	field.clear();
	// The reader stood right behind a, before the comma that add_field then wrote. That comma
	// gives no empty field and is not counted: 5 is the quoted b,c alone.
	EXPECT_EQ(csv.get_next_field(field), 5);
	EXPECT_STREQ(field.get_str(), "b,c");
	EXPECT_EQ(csv.get_next_field(field), CSV_t::END_OF_TEXT);
}

}

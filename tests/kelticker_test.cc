/*
 * Feeds messages to the ticker through add_msg and reads the queue back by index, to pin down how
 * texts are folded and cut and which messages are refused.
 */
#include "kelticker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The ticker is process-wide: every test starts and ends with it empty.
class TickerTest : public ::testing::Test
{
protected:
	void SetUp() override { ticker::clear_ticker(); }
	void TearDown() override { ticker::clear_ticker(); }
};

} // namespace


TEST_F(TickerTest, FoldsBlanksAndLineBreaks)
{
	const struct { const char *text; const char *folded; } cases[] = {
		{"  \n Train\n\narrived  at  \n station ", "Train arrived at station "},
		{"lead and inner \n \n", "lead and inner "},
		{"plain", "plain"},
		{" \n \n ", ""},
	};
	for(const auto &c : cases) {
		ticker::clear_ticker();
		ticker::add_msg(c.text, koord::invalid, 0);
		// Text that folds to nothing still takes a place in the queue: the last case counts one
		// message with an empty text.
		ASSERT_EQ(1, ticker::get_count()) << c.text;
		EXPECT_STREQ(c.folded, ticker::get_text(0));
	}
}


TEST_F(TickerTest, LongTextsStopBetweenCharacters)
{
	std::string text(249, 'a');
	// Two characters of two bytes each make 253 bytes. The first would end at byte 251, past the
	// limit, so it goes whole and 249 bytes remain.
	text += "\xC3\xA9\xC3\xA9";
	ticker::add_msg(text.c_str(), koord::invalid, 0);
	EXPECT_EQ(std::string(249, 'a'), std::string(ticker::get_text(0)));
}


TEST_F(TickerTest, QueueHoldsFourAndRefusesRepeats)
{
	ticker::add_msg("one", koord(1, 1), 0);
	ticker::add_msg("two and more", koord(2, 2), 0);
	ticker::add_msg("two", koord(3, 3), 0);          // the last one begins with it
	ticker::add_msg("three", koord::invalid, 0);
	ticker::add_msg("one", koord::invalid, 0);       // only the last counts
	ticker::add_msg("five", koord::invalid, 0);      // full
	ASSERT_EQ(4, ticker::get_count());
	EXPECT_STREQ("one", ticker::get_text(0));
	EXPECT_STREQ("two and more", ticker::get_text(1));
	EXPECT_STREQ("three", ticker::get_text(2));
	EXPECT_STREQ("one", ticker::get_text(3));
	// The first two messages carry (1, 1) and (2, 2), yet the position given back is
	// koord::invalid.
	EXPECT_EQ(koord::invalid, ticker::get_welt_pos());

	ticker::clear_ticker();
	EXPECT_TRUE(ticker::empty());
	ticker::add_msg("five", koord::invalid, 0);
	EXPECT_EQ(1, ticker::get_count());
}

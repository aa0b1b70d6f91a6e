/*
 * Checks the news list of a world: which messages it keeps or drops, where they are shown, and how
 * they are saved and loaded. Messages go in through news() and are read back from the list, where
 * the newest comes first. Windows are caught by a hook that fills a global list, and the ticker is
 * queried directly. The tests of saving write a temporary file and load it into a separate
 * message_t.
 */
#include "kelmesg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kelticker.h"
#include "kelworld.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "player/kelplay.h"
#include "support/fake_window_services.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "utils/palette.h"

namespace {

struct shown_window_t
{
	std::string text;
	uint32 color;
	bool timed;
};

// Global because record_window is a free function without access to the fixture. SetUp empties it,
// as the tests check indices.
std::vector<shown_window_t> shown;

void record_window(const char *text, koord, image_id, uint32 color, bool timed)
{
	shown.push_back({text, color, timed});
}

// A 64 x 64 world with its companies 0 and 1; company 0 is active here.
class NewsTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// These settings are global, so TearDown has to put them back; later tests in the program
		// would otherwise inherit them.
		saved_x = env_t::default_settings.get_size_x();
		saved_y = env_t::default_settings.get_size_y();
		saved_cities = env_t::default_settings.get_city_count();
		saved_server = env_t::server;
		env_t::default_settings.set_size(64, 64);
		env_t::default_settings.set_city_count(0);
		world = new karte_t();
		world->init_tiles();
		shown.clear();
		windows.on_show_news_window = record_window;
		ticker::clear_ticker();
	}

	void TearDown() override
	{
		delete world;
		ticker::clear_ticker();
		env_t::default_settings.set_size(saved_x, saved_y);
		env_t::default_settings.set_city_count(saved_cities);
		env_t::server = saved_server;
	}

	message_t &news() { return *world->get_message(); }

	std::vector<std::string> texts()
	{
		std::vector<std::string> v;
		for(const message_t::node *n : news().get_list()) {
			v.push_back(n->msg);
		}
		return v;
	}

	fake_window_services_t windows;
	karte_t *world = nullptr;
	sint32 saved_x = 0, saved_y = 0, saved_cities = 0;
	uint16 saved_server = 0;
	temp_dir_t dir;
};

} // namespace


TEST_F(NewsTest, TrafficJamsInOneBlockAreDroppedForTwoMonths)
{
	// Dividing by 16, (30,40) and (17,33) both give block (1,2), while (15,33) gives (0,2). The
	// message at (31,41) is in (1,2) too but stays, since its text differs.
	news().add_message("jam", koord(30, 40), message_t::news_traffic_jam);
	news().add_message("jam", koord(17, 33), message_t::news_traffic_jam);   // same 16 x 16 block
	news().add_message("jam", koord(15, 33), message_t::news_traffic_jam);   // the block to the west
	news().add_message("other jam", koord(31, 41), message_t::news_traffic_jam);
	EXPECT_EQ((std::vector<std::string>{"other jam", "jam", "jam"}), texts());

	// Three months later the same jam is news again.
	for(message_t::node *n : news().get_list()) {
		// Ages the stored entries instead of advancing the world's clock, so that the repeated jam
		// makes a fourth entry.
		n->post_month -= 3;
	}
	news().add_message("jam", koord(17, 33), message_t::news_traffic_jam);
	EXPECT_EQ(4u, news().get_list().get_count());
}


TEST_F(NewsTest, CompanyNewsInOneBlockIsDroppedWhateverTheText)
{
	// Dividing by 32, (40,40) and (63,63) both give block (1,1), so the company news is dropped
	// although the earlier entry has another type. (10,10) is in (0,0), and a message without a
	// place is kept.
	news().add_message("a city grows", koord(40, 40), message_t::news_city);
	news().add_message("AI builds here", koord(63, 63), message_t::news_company);   // same 32 x 32 block
	news().add_message("AI builds there", koord(10, 10), message_t::news_company);
	news().add_message("AI without place", koord::invalid, message_t::news_company);
	EXPECT_EQ((std::vector<std::string>{"AI without place", "AI builds there", "a city grows"}), texts());
}


TEST_F(NewsTest, OnlyTheTwentyNewestAreCompared)
{
	news().add_message("jam", koord(5, 5), message_t::news_traffic_jam);
	// The fillers are kept despite their equal texts. They make the first jam the 21st newest when
	// the second arrives, so it is not compared: 1 + 20 + 1 = 22.
	for(int i = 0; i < 20; i++) {
		news().add_message("filler", koord::invalid, message_t::news_general);
	}
	news().add_message("jam", koord(5, 5), message_t::news_traffic_jam);
	EXPECT_EQ(22u, news().get_list().get_count());
}


TEST_F(NewsTest, IgnoredTypesAreDropped)
{
	// The fourth mask holds the types to ignore, one bit per type number. The local bit does not
	// hide the type, so the second message is dropped too.
	news().set_message_flags(0, 0, 0, 1 << message_t::news_city);
	news().add_message("dropped", koord::invalid, message_t::news_city);
	news().add_message("dropped too", koord::invalid, message_t::news_city | message_t::news_local_bit);
	news().add_message("kept", koord::invalid, message_t::news_general);
	EXPECT_EQ((std::vector<std::string>{"kept"}), texts());
}


TEST_F(NewsTest, PositionsFromTheText)
{
	// A pair follows a bracket or an @, may have a space after the comma but not before it, and
	// must lie on the map. One off the map does not end the search: (64,7) is passed over and
	// (1,2) found.
	const struct { const char *text; koord pos; } cases[] = {
		{"Train stuck (12,7) here", koord(12, 7)},
		{"at @3, 4", koord(3, 4)},
		{"(64,7) is off the map, (1,2) is not", koord(1, 2)},
		{"(63,63)", koord(63, 63)},
		{"(-1,5)", koord::invalid},
		{"(99999999999999999999,1)", koord::invalid},
		{"(12 ,7)", koord::invalid},
		{"no bracket 12,7", koord::invalid},
		{"(", koord::invalid},
		{"", koord::invalid},
	};
	for(const auto &c : cases) {
		EXPECT_EQ(c.pos, message_t::get_coord_from_text(c.text)) << c.text;
	}
	news().add_message("Crossing (20,21)", koord::invalid, message_t::news_general);
	EXPECT_EQ(koord(20, 21), news().get_list().front()->pos);
}


TEST_F(NewsTest, LongTextsAreCutBetweenCharacters)
{
	// 254 bytes, then a two-byte character that would end at byte 256.
	std::string text(254, 'x');
	// Cutting after 255 bytes would keep \xC3 alone, an incomplete UTF-8 sequence, so both bytes
	// have to go and 254 remain.
	text += "\xC3\xA9 and more";
	news().add_message(text.c_str(), koord::invalid, message_t::news_general);
	const char *stored = news().get_list().front()->msg;
	EXPECT_EQ(std::string(254, 'x'), std::string(stored));
}


TEST_F(NewsTest, TickerAndWindowsFollowTheMasks)
{
	// With the masks of a new world, general news goes to the ticker alone, station news to a
	// timed window alone, and problems to the ticker and an untimed window.
	news().add_message("general", koord::invalid, message_t::news_general);
	news().add_message("crowded", koord(3, 3), message_t::news_station);
	news().add_message("problem", koord(20, 3), message_t::news_problems);
	ASSERT_EQ(2, ticker::get_count());
	EXPECT_STREQ("general", ticker::get_text(0));
	EXPECT_STREQ("problem", ticker::get_text(1));
	ASSERT_EQ(2u, shown.size());
	EXPECT_EQ("crowded", shown[0].text);
	EXPECT_TRUE(shown[0].timed);
	EXPECT_EQ("problem", shown[1].text);
	EXPECT_FALSE(shown[1].timed);
}


TEST_F(NewsTest, OtherCompaniesProblemsOpenNoWindowHere)
{
	ASSERT_EQ(0, world->get_active_player_nr());
	// The colour argument names the company, as PLAYER_FLAG plus its number; the window opens for
	// the active company's message alone.
	news().add_message("ours", koord::invalid, message_t::news_problems, message_t::PLAYER_FLAG + 0);
	news().add_message("theirs", koord::invalid, message_t::news_problems, message_t::PLAYER_FLAG + 1);
	ASSERT_EQ(1u, shown.size());
	EXPECT_EQ("ours", shown[0].text);
	// Both still are in the list and on the ticker.
	EXPECT_EQ(2u, news().get_list().get_count());
	EXPECT_EQ(2, ticker::get_count());
}


TEST_F(NewsTest, CompanyColoursBecomeTheCompanysShade)
{
	player_t *p0 = world->get_player(0);
	ASSERT_NE(nullptr, p0);
	message_t::node n;
	n.color = message_t::PLAYER_FLAG + 0;
	EXPECT_EQ(message_t::PLAYER_FLAG + specialcolormap_all_day[(uint8)(p0->get_player_color1() + 1)], n.get_player_color(world));
	n.color = message_t::PLAYER_FLAG + 7;   // empty slot
	// A missing company gives a fixed shade without PLAYER_FLAG, for an empty slot and a number
	// past the slots alike.
	EXPECT_EQ(specialcolormap_all_day[229], n.get_player_color(world));
	n.color = message_t::PLAYER_FLAG + 0x7FFF;   // no such slot
	EXPECT_EQ(specialcolormap_all_day[229], n.get_player_color(world));
	n.color = 0x1234;
	EXPECT_EQ(0x1234u, n.get_player_color(world));
}


TEST_F(NewsTest, RecordRoundTripKeepsOrderAndDropsImages)
{
	// The place is taken from the text and saved as a position. The image 77 does not survive: the
	// loaded entry has NO_IMAGE.
	news().add_message("older (5,6)", koord::invalid, message_t::news_city, 0x4321, 77);
	news().add_message("newer", koord(9, 9), message_t::news_chat | message_t::news_local_bit, message_t::PLAYER_FLAG + 1);
	message_t loaded;
	ASSERT_TRUE(write_then_read(dir.file("news.sve"), loadsave_t::binary, "0.120.7.18",
		[&](loadsave_t &file) { news().rdwr(&file); },
		[&](loadsave_t &file) { loaded.rdwr(&file); }));
	ASSERT_EQ(2u, loaded.get_list().get_count());
	const message_t::node *first = loaded.get_list().front();
	EXPECT_STREQ("newer", first->msg);
	EXPECT_EQ(message_t::news_chat | message_t::news_local_bit, first->type);
	EXPECT_EQ(message_t::PLAYER_FLAG + 1, first->color);
	const message_t::node *second = loaded.get_list().at(1);
	EXPECT_STREQ("older (5,6)", second->msg);
	EXPECT_EQ(koord(5, 6), second->pos);
	EXPECT_EQ(0x4321u, second->color);
	EXPECT_EQ(NO_IMAGE, second->image);
	EXPECT_EQ((sint32)world->get_current_month(), second->post_month);
}


TEST_F(NewsTest, ServerOmitsLocalMessages)
{
	news().add_message("public chat", koord::invalid, message_t::news_chat);
	news().add_message("private chat", koord::invalid, message_t::news_chat | message_t::news_local_bit);
	news().add_message("now active", koord::invalid, message_t::news_company | message_t::news_local_bit);
	news().add_message("a year begins", koord::invalid, message_t::news_general);

	const struct { uint16 server; std::vector<std::string> saved; } cases[] = {
		{0, {"a year begins", "now active", "private chat", "public chat"}},
		{13353, {"a year begins", "public chat"}},
	};
	for(const auto &c : cases) {
		// Both passes save the same list. With a nonzero value the two messages carrying the local
		// bit are left out, whatever their type. TearDown restores the value even if an ASSERT
		// ends the test early.
		env_t::server = c.server;
		message_t loaded;
		ASSERT_TRUE(write_then_read(dir.file("news.sve"), loadsave_t::binary, "0.120.7.18",
			[&](loadsave_t &file) { news().rdwr(&file); },
			[&](loadsave_t &file) { loaded.rdwr(&file); }));
		std::vector<std::string> got;
		for(const message_t::node *n : loaded.get_list()) {
			got.push_back(n->msg);
		}
		EXPECT_EQ(c.saved, got) << "server " << c.server;
	}
}


TEST_F(NewsTest, AtMostTwoThousandAreSaved)
{
	news().set_message_flags(0, 0, 0, 0);
	for(int i = 0; i < 2003; i++) {
		const std::string t = "n" + std::to_string(i);
		news().add_message(t.c_str(), koord::invalid, message_t::news_general);
	}
	message_t loaded;
	ASSERT_TRUE(write_then_read(dir.file("news.sve"), loadsave_t::binary, "0.120.7.18",
		[&](loadsave_t &file) { news().rdwr(&file); },
		[&](loadsave_t &file) { loaded.rdwr(&file); }));
	ASSERT_EQ(2000u, loaded.get_list().get_count());
	EXPECT_STREQ("n2002", loaded.get_list().front()->msg);
	// Index i holds n(2002 - i), so index 1999 holds n3. The three oldest, n0 to n2, are the ones
	// left out.
	EXPECT_STREQ("n3", loaded.get_list().at(1999)->msg);
}


TEST_F(NewsTest, ColoursBefore120005AreConverted)
{
	// A list of version 120004 written field by field: 16-bit colours.
	message_t loaded;
	ASSERT_TRUE(write_then_read(dir.file("news.sve"), loadsave_t::binary, "0.120.4",
		[&](loadsave_t &file) {
			uint16 count = 2;
			// The count comes first, then text, type, position, colour and month of each message;
			// the reader expects exactly this order.
			file.rdwr_short(count);
			// In 16 bits, 0x8000 marks a company, so 0x8003 becomes PLAYER_FLAG + 3. Without that
			// bit the value is an index into the colour table, like 240.
			const struct { const char *text; uint16 color; } rows[] = {{"company three", 0x8003}, {"system", 240}};
			for(const auto &r : rows) {
				const char *t = r.text;
				file.rdwr_str(t);
				sint32 type = message_t::news_company;
				file.rdwr_long(type);
				koord pos(1, 2);
				pos.rdwr(&file);
				uint16 c = r.color;
				file.rdwr_short(c);
				sint32 month = 23000;
				file.rdwr_long(month);
			}
		},
		[&](loadsave_t &file) { loaded.rdwr(&file); }));
	ASSERT_EQ(2u, loaded.get_list().get_count());
	EXPECT_EQ(message_t::PLAYER_FLAG + 3, loaded.get_list().front()->color);
	EXPECT_EQ(23000, loaded.get_list().front()->post_month);
	EXPECT_EQ((uint32)specialcolormap_all_day[240], loaded.get_list().at(1)->color);

	// From 120005 on the colour is a 32-bit value.
	message_t wide;
	ASSERT_TRUE(write_then_read(dir.file("news.sve"), loadsave_t::binary, "0.120.5",
		[&](loadsave_t &file) {
			uint16 count = 1;
			file.rdwr_short(count);
			const char *t = "wide";
			file.rdwr_str(t);
			sint32 type = 0;
			file.rdwr_long(type);
			koord pos = koord::invalid;
			pos.rdwr(&file);
			// The same 0x8003 as above, but in 32 bits it is a plain colour and must not turn into
			// company 3.
			uint32 c = 0x8003;
			file.rdwr_long(c);
			sint32 month = 5;
			file.rdwr_long(month);
		},
		[&](loadsave_t &file) { wide.rdwr(&file); }));
	ASSERT_EQ(1u, wide.get_list().get_count());
	EXPECT_EQ(0x8003u, wide.get_list().front()->color);
	EXPECT_EQ(5, wide.get_list().front()->post_month);
}


TEST_F(NewsTest, RotationTurnsPlacedMessages)
{
	news().add_message("placed", koord(3, 10), message_t::news_general);
	news().add_message("nowhere", koord::invalid, message_t::news_general);
	// 63 is the highest y coordinate and (x,y) becomes (63 - y, x), so (3,10) turns into (53,3).
	// An invalid position must be exempt and stay invalid.
	news().rotate90(63);
	EXPECT_EQ(koord::invalid, news().get_list().front()->pos);
	EXPECT_EQ(koord(53, 3), news().get_list().at(1)->pos);
}

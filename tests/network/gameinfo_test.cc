// The game summary a server hands out, and the company password hash.

#include "network/gameinfo.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "kelrelief.h"
#include "kelversion.h"
#include "kelworld.h"
#include "dataobj/loadsave.h"
#include "network/network.h"
#include "player/kelplay.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/sha1.h"

namespace {

// A summary with a distinct value in every field that a test can set.
gameinfo_t sample_summary()
{
	// Both stream tests compare against this one record, so a value changed here must also change
	// in the expectations that spell it out, such as 132 for slot 3.
	gameinfo_t info;
	info.set_size(300, 200);
	for(int y = 0; y < gameinfo_t::MINIMAP_SIZE; y++) {
		for(int x = 0; x < gameinfo_t::MINIMAP_SIZE; x++) {
			// No two pixels share a value: a clash needs 97 * dx == 13 * dy, so a dy of 97, past
			// the 64 rows. The largest, 63 * 97 + 63 * 13 = 6930, fits in 16 bits.
			info.set_minimap(x, y, (uint16)(x * 97 + y * 13));
		}
	}
	info.set_file_name("network game.sve");
	info.set_company_type(0, 1);
	info.set_company_type(3, 4 + 128);
	return info;
}

} // namespace


TEST(PwdHash, OnlyTwentyZeroBytesMeanNoPassword)
{
	EXPECT_TRUE(pwd_hash_t().empty());
	// Each byte gets its turn as the sole nonzero one, so a check that stops early, or looks at
	// the low bits alone, fails and names the byte.
	for(int i = 0; i < pwd_hash_t::SIZE; i++) {
		uint8 raw[pwd_hash_t::SIZE] = {};
		raw[i] = 0x80;
		EXPECT_FALSE(pwd_hash_t(raw).empty()) << "byte " << i;
	}
	SHA1 sha;
	sha.Input("secret", 6);
	pwd_hash_t hash;
	hash.set(sha);
	EXPECT_FALSE(hash.empty());
	hash.clear();
	EXPECT_TRUE(hash.empty());
}

TEST(Gameinfo, ASummaryReadsBackEqualInEveryFormOfTheStream)
{
	const gameinfo_t info = sample_summary();
	for(const int mode : { (int)loadsave_t::binary, (int)loadsave_t::xml, (int)loadsave_t::xml_bzip2 }) {
		SCOPED_TRACE(mode);
		temp_dir_t dir;
		const std::string name = dir.file("serverinfo.sve");
		// rdwr serves both directions and so needs a non-const object; the copy keeps the
		// reference record const for the comparison.
		gameinfo_t written = info;
		{
			loadsave_t file;
			ASSERT_TRUE(file.wr_open(name.c_str(), mode, "info", KEL_SAVEGAME_VER_STR));
			written.rdwr(&file);
			file.close();
		}
		loadsave_t file;
		ASSERT_TRUE(file.rd_open(name.c_str()));
		// The constructor does the reading here, so the file has to be open for reading already.
		// The equality below then compares a record that was never set by hand.
		const gameinfo_t read(&file);
		file.close();
		EXPECT_TRUE(read == info);
		EXPECT_EQ(read.get_size_x(), 300);
		EXPECT_EQ(read.get_minimap(63, 1), 63 * 97 + 13);
		EXPECT_STREQ(read.get_file_name(), "network game.sve");
		EXPECT_EQ(read.get_company_type(3), 132);
	}
	// The comparison sees a single changed field.
	gameinfo_t other = info;
	// The sample holds 10 * 97 + 20 * 13 = 1230 at this pixel, so writing 1 is a real change.
	other.set_minimap(10, 20, 1);
	EXPECT_FALSE(other == info);
}

TEST(Gameinfo, TheGoodsRatioTravelsTwice)
{
	// size, minimap, four counts, two stop counts, then four 64-bit ratios
	// before the free-play flag.
	temp_dir_t dir;
	const std::string name = dir.file("info.sve");
	gameinfo_t info;
	{
		loadsave_t file;
		ASSERT_TRUE(file.wr_open(name.c_str(), loadsave_t::binary, "info", KEL_SAVEGAME_VER_STR));
		info.rdwr(&file);
		file.close();
	}
	loadsave_t file;
	ASSERT_TRUE(file.rd_open(name.c_str()));
	sint32 v32 = 0;
	uint16 v16 = 0;
	sint64 v64 = 0;
	// Starts as true, so the false expected below must have come from the file.
	bool flag = true;
	file.rdwr_long(v32);
	file.rdwr_long(v32);
	// The values are thrown away; the reads just move the position on. Binary mode stores no field
	// names, so one read too many or too few would put the flag at the wrong offset.
	for(int i = 0; i < 64 * 64; i++) {
		file.rdwr_short(v16);
	}
	for(int i = 0; i < 4; i++) {
		file.rdwr_long(v32);
	}
	file.rdwr_short(v16);
	file.rdwr_short(v16);
	for(int i = 0; i < 4; i++) {
		file.rdwr_longlong(v64);
	}
	file.rdwr_bool(flag);
	EXPECT_FALSE(flag);   // free play off
	EXPECT_FALSE(file.had_short_read());
	file.close();
}

TEST(Gameinfo, TheSummaryOfAWorld)
{
	// 128 x 64 tiles: pixel (x, y) shows tile (2x, y).
	test_world_t w(128, 64);
	w.set_water(koord(2, 1), 0, -2);
	w.world().change_player_tool(karte_t::PLAYER_CMD_CREATE, 3, 1, true, true);
	player_t *company = w.world().get_player(3);
	ASSERT_NE(company, nullptr);
	const player_t::pwd_hash_t hash = { 7 };
	company->set_password_hash(hash);

	const gameinfo_t info(&w.world());
	EXPECT_EQ(info.get_size_x(), 128);
	EXPECT_EQ(info.get_size_y(), 64);
	const system_color_t water = relief_ground_colour(w.surface(koord(2, 1)));
	// Guards the pixel checks: if tile (1, 1) had the colour of the water tile, a minimap that
	// forgot to scale x by two would pass as well.
	ASSERT_NE(water, relief_ground_colour(w.surface(koord(1, 1))));
	EXPECT_EQ(info.get_minimap(1, 1), water);
	EXPECT_EQ(info.get_minimap(0, 1), relief_ground_colour(w.surface(koord(0, 1))));
	EXPECT_EQ(info.get_minimap(63, 63), relief_ground_colour(w.surface(koord(126, 63))));
	// Slot 3: a human company with a password; slot 5 empty.
	EXPECT_EQ(info.get_company_type(3), 1 + 128);
	EXPECT_EQ(info.get_company_type(5), 0);
	EXPECT_EQ(info.get_company_type(0), 1);
	EXPECT_EQ(info.get_revision(), gameinfo_t::parse_revision(KEL_REVISION));
	EXPECT_TRUE(*info.get_game_comment() == 0);
}

TEST(Gameinfo, RevisionNumbers)
{
	const struct { const char *text; uint32 number; } cases[] = {
		{ "r1", 1 }, { "1234", 1234 }, { "r5678M", 5678 }, { "", 0 }, { nullptr, 0 }, { "none", 0 },
	};
	for(const auto &c : cases) {
		// The number is the run of digits after a leading letter, so "r5678M" gives 5678, and a
		// text without digits gives 0. The null text is replaced for the message because streaming
		// a null char pointer is undefined.
		EXPECT_EQ(gameinfo_t::parse_revision(c.text), c.number) << (c.text ? c.text : "(null)");
	}
}

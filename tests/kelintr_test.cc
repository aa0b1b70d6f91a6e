#include "kelintr.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kelworld.h"
#include "dataobj/environment.h"
#include "dataobj/translator.h"

namespace {

TEST(FrameTime, LimitsAndSteps)
{
	struct { uint32 ms; uint32 stored; } cases[] = {
		{ 0, 160 }, { 10, 160 }, { 11, 176 }, { 36, 576 }, { 250, 4000 }, { 1000, 4000 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(set_frame_time(c.ms), c.stored) << c.ms;
	}

	set_frame_time(10);
	EXPECT_FALSE(reduce_frame_time());
	EXPECT_EQ(get_frame_time(), 10u);

	// 1/16 ms up to 150 ms, 9/16 above.
	set_frame_time(150);   // 2400
	EXPECT_TRUE(increase_frame_time());
	EXPECT_TRUE(reduce_frame_time());
	EXPECT_EQ(set_frame_time(150), 2400u);
	EXPECT_TRUE(increase_frame_time());
	EXPECT_TRUE(increase_frame_time());   // 2402
	EXPECT_TRUE(reduce_frame_time());     // 2393
	EXPECT_TRUE(increase_frame_time());
	EXPECT_EQ(get_frame_time(), 2394u / 16);
	set_frame_time(200);
	EXPECT_TRUE(reduce_frame_time());
	EXPECT_EQ(get_frame_time(), 3191u / 16);

	set_frame_time(250);
	while(increase_frame_time()) {
	}
	EXPECT_EQ(get_frame_time(), 4080u / 16);
	set_frame_time(36);
}


// Clock texts of a world in January with months of 2^20 ticks.
class TickText : public ::testing::Test
{
protected:
	void SetUp() override
	{
		saved_show = env_t::show_month;
		saved_settings = env_t::default_settings;
		env_t::default_settings.set_size(4, 4);
	}
	void TearDown() override
	{
		world.reset();
		env_t::show_month = saved_show;
		env_t::default_settings = saved_settings;
	}
	void make_world(sint16 bits)
	{
		env_t::default_settings.set_bits_per_month(bits);
		env_t::default_settings.set_starting_year(1930);
		world = std::make_unique<karte_t>();
		world->init_tiles();
		world->reset_clock();
	}

	std::unique_ptr<karte_t> world;
	uint8 saved_show = 0;
	settings_t saved_settings;
};


TEST_F(TickText, AbsoluteAndRelativeLayouts)
{
	make_world(20);
	const std::string winter = translator::translate("q4");

	env_t::show_month = 3;
	const std::string date3 = translator::get_date((uint16)world->get_last_year(), 0, 16, winter.c_str());
	// Half of January: day 16, noon.
	EXPECT_EQ(tick_to_string(524288, true), date3 + " 12:00pm");

	struct { uint8 show; sint32 ticks; const char *text; } cases[] = {
		{ 1, 0, "now" }, { 4, 0, "now" }, { 7, 0, "now" },
		// Three parts a month with the simple clock, no rounding beyond.
		{ 1, 524288, "+1 12:00h" },
		// Days of the month; half-hour rounding at 2^20 ticks.
		{ 2, 524288, "+15 12:00h" },
		{ 6, 262144, "+7  6:00pm" },
		{ 8, 524288, "" },
	};
	for(const auto &c : cases) {
		env_t::show_month = c.show;
		EXPECT_EQ(tick_to_string(c.ticks, false), std::string(c.text)) << (int)c.show << " " << c.ticks;
	}

	// Setting 0 shows the date alone, also for the relative form.
	env_t::show_month = 0;
	const std::string date0 = translator::get_date((uint16)world->get_last_year(), 0, 0, winter.c_str());
	EXPECT_EQ(tick_to_string(0, false), date0);
}


TEST_F(TickText, ShortMonthsRoundToWholeHours)
{
	// 2^17 ticks a month: four-hour steps. 13:40 becomes 16:00, counting the
	// carried hour once.
	make_world(17);
	env_t::show_month = 2;
	EXPECT_EQ(tick_to_string(2408, false), std::string("16:00h"));
}

} // namespace

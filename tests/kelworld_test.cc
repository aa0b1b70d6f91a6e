#include "kelworld.h"

#include <gtest/gtest.h>

#include <string>

#include "player/kelplay.h"

TEST(World, CompanySlots)
{
	EXPECT_EQ(karte_t::world, nullptr);
	{
		karte_t world;
		EXPECT_EQ(karte_t::world, &world);
		world.get_settings().set_default_player_color(2, 7, 9);

		ASSERT_EQ(world.init_new_player(2, 1), nullptr);
		const player_t *p = world.get_player(2);
		ASSERT_NE(p, nullptr);
		EXPECT_EQ(p->get_player_nr(), 2);
		EXPECT_EQ(p->get_player_color1(), 7 * 8);
		EXPECT_EQ(p->get_player_color2(), 9 * 8);
		EXPECT_EQ(world.get_settings().get_player_type(2), 1);

		// Kind 0 only records that the slot stays empty.
		ASSERT_EQ(world.init_new_player(3, 0), nullptr);
		EXPECT_EQ(world.get_player(3), nullptr);
		EXPECT_EQ(world.get_settings().get_player_type(3), 0);

		const struct { uint8 nr, kind; const char *error; } refused[] = {
			{ 2, 1, "Id invalid/already in use!" },
			{ 15, 1, "Id invalid/already in use!" },
			{ 200, 1, "Id invalid/already in use!" },
			{ 4, 5, "Unknown AI type!" },
		};
		for(const auto &c : refused) {
			const char *error = world.init_new_player(c.nr, c.kind);
			ASSERT_NE(error, nullptr);
			EXPECT_EQ(std::string(error), c.error) << (int)c.nr << " " << (int)c.kind;
		}
		EXPECT_EQ(world.get_player(4), nullptr);
		EXPECT_EQ(world.get_player(16), nullptr);
	}
	EXPECT_EQ(karte_t::world, nullptr);
}

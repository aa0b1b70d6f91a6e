// The passenger AI's ferry and air links on hand-built worlds of the demo
// pakset: the harbour and airport site searches, the small airport and the
// links between two towns.

#include "player/ai_passenger.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelcity.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "keltool.h"
#include "kelworld.h"
#include "bauer/hausbauer.h"
#include "boden/grund.h"
#include "dataobj/schedule.h"
#include "descriptor/building_desc.h"
#include "obj/gebaeude.h"
#include "support/demo_bus_line.h"
#include "utils/kelrandom.h"

namespace {

// A world of the demo pakset with the general tools and a passenger AI in
// slot 3; the land lies at 0 and the water two below it.
class ai_links_test_t : public ::testing::Test
{
	struct menu_t
	{
		menu_t() { tool_t::init_menu(); }
		~menu_t() { tool_t::exit_menu(); }
	} menu;

protected:
	static constexpr sint16 SIZE = 64;
	static constexpr sint8 WATER = -2;
	demo_pak_world_t demo{ SIZE, SIZE };
	test_world_t &w = demo.w;
	karte_t &world = w.world();
	ai_passenger_t *ai = nullptr;

	void SetUp() override
	{
		ASSERT_TRUE(demo.loaded);
		setkelrand(7, 7);
		ASSERT_EQ(world.init_new_player(3, 3), nullptr);
		ai = dynamic_cast<ai_passenger_t *>(world.get_player(3));
		ASSERT_NE(ai, nullptr);
	}

	stadt_t *town(koord at)
	{
		stadt_t *t = new stadt_t(world.get_public_player(), at, 1);
		world.add_city(t);
		return t;
	}

	// Open water on the rectangle lo..hi (both included).
	void lake(koord lo, koord hi)
	{
		for(sint16 y = lo.y; y <= hi.y; y++) {
			for(sint16 x = lo.x; x <= hi.x; x++) {
				w.set_water(koord(x, y), WATER, (sint8)(WATER - 1));
			}
		}
	}

	// A shore tile at water height rising towards `rise`, with the three by
	// three block of water in front of it unless `dry`.
	void shore(koord k, koord rise, bool dry = false)
	{
		if(!dry) {
			const koord side(rise.y, rise.x);
			for(sint16 depth = 1; depth <= 3; depth++) {
				for(sint16 across = -1; across <= 1; across++) {
					const koord t = k - koord((sint16)(rise.x * depth), (sint16)(rise.y * depth)) +
						koord((sint16)(side.x * across), (sint16)(side.y * across));
					w.set_water(t, WATER, (sint8)(WATER - 1));
				}
			}
		}
		w.set_land(k, WATER, slope_of(rise));
	}

	static slope_t::type slope_of(koord rise)
	{
		for(slope_t::type s : { slope_t::north, slope_t::south, slope_t::east, slope_t::west }) {
			if(koord::from_hang[s] == rise) {
				return s;
			}
		}
		return slope_t::flat;
	}

	uint32 company_halts() const
	{
		uint32 n = 0;
		for(halthandle_t h : haltestelle_t::get_alle_haltestellen()) {
			n += h->get_owner() == ai ? 1 : 0;
		}
		return n;
	}

	std::vector<linehandle_t> lines(kelline_t::linetype type)
	{
		vector_tpl<linehandle_t> all;
		ai->get_line_list().get_lines(type, &all);
		return std::vector<linehandle_t>(all.begin(), all.end());
	}
};

} // namespace


// --- harbour sites ---

TEST_F(ai_links_test_t, a_harbour_site_needs_open_water_on_the_side_away_from_the_land)
{
	const stadt_t *t = town(koord(32, 32));
	const koord at(30, 36);
	for(koord rise : { koord::north, koord::south, koord::east, koord::west }) {
		SCOPED_TRACE(testing::Message() << "rising " << rise.x << "," << rise.y);
		shore(at, rise);
		EXPECT_EQ(ai_passenger_t::find_harbour_pos(&world, t), at);
		// without water in front the shore tile is no site
		const koord front = at - rise;
		w.set_land(front, 0);
		EXPECT_NE(ai_passenger_t::find_harbour_pos(&world, t), at);
		// reset the corner for the next direction
		for(sint16 y = -4; y <= 4; y++) {
			for(sint16 x = -4; x <= 4; x++) {
				w.set_land(at + koord(x, y), 0);
			}
		}
	}
	// a flat tile at water height faces no side
	w.set_land(at, WATER);
	lake(at + koord(-1, 1), at + koord(1, 3));
	EXPECT_EQ(ai_passenger_t::find_harbour_pos(&world, t), koord::invalid);
}


TEST_F(ai_links_test_t, the_harbour_search_reaches_25_tiles_west_and_10_the_other_ways)
{
	const stadt_t *t = town(koord(36, 28));
	const koord lo = t->get_pos_nw(), ru = t->get_pos_se(), p = t->get_pos();
	const struct
	{
		const char *name;
		koord site;
		bool found;
	} cases[] = {
		{ "25 west", koord((sint16)(lo.x - 25), p.y), true },
		{ "26 west", koord((sint16)(lo.x - 26), p.y), false },
		{ "10 east", koord((sint16)(ru.x + 10), p.y), true },
		{ "11 east", koord((sint16)(ru.x + 11), p.y), false },
		{ "10 north", koord(p.x, (sint16)(lo.y - 10)), true },
		{ "11 north", koord(p.x, (sint16)(lo.y - 11)), false },
		{ "10 south", koord(p.x, (sint16)(ru.y + 10)), true },
		{ "11 south", koord(p.x, (sint16)(ru.y + 11)), false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		// the water lies on the side away from the town's centre
		const koord away = c.site.x < lo.x ? koord::west : c.site.x > ru.x ? koord::east : c.site.y < lo.y ? koord::north
			: koord::south;
		shore(c.site, koord((sint16)-away.x, (sint16)-away.y));
		EXPECT_EQ(ai_passenger_t::find_harbour_pos(&world, t), c.found ? c.site : koord::invalid);
		for(sint16 y = -4; y <= 4; y++) {
			for(sint16 x = -4; x <= 4; x++) {
				w.set_land(c.site + koord(x, y), 0);
			}
		}
	}
}


TEST_F(ai_links_test_t, a_harbour_site_outside_the_town_carries_a_malus_of_five)
{
	const stadt_t *t = town(koord(36, 28));
	const koord lo = t->get_pos_nw(), ru = t->get_pos_se(), p = t->get_pos();
	// the row of the south-east corner already lies outside
	const koord outside(p.x, ru.y);
	shore(outside, koord::north);
	EXPECT_EQ(ai_passenger_t::find_harbour_pos(&world, t), outside);
	// two columns west of the area still count as inside: farther than the
	// outside site, but nearer than it with its malus
	const koord inside((sint16)(lo.x - 2), p.y);
	const sint32 d_out = ru.y - p.y, d_in = p.x - inside.x;
	ASSERT_LT(d_out, d_in);
	ASSERT_LT(d_in, d_out + 5);
	shore(inside, koord::east);
	EXPECT_EQ(ai_passenger_t::find_harbour_pos(&world, t), inside);
}

// Map labels: one list entry per tile, their tile text, the stop-name rule
// and the marker image.

#include "obj/label.h"

#include <memory>

#include <gtest/gtest.h>

#include "kelhalt.h"
#include "kelskin.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/way_paks.h"

namespace {

// The world is rebuilt for each test; label() puts labels on its surface and entries() reads the
// world's label list back.
class Labels : public ::testing::Test
{
protected:
	std::unique_ptr<test_world_t> w;

	void SetUp() override
	{
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(8, 8, o);
	}

	void TearDown() override
	{
		w.reset();
		// The texts are cleared through a static call of their own, after the world has gone;
		// otherwise a tile name could reach the next test.
		grund_t::clear_ground_texts();
	}

	karte_t &world() { return w->world(); }

	label_t *label(koord k, const char *text, player_t *player = nullptr)
	{
		label_t *l = new label_t(koord3d(k, 0), player, text);
		EXPECT_TRUE(w->surface(k)->obj_add(l));
		return l;
	}

	// Counts instead of just looking for the tile, so that a tile entered twice gives 2 and does
	// not pass for a single entry.
	uint32 entries(koord k) const
	{
		uint32 n = 0;
		for(const koord &e : w->world().get_label_list()) {
			n += e == k;
		}
		return n;
	}
};

} // namespace


TEST_F(Labels, ASecondLabelOnATileKeepsOneListEntryAndEachIsPaidFor)
{
	player_t *player = world().get_player(0);
	const sint64 balance = player->get_finance()->get_account_balance();
	label(koord(3, 3), "first", player);
	label(koord(3, 3), "second", player);
	EXPECT_EQ(entries(koord(3, 3)), 1u);
	EXPECT_EQ(world().get_label_list().get_count(), 1u);
	EXPECT_STREQ(w->surface(koord(3, 3))->get_text(), "second");
	// The price setting is added with its own sign. The list holds one entry for both labels, yet
	// the price is booked twice.
	EXPECT_EQ(player->get_finance()->get_account_balance(), balance + 2 * world().get_settings().get_cost_buy_land());
}

TEST_F(Labels, RemovingALabelKeepsOnlyTheNameOfTheStopBasedOnItsTile)
{
	halthandle_t halt = haltestelle_t::create(koord(2, 2), nullptr);
	for(koord k : { koord(2, 2), koord(3, 2) }) {
		grund_t *gr = w->surface(k);
		// The link is made both ways: the ground gets its stop and the stop gets its ground.
		gr->set_halt(halt);
		halt->add_grund(gr);
	}
	const struct { koord at; bool keeps; } cases[] = {
		{ koord(2, 2), true },   // the stop's base tile
		{ koord(3, 2), false },  // another tile of the stop
		{ koord(5, 5), false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.at.x);
		label_t *l = label(c.at, "Central");
		// The destructor does the work under test: it drops the list entry and decides whether the
		// text of the tile stays.
		delete l;
		EXPECT_EQ(entries(c.at), 0u);
		const char *text = w->surface(c.at)->get_text();
		if(c.keeps) {
			EXPECT_STREQ(text, "Central");
		}
		else {
			EXPECT_EQ(text, nullptr);
		}
	}
	haltestelle_t::destroy(halt);
}

TEST_F(Labels, LoadedLabelsReachTheListInMapOrderAndGiveTheirTileAText)
{
	// Set before the label is finished, to show that a text already there is not replaced.
	w->surface(koord(6, 1))->set_text("kept");
	// Finished in an order no loading pass would keep.
	label_t *later = new label_t(koord3d(2, 5, 0), nullptr, nullptr);
	label_t *earlier = new label_t(koord3d(6, 1, 0), nullptr, nullptr);
	w->surface(koord(2, 5))->obj_add(later);
	w->surface(koord(6, 1))->obj_add(earlier);
	// Emptied here, so that the entries found further down can only come from
	// finish_loaded_labels().
	world().get_label_list().clear();
	later->finish_rd();
	earlier->finish_rd();
	EXPECT_TRUE(world().get_label_list().empty()) << "the loading threads leave the list alone";
	EXPECT_EQ(w->surface(koord(2, 5))->get_text(), nullptr);

	label_t::finish_loaded_labels();
	ASSERT_EQ(world().get_label_list().get_count(), 2u);
	// The order goes row by row: y = 1 comes before y = 5, although (2, 5) was finished first.
	EXPECT_EQ(world().get_label_list().at(0), koord(6, 1));
	EXPECT_EQ(world().get_label_list().at(1), koord(2, 5));
	EXPECT_STREQ(w->surface(koord(2, 5))->get_text(), "");
	EXPECT_TRUE(w->surface(koord(2, 5))->get_flag(grund_t::has_text));
	EXPECT_STREQ(w->surface(koord(6, 1))->get_text(), "kept");
}

TEST_F(Labels, OnlyTheFirstObjectOfItsGroundShowsTheMarker)
{
	temp_dir_t dir;
	read_nodes(dir, { pak_skin_node(obj_cursor, "Marked", marked_images(400, 1)) });
	ASSERT_NE(skinverwaltung_t::belegtzeiger, nullptr);
	label(koord(4, 4), "a");
	label(koord(4, 4), "b");
	const grund_t *gr = w->surface(koord(4, 4));
	ASSERT_EQ(gr->obj_count(), 2u);
	EXPECT_EQ(image_mark(gr->obj_bei(0)->get_image()), 400);
	EXPECT_EQ(gr->obj_bei(1)->get_image(), NO_IMAGE);
	skinverwaltung_t::reset();
	// The same label now shows nothing, so its image follows the marker skin as it is at the time
	// of the call.
	EXPECT_EQ(gr->obj_bei(0)->get_image(), NO_IMAGE);
}

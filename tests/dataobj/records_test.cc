/*
 * Checks how speed records are kept by way type and when they reach the news. The fixture builds a
 * small world with two convoys of different owners; the tests feed speed reports with a tile and a
 * month number into a records_t, then look at the stored speed and the message list. A report
 * first makes a candidate, and a matching one from a later month announces it.
 */
#include "dataobj/records.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kelconvoi.h"
#include "kelmesg.h"
#include "kelworld.h"
#include "dataobj/environment.h"
#include "player/kelplay.h"
#include "support/vehicle_kinds.h"

namespace {

class RecordsTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The defaults are global, so they are saved before the change; otherwise the 4x4 size
		// would leak into later tests.
		saved_settings = env_t::default_settings;
		env_t::default_settings.set_size(4, 4);
		world = std::make_unique<karte_t>();
		world->init_tiles();
		a = new convoi_t(world->get_player(0));
		a->set_name("Arrow", false);
		a->add_vehikel(new kind_vehicle_t(kinds.get("Car")));
		a->add_vehikel(new kind_vehicle_t(kinds.get("Car")));
		b = new convoi_t(world->get_public_player());
		b->set_name("Bolt", false);
		b->add_vehikel(new kind_vehicle_t(kinds.get("Car")));
	}

	// Takes every vehicle out of a, then couples one of a kind if given.
	void recouple_a(const char *kind)
	{
		// The removed vehicle is handed to the caller, so it is deleted here.
		while(a->get_vehicle_count() > 0) {
			delete a->remove_vehikel_bei(0);
		}
		if(kind) {
			a->add_vehikel(new kind_vehicle_t(kinds.get(kind)));
		}
	}
	void TearDown() override
	{
		// The world goes first, while the vehicle kinds its convoys were built from still exist.
		world.reset();
		env_t::default_settings = saved_settings;
	}

	uint32 news() const { return news_list.get_list().get_count(); }

	vehicle_kinds_t kinds{ { plain_vehicle_kind("Car"), plain_vehicle_kind("Tram", tram_wt) } };
	std::unique_ptr<karte_t> world;
	settings_t saved_settings;
	message_t news_list;
	convoi_t *a = nullptr;
	convoi_t *b = nullptr;
};


TEST_F(RecordsTest, ConfirmedInALaterMonthAndAnnouncedOnce)
{
	records_t records(&news_list);
	const koord here(3, 4);
	records.notify_record(a->self_handle(), 1281, here, 100);
	// The stored speed is one below the reported one: 1281 gives 1280.
	EXPECT_EQ(records.get_record_speed(road_wt), 1280);
	EXPECT_EQ(news(), 0u);
	records.notify_record(a->self_handle(), 1281, here, 100);
	EXPECT_EQ(news(), 0u);

	records.notify_record(a->self_handle(), 1281, here, 101);
	ASSERT_EQ(news(), 1u);
	// The newest message is at the front.
	const message_t::node *n = news_list.get_list().front();
	EXPECT_EQ(std::string(n->msg), "New world record for motorcars: 100.0 km/h by Arrow.");
	EXPECT_EQ(n->pos, here);
	EXPECT_EQ(n->type, message_t::news_new_vehicle);
	EXPECT_EQ(n->color, message_t::PLAYER_FLAG | 0u);
	EXPECT_EQ(n->image, NO_IMAGE);

	records.notify_record(a->self_handle(), 1281, here, 101);
	records.notify_record(a->self_handle(), 1281, here, 105);
	EXPECT_EQ(news(), 1u);
}


TEST_F(RecordsTest, CandidatesReplacedByFasterOrElsewhere)
{
	records_t records(&news_list);
	const koord here(3, 4);
	records.notify_record(a->self_handle(), 1281, here, 100);
	// As fast as the record: ignored, the first convoy keeps it.
	records.notify_record(b->self_handle(), 1281, here, 101);
	// b reports from a later month, so a message here would mean that another convoy can confirm
	// a's candidate.
	EXPECT_EQ(news(), 0u);
	records.notify_record(a->self_handle(), 1281, here, 101);
	ASSERT_EQ(news(), 1u);

	// Faster: a new candidate with the announcement cleared.
	records.notify_record(b->self_handle(), 1400, here, 102);
	EXPECT_EQ(records.get_record_speed(road_wt), 1399);
	EXPECT_EQ(news(), 1u);
	records.notify_record(b->self_handle(), 1400, here, 103);
	ASSERT_EQ(news(), 2u);
	EXPECT_EQ(news_list.get_list().front()->color, message_t::PLAYER_FLAG | 1u);

	// Elsewhere: a new candidate even at the same speed.
	records.notify_record(b->self_handle(), 1400, koord(9, 9), 103);
	// Still month 103, in which this candidate was set, so the news waits for 104.
	records.notify_record(b->self_handle(), 1400, koord(9, 9), 103);
	EXPECT_EQ(news(), 2u);
	records.notify_record(b->self_handle(), 1400, koord(9, 9), 104);
	EXPECT_EQ(news(), 3u);
}


TEST_F(RecordsTest, WaytypesShareAndClear)
{
	records_t records(&news_list);
	recouple_a("Tram");
	records.notify_record(a->self_handle(), 500, koord(1, 1), 1);
	// Trams hold the railway record.
	EXPECT_EQ(records.get_record_speed(track_wt), 499);
	EXPECT_EQ(records.get_record_speed(road_wt), 0);
	EXPECT_EQ(records.get_record_speed(invalid_wt), 0);
	records.notify_record(a->self_handle(), 500, koord(1, 1), 2);
	ASSERT_EQ(news(), 1u);
	// With 1280 shown as 100.0 km/h, the stored 499 is about 38.98, printed as 39.0.
	EXPECT_EQ(std::string(news_list.get_list().front()->msg), "New world record for railways: 39.0 km/h by Arrow.");
	records.clear_speed_records();
	EXPECT_EQ(records.get_record_speed(track_wt), 0);
}


TEST_F(RecordsTest, ConvoyWithoutVehiclesIsFatal)
{
	records_t records(&news_list);
	recouple_a(nullptr);
	// The call runs in a child process, so its fatal exit does not end the test run.
	EXPECT_DEATH(records.notify_record(a->self_handle(), 500, koord(1, 1), 1), "without vehicles");
}

} // namespace

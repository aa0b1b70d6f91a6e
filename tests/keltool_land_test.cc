#include "keltool_land.h"

#include <memory>

#include <gtest/gtest.h>

#include "kelconvoi.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "boden/wege/way_fixture.h"
#include "player/kelplay.h"

namespace {

class ClearReservation : public way_test_t
{
protected:
	void SetUp() override
	{
		way_test_t::SetUp();
		saved_rail = schiene_t::show_reservations;
		saved_road = strasse_t::show_reservations;
		const way_desc_t *rail = add_type("rail", track_wt, 80);
		near_track = build<schiene_t>(koord(3, 3), rail, ribi_t::northsouth);
		far_track = build<schiene_t>(koord(3, 4), rail, ribi_t::northsouth);
		ASSERT_EQ(world().init_new_player(3, 1), nullptr);
		cnv = (new convoi_t(world().get_player(0)))->self_handle();
		tool = std::make_unique<tool_clear_reservation_t>();
	}

	void TearDown() override
	{
		tool.reset();
		schiene_t::show_reservations = saved_rail;
		strasse_t::show_reservations = saved_road;
		way_test_t::TearDown();
	}

	void reserve()
	{
		ASSERT_TRUE(near_track->reserve(cnv, ribi_t::south));
		ASSERT_TRUE(far_track->reserve(cnv, ribi_t::south));
	}

	schiene_t *near_track = nullptr;
	schiene_t *far_track = nullptr;
	convoihandle_t cnv;
	std::unique_ptr<tool_t> tool;

private:
	bool saved_rail = false;
	bool saved_road = false;
};

}


// A click on a reserved track releases every tile the convoy holds, for the
// convoy's owner and the public service; another company's click changes
// nothing.
TEST_F(ClearReservation, AConvoysReservationsAreItsOwnersToRelease)
{
	const koord3d clicked = ground(koord(3, 3))->get_pos();
	const struct {
		uint8 company;
		bool released;
	} cases[] = { { 3, false }, { 0, true }, { 1, true } };
	for(const auto &c : cases) {
		SCOPED_TRACE((int)c.company);
		reserve();
		const char *result = tool->work(world().get_player(c.company), clicked);
		EXPECT_EQ(near_track->is_reserved(), !c.released);
		EXPECT_EQ(far_track->is_reserved(), !c.released) << "every tile of the convoy goes at once";
		if(c.released) {
			EXPECT_EQ(result, nullptr);
		}
		else {
			ASSERT_NE(result, nullptr);
		}
		near_track->unreserve(cnv);
		far_track->unreserve(cnv);
	}
	// Without a way nothing happens.
	EXPECT_EQ(tool->work(world().get_player(0), ground(koord(6, 6))->get_pos()), nullptr);
}


// The reservations show while the tool is chosen by a person here.
TEST_F(ClearReservation, ChoosingItShowsTheReservations)
{
	schiene_t::show_reservations = strasse_t::show_reservations = false;
	tool->flags = TOOL_FLAG_LOCAL | TOOL_FLAG_SCRIPT;
	EXPECT_TRUE(tool->init(world().get_player(0)));
	EXPECT_FALSE(schiene_t::show_reservations);
	tool->flags = TOOL_FLAG_LOCAL;
	EXPECT_TRUE(tool->init(world().get_player(0)));
	EXPECT_TRUE(schiene_t::show_reservations);
	EXPECT_TRUE(strasse_t::show_reservations);
	EXPECT_TRUE(tool->exit(world().get_player(0)));
	EXPECT_FALSE(schiene_t::show_reservations);
	EXPECT_FALSE(strasse_t::show_reservations);
}

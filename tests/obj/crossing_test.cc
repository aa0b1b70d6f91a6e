#include "obj/crossing.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boden/wege/way_fixture.h"
#include "dataobj/crossing_logic.h"
#include "dataobj/loadsave.h"
#include "descriptor/crossing_desc.h"
#include "kelversion.h"
#include "support/log_capture.h"
#include "support/savegame_file.h"
#include "support/way_paks.h"
#include "utils/cbuffer.h"
#include "vehicle/vehicle_base.h"

namespace {

// A vehicle of one waytype standing nowhere: the logic only reads its
// waytype and type.
class test_vehicle_t : public vehicle_base_t
{
public:
	test_vehicle_t(waytype_t wt, obj_t::typ t = obj_t::road_vehicle) : wt(wt), t(t) { set_flag(obj_t::not_on_map); }
	typ get_typ() const override { return t; }
	waytype_t get_waytype() const override { return wt; }
	image_id get_image() const override { return NO_IMAGE; }
	grund_t *hop_check() override { return nullptr; }
	void hop(grund_t *) override {}

private:
	waytype_t wt;
	obj_t::typ t;
};

using S = crossing_logic_t;

class Crossings : public way_test_t
{
protected:
	const way_desc_t *road = nullptr, *rail = nullptr;

	void SetUp() override
	{
		way_test_t::SetUp();
		road = add_type("road", road_wt, 50);
		rail = add_type("rail", track_wt, 120);
		// Open back/front, closed back/front for both orientations, each
		// with a summer and a winter image marked by list and entry.
		pak_crossing_t c;
		c.name = "barrier";
		c.waytype1 = road_wt;
		c.waytype2 = track_wt;
		c.maxspeed1 = 50;
		c.maxspeed2 = 130;
		for(int list = 2; list < 10; list++) {
			c.image_lists.push_back(marked_images(list * 10, 2));
		}
		read_pak_nodes(dir, { pak_crossing_node(c) }, "barrier.pak");
	}

	crossing_t *crossing_on(koord k) { return dynamic_cast<crossing_t *>(ground(k)->suche_obj(obj_t::crossing)); }

	// A road from x = 1 to 5 along row y, crossed by tracks at the given x.
	void road_with_tracks(sint16 y, std::vector<sint16> xs)
	{
		for(sint16 x = 1; x <= 5; x++) {
			build(koord(x, y), road, ribi_t::eastwest);
		}
		for(sint16 x : xs) {
			build(koord(x, y), rail, ribi_t::northsouth);
		}
	}
};

} // namespace


// Trains close the crossing at once when no car is on it; cars wait for a
// listed train even while the barriers are still open.
TEST_F(Crossings, ATrainClosesAtOnceAndACarWaits)
{
	road_with_tracks(3, { 3 });
	crossing_t *cr = crossing_on(koord(3, 3));
	ASSERT_NE(cr, nullptr);
	crossing_logic_t *logic = cr->get_logic();
	ASSERT_NE(logic, nullptr);
	EXPECT_EQ(logic->get_state(), S::CROSSING_OPEN);
	EXPECT_EQ(image_mark(cr->get_image()), 30);  // open back, north-south priority way, summer

	test_vehicle_t car(road_wt), train(track_wt, obj_t::rail_vehicle), boat(water_wt);
	EXPECT_TRUE(logic->request_crossing(&car));
	EXPECT_TRUE(logic->request_crossing(&boat));
	EXPECT_TRUE(logic->request_crossing(&train));
	EXPECT_EQ(logic->get_state(), S::CROSSING_CLOSED);
	EXPECT_EQ(image_mark(cr->get_image()), 70);  // closed back
	EXPECT_EQ(image_mark(cr->get_front_image()), 90);
	EXPECT_FALSE(logic->request_crossing(&car));

	logic->add_to_crossing(&train);
	logic->release_crossing(&train);
	EXPECT_EQ(logic->get_state(), S::CROSSING_OPEN);

	// A train listed on an open crossing still stops the car.
	logic->add_to_crossing(&train);
	logic->set_state(S::CROSSING_OPEN);
	EXPECT_FALSE(logic->request_crossing(&car));
	logic->release_crossing(&train);
	EXPECT_TRUE(logic->request_crossing(&car));
}


TEST_F(Crossings, ATrainWaitsForTheCarsOnTheCrossing)
{
	road_with_tracks(3, { 3 });
	crossing_t *cr = crossing_on(koord(3, 3));
	crossing_logic_t *logic = cr->get_logic();
	test_vehicle_t car(road_wt), car2(road_wt), train(track_wt, obj_t::rail_vehicle), walker(road_wt, obj_t::pedestrian);

	logic->add_to_crossing(&walker);
	EXPECT_EQ(logic->get_way1_count(), 0u);
	logic->add_to_crossing(&car);
	logic->add_to_crossing(&car);
	logic->add_to_crossing(&car2);
	EXPECT_EQ(logic->get_way1_count(), 2u);

	EXPECT_FALSE(logic->request_crossing(&train));
	EXPECT_EQ(logic->get_state(), S::CROSSING_REQUEST_CLOSE);
	// Requested but not closed: the barriers are still up.
	EXPECT_EQ(image_mark(cr->get_image()), 30);
	// A car already on the crossing may go on, a new one may not.
	EXPECT_TRUE(logic->request_crossing(&car));
	test_vehicle_t late(road_wt);
	EXPECT_FALSE(logic->request_crossing(&late));

	logic->release_crossing(&car);
	EXPECT_EQ(logic->get_state(), S::CROSSING_REQUEST_CLOSE);
	logic->release_crossing(&car2);
	EXPECT_EQ(logic->get_state(), S::CROSSING_CLOSED);
	EXPECT_TRUE(logic->request_crossing(&train));

	cbuffer_t buf;
	cr->info(buf);
	EXPECT_NE(std::string(buf.get_str()).find("closed"), std::string::npos) << buf.get_str();
}


// A road crossing three parallel tracks: the crossings form one run along
// the road, split where a track goes and joined where one comes.
TEST_F(Crossings, RunsJoinAndSplit)
{
	road_with_tracks(3, { 2, 4 });
	crossing_t *a = crossing_on(koord(2, 3)), *c = crossing_on(koord(4, 3));
	ASSERT_NE(a, nullptr);
	ASSERT_NE(c, nullptr);
	EXPECT_TRUE(a->is_way2_ns());
	EXPECT_NE(a->get_logic(), c->get_logic());

	build(koord(3, 3), rail, ribi_t::northsouth);
	crossing_t *b = crossing_on(koord(3, 3));
	ASSERT_NE(b, nullptr);
	EXPECT_EQ(a->get_logic(), b->get_logic());
	EXPECT_EQ(c->get_logic(), b->get_logic());
	EXPECT_EQ(b->get_logic()->get_crossings().get_count(), 3u);

	// Closing one tile closes the run.
	test_vehicle_t train(track_wt, obj_t::rail_vehicle);
	EXPECT_TRUE(b->get_logic()->request_crossing(&train));
	EXPECT_EQ(image_mark(a->get_image()), 70);
	EXPECT_EQ(image_mark(c->get_image()), 70);
	b->get_logic()->release_crossing(&train);

	ground(koord(3, 3))->weg_entfernen(track_wt, true);
	EXPECT_EQ(crossing_on(koord(3, 3)), nullptr);
	ASSERT_NE(a->get_logic(), nullptr);
	ASSERT_NE(c->get_logic(), nullptr);
	EXPECT_NE(a->get_logic(), c->get_logic());
	EXPECT_EQ(a->get_logic()->get_crossings().get_count(), 1u);
	EXPECT_EQ(c->get_logic()->get_crossings().get_count(), 1u);
	EXPECT_EQ(a->get_logic()->get_state(), S::CROSSING_OPEN);
	EXPECT_EQ(c->get_logic()->get_state(), S::CROSSING_OPEN);

	// Rebuilt, then an end tile removed: one run of two stays.
	build(koord(3, 3), rail, ribi_t::northsouth);
	b = crossing_on(koord(3, 3));
	ground(koord(2, 3))->weg_entfernen(track_wt, true);
	EXPECT_EQ(b->get_logic(), c->get_logic());
	EXPECT_EQ(b->get_logic()->get_crossings().get_count(), 2u);
}


// Crossings of two separate roads over one track are not one run: runs lie
// along the yielding way.
TEST_F(Crossings, RunsFollowTheYieldingWayOnly)
{
	for(sint16 y = 1; y <= 5; y++) {
		build(koord(3, y), rail, ribi_t::northsouth);
	}
	build(koord(3, 2), road, ribi_t::eastwest);
	build(koord(3, 3), road, ribi_t::eastwest);
	EXPECT_NE(crossing_on(koord(3, 2))->get_logic(), crossing_on(koord(3, 3))->get_logic());
}


TEST_F(Crossings, RotationTurnsTheOrientationAndDeletionRightsFollowThePublicService)
{
	road_with_tracks(3, { 3 });
	crossing_t *cr = crossing_on(koord(3, 3));
	ASSERT_TRUE(cr->is_way2_ns());
	cr->rotate90();
	EXPECT_FALSE(cr->is_way2_ns());
	cr->calc_image();
	EXPECT_EQ(image_mark(cr->get_image()), 20);  // open back, other orientation

	cr->set_owner_nr(1);
	EXPECT_EQ(cr->is_deletable(nullptr), nullptr);
	cr->set_owner_nr(3);
	EXPECT_NE(cr->is_deletable(nullptr), nullptr);
}


// A loaded crossing joins its run only once the map is complete, in
// finish_rd; one whose ways are gone stays out of every run.
TEST_F(Crossings, LoadedCrossingsJoinTheirRunInFinishRd)
{
	road_with_tracks(3, { 2, 3 });
	const std::string file = dir.path() + "/crossing.sve";
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(file.c_str(), loadsave_t::binary, "pak/", KEL_SAVEGAME_VER_STR));
		crossing_on(koord(2, 3))->rdwr(&out);
		crossing_on(koord(3, 3))->rdwr(&out);
		ASSERT_EQ(out.close(), nullptr);
	}
	loadsave_t in;
	ASSERT_TRUE(in.rd_open(file.c_str()));
	crossing_t *first = new crossing_t(&in);
	first->set_flag(obj_t::not_on_map);
	EXPECT_EQ(first->get_logic(), nullptr);
	EXPECT_STREQ(first->get_desc()->get_name(), "barrier");

	// Off its ways: finish_rd logs and leaves it alone.
	first->set_pos(koord3d(6, 6, 0));
	log_capture_t log;
	first->finish_rd();
	EXPECT_EQ(first->get_logic(), nullptr);
	EXPECT_TRUE(log.contains("way/ground missing at 6,6 => ignore"));
	delete first;

	// In place of a crossing of the map: it joins the neighbour's run.
	crossing_t *second = new crossing_t(&in);
	EXPECT_EQ(second->get_logic(), nullptr);
	grund_t *gr = ground(koord(3, 3));
	obj_t *old = gr->suche_obj(obj_t::crossing);
	gr->obj_remove(old);
	old->set_flag(obj_t::not_on_map);
	delete old;
	second->set_pos(gr->get_pos());
	ASSERT_TRUE(gr->obj_add(second));
	second->finish_rd();
	ASSERT_NE(second->get_logic(), nullptr);
	EXPECT_EQ(second->get_logic(), crossing_on(koord(2, 3))->get_logic());
	EXPECT_EQ(second->get_logic()->get_state(), S::CROSSING_OPEN);
}

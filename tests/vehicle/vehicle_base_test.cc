/*
 * Checks how an object moves over the map in small steps: the step count of a diagonal, driving
 * and hopping from tile to tile, headings, quarter turns, and entering a tile that is full.
 * walker_t stands in for a real vehicle: do_drive() asks its hop_check() at a tile's end and goes
 * on through hop() if that returns a ground. The diagonal multipliers are static and outlast a
 * test, so whoever changes them puts them back. Walkers that are in no tile's object list are
 * flagged not_on_map before they are destroyed.
 */
#include "vehicle/vehicle_base.h"

#include <gtest/gtest.h>

TEST(VehicleBase, DiagonalStepsOfAMultiplier)
{
	const uint16 multiplier = vehicle_base_t::diagonal_multiplier;
	const uint8 steps = vehicle_base_t::diagonal_vehicle_steps_per_tile;
	const uint8 old_steps = vehicle_base_t::old_diagonal_vehicle_steps_per_tile;

	// The expected counts are 131072 / multiplier, rounded down: 131072 / 724 = 181 and 131072 /
	// 513 = 255. The multiplier 512 would give 256, one more than a uint8 holds.
	const struct { uint32 multiplier; uint8 steps; } cases[] = {
		{ 724, 181 },
		{ 1024, 128 },
		{ 513, 255 },
		{ 65535, 2 },
		// Step counts that would not fit their 8 bits, and no multiplier at
		// all (a damaged pakset or savegame), give the longest diagonal.
		{ 512, 255 },
		{ 1, 255 },
		{ 0, 255 },
	};
	// Each value goes in once as the current and once as the old multiplier while the other side
	// is held fixed, so mixing up the two would show.
	for(const auto &c : cases) {
		vehicle_base_t::set_diagonal_multiplier(c.multiplier, 1024);
		EXPECT_EQ(vehicle_base_t::diagonal_vehicle_steps_per_tile, c.steps) << c.multiplier;
		EXPECT_EQ(vehicle_base_t::old_diagonal_vehicle_steps_per_tile, 128);
		vehicle_base_t::set_diagonal_multiplier(724, c.multiplier);
		EXPECT_EQ(vehicle_base_t::old_diagonal_vehicle_steps_per_tile, c.steps) << c.multiplier;
		EXPECT_EQ(vehicle_base_t::diagonal_multiplier, 724);
	}

	// Assigned directly, because set_diagonal_multiplier() would need the old multiplier, and only
	// its step count was kept above.
	vehicle_base_t::diagonal_multiplier = multiplier;
	vehicle_base_t::diagonal_vehicle_steps_per_tile = steps;
	vehicle_base_t::old_diagonal_vehicle_steps_per_tile = old_steps;
}


#include "boden/grund.h"
#include "support/test_world.h"

namespace {

// Moves straight on in its direction as far as it is allowed to hop.
class walker_t : public vehicle_base_t
{
public:
	walker_t(koord3d pos, grund_t *ground_) : vehicle_base_t(pos), ground(ground_) {}

	typ get_typ() const override { return obj_t::road_user; }
	// A null ground refuses the hop. The budget starts at 0, so a walker stays on its tile until a
	// test raises hops_allowed.
	grund_t *hop_check() override { return hops_allowed > 0 ? ground : nullptr; }
	void hop(grund_t *) override
	{
		hops_allowed--;
		hops++;
		const koord3d old = pos;
		// The tile ahead mirrors the old one: from (5,5) with next (5,4) it becomes (5,3). It has
		// to be worked out before pos and next_pos are overwritten.
		const koord3d ahead(next_pos.x + (next_pos.x - old.x), next_pos.y + (next_pos.y - old.y), next_pos.z);
		pos = next_pos;
		next_pos = ahead;
		// Besides returning the heading, this sets the screen deltas and the last step for the new
		// tile.
		heading = calc_set_direction(pos, next_pos);
	}

	// Leaves pos as the constructor set it; the heading follows from pos and the given neighbour.
	void start(koord3d to, uint8 step)
	{
		next_pos = to;
		heading = calc_set_direction(pos, to);
		step_in_tile = step;
	}
	void set_offsets(sint8 dx, sint8 dy) { step_dx = dx; step_dy = dy; }

	grund_t *ground;
	int hops_allowed = 0;
	int hops = 0;
};

class VehicleBaseMoving : public ::testing::Test
{
protected:
	void SetUp() override
	{
		vehicle_base_t::set_diagonal_multiplier(724, 724);
		w = std::make_unique<test_world_t>(16, 16);
	}
	void TearDown() override
	{
		w.reset();
		vehicle_base_t::set_diagonal_multiplier(724, 724);
	}
	std::unique_ptr<test_world_t> w;
};

}


// Distances count 4096 to a step, and what is below a whole step is not driven. A straight tile
// has steps 0 to 255: from 200, 100 steps with a hop end at 300 - 256 = 44. With the second hop
// refused, 55 steps to the edge, 1 for the hop and 255 across the next tile make 311 of the 600
// asked for.
TEST_F(VehicleBaseMoving, DriveStepAccounting)
{
	const koord3d at(5, 5, 0);
	const struct {
		const char *what;
		koord3d to;
		uint8 step;
		int hops_allowed;
		uint32 distance;
		uint32 driven;
		uint8 step_after;
		int hops;
	} cases[] = {
		{ "below one step", koord3d(5, 4, 0), 10, 1, 4095, 0, 10, 0 },
		{ "within the tile", koord3d(5, 4, 0), 10, 1, 100 * 4096 + 17, 100 * 4096, 110, 0 },
		{ "to the last step exactly", koord3d(5, 4, 0), 155, 0, 100 * 4096, 100 * 4096, 255, 0 },
		{ "hop refused: stops on the last step", koord3d(5, 4, 0), 200, 0, 100 * 4096, 55 * 4096, 255, 0 },
		{ "hop allowed", koord3d(5, 4, 0), 200, 1, 100 * 4096, 100 * 4096, 44, 1 },
		{ "two hops, the second refused", koord3d(5, 4, 0), 200, 1, 600 * 4096, 311 * 4096, 255, 1 },
		{ "diagonal: 181 steps a tile", koord3d(6, 4, 0), 0, 1, 181 * 4096, 181 * 4096, 0, 1 },
		{ "diagonal refused", koord3d(6, 4, 0), 100, 0, 181 * 4096, 80 * 4096, 180, 0 },
	};
	for(const auto &c : cases) {
		// A new walker for each row, so that position and hop counters start afresh.
		walker_t v(at, w->surface(at.get_2d()));
		v.start(c.to, c.step);
		v.hops_allowed = c.hops_allowed;
		EXPECT_EQ(v.do_drive(c.distance), c.driven) << c.what;
		EXPECT_EQ(v.get_steps(), c.step_after) << c.what;
		EXPECT_EQ(v.hops, c.hops) << c.what;
		v.set_flag(obj_t::not_on_map);
	}
}


TEST_F(VehicleBaseMoving, DirectionOfAMove)
{
	const koord3d from(5, 5, 0);
	const struct { sint16 dx, dy; ribi_t::ribi dir; sint8 step_dx, step_dy; uint8 last; } cases[] = {
		{ 0, -1, ribi_t::north, 2, -1, 255 },
		{ 0, 1, ribi_t::south, -2, 1, 255 },
		{ -1, 0, ribi_t::west, -2, -1, 255 },
		{ 1, 0, ribi_t::east, 2, 1, 255 },
		{ 1, 1, ribi_t::southeast, 0, 2, 180 },
		{ -1, -1, ribi_t::northwest, 0, -2, 180 },
		{ 1, -1, ribi_t::northeast, 4, 0, 180 },
		{ -1, 1, ribi_t::southwest, -4, 0, 180 },
		// No difference at all also counts as south-west.
		{ 0, 0, ribi_t::southwest, -4, 0, 180 },
	};
	// One walker serves all rows, so each call must replace the deltas and the last step left by
	// the row before. It never drives and needs no ground.
	walker_t v(from, nullptr);
	for(const auto &c : cases) {
		const koord3d to(from.x + c.dx, from.y + c.dy, 0);
		EXPECT_EQ(v.calc_set_direction(from, to), c.dir) << c.dx << "," << c.dy;
		EXPECT_EQ(v.get_step_dx(), c.step_dx) << c.dx << "," << c.dy;
		EXPECT_EQ(v.get_step_dy(), c.step_dy) << c.dx << "," << c.dy;
		EXPECT_EQ(v.get_last_step(), c.last) << c.dx << "," << c.dy;
	}
	v.set_flag(obj_t::not_on_map);
}


TEST_F(VehicleBaseMoving, FourQuarterTurnsRestoreTheState)
{
	const koord3d tos[] = { koord3d(5, 4, 0), koord3d(6, 5, 0), koord3d(6, 4, 0), koord3d(4, 6, 0), koord3d(4, 4, 0) };
	for(const koord3d &to : tos) {
		walker_t v(koord3d(5, 5, 0), nullptr);
		v.set_flag(obj_t::not_on_map);
		v.start(to, 33);
		v.set_xoff(-16);
		v.set_yoff(8);
		const ribi_t::ribi heading = v.get_direction();
		const sint8 dx = v.get_step_dx();
		const sint8 dy = v.get_step_dy();
		for(int i = 0; i < 4; i++) {
			v.rotate90();
			// The heading must differ after one, two and three turns; otherwise a rotate90() that
			// did nothing would pass.
			if(i < 3) {
				EXPECT_NE(v.get_direction(), heading);
			}
		}
		EXPECT_EQ(v.get_direction(), heading);
		EXPECT_EQ(v.get_step_dx(), dx);
		EXPECT_EQ(v.get_step_dy(), dy);
		EXPECT_EQ(v.get_xoff(), -16);
		EXPECT_EQ(v.get_yoff(), 8);
		EXPECT_EQ(v.get_pos(), koord3d(5, 5, 0));
		EXPECT_EQ(v.get_next_pos(), to);
	}
}


TEST_F(VehicleBaseMoving, RealignmentOnlyForDiagonalsOfAnotherMultiplier)
{
	walker_t v(koord3d(5, 5, 0), nullptr);
	v.set_flag(obj_t::not_on_map);
	// The saved multiplier 1024 stands for 128 steps on a diagonal against 181 now, while a
	// straight tile has 256 steps under both.
	const struct { uint32 saved; koord3d to; bool realign; } cases[] = {
		{ 724, koord3d(6, 4, 0), false },
		{ 1024, koord3d(6, 4, 0), true },
		{ 1024, koord3d(5, 4, 0), false },
	};
	for(const auto &c : cases) {
		vehicle_base_t::set_diagonal_multiplier(724, c.saved);
		v.start(c.to, 0);
		EXPECT_EQ(v.need_realignment(), c.realign) << c.saved;
	}
}


TEST_F(VehicleBaseMoving, LaneCrossingStraightAheadIsForced)
{
	walker_t v(koord3d(5, 5, 0), nullptr);
	v.set_flag(obj_t::not_on_map);
	for(bool forced : { false, true }) {
		EXPECT_EQ(v.judge_lane_crossing(ribi_t::north, ribi_t::north, ribi_t::north, false, forced), forced);
	}
	// Right-hand traffic: the one turning right (clockwise) rates lower.
	EXPECT_TRUE(v.judge_lane_crossing(ribi_t::north, ribi_t::north, ribi_t::east, false, false));
	EXPECT_FALSE(v.judge_lane_crossing(ribi_t::north, ribi_t::east, ribi_t::north, false, false));
	// The same directions as in the first right-turn check; the fourth argument alone reverses the
	// answer.
	EXPECT_FALSE(v.judge_lane_crossing(ribi_t::north, ribi_t::north, ribi_t::east, true, false));
}


TEST_F(VehicleBaseMoving, FullGroundKeepsTheObjectOffTheMap)
{
	grund_t *gr = w->surface(koord(3, 3));
	std::vector<std::unique_ptr<walker_t>> crowd;
	walker_t *refused = nullptr;
	for(int i = 0; i < 300 && refused == nullptr; i++) {
		crowd.push_back(std::make_unique<walker_t>(gr->get_pos(), gr));
		// Set before entering, so the flag tells the outcome: enter_tile() clears it on success
		// and leaves it when the tile is full.
		crowd.back()->set_flag(obj_t::not_on_map);
		crowd.back()->enter_tile(gr);
		if(crowd.back()->get_flag(obj_t::not_on_map)) {
			refused = crowd.back().get();
		}
	}
	ASSERT_NE(refused, nullptr);
	// The refused walker is the last one in crowd, so the tile holds one object less than crowd.
	EXPECT_EQ(gr->obj_liste().get_top(), crowd.size() - 1);
	// Leaving does not go looking for it over the whole map.
	refused->leave_tile();
	EXPECT_EQ(gr->obj_liste().get_top(), crowd.size() - 1);
	for(auto &o : crowd) {
		if(!o->get_flag(obj_t::not_on_map)) {
			o->leave_tile();
			o->set_flag(obj_t::not_on_map);
		}
	}
}

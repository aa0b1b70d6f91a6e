// Convoys in the running game on the demo pakset: a bus and a train driving
// when the game is saved come back where they stood, with the frictions
// and weight sums they drove with, when it is loaded, the game saves the
// same convoys again, and they drive on.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "bauer/hausbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "dataobj/loadsave.h"
#include "dataobj/environment.h"
#include "dataobj/schedule.h"
#include "descriptor/way_desc.h"
#include "kelconvoi.h"
#include "keldepot.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "support/game_harness.h"
#include "support/grass_band.h"
#include "vehicle/vehicle.h"

namespace {

class ConvoyRecordGame : public game_harness_t
{
protected:
	static constexpr int LENGTH = 14;

	grund_t *ground(koord k) const { return world()->lookup(surface(k)); }

	// Where a convoy's vehicles stand and how it drives.
	// The friction of each vehicle and the weight sums are what the
	// acceleration of the next frames goes by.
	struct snapshot_t
	{
		convoi_t::states state;
		std::vector<koord3d> tiles;
		std::vector<int> steps;
		std::vector<int> frictions;
		sint64 total_weight = 0;
		sint64 friction_weight = 0;
		bool operator==(const snapshot_t &o) const
		{
			return state == o.state && tiles == o.tiles && steps == o.steps && frictions == o.frictions
				&& total_weight == o.total_weight && friction_weight == o.friction_weight;
		}
	};
	static snapshot_t snapshot(const convoi_t *cnv)
	{
		snapshot_t s{ cnv->get_state(), {}, {}, {}, cnv->get_sum_total_weight(), cnv->get_sum_friction_weight() };
		for(uint8 i = 0; i < cnv->get_vehicle_count(); i++) {
			s.tiles.push_back(cnv->get_vehikel(i)->get_pos());
			s.steps.push_back(cnv->get_vehikel(i)->get_steps());
			s.frictions.push_back(cnv->get_vehikel(i)->get_frictionfactor());
		}
		return s;
	}

	// A way of the type along row y from x0 eastwards, with a depot of
	// the kind at its west end, and a convoy of the kinds bought there and
	// sent to the way's east end.
	convoihandle_t line_with_depot(koord west, const char *way, const char *depot_kind, const std::vector<const char *> &kinds,
		schedule_t *plan)
	{
		player_t *company = world()->get_player(0);
		const way_desc_t *desc = way_builder_t::get_desc(way);
		EXPECT_NE(desc, nullptr) << way;
		for(int x = 0; x < LENGTH; x++) {
			const koord k((sint16)(west.x + x), west.y);
			weg_t *w = weg_t::alloc(desc->get_waytype());
			w->set_desc(desc);
			ground(k)->neuen_weg_bauen(w, (ribi_t::ribi)((x > 0 ? ribi_t::west : 0) | (x + 1 < LENGTH ? ribi_t::east : 0)), company);
		}
		depot_t *depot = dynamic_cast<depot_t *>(
			hausbauer_t::build_station_extension_depot(company, ground(west)->get_pos(), 1, hausbauer_t::get_desc(depot_kind), nullptr));
		EXPECT_NE(depot, nullptr) << depot_kind;
		if(depot == nullptr) {
			delete plan;
			return convoihandle_t();
		}
		depot->call_depot_tool('a', convoihandle_t(), kinds[0]);
		EXPECT_EQ(depot->convoi_count(), 1u);
		const convoihandle_t cnv = depot->get_convoi(0);
		for(size_t i = 1; i < kinds.size(); i++) {
			depot->call_depot_tool('a', cnv, kinds[i]);
		}
		EXPECT_EQ(cnv->get_vehicle_count(), kinds.size());
		EXPECT_TRUE(plan->append(ground(koord((sint16)(west.x + LENGTH - 1), west.y))));
		plan->finish_editing();
		EXPECT_TRUE(cnv->set_schedule(plan));
		depot->call_depot_tool('b', cnv, nullptr);
		return cnv;
	}

	// The savegame stream of a file, whatever its packing.
	static std::string stream_of(const std::string &path)
	{
		loadsave_t in;
		std::string content;
		if(!in.rd_open(path.c_str())) {
			return content;
		}
		char buf[4096];
		size_t got;
		while((got = in.read(buf, sizeof(buf))) > 0) {
			content.append(buf, got);
		}
		return content;
	}
};

} // namespace


TEST_F(ConvoyRecordGame, DrivingConvoysComeBackWhereTheyStoodAndDriveOn)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		const koord mid = find_grass_band(world(), LENGTH, 1);
		ASSERT_NE(mid, koord::invalid);
		const koord road_row(mid.x, (sint16)(mid.y - 1));
		const koord rail_row(mid.x, (sint16)(mid.y + 1));
		const convoihandle_t bus = line_with_depot(road_row, "country_road", "RoadDepot", { "Bus" }, new truck_schedule_t());
		const convoihandle_t train
			= line_with_depot(rail_row, "track", "RailDepot", { "Steam locomotive", "Coach" }, new train_schedule_t());
		ASSERT_TRUE(bus.is_bound() && train.is_bound());
		const uint16 ids[] = { bus.get_id(), train.get_id() };

		// Both out of their depots and on their way.
		auto under_way = [&](const convoihandle_t &cnv, koord west) {
			return cnv->get_state() == convoi_t::DRIVING && cnv->get_vehikel(cnv->get_vehicle_count() - 1)->get_pos().get_2d().x > west.x + 1;
		};
		for(int frame = 0; frame < 8000 && !(under_way(bus, road_row) && under_way(train, rail_row)); frame++) {
			step_frames(1);
			ASSERT_TRUE(bus.is_bound() && train.is_bound());
		}
		ASSERT_TRUE(under_way(bus, road_row)) << convoi_t::state_names[bus->get_state()];
		ASSERT_TRUE(under_way(train, rail_row)) << convoi_t::state_names[train->get_state()];
		// A friction the tile does not give (an aircraft's follows its
		// flight phase), booked as the move onto a tile books it: the
		// loaded convoy keeps it rather than taking the tile's again.
		vehicle_t *coach = train->get_vehikel(1);
		const sint16 odd = (sint16)(coach->get_frictionfactor() + 19);
		train->add_friction_weight((sint64)coach->get_total_weight() * (odd - coach->get_frictionfactor()) + 7);
		coach->set_frictionfactor(odd);
		std::map<uint16, snapshot_t> before;
		for(const convoihandle_t &cnv : { bus, train }) {
			before[cnv.get_id()] = snapshot(cnv.get_rep());
		}

		const std::string first = user_dir() + "save/convoys.sve";
		const std::string second = user_dir() + "save/convoys_again.sve";
		ASSERT_TRUE(world()->save(first.c_str(), loadsave_t::save_mode, env_t::savegame_version_str, false));
		ASSERT_TRUE(world()->load(first.c_str())) << world()->get_load_error();
		ASSERT_TRUE(world()->save(second.c_str(), loadsave_t::save_mode, env_t::savegame_version_str, false));
		const std::string saved = stream_of(first);
		ASSERT_FALSE(saved.empty());
		EXPECT_TRUE(saved == stream_of(second)) << "the loaded game saves the same file";

		ASSERT_EQ(world()->convoys().get_count(), 2u);
		for(const uint16 id : ids) {
			SCOPED_TRACE(id);
			convoihandle_t cnv;
			cnv.set_id(id);
			ASSERT_TRUE(cnv.is_bound());
			EXPECT_TRUE(snapshot(cnv.get_rep()) == before[id]);
			for(uint8 i = 0; i < cnv->get_vehicle_count(); i++) {
				EXPECT_TRUE(world()->lookup(cnv->get_vehikel(i)->get_pos())->obj_ist_da(cnv->get_vehikel(i)));
			}
		}
		convoihandle_t loaded_train;
		loaded_train.set_id(train.get_id());
		for(const koord3d &tile : before[train.get_id()].tiles) {
			const schiene_t *track = static_cast<const schiene_t *>(world()->lookup(tile)->get_weg(track_wt));
			ASSERT_NE(track, nullptr);
			EXPECT_EQ(track->get_reserved_convoi(), loaded_train) << tile.get_str();
		}

		// They drive on towards the end of their ways.
		for(int frame = 0; frame < 1500; frame++) {
			step_frames(1);
		}
		for(const uint16 id : ids) {
			SCOPED_TRACE(id);
			convoihandle_t cnv;
			cnv.set_id(id);
			ASSERT_TRUE(cnv.is_bound());
			EXPECT_GT(cnv->get_vehikel(0)->get_pos().x, before[id].tiles[0].x) << convoi_t::state_names[cnv->get_state()];
		}
	});
}


// A damaged record's weight sums would go into the acceleration's
// products: the loaded convoy takes the sums its vehicles give instead of
// sums no vehicle can reach, and drives on.
TEST_F(ConvoyRecordGame, WeightSumsNoVehicleCanReachAreRecomputedOnLoad)
{
	in_own_process([&] {
		ASSERT_TRUE(start());
		const koord mid = find_grass_band(world(), LENGTH, 1);
		ASSERT_NE(mid, koord::invalid);
		const koord row(mid.x, mid.y);
		const convoihandle_t bus = line_with_depot(row, "country_road", "RoadDepot", { "Bus" }, new truck_schedule_t());
		ASSERT_TRUE(bus.is_bound());
		const uint16 id = bus.get_id();
		for(int frame = 0; frame < 8000 && !(bus->get_state() == convoi_t::DRIVING && bus->get_vehikel(0)->get_pos().get_2d().x > row.x + 1); frame++) {
			step_frames(1);
		}
		ASSERT_EQ(bus->get_state(), convoi_t::DRIVING);
		const sint64 total = bus->get_sum_total_weight();
		const sint64 friction = bus->get_sum_friction_weight();
		ASSERT_GT(total, 0);

		const std::string path = user_dir() + "save/weights.sve";
		ASSERT_TRUE(world()->save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, false));
		std::string bytes;
		{
			std::ifstream in(path, std::ios::binary);
			bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
		}
		auto little = [](sint64 v) {
			std::string s(8, '\0');
			for(int i = 0; i < 8; i++) {
				s[i] = (char)(((uint64)v >> (8 * i)) & 0xff);
			}
			return s;
		};
		const std::string sums = little(total) + little(friction);
		const size_t at = bytes.find(sums);
		ASSERT_NE(at, std::string::npos) << "the record's weight sums are in the file";
		ASSERT_EQ(bytes.find(sums, at + 1), std::string::npos);

		struct damage_t { const char *what; sint64 total, friction; };
		const damage_t damages[] = {
			{ "a total below zero", -total, friction },
			{ "a total far above a full load", INT64_MAX / 2, friction },
			{ "a friction no vehicle takes", total, INT64_MAX / 3 },
			{ "a friction far below zero", total, INT64_MIN / 3 },
		};
		for(const damage_t &d : damages) {
			SCOPED_TRACE(d.what);
			std::string damaged = bytes;
			damaged.replace(at, sums.size(), little(d.total) + little(d.friction));
			const std::string damaged_path = user_dir() + "save/weights_damaged.sve";
			{
				std::ofstream out(damaged_path, std::ios::binary);
				out.write(damaged.data(), (std::streamsize)damaged.size());
			}
			ASSERT_TRUE(world()->load(damaged_path.c_str())) << world()->get_load_error();
			convoihandle_t cnv;
			cnv.set_id(id);
			ASSERT_TRUE(cnv.is_bound());
			sint64 weighs = 0, rubs = 0;
			for(uint8 i = 0; i < cnv->get_vehicle_count(); i++) {
				weighs += cnv->get_vehikel(i)->get_total_weight();
				rubs += (sint64)cnv->get_vehikel(i)->get_frictionfactor() * cnv->get_vehikel(i)->get_total_weight();
			}
			EXPECT_EQ(cnv->get_sum_total_weight(), weighs);
			EXPECT_EQ(cnv->get_sum_friction_weight(), rubs);
			const sint16 x = cnv->get_vehikel(0)->get_pos().x;
			step_frames(300);
			ASSERT_TRUE(cnv.is_bound());
			EXPECT_GT(cnv->get_vehikel(0)->get_pos().x, x) << convoi_t::state_names[cnv->get_state()];
		}
		// The undamaged file keeps the sums it carried.
		ASSERT_TRUE(world()->load(path.c_str())) << world()->get_load_error();
		convoihandle_t cnv;
		cnv.set_id(id);
		ASSERT_TRUE(cnv.is_bound());
		EXPECT_EQ(cnv->get_sum_total_weight(), total);
		EXPECT_EQ(cnv->get_sum_friction_weight(), friction);
	});
}

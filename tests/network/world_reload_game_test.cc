// A world saved and loaded steps on exactly as the world that was never
// saved: every instance of a network game loads the server's save when a
// client joins or the administration forces a reload, and the instances
// only stay in step if nothing of the world is recomputed differently on
// loading. The whole-world digest of the lockstep check compares them.

#include "network/network_world_digest.h"

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "bauer/wegbauer.h"
#include "bauer/goods_manager.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "dataobj/loadsave.h"
#include "dataobj/schedule.h"
#include "kelconvoi.h"
#include "kelcity.h"
#include "kelfab.h"
#include "keldepot.h"
#include "kelhalt.h"
#include "kelintr.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelversion.h"
#include "kelware.h"
#include "kelworld.h"
#include "network/network_test_hooks.h"
#include "obj/gebaeude.h"
#include "obj/signal.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/game_harness.h"
#include "support/grass_band.h"
#include "support/harness_bus_line.h"
#include "utils/kelrandom.h"
#include "vehicle/vehicle.h"

namespace {

class ReloadedWorldGame : public game_harness_t
{
protected:
	static constexpr int LENGTH = 14;
	// Months of 2^14 ticks: a month change every 82 frames.
	static constexpr uint32 MONTH_BITS = 14;

	grund_t *ground(koord k) const { return world()->lookup(surface(k)); }

	// A train of a locomotive and a coach on a line between two stations
	// of a track from a depot, through a block signal facing both ways.
	bool build_train_line(koord west, player_t *company)
	{
		for(int x = 0; x < LENGTH; x++) {
			weg_t *w = weg_t::alloc(track_wt);
			w->set_desc(way_builder_t::get_desc("track"));
			ground(west + koord((sint16)x, 0))
				->neuen_weg_bauen(w, (ribi_t::ribi)((x > 0 ? ribi_t::west : 0) | (x + 1 < LENGTH ? ribi_t::east : 0)), company);
		}
		depot_t *depot = dynamic_cast<depot_t *>(hausbauer_t::build_station_extension_depot(company, ground(west)->get_pos(), 1,
			hausbauer_t::get_desc("RailDepot"), nullptr));
		if(depot == nullptr) {
			ADD_FAILURE() << "no rail depot";
			return false;
		}
		schedule_t *plan = new train_schedule_t();
		for(sint16 x : { (sint16)2, (sint16)(LENGTH - 1) }) {
			const koord k = west + koord(x, 0);
			halthandle_t h = haltestelle_t::create(k, company);
			if(hausbauer_t::build_station_extension_depot(company, ground(k)->get_pos(), 0, hausbauer_t::get_desc("TrainStation"),
				&h) == nullptr) {
				delete plan;
				ADD_FAILURE() << "no station";
				return false;
			}
			plan->append(ground(k));
		}
		plan->finish_editing();
		const linehandle_t line = company->get_line_list().create_line(kelline_t::trainline, company, plan);
		delete plan;
		grund_t *signal_ground = ground(west + koord(7, 0));
		signal_t *sig = new signal_t(company, signal_ground->get_pos(), ribi_t::eastwest,
			roadsign_t::desc_table.get("Block signal"));
		signal_ground->obj_add(sig);
		sig->finish_rd();

		depot->call_depot_tool('a', convoihandle_t(), "Steam locomotive");
		if(depot->convoi_count() != 1) {
			ADD_FAILURE() << "no locomotive";
			return false;
		}
		const convoihandle_t train = depot->get_convoi(0);
		depot->call_depot_tool('a', train, "Coach");
		train->set_line(line);
		depot->call_depot_tool('b', train, nullptr);
		return train->get_vehicle_count() == 2;
	}

	// A map with a factory chain, a bus line, a train line and the towns
	// asked for.
	bool start_furnished(sint32 towns = 0, sint32 attractions = 0)
	{
		network_test_hooks_t::set_month_bits(MONTH_BITS);
		options_t o;
		o.map_size = 96;
		o.factories = 3;
		o.cities = towns;
		o.attractions = attractions;
		o.seed = 4711;
		if(!start(o)) {
			return false;
		}
		karte_t *w = world();
		player_t *company = w->get_player(0);
		const koord road = find_grass_band(w, LENGTH, 1);
		bus = road == koord::invalid ? convoihandle_t() : build_harness_bus_line(w, road, LENGTH, company);
		if(!bus.is_bound()) {
			ADD_FAILURE() << "no bus line";
			return false;
		}
		const koord rail = find_grass_band(w, LENGTH, 1);
		if(rail == koord::invalid || !build_train_line(rail, company)) {
			return false;
		}
		if(w->get_fab_list().empty()) {
			ADD_FAILURE() << "no factory";
			return false;
		}
		return true;
	}

	convoihandle_t bus;

	// Frames of the lockstep loop, each with the whole-world digest and
	// the random seed behind it.
	struct record_t
	{
		uint32 sync_step;
		uint32 month;
		uint32 seed;
		network_world_digest_t::summary_t digest;
		std::string convoys;
	};

	std::vector<record_t> run_frames(uint32 frames)
	{
		std::vector<record_t> out;
		karte_t *w = world();
		// A network game steps with the interrupt check off; left on, it
		// would step the world by the real time a long step takes.
		intr_disable();
		for(uint32 i = 0; i < frames; i++) {
			w->fixed_rate_frame(200);
			out.push_back({ w->get_sync_steps(), w->get_current_month(), get_random_seed(),
				network_world_digest_t::compute(w, w->get_sync_steps()), convoys_text() });
		}
		return out;
	}

	// The frame list in stepping order: what each entry is, where it stands
	// and when it was stepped and wakes, as ticks from the list's clock.
	std::string frame_list_text(uint32 &road_users) const
	{
		std::string text;
		char buf[200];
		road_users = 0;
		karte_t::sync_list_t &list = world()->get_sync_list_main();
		for(uint32 i = 0; i < list.get_count(); i++) {
			const karte_t::sync_list_t::kept_entry_t k = list.get_kept(i);
			if(const convoi_t *cnv = dynamic_cast<const convoi_t *>(k.obj)) {
				snprintf(buf, sizeof(buf), "convoy %u", (unsigned)cnv->self_handle().get_id());
			}
			else if(const obj_t *obj = dynamic_cast<const obj_t *>(k.obj)) {
				snprintf(buf, sizeof(buf), "%s %s", obj->get_name(), obj->get_pos().get_str());
				road_users += obj->get_typ() == obj_t::road_user || obj->get_typ() == obj_t::pedestrian;
			}
			else {
				snprintf(buf, sizeof(buf), "?");
			}
			text += buf;
			const obj_t *obj = dynamic_cast<const obj_t *>(k.obj);
			if(obj && obj->get_typ() == obj_t::pedestrian) {
				// A pedestrian sleeps on the list between the frames that
				// change something; its record holds the ticks slept, and a
				// loaded one steps at the next frame.
				text += "\n";
				continue;
			}
			snprintf(buf, sizeof(buf), " stepped %llu ago, wakes in %lld\n", (unsigned long long)k.since_step,
				k.until_wake == UINT64_MAX ? -1ll : (long long)k.until_wake);
			text += buf;
		}
		return text;
	}

	// What the convoys hold, for the failure message.
	std::string convoys_text() const
	{
		std::string text;
		char buf[300];
		for(const convoihandle_t &cnv : world()->convoys()) {
			snprintf(buf, sizeof(buf), "convoy %u: %s state %d speed %d/%d wait %d\n", (unsigned)cnv.get_id(),
				cnv->front() ? cnv->front()->get_pos().get_str() : "-", (int)cnv->get_state(), (int)cnv->get_akt_speed(),
				(int)cnv->get_akt_speed_soll(), (int)cnv->get_wait_lock());
			text += buf;
			for(uint8 i = 0; i < cnv->get_vehicle_count(); i++) {
				const vehicle_t *v = cnv->get_vehikel(i);
				snprintf(buf, sizeof(buf), "  %s off %d,%d steps %d route %d cargo %d\n", v->get_pos().get_str(), (int)v->get_xoff(),
					(int)v->get_yoff(), (int)v->get_steps(), (int)v->get_route_index(), (int)v->get_total_cargo());
				text += buf;
			}
		}
		for(const fabrik_t *fab : world()->get_fab_list()) {
			snprintf(buf, sizeof(buf), "factory %s:", fab->get_pos().get_str());
			text += buf;
			for(const auto *slots : { &fab->get_input(), &fab->get_output() }) {
				for(const ware_production_t &slot : *slots) {
					snprintf(buf, sizeof(buf), " %d/%lld/%d", (int)slot.stock, (long long)slot.weighted_sum_storage, (int)slot.round_robin_offset);
					text += buf;
				}
				text += " |";
			}
			text += "\n";
		}
		for(const stadt_t *c : world()->get_cities()) {
			snprintf(buf, sizeof(buf), "town %s: index %u, next step %u, next growth step %u, buildings %u\n", c->get_name(),
				(unsigned)c->get_step_index(), (unsigned)c->get_next_step(), (unsigned)c->get_next_growth_step(),
				(unsigned)c->get_buildings().get_count());
			text += buf;
			const weighted_vector_tpl<gebaeude_t *> &targets = c->get_target_attractions();
			for(uint32 i = 0; i < targets.get_count(); i++) {
				snprintf(buf, sizeof(buf), "  attraction %s weight %u\n", targets[i]->get_pos().get_str(), (unsigned)targets.weight_of(i));
				text += buf;
			}
		}
		for(const gebaeude_t *gb : world()->get_attractions()) {
			snprintf(buf, sizeof(buf), "attraction %s\n", gb->get_pos().get_str());
			text += buf;
		}
		for(uint8 i = 0; i < MAX_PLAYER_COUNT; i++) {
			if(const player_t *p = world()->get_player(i)) {
				snprintf(buf, sizeof(buf), "company %u: balance %lld, maintenance %lld\n", (unsigned)i,
					(long long)p->get_finance()->get_account_balance(), (long long)p->get_finance()->get_maintenance(TT_ALL));
				text += buf;
			}
		}
		return text;
	}
};

} // namespace


// The world is saved between two steps; the loaded world is the saved one
// in its whole-world digest, its convoys' motion and what every company
// pays each month, and it steps on as the unbroken world does: the same
// digest and random seed at every frame across three month changes, on a
// map without towns and on one whose towns make passengers and grow (the
// passenger step serves a town's buildings in the order they joined),
// and on one with tourist attractions, which the squares give back in map
// order while the world keeps the order they were built in. The frame list
// steps the town cars, pedestrians and convoys in the order and at the
// ticks of the unbroken world.
TEST_F(ReloadedWorldGame, ALoadedWorldStepsAsTheUnbrokenOne)
{
	struct case_t
	{
		const char *map;
		sint32 towns;
		sint32 attractions;
	};
	for(const case_t c : { case_t{ "no towns", 0, 0 }, case_t{ "two towns", 2, 0 }, case_t{ "two towns and attractions", 2, 4 } }) {
		SCOPED_TRACE(c.map);
		in_own_process([&] {
			ASSERT_TRUE(start_furnished(c.towns, c.attractions));
			ASSERT_EQ((sint32)world()->get_cities().get_count(), c.towns);
			if(c.attractions > 0) {
				// Built in another order than the map's.
				ASSERT_GE(world()->get_attractions().get_count(), 2u);
			}
			ASSERT_EQ(chdir(user_dir().c_str()), 0);
			karte_t *w = world();
			// A network game saves between two steps: a loaded world counts
			// its frames to the next step afresh.
			run_frames(328);
			const uint32 frames_per_step = std::max<uint32>(1, w->get_settings().get_frames_per_step());
			ASSERT_EQ(328 % frames_per_step, 0u);
			// Whole steps across three month changes after the save.
			const uint32 month_frames = (1u << MONTH_BITS) / 200 + 1;
			const uint32 STEPS = (3 * month_frames + frames_per_step - 1) / frames_per_step * frames_per_step;
			const uint32 month_at_save = w->get_current_month();
			ASSERT_TRUE(w->save("save/reload.sve", loadsave_t::save_mode, KEL_SAVEGAME_VER_STR, true));
			const network_world_digest_t::summary_t at_save = network_world_digest_t::compute(w, 0);
			const std::string convoys_at_save = convoys_text();
			uint32 road_users = 0;
			const std::string frame_list_at_save = frame_list_text(road_users);
			if(c.towns > 0) {
				// Town cars and pedestrians joined the frame list in another
				// order than the map's.
				EXPECT_GE(road_users, 2u);
			}
			// Every instance of a network game that loads a save seeds the
			// generator with the state word the save holds; the unbroken
			// world is given the same numbers, as an instance that kept its
			// world would need.
			const uint32 saved_seed = w->get_settings().get_random_counter();
			setkelrand(saved_seed, 0xFFFFFFFFu);
			const std::vector<record_t> unbroken = run_frames(STEPS);

			ASSERT_TRUE(w->load("save/reload.sve"));
			ASSERT_EQ(w->get_settings().get_random_counter(), saved_seed);
			setkelrand(saved_seed, 0xFFFFFFFFu);
			const network_world_digest_t::summary_t at_load = network_world_digest_t::compute(w, 0);
			EXPECT_EQ(at_load.whole, at_save.whole)
				<< "first at tile " << network_world_digest_t::first_difference(at_save, at_load).get_str();
			EXPECT_EQ(convoys_text(), convoys_at_save);
			EXPECT_EQ(frame_list_text(road_users), frame_list_at_save);
			const std::vector<record_t> loaded = run_frames(STEPS);
			ASSERT_GE(unbroken.back().month, month_at_save + 2) << "the run spans two month changes";
			for(size_t i = 0; i < unbroken.size(); i++) {
				const record_t &a = unbroken[i], &b = loaded[i];
				if(a.digest.whole != b.digest.whole || a.seed != b.seed) {
					const koord k = network_world_digest_t::first_difference(a.digest, b.digest);
					FAIL() << "the worlds part at frame " << i << " after the save, first at tile " << k.get_str() << "; seeds "
						   << a.seed << " / " << b.seed << "\nunbroken:\n" << a.convoys << "loaded:\n" << b.convoys
						   << "at the save:\n" << convoys_at_save;
				}
			}
		});
	}
}


// The digest counts the goods waiting at a stop on the stop's base tile,
// a vehicle's cargo on the vehicle's tile and a factory's stocks on its
// origin tile: a change of each names the block of that tile.
TEST_F(ReloadedWorldGame, GoodsAndStocksCountOnTheirTiles)
{
	in_own_process([&] {
		ASSERT_TRUE(start_furnished());
		karte_t *w = world();
		for(int i = 0; i < 20; i++) {
			w->fixed_rate_frame(200);
		}
		const schedule_t *plan = bus->get_schedule();
		ASSERT_NE(plan, nullptr);
		const halthandle_t first = haltestelle_t::get_halt(plan->entries[0].pos, bus->get_owner());
		const halthandle_t second = haltestelle_t::get_halt(plan->entries[1].pos, bus->get_owner());
		ASSERT_TRUE(first.is_bound() && second.is_bound());
		const auto passengers = [&](uint32 amount) {
			ware_t ware(goods_manager_t::passengers);
			ware.set_menge(amount);
			ware.set_ziel(second);
			ware.set_zwischenziel(second);
			ware.set_zielpos(second->get_basis_pos());
			return ware;
		};
		fabrik_t *fab = w->get_fab_list().front();
		ware_production_t &slot = fab->get_output().empty() ? fab->get_input()[0] : fab->get_output()[0];

		struct case_t
		{
			const char *what;
			std::function<koord()> change;
		};
		const case_t cases[] = {
			{ "goods waiting at a stop", [&] {
				 first->add_ware_to_halt(passengers(7));
				 return first->get_basis_pos();
			 } },
			{ "the cargo of a vehicle", [&] {
				 first->add_ware_to_halt(passengers(5));
				 vector_tpl<halthandle_t> to;
				 to.append(second);
				 EXPECT_GT(bus->front()->load_cargo(first, to), 0u);
				 return bus->front()->get_pos().get_2d();
			 } },
			{ "the stock of a factory", [&] {
				 slot.stock += 1 << 10;
				 return fab->get_pos().get_2d();
			 } },
		};
		for(const case_t &c : cases) {
			const network_world_digest_t::summary_t before = network_world_digest_t::compute(w, 1);
			const koord at = c.change();
			const network_world_digest_t::summary_t after = network_world_digest_t::compute(w, 1);
			EXPECT_NE(before.whole, after.whole) << c.what;
			const sint16 side = (sint16)before.block_side;
			EXPECT_EQ(network_world_digest_t::first_difference(before, after), koord(at.x / side * side, at.y / side * side)) << c.what;
		}
	});
}

#ifndef TESTS_SUPPORT_ROAD_TRAFFIC_H
#define TESTS_SUPPORT_ROAD_TRAFFIC_H

// Road layouts of the demo pakset with buses and city cars on them, for the
// tests of lanes, passing and junction quarters.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/settings.h"
#include "descriptor/vehicle_desc.h"
#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelworld.h"
#include "obj/roadsign.h"
#include "player/kelplay.h"
#include "support/pak_loading.h"
#include "support/required_objects.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/kelrandom.h"
#include "vehicle/private_car.h"
#include "vehicle/road_vehicle.h"

// A city car a test aims and asks directly.
class aimed_car_t : public private_car_t
{
public:
	using private_car_t::private_car_t;
	using private_car_t::ist_weg_frei;

	// The car drives from its tile to `next`, with the tiles `ahead` planned
	// after it (the rest of the ring unplanned).
	void aim(const koord3d &next, const std::vector<koord3d> &ahead)
	{
		next_pos = next;
		heading = calc_set_direction(pos, next);
		const uint8 n = ring_size();
		for(uint8 i = 0; i < n; i++) {
			set_ring_slot(idx_in_scope(get_ring_index(), i), koord3d::invalid);
		}
		set_ring_slot(get_ring_index(), next);
		for(size_t i = 0; i < ahead.size() && i + 1 < n; i++) {
			set_ring_slot(idx_in_scope(get_ring_index(), (sint32)i + 1), ahead[i]);
		}
	}
	sint8 get_next_lane_now() const { return next_lane; }
};

class road_traffic_t : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;
	std::vector<convoi_t *> convoys;
	const way_desc_t *road_desc = nullptr;
	const vehicle_desc_t *bus = nullptr;

	virtual koord world_size() const { return koord(16, 12); }

	void SetUp() override
	{
		haltestelle_t::destroy_all();
		reset_descriptor_registries();
		ASSERT_TRUE(load_demo_paks());
		hausbauer_t::new_world();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(world_size().x, world_size().y, o);
		world().get_settings().set_bits_per_month(20);
		world().get_settings().set_use_timeline(0);
		private_car_t::build_timeline_list(&world());
		road_desc = way_builder_t::get_desc("country_road");
		bus = vehicle_builder_t::get_info("Bus");
		ASSERT_NE(road_desc, nullptr);
		ASSERT_NE(bus, nullptr);
		ASSERT_FALSE(private_car_t::list_empty());
		setkelrand(4711, 0);
	}

	void TearDown() override
	{
		for(convoi_t *c : convoys) {
			c->destroy();
		}
		convoys.clear();
		haltestelle_t::destroy_all();
		w.reset();
		reset_descriptor_registries();
	}

	karte_t &world() { return w->world(); }
	player_t *company() { return world().get_player(0); }
	grund_t *ground(koord k) { return w->surface(k); }
	koord3d at(sint16 x, sint16 y) { return ground(koord(x, y))->get_pos(); }
	strasse_t *road_on(koord k) { return static_cast<strasse_t *>(ground(k)->get_weg(road_wt)); }

	// A road on k open to dirs (added to what is there).
	strasse_t *road(koord k, ribi_t::ribi dirs, overtaking_mode_t mode = twoway_mode)
	{
		grund_t *gr = ground(k);
		strasse_t *s = static_cast<strasse_t *>(gr->get_weg(road_wt));
		if(s == nullptr) {
			s = new strasse_t();
			s->set_desc(road_desc);
			gr->neuen_weg_bauen(s, dirs, company());
		}
		else {
			gr->weg_erweitern(road_wt, dirs);
		}
		s->set_overtaking_mode(mode);
		return s;
	}

	// A straight east-west road from x0 to x1 on row y.
	void row(sint16 x0, sint16 x1, sint16 y, overtaking_mode_t mode = twoway_mode)
	{
		for(sint16 x = x0; x <= x1; x++) {
			const ribi_t::ribi d = (ribi_t::ribi)((x > x0 ? ribi_t::west : 0) | (x < x1 ? ribi_t::east : 0));
			road(koord(x, y), d, mode);
		}
	}

	// A straight north-south road from y0 to y1 in column x.
	void column(sint16 x, sint16 y0, sint16 y1, overtaking_mode_t mode = twoway_mode)
	{
		for(sint16 y = y0; y <= y1; y++) {
			const ribi_t::ribi d = (ribi_t::ribi)((y > y0 ? ribi_t::north : 0) | (y < y1 ? ribi_t::south : 0));
			road(koord(x, y), d, mode);
		}
	}

	// The tiles of row y from x0 to x1 (either way round).
	static std::vector<koord> row_path(sint16 x0, sint16 x1, sint16 y)
	{
		std::vector<koord> p;
		const sint16 dx = x1 >= x0 ? 1 : -1;
		for(sint16 x = x0;; x = (sint16)(x + dx)) {
			p.push_back(koord(x, y));
			if(x == x1) {
				break;
			}
		}
		return p;
	}

	// A convoy of `count` buses on the tiles of `path`, its front at route
	// index `at` heading for the next tile, driving at `speed`.
	convoi_t *convoy_on(const std::vector<koord> &path, uint16 at, sint32 speed, int count = 1)
	{
		convoi_t *cnv = new convoi_t(company());
		convoys.push_back(cnv);
		for(int i = 0; i < count; i++) {
			auto *v = new road_vehicle_t(ground(path[at])->get_pos(), bus, company(), nullptr);
			v->set_flag(obj_t::not_on_map);
			EXPECT_TRUE(cnv->add_vehikel(v));
		}
		route_t *r = cnv->get_route();
		r->clear();
		for(koord k : path) {
			r->append(ground(k)->get_pos());
		}
		cnv->set_erstes_letztes();
		for(int i = 0; i < count; i++) {
			vehicle_t *v = cnv->get_vehikel((uint16)i);
			const uint16 idx = (uint16)(at >= i ? at - i : 0);
			v->initialise_journey(idx, true);
			ground(path[idx])->obj_add(v);
			v->clear_flag(obj_t::not_on_map);
		}
		cnv->set_state(convoi_t::DRIVING);
		cnv->set_akt_speed(speed);
		return cnv;
	}

	road_vehicle_t *front(convoi_t *cnv) { return static_cast<road_vehicle_t *>(cnv->front()); }

	// The front vehicle's question for its next tile.
	bool ask(convoi_t *cnv, sint32 &restart, uint8 second_check = 0)
	{
		restart = -1;
		road_vehicle_t *v = front(cnv);
		return v->can_enter_tile(ground(v->get_next_pos().get_2d()), restart, second_check);
	}

	roadsign_t *sign(koord k, const char *name, ribi_t::ribi dir)
	{
		const roadsign_desc_t *d = roadsign_t::desc_table.get(name);
		EXPECT_NE(d, nullptr) << name;
		grund_t *gr = ground(k);
		auto *rs = new roadsign_t(company(), gr->get_pos(), dir, d);
		gr->obj_add(rs);
		gr->get_weg(road_wt)->count_sign();
		return rs;
	}

	// A city car on k aimed at next with the tiles ahead planned, on the
	// ground and in the main frame list as a city puts it there.
	aimed_car_t *car_at(koord k, koord next, const std::vector<koord> &ahead, uint16 speed)
	{
		auto *c = new aimed_car_t(ground(k), koord::invalid);
		EXPECT_TRUE(ground(k)->obj_add(c));
		world().get_sync_list_main().add(c);
		std::vector<koord3d> planned;
		for(koord a : ahead) {
			planned.push_back(ground(a)->get_pos());
		}
		c->aim(ground(next)->get_pos(), planned);
		c->set_current_speed(speed);
		return c;
	}
};

#endif

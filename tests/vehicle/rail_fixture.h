#ifndef TESTS_VEHICLE_RAIL_FIXTURE_H
#define TESTS_VEHICLE_RAIL_FIXTURE_H

// A flat world without ground images for the suites of rail vehicles:
// tracks laid along paths of tiles, signals of every kind, stops, depots and
// trains of rail_vehicle_t whose routes a test sets or lets them search.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelconvoi.h"
#include "keldepot.h"
#include "kelhalt.h"
#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "dataobj/crossing_logic.h"
#include "dataobj/route.h"
#include "dataobj/schedule.h"
#include "descriptor/roadsign_desc.h"
#include "descriptor/vehicle_desc.h"
#include "obj/roadsign.h"
#include "obj/signal.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "player/kelplay.h"
#include "support/map_objects.h"
#include "support/pak_loading.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/vehicle_kinds.h"
#include "support/way_path.h"
#include "support/way_desc_double.h"
#include "vehicle/rail_vehicle.h"

// A rail vehicle whose target stop a test may set, as a choose signal's
// search does.
class rail_probe_t : public rail_vehicle_t
{
public:
	using rail_vehicle_t::rail_vehicle_t;
	void aim(halthandle_t h) { target_stop = h; }
	// Stands at the end of its tile, where the next one is asked for.
	void to_tile_end() { step_in_tile = last_step; }
};

// The track type of the tests: 120 km/h.
class test_track_desc_t : public way_desc_double_t
{
public:
	test_track_desc_t() : way_desc_double_t("TestTrack", 0, 0xFFFF)
	{
		wtyp = track_wt;
		topspeed = 120;
	}
};

class rail_test_t : public ::testing::Test
{
protected:
	// The sign kinds every test may place, by name.
	static constexpr uint16 SIGNAL = roadsign_desc_t::SIGN_SIGNAL;

	void make_world(sint16 width, sint16 height)
	{
		vehicle_base_t::set_diagonal_multiplier(724, 724);
		haltestelle_t::destroy_all();
		crossing_logic_t::reset();
		roadsign_t::reset();
		kinds = std::make_unique<vehicle_kinds_t>(std::vector<pak_vehicle_t>{
			rail_kind("Loco", 16, vehicle_desc_t::diesel), rail_kind("Half", 8, vehicle_desc_t::diesel),
			rail_kind("Electric", 16, vehicle_desc_t::electric), tram_kind() });
		std::vector<pak_node_t> signs;
		const struct { const char *name; uint16 flags; } kinds_of_sign[] = {
			{ "Plain", SIGNAL },
			{ "Pre", SIGNAL | roadsign_desc_t::SIGN_PRE_SIGNAL },
			{ "Priority", SIGNAL | roadsign_desc_t::SIGN_PRIORITY_SIGNAL },
			{ "Long", SIGNAL | roadsign_desc_t::SIGN_LONGBLOCK_SIGNAL },
			{ "Choose", SIGNAL | roadsign_desc_t::CHOOSE_SIGN },
			{ "EndChoose", roadsign_desc_t::END_OF_CHOOSE_AREA },
			{ "Private", roadsign_desc_t::PRIVATE_ROAD },
			{ "MinSpeed", 0 },
		};
		for(const auto &k : kinds_of_sign) {
			pak_roadsign_t s;
			s.name = k.name;
			s.flags = k.flags;
			s.waytype = (uint8)track_wt;
			s.min_speed = std::string(k.name) == "MinSpeed" ? 200 : 0;
			signs.push_back(pak_roadsign_node(s));
		}
		read_pak_nodes(dir, std::move(signs), "signs.pak");
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(width, height, o);
		owner = w->world().get_player(0);
	}

	void TearDown() override
	{
		for(convoi_t *c : convoys) {
			c->destroy();
		}
		convoys.clear();
		haltestelle_t::destroy_all();
		w.reset();
		roadsign_t::reset();
		crossing_logic_t::reset();
		kinds.reset();
	}

	static pak_vehicle_t rail_kind(const char *name, uint8 len, uint8 engine)
	{
		pak_vehicle_t v = plain_vehicle_kind(name, track_wt);
		v.power = 1000;
		v.gear = 64;
		v.weight = 20;
		v.topspeed = 100;
		v.len = len;
		v.engine_type = engine;
		v.price = 1000;
		return v;
	}
	static pak_vehicle_t tram_kind()
	{
		pak_vehicle_t v = rail_kind("Tram", 16, vehicle_desc_t::electric);
		v.waytype = (uint8)tram_wt;
		return v;
	}

	grund_t *ground(koord k) const { return w->surface(k); }
	schiene_t *track(koord k) const { return static_cast<schiene_t *>(ground(k)->get_weg(track_wt)); }

	// Track along a path of neighbouring tiles, joined to what is there.
	void lay(const std::vector<koord> &path)
	{
		for(const koord k : path) {
			if(!ground(k)->get_weg(track_wt)) {
				schiene_t *t = new schiene_t();
				t->set_desc(&track_desc);
				ground(k)->neuen_weg_bauen(t, ribi_t::none, owner);
			}
		}
		join_along(*w, path, track_wt);
	}
	// The tiles x0..x1 (either way) of a row.
	static std::vector<koord> row(sint16 y, sint16 x0, sint16 x1)
	{
		std::vector<koord> tiles;
		for(sint16 x = x0;; x = (sint16)(x0 < x1 ? x + 1 : x - 1)) {
			tiles.push_back(koord(x, y));
			if(x == x1) {
				break;
			}
		}
		return tiles;
	}

	// A sign or signal of a kind facing dir (a single direction closes the
	// track that way; two directions close nothing).
	template<class T = signal_t> T *place(koord k, ribi_t::ribi dir, const char *kind)
	{
		grund_t *gr = ground(k);
		T *sign = new T(nullptr, gr->get_pos(), dir, roadsign_t::desc_table.get(kind));
		EXPECT_TRUE(gr->obj_add(sign));
		sign->finish_rd();
		return sign;
	}
	signal_t *signal_at(koord k) const { return static_cast<signal_t *>(ground(k)->suche_obj(obj_t::signal)); }

	halthandle_t stop(const std::vector<koord> &tiles)
	{
		halthandle_t h = haltestelle_t::create(tiles.front(), owner);
		for(const koord k : tiles) {
			EXPECT_TRUE(h->add_grund(ground(k), false));
		}
		return h;
	}

	bare_depot_t<bahndepot_t> *depot(koord k)
	{
		auto *d = new bare_depot_t<bahndepot_t>(ground(k)->get_pos(), track_wt);
		d->set_owner(owner);
		ground(k)->obj_add(d);
		return d;
	}

	// A convoy of the kinds, standing off the map at k, in its state.
	convoi_t *train(std::vector<const char *> vehicles, koord k, convoi_t::states state = convoi_t::DRIVING)
	{
		convoi_t *cnv = new convoi_t(owner);
		for(const char *name : vehicles) {
			rail_vehicle_t *v = new rail_probe_t(ground(k)->get_pos(), kinds->get(name), owner, nullptr);
			v->set_flag(obj_t::not_on_map);
			cnv->add_vehikel(v);
		}
		cnv->set_state(state);
		convoys.push_back(cnv);
		return cnv;
	}
	static rail_probe_t *front(convoi_t *cnv) { return static_cast<rail_probe_t *>(cnv->front()); }

	// Gives the convoy a route over these tiles and puts its vehicles on
	// route index `at`.
	void give_route(convoi_t *cnv, const std::vector<koord> &tiles, uint16 at = 0)
	{
		route_t *r = cnv->get_route();
		r->clear();
		for(const koord k : tiles) {
			r->append(ground(k)->get_pos());
		}
		for(uint8 i = 0; i < cnv->get_vehicle_count(); i++) {
			cnv->get_vehikel(i)->initialise_journey(at, true);
		}
	}

	// Route indices, from the first, whose track the convoy holds.
	std::vector<uint32> held(const convoi_t *cnv) const
	{
		std::vector<uint32> out;
		const route_t *r = cnv->get_route();
		for(uint32 i = 0; i < r->get_count(); i++) {
			const schiene_t *t = static_cast<const schiene_t *>(world().lookup(r->at(i))->get_weg(track_wt));
			if(t && t->get_reserved_convoi() == cnv->self_handle()) {
				out.push_back(i);
			}
		}
		return out;
	}
	karte_t &world() const { return w->world(); }

	// Every track tile of the map that some convoy holds.
	uint32 reserved_tiles() const
	{
		uint32 n = 0;
		const koord size = world().get_size();
		for(sint16 y = 0; y < size.y; y++) {
			for(sint16 x = 0; x < size.x; x++) {
				const schiene_t *t = static_cast<const schiene_t *>(ground(koord(x, y))->get_weg(track_wt));
				n += t && t->is_reserved() ? 1 : 0;
			}
		}
		return n;
	}

	temp_dir_t dir;
	test_track_desc_t track_desc;
	std::unique_ptr<vehicle_kinds_t> kinds;
	std::unique_ptr<test_world_t> w;
	player_t *owner = nullptr;
	std::vector<convoi_t *> convoys;
};

// Route indices a..b.
inline std::vector<uint32> indices(uint32 a, uint32 b)
{
	std::vector<uint32> v;
	for(uint32 i = a; i <= b; i++) {
		v.push_back(i);
	}
	return v;
}

#endif

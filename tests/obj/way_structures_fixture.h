#ifndef TESTS_OBJ_WAY_STRUCTURES_FIXTURE_H
#define TESTS_OBJ_WAY_STRUCTURES_FIXTURE_H

#include <string>
#include <vector>

#include "bauer/brueckenbauer.h"
#include "bauer/tunnelbauer.h"
#include "boden/wege/way_fixture.h"
#include "dataobj/powernet.h"
#include "descriptor/bridge_desc.h"
#include "descriptor/tunnel_desc.h"
#include "descriptor/way_obj_desc.h"
#include "obj/leitung2.h"
#include "obj/wayobj.h"
#include "player/finance.h"
#include "player/kelplay.h"

// The way test world with way objects, bridges and tunnels read from
// generated paks. Image i of a way object's child list c carries the mark
// 100 * c + i, as for ways.
class way_structure_test_t : public way_test_t
{
protected:
	void SetUp() override
	{
		way_test_t::SetUp();
		reset_registries();
	}

	void TearDown() override
	{
		way_test_t::TearDown();
		reset_registries();
	}

	static void reset_registries()
	{
		wayobj_t::reset();
		bridge_builder_t::reset();
		tunnel_builder_t::reset();
	}

	// A new width x height map of land at height 1 with a valley at height 0
	// in the columns from..to of every row, for bridges.
	void make_valley(sint16 width, sint16 height, sint16 from, sint16 to)
	{
		w.reset();
		test_world_t::options_t o;
		o.textures = false;
		o.height = 1;
		w = std::make_unique<test_world_t>(width, height, o);
		for(sint16 y = 0; y < height; y++) {
			for(sint16 x = from; x <= to; x++) {
				w->set_land(koord(x, y), 0);
			}
		}
	}

	// Forgets every power net and transformer (the tests with power lines
	// call it before and after).
	static void reset_power()
	{
		powernet_t::new_world();
		pumpe_t::new_world();
		senke_t::new_world();
	}

	// A way object type; without slope images it never draws diagonals.
	const way_obj_desc_t *add_line(const char *name, waytype_t wt, uint32 speed, bool slope_images = true,
		uint8 own = overheadlines_wt, uint32 maintenance = 100)
	{
		pak_way_obj_t obj;
		obj.name = name;
		obj.fields.waytype = (uint8)wt;
		obj.fields.own_wtype = own;
		obj.fields.topspeed = speed;
		obj.fields.maintenance = maintenance;
		obj.front.flat = marked_images(200, 16);
		obj.back.flat = marked_images(300, 16);
		// The double slopes have no images of their own.
		if(slope_images) {
			obj.front.slopes = marked_images({ 400, 401, 402, 403, -1, -1, -1, -1 });
			obj.back.slopes = marked_images({ 500, 501, 502, 503, -1, -1, -1, -1 });
		}
		obj.front.diagonals = marked_images(600, 4);
		obj.back.diagonals = marked_images(700, 4);
		obj.cursor_images = cursor_images();
		read_pak_nodes(dir, { pak_way_obj_node(obj) }, "wayobj" + std::to_string(files++) + ".pak");
		const way_obj_desc_t *d = wayobj_t::find_desc(name);
		EXPECT_NE(d, nullptr) << name;
		return d;
	}

	const bridge_desc_t *add_bridge(const pak_bridge_t &bridge)
	{
		read_pak_nodes(dir, { pak_bridge_node(bridge) }, "bridge" + std::to_string(files++) + ".pak");
		const bridge_desc_t *d = bridge_builder_t::get_desc(bridge.name.c_str());
		EXPECT_NE(d, nullptr) << bridge.name;
		return d;
	}

	const bridge_desc_t *add_bridge(const char *name, waytype_t wt, uint16 speed, uint32 maintenance = 800)
	{
		pak_bridge_t bridge;
		bridge.name = name;
		bridge.fields.waytype = (uint8)wt;
		bridge.fields.topspeed = speed;
		bridge.fields.maintenance = maintenance;
		bridge.back = marked_images(1000, 24);
		bridge.front = marked_images(1100, 24);
		bridge.cursor_images = cursor_images();
		return add_bridge(bridge);
	}

	const tunnel_desc_t *add_tunnel(const pak_tunnel_t &tunnel)
	{
		read_pak_nodes(dir, { pak_tunnel_node(tunnel) }, "tunnel" + std::to_string(files++) + ".pak");
		const tunnel_desc_t *d = tunnel_builder_t::get_desc(tunnel.name.c_str());
		EXPECT_NE(d, nullptr) << tunnel.name;
		return d;
	}

	const tunnel_desc_t *add_tunnel(const char *name, waytype_t wt, uint32 speed, uint32 maintenance = 900)
	{
		pak_tunnel_t tunnel;
		tunnel.name = name;
		tunnel.fields.waytype = (uint8)wt;
		tunnel.fields.topspeed = speed;
		tunnel.fields.maintenance = maintenance;
		tunnel.back = marked_images(1200, 16);
		tunnel.front = marked_images(1300, 16);
		tunnel.cursor_images = cursor_images();
		return add_tunnel(tunnel);
	}

	// A way object standing on the ground and completed as after loading.
	wayobj_t *place_line(grund_t *gr, ribi_t::ribi dirs, const way_obj_desc_t *desc, player_t *owner = nullptr)
	{
		wayobj_t *wo = new wayobj_t(gr->get_pos(), owner, dirs, desc);
		EXPECT_TRUE(gr->obj_add(wo));
		wo->finish_rd();
		return wo;
	}

	// The company in a slot, made when the slot is empty.
	player_t *company(uint8 nr)
	{
		if(!world().get_player(nr)) {
			world().init_new_player(nr, 1);
		}
		return world().get_player(nr);
	}

	// The maintenance of every company slot and transport type.
	std::vector<sint64> maintenance() const
	{
		std::vector<sint64> all;
		for(uint8 nr = 0; nr < MAX_PLAYER_COUNT; nr++) {
			const player_t *p = w->world().get_player(nr);
			for(int tt = 0; tt < TT_MAX; tt++) {
				all.push_back(p ? p->get_finance()->get_maintenance((transport_type)tt) : 0);
			}
		}
		return all;
	}

	// Deletes an object as a company's removal does.
	static void remove(grund_t *gr, obj_t *obj, player_t *player)
	{
		obj->cleanup(player);
		gr->obj_remove(obj);
		obj->set_flag(obj_t::not_on_map);
		delete obj;
	}
};

#endif

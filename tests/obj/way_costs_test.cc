// Bridge pieces, tunnel portals and overhead lines take over costs of the
// way they stand on; building and removing them must leave every company's
// maintenance as it was.

#include <gtest/gtest.h>

#include "boden/brueckenboden.h"
#include "boden/tunnelboden.h"
#include "obj/bruecke.h"
#include "obj/tunnel.h"
#include "obj/way_structures_fixture.h"
#include "obj/wayobj.h"

namespace {

// Registers ways with the structures that fit them. The rail and road bridges and tunnels are
// slower than their ways, and each structure has its own maintenance cost, so a limit or booking
// taken from the wrong type shows up.
class WayCosts : public way_structure_test_t
{
protected:
	const way_desc_t *rail = nullptr, *tram = nullptr, *road = nullptr;
	const bridge_desc_t *rail_bridge = nullptr, *road_bridge = nullptr;
	const tunnel_desc_t *rail_tunnel = nullptr, *road_tunnel = nullptr;
	const way_obj_desc_t *rail_line = nullptr, *tram_line = nullptr;

	void SetUp() override
	{
		way_structure_test_t::SetUp();
		rail = add_type("rail", track_wt, 120);
		tram = add_type("tram", track_wt, 60, type_tram);
		road = add_type("road", road_wt, 100);
		rail_bridge = add_bridge("rail bridge", track_wt, 90, 700);
		road_bridge = add_bridge("road bridge", road_wt, 60, 500);
		rail_tunnel = add_tunnel("rail tunnel", track_wt, 80, 900);
		road_tunnel = add_tunnel("road tunnel", road_wt, 40, 600);
		rail_line = add_line("catenary", track_wt, 100, true, overheadlines_wt, 150);
		tram_line = add_line("tram wires", tram_wt, 50, true, overheadlines_wt, 70);
	}
};

enum kind_t { bridge_deck, bridge_end, tunnel_mouth, overhead_line };
enum owner_t { same_owner, other_owner, unowned };

} // namespace


TEST_F(WayCosts, BuildingAndRemovingLeavesEveryCompanysMaintenanceUnchanged)
{
	const struct {
		const char *what;
		kind_t kind;
		const way_desc_t *way_type;
	} objects[] = {
		{ "rail bridge deck", bridge_deck, rail },
		{ "tram on a rail bridge", bridge_deck, tram },
		{ "road bridge end on a slope", bridge_end, road },
		{ "rail tunnel mouth", tunnel_mouth, rail },
		{ "road tunnel mouth", tunnel_mouth, road },
		{ "catenary", overhead_line, rail },
		{ "tram wires", overhead_line, tram },
	};
	for(const auto &c : objects) {
		for(owner_t who : { same_owner, other_owner, unowned }) {
			SCOPED_TRACE(std::string(c.what) + (who == same_owner ? ", same owner" : who == other_owner ? ", other owner" : ", unowned"));
			// The old world is destroyed before the next one is made, so the two never overlap and
			// each of the 21 combinations starts from its own baseline.
			w.reset();
			test_world_t::options_t o;
			o.textures = false;
			w = std::make_unique<test_world_t>(8, 8, o);
			player_t *way_owner = company(0);
			player_t *owner = who == same_owner ? way_owner : who == other_owner ? company(3) : nullptr;
			// An empty company slot counts as 0 in maintenance(), so these lists have the same
			// length in every variant and can be compared whole.
			const std::vector<sint64> nothing = maintenance();

			const koord k(3, 3);
			const waytype_t wt = c.way_type->get_waytype();
			grund_t *gr = nullptr;
			switch(c.kind) {
				case bridge_deck:
					gr = w->add_ground(new brueckenboden_t(koord3d(k, 2), slope_t::flat, slope_t::flat));
					break;
				case bridge_end:
					w->set_land(k, 0, slope_t::north);
					gr = ground(k);
					break;
				case tunnel_mouth: {
					w->set_land(k, 0, slope_t::north);
					gr = new tunnelboden_t(koord3d(k, 0), slope_t::north);
					w->square(k)->kartenboden_setzen(gr);
					break;
				}
				case overhead_line:
					gr = ground(k);
					break;
			}
			// The way belongs to company 0 in every variant; only the owner of the structure
			// changes.
			weg_t *way = build(gr, c.way_type, ribi_t::northsouth, way_owner);
			const std::vector<sint64> with_way = maintenance();
			ASSERT_NE(with_way, nothing);

			obj_t *obj = nullptr;
			switch(c.kind) {
				case bridge_deck:
				case bridge_end: {
					const bridge_desc_t *b = wt == road_wt ? road_bridge : rail_bridge;
					obj = new bruecke_t(gr->get_pos(), owner, b, bridge_desc_t::NS_Segment);
					gr->obj_add(obj);
					obj->finish_rd();
					// The bridge's limit replaces that of the way and is not just a cap: the tram
					// track allows 60 by itself but 90 on the rail bridge.
					EXPECT_EQ(way->get_max_speed(), b->get_topspeed());
					// The way passes to the bridge's owner, which is null in the unowned variant.
					EXPECT_EQ(way->get_owner(), owner);
					break;
				}
				case tunnel_mouth: {
					const tunnel_desc_t *t = wt == road_wt ? road_tunnel : rail_tunnel;
					obj = new tunnel_t(gr->get_pos(), owner, t);
					gr->obj_add(obj);
					obj->finish_rd();
					// For an unowned portal the test expects nothing about the speed at this
					// point.
					if(owner) {
						EXPECT_EQ(way->get_max_speed(), t->get_topspeed());
					}
					break;
				}
				case overhead_line:
					// This call creates the object itself, so the pointer has to be fetched from
					// the ground afterwards.
					wayobj_t::extend_wayobj(gr->get_pos(), owner, ribi_t::northsouth,
						c.way_type == tram ? tram_line : rail_line, false);
					obj = gr->get_wayobj(wt);
					ASSERT_NE(obj, nullptr);
					break;
			}
			// Without this check a structure that books nothing at all would pass the comparison
			// after its removal.
			if(who == same_owner) {
				EXPECT_NE(maintenance(), with_way);
			}

			remove(gr, obj, owner);
			// The way is back at its own limit, for example 60 again for the tram track that had
			// 90 on the bridge. The object is deleted by now, so only the way may be used.
			EXPECT_EQ(way->get_max_speed(), c.way_type->get_topspeed());
			if(who == same_owner) {
				EXPECT_EQ(maintenance(), with_way);
			}
			// Taking the way away too has to bring all accounts back to the baseline, also where
			// the way had changed hands under a bridge.
			gr->weg_entfernen(wt, false);
			EXPECT_EQ(maintenance(), nothing);
		}
	}
}

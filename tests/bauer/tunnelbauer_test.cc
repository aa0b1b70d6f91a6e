#include "bauer/tunnelbauer.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "descriptor/tunnel_desc.h"
#include "pakwriter/way_nodes.h"
#include "support/tempdir.h"
#include "support/way_paks.h"
#include "utils/log.h"

namespace {

class TunnelRegistry : public ::testing::Test
{
protected:
	temp_dir_t dir;

	struct tunnel_t
	{
		const char *name;
		uint8 waytype;
		uint32 speed;
		uint32 maintenance;
		uint16 intro = 1900 * 12;
		uint16 retire = 2999 * 12;
	};

	void read(std::vector<tunnel_t> tunnels)
	{
		std::vector<pak_node_t> nodes;
		for(const tunnel_t &t : tunnels) {
			pak_tunnel_t tunnel;
			tunnel.name = t.name;
			tunnel.fields.waytype = t.waytype;
			tunnel.fields.topspeed = t.speed;
			tunnel.fields.maintenance = t.maintenance;
			tunnel.fields.intro_date = t.intro;
			tunnel.fields.retire_date = t.retire;
			tunnel.cursor_images = cursor_images();
			nodes.push_back(pak_tunnel_node(tunnel));
		}
		read_nodes(dir, std::move(nodes));
	}

	static const char *name_of(const tunnel_desc_t *desc) { return desc ? desc->get_name() : "(none)"; }
};

} // namespace


TEST_F(TunnelRegistry, TheCheapestToKeepOfTheFastEnoughTunnelsIsChosenElseTheFastest)
{
	read({
		{ "tunnel 100", road_wt, 100, 500 },
		{ "tunnel 120", road_wt, 120, 700 },
		{ "old rail tunnel", track_wt, 200, 100, 1900 * 12, 1950 * 12 },
	});
	const struct { waytype_t wt; sint32 speed; uint16 month; const char *found; } cases[] = {
		{ road_wt, 90, 0, "tunnel 100" },
		{ road_wt, 110, 0, "tunnel 120" },
		{ road_wt, 200, 0, "tunnel 120" },
		{ water_wt, 10, 0, "(none)" },
		{ track_wt, 10, 1949 * 12, "old rail tunnel" },
		{ track_wt, 10, 1950 * 12, "(none)" },
		{ track_wt, 10, 0, "old rail tunnel" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(std::to_string(c.speed) + " " + std::to_string(c.month));
		EXPECT_STREQ(name_of(tunnel_builder_t::get_tunnel_desc(c.wt, c.speed, c.month)), c.found);
	}
}

TEST_F(TunnelRegistry, ASecondTunnelOfAnExistingNameLeavesOneTunnelOfThatName)
{
	dbg->clear_doubled_text();
	read({ { "twice tunnel", road_wt, 100, 500 } });
	read({ { "twice tunnel", road_wt, 150, 800 } });
	const tunnel_desc_t *desc = tunnel_builder_t::get_desc("twice tunnel");
	ASSERT_NE(desc, nullptr);
	EXPECT_EQ(desc->get_topspeed(), 150);
	EXPECT_STREQ(name_of(tunnel_builder_t::get_tunnel_desc(road_wt, 10, 0)), "twice tunnel");
	EXPECT_EQ(std::string(dbg->get_doubled_text()), "Object tunnel::twice tunnel is overlaid!<br>");
	dbg->clear_doubled_text();
	EXPECT_EQ(tunnel_builder_t::get_desc(nullptr), nullptr);
}

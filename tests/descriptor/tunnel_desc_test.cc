/*
 * Checks which images a tunnel shows and which way it is linked to. Tunnels and ways are written
 * as pak nodes, read back and fetched by name from their builders. The image lists carry distinct
 * marks, so a returned image reveals the list it was taken from. Links to ways are given by name
 * and need finish_loading() before they can be followed, and the linked way also decides how the
 * tunnel is booked.
 */
#include "descriptor/tunnel_desc.h"

#include <string>

#include <gtest/gtest.h>

#include "bauer/tunnelbauer.h"
#include "bauer/wegbauer.h"
#include "descriptor/reader/obj_reader.h"
#include "kelskin.h"
#include "pakwriter/way_nodes.h"
#include "support/goods_fixture.h"
#include "support/grounds_fixture.h"
#include "support/required_objects.h"
#include "support/skins_fixture.h"
#include "support/tempdir.h"
#include "support/way_paks.h"

namespace {

class TunnelDesc : public ::testing::Test
{
protected:
	temp_dir_t dir;

	void SetUp() override
	{
		// Resolving the tunnels' ways completes the loading.
		load_required_objects();
	}

	// The list bases tell side and season apart: image 2 of the snow front list carries mark 602.
	// A null way leaves has_way at 0 and the way name empty.
	static pak_tunnel_t marked_tunnel(const char *name, bool snow, const char *way)
	{
		pak_tunnel_t tunnel;
		tunnel.name = name;
		tunnel.fields.number_of_seasons = snow ? 1 : 0;
		tunnel.fields.has_way = way ? 1 : 0;
		tunnel.way_name = way ? way : "";
		tunnel.back = marked_images(200, 4);
		tunnel.front = marked_images(300, 4);
		tunnel.snow_back = marked_images(500, 4);
		tunnel.snow_front = marked_images(600, 4);
		tunnel.cursor_images = cursor_images();
		return tunnel;
	}

	static pak_node_t way(const char *name, uint8 waytype, uint8 styp)
	{
		pak_way_t w;
		w.name = name;
		w.fields.waytype = waytype;
		w.fields.styp = styp;
		return pak_way_node(w);
	}
};

} // namespace


TEST_F(TunnelDesc, PortalImagesComeFromTheListsOfTheirSideAndSeason)
{
	read_nodes(dir, { pak_tunnel_node(marked_tunnel("snowy tunnel", true, nullptr)), pak_tunnel_node(marked_tunnel("green tunnel", false, nullptr)) });
	const tunnel_desc_t *snowy = tunnel_builder_t::get_desc("snowy tunnel");
	const tunnel_desc_t *green = tunnel_builder_t::get_desc("green tunnel");
	ASSERT_NE(snowy, nullptr);
	ASSERT_NE(green, nullptr);
	// Index 2 is read from each list, so the back list gives 200 + 2 = 202. The green tunnel has
	// no snow season and returns its summer images for snow too.
	const struct { bool front, snow; int snowy, green; } cases[] = {
		{ false, false, 202, 202 },
		{ true, false, 302, 302 },
		{ false, true, 502, 202 },
		{ true, true, 602, 302 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.snowy);
		ASSERT_NE(snowy->get_portal_images(c.front, c.snow), nullptr);
		ASSERT_NE(green->get_portal_images(c.front, c.snow), nullptr);
		EXPECT_EQ(image_mark(snowy->get_portal_images(c.front, c.snow)->get_image_id(2)), c.snowy);
		EXPECT_EQ(image_mark(green->get_portal_images(c.front, c.snow)->get_image_id(2)), c.green);
	}
	ASSERT_NE(snowy->get_cursor(), nullptr);
	EXPECT_EQ(image_mark(snowy->get_cursor()->get_image_id(1)), 0x7002);
}

TEST_F(TunnelDesc, ATunnelWithItsOwnTramTrackIsBookedAsTram)
{
	read_nodes(dir, {
		pak_tunnel_node(marked_tunnel("tram tunnel", true, "tunnel tram track")),
		pak_tunnel_node(marked_tunnel("rail tunnel", false, "tunnel rail")),
		pak_tunnel_node(marked_tunnel("plain tunnel", false, nullptr)),
		// Referenced ways may come later, even in another file.
		way("tunnel tram track", tram_wt, 0),
	});
	read_nodes(dir, { way("tunnel rail", track_wt, 0) });
	// The way names are resolved after both reads, so a tunnel may be read before the way it
	// refers to.
	ASSERT_TRUE(obj_reader_t::finish_loading());

	// Of these ways just the tram track changes the booking: the tunnel with plain rail is still
	// booked as road, like the one without a way.
	const struct { const char *name; const char *way; waytype_t finance; } cases[] = {
		{ "tram tunnel", "tunnel tram track", tram_wt },
		{ "rail tunnel", "tunnel rail", road_wt },
		{ "plain tunnel", nullptr, road_wt },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const tunnel_desc_t *tunnel = tunnel_builder_t::get_desc(c.name);
		ASSERT_NE(tunnel, nullptr);
		EXPECT_EQ(tunnel->get_waytype(), road_wt);
		EXPECT_EQ(tunnel->get_finance_waytype(), c.finance);
		if(c.way) {
			ASSERT_NE(tunnel->get_way_desc(), nullptr);
			EXPECT_EQ(tunnel->get_way_desc(), way_builder_t::get_desc(c.way));
		}
		else {
			EXPECT_EQ(tunnel->get_way_desc(), nullptr);
		}
	}
}

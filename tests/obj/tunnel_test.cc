/*
 * Checks which images a tunnel portal picks and how a saved mouth without a portal is completed on
 * loading. The fixture registers two tunnels that share their image marks and differ in the
 * broad_portals field, so a mark tells which list and which index a portal chose. The helper
 * mouth() puts a tunnel ground and its portal on a square, and the image tests then call
 * calc_image() before they read the results. Neighbouring mouths have to stand before that call,
 * because the broad type depends on them.
 */
#include "obj/tunnel.h"

#include <gtest/gtest.h>

#include "boden/tunnelboden.h"
#include "obj/way_structures_fixture.h"
#include "support/log_capture.h"
#include "support/savegame_file.h"

namespace {

class TunnelPortal : public way_structure_test_t
{
protected:
	const tunnel_desc_t *broad = nullptr, *narrow = nullptr;

	void SetUp() override
	{
		way_structure_test_t::SetUp();
		pak_tunnel_t t;
		t.name = "broad tunnel";
		t.fields.broad_portals = 1;
		t.back = marked_images(1200, 16);
		t.front = marked_images(1300, 16);
		t.cursor_images = cursor_images();
		broad = add_tunnel(t);
		// Only the name and the flag change here. The images set above stay in t, so both tunnels
		// carry the marks 1200 and up for the back and 1300 and up for the front.
		t.name = "narrow tunnel";
		t.fields.broad_portals = 0;
		narrow = add_tunnel(t);
	}

	// A tunnel mouth on the surface of a square with its portal object.
	tunnel_t *mouth(koord k, slope_t::type slope, const tunnel_desc_t *desc)
	{
		w->set_land(k, 0, slope);
		tunnelboden_t *gr = new tunnelboden_t(koord3d(k, 0), slope);
		// The tunnel ground becomes the square's surface ground here, so the portal below has to
		// go onto gr and not onto the ground that set_land() shaped.
		w->square(k)->kartenboden_setzen(gr);
		tunnel_t *portal = new tunnel_t(gr->get_pos(), nullptr, desc);
		gr->obj_add(portal);
		return portal;
	}
};

} // namespace


// Three portals of one tunnel side by side along the hill form one broad
// portal: the middle one continues on both sides.
TEST_F(TunnelPortal, PortalsSideBySideJoinIntoABroadPortal)
{
	// A north slope's portal continues to the east (bit 0) and west (bit 1).
	tunnel_t *west = mouth(koord(2, 3), slope_t::north, broad);
	// West was placed before this neighbour existed and is not recalculated by the test itself, so
	// its broad type 1 below has to come from an update that a later portal set off.
	tunnel_t *middle = mouth(koord(3, 3), slope_t::north, broad);
	tunnel_t *east = mouth(koord(4, 3), slope_t::north, broad);
	// Another tunnel and another slope next to the row do not join it.
	tunnel_t *other = mouth(koord(5, 3), slope_t::north, narrow);
	tunnel_t *lower = mouth(koord(1, 3), slope_t::south, broad);

	middle->calc_image();
	// The two bits add up: 1 + 2 = 3 for the middle, while each end keeps only the bit that points
	// to the middle.
	EXPECT_EQ(middle->get_broad_type(), 3);
	EXPECT_EQ(west->get_broad_type(), 1);
	EXPECT_EQ(east->get_broad_type(), 2);
	// North slopes use column 0 of each group of four.
	EXPECT_EQ(image_mark(middle->get_image()), 1200 + 4 * 3);
	// An image's index is 4 * broad type + column, so the middle shows 12, the west end 4 and the
	// east end 8.
	EXPECT_EQ(image_mark(middle->get_front_image()), 1300 + 4 * 3);
	EXPECT_EQ(image_mark(west->get_image()), 1200 + 4 * 1);
	EXPECT_EQ(image_mark(east->get_image()), 1200 + 4 * 2);

	other->calc_image();
	lower->calc_image();
	EXPECT_EQ(other->get_broad_type(), 0);
	EXPECT_EQ(lower->get_broad_type(), 0);
	EXPECT_EQ(image_mark(lower->get_image()), 1200 + 1);
}


TEST_F(TunnelPortal, ColumnsFollowTheSlopeAndOtherSlopesDrawNothing)
{
	// The double slopes 72 and 56 share the columns of the single north and west slopes. A back
	// value of -1 means that no image is drawn.
	const struct { slope_t::type slope; int back; } cases[] = {
		{ slope_t::north, 1200 }, { slope_t::south, 1201 }, { slope_t::east, 1202 }, { slope_t::west, 1203 },
		{ 72, 1200 }, { 56, 1203 }, { slope_t::flat, -1 }, { slope_t::northeast, -1 },
	};
	int n = 0;
	for(const auto &c : cases) {
		SCOPED_TRACE((int)c.slope);
		// The sixth case, n = 5, goes to (2,3). The free squares between the cases keep mouths
		// from becoming neighbours.
		tunnel_t *portal = mouth(koord((sint16)(n % 4 * 2), (sint16)(n / 4 * 3)), c.slope, narrow);
		n++;
		portal->calc_image();
		EXPECT_EQ(image_mark(portal->get_image()), c.back);
		EXPECT_EQ(image_mark(portal->get_front_image()), c.back < 0 ? -1 : c.back + 100);
	}
}


TEST_F(TunnelPortal, AFlatOrIrregularMouthOfABroadTunnelIsLoggedAndDrawnNarrow)
{
	// The capture starts before the mouth is placed, so a message logged while placing it is
	// caught as well.
	log_capture_t log;
	tunnel_t *portal = mouth(koord(3, 3), slope_t::flat, broad);
	portal->calc_image();
	EXPECT_EQ(portal->get_broad_type(), 0);
	EXPECT_EQ(portal->get_image(), NO_IMAGE);
	EXPECT_TRUE(log.contains("tunnel_t::calc_image()")) << log.text();
}


TEST_F(TunnelPortal, InsideTheHillThereIsNoPortal)
{
	// This ground is added at height -2, below the surface, instead of replacing the square's
	// surface ground as mouth() does.
	grund_t *gr = w->add_ground(new tunnelboden_t(koord3d(3, 3, -2), slope_t::flat));
	tunnel_t *portal = new tunnel_t(gr->get_pos(), nullptr, narrow);
	gr->obj_add(portal);
	portal->calc_image();
	EXPECT_EQ(portal->get_image(), NO_IMAGE);
	EXPECT_EQ(portal->get_front_image(), NO_IMAGE);
}


TEST_F(TunnelPortal, AMouthSavedWithoutItsPortalGetsOneForItsWay)
{
	const way_desc_t *rail = add_type("rail", track_wt, 120);
	const tunnel_desc_t *rail_tunnel = add_tunnel("rail tunnel", track_wt, 500);
	player_t *p = company(0);
	// A null desc means that the expected type is looked up in the check below. The first log text
	// contains the target position, so it has to agree with the square in "to".
	const struct { const char *what; bool with_way; const tunnel_desc_t *desc; uint8 owner; const char *log; koord from, to; } cases[] = {
		{ "with a way", true, rail_tunnel, 0, "added tunnel to pos (4,4,0)", koord(1, 1), koord(4, 4) },
		{ "without a way", false, nullptr, PLAYER_UNOWNED, "Loading without a way at", koord(1, 6), koord(6, 6) },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		w->set_land(c.from, 0, slope_t::north);
		tunnelboden_t *gr = new tunnelboden_t(koord3d(c.from, 0), slope_t::north);
		// No portal is put on this ground, so the saved record holds a mouth with at most a way.
		w->square(c.from)->kartenboden_setzen(gr);
		if(c.with_way) {
			build(gr, rail, ribi_t::northsouth, p);
		}
		log_capture_t log;
		tunnelboden_t *back = nullptr;
		ASSERT_TRUE(write_then_read(dir.path() + "/mouth.sve", loadsave_t::binary, "0.120.7",
			[&](loadsave_t &f) { gr->rdwr(&f); },
			[&](loadsave_t &f) {
				// The record is read to another square than it was written from, so the portal
				// found afterwards belongs to the loaded ground.
				back = new tunnelboden_t(&f, c.to);
				w->square(c.to)->kartenboden_setzen(back);
			}));
		const tunnel_t *portal = dynamic_cast<const tunnel_t *>(back->suche_obj(obj_t::tunnel));
		ASSERT_NE(portal, nullptr);
		// Without a way the road tunnel that suits best is taken.
		EXPECT_EQ(portal->get_desc(), c.desc ? c.desc : tunnel_builder_t::get_tunnel_desc(road_wt, 450, 0));
		// The added portal takes the owner of the way, company 0, and stays unowned where there is
		// no way.
		EXPECT_EQ(portal->get_owner_nr(), c.owner);
		EXPECT_TRUE(log.contains(c.log)) << log.text();
	}
}

// The bridge and tunnel tools on a map with a valley and a hill: single
// clicks, drags, refusals, dates and the custom data of network commands.

#include "keltool_bridge.h"

#include <gtest/gtest.h>

#include "bauer/wegbauer.h"
#include "boden/boden.h"
#include "dataobj/settings.h"
#include "kelplan.h"
#include "boden/wege/strasse.h"
#include "kelworld.h"
#include "network/memory_rw.h"
#include "obj/way_structures_fixture.h"
#include "support/fake_window_services.h"
#include "support/tool_selections.h"

namespace {

// Outlives the single test, since record_tooltip is a plain function without access to the
// fixture; SetUp empties it so that no text of an earlier test remains.
std::string last_tooltip;

void record_tooltip(const char *text) { last_tooltip = text ? text : ""; }

// The preview markers made countable.
template<class T> class probe_t : public T
{
public:
	uint32 preview_count() const { return this->preview_markers.get_count(); }
};

// A 16 x 8 map at height 1: a valley at height 0 in the columns 3 to 6,
// and a hill in the columns 10 to 14 (its west side in column 10 rises
// east, its top 11 to 13 lies at 2, its east side in column 14 rises west).
class BridgeTunnelTool : public way_structure_test_t
{
protected:
	const way_desc_t *road = nullptr;
	const bridge_desc_t *bridge = nullptr;
	const tunnel_desc_t *tunnel = nullptr;
	fake_window_services_t windows;

	void SetUp() override
	{
		way_structure_test_t::SetUp();
		// The base class's world is destroyed before the new one is made; a plain assignment would
		// build the second while the first still exists.
		w.reset();
		test_world_t::options_t o;
		o.textures = false;
		o.height = 1;
		w = std::make_unique<test_world_t>(16, 8, o);
		// The profile is the same in all eight rows, so a test can use several rows for separate
		// attempts, as the tunnel test does with rows 4 and 2.
		for(sint16 y = 0; y < 8; y++) {
			for(sint16 x = 3; x <= 6; x++) {
				w->set_land(koord(x, y), 0);
			}
			w->set_land(koord(10, y), 1, slope_t::east);
			for(sint16 x = 11; x <= 13; x++) {
				w->set_land(koord(x, y), 2);
			}
			w->set_land(koord(14, y), 1, slope_t::west);
		}
		road = add_type("valley road", road_wt, 80);
		way_builder_t::successfully_loaded();
		bridge = add_bridge("valley bridge", road_wt, 100, 300);
		tunnel = add_tunnel("hill tunnel", road_wt, 70);
		windows.on_show_static_tooltip = record_tooltip;
		last_tooltip.clear();
	}

	// Counts the grounds stacked on one square: 1 is the bare surface, 2 a surface with a bridge
	// deck above or a tunnel below it.
	uint8 grounds(sint16 x, sint16 y = 4) { return world().access(koord(x, y))->get_boden_count(); }

	player_t *player() { return company(0); }
	// Gives the surface position, so at(12) lies on the hilltop at height 2; a tile inside the
	// hill is written out as koord3d(12, 4, 1).
	koord3d at(sint16 x, sint16 y = 4) { return ground(koord(x, y))->get_pos(); }

	// The keys hold for this one click: the flags go back to plain local afterwards, so ctrl does
	// not carry over into the next click or move.
	const char *click(tool_t &tool, player_t *who, koord3d pos, uint8 keys = 0)
	{
		tool.flags = (uint8)(keys | TOOL_FLAG_LOCAL);
		const char *result = tool.work(who, pos);
		tool.flags = TOOL_FLAG_LOCAL;
		return result;
	}

	tool_build_bridge_t *bridge_tool() { return static_cast<tool_build_bridge_t *>(bridge->get_builder()); }
	tool_build_tunnel_t *tunnel_tool() { return static_cast<tool_build_tunnel_t *>(tunnel->get_builder()); }
};

} // namespace


TEST_F(BridgeTunnelTool, ASingleClickOnADeadEndBuildsTheBridge)
{
	// The way at column 2 connects only to the west, so the bridge must leave east; the road at
	// column 7 continues east and receives it. The decks span columns 3 to 6 at height 1, one
	// above the valley floor.
	build(koord(2, 4), road, ribi_t::west, player());
	build(koord(7, 4), road, ribi_t::east, player());
	tool_build_bridge_t &tool = *bridge_tool();
	ASSERT_TRUE(tool.init(player()));
	EXPECT_EQ(click(tool, player(), at(2)), nullptr);
	EXPECT_TRUE(tool.is_first_click()) << "a dead end builds at once";
	for(sint16 x = 3; x <= 6; x++) {
		const grund_t *deck = world().lookup(koord3d(x, 4, 1));
		ASSERT_NE(deck, nullptr) << x;
		EXPECT_TRUE(deck->ist_bruecke()) << x;
	}
}


TEST_F(BridgeTunnelTool, FlatLandStartsADragInTheDirectionsItAllows)
{
	tool_build_bridge_t &tool = *bridge_tool();
	ASSERT_TRUE(tool.init(player()));
	EXPECT_EQ(click(tool, player(), at(2)), nullptr);
	EXPECT_FALSE(tool.is_first_click()) << "flat land without way only starts a drag";
	EXPECT_EQ(tool.allowed_dirs, ribi_t::all);
	// Not straight across the valley: nothing.
	EXPECT_EQ(click(tool, player(), at(7, 5)), std::string(""));
	EXPECT_EQ(world().lookup(koord3d(4, 4, 1)), nullptr);

	// A dead end pointing west allows only the east.
	build(koord(2, 2), road, ribi_t::west, player());
	ASSERT_TRUE(tool.init(player()));
	// Ctrl keeps a dead end from being built on at once, so the click only sets the start and the
	// directions.
	tool.flags = TOOL_FLAG_LOCAL | TOOL_FLAG_CTRL;
	EXPECT_EQ(tool.work(player(), at(2, 2)), nullptr);
	EXPECT_EQ(tool.allowed_dirs, ribi_t::east);
	tool.flags = TOOL_FLAG_LOCAL;
	// Westwards is not allowed, eastwards the far bank is the end.
	EXPECT_EQ(click(tool, player(), at(0, 2)), std::string(""));
	EXPECT_FALSE(ground(koord(2, 2))->ist_bruecke());
}


TEST_F(BridgeTunnelTool, TheSecondClickJudgesTheStartAgain)
{
	build(koord(2, 4), road, ribi_t::west, player());
	tool_build_bridge_t &tool = *bridge_tool();
	ASSERT_TRUE(tool.init(player()));
	tool.flags = TOOL_FLAG_LOCAL | TOOL_FLAG_CTRL;
	ASSERT_EQ(tool.work(player(), at(2)), nullptr);
	ASSERT_FALSE(tool.is_first_click());
	// Meanwhile another company's road reaches the start from the east.
	ground(koord(2, 4))->weg_erweitern(road_wt, ribi_t::east);
	// Column 7 is straight across and would end the bridge, but the start now connects west and
	// east. The result must be non-null, and no deck may stand at (4, 4, 1).
	EXPECT_NE(click(tool, player(), at(7)), nullptr);
	EXPECT_EQ(world().lookup(koord3d(4, 4, 1)), nullptr) << "a bridge was built from a tile no longer a dead end";
}


TEST_F(BridgeTunnelTool, TheTunnelToolDigsThroughOrBuildsAPortalWithCtrl)
{
	tool_build_tunnel_t &tool = *tunnel_tool();
	ASSERT_TRUE(tool.init(player()));
	// Column 10 is the slope that rises east, where a tunnel can start. With ctrl the hill square
	// behind it keeps its single ground.
	EXPECT_EQ(click(tool, player(), at(10), TOOL_FLAG_CTRL), nullptr);
	EXPECT_TRUE(ground(koord(10, 4))->ist_tunnel());
	EXPECT_EQ(world().access(koord(11, 4))->get_boden_count(), 1) << "with ctrl only the portal";

	ASSERT_TRUE(tool.init(player()));
	// Row 2 is untouched by the portal in row 4. The tunnel runs at the slope's height 1 under the
	// top at 2, through columns 11 to 13, and comes out on the opposite slope in column 14.
	EXPECT_EQ(click(tool, player(), at(10, 2)), nullptr);
	EXPECT_TRUE(ground(koord(14, 2))->ist_tunnel());
	for(sint16 x = 11; x <= 13; x++) {
		EXPECT_NE(world().lookup(koord3d(x, 2, 1)), nullptr) << x;
	}
	// Dragging from the portal into the hill lays the tunnel underground.
	ASSERT_TRUE(tool.init(player()));
	EXPECT_EQ(click(tool, player(), at(10)), nullptr);
	EXPECT_FALSE(tool.is_first_click());
	EXPECT_EQ(click(tool, player(), koord3d(12, 4, 1)), nullptr);
	for(sint16 x = 11; x <= 12; x++) {
		const grund_t *gr = world().lookup(koord3d(x, 4, 1));
		ASSERT_NE(gr, nullptr) << x;
		EXPECT_TRUE(gr->ist_tunnel());
		ASSERT_NE(gr->get_weg(road_wt), nullptr);
	}
	// The portal's own way must gain the direction into the hill, or the new tunnel tiles would
	// not be joined to it.
	EXPECT_NE(ground(koord(10, 4))->get_weg(road_wt)->get_ribi_unmasked() & ribi_t::east, 0);
}


TEST_F(BridgeTunnelTool, RefusalsOfTheTunnelTool)
{
	tool_build_tunnel_t &tool = *tunnel_tool();
	// The slope would suit a tunnel, so the other company's road is the sole reason for the
	// refusal.
	build(koord(10, 3), road, ribi_t::west, company(2));
	ASSERT_TRUE(tool.init(player()));
	EXPECT_STREQ(click(tool, player(), at(10, 3)), "Das Feld gehoert\neinem anderen Spieler\n");
	EXPECT_FALSE(ground(koord(10, 3))->ist_tunnel());
	ASSERT_TRUE(tool.init(player()));
	EXPECT_STREQ(click(tool, player(), at(2)), "Tunnel muss an\neinfachem\nHang beginnen!\n");
}


TEST_F(BridgeTunnelTool, RetiredTypesAreLeftToThePublicService)
{
	pak_bridge_t old;
	old.name = "old bridge";
	old.fields.waytype = road_wt;
	// Dates count months from year 0: retirement is at 1920 * 12 = 23040, and the game starts at
	// 1950 * 12 = 23400, long after it.
	old.fields.intro_date = 1900 * 12;
	old.fields.retire_date = 1920 * 12;
	old.back = marked_images(1000, 24);
	old.cursor_images = cursor_images();
	const bridge_desc_t *retired = add_bridge(old);
	world().get_settings().set_use_timeline(1);
	world().get_settings().set_starting_year(1950);
	// The clock is reset after the starting year is set, so that the current date follows it.
	world().reset_clock();
	tool_t *tool = retired->get_builder();
	EXPECT_FALSE(tool->init(player()));
	EXPECT_TRUE(tool->init(world().get_public_player()));
}


TEST_F(BridgeTunnelTool, CustomDataCarriesDirectionsAndRoadOptions)
{
	uint8 buffer[64];
	tool_build_bridge_t sent;
	sent.allowed_dirs = ribi_t::east;
	sent.overtaking_mode = oneway_mode;
	sent.street_flags = 3;
	memory_rw_t out(buffer, sizeof(buffer), true);
	sent.rdwr_custom_data(&out);
	tool_build_bridge_t received;
	// The reader gets only the bytes that were written, and must end exactly where the writer did.
	// A field read but not written, or the reverse, shifts the two indices apart.
	memory_rw_t in(buffer, out.get_current_index(), false);
	received.rdwr_custom_data(&in);
	EXPECT_EQ(received.allowed_dirs, ribi_t::east);
	EXPECT_EQ(received.overtaking_mode, oneway_mode);
	EXPECT_EQ(received.street_flags, 3);
	EXPECT_EQ(in.get_current_index(), out.get_current_index());

	tool_build_tunnel_t sent_tunnel;
	sent_tunnel.overtaking_mode = halt_mode;
	sent_tunnel.street_flags = 2;
	memory_rw_t out2(buffer, sizeof(buffer), true);
	sent_tunnel.rdwr_custom_data(&out2);
	tool_build_tunnel_t received_tunnel;
	memory_rw_t in2(buffer, out2.get_current_index(), false);
	received_tunnel.rdwr_custom_data(&in2);
	EXPECT_EQ(received_tunnel.overtaking_mode, halt_mode);
	EXPECT_EQ(received_tunnel.street_flags, 2);
	// The bridge adds one byte for its directions.
	EXPECT_EQ(out.get_current_index(), out2.get_current_index() + 1);
	EXPECT_TRUE(received.is_custom_data_valid());
	EXPECT_TRUE(received_tunnel.is_custom_data_valid());

	// A mode or option bit no road has: the command is refused.
	const struct { sint32 mode; uint8 flags; } bad[] = { { inverted_mode + 1, 0 }, { halt_mode - 1, 0 }, { twoway_mode, 8 } };
	for(const auto &b : bad) {
		SCOPED_TRACE(b.mode);
		// The directions stay valid throughout, so each refusal comes from the mode or the flags:
		// one past either end of the modes, or the bit 8, while 3 and 2 passed above.
		sent.overtaking_mode = sent_tunnel.overtaking_mode = b.mode;
		sent.street_flags = sent_tunnel.street_flags = b.flags;
		memory_rw_t out3(buffer, sizeof(buffer), true);
		sent.rdwr_custom_data(&out3);
		memory_rw_t in3(buffer, out3.get_current_index(), false);
		// The receivers are reused: the first round must turn their valid state from above into a
		// refused one.
		received.rdwr_custom_data(&in3);
		EXPECT_FALSE(received.is_custom_data_valid());
		memory_rw_t out4(buffer, sizeof(buffer), true);
		sent_tunnel.rdwr_custom_data(&out4);
		memory_rw_t in4(buffer, out4.get_current_index(), false);
		received_tunnel.rdwr_custom_data(&in4);
		EXPECT_FALSE(received_tunnel.is_custom_data_valid());
	}
}


TEST_F(BridgeTunnelTool, DragsPreviewTheBridgeAndTheTunnelWithTheirEstimate)
{
	build(koord(2, 4), road, ribi_t::west, player());
	probe_t<tool_build_bridge_t> bridge_drag;
	bridge_drag.default_param = "valley bridge";
	ASSERT_TRUE(bridge_drag.init(player()));
	ASSERT_EQ(click(bridge_drag, player(), at(2), TOOL_FLAG_CTRL), nullptr);
	bridge_drag.flags = TOOL_FLAG_LOCAL;
	bridge_drag.move(player(), 1, at(7));
	// The start, four deck tiles on temporary decks; the far bank gets a way.
	EXPECT_EQ(bridge_drag.preview_count(), 5u);
	for(sint16 x = 3; x <= 6; x++) {
		EXPECT_EQ(grounds(x), 2) << x;
	}
	// last_tooltip was emptied in SetUp, so this also fails when move() shows no tooltip at all.
	EXPECT_NE(last_tooltip.find("5"), std::string::npos) << last_tooltip;
	EXPECT_EQ(click(bridge_drag, player(), at(7)), nullptr);
	EXPECT_EQ(bridge_drag.preview_count(), 0u);
	for(sint16 x = 3; x <= 6; x++) {
		const grund_t *deck = world().lookup(koord3d(x, 4, 1));
		ASSERT_NE(deck, nullptr) << x;
		EXPECT_TRUE(deck->ist_bruecke()) << x;
		// The real deck takes the place of the temporary one and must not inherit its preview
		// marker.
		EXPECT_EQ(deck->suche_obj(obj_t::zeiger), nullptr) << x;
	}

	probe_t<tool_build_tunnel_t> tunnel_drag;
	tunnel_drag.default_param = "hill tunnel";
	ASSERT_TRUE(tunnel_drag.init(player()));
	// The portal has to stand first: on it a plain click starts a drag, while on a bare slope it
	// would dig through at once.
	ASSERT_EQ(click(tunnel_drag, player(), at(10), TOOL_FLAG_CTRL), nullptr);
	ASSERT_TRUE(tunnel_drag.init(player()));
	ASSERT_EQ(click(tunnel_drag, player(), at(10)), nullptr);
	tunnel_drag.flags = TOOL_FLAG_LOCAL;
	tunnel_drag.move(player(), 1, koord3d(13, 4, 1));
	// The portal in column 10 and the tunnel tiles in 11, 12 and 13.
	EXPECT_EQ(tunnel_drag.preview_count(), 4u);
	EXPECT_EQ(grounds(12), 2) << "a temporary tunnel ground for the marker";
	EXPECT_NE(last_tooltip.find("4"), std::string::npos) << last_tooltip;
	// Moving back to the start takes the preview away with its grounds.
	tunnel_drag.move(player(), 1, at(10));
	EXPECT_EQ(tunnel_drag.preview_count(), 0u);
	for(sint16 x = 11; x <= 13; x++) {
		// Only the hilltop surface is left; a temporary ground that stayed would make this 2.
		EXPECT_EQ(grounds(x), 1) << x;
	}
}


// A road bridge or tunnel chosen here with ctrl held opens the road
// configuration; a selection from elsewhere does not, nor does putting the
// tool away.
TEST_F(BridgeTunnelTool, ChosenHereWithCtrlARoadStructureOpensTheRoadConfiguration)
{
	int bridges = 0, tunnels = 0;
	windows.on_open_bridge_road_options = [&](player_t *, tool_build_bridge_t *) { bridges++; };
	windows.on_open_tunnel_road_options = [&](player_t *, tool_build_tunnel_t *) { tunnels++; };
	for(const tool_selection_t &c : tool_selections) {
		SCOPED_TRACE((int)c.flags);
		const int opens = c.here_with_ctrl ? 1 : 0;
		bridges = tunnels = 0;
		tool_build_bridge_t b;
		b.default_param = "valley bridge";
		b.flags = c.flags;
		EXPECT_TRUE(b.init(player()));
		tool_build_tunnel_t t;
		t.default_param = "hill tunnel";
		t.flags = c.flags;
		EXPECT_TRUE(t.init(player()));
		b.flags = t.flags = TOOL_FLAG_LOCAL;
		// exit() runs before the counts are compared, so a window opened on putting the tools away
		// would show up as one too many.
		b.exit(player());
		t.exit(player());
		EXPECT_EQ(bridges, opens);
		EXPECT_EQ(tunnels, opens);
	}
}

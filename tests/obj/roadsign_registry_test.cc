// The build tools of the sign kinds and the toolbars they are offered in.

#include "obj/roadsign.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keltool_roadsign.h"
#include "descriptor/obj_node_info.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "pakwriter/pak_writer.h"
#include "support/pak_loading.h"
#include "support/tempdir.h"
#include "support/toolbar_doubles.h"
#include "support/way_paks.h"

namespace {

class SignTools : public ::testing::Test
{
protected:
	temp_dir_t dir;
	int files = 0;

	void SetUp() override
	{
		roadsign_t::reset();
		clear_pakset_info();
	}
	void TearDown() override
	{
		roadsign_t::reset();
		clear_pakset_info();
	}

	// cursor: 0 none, 1 a cursor without icon, 2 cursor and icon.
	void load(const char *name, uint16 flags, uint8 wt, int cursor = 2)
	{
		pak_roadsign_t s;
		s.name = name;
		s.flags = flags;
		s.waytype = wt;
		if(cursor) {
			s.cursor = pak_skin_node(obj_cursor, name, cursor_images(cursor == 2));
		}
		read_pak_nodes(dir, { pak_roadsign_node(s) }, "signs" + std::to_string(files++) + ".pak");
	}

	static tool_t *builder(const char *name) { return roadsign_t::desc_table.get(name)->get_builder(); }

	// How many general tools build the kind of that name.
	static int tools_for(const char *name)
	{
		int n = 0;
		for(const tool_t *t : tool_t::general_tool) {
			if(t->get_id() == (GENERAL_TOOL | TOOL_BUILD_ROADSIGN) && t->default_param && std::string(t->default_param) == name) {
				n++;
			}
		}
		return n;
	}
};

} // namespace


// A kind with an icon gets a sign tool of its own; one read again under its
// name takes the old tool along.
TEST_F(SignTools, EveryKindWithAnIconGetsItsOwnTool)
{
	load("Block", roadsign_desc_t::SIGN_SIGNAL, track_wt);
	load("NoIcon", roadsign_desc_t::SIGN_SIGNAL, track_wt, 1);
	load("NoCursor", roadsign_desc_t::SIGN_SIGNAL, track_wt, 0);
	tool_t *tool = builder("Block");
	ASSERT_NE(tool, nullptr);
	EXPECT_EQ(tool->get_id(), GENERAL_TOOL | TOOL_BUILD_ROADSIGN);
	EXPECT_STREQ(tool->default_param, "Block");
	EXPECT_NE(tool->get_icon(nullptr), NO_IMAGE);
	EXPECT_EQ(tools_for("Block"), 1);
	EXPECT_EQ(builder("NoIcon"), nullptr);
	EXPECT_EQ(builder("NoCursor"), nullptr);
	EXPECT_EQ(tools_for("NoIcon"), 0);

	load("Block", roadsign_desc_t::SIGN_SIGNAL | roadsign_desc_t::SIGN_PRE_SIGNAL, track_wt);
	EXPECT_EQ(tools_for("Block"), 1) << "the replaced kind's tool is gone";
	ASSERT_NE(builder("Block"), nullptr);
	EXPECT_EQ(builder("Block")->get_id(), GENERAL_TOOL | TOOL_BUILD_ROADSIGN);

	roadsign_t::reset();
	EXPECT_EQ(tools_for("Block"), 0);
}


// The toolbar of a waytype gets the tools of its kinds by kind, choose
// signs last, then by name.
TEST_F(SignTools, TheToolbarOffersTheKindsOfItsWaytype)
{
	load("Pre", roadsign_desc_t::SIGN_SIGNAL | roadsign_desc_t::SIGN_PRE_SIGNAL, track_wt);
	load("Choose", roadsign_desc_t::CHOOSE_SIGN | roadsign_desc_t::SIGN_SIGNAL, track_wt);
	load("B plain", roadsign_desc_t::SIGN_SIGNAL, track_wt);
	load("A plain", roadsign_desc_t::SIGN_SIGNAL, track_wt);
	load("OneWay", roadsign_desc_t::ONE_WAY, track_wt);
	load("Hidden", roadsign_desc_t::SIGN_SIGNAL, track_wt, 1);
	load("Road", roadsign_desc_t::ONE_WAY, road_wt);
	recording_window_t window;
	roadsign_t::fill_menu(&window, track_wt, -1);
	EXPECT_EQ(window.params(), (std::vector<std::string>{ "A plain", "B plain", "OneWay", "Pre", "Choose" }));
	window.reset_tools();
	roadsign_t::fill_menu(&window, road_wt, -1);
	EXPECT_EQ(window.params(), std::vector<std::string>{ "Road" });
	roadsign_t::fill_menu(nullptr, road_wt, -1);
}

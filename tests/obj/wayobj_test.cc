#include "obj/wayobj.h"

#include <string>

#include <gtest/gtest.h>

#include "descriptor/way_obj_desc.h"
#include "pakwriter/way_nodes.h"
#include "support/log_capture.h"
#include "support/tempdir.h"
#include "support/way_paks.h"
#include "utils/log.h"

namespace {

class WayObjRegistry : public ::testing::Test
{
protected:
	temp_dir_t dir;

	void SetUp() override { wayobj_t::reset(); }
	void TearDown() override { wayobj_t::reset(); }

	static pak_node_t line(const char *name, uint8 waytype, uint8 own, uint32 speed, uint16 intro = 1900 * 12, uint16 retire = 2999 * 12)
	{
		pak_way_obj_t obj;
		obj.name = name;
		obj.fields.waytype = waytype;
		obj.fields.own_wtype = own;
		obj.fields.topspeed = speed;
		obj.fields.intro_date = intro;
		obj.fields.retire_date = retire;
		return pak_way_obj_node(obj);
	}
};

} // namespace


TEST_F(WayObjRegistry, TheDefaultOverheadLineIsTheFastestAlongTracks)
{
	read_nodes(dir, {
		line("slow catenary", track_wt, overheadlines_wt, 120),
		line("fast catenary", track_wt, overheadlines_wt, 250),
		line("faster fence", track_wt, 0, 400),
		line("tram catenary", road_wt, overheadlines_wt, 300),
	});
	EXPECT_TRUE(wayobj_t::successfully_loaded());
	ASSERT_NE(wayobj_t::default_oberleitung, nullptr);
	EXPECT_STREQ(wayobj_t::default_oberleitung->get_name(), "fast catenary");
}

TEST_F(WayObjRegistry, WithoutOverheadLinesThereIsNoDefaultAndAnEmptyTableIsAWarning)
{
	log_capture_t log;
	EXPECT_TRUE(wayobj_t::successfully_loaded());
	EXPECT_EQ(wayobj_t::default_oberleitung, nullptr);
	EXPECT_TRUE(log.contains("No obj found - may crash when loading catenary.")) << log.text();

	read_nodes(dir, { line("fence", track_wt, 0, 100) });
	EXPECT_TRUE(wayobj_t::successfully_loaded());
	EXPECT_EQ(wayobj_t::default_oberleitung, nullptr);
}

TEST_F(WayObjRegistry, OverheadLinesAreFoundByWaytypeAndDate)
{
	read_nodes(dir, {
		line("old catenary", track_wt, overheadlines_wt, 100, 1900 * 12, 1950 * 12),
		line("road wires", road_wt, overheadlines_wt, 60),
		line("rail fence", track_wt, 0, 100),
	});
	const struct { waytype_t wt; uint16 month; const char *found; } cases[] = {
		{ track_wt, 0, "old catenary" },
		{ track_wt, 1949 * 12, "old catenary" },
		{ track_wt, 1950 * 12, nullptr },  // retired
		{ road_wt, 1960 * 12, "road wires" },
		{ water_wt, 0, nullptr },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.month);
		const way_obj_desc_t *desc = wayobj_t::get_overhead_line(c.wt, c.month);
		if(c.found) {
			ASSERT_NE(desc, nullptr);
			EXPECT_STREQ(desc->get_name(), c.found);
		}
		else {
			EXPECT_EQ(desc, nullptr);
		}
	}
	EXPECT_EQ(wayobj_t::find_desc("unknown"), nullptr);
	EXPECT_EQ(wayobj_t::find_desc(nullptr), nullptr);
}

TEST_F(WayObjRegistry, ALaterTypeOfTheSameNameReplacesTheEarlier)
{
	dbg->clear_doubled_text();
	log_capture_t log;
	read_nodes(dir, { line("twice catenary", track_wt, overheadlines_wt, 100), line("twice catenary", track_wt, overheadlines_wt, 200) });
	const way_obj_desc_t *desc = wayobj_t::find_desc("twice catenary");
	ASSERT_NE(desc, nullptr);
	EXPECT_EQ(desc->get_topspeed(), 200);
	EXPECT_EQ(std::string(dbg->get_doubled_text()), "Object wayobj::twice catenary is overlaid!<br>");
	EXPECT_EQ(log.count("wayobj_t::register_desc()"), 2);
	dbg->clear_doubled_text();
}

/*
 * Checks how way types are registered, found by name, date, speed and system type, and turned into
 * default types, build tools and monthly news. The first tests register descriptors made in code;
 * the later ones write paks into a temporary directory and read them. The registry, the tool list
 * and the default types are static, so a second read adds to the first unless
 * way_builder_t::reset() is called in between. Dates are months counted as year * 12, and month 0
 * switches the date check off.
 */
#include "bauer/wegbauer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "boden/wege/kanal.h"
#include "boden/wege/maglev.h"
#include "boden/wege/monorail.h"
#include "boden/wege/narrowgauge.h"
#include "boden/wege/runway.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "descriptor/way_desc.h"
#include "kelmesg.h"
#include "keltool.h"
#include "kelworld.h"
#include "pakwriter/way_nodes.h"
#include "support/fatal_pattern.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/way_desc_double.h"
#include "support/way_paks.h"
#include "utils/log.h"

TEST(WayBuilderRegistry, LookupByNameAndMonth)
{
	// Static, because the registry keeps the pointer and hands back this very object, so it must
	// outlive the test.
	static way_desc_double_t road("wegbauer-test-road", 1930 * 12, 1960 * 12);
	ASSERT_TRUE(way_builder_t::register_desc(&road));

	EXPECT_EQ(way_builder_t::get_desc("wegbauer-test-road"), &road);
	EXPECT_EQ(way_builder_t::get_desc("wegbauer-test-no-road"), nullptr);
	EXPECT_EQ(way_builder_t::get_desc(nullptr), nullptr);

	// The introduction month belongs to the range and the retirement month does not: the road is
	// found from 23160 (1930 * 12) up to 23519.
	const struct { uint16 month; bool found; } cases[] = {
		{ 0, true },
		{ 1930 * 12 - 1, false },
		{ 1930 * 12, true },
		{ 1960 * 12 - 1, true },
		{ 1960 * 12, false },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(way_builder_t::get_desc("wegbauer-test-road", c.month) != nullptr, c.found) << c.month;
	}
}

TEST(WayBuilderRegistry, ALaterTypeOfTheSameNameReplacesTheEarlier)
{
	static way_desc_double_t first("wegbauer-test-twice", 1900 * 12, 2000 * 12);
	static way_desc_double_t second("wegbauer-test-twice", 1950 * 12, 2000 * 12);
	// The text gathers reports from earlier registrations, so it is emptied before the first one
	// here, and again at the end to leave nothing for later tests.
	dbg->clear_doubled_text();
	way_builder_t::register_desc(&first);
	EXPECT_EQ(std::string(dbg->get_doubled_text()), "");
	way_builder_t::register_desc(&second);
	EXPECT_EQ(way_builder_t::get_desc("wegbauer-test-twice"), &second);
	EXPECT_EQ(std::string(dbg->get_doubled_text()), "Object way::wegbauer-test-twice is overlaid!<br>");
	dbg->clear_doubled_text();
}


// --- way types read from paks ------------------------------------------------

namespace {

class WayBuilderSearch : public ::testing::Test
{
protected:
	temp_dir_t dir;

	using way_t = test_way_t;
	void read(const std::vector<way_t> &ways) { read_ways(dir, ways); }

	// Turns a null result into a name, so the tables can expect "(none)" like any other answer.
	static const char *name_of(const way_desc_t *desc) { return desc ? desc->get_name() : "(none)"; }
};

} // namespace


TEST_F(WayBuilderSearch, TheFastestWayWithinTheLimitWinsElseTheSlowest)
{
	// Each row gives name, way type, system type and speed. Where more values follow, they are the
	// introduction month, the retirement month and whether there is a build icon.
	read({
		{ "road 30", road_wt, type_flat, 30 },
		{ "road 50", road_wt, type_flat, 50 },
		{ "road 80", road_wt, type_flat, 80 },
		{ "elevated road 60", road_wt, type_elevated, 60 },
		{ "track 120", track_wt, type_flat, 120 },
	});
	// With limit 79 the 80 is too fast and 50 is the best left. With 10 or -1 nothing fits, so the
	// slowest, 30, is taken. With 70 and all system types the elevated 60 beats the flat 50. At
	// 500 the track of 120 stays out, being of another way type.
	const struct { sint32 limit; systemtype_t styp; const char *found; } cases[] = {
		{ 50, type_flat, "road 50" },
		{ 79, type_flat, "road 50" },
		{ 500, type_flat, "road 80" },
		{ 10, type_flat, "road 30" },
		{ -1, type_flat, "road 30" },
		{ 500, type_elevated, "elevated road 60" },
		{ 70, type_all, "elevated road 60" },
		{ 500, type_tram, "(none)" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.limit);
		EXPECT_STREQ(name_of(way_builder_t::weg_search(road_wt, c.limit, 0, c.styp)), c.found);
	}

	// Without this the roads of 30 and 50 would still be found. Now both remaining types exceed
	// the limit of 50, and the slower one is the answer.
	way_builder_t::reset();
	read({ { "road 80", road_wt, type_flat, 80 }, { "road 120", road_wt, type_flat, 120 } });
	EXPECT_STREQ(name_of(way_builder_t::weg_search(road_wt, 50, 0, type_flat)), "road 80");
}

TEST_F(WayBuilderSearch, TramSearchesFindTramTracksWhateverTheSystemType)
{
	read({
		{ "rails", track_wt, type_flat, 100 },
		{ "tram rails", tram_wt, type_flat, 60 },
	});
	// The plain rails also fit the limit and are faster, yet a tram search passes over them,
	// whichever system type is asked for.
	for(systemtype_t styp : { type_flat, type_elevated, type_tram, type_all }) {
		SCOPED_TRACE((int)styp);
		EXPECT_STREQ(name_of(way_builder_t::weg_search(tram_wt, 100, 0, styp)), "tram rails");
	}
	EXPECT_STREQ(name_of(way_builder_t::weg_search(track_wt, 200, 0, type_flat)), "rails");
	EXPECT_STREQ(name_of(way_builder_t::weg_search(track_wt, 200, 0, type_all)), "rails");
}

TEST_F(WayBuilderSearch, WithADateAnAvailableWayBeatsBetterFittingOnes)
{
	read({
		{ "future road", road_wt, type_flat, 50, 1990 * 12, 2999 * 12 },
		{ "old road", road_wt, type_flat, 30, 1900 * 12, 1950 * 12 },
		{ "current road", road_wt, type_flat, 120, 1940 * 12, 2999 * 12 },
	});
	// In 1960 the road of 50 is not yet introduced and the one of 30 is retired, so the 120 is
	// taken although it exceeds the limit.
	EXPECT_STREQ(name_of(way_builder_t::weg_search(road_wt, 50, 1960 * 12, type_flat)), "current road");
	// In 1945 the 30 and the 120 are both available, and the 30 keeps within the limit.
	EXPECT_STREQ(name_of(way_builder_t::weg_search(road_wt, 50, 1945 * 12, type_flat)), "old road");
	EXPECT_STREQ(name_of(way_builder_t::weg_search(road_wt, 50, 0, type_flat)), "future road");
	// Nothing available: the best of the unavailable ones.
	EXPECT_STREQ(name_of(way_builder_t::weg_search(road_wt, 50, 1800 * 12, type_flat)), "future road");

	// One available type is enough: in 1960 that is the current road alone.
	const struct { uint16 month; bool available; } cases[] = {
		{ 0, true }, { 1899 * 12, false }, { 1900 * 12, true }, { 1960 * 12, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.month);
		EXPECT_EQ(way_builder_t::waytype_available(road_wt, c.month), c.available);
	}
	// Without a date the answer is true even for a way type that has no entry; with a date an
	// available type must exist.
	EXPECT_TRUE(way_builder_t::waytype_available(maglev_wt, 0));
	EXPECT_FALSE(way_builder_t::waytype_available(maglev_wt, 1960 * 12));

	// The introduction month decides, 1900 against 1990. A way type without entries gives null.
	EXPECT_STREQ(name_of(way_builder_t::get_earliest_way(road_wt)), "old road");
	EXPECT_STREQ(name_of(way_builder_t::get_latest_way(road_wt)), "future road");
	EXPECT_EQ(way_builder_t::get_earliest_way(water_wt), nullptr);
	EXPECT_EQ(way_builder_t::get_latest_way(water_wt), nullptr);
}

TEST_F(WayBuilderSearch, WaysWithoutABuildIconAreFoundByNameOnly)
{
	read({ { "hidden road", road_wt, type_flat, 50, 1900 * 12, 2999 * 12, false } });
	pak_way_t blank;
	blank.name = "blank icon road";
	// This type does have a cursor list, but the second image, which serves as the icon, is set to
	// -1.
	blank.cursor_images = marked_images({ 0x7001, -1 });
	read_nodes(dir, { pak_way_node(blank) });

	for(const char *name : { "hidden road", "blank icon road" }) {
		SCOPED_TRACE(name);
		const way_desc_t *desc = way_builder_t::get_desc(name);
		ASSERT_NE(desc, nullptr);
		EXPECT_FALSE(way_builder_t::has_build_icon(desc));
		EXPECT_EQ(desc->get_builder(), nullptr);
	}
	// The search passes over both types even with all system types allowed.
	EXPECT_EQ(way_builder_t::weg_search(road_wt, 50, 0, type_all), nullptr);
	// The date look-ups do not ask for an icon.
	EXPECT_NE(way_builder_t::get_earliest_way(road_wt), nullptr);
}

TEST_F(WayBuilderSearch, LoadingChoosesTheDefaultOfEveryWaytype)
{
	read({
		{ "road 30", road_wt, type_flat, 30 },
		{ "road 60", road_wt, type_flat, 60 },
		{ "track 60", track_wt, type_flat, 60 },
		{ "track 100", track_wt, type_flat, 100 },
		{ "monorail ground", track_wt, 5, 90 },       // a monorail of the old kind, flat
		{ "maglev high", maglev_wt, type_elevated, 400 },
		{ "maglev fast", maglev_wt, type_elevated, 500 },
		{ "canal", water_wt, type_elevated, 10 },
		{ "taxiway", air_wt, type_flat, 40 },
		{ "power line", powerline_wt, type_flat, 0 },
	});
	// This call chooses the defaults, so they are read only after it.
	EXPECT_TRUE(way_builder_t::successfully_loaded());
	// Of 30 and 60 the default is 30, and of 30 and 50 further down it is 50, so the speed limit
	// used for roads is at least 50 and below 60.
	EXPECT_STREQ(name_of(strasse_t::default_strasse), "road 30");
	EXPECT_STREQ(name_of(schiene_t::default_schiene), "track 60");
	EXPECT_STREQ(name_of(monorail_t::default_monorail), "monorail ground");  // no elevated one
	EXPECT_STREQ(name_of(maglev_t::default_maglev), "maglev high");
	// A kind without any type has a null default, and loading still succeeds.
	EXPECT_EQ(narrowgauge_t::default_narrowgauge, nullptr);
	EXPECT_STREQ(name_of(kanal_t::default_kanal), "canal");
	EXPECT_STREQ(name_of(runway_t::default_runway), "taxiway");  // no runway
	EXPECT_STREQ(name_of(way_builder_t::leitung_desc), "power line");

	way_builder_t::reset();
	read({ { "road 30", road_wt, type_flat, 30 }, { "road 50", road_wt, type_flat, 50 } });
	EXPECT_TRUE(way_builder_t::successfully_loaded());
	EXPECT_STREQ(name_of(strasse_t::default_strasse), "road 50");

	way_builder_t::reset();
	// An elevated road is enough when there is no flat one.
	read({ { "elevated road", road_wt, type_elevated, 80 } });
	EXPECT_TRUE(way_builder_t::successfully_loaded());
	EXPECT_STREQ(name_of(strasse_t::default_strasse), "elevated road");
}

TEST_F(WayBuilderSearch, APaksetWithoutARoadIsFatal)
{
	// The road without an icon does not count, so this set fails although a road is registered.
	read({ { "track only", track_wt, type_flat, 100 }, { "hidden road", road_wt, type_flat, 50, 1900 * 12, 2999 * 12, false } });
	// The call ends the process, so EXPECT_DEATH runs it in a child process.
	EXPECT_DEATH(way_builder_t::successfully_loaded(), fatal_pattern("way_builder_t::successfully_loaded()", "No road found at all!"));
}


// --- build tools, way lists and month news -----------------------------------

TEST_F(WayBuilderSearch, EveryTypeWithAnIconGetsItsBuildToolAndAReplacementTakesItsPlace)
{
	// Later counts are compared with this one, so tools already in the list do not matter.
	const uint32 tools_before = tool_t::general_tool.get_count();
	read({ { "tool road", road_wt, type_flat, 50 }, { "no tool road", road_wt, type_flat, 60, 1900 * 12, 2999 * 12, false } });
	const way_desc_t *desc = way_builder_t::get_desc("tool road");
	ASSERT_NE(desc, nullptr);
	const tool_t *tool = desc->get_builder();
	ASSERT_NE(tool, nullptr);
	EXPECT_EQ(tool->get_id(), TOOL_BUILD_WAY | GENERAL_TOOL);
	// The tool carries the name of its way type as its parameter.
	EXPECT_STREQ(tool->default_param, "tool road");
	// Image 1 of the cursor list is the icon and image 0 the cursor.
	EXPECT_EQ(tool->icon, desc->get_cursor()->get_image_id(1));
	EXPECT_EQ(tool->cursor, desc->get_cursor()->get_image_id(0));
	EXPECT_EQ(way_builder_t::get_desc("no tool road")->get_builder(), nullptr);
	EXPECT_EQ(tool_t::general_tool.get_count(), tools_before + 1);
	EXPECT_TRUE(tool_t::general_tool.is_contained(const_cast<tool_t *>(tool)));

	// Read again, the type's old tool leaves the list.
	read({ { "tool road", road_wt, type_flat, 70 } });
	const way_desc_t *again = way_builder_t::get_desc("tool road");
	ASSERT_NE(again, desc);
	ASSERT_NE(again->get_builder(), nullptr);
	// One tool left and one came, so reading the type twice does not make the list grow.
	EXPECT_EQ(tool_t::general_tool.get_count(), tools_before + 1);
	EXPECT_TRUE(tool_t::general_tool.is_contained(again->get_builder()));

	way_builder_t::reset();
	// reset() also removes the tools from the list, not just the types.
	EXPECT_EQ(tool_t::general_tool.get_count(), tools_before);
}

TEST_F(WayBuilderSearch, TheWayListHoldsTheBuildableTypesOfAKind)
{
	read({
		{ "list road", road_wt, type_flat, 50 },
		{ "list elevated road", road_wt, type_elevated, 50 },
		{ "list hidden road", road_wt, type_flat, 50, 1900 * 12, 2999 * 12, false },
		{ "list track", track_wt, type_flat, 100 },
	});
	const vector_tpl<const way_desc_t *> &flat = way_builder_t::get_way_list(road_wt, type_flat);
	ASSERT_EQ(flat.get_count(), 1u);
	EXPECT_STREQ(flat[0]->get_name(), "list road");
	const vector_tpl<const way_desc_t *> &elevated = way_builder_t::get_way_list(road_wt, type_elevated);
	ASSERT_EQ(elevated.get_count(), 1u);
	EXPECT_STREQ(elevated[0]->get_name(), "list elevated road");
	EXPECT_EQ(way_builder_t::get_way_list(maglev_wt, type_flat).get_count(), 0u);
}

TEST_F(WayBuilderSearch, EachMonthAnnouncesNewAndRetiredWays)
{
	test_world_t w(8, 8);
	w.world().get_settings().set_use_timeline(1);
	w.world().get_settings().set_starting_year(1950);
	// The starting year has to be set before this call, which takes the current month from it:
	// 1950 * 12 = 23400.
	w.world().reset_clock();
	ASSERT_EQ(w.world().get_current_month(), 1950u * 12);
	read({
		{ "new road", road_wt, type_flat, 50, 1950 * 12, 2999 * 12 },
		{ "old track", track_wt, type_flat, 50, 1900 * 12, 1950 * 12 },
		{ "short canal", water_wt, type_flat, 10, 1950 * 12, 1950 * 12 },
		{ "other road", road_wt, type_flat, 50, 1949 * 12, 1951 * 12 },
	});
	// The timeline hides the retired types from the way list.
	EXPECT_EQ(way_builder_t::get_way_list(track_wt, type_flat).get_count(), 0u);
	// Both flat roads count in 1950, the one introduced this month and the one available since
	// 1949.
	EXPECT_EQ(way_builder_t::get_way_list(road_wt, type_flat).get_count(), 2u);

	w.world().get_message()->clear();
	way_builder_t::new_month();
	std::vector<std::string> texts;
	for(const message_t::node *n : w.world().get_message()->get_list()) {
		EXPECT_EQ(n->get_type_shifted(), message_t::news_new_vehicle);
		texts.push_back(n->msg);
	}
	// The order of the messages is not tested. After sorting, the canal's shorter text comes
	// before the longer one that begins with it.
	std::sort(texts.begin(), texts.end());
	// A type introduced and retired in the same month gets both texts, the
	// second message carrying the first.
	const std::vector<std::string> expected = {
		"way new road now available:\n",
		"way old track cannot longer used:\n",
		"way short canal now available:\n",
		"way short canal now available:\nway short canal cannot longer used:\n",
	};
	// The road that runs from 1949 to 1951 neither starts nor ends this month and has no message.
	EXPECT_EQ(texts, expected);

	// Without the timeline nothing is announced.
	w.world().get_message()->clear();
	// The month and the types are unchanged, so the timeline setting alone makes the difference.
	w.world().get_settings().set_use_timeline(0);
	way_builder_t::new_month();
	EXPECT_TRUE(w.world().get_message()->get_list().empty());
}

#include "obj/roadsign.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "support/log_capture.h"
#include "support/pak_loading.h"
#include "support/tempdir.h"

namespace {

struct kind_t
{
	const char *name;
	uint16 flags;
	uint8 waytype;
	uint16 intro = 1900 * 12, retire = 2999 * 12;
};

class RoadsignRegistry : public ::testing::Test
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

	void load(const std::vector<kind_t> &kinds)
	{
		std::vector<pak_node_t> nodes;
		for(const kind_t &k : kinds) {
			pak_roadsign_t s;
			s.name = k.name;
			s.flags = k.flags;
			s.waytype = k.waytype;
			s.intro_date = k.intro;
			s.retire_date = k.retire;
			nodes.push_back(pak_roadsign_node(s));
		}
		read_pak_nodes(dir, std::move(nodes), "signs" + std::to_string(files++) + ".pak");
	}

	static std::string search(roadsign_desc_t::types flags, waytype_t wt, uint16 date = 0)
	{
		const roadsign_desc_t *d = roadsign_t::roadsign_search(flags, wt, date);
		return d ? d->get_name() : "none";
	}
};

} // namespace


TEST_F(RoadsignRegistry, SearchWantsTheExactFlagsWaytypeAndDate)
{
	load({
		{ "OneWay", roadsign_desc_t::ONE_WAY, road_wt },
		{ "PreSignal", roadsign_desc_t::SIGN_SIGNAL | roadsign_desc_t::SIGN_PRE_SIGNAL, track_wt },
		{ "Signal", roadsign_desc_t::SIGN_SIGNAL, track_wt, 1950 * 12, 2000 * 12 },
		{ "TramSignal", roadsign_desc_t::SIGN_SIGNAL, tram_wt },
	});
	EXPECT_EQ(roadsign_t::table.get_count(), 4u);
	EXPECT_EQ(search(roadsign_desc_t::ONE_WAY, road_wt), "OneWay");
	EXPECT_EQ(search(roadsign_desc_t::ONE_WAY, track_wt), "none");
	EXPECT_EQ(search(roadsign_desc_t::SIGN_SIGNAL, track_wt), "Signal");
	EXPECT_EQ(search(roadsign_desc_t::SIGN_SIGNAL, track_wt, 1960 * 12), "Signal");
	EXPECT_EQ(search(roadsign_desc_t::SIGN_SIGNAL, track_wt, 2000 * 12), "none");
	EXPECT_EQ(search(roadsign_desc_t::SIGN_SIGNAL, tram_wt), "TramSignal");
	EXPECT_EQ(search(roadsign_desc_t::SIGN_PRE_SIGNAL, track_wt), "none");
}


TEST_F(RoadsignRegistry, DefaultSignalIsTheLastPlainTrackSignal)
{
	load({
		{ "First", roadsign_desc_t::SIGN_SIGNAL, track_wt },
		{ "Pre", roadsign_desc_t::SIGN_SIGNAL | roadsign_desc_t::SIGN_PRE_SIGNAL, track_wt },
		{ "Tram", roadsign_desc_t::SIGN_SIGNAL, tram_wt },
	});
	ASSERT_NE(roadsign_t::default_signal, nullptr);
	EXPECT_STREQ(roadsign_t::default_signal->get_name(), "First");
	load({ { "Second", roadsign_desc_t::SIGN_SIGNAL, track_wt } });
	EXPECT_STREQ(roadsign_t::default_signal->get_name(), "Second");
}


TEST_F(RoadsignRegistry, ReRegisteredNameReplacesTheOldKindAndTheDefaultSignalNeverDangles)
{
	load({ { "Signal", roadsign_desc_t::SIGN_SIGNAL, track_wt } });
	ASSERT_NE(roadsign_t::default_signal, nullptr);
	const roadsign_desc_t *old = roadsign_t::table.get("Signal");

	log_capture_t log;
	// The same name now as a pre-signal: the old plain signal is replaced,
	// but stays in memory, since its file's nodes may still point at it.
	load({ { "Signal", roadsign_desc_t::SIGN_SIGNAL | roadsign_desc_t::SIGN_PRE_SIGNAL, track_wt } });
	EXPECT_EQ(old->get_flags(), roadsign_desc_t::SIGN_SIGNAL);
	EXPECT_TRUE(log.contains("object roadsign::Signal is overlaid"));
	EXPECT_EQ(roadsign_t::table.get_count(), 1u);
	EXPECT_EQ(roadsign_t::table.get("Signal")->get_flags(), roadsign_desc_t::SIGN_SIGNAL | roadsign_desc_t::SIGN_PRE_SIGNAL);
	EXPECT_EQ(roadsign_t::default_signal, nullptr);

	load({ { "Signal", roadsign_desc_t::SIGN_SIGNAL, track_wt } });
	EXPECT_EQ(roadsign_t::default_signal, roadsign_t::table.get("Signal"));
}


TEST_F(RoadsignRegistry, AnEmptyTableIsReportedButNotAnError)
{
	log_capture_t log;
	EXPECT_TRUE(roadsign_t::successfully_loaded());
	EXPECT_TRUE(log.contains("No signs found - feature disabled"));

	load({ { "OneWay", roadsign_desc_t::ONE_WAY, road_wt } });
	log_capture_t later;
	EXPECT_TRUE(roadsign_t::successfully_loaded());
	EXPECT_FALSE(later.contains("No signs found"));
}

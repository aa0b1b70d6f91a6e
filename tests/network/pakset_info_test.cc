/*
 * Checksum entries are put by hand into the table of pakset_info_t, to check how keys are built,
 * how the overall checksum is chained and what the debug listing prints. The table is static and
 * shared by the tests, so the fixture empties it before and after each one. A test appends its
 * entries, then reads the table directly or asks general() for the overall checksum as text.
 */
#include "network/pakset_info.h"

#include <string>

#include <gtest/gtest.h>

#include "support/log_capture.h"

namespace {

// The checksum comes back unfinished and belongs to the receiver: clear() deletes those in the
// table, a test deletes one it keeps.
checksum_t *checksum_of(uint32 value)
{
	checksum_t *chk = new checksum_t();
	chk->input(value);
	return chk;
}

class PaksetInfo : public ::testing::Test
{
protected:
	void SetUp() override { clear(); }
	void TearDown() override { clear(); }

	static void clear()
	{
		while(!pakset_info_t::info.empty()) {
			delete pakset_info_t::info.remove_first().value;
		}
	}

	static std::string general()
	{
		// Recalculated at each call, so the text covers the entries as they are now.
		pakset_info_t::calculate_checksum();
		return pakset_info_t::general.get_str();
	}
};

} // namespace


TEST_F(PaksetInfo, KeysAreThreeTagBytesAndTheNameCutTo251)
{
	pakset_info_t::append("Bus", obj_vehicle, checksum_of(1));
	pakset_info_t::append("Road", obj_way, checksum_of(2));
	pakset_info_t::append("Road", obj_wayobj, checksum_of(3));
	// Without a name the key is the tag alone, "GOO".
	pakset_info_t::append(nullptr, obj_good, checksum_of(4));
	const std::string long_a = std::string(251, 'x') + "A";
	const std::string long_b = std::string(251, 'x') + "B" + std::string(48, 'y');
	pakset_info_t::append(long_a.c_str(), obj_tree, checksum_of(5));
	pakset_info_t::append(long_b.c_str(), obj_tree, checksum_of(6));

	EXPECT_TRUE(pakset_info_t::info.is_contained("VHCBus"));
	EXPECT_TRUE(pakset_info_t::info.is_contained("WAYRoad"));
	EXPECT_TRUE(pakset_info_t::info.is_contained("WYORoad"));
	EXPECT_TRUE(pakset_info_t::info.is_contained("GOO"));
	// The two long names collide; the later one wins.
	const std::string key = "TRE" + std::string(251, 'x');
	ASSERT_TRUE(pakset_info_t::info.is_contained(key.c_str()));
	EXPECT_EQ(key.size(), 254u);
	// Six appends leave five entries, as the cut makes both tree keys equal.
	EXPECT_EQ(pakset_info_t::info.get_count(), 5u);
	checksum_t *six = checksum_of(6);
	// The stored entry is finished, so its counterpart must be too before they are compared.
	six->finish();
	EXPECT_TRUE(*pakset_info_t::info.get(key.c_str()) == *six);
	delete six;
	// Entries are finished when stored.
	EXPECT_TRUE(pakset_info_t::info.get("VHCBus")->is_valid());
}

TEST_F(PaksetInfo, OverallChecksumChainsTheEntriesInKeyOrder)
{
	EXPECT_EQ(general(), "EEA339DA0D4B6B5EEFBF5532901860950907D8AF");

	// The same entries appended in two orders.
	pakset_info_t::append("b", obj_good, checksum_of(1));
	pakset_info_t::append("a", obj_good, checksum_of(2));
	pakset_info_t::append("\xC3\xA9", obj_good, checksum_of(3)); // bytes above 127 sort last
	const std::string one = general();
	clear();
	pakset_info_t::append("\xC3\xA9", obj_good, checksum_of(3));
	pakset_info_t::append("a", obj_good, checksum_of(2));
	pakset_info_t::append("b", obj_good, checksum_of(1));
	EXPECT_EQ(general(), one);

	// It is the chain of the digests sorted by key, nothing else.
	checksum_t expected;
	// The loop feeds the digests in byte order of the keys, whatever order they were appended in.
	for(const char *k : { "GOOa", "GOOb", "GOO\xC3\xA9" }) {
		pakset_info_t::info.get(k)->calc_checksum(&expected);
	}
	expected.finish();
	EXPECT_EQ(general(), std::string(expected.get_str()));

	// A redefinition replaces its entry and changes the result.
	pakset_info_t::append("a", obj_good, checksum_of(9));
	// Still three entries: the second "a" took the place of the first.
	EXPECT_EQ(pakset_info_t::info.get_count(), 3u);
	EXPECT_NE(general(), one);
}

TEST_F(PaksetInfo, DebugListsEveryEntry)
{
	pakset_info_t::append("Coal", obj_good, checksum_of(1));
	pakset_info_t::append("Rail", obj_way, checksum_of(2));
	log_capture_t log;
	pakset_info_t::debug();
	EXPECT_TRUE(log.contains(std::string("GOOCoal -> sha1 = ") + pakset_info_t::info.get("GOOCoal")->get_str())) << log.text();
	EXPECT_TRUE(log.contains("WAYRail -> sha1 = ")) << log.text();
}

/*
 * Reads goods from generated pak files and checks the list that successfully_loaded() builds from
 * them. Reading only registers the goods; the completion afterwards puts passengers, mail and none
 * in front, sorts the others by name and hands out indices, category indices and default colours.
 * Tests therefore read one or more files first, complete once and then query by index, name or
 * category. The manager's tables are static, and completion also fills the index table of ware_t.
 */
#include "bauer/goods_manager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "descriptor/reader/obj_reader.h"
#include "kelware.h"
#include "pakwriter/goods_ground_nodes.h"
#include "support/fatal_pattern.h"
#include "support/goods_fixture.h"
#include "support/log_capture.h"
#include "support/pak_files.h"
#include "support/tempdir.h"
#include "utils/log.h"

namespace {

// A colour of 255 means that none was chosen, so completion assigns a default. Category 0 is
// special freight; goods with the same category from 1 up are interchangeable.
pak_node_t good(const char *name, uint8 catg, uint16 value = 10, uint8 color = 255)
{
	pak_goods_t g;
	g.name = name;
	g.catg = catg;
	g.value = value;
	g.color = color;
	return pak_goods_node(g);
}


class GoodsManager : public ::testing::Test
{
protected:
	temp_dir_t dir;
	// Numbers the pak files of a test, so a second read gets a file of its own instead of
	// overwriting the first.
	int files = 0;

	// Reads the nodes as one pak file of their own.
	void read(std::vector<pak_node_t> nodes)
	{
		pak_node_t root = pak_root_node();
		for(pak_node_t &n : nodes) {
			root.add_child(std::move(n));
		}
		obj_reader_t::read_file(write_pak(dir, "goods" + std::to_string(files++) + ".pak", root).c_str());
	}

	// Puts the three required goods in front of the given ones in the same file, as completion is
	// fatal when one of them is absent.
	void read_with_specials(std::vector<pak_node_t> nodes)
	{
		std::vector<pak_node_t> all = required_goods_nodes();
		for(pak_node_t &n : nodes) {
			all.push_back(std::move(n));
		}
		read(std::move(all));
	}

	static std::vector<std::string> names()
	{
		std::vector<std::string> out;
		for(uint32 i = 0; i < goods_manager_t::get_count(); i++) {
			// The cast picks the look-up by index; get_info also takes a name.
			out.push_back(goods_manager_t::get_info((uint16)i)->get_name());
		}
		return out;
	}
};

} // namespace


TEST_F(GoodsManager, OnlyTheSpecialGoodsGiveThreeIndicesAndThreeCategories)
{
	read(required_goods_nodes());
	ASSERT_TRUE(goods_manager_t::successfully_loaded());
	// A completion that runs once more must not change the list.
	ASSERT_TRUE(goods_manager_t::successfully_loaded());

	EXPECT_EQ(names(), (std::vector<std::string>{ "Passagiere", "Post", "None" }));
	EXPECT_EQ(goods_manager_t::get_max_catg_index(), 3);
	for(uint16 i = 0; i < 3; i++) {
		const goods_desc_t *g = goods_manager_t::get_info(i);
		EXPECT_EQ(g->get_index(), i);
		EXPECT_EQ(g->get_catg_index(), i);
	}
	// A bare 0 would also convert to a null name pointer, hence the cast.
	EXPECT_EQ(goods_manager_t::passengers, goods_manager_t::get_info((uint16)0));
	EXPECT_EQ(goods_manager_t::mail, goods_manager_t::get_info((uint16)1));
	EXPECT_EQ(goods_manager_t::none, goods_manager_t::get_info((uint16)2));

	EXPECT_EQ(ware_t::index_to_desc[0], goods_manager_t::passengers);
	EXPECT_EQ(ware_t::index_to_desc[1], goods_manager_t::mail);
	// None has index 2 in the goods list but no entry in the ware table, so its slot is null like
	// those beyond the list.
	EXPECT_EQ(ware_t::index_to_desc[2], nullptr);
	EXPECT_EQ(ware_t::index_to_desc[3], nullptr);
	EXPECT_EQ(ware_t::index_to_desc[255], nullptr);

	EXPECT_EQ(goods_manager_t::passengers->get_color(), 212);
	EXPECT_EQ(goods_manager_t::mail->get_color(), 171);
	EXPECT_EQ(goods_manager_t::none->get_color(), 20);
}

TEST_F(GoodsManager, OrdinaryGoodsFollowSortedByNameAndShareTheIndexOfTheirCategory)
{
	// Read before the special goods: they take the front all the same.
	read({ good("Coal", 1), good("Apples", 2), good("Ore", 1, 10, 77) });
	read(required_goods_nodes());
	ASSERT_TRUE(goods_manager_t::successfully_loaded());

	EXPECT_EQ(names(), (std::vector<std::string>{ "Passagiere", "Post", "None", "Apples", "Coal", "Ore" }));
	const goods_desc_t *apples = goods_manager_t::get_info("Apples");
	const goods_desc_t *coal = goods_manager_t::get_info("Coal");
	const goods_desc_t *ore = goods_manager_t::get_info("Ore");
	// Categories are numbered in list order, not by category number.
	EXPECT_EQ(apples->get_catg_index(), 3);
	// Apples come first by name and open index 3 for category 2. Coal then opens 4 for category 1,
	// and Ore finds that category already numbered.
	EXPECT_EQ(coal->get_catg_index(), 4);
	EXPECT_EQ(ore->get_catg_index(), 4);
	// One more than the highest category index in use, which is 4, so it serves as the upper bound
	// of a loop.
	EXPECT_EQ(goods_manager_t::get_max_catg_index(), 5);
	EXPECT_TRUE(coal->is_interchangeable(ore));
	EXPECT_FALSE(coal->is_interchangeable(apples));
	EXPECT_EQ(coal->get_index(), 4);
	EXPECT_EQ(ware_t::index_to_desc[5], ore);
	EXPECT_EQ(ware_t::index_to_desc[6], nullptr);

	// The name is formed from the category number 1, not from the category index 4.
	EXPECT_STREQ(coal->get_catg_name(), "CATEGORY_01");
	EXPECT_STREQ(goods_manager_t::mail->get_catg_name(), "special freight");

	// Default colours follow the index; a colour from the pak stays.
	EXPECT_EQ(apples->get_color(), 28);
	// The default is index * 8 + 4: 28 for Apples at 3 and 36 for Coal at 4. Ore at 5 would get 44
	// but brings its own 77.
	EXPECT_EQ(coal->get_color(), 36);
	EXPECT_EQ(ore->get_color(), 77);

	// This look-up takes the category number of the pak, get_info_catg_index the number given on
	// completion. Where several goods match, the first in the list is returned, so Coal and not
	// Ore.
	EXPECT_EQ(goods_manager_t::get_info_catg(1), coal);
	EXPECT_EQ(goods_manager_t::get_info_catg(2), apples);
	EXPECT_EQ(goods_manager_t::get_info_catg_index(4), coal);
	EXPECT_EQ(goods_manager_t::get_info_catg_index(1), goods_manager_t::mail);
}

TEST_F(GoodsManager, SpecialFreightBeyondTheSpecialGoodsGetsAnIndexOfItsOwn)
{
	// By name Beer stands between Art and Valuables. Numbering in a single pass would give it 4;
	// since special freight is numbered first, Valuables gets 4 and Beer 5.
	read_with_specials({ good("Valuables", 0), good("Beer", 3), good("Wine", 3), good("Art", 0) });
	ASSERT_TRUE(goods_manager_t::successfully_loaded());
	// Special freight is counted first, in list order.
	EXPECT_EQ(goods_manager_t::get_info("Art")->get_catg_index(), 3);
	EXPECT_EQ(goods_manager_t::get_info("Valuables")->get_catg_index(), 4);
	EXPECT_EQ(goods_manager_t::get_info("Beer")->get_catg_index(), 5);
	EXPECT_EQ(goods_manager_t::get_info("Wine")->get_catg_index(), 5);
	EXPECT_EQ(goods_manager_t::get_max_catg_index(), 6);
	EXPECT_FALSE(goods_manager_t::get_info("Art")->is_interchangeable(goods_manager_t::get_info("Valuables")));
}

TEST_F(GoodsManager, ALaterGoodsOfTheSameNameReplacesTheEarlierOne)
{
	read_with_specials({ good("Coal", 1, 10), good("Apples", 2), good("Ore", 1) });
	// Drops anything noted during the first read, so the message below can only stem from the
	// second Coal.
	dbg->clear_doubled_text();
	read({ good("Coal", 1, 99) });
	ASSERT_TRUE(goods_manager_t::successfully_loaded());

	EXPECT_EQ(names(), (std::vector<std::string>{ "Passagiere", "Post", "None", "Apples", "Coal", "Ore" }));
	EXPECT_EQ(goods_manager_t::get_info("Coal")->get_base_value(), 99);
	EXPECT_EQ(goods_manager_t::desc_table.get_count(), 6u);
	EXPECT_NE(std::string(dbg->get_doubled_text()).find("Object good::Coal is overlaid!<br>"), std::string::npos)
		<< dbg->get_doubled_text();
}

TEST_F(GoodsManager, ASecondSpecialGoodsReplacesTheFirstWithANotice)
{
	log_capture_t log;
	read({ good("Post", 0, 1) });
	read_with_specials({});
	ASSERT_TRUE(goods_manager_t::successfully_loaded());
	EXPECT_TRUE(log.contains("Notice: obj Post already defined")) << log.text();
	EXPECT_EQ(names(), (std::vector<std::string>{ "Passagiere", "Post", "None" }));
	// The required set was read last, so its value of 10 wins over the 1 of the first Post.
	EXPECT_EQ(goods_manager_t::mail->get_base_value(), 10);
}

TEST_F(GoodsManager, LookupsFallBackWithoutFailing)
{
	read_with_specials({ good("Coal", 1) });
	ASSERT_TRUE(goods_manager_t::successfully_loaded());
	// Category 0 counts as not found although special goods exist: it names no single group of
	// interchangeable goods, and the look-up falls back to passengers.
	struct { uint8 catg; bool found; } catgs[] = { { 0, false }, { 1, true }, { 2, false }, { 31, false } };
	for(const auto &c : catgs) {
		SCOPED_TRACE(c.catg);
		log_capture_t log;
		const goods_desc_t *g = goods_manager_t::get_info_catg(c.catg);
		EXPECT_EQ(g, c.found ? goods_manager_t::get_info("Coal") : goods_manager_t::passengers);
		EXPECT_EQ(log.contains("No info for good catg " + std::to_string(c.catg) + " available, set to passengers"), !c.found)
			<< log.text();
	}

	log_capture_t log;
	// An unknown name yields the goods none instead of a null pointer, so callers can use the
	// result directly; a category index out of range does the same.
	EXPECT_EQ(goods_manager_t::get_info("Gold"), goods_manager_t::none);
	EXPECT_TRUE(log.contains("No desc for Gold")) << log.text();
	EXPECT_EQ(goods_manager_t::get_info_catg_index(200), goods_manager_t::none);
}

TEST_F(GoodsManager, MultiplierScalesTheValueInThousandths)
{
	read_with_specials({ good("Hundred", 1, 100), good("One", 2, 1), good("Big", 3, 60000) });
	ASSERT_TRUE(goods_manager_t::successfully_loaded());
	// The result is base * m / 1000, rounded down and capped. With 1500, 60000 becomes 90000 and
	// is held at 65535; with 999, 100 gives 99.9 and so 99, and 1 gives 0.
	struct { sint32 m; uint16 hundred, one, big; } cases[] = {
		{ 1000, 100, 1, 60000 },
		// A value beyond the field's range stays at its largest value.
		{ 1500, 150, 1, 65535 },
		{ 999, 99, 0, 59940 },
		{ 0, 0, 0, 0 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.m);
		goods_manager_t::set_multiplier(c.m);
		EXPECT_EQ(goods_manager_t::get_info("Hundred")->get_value(), c.hundred);
		EXPECT_EQ(goods_manager_t::get_info("One")->get_value(), c.one);
		EXPECT_EQ(goods_manager_t::get_info("Big")->get_value(), c.big);
		// The base value stays untouched and each multiplier starts from it. Scaling the last
		// result instead would turn 150 into 149 at 999, not 99.
		EXPECT_EQ(goods_manager_t::get_info("Hundred")->get_base_value(), 100);
	}
}

TEST_F(GoodsManager, MissingSpecialGoodsAreFatalInTheirOrder)
{
	struct { std::vector<std::string> present; const char *missing; } cases[] = {
		{ { "Post", "None" }, "Passagiere" },
		{ { "Passagiere", "None" }, "Post" },
		{ { "Passagiere", "Post" }, "None" },
		{ { "None" }, "Passagiere" },
		{ {}, "Passagiere" },
	};
	// The goods are looked for in the order passengers, mail, none, and the first one absent ends
	// the program, so a file with several gaps reports just one name.
	for(const auto &c : cases) {
		SCOPED_TRACE(c.missing);
		std::vector<pak_node_t> nodes = { good("Coal", 1) };
		for(const std::string &name : c.present) {
			nodes.push_back(good(name.c_str(), 0));
		}
		// The statement runs in a child process. What it registers is lost with that process, so
		// the next case starts from empty tables without a reset.
		EXPECT_DEATH({
			read(std::move(nodes));
			goods_manager_t::successfully_loaded();
		}, fatal_pattern("successfully_loaded()",
			std::string("good-object ") + c.missing + " not found.\n*** PLEASE INSTALL PROPER BASE FILE AND CHECK PATH ***"));
	}
}

TEST_F(GoodsManager, AtMost254GoodsInAll)
{
	// Starting at 1000 keeps the names equally long, so sorting by name is also sorting by number.
	// The categories run through 1 to 31 and begin again.
	auto many = [](int n) {
		std::vector<pak_node_t> nodes;
		for(int i = 0; i < n; i++) {
			const std::string name = "Goods " + std::to_string(1000 + i);
			nodes.push_back(good(name.c_str(), (uint8)(1 + i % 31)));
		}
		return nodes;
	};

	read_with_specials(many(251));
	ASSERT_TRUE(goods_manager_t::successfully_loaded());
	EXPECT_EQ(goods_manager_t::get_count(), 254u);
	EXPECT_EQ(goods_manager_t::get_info((uint16)253)->get_index(), 253);
	// 251 goods have the numbers 1000 to 1250, and with the three special ones in front the last
	// stands at index 253.
	EXPECT_STREQ(goods_manager_t::get_info((uint16)253)->get_name(), "Goods 1250");
	EXPECT_EQ(ware_t::index_to_desc[253], goods_manager_t::get_info((uint16)253));
	EXPECT_EQ(ware_t::index_to_desc[254], nullptr);
	// Three special categories and the 31 ordinary ones.
	EXPECT_EQ(goods_manager_t::get_max_catg_index(), 34);

	// The parent process still holds 254 goods, which the child would inherit and add to.
	goods_manager_t::reset();
	EXPECT_DEATH({
		read_with_specials(many(252));
		goods_manager_t::successfully_loaded();
	}, fatal_pattern("goods_manager_t::successfully_loaded()", "Too many different goods 254>255"));
}

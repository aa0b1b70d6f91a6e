/*
 * Builds pak node trees in memory, writes them to a file in a temporary directory and loads that
 * file through obj_reader_t::read_file(). The tests then look at what the load left in global
 * state: the goods table, the captured log and the checksums in pakset_info_t. The fixture's
 * read() is the shared path from nodes to loaded goods. A small extra reader for a test-only node
 * type stands in for objects that refer to goods, so that resolved references can be inspected
 * after finish_loading().
 */
#include "descriptor/reader/goods_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/goods_manager.h"
#include "descriptor/goods_desc.h"
#include "descriptor/text_desc.h"
#include "network/pakset_info.h"
#include "pakwriter/goods_ground_nodes.h"
#include "support/goods_fixture.h"
#include "support/grounds_fixture.h"
#include "support/log_capture.h"
#include "support/skins_fixture.h"
#include "support/pak_files.h"
#include "support/tempdir.h"
#include "support/way_paks.h"

namespace {

const uint32 TAG_USER = obj_tag('T', 'S', 'T', 'G');

// An object that refers to goods by name, as vehicles and factories do.
class goods_user_reader_t : public obj_reader_t
{
public:
	static goods_user_reader_t the_instance;
	static std::vector<const obj_desc_t *> held;

	// The payload is ignored and the descriptor is empty; only the children attached to it matter
	// to the tests.
	obj_desc_t *read_node(node_payload_t &, obj_node_info_t &) override { return new obj_desc_t(); }
	void register_obj(obj_desc_t *&desc) override { held.push_back(desc); }
	obj_type get_type() const override { return (obj_type)TAG_USER; }
	const char *get_type_name() const override { return "goods user"; }

private:
	goods_user_reader_t() { register_reader(); }
};

// Constructing this object registers the reader before main() runs, so read_file() can handle
// TAG_USER nodes. The constructor does not touch held, which is constructed after it.
goods_user_reader_t goods_user_reader_t::the_instance;
std::vector<const obj_desc_t *> goods_user_reader_t::held;


// Takes entries off the front until the table is empty and deletes each checksum, since removing
// an entry alone would leak it.
void clear_pakset_info()
{
	while(!pakset_info_t::info.empty()) {
		delete pakset_info_t::info.remove_first().value;
	}
}


class GoodsReader : public ::testing::Test
{
protected:
	temp_dir_t dir;

	void SetUp() override
	{
		clear_pakset_info();
		goods_user_reader_t::held.clear();
	}
	void TearDown() override
	{
		clear_pakset_info();
	}

	// Puts all nodes below one root, in the given order, and loads them as one file. The nodes
	// come by value so that they can be moved into the tree.
	void read(std::vector<pak_node_t> nodes)
	{
		pak_node_t root = pak_root_node();
		for(pak_node_t &n : nodes) {
			root.add_child(std::move(n));
		}
		obj_reader_t::read_file(write_pak(dir, "goods.pak", root).c_str());
	}

	// The order of the two texts matters: child 0 is the name and child 1 the credit, which is
	// also where the tests look for it.
	static pak_node_t named(pak_node_t node, const char *name)
	{
		node.add_child(pak_text_node(name));
		node.add_child(pak_text_node("credit"));
		return node;
	}
};

} // namespace


TEST_F(GoodsReader, EveryPayloadVersionIsReadByItsLayout)
{
	// Fields that a layout lacks must get defaults: bonus 0, weight 100 and color 255. The 0xEE
	// byte in versions 1 and 2 sits between category and bonus and must be skipped; a reader that
	// took it as part of the bonus would not arrive at 40 or 41.
	struct {
		const char *name;
		pak_node_t node;
		uint16 value, bonus, weight;
		uint8 catg, color;
	} cases[] = {
		// Version 0: the first word is the value.
		{ "v0", pak_node_t(obj_good).put_u16(0x1234).put_u8(7), 0x1234, 0, 100, 7, 255 },
		{ "v1", pak_node_t(obj_good).put_version(1).put_u16(300).put_u8(5).put_u8(0xEE).put_u16(40), 300, 40, 100, 5, 255 },
		{ "v2", pak_node_t(obj_good).put_version(2).put_u16(301).put_u8(6).put_u8(0xEE).put_u16(41).put_u16(700),
			301, 41, 700, 6, 255 },
		{ "v3", pak_node_t(obj_good).put_version(3).put_u16(302).put_u8(31).put_u16(42).put_u16(701).put_u8(99),
			302, 42, 701, 31, 99 },
	};
	std::vector<pak_node_t> nodes;
	for(auto &c : cases) {
		nodes.push_back(named(c.node, c.name));
	}
	// The capture has to exist before read(), because the messages are written during loading.
	log_capture_t log;
	read(std::move(nodes));

	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const goods_desc_t *g = goods_manager_t::desc_table.get(c.name);
		ASSERT_NE(g, nullptr);
		EXPECT_EQ(g->get_base_value(), c.value);
		EXPECT_EQ(g->get_value(), c.value);
		EXPECT_EQ(g->get_catg(), c.catg);
		EXPECT_EQ(g->get_speed_bonus(), c.bonus);
		EXPECT_EQ(g->get_weight_per_unit(), c.weight);
		EXPECT_EQ(g->get_color(), c.color);
		EXPECT_STREQ(g->get_child<text_desc_t>(1)->get_text(), "credit");
		EXPECT_TRUE(log.contains(std::string("loaded good '") + c.name + "'")) << log.text();
	}
	EXPECT_TRUE(log.contains("version=3, value=302, catg=31, bonus=42, weight=701, color=99")) << log.text();
}

TEST_F(GoodsReader, TheWriterWritesEachLayoutTheReaderReads)
{
	// One set of values is written in all four layouts. None of them equals a default, so a field
	// that is lost or read from the wrong place shows up.
	pak_goods_t g;
	g.value = 0x4321;
	g.catg = 9;
	g.speed_bonus = 17;
	g.weight_per_unit = 250;
	g.color = 140;
	const char *names[] = { "w0", "w1", "w2", "w3" };
	std::vector<pak_node_t> nodes;
	for(uint16 v = 0; v < 4; v++) {
		g.name = names[v];
		nodes.push_back(pak_goods_node(g, v));
	}
	read(std::move(nodes));
	for(uint16 v = 0; v < 4; v++) {
		SCOPED_TRACE(v);
		const goods_desc_t *r = goods_manager_t::desc_table.get(names[v]);
		ASSERT_NE(r, nullptr);
		EXPECT_EQ(r->get_base_value(), 0x4321);
		EXPECT_EQ(r->get_catg(), 9);
		// Each version adds fields: the bonus is there from version 1, the weight from 2 and the
		// color from 3. Version 1, for example, gives bonus 17 but weight 100 and color 255.
		EXPECT_EQ(r->get_speed_bonus(), v >= 1 ? 17 : 0);
		EXPECT_EQ(r->get_weight_per_unit(), v >= 2 ? 250 : 100);
		EXPECT_EQ(r->get_color(), v >= 3 ? 140 : 255);
	}
	// Without a version argument the writer uses the 10 byte layout of version 3: version 2, value
	// 2, category 1, bonus 2, weight 2 and color 1.
	EXPECT_EQ(pak_goods_node(g).get_payload().size(), 10u);
}

TEST_F(GoodsReader, TheUnitIsTheTextAfterTheCreditAndEmptyWithoutIt)
{
	pak_goods_t g;
	g.credit = "Drawn by us";
	g.name = "Sand";
	// The copy keeps the credit, so the two goods differ only in name and unit. Sand never sets a
	// unit, and get_mass() must then give an empty string and not a null pointer.
	pak_goods_t counted = g;
	counted.name = "Planks";
	counted.unit = "pieces";
	std::vector<pak_node_t> nodes;
	nodes.push_back(pak_goods_node(g));
	nodes.push_back(pak_goods_node(counted));
	read(std::move(nodes));
	const goods_desc_t *sand = goods_manager_t::desc_table.get("Sand");
	const goods_desc_t *planks = goods_manager_t::desc_table.get("Planks");
	ASSERT_TRUE(sand && planks);
	EXPECT_STREQ(sand->get_mass(), "");
	EXPECT_STREQ(planks->get_mass(), "pieces");
}

TEST_F(GoodsReader, ShortUnknownAndNamelessNodesAreRefused)
{
	// The version word counts towards the size. The short version 3 node has 2+2+1+2+2 = 9 bytes
	// and lacks just the color. The version 4 node gets 20 filler bytes, so that its version and
	// not its length is the reason for refusal.
	struct { const char *name; pak_node_t node; const char *message; } cases[] = {
		{ "short v3", pak_node_t(obj_good).put_version(3).put_u16(1).put_u8(1).put_u16(1).put_u16(1), "node of version 3 has 9 bytes, but needs 10" },
		{ "short v1", pak_node_t(obj_good).put_version(1).put_u16(1).put_u8(1), "node of version 1 has 5 bytes, but needs 8" },
		{ "short v0", pak_node_t(obj_good).put_u16(1), "node of version 0 has 2 bytes, but needs 3" },
		{ "v4", pak_node_t(obj_good).put_version(4).put_fill(20), "good of version 4 cannot be read; ignored" },
	};
	std::vector<pak_node_t> nodes;
	for(auto &c : cases) {
		nodes.push_back(named(c.node, c.name));
	}
	// Version word and 8 filler bytes make the 10 bytes that version 3 needs, so this node passes
	// the length check and is refused for its missing name.
	nodes.push_back(pak_node_t(obj_good).put_version(3).put_fill(8));
	log_capture_t log;
	read(std::move(nodes));
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(goods_manager_t::desc_table.get(c.name), nullptr);
		EXPECT_TRUE(log.contains(c.message)) << log.text();
	}
	EXPECT_TRUE(log.contains("good without a name ignored")) << log.text();
	EXPECT_EQ(goods_manager_t::desc_table.get_count(), 0u);
}

TEST_F(GoodsReader, GoodsAreReferenceTargets)
{
	load_required_skins();
	load_required_grounds();
	load_required_road();
	pak_node_t user(TAG_USER);
	user.add_child(pak_xref_node(obj_good, "Coal", true));
	user.add_child(pak_xref_node(obj_good, "Passagiere", true));
	pak_goods_t coal;
	coal.name = "Coal";
	coal.catg = 1;
	std::vector<pak_node_t> nodes = required_goods_nodes();
	// The user comes before Coal in the file, so its reference cannot be resolved while it is
	// being read; that has to happen by the end of finish_loading().
	nodes.push_back(std::move(user));
	nodes.push_back(pak_goods_node(coal));
	read(std::move(nodes));
	ASSERT_TRUE(obj_reader_t::finish_loading());

	ASSERT_EQ(goods_user_reader_t::held.size(), 1u);
	EXPECT_EQ(goods_user_reader_t::held[0]->get_child<goods_desc_t>(0), goods_manager_t::get_info("Coal"));
	EXPECT_EQ(goods_user_reader_t::held[0]->get_child<goods_desc_t>(1), goods_manager_t::passengers);
}

TEST_F(GoodsReader, ChecksumCoversValueCategoryBonusAndWeightOnly)
{
	// Loads one good into emptied tables and returns its checksum text, or an empty string if none
	// was stored. Both tables are cleared so that the same name can be loaded again without
	// meeting the previous entry.
	auto checksum = [&](const pak_goods_t &g) {
		clear_pakset_info();
		goods_manager_t::reset();
		read({ pak_goods_node(g) });
		const std::string key = std::string("GOO") + g.name;
		checksum_t *const *c = pakset_info_t::info.access(key.c_str());
		// The text is copied because the next call deletes the checksum object.
		return c ? std::string((*c)->get_str()) : std::string();
	};
	pak_goods_t base;
	base.name = "Coal";
	base.value = 10;
	base.catg = 1;
	base.speed_bonus = 5;
	base.weight_per_unit = 100;
	const std::string reference = checksum(base);
	// With a non-empty reference, the color and credit cases can only match if a checksum was
	// really stored for them too.
	ASSERT_FALSE(reference.empty());

	struct { const char *field; void (*change)(pak_goods_t &); bool differs; } cases[] = {
		{ "value", [](pak_goods_t &g) { g.value = 11; }, true },
		{ "catg", [](pak_goods_t &g) { g.catg = 2; }, true },
		{ "bonus", [](pak_goods_t &g) { g.speed_bonus = 6; }, true },
		{ "weight", [](pak_goods_t &g) { g.weight_per_unit = 101; }, true },
		{ "color", [](pak_goods_t &g) { g.color = 3; }, false },
		{ "credit", [](pak_goods_t &g) { g.credit = "someone"; }, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.field);
		// Each case starts again from base, so exactly one field differs from the reference.
		pak_goods_t g = base;
		c.change(g);
		EXPECT_EQ(checksum(g) != reference, c.differs);
	}
}

/*
 * Builds factory nodes with their building, smoke, supplier, product and field children, loads
 * them as a pak and checks the factory that factory_builder_t then knows. Children are found by
 * position, and several tests swap or drop one to get old or damaged input. Older payload versions
 * lack fields, so much of the checking is about defaults and about values rescaled on loading.
 * Factories, buildings, goods and checksums live in global registries, which are reset before each
 * test and again between the rows of a table that reuses a name. Damaged factories are logged and
 * either dropped or kept with fewer slots, while unknown field versions and a factory feeding
 * itself are fatal.
 */
#include "descriptor/reader/factory_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/fabrikbauer.h"
#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "descriptor/factory_desc.h"
#include "network/checksum.h"
#include "network/pakset_info.h"
#include "support/factory_paks.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/pak_files.h"
#include "support/tempdir.h"

namespace {

// Resets only before a test, so the factories of a finished test stay registered until the next
// reset.
class FactoryReader : public ::testing::Test
{
protected:
	temp_dir_t dir;

	void SetUp() override { reset_factory_registries(); }

	// Takes the nodes by value so that callers can move them in.
	void load(std::vector<pak_node_t> nodes) { load_factory_pak(dir, std::move(nodes)); }

	// A factory of that version making steel from ore.
	const factory_desc_t *load_mill(const pak_factory_t &f, sint16 size_x = 1, sint16 size_y = 1)
	{
		// One supplier, one product and no field group. The size is that of the building, which
		// matters only to tests of the oldest version, where production counts per tile.
		load({ factory_pak_node("Mill", f, { pak_factory_supplier_node("Ore", 50, 2, 3) },
			{ pak_factory_product_node("Steel", 40, 128) }, std::nullopt, size_x, size_y) });
		// Null if the factory was refused.
		return factory_builder_t::get_desc("Mill");
	}
};


// Fills in every field whatever the version. A field that the version does not store must then
// come out as its default, and a value such as 101 showing up there would give the mistake away.
pak_factory_t fields_of_version(uint16 version)
{
	pak_factory_t f;
	f.version = version;
	f.placement = 2;
	f.productivity = 30;
	f.range = 7;
	f.chance = 60;
	f.map_colour = 99;
	f.level = 5;
	f.expand_probability = 10;
	f.expand_minimum = 11;
	f.expand_range = 12;
	f.expand_times = 13;
	f.electric_boost = 100;
	f.pax_boost = 101;
	f.mail_boost = 102;
	f.electric_demand = 200;
	f.pax_demand = 201;
	f.mail_demand = 202;
	f.sound_interval = 5000;
	return f;
}

} // namespace


TEST_F(FactoryReader, EveryPayloadVersionReadsItsFieldsAndDefaultsTheRest)
{
	struct case_t {
		uint16 version;
		uint16 expand_probability;
		uint16 expand_times;
		uint16 electric_boost;
		uint16 pax_boost;
		uint16 pax_demand;
		uint16 mail_demand;
		uint32 sound_interval;
	};
	// The sound interval comes with version 4, the expansion, boost and demand values with version
	// 3. Below that a factory does not expand, its electric boost is 256 and the demands are
	// 65535. The stored probability 10 is rescaled to 2260 on loading.
	const case_t cases[] = {
		{ 4, 2260, 13, 100, 101, 201, 202, 5000 },
		{ 3, 2260, 13, 100, 101, 201, 202, 0xFFFFFFFF },
		{ 2, 0, 0, 256, 0, 65535, 65535, 0xFFFFFFFF },
		{ 1, 0, 0, 256, 0, 65535, 65535, 0xFFFFFFFF },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.version);
		// Each row loads a factory named "Mill", so the previous one has to be gone.
		reset_factory_registries();
		const factory_desc_t *desc = load_mill(fields_of_version(c.version));
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(desc->get_placement(), factory_desc_t::city);
		EXPECT_EQ(desc->get_productivity(), 30);
		EXPECT_EQ(desc->get_range(), 7);
		EXPECT_EQ(desc->get_distribution_weight(), 60);
		EXPECT_EQ(desc->get_map_colour(), 99);
		EXPECT_EQ(desc->get_level(), 5);
		EXPECT_EQ(desc->get_expand_probability(), c.expand_probability);
		EXPECT_EQ(desc->get_expand_times(), c.expand_times);
		EXPECT_EQ(desc->get_electric_boost(), c.electric_boost);
		EXPECT_EQ(desc->get_pax_boost(), c.pax_boost);
		EXPECT_EQ(desc->get_pax_demand(), c.pax_demand);
		EXPECT_EQ(desc->get_mail_demand(), c.mail_demand);
		EXPECT_EQ(desc->get_sound_interval_ms(), c.sound_interval);
		EXPECT_EQ(desc->get_sound(), -1);
		ASSERT_EQ(desc->get_supplier_count(), 1);
		ASSERT_EQ(desc->get_product_count(), 1);
		// Goods are compared by pointer: the slot must refer to the registered good itself.
		EXPECT_EQ(desc->get_supplier(0)->get_input_type(), goods_manager_t::get_info("Ore"));
		EXPECT_EQ(desc->get_product(0)->get_output_type(), goods_manager_t::get_info("Steel"));
	}
}

TEST_F(FactoryReader, OldestVersionGivesLevel12AndAProductionPerTile)
{
	log_capture_t log;
	pak_factory_t f = fields_of_version(0);
	f.productivity = 10;
	const factory_desc_t *desc = load_mill(f, 2, 3);
	ASSERT_NE(desc, nullptr);
	// The node was given level 5, but this version has no level to read, so the fixed 12 appears.
	EXPECT_EQ(desc->get_level(), 12);
	// The building covers 2 * 3 = 6 tiles, so 10 per tile becomes 60.
	EXPECT_EQ(desc->get_productivity(), 60);
	EXPECT_TRUE(log.contains("Correction for old factory: Increase production from 10 by 6")) << log.text();
	EXPECT_EQ(desc->get_electric_boost(), 256);
	EXPECT_EQ(desc->get_electric_demand(), 65535);
}

TEST_F(FactoryReader, OldProductionPerTileDoesNotWrapRound)
{
	pak_factory_t f = fields_of_version(0);
	f.productivity = 20000;
	const factory_desc_t *desc = load_mill(f, 2, 2);
	ASSERT_NE(desc, nullptr);
	// 20000 * 4 = 80000 does not fit 16 bits and would wrap to 14464; the result stops at the
	// largest value instead.
	EXPECT_EQ(desc->get_productivity(), 65535);
}

TEST_F(FactoryReader, ProbabilitiesAreRescaledToTheChanceOfOneSuccessIn256Tries)
{
	// Raw values count in ten-thousandths, and the result is 1 - (1 - p)^256 on the same scale.
	// For 10 this is 1 - 0.999^256 = 0.22596, rounded to 2260. From 1000 on the result rounds to
	// certainty, and raw values above 10000 are held at 10000.
	struct { uint16 raw; uint16 rescaled; } cases[] = {
		{ 0, 0 }, { 1, 253 }, { 10, 2260 }, { 100, 9237 }, { 1000, 10000 }, { 10000, 10000 }, { 65535, 10000 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(factory_desc_t::rescale_probability(c.raw), c.rescaled) << c.raw;
	}
}

TEST_F(FactoryReader, PowerPlantsAreKnownByTheEndOfALongEnoughName)
{
	// The ending alone is not enough: "kraftwerk" and "Power Plant" consist of nothing else and
	// are refused. A name with the word at its start does not count either.
	struct { const char *name; bool power_plant; } cases[] = {
		{ "Kohlekraftwerk", true },
		{ "kraftwerk", false },
		{ "Coal Power Plant", true },
		{ "Power Plant", false },
		{ "Kraftwerk Nord", false },
	};
	// All names go into one pak, so the second loop can look each of them up after a single load.
	std::vector<pak_node_t> nodes;
	for(const auto &c : cases) {
		nodes.push_back(factory_pak_node(c.name, pak_factory_t(), {}, {}));
	}
	load(std::move(nodes));
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const factory_desc_t *desc = factory_builder_t::get_desc(c.name);
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(desc->is_electricity_producer(), c.power_plant);
	}
}

TEST_F(FactoryReader, SlotsAndSmokeReadTheirFields)
{
	// The second supplier has capacity 0 and supplier count 0 but consumption 1, which is
	// accepted; only a consumption of 0 gets a factory refused. The second product carries 999 as
	// its factor, which must not come through.
	pak_node_t fact = factory_pak_node("Works", pak_factory_t(),
		{ pak_factory_supplier_node("Ore", 50, 2, 3), pak_factory_supplier_node("Coal", 0, 0, 1) },
		{ pak_factory_product_node("Steel", 40, 128), pak_factory_product_node("Steel", 70, 999, 0) });
	pak_node_t smoke = pak_factory_smoke_node(1, 0, -4, 12, "");
	// Child 0 is the building, child 1 the smoke, and the suppliers start at child 2, followed by
	// the products.
	fact.get_children()[1] = std::move(smoke);
	// An old supplier slot with a version word carries no values, so no
	// consumption factor either, which production divides by: its factory
	// is refused.
	pak_node_t old = factory_pak_node("OldWorks", pak_factory_t(), { pak_factory_supplier_node("Coal", 1, 1, 1) }, {});
	pak_node_t versioned(obj_fsupplier);
	versioned.put_version(1).put_u16(5).put_u16(6);
	versioned.add_child(pak_xref_node(obj_good, "Coal", true));
	old.get_children()[2] = std::move(versioned);
	log_capture_t log;
	std::vector<pak_node_t> nodes;
	nodes.push_back(std::move(fact));
	nodes.push_back(std::move(old));
	load(std::move(nodes));
	EXPECT_EQ(factory_builder_t::get_desc("OldWorks"), nullptr);
	EXPECT_TRUE(log.contains("factory OldWorks with a consumption factor of 0 ignored"));
	// Its building stays a known factory building.
	EXPECT_NE(hausbauer_t::get_desc("OldWorks"), nullptr);

	const factory_desc_t *desc = factory_builder_t::get_desc("Works");
	ASSERT_NE(desc, nullptr);
	ASSERT_NE(desc->get_smoke(), nullptr);
	// The four numbers of the smoke node become two pairs: the tile offset (1, 0) and the pixel
	// offset (-4, 12).
	EXPECT_EQ(desc->get_smoke()->get_pos_off(), koord(1, 0));
	EXPECT_EQ(desc->get_smoke()->get_xy_off(), koord(-4, 12));
	EXPECT_EQ(desc->get_smoke()->get_images(), nullptr);

	const factory_supplier_desc_t *ore = desc->get_supplier(0);
	ASSERT_NE(ore, nullptr);
	EXPECT_EQ(ore->get_capacity(), 50);
	EXPECT_EQ(ore->get_supplier_count(), 2);
	EXPECT_EQ(ore->get_consumption(), 3);
	const factory_supplier_desc_t *coal = desc->get_supplier(1);
	ASSERT_NE(coal, nullptr);
	EXPECT_EQ(coal->get_capacity(), 0);
	EXPECT_EQ(coal->get_supplier_count(), 0);
	EXPECT_EQ(coal->get_consumption(), 1);
	EXPECT_EQ(coal->get_input_type(), goods_manager_t::get_info("Coal"));

	ASSERT_NE(desc->get_product(0), nullptr);
	EXPECT_EQ(desc->get_product(0)->get_capacity(), 40);
	EXPECT_EQ(desc->get_product(0)->get_factor(), 128);
	ASSERT_NE(desc->get_product(1), nullptr);
	EXPECT_EQ(desc->get_product(1)->get_capacity(), 70);
	// The slot falls back to a factor of 256 instead of the 999 it was built with.
	EXPECT_EQ(desc->get_product(1)->get_factor(), 256);
	// An index behind the last slot gives null.
	EXPECT_EQ(desc->get_product(2), nullptr);
	EXPECT_EQ(desc->get_field_group(), nullptr);
}

TEST_F(FactoryReader, FieldClassWeightsBecomeTheWeightedClassList)
{
	pak_node_t images = pak_skin_node(obj_field, "Wheat", pak_imagelist_node({ pak_image_node(one_pixel_image(), true) }));
	// The weights 1000, 0 and 500 put an empty class between two others, so picking by weight has
	// to step over it.
	pak_node_t group = pak_field_group_node(10, 20, 5, 3, {
		pak_field_class_node(false, 7, 8, 1000, images),
		pak_field_class_node(true, 1, 2, 0, images),
		pak_field_class_node(false, 3, 4, 500, images),
	});
	load({ factory_pak_node("Farm", pak_factory_t(), {}, { pak_factory_product_node("Coal", 10) }, std::move(group)) });

	const factory_desc_t *desc = factory_builder_t::get_desc("Farm");
	ASSERT_NE(desc, nullptr);
	const field_group_desc_t *fields = desc->get_field_group();
	ASSERT_NE(fields, nullptr);
	// The group's probability goes through the same rescaling as the expansion probability, 10 to
	// 2260.
	EXPECT_EQ(fields->get_probability(), 2260);
	EXPECT_EQ(fields->get_max_fields(), 20);
	EXPECT_EQ(fields->get_min_fields(), 5);
	EXPECT_EQ(fields->get_start_fields(), 3);
	ASSERT_EQ(fields->get_field_class_count(), 3);
	EXPECT_EQ(fields->get_field_class(1)->has_snow_image(), 1);
	EXPECT_EQ(fields->get_field_class(2)->get_field_production(), 3);
	EXPECT_EQ(fields->get_field_class(2)->get_storage_capacity(), 4);

	const weighted_vector_tpl<uint16> &list = fields->get_field_class_indices();
	// The class of weight 0 keeps its entry, so positions in this list agree with the class
	// numbers.
	ASSERT_EQ(list.get_count(), 3u);
	EXPECT_EQ(list.get_sum_weight(), 1500u);
	for(uint16 i = 0; i < 3; i++) {
		EXPECT_EQ(list[i], i);
	}
	// Running sums 0, 1000, 1000: class 1 has an empty range.
	EXPECT_EQ(list.at_weight(0), 0);
	EXPECT_EQ(list.at_weight(999), 0);
	EXPECT_EQ(list.at_weight(1000), 2);
	// The sum is 1500, so 1499 is the last weight that can be asked for.
	EXPECT_EQ(list.at_weight(1499), 2);
}

TEST_F(FactoryReader, OldFieldGroupGetsOneClassOwningItsImages)
{
	// The old layout hangs the images directly below the group and keeps the values of its single
	// kind of field in the group as well.
	pak_node_t images = pak_skin_node(obj_field, "Grass", pak_imagelist_node({
		pak_image_node(one_pixel_image(), true), pak_image_node(one_pixel_image(), true) }));
	load({ factory_pak_node("Ranch", pak_factory_t(), {}, { pak_factory_product_node("Coal", 10) },
		pak_old_field_group_node(true, 100, 9, 12, 2, std::move(images))) });

	const factory_desc_t *desc = factory_builder_t::get_desc("Ranch");
	ASSERT_NE(desc, nullptr);
	const field_group_desc_t *fields = desc->get_field_group();
	ASSERT_NE(fields, nullptr);
	EXPECT_EQ(fields->get_probability(), 9237);
	EXPECT_EQ(fields->get_max_fields(), 12);
	EXPECT_EQ(fields->get_min_fields(), 2);
	EXPECT_EQ(fields->get_start_fields(), 0);
	ASSERT_EQ(fields->get_field_class_count(), 1);
	// The one child is the class made on loading; the images have moved below it and are no longer
	// a child of the group.
	ASSERT_EQ(fields->get_child_count(), 1);
	const field_class_desc_t *fc = fields->get_field_class(0);
	ASSERT_NE(fc, nullptr);
	EXPECT_EQ(fc->has_snow_image(), 1);
	EXPECT_EQ(fc->get_field_production(), 9);
	EXPECT_EQ(fc->get_storage_capacity(), 0);
	// The old node has no weight. As the only class it would be picked with any weight above 0,
	// and 1000 is what it gets.
	EXPECT_EQ(fc->get_spawn_weight(), 1000);
	ASSERT_NE(fc->get_images(), nullptr);
	EXPECT_EQ(fc->get_images()->get_count(), 2);
	EXPECT_EQ(fields->get_field_class_indices().get_sum_weight(), 1000u);
}

TEST_F(FactoryReader, FieldNodesOfUnknownVersionsAreFatal)
{
	// The second row has no version bit, yet its first word 7 is still reported as the version.
	// The fill bytes give the nodes some length, so that the version and not a short payload is
	// what stops them.
	struct { const char *who; pak_node_t node; const char *message; } cases[] = {
		{ "factory_field_group_reader_t::read_node()", pak_node_t(obj_ffield).put_version(4).put_fill(10), "unknown version 4" },
		{ "factory_field_group_reader_t::read_node()", pak_node_t(obj_ffield).put_u16(7).put_fill(10), "unknown version 7" },
		{ "factory_field_class_reader_t::read_node()", pak_node_t(obj_ffldclass).put_version(2).put_fill(7), "unknown version 2" },
	};
	// Not const, because the nodes are moved out of the table.
	for(auto &c : cases) {
		SCOPED_TRACE(c.message);
		pak_node_t root = pak_root_node();
		// The field node hangs directly below the root, since its reader gives up before any
		// factory around it is needed.
		root.add_child(std::move(c.node));
		const std::string path = write_pak(dir, "bad.pak", root);
		EXPECT_DEATH(obj_reader_t::read_file(path.c_str()), fatal_pattern(c.who, c.message));
	}
}

TEST_F(FactoryReader, FactoryConsumingItsOwnProductStopsLoading)
{
	std::vector<pak_node_t> nodes;
	nodes.push_back(factory_pak_node("Loop", pak_factory_t(), { pak_factory_supplier_node("Coal", 10, 0, 1) },
		{ pak_factory_product_node("Coal", 10) }));
	// The check belongs to successfully_loaded(), so the node itself is read without complaint and
	// loading stops afterwards.
	EXPECT_DEATH(load(std::move(nodes)),
		fatal_pattern("factory_builder_t::successfully_loaded()", "Factory Loop output Coal cannot be its own input!"));
}

TEST_F(FactoryReader, ChecksumCoversSlotsFieldsAndBuildingAndFeedsNullForUnresolvedGoods)
{
	pak_node_t images = pak_skin_node(obj_field, "Wheat", pak_imagelist_node({ pak_image_node(one_pixel_image(), true) }));
	pak_factory_t f;
	f.productivity = 44;
	f.chance = 9;
	// A sound is set but has no entry in the expected sum below: it does not count towards the
	// checksum.
	f.sound_id = 3;
	load({ factory_pak_node("Plant", f,
		{ pak_factory_supplier_node("Ore", 50, 2, 3), pak_factory_supplier_node("Unobtainium", 6, 7, 8, false) },
		{ pak_factory_product_node("Steel", 40, 128) },
		pak_field_group_node(0, 4, 1, 1, { pak_field_class_node(false, 5, 6, 7, images) })) });

	const factory_desc_t *desc = factory_builder_t::get_desc("Plant");
	ASSERT_NE(desc, nullptr);
	ASSERT_NE(desc->get_supplier(1), nullptr);
	// The slot of an unresolved good stays, with its numbers intact and null as its good.
	EXPECT_EQ(desc->get_supplier(1)->get_input_type(), nullptr);

	// The order and the width of each value must match what the factory feeds: first its own
	// fields, then suppliers, products, the field group with its classes, and the building last.
	checksum_t expected;
	expected.input((uint8)0);      // placement
	expected.input((uint16)44);    // productivity
	expected.input((uint16)0);     // range
	expected.input((uint16)9);     // chance
	expected.input((uint8)0);      // map colour
	expected.input((uint16)2);     // suppliers
	expected.input((uint16)1);     // products
	expected.input((uint8)1);      // fields
	expected.input((uint16)1);     // level
	expected.input(false);         // power plant
	// Four expansion values, three boosts and three demands, here at their defaults. The loop
	// variable is uint16 so that the 16-bit input() is chosen, which plain int literals would not
	// do.
	for(uint16 v : { 0, 0, 0, 0, 256, 0, 0, 65535, 65535, 65535 }) {
		expected.input(v);
	}
	expected.input((uint16)50);
	expected.input((uint16)2);
	expected.input((uint16)3);
	expected.input("Ore");
	expected.input((uint16)6);
	expected.input((uint16)7);
	expected.input((uint16)8);
	// A slot without a good feeds this text in place of a name, so the number of inputs stays the
	// same.
	expected.input("NULL");
	expected.input((uint16)40);
	expected.input((uint16)128);
	expected.input("Steel");
	expected.input((uint16)0);     // field probability
	expected.input((uint16)4);
	expected.input((uint16)1);
	expected.input((uint16)1);     // classes; the start fields are not part of it
	// Production, storage capacity and weight of the class; whether it has a snow image is left
	// out.
	expected.input((uint16)5);
	expected.input((uint16)6);
	expected.input((uint16)7);
	// Taken from the loaded building instead of being spelt out, so this test only fixes the place
	// of the building's part in the sum.
	desc->get_building()->calc_checksum(&expected);
	expected.finish();

	// The key is a prefix for the type followed by the name. access() points at the stored
	// pointer, hence the two dereferences below.
	const checksum_t *const *stored = pakset_info_t::info.access("FACPlant");
	ASSERT_NE(stored, nullptr);
	EXPECT_TRUE(expected == **stored) << expected.get_str() << " != " << (*stored)->get_str();
	// The factory's building has no entry of its own.
	EXPECT_EQ(pakset_info_t::info.access("BUIPlant"), nullptr);
}

TEST_F(FactoryReader, FactoryWithoutItsBuildingOrSlotsIsHandledWithAnError)
{
	log_capture_t log;
	// No building: child 0 is a text.
	pak_node_t homeless = factory_pak_node("Homeless", pak_factory_t(), {}, {});
	homeless.get_children()[0] = pak_text_node("Homeless");
	// Two supplier slots announced, one given.
	pak_node_t short_of_slots = factory_pak_node("Short", pak_factory_t(),
		{ pak_factory_supplier_node("Ore", 1, 1, 1), pak_factory_supplier_node("Coal", 1, 1, 1) }, {});
	// Removes the last supplier child, while the payload still announces two.
	short_of_slots.get_children().pop_back();
	load({ std::move(homeless), std::move(short_of_slots) });

	EXPECT_TRUE(log.contains("factory without a building ignored"));
	EXPECT_EQ(factory_builder_t::get_desc("Homeless"), nullptr);
	const factory_desc_t *desc = factory_builder_t::get_desc("Short");
	ASSERT_NE(desc, nullptr);
	// The count follows the slots that were found, so loops over the suppliers do not run into the
	// missing one.
	EXPECT_EQ(desc->get_supplier_count(), 1);
	EXPECT_TRUE(log.contains("factory Short has only 1 of 2 suppliers and 0 of 0 products"));
}

TEST_F(FactoryReader, SoundsAreTakenByOldNumberOrByName)
{
	// Each row ends without a sound, so only the log line tells which way was taken. The first two
	// report the old number, the third the name; there the number is -2 and the path leads out of
	// the folder.
	struct { sint8 id; const char *name; const char *logged; } cases[] = {
		{ 3, nullptr, "old sound 3 to -1" },
		{ 16, nullptr, "old sound 16 to -1" },
		{ -2, "../outside.wav", "sound ../outside.wav to -1" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.logged);
		// Starts each row without the "Mill" of the row before.
		reset_factory_registries();
		log_capture_t log;
		pak_factory_t f;
		f.sound_id = c.id;
		f.sound_name = c.name;
		const factory_desc_t *desc = load_mill(f);
		ASSERT_NE(desc, nullptr);
		EXPECT_EQ(desc->get_sound(), -1);
		EXPECT_TRUE(log.contains(c.logged)) << log.text();
	}
}

/*
 * Builds vehicle nodes in the layouts of versions 0 to 11, reads them from paks and checks the
 * descriptors registered in vehicle_builder_t. Loading has two stages. read() decodes the numbers
 * and registers the vehicle, while freight, leaders and trailers are still only names; resolve()
 * then completes the loading and turns those names into pointers. Tests that look at freight or
 * coupling need the goods loaded before resolve(). Since many vehicles share the name Bus, loops
 * call vehicle_builder_t::reset() between reads.
 */
#include "descriptor/reader/vehicle_reader.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/goods_manager.h"
#include "bauer/vehikelbauer.h"
#include "descriptor/sound_desc.h"
#include "descriptor/vehicle_desc.h"
#include "network/checksum.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "pakwriter/goods_ground_nodes.h"
#include "support/fatal_pattern.h"
#include "support/goods_fixture.h"
#include "support/grounds_fixture.h"
#include "support/log_capture.h"
#include "support/pak_loading.h"
#include "support/skins_fixture.h"
#include "support/sound_folder.h"
#include "support/tempdir.h"
#include "support/way_paks.h"

namespace {

class VehicleReader : public ::testing::Test
{
protected:
	temp_dir_t dir;
	// Numbers the pak files, so that each read_nodes() in a test writes a file of its own:
	// vehicles0.pak, vehicles1.pak and so on.
	int files = 0;

	void SetUp() override
	{
		clear_pakset_info();
		sound_desc_t::reset();
	}
	void TearDown() override
	{
		// Leave no references waiting for the next test.
		load_required_goods();
		resolve();
		clear_pakset_info();
		sound_desc_t::reset();
	}

	const vehicle_desc_t *read(const pak_vehicle_t &v)
	{
		read_nodes({ pak_vehicle_node(v) });
		return vehicle_builder_t::get_info(v.name);
	}

	void read_nodes(std::vector<pak_node_t> nodes)
	{
		read_pak_nodes(dir, std::move(nodes), "vehicles" + std::to_string(files++) + ".pak");
	}

	// Resolves the references, with what the loader's completion requires.
	void resolve()
	{
		// The goods are not included: the caller has to load them first, and one test uses a set
		// of its own.
		load_required_skins();
		load_required_grounds();
		load_required_road();
		obj_reader_t::finish_loading();
	}
};

// The same vehicle in any layout: the numbers as that version stores them.
pak_vehicle_t bus(uint16 version)
{
	pak_vehicle_t v;
	v.name = "Bus";
	v.version = version;
	v.price = 123456;
	v.capacity = 40;
	v.loading_time = 2000;
	v.topspeed = 90;
	// Versions up to 9 store a thousandth of the number that 10 and 11 store; both must decode to
	// 40000.
	v.weight = version >= 10 ? 40000 : 40;
	v.axle_load = 7;
	v.power = 300;
	v.running_cost = 120;
	v.fixed_cost = 5000;
	// These versions pack year and month into one number instead of counting months. Month 3 is
	// zero-based in both forms, so both give 1950 * 12 + 3. Version 0 lands in the other branch,
	// but its decoded dates are defaults anyway.
	if(version >= 1 && version <= 4) {
		v.intro_date = pak_packed_date(1950, 3);
		v.retire_date = pak_packed_date(2000, 0);
	}
	else {
		v.intro_date = 1950 * 12 + 3;
		v.retire_date = 2000 * 12;
	}
	v.gear = 80;
	// Road in the old numbering, too.
	v.waytype = version <= 3 ? 0 : road_wt;
	v.engine_type = vehicle_desc_t::bio;
	v.len = 12;
	return v;
}

// An image with one pixel of its own colour, so that images differ.
pak_node_t image(uint16 colour)
{
	return pak_image_node(rle_encode({ colour }, 1, 1), false);
}

pak_node_t images(std::vector<uint16> colours)
{
	std::vector<pak_node_t> list;
	for(uint16 c : colours) {
		list.push_back(image(c));
	}
	return pak_imagelist_node(std::move(list));
}

} // namespace


TEST_F(VehicleReader, EveryLayoutDecodesToTheSameVehicleWithTheDefaultsOfWhatItLacks)
{
	// The conditions below tell from which version a field is stored: intro date and gear from 1,
	// engine type from 2, retire date from 3, length from 7, and loading time, axle load and fixed
	// cost from 9. The values in bus() differ from the defaults of these fields, so a wrong
	// version limit shows.
	for(uint16 version = 0; version <= 11; version++) {
		SCOPED_TRACE(version);
		vehicle_builder_t::reset();
		const vehicle_desc_t *d = read(bus(version));
		ASSERT_NE(d, nullptr);
		EXPECT_EQ(d->get_price(), 123456);
		EXPECT_EQ(d->get_capacity(), 40);
		EXPECT_EQ(d->get_topspeed(), 90);
		EXPECT_EQ(d->get_weight(), 40000u);
		EXPECT_EQ(d->get_power(), 300u);
		EXPECT_EQ(d->get_running_cost(), 120);
		EXPECT_EQ(d->get_waytype(), road_wt);
		EXPECT_EQ(d->get_maintenance(), 0);
		EXPECT_EQ(d->get_loading_time(), version < 9 ? 1000 : 2000);
		EXPECT_EQ(d->get_fixed_cost(), version < 9 ? 0u : 5000u);
		EXPECT_EQ(d->get_axle_load(), version < 9 ? 0 : 7);
		EXPECT_EQ(d->get_length(), version < 7 ? 8 : 12);
		EXPECT_EQ(d->get_gear(), version == 0 ? 64 : 80);
		EXPECT_EQ(d->get_engine_type(), version <= 1 ? vehicle_desc_t::diesel : vehicle_desc_t::bio);
		EXPECT_EQ(d->get_intro_date(), version == 0 ? 1900 * 12 : 1950 * 12 + 3);
		EXPECT_EQ(d->get_retire_date(), version <= 2 ? 2999 * 12 : 2000 * 12);
		EXPECT_EQ(d->get_freight_image_type(), 0);
		EXPECT_EQ(d->get_sound(), -1);
	}
}


TEST_F(VehicleReader, OldWaytypeNumbersAreConvertedAndOldElectricTrackMakesElectricEngines)
{
	// The engine written is 5 in all rows. Version 1 ignores it and derives one: waytype 4 gives
	// electric, otherwise sound 3 gives steam, and the remaining rows are diesel. Versions 2 and 3
	// keep the 5 unless the old waytype is 4. From version 4 on, waytype 4 is an overhead line and
	// leaves the engine alone.
	struct { uint16 version; uint8 old; uint8 sound; uint8 engine; waytype_t wt; uint8 expected_engine; } cases[] = {
		{ 1, 0, 255, 5, road_wt, vehicle_desc_t::diesel },
		{ 1, 1, 3, 5, track_wt, vehicle_desc_t::steam },
		// The electric rule wins over the steam sound.
		{ 1, 4, 3, 5, track_wt, vehicle_desc_t::electric },
		{ 1, 2, 255, 5, water_wt, vehicle_desc_t::diesel },
		{ 1, 3, 255, 5, air_wt, vehicle_desc_t::diesel },
		{ 1, 5, 255, 5, monorail_wt, vehicle_desc_t::diesel },
		{ 1, 6, 255, 5, (waytype_t)255, vehicle_desc_t::diesel },
		{ 1, 7, 255, 5, tram_wt, vehicle_desc_t::diesel },
		{ 2, 1, 3, 5, track_wt, 5 },
		{ 2, 4, 255, 5, track_wt, vehicle_desc_t::electric },
		{ 3, 4, 255, 5, track_wt, vehicle_desc_t::electric },
		// From version 4 on the numbers are today's.
		{ 4, 4, 255, 5, overheadlines_wt, 5 },
		{ 4, 3, 255, 5, water_wt, 5 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "version " << c.version << " old waytype " << (int)c.old);
		vehicle_builder_t::reset();
		pak_vehicle_t v = bus(c.version);
		v.waytype = c.old;
		v.sound = c.sound;
		v.engine_type = c.engine;
		const vehicle_desc_t *d = read(v);
		ASSERT_NE(d, nullptr);
		EXPECT_EQ(d->get_waytype(), c.wt);
		EXPECT_EQ(d->get_engine_type(), c.expected_engine);
	}
}


TEST_F(VehicleReader, SoundsAreNamedFilesOrOldSystemSoundNumbers)
{
	sound_folder_t sounds;
	sounds.add_wav("diesel.wav");
	// Old sound numbers go through this table: byte 16 takes entry 0 and byte 2 takes entry 2,
	// which gives 5 and 6. Byte 100 is not converted and stays 100, and 255 becomes -1.
	sound_desc_t::compatible_sound_id[0] = 5;
	sound_desc_t::compatible_sound_id[2] = 6;
	for(uint16 version : { 0, 5, 11 }) {
		SCOPED_TRACE(version);
		vehicle_builder_t::reset();
		pak_vehicle_t named = bus(version);
		named.sound_name = "diesel.wav";
		log_capture_t log;
		const vehicle_desc_t *d = read(named);
		ASSERT_NE(d, nullptr);
		// Needed besides the comparison below, which would also pass if both sides were the same
		// negative number.
		EXPECT_GE(d->get_sound(), 0);
		EXPECT_EQ(d->get_sound(), sound_desc_t::get_sound_id("diesel.wav"));
		EXPECT_TRUE(log.contains("sound diesel.wav to "));
	}

	struct { uint8 byte; sint8 sound; } cases[] = { { 16, 5 }, { 2, 6 }, { 255, -1 }, { 100, 100 } };
	for(const auto &c : cases) {
		SCOPED_TRACE((int)c.byte);
		vehicle_builder_t::reset();
		pak_vehicle_t v = bus(11);
		v.sound = c.byte;
		const vehicle_desc_t *d = read(v);
		ASSERT_NE(d, nullptr);
		EXPECT_EQ(d->get_sound(), c.sound);
	}
}


TEST_F(VehicleReader, NewerVersionsAreFatalAndTruncatedNodesRefused)
{
	pak_node_t newer(obj_vehicle);
	newer.put_version(12).put_fill(41);
	newer.add_child(pak_text_node("Future"));
	EXPECT_DEATH(read_nodes({ std::move(newer) }), fatal_pattern("vehicle_reader_t::read_node()", "Do not know how to handle version=12"));

	pak_vehicle_t named = bus(11);
	named.sound_name = "diesel.wav";
	// The last column is the number of bytes taken off the end of the payload. Versions 11, 8 and
	// 0 lose one byte, and the last case loses three from a payload that carries a sound name.
	struct { const char *what; pak_vehicle_t v; size_t cut; } cases[] = {
		{ "version 11", bus(11), 1 },
		{ "version 8", bus(8), 1 },
		{ "version 0", bus(0), 1 },
		{ "sound name", named, 3 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		vehicle_builder_t::reset();
		clear_pakset_info();
		const pak_node_t full = pak_vehicle_node(c.v);
		pak_node_t cut(obj_vehicle);
		cut.put_bytes(full.get_payload().data(), full.get_payload().size() - c.cut);
		// The children stay complete, so the name Bus is still in the node and only the payload is
		// too short.
		for(const pak_node_t &child : full.get_children()) {
			cut.add_child(child);
		}
		log_capture_t log;
		read_nodes({ std::move(cut) });
		EXPECT_EQ(vehicle_builder_t::get_info("Bus"), nullptr);
		EXPECT_EQ(stored_checksum(obj_vehicle, "Bus"), nullptr);
		EXPECT_TRUE(log.contains("node ignored"));
	}
}


TEST_F(VehicleReader, DiagonalImagesFallBackToStraightOnesAndLoadedImagesToEmptyOnes)
{
	pak_vehicle_t v = bus(11);
	// There are four images, so the other four directions repeat them: direction 6 uses 6 % 4 = 2.
	// Direction 8 is out of range and gives NO_IMAGE.
	v.empty_images = images({ 1, 2, 3, 4 });
	const vehicle_desc_t *d = read(v);
	ASSERT_NE(d, nullptr);
	const imagelist_desc_t *empty = d->get_child<imagelist_desc_t>(4);
	ASSERT_NE(empty, nullptr);
	for(uint8 dir = 0; dir < 8; dir++) {
		SCOPED_TRACE((int)dir);
		// Guards the next line, which two missing images would satisfy as well.
		EXPECT_NE(empty->get_image_id(dir % 4), NO_IMAGE);
		EXPECT_EQ(d->get_image_id(dir, nullptr), empty->get_image_id(dir % 4));
	}
	EXPECT_EQ(d->get_image_id(8, nullptr), NO_IMAGE);

	vehicle_builder_t::reset();
	pak_vehicle_t loaded = bus(11);
	loaded.name = "Loaded";
	loaded.freight = "Passagiere";
	loaded.empty_images = images({ 1, 2, 3, 4, 5, 6, 7, 8 });
	loaded.loaded_images = images({ 11, 12, 13, 14, 15, 16, 17, 18 });
	read(loaded);
	// The goods come after the vehicle that names them: the freight is looked up in resolve(), not
	// while the vehicle is read.
	load_required_goods();
	resolve();
	const vehicle_desc_t *l = vehicle_builder_t::get_info("Loaded");
	ASSERT_NE(l, nullptr);
	ASSERT_NE(l->get_freight_type(), nullptr);
	EXPECT_STREQ(l->get_freight_type()->get_name(), "Passagiere");
	const imagelist_desc_t *full = l->get_child<imagelist_desc_t>(5);
	ASSERT_NE(full, nullptr);
	// The freight argument chooses the list: child 5 holds the loaded images, child 4 the empty
	// ones that null asks for.
	EXPECT_EQ(l->get_image_id(6, l->get_freight_type()), full->get_image_id(6));
	EXPECT_EQ(l->get_image_id(6, nullptr), l->get_child<imagelist_desc_t>(4)->get_image_id(6));
	// Without loaded images a loaded vehicle looks empty.
	EXPECT_EQ(d->get_image_id(6, l->get_freight_type()), empty->get_image_id(2));

	// A pak without any image gives none.
	pak_vehicle_t bare = bus(11);
	bare.name = "Bare";
	read(bare);
	EXPECT_EQ(vehicle_builder_t::get_info("Bare")->get_image_id(0, nullptr), NO_IMAGE);
}


TEST_F(VehicleReader, GoodsSpecificImageSetsFallBackToTheFirstSet)
{
	pak_goods_t coal_goods;
	coal_goods.name = "Coal";
	coal_goods.catg = 1;
	pak_goods_t wood_goods;
	wood_goods.name = "Wood";
	wood_goods.catg = 2;
	pak_goods_t oil_goods;
	oil_goods.name = "Oil";
	oil_goods.catg = 3;

	pak_vehicle_t v = bus(11);
	v.name = "Lorry";
	v.freight = "Coal";
	// The position in this list is the number of the image set: 0 for Coal, 1 for Wood. Oil is not
	// listed and so has no set.
	v.freight_image_goods = { "Coal", "Wood" };
	v.empty_images = images({ 1, 2, 3, 4 });
	// [direction][set]: directions 0 to 3 only; set 1 of direction 1 missing.
	std::vector<pak_node_t> dirs;
	dirs.push_back(images({ 20, 30 }));
	dirs.push_back(images({ 21 }));
	dirs.push_back(images({ 22, 32 }));
	dirs.push_back(images({ 23, 33 }));
	v.loaded_images = pak_imagelist2d_node(std::move(dirs));

	std::vector<pak_node_t> nodes = required_goods_nodes();
	nodes.push_back(pak_goods_node(coal_goods));
	nodes.push_back(pak_goods_node(wood_goods));
	nodes.push_back(pak_goods_node(oil_goods));
	goods_manager_t::reset();
	read_nodes(std::move(nodes));
	read_nodes({ pak_vehicle_node(v) });
	resolve();

	const vehicle_desc_t *d = vehicle_builder_t::get_info("Lorry");
	ASSERT_NE(d, nullptr);
	ASSERT_EQ(d->get_freight_image_type(), 2);
	const imagelist2d_desc_t *sets = d->get_child<imagelist2d_desc_t>(5);
	ASSERT_NE(sets, nullptr);
	const goods_desc_t *coal = goods_manager_t::get_info("Coal");
	const goods_desc_t *wood = goods_manager_t::get_info("Wood");
	const goods_desc_t *oil = goods_manager_t::get_info("Oil");
	EXPECT_EQ(d->get_image_id(0, wood), sets->get_image_id(0, 1));
	// Direction 4 has no images of its own and takes direction 4 % 4 = 0, still from the Wood set.
	EXPECT_EQ(d->get_image_id(4, wood), sets->get_image_id(0, 1));
	EXPECT_EQ(d->get_image_id(2, coal), sets->get_image_id(2, 0));
	// Goods without a set of their own take the first set.
	EXPECT_EQ(d->get_image_id(3, oil), sets->get_image_id(3, 0));
	// No image in the set: the empty images.
	EXPECT_EQ(d->get_image_id(1, wood), d->get_child<imagelist_desc_t>(4)->get_image_id(1));
	// Wood has a set, so the gap in direction 1 does not lead to the Coal image. This line makes
	// sure that the empty image used instead is a real one.
	EXPECT_NE(d->get_image_id(1, wood), NO_IMAGE);
}


TEST_F(VehicleReader, CouplingFollowsTheLeaderAndTrailerLists)
{
	// A null among the leaders means that the vehicle may be first, a null among the trailers that
	// it may be last. An empty list sets no limit at all.
	auto vehicle = [](const char *name, std::vector<const char *> leaders, std::vector<const char *> trailers) {
		pak_vehicle_t v = bus(11);
		v.name = name;
		v.freight = "None";
		v.leaders = std::move(leaders);
		v.trailers = std::move(trailers);
		return pak_vehicle_node(v);
	};
	load_required_goods();
	// Head names Car before Car is read, which works because the names are resolved only
	// afterwards.
	read_nodes({
		vehicle("Free", {}, {}),
		// May run first only.
		vehicle("Head", { nullptr }, { "Car" }),
		vehicle("Car", { "Head", "Car" }, { "Car", nullptr }),
		vehicle("Tail", { "Car" }, { nullptr }),
	});
	resolve();
	const vehicle_desc_t *free_ = vehicle_builder_t::get_info("Free");
	const vehicle_desc_t *head = vehicle_builder_t::get_info("Head");
	const vehicle_desc_t *car = vehicle_builder_t::get_info("Car");
	const vehicle_desc_t *tail = vehicle_builder_t::get_info("Tail");
	ASSERT_TRUE(free_ && head && car && tail);

	EXPECT_TRUE(free_->can_follow(nullptr));
	EXPECT_TRUE(free_->can_follow(car));
	EXPECT_TRUE(free_->can_lead(nullptr));
	EXPECT_TRUE(head->can_follow(nullptr));
	EXPECT_FALSE(head->can_follow(car));
	EXPECT_FALSE(head->can_lead(nullptr));
	EXPECT_FALSE(car->can_follow(nullptr));
	EXPECT_TRUE(car->can_lead(nullptr));
	EXPECT_EQ(car->get_leader(0), head);
	EXPECT_EQ(car->get_trailer(1), nullptr);

	// Both sides have to agree. Tail accepts Car in front, but Car lists only itself and the end
	// as trailers, so that pair fails. Free accepts any partner, yet Car names it neither as
	// leader nor as trailer, so both pairs with it fail.
	EXPECT_TRUE(vehicle_desc_t::can_couple(head, car));
	EXPECT_TRUE(vehicle_desc_t::can_couple(car, car));
	EXPECT_FALSE(vehicle_desc_t::can_couple(car, tail));
	EXPECT_FALSE(vehicle_desc_t::can_couple(car, free_));
	EXPECT_FALSE(vehicle_desc_t::can_couple(free_, car));
	EXPECT_FALSE(vehicle_desc_t::can_couple(tail, car));
}


TEST_F(VehicleReader, CountsBeyondTheChildrenAreCutToThem)
{
	pak_vehicle_t v = bus(11);
	v.leaders = { "A", "B" };
	v.trailers = { "C" };
	// The counts are in the payload and stay at two leaders and one trailer. Leaders come before
	// trailers among the children, so taking off the last two leaves A alone.
	pak_node_t node = pak_vehicle_node(v);
	// The trailer and the second leader are missing from the file.
	node.get_children().pop_back();
	node.get_children().pop_back();
	log_capture_t log;
	read_nodes({ std::move(node) });
	const vehicle_desc_t *d = vehicle_builder_t::get_info("Bus");
	ASSERT_NE(d, nullptr);
	EXPECT_EQ(d->get_leader_count(), 1);
	EXPECT_EQ(d->get_trailer_count(), 0);
	EXPECT_TRUE(d->can_lead(nullptr));
	EXPECT_TRUE(log.contains("names 2 leaders, 1 trailers"));
}


TEST_F(VehicleReader, ChecksumFollowsTheFieldOrderWithTheReferencedNames)
{
	pak_vehicle_t v = bus(11);
	v.freight = "Post";
	v.leaders = { nullptr, "Engine" };
	v.trailers = { "Wagon" };
	// Neither the sound nor the image sets are part of the checksum.
	v.sound = 3;
	read(v);
	const checksum_t *stored = stored_checksum(obj_vehicle, "Bus");
	ASSERT_NE(stored, nullptr);

	// Order and width matter. After the dates come maintenance 0, price, waytype, top speed, axle
	// load, capacity, loading time, weight, power, running cost, fixed cost, gear and length, then
	// the numbers of leaders and trailers, the engine type and last the names. A null leader is
	// fed as the word NULL in its place.
	checksum_t expected;
	expected.input((uint16)(1950 * 12 + 3));
	expected.input((uint16)(2000 * 12));
	expected.input((sint32)0);
	expected.input((sint32)123456);
	expected.input((uint8)road_wt);
	expected.input((sint32)90);
	expected.input((uint16)7);
	expected.input((uint16)40);
	expected.input((uint16)2000);
	expected.input((uint32)40000);
	expected.input((uint32)300);
	expected.input((uint16)120);
	expected.input((uint32)5000);
	expected.input((uint16)80);
	expected.input((uint8)12);
	expected.input((uint8)2);
	expected.input((uint8)1);
	expected.input((uint8)vehicle_desc_t::bio);
	expected.input("Post");
	expected.input("NULL");
	expected.input("Engine");
	expected.input("Wagon");
	expected.finish();
	EXPECT_EQ(*stored, expected);

	// Another leader name alone changes it.
	const checksum_t before = *stored;
	vehicle_builder_t::reset();
	v.leaders = { nullptr, "Engine2" };
	read(v);
	EXPECT_NE(*stored_checksum(obj_vehicle, "Bus"), before);

	// The same numbers are fed after the references are resolved.
	load_required_goods();
	// Engine2 and Wagon are not loaded here, so resolving leaves them null and calc_checksum()
	// feeds NULL for each, with the counts still 2 and 1. The sum must therefore equal that of the
	// vehicle read at the end, which is written with nulls in those places.
	resolve();
	const vehicle_desc_t *d = vehicle_builder_t::get_info("Bus");
	ASSERT_NE(d, nullptr);
	checksum_t again;
	d->calc_checksum(&again);
	again.finish();
	vehicle_builder_t::reset();
	v.leaders = { nullptr, nullptr };
	v.trailers = { nullptr };
	read(v);
	EXPECT_EQ(*stored_checksum(obj_vehicle, "Bus"), again);
}

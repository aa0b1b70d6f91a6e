/*
 * Checks the vehicle registry of vehicle_builder_t: lookup by name, the sorted lists per waytype,
 * the speed bonus table and the choice of a substitute or AI vehicle. Tests describe vehicles as
 * pak_vehicle_t, read() writes them to a pak and loads it, and finish() resolves references and
 * sorts the lists. Tests that depend on sort order or on vehicle selection call finish() before
 * they query. The registry and the bonus records are static, so the fixture clears them around
 * each test.
 */
#include "bauer/vehikelbauer.h"

#include <cstdio>
#include <string>
#include <vector>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "bauer/goods_manager.h"
#include "dataobj/loadsave.h"
#include "descriptor/reader/obj_reader.h"
#include "descriptor/vehicle_desc.h"
#include "kelversion.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "pakwriter/goods_ground_nodes.h"
#include "support/goods_fixture.h"
#include "support/grounds_fixture.h"
#include "support/log_capture.h"
#include "support/pak_loading.h"
#include "support/savegame_file.h"
#include "support/skins_fixture.h"
#include "support/tempdir.h"
#include "support/way_paks.h"

namespace {

class VehicleBuilder : public ::testing::Test
{
protected:
	temp_dir_t dir;
	// Numbers the pak files, vehicles0.pak, vehicles1.pak and so on, so that a later read() in the
	// same test gets a file of its own.
	int files = 0;

	void SetUp() override
	{
		clear_pakset_info();
	}
	void TearDown() override
	{
		// Some tests never call finish(), so the load is completed here before the registries are
		// cleared. For the others it simply runs again.
		finish();
		clear_pakset_info();
	}

	void read(std::vector<pak_vehicle_t> vehicles)
	{
		std::vector<pak_node_t> nodes;
		for(const pak_vehicle_t &v : vehicles) {
			nodes.push_back(pak_vehicle_node(v));
		}
		read_pak_nodes(dir, std::move(nodes), "vehicles" + std::to_string(files++) + ".pak");
	}

	// The loader's completion: references resolved, lists sorted.
	void finish()
	{
		load_required_skins();
		load_required_grounds();
		load_required_road();
		// A test may have registered its own goods, as the sorting test does with "Coal". Loading
		// the required ones again would then register the same names twice.
		if(goods_manager_t::get_count() == 0) {
			load_required_goods();
		}
		obj_reader_t::finish_loading();
	}

	// The pakset folder's "config/speedbonus.tab".
	void write_speedbonus(const std::string &text)
	{
		// mkdir creates one level at a time, so the parent must come first. The results are not
		// checked here because a missing folder makes the write below fail.
		mkdir(dir.file("pak").c_str(), 0700);
		mkdir(dir.file("pak/config").c_str(), 0700);
		ASSERT_TRUE(dir.write("pak/config/speedbonus.tab", text));
	}

	// Joins the names in list order with single spaces, so one string comparison checks both
	// content and order. An empty list gives an empty string.
	static std::string names(waytype_t wt, uint8 order)
	{
		std::string s;
		for(const vehicle_desc_t *v : vehicle_builder_t::get_info(wt, order)) {
			s += std::string(s.empty() ? "" : " ") + v->get_name();
		}
		return s;
	}
};

// Freight "None" is a reference by name that finish() resolves against the loaded goods.
pak_vehicle_t vehicle(const char *name, uint8 wt = road_wt)
{
	pak_vehicle_t v;
	v.name = name;
	v.waytype = wt;
	v.freight = "None";
	return v;
}

} // namespace


TEST(VehicleBuilderIndices, WaytypesAboveEightShareListZeroAndClassesFollowTheWaytypes)
{
	// List index and bonus class are separate numberings. Air shares list 0 with powerline_wt and
	// invalid_wt but has class 3 to itself, while powerline_wt shares class 7 with narrowgauge_wt
	// and invalid_wt shares class 6 with tram_wt.
	struct { waytype_t wt; uint8 index; uint8 bonus_class; } cases[] = {
		{ road_wt, 1, 0 }, { track_wt, 2, 1 }, { water_wt, 3, 2 }, { air_wt, 0, 3 },
		{ monorail_wt, 5, 4 }, { maglev_wt, 6, 5 }, { tram_wt, 7, 6 }, { narrowgauge_wt, 8, 7 },
		{ powerline_wt, 0, 7 }, { invalid_wt, 0, 6 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE((int)c.wt);
		EXPECT_EQ(vehicle_builder_t::get_waytype_index(c.wt), c.index);
		EXPECT_EQ(vehicle_builder_t::get_speedbonus_class(c.wt), c.bonus_class);
	}
}


TEST_F(VehicleBuilder, KindsAreFoundByNameAndInTheListsOfTheirWaytype)
{
	read({ vehicle("Bus"), vehicle("Plane", air_wt), vehicle("Loco", track_wt) });
	ASSERT_NE(vehicle_builder_t::get_info("Bus"), nullptr);
	EXPECT_EQ(vehicle_builder_t::get_info("Bus")->get_waytype(), road_wt);
	EXPECT_EQ(vehicle_builder_t::get_info("Ship"), nullptr);
	for(uint8 order = 0; order < vehicle_builder_t::SORT_COUNT; order++) {
		// Without the cast a uint8 would be printed as a character instead of a number.
		SCOPED_TRACE((int)order);
		EXPECT_EQ(names(road_wt, order), "Bus");
		EXPECT_EQ(names(air_wt, order), "Plane");
		// ignore_wt falls into list 0, the one that holds the aircraft.
		EXPECT_EQ(names(ignore_wt, order), "Plane");
		EXPECT_EQ(names(track_wt, order), "Loco");
		EXPECT_EQ(names(water_wt, order), "");
	}
	// An unknown order gives the list by name.
	EXPECT_EQ(names(road_wt, 200), "Bus");
}


TEST_F(VehicleBuilder, AKindLoadedTwiceLeavesOnlyTheLaterOneEverywhere)
{
	pak_vehicle_t first = vehicle("Bus");
	first.capacity = 10;
	read({ first, vehicle("Car") });
	// Created after the first load, so the message found below comes from the replacement.
	log_capture_t log;
	pak_vehicle_t second = vehicle("Bus");
	second.capacity = 20;
	read({ second });
	EXPECT_TRUE(log.contains("object vehicle::Bus is overlaid"));
	EXPECT_EQ(vehicle_builder_t::get_info("Bus")->get_capacity(), 20);
	for(uint8 order = 0; order < vehicle_builder_t::SORT_COUNT; order++) {
		SCOPED_TRACE((int)order);
		// A leftover of the first "Bus" would make the count 3. The containment check compares
		// pointers, so each list must hold the very descriptor that the lookup by name returns.
		const slist_tpl<const vehicle_desc_t *> &list = vehicle_builder_t::get_info(road_wt, order);
		EXPECT_EQ(list.get_count(), 2u);
		EXPECT_TRUE(list.is_contained(vehicle_builder_t::get_info("Bus")));
	}

	// A replacement of another waytype takes the old kind out of its lists.
	read({ vehicle("Bus", track_wt) });
	for(uint8 order = 0; order < vehicle_builder_t::SORT_COUNT; order++) {
		SCOPED_TRACE((int)order);
		EXPECT_EQ(names(road_wt, order), "Car");
		EXPECT_EQ(names(track_wt, order), "Bus");
	}
}


TEST_F(VehicleBuilder, ListsAreSortedByFreightThenByTheirOrderThenByTheCommonKeys)
{
	pak_goods_t coal;
	coal.name = "Coal";
	coal.catg = 1;
	// The required goods go into the same pak as "Coal", because finish() adds none once goods are
	// registered.
	std::vector<pak_node_t> goods = required_goods_nodes();
	goods.push_back(pak_goods_node(coal));
	goods_manager_t::reset();
	read_pak_nodes(dir, std::move(goods), "goods.pak");

	// The parameters follow the columns of the table below. Several neighbours are plain integers,
	// so swapped values would still compile.
	auto v = [](const char *name, const char *freight, uint16 capacity, uint32 price, uint16 cost, uint16 speed, uint32 power,
		uint32 weight, uint16 intro, uint16 retire) {
		pak_vehicle_t p = vehicle(name);
		p.freight = freight;
		p.capacity = capacity;
		p.price = price;
		p.running_cost = cost;
		p.topspeed = speed;
		p.power = power;
		p.weight = weight;
		p.intro_date = intro;
		p.retire_date = retire;
		return p;
	};
	// Only the two passenger vehicles share a freight, so they alone can change places between
	// orders. "Bus" has the lower speed (70 against 90) and earlier introduction (23000 against
	// 23500). "Minibus" has the lower capacity, price and weight and retires earlier (24400
	// against 24500). Its power of 0 puts it behind "Bus" in order 6, although 0 is the smaller
	// number.
	read({
		//  name       freight       cap  price  cost speed power  kg     intro  retire
		v("Mailvan",   "Post",       10, 5000,  30,  80,  100,  3000,  24000, 25000),
		v("Bus",       "Passagiere", 40, 9000,  50,  70,  150,  8000,  23000, 24500),
		v("Minibus",   "Passagiere", 20, 4000,  50,  90,  0,    2000,  23500, 24400),
		v("Tractor",   "None",       0,  7000,  20,  60,  400,  9000,  22900, 26000),
		v("Coaltruck", "Coal",       30, 6000,  40,  60,  200,  7000,  23100, 24000),
	});
	finish();

	// Passengers, mail, none, then the goods categories, whatever the order.
	EXPECT_EQ(names(road_wt, 0), "Bus Minibus Mailvan Tractor Coaltruck");
	EXPECT_EQ(names(road_wt, 1), "Minibus Bus Mailvan Tractor Coaltruck");
	EXPECT_EQ(names(road_wt, 2), "Minibus Bus Mailvan Tractor Coaltruck");
	EXPECT_EQ(names(road_wt, 5), "Bus Minibus Mailvan Tractor Coaltruck");
	// Unpowered vehicles last.
	EXPECT_EQ(names(road_wt, 6), "Bus Minibus Mailvan Tractor Coaltruck");
	EXPECT_EQ(names(road_wt, 7), "Minibus Bus Mailvan Tractor Coaltruck");
	EXPECT_EQ(names(road_wt, 8), "Bus Minibus Mailvan Tractor Coaltruck");
	EXPECT_EQ(names(road_wt, 9), "Minibus Bus Mailvan Tractor Coaltruck");
}


TEST_F(VehicleBuilder, OrdersBreakTiesWithTheirSecondKeysAndTheCommonChain)
{
	auto v = [](const char *name, uint16 capacity, uint32 price, uint16 cost, uint32 power, uint8 engine) {
		pak_vehicle_t p = vehicle(name);
		p.freight = "Passagiere";
		p.capacity = capacity;
		p.price = price;
		p.running_cost = cost;
		p.power = power;
		p.engine_type = engine;
		return p;
	};
	// The rows differ in few values, so that ties reach the later keys. By price A, B and D tie at
	// 100; running cost 10 puts B and D before A, and capacity 10 puts B before D. With equal cost
	// per unit and capacity, B and C are decided by engine type, where steam precedes diesel and
	// diesel precedes electric.
	read({
		v("A", 10, 100, 20, 50, vehicle_desc_t::electric),
		v("B", 10, 100, 10, 50, vehicle_desc_t::diesel),
		v("C", 10, 200, 10, 50, vehicle_desc_t::steam),
		v("D", 20, 100, 10, 50, vehicle_desc_t::steam),
	});
	finish();
	// Price, then running cost.
	EXPECT_EQ(names(road_wt, 2), "B D A C");
	// Running cost, then price.
	EXPECT_EQ(names(road_wt, 3), "B D C A");
	// Cost per unit: D 10/20 before B and C 10/10 before A 20/10; then the
	// common chain (capacity, engine type).
	EXPECT_EQ(names(road_wt, 4), "D C B A");
	// No key of its own: capacity, then engine type.
	EXPECT_EQ(names(road_wt, 1), "C B A D");
}


TEST_F(VehicleBuilder, SpeedBonusInterpolatesTheRecordsOfTheTable)
{
	// Each line holds pairs of year and speed. The track line ends with a year that has no speed,
	// which must be reported but not fail the load.
	write_speedbonus("road=1950,60,1970,100\ntrack=1900,50,1950\n");
	log_capture_t log;
	ASSERT_TRUE(vehicle_builder_t::speedbonus_init(dir.path() + "/pak/"));
	EXPECT_TRUE(log.contains("Ill formed line in speedbonus.tab"));

	// Between two records the speed grows by the month: 1960 is halfway from 60 to 100 and gives
	// 80, and 66 of 240 months add 40 * 66 / 240 = 11 for 71. Before the first and after the last
	// record the nearest one holds.
	struct { sint32 monthyear; waytype_t wt; sint32 speed; } cases[] = {
		{ 1960 * 12, road_wt, 80 },
		{ 1940 * 12, road_wt, 60 },
		{ 1970 * 12, road_wt, 100 },
		{ 2050 * 12, road_wt, 100 },
		{ 1955 * 12 + 6, road_wt, 71 },
		// The odd value is dropped: one record only.
		{ 1800 * 12, track_wt, 50 },
		{ 2000 * 12, track_wt, 50 },
		// Without timeline the defaults.
		{ 0, road_wt, 60 },
		{ 0, air_wt, 350 },
		{ 0, maglev_wt, 200 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.monthyear << " " << (int)c.wt);
		EXPECT_EQ(vehicle_builder_t::get_speedbonus(c.monthyear, c.wt), c.speed);
	}
}


TEST_F(VehicleBuilder, WithoutRecordsTheSpeedBonusIsTheAverageOfTheAvailableEngines)
{
	log_capture_t log;
	// A missing table is reported by the return value and the log, and the queries below then fall
	// back on the vehicles.
	EXPECT_FALSE(vehicle_builder_t::speedbonus_init(dir.path() + "/nothing/"));
	EXPECT_TRUE(log.contains("Can't read speedbonus.tab"));

	auto engine = [](const char *name, uint16 speed, uint32 power, uint16 intro, uint16 retire) {
		pak_vehicle_t v = vehicle(name, track_wt);
		v.topspeed = speed;
		v.power = power;
		v.intro_date = intro;
		v.retire_date = retire;
		return v;
	};
	// "Wagon" is the fastest but has no power. If it counted, the average for 1945 would be 160
	// instead of 90.
	read({
		engine("Old", 60, 500, 1900 * 12, 1950 * 12),
		engine("New", 120, 900, 1940 * 12, 2000 * 12),
		engine("Wagon", 300, 0, 1900 * 12, 2000 * 12),
	});
	finish();
	// Both engines are available in 1945, (60 + 120) / 2 = 90, and only "New" is left in 1960.
	// When no engine is available, as in 2010 or on water, the default of the waytype is used.
	EXPECT_EQ(vehicle_builder_t::get_speedbonus(1945 * 12, track_wt), 90);
	EXPECT_EQ(vehicle_builder_t::get_speedbonus(1960 * 12, track_wt), 120);
	EXPECT_EQ(vehicle_builder_t::get_speedbonus(2010 * 12, track_wt), 80);
	EXPECT_EQ(vehicle_builder_t::get_speedbonus(1960 * 12, water_wt), 35);
	// A date whose low 16 bits are 0 counts every engine.
	EXPECT_EQ(vehicle_builder_t::get_speedbonus(65536, track_wt), 90);
}


TEST_F(VehicleBuilder, SpeedBonusRecordsSurviveASavegameAndShortFilesEndTheRecords)
{
	write_speedbonus("road=1950,60,1970,100\nair=1920,200\n");
	ASSERT_TRUE(vehicle_builder_t::speedbonus_init(dir.path() + "/pak/"));
	const std::string file = dir.path() + "/bonus.sve";
	write_then_read(file, loadsave_t::binary, KEL_SAVEGAME_VER_STR,
		[](loadsave_t &f) { vehicle_builder_t::rdwr_speedbonus(&f); },
		[](loadsave_t &f) {
			// Forgets the records first, so the speeds checked afterwards can only come from the
			// file.
			vehicle_builder_t::reset();
			vehicle_builder_t::rdwr_speedbonus(&f);
		});
	EXPECT_EQ(vehicle_builder_t::get_speedbonus(1960 * 12, road_wt), 80);
	EXPECT_EQ(vehicle_builder_t::get_speedbonus(1960 * 12, air_wt), 200);

	// A file that claims two billion records but ends after the count.
	const std::string short_file = dir.path() + "/short.sve";
	{
		loadsave_t f;
		ASSERT_TRUE(f.wr_open(short_file.c_str(), loadsave_t::binary, "pak/", KEL_SAVEGAME_VER_STR));
		sint32 count = 2000000000;
		f.rdwr_long(count);
		// One complete pair follows the count. It belongs to road, the first class, and must
		// survive although the rest is missing.
		sint32 year = 1950 * 12, speed = 70;
		f.rdwr_long(year);
		f.rdwr_long(speed);
		ASSERT_EQ(f.close(), nullptr);
	}
	loadsave_t f;
	ASSERT_TRUE(f.rd_open(short_file.c_str()));
	log_capture_t log;
	// Reading has to stop at the end of the file instead of running through the claimed count.
	vehicle_builder_t::rdwr_speedbonus(&f);
	EXPECT_TRUE(f.had_short_read());
	EXPECT_TRUE(log.contains("speed bonus records end early"));
	// The old road records would give 80 here, so 70 shows that they were replaced by the single
	// record read.
	EXPECT_EQ(vehicle_builder_t::get_speedbonus(1960 * 12, road_wt), 70);
	f.close();
}


TEST_F(VehicleBuilder, TheStandInForAMissingKindIsNeverAnElectricEngine)
{
	// The electric engine would score best by far.
	pak_vehicle_t electric = vehicle("Volt", track_wt);
	electric.power = 5000;
	electric.topspeed = 200;
	electric.engine_type = vehicle_desc_t::electric;
	pak_vehicle_t diesel = vehicle("Diesel", track_wt);
	diesel.power = 500;
	diesel.topspeed = 80;
	diesel.engine_type = vehicle_desc_t::diesel;
	read({ electric, diesel });
	finish();

	// The last row asks for no weight, power or speed at all and must still get a vehicle, unlike
	// vehikel_search at the end of this test.
	const struct { uint32 weight, power; sint32 speed; bool last; } cases[] = {
		{ 0, 1, 100, false }, { 100, 1, 100, true }, { 0, 0, 0, false },
	};
	for(const auto &c : cases) {
		const vehicle_desc_t *d = vehicle_builder_t::get_best_matching(track_wt, 0, c.weight, c.power, c.speed, nullptr, false,
			nullptr, c.last);
		ASSERT_NE(d, nullptr);
		EXPECT_STREQ(d->get_name(), "Diesel");
	}
	// The AI's choice takes the electric one when it may.
	EXPECT_STREQ(vehicle_builder_t::vehikel_search(track_wt, 0, 100, 100, nullptr, true, false)->get_name(), "Volt");
	// The flag after the null freight admits electric engines. With false the weaker "Diesel" is
	// the only candidate.
	EXPECT_STREQ(vehicle_builder_t::vehikel_search(track_wt, 0, 100, 100, nullptr, false, false)->get_name(), "Diesel");
	// Neither weight nor freight: nothing is wanted.
	EXPECT_EQ(vehicle_builder_t::vehikel_search(track_wt, 0, 0, 100, nullptr, true, false), nullptr);
}

// Factories: construction and modes, the production step, fields,
// rotation, and the factory record in a world savegame.

#include "kelfab.h"

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/fabrikbauer.h"
#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/settings.h"
#include "descriptor/factory_desc.h"
#include "kelcity.h"
#include "kelware.h"
#include "kelworld.h"
#include "obj/field.h"
#include "obj/gebaeude.h"
#include "obj/leitung2.h"
#include "dataobj/powernet.h"
#include "pakwriter/building_nodes.h"
#include "player/kelplay.h"
#include "support/factory_paks.h"
#include "support/fake_window_services.h"
#include "support/log_capture.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/cbuffer.h"
#include "utils/kelrandom.h"

namespace {

// The power nets and the transformer lists, which outlive a world.
void reset_power()
{
	powernet_t::new_world();
	pumpe_t::new_world();
	senke_t::new_world();
}

// A file's bytes, empty when it cannot be read.
std::string read_file_bytes(const char *path)
{
	std::string bytes;
	if(FILE *file = fopen(path, "rb")) {
		char buffer[4096];
		size_t n;
		while((n = fread(buffer, 1, sizeof buffer, file)) > 0) {
			bytes.append(buffer, n);
		}
		fclose(file);
	}
	return bytes;
}

pak_node_t wheat_images()
{
	std::vector<pak_node_t> images;
	images.push_back(pak_image_node(rle_encode({ 0x8000u | 500u }, 1, 1), false));
	return pak_skin_node(obj_field, "Wheat", pak_imagelist_node(std::move(images)));
}

// "Mine" makes coal; "Works" turns coal and ore (at half the consumption
// factor) into steel (at twice the production factor); "Plant" only takes
// ore; "Sun Power Plant" has no slots and makes power, "Coal Power Plant"
// makes it from coal; "Quarry" makes ore and grows once; "Farm" (2 x 1, four layouts) makes coal and lays out fields. With
// swapped_works the works lists its inputs the other way round; with
// boosted every kind gains from passengers and mail.
std::vector<pak_node_t> factory_nodes(bool swapped_works = false, bool boosted = false)
{
	pak_factory_t f;
	f.productivity = 100;
	if(boosted) {
		f.pax_boost = 64;
		f.mail_boost = 32;
		// The level sets the passengers and mail asked for: enough that
		// each arrival moves the boosts a little.
		f.level = 200;
	}
	std::vector<pak_node_t> nodes;
	nodes.push_back(factory_pak_node("Mine", f, {}, { pak_factory_product_node("Coal", 100) }));
	std::vector<pak_node_t> works_in;
	works_in.push_back(pak_factory_supplier_node("Coal", 50, 0, 256));
	works_in.push_back(pak_factory_supplier_node("Ore", 50, 0, 128));
	if(swapped_works) {
		std::swap(works_in[0], works_in[1]);
	}
	nodes.push_back(factory_pak_node("Works", f, std::move(works_in), { pak_factory_product_node("Steel", 80, 512) }));
	nodes.push_back(factory_pak_node("Plant", f, { pak_factory_supplier_node("Ore", 40, 0, 256) }, {}));
	nodes.push_back(factory_pak_node("Sun Power Plant", f, {}, {}));
	nodes.push_back(factory_pak_node("Coal Power Plant", f, { pak_factory_supplier_node("Coal", 40, 0, 256) }, {}));
	pak_factory_t growing = f;
	growing.expand_probability = 10000;
	growing.expand_minimum = 50;
	growing.expand_times = 1;
	nodes.push_back(factory_pak_node("Quarry", growing, {}, { pak_factory_product_node("Ore", 100) }));
	nodes.push_back(factory_pak_node("Farm", f, {}, { pak_factory_product_node("Coal", 100) },
		pak_field_group_node(2000, 6, 2, 4, { pak_field_class_node(false, 30, 5, 1, wheat_images()) }), 2, 1, 4));
	return nodes;
}

// What a step leaves of a factory that anyone can read: every slot and
// its figures, the status, boosts and counters, the arrival windows and the
// month's figures.
void factory_state(const fabrik_t *fab, std::vector<sint64> &state)
{
	for(const vector_tpl<ware_production_t> *slots : { &fab->get_input(), &fab->get_output() }) {
		for(const ware_production_t &slot : *slots) {
			state.insert(state.end(), { slot.stock, slot.capacity, slot.shipment_size, slot.ordering, slot.weighted_sum_storage });
			for(int m = 0; m < ware_production_t::MAX_MONTH; m++) {
				for(int c = 0; c < ware_production_t::MAX_FAB_GOODS_STAT; c++) {
					state.push_back(slot.get_stat(m, c));
				}
			}
		}
	}
	state.insert(state.end(), { fab->is_currently_producing(), fab->get_status(), fab->get_base_production(),
		fab->get_prodfactor_electric(), fab->get_prodfactor_pax(), fab->get_prodfactor_mail(), fab->get_full_outputs(),
		fab->get_empty_inputs(), fab->get_saturated_demands(), fab->get_smoke_cycles(), fab->get_input_total(),
		fab->get_output_total() });
	for(const fabrik_t::arrival_statistics_t *a : { &fab->get_pax_arrivals(), &fab->get_mail_arrivals() }) {
		state.insert(state.end(), { a->current, a->active_slot_count, a->total });
	}
	for(int m = 0; m < fabrik_t::MAX_MONTH; m++) {
		for(int c = 0; c < fabrik_t::MAX_FAB_STAT; c++) {
			state.push_back(fab->get_stat(m, c));
		}
	}
}


class Factory : public ::testing::Test
{
protected:
	temp_dir_t dir;
	fake_window_services_t windows;
	std::unique_ptr<test_world_t> w;
	std::optional<pak_test_folder_t> folder;

	void SetUp() override
	{
		folder.emplace(dir);
		load_paks(false);
		make_world();
	}

	void TearDown() override
	{
		w.reset();
		reset_factory_registries();
		folder.reset();
	}

	void load_paks(bool swapped_works)
	{
		reset_factory_registries();
		load_factory_pak(dir, factory_nodes(swapped_works));
		hausbauer_t::new_world();
	}

	void make_world(const char *config = nullptr)
	{
		w.reset();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(24, 24, o);
		if(config) {
			w->configure(dir, config);
		}
	}

	karte_t &world() { return w->world(); }

	// A factory of the kind built at k with that base production.
	fabrik_t *place(const char *kind, koord k, sint32 production = 100, bool fields = false)
	{
		const factory_desc_t *desc = factory_builder_t::get_desc(kind);
		EXPECT_NE(desc, nullptr) << kind;
		fabrik_t *fab = new fabrik_t(koord3d(k, 0), world().get_player(0), desc, production);
		fab->build(0, fields, false);
		world().add_fab(fab);
		return fab;
	}

	void save(const char *name)
	{
		ASSERT_TRUE(world().save(name, loadsave_t::zipped, env_t::savegame_version_str, true)) << name;
	}

	static fabrik_t *factory(koord k)
	{
		fabrik_t *fab = fabrik_t::get_fab(k);
		EXPECT_NE(fab, nullptr) << k.get_str();
		return fab;
	}

	// The deliveries both step comparisons make at step i: ore and coal to
	// the plants and works, passengers and mail to the first mine and the
	// second mine (fabs as the comparisons place them).
	static void deliver_on_schedule(int i, const std::vector<fabrik_t *> &fabs, fabrik_t *works)
	{
		const goods_desc_t *coal = goods_manager_t::get_info("Coal");
		const goods_desc_t *ore = goods_manager_t::get_info("Ore");
		if(i % 45 == 7) {
			fabs[2]->liefere_an(ore, 1 + i % 2);
			fabs[4]->liefere_an(coal, 1);
		}
		if(i % 70 == 20) {
			works->liefere_an(coal, 3);
			works->liefere_an(ore, 2);
		}
		if(i % 33 == 9) {
			fabs[0]->liefere_an(goods_manager_t::passengers, 5);
			fabs[6]->liefere_an(goods_manager_t::mail, 2);
		}
	}

	// Saves the world to file in binary, loads it back and finds every
	// factory anew at its kind's place; false when the load or a factory
	// is missing (the failure is noted).
	template<class kinds_t>
	bool reload_and_find(const char *file, const kinds_t &kinds, std::vector<fabrik_t *> &fabs)
	{
		EXPECT_TRUE(world().save(file, loadsave_t::binary, env_t::savegame_version_str, true)) << file;
		if(!world().load(file)) {
			ADD_FAILURE() << world().get_load_error();
			return false;
		}
		for(size_t k = 0; k < fabs.size(); k++) {
			fabs[k] = factory(kinds[k].at);
			if(fabs[k] == nullptr) {
				return false;
			}
		}
		return true;
	}
};

} // namespace


// The modes follow the slots and the just-in-time setting.
TEST_F(Factory, ModesFollowTheSlotsAndJustInTime)
{
	struct case_t
	{
		const char *kind;
		uint8 jit;
		sint32 production, demand, boost;
	};
	const case_t cases[] = {
		{ "Mine", 0, 1, 0, 3 }, { "Works", 1, 3, 3, 3 }, { "Plant", 0, 5, 3, 3 },
		// Electric demand 65535 (default) counts as a demand.
		{ "Mine", 2, 2, 0, 2 }, { "Works", 2, 4, 1, 2 }, { "Plant", 2, 6, 2, 2 },
	};
	sint16 x = 1;
	for(const case_t &c : cases) {
		SCOPED_TRACE(std::string(c.kind) + " jit " + std::to_string(c.jit));
		world().get_settings().set_just_in_time(c.jit);
		fabrik_t *fab = place(c.kind, koord(x, 1));
		x = (sint16)(x + 3);
		EXPECT_EQ(fab->get_production_mode(), c.production);
		EXPECT_EQ(fab->get_demand_mode(), c.demand);
		EXPECT_EQ(fab->get_boost_mode(), c.boost);
		EXPECT_EQ(fabrik_t::get_fab(koord(fab->get_pos().x, fab->get_pos().y)), fab);
	}
}


// A new producer starts just below capacity; a consumer in just-in-time 2
// starts empty with its demand at capacity.
TEST_F(Factory, NewFactoriesStartStocked)
{
	const fabrik_t *mine = place("Mine", koord(2, 2));
	const ware_production_t &coal = mine->get_output()[0];
	// 100 goods per 100 production: 100 x 2^18 / 256 slot units.
	EXPECT_EQ(coal.capacity, 100 * 1024);
	EXPECT_EQ(coal.stock, coal.capacity - 1);
	// 100 goods ship 10 at a time.
	EXPECT_EQ(coal.shipment_size, 10 * 1024);

	world().get_settings().set_just_in_time(2);
	const fabrik_t *plant = place("Plant", koord(6, 2));
	EXPECT_EQ(plant->get_input()[0].stock, 0);
	EXPECT_EQ(plant->get_input()[0].demand_level(), plant->get_input()[0].capacity);
	EXPECT_EQ(plant->get_empty_inputs(), 1);
	EXPECT_EQ(plant->get_saturated_demands(), 1);
}


// The work of a step carries its fraction to the next; below twice the
// shipment size the whole work goes into the output; a step of 0 ms
// changes nothing.
TEST_F(Factory, ClassicProducerTurnsItsWorkIntoStock)
{
	fabrik_t *mine = place("Mine", koord(2, 2));
	ware_production_t &coal = mine->get_output()[0];
	coal.stock = 0;

	mine->step(0);
	EXPECT_EQ(coal.stock, 0);
	EXPECT_FALSE(mine->is_currently_producing());

	// 256 x 1000 ms x 100 = 25,600,000 / 65536 = 390 and 40,000 left over.
	mine->step(1000);
	EXPECT_EQ(coal.stock, 390);
	EXPECT_EQ(coal.get_stat(0, ware_production_t::PRODUCED), 390 * 256);
	EXPECT_TRUE(mine->is_currently_producing());
	mine->step(1000);
	EXPECT_EQ(coal.stock, 390 + 391);

	// At three quarters of its capacity it reports idle while it still
	// fills up.
	coal.stock = coal.capacity * 3 / 4;
	const sint32 before = coal.stock;
	mine->step(1000);
	EXPECT_GT(coal.stock, before);
	EXPECT_FALSE(mine->is_currently_producing());
}


// One step of 1000 ms at a base production of 100 is 390 slot units of
// work in every mode; what each mode does with it.
TEST_F(Factory, EveryModeTurnsTheWorkOfAStepIntoGoods)
{
	struct case_t
	{
		const char *what;
		const char *kind;
		uint8 jit;
		sint32 mode;
		sint32 input_stock;  // -1: leave the slots as built
		sint32 output_stock;
		sint32 input_after, output_after;
		sint32 demand_after;  // of input 0, -1: not looked at
		bool producing;
	};
	const case_t cases[] = {
		{ "classic producer", "Mine", 0, 1, -1, 0, 0, 390, -1, true },
		{ "just-in-time producer", "Mine", 2, 2, -1, 0, 0, 390, -1, true },
		{ "just-in-time producer, full", "Mine", 2, 2, -1, 100 * 1024, 0, 100 * 1024, -1, false },
		{ "classic manufacturer", "Works", 0, 3, 20000, 0, 20000 - 390, 390, -1, true },
		{ "just-in-time manufacturer", "Works", 2, 4, 20000, 0, 20000 - 390, 390, 390, true },
		{ "classic consumer", "Plant", 0, 5, 1000, 0, 610, 0, -1, true },
		{ "classic consumer running dry", "Plant", 0, 5, 100, 0, 0, 0, -1, false },
		{ "just-in-time consumer", "Plant", 2, 6, 1000, 0, 610, 0, 390, true },
		{ "just-in-time power plant", "Sun Power Plant", 2, 7, -1, 0, 0, 0, -1, true },
		{ "classic power plant", "Sun Power Plant", 0, 8, -1, 0, 0, 0, -1, true },
	};
	sint16 x = 1;
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		world().get_settings().set_just_in_time(c.jit);
		fabrik_t *fab = place(c.kind, koord(x, 2));
		x = (sint16)(x + 2);
		ASSERT_EQ(fab->get_production_mode(), c.mode);
		for(ware_production_t &slot : fab->get_input()) {
			if(c.input_stock >= 0) {
				slot.stock = c.input_stock;
				slot.demand_level() = 0;
			}
		}
		for(ware_production_t &slot : fab->get_output()) {
			slot.stock = c.output_stock;
		}
		fab->rebuild_inactive_cache();
		fab->step(1000);
		if(!fab->get_input().empty()) {
			EXPECT_EQ(fab->get_input()[0].stock, c.input_after);
			if(c.demand_after >= 0) {
				EXPECT_EQ(fab->get_input()[0].demand_level(), c.demand_after);
			}
		}
		if(!fab->get_output().empty()) {
			EXPECT_EQ(fab->get_output()[0].stock, c.output_after);
		}
		EXPECT_EQ(fab->is_currently_producing(), c.producing);
	}
}


// The rate ramps: full up to the minimum, falling to 0 at the maximum,
// never below 5 % in between.
TEST(FactoryRamp, WorkRateFallsBetweenMinimumAndMaximum)
{
	struct case_t
	{
		sint32 amount, minimum, maximum, rate;
	};
	const case_t cases[] = {
		{ 0, 10, 20, 65536 }, { 10, 10, 20, 65536 }, { 15, 10, 20, 32768 }, { 20, 10, 20, 0 }, { 25, 10, 20, 0 },
		{ 199, 100, 200, 3276 }, { 5, 10, 10, 65536 },
	};
	for(const case_t &c : cases) {
		EXPECT_EQ(fabrik_t::calculate_work_rate_ramp(c.amount, c.minimum, c.maximum), c.rate)
			<< c.amount << " in " << c.minimum << ".." << c.maximum;
	}
}


// A just-in-time power plant whose inputs ran dry keeps supplying what it
// supplied last.
TEST_F(Factory, PowerPlantWithEmptyInputsKeepsItsLastSupply)
{
	reset_power();
	world().get_settings().set_just_in_time(2);
	fabrik_t *plant = place("Coal Power Plant", koord(5, 5));
	pumpe_t *source = new pumpe_t(koord3d(5, 6, 0), nullptr);
	ASSERT_TRUE(w->surface(koord(5, 6))->obj_add(source));
	source->finish_rd();
	ASSERT_EQ(source->get_factory(), plant);
	ASSERT_EQ(plant->get_production_mode(), 6);

	plant->get_input()[0].stock = 100;
	plant->get_input()[0].demand_level() = 0;
	plant->rebuild_inactive_cache();
	plant->step(1000);
	EXPECT_EQ(plant->get_input()[0].stock, 0);
	EXPECT_EQ(plant->get_empty_inputs(), 1);
	const uint32 supply = plant->get_power_supply();
	EXPECT_GT(supply, 0u);
	for(int i = 0; i < 3; i++) {
		plant->step(1000);
		EXPECT_EQ(plant->get_power_supply(), supply);
	}
	w.reset();
	reset_power();
}


// Every 256th smoke cycle tries one expansion.
TEST_F(Factory, SmokeCyclesWrappingTryOneExpansion)
{
	fabrik_t *quarry = place("Quarry", koord(5, 5), 1000);
	int changes = 0;
	for(int i = 0; i < 300; i++) {
		const sint32 before = quarry->get_base_production();
		const uint8 cycles = quarry->get_smoke_cycles();
		quarry->get_output()[0].stock = 0;
		quarry->step(1100);
		EXPECT_EQ((uint8)(cycles + 1), quarry->get_smoke_cycles());
		if(quarry->get_base_production() != before) {
			changes++;
			EXPECT_EQ(quarry->get_smoke_cycles(), 0);
			EXPECT_EQ(quarry->get_base_production(), 1050);
		}
	}
	EXPECT_EQ(changes, 1);
	EXPECT_EQ(quarry->get_expansions(), 1);
}


// A manufacturer takes from every input what it put into its output.
TEST_F(Factory, ManufacturerConsumesWhatItProduces)
{
	fabrik_t *works = place("Works", koord(2, 2));
	for(ware_production_t &slot : works->get_input()) {
		slot.stock = 20000;
	}
	works->step(1000);
	const sint32 made = works->get_output()[0].stock;
	EXPECT_EQ(made, 390);
	EXPECT_EQ(works->get_input()[0].stock, 20000 - made);
	EXPECT_EQ(works->get_input()[1].stock, 20000 - made);
	EXPECT_EQ(works->get_input()[1].get_stat(0, ware_production_t::CONSUMED), (sint64)made * 128);
	EXPECT_EQ(works->get_output()[0].get_stat(0, ware_production_t::PRODUCED), (sint64)made * 512);
}


// In just-in-time 2 a manufacturer with one empty input makes nothing but
// keeps asking for more.
TEST_F(Factory, JustInTimeManufacturerWithAnEmptyInputOnlyRaisesDemand)
{
	world().get_settings().set_just_in_time(2);
	fabrik_t *works = place("Works", koord(2, 2));
	works->get_input()[0].stock = 0;
	works->get_input()[1].stock = 5000;
	for(ware_production_t &slot : works->get_input()) {
		slot.demand_level() = 0;
	}
	works->rebuild_inactive_cache();
	ASSERT_EQ(works->get_empty_inputs(), 1);

	for(int i = 0; i < 3; i++) {
		const sint32 demand = works->get_input()[0].demand_level();
		works->step(1000);
		EXPECT_GT(works->get_input()[0].demand_level(), demand);
	}
	EXPECT_EQ(works->get_output()[0].stock, 0);
	EXPECT_EQ(works->get_input()[1].stock, 5000);
	EXPECT_FALSE(works->is_currently_producing());
}


// Status of a consumer with empty inputs: 0 with a stop, 3 without.
TEST_F(Factory, ConsumerStatusDependsOnItsStop)
{
	fabrik_t *plant = place("Plant", koord(2, 2));
	plant->recalc_factory_status();
	EXPECT_EQ(plant->get_status(), 3);
	halthandle_t halt = haltestelle_t::create(koord(3, 2), world().get_player(0));
	plant->link_halt(halt);
	plant->recalc_factory_status();
	EXPECT_EQ(plant->get_status(), 0);
	plant->unlink_halt(halt);
	haltestelle_t::destroy(halt);
}


// The status and the totals the factory window shows follow each change of
// a slot they are worked out from: the same as a factory that never worked
// them out before, with the same slots.
TEST_F(Factory, StatusAndTotalsFollowEachChangeOfTheSlots)
{
	fabrik_t *works = place("Works", koord(2, 2));
	struct case_t
	{
		const char *what;
		int slot; // inputs first, then the output
		sint32 stock, capacity;
		sint64 in_transit;
	};
	ware_production_t &steel = works->get_output()[0];
	const sint32 coal_capacity = works->get_input()[0].capacity, steel_capacity = steel.capacity;
	const case_t cases[] = {
		{ "coal on its way", 0, 0, coal_capacity, 5 },
		{ "ore in stock", 1, 5000, works->get_input()[1].capacity, 0 },
		{ "steel nearly full", 2, steel_capacity * 3 / 4 + 1, steel_capacity, 0 },
		{ "coal full", 0, coal_capacity, coal_capacity, 5 },
		{ "a larger steel store", 2, steel_capacity * 3 / 4 + 1, steel_capacity * 2, 0 },
		{ "no more coal on its way", 0, coal_capacity, coal_capacity, 0 },
		{ "steel gone", 2, 0, steel_capacity, 0 },
	};
	works->recalc_factory_status();
	sint16 x = 4;
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		ware_production_t &slot = c.slot < 2 ? works->get_input()[c.slot] : steel;
		slot.stock = c.stock;
		slot.capacity = c.capacity;
		slot.statistics[0][ware_production_t::IN_TRANSIT] = c.in_transit;
		works->recalc_factory_status();

		fabrik_t *fresh = place("Works", koord(x, 10));
		x = (sint16)(x + 2);
		for(uint32 i = 0; i < 2; i++) {
			ware_production_t &to = fresh->get_input()[i];
			const ware_production_t &from = works->get_input()[i];
			to.stock = from.stock;
			to.capacity = from.capacity;
			to.statistics[0][ware_production_t::IN_TRANSIT] = from.statistics[0][ware_production_t::IN_TRANSIT];
		}
		fresh->get_output()[0].stock = steel.stock;
		fresh->get_output()[0].capacity = steel.capacity;
		fresh->recalc_factory_status();
		EXPECT_EQ(works->get_status(), fresh->get_status());
		EXPECT_EQ(works->get_input_total(), fresh->get_input_total());
		EXPECT_EQ(works->get_output_total(), fresh->get_output_total());
		EXPECT_EQ(works->get_transit_total(), fresh->get_transit_total());
		EXPECT_EQ(works->get_transit_total(), (uint32)(works->get_input()[0].statistics[0][ware_production_t::IN_TRANSIT]
			+ works->get_input()[1].statistics[0][ware_production_t::IN_TRANSIT]));
		EXPECT_EQ(works->get_input_total(), (uint32)(((sint64)works->get_input()[0].stock * 256 + (sint64)works->get_input()[1].stock * 128) >> 18));
		EXPECT_EQ(works->get_output_total(), (uint32)(((sint64)steel.stock * 512) >> 18));
	}
}


// A capacity below 1024 slot units with a large work must not divide by
// zero in the classic output limit.
TEST_F(Factory, ClassicOutputLimitOfATinyStore)
{
	fabrik_t *mine = place("Mine", koord(2, 2));
	ware_production_t &coal = mine->get_output()[0];
	coal.capacity = 1000;
	coal.shipment_size = 1;
	coal.stock = 500;
	const uint32 n = mine->scale_output_production(0, 0x7FFFFFFF);
	EXPECT_GT(n, 0u);
	EXPECT_LT(n, 0x7FFFFFFFu);
	EXPECT_EQ(mine->scale_output_production(0, 1000), 500u);
}


// The farm lays out fields around itself by the synchronised generator;
// the same seed gives the same fields and the same figures, step by step.
TEST_F(Factory, TwoWorldsSteppedAlikeAgree)
{
	auto run = [this]() {
		make_world();
		setkelrand(4711, 4711);
		fabrik_t *farm = place("Farm", koord(8, 8), 100, true);
		fabrik_t *mine = place("Mine", koord(3, 3));
		fabrik_t *works = place("Works", koord(16, 16));
		works->get_input()[0].stock = 30000;
		works->get_input()[1].stock = 30000;
		std::vector<sint64> trace;
		for(int i = 0; i < 600; i++) {
			for(fabrik_t *fab : { farm, mine, works }) {
				fab->step(250 + (uint32)(i % 7) * 100);
				trace.push_back(fab->get_output()[0].stock);
				trace.push_back(fab->get_base_production());
			}
			if(i % 100 == 99) {
				for(fabrik_t *fab : { farm, mine, works }) {
					fab->new_month();
					trace.push_back(fab->get_stat(1, fabrik_t::FAB_PRODUCTION));
				}
			}
		}
		for(const fabrik_t::field_data_t &f : farm->get_fields()) {
			trace.push_back(f.location.x * 100 + f.location.y);
		}
		trace.push_back(farm->get_smoke_cycles());
		trace.push_back(kelrand_plain());
		return std::make_pair(trace, farm->get_field_count());
	};
	const auto first = run();
	const auto second = run();
	EXPECT_GE(first.second, 2u);
	EXPECT_EQ(first.first, second.first);
}


// A month's figures are the averages of what every step of the month
// booked, weighted by the step's time: each step books the slots' stocks at
// their factors, the boosted production at the month length and the power
// exchanged, while deliveries, passengers and mail, power, the base
// production, the month length and a save and load change them between
// steps. A second mine fills up and a second plant without power waits
// for its coal: most of their steps change nothing but the figures, and
// the reads, the month's ends, the save, the deliveries and the new base
// production fall amid such runs. The reference here sums what each step
// should have booked.
TEST_F(Factory, MonthFiguresAverageWhatEveryStepBooked)
{
	pak_factory_t f;
	f.productivity = 100;
	f.pax_boost = 64;
	f.mail_boost = 32;
	// A level of 4 or more asks for mail.
	f.level = 8;
	std::vector<pak_node_t> nodes;
	nodes.push_back(factory_pak_node("Mine", f, {}, { pak_factory_product_node("Coal", 100) }));
	std::vector<pak_node_t> works_in;
	works_in.push_back(pak_factory_supplier_node("Coal", 50, 0, 256));
	works_in.push_back(pak_factory_supplier_node("Ore", 50, 0, 128));
	nodes.push_back(factory_pak_node("Works", f, std::move(works_in), { pak_factory_product_node("Steel", 80, 512) }));
	nodes.push_back(factory_pak_node("Coal Power Plant", f, { pak_factory_supplier_node("Coal", 40, 0, 192) }, {}));

	// What one factory's month should give: the sums of the steps' figures
	// times their time.
	struct reference_t
	{
		koord at;
		sint64 time = 0;
		sint64 production = 0, electric = 0, pax = 0, mail = 0, power = 0;
		std::vector<sint64> storage;
	};

	for(const uint8 jit : { 0, 2 }) {
		SCOPED_TRACE(jit);
		reset_power();
		reset_factory_registries();
		load_factory_pak(dir, nodes);
		hausbauer_t::new_world();
		make_world();
		world().get_settings().set_just_in_time(jit);
		world().get_settings().set_bits_per_month(18);
		setkelrand(99, 99);

		// The plant feeds the works through a line; the mine has no power.
		place("Coal Power Plant", koord(5, 5));
		place("Works", koord(5, 9));
		place("Mine", koord(12, 3));
		place("Mine", koord(18, 4));
		place("Coal Power Plant", koord(16, 16));
		const koord power_tiles[] = { koord(5, 6), koord(5, 7), koord(5, 8) };
		leitung_t *const lines[] = { new pumpe_t(koord3d(power_tiles[0], 0), nullptr),
			new leitung_t(koord3d(power_tiles[1], 0), nullptr), new senke_t(koord3d(power_tiles[2], 0), nullptr) };
		for(leitung_t *lt : lines) {
			ASSERT_TRUE(w->surface(lt->get_pos().get_2d())->obj_add(lt));
			lt->finish_rd();
		}
		ASSERT_TRUE(factory(koord(5, 5))->is_transformer_connected());
		ASSERT_TRUE(factory(koord(5, 9))->is_transformer_connected());

		std::vector<reference_t> refs(5);
		refs[0].at = koord(5, 5);
		refs[1].at = koord(5, 9);
		refs[2].at = koord(12, 3);
		refs[3].at = koord(18, 4);
		refs[4].at = koord(16, 16);
		const goods_desc_t *coal = goods_manager_t::get_info("Coal");
		const goods_desc_t *ore = goods_manager_t::get_info("Ore");
		int months = 0;

		for(int i = 0; i < 900; i++) {
			fabrik_t *plant = factory(refs[0].at);
			fabrik_t *works = factory(refs[1].at);
			fabrik_t *mine = factory(refs[2].at);
			fabrik_t *full_mine = factory(refs[3].at);
			fabrik_t *idle_plant = factory(refs[4].at);
			ASSERT_TRUE(plant && works && mine && full_mine && idle_plant);

			// The changes between steps.
			if(i % 40 == 0) {
				plant->liefere_an(coal, 30 + i % 7);
			}
			if(i % 25 == 3) {
				works->liefere_an(coal, 20);
				works->liefere_an(ore, 11 + i % 5);
			}
			if(i % 17 == 5) {
				mine->liefere_an(goods_manager_t::passengers, 9);
				works->liefere_an(goods_manager_t::mail, 4);
			}
			if(i % 150 == 70) {
				mine->get_output()[0].stock = 0;
			}
			if(i % 60 == 13) {
				idle_plant->liefere_an(coal, 1);
			}
			if(i % 130 == 77) {
				full_mine->liefere_an(goods_manager_t::passengers, 6);
			}
			if(i == 300) {
				works->set_base_production(170);
			}
			if(i == 560) {
				full_mine->set_base_production(140);
			}
			if(i == 420) {
				world().get_settings().set_bits_per_month(20);
			}
			if(i == 640) {
				world().get_settings().set_bits_per_month(17);
			}
			if(i == 500) {
				save("weighted.sve");
				ASSERT_TRUE(world().load("weighted.sve")) << world().get_load_error();
				continue;
			}

			const uint32 delta_t = 200 + (uint32)(i % 11) * 90;
			const sint16 bits = world().get_settings().get_bits_per_month();
			for(reference_t &ref : refs) {
				fabrik_t *fab = factory(ref.at);
				const factory_desc_t *desc = fab->get_desc();
				// What the step books is read before it where the step changes
				// it only after booking.
				const sint64 base = fab->get_base_production();
				const sint64 pax = fab->get_prodfactor_pax();
				const sint64 mail = fab->get_prodfactor_mail();
				const sint64 demand = fab->get_power_demand();
				const sint64 satisfaction = fab->get_power_satisfaction();
				fab->step(delta_t);
				const sint64 electric = fab->get_prodfactor_electric();
				const sint64 boosted = (base * (256 + pax + mail + electric)) >> 8;
				const sint64 production = bits >= 18 ? boosted << (bits - 18) : boosted >> (18 - bits);
				const sint64 power = desc->is_electricity_producer()
					? ((sint64)fab->get_power_supply() * fab->get_power_consumption()) >> 16
					: -((demand * satisfaction + 65535) >> 16);
				EXPECT_EQ(fab->get_stat(0, fabrik_t::FAB_PRODUCTION), production) << i;
				EXPECT_EQ(fab->get_stat(0, fabrik_t::FAB_BOOST_ELECTRIC), electric) << i;
				EXPECT_EQ(fab->get_stat(0, fabrik_t::FAB_POWER), power) << i;
				ref.time += delta_t;
				ref.production += delta_t * production;
				ref.electric += delta_t * electric;
				ref.pax += delta_t * pax;
				ref.mail += delta_t * mail;
				ref.power += delta_t * power;
				ref.storage.resize(fab->get_input().get_count() + fab->get_output().get_count());
				uint32 k = 0;
				for(const ware_production_t &slot : fab->get_input()) {
					const sint64 amount = (sint64)desc->get_supplier((uint16)k)->get_consumption() * slot.stock;
					EXPECT_EQ(slot.get_stat(0, ware_production_t::STORAGE), amount) << i;
					ref.storage[k++] += delta_t * amount;
				}
				for(const ware_production_t &slot : fab->get_output()) {
					const uint16 product = (uint16)(k - fab->get_input().get_count());
					const sint64 amount = (sint64)desc->get_product(product)->get_factor() * slot.stock;
					EXPECT_EQ(slot.get_stat(0, ware_production_t::STORAGE), amount) << i;
					ref.storage[k++] += delta_t * amount;
				}
			}
			powernet_t::step_all(delta_t);
			pumpe_t::step_all(delta_t);
			senke_t::step_all(delta_t);

			if(i % 97 == 96 || i == 899) {
				months++;
				for(reference_t &ref : refs) {
					fabrik_t *fab = factory(ref.at);
					fab->new_month();
					SCOPED_TRACE(fab->get_name());
					EXPECT_EQ(fab->get_stat(1, fabrik_t::FAB_PRODUCTION), ref.production / ref.time) << i;
					EXPECT_EQ(fab->get_stat(1, fabrik_t::FAB_BOOST_ELECTRIC), ref.electric / ref.time) << i;
					EXPECT_EQ(fab->get_stat(1, fabrik_t::FAB_BOOST_PAX), ref.pax / ref.time) << i;
					EXPECT_EQ(fab->get_stat(1, fabrik_t::FAB_BOOST_MAIL), ref.mail / ref.time) << i;
					EXPECT_EQ(fab->get_stat(1, fabrik_t::FAB_POWER), ref.power / ref.time) << i;
					uint32 k = 0;
					for(const vector_tpl<ware_production_t> *slots : { &fab->get_input(), &fab->get_output() }) {
						for(const ware_production_t &slot : *slots) {
							EXPECT_EQ(slot.get_stat(1, ware_production_t::STORAGE), ref.storage[k++] / ref.time) << i;
						}
					}
					const koord at = ref.at;
					ref = reference_t();
					ref.at = at;
				}
			}
		}
		EXPECT_EQ(months, 10);
		// The figures did change along the way: boosts, power and stocks.
		const fabrik_t *works = factory(refs[1].at);
		const fabrik_t *mine = factory(refs[2].at);
		const fabrik_t *full_mine = factory(refs[3].at);
		const fabrik_t *idle_plant = factory(refs[4].at);
		bool boosted = false, powered = false, idle_stored = false;
		for(int m = 1; m <= 10; m++) {
			boosted |= mine->get_stat(m, fabrik_t::FAB_BOOST_PAX) > 0 && works->get_stat(m, fabrik_t::FAB_BOOST_MAIL) > 0
				&& full_mine->get_stat(m, fabrik_t::FAB_BOOST_PAX) > 0;
			powered |= works->get_stat(m, fabrik_t::FAB_POWER) < 0 && works->get_stat(m, fabrik_t::FAB_BOOST_ELECTRIC) > 0;
			idle_stored |= idle_plant->get_input()[0].get_stat(m, ware_production_t::STORAGE) > 0;
		}
		EXPECT_TRUE(boosted);
		EXPECT_TRUE(powered);
		EXPECT_TRUE(idle_stored);
		// The second mine stood full (or as full as its limit lets it get).
		const ware_production_t &mined = full_mine->get_output()[0];
		EXPECT_GT((sint64)mined.stock * 4, (sint64)mined.capacity * 3);
		w.reset();
		reset_power();
	}
}


// A step that changes nothing but the clocks and the month's figures may
// skip the full step's work: the same world stepped the short and the full
// way leaves every factory alike after every step (stocks, demands,
// counters, every figure of every month) and saves the same files all
// along (a step's clocks show only there), with a load in the middle. The factories are idle, full or
// waiting among deliveries, passengers and mail, a new base production,
// month ends and steps of every length; a power plant feeds a works until
// their net is cut, joined again and the plant's transformer goes.
TEST_F(Factory, ShortStepsLeaveWhatFullStepsLeave)
{
	struct kind_t
	{
		const char *name;
		koord at;
	};
	const kind_t kinds[] = { { "Mine", koord(2, 2) }, { "Works", koord(6, 2) }, { "Plant", koord(10, 2) },
		{ "Sun Power Plant", koord(14, 2) }, { "Coal Power Plant", koord(18, 2) }, { "Quarry", koord(2, 8) },
		{ "Mine", koord(6, 8) }, { "Coal Power Plant", koord(14, 14) }, { "Works", koord(14, 18) } };
	// The line between the powered plant and works: its pump, the middle
	// and its sink.
	const koord power_tiles[] = { koord(14, 15), koord(14, 16), koord(14, 17) };
	auto add_line = [this](leitung_t *lt) {
		ASSERT_TRUE(w->surface(lt->get_pos().get_2d())->obj_add(lt));
		lt->finish_rd();
	};
	auto line_at = [this](koord k, obj_t::typ type) { return static_cast<leitung_t *>(w->surface(k)->suche_obj(type)); };

	auto state_of = factory_state;

	reset_factory_registries();
	load_factory_pak(dir, factory_nodes(false, true));
	hausbauer_t::new_world();
	const goods_desc_t *coal = goods_manager_t::get_info("Coal");
	const goods_desc_t *ore = goods_manager_t::get_info("Ore");
	for(const uint8 jit : { 1, 2 }) {
		SCOPED_TRACE((int)jit);
		auto run = [&](bool short_steps, const char *file, const char *mid_file, std::vector<std::string> &saved) {
			fabrik_t::short_steps = short_steps;
			// The last run's world goes first: its transformers leave their
			// nets as they are deleted.
			w.reset();
			reset_power();
			make_world();
			world().get_settings().set_just_in_time(jit);
			setkelrand(17, 17);
			std::vector<fabrik_t *> fabs;
			for(const kind_t &k : kinds) {
				fabs.push_back(place(k.name, k.at));
			}
			add_line(new pumpe_t(koord3d(power_tiles[0], 0), nullptr));
			add_line(new leitung_t(koord3d(power_tiles[1], 0), nullptr));
			add_line(new senke_t(koord3d(power_tiles[2], 0), nullptr));
			EXPECT_TRUE(fabs[7]->is_transformer_connected() && fabs[8]->is_transformer_connected());
			fabrik_t *works = fabs[1];
			std::vector<sint64> trace;
			for(int i = 0; i < 700; i++) {
				if(i % 45 == 11) {
					fabs[7]->liefere_an(coal, 2 + i % 3);
					fabs[8]->liefere_an(coal, 2);
					fabs[8]->liefere_an(ore, 1);
				}
				if(i == 200) {
					// Ore put straight into the full works' second input (its
					// first stays as it was).
					works->get_input()[1].stock += 1024;
					// The net is cut: the works' boost falls.
					delete line_at(power_tiles[1], obj_t::leitung);
				}
				if(i == 260) {
					add_line(new leitung_t(koord3d(power_tiles[1], 0), nullptr));
				}
				if(i == 330) {
					if(!reload_and_find(mid_file, kinds, fabs)) {
						return trace;
					}
					works = fabs[1];
				}
				if(i == 450) {
					// Without its transformer the plant may step the short way.
					delete line_at(power_tiles[0], obj_t::pumpe);
					EXPECT_FALSE(fabs[7]->is_transformer_connected());
				}
				deliver_on_schedule(i, fabs, works);
				if(i % 33 == 9) {
					fabs[2 + i % 3]->liefere_an(goods_manager_t::passengers, 3);
				}
				if(i == 150) {
					// A full works makes nothing until its steel goes.
					works->get_output()[0].stock = works->get_output()[0].capacity;
					works->rebuild_inactive_cache();
				}
				if(i == 250) {
					// Consumers whose demand is far from met (in just-in-time 2
					// it rises each step while the input is empty).
					for(fabrik_t *consumer : { fabs[2], fabs[4] }) {
						consumer->get_input()[0].demand_level() = consumer->get_input()[0].capacity / 4;
						consumer->rebuild_inactive_cache();
					}
				}
				if(i % 50 == 30) {
					// Goods sent to the plants: in just-in-time 2 what they
					// still ask for falls.
					ware_t sent(i % 100 == 30 ? ore : coal);
					sent.set_menge(2);
					sent.set_zielpos((i % 100 == 30 ? fabs[2] : fabs[4])->get_pos().get_2d());
					fabrik_t::apply_transit(&sent);
				}
				if(i == 400) {
					works->get_output()[0].stock = 0;
					works->rebuild_inactive_cache();
					fabs[6]->set_base_production(160);
				}
				if(i == 500) {
					world().get_settings().set_bits_per_month(19);
				}
				// Short steps, steps near the distribution cycle and long ones.
				const uint32 delta_t = i % 13 == 0 ? 1100 : i % 5 == 0 ? 3 : 120 + (uint32)(i % 7) * 50;
				for(fabrik_t *fab : fabs) {
					fab->step(delta_t);
					state_of(fab, trace);
				}
				powernet_t::step_all(delta_t);
				pumpe_t::step_all(delta_t);
				senke_t::step_all(delta_t);
				if(i % 25 == 5) {
					// The clocks and remainders the figures do not show.
					EXPECT_TRUE(world().save(file, loadsave_t::binary, env_t::savegame_version_str, true)) << file;
					saved.push_back(read_file_bytes(file));
				}
				if(i % 97 == 96) {
					for(fabrik_t *fab : fabs) {
						fab->new_month();
						state_of(fab, trace);
					}
				}
			}
			EXPECT_TRUE(world().save(file, loadsave_t::binary, env_t::savegame_version_str, true)) << file;
			fabrik_t::short_steps = true;
			return trace;
		};
		std::vector<std::string> full_saved, short_saved;
		const std::vector<sint64> full = run(false, "full.sve", "full_mid.sve", full_saved);
		const std::vector<sint64> short_way = run(true, "short.sve", "short_mid.sve", short_saved);
		ASSERT_EQ(full.size(), short_way.size());
		for(size_t k = 0; k < full.size(); k++) {
			ASSERT_EQ(full[k], short_way[k]) << "at " << k;
		}
		ASSERT_EQ(full_saved.size(), short_saved.size());
		for(size_t k = 0; k < full_saved.size(); k++) {
			EXPECT_TRUE(full_saved[k] == short_saved[k]) << "save " << k;
		}
		for(const auto &[full_name, short_name] : { std::pair("full.sve", "short.sve"), std::pair("full_mid.sve", "short_mid.sve") }) {
			const std::string full_file = read_file_bytes(full_name);
			EXPECT_FALSE(full_file.empty()) << full_name;
			EXPECT_TRUE(full_file == read_file_bytes(short_name)) << short_name;
		}
	}
	w.reset();
	reset_power();
}


// The world's step does not call a factory whose steps would only repeat
// its idle step until the step that does more: whatever is read of the
// factories at any step (some every step, some now and then), the month
// ends, the saved files and a load amid the run are those of factories
// called at every step, among deliveries, goods taken and sent, a new base
// production, a new month length and a new step length.
TEST_F(Factory, PutOffStepsLeaveWhatEveryStepLeaves)
{
	struct kind_t
	{
		const char *name;
		koord at;
		// Read every so many steps.
		int read_every;
	};
	const kind_t kinds[] = { { "Mine", koord(2, 2), 1 }, { "Works", koord(6, 2), 3 }, { "Plant", koord(10, 2), 7 },
		{ "Sun Power Plant", koord(14, 2), 17 }, { "Coal Power Plant", koord(18, 2), 40 }, { "Quarry", koord(2, 8), 64 },
		{ "Mine", koord(6, 8), 5 } };
	reset_factory_registries();
	load_factory_pak(dir, factory_nodes(false, true));
	hausbauer_t::new_world();
	const goods_desc_t *coal = goods_manager_t::get_info("Coal");
	const goods_desc_t *ore = goods_manager_t::get_info("Ore");
	for(const uint8 jit : { 1, 2 }) {
		SCOPED_TRACE((int)jit);
		auto run = [&](bool deferred, const char *file, std::vector<std::string> &saved, uint32 &put_off) {
			fabrik_t::deferred_steps = deferred;
			w.reset();
			reset_power();
			make_world();
			world().get_settings().set_just_in_time(jit);
			setkelrand(17, 17);
			std::vector<fabrik_t *> fabs;
			for(const kind_t &k : kinds) {
				fabs.push_back(place(k.name, k.at));
			}
			fabrik_t *works = fabs[1];
			std::vector<sint64> trace;
			for(int i = 0; i < 900; i++) {
				deliver_on_schedule(i, fabs, works);
				if(i % 120 == 60) {
					// A stop takes half of the mine's stock.
					fabs[0]->get_output()[0].stock /= 2;
				}
				if(i == 150) {
					works->get_output()[0].stock = works->get_output()[0].capacity;
					works->rebuild_inactive_cache();
				}
				if(i % 50 == 30) {
					ware_t sent(i % 100 == 30 ? ore : coal);
					sent.set_menge(2);
					sent.set_zielpos((i % 100 == 30 ? fabs[2] : fabs[4])->get_pos().get_2d());
					fabrik_t::apply_transit(&sent);
				}
				if(i == 300) {
					if(!reload_and_find(file, kinds, fabs)) {
						return trace;
					}
					works = fabs[1];
				}
				if(i == 400) {
					works->get_output()[0].stock = 0;
					works->rebuild_inactive_cache();
					fabs[6]->set_base_production(160);
				}
				if(i == 520) {
					world().get_settings().set_bits_per_month(19);
				}
				// Long runs of one step length, a few short steps and, at the
				// end, a new length every step.
				const uint32 delta_t = i < 250 ? 120 : i < 260 ? 3 : i < 700 ? 250 : 120 + (uint32)(i % 7) * 50;
				fabrik_t::step_all(world().get_fab_list(), delta_t);
				for(size_t k = 0; k < fabs.size(); k++) {
					put_off += fabs[k]->is_stepping_put_off();
					trace.push_back(fabs[k]->is_currently_producing());
					if(i % kinds[k].read_every == 0) {
						factory_state(fabs[k], trace);
					}
				}
				if(i % 25 == 5) {
					EXPECT_TRUE(world().save(file, loadsave_t::binary, env_t::savegame_version_str, true)) << file;
					saved.push_back(read_file_bytes(file));
				}
				if(i % 97 == 96) {
					for(fabrik_t *fab : fabs) {
						fab->new_month();
						factory_state(fab, trace);
					}
				}
			}
			for(fabrik_t *fab : fabs) {
				factory_state(fab, trace);
			}
			fabrik_t::deferred_steps = true;
			return trace;
		};
		std::vector<std::string> every_saved, put_off_saved;
		uint32 every_put_off = 0, put_off = 0;
		const std::vector<sint64> every = run(false, "every.sve", every_saved, every_put_off);
		const std::vector<sint64> deferred = run(true, "put_off.sve", put_off_saved, put_off);
		EXPECT_EQ(every_put_off, 0u);
		// Idle factories are put off in more steps than not.
		EXPECT_GT(put_off, 900u) << put_off;
		expect_put_off_run_alike(every, deferred, every_saved, put_off_saved);
	}
	w.reset();
	reset_power();
}


// Fields are laid on foundations around the building; the factory gains
// each field's production.
TEST_F(Factory, FieldsSpreadAroundTheBuilding)
{
	setkelrand(1, 1);
	fabrik_t *farm = place("Farm", koord(8, 8), 100);
	ASSERT_TRUE(farm->add_random_field(10000));
	ASSERT_EQ(farm->get_field_count(), 1u);
	const koord k = farm->get_fields()[0].location;
	EXPECT_LE(abs(k.x - 8), 2);
	EXPECT_LE(abs(k.y - 8), 1);
	EXPECT_NE(w->surface(k)->suche_obj(obj_t::field), nullptr);
	EXPECT_EQ(farm->get_base_production(), 130);
	// A probability of 0 never adds one.
	EXPECT_FALSE(farm->add_random_field(0));
	EXPECT_EQ(farm->get_field_count(), 1u);
}


// A factory that goes leaves no building pointing to it.
TEST_F(Factory, BuildingsForgetAFactoryThatGoes)
{
	fabrik_t *farm = place("Farm", koord(8, 8));
	for(const koord k : { koord(8, 8), koord(9, 8) }) {
		const gebaeude_t *gb = static_cast<const gebaeude_t *>(w->surface(k)->suche_obj(obj_t::gebaeude));
		ASSERT_NE(gb, nullptr);
		EXPECT_EQ(gb->get_fabrik(), farm);
	}
	ASSERT_TRUE(world().rem_fab(farm));
	for(const koord k : { koord(8, 8), koord(9, 8) }) {
		const gebaeude_t *gb = static_cast<const gebaeude_t *>(w->surface(k)->suche_obj(obj_t::gebaeude));
		ASSERT_NE(gb, nullptr);
		EXPECT_EQ(gb->get_fabrik(), nullptr);
	}
}


// Four quarter turns give back every position.
TEST_F(Factory, FourQuarterTurnsRestoreEveryPosition)
{
	fabrik_t *farm = place("Farm", koord(8, 8), 100);
	ASSERT_TRUE(farm->add_random_field(10000));
	farm->add_lieferziel(koord(3, 4));
	farm->add_supplier(koord(20, 1));
	const koord3d pos = farm->get_pos(), origin = farm->get_origin();
	const koord field = farm->get_fields()[0].location;
	for(int i = 0; i < 4; i++) {
		farm->rotate90(23);
		if(i == 0) {
			EXPECT_EQ(farm->get_rotation(), 3);
			EXPECT_NE(farm->get_pos(), pos);
		}
	}
	EXPECT_EQ(farm->get_rotation(), 0);
	EXPECT_EQ(farm->get_pos(), pos);
	EXPECT_EQ(farm->get_origin(), origin);
	EXPECT_EQ(farm->get_fields()[0].location, field);
	EXPECT_EQ(farm->get_lieferziele()[0], koord(3, 4));
	EXPECT_EQ(farm->get_suppliers()[0], koord(20, 1));
}


// A factory record goes through a world savegame and comes back as it was:
// slots, figures, fields, name, links and the transit limits the links
// give.
TEST_F(Factory, RecordRoundTripsThroughAWorldSavegame)
{
	make_world("maximum_intransit_percentage = 50\n");
	setkelrand(7, 7);
	fabrik_t *farm = place("Farm", koord(8, 8), 100, true);
	fabrik_t *mine = place("Mine", koord(2, 2));
	fabrik_t *works = place("Works", koord(16, 16));
	mine->add_lieferziel(works->get_pos().get_2d());
	works->set_name("Steelworks");
	works->get_input()[1].stock = 12345;
	for(int i = 0; i < 50; i++) {
		works->step(700);
		farm->step(700);
	}
	works->new_month();
	const sint32 limit = works->get_input()[0].transit_limit();
	ASSERT_GT(limit, 0);
	const uint32 field_count = farm->get_field_count();
	ASSERT_GT(field_count, 0u);
	std::vector<fabrik_t::field_data_t> fields;
	for(const fabrik_t::field_data_t &f : farm->get_fields()) {
		fields.push_back(f);
	}
	const sint32 farm_production = farm->get_base_production();
	const sint64 produced = works->get_output()[0].get_stat(1, ware_production_t::PRODUCED);
	const sint32 steel = works->get_output()[0].stock;
	// Where the next delivery starts among the stops and consumers.
	works->get_output()[0].round_robin_offset = 5;
	save("factories.sve");

	ASSERT_TRUE(world().load("factories.sve")) << world().get_load_error();
	ASSERT_EQ(world().get_fab_list().get_count(), 3u);
	fabrik_t *works2 = factory(koord(16, 16));
	fabrik_t *mine2 = factory(koord(2, 2));
	fabrik_t *farm2 = factory(koord(8, 8));
	ASSERT_TRUE(works2 && mine2 && farm2);
	EXPECT_STREQ(works2->get_name(), "Steelworks");
	EXPECT_EQ(works2->get_input()[1].stock, 12345);
	EXPECT_EQ(works2->get_output()[0].stock, steel);
	EXPECT_EQ(works2->get_output()[0].round_robin_offset, 5);
	EXPECT_EQ(works2->get_output()[0].get_stat(1, ware_production_t::PRODUCED), produced);
	EXPECT_EQ(works2->get_owner(), world().get_player(0));
	ASSERT_EQ(mine2->get_lieferziele().get_count(), 1u);
	EXPECT_EQ(mine2->get_lieferziele()[0], koord(16, 16));
	ASSERT_EQ(works2->get_suppliers().get_count(), 1u);
	// The limits are built again from the suppliers, not lost.
	EXPECT_EQ(works2->get_input()[0].transit_limit(), limit);
	ASSERT_EQ(farm2->get_field_count(), field_count);
	for(uint32 i = 0; i < field_count; i++) {
		EXPECT_EQ(farm2->get_fields()[i].location, fields[i].location);
		EXPECT_NE(w->surface(fields[i].location)->suche_obj(obj_t::field), nullptr);
	}
	EXPECT_EQ(farm2->get_base_production(), farm_production);
	EXPECT_EQ(fabrik_t::get_fab(koord(9, 8)), farm2);
}


// A turned world turns its factories with it, and saves and loads them
// where they stand.
TEST_F(Factory, FactoriesTurnWithTheWorldAndKeepTheirPlaceInTheSavegame)
{
	fabrik_t *works = place("Works", koord(16, 5));
	works->set_name("Turned");
	world().rotate90();
	// (x, y) becomes (23 - y, x).
	ASSERT_EQ(fabrik_t::get_fab(koord(18, 16)), works);
	vector_tpl<koord> tiles;
	works->get_tile_list(tiles);
	ASSERT_EQ(tiles.get_count(), 1u);
	EXPECT_EQ(tiles[0], koord(18, 16));

	save("turned.sve");
	ASSERT_TRUE(world().load("turned.sve")) << world().get_load_error();
	fabrik_t *loaded = fabrik_t::get_fab(koord(18, 16));
	ASSERT_NE(loaded, nullptr);
	EXPECT_STREQ(loaded->get_name(), "Turned");
	loaded->get_tile_list(tiles);
	ASSERT_EQ(tiles.get_count(), 1u);
	EXPECT_EQ(tiles[0], koord(18, 16));
}


// A pakset whose works lists its inputs the other way round: each slot
// finds its goods again, and the mismatch is logged.
TEST_F(Factory, SlotsFollowTheirGoodsWhenThePaksetChanged)
{
	fabrik_t *works = place("Works", koord(5, 5));
	works->get_input()[0].stock = 1111;
	works->get_input()[1].stock = 2222;
	save("works.sve");
	w.reset();
	load_paks(true);
	make_world();

	log_capture_t log;
	ASSERT_TRUE(world().load("works.sve")) << world().get_load_error();
	fabrik_t *loaded = factory(koord(5, 5));
	ASSERT_NE(loaded, nullptr);
	ASSERT_EQ(loaded->get_input().get_count(), 2u);
	EXPECT_EQ(loaded->get_input()[0].get_typ(), goods_manager_t::get_info("Ore"));
	EXPECT_EQ(loaded->get_input()[0].stock, 2222);
	EXPECT_EQ(loaded->get_input()[1].get_typ(), goods_manager_t::get_info("Coal"));
	EXPECT_EQ(loaded->get_input()[1].stock, 1111);
	EXPECT_TRUE(log.contains("producer[0] mismatch in savegame=Coal"));
}


namespace {

// The figures of a factory record that tests vary.
struct record_figures_t
{
	sint32 inputs = 0, owner = 0, consumers = 0;
	sint32 base = 100;
	// With a count, the first target city's index.
	sint32 cities = 0, city_index = 0;
	sint64 weighted_production = 0, weighted_storage = 0, weighted_power = 0;
	sint32 timer = 0;
};

// The record of a one-output factory at the current version, with the
// figures given; stops after the first count out of range.
void write_record(loadsave_t &f, sint16 x, const record_figures_t &r)
{
	sint32 inputs = r.inputs;
	const sint32 owner = r.owner, consumers = r.consumers;
	f.start_tag("fabrik_t");
	const char *kind = "Mine";
	f.rdwr_str(kind);
	koord3d origin(x, 4, 0);
	origin.rdwr(&f);
	uint8 rotation = 0;
	f.rdwr_byte(rotation);
	f.rdwr_long(inputs);
	if(inputs != 0) {
		return;
	}
	sint32 outputs = 1;
	f.rdwr_long(outputs);
	const char *goods = "Coal";
	f.rdwr_str(goods);
	sint32 stock = 2048;
	f.rdwr_long(stock);
	ware_production_t slot;
	slot.weighted_sum_storage = r.weighted_storage;
	slot.rdwr(&f);
	if(f.get_branch_version() >= 21) {
		sint32 round_robin_offset = 0;
		f.rdwr_long(round_robin_offset);
	}
	sint32 owner_nr = owner;
	f.rdwr_long(owner_nr);
	sint32 base = r.base;
	f.rdwr_long(base);
	sint32 consumer_count = consumers;
	f.rdwr_long(consumer_count);
	if(consumers != 0) {
		return;
	}
	uint32 mask = 0;
	f.rdwr_long(mask);
	uint16 fields = 0;
	f.rdwr_short(fields);
	sint32 cities = r.cities;
	f.rdwr_long(cities);
	for(sint32 i = 0; i < cities; i++) {
		sint32 index = r.city_index;
		f.rdwr_long(index);
	}
	uint16 expansions = 0;
	f.rdwr_short(expansions);
	for(int i = 0; i < (int)fabrik_t::MAX_FAB_STAT * (int)fabrik_t::MAX_MONTH; i++) {
		sint64 zero = 0;
		f.rdwr_longlong(zero);
	}
	// The weighted sums: production first, the time last.
	for(int i = 0; i < 6; i++) {
		sint64 sum = i == 0 ? r.weighted_production : i == 4 ? r.weighted_power : 0;
		f.rdwr_longlong(sum);
	}
	sint32 timer = r.timer;
	f.rdwr_long(timer);
	fabrik_t::arrival_statistics_t arrivals;
	arrivals.rdwr(&f);
	arrivals.rdwr(&f);
	uint8 smoke = 0;
	f.rdwr_byte(smoke);
	const char *name = "Mine";
	f.rdwr_str(name);
	for(uint32 remainder_timer_work : { 0u, 0u, 0u }) {
		f.rdwr_long(remainder_timer_work);
	}
	f.end_tag("fabrik_t");
}

} // namespace


// Counts and figures out of range mark the record broken (the world
// refuses the file); an owner that is no company becomes the public
// service.
TEST_F(Factory, CorruptCountsFiguresAndOwnersFromSavegames)
{
	struct case_t
	{
		const char *what;
		record_figures_t r;
		bool corrupt;
		uint8 owner_nr;
	};
	auto figures = [](auto change) {
		record_figures_t r;
		change(r);
		return r;
	};
	const case_t cases[] = {
		{ "sound", {}, false, 0 },
		{ "huge input count", figures([](auto &r) { r.inputs = 100000; }), true, 0 },
		{ "negative input count", figures([](auto &r) { r.inputs = -3; }), true, 0 },
		{ "consumers beyond the map", figures([](auto &r) { r.consumers = 24 * 24 + 1; }), true, 0 },
		{ "owner beyond the companies", figures([](auto &r) { r.owner = 99; }), false, 1 },
		{ "owner -1 is the public service", figures([](auto &r) { r.owner = -1; }), false, 1 },
		{ "owner of an empty slot", figures([](auto &r) { r.owner = 9; }), false, 1 },
		// The storage capacities multiply the base production by 2^34.
		{ "base production beyond any factory", figures([](auto &r) { r.base = 0x7FFFFFFF; }), true, 0 },
		{ "negative base production", figures([](auto &r) { r.base = -100; }), true, 0 },
		{ "the largest base production", figures([](auto &r) { r.base = 1 << 24; }), false, 0 },
		{ "the world's one city as target", figures([](auto &r) { r.cities = 1; r.city_index = 0; }), false, 0 },
		{ "a target city the world has not", figures([](auto &r) { r.cities = 1; r.city_index = 5; }), true, 0 },
		{ "more target cities than the world has", figures([](auto &r) { r.cities = 2; }), true, 0 },
		{ "weighted production about to overflow", figures([](auto &r) { r.weighted_production = INT64_MAX - 5; }), true, 0 },
		{ "negative weighted storage", figures([](auto &r) { r.weighted_storage = -1; }), true, 0 },
		// A factory drawing power books it negative.
		{ "power drawn all month", figures([](auto &r) { r.weighted_power = -123456789; }), false, 0 },
		{ "power drawn beyond any factory", figures([](auto &r) { r.weighted_power = INT64_MIN + 5; }), true, 0 },
		{ "power supplied beyond any factory", figures([](auto &r) { r.weighted_power = INT64_MAX - 5; }), true, 0 },
		{ "arrival timer that would overflow", figures([](auto &r) { r.timer = 0x7FFFFFF0; }), true, 0 },
		{ "negative arrival timer", figures([](auto &r) { r.timer = -1; }), true, 0 },
		{ "arrival timer within the periods", figures([](auto &r) { r.timer = 4000; }), false, 0 },
	};
	world().add_city(new stadt_t(world().get_public_player(), koord(12, 14), 0));
	sint16 x = 4;
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		std::unique_ptr<fabrik_t> fab;
		ASSERT_TRUE(write_then_read(dir.file("record.sve"), loadsave_t::binary, env_t::savegame_version_str,
			[&](loadsave_t &f) { write_record(f, x, c.r); },
			[&](loadsave_t &f) { fab = std::make_unique<fabrik_t>(&f); }));
		EXPECT_EQ(fab->is_corrupt(), c.corrupt);
		if(!c.corrupt) {
			ASSERT_NE(fab->get_desc(), nullptr);
			ASSERT_NE(fab->get_owner(), nullptr);
			EXPECT_EQ(fab->get_owner()->get_player_nr(), c.owner_nr);
			EXPECT_EQ(fab->get_output()[0].stock, 2048);
			EXPECT_EQ(fab->get_base_production(), c.r.base);
			EXPECT_EQ(fab->get_target_cities().get_count(), (uint32)c.r.cities);
			world().add_fab(fab.release());
			// Each factory that stays on the map has a square of its own.
			x = (sint16)(x + 2);
		}
	}
}


// The record read back from files of older versions: stocks stored as
// goods at the slot factor up to 120000, capacities up to 110004, no
// statistics before 110005.
TEST_F(Factory, RecordOfOlderVersionsReadsBack)
{
	struct case_t
	{
		const char *version;
		bool statistics;
	};
	const case_t cases[] = { { "0.110.0", false }, { "0.111.3", true }, { "0.112.0", true }, { "0.120.0", true },
		{ env_t::savegame_version_str, true } };
	sint16 x = 1;
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.version);
		// Not built: the record builds it where it reads its origin.
		fabrik_t works(koord3d(koord(x, 10), 0), world().get_player(0), factory_builder_t::get_desc("Works"), 100);
		x = (sint16)(x + 3);
		works.build(0, false, false);
		works.get_input()[0].stock = 3000;
		works.get_input()[1].stock = 1000;
		works.get_output()[0].stock = 390;
		for(int i = 0; i < 5; i++) {
			works.step(1000);
		}
		works.new_month();
		const sint32 in_stock = works.get_input()[1].stock, out_stock = works.get_output()[0].stock;
		const sint64 produced = works.get_output()[0].get_stat(1, ware_production_t::PRODUCED);
		ASSERT_GT(produced, 0);
		std::unique_ptr<fabrik_t> read;
		const std::string path = dir.file("old.sve");
		ASSERT_TRUE(write_then_read(path, loadsave_t::binary, c.version, [&](loadsave_t &f) { works.rdwr(&f); },
			[&](loadsave_t &f) {
				// The original leaves the map before its record builds again.
				read.reset();
				read = std::make_unique<fabrik_t>(&f);
			}));
		ASSERT_FALSE(read->is_corrupt());
		ASSERT_NE(read->get_desc(), nullptr);
		EXPECT_EQ(read->get_input()[1].stock, in_stock);
		EXPECT_EQ(read->get_output()[0].stock, out_stock);
		EXPECT_EQ(read->get_output()[0].get_stat(1, ware_production_t::PRODUCED), c.statistics ? produced : 0);
		EXPECT_EQ(read->get_base_production(), 100);
	}
}


// Files up to version 120000 hold storage and consumption shifted by 8
// bits; reading multiplies them back.
TEST(WareProduction, OldFilesHoldShiftedStatistics)
{
	temp_dir_t dir;
	ware_production_t slot;
	slot.statistics[0][ware_production_t::STORAGE] = 5 * 256;
	slot.statistics[3][ware_production_t::CONSUMED] = 7 * 256;
	slot.statistics[2][ware_production_t::RECEIVED] = 9;
	slot.statistics[0][ware_production_t::IN_TRANSIT] = 11;
	ware_production_t read;
	ASSERT_TRUE(write_then_read(dir.file("slot.sve"), loadsave_t::binary, "0.120.0",
		[&](loadsave_t &f) { slot.rdwr(&f); }, [&](loadsave_t &f) { read.rdwr(&f); }));
	EXPECT_EQ(read.statistics[0][ware_production_t::STORAGE], 5 * 256);
	EXPECT_EQ(read.statistics[3][ware_production_t::CONSUMED], 7 * 256);
	EXPECT_EQ(read.statistics[2][ware_production_t::RECEIVED], 9);
	// Goods in transit are counted again by the stops and vehicles.
	EXPECT_EQ(read.statistics[0][ware_production_t::IN_TRANSIT], 0);
}


// The arrival window drops what falls out of it and grows up to 64 slots.
TEST(ArrivalStatistics, WindowDropsAndGrows)
{
	fabrik_t::arrival_statistics_t a;
	a.init();
	a.book_arrival(10);
	EXPECT_EQ(a.active_slot_count, 1);
	for(int i = 1; i < 64; i++) {
		EXPECT_EQ(a.advance_slot(), fabrik_t::arrival_statistics_t::ACTIVE_SLOTS_INCREASED);
	}
	EXPECT_EQ(a.active_slot_count, 64);
	EXPECT_EQ(a.advance_slot(), fabrik_t::arrival_statistics_t::ARRIVALS_CHANGED);
	EXPECT_EQ(a.total, 0u);
	EXPECT_EQ(a.active_slot_count, 0);
}


// The production text of the window: throughput (per month of the world,
// here four times the base month), then each output with its stock,
// capacity and factor, then each input with the goods in transit.
TEST_F(Factory, ProductionTextListsSlotsWithStocks)
{
	struct case_t
	{
		const char *kind;
		const char *config;
		const char *text;
	};
	const case_t cases[] = {
		{ "Mine", "just_in_time = 1\n", "Durchsatz400units/day\nProduces: 23.4 units/minute\n\nProduktion\n - Coal 100/100, CATEGORY_01, 100%" },
		{ "Works", "just_in_time = 1\nmaximum_intransit_percentage = 0\n", "Durchsatz400units/day\nProduces: 23.4 units/minute\n\nProduktion\n - Steel 0/80, CATEGORY_01, 200%"
			"\n\nVerbrauch\n - Coal 0/0/50, 100%\n - Ore 0/0/50, 50%" },
		{ "Works", "just_in_time = 1\nmaximum_intransit_percentage = 200\n", "Durchsatz400units/day\nProduces: 23.4 units/minute\n\nProduktion\n - Steel 0/80, CATEGORY_01, 200%"
			"\n\nVerbrauch\n - Coal 0/0(0)/50, 100%\n - Ore 0/0(0)/50, 50%" },
		{ "Works", "just_in_time = 2\n", "Durchsatz400units/day\nProduces: 23.4 units/minute\n\nProduktion\n - Steel 200% : 0/80 @ 100.0%"
			"\n\nVerbrauch\n - Coal 100% : 0+0/50 @ 0.0%\n - Ore 50% : 0+0/50 @ 0.0%" },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(std::string(c.kind) + " " + c.config);
		make_world(c.config);
		const fabrik_t *fab = place(c.kind, koord(5, 5));
		cbuffer_t buf;
		buf.append("left over");
		fab->info_prod(buf);
		EXPECT_STREQ(buf.get_str(), c.text);
	}
}


// The connection text: consumers, suppliers, the cities (one line each,
// headed by where the workers or the customers live) and the stops.
TEST_F(Factory, ConnectionTextNamesThePartners)
{
	fabrik_t *mine = place("Mine", koord(2, 2));
	fabrik_t *works = place("Works", koord(8, 2));
	fabrik_t *plant = place("Plant", koord(14, 2));
	fabrik_t *power = place("Sun Power Plant", koord(20, 2));
	mine->add_lieferziel(works->get_pos().get_2d());
	works->add_supplier(mine->get_pos().get_2d());
	stadt_t *city = new stadt_t(world().get_public_player(), koord(12, 14), 0);
	world().add_city(city);
	plant->add_target_city(city);
	power->add_target_city(city);
	struct case_t
	{
		const fabrik_t *fab;
		const char *text;
	};
	const case_t cases[] = {
		{ mine, "Abnehmer\n   Works (8,2)" },
		{ works, "Suppliers\n   Mine (2,2)" },
		{ plant, "Customers live in:\n" },
		{ power, "Arbeiter aus:\n" },
	};
	for(const case_t &c : cases) {
		cbuffer_t buf;
		c.fab->info_conn(buf);
		EXPECT_STREQ(buf.get_str(), c.text) << c.fab->get_name();
	}
	// Nothing to tell: no text at all.
	plant->clear_target_cities();
	cbuffer_t buf;
	buf.append("left over");
	plant->info_conn(buf);
	EXPECT_STREQ(buf.get_str(), "");
}

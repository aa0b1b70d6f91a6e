/*
 * Drives goods packets through a real goods list and a small map: their amount, merging, turning
 * with the map, revenue and stored form. The fixture writes a pak file, loads it and then builds
 * the world, so tests can look goods up by name. For the stored form a lambda writes a record
 * under a chosen version and read_back builds a packet from it. Some records come from a packet's
 * own rdwr, others are written field by field. Stops are global state, which TearDown clears.
 */
#include "kelware.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bauer/goods_manager.h"
#include "dataobj/loadsave.h"
#include "descriptor/goods_desc.h"
#include "descriptor/reader/obj_reader.h"
#include "kelhalt.h"
#include "kelversion.h"
#include "kelworld.h"
#include "pakwriter/goods_ground_nodes.h"
#include "support/goods_fixture.h"
#include "support/log_capture.h"
#include "support/pak_files.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"

namespace {

// Passengers, mail, "None" and two freight goods of their own categories,
// with speed bonus 5 and 20.
class Packets : public ::testing::Test
{
protected:
	temp_dir_t dir;
	int files = 0;
	std::unique_ptr<test_world_t> w;

	void SetUp() override
	{
		pak_node_t root = pak_root_node();
		for(pak_node_t &n : required_goods_nodes()) {
			root.add_child(std::move(n));
		}
		for(const auto &g : { std::make_pair("Coal", 3), std::make_pair("Wood", 4) }) {
			pak_goods_t d;
			d.name = g.first;
			d.catg = (uint8)g.second;
			d.value = 20;
			d.speed_bonus = (uint16)(g.second == 3 ? 5 : 20);
			root.add_child(pak_goods_node(d));
		}
		obj_reader_t::read_file(write_pak(dir, "goods.pak", root).c_str());
		ASSERT_TRUE(goods_manager_t::successfully_loaded());
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(8, 8, o);
	}

	void TearDown() override
	{
		// Stops go first, while the map tiles they may have been given still exist.
		haltestelle_t::destroy_all();
		w.reset();
	}

	static const goods_desc_t *goods(const char *name) { return goods_manager_t::get_info(name); }

	ware_t read_back(const char *version, const std::function<void(loadsave_t &)> &write)
	{
		ware_t in;
		// The counter gives each record a file of its own, p0.sve, p1.sve and so on. The packet is
		// built by the reading constructor under the version the record was written with.
		write_then_read(dir.file("p" + std::to_string(files++) + ".sve"), loadsave_t::binary, version, write,
			[&](loadsave_t &f) { in = ware_t(&f); });
		return in;
	}
};

} // namespace


TEST_F(Packets, ANewPacketIsEmptyWithoutTargetOrStops)
{
	const ware_t plain;
	EXPECT_EQ(plain.get_index(), 0);
	EXPECT_EQ(plain.get_menge(), 0u);
	EXPECT_FALSE(plain.get_to_factory());
	EXPECT_FALSE(plain.get_ziel().is_bound());
	EXPECT_FALSE(plain.get_zwischenziel().is_bound());
	EXPECT_EQ(plain.get_zielpos(), koord::invalid);

	const ware_t coal(goods("Coal"));
	EXPECT_EQ(coal.get_desc(), goods("Coal"));
	EXPECT_EQ(coal.get_catg_index(), goods("Coal")->get_catg_index());
	EXPECT_TRUE(coal.is_freight());
}


TEST_F(Packets, TheAmountKeepsTwentyThreeBits)
{
	ware_t p;
	p.set_menge(ware_t::max_menge);
	EXPECT_EQ(p.get_menge(), 8388607u);
	p.set_to_factory(true);
	// 8388609 is 2^23 + 1, so keeping the low 23 bits leaves 1.
	p.set_menge(ware_t::max_menge + 2);
	// The amount wraps within its own bits and leaves the flag alone.
	EXPECT_EQ(p.get_menge(), 1u);
	EXPECT_TRUE(p.get_to_factory());
	EXPECT_EQ(p.get_index(), 0);
}


// Merging never drops goods: what does not fit stays in the second packet.
TEST_F(Packets, MergingUpToTheLimitKeepsTheRest)
{
	// The full amount is 8388607. Two packets of 5000000 fill the first and leave 1611393 in the
	// second. The returned flag tells whether the second is empty afterwards, so 0 + 0 counts as
	// emptied too. Inputs must stay within the limit, since set_menge would wrap them before the
	// merge.
	const struct { uint32 into, from, merged, rest; bool emptied; } cases[] = {
		{ 10, 20, 30, 0, true },
		{ ware_t::max_menge - 5, 5, ware_t::max_menge, 0, true },
		{ ware_t::max_menge - 5, 6, ware_t::max_menge, 1, false },
		{ 5000000, 5000000, ware_t::max_menge, 10000000 - ware_t::max_menge, false },
		{ ware_t::max_menge, 1, ware_t::max_menge, 1, false },
		{ 0, 0, 0, 0, true },
	};
	for(const auto &c : cases) {
		ware_t a(goods("Coal")), b(goods("Coal"));
		a.set_menge(c.into);
		b.set_menge(c.from);
		EXPECT_EQ(a.merge_menge(b), c.emptied) << c.into << "+" << c.from;
		EXPECT_EQ(a.get_menge(), c.merged) << c.into << "+" << c.from;
		EXPECT_EQ(b.get_menge(), c.rest) << c.into << "+" << c.from;
		EXPECT_EQ(a.get_menge() + b.get_menge(), c.into + c.from);
	}
}


TEST_F(Packets, TheRecordReadsBackInEveryLayout)
{
	const halthandle_t final_stop = haltestelle_t::create(koord(2, 2), nullptr);
	const halthandle_t transfer = haltestelle_t::create(koord(5, 1), nullptr);
	ware_t out(goods("Wood"));
	// A full amount next to a set flag uses the highest amount bit, so a layout that cuts it or
	// mixes it with the flag shows.
	out.set_menge(ware_t::max_menge);
	out.set_to_factory(true);
	out.set_ziel(final_stop);
	out.set_zwischenziel(transfer);
	out.set_zielpos(koord(6, 7));

	// Every layout that names stops by handle keeps the whole packet.
	for(const char *version : { KEL_SAVEGAME_VER_STR, "0.110.6", "0.111.0" }) {
		// 0.110.6 sits right at the change of layout: 0.110.5, used further down, still stores
		// positions for stops.
		EXPECT_EQ(read_back(version, [&](loadsave_t &f) { out.rdwr(&f); }), out) << version;
	}

	// Unbound stops are written as 0 and come back unbound.
	ware_t loose(goods("Passagiere"));
	loose.set_menge(17);
	loose.set_zielpos(koord(1, 3));
	const ware_t back = read_back(KEL_SAVEGAME_VER_STR, [&](loadsave_t &f) { loose.rdwr(&f); });
	EXPECT_EQ(back, loose);
	EXPECT_FALSE(back.get_ziel().is_bound());
	EXPECT_FALSE(back.get_zwischenziel().is_bound());

	// Before the factory flag was stored it is decided by the target tile,
	// where no factory stands here.
	const ware_t old = read_back("0.99.7", [&](loadsave_t &f) {
		// Written by hand in the old order: amount, a second number, category, name, two stop
		// positions, target. The 99 must be read past and not end up in the amount, and the
		// invalid positions must give unbound stops.
		sint32 amount = 40, dropped = 99;
		uint8 catg = 0;
		const char *name = "Coal";
		koord none = koord::invalid, target(3, 4);
		f.rdwr_long(amount);
		f.rdwr_long(dropped);
		f.rdwr_byte(catg);
		f.rdwr_str(name);
		none.rdwr(&f);
		none.rdwr(&f);
		target.rdwr(&f);
	});
	EXPECT_EQ(old.get_desc(), goods("Coal"));
	EXPECT_EQ(old.get_menge(), 40u);
	EXPECT_FALSE(old.get_to_factory());
	EXPECT_FALSE(old.get_ziel().is_bound());
	EXPECT_EQ(old.get_zielpos(), koord(3, 4));
}


TEST_F(Packets, AnUnknownGoodsReadsAsAnEmptyPacketOfItsCategory)
{
	log_capture_t log;
	const ware_t in = read_back(KEL_SAVEGAME_VER_STR, [&](loadsave_t &f) {
		sint32 amount = 500;
		// Category 4 is Wood's in this fixture, so Wood stands in for the unknown name. The amount
		// of 500 becomes 0, while the flag and the target survive.
		uint8 flag = 1, catg = 4;
		const char *name = "Marble";
		uint16 none = 0;
		koord target(2, 5);
		f.rdwr_long(amount);
		f.rdwr_byte(flag);
		f.rdwr_byte(catg);
		f.rdwr_str(name);
		f.rdwr_short(none);
		f.rdwr_short(none);
		target.rdwr(&f);
	});
	EXPECT_EQ(in.get_desc(), goods("Wood"));
	EXPECT_EQ(in.get_menge(), 0u);
	EXPECT_TRUE(in.get_to_factory());
	EXPECT_EQ(in.get_zielpos(), koord(2, 5));
	EXPECT_TRUE(log.contains("unknown ware of catg 4!"));
}


TEST_F(Packets, ATurnMovesTheTargetButNotAnInvalidOne)
{
	ware_t p(goods("Passagiere"));
	p.set_zielpos(koord(1, 6));
	// On a map whose highest coordinate is 7, one part of the result is 7 - 6 = 1 and the other is
	// the old x, 1.
	p.rotate90(7);
	EXPECT_EQ(p.get_zielpos(), koord(1, 1));

	ware_t nowhere(goods("Passagiere"));
	nowhere.rotate90(7);
	EXPECT_EQ(nowhere.get_zielpos(), koord::invalid);
}


// The factor of one unit against the reference speed of the waytype.
TEST_F(Packets, TheRevenueFactorFollowsTheSpeedBonus)
{
	karte_t &world = w->world();
	world.recalc_average_speed();
	const sint32 ref = world.get_average_speed(road_wt);
	ASSERT_GT(ref, 0);
	// ref / 2 has to be exactly half, or the whole-number division would make the speed difference
	// something other than -50 percent.
	ASSERT_EQ(ref % 2, 0);
	const sint64 base = world.get_settings().get_bonus_basefactor();
	ASSERT_LT(base, 750);

	const struct { const char *goods; sint32 speed; sint64 per_value; } cases[] = {
		{ "Coal", ref, 1000 },
		{ "Coal", ref / 2, 750 },     // (-50 * 5 + 1000)
		{ "Coal", ref * 2, 1500 },    // (100 * 5 + 1000)
		{ "Coal", 0, 500 },           // (-100 * 5 + 1000)
		{ "Wood", 0, base },          // -1000 lies below the floor
		{ "Wood", ref / 2, base },    // (-50 * 20 + 1000) = 0
		{ "Passagiere", ref / 2, 1000 },
	};
	for(const auto &c : cases) {
		const goods_desc_t *g = goods(c.goods);
		// The factor counts in thousandths and is not divided out: a value of 20 at reference
		// speed gives 1000 * 20 = 20000.
		EXPECT_EQ(ware_t::calc_revenue(g, road_wt, c.speed), c.per_value * g->get_value()) << c.goods << " " << c.speed;
	}
}


// Files before stop handles were stored name stops by their first tile;
// while loading, that position leads back to the stop.
TEST_F(Packets, OldRecordsFindTheirStopsByPosition)
{
	// Lookup by position goes through this table, so it must exist before the old record is read.
	haltestelle_t::all_koords = new inthashtable_tpl<int, halthandle_t>();
	const halthandle_t stop = haltestelle_t::create(koord(3, 2), nullptr);
	stop->add_grund(w->surface(koord(3, 2)));
	ware_t out(goods("Post"));
	out.set_menge(9);
	out.set_ziel(stop);
	out.set_zielpos(koord(4, 4));

	const ware_t in = read_back("0.110.5", [&](loadsave_t &f) { out.rdwr(&f); });
	EXPECT_EQ(in.get_ziel(), stop);
	EXPECT_FALSE(in.get_zwischenziel().is_bound());
	EXPECT_EQ(in.get_menge(), 9u);

	// A position without a stop gets a new stop without owner there.
	const halthandle_t made = haltestelle_t::get_halt_koord_index(koord(6, 6));
	ASSERT_TRUE(made.is_bound());
	EXPECT_EQ(made->get_owner(), nullptr);
	// Asking again must find the stop just made instead of making another. (8, 1) lies outside the
	// 8 by 8 map, so no stop is made there.
	EXPECT_EQ(haltestelle_t::get_halt_koord_index(koord(6, 6)), made);
	EXPECT_FALSE(haltestelle_t::get_halt_koord_index(koord(8, 1)).is_bound());
	// destroy_all drops the loading table.
}

// Power lines joining and splitting nets, transformers moving their figures
// between nets, the energy payments and the consumer's lamp.

#include "obj/leitung2.h"

#include <pthread.h>

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "kelfab.h"
#include "kelworld.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/tunnelboden.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/powernet.h"
#include "descriptor/way_desc.h"
#include "obj/label.h"
#include "pakwriter/way_nodes.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/way_paks.h"

namespace {

// The nets and the transformer lists are static and outlive a world, so they have to be emptied
// separately from it.
void reset_power()
{
	powernet_t::new_world();
	pumpe_t::new_world();
	senke_t::new_world();
}

// Small power grids are put together tile by tile with line(), source() and consumer(), and the
// tests then look at the nets these objects ended up in. The static power state is reset on both
// sides of a test, so no net or transformer is carried over.
class PowerNet : public ::testing::Test
{
protected:
	std::unique_ptr<test_world_t> w;

	void SetUp() override
	{
		reset_power();
		make_world(12, 12);
	}

	void TearDown() override
	{
		// The transformers leave their nets as the map goes; the nets go
		// after them.
		w.reset();
		reset_power();
	}

	void make_world(sint16 x, sint16 y)
	{
		// The old world has to be gone before the next one is constructed. This matters to tests
		// that call make_world() a second time for a map of another size.
		w.reset();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(x, y, o);
	}

	karte_t &world() { return w->world(); }

	// Adds the object to the surface tile first and calls finish_rd() after that, since joining
	// the neighbours needs the object on the map. When it returns, the net and the directions can
	// be checked. The tile owns the object from then on, but a test may delete it directly.
	template<class T> T *place(T *lt)
	{
		EXPECT_TRUE(w->surface(lt->get_pos().get_2d())->obj_add(lt));
		lt->finish_rd();
		return lt;
	}
	leitung_t *line(koord k, player_t *owner = nullptr) { return place(new leitung_t(koord3d(k, 0), owner)); }
	pumpe_t *source(koord k, player_t *owner = nullptr) { return place(new pumpe_t(koord3d(k, 0), owner)); }
	senke_t *consumer(koord k, player_t *owner = nullptr) { return place(new senke_t(koord3d(k, 0), owner)); }

	// Gives null for a tile without a line; transformers are found as well, since they are lines
	// too.
	leitung_t *at(koord k) const { return w->surface(k)->obj_liste().get_leitung(); }

	// A factory of one tile, entered in the world (which deletes it).
	fabrik_t *factory(koord k)
	{
		fabrik_t *fab = new fabrik_t(koord3d(k, 0), nullptr, nullptr);
		world().add_fab(fab);
		return fab;
	}

	// The nets go first, so that the transformers work with the ratios of this step and not with
	// those of the step before.
	static void step_nets(uint32 delta_t)
	{
		powernet_t::step_all(delta_t);
		pumpe_t::step_all(delta_t);
		senke_t::step_all(delta_t);
	}
};

} // namespace


TEST_F(PowerNet, AMiddleLineMergesTwoNetsAndItsRemovalSplitsThemAgain)
{
	// The two transformers are two tiles apart, so they do not touch and each starts with a net of
	// its own.
	pumpe_t *north = source(koord(3, 2));
	senke_t *south = consumer(koord(3, 4));
	north->set_power_supply(1000);
	south->set_power_demand(250);
	ASSERT_NE(north->get_net(), nullptr);
	ASSERT_NE(south->get_net(), nullptr);
	EXPECT_NE(north->get_net(), south->get_net());
	EXPECT_EQ(north->get_net()->get_supply(), 1000u);
	EXPECT_EQ(south->get_net()->get_demand(), 250u);

	leitung_t *middle = line(koord(3, 3));
	powernet_t *merged = middle->get_net();
	EXPECT_EQ(north->get_net(), merged);
	EXPECT_EQ(south->get_net(), merged);
	// The transformers took their figures along.
	EXPECT_EQ(merged->get_supply(), 1000u);
	EXPECT_EQ(merged->get_demand(), 250u);
	EXPECT_EQ(middle->get_ribi(), ribi_t::northsouth);
	EXPECT_EQ(north->get_ribi(), ribi_t::south);
	EXPECT_EQ(south->get_ribi(), ribi_t::north);
	powernet_t::step_all(1);
	// Ratios are fixed point numbers with 65536 for the whole. The demand takes 250 of 1000, and
	// 250 x 65536 / 1000 = 16384; the consumer gets all it wants, which is 65536 and not four
	// times as much.
	EXPECT_EQ(north->get_power_consumption(), 16384u);
	EXPECT_EQ(south->get_power_satisfaction(), 65536u);

	// The destructor has to take the line off its tile, cut the directions of both neighbours and
	// give one of the two parts another net.
	delete middle;
	EXPECT_EQ(at(koord(3, 3)), nullptr);
	// The northern part keeps the net; the southern one has a new one.
	EXPECT_EQ(north->get_net(), merged);
	ASSERT_NE(south->get_net(), merged);
	// The sums are split along with the net: the source leaves its 1000 here and the consumer
	// takes its 250 to the new net.
	EXPECT_EQ(merged->get_supply(), 1000u);
	EXPECT_EQ(merged->get_demand(), 0u);
	EXPECT_EQ(south->get_net()->get_demand(), 250u);
	EXPECT_EQ(south->get_net()->get_supply(), 0u);
	EXPECT_EQ(north->get_ribi(), ribi_t::none);
	EXPECT_EQ(south->get_ribi(), ribi_t::none);
	powernet_t::step_all(1);
	// Supply without demand is not used at all, and demand without supply is not met at all, so
	// both ratios drop to 0.
	EXPECT_EQ(north->get_power_consumption(), 0u);
	EXPECT_EQ(south->get_power_satisfaction(), 0u);
}

TEST_F(PowerNet, ARemovedLineWithoutNeighboursTakesItsNetAlong)
{
	leitung_t *alone = line(koord(5, 5));
	ASSERT_TRUE(powernet_t::powernet_list.is_contained(alone->get_net()));
	// Counted while the line still stands, since its net pointer must not be used once the line is
	// deleted.
	const uint32 nets = powernet_t::powernet_list.get_count();
	delete alone;
	EXPECT_EQ(powernet_t::powernet_list.get_count(), nets - 1);
}

TEST_F(PowerNet, LinesConnectOnlyWithTheSameOwnerOrThePublicService)
{
	// A null result means that the company was created; the pointer for company 5 is fetched only
	// after that.
	ASSERT_EQ(world().init_new_player(5, 1), nullptr);
	player_t *const none = nullptr;
	player_t *first = world().get_player(0);
	player_t *pub = world().get_player(1);
	player_t *other = world().get_player(5);
	// No owner counts as an owner like the others: two such lines connect, but one of them does
	// not connect with a company's line. With the public service on either side the owners may
	// differ.
	const struct { player_t *a, *b; bool connected; } cases[] = {
		{ first, first, true },
		{ none, none, true },
		{ first, other, false },
		{ first, none, false },
		{ pub, other, true },
		{ other, pub, true },
	};
	sint16 y = 1;
	for(const auto &c : cases) {
		SCOPED_TRACE(y);
		leitung_t *a = line(koord(2, y), c.a);
		leitung_t *b = line(koord(3, y), c.b);
		EXPECT_EQ(a->get_net() == b->get_net(), c.connected);
		EXPECT_EQ(a->get_ribi(), c.connected ? ribi_t::east : ribi_t::none);
		// Leaves a free row between the pairs, so that a pair cannot join the one above. The six
		// cases use the rows 1, 3, 5, 7, 9 and 11, the last of which just fits into the 12 rows of
		// the map.
		y = (sint16)(y + 2);
	}
}

TEST_F(PowerNet, RatiosFollowSupplyAndDemandWithinTheCapacity)
{
	const uint64 cap = powernet_t::max_capacity;
	// The first ratio is demand by supply, the second supply by demand, each limited to 65536. For
	// the last case the supply is cut to cap, and cap / 2 of cap gives 32768. With neither supply
	// nor demand both ratios stay at the whole.
	const struct { uint64 supply, demand; uint32 normal_demand, normal_supply; } cases[] = {
		{ 1000, 250, 16384, 65536 },
		{ 250, 1000, 65536, 16384 },
		{ 0, 0, 65536, 65536 },
		{ 0, 1000, 65536, 0 },
		// Sums beyond the capacity count as the capacity.
		{ 3 * cap, cap + 1, 65536, 65536 },
		{ 2 * cap, cap / 2, 32768, 65536 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.supply);
		// A net on its own is enough here: the sums are entered by hand, without transformers, and
		// start from zero in each case.
		powernet_t net;
		net.add_supply((sint64)c.supply);
		net.add_demand((sint64)c.demand);
		net.step(0);
		EXPECT_EQ(net.get_normal_demand(), 65536u) << "a step of no time changes nothing";
		net.step(200);
		EXPECT_EQ(net.get_normal_demand(), c.normal_demand);
		EXPECT_EQ(net.get_normal_supply(), c.normal_supply);
		EXPECT_LE(net.get_supply(), cap);
	}
}

TEST_F(PowerNet, AConsumerIsPaidForWholeUnitsOfEnergyEveryPaymentPeriod)
{
	player_t *owner = world().get_player(0);
	// The factory lies directly south of the consumer's tile, which is how the consumer finds it
	// when it is placed.
	factory(koord(6, 5));
	pumpe_t *plant = source(koord(4, 4), owner);
	line(koord(5, 4), owner);
	senke_t *lamp = consumer(koord(6, 4), owner);
	ASSERT_NE(lamp->get_factory(), nullptr);
	// The supply is twice the demand, so the consumer is fully served and the energy per step
	// depends on its demand alone.
	plant->set_power_supply(8192);
	lamp->set_power_demand(4096);
	ASSERT_EQ(lamp->get_net(), plant->get_net());

	const sint64 start = owner->get_finance()->get_account_balance();
	// 4096 x 200 x 65536 >> 26 = 800 per step of 200 ticks.
	for(int i = 0; i < 51; i++) {
		step_nets(200);
	}
	// 51 steps are 10200 ticks, 40 short of the payment period of 10240, so the energy only piles
	// up.
	EXPECT_EQ(lamp->get_energy(), 51u * 800u);
	EXPECT_EQ(owner->get_finance()->get_account_balance(), start) << "no payment within the period";
	step_nets(200);
	// Step 52 brings the timer to 10400 and the payment is due. The energy is 52 x 800 = 41600,
	// which holds 20 whole units of 2048.
	EXPECT_EQ(owner->get_finance()->get_account_balance(), start + 20);
	// The part of a unit that was not paid is carried over: 41600 - 20 x 2048 = 640.
	EXPECT_EQ(lamp->get_energy(), 52u * 800u % 2048u);
	// The timer keeps the ticks beyond the period, 10400 - 10240 = 160, instead of starting again
	// from 0, so the periods do not drift.
	EXPECT_EQ(senke_t::get_payment_timer(), 52u * 200u - 10240u);

	// What is due is paid when the transformer goes.
	for(int i = 0; i < 3; i++) {
		step_nets(200);
	}
	// The three steps add 2400 to the remaining 640, which makes 3040 or one whole unit. The timer
	// stands at 760, so no regular payment can have come in between.
	ASSERT_GE(lamp->get_energy(), 2048u);
	delete lamp;
	EXPECT_EQ(owner->get_finance()->get_account_balance(), start + 21);
}

TEST_F(PowerNet, TheLampIsLitForTheShareOfDemandTheNetMeets)
{
	// The threshold is the supply ratio divided by 64 and rounded down: 57343 / 64 gives 895. A
	// ratio above 0 never gives less than 128, so even a supply of 1 shows some light, while 0
	// keeps the lamp dark.
	const struct { uint32 supply; uint32 threshold; } cases[] = {
		{ 65536, 1024 }, { 57344, 896 }, { 57343, 895 }, { 32768, 512 },
		{ 8193, 128 }, { 8192, 128 }, { 1, 128 }, { 0, 0 },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(senke_t::lamp_threshold(c.supply), c.threshold) << c.supply;
	}
}

TEST_F(PowerNet, AConsumerWithoutFactoryLeavesTheFrameListDeleted)
{
	senke_t *orphan = consumer(koord(8, 8));
	ASSERT_EQ(orphan->get_factory(), nullptr);
	ASSERT_TRUE(world().get_sync_list_main().is_contained(orphan));
	const uint32 consumers = senke_t::senke_list.get_count();
	// The consumer finds no factory during this frame and is deleted, so the pointer is dead from
	// here on.
	world().get_sync_list_main().sync_step(16);
	// Only the address is compared with the list entries; the object behind it is not touched.
	EXPECT_FALSE(world().get_sync_list_main().is_contained(orphan));
	EXPECT_EQ(senke_t::senke_list.get_count(), consumers - 1);
	EXPECT_EQ(at(koord(8, 8)), nullptr);
}

TEST_F(PowerNet, AFactoryThatGoesUnlinksItsTransformers)
{
	// The factory stands directly south of the source and has to be there first, since the source
	// looks for it when it is placed.
	fabrik_t *fab = factory(koord(2, 3));
	pumpe_t *plant = source(koord(2, 2));
	ASSERT_EQ(plant->get_factory(), fab);
	EXPECT_TRUE(fab->is_transformer_connected());
	ASSERT_TRUE(world().rem_fab(fab));
	// The source outlives its factory, so it must have dropped the pointer when the factory was
	// removed.
	EXPECT_EQ(plant->get_factory(), nullptr);
	// A source without factory does nothing in its step.
	step_nets(200);
}

namespace {

// Runs a job on a thread with a small stack, on which a walk with one stack
// frame per line of a long run would overflow.
void run_on_small_stack(const std::function<void()> &job)
{
	pthread_attr_t attr;
	ASSERT_EQ(pthread_attr_init(&attr), 0);
	// The merge and the split below each concern a run of 10000 lines. With one frame per line,
	// 262144 bytes would leave about 26 bytes for a frame, so a recursive walk would bring down
	// the whole test program.
	ASSERT_EQ(pthread_attr_setstacksize(&attr, 256 * 1024), 0);
	pthread_t thread;
	// A lambda without captures can be passed as the plain function pointer the thread needs; the
	// job itself travels through the void pointer.
	auto run = [](void *p) -> void * {
		(*static_cast<const std::function<void()> *>(p))();
		return nullptr;
	};
	ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()> *>(&job)), 0);
	// The thread holds only the address of the job, so the caller has to wait here; this also
	// makes the results visible to the checks that follow.
	pthread_join(thread, nullptr);
	pthread_attr_destroy(&attr);
}

} // namespace

TEST_F(PowerNet, ALongLineIsMergedAndSplitWithoutDeepRecursion)
{
	// This still fits into a sint16 coordinate, whose largest value is 32767. The middle is 10000,
	// with 10000 lines on either side.
	const sint16 length = 20001;
	const sint16 middle = length / 2;
	make_world(length, 1);
	// Two runs, each on its own net, with a gap between them.
	for(sint16 x = 0; x < length; x++) {
		// The run grows from west to east, so each new line just joins its western neighbour; the
		// long walk is left to the line that closes the gap.
		if(x != middle) {
			line(koord(x, 0));
		}
	}
	leitung_t *west = at(koord(0, 0));
	leitung_t *east = at(koord((sint16)(length - 1), 0));
	ASSERT_NE(west->get_net(), east->get_net());
	ASSERT_EQ(world().get_size(), koord(length, 1));

	leitung_t *gap = nullptr;
	run_on_small_stack([&] { gap = line(koord(middle, 0)); });
	EXPECT_EQ(west->get_net(), gap->get_net());
	EXPECT_EQ(east->get_net(), gap->get_net());

	run_on_small_stack([&] { delete gap; });
	// One end and the tile next to the gap are compared on each side, so a walk that stopped
	// halfway would show as two nets within a run.
	EXPECT_NE(west->get_net(), east->get_net());
	EXPECT_EQ(at(koord((sint16)(middle - 1), 0))->get_net(), west->get_net());
	EXPECT_EQ(at(koord((sint16)(middle + 1), 0))->get_net(), east->get_net());
}


namespace {

// Adds a power line kind with recognisable images, so that the tests can tell from the mark of an
// image which one was chosen.
class PowerLineImages : public PowerNet
{
protected:
	temp_dir_t dir;

	void SetUp() override
	{
		PowerNet::SetUp();
		// Kinds registered by an earlier test are dropped, so that "Power" is the one this test
		// loads.
		way_builder_t::reset();
	}

	void TearDown() override
	{
		PowerNet::TearDown();
	}

	// A power line: flat images marked 100 + direction bits, slopes from
	// 200, and `diagonals` alternative images from 300.
	void load_power_line(int diagonals)
	{
		pak_way_t power;
		power.name = "Power";
		power.fields.waytype = powerline_wt;
		power.back.flat = marked_images(100, 16);
		power.back.slopes = marked_images(200, 4);
		power.back.diagonals = marked_images(300, diagonals);
		read_nodes(dir, { pak_way_node(power) });
		// New lines take their kind from this static pointer, so it has to be set before the first
		// line is placed.
		way_builder_t::leitung_desc = way_builder_t::get_desc("Power");
		ASSERT_NE(way_builder_t::leitung_desc, nullptr);
	}
};

} // namespace

TEST_F(PowerLineImages, StraightRunsShowTheAlternativeImageOnEveryOtherTile)
{
	// East-west has the direction bits 2 + 8 = 10 and so the flat image 110; north-south has 1 + 4
	// = 5 and so 105. The alternatives are number 3 for east-west and number 2 for north-south.
	// With three images number 3 is missing, with two images number 2 as well, and -1 stands for
	// no image.
	const struct { int diagonals; koord from; koord dir; int even, odd; } cases[] = {
		{ 4, koord(2, 2), koord(1, 0), 110, 303 },
		{ 4, koord(2, 6), koord(0, 1), 105, 302 },
		// Without the alternative image the odd tiles show nothing.
		{ 3, koord(7, 2), koord(1, 0), 110, -1 },
		{ 2, koord(8, 6), koord(0, 1), 105, -1 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.diagonals);
		way_builder_t::reset();
		load_power_line(c.diagonals);
		// A run of four: the ends point one way, the middle two are straight,
		// one on an odd and one on an even tile.
		leitung_t *run[4];
		for(int i = 0; i < 4; i++) {
			run[i] = line(c.from + koord((sint16)(c.dir.x * i), (sint16)(c.dir.y * i)));
		}
		EXPECT_EQ(image_mark(run[0]->get_image()), 100 + ribi_type(c.dir));
		for(int i = 1; i < 3; i++) {
			const koord k = run[i]->get_pos().get_2d();
			// The parity of x + y decides. In the first run (3, 2) has the sum 5 and shows 303,
			// while (4, 2) has the sum 6 and shows 110.
			EXPECT_EQ(image_mark(run[i]->get_image()), ((k.x + k.y) & 1) ? c.odd : c.even) << k.x << "," << k.y;
		}
	}
}

TEST_F(PowerLineImages, RemovingALineRefundsHalfItsPriceAndItsMaintenanceUnlessInATunnel)
{
	load_power_line(4);
	player_t *owner = world().get_player(0);
	const sint64 per_line = way_builder_t::leitung_desc->get_maintenance();
	const sint64 maintenance = owner->get_finance()->get_maintenance(TT_POWERLINES);
	leitung_t *l = line(koord(4, 4), owner);
	EXPECT_EQ(owner->get_finance()->get_maintenance(TT_POWERLINES), maintenance + per_line);
	const sint64 balance = owner->get_finance()->get_account_balance();
	// The half price is booked by cleanup(), and the balance is read before the delete, so nothing
	// the destructor might book can be mixed up with it.
	l->cleanup(owner);
	EXPECT_EQ(owner->get_finance()->get_account_balance(), balance - way_builder_t::leitung_desc->get_price() / 2);
	delete l;
	EXPECT_EQ(owner->get_finance()->get_maintenance(TT_POWERLINES), maintenance);

	// The tunnel carries the costs of a line inside it.
	grund_t *tunnel = w->add_ground(new tunnelboden_t(koord3d(6, 6, -3), slope_t::flat));
	// place() only reaches surface tiles, so the line goes into the tunnel by hand, in the same
	// order: first obj_add(), then finish_rd().
	leitung_t *below = new leitung_t(tunnel->get_pos(), owner);
	ASSERT_TRUE(tunnel->obj_add(below));
	below->finish_rd();
	EXPECT_EQ(owner->get_finance()->get_maintenance(TT_POWERLINES), maintenance + per_line);
	delete below;
	// Placing the line added its maintenance as on the surface, but the delete takes nothing off
	// inside a tunnel.
	EXPECT_EQ(owner->get_finance()->get_maintenance(TT_POWERLINES), maintenance + per_line);
}

TEST_F(PowerLineImages, NetsAndLabelsAreRebuiltWhenAGameIsLoaded)
{
	temp_dir_t saves;
	// Saving names the pakset and may write the message of the day and the
	// windows; the settings come back whatever the test finds.
	struct env_guard_t
	{
		// The members copy the settings when the guard is created, before they are changed below.
		// The destructor writes them back even if a failed ASSERT leaves the test early.
		const char *user_dir = env_t::user_dir;
		plainstring motd = env_t::server_motd_filename;
		bool restore_ui = env_t::restore_UI;
		plainstring pak = env_t::objfilename;
		~env_guard_t()
		{
			env_t::user_dir = user_dir;
			env_t::server_motd_filename = motd;
			env_t::restore_UI = restore_ui;
			env_t::objfilename = pak;
		}
	} guard;
	env_t::objfilename = "pak.test/";
	env_t::user_dir = nullptr;
	env_t::server_motd_filename = "";
	env_t::restore_UI = false;

	load_power_line(4);
	player_t *owner = world().get_player(0);
	// The four objects stand in one column and form one net; the line at (8, 8) touches none of
	// them. The consumer has no factory and would be deleted by a frame step, so no frame is run
	// here before saving.
	pumpe_t *plant = source(koord(3, 1), owner);
	line(koord(3, 2), owner);
	line(koord(3, 3), owner);
	senke_t *lamp = consumer(koord(3, 4), owner);
	plant->set_power_supply(1000);
	lamp->set_power_demand(250);
	line(koord(8, 8), owner);
	w->surface(koord(6, 6))->obj_add(new label_t(koord3d(6, 6, 0), owner, "Mine"));
	w->surface(koord(1, 6))->obj_add(new label_t(koord3d(1, 6, 0), owner, nullptr));

	const std::string path = saves.file("power.sve");
	ASSERT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	ASSERT_TRUE(world().load(path.c_str()));

	// Loading replaces the objects on the map, so the earlier pointers are dead and the
	// transformers are fetched again by position. The casts are confirmed by get_typ() before
	// members of the derived types are used.
	pumpe_t *plant2 = static_cast<pumpe_t *>(at(koord(3, 1)));
	senke_t *lamp2 = static_cast<senke_t *>(at(koord(3, 4)));
	ASSERT_NE(plant2, nullptr);
	ASSERT_NE(lamp2, nullptr);
	ASSERT_EQ(plant2->get_typ(), obj_t::pumpe);
	ASSERT_EQ(lamp2->get_typ(), obj_t::senke);
	EXPECT_EQ(plant2->get_power_supply(), 1000u);
	EXPECT_EQ(lamp2->get_power_demand(), 250u);
	powernet_t *net = plant2->get_net();
	ASSERT_NE(net, nullptr);
	EXPECT_EQ(at(koord(3, 2))->get_net(), net);
	EXPECT_EQ(at(koord(3, 3))->get_net(), net);
	EXPECT_EQ(lamp2->get_net(), net);
	EXPECT_NE(at(koord(8, 8))->get_net(), net);
	EXPECT_EQ(at(koord(3, 2))->get_ribi(), ribi_t::northsouth);
	EXPECT_EQ(at(koord(3, 2))->get_desc(), way_builder_t::leitung_desc);
	// The sums of the net are built up again from the figures that the transformers bring along
	// from the file.
	EXPECT_EQ(net->get_supply(), 1000u);
	EXPECT_EQ(net->get_demand(), 250u);
	// The world stepped the nets once, so the ratios hold.
	EXPECT_EQ(plant2->get_power_consumption(), 16384u);
	EXPECT_TRUE(world().get_sync_list_main().is_contained(lamp2));
	EXPECT_TRUE(pumpe_t::pumpe_list.is_contained(plant2));
	EXPECT_TRUE(senke_t::senke_list.is_contained(lamp2));

	ASSERT_EQ(world().get_label_list().get_count(), 2u);
	// Both labels are in row 6, so x decides: (1, 6) comes first although it was placed second.
	EXPECT_EQ(world().get_label_list().at(0), koord(1, 6));
	EXPECT_EQ(world().get_label_list().at(1), koord(6, 6));
	EXPECT_STREQ(w->surface(koord(6, 6))->get_text(), "Mine");
	EXPECT_STREQ(w->surface(koord(1, 6))->get_text(), "");
	EXPECT_NE(w->surface(koord(1, 6))->suche_obj(obj_t::label), nullptr);
}

/*
 * Checks that stop records of several save versions are read, written back and finished correctly.
 * write_record() lays out a record by hand as a given version has it, write_file() stores it, and
 * read_stop() builds a stop from it through haltestelle_t::create(), which the tests then inspect
 * or write out again. Station buildings have to stand on the grounds before a record is read,
 * because a ground without one is not taken. Stops and descriptors are global, so the fixture
 * clears them around each test, and a stop is destroyed before another is read onto its tile.
 */
#include "kelhalt.h"

#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelconvoi.h"
#include "kelworld.h"
#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "boden/grund.h"
#include "dataobj/loadsave.h"
#include "descriptor/building_desc.h"
#include "obj/gebaeude.h"
#include "pakwriter/building_nodes.h"
#include "player/kelplay.h"
#include "support/factory_paks.h"
#include "support/log_capture.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/log.h"

namespace {

// One waiting packet of a hand-written record.
struct packet_t
{
	const char *goods;
	uint32 amount;
	koord target;
};

// A stop record as the test writes it, field by field, for a version.
struct stop_record_t
{
	// The id becomes the handle number of the stop that is read, so records whose stops exist at
	// the same time need different ids.
	uint16 id = 7;
	sint32 owner = 0;
	std::vector<koord3d> tiles;
	// One goods block per entry; the block's packets.
	std::vector<std::vector<packet_t>> blocks;
	// The first statistics value; the others count up from it.
	sint64 stats = 1000;
};

// The fields have to come in exactly the order the reader expects, as one too many or too few
// shifts all that follow. Values are copied to locals first because r is const while the rdwr
// calls work in both directions.
void write_record(loadsave_t &f, const stop_record_t &r)
{
	const uint32 v = f.get_version();
	// From 110006 on a record starts with the id of the stop, below 99008 with the position of its
	// first tile, and in between with neither.
	if(v >= 110006) {
		uint16 id = r.id;
		f.rdwr_short(id);
	}
	if(v < 99008) {
		koord k = r.tiles.empty() ? koord::invalid : r.tiles[0].get_2d();
		k.rdwr(&f);
	}
	sint32 owner = r.owner;
	f.rdwr_long(owner);
	if(v < 88006) {
		bool b = false;
		f.rdwr_bool(b);
		f.rdwr_bool(b);
		f.rdwr_bool(b);
	}
	for(koord3d k : r.tiles) {
		k.rdwr(&f);
	}
	// The tiles carry no count; this invalid position is what ends them.
	koord3d end = koord3d::invalid;
	end.rdwr(&f);
	for(const auto &block : r.blocks) {
		// This string announces a block, so the blocks carry no count either.
		const char *y = "y";
		f.rdwr_str(y);
		// The packet count is 16 bits wide below 112003 and 32 bits from there on.
		if(v < 112003) {
			uint16 n = (uint16)block.size();
			f.rdwr_short(n);
		}
		else {
			uint32 n = (uint32)block.size();
			f.rdwr_long(n);
		}
		for(const packet_t &p : block) {
			ware_t w(goods_manager_t::get_info(p.goods));
			w.set_menge(p.amount);
			w.set_zielpos(p.target);
			w.rdwr(&f);
		}
	}
	const char *none = "";
	f.rdwr_str(none);
	// Old layouts hold pairs of position and text here. One pair is written so that the reader has
	// something to step over before the statistics.
	if(v < 99013) {
		uint16 pairs = 1;
		f.rdwr_short(pairs);
		koord k(1, 1);
		k.rdwr(&f);
		const char *text = "old destination";
		f.rdwr_str(text);
	}
	const int columns = v < 111001 ? 7 : 8;
	sint64 value = r.stats;
	for(int c = 0; c < columns; c++) {
		// Months run from 11 down to 0, so column c, month m holds stats + 12 * c + 11 - m: 1000
		// for column 0 in month 11, and 1000 + 72 + 11 = 1083 for column 6 in month 0.
		for(int m = 11; m >= 0; m--) {
			f.rdwr_longlong(value);
			value++;
		}
	}
}

class StopRecord : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;

	void SetUp() override
	{
		// Stops and descriptors left by an earlier test are cleared before the pak is loaded, and
		// the pak is loaded before the world whose buildings come from it.
		haltestelle_t::destroy_all();
		reset_factory_registries();
		load_factory_pak(dir, { station_building_node("BusStop", road_wt, 7, 32) });
		hausbauer_t::new_world();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(10, 10, o);
		haltestelle_t::start_load_game();
	}

	void TearDown() override
	{
		// The stops go while the world with their grounds still exists, and the registries go last
		// because the world's buildings were made from their descriptors.
		haltestelle_t::destroy_all();
		w.reset();
		reset_factory_registries();
	}

	karte_t &world() { return w->world(); }

	// Station buildings without a stop: grounds a record can take.
	void station_grounds(std::initializer_list<koord> squares)
	{
		for(koord k : squares) {
			// Each square gets a fresh unbound handle, so that no building is joined to the stop
			// of another square.
			halthandle_t none;
			ASSERT_NE(hausbauer_t::build_station_extension_depot(world().get_player(0), koord3d(k, 0), 0,
				hausbauer_t::get_desc("BusStop"), &none), nullptr);
		}
	}

	// The version string decides the layout of everything the callback writes. Callers may use a
	// name again once its file has been read.
	std::string write_file(const char *name, const char *version, const std::function<void(loadsave_t &)> &write)
	{
		const std::string path = dir.file(name);
		loadsave_t out;
		EXPECT_TRUE(out.wr_open(path.c_str(), loadsave_t::binary, "pak/", version));
		write(out);
		EXPECT_EQ(out.close(), nullptr);
		return path;
	}

	// Reads a stop from the file; a fatal error of the record is returned
	// as its text.
	std::string read_stop(const std::string &path, halthandle_t &halt)
	{
		loadsave_t in;
		EXPECT_TRUE(in.rd_open(path.c_str()));
		try {
			// The trap lives only inside the try block: a fatal error arrives below as an
			// exception, and the trap is gone before the handler runs. In that case halt is not
			// assigned and keeps the value the caller passed in.
			trap_fatal_errors_t trap;
			halt = haltestelle_t::create(&in);
		}
		catch(const trapped_fatal_error_t &e) {
			return e.what();
		}
		// A short read means the reader wanted more bytes than the file holds, which points to a
		// layout read differently from how it was written.
		EXPECT_FALSE(in.had_short_read());
		return "";
	}
};

} // namespace


TEST_F(StopRecord, ARecordReadIsWrittenBackByteForByte)
{
	station_grounds({ koord(2, 2), koord(3, 2) });
	// The versions lie on both sides of the layout changes: 0.112.3 and 0.112.2 differ in the
	// width of the packet count, 0.111.1 and 0.111.0 in having 96 or 84 statistics values, and
	// 0.110.6 is the first with an id.
	const struct {
		const char *version;
		bool keeps_id;
	} cases[] = {
		{ "0.120.7.18", true }, { "0.112.3", true }, { "0.112.2", true }, { "0.111.1", true }, { "0.111.0", true },
		{ "0.110.6", true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.version);
		stop_record_t r;
		r.tiles = { koord3d(2, 2, 0), koord3d(3, 2, 0) };
		// Passengers, then coal, in the order of their categories.
		r.blocks = { { { "Passagiere", 12, koord(5, 5) } }, { { "Coal", 40, koord(6, 6) }, { "Coal", 2, koord(7, 7) } } };
		const std::string in = write_file("in.sve", c.version, [&](loadsave_t &f) { write_record(f, r); });
		halthandle_t halt;
		ASSERT_EQ(read_stop(in, halt), "");
		ASSERT_TRUE(halt.is_bound());
		EXPECT_EQ(halt.get_id() == 7, c.keeps_id);
		EXPECT_EQ(halt->get_owner(), world().get_player(0));
		EXPECT_EQ(halt->get_tile_count(), 2u);
		EXPECT_EQ(halt->get_basis_pos(), koord(2, 2));
		EXPECT_EQ(w->surface(koord(3, 2))->get_halt(), halt);
		EXPECT_EQ(halt->get_finance_history(11, 0), 1000);
		EXPECT_EQ(halt->get_finance_history(0, 6), 1000 + 6 * 12 + 11);
		const std::string out = write_file("out.sve", c.version, [&](loadsave_t &f) { halt->rdwr(&f); });
		// Compared inside EXPECT_TRUE, so a mismatch does not print two binary files into the test
		// output.
		EXPECT_TRUE(temp_dir_t::read(in) == temp_dir_t::read(out));
		// Frees id 7 and both grounds for the record of the next version.
		haltestelle_t::destroy(halt);
	}
}


TEST_F(StopRecord, FilesBefore111001HaveNoEighthColumn)
{
	station_grounds({ koord(2, 2) });
	stop_record_t r;
	r.tiles = { koord3d(2, 2, 0) };
	halthandle_t halt;
	ASSERT_EQ(read_stop(write_file("in.sve", "0.111.0", [&](loadsave_t &f) { write_record(f, r); }), halt), "");
	for(int m = 0; m < 12; m++) {
		EXPECT_EQ(halt->get_finance_history((uint8)m, 7), 0) << m;
	}
	// The seventh column is filled, so the zeros above do not come from statistics that were never
	// read.
	EXPECT_NE(halt->get_finance_history(0, 6), 0);
}


TEST_F(StopRecord, OldFilesNameStopsByPositionAndHoldDiscardedDestinations)
{
	station_grounds({ koord(2, 2) });
	stop_record_t r;
	r.tiles = { koord3d(2, 2, 0) };
	r.blocks = { { { "Passagiere", 3, koord(5, 5) } } };
	halthandle_t halt;
	// 0.99.7 is below both 99008 and 99013, so this record opens with a position instead of an id
	// and contains the pair with the old destination.
	ASSERT_EQ(read_stop(write_file("in.sve", "0.99.7", [&](loadsave_t &f) { write_record(f, r); }), halt), "");
	EXPECT_EQ(halt->get_tile_count(), 1u);
	// This is the last value in the file, behind the discarded pair, so 1083 comes out only if the
	// pair was skipped in full.
	EXPECT_EQ(halt->get_finance_history(0, 6), 1000 + 6 * 12 + 11);
}


TEST_F(StopRecord, TilesThatCannotBeTakenAreDropped)
{
	station_grounds({ koord(2, 2) });
	stop_record_t r;
	// A bare ground, a square off the map, a height without a ground (the
	// surface is taken), and the station.
	r.tiles = { koord3d(5, 5, 0), koord3d(40, 2, 0), koord3d(2, 2, 3) };
	log_capture_t log;
	halthandle_t halt;
	ASSERT_EQ(read_stop(write_file("in.sve", "0.120.7.18", [&](loadsave_t &f) { write_record(f, r); }), halt), "");
	EXPECT_TRUE(log.contains("will no longer add ground without building at 5,5,0!")) << log.text();
	EXPECT_TRUE(log.contains("invalid position 40,2,0")) << log.text();
	// This entry is reported and still yields the stop's one tile: there is no ground at height 3,
	// so the surface at (2,2) is taken instead.
	EXPECT_TRUE(log.contains("invalid position 2,2,3")) << log.text();
	ASSERT_EQ(halt->get_tile_count(), 1u);
	EXPECT_EQ(halt->get_basis_pos(), koord(2, 2));
}


TEST_F(StopRecord, DamagedCountsAndEndlessTileListsFailTheRecord)
{
	station_grounds({ koord(2, 2) });
	const std::string huge = write_file("huge.sve", "0.120.7.18", [&](loadsave_t &f) {
		uint16 id = 7;
		f.rdwr_short(id);
		sint32 owner = 0;
		f.rdwr_long(owner);
		koord3d end = koord3d::invalid;
		end.rdwr(&f);
		const char *y = "y";
		f.rdwr_str(y);
		// The largest 32-bit count, with no packet behind it: the reader has to refuse the number
		// itself.
		uint32 n = 0xFFFFFFFFu;
		f.rdwr_long(n);
	});
	// One tile and then the end of the file, without the invalid position that would close the
	// list.
	const std::string endless = write_file("endless.sve", "0.120.7.18", [&](loadsave_t &f) {
		uint16 id = 7;
		f.rdwr_short(id);
		sint32 owner = 0;
		f.rdwr_long(owner);
		koord3d k(2, 2, 0);
		k.rdwr(&f);
	});
	const struct {
		std::string path;
		const char *error;
	} cases[] = { { huge, "waiting packets in one block" }, { endless, "do not end" } };
	for(const auto &c : cases) {
		SCOPED_TRACE(c.error);
		halthandle_t halt;
		const std::string error = read_stop(c.path, halt);
		EXPECT_NE(error.find(c.error), std::string::npos) << error;
		// The stop that had its handle is left to the world to remove.
		haltestelle_t::destroy_all();
		haltestelle_t::start_load_game();
		// The endless record names this tile before it fails, so the ground must not be left
		// pointing to the removed stop.
		EXPECT_EQ(w->surface(koord(2, 2))->get_halt(), halthandle_t());
	}
}


TEST_F(StopRecord, FinishingMergesPacketsOfOneDestination)
{
	station_grounds({ koord(2, 2) });
	stop_record_t r;
	r.tiles = { koord3d(2, 2, 0) };
	// The two packets for (6,6) become 5 + 7 = 12 in the first place, the 9 for (7,7) stays as it
	// is, and the third packet drops to 0. The total remains 21.
	r.blocks = { { { "Coal", 5, koord(6, 6) }, { "Coal", 9, koord(7, 7) }, { "Coal", 7, koord(6, 6) } } };
	halthandle_t halt;
	ASSERT_EQ(read_stop(write_file("in.sve", "0.120.7.18", [&](loadsave_t &f) { write_record(f, r); }), halt), "");
	halt->finish_rd();
	// The merged packet keeps its place; the emptied one stays in the list.
	const vector_tpl<ware_t> *coal = halt->get_warray(goods_manager_t::get_info("Coal")->get_catg_index());
	ASSERT_NE(coal, nullptr);
	std::vector<uint32> amounts;
	for(const ware_t &w : *coal) {
		amounts.push_back(w.get_menge());
	}
	EXPECT_EQ(amounts, (std::vector<uint32>{ 12, 9, 0 }));
	EXPECT_EQ(halt->get_ware_summe(goods_manager_t::get_info("Coal")), 21u);
}


// The convoys waiting to load come back in the order they first asked: the
// first of them to ask in a step loads them all in that order. Convoys
// gone by the save are not written; a file of the branch before holds no
// queue.
TEST_F(StopRecord, TheLoadingQueueKeepsItsOrder)
{
	station_grounds({ koord(2, 2) });
	stop_record_t r;
	r.tiles = { koord3d(2, 2, 0) };
	halthandle_t halt;
	ASSERT_EQ(read_stop(write_file("in.sve", "0.120.7.18", [&](loadsave_t &f) { write_record(f, r); }), halt), "");
	std::vector<convoi_t *> convoys;
	for(int i = 0; i < 3; i++) {
		convoys.push_back(new convoi_t(world().get_player(0)));
		convoys.back()->set_state(convoi_t::LOADING);
	}
	const convoihandle_t second = convoys[1]->self_handle(), third = convoys[2]->self_handle();
	// The third convoy asks first, then the first, then the second. With the first destroyed
	// before the save, the queue to be written is third, second.
	for(const int i : { 2, 0, 1 }) {
		halt->request_loading(convoys[(size_t)i]->self_handle());
	}
	convoys[0]->destroy();
	const auto queue = [](halthandle_t h) {
		std::vector<uint16> ids;
		for(const convoihandle_t &c : h->get_loading_queue()) {
			ids.push_back(c.get_id());
		}
		return ids;
	};
	const struct {
		const char *version;
		std::vector<uint16> back;
	} cases[] = {
		{ "0.120.7.20", { third.get_id(), second.get_id() } },
		{ "0.120.7.19", {} },
	};
	std::vector<std::string> paths;
	for(const auto &c : cases) {
		// Both files are written while the stop exists. Reading waits until it is destroyed, since
		// the stop read back takes the same id and ground.
		paths.push_back(write_file((std::string("queue") + c.version + ".sve").c_str(), c.version,
			[&](loadsave_t &f) { halt->rdwr(&f); }));
	}
	haltestelle_t::destroy(halt);
	for(const auto &c : cases) {
		SCOPED_TRACE(c.version);
		// c is a reference into cases, so its distance from the start of the array is its index;
		// with a copy the subtraction would be meaningless.
		const std::string path = paths[(size_t)(&c - cases)];
		halthandle_t back;
		ASSERT_EQ(read_stop(path, back), "");
		ASSERT_TRUE(back.is_bound());
		EXPECT_EQ(queue(back), c.back);
		haltestelle_t::destroy(back);
	}
	// The convoys are kept until both files are read, because the queue read back refers to them
	// by their handles.
	convoys[1]->destroy();
	convoys[2]->destroy();
}


TEST_F(StopRecord, AStopFinishedSecondUnderATakenNameIsRenamed)
{
	station_grounds({ koord(2, 2), koord(6, 6), koord(8, 2) });
	halthandle_t first, second, unnamed;
	stop_record_t r;
	r.tiles = { koord3d(2, 2, 0) };
	ASSERT_EQ(read_stop(write_file("a.sve", "0.120.7.18", [&](loadsave_t &f) { write_record(f, r); }), first), "");
	r.id = 8;
	r.tiles = { koord3d(6, 6, 0) };
	ASSERT_EQ(read_stop(write_file("b.sve", "0.120.7.18", [&](loadsave_t &f) { write_record(f, r); }), second), "");
	r.id = 9;
	r.tiles = { koord3d(8, 2, 0) };
	ASSERT_EQ(read_stop(write_file("c.sve", "0.120.7.18", [&](loadsave_t &f) { write_record(f, r); }), unnamed), "");
	// The names travel as the texts of the first tiles' grounds.
	w->surface(koord(2, 2))->set_text("Central");
	w->surface(koord(6, 6))->set_text("Central");
	log_capture_t log;
	// The order matters: the stop finished first keeps "Central", and the next one finds the name
	// taken.
	first->finish_rd();
	second->finish_rd();
	unnamed->finish_rd();
	EXPECT_STREQ(first->get_name(), "Central");
	// Without a city nearby the new name is a numbered land stop.
	EXPECT_STREQ(second->get_name(), "land stop 1 H");
	EXPECT_TRUE(log.contains(std::string("name already used: 'Central' -> '") + second->get_name() + "'")) << log.text();
	// Each name has to lead back to its own stop, so a rename must reach the lookup by name as
	// well.
	EXPECT_EQ(haltestelle_t::get_halt_by_name("Central"), first);
	EXPECT_EQ(haltestelle_t::get_halt_by_name(second->get_name()), second);
	EXPECT_STREQ(unnamed->get_name(), "Unknown");
	// Kinds and capacities come from the buildings again.
	EXPECT_EQ(first->get_capacity(0), 32u);
	// The record has no field for the kind or the capacity, so both can only come from the BusStop
	// building on the tile.
	EXPECT_NE(first->get_station_type() & haltestelle_t::busstop, 0u);
}

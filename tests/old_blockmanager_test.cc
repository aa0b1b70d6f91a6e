/*
 * Writes small save files in the old block format and checks which signals come out of them on a
 * north-south track. Loading has two stages: old_blockmanager_t::rdwr collects the records in a
 * static list, then finish_rd turns them into signal_t objects on the track and empties that list.
 * The track must stand and a matching signal kind must be registered before finish_rd runs. A
 * marker number written behind the section shows that reading stopped at the right byte.
 */
#include "old_blockmanager.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boden/wege/way_fixture.h"
#include "dataobj/loadsave.h"
#include "obj/roadsign.h"
#include "obj/signal.h"
#include "support/log_capture.h"
#include "support/way_paks.h"

namespace {

// One old signal record: its tile, type id, direction and whether it only
// ends a block.
struct old_record_t
{
	koord k;
	// In these tests 0 is met by the plain signal kind, while 96 needs a pre-signal kind.
	sint16 typ;
	ribi_t::ribi dir;
	bool blockend;
};

class OldSignals : public way_test_t
{
protected:
	const way_desc_t *rail = nullptr;

	void SetUp() override
	{
		way_test_t::SetUp();
		// Registered kinds are shared between tests; a pre-signal kind left over would spoil the
		// test that expects none.
		roadsign_t::reset();
		rail = add_type("rail", track_wt, 120);
		// The track runs past (3,2) and (3,3) on both sides, so a signal put on a wrong neighbour
		// would still be found by the scan.
		for(sint16 y = 1; y <= 5; y++) {
			build(koord(3, y), rail, ribi_t::northsouth);
		}
	}
	void TearDown() override
	{
		way_test_t::TearDown();
	}

	void signal_kind(const char *name, uint16 flags)
	{
		pak_roadsign_t s;
		s.name = name;
		s.flags = flags;
		s.waytype = track_wt;
		s.images = marked_images(300, 12);
		// The counter is shared with read_blocks, so each file gets a name of its own.
		read_pak_nodes(dir, { pak_roadsign_node(s) }, "sign" + std::to_string(files++) + ".pak");
	}

	// Writes one block section of a file of the version and reads it.
	void read_blocks(const std::vector<std::vector<old_record_t>> &blocks, const char *version = "0.88.6")
	{
		const std::string file = dir.path() + "/old" + std::to_string(files++) + ".sve";
		{
			loadsave_t out;
			ASSERT_TRUE(out.wr_open(file.c_str(), loadsave_t::binary, "pak/", version));
			sint32 n = (sint32)blocks.size();
			out.rdwr_long(n);
			for(const std::vector<old_record_t> &block : blocks) {
				sint32 m = (sint32)block.size();
				out.rdwr_long(m);
				for(const old_record_t &r : block) {
					out.wr_obj_id(r.typ);
					koord3d pos(r.k, 0);
					pos.rdwr(&out);
					uint8 xoff = 0, yoff = 0, owner = PLAYER_UNOWNED;
					out.rdwr_byte(xoff);
					out.rdwr_byte(yoff);
					out.rdwr_byte(owner);
					uint8 end = r.blockend ? 1 : 0, state = 0, d = (uint8)r.dir;
					out.rdwr_byte(end);
					out.rdwr_byte(state);
					out.rdwr_byte(d);
				}
				// Each block ends with this short after its m records; a reader that left it out
				// would be two bytes off at the next block or at the marker.
				sint16 rest = 0;
				out.rdwr_short(rest);
			}
			sint32 marker = 4711;
			out.rdwr_long(marker);
			ASSERT_EQ(out.close(), nullptr);
		}
		loadsave_t in;
		ASSERT_TRUE(in.rd_open(file.c_str()));
		// The reader is handed no version here; it has to come from the file itself.
		old_blockmanager_t::rdwr(&world(), &in);
		sint32 marker = 0;
		in.rdwr_long(marker);
		EXPECT_EQ(marker, 4711);
	}

	signal_t *signal_on(koord k) { return dynamic_cast<signal_t *>(ground(k)->suche_obj(obj_t::signal)); }
};

} // namespace


TEST_F(OldSignals, PairsBecomeOneSignalOnTheRightTile)
{
	signal_kind("signal", roadsign_desc_t::SIGN_SIGNAL);
	struct case_t
	{
		const char *what;
		std::vector<old_record_t> block;
		koord at;               // where the signal stands; (-1,-1) for none
		ribi_t::ribi dir;
	};
	const case_t cases[] = {
		// The record read last is taken first (s1): here the one at (3,2).
		{ "two active", { { koord(3, 3), 0, ribi_t::north, false }, { koord(3, 2), 0, ribi_t::south, false } }, koord(3, 2),
			ribi_t::northsouth },
		{ "partner ends the block", { { koord(3, 3), 0, ribi_t::north, true }, { koord(3, 2), 0, ribi_t::south, false } },
			koord(3, 3), ribi_t::south },
		// Unpaired, it still prefers the neighbour it faces.
		{ "alone", { { koord(3, 2), 0, ribi_t::south, false } }, koord(3, 3), ribi_t::south },
		{ "two block ends", { { koord(3, 3), 0, ribi_t::north, true }, { koord(3, 2), 0, ribi_t::south, true } }, koord(-1, -1),
			ribi_t::none },
	};
	for(const case_t &c : cases) {
		read_blocks({ c.block });
		EXPECT_EQ(old_blockmanager_t::get_signals().get_count(), c.block.size()) << c.what;
		// Capturing starts after reading, so the messages checked below come from finish_rd.
		log_capture_t log;
		old_blockmanager_t::finish_rd(&world());
		EXPECT_TRUE(old_blockmanager_t::get_signals().empty());
		signal_t *found = nullptr;
		koord where(-1, -1);
		for(sint16 y = 1; y <= 5; y++) {
			if(signal_t *s = signal_on(koord(3, y))) {
				EXPECT_EQ(found, nullptr) << c.what << ": one signal only";
				found = s;
				where = koord(3, y);
			}
		}
		EXPECT_EQ(where, c.at) << c.what;
		if(found) {
			EXPECT_EQ(found->get_dir(), c.dir) << c.what;
			// A one-way signal masks its own direction on the track, a signal for both directions
			// masks nothing: south gives south, northsouth gives 0.
			EXPECT_EQ((int)ground(where)->get_weg(track_wt)->get_ribi_maske(), (int)(ribi_t::is_single(c.dir) ? c.dir : 0));
			// Taken off the ground before it is deleted, so the next case starts on bare track.
			ground(where)->obj_remove(found);
			delete found;
		}
		else {
			// The message names the tile of the record taken first, (3,2), and direction 0 because
			// neither record of the pair is active.
			EXPECT_TRUE(log.contains("could not restore old signal near (3,2), dir=0")) << c.what;
			EXPECT_TRUE(log.contains("failed on 1 signal pairs.")) << c.what;
		}
		EXPECT_EQ(log.contains("is unpaired!"), c.block.size() == 1) << c.what;
	}
}


TEST_F(OldSignals, PreSignalsNeedAPreSignalKind)
{
	signal_kind("signal", roadsign_desc_t::SIGN_SIGNAL);
	read_blocks({ { { koord(3, 2), 96, ribi_t::south, false } } });
	{
		log_capture_t log;
		old_blockmanager_t::finish_rd(&world());
		EXPECT_EQ(signal_on(koord(3, 3)), nullptr);
		EXPECT_TRUE(log.contains("no roadsign for way 10 with type 2 found!"));
	}

	signal_kind("presignal", roadsign_desc_t::SIGN_PRE_SIGNAL);
	// finish_rd uses up the list, so the record has to be read again for the second try.
	read_blocks({ { { koord(3, 2), 96, ribi_t::south, false } } });
	old_blockmanager_t::finish_rd(&world());
	signal_t *s = signal_on(koord(3, 3));
	ASSERT_NE(s, nullptr);
	// The plain kind is still registered, so the name shows that the choice went by type.
	EXPECT_STREQ(s->get_desc()->get_name(), "presignal");
}


TEST_F(OldSignals, NewerFilesHaveNoBlockSection)
{
	const std::string file = dir.path() + "/new.sve";
	{
		loadsave_t out;
		ASSERT_TRUE(out.wr_open(file.c_str(), loadsave_t::binary, "pak/", "0.89.0"));
		sint32 marker = 4711;
		out.rdwr_long(marker);
		ASSERT_EQ(out.close(), nullptr);
	}
	loadsave_t in;
	ASSERT_TRUE(in.rd_open(file.c_str()));
	// The marker is the first thing in this file; if rdwr looked for a block section, it would
	// take the marker for the block count.
	old_blockmanager_t::rdwr(&world(), &in);
	EXPECT_TRUE(old_blockmanager_t::get_signals().empty());
	sint32 marker = 0;
	in.rdwr_long(marker);
	EXPECT_EQ(marker, 4711);
}

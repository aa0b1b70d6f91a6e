/*
 * Checks who may hold a track tile and how way records from different savegame versions are read.
 * The reservation tests pass one tile between convoys that they create and destroy themselves. The
 * record tests pair a writer, which follows the field order of the chosen version, with a reader
 * that constructs a way straight from the stream, and then compare its type, speed or flags. A
 * field written for the wrong version would shift all that follows it.
 */
#include "boden/wege/schiene.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "boden/wege/kanal.h"
#include "boden/wege/maglev.h"
#include "boden/wege/monorail.h"
#include "boden/wege/narrowgauge.h"
#include "boden/wege/runway.h"
#include "boden/wege/way_fixture.h"
#include "kelconvoi.h"
#include "kelversion.h"
#include "dataobj/loadsave.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/savegame_file.h"
#include "utils/cbuffer.h"

namespace {

class Track : public way_test_t
{
protected:
	const way_desc_t *rail = nullptr;
	schiene_t *track = nullptr;

	void SetUp() override
	{
		way_test_t::SetUp();
		rail = add_type("rail", track_wt, 80);
		track = build<schiene_t>(koord(3, 3), rail, ribi_t::northsouth);
	}

	// Only the handle is kept, so a test has to end the convoy through destroy() on it.
	convoihandle_t new_convoy() { return (new convoi_t(world().get_player(0)))->self_handle(); }
};

} // namespace


TEST_F(Track, ATileIsHeldByOneLiveConvoyAtATime)
{
	convoihandle_t a = new_convoy(), b = new_convoy();
	EXPECT_FALSE(track->is_reserved());
	EXPECT_TRUE(track->reserve(a, ribi_t::south));
	// The holder may reserve its own tile again, while another convoy is refused and changes
	// nothing.
	EXPECT_TRUE(track->reserve(a, ribi_t::south));
	EXPECT_FALSE(track->reserve(b, ribi_t::south));
	EXPECT_EQ(track->get_reserved_convoi(), a);

	// Only the holder can release the tile. A call by another convoy reports false and the
	// reservation stays.
	EXPECT_FALSE(track->unreserve(b));
	EXPECT_TRUE(track->is_reserved());
	EXPECT_TRUE(track->unreserve(a));
	EXPECT_FALSE(track->is_reserved());

	// A deleted holder blocks nobody; its handle stays until overwritten.
	EXPECT_TRUE(track->reserve(a, ribi_t::south));
	a->destroy();
	EXPECT_FALSE(track->is_reserved());
	// The tile is free by now, but b never held it, so there is nothing for b to release.
	EXPECT_FALSE(track->unreserve(b));
	EXPECT_TRUE(track->reserve(b, ribi_t::south));
	EXPECT_EQ(track->get_reserved_convoi(), b);

	// This switch is static and shared by all tracks, so it must be set back before the test ends.
	schiene_t::show_reservations = true;
	EXPECT_EQ(track->get_outline_colour(), 131u | 0x680000);
	EXPECT_EQ(track->get_outline_image(), track->get_image());
	schiene_t::show_reservations = false;
	EXPECT_EQ(track->get_outline_colour(), 0u);
	b->destroy();
}


TEST_F(Track, RemovingAReservedTrackClearsItsDirections)
{
	convoihandle_t a = new_convoy();
	// Without a reservation, cleanup leaves the directions alone. The second call, with a holder,
	// has to clear them.
	track->cleanup(nullptr);
	EXPECT_EQ(track->get_ribi_unmasked(), ribi_t::northsouth);
	track->reserve(a, ribi_t::south);
	track->cleanup(nullptr);
	EXPECT_EQ(track->get_ribi_unmasked(), ribi_t::none);
	a->destroy();
}


TEST_F(Track, RunwaysKeepTheirWaitingConvoysInOrder)
{
	pak_way_t runway_type = marked_way("runway", air_wt, 400);
	runway_type.fields.styp = type_runway;
	runway_t *runway = build<runway_t>(koord(5, 5), add_type(runway_type), ribi_t::eastwest);
	ASSERT_NE(runway, nullptr);
	convoihandle_t a = new_convoy(), b = new_convoy(), c = new_convoy();
	runway->get_waiting_convoys().append(a);
	runway->get_waiting_convoys().append(b);
	runway->get_waiting_convoys().append(c);
	// Releasing the runway also takes the convoy out of the waiting list. b stood in the middle,
	// and a and c must keep their order, since the list is a queue.
	runway->reserve(b, ribi_t::east);
	EXPECT_TRUE(runway->unreserve(b));
	EXPECT_FALSE(runway->is_reserved());
	ASSERT_EQ(runway->get_waiting_convoys().get_count(), 2u);
	EXPECT_EQ(runway->get_waiting_convoys()[0], a);
	EXPECT_EQ(runway->get_waiting_convoys()[1], c);
	// True even for a convoy that held nothing.
	EXPECT_TRUE(runway->unreserve(b));
	cbuffer_t buf;
	runway->info(buf);
	EXPECT_NE(std::string(buf.get_str()).find("waiting 2\n"), std::string::npos);
	for(convoihandle_t h : { a, b, c }) {
		h->destroy();
	}
}


namespace {

// Track, runway and canal records with a chosen type name and speed.
class TrackRecord : public way_test_t
{
protected:
	void load(const char *version, const std::function<void(loadsave_t &)> &write,
		const std::function<void(loadsave_t &)> &read)
	{
		write_then_read(dir.path() + "/way.sve", loadsave_t::binary, version, write, read);
	}

	// The way base: unowned, north-south, the speed; no flags, no traffic.
	static void base(loadsave_t &f, uint16 speed)
	{
		f.start_tag("weg_t");
		// Versions compare as plain numbers: 0.88.5 is 88005 and 0.99.0 is 99000. Both are too old
		// for the owner byte, and only the second has the flags byte.
		if(f.get_version() > 99005) {
			sint8 owner = PLAYER_UNOWNED;
			f.rdwr_byte(owner);
		}
		uint8 ribi = ribi_t::northsouth;
		f.rdwr_byte(ribi);
		f.rdwr_short(speed);
		if(f.get_version() >= 89000) {
			uint8 flags = 0;
			f.rdwr_byte(flags);
		}
		for(int i = 0; i < 4; i++) {
			sint32 stat = 0;
			f.rdwr_long(stat);
		}
		f.end_tag("weg_t");
	}

	static void track_record(loadsave_t &f, const char *name, uint16 speed)
	{
		f.start_tag("schiene_t");
		base(f, speed);
		// At 0.88.5 both old fields are written, at the current version neither. The name follows
		// them in either case.
		if(f.get_version() <= 99007) {
			sint32 old = -1;
			f.rdwr_long(old);
			if(f.get_version() <= 88999) {
				uint8 electrified = 1;
				f.rdwr_byte(electrified);
			}
		}
		f.rdwr_str(name);
		f.end_tag("schiene_t");
	}

	template<class W> static void check_loaded(loadsave_t &f, const std::function<void(W &)> &check)
	{
		// The way is a local object that never gets a tile. It must be marked as such before the
		// end of the scope runs its destructor.
		W way(&f);
		check(way);
		way.set_flag(obj_t::not_on_map);
	}
};

} // namespace


TEST_F(TrackRecord, OldTrackRecordsCarryTheElectrificationByte)
{
	add_type("rail", track_wt, 80);
	load("0.88.5", [](loadsave_t &f) { track_record(f, "rail", 60); },
		[](loadsave_t &f) {
			check_loaded<schiene_t>(f, [](schiene_t &t) {
				EXPECT_TRUE(t.is_electrified());
				EXPECT_EQ(t.get_max_speed(), 60);
				EXPECT_STREQ(t.get_desc()->get_name(), "rail");
			});
		});
}


TEST_F(TrackRecord, ATrackOfAnotherWaytypeIsReplacedByOneOfTheClass)
{
	add_type("rail", track_wt, 80);
	add_type("mono low", monorail_wt, 90, type_flat);
	add_type("mono high", monorail_wt, 100, type_elevated);
	log_capture_t log;
	load(KEL_SAVEGAME_VER_STR, [](loadsave_t &f) { track_record(f, "rail", 95); },
		[](loadsave_t &f) {
			// The stored rail type does not fit a monorail, so a type of the right waytype is
			// searched. The flat one with 90 is taken over the elevated one with 100, although the
			// stored speed is 95, and that speed is kept.
			check_loaded<monorail_t>(f, [](monorail_t &m) {
				EXPECT_STREQ(m.get_desc()->get_name(), "mono low");
				EXPECT_EQ(m.get_max_speed(), 95);
			});
		});
	EXPECT_TRUE(log.contains("Unknown way replaced by monorail mono low (old_max_speed 95)"));
}


TEST_F(TrackRecord, WithoutAnyTypeOfTheWaytypeLoadingStops)
{
	// A rail type is available, which shows that a type of another waytype does not serve as a
	// substitute.
	add_type("rail", track_wt, 80);
	EXPECT_DEATH(load(KEL_SAVEGAME_VER_STR, [](loadsave_t &f) { track_record(f, "rail", 95); },
					 [](loadsave_t &f) { check_loaded<maglev_t>(f, [](maglev_t &) {}); }),
		fatal_pattern("maglev_t::rwdr()", "No maglev way available"));
}


TEST_F(TrackRecord, AnUnknownRunwayIsSearchedByItsSpeed)
{
	pak_way_t runway = marked_way("runway", air_wt, 500);
	runway.fields.styp = type_runway;
	add_type(runway);
	add_type("taxiway", air_wt, 30);
	// The stored name matches no type, so the speed decides. 300 is too fast for the taxiway's 30
	// and leads to the runway, keeping 300. A speed of 0 leads to the taxiway and is replaced by
	// its 30.
	const struct {
		uint16 speed;
		const char *found;
		uint16 kept;
	} cases[] = { { 300, "runway", 300 }, { 0, "taxiway", 30 } };
	for(const auto &c : cases) {
		load(KEL_SAVEGAME_VER_STR,
			[&](loadsave_t &f) {
				f.start_tag("runway_t");
				base(f, c.speed);
				const char *name = "lost runway";
				f.rdwr_str(name);
				f.end_tag("runway_t");
			},
			[&](loadsave_t &f) {
				check_loaded<runway_t>(f, [&](runway_t &r) {
					EXPECT_STREQ(r.get_desc()->get_name(), c.found);
					EXPECT_EQ(r.get_max_speed(), c.kept);
				});
			});
	}
}


TEST_F(TrackRecord, OldCanalsGetTheDefaultCanalWithoutAName)
{
	kanal_t::default_kanal = add_type("canal", water_wt, 10);
	add_type("fast canal", water_wt, 20);
	// Nothing but the base is written here, since canals of this age have no name. The type can
	// then only come from default_kanal, which must be set beforehand.
	load("0.87.0", [](loadsave_t &f) { base(f, 0); },
		[](loadsave_t &f) {
			check_loaded<kanal_t>(f, [](kanal_t &k) { EXPECT_STREQ(k.get_desc()->get_name(), "canal"); });
			EXPECT_TRUE(f.is_loading());
		});
	load("0.99.0",
		[](loadsave_t &f) {
			base(f, 0);
			const char *name = "fast canal";
			f.rdwr_str(name);
		},
		[](loadsave_t &f) {
			check_loaded<kanal_t>(f, [](kanal_t &k) { EXPECT_STREQ(k.get_desc()->get_name(), "fast canal"); });
		});
}


TEST_F(TrackRecord, OnlyTheSidewalkFlagSurvivesAndOldFilesHaveNoFlags)
{
	kanal_t::default_kanal = add_type("canal", water_wt, 10);
	const struct {
		const char *version;
		uint8 flags;
	} cases[] = { { "0.88.5", 0 }, { "0.99.0", weg_t::HAS_SIDEWALK } };
	// All three bits are set before saving. The older version has no flags byte and gives 0, while
	// the newer one brings back the sidewalk bit alone.
	for(const auto &c : cases) {
		kanal_t canal;
		canal.set_flag_bits(weg_t::HAS_SIDEWALK | weg_t::IS_ELECTRIFIED | weg_t::HAS_SIGNAL);
		canal.set_flag(obj_t::not_on_map);
		load(c.version, [&](loadsave_t &f) { canal.rdwr(&f); },
			[&](loadsave_t &f) { check_loaded<kanal_t>(f, [&](kanal_t &k) { EXPECT_EQ(k.get_flags(), c.flags) << c.version; }); });
	}
}

/*
 * Checks how schedules are built, edited, compared, written as text and stored in savegames. Tests
 * that need real tiles use a fixture with a small world of roads, tracks, water and depots; the
 * others work on coordinates alone. Entries get in by two ways: append() and insert() check the
 * ground and may open a message box, while fill() puts them in unchecked. Each schedule also has a
 * current stop, an index that may point beyond the entries, and many checks are about where it
 * ends up. The record fixture writes a schedule, or bytes in its layout, as a given savegame
 * version and reads them back.
 */
#include "dataobj/schedule.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "keldepot.h"
#include "kelversion.h"
#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "dataobj/loadsave.h"
#include "support/fake_window_services.h"
#include "support/fatal_pattern.h"
#include "support/log_capture.h"
#include "support/map_objects.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "utils/cbuffer.h"

namespace {

// Reduces a schedule to its tiles; loads and shifts are left out, so tests that care about those
// compare entries directly.
std::vector<koord3d> positions(const schedule_t &s)
{
	std::vector<koord3d> v;
	for(const schedule_entry_t &e : s.entries) {
		v.push_back(e.pos);
	}
	return v;
}

std::string text_of(const schedule_t &s)
{
	cbuffer_t buf;
	s.sprintf_schedule(buf);
	return buf.get_str();
}

// Entries put in directly, as a loaded schedule holds them.
void fill(schedule_t &s, const std::vector<koord3d> &tiles)
{
	// The current stop is not touched, so tests that depend on it set it after filling.
	s.entries.clear();
	for(const koord3d &k : tiles) {
		s.entries.append(schedule_entry_t(k, 0, 0));
	}
}

// A 16 x 16 flat world at height 0 with roads on row 1, track on row 3,
// water at (10, 10), a road depot on (5, 1) and a rail depot on (5, 3).
// Message boxes are recorded instead of shown.
class Schedules : public ::testing::Test
{
protected:
	void SetUp() override
	{
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(16, 16, o);
		// Ways come before the depots, which are put on the last tile, x = 5, of each row.
		for(sint16 x = 1; x <= 5; x++) {
			surface(x, 1)->neuen_weg_bauen(new strasse_t(), ribi_t::eastwest, nullptr);
			surface(x, 3)->neuen_weg_bauen(new schiene_t(), ribi_t::eastwest, nullptr);
		}
		w->set_water(koord(10, 10), 0, -2);
		surface(5, 1)->obj_add(new bare_depot_t<strassendepot_t>(surface(5, 1)->get_pos(), road_wt));
		surface(5, 3)->obj_add(new bare_depot_t<bahndepot_t>(surface(5, 3)->get_pos(), track_wt));
		// The hook captures nothing and reaches the list through the static boxes().
		windows.on_show_info_window = [](const char *text, bool) { boxes().push_back(text); };
		// The list is static and outlives the fixture, so it is emptied before and after each
		// test.
		boxes().clear();
	}
	void TearDown() override
	{
		boxes().clear();
		w.reset();
	}

	static std::vector<std::string> &boxes()
	{
		static std::vector<std::string> shown;
		return shown;
	}

	grund_t *surface(sint16 x, sint16 y) { return w->surface(koord(x, y)); }
	// Height 0 fits the flat ground of the fixture; a tile with another height has to be written
	// out.
	static koord3d at(sint16 x, sint16 y) { return koord3d(x, y, 0); }

	std::unique_ptr<test_world_t> w;
	fake_window_services_t windows;
};

}


TEST(ScheduleKinds, TypesWaytypesAndRefusalTexts)
{
	// Trams share their refusal text with trains, but type and waytype are their own. The
	// schedules are made by functions so that each case starts with a new, empty one.
	const struct {
		std::function<schedule_t *()> make;
		schedule_t::schedule_type type;
		waytype_t wt;
		const char *msg;
	} cases[] = {
		{ [] { return new truck_schedule_t(); }, schedule_t::truck_schedule, road_wt, "Autohalt muss auf\nStrasse liegen!\n" },
		{ [] { return new train_schedule_t(); }, schedule_t::train_schedule, track_wt, "Zughalt muss auf\nSchiene liegen!\n" },
		{ [] { return new ship_schedule_t(); }, schedule_t::ship_schedule, water_wt, "Schiffhalt muss im\nWasser liegen!\n" },
		{ [] { return new airplane_schedule_t(); }, schedule_t::airplane_schedule, air_wt, "Flugzeughalt muss auf\nRunway liegen!\n" },
		{ [] { return new monorail_schedule_t(); }, schedule_t::monorail_schedule, monorail_wt, "Monorailhalt muss auf\nMonorail liegen!\n" },
		{ [] { return new tram_schedule_t(); }, schedule_t::tram_schedule, tram_wt, "Zughalt muss auf\nSchiene liegen!\n" },
		{ [] { return new maglev_schedule_t(); }, schedule_t::maglev_schedule, maglev_wt, "Maglevhalt muss auf\nMaglevschiene liegen!\n" },
		{ [] { return new narrowgauge_schedule_t(); }, schedule_t::narrowgauge_schedule, narrowgauge_wt, "On narrowgauge track only!\n" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.type);
		std::unique_ptr<schedule_t> s(c.make());
		EXPECT_EQ(s->get_type(), c.type);
		EXPECT_EQ(s->get_waytype(), c.wt);
		EXPECT_STREQ(s->get_error_msg(), c.msg);
		EXPECT_TRUE(s->empty());
		EXPECT_FALSE(s->is_editing_finished());
		// With no entries there is nothing to be current, and the invalid coordinate is returned
		// instead of an entry out of range.
		EXPECT_EQ(s->get_current_entry().pos, koord3d::invalid);

		// A copy is of the same kind with the same content.
		fill(*s, { koord3d(1, 2, 3), koord3d(4, 5, 6) });
		// Current stop 1 and finished editing both differ from the state of a new schedule, so the
		// copy cannot match by default values.
		s->set_current_stop(1);
		s->finish_editing();
		std::unique_ptr<schedule_t> c2(s->copy());
		EXPECT_EQ(c2->get_type(), c.type);
		EXPECT_EQ(positions(*c2), positions(*s));
		EXPECT_EQ(c2->get_current_stop(), 1);
		EXPECT_TRUE(c2->is_editing_finished());
	}
}


TEST(ScheduleKinds, CopyFromKeepsTheCurrentStopValidAndNullIsFatal)
{
	truck_schedule_t a, b;
	fill(a, { koord3d(1, 1, 0), koord3d(2, 1, 0) });
	// The setter takes 7 although there are two entries. The copy is held to the last valid index,
	// 1.
	a.set_current_stop(7);
	b.copy_from(&a);
	EXPECT_EQ(b.get_current_stop(), 1);
	// The statement runs in a child process, so `b` is unchanged in the test itself.
	EXPECT_DEATH(b.copy_from(nullptr), fatal_pattern("schedule_t::copy_to()", "cannot copy from NULL"));
}


TEST_F(Schedules, StopsAllowedByWayWaterAndDepot)
{
	truck_schedule_t truck;
	train_schedule_t train;
	tram_schedule_t tram;
	ship_schedule_t ship;
	airplane_schedule_t plane;
	// A depot counts as a stop for its own kind: the tram may use the rail but not the rail depot.
	// An aircraft may have a waypoint on open ground, and a missing ground is refused rather than
	// read.
	const struct { const char *what; const schedule_t *s; grund_t *gr; bool allowed; } cases[] = {
		{ "truck on road", &truck, surface(1, 1), true },
		{ "truck on grass", &truck, surface(1, 2), false },
		{ "truck on rail", &truck, surface(1, 3), false },
		{ "truck at road depot", &truck, surface(5, 1), true },
		{ "train on rail", &train, surface(2, 3), true },
		{ "train at rail depot", &train, surface(5, 3), true },
		{ "tram on rail", &tram, surface(2, 3), true },
		{ "tram on road", &tram, surface(2, 1), false },
		{ "tram at rail depot", &tram, surface(5, 3), false },
		{ "ship on water", &ship, surface(10, 10), true },
		{ "ship on grass", &ship, surface(9, 10), false },
		{ "plane waypoint", &plane, surface(8, 8), true },
		{ "no ground", &truck, nullptr, false },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(c.s->is_stop_allowed(c.gr), c.allowed) << c.what;
	}

	// A stop without a runway is no place for an aircraft.
	halthandle_t stop = haltestelle_t::create(koord(8, 8), nullptr);
	// The same tile was allowed as a waypoint in the table above; what changes the verdict is the
	// stop put on it.
	surface(8, 8)->set_halt(stop);
	EXPECT_FALSE(plane.is_stop_allowed(surface(8, 8)));
	// Taken off the tile before it is destroyed, so the ground is not left with a handle to it.
	surface(8, 8)->set_halt(halthandle_t());
	haltestelle_t::destroy(stop);
}


TEST_F(Schedules, InsertAppendAndRemoveKeepTheCurrentEntry)
{
	truck_schedule_t s;
	EXPECT_TRUE(s.insert(surface(1, 1)));
	EXPECT_EQ(s.get_current_stop(), 0);
	EXPECT_TRUE(s.append(surface(2, 1), 50, 3));
	EXPECT_TRUE(s.append(surface(3, 1)));
	EXPECT_EQ(s.entries[1], schedule_entry_t(at(2, 1), 50, 3));
	// Shifts beyond 16 would shift a month's ticks by a negative count.
	EXPECT_TRUE(s.insert(surface(4, 1), 0, 200));
	// insert() puts the entry before the current one, here index 0, and the shift of 200 is held
	// at 16.
	EXPECT_EQ(s.entries[0], schedule_entry_t(at(4, 1), 0, 16));
	s.set_current_stop(0);
	EXPECT_TRUE(s.remove());

	// Before the current entry, which stays current.
	s.set_current_stop(2);
	// Inserted at index 2, so the entry that was current moves to index 3 and the current stop
	// moves along with it.
	EXPECT_TRUE(s.insert(surface(4, 1)));
	EXPECT_EQ(positions(s), (std::vector<koord3d>{ at(1, 1), at(2, 1), at(4, 1), at(3, 1) }));
	EXPECT_EQ(s.get_current_stop(), 3);
	EXPECT_EQ(s.get_current_entry().pos, at(3, 1));

	// Removing the last entry moves the current stop back onto the list.
	EXPECT_TRUE(s.remove());
	// Index 3 was the last of four entries. After its removal three are left and the current stop
	// falls back to 2.
	EXPECT_EQ(s.get_count(), 3);
	EXPECT_EQ(s.get_current_stop(), 2);
	// 9 points to no entry, so nothing is removed, and no message box opens for it.
	s.set_current_stop(9);
	EXPECT_FALSE(s.remove());
	EXPECT_TRUE(boxes().empty());

	// Refusals change nothing and tell the player why.
	const std::vector<koord3d> before = positions(s);
	EXPECT_FALSE(s.append(surface(1, 2)));
	EXPECT_FALSE(s.insert(surface(1, 3)));
	EXPECT_EQ(positions(s), before);
	EXPECT_EQ(boxes(), (std::vector<std::string>{ s.get_error_msg(), s.get_error_msg() }));

	boxes().clear();
	// The same tile is added again and again: repeats are accepted while editing and are dropped
	// by cleanup(). The ASSERT ends the loop should an append fail, as the count would then never
	// reach the limit.
	while(s.get_count() < schedule_t::MAX_ENTRIES) {
		ASSERT_TRUE(s.append(surface(1, 1)));
	}
	EXPECT_FALSE(s.append(surface(1, 1)));
	EXPECT_FALSE(s.insert(surface(1, 1)));
	EXPECT_EQ(s.get_count(), schedule_t::MAX_ENTRIES);
	EXPECT_EQ(boxes(), (std::vector<std::string>(2, "Maximum 254 stops\nin a schedule!\n")));
}


TEST(ScheduleEditing, CleanupDropsRepeatsAndInvalidEntries)
{
	const koord3d S1(1, 1, 0), S2(2, 1, 0), S3(3, 1, 0), X = koord3d::invalid;
	// Neighbours are compared in a circle, the first entry with the last, so three equal entries
	// vanish altogether. The current stop drops by the number of entries removed before it: in the
	// first case one S2 goes and 3 becomes 2, in the second both leading S1 go and 2 becomes 0.
	const struct {
		std::vector<koord3d> in;
		uint8 current;
		std::vector<koord3d> out;
		uint8 current_after;
	} cases[] = {
		{ { S1, S2, S2, S3 }, 3, { S1, S2, S3 }, 2 },
		// The first S1 repeats the last entry, the next S1 the one before.
		{ { S1, S1, S2, S1 }, 2, { S2, S1 }, 0 },
		{ { S1, X, S2, X }, 2, { S1, S2 }, 1 },
		{ { S1, S1, S1 }, 2, {}, 0 },
		{ { S1, S2, S3 }, 1, { S1, S2, S3 }, 1 },
		{ {}, 0, {}, 0 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.in.size() << " entries, current " << (int)c.current);
		truck_schedule_t s;
		fill(s, c.in);
		s.set_current_stop(c.current);
		s.cleanup();
		EXPECT_EQ(positions(s), c.out);
		EXPECT_EQ(s.get_current_stop(), c.current_after);
	}
}


TEST_F(Schedules, MatchesSkipsDepotsOnEitherSide)
{
	const koord3d S1 = at(1, 1), S2 = at(2, 1), S3 = at(3, 1), D = at(5, 1);
	// Depots are passed over wherever they stand. The remaining stops must agree in number and
	// order, so the same two stops the other way round do not match.
	const struct { std::vector<koord3d> a, b; bool match; } cases[] = {
		{ { S1, D, S2 }, { S1, S2 }, true },
		{ { S1, S2 }, { S1, D, S2 }, true },
		{ { S1, S2, D }, { D, S1, S2 }, true },
		{ { S1, S2 }, { S2, S1 }, false },
		{ { S1, S2 }, { S1, S2, S3 }, false },
		{ { S1, S2, S3 }, { S1, S2 }, false },
		{ { S1 }, {}, false },
	};
	for(const auto &c : cases) {
		truck_schedule_t a, b;
		fill(a, c.a);
		fill(b, c.b);
		EXPECT_EQ(a.matches(&w->world(), &b), c.match) << c.a.size() << " vs " << c.b.size();
	}
	truck_schedule_t a;
	fill(a, { S1 });
	EXPECT_TRUE(a.matches(&w->world(), &a));
	// Null is accepted as an argument and matches nothing.
	EXPECT_FALSE(a.matches(&w->world(), nullptr));
}


TEST_F(Schedules, SimilarComparesTheSetsOfStops)
{
	halthandle_t h1 = haltestelle_t::create(koord(1, 1), nullptr);
	halthandle_t h2 = haltestelle_t::create(koord(2, 1), nullptr);
	surface(1, 1)->set_halt(h1);
	surface(2, 1)->set_halt(h2);
	truck_schedule_t a, b, c;
	// Tile (4,1) has no stop and does not count. Thus a and b both come down to h1 and h2,
	// whatever the order and repeats, while c has h1 alone.
	fill(a, { at(1, 1), at(2, 1), at(4, 1) });
	fill(b, { at(2, 1), at(1, 1), at(2, 1) });
	fill(c, { at(1, 1), at(3, 1) });
	EXPECT_TRUE(a.similar(&b, nullptr));
	EXPECT_FALSE(a.similar(&c, nullptr));

	// The next stop after the current entry, skipping the stop given; the
	// one before it.
	a.set_current_stop(0);
	EXPECT_EQ(a.get_next_halt(nullptr, halthandle_t()), h2);
	// With h2 skipped only the tile without a stop is left. The stop of the current entry itself,
	// h1, is not offered as its own next stop.
	EXPECT_EQ(a.get_next_halt(nullptr, h2), halthandle_t());
	a.set_current_stop(2);
	// Seen from the third entry, the one before is at (2,1).
	EXPECT_EQ(a.get_prev_halt(nullptr), h2);
	EXPECT_EQ(c.get_prev_halt(nullptr), halthandle_t());

	surface(1, 1)->set_halt(halthandle_t());
	surface(2, 1)->set_halt(halthandle_t());
	haltestelle_t::destroy(h1);
	haltestelle_t::destroy(h2);
}


TEST(ScheduleEditing, ReturnWayAppendsTheInnerStopsBackwards)
{
	// Each tile has its index as x, so the order of the result can be read off the x values.
	auto tiles = [](int n) {
		std::vector<koord3d> v;
		for(int i = 0; i < n; i++) {
			v.push_back(koord3d((sint16)i, 0, 0));
		}
		return v;
	};
	// The last and the first stop are not repeated, so n entries become 2n - 2: three give four,
	// four give six, and two have no inner stop to add.
	const struct { int n; std::vector<int> out; } cases[] = {
		{ 2, { 0, 1 } },
		{ 3, { 0, 1, 2, 1 } },
		{ 4, { 0, 1, 2, 3, 2, 1 } },
	};
	for(const auto &c : cases) {
		truck_schedule_t s;
		fill(s, tiles(c.n));
		s.add_return_way();
		std::vector<int> xs;
		for(const koord3d &k : positions(s)) {
			xs.push_back(k.x);
		}
		EXPECT_EQ(xs, c.out) << c.n;
	}

	// Loads and shifts go with the copies; 126 entries is the longest
	// schedule that doubles back, 127 stays as it is.
	truck_schedule_t s;
	fill(s, tiles(3));
	s.entries[1].minimum_loading = 40;
	s.entries[1].waiting_time_shift = 5;
	s.add_return_way();
	// Compared as whole entries: the appended copy of stop 1 has its load of 40 and its shift of 5
	// too.
	EXPECT_EQ(s.entries[3], s.entries[1]);
	// 126 entries give 2 * 126 - 2 = 250, which is under the limit of 254.
	for(const auto &[n, count] : { std::pair{ 126, 250 }, std::pair{ 127, 127 } }) {
		truck_schedule_t big;
		fill(big, tiles(n));
		big.add_return_way();
		EXPECT_EQ(big.get_count(), count) << n;
	}
}


TEST_F(Schedules, TextFormRoundTrip)
{
	train_schedule_t s;
	// These tiles lie outside the 16 by 16 world. They can be written because the writer does not
	// look at the map; reading them would be refused.
	s.entries.append(schedule_entry_t(koord3d(10, 20, 0), 50, 0));
	s.entries.append(schedule_entry_t(koord3d(30, 40, 1), 0, -3));
	s.set_current_stop(1);
	// The text is the current stop, then the number of the schedule type, then for each entry x,
	// y, z, load and shift, with a bar after each part.
	EXPECT_EQ(text_of(s), "1|2|10,20,0,50,0|30,40,1,0,-3|");

	truck_schedule_t t;
	ASSERT_TRUE(t.append(surface(1, 1), 100, 16));
	ASSERT_TRUE(t.append(surface(3, 1), 0, 0));
	ASSERT_TRUE(t.append(surface(5, 1), 7, 2));
	t.set_current_stop(2);
	const std::string text = text_of(t);
	EXPECT_EQ(text, "2|1|1,1,0,100,16|3,1,0,0,0|5,1,0,7,2|");
	truck_schedule_t back;
	ASSERT_TRUE(back.sscanf_schedule(text.c_str()));
	EXPECT_EQ(text_of(back), text);

	// Negative shifts, as the writer puts them, read back as they stand.
	const std::string negative = "1|1|1,1,0,50,0|3,1,0,0,-3|5,1,0,0,-128|";
	ASSERT_TRUE(back.sscanf_schedule(negative.c_str()));
	EXPECT_EQ(text_of(back), negative);

	// Blanks, signs and a field without digits read as the writer meant.
	ASSERT_TRUE(back.sscanf_schedule(" 0| 1| +1, 1,,  5, |"));
	// The empty height and the blank shift read as 0, and the load is the 5.
	EXPECT_EQ(back.entries[0], schedule_entry_t(at(1, 1), 5, 0));

	// A current stop beyond the entries is kept; it reads as no entry.
	ASSERT_TRUE(back.sscanf_schedule("5|1|1,1,0,0,0|"));
	EXPECT_EQ(back.get_current_stop(), 5);
	EXPECT_EQ(back.get_current_entry().pos, koord3d::invalid);
	// Inserting before such an entry appends.
	EXPECT_TRUE(back.insert(surface(3, 1)));
	EXPECT_EQ(positions(back), (std::vector<koord3d>{ at(1, 1), at(3, 1) }));
	// The current stop 5 is brought onto the list by the insert: the new entry lands at index 1
	// and the old current position, past the end, counts as index 1.
	EXPECT_EQ(back.get_current_stop(), 1);

	ASSERT_TRUE(back.sscanf_schedule("0|1|"));
	// A text without entries is valid as long as the two leading fields are closed by their bars.
	EXPECT_TRUE(back.empty());
}


TEST_F(Schedules, TextFormRefusalsLeaveTheScheduleUnchanged)
{
	// Builds a valid text with n equal entries, to try both sides of the limit of 254.
	auto entries = [](int n) {
		std::string s = "0|1|";
		for(int i = 0; i < n; i++) {
			s += "1,1,0,0,0|";
		}
		return s;
	};
	const std::string at_limit = entries(254);
	const std::string too_many = entries(255);
	// 65537 cut to 16 bits would be 1, and 256 cut to 8 bits would be 0, both giving the allowed
	// tile (1,1,0). The range has to be checked before the values are narrowed. The empty text has
	// no expected log line, so its error is null.
	const struct { const char *text; const char *error; } cases[] = {
		{ "", nullptr },
		{ "0", "incomplete entry termination!" },
		{ "0|1", "incomplete entry termination!" },
		{ "0|2|", "schedule has wrong type (2)! should have been 1." },
		{ "0|1|1,2,3|", "incomplete string!" },
		{ "0|1|1,1,0,0,0", "incomplete entry termination!" },
		{ "0|1|1,1,0,0,0,|", "incomplete entry termination!" },
		{ "0|1|1,1,0,101,0|", "minimum load 101 out of range!" },
		{ "0|1|1,1,0,0,17|", "waiting time shift 17 out of range!" },
		{ "0|1|1,1,0,0,-129|", "waiting time shift -129 out of range!" },
		{ "0|1|99,1,0,0,0|", "is not on the map!" },
		{ "0|1|65537,1,0,0,0|", "is not on the map!" },
		{ "0|1|1,1,256,0,0|", "is not on the map!" },
		{ "0|1|1,2,0,0,0|", "entry 1,2,0 is no allowed stop!" },
		{ "0|1|1,1,0,0,0|1,3,0,0,0|", "entry 1,3,0 is no allowed stop!" },
		{ too_many.c_str(), "more than 254 entries!" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(std::string(c.text).substr(0, 40));
		truck_schedule_t s;
		// The schedule starts with one entry. Afterwards it must read the same, even where a good
		// entry came before the refused one, so nothing may be taken over until the whole text has
		// been accepted.
		ASSERT_TRUE(s.append(surface(2, 1)));
		s.set_current_stop(0);
		log_capture_t log;
		EXPECT_FALSE(s.sscanf_schedule(c.text));
		EXPECT_EQ(text_of(s), "0|1|2,1,0,0,0|");
		if(c.error) {
			EXPECT_TRUE(log.contains(std::string("schedule_t::sscanf_schedule()")));
			EXPECT_TRUE(log.contains(c.error)) << log.text();
		}
	}
	truck_schedule_t s;
	EXPECT_FALSE(s.sscanf_schedule(nullptr));
	EXPECT_TRUE(s.sscanf_schedule(at_limit.c_str()));
	EXPECT_EQ(s.get_count(), 254);
}


namespace {

// Needs no world: the record holds coordinates, and reading it does not check them against the
// ground.
class ScheduleRecord : public ::testing::Test
{
protected:
	temp_dir_t tmp;
	// Numbers the files, so that several records of one test do not overwrite each other.
	int files = 0;

	// Writes with `write` as a file of that version, then reads a schedule.
	void read_back(const char *version, const std::function<void(loadsave_t &)> &write, schedule_t &into)
	{
		// The same rdwr() serves both directions; whether it writes or reads depends on how the
		// file was opened.
		write_then_read(tmp.file("s" + std::to_string(files++) + ".sve"), loadsave_t::binary, version, write,
			[&](loadsave_t &f) { into.rdwr(&f); });
	}
};

}


TEST_F(ScheduleRecord, RoundTripInEveryLayout)
{
	// The versions sit on both sides of layout changes. The waiting shift is stored from 0.99.18
	// on; in a file of an earlier version it is lost and reads as 0.
	const struct { const char *version; bool has_shift; } layouts[] = {
		{ KEL_SAVEGAME_VER_STR, true }, { "0.101.0", true }, { "0.99.18", true },
		{ "0.99.17", false }, { "0.99.11", false }, { "0.86.9", false }, { "0.86.0", false },
	};
	for(const auto &[version, has_shift] : layouts) {
		SCOPED_TRACE(version);
		train_schedule_t out;
		out.entries.append(schedule_entry_t(koord3d(1, 2, 0), 30, 4));
		out.entries.append(schedule_entry_t(koord3d(3, 4, 1), 0, 16));
		out.entries.append(schedule_entry_t(koord3d(5, 6, 0), 100, 0));
		out.set_current_stop(2);
		train_schedule_t in;
		read_back(version, [&](loadsave_t &f) { out.rdwr(&f); }, in);
		ASSERT_EQ(in.get_count(), 3);
		EXPECT_EQ(in.get_current_stop(), 2);
		// The written schedule was never marked as finished, so it is the reading that sets this.
		EXPECT_TRUE(in.is_editing_finished());
		for(uint32 i = 0; i < 3; i++) {
			EXPECT_EQ(in.entries[i].pos, out.entries[i].pos);
			EXPECT_EQ(in.entries[i].minimum_loading, out.entries[i].minimum_loading);
			EXPECT_EQ(in.entries[i].waiting_time_shift, has_shift ? out.entries[i].waiting_time_shift : 0);
		}
	}
}


TEST_F(ScheduleRecord, HandWrittenRecords)
{
	// Up to 0.86.9 the count is stored less one: 2 means three entries.
	train_schedule_t old;
	// The fields are written by hand in the order rdwr() reads them: two 32-bit numbers, then a
	// position and a 32-bit load for each entry, without a shift. The loads are 10, 20 and 30, so
	// the last entry must come back with 30.
	read_back("0.86.9", [](loadsave_t &f) {
		sint32 current = 1, count = 2;
		f.rdwr_long(current);
		f.rdwr_long(count);
		for(sint16 x = 1; x <= 3; x++) {
			koord3d k(x, 0, 0);
			k.rdwr(&f);
			uint32 load = (uint32)x * 10;
			f.rdwr_long(load);
		}
	}, old);
	ASSERT_EQ(old.get_count(), 3);
	EXPECT_EQ(old.entries[2], schedule_entry_t(koord3d(3, 0, 0), 30, 0));
	EXPECT_EQ(old.get_current_stop(), 1);

	// Shifts beyond 0..16 are held at the ends; a current stop beyond the
	// entries becomes 0 with an error.
	train_schedule_t clamped;
	log_capture_t log;
	// The current layout uses single bytes throughout, apart from the position, and has the shift
	// after the load.
	read_back(KEL_SAVEGAME_VER_STR, [](loadsave_t &f) {
		uint8 current = 9, count = 2;
		f.rdwr_byte(current);
		f.rdwr_byte(count);
		for(sint8 shift : { (sint8)100, (sint8)-5 }) {
			koord3d k(1, 1, 0);
			k.rdwr(&f);
			uint8 load = 0;
			f.rdwr_byte(load);
			f.rdwr_byte(shift);
		}
	}, clamped);
	ASSERT_EQ(clamped.get_count(), 2);
	EXPECT_EQ(clamped.entries[0].waiting_time_shift, 16);
	EXPECT_EQ(clamped.entries[1].waiting_time_shift, 0);
	EXPECT_EQ(clamped.get_current_stop(), 0);
	EXPECT_TRUE(log.contains("current_stop 9 >count 2 => current_stop = 0"));

	// A count of 0 or less holds nothing.
	train_schedule_t none;
	// In this version the count stands for itself and is not stored less one. It is signed, so a
	// negative value can occur and is read as no entries.
	read_back("0.99.17", [](loadsave_t &f) {
		sint32 current = 0, count = -4;
		f.rdwr_long(current);
		f.rdwr_long(count);
	}, none);
	EXPECT_TRUE(none.empty());
}


TEST_F(ScheduleRecord, CountBeyondTheLimitIsFatal)
{
	// 255 is the first count over the limit of 254. The largest signed number must be refused from
	// the count alone, before entries are read or space is made for them.
	for(const sint32 count : { 255, 100000, 0x7fffffff }) {
		EXPECT_DEATH({
			train_schedule_t s;
			read_back("0.99.17", [&](loadsave_t &f) {
				sint32 current = 0, n = count;
				f.rdwr_long(current);
				f.rdwr_long(n);
			}, s);
		}, fatal_pattern("schedule_t::rdwr()", "savegame corrupt: schedule with " + std::to_string(count) + " entries"));
	}
	// A byte can exceed the limit with one value, 255, so this case covers the newer layout
	// completely.
	EXPECT_DEATH({
		train_schedule_t s;
		read_back(KEL_SAVEGAME_VER_STR, [](loadsave_t &f) {
			uint8 current = 0, n = 255;
			f.rdwr_byte(current);
			f.rdwr_byte(n);
		}, s);
	}, fatal_pattern("schedule_t::rdwr()", "savegame corrupt: schedule with 255 entries"));
}


TEST_F(Schedules, EntryLabelsForWindows)
{
	player_t *owner = w->world().get_player(0);
	halthandle_t halt = haltestelle_t::create(koord(2, 1), owner);
	// The tile must belong to the stop, or the label would be that of a plain waypoint, as for
	// (3,1).
	ASSERT_TRUE(halt->add_grund(surface(2, 1), false));
	halt->set_name("M\xC3\xBChlgasse");   // 10 bytes, one character of two
	// With a limit of 0 or less the label is complete, with load and coordinates. A positive limit
	// drops both and counts bytes, dots included: at 8, five bytes "M\xC3\xBChl" and three dots
	// fit; at 5, two bytes are left, the second being half a character, so just the M remains. In
	// the last row there is no ground at height 5.
	const struct { koord3d pos; uint8 load; int max_chars; const char *label; } cases[] = {
		{ at(2, 1), 40, 0, "40% M\xC3\xBChlgasse (2,1,0)" },
		{ at(2, 1), 0, -1, "M\xC3\xBChlgasse (2,1,0)" },
		{ at(2, 1), 40, 10, "M\xC3\xBChlgasse" },
		{ at(2, 1), 40, 8, "M\xC3\xBChl..." },
		// The cut would fall inside the two-byte character.
		{ at(2, 1), 40, 5, "M..." },
		{ at(5, 1), 0, 0, "Depot (5,1,0)" },
		{ at(3, 1), 0, 0, "Wegpunkt (3,1,0)" },
		{ at(3, 1), 0, 6, "Weg..." },
		{ koord3d(3, 1, 5), 0, 0, "Invalid coordinate (3,1,5)" },
	};
	for(const auto &c : cases) {
		cbuffer_t buf;
		schedule_t::gimme_stop_name(buf, &w->world(), owner, schedule_entry_t(c.pos, c.load, 0), c.max_chars);
		EXPECT_STREQ(buf.get_str(), c.label) << c.max_chars;
	}
	haltestelle_t::destroy_all();
}

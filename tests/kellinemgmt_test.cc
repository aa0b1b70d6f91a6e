/*
 * Exercises a company's list of lines: creating, sorting, querying, deleting and updating them,
 * and carrying them through a savegame. The tests share the company of the fixture, so lines made
 * by one step are still in its list at the next. Loading is tested in pairs of callbacks, one that
 * writes a file and one that reads it back; the writer is either the list itself or a record laid
 * out by hand to hold unusual values. Fatal errors are checked with death tests, which run their
 * statement in a child process and leave the lists of the parent unchanged.
 */
#include "kellinemgmt.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/loadsave.h"
#include "kelversion.h"
#include "support/fatal_pattern.h"
#include "support/lines_fixture.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"

namespace {

class LineLists : public lines_test_t
{
protected:
	temp_dir_t tmp;
	// Gives each round trip a file of its own: m0.sve, then m1.sve. Inside a death test only the
	// child's counter grows, so the next one starts from the same number again.
	int files = 0;

	kellinemgmt_t &list() { return company->get_line_list(); }

	std::vector<std::string> names() const
	{
		std::vector<std::string> v;
		for(const linehandle_t &l : company->get_line_list().get_line_list()) {
			v.push_back(l->get_name());
		}
		return v;
	}

	// The version chosen here decides the layout for both callbacks, so write and read must make
	// matching calls in the same order.
	void round_trip(const char *version, const std::function<void(loadsave_t &)> &write,
		const std::function<void(loadsave_t &)> &read)
	{
		write_then_read(tmp.file("m" + std::to_string(files++) + ".sve"), loadsave_t::binary, version, write, read);
	}

	// Writes a line record by hand, with any handle number.
	static void write_line_record(loadsave_t &f, sint32 type, uint16 id, const char *name)
	{
		// The type stands before the record's tag because the list reads it first and needs it to
		// construct the line, which then reads the rest itself.
		f.rdwr_long(type);
		f.start_tag("kelline_t");
		const char *text = name;
		f.rdwr_str(text);
		f.rdwr_short(id);
		truck_schedule_t empty;
		empty.rdwr(&f);
		sint64 zero = 0;
		// One zero for each cost kind in each month. The number of values must match what
		// kelline_t reads, or the flag after them is taken from the wrong place.
		for(int i = 0; i < kelline_t::MAX_LINE_COST * kelline_t::MAX_MONTHS; i++) {
			f.rdwr_longlong(zero);
		}
		bool withdraw = false;
		f.rdwr_bool(withdraw);
		f.end_tag("kelline_t");
	}
};

} // namespace


// Bracketed numbers compare as numbers and come before letters; equal
// names go by handle.
TEST_F(LineLists, SortOrder)
{
	// As plain text "(10)" would come before "(9)", since '1' is less than '9'. The two names with
	// 9 differ only in their last letter, so they show that the text decides once the numbers are
	// equal.
	const char *const given[] = { "(10) East", "Alpha", "(9) West", "Alpha", "(9) Wesa" };
	std::vector<linehandle_t> made;
	for(const char *n : given) {
		const linehandle_t l = list().create_line(kelline_t::truckline, company);
		l->set_name(n);
		made.push_back(l);
	}
	list().sort_lines();
	EXPECT_EQ(names(), (std::vector<std::string>{ "(9) Wesa", "(9) West", "(10) East", "Alpha", "Alpha" }));
	// The names cannot tell the two Alphas apart, so their handles are compared: the one made
	// first stands first.
	EXPECT_EQ(list().get_line_list()[3], made[1]);
	EXPECT_EQ(list().get_line_list()[4], made[3]);
}


TEST_F(LineLists, CreateQueryAndDelete)
{
	schedule_t *s = road_schedule({ 2, 3 });
	const linehandle_t train = list().create_line(kelline_t::trainline, company);
	const linehandle_t bus = list().create_line(kelline_t::truckline, company, s);
	// The schedule is deleted before the line is asked for its stops, so the count of 2 must come
	// from the line's own copy.
	delete s;
	EXPECT_EQ(bus->get_schedule()->get_count(), 2);
	EXPECT_EQ(bus->get_owner(), company);

	vector_tpl<linehandle_t> got;
	// The vector starts with the wrong line in it. Finding just the train afterwards shows that
	// get_lines() empties it before filling it.
	got.append(bus);
	list().get_lines(kelline_t::trainline, &got);
	ASSERT_EQ(got.get_count(), 1u);
	EXPECT_EQ(got[0], train);
	// This type acts as a wildcard and returns the lines of both types.
	list().get_lines(kelline_t::line, &got);
	EXPECT_EQ(got.get_count(), 2u);

	list().delete_line(train);
	EXPECT_FALSE(train.is_bound());
	list().get_lines(kelline_t::line, &got);
	ASSERT_EQ(got.get_count(), 1u);
	EXPECT_EQ(got[0], bus);

	for(int type : { 0, 9, -1 }) {
		EXPECT_DEATH(list().create_line(type, company), fatal_pattern("kellinemgmt_t::create_line()", "Cannot create default line!"))
			<< type;
	}
}


// A changed line schedule reaches the convoys in a depot at once, the
// others at their next step; only a line with convoys tells the stops.
TEST_F(LineLists, UpdateLine)
{
	const halthandle_t p = stop(2, company);
	const linehandle_t line = list().create_line(kelline_t::truckline, company);
	line->get_schedule()->copy_from(road_schedule({ 2, 5 }));
	// No convoy has the line yet, so the update must leave both the counter and the stop's list of
	// lines as they were.
	uint8 counter = world().get_schedule_counter();
	list().update_line(line);
	EXPECT_EQ(world().get_schedule_counter(), counter);
	EXPECT_TRUE(lines_of(p).empty());

	const convoihandle_t in_depot = convoy({ "Bus" }), driving = convoy({ "Bus" });
	in_depot->set_line(line);
	driving->set_line(line);
	driving->set_state(convoi_t::DRIVING);
	// Two convoys run on the line, yet the stop lists it once.
	EXPECT_EQ(lines_of(p), std::vector<linehandle_t>{ line });

	// The third stop tells old from new: a convoy with 2 entries still has the former schedule,
	// one with 3 has taken the change.
	line->get_schedule()->copy_from(road_schedule({ 2, 5, 7 }));
	counter = world().get_schedule_counter();
	list().update_line(line);
	EXPECT_NE(world().get_schedule_counter(), counter);
	EXPECT_EQ(in_depot->get_schedule()->get_count(), 3);
	EXPECT_FALSE(in_depot->get_update_line().is_bound());
	EXPECT_EQ(driving->get_schedule()->get_count(), 2);
	// Until its next check the driving convoy only remembers which line to update from; the one in
	// the depot has nothing left pending.
	EXPECT_EQ(driving->get_update_line(), line);
	driving->check_pending_updates();
	EXPECT_EQ(driving->get_schedule()->get_count(), 3);
}


// Saving keeps handles, the sorted order and the types; files before
// 0.101.0 carry the object id.
TEST_F(LineLists, RoundTrip)
{
	for(const char *version : { KEL_SAVEGAME_VER_STR, "0.100.0" }) {
		SCOPED_TRACE(version);
		const struct { const char *name; kelline_t::linetype type; } made[] = {
			{ "Zulu", kelline_t::trainline }, { "(3) Harbour", kelline_t::shipline }, { "Alpha", kelline_t::tramline },
		};
		std::vector<std::pair<std::string, uint16>> before;
		for(const auto &m : made) {
			const linehandle_t l = list().create_line(m.type, company);
			l->set_name(m.name);
		}
		kellinemgmt_t *in = nullptr;
		round_trip(version, [&](loadsave_t &f) { list().rdwr(&f, company); },
			[&](loadsave_t &f) {
				// Recorded after the write and before the deletion, so the order and handle
				// numbers are those the list had once it was saved.
				for(const linehandle_t &l : list().get_line_list()) {
					before.emplace_back(l->get_name(), l.get_id());
				}
				// The loaded lines come back under the same handle numbers, so the lines holding
				// them must go first.
				while(list().get_count()) {
					list().delete_line(list().get_line_list()[0]);
				}
				in = new kellinemgmt_t();
				in->rdwr(&f, company);
				in->finish_rd();
			});
		ASSERT_NE(in, nullptr);
		ASSERT_EQ(in->get_count(), 3u);
		// The lines were made as Zulu, Harbour, Alpha; sorted they are "(3) Harbour", "Alpha",
		// "Zulu", hence ship, tram, train.
		const kelline_t::linetype types[] = { kelline_t::shipline, kelline_t::tramline, kelline_t::trainline };
		for(uint32 i = 0; i < 3; i++) {
			const linehandle_t l = in->get_line_list()[i];
			EXPECT_EQ(l->get_name(), before[i].first);
			EXPECT_EQ(l.get_id(), before[i].second);
			EXPECT_EQ(l->get_handle(), l);
			EXPECT_EQ(l->get_linetype(), types[i]);
		}
		EXPECT_FALSE(in->get_line_loaded_without_id().is_bound());
		delete in;
	}
}


// A line stored without a handle number gets the top slot of the handle
// table when loading ends; a second one, a wrong type or a wrong object id
// breaks the file.
TEST_F(LineLists, LinesWithoutHandleAndBrokenFiles)
{
	// The company's own list is loaded here, since a line without a number gets its handle through
	// its owner's list when loading is completed.
	kellinemgmt_t &in = list();
	round_trip(KEL_SAVEGAME_VER_STR,
		[&](loadsave_t &f) {
			f.start_tag("kellinemgmt_t");
			uint32 count = 2;
			f.rdwr_long(count);
			// Handle number 0 means unbound. This record comes first in the file, but its line
			// ends up second in the list.
			write_line_record(f, kelline_t::truckline, 0, "Lost");
			write_line_record(f, kelline_t::shipline, 7, "Kept");
			f.end_tag("kellinemgmt_t");
		},
		[&](loadsave_t &f) { in.rdwr(&f, company); });
	const linehandle_t lost = in.get_line_loaded_without_id();
	ASSERT_TRUE(lost.is_bound());
	EXPECT_EQ(lost.get_id(), linehandle_t::get_size() - 1);
	EXPECT_STREQ(lost->get_name(), "Lost");
	// The table already knows the line, but the line does not know its own handle until
	// finish_rd().
	EXPECT_FALSE(lost->get_handle().is_bound());
	ASSERT_EQ(in.get_count(), 2u);
	EXPECT_EQ(in.get_line_list()[1], lost);
	// Completing the list completes the line.
	in.finish_rd();
	EXPECT_EQ(lost->get_handle(), lost);
	EXPECT_EQ(in.get_line_list()[1]->get_name(), std::string("Lost"));

	// A line of another list has no handle waiting for it.
	player_t *pub = world().get_public_player();
	kelline_t *stray = nullptr;
	round_trip(KEL_SAVEGAME_VER_STR, [&](loadsave_t &f) { write_line_record(f, kelline_t::truckline, 0, "Stray"); },
		[&](loadsave_t &f) {
			// Takes the type off the file as the list would, so the constructor finds the record's
			// tag next.
			sint32 type = 0;
			f.rdwr_long(type);
			stray = new kelline_t(pub, kelline_t::truckline, &f);
		});
	// The assertion ends only the child process, so the line still exists here and has to be
	// deleted.
	EXPECT_DEATH(stray->finish_rd(), fatal_pattern("kelline_t::finish_rd", "assertion \"self.get_rep() == this\" failed"));
	delete stray;

	// In each file the first record is a valid line without a number, so the second one decides
	// the outcome. The wrong types carry number 9, which keeps them clear of the error for two
	// unbound lines.
	const struct { const char *what; sint32 type2; uint16 id2; const char *fatal_where; const char *fatal_text; } broken[] = {
		{ "two without handle", kelline_t::truckline, 0, "kellinemgmt_t::rdwr()", "More than one line with unbound id read" },
		{ "type 0", 0, 9, "kellinemgmt_t::rdwr()", "Cannot create default line!" },
		{ "type 9", 9, 9, "kellinemgmt_t::rdwr()", "Cannot create default line!" },
	};
	for(const auto &b : broken) {
		EXPECT_DEATH(round_trip(KEL_SAVEGAME_VER_STR,
			[&](loadsave_t &f) {
				f.start_tag("kellinemgmt_t");
				uint32 count = 2;
				f.rdwr_long(count);
				write_line_record(f, kelline_t::truckline, 0, "One");
				write_line_record(f, b.type2, b.id2, "Two");
				f.end_tag("kellinemgmt_t");
			},
			[&](loadsave_t &f) {
				kellinemgmt_t m;
				m.rdwr(&f, company);
			}),
			fatal_pattern(b.fatal_where, b.fatal_text))
			<< b.what;
	}
	// 0.100.0 is older than 0.101.0, so the reader expects an object id and stops at this one,
	// which does not match.
	EXPECT_DEATH(round_trip("0.100.0",
		[&](loadsave_t &f) {
			f.wr_obj_id("Linemanagemint");
			uint32 count = 0;
			f.rdwr_long(count);
		},
		[&](loadsave_t &f) {
			kellinemgmt_t m;
			m.rdwr(&f, company);
		}),
		fatal_pattern("kellinemgmt_t::rdwr", "Broken Savegame"));
	// 0xFFFFFFF0 is 4294967280, which the message must print unsigned. No line records follow, so
	// the count itself has to be refused.
	EXPECT_DEATH(round_trip(KEL_SAVEGAME_VER_STR,
		[&](loadsave_t &f) {
			uint32 count = 0xFFFFFFF0u;
			f.rdwr_long(count);
		},
		[&](loadsave_t &f) {
			kellinemgmt_t m;
			m.rdwr(&f, company);
		}),
		fatal_pattern("kellinemgmt_t::rdwr()", "Broken Savegame: 4294967280 lines"));
}

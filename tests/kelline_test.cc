#include "kelline.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/translator.h"
#include "kelversion.h"
#include "support/fake_window_services.h"
#include "support/fatal_pattern.h"
#include "support/lines_fixture.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"
#include "utils/log.h"
#include "utils/palette.h"

namespace {

class Lines : public lines_test_t
{
protected:
	kellinemgmt_t &list() { return company->get_line_list(); }
	linehandle_t new_line(kelline_t::linetype type = kelline_t::truckline) { return list().create_line(type, company); }
};

std::vector<uint8> catgs(const linehandle_t &line)
{
	return std::vector<uint8>(line->get_goods_catg_index().begin(), line->get_goods_catg_index().end());
}

} // namespace


// A line is registered at its stops exactly while it has convoys; entries
// without a stop are waypoints, and a stop listed twice holds it once.
TEST_F(Lines, RegisteredAtItsStopsWhileItHasConvoys)
{
	const halthandle_t p = stop(1, company), q = stop(4, company);
	const linehandle_t line = new_line();
	set_stops(line, { 1, 2, 4, 1 });
	line->renew_stops();
	EXPECT_TRUE(lines_of(p).empty());

	const convoihandle_t a = convoy({ "Bus" }), b = convoy({ "Bus" });
	line->add_convoy(a);
	line->add_convoy(a);
	EXPECT_EQ(line->count_convoys(), 1u);
	EXPECT_EQ(lines_of(p), std::vector<linehandle_t>{ line });
	EXPECT_EQ(lines_of(q), std::vector<linehandle_t>{ line });
	line->add_convoy(b);
	EXPECT_EQ(line->get_finance_history(0, kelline_t::LINE_CONVOIS), 2);

	line->remove_convoy(a);
	EXPECT_EQ(lines_of(p), std::vector<linehandle_t>{ line });
	line->remove_convoy(b);
	EXPECT_TRUE(lines_of(p).empty());
	EXPECT_TRUE(lines_of(q).empty());
	EXPECT_EQ(line->get_finance_history(0, kelline_t::LINE_CONVOIS), 0);
	// A convoy that is no member changes nothing.
	line->remove_convoy(a);
	EXPECT_EQ(line->count_convoys(), 0u);
}


// A stop that gets a tile registers the lines with convoys that call
// there: a company's stop its own lines, a public stop every company's.
TEST_F(Lines, ANewStopTileRegistersTheLinesThatCallThere)
{
	player_t *pub = world().get_public_player();
	ASSERT_NE(pub, nullptr);
	const linehandle_t own = new_line(), foreign = pub->get_line_list().create_line(kelline_t::truckline, pub),
		idle = new_line();
	for(const linehandle_t &l : { own, foreign, idle }) {
		set_stops(l, { 3, 6 });
	}
	convoy({ "Bus" })->set_line(own);
	convoy({ "Bus" }, pub)->set_line(foreign);

	const struct { player_t *owner; std::vector<linehandle_t> registered; } cases[] = {
		{ company, { own } },
		{ pub, { own, foreign } },
	};
	for(const auto &c : cases) {
		const halthandle_t h = stop(3, c.owner);
		EXPECT_EQ(lines_of(h), c.registered) << (int)c.owner->get_player_nr();
		// Taking the tile away again drops the lines that no longer call.
		haltestelle_t::destroy(h);
	}
}


// A train line takes the kind of its first convoy; later convoys never
// change it.
TEST_F(Lines, TheFirstConvoyDecidesTramOrMonorail)
{
	const struct { const char *first; const char *second; kelline_t::linetype type; } cases[] = {
		{ "Tram", "Monorail", kelline_t::tramline },
		{ "Monorail", "Tram", kelline_t::monorailline },
		{ "Train", "Tram", kelline_t::trainline },
	};
	for(const auto &c : cases) {
		const linehandle_t line = new_line(kelline_t::trainline);
		convoy({ c.first })->set_line(line);
		convoy({ c.second })->set_line(line);
		EXPECT_EQ(line->get_linetype(), c.type) << c.first;
		EXPECT_EQ(line->get_schedule()->get_type(), schedule_t::train_schedule) << c.first;
		while(line->count_convoys()) {
			line->get_convoy(0)->destroy();
		}
	}
}


// Convoys still in a depot add their goods only when the categories are
// counted again; every change of the categories tells the stops.
TEST_F(Lines, GoodsCategoriesFollowTheConvoys)
{
	const linehandle_t line = new_line();
	const convoihandle_t bus = convoy({ "Bus" }), van = convoy({ "Van" });
	const uint8 counter = world().get_schedule_counter();
	van->set_line(line);
	EXPECT_TRUE(catgs(line).empty());
	EXPECT_EQ(world().get_schedule_counter(), counter);

	bus->set_state(convoi_t::DRIVING);
	bus->set_line(line);
	const std::vector<uint8> pax = catgs(line);
	ASSERT_EQ(pax.size(), 1u);
	EXPECT_EQ(world().get_schedule_counter(), (uint8)(counter + 1));

	line->recalc_catg_index();
	EXPECT_EQ(catgs(line).size(), 2u);
	EXPECT_EQ(catgs(line)[1], pax[0]) << "in the order the convoys joined";
	EXPECT_EQ(world().get_schedule_counter(), (uint8)(counter + 2));
	line->recalc_catg_index();
	EXPECT_EQ(world().get_schedule_counter(), (uint8)(counter + 2));

	van->unset_line();
	EXPECT_EQ(catgs(line), pax);
	EXPECT_EQ(world().get_schedule_counter(), (uint8)(counter + 3));
}


// The line is withdrawn only while all of its convoys are; without convoys
// it never is.
TEST_F(Lines, WithdrawNeedsConvoys)
{
	const linehandle_t line = new_line();
	line->set_withdraw(true);
	EXPECT_FALSE(line->get_withdraw());

	const convoihandle_t a = convoy({ "Bus" }), b = convoy({ "Bus" });
	a->set_line(line);
	b->set_line(line);
	// Withdrawn and empty, a convoy on the road ends itself only at its
	// next step.
	a->set_state(convoi_t::DRIVING);
	b->set_state(convoi_t::DRIVING);
	line->set_withdraw(true);
	EXPECT_TRUE(line->get_withdraw());
	EXPECT_TRUE(a->get_withdraw() && a->get_no_load() && b->get_withdraw() && b->get_no_load());

	b->set_withdraw(false);
	line->recalc_catg_index();
	EXPECT_FALSE(line->get_withdraw());
	b->set_withdraw(true);
	line->recalc_catg_index();
	EXPECT_TRUE(line->get_withdraw());

	a->unset_line();
	b->unset_line();
	EXPECT_FALSE(line->get_withdraw());
}


TEST_F(Lines, StatusColour)
{
	fake_window_services_t windows;
	windows.on_theme_text_color = [](window_services_t::theme_text_t which) {
		return (system_color_t)(which == window_services_t::THEME_HIGHLIGHT ? 1 : 2);
	};
	const linehandle_t line = new_line();
	line->recalc_status();
	EXPECT_EQ(line->get_state_color(), 1);

	convoy({ "Bus" })->set_line(line);
	EXPECT_EQ(line->get_state_color(), specialcolormap_all_day[171]) << "no convoy has moved";
	line->book(-5, kelline_t::LINE_OPERATIONS);
	line->recalc_status();
	EXPECT_EQ(line->get_state_color(), 2);
	line->book(-5, kelline_t::LINE_PROFIT);
	line->recalc_status();
	EXPECT_EQ(line->get_state_color(), specialcolormap_all_day[131]);
}


// Convoys book into their line, column by column; month ends shift the
// line's statistics and keep the convoy count.
TEST_F(Lines, StatisticsFromConvoysAndMonthEnds)
{
	const linehandle_t line = new_line();
	const convoihandle_t cnv = convoy({ "Bus" });
	cnv->set_line(line);
	for(int c = 0; c < MAX_CONVOI_COST; c++) {
		cnv->book(10 + c, c);
	}
	const int expected_column[MAX_CONVOI_COST] = { 0, 1, 3, 4, 5, 6, 7, 8 };
	for(int c = 0; c < MAX_CONVOI_COST; c++) {
		EXPECT_EQ(kelline_t::convoi_to_line_catgory((uint8)c), expected_column[c]);
		EXPECT_EQ(line->get_finance_history(0, expected_column[c]), 10 + c) << c;
	}
	EXPECT_DEATH(kelline_t::convoi_to_line_catgory(MAX_CONVOI_COST),
		fatal_pattern("kelline_t::convoi_to_line_catgory()", "assertion \"cnv_cost < convoi_t::MAX_CONVOI_COST\" failed"));

	line->new_month();
	EXPECT_EQ(line->get_finance_history(1, kelline_t::LINE_REVENUE), 12);
	EXPECT_EQ(line->get_finance_history(0, kelline_t::LINE_REVENUE), 0);
	EXPECT_EQ(line->get_finance_history(0, kelline_t::LINE_CONVOIS), 1);
	// The convoy stands in its depot, so it gives no average speed.
	EXPECT_EQ(line->get_finance_history(1, kelline_t::LINE_MAXSPEED), 0);
}


TEST_F(Lines, MoneyColumnsAreShownInWholeUnits)
{
	const linehandle_t line = new_line();
	const struct { sint64 value; sint64 revenue; } cases[] = { { 149, 1 }, { -149, 0 }, { 150, 2 }, { -151, -1 } };
	for(const auto &c : cases) {
		line->init_financial_history();
		for(int col : { (int)kelline_t::LINE_REVENUE, (int)kelline_t::LINE_DISTANCE }) {
			line->book(c.value, col);
		}
		EXPECT_EQ(line->get_stat_converted(0, kelline_t::LINE_REVENUE), c.revenue) << c.value;
		EXPECT_EQ(line->get_stat_converted(0, kelline_t::LINE_DISTANCE), c.value) << c.value;
	}
}


TEST_F(Lines, TypeTables)
{
	const struct { waytype_t wt; kelline_t::linetype type; } to_line[] = {
		{ road_wt, kelline_t::truckline }, { track_wt, kelline_t::trainline }, { water_wt, kelline_t::shipline },
		{ monorail_wt, kelline_t::monorailline }, { maglev_wt, kelline_t::maglevline }, { tram_wt, kelline_t::tramline },
		{ narrowgauge_wt, kelline_t::narrowgaugeline }, { air_wt, kelline_t::airline },
		{ overheadlines_wt, kelline_t::MAX_LINE_TYPE }, { ignore_wt, kelline_t::MAX_LINE_TYPE },
		{ (waytype_t)9, kelline_t::MAX_LINE_TYPE }, { (waytype_t)15, kelline_t::MAX_LINE_TYPE },
		{ (waytype_t)17, kelline_t::MAX_LINE_TYPE },
	};
	for(const auto &c : to_line) {
		EXPECT_EQ(kelline_t::waytype_to_linetype(c.wt), c.type) << (int)c.wt;
		if(c.type != kelline_t::MAX_LINE_TYPE) {
			EXPECT_EQ(kelline_t::linetype_to_waytype(c.type), c.wt) << (int)c.wt;
			// The schedule of a line type has the same number.
			schedule_t *s = kelline_t::new_schedule(c.type);
			EXPECT_EQ((int)s->get_type(), (int)c.type);
			delete s;
		}
	}
	EXPECT_EQ(kelline_t::linetype_to_waytype(kelline_t::line), invalid_wt);
	EXPECT_STREQ(kelline_t::get_linetype_name(kelline_t::narrowgaugeline), "Narrowgauge");
	EXPECT_DEATH(kelline_t::new_schedule(kelline_t::line), fatal_pattern("kelline_t::create_schedule()", "Cannot create default schedule!"));
}


TEST_F(Lines, DefaultNameCarriesTheHandle)
{
	for(int i = 1; i < 5; i++) {
		new_line();
	}
	const linehandle_t fifth = new_line();
	ASSERT_EQ(fifth.get_id(), 5);
	EXPECT_STREQ(fifth->get_name(), "(5) Line");
}


// A translation of "Line" too long for the name is cut before the
// character that no longer fits.
TEST_F(Lines, ALongTranslationIsCutAtAWholeCharacter)
{
	char old_cwd[PATH_MAX];
	ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
	char old_program_dir[sizeof(env_t::program_dir)];
	memcpy(old_program_dir, env_t::program_dir, sizeof(old_program_dir));
	temp_dir_t program;
	snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", program.path().c_str());
	std::filesystem::create_directories(program.file("text"));
	std::string long_word;
	for(int i = 0; i < 100; i++) {
		long_word += "\xC3\xA9";
	}
	ASSERT_TRUE(program.write("text/en.tab", "\xC2\xA7" "English\nLine\n" + long_word + "\n"));
	ASSERT_TRUE(translator::load("pak/"));
	translator::set_language("en");

	const linehandle_t line = new_line();
	const std::string prefix = "(" + std::to_string(line.get_id()) + ") ";
	std::string expected = prefix;
	while(expected.size() + 2 <= 127) {
		expected += "\xC3\xA9";
	}
	EXPECT_EQ(std::string(line->get_name()), expected);

	// No languages again for the tests after this one.
	std::filesystem::remove(program.file("text/en.tab"));
	translator::load("pak/");
	memcpy(env_t::program_dir, old_program_dir, sizeof(old_program_dir));
	EXPECT_EQ(chdir(old_cwd), 0);
}


namespace {

// Writes a line in a file of a version and reads it back as a new line.
class LineRecord : public Lines
{
protected:
	temp_dir_t tmp;
	int files = 0;

	void round_trip(const char *version, const std::function<void(loadsave_t &)> &write,
		const std::function<void(loadsave_t &)> &read)
	{
		write_then_read(tmp.file("l" + std::to_string(files++) + ".sve"), loadsave_t::binary, version, write, read);
	}
};

} // namespace


// The record in each of its layouts: statistics columns a file does not
// hold read as 0, the withdraw flag only from 0.102.2, the handle number
// as 32 bits up to 0.88.2.
TEST_F(LineRecord, RoundTripInEveryLayout)
{
	const struct { const char *version; int columns; bool has_withdraw; } layouts[] = {
		{ KEL_SAVEGAME_VER_STR, 9, true }, { "0.112.8", 9, true }, { "0.112.7", 8, true }, { "0.111.0", 7, true },
		{ "0.111.1", 8, true }, { "0.102.3", 7, true }, { "0.102.2", 6, true }, { "0.102.1", 6, false },
		{ "0.88.2", 6, false }, { "0.88.3", 6, false },
	};
	for(const auto &l : layouts) {
		SCOPED_TRACE(l.version);
		kelline_t *out = new kelline_t(company, kelline_t::truckline);
		out->set_name("(7) Ring");
		set_stops(out->get_handle(), { 2, 5 }, 1);
		for(int m = 0; m < kelline_t::MAX_MONTHS; m++) {
			if(m > 0) {
				out->new_month();
			}
			for(int c = 0; c < kelline_t::MAX_LINE_COST; c++) {
				out->book(100 * m + c + 1, c);
			}
		}
		const convoihandle_t cnv = convoy({ "Bus" });
		// On the road, so that withdrawing does not end it at once.
		cnv->set_state(convoi_t::DRIVING);
		out->add_convoy(cnv);
		out->set_withdraw(true);
		const uint16 id = out->get_handle().get_id();

		kelline_t *in = nullptr;
		round_trip(l.version, [&](loadsave_t &f) { out->rdwr(&f); },
			[&](loadsave_t &f) {
				out->remove_convoy(cnv);
				delete out;
				in = new kelline_t(company, kelline_t::truckline, &f);
			});
		ASSERT_NE(in, nullptr);
		EXPECT_STREQ(in->get_name(), "(7) Ring");
		EXPECT_EQ(in->get_handle().get_id(), id);
		EXPECT_EQ(in->get_handle().get_rep(), in);
		ASSERT_EQ(in->get_schedule()->get_count(), 2);
		EXPECT_EQ(in->get_schedule()->entries[1].pos, pos(5));
		EXPECT_EQ(in->get_schedule()->get_current_stop(), 1);
		EXPECT_EQ(in->get_withdraw(), l.has_withdraw);
		for(int c = 0; c < kelline_t::MAX_LINE_COST; c++) {
			for(int m = 0; m < kelline_t::MAX_MONTHS; m++) {
				// Month m was booked m month ends ago. The convoy count of
				// this month is the line's own, and month ends put the
				// average speed (0 here) over what was booked.
				sint64 booked = 100 * (11 - m) + c + 1;
				if((c == kelline_t::LINE_CONVOIS && m == 0) || (c == kelline_t::LINE_MAXSPEED && m > 0)) {
					booked = 0;
				}
				EXPECT_EQ(in->get_finance_history(m, c), c < l.columns ? booked : 0) << "column " << c << " month " << m;
			}
		}
		cnv->destroy();
		delete in;
	}
}


// A record that ends in a fatal error while its schedule is read leaves
// its handle number free: nothing can reach the line that never came to
// be.
TEST_F(LineRecord, ARecordRefusedWhileReadingTakesNoHandle)
{
	const uint16 id = 4321;
	kelline_t *in = nullptr;
	std::string fatal;
	round_trip(KEL_SAVEGAME_VER_STR,
		[&](loadsave_t &f) {
			const char *name = "(4321) Broken";
			uint16 number = id;
			uint8 current = 0;
			uint8 entries = 255;
			f.rdwr_str(name);
			f.rdwr_short(number);
			f.rdwr_byte(current);
			f.rdwr_byte(entries);
		},
		[&](loadsave_t &f) {
			try {
				trap_fatal_errors_t trap;
				in = new kelline_t(company, kelline_t::truckline, &f);
			}
			catch(const trapped_fatal_error_t &e) {
				fatal = e.what();
			}
		});
	EXPECT_EQ(in, nullptr);
	EXPECT_NE(fatal.find("schedule with 255 entries"), std::string::npos) << fatal;
	linehandle_t slot;
	slot.set_id(id);
	EXPECT_FALSE(slot.is_bound());
}


// Handles inside other records: unbound is 0xFFFF before 0.110.0 and 0
// after, and a read 0xFFFF is unbound.
TEST_F(LineRecord, HandlesInOtherRecords)
{
	const linehandle_t line = new_line();
	const struct { const char *version; bool bound; uint32 stored; } cases[] = {
		{ KEL_SAVEGAME_VER_STR, true, line.get_id() }, { KEL_SAVEGAME_VER_STR, false, 0 }, { "0.110.0", false, 0 },
		{ "0.109.9", false, 0xFFFF }, { "0.88.2", true, line.get_id() }, { "0.88.2", false, 0xFFFF },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(std::string(c.version) + (c.bound ? " bound" : " unbound"));
		const bool wide = std::string(c.version) == "0.88.2";
		linehandle_t out = c.bound ? line : linehandle_t();
		uint32 raw = 12345;
		linehandle_t in = line;
		round_trip(c.version,
			[&](loadsave_t &f) {
				kelline_t::rdwr_linehandle_t(&f, out);
				kelline_t::rdwr_linehandle_t(&f, out);
			},
			[&](loadsave_t &f) {
				if(wide) {
					sint32 v = 0;
					f.rdwr_long(v);
					raw = (uint32)v;
				}
				else {
					uint16 v = 0;
					f.rdwr_short(v);
					raw = v;
				}
				kelline_t::rdwr_linehandle_t(&f, in);
			});
		EXPECT_EQ(raw, c.stored);
		EXPECT_EQ(in, out);
		EXPECT_EQ(in.is_bound(), c.bound);
	}
}

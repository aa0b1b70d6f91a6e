// The command tools: the texts windows and scripts send for lines,
// companies, names and news; malformed texts and commands for what belongs
// to another company change nothing.

#include "keltool_command.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "utils/cbuffer.h"
#include "dataobj/environment.h"
#include "dataobj/settings.h"
#include "kelcity.h"
#include "kelmesg.h"
#include "obj/label.h"
#include "obj/roadsign.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "player/finance.h"
#include "support/city_world.h"
#include "support/lines_fixture.h"
#include "support/log_capture.h"
#include "support/pak_loading.h"
#include "utils/palette.h"

namespace {

class CommandTools : public lines_test_t
{
protected:
	void SetUp() override
	{
		lines_test_t::SetUp();
		other = world().get_player(3);
		if(other == nullptr) {
			world().init_new_player(3, 1);
			other = world().get_player(3);
		}
		pub = world().get_public_player();
		ASSERT_NE(other, nullptr);
		ASSERT_NE(pub, nullptr);
		env_t::networkmode = false;
	}

	void TearDown() override
	{
		env_t::networkmode = false;
		lines_test_t::TearDown();
	}

	// Runs a tool of that class with the text for a company, as a window on
	// this machine does.
	template<class T> static void run(player_t *player, const std::string &text, uint8 flags = TOOL_FLAG_LOCAL)
	{
		T tool;
		tool.default_param = text.c_str();
		tool.flags = flags;
		EXPECT_FALSE(tool.init(player)) << text;
	}

	static std::string schedule_text(const schedule_t *s)
	{
		cbuffer_t buf;
		s->sprintf_schedule(buf);
		return buf.get_str();
	}

	static std::string id(const linehandle_t &l) { return std::to_string(l.get_id()); }

	convoihandle_t scheduled_convoy(player_t *owner, std::initializer_list<sint16> xs)
	{
		const convoihandle_t cnv = convoy({ "Bus" }, owner);
		EXPECT_TRUE(cnv->set_schedule(road_schedule(xs)));
		return cnv;
	}

	player_t *other = nullptr;
	player_t *pub = nullptr;
};

} // namespace


// Texts without a letter, a comma or something after the comma are only
// logged; unknown letters and lines that do not exist change nothing.
TEST_F(CommandTools, MalformedLineCommandsChangeNothing)
{
	const linehandle_t line = company->get_line_list().create_line(kelline_t::truckline, company);
	set_stops(line, { 2, 5 });
	const std::string before = schedule_text(line->get_schedule());
	const struct
	{
		std::string text;
		bool too_short;
	} cases[] = {
		{ "", true }, { "   ", true }, { "d", true }, { "d,", true }, { " \t g,", true },
		{ "x," + id(line), false }, { "d,9999", false }, { "d,-" + id(line), false }, { "d," + std::to_string(65536 + line.get_id()), false },
		{ "g," + id(line) + ",broken", false }, { "g," + id(line) + ",0|2|1,1,0,0,0|", false },
		{ "w," + id(line), false }, { "c,0,99,0,0|1|", false }, { "c,0,0,0,0|1|", false }, { "c,0,-1,0,0|1|", false },
		{ "c,0,1", false }, { "c,0,1,0,broken", false }, { "c,0,1,0,0|2|", false }, { "t,99", false }, { "t,1,0", false }, { "t,1,-5", false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.text);
		log_capture_t log;
		run<tool_change_line_t>(company, c.text);
		EXPECT_EQ(log.contains("too short command"), c.too_short) << log.text();
		ASSERT_TRUE(line.is_bound());
		EXPECT_EQ(schedule_text(line->get_schedule()), before);
		EXPECT_FALSE(line->get_withdraw());
		EXPECT_EQ(company->get_line_list().get_count(), 1u);
	}
}


// A line of another company is neither deleted, rescheduled, withdrawn nor
// renamed, also in a game on one machine; the public service may act for
// every company.
TEST_F(CommandTools, AnotherCompanysLineIsRefusedInEveryGame)
{
	const linehandle_t line = other->get_line_list().create_line(kelline_t::truckline, other);
	set_stops(line, { 2, 5 });
	line->set_name("Theirs");
	schedule_t *replacement = road_schedule({ 3, 6, 7 });
	const std::string new_text = schedule_text(replacement);
	delete replacement;
	const std::string before = schedule_text(line->get_schedule());
	// Only a line with convoys can be withdrawn.
	const convoihandle_t cnv = convoy({ "Bus" }, other);
	cnv->set_line(line);
	cnv->set_state(convoi_t::DRIVING);

	for(bool network : { false, true }) {
		SCOPED_TRACE(network);
		env_t::networkmode = network;
		run<tool_change_line_t>(company, "g," + id(line) + "," + new_text);
		run<tool_change_line_t>(company, "w," + id(line) + ",1");
		run<tool_rename_t>(company, "l" + id(line) + ",Mine");
		run<tool_change_line_t>(company, "d," + id(line));
		ASSERT_TRUE(line.is_bound());
		EXPECT_EQ(schedule_text(line->get_schedule()), before);
		EXPECT_FALSE(line->get_withdraw());
		EXPECT_STREQ(line->get_name(), "Theirs");
	}
	env_t::networkmode = false;

	run<tool_change_line_t>(pub, "w," + id(line) + ",1");
	EXPECT_TRUE(line->get_withdraw());
	run<tool_change_line_t>(other, "w," + id(line) + ",0");
	EXPECT_FALSE(line->get_withdraw());
	cnv->destroy();
	run<tool_change_line_t>(other, "d," + id(line));
	EXPECT_FALSE(line.is_bound());
}


// Creating a line fills its schedule from the text; a new schedule is
// taken only when sound; a line goes only when no convoy runs on it.
TEST_F(CommandTools, LinesAreCreatedRescheduledAndDeleted)
{
	schedule_t *s = road_schedule({ 2, 4, 6 }, 1);
	const std::string text = schedule_text(s);
	delete s;
	run<tool_change_line_t>(company, "c,0,1,0," + text);
	ASSERT_EQ(company->get_line_list().get_count(), 1u);
	const linehandle_t line = company->get_line_list().get_line_list()[0];
	EXPECT_EQ(line->get_linetype(), kelline_t::truckline);
	EXPECT_EQ(schedule_text(line->get_schedule()), text);
	EXPECT_TRUE(line->get_schedule()->is_editing_finished());

	schedule_t *shorter = road_schedule({ 3, 7 });
	const std::string shorter_text = schedule_text(shorter);
	delete shorter;
	run<tool_change_line_t>(company, "g," + id(line) + "," + shorter_text);
	EXPECT_EQ(schedule_text(line->get_schedule()), shorter_text);

	const convoihandle_t cnv = convoy({ "Bus" });
	cnv->set_line(line);
	cnv->set_state(convoi_t::DRIVING);
	ASSERT_EQ(line->count_convoys(), 1u);
	run<tool_change_line_t>(company, "d," + id(line));
	EXPECT_TRUE(line.is_bound()) << "a line with a convoy was deleted";

	run<tool_change_line_t>(company, "w," + id(line) + ",1");
	EXPECT_TRUE(line->get_withdraw());
	run<tool_change_line_t>(company, "w," + id(line) + ",0");
	EXPECT_FALSE(line->get_withdraw());

	cnv->destroy();
	run<tool_change_line_t>(company, "d," + id(line));
	EXPECT_FALSE(line.is_bound());
	EXPECT_EQ(company->get_line_list().get_count(), 0u);
}


// Uniting: the company's convoys without line that run the same stops
// share a new line; a convoy alone and other companies' convoys keep theirs.
TEST_F(CommandTools, UnitingPutsConvoysOfEqualSchedulesIntoOneLine)
{
	const convoihandle_t a = scheduled_convoy(company, { 2, 5 });
	const convoihandle_t b = scheduled_convoy(company, { 2, 5 });
	const convoihandle_t alone = scheduled_convoy(company, { 3, 6 });
	const convoihandle_t foreign = scheduled_convoy(other, { 2, 5 });
	run<tool_change_line_t>(company, "u,0");

	ASSERT_EQ(company->get_line_list().get_count(), 1u);
	const linehandle_t line = company->get_line_list().get_line_list()[0];
	EXPECT_EQ(a->get_line(), line);
	EXPECT_EQ(b->get_line(), line);
	EXPECT_EQ(line->count_convoys(), 2u);
	EXPECT_EQ(line->get_schedule()->get_count(), 2);
	EXPECT_FALSE(alone->get_line().is_bound());
	EXPECT_FALSE(foreign->get_line().is_bound());
	EXPECT_EQ(other->get_line_list().get_count(), 0u);
}


// Thinning: a line that carried less than the percent of its capacity
// loses convoys down to what it needs, keeping (n + 2) / 2 at least; a
// line of two convoys or of another type stays.
TEST_F(CommandTools, ThinningRemovesConvoysOfEmptyLinesButKeepsHalf)
{
	struct case_t
	{
		int convoys;
		sint64 capacity, transported;
		const char *extra;
		uint32 left;
	} cases[] = {
		// 5 % used of 20 seats per bus: one bus would do, but 3 of 5 stay.
		{ 5, 1000, 50, "", 3 },
		{ 5, 1000, 50, ",", 3 },
		// 9 % < 10 %: the target is 90 % of 80 seats, so one of four goes.
		{ 4, 1000, 90, ",10", 3 },
		// Used more than the percent: nothing.
		{ 4, 1000, 200, ",10", 4 },
		// No capacity offered: nothing.
		{ 4, 0, 0, ",10", 4 },
		// Two convoys are never thinned.
		{ 2, 1000, 0, ",10", 2 },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.convoys);
		SCOPED_TRACE(c.transported);
		const linehandle_t line = company->get_line_list().create_line(kelline_t::truckline, company);
		const linehandle_t tram = company->get_line_list().create_line(kelline_t::tramline, company);
		set_stops(line, { 2, 5 });
		for(int i = 0; i < c.convoys; i++) {
			convoy({ "Bus" })->set_line(line);
		}
		for(const linehandle_t &l : { line, tram }) {
			l->book(c.capacity, kelline_t::LINE_CAPACITY);
			l->book(c.transported, kelline_t::LINE_TRANSPORTED_GOODS);
		}
		ASSERT_EQ(line->count_convoys(), (uint32)c.convoys);
		run<tool_change_line_t>(company, std::string("t,0,1") + c.extra);
		EXPECT_EQ(line->count_convoys(), c.left);
		while(line->count_convoys() > 0) {
			line->get_convoy(0)->destroy();
		}
		company->get_line_list().delete_line(line);
		company->get_line_list().delete_line(tram);
	}
}


// Company commands: money only from the public service, colours only for
// oneself, the old letters only logged.
TEST_F(CommandTools, CompanyCommandsActOnlyWhereTheActingCompanyMay)
{
	finance_t *fin = company->get_finance();
	const sint64 before = fin->get_account_balance();
	const std::string nr = std::to_string(company->get_player_nr());
	run<tool_change_player_t>(company, "$," + nr + ",5000");
	run<tool_change_player_t>(other, "$," + nr + ",5000");
	run<tool_change_player_t>(pub, "$," + nr);
	EXPECT_EQ(fin->get_account_balance(), before);
	const sint64 wealth = fin->com_month(COMMON_NET_WEALTH);
	run<tool_change_player_t>(pub, "$," + nr + ",5000");
	EXPECT_EQ(fin->get_account_balance(), before + 5000);
	EXPECT_EQ(fin->com_month(COMMON_CASH), before + 5000);
	EXPECT_EQ(fin->com_year(COMMON_CASH), before + 5000);
	EXPECT_EQ(fin->com_month(COMMON_NET_WEALTH), wealth + 5000);
	// The slot is taken modulo 16.
	run<tool_change_player_t>(pub, "$," + std::to_string(company->get_player_nr() + 16) + ",-1000");
	EXPECT_EQ(fin->get_account_balance(), before + 4000);

	const uint8 c1 = company->get_player_color1(), c2 = company->get_player_color2();
	run<tool_change_player_t>(other, "c," + nr + ",16,24");
	EXPECT_EQ(company->get_player_color1(), c1);
	EXPECT_EQ(company->get_player_color2(), c2);
	run<tool_change_player_t>(company, "c," + nr + ",16,24");
	EXPECT_NE(company->get_player_color1() * 1000 + company->get_player_color2(), c1 * 1000 + c2);

	for(const char *text : { "", "f,0", "n,0" }) {
		log_capture_t log;
		run<tool_change_player_t>(company, text);
		EXPECT_TRUE(log.contains(*text ? "deprecated command called" : "nothing to do!")) << text;
	}
	// Unknown letters and missing numbers do nothing.
	for(const char *text : { "$", "$,", "x,0,1", "c", "c,0,16" }) {
		run<tool_change_player_t>(pub, text);
		EXPECT_EQ(fin->get_account_balance(), before + 4000) << text;
	}
}


// Renaming: each object only by a company that may act for its owner; ids
// and indices outside their tables, negative ones included, are refused.
TEST_F(CommandTools, RenamingChecksOwnersAndIndices)
{
	const halthandle_t own_stop = stop(2, company);
	const halthandle_t their_stop = stop(4, other);
	own_stop->set_name("Old");
	their_stop->set_name("Theirs");
	const linehandle_t line = company->get_line_list().create_line(kelline_t::truckline, company);
	line->set_name("Line");
	const std::string own_player_name = company->get_name();
	const std::string other_player_name = other->get_name();

	const struct
	{
		player_t *actor;
		std::string text;
		bool done;
	} cases[] = {
		{ company, "h" + std::to_string(own_stop.get_id()) + ",New", true },
		{ company, "h" + std::to_string(their_stop.get_id()) + ",Taken", false },
		{ company, "h" + std::to_string(65536 + own_stop.get_id()) + ",Wrapped", false },
		{ company, "h" + std::to_string(own_stop.get_id()), false },
		{ company, "h0,Nothing", false },
		{ other, "l" + std::to_string(line.get_id()) + ",Taken", false },
		{ company, "p" + std::to_string(other->get_player_nr()) + ",Taken", false },
		{ company, "t-1,Nowhere", false },
		{ company, "t0,Nowhere", false },
		{ company, "c9999,Nobody", false },
		{ company, "f1,1,0,Nofactory", false },
		{ company, "q1,Illegal", false },
		{ company, "m1,1,Nopos", false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.text);
		log_capture_t log;
		run<tool_rename_t>(c.actor, c.text);
		const bool refused = log.contains("could not perform") || log.contains("illegal request")
			|| log.contains("no position given");
		EXPECT_EQ(refused, !c.done) << log.text();
	}
	EXPECT_STREQ(own_stop->get_name(), "New");
	EXPECT_STREQ(their_stop->get_name(), "Theirs");
	EXPECT_STREQ(line->get_name(), "Line");
	EXPECT_EQ(other->get_name(), other_player_name);

	run<tool_rename_t>(company, "l" + std::to_string(line.get_id()) + ",Express, with comma");
	EXPECT_STREQ(line->get_name(), "Express, with comma");
	run<tool_rename_t>(company, "p" + std::to_string(company->get_player_nr()) + ",Kel Transport");
	EXPECT_STREQ(company->get_name(), "Kel Transport");
	EXPECT_NE(own_player_name, "Kel Transport");
}


// News messages: the kind is a small unsigned number, 0x8000 marks one for
// this machine in the highlight colour; anything else is dropped.
TEST_F(CommandTools, MessagesOfKnownKindsOnlyAreAdded)
{
	const struct
	{
		const char *text;
		bool added;
		uint32 type;
	} cases[] = {
		{ "3,Hello", true, 3 },
		{ "0,Zero", true, 0 },
		{ "10,Ten", true, 10 },
		{ "32771,Local", true, 0x8003 },
		{ "11,Eleven", false, 0 },
		{ "32779,Local eleven", false, 0 },
		{ "-1,Negative", false, 0 },
		{ "-32765,Negative local", false, 0 },
		{ "65539,Wrapped", false, 0 },
		{ "4294967299,Wrapped far", false, 0 },
		{ "+3,Signed", false, 0 },
		{ "3", false, 0 },
		{ ",No type", false, 0 },
		{ "", false, 0 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.text);
		world().get_message()->clear();
		run<tool_add_message_t>(company, c.text);
		const auto &list = world().get_message()->get_list();
		ASSERT_EQ(list.get_count(), c.added ? 1u : 0u);
		if(!c.added) {
			continue;
		}
		const message_t::node *m = list.front();
		EXPECT_STREQ(m->msg, strchr(c.text, ',') + 1);
		EXPECT_EQ((uint32)m->type, c.type);
		EXPECT_EQ(m->color, (c.type & 0x8000) ? (uint32)specialcolormap_all_day[240] : message_t::PLAYER_FLAG + company->get_player_nr());
	}

	// The server's notices come without a company: only those marked for
	// the plain colour can be shown.
	for(const auto &c : { std::make_pair("32768,Welcome, Alice!", true), std::make_pair("0,No colour", false) }) {
		SCOPED_TRACE(c.first);
		world().get_message()->clear();
		run<tool_add_message_t>(nullptr, c.first);
		const auto &list = world().get_message()->get_list();
		ASSERT_EQ(list.get_count(), c.second ? 1u : 0u);
		if(c.second) {
			EXPECT_STREQ(list.front()->msg, "Welcome, Alice!");
			EXPECT_EQ(list.front()->color, (uint32)specialcolormap_all_day[240]);
		}
	}
}


// A private-way sign's company mask is set byte by byte through the
// traffic-light command, only by a company that may act for its owner; a
// malformed text or an unknown index changes nothing.
TEST_F(CommandTools, SignParametersChangeOnlyForTheOwnersSign)
{
	roadsign_t::reset();
	pak_roadsign_t kind;
	kind.name = "Private";
	kind.flags = roadsign_desc_t::PRIVATE_ROAD;
	read_pak_nodes(dir, { pak_roadsign_node(kind) }, "sign.pak");
	const roadsign_desc_t *d = roadsign_t::desc_table.get("Private");
	ASSERT_NE(d, nullptr);
	grund_t *gr = road(3);
	roadsign_t *rs = new roadsign_t(company, gr->get_pos(), ribi_t::east, d);
	gr->obj_add(rs);
	const std::string at = "3,1," + std::to_string(gr->get_pos().z) + ",";
	rs->set_ticks_ns(0);
	rs->set_ticks_ew(0);
	rs->set_ticks_offset(0);
	rs->set_open_dirs(0);
	auto state = [&] {
		return std::to_string(rs->get_ticks_ns()) + "/" + std::to_string(rs->get_ticks_ew()) + "/" +
			std::to_string(rs->get_ticks_offset()) + "/" + std::to_string(rs->get_open_dirs());
	};
	const struct
	{
		player_t *actor;
		std::string text;
		const char *after;
	} cases[] = {
		{ company, at + "1,5", "5/0/0/0" },
		{ company, at + "0,258", "5/2/0/0" },
		{ company, at + "2,7", "5/2/7/0" },
		{ company, at + "3,12", "5/2/7/12" },
		{ company, at + "4,99", "5/2/7/12" },
		{ company, at + "-1,99", "5/2/7/12" },
		{ other, at + "1,99", "5/2/7/12" },
		{ company, at + "1", "5/2/7/12" },
		{ company, "3,1,300,1,99", "5/2/7/12" },
		{ company, "4,1," + std::to_string(gr->get_pos().z) + ",1,99", "5/2/7/12" },
		{ pub, at + "1,9", "9/2/7/12" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.text);
		run<tool_change_traffic_light_t>(c.actor, c.text);
		EXPECT_EQ(state(), c.after);
	}
	gr->obj_remove(rs);
	delete rs;
	roadsign_t::reset();
}



// A label's text and a one-way sign's turns are changed only by a company
// that may act for their owner, in a network game as on one machine: the
// windows' own checks are not the only ones.
TEST_F(CommandTools, LabelsAndOneWaySignsChangeOnlyForTheirOwner)
{
	roadsign_t::reset();
	pak_roadsign_t kind;
	kind.name = "Oneway";
	kind.flags = roadsign_desc_t::ONE_WAY;
	read_pak_nodes(dir, { pak_roadsign_node(kind) }, "oneway.pak");
	const roadsign_desc_t *d = roadsign_t::desc_table.get("Oneway");
	ASSERT_NE(d, nullptr);
	// a junction west of the sign: the turns apply there
	strasse_t *junction = static_cast<strasse_t *>(road(2)->get_weg(road_wt));
	junction->set_overtaking_mode(oneway_mode);
	junction->set_ribi((ribi_t::ribi)(ribi_t::eastwest | ribi_t::north));
	grund_t *gr = road(3);
	roadsign_t *rs = new roadsign_t(company, gr->get_pos(), ribi_t::east, d);
	gr->obj_add(rs);
	ASSERT_EQ(rs->get_intersection(), road(2)->get_pos());
	rs->set_lane_bits(0);

	grund_t *marked = road(6);
	label_t *label = new label_t(marked->get_pos(), company, "Ours");
	marked->obj_add(label);
	marked->set_text("Ours");

	const std::string sign_at = std::string(gr->get_pos().get_str()) + ",";
	const std::string label_at = std::string("m") + marked->get_pos().get_str() + ",";
	for(bool network : { false, true }) {
		SCOPED_TRACE(network);
		env_t::networkmode = network;
		run<tool_change_roadsign_t>(other, sign_at + "3");
		run<tool_rename_t>(other, label_at + "Theirs");
		EXPECT_EQ(rs->get_lane_bits(), 0);
		EXPECT_STREQ(marked->get_text(), "Ours");
	}
	run<tool_change_roadsign_t>(company, sign_at + "2");
	EXPECT_EQ(rs->get_lane_bits(), 2);
	run<tool_rename_t>(company, label_at + "Renamed, with comma");
	EXPECT_STREQ(marked->get_text(), "Renamed, with comma");
	env_t::networkmode = false;

	marked->obj_remove(label);
	delete label;
	gr->obj_remove(rs);
	delete rs;
	roadsign_t::reset();
}

namespace {

class CityCommands : public city_world_test_t
{
protected:
	template<class T> void run(player_t *player, const std::string &text)
	{
		T tool;
		tool.default_param = text.c_str();
		tool.flags = TOOL_FLAG_LOCAL;
		EXPECT_FALSE(tool.init(player)) << text;
	}
};

} // namespace


// Only the public service stops or starts a city's growth and renames it,
// through a building of the city and by a city index inside the list.
TEST_F(CityCommands, GrowthAndNamesOfCitiesAreThePublicServicesOnly)
{
	stadt_t *city = found_without_townhall(koord(5, 5));
	world().add_city(city);
	city->add_gebaeude_to_stadt(build("House", koord(5, 6)));
	build("House", koord(12, 12));
	city->set_name("Old town");
	player_t *pub = world().get_public_player();
	player_t *company = world().get_player(0);
	ASSERT_NE(company, nullptr);
	ASSERT_TRUE(city->get_citygrowth());

	const struct
	{
		player_t *actor;
		const char *text;
		bool growth;
	} cases[] = {
		{ company, "g5,6,0", true },
		{ pub, "g5,5,0", true },      // no building of the city there
		{ pub, "g12,12,0", true },    // a house of no city
		{ pub, "g5,6", true },
		{ pub, "x5,6,0", true },
		{ pub, "g-5,6,0", true },
		{ pub, "g5,6,0", false },
		{ pub, "g5,6,7", true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.text);
		run<tool_change_city_t>(c.actor, c.text);
		EXPECT_EQ(city->get_citygrowth(), c.growth);
	}

	for(const char *text : { "t0,Taken", "t-1,Negative", "t1,Beyond", "t4294967296,Wrapped" }) {
		run<tool_rename_t>(text[1] == '0' ? company : pub, text);
		EXPECT_STREQ(city->get_name(), "Old town") << text;
	}
	run<tool_rename_t>(pub, "t0,New town");
	EXPECT_STREQ(city->get_name(), "New town");
}


// Every command tool takes any text without harm: garbage, cut-off fields,
// huge and negative numbers leave companies, lines, stops and news as they
// were.
TEST_F(CommandTools, GarbageTextsChangeNothingInAnyCommandTool)
{
	const halthandle_t h = stop(2, company);
	h->set_name("Stop");
	const linehandle_t line = company->get_line_list().create_line(kelline_t::truckline, company);
	set_stops(line, { 2, 5 });
	line->set_name("Line");
	const std::string before = schedule_text(line->get_schedule());
	const sint64 balance = company->get_finance()->get_account_balance();
	const std::string name = company->get_name();
	world().get_message()->clear();

	const std::string huge = "99999999999999999999999999";
	const std::vector<std::string> texts = {
		"", ",", ",,,,,", "\x01\x02", "-", "--1", "+", "a", "$", "c,", "g,,", "l,,,", "t,,", "h,", "m,",
		"0", "-1,-1,-1,-1,-1", huge, huge + "," + huge + "," + huge + "," + huge + "," + huge,
		"12," + huge, "-" + huge + ",1", "g" + huge + ",1,1", "h" + huge + ",x", "m" + huge + ",1,1,x",
		"f-99999,-99999,-99999,x", std::string(3000, '9'), std::string(3000, ','), "c,0,1,0," + std::string(500, '|'),
		"g," + id(line) + "," + std::string(400, '|'), "g," + id(line) + ",0|1|" + huge + ",1,0,0,0|",
	};
	for(const std::string &t : texts) {
		SCOPED_TRACE(t.substr(0, 40));
		run<tool_change_convoi_t>(company, t);
		run<tool_change_depot_t>(company, t);
		run<tool_change_line_t>(company, t);
		run<tool_change_player_t>(company, t);
		run<tool_change_traffic_light_t>(company, t);
		run<tool_change_roadsign_t>(company, t);
		run<tool_change_city_t>(company, t);
		run<tool_rename_t>(company, t);
		run<tool_add_message_t>(company, t);
	}
	EXPECT_EQ(company->get_finance()->get_account_balance(), balance);
	EXPECT_EQ(company->get_name(), name);
	EXPECT_STREQ(h->get_name(), "Stop");
	ASSERT_EQ(company->get_line_list().get_count(), 1u);
	EXPECT_STREQ(line->get_name(), "Line");
	EXPECT_EQ(schedule_text(line->get_schedule()), before);
	EXPECT_TRUE(world().get_message()->get_list().empty());
}


// Statistics at the edge of their range thin a line as small ones of the
// same proportion do, without overflowing.
TEST_F(CommandTools, ThinningCopesWithHugeStatistics)
{
	const linehandle_t line = company->get_line_list().create_line(kelline_t::truckline, company);
	set_stops(line, { 2, 5 });
	for(int i = 0; i < 4; i++) {
		convoy({ "Bus" })->set_line(line);
	}
	const sint64 big = INT64_MAX / 2;
	// Three months of it: their sum is beyond 64 bits.
	for(int m = 0; m < 3; m++) {
		line->book(big, kelline_t::LINE_CAPACITY);
		line->book(big / 100 * 9, kelline_t::LINE_TRANSPORTED_GOODS);
		line->new_month();
	}
	run<tool_change_line_t>(company, "t,0,1,2147483647");
	// Far below the percent: down to the three that must stay.
	EXPECT_EQ(line->count_convoys(), 3u);
	while(line->count_convoys() > 0) {
		line->get_convoy(0)->destroy();
	}
}

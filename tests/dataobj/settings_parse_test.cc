/*
 * Feeds small configuration texts to the settings parser and checks where the values land: in the
 * settings record, in static environment fields, in the save modes and in variables of the caller.
 * The fixture writes each text to a temporary file, parses it with both output streams captured
 * and keeps the captured text for the checks. Table tests restore a known state before each row,
 * so their rows do not depend on one another for the values they check. Other tests parse several
 * texts in a row without a reset, to see what an earlier one leaves behind. The colour test calls
 * its own parser directly and does not use the capture.
 */
#include "dataobj/settings.h"

#include <gtest/gtest.h>

#include <functional>
#include <cstring>
#include <string>
#include <vector>

#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/tabfile.h"
#include "display/kelgraph.h"
#include "kelsys_s2.h"
#include "support/tempdir.h"

namespace {

// Reads small "kelvconf.tab" copies into a settings record of its own and
// the user environment, which it puts back afterwards.
class KelvconfTest : public ::testing::Test
{
public:
	// Read by the member initialisers, so before SetUp() runs. Reading the level after reset_env()
	// would give 4 instead of the level to restore.
	uint8 old_level = env_t::verbose_debug;
	const int old_save_mode = loadsave_t::save_mode;
	const int old_autosave_mode = loadsave_t::autosave_mode;
	// Filled in SetUp(). The memcpy calls take their size from these arrays, so LIGHT_COUNT must
	// not exceed the length of the display tables.
	uint32 old_day[LIGHT_COUNT];
	uint32 old_night[LIGHT_COUNT];
	temp_dir_t tmp;
	settings_t settings;
	// The parser gets these and pak_path as in-out values: it changes them in place, and the
	// checks read them back from the fixture.
	sint16 width = 800, height = 600, fullscreen = 0;
	plainstring pak_path = "pak/";
	std::string printed;   // standard output of the last copy
	std::string log;       // log lines of the last copy

	void SetUp() override
	{
		memcpy(old_day, display_day_lights, sizeof(old_day));
		memcpy(old_night, display_night_lights, sizeof(old_night));
		reset_env();
	}

	void TearDown() override
	{
		// Has to precede the next line, because it sets verbose_debug to 4 and would otherwise
		// undo the restored level.
		reset_env();
		env_t::verbose_debug = old_level;
		loadsave_t::save_mode = old_save_mode;
		loadsave_t::autosave_mode = old_autosave_mode;
		// The special_color row overwrites entries of these process-wide tables and no reset
		// between rows undoes that, so the changes last until here.
		memcpy(display_day_lights, old_day, sizeof(old_day));
		memcpy(display_night_lights, old_night, sizeof(old_night));
	}

	// The built-in environment, logging warnings.
	static void reset_env()
	{
		env_t::init();
		// Some checks search the log for warnings, so the level must let warnings through.
		env_t::verbose_debug = 4;
		// The appends below add to the list. Without the clear each reset would make it two
		// entries longer, and the row "listen=" expects exactly two.
		env_t::listen.clear();
		env_t::listen.append("::");
		env_t::listen.append("0.0.0.0");
		// Names from one copy still count in the next: river followed by creek gives two types in
		// LaterCopyOverridesOnlyItsKeys. The slots are emptied by reference so that rows expecting
		// one or three types start from none.
		for(plainstring &name : env_t::river_type) {
			name = nullptr;
		}
		env_t::fontname = "font/prop.fnt";
		// The values from here on are starting points the rows rely on, for example
		// server_announce staying 0 and fontname staying "font/prop.fnt". Changing one means
		// checking the rows that expect it unchanged.
		env_t::server_port = 13353;
		env_t::server_announce = 0;
		env_t::server_announce_interval = 900;
		env_t::server_name = "";
		env_t::server_admin_pw = "";
		env_t::just_in_time = 1;
		env_t::new_height_map_conversion = false;
		env_t::pak_tile_height_step = 16;
		env_t::pak_height_conversion_factor = 1;
		env_t::window_snap_distance = 8;
	}

	// Applies one copy of the file, as start-up does for each copy.
	void apply(const std::string &content)
	{
		// A failed ASSERT returns from apply() only. The calling test carries on and then sees the
		// settings, log and printed text of the previous copy.
		ASSERT_TRUE(tmp.write("kelvconf.tab", content));
		tabfile_t file;
		ASSERT_TRUE(file.open(tmp.file("kelvconf.tab").c_str()));
		::testing::internal::CaptureStdout();
		::testing::internal::CaptureStderr();
		// Works on the fixture's settings without resetting them, so successive calls build on
		// each other. Googletest allows one capture per stream at a time, so nothing may return
		// between the start of the captures and the two reads below.
		settings.parse_kelvconf(file, width, height, fullscreen, pak_path);
		log = ::testing::internal::GetCapturedStderr();
		printed = ::testing::internal::GetCapturedStdout();
	}
};

struct key_case_t
{
	// Also serves as the trace text that names the row when a check fails.
	const char *lines;
	// Gets the fixture as const, so a check can call const getters only. Rows that look at nothing
	// but static fields take it as an unnamed auto parameter.
	std::function<void(const KelvconfTest &)> check;
};



// The user-environment keys: clamps, older spellings, text keys that act only
// when given, lists, and the values handed back to the caller.
TEST_F(KelvconfTest, UserEnvironmentKeys)
{
	// The row threads=260 shows that the limit applies to the full number: cut to 8 bits first,
	// 260 would become 4 and pass as a valid count, but 12 is expected.
	const key_case_t cases[] = {
		{ "threads=0\n", [](auto &) { EXPECT_EQ(env_t::num_threads, 1); } },
		{ "threads=64\n", [](auto &) { EXPECT_EQ(env_t::num_threads, 12); } },
		{ "threads=260\n", [](auto &) { EXPECT_EQ(env_t::num_threads, 12); } },
		{ "threads=7\n", [](auto &) { EXPECT_EQ(env_t::num_threads, 7); } },
		{ "server_announce_interval=10\n", [](auto &) { EXPECT_EQ(env_t::server_announce_interval, 60); } },
		{ "server_announce_interval=100000\n", [](auto &) { EXPECT_EQ(env_t::server_announce_interval, 86400); } },
		{ "server_announce_intervall=300\n", [](auto &) { EXPECT_EQ(env_t::server_announce_interval, 300); } },
		{ "server_announce_intervall=300\nserver_announce_interval=1200\n",
			[](auto &) { EXPECT_EQ(env_t::server_announce_interval, 1200); } },
		{ "announce_server=1\n", [](auto &) { EXPECT_EQ(env_t::server_announce, 1); } },
		{ "announce_server=1\nserver_announce=0\n", [](auto &) { EXPECT_EQ(env_t::server_announce, 0); } },
		{ "server_port=13000\n", [](auto &) {
			EXPECT_EQ(env_t::server_port, 13000);
			// Giving a port does not switch announcing on; the 0 comes from reset_env().
			EXPECT_EQ(env_t::server_announce, 0);
		} },
		{ "just_in_time=5\n", [](const KelvconfTest &t) {
			// 5 is limited to 2, and the limited value must reach both the environment and the
			// settings record.
			EXPECT_EQ(env_t::just_in_time, 2);
			EXPECT_EQ(t.settings.get_just_in_time(), 2);
		} },
		{ "just_in_time=0\n", [](const KelvconfTest &t) {
			EXPECT_EQ(env_t::just_in_time, 0);
			EXPECT_EQ(t.settings.get_just_in_time(), 0);
		} },
		{ "toolbar_max_width=300\nwindow_snap_distance=0x10\ntooltip_delay=010\n", [](auto &) {
			// 300 - 256 = 44, so this key wraps where others are clamped. The next two follow the
			// C prefixes: 0x10 is 16, and the leading zero makes 010 octal, hence 8.
			EXPECT_EQ(env_t::toolbar_max_width, 44);   // cut to 8 bits
			EXPECT_EQ(env_t::window_snap_distance, 16);
			EXPECT_EQ(env_t::tooltip_delay, 8u);
		} },
		{ "tree_info=0\npedes_and_car_info=2\nonly_single_info=0\n", [](auto &) {
			EXPECT_FALSE(env_t::tree_info);
			// A number other than 1 counts as true as well.
			EXPECT_TRUE(env_t::road_user_info);
			EXPECT_FALSE(env_t::single_info);
		} },
		{ "server_name=\n", [](auto &) { EXPECT_STREQ(env_t::server_name.c_str(), "before"); } },
		{ "server_name=   \n", [](auto &) { EXPECT_STREQ(env_t::server_name.c_str(), ""); } },
		{ "server_name=  My server\n", [](auto &) { EXPECT_STREQ(env_t::server_name.c_str(), "My server"); } },
		{ "listen=10.0.0.1, ::1\n", [](auto &) {
			// ASSERT rather than EXPECT, so that a short list ends the check before it is indexed.
			ASSERT_EQ(env_t::listen.get_count(), 2u);
			EXPECT_STREQ(env_t::listen[0].c_str(), "10.0.0.1");
			EXPECT_STREQ(env_t::listen[1].c_str(), "::1");
		} },
		{ "listen=::1,::1, 10.0.0.1,\n", [](auto &) {
			// The repeated ::1 is dropped and the trailing comma adds no empty entry, so four
			// pieces leave two addresses.
			ASSERT_EQ(env_t::listen.get_count(), 2u);
			EXPECT_STREQ(env_t::listen[0].c_str(), "::1");
			EXPECT_STREQ(env_t::listen[1].c_str(), "10.0.0.1");
		} },
		{ "listen=\n", [](auto &) {
			// An empty value is treated like a missing key and leaves the two addresses from
			// reset_env().
			ASSERT_EQ(env_t::listen.get_count(), 2u);
			EXPECT_STREQ(env_t::listen[0].c_str(), "::");
		} },
		{ "river_type[3]=river\n", [](auto &) {
			// Names are packed from slot 0, whatever index the file uses.
			EXPECT_EQ(env_t::river_types, 1);
			EXPECT_STREQ(env_t::river_type[0].c_str(), "river");
		} },
		{ "river_type[1]=creek\nriver_type[0]=stream\nriver_type[7]=  brook\n", [](auto &) {
			// The order follows the index and not the position in the file: 0, 1 and 7 end up in
			// slots 0, 1 and 2.
			EXPECT_EQ(env_t::river_types, 3);
			EXPECT_STREQ(env_t::river_type[0].c_str(), "stream");
			EXPECT_STREQ(env_t::river_type[1].c_str(), "creek");
			EXPECT_STREQ(env_t::river_type[2].c_str(), "brook");
		} },
		{ "special_color[2]=1,2,3,4,5,6\nspecial_color[3]=9,9,9,9,9\nspecial_color[14]=256,0,0,0,0,511\n",
			[](auto &) {
			// The first three numbers are red, green and blue by day, the last three the same by
			// night, packed as 0xRRGGBB.
			EXPECT_EQ(display_day_lights[2], 0x010203u);
			EXPECT_EQ(display_night_lights[2], 0x040506u);
			EXPECT_EQ(display_day_lights[3], 0xFF211Du);   // too few numbers
			// Each part keeps its low 8 bits: 256 becomes 0 and 511 becomes 255.
			EXPECT_EQ(display_day_lights[14], 0x000000u);
			EXPECT_EQ(display_night_lights[14], 0x0000FFu);
		} },
		{ "fontname=font/missing.bdf\n", [](auto &) { EXPECT_STREQ(env_t::fontname.c_str(), "font/prop.fnt"); } },
		{ "saveformat=  xml_bzip2\nautosaveformat=zipped\n", [](auto &) {
			EXPECT_EQ(loadsave_t::save_mode, loadsave_t::xml_bzip2);
			EXPECT_EQ(loadsave_t::autosave_mode, loadsave_t::zipped);
		} },
		{ "saveformat=xml\nautosaveformat=rar\n", [](auto &) {
			EXPECT_EQ(loadsave_t::save_mode, loadsave_t::xml);
			// An unknown format name leaves the mode alone; 99 is what the loop set before
			// parsing.
			EXPECT_EQ(loadsave_t::autosave_mode, 99);
		} },
		{ "saveformat=binary\n", [](auto &) { EXPECT_EQ(loadsave_t::save_mode, loadsave_t::binary); } },
		{ "display_width=1024\ndisplay_height=768\nfullscreen=1\npak_file_path=  pak128/\n", [](const KelvconfTest &t) {
			EXPECT_EQ(t.width, 1024);
			EXPECT_EQ(t.height, 768);
			EXPECT_EQ(t.fullscreen, 1);
			EXPECT_STREQ(t.pak_path.c_str(), "pak128/");
		} },
		{ "tile_height=8\nheight_conversion_factor=2\nnew_height_map_conversion=1\nautosave=3\n", [](auto &) {
			EXPECT_EQ(env_t::pak_tile_height_step, 8);
			EXPECT_EQ(env_t::pak_height_conversion_factor, 2);
			EXPECT_TRUE(env_t::new_height_map_conversion);
			EXPECT_EQ(env_t::autosave, 3);
		} },
		{ "ai_construction_speed=2000\n", [](const KelvconfTest &t) {
			EXPECT_EQ(env_t::default_ai_construction_speed, 2000u);
			EXPECT_EQ(t.settings.get_ai_construction_speed(), 2000u);
		} },
	};
	for(const key_case_t &c : cases) {
		SCOPED_TRACE(c.lines);
		reset_env();
		// Replaces the empty name from reset_env(), so it has to come after it. With an empty
		// start, "server_name=", which changes nothing, could not be told from a value of blanks,
		// which sets an empty name.
		env_t::server_name = "before";
		loadsave_t::save_mode = loadsave_t::zipped;
		loadsave_t::autosave_mode = 99;
		width = 800;
		height = 600;
		fullscreen = 0;
		pak_path = "pak/";
		settings = settings_t();
		apply(c.lines);
		c.check(*this);
		// Compared whole, so any further text on standard output fails the row.
		EXPECT_EQ(printed, "Reading kelvconf.tab successful!\n");
	}
}


TEST_F(KelvconfTest, CallerValuesWithoutTheirKeys)
{
	// Unlike the sizes, pak_path does not keep its initial "pak/". A later copy without
	// pak_file_path therefore loses the path set by an earlier one.
	apply("threads=2\n");
	EXPECT_EQ(width, 800);
	EXPECT_EQ(height, 600);
	EXPECT_EQ(fullscreen, 0);
	// the pakset path is always assigned
	EXPECT_STREQ(pak_path.c_str(), "");
}


// A font is taken only when its file can be read.
TEST_F(KelvconfTest, FontThatExists)
{
	// The content is no real font, which shows that the parser accepts the name as soon as the
	// file is readable.
	ASSERT_TRUE(tmp.write("my.fnt", "x"));
	apply("fontname= " + tmp.file("my.fnt") + "\n");
	EXPECT_EQ(env_t::fontname.c_str(), tmp.file("my.fnt"));
}


// The administrator password is kept for the server but appears in no log
// line, even at the highest detail.
TEST_F(KelvconfTest, AdministratorPasswordIsNotLogged)
{
	env_t::verbose_debug = 255;
	// The zero locality factor is there to cause a warning. With an empty log the searches below
	// would succeed without proving anything.
	apply("server_admin_pw=s3cr3t-Word\nlocality_factor[0]=1900,0\n");
	EXPECT_STREQ(env_t::server_admin_pw.c_str(), "s3cr3t-Word");
	EXPECT_NE(log, "");   // something was logged
	EXPECT_EQ(log.find("s3cr3t-Word"), std::string::npos);
	EXPECT_EQ(printed.find("s3cr3t-Word"), std::string::npos);
}


// The game-settings keys: clamps, older spellings, inverted and shifted
// values, costs in whole units and company colours.
TEST_F(KelvconfTest, GameSettingsKeys)
{
	// The file counts starting_month from 1 and the record from 0: 12 becomes 11, and 40 is
	// limited to the same. The lowest 32-bit number must be limited before 1 is subtracted, or the
	// subtraction would overflow.
	const key_case_t cases[] = {
		{ "cost_buy_land=500\ncost_maintain_transformer=0.5\n", [](const KelvconfTest &t) {
			// Costs are stored negative and in 1/100 units: 500 * 100 gives -50000. In the next
			// check 0.5 is first rounded up to 1, hence -100 and not -50.
			EXPECT_EQ(t.settings.get_cost_buy_land(), -50000);
			EXPECT_EQ(t.settings.get_cost_maintain_transformer(), -100);   // rounded to whole units
			EXPECT_EQ(t.settings.get_cost_depot_air(), -500000);          // absent: unchanged
		} },
		{ "cost_found_city=99999999999999999\n", [](const KelvconfTest &t) {
			// The amount times 100 is about 10^19, beyond the 64-bit limit of about 9.2 * 10^18.
			EXPECT_EQ(t.settings.get_cost_found_city(), INT64_MIN);   // saturated, no overflow
		} },
		// A diagonal step count must fit 8 bits and nothing may divide by 0.
		{ "diagonal_multiplier=0\n", [](const KelvconfTest &t) { EXPECT_EQ(t.settings.get_diagonal_multiplier(), 513); } },
		{ "diagonal_multiplier=100000\n", [](const KelvconfTest &t) { EXPECT_EQ(t.settings.get_diagonal_multiplier(), 65535); } },
		{ "diagonal_multiplier=724\n", [](const KelvconfTest &t) { EXPECT_EQ(t.settings.get_diagonal_multiplier(), 724); } },
		{ "starting_money=1234567\ncost_make_public_months=12\n", [](const KelvconfTest &t) {
			EXPECT_EQ(t.settings.get_fixed_starting_money(), 1234567);   // 1/100 units, as written
			EXPECT_EQ(t.settings.get_cost_make_public_months(), 12);
		} },
		{ "starting_month=1\n", [](const KelvconfTest &t) { EXPECT_EQ(t.settings.get_starting_month(), 0); } },
		{ "starting_month=12\n", [](const KelvconfTest &t) { EXPECT_EQ(t.settings.get_starting_month(), 11); } },
		{ "starting_month=0\n", [](const KelvconfTest &t) { EXPECT_EQ(t.settings.get_starting_month(), 0); } },
		{ "starting_month=40\n", [](const KelvconfTest &t) { EXPECT_EQ(t.settings.get_starting_month(), 11); } },
		{ "starting_month=-2147483648\n", [](const KelvconfTest &t) { EXPECT_EQ(t.settings.get_starting_month(), 0); } },
		{ "no_lakes=1\n", [](const KelvconfTest &t) { EXPECT_FALSE(t.settings.get_lakes()); } },
		{ "no_lakes=0\n", [](const KelvconfTest &t) { EXPECT_TRUE(t.settings.get_lakes()); } },
		{ "world_maximum_height=20\nworld_minimum_height=20\n", [](const KelvconfTest &t) {
			EXPECT_EQ(t.settings.get_world_maximum_height(), 20);
			// The minimum must stay below the maximum, so an equal pair lowers it to 20 - 1.
			EXPECT_EQ(t.settings.get_world_minimum_height(), 19);
		} },
		{ "world_minimum_height=-20\n", [](const KelvconfTest &t) { EXPECT_EQ(t.settings.get_world_minimum_height(), -20); } },
		{ "seperate_halt_capacities=1\n", [](const KelvconfTest &t) { EXPECT_TRUE(t.settings.is_separate_halt_capacities()); } },
		{ "seperate_halt_capacities=1\nseparate_halt_capacities=0\n", [](const KelvconfTest &t) {
			// The current spelling wins even when its value is 0, so the parser has to tell a zero
			// from an absent key.
			EXPECT_FALSE(t.settings.is_separate_halt_capacities());
		} },
		{ "factory_spacing=10\n", [](const KelvconfTest &t) { EXPECT_EQ(t.settings.get_min_factory_spacing(), 10); } },
		{ "factory_spacing=10\nmin_factory_spacing=12\n", [](const KelvconfTest &t) {
			EXPECT_EQ(t.settings.get_min_factory_spacing(), 12);
		} },
		{ "unprotect_abondoned_player_months=7\n", [](const KelvconfTest &t) {
			EXPECT_EQ(t.settings.get_unprotect_abandoned_player_months(), 7);
		} },
		{ "unprotect_abondoned_player_months=7\nunprotect_abandoned_player_months=9\n", [](const KelvconfTest &t) {
			EXPECT_EQ(t.settings.get_unprotect_abandoned_player_months(), 9);
		} },
		{ "factory_arrival_periods=0\nused_vehicle_reduction=-5\n", [](const KelvconfTest &t) {
			// The lower limits are 1 and 0; the next row covers the upper ones, 16 and 1000.
			EXPECT_EQ(t.settings.get_factory_arrival_periods(), 1);
			EXPECT_EQ(t.settings.get_used_vehicle_reduction(), 0);
		} },
		{ "factory_arrival_periods=20\nused_vehicle_reduction=2000\n", [](const KelvconfTest &t) {
			EXPECT_EQ(t.settings.get_factory_arrival_periods(), 16);
			EXPECT_EQ(t.settings.get_used_vehicle_reduction(), 1000);
		} },
		{ "stop_pedestrians=5\nrandom_pedestrians=0\n", [](const KelvconfTest &t) {
			EXPECT_EQ(t.settings.get_stop_pedestrians(), 1);
			EXPECT_FALSE(t.settings.get_random_pedestrians());
		} },
		{ "way_height_clearance=2\n", [](const KelvconfTest &t) { EXPECT_EQ(t.settings.get_way_height_clearance(), 2); } },
		{ "way_height_clearance=7\n", [](const KelvconfTest &t) {
			// An unsupported value falls back to 1 instead of the nearest valid one, 2, and leaves
			// a warning.
			EXPECT_EQ(t.settings.get_way_height_clearance(), 1);
			EXPECT_NE(t.log.find("Illegal way_height_clearance of 7 set to 1"), std::string::npos);
		} },
		{ "player_color[3]=5,6\nplayer_color[4]= 0x1a, 2\nplayer_color[5]=30,2\nplayer_color[6]=7\nplayer_color[7]=-1,27\n",
			[](const KelvconfTest &t) {
			uint8 c1, c2;
			t.settings.get_default_player_color(3, c1, c2);
			EXPECT_EQ(c1, 5);
			EXPECT_EQ(c2, 6);
			t.settings.get_default_player_color(4, c1, c2);
			// 0x1a is 26; blanks before either number are skipped.
			EXPECT_EQ(c1, 26);
			EXPECT_EQ(c2, 2);
			t.settings.get_default_player_color(5, c1, c2);   // no ramp 30: none
			EXPECT_EQ(c1, 255);
			// The two colours are judged separately, so a bad first one does not discard the
			// second.
			EXPECT_EQ(c2, 2);
			t.settings.get_default_player_color(6, c1, c2);   // one number: unchanged
			EXPECT_EQ(c1, 255);
			EXPECT_EQ(c2, 255);
			t.settings.get_default_player_color(7, c1, c2);
			EXPECT_EQ(c1, 255);
			EXPECT_EQ(c2, 27);
		} },
		{ "player_color[9]=260,3\n", [](const KelvconfTest &t) {
			uint8 c1, c2;
			t.settings.get_default_player_color(9, c1, c2);
			EXPECT_EQ(c1, 255);   // not the low 8 bits (4)
			EXPECT_EQ(c2, 3);
		} },
		{ "drive_left=1\nuse_timeline=0\nstarting_year=1850\nbits_per_month=21\nelectric_promille=100\n", [](const KelvconfTest &t) {
			EXPECT_TRUE(t.settings.get_drive_left());
			EXPECT_EQ(t.settings.get_use_timeline(), 0);
			EXPECT_EQ(t.settings.get_starting_year(), 1850);
			EXPECT_EQ(t.settings.get_bits_per_month(), 21);
			EXPECT_EQ(t.settings.get_electric_promille(), 100);
		} },
		// The look-ahead ring has 255 slots; the unsigned route weights do
		// not wrap round from a negative value.
		{ "citycar_max_look_forward=0\ncitycar_route_weight_crowded=-4\ncitycar_route_weight_vacant=70000\n", [](const KelvconfTest &t) {
			EXPECT_EQ(t.settings.get_citycar_max_look_forward(), 1);
			// Wrapped to 16 bits, -4 would be 65532, and 70000 below would be 4464.
			EXPECT_EQ(t.settings.get_citycar_routing_param().weight_crowded, 0);
			EXPECT_EQ(t.settings.get_citycar_routing_param().weight_vacant, 65535);
		} },
		{ "citycar_max_look_forward=256\n", [](const KelvconfTest &t) {
			// Cut to 8 bits, 256 would become 0, below the minimum of 1.
			EXPECT_EQ(t.settings.get_citycar_max_look_forward(), 255);
		} },
		{ "citycar_route_weight_speed=-3\nmax_air_convoi_length=2\nwith_private_paks=0\n", [](const KelvconfTest &t) {
			// This weight is signed, so a negative value is kept, unlike the two weights above.
			EXPECT_EQ(t.settings.get_citycar_routing_param().weight_speed, -3);
			EXPECT_EQ(t.settings.get_max_air_convoi_length(), 2);
			EXPECT_FALSE(t.settings.get_with_private_paks());
		} },
	};
	for(const key_case_t &c : cases) {
		SCOPED_TRACE(c.lines);
		reset_env();
		// Checks such as the unchanged colours of 255 or the untouched depot cost need a record no
		// earlier row has written to.
		settings = settings_t();
		apply(c.lines);
		c.check(*this);
	}
}


struct road_expect_t
{
	std::string name;
	// Dates are counted in months, year * 12: 1930 gives 23160.
	uint16 intro;
	uint16 retire;
};

// Takes the getter as a function so that city and intercity roads share one check.
void expect_roads(uint16 count, const std::function<const settings_t::road_timeline_t &(int)> &road,
	const std::vector<road_expect_t> &expected)
{
	// Stops here on a wrong count, so that road(i) is not asked for entries beyond the list.
	ASSERT_EQ(count, expected.size());
	int i = 0;
	for(const road_expect_t &e : expected) {
		EXPECT_EQ(road(i).name, e.name) << i;
		EXPECT_EQ(road(i).intro, e.intro) << i;
		EXPECT_EQ(road(i).retire, e.retire) << i;
		i++;
	}
}


TEST_F(KelvconfTest, RoadLists)
{
	// Longer than a stored road name can be: the row using it expects the first 63 characters.
	const std::string long_name(70, 'r');
	// A road from the single key city_road_type gets the dates 1 and 65535, whereas years left out
	// of a list entry become 0. If both forms are given, the list wins. A list without index 0 is
	// ignored, but gaps and empty entries after it are skipped.
	const struct {
		// Years in the last row are limited after conversion: 99999 * 12 is 1199988 and becomes
		// 65535, while 5461 * 12 = 65532 still fits. A number too long for any integer also ends
		// at 65535, and -5 becomes 0.
		std::string lines;
		std::vector<road_expect_t> city;
		std::vector<road_expect_t> intercity;
	} cases[] = {
		{ "", { { "city_road", 1, 65535 } }, { { "asphalt_road", 1, 65535 } } },
		{ "city_road_type=  cobbles  \nintercity_road_type=highway\n",
			{ { "cobbles", 1, 65535 } }, { { "highway", 1, 65535 } } },
		{ "city_road[1]=gravel\n", { { "city_road", 1, 65535 } }, { { "asphalt_road", 1, 65535 } } },
		{ "city_road[0]=dirt,1930,1960\ncity_road[3]= gravel,1950\ncity_road[4]=\ncity_road[5]=tar\n",
			{ { "dirt", 23160, 23520 }, { "gravel", 23400, 0 }, { "tar", 0, 0 } },
			{ { "asphalt_road", 1, 65535 } } },
		{ "city_road_type=cobbles\ncity_road[0]=dirt\n", { { "dirt", 0, 0 } }, { { "asphalt_road", 1, 65535 } } },
		{ "intercity_road[0]=" + long_name + ",1900\n",
			{ { "city_road", 1, 65535 } }, { { std::string(63, 'r'), 22800, 0 } } },
		{ "city_road[0]=x,-5,99999\ncity_road[1]=y,99999999999999999999,5461\n",
			{ { "x", 0, 65535 }, { "y", 65535, 65532 } }, { { "asphalt_road", 1, 65535 } } },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.lines);
		// Road names outlive a copy that does not mention them, so a reused record would break the
		// rows that expect the defaults.
		settings = settings_t();
		apply(c.lines);
		// The explicit reference return type matters: a lambda returning a copy would leave the
		// reference handed out by std::function dangling.
		expect_roads(settings.get_num_city_roads(), [&](int i) -> const auto & { return settings.get_city_road(i); }, c.city);
		expect_roads(settings.get_num_intercity_roads(), [&](int i) -> const auto & { return settings.get_intercity_road(i); }, c.intercity);
	}
}


TEST_F(KelvconfTest, StartingMoneyTable)
{
	// Entries are sorted by year. The ones with four numbers and with one number are dropped,
	// since two or three are required; a third number of 1 turns interpolation on.
	apply("starting_money[0]=1950,300\nstarting_money[1]=1900,200,1\nstarting_money[2]=1,2,3,4\nstarting_money[3]=5\n");
	// An accepted table sets the fixed amount to 0.
	EXPECT_EQ(settings.get_fixed_starting_money(), 0);
	const auto &first = settings.get_starting_money_entry(0);
	const auto &second = settings.get_starting_money_entry(1);
	EXPECT_EQ(first.year, 1900);
	EXPECT_EQ(first.money, 200);
	EXPECT_TRUE(first.interpol);
	EXPECT_EQ(second.year, 1950);
	EXPECT_EQ(second.money, 300);
	EXPECT_FALSE(second.interpol);
	EXPECT_EQ(settings.get_starting_money_entry(2).year, 0);
	// 1925 is halfway from 1900 to 1950: 200 + (300 - 200) * 25 / 50 = 250. This uses the
	// interpolation flag of the earlier entry.
	EXPECT_EQ(settings.get_starting_money(1925), 250);

	// a later copy with a table replaces it whole; one without leaves it
	apply("starting_money[5]=2000,700\n");
	EXPECT_EQ(settings.get_starting_money_entry(0).year, 2000);
	EXPECT_EQ(settings.get_starting_money_entry(1).year, 0);
	EXPECT_EQ(settings.get_starting_money_entry(1).money, 0);
	apply("starting_money=5000\n");
	EXPECT_EQ(settings.get_fixed_starting_money(), 5000);
	// A fixed amount in a later copy does not erase the table.
	EXPECT_EQ(settings.get_starting_money_entry(0).year, 2000);
}


TEST_F(KelvconfTest, StartingMoneyTableWithoutPositiveFirstAmount)
{
	// A first amount of 0 means the table is not used, so the built-in fixed amount answers for
	// every year asked.
	apply("starting_money[0]=1900,0\n");
	// the fixed amount still applies
	EXPECT_EQ(settings.get_fixed_starting_money(), 20000000);
	EXPECT_EQ(settings.get_starting_money(1950), 20000000);
}


TEST_F(KelvconfTest, LocalityFactorTable)
{
	// Two of the four entries are refused, one for its zero factor and one for having three
	// numbers. The others are sorted by year and fill slots 0 and 1.
	apply("locality_factor[0]=1920,300\nlocality_factor[1]=1900,100\nlocality_factor[2]=1910,0\nlocality_factor[3]=1,2,3\n");
	EXPECT_NE(log.find("locality_factor second value must be larger than zero!"), std::string::npos);
	EXPECT_NE(log.find("Parameter in kelvconf.tab wrong!"), std::string::npos);
	EXPECT_EQ(settings.get_locality_factor_entry(0).year, 1900);
	EXPECT_EQ(settings.get_locality_factor_entry(0).factor, 100u);
	EXPECT_EQ(settings.get_locality_factor_entry(1).year, 1920);
	EXPECT_EQ(settings.get_locality_factor_entry(1).factor, 300u);
	EXPECT_EQ(settings.get_locality_factor_entry(2).year, 0);
	// A straight line between 100 in 1900 and 300 in 1920 would give 200 here, so this lookup is
	// not linear, unlike the one for starting money.
	EXPECT_EQ(settings.get_locality_factor(1910), 176);

	// none accepted: an empty table gets its first entry, a filled one stays
	apply("locality_factor[0]=1950\n");
	EXPECT_EQ(settings.get_locality_factor_entry(0).year, 1900);
	// Fills every slot with a year but a factor of 0. Such a table still counts as empty, so the
	// next copy puts in the first entry with factor 100 and the years are gone.
	for(int i = 0; i < settings_t::YEAR_TABLE_SIZE; i++) {
		settings.set_locality_factor_entry(i, (sint16)(1900 + i), 0);
	}
	apply("");
	EXPECT_EQ(settings.get_locality_factor_entry(0).year, 0);
	EXPECT_EQ(settings.get_locality_factor_entry(0).factor, 100u);
	EXPECT_EQ(settings.get_locality_factor_entry(1).year, 0);
	EXPECT_EQ(settings.get_locality_factor_entry(9).factor, 0u);
}


// Each later copy changes only the keys it names; every other value stays as
// the earlier copies left it.
TEST_F(KelvconfTest, LaterCopyOverridesOnlyItsKeys)
{
	// Uses keys whose values are converted on reading, which shows whether a second copy converts
	// them again.
	apply("threads=2\nserver_name=first\nserver_announce_intervall=300\ncost_buy_land=5\n"
		"city_road_type=cobbles\nstarting_month=3\nno_lakes=1\njust_in_time=2\nriver_type[0]=river\n"
		"saveformat=xml\ndisplay_width=1000\npak_file_path=pak64/\n");
	// Repeats pak_file_path because a copy without it would empty the path.
	apply("threads=3\ncost_alter_land=7\nriver_type[1]=creek\npak_file_path=pak64/\n");
	EXPECT_EQ(env_t::num_threads, 3);
	EXPECT_STREQ(env_t::server_name.c_str(), "first");
	EXPECT_EQ(env_t::server_announce_interval, 300);
	// Scaled once, 5 to -500; the second copy must not touch it.
	EXPECT_EQ(settings.get_cost_buy_land(), -500);
	EXPECT_EQ(settings.get_cost_alter_land(), -700);
	ASSERT_EQ(settings.get_num_city_roads(), 1);
	EXPECT_STREQ(settings.get_city_road(0).name, "cobbles");
	// Month 3 is stored as 2. Shifting the stored value again in the second copy would give 1.
	EXPECT_EQ(settings.get_starting_month(), 2);
	EXPECT_FALSE(settings.get_lakes());
	EXPECT_EQ(env_t::just_in_time, 2);
	EXPECT_EQ(settings.get_just_in_time(), 2);
	// The count covers the names of both copies, not just the one in the second.
	EXPECT_EQ(env_t::river_types, 2);
	EXPECT_STREQ(env_t::river_type[1].c_str(), "creek");
	EXPECT_EQ(loadsave_t::save_mode, loadsave_t::xml);
	EXPECT_EQ(width, 1000);
}


TEST_F(KelvconfTest, Colours)
{
	// Recognisable values for a key the file leaves out, so that the last two checks can see any
	// write to them.
	env_t::tooltip_textcolor_rgb = 0x123456;
	env_t::tooltip_textcolor = 77;
	// Covers three notations: a # colour in either letter case, a plain palette index, and a key
	// carrying the env_t:: prefix.
	ASSERT_TRUE(tmp.write("colours.tab", "default_window_title_color=#FF0000\nbackground_color=5\n"
		"env_t::bottom_window_darkness=40\ncursor_overlay_color=#00ff80\n"));
	tabfile_t file;
	ASSERT_TRUE(file.open(tmp.file("colours.tab").c_str()));
	settings_t::parse_colours(file);
	EXPECT_EQ(env_t::default_window_title_color_rgb, 0xFF0000u);
	// Every colour is kept twice, as 24-bit RGB and as a system colour, and the parser has to set
	// both together.
	EXPECT_EQ(env_t::default_window_title_color, get_system_color(255, 0, 0));
	EXPECT_EQ(env_t::background_color_rgb, get_color_rgb(5));
	// A plain number is an index into the palette, so both forms are expected from entry 5.
	EXPECT_EQ(env_t::background_color, specialcolormap_all_day[5]);
	EXPECT_EQ(env_t::cursor_overlay_color_rgb, 0x00FF80u);
	EXPECT_EQ(env_t::bottom_window_darkness, 40);
	EXPECT_EQ(env_t::tooltip_textcolor_rgb, 0x123456u);   // absent: both left
	EXPECT_EQ(env_t::tooltip_textcolor, 77);
}

} // namespace

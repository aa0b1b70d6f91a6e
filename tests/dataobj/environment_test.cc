/*
 * Checks how env_t keeps its settings: files of older versions are read, current ones are written
 * and read back, and init is tried on its own. The members of env_t are static, so all tests share
 * them, and the fixture resets them with init followed by reset_members_init_keeps. A record holds
 * typed elements without field names, so xml_fixture_t and the common_ helpers must append values
 * in the order env_t::rdwr takes them for the version in the header. One element too many or too
 * few shifts what follows.
 */
#include "dataobj/environment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <type_traits>

#include "dataobj/loadsave.h"
#include "display/kelgraph.h"
#include "kelsys_s2.h"
#include "kelversion.h"
#include "support/savegame_file.h"
#include "support/tempdir.h"

namespace {

// The members that env_t::init leaves alone, back at their built-in values,
// so that every test starts from the same environment.
void reset_members_init_keeps()
{
	env_t::scroll_multi = -1;
	env_t::window_snap_distance = 8;
	env_t::show_delete_buttons = false;
	env_t::fontname = "font/prop.fnt";
	env_t::fontsize = 11;
	env_t::default_theme = "";
	env_t::language_iso = "en";
	env_t::new_height_map_conversion = false;
	env_t::nickname = "";
	env_t::global_volume = 127;
	env_t::midi_volume = 127;
	env_t::shuffle_midi = true;
	env_t::server_admin_pw = "";
}


class EnvTest : public ::testing::Test
{
protected:
	// Taken by the member initialiser, which runs before SetUp calls init. TearDown puts it back
	// last, after its own call of init.
	uint8 old_level = env_t::verbose_debug;
	temp_dir_t tmp;

	void SetUp() override
	{
		env_t::init();
		reset_members_init_keeps();
	}
	// Writes the settings to path in mode and reads them back over the
	// defaults, as a start of the program does.
	static void save_and_read_settings(const std::string &path, int mode)
	{
		write_then_read(path, mode, KEL_SAVEGAME_VER_STR,
			[](loadsave_t &out) { env_t::rdwr(&out); },
			[](loadsave_t &in) {
				// Without this reset, a member that the file lacks would still hold the value it
				// had when written and would pass as restored.
				env_t::init();
				reset_members_init_keeps();
				env_t::rdwr(&in);
			});
	}
	void TearDown() override
	{
		env_t::init();
		reset_members_init_keeps();
		env_t::verbose_debug = old_level;
	}
};


// A "settings.xml" as an older program wrote it: the header, then the
// elements in the order given.
class xml_fixture_t
{
public:
	// Each call appends one element and returns the fixture, so a record is written as a chain:
	// i8(3) adds a line with 3 between i8 tags.
	xml_fixture_t &i8(int v) { return element("i8", std::to_string(v)); }
	xml_fixture_t &i16(int v) { return element("i16", std::to_string(v)); }
	xml_fixture_t &i32(long long v) { return element("i32", std::to_string(v)); }
	xml_fixture_t &b(bool v) { return element("bool", v ? "true" : "false"); }
	xml_fixture_t &s(const char *text)
	{
		// Strings have no type tag, just the CDATA section, inside which characters such as & need
		// no escaping.
		body += "  <![CDATA[" + std::string(text) + "]]>\n";
		return *this;
	}

	// The version text decides which layout the reader expects, so the same body means something
	// else under another version.
	std::string file(const char *version) const
	{
		return std::string("<?xml version=\"1.0\"?>\n<Kelvadore version=\"") + version
			+ "\" pak=\"settings only\">\n <umgebung_t>\n" + body + " </umgebung_t>\n\n</Kelvadore>\n";
	}

private:
	std::string body;

	xml_fixture_t &element(const char *tag, const std::string &value)
	{
		body += std::string("  <") + tag + ">" + value + "</" + tag + ">\n";
		return *this;
	}
};


// Steps 1 to 5 of the record, common to every version: the values are
// chosen apart from the defaults, the message flags given.
void common_head(xml_fixture_t &x, bool old_ignored_bool, const sint32 (&flags)[4])
{
	// These are scroll_multi, night_shift, daynight_level and water_animation.
	// expect_common_members repeats the numbers, so a value changed here must be changed there as
	// well.
	x.i16(3).b(true).i8(2).i32(120);
	// The files of 0.102.2 and 0.109.0 have this bool, those from 0.111 on do not. No check looks
	// for it; a reader that failed to skip it would be one element off from show_month onwards.
	if(old_ignored_bool) {
		x.b(true);
	}
	x.i8(1).b(false).i8(2).i32(1).b(false).i8(1).b(true);
	for(sint32 f : flags) {
		x.i32(f);
	}
	x.b(false);
}


// Steps 7 and 8, then the first ones after the map mode.
void common_middle(xml_fixture_t &x)
{
	// autosave, fps and max_acceleration come first, then the five info switches and
	// default_sortmode. The map mode that follows is left to the caller because its form differs:
	// an i8 number in the files up to 0.111, an i32 of bits in those of 0.120.
	x.i32(6).i32(30).i16(20);
	x.b(true).b(false).b(true).b(true).b(false).i8(3);
}


// Repeats the values that common_head, common_middle and common_tail write. Members whose place or
// form depends on the version, such as the message flags, the colours and the map mode, are left
// to the check of each case.
void expect_common_members()
{
	EXPECT_EQ(env_t::scroll_multi, 3);
	EXPECT_TRUE(env_t::night_shift);
	EXPECT_EQ(env_t::daynight_level, 2);
	EXPECT_EQ(env_t::water_animation, 120u);
	EXPECT_EQ(env_t::show_month, 1);
	EXPECT_FALSE(env_t::use_transparency_station_coverage);
	EXPECT_EQ(env_t::station_coverage_show, 2);
	EXPECT_EQ(env_t::show_names, 1);
	EXPECT_FALSE(env_t::hide_with_transparency);
	EXPECT_EQ(env_t::hide_buildings, 1);
	EXPECT_TRUE(env_t::hide_trees);
	EXPECT_FALSE(env_t::show_tooltips);
	EXPECT_EQ(env_t::autosave, 6);
	EXPECT_EQ(env_t::fps, 30u);
	EXPECT_EQ(env_t::max_acceleration, 20);
	EXPECT_TRUE(env_t::road_user_info);
	EXPECT_FALSE(env_t::tree_info);
	EXPECT_TRUE(env_t::ground_info);
	EXPECT_TRUE(env_t::townhall_info);
	EXPECT_FALSE(env_t::single_info);
	EXPECT_EQ(env_t::default_sortmode, 3);
	EXPECT_TRUE(env_t::window_buttons_right);
	EXPECT_TRUE(env_t::window_frame_active);
	EXPECT_EQ(env_t::intercity_road_length, 150);
	EXPECT_EQ(env_t::ground_object_probability, 7u);
	EXPECT_EQ(env_t::moving_object_probability, 700u);
	EXPECT_STREQ(env_t::language_iso, "de");
	EXPECT_EQ(env_t::global_volume, 100);
	EXPECT_EQ(env_t::midi_volume, 90);
	EXPECT_TRUE(env_t::mute_sound);
	EXPECT_TRUE(env_t::mute_midi);
	EXPECT_FALSE(env_t::shuffle_midi);
}


// Steps 10 to 16 after the map mode, with the old ignored values as the
// version has them.
void common_tail(xml_fixture_t &x, bool old_debug_byte, bool old_ignored_bool)
{
	x.b(true).b(true);
	// The byte sits between window_frame_active and intercity_road_length. If the reader did not
	// skip it, the road length would not come out as 150.
	if(old_debug_byte) {
		x.i8(3);
	}
	x.i32(150);
	// Unlike the bool of the same name in common_head, this one is already gone in the 0.109.0
	// file, so the two need separate arguments.
	if(old_ignored_bool) {
		x.b(true);
	}
	x.i32(7).i32(700).s("de");
	x.i16(100).i16(90).b(true).b(true).b(false);
}


// One old file. write appends its elements to a fresh fixture, and check runs after env_t::rdwr
// has read the result. The version must fit the elements, since it decides how they are read.
struct old_file_case_t
{
	const char *name;
	const char *version;
	std::function<void(xml_fixture_t &)> write;
	std::function<void()> check;
};


// Files of the older layouts restore what they hold, convert what changed
// form, and leave the members they lack as they were.
TEST_F(EnvTest, OlderSettingsFilesRestoreTheirMembers)
{
	// Every word of this set differs from its converted form (0 becomes 0x20, 0x20 becomes 0x400,
	// the last two become 0), so a word that the conversion leaves alone is noticed.
	const sint32 flags_109[4] = { 0, 0x20, 0x420, 0x400 };
	const sint32 flags_111[4] = { 0x20, 0x20, 0x420, 0x400 };
	const sint32 flags_120[4] = { 0x20, 0x20, 0x420, 0x400 };

	const old_file_case_t cases[] = {
		{ "102.2: ignored values, ends after the vehicle states", "0.102.2",
			[&](xml_fixture_t &x) {
				common_head(x, true, flags_109);
				x.i8(100).i8(-16);
				common_middle(x);
				x.i8(-1);              // no map mode
				common_tail(x, true, true);
				// The 0.102.2 record stops here. Later members keep what they had: the defaults,
				// and the nickname set just before reading.
				x.i8(2).b(true);
			},
			[] {
				expect_common_members();
				EXPECT_EQ(env_t::message_flags[0], 0x20);
				EXPECT_EQ(env_t::message_flags[1], 0x400);
				EXPECT_EQ(env_t::default_mapmode, 0);
				EXPECT_EQ(env_t::show_vehicle_states, 2);
				EXPECT_TRUE(env_t::left_to_right_graphs);
				EXPECT_EQ(env_t::tooltip_delay, 500u);   // not in the file
				EXPECT_STREQ(env_t::nickname.c_str(), "before");
				EXPECT_EQ(env_t::tooltip_color_rgb, get_color_rgb(100));
			} },
		{ "109.0: message types moved, palette colours, ends after the tooltip times", "0.109.0",
			[&](xml_fixture_t &x) {
				common_head(x, true, flags_109);
				// Palette indices are stored as signed bytes, so -16 stands for 240, the index
				// expected for tooltip_textcolor_rgb.
				x.i8(100).i8(-16);
				common_middle(x);
				// A number n becomes bit n: 3 gives 1 << 3 = 8, and the 2 of the next case gives
				// 4. The -1 of the case before sets no bit.
				x.i8(3);               // map mode number 3
				common_tail(x, true, false);
				x.i8(0).b(true);
				x.i32(300).i32(4000);
				// The second and the fourth byte are the ones checked: 12 is the text colour of
				// the front window and 40 that of the bottom one.
				x.i8(-41).i8(12).i8(-41).i8(40);
			},
			[] {
				expect_common_members();
				EXPECT_EQ(env_t::message_flags[0], 0x20);
				// Two bits are rewritten for 0.109.0: 0x20 ends up in the first word only and
				// 0x400 in the second only, whatever the file held. So the stored 0x20 of the
				// second word turns into 0x400.
				EXPECT_EQ(env_t::message_flags[1], 0x400);
				EXPECT_EQ(env_t::message_flags[2], 0);
				EXPECT_EQ(env_t::message_flags[3], 0);
				EXPECT_EQ(env_t::tooltip_color_rgb, get_color_rgb(100));
				EXPECT_EQ(env_t::tooltip_textcolor_rgb, get_color_rgb(240));
				EXPECT_EQ(env_t::default_mapmode, 8);
				EXPECT_EQ(env_t::show_vehicle_states, 0);
				EXPECT_EQ(env_t::tooltip_delay, 300u);
				EXPECT_EQ(env_t::tooltip_duration, 4000u);
				EXPECT_EQ(env_t::front_window_text_color_rgb, get_color_rgb(12));
				EXPECT_EQ(env_t::bottom_window_text_color_rgb, get_color_rgb(40));
				EXPECT_EQ(env_t::window_snap_distance, 8);   // not in the file
				EXPECT_EQ(env_t::show_money_message, 0);
			} },
		{ "111.3: map mode number, nickname stored empty", "0.111.3",
			[&](xml_fixture_t &x) {
				common_head(x, false, flags_111);
				x.i8(100).i8(-16);
				common_middle(x);
				x.i8(2);               // map mode number 2
				common_tail(x, true, false);
				x.i8(0).b(true);
				x.i32(300).i32(4000);
				x.i8(-41).i8(-41).i8(-41).i8(-47);
				x.b(true).i16(12);
				x.b(true).i16(9);
				x.b(false);
				x.s("");
			},
			[] {
				expect_common_members();
				// only the second type moved in these versions
				EXPECT_EQ(env_t::message_flags[0], 0x20);
				// Here 0x20 stays where it was stored and just 0x400 is moved: the second word
				// gains it and becomes 0x420, the third drops from 0x420 to 0x20 and the fourth to
				// 0.
				EXPECT_EQ(env_t::message_flags[1], 0x420);
				EXPECT_EQ(env_t::message_flags[2], 0x20);
				EXPECT_EQ(env_t::message_flags[3], 0);
				EXPECT_EQ(env_t::default_mapmode, 4);
				EXPECT_EQ(env_t::window_snap_distance, 12);
				EXPECT_TRUE(env_t::hide_under_cursor);
				EXPECT_EQ(env_t::cursor_hide_range, 9);
				EXPECT_FALSE(env_t::visualize_schedule);
				ASSERT_NE(env_t::nickname.c_str(), nullptr);
				EXPECT_STREQ(env_t::nickname.c_str(), "");
				EXPECT_TRUE(env_t::draw_earth_border);   // not in the file
			} },
		{ "120.4: every colour an index, ends after the height map conversion", "0.120.4",
			[&](xml_fixture_t &x) {
				common_head(x, false, flags_120);
				x.i8(12).i8(0);
				common_middle(x);
				// From here on the field itself is stored, so 0x41 is taken over unchanged instead
				// of being used as a bit number.
				x.i32(0x41);           // map mode bits
				common_tail(x, false, false);
				x.i8(0).b(true);
				x.i32(300).i32(4000);
				x.i8(1).i8(2).i8(3).i8(4);
				x.b(false).i16(12);
				x.b(true).i16(9);
				x.b(false);
				x.s("Tom");
				// The palette index of the background comes first, then draw_earth_border and
				// draw_outside_tile.
				x.i8(50).b(false).b(true);
				x.b(true).b(false);
				x.b(true);
				x.s("themes/dark.tab");
				x.b(true);
			},
			[] {
				expect_common_members();
				EXPECT_EQ(env_t::message_flags[1], 0x20);   // no conversion any more
				EXPECT_EQ(env_t::default_mapmode, 0x41);
				EXPECT_EQ(env_t::tooltip_color_rgb, get_color_rgb(12));
				EXPECT_EQ(env_t::tooltip_textcolor_rgb, get_color_rgb(0));
				EXPECT_EQ(env_t::front_window_text_color_rgb, get_color_rgb(2));
				EXPECT_EQ(env_t::bottom_window_text_color_rgb, get_color_rgb(4));
				EXPECT_EQ(env_t::background_color_rgb, get_color_rgb(50));
				EXPECT_EQ(env_t::default_window_title_color_rgb, 0xD76B00u);   // not in the file
				EXPECT_STREQ(env_t::nickname.c_str(), "Tom");
				EXPECT_FALSE(env_t::draw_earth_border);
				EXPECT_TRUE(env_t::draw_outside_tile);
				EXPECT_TRUE(env_t::second_open_closes_win);
				EXPECT_FALSE(env_t::remember_window_positions);
				EXPECT_TRUE(env_t::show_delete_buttons);
				EXPECT_STREQ(env_t::default_theme.c_str(), "themes/dark.tab");
				EXPECT_TRUE(env_t::new_height_map_conversion);
				EXPECT_STREQ(env_t::fontname.c_str(), "font/prop.fnt");
			} },
		{ "120.6 of branch 15: RGB colours, font, and the money message after them", "0.120.6.15",
			[&](xml_fixture_t &x) {
				// This layout has no palette bytes: none between head and middle, none after the
				// tooltip times and none before draw_earth_border. A byte left in one of these
				// places would shift the rest of the record.
				common_head(x, false, flags_120);
				common_middle(x);
				x.i32(0x41);
				common_tail(x, false, false);
				x.i8(0).b(true);
				x.i32(300).i32(4000);
				x.b(false).i16(12);
				x.b(true).i16(9);
				x.b(false);
				x.s("Tom");
				x.b(false).b(true);
				x.b(true).b(false);
				x.b(true);
				x.s("themes/dark.tab");
				x.b(true);
				// The six colours stand together as RGB values, in the order of the checks below,
				// with bottom_window_darkness behind them.
				x.i32(0x010203).i32(0x040506).i32(0x070809).i32(0x0A0B0C).i32(0x0D0E0F).i32(0x101112).i8(40);
				x.s("font/big.bdf").i8(14);
				x.i8(2);
			},
			[] {
				expect_common_members();
				EXPECT_EQ(env_t::background_color_rgb, 0x010203u);
				EXPECT_EQ(env_t::tooltip_color_rgb, 0x040506u);
				EXPECT_EQ(env_t::tooltip_textcolor_rgb, 0x070809u);
				EXPECT_EQ(env_t::default_window_title_color_rgb, 0x0A0B0Cu);
				EXPECT_EQ(env_t::front_window_text_color_rgb, 0x0D0E0Fu);
				EXPECT_EQ(env_t::bottom_window_text_color_rgb, 0x101112u);
				EXPECT_EQ(env_t::bottom_window_darkness, 40);
				EXPECT_STREQ(env_t::fontname.c_str(), "font/big.bdf");
				EXPECT_EQ(env_t::fontsize, 14);
				EXPECT_EQ(env_t::show_money_message, 2);
			} },
	};

	for(const old_file_case_t &c : cases) {
		SCOPED_TRACE(c.name);
		env_t::init();
		reset_members_init_keeps();
		// A known text shows whether the file replaced the nickname or, as with 0.102.2, does not
		// reach it.
		env_t::nickname = "before";
		xml_fixture_t x;
		c.write(x);
		ASSERT_TRUE(tmp.write("settings.xml", x.file(c.version)));

		loadsave_t file;
		ASSERT_TRUE(file.rd_open(tmp.file("settings.xml").c_str())) << file.get_error();
		env_t::rdwr(&file);
		// A short read would mean that the reader asked for more than this version holds, even if
		// every checked value were right.
		EXPECT_FALSE(file.had_short_read());
		EXPECT_EQ(file.close(), nullptr);
		c.check();
	}
}


// The saved members, each a different value from its default. The list of
// what the file holds, written once here apart from the record's code.
#define ENV_SAVED_SCALARS(X) \
	X(scroll_multi) X(night_shift) X(daynight_level) X(water_animation) X(show_month) \
	X(use_transparency_station_coverage) X(station_coverage_show) X(show_names) \
	X(hide_with_transparency) X(hide_buildings) X(hide_trees) X(show_tooltips) \
	X(tooltip_color_rgb) X(tooltip_textcolor_rgb) X(autosave) X(fps) X(max_acceleration) \
	X(road_user_info) X(tree_info) X(ground_info) X(townhall_info) X(single_info) \
	X(default_sortmode) X(default_mapmode) X(window_buttons_right) X(window_frame_active) \
	X(intercity_road_length) X(ground_object_probability) X(moving_object_probability) \
	X(global_volume) X(midi_volume) X(mute_sound) X(mute_midi) X(shuffle_midi) \
	X(show_vehicle_states) X(left_to_right_graphs) X(tooltip_delay) X(tooltip_duration) \
	X(window_snap_distance) X(hide_under_cursor) X(cursor_hide_range) X(visualize_schedule) \
	X(draw_earth_border) X(draw_outside_tile) X(second_open_closes_win) \
	X(remember_window_positions) X(show_delete_buttons) X(new_height_map_conversion) \
	X(background_color_rgb) X(default_window_title_color_rgb) X(front_window_text_color_rgb) \
	X(bottom_window_text_color_rgb) X(bottom_window_darkness) X(fontsize) X(show_money_message)

// The step makes the change differ from member to member, so numbers with the same default end up
// apart and a swap in the record shows: the two volumes start at 127 and get 30 and 31 added. A
// bool can only flip.
template<class T> void change(T &v, int step)
{
	if constexpr(std::is_same_v<T, bool>) {
		v = !v;
	}
	else {
		v = (T)(v + 1 + step);
	}
}


// A snapshot of the saved scalars. Its fields come from the same macro that changes and compares
// them, so a member added to the list takes part in all steps at once.
struct saved_values_t
{
#define DECLARE(m) std::remove_cvref_t<decltype(env_t::m)> m;
	ENV_SAVED_SCALARS(DECLARE)
#undef DECLARE
	sint32 message_flags[4];

	static saved_values_t current()
	{
		// TAKE assigns one member at a time, which an array does not allow, so message_flags is
		// copied separately.
		saved_values_t s;
#define TAKE(m) s.m = env_t::m;
		ENV_SAVED_SCALARS(TAKE)
#undef TAKE
		memcpy(s.message_flags, env_t::message_flags, sizeof(s.message_flags));
		return s;
	}
};


// What this program writes, it reads back unchanged; members that are not
// saved keep the values of the reading program, and the administrator
// password never reaches the file.
TEST_F(EnvTest, CurrentSettingsFileRoundTrips)
{
	const int modes[] = { loadsave_t::xml, loadsave_t::binary };
	for(int mode : modes) {
		SCOPED_TRACE(mode);
		env_t::init();
		reset_members_init_keeps();
		int step = 0;
#define CHANGE(m) change(env_t::m, step++);
		// The step is 40 at cursor_hide_range, which adds 41 and takes it past the 10 that reading
		// allows. It has to be set again below, or the comparison would fail.
		ENV_SAVED_SCALARS(CHANGE)
#undef CHANGE
		// Changed within the range a file may hold.
		env_t::cursor_hide_range = 9;
		// The largest positive value and a word with all bits set must survive the decimal text of
		// XML as well as the binary form.
		env_t::message_flags[0] = 0x7fffffff;
		env_t::message_flags[1] = -1;
		env_t::message_flags[2] = 0x20;
		env_t::message_flags[3] = 0x400;
		env_t::fontname = "font/other.fnt";
		env_t::default_theme = "themes/x.tab";
		env_t::nickname = "Ann";
		env_t::language_iso = "fr";
		env_t::server_admin_pw = "adm1n-Secret";
		// Not part of the file: after reading, the member must be back at 4, not at this 9.
		env_t::num_threads = 9;
		const saved_values_t written = saved_values_t::current();

		const std::string path = tmp.file("settings.xml");
		save_and_read_settings(path, mode);

		const saved_values_t got = saved_values_t::current();
#define COMPARE(m) EXPECT_EQ(got.m, written.m) << #m;
		ENV_SAVED_SCALARS(COMPARE)
#undef COMPARE
		for(int i = 0; i < 4; i++) {
			EXPECT_EQ(got.message_flags[i], written.message_flags[i]) << i;
		}
		EXPECT_STREQ(env_t::fontname.c_str(), "font/other.fnt");
		EXPECT_STREQ(env_t::default_theme.c_str(), "themes/x.tab");
		EXPECT_STREQ(env_t::nickname.c_str(), "Ann");
		EXPECT_STREQ(env_t::language_iso, "fr");
		EXPECT_EQ(env_t::num_threads, 4);
		EXPECT_STREQ(env_t::server_admin_pw.c_str(), "");
		// The whole file is searched, not one element, so the password must not turn up anywhere
		// in it.
		EXPECT_EQ(temp_dir_t::read(path).find("adm1n-Secret"), std::string::npos);
	}
}


// A hide range beyond what the display settings offer, which the view would
// walk around the cursor at every move, is read as the largest they offer.
TEST_F(EnvTest, HideRangeBeyondTheSettingsIsReadAsTheLargest)
{
	// 10 passes as it is, 11 is the first value to be cut, and 65535 is the largest a uint16 can
	// hold.
	const struct { uint16 stored, read; } cases[] = {
		{ 0, 0 }, { 10, 10 }, { 11, 10 }, { 5000, 10 }, { 65535, 10 },
	};
	const std::string path = tmp.file("settings.xml");
	for(const int mode : { (int)loadsave_t::xml, (int)loadsave_t::binary }) {
		for(const auto &c : cases) {
			SCOPED_TRACE(std::to_string(mode) + ": " + std::to_string(c.stored));
			env_t::cursor_hide_range = c.stored;
			env_t::hide_under_cursor = true;
			env_t::visualize_schedule = false;
			save_and_read_settings(path, mode);
			EXPECT_EQ(env_t::cursor_hide_range, c.read);
			// What follows in the file is read as written.
			EXPECT_TRUE(env_t::hide_under_cursor);
			EXPECT_FALSE(env_t::visualize_schedule);
		}
	}
}


// A settings file whose map mode number names no bit of the field gives no
// mode rather than a shift beyond the field.
TEST_F(EnvTest, OldMapModeNumberBeyondTheBits)
{
	// 30 is the last number that becomes a bit. A shift by 31 would reach the sign bit of a 32-bit
	// int, and shifts by 127 or -5 are undefined in C++, so these numbers must give 0.
	for(int number : { 30, 31, 127, -5 }) {
		SCOPED_TRACE(number);
		xml_fixture_t x;
		const sint32 flags[4] = { 0, 0, 0, 0 };
		common_head(x, false, flags);
		x.i8(100).i8(-16);
		common_middle(x);
		x.i8(number);
		common_tail(x, true, false);
		x.i8(0).b(true).i32(300).i32(4000).i8(1).i8(2).i8(3).i8(4).b(false).i16(12);
		ASSERT_TRUE(tmp.write("settings.xml", x.file("0.111.0")));
		loadsave_t file;
		ASSERT_TRUE(file.rd_open(tmp.file("settings.xml").c_str()));
		env_t::rdwr(&file);
		file.close();
		EXPECT_EQ(env_t::default_mapmode, number == 30 ? 1 << 30 : 0);
	}
}



// "settings.xml" as the program writes it at exit and reads it at start: the
// user environment, then the default game settings, in one XML stream.
TEST_F(EnvTest, SettingsFileHoldsEnvironmentThenDefaultSettings)
{
	// default_settings is static as well, and the test changes its year and colours, so the old
	// values are kept to be put back at the end.
	const settings_t saved_defaults = env_t::default_settings;
	const std::string path = tmp.file("settings.xml");
	env_t::nickname = "Ann";
	env_t::server_admin_pw = "adm1n-Secret";
	env_t::default_settings.set_starting_year(1875);
	env_t::default_settings.set_default_player_color(2, 5, 9);
	{
		loadsave_t out;
		// The slash at the end of the pak name does not reach the file, as the search for the pak
		// attribute below shows.
		ASSERT_TRUE(out.wr_open(path.c_str(), loadsave_t::xml, "settings only/", env_t::savegame_version_str));
		env_t::rdwr(&out);
		// Both records share one stream and are found by their position alone, so the reading part
		// has to take them in this same order.
		ASSERT_EQ(env_t::default_settings.rdwr(&out), nullptr);
		ASSERT_EQ(out.close(), nullptr);
	}
	const std::string text = temp_dir_t::read(path);
	EXPECT_LT(text.find("<umgebung_t>"), text.find("<einstellungen_t>"));
	EXPECT_NE(text.find("pak=\"settings only\""), std::string::npos);
	EXPECT_EQ(text.find("adm1n-Secret"), std::string::npos);

	// Both objects are blanked first, so that the values found afterwards can only come from the
	// file.
	env_t::nickname = "";
	env_t::default_settings = settings_t();
	loadsave_t in;
	ASSERT_TRUE(in.rd_open(path.c_str()));
	EXPECT_TRUE(in.is_xml());
	EXPECT_EQ(in.get_version(), KEL_SAVEGAME_VER_NR);
	EXPECT_EQ(in.get_branch_version(), KEL_SAVEGAME_BRANCH);
	env_t::rdwr(&in);
	EXPECT_EQ(env_t::default_settings.rdwr(&in), nullptr);
	EXPECT_EQ(in.close(), nullptr);
	EXPECT_STREQ(env_t::nickname.c_str(), "Ann");
	EXPECT_EQ(env_t::default_settings.get_starting_year(), 1875);
	uint8 c1, c2;
	env_t::default_settings.get_default_player_color(2, c1, c2);
	EXPECT_EQ(c1, 5);
	EXPECT_EQ(c2, 9);
	env_t::default_settings = saved_defaults;
}

TEST_F(EnvTest, InitSetsListenAddressesOnceAndDerivesColours)
{
	env_t::listen.clear();
	env_t::listen.append("10.0.0.1");
	env_t::listen.append("0.0.0.0");
	env_t::tooltip_color_rgb = 0;
	env_t::init();
	// Just one entry is added to the two set above: an address already listed is not repeated, and
	// earlier entries stay in front. The second init must find nothing left to add.
	ASSERT_EQ(env_t::listen.get_count(), 3u);
	EXPECT_STREQ(env_t::listen[0].c_str(), "10.0.0.1");
	EXPECT_STREQ(env_t::listen[1].c_str(), "0.0.0.0");
	EXPECT_STREQ(env_t::listen[2].c_str(), "::");
	env_t::init();
	EXPECT_EQ(env_t::listen.get_count(), 3u);

	// init replaces the 0 set above, and the display colour is made from the three bytes 0x39,
	// 0x64 and 0xD0 of this value.
	EXPECT_EQ(env_t::tooltip_color_rgb, 0x3964D0u);
	EXPECT_EQ(env_t::tooltip_color, get_system_color(0x39, 0x64, 0xD0));
	EXPECT_EQ(env_t::background_color, get_system_color(0x40, 0x40, 0x40));
	// Lets init fill an empty list, because the entries set here would otherwise stay in the
	// static list for later tests.
	env_t::listen.clear();
	env_t::init();
}

} // namespace

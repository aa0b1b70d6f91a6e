/*
 * Checks tool creation from numeric ids, and the parameter checks, position checks, tooltips and
 * error windows that tools share. An id carries its family in the high bits (0x1000 general,
 * 0x2000 simple, 0x4000 dialog) and the tool's number in the low ones, and create_tool turns it
 * into an object the caller owns. Much of what is touched is static and shared by the whole test
 * program: the menu registries, the underground view, the tooltip buffer, the current language and
 * the program folder. Guard objects, fixtures and closing calls therefore put such state back, and
 * tooltips are copied into a std::string where their text is compared as a whole.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "keltool.h"
#include "kelmesg.h"
#include "kelplan.h"
#include "bauer/wegbauer.h"
#include "boden/tunnelboden.h"
#include "dataobj/environment.h"
#include "dataobj/translator.h"
#include "support/fake_window_services.h"
#include "support/log_capture.h"
#include "support/tempdir.h"
#include "support/view_look.h"
#include "support/test_world.h"
#include "support/way_desc_double.h"
#include "utils/kelstring.h"

namespace {

// Puts the underground view back after a test.
class underground_view_t
{
public:
	// The values are read at construction, so the guard must exist before anything changes the
	// view.
	underground_view_t() : mode(grund_t::underground_mode), level(grund_t::underground_level) {}
	~underground_view_t()
	{
		grund_t::underground_mode = mode;
		grund_t::underground_level = level;
	}
	// May be called repeatedly: the destructor goes back to the values found at construction, not
	// to those before the last call.
	void set(uint8 m, sint8 l)
	{
		grund_t::underground_mode = m;
		grund_t::underground_level = l;
	}

private:
	uint8 mode;
	sint8 level;
};


// Takes whole units, while the tooltip functions take hundredths: a price of -12345 is expected as
// money(123.45). Formatting through money_to_string keeps the expectations free of hard-coded
// separators.
std::string money(double amount)
{
	char text[NUMBER_TEXT_SIZE];
	money_to_string(text, amount);
	return text;
}

}


// A refused id can log two messages, one from its family and one from create_tool, so some ids are
// listed twice. For 0x1029 the family names the number within it, 41, and the general message the
// whole id, 4137.
TEST(ToolCreation, IdsGiveTheirToolOrNullWithTheLoggedReason)
{
	const struct {
		int id;
		int expected_id;   // -1: no tool
		// Read only when expected_id is negative, so it may be null for ids that yield a tool.
		const char *logged;
	} cases[] = {
		{ 0x1000, 0x1000, nullptr },
		{ 0x100E, 0x100E, nullptr },
		{ 0x1028, 0x1028, nullptr },
		// General 34 yields the underground view of the simple tools.
		{ 0x1022, 0x200F, nullptr },
		{ 0x2000, 0x2000, nullptr },
		{ 0x2026, 0x2026, nullptr },
		{ 0x4000, 0x4000, nullptr },
		{ 0x401F, 0x401F, nullptr },
		{ 0x201B, -1, "deprecated tool [27] requested" },
		{ 0x201B, -1, "cannot satisfy request for tool with id 8219!" },
		{ 0x0005, -1, "cannot satisfy request for tool with id 5!" },
		{ 0x1029, -1, "cannot satisfy request for general_tool[41]!" },
		{ 0x1029, -1, "cannot satisfy request for tool with id 4137!" },
		{ 0x2027, -1, "cannot satisfy request for simple_tool[39]!" },
		{ 0x4020, -1, "cannot satisfy request for dialog_tool[32]!" },
	};
	for(const auto &c : cases) {
		// A fresh capture for each case keeps a message of an earlier id from satisfying a later
		// one.
		log_capture_t log;
		std::unique_ptr<tool_t> tool(create_tool(c.id));
		if(c.expected_id < 0) {
			EXPECT_EQ(tool, nullptr) << std::hex << c.id;
			EXPECT_TRUE(log.contains(c.logged)) << std::hex << c.id << "\n" << log.text();
		}
		else {
			ASSERT_NE(tool, nullptr) << std::hex << c.id;
			EXPECT_EQ(tool->get_id(), c.expected_id) << std::hex << c.id;
		}
	}
}


TEST(ToolCreation, EveryNumberOfEachFamilyCarriesItsOwnId)
{
	// Choosing a simple tool switches the view toggles of this program;
	// the suites after this one expect them as they were.
	struct toggles_kept_t
	{
		// The initialisers take the snapshot when kept is constructed, before the first tool is
		// chosen. As the restoring happens in the destructor, it also runs when a failed ASSERT
		// leaves the test early.
		const look_t look = look_t::save();
		const bool hide_under_cursor = env_t::hide_under_cursor;
		const sint8 money_messages = env_t::show_money_message;
		// Needs no line in the destructor below: as a member it is destroyed after that body and
		// restores itself.
		underground_view_t view;
		~toggles_kept_t()
		{
			look.restore();
			env_t::hide_under_cursor = hide_under_cursor;
			env_t::show_money_message = money_messages;
		}
	} kept;
	for(int nr = 0; nr < GENERAL_TOOL_COUNT; nr++) {
		std::unique_ptr<tool_t> tool(create_general_tool(nr));
		ASSERT_NE(tool, nullptr) << nr;
		// Number 34 is the one general slot whose tool has an id of another family, so the rule
		// 0x1000 | nr does not hold for it.
		EXPECT_EQ(tool->get_id(), nr == TOOL_SLICED_AND_UNDERGROUND_VIEW ? 0x200F : (0x1000 | nr)) << nr;
		// The world refuses to select a tool whose choice would change the
		// shared game.
		if(tool->init(nullptr)) {
			EXPECT_TRUE(tool->is_init_network_save()) << nr;
		}
	}
	for(int nr = 0; nr < SIMPLE_TOOL_COUNT; nr++) {
		log_capture_t log;
		std::unique_ptr<tool_t> tool(create_simple_tool(nr));
		// The withdrawn number keeps its place in the count, so the loop has to step over it
		// instead of expecting a tool.
		if(nr == TOOL_WITHDRAWN_27) {
			EXPECT_EQ(tool, nullptr);
			continue;
		}
		ASSERT_NE(tool, nullptr) << nr;
		EXPECT_EQ(tool->get_id(), 0x2000 | nr) << nr;
		// Simple tools act once when chosen and are never selected.
		EXPECT_FALSE(tool->init(nullptr)) << nr;
	}
	for(int nr = 0; nr < DIALOG_TOOL_COUNT; nr++) {
		std::unique_ptr<tool_t> tool(create_dialog_tool(nr));
		ASSERT_NE(tool, nullptr) << nr;
		EXPECT_EQ(tool->get_id(), 0x4000 | nr) << nr;
		EXPECT_FALSE(tool->init(nullptr)) << nr;
	}
	// The nearest numbers outside the valid range on either side; both must give null and not
	// reach past the table.
	for(int nr : { -1, (int)GENERAL_TOOL_COUNT }) {
		log_capture_t log;
		EXPECT_EQ(create_general_tool(nr), nullptr);
	}
}


TEST(ToolCreation, TheMenuRegistriesHoldEveryNumberedTool)
{
	log_capture_t log;
	// Fills the static registries. Their sizes equal the family counts, so valid indices are 0 to
	// 40, 0 to 38 and 0 to 31.
	tool_t::init_menu();
	ASSERT_EQ(tool_t::general_tool.get_count(), 41u);
	ASSERT_EQ(tool_t::simple_tool.get_count(), 39u);
	ASSERT_EQ(tool_t::dialog_tool.get_count(), 32u);
	// The withdrawn tool leaves a null entry, which keeps index and tool number equal for those
	// behind it. Code walking this registry must expect the null.
	EXPECT_EQ(tool_t::simple_tool[27], nullptr);
	EXPECT_EQ(tool_t::general_tool[14]->get_id(), 0x100E);
	EXPECT_EQ(tool_t::dialog_tool[31]->get_id(), 0x401F);
	ASSERT_NE(tool_t::dummy, nullptr);
	EXPECT_EQ(tool_t::dummy->get_id(), 0xFFFF);
	EXPECT_FALSE(tool_t::dummy->init(nullptr));
	EXPECT_TRUE(tool_t::dummy->is_init_network_save() && tool_t::dummy->is_work_network_save());

	// The registries outlive the test, so they are emptied here, which also shows that exit_menu
	// leaves no entries behind.
	tool_t::exit_menu();
	EXPECT_TRUE(tool_t::general_tool.empty());
	EXPECT_TRUE(tool_t::simple_tool.empty());
	EXPECT_TRUE(tool_t::dialog_tool.empty());
}


// The parameter texts a network peer may send: well-formed UTF-8 without
// control characters; names on one line and of a bounded length, other
// texts (schedules, news) as long as a packet carries.
TEST(ToolParameters, PeersSendPlainTextAndNamesOfOneBoundedLine)
{
	const std::string longest_name(tool_t::MAX_NAME_BYTES, 'n');
	// The limit applies to the name and not to the whole parameter: with its four-byte prefix this
	// text is MAX_NAME_BYTES + 4 long and still has to pass.
	const std::string rename_longest = "l12," + longest_name;
	// The 40 extra bytes exceed the limit with or without the prefix, so the same text also serves
	// as the overlong label, where no prefix is expected.
	const std::string rename_too_long = "l12," + longest_name + std::string(40, 'n');
	const std::string long_news = "1," + std::string(6000, 'x');
	struct case_t { const char *what; uint16 tool; const char *param; bool valid; };
	// The malformed cases differ in kind. C2 85 is well-formed UTF-8 but encodes a control
	// character, so testing single bytes below 0x20 would miss it. E2 82 lacks its third byte, C0
	// AF spends two bytes on a character that fits in one, and ED A0 80 encodes a surrogate, which
	// UTF-8 forbids.
	const case_t cases[] = {
		{ "no parameter", SIMPLE_TOOL | TOOL_RENAME, nullptr, true },
		{ "a convoy's new name", SIMPLE_TOOL | TOOL_RENAME, "c3,Express \xC3\xA4\xE2\x82\xAC", true },
		{ "the longest name", SIMPLE_TOOL | TOOL_RENAME, rename_longest.c_str(), true },
		{ "a name beyond the limit", SIMPLE_TOOL | TOOL_RENAME, rename_too_long.c_str(), false },
		{ "a name over two lines", SIMPLE_TOOL | TOOL_RENAME, "h2,Upper\nLower", false },
		{ "a name with an escape", SIMPLE_TOOL | TOOL_RENAME, "p0,\x1B[31mRed", false },
		{ "a name with a C1 control", SIMPLE_TOOL | TOOL_RENAME, "t0,Town\xC2\x85", false },
		{ "a cut character", SIMPLE_TOOL | TOOL_RENAME, "l1,Line \xE2\x82", false },
		{ "an overlong slash", SIMPLE_TOOL | TOOL_RENAME, "l1,\xC0\xAF", false },
		{ "a surrogate", SIMPLE_TOOL | TOOL_RENAME, "l1,\xED\xA0\x80", false },
		{ "a label's text", GENERAL_TOOL | TOOL_MARKER, "Harbour", true },
		{ "a label over two lines", GENERAL_TOOL | TOOL_MARKER, "Har\nbour", false },
		{ "a label beyond the limit", GENERAL_TOOL | TOOL_MARKER, rename_too_long.c_str(), false },
		{ "news over two lines", SIMPLE_TOOL | TOOL_ADD_MESSAGE, "1,first\nsecond", true },
		{ "long news", SIMPLE_TOOL | TOOL_ADD_MESSAGE, long_news.c_str(), true },
		{ "news with a tab", SIMPLE_TOOL | TOOL_ADD_MESSAGE, "1,a\tb", false },
		{ "news with a stray byte", SIMPLE_TOOL | TOOL_ADD_MESSAGE, "1,caf\xE9", false },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		std::unique_ptr<tool_t> tool(create_tool(c.tool));
		ASSERT_TRUE(tool);
		// Only the pointer is assigned; the strings it may point into are declared before the
		// table and outlive each tool.
		tool->default_param = c.param;
		EXPECT_EQ(tool->is_default_param_valid(), c.valid);
	}
}

TEST(ToolCreation, TheErrorMessageToolShowsItsParameter)
{
	std::unique_ptr<tool_t> tool(create_tool(GENERAL_TOOL | TOOL_ERROR_MESSAGE));
	// With no parameter set the result is an empty text and not null, since null from work stands
	// for success.
	EXPECT_STREQ(tool->work(nullptr, koord3d(1, 1, 0)), "");
	tool->default_param = "Not here";
	EXPECT_STREQ(tool->work(nullptr, koord3d(1, 1, 0)), "Not here");
	EXPECT_TRUE(tool->is_init_network_save());
	EXPECT_FALSE(tool->is_work_network_save());
}


TEST(ToolDescriptors, BuilderToolsAreFoundByIdAndNameAndLendTheirFields)
{
	// The lookup below returns the address of this very object, so the registry refers to it and
	// does not copy it. Being static, it stays valid after the test ends. Its dates count months,
	// year times 12.
	static way_desc_double_t road("keltool-test-road", 1930 * 12, 1960 * 12);
	ASSERT_TRUE(way_builder_t::register_desc(&road));
	std::unique_ptr<tool_t> builder(create_tool(GENERAL_TOOL | TOOL_BUILD_WAY));
	builder->icon = 77;
	builder->cursor = 78;
	builder->default_param = "keltool-test-road";
	builder->hotkey = 'r';
	// Links the way to its button; the lookup by id and name reaches the tool through this
	// pointer.
	road.set_builder(builder.get());

	const obj_desc_timelined_t *desc = nullptr;
	tool_t *found = nullptr;
	general_tool_get_desc_builder(GENERAL_TOOL | TOOL_BUILD_WAY, "keltool-test-road", desc, found);
	EXPECT_EQ(desc, &road);
	EXPECT_EQ(found, builder.get());

	// Nothing found leaves both outputs as they were.
	const obj_desc_timelined_t *kept = &road;
	// Both outputs start with real values, so a lookup that wrote null on a miss would be noticed.
	// The four calls miss by an unknown name, another tool number, another family and a null name.
	tool_t *kept_tool = builder.get();
	general_tool_get_desc_builder(GENERAL_TOOL | TOOL_BUILD_WAY, "keltool-test-no-road", kept, kept_tool);
	general_tool_get_desc_builder(GENERAL_TOOL | TOOL_BUILD_BRIDGE, "keltool-test-road", kept, kept_tool);
	general_tool_get_desc_builder(SIMPLE_TOOL | TOOL_BUILD_WAY, "keltool-test-road", kept, kept_tool);
	general_tool_get_desc_builder(GENERAL_TOOL | TOOL_BUILD_WAY, nullptr, kept, kept_tool);
	EXPECT_EQ(kept, &road);
	EXPECT_EQ(kept_tool, builder.get());

	std::unique_ptr<tool_t> copy(create_tool(GENERAL_TOOL | TOOL_BUILD_WAY));
	// Finds the builder by the new tool's id and the given name, then takes icon, cursor,
	// parameter and hotkey from it.
	set_defaults_general_tool(copy.get(), "keltool-test-road");
	EXPECT_EQ(copy->icon, 77u);
	EXPECT_EQ(copy->cursor, 78u);
	EXPECT_STREQ(copy->default_param, "keltool-test-road");
	EXPECT_EQ(copy->hotkey, 'r');
	// A null tool must be tolerated; returning at all is the whole check.
	set_defaults_general_tool(nullptr, "keltool-test-road");

	// Month 0 is the timeline switched off: even a retired way is available.
	const struct { uint64 month; bool available; } months[] = {
		{ 0, true }, { 1930 * 12 - 1, false }, { 1930 * 12, true }, { 1960 * 12, false }, { 2000 * 12, false },
	};
	// The start month is included and the end month is not: 1930 * 12 = 23160 is available but
	// 23159 is not, and 1960 * 12 = 23520 is already too late.
	for(const auto &m : months) {
		EXPECT_EQ(check_tool_availability(builder.get(), m.month), m.available) << m.month;
	}
	// A null tool and the query tool are available even in month 23520, when the road is retired.
	EXPECT_TRUE(check_tool_availability(nullptr, 1960 * 12));
	std::unique_ptr<tool_t> query(create_tool(GENERAL_TOOL | TOOL_QUERY));
	EXPECT_TRUE(check_tool_availability(query.get(), 1960 * 12));
	// The static road outlives the builder, which is deleted at the end of this scope, so the link
	// is cut first to avoid a dangling pointer.
	road.set_builder(nullptr);
}


TEST(ToolPositions, VisibilityFollowsTheUndergroundView)
{
	underground_view_t view;
	test_world_t w(6, 6);
	w.set_land(koord(1, 1), 5);
	// A tunnel floor below the surface and a tunnel mouth on the surface.
	w.add_ground(new tunnelboden_t(koord3d(2, 2, -3), slope_t::flat));
	w.add_ground(new tunnelboden_t(koord3d(3, 3, -2), slope_t::north));
	// Unlike the two floors above, this one replaces the tile's surface ground, which makes it a
	// mouth.
	w.square(koord(4, 4))->kartenboden_setzen(new tunnelboden_t(koord3d(4, 4, 1), slope_t::flat));
	std::unique_ptr<tool_t> tool(create_tool(GENERAL_TOOL | TOOL_CHANGE_CITY_SIZE));

	const koord3d surface(1, 1, 5), floor(2, 2, -3), sloped(3, 3, -2), mouth(4, 4, 1);
	const struct {
		uint8 mode;
		sint8 level;
		koord3d pos;
		bool visible;
	} cases[] = {
		{ grund_t::ugm_none, 0, surface, true },
		{ grund_t::ugm_none, 0, floor, false },
		{ grund_t::ugm_none, 0, mouth, true },
		{ grund_t::ugm_all, 0, surface, false },
		{ grund_t::ugm_all, 0, floor, true },
		{ grund_t::ugm_all, 0, mouth, true },
		{ grund_t::ugm_level, 3, surface, false },
		{ grund_t::ugm_level, 5, surface, true },
		{ grund_t::ugm_level, 6, surface, true },
		{ grund_t::ugm_level, -3, floor, true },
		{ grund_t::ugm_level, -2, floor, false },
		// A sloped tunnel floor is also seen at its highest corner.
		{ grund_t::ugm_level, -2, sloped, true },
		{ grund_t::ugm_level, -1, sloped, true },
		{ grund_t::ugm_level, 0, sloped, false },
		// A mouth is seen from its height upwards.
		{ grund_t::ugm_level, 0, mouth, false },
		{ grund_t::ugm_level, 1, mouth, true },
		{ grund_t::ugm_level, 4, mouth, true },
	};
	for(const auto &c : cases) {
		view.set(c.mode, c.level);
		// Null accepts the position. A refusal is an empty text, which stops the tool without
		// giving a reason, so the two must not be confused.
		const char *result = tool->check_pos(nullptr, c.pos);
		if(c.visible) {
			EXPECT_EQ(result, nullptr) << (int)c.mode << " " << (int)c.level << " " << c.pos.get_str();
		}
		else {
			ASSERT_NE(result, nullptr) << (int)c.mode << " " << (int)c.level << " " << c.pos.get_str();
			EXPECT_STREQ(result, "") << (int)c.mode << " " << (int)c.level << " " << c.pos.get_str();
		}
	}

	// No ground at that height, or off the map: accepted.
	view.set(grund_t::ugm_all, 0);
	// The tile exists, but its ground lies at height 5 and nothing at 2.
	EXPECT_EQ(tool->check_pos(nullptr, koord3d(1, 1, 2)), nullptr);
	EXPECT_EQ(tool->check_pos(nullptr, koord3d(-1, 0, 0)), nullptr);
	EXPECT_EQ(tool->check_pos(nullptr, koord3d(6, 0, 0)), nullptr);

	// Surface tools test the surface whatever the height asked.
	std::unique_ptr<tool_t> surface_tool(create_tool(GENERAL_TOOL | TOOL_MARKER));
	// The surface at height 5 is hidden at level 3, so the refusal for height -7 proves that the
	// surface was tested.
	view.set(grund_t::ugm_level, 3);
	EXPECT_STREQ(surface_tool->check_pos(nullptr, koord3d(1, 1, -7)), "");
	view.set(grund_t::ugm_none, 0);
	EXPECT_EQ(surface_tool->check_pos(nullptr, koord3d(1, 1, -7)), nullptr);
	EXPECT_EQ(surface_tool->check_pos(nullptr, koord3d(9, 9, 0)), nullptr);
}


TEST(ToolPositions, GridToolsReachTheLastCorner)
{
	// Six by four tiles have seven by five corners: tiles end at (5,3), corners at (6,4). The map
	// is not square, so swapped axes would show.
	test_world_t w(6, 4);
	std::unique_ptr<tool_t> grid(create_tool(GENERAL_TOOL | TOOL_RAISE_LAND));
	std::unique_ptr<tool_t> tile(create_tool(GENERAL_TOOL | TOOL_QUERY));
	ASSERT_TRUE(grid->is_grid_tool());
	const struct { koord k; bool grid_ok, tile_ok; } cases[] = {
		{ koord(0, 0), true, true },
		{ koord(5, 3), true, true },
		{ koord(6, 0), true, false },
		{ koord(0, 4), true, false },
		{ koord(6, 4), true, false },
		{ koord(7, 0), false, false },
		{ koord(-1, 0), false, false },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(grid->check_valid_pos(c.k), c.grid_ok) << c.k.x << "," << c.k.y;
		EXPECT_EQ(tile->check_valid_pos(c.k), c.tile_ok) << c.k.x << "," << c.k.y;
	}
}


TEST(ToolTooltips, PricesAreShownPositiveAfterTheTranslatedKey)
{
	EXPECT_EQ(std::string(tooltip_with_price("X", -12345)), "X, " + money(123.45));
	// Compares addresses, not text: the result is the shared buffer, which the next tooltip
	// overwrites.
	EXPECT_EQ(tooltip_with_price("X", 0), tool_t::toolstr);
	EXPECT_EQ(std::string(tooltip_with_price_length("Road", -500, 7)), "length: 7, Road: " + money(5.0));

	test_world_t w(4, 4);
	karte_t &welt = w.world();
	// Maintenance is stated for a month of 2^18 ms and shown for the world's.
	const struct { uint32 bits; const char *expected_maintenance; } months[] = {
		{ 18, "12.00" }, { 20, "48.00" }, { 16, "3.00" },
	};
	// The 1200 passed below is 12.00 for 2^18 ms. At 20 bits the month is four times as long,
	// giving 48.00; at 16 bits it is a quarter, giving 3.00.
	for(const auto &m : months) {
		welt.get_settings().set_bits_per_month((sint16)m.bits);
		// The month length is set before the clock is reset, and the ASSERT confirms that the
		// world now uses it.
		welt.reset_clock();
		ASSERT_EQ(welt.ticks_per_world_month_bits(), m.bits);
		const std::string text = tooltip_with_price_maintenance(&welt, "Depot", -2000, 1200);
		// Searching backwards from position 0 can match only at the start, so this is a prefix
		// test.
		EXPECT_EQ(text.rfind("Depot, " + money(20.0) + " (", 0), 0u) << text;
		EXPECT_NE(text.find(m.expected_maintenance), std::string::npos) << text;
		EXPECT_EQ(text.back(), ')');
	}
}


TEST(ToolTooltips, LongTextsAreCutToTheSharedBufferAtACharacterBoundary)
{
	// 2 bytes per character: the cut must not split one.
	std::string key;
	for(int i = 0; i < 700; i++) {
		key += "\xC3\xA4";
	}
	const char *text = tooltip_with_price(key.c_str(), -100);
	EXPECT_EQ(text, tool_t::toolstr);
	const size_t n = strlen(text);
	EXPECT_LT(n, tool_t::TOOLSTR_SIZE);
	// Only even lengths end between characters, so the cut may give up one byte more than the
	// terminator needs, but no further.
	EXPECT_GE(n, tool_t::TOOLSTR_SIZE - 2);
	EXPECT_EQ(n % 2, 0u);
	// The text is a pure prefix of the key: the price behind it is lost completely.
	EXPECT_EQ(key.compare(0, n, text), 0);

	// A format with arguments and a huge argument.
	const std::string arg(5000, 'a');
	text = tool_t::tooltip_printf("Remove wayobj %s", arg.c_str());
	// With one-byte characters no boundary gets in the way, so the buffer is filled up to its
	// terminator.
	EXPECT_EQ(strlen(text), tool_t::TOOLSTR_SIZE - 1);
	EXPECT_EQ(std::string(text, 14), "Remove wayobj ");
}


// Loads an empty English and a German with the given pairs from a temporary
// program folder and makes German current; English is current again
// afterwards, with the folders and the working directory put back.
class ToolTooltipsTranslated : public testing::Test
{
protected:
	temp_dir_t program;
	char old_cwd[PATH_MAX];
	char old_program_dir[sizeof(env_t::program_dir)];

	void load_german(const std::string &pairs)
	{
		// The working directory and program folder are saved before loading, because TearDown
		// needs the old values.
		ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
		memcpy(old_program_dir, env_t::program_dir, sizeof(old_program_dir));
		snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", program.path().c_str());
		std::filesystem::create_directories(program.file("text"));
		// The literals are split after the escape because the E of English and the D of Deutsch
		// are hex digits and would be read as part of it.
		ASSERT_TRUE(program.write("text/en.tab", "\xC2\xA7" "English\n"));
		ASSERT_TRUE(program.write("text/de.tab", "\xC2\xA7" "Deutsch\n" + pairs));
		testing::internal::CaptureStderr();
		ASSERT_TRUE(translator::load("pak/"));
		translator::set_language("de");
		testing::internal::GetCapturedStderr();
		loaded = true;
	}

	void TearDown() override
	{
		// A test that never loaded a language has nothing in the two saved buffers, so they must
		// not be used then.
		if(loaded) {
			testing::internal::CaptureStderr();
			translator::set_language("en");
			testing::internal::GetCapturedStderr();
			EXPECT_EQ(chdir(old_cwd), 0);
			memcpy(env_t::program_dir, old_program_dir, sizeof(old_program_dir));
		}
	}

private:
	bool loaded = false;
};


TEST_F(ToolTooltipsTranslated, TranslatedFormatsAreUsedWithTheirArguments)
{
	// The pairs alternate, a line with the key and a line with its translation.
	load_german(
		"length: %d\nL\xC3\xA4nge: %d\n"
		"Road\nStra\xC3\x9F" "e\n"
		"%s at %i\nbei %2$i: %1$s\n"
		// Other argument types than the key's: the loader drops the pair.
		"Remove wayobj %s\nEntferne %i\n");
	EXPECT_EQ(std::string(tooltip_with_price_length("Road", -500, 7)), "L\xC3\xA4nge: 7, Stra\xC3\x9F" "e: " + money(5.0));
	// The German format names its arguments by position and prints the second first, so the
	// caller's order stays that of the English key.
	EXPECT_EQ(std::string(tool_t::tooltip_printf("%s at %i", "Tram", 3)), "bei 3: Tram");
	// With the mismatched pair dropped, the key itself serves as the format; the German one would
	// have read a string pointer as an integer.
	EXPECT_EQ(std::string(tool_t::tooltip_printf("Remove wayobj %s", "Oberleitung")), "Remove wayobj Oberleitung");
	EXPECT_EQ(std::string(tooltip_with_price("Road", -100)), "Stra\xC3\x9F" "e, " + money(1.0));
}


TEST(ToolErrors, ErrorWindowsAreTimedAndFindTheirPosition)
{
	// These are static because the hook below captures nothing and can still reach them.
	static std::string shown;
	static koord where;
	static bool timed;
	static int calls;
	// Statics keep their values if the test is repeated in one process, so the count starts over
	// here.
	calls = 0;
	fake_window_services_t windows;
	windows.on_show_news_window = [](const char *text, koord pos, image_id, uint32, bool t) {
		shown = text;
		where = pos;
		timed = t;
		calls++;
	};
	test_world_t w(8, 8);

	// No position is passed: it is read out of the text, here "(3,4)", which lies on the 8 by 8
	// map.
	open_error_msg_win("Blocked at (3,4)");
	EXPECT_EQ(calls, 1);
	EXPECT_TRUE(timed);
	EXPECT_EQ(shown, "Blocked at (3,4)");
	EXPECT_EQ(where, koord(3, 4));

	open_error_msg_win("Out of funds");
	EXPECT_EQ(where, koord::invalid);

	// A text longer than a message is cut, never overrun.
	const std::string longer(1000, 'x');
	open_error_msg_win(longer.c_str());
	// One byte of the message field is left for the terminator. The node inside sizeof is never
	// constructed.
	EXPECT_EQ(shown.size(), sizeof(message_t::node().msg) - 1);
	EXPECT_EQ(calls, 3);

}


TEST(ToolCreation, ScriptNamesNameToolsThatExist)
{
	int count = 0;
	// The table has no stored length; an entry with a null name ends it.
	for(const tool_script_name_t *n = tool_t::script_names; n->name; n++, count++) {
		std::unique_ptr<tool_t> tool(create_tool(n->id));
		ASSERT_NE(tool, nullptr) << n->name;
		EXPECT_EQ(tool->get_id(), n->id) << n->name;
		// Comparing with the earlier entries only covers each pair once. Both names and ids must
		// be unique, so that either one identifies a single entry.
		for(const tool_script_name_t *m = tool_t::script_names; m != n; m++) {
			EXPECT_STRNE(m->name, n->name);
			EXPECT_NE(m->id, n->id) << n->name;
		}
	}
	// Every general tool but 0, 12, 13, 34, 37 and 40; five simple, five dialog.
	EXPECT_EQ(count, 35 + 5 + 5);
}

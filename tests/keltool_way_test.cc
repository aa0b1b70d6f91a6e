// The way-building tools on a flat 8 x 8 map: choosing the way type,
// where a way may start and end, the preview while dragging, the custom
// data of network commands, and the building itself.

#include "keltool_way.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boden/brueckenboden.h"
#include "boden/monorailboden.h"
#include "boden/wege/strasse.h"
#include "boden/wege/way_fixture.h"
#include "boden/tunnelboden.h"
#include "dataobj/environment.h"
#include "kelplan.h"
#include "kelworld.h"
#include "network/memory_rw.h"
#include "obj/zeiger.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/fake_window_services.h"
#include "support/window_clicks.h"
#include "gui/overtaking_mode.h"
#include "utils/kelrandom.h"

namespace {

// The protected steps made callable.
class probe_way_tool_t : public tool_build_way_t
{
public:
	using tool_build_way_t::is_valid_pos;
	// Tests compare this with the length of the route: a drag from x 1 to x 5 must give 5, one
	// marker on each tile.
	uint32 preview_count() const { return preview_markers.get_count(); }
};

// The hook that writes these two is a plain function, so they live outside the fixture. They
// outlast a test, which is why SetUp clears them again.
std::string last_tooltip;
bool tooltip_shown = false;

// A null text means that the tooltip is hidden. It must not reach std::string, which can't be
// built from null, so the stored text becomes empty instead.
void record_tooltip(const char *text)
{
	tooltip_shown = text != nullptr;
	last_tooltip = text ? text : "";
}

class WayTool : public way_test_t
{
protected:
	// SetUp fills these. Tests compare the pointers themselves, so a tool must end up with the
	// very object that add_type returned, not with an equal one.
	const way_desc_t *road = nullptr;
	const way_desc_t *fast_road = nullptr;
	const way_desc_t *rail = nullptr;
	const way_desc_t *monorail = nullptr;
	const way_desc_t *tram = nullptr;
	fake_window_services_t windows;

	void SetUp() override
	{
		way_test_t::SetUp();
		road = add_type("town road", road_wt, 50);
		fast_road = add_type("fast road", road_wt, 120);
		rail = add_type("plain rail", track_wt, 100);
		monorail = add_type("high monorail", monorail_wt, 150, type_elevated);
		// A tram has the waytype of rails and differs by its style alone. The tool still has to
		// report tram_wt for it, and it may use a road tile where plain rail may not.
		tram = add_type("tram rails", track_wt, 60, type_tram);
		way_builder_t::successfully_loaded();
		windows.on_show_static_tooltip = record_tooltip;
		last_tooltip.clear();
		tooltip_shown = false;
	}

	player_t *company() { return world().get_player(0); }
	// The second company is founded on the first call and reused afterwards. The check is an
	// EXPECT because ASSERT macros can't be used in a function that returns a value.
	player_t *rival()
	{
		if(!world().get_player(2)) {
			EXPECT_EQ(world().init_new_player(2, 1), nullptr);
		}
		return world().get_player(2);
	}

	// Takes the height from the ground itself, so tests name only the column. On this flat map
	// at(2, 4) is (2, 4, 0).
	koord3d at(sint16 x, sint16 y) { return ground(koord(x, y))->get_pos(); }

	// A click with modifier keys, as the world hands it to the tool.
	const char *click(tool_t &tool, player_t *player, koord3d pos, uint8 keys = 0)
	{
		// The local bit is always added, since markers and tooltips are part of what is tested.
		// Afterwards the flags fall back to that bit alone, so that ctrl or shift can't leak into
		// the next drag or exit.
		tool.flags = (uint8)(keys | TOOL_FLAG_LOCAL);
		const char *result = tool.work(player, pos);
		tool.flags = TOOL_FLAG_LOCAL;
		return result;
	}

	void drag(tool_t &tool, player_t *player, koord3d pos)
	{
		tool.flags = TOOL_FLAG_LOCAL;
		// Button 1 stands for a held button. Tests click first, so the move finds a start and
		// previews the route from there to pos.
		tool.move(player, 1, pos);
	}

	// Looks through every ground stacked on each of the 64 squares. Decks are counted apart from
	// markers because a preview could drop its markers and still leave an empty deck behind.
	int elevated_grounds() const
	{
		int n = 0;
		for(sint16 y = 0; y < 8; y++) {
			for(sint16 x = 0; x < 8; x++) {
				const planquadrat_t *plan = w->square(koord(x, y));
				for(uint8 i = 0; i < plan->get_boden_count(); i++) {
					// The comparison counts as 1 or 0.
					n += plan->get_boden_bei(i)->get_typ() == grund_t::monorailboden;
				}
			}
		}
		return n;
	}
};

} // namespace


TEST_F(WayTool, TwoClicksBuildTheRoadAndBookItsCost)
{
	probe_way_tool_t tool;
	tool.flags = TOOL_FLAG_LOCAL;
	tool.default_param = "town road";
	ASSERT_TRUE(tool.init(company()));
	EXPECT_EQ(tool.desc, road);

	finance_t *finance = company()->get_finance();
	// Read before the first click, so the difference taken at the end would also reveal a preview
	// that costs money.
	const sint64 before = finance->get_account_balance();
	EXPECT_EQ(click(tool, company(), at(1, 2)), nullptr);
	EXPECT_FALSE(tool.is_first_click());

	// The drag shows the route and its estimate, shown as a cost.
	drag(tool, company(), at(5, 2));
	EXPECT_EQ(tool.preview_count(), 5u);
	EXPECT_TRUE(tooltip_shown);
	// Only a 5 and a minus sign are looked for, which leaves the wording and the number format
	// free.
	EXPECT_NE(last_tooltip.find("5"), std::string::npos) << last_tooltip;
	EXPECT_NE(last_tooltip.find("-"), std::string::npos) << last_tooltip;

	EXPECT_EQ(click(tool, company(), at(5, 2)), nullptr);
	EXPECT_TRUE(tool.is_first_click());
	EXPECT_EQ(tool.preview_count(), 0u);
	// Removing the preview must send a null text, which record_tooltip turns into false here.
	EXPECT_FALSE(tooltip_shown) << "the estimate goes with the preview";
	for(sint16 x = 1; x <= 5; x++) {
		const weg_t *way = ground(koord(x, 2))->get_weg(road_wt);
		ASSERT_NE(way, nullptr) << x;
		EXPECT_EQ(way->get_desc(), road);
		EXPECT_EQ(way->get_owner(), company());
		// No marker is left behind.
		EXPECT_EQ(ground(koord(x, 2))->suche_obj(obj_t::zeiger), nullptr) << x;
	}
	// Both ends count: x 1 to 5 is five tiles, so five times the price.
	EXPECT_EQ(before - finance->get_account_balance(), 5 * (sint64)road->get_price());

	// A route of one tile builds nothing and says nothing.
	EXPECT_EQ(click(tool, company(), at(3, 5)), nullptr);
	// The std::string on the right makes this a comparison of text, not of pointers. An empty text
	// differs from null: null reports success, the empty text says that nothing was done and there
	// is no message to show.
	EXPECT_EQ(click(tool, company(), at(3, 5)), std::string(""));
	EXPECT_EQ(ground(koord(3, 5))->get_weg(road_wt), nullptr);
}


TEST_F(WayTool, TheParameterChoosesTheWayType)
{
	// A fresh road object's own choice: the registry's default road.
	weg_t *fresh = weg_t::alloc(road_wt);
	const way_desc_t *default_road = fresh->get_desc();
	// This road was made only to ask for its type and was not put on a tile, so it is marked as
	// such before it is deleted.
	fresh->set_flag(obj_t::not_on_map);
	delete fresh;
	ASSERT_NE(default_road, nullptr);
	// Must differ from the default, or the checks below could not tell whether the default had
	// changed. If "town road" is the default, "fast road" is taken.
	const way_desc_t *other_road = default_road == road ? fast_road : road;

	tool_build_way_t by_number;
	by_number.default_param = "1";
	EXPECT_EQ(by_number.get_desc(0, false), default_road);

	// A script choosing a road leaves the remembered default alone.
	tool_build_way_t named;
	named.default_param = other_road->get_name();
	named.flags = TOOL_FLAG_LOCAL | TOOL_FLAG_SCRIPT;
	ASSERT_TRUE(named.init(company()));
	EXPECT_EQ(by_number.get_desc(0, false), default_road);
	// The user's choice becomes the road of "1".
	named.flags = TOOL_FLAG_LOCAL;
	ASSERT_TRUE(named.init(company()));
	// The same by_number object gave default_road a moment ago, so the remembered road is looked
	// up at each call and not kept in the tool.
	EXPECT_EQ(by_number.get_desc(0, false), other_road);
	// Network commands carry the name, not the number.
	ASSERT_TRUE(by_number.init(company()));
	EXPECT_STREQ(by_number.get_default_param(company()), other_road->get_name());
	// Without a player the parameter comes back as it was set.
	EXPECT_STREQ(by_number.get_default_param(nullptr), "1");

	// Anything that names no way type selects nothing, and never stops the
	// program, whoever sent it.
	for(const char *param : { "0", "4", "9", "15", "17", "127", "128", "255", "-1", "65537", "99999999999999999999", "no such way", "" }) {
		tool_build_way_t tool;
		// Some of these would become a valid number if they were cut short: 65537 is 65536 + 1 and
		// would turn into "1" in 16 bits. The row of nines doesn't fit into 64 bits at all.
		tool.default_param = param;
		EXPECT_FALSE(tool.init(company())) << param;
		// A tool that failed to start can still be asked for its type and tooltip, so it must
		// answer with null, invalid_wt and an empty text that is not a null pointer.
		EXPECT_EQ(tool.desc, nullptr) << param;
		EXPECT_EQ(tool.get_waytype(), invalid_wt) << param;
		EXPECT_STREQ(tool.get_tooltip(company()), "") << param;
	}
	// Here default_param is not set at all, which must be refused like a bad name.
	tool_build_way_t none;
	EXPECT_FALSE(none.init(company()));
}


TEST_F(WayTool, WhereAWayMayStartOrEnd)
{
	player_t *me = company();
	player_t *other = rival();
	build(koord(2, 2), road, ribi_t::northsouth, other);
	build(koord(3, 2), rail, ribi_t::northsouth, other);
	build(koord(4, 2), rail, ribi_t::northsouth, me);
	// Water at height 0 over a bed at -2. Elevated ways are refused here, but accepted over the
	// shallow tile next to it.
	w->set_water(koord(5, 5), 0, -2);
	// Shallow water whose bed corner reaches the water's height.
	w->set_water(koord(6, 5), 0, 0);
	// An inner tunnel tile under (6, 6) carrying a road.
	tunnelboden_t *tunnel = w->add_ground(new tunnelboden_t(koord3d(6, 6, -2), slope_t::flat));
	// The tunnel tile lies at height -2 below free land, so a test position must give that height
	// to mean the tunnel and not the surface.
	build(tunnel, road, ribi_t::northsouth, me);
	// A bridge deck one level above (1, 6).
	w->add_ground(new brueckenboden_t(koord3d(1, 6, 1), slope_t::flat, slope_t::flat));

	// The marker merely serves as some object that belongs to the other company.
	ground(koord(6, 1))->obj_add(new zeiger_t(at(6, 1), other));
	const weg_t *foreign_rail = ground(koord(3, 2))->get_weg(track_wt);
	struct case_t
	{
		const char *what;
		const way_desc_t *desc;
		player_t *player;
		koord3d pos;
		uint8 valid;
		// Tells the two kinds of refusal apart: with a text for the player, or silently with a
		// null error.
		bool with_error;
	};
	const case_t cases[] = {
		{ "free land", road, me, at(1, 1), POS_VALID_ENDPOINT, false },
		{ "another company's road joins", road, me, at(2, 2), POS_VALID_ENDPOINT, false },
		{ "another company's rail refuses", rail, me, at(3, 2), 0, true },
		{ "another company's object refuses", road, me, at(6, 1), 0, true },
		// Ways of other waytypes are the builder's to judge.
		{ "a road over another company's rail", road, me, at(3, 2), POS_VALID_ENDPOINT, false },
		{ "own rail", rail, me, at(4, 2), POS_VALID_ENDPOINT, false },
		{ "without a company anything goes", rail, nullptr, at(2, 2), POS_VALID_ENDPOINT, false },
		{ "water", road, me, at(5, 5), 0, false },
		{ "no ground at that height", road, me, koord3d(1, 1, 3), 0, false },
		{ "a rail inside a tunnel", rail, me, koord3d(6, 6, -2), 0, false },
		{ "a tram on a road inside a tunnel", tram, me, koord3d(6, 6, -2), POS_VALID_ENDPOINT, false },
		{ "elevated over deep water", monorail, me, at(5, 5), 0, false },
		{ "elevated over shallow water", monorail, me, at(6, 5), POS_VALID_ENDPOINT, false },
		{ "elevated over free land", monorail, me, at(1, 1), POS_VALID_ENDPOINT, false },
		{ "elevated under another deck", monorail, me, at(1, 6), 0, false },
	};
	for(const case_t &c : cases) {
		probe_way_tool_t tool;
		// Set directly, without init, so that the result depends only on the type, the player and
		// the position.
		tool.desc = c.desc;
		// Starts as a non-null text on purpose. If is_valid_pos left the pointer alone, each case
		// that expects no error would fail.
		const char *error = "unset";
		EXPECT_EQ(tool.is_valid_pos(c.player, c.pos, error, koord3d::invalid), c.valid) << c.what;
		EXPECT_EQ(error != nullptr, c.with_error) << c.what;
	}

	// The refusal is the rail's own text, and the click shows it.
	probe_way_tool_t tool;
	tool.default_param = "plain rail";
	ASSERT_TRUE(tool.init(me));
	// The expected text is asked from the rail itself, so the test doesn't depend on its wording.
	// is_deletable isn't a const method, hence the cast.
	const char *expected = const_cast<weg_t *>(foreign_rail)->is_deletable(me);
	ASSERT_NE(expected, nullptr);
	EXPECT_STREQ(click(tool, me, at(3, 2)), expected);
	EXPECT_TRUE(tool.is_first_click());
}


TEST_F(WayTool, CustomDataCarriesTheRoadOptionsAndBoundsTheHeight)
{
	uint8 buffer[64];
	struct case_t
	{
		sint32 mode;
		uint8 street_flags, extra_height, expected_height;
		// Mode and option bits arrive unchanged and are judged afterwards by is_custom_data_valid.
		// The height is cut to 32 while reading instead, so 33 and 255 both arrive as 32 and the
		// command stays valid.
		bool valid;
	};
	const case_t cases[] = {
		{ halt_mode, 3, 7, 7, true },
		{ inverted_mode, 1, 32, 32, true },
		// Only the window limits the height; a command may send any byte.
		{ oneway_mode, 2, 33, 32, true },
		{ prohibited_mode, 0, 255, 32, true },
		// A mode or option bit that no road has makes the command refused.
		{ inverted_mode + 1, 0, 0, 0, false },
		{ halt_mode - 1, 0, 0, 0, false },
		{ 77, 0, 0, 0, false },
		{ twoway_mode, 4, 0, 0, false },
		{ twoway_mode, 0xFF, 0, 0, false },
	};
	for(const case_t &c : cases) {
		tool_build_way_t sent;
		sent.overtaking_mode = c.mode;
		sent.street_flags = c.street_flags;
		sent.extra_height = c.extra_height;
		memory_rw_t out(buffer, sizeof(buffer), true);
		sent.rdwr_custom_data(&out);
		ASSERT_FALSE(out.is_overflow());

		tool_build_way_t received;
		// The reader gets exactly the bytes that were written. If it read one field more than the
		// sender wrote, it would overflow; if it read less, the index check below would fail.
		memory_rw_t in(buffer, out.get_current_index(), false);
		received.rdwr_custom_data(&in);
		ASSERT_FALSE(in.is_overflow());
		EXPECT_EQ(received.overtaking_mode, c.mode);
		EXPECT_EQ(received.street_flags, c.street_flags);
		EXPECT_EQ(received.extra_height, c.expected_height);
		EXPECT_EQ(in.get_current_index(), out.get_current_index());
		EXPECT_EQ(received.is_custom_data_valid(), c.valid) << c.mode << " " << (int)c.street_flags;
	}

	// A menu-configured tool sends the options of the way type's own tool.
	tool_build_way_t *registry = get_build_way_tool_from_toolbar(road);
	ASSERT_NE(registry, nullptr);
	// These values go into the toolbar's tool, not into menu_tool. They can reach the receiver
	// only if writing the data looks that tool up through desc.
	registry->overtaking_mode = loading_only_mode;
	registry->street_flags = 2;
	registry->extra_height = 4;
	tool_build_way_t menu_tool;
	menu_tool.use_toolbar_settings = true;
	menu_tool.desc = road;
	memory_rw_t out(buffer, sizeof(buffer), true);
	menu_tool.rdwr_custom_data(&out);
	tool_build_way_t received;
	memory_rw_t in(buffer, out.get_current_index(), false);
	received.rdwr_custom_data(&in);
	EXPECT_EQ(received.overtaking_mode, loading_only_mode);
	EXPECT_EQ(received.street_flags, 2);
	EXPECT_EQ(received.extra_height, 4);
}


TEST_F(WayTool, ElevatedPreviewLeavesNoEmptyDeck)
{
	probe_way_tool_t tool;
	tool.flags = TOOL_FLAG_LOCAL;
	tool.default_param = "high monorail";
	ASSERT_TRUE(tool.init(company()));
	// The land lies at height 0, so a deck one clearance above it stands at exactly this height.
	const sint8 level = world().get_settings().get_way_height_clearance();

	EXPECT_EQ(click(tool, company(), at(1, 1)), nullptr);
	// An elevated preview puts real grounds on the map, so the tool must ask for its removal
	// before a command runs.
	EXPECT_TRUE(tool.remove_preview_necessary());
	drag(tool, company(), at(5, 1));
	EXPECT_EQ(tool.preview_count(), 5u);
	EXPECT_EQ(elevated_grounds(), 5);
	for(sint16 x = 1; x <= 5; x++) {
		const grund_t *deck = w->square(koord(x, 1))->get_boden_in_hoehe(level);
		ASSERT_NE(deck, nullptr) << x;
		EXPECT_EQ(deck->get_typ(), grund_t::monorailboden);
		EXPECT_NE(deck->suche_obj(obj_t::zeiger), nullptr) << x;
	}

	// A shorter drag takes the decks it no longer needs away.
	drag(tool, company(), at(3, 1));
	// The drag now ends at x 3, so the decks at x 4 and 5 must go while 1 to 3 remain.
	EXPECT_EQ(tool.preview_count(), 3u);
	EXPECT_EQ(elevated_grounds(), 3);

	// Leaving the tool leaves nothing.
	tool.exit(company());
	EXPECT_EQ(tool.preview_count(), 0u);
	EXPECT_EQ(elevated_grounds(), 0);

	// A route of one tile shows nothing at all.
	EXPECT_EQ(click(tool, company(), at(2, 4)), nullptr);
	// Start and end are the same tile, so there is no route and no deck may be made for it.
	drag(tool, company(), at(2, 4));
	EXPECT_EQ(tool.preview_count(), 0u);
	EXPECT_EQ(elevated_grounds(), 0);
	tool.exit(company());
}


TEST_F(WayTool, CityRoadToolFollowsTheWorldAndLaysSidewalks)
{
	// Runs before the city road is read, so that no change of month falls between this reading and
	// the tool's own choice in init.
	world().new_month();
	const way_desc_t *city_road = world().get_city_road();
	ASSERT_NE(city_road, nullptr);

	// Gets no default_param: the type comes from the world.
	tool_build_cityroad tool;
	tool.flags = TOOL_FLAG_LOCAL;
	player_t *pub = world().get_public_player();
	ASSERT_TRUE(tool.init(pub));
	EXPECT_EQ(tool.desc, city_road);
	EXPECT_EQ(tool.get_waytype(), road_wt);

	EXPECT_EQ(click(tool, pub, at(1, 3)), nullptr);
	EXPECT_EQ(click(tool, pub, at(4, 3)), nullptr);
	for(sint16 x = 1; x <= 4; x++) {
		const weg_t *way = ground(koord(x, 3))->get_weg(road_wt);
		ASSERT_NE(way, nullptr) << x;
		EXPECT_EQ(way->get_desc(), city_road);
		EXPECT_TRUE(way->hat_gehweg()) << x;
	}
}


TEST_F(WayTool, ShiftClickOnAnElevatedWayStartsAtItsLevel)
{
	probe_way_tool_t tool;
	tool.flags = TOOL_FLAG_LOCAL;
	tool.default_param = "high monorail";
	ASSERT_TRUE(tool.init(company()));
	const sint8 level = world().get_settings().get_way_height_clearance();
	// These two clicks build the elevated way from x 1 to 4 that is clicked on afterwards.
	ASSERT_EQ(click(tool, company(), at(1, 4)), nullptr);
	ASSERT_EQ(click(tool, company(), at(4, 4)), nullptr);
	const koord3d on_way(2, 4, level);
	const grund_t *deck = w->square(koord(2, 4))->get_boden_in_hoehe(level);
	ASSERT_NE(deck, nullptr);
	ASSERT_NE(deck->get_weg(monorail_wt), nullptr);

	// Without shift the click on the way starts one level above it.
	EXPECT_EQ(click(tool, company(), on_way), nullptr);
	EXPECT_EQ(tool.get_start(), on_way);
	// Starts the tool afresh. Otherwise the next click would be the second one and would build
	// from on_way.
	tool.init(company());

	EXPECT_EQ(click(tool, company(), on_way, TOOL_FLAG_SHIFT), nullptr);
	// Shift takes one clearance off the clicked height: level - level = 0. The deck built from
	// there comes out at level again and can join the way.
	EXPECT_EQ(tool.get_start(), koord3d(2, 4, 0));
	EXPECT_EQ(click(tool, company(), at(2, 6)), nullptr);
	const grund_t *branch = w->square(koord(2, 6))->get_boden_in_hoehe(level);
	ASSERT_NE(branch, nullptr);
	EXPECT_NE(branch->get_weg(monorail_wt), nullptr);
	// A branch that started on the way itself would lie one clearance above it, at twice the
	// level.
	EXPECT_EQ(w->square(koord(2, 6))->get_boden_in_hoehe((sint16)(2 * level)), nullptr);
}


TEST_F(WayTool, OnlyTramToolsShowInTheFullUndergroundView)
{
	// The view mode is shared by the whole program, so it is put back at the end for the tests
	// that follow.
	const uint8 saved_mode = grund_t::underground_mode;
	tool_build_way_t rail_tool, tram_tool;
	rail_tool.default_param = "plain rail";
	tram_tool.default_param = "tram rails";
	// Neither tool was initialised; the icon has to be found from default_param alone.
	EXPECT_NE(rail_tool.get_icon(company()), NO_IMAGE) << "the cursor skin's icon stands in";
	EXPECT_NE(tram_tool.get_icon(company()), NO_IMAGE);
	EXPECT_EQ(tram_tool.get_waytype(), tram_wt);

	grund_t::underground_mode = 1;
	EXPECT_EQ(rail_tool.get_icon(company()), NO_IMAGE);
	EXPECT_NE(tram_tool.get_icon(company()), NO_IMAGE);
	EXPECT_EQ(tram_tool.get_waytype(), tram_wt);
	grund_t::underground_mode = saved_mode;
}


TEST_F(WayTool, WhenTheRouteIsStraight)
{
	// The ends differ by 4 in x and 3 in y. On a single row both ways of routing could give the
	// same tiles.
	const koord3d from = at(1, 1), to = at(5, 4);
	way_builder_t straight(company());
	straight.init_builder(way_builder_t::strasse, road);
	straight.calc_straight_route(from, to);
	way_builder_t searched(company());
	searched.init_builder(way_builder_t::strasse, road);
	searched.calc_route(from, to);
	const std::vector<koord3d> straight_route(straight.get_route().begin(), straight.get_route().end());
	ASSERT_GT(straight_route.size(), 1u);
	// The whole table rests on this: if both routes were equal, comparing with straight_route
	// would prove nothing.
	ASSERT_NE(straight_route, std::vector<koord3d>(searched.get_route().begin(), searched.get_route().end()));

	// Both settings are global to the program and are changed by each case, so they are saved here
	// and restored after the loop.
	const bool saved_setting = env_t::straight_way_without_control;
	const bool saved_network = env_t::networkmode;
	struct case_t
	{
		const char *what;
		uint8 flags;
		// The user setting counts only outside network games and not for scripts, because it is
		// read from the local program. Ctrl is part of the tool's flags and so works in a network
		// game too.
		bool setting, network, straight;
	};
	const case_t cases[] = {
		{ "plain click", 0, false, false, false },
		{ "ctrl", TOOL_FLAG_CTRL, false, false, true },
		{ "ctrl in a network game", TOOL_FLAG_CTRL, false, true, true },
		{ "the user setting", 0, true, false, true },
		{ "the user setting in a network game", 0, true, true, false },
		{ "the user setting for a script", TOOL_FLAG_SCRIPT, true, false, false },
	};
	for(const case_t &c : cases) {
		env_t::straight_way_without_control = c.setting;
		env_t::networkmode = c.network;
		tool_build_way_t tool;
		tool.desc = road;
		tool.flags = c.flags;
		way_builder_t b(company());
		// Sets the options of the builder it is given as well as its route, so b is examined
		// afterwards for both.
		tool.calc_route(b, from, to);
		const std::vector<koord3d> route(b.get_route().begin(), b.get_route().end());
		EXPECT_EQ(route == straight_route, c.straight) << c.what;
		// Ctrl replaces what lies on the way; otherwise faster ways stay.
		const bool ctrl = (c.flags & TOOL_FLAG_CTRL) != 0;
		EXPECT_FALSE(b.keep_existing_ways) << c.what;
		EXPECT_EQ(b.keep_existing_faster_ways, !ctrl) << c.what;
	}
	env_t::straight_way_without_control = saved_setting;
	env_t::networkmode = saved_network;
}


// The way tool chosen here with ctrl held opens the window of its way: the
// road configuration for roads (with "avoid becoming cityroad" for flat
// ones), the height offset for other elevated ways, none for the rest.
TEST_F(WayTool, ChosenHereWithCtrlTheToolOpensTheWindowOfItsWay)
{
	// An elevated road shows that the waytype decides on the road window, while the style decides
	// only on its cityroad option.
	add_type("high road", road_wt, 60, type_elevated);
	int road_windows = 0, height_windows = 0;
	bool with_cityroad = false;
	windows.on_open_road_options = [&](player_t *, tool_build_way_t *, bool flag) {
		road_windows++;
		with_cityroad = flag;
	};
	windows.on_open_height_options = [&](player_t *, tool_build_way_t *) { height_windows++; };
	const tool_build_way_t *closed = nullptr;
	// Remembers which tool was reported, so that the test can check that exit closes the windows
	// of this tool.
	windows.on_close_tool_options = [&](const tool_build_way_t *t) { closed = t; };
	// Both bits are needed. The cases with only one of them, and the one with the script bit
	// added, must open nothing.
	const uint8 local_ctrl = TOOL_FLAG_LOCAL | TOOL_FLAG_CTRL;
	const struct { const char *param; uint8 flags; int road, height; bool cityroad; } cases[] = {
		{ "town road", local_ctrl, 1, 0, true },
		{ "high road", local_ctrl, 1, 0, false },
		{ "high monorail", local_ctrl, 0, 1, false },
		{ "plain rail", local_ctrl, 0, 0, false },
		{ "town road", TOOL_FLAG_LOCAL, 0, 0, false },
		{ "town road", TOOL_FLAG_CTRL, 0, 0, false },
		{ "town road", local_ctrl | TOOL_FLAG_SCRIPT, 0, 0, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.param << " flags " << (int)c.flags);
		road_windows = height_windows = 0;
		with_cityroad = false;
		tool_build_way_t tool;
		tool.default_param = c.param;
		tool.flags = c.flags;
		// Opening a window is a side effect: init succeeds whether or not one opens.
		EXPECT_TRUE(tool.init(company()));
		EXPECT_EQ(road_windows, c.road);
		EXPECT_EQ(height_windows, c.height);
		EXPECT_EQ(with_cityroad, c.cityroad);
		tool.flags = TOOL_FLAG_LOCAL;
		tool.exit(company());
		EXPECT_EQ(closed, &tool);
		EXPECT_EQ(road_windows, c.road) << "putting the tool away opened the window again";
	}
}


// What the player chose in the road configuration travels in the tool's
// command: two worlds that receive the command build the same one-way road
// that city cars do not enter, and stay alike while they run.
TEST_F(WayTool, ARoadBuiltAfterAModeWasChosenHasItInEveryWorld)
{
	// Buffer and length outlive the block below, the tool and its window don't. So the two worlds
	// can learn the choice only from these bytes.
	uint8 buffer[64];
	size_t length = 0;
	{
		tool_build_way_t chosen;
		chosen.default_param = "town road";
		chosen.flags = TOOL_FLAG_LOCAL;
		ASSERT_TRUE(chosen.init(company()));
		// The window changes the tool it points to. It is declared after the tool and therefore
		// goes away first.
		overtaking_mode_frame_t win(company(), &chosen, true);
		click_component(win, win.get_mode_button(1));
		click_component(win, win.get_citycars());
		ASSERT_EQ(chosen.overtaking_mode, oneway_mode);
		// This bit is what get_citycar_no_entry reports on the finished road.
		ASSERT_EQ(chosen.street_flags, 2);
		memory_rw_t out(buffer, sizeof(buffer), true);
		chosen.rdwr_custom_data(&out);
		ASSERT_FALSE(out.is_overflow());
		length = out.get_current_index();
	}

	struct outcome_t
	{
		std::vector<int> modes;
		std::vector<bool> no_entry;
		// The state of the random generator after the run. Worlds that drew a different number of
		// random values would very likely differ here even if their roads look alike.
		uint32 seed = 0;
		bool operator==(const outcome_t &o) const { return modes == o.modes && no_entry == o.no_entry && seed == o.seed; }
	};
	auto run = [&]() {
		// Both runs need the same starting point, or their final seeds could not be compared.
		setkelrand(4711, 17);
		tool_build_way_t received;
		received.default_param = "town road";
		memory_rw_t in(buffer, length, false);
		// The data is read before init, so init must leave the received mode and options alone.
		received.rdwr_custom_data(&in);
		received.flags = TOOL_FLAG_LOCAL;
		EXPECT_TRUE(received.init(company()));
		EXPECT_EQ(click(received, company(), at(1, 3)), nullptr);
		EXPECT_EQ(click(received, company(), at(6, 3)), nullptr);
		for(int i = 0; i < 50; i++) {
			world().step();
		}
		outcome_t o;
		for(sint16 x = 1; x <= 6; x++) {
			const strasse_t *road = static_cast<const strasse_t *>(ground(koord(x, 3))->get_weg(road_wt));
			// A missing road is recorded as 99 instead of being followed as a null pointer. The
			// lists keep six entries, and the comparison shows which tile lacks its road.
			o.modes.push_back(road ? (int)road->get_overtaking_mode() : 99);
			o.no_entry.push_back(road && road->get_citycar_no_entry());
		}
		o.seed = get_random_seed();
		return o;
	};
	const outcome_t first = run();
	// the second world, made like the first
	w.reset();
	test_world_t::options_t o;
	o.textures = false;
	// world() and ground() now reach the new map, so the same lambda runs unchanged on it. The
	// tool finds its type by name again.
	w = std::make_unique<test_world_t>(8, 8, o);
	const outcome_t second = run();
	// The first run is compared with fixed values, one for each tile from x 1 to 6. Comparing only
	// the two runs would also pass if both had lost the options in the same way.
	EXPECT_EQ(first.modes, std::vector<int>(6, (int)oneway_mode));
	EXPECT_EQ(first.no_entry, std::vector<bool>(6, true));
	EXPECT_TRUE(first == second);
}

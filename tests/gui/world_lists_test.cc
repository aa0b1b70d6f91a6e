// The lists of the world's cities, factories, attractions, goods and
// labels: their orders and sort buttons, the rows' texts and answers, the
// rebuild when the world's lists change, and the goods list's record.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <functional>
#include <string>
#include <vector>

#include "bauer/goods_manager.h"
#include "dataobj/loadsave.h"
#include "descriptor/goods_desc.h"
#include "display/viewport.h"
#include "factory_city_fixture.h"
#include "gui/citylist_frame.h"
#include "gui/curiositylist_frame.h"
#include "gui/factorylist_frame.h"
#include "gui/goods_frame.h"
#include "gui/labellist_frame.h"
#include "kelline.h"
#include "obj/label.h"
#include "support/log_capture.h"
#include "utils/cbuffer.h"

namespace {

// Opens each list window over a small built-up world, works it through its own buttons, events and
// draws, and compares the rows with expected orders and texts. The fixture lays out the
// attractions and the stop the tests need; helpers open a window under its magic number, click its
// buttons and read its rows back as names or positions. Sort keys, directions and filters live in
// static members that outlive a window, so they are put back before and after each test. City and
// factory rows are read after a draw, which gathers them, while attraction, goods and label rows
// are read straight after opening.
class WorldListsTest : public factory_city_test_t
{
protected:
	std::vector<pak_node_t> extra_nodes() const override
	{
		std::vector<pak_node_t> n;
		// The attractions differ in what decides their place in the list. The abbey covers 2 x 1
		// tiles at level 3, which gives the 6 shown in its row; the castle's one tile at level 2
		// gives 2; the ruin has level 0 and must stay out of the list.
		n.push_back(uniform_building_node("Abbey", building_desc_t::attraction_land, 2, 1, 1, 0, 3));
		n.push_back(uniform_building_node("Castle", building_desc_t::attraction_land, 1, 1, 1, 0, 2));
		n.push_back(uniform_building_node("Ruin", building_desc_t::attraction_land, 1, 1, 1, 0, 0));
		// Takes passengers and mail alike, because the service colour test needs a stop with both
		// enabled.
		n.push_back(station_building_node("Halt", road_wt, haltestelle_t::PAX | haltestelle_t::POST, 100));
		return n;
	}

	void SetUp() override
	{
		// The statics are set before the fixture builds its world, so nothing made during set-up
		// sees a sort order or filter left by an earlier test. TearDown runs the two steps the
		// other way round.
		reset_statics();
		factory_city_test_t::SetUp();
	}

	void TearDown() override
	{
		factory_city_test_t::TearDown();
		reset_statics();
	}

	// A new static setting of a list window belongs here too; otherwise the outcome of a test
	// would depend on which tests ran before it.
	static void reset_statics()
	{
		// The city list packs its key into this value under SORT_KEY_MASK, so the one zero clears
		// the key and the remaining bits together.
		citylist_stats_t::sort_mode = 0;
		factorylist_stats_t::sort_mode = 0;
		factorylist_stats_t::reverse = false;
		curiositylist_frame_t::sortby = 0;
		curiositylist_frame_t::sortreverse = false;
		goods_frame_t::sortby = 0;
		goods_frame_t::sortreverse = false;
		goods_frame_t::filter_goods = false;
		goods_frame_t::relative_speed_change = 100;
		goods_frame_t::set_line_type(goods_frame_t::DEFAULT_LINE_TYPE);
		labellist_frame_t::sortby = 0;
		labellist_frame_t::sortreverse = false;
		labellist_frame_t::filter_state = true;
	}

	// The window is registered under the magic number, and the tests later find or close it by
	// that number rather than by the pointer. W needs a default constructor.
	template<class W> W *open(ptrdiff_t magic)
	{
		W *win = new W();
		create_win(10, 10, win, wt_info, magic);
		return win;
	}

	// Draws at the window's present place and size. For the city and factory lists this is also
	// the moment when the rows are brought up to date with the world, so tests call it after
	// changing the world.
	static void draw(gui_frame_t *win) { win->draw(win_get_pos(win), win->get_windowsize()); }

	static void press(gui_frame_t *win, button_t &b) { click(win, b); }

	// Reads the elements in list order, so the result can be compared directly with an expected
	// sorting.
	template<class R> static std::vector<std::string> names(gui_scrolled_list_t &list)
	{
		std::vector<std::string> v;
		for(uint32 i = 0; i < list.get_count(); i++) {
			v.push_back(list.get_element(i)->get_text());
		}
		return v;
	}

	// Builds for the public player with layout 0 on the surface of the tile. The check inside is
	// an EXPECT because gtest's ASSERT macros need a function that returns void; callers therefore
	// assert the returned building themselves.
	gebaeude_t *build(const char *kind, koord at)
	{
		const building_desc_t *desc = hausbauer_t::get_desc(kind);
		EXPECT_NE(desc, nullptr) << kind;
		return hausbauer_t::build(world().get_public_player(), w->surface(at)->get_pos(), 0, desc);
	}

	static std::vector<std::string> attraction_names(const curiositylist_stats_t &stats)
	{
		std::vector<std::string> v;
		for(const gebaeude_t *gb : stats.get_rows()) {
			v.push_back(gb->get_tile()->get_desc()->get_name());
		}
		return v;
	}

	// The company is a player index. The text may be null, which gives a label that marks a tile
	// without naming it; the label list has to leave such a label out.
	label_t *put_label(koord at, int company, const char *text)
	{
		grund_t *gr = w->surface(at);
		label_t *l = new label_t(gr->get_pos(), world().get_player((uint8)company), text);
		gr->obj_add(l);
		return l;
	}

	// Labels are compared by position, not by pointer, which lets the rotation test check that the
	// rows hold the turned coordinates.
	static std::vector<koord> label_rows(const labellist_stats_t &stats)
	{
		std::vector<koord> v(stats.get_rows().begin(), stats.get_rows().end());
		return v;
	}
};


// --- the shared sort buttons ---

TEST_F(WorldListsTest, PressingTheSortButtonOncePerKeyBringsTheFirstKeyBackInTheSameDirection)
{
	// keys is the number of sort keys the list steps through, and key reads the current one from
	// the window's statics. A list that gains a key needs its count raised here.
	struct case_t {
		const char *list;
		ptrdiff_t magic;
		int keys;
		std::function<gui_frame_t *(ptrdiff_t)> make;
		std::function<int()> key;
	};
	const std::vector<case_t> cases = {
		{ "cities", wmagic_city_list, 3, [this](ptrdiff_t m) { return (gui_frame_t *)open<citylist_frame_t>(m); },
		  [] { return citylist_stats_t::sort_mode & citylist_stats_t::SORT_KEY_MASK; } },
		{ "factories", wmagic_factory_list, 6, [this](ptrdiff_t m) { return (gui_frame_t *)open<factorylist_frame_t>(m); },
		  [] { return factorylist_stats_t::sort_mode; } },
		{ "attractions", wmagic_attraction_list, 2,
		  [this](ptrdiff_t m) { return (gui_frame_t *)open<curiositylist_frame_t>(m); },
		  [] { return curiositylist_frame_t::sortby; } },
		{ "goods", wmagic_goods_list, 5, [this](ptrdiff_t m) { return (gui_frame_t *)open<goods_frame_t>(m); },
		  [] { return goods_frame_t::sortby; } },
		{ "labels", wmagic_label_list, 3, [this](ptrdiff_t m) { return (gui_frame_t *)open<labellist_frame_t>(m); },
		  [] { return labellist_frame_t::sortby; } },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.list);
		gui_frame_t *win = c.make(c.magic);
		button_t *sort = nullptr, *dir = nullptr;
		// Each window class is tried in turn, and the cast that fits sets both pointers. A new
		// list in the table without a line here leaves them null and stops at the ASSERT below.
		if(auto *f = dynamic_cast<citylist_frame_t *>(win)) { sort = &f->get_sort_button(); dir = &f->get_direction_button(); }
		if(auto *f = dynamic_cast<factorylist_frame_t *>(win)) { sort = &f->get_sort_button(); dir = &f->get_direction_button(); }
		if(auto *f = dynamic_cast<curiositylist_frame_t *>(win)) { sort = &f->get_sort_button(); dir = &f->get_direction_button(); }
		if(auto *f = dynamic_cast<goods_frame_t *>(win)) { sort = &f->get_sort_button(); dir = &f->get_direction_button(); }
		if(auto *f = dynamic_cast<labellist_frame_t *>(win)) { sort = &f->get_sort_button(); dir = &f->get_direction_button(); }
		ASSERT_NE(sort, nullptr);
		// Kept as a string of its own, since the button's text changes with each press.
		const std::string first_text = sort->get_text();
		EXPECT_STREQ(dir->get_text(), "hl_btn_sort_asc");
		// The direction is turned before the keys are stepped through, so the check after the loop
		// can tell a sort button that leaves the direction alone from one that resets it to
		// ascending.
		press(win, *dir);
		EXPECT_STREQ(dir->get_text(), "hl_btn_sort_desc");
		std::vector<std::string> seen;
		// With three keys the loop sees 0, 1 and 2 and presses three times; the last press wraps
		// the key from 2 back to 0, which is checked after the loop.
		for(int i = 0; i < c.keys; i++) {
			EXPECT_EQ(c.key(), i);
			seen.push_back(sort->get_text());
			press(win, *sort);
		}
		EXPECT_EQ(c.key(), 0);
		EXPECT_EQ(sort->get_text(), first_text);
		EXPECT_STREQ(dir->get_text(), "hl_btn_sort_desc");
		// every key has a text of its own
		std::sort(seen.begin(), seen.end());
		// std::unique drops neighbours that are equal, which is why the texts are sorted first. It
		// returns the end when nothing was dropped, so two keys sharing a text fail here.
		EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
		destroy_win(c.magic);
	}
}


TEST_F(WorldListsTest, TheRowsFillEveryListBelowItsButtonsAsTheWindowIsResized)
{
	struct case_t {
		const char *list;
		ptrdiff_t magic;
		std::function<gui_frame_t *(ptrdiff_t)> make;
		std::function<gui_component_t &(gui_frame_t *)> rows;
		// the attraction and label lists leave one pixel below their pane
		sint16 left_below;
	};
	const std::vector<case_t> cases = {
		{ "cities", wmagic_city_list, [this](ptrdiff_t m) { return (gui_frame_t *)open<citylist_frame_t>(m); },
		  [](gui_frame_t *w) -> gui_component_t & { return static_cast<citylist_frame_t *>(w)->get_list(); }, 0 },
		{ "factories", wmagic_factory_list, [this](ptrdiff_t m) { return (gui_frame_t *)open<factorylist_frame_t>(m); },
		  [](gui_frame_t *w) -> gui_component_t & { return static_cast<factorylist_frame_t *>(w)->get_list(); }, 0 },
		{ "attractions", wmagic_attraction_list,
		  [this](ptrdiff_t m) { return (gui_frame_t *)open<curiositylist_frame_t>(m); },
		  [](gui_frame_t *w) -> gui_component_t & { return static_cast<curiositylist_frame_t *>(w)->get_scrollpane(); }, 1 },
		{ "goods", wmagic_goods_list, [this](ptrdiff_t m) { return (gui_frame_t *)open<goods_frame_t>(m); },
		  [](gui_frame_t *w) -> gui_component_t & { return static_cast<goods_frame_t *>(w)->get_scrollpane(); }, 0 },
		{ "labels", wmagic_label_list, [this](ptrdiff_t m) { return (gui_frame_t *)open<labellist_frame_t>(m); },
		  [](gui_frame_t *w) -> gui_component_t & { return static_cast<labellist_frame_t *>(w)->get_scrollpane(); }, 1 },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.list);
		gui_frame_t *win = c.make(c.magic);
		// The reference is taken once and followed through every resize; it is valid until the
		// window is destroyed at the end of the pass.
		const gui_component_t &rows = c.rows(win);
		// Sizes are read anew at each call. Positions inside a window count from below the title
		// bar, so its height is taken off along with the rows' own offset; the width has to reach
		// the right edge exactly.
		auto fills = [&] {
			const scr_size W = win->get_windowsize();
			EXPECT_EQ(rows.get_size().w, W.w - rows.get_pos().x);
			EXPECT_EQ(rows.get_size().h, W.h - gui_theme_t::gui_titlebar_height - rows.get_pos().y - c.left_below);
		};
		fills();
		const scr_size opened = win->get_windowsize();
		// resize takes a change, not a new size: 45 more pixels of height make the window 45
		// higher than it opened.
		win->resize(scr_coord(30, 45));
		EXPECT_EQ(win->get_windowsize().h, opened.h + 45);
		fills();
		// never below the least size, and the rows still fill what is left
		win->resize(scr_coord(0, -2000));
		EXPECT_EQ(win->get_windowsize().h, win->get_min_windowsize().h);
		EXPECT_GT(rows.get_size().h, 0);
		fills();
		destroy_win(c.magic);
	}
}


TEST_F(WorldListsTest, ComparisonsHoldAtTheEndsOfTheKeyRange)
{
	using world_list_rows::three_way;
	// Subtracting these two keys would overflow a 64 bit integer and could give the wrong sign, so
	// the result has to come from comparing them.
	EXPECT_EQ(three_way(INT64_MIN, INT64_MAX), -1);
	EXPECT_EQ(three_way(INT64_MAX, INT64_MIN), 1);
	EXPECT_EQ(three_way(-1, -1), 0);
	// equal keys go before in neither direction
	EXPECT_FALSE(world_list_rows::goes_before(0, false));
	// A sort predicate must answer false for equal keys. Turning a descending order into a plain
	// negation of the ascending one would answer true here and break the rule std::sort relies on.
	EXPECT_FALSE(world_list_rows::goes_before(0, true));
	EXPECT_TRUE(world_list_rows::goes_before(1, true));
}


// --- the city list ---

TEST_F(WorldListsTest, CityNamesSortByTheNumberTheyBeginWith)
{
	struct number_t { const char *name; sint64 number; };
	// One opening bracket before the digits is skipped, so "(2) Mill" gives 2. Names without
	// digits there give 0, and the lone bracket and the empty name check that reading stops at the
	// end of the text.
	for(const number_t &n : std::vector<number_t>{ { "Abbey", 0 }, { "3rd Town", 3 }, { "10 Downs", 10 },
	                                                { "(2) Mill", 2 }, { "(Old) Bay", 0 }, { "(", 0 }, { "", 0 } }) {
		EXPECT_EQ(citylist_stats_t::name_number(n.name), n.number) << n.name;
	}

	// By plain text "(2) Mill" would come first and "10 Downs" before "3rd Town". By number the
	// order is 0, 2, 3, 10, and the founding order matches neither direction.
	const char *const founded[] = { "10 Downs", "Abbey", "3rd Town", "(2) Mill" };
	for(int i = 0; i < 4; i++) {
		// The cities stand at x = 4, 10, 16 and 22, apart from one another on one row.
		found(koord((sint16)(4 + 6 * i), 6))->set_name(founded[i]);
	}
	citylist_frame_t *list = open<citylist_frame_t>(wmagic_city_list);
	draw(list);
	EXPECT_EQ(names<citylist_stats_t>(list->get_list()),
		(std::vector<std::string>{ "Abbey", "(2) Mill", "3rd Town", "10 Downs" }));
	// No draw() follows the press: the new order has to be there as soon as the button has been
	// handled.
	press(list, list->get_direction_button());
	EXPECT_EQ(names<citylist_stats_t>(list->get_list()),
		(std::vector<std::string>{ "10 Downs", "3rd Town", "(2) Mill", "Abbey" }));
}


TEST_F(WorldListsTest, CityRowsShowTheWeightedGrowthWithOneDecimal)
{
	stadt_t *city = found(koord(10, 10));
	city->set_name("Elm");
	struct growth_t { sint64 g0, g1, g2; const char *shown; };
	// The first case gives month 0 a weight of one half, as -3 shows -1.5. The second fits weights
	// of 5, 4 and 1 tenths: 5 * 1 + 4 * 2 + 1 * 3 = 16 tenths, shown as 1.6. The negative case
	// also checks that the sign and the decimal survive together.
	for(const growth_t &g : std::vector<growth_t>{ { -3, 0, 0, "(-1.5)" }, { 1, 2, 3, "(1.6)" }, { 0, 0, 0, "(0.0)" } }) {
		city->set_month_value(0, stadt_t::HIST_GROWTH, g.g0);
		city->set_month_value(1, stadt_t::HIST_GROWTH, g.g1);
		city->set_month_value(2, stadt_t::HIST_GROWTH, g.g2);
		cbuffer_t buf;
		citylist_stats_t::row_text(buf, city);
		const std::string text = buf.get_str();
		// rfind with start position 0 can match at the very beginning and nowhere else, so this
		// tests for a prefix.
		EXPECT_EQ(text.rfind("Elm: ", 0), 0u) << text;
		EXPECT_NE(text.find(g.shown), std::string::npos) << text;
	}
}


TEST_F(WorldListsTest, ACityFoundedWhileTheListIsOpenJoinsAtItsSortedPlaceAtTheNextDraw)
{
	found(koord(4, 4))->set_name("Birch");
	found(koord(20, 4))->set_name("Oak");
	citylist_frame_t *list = open<citylist_frame_t>(wmagic_city_list);
	draw(list);
	ASSERT_EQ(list->get_list().get_count(), 2u);
	// Maple falls between the two names already listed, so a row merely added at the end would
	// fail the comparison below.
	found(koord(12, 20))->set_name("Maple");
	EXPECT_EQ(list->get_list().get_count(), 2u) << "rows change only when the list is drawn";
	draw(list);
	EXPECT_EQ(names<citylist_stats_t>(list->get_list()), (std::vector<std::string>{ "Birch", "Maple", "Oak" }));
}


TEST_F(WorldListsTest, ACityRowOpensTheCityWindowOrCentresTheView)
{
	stadt_t *city = found(koord(16, 16));
	citylist_frame_t *list = open<citylist_frame_t>(wmagic_city_list);
	draw(list);
	// The cast is checked because the event calls below go straight to the row, with coordinates
	// relative to the row instead of the window.
	auto *row = dynamic_cast<citylist_stats_t *>(list->get_list().get_element(0));
	ASSERT_NE(row, nullptr);
	const sint16 h = citylist_stats_t::h;
	const scr_size P = gui_theme_t::gui_pos_button_size;
	// The middle of the small position button at the left of the row. The x of 200 used for the
	// other clicks lies to the right of it.
	const int button_x = gui_theme_t::gui_hspace + P.w / 2;

	event_t right = test_events::mouse(EV_RELEASE, MOUSE_RIGHTBUTTON, 200, h / 2);
	// The row acts on the right click but reports it as not consumed.
	EXPECT_FALSE(row->infowin_event(&right));
	const grund_t *centre = w->surface(city->get_center());
	EXPECT_TRUE(world_list_rows::main_view_shows(centre->get_pos()));
	// A city's window is registered under the city's address, so a null result here means that
	// centring the view opened no window.
	EXPECT_EQ(win_get_magic((ptrdiff_t)city), nullptr);

	// The view is moved away first. Without this it would still show the city from the right
	// click, and the check after the button's release could pass without the button doing
	// anything.
	world().get_viewport()->change_world_position(koord(2, 2));
	// The last argument gives the mouse button still held down, which is how a press differs from
	// the later release. The row must remember it and show its button as held.
	event_t held = test_events::mouse(EV_CLICK, MOUSE_LEFTBUTTON, button_x, h / 2, MOUSE_LEFTBUTTON);
	row->infowin_event(&held);
	EXPECT_TRUE(row->is_pos_button_held());
	event_t on_button = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, button_x, h / 2);
	row->infowin_event(&on_button);
	EXPECT_TRUE(world_list_rows::main_view_shows(centre->get_pos()));
	EXPECT_EQ(win_get_magic((ptrdiff_t)city), nullptr);

	event_t left = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, 200, h / 2);
	row->infowin_event(&left);
	EXPECT_NE(win_get_magic((ptrdiff_t)city), nullptr) << "no city window";
}


TEST_F(WorldListsTest, TheChartButtonShowsTheChartsAndMakesRoomForThem)
{
	citylist_frame_t *list = open<citylist_frame_t>(wmagic_city_list);
	// The closed layout is measured before the press, so the shift can be checked as a difference
	// and the return to exactly this position after closing.
	const sint16 list_y = list->get_list().get_pos().y;
	const sint16 min_h = list->get_min_windowsize().h;
	EXPECT_FALSE(list->get_chart_tabs().is_visible());
	press(list, list->get_chart_button());
	EXPECT_TRUE(list->get_chart_button().pressed);
	EXPECT_TRUE(list->get_chart_tabs().is_visible());
	EXPECT_TRUE(list->get_statistic_button(11).is_visible());
	EXPECT_EQ(list->get_list().get_pos().y, list_y + citylist_frame_t::CHART_HEIGHT);
	// The least height grows by the same amount as the list moves down; otherwise a window at its
	// least size would have the charts eat up the room for the rows.
	EXPECT_EQ(list->get_min_windowsize().h, min_h + citylist_frame_t::CHART_HEIGHT);
	press(list, list->get_statistic_button(0));
	EXPECT_TRUE(list->get_statistic_button(0).pressed);
	press(list, list->get_chart_button());
	EXPECT_FALSE(list->get_chart_tabs().is_visible());
	EXPECT_EQ(list->get_list().get_pos().y, list_y);
}


// --- the factory list ---

TEST_F(WorldListsTest, FactoriesWithoutInputsComeBeforeEmptyStoresAndNamesBreakTies)
{
	fabrik_t *mine = place("Mine", koord(4, 4));
	fabrik_t *works = place("Works", koord(12, 4));
	fabrik_t *plant = place("Coal Power Plant", koord(20, 12));
	// The status is worked out by hand because this test runs no world step before it reads the
	// sort keys and row texts.
	mine->recalc_factory_status();
	works->recalc_factory_status();
	plant->recalc_factory_status();
	// A key of -1 stands for having no inputs at all, which is distinct from the 0 of a store that
	// is empty. That is what puts the mine before the other two when sorting upwards.
	EXPECT_EQ(factorylist_stats_t::sort_key(mine, factorylist_stats_t::BY_INPUT), -1);
	EXPECT_EQ(factorylist_stats_t::sort_key(works, factorylist_stats_t::BY_INPUT), 0);
	EXPECT_EQ(factorylist_stats_t::sort_key(plant, factorylist_stats_t::BY_OUTPUT), -1);

	// Set before the window opens, so the first draw already sorts by input.
	factorylist_stats_t::sort_mode = factorylist_stats_t::BY_INPUT;
	factorylist_frame_t *list = open<factorylist_frame_t>(wmagic_factory_list);
	draw(list);
	const std::vector<std::string> rows = names<factorylist_stats_t>(list->get_list());
	ASSERT_EQ(rows.size(), 3u);
	EXPECT_EQ(rows[0], "Mine");
	// the plant and the works both have empty stores: by name, ignoring case
	EXPECT_EQ(rows[1], "Coal Power Plant");
	EXPECT_EQ(rows[2], "Works");

	cbuffer_t buf;
	factorylist_stats_t::row_text(buf, mine);
	// The input figure comes first, then the output. The mine has a dash for its missing inputs;
	// the plant below shows 0+0 for its empty stores and a dash for its missing outputs.
	EXPECT_EQ(std::string(buf.get_str()).rfind("Mine (-, ", 0), 0u) << buf.get_str();
	// The buffer is used again, so it is emptied first; the prefix check needs the plant's text to
	// start at the front.
	buf.clear();
	factorylist_stats_t::row_text(buf, plant);
	EXPECT_EQ(std::string(buf.get_str()).rfind("Coal Power Plant (0+0, -, ", 0), 0u) << buf.get_str();
}


TEST_F(WorldListsTest, TheProductionShownFollowsTheMonthLength)
{
	fabrik_t *mine = place("Mine", koord(4, 4));
	settings_t &s = world().get_settings();
	const sint16 saved = s.get_bits_per_month();
	s.set_bits_per_month(18);
	// One bit more doubles the month's length and with it the production shown; one bit less
	// halves it, rounded down by the integer division in the expectation.
	const sint64 at18 = factorylist_stats_t::production_shown(mine);
	s.set_bits_per_month(19);
	EXPECT_EQ(factorylist_stats_t::production_shown(mine), 2 * at18);
	s.set_bits_per_month(17);
	EXPECT_EQ(factorylist_stats_t::production_shown(mine), at18 / 2);
	s.set_bits_per_month(saved);
	// Guards the comparisons above: with a production of zero, doubling and halving would hold
	// without showing anything.
	EXPECT_GT(at18, 0);
}


TEST_F(WorldListsTest, AFactoryReplacedInTheSameFrameLeavesNoRowOnTheRemovedOne)
{
	place("Mine", koord(4, 4));
	fabrik_t *works = place("Works", koord(12, 4));
	factorylist_frame_t *list = open<factorylist_frame_t>(wmagic_factory_list);
	draw(list);
	ASSERT_EQ(list->get_list().get_count(), 2u);

	// as many factories as before, one of them new
	world().rem_fab(works);
	fabrik_t *plant = place("Coal Power Plant", koord(20, 20));
	draw(list);
	std::vector<const fabrik_t *> shown;
	for(uint32 i = 0; i < list->get_list().get_count(); i++) {
		// The factory pointers are compared rather than the names, because a stale pointer is what
		// this test looks for.
		shown.push_back(static_cast<factorylist_stats_t *>(list->get_list().get_element(i))->get_factory());
	}
	ASSERT_EQ(shown.size(), 2u);
	EXPECT_NE(std::find(shown.begin(), shown.end(), plant), shown.end());
	for(const fabrik_t *f : shown) {
		EXPECT_TRUE(world().get_fab_list().is_contained(const_cast<fabrik_t *>(f)));
	}

	// an event before the next draw finds no removed factory either
	world().rem_fab(plant);
	place("Farm", koord(20, 4));
	event_t right = test_events::mouse(EV_RELEASE, MOUSE_RIGHTBUTTON, 100, 60);
	list->infowin_event(&right);
	for(uint32 i = 0; i < list->get_list().get_count(); i++) {
		EXPECT_TRUE(world().get_fab_list().is_contained(
			static_cast<factorylist_stats_t *>(list->get_list().get_element(i))->get_factory()));
	}
}


TEST_F(WorldListsTest, AFactoryRowOpensTheFactoryWindowOrCentresTheView)
{
	fabrik_t *mine = place("Mine", koord(14, 14));
	factorylist_frame_t *list = open<factorylist_frame_t>(wmagic_factory_list);
	draw(list);
	auto *row = static_cast<factorylist_stats_t *>(list->get_list().get_element(0));
	const sint16 h = factorylist_stats_t::h;
	const int button_x = gui_theme_t::gui_hspace + gui_theme_t::gui_pos_button_size.w / 2;
	// A release on the position button is enough to centre the view; no press needs to come before
	// it. The factory's window, like a city's, is looked up by the address of its object.
	event_t on_button = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, button_x, h / 2);
	row->infowin_event(&on_button);
	EXPECT_TRUE(world_list_rows::main_view_shows(mine->get_pos()));
	EXPECT_EQ(win_get_magic((ptrdiff_t)mine), nullptr);
	event_t left = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, 200, h / 2);
	row->infowin_event(&left);
	EXPECT_NE(win_get_magic((ptrdiff_t)mine), nullptr) << "no factory window";
}


// --- the attraction list ---

TEST_F(WorldListsTest, AttractionsAreListedOncePerBuildingAndOnlyWithPassengers)
{
	ASSERT_NE(build("Abbey", koord(4, 4)), nullptr);
	ASSERT_NE(build("Ruin", koord(10, 4)), nullptr);
	ASSERT_NE(build("Castle", koord(16, 4)), nullptr);
	ASSERT_NE(build("Castle", koord(22, 4)), nullptr);
	curiositylist_frame_t *list = open<curiositylist_frame_t>(wmagic_attraction_list);
	// The abbey covers two tiles but appears once, and the ruin with its level of 0 is missing.
	// Four buildings therefore make three rows.
	EXPECT_EQ(attraction_names(list->get_stats()), (std::vector<std::string>{ "Abbey", "Castle", "Castle" }));
	// The rows are drawn by one component, whose height must follow their number; each row takes
	// the font's height plus one pixel.
	EXPECT_EQ(list->get_stats().get_size().h, 3 * (large_font_total_height + 1));
	// The castles cannot be told apart by name, so the pointer is kept to see which of the two
	// comes first after the direction changes.
	const gebaeude_t *first_castle = list->get_stats().get_rows()[1];

	// equal names keep the world's order in either direction
	press(list, list->get_direction_button());
	EXPECT_EQ(attraction_names(list->get_stats()), (std::vector<std::string>{ "Castle", "Castle", "Abbey" }));
	EXPECT_EQ(list->get_stats().get_rows()[0], first_castle);

	// The direction is still descending from the press before, so the levels run 6, 2, 2.
	press(list, list->get_sort_button());
	EXPECT_EQ(attraction_names(list->get_stats()), (std::vector<std::string>{ "Abbey", "Castle", "Castle" }))
		<< "by passenger level, descending: the abbey's six before the castles' two";
}


// Each row shows its own attraction's name and passenger level.
TEST_F(WorldListsTest, EachAttractionRowShowsItsOwnNameAndLevel)
{
	// Built in the opposite order to the sorted one, so a row that took its text by the world's
	// order instead of its own place would show the wrong name.
	ASSERT_NE(build("Castle", koord(16, 4)), nullptr);
	ASSERT_NE(build("Abbey", koord(4, 4)), nullptr);
	curiositylist_frame_t *list = open<curiositylist_frame_t>(wmagic_attraction_list);
	const curiositylist_stats_t &stats = list->get_stats();
	ASSERT_EQ(stats.get_rows().get_count(), 2u);
	EXPECT_EQ(stats.row_text(0), "Abbey (6)");
	EXPECT_EQ(stats.row_text(1), "Castle (2)");
	// An index past the last row gives an empty text instead of reading beyond the rows.
	EXPECT_EQ(stats.row_text(2), "");
}


TEST_F(WorldListsTest, AttractionNamesAreShortenedToTenBlanks)
{
	struct case_t { const char *name; const char *shown; };
	// Leading blanks go and a run of blanks shrinks to one. Reading ends after the tenth blank, so
	// the "k" is lost while the blank before it stays, and it also ends at a tab. In the last case
	// each blank of the run counts towards the ten although one is shown, so the "b" is not
	// reached.
	const std::vector<case_t> cases = {
		{ "  Old   Mill", "Old Mill" },
		{ "a b c d e f g h i j k", "a b c d e f g h i j " },
		{ "one\ttwo", "one" },
		{ "", "" },
		{ "a          b", "a " },
	};
	for(const case_t &c : cases) {
		EXPECT_EQ(curiositylist_stats_t::short_name(c.name), c.shown) << c.name;
	}
	// Without any blank the length is what ends the text: 300 characters are cut to 255.
	EXPECT_EQ(curiositylist_stats_t::short_name(std::string(300, 'x').c_str()).size(), 255u);
}


TEST_F(WorldListsTest, TheServiceColourTellsCrowdedStopsFromServedOnes)
{
	gebaeude_t *abbey = build("Abbey", koord(10, 10));
	ASSERT_NE(abbey, nullptr);
	// The colour of an attraction that no stop serves yet.
	EXPECT_EQ(curiositylist_stats_t::service_colour(abbey), 171);

	player_t *company = world().get_player(0);
	const koord at(10, 11);
	// The stop lies on the tile next to the abbey. Created bare, it gets its passenger and mail
	// service from the building put on it in the next step.
	halthandle_t stop = haltestelle_t::create(at, company);
	ASSERT_NE(hausbauer_t::build_station_extension_depot(company, w->surface(at)->get_pos(), 0,
		hausbauer_t::get_desc("Halt"), &stop), nullptr);
	ASSERT_TRUE(stop->get_pax_enabled() && stop->get_mail_enabled());
	EXPECT_EQ(curiositylist_stats_t::service_colour(abbey), 53);
	// The limit itself still counts as served: 40 unhappy passengers keep the colour, and the one
	// booked next makes 41 and changes it.
	stop->book(40, haltestelle_t::HALT_UNHAPPY);
	EXPECT_EQ(curiositylist_stats_t::service_colour(abbey), 53);
	stop->book(1, haltestelle_t::HALT_UNHAPPY);
	EXPECT_EQ(curiositylist_stats_t::service_colour(abbey), 131);
}


// --- the goods list ---

TEST_F(WorldListsTest, TheRevenueOfAUnitFollowsTheSpeedDownToItsFloor)
{
	const sint32 base = world().get_settings().get_bonus_basefactor();
	for(uint32 i = 0; i < goods_manager_t::get_count(); i++) {
		const goods_desc_t *g = goods_manager_t::get_info((uint16)i);
		const sint64 value = g->get_value();
		SCOPED_TRACE(g->get_name());
		// At the reference speed a unit earns a thousand times its value, unless the base factor
		// is higher still. With a value of 10 and a base of 125 that is 10000, while a crawling
		// speed may not fall below 10 * 125 = 1250. The 64 bit operands keep the product from
		// overflowing.
		EXPECT_EQ(goods_frame_t::price((uint16)i, 100), value * std::max<sint64>(base, 1000));
		EXPECT_GE(goods_frame_t::price((uint16)i, 1), base * value);
		EXPECT_LE(goods_frame_t::price((uint16)i, 50), goods_frame_t::price((uint16)i, 100));
		// a speed far beyond any reference is held, not wrapped
		EXPECT_GE(goods_frame_t::price((uint16)i, 2000000000), goods_frame_t::price((uint16)i, 100));
	}
}


TEST_F(WorldListsTest, TilesPerMonthAndSpeedsAcrossLineTypes)
{
	struct tiles_t { sint32 shift; sint64 tiles; };
	// Each step of the shift doubles the tiles, from 320 at 18. Small shifts run down to 0, and
	// large ones are held: 63 gives 1280 doubled 40 times, which is the result for a shift of 60.
	for(const tiles_t &t : std::vector<tiles_t>{ { 18, 320 }, { 19, 640 }, { 20, 1280 }, { 21, 2560 }, { 17, 160 },
	                                              { 0, 0 }, { 63, (sint64)1280 << 40 } }) {
		EXPECT_EQ(goods_frame_t::tiles_per_month(t.shift), t.tiles) << t.shift;
	}
	struct speed_t { sint32 v, from, to, shown; };
	// The speed is scaled by to / from: 50 * 160 / 100 = 80, and back again 80 * 100 / 160 = 50.
	// When either reference is zero there is no ratio to use, and the speed stays as it was.
	for(const speed_t &s : std::vector<speed_t>{ { 50, 100, 160, 80 }, { 80, 160, 100, 50 }, { 33, 100, 100, 33 },
	                                              { 50, 0, 160, 50 }, { 50, 100, 0, 50 } }) {
		EXPECT_EQ(goods_frame_t::rescale_speed(s.v, s.from, s.to), s.shown) << s.v << " " << s.from << " " << s.to;
	}

	// in the window: ships (40 km/h) to trains (80 km/h) doubles the speed
	goods_frame_t *list = open<goods_frame_t>(wmagic_goods_list);
	// The chooser's entries count from 0 and the line types from 1, hence the minus one. Setting
	// the selection tells the window nothing by itself here, so the test calls action_triggered as
	// a user's choice would.
	list->get_line_type_chooser().set_selection(kelline_t::shipline - 1);
	list->action_triggered(&list->get_line_type_chooser(), value_t(0));
	EXPECT_EQ(goods_frame_t::get_line_type(), (int)kelline_t::shipline);
	list->get_speed_field().set_value(20);
	list->action_triggered(&list->get_speed_field(), value_t(0));
	// 20 km/h against the ships' 40 km/h is 50 percent. The percentage is what lasts: changing to
	// trains keeps the 50 and moves the field to 40.
	EXPECT_EQ(goods_frame_t::relative_speed_change, 50);
	list->get_line_type_chooser().set_selection(kelline_t::trainline - 1);
	list->action_triggered(&list->get_line_type_chooser(), value_t(0));
	EXPECT_EQ(list->get_speed_field().get_value(), 40);
	EXPECT_EQ(goods_frame_t::relative_speed_change, 50);
	EXPECT_EQ(goods_frame_t::get_line_type(), (int)kelline_t::trainline);
}


TEST_F(WorldListsTest, GoodsOfNoValueNeverShowAndTheFilterKeepsOnlyTheWorldsGoods)
{
	goods_frame_t *list = open<goods_frame_t>(wmagic_goods_list);
	const goods_stats_t &stats = list->get_stats();
	ASSERT_GT(stats.get_count(), 0);
	// A row holds a goods index, so the value is looked up through the goods manager.
	for(int k = 0; k < stats.get_count(); k++) {
		EXPECT_NE(goods_manager_t::get_info(stats.get_row(k))->get_value(), 0);
		EXPECT_NE(goods_manager_t::get_info(stats.get_row(k)), goods_manager_t::none);
	}
	// without factories the filter leaves what the world always carries:
	// passengers and mail
	auto listed = [&stats] {
		// The rows are read through the reference at each call, so the same helper shows the list
		// before and after the filter changes.
		std::vector<std::string> v;
		for(int k = 0; k < stats.get_count(); k++) {
			v.push_back(goods_manager_t::get_info(stats.get_row(k))->get_name());
		}
		return v;
	};
	// The expected two goods hold just as long as no factory adds its own to the world.
	ASSERT_TRUE(world().get_fab_list().empty());
	const std::vector<std::string> all = listed();
	press(list, list->get_filter_checkbox());
	EXPECT_TRUE(goods_frame_t::filter_goods);
	EXPECT_TRUE(list->get_filter_checkbox().pressed);
	const std::vector<std::string> carried = { goods_manager_t::passengers->get_name(), goods_manager_t::mail->get_name() };
	EXPECT_EQ(listed(), carried);
	EXPECT_EQ(stats.get_size().h, 2 * (large_font_total_height + 1));

	// the mine's coal is produced now but has no value: never listed
	place("Mine", koord(4, 4));
	// Both conditions are asserted so that the coal's absence below can have one reason alone: the
	// filter would let it through, its missing value does not.
	ASSERT_TRUE(world().get_goods_list().is_contained(goods_manager_t::get_info("Coal")));
	ASSERT_EQ(goods_manager_t::get_info("Coal")->get_value(), 0);
	// Pressing the button makes the list gather its goods again. It also changes the sort key,
	// which is why both sides are sorted before they are compared.
	press(list, list->get_sort_button());
	std::vector<std::string> shown = listed();
	std::sort(shown.begin(), shown.end());
	std::vector<std::string> expected = carried;
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(shown, expected);
	// With the filter off the full list returns. Its order now follows another key than at the
	// start, so the sizes are compared and not the names.
	press(list, list->get_filter_checkbox());
	EXPECT_EQ(listed().size(), all.size());
}


TEST_F(WorldListsTest, GoodsSortByNumberDescendingListsTheReverseIndexOrder)
{
	goods_frame_t *list = open<goods_frame_t>(wmagic_goods_list);
	press(list, list->get_direction_button());
	const goods_stats_t &stats = list->get_stats();
	for(int k = 1; k < stats.get_count(); k++) {
		// The comparison is strict, so it also finds a goods index listed twice.
		EXPECT_GT(stats.get_row(k - 1), stats.get_row(k));
	}
}


TEST_F(WorldListsTest, TheGoodsListRecordSurvivesAndABadOneOpensWithDefaults)
{
	goods_frame_t *list = open<goods_frame_t>(wmagic_goods_list);
	list->get_line_type_chooser().set_selection(kelline_t::shipline - 1);
	list->action_triggered(&list->get_line_type_chooser(), value_t(0));
	list->get_speed_field().set_value(60);
	list->action_triggered(&list->get_speed_field(), value_t(0));
	// Two presses move the key from 0 to 2, the revenue. Together with the direction, the ships
	// and 60 km/h, nothing in the record is left at its default except the filter.
	press(list, list->get_sort_button());
	press(list, list->get_sort_button());
	press(list, list->get_direction_button());

	struct record_t { sint16 speed; bool reverse, filter; sint16 line_type, sort; };
	// Closes the file before returning its name, so the caller can open it for reading at once.
	// The checks inside are EXPECTs because the lambda returns a value.
	auto write = [this](const std::string &name, const std::function<void(loadsave_t &)> &fill) {
		const std::string file = dir.path() + "/" + name;
		loadsave_t out;
		EXPECT_TRUE(out.wr_open(file.c_str(), loadsave_t::binary, "test/", "0.120.7"));
		fill(out);
		out.close();
		return file;
	};
	// The same function saves and restores the open windows; which of the two it does depends on
	// how the file was opened.
	const std::string saved = write("goods.sve", [](loadsave_t &f) { EXPECT_TRUE(rdwr_all_win(&f)); });
	destroy_all_win(true);
	// With the windows gone and the statics back at their defaults, the values checked below can
	// have come from the file alone.
	reset_statics();
	{
		loadsave_t in;
		ASSERT_TRUE(in.rd_open(saved.c_str()));
		EXPECT_TRUE(rdwr_all_win(&in));
		in.close();
	}
	auto *back = dynamic_cast<goods_frame_t *>(win_get_magic(wmagic_goods_list));
	ASSERT_NE(back, nullptr);
	EXPECT_EQ(goods_frame_t::sortby, goods_frame_t::SORT_BY_REVENUE);
	EXPECT_TRUE(goods_frame_t::sortreverse);
	EXPECT_EQ(goods_frame_t::get_line_type(), (int)kelline_t::shipline);
	EXPECT_EQ(back->get_line_type_chooser().get_selection(), kelline_t::shipline - 1);
	// 60 km/h against the ships' 40 km/h: 150 percent, and the field shows 60 again.
	EXPECT_EQ(goods_frame_t::relative_speed_change, 150);
	EXPECT_EQ(back->get_speed_field().get_value(), 60);

	// records out of range open the defaults with a log line; a speed below
	// one percent of the reference (1 km/h by air) is a record like others
	struct stored_t { record_t r; bool bad; };
	// In turn these hold a line type of 0, below the first one, a line type of 9, a sort key of 5
	// where the keys run from 0 to 4, and a sort key of -1. The last record is accepted although
	// its speed is 0 percent.
	const std::vector<stored_t> stored = {
		{ { 100, true, false, 0, 1 }, true }, { { 100, true, false, 9, 1 }, true }, { { 100, true, false, 2, 5 }, true },
		{ { 100, true, false, 2, -1 }, true }, { { 0, true, false, kelline_t::airline, 1 }, false },
	};
	for(const stored_t &c : stored) {
		const record_t &r = c.r;
		SCOPED_TRACE(testing::Message() << r.line_type << " " << r.sort);
		destroy_all_win(true);
		const std::string file = dir.path() + "/record.rec";
		{
			loadsave_t out;
			ASSERT_TRUE(out.wr_open(file.c_str(), loadsave_t::binary, "test/", "0.120.7"));
			// The rdwr calls take references they could also write to, so a copy is passed instead
			// of the constant record.
			record_t v = r;
			// The binary record is a plain sequence of values without names. These five calls must
			// keep the order in which the window reads them, or each later value is taken for
			// another.
			out.rdwr_short(v.speed);
			out.rdwr_bool(v.reverse);
			out.rdwr_bool(v.filter);
			out.rdwr_short(v.line_type);
			out.rdwr_short(v.sort);
			out.close();
		}
		goods_frame_t *fresh = open<goods_frame_t>(wmagic_goods_list);
		loadsave_t in;
		ASSERT_TRUE(in.rd_open(file.c_str()));
		// Capturing begins after the window has opened, so a line found here was written while the
		// record was read.
		log_capture_t log;
		fresh->rdwr(&in);
		in.close();
		EXPECT_EQ(log.contains("goods list"), c.bad) << log.text();
		const int line_type = c.bad ? goods_frame_t::DEFAULT_LINE_TYPE : r.line_type;
		EXPECT_EQ(goods_frame_t::sortby, c.bad ? 0 : r.sort);
		// Each stored record asks for the reversed order. An accepted one must set it and a
		// refused one must fall back to ascending, so the expected value is simply the opposite of
		// bad.
		EXPECT_EQ(goods_frame_t::sortreverse, !c.bad);
		EXPECT_EQ(goods_frame_t::get_line_type(), line_type);
		EXPECT_EQ(fresh->get_line_type_chooser().get_selection(), line_type - 1);
		// Even a record of 0 percent must leave the speed field at 1 or more.
		EXPECT_GE(fresh->get_speed_field().get_value(), 1);
	}
}


// --- the label list ---

TEST_F(WorldListsTest, LabelsWithoutTextAreNotListedAndPositionsSortByXYText)
{
	put_label(koord(8, 3), 0, "Quarry");
	put_label(koord(3, 9), 0, "Bend");
	put_label(koord(3, 2), 0, "Ford");
	put_label(koord(12, 12), 0, nullptr);
	put_label(koord(5, 5), 1, "Theirs");
	labellist_frame_t *list = open<labellist_frame_t>(wmagic_label_list);
	// the filter starts on: only the active company's labels with text
	EXPECT_EQ(label_rows(list->get_stats()), (std::vector<koord>{ koord(3, 9), koord(3, 2), koord(8, 3) }));

	press(list, list->get_sort_button());
	EXPECT_EQ(labellist_frame_t::sortby, (int)labellist::by_koord);
	// By position x decides first and y second, so the two labels at x = 3 change places compared
	// with the order by text.
	EXPECT_EQ(label_rows(list->get_stats()), (std::vector<koord>{ koord(3, 2), koord(3, 9), koord(8, 3) }));

	press(list, list->get_filter_checkbox());
	EXPECT_FALSE(labellist_frame_t::filter_state);
	EXPECT_FALSE(list->get_filter_checkbox().pressed);
	// Without the filter the other company's label joins at its sorted place. The label without
	// text stays out, which makes four rows for five labels.
	EXPECT_EQ(label_rows(list->get_stats()),
		(std::vector<koord>{ koord(3, 2), koord(3, 9), koord(5, 5), koord(8, 3) }));

	// by company, then by text
	press(list, list->get_sort_button());
	// Company 0 comes first with Bend, Ford and Quarry, then company 1 with Theirs.
	EXPECT_EQ(label_rows(list->get_stats()),
		(std::vector<koord>{ koord(3, 9), koord(3, 2), koord(8, 3), koord(5, 5) }));

	cbuffer_t buf;
	// The row is given a position alone and has to find the label standing there to add its text.
	labellist_stats_t::row_text(buf, koord(8, 3));
	EXPECT_STREQ(buf.get_str(), " (8,3)Quarry");

	// the choice stays for the next window
	destroy_win(wmagic_label_list);
	// The filter lives in a static, so it survives the closing of the window. All four labels are
	// there at once, without a press.
	labellist_frame_t *again = open<labellist_frame_t>(wmagic_label_list);
	EXPECT_FALSE(again->get_filter_checkbox().pressed);
	EXPECT_EQ(again->get_stats().get_rows().get_count(), 4u);
}


TEST_F(WorldListsTest, AfterAMapRotationTheLabelRowsShowTheTurnedPositions)
{
	put_label(koord(3, 5), 0, "Turn");
	labellist_frame_t *list = open<labellist_frame_t>(wmagic_label_list);
	ASSERT_EQ(label_rows(list->get_stats()), std::vector<koord>{ koord(3, 5) });
	world().rotate90();
	ASSERT_EQ(world().get_label_list().get_count(), 1u);
	// The turned position is read from the world instead of being worked out here, so the test
	// does not depend on the map's size or the sense of the turn.
	const koord turned = world().get_label_list().front();
	EXPECT_NE(turned, koord(3, 5));
	// No draw and no event lies between the rotation and this check. The rows have to be turned
	// together with the map, because an old position would point to a tile without the label.
	EXPECT_EQ(label_rows(list->get_stats()), std::vector<koord>{ turned }) << "the window manager turns the list";
	cbuffer_t buf;
	// Looks the label up at its new position, which shows that the turned coordinates lead to the
	// label and not just to some tile.
	labellist_stats_t::row_text(buf, turned);
	EXPECT_NE(std::string(buf.get_str()).find("Turn"), std::string::npos) << buf.get_str();
}


TEST_F(WorldListsTest, ALabelRowCentresTheViewOrOpensTheLabelWindow)
{
	label_t *l = put_label(koord(9, 9), 0, "Here");
	labellist_frame_t *list = open<labellist_frame_t>(wmagic_label_list);
	labellist_stats_t &stats = list->get_stats();
	// The point (5,3) lies on the position button of the first row, so row 0 is remembered as
	// pressed.
	event_t press_button = test_events::mouse(EV_CLICK, MOUSE_LEFTBUTTON, 5, 3, MOUSE_LEFTBUTTON);
	stats.infowin_event(&press_button);
	EXPECT_EQ(stats.get_pressed_row(), 0);
	event_t right = test_events::mouse(EV_RELEASE, MOUSE_RIGHTBUTTON, 80, 3);
	// Released elsewhere and with the other mouse button, it must still clear the remembered row,
	// besides centring the view on the label.
	stats.infowin_event(&right);
	EXPECT_EQ(stats.get_pressed_row(), -1);
	EXPECT_EQ(world().get_viewport()->get_world_position(), koord(9, 9));
	// The label's window is noticed by the number of open windows, so the count is taken just
	// before the click.
	const uint32 before = win_get_open_count();
	event_t left = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, 80, 3);
	stats.infowin_event(&left);
	EXPECT_EQ(win_get_open_count(), before + 1) << "no label window";
	(void)l;
}



// --- pictures ---

TEST_F(WorldListsTest, ListsDrawnForAPersonToLookAt)
{
	found(koord(6, 6))->set_name("Birch");
	stadt_t *oak = found(koord(22, 8));
	oak->set_name("Oak");
	// A shrinking city puts a negative growth into the picture, shown as -1.5 since the other
	// months are left at their values.
	oak->set_month_value(0, stadt_t::HIST_GROWTH, -3);
	fabrik_t *mine = place("Mine", koord(4, 20));
	place("Works", koord(14, 22));
	place("Farm", koord(24, 22));
	mine->recalc_factory_status();
	ASSERT_NE(build("Abbey", koord(10, 14)), nullptr);
	ASSERT_NE(build("Castle", koord(18, 14)), nullptr);
	put_label(koord(3, 3), 0, "Quarry");
	put_label(koord(28, 3), 1, "Theirs");
	// Turned off before the window opens, so the picture shows the labels of both companies.
	labellist_frame_t::filter_state = false;

	// pinned is the number picture_of gave for the accepted picture. A change to the world built
	// above, the font or the drawing alters it, and the picture has to be looked at again before
	// the number is replaced.
	struct picture_t { const char *file; ptrdiff_t magic; std::function<gui_frame_t *()> make; uint32 pinned; };
	const std::vector<picture_t> pictures = {
		{ "citylist_frame.bmp", wmagic_city_list, [this] { return (gui_frame_t *)open<citylist_frame_t>(wmagic_city_list); }, 1372405614u },
		{ "factorylist_frame.bmp", wmagic_factory_list,
		  [this] { return (gui_frame_t *)open<factorylist_frame_t>(wmagic_factory_list); }, 1332258732u },
		{ "curiositylist_frame.bmp", wmagic_attraction_list,
		  [this] { return (gui_frame_t *)open<curiositylist_frame_t>(wmagic_attraction_list); }, 1385573882u },
		{ "goods_frame.bmp", wmagic_goods_list, [this] { return (gui_frame_t *)open<goods_frame_t>(wmagic_goods_list); }, 4167373623u },
		{ "labellist_frame.bmp", wmagic_label_list,
		  [this] { return (gui_frame_t *)open<labellist_frame_t>(wmagic_label_list); }, 1389361064u },
	};
	for(const picture_t &p : pictures) {
		SCOPED_TRACE(p.file);
		gui_frame_t *win = p.make();
		// Drawn once beforehand, so that the lists which gather their rows while drawing are
		// filled when the picture is taken.
		draw(win);
		// pinned after looking at the picture
		EXPECT_EQ(picture_of(win, p.file), p.pinned);
		// Each window is closed before the next one opens, which keeps the lists from appearing in
		// one another's pictures.
		destroy_win(p.magic);
	}
}

} // namespace

#endif

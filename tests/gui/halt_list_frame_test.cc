// The stop list and its filter window: the filters bit by bit (goods
// supplied by the stop's factories too), the sorts on 64-bit waiting counts,
// the rows under the mouse, the goods columns' layout, the settings kept
// across windows, and the pictures of both windows.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <algorithm>
#include <string>
#include <vector>

#include "bauer/fabrikbauer.h"
#include "bauer/goods_manager.h"
#include "descriptor/goods_desc.h"
#include "gui/halt_list_filter_frame.h"
#include "gui/halt_list_frame.h"
#include "halt_windows_fixture.h"
#include "kelfab.h"

namespace {

// Works on the stop list through its static settings, which the list, its filter window and
// passes_filter share. A test either writes these settings directly and asks which stops pass, or
// clicks in the windows and reads the settings afterwards. Since they outlive both windows and
// tests, they are reset before the fixture is set up and again after it is torn down. What the
// list shows is brought up to date by drawing it, so tests draw before they read rows or counts
// changed from outside.
class HaltListFrameTest : public halt_windows_test_t
{
protected:
	void SetUp() override
	{
		reset_statics();
		halt_windows_test_t::SetUp();
	}

	void TearDown() override
	{
		halt_windows_test_t::TearDown();
		reset_statics();
	}

	static void reset_statics()
	{
		halt_list_frame_t::sortby = 0;
		halt_list_frame_t::sortreverse = false;
		halt_list_frame_t::filter_flags = 0;
		halt_list_frame_t::name_filter_value[0] = 0;
		halt_list_frame_t::waren_filter_ab.clear();
		halt_list_frame_t::waren_filter_an.clear();
	}

	halt_list_frame_t *open_list()
	{
		halt_list_frame_t *list = new halt_list_frame_t(company);
		create_win(40, 40, list, wt_info, (ptrdiff_t)wmagic_stop_list);
		return list;
	}

	// Asks the filter about every stop in the world without any window. The names are sorted, so
	// the result does not depend on the order in which the stops are kept.
	static std::vector<std::string> passing()
	{
		std::vector<std::string> v;
		for(halthandle_t h : haltestelle_t::get_alle_haltestellen()) {
			if(passes_filter(*h)) {
				v.push_back(h->get_name());
			}
		}
		std::sort(v.begin(), v.end());
		return v;
	}

	static std::vector<std::string> listed(const halt_list_frame_t *list)
	{
		std::vector<std::string> v;
		for(halthandle_t h : list->get_rows()) {
			v.push_back(h->get_name());
		}
		return v;
	}

	static void draw(gui_frame_t *win) { win->draw(win_get_pos(win), win->get_windowsize()); }

	static const goods_desc_t *wood() { return goods_manager_t::get_info("Wood"); }
};


TEST_F(HaltListFrameTest, EachFilterBitPassesTheStopsItShould)
{
	// Alder a bus stop, Birch a railway station and truck stop
	b->set_station_type(haltestelle_t::railstation | haltestelle_t::loadingbay);
	using L = halt_list_frame_t;
	struct row_t { int flags; const char *name; std::vector<std::string> pass; };
	// Without ANY_FILTER all stops pass, whatever else is set. With it, each main bit that is on
	// has to be met, and a main bit with no sub-option chosen passes nothing. The text "ld" is
	// found in Alder but not in Birch.
	const std::vector<row_t> rows = {
		{ 0, nullptr, { "Alder", "Birch" } },
		{ 0x2, "ld", { "Alder", "Birch" } },
		{ L::ANY_FILTER, nullptr, { "Alder", "Birch" } },
		{ L::ANY_FILTER | L::NAME_FILTER, "ld", { "Alder" } },
		{ L::ANY_FILTER | L::NAME_FILTER, "", { "Alder", "Birch" } },
		{ L::ANY_FILTER | L::TYPE_FILTER, nullptr, {} },
		{ L::ANY_FILTER | L::TYPE_FILTER | L::BUSHALT_FILTER, nullptr, { "Alder" } },
		{ L::ANY_FILTER | L::TYPE_FILTER | L::BAHNHOF_FILTER, nullptr, { "Birch" } },
		{ L::ANY_FILTER | L::TYPE_FILTER | L::FRACHTHOF_FILTER, nullptr, { "Birch" } },
		{ L::ANY_FILTER | L::TYPE_FILTER | L::ANLEGER_FILTER | L::AIRPORT_FILTER | L::MONORAILSTOP_FILTER |
		  L::MAGLEVSTOP_FILTER | L::NARROWGAUGESTOP_FILTER | L::TRAMSTOP_FILTER, nullptr, {} },
		// a sub-option alone does nothing without its main bit
		{ L::ANY_FILTER | L::BAHNHOF_FILTER, nullptr, { "Alder", "Birch" } },
		{ L::ANY_FILTER | L::SPECIAL_FILTER, nullptr, {} },
		{ L::ANY_FILTER | L::SPECIAL_FILTER | L::UEBERFUELLT_FILTER, nullptr, {} },
		{ L::ANY_FILTER | L::SPECIAL_FILTER | L::OHNEVERB_FILTER, nullptr, { "Alder", "Birch" } },
		// empty goods lists reject every stop
		{ L::ANY_FILTER | L::WARE_AB_FILTER, nullptr, {} },
		{ L::ANY_FILTER | L::WARE_AN_FILTER, nullptr, {} },
	};
	for(const row_t &r : rows) {
		L::filter_flags = r.flags;
		snprintf(L::name_filter_value, sizeof(L::name_filter_value), "%s", r.name ? r.name : "");
		EXPECT_EQ(passing(), r.pass) << std::hex << r.flags;
	}

	// passengers count where the stop handles them; the "none" goods never
	L::filter_flags = L::ANY_FILTER | L::WARE_AB_FILTER;
	// The mode 1 adds, 0 removes and -1 toggles. The "none" goods are refused, so the list stays
	// empty.
	L::set_ware_filter_ab(goods_manager_t::none, 1);
	EXPECT_TRUE(L::waren_filter_ab.empty());
	L::set_ware_filter_ab(goods_manager_t::passengers, 1);
	EXPECT_EQ(passing(), (std::vector<std::string>{ "Alder", "Birch" }) );
	// Toggling takes passengers out and, in the next line, puts wood in, so wood alone is left and
	// neither stop handles it yet.
	L::set_ware_filter_ab(goods_manager_t::passengers, -1);
	L::set_ware_filter_ab(wood(), -1);
	EXPECT_TRUE(passing().empty());

	// the stop's factory makes it pass the supply filter for wood, though it
	// handles no goods itself
	ASSERT_FALSE(a->get_ware_enabled());
	// One row below Alder's tile, near enough for the stop to be linked with it.
	fabrik_t *forest = new fabrik_t(koord3d(koord(AT_A, ROW + 1), world().lookup_hgt(koord(AT_A, ROW + 1))), nullptr,
		factory_builder_t::get_desc("Timber forest"));
	world().add_fab(forest);
	// The stop looks for its factories again, as the forest was added after the stop was built.
	a->verbinde_fabriken();
	ASSERT_TRUE(a->get_fab_list().is_contained(forest));
	EXPECT_EQ(passing(), (std::vector<std::string>{ "Alder" }));
	// a forest takes no wood
	L::filter_flags = L::ANY_FILTER | L::WARE_AN_FILTER;
	L::set_ware_filter_an(wood(), 1);
	EXPECT_TRUE(passing().empty());
}


TEST_F(HaltListFrameTest, TheGoodsListsAddRemoveToggleAndSkipTheNoneGoods)
{
	using L = halt_list_frame_t;
	// Toggling all on an empty list selects all, so this also fixes the order of the entries,
	// which is that of the goods manager.
	L::set_alle_ware_filter_ab(-1);
	std::vector<const goods_desc_t *> all;
	for(const goods_desc_t *g : goods_manager_t::goods) {
		if(g != goods_manager_t::none) {
			all.push_back(g);
		}
	}
	std::vector<const goods_desc_t *> got;
	for(const goods_desc_t *g : L::waren_filter_ab) {
		got.push_back(g);
	}
	EXPECT_EQ(got, all);
	// Wood is already in the list; adding it again must not make a second entry.
	L::set_ware_filter_ab(wood(), 1);
	EXPECT_EQ(L::waren_filter_ab.get_count(), all.size());
	L::set_ware_filter_ab(wood(), 0);
	// The second removal finds nothing to remove and must leave the list as it is.
	L::set_ware_filter_ab(wood(), 0);
	EXPECT_FALSE(L::waren_filter_ab.is_contained(wood()));
	// Each goods changes its state: all but wood were in and go out, wood was out and comes in, so
	// one entry is left.
	L::set_alle_ware_filter_ab(-1);
	ASSERT_EQ(L::waren_filter_ab.get_count(), 1u);
	EXPECT_EQ(L::waren_filter_ab.front(), wood());
	L::set_alle_ware_filter_ab(0);
	EXPECT_TRUE(L::waren_filter_ab.empty());
	L::set_alle_ware_filter_an(1);
	EXPECT_EQ(L::waren_filter_an.get_count(), all.size());
}


TEST_F(HaltListFrameTest, SortsAreStrictOrdersOnWaitingCountsBeyond32Bits)
{
	const halthandle_t c = demo_bus_stop(demo->w, ROW, 10, company);
	ASSERT_TRUE(c.is_bound());
	c->set_name("Cedar");
	// differences that do not fit in 32 bits
	a->book((sint64)3 << 31, haltestelle_t::HALT_WAITING);
	b->book(-((sint64)3 << 31), haltestelle_t::HALT_WAITING);
	halt_list_frame_t *list = open_list();
	EXPECT_EQ(listed(list), (std::vector<std::string>{ "Alder", "Birch", "Cedar" }));
	click(list, list->get_sort_button());
	EXPECT_EQ(halt_list_frame_t::sortby, 1);
	EXPECT_STREQ(list->get_sort_button().get_text(), "hl_btn_sort_waiting");
	EXPECT_EQ(listed(list), (std::vector<std::string>{ "Birch", "Cedar", "Alder" }));
	click(list, list->get_direction_button());
	EXPECT_EQ(listed(list), (std::vector<std::string>{ "Alder", "Cedar", "Birch" }));
	// Back to the ascending direction; the orders below and the check of compare_halts count on
	// it.
	click(list, list->get_direction_button());
	// by type; equal types fall back to the names
	b->set_station_type(haltestelle_t::railstation);
	click(list, list->get_sort_button());
	EXPECT_EQ(listed(list), (std::vector<std::string>{ "Birch", "Alder", "Cedar" }));
	// The third click wraps from 2 to 0, as there are three sort orders.
	click(list, list->get_sort_button());
	EXPECT_EQ(halt_list_frame_t::sortby, 0);

	// A sort needs a comparison in which no stop comes before itself, no two come before each
	// other, and x before y before z puts x before z. All 27 triples are tried for each of the
	// three orders.
	for(int by = 0; by < 3; by++) {
		halt_list_frame_t::sortby = by;
		for(halthandle_t x : { a, b, c }) {
			EXPECT_FALSE(halt_list_frame_t::compare_halts(x, x));
			for(halthandle_t y : { a, b, c }) {
				EXPECT_FALSE(halt_list_frame_t::compare_halts(x, y) && halt_list_frame_t::compare_halts(y, x));
				for(halthandle_t z : { a, b, c }) {
					if(halt_list_frame_t::compare_halts(x, y) && halt_list_frame_t::compare_halts(y, z)) {
						EXPECT_TRUE(halt_list_frame_t::compare_halts(x, z)) << by;
					}
				}
			}
		}
	}
}


TEST_F(HaltListFrameTest, ReleasesSelectRowsOnlyBelowTheButtonsAndFilteredRowsAreSkipped)
{
	halt_list_frame_t *list = open_list();
	// Drawn once before the mouse is used, so that the rows stand where the releases are aimed.
	draw(list);
	const sint16 y0 = halt_list_frame_t::rows_top();
	const scr_coord at = win_get_pos(list);
	const auto release = [&](sint16 y) {
		// Both stop windows are closed first, so one that is open afterwards was opened by this
		// release. An empty result means that no row was hit.
		destroy_win((ptrdiff_t)wmagic_stop_info + a.get_id());
		destroy_win((ptrdiff_t)wmagic_stop_info + b.get_id());
		event_t press = test_events::mouse(EV_CLICK, MOUSE_LEFTBUTTON, at.x + 60, at.y + y, 1);
		check_pos_win(&press);
		event_t up = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, at.x + 60, at.y + y, 0);
		check_pos_win(&up);
		if(win_get_magic((ptrdiff_t)wmagic_stop_info + a.get_id())) {
			return std::string("Alder");
		}
		return win_get_magic((ptrdiff_t)wmagic_stop_info + b.get_id()) ? std::string("Birch") : std::string();
	};
	EXPECT_EQ(release((sint16)(y0 - 10)), "");
	// The top line itself still belongs to no row; the first row starts one pixel below it.
	EXPECT_EQ(release(y0), "");
	EXPECT_EQ(release((sint16)(y0 + 1)), "Alder");
	EXPECT_EQ(release((sint16)(y0 + 28)), "Birch");
	// Two rows are listed, and this is below the second.
	EXPECT_EQ(release((sint16)(y0 + 60)), "");

	// the filter on and only Birch named: Birch takes the first row
	halt_list_frame_t::filter_flags = halt_list_frame_t::NAME_FILTER;
	snprintf(halt_list_frame_t::name_filter_value, sizeof(halt_list_frame_t::name_filter_value), "Bir");
	click(list, list->get_filter_switch());
	EXPECT_STREQ(list->get_filter_switch().get_text(), "hl_btn_filter_enable");
	draw(list);
	EXPECT_EQ(list->get_filtered_count(), 1u);
	EXPECT_EQ(release((sint16)(y0 + 1)), "Birch");
	EXPECT_EQ(release((sint16)(y0 + 28)), "");

	// a stop that goes is gone at the next draw
	haltestelle_t::destroy(b);
	draw(list);
	EXPECT_EQ(list->get_rows().get_count(), 1u);
	// Only Alder is left in the rows, and "Bir" is not in its name. The rows count all stops of
	// the list, the filtered count those that pass.
	EXPECT_EQ(list->get_filtered_count(), 0u);
}


TEST_F(HaltListFrameTest, TheFilterWindowEditsTheSharedSettingsAndGoesWithItsList)
{
	halt_list_frame_t *list = open_list();
	click(list, list->get_filter_settings_button());
	halt_list_filter_frame_t *filter = list->get_filter_window();
	ASSERT_NE(filter, nullptr);
	// The filter window's magic number is the address of its list, which ties it to this one list.
	EXPECT_EQ(win_get_magic((ptrdiff_t)list), filter);
	// beside the list, so that clicks on either reach it
	win_set_pos(filter, 100, 325);

	struct layout_t { sint16 width; sint16 accepted_x; sint16 supplied_x; };
	for(const layout_t &l : { layout_t{ 488, 158, 329 }, layout_t{ 395, 127, 267 } }) {
		filter->set_windowsize(scr_size(l.width, filter->get_windowsize().h));
		// A resize by nothing, which lays the columns out for the width just set.
		filter->resize(scr_coord(0, 0));
		// In each column the pane, its heading and its first button start at the same x, so they
		// have to move together when the width changes.
		EXPECT_EQ(filter->get_accepted_pane().get_pos().x, l.accepted_x) << l.width;
		EXPECT_EQ(filter->get_supplied_pane().get_pos().x, l.supplied_x) << l.width;
		EXPECT_EQ(filter->get_filter_button(1).get_pos().x, l.accepted_x) << l.width;
		EXPECT_EQ(filter->get_accepted_button(0).get_pos().x, l.accepted_x) << l.width;
		EXPECT_EQ(filter->get_supplied_button(0).get_pos().x, l.supplied_x) << l.width;
	}

	// every goods but "None" in each column
	size_t columns = 0;
	for(const auto *item : filter->get_items()) {
		EXPECT_NE(item->get_goods(), goods_manager_t::none);
		columns++;
	}
	// Each goods appears twice, once as accepted and once as supplied; the 1 taken off is the
	// "None" goods.
	EXPECT_EQ(columns, 2 * (goods_manager_t::get_count() - 1));

	// the checkboxes set their bits; "none" empties a list
	click(filter, filter->get_filter_button(6));
	// The flags equal this one bit, so opening the filter window has set none by itself.
	EXPECT_EQ(halt_list_frame_t::filter_flags, halt_list_frame_t::BAHNHOF_FILTER);
	click(filter, filter->get_filter_button(2));
	click(filter, filter->get_supplied_button(2));
	// The supplied column's buttons must change its own list only, which is why the accepted list
	// is checked to be still empty.
	EXPECT_EQ(halt_list_frame_t::waren_filter_ab.get_count(), goods_manager_t::get_count() - 1);
	EXPECT_TRUE(halt_list_frame_t::waren_filter_an.empty());
	click(filter, filter->get_supplied_button(1));
	EXPECT_TRUE(halt_list_frame_t::waren_filter_ab.empty());
	click(list, list->get_filter_switch());
	draw(list);
	EXPECT_EQ(list->get_filtered_count(), 0u);
	click(filter, filter->get_accepted_button(0));
	EXPECT_EQ(halt_list_frame_t::waren_filter_an.get_count(), goods_manager_t::get_count() - 1);

	// the name input writes the shared text
	click(filter, filter->get_name_input());
	type('A');
	type(KEL_KEY_ENTER);
	EXPECT_STREQ(halt_list_frame_t::name_filter_value, "A");

	// closing the list closes the filter window; the next list finds the
	// settings unchanged
	destroy_win(list);
	EXPECT_EQ(win_get_magic((ptrdiff_t)list), nullptr);
	// The filter window went with the list. Left open, it would hold on to a list that no longer
	// exists.
	EXPECT_EQ(win_get_open_count(), 0);
	list = open_list();
	click(list, list->get_filter_settings_button());
	filter = list->get_filter_window();
	ASSERT_NE(filter, nullptr);
	win_set_pos(filter, 100, 325);
	draw(filter);
	EXPECT_TRUE(filter->get_filter_button(6).pressed);
	EXPECT_TRUE(filter->get_filter_button(2).pressed);
	EXPECT_STREQ(filter->get_name_input().get_text(), "A");
	// The switch of the new list shows the state kept in the shared flags, not a default of its
	// own.
	EXPECT_STREQ(list->get_filter_switch().get_text(), "hl_btn_filter_enable");
	// the filter window closed by the list's button
	click(list, list->get_filter_settings_button());
	// The list also has to forget the closed window, or its next click would use a pointer to a
	// window that is gone.
	EXPECT_EQ(list->get_filter_window(), nullptr);
}


TEST_F(HaltListFrameTest, TheListAndItsFilterWindowArePinned)
{
	start_bus();
	halt_list_frame_t *list = open_list();
	list->resize(scr_coord(0, -60));
	// Taken before the filter window is opened, so that it cannot show in the list's picture.
	const uint32 list_sum = picture(list, "halt_list.bmp");
	click(list, list->get_filter_settings_button());
	halt_list_filter_frame_t *filter = list->get_filter_window();
	ASSERT_NE(filter, nullptr);
	// A fixed place, so the picture does not depend on where the window happens to open.
	win_set_pos(filter, 100, 20);
	const uint32 filter_sum = picture(filter, "halt_list_filter.bmp");
	// pinned after looking at the pictures
	EXPECT_EQ(list_sum, 2409486204u);
	EXPECT_EQ(filter_sum, 275391062u);
}

} // namespace

#endif

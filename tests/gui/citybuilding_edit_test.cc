// The city building and attraction pickers: which kinds and years are
// listed, the layout arrows of each, the house-building tool's parameter
// text and previews, and a monument that leaves the list once built.

#include "gui/citybuilding_edit.h"

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <climits>

#include "editor_pickers_fixture.h"
#include "keltool_building.h"

namespace {

// Builds a pak node for one building. Dates count months as year * 12, so the default retirement
// of 2999 * 12 = 35988 still fits a uint16 and lies far beyond the start month.
pak_node_t building(const char *name, uint8 type, uint8 layouts = 1, sint16 sx = 1, sint16 sy = 1,
	uint16 retire = 2999 * 12)
{
	pak_building_t b;
	b.name = name;
	b.type = type;
	b.level = 2;
	b.layouts = layouts;
	b.size_x = sx;
	b.size_y = sy;
	b.retire_date = retire;
	std::vector<pak_node_t> tiles;
	// Runs on across the layouts and is not reset for each. "Castle" with four layouts of 2 x 1
	// gets tiles 0 to 7, and its layout 1 uses tiles 2 and 3.
	uint16 index = 0;
	for(uint8 l = 0; l < layouts; l++) {
		const sint16 n = (sint16)(sx * sy);
		for(sint16 t = 0; t < n; t++) {
			// every tile a picture of its own
			tiles.push_back(pak_simple_tile_node(index,
				editor_pickers_test_t::flat_tile((uint32)(0x0400 + 0x0C63 * index + 0x1000 * (type & 3)) & 0x7FFF)));
			index++;
		}
	}
	return pak_building_node(b, std::move(tiles));
}

class BuildingPickers : public editor_pickers_test_t
{
protected:
	uint32 month = 0;

	void SetUp() override
	{
		editor_pickers_test_t::SetUp();
		// the month the world starts in, for a building retiring in it
		{
			// The start month is needed for a description that is loaded later, so a small world
			// is made to ask for it. It is gone again at the end of this block, before load()
			// runs.
			test_world_t probe(4, 4);
			month = probe.world().get_current_month();
		}
		std::vector<pak_node_t> nodes;
		nodes.push_back(building("Villa", building_desc_t::city_residential, 4));
		nodes.push_back(building("Cottage", building_desc_t::city_residential));
		nodes.push_back(building("Shop", building_desc_t::city_commercial));
		nodes.push_back(building("Works", building_desc_t::city_industrial));
		// Retiring in the very month the world starts in, this one counts as obsolete from the
		// beginning.
		nodes.push_back(building("Old house", building_desc_t::city_residential, 1, 1, 1, (uint16)month));
		nodes.push_back(building("Fountain", building_desc_t::attraction_city));
		nodes.push_back(building("Castle", building_desc_t::attraction_land, 4, 2, 1));
		nodes.push_back(building("Statue", building_desc_t::monument));
		load(std::move(nodes), {});
		// Without the timeline no building would be held back by its retirement date, and "Old
		// house" could not test the obsolete box.
		welt().get_settings().set_use_timeline(1);
	}

	void TearDown() override
	{
		// The tools are static and outlive the test, so their parameter pointers are cleared
		// before the next test can meet them.
		citybuilding_edit_frame_t::tool().default_param = nullptr;
		curiosity_edit_frame_t::tool().default_param = nullptr;
		editor_pickers_test_t::TearDown();
	}

	// Opened under a fixed magic number, by which the tests can close the window again without its
	// pointer.
	citybuilding_edit_frame_t *city() { return open(new citybuilding_edit_frame_t(company()), wmagic_edit_house); }
	curiosity_edit_frame_t *sights() { return open(new curiosity_edit_frame_t(company()), wmagic_edit_attraction); }
};

} // namespace


TEST_F(BuildingPickers, TheThirdKindAndObsoleteBuildingsAreListedOnlyWhenAskedFor)
{
	// "Works" is of the third kind, whose box is off at first. The rows come sorted by name,
	// although "Villa" is loaded first.
	citybuilding_edit_frame_t *win = city();
	ASSERT_TRUE(win->get_timeline_box().pressed);
	// "Old house" retires this month
	EXPECT_EQ(rows(win), (std::vector<std::string>{ "Cottage", "Shop", "Villa" }));
	click(win, win->get_obsolete_box());
	EXPECT_EQ(rows(win), (std::vector<std::string>{ "Cottage", "Old house", "Shop", "Villa" }));
	click(win, win->get_kind_box(2));
	EXPECT_EQ(rows(win), (std::vector<std::string>{ "Cottage", "Old house", "Shop", "Villa", "Works" }));
	// Switching off the first kind takes away Cottage, Old house and Villa together; the obsolete
	// box does not keep a building whose kind is off.
	click(win, win->get_kind_box(0));
	EXPECT_EQ(rows(win), (std::vector<std::string>{ "Shop", "Works" }));

	curiosity_edit_frame_t *att = sights();
	EXPECT_EQ(rows(att), (std::vector<std::string>{ "Castle", "Fountain" }));
	click(att, att->get_kind_box(2));
	EXPECT_EQ(rows(att), (std::vector<std::string>{ "Castle", "Fountain", "Statue" }));
}


TEST_F(BuildingPickers, TheArrowsRunThroughTheLayoutsOfEachPicker)
{
	// The second character of the parameter is the layout: a digit, 'A' for auto or '#' for
	// random. get_rotation() gives 254 for auto.
	const char R = '#', A = 'A';
	citybuilding_edit_frame_t *win = city();
	// the arrows do nothing without a selection
	click(win, win->get_rotate_right());
	EXPECT_EQ(win->get_rotation(), 0);
	click_row(win, row_of(win, "Villa"));
	EXPECT_EQ(win->get_rotation(), 254);
	EXPECT_STREQ(win->get_rot_str(), "auto");
	// From auto, seven presses lead to random, through 0 to 3, to auto and to random again: in
	// this picker the arrows run in a circle.
	const char city_right[] = { R, '0', '1', '2', '3', A, R };
	for(char expected : city_right) {
		click(win, win->get_rotate_right());
		EXPECT_EQ(citybuilding_edit_frame_t::get_param()[1], expected);
	}
	EXPECT_STREQ(citybuilding_edit_frame_t::get_param(), "0#Villa");
	EXPECT_STREQ(win->get_rot_str(), "random");
	click(win, win->get_rotate_left());
	EXPECT_STREQ(win->get_rot_str(), "auto");
	click(win, win->get_rotate_left());
	EXPECT_STREQ(win->get_rot_str(), "3");
	// a building of one layout starts at 0
	click_row(win, row_of(win, "Cottage"));
	EXPECT_STREQ(win->get_rot_str(), "0");
	EXPECT_EQ(selected(), &citybuilding_edit_frame_t::tool());

	curiosity_edit_frame_t *att = sights();
	click_row(att, row_of(att, "Castle"));
	EXPECT_STREQ(att->get_rot_str(), "random");
	// The attraction picker has no auto and does not wrap. It starts at random, and the fifth
	// press to the right stays at 3; to the left it stops at random in the same way.
	const char sight_right[] = { '0', '1', '2', '3', '3' };
	for(char expected : sight_right) {
		click(att, att->get_rotate_right());
		EXPECT_EQ(curiosity_edit_frame_t::get_param()[1], expected);
	}
	const char sight_left[] = { '2', '1', '0', R, R };
	for(char expected : sight_left) {
		click(att, att->get_rotate_left());
		EXPECT_EQ(curiosity_edit_frame_t::get_param()[1], expected);
	}
}


TEST_F(BuildingPickers, AnAttractionsParameterNamesClimateCheckLayoutAndName)
{
	curiosity_edit_frame_t *att = sights();
	click_row(att, row_of(att, "Castle"));
	// Starting from random, the four presses pass 0, 1 and 2 and end at layout 3, the second
	// character of "03Castle".
	for(int i = 0; i < 4; i++) {
		click(att, att->get_rotate_right());
	}
	EXPECT_STREQ(curiosity_edit_frame_t::get_param(), "03Castle");
	EXPECT_EQ(selected(), &curiosity_edit_frame_t::tool());
	EXPECT_EQ(curiosity_edit_frame_t::tool().get_id(), 0x1000 | TOOL_BUILD_HOUSE);
	click(att, att->get_climates_box());
	EXPECT_STREQ(curiosity_edit_frame_t::get_param(), "13Castle");
}


TEST_F(BuildingPickers, ThePreviewsShowTheTilesOfTheLayout)
{
	curiosity_edit_frame_t *att = sights();
	click_row(att, row_of(att, "Castle"));
	const building_desc_t *castle = att->get_bld_desc();
	ASSERT_NE(castle, nullptr);
	// The presses add up over the cases, as the window stays open: none leaves random, two more
	// lead through layout 0 to layout 1. shown marks the used positions among the four previews,
	// and tiles lists the tile for each used one in the same order.
	const struct { int presses; int shown[4]; koord tiles[2]; } cases[] = {
		// two tiles along x: left and front positions
		{ 0, { 0, 1, 0, 1 }, { koord(0, 0), koord(1, 0) } },
		// layout 1 turns it along y: right and front
		{ 2, { 0, 0, 1, 1 }, { koord(0, 0), koord(0, 1) } },
	};
	for(const auto &c : cases) {
		for(int i = 0; i < c.presses; i++) {
			click(att, att->get_rotate_right());
		}
		// Random (255) has no tiles of its own to show, so its preview is compared with layout 0.
		const uint8 layout = att->get_rotation() == 255 ? 0 : att->get_rotation();
		SCOPED_TRACE((int)layout);
		int next = 0;
		for(int p = 0; p < 4; p++) {
			if(c.shown[p]) {
				const koord t = c.tiles[next++];
				// Each tile was given a picture of its own, so an equal image number means the
				// right tile and not just some tile of the castle.
				EXPECT_EQ(att->get_preview(p).get_image(), castle->get_tile(layout, t.x, t.y)->get_background(0, 0, 0)) << p;
				EXPECT_NE(att->get_preview(p).get_image(), NO_IMAGE) << p;
			}
			else {
				EXPECT_EQ(att->get_preview(p).get_image(), NO_IMAGE) << p;
			}
		}
	}
}


TEST_F(BuildingPickers, ABuiltMonumentLeavesTheListAtTheNextRedraw)
{
	curiosity_edit_frame_t *att = sights();
	// Monuments are the third kind here too, hidden until their box is pressed.
	click(att, att->get_kind_box(2));
	click_row(att, row_of(att, "Statue"));
	ASSERT_EQ(selected(), &curiosity_edit_frame_t::tool());
	const building_desc_t *statue = att->get_bld_desc();
	ASSERT_NE(hausbauer_t::build(company(), w->surface(koord(3, 3))->get_pos(), 0, statue), nullptr);
	// Building does not touch the open window's list; the row goes at the next draw. The selection
	// is then cleared as well, and the query tool takes the place of a tool that would build the
	// same monument again.
	EXPECT_NE(row_of(att, "Statue"), -1);
	att->draw(win_get_pos(att), att->get_windowsize());
	EXPECT_EQ(row_of(att, "Statue"), -1);
	EXPECT_EQ(att->get_bld_desc(), nullptr);
	EXPECT_TRUE(query_selected());
}


TEST_F(BuildingPickers, ClosingGivesTheQueryToolBackOnlyForItsOwnTool)
{
	citybuilding_edit_frame_t *win = city();
	click_row(win, 0);
	ASSERT_EQ(selected(), &citybuilding_edit_frame_t::tool());
	destroy_win(wmagic_edit_house);
	EXPECT_TRUE(query_selected());

	win = city();
	click_row(win, 0);
	// Another house-building tool, chosen while the picker is still open. Closing must compare the
	// selected tool with the picker's own, or it would take away a tool the player picked
	// elsewhere.
	tool_t *other = tool_t::general_tool[TOOL_BUILD_HOUSE];
	welt().set_tool(other, company());
	destroy_win(wmagic_edit_house);
	EXPECT_EQ(selected(), other);
}


TEST_F(BuildingPickers, PicturesPinned)
{
	citybuilding_edit_frame_t *win = city();
	// A row is selected first, so the picture includes the previews and the layout text.
	click_row(win, row_of(win, "Villa"));
	// pinned after looking at the pictures
	EXPECT_EQ(picture(win, "citybuilding_picker.bmp"), 961632988u);
	destroy_win(wmagic_edit_house);
	curiosity_edit_frame_t *att = sights();
	click_row(att, row_of(att, "Castle"));
	EXPECT_EQ(picture(att, "curiosity_picker.bmp"), 636598651u);
}

#endif

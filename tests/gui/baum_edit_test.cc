// The tree picker: the order of its list in both tabs, the information
// text, the planting tool's parameter text, and the tool given back on
// close; the picker base's tab and box reactions are checked here as well.

#include "gui/baum_edit.h"

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include "descriptor/tree_desc.h"
#include "editor_pickers_fixture.h"
#include "keltool_land.h"
#include "support/log_capture.h"

namespace {

pak_node_t tree(const char *name, uint16 climates, uint8 seasons, int rows, const char *credit = nullptr)
{
	pak_tree_t t;
	t.name = name;
	t.credit = credit;
	t.climates = climates;
	t.seasons = seasons;
	const int columns = seasons == 0 ? 1 : seasons;
	for(int r = 0; r < rows; r++) {
		std::vector<pak_node_t> row;
		for(int c = 0; c < columns; c++) {
			// a tile coloured by type, season and age
			row.push_back(pak_image_node(editor_pickers_test_t::flat_tile((uint32)(0x0400 + r * 0x0842 + c * 0x21
				+ (name[0] & 7) * 0x1000) & 0x7FFF), true));
		}
		t.images.push_back(std::move(row));
	}
	return pak_tree_node(t);
}

class TreePicker : public editor_pickers_test_t
{
protected:
	void SetUp() override
	{
		// two types that translate alike
		translations = "Zeta\nOak\nAlpha\nOak\nBirch\nBirch\n";
		editor_pickers_test_t::SetUp();
		std::vector<pak_node_t> trees;
		trees.push_back(tree("Zeta", temperate_climate_bit, 2, 5, "Ann"));
		trees.push_back(tree("Birch", 0, 0, 10));
		trees.push_back(tree("Alpha", temperate_climate_bit | arctic_climate_bit, 1, 5));
		load({}, std::move(trees));
		welt().get_settings().set_use_timeline(0);
	}

	void TearDown() override
	{
		baum_edit_frame_t::baum_tool().default_param = nullptr;
		editor_pickers_test_t::TearDown();
	}

	baum_edit_frame_t *open_picker() { return open(new baum_edit_frame_t(company()), wmagic_edit_tree); }
};

} // namespace


TEST_F(TreePicker, EqualTranslationsKeepTheOrderOfTheObjectNamesInBothTabs)
{
	baum_edit_frame_t *win = open_picker();
	EXPECT_EQ(rows(win), (std::vector<std::string>{ "Birch", "Oak", "Oak" }));
	click_row(win, 1);
	ASSERT_NE(win->get_tree_desc(), nullptr);
	EXPECT_STREQ(win->get_tree_desc()->get_name(), "Alpha");

	click_tab(win, 1);
	EXPECT_FALSE(win->is_showing_translated());
	EXPECT_EQ(rows(win), (std::vector<std::string>{ "Birch", "Alpha", "Zeta" }));
	// the selection follows its type into the other tab
	EXPECT_EQ(win->get_list().get_selection(), 1);

	// the tab already shown: nothing is rebuilt, the selection stays
	win->get_list().set_selection(2);
	click_tab(win, 1);
	EXPECT_EQ(win->get_list().get_selection(), 2);
	click_tab(win, 0);
	EXPECT_TRUE(win->is_showing_translated());
	EXPECT_EQ(rows(win), (std::vector<std::string>{ "Birch", "Oak", "Oak" }));
}


TEST_F(TreePicker, ASelectionArmsThePlantingToolWithItsOptions)
{
	const struct { bool ignore_climates, random_age; const char *param; } cases[] = {
		{ false, true, "01,Alpha" },
		{ false, false, "00,Alpha" },
		{ true, false, "10,Alpha" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.param);
		baum_edit_frame_t *win = open_picker();
		EXPECT_EQ(win->get_timeline_box().get_text(), std::string("Random age"));
		if(win->get_timeline_box().pressed != c.random_age) {
			click(win, win->get_timeline_box());
		}
		if(c.ignore_climates) {
			click(win, win->get_climates_box());
			// an option box rebuilds the list but keeps the tab
			EXPECT_TRUE(win->is_showing_translated());
		}
		click_row(win, 1);
		tool_plant_tree_t &tool = baum_edit_frame_t::baum_tool();
		EXPECT_EQ(selected(), &tool);
		ASSERT_NE(tool.default_param, nullptr);
		EXPECT_STREQ(tool.default_param, c.param);
		EXPECT_EQ(tool.get_id(), 0x1000 | TOOL_PLANT_TREE);
		destroy_win(wmagic_edit_tree);
	}
}


TEST_F(TreePicker, TheInformationNamesClimatesSeasonsAndTheAuthor)
{
	baum_edit_frame_t *win = open_picker();
	const struct { int row; const char *text; } cases[] = {
		// no climate bits, no season count: ten image rows are two seasons
		{ 0, "Birch\n\nallowed climates:\nNone\n\nSeasons 2\n" },
		{ 1, "Oak\n\nallowed climates:\n - temperate\n - arctic\n\nSeasons 1\n" },
		{ 2, "Oak\n\nallowed climates:\n - temperate\n\nSeasons 2\n\nConstructed by Ann\n" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.row);
		click_row(win, c.row);
		EXPECT_STREQ(win->get_info_text(), c.text);
		// the front position shows growth stage 3 of the first season
		EXPECT_EQ(win->get_preview(3).get_image(), win->get_tree_desc()->get_images()->get_image_id(3, 0));
		EXPECT_NE(win->get_preview(3).get_image(), NO_IMAGE);
		for(int p = 0; p < 3; p++) {
			EXPECT_EQ(win->get_preview(p).get_image(), NO_IMAGE);
		}
	}
}


TEST_F(TreePicker, ClosingGivesTheQueryToolBackOnlyForItsOwnTool)
{
	baum_edit_frame_t *win = open_picker();
	click_row(win, 0);
	ASSERT_EQ(selected(), &baum_edit_frame_t::baum_tool());
	destroy_win(wmagic_edit_tree);
	EXPECT_TRUE(query_selected());

	win = open_picker();
	click_row(win, 0);
	tool_t *other = tool_t::general_tool[TOOL_PLANT_TREE];
	welt().set_tool(other, company());
	ASSERT_EQ(selected(), other);
	destroy_win(wmagic_edit_tree);
	EXPECT_EQ(selected(), other);
}


TEST_F(TreePicker, TheWindowKeepsItsLeastSize)
{
	baum_edit_frame_t *win = open_picker();
	const scr_size least = win->get_min_windowsize();
	const sint16 BW = (sint16)(gui_theme_t::gui_button_size.w * 2.25);
	EXPECT_EQ(win->get_list_width(), std::max<sint16>(BW, (sint16)(2 * base_tile_raster_width)));
	EXPECT_EQ(least.w, win->get_list_width() + BW + 30);
	win->resize(scr_coord(-500, -500));
	EXPECT_EQ(win->get_windowsize(), least);
	EXPECT_TRUE(win->has_min_sizer());
}


// A name too long for the parameter text would plant what its cut names.
TEST_F(TreePicker, ANameThatDoesNotFitSelectsNoTool)
{
	clear_nature_registries();
	const std::string long_name(300, 'T');
	std::vector<pak_node_t> trees;
	trees.push_back(tree(long_name.c_str(), temperate_climate_bit, 1, 5));
	trees.push_back(tree("Ash", temperate_climate_bit, 1, 5));
	read_nodes(std::move(trees));
	ASSERT_TRUE(baum_t::successfully_loaded());
	log_capture_t log;
	baum_edit_frame_t *win = open_picker();
	click_row(win, 0);
	ASSERT_EQ(selected(), &baum_edit_frame_t::baum_tool());
	click_row(win, 1);
	EXPECT_TRUE(query_selected());
	EXPECT_EQ(baum_edit_frame_t::baum_tool().default_param, nullptr);
	EXPECT_TRUE(log.contains("too long")) << log.text();
}


TEST_F(TreePicker, PicturesPinned)
{
	baum_edit_frame_t *win = open_picker();
	click_row(win, 2);
	// pinned after looking at the picture
	EXPECT_EQ(picture(win, "tree_picker.bmp"), 35747011u);
}

#endif

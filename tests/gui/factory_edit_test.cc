// The factory picker: the chain filters, the production drawn for a type in
// the world's month length, the rotation, the parameter text of its three
// tools and the query tool on close.

#include "gui/factory_edit.h"

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include "descriptor/factory_desc.h"
#include "editor_pickers_fixture.h"
#include "keltool_building.h"

namespace {

// Drives the factory picker through clicks on its boxes, rows and arrows, and reads back the
// chosen tool and the parameter text that goes with it. The set-up loads four kinds that differ in
// placement, goods, chance and number of layouts, so that each chain filter leaves a different
// list. The three tools are reached through static calls and outlive a window, so the tear-down
// clears their default_param before the base class cleans up. Selecting a row picks a tool, and
// closing the window with a row selected picks the query tool.
pak_factory_t factory(uint16 placement, uint16 productivity, uint16 chance = 100)
{
	pak_factory_t f;
	f.placement = placement;
	f.productivity = productivity;
	f.range = 0;
	f.chance = chance;
	return f;
}

class FactoryPicker : public editor_pickers_test_t
{
protected:
	void SetUp() override
	{
		editor_pickers_test_t::SetUp();
		std::vector<pak_node_t> nodes;
		// Mill, a consumer with placement 0, is what the land chain lists, and Market with
		// placement 2 the city chain; Mine has no inputs and appears under neither. Mine's last
		// number gives it four layouts, and Rare has a chance of 0.
		nodes.push_back(factory_pak_node("Mill", factory(0, 100), { pak_factory_supplier_node("Coal", 200, 0, 256) }, {}));
		nodes.push_back(factory_pak_node("Market", factory(2, 40), { pak_factory_supplier_node("Steel", 200, 0, 256) }, {}));
		nodes.push_back(factory_pak_node("Mine", factory(0, 60), {}, { pak_factory_product_node("Coal", 100) },
			std::nullopt, 1, 1, 4));
		nodes.push_back(factory_pak_node("Rare", factory(0, 60, 0), {}, { pak_factory_product_node("Ore", 100) }));
		load(std::move(nodes), {});
		welt().get_settings().set_use_timeline(0);
		// At 18 bits a kind's production equals its productivity, so 100 stays 100.
		welt().get_settings().set_bits_per_month(18);
	}

	void TearDown() override
	{
		factory_edit_frame_t::fab_tool().default_param = nullptr;
		factory_edit_frame_t::city_chain_tool().default_param = nullptr;
		factory_edit_frame_t::land_chain_tool().default_param = nullptr;
		editor_pickers_test_t::TearDown();
	}

	factory_edit_frame_t *open_picker() { return open(new factory_edit_frame_t(company()), wmagic_edit_factory); }
};

} // namespace


TEST_F(FactoryPicker, TheChainBoxesExcludeEachOtherAndAChanceOfZeroIsNeverListed)
{
	factory_edit_frame_t *win = open_picker();
	EXPECT_EQ(rows(win), (std::vector<std::string>{ "Market", "Mill", "Mine" }));
	click(win, win->get_land_chain_box());
	EXPECT_EQ(rows(win), (std::vector<std::string>{ "Mill" }));
	click(win, win->get_city_chain_box());
	EXPECT_TRUE(win->get_city_chain_box().pressed);
	EXPECT_FALSE(win->get_land_chain_box().pressed);
	EXPECT_EQ(rows(win), (std::vector<std::string>{ "Market" }));
	// the chosen chain decides the tool
	click_row(win, 0);
	EXPECT_EQ(selected(), &factory_edit_frame_t::city_chain_tool());
	click(win, win->get_city_chain_box());
	EXPECT_EQ(rows(win), (std::vector<std::string>{ "Market", "Mill", "Mine" }));
	// Flips both remaining filters to show that they do not bring Rare back.
	click(win, win->get_obsolete_box());
	click(win, win->get_climates_box());
	EXPECT_EQ(row_of(win, "Rare"), -1);
}


TEST_F(FactoryPicker, TheProductionIsScaledToTheMonthLength)
{
	// Each bit doubles the month, so 100 becomes 100 * 4 = 400 at 20 bits and 100 / 4 = 25 at 16.
	// In the text the second character is the rotation and the production follows: "0025" is
	// rotation 0 and production 25.
	const struct { sint16 bits; sint32 production; const char *param; } cases[] = {
		{ 18, 100, "00100,Mill" },
		{ 20, 400, "00400,Mill" },
		{ 16, 25, "0025,Mill" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.bits);
		welt().get_settings().set_bits_per_month(c.bits);
		factory_edit_frame_t *win = open_picker();
		click_row(win, row_of(win, "Mill"));
		EXPECT_EQ(win->get_production(), c.production);
		EXPECT_EQ(win->get_production_input().get_value(), c.production);
		EXPECT_STREQ(factory_edit_frame_t::get_param_str(), c.param);
		EXPECT_EQ(selected(), &factory_edit_frame_t::fab_tool());
		// The next case needs a new window, because reselecting Mill in the same one would keep
		// the old production.
		destroy_win(wmagic_edit_factory);
	}
}


TEST_F(FactoryPicker, SeveralLayoutsStartAtRandomAndTheArrowsStopAtTheEnds)
{
	factory_edit_frame_t *win = open_picker();
	click_row(win, row_of(win, "Mine"));
	// A # stands in the rotation's place while the rotation is random.
	EXPECT_STREQ(factory_edit_frame_t::get_param_str(), "0#60,Mine");
	EXPECT_STREQ(win->get_rot_str(), "random");
	click(win, win->get_rotate_left());
	EXPECT_EQ(win->get_rotation(), 255);
	// The first click goes from 255, the random state, to 0, and the last one stays at 3, the
	// highest of four layouts.
	const uint8 right[] = { 0, 1, 2, 3, 3 };
	for(uint8 expected : right) {
		click(win, win->get_rotate_right());
		EXPECT_EQ(win->get_rotation(), expected);
	}
	EXPECT_STREQ(factory_edit_frame_t::get_param_str(), "0360,Mine");
	// one layout: 0, and the arrows leave it there
	click_row(win, row_of(win, "Mill"));
	EXPECT_EQ(win->get_rotation(), 0);
	click(win, win->get_rotate_right());
	EXPECT_EQ(win->get_rotation(), 0);
	click(win, win->get_rotate_left());
	EXPECT_EQ(win->get_rotation(), 255);
}


TEST_F(FactoryPicker, ReselectingAnEntryKeepsATypedProduction)
{
	factory_edit_frame_t *win = open_picker();
	// typing with nothing selected changes nothing
	type_into(win, win->get_production_input(), { '7', 13 });
	EXPECT_EQ(win->get_production(), 0);
	EXPECT_EQ(win->get_fac_desc(), nullptr);

	click_row(win, row_of(win, "Mill"));
	type_into(win, win->get_production_input(), { '7', '5', 13 });
	EXPECT_EQ(win->get_production(), 75);
	EXPECT_STREQ(factory_edit_frame_t::get_param_str(), "0075,Mill");
	// The same row again keeps 75 rather than going back to 100, while another row brings its own
	// figure.
	click_row(win, row_of(win, "Mill"));
	EXPECT_EQ(win->get_production(), 75);
	click_row(win, row_of(win, "Market"));
	EXPECT_EQ(win->get_production(), 40);
}


TEST_F(FactoryPicker, ClosingSelectsTheQueryToolOnlyWithAFactorySelected)
{
	factory_edit_frame_t *win = open_picker();
	tool_t *other = tool_t::general_tool[TOOL_BUILD_HOUSE];
	welt().set_tool(other, company());
	destroy_win(wmagic_edit_factory);
	EXPECT_EQ(selected(), other);

	win = open_picker();
	click_row(win, 0);
	// Set after the row click, which itself selects a tool, so that the query tool seen below can
	// only come from closing.
	welt().set_tool(other, company());
	destroy_win(wmagic_edit_factory);
	EXPECT_TRUE(query_selected());
}


// "random" in a language whose letters take two bytes each, longer than
// the label holds.
class FactoryPickerInLongLetters : public FactoryPicker
{
protected:
	void SetUp() override
	{
		translations = "random\n" + letters(10) + "\n";
		FactoryPicker::SetUp();
	}
	static std::string letters(int n)
	{
		std::string s;
		for(int i = 0; i < n; i++) {
			s += "\xC3\xA4";
		}
		return s;
	}
};


TEST_F(FactoryPickerInLongLetters, TheRotationLabelIsCutBetweenLetters)
{
	factory_edit_frame_t *win = open_picker();
	// Needs a kind with several layouts, since one with a single layout starts at 0 and not at
	// random.
	click_row(win, row_of(win, "Mine"));
	// 15 bytes hold seven letters, not seven and a half
	EXPECT_EQ(std::string(win->get_rot_str()), letters(7));
}


TEST_F(FactoryPicker, TheInformationNamesGoodsClimatesDemandsAndYears)
{
	factory_edit_frame_t *win = open_picker();
	click_row(win, row_of(win, "Mine"));
	const std::string text = win->get_info_text();
	EXPECT_NE(text.find("Produktion\n - Coal ("), std::string::npos) << text;
	EXPECT_NE(text.find("allowed climates:\n"), std::string::npos) << text;
	EXPECT_NE(text.find("Passenger Demand 1\nMail Demand 0\n"), std::string::npos) << text;
	// The leading line break makes sure that the year starts a line of its own.
	EXPECT_NE(text.find("\nBauzeit von1900"), std::string::npos) << text;
	EXPECT_EQ(text.find("Bauzeit bis"), std::string::npos) << text;
}

TEST_F(FactoryPicker, PicturePinned)
{
	factory_edit_frame_t *win = open_picker();
	click_row(win, row_of(win, "Mine"));
	// pinned after looking at the picture
	EXPECT_EQ(picture(win, "factory_picker.bmp"), 358319296u);
}

#endif

// The factory chart: captions and toggles by the factory's goods and the
// boosts and demands of its kind, the curve colours, and the toggle bits of
// its record.

#include <gtest/gtest.h>

#ifdef KEL_HAVE_GAME_FONT

#include <string>

#include "dataobj/loadsave.h"
#include "descriptor/factory_desc.h"
#include "factory_city_fixture.h"
#include "gui/factory_chart.h"
#include "utils/palette.h"

namespace {

// Builds charts directly from placed factories, with no window around them, and checks what they
// derive from the factory's kind: captions, toggles, colours, visibility and height. Clicks are
// passed as action_triggered calls, which depend on the active tab, so a tab has to be chosen
// before its toggles. The round trip writes a chart's record to a file in the temporary folder,
// closes it and reads it into a second chart of the same factory, whose toggles start unpressed.
class FactoryChartTest : public factory_city_test_t
{
protected:
	static system_color_t colour(uint32 n) { return specialcolormap_all_day[n & 0xFF]; }

	// Writes the chart's record and reads it into a fresh chart of the same
	// factory.
	void round_trip(factory_chart_t &from, factory_chart_t &to)
	{
		const std::string file = dir.path() + "/chart.sve";
		{
			loadsave_t out;
			ASSERT_TRUE(out.wr_open(file.c_str(), loadsave_t::binary, "test/", "0.120.7"));
			from.rdwr(&out);
			out.close();
		}
		loadsave_t in;
		ASSERT_TRUE(in.rd_open(file.c_str()));
		to.rdwr(&in);
		in.close();
	}
};

} // namespace


TEST_F(FactoryChartTest, CaptionsFollowTheInputsAndOutputs)
{
	// Centres the caption within a button's height: a button of 14 and a font of 10 give 2.
	const sint16 drop = (sint16)((gui_theme_t::gui_button_size.h - large_font_total_height) / 2);
	const sint16 row0 = (sint16)(90 + gui_theme_t::gui_vspace + drop);
	// A kind without inputs has no "Verbrauch" heading and one without outputs no "Produktion", so
	// the first caption's place is the same whichever heading it is.
	const struct { const char *kind; koord at; std::vector<std::string> captions; } cases[] = {
		{ "Mine", koord(3, 3), { "Produktion", "Coal" } },
		{ "Works", koord(10, 10), { "Verbrauch", "Coal", "Ore", "Produktion", "Steel" } },
		{ "Coal Power Plant", koord(20, 3), { "Verbrauch", "Coal" } },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.kind);
		factory_chart_t chart(place(c.kind, c.at));
		ASSERT_EQ(chart.get_goods_caption_count(), c.captions.size());
		for(uint16 i = 0; i < chart.get_goods_caption_count(); i++) {
			EXPECT_EQ(std::string(chart.goods_caption(i).get_text_pointer()), c.captions[i]);
		}
		EXPECT_EQ(chart.goods_caption(0).get_pos().y, row0) << "the first heading is in row 0";
	}
}


TEST_F(FactoryChartTest, ToggleColoursStepFromTheGoodsColour)
{
	factory_chart_t chart(place("Works", koord(10, 10)));
	// captions: "Verbrauch" 0, Coal 1, Ore 2, "Produktion" 3, Steel 4
	const uint32 coal = factory_chart_t::goods_color[1], ore = factory_chart_t::goods_color[2],
	             steel = factory_chart_t::goods_color[4];
	// goods_color is indexed by the caption's place, with headings counted, so 0 and 3 are skipped
	// here. Each input has four toggles at colour offsets 0, 1, 3 and 4, the output three at 0, 2
	// and 4: 2 * 4 + 3 = 11.
	const uint32 expected[] = { coal, coal + 1, coal + 3, coal + 4, ore, ore + 1, ore + 3, ore + 4,
	                            steel, steel + 2, steel + 4 };
	// Stops before the loop could read past the end of expected.
	ASSERT_EQ(chart.get_goods_toggle_count(), 11u);
	for(uint16 i = 0; i < chart.get_goods_toggle_count(); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(chart.goods_toggle(i).background_color, colour(expected[i]));
		EXPECT_FALSE(chart.goods_toggle(i).pressed);
	}
}


TEST_F(FactoryChartTest, BoostAndDemandTogglesFollowTheKind)
{
	const struct { const char *kind; koord at; bool electricity, pax, mail; } cases[] = {
		// a power plant has no electricity toggles, and no passenger demand
		{ "Coal Power Plant", koord(20, 3), false, false, false },
		{ "Mine", koord(3, 3), true, false, false },
		{ "Farm", koord(14, 20), false, true, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.kind);
		fabrik_t *fab = place(c.kind, c.at);
		const factory_desc_t *d = fab->get_desc();
		factory_chart_t chart(fab);
		EXPECT_EQ(chart.production_toggle(2).is_visible(), c.electricity);
		EXPECT_EQ(chart.reference_toggle(0).is_visible(), c.electricity);
		// An electricity boost alone is not enough for this line: the kind must also demand power.
		EXPECT_EQ(chart.reference_toggle(3).is_visible(), c.electricity && d->get_electric_demand() != 0);
		EXPECT_EQ(chart.production_toggle(3).is_visible(), c.pax);
		EXPECT_EQ(chart.reference_toggle(1).is_visible(), c.pax);
		// Asks the descriptor, because the pax column of the table stands for the boost and not
		// for the demand.
		EXPECT_EQ(chart.reference_toggle(4).is_visible(), d->get_pax_demand() != 0);
		EXPECT_EQ(chart.production_toggle(4).is_visible(), c.mail);
		EXPECT_EQ(chart.reference_toggle(2).is_visible(), c.mail);
		// the passenger and mail figures of rows 4 and 5 are always there
		for(int i = 5; i <= 10; i++) {
			EXPECT_TRUE(chart.production_toggle(i).is_visible()) << i;
		}
		chart.draw(scr_coord(0, 0));
		if(d->is_electricity_producer()) {
			EXPECT_EQ(chart.get_reference_value(3), 0);
		}
		EXPECT_EQ(chart.get_reference_value(0), d->get_electric_boost());
	}
}


TEST_F(FactoryChartTest, ManyGoodsMakeTheChartTallerThanSixRows)
{
	const sint16 B = gui_theme_t::gui_button_size.h, hs = gui_theme_t::gui_hspace;
	const struct { const char *kind; koord at; sint16 rows; } cases[] = {
		{ "Mine", koord(3, 3), 6 },
		// heading and two rows per input
		{ "Nine", koord(10, 10), 19 },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.kind);
		factory_chart_t chart(place(c.kind, c.at));
		// Nineteen rows are 1 + 2 * 9 and have 18 gaps between them; the Mine's few captions still
		// get the minimum of six rows.
		EXPECT_EQ(chart.get_size().h, c.rows * B + 126 + (c.rows - 1) * hs + gui_tab_panel_t::header_vsize);
	}
}


TEST_F(FactoryChartTest, TheRecordKeepsTabAndToggles)
{
	fabrik_t *nine = place("Nine", koord(10, 10));
	factory_chart_t chart(nine);
	ASSERT_EQ(chart.get_goods_toggle_count(), 36u);
	// Toggles share 32 bits: 33 sets bit 1, which on reading presses 1 and 33, and 2 comes back as
	// 2 and 34.
	chart.action_triggered(&chart.goods_toggle(33), value_t(0));
	chart.action_triggered(&chart.goods_toggle(2), value_t(0));
	chart.access_tabs().set_active_tab_index(1);
	chart.action_triggered(&chart.production_toggle(7), value_t(0));
	chart.action_triggered(&chart.reference_toggle(1), value_t(0));
	// a toggle of the other tab is not this tab's
	EXPECT_FALSE(chart.action_triggered(&chart.goods_toggle(3), value_t(0)));

	factory_chart_t back(nine);
	round_trip(chart, back);
	EXPECT_EQ(back.get_tabs().get_active_tab_index(), 1);
	for(uint16 i = 0; i < back.get_goods_toggle_count(); i++) {
		// bit 33 mod 32 is bit 1
		const bool pressed = i == 1 || i == 2 || i == 33 || i == 34;
		EXPECT_EQ(back.goods_toggle(i).pressed, pressed) << i;
	}
	for(int i = 0; i < factory_chart_t::PRODUCTION_TOGGLES; i++) {
		EXPECT_EQ(back.production_toggle(i).pressed, i == 7) << i;
	}
	for(int r = 0; r < factory_chart_t::REFERENCE_LINES; r++) {
		EXPECT_EQ(back.reference_toggle(r).pressed, r == 1) << r;
	}
}

#endif

// The factory window's two chart tabs and their toggles. It only reads the
// factory's statistics.

#include "factory_chart.h"

#include <algorithm>

#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../descriptor/factory_desc.h"
#include "../descriptor/goods_desc.h"
#include "../display/kelgraph_text.h"
#include "../kelfab.h"
#include "../utils/palette.h"
#include "gui_theme.h"


namespace {

// Plots a factory's recorded figures as curves in two tabs and lets buttons below the diagrams
// switch the curves on and off. set_factory builds both tabs from the factory's goods slots and
// descriptor; before it has run there are no tabs and no curves. Buttons and curves are tied by
// number: a goods button has the index of its curve, while the production tab looks the number up
// in toggle_curves. A click reaches action_triggered, which flips the button and its curve. draw
// first refreshes the demand figures, and rdwr stores the open tab and the button states.
const sint16 CHART_HEIGHT = 90;

// Indexed by the statistic number s, like goods_convert, so the label, the converter and the
// column in slot.statistics must stay in the same order.
const char *const input_type[ware_production_t::MAX_FAB_GOODS_STAT] = { "Storage", "Arrived", "Consumed",
                                                                        "In Transit" };
const char *const output_type[ware_production_t::MAX_FAB_GOODS_STAT] = { "Storage", "Delivered", "Produced",
                                                                         "In Transit" };
// Statistics 0 and 2 carry 18 fractional bits and are converted; 1 and 3 are plotted as stored.
const gui_chart_t::convert_proc goods_convert[ware_production_t::MAX_FAB_GOODS_STAT] = {
	factory_chart_t::convert_goods, nullptr, factory_chart_t::convert_goods, nullptr
};

// This table and the four after it share one index, the number of the production statistic.
// Entries 2 to 4 also label the reference toggles, so moving them changes both groups.
const char *const prod_type[factory_chart_t::PRODUCTION_TOGGLES] = {
	"Produktion", "Usage/Output", "Electricity", "Passagiere", "Post", "Generated", "Departed", "Arrived",
	"Generated", "Departed", "Arrived"
};
const uint8 prod_color[factory_chart_t::PRODUCTION_TOGGLES] = { 221, 31, 143, 23, 79, 55, 51, 49, 158, 155, 153 };
// Column and row for cell(). Rows 2 and 3 stay free here because the reference toggles are placed
// there.
const sint16 button_pos[factory_chart_t::PRODUCTION_TOGGLES][2] = {
	{ 0, 0 }, { 3, 0 }, { 1, 1 }, { 2, 1 }, { 3, 1 }, { 1, 4 }, { 2, 4 }, { 3, 4 }, { 1, 5 }, { 2, 5 }, { 3, 5 }
};
const sint32 prod_chart_type[factory_chart_t::PRODUCTION_TOGGLES] = {
	gui_chart_t::STANDARD, gui_chart_t::STANDARD, gui_chart_t::PERCENT, gui_chart_t::PERCENT, gui_chart_t::PERCENT,
	gui_chart_t::STANDARD, gui_chart_t::STANDARD, gui_chart_t::STANDARD, gui_chart_t::STANDARD,
	gui_chart_t::STANDARD, gui_chart_t::STANDARD
};
const gui_chart_t::convert_proc prod_convert[factory_chart_t::PRODUCTION_TOGGLES] = {
	nullptr, factory_chart_t::convert_power, factory_chart_t::convert_boost, factory_chart_t::convert_boost,
	factory_chart_t::convert_boost, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr
};

const uint8 ref_color[factory_chart_t::REFERENCE_LINES] = { 137, 103, 134, 136, 100, 132 };
const sint32 ref_chart_type[factory_chart_t::REFERENCE_LINES] = {
	gui_chart_t::PERCENT, gui_chart_t::PERCENT, gui_chart_t::PERCENT,
	gui_chart_t::STANDARD, gui_chart_t::STANDARD, gui_chart_t::STANDARD
};
const gui_chart_t::convert_proc ref_convert[factory_chart_t::REFERENCE_LINES] = {
	factory_chart_t::convert_boost, factory_chart_t::convert_boost, factory_chart_t::convert_boost,
	factory_chart_t::convert_power, nullptr, nullptr
};

const char *const production_caption_text[factory_chart_t::PRODUCTION_CAPTIONS] = {
	"Power (MW)", "Boost (%)", "Max Boost (%)", "Demand", "Passagiere", "Post"
};
// The captions head their rows in column 0, except the power caption, which sits in column 2
// beside its toggle in column 3.
const sint16 production_caption_cell[factory_chart_t::PRODUCTION_CAPTIONS][2] = {
	{ 2, 0 }, { 0, 1 }, { 0, 2 }, { 0, 3 }, { 0, 4 }, { 0, 5 }
};

// The mask keeps the index between 0 and 255, whatever offset was added to a base colour.
system_color_t palette(uint32 n) { return specialcolormap_all_day[n & 0xFF]; }

void setup_diagram(gui_chart_t &chart)
{
	const scr_size B = gui_theme_t::gui_button_size;
	chart.set_pos(scr_coord(gui_theme_t::gui_frame_left, 0));
	// Four buttons and three gaps wide, the span of columns 0 to 3 of cell(), so the diagram lines
	// up with the toggles below it.
	chart.set_size(scr_size((sint16)(4 * B.w + 3 * gui_theme_t::gui_hspace), CHART_HEIGHT));
	chart.set_dimension(12, 10000);
	chart.set_seed(0);
	chart.set_background(gui_theme_t::gui_color_chart_background);
}

// Whether the descriptor's figures call for the toggles of production
// statistic i and of reference line r.
bool production_toggle_shown(const factory_desc_t *d, int i)
{
	// Statistics 2 to 4 are boosts and get a toggle when the descriptor gives a non-zero boost. A
	// power producer gets none for electricity, even if that figure is set.
	switch(i) {
		case 2: return !d->is_electricity_producer() && d->get_electric_boost() != 0;
		case 3: return d->get_pax_boost() != 0;
		case 4: return d->get_mail_boost() != 0;
		default: return true;
	}
}

bool reference_toggle_shown(const factory_desc_t *d, int r)
{
	switch(r) {
		case 0: return !d->is_electricity_producer() && d->get_electric_boost() != 0;
		case 1: return d->get_pax_boost() != 0;
		case 2: return d->get_mail_boost() != 0;
		case 3: return !d->is_electricity_producer() && d->get_electric_demand() != 0;
		case 4: return d->get_pax_demand() != 0;
		default: return d->get_mail_demand() != 0;
	}
}

} // namespace


const uint8 factory_chart_t::goods_color[24] = { 0,   33,  48,  24,  57,  80,  105, 89,  144, 161, 177, 97,
                                                 41,  113, 73,  121, 129, 192, 136, 65,  167, 201, 152, 217 };


// Adding half a unit before the shift rounds to the nearest whole: 393216, which is 1.5, becomes
// 524288 >> 18 = 2.
sint64 factory_chart_t::convert_goods(sint64 v) { return (v + (1 << 17)) >> 18; }
// No half is added here, so the fraction is dropped.
sint64 factory_chart_t::convert_power(sint64 v) { return v >> fabrik_t::POWER_TO_MW; }
// Rounds as well: 320, a boost of 1.25, gives 32128 >> 8 = 125, and 2 gives 328 >> 8 = 1.
sint64 factory_chart_t::convert_boost(sint64 v) { return (v * 100 + 128) >> 8; }


factory_chart_t::factory_chart_t(const fabrik_t *fab)
{
	if(fab) {
		set_factory(fab);
	}
}


factory_chart_t::~factory_chart_t()
{
	// The chart owns both arrays. They stay null for a factory without goods, and delete[] accepts
	// null.
	delete[] goods_toggles;
	delete[] goods_captions;
}


// Row 0 starts one vertical gap below the diagram. The horizontal gap also separates the rows,
// which the total height in set_factory takes into account.
scr_coord factory_chart_t::cell(sint16 column, sint16 row)
{
	const scr_size B = gui_theme_t::gui_button_size;
	const sint16 hs = gui_theme_t::gui_hspace;
	return scr_coord((sint16)(gui_theme_t::gui_frame_left + column * (B.w + hs)),
	                 (sint16)(CHART_HEIGHT + gui_theme_t::gui_vspace + row * (B.h + hs)));
}


void factory_chart_t::set_factory(const fabrik_t *fab)
{
	// A second call would add the curves and tabs again and lose the arrays already allocated, so
	// a bound chart ignores it.
	if(fab == nullptr || chart_factory != nullptr) {
		return;
	}
	chart_factory = fab;
	const factory_desc_t *desc = fab->get_desc();
	const scr_size B = gui_theme_t::gui_button_size;
	const sint16 hs = gui_theme_t::gui_hspace;
	const sint16 left = gui_theme_t::gui_frame_left;
	const sint16 caption_drop = (sint16)((B.h - large_font_total_height) / 2);

	chart_tabs.set_pos(scr_coord(0, 0));
	setup_diagram(goods_diagram);

	const uint32 inputs = fab->get_input().get_count();
	const uint32 outputs = fab->get_output().get_count();
	if(inputs + outputs > 0) {
		// Room for four toggles per slot, and for one caption per slot plus a heading for each
		// side that has goods. Two inputs and one output give 12 toggles, of which 11 are used,
		// and 5 captions. The arrays must not be reallocated later, because the panel is given the
		// addresses of their elements.
		goods_toggles = new button_t[4 * (inputs + outputs)];
		goods_captions = new gui_label_t[inputs + (inputs ? 1 : 0) + outputs + (outputs ? 1 : 0)];
	}
	sint16 row = 0;
	auto caption = [&](const char *text, sint16 x, sint16 r, sint16 w) {
		gui_label_t &l = goods_captions[goods_caption_count++];
		l.set_text(text);
		l.set_color(gui_theme_t::gui_color_text);
		l.set_pos(scr_coord(x, (sint16)(cell(0, r).y + caption_drop)));
		l.set_size(scr_size(w, large_font_total_height));
		goods_panel.add_component(&l);
	};
	// Adds one curve and one button together, which keeps the button's index equal to the curve's
	// number. action_triggered and rdwr depend on that.
	auto toggle = [&](const ware_production_t &slot, sint32 s, uint32 colour, const char *text, scr_coord at,
	                  gui_chart_t::convert_proc convert) {
		// The statistics of one month lie side by side, so the curve starts at column s and steps
		// over a whole month's set to reach the next of its 12 points.
		goods_diagram.add_curve(palette(colour), &slot.statistics[0][0], ware_production_t::MAX_FAB_GOODS_STAT, s,
		                        12, gui_chart_t::STANDARD, false, true, 0, convert);
		button_t &b = goods_toggles[goods_toggle_count++];
		b.init(button_t::box_state, text, at);
		b.background_color = palette(colour);
		b.pressed = false;
		b.attach_listener(this);
		goods_panel.add_component(&b);
	};

	if(inputs) {
		caption(translator::translate("Verbrauch"), left, row, B.w);
		row = 1;
		for(const ware_production_t &slot : fab->get_input()) {
			// Taken before caption() raises the count, and the headings count too. With two inputs
			// and one output the inputs get c = 1 and 2, the output c = 4, hence base colours 33,
			// 48 and 57.
			const uint16 c = goods_caption_count;
			caption(slot.type ? translator::translate(slot.type->get_name()) : "", (sint16)(left + 2 * hs), row,
			        (sint16)(B.w - 2 * hs));
			const uint32 k = goods_color[c % 24];
			// The four toggles form a 2 by 2 block in columns 1 and 2, which is why row advances
			// by two. The colour offsets are 0, 1, 3 and 4, so base 33 yields 33, 34, 36 and 37.
			for(sint32 s = 0; s < 4; s++) {
				toggle(slot, s, k + (3 * s) / 2, input_type[s], cell((sint16)(s % 2 + 1), (sint16)(row + s / 2)),
				       goods_convert[s]);
			}
			row += 2;
		}
	}
	if(outputs) {
		caption(translator::translate("Produktion"), left, row, B.w);
		row++;
		for(const ware_production_t &slot : fab->get_output()) {
			const uint16 c = goods_caption_count;
			caption(slot.type ? translator::translate(slot.type->get_name()) : "", (sint16)(left + 2 * hs), row,
			        B.w);
			const uint32 k = goods_color[c % 24];
			// An output shows three statistics on a single row, with colour offsets 0, 2 and 4.
			for(sint32 s = 0; s < 3; s++) {
				toggle(slot, s, k + 2 * s, output_type[s], cell((sint16)(s + 1), row), goods_convert[s]);
			}
			row++;
		}
	}
	goods_panel.add_component(&goods_diagram);
	chart_tabs.add_tab(&goods_panel, translator::translate("Goods"));

	setup_diagram(production_diagram);
	uint16 curve = 0;
	const sint64 *stats = fab->get_stats();
	// Records which curve belongs to the button. The number is used up even when the toggle is not
	// shown, since its curve was added anyway; skipping it would shift the curves after it.
	auto place = [&](button_t &b, const char *text, uint32 colour, scr_coord at, bool shown, int entry) {
		b.init(button_t::box_state, text, at);
		b.background_color = palette(colour);
		b.pressed = false;
		toggle_curves[entry] = { &b, curve++ };
		if(shown) {
			b.attach_listener(this);
			production_panel.add_component(&b);
		}
		else {
			b.set_visible(false);
		}
	};
	for(int i = 0; i < PRODUCTION_TOGGLES; i++) {
		production_diagram.add_curve(palette(prod_color[i]), stats, fabrik_t::MAX_FAB_STAT, i, 12,
		                             prod_chart_type[i], false, true, 0, prod_convert[i]);
		place(production_toggles[i], prod_type[i], prod_color[i], cell(button_pos[i][0], button_pos[i][1]),
		      production_toggle_shown(desc, i), i);
		// The reference curves go in after production statistic 4, so curve numbers differ from
		// toggle numbers: statistics 0 to 4 are curves 0 to 4, the references 5 to 10, and
		// statistics 5 to 10 are curves 11 to 16.
		if(i == 4) {
			for(int r = 0; r < REFERENCE_LINES; r++) {
				// A step of 0 reads the same value for the 12 months, which draws a horizontal
				// line.
				production_diagram.add_curve(palette(ref_color[r]), &reference_values[r], 0, 0, 12,
				                             ref_chart_type[r], false, true, 0, ref_convert[r]);
				place(reference_toggles[r], prod_type[r % 3 + 2], ref_color[r],
				      cell((sint16)(r % 3 + 1), (sint16)(r / 3 + 2)), reference_toggle_shown(desc, r),
				      PRODUCTION_TOGGLES + r);
			}
		}
	}
	for(int c = 0; c < PRODUCTION_CAPTIONS; c++) {
		gui_label_t &l = production_captions[c];
		l.set_text(translator::translate(production_caption_text[c]));
		l.set_color(gui_theme_t::gui_color_text);
		l.set_align(gui_label_t::left);
		const scr_coord at = cell(production_caption_cell[c][0], production_caption_cell[c][1]);
		l.set_pos(scr_coord(at.x, (sint16)(at.y + caption_drop)));
		l.set_size(scr_size(B.w, large_font_total_height));
		production_panel.add_component(&l);
	}
	production_panel.add_component(&production_diagram);
	chart_tabs.add_tab(&production_panel, translator::translate("Production/Boost"));
	add_component(&chart_tabs);

	// The production tab fills rows 0 to 5, so six rows are the minimum. Two inputs and one output
	// end with row at 7 and make the window taller.
	const sint16 n = std::max<sint16>(6, row);
	const scr_size total((sint16)(left + gui_theme_t::gui_frame_right + 4 * B.w + 3 * hs),
	                     (sint16)(n * B.h + 126 + (n - 1) * hs + gui_tab_panel_t::header_vsize));
	set_size(total);
	chart_tabs.set_size(total);

	// The curves were given the addresses of these values, so filling them now is early enough.
	// The boosts are set once; the demands are renewed on drawing.
	reference_values[0] = desc->get_electric_boost();
	reference_values[1] = desc->get_pax_boost();
	reference_values[2] = desc->get_mail_boost();
	update_references();
}


void factory_chart_t::update_references()
{
	if(chart_factory == nullptr || chart_factory->get_desc() == nullptr) {
		return;
	}
	const bool producer = chart_factory->get_desc()->is_electricity_producer();
	// A power producer has no electricity demand to show, so its line stays at 0.
	reference_values[3] = producer ? 0 : (sint64)chart_factory->get_scaled_electric_demand();
	reference_values[4] = chart_factory->get_scaled_pax_demand();
	reference_values[5] = chart_factory->get_scaled_mail_demand();
}


bool factory_chart_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	const sint32 count = (sint32)chart_tabs.get_count();
	// Before set_factory the tab count is 0, which makes tab -1, and the click is reported as not
	// handled.
	const sint32 tab = std::min(chart_tabs.get_active_tab_index(), count - 1);
	if(tab == 0) {
		for(uint16 i = 0; i < goods_toggle_count; i++) {
			if(comp == &goods_toggles[i]) {
				button_t &b = goods_toggles[i];
				b.pressed = !b.pressed;
				b.pressed ? goods_diagram.show_curve(i) : goods_diagram.hide_curve(i);
				return true;
			}
		}
	}
	else if(tab == 1) {
		// Finds the button by address, because the curve number cannot be derived from the
		// toggle's position.
		for(const toggle_curve_t &t : toggle_curves) {
			if(comp == t.button) {
				t.button->pressed = !t.button->pressed;
				t.button->pressed ? production_diagram.show_curve(t.curve) : production_diagram.hide_curve(t.curve);
				return true;
			}
		}
	}
	return false;
}


void factory_chart_t::draw(scr_coord offset)
{
	// Demands can change while the window is open, so they are read anew before the curves are
	// drawn.
	update_references();
	gui_container_t::draw(offset);
}


void factory_chart_t::rdwr(loadsave_t *file)
{
	sint16 tab = (sint16)chart_tabs.get_active_tab_index();
	// The lower bound of 0 keeps the range for clamp valid when there are no tabs yet.
	const sint16 last = (sint16)std::max<sint32>(0, (sint32)chart_tabs.get_count() - 1);
	if(file->is_saving()) {
		tab = std::clamp<sint16>(tab, 0, last);
	}
	uint32 goods_bits = 0, production_bits = 0, reference_bits = 0;
	if(file->is_saving()) {
		for(uint16 i = 0; i < goods_toggle_count; i++) {
			if(goods_toggles[i].pressed) {
				goods_bits |= 1u << (i % 32);
			}
		}
		for(int i = 0; i < PRODUCTION_TOGGLES; i++) {
			production_bits |= production_toggles[i].pressed ? 1u << i : 0u;
		}
		for(int r = 0; r < REFERENCE_LINES; r++) {
			reference_bits |= reference_toggles[r].pressed ? 1u << r : 0u;
		}
	}
	// These four values are transferred in this order for saving and loading, even without a
	// factory, so the data after them stays in step.
	file->rdwr_short(tab);
	file->rdwr_long(goods_bits);
	file->rdwr_long(production_bits);
	file->rdwr_long(reference_bits);
	if(file->is_loading()) {
		chart_tabs.set_active_tab_index(std::clamp<sint16>(tab, 0, last));
		// The buttons must exist by now, so the factory has to be set before loading. Curves are
		// only shown here, not hidden, which relies on a chart whose curves are still hidden.
		for(uint16 i = 0; i < goods_toggle_count; i++) {
			goods_toggles[i].pressed = (goods_bits >> (i % 32)) & 1;
			if(goods_toggles[i].pressed) {
				goods_diagram.show_curve(i);
			}
		}
		for(int i = 0; i < PRODUCTION_TOGGLES; i++) {
			production_toggles[i].pressed = (production_bits >> i) & 1;
		}
		for(int r = 0; r < REFERENCE_LINES; r++) {
			reference_toggles[r].pressed = (reference_bits >> r) & 1;
		}
		for(const toggle_curve_t &t : toggle_curves) {
			// Without a factory the entries have no button, hence the null test.
			if(t.button && t.button->pressed) {
				production_diagram.show_curve(t.curve);
			}
		}
	}
}

// The city window's layout, figures, charts and passenger maps, and its
// record in saved window sets. Growth switches and renames go through
// tools, never straight into the city.

#include "city_info.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "../boden/grund.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph_prims.h"
#include "../display/kelgraph_text.h"
#include "../display/viewport.h"
#include "../kelcity.h"
#include "../kelevent.h"
#include "../kelplan.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "../unicode.h"
#include "../utils/cbuffer.h"
#include "../utils/log.h"
#include "../utils/palette.h"
#include "components/reliefkarte.h"
#include "base_info.h"
#include "gui_theme.h"
#include "kelwin.h"


// Ties one window to one city through shown_city, which is set by the constructor or by rdwr and
// cleared by forget_shown. The index of a statistic in this table is also its colour index, its
// curve number, its button number and its bit in the city's chart options, so these orders must
// stay equal. resize computes the whole layout and repaints both passenger maps, while draw
// rebuilds the figures and lets refresh_dest_maps update the maps by comparing dest_counter_seen
// with the city's counter. Input arrives through action_triggered and infowin_event, and changes
// to the city's name or growth come back through update_data.
const char *const city_info_t::hist_type[STATISTICS] = {
	"citicens", "Growth", "Buildings", "Verkehrsteilnehmer", "Transported", "walking", "Passagiere",
	"sended", "directmail", "Post", "Arrived", "Goods", "Electricity"
};
const uint8 city_info_t::hist_type_color[STATISTICS] = { 215, 136, 79, 110, 103, 144, 100,
                                                         175, 168, 171, 191, 189, 87 };

namespace {

// The mask keeps the index within 0..255.
system_color_t palette(uint32 n) { return specialcolormap_all_day[n & 0xFF]; }

// The growth tool keeps a pointer to its parameter: it must outlive the call.
char growth_param[16];

// Gives null without a world or when there is no square at k, so callers must test the result or
// pass it to something that takes null.
const grund_t *surface(koord k)
{
	const planquadrat_t *square = karte_t::world ? karte_t::world->access(k) : nullptr;
	return square ? square->get_kartenboden() : nullptr;
}

} // namespace


// Runs from both constructors, so shown_city may still be null. Both terminate name_buffer
// beforehand, because the title and the edit field are set from it here.
void city_info_t::init_components()
{
	const scr_size B = gui_theme_t::gui_button_size;
	const sint16 left = gui_theme_t::gui_frame_left, top = gui_theme_t::gui_frame_top;
	const sint16 vs = gui_theme_t::gui_vspace;
	const sint16 L = large_font_total_height;

	set_name(name_buffer);
	name_field.set_text(name_buffer, sizeof(name_buffer));
	name_field.set_pos(scr_coord(left, top));
	name_field.set_size(scr_size((sint16)(2 * B.w), gui_theme_t::gui_edit_size.h));
	name_field.attach_listener(this);
	add_component(&name_field);

	growth_checkbox.init(button_t::square_state, "Allow city growth",
	                     scr_coord(left, (sint16)(top + B.h + 2 * vs + 8 * L)));
	growth_checkbox.pressed = shown_city && shown_city->get_citygrowth();
	growth_checkbox.attach_listener(this);
	add_component(&growth_checkbox);

	for(gui_chart_t *chart : { &year_chart, &month_chart }) {
		chart->set_dimension(12, 10000);
		chart->set_background(gui_theme_t::gui_color_chart_background);
	}
	year_chart.set_seed(karte_t::world ? karte_t::world->get_last_year() : 0);
	month_chart.set_seed(0);
	history_tabs.add_tab(&year_chart, translator::translate("Years"));
	history_tabs.add_tab(&month_chart, translator::translate("Months"));
	add_component(&history_tabs);

	// Bit i stands for statistic i: a value of 5 (binary 101) presses buttons 0 and 2. Without a
	// city nothing is pressed until rdwr sets the buttons.
	const uint32 bits = shown_city ? shown_city->get_chart_options() : 0;
	// Only the first twelve statistics get a button; the last entry of hist_type has none and
	// cannot be toggled in this window.
	for(int i = 0; i < STATISTIC_BUTTONS; i++) {
		button_t &b = statistic_buttons[i];
		b.init(button_t::box_state, hist_type[i], scr_coord(0, 0), B);
		b.background_color = palette(hist_type_color[i]);
		b.pressed = (bits >> i) & 1;
		b.attach_listener(this);
		add_component(&b);
	}

	const scr_size size((sint16)(left + gui_theme_t::gui_frame_right + 4 * B.w + 3 * gui_theme_t::gui_hspace),
	                    (sint16)(gui_theme_t::gui_titlebar_height + top + 3 * B.h + 8 * L + 5 * vs +
	                             gui_theme_t::gui_checkbox_size.h + 166));
	set_min_windowsize(size);
	set_windowsize(size);
	set_resizemode(diagonal_resize);
}


// Needs shown_city, whose options decide which curves start visible. Curves are added in index
// order to a chart that has none yet, so that curve i is statistic i when action_triggered hides
// or shows it by number.
void city_info_t::add_curves(gui_chart_t &chart, const sint64 *history, int count)
{
	const uint32 bits = shown_city->get_chart_options();
	for(int i = 0; i < count; i++) {
		chart.add_curve(palette(hist_type_color[i]), history, stadt_t::MAX_CITY_HISTORY, i, 12,
		                gui_chart_t::STANDARD, (bits >> i) & 1, true, 0);
	}
}


// The city must not be null, since its histories are read here. The names are copied before
// init_components uses them, and resize comes last because it places the components and paints the
// maps.
city_info_t::city_info_t(stadt_t *city) :
	gui_frame_t(nullptr),
	shown_city(city)
{
	name_buffer[0] = committed_name[0] = 0;
	if(city_in_list()) {
		utf8_copy_cut(committed_name, city->get_name(), sizeof(committed_name));
		utf8_copy_cut(name_buffer, city->get_name(), sizeof(name_buffer));
	}
	init_components();
	add_curves(year_chart, city->get_year_history(), STATISTICS);
	add_curves(month_chart, city->get_month_history(), STATISTICS);
	dest_counter_seen = city->get_pax_destinations_new_change();
	resize(scr_coord(0, 0));
}


city_info_t::city_info_t() :
	gui_frame_t(nullptr)
{
	name_buffer[0] = committed_name[0] = 0;
	init_components();
}


// A name still waiting in the edit field is sent when the window closes. If forget_shown has
// cleared the city, rename_city returns at its first test.
city_info_t::~city_info_t()
{
	rename_city();
}


bool city_info_t::city_in_list() const
{
	return shown_city && karte_t::world && karte_t::world->get_cities().is_contained(shown_city);
}


void city_info_t::update_data()
{
	if(shown_city == nullptr) {
		return;
	}
	growth_checkbox.pressed = shown_city->get_citygrowth();
	// committed_name is the name last taken from or sent to the city. While it equals the city's
	// name, text being typed in name_buffer is left alone; once the city's name differs, the new
	// name replaces whatever the field holds.
	if(std::strcmp(committed_name, shown_city->get_name()) != 0 && city_in_list()) {
		utf8_copy_cut(committed_name, shown_city->get_name(), sizeof(committed_name));
		utf8_copy_cut(name_buffer, shown_city->get_name(), sizeof(name_buffer));
		name_field.set_text(name_buffer, sizeof(name_buffer));
		// The cursor may stand beyond the end of a shorter new name, so it is put after the last
		// character.
		const size_t end = std::strlen(name_buffer);
		name_field.set_cursor(end, end);
	}
	set_dirty();
}


void city_info_t::rename_city()
{
	// The list test comes first so that the name of a city no longer in the world is not read. An
	// empty or unchanged name is not sent, and neither is an edit begun before the city got
	// another name, which would otherwise undo that rename.
	if(!city_in_list() || name_buffer[0] == 0 || std::strcmp(name_buffer, shown_city->get_name()) == 0 ||
	   std::strcmp(committed_name, shown_city->get_name()) != 0) {
		return;
	}
	cbuffer_t param;
	// The city is named by its index in the list, as a pointer would mean nothing to another
	// client: city 3 renamed to Foo gives "t3,Foo".
	param.printf("t%u,%s", (unsigned)karte_t::world->get_cities().index_of(shown_city), name_buffer);
	send_rename(param.get_str());
	// Until the rename takes effect, committed_name now differs from the city's name, so another
	// call, such as the one in the destructor, stops at the last test above instead of sending the
	// name twice.
	std::memcpy(committed_name, name_buffer, sizeof(committed_name));
}


// Works from the outside in: first the button grid, whose rows limit the maps' height, then the
// maps, then the tabs below them. A zero delta is used to lay out and repaint everything at the
// present size.
void city_info_t::resize(const scr_coord delta)
{
	gui_frame_t::resize(delta);
	const scr_size B = gui_theme_t::gui_button_size;
	const sint16 left = gui_theme_t::gui_frame_left, top = gui_theme_t::gui_frame_top;
	const sint16 right = gui_theme_t::gui_frame_right, bottom = gui_theme_t::gui_frame_bottom;
	const sint16 hs = gui_theme_t::gui_hspace, vs = gui_theme_t::gui_vspace;
	const sint16 L = large_font_total_height;
	const scr_size W = get_windowsize();

	// A row of n buttons has only n - 1 gaps, hence the one hs added before dividing. With 380
	// pixels between the margins, buttons 92 wide and gaps of 4, (380 + 4) / 96 gives 4 columns.
	const sint32 n = std::clamp<sint32>((W.w - left - right + hs) / (B.w + hs), 1, 12);
	// Rows needed for twelve buttons, rounded up: 4 columns give 11 / 4 + 1 = 3 rows, and 5
	// columns also give 3.
	const sint32 r = 11 / n + 1;

	// The maps get the width right of the column with the name and the figures, which is two
	// buttons wide. Their height never falls below the lower end of that column, so this floor
	// also keeps the division by ah valid.
	const sint32 aw = W.w - left - right - 2 * B.w - vs;
	const sint32 ah = std::max<sint32>(W.h - 166 - vs - top - bottom - (r * vs + (r + 1) * B.h),
	                                   growth_checkbox.get_pos().y + B.h);
	const koord world_size = karte_t::world ? karte_t::world->get_size() : koord(1, 1);
	const double a = (double)std::max<sint16>(1, world_size.x) / (double)std::max<sint16>(1, world_size.y);
	sint32 w, h;
	// Compares the shape of the world with that of the free area. For a square world, 300 by 200
	// gives 1 / 1.5 = 0.67 and the maps stand side by side; 200 by 300 gives 1.5 and they are
	// stacked. In both cases one side is derived from the other to keep the world's proportions,
	// and the tighter limit wins.
	if(aw > 0 && a / ((double)aw / (double)ah) <= 4.0 / 3.0) {
		maps_stacked = false;
		w = (aw - hs) / 2;
		if(w / a <= ah) {
			h = (sint32)(w / a);
		}
		else {
			h = ah;
			w = std::max<sint32>(16, (sint32)(a * ah));
		}
		second_map_offset = scr_coord((sint16)(w + hs), 0);
	}
	else {
		maps_stacked = true;
		h = (ah - vs) / 2;
		if(h * a <= aw) {
			w = (sint32)(h * a);
		}
		else {
			w = std::max<sint32>(aw, 0);
			h = std::max<sint32>(16, (sint32)(aw / a));
		}
		second_map_offset = scr_coord(0, (sint16)(h + vs));
	}
	// A width of 0 is what refresh_dest_maps takes as a sign that no maps exist, so a very small
	// window still gets one pixel.
	w = std::max<sint32>(w, 1);
	h = std::max<sint32>(h, 1);
	if(shown_city) {
		if((uint32)w != dest_map_previous.get_width() || (uint32)h != dest_map_previous.get_height()) {
			dest_map_previous = array2d_tpl<system_color_t>();
			dest_map_previous = array2d_tpl<system_color_t>((uint32)w, (uint32)h);
		}
		dest_map_size = scr_size((sint16)w, (sint16)h);
		// The terrain is computed once and copied before any destinations are painted. Copying
		// after add_pax_dest would put last month's destinations on the current map too.
		init_pax_dest(dest_map_previous);
		dest_map_current = array2d_tpl<system_color_t>();
		dest_map_current = dest_map_previous;
		add_pax_dest(dest_map_previous, shown_city->get_pax_destinations_old());
		add_pax_dest(dest_map_current, shown_city->get_pax_destinations_new());
	}
	else {
		dest_map_size = scr_size((sint16)w, (sint16)h);
	}

	const sint32 m = maps_stacked ? 2 * h + vs : h;
	// The tabs start below whichever reaches further down, the left column with the checkbox or
	// the block of maps.
	const sint16 ty = (sint16)(top + std::max<sint32>(B.h + 3 * vs + 8 * L + gui_theme_t::gui_checkbox_size.h, m + vs));
	history_tabs.set_pos(scr_coord(left, ty));
	history_tabs.set_size(scr_size((sint16)(W.w - left - right), (sint16)(W.h - (B.h + vs) * (r + 1) - bottom - ty - 1)));

	for(int i = 0; i < STATISTIC_BUTTONS; i++) {
		// The grid hangs from the bottom edge, so the last row starts 2 * B.h + vs above the
		// bottom margin however many rows there are. With 4 columns, button 5 lands in column 1 of
		// row 1.
		statistic_buttons[i].set_pos(scr_coord((sint16)(left + (i % n) * (B.w + hs)),
		                                       (sint16)(W.h - bottom + (i / n) * (B.h + vs) - (r * vs + (r + 1) * B.h))));
	}
}


void city_info_t::init_pax_dest(array2d_tpl<system_color_t> &map) const
{
	const sint32 w = (sint32)map.get_width(), h = (sint32)map.get_height();
	const koord size = karte_t::world ? karte_t::world->get_size() : koord(0, 0);
	for(sint32 y = 0; y < h; y++) {
		for(sint32 x = 0; x < w; x++) {
			// Each pixel samples one square. For a world 512 wide on a map of 128 pixels, pixel 10
			// shows square 40 and the last pixel, 127, shows square 508, so the index stays inside
			// the world.
			const koord k((sint16)(x * size.x / w), (sint16)(y * size.y / h));
			map.at((uint32)x, (uint32)y) = reliefkarte_t::calc_relief_farbe(surface(k));
		}
	}
}


void city_info_t::add_pax_dest(array2d_tpl<system_color_t> &map, const sparse_tpl<uint16> &table) const
{
	const sint32 w = (sint32)map.get_width(), h = (sint32)map.get_height();
	// The table's cells divide the world into 256 by 256. Up to 256 pixels a cell paints one pixel
	// per axis; at 300 it paints two, so cell 100 covers 117 and 118 and cell 101 starts at 118,
	// leaving no gaps. The loops below cut the block at the map's edge.
	const sint32 bw = (w - 1) / 256 + 1, bh = (h - 1) / 256 + 1;
	table.for_each([&](koord cell, uint16 colour) {
		const sint32 x0 = cell.x * w / 256, y0 = cell.y * h / 256;
		for(sint32 y = y0; y < std::min(y0 + bh, h); y++) {
			for(sint32 x = x0; x < std::min(x0 + bw, w); x++) {
				map.at((uint32)x, (uint32)y) = colour;
			}
		}
	});
}


void city_info_t::refresh_dest_maps()
{
	if(shown_city == nullptr || dest_map_current.get_width() == 0) {
		return;
	}
	const uint32 k = shown_city->get_pax_destinations_new_change();
	// A lower counter means the city has started a new table: going from 40 to 3 makes the current
	// picture the previous one and repaints the current map from bare terrain. Going from 40 to 43
	// only paints over what is there, and an equal counter costs nothing.
	if(k < dest_counter_seen) {
		dest_map_previous = dest_map_current;
		init_pax_dest(dest_map_current);
		add_pax_dest(dest_map_current, shown_city->get_pax_destinations_new());
	}
	else if(k != dest_counter_seen) {
		add_pax_dest(dest_map_current, shown_city->get_pax_destinations_new());
	}
	dest_counter_seen = k;
}


scr_coord city_info_t::maps_origin() const
{
	// The horizontal offset matches the width that resize takes off for the left column; the two
	// must change together.
	return scr_coord((sint16)(gui_theme_t::gui_frame_left + 2 * gui_theme_t::gui_button_size.w + gui_theme_t::gui_vspace),
	                 (sint16)(gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_top));
}


void city_info_t::draw(scr_coord pos, scr_size size)
{
	// Set on each frame so that the chart's years move on while the window stays open.
	if(karte_t::world) {
		year_chart.set_seed(karte_t::world->get_last_year());
	}
	gui_frame_t::draw(pos, size);
	set_dirty();
	if(shown_city == nullptr) {
		return;
	}

	cbuffer_t &buf = figures_text;
	buf.clear();
	const stadt_t *c = shown_city;
	buf.append(translator::translate("City size"));
	buf.append(": \n");
	buf.append((double)c->get_inhabitants(), 0);
	buf.append(" (");
	const sint32 g0 = (sint32)c->get_month_value(0, stadt_t::HIST_GROWTH);
	const sint32 g1 = (sint32)c->get_month_value(1, stadt_t::HIST_GROWTH);
	const sint32 g2 = (sint32)c->get_month_value(2, stadt_t::HIST_GROWTH);
	// Weighted mean of three months with the current one counting most: growth of 20, 10 and 0
	// gives (100 + 40 + 0) / 10 = 14.0.
	buf.append((5.0 * g0 + 4.0 * g1 + g2) / 10.0, 1);
	buf.append(") \n");
	buf.printf(translator::translate("%d buildings\n"), (int)c->get_buildings().get_count());
	const koord lo = c->get_pos_nw(), ur = c->get_pos_se();
	buf.printf("\n%d,%d - %d,%d\n\n", lo.x, lo.y, ur.x, ur.y);
	buf.append(translator::translate("Unemployed"));
	buf.append(": ");
	buf.append((double)(c->get_citizens() - c->get_jobs()), 0);
	buf.append("\n");
	buf.append(translator::translate("Homeless"));
	buf.append(": ");
	buf.append((double)(c->get_citizens() - c->get_dwellings()), 0);
	display_multiline_text_rgb((sint16)(pos.x + gui_theme_t::gui_frame_left),
	                           (sint16)(pos.y + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_top +
	                                    gui_theme_t::gui_edit_size.h + gui_theme_t::gui_vspace),
	                           buf.get_str(), gui_theme_t::gui_color_text);

	refresh_dest_maps();
	// Testing one map is enough, since resize builds both together in the same size.
	if(const system_color_t *prev = dest_map_previous.to_array()) {
		const scr_coord o = pos + maps_origin();
		display_array_wh(o.x, o.y, dest_map_size.w, dest_map_size.h, prev);
		display_array_wh((sint16)(o.x + second_map_offset.x), (sint16)(o.y + second_map_offset.y), dest_map_size.w,
		                 dest_map_size.h, dest_map_current.to_array());
	}
}


bool city_info_t::infowin_event(const event_t *ev)
{
	if(shown_city && (ev->ev_class == EV_WINDOW || ev->ev_code == 3)) {
		reliefkarte_t::get_karte()->set_city(shown_city);
	}
	sint32 x = ev->mx, y = ev->my;
	const sint32 T = gui_theme_t::gui_titlebar_height, top = gui_theme_t::gui_frame_top;
	const sint32 w = dest_map_size.w, h = dest_map_size.h;
	// Both maps show the same world, so a click on the lower one is moved up onto the upper. With
	// the maps starting at y 30, h 100 and a gap of 4, y 140 becomes 36 and counts, while 132 in
	// the gap becomes 28 and fails the range test below.
	if(y > T + top + h && maps_stacked) {
		y -= h + gui_theme_t::gui_vspace;
	}
	if(ev->ev_class != EV_KEYBOARD && ev->ev_code == MOUSE_LEFTBUTTON && y >= T + top && y < T + top + h &&
	   karte_t::world && w > 0 && h > 0) {
		const sint32 x0 = maps_origin().x;
		// The same shift for maps side by side; a click in the gap ends up left of x0 and is
		// ignored.
		if(x > x0 + w && !maps_stacked) {
			x -= w + gui_theme_t::gui_hspace;
		}
		if(x >= x0 && x < x0 + w) {
			const koord size = karte_t::world->get_size();
			if(viewport_t *view = karte_t::world->get_viewport()) {
				// Reverses the scaling of init_pax_dest: 32 pixels into a map 128 wide, on a world
				// of 512, gives square 128.
				view->change_world_position(koord((sint16)(size.x * (x - x0) / w), (sint16)(size.y * (y - T - top) / h)), 0, 0);
			}
		}
	}
	return gui_frame_t::infowin_event(ev);
}


bool city_info_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	if(comp == &growth_checkbox) {
		if(shown_city == nullptr || karte_t::world == nullptr) {
			return true;
		}
		const koord p = shown_city->get_pos();
		// Holds the city's position and the wanted state, the opposite of the present one: a city
		// at 12,34 that may grow gives "g12,34,0". The longest text for a position on the map,
		// "g32767,32767,1", has 14 characters and fits the buffer. The checkbox itself is left as
		// it is, because update_data sets it from the city.
		std::snprintf(growth_param, sizeof(growth_param), "g%hi,%hi,%hi", (short)p.x, (short)p.y,
		              (short)!shown_city->get_citygrowth());
		// The low twelve bits of the tool's number are its place in simple_tool.
		const uint32 nr = TOOL_CHANGE_CITY & 0xFFF;
		tool_t *tool = nr < tool_t::simple_tool.get_count() ? tool_t::simple_tool[nr] : nullptr;
		if(tool) {
			tool->default_param = growth_param;
			karte_t::world->set_tool(tool, karte_t::world->get_public_player());
		}
		return true;
	}
	if(comp == &name_field) {
		rename_city();
		return false;
	}
	for(int i = 0; i < STATISTICS; i++) {
		if(comp == &statistic_buttons[i]) {
			button_t &b = statistic_buttons[i];
			const bool was = b.pressed;
			b.pressed = !was;
			if(shown_city) {
				const uint32 bits = shown_city->get_chart_options();
				// Clears or sets the one bit: with options 5, releasing button 2 leaves 1, and
				// pressing it again restores 5.
				shown_city->set_chart_options(was ? bits & ~(1u << i) : bits | (1u << i));
			}
			for(gui_chart_t *chart : { &year_chart, &month_chart }) {
				was ? chart->hide_curve((uint32)i) : chart->show_curve((uint32)i);
			}
			return true;
		}
	}
	return false;
}


koord3d city_info_t::get_weltpos(bool)
{
	if(shown_city == nullptr) {
		return koord3d::invalid;
	}
	const koord lo = shown_city->get_pos_nw(), ur = shown_city->get_pos_se();
	// The middle of the city's extent, with each corner halved before adding: 5 and 9 give 2 + 4 =
	// 6.
	const koord k((sint16)(lo.x / 2 + ur.x / 2), (sint16)(lo.y / 2 + ur.y / 2));
	const grund_t *gr = surface(k);
	return gr ? gr->get_pos() : koord3d::invalid;
}


bool city_info_t::is_weltpos()
{
	const viewport_t *view = karte_t::world ? karte_t::world->get_viewport() : nullptr;
	const koord3d p = get_weltpos(false);
	if(view == nullptr || p == koord3d::invalid) {
		return false;
	}
	// True only when the view is centred on exactly this place, without any fine scrolling offset.
	return view->get_x_off() == 0 && view->get_y_off() == 0 && view->get_world_position() == view->get_map2d_coord(p);
}


void city_info_t::map_rotate90(sint16)
{
	// The old pixels show the world before the turn, and its width and height may have changed
	// places, so layout and maps are redone from the city's tables. Taking the counter afterwards
	// keeps the next draw from painting them again.
	resize(scr_coord(0, 0));
	if(shown_city) {
		dest_counter_seen = shown_city->get_pax_destinations_new_change();
	}
}


// Saving and loading share the same calls, so the order size, city index, options, tab is the
// record's format. Loading reads all of it before judging the index, which leaves the file at the
// end of this record even when the window is dropped.
void city_info_t::rdwr(loadsave_t *file)
{
	koord size(get_windowsize().w, get_windowsize().h);
	size.rdwr(file);
	uint32 index = 0;
	if(file->is_saving()) {
		if(city_in_list()) {
			index = karte_t::world->get_cities().index_of(shown_city);
		}
		else {
			// the game is saved all the same; an index no city has makes
			// the loading skip this window
			dbg->error("city_info_t::rdwr()", "not contained");
			index = 0xFFFFFFFFu;
		}
	}
	file->rdwr_long(index);
	uint32 bits = 0;
	for(int i = 0; i < STATISTIC_BUTTONS; i++) {
		bits |= statistic_buttons[i].pressed ? 1u << i : 0u;
	}
	file->rdwr_long(bits);
	sint16 tab = (sint16)std::clamp<sint32>(history_tabs.get_active_tab_index(), 0,
	                                        std::max<sint32>(0, (sint32)history_tabs.get_count() - 1));
	file->rdwr_short(tab);
	if(file->is_saving()) {
		return;
	}

	const uint32 count = karte_t::world ? karte_t::world->get_cities().get_count() : 0;
	if(index >= count) {
		// a damaged record costs this window, never the game
		dbg->warning("city_info_t::rdwr()", "index out of bounds: %u not in 0..%d; the city window is not restored",
		             (unsigned)index, (int)count - 1);
		// The window may be gone after this call, so nothing of it may be touched before
		// returning.
		destroy_win(this);
		return;
	}
	shown_city = karte_t::world->get_cities()[index];
	// Must come before add_curves, which reads these options to decide which curves are visible.
	shown_city->set_chart_options(bits);
	add_curves(year_chart, shown_city->get_year_history(), STATISTIC_BUTTONS);
	add_curves(month_chart, shown_city->get_month_history(), STATISTIC_BUTTONS);
	for(int i = 0; i < STATISTIC_BUTTONS; i++) {
		statistic_buttons[i].pressed = (bits >> i) & 1;
	}
	// The tab number comes from the file and may lie outside the present tabs.
	const sint16 active = (sint16)std::clamp<sint32>(tab, 0, (sint32)history_tabs.get_count() - 1);
	history_tabs.set_active_tab_index(active);
	growth_checkbox.pressed = shown_city->get_citygrowth();
	win_set_magic(this, (ptrdiff_t)shown_city);
	set_windowsize(scr_size(size.x, size.y));
	// An empty committed_name differs from the city's name, which makes update_data fill the title
	// buffer and the edit field.
	committed_name[0] = 0;
	update_data();
	dest_counter_seen = shown_city->get_pax_destinations_new_change();
	resize(scr_coord(0, 0));
}


bool city_info_t::shows(const void *thing) const
{
	// A window without a city holds a null pointer, so without the first test a null thing would
	// match it.
	return (thing != nullptr && thing == shown_city) || gui_frame_t::shows(thing);
}

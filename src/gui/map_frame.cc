// The minimap window: zoom, modes, filters, industry list and colour scale.
// There is one such window at a time.

#include "map_frame.h"

#include <algorithm>
#include <cstdio>

#include "gui_theme.h"
#include "kelwin.h"
#include "../bauer/fabrikbauer.h"
#include "../bauer/goods_manager.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph.h"
#include "../display/kelgraph_draw.h"
#include "../display/kelgraph_prims.h"
#include "../display/kelgraph_text.h"
#include "../display/viewport.h"
#include "../descriptor/factory_desc.h"
#include "../descriptor/goods_desc.h"
#include "../descriptor/skin_desc.h"
#include "../kelevent.h"
#include "../kelskin.h"
#include "../kelfab.h"
#include "../kelline.h"
#include "../kelsys_s2.h"
#include "../kelworld.h"
#include "../player/finance.h"
#include "../player/kelplay.h"
#include "../utils/kelrandom.h"
#include "../utils/palette.h"

// Runs the window around the one shared minimap: three foldable panels stacked above a scroll
// pane, with clicks turned into mode bits, filters and zoom steps on the map object. The mode bits
// live in env_t::default_mapmode, and the panel states and window size in statics, so they outlast
// a window, while the filters start afresh with each one. Changes to a panel or the zoom go
// through resize(), which stacks the visible panels and gives the pane what is left. draw() tells
// the map which part is wanted, recentres if needed, then paints scale, industry list and compass
// over the drawn frame. rdwr() handles the same state for loading and saving.
scr_size map_frame_t::window_size;
bool map_frame_t::legend_visible = false;
bool map_frame_t::scale_visible = false;
bool map_frame_t::directory_visible = false;
bool map_frame_t::filter_factory_list = true;
// Set by a right press and cleared by the release, or by a later event that infowin_event() does
// not handle itself, so the pointer comes back even if the release never arrives here.
bool map_frame_t::is_cursor_hidden = false;
// The window's place on the screen at the last draw. Events carry window coordinates, so a right
// drag adds this to put the pointer back.
scr_coord map_frame_t::screenpos;

namespace {

struct mode_button_t
{
	const char *text;
	const char *tooltip;
	// Indexes into specialcolormap_all_day, not colour values; update_buttons() looks them up.
	uint8 colour, pressed_colour;
	uint32 bit;
};

// The row number is also the index into mode_buttons. A new row needs a larger MODE_BUTTON_COUNT
// and a new height formula in resize(), which counts with 21 as the last index.
const mode_button_t mode_table[map_frame_t::MODE_BUTTON_COUNT] = {
	{ "Towns", "Overlay town names", 143, 136, reliefkarte_t::MAP_TOWNS },
	{ "CityLimit", "Overlay city limits", 143, 136, reliefkarte_t::MAP_CITYLIMIT },
	{ "Buildings", "Show level of city buildings", 215, 213, reliefkarte_t::MAP_BUILDINGS },
	{ "PaxDest", "Overlay passenger destinations when a town window is open", 143, 136, reliefkarte_t::MAP_PAXDEST },
	{ "Tourists", "Highlite tourist attraction", 143, 136, reliefkarte_t::MAP_TOURISTS },
	{ "Factories", "Highlite factories", 143, 136, reliefkarte_t::MAP_FACTORIES },
	{ "Passagiere", "Show passenger coverage/passenger network", 175, 168, reliefkarte_t::MAP_PASSENGERS },
	{ "Post", "Show mail service coverage/mail network", 175, 168, reliefkarte_t::MAP_MAIL },
	{ "Fracht", "Show transported freight/freight network", 175, 168, reliefkarte_t::MAP_FREIGHT },
	{ "Status", "Show capacity and if halt is overcrowded", 79, 73, reliefkarte_t::MAP_STATUS },
	{ "hl_btn_sort_waiting", "Show how many people/much is waiting at halts", 79, 73, reliefkarte_t::MAP_WAITING },
	{ "Queueing", "Show the change of waiting at halts", 79, 73, reliefkarte_t::MAP_QUEUEING },
	{ "Service", "Show how many convoi reach a station", 79, 73, reliefkarte_t::MAP_SERVICE },
	{ "Transfers", "Sum of departure/arrivals at halts", 79, 73, reliefkarte_t::MAP_TRANSFERS },
	{ "Origin", "Show initial passenger departure", 79, 73, reliefkarte_t::MAP_ORIGIN },
	{ "Traffic", "Show usage of network", 215, 213, reliefkarte_t::MAP_TRAFFIC },
	{ "Speedlimit", "Show speedlimit of ways", 215, 213, reliefkarte_t::MAP_SPEEDLIMIT },
	{ "Tracks", "Highlight railroad tracks", 215, 213, reliefkarte_t::MAP_TRACKS },
	{ "Depots", "Highlite depots", 143, 136, reliefkarte_t::MAP_DEPOTS },
	{ "Powerlines", "Highlite electrical transmission lines", 215, 213, reliefkarte_t::MAP_POWERLINES },
	{ "Forest", "Highlite forests", 215, 213, reliefkarte_t::MAP_FOREST },
	{ "Ownership", "Show the owenership of infrastructure", 215, 213, reliefkarte_t::MAP_OWNERSHIP },
};

// the main view position at the last draw
koord old_ij(-1, -1);

// Shared by update_factory_legend(), which fills it, and by resize() and draw(), which take the
// number of rows and columns from its count. Names are stored as shown, so a long one may already
// be cut.
vector_tpl<map_frame_t::legend_entry_t> legend(16);

// A selector's item: a text in a colour; the text is kept by the item.
class owned_text_item_t : public gui_scrolled_list_t::const_text_scrollitem_t
{
public:
	// The base class is built before own exists, so it gets nullptr first and the real pointer in
	// the body. A null text becomes an empty string.
	owned_text_item_t(const char *t, system_color_t c) : const_text_scrollitem_t(nullptr, c), own(t ? t : "")
	{
		// This points into the item's own string, so own must not change afterwards, and a copied
		// item would still point at the string of its source.
		text = own.c_str();
	}

private:
	std::string own;
};

// The first n bytes of text without cutting a character in two.
size_t char_boundary(const char *text, size_t n)
{
	// In UTF-8 the bytes after the first of a character have the top bits 10. If n falls on the
	// second byte of a two-byte character, it steps back once and the whole character is left out.
	// The byte at n is read, so n may be at most the text's length.
	while(n > 0 && (text[n] & 0xC0) == 0x80) {
		n--;
	}
	return n;
}

} // namespace


// There is no range check: i must be from 0 to MODE_BUTTON_COUNT - 1. The text is the untranslated
// key.
const char *map_frame_t::mode_text(int i)
{
	return mode_table[i].text;
}


uint32 map_frame_t::mode_bit(int i)
{
	return mode_table[i].bit;
}


map_frame_t::map_frame_t() : gui_frame_t(translator::translate("Reliefkarte")), karte(reliefkarte_t::get_karte()),
	scrolly(reliefkarte_t::get_karte())
{
	using T = gui_theme_t;
	// This variable outlives the window, so it is reset to a position off the map; otherwise a new
	// window would compare with what the last one saw.
	old_ij = koord(-1, -1);
	karte->init();
	karte->set_mode((uint32)env_t::default_mapmode);
	// These starting values have to agree with the selectors, which are put on their first item
	// further down: -1 and nullptr go with "All", and 0 is the first line type.
	karte->company_filter = -1;
	karte->linetype_filter = 0;
	karte->freight_filter = nullptr;
	karte->colour_by_load = false;

	const sint16 bw = T::gui_button_size.w, bh = T::gui_button_size.h;
	const sint16 hs = T::gui_hspace;
	b_show_legend.init(button_t::roundbox_state, "Show legend", scr_coord(T::gui_frame_left, T::gui_frame_top));
	b_show_legend.set_tooltip("Shows buttons on special topics.");
	b_show_directory.init(button_t::roundbox_state, "Show industry",
	                      scr_coord((sint16)(T::gui_frame_left + bw + hs), T::gui_frame_top));
	b_show_directory.set_tooltip("Shows a listing with all industries on the map.");
	b_show_scale.init(button_t::roundbox_state, "Show map scale",
	                  scr_coord((sint16)(T::gui_frame_left + 2 * (bw + hs)), T::gui_frame_top));
	b_show_scale.set_tooltip("Shows the color code for several selections.");
	for(button_t *b : { &b_show_legend, &b_show_directory, &b_show_scale }) {
		b->attach_listener(this);
		add_component(b);
	}

	// the zoom row
	const sint16 y2 = (sint16)(T::gui_frame_top + bh + T::gui_vspace);
	zoom_label.set_text("map zoom");
	zoom_label.set_pos(scr_coord(T::gui_frame_left, y2));
	add_component(&zoom_label);
	sint16 x = (sint16)(T::gui_frame_left + zoom_label.get_size().w + T::gui_hspace);
	zoom_buttons[0].init(button_t::repeat_arrow_left, nullptr, scr_coord(x, y2));
	x = (sint16)(x + zoom_buttons[0].get_size().w);
	std::snprintf(zoom_text, sizeof(zoom_text), "%i:%i", karte->get_zoom_in(), karte->get_zoom_out());
	// The label is handed the buffer itself. draw() rewrites zoom_text before the components are
	// painted, and that is how a new zoom gets shown.
	zoom_value_label.set_text_pointer(zoom_text, false);
	zoom_value_label.set_pos(scr_coord(x, y2));
	// Room for four of the widest digits and a colon, such as "10:10", so the right arrow need not
	// move when the numbers get longer.
	zoom_value_label.set_size(scr_size((sint16)(4 * display_get_char_max_width("0123456789") + proportional_string_width(":")),
	                                   large_font_total_height));
	add_component(&zoom_value_label);
	x = (sint16)(x + zoom_value_label.get_size().w);
	zoom_buttons[1].init(button_t::repeat_arrow_right, nullptr, scr_coord(x, y2));
	x = (sint16)(x + zoom_buttons[1].get_size().w + T::gui_hspace);
	for(button_t &b : zoom_buttons) {
		b.attach_listener(this);
		add_component(&b);
	}
	b_isometric.init(button_t::square_state, "isometric map", scr_coord(x, y2));
	b_isometric.set_tooltip("Similar view as the main window");
	b_isometric.pressed = karte->isometric;
	b_isometric.attach_listener(this);
	add_component(&b_isometric);

	// the legend: the network switch and the mode buttons
	const sint16 y3 = (sint16)(y2 + zoom_buttons[0].get_size().h + T::gui_vspace);
	// The legend's top is the fixed starting point of the stack: resize() reads it back and counts
	// down from there.
	legend_cont.set_pos(scr_coord(T::gui_frame_left, y3));
	b_overlay_networks.init(button_t::square_state, "Networks", scr_coord(0, 0));
	b_overlay_networks.set_tooltip("Overlay schedules/network");
	b_overlay_networks.pressed = (env_t::default_mapmode & reliefkarte_t::MAP_NETWORK) != 0;
	b_overlay_networks.attach_listener(this);
	legend_cont.add_component(&b_overlay_networks);
	// The lists have to be filled before the loop below selects item 0 in each of them.
	fill_selectors();
	const struct { gui_combobox_t *box; sint16 x; sint16 lines; } selectors[] = {
		{ &viewed_player_c, (sint16)(bw + hs), 10 },
		{ &freight_type_c, (sint16)(2 * bw + 3 * hs), 5 },
		{ &transport_type_c, (sint16)(3 * (bw + hs)), 10 },
	};
	for(const auto &sel : selectors) {
		sel.box->set_pos(scr_coord(sel.x, 0));
		sel.box->set_size(T::gui_button_size);
		sel.box->set_max_size(scr_size(116, (sint16)(sel.lines * bh)));
		sel.box->set_selection(0);
		sel.box->attach_listener(this);
		legend_cont.add_component(sel.box);
	}
	b_filter_by_capacity.init(button_t::square_state, "Free Capacity", scr_coord((sint16)(4 * (bw + hs)), 0));
	b_filter_by_capacity.set_tooltip("Color according to transport capacity left");
	b_filter_by_capacity.pressed = false;
	b_filter_by_capacity.attach_listener(this);
	legend_cont.add_component(&b_filter_by_capacity);
	// The buttons get no position here. resize() arranges them in a grid that depends on the
	// window width, once the legend is visible.
	for(int i = 0; i < MODE_BUTTON_COUNT; i++) {
		mode_buttons[i].init(button_t::box_state, mode_table[i].text);
		mode_buttons[i].set_tooltip(mode_table[i].tooltip);
		mode_buttons[i].attach_listener(this);
		legend_cont.add_component(&mode_buttons[i]);
	}
	update_buttons();
	// The three panels start hidden; the show_hide calls near the end of the constructor bring
	// back those that were open last time.
	legend_cont.set_visible(false);
	add_component(&legend_cont);

	directory_cont.set_pos(scr_coord(T::gui_frame_left, y3));
	b_filter_factory_list.init(button_t::square_state, "Show only used", scr_coord(0, 0));
	b_filter_factory_list.set_tooltip("In the industry legend show only currently existing factories");
	b_filter_factory_list.attach_listener(this);
	directory_cont.add_component(&b_filter_factory_list);
	directory_cont.set_visible(false);
	add_component(&directory_cont);
	update_factory_legend();

	scale_cont.set_pos(scr_coord(T::gui_frame_left, y3));
	min_label.set_text("min");
	max_label.set_text("max");
	scale_cont.add_component(&min_label);
	scale_cont.add_component(&max_label);
	scale_cont.set_visible(false);
	add_component(&scale_cont);

	scrolly.set_show_scroll_x(true);
	add_component(&scrolly);

	// The size is static and kept by set_windowsize(), so a default is worked out just when no
	// size has been stored yet.
	if(window_size.w <= 0 || window_size.h <= 0) {
		// wide enough for the legend's selector row, which ends with the
		// capacity check box
		const sint16 row_w = std::max<sint16>((sint16)(4 * bw + 3 * T::gui_hspace),
			(sint16)(b_filter_by_capacity.get_pos().x + b_filter_by_capacity.get_size().w));
		window_size = scr_size((sint16)(T::gui_frame_left + T::gui_frame_right + row_w),
		                       (sint16)(y3 + T::gui_titlebar_height + 240));
	}
	set_resizemode(diagonal_resize);
	// The size has to be set before the panels are shown, because their layout divides the window
	// width into columns.
	set_windowsize(window_size);
	show_hide_legend(legend_visible);
	show_hide_scale(scale_visible);
	show_hide_directory(directory_visible);

	// start on the main view's position
	if(const karte_t *welt = karte_t::world) {
		if(const viewport_t *view = welt->get_viewport()) {
			// The main view's map position becomes a pixel on the minimap, and half a pane is
			// taken off to centre it: with p.x = 500 and a pane 200 wide, the scroll position is
			// 400. Near the left or top edge the result would be negative and becomes 0.
			const scr_coord p = karte->karte_to_screen(view->get_world_position());
			const scr_size ks = karte->get_size(), ps = scrolly.get_size();
			scrolly.set_scroll_position(std::clamp<sint32>(p.x - ps.w / 2, 0, std::max<sint16>(0, ks.w)),
			                            std::clamp<sint32>(p.y - ps.h / 2, 0, std::max<sint16>(0, ks.h)));
		}
	}
}


map_frame_t::~map_frame_t()
{
	// the minimap is the one of the run and stays
	reliefkarte_t::is_visible = false;
}


// Colours and pressed states are derived from env_t::default_mapmode alone, so call this after any
// change to the mode bits. The buttons hold no state of their own that could win over it.
void map_frame_t::update_buttons()
{
	for(int i = 0; i < MODE_BUTTON_COUNT; i++) {
		const bool on = (env_t::default_mapmode & mode_table[i].bit) != 0;
		mode_buttons[i].pressed = on;
		mode_buttons[i].background_color = specialcolormap_all_day[on ? mode_table[i].pressed_colour : mode_table[i].colour];
		mode_buttons[i].text_color = on ? gui_theme_t::gui_color_text_highlight : gui_theme_t::gui_color_text;
	}
	b_overlay_networks.pressed = (env_t::default_mapmode & reliefkarte_t::MAP_NETWORK) != 0;
}


// Fills the three selectors and, beside the first two, the lists of what each item stands for.
// Item k of a selector must match entry k of its list, because take_selection() goes from one to
// the other by position; append to both or to neither.
void map_frame_t::fill_selectors()
{
	using T = gui_theme_t;
	viewed_player_c.clear_elements();
	company_choices.clear();
	viewed_player_c.append_element(new owned_text_item_t(translator::translate("All"), T::gui_color_text));
	company_choices.append(-1);
	if(const karte_t *welt = karte_t::world) {
		for(uint8 i = 0; i < 16; i++) {
			const player_t *p = welt->get_player(i);
			// A company without convoys in this figure gets no item, so positions and player
			// numbers drift apart. If just players 0 and 3 qualify, company_choices holds -1, 0, 3
			// and item 2 means player 3.
			if(p && p->get_finance() && p->get_finance()->get_history_com_year(0, COMMON_CONVOYS) > 0) {
				// The shade is four steps up from the player's first colour. The mask keeps the
				// index within 256 entries: 254 + 4 = 258 becomes 2.
				viewed_player_c.append_element(new owned_text_item_t(p->get_name(),
					specialcolormap_all_day[(p->get_player_color1() + 4) & 0xFF]));
				company_choices.append(i);
			}
		}
	}

	freight_type_c.clear_elements();
	freight_choices.clear();
	// Adding the item and its goods in one place keeps the two lists in step.
	const auto add_freight = [this](const char *text, const goods_desc_t *goods) {
		freight_type_c.append_element(new owned_text_item_t(text, gui_theme_t::gui_color_text));
		freight_choices.append(goods);
	};
	// nullptr stands for no filter at all, whereas "Fracht" below carries the goods entry none, so
	// the two choices stay distinct.
	add_freight(translator::translate("All"), nullptr);
	add_freight(translator::translate("Passagiere"), goods_manager_t::passengers);
	add_freight(translator::translate("Post"), goods_manager_t::mail);
	add_freight(translator::translate("Fracht"), goods_manager_t::none);
	for(uint8 c = 0; c < goods_manager_t::get_max_catg_index(); c++) {
		const goods_desc_t *first = goods_manager_t::get_info_catg(c);
		// Goods of category 0 share no common group, so they are passed over here and listed one
		// by one under their own names in the next loop. The two tests on the category are
		// opposites, so no goods entry is offered both ways.
		if(first && first->get_catg_index() != 2 && first->get_catg() != 0) {
			add_freight(translator::translate(first->get_catg_name()), first);
		}
	}
	for(uint32 i = 0; i < goods_manager_t::get_count(); i++) {
		const goods_desc_t *goods = goods_manager_t::get_info((uint16)i);
		if(goods && goods->get_catg() == 0 && goods->get_index() >= 3) {
			add_freight(translator::translate(goods->get_name()), goods);
		}
	}

	transport_type_c.clear_elements();
	// The items are added in the order of the enum, so the position is the line type itself and no
	// list of choices is needed. Leaving one out would shift the filter for those after it.
	for(int lt = 0; lt < (int)kelline_t::MAX_LINE_TYPE; lt++) {
		transport_type_c.append_element(
			new owned_text_item_t(kelline_t::get_linetype_name((kelline_t::linetype)lt), T::gui_color_text));
	}
}


// Selects an item and sets the matching filter on the minimap. The box is recognised by its
// address, so pass the member itself; anything but the first two counts as the line type selector.
// The cached map lines are not dropped here: the callers do that, so that rdwr() can take three
// selections and do it once.
void map_frame_t::take_selection(gui_combobox_t &box, sint32 index)
{
	// an item that is not there (a damaged record) shows everything
	if(index < 0 || (uint32)index >= box.count_elements()) {
		index = 0;
	}
	box.set_selection(index);
	if(&box == &viewed_player_c) {
		karte->company_filter = (uint32)index < company_choices.get_count() ? company_choices[(uint32)index] : -1;
	}
	else if(&box == &freight_type_c) {
		karte->freight_filter = (uint32)index < freight_choices.get_count() ? freight_choices[(uint32)index] : nullptr;
	}
	else {
		karte->linetype_filter = index;
	}
}


// The reference stays good, but the entries behind it are replaced whenever the list is rebuilt,
// which resize() does while the directory is open. With the directory closed, a rebuild leaves it
// empty.
const vector_tpl<map_frame_t::legend_entry_t> &map_frame_t::get_factory_legend()
{
	return legend;
}


// A row must hold both the text and the colour box, so the taller one counts: text of 14 and a box
// of 10 give 14.
sint16 map_frame_t::legend_entry_height()
{
	return std::max<sint16>(large_font_total_height, gui_theme_t::gui_indicator_size.h);
}


// The result is at least 1, so callers can divide by it, and never more than the number of entries
// once there are two or more.
sint32 map_frame_t::legend_columns() const
{
	using T = gui_theme_t;
	const sint32 n = (sint32)legend.get_count();
	if(n < 2) {
		return 1;
	}
	const sint32 W = get_windowsize().w - T::gui_frame_left - T::gui_frame_right;
	// A column is a third of four buttons with their gaps. With buttons of 100 and gaps of 10 that
	// is 430 / 3 = 143, so a usable width of 430 gives 3 columns and one of 300 gives 2.
	const sint32 column = std::max<sint32>(1, (4 * T::gui_button_size.w + 3 * T::gui_hspace) / 3);
	return std::max<sint32>(1, std::min<sint32>(n, W / column));
}


// Rebuilds the list from nothing and then shortens the names. It depends on the window width, so
// it has to run again after the width changes; resize() sees to that while the panel is visible.
void map_frame_t::update_factory_legend()
{
	using T = gui_theme_t;
	legend.clear();
	// With the directory closed nothing reads the entries, so the walk over the factories is
	// saved. The flag must therefore be set before this is called, as show_hide_directory() does.
	if(!directory_visible) {
		return;
	}
	const auto add = [](const factory_desc_t *desc) {
		if(desc == nullptr || desc->get_distribution_weight() == 0) {
			return;
		}
		legend_entry_t entry{ translator::translate(desc->get_name()),
			specialcolormap_all_day[desc->get_map_colour()] };
		// Many factories of one kind give one row. Name and colour must both match, and the
		// comparison uses full names, as the shortening comes after the list is complete.
		for(const legend_entry_t &e : legend) {
			if(e.text == entry.text && e.colour == entry.colour) {
				return;
			}
		}
		legend.append(entry);
	};
	if(filter_factory_list) {
		if(const karte_t *welt = karte_t::world) {
			for(const fabrik_t *f : welt->get_fab_list()) {
				add(f->get_desc());
			}
		}
	}
	else {
		for(const auto &entry : factory_builder_t::desc_table) {
			add(entry.value);
		}
	}
	// long names are cut to the column width
	const sint32 W = get_windowsize().w - T::gui_frame_left - T::gui_frame_right;
	// What a name may take up in its column once the colour box, the gaps and the two dots are
	// taken off. With 143 per column, dots of 6, a box of 10 and a gap of 10, that leaves 115. The
	// list must be filled by now, since the number of columns depends on its count.
	const sint32 limit = W / legend_columns() - (sint32)proportional_string_width("..") - 2 - T::gui_indicator_size.w - T::gui_hspace;
	for(legend_entry_t &e : legend) {
		if(e.text.size() <= 12) {
			continue;
		}
		// Finds the first length, from 12 bytes up, whose text reaches the limit, and cuts there.
		// A name that stays below it is kept whole. The end is found in bytes, so char_boundary()
		// moves it off the middle of a character.
		for(size_t n = 12; n < e.text.size(); n++) {
			if((sint32)display_calc_proportional_string_len_width(e.text.c_str(), n) >= limit) {
				e.text = e.text.substr(0, char_boundary(e.text.c_str(), n)) + "..";
				break;
			}
		}
	}
}


// The container and the static flag are both set before resize(): the layout passes over hidden
// containers, and the list is rebuilt just when the flag is set.
void map_frame_t::show_hide_directory(bool show)
{
	directory_cont.set_visible(show);
	b_show_directory.pressed = show;
	directory_visible = show;
	b_filter_factory_list.pressed = filter_factory_list;
	resize(scr_coord(0, 0));
}


void map_frame_t::show_hide_legend(bool show)
{
	legend_cont.set_visible(show);
	b_show_legend.pressed = show;
	legend_visible = show;
	// A zero delta leaves the window's size as requested but lays everything out again, so the
	// panels below and the map pane move up or down.
	resize(scr_coord(0, 0));
}


void map_frame_t::show_hide_scale(bool show)
{
	scale_cont.set_visible(show);
	b_show_scale.pressed = show;
	scale_visible = show;
	resize(scr_coord(0, 0));
}


void map_frame_t::zoom(bool magnify)
{
	// At the end of the zoom range nothing has changed, and neither the layout nor the scroll
	// position is touched.
	if(karte->change_zoom_factor(magnify)) {
		// The scrolling is left to draw(), which centres on the main view's position once the new
		// zoom and the new layout are in place.
		recentre_pending = true;
		resize(scr_coord(0, 0));
	}
}


bool map_frame_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	if(comp == &b_show_legend) {
		// The button does not flip its own pressed state; it still holds the old one here, and
		// show_hide_legend() stores the new one.
		show_hide_legend(!b_show_legend.pressed);
	}
	else if(comp == &b_show_scale) {
		show_hide_scale(!b_show_scale.pressed);
	}
	else if(comp == &b_show_directory) {
		show_hide_directory(!b_show_directory.pressed);
	}
	else if(comp == &b_filter_factory_list) {
		filter_factory_list = !filter_factory_list;
		b_filter_factory_list.pressed = filter_factory_list;
		directory_cont.set_visible(b_show_directory.pressed);
		// This also rebuilds the list with the new filter, since resize() calls
		// update_factory_legend() while the directory is visible.
		resize(scr_coord(0, 0));
	}
	else if(comp == &viewed_player_c || comp == &freight_type_c || comp == &transport_type_c) {
		gui_combobox_t &box = comp == &viewed_player_c ? viewed_player_c
		                    : comp == &freight_type_c ? freight_type_c : transport_type_c;
		take_selection(box, box.get_selection());
		// The cached lines were picked with the old filters, so they have to be worked out again.
		karte->invalidate_map_lines_cache();
	}
	else if(comp == &b_filter_by_capacity) {
		karte->colour_by_load = !karte->colour_by_load;
		b_filter_by_capacity.pressed = karte->colour_by_load;
		karte->invalidate_map_lines_cache();
	}
	else if(comp == &zoom_buttons[0] || comp == &zoom_buttons[1]) {
		zoom(comp == &zoom_buttons[1]);
	}
	else if(comp == &b_isometric) {
		karte->isometric = !karte->isometric;
		b_isometric.pressed = karte->isometric;
		// The other projection gives the map a different extent, so its size is worked out before
		// the pane is set again.
		karte->calc_map_size();
		scrolly.set_size(scrolly.get_size());
	}
	else if(comp == &b_overlay_networks) {
		b_overlay_networks.pressed = !b_overlay_networks.pressed;
		if(b_overlay_networks.pressed) {
			env_t::default_mapmode |= reliefkarte_t::MAP_NETWORK;
		}
		else {
			env_t::default_mapmode &= ~(sint32)reliefkarte_t::MAP_NETWORK;
		}
		karte->set_mode((uint32)env_t::default_mapmode);
	}
	else {
		for(int i = 0; i < MODE_BUTTON_COUNT; i++) {
			if(comp != &mode_buttons[i]) {
				continue;
			}
			const uint32 bit = mode_table[i].bit;
			uint32 m = (uint32)env_t::default_mapmode;
			// A pressed button just takes its own bit away and leaves the other modes alone.
			if(mode_buttons[i].pressed) {
				m &= ~bit;
			}
			else {
				// Bits outside the overlay flags are tile modes. If overlay A and tile mode B are
				// on and tile mode C is clicked, the mask keeps A and drops B, and the bit added
				// below gives A and C.
				if(!(bit & reliefkarte_t::MAP_OVERLAY_FLAGS)) {
					// one tile mode at a time
					m &= reliefkarte_t::MAP_OVERLAY_FLAGS;
				}
				// The stop flags are cleared as a group before the new bit goes in, so this must
				// come before the bit is set, or it would wipe the new one too.
				if(bit & reliefkarte_t::MAP_STOP_FLAGS) {
					// one stop overlay at a time
					m &= ~(uint32)reliefkarte_t::MAP_STOP_FLAGS;
				}
				m |= bit;
			}
			env_t::default_mapmode = (sint32)m;
			karte->set_mode(m);
			// One click can switch off other modes as well, so the whole row is refreshed and not
			// just this button.
			update_buttons();
			break;
		}
	}
	return true;
}


// Lays out the window from top to bottom: y is the next free line and moves down past each visible
// panel, so hidden ones take no room. The pane starts where y ends up.
void map_frame_t::resize(const scr_coord delta)
{
	using T = gui_theme_t;
	const sint16 W = (sint16)(get_windowsize().w - T::gui_frame_left - T::gui_frame_right);
	const sint16 bw = T::gui_button_size.w, bh = T::gui_button_size.h;
	sint16 y = legend_cont.get_pos().y;
	if(legend_cont.is_visible()) {
		// With a width of 430, buttons of 100 and gaps of 10 this gives 430 / 110 = 3 columns. The
		// lower bound of 1 keeps the divisions below from dividing by zero in a very narrow
		// window.
		const sint32 c = std::clamp<sint32>(W / (bw + T::gui_hspace), 1, MODE_BUTTON_COUNT);
		const sint16 top = (sint16)(b_overlay_networks.get_size().h + T::gui_vspace);
		for(int i = 0; i < MODE_BUTTON_COUNT; i++) {
			// Row by row: with 3 columns, button 7 goes to column 1 of row 2. The rows start below
			// the line of selectors.
			mode_buttons[i].set_pos(scr_coord((sint16)((i % c) * (bw + T::gui_hspace)),
			                                  (sint16)((i / c) * (bh + T::gui_vspace) + top)));
			mode_buttons[i].set_size(T::gui_button_size);
		}
		// 21 is the index of the last mode button, so 21 / c + 1 is the number of button rows, and
		// one more is for the selectors. With 3 columns that is 7 + 2 = 9.
		const sint16 h = (sint16)((21 / c + 2) * (bh + T::gui_vspace));
		legend_cont.set_size(scr_size(W, h));
		for(gui_combobox_t *box : { &viewed_player_c, &freight_type_c, &transport_type_c }) {
			box->set_max_size(scr_size(116, h));
		}
		y = (sint16)(y + T::gui_vspace + h);
	}
	if(directory_cont.is_visible()) {
		directory_cont.set_pos(scr_coord(T::gui_frame_left, y));
		// The list is rebuilt first, because the row count and the columns below come from it.
		update_factory_legend();
		const sint32 n = (sint32)legend.get_count();
		const sint32 c = legend_columns();
		// The row count is rounded up: 7 entries in 3 columns need 6 / 3 + 1 = 3 rows. An empty
		// list has one column, so -1 / 1 + 1 gives 0 rows and just the check box is left.
		const sint16 h = (sint16)(legend_entry_height() * ((n - 1) / c + 1) + T::gui_vspace + b_filter_factory_list.get_size().h);
		directory_cont.set_size(scr_size(W, h));
		y = (sint16)(y + h + T::gui_vspace);
	}
	if(scale_cont.is_visible()) {
		scale_cont.set_pos(scr_coord(T::gui_frame_left, y));
		scale_cont.set_size(scr_size(W, large_font_total_height));
		max_label.set_pos(scr_coord((sint16)(W - max_label.get_size().w), 0));
		y = (sint16)(y + large_font_total_height + T::gui_vspace);
	}
	scrolly.set_pos(scr_coord(1, y));
	// The minimum height contains y, so it grows with the open panels and leaves some room for the
	// map. It is set before the base class applies the delta, so that the new limit is already in
	// place.
	set_min_windowsize(scr_size(
	    (sint16)std::max<sint32>(T::gui_frame_left + T::gui_frame_right + 3 * bw + 2 * T::gui_hspace,
	                             3 * T::gui_hspace + T::gui_frame_left + T::gui_frame_right + 4 * bw),
	    (sint16)(y + T::gui_titlebar_height + T::gui_scrollbar_size.h + 65)));
	set_dirty();
	gui_frame_t::resize(delta);
	// The base class may have changed the size, so it is read again before the rest is given to
	// the pane. Anything that would come out negative becomes 0.
	const scr_size ws = get_windowsize();
	scrolly.set_size(scr_size((sint16)std::max(0, ws.w - scrolly.get_pos().x - 1),
	                          (sint16)std::max(0, ws.h - scrolly.get_pos().y - 1 - (has_title() ? T::gui_titlebar_height : 0))));
}


void map_frame_t::set_windowsize(scr_size size)
{
	gui_frame_t::set_windowsize(size);
	// The size is read back from the base class and not taken from the argument, so what is
	// remembered for the next window is what this one really has.
	window_size = get_windowsize();
	scrolly.set_size(scr_size(
	    (sint16)std::max(0, window_size.w - scrolly.get_pos().x - 1),
	    (sint16)std::max(0, window_size.h - scrolly.get_pos().y - 1 - (has_title() ? gui_theme_t::gui_titlebar_height : 0))));
}


bool map_frame_t::infowin_event(const event_t *ev)
{
	using T = gui_theme_t;
	if(ev->ev_class == EV_WINDOW) {
		if(ev->ev_code == WIN_CLOSE) {
			reliefkarte_t::is_visible = false;
		}
		else if(ev->ev_code == WIN_OPEN) {
			// The part wanted by an earlier window no longer applies; the next draw() sets it
			// again from the pane.
			karte->wanted_offset = scr_coord(0, 0);
			karte->wanted_size = scr_size(0, 0);
		}
	}
	// inside the pane, below the title bar
	const sint32 px = ev->mx - scrolly.get_pos().x, py = ev->my - T::gui_titlebar_height - scrolly.get_pos().y;
	// The same for the point where the button went down. A drag may leave the pane, and it still
	// scrolls as long as it began there.
	const sint32 cx = ev->cx - scrolly.get_pos().x, cy = ev->cy - T::gui_titlebar_height - scrolly.get_pos().y;
	const scr_size ps = scrolly.get_size();
	const bool over = px >= 0 && py >= 0 && px < ps.w && py < ps.h;
	const bool press_over = cx >= 0 && cy >= 0 && cx < ps.w && cy < ps.h;

	if(ev->ev_class == EV_CLICK && over && (ev->ev_code == MOUSE_WHEELUP || ev->ev_code == MOUSE_WHEELDOWN)) {
		zoom(ev->ev_code == MOUSE_WHEELUP);
		return true;
	}
	if(ev->ev_class == EV_CLICK && ev->ev_code == MOUSE_RIGHTBUTTON) {
		// A press alone is not yet a drag; this flag lets the release tell a plain right click
		// from a finished drag.
		right_drag_active = false;
		is_cursor_hidden = true;
		display_show_pointer(false);
		return true;
	}
	if(ev->ev_class == EV_DRAG && ev->button_state == (sint32)MOUSE_RIGHTBUTTON && (over || press_over)) {
		// Two pixels of scrolling for one of the mouse, with the direction taken from the sign of
		// the scroll setting.
		const sint32 k = env_t::scroll_multi > 0 ? 2 : -2;
		const sint32 x = std::max<sint32>(0, scrolly.get_scroll_x() + (ev->mx - ev->cx) * k);
		const sint32 y = std::max<sint32>(0, scrolly.get_scroll_y() + (ev->my - ev->cy) * k);
		scrolly.set_scroll_position(x, y);
		right_drag_active = true;
		// The pointer goes back to where it was pressed, so each event measures a fresh step and
		// the screen edge does not stop the drag. Pressed at 100 and moved to 105 with k = 2, the
		// map scrolls by 10 and the pointer returns to 100. Without movement there is nothing to
		// put back.
		if(ev->mx != ev->cx || ev->my != ev->cy) {
			move_pointer(screenpos.x + ev->cx, screenpos.y + ev->cy);
		}
		return true;
	}
	if(ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_RIGHTBUTTON) {
		if(!right_drag_active) {
			resize(scr_coord(0, 0));
		}
		right_drag_active = false;
		is_cursor_hidden = false;
		display_show_pointer(true);
		return true;
	}
	if(ev->ev_class == EV_DOUBLE_CLICK && ev->ev_code == MOUSE_LEFTBUTTON && over) {
		if(const karte_t *welt = karte_t::world; welt && welt->get_viewport()) {
			const koord v = welt->get_viewport()->get_world_position();
			const scr_coord p = karte->karte_to_screen(v);
			// Centres the pane on the main view's position. Any waiting recentring is dropped and
			// the position is remembered, so that draw() does not do the same work again.
			scrolly.set_scroll_position(std::max(0, p.x - ps.w / 2), std::max(0, p.y - ps.h / 2));
			recentre_pending = false;
			old_ij = v;
		}
		return true;
	}
	if(ev->ev_class == EV_DOUBLE_CLICK && ev->ev_code == MOUSE_RIGHTBUTTON) {
		// fit the map into the pane
		while(karte->change_zoom_factor(true)) {
			resize(scr_coord(0, 0));
		}
		while(karte->get_size().w > scrolly.get_size().w - T::gui_scrollbar_size.w ||
		      karte->get_size().h > scrolly.get_size().h - T::gui_scrollbar_size.h) {
			// At the smallest zoom a large map may still not fit; without this the loop would not
			// end.
			if(!karte->change_zoom_factor(false)) {
				break;
			}
			resize(scr_coord(0, 0));
		}
		return true;
	}
	if(is_cursor_hidden) {
		is_cursor_hidden = false;
		display_show_pointer(true);
	}
	return gui_frame_t::infowin_event(ev);
}


void map_frame_t::draw(scr_coord pos, scr_size size)
{
	screenpos = pos;
	// The map is told its visible part before gui_frame_t::draw() runs and draws the components.
	karte->wanted_offset = scr_coord((sint16)scrolly.get_scroll_x(), (sint16)scrolly.get_scroll_y());
	karte->wanted_size = scrolly.get_size();

	if(const karte_t *welt = karte_t::world; welt && welt->get_viewport()) {
		const koord v = welt->get_viewport()->get_world_position();
		if(welt->is_within_limits(v)) {
			const scr_coord p = karte->karte_to_screen(v);
			const scr_size ps = scrolly.get_size();
			const sint32 sx = scrolly.get_scroll_x(), sy = scrolly.get_scroll_y();
			// The right and bottom edges do not belong to the pane: with sx = 100 and a width of
			// 200, 299 is inside and 300 is outside.
			const bool outside = p.x < sx || p.y < sy || p.x >= sx + ps.w || p.y >= sy + ps.h;
			// Recentres after a zoom, or when the main view has moved and its position has left
			// the pane. A main view that stands still does not pull back a pane the player has
			// scrolled elsewhere.
			if(recentre_pending || (!(v == old_ij) && outside)) {
				scrolly.set_scroll_position(std::max(0, p.x - ps.w / 2), std::max(0, p.y - ps.h / 2));
				recentre_pending = false;
			}
			// Remembered even if nothing was scrolled, so that the next draw compares with this
			// position and not with an older one.
			old_ij = v;
		}
	}
	std::snprintf(zoom_text, sizeof(zoom_text), "%i:%i", karte->get_zoom_in(), karte->get_zoom_out());

	gui_frame_t::draw(pos, size);

	if(scale_cont.is_visible()) {
		const sint16 y = (sint16)(pos.y + gui_theme_t::gui_titlebar_height + scale_cont.get_pos().y + 2);
		// A tenth of what is left between the two labels. With a width of 430, labels of 20 and
		// gaps of 10 that is 370 / 10 = 37. It stays a fraction, so that rounding does not add up
		// over the ten fields.
		const double step = (scale_cont.get_size().w - min_label.get_size().w - max_label.get_size().w -
		                     2 * gui_theme_t::gui_hspace) / 10.0;
		const double x0 = pos.x + scale_cont.get_pos().x + min_label.get_size().w + gui_theme_t::gui_hspace;
		for(int i = 0; i < 10; i++) {
			// Each field is one pixel wider than the step, so rounding the positions down leaves
			// no gaps between them.
			display_fillbox_wh_clip_rgb((sint16)(x0 + i * step), y, (sint16)(1 + step), 7,
			                            reliefkarte_t::calc_severity_color(i, 9), true);
		}
	}

	if(directory_cont.is_visible()) {
		using T = gui_theme_t;
		const sint32 c = legend_columns();
		const sint16 e = legend_entry_height();
		const sint16 top = (sint16)(pos.y + T::gui_titlebar_height + directory_cont.get_pos().y +
		                            b_filter_factory_list.get_size().h + T::gui_vspace);
		const scr_size ind = T::gui_indicator_size;
		const sint32 span = size.w - c / 2 - 1 - T::gui_frame_right;
		for(uint32 i = 0; i < legend.get_count(); i++) {
			// The columns are shares of the span, multiplied before dividing to lose less in
			// rounding: a span of 420 in 3 columns starts them at 0, 140 and 280. Columns and row
			// height come from the same helpers as in resize(), so the rows fit the space set
			// aside there.
			const sint16 x = (sint16)(pos.x + T::gui_frame_left + span * (sint32)(i % c) / c);
			const sint16 y = (sint16)(top + (sint32)(i / c) * e);
			const sint16 iy = (sint16)(y + (large_font_total_height - ind.h) / 2);
			// The shadow colour fills the whole box, and the entry's colour goes one pixel further
			// in, which leaves a thin frame.
			display_fillbox_wh_clip_rgb(x, iy, ind.w, ind.h, T::gui_shadow_color, true);
			display_fillbox_wh_clip_rgb((sint16)(x + 1), (sint16)(iy + 1), (sint16)(ind.w - 2), (sint16)(ind.h - 2),
			                            legend[i].colour, true);
			display_proportional_clip_rgb((sint16)(x + ind.w + 2), y, legend[i].text.c_str(), ALIGN_LEFT, T::gui_color_text,
			                              true);
		}
	}

	// the compass, inside the shown part of the map
	if(skinverwaltung_t::compass_map != nullptr && env_t::compass_map_position != 0 && karte_t::world) {
		// The isometric images follow four places after the plain ones: rotation 1 uses image 1,
		// or image 5 in the isometric view.
		const uint8 rotation = (uint8)(karte_t::world->get_settings().get_rotation() + (karte->isometric ? 4 : 0));
		const scr_coord sp = scrolly.get_pos();
		const scr_size ss = scrolly.get_size();
		display_img_aligned(skinverwaltung_t::compass_map->get_image_id(rotation),
		                    scr_rect((sint16)(pos.x + sp.x + 4), (sint16)(pos.y + gui_theme_t::gui_titlebar_height + sp.y + 4),
		                             (sint16)(ss.w - 8), (sint16)(ss.h - 8)),
		                    env_t::compass_map_position, false);
	}
}


// The same calls read or write, depending on the file, so their order is the file format and must
// stay as it is. Values pass through local variables where loading needs further steps; the block
// at the end applies them to the window.
void map_frame_t::rdwr(loadsave_t *file)
{
	// Records up to this version hold the network and factory switches and one tile mode by
	// number; later ones hold the whole bit mask.
	const bool old_form = file->get_version() <= 111003;
	file->rdwr_bool(karte->isometric);
	bool network = (env_t::default_mapmode & reliefkarte_t::MAP_NETWORK) != 0;
	bool factories = (env_t::default_mapmode & reliefkarte_t::MAP_FACTORIES) != 0;
	if(old_form) {
		file->rdwr_bool(network);
		file->rdwr_bool(factories);
	}
	karte->rdwr(file);
	// The state before loading, needed below to tell whether the legend has to be switched.
	const bool legend_before = legend_visible;
	// Inside this method the local legend hides the list of industries of the same name.
	bool legend = legend_visible, scale = scale_visible, directory = directory_visible;
	file->rdwr_bool(legend);
	file->rdwr_bool(scale);
	file->rdwr_bool(directory);
	if(old_form) {
		const uint32 tile = (uint32)env_t::default_mapmode & ~(uint32)reliefkarte_t::MAP_OVERLAY_FLAGS;
		// The tile mode is stored as the number of its bit, or -1 for none: a mask of 8 is written
		// as 3, and on loading 1u << 3 gives 8 again.
		sint8 bit_nr = tile ? (sint8)log2(tile) : (sint8)-1;
		file->rdwr_byte(bit_nr);
		if(file->is_loading()) {
			uint32 m = (network ? (uint32)reliefkarte_t::MAP_NETWORK : 0) | (factories ? (uint32)reliefkarte_t::MAP_FACTORIES : 0);
			// A number outside 0 to 31 cannot be shifted into 32 bits, so it counts as no tile
			// mode. This also covers the -1.
			if(bit_nr >= 0 && bit_nr < 32) {
				m |= 1u << bit_nr;
			}
			env_t::default_mapmode = (sint32)m;
		}
	}
	else {
		uint32 m = (uint32)env_t::default_mapmode;
		file->rdwr_long(m);
		env_t::default_mapmode = (sint32)m;
	}
	bool free_capacity = karte->colour_by_load;
	file->rdwr_bool(free_capacity);

	scr_size size = get_windowsize();
	sint16 w = size.w, h = size.h;
	gui_frame_t::rdwr_koord_record(file, w, h);
	sint32 scroll_x = scrolly.get_scroll_x(), scroll_y = scrolly.get_scroll_y();
	file->rdwr_long(scroll_x);
	file->rdwr_long(scroll_y);
	// A selector without a selection is written as item 0. The three values are positions in the
	// selectors, not player numbers or goods.
	sint16 company_sel = (sint16)std::max(0, viewed_player_c.get_selection());
	sint16 linetype_sel = (sint16)std::max(0, transport_type_c.get_selection());
	sint16 freight_sel = (sint16)std::max(0, freight_type_c.get_selection());
	file->rdwr_short(company_sel);
	file->rdwr_short(linetype_sel);
	file->rdwr_short(freight_sel);

	if(file->is_loading()) {
		scale_visible = scale;
		// The window size comes first, then the layout and the map size, and the scroll position
		// last, because the range it can scroll over depends on all of them.
		set_windowsize(scr_size(w, h));
		resize(scr_coord(0, 0));
		karte->calc_map_size();
		scrolly.set_size(scrolly.get_size());
		scrolly.set_scroll_position(std::max<sint32>(0, scroll_x), std::max<sint32>(0, scroll_y));
		karte->set_mode((uint32)env_t::default_mapmode);
		update_buttons();
		b_isometric.pressed = karte->isometric;
		if(legend != legend_before) {
			// The two differ, so the opposite of the old state is the loaded one.
			show_hide_legend(!legend_before);
		}
		show_hide_scale(scale);
		show_hide_directory(directory);
		b_overlay_networks.pressed = (env_t::default_mapmode & reliefkarte_t::MAP_NETWORK) != 0;
		karte->colour_by_load = free_capacity;
		b_filter_by_capacity.pressed = free_capacity;
		// take_selection() turns a position that this window's selector does not have into item 0,
		// then sets the filter through the lists filled by the constructor.
		take_selection(viewed_player_c, company_sel);
		take_selection(transport_type_c, linetype_sel);
		take_selection(freight_type_c, freight_sel);
		karte->invalidate_map_lines_cache();
	}
}

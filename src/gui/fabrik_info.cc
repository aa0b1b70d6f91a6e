// The factory window: view, status, production text, chart toggle and the
// lists of suppliers, consumers and cities. A rename goes through the
// rename tool.

#include "fabrik_info.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "../boden/grund.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../descriptor/factory_desc.h"
#include "../descriptor/image.h"
#include "../descriptor/skin_desc.h"
#include "../display/kelgraph.h"
#include "../display/kelgraph_draw.h"
#include "../display/kelgraph_images.h"
#include "../display/kelgraph_prims.h"
#include "../display/kelgraph_text.h"
#include "../display/viewport.h"
#include "../kelcity.h"
#include "../kelfab.h"
#include "../kelplan.h"
#include "../kelskin.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../obj/gebaeude.h"
#include "../player/kelplay.h"
#include "../unicode.h"
#include "../utils/log.h"
#include "../utils/palette.h"
#include "base_info.h"
#include "gui_theme.h"
#include "help_frame.h"
#include "kelwin.h"


namespace {

// Shows one factory and keeps texts, buttons and marks in step with it. draw() refills the texts
// and, when the connections text changed its size, calls update_info() to rebuild the position
// buttons. Buttons and marks lie over the lines of that text, so make_buttons(), update_info() and
// the panel's draw() must step down by the same line heights. The title, the name field and
// rename_factory() share name_buffer. The window and its panel each hold a plain pointer to the
// factory, and forget_shown() clears both. A window from a saved game starts empty and is filled
// by rdwr().
system_color_t palette(uint32 n) { return specialcolormap_all_day[n & 0xFF]; }

// The first image of a skin, or null when the skin has none.
const image_t *skin_image(const skin_desc_t *skin)
{
	if(skin == nullptr || skin->get_image_id(0) == NO_IMAGE) {
		return nullptr;
	}
	return skin->get_image(0);
}

// Draws the image at x and moves x past it and 4 pixels more.
void draw_icon(const skin_desc_t *skin, sint16 &x, sint16 y)
{
	// A skin without an image leaves x alone, so the next icon takes its place without a gap. An
	// image 14 wide drawn at 100 moves x to 118.
	if(const image_t *img = skin_image(skin)) {
		display_color_img(img->imageid, x, y, 0, false, false);
		x = (sint16)(x + img->w + 4);
	}
}

// The building of a factory: the building object on the surface at its
// position.
const gebaeude_t *building_at(const fabrik_t *fab)
{
	// Null comes back at the first missing link: no factory, no world, no square, no ground or no
	// building on it.
	const planquadrat_t *square = fab && karte_t::world ? karte_t::world->access(fab->get_pos().get_2d()) : nullptr;
	const grund_t *gr = square ? square->get_kartenboden() : nullptr;
	return gr ? static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude)) : nullptr;
}

bool in_world(const fabrik_t *fab)
{
	// Looks the pointer up in the world's list without reading through it, so it can be asked
	// about a factory that has been removed.
	return fab && karte_t::world && karte_t::world->get_fab_list().is_contained(const_cast<fabrik_t *>(fab));
}

} // namespace


// fab must not be null. The order of steps matters: the name and the production text are filled
// before add_head_components() hands over the buffer and measures the text, the row y is taken
// from that measure, and update_info() sizes the connections panel before the window's height is
// worked out from it.
fabrik_info_t::fabrik_info_t(fabrik_t *fab, const gebaeude_t *building) :
	gui_frame_t("", fab->get_owner()),
	shown_factory(fab),
	factory_chart(fab),
	building_view(building, info_view_size()),
	connections_pane(&connections_panel),
	production_area(&production_text),
	connections_area(&connections_text)
{
	const scr_size B = gui_theme_t::gui_button_size;
	const sint16 left = gui_theme_t::gui_frame_left, top = gui_theme_t::gui_frame_top;
	const sint16 hs = gui_theme_t::gui_hspace, vs = gui_theme_t::gui_vspace;
	const sint16 T = gui_theme_t::gui_titlebar_height;
	const sint16 L = large_font_total_height;

	utf8_copy_cut(name_buffer, fab->get_name(), sizeof(name_buffer));
	fab->info_prod(production_text);
	add_head_components();

	// The taller of picture and production text decides where the button row starts: a view 64
	// high counts as 72, so a text of 98 wins.
	const sint16 y = (sint16)(std::max<sint16>((sint16)(building_view.get_size().h + 8), production_area.get_size().h) +
	                          B.h + top + 2 * vs);
	factory_chart.set_pos(scr_coord(0, y));
	add_chart_switch(y);

	place_details(y);

	// This goes before update_info(), which takes the panel's size from the connections text
	// measured here.
	fill_texts();
	update_info();

	connections_pane.set_pos(scr_coord(0, (sint16)(y + B.h + vs + 6)));
	add_component(&connections_pane);

	const sint16 pane_y = connections_pane.get_pos().y;
	const scr_size min_size((sint16)(left + gui_theme_t::gui_frame_right + 4 * B.w + 3 * hs),
	                        (sint16)(pane_y + T + 5 * L + top + gui_theme_t::gui_frame_bottom));
	set_min_windowsize(min_size);
	const sint32 wanted = pane_y + T + top + gui_theme_t::gui_frame_bottom + connections_panel.get_size().h;
	const sint32 screen = display_get_height() - env_t::iconsize.h - 16;
	// The height is meant to show the whole connections list, but stays within the screen and not
	// below the minimum. With a minimum of 200 and a screen of 700, a wish of 900 gives 700 and
	// one of 150 gives 200. On a screen lower than the minimum, the minimum wins.
	const sint16 h = (sint16)std::max<sint32>(min_size.h, std::min(wanted, screen));
	set_windowsize(scr_size(min_size.w, h));
	set_resizemode(diagonal_resize);
	resize(scr_coord(0, 0));
}


// Builds the bare window that rdwr() fills when loading. The switch's position is provisional, and
// the public player is the owner until the factory is known.
fabrik_info_t::fabrik_info_t() :
	gui_frame_t("", karte_t::world ? karte_t::world->get_public_player() : nullptr),
	factory_chart(nullptr),
	building_view(nullptr, info_view_size()),
	connections_pane(&connections_panel),
	production_area(&production_text),
	connections_area(&connections_text)
{
	const scr_size B = gui_theme_t::gui_button_size;
	const sint16 left = gui_theme_t::gui_frame_left, hs = gui_theme_t::gui_hspace;
	// An empty name also makes rename_factory() do nothing if the window closes before a factory
	// is loaded.
	name_buffer[0] = 0;
	add_head_components();
	add_chart_switch(0);
	add_component(&connections_pane);
	set_min_windowsize(scr_size(
		(sint16)(left + gui_theme_t::gui_frame_right + 3 * (hs + B.w) + std::max(building_view.get_size().w, B.w)),
		(sint16)(5 * large_font_total_height + connections_pane.get_pos().y + gui_theme_t::gui_titlebar_height +
		         gui_theme_t::gui_frame_bottom)));
	set_resizemode(diagonal_resize);
}


// The name field, the building's picture and the production text at the
// top, as both a factory's window and a restored one lay them out.
void fabrik_info_t::add_head_components()
{
	const sint16 left = gui_theme_t::gui_frame_left, top = gui_theme_t::gui_frame_top;
	set_name(name_buffer);
	name_field.set_pos(scr_coord(left, top));
	// The field works on name_buffer itself, so rename_factory() finds there what the player has
	// typed.
	name_field.set_text(name_buffer, sizeof(name_buffer));
	name_field.attach_listener(this);
	add_component(&name_field);
	add_component(&building_view);
	production_area.set_pos(scr_coord(left, (sint16)(top + gui_theme_t::gui_button_size.h + gui_theme_t::gui_vspace)));
	production_area.recalc_size();
	add_component(&production_area);
}


void fabrik_info_t::add_chart_switch(sint16 y)
{
	// This is the third button column; place_details() uses the fourth.
	const sint16 x = (sint16)(gui_theme_t::gui_frame_left + 2 * (gui_theme_t::gui_hspace + gui_theme_t::gui_button_size.w));
	chart_switch.init(button_t::roundbox_state, "Chart", scr_coord(x, y));
	chart_switch.set_tooltip("Show/hide statistics");
	chart_switch.attach_listener(this);
	add_component(&chart_switch);
}


fabrik_info_t::~fabrik_info_t()
{
	// Closing the window also sends a name that was typed but not confirmed.
	rename_factory();
	// the components go before the arrays that some of them live in
	connections_panel.remove_all();
	delete[] consumer_buttons;
	delete[] supplier_buttons;
	delete[] city_buttons;
}


void fabrik_info_t::fill_texts()
{
	if(shown_factory == nullptr) {
		return;
	}
	shown_factory->info_prod(production_text);
	shown_factory->info_conn(connections_text);
	// The production text is not measured here; draw() and rdwr() do that on their own.
	connections_area.recalc_size();
}


const char *fabrik_info_t::details_text() const
{
	if(shown_factory == nullptr || shown_factory->get_desc() == nullptr) {
		return nullptr;
	}
	// a descriptor name too long for the key is cut: no translation has such
	// a key anyway
	char key[256];
	// A descriptor named Mill gives the key factory_Mill_details.
	std::snprintf(key, sizeof(key), "factory_%s_details", shown_factory->get_desc()->get_name());
	const char *text = translator::translate(key);
	// an untranslated key comes back as it is
	if(text == nullptr || std::strcmp(text, key) == 0) {
		// This also keeps a pointer to the local key from leaving the method, should translate()
		// return the one it was given.
		return nullptr;
	}
	return text;
}


void fabrik_info_t::place_details(sint16 y)
{
	const scr_size B = gui_theme_t::gui_button_size;
	// details_shown keeps a repeated call from adding the button twice.
	if(details_text() == nullptr || details_shown) {
		return;
	}
	details_opener.init(button_t::roundbox, "Details",
	                    scr_coord((sint16)(gui_theme_t::gui_frame_left + 3 * (gui_theme_t::gui_hspace + B.w)), y));
	details_opener.attach_listener(this);
	add_component(&details_opener);
	details_shown = true;
}


void fabrik_info_t::make_buttons(button_t *&buttons, uint32 &count, const vector_tpl<koord> &positions, int &y)
{
	// The panel must have dropped the old buttons by now, as update_info() sees to with
	// remove_all(); otherwise it would hold pointers into a freed array.
	delete[] buttons;
	buttons = nullptr;
	count = positions.get_count();
	// The panel's draw() skips an empty list altogether, so y must not move for one here either.
	if(count == 0) {
		return;
	}
	// The panel is given the address of each button, so the array must stay in place until the
	// next rebuild.
	buttons = new button_t[count];
	for(uint32 i = 0; i < count; i++) {
		button_t &b = buttons[i];
		b.init(button_t::pos_button, nullptr, scr_coord(gui_theme_t::gui_frame_left, (sint16)y));
		b.set_targetpos(positions[i]);
		b.attach_listener(this);
		connections_panel.add_component(&b);
		y += large_font_total_height;
	}
	// the empty line and the next heading
	y += 2 * large_font_total_height;
}


void fabrik_info_t::update_info()
{
	if(shown_factory == nullptr) {
		return;
	}
	// The factory's current name replaces whatever stands in the field.
	utf8_copy_cut(name_buffer, shown_factory->get_name(), sizeof(name_buffer));
	set_name(name_buffer);
	name_field.set_text(name_buffer, sizeof(name_buffer));
	const size_t end = std::strlen(name_buffer);
	name_field.set_cursor(end, end);

	connections_panel.shown_factory = shown_factory;
	// The panel has to let go of the buttons before make_buttons() and the delete below free their
	// arrays.
	connections_panel.remove_all();
	connections_panel.set_pos(scr_coord(0, 0));
	connections_area.set_pos(scr_coord(gui_theme_t::gui_frame_left, 0));
	connections_panel.add_component(&connections_area);
	// The first line of the text is a heading, so the buttons begin one line down. Consumers,
	// suppliers and cities follow in the order in which the panel's draw() walks them.
	int y = large_font_total_height;
	make_buttons(consumer_buttons, consumer_count, shown_factory->get_lieferziele(), y);
	make_buttons(supplier_buttons, supplier_count, shown_factory->get_suppliers(), y);
	// The cities need a loop of their own, because their list holds city objects and not positions
	// as make_buttons() takes them.
	delete[] city_buttons;
	city_buttons = nullptr;
	const vector_tpl<stadt_t *> &cities = shown_factory->get_target_cities();
	city_count = cities.get_count();
	if(city_count) {
		city_buttons = new button_t[city_count];
		for(uint32 i = 0; i < city_count; i++) {
			button_t &b = city_buttons[i];
			b.init(button_t::pos_button, nullptr, scr_coord(gui_theme_t::gui_frame_left, (sint16)y));
			b.set_targetpos(cities[i]->get_pos());
			b.attach_listener(this);
			connections_panel.add_component(&b);
			y += large_font_total_height;
		}
	}
	connections_panel.set_size(scr_size(connections_area.get_size().w + gui_theme_t::gui_frame_left,
	                                    connections_area.get_size().h));
	set_dirty();
}


void fabrik_info_t::rename_factory()
{
	// The world's list is asked before get_name() is called, since the factory may be gone by the
	// time the window closes.
	if(name_buffer[0] == 0 || !in_world(shown_factory) || std::strcmp(name_buffer, shown_factory->get_name()) == 0) {
		return;
	}
	cbuffer_t param;
	param.printf("f%s,%s", shown_factory->get_pos().get_str(), name_buffer);
	send_rename(param.get_str());
}


void fabrik_info_t::set_windowsize(scr_size size)
{
	// The frame goes first and the size is read back from it, so the layout follows the size the
	// window really got.
	gui_frame_t::set_windowsize(size);
	const scr_size W = get_windowsize();
	name_field.set_size(scr_size((sint16)(W.w - gui_theme_t::gui_frame_left - gui_theme_t::gui_frame_right),
	                             gui_theme_t::gui_edit_size.h));
	building_view.set_pos(scr_coord((sint16)(W.w - gui_theme_t::gui_frame_right - building_view.get_size().w),
	                                (sint16)(gui_theme_t::gui_frame_top + gui_theme_t::gui_button_size.h +
	                                         gui_theme_t::gui_vspace)));
	const scr_coord p = connections_pane.get_pos();
	// The pane takes the rest of the window. Its position counts from below the title bar, so the
	// bar's height comes off as well.
	connections_pane.set_size(scr_size((sint16)(W.w - p.x),
	                                   (sint16)(W.h - p.y - (has_title() ? gui_theme_t::gui_titlebar_height : 0))));
}


koord3d fabrik_info_t::get_weltpos(bool)
{
	return shown_factory ? shown_factory->get_pos() : koord3d::invalid;
}


bool fabrik_info_t::is_weltpos()
{
	const viewport_t *view = karte_t::world ? karte_t::world->get_viewport() : nullptr;
	if(view == nullptr || shown_factory == nullptr) {
		return false;
	}
	// The view has to be centred on the factory's square with no fine offset left.
	return view->get_x_off() == 0 && view->get_y_off() == 0 &&
	       view->get_world_position() == view->get_map2d_coord(shown_factory->get_pos());
}


void fabrik_info_t::map_rotate90(sint16)
{
	// The buttons were given map positions that no longer hold after a turn, so they are rebuilt
	// from the factory's lists.
	update_info();
}


bool fabrik_info_t::action_triggered(gui_action_creator_t *comp, value_t value)
{
	if(comp == &chart_switch) {
		chart_switch.pressed = !chart_switch.pressed;
		const sint16 h = factory_chart.get_size().h;
		// With a chart 166 high, the controls and the minimum height move by 160 and the window
		// grows by 166. Hiding the chart applies the same amounts with the opposite sign. rdwr()
		// uses the same 6 when it restores an open chart.
		const sint16 d = chart_switch.pressed ? (sint16)(h - 6) : (sint16)(6 - h);
		if(chart_switch.pressed) {
			add_component(&factory_chart);
		}
		else {
			remove_component(&factory_chart);
		}
		const scr_size m = get_min_windowsize();
		// The minimum changes before resize(), as a window standing at its old minimum could not
		// shrink otherwise.
		set_min_windowsize(scr_size(m.w, (sint16)(m.h + d)));
		for(gui_component_t *c : { (gui_component_t *)&chart_switch, (gui_component_t *)&details_opener,
		                           (gui_component_t *)&connections_pane }) {
			c->set_pos(c->get_pos() + scr_coord(0, d));
		}
		resize(scr_coord(0, chart_switch.pressed ? h : (sint16)-h));
		return true;
	}
	if(comp == &name_field) {
		rename_factory();
		return true;
	}
	if(comp == &details_opener) {
		// The text is looked up anew, since the factory may have been forgotten after the button
		// was added.
		if(const char *text = details_text()) {
			help_frame_t *help = new help_frame_t();
			help->set_text(text, true);
			// This window's address is the key, so the help opened from another factory's window
			// has a different one.
			create_win(help, wt_info, (ptrdiff_t)this);
		}
		return true;
	}
	// What remains are the position buttons, which pass a pointer to their target. The values 0
	// and 1 are not addresses and must not be read through.
	if(value.i == 0 || value.i == 1 || karte_t::world == nullptr) {
		return true;
	}
	const koord target = *static_cast<const koord *>(value.p);
	// A target outside the map is ignored, and the check comes before max_hgt() looks up its
	// height.
	if(viewport_t *view = karte_t::world->get_viewport(); view && karte_t::world->is_within_limits(target)) {
		view->change_world_position(koord3d(target, karte_t::world->max_hgt(target)));
	}
	return true;
}


void fabrik_info_t::draw(scr_coord pos, scr_size size)
{
	// After forget_shown() the frame is still drawn, but nothing is read from the factory.
	if(shown_factory == nullptr) {
		gui_frame_t::draw(pos, size);
		return;
	}
	// The old size is noted before the texts change. The rebuild waits until the frame is drawn,
	// because it frees the buttons of the panel being drawn; new rows get their buttons from the
	// next frame on.
	const scr_size old_area = connections_area.get_size();
	fill_texts();
	production_area.recalc_size();
	gui_frame_t::draw(pos, size);
	set_dirty();
	if(connections_area.get_size() != old_area) {
		update_info();
	}

	// the first production line, measured for the boost icons after it
	const char *prod = production_text.get_str();
	const char *eol = std::strchr(prod, '\n');
	char first[256];
	// Takes the text up to the first line break, or the whole text without one. The limit of 255
	// bytes leaves room for the closing zero.
	const size_t n = std::min<size_t>(eol ? (size_t)(eol - prod) : std::strlen(prod), sizeof(first) - 1);
	std::memcpy(first, prod, n);
	first[n] = 0;
	const sint16 wt = (sint16)proportional_string_width(first);

	const sint16 T = gui_theme_t::gui_titlebar_height;
	const scr_coord vp = building_view.get_pos();
	const scr_size vsz = building_view.get_size();
	const sint16 I = gui_theme_t::gui_indicator_size.h;
	const sint16 bx = (sint16)(pos.x + vp.x), by = (sint16)(pos.y + T + vp.y + vsz.h);
	display_ddd_box_clip_rgb(bx, by, vsz.w, I, palette(229), palette(233));
	// The status is an index into the colour table, so a value above 4 takes colour 4.
	const uint8 status = std::min<uint8>(shown_factory->get_status(), 4);
	// The fill is one pixel smaller on each side, which leaves the box's border visible.
	display_fillbox_wh_clip_rgb((sint16)(bx + 1), (sint16)(by + 1), (sint16)(vsz.w - 2), (sint16)(I - 2),
	                            palette(fabrik_t::status_to_color[status]), true);

	// The icons on the picture stand for boosts at work now, those after the first production line
	// for boosts the descriptor provides for. A factory without power can thus show the
	// electricity icon in the text and not on the picture.
	sint16 ix = (sint16)(pos.x + vp.x + gui_theme_t::gui_frame_left);
	const sint16 iy = (sint16)(pos.y + vp.y + T + 4);
	if(shown_factory->get_prodfactor_electric() > 0) {
		draw_icon(skinverwaltung_t::electricity, ix, iy);
	}
	if(shown_factory->get_prodfactor_pax() > 0) {
		draw_icon(skinverwaltung_t::passengers, ix, iy);
	}
	if(shown_factory->get_prodfactor_mail() > 0) {
		draw_icon(skinverwaltung_t::mail, ix, iy);
	}
	if(const factory_desc_t *d = shown_factory->get_desc()) {
		sint16 lx = (sint16)(pos.x + gui_theme_t::gui_frame_left + 10 + wt);
		const sint16 ly = (sint16)(pos.y + vp.y + T);
		if(d->get_electric_boost()) {
			draw_icon(skinverwaltung_t::electricity, lx, ly);
		}
		if(d->get_pax_boost()) {
			draw_icon(skinverwaltung_t::passengers, lx, ly);
		}
		if(d->get_mail_boost()) {
			draw_icon(skinverwaltung_t::mail, lx, ly);
		}
	}
}


void gui_fabrik_info_t::draw(scr_coord offset)
{
	// The container draws first, so that the marks and figures lie on top of the text and buttons.
	gui_container_t::draw(offset);
	if(shown_factory == nullptr) {
		return;
	}
	const sint16 L = large_font_total_height;
	const sint16 x0 = (sint16)(offset.x + get_pos().x);
	sint16 y = (sint16)(offset.y + get_pos().y);
	const image_t *goods = skin_image(skinverwaltung_t::goods);
	// The 16 pixels leave room for the position button at the left margin.
	const sint16 mark_x = (sint16)(x0 + gui_theme_t::gui_frame_left + 16);

	const vector_tpl<koord> &consumers = shown_factory->get_lieferziele();
	if(!consumers.empty()) {
		y = (sint16)(y + L);
		for(koord k : consumers) {
			if(goods && shown_factory->is_active_lieferziel(k)) {
				display_color_img(goods->imageid, mark_x, y, 0, false, true);
			}
			y = (sint16)(y + L);
		}
		y = (sint16)(y + L);
	}
	const vector_tpl<koord> &suppliers = shown_factory->get_suppliers();
	if(!suppliers.empty()) {
		y = (sint16)(y + L);
		for(koord k : suppliers) {
			// This may be null when no factory stands there. The row is counted all the same, or
			// the marks after it would slip up a line.
			const fabrik_t *src = fabrik_t::get_fab(k);
			// a supplier that does not list this factory as its consumer
			// (yet) has not delivered here
			const koord here = shown_factory->get_pos().get_2d();
			if(goods && src && src->get_lieferziele().is_contained(here) && src->is_active_lieferziel(here)) {
				display_color_img(goods->imageid, mark_x, y, 0, false, true);
			}
			y = (sint16)(y + L);
		}
		y = (sint16)(y + L);
	}
	const vector_tpl<stadt_t *> &cities = shown_factory->get_target_cities();
	if(cities.empty()) {
		return;
	}
	y = (sint16)(y + L);
	const sint16 xb = (sint16)(x0 + gui_theme_t::gui_frame_left);
	const image_t *pax = skin_image(skinverwaltung_t::passengers);
	const image_t *mail = skin_image(skinverwaltung_t::mail);
	const system_color_t colour = gui_theme_t::gui_color_text;
	for(const stadt_t *city : cities) {
		const stadt_t::factory_entry_t *pe = city->get_target_factories_for_pax().get_entry(shown_factory);
		const stadt_t::factory_entry_t *me = city->get_target_factories_for_mail().get_entry(shown_factory);
		char figure[16];
		// a city without an entry (it should have both) shows 0
		std::snprintf(figure, sizeof(figure), "%i", pe ? (int)pe->supply : 0);
		sint16 w = (sint16)proportional_string_width(figure);
		// A figure up to 21 pixels wide fits between xb + 13 and xb + 34. A wider one pushes its
		// right edge and the icon along: 28 pixels give a shift of 7, so it ends at xb + 41 and
		// the icon starts at xb + 44. The mail column shifts on its own, and the city's name stays
		// at xb + 106.
		const sint16 d1 = w > 21 ? (sint16)(w - 21) : 0;
		display_proportional_clip_rgb((sint16)(xb + 34 + d1), y, figure, ALIGN_RIGHT, colour, true);
		if(pax) {
			display_color_img(pax->imageid, (sint16)(xb + 37 + d1), y, 0, false, true);
		}
		std::snprintf(figure, sizeof(figure), "%i", me ? (int)me->supply : 0);
		w = (sint16)proportional_string_width(figure);
		const sint16 d2 = w > 21 ? (sint16)(w - 21) : 0;
		display_proportional_clip_rgb((sint16)(xb + 78 + d2), y, figure, ALIGN_RIGHT, colour, true);
		if(mail) {
			display_color_img(mail->imageid, (sint16)(xb + 81 + d2), y, 0, false, true);
		}
		display_proportional_clip_rgb((sint16)(xb + 106), y, city->get_name(), ALIGN_LEFT, colour, true);
		y = (sint16)(y + L);
	}
}


namespace {

// A size or a position as a "koord" record of two 16-bit numbers.
void rdwr_pair(loadsave_t *file, sint16 &a, sint16 &b)
{
	// One call serves both directions: on loading, a and b receive the numbers read; on saving,
	// they get back the values they had.
	koord k(a, b);
	k.rdwr(file);
	a = k.x;
	b = k.y;
}

} // namespace


// Writes or reads the window, depending on the direction of the file. The locals start with the
// window's values, and the calls up to the chart flag run in the same order both ways, since that
// order is the format of the record. The chart's own record comes last, and each path passes
// through it once.
void fabrik_info_t::rdwr(loadsave_t *file)
{
	scr_size size = get_windowsize();
	koord fab_pos = shown_factory ? shown_factory->get_pos().get_2d() : koord::invalid;
	scr_coord view_pos = building_view.get_pos();
	scr_size view_sz = building_view.get_size();
	scr_coord pane_pos = connections_pane.get_pos();
	sint32 scroll_x = connections_pane.get_scroll_x(), scroll_y = connections_pane.get_scroll_y();
	bool chart_shown = chart_switch.pressed;

	rdwr_pair(file, size.w, size.h);
	fab_pos.rdwr(file);
	rdwr_pair(file, view_pos.x, view_pos.y);
	rdwr_pair(file, view_sz.w, view_sz.h);
	rdwr_pair(file, pane_pos.x, pane_pos.y);
	file->rdwr_str(name_buffer, sizeof(name_buffer));
	file->rdwr_long(scroll_x);
	file->rdwr_long(scroll_y);
	file->rdwr_bool(chart_shown);
	if(file->is_saving()) {
		factory_chart.rdwr(file);
		return;
	}

	// The limits are checked first, because a window saved without a factory wrote koord::invalid.
	// The factory is found by its position, as a pointer means nothing after loading.
	fabrik_t *fab = karte_t::world && karte_t::world->is_within_limits(fab_pos) ? fabrik_t::get_fab(fab_pos) : nullptr;
	const gebaeude_t *building = building_at(fab);
	if(fab == nullptr || building == nullptr) {
		// the chart's record is read past, so that the next window follows
		factory_chart.rdwr(file);
		dbg->warning("fabrik_info_t::rdwr()", "no factory at %s: its window is not restored", fab_pos.get_str());
		// The window must not be touched after this call, so the return follows at once.
		destroy_win(this);
		return;
	}
	shown_factory = fab;
	set_owner(fab->get_owner());
	building_view.set_obj(building);
	building_view.set_size(view_sz);
	building_view.set_pos(view_pos);
	// The chart gets its factory before its record is read, so the record applies to a chart that
	// is already set up.
	factory_chart.set_factory(fab);
	factory_chart.rdwr(file);

	const scr_size B = gui_theme_t::gui_button_size;
	const sint16 left = gui_theme_t::gui_frame_left, top = gui_theme_t::gui_frame_top;
	const sint16 hs = gui_theme_t::gui_hspace, vs = gui_theme_t::gui_vspace;
	fab->info_prod(production_text);
	production_area.recalc_size();
	// The button row's place is not in the record; it is worked out again from the loaded picture
	// size and the freshly measured text.
	const sint16 y = (sint16)(std::max<sint16>((sint16)(vs + 8 + view_sz.h), production_area.get_size().h) + B.h +
	                          top + vs);
	factory_chart.set_pos(scr_coord(0, (sint16)(y - 5)));
	chart_switch.set_pos(scr_coord((sint16)(left + 2 * (hs + B.w)), y));
	fill_texts();
	// This also replaces the name read from the record with the factory's own.
	update_info();
	// The saved position already includes the shift of an open chart, and so does the minimum
	// height taken from it below.
	connections_pane.set_pos(pane_pos);
	const scr_size m = get_min_windowsize();
	set_min_windowsize(scr_size(m.w, (sint16)(5 * large_font_total_height + pane_pos.y +
	                                        gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_bottom)));
	// The button is placed at the unshifted row, so this has to come before the shift for an open
	// chart.
	place_details(y);
	if(chart_shown) {
		chart_switch.pressed = true;
		add_component(&factory_chart);
		// Only the switch and the details button need the shift, since the pane's position and the
		// window's size were saved with it. A chart 166 high moves them by 160.
		const sint16 d = (sint16)(factory_chart.get_size().h - 6);
		chart_switch.set_pos(chart_switch.get_pos() + scr_coord(0, d));
		details_opener.set_pos(details_opener.get_pos() + scr_coord(0, d));
	}
	// The factory's address is the window's key; it is known only after loading and so cannot come
	// from the record.
	win_set_magic(this, (ptrdiff_t)fab);
	// This follows the new minimum and the pane's position, because the pane's size is worked out
	// from where it starts.
	set_windowsize(size);
	resize(scr_coord(0, 0));
	// Scrolling comes last, when the pane and its contents have their final sizes.
	connections_pane.set_scroll_position(scroll_x, scroll_y);
}


bool fabrik_info_t::shows(const void *thing) const
{
	// The null test keeps a null `thing` from matching a window that has forgotten its factory.
	return (thing != nullptr && thing == shown_factory) || gui_frame_t::shows(thing);
}


// The panel has a pointer of its own and must lose it too. From then on draw() shows the bare
// frame, get_weltpos() gives an invalid position and rename_factory() sends nothing when the
// window closes.
void fabrik_info_t::forget_shown()
{
	shown_factory = nullptr;
	connections_panel.shown_factory = nullptr;
}

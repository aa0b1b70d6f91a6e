// The attraction list window's rows and sorting. A row never answers for
// an attraction that is gone.

#include "curiositylist_frame.h"

#include <algorithm>
#include <cstdlib>
#include <strings.h>

#include "../dataobj/translator.h"
#include "../descriptor/building_desc.h"
#include "../descriptor/image.h"
#include "../descriptor/skin_desc.h"
#include "../display/clip.h"
#include "../display/kelgraph_draw.h"
#include "../display/kelgraph_images.h"
#include "../display/kelgraph_prims.h"
#include "../display/kelgraph_text.h"
#include "../kelevent.h"
#include "../kelhalt.h"
#include "../kelplan.h"
#include "../kelskin.h"
#include "../kelworld.h"
#include "../obj/gebaeude.h"
#include "../utils/cbuffer.h"
#include "../utils/kelstring.h"
#include "gui_theme.h"
#include "kelwin.h"

using namespace world_list_rows;

int curiositylist_frame_t::sortby = curiositylist::by_name;
bool curiositylist_frame_t::sortreverse = false;
const char *const curiositylist_frame_t::sort_text[curiositylist::SORT_MODES] = { "hl_btn_sort_name", "Passagierrate" };

namespace {

const char *translated_name(const gebaeude_t *gb)
{
	const building_tile_desc_t *tile = gb->get_tile();
	const building_desc_t *desc = tile ? tile->get_desc() : nullptr;
	return desc && desc->get_name() ? translator::translate(desc->get_name()) : "";
}

uint32 extra_data(const gebaeude_t *gb)
{
	const building_tile_desc_t *tile = gb->get_tile();
	return tile && tile->get_desc() ? tile->get_desc()->get_extra() : 0;
}

sint16 row_pitch()
{
	return (sint16)(large_font_total_height + 1);
}

struct compare_curiosities
{
	curiositylist::sort_mode_t mode;
	bool reverse;

	bool operator()(const gebaeude_t *a, const gebaeude_t *b) const
	{
		int d = 0;
		switch(mode) {
			case curiositylist::by_name: d = strcasecmp(translated_name(a), translated_name(b)); break;
			case curiositylist::by_paxlevel: d = three_way(a->get_passagier_level(), b->get_passagier_level()); break;
			default: std::abort();
		}
		return goes_before(d, reverse);
	}
};

} // namespace


curiositylist_stats_t::curiositylist_stats_t(curiositylist::sort_mode_t mode, bool reverse) :
	sortby(mode), sortreverse(reverse), pressed_row(-1)
{
	get_unique_attractions(mode, reverse);
	recalc_size();
}


void curiositylist_stats_t::get_unique_attractions(curiositylist::sort_mode_t mode, bool reverse)
{
	sortby = mode;
	sortreverse = reverse;
	attractions.clear();
	const karte_t *welt = karte_t::world;
	if(!welt) {
		shown.forget();
		return;
	}
	shown.changed(welt->get_attractions());
	attractions.resize(welt->get_attractions().get_count());
	const compare_curiosities order{ mode, reverse };
	for(gebaeude_t *gb : welt->get_attractions()) {
		if(gb == nullptr || gb->get_first_tile() != gb || gb->get_passagier_level() == 0) {
			continue;
		}
		gebaeude_t **at = std::upper_bound(attractions.begin(), attractions.end(), gb, order);
		attractions.insert_at((uint32)(at - attractions.begin()), gb);
	}
}


void curiositylist_stats_t::recalc_size()
{
	set_size(scr_size(210, (sint16)(row_pitch() * (sint32)attractions.get_count())));
}


void curiositylist_stats_t::update_rows()
{
	if(karte_t::world && shown.changed(karte_t::world->get_attractions())) {
		shown.forget();
		get_unique_attractions(sortby, sortreverse);
		recalc_size();
	}
}


std::string curiositylist_stats_t::short_name(const char *name)
{
	const char *p = name;
	while(*p > 0 && *p <= ' ') {
		p++;
	}
	std::string out;
	int blanks = 0;
	for(int i = 0; p[i] != 0 && i < 255; i++) {
		const unsigned char c = (unsigned char)p[i];
		if(c < 32) {
			break;
		}
		if(c == ' ') {
			blanks++;
			if(i == 0 || p[i - 1] != ' ') {
				out += ' ';
			}
			if(blanks == 10) {
				break;
			}
			continue;
		}
		out += (char)c;
	}
	return out;
}


uint8 curiositylist_stats_t::service_colour(const gebaeude_t *gb)
{
	const planquadrat_t *square = karte_t::world ? karte_t::world->access(gb->get_pos().get_2d()) : nullptr;
	bool pax = false, mail = false;
	int examined = 0, crowded = 0;
	if(square) {
		const halthandle_t *stops = square->get_haltlist();
		for(uint8 i = 0; i < square->get_haltlist_count() && !(pax && mail); i++) {
			const halthandle_t halt = stops[i];
			if(!halt.is_bound()) {
				continue;
			}
			const bool too_many = (sint32)halt->get_finance_history(0, haltestelle_t::HALT_UNHAPPY) > 40;
			if(halt->get_pax_enabled()) {
				pax = true;
				examined++;
				crowded += too_many;
			}
			if(halt->get_mail_enabled()) {
				mail = true;
				examined++;
				crowded += too_many;
			}
		}
	}
	if(crowded > 0) {
		return crowded == examined ? 131 : 155;
	}
	if(pax && mail) {
		return 53;
	}
	return mail ? 147 : pax ? 136 : 171;
}


void curiositylist_stats_t::draw(scr_coord offset)
{
	update_rows();

	const clip_rect_t clip = display_get_clip_wh();
	const sint16 L = large_font_total_height;
	const scr_size I = gui_theme_t::gui_indicator_size;
	const sint16 x = (sint16)(offset.x + pos.x);
	const sint32 y0 = offset.y + pos.y;
	const image_id intown = skinverwaltung_t::intown ? skinverwaltung_t::intown->get_image_id(0) : NO_IMAGE;
	for(uint32 k = 0; k < attractions.get_count(); k++) {
		const sint32 y = y0 + (sint32)k * row_pitch();
		if(y <= clip.y - L) {
			continue;
		}
		if(y >= clip.y + clip.h) {
			break;
		}
		const gebaeude_t *gb = attractions[k];
		const sint16 ys = (sint16)y;
		draw_pos_button(scr_rect((sint16)(x + 2), ys, 14, L), (int)k == pressed_row || main_view_shows(gb->get_pos()));
		display_fillbox_wh_clip_rgb((sint16)(x + 17), (sint16)(ys + 2), I.w, I.h, palette(service_colour(gb)), true);

		display_proportional_clip_rgb((sint16)(x + 29 + I.w), ys, row_text(k).c_str(), ALIGN_LEFT, gui_theme_t::gui_color_text,
			true);
		if(extra_data(gb) != 0 && intown != NO_IMAGE) {
			display_color_img(intown, (sint16)(x + 19 + I.w), ys, 0, false, true);
		}
		tint_if_window_open(gb, scr_coord((sint16)(x + gui_theme_t::gui_pos_button_size.w + gui_theme_t::gui_hspace), ys),
			scr_size(get_size().w, L));
	}
}


std::string curiositylist_stats_t::row_text(uint32 row) const
{
	if(row >= attractions.get_count() || attractions[row] == nullptr) {
		return "";
	}
	const gebaeude_t *gb = attractions[row];
	cbuffer_t buf;
	buf.printf("%s (%d)", short_name(ltrim(translated_name(gb))).c_str(), gb->get_passagier_level());
	return buf.get_str();
}


bool curiositylist_stats_t::infowin_event(const event_t *ev)
{
	update_rows();
	const sint32 row = ev->cy >= 0 ? ev->cy / row_pitch() : -1;
	pressed_row = -1;
	if(row < 0 || row >= (sint32)attractions.get_count() || attractions[(uint32)row] == nullptr) {
		return false;
	}
	gebaeude_t *gb = attractions[(uint32)row];
	const bool on_button = 1 <= ev->cx && ev->cx <= 14;
	if(ev->button_state != 0 && on_button) {
		pressed_row = row;
	}
	if(ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_RIGHTBUTTON) {
		centre_main_view(gb->get_pos());
	}
	else if(ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_LEFTBUTTON) {
		if(on_button) {
			centre_main_view(gb->get_pos());
		}
		else {
			gb->show_info();
		}
	}
	return false;
}


// --- the window ---

curiositylist_frame_t::curiositylist_frame_t() :
	gui_frame_t(translator::translate("curlist_title")),
	sort_label("hl_txt_sort", gui_theme_t::gui_color_text),
	stats((curiositylist::sort_mode_t)(sortby == curiositylist::by_paxlevel), sortreverse),
	scrolly(&stats)
{
	const scr_size B = gui_theme_t::gui_button_size;
	const sint16 left = gui_theme_t::gui_frame_left, hs = gui_theme_t::gui_hspace;

	// above the button row at y 14, higher with a taller font
	sort_label.set_pos(scr_coord(left, (sint16)std::min(2, std::max(0, 14 - large_font_total_height))));
	add_component(&sort_label);
	sortedby.init(button_t::roundbox, sort_text[0], scr_coord(left, 14), B);
	sortedby.attach_listener(this);
	add_component(&sortedby);
	sorteddir.init(button_t::roundbox, direction_text(false), scr_coord((sint16)(left + B.w + hs), 14), B);
	sorteddir.attach_listener(this);
	add_component(&sorteddir);

	scrolly.set_pos(scr_coord(0, (sint16)(B.h + 16)));
	scrolly.get_vertical_bar().step = large_font_total_height + 1;
	add_component(&scrolly);

	display_list();

	const sint16 W = (sint16)(gui_theme_t::gui_frame_right + left + 4 * B.w + 3 * hs);
	const sint16 R = (sint16)std::max<sint32>(56, base_tile_raster_width * 7 / 8);
	set_windowsize(scr_size(W, (sint16)(R + gui_theme_t::gui_scrollbar_size.h + 208)));
	set_min_windowsize(
		scr_size(W, (sint16)(gui_theme_t::gui_titlebar_height + B.h + 4 * large_font_total_height + 21)));
	set_resizemode(diagonal_resize);
	resize(scr_coord(0, 0));
}


void curiositylist_frame_t::display_list()
{
	sortby = sortby == curiositylist::by_paxlevel ? curiositylist::by_paxlevel : curiositylist::by_name;
	sortedby.set_text(sort_text[sortby]);
	sorteddir.set_text(direction_text(sortreverse));
	stats.get_unique_attractions((curiositylist::sort_mode_t)sortby, sortreverse);
	stats.recalc_size();
}


void curiositylist_frame_t::resize(const scr_coord delta)
{
	gui_frame_t::resize(delta);
	fit_scroll_pane(scrolly, get_windowsize());
}


bool curiositylist_frame_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	if(comp == &sortedby) {
		sortby = (sortby + 1) % curiositylist::SORT_MODES;
		display_list();
	}
	else if(comp == &sorteddir) {
		sortreverse = !sortreverse;
		display_list();
	}
	return true;
}

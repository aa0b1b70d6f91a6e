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

// Shows the attractions as sorted, clickable rows and rebuilds them when the world's list changes.
// The component keeps bare building pointers, so drawing and event handling both call update_rows
// first; it compares the world's list with a snapshot and refills the vector before a row is used.
// The sort choice lives in statics, so it outlasts the window. The base frame gets their
// addresses, and a change of sort comes back through sort_changed to display_list, which rebuilds
// the rows and their size.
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

struct compare_curiosities
{
	curiositylist::sort_mode_t mode;
	bool reverse;

	bool operator()(const gebaeude_t *a, const gebaeude_t *b) const
	{
		int d = 0;
		switch(mode) {
			// Names are compared as translated and without regard to case, so the order of the
			// rows depends on the language in use.
			case curiositylist::by_name: d = strcasecmp(translated_name(a), translated_name(b)); break;
			case curiositylist::by_paxlevel: d = three_way(a->get_passagier_level(), b->get_passagier_level()); break;
			default: std::abort();
		}
		return goes_before(d, reverse);
	}
};

} // namespace


curiositylist_stats_t::curiositylist_stats_t(curiositylist::sort_mode_t mode, bool reverse) :
	sortby(mode), sortreverse(reverse)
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
	// The result is dropped: the call serves to note the list these rows are built from, against
	// which update_rows compares later.
	shown.changed(welt->get_attractions());
	attractions.resize(welt->get_attractions().get_count());
	const compare_curiosities order{ mode, reverse };
	for(gebaeude_t *gb : welt->get_attractions()) {
		// A building of several tiles is listed once, through its first tile. Null entries and
		// buildings with passenger level 0 get no row.
		if(gb == nullptr || gb->get_first_tile() != gb || gb->get_passagier_level() == 0) {
			continue;
		}
		insert_sorted(attractions, gb, order);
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


// Works on bytes. Leading control characters are skipped like blanks, but a later one ends the
// name. The test for *p > 0 keeps bytes above 127 from being taken for blanks where char is
// signed. Dropped blanks count towards the ten as well: "Old   Mill" becomes "Old Mill" and has
// used three.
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


// Crowding outranks the kind of service. A stop counts once for passengers and once for mail, and
// the walk ends as soon as both are found. One stop with both services and 50 unhappy gives 2
// crowded of 2 examined, hence 131; a passenger stop with 50 and a mail stop with 10 give 1 of 2,
// hence 155.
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

	const sint16 L = large_font_total_height;
	const scr_size I = gui_theme_t::gui_indicator_size;
	const sint16 x = (sint16)(offset.x + pos.x);
	const image_id intown = skinverwaltung_t::intown ? skinverwaltung_t::intown->get_image_id(0) : NO_IMAGE;
	for_visible_rows(offset.y + pos.y, attractions.get_count(), [&](uint32 k, sint32 y) {
		const gebaeude_t *gb = attractions[k];
		const sint16 ys = (sint16)y;
		draw_pos_button(scr_rect((sint16)(x + 2), ys, POS_BUTTON_CELL, L),
			(int)k == pressed_row || main_view_shows(gb->get_pos()));
		display_fillbox_wh_clip_rgb((sint16)(x + 17), (sint16)(ys + 2), I.w, I.h, palette(service_colour(gb)), true);

		display_proportional_clip_rgb((sint16)(x + 29 + I.w), ys, row_text(k).c_str(), ALIGN_LEFT, gui_theme_t::gui_color_text,
			true);
		if(extra_data(gb) != 0 && intown != NO_IMAGE) {
			display_color_img(intown, (sint16)(x + 19 + I.w), ys, 0, false, true);
		}
		tint_if_window_open(gb, scr_coord((sint16)(x + gui_theme_t::gui_pos_button_size.w + gui_theme_t::gui_hspace), ys),
			scr_size(get_size().w, L));
	});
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
	// The row under the mouse is an index into the vector, so the vector must be current first.
	// The event is reported as unhandled even when a row reacted.
	update_rows();
	const sint32 row = row_under(ev, attractions.get_count());
	if(row < 0 || attractions[(uint32)row] == nullptr) {
		return false;
	}
	gebaeude_t *gb = attractions[(uint32)row];
	switch(answer_row(ev, row)) {
		case CENTRE_VIEW: centre_main_view(gb->get_pos()); break;
		case OPEN_WINDOW: gb->show_info(); break;
		case NO_REQUEST: break;
	}
	return false;
}


// --- the window ---

curiositylist_frame_t::curiositylist_frame_t() :
	world_list_frame_t("curlist_title", sort_text, curiositylist::SORT_MODES, &sortby, &sortreverse),
	stats((curiositylist::sort_mode_t)(sortby == curiositylist::by_paxlevel), sortreverse),
	scrolly(&stats)
{
	add_sort_buttons_at_top();
	add_rows_pane(scrolly);

	display_list();

	const sint16 W = standard_width();
	set_list_sizes(scr_size(W, standard_height()), scr_size(W, rows_pane_min_height()));
}


void curiositylist_frame_t::display_list()
{
	// The comparison aborts on an unknown mode, so another value in the static falls back to the
	// name order here.
	sortby = sortby == curiositylist::by_paxlevel ? curiositylist::by_paxlevel : curiositylist::by_name;
	show_sort();
	stats.get_unique_attractions((curiositylist::sort_mode_t)sortby, sortreverse);
	stats.recalc_size();
}

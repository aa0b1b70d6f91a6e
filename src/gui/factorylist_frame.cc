// The factory list window's rows and sorting. A row never answers for a
// factory that is gone.

#include "factorylist_frame.h"

#include <algorithm>
#include <strings.h>

#include "../dataobj/settings.h"
#include "../dataobj/translator.h"
#include "../descriptor/image.h"
#include "../descriptor/skin_desc.h"
#include "../display/kelgraph_draw.h"
#include "../display/kelgraph_images.h"
#include "../display/kelgraph_prims.h"
#include "../display/kelgraph_text.h"
#include "../kelevent.h"
#include "../kelfab.h"
#include "../kelskin.h"
#include "../kelworld.h"
#include "../utils/cbuffer.h"
#include "gui_theme.h"
#include "kelwin.h"

using namespace world_list_rows;

// Ranks, words and draws the rows of the factory list and lays out the window around them. Sort
// mode and direction are static; the window's constructor hands their addresses to its base class,
// which so shares them with compare(). That function ranks two rows by sort_key() and settles ties
// by name. draw() takes its text from row_text(), which in turn gets the production figure from
// production_shown(). update_rows() passes the world's factory list on together with the window's
// snapshot of it.
int factorylist_stats_t::sort_mode = 0;
bool factorylist_stats_t::reverse = false;
sint16 factorylist_stats_t::h = large_font_total_height;

const char *const factorylist_frame_t::sort_text[factorylist_stats_t::SORT_MODES] = { "Fabrikname", "Input", "Output",
	"Produktion", "Rating", "Power" };

namespace {

sint64 boost_sum(const fabrik_t *fab)
{
	// The first operand is widened so that the whole sum is done in 64 bits.
	return (sint64)fab->get_prodfactor_electric() + fab->get_prodfactor_pax() + fab->get_prodfactor_mail();
}

// The symbol of a skin centred in a row at x; nothing when the skin has none.
void draw_symbol(const skin_desc_t *skin, sint16 x, sint16 y, sint16 h)
{
	// A missing skin and a skin without a first image both end as a null img, so callers need no
	// check of their own.
	const image_id id = skin ? skin->get_image_id(0) : NO_IMAGE;
	const image_t *img = id != NO_IMAGE ? skin->get_image(0) : nullptr;
	if(img) {
		// The image's own y offset is taken off again, so that its visible part is what gets
		// centred: with h 14, an image 10 high and offset 3 is drawn at y + 2 - 3.
		display_color_img(id, x, (sint16)(y + (h - img->h) / 2 - img->y), 0, false, true);
	}
}

} // namespace


factorylist_stats_t::factorylist_stats_t(fabrik_t *f) : world_object_item_t(f)
{
}


sint64 factorylist_stats_t::production_shown(const fabrik_t *f)
{
	// The boosts are in 256ths on top of a full 256: a base of 100 with boosts adding up to 128
	// gives 100 * 384 >> 8 = 150.
	const sint64 boosted = ((sint64)f->get_base_production() * (256 + boost_sum(f))) >> 8;
	// A month of 18 bits leaves the figure as it is, and so does having no world. Each further bit
	// doubles it and each missing one halves it: 150 becomes 600 at 20 bits and 37 at 16.
	const sint32 m = karte_t::world ? karte_t::world->get_settings().get_bits_per_month() : 18;
	// beyond 62 bits nothing meaningful is left of the shift
	const sint64 shown = m >= 18 ? (sint64)((uint64)boosted << std::min(m - 18, 40)) : boosted >> std::min(18 - m, 62);
	return (sint32)shown;
}


sint64 factorylist_stats_t::sort_key(const fabrik_t *f, int mode)
{
	// A factory without inputs or outputs gets -1, which keeps it apart from one whose stock has
	// merely run down to 0.
	switch(mode) {
		case BY_INPUT:
			return f->get_input().empty() ? -1 : (sint64)f->get_input_total() + f->get_transit_total();
		case BY_OUTPUT: return f->get_output().empty() ? -1 : (sint64)f->get_output_total();
		// The month length and the division by 256 are left out: they are the same for all
		// factories, so the order stays right and no fraction is lost.
		case BY_PRODUCTION: return (sint64)f->get_base_production() * (boost_sum(f) + 256);
		case BY_STATUS: return f->get_status();
		case BY_POWER: return f->get_prodfactor_electric();
		// Sorting by name ends here: equal keys for all rows leave the decision to the name
		// comparison in compare().
		default: return 0;
	}
}


bool factorylist_stats_t::compare(const scrollitem_t *aa, const scrollitem_t *bb)
{
	// The casts are unchecked, so this may only be used on a list that holds nothing but factory
	// rows.
	const fabrik_t *a = static_cast<const factorylist_stats_t *>(aa)->obj;
	const fabrik_t *b = static_cast<const factorylist_stats_t *>(bb)->obj;
	int d = three_way(sort_key(a, sort_mode), sort_key(b, sort_mode));
	if(d == 0) {
		d = strcasecmp(a->get_name(), b->get_name());
	}
	// The direction is applied last, to the finished result, so it covers the names that break a
	// tie as well.
	return goes_before(d, reverse);
}


void factorylist_stats_t::row_text(cbuffer_t &buf, const fabrik_t *f)
{
	// Gives, for example, "Mill (12+3, 40, 600) ": input in stock plus in transit, output, monthly
	// production. A "-" means that the factory has no such goods at all, while 0 is an empty
	// stock.
	buf.append(f->get_name());
	buf.append(" (");
	if(f->get_input().empty()) {
		buf.append("-");
	}
	else {
		buf.printf("%i+%i", (int)f->get_input_total(), (int)f->get_transit_total());
	}
	buf.append(", ");
	if(f->get_output().empty()) {
		buf.append("-");
	}
	else {
		buf.append((double)f->get_output_total(), 0);
	}
	buf.append(", ");
	buf.append((double)production_shown(f), 0);
	buf.append(") ");
}


sint16 factorylist_stats_t::draw(scr_coord pos, sint16 width, bool selected, bool)
{
	const scr_size P = gui_theme_t::gui_pos_button_size;
	const scr_size I = gui_theme_t::gui_indicator_size;
	const sint16 hs = gui_theme_t::gui_hspace;

	cbuffer_t buf;
	row_text(buf, obj);
	draw_row_pos_button(pos, width, h, selected);

	const sint16 x0 = (sint16)(pos.x + gui_theme_t::gui_frame_left + P.w + hs);
	const uint8 status = obj->get_status();
	// Any status above 4 takes the colour of entry 4, which keeps the index inside the five
	// entries used here.
	display_fillbox_wh_clip_rgb(x0, (sint16)(pos.y + (h - I.h) / 2), I.w, I.h,
		palette(fabrik_t::status_to_color[status < 5 ? status : 4]), true);

	const sint16 x1 = (sint16)(x0 + I.w + hs);
	// Each boost has a slot of fixed width, filled or not, so the symbols form columns down the
	// list and the text starts at the same x in every row.
	const sint16 slot = (sint16)(hs + 8);
	if(obj->get_prodfactor_electric() > 0) {
		draw_symbol(skinverwaltung_t::electricity, x1, pos.y, h);
	}
	if(obj->get_prodfactor_pax() > 0) {
		draw_symbol(skinverwaltung_t::passengers, (sint16)(x1 + slot), pos.y, h);
	}
	if(obj->get_prodfactor_mail() > 0) {
		draw_symbol(skinverwaltung_t::mail, (sint16)(x1 + 2 * slot), pos.y, h);
	}
	display_proportional_clip_rgb((sint16)(x1 + 3 * slot), (sint16)(pos.y + (h - large_font_total_height) / 2),
		buf.get_str(), ALIGN_LEFT, gui_theme_t::gui_color_text, true);
	tint_if_window_open(obj, pos, scr_size(width, h));
	return width;
}


bool factorylist_stats_t::infowin_event(const event_t *ev)
{
	return answer_row_event(ev, h, answers_t{ MOUSE_LEFTBUTTON | MOUSE_RIGHTBUTTON, true });
}


bool factorylist_stats_t::view_place(koord3d &pos) const
{
	pos = obj->get_pos();
	return true;
}


void factorylist_stats_t::open_window()
{
	obj->open_info_window();
}


// --- the window ---

factorylist_frame_t::factorylist_frame_t() :
	world_list_frame_t("fl_title", sort_text, factorylist_stats_t::SORT_MODES, &factorylist_stats_t::sort_mode,
		&factorylist_stats_t::reverse),
	scrolly(gui_scrolled_list_t::windowback_skin)
{
	const sint16 L = large_font_total_height;
	const sint16 top = gui_theme_t::gui_frame_top;

	add_sort_buttons(scr_coord(gui_theme_t::gui_frame_left, top), (sint16)(top + L));

	// The list begins below the sort label and the button row. resize() subtracts the same
	// heights, so a change to this layout has to be made there too.
	scrolly.set_pos(scr_coord(0, (sint16)(top + L + gui_theme_t::gui_button_size.h + gui_theme_t::gui_vspace)));
	add_component(&scrolly);

	const sint16 W = standard_width();
	set_list_sizes(scr_size(W, standard_height()),
		scr_size(W, (sint16)(top + gui_theme_t::gui_titlebar_height + L + gui_theme_t::gui_vspace + 30)));
}


void factorylist_frame_t::resize(const scr_coord delta)
{
	// The base class goes first, because the size read next must already include delta.
	gui_frame_t::resize(delta);
	const scr_size size = get_windowsize();
	const sint32 hgt = size.h - gui_theme_t::gui_button_size.h - gui_theme_t::gui_vspace -
	                   gui_theme_t::gui_titlebar_height - gui_theme_t::gui_frame_top - large_font_total_height;
	// A window too low for its header gives the list height 0 instead of a negative one.
	scrolly.set_size(scr_size(size.w, (sint16)std::max<sint32>(0, hgt)));
}


void factorylist_frame_t::update_rows()
{
	// Without a world the rows are left as they are.
	if(const karte_t *welt = karte_t::world) {
		rebuild_rows<factorylist_stats_t>(scrolly, shown_factories, welt->get_fab_list());
	}
}

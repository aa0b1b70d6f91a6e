// The label list window's rows and sorting. Labels of an empty company slot
// sort after every company.

#include "labellist_frame.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "../boden/grund.h"
#include "../dataobj/translator.h"
#include "../display/clip.h"
#include "../display/kelgraph_text.h"
#include "../display/viewport.h"
#include "../kelevent.h"
#include "../kelobj.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "../utils/cbuffer.h"
#include "gui_theme.h"
#include "world_list_rows.h"

using namespace world_list_rows;

int labellist_frame_t::sortby = labellist::by_name;
bool labellist_frame_t::sortreverse = false;
bool labellist_frame_t::filter_state = true;
const char *const labellist_frame_t::sort_text[labellist::SORT_MODES] = { "hl_btn_sort_name", "koord", "player" };

namespace {

constexpr sint16 BUTTON_CELL = 14;

sint16 pitch()
{
	return (sint16)(large_font_total_height + 1);
}

const grund_t *surface(koord k)
{
	const planquadrat_t *square = karte_t::world ? karte_t::world->access(k) : nullptr;
	return square ? square->get_kartenboden() : nullptr;
}

const obj_t *label_at(koord k)
{
	const grund_t *gr = surface(k);
	return gr ? gr->suche_obj(obj_t::label) : nullptr;
}

const char *text_at(koord k)
{
	const grund_t *gr = surface(k);
	const char *text = gr ? gr->get_text() : nullptr;
	return text ? text : "";
}

// A label whose company slot is empty sorts after every company.
int owner_number(const obj_t *label)
{
	const player_t *owner = label ? label->get_owner() : nullptr;
	return owner ? owner->get_player_nr() : 256;
}

struct compare_labels
{
	labellist::sort_mode_t mode;
	bool reverse;
	bool filter;

	bool operator()(koord a, koord b) const
	{
		int d = 0;
		switch(mode) {
			case labellist::by_name: break;
			case labellist::by_koord:
				d = three_way(a.x, b.x);
				if(d == 0) {
					d = three_way(a.y, b.y);
				}
				break;
			case labellist::by_player:
				if(!filter) {
					const obj_t *la = label_at(a), *lb = label_at(b);
					if(la && lb) {
						d = three_way(owner_number(la), owner_number(lb));
					}
				}
				break;
			default: std::abort();
		}
		if(d == 0) {
			d = std::strcmp(text_at(a), text_at(b));
		}
		return goes_before(d, reverse);
	}
};

} // namespace


labellist_stats_t::labellist_stats_t(labellist::sort_mode_t mode, bool reverse, bool filter_) :
	sortby(mode), sortreverse(reverse), filter(filter_), pressed_row(-1)
{
	get_unique_labels(mode, reverse, filter_);
	recalc_size();
}


void labellist_stats_t::get_unique_labels(labellist::sort_mode_t mode, bool reverse, bool filter_)
{
	sortby = mode;
	sortreverse = reverse;
	filter = filter_;
	labels.clear();
	built_from.clear();
	const karte_t *welt = karte_t::world;
	if(!welt) {
		return;
	}
	const player_t *active = welt->get_active_player();
	labels.resize(welt->get_label_list().get_count());
	const compare_labels order{ mode, reverse, filter_ };
	for(const koord &k : welt->get_label_list()) {
		built_from.append(k);
		const grund_t *gr = surface(k);
		const obj_t *label = label_at(k);
		if(!label || !gr->get_text()) {
			continue;
		}
		if(filter_ && label->get_owner() != active) {
			continue;
		}
		koord *at = std::upper_bound(labels.begin(), labels.end(), k, order);
		labels.insert_at((uint32)(at - labels.begin()), k);
	}
}


void labellist_stats_t::row_text(cbuffer_t &buf, koord k)
{
	buf.clear();
	buf.printf(" (%d,%d)", (int)k.x, (int)k.y);
	if(label_at(k)) {
		buf.append(text_at(k));
	}
}


void labellist_stats_t::recalc_size()
{
	sint32 widest = 0;
	cbuffer_t buf;
	for(const koord &k : labels) {
		row_text(buf, k);
		widest = std::max<sint32>(widest, (sint32)display_calc_proportional_string_len_width(buf.get_str(), buf.len()));
	}
	set_size(scr_size((sint16)(BUTTON_CELL + widest), (sint16)(pitch() * (sint32)labels.get_count())));
}


void labellist_stats_t::draw(scr_coord offset)
{
	if(const karte_t *welt = karte_t::world) {
		bool same = welt->get_label_list().get_count() == built_from.get_count();
		uint32 i = 0;
		for(const koord &k : welt->get_label_list()) {
			if(!same) {
				break;
			}
			same = built_from[i++] == k;
		}
		if(!same) {
			get_unique_labels(sortby, sortreverse, filter);
			recalc_size();
		}
	}

	const clip_rect_t clip = display_get_clip_wh();
	const sint16 L = large_font_total_height;
	const sint16 x = (sint16)(offset.x + pos.x);
	const sint32 y0 = offset.y + pos.y;
	sint32 widest = 0;
	cbuffer_t buf;
	for(uint32 k = 0; k < labels.get_count(); k++) {
		const sint32 y = y0 + (sint32)k * pitch();
		if(y <= clip.y - L) {
			continue;
		}
		if(y >= clip.y + clip.h) {
			break;
		}
		draw_pos_button(scr_rect(x, (sint16)y, BUTTON_CELL, L), (int)k == pressed_row);
		row_text(buf, labels[k]);
		const obj_t *label = label_at(labels[k]);
		const player_t *owner = label ? label->get_owner() : nullptr;
		const system_color_t colour = owner ? palette(owner->get_player_color1()) : gui_theme_t::gui_color_text_highlight;
		const int w = display_proportional_clip_rgb((sint16)(x + BUTTON_CELL), (sint16)y, buf.get_str(), ALIGN_LEFT, colour, true);
		widest = std::max(widest, w);
	}
	const scr_size wanted((sint16)std::max<sint32>(get_size().w, BUTTON_CELL + widest),
		(sint16)(pitch() * (sint32)labels.get_count()));
	if(!(wanted == get_size())) {
		set_size(wanted);
	}
}


bool labellist_stats_t::infowin_event(const event_t *ev)
{
	const sint32 row = ev->cy >= 0 ? ev->cy / pitch() : -1;
	pressed_row = -1;
	if(row < 0 || row >= (sint32)labels.get_count() || labels[(uint32)row] == koord::invalid) {
		return false;
	}
	const koord k = labels[(uint32)row];
	const bool on_button = 1 <= ev->cx && ev->cx <= BUTTON_CELL;
	if(ev->button_state != 0 && on_button) {
		pressed_row = row;
	}
	viewport_t *vp = karte_t::world ? karte_t::world->get_viewport() : nullptr;
	if(ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_RIGHTBUTTON) {
		if(vp) {
			vp->change_world_position(k, 0, 0);
		}
	}
	else if(ev->ev_class == EV_RELEASE && ev->ev_code == MOUSE_LEFTBUTTON) {
		if(on_button) {
			if(vp) {
				vp->change_world_position(k, 0, 0);
			}
		}
		else if(const grund_t *gr = surface(k)) {
			if(obj_t *label = gr->suche_obj(obj_t::label)) {
				label->show_info();
			}
		}
	}
	return false;
}


// --- the window ---

labellist_frame_t::labellist_frame_t() :
	gui_frame_t(translator::translate("labellist_title")),
	sort_label("hl_txt_sort", gui_theme_t::gui_color_text),
	stats((labellist::sort_mode_t)(sortby % labellist::SORT_MODES), sortreverse, filter_state),
	scrolly(&stats)
{
	const scr_size B = gui_theme_t::gui_button_size;
	const sint16 L = large_font_total_height;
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
	filter.init(button_t::square_state, "Active player only", scr_coord((sint16)(left + 2 * B.w + 2 * hs + 10), 15));
	filter.pressed = filter_state;
	filter.attach_listener(this);
	add_component(&filter);

	scrolly.set_pos(scr_coord(0, (sint16)(B.h + 16)));
	scrolly.set_show_scroll_x(true);
	scrolly.get_vertical_bar().step = L + 1;
	add_component(&scrolly);

	display_list();

	const sint16 W = (sint16)(gui_theme_t::gui_frame_right + left + 4 * B.w + 3 * hs);
	set_windowsize(scr_size(W, (sint16)(gui_theme_t::gui_titlebar_height + B.h + 18 * L + 35)));
	set_min_windowsize(scr_size(W, (sint16)(gui_theme_t::gui_titlebar_height + B.h + 4 * L + 21)));
	set_resizemode(diagonal_resize);
	resize(scr_coord(0, 0));
}


void labellist_frame_t::display_list()
{
	sortby = ((sortby % labellist::SORT_MODES) + labellist::SORT_MODES) % labellist::SORT_MODES;
	sortedby.set_text(sort_text[sortby]);
	sorteddir.set_text(direction_text(sortreverse));
	filter.pressed = filter_state;
	stats.get_unique_labels((labellist::sort_mode_t)sortby, sortreverse, filter_state);
	stats.recalc_size();
}


void labellist_frame_t::resize(const scr_coord delta)
{
	gui_frame_t::resize(delta);
	fit_scroll_pane(scrolly, get_windowsize());
}


bool labellist_frame_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	if(comp == &sortedby) {
		sortby = (sortby + 1) % labellist::SORT_MODES;
	}
	else if(comp == &sorteddir) {
		sortreverse = !sortreverse;
	}
	else if(comp == &filter) {
		filter_state = !filter_state;
	}
	display_list();
	return true;
}

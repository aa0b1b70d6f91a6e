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

// Lists the map's labels as rows that can be sorted, filtered by the active company and clicked.
// Sort order, direction and filter are static, so a window opened later starts with the last
// choice. display_list() carries these values into the rows component, which builds its sorted
// positions from the world's label list. The component stores positions only and looks up label,
// owner and text again whenever it draws or answers a click. While drawing it also notices a
// changed label list and rebuilds itself.
int labellist_frame_t::sortby = labellist::by_name;
bool labellist_frame_t::sortreverse = false;
bool labellist_frame_t::filter_state = true;
const char *const labellist_frame_t::sort_text[labellist::SORT_MODES] = { "hl_btn_sort_name", "koord", "player" };

namespace {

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

// Compares by the chosen key first and by the label text when that key leaves a tie; the direction
// is applied last, to the combined result.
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
				// With x first, (3,9) against (4,1) is settled by x alone; y counts only within
				// the same column.
				d = three_way(a.x, b.x);
				if(d == 0) {
					d = three_way(a.y, b.y);
				}
				break;
			case labellist::by_player:
				// With the filter on, all rows belong to the active company, so comparing owners
				// could not separate them and the text decides at once.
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
	sortby(mode), sortreverse(reverse), filter(filter_)
{
	get_unique_labels(mode, reverse, filter_);
	recalc_size();
}


// Remembers its arguments, so that draw() can repeat the build with the same order and filter. The
// size is not touched; recalc_size() has to follow.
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
		// Every position is recorded, including those skipped below. If only the kept rows were
		// recorded, draw() would find a difference in each frame as soon as one label was filtered
		// out.
		built_from.append(k);
		const grund_t *gr = surface(k);
		const obj_t *label = label_at(k);
		// A label found here means that its ground exists, so gr needs no test of its own. Labels
		// without a text get no row.
		if(!label || !gr->get_text()) {
			continue;
		}
		if(filter_ && label->get_owner() != active) {
			continue;
		}
		insert_sorted(labels, k, order);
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


// Measures every row, also those scrolled out of sight, and so can make the component narrower
// again, which draw() does not do.
void labellist_stats_t::recalc_size()
{
	sint32 widest = 0;
	cbuffer_t buf;
	for(const koord &k : labels) {
		row_text(buf, k);
		widest = std::max<sint32>(widest, (sint32)display_calc_proportional_string_len_width(buf.get_str(), buf.len()));
	}
	set_size(scr_size((sint16)(POS_BUTTON_CELL + widest), (sint16)(row_pitch() * (sint32)labels.get_count())));
}


void labellist_stats_t::draw(scr_coord offset)
{
	if(const karte_t *welt = karte_t::world) {
		// The counts are compared first, which keeps the index into built_from within range in the
		// loop. With equal counts a single differing position is enough for a rebuild.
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

	const sint16 x = (sint16)(offset.x + pos.x);
	sint32 widest = 0;
	cbuffer_t buf;
	for_visible_rows(offset.y + pos.y, labels.get_count(), [&](uint32 k, sint32 y) {
		draw_pos_button(scr_rect(x, (sint16)y, POS_BUTTON_CELL, large_font_total_height), (int)k == pressed_row);
		row_text(buf, labels[k]);
		const obj_t *label = label_at(labels[k]);
		const player_t *owner = label ? label->get_owner() : nullptr;
		// A label whose company slot is empty has no player colour and takes the theme's highlight
		// colour.
		const system_color_t colour = owner ? palette(owner->get_player_color1()) : gui_theme_t::gui_color_text_highlight;
		const int w = display_proportional_clip_rgb((sint16)(x + POS_BUTTON_CELL), (sint16)y, buf.get_str(), ALIGN_LEFT, colour, true);
		widest = std::max(widest, w);
	});
	// Only the visible rows were measured, so the width may grow here but not shrink. The height
	// follows from the number of rows.
	const scr_size wanted((sint16)std::max<sint32>(get_size().w, POS_BUTTON_CELL + widest),
		(sint16)(row_pitch() * (sint32)labels.get_count()));
	if(!(wanted == get_size())) {
		set_size(wanted);
	}
}


bool labellist_stats_t::infowin_event(const event_t *ev)
{
	const sint32 row = row_under(ev, labels.get_count());
	if(row < 0 || labels[(uint32)row] == koord::invalid) {
		return false;
	}
	const koord k = labels[(uint32)row];
	viewport_t *vp = karte_t::world ? karte_t::world->get_viewport() : nullptr;
	switch(answer_row(ev, row)) {
		case CENTRE_VIEW:
			if(vp) {
				vp->change_world_position(k, 0, 0);
			}
			break;
		case OPEN_WINDOW:
			// The label is looked up again at the click, as it may have gone since the row was
			// built; then nothing opens.
			if(const grund_t *gr = surface(k)) {
				if(obj_t *label = gr->suche_obj(obj_t::label)) {
					label->show_info();
				}
			}
			break;
		case NO_REQUEST: break;
	}
	return false;
}


// --- the window ---

labellist_frame_t::labellist_frame_t() :
	world_list_frame_t("labellist_title", sort_text, labellist::SORT_MODES, &sortby, &sortreverse),
	stats((labellist::sort_mode_t)(sortby % labellist::SORT_MODES), sortreverse, filter_state),
	scrolly(&stats)
{
	const scr_size B = gui_theme_t::gui_button_size;
	const sint16 L = large_font_total_height;
	const sint16 left = gui_theme_t::gui_frame_left, hs = gui_theme_t::gui_hspace;

	add_sort_buttons_at_top();
	filter.init(button_t::square_state, "Active player only", scr_coord((sint16)(left + 2 * B.w + 2 * hs + 10), 15));
	filter.pressed = filter_state;
	filter.attach_listener(this);
	add_component(&filter);

	// the rows can be wider than the window
	scrolly.set_show_scroll_x(true);
	add_rows_pane(scrolly);

	display_list();

	const sint16 W = standard_width();
	set_list_sizes(scr_size(W, (sint16)(gui_theme_t::gui_titlebar_height + B.h + 18 * L + 35)),
		scr_size(W, rows_pane_min_height()));
}


void labellist_frame_t::display_list()
{
	// Brings any stored value into 0 to 2, negative ones too: -1 leaves a remainder of -1, plus 3
	// gives 2. An invalid mode would end in the abort() of the comparison.
	sortby = ((sortby % labellist::SORT_MODES) + labellist::SORT_MODES) % labellist::SORT_MODES;
	show_sort();
	filter.pressed = filter_state;
	stats.get_unique_labels((labellist::sort_mode_t)sortby, sortreverse, filter_state);
	stats.recalc_size();
}


bool labellist_frame_t::other_action(gui_action_creator_t *comp, value_t)
{
	if(comp == &filter) {
		// Flips only the static; the checkbox and the rows take the new value over in
		// display_list().
		filter_state = !filter_state;
	}
	return true;
}

#ifndef GUI_WORLD_LIST_ROWS_H
#define GUI_WORLD_LIST_ROWS_H

// What the lists of the world's cities, factories, attractions, goods and
// labels share: the order of two sort keys, the position button at the left
// of a row, the tint of a row whose object window is open, and the check
// whether the world's list changed since the rows were built.

#include <algorithm>
#include <vector>

#include "../dataobj/koord3d.h"
#include "../display/scr_coord.h"
#include "../keltypes.h"
#include "../tpl/vector_tpl.h"
#include "components/gui_scrolled_list.h"

class gui_scrollpane_t;

namespace world_list_rows {

// The palette colour n of the day colour table.
system_color_t palette(uint32 n);

// -1, 0 or 1 as a is below, equal to or above b; never a subtraction, so
// that keys at the ends of their range still compare right.
inline int three_way(sint64 a, sint64 b) { return (a > b) - (a < b); }

// The answer of a comparison whose difference is d: before when ascending
// and d < 0, or descending and d > 0; equal keys never go before.
inline bool goes_before(int d, bool reverse) { return reverse ? d > 0 : d < 0; }

// The text of the direction button.
inline const char *direction_text(bool descending) { return descending ? "hl_btn_sort_desc" : "hl_btn_sort_asc"; }

// The main view shows exactly this place: no pixel offset and the place at
// its centre.
bool main_view_shows(koord3d pos);
// Centres the main view on the place.
void centre_main_view(koord3d pos);

// The position button, centred in the area.
void draw_pos_button(scr_rect area, bool pressed);

// The row's rectangle is tinted while a window is open under the object's
// own magic (its address).
void tint_if_window_open(const void *object, scr_coord pos, scr_size size);

// Whether a point relative to a row of height h lies on the row's position
// button (both ends included).
bool on_pos_button(sint32 x, sint32 y, sint16 h);

// Whether the mouse pointer lies on the row at pos.
bool mouse_on_row(scr_coord pos, sint16 width, sint16 h);

// Sorts the items from offset on by the order.
template<class V, class C> void sort_items(V &items, uint32 offset, C order)
{
	if(offset < items.get_count()) {
		std::sort(items.begin() + offset, items.end(), order);
	}
}

// The height of a row with a position button: a text line or the button,
// whichever is higher.
sint16 row_height();

// The pitch of the rows a list component draws itself: a text line and
// one pixel.
sint16 row_pitch();

// Inserts x after every element that does not go after it under the
// order, so that equal elements keep the order they were inserted in.
template<class T, class C> void insert_sorted(vector_tpl<T> &rows, const T &x, C order)
{
	T *at = std::upper_bound(rows.begin(), rows.end(), x, order);
	rows.insert_at((uint32)(at - rows.begin()), x);
}

// The objects of the world's list the rows were built from, as addresses
// only: the rows are rebuilt whenever the world's list holds anything else,
// even when as many objects were removed as were added, so that no row ever
// keeps an object that is gone. Only addresses are compared, never read.
class world_list_snapshot_t
{
public:
	// True when the list differs from the last one taken (the first call
	// always); takes the list then.
	template<class L> bool changed(const L &list)
	{
		current.clear();
		for(auto *obj : list) {
			current.push_back(obj);
		}
		std::sort(current.begin(), current.end());
		if(taken && current == last) {
			return false;
		}
		last.swap(current);
		taken = true;
		return true;
	}

	// The next check answers true.
	void forget() { taken = false; }

private:
	std::vector<const void *> last;
	std::vector<const void *> current;
	bool taken = false;
};

// Fills the list anew with one row per object of the world's list, in its
// order, and sorts it, when the world's list changed since the snapshot.
template<class Row, class L>
void rebuild_rows(gui_scrolled_list_t &list, world_list_snapshot_t &snapshot, const L &world_list)
{
	if(!snapshot.changed(world_list)) {
		return;
	}
	list.clear_elements();
	for(auto *obj : world_list) {
		list.append_element(new Row(obj));
	}
	list.sort(0, nullptr);
}

// Sizes the scroll pane of a list below its buttons to the window.
void fit_scroll_pane(gui_scrollpane_t &pane, scr_size window);

} // namespace world_list_rows

#endif

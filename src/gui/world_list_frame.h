#ifndef GUI_WORLD_LIST_FRAME_H
#define GUI_WORLD_LIST_FRAME_H

// The bases of the five world list windows and of their rows. Each list keeps its own keys,
// columns, filters and sizes, and its sort state in statics that outlive the window.

#include "../dataobj/koord3d.h"
#include "../display/clip.h"
#include "../display/kelgraph_text.h"
#include "../tpl/vector_tpl.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_label.h"
#include "components/gui_scrolled_list.h"
#include "gui_frame.h"
#include "world_list_rows.h"

class gui_scrollpane_t;
struct event_t;


// A list window: the label "hl_txt_sort" above a sort button, showing the
// current key, and a direction button. A press on the sort button advances
// the key (after the last comes the first), a press on the direction button
// flips the direction; the rows follow at once.
class world_list_frame_t : public gui_frame_t, public action_listener_t
{
public:
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;
	// Both bring the rows up to date first, so that no row ever answers for
	// or draws an object that is gone.
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord pos, scr_size size) override;
	// A pane added by add_rows_pane follows the window's size.
	void resize(const scr_coord delta) override;

	button_t &get_sort_button() { return sortedby; }
	button_t &get_direction_button() { return sorteddir; }

protected:
	// The title is the translation of title_key; sort_texts holds the
	// text of each of the sort_modes keys. The sort state is kept in the
	// list's statics key and descending; a list that keeps it otherwise
	// passes neither and replaces the three functions below.
	world_list_frame_t(const char *title_key, const char *const *sort_texts, int sort_modes, int *key = nullptr,
		bool *descending = nullptr);

	virtual int get_sort_key() const;
	virtual bool is_descending() const;
	virtual void set_sort(int key, bool descending);
	// Sorts or rebuilds the rows after the sort state (or a filter) changed.
	virtual void sort_changed() = 0;
	// A press on a component of the list's own; true when the rows follow.
	virtual bool other_action(gui_action_creator_t *, value_t) { return false; }
	// Rebuilds the rows when the world's objects changed since; nothing in
	// lists whose rows change only on the player's actions or whose
	// component checks the world itself.
	virtual void update_rows() {}

	// Adds the label at label_pos and both buttons at buttons_y, the sort
	// button at the frame's left edge and the direction button beside it.
	void add_sort_buttons(scr_coord label_pos, sint16 buttons_y);
	// Both buttons show the sort state; a key out of range shows the first.
	void show_sort();
	// The layout of the attraction and label lists: the label above the
	// buttons at y 14 (higher with a taller font), the scroll pane below
	// them with a vertical step of one row, as wide as the window and as
	// high as it leaves.
	void add_sort_buttons_at_top();
	void add_rows_pane(gui_scrollpane_t &pane);
	// The least height of a window so laid out: four rows.
	static sint16 rows_pane_min_height();

	// The width every list starts with: four buttons and their spaces
	// inside the frame.
	static sint16 standard_width();
	// The height most lists start with, from the size of a tile.
	static sint16 standard_height();
	// Sets the sizes and the resize mode and lays the window out.
	void set_list_sizes(scr_size initial, scr_size minimum, resize_modes mode = diagonal_resize);

	gui_label_t sort_label;
	button_t sortedby;
	button_t sorteddir;

private:
	const char *key_text() const;

	const char *const *sort_texts;
	int sort_modes;
	int *sort_key_static;
	bool *descending_static;
	gui_scrollpane_t *rows_pane;
};


// A row of a list kept as row items of a scrolled list (the cities and the
// factories): a position button at the row's left that centres the main
// view on the object, a left click elsewhere opening the object's window.
class world_list_item_t : public gui_scrolled_list_t::scrollitem_t
{
public:
	bool is_pos_button_held() const { return pos_button_held; }

protected:
	// How the rows of a list answer beyond what all share.
	struct answers_t
	{
		// The held mouse buttons that keep the position button pressed.
		int held_buttons;
		// Whether a release that centres the view keeps it pressed.
		bool hold_after_centring;
	};

	world_list_item_t() : pos_button_held(false) {}

	// The object (its address is the magic of its window).
	virtual const void *object() const = 0;
	// The place the position button centres on; false when there is none.
	virtual bool view_place(koord3d &pos) const = 0;
	virtual void open_window() = 0;

	// The position button centred in (pos.x + hs, pos.y + (h - P.h) / 2):
	// pressed only while the row is selected, the object's window is open
	// or the button is held, and then when the view shows the object (or,
	// without a place, when the row is selected) or the pointer is on the
	// held row.
	void draw_row_pos_button(scr_coord pos, sint16 width, sint16 h, bool selected);
	// Centres the view on a release of the left button over the position
	// button or of the right button anywhere, opens the object's window on
	// another release of the left button; never consumes the event.
	bool answer_row_event(const event_t *ev, sint16 h, answers_t answers);

private:
	bool pos_button_held;
};


// What a row item of a list of one kind of world object shares: the row
// height h of Row (one for all its rows, set by every row made), its name
// as the text and Row::compare as the order.
template<class Row, class Obj> class world_object_item_t : public world_list_item_t
{
public:
	sint16 get_height() const override { return Row::h; }
	const char *get_text() const override { return obj->get_name(); }
	bool sort(vector_tpl<scrollitem_t *> &items, uint32 offset, void *) const override
	{
		world_list_rows::sort_items(items, offset, Row::compare);
		return true;
	}

protected:
	explicit world_object_item_t(Obj *o) : obj(o) { Row::h = world_list_rows::row_height(); }

	const void *object() const override { return obj; }

	Obj *obj;
};


// The client of a list window's scroll pane that draws every row itself
// (the attractions and the labels): rows one text line and one pixel high,
// a position button of POS_BUTTON_CELL pixels at the left of each.
class world_list_component_t : public gui_world_component_t
{
public:
	static constexpr sint16 POS_BUTTON_CELL = 14;

	int get_pressed_row() const { return pressed_row; }

protected:
	// What a mouse event on a row asks for.
	enum row_request_t { NO_REQUEST, CENTRE_VIEW, OPEN_WINDOW };

	// The row under the event, -1 outside the rows; afterwards no row is
	// pressed.
	sint32 row_under(const event_t *ev, uint32 count);
	// Presses the row while a mouse button is held on its position button;
	// a release of the right button, or of the left one on the position
	// button, centres the view, another release of the left one opens the
	// row's window.
	row_request_t answer_row(const event_t *ev, sint32 row);

	// Calls f(k, y) for the rows k that may show inside the clip
	// rectangle, the first row at y0.
	template<class F> static void for_visible_rows(sint32 y0, uint32 count, F f)
	{
		const clip_rect_t clip = display_get_clip_wh();
		for(uint32 k = 0; k < count; k++) {
			const sint32 y = y0 + (sint32)k * world_list_rows::row_pitch();
			if(y <= clip.y - large_font_total_height) {
				continue;
			}
			if(y >= clip.y + clip.h) {
				break;
			}
			f(k, y);
		}
	}

	int pressed_row = -1;
};

#endif

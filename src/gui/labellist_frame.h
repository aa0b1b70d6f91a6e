#ifndef GUI_LABELLIST_FRAME_H
#define GUI_LABELLIST_FRAME_H

// The list of the labels companies placed on the map, in the owner's colour.

#include "../dataobj/koord.h"
#include "../tpl/vector_tpl.h"
#include "components/gui_button.h"
#include "components/gui_scrollpane.h"
#include "world_list_frame.h"

class cbuffer_t;

namespace labellist {
enum sort_mode_t { by_name = 0, by_koord = 1, by_player = 2, SORT_MODES = 3 };
}

// All rows of the label list, drawn in one component.
class labellist_stats_t : public world_list_component_t
{
public:
	labellist_stats_t(labellist::sort_mode_t mode, bool reverse, bool filter);

	// Rebuilds the rows; equal rows keep the order of the world's list.
	void get_unique_labels(labellist::sort_mode_t mode, bool reverse, bool filter);
	void recalc_size();

	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord offset) override;

	const vector_tpl<koord> &get_rows() const { return labels; }

	// The text of a row: the position and the label's text.
	static void row_text(cbuffer_t &buf, koord pos);

private:
	vector_tpl<koord> labels;
	// the world's label positions the rows were built from
	vector_tpl<koord> built_from;
	labellist::sort_mode_t sortby;
	bool sortreverse;
	bool filter;
};


class labellist_frame_t : public world_list_frame_t
{
public:
	static int sortby;
	static bool sortreverse;
	// Only the active company's labels.
	static bool filter_state;
	static const char *const sort_text[labellist::SORT_MODES];

	labellist_frame_t();
	~labellist_frame_t() override {}

	const char *get_help_filename() const override { return "labellist_filter.txt"; }
	void map_rotate90(sint16) override { display_list(); }

	// Sets the button texts and rebuilds the rows from the statics.
	void display_list();

	labellist_stats_t &get_stats() { return stats; }
	gui_scrollpane_t &get_scrollpane() { return scrolly; }
	button_t &get_filter_checkbox() { return filter; }

private:
	void sort_changed() override { display_list(); }
	bool other_action(gui_action_creator_t *comp, value_t value) override;

	button_t filter;
	labellist_stats_t stats;
	gui_scrollpane_t scrolly;
};

#endif

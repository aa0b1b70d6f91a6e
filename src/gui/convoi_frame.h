#ifndef GUI_CONVOI_FRAME_H
#define GUI_CONVOI_FRAME_H

// The convoy lists of the windows: a company's convoy list window and the
// item of one convoy in scrolled lists and selectors.

#include "../kelconvoi.h"
#include "../tpl/slist_tpl.h"
#include "../tpl/vector_tpl.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_label.h"
#include "components/gui_scrollbar.h"
#include "components/gui_scrolled_list.h"
#include "gui_frame.h"

class goods_desc_t;
class player_t;

// All convoys of one company, one row of 40 pixels each, sorted and
// optionally filtered by the settings of its filter window.
class convoi_frame_t : public gui_frame_t, private action_listener_t
{
public:
	// The window closes when its company goes.
	bool shows(const void *thing) const override;

	// The row layout: rows begin this far below the window's top edge
	// (title bar included) and are this high.
	static constexpr sint16 ROWS_TOP = 47;
	static constexpr sint16 ROW_HEIGHT = 40;

	// The filter bits (set by the filter window).
	enum {
		NAME_FILTER = 0x2,
		TYPE_FILTER = 0x4,
		GOODS_FILTER = 0x8,
		SPECIAL_FILTER = 0x10,
		TYPE_ROAD = 0x20,
		TYPE_RAIL = 0x40,
		TYPE_SHIP = 0x80,
		TYPE_AIR = 0x100,
		SPECIAL_NO_ROUTE = 0x200,
		SPECIAL_NO_SCHEDULE = 0x400,
		SPECIAL_NO_INCOME = 0x800,
		SPECIAL_IN_DEPOT = 0x1000,
		SPECIAL_NO_LINE = 0x2000,
		SPECIAL_STUCK = 0x4000,
		TYPE_MONORAIL = 0x8000,
		TYPE_MAGLEV = 0x10000,
		TYPE_NARROWGAUGE = 0x20000,
		TYPE_TRAM = 0x40000,
		SPECIAL_OBSOLETE = 0x80000
	};

	// Shared by every convoy list window: the sort key (0 name, 1 income,
	// 2 type, 3 number) and its direction.
	static int sortby;
	static bool sortreverse;
	static const char *const sort_text[4];

	explicit convoi_frame_t(player_t *player);
	~convoi_frame_t() override;

	// Rebuilds and sorts the list.
	void sort_list();
	// The filter window's settings; the list is rebuilt when the filter is on.
	void sort_list(const char *name_filter, uint32 filter_flags, const slist_tpl<const goods_desc_t *> *goods);

	bool passes_filter(convoihandle_t cnv) const;
	// True when a goes before b under the current sort key and direction.
	static bool compare_convois(convoihandle_t a, convoihandle_t b);

	bool infowin_event(const event_t *ev) override;
	void resize(const scr_coord delta) override;
	void draw(scr_coord pos, scr_size size) override;
	const char *get_help_filename() const override { return "convoi.txt"; }

	const vector_tpl<convoihandle_t> &get_list() const { return convois; }
	bool is_filter_on() const { return filter_is_on; }
	uint32 get_filter_flags() const { return filter_flags; }
	player_t *get_player() const { return player; }
	// The magic of this company's filter window.
	ptrdiff_t filter_magic() const;

	button_t &get_sort_button() { return sortedby; }
	button_t &get_direction_button() { return sorteddir; }
	button_t &get_filter_switch() { return filter_on; }
	button_t &get_filter_settings_button() { return filter_details; }
	const scrollbar_t &get_scrollbar() const { return vscroll; }
	bool is_scrollbar_shown() const { return vscroll.is_visible(); }

private:
	bool action_triggered(gui_action_creator_t *comp, value_t) override;
	// The x where rows end and the bar begins (window coordinates).
	sint16 rows_right() const;

	player_t *player;
	vector_tpl<convoihandle_t> convois;
	uint32 last_world_convois;
	scrollbar_t vscroll;
	gui_label_t sort_label;
	gui_label_t filter_label;
	button_t sortedby;
	button_t sorteddir;
	button_t filter_on;
	button_t filter_details;

	bool filter_is_on;
	uint32 filter_flags;
	const char *name_filter;
	const slist_tpl<const goods_desc_t *> *waren_filter;
};

// One convoy in a list or selector: its name in its status colour, as long
// as the convoy exists; editing the entry renames the convoy.
class convoy_scrollitem_t : public gui_scrolled_list_t::const_text_scrollitem_t
{
public:
	explicit convoy_scrollitem_t(convoihandle_t cnv) : const_text_scrollitem_t(nullptr, 0), cnv(cnv) {}

	const char *get_text() const override;
	bool is_valid() const override { return cnv.is_bound(); }
	bool is_editable() const override { return true; }
	system_color_t get_color() const override;
	// The colour follows the convoy and cannot be set.
	void set_color(system_color_t) override;
	// Renames the convoy ("c%u,%s" through the rename tool, for its owner);
	// nothing for an empty text or the current name.
	void set_text(const char *text) override;

	convoihandle_t get_convoy() const { return cnv; }

private:
	convoihandle_t cnv;
};

#endif

#ifndef GUI_HALT_LIST_FRAME_H
#define GUI_HALT_LIST_FRAME_H

// A company's stop list: one row of 28 pixels per stop, sorted by name,
// waiting goods or station type, and filtered by the settings of the stop
// filter window. Sort and filter settings are shared by every stop list
// window and kept for the whole run of the program.

#include "../kelhalt.h"
#include "../tpl/slist_tpl.h"
#include "../tpl/vector_tpl.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_component.h"
#include "components/gui_label.h"
#include "components/gui_scrollbar.h"
#include "gui_frame.h"

class goods_desc_t;
class halt_list_filter_frame_t;
class player_t;

// One row of the stop list.
class halt_list_stats_t : public gui_component_t
{
public:
	static constexpr sint16 ROW_HEIGHT = 28;

	explicit halt_list_stats_t(halthandle_t halt = halthandle_t()) : row_stop(halt)
	{
		set_size(scr_size(0, ROW_HEIGHT));
	}
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord offset) override;
	halthandle_t get_stop() const { return row_stop; }

private:
	halthandle_t row_stop;
};


// Whether a stop passes the current filter settings of the stop lists.
bool passes_filter(const haltestelle_t &s);


class halt_list_frame_t : public gui_frame_t, private action_listener_t
{
public:
	// The window closes when its company goes.
	bool shows(const void *thing) const override;

	// The filter bits of filter_flags.
	enum {
		ANY_FILTER = 0x1,
		NAME_FILTER = 0x2,
		TYPE_FILTER = 0x4,
		SPECIAL_FILTER = 0x8,
		WARE_AB_FILTER = 0x10,
		WARE_AN_FILTER = 0x20,
		FRACHTHOF_FILTER = 0x40,
		BAHNHOF_FILTER = 0x80,
		BUSHALT_FILTER = 0x100,
		ANLEGER_FILTER = 0x200,
		AIRPORT_FILTER = 0x400,
		UEBERFUELLT_FILTER = 0x800,
		OHNEVERB_FILTER = 0x1000,
		MONORAILSTOP_FILTER = 0x2000,
		MAGLEVSTOP_FILTER = 0x4000,
		NARROWGAUGESTOP_FILTER = 0x8000,
		TRAMSTOP_FILTER = 0x10000
	};
	static constexpr size_t NAME_FILTER_SIZE = 30;

	static int sortby;
	static bool sortreverse;
	static int filter_flags;
	static char name_filter_value[NAME_FILTER_SIZE];
	static slist_tpl<const goods_desc_t *> waren_filter_ab;
	static slist_tpl<const goods_desc_t *> waren_filter_an;
	static const char *const sort_text[3];

	explicit halt_list_frame_t(player_t *player);
	~halt_list_frame_t() override;

	// Rebuilds and sorts the rows.
	void display_list();
	static bool compare_halts(halthandle_t a, halthandle_t b);

	// mode 1 adds, 0 removes, -1 toggles; the "none" goods never changes.
	static void set_ware_filter_ab(const goods_desc_t *ware, int mode);
	static void set_ware_filter_an(const goods_desc_t *ware, int mode);
	// mode 0 empties the list; 1 and -1 apply to every goods type.
	static void set_alle_ware_filter_ab(int mode);
	static void set_alle_ware_filter_an(int mode);

	bool infowin_event(const event_t *ev) override;
	void resize(const scr_coord delta) override;
	void draw(scr_coord pos, scr_size size) override;
	const char *get_help_filename() const override { return "haltlist.txt"; }

	// The rows begin this far below the window's top edge (title bar
	// included).
	static sint16 rows_top();

	player_t *get_listed_company() const { return listed_company; }
	// The listed stops in sort order, those the filter rejects as well.
	const vector_tpl<halthandle_t> &get_rows() const { return rows; }
	uint32 get_filtered_count() const { return filtered_count; }
	halt_list_filter_frame_t *get_filter_window() const { return filter_window; }
	// Called by the filter window as it goes.
	void filter_window_closed() { filter_window = nullptr; }

	button_t &get_sort_button() { return sortedby; }
	button_t &get_direction_button() { return sorteddir; }
	button_t &get_filter_switch() { return filter_on; }
	button_t &get_filter_settings_button() { return filter_details; }
	bool is_scrollbar_shown() const { return list_scrollbar.is_visible(); }

private:
	bool action_triggered(gui_action_creator_t *comp, value_t) override;
	// The row of a number among the rows that exist and pass the filter.
	halthandle_t visible_row(uint32 number) const;

	player_t *listed_company;
	// The rows' stops; a row is drawn by a halt_list_stats_t made for it.
	vector_tpl<halthandle_t> rows;
	uint32 rows_stop_count;
	uint32 filtered_count;
	scrollbar_t list_scrollbar;
	halt_list_filter_frame_t *filter_window;
	gui_label_t sort_label;
	gui_label_t filter_label;
	button_t sortedby;
	button_t sorteddir;
	button_t filter_on;
	button_t filter_details;
};

#endif

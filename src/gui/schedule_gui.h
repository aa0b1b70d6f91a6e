#ifndef GUI_SCHEDULE_GUI_H
#define GUI_SCHEDULE_GUI_H

// The window in which a company edits the schedule of one convoy. It works
// on a private copy that map clicks fill through the two schedule tools;
// only on closing does the result go out as one convoy command, so that
// every machine of a network game makes the same change.

#include "../kelconvoi.h"
#include "../kelline.h"
#include "../utils/cbuffer.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_combobox.h"
#include "components/gui_label.h"
#include "components/gui_numberinput.h"
#include "components/gui_scrollpane.h"
#include "gui_frame.h"

class loadsave_t;
class player_t;
class schedule_t;
class zeiger_t;


// The list of the entries of the edited copy, one row each, the current
// one highlighted.
class schedule_gui_stats_t : public gui_world_component_t
{
public:
	explicit schedule_gui_stats_t(player_t *player);
	~schedule_gui_stats_t() override;

	void set_schedule(schedule_t *s) { schedule = s; }
	void draw(scr_coord offset) override;

	// Marks (or, with false or while the user setting is off, unmarks) the
	// tiles of a schedule on the map, and puts the shared marker on its
	// current stop.
	static void highlight_schedule(schedule_t *s, bool marking);
	// Takes the shared marker off the map.
	static void remove_marker();
	static koord3d get_marker_pos();

private:
	schedule_t *schedule = nullptr;
	player_t *player;
	static cbuffer_t buf;
	static zeiger_t *current_stop_mark;
};


class schedule_gui_t : public gui_frame_t, public action_listener_t
{
public:
	// The window closes when its convoy or its company goes.
	bool shows(const void *thing) const override;
	void forget_shown() override;

	enum mode_t { adding = 0, inserting = 1, removing = 2 };

	// The height of one entry row; set by the first window.
	static int entry_height;

	schedule_gui_t(schedule_t *schedule, player_t *player, convoihandle_t cnv);
	// The placeholder a savegame record is read into; it opens the real
	// window (when its convoy is there) and closes itself.
	schedule_gui_t();
	~schedule_gui_t() override;

	uint32 get_rdwr_id() override;
	void rdwr(loadsave_t *file) override;
	void set_windowsize(scr_size size) override;
	const char *get_help_filename() const override { return "schedule.txt"; }
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord pos, scr_size size) override;
	void map_rotate90(sint16 new_ysize) override;
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	void init_line_selector();
	void update_selection();
	void update_tool(bool set);

	// The number that stands for this window in the "promote to line"
	// command: it is unique for the run of the program and says nothing
	// about memory, so it can go to the peers.
	uint32 get_serial() const { return serial; }
	// The open editor of that number; null for none.
	static schedule_gui_t *find_by_serial(uint32 serial);
	// The line tool made a line from this window's schedule: the selector
	// lists it and, when it serves the copy's stops, selects it.
	void line_created(linehandle_t line);

	// For tests and the window's own drawing.
	int get_mode() const { return mode; }
	schedule_t *get_edited_schedule() const { return schedule; }
	linehandle_t get_selected_line() const { return new_line; }
	const char *get_wait_text() const { return wait_text; }
	const gui_numberinput_t &get_load_input() const { return numimp_load; }
	gui_combobox_t &get_line_selector() { return line_selector; }
	const button_t &get_button(int i) const;
	enum button_id_t { BT_ADD, BT_INS, BT_DEL, BT_RETURN, BT_PROMOTE, BT_WAIT_LEFT, BT_WAIT_RIGHT };
	const gui_scrollpane_t &get_scrolly() const { return scrolly; }
	// The top of the entry list inside the client area.
	sint16 get_list_top() const { return scrolly.get_pos().y; }

protected:
	// The schedule the window was opened on (the edited copy is made from
	// it); a window that owns it forgets it before deleting it.
	schedule_t *get_source_schedule() const { return old_schedule; }
	void forget_source_schedule() { old_schedule = nullptr; }

private:
	void init_components();
	void build(schedule_t *schedule, player_t *player, convoihandle_t cnv);
	void set_mode(int m);
	void after_action();

	int mode = adding;
	uint32 serial;

	button_t bt_promote_to_line;
	gui_combobox_t line_selector;
	gui_label_t lb_line;
	button_t bt_add, bt_insert, bt_remove, bt_return;
	button_t bt_wait_prev, bt_wait_next;
	gui_label_t lb_wait, lb_waitlevel_as_clock, lb_load;
	gui_numberinput_t numimp_load;
	char wait_text[32];
	schedule_gui_stats_t stats;
	gui_scrollpane_t scrolly;

	uint32 old_line_count = 0;
	uint32 schedule_count = 0;

	schedule_t *schedule = nullptr;
	schedule_t *old_schedule = nullptr;
	player_t *player = nullptr;
	convoihandle_t cnv;
	linehandle_t new_line, old_line;
};

#endif

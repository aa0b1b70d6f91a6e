#ifndef GUI_MESSAGE_FRAME_H
#define GUI_MESSAGE_FRAME_H

// The mailbox: the world's news messages, newest first, one line each with
// its date and a position button, filtered by tabs of message types. A left
// click opens a message in a message box, a click on its position button (or
// a right click) moves the main view there. In network games the window
// also holds the chat line.

#include "../kelmesg.h"
#include "../keltypes.h"
#include "../tpl/slist_tpl.h"
#include "../tpl/vector_tpl.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_component.h"
#include "components/gui_scrollpane.h"
#include "components/gui_tab_panel.h"
#include "components/gui_textinput.h"
#include "gui_frame.h"

class loadsave_t;


// The list of messages inside the mailbox's scroll pane. It keeps pointers
// into the news list and brings itself up to date every time it is drawn.
class message_stats_t : public gui_world_component_t
{
public:
	// The world's news list (none without a world), every message shown.
	message_stats_t();
	// The list of `msg` (which may be null).
	explicit message_stats_t(message_t *msg);

	// Shows only the types whose bit is set (the type taken modulo 32); -1
	// shows all. False, with nothing changed, for a mask below -1 or the
	// mask in force.
	bool filter_messages(sint32 mask);
	sint32 get_filter() const { return message_type; }

	// Width of the widest row and the height of all rows.
	void recalc_size();

	// The messages shown, newest first.
	const slist_tpl<message_t::node *> &get_shown() const;

	// The row whose position button is held, -1 for none.
	sint32 get_highlighted() const { return message_selected; }

	// Takes new messages of the news list into the list shown.
	void update_messages();

	// The date of a message by env_t::show_month, empty for the formats
	// without a date; dst holds at least 32 bytes.
	static void date_text(char *dst, size_t size, sint32 post_month);

	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord offset) override;

private:
	// Moves the main view to a message's position; false when the position
	// is not on the map.
	static bool centre_on(koord pos);
	// The filtered list taken anew from the news list.
	void rebuild_filtered();
	bool matches(const message_t::node *n) const;

	message_t *msg;
	sint32 message_type;
	uint32 last_count;
	// the news list's clear count when the pointers were taken
	uint32 known_clear_count;
	sint32 message_selected;
	const slist_tpl<message_t::node *> *message_list;
	slist_tpl<message_t::node *> filtered_messages;
};


class message_frame_t : public gui_frame_t, public action_listener_t
{
public:
	message_frame_t();
	~message_frame_t() override {}

	void resize(const scr_coord delta) override;
	uint32 get_rdwr_id() override;
	void rdwr(loadsave_t *file) override;
	const char *get_help_filename() const override { return "mailbox.txt"; }

	bool action_triggered(gui_action_creator_t *comp, value_t v) override;

	// For the tests and the window's own record.
	message_stats_t &get_stats() { return stats; }
	gui_scrollpane_t &get_scrollpane() { return scrolly; }
	gui_tab_panel_t &get_tabs() { return tabs; }
	gui_textinput_t &get_input() { return input; }
	button_t &get_option_bt() { return option_bt; }
	const vector_tpl<sint32> &get_tab_categories() const { return tab_categories; }
	const char *get_input_text() const { return ibuf; }

private:
	void add_tab(const char *label, sint32 mask);

	char ibuf[256];
	message_stats_t stats;
	gui_scrollpane_t scrolly;
	gui_tab_panel_t tabs;
	gui_textinput_t input;
	button_t option_bt;
	vector_tpl<sint32> tab_categories;
};

#endif

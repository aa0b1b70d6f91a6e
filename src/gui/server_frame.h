#ifndef GUI_SERVER_FRAME_H
#define GUI_SERVER_FRAME_H

// The join-game window: the public server list filtered for this client,
// the game information of a chosen or typed server, the pakset comparison
// with it, and the nickname. In a running network game it shows only the
// current game and the nickname.

#include "gui_frame.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_label.h"
#include "components/gui_scrolled_list.h"
#include "components/gui_textinput.h"
#include "../network/gameinfo.h"
#include "../utils/cbuffer.h"

class server_frame_t : public gui_frame_t, public action_listener_t
{
public:
	// One listed server: its name and address as shown, and the address
	// used to query and join it.
	class server_scrollitem_t : public gui_scrolled_list_t::const_text_scrollitem_t
	{
	public:
		server_scrollitem_t(const char *name, const char *dns, bool online, system_color_t colour);

		const char *get_text() const override { return shown_text.get_str(); }
		void set_text(const char *text) override;
		const char *get_dns() const { return serverdns.get_str(); }
		bool is_online() const { return online; }

	private:
		cbuffer_t shown_text;
		cbuffer_t serverdns;
		bool online;
	};

	// Longest texts taken from the list or a game summary; longer ones are
	// cut at a character boundary, longer addresses skip their server.
	static const size_t MAX_NAME_BYTES = 127;
	static const size_t MAX_ADDRESS_BYTES = 255;
	// The nickname's buffer: 255 bytes and the terminator.
	static const size_t NICK_SIZE = 256;

	server_frame_t();

	// Fetches the list from the list server and appends the servers that
	// fit; false when the list could not be fetched. The caller empties the
	// list first.
	bool update_serverlist();
	// Shows `gameinfo` and decides which buttons can be used.
	void update_info();
	// Shows `text` in place of the date; nothing can be joined or compared.
	void update_error(const char *text);

	bool action_triggered(gui_action_creator_t *source, value_t value) override;
	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord pos, scr_size size) override;
	const char *get_help_filename() const override { return "server.txt"; }

	// The name the world loads to join the chosen or the typed server;
	// empty when there is neither.
	std::string get_join_name() const;

	// The typed server address.
	static char newserver_name[2048];

	// Window parts, for tests and the window's own layout.
	gui_scrolled_list_t &get_serverlist() { return serverlist; }
	gui_textinput_t &get_address_input() { return address_input; }
	gui_textinput_t &get_nick_input() { return nick_input; }
	button_t &get_query_button() { return query_button; }
	button_t &get_join_button() { return join_button; }
	button_t &get_find_mismatch_button() { return find_mismatch_button; }
	button_t &get_show_mismatched() { return show_mismatched; }
	button_t &get_show_offline() { return show_offline; }
	const gameinfo_t &get_gameinfo() const { return gameinfo; }
	const char *get_info_text() const { return info_text.get_str(); }
	const char *get_date_text() const { return date_text.get_str(); }
	const char *get_revision_text() const { return revision_text.get_str(); }
	const char *get_pakset_text() const { return pakset_text.get_str(); }
	bool is_info_valid() const { return info_valid; }
	bool is_custom_valid() const { return custom_valid; }

	// The text a list field or a summary text may be shown as: control
	// characters removed, cut to `max_bytes` at a character boundary.
	static void clean_text(const char *text, size_t max_bytes, cbuffer_t &out);

private:
	// Asks the server at `address` for its summary into `gameinfo`; the
	// error text, or null.
	const char *query(const char *address);
	void query_typed_server();
	void select_server(sint32 index);
	void nickname_changed();
	void show_date();

	gameinfo_t gameinfo;
	cbuffer_t info_text;
	cbuffer_t date_text;
	cbuffer_t revision_text;
	cbuffer_t pakset_text;
	bool info_valid;
	bool custom_valid;
	gui_textinput_t address_input;
	gui_textinput_t nick_input;
	gui_scrolled_list_t serverlist;
	button_t query_button;
	button_t join_button;
	button_t find_mismatch_button;
	button_t show_mismatched;
	button_t show_offline;
	gui_label_t select_label, manual_label, revision_label, pakset_label, date_label, nick_label;
	// The top of the block with the map preview and the figures.
	sint16 info_top;
	sint16 buttons_top;
	sint16 address_bottom;
	sint16 checkbox_bottom;

	static char nick_name[NICK_SIZE];
};

#endif

// The join-game window and the server list.

#include "server_frame.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "../dataobj/environment.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph.h"
#include "../display/kelgraph_prims.h"
#include "../display/kelgraph_text.h"
#include "../kelworld.h"
#include "../network/network.h"
#include "../network/network_cmd_chat.h"
#include "../network/network_cmd_pakset.h"
#include "../network/network_http.h"
#include "../unicode.h"
#include "../utils/csv.h"
#include "../utils/kelstring.h"
#include "../utils/log.h"
#include "../utils/numparse.h"
#include "../utils/palette.h"
#include "gui_theme.h"
#include "help_frame.h"
#include "kelwin.h"

// Shows the figures of a game, either the running one or one a server reported, and lets the
// player choose a server and join it. A row of the downloaded list goes through select_server and
// a typed address through query_typed_server; both use query to fill gameinfo, then call
// update_info or update_error. update_info compares gameinfo with the running world and decides
// whether joining is possible, and get_join_name turns the choice into the name that is loaded. In
// network mode the window holds just the figures and the nickname field. The two text buffers are
// static, so they outlast a window.
char server_frame_t::newserver_name[2048] = "";
char server_frame_t::nick_name[server_frame_t::NICK_SIZE] = "";

namespace {

const sint16 WIDTH = 320;
const sint16 NETWORK_WIDTH = 280;
const sint16 BUTTON_WIDTH = 112;
const sint16 NICK_LABEL_WIDTH = 80;
// The lines of the block with the map preview and the figures.
const int INFO_LINES = 8;
// An address ending in the default port is shown and joined without it.
const char DEFAULT_PORT[] = ":13353";
const size_t MIN_ADDRESS_TO_STRIP = 6;

// The game information of the running world.
gameinfo_t local_gameinfo()
{
	// Without a loaded world a default gameinfo_t stands in, so callers need no null check of
	// their own.
	return karte_t::world ? gameinfo_t(karte_t::world) : gameinfo_t();
}

// A revision of 0 on either side matches anything: 0 and 9000 match, 9000 and 9001 do not.
bool revisions_match(uint32 a, uint32 b)
{
	return a == 0 || b == 0 || a == b;
}

// Copies at most `max_bytes` of `text` into a buffer of `size` bytes, cut at
// a character boundary.
void copy_cut(char *buffer, size_t size, const char *text, size_t max_bytes)
{
	// One byte is held back for the terminator, so `size` must be at least 1; with 0 the
	// subtraction would wrap around.
	const size_t n = utf8_fit_length(text, std::min(max_bytes, size - 1));
	memcpy(buffer, text, n);
	buffer[n] = 0;
}

} // namespace


// Drops control bytes first and applies the limit afterwards, so removed bytes do not use up
// `max_bytes`. The result is appended to `out`; a caller that reuses a buffer has to clear it
// first, as update_info does with pakset_text.
void server_frame_t::clean_text(const char *text, size_t max_bytes, cbuffer_t &out)
{
	std::string kept;
	for(const char *p = text; *p; p++) {
		// The unsigned cast keeps UTF-8 text intact: a byte such as 0xC3 compares as 195 and
		// stays, while as a signed char it would be negative and fall below 0x20.
		const uint8 c = (uint8)*p;
		if(c >= 0x20 && c != 0x7F) {
			kept += *p;
		}
	}
	out.append(kept.c_str(), utf8_fit_length(kept.c_str(), max_bytes));
}


server_frame_t::server_scrollitem_t::server_scrollitem_t(const char *name, const char *dns, bool on,
	system_color_t colour) :
	const_text_scrollitem_t(nullptr, colour),
	online(on)
{
	// The row shows name and address together, but the bare address is kept separately because
	// querying and joining need it without the name.
	shown_text.printf("%s (%s)", name, dns);
	serverdns.append(dns);
}


// Text and address both become `t`; a name given to the constructor is no longer shown.
void server_frame_t::server_scrollitem_t::set_text(const char *t)
{
	shown_text.clear();
	shown_text.append(t);
	serverdns.clear();
	serverdns.append(t);
}


server_frame_t::server_frame_t() :
	gui_frame_t(translator::translate("Game info")),
	gameinfo(local_gameinfo()),
	info_valid(false),
	custom_valid(false),
	serverlist(gui_scrolled_list_t::listskin),
	select_label("Select a server to join:", gui_theme_t::gui_color_text),
	manual_label("Or enter a server manually:", gui_theme_t::gui_color_text),
	revision_label(nullptr, gui_theme_t::gui_color_text),
	pakset_label(nullptr, gui_theme_t::gui_color_text),
	date_label(nullptr, gui_theme_t::gui_color_text),
	nick_label("Nickname:", gui_theme_t::gui_color_text),
	info_top(0),
	buttons_top(0),
	address_bottom(0),
	checkbox_bottom(0)
{
	// Network mode is read once here to choose the layout. The list, the checkboxes, the address
	// field and the buttons are placed only outside it.
	const bool networked = env_t::networkmode;
	const sint16 width = networked ? NETWORK_WIDTH : WIDTH;
	const sint16 left = gui_theme_t::gui_frame_left;
	const sint16 right = (sint16)(width - gui_theme_t::gui_frame_right);
	const sint16 inner = (sint16)(right - left);
	const sint16 line = large_font_total_height;
	const sint16 hspace = gui_theme_t::gui_hspace;
	const sint16 vspace = gui_theme_t::gui_vspace;
	const scr_size button = gui_theme_t::gui_button_size;
	const sint16 edit_h = gui_theme_t::gui_edit_size.h;
	// `y` runs down the window as the parts are placed, so moving a block means moving its share
	// of `y` too. The positions kept in members along the way are where draw later puts the
	// dividers and the map.
	sint16 y = gui_theme_t::gui_frame_top;

	if(!networked) {
		select_label.set_pos(scr_coord(left, y));
		add_component(&select_label);
		y = (sint16)(y + line + vspace);

		serverlist.set_pos(scr_coord(left, y));
		serverlist.set_size(scr_size(inner, (sint16)(6 * button.h)));
		serverlist.attach_listener(this);
		add_component(&serverlist);
		y = (sint16)(y + 6 * button.h + vspace);

		// Each checkbox gets half the inner width less one gap, and the second starts one gap
		// after the first.
		const sint16 half = (sint16)(inner / 2 - hspace);
		show_mismatched.init(button_t::square_state, "Show mismatched", scr_coord(left, y),
			scr_size(half, gui_theme_t::gui_checkbox_size.h));
		show_mismatched.set_tooltip("Show servers where game version or pakset does not match your client");
		show_mismatched.attach_listener(this);
		// With an own revision of 0 the box starts ticked, so the first download is not filtered.
		// This has to be set before update_serverlist runs at the end of the constructor.
		show_mismatched.pressed = gameinfo.get_revision() == 0;
		add_component(&show_mismatched);
		show_offline.init(button_t::square_state, "Show offline", scr_coord((sint16)(left + half + hspace), y),
			scr_size(half, gui_theme_t::gui_checkbox_size.h));
		show_offline.set_tooltip("Show servers that are offline");
		show_offline.attach_listener(this);
		add_component(&show_offline);
		y = (sint16)(y + gui_theme_t::gui_checkbox_size.h);
		checkbox_bottom = (sint16)(y + vspace);
		y = (sint16)(y + 2 * vspace);

		manual_label.set_pos(scr_coord(left, y));
		add_component(&manual_label);
		y = (sint16)(y + line + vspace);

		// The field edits the static buffer directly, and query_typed_server and get_join_name
		// read the address from there.
		address_input.set_text(newserver_name, sizeof(newserver_name));
		address_input.set_pos(scr_coord(left, y));
		address_input.set_size(scr_size((sint16)(inner - button.w - hspace), edit_h));
		address_input.attach_listener(this);
		add_component(&address_input);
		query_button.init(button_t::roundbox, "Query server", scr_coord((sint16)(right - button.w), y), button);
		query_button.attach_listener(this);
		add_component(&query_button);
		y = (sint16)(y + std::max(button.h, edit_h));
		address_bottom = (sint16)(y + vspace);
		y = (sint16)(y + 2 * vspace);
	}

	revision_label.set_pos(scr_coord(left, y));
	add_component(&revision_label);
	y = (sint16)(y + line);
	pakset_label.set_pos(scr_coord(left, y));
	add_component(&pakset_label);
	y = (sint16)(y + line + 2 * vspace);
	// Top of the block with map and figures. The date label sits on its first line, and
	// update_error uses the same label for its message.
	info_top = y;
	date_label.set_pos(scr_coord(left, y));
	add_component(&date_label);
	y = (sint16)(y + INFO_LINES * line + 2 * vspace);

	// Centres the label on the higher edit field: with a field of 22 and a line of 12 it moves
	// down by 5.
	nick_label.set_pos(scr_coord(left, (sint16)(y + (edit_h - line) / 2)));
	add_component(&nick_label);
	copy_cut(nick_name, sizeof(nick_name), env_t::nickname.c_str() ? env_t::nickname.c_str() : "", NICK_SIZE - 1);
	nick_input.set_text(nick_name, sizeof(nick_name));
	const sint16 nick_x = (sint16)(left + NICK_LABEL_WIDTH + hspace);
	nick_input.set_pos(scr_coord(nick_x, y));
	nick_input.set_size(scr_size((sint16)(right - nick_x), edit_h));
	nick_input.attach_listener(this);
	add_component(&nick_input);
	y = (sint16)(y + edit_h);

	if(!networked) {
		y = (sint16)(y + 2 * vspace);
		buttons_top = y;
		find_mismatch_button.init(button_t::roundbox, "find mismatch",
			scr_coord((sint16)(right - 2 * BUTTON_WIDTH - hspace), y), scr_size(BUTTON_WIDTH, button.h));
		find_mismatch_button.attach_listener(this);
		add_component(&find_mismatch_button);
		join_button.init(button_t::roundbox, "join game", scr_coord((sint16)(right - BUTTON_WIDTH), y),
			scr_size(BUTTON_WIDTH, button.h));
		join_button.attach_listener(this);
		add_component(&join_button);
		y = (sint16)(y + button.h);
	}
	join_button.enabled = false;
	// The parts are placed relative to the area below the title bar, so its height is added to get
	// the window's full size.
	const scr_size size(width, (sint16)(y + gui_theme_t::gui_frame_bottom + gui_theme_t::gui_titlebar_height));
	// The size must be set before update_info, because show_date reads the window width to align
	// the date.
	set_windowsize(size);
	set_min_windowsize(size);
	set_resizemode(0);

	update_info();
	if(!networked) {
		update_serverlist();
	}
}


// Downloads the list and appends the rows that pass the two checkboxes. Existing rows are not
// removed here; action_triggered clears them before a reload, otherwise servers would appear
// twice.
bool server_frame_t::update_serverlist()
{
	const gameinfo_t local = local_gameinfo();
	const bool test_match = !show_mismatched.pressed;
	const uint32 own_revision = local.get_revision();
	const std::string own_pakset = local.get_pak_name();

	cbuffer_t body;
	// On failure nothing has been appended yet, so after a checkbox click, which clears the rows
	// first, there are none to show.
	if(const char *error = network_http_get(env_t::server_list_host.c_str(), "/list?format=csv", body)) {
		dbg->warning("server_frame_t::update_serverlist", "could not download list: %s", error);
		return false;
	}

	CSV_t csv(body.get_str());
	bool more = true;
	while(more) {
		// The fields up to the pakset must be there; the status may be
		// missing.
		cbuffer_t fields[5];
		int present = 0;
		for(; present < 5; present++) {
			const int got = csv.get_next_field(fields[present]);
			// A result of zero or less ends the fields of this line; `present` then holds the
			// number read before it.
			if(got <= 0) {
				break;
			}
		}
		// Moves on before any check below can `continue`; otherwise a skipped line would be read
		// again and again.
		more = csv.next_line();
		if(present < 4) {
			if(present > 0) {
				dbg->message("server_frame_t::update_serverlist", "skipping a line of %d fields", present);
			}
			continue;
		}

		cbuffer_t name, dns, pakset;
		clean_text(fields[0].get_str(), MAX_NAME_BYTES, name);
		// An address that is too long is skipped rather than cut, since a shortened one would name
		// a different host. Names are only displayed, so they may be cut.
		if(fields[1].len() > MAX_ADDRESS_BYTES) {
			dbg->warning("server_frame_t::update_serverlist", "address of '%s' too long, skipping", name.get_str());
			continue;
		}
		clean_text(fields[1].get_str(), MAX_ADDRESS_BYTES, dns);
		clean_text(fields[3].get_str(), MAX_NAME_BYTES, pakset);
		// The upper bound is the largest uint32, so the cast loses nothing.
		const uint32 revision = (uint32)parse_saturating(fields[2].get_str(), 0, 0xFFFFFFFFll);
		// Only a status that parses as exactly 1 counts as online.
		const bool online = parse_saturating(fields[4].get_str(), -1, 0xFFFFFFFFll) == 1;
		dbg->message("server_frame_t::update_serverlist", "name: %s", name.get_str());
		dbg->message("server_frame_t::update_serverlist", "address: %s", dns.get_str());
		dbg->message("server_frame_t::update_serverlist", "revision: %u", (unsigned)revision);
		dbg->message("server_frame_t::update_serverlist", "pakset: %s", pakset.get_str());
		dbg->message("server_frame_t::update_serverlist", "status: %d", online ? 1 : 0);

		std::string address = dns.get_str();
		// sizeof counts the terminator, so this is 6. "host:13353" has 10 characters and is
		// resized to 4, leaving "host"; an address that is nothing but the port stays as it is.
		const size_t port_len = sizeof(DEFAULT_PORT) - 1;
		if(address.size() >= MIN_ADDRESS_TO_STRIP && address.size() > port_len
			&& address.compare(address.size() - port_len, port_len, DEFAULT_PORT) == 0) {
			address.resize(address.size() - port_len);
		}
		if(test_match) {
			// An own revision of 0 switches this test off. Unlike in revisions_match, a listed
			// revision of 0 is still skipped when the own one is set.
			if(own_revision != 0 && revision != own_revision) {
				dbg->warning("server_frame_t::update_serverlist", "revision %i does not match our revision (%i), skipping",
					(int)revision, (int)own_revision);
				continue;
			}
			// Compares only as many bytes as the own name has, so an own "pak64" also accepts a
			// listed "pak64.x".
			if(strncmp(fields[3].get_str(), own_pakset.c_str(), own_pakset.size()) != 0) {
				dbg->warning("server_frame_t::update_serverlist", "pakset '%s' does not match our pakset ('%s'), skipping",
					pakset.get_str(), own_pakset.c_str());
				continue;
			}
		}
		if(online) {
			serverlist.append_element(
				new server_scrollitem_t(name.get_str(), address.c_str(), true, specialcolormap_all_day[147]));
		}
		else if(show_offline.pressed) {
			serverlist.append_element(
				new server_scrollitem_t(name.get_str(), address.c_str(), false, gui_theme_t::gui_color_text_strong));
		}
	}
	// The rows may have changed, so an earlier index could now point at another server.
	serverlist.set_selection(-1);
	return true;
}


// Rebuilds all texts and button states from gameinfo. It must run after each change of gameinfo,
// of the selection or of custom_valid, because nothing here follows those by itself.
void server_frame_t::update_info()
{
	info_valid = true;
	const gameinfo_t local = local_gameinfo();
	const bool revision_ok = revisions_match(gameinfo.get_revision(), local.get_revision());
	const bool pakset_ok = gameinfo.get_pakset_checksum() == local.get_pakset_checksum();

	// Depends on the pakset checksum alone; a different revision blocks joining but does not
	// enable this button.
	find_mismatch_button.enabled = !pakset_ok;
	// Matching data is not enough: there must also be a target, either a selected row or a typed
	// address that answered. The figures of the running world alone therefore do not enable
	// joining.
	join_button.enabled = revision_ok && pakset_ok && (serverlist.get_selection() >= 0 || custom_valid);

	info_text.clear();
	info_text.printf("%ux%u\n", (unsigned)gameinfo.get_size_x(), (unsigned)gameinfo.get_size_y());
	// A client count of 255 leaves out the player and client lines, so the text has six lines
	// instead of the eight that INFO_LINES reserves.
	if(gameinfo.get_clients() != 255) {
		unsigned companies = 0, locked = 0;
		for(int i = 0; i < gameinfo_t::MAX_PLAYERS; i++) {
			const uint8 type = gameinfo.get_company_type(i);
			// The low seven bits tell whether there is a company and the top bit whether it is
			// locked: 0x01 counts as a company, 0x81 as a company and as locked, 0x80 as neither.
			if((type & 0x7F) != 0) {
				companies++;
				if(type & 0x80) {
					locked++;
				}
			}
		}
		info_text.printf(translator::translate("%u Player (%u locked)\n"), companies, locked);
		info_text.printf(translator::translate("%u Client(s)\n"), (unsigned)gameinfo.get_clients());
	}
	info_text.printf("%s %u\n", translator::translate("Towns"), (unsigned)gameinfo.get_city_count());
	char citizens[NUMBER_TEXT_SIZE];
	number_to_string(citizens, gameinfo.get_citizen_count(), 0);
	info_text.printf("%s %s\n", translator::translate("citicens"), citizens);
	info_text.printf("%s %u\n", translator::translate("Factories"), (unsigned)gameinfo.get_industries());
	info_text.printf("%s %u\n", translator::translate("Convoys"), (unsigned)gameinfo.get_convoi_count());
	info_text.printf("%s %u\n", translator::translate("Stops"), (unsigned)gameinfo.get_halt_count());

	revision_text.clear();
	revision_text.printf("%s %u", translator::translate("Revision:"), (unsigned)gameinfo.get_revision());
	revision_label.set_text_pointer(revision_text.get_str());
	revision_label.set_color(revision_ok ? gui_theme_t::gui_color_text : gui_theme_t::gui_color_text_strong);

	pakset_text.clear();
	// The name may come from a server, so control bytes are removed and its length limited before
	// it is shown.
	clean_text(gameinfo.get_pak_name(), MAX_NAME_BYTES, pakset_text);
	pakset_label.set_text_pointer(pakset_text.get_str());
	pakset_label.set_color(pakset_ok ? gui_theme_t::gui_color_text : gui_theme_t::gui_color_text_strong);

	const uint32 month = gameinfo.get_current_month();
	date_text.clear();
	// The month is a running count from year 0: 23165 gives year 1930 and month index 5.
	date_text.append(translator::get_date((uint16)(month / 12), (uint16)(month % 12)));
	show_date();
	set_dirty();
}


// Replaces the figures with a message. Clearing info_valid makes draw leave out map and figures,
// while gameinfo itself keeps its last content; the next update_info brings everything back.
void server_frame_t::update_error(const char *text)
{
	info_text.clear();
	info_valid = false;
	date_text.clear();
	date_text.append(translator::translate(text));
	show_date();
	revision_text.clear();
	revision_label.set_text_pointer(revision_text.get_str());
	pakset_text.clear();
	pakset_label.set_text_pointer(pakset_text.get_str());
	join_button.enabled = false;
	find_mismatch_button.enabled = false;
	set_dirty();
}


// Must be called after each change of date_text, since the position depends on the width of the
// new text.
void server_frame_t::show_date()
{
	// Right aligned at the right frame.
	date_label.set_text_pointer(date_text.get_str());
	const sint16 right = (sint16)(get_windowsize().w - gui_theme_t::gui_frame_right);
	// In a window 320 wide with a right frame of 10, a text 60 wide starts at 250.
	date_label.set_pos(scr_coord((sint16)(right - date_label.get_size().w), info_top));
}


// Returns null on success, otherwise the error. The answer goes into a local first, so a failed
// query leaves gameinfo as it was.
const char *server_frame_t::query(const char *address)
{
	gameinfo_t answer;
	const char *error = network_gameinfo(address, &answer);
	if(error == nullptr) {
		gameinfo = answer;
	}
	return error;
}


void server_frame_t::select_server(sint32 index)
{
	// Disabled first, so that no early return below leaves joining enabled for the previous
	// choice; only update_info can enable it again.
	join_button.enabled = false;
	// Without a selection the window goes back to the figures of the running world.
	if(index < 0) {
		gameinfo = local_gameinfo();
		update_info();
		return;
	}
	server_scrollitem_t *item = static_cast<server_scrollitem_t *>(serverlist.get_element((uint32)index));
	if(item == nullptr) {
		return;
	}
	// A row listed as offline is reported at once, without a network request.
	if(!item->is_online()) {
		item->set_color(gui_theme_t::gui_color_text_strong);
		update_error("Cannot connect to offline server!");
		return;
	}
	if(query(item->get_dns()) != nullptr) {
		item->set_color(gui_theme_t::gui_color_text_strong);
		update_error("Server did not respond!");
		return;
	}
	// Restores the normal colour in case an earlier attempt had marked the row as failed.
	item->set_color(gui_theme_t::gui_color_text);
	update_info();
}


void server_frame_t::query_typed_server()
{
	if(newserver_name[0] == 0) {
		return;
	}
	join_button.enabled = false;
	cbuffer_t shown;
	clean_text(newserver_name, MAX_ADDRESS_BYTES, shown);
	dbg->message("server_frame_t::action_triggered", "newserver_name: %s", shown.get_str());
	// The selection has to go because get_join_name prefers a selected row; it would otherwise
	// join that server instead of the typed one.
	serverlist.set_selection(-1);
	if(query(newserver_name) == nullptr) {
		// Set before update_info, which needs it to enable joining now that no row is selected.
		custom_valid = true;
		update_info();
	}
	else {
		custom_valid = false;
		update_error("Server did not respond!");
	}
}


// Outside network mode the name is just stored. In network mode the server is told as well, but
// only if the name differs, so leaving the field unchanged sends nothing.
void server_frame_t::nickname_changed()
{
	const char *current = env_t::nickname.c_str() ? env_t::nickname.c_str() : "";
	if(!env_t::networkmode) {
		env_t::nickname = nick_name;
	}
	else if(strcmp(nick_name, current) != 0) {
		env_t::nickname = nick_name;
		network_send_server(new nwc_nick_t(nick_name));
	}
}


// A selected row wins over a typed address, and the typed address counts only after it has
// answered. An empty result means there is nothing to join, which both callers check.
std::string server_frame_t::get_join_name() const
{
	if(const gui_scrolled_list_t::scrollitem_t *selected = serverlist.get_selected_item()) {
		return std::string("net:") + static_cast<const server_scrollitem_t *>(selected)->get_dns();
	}
	if(custom_valid) {
		return std::string("net:") + newserver_name;
	}
	return std::string();
}


bool server_frame_t::action_triggered(gui_action_creator_t *source, value_t value)
{
	if(source == &serverlist) {
		select_server((sint32)value.i);
	}
	else if(source == &query_button || (source == &address_input && value.i == 1)) {
		query_typed_server();
	}
	else if(source == &show_mismatched || source == &show_offline) {
		button_t &box = source == &show_mismatched ? show_mismatched : show_offline;
		box.pressed = !box.pressed;
		serverlist.clear_elements();
		update_serverlist();
	}
	else if(source == &nick_input) {
		nickname_changed();
	}
	else if(source == &join_button) {
		// Takes the nickname as it stands in the field, even if the field has not reported the
		// edit yet.
		env_t::nickname = nick_name;
		// The name is copied before the window is closed; after destroy_win no member is used any
		// more, so loading does not depend on the window still existing.
		const std::string name = get_join_name();
		if(name.empty()) {
			dbg->warning("server_frame_t::action_triggered", "join pressed without valid selection or custom server entry");
			join_button.enabled = false;
			return true;
		}
		destroy_win(this);
		if(karte_t::world) {
			karte_t::world->load(name.c_str());
		}
	}
	else if(source == &find_mismatch_button) {
		// An open report is brought to the front instead of asking the server again.
		if(gui_frame_t *open = win_get_magic(wmagic_pakset_mismatch)) {
			top_win(open);
			return true;
		}
		const std::string name = get_join_name();
		if(name.empty()) {
			dbg->warning("server_frame_t::action_triggered", "find_mismatch pressed without valid selection or custom server entry");
			find_mismatch_button.enabled = false;
			return true;
		}
		std::string report;
		// The comparison wants the bare address, so the four characters of "net:" that
		// get_join_name puts in front are skipped.
		network_compare_pakset_with_server(name.c_str() + 4, report);
		// An empty report opens no window.
		if(!report.empty()) {
			help_frame_t *frame = new help_frame_t();
			frame->set_text(report.c_str());
			create_win(frame, wt_info, wmagic_pakset_mismatch);
		}
	}
	return true;
}


bool server_frame_t::infowin_event(const event_t *ev)
{
	return gui_frame_t::infowin_event(ev);
}


void server_frame_t::draw(scr_coord pos, scr_size size)
{
	// Follows the stored nickname on each draw, but not while the field has the focus, as that
	// would overwrite what the player is typing.
	if(get_focus() != &nick_input) {
		copy_cut(nick_name, sizeof(nick_name), env_t::nickname.c_str() ? env_t::nickname.c_str() : "", NICK_SIZE - 1);
	}
	gui_frame_t::draw(pos, size);

	const bool networked = env_t::networkmode;
	const sint16 x = (sint16)(pos.x + gui_theme_t::gui_frame_left);
	// Drawing here uses screen coordinates, so the title bar height must be added to positions
	// that were laid out below it.
	const sint16 top = (sint16)(pos.y + gui_theme_t::gui_titlebar_height);
	const sint16 inner = (sint16)(size.w - gui_theme_t::gui_frame_left - gui_theme_t::gui_frame_right);
	const sint16 line = large_font_total_height;
	const system_color_t dark = specialcolormap_all_day[229];
	const system_color_t light = specialcolormap_all_day[233];
	// A dark line with a light one directly below looks like a groove. `y` is a layout position
	// such as info_top, not a screen position.
	auto divider = [&](sint16 y) {
		display_fillbox_wh_clip_rgb(x, (sint16)(top + y), inner, 1, dark, false);
		display_fillbox_wh_clip_rgb(x, (sint16)(top + y + 1), inner, 1, light, false);
	};
	if(!networked) {
		divider(checkbox_bottom);
		divider(address_bottom);
	}
	// The layout leaves two gaps above the block, and one gap up puts the divider in their middle.
	const sint16 block = (sint16)(info_top - gui_theme_t::gui_vspace);
	divider(block);
	if(info_valid) {
		const sint16 px = x;
		const sint16 py = (sint16)(top + info_top + 1);
		const sint16 edge = gameinfo_t::MINIMAP_SIZE;
		// The box is two pixels larger than the map, one for the border on each side; map point
		// (0, 0) therefore lands at px + 1, py + 1.
		display_ddd_box_clip_rgb(px, py, (sint16)(edge + 2), (sint16)(edge + 2), dark, light);
		for(int my = 0; my < edge; my++) {
			for(int mx = 0; mx < edge; mx++) {
				display_fillbox_wh_clip_rgb((sint16)(px + 1 + mx), (sint16)(py + 1 + my), 1, 1,
					gameinfo.get_minimap(mx, my), false);
			}
		}
		mark_rect_dirty_wc(px, py, (sint16)(px + edge + 2), (sint16)(py + edge + 2));
		display_multiline_text_rgb((sint16)(px + edge + 2 + gui_theme_t::gui_hspace + 3), py, info_text.get_str(),
			gui_theme_t::gui_color_text);
	}
	// Uses the same INFO_LINES as the constructor, so the divider stays between the block and the
	// nickname field even when fewer lines are shown.
	divider((sint16)(info_top + INFO_LINES * line + gui_theme_t::gui_vspace));
	if(!networked) {
		divider((sint16)(buttons_top - gui_theme_t::gui_vspace));
	}
}

// The dialog tools: which window each opens, under which magic, and when.

#include "keltool_dialogs.h"

#include "kelworld.h"
#include "dataobj/environment.h"
#include "dataobj/scenario.h"
#include "dataobj/translator.h"
#include "ifc/window_services.h"
#include "obj/baum.h"
#include "player/kelplay.h"

namespace {

// The magic of the savegame chooser's counterpart that a load replaces.
constexpr ptrdiff_t SAVE_WINDOW_MAGIC = 13;

}


const char *dialog_tool_t::get_tooltip(const player_t *) const
{
	return translator::translate(tooltip_key);
}


// With company_magic set, each company gets a window of its own: company 3 asking for magic 109
// uses 112. Without a company the plain magic serves.
ptrdiff_t dialog_tool_t::get_magic(const player_t *player) const
{
	return company_magic && player ? magic + player->get_player_nr() : magic;
}


bool dialog_tool_t::is_window_open(const player_t *player) const
{
	return window_services().is_window_open(get_magic(player));
}


// The button follows the active company's window. Before a world exists the null company yields
// the plain magic.
bool dialog_tool_t::is_selected() const
{
	const karte_t *welt = karte_t::world;
	return is_window_open(welt ? welt->get_active_player() : nullptr);
}


bool dialog_tool_t::open_window(player_t *player)
{
	// The constructor merged DIALOGE_TOOL into the id; the mask takes it out again, leaving the
	// plain number of the dialog.
	return window_services().open_dialog_window((uint16)(get_id() & TOOL_NUMBER_MASK), player, get_magic(player), pos);
}


bool dialog_tool_t::init(player_t *player)
{
	open_window(player);
	return false;
}


bool dialog_tool_t::exit(player_t *player)
{
	window_services().close_window(get_magic(player));
	return false;
}


// On a client env_t::server is 0, so the tool is off there whatever server_too says; a server
// keeps it unless server_too is set.
bool dialog_offline_tool_t::deactivated() const
{
	return env_t::networkmode && (server_too || env_t::server == 0);
}


const char *dialog_offline_tool_t::get_tooltip(const player_t *player) const
{
	return deactivated() ? translator::translate("deactivated in online mode") : dialog_tool_t::get_tooltip(player);
}


bool dialog_offline_tool_t::init(player_t *player)
{
	if(!deactivated()) {
		open_window(player);
	}
	return false;
}


image_id dialog_lines_t::get_icon(player_t *player) const
{
	return player && player->is_public_service() ? NO_IMAGE : icon;
}


bool dialog_lines_t::init(player_t *player)
{
	const karte_t *welt = karte_t::world;
	if(player && !(welt && player == welt->get_public_player())) {
		open_window(player);
	}
	return false;
}


bool dialog_load_t::init(player_t *player)
{
	window_services_t &windows = window_services();
	if(env_t::server) {
		windows.close_window(SAVE_WINDOW_MAGIC);
		open_window(player);
		// The warning is placed by the window's magic, so it is shown only once that window is
		// known to be open.
		if(windows.is_window_open(get_magic(player))) {
			windows.show_warning_beside(get_magic(player), "Loading a new game will end the current server session!");
		}
	}
	else {
		// Closing comes first: in the other order the chooser just opened would be destroyed with
		// the rest.
		windows.destroy_all_windows();
		open_window(player);
	}
	return false;
}


bool dialog_scenario_t::init(player_t *player)
{
	window_services().close_window(SAVE_WINDOW_MAGIC);
	return dialog_load_t::init(player);
}


bool dialog_editor_tool_t::init(player_t *player)
{
	if(!is_window_open(player)) {
		open_window(player);
	}
	return false;
}


namespace {

// The tree types loaded: the registry's list ends with an entry for an
// unknown type.
uint32 tree_types()
{
	// Null entries are not counted, so the result can be smaller than the length of the list.
	uint32 n = 0;
	for(const tree_desc_t *desc : baum_t::tree_list) {
		if(desc) {
			n++;
		}
	}
	return n;
}

} // namespace


image_id dialog_edit_tree_t::get_icon(player_t *) const
{
	// One type is enough for the icon, while init asks for two before it opens the picker.
	return tree_types() == 0 ? NO_IMAGE : icon;
}


// A picker of a single type has nothing to choose.
bool dialog_edit_tree_t::init(player_t *player)
{
	if(tree_types() >= 2) {
		dialog_editor_tool_t::init(player);
	}
	return false;
}


bool dialog_enlarge_map_t::init(player_t *player)
{
	// The test guards the closing too: where the tool is deactivated, the windows already open
	// stay as they are.
	if(!deactivated()) {
		window_services().destroy_all_windows();
		open_window(player);
	}
	return false;
}


image_id dialog_scenario_info_t::get_icon(player_t *) const
{
	// Without a world or a scenario there is nothing to inform about, and the button stays empty.
	const karte_t *welt = karte_t::world;
	const scenario_t *scenario = welt ? welt->get_scenario() : nullptr;
	return scenario && scenario->is_scripted() ? icon : NO_IMAGE;
}

#ifndef KELTOOL_DIALOGS_H
#define KELTOOL_DIALOGS_H

// The tools that open windows. They never become a company's selected
// tool; those that change the game run only outside network games.

#include <cstddef>

#include "keltool.h"
#include "display/scr_coord.h"

// The dialog tools: each opens one window under the window's magic number
// when chosen and closes it on exit; its button shows pressed while the
// window is open. They act in init, which returns false: they never become
// a company's selected tool.
class dialog_tool_t : public tool_t
{
public:
	// company_magic: the company's number is added to the magic, so that
	// each company has a window of its own.
	dialog_tool_t(uint16 nr, const char *tooltip_key, ptrdiff_t magic, bool company_magic = false,
		scr_coord pos = scr_coord(-1, -1)) :
		tool_t((uint16)(nr | DIALOGE_TOOL)), tooltip_key(tooltip_key), magic(magic), company_magic(company_magic),
		pos(pos)
	{
	}

	bool is_init_network_save() const override { return true; }
	bool is_work_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override;
	// The window of the active company is open.
	bool is_selected() const override;
	bool init(player_t *player) override;
	bool exit(player_t *player) override;

	// The magic of the window this tool opens for a company.
	ptrdiff_t get_magic(const player_t *player) const;

protected:
	// Opens the window for the company; false when it did not open.
	bool open_window(player_t *player);
	bool is_window_open(const player_t *player) const;

private:
	const char *tooltip_key;
	ptrdiff_t magic;
	bool company_magic;
	scr_coord pos;
};


// A dialog tool that does nothing in network games (enlarge map), or on
// the clients of one (climates, settings): choosing it is sent as a
// command there, so it is not network-safe.
class dialog_offline_tool_t : public dialog_tool_t
{
public:
	dialog_offline_tool_t(uint16 nr, const char *tooltip_key, ptrdiff_t magic, bool server_too) :
		dialog_tool_t(nr, tooltip_key, magic), server_too(server_too)
	{
	}
	bool is_init_network_save() const override { return false; }
	bool is_work_network_save() const override { return false; }
	image_id get_icon(player_t *) const override { return deactivated() ? NO_IMAGE : icon; }
	const char *get_tooltip(const player_t *player) const override;
	bool init(player_t *player) override;

protected:
	bool deactivated() const;

private:
	// Deactivated on the server as well, not only on its clients.
	bool server_too;
};


class dialog_help_t : public dialog_tool_t
{
public:
	dialog_help_t() : dialog_tool_t(DIALOG_HELP, "Help", 28) {}
};


class dialog_options_t : public dialog_tool_t
{
public:
	dialog_options_t() : dialog_tool_t(DIALOG_OPTIONS, "Einstellungen aendern", 10, false, scr_coord(240, 120)) {}
};


class dialog_minimap_t : public dialog_tool_t
{
public:
	dialog_minimap_t() : dialog_tool_t(DIALOG_MINIMAP, "Reliefkarte", 6) {}
};


// The public service has no lines.
class dialog_lines_t : public dialog_tool_t
{
public:
	dialog_lines_t() : dialog_tool_t(DIALOG_LINEOVERVIEW, "Line Management", 109, true) {}
	image_id get_icon(player_t *player) const override;
	bool init(player_t *player) override;
};


class dialog_messages_t : public dialog_tool_t
{
public:
	dialog_messages_t() : dialog_tool_t(DIALOG_MESSAGES, "Mailbox", 177) {}
};


class dialog_finances_t : public dialog_tool_t
{
public:
	dialog_finances_t() : dialog_tool_t(DIALOG_FINANCES, "Finanzen", 29, true) {}
};


class dialog_players_t : public dialog_tool_t
{
public:
	dialog_players_t() : dialog_tool_t(DIALOG_PLAYERS, "Spielerliste", 9, false, scr_coord(272, 160)) {}
};


class dialog_displayoptions_t : public dialog_tool_t
{
public:
	dialog_displayoptions_t() : dialog_tool_t(DIALOG_DISPLAYOPTIONS, "Helligk.", 8) {}
};


class dialog_sound_t : public dialog_tool_t
{
public:
	dialog_sound_t() : dialog_tool_t(DIALOG_SOUND, "Sound", 11) {}
};


class dialog_language_t : public dialog_tool_t
{
public:
	dialog_language_t() : dialog_tool_t(DIALOG_LANGUAGE, "Sprache", 2) {}
};


class dialog_playercolor_t : public dialog_tool_t
{
public:
	dialog_playercolor_t() : dialog_tool_t(DIALOG_PLAYERCOLOR, "Farbe", 7) {}
};


class dialog_jump_t : public dialog_tool_t
{
public:
	dialog_jump_t() : dialog_tool_t(DIALOG_JUMP, "Jump to", 173) {}
};


// Opens the savegame chooser. A server warns that loading ends the
// session; otherwise every other window closes first.
class dialog_load_t : public dialog_tool_t
{
public:
	dialog_load_t() : dialog_tool_t(DIALOG_LOAD, "Laden", 12) {}
	bool is_work_network_save() const override { return false; }
	bool init(player_t *player) override;

protected:
	dialog_load_t(uint16 nr, const char *tooltip_key) : dialog_tool_t(nr, tooltip_key, 12) {}
};


class dialog_save_t : public dialog_tool_t
{
public:
	dialog_save_t() : dialog_tool_t(DIALOG_SAVE, "Speichern", 13) {}
	bool is_work_network_save() const override { return false; }
};


class dialog_list_halt_t : public dialog_tool_t
{
public:
	dialog_list_halt_t() : dialog_tool_t(DIALOG_LIST_HALT, "hl_title", 24) {}
};


class dialog_list_convoi_t : public dialog_tool_t
{
public:
	dialog_list_convoi_t() : dialog_tool_t(DIALOG_LIST_CONVOI, "cl_title", 45, true) {}
};


class dialog_list_town_t : public dialog_tool_t
{
public:
	dialog_list_town_t() : dialog_tool_t(DIALOG_LIST_TOWN, "tl_title", 27) {}
};


class dialog_list_goods_t : public dialog_tool_t
{
public:
	dialog_list_goods_t() : dialog_tool_t(DIALOG_LIST_GOODS, "gl_title", 176) {}
};


class dialog_list_factory_t : public dialog_tool_t
{
public:
	dialog_list_factory_t() : dialog_tool_t(DIALOG_LIST_FACTORY, "fl_title", 175) {}
};


class dialog_list_curiosity_t : public dialog_tool_t
{
public:
	dialog_list_curiosity_t() : dialog_tool_t(DIALOG_LIST_CURIOSITY, "curlist_title", 174) {}
};


// The map editors' pickers: choosing one again while it is open changes
// nothing.
class dialog_editor_tool_t : public dialog_tool_t
{
public:
	dialog_editor_tool_t(uint16 nr, const char *tooltip_key, ptrdiff_t magic) : dialog_tool_t(nr, tooltip_key, magic) {}
	bool init(player_t *player) override;
};


class dialog_edit_factory_t : public dialog_editor_tool_t
{
public:
	dialog_edit_factory_t() : dialog_editor_tool_t(DIALOG_EDIT_FACTORY, "factorybuilder", 181) {}
};


class dialog_edit_attraction_t : public dialog_editor_tool_t
{
public:
	dialog_edit_attraction_t() : dialog_editor_tool_t(DIALOG_EDIT_ATTRACTION, "curiosity builder", 182) {}
};


class dialog_edit_house_t : public dialog_editor_tool_t
{
public:
	dialog_edit_house_t() : dialog_editor_tool_t(DIALOG_EDIT_HOUSE, "citybuilding builder", 183) {}
};


// Only with at least one tree type loaded.
class dialog_edit_tree_t : public dialog_editor_tool_t
{
public:
	dialog_edit_tree_t() : dialog_editor_tool_t(DIALOG_EDIT_TREE, "baum builder", 184) {}
	image_id get_icon(player_t *player) const override;
	bool init(player_t *player) override;
};


// Closes every window before it opens its own.
class dialog_enlarge_map_t : public dialog_offline_tool_t
{
public:
	dialog_enlarge_map_t() : dialog_offline_tool_t(DIALOG_ENLARGE_MAP, "enlarge map", 185, true) {}
	bool init(player_t *player) override;
};


class dialog_list_label_t : public dialog_tool_t
{
public:
	dialog_list_label_t() : dialog_tool_t(DIALOG_LIST_LABEL, "labellist_title", 186) {}
};


class dialog_climates_t : public dialog_offline_tool_t
{
public:
	dialog_climates_t() : dialog_offline_tool_t(DIALOG_CLIMATES, "Climate Control", 5, false) {}
};


class dialog_settings_t : public dialog_offline_tool_t
{
public:
	dialog_settings_t() : dialog_offline_tool_t(DIALOG_SETTINGS, "Setting", 1, false) {}
};


class dialog_gameinfo_t : public dialog_tool_t
{
public:
	dialog_gameinfo_t() : dialog_tool_t(DIALOG_GAMEINFO, "Game info", 188) {}
};


class dialog_themes_t : public dialog_tool_t
{
public:
	dialog_themes_t() : dialog_tool_t(DIALOG_THEMES, "Select a theme for display", 3) {}
};


// The scenario chooser: it takes the place of the savegame chooser (and
// its magic) and closes the save window first.
class dialog_scenario_t : public dialog_load_t
{
public:
	dialog_scenario_t() : dialog_load_t(DIALOG_SCENARIO, "Load scenario") {}
	bool init(player_t *player) override;
};


// Only while a scripted scenario runs.
class dialog_scenario_info_t : public dialog_tool_t
{
public:
	dialog_scenario_info_t() : dialog_tool_t(DIALOG_SCENARIO_INFO, "Scenario", 180) {}
	bool is_work_network_save() const override { return false; }
	image_id get_icon(player_t *player) const override;
};

#endif

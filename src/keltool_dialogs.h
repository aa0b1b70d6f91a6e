#ifndef KELTOOL_DIALOGS_H
#define KELTOOL_DIALOGS_H

#include "keltool.h"

// The dialog tools: each opens (and closes) one window.
// They act in init, which returns false: they never become a company's
// selected tool.

class dialog_help_t : public tool_t
{
public:
	dialog_help_t() : tool_t(DIALOG_HELP | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_options_t : public tool_t
{
public:
	dialog_options_t() : tool_t(DIALOG_OPTIONS | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_minimap_t : public tool_t
{
public:
	dialog_minimap_t() : tool_t(DIALOG_MINIMAP | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_lines_t : public tool_t
{
public:
	dialog_lines_t() : tool_t(DIALOG_LINEOVERVIEW | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_messages_t : public tool_t
{
public:
	dialog_messages_t() : tool_t(DIALOG_MESSAGES | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_finances_t : public tool_t
{
public:
	dialog_finances_t() : tool_t(DIALOG_FINANCES | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_players_t : public tool_t
{
public:
	dialog_players_t() : tool_t(DIALOG_PLAYERS | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_displayoptions_t : public tool_t
{
public:
	dialog_displayoptions_t() : tool_t(DIALOG_DISPLAYOPTIONS | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_sound_t : public tool_t
{
public:
	dialog_sound_t() : tool_t(DIALOG_SOUND | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_language_t : public tool_t
{
public:
	dialog_language_t() : tool_t(DIALOG_LANGUAGE | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_playercolor_t : public tool_t
{
public:
	dialog_playercolor_t() : tool_t(DIALOG_PLAYERCOLOR | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_jump_t : public tool_t
{
public:
	dialog_jump_t() : tool_t(DIALOG_JUMP | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_load_t : public tool_t
{
public:
	dialog_load_t() : tool_t(DIALOG_LOAD | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_save_t : public tool_t
{
public:
	dialog_save_t() : tool_t(DIALOG_SAVE | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_list_halt_t : public tool_t
{
public:
	dialog_list_halt_t() : tool_t(DIALOG_LIST_HALT | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_list_convoi_t : public tool_t
{
public:
	dialog_list_convoi_t() : tool_t(DIALOG_LIST_CONVOI | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_list_town_t : public tool_t
{
public:
	dialog_list_town_t() : tool_t(DIALOG_LIST_TOWN | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_list_goods_t : public tool_t
{
public:
	dialog_list_goods_t() : tool_t(DIALOG_LIST_GOODS | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_list_factory_t : public tool_t
{
public:
	dialog_list_factory_t() : tool_t(DIALOG_LIST_FACTORY | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_list_curiosity_t : public tool_t
{
public:
	dialog_list_curiosity_t() : tool_t(DIALOG_LIST_CURIOSITY | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_edit_factory_t : public tool_t
{
public:
	dialog_edit_factory_t() : tool_t(DIALOG_EDIT_FACTORY | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_edit_attraction_t : public tool_t
{
public:
	dialog_edit_attraction_t() : tool_t(DIALOG_EDIT_ATTRACTION | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_edit_house_t : public tool_t
{
public:
	dialog_edit_house_t() : tool_t(DIALOG_EDIT_HOUSE | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_edit_tree_t : public tool_t
{
public:
	dialog_edit_tree_t() : tool_t(DIALOG_EDIT_TREE | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_enlarge_map_t : public tool_t
{
public:
	dialog_enlarge_map_t() : tool_t(DIALOG_ENLARGE_MAP | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_list_label_t : public tool_t
{
public:
	dialog_list_label_t() : tool_t(DIALOG_LIST_LABEL | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_climates_t : public tool_t
{
public:
	dialog_climates_t() : tool_t(DIALOG_CLIMATES | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_settings_t : public tool_t
{
public:
	dialog_settings_t() : tool_t(DIALOG_SETTINGS | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_gameinfo_t : public tool_t
{
public:
	dialog_gameinfo_t() : tool_t(DIALOG_GAMEINFO | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_themes_t : public tool_t
{
public:
	dialog_themes_t() : tool_t(DIALOG_THEMES | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_scenario_t : public tool_t
{
public:
	dialog_scenario_t() : tool_t(DIALOG_SCENARIO | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};


class dialog_scenario_info_t : public tool_t
{
public:
	dialog_scenario_info_t() : tool_t(DIALOG_SCENARIO_INFO | DIALOGE_TOOL) {}
	bool init(player_t *) override { return false; }
};

#endif

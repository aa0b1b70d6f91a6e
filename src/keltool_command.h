#ifndef KELTOOL_COMMAND_H
#define KELTOOL_COMMAND_H

// The command tools: windows and scripts act through their parameter texts
// (convoys, lines, depots, companies, signs, cities, names, messages).
// They act in init, which returns false: they never become a company's
// selected tool.

#include "keltool.h"

// "letter,convoy[,extra]": a command for a convoy. The company must be
// allowed to act for the convoy's owner, on every machine.
class tool_change_convoi_t : public tool_t
{
public:
	tool_change_convoi_t() : tool_t(TOOL_CHANGE_CONVOI | SIMPLE_TOOL) {}
	bool init(player_t *player) override;
};


// "letter,line[,data]": a command for a line, or for all the company's
// lines ("t" thins them out, "u" unites convoys without line). The company
// must be allowed to act for the line's owner, on every machine.
class tool_change_line_t : public tool_t
{
public:
	tool_change_line_t() : tool_t(TOOL_CHANGE_LINE | SIMPLE_TOOL) {}
	bool init(player_t *player) override;
};


// "letter,x,y,z,convoy[,extra]": a command for the depot at x, y, z. The
// company must be allowed to act for the depot's owner, on every machine.
class tool_change_depot_t : public tool_t
{
public:
	tool_change_depot_t() : tool_t(TOOL_CHANGE_DEPOT | SIMPLE_TOOL) {}
	bool init(player_t *player) override;
};


// "letter,company[,values]": grants money (public service only), switches a
// computer company on or off, or sets the acting company's colours.
class tool_change_player_t : public tool_t
{
public:
	tool_change_player_t() : tool_t(TOOL_CHANGE_PLAYER | SIMPLE_TOOL) {}
	bool init(player_t *player) override;
};


// "x,y,z,index,value": a phase length, the offset or the open directions of
// a traffic light, or a byte of a private-way sign's company mask.
class tool_change_traffic_light_t : public tool_t
{
public:
	tool_change_traffic_light_t() : tool_t(TOOL_CHANGE_TRAFFIC_LIGHT | SIMPLE_TOOL) {}
	bool init(player_t *player) override;
};


// "x,y,z,value": the lanes a one-way sign before a junction leads to.
class tool_change_roadsign_t : public tool_t
{
public:
	tool_change_roadsign_t() : tool_t(TOOL_CHANGE_ROADSIGN | SIMPLE_TOOL) {}
	bool init(player_t *player) override;
};


// "gx,y,flag": the public service lets a city grow or stops it.
class tool_change_city_t : public tool_t
{
public:
	tool_change_city_t() : tool_t(TOOL_CHANGE_CITY | SIMPLE_TOOL) {}
	bool init(player_t *player) override;
};


// "letter id,name" or "letter x,y,z,name": renames a convoy, stop, line,
// company, city, factory or label, each only by who may act for it.
class tool_rename_t : public tool_t
{
public:
	tool_rename_t() : tool_t(TOOL_RENAME | SIMPLE_TOOL) {}
	bool init(player_t *player) override;
	// One line: what to rename, then the new name of at most MAX_NAME_BYTES.
	bool is_default_param_valid() const override;
};


// "type,text": a news message of a kind 0..10, with 0x8000 for this machine
// only.
class tool_add_message_t : public tool_t
{
public:
	tool_add_message_t() : tool_t(TOOL_ADD_MESSAGE | SIMPLE_TOOL) {}
	bool init(player_t *player) override;
};

#endif

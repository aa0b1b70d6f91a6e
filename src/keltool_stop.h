#ifndef KELTOOL_STOP_H
#define KELTOOL_STOP_H

#include "keltool.h"
#include "kelhalt.h"
#include "dataobj/translator.h"

// Adds a stop to the schedule that the schedule window edits.
class tool_schedule_add_t : public tool_t
{
public:
	tool_schedule_add_t() : tool_t(TOOL_SCHEDULE_ADD | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
};


// Inserts a stop into the schedule that the schedule window edits.
class tool_schedule_ins_t : public tool_t
{
public:
	tool_schedule_ins_t() : tool_t(TOOL_SCHEDULE_INS | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
};


// Moves a stop's platform from one tile to another.
class tool_stop_mover_t : public two_click_tool_t
{
public:
	tool_stop_mover_t() : two_click_tool_t(TOOL_STOP_MOVER | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("replace stop"); }

protected:
	void mark_tiles(player_t *, const koord3d &, const koord3d &) override {}
	const char *do_work(player_t *, const koord3d &, const koord3d &) override { return ""; }
	uint8 is_valid_pos(player_t *, const koord3d &, const char *&, const koord3d &) override { return 0; }

	// The way types of the start tile; invalid where there is none.
	waytype_t start_waytypes[2] = { invalid_wt, invalid_wt };
	// The stop at the start tile usable by the acting company.
	halthandle_t start_halt;
};


// Hands a way or a stop to the public service.
class tool_make_stop_public_t : public tool_t
{
public:
	tool_make_stop_public_t() : tool_t(TOOL_MAKE_STOP_PUBLIC | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
};

#endif

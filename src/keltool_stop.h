#ifndef KELTOOL_STOP_H
#define KELTOOL_STOP_H

// The schedule tools and the stop mover. The schedule tools act on this
// machine only and never read a schedule from their parameter text.

#include "keltool.h"
#include "kelhalt.h"
#include "dataobj/translator.h"

class schedule_t;

// The shared body of the schedule tools: the tile at pos becomes an entry
// of the schedule, at the end (append) or before the current entry. Null
// on success and for positions without ground, else the refusal.
const char *tool_schedule_insert_aux(karte_t *world, player_t *player, koord3d pos, schedule_t *schedule, bool append);


// The tools with which a schedule window adds the clicked tiles to the
// schedule it edits. The window names the schedule with set_schedule; the
// parameter text plays no part, so no menu entry can make the tool read a
// text as a schedule. Each click acts on this machine only.
class tool_schedule_edit_t : public tool_t
{
public:
	bool is_init_network_save() const override { return true; }
	bool is_work_network_save() const override { return true; }
	const char *work(player_t *player, koord3d pos) override;

	schedule_t *get_schedule() const { return schedule; }
	// Null: the tool adds nothing.
	void set_schedule(schedule_t *s) { schedule = s; }

protected:
	tool_schedule_edit_t(uint16 id, bool append) : tool_t(id), append(append) {}

private:
	schedule_t *schedule = nullptr;
	const bool append;
};


// Appends the clicked tile to the schedule that the schedule window edits.
class tool_schedule_add_t : public tool_schedule_edit_t
{
public:
	tool_schedule_add_t() : tool_schedule_edit_t(TOOL_SCHEDULE_ADD | GENERAL_TOOL, true) {}
};


// Inserts the clicked tile before the current entry of that schedule.
class tool_schedule_ins_t : public tool_schedule_edit_t
{
public:
	tool_schedule_ins_t() : tool_schedule_edit_t(TOOL_SCHEDULE_INS | GENERAL_TOOL, false) {}
};


// Replaces a stop (or a waypoint) by another tile in every schedule of the
// company's lines and of its convoys without line: first click the old
// stop, then the new tile.
class tool_stop_mover_t : public two_click_tool_t
{
public:
	tool_stop_mover_t() : two_click_tool_t(TOOL_STOP_MOVER | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override { return translator::translate("replace stop"); }

protected:
	void mark_tiles(player_t *, const koord3d &, const koord3d &) override {}
	const char *do_work(player_t *player, const koord3d &start, const koord3d &end) override;
	uint8 is_valid_pos(player_t *player, const koord3d &pos, const char *&error, const koord3d &start) override;
	image_id get_marker_image() override { return cursor; }

	// Fills start_waytypes and start_halt from the start position.
	void read_start_position(player_t *player, const koord3d &pos);

	// The way types of the start tile; invalid where there is none.
	waytype_t start_waytypes[2] = { invalid_wt, invalid_wt };
	// The stop at the start tile usable by the acting company.
	halthandle_t start_halt;
};


// Hands a stop, a way or a way object to the public service for several
// months of its maintenance; with shift or ctrl the company takes a public
// stop over instead.
class tool_make_stop_public_t : public tool_t
{
public:
	tool_make_stop_public_t() : tool_t(TOOL_MAKE_STOP_PUBLIC | GENERAL_TOOL) {}
	bool is_init_network_save() const override { return true; }
	const char *get_tooltip(const player_t *) const override;
	bool init(player_t *player) override;
	bool exit(player_t *player) override { return init(player); }
	const char *work(player_t *player, koord3d pos) override;
	const char *move(player_t *player, uint16 buttons, koord3d pos) override;
	bool move_has_effects() const override { return true; }
};

#endif

#ifndef KELLINEMGMT_H
#define KELLINEMGMT_H

// The list of a company's lines, which owns them; it stays sorted for
// display.

#include "keltypes.h"
#include "kelline.h"
#include "tpl/vector_tpl.h"

class loadsave_t;
class player_t;
class schedule_t;

// The list of a company's lines. It owns them: deleting the list deletes
// the lines. Kept sorted for display by compare_lines.
class kellinemgmt_t
{
public:
	kellinemgmt_t() {}
	~kellinemgmt_t();

	kellinemgmt_t(const kellinemgmt_t &) = delete;
	kellinemgmt_t &operator=(const kellinemgmt_t &) = delete;

	// Appends a line (no sorting, no test for duplicates).
	void add_line(linehandle_t line);
	// Takes a bound line off the list and deletes it.
	void delete_line(linehandle_t line);
	// After the line's schedule changed: its convoys take the new schedule
	// (those in a depot at once, the others at their next step).
	void update_line(linehandle_t line);

	// A new line of a type 1 to 8, entered in sorted order; the variant with
	// a schedule copies it into the line.
	linehandle_t create_line(int type, player_t *owner);
	linehandle_t create_line(int type, player_t *owner, schedule_t *schedule);

	// The lines of a type in list order (type 0: every line).
	void get_lines(int type, vector_tpl<linehandle_t> *lines) const;
	const vector_tpl<linehandle_t> &get_line_list() const { return all_managed_lines; }
	uint32 get_count() const { return all_managed_lines.get_count(); }

	// Bracketed numbers first, by value; then names bytewise; then ids.
	static bool compare_lines(linehandle_t a, linehandle_t b);
	void sort_lines();

	void finish_rd();
	void rotate90(sint16 y_size);
	void new_month();

	// Opens (or brings to the top) the company's line window on a line.
	void show_lineinfo(player_t *owner, linehandle_t line);

	// The line that a savegame held without a handle number, with the
	// handle it received while loading; unbound when there was none.
	linehandle_t get_line_loaded_without_id() const { return line_loaded_without_id; }

	// The record "kellinemgmt_t".
	void rdwr(loadsave_t *file, player_t *owner);

private:
	vector_tpl<linehandle_t> all_managed_lines;
	linehandle_t line_loaded_without_id;
};

#endif

#ifndef GUI_LINE_ITEM_H
#define GUI_LINE_ITEM_H

// One line in a list or drop-down: always the line's current name in the
// line's status colour. It drops out of its list once the line is deleted,
// sorts lines by the number their names start with, and renames its line
// through the rename tool when the user edits the entry.

#include "../kelline.h"
#include "components/gui_scrolled_list.h"

class cbuffer_t;

class line_scrollitem_t : public gui_scrolled_list_t::const_text_scrollitem_t
{
public:
	// The orders of compare; only 0 (by name) exists.
	enum sort_modes_t { SORT_BY_NAME = 0 };
	static uint8 sort_mode;

	explicit line_scrollitem_t(linehandle_t line) : const_text_scrollitem_t(nullptr, 155), line(line) {}

	// The line's name; empty once the line is gone.
	const char *get_text() const override;
	bool is_valid() const override { return line.is_bound(); }
	bool is_editable() const override { return true; }
	bool sort(vector_tpl<scrollitem_t *> &items, uint32 offset, void *param) const override;

	system_color_t get_color() const override;
	// The colour follows the line and cannot be set.
	void set_color(system_color_t) override;
	// Renames the line ("l%u,%s" through the rename tool, for the line's
	// owner); nothing for an empty text or the line's current name.
	void set_text(const char *text) override;
	// The rename tool's parameter for renaming the line to `text`; false,
	// and nothing to send, for no text, the current name or a deleted line.
	bool get_rename_command(const char *text, cbuffer_t &command) const;

	linehandle_t get_line() const { return line; }

	// True when a sorts before b: by the number the name starts with
	// (after a leading "(" too; 0 without one), then byte-wise.
	static bool compare(const scrollitem_t *a, const scrollitem_t *b);

private:
	linehandle_t line;
};

#endif

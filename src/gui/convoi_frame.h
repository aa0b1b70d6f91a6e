#ifndef GUI_CONVOI_FRAME_H
#define GUI_CONVOI_FRAME_H

// The convoy lists of the windows.

#include "../kelconvoi.h"
#include "components/gui_scrolled_list.h"

// One convoy in a list or selector: its name in its status colour, as long
// as the convoy exists; editing the entry renames the convoy.
class convoy_scrollitem_t : public gui_scrolled_list_t::const_text_scrollitem_t
{
public:
	explicit convoy_scrollitem_t(convoihandle_t cnv) : const_text_scrollitem_t(nullptr, 0), cnv(cnv) {}

	const char *get_text() const override;
	bool is_valid() const override { return cnv.is_bound(); }
	bool is_editable() const override { return true; }
	system_color_t get_color() const override;
	// The colour follows the convoy and cannot be set.
	void set_color(system_color_t) override;
	// Renames the convoy ("c%u,%s" through the rename tool, for its owner);
	// nothing for an empty text or the current name.
	void set_text(const char *text) override;

	convoihandle_t get_convoy() const { return cnv; }

private:
	convoihandle_t cnv;
};

#endif

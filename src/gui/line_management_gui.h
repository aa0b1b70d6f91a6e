#ifndef GUI_LINE_MANAGEMENT_GUI_H
#define GUI_LINE_MANAGEMENT_GUI_H

// The schedule editor working on a line rather than on a convoy. The line's
// schedule is copied when the window opens; the edited result leaves as
// one line command when the window closes, and every convoy of the line
// takes it over. The window closes itself once its line is gone.

#include "../kelline.h"
#include "schedule_gui.h"

class loadsave_t;
class player_t;
class schedule_t;

class line_management_gui_t : public schedule_gui_t
{
public:
	// The window closes when its line or its company goes.
	bool shows(const void *thing) const override;
	void forget_shown() override;

	line_management_gui_t(linehandle_t line, player_t *player);
	// The placeholder a savegame record is read into; it opens the real
	// window (when the line is unchanged) and closes itself.
	line_management_gui_t();
	~line_management_gui_t() override;

	uint32 get_rdwr_id() override;
	void rdwr(loadsave_t *file) override;
	bool infowin_event(const event_t *ev) override;

	linehandle_t get_line() const { return line; }

private:
	// The line's schedule as it was when the window opened; owned here.
	schedule_t *source_copy;
	player_t *editor;
	linehandle_t line;
};

#endif

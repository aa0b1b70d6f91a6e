// The schedule editor of a line. The edited copy leaves as one line command
// when the window closes.

#include "line_management_gui.h"

#include <cstdio>

#include "../dataobj/loadsave.h"
#include "../dataobj/schedule.h"
#include "../kelconvoi.h"
#include "../kelevent.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "../player/kelplay.h"
#include "../utils/cbuffer.h"
#include "../utils/log.h"
#include "components/reliefkarte.h"
#include "kelwin.h"

namespace {

// The copy the window edits from; null without a line or schedule.
schedule_t *copy_of_schedule(linehandle_t line)
{
	// The copy belongs to the caller. An unbound handle is tested first, so the line is not
	// dereferenced once it is gone.
	return line.is_bound() && line->get_schedule() ? line->get_schedule()->copy() : nullptr;
}

}


line_management_gui_t::line_management_gui_t(linehandle_t line_, player_t *player) :
	schedule_gui_t(copy_of_schedule(line_), player, convoihandle_t()),
	source_copy(nullptr),
	editor(player),
	line(line_)
{
	// the base copied this once more; the first copy stays ours
	source_copy = get_source_schedule();
	// The count is checked first because get_convoy(0) needs at least one convoy. Without a map
	// object the window opens all the same.
	if(line.is_bound() && line->count_convoys() > 0) {
		if(reliefkarte_t *karte = reliefkarte_t::get_karte()) {
			karte->set_current_cnv(line->get_convoy(0));
		}
	}
}


// The null editor marks this object as a placeholder: infowin_event returns at its first test, so
// no line command can leave from here.
line_management_gui_t::line_management_gui_t() :
	schedule_gui_t(),
	source_copy(nullptr),
	editor(nullptr)
{
}


line_management_gui_t::~line_management_gui_t()
{
	delete source_copy;
	source_copy = nullptr;
	// The base destructor runs after this body, so the base has to let go of the source schedule
	// that was just freed.
	forget_source_schedule();
}


uint32 line_management_gui_t::get_rdwr_id()
{
	return wmagic_line_schedule;
}


bool line_management_gui_t::infowin_event(const event_t *ev)
{
	if(editor == nullptr) {
		return false;
	}
	// Once the line is gone there is nothing to send the schedule to, so the window goes before
	// the base or the close branch sees the event.
	if(!line.is_bound()) {
		destroy_win(this);
		return false;
	}
	if(schedule_gui_t::infowin_event(ev)) {
		return true;
	}
	if(ev->ev_class == EV_WINDOW && ev->ev_code == WIN_CLOSE && karte_t::world) {
		char head[32];
		std::snprintf(head, sizeof(head), "g,%i,", (int)line.get_id());
		cbuffer_t text;
		text.append(head);
		if(schedule_t *edited = get_edited_schedule()) {
			edited->sprintf_schedule(text);
		}
		tool_t *tool = create_tool(TOOL_CHANGE_LINE | SIMPLE_TOOL);
		// The parameter points into text, which therefore has to outlive both set_tool and the
		// tool. The command runs for the line's owner, not for the stored editor.
		tool->default_param = text.get_str();
		karte_t::world->set_tool(tool, line->get_owner());
		delete tool;
	}
	return false;
}


// The record holds window size, company number, line handle, source schedule and edited schedule.
// Saving and loading must keep this same order.
void line_management_gui_t::rdwr(loadsave_t *file)
{
	scr_size size = get_windowsize();
	gui_frame_t::rdwr_koord_record(file, size.w, size.h);

	uint8 player_nr = line.is_bound() && line->get_owner() ? line->get_owner()->get_player_nr() : 0;
	file->rdwr_byte(player_nr);
	kelline_t::rdwr_linehandle_t(file, line);

	if(file->is_saving()) {
		// The empty schedule stands in for a missing one, so that a record holds two schedules in
		// every case and loading can read both without asking.
		truck_schedule_t empty;
		(source_copy ? source_copy : &empty)->rdwr(file);
		schedule_t *edited = get_edited_schedule();
		(edited ? edited : &empty)->rdwr(file);
		return;
	}

	truck_schedule_t saved_source, saved_edit;
	saved_source.rdwr(file);
	saved_edit.rdwr(file);
	// The mask keeps the number within 0 to 15; a stored 18, for example, becomes 2.
	player_t *player = karte_t::world ? karte_t::world->get_player((uint8)(player_nr & 0x0F)) : nullptr;
	if(player == nullptr) {
		// a company that is no longer there cannot edit anything
		dbg->warning("line_management_gui_t::rdwr", "No company %i for the schedule window of line id %i",
			(int)(player_nr & 0x0F), (int)line.get_id());
	}
	else if(line.is_bound() && line->get_schedule() && line->get_schedule()->matches(karte_t::world, &saved_source)) {
		// The new window copies the line's present schedule, which has just been found to match
		// the saved source. The saved edit then goes over the window's edited copy, so unsent
		// changes survive and leave when that window closes.
		line_management_gui_t *w = new line_management_gui_t(line, player);
		const scr_coord at = win_get_pos(this);
		create_win(at.x, at.y, w, wt_info, (ptrdiff_t)line.get_rep());
		w->set_windowsize(size);
		if(schedule_t *edited = w->get_edited_schedule()) {
			edited->copy_from(&saved_edit);
		}
	}
	else {
		dbg->error("line_management_gui_t::rdwr", "Could not restore schedule window for line id %i", (int)line.get_id());
	}
	line = linehandle_t();
	// The placeholder goes whether or not a real window was opened.
	destroy_win(this);
}


bool line_management_gui_t::shows(const void *thing) const
{
	// Null is refused first, because a placeholder's editor is null and would otherwise match it.
	return thing != nullptr && ((line.is_bound() && thing == line.get_rep()) || thing == editor ||
	                            schedule_gui_t::shows(thing));
}


// With editor null, infowin_event ignores later events, so a window closed after this sends no
// line command.
void line_management_gui_t::forget_shown()
{
	schedule_gui_t::forget_shown();
	line = linehandle_t();
	editor = nullptr;
}

#ifndef GUI_COMPONENTS_GUI_CONVOIINFO_H
#define GUI_COMPONENTS_GUI_CONVOIINFO_H

// One row of a convoy list: the name in the convoy's status colour, this
// year's profit, its line or that it stands in its depot, the pictures of
// its vehicles and a bar of its loading level and limit. A left click
// opens the convoy's window, a right click moves the main view to it.

#include "../../kelconvoi.h"
#include "gui_component.h"
#include "gui_speedbar.h"

class gui_convoiinfo_t : public gui_component_t
{
public:
	// The row keeps only the handle: it outlives the convoy, and then draws
	// nothing and ignores clicks.
	explicit gui_convoiinfo_t(convoihandle_t cnv);

	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord offset) override;

	convoihandle_t get_convoy() const { return cnv; }

private:
	convoihandle_t cnv;
	// Not in any container: drawn by the row beside its text.
	gui_speedbar_t filled_bar;
	// What the bar reads at each drawing; copied from the convoy there, so
	// that the bar never points into a convoy that is gone.
	sint32 loading_level;
	sint32 loading_limit;
};

#endif

#ifndef GUI_CURIOSITYLIST_FRAME_H
#define GUI_CURIOSITYLIST_FRAME_H

// The list of the world's attractions: how stops serve each, its name and
// its passenger level.

#include <string>

#include "../tpl/vector_tpl.h"
#include "components/gui_scrollpane.h"
#include "world_list_frame.h"

class gebaeude_t;

namespace curiositylist {
enum sort_mode_t { by_name = 0, by_paxlevel = 1, SORT_MODES = 2 };
}

// All rows of the attraction list, drawn in one component.
class curiositylist_stats_t : public world_list_component_t
{
public:
	curiositylist_stats_t(curiositylist::sort_mode_t mode, bool reverse);

	// Rebuilds the rows under the order; equal rows keep the world's order.
	void get_unique_attractions(curiositylist::sort_mode_t mode, bool reverse);
	void recalc_size();

	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord offset) override;

	const vector_tpl<gebaeude_t *> &get_rows() const { return attractions; }
	// What a row shows beside its indicator: the attraction's shortened
	// name and its passenger level.
	std::string row_text(uint32 row) const;

	// The shortened name a row shows: no leading blanks, runs of blanks as
	// one, at most ten blanks and 254 characters, up to the first control
	// character.
	static std::string short_name(const char *name);
	// The palette colour of how the stops covering the building serve it.
	static uint8 service_colour(const gebaeude_t *gb);

private:
	// Rebuilds with the stored order when the world's attractions changed.
	void update_rows();

	vector_tpl<gebaeude_t *> attractions;
	world_list_rows::world_list_snapshot_t shown;
	curiositylist::sort_mode_t sortby;
	bool sortreverse;
};


class curiositylist_frame_t : public world_list_frame_t
{
public:
	static int sortby;
	static bool sortreverse;
	static const char *const sort_text[curiositylist::SORT_MODES];

	curiositylist_frame_t();
	~curiositylist_frame_t() override {}

	const char *get_help_filename() const override { return "curiositylist_filter.txt"; }

	// Sets the button texts and rebuilds the rows from the statics.
	void display_list();

	curiositylist_stats_t &get_stats() { return stats; }
	gui_scrollpane_t &get_scrollpane() { return scrolly; }

private:
	void sort_changed() override { display_list(); }

	curiositylist_stats_t stats;
	gui_scrollpane_t scrolly;
};

#endif

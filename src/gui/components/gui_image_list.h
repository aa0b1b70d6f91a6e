#ifndef GUI_COMPONENTS_GUI_IMAGE_LIST_H
#define GUI_COMPONENTS_GUI_IMAGE_LIST_H

// A grid of small images, each with an optional count and two optional
// colour bars. The entries belong to the window, which keeps them in a
// vector and calls recalc_size after changing it; the list only draws them
// and reports a click on an image to its listeners by the entry's index.

#include "../../keltypes.h"
#include "../../tpl/vector_tpl.h"
#include "action_listener.h"
#include "gui_component.h"


class gui_image_list_t : public gui_component_t, public gui_action_creator_t
{
public:
	struct image_data_t
	{
		const char *text;      // for the owner; the list does not read it
		image_id image;        // NO_IMAGE: an empty cell that cannot be hit
		sint16 count;          // < 0 hidden (the cell stays empty), > 0 drawn over the image
		system_color_t lcolor; // bars under the left and right half, 255 = none
		system_color_t rcolor;

		image_data_t(const char *t, image_id i, sint16 c = 0, system_color_t l = 255, system_color_t r = 255) :
			text(t), image(i), count(c), lcolor(l), rcolor(r)
		{
		}
	};

	// The colour of no bar.
	static const system_color_t NO_BAR = 255;

	explicit gui_image_list_t(vector_tpl<image_data_t *> *entries);
	~gui_image_list_t() override {}

	// The entry under a screen position (x, y) with the parent's origin
	// at `offset`; -1 for none, a hidden cell or an empty image.
	sint32 index_at(scr_coord offset, sint32 x, sint32 y) const;
	// Keeps the width, and takes the height of the lines the entries fill
	// (at least one).
	void recalc_size();

	bool infowin_event(const event_t *ev) override;
	void draw(scr_coord offset) override;

	scr_size grid;
	bool use_rows;
	uint8 player_nr;

private:
	sint32 columns() const { return grid.w > 0 ? (size.w - 8) / grid.w : 0; }
	sint32 rows() const { return grid.h > 0 ? (size.h - 8) / grid.h : 0; }

	vector_tpl<image_data_t *> *entries;
};

#endif

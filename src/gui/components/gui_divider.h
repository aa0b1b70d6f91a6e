#ifndef GUI_COMPONENTS_GUI_DIVIDER_H
#define GUI_COMPONENTS_GUI_DIVIDER_H

// The horizontal divider line of windows. It is drawn from the theme's
// images and never lower than the theme's divider height.

#include "gui_component.h"

// A horizontal separator line stretched from the theme's divider images;
// never lower than the theme's divider height.
class gui_divider_t : public gui_component_t
{
public:
	scr_size get_size() const override;
	void draw(scr_coord offset) override;
};

#endif

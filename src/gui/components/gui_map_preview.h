#ifndef GUI_COMPONENTS_GUI_MAP_PREVIEW_H
#define GUI_COMPONENTS_GUI_MAP_PREVIEW_H

// A framed picture of ready screen pixels, such as the preview of a map
// about to be generated. The owner keeps the pixels.

#include "../../keltypes.h"
#include "../../tpl/array2d_tpl.h"
#include "gui_component.h"

class gui_map_preview_t : public gui_component_t
{
public:
	gui_map_preview_t() { size = scr_size(64, 64); }

	// The pixels and the part of them shown; null shows only the frame.
	void set_map_data(const array2d_tpl<system_color_t> *data, scr_size data_size)
	{
		map_data = data;
		map_size = data_size;
	}

	void draw(scr_coord offset) override;

private:
	const array2d_tpl<system_color_t> *map_data = nullptr;
	scr_size map_size;
};

#endif

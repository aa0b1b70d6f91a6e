#ifndef GUI_COMPONENTS_GUI_IMAGE_H
#define GUI_COMPONENTS_GUI_IMAGE_H

// One registered image, drawn unzoomed in a company's colours and aligned
// in the component. Takes no input.

#include "../../display/kelgraph_images.h"
#include "../../keltypes.h"
#include "gui_component.h"


class gui_image_t : public gui_component_t
{
public:
	// Values of the alignment; only one applies at a time, anything else
	// is the top left.
	enum { ALIGN_NONE = 0, ALIGN_CENTER_V = 2, ALIGN_BOTTOM = 3, ALIGN_CENTER_H = 8, ALIGN_RIGHT = 12 };

	// remove_offset: the image's own offsets are cancelled, so that its
	// visible pixels start at the component's origin.
	gui_image_t(image_id image = NO_IMAGE, uint8 player_nr = 0, uint16 alignment = ALIGN_NONE,
	            bool remove_offset = false);

	void set_image(image_id image, bool remove_offset = false);
	image_id get_image() const { return image; }

	// With an image the size is that of the image, whatever was asked.
	void set_size(scr_size size) override;

	void set_alignment(uint16 a) { alignment = a; }
	void set_player_nr(uint8 nr) { player_nr = nr; }

	void draw(scr_coord offset) override;

private:
	uint16 alignment;
	image_id image;
	uint8 player_nr;
	scr_coord offset;
	bool remove_offset;
};

#endif

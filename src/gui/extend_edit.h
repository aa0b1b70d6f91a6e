#ifndef GUI_EXTEND_EDIT_H
#define GUI_EXTEND_EDIT_H

// The common window of the map editor's placement pickers: a list of the
// objects of one kind under two tabs (translated names or object names),
// up to four previews of the selection laid out as a two-by-two tile
// diamond below it, and on the right the option boxes above a scrolled
// information text. A subclass fills the list and reacts to a selection by
// arming a build tool of its own for the company, so that the next click
// on the map places the chosen object; closing the window gives the
// subclass the chance to take its tool back.

#include <cstddef>

#include "../display/kelgraph_images.h"
#include "../utils/cbuffer.h"
#include "../utils/log.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_container.h"
#include "components/gui_image.h"
#include "components/gui_label.h"
#include "components/gui_scrolled_list.h"
#include "components/gui_scrollpane.h"
#include "components/gui_tab_panel.h"
#include "components/gui_textarea.h"
#include "gui_frame.h"

class building_desc_t;
class obj_desc_t;
class player_t;
class tool_t;


class extend_edit_gui_t : public gui_frame_t, public action_listener_t
{
public:
	// The title is translated already.
	extend_edit_gui_t(const char *title, player_t *owner);
	~extend_edit_gui_t() override;

	void resize(scr_coord delta) override;
	bool has_min_sizer() const override { return true; }
	bool infowin_event(const event_t *ev) override;

	// Rebuilds the list, with the translated or the object names.
	virtual void fill_list(bool translated) { (void)translated; }
	// Reacts to the list entry (an index into the subclass's items) or to
	// no entry at all (a negative or too large index).
	virtual void change_item_info(sint32 entry) { (void)entry; }

	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	// For the tests and the pictures.
	gui_scrolled_list_t &get_list() { return obj_list; }
	gui_tab_panel_t &get_tabs() { return name_tabs; }
	const gui_image_t &get_preview(int i) const { return preview[i]; }
	button_t &get_obsolete_box() { return obsolete_box; }
	button_t &get_timeline_box() { return timeline_box; }
	button_t &get_climates_box() { return climates_box; }
	const char *get_info_text() const { return info_buf.get_str(); }
	bool is_showing_translated() const { return show_translated; }
	sint16 get_list_width() const { return list_width; }

	// The offsets of the four previews in quarters of a tile's width: the
	// rear, left, right and front tile of a two-by-two building.
	static const scr_coord img_offsets[4];

protected:
	// The information text changed: the text area and its container take
	// its new size.
	void info_changed();
	// The previews show the first background images of the building's
	// tiles in the layout: one tile in the front position, a two-tile row
	// in its two places, else the tiles of the rear corner.
	void show_building_previews(const building_desc_t *desc, uint8 layout);
	void clear_previews();

	// Writes the parameter text of a build tool. False (nothing usable)
	// when the text does not fit: a cut name would name another object or
	// none.
	static bool format_param(char *buf, size_t size, const char *format, ...) KEL_PRINTF(3, 4);
	// Makes the text the tool's parameter and selects the tool for the
	// owner. Null (a text that did not fit): the tool gets no parameter
	// and, when the owner has it selected, gives way to the query tool.
	void select_tool(tool_t *tool, const char *param);
	// The owner's selected tool.
	bool is_own_tool(const tool_t *tool) const;
	// Selects the query tool for the owner.
	void select_query_tool();
	// The credit text of a descriptor (its child 1), or null when it has
	// none or an empty one.
	static const char *author_text(const obj_desc_t *desc);
	// "allowed climates:" and a line per climate bit, or the `none` line.
	void append_climates(uint32 climate_bits, const char *none);
	// "Constructed by" with the author, between line breaks.
	void append_author(const obj_desc_t *desc);
	// The "Rotation" row at option_y: the title, the left arrow behind the
	// middle of the text column, the right one `gap` pixels behind that
	// middle, the label showing `text` between them; option_y moves below.
	void add_rotation_row(gui_label_t &title, button_t &left, button_t &right, gui_label_t &label, const char *text,
		sint16 gap);
	// Copies a translation for a 16-byte label, whole characters only.
	static void cut_label(char (&dst)[16], const char *text);

	player_t *owner;
	cbuffer_t info_buf;
	gui_fixedwidth_textarea_t info_area;
	gui_container_t info_cont;
	gui_scrollpane_t info_scroll;
	gui_scrolled_list_t obj_list;
	gui_tab_panel_t name_tabs;
	gui_image_t preview[4];
	button_t obsolete_box;
	button_t timeline_box;
	button_t climates_box;
	sint16 list_width;
	sint16 option_y;
	bool show_translated;
};

#endif

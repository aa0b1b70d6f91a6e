#ifndef GUI_BAUM_EDIT_H
#define GUI_BAUM_EDIT_H

// The map editor's tree picker: every tree type of the pakset with its
// climates and seasons; a selection arms a planting tool of its own with
// the climate check, the random age and the type's name.

#include "../tpl/vector_tpl.h"
#include "extend_edit.h"

class tool_plant_tree_t;
class tree_desc_t;


class baum_edit_frame_t : public extend_edit_gui_t
{
public:
	explicit baum_edit_frame_t(player_t *owner);
	~baum_edit_frame_t() override {}

	const char *get_help_filename() const override { return "baum_build.txt"; }
	void fill_list(bool translated) override;
	void change_item_info(sint32 entry) override;

	// The planting tool the picker arms, apart from the registered one; it
	// and its parameter text outlive the window.
	static tool_plant_tree_t &baum_tool();
	static const char *get_param_str() { return param_str; }

	const tree_desc_t *get_tree_desc() const { return tree_desc; }
	const vector_tpl<const tree_desc_t *> &get_items() const { return tree_items; }

private:
	static char param_str[256];

	const tree_desc_t *tree_desc;
	vector_tpl<const tree_desc_t *> tree_items;
};

#endif

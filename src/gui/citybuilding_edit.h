#ifndef GUI_CITYBUILDING_EDIT_H
#define GUI_CITYBUILDING_EDIT_H

// The map editor's pickers of single buildings: city buildings
// (residential, commercial, industrial) and attractions (city and land
// attractions, monuments). Three kind boxes choose which kinds are listed,
// the arrows choose the layout; a selection arms the picker's own
// house-building tool with the climate option, the layout and the name.

#include "../descriptor/building_desc.h"
#include "../tpl/vector_tpl.h"
#include "components/gui_label.h"
#include "extend_edit.h"

class tool_build_house_t;


// What the two pickers share; each picker says what differs.
class building_edit_frame_t : public extend_edit_gui_t
{
public:
	// Rotation values beyond the layouts.
	enum { ROTATION_AUTO = 254, ROTATION_RANDOM = 255 };

	// A kind box: its label, the kind it lists and the list colour.
	struct kind_t
	{
		const char *label;
		building_desc_t::btype type;
		uint8 palette_entry; // 0: the theme's text colour
	};

	void fill_list(bool translated) override;
	void change_item_info(sint32 entry) override;
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	const building_desc_t *get_bld_desc() const { return bld_desc; }
	uint8 get_rotation() const { return rotation; }
	const char *get_rot_str() const { return rot_str; }
	const vector_tpl<const building_desc_t *> &get_items() const { return bld_items; }
	button_t &get_kind_box(int i) { return kind_box[i]; }
	button_t &get_rotate_left() { return rotate_left; }
	button_t &get_rotate_right() { return rotate_right; }
	const char *get_param_str() const { return param_buf; }
	tool_build_house_t &get_tool() const { return *haus_tool; }

protected:
	// attractions: the attraction picker's behaviour; else the city
	// building picker's.
	building_edit_frame_t(const char *title, player_t *owner, bool attractions, const kind_t (&kinds)[3],
		tool_build_house_t *tool, char *param_buf);

	const bool attractions;
	const kind_t *kinds;
	tool_build_house_t *haus_tool;
	char *param_buf;

	const building_desc_t *bld_desc;
	uint8 rotation;
	char rot_str[16];
	vector_tpl<const building_desc_t *> bld_items;
	button_t kind_box[3];
	button_t rotate_left;
	button_t rotate_right;
	gui_label_t rotation_label;
	gui_label_t rotation_title;

private:
	const vector_tpl<const building_desc_t *> *list_of(building_desc_t::btype type) const;
	bool less(const building_desc_t *a, const building_desc_t *b, bool translated) const;
	void refresh_rot_str();
	void write_info();
};


class citybuilding_edit_frame_t : public building_edit_frame_t
{
public:
	explicit citybuilding_edit_frame_t(player_t *owner);
	const char *get_help_filename() const override { return "citybuilding_build.txt"; }

	// The picker's house-building tool, apart from the registered one.
	static tool_build_house_t &tool();
	static const char *get_param() { return param_str; }

private:
	static char param_str[256];
};


class curiosity_edit_frame_t : public building_edit_frame_t
{
public:
	explicit curiosity_edit_frame_t(player_t *owner);
	const char *get_help_filename() const override { return "curiosity_build.txt"; }

	// A selected monument that was built meanwhile leaves the list.
	void draw(scr_coord pos, scr_size size) override;

	static tool_build_house_t &tool();
	static const char *get_param() { return param_str; }

private:
	static char param_str[256];
};

#endif

#ifndef GUI_FACTORY_EDIT_H
#define GUI_FACTORY_EDIT_H

// The map editor's factory picker: the factory types of the pakset, all of
// them or only the final consumers of city or of land chains; the chosen
// type's goods, climates, demands and years; its production and layout.
// A selection arms one of three tools of its own: a whole land chain, a
// whole city chain, or the single factory.

#include "../tpl/vector_tpl.h"
#include "components/gui_label.h"
#include "components/gui_numberinput.h"
#include "extend_edit.h"

class factory_desc_t;
class tool_build_factory_t;
class tool_build_land_chain_t;
class tool_city_chain_t;


class factory_edit_frame_t : public extend_edit_gui_t
{
public:
	explicit factory_edit_frame_t(player_t *owner);
	~factory_edit_frame_t() override {}

	const char *get_help_filename() const override { return "factory_build.txt"; }
	void fill_list(bool translated) override;
	void change_item_info(sint32 entry) override;
	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

	// The picker's tools, apart from the registered ones, and their common
	// parameter text; they outlive the window.
	static tool_build_land_chain_t &land_chain_tool();
	static tool_city_chain_t &city_chain_tool();
	static tool_build_factory_t &fab_tool();
	static const char *get_param_str() { return param_str; }

	const factory_desc_t *get_fac_desc() const { return fac_desc; }
	sint32 get_production() const { return production; }
	uint8 get_rotation() const { return rotation; }
	const char *get_rot_str() const { return rot_str; }
	const vector_tpl<const factory_desc_t *> &get_items() const { return fac_items; }
	button_t &get_city_chain_box() { return city_chain_box; }
	button_t &get_land_chain_box() { return land_chain_box; }
	button_t &get_rotate_left() { return rotate_left; }
	button_t &get_rotate_right() { return rotate_right; }
	gui_numberinput_t &get_production_input() { return production_input; }

private:
	static char param_str[256];

	// A newly selected type's production: drawn from its range and fields
	// with the free generator, in the world's month length.
	sint32 draw_production() const;
	void write_info();

	const factory_desc_t *fac_desc;
	sint32 production;
	uint8 rotation;
	char rot_str[16];
	vector_tpl<const factory_desc_t *> fac_items;
	button_t city_chain_box;
	button_t land_chain_box;
	button_t rotate_left;
	button_t rotate_right;
	gui_label_t rotation_label;
	gui_label_t rotation_title;
	gui_numberinput_t production_input;
	gui_label_t production_title;
};

#endif

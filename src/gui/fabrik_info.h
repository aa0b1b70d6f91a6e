#ifndef GUI_FABRIK_INFO_H
#define GUI_FABRIK_INFO_H

// The window of one factory: its name in an edit field (also the title), a
// view of its building with a status bar in the factory's status colour,
// the production text, a button that shows or hides the factory's chart,
// a help text about the factory type when it has one, and the list of its
// consumers, suppliers and target cities, each line with a button that
// centres the main view there. Renaming goes through the rename tool so
// that every client applies it; everything else is local.

#include "../dataobj/koord.h"
#include "../tpl/vector_tpl.h"
#include "../utils/cbuffer.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_container.h"
#include "components/gui_scrollpane.h"
#include "components/gui_textarea.h"
#include "components/gui_textinput.h"
#include "components/gui_world_view.h"
#include "factory_chart.h"
#include "gui_frame.h"

class fabrik_t;
class gebaeude_t;


// The connection list: the text lines and, drawn over them, the goods
// marks of the active links and the figures of the target cities.
class gui_fabrik_info_t : public gui_container_t
{
public:
	const fabrik_t *shown_factory = nullptr;
	void draw(scr_coord offset) override;
};


class fabrik_info_t : public gui_frame_t, private action_listener_t
{
public:
	// The window closes when its factory goes.
	bool shows(const void *thing) const override;
	void forget_shown() override;

	// The rdwr id of a factory window in the savegame.
	static const uint32 RDWR_ID = 194;

	fabrik_info_t(fabrik_t *fab, const gebaeude_t *building);
	// An empty window for restoring; rdwr completes it.
	fabrik_info_t();
	~fabrik_info_t() override;

	uint32 get_rdwr_id() override { return RDWR_ID; }
	void rdwr(loadsave_t *file) override;
	void set_windowsize(scr_size size) override;
	const char *get_help_filename() const override { return "industry_info.txt"; }
	bool has_min_sizer() const override { return true; }
	koord3d get_weltpos(bool) override;
	bool is_weltpos() override;
	void draw(scr_coord pos, scr_size size) override;
	void map_rotate90(sint16) override;

	// The name from the factory (a pending edit is lost) and the connection
	// panel with its position buttons built anew.
	void update_info();

	const fabrik_t *get_factory() const { return shown_factory; }
	factory_chart_t &get_chart() { return factory_chart; }
	button_t &get_chart_switch() { return chart_switch; }
	const button_t &get_details_opener() const { return details_opener; }
	bool has_details() const { return details_shown; }
	gui_textinput_t &get_name_field() { return name_field; }
	const gui_scrollpane_t &get_connections_pane() const { return connections_pane; }
	// The production text as the window shows it.
	const cbuffer_t &get_production_text() const { return production_text; }
	const obj_view_t &get_building_view() const { return building_view; }
	const gui_fabrik_info_t &get_connections_panel() const { return connections_panel; }
	// The position buttons of consumers, suppliers and target cities.
	uint32 get_consumer_button_count() const { return consumer_count; }
	uint32 get_supplier_button_count() const { return supplier_count; }
	uint32 get_city_button_count() const { return city_count; }
	const button_t &consumer_button(uint32 i) const { return consumer_buttons[i]; }
	const button_t &supplier_button(uint32 i) const { return supplier_buttons[i]; }
	const button_t &city_button(uint32 i) const { return city_buttons[i]; }

	bool action_triggered(gui_action_creator_t *comp, value_t value) override;

private:
	void make_buttons(button_t *&buttons, uint32 &count, const vector_tpl<koord> &positions, int &y);
	void rename_factory();
	// The translated details text, or null when the type has none.
	const char *details_text() const;
	void add_head_components();
	void add_chart_switch(sint16 y);
	void place_details(sint16 y);
	void fill_texts();

	fabrik_t *shown_factory = nullptr;
	cbuffer_t connections_text, production_text;
	factory_chart_t factory_chart;
	button_t chart_switch;
	button_t details_opener;
	bool details_shown = false;
	obj_view_t building_view;
	char name_buffer[256];
	gui_textinput_t name_field;
	button_t *consumer_buttons = nullptr, *supplier_buttons = nullptr, *city_buttons = nullptr;
	uint32 consumer_count = 0, supplier_count = 0, city_count = 0;
	gui_fabrik_info_t connections_panel;
	gui_scrollpane_t connections_pane;
	gui_textarea_t production_area;
	gui_textarea_t connections_area;
};

#endif

#ifndef KELTOOL_WAY_H
#define KELTOOL_WAY_H

// The way-building tool and its variants. The route between the two
// clicks is searched by the way builder.

#include "keltool.h"
#include "boden/wege/strasse.h"

class way_builder_t;
class way_desc_t;

// Builds one kind of way along the route the way builder searches between
// two clicks. The parameter names the way type, or is a waytype number
// for the last type the user chose for that waytype.
class tool_build_way_t : public two_click_tool_t
{
public:
	explicit tool_build_way_t(uint16 id = TOOL_BUILD_WAY | GENERAL_TOOL) : two_click_tool_t(id) {}

	image_id get_icon(player_t *player) const override;
	const char *get_default_param(player_t *player) const override;
	void rdwr_custom_data(memory_rw_t *packet) override;
	bool is_custom_data_valid() const override;
	bool is_selected() const override;
	bool is_init_network_save() const override { return true; }
	bool is_move_network_save(player_t *) const override { return true; }
	bool is_work_network_save() const override { return false; }
	void draw_after(scr_coord pos, bool dirty) const override;
	const char *get_tooltip(const player_t *player) const override;
	bool init(player_t *player) override { return init(player, false); }
	bool exit(player_t *player) override;
	waytype_t get_waytype() const override;
	bool remove_preview_necessary() const override;

	// The way type this tool stands for in that month (0: any), or null;
	// with remember the result becomes the default of its waytype.
	virtual const way_desc_t *get_desc(uint16 time, bool remember) const;

	// Chooses the descriptor; no_window: never open the option window (a
	// drag that came back onto its start).
	bool init(player_t *player, bool no_window);

	// Sets up the builder for the route between the two points and searches.
	void calc_route(way_builder_t &builder, const koord3d &start, const koord3d &end);

	// The one-letter code of a mode ("X" for an unknown one) and its end.
	static void set_mode_str(char *buffer, overtaking_mode_t mode);
	// The colour in which the code of these street flags is written.
	static uint8 get_flag_color(uint8 street_flags);
	// Over the icon of a selected road tool (way, bridge or tunnel): the
	// letter of the overtaking mode in the colour of the street flags.
	static void draw_road_options(const tool_t &tool, scr_coord pos, bool dirty, sint32 mode, uint8 street_flags);

	// The last descriptor chosen per waytype entry (0..16).
	static inline const way_desc_t *defaults[17] = {};

	// The descriptor chosen by the last init.
	const way_desc_t *desc = nullptr;
	// An overtaking_mode_t value.
	sint32 overtaking_mode = twoway_mode;
	// The options come from the descriptor's own registry tool.
	bool use_toolbar_settings = false;
	// 1 avoid becoming a city road, 2 city cars do not enter.
	uint8 street_flags = 0;
	// Levels above the way height clearance for elevated ways (0..32).
	uint8 extra_height = 0;

protected:
	void mark_tiles(player_t *player, const koord3d &start, const koord3d &end) override;
	const char *do_work(player_t *player, const koord3d &start, const koord3d &end) override;
	uint8 is_valid_pos(player_t *player, const koord3d &pos, const char *&error, const koord3d &start) override;
	void start_at(koord3d &new_start) override;

	// Whether desc is an elevated way other than an air way.
	bool is_elevated() const;
	// The tool whose options count: the registry tool when this one takes
	// the toolbar's settings and there is one, else this one.
	const tool_build_way_t *option_source() const;
	// With shift on an elevated way of desc's waytype: lowered to its level.
	void lower_onto_elevated_way(koord3d &pos) const;
};


// Builds the world's current city road, with sidewalks.
class tool_build_cityroad : public tool_build_way_t
{
public:
	tool_build_cityroad() : tool_build_way_t(TOOL_BUILD_CITYROAD | GENERAL_TOOL) {}
	image_id get_icon(player_t *) const override { return icon; }
	bool is_selected() const override { return tool_t::is_selected(); }
	waytype_t get_waytype() const override { return road_wt; }
	const way_desc_t *get_desc(uint16 time, bool remember) const override;

protected:
	const char *do_work(player_t *player, const koord3d &start, const koord3d &end) override;
};

// The registry tool of a way type when the type is one the menus offer,
// else null.
tool_build_way_t *get_build_way_tool_from_toolbar(const way_desc_t *desc);

#endif

#ifndef GUI_GOODS_FRAME_H
#define GUI_GOODS_FRAME_H

// The list of the goods that earn money: the revenue of one unit at a chosen
// speed and line type, speed bonus, category and weight; the reference
// speeds of all way types and the tiles a vehicle covers in a month.

#include "../utils/cbuffer.h"
#include "components/gui_button.h"
#include "components/gui_combobox.h"
#include "components/gui_label.h"
#include "components/gui_numberinput.h"
#include "components/gui_scrollpane.h"
#include "components/gui_textarea.h"
#include "world_list_frame.h"

class loadsave_t;

// The rows of the goods list, drawn in one component.
class goods_stats_t : public gui_world_component_t
{
public:
	goods_stats_t() : goodslist(nullptr), relative_speed_change(100), listed_goods(0) {}

	void update_goodslist(uint16 *rows, int relative_speed, int count);
	void draw(scr_coord offset) override;

	int get_relative_speed() const { return relative_speed_change; }
	int get_count() const { return listed_goods; }
	uint16 get_row(int k) const { return goodslist[k]; }

private:
	uint16 *goodslist;
	int relative_speed_change;
	int listed_goods;
};


class goods_frame_t : public world_list_frame_t
{
public:
	static constexpr uint32 RDWR_ID = 176;
	enum { SORT_BY_NUMBER = 0, SORT_BY_NAME, SORT_BY_REVENUE, SORT_BY_BONUS, SORT_BY_CATEGORY, SORT_MODES };
	// The line types offered: truck to narrow gauge.
	static constexpr int FIRST_LINE_TYPE = 1, LAST_LINE_TYPE = 8, DEFAULT_LINE_TYPE = 2;

	static int sortby;
	static bool sortreverse;
	static bool filter_goods;
	static sint16 relative_speed_change;
	static const char *const sort_text[SORT_MODES];

	goods_frame_t();
	~goods_frame_t() override {}

	void resize(const scr_coord delta) override;
	uint32 get_rdwr_id() override { return RDWR_ID; }
	void rdwr(loadsave_t *file) override;
	const char *get_help_filename() const override { return "goods_filter.txt"; }
	bool has_min_sizer() const override { return true; }

	// Recomputes the texts and the rows.
	void sort_list();

	// The revenue of one unit of the goods at a relative speed (percent),
	// times 300000.
	static sint64 price(uint16 goods, int relative_speed);
	// True when goods a goes before goods b.
	static bool compare_goods(uint16 a, uint16 b);
	// Tiles a vehicle at 100 km/h covers in a month of 2^month_shift ticks.
	static sint64 tiles_per_month(sint32 month_shift);
	// A speed kept at the same share of another reference speed; unchanged
	// where either reference is not known.
	static sint32 rescale_speed(sint32 v, sint32 old_ref, sint32 new_ref);
	// The line type the speed refers to, shared by every goods list; a type
	// out of range sets the default.
	static int get_line_type();
	static void set_line_type(int line_type);
	// The reference speed of a line type's way type, km/h.
	static sint32 reference_speed(int line_type);

	goods_stats_t &get_stats() { return goods_infos; }
	gui_scrollpane_t &get_scrollpane() { return scrolly; }
	gui_combobox_t &get_line_type_chooser() { return scheduletype; }
	gui_numberinput_t &get_speed_field() { return speed; }
	button_t &get_filter_checkbox() { return filter_goods_toggle; }
	const char *get_tiles_text() const { return tiles_text.get_str(); }
	const char *get_speed_text() const { return speed_text.get_str(); }

private:
	void sort_changed() override { sort_list(); }
	bool other_action(gui_action_creator_t *comp, value_t value) override;
	sint16 list_top() const;

	cbuffer_t speed_text;
	cbuffer_t tiles_text;
	uint16 good_list[256];

	gui_combobox_t scheduletype;
	gui_numberinput_t speed;
	gui_label_t tiles_label;
	gui_fixedwidth_textarea_t speed_message;
	button_t filter_goods_toggle;
	goods_stats_t goods_infos;
	gui_scrollpane_t scrolly;
};

#endif

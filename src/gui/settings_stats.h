#ifndef GUI_SETTINGS_STATS_H
#define GUI_SETTINGS_STATS_H

// The tabs of the settings window: each a column of rows, one a setting, a
// number input or a checkbox labelled with the setting's configuration key.
// A tab builds its rows from the settings (init) and writes them back
// (read); both walk the same list of rows, so the components and the fields
// stay in step.

#include "../keltypes.h"
#include "../tpl/slist_tpl.h"
#include "../tpl/vector_tpl.h"
#include "../utils/cbuffer.h"
#include "components/action_listener.h"
#include "components/gui_button.h"
#include "components/gui_combobox.h"
#include "components/gui_container.h"
#include "components/gui_label.h"
#include "components/gui_numberinput.h"

class settings_t;


// The rows of one tab and the components that show them.
class settings_stats_t
{
public:
	// step modes of the rows
	static constexpr sint32 STEP_AUTO = gui_numberinput_t::step_range_percent;
	static constexpr sint32 STEP_POW2 = gui_numberinput_t::step_power_of_two;

	settings_stats_t() = default;
	settings_stats_t(const settings_stats_t &) = delete;
	settings_stats_t &operator=(const settings_stats_t &) = delete;
	~settings_stats_t() { free_all(); }

	// Deletes every label, number input and checkbox of the rows.
	void free_all();

	// The width of the number input of a row with this maximum.
	static sint16 number_width(sint32 max);

	sint16 width = 16;
	sint16 height = 0;
	// The new-world window was open when the rows were built: the rows that
	// only a new map can use are there.
	bool new_world = false;
	// The settings of a running server game with clients playing: nothing
	// would send changes to them, so the rows of the game's own settings are
	// shown but cannot be edited, and are not written back.
	bool locked = false;

	slist_tpl<gui_label_t *> labels;
	slist_tpl<gui_numberinput_t *> number_inputs;
	slist_tpl<button_t *> checkboxes;

protected:
	// A pass over the rows: building them or writing them back.
	enum pass_t { BUILD, READ };

	// Starts a pass. Building empties the container, frees the rows and
	// looks whether the new-world window is open; `settings` tells whether
	// the rows edit a running game's settings.
	void begin(pass_t p, gui_container_t *container, const settings_t *settings);
	// Ends a build pass: the container takes the size of the rows.
	void end();

	// A number row. When building, shows `shown` clamped to the limits (a
	// maximum below the minimum is the minimum); when reading, true with the
	// input's value in `v` when the row is to be written back. `game` marks
	// a row of the game's settings, which a locked tab does not edit.
	bool number_row(const char *key, sint64 shown, sint32 min, sint32 max, sint32 step, bool wrap, sint32 &v,
		bool game = true);
	// A checkbox row, alike.
	bool checkbox_row(const char *key, bool shown, bool &v, bool game = true);
	// A label row of untranslated text.
	gui_label_t *label_row(const char *text);
	// Space between two groups of rows.
	void gap();

	// A number row on a field of any integer type, written back truncated
	// to the field's width.
	template<class T> void number(const char *key, T &field, sint32 min, sint32 max, sint32 step, bool wrap = false,
		bool game = true)
	{
		sint32 v;
		if(number_row(key, (sint64)field, min, max, step, wrap, v, game)) {
			field = (T)v;
		}
	}
	template<class T> void env_number(const char *key, T &field, sint32 min, sint32 max, sint32 step, bool wrap = false)
	{
		number(key, field, min, max, step, wrap, false);
	}
	void checkbox(const char *key, bool &field, bool game = true)
	{
		bool v;
		if(checkbox_row(key, field, v, game)) {
			field = v;
		}
	}
	void env_checkbox(const char *key, bool &field) { checkbox(key, field, false); }

	bool building() const { return pass == BUILD; }

	// Reading writes only the rows whose value the user changed; the others
	// keep their field as it is, even outside the row's limits.
	bool only_changed_rows = false;

private:
	pass_t pass = BUILD;
	gui_container_t *owner = nullptr;
	sint16 y = 0;
	uint32 next_input = 0;
	uint32 next_checkbox = 0;
	// The values the rows were built with, by creation order.
	vector_tpl<sint32> built_numbers;
	vector_tpl<bool> built_checks;
};


// "General": savegame version, traffic side, autosave, names, timeline,
// random objects, what a click shows, the compass and the height limits.
class settings_general_stats_t : public settings_stats_t, public gui_container_t, public action_listener_t
{
public:
	// The savegame versions on offer.
	static constexpr int VERSION_COUNT = 20;
	static const char *const version_texts[VERSION_COUNT];

	void init(const settings_t *settings);
	void read(settings_t *settings);
	bool action_triggered(gui_action_creator_t *comp, value_t v) override;

	gui_combobox_t savegame_version_box;

private:
	void rows(settings_t *s);
};


// "Helligk.": frame rate, simple drawing, water, window colours, tooltips
// and graphs; the user environment only.
class settings_display_stats_t : public settings_stats_t, public gui_container_t
{
public:
	void init(const settings_t *settings);
	void read(settings_t *settings);

private:
	void rows();
};


// "Economy": companies, money and fares, vehicles, tolls, factories, cities,
// the locality factors and city traffic.
class settings_economy_stats_t : public settings_stats_t, public gui_container_t
{
public:
	void init(const settings_t *settings);
	void read(settings_t *settings);

private:
	void rows(settings_t *s);
};


// "Routing": goods routing, route search limits, way costs and city cars.
class settings_routing_stats_t : public settings_stats_t, public gui_container_t
{
public:
	void init(const settings_t *settings);
	void read(settings_t *settings);

private:
	void rows(settings_t *s);
};


// "Costs": maintenance and the fixed costs, in whole currency units.
class settings_costs_stats_t : public settings_stats_t, public gui_container_t
{
public:
	void init(const settings_t *settings);
	void read(settings_t *settings);

private:
	void rows(settings_t *s);
};


// "Climate Control": terrain, snowlines, climate borders, rivers and trees.
// Every change of a number is written into the settings at once; a change
// of the height conversion, the water level or the mountain height redraws
// the new-world window's preview.
//
// The climate window edits some of these fields within other limits; only
// the rows the user changed are written back, so a value set there is not
// narrowed to this tab's limits by merely opening and closing the window.
class settings_climates_stats_t : public settings_stats_t, public gui_container_t, public action_listener_t
{
public:
	settings_climates_stats_t() { only_changed_rows = true; }
	void init(settings_t *settings);
	void read(settings_t *settings);
	bool action_triggered(gui_action_creator_t *comp, value_t v) override;

	cbuffer_t summer_snowline_text;
	settings_t *edited_settings = nullptr;
	gui_label_t *summer_snowline_label = nullptr;

private:
	void rows(settings_t *s);
	void set_summer_snowline_text(sint32 s);
};

#endif

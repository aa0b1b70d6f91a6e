// The new-world window.

#include "welt.h"

#include <algorithm>
#include <cmath>

#include "../bauer/hausbauer.h"
#include "../bauer/wegbauer.h"
#include "../dataobj/environment.h"
#include "../dataobj/height_map.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/settings.h"
#include "../dataobj/translator.h"
#include "../descriptor/building_desc.h"
#include "../descriptor/skin_desc.h"
#include "../descriptor/way_desc.h"
#include "../display/kelgraph.h"
#include "../display/kelgraph_text.h"
#include "../utils/log.h"
#include "../kelmesg.h"
#include "../kelskin.h"
#include "../kelversion.h"
#include "../kelworld.h"
#include "../utils/kelrandom.h"
#include "climates.h"
#include "components/reliefkarte.h"
#include "gui_theme.h"
#include "kelwin.h"
#include "load_relief_frame.h"
#include "loadsave_frame.h"
#include "messagebox.h"
#include "scenario_frame.h"
#include "settings_frame.h"

namespace {

// Lets the player set up a new world and then starts it. The window edits a settings_t that it
// holds by pointer and also hands to the settings, climate and relief windows, so draw() reads the
// shared values again to catch changes made there. Input arrives in action_triggered(), which
// writes it to the settings and usually ends by redrawing the preview. The preview comes either
// from computed terrain or from a height file, and loaded_heightfield tells which is in force.
// Resizing the map rescales the numbers of towns, factories, attractions and rivers through stored
// densities. start_game() closes the windows, builds the world and saves the settings.
const sint16 WINDOW_WIDTH = 260;

// A year of a date in months, rounded up.
sint32 year_of(sint32 months)
{
	// Month 23160 gives 23171 / 12 = 1930, while month 23161 gives 23172 / 12 = 1931: a date after
	// the first month of a year counts as the next year.
	return (months + 11) / 12;
}

// A count kept in proportion to the map: the edge per item, 0 for none.
double density(double edge, sint32 count)
{
	// The 0 stands for "no items" and also avoids dividing by zero. Callers test for it before
	// they call rescaled(), which divides by the density.
	return count != 0 ? edge / count : 0.0;
}

// The inverse of density(), rounded to the nearest whole number. 16 towns at edge 256 give a
// density of 16, and at edge 512 that gives 32 towns. The result is at least 1, so a kind of item
// that was present does not vanish on a small map. The density must not be 0.
sint32 rescaled(double edge, double density)
{
	return std::max<sint32>(1, (sint32)(edge / density + 0.5));
}

} // namespace


// Lays the window out from top to bottom. The running position y is moved on by the lambdas below,
// so the order of the calls is the order on screen, and a component placed without moving y shares
// its row with the next one.
welt_gui_t::welt_gui_t(settings_t *settings) :
	gui_frame_t(translator::translate("Neue Welt")),
	sets(settings)
{
	// Has to come before the beginner checkbox is set up further down, which takes its state from
	// these settings.
	sets->set_beginner_mode(env_t::default_settings.get_beginner_mode());
	set_count_densities();

	// The years a town can be founded in with a road to it.
	sint32 earliest = 4999, latest = 0;
	if(const building_desc_t::btype townhall = building_desc_t::townhall; const hausbauer_t::building_list_t *halls =
		hausbauer_t::get_list(townhall)) {
		for(const building_desc_t *desc : *halls) {
			earliest = std::min<sint32>(earliest, year_of(desc->get_intro_date()));
			latest = std::max<sint32>(latest, year_of(desc->get_retire_date()));
		}
	}
	if(const way_desc_t *road = way_builder_t::get_earliest_way(road_wt)) {
		// The range of years is an overlap: the later of the two starts and the earlier of the two
		// ends. With town halls from 1900 and roads from 1930, the first year is 1930.
		earliest = std::max<sint32>(earliest, year_of(road->get_intro_date()));
	}
	if(const way_desc_t *road = way_builder_t::get_latest_way(road_wt)) {
		latest = std::min<sint32>(latest, year_of(road->get_retire_date()));
	}
	// The window opens on computed terrain. A name left here would be loaded as a height file by
	// the first draw().
	sets->set_heightfield("");

	const sint16 left = gui_theme_t::gui_frame_left;
	const sint16 right = (sint16)(WINDOW_WIDTH - gui_theme_t::gui_frame_right);
	const sint16 row = (sint16)(gui_theme_t::gui_edit_size.h + gui_theme_t::gui_vspace);
	// Room for five digits of the current font, both arrows and 8 pixels to spare.
	const sint16 input_w = (sint16)(5 * proportional_string_width("0") + gui_theme_t::gui_arrow_left_size.w +
		gui_theme_t::gui_arrow_right_size.w + 8);
	// The map number and the size stand left of the preview, the rest at the
	// window's right edge.
	const sint16 preview_x = (sint16)(right - 64);
	const sint16 upper_x = (sint16)(preview_x - gui_theme_t::gui_hspace - input_w);
	const sint16 lower_x = (sint16)(right - input_w);
	sint16 input_x = upper_x;
	sint16 y = gui_theme_t::gui_frame_top;
	// Centres a label on the height of the input beside it.
	const sint16 label_off = (sint16)((gui_theme_t::gui_edit_size.h - gui_theme_t::gui_label_size.h) / 2);

	// Adds one input row and moves y down by a row. It captures by reference, so it uses the
	// input_x and y of the moment of the call. With a null label only the input is placed, and
	// text is then not read.
	auto place = [&](gui_label_t *label, const char *text, gui_numberinput_t &input, sint32 value, sint32 lo,
	                 sint32 hi, sint32 step, bool wrap) {
		if(label) {
			label->set_text(translator::translate(text));
			label->set_pos(scr_coord(left, (sint16)(y + label_off)));
			add_component(label);
		}
		input.init(value, lo, hi, step, wrap);
		input.set_pos(scr_coord(input_x, y));
		input.set_size(scr_size(input_w, gui_theme_t::gui_edit_size.h));
		input.attach_listener(this);
		add_component(&input);
		y = (sint16)(y + row);
	};
	auto half_buttons = [&](button_t &left_button, const char *left_text, button_t &right_button,
	                        const char *right_text, button_t::type kind) {
		// The right button is set back from the right edge, so an odd pixel left by the halving
		// widens the gap between the two instead of shifting the edge.
		const sint16 half = (sint16)((right - left - gui_theme_t::gui_vspace) / 2);
		left_button.init(kind, left_text, scr_coord(left, y), scr_size(half, gui_theme_t::gui_button_size.h));
		left_button.attach_listener(this);
		add_component(&left_button);
		right_button.init(kind, right_text, scr_coord((sint16)(right - half), y),
			scr_size(half, gui_theme_t::gui_button_size.h));
		right_button.attach_listener(this);
		add_component(&right_button);
		// Only the button height is added here. Callers add the vertical space themselves when
		// more follows.
		y = (sint16)(y + gui_theme_t::gui_button_size.h);
	};
	auto divider = [&](gui_divider_t &d) {
		d.set_pos(scr_coord(left, y));
		d.set_size(scr_size((sint16)(right - left), gui_theme_t::gui_divider_size.h));
		add_component(&d);
		y = (sint16)(y + gui_theme_t::gui_divider_size.h + gui_theme_t::gui_vspace);
	};

	// The preview is placed at the current y without moving it, so the title and the first inputs
	// run down beside it.
	map_preview.set_pos(scr_coord(preview_x, y));
	add_component(&map_preview);

	title_label.set_text(translator::translate("1WORLD_CHOOSE"));
	title_label.set_color(gui_theme_t::gui_color_text);
	title_label.set_pos(scr_coord(left, y));
	add_component(&title_label);
	y = (sint16)(y + row);
	divider1.set_pos(scr_coord(left, y));
	divider1.set_size(scr_size((sint16)(preview_x - gui_theme_t::gui_hspace - left), gui_theme_t::gui_divider_size.h));
	add_component(&divider1);
	y = (sint16)(y + gui_theme_t::gui_divider_size.h + gui_theme_t::gui_vspace);

	place(&map_number_label, "2WORLD_CHOOSE", inp_map_number, std::abs(sets->get_map_number()), 0, 2147483647, 1, true);
	size_label.set_text_pointer(size_text.get_str());
	size_label.set_pos(scr_coord(left, (sint16)(y + label_off)));
	// y stays where it is, so the width input lands on the same row as this label.
	add_component(&size_label);
	place(nullptr, nullptr, x_size, sets->get_size_x(), 8, 32766, size_step(sets->get_size_x()), false);
	place(nullptr, nullptr, y_size, sets->get_size_y(), 8, 32766, size_step(sets->get_size_y()), false);
	// At construction the step only tells small maps from large ones.
	x_size.set_step_mode(sets->get_size_x() > 511 ? 128 : 64);
	y_size.set_step_mode(sets->get_size_y() > 511 ? 128 : 64);
	// The preview's 64 pixels may reach below the inputs.
	y = (sint16)(std::max<sint16>(y, (sint16)(gui_theme_t::gui_frame_top + 64 + gui_theme_t::gui_vspace)));

	half_buttons(random_map, "Random map", load_map, "Lade Relief", button_t::roundbox);
	random_map.set_tooltip("chooses a random map");
	load_map.set_tooltip("load height data from file");
	y = (sint16)(y + gui_theme_t::gui_vspace);

	// From here on place() puts its inputs at the right edge, since the rows are now below the
	// preview.
	input_x = lower_x;
	place(&towns_label, "5WORLD_CHOOSE", inp_number_of_towns, std::abs(sets->get_city_count()), 0, 999, 1, true);
	place(&citizens_label, "Median Citizen per town", inp_town_size, sets->get_median_citizens(), 0, 999999, 50, true);
	place(&road_label, "Intercity road len:", inp_intercity_road_len, env_t::intercity_road_length, 0, 9999,
		env_t::intercity_road_length > 999 ? 100 : 20, true);
	place(&factories_label, "No. of Factories", inp_other_industries, std::abs(sets->get_factory_count()), 0, 999, 1,
		true);
	place(&attractions_label, "Tourist attractions", inp_tourist_attractions, std::abs(sets->get_tourist_attractions()),
		0, 999, 1, true);
	y = (sint16)(y + gui_theme_t::gui_vspace);

	use_beginner_year.init(button_t::square_state, "Use timeline start year",
		scr_coord(left, (sint16)(y + (gui_theme_t::gui_edit_size.h - gui_theme_t::gui_checkbox_size.h) / 2)));
	// Bit 0 of the timeline value is its on/off state. Bit 1 is tested separately when the box is
	// clicked.
	use_beginner_year.pressed = (sets->get_use_timeline() & 1) != 0;
	use_beginner_year.attach_listener(this);
	add_component(&use_beginner_year);
	// Shares the row of the checkbox above, which did not move y.
	place(nullptr, nullptr, inp_intro_date, std::abs(sets->get_starting_year()), earliest, latest, 10, true);

	use_beginner.init(button_t::square_state, "Use beginner mode", scr_coord(left, y));
	use_beginner.set_tooltip("Higher transport fees, crossconnect all factories");
	use_beginner.pressed = sets->get_beginner_mode();
	use_beginner.attach_listener(this);
	add_component(&use_beginner);
	y = (sint16)(y + gui_theme_t::gui_checkbox_size.h + gui_theme_t::gui_vspace);

	divider(divider2);
	half_buttons(open_setting_gui, "Setting", open_climate_gui, "Climate Control", button_t::roundbox_state);
	y = (sint16)(y + gui_theme_t::gui_vspace);
	divider(divider3);
	half_buttons(load_game, "Load game", load_scenario, "Load scenario", button_t::roundbox);
	y = (sint16)(y + gui_theme_t::gui_vspace);
	half_buttons(start_game_button, "Starte Spiel", quit_button, "Beenden", button_t::roundbox);

	// The height follows from where the layout ended, so added rows enlarge the window by
	// themselves.
	set_windowsize(scr_size(WINDOW_WIDTH, (sint16)(y + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_bottom)));
	update_preview(false);
}


// The side of a square with the map's area: 512 x 128 tiles give 256. Densities are based on it,
// so counts grow with the side of the map and not with its area.
double welt_gui_t::edge() const
{
	return std::sqrt((double)sets->get_size_x() * (double)sets->get_size_y());
}


// Takes the densities from the counts now in the settings. update_densities() goes the other way,
// from densities to counts.
void welt_gui_t::set_count_densities()
{
	const double e = edge();
	city_density = density(e, sets->get_city_count());
	industry_density = density(e, sets->get_factory_count());
	attraction_density = density(e, sets->get_tourist_attractions());
	river_density = density(e, sets->get_river_number());
}


// The arrow step for a map side: 8 up to 63 tiles, 64 from 64 to 511, and 128 from 512 on.
sint32 welt_gui_t::size_step(sint32 size)
{
	return size <= 63 ? 8 : (size > 511 ? 128 : 64);
}


// The size in whole megabytes, rounded down, for the label in draw(). A map of 256 x 256 with
// trees and no towns comes to 6291456 + 849920 + 1194056 = 8335432 bytes, shown as 7. The sum is
// kept in 64 bits because 32766 x 32766 tiles at 96 bytes go far beyond 32.
uint32 welt_gui_t::memory_estimate(const settings_t &s)
{
	const uint64 w = (uint64)(uint32)s.get_size_x();
	const uint64 h = (uint64)(uint32)s.get_size_y();
	const uint64 per_tile = s.get_no_trees() ? 72 : 96;
	const uint64 bytes = w * h * per_tile + (w + h) * 1660 + (uint64)(uint32)s.get_city_count() * 2888 + 1194056;
	return (uint32)(bytes >> 20);
}


// Refits the counts to a new map size, so the settings must already hold that size. The densities
// themselves stay untouched, which keeps rounding from adding up: 3 towns at edge 256 become 1 at
// edge 64 and are 3 again back at 256. A density of 0 leaves its count alone.
void welt_gui_t::update_densities()
{
	const double e = edge();
	if(city_density != 0) {
		inp_number_of_towns.set_value(rescaled(e, city_density));
		// Read back from the input instead of using the computed number, so that the settings and
		// the display agree.
		sets->set_city_count(inp_number_of_towns.get_value());
	}
	if(industry_density != 0) {
		inp_other_industries.set_value(rescaled(e, industry_density));
		sets->set_factory_count(inp_other_industries.get_value());
	}
	if(attraction_density != 0) {
		inp_tourist_attractions.set_value(rescaled(e, attraction_density));
		sets->set_tourist_attractions(inp_tourist_attractions.get_value());
	}
	if(river_density != 0) {
		sets->set_river_number((sint16)rescaled(e, river_density));
		// The river count has no input in this window. If the climate window is open it is told
		// the new number; otherwise the cast gives null and the settings alone change.
		if(climate_gui_t *climates = dynamic_cast<climate_gui_t *>(win_get_magic(wmagic_climates))) {
			climates->update_river_number(sets->get_river_number());
		}
	}
}


// Reports the event as handled whatever the base class returned.
bool welt_gui_t::infowin_event(const event_t *ev)
{
	gui_frame_t::infowin_event(ev);
	return true;
}


// Branches that open or close another window, start a game or quit return at once. The others fall
// through to the end, where the map number is stored and, without a height file, the preview is
// redrawn.
bool welt_gui_t::action_triggered(gui_action_creator_t *comp, value_t value)
{
	sint32 map_number = inp_map_number.get_value();
	const sint32 v = (sint32)value.i;
	if(comp == &inp_map_number) {
		// Choosing a number drops the height file, so the end of the method draws computed terrain
		// again.
		sets->set_heightfield("");
		loaded_heightfield = false;
	}
	else if(comp == &x_size || comp == &y_size) {
		if(loaded_heightfield) {
			// a height map fixes the size
			x_size.set_value(sets->get_size_x());
			y_size.set_value(sets->get_size_y());
		}
		else if(comp == &x_size) {
			sets->set_size(v, sets->get_size_y());
		}
		else {
			sets->set_size(sets->get_size_x(), v);
		}
		// The new size is already in the settings here, which update_densities() needs for the
		// edge.
		if(!loaded_heightfield) {
			static_cast<gui_numberinput_t *>(comp)->set_step_mode(size_step(v));
			update_densities();
		}
	}
	else if(comp == &random_map) {
		// The local is replaced as well as the input, because it was read before the branch and is
		// what gets stored at the end.
		map_number = (sint32)kelrand(9999);
		inp_map_number.set_value(map_number);
		sets->set_heightfield("");
		loaded_heightfield = false;
	}
	else if(comp == &load_map) {
		// Flag and name are both cleared before the chooser opens. draw() loads a height file only
		// when the flag is off and a name is present, so a new name is picked up there.
		loaded_heightfield = false;
		sets->set_heightfield("");
		load_relief_frame_t *chooser = new load_relief_frame_t(sets);
		create_win(display_get_width() - chooser->get_windowsize().w - 10, 40, chooser, wt_info, wmagic_load);
		return true;
	}
	else if(comp == &inp_number_of_towns) {
		sets->set_city_count(v);
		// A count typed by the user sets a new density, which later size changes then keep.
		// Entering 0 gives density 0, and resizing leaves the count at 0.
		city_density = density(edge(), v);
	}
	else if(comp == &inp_town_size) {
		sets->set_median_citizens(v);
	}
	else if(comp == &inp_intercity_road_len) {
		env_t::intercity_road_length = v;
		inp_intercity_road_len.set_step_mode(v > 999 ? 100 : 20);
	}
	else if(comp == &inp_other_industries) {
		sets->set_factory_count(v);
		industry_density = density(edge(), v);
	}
	else if(comp == &inp_tourist_attractions) {
		sets->set_tourist_attractions(v);
		attraction_density = density(edge(), v);
	}
	else if(comp == &inp_intro_date) {
		sets->set_starting_year((sint16)v);
	}
	else if(comp == &use_beginner_year) {
		// Only a pakset whose timeline may be switched lets the user.
		if(sets->get_use_timeline() & 2) {
			// Flips bit 0 and keeps the rest: 2 becomes 3 and 3 becomes 2. With bit 1 clear, as in
			// 0 or 1, the click changes nothing.
			sets->set_use_timeline((uint8)(sets->get_use_timeline() ^ 1));
			use_beginner_year.pressed = (sets->get_use_timeline() & 1) != 0;
		}
	}
	else if(comp == &use_beginner) {
		sets->set_beginner_mode(!sets->get_beginner_mode());
		use_beginner.pressed = sets->get_beginner_mode();
	}
	else if(comp == &open_setting_gui) {
		// The button is a toggle, and whether the window exists decides its direction. draw() sets
		// the pressed state again, which covers a window closed by other means.
		if(win_get_magic(wmagic_settings)) {
			destroy_win(wmagic_settings);
			open_setting_gui.pressed = false;
		}
		else {
			create_win(10, 40, new settings_frame_t(sets), wt_info, wmagic_settings);
			open_setting_gui.pressed = true;
		}
		return true;
	}
	else if(comp == &open_climate_gui) {
		if(win_get_magic(wmagic_climates)) {
			destroy_win(wmagic_climates);
			open_climate_gui.pressed = false;
		}
		else {
			climate_gui_t *climates = new climate_gui_t(sets);
			create_win(display_get_width() - climates->get_windowsize().w - 10, 40, climates, wt_info, wmagic_climates);
			open_climate_gui.pressed = true;
		}
		return true;
	}
	else if(comp == &load_game) {
		// There may be no world yet, or one without messages, so both are tested before the clear.
		if(karte_t::world && karte_t::world->get_message()) {
			karte_t::world->get_message()->clear();
		}
		create_win(new loadsave_frame_t(true), wt_info, wmagic_load);
		return true;
	}
	else if(comp == &load_scenario) {
		destroy_all_win(true);
		if(karte_t::world && karte_t::world->get_message()) {
			karte_t::world->get_message()->clear();
		}
		create_win(new scenario_frame_t(), wt_info, wmagic_load);
		return true;
	}
	else if(comp == &start_game_button) {
		start_game();
		return true;
	}
	else if(comp == &quit_button) {
		destroy_all_win(true);
		env_t::quit_kelvadore = true;
		return true;
	}
	if(map_number >= 0) {
		sets->set_map_number(map_number);
		if(!loaded_heightfield) {
			update_preview(false);
		}
	}
	return true;
}


// Shows a notice, has the world built from env_t::default_settings and then writes those settings
// to default.sve. Without a world the building is skipped, but the file is still written.
void welt_gui_t::start_game()
{
	karte_t *world = karte_t::world;
	destroy_all_win(true);
	if(world && world->get_message()) {
		world->get_message()->clear();
	}
	// The skin is optional; without it the notice goes up with no image.
	const skin_desc_t *skin = skinverwaltung_t::neueweltsymbol;
	create_win(200, 100, new news_img("Erzeuge neue Karte.\n", skin ? skin->get_image_id(0) : NO_IMAGE,
		env_t::default_window_title_color), wt_info, wmagic_none);
	if(world) {
		if(loaded_heightfield) {
			// an unreadable file is reported by the world itself
			world->load_heightfield(&env_t::default_settings);
		}
		else {
			env_t::default_settings.set_heightfield("");
			world->init(&env_t::default_settings, nullptr);
		}
		// Takes down the notice put up above, now that the world is built.
		destroy_all_win(true);
		world->step_month(env_t::default_settings.get_starting_month());
		world->set_pause(false);
	}
	loadsave_t file;
	if(file.wr_open("default.sve", loadsave_t::binary, "settings only", KEL_SAVEGAME_VER_STR)) {
		// A file that cannot be written is of no consequence: the next
		// new world starts from the configuration files again.
		const char *invalid = env_t::default_settings.rdwr(&file);
		const char *failed = file.close();
		(void)invalid;
		(void)failed;
	}
}


// Fits the map's proportions into 62 x 62 pixels, with the longer side at 62 and the shorter at no
// less than 14. A 256 x 128 map gives 62 x 31; 1024 x 128 would give 7 for the height and is
// raised to 14. A height of 0 is taken as 1 for the ratio.
scr_size welt_gui_t::preview_size(sint32 width, sint32 height)
{
	const float ratio = (float)width / (float)std::max<sint32>(1, height);
	if(ratio > 1.0f) {
		return scr_size(62, (sint16)std::max<sint32>(14, (sint32)(62.0f / ratio)));
	}
	return scr_size((sint16)std::max<sint32>(14, (sint32)(62.0f * ratio)), 62);
}


// Keeps the pixel array when its size still fits. Otherwise the old array is freed while
// map_preview was last given a pointer to it, so show_preview() must follow before the next draw.
// Both callers fill the new array first.
void welt_gui_t::resize_preview()
{
	const scr_size want = preview_size(sets->get_size_x(), sets->get_size_y());
	if(!map || map->get_width() != (uint32)want.w || map->get_height() != (uint32)want.h) {
		map = std::make_unique<array2d_tpl<system_color_t>>((uint32)want.w, (uint32)want.h);
	}
	map_size = want;
}


void welt_gui_t::show_preview()
{
	map_preview.set_map_data(map.get(), map_size);
}


// Redraws the preview from the height file if one is asked for or already loaded, else from
// computed terrain. If the file cannot be read, the name and flag are cleared and the previous
// picture stays.
void welt_gui_t::update_preview(bool from_heightfield)
{
	preview_updates++;
	if(from_heightfield || loaded_heightfield) {
		if(update_from_heightfield(sets->get_heightfield())) {
			loaded_heightfield = true;
		}
		else {
			loaded_heightfield = false;
			sets->set_heightfield("");
		}
		return;
	}
	resize_preview();
	// Seeded before the first height is computed, so that the picture belongs to the map number in
	// the settings.
	setkelrand(0xFFFFFFFFu, (uint32)sets->get_map_number());
	// Tiles per preview pixel, rounded down, so the samples stay inside the map: 256 tiles over 62
	// pixels give a step of 4 and a last column of 244. map_size is at least 14 either way, so
	// this cannot divide by zero.
	const sint32 sx = sets->get_size_x() / map_size.w;
	const sint32 sy = sets->get_size_y() / map_size.h;
	for(sint32 j = 0; j < map_size.h; j++) {
		for(sint32 i = 0; i < map_size.w; i++) {
			const koord at((sint16)(i * sx), (sint16)(j * sy));
			const sint8 h = karte_t::perlin_hoehe(sets, at, koord::invalid);
			map->at((uint32)i, (uint32)j) = reliefkarte_t::calc_hoehe_farbe(h, sets->get_groundwater());
		}
	}
	sets->set_heightfield("");
	show_preview();
}


// Loads the file, takes over its size and draws it. It returns false for an empty name or a failed
// load, before any setting is changed. The loaded_heightfield flag and the clearing of a bad name
// are left to the callers.
bool welt_gui_t::update_from_heightfield(const char *filename)
{
	dbg->message("welt_gui_t::update_from_heightfield()", "%s", filename ? filename : "");
	if(filename == nullptr || *filename == 0) {
		return false;
	}
	// the conversion the world is created with later
	height_map_loader_t loader(env_t::new_height_map_conversion);
	sint8 *heights = nullptr;
	sint16 w = 0, h = 0;
	if(!loader.get_height_data_from_file(filename, (sint8)sets->get_groundwater(), heights, w, h, false)) {
		return false;
	}
	// The size goes into the settings first, because both update_densities() and resize_preview()
	// read it from there.
	sets->set_size(w, h);
	update_densities();
	x_size.set_value(w);
	y_size.set_value(h);

	resize_preview();
	const sint32 sx = w / map_size.w;
	const sint32 sy = h / map_size.h;
	const sint16 water = (sint16)(sets->get_groundwater() - 1);
	for(sint32 j = 0; j < map_size.h; j++) {
		for(sint32 i = 0; i < map_size.w; i++) {
			// an image smaller than the preview repeats its last pixels
			const sint32 x = std::min<sint32>(i * sx, w - 1);
			const sint32 y = std::min<sint32>(j * sy, h - 1);
			map->at((uint32)i, (uint32)j) = reliefkarte_t::calc_hoehe_farbe(heights[x + y * (sint32)w], water);
		}
	}
	// The height array belongs to this method once the load succeeds, and the last pixel has been
	// read by now.
	delete[] heights;
	show_preview();
	return true;
}


// Brings the window in line with the shared settings before drawing, since other windows may have
// changed them since the last frame.
void welt_gui_t::draw(scr_coord pos, scr_size size)
{
	// Picks up a height file name that has appeared in the settings. The flag or the cleared name
	// then stops the file from being loaded again on every frame.
	if(!loaded_heightfield && sets->get_heightfield()[0] != 0) {
		if(update_from_heightfield(sets->get_heightfield())) {
			loaded_heightfield = true;
		}
		else {
			loaded_heightfield = false;
			sets->set_heightfield("");
		}
	}
	start_game_button.pressed = false;
	open_setting_gui.pressed = win_get_magic(wmagic_settings) != nullptr;
	const bool climates_open = win_get_magic(wmagic_climates) != nullptr;
	open_climate_gui.pressed = climates_open;
	// The river count that the density predicts is compared with the one in the settings. At edge
	// 256 with 10 rivers the density is 25.6 and predicts 10 again, so a difference means the
	// number was changed elsewhere, and the density is taken anew.
	if(climates_open && (river_density != 0 ? rescaled(edge(), river_density) : 0) != sets->get_river_number()) {
		// the climate window changed the number of rivers
		river_density = density(edge(), sets->get_river_number());
	}
	use_beginner_year.pressed = (sets->get_use_timeline() & 1) != 0;
	use_beginner.pressed = sets->get_beginner_mode();
	size_text.clear();
	size_text.printf(translator::translate("Size (%d MB):"), (int)memory_estimate(*sets));
	// The pointer is handed over again after the text is rebuilt, so the label does not depend on
	// the buffer keeping its address.
	size_label.set_text_pointer(size_text.get_str());
	gui_frame_t::draw(pos, size);
}

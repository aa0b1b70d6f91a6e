// The settings window.

#include "settings_frame.h"

#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/settings.h"
#include "../dataobj/tabfile.h"
#include "../dataobj/translator.h"
#include "../kelcity.h"
#include "../kelevent.h"
#include "../kelsys.h"
#include "../kelworld.h"
#include "gui_theme.h"
#include "kelwin.h"

namespace {

// Reads one copy of the main configuration file into the settings; a file
// that does not open is skipped.
void parse_config(settings_t *settings, const char *name)
{
	tabfile_t file;
	if(!file.open(name)) {
		return;
	}
	// parse_kelvconf needs places for three numbers and a path that this window has no use for.
	// One scratch variable can take all three numbers because nothing reads them afterwards.
	sint16 scratch = 0;
	plainstring path;
	settings->parse_kelvconf(file, scratch, scratch, scratch, path);
	file.close();
	// The file is opened a second time so that parse_colours reads from its beginning, not from
	// where parse_kelvconf stopped.
	if(file.open(name)) {
		settings_t::parse_colours(file);
	}
}


// The fields that describe a map already made, which refilling the settings
// of a running world must keep.
struct map_fields_t
{
	// Copies the whole settings object. A reference would not do, since the caller overwrites that
	// object before restore() runs.
	explicit map_fields_t(const settings_t &s) : settings(s) {}
	void restore(settings_t &s) const
	{
		s.set_size(settings.get_size_x(), settings.get_size_y());
		s.set_map_number(settings.get_map_number());
		s.set_rotation(settings.get_rotation());
		s.set_origin(settings.get_origin_x(), settings.get_origin_y());
		s.set_groundwater(settings.get_groundwater());
		s.set_winter_snowline(settings.get_winter_snowline());
		for(int c = 0; c < MAX_CLIMATES; c++) {
			s.set_climate_border(c, settings.get_climate_border(c));
		}
	}
	settings_t settings;
};

} // namespace


// The settings stay owned by the caller and must outlive the window, which writes to them while
// closing. Each scroll pane is given the address of its tab's rows, so both are members and live
// equally long.
settings_frame_t::settings_frame_t(settings_t *settings_par) :
	gui_frame_t(translator::translate("Setting")),
	settings(settings_par),
	scrolly_general(&general),
	scrolly_display(&display),
	scrolly_economy(&economy),
	scrolly_routing(&routing),
	scrolly_costs(&costs),
	scrolly_climates(&climates)
{
	const scr_size button = gui_theme_t::gui_button_size;
	reload_config_button.init(button_t::roundbox, "Kelvconf.tab", scr_coord(gui_theme_t::gui_frame_left, 0), button);
	reload_config_button.attach_listener(this);
	add_component(&reload_config_button);
	load_default_button.init(button_t::roundbox, "Default.sve",
		scr_coord((sint16)(gui_theme_t::gui_frame_left + button.w + gui_theme_t::gui_hspace), 0), button);
	load_default_button.attach_listener(this);
	add_component(&load_default_button);

	init_tabs();

	const sint16 half = (sint16)(button.h / 2);
	for(gui_scrollpane_t *pane : { &scrolly_general, &scrolly_economy, &scrolly_routing, &scrolly_costs,
	                               &scrolly_climates }) {
		pane->get_vertical_bar().step = half;
	}

	tabs.set_pos(scr_coord(gui_theme_t::gui_frame_left, button.h));
	tabs.add_tab(&scrolly_general, translator::translate("General"));
	tabs.add_tab(&scrolly_display, translator::translate("Helligk."));
	tabs.add_tab(&scrolly_economy, translator::translate("Economy"));
	tabs.add_tab(&scrolly_routing, translator::translate("Routing"));
	tabs.add_tab(&scrolly_costs, translator::translate("Costs"));
	tabs.add_tab(&scrolly_climates, translator::translate("Climate Control"));
	add_component(&tabs);

	set_windowsize(scr_size(
		(sint16)(gui_theme_t::gui_frame_right + gui_theme_t::gui_frame_left + 4 * button.w + 3 * gui_theme_t::gui_hspace),
		(sint16)(gui_theme_t::gui_titlebar_height + button.h + gui_tab_panel_t::header_vsize + 18 * half + 3)));
	// The minimum width still has room for the two buttons at the top, and the minimum height for
	// six scroll steps of half a button.
	set_min_windowsize(scr_size((sint16)(gui_theme_t::gui_frame_left + 2 * (button.w + gui_theme_t::gui_hspace)),
		(sint16)(gui_theme_t::gui_titlebar_height + button.h + gui_tab_panel_t::header_vsize + 6 * half + 3)));
	set_resizemode(diagonal_resize);
	// A zero delta changes no size, but runs the resize() below, which fits the tab panel to the
	// window size just set.
	resize(scr_coord(0, 0));
}


void settings_frame_t::init_tabs()
{
	// Each init() deletes its old controls and builds new ones from the stored values, so edits
	// still waiting in the rows are dropped. That happens whenever one of the two buttons is
	// pressed.
	general.init(settings);
	display.init(settings);
	economy.init(settings);
	routing.init(settings);
	costs.init(settings);
	climates.init(settings);
}


bool settings_frame_t::edits_running_world() const
{
	const karte_t *welt = karte_t::world;
	// Compares addresses, not contents: a copy holding the same values as the world's settings
	// does not count.
	return welt && settings == &welt->get_settings();
}


void settings_frame_t::resize(const scr_coord delta)
{
	gui_frame_t::resize(delta);
	const scr_size size = get_windowsize();
	tabs.set_size(scr_size((sint16)(size.w - gui_theme_t::gui_frame_left),
		(sint16)(size.h - gui_theme_t::gui_titlebar_height - gui_theme_t::gui_button_size.h)));
}


bool settings_frame_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	// Must be taken before either branch below changes the settings.
	const map_fields_t map(*settings);
	if(comp == &reload_config_button) {
		// Environment and settings go back to their defaults first, so a key that none of the
		// files names ends at its default and not at its former value.
		env_t::init();
		*settings = settings_t();
		dr_chdir(env_t::program_dir);
		parse_config(settings, "config/kelvconf.tab");
		stadt_t::cityrules_init(env_t::objfilename.c_str());
		// Set again so that objfilename is resolved from the program directory, whatever directory
		// cityrules_init leaves. With an empty objfilename the directory stays here and the same
		// file is parsed twice.
		dr_chdir(env_t::program_dir);
		if(env_t::objfilename.c_str() && *env_t::objfilename.c_str()) {
			dr_chdir(env_t::objfilename.c_str());
		}
		parse_config(settings, "config/kelvconf.tab");
		// The user's own file comes last, so its entries are applied on top of the other two.
		dr_chdir(env_t::user_dir);
		parse_config(settings, "kelvconf.tab");
	}
	else if(comp == &load_default_button) {
		dr_chdir(env_t::user_dir);
		loadsave_t file;
		if(file.rd_open("default.sve")) {
			// A record that the game could not run with is not taken.
			settings_t loaded = *settings;
			// Reads into a copy, so a record that fails halfway leaves the current settings as
			// they were. The result of close() counts too, and both must be null.
			const char *invalid = loaded.rdwr(&file);
			const char *failed = file.close();
			if(!invalid && !failed) {
				*settings = loaded;
			}
		}
	}
	else {
		return true;
	}
	// For a running world the size, rotation, borders and other map fields must go on matching the
	// map that exists.
	if(edits_running_world()) {
		map.restore(*settings);
	}
	// Runs even if default.sve was not taken; the rows then show the unchanged settings again.
	init_tabs();
	return true;
}


bool settings_frame_t::infowin_event(const event_t *ev)
{
	// The rows are collected before the base class handles the closing.
	if(ev->ev_class == EV_WINDOW && ev->ev_code == WIN_CLOSE) {
		general.read(settings);
		display.read(settings);
		routing.read(settings);
		economy.read(settings);
		costs.read(settings);
		climates.read(settings);
		// Has to follow display.read(), which puts the edited colour numbers into env_t.
		env_t_rgb_to_system_colors();
	}
	return gui_frame_t::infowin_event(ev);
}

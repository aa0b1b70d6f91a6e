// The scenario chooser.

#include "scenario_frame.h"
#include "scenario_info.h"

#include "../dataobj/environment.h"
#include "../dataobj/scenario.h"
#include "../dataobj/settings.h"
#include "../dataobj/translator.h"
#include "../keltool.h"
#include "../kelworld.h"
#include "gui_theme.h"
#include "kelwin.h"
#include "messagebox.h"

// Offers the scenario folders found in the search folders and starts the chosen one on the running
// world. The constructor only registers the folders; the base class fills the list later through
// check_file() and get_info(), and a chosen row ends in item_action(). The server checkbox is read
// at that moment, so its state counts only when a scenario is picked.
scenario_frame_t::scenario_frame_t() :
	savegame_frame_t(nullptr, true, nullptr, false)
{
	set_name(translator::translate("Load scenario"));
	const std::string pak = env_t::objfilename.c_str() ? env_t::objfilename.c_str() : "";
	if(env_t::default_settings.get_with_private_paks()) {
		add_path(("addons/" + pak + "scenario/").c_str());
	}
	add_path((std::string(env_t::program_dir) + pak + "scenario/").c_str());

	server_checkbox.init(button_t::square_automatic, "Start this as a server");
	add_component(&server_checkbox);
	container.set_focus(nullptr);
	set_windowsize(get_windowsize());
}


void scenario_frame_t::set_windowsize(scr_size size)
{
	savegame_frame_t::set_windowsize(size);
	const sint16 row_y = ok_button.get_pos().y;
	const sint16 row_h = ok_button.get_size().h;
	// Centred on the "Ok" row: a row 20 high and a box 14 high put the box 3 pixels below row_y.
	// The base class has to place the "Ok" button first.
	server_checkbox.set_pos(
		scr_coord(gui_theme_t::gui_frame_left, (sint16)(row_y + (row_h - server_checkbox.get_size().h) / 2)));
}


bool scenario_frame_t::check_file(const char *path, const char *)
{
	return folder_holds(path, "scenario.nut");
}


const char *scenario_frame_t::get_info(const char *path)
{
	// Kept in a member because the returned pointer must outlive this call; the next call
	// overwrites it.
	info = get_filename(path, false);
	return info.c_str();
}


bool scenario_frame_t::item_action(const char *path)
{
	karte_t *world = karte_t::world;
	if(!world) {
		return true;
	}
	world->switch_server(server_checkbox.pressed, true);
	scenario_t *scenario = new scenario_t(world);
	const std::string folder = get_basename(path);
	const std::string name = get_filename(path, true);
	// A null result means success. On failure the server mode is taken back and the scenario is
	// deleted here, as the world has not been given it yet.
	if(const char *err = scenario->init(folder.c_str(), name.c_str(), world)) {
		if(env_t::server) {
			world->switch_server(false, true);
		}
		create_win(new news_img(translator::translate(err)), wt_info, wmagic_none);
		delete scenario;
		return true;
	}
	world->set_scenario(scenario);
	world->set_pause(false);
	// An information window left from an earlier scenario has to go first, or open() would reuse
	// it with the tabs it was built with.
	destroy_win(wmagic_scenario_info);
	tool_t::update_toolbars();
	scenario_info_t::open("info");
	if(env_t::server) {
		// The list server learns of the new game only now that it runs.
		world->announce_server(0);
	}
	return true;
}

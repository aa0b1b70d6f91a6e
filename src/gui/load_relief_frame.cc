// The height map chooser.

#include "load_relief_frame.h"

#include <string>

#include "../dataobj/environment.h"
#include "../dataobj/height_map.h"
#include "../dataobj/settings.h"
#include "../dataobj/translator.h"
#include "gui_theme.h"
#include "kelwin.h"
#include "welt.h"


load_relief_frame_t::load_relief_frame_t(settings_t *settings_) :
	savegame_frame_t(nullptr, false, "maps/", env_t::show_delete_buttons),
	settings(settings_)
{
	set_name(translator::translate("Lade Relief"));
	// The parts are joined without separators, so each folder part has to bring its own trailing
	// slash. A null name is replaced, since appending a null pointer to a std::string is
	// undefined.
	add_path((std::string(env_t::program_dir) + (env_t::objfilename.c_str() ? env_t::objfilename.c_str() : "") +
		"maps/").c_str());
	maximize_checkbox.init(button_t::square_automatic, "Maximize height levels");
	maximize_checkbox.pressed = env_t::new_height_map_conversion;
	add_component(&maximize_checkbox);
	settings->set_heightfield("");
	// The layout runs again now that the check box exists, which places it beside the buttons.
	set_windowsize(get_windowsize());
}


void load_relief_frame_t::set_windowsize(scr_size size)
{
	// The base goes first because the check box takes its row and its width from where "Ok" ends
	// up. With "Ok" at x 200, a left border of 10 and a gap of 4, the box gets 186; a negative
	// width becomes 0.
	savegame_frame_t::set_windowsize(size);
	const sint16 left = gui_theme_t::gui_frame_left;
	const sint16 w = (sint16)(ok_button.get_pos().x - left - gui_theme_t::gui_hspace);
	maximize_checkbox.set_pos(scr_coord(left, ok_button.get_pos().y));
	maximize_checkbox.set_size(scr_size(w > 0 ? w : 0, gui_theme_t::gui_button_size.h));
}


bool load_relief_frame_t::read_size(const char *path, sint16 &w, sint16 &h) const
{
	height_map_loader_t loader(maximize_checkbox.pressed);
	sint8 *heights = nullptr;
	// Both start at 0, so a loader that succeeds without setting a size still counts as
	// unreadable.
	w = h = 0;
	return loader.get_height_data_from_file(path, (sint8)settings->get_groundwater(), heights, w, h, true) && w > 0 &&
		h > 0;
}


bool load_relief_frame_t::check_file(const char *path, const char *)
{
	// The size is thrown away here; get_info reads the file again to show it.
	sint16 w, h;
	return read_size(path, w, h);
}


const char *load_relief_frame_t::get_info(const char *path)
{
	// The check box state is stored on each call, and the constructor takes it up again for the
	// next chooser.
	env_t::new_height_map_conversion = maximize_checkbox.pressed;
	sint16 w, h;
	info.clear();
	if(read_size(path, w, h)) {
		char text[32];
		snprintf(text, sizeof(text), "%i x %i", (int)w, (int)h);
		info = text;
	}
	// The pointer refers to the info member and holds only until the next call. A readable map of
	// 512 by 256 gives "512 x 256".
	return info.c_str();
}


bool load_relief_frame_t::item_action(const char *path)
{
	settings->set_heightfield(path);
	// The cast gives null both when no such window is open and when it is of another type; the
	// setting is stored in either case.
	if(welt_gui_t *new_world = dynamic_cast<welt_gui_t *>(win_get_magic(wmagic_new_world))) {
		new_world->update_preview(true);
	}
	return false;
}

#ifndef GUI_SCENARIO_FRAME_H
#define GUI_SCENARIO_FRAME_H

// The scenario chooser: the scenario folders (each with its
// "scenario.nut") of the pakset's addons, while addons are loaded, and of
// the pakset itself; choosing one starts it on the running world.

#include <string>

#include "savegame_frame.h"
#include "components/gui_button.h"

class scenario_frame_t : public savegame_frame_t
{
public:
	scenario_frame_t();

	const char *get_help_filename() const override { return "scenario.txt"; }
	void set_windowsize(scr_size size) override;

	button_t &get_server_checkbox() { return server_checkbox; }
	const vector_tpl<std::string> &get_folders() const { return folders; }

protected:
	bool check_file(const char *path, const char *suffix) override;
	const char *get_info(const char *path) override;
	bool item_action(const char *path) override;
	bool del_action(const char *path) override { return item_action(path); }

private:
	button_t server_checkbox;
	std::string info;
};

#endif

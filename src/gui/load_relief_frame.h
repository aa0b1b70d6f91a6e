#ifndef GUI_LOAD_RELIEF_FRAME_H
#define GUI_LOAD_RELIEF_FRAME_H

// The height map chooser: the readable height-map images of "maps/" with
// their sizes; choosing one makes it the new world's height map and redraws
// the new-world window's preview from it.

#include "savegame_frame.h"
#include "components/gui_button.h"

class settings_t;

class load_relief_frame_t : public savegame_frame_t
{
public:
	// The settings of the new world (not owned).
	explicit load_relief_frame_t(settings_t *settings);

	const char *get_help_filename() const override { return "load_relief.txt"; }
	void set_windowsize(scr_size size) override;

	button_t &get_maximize_checkbox() { return maximize_checkbox; }

protected:
	bool check_file(const char *path, const char *suffix) override;
	const char *get_info(const char *path) override;
	bool item_action(const char *path) override;

private:
	// The size of a readable height map; false for any other file.
	bool read_size(const char *path, sint16 &w, sint16 &h) const;

	settings_t *settings;
	button_t maximize_checkbox;
	std::string info;
};

#endif

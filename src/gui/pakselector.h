#ifndef GUI_PAKSELECTOR_H
#define GUI_PAKSELECTOR_H

// The pakset chooser of the start-up: the pakset folders of the program
// folder in byte order, each with a button that loads it alone and, where
// the user folder has addons for it, one that loads it with them.

#include "savegame_frame.h"
#include "components/gui_textarea.h"
#include "../utils/cbuffer.h"

class pakselector_t : public savegame_frame_t
{
public:
	pakselector_t();

	bool has_title() const override { return false; }
	const char *get_help_filename() const override { return ""; }
	void set_windowsize(scr_size size) override;
	// Lists the paksets; when there is just one without addons it is
	// chosen at once (`env_t::objfilename` is set).
	void fill_list() override;

protected:
	bool check_file(const char *path, const char *suffix) override;
	const char *get_info(const char *) override { return ""; }
	bool item_action(const char *path) override;
	bool del_action(const char *path) override;

private:
	// Takes the pakset of the folder, with or without its addons.
	void choose(const char *path, bool with_addons);

	cbuffer_t notice;
	gui_textarea_t notice_area;
	sint16 name_width = 0;
	sint16 addons_width = 0;
};

#endif

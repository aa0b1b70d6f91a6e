#ifndef GUI_THEMESELECTOR_H
#define GUI_THEMESELECTOR_H

// The theme chooser: the ".tab" themes of the program's and the user's
// "themes/" folders by their display names. A click applies the theme at
// once; "Cancel" returns to the theme in use when the chooser opened.

#include <string>

#include "savegame_frame.h"

class themeselector_t : public savegame_frame_t
{
public:
	themeselector_t();

	uint32 get_rdwr_id() override { return 3; }
	void rdwr(loadsave_t *file) override;

	// The display name of a theme file: its first object's "name" without
	// surrounding blanks; empty when the file cannot be read.
	static std::string theme_name(const char *path);

	// The theme file to return to; empty while no choice is pending.
	static std::string undo;

	// Runs "Cancel" as its button does, without closing (for the tests).
	bool cancel() { return cancel_action(""); }

protected:
	const char *get_info(const char *path) override;
	bool item_action(const char *path) override;
	bool ok_action(const char *name) override;
	bool cancel_action(const char *name) override;
	void fill_list() override;

private:
	std::string info_buffer;
};

#endif

#ifndef GUI_AI_SELECTOR_H
#define GUI_AI_SELECTOR_H

// The chooser of a company's script: the AI folders (each with its
// "ai.nut") of the user's addons and of the program; choosing one starts it
// for the company.

#include <string>

#include "savegame_frame.h"
#include "../utils/cbuffer.h"

class ai_selector_t : public savegame_frame_t
{
public:
	explicit ai_selector_t(uint8 player_nr);

	const char *get_help_filename() const override { return "ai_selector.txt"; }

protected:
	bool check_file(const char *path, const char *suffix) override;
	const char *get_info(const char *path) override;
	bool item_action(const char *path) override;
	bool del_action(const char *path) override { return item_action(path); }

private:
	cbuffer_t title_text;
	uint8 player_nr;
	std::string info;
};

#endif

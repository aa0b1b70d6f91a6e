// The chooser of a company's script.

#include "ai_selector.h"

#include "../dataobj/environment.h"
#include "../dataobj/translator.h"
#include "../kelworld.h"
#include "../player/ai_scripted.h"
#include "kelwin.h"
#include "messagebox.h"


// Lists the folders that hold an "ai.nut" and starts the chosen script for one company. The
// constructor registers the search paths, check_file filters what is found there, get_info
// supplies the text and item_action does the start. Only the player number is kept, so the company
// is looked up afresh at the moment of choice.
ai_selector_t::ai_selector_t(uint8 nr) :
	savegame_frame_t(nullptr, true, nullptr, false),
	player_nr(nr)
{
	title_text.printf("%s - %d", translator::translate("Load Scripted AI"), (int)nr);
	set_name(title_text.get_str());
	add_path("addons/ai/");
	add_path((std::string(env_t::program_dir) + "ai/").c_str());
	container.set_focus(nullptr);
}


bool ai_selector_t::check_file(const char *path, const char *)
{
	return folder_holds(path, "ai.nut");
}


const char *ai_selector_t::get_info(const char *path)
{
	// The name is kept in a member because only a pointer is returned; the next call overwrites
	// it.
	info = get_filename(path, false);
	return info.c_str();
}


bool ai_selector_t::item_action(const char *path)
{
	karte_t *world = karte_t::world;
	// The number is checked before the lookup, and the cast gives null for a company that is not a
	// scripted one.
	ai_scripted_t *ai = world && player_nr < MAX_PLAYER_COUNT ?
		dynamic_cast<ai_scripted_t *>(world->get_player(player_nr)) : nullptr;
	if(ai == nullptr || ai->has_script()) {
		// a human company, an empty slot, or one already scripted
		return true;
	}
	const std::string folder = get_basename(path);
	const std::string name = get_filename(path, true);
	if(const char *err = ai->init(folder.c_str(), name.c_str())) {
		// another script may be tried
		create_win(new news_img(translator::translate(err)), wt_info, wmagic_none);
		return false;
	}
	return true;
}

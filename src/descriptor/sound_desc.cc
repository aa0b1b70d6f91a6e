// The sound registry: the system sounds from the pakset's sound list, and
// sound files loaded by name from its sound folder.

#include "sound_desc.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "../dataobj/environment.h"
#include "../dataobj/tabfile.h"
#include "../kelsound.h"
#include "../sound/sound.h"
#include "../tpl/hashtable_tpl.h"
#include "../utils/log.h"
#include "ground_desc.h"

// Turns sound file names into sample numbers and keeps the numbers of the system and ambient
// sounds. init() must run before nodes are registered, since it switches registration on and sets
// the folder that get_sound_id() puts before a name. The sound list and the sound nodes both load
// through get_sound_id(), whose table lets a loaded file be found again by name. Both also write
// compatible_sound_id, so a node registered after init() replaces the list's entry in its slot.
sint16 sound_desc_t::compatible_sound_id[MAX_COMPATIBLE] = { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1 };
sint16 sound_desc_t::beach_sound = 0;
sint16 sound_desc_t::forest_sound = 0;
sint16 sound_desc_t::climate_sounds[MAX_CLIMATES] = {};

namespace {

// While this is false register_desc() refuses every node; get_sound_id() does not look at it.
bool sound_on = false;
std::string sound_path;

// The table is built on the first call, so using it does not depend on the order in which static
// objects are constructed.
plainstringhashtable_tpl<sint16> &name_sound()
{
	static plainstringhashtable_tpl<sint16> table;
	return table;
}

// Slot 15 is read at each call, so a later change to it is seen. The sign is tested before the
// cast, which would turn -1 into 65535.
uint16 last_system_sound()
{
	const sint16 id = sound_desc_t::compatible_sound_id[sound_desc_t::MAX_COMPATIBLE - 1];
	return id < 0 ? NO_SOUND : (uint16)id;
}

// Names come from pak files: they must stay inside the sound folder.
bool is_safe_name(const char *name)
{
	if(name[0] == '/' || name[0] == '\\' || strchr(name, ':')) {
		return false;
	}
	// Only a path part of exactly two dots is refused: "a/../b.wav" fails, "a..b.wav" passes.
	for(const char *p = name; *p; ) {
		const size_t part = strcspn(p, "/\\");
		if(part == 2 && p[0] == '.' && p[1] == '.') {
			return false;
		}
		p += part;
		if(*p) {
			p++;
		}
	}
	return true;
}

} // namespace


void sound_desc_t::init()
{
	sound_on = true;
	sound_path = std::string(env_t::program_dir) + (env_t::objfilename.c_str() ? env_t::objfilename.c_str() : "") + "sound/";
	sound_set_last_system_sound_reader(last_system_sound);

	tabfile_t file;
	// Without the list the ambient sounds are not looked up either and keep their values.
	if(!file.open((sound_path + "sound.tab").c_str())) {
		return;
	}
	dbg->message("sound_desc_t::init()", "successfully opened sound/sound.tab");
	tabfileobj_t contents;
	file.read(contents);
	for(int i = 0; i < MAX_COMPATIBLE; i++) {
		char key[24];
		snprintf(key, sizeof(key), "sound[%i]", i);
		const char *name = contents.get(key);
		// The test for above 0 stops at the terminating zero, so a value of blanks alone leaves
		// its slot unchanged.
		while(*name > 0 && *name <= 32) {
			name++;
		}
		if(*name) {
			dbg->message("sound_desc_t::init()", "reading sound %s", name);
			compatible_sound_id[i] = get_sound_id(name);
			dbg->message("sound_desc_t::init()", "assigned system sound %d to sound %s (id=%i)", i, name, compatible_sound_id[i]);
		}
	}
	beach_sound = get_sound_id("beaches.wav");
	forest_sound = get_sound_id("forest.wav");
	for(int c = 0; c < MAX_CLIMATES; c++) {
		char name[48];
		snprintf(name, sizeof(name), "%s.wav", ground_desc_t::get_climate_name_from_bit((climate)c));
		climate_sounds[c] = get_sound_id(name);
	}
}


sint16 sound_desc_t::get_sound_id(const char *name)
{
	if(name == nullptr || *name == 0) {
		return NO_SOUND_ID;
	}
	const sint16 *known = name_sound().access(name);
	if(known && *known != NO_SOUND_ID) {
		dbg->message("sound_desc_t::get_sound_id()", "successfully retrieved sound %s internal id %i", name, *known);
		return *known;
	}
	if(!is_safe_name(name)) {
		dbg->warning("sound_desc_t::get_sound_id()", "sound \"%s\" refused: the name leaves the sound folder", name);
		return NO_SOUND_ID;
	}
	const int id = dr_load_sample((sound_path + name).c_str());
	// Numbers are kept as sint16, so one above 32767 counts as a failed load.
	if(id < 0 || id > 0x7FFF) {
		dbg->warning("sound_desc_t::get_sound_id()", "sound \"%s\" not found", name);
		return NO_SOUND_ID;
	}
	name_sound().set(name, (sint16)id);
	dbg->message("sound_desc_t::get_sound_id()", "successfully loaded sound %s internal id %i", name, id);
	return (sint16)id;
}


bool sound_desc_t::register_desc(sound_desc_t *desc)
{
	if(!sound_on) {
		return false;
	}
	desc->sound_id = get_sound_id(desc->get_name());
	// The file is loaded before the slot is checked: a node with nr 9 gets its sound_id but enters
	// no slot and returns false.
	if(desc->sound_id != NO_SOUND_ID && desc->nr < MAX_NODE_COMPATIBLE) {
		compatible_sound_id[desc->nr] = desc->sound_id;
		dbg->message("sound_desc_t::get_sound_id()", "successfully registered sound %s internal id %i as compatible sound %i",
			desc->get_name(), desc->sound_id, desc->nr);
		return true;
	}
	dbg->warning("sound_desc_t::get_sound_id()", "failed to register sound %s internal id %i",
		desc->get_name() ? desc->get_name() : "", desc->sound_id);
	return false;
}


void sound_desc_t::reset()
{
	sound_on = false;
	sound_path.clear();
	name_sound().clear();
	for(sint16 &id : compatible_sound_id) {
		id = NO_SOUND_ID;
	}
	beach_sound = forest_sound = 0;
	for(sint16 &id : climate_sounds) {
		id = 0;
	}
	sound_set_last_system_sound_reader(nullptr);
}

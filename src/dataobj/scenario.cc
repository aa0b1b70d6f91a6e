// A world's scenario: starting it, its script's per-step, monthly and
// yearly calls, winning and losing, its text files and its information
// window.

#include "scenario.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "environment.h"
#include "loadsave.h"
#include "translator.h"
#include "../ifc/window_services.h"
#include "../kelmem.h"
#include "../keltool.h"
#include "../kelmesg.h"
#include "../kelworld.h"
#include "../network/network.h"
#include "../network/network_cmd_scenario.h"
#include "../player/kelplay.h"
#include "../script/api/api.h"
#include "../script/api_function.h"
#include "../script/api_param.h"
#include "../script/script.h"
#include "../tpl/hashtable_tpl.h"
#include "../utils/log.h"

namespace {

// The text files of the running scenario, by their full path.
plainstringhashtable_tpl<plainstring> &cached_text_files()
{
	// Never destroyed: a scenario that dies at the program's end still
	// finds it.
	static auto *files = new plainstringhashtable_tpl<plainstring>();
	return *files;
}

// The late completion answers of "is_scenario_completed".
bool set_completed_callback(uint8 player_nr, sint32 percent)
{
	// The world and its scenario are looked up when the answer arrives, since a late answer may
	// come after the scenario that asked is gone. False tells that nobody took it.
	scenario_t *scen = karte_t::world ? karte_t::world->get_scenario() : nullptr;
	return scen && scen->set_completion(player_nr, percent);
}

// A text call that a client's request started has finished on the server:
// the answer is cached, so that the next request within the freshness
// period costs no script call, and sent to the client.
bool server_text_answered(const char *function, const char *result, uint32 client_id)
{
	if(function) {
		dynamic_string::record_result(function, result);
	}
	return nwc_scenario_t::record_result(function, result, client_id);
}

} // namespace


// Walks the name part by part, splitting at both kinds of slash so that the result is the same on
// each platform. Only a part that is exactly ".." is refused: "maps/../x.sve" fails, while
// "maps/..x.sve" passes. The second character is tested for ':' to catch drive names such as
// "c:x".
bool scenario_path_is_confined(const char *name)
{
	if(name == nullptr || name[0] == 0 || name[0] == '/' || name[0] == '\\' || (name[0] && name[1] == ':')) {
		return false;
	}
	const char *part = name;
	for(const char *p = name;; p++) {
		if(*p == '/' || *p == '\\' || *p == 0) {
			if(p - part == 2 && part[0] == '.' && part[1] == '.') {
				return false;
			}
			// The end of the name is tested after the part check, so that a trailing ".." as in
			// "maps/.." is still caught.
			if(*p == 0) {
				break;
			}
			part = p + 1;
		}
	}
	return true;
}


bool scenario_is_plain_folder_name(const char *name)
{
	if(name == nullptr || name[0] == 0 || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) {
		return false;
	}
	return strpbrk(name, "/\\") == nullptr;
}


// Starts without a script. The text cache is shared by the whole program, so making a scenario
// empties it for any other one too.
scenario_t::scenario_t(karte_t *w) : welt(w), what_scenario(INACTIVE)
{
	cached_text_files().clear();
}


scenario_t::~scenario_t()
{
	delete script;
	script = nullptr;
	clear_rule_list();
	cached_text_files().clear();
}


// The list holds owning pointers: the rules are deleted before the list forgets them.
void scenario_t::clear_rule_list()
{
	for(forbidden_t *rule : rule_list) {
		delete rule;
	}
	rule_list.clear();
}


// Order matters here: the script must be loaded before it can name its map, and the map must be in
// place before "start" runs. The error returns before the map is loaded leave what_scenario as it
// was.
const char *scenario_t::init(const char *folder, const char *name, karte_t *world)
{
	welt = world;
	scenario_name = name;
	// The two names are joined without a separator, so folder has to bring its own: "scenario/"
	// and "island" give "scenario/island/". load_script reads scenario_path, so it is set first.
	scenario_path = (std::string(folder ? folder : "") + (name ? name : "") + "/").c_str();

	const std::string script_file = std::string(scenario_path.c_str()) + "scenario.nut";
	if(!load_script(script_file.c_str())) {
		dbg->warning("scenario_t::init()", "could not load script file %s", script_file.c_str());
		return "Loading scenario script failed";
	}

	plainstring mapfile;
	const char *err = script->call_function(script_vm_t::FORCE, "get_map_file", mapfile);
	if(err) {
		dbg->warning("scenario_t::init()", "error [%s] calling get_map_file", err);
		return "No scenario map specified";
	}
	// "<attach>" keeps the world that is already loaded. A null answer is not "<attach>" and goes
	// on to the path check, which refuses null, so it ends as a map that could not be loaded.
	if(mapfile.c_str() == nullptr || strcmp(mapfile.c_str(), "<attach>") != 0) {
		const std::string map_path = std::string(folder ? folder : "") + (name ? name : "") + "/" +
		                             (mapfile.c_str() ? mapfile.c_str() : "");
		// The map must lie inside the scenario's folder.
		if(!scenario_path_is_confined(mapfile.c_str()) || !welt->load(map_path.c_str())) {
			dbg->warning("scenario_t::init()", "error loading savegame %s", map_path.c_str());
			return "Could not load scenario map!";
		}
		welt->get_settings().set_filename((std::string(name ? name : "") + ".sve").c_str());
		// Only a freshly loaded map gets a new coordinate transform; an attached world keeps the
		// one it has.
		script_api::coordinate_transform_t::initialize();
	}

	load_compatibility_script();
	translator::load_files_from_folder(scenario_path.c_str(), "scenario");
	cached_text_files().clear();
	// Set only now that script and map are there. eval_string and the broadcast in update_won_lost
	// both depend on this mode.
	what_scenario = SCRIPTED;
	finish_script_start();

	// Must come before "start" is called: set_completed_callback finds the scenario through the
	// world, not through a pointer of its own.
	welt->set_scenario(this);
	if(welt->get_message()) {
		welt->get_message()->clear();
	}
	// The month counts on from year 0: 23165 gives the year 1930 (23165 / 12) and month 5 (23165 %
	// 12), with month 0 as January.
	const uint32 month = welt->get_current_month();
	welt->get_settings().set_starting_year((sint16)(month / 12));
	welt->get_settings().set_starting_month((sint16)(month % 12));

	script->set_my_player(PLAYER_UNOWNED);
	// An error from "start" is only logged; init still reports success, as the map has been loaded
	// by now.
	if(const char *start_err = script->call_function(script_vm_t::QUEUED, "start")) {
		dbg->warning("scenario_t::init()", "error [%s] calling start", start_err);
	}
	return nullptr;
}


// Needed after every load_script that is to run a game, because the callbacks are registered in
// the script instance itself and a new instance has none. The name given here must match the one
// step passes to prepare_callback.
void scenario_t::finish_script_start()
{
	sq_pushregistrytable(script->get_vm());
	script_api::register_method(script->get_vm(), &set_completed_callback, "scenario_t_set_completed");
	sq_poptop(script->get_vm());
	nwc_scenario_t::init(script);
}


// The network command's registration lives here, with the script host:
// the network layer itself cannot reach into a script.
void nwc_scenario_t::init(script_vm_t *script)
{
	if(script == nullptr) {
		return;
	}
	sq_pushregistrytable(script->get_vm());
	script_api::register_method(script->get_vm(), &server_text_answered, "nwc_scenario_t_record_result");
	sq_poptop(script->get_vm());
}


const char *scenario_t::answer_text_request(const char *key, uint32 client_id)
{
	if(script == nullptr || key == nullptr) {
		return nullptr;
	}
	// The empty text holds the place of the result parameter of server_text_answered; key and
	// client_id travel along, so that a late answer finds its cache entry and its client.
	script->prepare_callback("nwc_scenario_t_record_result", 2, key, (const char *)"", client_id);
	const char *text = dynamic_string::fetch_result(key, script, nullptr, false);
	// When the cache answered, no script call used the callback. Clearing it keeps it from being
	// attached to the next, unrelated call.
	script->clear_pending_callback();
	return text;
}


// Replaces the running instance, so pointers from get_script are stale afterwards. The base
// scripts and the exported functions go in before the scenario's file, which may use them as soon
// as it runs. On failure the instance stays in script, where get_error_text can still read its
// error.
bool scenario_t::load_script(const char *filename)
{
	delete script;
	script = new script_vm_t(scenario_path.c_str(), "script-scenario.log");
	export_global_constants(script->get_vm());
	if(!load_base_script(script, "script_base.nut") || !load_base_script(script, "scenario_base.nut")) {
		return false;
	}
	register_export_function(script->get_vm(), true);
	// The registration returns no result of its own, so its success is read from the instance.
	if(const char *err = script->get_error()) {
		dbg->error("scenario_t::load_script()", "error [%s] calling register_export_function", err);
		return false;
	}
	dynamic_string::init(script);
	if(const char *err = script->call_script(filename)) {
		dbg->warning("scenario_t::load_script()", "error [%s] calling %s", err, filename);
		return false;
	}
	return true;
}


void scenario_t::load_compatibility_script()
{
	plainstring version;
	if(const char *err = script->call_function(script_vm_t::FORCE, "get_api_version", version)) {
		dbg->warning("scenario_t::load_compatibility_script()", "error [%s] calling get_api_version", err);
		// A script that cannot tell its version is treated as one written for 120.1, so it still
		// gets the compatibility functions.
		version = "120.1";
	}
	// "*" asks for the current interface as it is: no compatibility script is loaded.
	if(version.c_str() && strcmp(version.c_str(), "*") == 0) {
		return;
	}
	if(load_base_script(script, "script_compat.nut")) {
		plainstring dummy;
		if(const char *err = script->call_function(script_vm_t::FORCE, "compat", dummy, version)) {
			dbg->warning("scenario_t::load_compatibility_script()", "error [%s] calling compat", err);
		}
	}
}


// Asks the script about each company that has neither won nor lost, then merges the results in one
// go. On a client there is no script, and only the texts of an open window are refreshed.
void scenario_t::step()
{
	if(script == nullptr) {
		if(what_scenario == SCRIPTED_NETWORK && window_services().is_window_open(180)) {
			refresh_texts(false);
		}
		return;
	}
	uint16 new_won = 0;
	uint16 new_lost = 0;
	for(uint8 i = 0; i < PLAYER_UNOWNED; i++) {
		const uint16 bit = (uint16)(1u << i);
		if(welt->get_player(i) == nullptr || ((won_mask | lost_mask) & bit) != 0) {
			continue;
		}
		// The 0 holds the place of percent in set_completed_callback; i tells it later which
		// company the answer is for.
		script->prepare_callback("scenario_t_set_completed", 2, i, (sint32)0);
		sint32 percent = 0;
		const char *err = script->call_function(script_vm_t::QUEUED, "is_scenario_completed", percent, i);
		script->clear_pending_callback();
		// The player is fetched again, so that no pointer is kept across the script call.
		if(player_t *player = welt->get_player(i)) {
			// A suspended call has no answer yet and percent is still the initial 0; storing it
			// would overwrite the last known value. The answer arrives through set_completion
			// instead.
			if(!script_vm_t::is_call_suspended(err)) {
				if(err) {
					// A failed call counts as no progress, so a script error neither wins nor
					// loses the game.
					percent = 0;
				}
				player->set_scenario_completion(percent);
				if(percent >= 100) {
					new_won |= bit;
				}
				else if(percent < 0) {
					new_lost |= bit;
				}
			}
		}
	}
	// Merged after the loop, because one winner makes the others lose: companies 0 and 1 finishing
	// in the same step give new_won = 3 and win together. Merged one by one, company 1 would be
	// marked lost before it was asked.
	update_won_lost(new_won, new_lost);
	if(window_services().is_window_open(180)) {
		refresh_texts(false);
	}
	// The toolbars are rebuilt at most once per step, however many rules have changed.
	if(rules_changed) {
		tool_t::update_toolbars();
		rules_changed = false;
	}
}


void scenario_t::refresh_texts(bool force)
{
	player_t *player = welt ? welt->get_active_player() : nullptr;
	info_text.update(script, player, force);
	goal_text.update(script, player, force);
	rule_text.update(script, player, force);
	result_text.update(script, player, force);
	about_text.update(script, player, force);
	debug_text.update(script, player, force);
	description_text.update(script, player, force);
}


void scenario_t::update_scenario_texts()
{
	refresh_texts(false);
}


void scenario_t::new_month()
{
	if(script) {
		script->call_function(script_vm_t::QUEUED, "new_month");
	}
}


void scenario_t::new_year()
{
	if(script) {
		script->call_function(script_vm_t::QUEUED, "new_year");
	}
}


// Takes one company's answer outside the loop of step. Values from 0 to 99 are only stored; a
// company already in the matching mask is not merged again, so a repeated answer does not open the
// result window twice.
bool scenario_t::set_completion(uint8 player_nr, sint32 percent)
{
	player_t *player = player_nr < PLAYER_UNOWNED && welt ? welt->get_player(player_nr) : nullptr;
	if(player == nullptr) {
		return false;
	}
	player->set_scenario_completion(percent);
	const uint16 bit = (uint16)(1u << player_nr);
	if(percent < 0 && (lost_mask & bit) == 0) {
		update_won_lost(0, bit);
	}
	else if(percent >= 100 && (won_mask & bit) == 0) {
		update_won_lost(bit, 0);
	}
	return true;
}


sint32 scenario_t::get_completion(uint32 player_nr)
{
	if(player_nr >= PLAYER_UNOWNED || what_scenario == INACTIVE) {
		return 0;
	}
	const uint16 bit = (uint16)(1u << player_nr);
	// The won bit is tested first because a company can hold both. If company 0 wins, lost_mask
	// becomes 0xFFFE; should a late answer then let company 1 win, its complement 0xFFFD adds bit
	// 0 to lost_mask. Both still report 100.
	if(won_mask & bit) {
		return 100;
	}
	if(lost_mask & bit) {
		return -1;
	}
	player_t *player = welt ? welt->get_player((uint8)player_nr) : nullptr;
	sint32 percent = 0;
	if(what_scenario == SCRIPTED_NETWORK) {
		char key[32];
		// The client has no script to ask, so it looks up the text under the server's key, for
		// company 3 "is_scenario_completed(3)". Until an answer is known the result is 0.
		snprintf(key, sizeof(key), "is_scenario_completed(%u)", (unsigned)player_nr);
		const char *text = dynamic_string::fetch_result(key, nullptr, nullptr, false);
		percent = text ? (sint32)atoi(text) : 0;
		if(player) {
			player->set_scenario_completion(percent);
		}
	}
	else if(player) {
		percent = player->get_scenario_completion();
	}
	// Only the upper end is cut: a negative value means lost and has to get through.
	return percent > 100 ? 100 : percent;
}


void scenario_t::update_won_lost(uint16 won, uint16 lost)
{
	const uint16 old_won = won_mask;
	const uint16 old_lost = lost_mask;
	if(won) {
		won_mask |= won;
		// Any winner decides the game for the rest: the losers passed in are replaced by everyone
		// who is not in won. With won = 0x0002, lost becomes 0xFFFD.
		lost = (uint16)~won;
	}
	if(lost) {
		lost_mask |= lost;
	}
	// Compared with the old masks so that a call that changes nothing, as in most steps, sends
	// nothing.
	if(env_t::server && what_scenario == SCRIPTED && (won_mask != old_won || lost_mask != old_lost)) {
		// The clients have no script of their own: they learn it here.
		nwc_scenario_t *nwc = new nwc_scenario_t();
		nwc->what = nwc_scenario_t::UPDATE_WON_LOST;
		nwc->won = won_mask;
		nwc->lost = lost_mask;
		network_send_all(nwc, true, PLAYER_UNOWNED);
	}
	player_t *active = welt ? welt->get_active_player() : nullptr;
	if(active && active->get_player_nr() < PLAYER_UNOWNED) {
		const uint16 bit = (uint16)(1u << active->get_player_nr());
		// lost may have been replaced above, so the active company also sees the result when it
		// lost through another's win.
		if((won | lost) & bit) {
			result_text.update(script, active, true);
			open_info_win("result");
		}
	}
}


bool scenario_t::open_info_win(const char *tab_name) const
{
	window_services().open_scenario_info(tab_name);
	return true;
}


void scenario_t::open_info_win_client(const char *tab_name, uint8 player_nr)
{
	if(env_t::server) {
		// The clients of the company and the server itself open it when
		// the command reaches them.
		nwc_scenario_t *nwc = new nwc_scenario_t();
		nwc->what = nwc_scenario_t::OPEN_SCEN_WIN;
		nwc->function = tab_name;
		network_send_all(nwc, false, player_nr);
		return;
	}
	open_info_win(tab_name);
}


// The cache is keyed by the path in the current language, even when the text came from a fallback,
// so switching the language looks for the files anew. A file found nowhere is cached as an empty
// text and not searched for again.
plainstring scenario_t::load_language_file(const char *filename)
{
	if(filename == nullptr) {
		return plainstring("(null)");
	}
	if(!scenario_path_is_confined(filename)) {
		return plainstring("");
	}
	const translator::lang_info *lang = translator::get_lang();
	const std::string first = std::string(scenario_path.c_str() ? scenario_path.c_str() : "") +
	                          (lang && lang->iso.c_str() ? lang->iso.c_str() : "en") + "/" + filename;
	if(const plainstring *cached = cached_text_files().access(first.c_str())) {
		return *cached;
	}
	// With the language "de", "goal.txt" is tried as "de/goal.txt", "en/goal.txt" and "goal.txt"
	// below the scenario's folder. The first that opens is taken, even if it is empty.
	const std::string paths[3] = {first, std::string(scenario_path.c_str() ? scenario_path.c_str() : "") + "en/" + filename,
	                              std::string(scenario_path.c_str() ? scenario_path.c_str() : "") + filename};
	std::string content;
	for(const std::string &path : paths) {
		if(FILE *f = fopen(path.c_str(), "rb")) {
			char buffer[4096];
			size_t n;
			while((n = fread(buffer, 1, sizeof(buffer), f)) > 0) {
				content.append(buffer, n);
			}
			fclose(f);
			break;
		}
	}
	// Cuts the content at the first zero byte, since it is handed on as a C string.
	content.resize(strlen(content.c_str()));
	cached_text_files().set(first.c_str(), plainstring(content.c_str()));
	return plainstring(content.c_str());
}


const char *scenario_t::eval_string(const char *text)
{
	if(what_scenario != SCRIPTED || script == nullptr) {
		return "";
	}
	return script->eval_string(text);
}


const char *scenario_t::get_error_text() const
{
	return script ? script->get_error() : nullptr;
}


void scenario_t::koord_sq2w(koord &k) const
{
	script_api::coordinate_transform_t::koord_sq2w(k);
}


// --- the savegame record ---------------------------------------------------

bool scenario_t::load_script_from(const char *path)
{
	scenario_path = path;
	const std::string file = std::string(path) + "scenario.nut";
	return load_script(file.c_str());
}


// Reads and writes the record with the same calls, so the order of the fields is the file format.
// A script that cannot be loaded only sets load_failed; an error text is returned only when the
// record itself cannot be read.
const char *scenario_t::rdwr(loadsave_t *file)
{
	uint16 state = what_scenario;
	file->rdwr_short(state);
	// Records up to version 111004 carry three more fields. They are read and dropped, so that
	// what follows is read from the right position.
	if(file->is_loading() && file->get_version() <= 111004) {
		uint32 dropped32 = 0;
		sint64 dropped64 = 0;
		koord dropped_pos;
		file->rdwr_long(dropped32);
		file->rdwr_longlong(dropped64);
		dropped_pos.rdwr(file);
	}
	if(state != SCRIPTED && state != SCRIPTED_NETWORK) {
		if(file->is_loading()) {
			what_scenario = INACTIVE;
		}
		return nullptr;
	}

	script_api::coordinate_transform_t::rdwr(file);
	file->rdwr_short(won_mask);
	file->rdwr_short(lost_mask);
	file->rdwr_str(scenario_name);

	const char *refusal = nullptr;
	if(file->is_saving()) {
		if(state == SCRIPTED) {
			plainstring data;
			if(script == nullptr || script->call_function(script_vm_t::FORCEX, "save", data) != nullptr) {
				// Without a script, or when "save" fails, the text is written as null: the field
				// has to be there for the reader in any case.
				data = nullptr;
			}
			dbg->warning("scenario_t::rdwr()", "write persistent scenario data: %s", data.c_str() ? data.c_str() : "");
			const char *text = data.c_str();
			file->rdwr_str(text);
		}
		uint32 count = rule_list.get_count();
		file->rdwr_long(count);
		for(forbidden_t *rule : rule_list) {
			rule->rdwr(file);
		}
		if(file->get_version() > 120002) {
			dynamic_string::rdwr_cache(file);
		}
		return nullptr;
	}

	what_scenario = state;
	load_failed = false;
	if(state == SCRIPTED) {
		const char *data = nullptr;
		file->rdwr_str(data);
		const size_t data_len = data ? strlen(data) : 0;
		dbg->warning("scenario_t::rdwr()", "loaded persistent scenario data: %.200s", data ? data : "");
		// A client takes the mode SCRIPTED_NETWORK and runs no script. The data text was read
		// above all the same, to keep the position in the file.
		if(env_t::networkmode && !env_t::server) {
			what_scenario = SCRIPTED_NETWORK;
			delete script;
			script = nullptr;
		}
		else {
			bool loaded = false;
			const std::string pak = env_t::objfilename.c_str() ? env_t::objfilename.c_str() : "";
			// Only a plain folder name may say where the script lies: any
			// other name from a file could point anywhere on the disk.
			const bool plain = scenario_is_plain_folder_name(scenario_name.c_str());
			std::string path;
			if(plain && env_t::default_settings.get_with_private_paks()) {
				// pak is joined without a separator and must end in "/": "pak/" and "island" give
				// "addons/pak/scenario/island/". This folder is tried before the program's own.
				path = "addons/" + pak + "scenario/" + scenario_name.c_str() + "/";
				loaded = load_script_from(path.c_str());
			}
			if(plain && !loaded) {
				path = std::string(env_t::program_dir) + pak + "scenario/" + scenario_name.c_str() + "/";
				loaded = load_script_from(path.c_str());
			}
			// The loading goes on without a script: the mode stays SCRIPTED, and step, new_month
			// and new_year do nothing while script is null.
			load_failed = !loaded;
			if(!loaded) {
				dbg->warning("scenario_t::rdwr()", "could not load script file %s",
				             (path + "scenario.nut").c_str());
				delete script;
				script = nullptr;
			}
			else {
				// The compatibility functions come first, as the saved data is evaluated as script
				// code and may use them.
				load_compatibility_script();
				if(data_len > MAX_PERSISTENT_DATA) {
					dbg->warning("scenario_t::rdwr()", "persistent scenario data of %u bytes not evaluated",
					             (unsigned)data_len);
					load_failed = true;
				}
				else if(const char *err = script->eval_string(data)) {
					dbg->warning("scenario_t::rdwr()", "error [%s] evaluating persistent scenario data", err);
					load_failed = true;
				}
				translator::load_files_from_folder(scenario_path.c_str(), "scenario");
				finish_script_start();
			}
		}
		// rdwr_str allocated the text on loading, so it is freed here, after its last use on both
		// the client's and the server's path.
		guarded_free(const_cast<char *>(data));
	}

	clear_rule_list();
	uint32 count = 0;
	file->rdwr_long(count);
	// Tested before the loop, so that a damaged count cannot make it allocate rules without end.
	if(count > MAX_RULES) {
		refusal = "Loading scenario failed.";
	}
	for(uint32 i = 0; i < count && refusal == nullptr; i++) {
		forbidden_t *rule = new forbidden_t();
		rule->rdwr(file);
		if(file->had_short_read()) {
			// The rule is not in the list yet, so clear_rule_list would not delete it.
			delete rule;
			refusal = "Loading scenario failed.";
			break;
		}
		rule_list.append(rule);
	}
	if(refusal == nullptr && file->get_version() > 120002) {
		refusal = dynamic_string::rdwr_cache(file);
	}
	// A refused record leaves the scenario as if none were running: no script, no rules, no
	// winners or losers.
	if(refusal) {
		dbg->error("scenario_t::rdwr()", "corrupt scenario record");
		clear_rule_list();
		delete script;
		script = nullptr;
		what_scenario = INACTIVE;
		won_mask = lost_mask = 0;
		return refusal;
	}
	// Called last, when the rules and cached texts are back, so that the script resumes in the
	// complete state. An error here sets load_failed but does not refuse the record.
	if(what_scenario == SCRIPTED && !load_failed && script) {
		if(const char *err = script->call_function(script_vm_t::FORCEX, "resume_game")) {
			dbg->warning("scenario_t::rdwr()", "error [%s] calling resume_game", err);
			load_failed = true;
		}
	}
	return nullptr;
}

// A company driven by a script: loading it, passing the company's events to
// it, and keeping its data with the game.

#include "ai_scripted.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../gui/ki_kontroll.h"
#include "../gui/kelwin.h"
#include "../kelmesg.h"
#include "../kelworld.h"
#include "../script/api/api.h"
#include "../script/api_param.h"
#include "../script/script.h"
#include "../utils/cbuffer.h"
#include "../utils/kelstring.h"
#include "../utils/log.h"


namespace {

// The persistent data is kept as one text record when it fits one and
// cannot be mistaken for the long form; otherwise as a head record (this
// byte and the decimal length) followed by records of at most the largest
// text length. Script source never starts with this byte, so files that
// hold the single record read as before.
const char LONG_DATA_MARK = '\x01';

void write_data(loadsave_t *file, const char *data)
{
	const size_t len = data ? strlen(data) : 0;
	if(len <= loadsave_t::MAX_TEXT_LEN && (len == 0 || data[0] != LONG_DATA_MARK)) {
		file->rdwr_str(data);
		return;
	}
	char head[32];
	snprintf(head, sizeof(head), "%c%zu", LONG_DATA_MARK, len);
	const char *h = head;
	file->rdwr_str(h);
	std::string part;
	for(size_t at = 0; at < len; at += loadsave_t::MAX_TEXT_LEN) {
		part.assign(data + at, std::min<size_t>(loadsave_t::MAX_TEXT_LEN, len - at));
		const char *p = part.c_str();
		file->rdwr_str(p);
	}
}

// Reads the data in either form into `data`; `len` is the length the file
// gives. Texts beyond `keep` bytes are read past but not kept; then `data`
// is empty and `len` tells the size.
void read_data(loadsave_t *file, std::string &data, size_t &len, size_t keep)
{
	data.clear();
	len = 0;
	const char *s = nullptr;
	file->rdwr_str(s);
	if(s == nullptr || s[0] != LONG_DATA_MARK) {
		if(s) {
			data = s;
			len = data.size();
		}
		guarded_free(const_cast<char *>(s));
		return;
	}
	char *end = nullptr;
	const unsigned long long total = strtoull(s + 1, &end, 10);
	const bool valid = end != s + 1 && *end == 0;
	guarded_free(const_cast<char *>(s));
	if(!valid) {
		dbg->warning("ai_scripted_t::rdwr()", "persistent ai data with a corrupt length");
		return;
	}
	len = (size_t)total;
	const bool kept = total <= keep;
	if(kept) {
		data.reserve((size_t)total);
	}
	unsigned long long got = 0;
	while(got < total && !file->had_short_read()) {
		const char *part = nullptr;
		file->rdwr_str(part);
		if(part == nullptr) {
			// an empty record: the file is corrupt, and no data of it is taken
			break;
		}
		const size_t n = strlen(part);
		got += n;
		if(kept) {
			data.append(part, n);
		}
		guarded_free(const_cast<char *>(part));
	}
	if(got != total) {
		dbg->warning("ai_scripted_t::rdwr()", "persistent ai data of %llu bytes holds %llu", total, got);
		data.clear();
	}
	if(!kept) {
		data.clear();
	}
}

// Tells the player that a saved game does not hold what the script would
// need when the game is loaded again.
void warn_visibly(const char *key, const player_t *company)
{
	karte_t *welt = karte_t::world;
	if(welt == nullptr || welt->get_message() == nullptr) {
		return;
	}
	cbuffer_t text;
	text.printf(translator::translate(key), company->get_name());
	welt->get_message()->add_message(text.get_str(), koord::invalid, message_t::news_warnings | message_t::news_local_bit,
		message_t::PLAYER_FLAG | company->get_player_nr());
}

} // namespace


ai_scripted_t::ai_scripted_t(uint8 nr) : ai_t(nr)
{
	set_name("The unknown AI player");
}


ai_scripted_t::~ai_scripted_t()
{
	delete script;
	script = nullptr;
}


bool ai_scripted_t::is_plain_folder_name(const char *name)
{
	if(name == nullptr || name[0] == 0) {
		return false;
	}
	if(strstr(name, "..") != nullptr || strpbrk(name, "/\\:") != nullptr) {
		return false;
	}
	return strcmp(name, ".") != 0;
}


void ai_scripted_t::drop_script()
{
	delete script;
	script = nullptr;
}


const char *ai_scripted_t::init(const char *path, const char *name)
{
	if(script) {
		return "AI already initialized";
	}
	ai_name = name ? name : "";
	std::string folder = std::string(path ? path : "") + (name ? name : "") + "/";
	ai_path = folder.c_str();
	kept_data.clear();
	const std::string file = folder + "ai.nut";
	if(!load_script(file.c_str())) {
		dbg->warning("ai_scripted_t::init()", "could not load script file %s", file.c_str());
		drop_script();
		return "Loading ai script failed";
	}
	char buf[32];
	snprintf(buf, sizeof(buf), "player %i", (int)get_player_nr() - 1);
	set_name(buf);
	plainstring dummy;
	const char *err = script->call_function(script_vm_t::QUEUED, "start", dummy, (sint8)get_player_nr());
	if(err && !script_vm_t::is_call_suspended(err)) {
		dbg->warning("ai_scripted_t::init()", "error [%s] calling start", err);
	}
	if(ki_kontroll_t *list = dynamic_cast<ki_kontroll_t *>(win_get_magic((ptrdiff_t)wmagic_player_list))) {
		list->update_data();
	}
	return nullptr;
}


bool ai_scripted_t::load_script(const char *filename)
{
	delete script;
	char log_name[64];
	snprintf(log_name, sizeof(log_name), "script-ai-%d.log", (int)get_player_nr());
	script = new script_vm_t(ai_path.c_str(), log_name);
	// The script sees the map turned as it was when it first started.
	script_api::coordinate_transform_t::initialize();
	export_global_constants(script->get_vm());
	if(!load_base_script(script, "script_base.nut") || !load_base_script(script, "ai_base.nut")) {
		return false;
	}
	register_export_function(script->get_vm(), false);
	if(const char *err = script->get_error()) {
		dbg->error("ai_scripted_t::load_script()", "error [%s] calling register_export_function", err);
		return false;
	}
	script->set_my_player(get_player_nr());
	if(const char *err = script->call_script(filename)) {
		if(!script_vm_t::is_call_suspended(err)) {
			dbg->error("ai_scripted_t::load_script()", "error [%s] calling %s", err, filename);
		}
		return false;
	}
	return true;
}


bool ai_scripted_t::save_data(plainstring &data)
{
	data = nullptr;
	if(script == nullptr) {
		return false;
	}
	plainstring answer;
	if(script->call_function(script_vm_t::FORCEX, "save", answer) != nullptr) {
		return false;
	}
	data = answer;
	return true;
}


const char *ai_scripted_t::restore_data(const char *data, size_t len)
{
	if(len > MAX_PERSISTENT_DATA) {
		static char text[64];
		snprintf(text, sizeof(text), "data of %zu bytes above the limit", len);
		return text;
	}
	// The instance's main VM evaluates it: the larger budget, no
	// suspension, and every tool it reaches acts for this company only.
	return script->eval_string(data ? data : "");
}


const char *ai_scripted_t::reload_script()
{
	if(script == nullptr) {
		// Nothing to ask for data: the script starts afresh from its folder
		// with the data the game last held for it.
		if(!is_plain_folder_name(ai_name.c_str()) || !load_from_folders()) {
			return "Reloading ai script failed";
		}
		const std::string data = kept_data;
		kept_data.clear();
		if(const char *err = restore_data(data.c_str(), data.size())) {
			dbg->warning("ai_scripted_t::reload_script()", "error [%s] evaluating persistent ai data", err);
			return "Reloading ai script data failed";
		}
		plainstring dummy;
		script->call_function(script_vm_t::QUEUED, "resume_game", dummy, (sint8)get_player_nr());
		return nullptr;
	}

	plainstring data;
	save_data(data);
	script_vm_t *old_script = script;
	script = nullptr;
	const std::string file = std::string(ai_path.c_str()) + "ai.nut";
	if(!load_script(file.c_str())) {
		dbg->warning("ai_scripted_t::reload_script()", "could not reload script file %s", file.c_str());
		drop_script();
		script = old_script;
		return "Reloading ai script failed";
	}
	delete old_script;
	const char *text = data.c_str() ? data.c_str() : "";
	if(const char *err = restore_data(text, strlen(text))) {
		dbg->warning("ai_scripted_t::reload_script()", "error [%s] evaluating persistent ai data", err);
		return "Reloading ai script data failed";
	}
	plainstring dummy;
	script->call_function(script_vm_t::QUEUED, "resume_game", dummy, (sint8)get_player_nr());
	return nullptr;
}


bool ai_scripted_t::is_running_script() const
{
	return script && script->is_running();
}


void ai_scripted_t::step()
{
	if(is_active() && script) {
		script->call_function(script_vm_t::QUEUED, "step");
	}
}


bool ai_scripted_t::new_month()
{
	const bool stays = ai_t::new_month();
	if(stays && script) {
		script->call_function(script_vm_t::QUEUED, "new_month");
	}
	return stays;
}


void ai_scripted_t::new_year()
{
	if(script) {
		script->call_function(script_vm_t::QUEUED, "new_year");
	}
}


bool ai_scripted_t::load_from_folders()
{
	std::string folder = std::string("addons/ai/") + ai_name.c_str() + "/";
	ai_path = folder.c_str();
	if(load_script((folder + "ai.nut").c_str())) {
		return true;
	}
	folder = std::string(env_t::program_dir) + "ai/" + ai_name.c_str() + "/";
	ai_path = folder.c_str();
	if(load_script((folder + "ai.nut").c_str())) {
		return true;
	}
	dbg->warning("ai_scripted_t::rdwr()", "could not load script file %s", (folder + "ai.nut").c_str());
	drop_script();
	return false;
}


void ai_scripted_t::rdwr(loadsave_t *file)
{
	ai_t::rdwr(file);
	script_api::coordinate_transform_t::rdwr(file);
	file->rdwr_str(ai_name);

	if(file->is_saving()) {
		plainstring data;
		if(script) {
			if(!save_data(data)) {
				warn_visibly("The script of %s could not hand over its data; the saved game holds none.", this);
			}
			dbg->warning("ai_scripted_t::rdwr()", "write persistent ai data: %.*s", LOGGED_DATA_LENGTH,
				data.c_str() ? data.c_str() : "");
		}
		else {
			// A script that did not run here (a network client, a folder
			// missing) keeps the data the game was loaded with.
			data = kept_data.c_str();
		}
		if(!ai_name.empty()) {
			write_data(file, data.c_str());
			if(data.c_str() && strlen(data.c_str()) > MAX_PERSISTENT_DATA) {
				warn_visibly("The data of the script of %s is too large to be loaded again.", this);
			}
		}
		return;
	}

	drop_script();
	kept_data.clear();
	if(ai_name.empty()) {
		return;
	}
	std::string data;
	size_t len = 0;
	read_data(file, data, len, MAX_PERSISTENT_DATA);
	dbg->warning("ai_scripted_t::rdwr()", "loaded persistent ai data: %.*s", LOGGED_DATA_LENGTH, data.c_str());
	kept_data = data;
	if(env_t::networkmode && !env_t::server) {
		// the server runs the script; a client only follows its commands
		return;
	}
	if(!is_plain_folder_name(ai_name.c_str())) {
		dbg->warning("ai_scripted_t::rdwr()", "AI folder name \"%.*s\" is no plain folder name: no script loaded", 64,
			ai_name.c_str());
		ai_path = nullptr;
		return;
	}
	if(!load_from_folders()) {
		return;
	}
	if(const char *err = restore_data(data.c_str(), len)) {
		dbg->warning("ai_scripted_t::rdwr()", "error [%s] evaluating persistent ai data", err);
		drop_script();
		return;
	}
	kept_data.clear();
}


void ai_scripted_t::finish_rd()
{
	// The company's own state (lines, colours, assets) first: the script
	// may look at it as soon as it resumes.
	ai_t::finish_rd();
	if(script) {
		plainstring dummy;
		const char *err = script->call_function(script_vm_t::QUEUED, "resume_game", dummy, (sint8)get_player_nr());
		if(err && !script_vm_t::is_call_suspended(err)) {
			dbg->warning("ai_scripted_t::finish_rd()", "error [%s] calling resume_game", err);
		}
	}
}

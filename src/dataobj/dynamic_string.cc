// Texts computed by the scenario's script and the program-wide cache of
// their answers.

#include "dynamic_string.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "environment.h"
#include "loadsave.h"
#include "scenario.h"
#include "../kelmem.h"
#include "../kelsys.h"
#include "../kelworld.h"
#include "../network/network.h"
#include "../network/network_cmd_scenario.h"
#include "../player/kelplay.h"
#include "../script/api_function.h"
#include "../script/script.h"
#include "../tpl/hashtable_tpl.h"
#include "../utils/log.h"

namespace {

// One cached answer, owned by the table through a bare pointer. The waiting text is not owned, and
// there is room for just one: a later waiter takes the place of an earlier one.
struct cached_string_t {
	plainstring text;
	uint32 stored_at = 0;
	dynamic_string *waiting_text = nullptr;
};

plainstringhashtable_tpl<cached_string_t *> &cached_results()
{
	// Never destroyed: texts of objects that die at the program's end
	// still find it.
	static auto *results = new plainstringhashtable_tpl<cached_string_t *>();
	return *results;
}

// The functions a server computes for its clients, each with one integer.
const char *const scenario_methods[] = {
	"is_scenario_completed", "get_info_text", "get_goal_text", "get_rule_text", "get_result_text",
	"get_about_text", "get_short_description"};

// Null equals only null, not the empty string; strcmp must not be given a null.
bool same_text(const char *a, const char *b)
{
	if(a == nullptr || b == nullptr) {
		return a == b;
	}
	return strcmp(a, b) == 0;
}

// The unsigned difference stays right when the clock wraps: stored at 4294967000 and read at 704,
// the age is 1000 ms. An age of exactly 10000 ms still counts as fresh.
bool is_fresh(const cached_string_t *entry)
{
	return (uint32)(dr_time() - entry->stored_at) <= dynamic_string::FRESH_MS;
}

bool record_result_callback(const char *key, const char *result)
{
	return dynamic_string::record_result(key, result);
}

// The cache counts that a record may hold.
const uint32 MAX_CACHED = 65535;

} // namespace


// A text doesn't know which entries wait for it, so the whole cache is searched. Without this a
// late answer would be written into a destroyed object.
dynamic_string::~dynamic_string()
{
	for(auto &entry : cached_results()) {
		if(entry.value->waiting_text == this) {
			entry.value->waiting_text = nullptr;
		}
	}
}


// Compares first, so that setting the same text again, as update() may do, doesn't raise the flag.
void dynamic_string::set_text(const char *t)
{
	if(!same_text(t, text.c_str())) {
		text = t;
		text_changed = true;
	}
}


void dynamic_string::clear_cache()
{
	// The table holds bare pointers, so the entries must be deleted before it is emptied.
	for(auto &entry : cached_results()) {
		delete entry.value;
	}
	cached_results().clear();
}


void dynamic_string::init(script_vm_t *script)
{
	clear_cache();
	if(script) {
		sq_pushregistrytable(script->get_vm());
		script_api::register_method(script->get_vm(), &record_result_callback, "dynamicstring_record_result");
		sq_poptop(script->get_vm());
	}
}


void dynamic_string::update(script_vm_t *script, player_t *player, bool force)
{
	const uint8 nr = player ? player->get_player_nr() : PLAYER_UNOWNED;
	char key[128];
	// For function "get_goal_text" and company 2 the key is "get_goal_text(2)", the exact form
	// that call_script() accepts.
	snprintf(key, sizeof(key), "%s(%d)", function, (int)nr);
	plainstring s;
	if(script) {
		cached_string_t *entry = cached_results().get(key);
		if(!force && entry && is_fresh(entry)) {
			s = entry->text;
		}
		else {
			script->prepare_callback("dynamicstring_record_result", 2, (const char *)key, (const char *)"");
			const char *err = script->call_function(script_vm_t::QUEUED, function, s, nr);
			script->clear_pending_callback();
			// The call may have finished earlier calls, whose answers replace
			// the cache's entry for the key.
			entry = cached_results().get(key);
			if(script_vm_t::is_call_suspended(err)) {
				if(entry) {
					// The old answer stays on show until record_result() delivers the new one to
					// this text.
					entry->waiting_text = this;
					s = entry->text;
				}
				else {
					// The empty entry keeps the waiter for record_result() to find. Being fresh,
					// it also stops unforced updates from calling the script again for 10000 ms.
					cached_string_t *fresh = new cached_string_t();
					fresh->stored_at = dr_time();
					fresh->waiting_text = this;
					cached_results().set(key, fresh);
					s = nullptr;
				}
			}
			else {
				// A failed call is recorded as a null text, so it too is not repeated until the
				// entry is stale or the update is forced.
				if(err) {
					s = nullptr;
				}
				set_text(s.c_str());
				record_result(key, s.c_str());
			}
		}
	}
	else if(env_t::networkmode && !env_t::server) {
		const char *answer = fetch_result(key, nullptr, this, force);
		s = answer ? answer : "Waiting for server response...";
	}
	set_text(s.c_str());
}


// A full cache refuses new keys but still replaces the answers of known ones.
bool dynamic_string::record_result(const char *key, const char *result)
{
	if(cached_results().get_count() >= MAX_CACHED && cached_results().get(key) == nullptr) {
		dbg->warning("dynamic_string::record_result", "text cache full; answer for %s dropped", key);
		return false;
	}
	cached_string_t *entry = new cached_string_t();
	entry->text = result;
	entry->stored_at = dr_time();
	cached_string_t *old = cached_results().set(key, entry);
	if(old == nullptr) {
		return false;
	}
	if(old->waiting_text) {
		// The waiter moves to the new entry, so later answers for the key reach it as well.
		entry->waiting_text = old->waiting_text;
		entry->waiting_text->set_text(result);
	}
	delete old;
	return true;
}


// The returned text belongs to the cache entry and is valid only until that entry is replaced or
// the cache emptied. When the script gives no answer, the stale text is returned.
const char *dynamic_string::fetch_result(const char *key, script_vm_t *script, dynamic_string *waiting, bool force)
{
	cached_string_t *entry = cached_results().get(key);
	if(entry && !force && is_fresh(entry)) {
		return entry->text.c_str();
	}
	if(script) {
		plainstring result;
		if(call_script(key, script, result)) {
			record_result(key, result.c_str());
		}
	}
	else {
		if(entry == nullptr && cached_results().get_count() < MAX_CACHED) {
			cached_string_t *fresh = new cached_string_t();
			fresh->stored_at = dr_time();
			fresh->waiting_text = waiting;
			cached_results().set(key, fresh);
		}
		// A client asks its server, which answers with this key.
		if(env_t::networkmode && !env_t::server) {
			nwc_scenario_t *nwc = new nwc_scenario_t();
			nwc->what = nwc_scenario_t::CALL_SCRIPT_ANSWER;
			nwc->function = key;
			network_send_server(nwc);
		}
	}
	// Looked up again because record_result() may have deleted the entry found above.
	entry = cached_results().get(key);
	return entry ? entry->text.c_str() : nullptr;
}


bool dynamic_string::call_script(const char *key, script_vm_t *script, plainstring &result)
{
	const char *open = strchr(key, '(');
	const std::string name = open ? std::string(key, (size_t)(open - key)) : std::string(key);
	bool known = false;
	for(const char *method : scenario_methods) {
		known |= name == method;
	}
	// Without a bracket this points at the terminating zero, and the key is rejected below.
	const char *arg = open ? open + 1 : key + strlen(key);
	if(!known || *arg == 0) {
		return false;
	}
	const sint32 value = (sint32)strtol(arg, nullptr, 10);
	// Keys come from clients too: only a company number, written as this
	// program writes it, is computed, so that the texts a server holds
	// stay few and no script is asked about a company that cannot exist.
	char canonical[64];
	// "get_goal_text(02)" gives the value 2 and is rewritten as "get_goal_text(2)", which differs
	// from the key, so it is refused.
	snprintf(canonical, sizeof(canonical), "%s(%d)", name.c_str(), (int)value);
	if(value < 0 || value > PLAYER_UNOWNED || strcmp(canonical, key) != 0) {
		return false;
	}
	// The completion comes from the scenario object instead of a direct script call; without a
	// world or scenario it is 0.
	if(name == "is_scenario_completed") {
		scenario_t *scen = karte_t::world ? karte_t::world->get_scenario() : nullptr;
		char buf[16];
		snprintf(buf, sizeof(buf), "%d", scen ? (int)scen->get_completion((uint32)value) : 0);
		result = buf;
		return true;
	}
	const char *err = script->call_function(script_vm_t::QUEUED, name.c_str(), result, value);
	return !script_vm_t::is_call_suspended(err);
}


// Only keys and texts are stored; ages and waiting texts are not.
const char *dynamic_string::rdwr_cache(loadsave_t *file)
{
	uint32 count = cached_results().get_count();
	file->rdwr_long(count);
	if(file->is_saving()) {
		for(auto &entry : cached_results()) {
			const char *k = entry.key.c_str();
			file->rdwr_str(k);
			const char *t = entry.value->text.c_str();
			file->rdwr_str(t);
		}
		return nullptr;
	}
	clear_cache();
	if(count > MAX_CACHED) {
		return "Loading scenario failed.";
	}
	for(uint32 i = 0; i < count; i++) {
		const char *k = nullptr;
		const char *t = nullptr;
		file->rdwr_str(k);
		file->rdwr_str(t);
		// A record that breaks off leaves the cache empty, not half filled.
		if(file->had_short_read()) {
			guarded_free(const_cast<char *>(k));
			guarded_free(const_cast<char *>(t));
			clear_cache();
			return "Loading scenario failed.";
		}
		cached_string_t *entry = new cached_string_t();
		entry->text = t;
		// Dated back by the full fresh time, a loaded answer turns stale one millisecond later. It
		// is then recomputed on request but can still be shown meanwhile.
		entry->stored_at = dr_time() - FRESH_MS;
		// If the record repeats a key, the later text wins and the earlier entry is deleted here.
		delete cached_results().set(k ? k : "", entry);
		guarded_free(const_cast<char *>(k));
		guarded_free(const_cast<char *>(t));
	}
	return nullptr;
}

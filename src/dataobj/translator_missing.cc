// The record of keys the current language lacks. It is kept only while
// recording is on or the debug level is 4 or above.

#include "translator_missing.h"

#include <set>

#include "../utils/log.h"

namespace {

bool recording = false;
// "iso\tkey"
std::set<std::string> missing;

} // namespace


void missing_texts_t::set_recording(bool on)
{
	recording = on;
}


bool missing_texts_t::is_recording()
{
	return recording || log_t::verbosity >= 4;
}


void missing_texts_t::note(const char *iso, const char *key)
{
	const std::string entry = std::string(iso ? iso : "") + "\t" + (key ? key : "");
	if(missing.insert(entry).second && log_t::verbosity >= 4 && dbg != nullptr) {
		dbg->debug("translator::translate", "no text for \"%s\" in language \"%s\"", key ? key : "", iso ? iso : "");
	}
}


std::vector<std::string> missing_texts_t::get_keys(bool with_language)
{
	std::set<std::string> keys;
	for(const std::string &entry : missing) {
		const size_t tab = entry.find('\t');
		keys.insert(with_language ? entry.substr(0, tab) + ": " + entry.substr(tab + 1) : entry.substr(tab + 1));
	}
	return std::vector<std::string>(keys.begin(), keys.end());
}


void missing_texts_t::clear()
{
	missing.clear();
}

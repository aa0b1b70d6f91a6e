#ifndef DATAOBJ_DYNAMIC_STRING_H
#define DATAOBJ_DYNAMIC_STRING_H

// A text written by the scenario's script: the name of the script function
// that computes it and its last answer. All answers pass through one cache
// of the whole program, keyed by "function(company)", in which an answer is
// fresh for 10000 ms; a call that suspends delivers its answer later
// through the callback "dynamicstring_record_result".

#include "../keltypes.h"
#include "../utils/plainstring.h"

class loadsave_t;
class player_t;
class script_vm_t;

class dynamic_string
{
public:
	explicit dynamic_string(const char *function_name) : function(function_name) {}
	~dynamic_string();

	dynamic_string(const dynamic_string &) = delete;
	dynamic_string &operator=(const dynamic_string &) = delete;

	// The current text; null while there is none.
	const char *get_text() const { return text.c_str(); }
	const char *get_function() const { return function; }

	// Set whenever the text changed; the reader clears it.
	bool text_changed = false;

	// Refreshes the text for the company (null: none in particular), from
	// the cache while its answer is fresh, unless forced. `script` is the
	// scenario's instance, null when no script runs here.
	void update(script_vm_t *script, player_t *player, bool force = false);

	// Empties the cache and registers the callback in the instance.
	static void init(script_vm_t *script);
	// Empties the cache (the texts waiting for answers are forgotten).
	static void clear_cache();

	// Stores an answer under the key; true when it replaced one. The
	// waiting text of the replaced entry takes the answer.
	static bool record_result(const char *key, const char *result);

	// The key's text from the cache, computed by the script (or asked of
	// the server) when the entry is stale, missing or forced.
	static const char *fetch_result(const char *key, script_vm_t *script, dynamic_string *waiting, bool force);

	// Computes a key's answer with the script: false when the key does
	// not name one of the server's text functions with an argument, or the
	// call suspended.
	static bool call_script(const char *key, script_vm_t *script, plainstring &result);

	// Fields 12 and 13 of the scenario record. Null on success, else the
	// error text of a corrupt record.
	static const char *rdwr_cache(loadsave_t *file);

	// How long an answer counts as fresh, in ms.
	static const uint32 FRESH_MS = 10000;

private:
	void set_text(const char *t);

	plainstring text;
	const char *function;
};

#endif

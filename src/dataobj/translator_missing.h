#ifndef DATAOBJ_TRANSLATOR_MISSING_H
#define DATAOBJ_TRANSLATOR_MISSING_H

// The record of missing translations for tests and debugging. It is off
// in normal play.

#include <string>
#include <vector>

// The record of the keys the translator was asked for and that the language
// asked in lacks: neither a translation nor the key given unchanged in its
// file. Off in normal play; on for the tests that look for untranslated
// texts (the switch), and at debug level 4 ("-debug"), where each missing
// key is also logged once.
class missing_texts_t
{
public:
	missing_texts_t() = delete;

	static void set_recording(bool on);
	// The switch or debug level 4.
	static bool is_recording();

	// Keeps a key that the language `iso` lacks.
	static void note(const char *iso, const char *key);

	// The recorded keys, sorted, each once; as "iso: key" when
	// `with_language`.
	static std::vector<std::string> get_keys(bool with_language = false);
	static void clear();
};

#endif

#ifndef DATAOBJ_TRANSLATOR_H
#define DATAOBJ_TRANSLATOR_H

// The languages and the text lookup every shown text goes through. A key
// without a translation is shown unchanged.

#include <cstddef>
#include <cstdio>
#include <string>

#include "../keltypes.h"
#include "../tpl/hashtable_tpl.h"
#include "../tpl/vector_tpl.h"
#include "../utils/plainstring.h"

// The languages of the program and the current one.
//
// Every text shown to the user is a key (mostly an English sentence) that
// translate() replaces by the current language's text, or returns unchanged
// when there is none. The translator also holds the city and street name
// lists of the current language, formats dates with translated month names,
// and maps old object names to new ones through the pakset's "compat.tab".
//
// Texts in memory are UTF-8; the keys are single-byte texts (a key read from
// a UTF-8 file is converted to Latin-1 or Latin-2). Language files may be
// UTF-8 (marked at their start) or single-byte.
class translator
{
public:
	translator() = delete;

	// At most this many languages are loaded.
	static constexpr int MAX_LANG = 40;

	// One loaded language.
	struct lang_info
	{
		// From key to translation; both owned.
		plainstringhashtable_tpl<plainstring> texts;
		// The language's own name: the first line of its file.
		plainstring name;
		// The file name without folder and ".tab" ("en", "pt_br").
		plainstring iso;
		// iso up to its first "_".
		plainstring iso_base;
		// A single-byte file whose font is "prop-latin2.fnt".
		bool is_latin2_based = false;
		// Width in pixels of the translation of "..." in the current font.
		uint8 ellipsis_width = 0;

		// The translation in this language, or the text itself; "(null)" for
		// a null text.
		const char *translate(const char *text) const;
	};

	// The text drawing measures the width of "..." through this when a
	// language is chosen (the text, the maximum length in bytes); while it is
	// not set, the width is 0.
	typedef int (*text_width_fn)(const char *text, size_t max_length);
	static text_width_fn text_width;

	// Loads every language of the program folder's "text/", the extra texts
	// of the pakset (and of its addons when private paks are allowed) and
	// the pakset's compatibility table. True when at least one language was
	// loaded; English (or none) is current afterwards. Changes the working
	// directory to the program folder.
	static bool load(const char *pakset_path);

	// Adds the ".tab" files of `folder` to the loaded languages, each to the
	// language whose iso base begins with the same two letters as its name.
	// `what` names the origin in messages ("pak", "pak addons").
	static void load_files_from_folder(const char *folder, const char *what);

	// Makes language `lang` current: the user environment's language, the
	// name language of the default settings, the name lists and the width of
	// "..." follow it. A number out of range is only warned about.
	static void set_language(int lang);
	// The first language whose iso base begins with the same two letters as
	// `code`; an unknown code changes nothing.
	static void set_language(const char *code);

	// The number of the first loaded language whose iso base begins with the
	// same two letters as `code`, or -1.
	static int get_language(const char *code);
	// The number of the current language; -1 before one is chosen.
	static int get_language();

	// The current language's record (null when none is current) and the
	// table of all loaded languages with their number.
	static const lang_info *get_lang();
	static const lang_info *get_langs();
	static int get_language_count();

	// Changes whenever a language is loaded, texts are added or another
	// language becomes current, so that a text made from translations may be
	// kept while it stays the same.
	static uint32 get_text_generation();

	// The current language's translation of `text`, or `text` itself; the
	// empty text stays; "(null)" for a null text.
	static const char *translate(const char *text);
	// The same in language `lang`; a number that is not that of a loaded
	// language gives the text itself.
	static const char *translate(const char *text, int lang);

	// The new name of an old object name, the name itself when unknown,
	// "(null)" for null.
	static const char *compatibility_name(const char *name);

	// The translated full or short name of month `month` modulo 12.
	static const char *get_month_name(uint16 month);
	static const char *get_short_month_name(uint16 month);

	// Dates in the style env_t::show_month chooses. Each function returns
	// its own buffer, which its next call overwrites.
	static const char *get_date(uint16 year, uint16 month);
	static const char *get_date(uint16 year, uint16 month, uint16 day, const char *season);
	static const char *get_short_date(uint16 year, uint16 month);

	// Loads the city and street name lists of language `lang`; without a
	// city list, city names are made of the language's syllables.
	static void init_custom_names(int lang);

	static const vector_tpl<plainstring> &get_city_name_list() { return city_name_list; }
	static const vector_tpl<plainstring> &get_street_name_list() { return street_name_list; }

private:
	static vector_tpl<plainstring> city_name_list;
	static vector_tpl<plainstring> street_name_list;

	// The current language and the number of loaded languages.
	struct instance_t
	{
		int current_lang = -1;
		int lang_count = 0;
	};
	static instance_t single_instance;

	static void load_custom_list(int lang, vector_tpl<plainstring> &list, const char *prefix);
};


// Reads the mark of a UTF-8 file at the current position of `file`: the
// byte-order mark followed by the paragraph sign, or the paragraph sign
// alone. True for a UTF-8 file, the mark consumed; otherwise the position is
// where it was.
bool is_unicode_file(FILE *file);

// A language file's text as the program keeps it: a backslash and the
// character after it become a line break, the bytes 1 to 12 are dropped, and
// when exactly one of `from_utf8` and `to_utf8` is set, the characters from
// 0x80 up are converted between UTF-8 and the single-byte code page (Latin-2
// when `latin2`, else Latin-1, where a character above 0xFF gives its low
// byte). A character whose single-byte form would be the zero byte, which
// would end the text, becomes "?".
std::string recode(const char *text, bool from_utf8, bool to_utf8, bool latin2);

#endif

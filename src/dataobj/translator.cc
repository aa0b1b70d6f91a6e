// The translator: the language files of the program and the pakset, the
// choice of language, texts, month names and dates, and custom name lists.

#include "translator.h"

#include <cstring>
#include <string>
#include <unordered_set>

#include "../kelsys.h"
#include "../unicode.h"
#include "../utils/cbuffer.h"
#include "../utils/kelstring.h"
#include "../utils/log.h"
#include "../utils/searchfolder.h"
#include "environment.h"
#include "translator_missing.h"

translator::text_width_fn translator::text_width = nullptr;
vector_tpl<plainstring> translator::city_name_list;
vector_tpl<plainstring> translator::street_name_list;
translator::instance_t translator::single_instance;

namespace {

translator::lang_info langs[translator::MAX_LANG];

// Before anything is loaded, the first (empty) record is current, so every
// text translates to itself. Null when loading found no English.
const translator::lang_info *current_langinfo = &langs[0];

plainstringhashtable_tpl<plainstring> compatibility;

// For each language, the texts that are not missing though its table has no
// entry for them: the keys its files give unchanged (English mostly; they
// are left out of the table, so that translate() returns the key itself)
// and the translations themselves.
std::unordered_set<std::string> unchanged_keys[translator::MAX_LANG];

// The unchanged keys of a loaded language's record; null for a record
// that is not one of `langs`.
std::unordered_set<std::string> *unchanged_of(const translator::lang_info &lang)
{
	for(int i = 0; i < translator::MAX_LANG; i++) {
		if(&langs[i] == &lang) {
			return &unchanged_keys[i];
		}
	}
	return nullptr;
}

// The pakset folder of the last load(), ending in "/".
std::string pakset_path;

// The iso of the chosen language, which env_t::language_iso points at; a
// copy, so that it stays valid when the languages are loaded again.
plainstring chosen_iso;

// Lines of language files, and the shorter lines of names and font lines.
constexpr int MAX_LINE = 4096;
constexpr int MAX_SHORT_LINE = 256;

const char *const month_keys[24] = {
	"January", "February", "March", "April", "May", "June",
	"July", "August", "September", "Oktober", "November", "December",
	"Jan.", "Feb.", "Mar.", "Apr.", "May", "June",
	"July", "Aug.", "Sept.", "Oct.", "Nov.", "Dec."
};


// Reads the next line (at most size - 1 characters; the rest of a longer
// line is dropped) and removes the CR and LF at its end, but never its first
// character. False at the end of the file.
bool read_file_line(FILE *file, char *buffer, int size)
{
	if(read_text_line(buffer, size, file, "translator") == nullptr) {
		return false;
	}
	size_t n = strlen(buffer);
	while(n > 1 && (buffer[n - 1] == '\n' || buffer[n - 1] == '\r')) {
		buffer[--n] = 0;
	}
	return true;
}


// Reads key and translation lines until the end of the file. A pair whose
// translation could be used as a format with other arguments than its key
// is dropped.
// The translation of a key without conversions is shown as text, or is a
// pattern that its caller checks against its own arguments before using it
// as a format (the stop names' direction keys "0center" and so on): it is
// kept unless it is a broken format. Other keys need a translation that fits
// their arguments.
bool translation_fits_key(const char *key, const char *translated)
{
	char mask[cbuffer_t::MAX_PARAMS + 1] = {};
	cbuffer_t error;
	if(cbuffer_t::get_format_mask(key, mask, error) != 0) {
		return cbuffer_t::check_format_strings(key, translated);
	}
	if(cbuffer_t::get_format_mask(translated, mask, error) < 0) {
		dbg->warning("cbuffer_t::check_format_strings", "Broken translation string '%s': %s", translated, error.get_str());
		return false;
	}
	return true;
}


void load_language_file_body(FILE *file, plainstringhashtable_tpl<plainstring> &table, bool is_language_file, bool file_is_utf8, bool latin2,
                             std::unordered_set<std::string> *unchanged)
{
	static char key[MAX_LINE];
	static char text[MAX_LINE];
	while(read_file_line(file, key, sizeof(key))) {
		if(key[0] == '#') {
			continue;
		}
		if(!read_file_line(file, text, sizeof(text))) {
			break;
		}
		const std::string k = recode(key, file_is_utf8, false, latin2);
		if(strcmp(key, text) == 0) {
			if(unchanged != nullptr) {
				unchanged->insert(k);
			}
			continue;
		}
		const std::string t = recode(text, false, is_language_file && !file_is_utf8, latin2);
		if(translation_fits_key(k.c_str(), t.c_str())) {
			table.set(k.c_str(), plainstring(t.c_str()));
			// a window that hands a translated text to the translator again
			// gets it back unchanged; that text is not missing either
			if(unchanged != nullptr) {
				unchanged->insert(t);
			}
		}
	}
}


// A base file: its name, its font choice (single-byte files) and its pairs.
void load_language_file(FILE *file, translator::lang_info &lang)
{
	const bool utf8 = is_unicode_file(file);
	char line[MAX_SHORT_LINE];
	if(!read_file_line(file, line, sizeof(line))) {
		line[0] = 0;
	}
	std::string name = line;
	lang.is_latin2_based = false;

	if(!utf8) {
		// Everything up to the font line is the old header of these files.
		bool found = false;
		while(read_file_line(file, line, sizeof(line))) {
			if(strcmp(line, "PROP_FONT_FILE") == 0) {
				found = true;
				break;
			}
		}
		if(!found) {
			lang.name = recode(name.c_str(), false, true, false).c_str();
			return;
		}
		if(read_file_line(file, line, sizeof(line))) {
			lang.is_latin2_based = strcmp(line, "prop-latin2.fnt") == 0;
		}
		lang.texts.set("PROP_FONT_FILE", plainstring("cyr.bdf"));
		// The name is kept in UTF-8 like every other text.
		name = recode(name.c_str(), false, true, lang.is_latin2_based);
	}
	lang.name = name.c_str();
	load_language_file_body(file, lang.texts, true, utf8, lang.is_latin2_based, unchanged_of(lang));
}


void reset_lang(translator::lang_info &lang)
{
	lang.texts.clear();
	if(std::unordered_set<std::string> *unchanged = unchanged_of(lang)) {
		unchanged->clear();
	}
	lang.name = plainstring();
	lang.iso = plainstring();
	lang.iso_base = plainstring();
	lang.is_latin2_based = false;
	lang.ellipsis_width = 0;
}


const char *safe_dir(const char *dir)
{
	return dir ? dir : "";
}


// The translation of a symbol key when the current language has one, else
// the empty text.
const char *symbol(const char *key)
{
	// looked up, not asked for: a language without the symbol lacks nothing
	const plainstring *t = current_langinfo ? current_langinfo->texts.access(key) : nullptr;
	return t && t->c_str() ? t->c_str() : "";
}


} // namespace


bool is_unicode_file(FILE *file)
{
	const long start = ftell(file);
	unsigned char s[2];
	size_t n = fread(s, 1, 2, file);
	if(n == 2 && s[0] == 0xEF && s[1] == 0xBB) {
		if(fgetc(file) == 0xBF) {
			const long after_mark = ftell(file);
			n = fread(s, 1, 2, file);
			if(n != 2 || s[0] != 0xC2 || s[1] != 0xA7) {
				fseek(file, after_mark, SEEK_SET);
				dbg->error("is_unicode_file()", "file is UTF-8 but has no paragraph");
			}
			dbg->message("is_unicode_file()", "file is UTF-8");
			return true;
		}
	}
	else if(n == 2 && s[0] == 0xC2 && s[1] == 0xA7) {
		dbg->message("is_unicode_file()", "file is UTF-8");
		return true;
	}
	fseek(file, start, SEEK_SET);
	return false;
}


std::string recode(const char *text, bool from_utf8, bool to_utf8, bool latin2)
{
	std::string out;
	if(text == nullptr) {
		return out;
	}
	const bool convert = from_utf8 != to_utf8;
	const utf8 *p = reinterpret_cast<const utf8 *>(text);
	while(*p) {
		const utf8 c = *p;
		if(c == '\\') {
			out += '\n';
			if(p[1] == 0) {
				break;
			}
			// The escaped character is a whole character of the source.
			p++;
			p += from_utf8 ? utf8_get_next_char(p, 0) : 1;
			continue;
		}
		if(c >= 1 && c <= 12) {
			p++;
			continue;
		}
		if(c < 0x80 || !convert) {
			out += (char)c;
			p++;
			continue;
		}
		if(to_utf8) {
			utf8 seq[4];
			const size_t n = utf16_to_utf8(latin2 ? latin2_to_unicode(c) : (utf16)c, seq);
			out.append(reinterpret_cast<const char *>(seq), n);
			p++;
		}
		else {
			const utf32 code = utf8_decoder_t::decode(p);
			uint8 b;
			if(latin2) {
				b = code < 0xA0 ? (uint8)code : unicode_to_latin2(code);
			}
			else {
				b = (uint8)(code & 0xFF);
			}
			out += b != 0 ? (char)b : '?';
		}
	}
	return out;
}


const char *translator::lang_info::translate(const char *text) const
{
	if(text == nullptr) {
		return "(null)";
	}
	if(*text == 0) {
		return text;
	}
	const plainstring *t = texts.access(text);
	if(t == nullptr) {
		if(missing_texts_t::is_recording() && iso.c_str() != nullptr) {
			const std::unordered_set<std::string> *unchanged = unchanged_of(*this);
			if(unchanged == nullptr || unchanged->count(text) == 0) {
				missing_texts_t::note(iso.c_str(), text);
			}
		}
		return text;
	}
	return t->c_str() ? t->c_str() : "";
}


namespace {

uint32 text_generation = 0;

// Counts a change of the texts when the function that makes it returns.
struct text_change_t
{
	~text_change_t() { text_generation++; }
};

} // namespace


uint32 translator::get_text_generation()
{
	return text_generation;
}


bool translator::load(const char *pakset)
{
	const text_change_t change;
	dr_chdir(env_t::program_dir);
	pakset_path = pakset ? pakset : "";
	single_instance.current_lang = -1;
	single_instance.lang_count = 0;
	current_langinfo = nullptr;
	for(lang_info &lang : langs) {
		reset_lang(lang);
	}
	compatibility.clear();
	dbg->message("translator::load()", "Loading languages...");

	searchfolder_t folder;
	folder.search("text/", "tab", false, false);
	for(searchfolder_t::const_iterator it = folder.begin(); it != folder.end(); ++it) {
		if(single_instance.lang_count == MAX_LANG) {
			dbg->warning("translator::load()", "some languages were not loaded, limit reached");
			for(; it != folder.end(); ++it) {
				dbg->warning("translator::load()", " %s not loaded", *it);
			}
			break;
		}
		const std::string name = *it;
		const std::string path = "text/" + name;
		FILE *file = dr_fopen(path.c_str(), "rb");
		if(file == nullptr) {
			continue;
		}
		// The folder search matched ".tab" in any case.
		const std::string iso = name.substr(0, name.size() >= 4 ? name.size() - 4 : 0);
		dbg->message("translator::load()", "base file \"%s\" - iso: \"%s\"", path.c_str(), iso.c_str());
		lang_info &lang = langs[single_instance.lang_count];
		lang.iso = iso.c_str();
		lang.iso_base = iso.substr(0, iso.find('_')).c_str();
		load_language_file(file, lang);
		fclose(file);
		single_instance.lang_count++;
	}

	load_files_from_folder((pakset_path + "text/").c_str(), "pak");
	const bool private_paks = env_t::default_settings.get_with_private_paks();
	if(private_paks) {
		dr_chdir(env_t::user_dir);
		load_files_from_folder(("addons/" + pakset_path + "text/").c_str(), "pak addons");
		dr_chdir(env_t::program_dir);
	}

	if(single_instance.lang_count == 0) {
		return false;
	}

	if(FILE *file = dr_fopen((pakset_path + "compat.tab").c_str(), "rb")) {
		load_language_file_body(file, compatibility, false, false, false, nullptr);
		fclose(file);
		dbg->message("translator::load()", "pakset compatibility texts loaded.");
	}
	else {
		dbg->message("translator::load()", "no pakset compatibility texts");
	}
	if(private_paks) {
		dr_chdir(env_t::user_dir);
		if(FILE *file = dr_fopen(("addons/" + pakset_path + "compat.tab").c_str(), "rb")) {
			load_language_file_body(file, compatibility, false, false, false, nullptr);
			fclose(file);
			dbg->message("translator::load()", "pakset addon compatibility texts loaded.");
		}
		dr_chdir(env_t::program_dir);
	}

	for(int i = 0; i < single_instance.lang_count; i++) {
		if(strncmp(langs[i].iso_base.c_str(), "en", 2) == 0) {
			single_instance.current_lang = i;
			current_langinfo = &langs[i];
			// The current language always has its name lists: without them
			// every new town of a first start would be called alike.
			init_custom_names(i);
			break;
		}
	}
	return true;
}


void translator::load_files_from_folder(const char *folder_name, const char *what)
{
	const text_change_t change;
	searchfolder_t folder;
	const int found = folder.search(folder_name, "tab", false, false);
	dbg->message("translator::load_files_from_folder()", "search folder \"%s\" and found %i files", folder_name, found);
	for(const char *name : folder) {
		int lang = -1;
		for(int i = 0; i < single_instance.lang_count; i++) {
			if(strncmp(langs[i].iso_base.c_str(), name, 2) == 0) {
				lang = i;
				break;
			}
		}
		if(lang < 0) {
			dbg->warning("translator::load_files_from_folder()", "no %s texts for language '%s'", what, name);
			continue;
		}
		const std::string path = std::string(folder_name) + name;
		dbg->message("translator::load_files_from_folder()", "loading %s translations from %s for language %s", what, path.c_str(), langs[lang].iso.c_str());
		FILE *file = dr_fopen(path.c_str(), "rb");
		if(file == nullptr) {
			dbg->warning("translator::load_files_from_folder()", "cannot open '%s'", path.c_str());
			continue;
		}
		const bool utf8 = is_unicode_file(file);
		load_language_file_body(file, langs[lang].texts, true, utf8, langs[lang].is_latin2_based, &unchanged_keys[lang]);
		fclose(file);
	}
}


void translator::set_language(int lang)
{
	const text_change_t change;
	if(lang < 0 || lang >= single_instance.lang_count) {
		dbg->warning("translator::set_language()", "Out of bounds : %d", lang);
		return;
	}
	single_instance.current_lang = lang;
	current_langinfo = &langs[lang];
	chosen_iso = langs[lang].iso;
	env_t::language_iso = chosen_iso.c_str();
	env_t::default_settings.set_name_language_iso(env_t::language_iso);
	init_custom_names(lang);
	const int width = text_width ? text_width(translate("..."), 0x7FFF) : 0;
	langs[lang].ellipsis_width = (uint8)(width < 0 ? 0 : (width > 255 ? 255 : width));
	dbg->message("translator::set_language()", "%s, unicode %d", langs[lang].name.c_str() ? langs[lang].name.c_str() : "", 1);
}


void translator::set_language(const char *code)
{
	const int lang = get_language(code);
	if(lang >= 0) {
		set_language(lang);
	}
}


int translator::get_language(const char *code)
{
	if(code == nullptr || code[0] == 0) {
		return -1;
	}
	for(int i = 0; i < single_instance.lang_count; i++) {
		if(strncmp(langs[i].iso_base.c_str() ? langs[i].iso_base.c_str() : "", code, 2) == 0) {
			return i;
		}
	}
	return -1;
}


int translator::get_language()
{
	return single_instance.current_lang;
}


const translator::lang_info *translator::get_lang()
{
	return current_langinfo;
}


const translator::lang_info *translator::get_langs()
{
	return langs;
}


int translator::get_language_count()
{
	return single_instance.lang_count;
}


const char *translator::translate(const char *text)
{
	if(current_langinfo == nullptr) {
		return text ? text : "(null)";
	}
	return current_langinfo->translate(text);
}


const char *translator::translate(const char *text, int lang)
{
	if(lang < 0 || lang >= single_instance.lang_count) {
		return text ? text : "(null)";
	}
	return langs[lang].translate(text);
}


const char *translator::compatibility_name(const char *name)
{
	if(name == nullptr) {
		return "(null)";
	}
	const plainstring *n = compatibility.access(name);
	return n && n->c_str() ? n->c_str() : name;
}


const char *translator::get_month_name(uint16 month)
{
	return translate(month_keys[month % 12]);
}


const char *translator::get_short_month_name(uint16 month)
{
	return translate(month_keys[12 + month % 12]);
}


namespace {

// Month and year in the order the date setting asks for, into the caller's
// buffer (each date function keeps its own, so two dates may be used at once).
const char *month_and_year(char (&date)[256], const char *month_name, uint16 year)
{
	const char *year_sym = symbol("YEAR_SYMBOL");
	if(env_t::show_month == 2 || env_t::show_month == 5) {
		snprintf(date, sizeof(date), "%4d%s %s", year, year_sym, month_name);
	}
	else {
		snprintf(date, sizeof(date), "%s %4d%s", month_name, year, year_sym);
	}
	return date;
}

} // namespace


const char *translator::get_date(uint16 year, uint16 month)
{
	static char date[256];
	return month_and_year(date, get_month_name(month), year);
}


const char *translator::get_short_date(uint16 year, uint16 month)
{
	static char date[256];
	return month_and_year(date, get_short_month_name(month), year);
}


const char *translator::get_date(uint16 year, uint16 month, uint16 day, const char *season)
{
	static char date[256];
	const char *month_name = get_month_name(month);
	const char *year_sym = symbol("YEAR_SYMBOL");
	const char *day_sym = symbol("DAY_SYMBOL");
	if(season == nullptr) {
		season = "";
	}
	switch(env_t::show_month) {
		case 0: snprintf(date, sizeof(date), "%s %d%s", season, year, year_sym); break;
		case 1: snprintf(date, sizeof(date), "%s, %s %d%s", month_name, season, year, year_sym); break;
		case 2: snprintf(date, sizeof(date), "%s %d%s %s %d%s", season, year, year_sym, month_name, day, day_sym); break;
		case 3: snprintf(date, sizeof(date), "%s %s %d %d%s", season, month_name, day, year, year_sym); break;
		case 4: snprintf(date, sizeof(date), "%s %d. %s %d%s", season, day, month_name, year, year_sym); break;
		case 5: snprintf(date, sizeof(date), "%d%s %s %d%s", year, year_sym, month_name, day, day_sym); break;
		case 6: snprintf(date, sizeof(date), "%s %d %d%s", month_name, day, year, year_sym); break;
		case 7: snprintf(date, sizeof(date), "%d. %s %d%s", day, month_name, year, year_sym); break;
		default: break;
	}
	return date;
}


void translator::load_custom_list(int lang, vector_tpl<plainstring> &list, const char *prefix)
{
	list = vector_tpl<plainstring>();
	const lang_info &info = langs[lang];
	const std::string iso_base = info.iso_base.c_str() ? info.iso_base.c_str() : "";
	const std::string file_name = std::string(prefix) + iso_base + ".txt";
	const std::string user = safe_dir(env_t::user_dir);
	const std::string program = safe_dir(env_t::program_dir);
	const std::string paths[4] = {
		user + "addons/" + pakset_path + "text/" + file_name,
		user + file_name,
		program + pakset_path + "text/" + file_name,
		program + "text/" + file_name
	};
	// The messages name the list by the prefix without its final "_".
	std::string list_name = prefix;
	if(!list_name.empty() && list_name.back() == '_') {
		list_name.pop_back();
	}

	FILE *file = nullptr;
	for(const std::string &path : paths) {
		dbg->message("translator::load_custom_list()", "try to read city name list from '%s'", path.c_str());
		file = dr_fopen(path.c_str(), "rb");
		if(file) {
			break;
		}
	}
	if(file == nullptr) {
		dbg->message("translator::load_custom_list()", "No list %s_%s.txt found, using defaults.", list_name.c_str(), iso_base.c_str());
		return;
	}

	const bool utf8 = is_unicode_file(file);
	char line[MAX_SHORT_LINE];
	while(read_file_line(file, line, sizeof(line))) {
		rtrim(line);
		const std::string name = recode(line, utf8, true, info.is_latin2_based);
		if(name.empty() || name[0] == '#') {
			continue;
		}
		list.append(plainstring(name.c_str()));
	}
	fclose(file);
	dbg->message("translator::load_custom_list()", "Loaded list %s_%s.txt.", list_name.c_str(), iso_base.c_str());
}


void translator::init_custom_names(int lang)
{
	if(lang < 0 || lang >= single_instance.lang_count) {
		return;
	}
	load_custom_list(lang, city_name_list, "citylist_");
	load_custom_list(lang, street_name_list, "streetlist_");

	if(city_name_list.empty()) {
		dbg->message("translator::init_custom_names()", "reading failed, creating random names.");
		static const char chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
		const lang_info &info = langs[lang];
		for(int i = 0; i < 36; i++) {
			const char first_key[] = { '%', chars[i], 0 };
			const std::string key1 = std::string(first_key) + "_CITY_SYLL";
			// the syllables are looked up, not shown: a language without them
			// does not lack a text
			const plainstring *found1 = info.texts.access(key1.c_str());
			if(found1 == nullptr) {
				continue;
			}
			const char *syll1 = found1->c_str() ? found1->c_str() : "";
			for(int j = 0; j < 36; j++) {
				const char second_key[] = { '&', chars[j], 0 };
				const std::string key2 = std::string(second_key) + "_CITY_SYLL";
				const plainstring *found2 = info.texts.access(key2.c_str());
				if(found2 == nullptr) {
					continue;
				}
				const char *syll2 = found2->c_str() ? found2->c_str() : "";
				city_name_list.append(plainstring((std::string(syll1) + syll2).c_str()));
			}
		}
	}
}

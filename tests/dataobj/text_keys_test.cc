// Every key the program's sources hand to the translator, every title of the
// demo pakset's menu configuration and every name of the demo pakset's
// objects has an English and a German text in the program's own language
// files.

#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "network/pakset_info.h"
#include "dataobj/translator.h"
#include "support/pak_loading.h"
#include "support/program_languages.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// A line of a language file as the translator reads it: a backslash and
// the character after it are a line break.
std::string as_read(const std::string &line)
{
	std::string out;
	for(size_t c = 0; c < line.size(); c++) {
		if(line[c] == '\\' && c + 1 < line.size()) {
			out += '\n';
			c++;
		}
		else {
			out += line[c];
		}
	}
	return out;
}


// The pairs of a language file: the lines after its name line, key and
// text, without the comment lines; of a key given twice the later text.
std::map<std::string, std::string> pairs_of(const std::string &path)
{
	std::map<std::string, std::string> pairs;
	const std::string content = temp_dir_t::read(path);
	std::vector<std::string> lines;
	size_t at = 0;
	while(at <= content.size()) {
		size_t end = content.find('\n', at);
		if(end == std::string::npos) {
			end = content.size();
		}
		std::string line = content.substr(at, end - at);
		if(!line.empty() && line.back() == '\r') {
			line.pop_back();
		}
		lines.push_back(line);
		at = end + 1;
	}
	for(size_t i = 1; i + 1 < lines.size();) {
		if(!lines[i].empty() && lines[i][0] == '#') {
			i++;
			continue;
		}
		pairs[as_read(lines[i])] = as_read(lines[i + 1]);
		i += 2;
	}
	return pairs;
}


std::set<std::string> keys_of(const std::string &path)
{
	std::set<std::string> keys;
	for(const auto &pair : pairs_of(path)) {
		keys.insert(pair.first);
	}
	return keys;
}


// The string literal (adjacent literals joined) that starts at `at`, with
// its escapes read; `at` is left after it.
std::string literal_at(const std::string &text, size_t &at)
{
	std::string out;
	while(at < text.size() && text[at] == '"') {
		at++;
		while(at < text.size() && text[at] != '"') {
			char c = text[at++];
			if(c == '\\' && at < text.size()) {
				const char e = text[at++];
				c = e == 'n' ? '\n' : e == 't' ? '\t' : e;
			}
			out += c;
		}
		at++;
		while(at < text.size() && isspace((unsigned char)text[at])) {
			at++;
		}
	}
	return out;
}


// The calls whose string arguments are keys: the translator itself, the
// components that translate what they are given (labels, buttons and their
// tooltips), and the helpers that hand a text to the translator before
// they show it: message and information windows, news, tooltips of tools,
// window titles, tabs, the help index and the objects' names that their
// info windows show as titles.
const char *const key_calls[] = {
	"translator::translate(",
	"set_text(",
	"set_tooltip(",
	"gui_label_t>(",
	"init(button_t::",
	// windows that translate their text
	"news_img(",
	"news_window(",
	"news_loc(",
	"show_info_window(",
	"show_warning_beside(",
	"show(",
	"show_message(",
	"show_refusal(",
	"update_error(",
	"add_tab(",
	"simple_number_input_frame_t(",
	"world_list_frame_t(",
	"add_entries(",
	"append_climates(",
	// news and warnings of the world and the companies
	"post_owner_news(",
	"warn_visibly(",
	"report(welt, ",
	// tooltips of tools
	"checked_format(",
	"tooltip_printf(",
	"tooltip_with_price(",
	"tooltip_with_price_length(",
	"tooltip_with_price_maintenance(",
	"dialog_tool_t(",
	// labels and check boxes of windows, made by their members' constructors
	// or a window's own helper
	"_label(",
	"_title(",
	"init_box(",
	// names shown translated: convoys, objects and grounds in their windows
	"set_name(",
	"*get_name() const",
	// keys kept in a variable or a table and translated where they are shown
	"const char *key = ",
	"static const char key[] = ",
	"const char *master = ",
	"LOST_SYNC_TEXT = ",
	"COMMAND_REFUSED_TEXT = ",
	"ROUTING_ERROR = ",
	"INVALID_FACTORY = ",
	"FORBIDDEN[] = ",
	"scrolltext[SCROLL_ROWS][2] = {",
	"const line_t lines[] = {",
	"icons[] = {",
	"tab_kinds[] = {",
	"tab_strings[] = {",
	"sort_text[",
	"texts[3] = {",
	"money_texts[",
	"perf_names[",
	"seasons[",
	"compass_dir[",
	"month_keys[",
	"kind_names[",
	"kind_texts[",
	"kind_name[",
	"kinds[3] = {",
	"keys[MAX_LINE_TYPE] = {",
	"climate_keys[",
	"climate_names[",
	"catg_names[",
	"transport_names[",
	"input_type[",
	"output_type[",
	"prod_type[",
	"production_caption_text[",
	"txt_veh_action[",
	"engine_type_names[",
	"option_buttons_text[",
	"record_text[",
	"dir_names[",
	"direction_name[",
	"diagonal_name[",
	"state_str[",
	"state_text_t texts[] = {",
};

// In the tools and the builders, the refusals they return and the message
// constants they return them from are keys too (the game shows them
// translated at the pointer); so are the refusals of the map objects, the
// depots and the schedules, the load's and the scenario's errors, the
// kinds of ground and building that their info windows show as titles and
// the kinds of way that tooltips name.
const char *const refusal_calls[] = {
	"return \"",
	"const char *const ",
};
const char *const refusing_sources[] = {
	"/keltool",
	"/bauer/",
	"src/kelobj.cc",
	"src/keldepot.cc",
	"src/kelconvoi_drive.cc",
	"src/kelworld.cc",
	"src/kelworld_load.cc",
	"src/dataobj/scenario.cc",
	"src/dataobj/schedule.h",
	"src/dataobj/dynamic_string.cc",
	"src/boden/boden.cc",
	"src/boden/wege/weg.cc",
	"src/obj/gebaeude.cc",
	"src/obj/field.cc",
	"src/vehicle/vehicle.cc",
};

// Literals these calls take that are no keys: texts typed by the player or
// shown as they stand.
const std::set<std::string> not_keys = {
	"", "-", "+", "X",
	// the name of last resort of a city that a savegame left without one
	"kelcity",
};

// Names in the code that the log shows: of functions ("karte_t::load()")
// and of classes ("nwc_join_t", the network commands' names).
bool is_code_name(const std::string &key)
{
	if(key.find("::") != std::string::npos || key.find("()") != std::string::npos) {
		return true;
	}
	if(key.size() < 3 || key.compare(key.size() - 2, 2, "_t") != 0) {
		return false;
	}
	for(char c : key) {
		if(!isalnum((unsigned char)c) && c != '_') {
			return false;
		}
	}
	return true;
}


// The help index names its pages by their files.
bool is_help_file(const std::string &key)
{
	return key.size() > 4 && key.compare(key.size() - 4, 4, ".txt") == 0 && key.find(' ') == std::string::npos;
}


// A whole argument that is a plain name ("key", "text", "title.c_str()"):
// the name, else nothing.
std::string handed_name(const std::string &argument)
{
	size_t b = 0, e = argument.size();
	while(b < e && isspace((unsigned char)argument[b])) {
		b++;
	}
	while(e > b && isspace((unsigned char)argument[e - 1])) {
		e--;
	}
	std::string name = argument.substr(b, e - b);
	const std::string c_str = ".c_str()";
	if(name.size() > c_str.size() && name.compare(name.size() - c_str.size(), c_str.size(), c_str) == 0) {
		name.resize(name.size() - c_str.size());
	}
	if(name.empty() || isdigit((unsigned char)name[0])) {
		return "";
	}
	for(char c : name) {
		if(!isalnum((unsigned char)c) && c != '_') {
			return "";
		}
	}
	return name;
}


// The literals a source assigns to any of `names` (`text = "..."`,
// `const char *key = "..."`): keys kept in a variable that the same source
// hands to the translator or to a call that translates.
std::vector<std::string> literals_assigned(const std::string &text, const std::set<std::string> &names)
{
	std::vector<std::string> found;
	for(const std::string &name : names) {
		for(size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
			const char before = at > 0 ? text[at - 1] : ' ';
			if(isalnum((unsigned char)before) || before == '_' || before == '.' || before == '>') {
				continue;
			}
			size_t p = at + name.size();
			while(p < text.size() && text[p] == ' ') {
				p++;
			}
			if(p + 1 >= text.size() || text[p] != '=' || text[p + 1] == '=') {
				continue;
			}
			p++;
			while(p < text.size() && text[p] == ' ') {
				p++;
			}
			if(p < text.size() && text[p] == '"') {
				found.push_back(literal_at(text, p));
			}
		}
	}
	return found;
}


// Every string literal among the arguments of a key call (up to its closing
// parenthesis on the same nesting level), with a file where it was found.
std::map<std::string, std::string> source_keys()
{
	std::map<std::string, std::string> keys;
	for(const auto &file : fs::recursive_directory_iterator(fs::path(KEL_SOURCE_DIR) / "src")) {
		const std::string ext = file.path().extension().string();
		if(ext != ".cc" && ext != ".h") {
			continue;
		}
		// the script engine's own texts are no texts of the game
		if(file.path().string().find("/squirrel/") != std::string::npos) {
			continue;
		}
		const std::string text = temp_dir_t::read(file.path().string());
		const std::string path = file.path().string();
		bool tool = false;
		for(const char *source : refusing_sources) {
			tool = tool || path.find(source) != std::string::npos;
		}
		for(const char *call : refusal_calls) {
			for(size_t at = tool ? text.find(call) : std::string::npos; at != std::string::npos; at = text.find(call, at + 1)) {
				size_t p = at + strlen(call);
				if(call[0] == 'c') {
					// "const char *const NAME = "
					const size_t eq = text.find_first_of("=;\n", p);
					if(eq == std::string::npos || text[eq] != '=') {
						continue;
					}
					p = eq + 1;
					while(p < text.size() && text[p] == ' ') {
						p++;
					}
				}
				else {
					p--;
				}
				if(p >= text.size() || text[p] != '"') {
					continue;
				}
				const std::string key = literal_at(text, p);
				if(!not_keys.count(key) && !is_code_name(key)) {
					keys.emplace(key, fs::relative(file.path(), KEL_SOURCE_DIR).string());
				}
			}
		}
		std::set<std::string> handed;
		for(const char *call : key_calls) {
			for(size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
				size_t p = at + strlen(call);
				size_t arg = p;
				int depth = 1;
				while(p < text.size() && depth > 0 && text[p] != ';') {
					if(text[p] == '"') {
						const std::string key = literal_at(text, p);
						if(!not_keys.count(key) && !is_code_name(key) && !is_help_file(key)) {
							keys.emplace(key, fs::relative(file.path(), KEL_SOURCE_DIR).string());
						}
						continue;
					}
					if(text[p] == '\'') {
						p += text[p + 1] == '\\' ? 4 : 3;
						continue;
					}
					depth += text[p] == '(' ? 1 : text[p] == ')' ? -1 : 0;
					if(depth == 0 || (depth == 1 && text[p] == ',')) {
						const std::string name = handed_name(text.substr(arg, p - arg));
						if(!name.empty()) {
							handed.insert(name);
						}
						arg = p + 1;
					}
					p++;
				}
			}
		}
		for(const std::string &key : literals_assigned(text, handed)) {
			if(!not_keys.count(key)) {
				keys.emplace(key, fs::relative(file.path(), KEL_SOURCE_DIR).string());
			}
		}
	}
	return keys;
}


// The titles of the toolbars in a menu configuration:
// "toolbar[0][n]=toolbar[m],icon,,title,help.txt".
std::vector<std::string> toolbar_titles(const std::string &menuconf)
{
	std::vector<std::string> titles;
	for(size_t at = menuconf.find("=toolbar["); at != std::string::npos; at = menuconf.find("=toolbar[", at + 1)) {
		const size_t end = menuconf.find('\n', at);
		std::vector<std::string> fields;
		std::string field;
		for(size_t p = at + 1; p < end && p < menuconf.size(); p++) {
			if(menuconf[p] == ',') {
				fields.push_back(field);
				field.clear();
			}
			else {
				field += menuconf[p];
			}
		}
		fields.push_back(field);
		if(fields.size() > 3 && !fields[3].empty()) {
			titles.push_back(fields[3]);
		}
	}
	return titles;
}


std::string listed(const std::map<std::string, std::string> &missing)
{
	std::string out;
	for(const auto &m : missing) {
		std::string shown;
		for(char c : m.first) {
			shown += c == '\n' ? std::string("\\n") : std::string(1, c);
		}
		out += "  \"" + shown + "\"  (" + m.second + ")\n";
	}
	return out;
}


void expect_in_both(const std::map<std::string, std::string> &keys)
{
	const std::string text = std::string(KEL_SOURCE_DIR) + "/text/";
	for(const char *lang : { "en", "de" }) {
		const std::set<std::string> have = keys_of(text + lang + ".tab");
		std::map<std::string, std::string> missing;
		for(const auto &k : keys) {
			if(!have.count(k.first)) {
				missing.insert(k);
			}
		}
		EXPECT_TRUE(missing.empty()) << missing.size() << " keys without a text in " << lang << ".tab:\n" << listed(missing);
	}
}

} // namespace


TEST(TextKeys, EveryKeyOfTheSourcesHasAnEnglishAndAGermanText)
{
	const std::map<std::string, std::string> keys = source_keys();
	// the scan finds the calls at all
	EXPECT_TRUE(keys.count("Fahrplan"));
	EXPECT_TRUE(keys.count("Cannot built depot here!"));
	EXPECT_TRUE(keys.count("Hier warten/lagern:"));
	// and the helpers, tables, names and refusals beyond them
	for(const char *key : { "Spielstand wurde\ngespeichert!\n", "Spielstand wurde\ngeladen!\n",
		     "Noch kein Fahrzeug\nmit Fahrplan\nvorhanden\n", "Remove wayobj %s", "q4", "street car", "Boden",
		     "Kreuzung", "Rathaus", "Der Besitzer erlaubt das Entfernen nicht", "Zughalt muss auf\nSchiene liegen!\n",
		     "Lost synchronisation\nwith server.", "%s has entered a depot.",
		     // keys kept in a variable that is translated or handed on, and the
		     // one-way sign window's lane boxes
		     "New %s now available:\n%s\n", "Production of %s has been stopped:\n%s\n", "Build road depot",
		     "northsouth", "Unnamed toolbar", "Left" }) {
		EXPECT_TRUE(keys.count(key)) << key;
	}
	// file names of the help index and names of classes are none
	EXPECT_FALSE(keys.count("kelvadore.txt"));
	EXPECT_FALSE(keys.count("nwc_join_t"));
	expect_in_both(keys);
}


TEST(TextKeys, TheDemoPaksetsToolbarsAndObjectsHaveAnEnglishAndAGermanText)
{
	std::map<std::string, std::string> keys;
	const std::string menuconf = temp_dir_t::read(demo_pak_folder() + "config/menuconf.tab");
	for(const std::string &title : toolbar_titles(menuconf)) {
		keys.emplace(title, "menuconf.tab");
	}
	EXPECT_TRUE(keys.count("Road tools"));

	// the names of its objects, as the pakset's checksum table holds them
	// after the tag's three bytes
	ASSERT_TRUE(load_demo_paks());
	for(const auto &entry : pakset_info_t::info) {
		const std::string key = entry.key.c_str() ? entry.key.c_str() : "";
		if(key.size() > 3) {
			keys.emplace(key.substr(3), "demo pakset");
		}
	}
	EXPECT_TRUE(keys.count("RoadDepot"));
	clear_pakset_info();
	expect_in_both(keys);
}


// A text the translator refuses (its conversions do not fit those of its
// key) leaves the key's English in the German game, or the key itself.
TEST(TextKeys, TheTranslatorTakesEveryTextOfTheLanguageFiles)
{
	ASSERT_TRUE(load_program_languages());
	for(const char *lang : { "en", "de" }) {
		translator::set_language(lang);
		std::map<std::string, std::string> refused;
		for(const auto &pair : pairs_of(std::string(KEL_SOURCE_DIR) + "/text/" + lang + ".tab")) {
			const std::string shown = translator::translate(pair.first.c_str());
			if(shown != pair.second) {
				refused.emplace(pair.first, "shown as \"" + shown + "\"");
			}
		}
		EXPECT_TRUE(refused.empty()) << refused.size() << " texts of " << lang << ".tab not taken:\n" << listed(refused);
	}
	translator::set_language("en");
}

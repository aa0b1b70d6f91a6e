// The menu configuration of the pakset, the hotkey list and the toolbars.

#include "kelmenu.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "kelskin.h"
#include "kelworld.h"
#include "bauer/brueckenbauer.h"
#include "bauer/hausbauer.h"
#include "bauer/tunnelbauer.h"
#include "bauer/wegbauer.h"
#include "dataobj/scenario.h"
#include "dataobj/settings.h"
#include "dataobj/tabfile.h"
#include "dataobj/translator.h"
#include "descriptor/skin_desc.h"
#include "descriptor/sound_desc.h"
#include "ifc/window_services.h"
#include "obj/roadsign.h"
#include "obj/wayobj.h"
#include "player/kelplay.h"
#include "utils/log.h"
#include "utils/numparse.h"

#include "keltool_way.h"
#include "keltool_wayobj.h"

// Set by read_menu before the toolbar entries are read, since an entry may name it. Once appended
// to toolbar_tool it is owned by that list: exit_toolbars deletes it there and only resets this
// pointer.
toolbar_last_used_t *toolbar_last_used_t::last_used_tools = nullptr;

namespace {

// Texts the menu gives its tools as default parameters, and the
// placeholder entries: they live as long as the toolbars.
std::deque<std::string> menu_texts;
// Owns the tool_metatool_t entries read_menu makes; the toolbars hold plain pointers to them, and
// exit_toolbars deletes them.
vector_tpl<tool_t *> placeholders;

// Copies the text and returns a pointer that stays valid until exit_toolbars. That relies on the
// deque: growing at its end does not move the strings already in it, while a vector could move
// them and leave earlier pointers dangling.
const char *keep_text(const char *text)
{
	menu_texts.emplace_back(text);
	return menu_texts.back().c_str();
}


player_t *active_player()
{
	return karte_t::world ? karte_t::world->get_active_player() : nullptr;
}


// False for a null player and while there is no world, so callers treat both as an ordinary
// company.
bool is_public_service(const player_t *player)
{
	return player && karte_t::world && player == karte_t::world->get_public_player();
}



// The decimal number at p, held to the range of int, so that overlong digit
// strings cannot overflow.
int read_int(const char *p)
{
	return (int)parse_saturating(p, INT_MIN, INT_MAX);
}


const char *skip_spaces(const char *p)
{
	// Skips blanks only; a tab ends the run.
	while(*p == ' ') {
		p++;
	}
	return p;
}


// A field is a number when it starts with "0" or reads as a number other
// than 0; anything else names an extra skin.
bool field_is_number(const char *p)
{
	// The test for '0' is needed because read_int alone cannot tell the number 0 from a text
	// without digits. "0", "07" and "-3" count as numbers, "road" as a name.
	return *p == '0' || read_int(p) != 0;
}


// The image an icon or cursor field gives: an index into the family's skin
// (a warning and none when outside it; negative numbers count as outside)
// or the first image of the extra skin of that name (compared over one
// character less than the name's length).
image_id field_image(const char *field, size_t len, const skin_desc_t *skin, const char *warning, const char *family,
                     int nr)
{
	if(len == 0) {
		return NO_IMAGE;
	}
	// The field is cut out of its line first, so that the fields after the comma do not become
	// part of a skin name.
	const std::string text(field, len);
	if(field_is_number(text.c_str())) {
		const int index = read_int(text.c_str());
		// Without a skin the count is 0, so every index ends in the warning.
		const int count = skin ? skin->get_count() : 0;
		if(index < 0 || index >= count) {
			// The warning text is itself the format: callers must pass one that takes the index,
			// the family name and the number, in this order.
			dbg->warning("tool_t::init_menu()", warning, index, family, nr);
			return NO_IMAGE;
		}
		return skin->get_image_id((uint16)index);
	}
	const skin_desc_t *extra = skinverwaltung_t::get_extra(text.c_str(), (int)text.size() - 1);
	return extra && extra->get_count() > 0 ? extra->get_image_id(0) : NO_IMAGE;
}


// The text of a field up to the next comma (or the end).
size_t field_length(const char *p)
{
	const char *comma = strchr(p, ',');
	return comma ? (size_t)(comma - p) : strlen(p);
}


// The position after the next comma, or null at the end.
const char *next_field(const char *p)
{
	// p must not be null, so callers test the result before they go on to another field. A comma
	// at the very end gives an empty text, not null.
	const char *comma = strchr(p, ',');
	return comma ? comma + 1 : nullptr;
}


// The key is stored in the tool and the list gets only a pointer. The list is in no order until
// read_menu sorts it at its end.
void add_hotkey(tool_t *tool, const char *key)
{
	tool->hotkey = str_to_key(key);
	tool_t::char_to_tool.append(tool);
}


// What read_menu needs to know of one tool family. family_tool tells the families apart by the
// address of the registry, so that pointer must be the tool_t list itself and not a copy.
struct family_t
{
	const char *name;
	vector_tpl<tool_t *> *registry;
	// The upper bound for numbers in the menu file. It stays fixed while family_tool appends
	// further instances to the registry.
	int count;
	const skin_desc_t *icons;
	const skin_desc_t *cursors;
	// Also decides where the key stands: "5,3,1,b" is icon 5, cursor 3, sound 1 and key b with it,
	// while without it the same tool would be written "5,b".
	bool with_cursor_and_sound;
};


// A defaults line: icon, (cursor, sound,) key.
void read_defaults(const char *value, const family_t &family, int nr, tool_t *tool)
{
	const char *p = skip_spaces(value);
	const size_t icon_len = field_length(p);
	// An empty field keeps what the tool already has, while a number outside the skin sets
	// NO_IMAGE. An empty line therefore changes nothing.
	if(icon_len > 0) {
		tool->icon = field_image(p, icon_len, family.icons, "wrong icon (%i) given for %s[%i]", family.name, nr);
	}
	p = next_field(p);
	if(family.with_cursor_and_sound) {
		if(p) {
			const size_t cursor_len = field_length(p);
			if(cursor_len > 0) {
				tool->cursor = field_image(p, cursor_len, family.cursors, "wrong cursor (%i) given for %s[%i]",
				                           family.name, nr);
			}
			p = next_field(p);
		}
		if(p) {
			const int sound = read_int(p);
			if(sound > 0) {
				// The mask holds the index to 0 to 15, so 17 picks entry 1. Zero and negative
				// numbers do not get here and leave the tool's sound alone.
				tool->success_sound = sound_desc_t::compatible_sound_id[sound & 15];
			}
			p = next_field(p);
		}
	}
	if(p) {
		p = skip_spaces(p);
		// Only a visible ASCII character can start a key; an empty field or one starting with a
		// control character or a byte above 126 adds no hotkey.
		if(*p > ' ' && *p < 127) {
			add_hotkey(tool, p);
		}
	}
}


// Every field of one tool onto another of the same kind.
void copy_tool_fields(tool_t *to, const tool_t *from)
{
	// A field added to tool_t has to be added here too, or the instances made for the menu lose
	// its configured value. The id is left out, as it comes from the creating function.
	to->icon = from->icon;
	to->default_param = from->default_param;
	to->cursor = from->cursor;
	to->cursor_area = from->cursor_area;
	to->cursor_area_centered = from->cursor_area_centered;
	to->cursor_area_offset = from->cursor_area_offset;
	to->cursor_z_offset = from->cursor_z_offset;
	to->success_sound = from->success_sound;
	to->callback_id = from->callback_id;
	to->flags = from->flags;
	// Copying the key does not enter the new instance in the hotkey list; that happens only when
	// its toolbar entry gives a key.
	to->hotkey = from->hotkey;
}


// One toolbar entry taken apart: tool text, then optional icon, key and
// parameter.
struct entry_t
{
	std::string tool;
	bool only_tool = true;
	// Not terminated at its comma: valid for icon_len characters only.
	const char *icon = nullptr;   // into the entry text; null: none
	size_t icon_len = 0;
	const char *key = nullptr;    // null: none
	const char *param = nullptr;  // null: none
};


// Splits "general_tool[14],3,w,abc" into tool "general_tool[14]", icon "3", key "w" and parameter
// "abc". Icon, key and parameter point into the given text, which must outlive the result; the key
// pointer runs on into the fields behind it.
entry_t parse_entry(const char *text)
{
	entry_t e;
	// The tool text ends at the first comma outside parentheses.
	int depth = 0;
	const char *p = text;
	for(; *p; p++) {
		if(*p == '(') {
			depth++;
		}
		else if(*p == ')') {
			depth--;
		}
		else if(*p == ',' && depth <= 0) {
			// Commas within parentheses belong to the tool text, so "ways(1,0),5" is cut before
			// the 5. The test for a depth below zero lets a comma count again after a surplus
			// closing parenthesis.
			break;
		}
	}
	e.tool.assign(text, (size_t)(p - text));
	if(*p != ',') {
		return e;
	}
	// A comma is enough, even with nothing behind it: family_tool then makes an instance of its
	// own for the entry.
	e.only_tool = false;
	p = skip_spaces(p + 1);
	e.icon_len = field_length(p);
	if(e.icon_len > 0) {
		e.icon = p;
	}
	p = next_field(p);
	if(!p) {
		return e;
	}
	p = skip_spaces(p);
	// An empty key field is skipped, but the parameter behind it is still read:
	// "simple_tool[3],,,abc" has neither icon nor key.
	if(*p != 0 && *p != ',') {
		e.key = p;
	}
	p = next_field(p);
	if(!p) {
		return e;
	}
	// Unsigned, so that bytes above 127 fail the range test. The parameter is the whole rest of
	// the text with its commas, which is how a toolbar's title and help file arrive together.
	const unsigned char c = (unsigned char)*p;
	if(c >= 32 && c < 128) {
		e.param = p;
	}
	return e;
}


// The number behind a prefix such as "general_tool[", taken modulo 256.
int family_number(const std::string &tool, size_t prefix_len)
{
	// The mask gives 0 to 255 for negative numbers as well (-1 becomes 255), so family_tool needs
	// to test only the upper bound.
	return (int)((uint64)parse_saturating(tool.c_str() + prefix_len, INT64_MIN, INT64_MAX) & 255u);
}


bool starts_with(const std::string &text, const char *prefix)
{
	return text.compare(0, strlen(prefix), prefix) == 0;
}


// The tool a family entry names: the registry instance itself when only
// the tool is named, else a new instance with the registry instance's
// fields; null (logged) when there is none.
tool_t *family_tool(const family_t &family, int nr, const entry_t &e, int m, int i)
{
	if(nr >= family.count) {
		dbg->error("tool_t::read_menu()", "When parsing menuconf.tab: No %s %i defined (max %i)!",
		           strcmp(family.name, "general_tool") == 0 ? "general tool"
		           : strcmp(family.name, "simple_tool") == 0 ? "simple tool" : "dialog tool",
		           nr, family.count);
		return nullptr;
	}
	tool_t *registered = (*family.registry)[(uint32)nr];
	if(!registered) {
		// no tool of this number (simple tool 27 was withdrawn)
		return nullptr;
	}
	// Without further fields read_menu has no icon, key or parameter to write into the tool, so
	// the shared instance can serve directly.
	if(e.only_tool) {
		return registered;
	}
	const bool general = family.registry == &tool_t::general_tool;
	if(general && nr == TOOL_BUILD_WAY && e.param && strcmp(e.param, "city_road") == 0) {
		dbg->warning("tool_t::read_menu()",
		             "toolbar[%i][%i]: replaced way-builder(id=14) with default param=cityroad by cityroad builder(id=36)",
		             m, i);
		// Number and source change together, so that the instance made below and the fields copied
		// into it both belong to the city road builder.
		nr = TOOL_BUILD_CITYROAD;
		registered = tool_t::general_tool[(uint32)nr];
	}
	tool_t *tool = general ? create_general_tool(nr)
	             : family.registry == &tool_t::simple_tool ? create_simple_tool(nr) : create_dialog_tool(nr);
	if(!tool) {
		return nullptr;
	}
	// Copied before the parameter is applied, so that what the entry asks for is not overwritten
	// by the registry's values.
	copy_tool_fields(tool, registered);
	if(general) {
		if(e.param) {
			set_defaults_general_tool(tool, e.param);
		}
		// menu instances of the way and way-object builders keep options of
		// their own
		if(tool->get_id() == (GENERAL_TOOL | TOOL_BUILD_WAY)) {
			// The cast relies on the id test above: an instance with this id must be a
			// tool_build_way_t.
			static_cast<tool_build_way_t *>(tool)->use_toolbar_settings = true;
		}
		if(tool->get_id() == (GENERAL_TOOL | TOOL_BUILD_WAYOBJ)) {
			static_cast<tool_build_wayobj_t *>(tool)->use_toolbar_spacing = true;
		}
	}
	// The registry keeps the new instance behind its numbered ones; exit_toolbars does not delete
	// it.
	family.registry->append(tool);
	return tool;
}


// The number after "),", minus 2; -1 without one.
sint16 metatool_sound(const char *param)
{
	// In "ways(1,0),5" the number behind the parenthesis is 5 and the result 3; "ways(1,0)" gives
	// -1.
	const char *close = strchr(param, ')');
	if(close && close[1] == ',') {
		return (sint16)std::max(-32768, std::min(32767, read_int(close + 2)) - 2);
	}
	return -1;
}


// The second number of "ways(" and "buildings(": after the first ")" or ","
// behind the first number; 0 without one.
int metatool_second_number(const char *after_paren)
{
	// For "ways(2,7),5" the caller passes "2,7),5": the scan stops at the first comma and 7 is
	// read.
	const char *p = after_paren;
	while(*p && *p != ')' && *p != ',') {
		p++;
	}
	return *p ? read_int(p + 1) : 0;
}

} // namespace


// --- key texts ---

uint16 str_to_key(const char *str)
{
	// The text may be followed by the remaining fields of its entry, so the named keys are
	// compared by their first letters only and a comma ends a single character.
	if(!str || !*str) {
		return 0xFFFF;
	}
	const unsigned char second = (unsigned char)str[1];
	// Must come before the prefix tests, so that "#", "F" or "^" standing alone mean the
	// characters themselves.
	if(second == ',' || second <= ' ' || second >= 128) {
		return (uint8)str[0];
	}
	if(str[0] == '#') {
		return (uint16)read_int(str + 1);
	}
	if(str[0] == 'F') {
		const uint8 n = (uint8)((unsigned)read_int(str + 1) & 255u);
		// "F1" gives 256 and "F12" 267, just above the single-byte codes. "F0", or F with no
		// number behind it, goes on to the tests below and ends as 0xFFFF.
		if(n != 0) {
			return (uint16)(255 + n);
		}
	}
	if(str[0] == '^') {
		// Clearing bit 0x20 makes both cases equal: 'a' is 97, becomes 65, and less 64 gives 1,
		// the same as for "^A".
		return (uint16)(((uint8)str[1] & ~0x20) - 64);
	}
	// A literal comma would end the key field of a toolbar entry, so this word stands for it; 44
	// is its ASCII code.
	if(strncmp(str, "COMMA", 5) == 0) {
		return 44;
	}
	if(strncmp(str, "HOME", 4) == 0) {
		return 278;
	}
	if(strncmp(str, "END", 3) == 0) {
		return 279;
	}
	return 0xFFFF;
}


bool compare_tool(const tool_t *a, const tool_t *b)
{
	// Clearing the bit affects other characters too: '0' (48) sorts as 16. Two tools with the same
	// key compare as equal, which leaves their order to the stable sort in read_menu.
	const uint16 ak = a->hotkey & ~0x20;
	const uint16 bk = b->hotkey & ~0x20;
	return ak < bk || (ak == bk && a->hotkey < b->hotkey);
}


// --- reading the menu configuration ---

void tool_t::read_menu(const char *objfilename)
{
	// Starts from empty lists, so that reading a second configuration does not add to the first.
	exit_toolbars();

	// The path is joined without a separator, so objfilename has to end with one.
	const std::string path = std::string(objfilename) + "config/menuconf.tab";
	tabfile_t menuconf;
	if(!menuconf.open(path.c_str())) {
		dbg->fatal("tool_t::init_menu()", "Can't read %sconfig/menuconf.tab", objfilename);
	}
	tabfileobj_t contents;
	menuconf.read(contents);
	dbg->message("tool_t::init_menu()", "Reading general menu");

	// The skin pointers are taken here, so the skins must be loaded before the menu is read. The
	// branches below pick the families by position in this array.
	const family_t families[] = {
		{ "general_tool", &general_tool, GENERAL_TOOL_COUNT, skinverwaltung_t::tool_icons_general,
		  skinverwaltung_t::cursor_general, true },
		{ "simple_tool", &simple_tool, SIMPLE_TOOL_COUNT, skinverwaltung_t::tool_icons_simple, nullptr, false },
		{ "dialog_tool", &dialog_tool, DIALOG_TOOL_COUNT, skinverwaltung_t::tool_icons_dialoge, nullptr, false },
	};
	for(const family_t &family : families) {
		// Both bounds are needed: the registry may hold fewer tools than count, and empty places
		// in it are skipped.
		for(int n = 0; n < family.count && (uint32)n < family.registry->get_count(); n++) {
			tool_t *tool = (*family.registry)[(uint32)n];
			if(!tool) {
				continue;
			}
			char key[32];
			snprintf(key, sizeof(key), "%s[%i]", family.name, n);
			read_defaults(contents.get(key), family, n, tool);
		}
	}

	dbg->message("tool_t::read_menu()", "Reading toolbars");
	toolbar_last_used_t::last_used_tools = new toolbar_last_used_t();
	if(skinverwaltung_t::tool_icons_toolbars) {
		toolbar_tool.resize(skinverwaltung_t::tool_icons_toolbars->get_count());
	}
	toolbar_tool.append(new toolbar_t(TOOLBAR_TOOL, "", ""));

	// The list grows while this loop runs: an entry that declares a toolbar appends it, and a
	// later pass reads that toolbar's own entries. Toolbar 0 alone starts the chain.
	for(uint32 m = 0; m < toolbar_tool.get_count(); m++) {
		for(int i = 0;; i++) {
			char key[64];
			snprintf(key, sizeof(key), "toolbar[%u][%i]", m, i);
			const char *text = contents.get(key);
			// The first missing number ends the toolbar, so entries behind a gap are not read.
			if(*text == 0) {
				break;
			}
			const entry_t e = parse_entry(text);
			// Icons given in a toolbar entry come from the toolbar skin, whatever family the tool
			// belongs to.
			const image_id icon = e.icon ? field_image(e.icon, e.icon_len, skinverwaltung_t::tool_icons_toolbars,
			                                           "wrong icon (%i) given for %s[%i]", "toolbar", (int)m)
			                             : NO_IMAGE;
			tool_t *tool = nullptr;
			bool is_toolbar = false;
			if(starts_with(e.tool, "general_tool[")) {
				tool = family_tool(families[0], family_number(e.tool, 13), e, (int)m, i);
			}
			else if(starts_with(e.tool, "simple_tool[")) {
				tool = family_tool(families[1], family_number(e.tool, 12), e, (int)m, i);
			}
			else if(starts_with(e.tool, "dialog_tool[")) {
				tool = family_tool(families[2], family_number(e.tool, 12), e, (int)m, i);
			}
			else if(starts_with(e.tool, "toolbar[")) {
				is_toolbar = true;
				const int nr = read_int(e.tool.c_str() + 8);
				// Number 0 would put the menu bar into a toolbar, so it is accepted only when the
				// text holds LAST_USED. Skipping 8 characters stays within the text, as the prefix
				// matched.
				if(nr == 0 && strstr(text + 8, "LAST_USED") == nullptr) {
					dbg->fatal("tool_t::read_menu()", "Error in menuconf: toolbar cannot call main toolbar (%s)", text);
				}
				if(nr == 0) {
					// Set even when the entry has no icon; the toolbar then has NO_IMAGE and
					// get_icon hides it.
					toolbar_last_used_t::last_used_tools->icon = icon;
					tool = toolbar_last_used_t::last_used_tools;
				}
				else if(nr > 0 && (uint32)nr == toolbar_tool.get_count()) {
					std::string title = "Unnamed toolbar";
					std::string help;
					if(e.param) {
						const char *comma = strchr(e.param, ',');
						title.assign(e.param, comma ? (size_t)(comma - e.param) : strlen(e.param));
						if(comma) {
							help = comma + 1;
						}
					}
					else {
						dbg->warning("tool_t::read_menu()", "Missing title for toolbar[%d]", nr);
					}
					toolbar_t *bar = new toolbar_t((uint16)(TOOLBAR_TOOL | nr), title.c_str(), help.c_str());
					toolbar_tool.append(bar);
					tool = bar;
				}
			}
			else {
				// Takes the whole text and not just e.tool, because metatool_sound looks for its
				// number behind the closing parenthesis.
				tool = new tool_metatool_t(text);
				placeholders.append(tool);
			}
			if(!tool) {
				continue;
			}
			if(e.icon) {
				tool->icon = icon;
			}
			if(e.key) {
				add_hotkey(tool, e.key);
			}
			// A toolbar's parameter holds title and help file, and its constructor has already
			// made the title the default parameter.
			if(e.param && !is_toolbar) {
				// The tool outlives the local contents, so it gets a pointer to a kept copy.
				tool->default_param = keep_text(e.param);
			}
			// Looked up by index again, since appending a toolbar above may have moved the list's
			// storage.
			toolbar_tool[m]->append_tool(tool);
		}
	}

	// Added only after the loop: earlier it would take an index and shift the number expected for
	// the next toolbar.
	toolbar_tool.append(toolbar_last_used_t::last_used_tools);
	std::stable_sort(char_to_tool.begin(), char_to_tool.end(), compare_tool);
}


void exit_toolbars()
{
	// This also deletes the last-used toolbar, which is a member of the list, so its pointer is
	// only reset below.
	for(toolbar_t *bar : tool_t::toolbar_tool) {
		delete bar;
	}
	tool_t::toolbar_tool.clear();
	toolbar_last_used_t::last_used_tools = nullptr;
	for(tool_t *tool : placeholders) {
		delete tool;
	}
	placeholders.clear();
	// The hotkey list points to tools deleted above, so it has to be emptied with them.
	tool_t::char_to_tool.clear();
	menu_texts.clear();
}


void tool_t::update_toolbars()
{
	player_t *player = active_player();
	bool changed = false;
	for(toolbar_t *bar : toolbar_tool) {
		// A toolbar's icon depends on whether its window has entries, so the state before and
		// after the fill is compared. A toolbar stands in the list before those it declares, so in
		// this pass it was filled while they still had their old state.
		const bool hidden = bar->get_icon(player) == NO_IMAGE;
		bar->update(player);
		changed |= hidden != (bar->get_icon(player) == NO_IMAGE);
	}
	// A sub-toolbar that became empty or not changes its parent's entries.
	if(changed) {
		for(toolbar_t *bar : toolbar_tool) {
			bar->update(player);
		}
	}
}


// --- toolbar_t ---

toolbar_t::toolbar_t(uint16 id, const char *title, const char *help) : tool_t(id), title(title), help_file(help)
{
	// Points into the member string, not the argument of the same name, so it stays valid for the
	// toolbar's life as long as the title is not changed.
	default_param = this->title.c_str();
}


toolbar_t::~toolbar_t()
{
	if(tool_selector) {
		tool_selector->close_window();
		delete tool_selector;
	}
}


int toolbar_t::get_index() const
{
	for(uint32 i = 0; i < toolbar_tool.get_count(); i++) {
		if(toolbar_tool[i] == this) {
			return (int)i;
		}
	}
	return -1;
}


// Also decides whether a parent shows this toolbar, since update skips entries without an icon.
// Before the first update there is no window and so no icon. Asking the window may ask
// sub-toolbars in turn, so toolbars must not contain each other in a circle.
image_id toolbar_t::get_icon(player_t *player) const
{
	if(icon == NO_IMAGE) {
		return NO_IMAGE;
	}
	if(player && is_edit_toolbar() && !is_public_service(player)) {
		return NO_IMAGE;
	}
	if(!tool_selector || tool_selector->empty(player)) {
		return NO_IMAGE;
	}
	return icon;
}


bool toolbar_t::is_selected() const
{
	return tool_selector && tool_selector->is_window_open();
}


const char *toolbar_t::get_tooltip(const player_t *) const
{
	return translator::translate(title.c_str());
}


void toolbar_t::update(player_t *player)
{
	const bool first = tool_selector == nullptr;
	if(first) {
		const int index = get_index();
		// A toolbar missing from the list has index -1: it is passed as 0, but the last argument
		// is still true. Only the menu bar passes false there.
		tool_selector = window_services().create_toolbar_window(title.c_str(), help_file.c_str(),
			(uint32)std::max(index, 0), index != 0);
		// The pointer stays null, so the next update tries again to create the window.
		if(!tool_selector) {
			return;
		}
		dbg->message("toolbar_t::update()", "create toolbar %s", title.c_str());
	}
	else {
		dbg->message("toolbar_t::update()", "update toolbar %s", title.c_str());
	}
	tool_selector->reset_tools();

	const karte_t *welt = karte_t::world;
	scenario_t *scenario = welt ? welt->get_scenario() : nullptr;
	const uint16 month = karte_t::world_timeline_month();
	for(tool_t *tool : tools) {
		// Only a metatool without an icon is expanded; one that has an icon is treated as an
		// ordinary tool further down.
		if(dynamic_cast<tool_metatool_t *>(tool) && tool->get_icon(player) == NO_IMAGE) {
			const char *param = tool->get_default_param(player);
			if(!param) {
				continue;
			}
			if(first) {
				dbg->message("toolbar_t::update()", "add metatool (param=%s)", param);
			}
			const sint16 sound = metatool_sound(param);
			if(strncmp(param, "ways(", 5) == 0) {
				// For "ways(1,0)" the offset skips "ways(", giving way type 1 and system type 0.
				const waytype_t wt = (waytype_t)(uint8)read_int(param + 5);
				const systemtype_t styp = (systemtype_t)(uint8)metatool_second_number(param + 5);
				way_builder_t::fill_menu(tool_selector, wt, styp, sound);
			}
			else if(strncmp(param, "wayobjs(", 8) == 0) {
				wayobj_t::fill_menu(tool_selector, (waytype_t)(uint8)read_int(param + 8), sound);
			}
			else if(strncmp(param, "buildings(", 10) == 0) {
				const building_desc_t::btype type = (building_desc_t::btype)(uint32)read_int(param + 10);
				const waytype_t wt = (waytype_t)(uint8)metatool_second_number(param + 10);
				hausbauer_t::fill_menu(tool_selector, type, wt, sound);
			}
			else if(strncmp(param, "bridges(", 8) == 0) {
				bridge_builder_t::fill_menu(tool_selector, (waytype_t)(uint8)read_int(param + 8), sound);
			}
			else if(strncmp(param, "tunnels(", 8) == 0) {
				tunnel_builder_t::fill_menu(tool_selector, (waytype_t)(uint8)read_int(param + 8), sound);
			}
			else if(strncmp(param, "signs(", 6) == 0) {
				roadsign_t::fill_menu(tool_selector, (waytype_t)(uint8)read_int(param + 6), sound);
			}
			else if(param[0] == '-' && (param[1] == 0 || param[1] == ',')) {
				tool_selector->add_tool_selector(tool_t::dummy);
			}
			continue;
		}
		if(tool->get_icon(player) == NO_IMAGE) {
			continue;
		}
		if(tool->get_id() == (GENERAL_TOOL | TOOL_BUILD_CITYROAD)) {
			// it chooses the road of the current date
			tool->flags = 0;
			tool->init(player);
		}
		if(first) {
			dbg->message("toolbar_t::update()", "add tool %i (param=%s)", tool->get_id(),
			             tool->get_default_param(player) ? tool->get_default_param(player) : "");
		}
		// Entries from the metatool fillers do not come through this scenario test or the date
		// test below, because that branch has already continued the loop.
		if(scenario && scenario->is_scripted()
		   && !scenario->is_tool_allowed(player, tool->get_id(), (sint16)tool->get_waytype())) {
			continue;
		}
		// Month 0 switches the date test off.
		if(month != 0 && !check_tool_availability(tool, month)) {
			continue;
		}
		tool_selector->add_tool_selector(tool);
	}

	// Closes the editor's window when the toolbars are refreshed for another company while it is
	// open.
	if(is_edit_toolbar() && !is_public_service(player)) {
		tool_selector->close_window();
	}
}


bool toolbar_t::init(player_t *player)
{
	// Filled before it is opened, so the window shows what the company can use now. The result is
	// false on every path, which keeps a toolbar from becoming the selected tool.
	update(player);
	if(!tool_selector) {
		return false;
	}
	if(is_edit_toolbar() && !is_public_service(player)) {
		tool_selector->close_window();
		return false;
	}
	if(get_index() == 0) {
		return false;
	}
	tool_selector->open_window();
	dbg->message("toolbar_t::init()", "ID=%d", get_id());
	return false;
}


bool toolbar_t::exit(player_t *)
{
	if(tool_selector && tool_selector->is_window_open()) {
		tool_selector->close_window();
	}
	return false;
}


// --- tool_metatool_t ---

tool_metatool_t::tool_metatool_t(const char *text) : entry(text)
{
	// Its class marks it, not a key value: a key of its own (even ^A, code
	// 1) stays an ordinary hotkey.
	default_param = entry.c_str();
}


// --- toolbar_last_used_t ---

void toolbar_last_used_t::append(tool_t *tool, player_t *player)
{
	if(!player || !tool || tool->get_icon(player) == NO_IMAGE) {
		return;
	}
	// A toolbar in this list could hold this toolbar: asking either for its
	// icon would then ask the other without end.
	if(dynamic_cast<toolbar_t *>(tool)) {
		return;
	}
	switch(tool->get_id()) {
		case SIMPLE_TOOL | TOOL_CHANGE_CONVOI:
		case SIMPLE_TOOL | TOOL_CHANGE_LINE:
		case SIMPLE_TOOL | TOOL_CHANGE_DEPOT:
		case SIMPLE_TOOL | TOOL_WITHDRAWN_27:
		case SIMPLE_TOOL | TOOL_CHANGE_PLAYER:
		case SIMPLE_TOOL | TOOL_RENAME:
		case GENERAL_TOOL | TOOL_SCHEDULE_ADD:
		case GENERAL_TOOL | TOOL_SCHEDULE_INS:
			return;
		default:
			break;
	}
	// The mask keeps the company number within 0 to 15.
	slist_tpl<tool_t *> &list = all_tools[player->get_player_nr() & 15];
	// A tool already in the list is taken out and put in front again, which needs no trimming. For
	// a new one the oldest entries go until 9 are left, so the list holds at most 10 after the
	// insert.
	if(!list.remove(tool)) {
		while(list.get_count() >= MAX_LAST_USED) {
			list.remove(list.at(list.get_count() - 1));
		}
	}
	list.insert(tool);
	// There is one toolbar for all companies, showing the active one; another company's list is
	// kept but not displayed.
	if(player == active_player()) {
		update(player);
	}
}


void toolbar_last_used_t::clear()
{
	tools.clear();
	for(slist_tpl<tool_t *> &list : all_tools) {
		list.clear();
	}
}


void toolbar_last_used_t::update(player_t *player)
{
	tools.clear();
	if(player) {
		// The base class fills the window from tools, so the company's list is copied there first,
		// in the same order. Without a player the toolbar becomes empty.
		for(tool_t *tool : all_tools[player->get_player_nr() & 15]) {
			tools.append(tool);
		}
	}
	toolbar_t::update(player);
}

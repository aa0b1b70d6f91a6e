// The help window: finding help pages by language, the generated index and
// keyboard help, sizing the window to a page and following links.

#include "help_frame.h"

#include <algorithm>
#include <cstring>

#include "../dataobj/environment.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph.h"
#include "../display/kelgraph_images.h"
#include "../kelmem.h"
#include "../kelsys.h"
#include "../unicode.h"
#include "../utils/cbuffer.h"
#include "gui_theme.h"
#include "kelwin.h"

namespace {

// Shows marked-up help pages in one pane, with a linked index beside it when the window is opened
// on a page. set_helpfile() generates a page or loads it by language, and set_text() then displays
// it, fits the window if asked and lets resize() lay out the panes. Links arrive in
// action_triggered() and take the same path without refitting the window. The index and the
// keyboard page read tool_table, which all help windows share, so set_tool_table() has to run
// before toolbars and hotkeys can appear in them.
const help_tool_table_t *tool_table = nullptr;

// A page's bytes as UTF-8: a text holding the byte 246 (or 248 in a
// Latin-2 language) is taken to be single-byte and converted.
std::string as_utf8(const char *bytes, size_t len)
{
	const translator::lang_info *lang = translator::get_lang();
	const bool latin2 = lang && lang->is_latin2_based;
	// Neither byte can occur in valid UTF-8, so finding one shows that the text is in a
	// single-byte encoding. A text without them is passed on unchanged.
	const bool single_byte = memchr(bytes, 246, len) != nullptr || (latin2 && memchr(bytes, 248, len) != nullptr);
	if(!single_byte) {
		return std::string(bytes, len);
	}
	std::string out;
	out.reserve(2 * len);
	for(size_t i = 0; i < len; i++) {
		const uint8 b = (uint8)bytes[i];
		utf8 enc[4];
		const size_t n = utf16_to_utf8(latin2 ? latin2_to_unicode(b) : (utf16)b, enc);
		out.append(reinterpret_cast<const char *>(enc), n);
	}
	return out;
}

// The text of a hotkey's key code in the keyboard help.
std::string key_text(uint16 code)
{
	char buf[64];
	// These codes are settled before the ranges below: 27 would otherwise come out as a control
	// combination, and a bare "<" or ">" would be taken for part of a tag by the help markup.
	switch(code) {
		case 27:
			return "ESC";
		case 60:
			return "&lt;";
		case 62:
			return "&gt;";
		case 278:
			return translator::translate("[HOME]");
		case 279:
			return translator::translate("[END]");
		default:
			break;
	}
	// Control codes lie 64 below their capital letters: 1 gives "A" and 19 gives "S".
	if(code < 32) {
		snprintf(buf, sizeof(buf), "%s + %c", translator::translate("[CTRL]"), (char)(code + 64));
		return buf;
	}
	if(code < 128) {
		return std::string(1, (char)code);
	}
	if(code >= 256 && code <= 269) {
		snprintf(buf, sizeof(buf), "F%i", code - 255);
		return buf;
	}
	// a character: its UTF-8 form (also for 128..255, which as lone bytes
	// would be no text)
	utf8 enc[4];
	const size_t n = utf16_to_utf8(code, enc);
	return std::string(reinterpret_cast<const char *>(enc), n);
}

// Index lines of one kind: the file, the title key (null: the page's own
// title), native only and the depth.
struct index_entry_t
{
	const char *file;
	const char *title;
	bool native_only;
	int depth;
};

void add_entries(cbuffer_t &buf, std::initializer_list<index_entry_t> entries)
{
	for(const index_entry_t &e : entries) {
		help_frame_t::add_helpfile(buf, e.title, e.file, e.native_only, e.depth);
	}
}

bool begins_with(const char *text, const char *start)
{
	return text && strncmp(text, start, strlen(start)) == 0;
}

} // namespace


// Only the pointer is kept, so the table has to stay alive while help windows can use it. With
// null, the index leaves out the toolbars and the keyboard help lists no keys.
void help_frame_t::set_tool_table(const help_tool_table_t *table)
{
	tool_table = table;
}


// has_helpfile() joins the name into a path, so separators and "..", which could lead out of the
// language folder, are refused. The ending must be ".txt" in lower case with something before it.
bool help_frame_t::is_plain_help_name(const char *filename)
{
	if(filename == nullptr) {
		return false;
	}
	const size_t len = strlen(filename);
	return len > 4 && strcmp(filename + len - 4, ".txt") == 0 && strchr(filename, '/') == nullptr
	    && strchr(filename, '\\') == nullptr && strstr(filename, "..") == nullptr;
}


// Tries the folder of the language, then that of its base, then English, and returns the first
// file that opens; the caller has to close it. mode is 1 for the language or its base, 2 for the
// English fallback and 0 on failure. With iso "de_AT" and iso_base "de", a page found only in
// text/en gives 2.
FILE *help_frame_t::has_helpfile(const char *filename, int &mode)
{
	mode = 0;
	if(!is_plain_help_name(filename)) {
		return nullptr;
	}
	// without a language (none chosen yet), English is the language
	const char *folders[3] = { "en", nullptr, "en" };
	const translator::lang_info *lang = translator::get_lang();
	// Without a language the first try is "en" itself, so an English page then counts as native,
	// with mode 1 and no asterisk in the index.
	if(lang && !lang->iso.empty()) {
		folders[0] = lang->iso.c_str();
		folders[1] = lang->iso_base.c_str();
	}
	for(int i = 0; i < 3; i++) {
		if(folders[i] == nullptr || *folders[i] == 0) {
			continue;
		}
		const std::string path = std::string(env_t::program_dir) + "text/" + folders[i] + "/" + filename;
		if(FILE *file = dr_fopen(path.c_str(), "rb")) {
			mode = i < 2 ? 1 : 2;
			return file;
		}
	}
	return nullptr;
}


// The caller owns the returned text and releases it with guarded_free(). Null stands for a page
// that was not found as well as for one without text.
char *help_frame_t::load_text(const char *filename)
{
	int mode;
	FILE *file = has_helpfile(filename, mode);
	if(file == nullptr) {
		return nullptr;
	}
	std::string bytes;
	char chunk[4096];
	size_t n;
	while((n = fread(chunk, 1, sizeof(chunk), file)) > 0) {
		bytes.append(chunk, n);
	}
	fclose(file);
	// a NUL inside ends the text as the markup reads it
	bytes.resize(strnlen(bytes.c_str(), bytes.size()));
	if(bytes.empty()) {
		return nullptr;
	}
	const std::string text = as_utf8(bytes.data(), bytes.size());
	char *result = static_cast<char *>(xmalloc(text.size() + 1));
	memcpy(result, text.c_str(), text.size() + 1);
	return result;
}


// The copy begins at the opening tag, which the loop drops like any tag within the title:
// "<title>Road<br>tools</title>" gives "Roadtools". An empty result means no usable title, and the
// callers here then show the file name instead.
std::string help_frame_t::extract_title(const char *text)
{
	if(text == nullptr) {
		return "";
	}
	const char *start = strstr(text, "<title>");
	if(start == nullptr) {
		return "";
	}
	const char *end = strstr(start, "</title>");
	if(end == nullptr || end - start > 1023) {
		return "";
	}
	std::string title;
	for(const char *p = start; p < end; p++) {
		if(*p == '<') {
			while(p < end && *p != '>') {
				p++;
			}
			continue;
		}
		// A run of line breaks or other control characters becomes a single space, and none is put
		// at the start or after an existing space.
		if((uint8)*p < 32) {
			if(!title.empty() && title.back() != ' ') {
				title += ' ';
			}
			continue;
		}
		title += *p;
	}
	return title;
}


// Appends one index line, or nothing if the page is not found or if native_only is set and there
// is only the English fallback. The label is the translated title, else the page's own, else the
// file name. At depth 1, a fallback page titled "Map" gives "+" followed by a link labelled
// "*Map".
void help_frame_t::add_helpfile(cbuffer_t &buf, const char *title, const char *filename, bool native_only, int depth)
{
	if(filename == nullptr || *filename == 0) {
		return;
	}
	int mode;
	FILE *file = has_helpfile(filename, mode);
	if(file == nullptr) {
		return;
	}
	if(mode == 2 && native_only) {
		fclose(file);
		return;
	}
	std::string shown;
	if(title) {
		shown = translator::translate(title);
	}
	else {
		// Only the first 1023 bytes are searched, so the title has to be closed within them to be
		// found.
		char head[1024];
		const size_t n = fread(head, 1, sizeof(head) - 1, file);
		head[n] = 0;
		shown = extract_title(as_utf8(head, strlen(head)).c_str());
		if(shown.empty()) {
			shown = filename;
		}
	}
	fclose(file);
	for(int i = 0; i < depth; i++) {
		buf.append("+");
	}
	if(mode == 1) {
		buf.printf("<a href=\"%s\">%s</a><br>\n", filename, shown.c_str());
	}
	else {
		buf.printf("<a href=\"%s\">%s%s</a><br>\n", filename, "*", shown.c_str());
	}
}


std::string help_frame_t::keys_page()
{
	cbuffer_t buf;
	buf.append(translator::translate("<title>Keyboard Help</title>\n<h1><strong>Keyboard Help</strong></h1><p>\n"));
	if(tool_table) {
		// The translated text is the format for each key's line, so a translation has to keep both
		// %s, the key first and the tooltip second.
		const char *line = translator::translate("<em>%s</em> - %s<br>\n");
		for(uint32 i = 0; i < tool_table->get_hotkey_count(); i++) {
			const char *tooltip = tool_table->get_hotkey_tooltip(i);
			buf.printf(line, key_text(tool_table->get_hotkey(i)).c_str(), tooltip ? tooltip : "");
		}
	}
	return buf.get_str();
}


void help_frame_t::init_panes()
{
	helpscroll.set_show_scroll_x(true);
	generalscroll.set_show_scroll_x(true);
	helptext.set_pos(scr_coord(gui_theme_t::gui_frame_left, gui_theme_t::gui_frame_top));
	generaltext.set_pos(scr_coord(gui_theme_t::gui_frame_left, gui_theme_t::gui_frame_top));
	helptext.attach_listener(this);
	generaltext.attach_listener(this);
	set_resizemode(diagonal_resize);
}


// For a text supplied through set_text(): the index pane is neither filled nor added, and a
// placeholder page is shown until then.
help_frame_t::help_frame_t() :
	gui_frame_t(""), generalscroll(&generaltext), helpscroll(&helptext)
{
	init_panes();
	generalscroll.set_visible(false);
	add_component(&helpscroll);
	const scr_size bar = gui_theme_t::gui_scrollbar_size;
	set_min_windowsize(scr_size((sint16)(2 * bar.w + gui_theme_t::gui_frame_left + gui_theme_t::gui_frame_right + 100),
	                            (sint16)(gui_theme_t::gui_frame_top + gui_theme_t::gui_titlebar_height + 2 * bar.h
	                                     + gui_theme_t::gui_frame_bottom)));
	set_text("<title>Unnamed</title><p>No text set</p>", true);
}


help_frame_t::help_frame_t(const char *filename) :
	gui_frame_t(""), generalscroll(&generaltext), helpscroll(&helptext)
{
	// Filled before set_helpfile() runs, because set_text() measures the index when it works out
	// the window's width.
	build_index();
	init_panes();
	generalscroll.set_pos(scr_coord(0, 0));
	generalscroll.set_visible(true);
	add_component(&generalscroll);
	add_component(&helpscroll);
	const sint16 tile_part = (sint16)std::max(56, 7 * base_tile_raster_width / 8);
	set_min_windowsize(scr_size(200, (sint16)(208 + gui_theme_t::gui_scrollbar_size.h + tile_part)));
	set_helpfile(filename, true);
}


void help_frame_t::build_index()
{
	cbuffer_t general, usage, tools, start, howto, others;

	add_entries(general, { { "kelvadore.txt", nullptr, true, 0 } });

	const std::string keys_title = extract_title(
		translator::translate("<title>Keyboard Help</title>\n<h1><strong>Keyboard Help</strong></h1><p>\n"));
	// Written directly, since the keyboard page is generated and add_helpfile() would leave out a
	// name for which it finds no file.
	usage.printf("<a href=\"keys.txt\">%s</a><br>\n", keys_title.empty() ? "keys.txt" : keys_title.c_str());
	add_entries(usage, { { "mouse.txt", nullptr, true, 0 }, { "window.txt", nullptr, true, 0 } });

	add_entries(tools, { { "mainmenu.txt", nullptr, false, 0 } });
	bool special_done = false;
	for(uint32 i = 0; tool_table && i < tool_table->get_toolbar_count(); i++) {
		const char *help = tool_table->get_toolbar_help_file(i);
		// list.txt has a fixed entry further down, together with its sub-pages, and would
		// otherwise be listed twice.
		if(help == nullptr || begins_with(help, "list.txt")) {
			continue;
		}
		add_helpfile(tools, tool_table->get_toolbar_title(i), help, false, 0);
		if(begins_with(help, "railtools.txt")) {
			add_entries(tools, { { "bridges.txt", nullptr, true, 1 },
			                     { "signals.txt", nullptr, true, 1 },
			                     { "signal_spacing.txt", "set signal spacing", false, 1 } });
		}
		if(begins_with(help, "roadtools.txt")) {
			add_entries(tools, { { "privatesign_info.txt", nullptr, false, 1 }, { "trafficlight_info.txt", nullptr, false, 1 } });
		}
		// The builder pages are listed once, below whichever of these two toolbars comes first in
		// the table.
		if(!special_done && (begins_with(help, "special.txt") || begins_with(help, "edittools.txt"))) {
			special_done = true;
			add_entries(tools, { { "baum_build.txt", "baum builder", false, 1 },
			                     { "citybuilding_build.txt", "citybuilding builder", false, 1 },
			                     { "curiosity_build.txt", "curiosity builder", false, 1 },
			                     { "factory_build.txt", "factorybuilder", false, 1 } });
		}
	}
	add_entries(tools, { { "inspection_tool.txt", nullptr, true, 0 },
	                     { "removal_tool.txt", nullptr, true, 0 },
	                     { "list.txt", "LISTTOOLS", false, 0 },
	                     { "citylist_filter.txt", nullptr, false, 1 },
	                     { "convoi.txt", nullptr, false, 1 },
	                     { "convoi_filter.txt", nullptr, false, 2 },
	                     { "curiositylist_filter.txt", nullptr, false, 1 },
	                     { "factorylist_filter.txt", nullptr, false, 1 },
	                     { "goods_filter.txt", nullptr, false, 1 },
	                     { "haltlist.txt", nullptr, false, 1 },
	                     { "haltlist_filter.txt", nullptr, false, 2 },
	                     { "labellist_filter.txt", nullptr, false, 1 } });

	add_entries(start, { { "new_world.txt", "Neue Welt", false, 0 },
	                     { "load_relief.txt", "Lade Relief", false, 1 },
	                     { "climates.txt", "Climate Control", false, 1 },
	                     { "settings.txt", "Setting", false, 1 },
	                     { "load.txt", "Load game", false, 0 },
	                     { "scenario.txt", "Load scenario", false, 0 },
	                     { "server.txt", "join game", false, 0 },
	                     { "save.txt", "Speichern", false, 0 } });

	add_entries(howto, { { "map.txt", "Reliefkarte", false, 0 },
	                     { "enlarge_map.txt", "enlarge map", false, 1 },
	                     { "underground.txt", nullptr, true, 0 },
	                     { "citywindow.txt", nullptr, true, 0 },
	                     { "depot.txt", nullptr, false, 0 },
	                     { "convoiinfo.txt", nullptr, false, 0 },
	                     { "convoidetail.txt", nullptr, false, 1 },
	                     { "linemanagement.txt", "Line Management", false, 0 },
	                     { "schedule.txt", "Fahrplan", false, 1 },
	                     { "station.txt", nullptr, false, 0 },
	                     { "station_details.txt", nullptr, false, 1 },
	                     { "industry_info.txt", nullptr, false, 0 },
	                     { "players.txt", "Spielerliste", false, 0 },
	                     { "finances.txt", "Finanzen", false, 1 },
	                     { "color.txt", "Farbe", false, 1 },
	                     { "password.txt", "Enter Password", false, 1 } });

	add_entries(others, { { "options.txt", "Einstellungen aendern", false, 0 },
	                      { "display.txt", "Helligk. u. Farben", false, 0 },
	                      { "mailbox.txt", "Mailbox", false, 0 },
	                      { "sound.txt", "Sound settings", false, 0 },
	                      { "language.txt", "Sprachen", false, 0 } });

	cbuffer_t index;
	// The sections are handed over by position, so a translation has to keep the six %s in this
	// order.
	index.printf(translator::translate("<h1>Index</h1><p>*: only english</p><p>General</p>%s<p>Usage</p>%s<p>Tools</p>%s"
	                                   "<p>Start</p>%s<p>How to play</p>%s<p>Others:</p>%s"),
	             general.get_str(), usage.get_str(), tools.get_str(), start.get_str(), howto.get_str(),
	             others.get_str());
	generaltext.set_text(index.get_str());
}


// "keys.txt" is generated, "general.txt" stands for about.txt or, failing that, kelvadore.txt, and
// other names are loaded from their file. If such a file gives no text, an error page replaces the
// old one.
void help_frame_t::set_helpfile(const char *filename, bool fit_window)
{
	// the name may be a link target of the text about to be replaced
	const plainstring name(filename ? filename : "");
	helpfile = name;
	if(strcmp(name.c_str(), "keys.txt") == 0) {
		set_text(keys_page().c_str(), fit_window);
		return;
	}
	char *text = nullptr;
	if(strcmp(name.c_str(), "general.txt") == 0) {
		text = load_text("about.txt");
		if(text == nullptr) {
			text = load_text("kelvadore.txt");
		}
		set_text(text ? text : "", fit_window);
	}
	else {
		text = load_text(name.c_str());
		set_text(text ? text : "<title>Error</title>Help text not found", fit_window);
	}
	guarded_free(text);
}


// With fit_window the window is sized to the page. Without it the window keeps its size, as when a
// link is followed, and only the panes are laid out anew.
void help_frame_t::set_text(const char *text, bool fit_window)
{
	helptext.set_text(text);
	helptext.set_pos(scr_coord(gui_theme_t::gui_frame_left, gui_theme_t::gui_frame_top));

	if(fit_window) {
		sint16 width = 220;
		helptext.set_size(scr_size(width, 0));
		scr_size measured = helptext.get_preferred_size();
		// Widens a tall page in steps of 40: one that is 700 high at a width of 220 is tried at
		// 260, 300 and so on until it is at most 400 high or 620 wide. A step that leaves the
		// height unchanged ends the search early.
		while(measured.h > 400 && width < 620) {
			width = (sint16)(width + 40);
			helptext.set_size(scr_size(width, 0));
			const sint16 before = measured.h;
			measured = helptext.get_preferred_size();
			if(measured.h == before) {
				break;
			}
		}
		helptext.set_size(helptext.get_preferred_size());
		helptext.set_size(helptext.get_preferred_size());

		const sint16 screen_third = (sint16)(display_get_width() / 3);
		if(has_index()) {
			generaltext.set_pos(scr_coord(gui_theme_t::gui_frame_left, gui_theme_t::gui_frame_top));
			generaltext.set_size(scr_size(std::min<sint16>(screen_third, 180), 0));
			generaltext.set_size(scr_size(std::min<sint16>(screen_third, generaltext.get_preferred_size().w),
			                              helptext.get_size().h));
			generaltext.set_size(generaltext.get_preferred_size());
			generaltext.set_size(generaltext.get_preferred_size());
			generaltext.set_size(generaltext.get_text_size());
		}

		const scr_size bar = gui_theme_t::gui_scrollbar_size;
		sint32 w = gui_theme_t::gui_frame_left + helptext.get_size().w + gui_theme_t::gui_frame_right + bar.w;
		if(has_index()) {
			w += bar.w + generaltext.get_size().w + gui_theme_t::gui_hspace;
		}
		sint32 h = gui_theme_t::gui_frame_top + gui_theme_t::gui_titlebar_height + helptext.get_size().h
		         + gui_theme_t::gui_frame_bottom + bar.h;
		// Leaves 32 pixels of the screen's width and 64 of its height free; the part of a page
		// that does not fit is reached by scrolling.
		w = std::min<sint32>(w, display_get_width() - 32);
		h = std::min<sint32>(h, display_get_height() - 64);
		set_windowsize(scr_size((sint16)w, (sint16)h));
	}

	if(has_index()) {
		title = (std::string(translator::translate("Help")) + " - " + helptext.get_title()).c_str();
	}
	else {
		title = helptext.get_title();
	}
	set_name(title.c_str());
	resize(scr_coord(0, 0));
	set_dirty();
}


// The index gets the left side, its text limited to a third of the screen's width, and the help
// pane the rest. With an index pane 200 wide and a gap of 4, a window 600 wide puts the help pane
// at x = 204 with a width of 396. Without an index it starts at 0.
void help_frame_t::resize(const scr_coord delta)
{
	gui_frame_t::resize(delta);
	const scr_size win = get_windowsize();
	const scr_size bar = gui_theme_t::gui_scrollbar_size;
	const scr_size margin(gui_theme_t::gui_frame_left, gui_theme_t::gui_frame_top);
	const sint16 pane_h = (sint16)(win.h - gui_theme_t::gui_titlebar_height);

	sint16 x = 0;
	if(has_index()) {
		const sint16 iw = std::min<sint16>((sint16)(display_get_width() / 3), generaltext.get_preferred_size().w);
		generalscroll.set_size(scr_size((sint16)(gui_theme_t::gui_frame_left + bar.w + iw), pane_h));
		const scr_size pane = generalscroll.get_size();
		generaltext.set_size(scr_size((sint16)(pane.w - bar.w - margin.w), (sint16)(pane.h - bar.h - margin.h)));
		generaltext.set_size(generaltext.get_text_size());
		x = (sint16)(generalscroll.get_size().w + gui_theme_t::gui_hspace);
	}
	helpscroll.set_pos(scr_coord(x, 0));
	helpscroll.set_size(scr_size((sint16)(win.w - x), pane_h));
	const scr_size pane = helpscroll.get_size();
	const scr_coord own = helptext.get_pos();
	// The text is first fitted to the visible part of the pane and then given the extent it really
	// needs, which may be larger; that excess is what the bars scroll over.
	helptext.set_size(scr_size((sint16)(pane.w - own.x - bar.w - margin.w), (sint16)(pane.h - own.y - bar.h - margin.h)));
	helptext.set_size(helptext.get_text_size());
	// the bars follow the new extents of the texts
	generalscroll.set_size(generalscroll.get_size());
	helpscroll.set_size(helpscroll.get_size());
}


// A link whose page cannot be opened leaves the present page standing, where set_helpfile() would
// replace it with the error page.
bool help_frame_t::action_triggered(gui_action_creator_t *, value_t value)
{
	const plainstring target(static_cast<const char *>(value.p));
	if(!is_plain_help_name(target.c_str())) {
		return true;
	}
	// set_helpfile() serves these two names without a file of that name, so they are exempt from
	// the test. For other names the file is opened just to see that it is there.
	if(strcmp(target.c_str(), "keys.txt") != 0 && strcmp(target.c_str(), "general.txt") != 0) {
		int mode;
		FILE *file = has_helpfile(target.c_str(), mode);
		if(file == nullptr) {
			return true;
		}
		fclose(file);
	}
	top_win(this);
	set_helpfile(target.c_str(), false);
	return true;
}


// Keeps to one help window: an open one is raised and shows the new page at its present size. The
// cast gives null if no window is found or if it is of another type, and then a new one is
// created.
void help_frame_t::open_help_on(const char *filename)
{
	if(help_frame_t *open = dynamic_cast<help_frame_t *>(win_get_magic(wmagic_help))) {
		top_win(open);
		open->set_helpfile(filename, false);
		return;
	}
	create_win(new help_frame_t(filename), wt_info, wmagic_help);
}

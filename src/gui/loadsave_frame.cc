// The savegame chooser: rows with pakset and date, loading and saving, and
// the cache of the savegames' header information.

#include "loadsave_frame.h"

#include <sys/stat.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <vector>

#include "gui_theme.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../kelsys.h"
#include "../kelversion.h"
#include "../kelworld.h"
#include "../network/network.h"
#include "../network/network_socket_list.h"
#include "../utils/log.h"

loadsave_frame_t::cache_t loadsave_frame_t::cached_info;
uint32 loadsave_frame_t::header_reads = 0;

namespace {

// Frees the cache's records at the program's end (before the table goes).
struct cache_release_t
{
	~cache_release_t() { loadsave_frame_t::forget_cache(); }
} cache_release;

} // namespace

namespace {

const char CACHE_COMMENT[] =
	"Automatically generated file. Do not edit. An invalid file may crash the game. Deleting is allowed though.";
const char RECORD_TAG[] = "save_game_info";
// The version a save readable by the standard program carries.
const char STANDARD_VERSION[] = "0.120.7";

// Limits of what a cache file may hold; anything beyond is no cache of ours.
constexpr size_t MAX_CACHE_FILE = 16 * 1024 * 1024;
constexpr size_t MAX_PATH_TEXT = 1023;
constexpr size_t MAX_PAK_TEXT = 1023;

// Reads the elements of the stream's XML form out of a cache file's text.
// Every reader returns false on anything but the exact form, and the caller
// drops the whole file then.
class cache_text_reader_t
{
public:
	cache_text_reader_t(const char *text, size_t len) : at(text), end(text + len) {}

	// The XML declaration and the start of the file's root element.
	bool header()
	{
		skip_blanks();
		return skip_element() && skip_element();
	}

	bool tag(const char *name, bool closing)
	{
		skip_blanks();
		if(!literal("<") || (closing && !literal("/")) || !literal(name)) {
			return false;
		}
		return literal(">");
	}

	// A text in one or more CDATA sections that follow each other at once.
	bool text(std::string &out, size_t limit)
	{
		out.clear();
		skip_blanks();
		if(!literal("<![CDATA[")) {
			return false;
		}
		while(true) {
			const char *close = find("]]>");
			if(!close) {
				return false;
			}
			if(out.size() + (size_t)(close - at) > limit) {
				return false;
			}
			// The stream writes texts without NUL bytes.
			if(memchr(at, 0, (size_t)(close - at)) != nullptr) {
				return false;
			}
			out.append(at, (size_t)(close - at));
			at = close + 3;
			if(!literal("<![CDATA[")) {
				return true;
			}
		}
	}

	// <typ>number</typ> with an optional minus sign.
	bool number(const char *typ, sint64 &value)
	{
		if(!tag(typ, false)) {
			return false;
		}
		const bool negative = literal("-");
		uint64 v = 0;
		int digits = 0;
		while(at < end && *at >= '0' && *at <= '9') {
			if(v > (uint64)INT64_MAX / 10) {
				return false;
			}
			v = v * 10 + (uint64)(*at - '0');
			if(v > (uint64)INT64_MAX) {
				return false;
			}
			at++;
			digits++;
		}
		if(digits == 0) {
			return false;
		}
		value = negative ? -(sint64)v : (sint64)v;
		return tag(typ, true);
	}

private:
	const char *at;
	const char *end;

	void skip_blanks()
	{
		while(at < end && (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r')) {
			at++;
		}
	}

	bool literal(const char *s)
	{
		const size_t n = strlen(s);
		if((size_t)(end - at) < n || memcmp(at, s, n) != 0) {
			return false;
		}
		at += n;
		return true;
	}

	const char *find(const char *s) const
	{
		const size_t n = strlen(s);
		for(const char *p = at; (size_t)(end - p) >= n; p++) {
			if(memcmp(p, s, n) == 0) {
				return p;
			}
		}
		return nullptr;
	}

	// Any element start "<...>" without looking inside.
	bool skip_element()
	{
		skip_blanks();
		if(!literal("<")) {
			return false;
		}
		const char *close = find(">");
		if(!close) {
			return false;
		}
		at = close + 1;
		return true;
	}
};

} // namespace


sve_info_t::sve_info_t(const char *pak_name_, time_t modified_, sint32 size_) :
	pak_name(pak_name_ ? pak_name_ : ""), modified((sint64)modified_), size(size_), listed(pak_name_ != nullptr)
{
}


bool sve_info_t::operator==(const sve_info_t &other) const
{
	return modified == other.modified && size == other.size && strcmp(pak_name.c_str(), other.pak_name.c_str()) == 0;
}


void sve_info_t::rdwr(loadsave_t *file)
{
	file->rdwr_str(pak_name);
	file->rdwr_longlong(modified);
	file->rdwr_long(size);
}


loadsave_frame_t::loadsave_frame_t(bool loading_) :
	savegame_frame_t(".sve", false, "save/", env_t::show_delete_buttons), loading(loading_)
{
	if(loading) {
		set_name(translator::translate("Laden"));
		server_checkbox.init(button_t::square_automatic, "Start this as a server");
		server_checkbox.set_pos(scr_coord(gui_theme_t::gui_frame_left, 0));
		add_component(&server_checkbox);
		old_data_checkbox.init(button_t::square_automatic, "This is a data of VUNK v12 or v13.");
		old_data_checkbox.set_pos(scr_coord(gui_theme_t::gui_frame_left, 0));
		add_component(&old_data_checkbox);
	}
	else {
		set_name(translator::translate("Speichern"));
		standard_checkbox.init(button_t::square_automatic, "Readable by standard.");
		standard_checkbox.set_pos(scr_coord(gui_theme_t::gui_frame_left, 0));
		add_component(&standard_checkbox);
		env_t::previous_VUNK_data = false;
		if(karte_t::world) {
			set_filename(karte_t::world->get_settings().get_filename());
		}
	}
	if(cached_info.empty()) {
		read_cache();
	}
	resize(scr_coord(0, 0));
}


loadsave_frame_t::~loadsave_frame_t()
{
	write_cache();
}


void loadsave_frame_t::put_record(cache_t &table, const char *path, sve_info_t *info)
{
	delete table.set(path, info);
}


void loadsave_frame_t::free_records(cache_t &table)
{
	for(auto &node : table) {
		delete node.value;
	}
	table.clear();
}


void loadsave_frame_t::forget_cache()
{
	free_records(cached_info);
	header_reads = 0;
}


const char *loadsave_frame_t::get_info(const char *path)
{
	static char info[1024];
	struct stat st;
	if(dr_stat(path, &st) != 0) {
		info[0] = 0;
		return info;
	}
	const sint64 modified = (sint64)st.st_mtime;
	const sint32 size = (sint32)st.st_size;
	const char *pak = nullptr;
	sve_info_t *cached = cached_info.get(path);
	if(cached && cached->size == size && cached->modified == modified) {
		cached->listed = true;
		pak = cached->pak_name.c_str();
	}
	else {
		header_reads++;
		loadsave_t file;
		const bool ok = file.rd_open(path);
		sve_info_t *record = new sve_info_t(ok ? file.get_pak_name() : "", (time_t)modified, size);
		if(ok) {
			file.close();
		}
		put_record(cached_info, path, record);
		pak = record->pak_name.c_str();
	}

	const time_t when = (time_t)modified;
	struct tm local;
	char date[64];
	if(localtime_r(&when, &local) == nullptr || strftime(date, sizeof(date), "%Y-%m-%d %H:%M", &local) == 0) {
		snprintf(info, sizeof(info), "??.??.???? ??:??");
	}
	else {
		snprintf(info, sizeof(info), "%s - %s", pak, date);
	}
	return info;
}


bool loadsave_frame_t::compare_items(const dir_entry_t &entry, const char *info, const char *)
{
	return strcmp(entry.info_text->c_str(), info) < 0;
}


bool loadsave_frame_t::ok_action(const char *name)
{
	return item_action(name);
}


bool loadsave_frame_t::item_action(const char *path)
{
	karte_t *world = karte_t::world;
	if(!world) {
		return true;
	}
	if(loading) {
		world->switch_server(server_checkbox.pressed, true);
		env_t::previous_VUNK_data = old_data_checkbox.pressed;
		if(!world->load(path)) {
			world->switch_server(false, true);
		}
		return true;
	}
	if(env_t::server || socket_list_t::get_playing_clients() != 0) {
		network_reset_server();
	}
	const bool standard = standard_checkbox.pressed;
	if(standard) {
		env_t::savegame_version_str = STANDARD_VERSION;
	}
	world->save(path, loadsave_t::save_mode, env_t::savegame_version_str, false);
	if(standard) {
		env_t::savegame_version_str = KEL_SAVEGAME_VER_STR;
	}
	world->set_dirty();
	world->reset_timer();
	return true;
}


void loadsave_frame_t::set_windowsize(scr_size size)
{
	savegame_frame_t::set_windowsize(size);
	if(loading) {
		// The second check box stands below the first, on the line under
		// the buttons: the list gives up that line, so that the box stays
		// inside the window.
		const sint16 room = old_data_checkbox.get_size().h;
		file_pane.set_size(scr_size(file_pane.get_size().w, (sint16)std::max(0, file_pane.get_size().h - room)));
		for(gui_component_t *c : { (gui_component_t *)&divider, (gui_component_t *)&ok_button,
		                           (gui_component_t *)&cancel_button }) {
			c->set_pos(scr_coord(c->get_pos().x, (sint16)(c->get_pos().y - room)));
		}
	}
	const sint16 row_y = ok_button.get_pos().y;
	const sint16 row_h = ok_button.get_size().h;
	if(loading) {
		server_checkbox.set_pos(
			scr_coord(server_checkbox.get_pos().x, (sint16)(row_y + (row_h - server_checkbox.get_size().h) / 2)));
		old_data_checkbox.set_pos(scr_coord(old_data_checkbox.get_pos().x,
		                                    (sint16)(server_checkbox.get_pos().y + server_checkbox.get_size().h)));
	}
	else {
		standard_checkbox.set_pos(
			scr_coord(standard_checkbox.get_pos().x, (sint16)(row_y + (row_h - standard_checkbox.get_size().h) / 2)));
	}
}


bool loadsave_frame_t::parse_cache(const char *text, size_t len, cache_t &into)
{
	cache_text_reader_t in(text, len);
	std::string comment;
	if(!in.header() || !in.text(comment, MAX_CACHE_FILE)) {
		return false;
	}
	std::vector<std::pair<std::string, sve_info_t *>> records;
	bool ok = false;
	while(true) {
		std::string path;
		if(!in.tag(RECORD_TAG, false) || !in.text(path, MAX_PATH_TEXT)) {
			break;
		}
		if(path.empty()) {
			ok = in.tag(RECORD_TAG, true);
			break;
		}
		std::string pak;
		sint64 modified = 0, size = 0;
		if(!in.text(pak, MAX_PAK_TEXT) || !in.number("i64", modified) || !in.number("i32", size) || size < 0 ||
		   size > INT32_MAX || !in.tag(RECORD_TAG, true)) {
			break;
		}
		sve_info_t *info = new sve_info_t();
		info->pak_name = pak.c_str();
		info->modified = modified;
		info->size = (sint32)size;
		records.emplace_back(path, info);
	}
	if(!ok) {
		for(auto &r : records) {
			delete r.second;
		}
		return false;
	}
	for(auto &r : records) {
		// The first record of a path counts.
		if(into.is_contained(r.first.c_str())) {
			delete r.second;
		}
		else {
			into.put(r.first.c_str(), r.second);
		}
	}
	return true;
}


void loadsave_frame_t::read_cache()
{
	dr_rename(CACHE_FILE, CACHE_READ_FILE);
	{
		// Only the stream's XML form is read (the reader below takes it as
		// plain text: a compressed file fails there).
		loadsave_t file;
		if(!file.rd_open(CACHE_READ_FILE)) {
			return;
		}
		const bool xml = file.is_xml() && !file.is_bzip2();
		file.close();
		if(!xml) {
			return;
		}
	}
	FILE *fp = dr_fopen(CACHE_READ_FILE, "rb");
	if(!fp) {
		return;
	}
	std::string text;
	char chunk[16384];
	size_t n;
	bool too_large = false;
	while((n = fread(chunk, 1, sizeof(chunk), fp)) > 0) {
		if(text.size() + n > MAX_CACHE_FILE) {
			too_large = true;
			break;
		}
		text.append(chunk, n);
	}
	const bool read_error = ferror(fp) != 0;
	fclose(fp);
	if(too_large || read_error || !parse_cache(text.data(), text.size(), cached_info)) {
		dbg->warning("loadsave_frame_t::read_cache()", "\"%s\" is no savegame cache; it is left as \"%s\"", CACHE_FILE,
		             CACHE_READ_FILE);
		return;
	}
	dr_rename(CACHE_READ_FILE, CACHE_FILE);
}


void loadsave_frame_t::write_cache()
{
	write_cache_file(CACHE_FILE, cached_info, true);
}


bool loadsave_frame_t::write_cache_file(const char *path, const cache_t &table, bool listed_only)
{
	// The stream writes beside the file and renames it over the old one
	// only when everything was written.
	loadsave_t file;
	if(!file.wr_open(path, loadsave_t::xml, "cache/", KEL_SAVEGAME_VER_STR)) {
		return false;
	}
	const char *comment = CACHE_COMMENT;
	file.rdwr_str(comment);
	for(const auto &node : table) {
		if(listed_only && !node.value->listed) {
			continue;
		}
		file.start_tag(RECORD_TAG);
		const char *key = node.key.c_str();
		file.rdwr_str(key);
		node.value->rdwr(&file);
		file.end_tag(RECORD_TAG);
	}
	file.start_tag(RECORD_TAG);
	const char *none = "";
	file.rdwr_str(none);
	file.end_tag(RECORD_TAG);
	if(const char *err = file.close()) {
		dbg->warning("loadsave_frame_t::write_cache_file()", "cannot write \"%s\": %s", path, err);
		return false;
	}
	return true;
}

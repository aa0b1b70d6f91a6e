// Writing the whole game into a savegame: the file around it, the storable
// rotation and the records in their order, with the stretches that loading
// reads field for field as they are written here.

#include "kelworld.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "kelcity.h"
#include "kelconvoi.h"
#include "kelfab.h"
#include "kelhalt.h"
#include "kelintr.h"
#include "kelloadingscreen.h"
#include "kelmesg.h"
#include "kelsys.h"
#include "keltool.h"
#include "bauer/vehikelbauer.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/scenario.h"
#include "dataobj/translator.h"
#include "display/viewport.h"
#include "ifc/window_services.h"
#include "obj/gebaeude.h"
#include "obj/leitung2.h"
#include "player/kelplay.h"
#include "utils/log.h"


namespace {

// Bytes of the message of the day a savegame holds (without the terminator).
const size_t MOTD_MAX = 32759;

void show(const char *text, bool timed)
{
	window_services().show_info_window(text, timed);
}

// The text of the server's message-of-the-day file, read by its path in the
// user directory (the working directory stays as it is).
std::string read_motd()
{
	std::string text;
	const char *name = env_t::server_motd_filename.c_str();
	if(name == nullptr || *name == 0) {
		return text;
	}
	std::string path = name;
	if(path[0] != '/' && env_t::user_dir) {
		path = std::string(env_t::user_dir) + path;
	}
	dbg->message("karte_t::save(loadsave_t *file)", "motd filename %s", path.c_str());
	FILE *fp = dr_fopen(path.c_str(), "rb");
	if(fp) {
		char buf[4096];
		size_t got;
		while(text.size() < MOTD_MAX && (got = fread(buf, 1, sizeof(buf), fp)) > 0) {
			text.append(buf, got < MOTD_MAX - text.size() ? got : MOTD_MAX - text.size());
		}
		fclose(fp);
		// A text ends at its first zero byte.
		text.resize(strlen(text.c_str()));
	}
	return text;
}

}


bool karte_t::save(const char *filename, int savemode, const char *version, bool silent)
{
	dbg->message("karte_t::save()", "saving game to '%s'", filename);
	if(plan == nullptr || scenario == nullptr) {
		// The world of a refused load is gone: there is nothing to save, and
		// the file it would replace (the last autosave on quitting, say)
		// stays as it is.
		dbg->error("karte_t::save()", "no world to save");
		if(!silent) {
			show("Kann Spielstand\nnicht speichern.\n", false);
		}
		return false;
	}
	// The stream writes a temporary file beside the target and renames it
	// over the target only when everything was written, for every file
	// (under "save/", network and restore files alike).
	loadsave_t file;
	if(!file.wr_open(filename, savemode, env_t::objfilename.c_str() ? env_t::objfilename.c_str() : "", version)) {
		show("Kann Spielstand\nnicht speichern.\n", false);
		dbg->error("karte_t::save()", "cannot open file for writing! check permissions!");
		return false;
	}
	save(&file, silent);
	const char *error = file.close();
	bool ok = true;
	if(error) {
		static char err_str[512];
		snprintf(err_str, sizeof(err_str), translator::translate("Error during saving:\n%s"), error);
		show(err_str, true);
		ok = false;
	}
	else if(!silent) {
		show("Spielstand wurde\ngespeichert!\n", true);
		settings.set_filename(filename);
	}
	last_interaction = dr_time();
	return ok;
}


void karte_t::save(loadsave_t *file, bool silent)
{
	dbg->message("karte_t::save(loadsave_t *file)", "start");
	loadingscreen_t *ls = silent ? nullptr : new loadingscreen_t(translator::translate("Saving map ..."), (uint32)get_size().y);

	// A rotation in which every building can be stored.
	bool rotated = false;
	for(int i = 0; i < 4 && nosave_warning; i++) {
		rotate90();
		rotated = true;
	}
	if(nosave_warning && nosave) {
		for(int i = 0; i < 4 && nosave; i++) {
			rotate90();
		}
		if(nosave) {
			dbg->error("karte_t::save(loadsave_t *file)", "Map cannot be saved in any rotation!");
			show("Map may be not saveable in any rotation!", false);
		}
	}
	if(nosave_warning) {
		dbg->error("karte_t::save(loadsave_t *file)", "Some buildings may be broken by saving!");
	}

	// No marker of a half-finished two-click action is stored.
	for(tool_t *tool : selected_tool) {
		if(two_click_tool_t *two = dynamic_cast<two_click_tool_t *>(tool)) {
			two->cleanup(true);
		}
	}

	file->set_buffered(true);

	// 1: the settings, with the company kind of every slot as it stands.
	uint8 saved_types[MAX_PLAYER_COUNT];
	for(uint8 i = 0; i < MAX_PLAYER_COUNT; i++) {
		saved_types[i] = settings.get_player_type(i);
		if(company[i] == nullptr) {
			settings.set_player_type(i, 0);
		}
		else if(saved_types[i] == 0) {
			// A company the settings do not name would be lost on loading.
			settings.set_player_type(i, company[i]->get_ai_id());
		}
	}
	// The loader reads as many city records as the settings count.
	const sint32 saved_city_count = settings.get_city_count();
	settings.set_city_count((sint32)city_list.get_count());
	(void)settings.rdwr(file);
	settings.set_city_count(saved_city_count);
	for(uint8 i = 0; i < MAX_PLAYER_COUNT; i++) {
		settings.set_player_type(i, saved_types[i]);
	}

	// 2, 3: time and the power payment timer.
	rdwr_clock(file);
	senke_t::static_rdwr(file);

	// 4: rules of a network game.
	if(file->get_version() > 102002) {
		bool network = false;
		file->rdwr_bool(network);
	}

	// 5: the cities, in list order; the settings hold their count.
	for(stadt_t *city : city_list) {
		city->rdwr(file);
	}
	// The weights of the cities in the list: their sizes when the month
	// began, which the random choices of a town go by.
	if(file->get_branch_version() >= 20) {
		for(uint32 i = 0; i < city_list.get_count(); i++) {
			uint32 weight = city_list.weight_of(i);
			file->rdwr_long(weight);
		}
	}
	// The order of the tourist attractions: the squares give them back in
	// map order, the world keeps the order they were built in.
	if(file->get_branch_version() >= 21) {
		uint32 n = attraction_list.get_count();
		file->rdwr_long(n);
		for(gebaeude_t *gb : attraction_list) {
			koord3d pos = gb->get_pos();
			pos.rdwr(file);
		}
	}
	dbg->message("karte_t::save(loadsave_t *file)", "saved cities ok");

	// 6: the squares, row by row.
	const koord size = get_size();
	for(sint16 y = 0; y < size.y; y++) {
		for(sint16 x = 0; x < size.x; x++) {
			// A square of one plain ground, nearly every square, is saved
			// without the call of the square's own record around it.
			planquadrat_t *square = access_nocheck(koord(x, y));
			if(!square->save_single_plain(file)) {
				square->rdwr(file, koord(x, y));
			}
		}
		if(ls) {
			ls->set_progress((uint32)y);
		}
		else {
			interrupt_check("karte_t::save(loadsave_t *file)");
		}
	}
	dbg->message("karte_t::save(loadsave_t *file)", "saved tiles");

	// 7: the corner grid of old versions.
	if(file->get_version() < 102002) {
		for(sint16 y = 0; y <= size.y; y++) {
			for(sint16 x = 0; x <= size.x; x++) {
				sint8 h = lookup_hgt_nocheck(koord(x, y));
				file->rdwr_byte(h);
			}
		}
		dbg->message("karte_t::save(loadsave_t *file)", "saved hgt");
	}

	// 8, 9: factories and stops.
	sint32 fabs = (sint32)factory_list.get_count();
	file->rdwr_long(fabs);
	for(fabrik_t *fab : factory_list) {
		fab->rdwr(file);
	}
	dbg->message("karte_t::save(loadsave_t *file)", "saved fabs");
	sint32 halts = (sint32)haltestelle_t::get_alle_haltestellen().get_count();
	file->rdwr_long(halts);
	for(halthandle_t halt : haltestelle_t::get_alle_haltestellen()) {
		halt->rdwr(file);
	}
	dbg->message("karte_t::save(loadsave_t *file)", "saved stops");

	// 10-12: convoys.
	if(file->get_version() > 100999) {
		uint16 convoys = (uint16)convoy_list.get_count();
		file->rdwr_short(convoys);
	}
	for(convoihandle_t cnv : convoy_list) {
		cnv->rdwr(file);
	}
	if(file->get_version() <= 100999) {
		file->wr_obj_id("Ende Convois");
	}
	if(file->get_branch_version() >= 21) {
		rdwr_sync_order(file);
	}
	dbg->message("karte_t::save(loadsave_t *file)", "saved %i convois", (int)convoy_list.get_count());
	if(silent) {
		interrupt_check("karte_t::save(loadsave_t *file)");
	}

	// 13: the companies.
	if(file->get_version() > 100999) {
		for(player_t *player : company) {
			if(player) {
				player->rdwr(file);
			}
		}
	}
	else {
		for(uint8 i = 0; i < 8; i++) {
			if(company[i]) {
				company[i]->rdwr(file);
			}
			else {
				player_t fresh(i);
				fresh.rdwr(file);
			}
		}
	}
	dbg->message("karte_t::save(loadsave_t *file)", "saved players");

	// 14: the news.
	if(file->get_version() > 102004) {
		msg->rdwr(file);
	}
	dbg->message("karte_t::save(loadsave_t *file)", "saved messages");

	// 15, 16: the view and the statistics.
	if(viewport) {
		saved_view = viewport->get_world_position();
	}
	sint32 view_x = saved_view.x;
	sint32 view_y = saved_view.y;
	file->rdwr_long(view_x);
	file->rdwr_long(view_y);
	rdwr_statistics(file);

	// 17, 18: the scenario and the message of the day.
	(void)scenario->rdwr(file);
	if(file->get_version() >= 112008) {
		std::string motd = read_motd();
		file->start_tag("motd_t");
		file->rdwr_str(motd.data(), motd.size() + 1);
		file->end_tag("motd_t");
	}

	// 19, 20: the active company and the windows.
	file->rdwr_byte(active_company_nr);
	if(!window_services().rdwr_windows(file)) {
		uint32 end_mark = 0xFFFFFFFFu;
		file->rdwr_long(end_mark);
	}

	file->set_buffered(false);

	if(rotated) {
		dbg->message("karte_t::save(loadsave_t *file)", "karte_t::update_map()");
		update_map();
		view_dirty = true;
	}
	delete ls;
}


// --- the stretches loading reads as saving writes them -------------------------

namespace {

// How the savegame names an object of the frame list.
enum : uint8 { SYNC_REF_NONE = 0, SYNC_REF_CONVOY = 1, SYNC_REF_OBJECT = 2 };

}

// The frame list steps its objects in the order they joined it, and its
// pass fills a gap with the last entry; the squares and the convoy list
// give them back in another order. Objects draw random numbers and take
// each other's places as they step, so a loaded list must step them in the
// same order and wake them after the same ticks.
bool karte_t::rdwr_sync_order(loadsave_t *file)
{
	uint32 n = file->is_saving() ? sync_list_main.get_count() : 0;
	file->rdwr_long(n);
	if(file->is_loading()) {
		loaded_sync_order.clear();
		// No square holds more objects than its list can.
		if((uint64)n > (uint64)get_size().x * (uint64)get_size().y * 255u + 65535u) {
			dbg->error("karte_t::rdwr_sync_order()", "savegame corrupt: a frame list of %u objects", (unsigned)n);
			return false;
		}
	}
	for(uint32 i = 0; i < n && !(file->is_loading() && file->had_short_read()); i++) {
		loaded_sync_entry_t e{ SYNC_REF_NONE, 0, koord3d::invalid, 0, 0, 0, 0 };
		if(file->is_saving()) {
			const sync_list_t::kept_entry_t k = sync_list_main.get_kept(i);
			e.since_step = k.since_step;
			e.until_wake = k.until_wake;
			if(convoi_t *cnv = dynamic_cast<convoi_t *>(k.obj)) {
				e.kind = SYNC_REF_CONVOY;
				e.convoy = cnv->self_handle().get_id();
			}
			else if(obj_t *obj = dynamic_cast<obj_t *>(k.obj)) {
				if(obj->get_typ() == obj_t::pedestrian) {
					// A pedestrian sleeps on the list between the frames that
					// change something, and its record holds the ticks it
					// slept: its entry is the one of an object stepped every
					// frame.
					e.since_step = 0;
					e.until_wake = 0;
				}
				if(const grund_t *gr = lookup(obj->get_pos())) {
					for(uint8 j = 0; j < gr->obj_count(); j++) {
						if(gr->obj_bei(j) == obj) {
							e.kind = SYNC_REF_OBJECT;
							e.pos = obj->get_pos();
							e.index = j;
							e.obj_type = (uint8)obj->get_typ();
							break;
						}
					}
				}
			}
		}
		file->rdwr_byte(e.kind);
		if(e.kind == SYNC_REF_CONVOY) {
			file->rdwr_short(e.convoy);
		}
		else if(e.kind == SYNC_REF_OBJECT) {
			e.pos.rdwr(file);
			file->rdwr_byte(e.index);
			file->rdwr_byte(e.obj_type);
		}
		sint64 since = (sint64)e.since_step;
		sint64 wake = (sint64)e.until_wake;
		file->rdwr_longlong(since);
		file->rdwr_longlong(wake);
		if(file->is_loading() && !file->had_short_read()) {
			e.since_step = (uint64)since;
			e.until_wake = (uint64)wake;
			loaded_sync_order.append(e);
		}
	}
	return !(file->is_loading() && file->had_short_read());
}


void karte_t::restore_sync_order()
{
	const vector_tpl<loaded_sync_entry_t> loaded = std::move(loaded_sync_order);
	loaded_sync_order.clear();
	if(loaded.empty()) {
		return;
	}
	vector_tpl<sync_list_t::kept_entry_t> kept(loaded.get_count());
	for(const loaded_sync_entry_t &e : loaded) {
		sync_steppable *obj = nullptr;
		if(e.kind == SYNC_REF_CONVOY) {
			convoihandle_t cnv;
			cnv.set_id(e.convoy);
			if(cnv.is_bound()) {
				obj = cnv.get_rep();
			}
		}
		else if(e.kind == SYNC_REF_OBJECT) {
			const grund_t *gr = lookup(e.pos);
			obj_t *o = gr && e.index < gr->obj_count() ? gr->obj_bei(e.index) : nullptr;
			if(o && (uint8)o->get_typ() == e.obj_type) {
				obj = dynamic_cast<sync_steppable *>(o);
			}
		}
		if(obj) {
			kept.append({ obj, e.since_step, e.until_wake });
		}
	}
	sync_list_main.restore(kept);
}

void karte_t::rdwr_clock(loadsave_t *file)
{
	file->rdwr_long(ticks);
	file->rdwr_long(month);
	file->rdwr_long(year);
}


void karte_t::rdwr_statistics(loadsave_t *file)
{
	if(file->get_version() < 99018) {
		return;
	}
	for(auto &row : world_history_year) {
		for(sint64 &v : row) {
			file->rdwr_longlong(v);
		}
	}
	for(auto &row : world_history_month) {
		for(sint64 &v : row) {
			file->rdwr_longlong(v);
		}
	}
}

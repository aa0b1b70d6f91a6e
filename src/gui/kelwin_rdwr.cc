// The open windows as the last section of a savegame, and the rebuilding of
// all windows through "dlgpos.xml".

#include <memory>
#include <string>

#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../kelmenu.h"
#include "../kelsys.h"
#include "../kelworld.h"
#include "../utils/log.h"
#include "city_info.h"
#include "fabrik_info.h"
#include "gui_frame.h"
#include "kelwin.h"
#include "halt_detail.h"
#include "halt_info.h"
#include "kelwin_internal.h"
#include "convoi_detail.h"
#include "convoi_info.h"
#include "map_frame.h"
#include "message_frame.h"
#include "message_option.h"
#include "messagebox.h"
#include "line_management_gui.h"
#include "schedule_gui.h"
#include "schedule_list.h"
#include "loadfont_frame.h"
#include "themeselector.h"
#include "goods_frame.h"
#include "ki_kontroll.h"
#include "money_frame.h"

namespace {

// Savegames older than this have no window section.
const uint32 WINDOWS_VERSION = 102004;
const uint32 END_OF_WINDOWS = 0xFFFFFFFFu;
const uint32 TOOLBAR_ID_SPAN = 0x100;

gui_frame_t *make_mailbox(uint32) { return new message_frame_t(); }
gui_frame_t *make_mailbox_options(uint32) { return new message_option_t(); }
gui_frame_t *make_minimap(uint32) { return karte_t::world ? new map_frame_t() : nullptr; }
gui_frame_t *make_factory_info(uint32) { return karte_t::world ? new fabrik_info_t() : nullptr; }
gui_frame_t *make_city_info(uint32) { return karte_t::world ? new city_info_t() : nullptr; }
// Placeholders: they read their record, open the convoy's window when the
// convoy is there, and close again.
gui_frame_t *make_convoy_info(uint32) { return new convoi_info_t(); }
gui_frame_t *make_convoy_detail(uint32) { return new convoi_detail_t(); }
// A stop's windows come back as placeholders that find their stop in the
// record and open the real window in their place.
gui_frame_t *make_stop_info(uint32) { return karte_t::world ? new halt_info_t() : nullptr; }
gui_frame_t *make_stop_detail(uint32) { return karte_t::world ? new halt_detail_t() : nullptr; }
// A schedule editor comes back with its unsaved edits when its convoy is there.
gui_frame_t *make_schedule(uint32) { return karte_t::world ? new schedule_gui_t() : nullptr; }
// A line's schedule editor comes back only while the line's schedule is the
// one it was opened on.
// A company's line window; the record of an empty company slot is read
// into a placeholder that opens nothing.
gui_frame_t *make_line_management(uint32 id)
{
	if(!karte_t::world) {
		return nullptr;
	}
	return new schedule_list_gui_t(karte_t::world->get_player((uint8)(id - (uint32)wmagic_line_management)));
}
gui_frame_t *make_line_schedule(uint32) { return karte_t::world ? new line_management_gui_t() : nullptr; }
gui_frame_t *make_font_chooser(uint32) { return new loadfont_frame_t(); }
gui_frame_t *make_theme_chooser(uint32) { return new themeselector_t(); }
gui_frame_t *make_goods_list(uint32) { return karte_t::world ? new goods_frame_t() : nullptr; }
// A company's finances; the record of an empty slot is read past.
gui_frame_t *make_finances(uint32 id) { return karte_t::world ? money_frame_t::restore(id) : nullptr; }
gui_frame_t *make_player_list(uint32) { return karte_t::world ? new ki_kontroll_t() : nullptr; }

struct restorer_entry_t
{
	uint32 first, last;
	win_restorer_t make;
};

// The window kinds that can come back; the kinds built elsewhere install
// their makers with win_set_restorer.
vector_tpl<restorer_entry_t> &restorers()
{
	static vector_tpl<restorer_entry_t> list = [] {
		vector_tpl<restorer_entry_t> l;
		l.append({(uint32)wmagic_mailbox, (uint32)wmagic_mailbox, make_mailbox});
		l.append({(uint32)wmagic_mailbox_options, (uint32)wmagic_mailbox_options, make_mailbox_options});
		l.append({(uint32)wmagic_minimap, (uint32)wmagic_minimap, make_minimap});
		l.append({(uint32)wmagic_factory_info, (uint32)wmagic_factory_info, make_factory_info});
		l.append({(uint32)wmagic_city_info, (uint32)wmagic_city_info, make_city_info});
		l.append({(uint32)wmagic_convoy_info, (uint32)wmagic_convoy_info, make_convoy_info});
		l.append({(uint32)wmagic_convoy_detail, (uint32)wmagic_convoy_detail, make_convoy_detail});
		l.append({(uint32)wmagic_stop_info, (uint32)wmagic_stop_info, make_stop_info});
		l.append({(uint32)wmagic_stop_detail, (uint32)wmagic_stop_detail, make_stop_detail});
		l.append({(uint32)wmagic_schedule, (uint32)wmagic_schedule, make_schedule});
		l.append({(uint32)wmagic_line_management, (uint32)wmagic_line_management + MAX_PLAYER_COUNT - 1, make_line_management});
		l.append({(uint32)wmagic_line_schedule, (uint32)wmagic_line_schedule, make_line_schedule});
		l.append({(uint32)wmagic_font, (uint32)wmagic_font, make_font_chooser});
		l.append({(uint32)wmagic_themes, (uint32)wmagic_themes, make_theme_chooser});
		l.append({(uint32)wmagic_goods_list, (uint32)wmagic_goods_list, make_goods_list});
		l.append({(uint32)wmagic_finances, (uint32)wmagic_finances + MAX_PLAYER_COUNT - 1, make_finances});
		l.append({(uint32)wmagic_player_list, (uint32)wmagic_player_list, make_player_list});
		return l;
	}();
	return list;
}

win_restorer_t find_restorer(uint32 id)
{
	for(const restorer_entry_t &e : restorers()) {
		if(id >= e.first && id <= e.last) {
			return e.make;
		}
	}
	return nullptr;
}

bool is_toolbar_id(uint32 id) { return id >= (uint32)wmagic_toolbar && id < (uint32)wmagic_toolbar + TOOLBAR_ID_SPAN; }

void write_windows(loadsave_t *file)
{
	for(int i = 0; const kelwin_t *win = win_get_record(i); i++) {
		uint32 id = win->gui->get_rdwr_id();
		if(id == 0) {
			continue;
		}
		file->rdwr_long(id);
		sint16 x = (sint16)win->pos.x, y = (sint16)win->pos.y;
		gui_frame_t::rdwr_koord_record(file, x, y);
		uint8 wt = win->wt;
		file->rdwr_byte(wt);
		bool sticky = win->sticky, rolled_up = win->rolled_up;
		file->rdwr_bool(sticky);
		file->rdwr_bool(rolled_up);
		win->gui->rdwr(file);
	}
	uint32 end = END_OF_WINDOWS;
	file->rdwr_long(end);
}

// The toolbar window of an id, brought up to date for the active company;
// null for an index past the pakset's toolbars.
gui_frame_t *toolbar_window(uint32 id)
{
	const uint32 t = id - (uint32)wmagic_toolbar;
	if(t >= tool_t::toolbar_tool.get_count() || !tool_t::toolbar_tool[t]) {
		return nullptr;
	}
	toolbar_t *bar = tool_t::toolbar_tool[t];
	bar->update(karte_t::world ? karte_t::world->get_active_player() : nullptr);
	return dynamic_cast<gui_frame_t *>(bar->get_tool_selector());
}

// Reads the records up to the end mark; false when the section stops early
// (an id that names no window); the stream reports damage itself.
bool read_windows(loadsave_t *file)
{
	for(;;) {
		uint32 id = 0;
		file->rdwr_long(id);
		if(id == END_OF_WINDOWS || file->had_short_read()) {
			return true;
		}
		const bool toolbar = is_toolbar_id(id);
		gui_frame_t *gui = nullptr;
		if(toolbar) {
			gui = toolbar_window(id);
		}
		else if(win_restorer_t make = find_restorer(id)) {
			gui = make(id);
		}
		if(gui == nullptr) {
			dbg->error("rdwr_all_win()", "No idea how to restore magic 0x%X", (unsigned)id);
			return false;
		}

		sint16 x = 0, y = 0;
		gui_frame_t::rdwr_koord_record(file, x, y);
		uint8 wt = 0;
		file->rdwr_byte(wt);
		// The object stays ours while create_win may refuse it, so that its
		// data can still be read past; the bit is dropped again once it is open.
		const bool keep = (wt & wt_keep_gui) != 0 || toolbar;
		const int opened = create_win(x, y, gui, (wintype)(wt | wt_keep_gui), (ptrdiff_t)id);
		if(opened > 0 && !keep) {
			if(kelwin_t *top = win_get_record_rw(opened - 1); top && top->gui == gui) {
				top->wt = (uint8)(top->wt & ~wt_keep_gui);
			}
		}
		bool sticky = false, rolled_up = false;
		file->rdwr_bool(sticky);
		file->rdwr_bool(rolled_up);

		if(opened <= 0) {
			// refused: its data is read past, nothing of it is shown and no
			// other window gets its flags
			std::unique_ptr<gui_frame_t> refused(keep ? nullptr : gui);
			gui->rdwr(file);
			continue;
		}
		const int before = win_get_open_count();
		gui->rdwr(file);
		if(win_get_open_count() >= before) {
			if(kelwin_t *top = win_get_record_rw(win_get_open_count() - 1)) {
				top->sticky = sticky;
				top->rolled_up = rolled_up;
				top->dirty = true;
			}
		}
	}
}

} // namespace


void win_set_restorer(uint32 first, uint32 last, win_restorer_t make)
{
	vector_tpl<restorer_entry_t> &list = restorers();
	for(uint32 i = 0; i < list.get_count(); i++) {
		if(list[i].first == first && list[i].last == last) {
			list.remove_at(i);
			break;
		}
	}
	if(make) {
		list.append({first, last, make});
	}
}


bool rdwr_all_win(loadsave_t *file)
{
	if(file->get_version() < WINDOWS_VERSION) {
		return true;
	}
	if(file->is_saving()) {
		write_windows(file);
		return true;
	}
	// The windows are the last thing in the file: damage found here costs
	// the windows of the section, never the world read before them.
	const int before = win_get_open_count();
	std::string why;
	bool ok;
	try {
		ok = read_windows(file);
	}
	catch(const trapped_fatal_error_t &e) {
		ok = false;
		why = e.what();
	}
	if(file->had_short_read()) {
		ok = false;
		why = "the window section ends early";
	}
	if(!ok && !why.empty()) {
		for(int n = win_get_open_count(); n > before; n--) {
			const kelwin_t *top = win_get_record(n - 1);
			if(top == nullptr || !destroy_win(top->gui)) {
				break;
			}
		}
		dbg->error("rdwr_all_win()", "the open windows could not be restored: %s", why.c_str());
		create_win(new news_window("The open windows of the savegame could not be restored.", env_t::default_window_title_color), wt_info,
		           wmagic_none);
	}
	return ok;
}


void win_rebuild_all()
{
	if(env_t::user_dir) {
		dr_chdir(env_t::user_dir);
	}
	loadsave_t file;
	if(file.wr_open("dlgpos.xml", loadsave_t::xml_zipped, "temp", "0.120.7.18")) {
		rdwr_all_win(&file);
		const char *err = file.close();
		if(err == nullptr) {
			destroy_all_win(true);
			if(file.rd_open("dlgpos.xml")) {
				// a damaged file costs the windows, not the program
				trap_fatal_errors_t trap;
				rdwr_all_win(&file);
				file.close();
			}
		}
		else {
			// the windows stay as they are when their record cannot be kept
			dbg->error("win_rebuild_all()", "cannot write \"dlgpos.xml\": %s", err);
		}
	}
	const win_game_services_t &game = win_get_game_services();
	if(game.redraw_ticker) {
		game.redraw_ticker();
	}
}

// The file chooser base: folders in sections, rows of files, the name input
// with "Ok" and "Cancel", and the layout.

#include "savegame_frame.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "gui_theme.h"
#include "kelwin.h"
#include "../dataobj/environment.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph.h"
#include "../display/kelgraph_text.h"
#include "../kelevent.h"
#include "../kelsys.h"
#include "../unicode.h"
#include "../utils/kelstring.h"
#include "../utils/searchfolder.h"

namespace {

// The input edits this many bytes of the name buffer, the terminator
// included.
constexpr size_t NAME_INPUT_SIZE = 128;

sint16 button_height()
{
	return gui_theme_t::gui_button_size.h;
}

// The window's height for a number of button heights of list.
sint16 base_height(int buttons)
{
	return (sint16)(gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_top + gui_theme_t::gui_edit_size.h +
	                gui_theme_t::gui_vspace + gui_theme_t::gui_divider_size.h + gui_theme_t::gui_frame_bottom +
	                buttons * button_height());
}

bool begins_with(const char *text, const std::string &prefix)
{
	return strncmp(text ? text : "", prefix.c_str(), prefix.size()) == 0;
}

} // namespace


savegame_frame_t::savegame_frame_t(const char *suffix_, bool folders_only_, const char *path, bool deletable_) :
	gui_frame_t(translator::translate("Load/Save")), suffix(suffix_ ? suffix_ : ""), folders_only(folders_only_),
	file_pane(&file_list), deletable(deletable_)
{
	name_buffer[0] = 0;
	first_folder[0] = 0;

	name_label.set_text("Filename");
	name_label.set_color(gui_theme_t::gui_color_text);
	name_label.set_align(gui_label_t::left);
	const sint16 label_w = (sint16)display_calc_proportional_string_len_width(name_label.get_text_pointer(), 0x7FFF);
	name_label.set_size(scr_size(label_w, gui_theme_t::gui_label_size.h));
	const sint16 top = gui_theme_t::gui_frame_top;
	name_label.set_pos(scr_coord(gui_theme_t::gui_frame_left,
	                             (sint16)(top + (gui_theme_t::gui_edit_size.h - gui_theme_t::gui_label_size.h) / 2)));
	add_component(&name_label);

	name_input.set_text(name_buffer, NAME_INPUT_SIZE);
	name_input.set_pos(scr_coord((sint16)(gui_theme_t::gui_frame_left + label_w + gui_theme_t::gui_hspace), top));
	name_input.set_size(scr_size(gui_theme_t::gui_edit_size.w, gui_theme_t::gui_edit_size.h));
	name_input.set_focusable(true);
	add_component(&name_input);

	file_pane.set_pos(scr_coord(gui_theme_t::gui_frame_left,
	                            (sint16)(top + gui_theme_t::gui_edit_size.h + gui_theme_t::gui_vspace)));
	file_pane.set_show_scroll_x(false);
	file_pane.set_show_scroll_y(true);
	file_pane.set_size_corner(false);
	file_pane.get_vertical_bar().step = button_height() + gui_theme_t::gui_focus_offset.y;
	add_component(&file_pane);

	add_component(&divider);

	ok_button.init(button_t::roundbox, "Ok");
	ok_button.attach_listener(this);
	add_component(&ok_button);
	cancel_button.init(button_t::roundbox, "Cancel");
	cancel_button.attach_listener(this);
	add_component(&cancel_button);

	container.set_focus(&name_input);

	if(path) {
		add_path(path);
		dr_mkdir(path);
	}

	set_min_windowsize(scr_size((sint16)(gui_theme_t::gui_frame_left + 2 * gui_theme_t::gui_button_size.w +
	                                     gui_theme_t::gui_hspace + gui_theme_t::gui_frame_right),
	                            base_height(5)));
	set_windowsize(scr_size(488, base_height(13)));
	set_resizemode(diagonal_resize);
	resize(scr_coord(0, 0));
}


savegame_frame_t::~savegame_frame_t()
{
	for(dir_entry_t &row : rows) {
		delete row.del_button;
		delete row.file_button;
		delete row.info_label;
		delete row.button_text;
		delete row.info_text;
		delete row.tooltip;
	}
}


void savegame_frame_t::add_path(const char *path)
{
	if(!first_folder_set) {
		tstrncpy(first_folder, path, sizeof(first_folder));
		first_folder_set = true;
	}
	folders.append(path);
}


void savegame_frame_t::fill_list()
{
	const bool keep_suffix = suffix[0] != '.';
	const std::string ending = suffix[0] == '.' ? suffix + 1 : suffix;
	for(const std::string &folder : folders) {
		searchfolder_t search;
		search.search(folder, ending, folders_only, false);
		bool section_added = false;
		for(const char *name : search) {
			const std::string full = folder + name;
			if(!check_file(full.c_str(), suffix)) {
				continue;
			}
			if(!section_added) {
				add_section(folder);
				section_added = true;
			}
			add_file(full.c_str(), name, get_info(full.c_str()), keep_suffix);
		}
	}
	list_filled();
	resize(scr_coord(0, 0));
}


bool savegame_frame_t::folder_holds(const char *folder, const char *file)
{
	const std::string name = std::string(folder) + "/" + file;
	if(FILE *f = fopen(name.c_str(), "r")) {
		fclose(f);
		return true;
	}
	return false;
}


void savegame_frame_t::add_section(const std::string &folder)
{
	std::string shown;
	if(env_t::program_dir[0] && begins_with(folder.c_str(), env_t::program_dir)) {
		shown = folder;
	}
	else {
		shown = std::string(env_t::user_dir ? env_t::user_dir : "") + folder;
	}
	if(shown.size() >= 1024) {
		shown = translator::translate("** ERROR ** Path too long");
	}
	char shortened[49];
	shorten_path(shortened, shown.c_str(), 48);

	dir_entry_t row;
	row.kind = dir_entry_t::ROW_SECTION;
	row.info_text = new std::string(std::string(translator::translate("Files from:")) + " " + shortened);
	row.tooltip = new std::string(shown);
	row.info_label = new gui_label_t(nullptr, gui_theme_t::gui_color_text_highlight);
	row.info_label->set_text_pointer(row.info_text->c_str());
	row.info_label->set_tooltip(row.tooltip->c_str());
	rows.push_back(row);
	section_count++;
}


void savegame_frame_t::add_file(const char *path, const char *name, const char *info, bool keep_suffix)
{
	std::string shown = name;
	if(!keep_suffix) {
		shown.resize(shown.size() > 4 ? shown.size() - 4 : 0);
	}
	dir_entry_t row;
	row.kind = dir_entry_t::ROW_FILE;
	row.path = path;
	row.button_text = new std::string(shown);
	row.info_text = new std::string(info ? info : "");
	row.file_button = new button_t();
	row.file_button->init(button_t::roundbox, nullptr);
	row.file_button->set_no_translate(true);
	row.file_button->set_text(row.button_text->c_str());
	row.del_button = new button_t();
	row.del_button->init(button_t::roundbox, nullptr);
	row.info_label = new gui_label_t(nullptr, gui_theme_t::gui_color_text);
	row.info_label->set_text_pointer(row.info_text->c_str());

	// The rows of the current pakset stand first in their section, each
	// group in compare_items order.
	std::string group;
	if(const char *pak = env_t::objfilename.c_str(); pak && *pak) {
		group = std::string(pak, strlen(pak) - 1) + " -";
	}
	size_t at = rows.size();
	while(at > 0 && rows[at - 1].kind != dir_entry_t::ROW_SECTION) {
		at--;
	}
	const char *new_info = row.info_text->c_str();
	const char *new_name = row.button_text->c_str();
	if(begins_with(new_info, group)) {
		while(at < rows.size() && !compare_items(rows[at], new_info, new_name) &&
		      begins_with(rows[at].info_text->c_str(), group)) {
			at++;
		}
	}
	else {
		while(at < rows.size() && begins_with(rows[at].info_text->c_str(), group)) {
			at++;
		}
		while(at < rows.size() && !compare_items(rows[at], new_info, new_name)) {
			at++;
		}
	}
	rows.insert(rows.begin() + (std::ptrdiff_t)at, row);
}


void savegame_frame_t::list_filled()
{
	const bool trash = dr_cantrash();
	for(dir_entry_t &row : rows) {
		if(row.kind == dir_entry_t::ROW_SECTION) {
			row.info_label->set_visible(section_count > 1);
			file_list.add_component(row.info_label);
			continue;
		}
		row.del_button->set_size(scr_size(button_height(), button_height()));
		row.del_button->set_text("X");
		row.del_button->set_tooltip(trash ? "Send this file to the system trash bin. SHIFT+CLICK to permanently delete."
		                                  : "Delete this file.");
		row.del_button->attach_listener(this);
		row.file_button->attach_listener(this);
		file_list.add_component(row.del_button);
		file_list.add_component(row.file_button);
		file_list.add_component(row.info_label);
	}
}


void savegame_frame_t::set_filename(const char *name)
{
	const size_t len = name ? strlen(name) : 0;
	if(len < 4 || len > 135) {
		return;
	}
	std::string proposal = strncmp(name, "save/", 5) == 0 ? std::string(name + 5, len - 9) : std::string(name, len - 4);
	// The input holds 127 bytes; a longer proposal loses its end, never
	// half a character.
	utf8_copy_cut(name_buffer, proposal.c_str(), NAME_INPUT_SIZE);
	name_input.set_text(name_buffer, NAME_INPUT_SIZE);
}


std::string savegame_frame_t::get_basename(const char *path)
{
	const std::string p = path;
	const size_t last = p.find_last_of("/\\");
	return last == std::string::npos ? p : p.substr(0, last + 1);
}


std::string savegame_frame_t::get_filename(const char *path, bool with_extension)
{
	const std::string p = path;
	const size_t last = p.find_last_of("/\\");
	std::string name = last == std::string::npos ? p : p.substr(last + 1);
	if(!with_extension) {
		const size_t dot = name.find_last_of('.');
		if(dot != std::string::npos) {
			name.resize(dot);
		}
	}
	return name;
}


void savegame_frame_t::shorten_path(char *dest, const char *path, size_t max)
{
	assert(max > 2 && "max_size > 2");
	const size_t len = strlen(path);
	if(len <= max) {
		memcpy(dest, path, len + 1);
		return;
	}
	const size_t head = max / 2 - 1;
	const size_t tail = max / 2 - 2 + max % 2;
	memcpy(dest, path, head);
	memcpy(dest + head, "...", 3);
	memcpy(dest + head + 3, path + len - tail, tail);
	dest[head + 3 + tail] = 0;
}


bool savegame_frame_t::compare_items(const dir_entry_t &entry, const char *, const char *name)
{
	return strcmp(name, entry.file_button->get_text()) < 0;
}


bool savegame_frame_t::cancel_action(const char *)
{
	return true;
}


bool savegame_frame_t::ok_action(const char *)
{
	return true;
}


bool savegame_frame_t::check_file(const char *path, const char *suffix_)
{
	if(!suffix_ || !*suffix_) {
		return true;
	}
	const size_t len = strlen(path);
	return len >= 4 && strncmp(path + len - 4, suffix_, 4) == 0;
}


bool savegame_frame_t::del_action(const char *path)
{
	if(!dr_cantrash() || (event_get_last_control_shift() & 1)) {
		dr_remove(path);
	}
	else {
		dr_movetotrash(path);
	}
	return false;
}


void savegame_frame_t::press_ok()
{
	std::string name;
	if(strncmp(name_buffer, "net:", 4) == 0) {
		name = name_buffer;
	}
	else {
		if(first_folder_set) {
			name = first_folder;
		}
		name += name_buffer;
		name += suffix;
		if(name.size() > 1023) {
			name.resize(1023);
		}
	}
	ok_action(name.c_str());
	destroy_win(this);
}


bool savegame_frame_t::action_triggered(gui_action_creator_t *comp, value_t)
{
	if(comp == &ok_button) {
		press_ok();
		return true;
	}
	if(comp == &cancel_button) {
		cancel_action("");
		destroy_win(this);
		return true;
	}
	if(busy) {
		return true;
	}
	for(size_t i = 0; i < rows.size(); i++) {
		dir_entry_t &row = rows[i];
		if(row.kind != dir_entry_t::ROW_FILE || (comp != row.file_button && comp != row.del_button)) {
			continue;
		}
		busy = true;
		// The action may close the window; the row's path outlives it here.
		const std::string path = row.path;
		if(comp == row.file_button) {
			if(item_action(path.c_str())) {
				// Nothing of the window may be touched once it is gone.
				destroy_win(this);
				return true;
			}
		}
		else if(del_action(path.c_str())) {
			destroy_win(this);
			return true;
		}
		else {
			dir_entry_t &gone = rows[i];
			gone.file_button->set_visible(false);
			gone.del_button->set_visible(false);
			gone.info_label->set_visible(false);
			gone.file_button->set_size(scr_size(0, 0));
			gone.del_button->set_size(scr_size(0, 0));
			resize(scr_coord(0, 0));
		}
		busy = false;
		break;
	}
	return true;
}


bool savegame_frame_t::infowin_event(const event_t *ev)
{
	if(ev->ev_class == EV_WINDOW && ev->ev_code == WIN_OPEN && rows.empty()) {
		fill_list();
	}
	else if(ev->ev_class == EV_KEYBOARD && ev->ev_code == KEL_KEY_ENTER) {
		press_ok();
		return true;
	}
	return gui_frame_t::infowin_event(ev);
}


void savegame_frame_t::set_windowsize(scr_size size)
{
	const sint16 bottom_room = std::max<sint16>(16, large_font_total_height);
	size.w = std::min<sint16>(size.w, display_get_width());
	size.h = std::min<sint16>(size.h, (sint16)(display_get_height() - env_t::iconsize.h - bottom_room));
	gui_frame_t::set_windowsize(size);
	size = get_windowsize();

	const sint16 left = gui_theme_t::gui_frame_left;
	const sint16 right = gui_theme_t::gui_frame_right;
	const sint16 hspace = gui_theme_t::gui_hspace;
	const sint16 bh = button_height();
	const scr_coord focus = gui_theme_t::gui_focus_offset;

	name_input.set_size(scr_size((sint16)(size.w - right - name_input.get_pos().x), gui_theme_t::gui_edit_size.h));

	const sint16 pane_h = (sint16)(size.h - gui_theme_t::gui_titlebar_height - gui_theme_t::gui_frame_top -
	                               gui_theme_t::gui_frame_bottom - gui_theme_t::gui_edit_size.h - gui_theme_t::gui_vspace -
	                               gui_theme_t::gui_divider_size.h - bh);
	const sint16 inner_w = (sint16)(size.w - left - right);
	file_pane.set_size(scr_size(inner_w, pane_h));

	const sint16 row_step = (sint16)(std::max(bh, gui_theme_t::gui_label_size.h) + focus.y);
	const sint16 delete_room = deletable ? (sint16)(bh + hspace) : 0;
	const sint16 file_x = (sint16)(focus.x + delete_room);
	const sint16 button_w = (sint16)((inner_w - hspace - delete_room) * 45 / 100);
	const sint16 client_w = file_pane.get_client().w;
	const sint16 label_w = (sint16)(client_w - hspace - delete_room - button_w - 2 * focus.x);
	const sint16 label_y_off = (sint16)((bh - gui_theme_t::gui_label_size.h) / 2);

	sint16 y = focus.y;
	bool first_section = true;
	uint32 sections_seen = 0;
	for(dir_entry_t &row : rows) {
		if(row.kind == dir_entry_t::ROW_SECTION) {
			sections_seen++;
			first_section = sections_seen <= 1;
			if(section_count > 1) {
				row.info_label->set_pos(scr_coord(0, (sint16)(y + 2)));
				row.info_label->set_size(scr_size(client_w, gui_theme_t::gui_label_size.h));
				y = (sint16)(y + row_step);
			}
			continue;
		}
		if(!row.file_button->is_visible()) {
			continue;
		}
		row.del_button->set_pos(scr_coord(focus.x, y));
		row.del_button->set_visible(deletable && first_section);
		row.file_button->set_pos(scr_coord(file_x, y));
		if(show_info) {
			row.file_button->set_size(scr_size(button_w, bh));
			row.info_label->set_pos(scr_coord((sint16)(file_x + button_w + hspace), (sint16)(y + label_y_off)));
			row.info_label->set_size(scr_size(std::max<sint16>(label_w, 0), gui_theme_t::gui_label_size.h));
			row.info_label->set_visible(true);
		}
		else {
			row.file_button->set_size(scr_size((sint16)(client_w - delete_room - 2 * focus.x), bh));
			row.info_label->set_visible(false);
		}
		y = (sint16)(y + row_step);
	}
	file_list.set_size(scr_size(client_w, y));
	// the pane sees the list's new extent
	file_pane.set_size(file_pane.get_size());

	const sint16 divider_y = (sint16)(file_pane.get_pos().y + pane_h);
	divider.set_pos(scr_coord(left, divider_y));
	divider.set_size(scr_size(inner_w, gui_theme_t::gui_divider_size.h));
	const sint16 buttons_y = (sint16)(divider_y + gui_theme_t::gui_divider_size.h);
	cancel_button.set_pos(scr_coord((sint16)(size.w - right - cancel_button.get_size().w), buttons_y));
	ok_button.set_pos(scr_coord((sint16)(cancel_button.get_pos().x - hspace - ok_button.get_size().w), buttons_y));
}

// The pakset chooser.

#include "pakselector.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "../dataobj/environment.h"
#include "../dataobj/settings.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph.h"
#include "../display/kelgraph_text.h"
#include "../kelsys.h"
#include "gui_theme.h"
#include "kelwin.h"

namespace {

sint16 button_height()
{
	return gui_theme_t::gui_button_size.h;
}

} // namespace


pakselector_t::pakselector_t() :
	savegame_frame_t(nullptr, true, env_t::program_dir, true),
	notice_area(&notice)
{
	remove_component(&name_input);
	remove_component(&ok_button);
	remove_component(&cancel_button);
	show_info = false;
	name_label.set_text(translator::translate("Choose one graphics set for playing:"));
	name_label.set_size(scr_size((sint16)proportional_string_width(name_label.get_text_pointer()),
		gui_theme_t::gui_label_size.h));
	notice.append("To avoid seeing this dialogue define a path by:\n"
		" - adding 'pak_file_path = pak/' to your kelvconf.tab\n"
		" - using '-objects pakxyz/' on the command line");
	notice_area.recalc_size();
	add_component(&notice_area);
	addons_width = (sint16)(2 * gui_theme_t::gui_hspace + proportional_string_width(translator::translate("Load with addons")));
	container.set_focus(nullptr);
}


bool pakselector_t::check_file(const char *path, const char *)
{
	return folder_holds(path, "ground.Outside.pak");
}


void pakselector_t::fill_list()
{
	savegame_frame_t::fill_list();
	// the section heading has no path and stays first
	std::stable_sort(rows.begin(), rows.end(), [](const dir_entry_t &a, const dir_entry_t &b) {
		if(a.kind != b.kind) {
			return a.kind == dir_entry_t::ROW_SECTION;
		}
		return a.path < b.path;
	});

	sint16 paksets = 0;
	name_width = 0;
	for(dir_entry_t &row : rows) {
		if(row.kind != dir_entry_t::ROW_FILE) {
			continue;
		}
		paksets++;
		row.del_button->set_text("Load with addons");
		row.del_button->set_tooltip(nullptr);
		row.del_button->set_size(scr_size(addons_width, button_height()));
		const std::string name = get_filename(row.path.c_str());
		const std::string addons = std::string(env_t::user_dir ? env_t::user_dir : "") + "addons/" + name;
		struct stat info;
		if(dr_stat(addons.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
			row.del_button->set_visible(false);
			row.del_button->enabled = false;
			env_t::objfilename = (name + "/").c_str();
		}
		name_width = std::max<sint16>(name_width,
			(sint16)(proportional_string_width(row.button_text->c_str()) + 2 * gui_theme_t::gui_hspace));
	}
	if(paksets > 1) {
		env_t::objfilename = "";
	}

	const sint16 rows_h = (sint16)(paksets * (button_height() + gui_theme_t::gui_focus_offset.y) +
		gui_theme_t::gui_focus_offset.y);
	const sint16 list_w = (sint16)(name_width + addons_width + 2 * gui_theme_t::gui_hspace +
		gui_theme_t::gui_scrollbar_size.w);
	set_windowsize(scr_size((sint16)(list_w + gui_theme_t::gui_frame_left + gui_theme_t::gui_frame_right),
		(sint16)(rows_h + gui_theme_t::gui_titlebar_height + gui_theme_t::gui_frame_top + gui_theme_t::gui_frame_bottom +
			gui_theme_t::gui_edit_size.h + gui_theme_t::gui_vspace + gui_theme_t::gui_divider_size.h +
			notice_area.get_size().h)));
}


void pakselector_t::set_windowsize(scr_size size)
{
	size.w = std::max<sint16>(size.w,
		(sint16)(gui_theme_t::gui_frame_left + gui_theme_t::gui_frame_right + notice_area.get_size().w));
	savegame_frame_t::set_windowsize(size);
	size = get_windowsize();

	const sint16 left = gui_theme_t::gui_frame_left;
	const sint16 inner_w = (sint16)(size.w - left - gui_theme_t::gui_frame_right);
	const sint16 pane_h = (sint16)std::max<sint32>(0, size.h - file_pane.get_pos().y - gui_theme_t::gui_titlebar_height -
		gui_theme_t::gui_divider_size.h - notice_area.get_size().h - gui_theme_t::gui_frame_bottom);
	file_pane.set_size(scr_size(inner_w, pane_h));
	const scr_coord focus = gui_theme_t::gui_focus_offset;
	const sint16 button_w = (sint16)(file_pane.get_client().w - addons_width - gui_theme_t::gui_hspace - 4 * focus.x);
	sint16 y = focus.y;
	for(dir_entry_t &row : rows) {
		if(row.kind != dir_entry_t::ROW_FILE || !row.file_button->is_visible()) {
			continue;
		}
		row.del_button->set_pos(scr_coord(focus.x, y));
		row.del_button->set_size(scr_size(addons_width, button_height()));
		// only a pakset with addons in the user folder has the button
		row.del_button->set_visible(row.del_button->enabled);
		row.file_button->set_pos(scr_coord((sint16)(focus.x + addons_width + gui_theme_t::gui_hspace), y));
		row.file_button->set_size(scr_size(std::max<sint16>(0, button_w), button_height()));
		y = (sint16)(y + button_height() + focus.y);
	}
	file_list.set_size(scr_size(file_pane.get_client().w, y));
	file_pane.set_size(file_pane.get_size());
	divider.set_pos(scr_coord(left, (sint16)(file_pane.get_pos().y + pane_h)));
	divider.set_size(scr_size(inner_w, gui_theme_t::gui_divider_size.h));
	notice_area.set_pos(scr_coord(left, (sint16)(divider.get_pos().y + gui_theme_t::gui_divider_size.h)));
}


void pakselector_t::choose(const char *path, bool with_addons)
{
	env_t::objfilename = (get_filename(path) + "/").c_str();
	env_t::default_settings.set_with_private_paks(with_addons);
}


bool pakselector_t::item_action(const char *path)
{
	choose(path, false);
	return true;
}


bool pakselector_t::del_action(const char *path)
{
	choose(path, true);
	return true;
}

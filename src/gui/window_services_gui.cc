// The window services of the window manager: the game's requests become
// windows opened, closed, turned, saved and drawn.

#include "window_services_gui.h"

#include "components/reliefkarte.h"

#include "../keltool.h"
#include "../dataobj/translator.h"
#include "../display/kelgraph.h"
#include "gui_theme.h"
#include "help_frame.h"
#include "kelwin.h"
#include "kelwin_display.h"
#include "loadsave_frame.h"
#include "message_frame.h"
#include "messagebox.h"
#include "depot_frame.h"
#include "convoi_detail.h"
#include "convoi_info.h"
#include "../kelconvoi.h"
#include "label_info.h"
#include "city_info.h"
#include "fabrik_info.h"
#include "../kelfab.h"
#include "../kelcity.h"
#include "../kelplan.h"
#include "../obj/gebaeude.h"
#include "halt_detail.h"
#include "halt_info.h"
#include "obj_info.h"
#include "../player/kelplay.h"
#include "line_management_gui.h"
#include "schedule_gui.h"
#include "schedule_list.h"
#include "sign_info.h"
#include "../boden/grund.h"
#include "../dataobj/environment.h"
#include "../kelobj.h"
#include "settings_frame.h"
#include "map_frame.h"
#include "../kelworld.h"
#include "components/gui_world_view.h"
#include "../utils/log.h"
#include "tool_selector.h"
#include "overtaking_mode.h"
#include "signal_spacing.h"
#include "simple_number_input.h"
#include "station_building_select.h"
#include "climates.h"
#include "enlarge_map_frame_t.h"
#include "scenario_info.h"
#include "../dataobj/scenario.h"
#include "scenario_frame.h"
#include "server_frame.h"
#include "convoi_frame.h"
#include "halt_list_frame.h"
#include "farbengui.h"
#include "ki_kontroll.h"
#include "../player/kelplay.h"
#include "money_frame.h"
#include "password_frame.h"
#include "baum_edit.h"
#include "citybuilding_edit.h"
#include "factory_edit.h"
#include "optionen.h"
#include "jump_frame.h"
#include "sound_frame.h"
#include "sprachengui.h"
#include "colors.h"
#include "themeselector.h"
#include "citylist_frame.h"
#include "curiositylist_frame.h"
#include "factorylist_frame.h"
#include "goods_frame.h"
#include "labellist_frame.h"


// Unlike the open methods further down, this one never calls create_win: it builds the
// tool_selector_t and returns the pointer, so the caller decides when and where it is shown.
toolbar_window_t *window_services_gui_t::create_toolbar_window(const char *title, const char *help_file,
	uint32 toolbar_index, bool allow_break)
{
	return new tool_selector_t(title, help_file, toolbar_index, allow_break);
}


namespace {

// The window class of each dialog tool, for the log of a window that is not
// there yet.
const char *const dialog_window_class[DIALOG_TOOL_COUNT] = {
	"help_frame_t", "optionen_gui_t", "map_frame_t", "schedule_list_gui_t", "message_frame_t", "money_frame_t",
	"ki_kontroll_t", "color_gui_t", "sound_frame_t", "sprachengui_t", "farbengui_t", "jump_frame_t",
	"loadsave_frame_t", "loadsave_frame_t", "halt_list_frame_t", "convoi_frame_t", "citylist_frame_t",
	"goods_frame_t", "factorylist_frame_t", "curiositylist_frame_t", "factory_edit_frame_t",
	"curiosity_edit_frame_t", "citybuilding_edit_frame_t", "baum_edit_frame_t", "enlarge_map_frame_t",
	"labellist_frame_t", "climate_gui_t", "settings_frame_t", "server_frame_t", "themeselector_t",
	"scenario_frame_t", "scenario_info_t"
};

}


namespace {

// The settings windows of the options menu; null for another dialog.
gui_frame_t *create_options_window(uint16 dialog_nr)
{
	// Null comes back in two cases: for a number not listed here, and for the jump window while no
	// world exists. open_dialog_window treats both alike and falls through to its warning. The
	// other windows of this switch need no world.
	switch(dialog_nr) {
		case DIALOG_OPTIONS: return new optionen_gui_t();
		case DIALOG_SOUND: return new sound_frame_t();
		case DIALOG_JUMP: return karte_t::world ? new jump_frame_t() : nullptr;
		case DIALOG_LANGUAGE: return new sprachengui_t();
		case DIALOG_DISPLAYOPTIONS: return new color_gui_t();
		case DIALOG_THEMES: return new themeselector_t();
		default: return nullptr;
	}
}

}


// Most cases work the same way: a window already open under `magic` is brought to the front, else
// a new one is created at `pos` if the world or company it needs exists. The caller must therefore
// pass the same magic for the same dialog each time, or a second copy opens. `pos` does not affect
// a window that is merely topped. A `break` leads to the shared warning and false at the end,
// while a `return` skips it.
bool window_services_gui_t::open_dialog_window(uint16 dialog_nr, player_t *player, ptrdiff_t magic, scr_coord pos)
{
	switch(dialog_nr) {
		case DIALOG_HELP:
			// The help frame is opened by its own static function, so `magic` and `pos` play no
			// part here.
			help_frame_t::open_help_on("general.txt");
			return true;
		case DIALOG_LOAD:
		case DIALOG_SAVE:
			if(gui_frame_t *open = win_get_magic(magic)) {
				top_win(open);
			}
			else {
				// One class serves both dialogs, and the flag is true for loading and false for
				// saving. The lookup above does not check the mode of the window it finds, so
				// loading and saving need different magics.
				create_win(pos.x, pos.y, new loadsave_frame_t(dialog_nr == DIALOG_LOAD), wt_info, magic);
			}
			return true;
		case DIALOG_MESSAGES:
			if(gui_frame_t *open = win_get_magic(magic)) {
				top_win(open);
			}
			else {
				create_win(pos.x, pos.y, new message_frame_t(), wt_info, magic);
			}
			return true;
		case DIALOG_SETTINGS:
			// The lookup comes before the test for a world, so a window that is already open is
			// topped in any case; only building a new one needs the world.
			if(gui_frame_t *open = win_get_magic(magic)) {
				top_win(open);
				return true;
			}
			if(karte_t *welt = karte_t::world) {
				// The window receives the address of the settings the world refers to, not a copy
				// made here, so they have to stay valid for as long as the window uses them.
				create_win(pos.x, pos.y, new settings_frame_t(&welt->get_settings()), wt_info, magic);
				return true;
			}
			break;
		case DIALOG_CLIMATES:
			if(gui_frame_t *open = win_get_magic(magic)) {
				top_win(open);
				return true;
			}
			if(karte_t *welt = karte_t::world) {
				create_win(pos.x, pos.y, new climate_gui_t(&welt->get_settings()), wt_info, magic);
				return true;
			}
			break;
		case DIALOG_ENLARGE_MAP:
			if(gui_frame_t *open = win_get_magic(magic)) {
				top_win(open);
				return true;
			}
			if(karte_t::world) {
				create_win(pos.x, pos.y, new enlarge_map_frame_t(), wt_info, magic);
				return true;
			}
			break;
		case DIALOG_LINEOVERVIEW:
			if(gui_frame_t *open = win_get_magic(magic)) {
				top_win(open);
				return true;
			}
			// The line list belongs to a company, so a player is required; a world is not asked
			// for.
			if(player) {
				create_win(pos.x, pos.y, new schedule_list_gui_t(player), wt_info, magic);
				return true;
			}
			break;
		case DIALOG_SCENARIO_INFO:
			// Without a scripted scenario this returns false directly, so no warning is logged:
			// having nothing to show is a normal outcome here. The tests run from left to right,
			// and each pointer is checked before it is followed.
			if(karte_t::world && karte_t::world->get_scenario() && karte_t::world->get_scenario()->is_scripted()) {
				scenario_info_t::open(nullptr);
				// open() hands no window back to this code, so the window is looked up under its
				// fixed magic; the `magic` argument is not used in this case.
				top_win(win_get_magic(wmagic_scenario_info));
				return true;
			}
			return false;
		case DIALOG_SCENARIO:
			if(gui_frame_t *open = win_get_magic(magic)) {
				top_win(open);
			}
			else {
				create_win(pos.x, pos.y, new scenario_frame_t(), wt_info, magic);
			}
			return true;
		case DIALOG_MINIMAP:
			if(gui_frame_t *open = win_get_magic(magic)) {
				top_win(open);
				return true;
			}
			if(karte_t::world) {
				create_win(pos.x, pos.y, new map_frame_t(), wt_info, magic);
				return true;
			}
			break;
		case DIALOG_LIST_CONVOI:
		case DIALOG_LIST_HALT:
			if(gui_frame_t *open = win_get_magic(magic)) {
				top_win(open);
				return true;
			}
			if(karte_t::world && player) {
				// The casts give both branches of the conditional the same pointer type, which it
				// needs because the two frame classes are different types.
				gui_frame_t *list = dialog_nr == DIALOG_LIST_CONVOI ? (gui_frame_t *)new convoi_frame_t(player)
				                                                    : (gui_frame_t *)new halt_list_frame_t(player);
				create_win(pos.x, pos.y, list, wt_info, magic);
				return true;
			}
			break;
		case DIALOG_FINANCES:
			if(player) {
				// The finance window is registered under a number made from the company, not under
				// `magic`, and `pos` is ignored. A request from here and a direct call of
				// open_finance_window thus end at the same window.
				open_finance_window(player);
				return true;
			}
			break;
		case DIALOG_PLAYERS:
		case DIALOG_PLAYERCOLOR:
			if(gui_frame_t *open = win_get_magic(magic)) {
				top_win(open);
				return true;
			}
			// The list of players can be shown without a company, but the colour window is built
			// for one and needs `player`.
			if(karte_t::world && (player || dialog_nr == DIALOG_PLAYERS)) {
				gui_frame_t *win = dialog_nr == DIALOG_PLAYERS ? (gui_frame_t *)new ki_kontroll_t() : (gui_frame_t *)new farbengui_t(player);
				create_win(pos.x, pos.y, win, wt_info, magic);
				return true;
			}
			break;
		case DIALOG_EDIT_FACTORY:
		case DIALOG_EDIT_ATTRACTION:
		case DIALOG_EDIT_HOUSE:
		case DIALOG_EDIT_TREE:
			// the map editor's pickers
			if(gui_frame_t *open = win_get_magic(magic)) {
				top_win(open);
				return true;
			}
			if(karte_t::world && player) {
				gui_frame_t *picker = nullptr;
				switch(dialog_nr) {
					case DIALOG_EDIT_FACTORY: picker = new factory_edit_frame_t(player); break;
					case DIALOG_EDIT_ATTRACTION: picker = new curiosity_edit_frame_t(player); break;
					case DIALOG_EDIT_HOUSE: picker = new citybuilding_edit_frame_t(player); break;
					// The default stands for DIALOG_EDIT_TREE, the one label left from the outer
					// cases. Another editor dialog added to those labels needs its own case here
					// too, or it would open the tree picker.
					default: picker = new baum_edit_frame_t(player); break;
				}
				create_win(pos.x, pos.y, picker, wt_info, magic);
				return true;
			}
			break;
		case DIALOG_OPTIONS:
		case DIALOG_SOUND:
		case DIALOG_JUMP:
		case DIALOG_LANGUAGE:
		case DIALOG_DISPLAYOPTIONS:
		case DIALOG_THEMES:
			if(gui_frame_t *open = win_get_magic(magic)) {
				top_win(open);
				return true;
			}
			if(gui_frame_t *options_window = create_options_window(dialog_nr)) {
				create_win(pos.x, pos.y, options_window, wt_info, magic);
				return true;
			}
			break;
		case DIALOG_LIST_TOWN:
		case DIALOG_LIST_FACTORY:
		case DIALOG_LIST_CURIOSITY:
		case DIALOG_LIST_GOODS:
		case DIALOG_LIST_LABEL:
			if(gui_frame_t *open = win_get_magic(magic)) {
				top_win(open);
				return true;
			}
			if(karte_t::world) {
				gui_frame_t *list = nullptr;
				switch(dialog_nr) {
					case DIALOG_LIST_TOWN: list = new citylist_frame_t(); break;
					case DIALOG_LIST_FACTORY: list = new factorylist_frame_t(); break;
					case DIALOG_LIST_CURIOSITY: list = new curiositylist_frame_t(); break;
					case DIALOG_LIST_GOODS: list = new goods_frame_t(); break;
					// As with the pickers above, the default is the remaining label,
					// DIALOG_LIST_LABEL; a new list needs a case in both switches.
					default: list = new labellist_frame_t(); break;
				}
				create_win(pos.x, pos.y, list, wt_info, magic);
				return true;
			}
			break;
		case DIALOG_GAMEINFO:
			if(gui_frame_t *open = win_get_magic(magic)) {
				top_win(open);
			}
			else {
				create_win(pos.x, pos.y, new server_frame_t(), wt_info, magic);
			}
			return true;
		default:
			break;
	}
	// Control arrives here for an unknown dialog number and also when the world or company a
	// window needs is absent: DIALOG_FINANCES without a player logs money_frame_t, for instance.
	// The table is indexed by the dialog number, so its entries must keep the order of the dialog
	// constants. The comparison keeps larger numbers out of the table and prints "?" for them.
	dbg->warning("window_services_gui_t::open_dialog_window()", "the window %s of dialog tool %d is not there yet",
		dialog_nr < DIALOG_TOOL_COUNT ? dialog_window_class[dialog_nr] : "?", (int)dialog_nr);
	return false;
}


void window_services_gui_t::open_scenario_info(const char *tab)
{
	scenario_info_t::open(tab);
}


const char *window_services_gui_t::get_scenario_info_tab() const
{
	// A dynamic_cast of a null pointer gives null, so the one test below covers both a closed
	// window and a window of another class.
	const scenario_info_t *win = dynamic_cast<const scenario_info_t *>(win_get_magic(wmagic_scenario_info));
	if(win == nullptr) {
		return nullptr;
	}
	// The window knows its tab only as an index, so each name is turned into its index and
	// compared until one matches.
	for(const char *name : { "info", "goal", "rules", "result", "about" }) {
		if(scenario_info_t::get_tab_index(name) == win->get_active_tab()) {
			return name;
		}
	}
	// The window is open, but on a tab that none of the five names stands for. A non-null answer
	// keeps this apart from the null of a closed window.
	return "other";
}


bool window_services_gui_t::is_window_open(ptrdiff_t magic) const
{
	return win_get_magic(magic) != nullptr;
}


void window_services_gui_t::close_window(ptrdiff_t magic)
{
	destroy_win(magic);
}


bool window_services_gui_t::top_window_area(scr_coord &pos, scr_size &size) const
{
	// With no window open the method returns false and leaves `pos` and `size` as the caller had
	// them, so they may be read only after true.
	const gui_frame_t *top = win_get_top();
	if(!top) {
		return false;
	}
	pos = win_get_pos(top);
	size = top->get_windowsize();
	return true;
}


void window_services_gui_t::show_warning_beside(ptrdiff_t magic, const char *text)
{
	const gui_frame_t *beside = win_get_magic(magic);
	// The warning is shifted by 20 pixels both ways from the corner of the other window: one at
	// (100, 50) puts it at (120, 70). Without that window create_win receives (-1, -1) in place of
	// a real position.
	const scr_coord at = beside ? win_get_pos(beside) + scr_coord(20, 20) : scr_coord(-1, -1);
	create_win(at.x, at.y, new news_img(translator::translate(text)), wt_no_overlap, wmagic_none);
}


void window_services_gui_t::invalidate_world_views()
{
	world_view_t::invalidate_all();
}


void window_services_gui_t::close_object_windows(obj_t *obj)
{
	// The obj_t pointer becomes the same untyped address under which open_info_window registered
	// its window, so the two match.
	close_windows_of(obj);
}


void window_services_gui_t::close_windows_of(const void *magic)
{
	destroy_win_showing(magic);
}


void window_services_gui_t::destroy_all_windows()
{
	destroy_all_win(true);
}


void window_services_gui_t::show_info_window(const char *text, bool timed)
{
	// Half of 256 is taken off the middle of the screen for the left edge: on a display 1024 wide
	// the window starts at x = 512 - 128 = 384, with y fixed at 40. The text is translated here,
	// whereas show_news_window, show_bankruptcy and show_tool_error pass theirs on unchanged.
	create_win(display_get_width() / 2 - 128, 40, new news_img(translator::translate(text)),
		timed ? wt_timed : wt_info, wmagic_none);
}


void window_services_gui_t::show_help_text(const char *text, uint32 magic)
{
	help_frame_t *frame = new help_frame_t();
	frame->set_text(text, true);
	// No lookup under `magic` comes first, so each call builds a new frame; show_script_error is
	// the one that refills a frame already open.
	create_win(frame, wt_info, (ptrdiff_t)magic);
}


// The position is left unnamed because it is not used. `display_color` matters only together with
// an image; with NO_IMAGE it is dropped.
void window_services_gui_t::show_news_window(const char *text, koord, image_id image, uint32 display_color,
	bool timed)
{
	// The news window may not take the keyboard focus from the text the user
	// is typing into.
	news_img *news = image != NO_IMAGE ? new news_img(text, image, display_color) : new news_img(text);
	create_win(news, timed ? wt_timed : wt_info, wmagic_none);
}


void window_services_gui_t::show_bankruptcy(const char *text)
{
	// The order matters: the message is created after all other windows are destroyed, since
	// otherwise it would be destroyed along with them.
	destroy_all_win(true);
	create_win(display_get_width() / 2 - 128, 40, new news_img(text), wt_info, wmagic_none);
}


void window_services_gui_t::show_tool_error(const char *text)
{
	create_win(new news_img(text), wt_timed, wmagic_none);
}


namespace {

// Brings the window open under the magic to the front, or opens the one
// `make` builds as an information window.
template<class F> void open_info_once(const void *magic, F make)
{
	// `make` is called only when nothing is open under the magic, so a repeated request builds no
	// second window. The address or number passed as `magic` is the identity of the window: the
	// update and close methods must use the same value to find it.
	if(gui_frame_t *open = win_get_magic((ptrdiff_t)magic)) {
		top_win(open);
		return;
	}
	create_win(make(), wt_info, (ptrdiff_t)magic);
}

} // namespace


void window_services_gui_t::open_info_window(obj_t *obj)
{
	const obj_t::typ t = obj->get_typ();
	// Trees, ground objects and moving objects open a window only when env_t::tree_info is set;
	// other objects are not affected by it.
	if(!env_t::tree_info && (t == obj_t::baum || t == obj_t::groundobj || t == obj_t::movingobj)) {
		return;
	}
	open_info_once(obj, [obj]() { return new obj_infowin_t(obj); });
}


void window_services_gui_t::open_ground_window(grund_t *gr)
{
	// Ground without any way stays silent unless env_t::ground_info is set, while ground that
	// carries a way always gets its window.
	if(env_t::ground_info || gr->hat_wege()) {
		open_info_once(gr, [gr]() { return new grund_info_t(gr); });
	}
}


void window_services_gui_t::open_label_window(label_t *label)
{
	open_info_once(label, [label]() { return new label_info_t(label); });
}


// --- the windows of a stop ---

void window_services_gui_t::open_stop_window(const halthandle_t &halt)
{
	if(halt.is_bound()) {
		// Stops are keyed by number, not by address: the stop with id 7 has its info window under
		// wmagic_stop_info + 7 and its detail window under wmagic_stop_detail + 7. The lambda
		// copies the handle, so the window is built from a handle and not from a raw pointer to
		// the stop.
		open_info_once((const void *)((ptrdiff_t)wmagic_stop_info + halt.get_id()),
			[halt]() { return new halt_info_t(halt); });
	}
}


void window_services_gui_t::update_stop_windows(const halthandle_t &halt)
{
	if(!halt.is_bound()) {
		return;
	}
	// The info and the detail window can be open at the same time, so both are looked up; one that
	// is closed gives null and is skipped.
	if(auto *info = dynamic_cast<halt_info_t *>(win_get_magic((ptrdiff_t)wmagic_stop_info + halt.get_id()))) {
		info->update_title();
	}
	if(auto *detail = dynamic_cast<halt_detail_t *>(win_get_magic((ptrdiff_t)wmagic_stop_detail + halt.get_id()))) {
		detail->update_title();
	}
}


void window_services_gui_t::close_stop_windows(const halthandle_t &halt)
{
	if(halt.is_bound()) {
		// Closing goes by the stop object itself, not by the two numbers used for opening. The
		// handle must still be bound, so this has to be called before the stop is detached from
		// it.
		destroy_win_showing(halt.get_rep());
	}
}

// ---


void window_services_gui_t::open_factory_window(fabrik_t *fab)
{
	// Each step yields null when the one before it did, so a missing world, square, ground or
	// building all end in the single test below.
	const planquadrat_t *square = karte_t::world ? karte_t::world->access(fab->get_pos().get_2d()) : nullptr;
	const grund_t *gr = square ? square->get_kartenboden() : nullptr;
	const gebaeude_t *building = gr ? static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude)) : nullptr;
	if(building == nullptr) {
		// a factory without its building on the map has nothing to show
		return;
	}
	open_info_once(fab, [fab, building]() { return new fabrik_info_t(fab, building); });
}


void window_services_gui_t::open_city_window(stadt_t *city)
{
	// The address of the city is the key; update_city_window finds the window by the same address.
	open_info_once(city, [city]() { return new city_info_t(city); });
}


void window_services_gui_t::update_factory_window(fabrik_t *fab)
{
	// The cast does two jobs: it gives null when no window is open, and it skips a window of
	// another class registered under this address.
	if(fabrik_info_t *win = dynamic_cast<fabrik_info_t *>(win_get_magic((ptrdiff_t)fab))) {
		win->update_info();
	}
}


void window_services_gui_t::update_city_window(stadt_t *city)
{
	if(city_info_t *win = dynamic_cast<city_info_t *>(win_get_magic((ptrdiff_t)city))) {
		win->update_data();
	}
}


void window_services_gui_t::open_sign_window(roadsign_t *sign, sign_window_t kind, koord3d junction)
{
	// The branches return different classes, so the lambda has to name gui_frame_t * as its result
	// type. `junction` is used only for the one-way sign, which also serves as the default for any
	// other kind.
	open_info_once(sign, [=]() -> gui_frame_t * {
		switch(kind) {
			case SIGN_TRAFFIC_LIGHT: return new trafficlight_info_t(sign);
			case SIGN_PRIVATE_WAY: return new privatesign_info_t(sign);
			default: return new onewaysign_info_t(sign, junction);
		}
	});
}


void window_services_gui_t::update_sign_window(roadsign_t *sign)
{
	// The three kinds of sign window share one key, the address of the sign, so one lookup is
	// enough and the casts find out which kind it is.
	gui_frame_t *open = win_get_magic((ptrdiff_t)sign);
	if(auto *w = dynamic_cast<trafficlight_info_t *>(open)) {
		w->update_data();
	}
	else if(auto *p = dynamic_cast<privatesign_info_t *>(open)) {
		p->update_data();
	}
	else if(auto *o = dynamic_cast<onewaysign_info_t *>(open)) {
		o->update_data();
	}
}


void window_services_gui_t::open_depot_window(depot_t *depot)
{
	if(gui_frame_t *open = win_get_magic((ptrdiff_t)depot)) {
		top_win(open);
		return;
	}
	// The depot's address is the key that update_depot_window and activate_depot_convoy use to
	// reach this frame.
	create_win(new depot_frame_t(depot), wt_info, (ptrdiff_t)depot);
}


void window_services_gui_t::update_depot_window(depot_t *depot)
{
	if(depot_frame_t *frame = dynamic_cast<depot_frame_t *>(win_get_magic((ptrdiff_t)depot))) {
		frame->build_vehicle_lists();
	}
}


void window_services_gui_t::show_script_error(ptrdiff_t magic, const char *text, const char *title)
{
	// A help frame already open under the magic is refilled with the new text and title, so
	// repeated errors of one source do not pile up windows. It is not brought to the front in that
	// case. A new frame gets its text and title before create_win shows it.
	help_frame_t *frame = dynamic_cast<help_frame_t *>(win_get_magic(magic));
	if(frame == nullptr) {
		frame = new help_frame_t();
		frame->set_text(text, true);
		frame->set_name(title);
		create_win(frame, wt_info, magic);
		return;
	}
	frame->set_text(text, true);
	frame->set_name(title);
}


void window_services_gui_t::show_static_tooltip(const char *text)
{
	win_set_static_tooltip(text);
}


uint32 window_services_gui_t::count_windows() const
{
	return (uint32)win_get_open_count();
}


void window_services_gui_t::rotate_windows(sint16 new_ysize)
{
	win_rotate90(new_ysize);
}


bool window_services_gui_t::rdwr_windows(loadsave_t *file)
{
	// Damage in the window section costs the windows only, and
	// rdwr_all_win reports it itself.
	rdwr_all_win(file);
	return true;
}


void window_services_gui_t::flush_windows(double cash)
{
	win_display_flush(cash);
}


void window_services_gui_t::update_minimap_pixel(koord k)
{
	reliefkarte_t::get_karte()->calc_map_pixel(k);
}


void window_services_gui_t::minimap_new_map()
{
	reliefkarte_t::get_karte()->init();
}


void window_services_gui_t::minimap_rotated(bool size_changed)
{
	reliefkarte_t *karte = reliefkarte_t::get_karte();
	// A turn that keeps the map's size, as with a square map, needs no new initialisation. The
	// mode is set again only while the minimap is visible.
	if(size_changed) {
		karte->init();
	}
	if(reliefkarte_t::is_visible) {
		karte->set_mode(reliefkarte_t::mode);
	}
}


namespace {
// whether a minimap was shown when the map began to grow
bool shown_before_enlarging = false;
}


// This is called twice around an enlargement: with false before the map grows and with true
// afterwards. The visibility is kept in shown_before_enlarging in between, so the calls must come
// in pairs. Two calls with false in a row would store the hidden state of the first as the one to
// restore.
void window_services_gui_t::minimap_enlarging(bool done)
{
	reliefkarte_t *karte = reliefkarte_t::get_karte();
	if(!done) {
		// The state has to be saved before the next line clears it. While the flag is false,
		// minimap_rotated and minimap_recalc skip their drawing steps.
		shown_before_enlarging = reliefkarte_t::is_visible;
		reliefkarte_t::is_visible = false;
		return;
	}
	reliefkarte_t::is_visible = shown_before_enlarging;
	karte->init();
	// a closed minimap stays closed: a recomputed buffer would make the
	// world paint squares nobody sees
	if(shown_before_enlarging) {
		karte->calc_map();
	}
	karte->set_mode(reliefkarte_t::mode);
}


void window_services_gui_t::minimap_recalc()
{
	reliefkarte_t *karte = reliefkarte_t::get_karte();
	// The size is recomputed even for a hidden minimap, so that it is right when the map is shown
	// again; the costlier drawing is left to a visible one.
	karte->calc_map_size();
	if(reliefkarte_t::is_visible) {
		karte->calc_map();
	}
}


void window_services_gui_t::minimap_new_month()
{
	reliefkarte_t::get_karte()->new_month();
}


void window_services_gui_t::minimap_city_removed(const stadt_t *city)
{
	reliefkarte_t *karte = reliefkarte_t::get_karte();
	// Testing `city` first keeps a null argument from matching a minimap that has no city
	// selected. Only the pointers are compared here, and another selected city is left alone.
	if(city && karte->get_city() == city) {
		karte->set_city(nullptr);
	}
}


bool window_services_gui_t::theme_text_color(theme_text_t which, system_color_t &colour) const
{
	switch(which) {
		case THEME_HIGHLIGHT: colour = gui_theme_t::gui_color_text_highlight; return true;
		case THEME_MINUS: colour = gui_theme_t::gui_color_text_minus; return true;
		case THEME_UNUSED: colour = gui_theme_t::gui_color_text_unused; return true;
		// The normal text colour is also the fallback for a value outside the listed ones, so
		// `colour` is set on every path and the result is always true.
		case THEME_TEXT: break;
	}
	colour = gui_theme_t::gui_color_text;
	return true;
}


void window_services_gui_t::open_convoi_window(convoi_t *cnv)
{
	// The null test must stay first because the other two call methods of the convoy. A convoy
	// with an unbound handle has no usable id for the magic below.
	if(cnv == nullptr || !cnv->self_handle().is_bound() || cnv->front() == nullptr) {
		return;
	}
	const ptrdiff_t magic = (ptrdiff_t)wmagic_convoy_info + cnv->self_handle().get_id();
	if(gui_frame_t *open = win_get_magic(magic)) {
		top_win(open);
		return;
	}
	create_win(new convoi_info_t(cnv->self_handle()), wt_info, magic);
}


void window_services_gui_t::update_convoi_windows(convoi_t *cnv)
{
	// There is no null test here, unlike in open_convoi_window, so the caller must pass a convoy.
	// Its id is added to two bases, one for the info and one for the detail window, and either may
	// be closed.
	const uint16 id = cnv->self_handle().get_id();
	if(convoi_info_t *info = dynamic_cast<convoi_info_t *>(win_get_magic((ptrdiff_t)wmagic_convoy_info + id))) {
		info->reset_cnv_name();
	}
	if(convoi_detail_t *detail = dynamic_cast<convoi_detail_t *>(win_get_magic((ptrdiff_t)wmagic_convoy_detail + id))) {
		detail->reset_cnv_name();
	}
}


void window_services_gui_t::end_convoi_depot_search(convoi_t *cnv)
{
	const ptrdiff_t magic = (ptrdiff_t)wmagic_convoy_info + cnv->self_handle().get_id();
	if(convoi_info_t *info = dynamic_cast<convoi_info_t *>(win_get_magic(magic))) {
		info->end_depot_search();
	}
}


// --- the option windows of the build tools ---

void window_services_gui_t::open_road_options(player_t *player, tool_build_way_t *tool, bool with_cityroad_flag)
{
	// Tool options are keyed by the address of the tool, so each tool object has at most one
	// option window opened through this route, and close_tool_options can remove it knowing
	// nothing but the tool.
	open_info_once(tool, [=]() { return new overtaking_mode_frame_t(player, tool, with_cityroad_flag); });
}


void window_services_gui_t::open_height_options(player_t *player, tool_build_way_t *tool)
{
	// The key is the same as in open_road_options: if the road options of this very tool are open,
	// they are brought to the front and no height window is built.
	open_info_once(tool, [=]() { return new height_offset_frame_t(player, tool); });
}


void window_services_gui_t::open_bridge_road_options(player_t *player, tool_build_bridge_t *tool)
{
	open_info_once(tool, [=]() { return new overtaking_mode_frame_t(player, tool); });
}


void window_services_gui_t::open_tunnel_road_options(player_t *player, tool_build_tunnel_t *tool)
{
	open_info_once(tool, [=]() { return new overtaking_mode_frame_t(player, tool); });
}


void window_services_gui_t::open_signal_spacing(player_t *player, tool_build_roadsign_t *tool)
{
	open_info_once(tool, [=]() { return new signal_spacing_frame_t(player, tool); });
}


void window_services_gui_t::open_wayobj_spacing(player_t *player, tool_build_wayobj_t *tool)
{
	open_info_once(tool, [=]() { return new wayobj_spacing_frame_t(player, tool); });
}


void window_services_gui_t::open_station_building_select(const building_desc_t *desc)
{
	// the chooser of another building may be open
	destroy_win((ptrdiff_t)wmagic_station_building_select);
	// The chooser has one fixed magic for all buildings. An open one is therefore closed and built
	// anew, not topped, since it may belong to a different `desc`.
	create_win(new station_building_select_t(desc), wt_info, (ptrdiff_t)wmagic_station_building_select);
}


void window_services_gui_t::close_tool_options(const tool_build_way_t *tool)
{
	destroy_win((ptrdiff_t)tool);
}


// --- the schedule editor ------------------------------------------------------

void window_services_gui_t::open_schedule_window(convoi_t *cnv)
{
	if(cnv == nullptr || !cnv->self_handle().is_bound() || cnv->get_schedule() == nullptr) {
		return;
	}
	// One editor per convoy: it is registered under the convoy's schedule.
	schedule_t *s = cnv->get_schedule();
	if(gui_frame_t *open = win_get_magic((ptrdiff_t)s)) {
		top_win(open);
		return;
	}
	// The key is the schedule object, not the convoy, so close_schedule_window finds the editor
	// only when given this same pointer.
	create_win(new schedule_gui_t(s, cnv->get_owner(), cnv->self_handle()), wt_info, (ptrdiff_t)s);
}


void window_services_gui_t::close_schedule_window(const schedule_t *schedule)
{
	if(schedule) {
		destroy_win((ptrdiff_t)schedule);
	}
}


bool window_services_gui_t::line_created_for_schedule_editor(uint32 serial, const linehandle_t &line)
{
	// Only a schedule editor answers to such a number.
	schedule_gui_t *editor = schedule_gui_t::find_by_serial(serial);
	// False tells the caller that no editor is waiting under this number, and the line is then not
	// handed to anyone here.
	if(editor == nullptr) {
		return false;
	}
	editor->line_created(line);
	return true;
}


void window_services_gui_t::open_line_schedule_window(player_t *player, const linehandle_t &line)
{
	if(!line.is_bound() || player == nullptr) {
		return;
	}
	// The editor of a single line is keyed by the line object, while the list in open_line_window
	// is keyed by company, so both can be open together.
	if(gui_frame_t *open = win_get_magic((ptrdiff_t)line.get_rep())) {
		top_win(open);
		return;
	}
	create_win(new line_management_gui_t(line, player), wt_info, (ptrdiff_t)line.get_rep());
}


void window_services_gui_t::open_line_window(player_t *owner, const linehandle_t &line)
{
	if(owner == nullptr) {
		return;
	}
	// Each company has its own list, with its number added to the base. open_dialog_window builds
	// the same class under the magic it is given, so it shares this window only if its caller
	// passes the same sum.
	const ptrdiff_t magic = (ptrdiff_t)wmagic_line_management + owner->get_player_nr();
	schedule_list_gui_t *frame = dynamic_cast<schedule_list_gui_t *>(win_get_magic(magic));
	if(frame) {
		top_win(frame);
	}
	else {
		frame = new schedule_list_gui_t(owner);
		create_win(frame, wt_info, magic);
	}
	// This runs for a list just created as well as for one brought to the front, so the requested
	// line is selected either way.
	frame->show_lineinfo(line);
}


void window_services_gui_t::activate_depot_convoy(depot_t *depot, const convoihandle_t &cnv)
{
	if(depot_frame_t *frame = dynamic_cast<depot_frame_t *>(win_get_magic((ptrdiff_t)depot))) {
		frame->activate_convoi(cnv);
	}
}


namespace {

// Tops the company's window open under base + its number, else opens a new one.
template<class WINDOW> void open_company_window(player_t *player, win_magic_t base)
{
	if(player == nullptr) {
		return;
	}
	// Company 0 uses the base itself and company 3 uses base + 3, so windows of different
	// companies can be open side by side. The bases must lie further apart than the highest
	// company number, or two kinds of window would share a magic. The null test above has to come
	// before this line, which reads the number from the player.
	const ptrdiff_t magic = (ptrdiff_t)base + player->get_player_nr();
	if(gui_frame_t *open = win_get_magic(magic)) {
		top_win(open);
		return;
	}
	create_win(new WINDOW(player), wt_info, magic);
}

}


void window_services_gui_t::open_finance_window(player_t *player)
{
	open_company_window<money_frame_t>(player, wmagic_finances);
}


void window_services_gui_t::open_password_window(player_t *player)
{
	open_company_window<password_frame_t>(player, wmagic_password);
}


void window_services_gui_t::update_company_list()
{
	// only the company list itself is asked, whatever else might be open
	// under its number
	if(ki_kontroll_t *list = dynamic_cast<ki_kontroll_t *>(win_get_magic((ptrdiff_t)wmagic_player_list))) {
		list->update_data();
	}
}

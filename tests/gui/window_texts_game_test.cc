// Every window a player can open, in English and in German, on a furnished
// map: the menu bar's and the palettes' windows, the windows the query tool
// opens for what stands on the map, the lists and their filters. Each is
// drawn with every tab of it shown, while the translator records the keys
// it was asked for and did not have; the test names them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <typeinfo>
#include <string>
#include <vector>

#include "bauer/hausbauer.h"
#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/schedule.h"
#include "dataobj/translator.h"
#include "dataobj/translator_missing.h"
#include "descriptor/roadsign_desc.h"
#include "display/kelgraph_text.h"
#include "gui/components/gui_button.h"
#include "gui/components/gui_combobox.h"
#include "gui/components/gui_label.h"
#include "gui/components/gui_tab_panel.h"
#include "gui/components/gui_textarea.h"
#include "gui/gui_theme.h"
#include "gui/convoi_frame.h"
#include "gui/convoi_info.h"
#include "gui/halt_info.h"
#include "gui/halt_list_frame.h"
#include "gui/kelwin.h"
#include "gui/obj_info.h"
#include "kelcity.h"
#include "kelconvoi.h"
#include "keldepot.h"
#include "kelfab.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelmenu.h"
#include "keltool.h"
#include "kelworld.h"
#include "obj/baum.h"
#include "obj/label.h"
#include "obj/roadsign.h"
#include "obj/signal.h"
#include "player/kelplay.h"
#include "support/game_harness.h"
#include "support/grass_band.h"
#include "support/window_walk.h"

namespace {

class WindowTextsGame : public game_harness_t
{
protected:
	static constexpr int LENGTH = 12;

	grund_t *ground(koord k) const { return world()->lookup(surface(k)); }

	// A way of `way` from `west` for LENGTH squares east with a depot of
	// `depot` on the first square; null when the depot is not built.
	depot_t *way_with_depot(koord west, waytype_t wt, const char *way, const char *depot)
	{
		player_t *company = world()->get_player(0);
		for(int x = 0; x < LENGTH; x++) {
			weg_t *w = weg_t::alloc(wt);
			w->set_desc(way_builder_t::get_desc(way));
			ground(west + koord((sint16)x, 0))
				->neuen_weg_bauen(w, (ribi_t::ribi)((x > 0 ? ribi_t::west : 0) | (x + 1 < LENGTH ? ribi_t::east : 0)), company);
		}
		return dynamic_cast<depot_t *>(hausbauer_t::build_station_extension_depot(company, ground(west)->get_pos(), 1,
			hausbauer_t::get_desc(depot), nullptr));
	}

	// What the map holds for the windows to show.
	struct furniture_t
	{
		depot_t *road_depot = nullptr;
		depot_t *rail_depot = nullptr;
		halthandle_t stop;
		convoihandle_t bus;
		convoihandle_t train;
		obj_t *signal = nullptr;
		obj_t *sign = nullptr;
		obj_t *tree = nullptr;
		obj_t *label = nullptr;
		koord plain_road;
	};

	static bool missing(const char *what)
	{
		ADD_FAILURE() << what;
		return false;
	}

	// A bus line between two stops, a train at a signal, a road sign, a tree
	// and a label, beside the towns and factories of the map.
	bool furnish(furniture_t &f)
	{
		player_t *company = world()->get_player(0);
		const koord road_west = find_grass_band(world(), LENGTH, 1);
		if(road_west == koord::invalid) {
			return missing("no grass band for the road");
		}
		f.road_depot = way_with_depot(road_west, road_wt, "country_road", "RoadDepot");
		const koord rail_west = find_grass_band(world(), LENGTH, 1);
		if(rail_west == koord::invalid || f.road_depot == nullptr) {
			return missing("no road depot or no grass band for the track");
		}
		f.rail_depot = way_with_depot(rail_west, track_wt, "track", "RailDepot");
		if(f.rail_depot == nullptr) {
			return missing("no rail depot");
		}

		schedule_t *plan = new truck_schedule_t();
		for(sint16 x : { (sint16)4, (sint16)(LENGTH - 1) }) {
			const koord k = road_west + koord(x, 0);
			halthandle_t h = haltestelle_t::create(k, company);
			if(hausbauer_t::build_station_extension_depot(company, ground(k)->get_pos(), 0,
				hausbauer_t::get_desc("BusStop"), &h) == nullptr) {
				delete plan;
				return missing("no bus stop");
			}
			plan->append(ground(k));
			f.stop = h;
		}
		plan->finish_editing();
		const linehandle_t line = company->get_line_list().create_line(kelline_t::truckline, company, plan);
		delete plan;
		f.road_depot->call_depot_tool('a', convoihandle_t(), "Bus");
		if(f.road_depot->convoi_count() != 1) {
			return missing("no bus");
		}
		f.bus = f.road_depot->get_convoi(0);
		f.bus->set_line(line);
		f.road_depot->call_depot_tool('b', f.bus, nullptr);

		f.rail_depot->call_depot_tool('a', convoihandle_t(), "Steam locomotive");
		if(f.rail_depot->convoi_count() != 1) {
			return missing("no locomotive");
		}
		f.train = f.rail_depot->get_convoi(0);

		const roadsign_desc_t *block = roadsign_t::desc_table.get("Block signal");
		if(block == nullptr) {
			return missing("no block signal");
		}
		grund_t *signal_ground = ground(rail_west + koord(6, 0));
		signal_t *sig = new signal_t(company, signal_ground->get_pos(), ribi_t::east, block);
		signal_ground->obj_add(sig);
		sig->finish_rd();
		f.signal = sig;

		f.plain_road = road_west + koord(2, 0);
		grund_t *sign_ground = ground(road_west + koord(7, 0));
		const roadsign_desc_t *light = roadsign_t::desc_table.get("Traffic light");
		if(light != nullptr) {
			roadsign_t *rs = new roadsign_t(company, sign_ground->get_pos(), ribi_t::east, light);
			sign_ground->obj_add(rs);
			rs->finish_rd();
			f.sign = rs;
		}

		grund_t *wood = ground(road_west + koord(3, 1));
		if(!baum_t::tree_list.empty()) {
			baum_t *tree = new baum_t(wood->get_pos(), baum_t::tree_list[0]);
			wood->obj_add(tree);
			f.tree = tree;
		}
		grund_t *mark = ground(road_west + koord(5, 1));
		label_t *label = new label_t(mark->get_pos(), company, "Junction");
		mark->obj_add(label);
		f.label = label;
		return true;
	}

	// The game on a map with towns and a factory chain, paused, furnished;
	// trees answer the query too.
	bool start_furnished(furniture_t &f)
	{
		options_t o;
		o.cities = 2;
		o.factories = 3;
		o.map_size = 96;
		if(!start(o)) {
			return false;
		}
		world()->set_pause(true);
		destroy_all_win(false);
		env_t::tree_info = true;
		const bool furnished = furnish(f);
		step_frames(2);
		return furnished;
	}

	// Called for every open window once it is drawn, and again for each of
	// its tabs.
	std::function<void(gui_frame_t &)> inspect;
	int pictures = 0;

	// Draws the windows that are open, each of its tabs once, and closes
	// them.
	void draw_and_close()
	{
		step_frames(1);
		std::vector<gui_frame_t *> open;
		for(int i = 0; i < win_get_open_count(); i++) {
			if(!win_get_record(i)->sticky) {
				open.push_back(win_get_record(i)->gui);
			}
		}
		for(gui_frame_t *win : open) {
			if(inspect) {
				inspect(*win);
			}
			// for a person to look at the windows: KEL_WINDOW_PICTURES=1
			// keeps a screenshot of each
			if(getenv("KEL_WINDOW_PICTURES")) {
				top_win(win);
				step_frames(1);
				screenshot(("window_" + std::to_string(pictures++) + "_" + translator::get_lang()->iso.c_str() + ".bmp").c_str());
			}
			for(gui_tab_panel_t *tabs : tab_panels_of(*win)) {
				const sint32 shown = tabs->get_active_tab_index();
				for(uint32 t = 0; t < tabs->get_count(); t++) {
					tabs->set_active_tab_index((sint32)t);
					win->draw(win_get_pos(win), win->get_windowsize());
					if(inspect) {
						inspect(*win);
					}
				}
				tabs->set_active_tab_index(shown);
			}
		}
		step_frames(1);
		destroy_all_win(false);
		step_frames(1);
	}

	// Presses a button of an open window with the mouse.
	void press(gui_frame_t *win, const gui_component_t &button)
	{
		top_win(win);
		step_frames(1);
		click_at(component_pos(win, button));
		step_frames(2);
	}

	// Opens every window in the current language; the missing keys.
	std::vector<std::string> open_everything(const furniture_t &f)
	{
		player_t *company = world()->get_player(0);
		missing_texts_t::clear();
		missing_texts_t::set_recording(true);

		// the menu bar's and the palettes' windows
		for(uint16 d = 0; d < DIALOG_TOOL_COUNT; d++) {
			tool_t *tool = tool_t::dialog_tool[d];
			if(tool == nullptr || d == DIALOG_SCENARIO || d == DIALOG_SCENARIO_INFO) {
				continue;
			}
			SCOPED_TRACE(d);
			tool->init(company);
			draw_and_close();
		}
		// the palettes with the tooltips of their tools
		for(toolbar_t *bar : tool_t::toolbar_tool) {
			for(tool_t *tool : bar->get_tools()) {
				tool->get_tooltip(company);
			}
			// the palettes the menu bar shows (the last used tools have no
			// entry until a tool was used)
			if(bar != tool_t::toolbar_tool[0] && tool_icon_pos(tool_t::toolbar_tool[0], bar).x >= 0) {
				open_palette(bar);
			}
		}
		draw_and_close();

		// what the query tool opens
		std::vector<std::function<void()>> opens = {
			[&] { f.road_depot->show_info(); },
			[&] { f.rail_depot->show_info(); },
			[&] { f.signal->show_info(); },
			[&] { f.label->show_info(); },
			[&] { const_cast<halthandle_t &>(f.stop)->open_info_window(); },
			[&] { const_cast<convoihandle_t &>(f.train)->open_info_window(); },
			[&] { create_win(new grund_info_t(ground(f.plain_road)), wt_info, (ptrdiff_t)ground(f.plain_road)); },
		};
		if(f.sign) {
			opens.push_back([&] { f.sign->show_info(); });
		}
		if(f.tree) {
			opens.push_back([&] { f.tree->show_info(); });
		}
		if(!world()->get_cities().empty()) {
			opens.push_back([&] { world()->get_cities()[0]->open_info_window(); });
		}
		if(!world()->get_fab_list().empty()) {
			opens.push_back([&] { world()->get_fab_list().front()->open_info_window(); });
		}
		for(auto &open : opens) {
			open();
			draw_and_close();
		}

		// the bus's window and what its buttons open
		const_cast<convoihandle_t &>(f.bus)->open_info_window();
		step_frames(2);
		if(auto *info = dynamic_cast<convoi_info_t *>(window((ptrdiff_t)f.bus.get_rep()))) {
			press(info, info->get_button_details());
			press(info, info->get_button_schedule());
		}
		draw_and_close();
		const_cast<halthandle_t &>(f.stop)->open_info_window();
		step_frames(2);
		if(auto *info = dynamic_cast<halt_info_t *>(window((ptrdiff_t)f.stop.get_rep()))) {
			press(info, info->get_details_button());
		}
		draw_and_close();

		// the lists' filter windows
		tool_t::dialog_tool[DIALOG_LIST_CONVOI]->init(company);
		step_frames(2);
		if(auto *list = dynamic_cast<convoi_frame_t *>(window((ptrdiff_t)wmagic_convoy_list + company->get_player_nr()))) {
			press(list, list->get_filter_settings_button());
		}
		draw_and_close();
		tool_t::dialog_tool[DIALOG_LIST_HALT]->init(company);
		step_frames(2);
		if(auto *list = dynamic_cast<halt_list_frame_t *>(window((ptrdiff_t)wmagic_stop_list))) {
			press(list, list->get_filter_settings_button());
		}
		draw_and_close();

		missing_texts_t::set_recording(false);
		return missing_texts_t::get_keys(true);
	}
};


// What a component of the layout check shows: its kind and text.
std::string shown_as(gui_component_t &comp)
{
	if(auto *b = dynamic_cast<button_t *>(&comp)) {
		return std::string("button \"") + (b->get_text() ? translator::translate(b->get_text()) : "") + "\"";
	}
	if(auto *l = dynamic_cast<gui_label_t *>(&comp)) {
		return std::string("label \"") + (l->get_text_pointer() ? l->get_text_pointer() : "") + "\"";
	}
	return std::string("component ") + typeid(comp).name();
}


std::string rect_text(scr_coord pos, scr_size size)
{
	return " at " + std::to_string(pos.x) + "," + std::to_string(pos.y) + " size " + std::to_string(size.w) + "x" +
		std::to_string(size.h);
}


// The widest line of a text.
sint32 text_width(const char *text)
{
	sint32 widest = 0;
	std::string line;
	for(const char *p = text;; p++) {
		if(*p == '\n' || *p == 0) {
			widest = std::max(widest, (sint32)proportional_string_width(line.c_str()));
			line.clear();
			if(*p == 0) {
				break;
			}
		}
		else {
			line += *p;
		}
	}
	return widest;
}


// The room a component gives its text; -1 for one without a text.
sint32 text_room(gui_component_t &comp, const char *&text)
{
	text = nullptr;
	if(auto *b = dynamic_cast<button_t *>(&comp)) {
		if(!b->get_text() || !*b->get_text()) {
			return -1;
		}
		text = translator::translate(b->get_text());
		switch(b->get_type() & button_t::type_mask) {
			case button_t::checkbox:
				return b->get_size().w - gui_theme_t::gui_checkbox_size.w - gui_theme_t::gui_hspace;
			case button_t::box:
				return b->get_size().w - gui_theme_t::gui_color_button_text_offset.x -
					gui_theme_t::gui_color_button_text_offset_right.x;
			case button_t::roundbox:
				return b->get_size().w - gui_theme_t::gui_button_text_offset.x - gui_theme_t::gui_button_text_offset_right.x;
			default:
				return -1;
		}
	}
	return -1;
}


// Where a money-aligned label draws its text: a number with its fraction
// separator (or the sign of large sums) at the label's x, another number
// ending there, any other text ending a separator's width further right.
void money_extent(const char *text, scr_coord &pos, scr_size &size)
{
	const sint32 whole = (sint32)proportional_string_width(text);
	const char *sep = nullptr;
	sint32 left = whole;
	if(!gui_label_t::money_split(text, sep)) {
		left = whole - gui_label_t::get_separator_width();
	}
	else if(sep != nullptr) {
		left = whole - (sint32)proportional_string_width(sep);
	}
	pos.x = (sint16)(pos.x - left);
	size.w = (sint16)whole;
}


// The faults of a window's layout: a text wider than the room its button or
// label gives it, two components of one parent that overlap, a component
// outside the window's client area.
std::vector<std::string> layout_faults(gui_frame_t &win)
{
	std::vector<std::string> faults;
	const std::string name = win.get_name() ? win.get_name() : "";
	const scr_size client(win.get_windowsize().w, (sint16)(win.get_windowsize().h - gui_theme_t::gui_titlebar_height));
	struct placed_t { gui_component_t *comp; gui_component_t *parent; scr_coord pos; scr_size size; };
	std::vector<placed_t> placed;
	walk_components(win, [&](gui_component_t &comp, scr_coord pos, gui_component_t *parent) {
		scr_size size = comp.get_size();
		// a label draws only its text: an empty one takes no room, a left
		// aligned one as much of its text as its width holds, a money
		// aligned one around its x (others keep their box)
		if(auto *l = dynamic_cast<gui_label_t *>(&comp)) {
			const char *t = l->get_text_pointer();
			if(!t || !*t) {
				return;
			}
			if(l->get_align() == gui_label_t::left) {
				// a text longer than its label is cut there; the reader
				// finds it whole in the tooltip
				if(text_width(t) > size.w && l->get_tooltip() == nullptr) {
					faults.push_back(name + ": " + shown_as(comp) + " is cut without a tooltip" + rect_text(pos, size));
				}
				size.w = (sint16)std::min<sint32>(text_width(t), size.w);
			}
			else if(l->get_align() == gui_label_t::money) {
				money_extent(t, pos, size);
			}
		}
		// flowing texts leave the room beside their lines to what stands
		// there; they are checked by their own windows
		if(dynamic_cast<gui_textarea_t *>(&comp) || dynamic_cast<gui_fixedwidth_textarea_t *>(&comp)) {
			return;
		}
		if(size.w <= 0 || size.h <= 0) {
			return;
		}
		// a selector shows each of its choices in its text field, from 2
		// pixels in up to its last pixel but one (a text's width ends with
		// the gap after its last glyph)
		if(auto *sel = dynamic_cast<gui_combobox_t *>(&comp)) {
			const sint32 field = (sint32)sel->get_text_field().get_size().w - 2;
			for(uint32 i = 0; i < sel->count_elements(); i++) {
				const char *choice = sel->get_element((sint32)i)->get_text();
				if(choice && text_width(choice) > field) {
					faults.push_back(name + ": choice \"" + choice + "\" is " + std::to_string(text_width(choice)) +
						" wide, its field " + std::to_string(field) + rect_text(pos, size));
				}
			}
		}
		const char *text = nullptr;
		const sint32 room = text_room(comp, text);
		if(room >= 0 && text_width(text) > room) {
			faults.push_back(name + ": " + shown_as(comp) + " is " + std::to_string(text_width(text)) + " wide, its room " +
				std::to_string(room) + rect_text(pos, size));
		}
		if(parent == nullptr && (pos.x < 0 || pos.y < 0 || pos.x + size.w > client.w || pos.y + size.h > client.h)) {
			faults.push_back(name + ": " + shown_as(comp) + " outside the window " + rect_text(pos, size));
		}
		for(const placed_t &other : placed) {
			if(other.parent != parent) {
				continue;
			}
			const scr_size o = other.size;
			const bool apart = pos.x >= other.pos.x + o.w || other.pos.x >= pos.x + size.w || pos.y >= other.pos.y + o.h ||
				other.pos.y >= pos.y + size.h;
			if(!apart) {
				faults.push_back(name + ": " + shown_as(comp) + rect_text(pos, size) + " overlaps " + shown_as(*other.comp) +
					rect_text(other.pos, o));
			}
		}
		placed.push_back({ &comp, parent, pos, size });
	});
	return faults;
}


std::string listed(const std::vector<std::string> &keys)
{
	std::string out;
	for(const std::string &k : keys) {
		std::string shown;
		for(char c : k) {
			shown += c == '\n' ? std::string("\\n") : std::string(1, c);
		}
		out += "  " + shown + "\n";
	}
	return out;
}

} // namespace


TEST_F(WindowTextsGame, EveryWindowHasItsTextsInEnglishAndGerman)
{
	in_own_process([&] {
		furniture_t f;
		ASSERT_TRUE(start_furnished(f));
		for(const char *lang : { "en", "de" }) {
			SCOPED_TRACE(lang);
			translator::set_language(lang);
			const std::vector<std::string> missing = open_everything(f);
			EXPECT_TRUE(missing.empty()) << missing.size() << " keys without a text:\n" << listed(missing);
		}
		translator::set_language("en");
	});
}


TEST_F(WindowTextsGame, EveryWindowsTextsFitTheirComponentsInEnglishAndGerman)
{
	in_own_process([&] {
		furniture_t f;
		ASSERT_TRUE(start_furnished(f));
		std::set<std::string> faults;
		inspect = [&](gui_frame_t &win) {
			for(const std::string &fault : layout_faults(win)) {
				faults.insert(fault);
			}
		};
		for(const char *lang : { "en", "de" }) {
			translator::set_language(lang);
			open_everything(f);
		}
		translator::set_language("en");
		EXPECT_TRUE(faults.empty()) << faults.size() << " layout faults:\n"
			<< listed(std::vector<std::string>(faults.begin(), faults.end()));
	});
}

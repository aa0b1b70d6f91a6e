/*
 * Gives window tests a place where a click runs through the real window manager and ends in a
 * change to a real convoy. A test makes a convoy, hands a window for it to the manager under a
 * key, then sends mouse and key events by screen position. Tools sent by the window pass the rules
 * object, which notes the id and decides whether they run. Several settings and registries are
 * global, so setting up resets or saves them, and tearing down must undo it in a fixed order.
 */
#ifndef TESTS_GUI_CONVOI_WINDOWS_FIXTURE_H
#define TESTS_GUI_CONVOI_WINDOWS_FIXTURE_H

// A headless display with the game's font, a small world with a road along
// row 3 and a depot at its west end, vehicle kinds to make convoys of, the
// program's window services, and rules that record every tool a window
// sends (and may refuse them). Needs KEL_HAVE_GAME_FONT.

#include <memory>
#include <vector>

#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/weg.h"
#include "descriptor/vehicle_desc.h"
#include "descriptor/way_desc.h"
#include "dataobj/crossing_logic.h"
#include "dataobj/environment.h"
#include "dataobj/scenario.h"
#include "dataobj/schedule.h"
#include "display/viewport.h"
#include "gui/components/gui_component.h"
#include "gui/gui_frame.h"
#include "gui/gui_picture_fixture.h"
#include "gui/kelwin.h"
#include "gui/window_services_gui.h"
#include "kelconvoi.h"
#include "keldepot.h"
#include "kelevent.h"
#include "keltool.h"
#include "kelworld.h"
#include "network/pakset_info.h"
#include "player/kelplay.h"
#include "support/demo_bus_line.h"
#include "support/map_objects.h"
#include "support/test_world.h"
#include "support/ui_events.h"
#include "support/vehicle_kinds.h"
#include "support/view_look.h"

// Lets every tool through unless told to refuse, and keeps the ids asked.
class convoy_rules_t : public scenario_t
{
public:
	explicit convoy_rules_t(karte_t *welt) : scenario_t(welt) { what_scenario = SCRIPTED; }
	bool is_tool_allowed(const player_t *, uint16 id, sint16) override
	{
		// Noted before the answer is given, so refused tools are counted as well.
		asked.push_back(id);
		return !refuse;
	}
	std::vector<uint16> asked;
	bool refuse = false;
};


class convoi_windows_test_t : public world_view_picture_test_t
{
protected:
	std::unique_ptr<vehicle_kinds_t> kinds;
	std::unique_ptr<test_world_t> w;
	// The world owns both companies; these pointers are no longer valid once w is reset.
	player_t *company = nullptr;
	player_t *other = nullptr;
	// Handed to the world in SetUp and not deleted here. It stays null if SetUp stops early.
	convoy_rules_t *rules = nullptr;
	window_services_gui_t windows;
	uint8 saved_sortmode = 0;

	static pak_vehicle_t kind(const char *name, uint8 wt, uint32 power, uint16 capacity, uint16 running_cost,
		uint32 fixed_cost)
	{
		pak_vehicle_t v = plain_vehicle_kind(name, wt);
		v.power = power;
		v.topspeed = 80;
		v.weight = 2500;
		v.running_cost = running_cost;
		v.fixed_cost = fixed_cost;
		// With capacity 0 the kind keeps whatever capacity and freight plain_vehicle_kind gave it.
		if(capacity) {
			v.capacity = capacity;
			v.freight = "Passagiere";
		}
		return v;
	}


	void SetUp() override
	{
		// The size is set before the base class sets up the display, which would otherwise start
		// with its own values.
		screen_w = 800;
		screen_h = 600;
		world_view_picture_test_t::SetUp();
		saved_sortmode = env_t::default_sortmode;
		way_builder_t::reset();
		crossing_logic_t::reset();
		kinds = std::make_unique<vehicle_kinds_t>(std::vector<pak_vehicle_t>{
			kind("Bus", road_wt, 100, 20, 125, 0),
			kind("Engine", road_wt, 100, 0, 40, 0),
			kind("Trailer", road_wt, 0, 0, 0, 0),
			kind("Mailcart", road_wt, 0, 0, 50, 1 << 20),
			kind("Plane", air_wt, 500, 20, 125, 0),
		});
		clear_pakset_info();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(16, 8, o);
		w->world().get_viewport()->metrics_updated();
		company = w->world().get_player(0);
		w->world().init_new_player(3, 1);
		other = w->world().get_player(3);
		// A failed ASSERT leaves SetUp and skips the test body, but TearDown still runs, so it has
		// to cope with a half-built fixture.
		ASSERT_NE(other, nullptr);
		const way_desc_t *road = way_builder_t::weg_search(road_wt, 50, 0, type_flat);
		ASSERT_NE(road, nullptr);
		for(sint16 x = 1; x <= 10; x++) {
			weg_t *way = weg_t::alloc(road_wt);
			way->set_desc(road);
			// The end tiles are open towards the road alone: x = 1 to the east, x = 10 to the
			// west, and those between both ways.
			w->surface(koord(x, 3))->neuen_weg_bauen(way, x == 1 ? ribi_t::east : x == 10 ? ribi_t::west : ribi_t::eastwest,
				company);
		}
		grund_t *first = w->surface(koord(1, 3));
		// Tile 1 is the road's west end, where a search for a depot from any other road tile can
		// arrive.
		depot_t *depot = new bare_depot_t<strassendepot_t>(first->get_pos(), road_wt);
		depot->set_owner(company);
		first->obj_add(depot);
		rules = new convoy_rules_t(&w->world());
		w->world().set_scenario(rules);
		set_window_services(&windows);
	}

	void TearDown() override
	{
		// Order matters: windows refer to convoys and services, so they close first. The world
		// goes before the kinds, because its vehicles use their descriptors.
		destroy_all_win(true);
		set_window_services(nullptr);
		w.reset();
		kinds.reset();
		way_builder_t::reset();
		crossing_logic_t::reset();
		env_t::default_sortmode = saved_sortmode;
		world_view_picture_test_t::TearDown();
	}

	karte_t &world() { return w->world(); }
	// Road lies on x = 1 to 10; other columns of the row give bare ground.
	grund_t *road(sint16 x) { return w->surface(koord(x, 3)); }

	// A driving convoy of the kinds on the road, with a schedule calling at
	// the road tiles xs (the current entry the first), owned by the company.
	convoihandle_t convoy(const char *name, std::vector<const char *> vehicles, std::vector<sint16> xs = { 5, 9 },
		player_t *owner = nullptr)
	{
		owner = owner ? owner : company;
		convoi_t *cnv = new convoi_t(owner);
		for(const char *k : vehicles) {
			const vehicle_desc_t *desc = kinds->get(k);
			// Road kinds get a vehicle that belongs on a road; others, such as "Plane", get a
			// general one.
			vehicle_t *v = desc->get_waytype() == road_wt ? (vehicle_t *)new road_bus_t(road(5)->get_pos(), desc, owner)
			                                              : new kind_vehicle_t(desc, owner);
			// All vehicles share the position of tile 5, whatever stops were asked for. They are
			// flagged as not on the map and are not added to the tile.
			v->set_pos(road(5)->get_pos());
			v->set_flag(obj_t::not_on_map);
			cnv->add_vehikel(v);
		}
		cnv->set_name(name, false);
		schedule_t *plan = cnv->create_schedule();
		for(sint16 x : xs) {
			EXPECT_TRUE(plan->append(road(x))) << x;
		}
		// Makes the first of xs the current entry, whichever one appending left as current.
		plan->set_current_stop(0);
		plan->finish_editing();
		// The state is set directly, so the convoy counts as driving without having left a depot.
		cnv->set_state(convoi_t::DRIVING);
		return cnv->self_handle();
	}

	template<class W> W *open(W *win, ptrdiff_t magic, scr_coord at = scr_coord(40, 40))
	{
		// The manager takes the window under this key, by which win_get_magic finds it later.
		create_win(at.x, at.y, win, wt_info, magic);
		return win;
	}

	// A left click (press and release) on a component of a window, through
	// the window manager.
	static void click(gui_frame_t *win, const gui_component_t &comp)
	{
		// Aims at the component's centre. With the window at (40, 40), a title bar of 16 and a
		// component at (10, 20) sized 100 x 14, that is x = 40 + 10 + 50 = 100 and y = 40 + 16 +
		// 20 + 7 = 83. The component's position must be relative to the window itself; offsets of
		// containers in between are not added.
		const scr_coord p = win_get_pos(win) + scr_coord(0, gui_theme_t::gui_titlebar_height) + comp.get_pos()
			+ scr_coord((sint16)(comp.get_size().w / 2), (sint16)(comp.get_size().h / 2));
		event_t press = test_events::mouse(EV_CLICK, MOUSE_LEFTBUTTON, p.x, p.y, 1);
		check_pos_win(&press);
		event_t release = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, p.x, p.y, 0);
		check_pos_win(&release);
	}

	// The key goes to the window manager and names no window, so a test clicks the input field
	// first.
	static void key(uint32 code)
	{
		event_t k = test_events::key(code);
		check_pos_win(&k);
	}

	// Draws this one window without the manager, so its state is refreshed while other open
	// windows stand still.
	static void draw(gui_frame_t *win) { win->draw(win_get_pos(win), win->get_windowsize()); }

	size_t asked(uint16 tool) const
	{
		size_t n = 0;
		for(uint16 id : rules->asked) {
			// The comparison adds 1 for a match and 0 otherwise; the whole id must match, flags
			// included.
			n += id == tool;
		}
		return n;
	}
};

#endif

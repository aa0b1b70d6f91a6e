#ifndef TESTS_GUI_FACTORY_CITY_FIXTURE_H
#define TESTS_GUI_FACTORY_CITY_FIXTURE_H

// A world for the factory and city windows: a headless display with the
// game's font, factory kinds (a mine, a works with two inputs, a coal power
// plant, a plant of nine inputs, a farm that wants passengers and mail),
// a townhall and houses, and a scenario that records every tool a window
// sends (recording_scenario_t). Needs KEL_HAVE_GAME_FONT.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bauer/fabrikbauer.h"
#include "bauer/hausbauer.h"
#include "boden/grund.h"
#include "dataobj/scenario.h"
#include "gui/components/gui_component.h"
#include "gui/gui_frame.h"
#include "gui/kelwin.h"
#include "gui/window_services_gui.h"
#include "kelevent.h"
#include "kelhalt.h"
#include "obj/gebaeude.h"
#include "utils/palette.h"
#include "kelcity.h"
#include "kelfab.h"
#include "keltool.h"
#include "kelworld.h"
#include "pakwriter/building_nodes.h"
#include "player/kelplay.h"
#include "gui_picture_fixture.h"
#include "info_windows_fixture.h"
#include "support/factory_paks.h"
#include "support/frame_check.h"
#include "support/test_world.h"
#include "support/ui_events.h"
#include "support/view_look.h"
#include "support/window_records.h"

class factory_city_test_t : public world_view_picture_test_t
{
protected:
	temp_dir_t dir;
	std::optional<pak_test_folder_t> folder;
	std::unique_ptr<test_world_t> w;
	recording_scenario_t *rules = nullptr;
	// the window layer's services, so that the game refreshes open windows
	window_services_gui_t services;
	sint16 saved_raster = 0;
	// the world's size; a test may change it before SetUp
	sint16 map_w = 32, map_h = 32;

	static std::vector<pak_node_t> nodes()
	{
		pak_factory_t f;
		f.productivity = 100;
		f.pax_demand = 0;
		f.mail_demand = 0;
		std::vector<pak_node_t> n;
		n.push_back(factory_pak_node("Mine", f, {}, { pak_factory_product_node("Coal", 100) }));
		n.push_back(factory_pak_node("Works", f,
			{ pak_factory_supplier_node("Coal", 50, 0, 256), pak_factory_supplier_node("Ore", 50, 0, 128) },
			{ pak_factory_product_node("Steel", 80, 512) }));
		pak_factory_t power = f;
		n.push_back(factory_pak_node("Coal Power Plant", power, { pak_factory_supplier_node("Coal", 40, 0, 256) }, {}));
		std::vector<pak_node_t> nine;
		for(int i = 0; i < 9; i++) {
			nine.push_back(pak_factory_supplier_node(i % 2 ? "Ore" : "Coal", 40, 0, 256));
		}
		n.push_back(factory_pak_node("Nine", f, std::move(nine), {}));
		pak_factory_t farm = f;
		farm.electric_boost = 0;
		farm.electric_demand = 0;
		farm.pax_boost = 100;
		farm.mail_boost = 50;
		n.push_back(factory_pak_node("Farm", farm, {}, { pak_factory_product_node("Coal", 100) }));
		n.push_back(uniform_building_node("Townhall", building_desc_t::townhall, 2, 1));
		n.push_back(uniform_building_node("House", building_desc_t::city_residential));
		return n;
	}

	// The open windows as a savegame's window section, and back.
	std::string write_windows()
	{
		const std::string file = dir.path() + "/windows.sve";
		EXPECT_TRUE(write_window_records(file));
		return file;
	}

	static void read_windows(const std::string &file)
	{
		EXPECT_TRUE(read_window_records(file));
	}
	// More pak nodes a suite needs (attractions, stations).
	virtual std::vector<pak_node_t> extra_nodes() const { return {}; }

	void SetUp() override
	{
		world_view_picture_test_t::SetUp();
		saved_raster = display_set_base_raster_width(64);
		folder.emplace(dir);
		haltestelle_t::destroy_all();
		reset_factory_registries();
		std::vector<pak_node_t> all = nodes();
		for(pak_node_t &n : extra_nodes()) {
			all.push_back(std::move(n));
		}
		load_factory_pak(dir, std::move(all));
		hausbauer_t::new_world();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(map_w, map_h, o);
		// A new factory's first stock follows the world's just-in-time
		// mode, which the default settings carry from whatever ran before:
		// the pictures are pinned in the program's own default mode.
		world().get_settings().set_just_in_time(1);
		rules = new recording_scenario_t(&world());
		world().set_scenario(rules);
		set_window_services(&services);
	}

	void TearDown() override
	{
		destroy_all_win(true);
		w.reset();
		set_window_services(nullptr);
		haltestelle_t::destroy_all();
		reset_factory_registries();
		folder.reset();
		display_set_base_raster_width(saved_raster);
		world_view_picture_test_t::TearDown();
	}

	karte_t &world() { return w->world(); }

	fabrik_t *place(const char *kind, koord k)
	{
		const factory_desc_t *desc = factory_builder_t::get_desc(kind);
		EXPECT_NE(desc, nullptr) << kind;
		fabrik_t *fab = new fabrik_t(koord3d(k, 0), world().get_player(0), desc, 100);
		fab->build(0, false, false);
		world().add_fab(fab);
		return fab;
	}

	stadt_t *found(koord at, sint32 citizens = 0)
	{
		stadt_t *city = new stadt_t(world().get_public_player(), at, citizens);
		world().add_city(city);
		return city;
	}

	// The building of a factory, as the factory window shows it.
	const gebaeude_t *building_of(const fabrik_t *fab)
	{
		return static_cast<const gebaeude_t *>(w->surface(fab->get_pos().get_2d())->suche_obj(obj_t::gebaeude));
	}

	size_t sent(uint16 tool) const
	{
		size_t n = 0;
		for(uint16 id : rules->sent) {
			n += id == tool;
		}
		return n;
	}

	static void key_to(gui_frame_t *win, uint32 code)
	{
		event_t k = test_events::key(code);
		win->infowin_event(&k);
	}

	// A left click (press and release) in the middle of a component, in
	// window coordinates, with the component's offset inside the window.
	static void click(gui_frame_t *win, const gui_component_t &comp, scr_coord offset = scr_coord(0, 0))
	{
		const scr_coord p = offset + comp.get_pos() +
		                    scr_coord((sint16)(comp.get_size().w / 2), (sint16)(comp.get_size().h / 2));
		const int x = p.x, y = p.y + gui_theme_t::gui_titlebar_height;
		event_t press = test_events::mouse(EV_CLICK, MOUSE_LEFTBUTTON, x, y, 1);
		win->infowin_event(&press);
		event_t release = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, x, y, 0);
		win->infowin_event(&release);
	}

	// Opens the window under the magic at (10,10), draws it on a plain
	// screen, writes the screen as a BMP and returns its checksum.
	static uint32 picture_of(gui_frame_t *win, const char *file)
	{
		return shown_picture(win, file);
	}
};

#endif

#ifndef TESTS_GUI_INFO_WINDOWS_FIXTURE_H
#define TESTS_GUI_INFO_WINDOWS_FIXTURE_H

// A small world for the windows of one place or object: a headless display
// with the game's font, a road along row 5, and the sign kinds that have
// windows of their own (a traffic light, a private-way sign, a one-way
// sign). A scenario records every sign or rename tool a window sends.
// Needs KEL_HAVE_GAME_FONT.

#include <memory>
#include <string>

#include "bauer/wegbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "dataobj/crossing_logic.h"
#include "descriptor/way_desc.h"
#include "gui/components/gui_component.h"
#include "gui/gui_frame.h"
#include "gui/gui_theme.h"
#include "gui/kelwin.h"
#include "kelevent.h"
#include "keltool.h"
#include "kelworld.h"
#include "obj/roadsign.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "player/kelplay.h"
#include "gui_picture_fixture.h"
#include "support/frame_check.h"
#include "support/pak_loading.h"
#include "support/test_world.h"
#include "support/ui_events.h"
#include "support/window_clicks.h"
#include "support/view_look.h"
#include "support/way_paks.h"
#include "utils/palette.h"
#include "dataobj/scenario.h"

// Lets every tool through and keeps the ids of those sent.
class recording_scenario_t : public scenario_t
{
public:
	explicit recording_scenario_t(karte_t *welt) : scenario_t(welt) { what_scenario = SCRIPTED; }
	bool is_tool_allowed(const player_t *, uint16 id, sint16) override
	{
		sent.push_back(id);
		return true;
	}
	std::vector<uint16> sent;
};


class info_windows_test_t : public world_view_picture_test_t
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;
	player_t *company = nullptr;
	player_t *other = nullptr;
	recording_scenario_t *rules = nullptr;
	const roadsign_desc_t *light = nullptr, *private_way = nullptr, *one_way = nullptr;
	sint16 saved_raster = 0;

	void SetUp() override
	{
		world_view_picture_test_t::SetUp();
		saved_raster = display_set_base_raster_width(64);
		way_builder_t::reset();
		crossing_logic_t::reset();
		clear_pakset_info();
		roadsign_t::reset();
		load_required_road();
		light = sign_kind("Light", 0, 16);
		private_way = sign_kind("Private", roadsign_desc_t::PRIVATE_ROAD, 4);
		one_way = sign_kind("Oneway", roadsign_desc_t::ONE_WAY, 4);
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(16, 12, o);
		company = world().get_player(0);
		world().init_new_player(3, 1);
		other = world().get_player(3);
		const way_desc_t *road = way_builder_t::weg_search(road_wt, 50, 0, type_flat);
		for(sint16 x = 2; x <= 10; x++) {
			weg_t *way = weg_t::alloc(road_wt);
			way->set_desc(road);
			w->surface(koord(x, 5))->neuen_weg_bauen(way, ribi_t::eastwest, company);
		}
		rules = new recording_scenario_t(&world());
		world().set_scenario(rules);
	}

	void TearDown() override
	{
		destroy_all_win(true);
		w.reset();
		roadsign_t::reset();
		way_builder_t::reset();
		crossing_logic_t::reset();
		clear_pakset_info();
		display_set_base_raster_width(saved_raster);
		world_view_picture_test_t::TearDown();
	}

	karte_t &world() { return w->world(); }
	grund_t *road(sint16 x) { return w->surface(koord(x, 5)); }

	const roadsign_desc_t *sign_kind(const char *name, uint16 flags, int images)
	{
		pak_roadsign_t s;
		s.name = name;
		s.flags = flags;
		s.waytype = road_wt;
		s.images = marked_images(1, images);
		read_pak_nodes(dir, { pak_roadsign_node(s) }, std::string(name) + ".pak");
		const roadsign_desc_t *d = roadsign_t::desc_table.get(name);
		EXPECT_NE(d, nullptr) << name;
		return d;
	}

	// A sign of a kind facing east on the road at x.
	roadsign_t *place_sign(sint16 x, const roadsign_desc_t *kind, player_t *owner)
	{
		grund_t *gr = road(x);
		roadsign_t *rs = new roadsign_t(owner, gr->get_pos(), ribi_t::east, kind);
		EXPECT_TRUE(gr->obj_add(rs));
		return rs;
	}

	// The road at x becomes a one-way junction with a branch to the north.
	void make_junction(sint16 x)
	{
		strasse_t *s = static_cast<strasse_t *>(road(x)->get_weg(road_wt));
		s->set_overtaking_mode(oneway_mode);
		s->set_ribi((ribi_t::ribi)(ribi_t::eastwest | ribi_t::north));
	}

	size_t sent(uint16 tool) const
	{
		size_t n = 0;
		for(uint16 id : rules->sent) {
			n += id == tool;
		}
		return n;
	}

	// Draws the window at its place with its title bar and go-to gadget.
	static void draw_window(gui_frame_t *f)
	{
		draw_with_title(f);
	}

	// Opens the window under the magic, draws it alone on a plain screen,
	// writes the screen as a BMP for a person to look at, closes the window
	// again and returns the screen's checksum.
	static uint32 picture_of(gui_frame_t *win, ptrdiff_t magic, const char *file)
	{
		create_win(10, 10, win, wt_info, magic);
		fb_clear(specialcolormap_all_day[166]);
		draw_window(win);
		EXPECT_EQ(dr_screenshot(picture_path(file).c_str(), 0, 0, 640, 480), 1);
		const uint32 sum = fb_checksum();
		destroy_win(magic);
		return sum;
	}

	// A left click (press and release) in the middle of a component of a
	// window, in window coordinates.
	static void click(gui_frame_t *win, const gui_component_t &comp) { click_component(*win, comp); }
};

#endif

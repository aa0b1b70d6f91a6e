// The depot window: which vehicle types its four lists show, the tabs, the
// texts and colours update_data writes, the hovered vehicle's text, the
// line entries of its line selector and the remembered line, and the
// window drawn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#ifdef KEL_HAVE_GAME_FONT

#include "gui/depot_frame.h"
#include "gui/kelwin.h"
#include "gui/line_management_gui.h"
#include "gui/messagebox.h"
#include "gui/window_services_gui.h"
#include "dataobj/environment.h"
#include "keltool.h"
#include "support/sent_commands.h"
#include "support/system_event.h"
#include "support/ui_events.h"
#include "support/window_clicks.h"
#include "gui/line_item.h"
#include "gui/schedule_list.h"
#include "bauer/fabrikbauer.h"
#include "bauer/goods_manager.h"
#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "boden/grund.h"
#include "boden/wege/schiene.h"
#include "boden/wege/strasse.h"
#include "dataobj/schedule.h"
#include "dataobj/settings.h"
#include "dataobj/translator.h"
#include "descriptor/reader/obj_reader.h"
#include "display/kelgraph_images.h"
#include "kelconvoi.h"
#include "keldepot.h"
#include "kelfab.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "gui_picture_fixture.h"
#include "pakwriter/building_nodes.h"
#include "pakwriter/goods_ground_nodes.h"
#include "pakwriter/pak_writer.h"
#include "pakwriter/rle_image.h"
#include "support/factory_paks.h"
#include "support/frame_check.h"
#include "support/goods_fixture.h"
#include "support/grounds_fixture.h"
#include "support/pak_files.h"
#include "support/pak_loading.h"
#include "support/skins_fixture.h"
#include "support/test_world.h"
#include "support/toolbar_doubles.h"
#include "support/vehicle_kinds.h"
#include "support/way_paks.h"
#include "utils/palette.h"

namespace {

// A depot of a kind standing on a square without a building, owned by a
// company; its waytype is given, as a building would give it.
template<class D> struct owned_depot_t : D
{
	// Stored in the object because there is no building descriptor to ask: the constructor hands
	// the base class a null one.
	waytype_t wt;
	owned_depot_t(koord3d pos, player_t *owner, waytype_t w) : D(pos, owner, nullptr), wt(w) {}
	waytype_t get_waytype() const override { return wt; }
};

// Eight directions of a box in a 15-bit colour, with wheels: enough to
// tell the kinds apart in a picture and to be hit by the mouse.
pak_node_t box_pictures(uint32 colour)
{
	const int w = 24, h = 12;
	std::vector<uint32> pixels((size_t)(w * h), colour);
	// The bottom row turns into wheels: x = 1, 2, 5, 6, 9, 10 and so on become 0, and the pixels
	// between them transparent. The mouse therefore finds gaps there but a full box above.
	for(int x = 0; x < w; x++) {
		pixels[(size_t)((h - 1) * w + x)] = (x % 4 == 1 || x % 4 == 2) ? 0 : RLE_TRANSPARENT;
	}
	std::vector<pak_node_t> list;
	// The eight directions share one picture, so a test cannot tell from it which way a vehicle
	// faces.
	for(int dir = 0; dir < 8; dir++) {
		rle_image_t image = rle_encode(pixels, w, h, false);
		image.x = 2;
		image.y = -h - 2;
		list.push_back(pak_image_node(image, false));
	}
	return pak_imagelist_node(std::move(list));
}

// Fills in a vehicle that has no coupling rules and no dates. Callers add leaders, trailers, intro
// or retire dates and another top speed where a test needs them.
pak_vehicle_t kind(const char *name, uint8 wt, uint32 power, uint32 weight, uint16 capacity, const char *freight,
	uint8 engine = vehicle_desc_t::diesel)
{
	pak_vehicle_t v;
	// a colour of its own for each name
	uint32 hash = 0;
	// The arithmetic is unsigned and wraps, so a name gives the same colour on each run. The
	// pinned checksums of the picture test depend on that, and renaming a kind can change them.
	for(const char *p = name; *p; p++) {
		hash = hash * 31 + (uint8)*p;
	}
	static const uint32 colours[] = { 0x7C00, 0x03E0, 0x001F, 0x7FE0, 0x7C1F, 0x03FF, 0x5294, 0x5000, 0x0280, 0x4010,
		0x7E00, 0x2D7F };
	v.empty_images = box_pictures(colours[hash % 12]);
	v.name = name;
	v.waytype = wt;
	v.power = power;
	v.weight = weight;
	v.capacity = capacity;
	v.freight = freight;
	v.engine_type = engine;
	v.topspeed = 100;
	// The price follows the power, so Steam costs 100300 and an unpowered wagon 100000.
	v.price = 100000 + power;
	v.running_cost = 120;
	return v;
}

// The kinds of every test. Track: engines of every sort, a coach that may
// only run behind "Steam", a tender without capacity, two goods wagons of
// one category, an electric multiple unit. Road: only a trailer. Air: one
// aircraft. Water: nothing.
std::vector<pak_vehicle_t> all_kinds()
{
	std::vector<pak_vehicle_t> v;
	pak_vehicle_t steam = kind("Steam", track_wt, 300, 60000, 0, "None", vehicle_desc_t::steam);
	// The list names what may follow Steam and has no entry for the end of the convoy, so Steam
	// may not run last. The colour test expects its yellow and red right bars because of this.
	steam.trailers = { "Tender", "Coach", "CoalCar", "OreCar" };
	v.push_back(steam);
	v.push_back(kind("Electro", track_wt, 800, 70000, 0, "None", vehicle_desc_t::electric));
	pak_vehicle_t old = kind("OldLoco", track_wt, 200, 50000, 0, "None");
	// Dates count months: 1950 * 12 = 23400 lies before the 1960 that the timeline tests use, and
	// the 2050 * 12 = 24600 of FutureLoco after it.
	old.retire_date = 1950 * 12;
	v.push_back(old);
	pak_vehicle_t future = kind("FutureLoco", track_wt, 900, 50000, 0, "None");
	future.intro_date = 2050 * 12;
	v.push_back(future);
	pak_vehicle_t coach = kind("Coach", track_wt, 0, 20000, 40, "Passagiere");
	// With Steam as its one permitted leader the coach cannot run first, which the coupling,
	// colour and click tests use as their forbidden case.
	coach.leaders = { "Steam" };
	v.push_back(coach);
	v.push_back(kind("Tender", track_wt, 0, 10000, 0, "None"));
	v.push_back(kind("CoalCar", track_wt, 0, 10000, 30, "Coal"));
	v.push_back(kind("OreCar", track_wt, 0, 10000, 30, "Ore"));
	v.push_back(kind("EMU", track_wt, 600, 40000, 50, "Passagiere", vehicle_desc_t::electric));
	v.push_back(kind("Trailer", road_wt, 0, 3000, 20, "Coal"));
	// a monorail multiple unit of three cars, each allowing only the next
	pak_vehicle_t head = kind("MonoHead", monorail_wt, 500, 20000, 30, "Passagiere", vehicle_desc_t::electric);
	head.trailers = { "MonoMid" };
	v.push_back(head);
	pak_vehicle_t mid = kind("MonoMid", monorail_wt, 0, 20000, 30, "Passagiere");
	mid.leaders = { "MonoHead" };
	mid.trailers = { "MonoTail" };
	v.push_back(mid);
	// MonoTail restricts what runs before it but not what follows, and MonoHead has no leaders.
	// That is why another MonoHead can stand behind a complete unit and start a unit of its own.
	pak_vehicle_t tail = kind("MonoTail", monorail_wt, 0, 20000, 30, "Passagiere");
	tail.leaders = { "MonoMid" };
	v.push_back(tail);
	pak_vehicle_t plane = kind("Plane", air_wt, 2000, 30000, 80, "Passagiere");
	plane.topspeed = 400;
	v.push_back(plane);
	return v;
}


// Each test gets a world of 16 x 12 squares, the kinds above and one rail depot of player 0. Tests
// usually set the filters, the store and the convoys first and then build a window, whose
// constructor fills the lists and texts from them. What a test changes in static or global state
// is put back in TearDown.
class DepotFrameTest : public gui_picture_test_t
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;
	player_t *company = nullptr;
	depot_t *rail = nullptr;
	// The two switches are static members of the window class and outlive a test, so their values
	// are kept here and restored.
	bool saved_show_all = true, saved_retired = false;
	sint16 saved_raster = 0;
	// Convoys that TearDown has to destroy. A test that creates one without the convoy helper adds
	// it here itself.
	std::vector<convoihandle_t> convoys;

	void SetUp() override
	{
		// Chosen before the base fixture sets itself up. The picture test takes its screenshot
		// with the same 640 x 480.
		screen_w = 640;
		screen_h = 480;
		gui_picture_test_t::SetUp();
		// the cells of the lists as a pakset of 64-pixel tiles has them
		saved_raster = display_set_base_raster_width(64);
		saved_show_all = depot_frame_t::show_all;
		saved_retired = depot_frame_t::show_retired_vehicles;
		depot_frame_t::show_all = true;
		depot_frame_t::show_retired_vehicles = false;
		// Cuts the static search text to nothing, since one left behind by an earlier test would
		// hide vehicle types.
		depot_frame_t::name_filter_value[0] = 0;
		schedule_list_gui_t::reset();
		// texts as the keys stand, whatever language an earlier test chose
		use_english("");
		// The kinds and factories have to be registered before the world is made and the first
		// depot placed in it.
		load_paks();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(16, 12, o);
		// Without a timeline the retired and the future engine are both listed. Tests that want
		// dates to count call timeline.
		world().get_settings().set_use_timeline(0);
		company = world().get_player(0);
		ASSERT_NE(company, nullptr);
		// The square (1, 5) is also the one that electrify changes, so the two have to stay
		// together.
		rail = place<bahndepot_t>(koord(1, 5), track_wt);
	}

	void TearDown() override
	{
		// The order goes from user to used: windows show depots and convoys, convoys stand in the
		// world, and the vehicles refer to the kinds held by the builders, which are reset last.
		destroy_all_win(true);
		for(convoihandle_t c : convoys) {
			// A handle whose convoy is already gone is no longer bound and is passed over, so
			// nothing is destroyed twice.
			if(c.is_bound()) {
				c->destroy();
			}
		}
		w.reset();
		depot_frame_t::show_all = saved_show_all;
		depot_frame_t::show_retired_vehicles = saved_retired;
		depot_frame_t::name_filter_value[0] = 0;
		schedule_list_gui_t::reset();
		vehicle_builder_t::reset();
		factory_builder_t::reset();
		hausbauer_t::reset();
		goods_manager_t::reset();
		clear_pakset_info();
		display_set_base_raster_width(saved_raster);
		gui_picture_test_t::TearDown();
	}

	// The kinds, the goods "Coal" (1 t a unit) and "Ore" (2 t) of one
	// category, and a pit and a mine that make them.
	void load_paks()
	{
		// Clears what an earlier test registered before reading the new pak. Otherwise kinds of
		// that test could turn up in the lists compared here.
		vehicle_builder_t::reset();
		factory_builder_t::reset();
		hausbauer_t::reset();
		clear_pakset_info();
		load_required_grounds();
		goods_manager_t::reset();
		pak_node_t root = pak_root_node();
		for(pak_node_t &n : required_goods_nodes()) {
			root.add_child(std::move(n));
		}
		for(const auto &g : { std::pair<const char *, uint16>{ "Coal", 1000 }, { "Ore", 2000 } }) {
			pak_goods_t goods;
			goods.name = g.first;
			// Sharing category 2 lets a wagon for one of the goods carry the other, which is where
			// the weight and speed ranges come from.
			goods.catg = 2;
			// The weights are in kilograms: 90 units are 90 t of coal but 180 t of ore, so the
			// text shows which goods were counted.
			goods.weight_per_unit = g.second;
			goods.value = 10;
			root.add_child(pak_goods_node(goods));
		}
		for(const pak_vehicle_t &v : all_kinds()) {
			root.add_child(pak_vehicle_node(v));
		}
		// These register descriptors and nothing more. The factories stand in the world once a
		// test calls factories.
		root.add_child(factory_pak_node("Pit", pak_factory_t(), {}, { pak_factory_product_node("Coal", 10) }));
		root.add_child(factory_pak_node("Mine", pak_factory_t(), {}, { pak_factory_product_node("Ore", 10) }));
		obj_reader_t::read_file(write_pak(dir, "kinds.pak", root).c_str());
		load_required_skins();
		load_required_road();
		ASSERT_TRUE(obj_reader_t::finish_loading());
	}

	karte_t &world() { return w->world(); }

	// Track squares get a rail before the depot, because electrify works on that way and the
	// listing of electric types depends on it. For other waytypes the depot stands on the plain
	// square. The type argument chooses the depot class, and the waytype given must suit it.
	template<class D> depot_t *place(koord k, waytype_t wt)
	{
		grund_t *gr = w->surface(k);
		if(wt == track_wt) {
			gr->neuen_weg_bauen(new schiene_t(), ribi_t::east, company);
		}
		depot_t *d = new owned_depot_t<D>(gr->get_pos(), company, wt);
		gr->obj_add(d);
		return d;
	}

	static const vehicle_desc_t *desc(const char *name)
	{
		const vehicle_desc_t *d = vehicle_builder_t::get_info(name);
		// This does not end the test, so an unknown name is reported and null is still returned to
		// the caller.
		EXPECT_NE(d, nullptr) << name;
		return d;
	}

	// Puts a vehicle of that kind into the depot's store.
	void store(depot_t *depot, const char *name) { depot->buy_vehicle(desc(name)); }

	// A convoy in the depot made of those kinds.
	convoihandle_t convoy(depot_t *depot, std::initializer_list<const char *> names)
	{
		// The handle starts unbound. Appending the first vehicle makes the convoy and binds the
		// handle, and the later vehicles join that same convoy.
		convoihandle_t cnv;
		for(const char *n : names) {
			vehicle_t *v = depot->buy_vehicle(desc(n));
			depot->append_vehicle(cnv, v, false, true);
		}
		// With an empty list of names the loop does nothing and the handle is still unbound. An
		// empty convoy is then made, as the test of empty convoys needs.
		if(!cnv.is_bound()) {
			cnv = depot->add_convoi(true);
		}
		convoys.push_back(cnv);
		return cnv;
	}

	void electrify(bool on)
	{
		// Needs the way that place built under the rail depot. Depots on other squares are not
		// affected.
		w->surface(koord(1, 5))->get_weg(track_wt)->set_electrify(on);
	}

	// Vehicles a test wants from a retired kind are easiest bought before this call, as the copy
	// test does with OldLoco.
	void timeline(sint16 year)
	{
		world().get_settings().set_use_timeline(1);
		world().get_settings().set_starting_year(year);
		// Comes after the starting year is set, so that the clock starts from that year.
		world().reset_clock();
	}

	void factories()
	{
		// To have coal and ore in a window's goods list, call this before building the window.
		// Without factories the two goods are missing there, which changes the loaded weights it
		// shows.
		world().add_fab(new fabrik_t(w->surface(koord(10, 2))->get_pos(), nullptr, factory_builder_t::get_desc("Pit")));
		world().add_fab(new fabrik_t(w->surface(koord(12, 2))->get_pos(), nullptr, factory_builder_t::get_desc("Mine")));
	}

	static std::set<std::string> names(const vector_tpl<gui_image_list_t::image_data_t *> &v)
	{
		std::set<std::string> out;
		for(const gui_image_list_t::image_data_t *d : v) {
			// The text of an entry is the key and not its translation: CoalCar stays CoalCar even
			// where the texts call it a coal hopper. A set also swallows duplicates, so a test
			// that cares about them compares the list's count.
			out.insert(d->text);
		}
		return out;
	}

	static std::vector<std::string> tab_titles(depot_frame_t &f)
	{
		std::vector<std::string> out;
		for(uint32 i = 0; i < f.get_tabs().get_count(); i++) {
			// A missing title becomes an empty string, because a std::string cannot be built from
			// a null pointer.
			out.push_back(f.get_tabs().get_tab(i).title ? f.get_tabs().get_tab(i).title : "");
		}
		return out;
	}

	// All listed types of the four lists.
	static std::set<std::string> listed(depot_frame_t &f)
	{
		std::set<std::string> out;
		// Merges the four lists into one set, so this tells whether a type is listed but not
		// where. TypesGoToTheirListsAndTabs checks the places.
		for(const auto *v : { &f.get_pas_vec(), &f.get_electrics_vec(), &f.get_loks_vec(), &f.get_waggons_vec() }) {
			for(const std::string &s : names(*v)) {
				out.insert(s);
			}
		}
		return out;
	}

	// Draws the window at (10, 10) with its title bar.
	static void draw_window(depot_frame_t *f, scr_coord pos = scr_coord(10, 10))
	{
		// The title bar and the content are drawn separately from the same position and size, so
		// the content has to allow for the title bar's height itself.
		const scr_size size = f->get_windowsize();
		kelwin_gadget_flags_t flags;
		flags.close = true;
		flags.help = true;
		flags.prev = flags.next = true;
		win_draw_window_title(pos, size, (system_color_t)f->get_titlecolor(), f->get_name(),
			env_t::front_window_text_color, koord3d::invalid, 0, false, false, flags);
		f->draw(pos, size);
	}
};


// The modifier keys held at the last event, as the event layer saw them.
void hold_modifiers(uint32 mod)
{
	sys_event.key_mod = (sint32)mod;
	// The move event carries the modifiers into the event layer. The system value goes back to
	// zero straight after, while the layer keeps what this event showed it until the next one.
	event_from_system(SYS_EVENT_MOVE, 0, 0, 100, 100);
	sys_event.key_mod = 0;
}


// Adds open windows and simulated input to the fixture. A test usually creates its convoys, opens
// the window, starts a sent_commands_t and then compares the texts that each click sent with those
// depot_cmd builds.
class DepotActionsTest : public DepotFrameTest
{
protected:
	void TearDown() override
	{
		// Releases the keys first, since held modifiers are global and would change what a click
		// means in the next test.
		hold_modifiers(0);
		event_reset();
		destroy_all_win(true);
		set_window_services(nullptr);
		DepotFrameTest::TearDown();
	}

	// The window of a depot, opened by the window manager.
	depot_frame_t *open(depot_t *depot)
	{
		depot_frame_t *f = new depot_frame_t(depot);
		// The depot's address is the window's magic number, by which the stepping test finds the
		// window again. The window manager closes the window, so tests do not delete it.
		create_win(10, 10, f, wt_info, (ptrdiff_t)depot);
		return f;
	}

	static std::string depot_cmd(const depot_t *depot, char c, convoihandle_t cnv, const char *extra = nullptr)
	{
		// Takes the expected text from the depot's own formatter, so the tests check which command
		// is sent for which convoy and not the layout of the text.
		return "depot " + depot->depot_command_text(c, cnv, extra);
	}

	// A click (or double click) on the convoy's vehicle at a position,
	// where the window shows it.
	static void click_convoy_vehicle(depot_frame_t &f, uint32 position, bool twice)
	{
		const gui_scrollpane_t &pane = f.get_convoi_scrolly();
		const gui_image_list_t &list = f.get_convoi_list();
		// Scrolling to the right moves the pictures left, hence the subtraction. With the pane at
		// 10, the list at 0 and a scroll of 30 the origin lies at -20, and the search starts left
		// of the visible part.
		const scr_coord origin((sint16)(pane.get_pos().x + list.get_pos().x - pane.get_scroll_x()),
			(sint16)(pane.get_pos().y + list.get_pos().y));
		for(sint16 x = origin.x; x < pane.get_pos().x + pane.get_size().w; x++) {
			for(sint16 y = origin.y; y < pane.get_pos().y + pane.get_size().h; y++) {
				// Asks the list itself which cell lies under a point, so the helper needs no
				// knowledge of cell widths or overlaps.
				if(list.index_at(origin, x, y) == (sint32)position) {
					// Window events count from the top of the title bar, while the positions of
					// the components start below it.
					const int wy = y + gui_theme_t::gui_titlebar_height;
					event_t press = test_events::mouse(twice ? EV_DOUBLE_CLICK : EV_CLICK, MOUSE_LEFTBUTTON, x, wy, 1);
					f.infowin_event(&press);
					event_t release = test_events::mouse(EV_RELEASE, MOUSE_LEFTBUTTON, x, wy, 0);
					f.infowin_event(&release);
					// A cell covers many pixels. Without leaving at the first hit each of them
					// would send another click.
					return;
				}
			}
		}
		ADD_FAILURE() << "no cell of vehicle " << position;
	}

	// The index of a kind in one of the window's lists, -1 when missing.
	static sint32 index_of(const vector_tpl<gui_image_list_t::image_data_t *> &vec, const char *name)
	{
		for(uint32 i = 0; i < vec.get_count(); i++) {
			if(std::strcmp(vec[i]->text, name) == 0) {
				return (sint32)i;
			}
		}
		return -1;
	}
};

} // namespace


// --- the vehicle lists ----------------------------------------------------------------

TEST_F(DepotFrameTest, ListsFollowElectrificationTimelineCouplingGoodsAndSearch)
{
	// The cases with goods filters 1 and 4 need the pit and the mine: 1 keeps goods that some
	// factory handles, and coal has to be in the goods list to be number 4.
	factories();
	struct case_t
	{
		const char *what;
		bool electrified;
		sint16 year;  // 0: no timeline
		bool show_all, show_retired;
		const char *stored;
		// 0 lets every goods pass, 1 the relevant ones, and higher numbers choose one entry of the
		// goods list counted from 2. With passengers, mail, coal and ore, 4 is the coal.
		uint32 goods_filter;
		const char *search;
		std::set<std::string> expect;
	};
	// What the track depot lists with nothing filtered except electric types. Trailer, Plane and
	// the monorail cars are absent because they run on other ways.
	const std::set<std::string> base = { "Steam", "OldLoco", "FutureLoco", "Coach", "Tender", "CoalCar", "OreCar" };
	// Takes the set by value, so each case changes a copy and the base stays as it is for the next
	// one.
	auto with = [&](std::set<std::string> s, std::initializer_list<const char *> add,
		std::initializer_list<const char *> drop) {
		for(const char *a : add) {
			s.insert(a);
		}
		for(const char *d : drop) {
			s.erase(d);
		}
		return s;
	};
	const case_t cases[] = {
		{ "no electrified track: electric types hidden", false, 0, true, false, nullptr, 0, "", base },
		{ "electrified track shows them", true, 0, true, false, nullptr, 0, "", with(base, { "Electro", "EMU" }, {}) },
		{ "a stored electric type passes without electricity", false, 0, true, false, "Electro", 0, "",
			with(base, { "Electro" }, {}) },
		{ "timeline hides retired and future types", false, 1960, true, false, nullptr, 0, "",
			with(base, {}, { "OldLoco", "FutureLoco" }) },
		{ "show obsolete brings back the retired ones", false, 1960, true, true, nullptr, 0, "",
			with(base, {}, { "FutureLoco" }) },
		{ "a stored retired type is still listed", false, 1960, true, false, "OldLoco", 0, "",
			with(base, {}, { "FutureLoco" }) },
		{ "coupling rules without show all: the coach may not run first", false, 0, false, false, nullptr, 0, "",
			with(base, {}, { "Coach" }) },
		{ "the goods filter keeps one goods' category and what carries nothing", false, 0, true, false, nullptr, 4, "",
			{ "Steam", "OldLoco", "FutureLoco", "Tender", "CoalCar", "OreCar" } },
		{ "relevant: goods a factory makes pass", false, 0, true, false, nullptr, 1, "", base },
		{ "search in the translation only", false, 0, true, false, nullptr, 0, "hopper", { "CoalCar" } },
		{ "search is case-sensitive", false, 0, true, false, nullptr, 0, "Hopper", {} },
		{ "search in the key", false, 0, true, false, nullptr, 0, "Car", { "CoalCar", "OreCar" } },
	};
	// CoalCar alone gets a translation. A search for hopper can thus match only through the
	// translated name, and one for Car only through the keys.
	use_english("CoalCar\nCoal hopper\n");
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		electrify(c.electrified);
		if(c.year) {
			timeline(c.year);
		}
		else {
			// The timeline is a setting of the world and would otherwise carry over from the case
			// before.
			world().get_settings().set_use_timeline(0);
		}
		depot_frame_t::show_all = c.show_all;
		depot_frame_t::show_retired_vehicles = c.show_retired;
		std::snprintf(depot_frame_t::name_filter_value, sizeof(depot_frame_t::name_filter_value), "%s", c.search);
		rail->set_vehicle_filter(c.goods_filter);
		if(c.stored) {
			store(rail, c.stored);
		}
		// The settings, the filters and the store have to be complete by now, because the
		// constructor fills the lists that are compared next.
		depot_frame_t f(rail);
		EXPECT_EQ(listed(f), c.expect);
		// A type left in the store would be listed in the next case whatever its filters say.
		while(!rail->get_vehicle_list().empty()) {
			rail->sell_vehicle(rail->get_vehicle_list().front());
		}
	}
}


TEST_F(DepotFrameTest, TypesGoToTheirListsAndTabs)
{
	// Without power on the track the electric types are missing, and with them the second tab.
	electrify(true);
	rail->set_vehicle_filter(0);
	depot_frame_t f(rail);
	// Passenger capacity without power puts the coach here, while the same capacity with power
	// sends EMU to the electrics.
	EXPECT_EQ(names(f.get_pas_vec()), (std::set<std::string>{ "Coach" }));
	EXPECT_EQ(names(f.get_electrics_vec()), (std::set<std::string>{ "EMU" }));
	// unpowered without capacity counts as an engine
	EXPECT_EQ(names(f.get_loks_vec()), (std::set<std::string>{ "Steam", "Electro", "OldLoco", "FutureLoco", "Tender" }));
	EXPECT_EQ(names(f.get_waggons_vec()), (std::set<std::string>{ "CoalCar", "OreCar" }));
	EXPECT_EQ(tab_titles(f), (std::vector<std::string>{ "Pas_tab", "Electrics_tab", "Lokomotive_tab", "Waggon_tab" }));
}


TEST_F(DepotFrameTest, SellModeListsOnlyStoredTypesOnceWhateverElseFilters)
{
	// Several filters would drop something here: the year hides OldLoco, the track without power
	// hides Electro, and the search text zzz matches no kind. In sell mode the three stored types
	// are listed all the same.
	timeline(1960);
	for(const char *n : { "OldLoco", "Steam", "Steam", "Electro" }) {
		store(rail, n);
	}
	std::snprintf(depot_frame_t::name_filter_value, sizeof(depot_frame_t::name_filter_value), "%s", "zzz");
	depot_frame_t::show_all = false;
	depot_frame_t f(rail);
	f.set_veh_action(depot_frame_t::va_sell);
	// The constructor filled the lists for buying. They have to be built again after the action
	// changes, or they would still hold the types on offer.
	f.build_vehicle_lists();
	// Counts the list itself, since the set compared next would hide Steam being listed twice for
	// its two stored vehicles.
	EXPECT_EQ(f.get_loks_vec().get_count(), 3u) << "each type once";
	EXPECT_EQ(listed(f), (std::set<std::string>{ "OldLoco", "Steam", "Electro" }));
	// stored types green with their counts, in sell mode
	const system_color_t green = specialcolormap_all_day[140];
	for(const auto &c : { std::pair<const char *, int>{ "Steam", 2 }, { "OldLoco", 1 }, { "Electro", 1 } }) {
		SCOPED_TRACE(c.first);
		const gui_image_list_t::image_data_t *r = f.get_vehicle_record(desc(c.first));
		ASSERT_NE(r, nullptr);
		EXPECT_EQ(r->count, c.second);
		EXPECT_EQ(r->lcolor, green);
		EXPECT_EQ(r->rcolor, green);
	}
}


TEST_F(DepotFrameTest, WagonsWithoutEnginesAndDepotsWithoutTypes)
{
	depot_t *road = place<strassendepot_t>(koord(4, 8), road_wt);
	road->set_vehicle_filter(0);
	depot_frame_t roads(road);
	EXPECT_TRUE(roads.get_loks_vec().empty());
	EXPECT_EQ(names(roads.get_waggons_vec()), (std::set<std::string>{ "Trailer" }));
	// The engine tab is there although its list is empty. The ship depot below, with no types at
	// all, gets its first tab and no other.
	EXPECT_EQ(tab_titles(roads), (std::vector<std::string>{ "LKW_tab", "Anhaenger_tab" }));

	depot_t *ships = place<schiffdepot_t>(koord(8, 8), water_wt);
	depot_frame_t none(ships);
	EXPECT_TRUE(listed(none).empty());
	EXPECT_EQ(tab_titles(none), (std::vector<std::string>{ "Ferry_tab" }));
}


TEST_F(DepotFrameTest, ShowObsoleteOnlyWhenObsoleteVehiclesMayBeBought)
{
	// The window decides about the button when it is built, so each setting gets a window of its
	// own.
	for(bool allowed : { false, true }) {
		world().get_settings().set_allow_buying_obsolete_vehicles(allowed);
		depot_frame_t f(rail);
		EXPECT_EQ(f.has_obsolete_button(), allowed);
	}
}


// --- update_data ----------------------------------------------------------------------

TEST_F(DepotFrameTest, ConvoyCountText)
{
	// The selection counts from 0 and the text from 1: index 1 of three convoys reads "convoi 2 of
	// 3". With -1 nothing is selected and the text gives the number of convoys.
	struct { int convoys; sint32 selected; const char *text; } cases[] = {
		{ 0, -1, "no convois" }, { 1, -1, "1 convoi" }, { 3, -1, "3 convois" }, { 3, 1, "convoi 2 of 3" },
		{ 1, 0, "convoi 1 of 1" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.text);
		// Each case gets its own depot, in column 3 at rows 2 to 6, so the convoys of earlier
		// cases are not counted. The pointer difference is the index of the case.
		depot_t *d = place<bahndepot_t>(koord(3, (sint16)(2 + (&c - cases))), track_wt);
		for(int i = 0; i < c.convoys; i++) {
			convoy(d, { "Steam" });
		}
		depot_frame_t f(d);
		// Three convoys start at index 2, and a depot without convoys gives 0 - 1 = -1, which is
		// also the value for no selection.
		EXPECT_EQ(f.get_selected_convoy_index(), c.convoys - 1) << "the last convoy is selected first";
		f.set_selected_convoy_index(c.selected);
		f.update_data();
		EXPECT_STREQ(f.get_convoi_count_text(), c.text);
		// Entry 0 of the selector stands for no convoy, so convoy 0 is entry 1.
		EXPECT_EQ(f.get_convoy_selector().get_selection(), c.selected + 1);
	}
}


TEST_F(DepotFrameTest, LengthLineOmitsTheCarCountForOneVehicle)
{
	convoy(rail, { "Steam" });
	convoy(rail, { "Steam", "Tender" });
	depot_frame_t f(rail);
	f.set_selected_convoy_index(0);
	// Selecting by index does not count on the texts being rewritten, so update_data is called
	// before they are read.
	f.update_data();
	EXPECT_STREQ(f.get_length_text(), "Station tiles: 1");
	f.set_selected_convoy_index(1);
	f.update_data();
	EXPECT_STREQ(f.get_length_text(), "2 car(s), Station tiles: 1");
}


TEST_F(DepotFrameTest, TwoGoodsOfOneCategoryGiveRangesUntilTheFilterChoosesOne)
{
	factories();
	convoy(rail, { "Steam", "CoalCar", "CoalCar", "CoalCar" });
	depot_frame_t f(rail);
	// 60 t + 3 x 10 t empty; loaded with coal 1 t or ore 2 t a unit
	EXPECT_STREQ(f.get_weight_text(), "Weight: 90.0t, 180.0-270.0t");
	EXPECT_NE(std::strstr(f.get_speed_text(), " km/h, "), nullptr);
	// A dash after the first comma marks a range: loaded with ore the train weighs 270 t, with
	// coal 180 t, and the heavier one is slower.
	EXPECT_NE(std::strchr(std::strstr(f.get_speed_text(), ", "), '-'), nullptr) << f.get_speed_text();
	// Three wagons of 30 units each. The engine adds nothing, and passengers are counted
	// separately.
	EXPECT_EQ(f.get_capacity().get_goods(), 90u);
	EXPECT_EQ(f.get_capacity().get_pax(), 0u);

	// the goods list is passengers, mail, coal, ore: 4 chooses coal
	rail->set_vehicle_filter(4);
	f.update_data();
	// The empty weight stays at 90 t, and the load is now 90 units of coal at 1 t, which gives the
	// single value of 180 t.
	EXPECT_STREQ(f.get_weight_text(), "Weight: 90.0t, 180.0t");
	EXPECT_EQ(std::strchr(std::strstr(f.get_speed_text(), ", "), '-'), nullptr) << f.get_speed_text();
}


// The data lines stay in their columns: one longer than its column is cut
// there and carries its whole text as tooltip, one that fits has none.
TEST_F(DepotFrameTest, DataLinesEndAtTheirColumnsAndACutOneShowsItsTextAsTooltip)
{
	factories();
	convoy(rail, { "Steam", "CoalCar", "CoalCar", "CoalCar" });
	depot_frame_t f(rail);
	const sint16 right_end = (sint16)(f.get_windowsize().w - gui_theme_t::gui_frame_right);
	for(const gui_label_t *line : f.get_data_lines()) {
		SCOPED_TRACE(line->get_text_pointer());
		const bool left = line->get_pos().x < f.get_second_column_x();
		// A line of the left column has to stop one gap before the second column. A line of the
		// right column may run up to the window's frame.
		const sint16 end = left ? (sint16)(f.get_second_column_x() - gui_theme_t::gui_hspace) : right_end;
		EXPECT_LE(line->get_pos().x + line->get_size().w, end);
		const sint32 w = (sint32)proportional_string_width(line->get_text_pointer());
		// Compares pointers and not characters: a cut line has to hand out its own text as
		// tooltip, not a copy of it.
		EXPECT_EQ(line->get_tooltip(), w > line->get_size().w ? line->get_text_pointer() : nullptr);
	}
}


TEST_F(DepotFrameTest, OneGoodsOfTheCategoryGivesOneLoadedValue)
{
	// without factories the goods list has no coal or ore: the load counts as
	// known, with the weight of the category's last goods (ore, 2 t a unit)
	convoy(rail, { "Steam", "CoalCar" });
	depot_frame_t f(rail);
	// 60 t of engine and 10 t of wagon make 70 t empty, and 30 units of ore at 2 t add 60 t.
	EXPECT_STREQ(f.get_weight_text(), "Weight: 70.0t, 130.0t");
	EXPECT_STREQ(f.get_power_text(), "Power:  300 kW");
}


TEST_F(DepotFrameTest, AircraftShowTheirSpeedLimitOnly)
{
	depot_t *hangar = place<airdepot_t>(koord(6, 9), air_wt);
	convoihandle_t cnv = hangar->add_convoi(true);
	convoys.push_back(cnv);
	// The plane is built directly and not bought through the depot, which is why the convoy was
	// added to the list for TearDown by hand above.
	cnv->add_vehikel(new kind_vehicle_t(desc("Plane"), company));
	depot_frame_t f(hangar);
	EXPECT_STREQ(f.get_speed_text(), "Max. speed: 400 km/h");
	EXPECT_EQ(f.get_capacity().get_pax(), 80u);
}


TEST_F(DepotFrameTest, AnEmptyConvoyAndNoConvoy)
{
	convoy(rail, {});
	depot_frame_t f(rail);
	// The text is the key itself, as no translation is loaded. An empty convoy gets this line,
	// while having no convoy leaves the lines blank.
	EXPECT_STREQ(f.get_length_text(), "keine Fahrzeuge");
	EXPECT_STREQ(f.get_speed_text(), "");
	f.set_selected_convoy_index(-1);
	f.update_data();
	EXPECT_STREQ(f.get_length_text(), "");
	EXPECT_STREQ(f.get_weight_text(), "");
}


TEST_F(DepotFrameTest, ColourMarksOfListedAndConvoyVehicles)
{
	const system_color_t green = specialcolormap_all_day[140], red = specialcolormap_all_day[131],
	                     yellow = specialcolormap_all_day[171], blue = specialcolormap_all_day[147];
	timeline(1960);
	// In 1960 OldLoco is retired. Without this switch it would not be listed and its record would
	// be missing.
	depot_frame_t::show_retired_vehicles = true;
	depot_frame_t f(rail);
	// No convoy exists yet, so a kind is judged as if it ran alone: the left bar tells whether it
	// may run first, the right one whether it may run last. Tender is red when selling because
	// none is in store.
	struct { const char *kind; uint8 action; system_color_t left, right; } cases[] = {
		// appending to nothing: the coach may not run first
		{ "Coach", depot_frame_t::va_append, red, red },
		// steam may not run last: only its trailers may follow
		{ "Steam", depot_frame_t::va_append, green, yellow },
		{ "Tender", depot_frame_t::va_append, green, green },
		// retired: blue instead of green
		{ "OldLoco", depot_frame_t::va_append, blue, blue },
		{ "Coach", depot_frame_t::va_insert, yellow, green },
		{ "Tender", depot_frame_t::va_sell, red, red },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(std::string(c.kind) + " action " + std::to_string(c.action));
		f.set_veh_action(c.action);
		// Changes the bars of the listed types in place. The records are looked up afresh for each
		// case by their descriptor.
		f.update_data();
		const gui_image_list_t::image_data_t *r = f.get_vehicle_record(desc(c.kind));
		ASSERT_NE(r, nullptr);
		EXPECT_EQ(r->lcolor, c.left);
		EXPECT_EQ(r->rcolor, c.right);
	}

	// a convoy coach + steam: the coach may not lead, the steam not end
	convoy(rail, { "Coach", "Steam", "OldLoco" });
	// The convoy was made after the window, so it has to be selected before its pictures can be
	// checked.
	f.set_selected_convoy_index(0);
	f.set_veh_action(depot_frame_t::va_append);
	f.update_data();
	const auto &pics = f.get_convoi_pics();
	// Stops the test here if a vehicle is missing, because the lines below index the three
	// pictures.
	ASSERT_EQ(pics.get_count(), 3u);
	EXPECT_EQ(pics[0]->lcolor, yellow);
	// Steam accepts any vehicle in front of it, so the joint between coach and steam is green from
	// both sides.
	EXPECT_EQ(pics[0]->rcolor, green);
	EXPECT_EQ(pics[1]->lcolor, green);
	EXPECT_EQ(pics[1]->rcolor, red) << "steam allows only its trailers behind it";
	EXPECT_EQ(pics[2]->lcolor, blue) << "retired: its green bars turn blue";
	EXPECT_EQ(pics[2]->rcolor, blue);
	// Convoy pictures carry no store count, unlike the listed types.
	EXPECT_EQ(f.get_convoi_pics()[0]->count, 0);
}


TEST_F(DepotFrameTest, HoveredVehicleText)
{
	// Puts a Steam into the store, because the resale value checked below is shown for stored
	// types.
	store(rail, "Steam");
	convoy(rail, { "Steam", "Tender" });
	depot_frame_t *f = new depot_frame_t(rail);
	create_win(10, 10, f, wt_info, (ptrdiff_t)rail);
	const scr_coord pos = win_get_pos(f);
	const scr_coord client(pos.x, (sint16)(pos.y + gui_theme_t::gui_titlebar_height));
	// Without electrified track there is no electrics tab, so the engines are on the second tab
	// and not on the third.
	ASSERT_EQ(tab_titles(*f)[1], "Lokomotive_tab");
	f->get_tabs().set_active_tab_index(1);

	// the cell of "Steam" in the engine list
	const gui_image_list_t &list = f->get_loks_list();
	sint32 index = -1;
	for(uint32 i = 0; i < f->get_loks_vec().get_count(); i++) {
		if(std::string(f->get_loks_vec()[i]->text) == "Steam") {
			index = (sint32)i;
		}
	}
	ASSERT_GE(index, 0);
	// The list keeps a border of 4 pixels on both sides, hence the 8. With three columns the entry
	// of index 5 lies in column 5 % 3 = 2 and row 5 / 3 = 1.
	const sint32 columns = (list.get_size().w - 8) / list.grid.w;
	// Aims at the middle of the cell. The window looks at the mouse while it draws, so each new
	// position needs another draw before the texts are read.
	dr_set_mouse_position(client.x + f->get_tabs().get_pos().x + 4 + (index % columns) * list.grid.w + list.grid.w / 2,
		client.y + f->get_tabs().get_pos().y + gui_tab_panel_t::header_vsize + 4 + (index / columns) * list.grid.h
			+ list.grid.h / 2);
	draw_window(f, pos);
	const std::string left = f->get_info_text(), right = f->get_info_text_right();
	// Searching backwards from position 0 can match only at the start, so this checks what the
	// text begins with.
	EXPECT_EQ(left.rfind("Steam (steam)\n", 0), 0u) << left;
	EXPECT_NE(left.find("Max. speed: 100 km/h\n"), std::string::npos) << left;
	EXPECT_NE(right.find(" - *\n"), std::string::npos) << "never retires: " << right;
	EXPECT_NE(right.find("Restwert:"), std::string::npos) << "a stored type shows its value: " << right;
	EXPECT_STREQ(f->get_number_text(), "");

	// the second vehicle of the convoy
	const gui_image_list_t &pics = f->get_convoi_list();
	// One full cell width and then half of one leads to the middle of the second vehicle.
	dr_set_mouse_position(client.x + gui_theme_t::gui_frame_left + 4 + pics.grid.w + pics.grid.w / 2,
		client.y + gui_theme_t::gui_frame_top + gui_theme_t::gui_button_size.h + gui_theme_t::gui_hspace
			+ large_font_total_height + 4 + pics.grid.h / 2);
	draw_window(f, pos);
	EXPECT_EQ(std::string(f->get_info_text()).rfind("Tender\n", 0), 0u) << f->get_info_text();
	EXPECT_STREQ(f->get_number_text(), "2");
	EXPECT_NE(std::string(f->get_info_text_right()).find("Restwert:"), std::string::npos);

	// off any vehicle nothing is shown
	dr_set_mouse_position(-100, -100);
	// The texts of the last hovered vehicle would remain if drawing wrote them only when the mouse
	// is over one.
	draw_window(f, pos);
	EXPECT_STREQ(f->get_info_text(), "");
	EXPECT_STREQ(f->get_number_text(), "");
	EXPECT_EQ(f->get_new_vehicle_length(), 0);
}


// --- the line selector and the remembered line --------------------------------------

TEST_F(DepotFrameTest, RememberedLineIsEmptyAtStartAndTypedChoicesReachTheAllTypesTab)
{
	depot_frame_t before(rail);
	EXPECT_FALSE(before.get_last_selected_line().is_bound());
	// schedule entries, the new-line entry, the separator
	EXPECT_EQ(before.get_line_selector().count_elements(), 3u);

	linehandle_t line = company->get_line_list().create_line(kelline_t::trainline, company);
	schedule_list_gui_t::remember_line(company->get_player_nr(), kelline_t::trainline, line);
	// The line is remembered for one type, yet asking for type 0, which the unfiltered tab uses,
	// returns it too.
	EXPECT_EQ(schedule_list_gui_t::get_selected_line(company->get_player_nr(), 0), line);
	EXPECT_EQ(schedule_list_gui_t::get_selected_line(company->get_player_nr(), kelline_t::trainline), line);

	depot_frame_t after(rail);
	EXPECT_EQ(after.get_last_selected_line(), line);
	// The remembered line sits at index 2, behind the entry for the schedule and the one for a new
	// line.
	const line_scrollitem_t *item = dynamic_cast<const line_scrollitem_t *>(after.get_line_selector().get_element(2));
	ASSERT_NE(item, nullptr);
	EXPECT_EQ(item->get_line(), line);

	company->get_line_list().delete_line(line);
	// The deleted line must not be offered again: the remembered handle is no longer bound.
	EXPECT_FALSE(schedule_list_gui_t::get_selected_line(company->get_player_nr(), 0).is_bound());
}


TEST_F(DepotFrameTest, LineItemsSortByTheirLeadingNumber)
{
	// Leading numbers compare by value, with or without brackets, so 2 comes before 10 although
	// the character 1 sorts before 2. Names without a number come before numbered ones, and with
	// equal numbers the rest of the name decides, so (7) A precedes (7) B.
	struct { const char *a, *b; bool a_first; } cases[] = {
		{ "(2) Line", "(10) Line", true },
		{ "(10) Line", "(2) Line", false },
		{ "Bravo", "Alpha", false },
		{ "Alpha", "Bravo", true },
		{ "12 Express", "(3) Line", false },
		{ "(3) Line", "12 Express", true },
		{ "Zulu", "(1) Line", true },
		{ "(7) B", "(7) A", false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(std::string(c.a) + " / " + c.b);
		linehandle_t la = company->get_line_list().create_line(kelline_t::trainline, company);
		linehandle_t lb = company->get_line_list().create_line(kelline_t::trainline, company);
		la->set_name(c.a);
		lb->set_name(c.b);
		line_scrollitem_t ia(la), ib(lb);
		EXPECT_EQ(line_scrollitem_t::compare(&ia, &ib), c.a_first);
		// Removes both lines, so a later case starts without them.
		company->get_line_list().delete_line(la);
		company->get_line_list().delete_line(lb);
	}
}


TEST_F(DepotFrameTest, EditingALineItemSendsARenameOnlyForANewText)
{
	linehandle_t line = company->get_line_list().create_line(kelline_t::trainline, company);
	line->set_name("Coast");
	line_scrollitem_t item(line);
	EXPECT_TRUE(item.is_editable());
	// the scenario sees every tool that is sent
	forbidding_scenario_t *rules = new forbidding_scenario_t(&world(), SIMPLE_TOOL | TOOL_RENAME, 12345);
	// The pointer is kept because the list of tools asked about is read from it after each edit.
	world().set_scenario(rules);
	const std::string id = std::to_string(line.get_id());
	struct { const char *text; const char *command; } cases[] = {
		{ "", nullptr }, { nullptr, nullptr }, { "Coast", nullptr }, { "Hills", "Hills" }, { "Coast 2", "Coast 2" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.text ? c.text : "(null)");
		// Counts from here, since the list of asked tools grows over the cases.
		const size_t before = rules->asked.size();
		cbuffer_t command;
		// Checks the decision twice: building the command must report whether there is one, and
		// setting the text must send exactly that many tools. Empty, null and unchanged texts give
		// none.
		EXPECT_EQ(item.get_rename_command(c.text, command), c.command != nullptr);
		item.set_text(c.text);
		EXPECT_EQ(rules->asked.size(), before + (c.command ? 1 : 0)) << "rename tools sent";
		if(c.command) {
			// For a line with id 5 the text Hills gives "l5,Hills".
			EXPECT_EQ(std::string(command.get_str()), "l" + id + "," + c.command);
		}
	}
	company->get_line_list().delete_line(line);
}


TEST_F(DepotFrameTest, ADeletedLinesItemDropsOutAtTheNextDraw)
{
	linehandle_t keep = company->get_line_list().create_line(kelline_t::trainline, company);
	linehandle_t gone = company->get_line_list().create_line(kelline_t::trainline, company);
	gui_scrolled_list_t list(gui_scrolled_list_t::listskin);
	list.set_size(scr_size(200, 100));
	list.append_element(new line_scrollitem_t(keep));
	list.append_element(new line_scrollitem_t(gone));
	company->get_line_list().delete_line(gone);
	// Deleting the line leaves its item in the list, but the item turns invalid and its text
	// empty. The draw below takes it out.
	EXPECT_FALSE(list.get_element(1)->is_valid());
	EXPECT_STREQ(list.get_element(1)->get_text(), "");
	list.draw(scr_coord(0, 0));
	ASSERT_EQ(list.get_count(), 1u);
	EXPECT_EQ(dynamic_cast<line_scrollitem_t *>(list.get_element(0))->get_line(), keep);
	company->get_line_list().delete_line(keep);
}


// --- pictures ---------------------------------------------------------------------------

TEST_F(DepotFrameTest, WindowsDrawnForAPersonToLookAt)
{
	electrify(true);
	world().get_settings().set_use_timeline(0);
	convoy(rail, { "Steam", "Tender", "Coach", "Coach" });
	store(rail, "Steam");
	depot_t *road = place<strassendepot_t>(koord(4, 8), road_wt);
	road->set_vehicle_filter(0);
	convoy(road, { "Trailer" });
	// The checksum covers the whole frame, so any change to the drawing, the colours or the kinds
	// alters it. Look at the bitmap before entering a new number.
	const struct { depot_t *depot; const char *file; uint32 pinned; } cases[] = {
		// pinned after looking at the pictures
		{ rail, "depot_rail.bmp", 3568331691u },
		{ road, "depot_road.bmp", 1176484770u },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.file);
		depot_frame_t *f = new depot_frame_t(c.depot);
		create_win(10, 10, f, wt_info, (ptrdiff_t)c.depot);
		// Chooses the first tab explicitly, so the picture does not depend on which one the window
		// opens with.
		f->get_tabs().set_active_tab_index(0);
		// Paints over the window of the case before, whose pixels would otherwise count in the
		// checksum.
		fb_clear(specialcolormap_all_day[166]);
		draw_window(f, win_get_pos(f));
		EXPECT_EQ(dr_screenshot(picture_path(c.file).c_str(), 0, 0, 640, 480), 1);
		EXPECT_EQ(fb_checksum(), c.pinned);
		destroy_win((ptrdiff_t)c.depot);
	}
}

// --- the actions -----------------------------------------------------------------------

TEST_F(DepotActionsTest, StartSendsOneOrAllByTheModifiersHeld)
{
	const convoihandle_t cnv = convoy(rail, { "Steam", "Tender" });
	depot_frame_t *f = open(rail);
	f->set_selected_convoy_index(0);
	const struct { const char *what; uint32 mod; char command; } cases[] = {
		{ "no modifier: the selected convoy", 0, 'b' },
		{ "Control alone: every convoy of the depot", KEY_MOD_CTRL, 'B' },
		{ "Shift and Control: the selected one", KEY_MOD_CTRL | KEY_MOD_SHIFT, 'b' },
		{ "Shift alone: the selected one", KEY_MOD_SHIFT, 'b' },
	};
	// Created after the window is open, so that it sees the commands of the clicks alone.
	sent_commands_t sent;
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// The button looks at the modifiers when it is clicked, so they have to be held before.
		hold_modifiers(c.mod);
		click_component(*f, f->get_start_button());
		// Comparing the whole list also fails when a click sends twice. For the capital B the text
		// still names the selected convoy, although the command is meant for the whole depot.
		EXPECT_EQ(sent.take(), std::vector<std::string>{ depot_cmd(rail, c.command, cnv) });
	}
}


TEST_F(DepotActionsTest, ConvoyVehicleClicksLeaveFromTheFirstCarOfAFixedUnit)
{
	depot_t *mono = place<monoraildepot_t>(koord(6, 3), monorail_wt);
	const convoihandle_t cnv = convoy(mono, { "MonoHead", "MonoMid", "MonoTail", "MonoHead" });
	depot_frame_t *f = open(mono);
	f->set_selected_convoy_index(0);
	f->update_data();
	// Positions 0 to 2 form one unit, because each car allows just the next one behind it. A click
	// on position 2 therefore goes back to 0, while the second MonoHead at 3 is not tied to the
	// tail in front of it.
	const struct { const char *what; uint32 position; bool twice; char command; const char *extra; } cases[] = {
		{ "the third car of the unit: the whole unit from its first", 2, false, 'r', "0" },
		{ "a double click: from there to the end", 2, true, 'R', "0" },
		{ "the first car of the next unit is its own start", 3, false, 'r', "3" },
	};
	sent_commands_t sent;
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		click_convoy_vehicle(*f, c.position, c.twice);
		const std::vector<std::string> got = sent.take();
		ASSERT_FALSE(got.empty());
		// Compares the last command, so one sent before it does not fail the case. The check above
		// keeps back() from being called on an empty list.
		EXPECT_EQ(got.back(), depot_cmd(mono, c.command, cnv, c.extra));
	}
}


TEST_F(DepotActionsTest, ListedVehicleClicksAndThePendingGate)
{
	depot_frame_t *f = open(rail);
	ASSERT_EQ(f->get_selected_convoy_index(), -1) << "no convoy: a new one";
	const sint32 steam = index_of(f->get_loks_vec(), "Steam");
	const sint32 coach = index_of(f->get_pas_vec(), "Coach");
	ASSERT_GE(steam, 0);
	ASSERT_GE(coach, 0);
	sent_commands_t sent;

	// the coach may not run first: a red bar, nothing sent
	f->action_triggered(&f->get_pas_list(), value_t(coach));
	EXPECT_TRUE(sent.take().empty());
	EXPECT_FALSE(rail->is_command_pending());

	// the first buy creates a convoy: the window waits for it
	f->action_triggered(&f->get_loks_list(), value_t(steam));
	// The command carries an unbound handle, because the convoy is to be created by it.
	EXPECT_EQ(sent.take(), std::vector<std::string>{ depot_cmd(rail, 'a', convoihandle_t(), "Steam") });
	EXPECT_TRUE(rail->is_command_pending());
	// Tries both a further buy and a click on the sell button while the first command is pending.
	// Neither may send anything, or a quick double click would create two convoys.
	f->action_triggered(&f->get_loks_list(), value_t(steam));
	click_component(*f, f->get_sell_button());
	EXPECT_TRUE(sent.take().empty()) << "a second click before the convoy exists";

	// the window takes input again once its depot has been refreshed
	rail->update_win();
	EXPECT_FALSE(rail->is_command_pending());
	f->set_veh_action(depot_frame_t::va_sell);
	f->build_vehicle_lists();
	store(rail, "Tender");
	// When selling, the list holds stored types only, so the Tender appears after this rebuild.
	// Its index is taken afterwards, since positions shift when the lists are built again.
	f->build_vehicle_lists();
	const sint32 tender = index_of(f->get_loks_vec(), "Tender");
	ASSERT_GE(tender, 0);
	f->action_triggered(&f->get_loks_list(), value_t(tender));
	EXPECT_EQ(sent.take(), std::vector<std::string>{ depot_cmd(rail, 's', convoihandle_t(), "Tender") });
	EXPECT_FALSE(rail->is_command_pending()) << "selling creates no convoy";
}


// A vehicle command the depot tool refuses, or one it carries out without
// creating anything, leaves the window taking input.
TEST_F(DepotActionsTest, ARefusedVehicleCommandLeavesTheWindowResponsive)
{
	world().init_new_player(3, 1);
	player_t *other = world().get_player(3);
	ASSERT_NE(other, nullptr);
	const struct { const char *what; player_t *as; const char *kind; } cases[] = {
		{ "the tool refuses another company", other, "Steam" },
		{ "the depot refuses an unknown kind", company, "NoSuchKind" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		// Sets by hand the state that a first buy leaves behind. The tool has to clear it even
		// though no convoy comes of the command.
		rail->set_command_pending();
		tool_t *tool = create_tool(TOOL_CHANGE_DEPOT | SIMPLE_TOOL);
		const std::string text = rail->depot_command_text('a', convoihandle_t(), c.kind);
		// The tool keeps a pointer into the string, so the text has to live until the tool has
		// run.
		tool->default_param = text.c_str();
		world().set_tool(tool, c.as);
		delete tool;
		EXPECT_FALSE(rail->is_command_pending());
		// Shows that the command really was turned down and did not clear the pending state by
		// succeeding.
		EXPECT_EQ(rail->convoi_count(), 0u);
	}
	// and the window acts again
	depot_frame_t *f = open(rail);
	// No sent_commands_t is active here, so the click is carried out and buys a real convoy.
	f->action_triggered(&f->get_loks_list(), value_t(index_of(f->get_loks_vec(), "Steam")));
	EXPECT_EQ(rail->convoi_count(), 1u) << "the click bought a convoy";
	// The window created this convoy and not the helper, so it has to be handed to TearDown.
	for(convoihandle_t c : rail->get_convoy_list()) {
		convoys.push_back(c);
	}
}


TEST_F(DepotActionsTest, CopyOfRetiredTypesIsRefusedWhenObsoleteOnesMayNotBeBought)
{
	const convoihandle_t cnv = convoy(rail, { "OldLoco" });
	// Starts the timeline after the purchase: OldLoco is already in the convoy when it becomes a
	// retired type.
	timeline(1960);
	const struct { const char *what; bool allowed; bool stored; bool sends; } cases[] = {
		{ "retired and not in store: refused", false, false, false },
		{ "a stored one covers it", false, true, true },
		{ "obsolete ones may be bought", true, false, true },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		world().get_settings().set_allow_buying_obsolete_vehicles(c.allowed);
		if(c.stored) {
			store(rail, "OldLoco");
		}
		depot_frame_t *f = open(rail);
		f->set_selected_convoy_index(0);
		{
			sent_commands_t sent;
			// Copying needs another vehicle of each kind in the convoy. A retired one must come
			// from the store unless the setting allows buying it, in which case the empty store
			// does not matter.
			click_component(*f, f->get_copy_button());
			EXPECT_EQ(sent.take(), c.sends ? std::vector<std::string>{ depot_cmd(rail, 'c', cnv) } : std::vector<std::string>{});
		}
		// A refusal opens a message on top of the depot window. When the copy is sent the top
		// window is the depot's own and the cast gives null.
		const news_img *refusal = dynamic_cast<const news_img *>(win_get_top());
		EXPECT_EQ(refusal != nullptr, !c.sends);
		destroy_all_win(true);
		// Sells the stored OldLoco, which would otherwise still cover the copy in the next case.
		while(!rail->get_vehicle_list().empty()) {
			rail->sell_vehicle(rail->get_vehicle_list().front());
		}
	}
}


TEST_F(DepotActionsTest, CreateNewLineOnlyFromTheOpenedList)
{
	depot_frame_t *f = open(rail);
	gui_combobox_t &lines = f->get_line_selector();
	ASSERT_EQ(lines.get_selection(), 0);
	sent_commands_t sent;

	// stepping onto "<create new line>" with the arrows
	const event_t down = test_events::key(KEL_KEY_DOWN);
	// The arrow key changes the selection without opening the list. Acting on it would create a
	// line each time someone merely passes the entry.
	lines.infowin_event(&down);
	EXPECT_EQ(lines.get_selection(), 1);
	EXPECT_TRUE(sent.take().empty());

	// chosen from the opened list
	lines.set_selection(0);
	// Opens the list with a real click, because the same entry counts as chosen only from there.
	click_component(*f, lines);
	ASSERT_TRUE(lines.is_open());
	lines.action_triggered(&lines.get_drop_list(), value_t(1));
	const event_t enter = test_events::key(KEL_KEY_ENTER);
	// Confirms the choice. No convoy is selected, so the command goes to the depot with an unbound
	// handle.
	lines.infowin_event(&enter);
	EXPECT_EQ(sent.take(), std::vector<std::string>{ depot_cmd(rail, 'l', convoihandle_t(), "") });
}


TEST_F(DepotActionsTest, ChoosingALineSendsItToTheConvoyAndNoLineClearsTheSchedule)
{
	const convoihandle_t cnv = convoy(rail, { "Steam", "Tender" });
	const linehandle_t line = company->get_line_list().create_line(kelline_t::trainline, company);
	depot_frame_t *f = open(rail);
	f->set_selected_convoy_index(0);
	f->build_vehicle_lists();
	gui_combobox_t &lines = f->get_line_selector();
	sint32 entry = -1;
	for(uint32 i = 0; i < lines.count_elements(); i++) {
		// Entries that are not lines give null in the cast and are passed over. Searching by line
		// keeps the test independent of how many fixed entries come first.
		if(const line_scrollitem_t *item = dynamic_cast<const line_scrollitem_t *>(lines.get_element((sint32)i))) {
			if(item->get_line() == line) {
				entry = (sint32)i;
			}
		}
	}
	ASSERT_GE(entry, 0);
	sent_commands_t sent;
	f->action_triggered(&lines, value_t(entry));
	EXPECT_EQ(sent.take(), std::vector<std::string>{ "convoy l," + std::to_string(cnv.get_id()) + "," + std::to_string(line.get_id()) });
	// The depot remembers the choice as well, apart from the command that goes to the convoy.
	EXPECT_EQ(rail->get_preselected_line(), line);

	// Entry 0 stands for no line. It sends a schedule to the convoy in place of a line id.
	f->action_triggered(&lines, value_t(0));
	const std::vector<std::string> got = sent.take();
	ASSERT_EQ(got.size(), 1u);
	EXPECT_EQ(got[0].rfind("convoy g," + std::to_string(cnv.get_id()) + ",", 0), 0u) << got[0];
	// Works on a copy, so that parsing the text does not change the convoy's schedule. The copy
	// belongs to the test and is deleted at the end.
	schedule_t *cleared = cnv->create_schedule()->copy();
	const std::string text = got[0].substr(got[0].find(',', 8) + 1);
	EXPECT_TRUE(cleared->sscanf_schedule(text.c_str())) << text;
	EXPECT_TRUE(cleared->empty());
	delete cleared;
}


TEST_F(DepotActionsTest, NextAndPreviousStepThroughTheCompanysDepotsOfTheType)
{
	window_services_gui_t windows;
	set_window_services(&windows);
	depot_t *second = place<bahndepot_t>(koord(5, 7), track_wt);
	// A depot of the same company but another type. Stepping has to pass over it, or next from the
	// second rail depot would stop here instead of wrapping to the first.
	place<strassendepot_t>(koord(9, 9), road_wt);
	const struct { const char *what; depot_t *from; uint32 code; depot_t *to; } cases[] = {
		{ "next", rail, 1, second },
		{ "next from the last wraps to the first", second, 1, rail },
		{ "previous from the first wraps to the last", rail, 2, second },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		open(c.from);
		event_t next;
		next.ev_class = EV_WINDOW_NEXT;
		// Code 1 asks for the next depot and 2 for the previous one. With two rail depots both
		// directions end at the other one.
		next.ev_code = c.code;
		// The event closes the very window that receives it, so the window is looked up by magic
		// number afterwards and no pointer to it is kept.
		win_get_magic((ptrdiff_t)c.from)->infowin_event(&next);
		EXPECT_EQ(win_get_magic((ptrdiff_t)c.from), nullptr);
		EXPECT_NE(dynamic_cast<depot_frame_t *>(win_get_magic((ptrdiff_t)c.to)), nullptr);
		destroy_all_win(true);
	}
}


TEST_F(DepotActionsTest, AnotherCompanyCanNeitherClickNorSend)
{
	const convoihandle_t cnv = convoy(rail, { "Steam" });
	// The company has to exist before it can become the active player below.
	world().init_new_player(3, 1);
	depot_frame_t *f = open(rail);
	f->set_selected_convoy_index(0);
	world().switch_active_player(3, true);
	sent_commands_t sent;
	click_component(*f, f->get_start_button());
	EXPECT_TRUE(sent.take().empty());
	// The button is disabled as well, so the player can see that the depot belongs to another
	// company.
	EXPECT_FALSE(f->get_start_button().enabled);
	world().switch_active_player(0, true);
	// The same window works again once its owner is active, which shows that the block follows the
	// active player and is not fixed when the window opens.
	click_component(*f, f->get_start_button());
	EXPECT_EQ(sent.take(), std::vector<std::string>{ depot_cmd(rail, 'b', cnv) });
}

#endif

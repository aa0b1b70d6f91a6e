// Saving and loading the whole game: round trips in every stream mode, the
// refused and damaged files, and the records the world writes itself.

#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelconvoi.h"
#include "kelhalt.h"
#include "kelline.h"
#include "kellinemgmt.h"
#include "kelmesg.h"
#include "kelworld.h"
#include "display/viewport.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "gui/components/gui_flowtext.h"
#include "dataobj/schedule.h"
#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "boden/grund.h"
#include "boden/wege/strasse.h"
#include "bauer/wegbauer.h"
#include "descriptor/building_desc.h"
#include "pakwriter/building_nodes.h"
#include "pakwriter/crossing_sign_vehicle_nodes.h"
#include "player/finance.h"
#include "player/kelplay.h"
#include "support/factory_paks.h"
#include "support/fake_window_services.h"
#include "support/log_capture.h"
#include "support/tempdir.h"
#include "support/test_world.h"
#include "support/vehicle_kinds.h"
#include "support/way_paks.h"
#include "vehicle/vehicle.h"

namespace {

class WorldSave : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;
	std::vector<std::string> shown;
	fake_window_services_t windows;
	const char *saved_user_dir = nullptr;
	plainstring saved_motd;
	bool saved_restore_ui = false;
	plainstring saved_pak;

	static WorldSave *current;

	void SetUp() override
	{
		current = this;
		saved_user_dir = env_t::user_dir;
		saved_motd = env_t::server_motd_filename;
		saved_restore_ui = env_t::restore_UI;
		saved_pak = env_t::objfilename;
		env_t::objfilename = "pak.test/";
		env_t::user_dir = nullptr;
		env_t::server_motd_filename = "";
		env_t::restore_UI = false;
		windows.on_show_info_window = [](const char *text, bool) { current->shown.push_back(text); };
		windows.on_show_help_text = [](const char *text, uint32) { current->shown.push_back(text); };
		w = std::make_unique<test_world_t>(12, 10);
		build();
	}

	void TearDown() override
	{
		w.reset();
		env_t::user_dir = saved_user_dir;
		env_t::server_motd_filename = saved_motd;
		env_t::restore_UI = saved_restore_ui;
		env_t::objfilename = saved_pak;
		current = nullptr;
	}

	karte_t &world() { return w->world(); }

	// Hills, a lake, a coast, a second company with bookings and news.
	void build()
	{
		w->set_land(koord(2, 2), 0, slope_t::north);
		w->set_land(koord(3, 3), 1, slope_t::flat);
		w->set_land(koord(4, 3), 1, slope_t::east);
		w->set_water(koord(8, 6), -2, -3);
		w->set_water(koord(9, 6), -2, -3);
		w->set_water(koord(8, 7), -2, -3);
		ASSERT_EQ(world().init_new_player(5, 1), nullptr);
		player_t::book_construction_costs(world().get_player(0), -12345, koord(1, 1));
		player_t::book_construction_costs(world().get_player(5), -777, koord(2, 2));
		world().get_message()->add_message("A saved message", koord(3, 3), message_t::news_general, 0x800005);
		// the game is saved with the view where it is
		world().get_viewport()->change_world_position(koord(6, 4));
		world().get_settings().set_filename("before");
	}

	std::string save(const std::string &name, int mode)
	{
		const std::string path = dir.file(name);
		EXPECT_TRUE(world().save(path.c_str(), mode, env_t::savegame_version_str, true)) << name;
		return temp_dir_t::read(path);
	}
};

WorldSave *WorldSave::current = nullptr;

} // namespace


TEST_F(WorldSave, EveryModeRoundTripsToIdenticalFiles)
{
	const struct { int mode; const char *name; } modes[] = {
		{ loadsave_t::binary, "bin" }, { loadsave_t::xml, "xml" }, { loadsave_t::zipped, "gz" },
		{ loadsave_t::xml_zipped, "xgz" }, { loadsave_t::bzip2, "bz" }, { loadsave_t::xml_bzip2, "xbz" },
	};
	for(const auto &m : modes) {
		SCOPED_TRACE(m.name);
		const std::string first = dir.file(std::string(m.name) + "1.sve");
		ASSERT_TRUE(world().save(first.c_str(), m.mode, env_t::savegame_version_str, true));
		ASSERT_TRUE(world().load(first.c_str())) << (shown.empty() ? "" : shown.back());
		const std::string second = save(std::string(m.name) + "2.sve", m.mode);
		ASSERT_TRUE(world().load(dir.file(std::string(m.name) + "2.sve").c_str()));
		const std::string third = save(std::string(m.name) + "3.sve", m.mode);
		ASSERT_FALSE(second.empty());
		EXPECT_TRUE(second == third);

		// What was stored came back.
		EXPECT_EQ(world().get_size(), koord(12, 10));
		ASSERT_NE(world().get_player(5), nullptr);
		EXPECT_EQ(world().get_player(2), nullptr);
		EXPECT_EQ(world().get_player(5)->get_finance()->get_account_balance(),
			world().get_player(5)->get_finance()->get_starting_money() - 777);
		EXPECT_EQ(w->surface(koord(2, 2))->get_grund_hang(), slope_t::north);
		EXPECT_EQ(w->surface(koord(8, 6))->get_typ(), grund_t::wasser);
		EXPECT_EQ(world().get_saved_view(), koord(6, 4));
		EXPECT_EQ(world().get_viewport()->get_world_position(), koord(6, 4));
		EXPECT_EQ(world().get_message()->get_list().get_count(), 1u);
		EXPECT_TRUE(world().is_world_ready());
	}
}


TEST_F(WorldSave, FileNameAndMessagesFollowTheSilentFlag)
{
	const std::string path = dir.file("loud.sve");
	ASSERT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
	EXPECT_STREQ(world().get_settings().get_filename(), "before");
	EXPECT_TRUE(shown.empty());
	ASSERT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, false));
	EXPECT_STREQ(world().get_settings().get_filename(), path.c_str());
	ASSERT_EQ(shown.size(), 1u);
	EXPECT_EQ(shown[0], "Spielstand wurde\ngespeichert!\n");
}


TEST_F(WorldSave, AFileThatCannotBeWrittenKeepsTheOldOne)
{
	const std::string path = dir.file("missing/dir/game.sve");
	EXPECT_FALSE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, false));
	ASSERT_EQ(shown.size(), 1u);
	EXPECT_EQ(shown[0], "Kann Spielstand\nnicht speichern.\n");
	EXPECT_STREQ(world().get_settings().get_filename(), "before");
}


TEST_F(WorldSave, AfterARefusedLoadNothingIsSavedOverTheLastFile)
{
	// A refused load leaves no world; quitting may still save (the quit's
	// autosave, a server's restore file), which must keep the last file.
	const std::string good = save("last.sve", loadsave_t::binary);
	ASSERT_TRUE(dir.write("cut.sve", good.substr(0, good.size() / 2)));
	ASSERT_FALSE(world().load(dir.file("cut.sve").c_str()));
	for(bool silent : { true, false }) {
		SCOPED_TRACE(silent ? "silent" : "shown");
		shown.clear();
		EXPECT_FALSE(world().save(dir.file("last.sve").c_str(), loadsave_t::binary, env_t::savegame_version_str, silent));
		EXPECT_TRUE(temp_dir_t::read(dir.file("last.sve")) == good) << "the last file was replaced";
		EXPECT_EQ(shown.size(), silent ? 0u : 1u);
	}
	// The next good file loads and saves again.
	ASSERT_TRUE(world().load(dir.file("last.sve").c_str()));
	EXPECT_TRUE(world().save(dir.file("again.sve").c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
}


TEST_F(WorldSave, RefusedAndDamagedFilesNameTheirFault)
{
	const std::string good = save("good.sve", loadsave_t::binary);
	ASSERT_GT(good.size(), 200u);
	// The header's version text decides: too old and too new are refused.
	auto with_version = [&](const char *v) {
		std::string s = good;
		const size_t at = s.find("0.120.7.21");
		EXPECT_NE(at, std::string::npos);
		s.replace(at, 10, v);
		return s;
	};
	const struct { const char *name; std::string content; const char *message; } cases[] = {
		{ "old.sve", with_version("0.84.5.21 "), "WRONGSAVE" },
		{ "new.sve", with_version("0.120.8.21"), "WRONGSAVE" },
		{ "none.sve", "", "WRONGSAVE" },
		{ "gone.sve", "", "Kann Spielstand\nnicht laden.\n" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.name);
		if(std::string(c.name) != "gone.sve") {
			ASSERT_TRUE(dir.write(c.name, c.content));
		}
		shown.clear();
		EXPECT_FALSE(world().load(dir.file(c.name).c_str()));
		ASSERT_FALSE(shown.empty());
		EXPECT_EQ(shown.back(), c.message);
		// Refused before reading: the world stays as it was.
		EXPECT_EQ(world().get_player(5) != nullptr, true);
	}
	ASSERT_TRUE(dir.write("again.sve", good));
	EXPECT_TRUE(world().load(dir.file("again.sve").c_str())) << (shown.empty() ? "" : shown.back());
}


TEST_F(WorldSave, TheMessageOfTheDayIsCutAndShownAsPlainText)
{
	env_t::user_dir = nullptr;
	const std::string motd_path = dir.file("motd.txt");
	env_t::server_motd_filename = motd_path.c_str();
	const std::string markup = "<title>t</title><a href=\"x\">Rules</a> &amp; A&B <h1>x</h1>";
	std::string big(40000, 'a');
	big.replace(0, markup.size(), markup);
	ASSERT_TRUE(dir.write("motd.txt", big));
	const std::string path = dir.file("motd.sve");
	ASSERT_TRUE(world().save(path.c_str(), loadsave_t::xml, env_t::savegame_version_str, true));
	const std::string xml = temp_dir_t::read(path);
	EXPECT_NE(xml.find(std::string(32759 - markup.size(), 'a')), std::string::npos);
	EXPECT_EQ(xml.find(std::string(32760 - markup.size(), 'a')), std::string::npos);

	shown.clear();
	ASSERT_TRUE(world().load(path.c_str()));
	ASSERT_GE(shown.size(), 1u);
	// The help window reads the text as plain words: every character as
	// the server wrote it, no title, no link, no style.
	gui_flowtext_t help;
	help.set_text(shown[0].c_str());
	EXPECT_STREQ(help.get_title(), "");
	EXPECT_TRUE(help.get_links().empty());
	std::string words;
	for(const auto &node : help.get_nodes()) {
		ASSERT_TRUE(node.kind == gui_flowtext_t::node_t::word || node.kind == gui_flowtext_t::node_t::glued_word);
		words += node.text.c_str();
		words += node.kind == gui_flowtext_t::node_t::word ? " " : "";
	}
	EXPECT_EQ(words.rfind("<title>t</title><a href=\"x\">Rules</a> &amp; A&B <h1>x</h1>aaa", 0), 0u) << words.substr(0, 80);
}


TEST_F(WorldSave, ADamagedFileCostsTheWorldNotTheProgram)
{
	// Files cut or spoilt at many places in every compression: each load
	// ends with false and a message (the stream's own fatal errors are
	// caught for the load), and the next good file loads into a clean world.
	const struct { int mode; const char *name; } modes[] = {
		{ loadsave_t::binary, "bin" }, { loadsave_t::xml, "xml" },
		{ loadsave_t::zipped, "gz" }, { loadsave_t::bzip2, "bz" },
	};
	for(const auto &m : modes) {
		SCOPED_TRACE(m.name);
		const std::string good = save(std::string("good.") + m.name, m.mode);
		ASSERT_GT(good.size(), 100u);
		for(int i = 1; i <= 24; i++) {
			const size_t at = good.size() * (size_t)i / 25;
			for(bool cut : { true, false }) {
				SCOPED_TRACE(testing::Message() << (cut ? "cut at " : "spoilt at ") << at);
				std::string bad = good;
				if(cut) {
					bad.resize(at);
				}
				else {
					for(size_t k = at; k < at + 8 && k < bad.size(); k++) {
						bad[k] = (char)(bad[k] ^ 0x5A);
					}
				}
				ASSERT_TRUE(dir.write("bad.sve", bad));
				shown.clear();
				if(!world().load(dir.file("bad.sve").c_str())) {
					EXPECT_FALSE(shown.empty());
					EXPECT_FALSE(world().is_world_ready());
				}
			}
		}
		ASSERT_TRUE(dir.write("again.sve", good));
		ASSERT_TRUE(world().load(dir.file("again.sve").c_str())) << (shown.empty() ? "" : shown.back());
		EXPECT_EQ(world().get_size(), koord(12, 10));
		EXPECT_EQ(w->surface(koord(8, 6))->get_typ(), grund_t::wasser);
	}
	// A cut file names its fault.
	const std::string good = save("good.gz", loadsave_t::zipped);
	ASSERT_TRUE(dir.write("cut.sve", good.substr(0, good.size() / 2)));
	shown.clear();
	EXPECT_FALSE(world().load(dir.file("cut.sve").c_str()));
	ASSERT_FALSE(shown.empty());
	EXPECT_TRUE(shown.back() == "Savegame file mangled (too short)!" || shown.back() == "savegame corrupt, not enough data")
		<< shown.back();
}


TEST_F(WorldSave, MissingDescriptorsAreListedOnceEach)
{
	karte_t::clear_missing_paks();
	karte_t::add_missing_paks("LostRoad", karte_t::MISSING_WAY);
	karte_t::add_missing_paks("LostFactory", karte_t::MISSING_FACTORY);
	karte_t::add_missing_paks("LostRoad", karte_t::MISSING_FACTORY);
	const std::string text = karte_t::missing_paks_text();
	const size_t severe = text.find("Pak which may cause severe errors:");
	const size_t visual = text.find("Pak which may cause visual errors:");
	ASSERT_NE(severe, std::string::npos);
	ASSERT_NE(visual, std::string::npos);
	EXPECT_LT(severe, text.find("LostFactory"));
	EXPECT_LT(visual, text.find("LostRoad"));
	EXPECT_EQ(text.find("LostRoad"), text.rfind("LostRoad"));
	karte_t::clear_missing_paks();
}


TEST(LoadsaveShortBzip2, AFileShorterThanEightyBytesReadsBack)
{
	temp_dir_t dir;
	const std::string path = dir.file("tiny.sve");
	loadsave_t out;
	ASSERT_TRUE(out.wr_open(path.c_str(), loadsave_t::bzip2, "p/", "0.120.7.18"));
	sint32 v = 4711;
	out.rdwr_long(v);
	ASSERT_EQ(out.close(), nullptr);
	ASSERT_LT(temp_dir_t::read(path).size(), 80u);

	loadsave_t in;
	ASSERT_TRUE(in.rd_open(path.c_str()));
	EXPECT_TRUE(in.is_bzip2());
	sint32 back = 0;
	in.rdwr_long(back);
	EXPECT_EQ(back, 4711);
	EXPECT_EQ(in.close(), nullptr);
}


namespace {

// A world with two named stops and a convoy of two vehicles driving
// between them, outside any depot.
class WorldSaveTransport : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;
	kind_vehicle_loaders_t loaders;
	halthandle_t north, south;
	plainstring saved_pak;

	void SetUp() override
	{
		saved_pak = env_t::objfilename;
		env_t::objfilename = "pak.test/";
		haltestelle_t::destroy_all();
		vehicle_builder_t::reset();
		reset_factory_registries();
		pak_building_t b;
		b.name = "BusStop";
		b.type = building_desc_t::station;
		b.extra_data = road_wt;
		b.enables = 1;
		b.capacity = 32;
		b.level = 1;
		b.layouts = 4;
		std::vector<pak_node_t> nodes;
		nodes.push_back(pak_uniform_building_node(b, one_pixel_image()));
		for(const auto &[name, power] : { std::pair<const char *, uint32>{ "Tractor", 300 }, { "Trailer", 0 } }) {
			pak_vehicle_t v = plain_vehicle_kind(name);
			v.topspeed = 80;
			v.power = power;
			v.weight = 9000;
			// A whole tile each: two vehicles on neighbouring tiles stand
			// as a train in order.
			v.len = 16;
			nodes.push_back(pak_vehicle_node(v));
		}
		load_factory_pak(dir, std::move(nodes));
		hausbauer_t::new_world();
		test_world_t::options_t o;
		o.textures = false;
		w = std::make_unique<test_world_t>(12, 10, o);
		build();
	}

	void TearDown() override
	{
		w.reset();
		haltestelle_t::destroy_all();
		reset_factory_registries();
		env_t::objfilename = saved_pak;
	}

	karte_t &world() { return w->world(); }

	void build()
	{
		player_t *owner = world().get_player(0);
		const building_desc_t *stop = hausbauer_t::get_desc("BusStop");
		north = haltestelle_t::create(koord(2, 4), owner);
		south = haltestelle_t::create(koord(9, 4), owner);
		hausbauer_t::build_station_extension_depot(owner, koord3d(2, 4, 0), 0, stop, &north);
		hausbauer_t::build_station_extension_depot(owner, koord3d(3, 4, 0), 0, stop, &north);
		hausbauer_t::build_station_extension_depot(owner, koord3d(9, 4, 0), 0, stop, &south);
		ASSERT_TRUE(north.is_bound() && south.is_bound());
		north->set_name("North");
		south->set_name("South");

		convoi_t *cnv = new convoi_t(owner);
		const char *kinds[] = { "Tractor", "Trailer" };
		for(int i = 0; i < 2; i++) {
			kind_vehicle_t *v = new kind_vehicle_t(vehicle_builder_t::get_info(kinds[i]), owner);
			const koord3d at(6 - i, 4, 0);
			v->set_pos(at);
			v->set_direction(v->calc_set_direction(at - koord3d(1, 0, 0), at));
			ASSERT_TRUE(w->surface(at.get_2d())->obj_add(v));
			v->clear_flag(obj_t::not_on_map);
			ASSERT_TRUE(cnv->add_vehikel(v));
		}
		for(sint16 x = 5; x <= 9; x++) {
			cnv->get_route()->append(koord3d(x, 4, 0));
		}
		auto *s = new truck_schedule_t();
		s->entries.append(schedule_entry_t(koord3d(3, 4, 0), 0, 0));
		s->entries.append(schedule_entry_t(koord3d(9, 4, 0), 0, 0));
		s->set_current_stop(1);
		ASSERT_TRUE(cnv->set_schedule(s));
		const linehandle_t line = owner->get_line_list().create_line(kelline_t::truckline, owner, cnv->get_schedule());
		cnv->set_line(line);
		ASSERT_EQ(cnv->get_line(), line);
		cnv->set_name("Shuttle", false);
		cnv->set_state(convoi_t::DRIVING);
		cnv->set_akt_speed(500);
		world().get_sync_list_main().add(cnv);
	}
};

} // namespace


TEST_F(WorldSaveTransport, StopsAndConvoysComeBackInEveryMode)
{
	const struct { int mode; const char *name; } modes[] = {
		{ loadsave_t::binary, "bin" }, { loadsave_t::xml, "xml" }, { loadsave_t::zipped, "gz" },
		{ loadsave_t::xml_zipped, "xgz" }, { loadsave_t::bzip2, "bz" }, { loadsave_t::xml_bzip2, "xbz" },
	};
	for(const auto &m : modes) {
		SCOPED_TRACE(m.name);
		std::string files[3];
		for(int i = 0; i < 3; i++) {
			const std::string path = dir.file(std::string(m.name) + std::to_string(i) + ".sve");
			ASSERT_TRUE(world().save(path.c_str(), m.mode, env_t::savegame_version_str, true));
			// The file compared is the stream's content, whatever the packing.
			loadsave_t in;
			ASSERT_TRUE(in.rd_open(path.c_str()));
			std::string content;
			char buf[4096];
			size_t got;
			while((got = in.read(buf, sizeof(buf))) > 0) {
				content.append(buf, got);
			}
			files[i] = content;
			ASSERT_TRUE(world().load(path.c_str()));
		}
		EXPECT_FALSE(files[1].empty());
		EXPECT_TRUE(files[1] == files[2]);

		const auto &stops = haltestelle_t::get_alle_haltestellen();
		ASSERT_EQ(stops.get_count(), 2u);
		const halthandle_t n = haltestelle_t::get_halt_by_name("North");
		const halthandle_t s = haltestelle_t::get_halt_by_name("South");
		ASSERT_TRUE(n.is_bound() && s.is_bound());
		EXPECT_EQ(n->get_tile_count(), 2u);
		EXPECT_EQ(s->get_basis_pos(), koord(9, 4));
		EXPECT_EQ(n->get_owner(), world().get_player(0));
		EXPECT_NE(n->get_station_type() & haltestelle_t::busstop, 0u);

		ASSERT_EQ(world().convoys().get_count(), 1u);
		const convoi_t *cnv = world().convoys()[0].get_rep();
		EXPECT_STREQ(cnv->get_internal_name(), "Shuttle");
		EXPECT_EQ(cnv->get_state(), convoi_t::DRIVING);
		EXPECT_EQ(cnv->get_akt_speed(), 500);
		ASSERT_EQ(cnv->get_vehicle_count(), 2);
		EXPECT_EQ(cnv->get_vehikel(0)->get_desc(), vehicle_builder_t::get_info("Tractor"));
		EXPECT_TRUE(w->surface(koord(6, 4))->obj_ist_da(cnv->get_vehikel(0)));
		EXPECT_TRUE(w->surface(koord(5, 4))->obj_ist_da(cnv->get_vehikel(1)));
		EXPECT_EQ(cnv->get_vehikel(0)->get_convoi(), cnv);
		EXPECT_TRUE(cnv->get_vehikel(0)->is_leading());
		EXPECT_TRUE(cnv->get_vehikel(1)->is_last());
		ASSERT_NE(cnv->get_schedule(), nullptr);
		EXPECT_EQ(cnv->get_schedule()->get_count(), 2);
		EXPECT_EQ(cnv->get_route()->get_count(), 5u);
		// Back on its line, which knows it again.
		ASSERT_TRUE(cnv->get_line().is_bound());
		EXPECT_EQ(cnv->get_line()->count_convoys(), 1u);
		EXPECT_EQ(cnv->get_line()->get_owner(), world().get_player(0));
		EXPECT_TRUE(world().get_sync_list_main().is_contained(world().convoys()[0].get_rep()));
	}
}


namespace {

// The transport world saved as a plain binary file, in which a test changes
// one stored value before loading it again: each case is a value a damaged
// or hostile file may hold, and the load must refuse it or repair it, never
// leave memory or arithmetic undefined.
class DamagedSavegame : public WorldSaveTransport
{
protected:
	strasse_t *road = nullptr;

	void SetUp() override
	{
		WorldSaveTransport::SetUp();
		read_ways(dir, { { "Test road", road_wt, 0, 80 } });
		const way_desc_t *desc = way_builder_t::get_desc("Test road");
		ASSERT_NE(desc, nullptr);
		road = new strasse_t();
		road->set_desc(desc);
		w->surface(koord(4, 7))->neuen_weg_bauen(road, ribi_t::eastwest, world().get_player(0));
		owner_line()->set_name("Line under test");
	}

	void TearDown() override
	{
		WorldSaveTransport::TearDown();
		way_builder_t::reset();
	}

	linehandle_t owner_line() { return world().convoys()[0]->get_line(); }
	convoi_t *convoy() { return world().convoys()[0].get_rep(); }

	// The whole file of a plain binary save.
	std::string save_plain(const std::string &name)
	{
		const std::string path = dir.file(name);
		EXPECT_TRUE(world().save(path.c_str(), loadsave_t::binary, env_t::savegame_version_str, true));
		return temp_dir_t::read(path);
	}

	// A save in which the second vehicle stands elsewhere than on its tile.
	std::string save_with_second_vehicle_at(koord3d at, const std::string &name)
	{
		vehicle_t *second = convoy()->get_vehikel(1);
		const koord3d was = second->get_pos();
		second->set_pos(at);
		const std::string bytes = save_plain(name);
		second->set_pos(was);
		return bytes;
	}

	bool load_bytes(const std::string &name, const std::string &bytes)
	{
		const std::string path = dir.file(name);
		FILE *fp = fopen(path.c_str(), "wb");
		EXPECT_NE(fp, nullptr);
		if(fp == nullptr) {
			return false;
		}
		EXPECT_EQ(fwrite(bytes.data(), 1, bytes.size(), fp), bytes.size());
		fclose(fp);
		return world().load(path.c_str());
	}

	// The offsets at which two saves of the same size differ.
	static std::vector<size_t> differences(const std::string &a, const std::string &b)
	{
		std::vector<size_t> at;
		EXPECT_EQ(a.size(), b.size());
		for(size_t i = 0; i < a.size() && i < b.size(); i++) {
			if(a[i] != b[i]) {
				at.push_back(i);
			}
		}
		return at;
	}

	// A little-endian number as the binary stream writes it.
	template<class T> static std::string stored(T v)
	{
		std::string bytes;
		for(unsigned i = 0; i < sizeof(T); i++) {
			bytes += (char)(uint8)((uint64)v >> (8 * i));
		}
		return bytes;
	}

	// Replaces every occurrence of a byte pattern; returns how many.
	static int replace_all(std::string &bytes, const std::string &from, const std::string &to)
	{
		int n = 0;
		for(size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
			bytes.replace(at, from.size(), to);
			n++;
		}
		return n;
	}
};

} // namespace


// Stored amounts are summed into the derived columns and the margin
// multiplies a sum by 10000: an amount no game reaches is limited on
// reading, so that none of that can overflow.
TEST_F(DamagedSavegame, HugeFinanceAmountsAreLimitedBeforeTheDerivedColumnsAreComputed)
{
	const sint64 marker = 0x00000ABCDE123457ll;
	world().get_player(0)->get_finance()->veh_year(TT_TRUCK, ACCT_REVENUE_GOODS) = marker;
	std::string bytes = save_plain("finance.sve");
	ASSERT_GT(replace_all(bytes, stored(marker), stored((sint64)0x4000000000000000ll)), 0);
	log_capture_t log;
	ASSERT_TRUE(load_bytes("finance.sve", bytes));
	EXPECT_TRUE(log.contains("out of range, limited"));
	const finance_t *finance = world().get_player(0)->get_finance();
	const sint64 revenue = finance->get_history_veh_year(TT_TRUCK, 0, ACCT_REVENUE_GOODS);
	EXPECT_GT(revenue, 0);
	EXPECT_LT(revenue, marker);
	// All revenue and no cost: a margin of 100 %.
	EXPECT_EQ(finance->get_history_veh_year(TT_TRUCK, 0, ACCT_MARGIN), 10000);
}


// Only the overtaking modes there are are read; any other byte is the
// default two-way mode.
TEST_F(DamagedSavegame, AnUnknownOvertakingModeReadsAsTwoWay)
{
	const std::string twoway = save_plain("twoway.sve");
	road->set_overtaking_mode(prohibited_mode);
	std::string bytes = save_plain("prohibited.sve");
	const std::vector<size_t> at = differences(twoway, bytes);
	ASSERT_EQ(at.size(), 1u);
	for(const sint8 mode : { (sint8)5, (sint8)100, (sint8)-2, (sint8)-128 }) {
		SCOPED_TRACE(mode);
		bytes[at[0]] = (char)mode;
		ASSERT_TRUE(load_bytes("mode.sve", bytes));
		const strasse_t *loaded = static_cast<const strasse_t *>(w->surface(koord(4, 7))->get_weg(road_wt));
		ASSERT_NE(loaded, nullptr);
		EXPECT_EQ(loaded->get_overtaking_mode(), twoway_mode);
		road = const_cast<strasse_t *>(loaded);
	}
}


// The month counter is month + 12 x year: a year it cannot hold refuses
// the file.
TEST_F(DamagedSavegame, AYearTheMonthCounterCannotHoldRefusesTheFile)
{
	std::string bytes = save_plain("date.sve");
	const std::string date = stored((uint32)world().get_ticks()) + stored((sint32)world().get_last_month()) +
		stored((sint32)world().get_last_year());
	ASSERT_EQ(replace_all(bytes, date,
		stored((uint32)world().get_ticks()) + stored((sint32)world().get_last_month()) + stored((sint32)0x7FFFFFF0)), 1);
	log_capture_t log;
	EXPECT_FALSE(load_bytes("date.sve", bytes));
	EXPECT_TRUE(log.contains("Savegame file mangled (bad date)!"));
}


// A line whose schedule ends the load in a fatal error never takes its
// handle: the convoy that names the line finds none, and clearing the
// world afterwards touches no freed line.
TEST_F(DamagedSavegame, ALineRefusedOnReadingLeavesNoHandleBehind)
{
	std::string bytes = save_plain("line.sve");
	const std::string name = "Line under test";
	const size_t at = bytes.find(stored((sint16)name.size()) + name);
	ASSERT_NE(at, std::string::npos);
	// The name, the handle number, the current stop, then the entry count.
	const size_t count_at = at + 2 + name.size() + 2 + 1;
	ASSERT_EQ((uint8)bytes[count_at], 2);
	bytes[count_at] = (char)255;
	EXPECT_FALSE(load_bytes("line.sve", bytes));
	EXPECT_EQ(world().convoys().get_count(), 0u);
}


// Two stops that name one ground: the stop read first keeps it, and the
// name on it stays that stop's key among the names. On a square of water
// climate the ground keeps no link to a stop that is no dock, so that link
// is no witness of who holds the ground.
TEST_F(DamagedSavegame, AGroundClaimedByTwoStopsStaysWithTheFirst)
{
	for(const bool water : { false, true }) {
		SCOPED_TRACE(water ? "water climate" : "land");
		if(water) {
			// A fresh world: the first case replaced it by the loaded one.
			TearDown();
			SetUp();
			world().set_climate(koord(2, 4), water_climate);
		}
		std::string bytes = save_plain("stops.sve");
		const std::string south_tile = stored((sint16)9) + stored((sint16)4) + stored((sint8)0) + stored((sint16)-1) +
			stored((sint16)-1) + stored((sint8)-1);
		const std::string north_tile = stored((sint16)2) + stored((sint16)4) + stored((sint8)0) + stored((sint16)-1) +
			stored((sint16)-1) + stored((sint8)-1);
		ASSERT_EQ(replace_all(bytes, south_tile, north_tile), 1);
		log_capture_t log;
		ASSERT_TRUE(load_bytes("stops.sve", bytes));
		EXPECT_TRUE(log.contains("bound to ground twice at (2,4)!"));
		const halthandle_t north = haltestelle_t::get_halt_by_name("North");
		ASSERT_TRUE(north.is_bound());
		EXPECT_EQ(north->get_tile_count(), 2u);
		EXPECT_EQ(haltestelle_t::get_alle_haltestellen().get_count(), 1u);
		EXPECT_EQ(w->surface(koord(2, 4))->get_halt(), water ? halthandle_t() : north);
	}
}


// A vehicle behind the front one without a ground at its position makes
// the convoy one standing in a depot: the front vehicle, already put on
// its tile, leaves it again before the convoy (without a depot there) is
// deleted.
TEST_F(DamagedSavegame, AConvoyTakenForOneInADepotLeavesNoVehicleOnTheMap)
{
	const koord3d was = convoy()->get_vehikel(1)->get_pos();
	const std::string bytes = save_with_second_vehicle_at(koord3d(was.x, was.y, 3), "vehicle.sve");
	log_capture_t log;
	ASSERT_TRUE(load_bytes("vehicle.sve", bytes));
	EXPECT_TRUE(log.contains("no depot for convoi"));
	EXPECT_EQ(world().convoys().get_count(), 0u);
	for(const koord k : { koord(5, 4), koord(6, 4) }) {
		EXPECT_EQ(w->surface(k)->suche_obj(obj_t::road_vehicle), nullptr) << k.get_str();
	}
}


// A route that leaves the map is dropped on reading: the broken train is
// not moved along it, and the game's next save loads again.
TEST_F(DamagedSavegame, ARouteOffTheMapIsDroppedSoTheNextSaveLoadsAgain)
{
	convoi_t *cnv = convoy();
	cnv->get_route()->clear();
	for(sint16 x = 20; x < 24; x++) {
		cnv->get_route()->append(koord3d(x, 4, 0));
	}
	// Two tiles behind the front: the train is broken and realigned on
	// loading.
	const std::string bytes = save_with_second_vehicle_at(koord3d(4, 4, 0), "route.sve");
	log_capture_t log;
	ASSERT_TRUE(load_bytes("route.sve", bytes));
	EXPECT_TRUE(log.contains("leaves the map: dropped"));
	ASSERT_EQ(world().convoys().get_count(), 1u);
	for(int i = 0; i < 2; i++) {
		EXPECT_TRUE(world().is_within_limits(convoy()->get_vehikel(i)->get_pos().get_2d()));
	}
	for(int i = 0; i < 4; i++) {
		world().step();
	}
	const std::string again = save_plain("again.sve");
	EXPECT_TRUE(load_bytes("again.sve", again));
}

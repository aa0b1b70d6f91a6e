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
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "gui/components/gui_flowtext.h"
#include "dataobj/schedule.h"
#include "bauer/hausbauer.h"
#include "bauer/vehikelbauer.h"
#include "boden/grund.h"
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
		world().set_saved_view(koord(6, 4));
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


TEST_F(WorldSave, RefusedAndDamagedFilesNameTheirFault)
{
	const std::string good = save("good.sve", loadsave_t::binary);
	ASSERT_GT(good.size(), 200u);
	// The header's version text decides: too old and too new are refused.
	auto with_version = [&](const char *v) {
		std::string s = good;
		const size_t at = s.find("0.120.7.18");
		EXPECT_NE(at, std::string::npos);
		s.replace(at, 10, v);
		return s;
	};
	const struct { const char *name; std::string content; const char *message; } cases[] = {
		{ "old.sve", with_version("0.84.5.18 "), "WRONGSAVE" },
		{ "new.sve", with_version("0.120.8.18"), "WRONGSAVE" },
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
		vehicle_builder_t::reset();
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

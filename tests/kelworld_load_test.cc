// Loading a game in a network game: the server's and the client's own
// network files, other files ending network play, and joining a server.

#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kelmap_rebuild.h"
#include "kelworld.h"
#include "boden/boden.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "network/network.h"
#include "obj/zeiger.h"
#include "player/kelplay.h"
#include "support/fake_window_services.h"
#include "support/log_capture.h"
#include "support/tempdir.h"
#include "support/test_world.h"

namespace {

class NetworkLoad : public ::testing::Test
{
protected:
	temp_dir_t dir;
	std::unique_ptr<test_world_t> w;
	std::vector<std::string> shown;
	fake_window_services_t windows;
	std::string old_cwd;
	const char *saved_user_dir = nullptr;
	plainstring saved_pak;
	plainstring saved_motd;
	bool saved_restore_ui = false;

	static NetworkLoad *current;

	void SetUp() override
	{
		current = this;
		char cwd[PATH_MAX];
		ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
		old_cwd = cwd;
		// The network files are named relative to the user directory.
		ASSERT_EQ(chdir(dir.file("").c_str()), 0);
		saved_user_dir = env_t::user_dir;
		saved_pak = env_t::objfilename;
		saved_motd = env_t::server_motd_filename;
		saved_restore_ui = env_t::restore_UI;
		env_t::user_dir = nullptr;
		env_t::objfilename = "pak.test/";
		env_t::server_motd_filename = "";
		env_t::restore_UI = false;
		windows.on_show_info_window = [](const char *text, bool) { current->shown.push_back(text); };
		windows.on_show_help_text = [](const char *text, uint32) { current->shown.push_back(text); };
		w = std::make_unique<test_world_t>(8, 6);
		ASSERT_EQ(world().init_new_player(5, 1), nullptr);
	}

	void TearDown() override
	{
		w.reset();
		network_core_shutdown();
		network_set_client_id(0);
		env_t::user_dir = saved_user_dir;
		env_t::objfilename = saved_pak;
		env_t::server_motd_filename = saved_motd;
		env_t::restore_UI = saved_restore_ui;
		EXPECT_EQ(chdir(old_cwd.c_str()), 0);
		current = nullptr;
	}

	karte_t &world() { return w->world(); }

	void save(const char *name)
	{
		ASSERT_TRUE(world().save(name, loadsave_t::zipped, env_t::savegame_version_str, true)) << name;
	}
};

NetworkLoad *NetworkLoad::current = nullptr;

} // namespace


TEST_F(NetworkLoad, AClientStaysInTheGameOnlyWithItsOwnNetworkFile)
{
	save("client3-network.sve");
	save("other.sve");
	network_set_client_id(3);
	env_t::networkmode = true;

	// The file a sync wrote: the client goes on, paused, at fixed rate.
	{
		log_capture_t log;
		ASSERT_TRUE(world().load("client3-network.sve"));
		EXPECT_FALSE(log.contains("finished network mode"));
	}
	EXPECT_TRUE(env_t::networkmode);
	EXPECT_EQ(world().get_step_mode(), STEP_MODE_PAUSED | STEP_MODE_FIXED_RATE);
	EXPECT_FALSE(world().is_loop_finished());

	// Any other file ends network play; the loaded game runs on its own.
	{
		log_capture_t log;
		ASSERT_TRUE(world().load("other.sve"));
		EXPECT_TRUE(log.contains("finished network mode"));
	}
	EXPECT_FALSE(env_t::networkmode);
	EXPECT_EQ(world().get_step_mode(), STEP_MODE_NORMAL);
	EXPECT_FALSE(world().is_loop_finished());
	EXPECT_STREQ(world().get_settings().get_filename(), "other.sve");
}


TEST_F(NetworkLoad, AServerRestoresCompanyPasswordsOnlyFromItsOwnNetworkFile)
{
	// The hashes live in the server's own file; the game file holds none.
	const player_t::pwd_hash_t secret = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 };
	const player_t::pwd_hash_t none = {};
	world().get_player(5)->set_password_hash(secret);
	{
		loadsave_t file;
		ASSERT_TRUE(file.wr_open("server13353-pwdhash.sve", loadsave_t::zipped, "hashes", env_t::savegame_version_str));
		world().rdwr_player_password_hashes(&file);
		ASSERT_EQ(file.close(), nullptr);
	}
	world().get_player(5)->set_password_hash(none);
	save("server13353-network.sve");
	save("other.sve");
	env_t::networkmode = true;
	env_t::server = 13353;

	{
		log_capture_t log;
		ASSERT_TRUE(world().load("other.sve"));
		EXPECT_TRUE(log.contains("disconnecting all clients"));
	}
	EXPECT_EQ(memcmp(world().get_player(5)->get_password_hash(), none, sizeof(none)), 0);

	{
		log_capture_t log;
		ASSERT_TRUE(world().load("server13353-network.sve"));
		EXPECT_FALSE(log.contains("disconnecting all clients"));
	}
	EXPECT_EQ(memcmp(world().get_player(5)->get_password_hash(), secret, sizeof(secret)), 0);
	EXPECT_EQ(world().get_step_mode(), STEP_MODE_FIXED_RATE);
	EXPECT_TRUE(world().get_settings().get_allow_player_change());
	EXPECT_TRUE(env_t::networkmode);
}


TEST_F(NetworkLoad, AServerThatCannotBeReachedLeavesTheWorldAsItWas)
{
	world().get_settings().set_filename("before.sve");
	// No local address to connect from: the connection cannot be opened
	// (with one, the name would fail to resolve first: "Bad address").
	const vector_tpl<plainstring> listen = env_t::listen;
	env_t::listen.clear();
	EXPECT_FALSE(world().load("net:nowhere.invalid:13353"));
	env_t::listen = listen;
	ASSERT_FALSE(shown.empty());
	EXPECT_EQ(shown.back(), "Could not connect to nowhere.invalid:13353");
	EXPECT_FALSE(env_t::networkmode);
	EXPECT_EQ(world().get_step_mode(), STEP_MODE_NORMAL);
	EXPECT_EQ(world().get_size(), koord(8, 6));
	EXPECT_NE(world().get_player(5), nullptr);
	EXPECT_STREQ(world().get_settings().get_filename(), "before.sve");
}


namespace {

// Loading outside network play: the same world and files.
class WorldLoad : public NetworkLoad
{
};

} // namespace


// A loaded world has a tile marker of its own, off the map until the
// pointer moves.
TEST_F(WorldLoad, TheLoadedWorldHasATileMarker)
{
	save("kept.sve");
	ASSERT_TRUE(world().load("kept.sve"));
	EXPECT_TRUE(world().get_load_error().empty());
	ASSERT_NE(world().get_zeiger(), nullptr);
	EXPECT_EQ(world().get_zeiger()->get_pos(), koord3d::invalid);
	EXPECT_EQ(world().get_zeiger()->get_owner_nr(), PLAYER_UNOWNED);
}


// A file that cannot be loaded keeps its error for the caller to tell, the
// same text the window shows; the next good load forgets it.
TEST_F(WorldLoad, AFailedLoadKeepsItsError)
{
	ASSERT_TRUE(dir.write("notes.sve", "these are notes, not a game\n"));
	save("kept.sve");
	for(const char *name : { "missing.sve", "notes.sve" }) {
		SCOPED_TRACE(name);
		shown.clear();
		EXPECT_FALSE(world().load(name));
		EXPECT_FALSE(world().get_load_error().empty());
		ASSERT_EQ(shown.size(), 1u);
		EXPECT_EQ(shown[0], world().get_load_error());
	}
	ASSERT_TRUE(world().load("kept.sve"));
	EXPECT_TRUE(world().get_load_error().empty());
}


// A load tears the old map down without closing windows ground by ground
// and reads the squares without telling the season table (it empties the
// table first). After the load, whole or cut short, grounds and objects
// tell both again.
TEST_F(WorldLoad, AfterALoadGroundsAndObjectsTellTheirWindowsAgain)
{
	ASSERT_TRUE(world().save("kept.sve", loadsave_t::binary, env_t::savegame_version_str, true));
	std::string bytes;
	{
		FILE *f = fopen("kept.sve", "rb");
		ASSERT_NE(f, nullptr);
		char buf[4096];
		for(size_t n; (n = fread(buf, 1, sizeof(buf), f)) > 0;) {
			bytes.append(buf, n);
		}
		fclose(f);
	}
	ASSERT_GT(bytes.size(), 200u);
	// Files cut short: their loads end in an error after the old map went.
	std::vector<std::string> names = { "kept.sve" };
	for(size_t part = 1; part < 4; part++) {
		names.push_back("cut" + std::to_string(part) + ".sve");
		ASSERT_TRUE(dir.write(names.back(), bytes.substr(0, bytes.size() * part / 4)));
	}

	std::vector<const void *> closed;
	windows.on_close_windows_of = [&closed](const void *p) { closed.push_back(p); };
	windows.on_close_object_windows = [&closed](obj_t *o) { closed.push_back(o); };
	for(const std::string &name : names) {
		SCOPED_TRACE(name);
		EXPECT_EQ(world().load(name.c_str()), name == "kept.sve");
		EXPECT_FALSE(map_rebuild_t::tearing_down);
		EXPECT_FALSE(map_rebuild_t::season_table_empty);
		closed.clear();
		grund_t *gr = new boden_t(koord3d(2, 2, 0), slope_t::flat);
		const void *ground_at = gr;
		delete gr;
		auto *marker = new zeiger_t(koord3d::invalid, nullptr);
		const void *marker_at = marker;
		delete marker;
		ASSERT_EQ(closed.size(), 2u);
		EXPECT_EQ(closed[0], ground_at);
		EXPECT_EQ(closed[1], marker_at);
	}
	windows.on_close_windows_of = nullptr;
	windows.on_close_object_windows = nullptr;
}


// A whole game's load puts back the map as it was saved: the plain squares,
// which the load reads with their own cells of the height grid and the
// water heights, beside squares read ground by ground. The map's east and
// south edges and its south-east corner take the edge corners from their
// grounds' slopes; a plain square after a square of several grounds, land
// below its water height and water come back alike. XML reads every square
// ground by ground.
TEST_F(WorldLoad, TheMapComesBackWithItsHeightsInEveryMode)
{
	test_world_t &m = *w;
	const koord size = world().get_size();
	const koord east(size.x - 1, 2), south(3, size.y - 1), corner(size.x - 1, size.y - 1);
	m.set_land(east, 1, slope_t::north);
	m.set_land(east + koord(0, 1), 2, slope_t::southeast);
	m.set_land(south, 1, slope_t::west);
	m.set_land(south + koord(1, 0), 0, slope_t::south);
	m.set_land(corner, 1, slope_t::southeast);
	m.set_land(koord(0, 0), 1, slope_t::flat);
	m.set_land(koord(2, 1), 0, slope_t::northwest);
	m.set_land(koord(3, 1), -3, slope_t::flat);
	world().set_water_hgt(koord(3, 1), -1);
	m.set_water(koord(5, 1), -1, -3);
	m.set_water(koord(6, 1), -1, -2);
	m.set_water(corner - koord(1, 0), -1, -3);
	m.set_land(koord(1, 3), 0, slope_t::flat)->set_text("Hill");
	m.add_ground(new boden_t(koord3d(2, 3, 4), slope_t::flat));
	m.set_land(koord(3, 3), 1, slope_t::east);
	auto describe = [this]() {
		std::string out;
		const koord sz = world().get_size();
		for(sint16 y = 0; y < sz.y; y++) {
			for(sint16 x = 0; x < sz.x; x++) {
				const planquadrat_t *square = world().access(koord(x, y));
				out += "(" + std::to_string(x) + "," + std::to_string(y) + ")";
				for(uint8 i = 0; i < square->get_boden_count(); i++) {
					const grund_t *gr = square->get_boden_bei(i);
					out += " " + std::to_string(gr->get_typ()) + "@" + std::to_string(gr->get_hoehe()) + "/" +
						std::to_string(gr->get_grund_hang()) + (gr->get_text() ? gr->get_text() : "");
				}
				out += " w" + std::to_string(world().get_water_hgt(koord(x, y))) + "\n";
			}
		}
		for(sint16 y = 0; y <= sz.y; y++) {
			for(sint16 x = 0; x <= sz.x; x++) {
				out += std::to_string(world().lookup_hgt(koord(x, y))) + " ";
			}
			out += "\n";
		}
		return out;
	};
	// The map as the general reading leaves it (the grid from the grounds'
	// records, land below its water raised to it) is the reference.
	ASSERT_TRUE(world().save("map.sve", loadsave_t::xml, env_t::savegame_version_str, true));
	ASSERT_TRUE(world().load("map.sve"));
	const std::string read = describe();
	EXPECT_NE(read.find("(3,1) 1@-1/0 w-1"), std::string::npos);
	for(int mode : { (int)loadsave_t::binary, (int)loadsave_t::zipped, (int)loadsave_t::xml }) {
		SCOPED_TRACE(mode);
		ASSERT_TRUE(world().save("map.sve", mode, env_t::savegame_version_str, true));
		ASSERT_TRUE(world().load("map.sve"));
		EXPECT_EQ(describe(), read);
	}
}

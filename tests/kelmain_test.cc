/*
 * Tests the program's start from two sides: its helper functions are called directly, and the
 * built program is run as a child process and judged by its exit status, its output and the files
 * it leaves. Most tests walk a table of inputs and expected results in one loop. The direct tests
 * share the global env_t and the working directory with the rest of this process, so they put back
 * what they change. The child runs get temporary folders instead. Those of ProgramTest mostly pass
 * "-res 0", which ends the start early with status 0, while GameRunTest plays a very short game on
 * the demo pakset.
 */
#include "kelmain.h"

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "kelversion.h"
#include "support/run_program.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// An argument vector that outlives the lookups made on it.
struct argv_t
{
	// Owns the characters that ptrs points to.
	std::vector<std::string> texts;
	// Points into texts, so an argv_t must not be copied: the copy's pointers would still lead to
	// the strings of the original. The tables below build each one in place.
	std::vector<char *> ptrs;

	explicit argv_t(std::initializer_list<const char *> args)
	{
		// Entry 0 is the program's own path, as in main(), so the options begin at 1.
		texts.push_back("/opt/kelvadore/kelvadore");
		texts.insert(texts.end(), args.begin(), args.end());
		// The pointers are taken only once all texts are in, because a growing vector moves its
		// strings and would leave earlier pointers dangling.
		for(std::string &t : texts) {
			ptrs.push_back(t.data());
		}
		// Ends the list as in main(). The null is not counted, since args() passes the size of
		// texts.
		ptrs.push_back(nullptr);
	}
	// The result refers to ptrs and is valid only as long as this object lives.
	kel_args_t args() { return kel_args_t((int)texts.size(), ptrs.data()); }
};


TEST(CommandLine, SwitchesAndValues)
{
	// A value is simply the argument after the first match of the option, whatever it looks like.
	// This is why "-pause" can be a value and a switch in the same command line.
	struct {
		argv_t argv;
		const char *option;
		bool present;
		const char *value;  // null: none
	} cases[] = {
		{ argv_t({ "-load", "game.sve" }), "-load", true, "game.sve" },
		{ argv_t({ "-pause", "-load" }), "-load", true, nullptr },        // last: no value
		{ argv_t({ "-load", "-pause" }), "-load", true, "-pause" },      // values may begin with "-"
		{ argv_t({ "-load", "-pause" }), "-pause", true, nullptr },      // ... and still count as switches
		{ argv_t({ "-load", "a", "-load", "b" }), "-load", true, "a" },  // the first occurrence
		{ argv_t({ "-LOAD", "a" }), "-load", false, nullptr },           // case counts
		{ argv_t({ "-loadx", "a" }), "-load", false, nullptr },          // whole arguments only
		{ argv_t({}), "/opt/kelvadore/kelvadore", false, nullptr },     // the program path is no option
	};
	// Not const, because args() hands out pointers to changeable characters.
	for(auto &c : cases) {
		const kel_args_t args = c.argv.args();
		SCOPED_TRACE(c.option);
		EXPECT_EQ(args.has(c.option), c.present);
		if(c.value == nullptr) {
			EXPECT_EQ(args.value(c.option), nullptr);
		}
		else {
			EXPECT_STREQ(args.value(c.option), c.value);
		}
	}
	// no arguments at all
	EXPECT_FALSE(kel_args_t(0, nullptr).has("-log"));
	// With a count of 0 the null vector must not be read, not even for the program path.
	EXPECT_EQ(kel_args_t(0, nullptr).value("-log"), nullptr);
}


// A mistyped option is told before anything starts; what the options accept
// passes.
TEST(CommandLine, ErrorsAreFoundBeforeTheStart)
{
	// Covers four outcomes: accepted, a value of the wrong form, a missing value and an unknown
	// option. A value is taken only by options that expect one, so "-x" after "-debug" is judged
	// as an option of its own.
	struct {
		argv_t argv;
		const char *error;  // the start of the message; empty: none
	} cases[] = {
		{ argv_t({ "-objects", "pak.demo/", "-until", "1950.3", "-startyear", "1950", "-fps", "25" }), "" },
		{ argv_t({ "-until", "600", "-threads", "-2", "-timeline", "+1" }), "" },
		{ argv_t({ "-load", "-pause" }), "" },                 // a value may begin with "-"
		{ argv_t({ "-debug", "3", "-server", "-log" }), "" },  // optional values
		{ argv_t({ "-screensize" }), "" },                     // its own step answers
		{ argv_t({ "-res", "9" }), "" },
		{ argv_t({ "stray" }), "" },                           // no option at all
		{ argv_t({ "-until", "foo" }), "invalid argument for -until option\nargument must be of format like 1950.3\n" },
		{ argv_t({ "-until", "1950." }), "invalid argument for -until option" },
		{ argv_t({ "-until", "1950.x" }), "invalid argument for -until option" },
		{ argv_t({ "-startyear", "abc" }), "invalid argument for -startyear option\nargument must be of format like 1950\n" },
		{ argv_t({ "-fps", "12fps" }), "invalid argument for -fps option" },
		{ argv_t({ "-threads", "" }), "invalid argument for -threads option" },
		{ argv_t({ "-objects", "pak.demo/", "-until" }), "missing argument for -until option" },
		{ argv_t({ "-load" }), "missing argument for -load option" },
		{ argv_t({ "-objekts", "pak.demo/" }), "unknown option -objekts\n'-help' lists the options\n" },
		{ argv_t({ "-LOG" }), "unknown option -LOG" },
		{ argv_t({ "-debug", "-x" }), "unknown option -x" },
	};
	for(auto &c : cases) {
		const std::string error = command_line_error(c.argv.args());
		// Names the case by its first real argument; the case with none would have no entry 1.
		SCOPED_TRACE(c.argv.texts.size() > 1 ? c.argv.texts[1] : "");
		if(c.error[0] == 0) {
			EXPECT_EQ(error, "");
		}
		else {
			// Compares only as many characters as the table gives, so a case may list the first
			// line alone or the whole message.
			EXPECT_EQ(error.substr(0, strlen(c.error)), c.error);
			EXPECT_EQ(error.back(), '\n');
		}
	}
}


TEST(CommandLine, LogLevelAndLogFile)
{
	// The level is 0 without "-debug" and 4 when no number follows it. Digits are read up to the
	// first other character, so "2x" gives 2. The result wraps at 256, so 300 becomes 300 - 256 =
	// 44. "-log" alone decides whether there is a file; "-server" only changes its name, and a
	// port that is missing, 0 or not a number becomes 13353.
	struct {
		argv_t argv;
		int level;
		const char *log;
	} cases[] = {
		{ argv_t({}), 0, "" },
		{ argv_t({ "-debug", "3" }), 3, "" },
		{ argv_t({ "-debug", "-log" }), 4, "kelv.log" },
		{ argv_t({ "-log", "-debug" }), 4, "kelv.log" },
		{ argv_t({ "-debug", "2x" }), 2, "" },
		{ argv_t({ "-debug", "300" }), 44, "" },
		{ argv_t({ "-debug", "99999999999999999999" }), 255, "" },
		{ argv_t({ "-debug", "x3" }), 4, "" },
		{ argv_t({ "-log", "-server", "4000" }), 0, "kelv-server4000.log" },
		{ argv_t({ "-log", "-server" }), 0, "kelv-server13353.log" },
		{ argv_t({ "-log", "-server", "-debug" }), 4, "kelv-server13353.log" },
		{ argv_t({ "-log", "-server", "0" }), 0, "kelv-server13353.log" },
		{ argv_t({ "-server", "4000" }), 0, "" },
	};
	for(auto &c : cases) {
		const kel_args_t args = c.argv.args();
		std::string what;
		// Starts at 1 to leave out the program path, which is the same in every case.
		for(size_t i = 1; i < c.argv.texts.size(); i++) {
			what += c.argv.texts[i] + " ";
		}
		EXPECT_EQ(debug_level_of(args), c.level) << what;
		EXPECT_EQ(log_file_of(args), c.log) << what;
	}
}


TEST(ProgramDir, FromProgramPath)
{
	// The folder keeps its closing slash. A program in Contents/MacOS of an .app bundle counts as
	// lying beside the bundle, so three more levels are dropped; without the MacOS level the path
	// is treated like any other. A bare name has no folder and is refused.
	struct {
		const char *path;
		const char *dir;  // null: none
	} cases[] = {
		{ "/opt/kelvadore/kelvadore", "/opt/kelvadore/" },
		{ "/kelvadore", "/" },
		{ "/Games/F/Kelvadore.app/Contents/MacOS/kelvadore", "/Games/F/" },
		{ "/Kelvadore.app/Contents/MacOS/kelvadore", "/" },
		{ "/opt/x.app/Contents/kelvadore", "/opt/x.app/Contents/" },
		{ "kelvadore", nullptr },
	};
	for(const auto &c : cases) {
		char dir[64];
		const bool ok = program_dir_from_path(c.path, dir, sizeof(dir));
		EXPECT_EQ(ok, c.dir != nullptr) << c.path;
		// The buffer is looked at only after a success, as a refusal need not have filled it.
		if(ok && c.dir) {
			EXPECT_STREQ(dir, c.dir) << c.path;
		}
	}
	// The folder "/opt/kelvadore/" needs 15 characters and the closing zero, so 8 bytes must lead
	// to a refusal and not to a shortened path.
	char small[8];
	EXPECT_FALSE(program_dir_from_path("/opt/kelvadore/kelvadore", small, sizeof(small)));
	EXPECT_FALSE(program_dir_from_path(nullptr, small, sizeof(small)));
}


// A settings file in a temporary working directory.
class SettingsFileTest : public testing::Test
{
protected:
	// The working directory during a test, which is why the tests can use bare file names.
	temp_dir_t dir;
	char old_cwd[PATH_MAX];
	uint8 old_level = 0;
	// What the last restore() wrote to stderr.
	std::string log;

	void SetUp() override
	{
		// When an ASSERT_ fails in here, the test body is skipped but TearDown() still runs.
		ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
		ASSERT_EQ(chdir(dir.path().c_str()), 0);
		old_level = env_t::verbose_debug;
		// At level 0 a normal restore prints nothing, which the version test checks. The old level
		// is put back in TearDown().
		env_t::verbose_debug = 0;
		env_t::init();
		// The starting value of the tests. Files are written with other values, so fps shows
		// whether a file was taken over.
		env_t::fps = 25;
	}

	void TearDown() override
	{
		// Leaves the temporary directory before it is destroyed along with the fixture's members.
		EXPECT_EQ(chdir(old_cwd), 0);
		// env_t is global, so restored values would otherwise leak into later tests of this
		// process.
		env_t::init();
		env_t::fps = 25;
		env_t::server_announce = 0;
		env_t::verbose_debug = old_level;
	}

	// A settings file as a program of `version` wrote it, holding fps 33.
	static void write_version(const char *version)
	{
		const uint32 old_fps = env_t::fps;
		// Set only while the file is written and put back afterwards, so a later 33 can have come
		// only from the file.
		env_t::fps = 33;
		loadsave_t file;
		ASSERT_TRUE(file.wr_open("settings.xml", loadsave_t::xml, "settings only/", version));
		// The environment is written first and the default settings after it. The damage test cuts
		// the file at these two blocks.
		env_t::rdwr(&file);
		EXPECT_EQ(env_t::default_settings.rdwr(&file), nullptr);
		EXPECT_EQ(file.close(), nullptr);
		env_t::fps = old_fps;
	}

	bool restore()
	{
		// The capture has to be ended before returning, so the result is kept until the text has
		// been fetched.
		testing::internal::CaptureStderr();
		const bool ok = restore_settings_file("settings.xml");
		log = testing::internal::GetCapturedStderr();
		return ok;
	}

	static bool exists(const char *name) { return fs::exists(name); }
};


TEST_F(SettingsFileTest, WhichVersionsAreRead)
{
	struct {
		const char *version;
		bool restored;
		bool kept;
	} cases[] = {
		{ "0.120.7.19", true, true },
		{ "0.120.7.20", true, true },
		{ "0.120.7.21", true, true },
		{ "0.120.7.18", true, true },
		{ "0.120.5", true, true },
		{ "0.111.3", true, true },
		{ "0.120.7.22", false, false },  // newer branch: deleted
		{ "0.120.6", false, false },     // 120006 without a branch: deleted
		{ "0.120.7", false, false },
		{ "0.120.8.18", false, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.version);
		write_version(c.version);
		// Reset for each case, since a restored file leaves 33 behind.
		env_t::fps = 25;
		EXPECT_EQ(restore(), c.restored);
		EXPECT_EQ(env_t::fps, c.restored ? 33u : 25u);
		EXPECT_EQ(exists("settings.xml"), c.kept);
		// A file of a refused version is deleted without a word; the ".bad" name is only for
		// damaged files.
		EXPECT_FALSE(exists("settings.xml.bad"));
		EXPECT_EQ(log, "");
	}
}


TEST_F(SettingsFileTest, RestoringEndsFreePlayAndAnnouncements)
{
	// Both values are the opposite of what is expected after the restore, so the test cannot pass
	// by keeping them.
	env_t::default_settings.set_freeplay(true);
	env_t::default_settings.set_allow_player_change(false);
	ASSERT_TRUE(write_settings_file("settings.xml"));
	// Set after writing, so the file was made without it and the 0 at the end must be the work of
	// the restore itself.
	env_t::server_announce = 1;
	ASSERT_TRUE(restore());
	EXPECT_FALSE(env_t::default_settings.is_freeplay());
	EXPECT_TRUE(env_t::default_settings.get_allow_player_change());
	EXPECT_EQ(env_t::server_announce, 0);
}


// A damaged file never ends the program: it is set aside, and the
// environment keeps what it had.
TEST_F(SettingsFileTest, DamagedFileIsSetAside)
{
	// Uses a version that is accepted, so each failure below comes from the damage and not from
	// the version.
	write_version("0.120.7.18");
	const std::string good = temp_dir_t::read("settings.xml");
	ASSERT_FALSE(good.empty());
	const size_t first_number = good.find("<i32>");
	ASSERT_NE(first_number, std::string::npos);
	const size_t body = good.find("<umgebung_t>");
	ASSERT_NE(body, std::string::npos);

	std::string wrong_tag = good;
	// Both tags are five characters long, so only the type changes and the closing tag no longer
	// fits the opening one.
	wrong_tag.replace(first_number, 5, "<i16>");
	std::string wrong_digit = good;
	// Five characters after the start of the tag stands the first digit of the number.
	wrong_digit[first_number + 5] = 'x';
	// The cases range from an empty file to one that lacks only its last end tag. In the latter
	// the environment block is whole, so its values may already have been read when the damage
	// shows.
	struct {
		const char *what;
		std::string content;
	} cases[] = {
		{ "cut in the middle", good.substr(0, good.size() * 3 / 5) },
		{ "only the header", good.substr(0, body) },
		{ "end tag missing", good.substr(0, good.rfind("</einstellungen_t>")) },
		{ "wrong element", wrong_tag },
		{ "letter in a number", wrong_digit },
		{ "no header", "<?xml version=\"1.0\"?>\n<umgebung_t>\n" },
		{ "empty", "" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		ASSERT_TRUE(dir.write("settings.xml", c.content));
		// Removes the file set aside by the case before, so the check below sees only this case's
		// result.
		fs::remove("settings.xml.bad");
		env_t::fps = 25;
		EXPECT_FALSE(restore());
		// The file holds 33. Keeping 25 shows that a failed restore undoes what it had read before
		// it met the damage.
		EXPECT_EQ(env_t::fps, 25u);
		EXPECT_FALSE(exists("settings.xml"));
		// Setting aside is a plain rename, so the damaged content survives unchanged.
		EXPECT_EQ(temp_dir_t::read("settings.xml.bad"), c.content);
		EXPECT_NE(log.find("settings.xml is damaged and was renamed to settings.xml.bad"), std::string::npos) << log;
	}
}


TEST_F(SettingsFileTest, WritingReplacesTheOldFileOnlyWhenComplete)
{
	// Two writes with different values: reading 50 back shows that the second one replaced an
	// existing file.
	env_t::fps = 40;
	ASSERT_TRUE(write_settings_file("settings.xml"));
	env_t::fps = 50;
	ASSERT_TRUE(write_settings_file("settings.xml"));
	// The temporary file must not stay behind after a successful write.
	EXPECT_FALSE(exists("settings.xml.tmp"));
	env_t::fps = 25;
	ASSERT_TRUE(restore());
	EXPECT_EQ(env_t::fps, 50u);

	// the temporary file cannot be made: the old file stays as it was
	const std::string before = temp_dir_t::read("settings.xml");
	// A directory under the temporary name makes opening the file fail, whatever rights the test
	// runs with.
	fs::create_directory("settings.xml.tmp");
	env_t::fps = 60;
	testing::internal::CaptureStderr();
	EXPECT_FALSE(write_settings_file("settings.xml"));
	// The message itself does not matter here; fetching it ends the capture.
	testing::internal::GetCapturedStderr();
	// fps was 60 during the failed write, so unchanged content shows that the old file was not
	// touched.
	EXPECT_EQ(temp_dir_t::read("settings.xml"), before);
}


TEST(PaksetName, FromSavegameHeader)
{
	temp_dir_t program;
	fs::create_directory(program.file("pak64"));
	fs::create_directory(program.file("pak128.german"));
	// An ordinary file, for the case of a name that exists but is not a folder.
	ASSERT_TRUE(program.write("file.pak", "x"));
	char old_dir[sizeof(env_t::program_dir)];
	// The whole global array is saved and put back at the end. Only EXPECT_ checks stand between,
	// so a failed one does not skip the restoring.
	memcpy(old_dir, env_t::program_dir, sizeof(old_dir));
	// Folder names are put directly behind this path, so it needs the closing slash.
	snprintf(env_t::program_dir, sizeof(env_t::program_dir), "%s/", program.path().c_str());

	// Only the plain name of an existing folder is accepted. "pak64/../pak64" leads to a real
	// folder and is still refused, so the text of the name counts as well as the folder being
	// there. An empty result means that no pakset was found.
	struct {
		const char *header;
		const char *folder;
	} cases[] = {
		{ "pak64", "pak64/" },
		{ "pak128.german", "pak128.german/" },
		{ "pak256", "" },               // no such folder
		{ "file.pak", "" },             // not a folder
		{ "(unknown)", "" },
		{ "..", "" },
		{ ".", "" },
		{ "", "" },
		{ "../pak64", "" },
		{ "pak64/../pak64", "" },
		{ "/tmp", "" },
		{ "pak64\\", "" },
		{ "c:pak64", "" },
		{ "pak\n64", "" },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(pakset_folder_from_header(c.header), c.folder) << c.header;
	}
	EXPECT_EQ(pakset_folder_from_header(nullptr), "");
	memcpy(env_t::program_dir, old_dir, sizeof(old_dir));
}


TEST(PaksetName, AutosaveNames)
{
	// The name is made from the last folder of the path: "paks/pak64/" gives "pak64". A path
	// without a real folder name at its end, such as "../", gives no file name at all.
	struct {
		const char *objfilename;
		const char *name;
	} cases[] = {
		{ "pak64/", "autosave-pak64.sve" },
		{ "pak128.german/", "autosave-pak128.german.sve" },
		{ "paks/pak64/", "autosave-pak64.sve" },
		{ "../../x/", "autosave-x.sve" },
		{ "../", "" },
		{ "/", "" },
		{ "", "" },
	};
	for(const auto &c : cases) {
		EXPECT_EQ(autosave_file_name(c.objfilename), c.name) << c.objfilename;
	}
	EXPECT_EQ(autosave_file_name(nullptr), "");
}


// --- the program itself -------------------------------------------------

// Runs the game in temporary folders: a program folder (the working
// directory, used with -use_workdir) and a home folder.
class ProgramTest : public testing::Test
{
protected:
	// Working directory of the runs, and their program directory when "-use_workdir" is given.
	temp_dir_t program;
	temp_dir_t home;

	// Where the user's files go by default. The closing slash matters, as the tests append file
	// names directly.
	std::string home_user_dir() const { return home.path() + "/.local/share/kelvadore/"; }
	std::string program_user_dir() const { return program.path() + "/"; }

	program_run_t run(const std::vector<std::string> &args)
	{
		return run_program(kelvadore_path(), args, program.path(), home.path());
	}

	static bool has_user_folders(const std::string &dir)
	{
		// The three folders the program makes in the user directory it has chosen. dir must end
		// with a slash.
		return fs::is_directory(dir + "maps") && fs::is_directory(dir + "save") && fs::is_directory(dir + "screenshot");
	}
};


TEST_F(ProgramTest, HelpPrintsTheOptionsAndStops)
{
	// Option column and description column, the description at column 22.
	const char *const lines[][2] = {
		{ "-addons", "loads also addons (with -objects)" },
		{ "-async", "asynchronous images, only for SDL" },
		{ "-use_hw", "hardware double buffering, only for SDL" },
		{ "-debug NUM", "enables debugging (1..5)" },
		{ "-easyserver", "set up every for server (query own IP, port forwarding)" },
		{ "-freeplay", "play with endless money" },
		{ "-fullscreen", "starts kelvadore in fullscreen mode" },
		{ "-fps COUNT", "framerate (from 5 to 100)" },
		{ "-h | -help | --help", "displays this help" },
		{ "-lang CODE", "starts with specified language" },
		{ "-load NAME", "loads savegame with name 'NAME' from Kelvadore 'save' directory" },
		{ "-log", "enables logging to file 'kelv.log'" },
		{ "-mute", "mute all sounds" },
		{ "-noaddons", "does not load any addon (default)" },
		{ "-nomidi", "turns off background music" },
		{ "-nosound", "turns off ambient sounds" },
		{ "-objects DIR_NAME/", "load the pakset in specified directory" },
		{ "-pause", "starts game with paused after loading" },
		{ "-res N", "starts in specified resolution:" },
		{ "", " 1=640x480, 2=800x600, 3=1024x768, 4=1280x1024" },
		{ "-screensize WxH", "set screensize to width W and height H" },
		{ "-server [PORT]", "starts program as server (for network game)" },
		{ "", "without port specified uses 13353" },
		{ "-announce", "Enable server announcements" },
		{ "-autodpi", "Scale for high DPI screens" },
		{ "-server_dns FQDN/IP", "FQDN or IP address of server for announcements" },
		{ "-server_name NAME", "Name of server for announcements" },
		{ "-server_admin_pw PW", "password for server administration" },
		{ "-singleuser", "Save everything in program directory (portable version)" },
		{ "-sizes", "Show current size of some structures" },
		{ "-startyear N", "start in year N" },
		{ "-theme N", "user directory containing theme files" },
		{ "-threads N", "use N threads if possible" },
		{ "-timeline", "enables timeline" },
		{ "-times", "does some simple profiling" },
		{ "-until YEAR.MONTH", "quits when MONTH of YEAR starts" },
		{ "-use_workdir", "use current dir as basedir" },
		{ "-net_actions FILE", "for tests: tool uses and chat lines to issue\n"
		                       "                     at given sync steps of a network game" },
		{ "-net_dump FILE", "for tests: writes checklist and world digest\n"
		                    "                     at every sync step of a network game" },
		{ "-net_quit_after N", "for tests: quits after sync step N of a network game" },
		{ "-net_compare ADDR", "for tests: compares the pakset with the server\n"
		                       "                     at ADDR and quits" },
		{ "-net_report FILE", "for tests: where -net_compare writes its report" },
		{ "-net_month_bits N", "for tests: months of 2^N ticks (8 to 30) in every\n"
		                       "                     instance of a network game" },
		{ "-net_world_digest", "debugging: compares a digest of the whole world\n"
		                       "                     at every check of a network game and logs\n"
		                       "                     the first tile that differs" },
	};
	std::string table = "command line parameters available: \n";
	for(const auto &line : lines) {
		std::string text = " " + std::string(line[0]);
		// Pads the option column to 21 characters, so the description starts at column 22. Lines
		// without an option become 21 blanks, and descriptions of several lines bring their own
		// indent.
		text.resize(21, ' ');
		table += text + line[1] + "\n";
	}

	// "-?" works as well, though the table does not list it.
	for(const char *option : { "-h", "-?", "-help", "--help" }) {
		SCOPED_TRACE(option);
		// "-log" comes first on purpose: the help must win over it and leave no log file.
		const program_run_t r = run({ "-log", option });
		EXPECT_EQ(r.status, 0);
		// Without this check the subtraction below would wrap around when the output is shorter
		// than the table.
		ASSERT_GE(r.out.size(), table.size());
		// The table has to be the very end of the output, after the banner.
		EXPECT_EQ(r.out.substr(r.out.size() - table.size()), table);
		const std::string dashes = "\n" + std::string(39, '-') + "\n";
		EXPECT_EQ(r.out.substr(0, dashes.size()), dashes);
		EXPECT_NE(r.out.find("Kelvadore"), std::string::npos);
		EXPECT_NE(r.out.find("1.0.0 Nightly"), std::string::npos);
		EXPECT_NE(r.out.find("released Dec 21 2026"), std::string::npos);
		// the same earlier version and forum as the banner and the log
		EXPECT_NE(r.out.find("  " KEL_BASED_ON "\n"), std::string::npos);
		EXPECT_NE(r.out.find(KEL_FORUM_URL), std::string::npos);
		// This option must not appear in the help.
		EXPECT_EQ(r.out.find("-server_altdns"), std::string::npos);
		EXPECT_EQ(r.err, "");
		// nothing else happened: no folders, no log
		EXPECT_FALSE(fs::exists(home_user_dir()));
		EXPECT_FALSE(fs::exists(program.file("save")));
	}
}


// Where the user's files go: the program's configuration wins over the
// switch, which only gives its default.
TEST_F(ProgramTest, UserDirectory)
{
	// The switch counts only when the configuration does not set singleuser_install: "other=1"
	// with the switch uses the program folder, while "singleuser_install=0" with the switch uses
	// the home folder.
	struct {
		const char *config;  // null: no program configuration
		bool single_user_switch;
		bool in_program_dir;
	} cases[] = {
		{ nullptr, false, false },
		{ nullptr, true, true },
		{ "singleuser_install=1\n", false, true },
		{ "singleuser_install=0\n", true, false },
		{ "singleuser_install=0\n", false, false },
		{ "other=1\n", true, true },
		{ "other=1\n", false, false },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(std::string(c.config ? c.config : "no config") + (c.single_user_switch ? " -singleuser" : ""));
		// Each case starts from empty folders, or files of the case before would hide a wrong
		// choice. The next line makes the program folder again together with "config".
		fs::remove_all(program.path());
		fs::create_directories(program.file("config"));
		fs::remove_all(home.file(".local"));
		if(c.config) {
			ASSERT_TRUE(program.write("config/kelvconf.tab", c.config));
		}
		// "-log" is there for its file, which shows that the log follows the chosen directory too.
		std::vector<std::string> args = { "-use_workdir", "-log", "-res", "0" };
		if(c.single_user_switch) {
			args.push_back("-singleuser");
		}
		const program_run_t r = run(args);
		EXPECT_EQ(r.status, 0) << r.err;
		EXPECT_NE(r.out.find("Use work dir " + program_user_dir() + "\n"), std::string::npos) << r.out;
		const std::string used = c.in_program_dir ? program_user_dir() : home_user_dir();
		const std::string unused = c.in_program_dir ? home_user_dir() : program_user_dir();
		EXPECT_TRUE(has_user_folders(used));
		EXPECT_TRUE(fs::exists(used + "kelv.log"));
		// Checks for single entries and not for an empty folder, as the program folder always
		// holds "config".
		EXPECT_FALSE(fs::exists(unused + "save"));
		EXPECT_FALSE(fs::exists(unused + "kelv.log"));
	}
}


// Without -use_workdir the program directory is the folder of the real
// executable, wherever it is started from.
TEST_F(ProgramTest, ProgramDirectoryIsTheExecutablesFolder)
{
	const std::string bin = program.file("bin");
	fs::create_directories(bin);
	// A real copy, so that the folder to be found is the temporary one and not the build folder.
	fs::copy_file(kelvadore_path(), bin + "/kelvadore");
	fs::create_symlink(bin + "/kelvadore", program.file("link"));
	// Started through a link in another folder and from a third directory. Only following the link
	// to the real file leads to "bin".
	const program_run_t r = run_program(program.file("link"), { "-singleuser", "-res", "0" }, home.path(), home.path());
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_NE(r.out.find("Use work dir " + bin + "/\n"), std::string::npos) << r.out;
	// "-singleuser" puts the user's files into the program directory, which confirms the folder a
	// second time.
	EXPECT_TRUE(has_user_folders(bin + "/"));
	EXPECT_FALSE(fs::exists(home.file("save")));
}


TEST_F(ProgramTest, LogLevelAndLogFile)
{
	const std::string greeting = "Kelvadore version 1.0.0 Nightly from Dec 21 2026 r1\n";
	// Messages appear from level 3 and debug lines from level 4, which is also the level of a bare
	// "-debug". The greeting goes to stderr when either logging or debugging is asked for, even
	// when there is a log file.
	struct {
		std::vector<std::string> args;
		const char *log_file;   // null: none
		bool greeting_on_stderr;
		bool messages;
		bool debug_lines;
	} cases[] = {
		{ { "-debug", "3", "-log" }, "kelv.log", true, true, false },
		{ { "-debug", "-log" }, "kelv.log", true, true, true },
		{ { "-log" }, "kelv.log", true, false, false },
		{ { "-log", "-server", "4000" }, "kelv-server4000.log", true, false, false },
		{ { "-debug" }, nullptr, true, true, true },
		{ { "-debug", "2" }, nullptr, true, false, false },
		{ {}, nullptr, false, false, false },
	};
	for(const auto &c : cases) {
		std::string what;
		for(const std::string &a : c.args) {
			what += a + " ";
		}
		SCOPED_TRACE(what);
		// An emptied folder, so that a log of the case before cannot be taken for this one's.
		fs::remove_all(program.path());
		fs::create_directories(program.path());
		std::vector<std::string> args = { "-use_workdir", "-singleuser", "-res", "0" };
		args.insert(args.end(), c.args.begin(), c.args.end());
		const program_run_t r = run(args);
		EXPECT_EQ(r.status, 0);
		// This error is shown at every level and tells that the run got as far as the resolution.
		EXPECT_NE(r.err.find("invalid resolution"), std::string::npos) << r.err;

		// Messages are looked for in the log file when there is one, otherwise on stderr.
		std::string logged = r.err;
		if(c.log_file) {
			logged = temp_dir_t::read(program.file(c.log_file));
			EXPECT_EQ(logged.substr(0, greeting.size()), greeting);
		}
		else {
			for(const auto &entry : fs::directory_iterator(program.path())) {
				// The program's folders have no extension, so any entry with one would be a log or
				// another file that was not asked for.
				EXPECT_EQ(entry.path().extension(), "") << entry.path();
			}
		}
		EXPECT_EQ(r.err.find(greeting) != std::string::npos, c.greeting_on_stderr) << r.err;
		EXPECT_EQ(logged.find("Message: kelv_main():") != std::string::npos, c.messages) << logged;
		EXPECT_EQ(logged.find("Debug: kelv_main():") != std::string::npos, c.debug_lines) << logged;
	}
}


TEST_F(ProgramTest, PasswordOnTheCommandLineIsWarnedAboutButNeverShown)
{
	const char *password = "Secret-Pw-1234";
	// Runs once with the default output and once with debug lines going to a log file, where a
	// printed command line would show.
	for(const std::vector<std::string> &extra : { std::vector<std::string>{}, std::vector<std::string>{ "-debug", "-log" } }) {
		std::vector<std::string> args = { "-use_workdir", "-singleuser", "-res", "0", "-server_admin_pw", password };
		args.insert(args.end(), extra.begin(), extra.end());
		fs::remove(program.file("kelv.log"));
		const program_run_t r = run(args);
		EXPECT_EQ(r.status, 0);
		const std::string log = temp_dir_t::read(program.file("kelv.log"));
		EXPECT_NE(r.err.find("-server_admin_pw can be read by every user"), std::string::npos) << r.err;
		// The warning also names the configuration file.
		EXPECT_NE(r.err.find("kelvconf.tab"), std::string::npos) << r.err;
		EXPECT_EQ(r.err.find(password), std::string::npos);
		EXPECT_EQ(r.out.find(password), std::string::npos);
		// Matters in the second round, the one that runs with "-log".
		EXPECT_EQ(log.find(password), std::string::npos);
	}
}


// The settings of the last run come back; a damaged file is set aside and
// the program starts anyway.
TEST_F(ProgramTest, SettingsOfTheLastRun)
{
	char old_cwd[PATH_MAX];
	ASSERT_NE(getcwd(old_cwd, sizeof(old_cwd)), nullptr);
	// Enters the program folder because the file is written under its bare name, and leaves it
	// again before the program is started.
	ASSERT_EQ(chdir(program.path().c_str()), 0);
	ASSERT_TRUE(write_settings_file("settings.xml"));
	ASSERT_EQ(chdir(old_cwd), 0);
	const std::string good = temp_dir_t::read(program.file("settings.xml"));

	// "-debug 3" is needed to see the note about the restored file, which is an ordinary message.
	program_run_t r = run({ "-use_workdir", "-singleuser", "-res", "0", "-debug", "3" });
	EXPECT_EQ(r.status, 0);
	EXPECT_NE(r.err.find("settings.xml restored"), std::string::npos) << r.err;
	// A run that ends at the resolution must leave the settings file as it found it.
	EXPECT_EQ(temp_dir_t::read(program.file("settings.xml")), good);

	ASSERT_TRUE(program.write("settings.xml", good.substr(0, good.size() / 2)));
	// Without "-debug" this time: damage is reported at the default level too.
	r = run({ "-use_workdir", "-singleuser", "-res", "0" });
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_NE(r.err.find("settings.xml is damaged"), std::string::npos) << r.err;
	EXPECT_EQ(r.err.find("FATAL"), std::string::npos) << r.err;
	EXPECT_FALSE(fs::exists(program.file("settings.xml")));
	// The cut file is kept as it was, under the new name.
	EXPECT_EQ(temp_dir_t::read(program.file("settings.xml.bad")), good.substr(0, good.size() / 2));
}

// --- whole runs on the demo pakset ------------------------------------------

// The game as it is built: its folder holds the fonts, the theme, the
// language files and the demo pakset. Runs headless, with the user's files
// in a temporary home.
class GameRunTest : public testing::Test
{
protected:
	// Holds the user's files of the run. A test that runs the game twice uses the same home, so
	// the second run finds what the first one left.
	temp_dir_t home;

	void SetUp() override
	{
		// The child process inherits these variables, so SDL needs neither a screen nor a sound
		// device. The 1 replaces values that are already set.
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		setenv("SDL_AUDIODRIVER", "dummy", 1);
	}

	std::string user_dir() const { return home.path() + "/.local/share/kelvadore/"; }

	program_run_t run(std::vector<std::string> args)
	{
		// The working directory is the temporary home, so "pak.demo/" has to be found from the
		// program's own folder.
		return run_program(kelvadore_path(), args, home.path(), home.path());
	}

	// A demo game that is over as soon as it starts: its first month lies
	// beyond the one to stop at.
	static std::vector<std::string> short_game(std::vector<std::string> more = {})
	{
		// "-debug 3" brings the messages to stderr, where the tests look for them. Options in more
		// are placed behind these.
		std::vector<std::string> args = { "-objects", "pak.demo/", "-startyear", "1930", "-until", "1930.2",
			"-debug", "3" };
		args.insert(args.end(), more.begin(), more.end());
		return args;
	}
};


// A game asked to stop at a date ends by itself, writes the settings on its
// way out, and the next start reads them.
TEST_F(GameRunTest, UntilEndsTheGameAndTheSettingsSurvive)
{
	program_run_t r = run(short_game({ "-lang", "de" }));
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_NE(r.err.find("World finished ..."), std::string::npos) << r.err;
	EXPECT_EQ(r.err.find("FATAL"), std::string::npos) << r.err;
	ASSERT_TRUE(fs::exists(user_dir() + "settings.xml"));
	struct stat info;
	ASSERT_EQ(stat(user_dir().c_str(), &info), 0);
	// Only the owner may enter the user folder. The mask drops the bits that tell the kind of
	// file.
	EXPECT_EQ(info.st_mode & 0777, 0700u);

	// The language chosen last time is the one of the next start.
	r = run(short_game());
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_NE(r.err.find("settings.xml restored"), std::string::npos) << r.err;
	// This run was given no "-lang", so German can have come only from the settings the first run
	// wrote.
	EXPECT_NE(r.err.find("translator::set_language():\tDeutsch"), std::string::npos) << r.err;
}


// The start-up installs the window layer's services before the menu is
// read: the menu's toolbars get their windows through them (without a
// window layer a toolbar has none and is never filled).
TEST_F(GameRunTest, TheStartUpGivesTheGameItsWindows)
{
	const program_run_t r = run(short_game());
	ASSERT_EQ(r.status, 0) << r.err;
	// The windows of another process cannot be looked at, so the log lines of the toolbar update
	// stand in for them.
	EXPECT_NE(r.err.find("toolbar_t::update():\tcreate toolbar"), std::string::npos) << r.err;
	EXPECT_NE(r.err.find("toolbar_t::update():\tadd tool"), std::string::npos) << r.err;
}


// A fatal error of a run without a screen is told and ends the program; it
// does not wait for a key nobody can press.
TEST_F(GameRunTest, AnUnknownLanguageEndsTheStart)
{
	const program_run_t r = run(short_game({ "-lang", "zz" }));
	EXPECT_NE(r.status, 0);
	EXPECT_NE(r.err.find("Illegal language definition \"zz\""), std::string::npos) << r.err;
	// A start that fails must not write settings, or the unknown language could come back at the
	// next start.
	EXPECT_FALSE(fs::exists(user_dir() + "settings.xml"));
}


TEST_F(GameRunTest, ScreenSizeMustReadAsWidthAndHeight)
{
	// The values lack both numbers, the height and the width, in this order.
	for(const char *value : { "foo", "800", "x600" }) {
		SCOPED_TRACE(value);
		const program_run_t r = run({ "-objects", "pak.demo/", "-screensize", value });
		EXPECT_EQ(r.status, 1);
		EXPECT_NE(r.err.find("invalid argument for -screensize option\nargument must be of format like 800x600\n"),
			std::string::npos) << r.err;
		// It stopped before the display and the pakset.
		EXPECT_FALSE(fs::exists(user_dir() + "settings.xml"));
	}
	// Given last, it has no value at all.
	const program_run_t r = run({ "-objects", "pak.demo/", "-screensize" });
	// Here the option is reported by the same step as a bad value, not as a missing argument.
	EXPECT_EQ(r.status, 1);
	EXPECT_NE(r.err.find("invalid argument for -screensize option"), std::string::npos) << r.err;
}


// A sound start logs no errors: the demo pakset has every file the loader
// asks for, a new world's steps are plain messages, the withdrawn tool is
// not asked for, and the theme of the last run is found by its file name.
TEST_F(GameRunTest, StartLogsNoErrors)
{
	// The second round starts with the settings of the first, including its theme, and so takes
	// another path through the start.
	for(int run_nr = 0; run_nr < 2; run_nr++) {
		SCOPED_TRACE(run_nr);
		const program_run_t r = run(short_game());
		ASSERT_EQ(r.status, 0) << r.err;
		EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
		EXPECT_EQ(r.err.find("deprecated tool"), std::string::npos) << r.err;
		EXPECT_EQ(r.err.find("themes//"), std::string::npos) << r.err;
		// Shows that the log was on and the start got this far; without it the checks for absent
		// text would pass on empty output.
		EXPECT_NE(r.err.find("Creating factories ..."), std::string::npos) << r.err;
	}
}


// An option that cannot be used ends the start with a message and a failure,
// before the user's folders, the display or the pakset are touched.
TEST_F(GameRunTest, OptionErrorsEndTheStart)
{
	const struct {
		std::vector<std::string> args;
		const char *message;
	} cases[] = {
		{ { "-objects", "pak.demo/", "-until", "foo" }, "invalid argument for -until option\n" },
		{ { "-objects", "pak.demo/", "-startyear", "abc" }, "invalid argument for -startyear option\n" },
		{ { "-objects", "pak.demo/", "-nosuchoption" }, "unknown option -nosuchoption\n" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.message);
		const program_run_t r = run(c.args);
		EXPECT_EQ(r.status, 1);
		EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
		// Not even the user folder exists, so the options were checked before it is made.
		EXPECT_FALSE(fs::exists(user_dir()));
	}
}


// Without a pakset the start fails and says where it looked; without
// "-objects" the shipped get_pak.sh tells how to get the demo pakset first.
TEST_F(GameRunTest, NoPaksetIsAFailure)
{
	// The message gives the full path, so the expected one is built from where the tested program
	// really lies.
	const std::string program_dir = fs::path(kelvadore_path()).parent_path().string() + "/";
	program_run_t r = run({ "-objects", "nonexistent/" });
	EXPECT_EQ(r.status, 1);
	EXPECT_NE(r.err.find("*** No pak set found ***"), std::string::npos) << r.err;
	EXPECT_NE(r.err.find("No pakset in " + program_dir + "nonexistent/"), std::string::npos) << r.err;
	// The settings are not saved when the start ends for want of a pakset.
	EXPECT_FALSE(fs::exists(user_dir() + "settings.xml"));
}


// Without "-objects" the program folder's only pakset, which has no addons
// in the user folder, is taken without asking.
TEST_F(GameRunTest, TheOnlyPaksetIsTakenWithoutAsking)
{
	const program_run_t r = run({ "-startyear", "1930", "-until", "1930.2", "-debug", "3" });
	ASSERT_EQ(r.status, 0) << r.err;
	EXPECT_NE(r.err.find("Reading object data from pak.demo/"), std::string::npos) << r.err;
	// The hint about the demo pakset must not show up when a pakset was found.
	EXPECT_EQ(r.out.find("The demo pakset of this build is"), std::string::npos) << r.out;
}


TEST_F(GameRunTest, TimesLogsEveryMeasurement)
{
	const program_run_t r = run(short_game({ "-times", "-screensize", "160x120" }));
	ASSERT_EQ(r.status, 0) << r.err;
	// The counts are part of the expected text, while the measured times behind them differ from
	// run to run and are left out.
	const char *const lines[] = {
		"show_times():\tsimple profiling of drawing routines",
		"display_img():\t6000000 iterations took ",
		"display_color_img() with recolor:\t1000000 iterations took ",
		"display_color_img():\t3x 1000000 iterations took ",
		"display_flush_buffer():\t600000 iterations took ",
		"display_text_proportional_len_clip_rgb():\t300000 iterations took ",
		"display_fillbox_wh_rgb():\t300000 iterations took ",
		"view->display(true):\t2000 iterations took ",
		"view->display(true) and flush:\t2000 iterations took ",
		"grund_t::get_neighbour():\t",
		"welt->sync_step/step(200,1,1):\t2000 iterations took ",
	};
	size_t at = 0;
	for(const char *line : lines) {
		// Each search begins where the line before was found, so the lines must also come in this
		// order.
		const size_t found = r.err.find(line, at);
		ASSERT_NE(found, std::string::npos) << line << "\n" << r.err;
		at = found;
	}
}

} // namespace

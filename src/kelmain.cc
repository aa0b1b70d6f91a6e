// The program from start to exit: the command line, the folders, the log,
// the settings file and the pakset.

#include "kelmain.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "bauer/vehikelbauer.h"
#include "boden/boden.h"
#include "boden/grund.h"
#include "boden/wasser.h"
#include "boden/wege/weg.h"
#include "dataobj/environment.h"
#include "dataobj/koord3d.h"
#include "dataobj/loadsave.h"
#include "dataobj/ribi.h"
#include "dataobj/settings.h"
#include "dataobj/tabfile.h"
#include "dataobj/translator.h"
#include "script/script.h"
#include "descriptor/ground_desc.h"
#include "descriptor/reader/desc_registries.h"
#include "descriptor/reader/obj_reader.h"
#include "descriptor/skin_desc.h"
#include "descriptor/sound_desc.h"
#include "display/kelgraph.h"
#include "display/kelgraph_draw.h"
#include "display/kelgraph_prims.h"
#include "display/kelgraph_text.h"
#include "display/main_view.h"
#include "display/viewport.h"
#include "ifc/window_services.h"
#include "gui/banner.h"
#include "gui/components/gui_textinput.h"
#include "gui/gui_theme.h"
#include "gui/help_frame.h"
#include "gui/kelwin.h"
#include "gui/sprachengui.h"
#include "gui/kelwin_display.h"
#include "gui/pakselector.h"
#include "gui/tool_selector.h"
#include "gui/welt.h"
#include "gui/window_services_gui.h"
#include "kelcity.h"
#include "kelconvoi.h"
#include "kelevent.h"
#include "kelhalt.h"
#include "kelinteraction.h"
#include "kelintr.h"
#include "kelmenu.h"
#include "kelmem.h"
#include "kelmesg.h"
#include "kelobj.h"
#include "kelplan.h"
#include "kelskin.h"
#include "kelsound.h"
#include "kelsys.h"
#include "kelsys_s2.h"
#include "kelticker.h"
#include "keltool.h"
#include "kelversion.h"
#include "kelware.h"
#include "kelworld.h"
#include "music/music.h"
#include "network/network.h"
#include "network/pakset_info.h"
#include "network/network_test_hooks.h"
#include "network/network_world_digest.h"
#include "obj/baum.h"
#include "obj/gebaeude.h"
#include "player/kelplay.h"
#include "sound/audio_device.h"
#include "sound/sound.h"
#include "utils/kelrandom.h"
#include "utils/log.h"
#include "utils/numparse.h"
#include "utils/palette.h"
#include "utils/searchfolder.h"
#include "vehicle/private_car.h"
#include "vehicle/rail_vehicle.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_base.h"

namespace {

const char *const GREETING = "Kelvadore version " KEL_VERSION " from " KEL_VERSION_DATE " " KEL_REVISION "\n";

// The port a server uses when none is given.
const int DEFAULT_SERVER_PORT = 13353;

// Reading a settings file of a few kilobytes takes milliseconds; a check
// still running after this long has met a file that is not one.
const unsigned SETTINGS_CHECK_SECONDS = 10;

// What start-up keeps for the whole run; the later steps read and change
// it.
struct startup_state_t
{
	sint16 requested_width = 0;
	sint16 requested_height = 0;
	sint16 fullscreen = 0;
	bool program_config_found = false;
	bool settings_restored = false;
	// The pakset geometry before any configuration file is read.
	uint16 diagonal_multiplier = 0;
	uint8 tile_height_step = 0;
	uint8 height_conversion_factor = 0;
	// The command line as given, for options whose value may be missing.
	int argc = 0;
	char **argv = nullptr;
};


struct help_line_t
{
	const char *option;
	const char *description;
};

const help_line_t help_lines[] = {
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
	{ "-res N", "starts in specified resolution:\n"
	            "                      1=640x480, 2=800x600, 3=1024x768, 4=1280x1024" },
	{ "-screensize WxH", "set screensize to width W and height H" },
	{ "-server [PORT]", "starts program as server (for network game)\n"
	                    "                     without port specified uses 13353" },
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


// A warning the user must see even when the log shows no warnings.
void warn_user(const char *who, const char *text)
{
	if(env_t::verbose_debug >= 2) {
		dbg->warning(who, "%s", text);
	}
	else {
		fprintf(stderr, "Warning: %s\n", text);
	}
}


void set_program_dir(const kel_args_t &args, const char *program_path)
{
	char *dir = env_t::program_dir;
	const size_t size = sizeof(env_t::program_dir);
	const bool use_workdir = args.has("-use_workdir");
	if(!use_workdir && program_dir_from_path(program_path, dir, size)) {
		dr_chdir(dir);
		return;
	}
	// The working directory: asked for, or the only folder left when the
	// program's path names none.
	char cwd[sizeof(env_t::program_dir) - 1];
	if(dr_getcwd(cwd, sizeof(cwd)) != nullptr) {
		const size_t len = strlen(cwd);
		snprintf(dir, size, "%s%s", cwd, len > 0 && cwd[len - 1] == '/' ? "" : "/");
	}
	else {
		fprintf(stderr, "The working directory cannot be read; using \"./\".\n");
		snprintf(dir, size, "./");
	}
	if(!use_workdir) {
		dr_chdir(dir);
	}
}


// Step 7: where the user's files go.
const char *choose_user_dir(const kel_args_t &args, startup_state_t &state)
{
	const bool single_user_switch = args.has("-singleuser");
	bool multi_user = !single_user_switch;
	const std::string config = std::string(env_t::program_dir) + "config/kelvconf.tab";
	tabfile_t file;
	if(file.open(config.c_str())) {
		tabfileobj_t contents;
		file.read(contents);
		// The installation's own choice wins over the switch, which only
		// gives the default.
		multi_user = contents.get_int("singleuser_install", single_user_switch ? 1 : 0) != 1;
		file.close();
		state.program_config_found = true;
	}
	return multi_user ? dr_query_homedir() : env_t::program_dir;
}


void open_log(const kel_args_t &args)
{
	const std::string log_name = log_file_of(args);
	if(!log_name.empty()) {
		dr_chdir(env_t::user_dir);
		init_logging(log_name.c_str(), true, true, GREETING, nullptr);
	}
	else if(args.has("-debug")) {
		init_logging("stderr", true, true, GREETING, nullptr);
	}
	else {
		init_logging(nullptr, false, false, GREETING, nullptr);
	}
}


enum settings_check_t { SETTINGS_SOUND, SETTINGS_DAMAGED, SETTINGS_UNCHECKED };

// Reads the settings file once in a child process. The savegame stream ends
// the program on some damaged input (a broken tag or number), so a damaged
// file ends only the child, and the program itself reads only a file that
// was read to its end without a fault.
settings_check_t check_settings_file(const char *name)
{
	fflush(stdout);
	fflush(stderr);
	const pid_t pid = fork();
	if(pid < 0) {
		return SETTINGS_UNCHECKED;
	}
	if(pid == 0) {
		const struct rlimit no_core = { 0, 0 };
		setrlimit(RLIMIT_CORE, &no_core);
		const int null_fd = open("/dev/null", O_WRONLY);
		if(null_fd >= 0) {
			dup2(null_fd, STDOUT_FILENO);
			dup2(null_fd, STDERR_FILENO);
		}
		alarm(SETTINGS_CHECK_SECONDS);
		// Nothing of the check reaches the program's log file.
		dbg = new log_t(nullptr, false, false, false, nullptr, nullptr);
		env_t::verbose_debug = 0;
		log_t::fatal_display = nullptr;
		log_t::fatal_hook = [](const char *) { _exit(2); };
		loadsave_t file;
		if(!file.rd_open(name)) {
			_exit(1);
		}
		env_t::rdwr(&file);
		const char *invalid = env_t::default_settings.rdwr(&file);
		const char *failed = file.close();
		_exit(invalid || failed ? 1 : 0);
	}
	int status = 0;
	while(waitpid(pid, &status, 0) < 0) {
		if(errno != EINTR) {
			return SETTINGS_UNCHECKED;
		}
	}
	return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? SETTINGS_SOUND : SETTINGS_DAMAGED;
}


void set_aside_settings_file(const char *name)
{
	const std::string bad = std::string(name) + ".bad";
	std::string text = std::string(name) + " is damaged";
	if(dr_rename(name, bad.c_str()) == 0) {
		text += " and was renamed to " + bad;
	}
	text += "; the default settings are used.";
	warn_user("restore_settings_file()", text.c_str());
}

} // namespace


void kel_new_handler()
{
	dbg->fatal("kel_new_handler()", "OUT OF MEMORY");
}


bool kel_args_t::has(const char *option) const
{
	for(int i = 1; i < argc; i++) {
		if(argv[i] && strcmp(argv[i], option) == 0) {
			return true;
		}
	}
	return false;
}


const char *kel_args_t::value(const char *option) const
{
	for(int i = 1; i < argc - 1; i++) {
		if(argv[i] && strcmp(argv[i], option) == 0) {
			return argv[i + 1];
		}
	}
	return nullptr;
}


namespace {

enum option_kind_t
{
	OPT_SWITCH,    // stands alone
	OPT_OPTIONAL,  // may be followed by a value that does not begin with "-"
	OPT_VALUE,     // takes the next argument, whatever it is
	OPT_NUMBER,    // takes the next argument, a whole number
	OPT_MONTH,     // takes the next argument, YEAR.MONTH or a month count
	OPT_OWN        // takes the next argument; its step answers a missing or wrong one
};

struct option_t
{
	const char *name;
	option_kind_t kind;
	const char *format;  // of the value, for the message
};

const option_t options[] = {
	{ "-h", OPT_SWITCH, nullptr }, { "-?", OPT_SWITCH, nullptr }, { "-help", OPT_SWITCH, nullptr },
	{ "--help", OPT_SWITCH, nullptr }, { "-use_workdir", OPT_SWITCH, nullptr }, { "-singleuser", OPT_SWITCH, nullptr },
	{ "-debug", OPT_OPTIONAL, nullptr }, { "-log", OPT_SWITCH, nullptr }, { "-freeplay", OPT_SWITCH, nullptr },
	{ "-objects", OPT_VALUE, "pak.demo/" }, { "-load", OPT_VALUE, "mygame.sve" },
	{ "-easyserver", OPT_OPTIONAL, nullptr }, { "-server", OPT_OPTIONAL, nullptr }, { "-sizes", OPT_SWITCH, nullptr },
	{ "-res", OPT_OWN, nullptr }, { "-fullscreen", OPT_SWITCH, nullptr }, { "-screensize", OPT_OWN, nullptr },
	{ "-autodpi", OPT_SWITCH, nullptr }, { "-async", OPT_SWITCH, nullptr }, { "-use_hw", OPT_SWITCH, nullptr },
	{ "-theme", OPT_VALUE, "themes.tab" }, { "-addons", OPT_SWITCH, nullptr }, { "-noaddons", OPT_SWITCH, nullptr },
	{ "-threads", OPT_NUMBER, "4" }, { "-nosound", OPT_SWITCH, nullptr }, { "-lang", OPT_VALUE, "en" },
	{ "-pause", OPT_SWITCH, nullptr }, { "-timeline", OPT_NUMBER, "1" }, { "-startyear", OPT_NUMBER, "1950" },
	{ "-nomidi", OPT_SWITCH, nullptr }, { "-mute", OPT_SWITCH, nullptr }, { "-fps", OPT_NUMBER, "25" },
	{ "-announce", OPT_SWITCH, nullptr }, { "-server_dns", OPT_VALUE, "example.org" },
	{ "-server_altdns", OPT_VALUE, "192.0.2.1" }, { "-server_name", OPT_VALUE, "MyServer" },
	{ "-server_admin_pw", OPT_VALUE, "secret" }, { "-times", OPT_SWITCH, nullptr },
	{ "-until", OPT_MONTH, "1950.3" },
	{ "-net_actions", OPT_VALUE, "actions.txt" }, { "-net_dump", OPT_VALUE, "dump.txt" },
	{ "-net_quit_after", OPT_NUMBER, "1000" },
	{ "-net_compare", OPT_VALUE, "net:127.0.0.1:13353" }, { "-net_report", OPT_VALUE, "report.html" },
	{ "-net_month_bits", OPT_NUMBER, "12" }, { "-net_world_digest", OPT_SWITCH, nullptr },
};

// Digits, optionally after one sign.
bool is_whole_number(const char *text)
{
	if(*text == '-' || *text == '+') {
		text++;
	}
	if(*text == 0) {
		return false;
	}
	for(; *text; text++) {
		if(*text < '0' || *text > '9') {
			return false;
		}
	}
	return true;
}

bool is_month(const char *text)
{
	const char *dot = strchr(text, '.');
	if(dot == nullptr) {
		return is_whole_number(text);
	}
	const std::string year(text, dot);
	return is_whole_number(year.c_str()) && dot[1] >= '0' && dot[1] <= '9' && is_whole_number(dot + 1);
}

} // namespace


std::string command_line_error(const kel_args_t &args)
{
	for(int i = 1; i < args.count(); i++) {
		const char *arg = args.at(i);
		if(arg == nullptr || arg[0] != '-') {
			continue;
		}
		const option_t *option = nullptr;
		for(const option_t &o : options) {
			if(strcmp(o.name, arg) == 0) {
				option = &o;
				break;
			}
		}
		if(option == nullptr) {
			return std::string("unknown option ") + arg + "\n'-help' lists the options\n";
		}
		if(option->kind == OPT_SWITCH) {
			continue;
		}
		const char *value = args.at(i + 1);
		if(option->kind == OPT_OWN) {
			i++;
			continue;
		}
		if(option->kind == OPT_OPTIONAL) {
			if(value && value[0] != '-') {
				i++;
			}
			continue;
		}
		const std::string wanted = std::string("argument must be of format like ") + option->format + "\n";
		if(value == nullptr) {
			return std::string("missing argument for ") + arg + " option\n" + wanted;
		}
		i++;
		if((option->kind == OPT_NUMBER && !is_whole_number(value)) || (option->kind == OPT_MONTH && !is_month(value))) {
			return std::string("invalid argument for ") + arg + " option\n" + wanted;
		}
	}
	return "";
}


const char *kel_help_text()
{
	static std::string text;
	if(text.empty()) {
		const std::string dashes(39, '-');
		text = "\n" + dashes + "\n"
			"  Kelvadore " KEL_VERSION ", released " KEL_VERSION_DATE "\n"
			"  developed by the Kelvadore team\n"
			"  send feedback to " KEL_FORUM_URL "\n"
			"  " KEL_BASED_ON "\n"
			+ dashes + "\n"
			"command line parameters available: \n";
		for(const help_line_t &line : help_lines) {
			char option[32];
			snprintf(option, sizeof(option), " %-20s", line.option);
			text += option;
			text += line.description;
			text += "\n";
		}
		text.pop_back();
	}
	return text.c_str();
}


bool program_dir_from_path(const char *path, char *dir, size_t size)
{
	const char *slash = path ? strrchr(path, '/') : nullptr;
	if(slash == nullptr) {
		return false;
	}
	size_t len = (size_t)(slash - path) + 1;
	if(len >= size) {
		return false;
	}
	memcpy(dir, path, len);
	dir[len] = 0;
	static const char bundle_end[] = ".app/Contents/MacOS/";
	const size_t bundle_len = sizeof(bundle_end) - 1;
	if(len >= bundle_len && strcmp(dir + len - bundle_len, bundle_end) == 0) {
		len -= bundle_len;
		while(len > 0 && dir[len - 1] != '/') {
			len--;
		}
		dir[len] = 0;
	}
	return len > 0;
}


uint8 debug_level_of(const kel_args_t &args)
{
	if(!args.has("-debug")) {
		return 0;
	}
	const char *v = args.value("-debug");
	if(v == nullptr || *v < '0' || *v > '9') {
		return 4;
	}
	// the number modulo 256
	return (uint8)parse_wrapping_u32(v);
}


std::string log_file_of(const kel_args_t &args)
{
	if(!args.has("-log")) {
		return "";
	}
	if(!args.has("-server")) {
		return "kelv.log";
	}
	const char *v = args.value("-server");
	int port = v ? (int)parse_saturating(v, INT_MIN, INT_MAX) : 0;
	if(port == 0) {
		port = DEFAULT_SERVER_PORT;
	}
	char name[32];
	snprintf(name, sizeof(name), "kelv-server%d.log", port);
	return name;
}


bool restore_settings_file(const char *name)
{
	// The first run has no settings file, which is nothing to report.
	struct stat info;
	if(dr_stat(name, &info) != 0) {
		return false;
	}
	loadsave_t file;
	if(!file.rd_open(name)) {
		switch(file.get_error()) {
			case 2:
			case 4:
				// there, but no settings file at all
				set_aside_settings_file(name);
				break;
			case 5:
				// a newer program's, like the newer versions below
				dr_remove(name);
				break;
			default:
				break;
		}
		return false;
	}
	const uint32 version = file.get_version();
	const uint8 branch = file.get_branch_version();
	file.close();

	const uint64 own = loadsave_t::int_version(KEL_SAVEGAME_VER_STR, nullptr, nullptr);
	const uint32 own_version = (uint32)own;
	const uint8 own_branch = (uint8)(own >> 32);
	if(version > own_version || branch > own_branch || (version >= 120006 && branch == 0)) {
		dr_remove(name);
		return false;
	}

	if(check_settings_file(name) == SETTINGS_DAMAGED) {
		set_aside_settings_file(name);
		return false;
	}

	if(!file.rd_open(name)) {
		return false;
	}
	env_t::rdwr(&file);
	const char *invalid = env_t::default_settings.rdwr(&file);
	const char *failed = file.close();
	if(invalid || failed) {
		// Only when the check could not run: what was read stays, the file
		// does not.
		set_aside_settings_file(name);
		return false;
	}
	env_t::default_settings.set_freeplay(false);
	env_t::default_settings.set_allow_player_change(true);
	env_t::server_announce = 0;
	return true;
}


bool write_settings_file(const char *name)
{
	loadsave_t file;
	if(!file.wr_open(name, loadsave_t::xml, "settings only/", env_t::savegame_version_str)) {
		dbg->error("write_settings_file()", "cannot write \"%s\"", name);
		return false;
	}
	env_t::rdwr(&file);
	const char *invalid = env_t::default_settings.rdwr(&file);
	const char *failed = file.close();
	if(invalid || failed) {
		dbg->error("write_settings_file()", "cannot write \"%s\": %s", name, failed ? failed : invalid);
		return false;
	}
	return true;
}


bool is_single_path_component(const char *name)
{
	if(name == nullptr || name[0] == 0 || strcmp(name, ".") == 0 || strcmp(name, "..") == 0) {
		return false;
	}
	for(const unsigned char *p = reinterpret_cast<const unsigned char *>(name); *p; p++) {
		if(*p == '/' || *p == '\\' || *p == ':' || *p < 0x20 || *p == 0x7F) {
			return false;
		}
	}
	return true;
}


std::string pakset_folder_from_header(const char *pak_name)
{
	if(!is_single_path_component(pak_name)) {
		return "";
	}
	const std::string path = std::string(env_t::program_dir) + pak_name;
	struct stat info;
	if(dr_stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
		return "";
	}
	return std::string(pak_name) + "/";
}


std::string autosave_file_name(const char *objfilename)
{
	std::string name = objfilename ? objfilename : "";
	while(!name.empty() && (name.back() == '/' || name.back() == '\\')) {
		name.pop_back();
	}
	const size_t sep = name.find_last_of("/\\");
	if(sep != std::string::npos) {
		name.erase(0, sep + 1);
	}
	if(!is_single_path_component(name.c_str())) {
		return "";
	}
	return "autosave-" + name + ".sve";
}


// The start-up after the settings file: display, pakset, first game, the
// outer loop and the exit ---------------------------------------------------

namespace {

// Lists the installed paksets and lets the user choose one, unless a
// single pakset without addons was chosen at once.
void choose_pakset()
{
	pakselector_t *chooser = new pakselector_t();
	chooser->fill_list();
	bool listed = false;
	for(const savegame_frame_t::dir_entry_t &row : chooser->get_rows()) {
		listed = listed || row.kind == savegame_frame_t::dir_entry_t::ROW_FILE;
	}
	if(listed && (env_t::objfilename.c_str() == nullptr || env_t::objfilename.c_str()[0] == 0)) {
		destroy_all_win(true);
		modal_dialogue(chooser, wmagic_none, nullptr, empty_objfilename);
	}
	else {
		delete chooser;
	}
}


// What the first game's start hands to the outer loop and the exit.
using game_t = kel_game_t;


enum kelvconf_way_t { KELVCONF_FULL, KELVCONF_PAKSET_SAFE, KELVCONF_COLOURS };

// Reads one copy of "kelvconf.tab"; a file that does not open is skipped.
void read_kelvconf(const char *path, kelvconf_way_t way, startup_state_t &state)
{
	tabfile_t file;
	if(!file.open(path)) {
		return;
	}
	if(way == KELVCONF_FULL) {
		env_t::default_settings.parse_kelvconf(file, state.requested_width, state.requested_height, state.fullscreen,
			env_t::objfilename);
	}
	else if(way == KELVCONF_PAKSET_SAFE) {
		sint16 w = 0, h = 0, fs = 0;
		plainstring scratch;
		env_t::default_settings.parse_kelvconf(file, w, h, fs, scratch);
		file.close();
		if(!file.open(path)) {
			return;
		}
		settings_t::parse_colours(file);
	}
	else {
		settings_t::parse_colours(file);
	}
	file.close();
}


// The program's copy may not change the font that "settings.xml" chose.
void read_program_kelvconf(kelvconf_way_t way, startup_state_t &state)
{
	const plainstring font = env_t::fontname;
	read_kelvconf("config/kelvconf.tab", way, state);
	env_t::fontname = font;
}


std::string user_kelvconf()
{
	return std::string(env_t::user_dir) + "kelvconf.tab";
}


bool theme_in_folders(const char *name)
{
	if(name == nullptr || name[0] == 0) {
		return false;
	}
	const std::string user = std::string(env_t::user_dir) + "themes/" + name;
	const std::string program = std::string(env_t::program_dir) + "themes/" + name;
	return gui_theme_t::themes_init(user.c_str(), true) || gui_theme_t::themes_init(program.c_str(), true);
}


// A port from the command line: the value after the option when it is a
// nonzero number, DEFAULT_SERVER_PORT when no argument follows, else
// `fallback`.
int port_after(const kel_args_t &args, const char *option, int argc_left_after, int fallback)
{
	const char *v = args.value(option);
	if(v == nullptr) {
		return argc_left_after == 0 ? DEFAULT_SERVER_PORT : fallback;
	}
	const int port = (int)parse_saturating(v, 0, 65535);
	return port != 0 ? port : fallback;
}


// Whether an argument follows the option (0 when it was given last).
int arguments_after(int argc, char **argv, const char *option)
{
	for(int i = 1; i < argc; i++) {
		if(argv[i] && strcmp(argv[i], option) == 0) {
			return argc - 1 - i;
		}
	}
	return 0;
}


// The pakset's menu configuration: tools, hotkeys and toolbars, the first
// of them the menu bar.
void read_menu_configuration(const char *objfilename)
{
	init_toolbars(objfilename);
}


// The first toolbar is the main menu, opened for the active company.
void open_main_menu(karte_t *world)
{
	if(!tool_t::toolbar_tool.empty() && tool_t::toolbar_tool[0]) {
		tool_t::toolbar_tool[0]->init(world->get_active_player());
	}
}


// The services the windows ask of the game, and the window services the
// game asks of the windows.
void install_window_hooks()
{
	win_install_display_hooks();

	win_game_services_t services;
	services.set_world_dirty = []() {
		if(karte_t::world) {
			karte_t::world->set_dirty();
		}
	};
	services.set_background_dirty = []() {
		if(karte_t::world) {
			karte_t::world->set_background_dirty();
		}
	};
	services.change_world_position = [](koord3d pos) {
		if(karte_t::world && karte_t::world->get_viewport()) {
			karte_t::world->get_viewport()->change_world_position(pos);
		}
	};
	services.viewport_metrics_updated = []() {
		if(karte_t::world && karte_t::world->get_viewport()) {
			karte_t::world->get_viewport()->metrics_updated();
		}
	};
	services.ticker_shown = []() { return !ticker::empty(); };
	services.ticker_welt_pos = []() { return ticker::get_welt_pos(); };
	services.redraw_ticker = []() { ticker::redraw_ticker(); };
	services.is_within_limits = [](koord pos) { return karte_t::world && karte_t::world->is_within_limits(pos); };
	services.min_hgt = [](koord pos) -> sint8 { return karte_t::world ? karte_t::world->min_hgt(pos) : 0; };
	win_set_game_services(services);

	// What the game asks of the windows, all through one interface.
	static window_services_gui_t window_services_of_the_windows;
	set_window_services(&window_services_of_the_windows);
	install_script_host();
	dr_set_focused_text_input_query([]() -> dr_text_input_client_t * {
		return dynamic_cast<gui_textinput_t *>(win_get_focus());
	});
}


// Steps 12 to 43: configuration, display, theme, pakset, sound, languages
// and the paks. False when kelv_main is to return `result` at once.
bool start_display_and_pakset(const kel_args_t &args, startup_state_t &state, int &result)
{
	// 12., 13. the program's and the user's configuration
	dr_chdir(env_t::program_dir);
	if(state.program_config_found) {
		printf("parse_kelvconf() at config/kelvconf.tab: ");
		read_program_kelvconf(KELVCONF_FULL, state);
	}
	const std::string user_conf = user_kelvconf();
	printf("parse_kelvconf() at %s: ", user_conf.c_str());
	read_kelvconf(user_conf.c_str(), KELVCONF_FULL, state);

	// 14. free play
	if(args.has("-freeplay")) {
		env_t::default_settings.set_freeplay(true);
	}

	// 15. the pakset from the command line or from the savegame to load
	if(const char *objects = args.value("-objects")) {
		std::string dir = objects;
		if(!dir.empty() && dir.back() == '\\') {
			dir.back() = '/';
		}
		else if(dir.empty() || dir.back() != '/') {
			dir += '/';
		}
		env_t::objfilename = dir.c_str();
	}
	else if(const char *load = args.value("-load")) {
		// The header's pakset name comes from a file of anyone: it may only
		// name a pakset folder of the program directory.
		const std::string path = std::string(env_t::user_dir) + "save/" + load;
		loadsave_t file;
		if(file.rd_open(path.c_str())) {
			const char *pak = file.get_pak_name();
			if(pak && strcmp(pak, "(unknown)") != 0) {
				const std::string folder = pakset_folder_from_header(pak);
				if(!folder.empty()) {
					env_t::objfilename = folder.c_str();
				}
				else {
					dbg->warning("kelmain()", "the savegame names no pakset folder of this installation");
				}
			}
			file.close();
		}
	}

	// 16., 17. servers
	const int argc = state.argc;
	char **argv = state.argv;
	if(args.has("-easyserver")) {
		const int port = port_after(args, "-easyserver", arguments_after(argc, argv, "-easyserver"), env_t::server_port);
		env_t::server_port = port;
		dbg->message("kelmain()", "Server started on port %i", port);
		env_t::networkmode = network_init_server(port);
		char address[256] = { 0 };
		char alt_address[256] = { 0 };
		if(prepare_for_server(address, alt_address, port)) {
			env_t::server_dns = address;
			if(!env_t::server_name.c_str() || env_t::server_name.c_str()[0] == 0) {
				env_t::server_name = (std::string("Server at ") + address).c_str();
			}
			env_t::server_announce = 1;
			env_t::easy_server = 1;
			env_t::server_alt_dns = alt_address;
		}
	}
	if(env_t::server == 0 && args.has("-server")) {
		const int port = port_after(args, "-server", arguments_after(argc, argv, "-server"), env_t::server_port);
		env_t::server_port = port;
		dbg->message("kelmain()", "Server started on port %i", env_t::server_port);
		env_t::networkmode = network_init_server(env_t::server_port);
	}
	else if(env_t::server == 0) {
		env_t::server_announce = 0;
	}
	// The hooks of the tests of network play.
	if(const char *file = args.value("-net_actions")) {
		network_test_hooks_t::load_actions(file);
	}
	if(const char *file = args.value("-net_dump")) {
		network_test_hooks_t::open_dump(file);
	}
	if(const char *n = args.value("-net_quit_after")) {
		network_test_hooks_t::set_quit_after((uint32)parse_saturating(n, 0, 0xFFFFFFFFll));
	}
	if(const char *n = args.value("-net_month_bits")) {
		network_test_hooks_t::set_month_bits((uint32)parse_saturating(n, 8, 30));
	}
	if(args.has("-net_world_digest")) {
		network_world_digest_t::set_enabled(true);
	}
	if(const char *address = args.value("-net_compare")) {
		network_test_hooks_t::set_pakset_comparison(address, args.value("-net_report"));
	}

	// 18. what the log should show of this run
	dbg->message("kelmain::main()", "Version: " KEL_VERSION "  Date: " KEL_VERSION_DATE);
	dbg->message("Debuglevel", "%i", (int)env_t::verbose_debug);
	dbg->message("program_dir", "%s", env_t::program_dir);
	dbg->message("home_dir", "%s", env_t::user_dir);
	dbg->message("locale", "%s", dr_get_locale_string());

	// 19. record sizes
	if(args.has("-sizes")) {
		dbg->message("Debug", "size of structures");
		dbg->message("sizes", "koord: %d", (int)sizeof(koord));
		dbg->message("sizes", "koord3d: %d", (int)sizeof(koord3d));
		dbg->message("sizes", "ribi_t::ribi: %d", (int)sizeof(ribi_t::ribi));
		dbg->message("sizes", "halthandle_t: %d\n", (int)sizeof(halthandle_t));
		dbg->message("sizes", "obj_t: %d", (int)sizeof(obj_t));
		dbg->message("sizes", "gebaeude_t: %d", (int)sizeof(gebaeude_t));
		dbg->message("sizes", "baum_t: %d", (int)sizeof(baum_t));
		dbg->message("sizes", "weg_t: %d", (int)sizeof(weg_t));
		dbg->message("sizes", "private_car_t: %d\n", (int)sizeof(private_car_t));
		dbg->message("sizes", "grund_t: %d", (int)sizeof(grund_t));
		dbg->message("sizes", "boden_t: %d", (int)sizeof(boden_t));
		dbg->message("sizes", "wasser_t: %d", (int)sizeof(wasser_t));
		dbg->message("sizes", "planquadrat_t: %d\n", (int)sizeof(planquadrat_t));
		dbg->message("sizes", "ware_t: %d", (int)sizeof(ware_t));
		dbg->message("sizes", "vehicle_t: %d", (int)sizeof(vehicle_t));
		dbg->message("sizes", "haltestelle_t: %d\n", (int)sizeof(haltestelle_t));
		dbg->message("sizes", "karte_t: %d", (int)sizeof(karte_t));
		dbg->message("sizes", "player_t: %d\n", (int)sizeof(player_t));
	}

	// 20. display options
	if(args.has("-res")) {
		const char *v = args.value("-res");
		static const sint16 sizes[5][2] = { { 640, 480 }, { 800, 600 }, { 1024, 768 }, { 1280, 1024 }, { 704, 560 } };
		const int n = v && v[0] >= '1' && v[0] <= '5' ? v[0] - '1' : -1;
		if(n < 0) {
			fprintf(stderr, "invalid resolution, argument must be 1,2,3 or 4\n"
				"1=640x480, 2=800x600, 3=1024x768, 4=1280x1024, 5=windowed\n");
			return false;
		}
		state.requested_width = sizes[n][0];
		state.requested_height = sizes[n][1];
		state.fullscreen = n < 4 ? 1 : 0;
	}
	if(args.has("-fullscreen")) {
		state.fullscreen = 1;
	}
	if(args.has("-screensize")) {
		const char *v = args.value("-screensize");
		short w = 0, h = 0;
		if(v == nullptr || sscanf(v, "%hdx%hd", &w, &h) != 2) {
			fprintf(stderr, "invalid argument for -screensize option\nargument must be of format like 800x600\n");
			result = 1;
			return false;
		}
		state.requested_width = w;
		state.requested_height = h;
	}
	if(args.has("-autodpi")) {
		dr_auto_scale(true);
	}
	const int flags[2] = { args.has("-async") ? 1 : 0, args.has("-use_hw") ? 1 : 0 };

	// 21. the back end
	if(!dr_os_init(flags)) {
		dr_fatal_notify("Failed to initialize backend.\n");
		result = 1;
		return false;
	}
	// Without a screen (the dummy driver) a frame is drawn but not shown.
	dr_set_headless_present(false);

	// 22., 23. the display at its size
	sint16 width = state.requested_width, height = state.requested_height;
	if(width <= 0 || height <= 0) {
		const scr_size screen = dr_query_screen_resolution();
		if(state.fullscreen) {
			width = (sint16)screen.w;
			height = (sint16)screen.h;
		}
		else {
			width = (sint16)std::min<int>(screen.w, 704);
			height = (sint16)std::min<int>(screen.h, 560);
		}
	}
	display_install_text_font_hooks();
	dr_chdir(env_t::program_dir);
	dbg->message("kelmain", "kelgraph_init disp_width=%d, disp_height=%d, fullscreen=%d", width, height, state.fullscreen);
	kelgraph_init(width, height, state.fullscreen);
	dbg->message("kelmain", ".. results in disp_width=%d, disp_height=%d", display_get_width(), display_get_height());
	env_t_rgb_to_system_colors();
	install_window_hooks();
	if(dr_is_headless()) {
		// The fatal box would wait for a key nobody can press.
		log_t::fatal_display = nullptr;
	}

	// 24. colours
	if(state.program_config_found) {
		printf("parse_colours() at config/kelvconf.tab: ");
		read_program_kelvconf(KELVCONF_COLOURS, state);
	}
	printf("parse_kelvconf() at %s: ", user_conf.c_str());
	read_kelvconf(user_conf.c_str(), KELVCONF_COLOURS, state);
	printf("\n");

	// 25. the theme
	const char *theme_arg = args.value("-theme");
	// The theme in use is remembered as the path it was read from; the
	// folders are searched for its file name.
	const char *last_theme = env_t::default_theme.c_str();
	if(last_theme && strrchr(last_theme, '/')) {
		last_theme = strrchr(last_theme, '/') + 1;
	}
	if(!theme_in_folders(theme_arg) && !theme_in_folders(last_theme)) {
		const std::string themes = std::string(env_t::program_dir) + "themes/themes.tab";
		if(!gui_theme_t::themes_init(themes.c_str(), true)) {
			dbg->fatal("kelmain()", "No GUI themes found! Please re-install!");
		}
	}
	dr_chdir(env_t::program_dir);
	show_pointer(1);

	// 26., 27. a pakset must be there; a start without one failed, and
	// says where it looked
	const char *const no_pakset = "*** No pak set found ***\n\nMost likely, you have no pak set installed.\n"
		"Please download and install a pak set (graphics).\n";
	// on the console, and in a message box for a player who started the
	// game from a desktop, once the empty window is closed
	auto refuse_without_pakset = [no_pakset](const std::string &where) {
		dr_fatal_notify(no_pakset);
		dr_fatal_notify(where.c_str());
		kelgraph_exit();
		dr_show_message_box("Kelvadore", (std::string(no_pakset) + "\n" + where).c_str());
	};
	if(env_t::objfilename.c_str() == nullptr || env_t::objfilename.c_str()[0] == 0) {
		choose_pakset();
		if(env_t::quit_kelvadore) {
			kelgraph_exit();
			return false;
		}
	}
	if(env_t::objfilename.c_str() == nullptr || env_t::objfilename.c_str()[0] == 0) {
		if(dr_download_pakset(env_t::program_dir, strcmp(env_t::user_dir, env_t::program_dir) == 0)) {
			choose_pakset();
		}
		if(env_t::quit_kelvadore) {
			kelgraph_exit();
			return false;
		}
		if(env_t::objfilename.c_str() == nullptr || env_t::objfilename.c_str()[0] == 0) {
			refuse_without_pakset(std::string("No pakset was chosen (-objects DIR/ names a pakset folder of ")
				+ env_t::program_dir + ").\n");
			result = 1;
			return false;
		}
	}
	{
		const std::string outside = std::string(env_t::program_dir) + env_t::objfilename.c_str() + "ground.Outside.pak";
		FILE *f = dr_fopen(outside.c_str(), "r");
		if(f == nullptr) {
			refuse_without_pakset("No pakset in " + std::string(env_t::program_dir) + env_t::objfilename.c_str()
				+ " (it has no ground.Outside.pak).\n");
			result = 1;
			return false;
		}
		fclose(f);
	}

	// 28., 29. the pakset's configuration, then the user's over it
	{
		const std::string pak_conf = std::string(env_t::objfilename.c_str()) + "config/kelvconf.tab";
		tabfile_t probe;
		if(probe.open(pak_conf.c_str())) {
			probe.close();
			env_t::default_settings.set_way_height_clearance(0);
			dbg->message("kelmain()", "parse_kelvconf() at %s: ", pak_conf.c_str());
			read_kelvconf(pak_conf.c_str(), KELVCONF_PAKSET_SAFE, state);
			if(env_t::default_settings.get_way_height_clearance() == 0) {
				env_t::default_settings.set_way_height_clearance(env_t::pak_height_conversion_factor);
			}
			state.diagonal_multiplier = env_t::default_settings.get_diagonal_multiplier();
			state.height_conversion_factor = env_t::pak_height_conversion_factor;
			state.tile_height_step = env_t::pak_tile_height_step;
		}
	}
	dbg->message("kelmain()", "parse_kelvconf() at %s: ", user_conf.c_str());
	read_kelvconf(user_conf.c_str(), KELVCONF_PAKSET_SAFE, state);

	// 30., 31. addons
	bool read_addons = true;
	if(args.has("-objects")) {
		if(args.has("-addons")) {
			env_t::default_settings.set_with_private_paks(true);
		}
		if(args.has("-noaddons")) {
			env_t::default_settings.set_with_private_paks(false);
			read_addons = false;
		}
	}
	if(read_addons && env_t::default_settings.get_with_private_paks()) {
		const std::string addon_conf = std::string(env_t::user_dir) + "addons/" + env_t::objfilename.c_str() + "config/kelvconf.tab";
		dbg->message("kelmain()", "parse_kelvconf() at %s: ", addon_conf.c_str());
		read_kelvconf(addon_conf.c_str(), KELVCONF_PAKSET_SAFE, state);
		dbg->message("kelmain()", "parse_kelvconf() at %s: ", user_conf.c_str());
		read_kelvconf(user_conf.c_str(), KELVCONF_PAKSET_SAFE, state);
	}

	// 32. the pakset's geometry is the pakset's
	env_t::default_settings.set_diagonal_multiplier(state.diagonal_multiplier);
	env_t::pak_height_conversion_factor = state.height_conversion_factor;
	env_t::pak_tile_height_step = state.tile_height_step;
	vehicle_base_t::set_diagonal_multiplier(state.diagonal_multiplier, state.diagonal_multiplier);

	// 33. handle tables
	convoihandle_t::init(1024);
	halthandle_t::init(1024);

	// 34. drawing threads
	if(const char *v = args.value("-threads")) {
		const sint32 n = (sint32)parse_saturating(v, INT_MIN, INT_MAX);
		env_t::num_threads = (uint8)(n < 2 ? 1 : std::min<sint32>(n, 12));
	}

	// 35. sound
	if(args.has("-nosound")) {
		sound_set_mute(true);
	}
	else if(dr_init_sound()) {
		dbg->message("kelmain()", "Reading compatibility sound data ...");
		sound_desc_t::init();
	}
	else {
		sound_set_mute(true);
	}

	// 36., 37. languages
	if(!translator::load(env_t::objfilename.c_str())) {
		dbg->fatal("kelmain::main()", "Unable to load any language files\n*** PLEASE INSTALL PROPER BASE FILES ***\n\n"
			"either run ./get_lang_files.sh\n\nor\n\ndownload a complete kelvadore archive and put the text/ folder here.");
	}
	if(args.has("-lang")) {
		const char *code = args.value("-lang");
		// A code that matches no language leaves the one active before, so
		// the match itself is what tells.
		const bool matched = code && strlen(code) >= 2 && translator::get_language(code) != -1;
		if(matched) {
			translator::set_language(code);
		}
		if(translator::get_language() == -1 || (code && strlen(code) >= 2 && !matched)) {
			dbg->fatal("kelmain", "Illegal language definition \"%s\"", code ? code : "");
		}
		// set_language made its code the user's language.
	}
	else if(state.settings_restored) {
		translator::set_language(env_t::language_iso);
	}

	// 38. the language's font, unless the user chose one, and its numbers
	sprachengui_t::init_font_from_lang(strcmp(env_t::fontname.c_str() ? env_t::fontname.c_str() : "", "font/prop.fnt") == 0);

	// 39. rules of the pakset and the menu registries
	dr_chdir(env_t::program_dir);
	dbg->message("kelmain()", "Reading speedbonus configuration ...");
	vehicle_builder_t::speedbonus_init(env_t::objfilename.c_str());
	dbg->message("kelmain()", "Reading city configuration ...");
	stadt_t::cityrules_init(env_t::objfilename.c_str());
	// Convoy and depot records read their rail vehicles as the rail classes.
	rail_vehicle_t::register_record_loaders();
	dbg->message("kelmain()", "Reading menu configuration ...");
	tool_t::init_menu();

	// 40., 41. the paks behind the loading screen
	std::string error_text;
	dbg->message("kelmain()", "Reading object data from %s...", env_t::objfilename.c_str());
	obj_reader_t::load(env_t::objfilename.c_str(), translator::translate("Loading paks ..."));
	if(dbg->get_doubled_text()[0] != 0) {
		error_text = std::string("<h1>Error</h1><p><strong>") + env_t::objfilename.c_str() +
			" contains the following doubled objects:</strong><p>" + dbg->get_doubled_text() + "<p>";
		dbg->clear_doubled_text();
	}
	if(env_t::default_settings.get_with_private_paks()) {
		dr_chdir(env_t::user_dir);
		const std::string addons = std::string("addons/") + env_t::objfilename.c_str();
		if(!obj_reader_t::load(addons.c_str(), translator::translate("Loading addon paks ..."))) {
			fprintf(stderr, "reading addon object data failed (disabling).\n");
			env_t::default_settings.set_with_private_paks(false);
		}
		dr_chdir(env_t::program_dir);
		if(dbg->get_doubled_text()[0] != 0) {
			error_text += std::string("<h1>Warning</h1><p><strong>addons for ") + env_t::objfilename.c_str() +
				"\"" + " contains the following doubled objects:</strong><p>" + dbg->get_doubled_text();
			dbg->clear_doubled_text();
		}
	}

	// 42. finish, checksum, and the doubled objects shown
	obj_reader_t::finish_loading();
	pakset_info_t::calculate_checksum();
	pakset_info_t::debug();
	if(!error_text.empty() && dr_is_headless()) {
		dbg->warning("kelmain()", "%s", error_text.c_str());
	}
	else if(!error_text.empty()) {
		error_text += "<p>Continue by ESC, SPACE, or BACKSPACE.<br>";
		help_frame_t *frame = new help_frame_t();
		frame->set_text(error_text.c_str(), true);
		modal_dialogue(frame, wmagic_pakset_mismatch, nullptr, wait_for_key);
		destroy_all_win(true);
	}
	dbg->message("kelmain()", "Reading menu configuration ...");
	read_menu_configuration(env_t::objfilename.c_str());

	// 43. a language must be active: the player chooses one when there is
	// a screen to show the choice on
	if(translator::get_language() == -1) {
		if(display_get_width() != 0) {
			sprachengui_t *chooser = new sprachengui_t();
			destroy_all_win(true);
			modal_dialogue(chooser, wmagic_none, nullptr, no_language);
			destroy_win(chooser);
		}
		else {
			dbg->warning("ask_language", "No language selected, will use english!");
			translator::set_language("en");
		}
	}
	return true;
}


bool file_readable(const char *path)
{
	FILE *f = dr_fopen(path, "rb");
	if(f == nullptr) {
		return false;
	}
	fclose(f);
	return true;
}


// The timing lines of "-times": each piece of work repeated and its time
// logged under its label.
void show_times(karte_t *world, main_view_t *view)
{
	dbg->message("show_times()", "simple profiling of drawing routines");
	const image_id ground = ground_desc_t::outside ? ground_desc_t::outside->get_image_id(0, 0) : NO_IMAGE;
	const image_id colours = skinverwaltung_t::color_options ? skinverwaltung_t::color_options->get_image_id(0) : NO_IMAGE;
	auto timed = [](const char *label, const char *format, long iterations, auto &&work) {
		const uint32 start = dr_time();
		work();
		dbg->message(label, format, (int)iterations, (long)(dr_time() - start));
	};
	timed("display_img()", "%i iterations took %li ms", 6000000, [&]() {
		for(int i = 0; i < 6000000; i++) {
			display_img_aux(ground, 50, 50, 0, 1, 1);
		}
	});
	timed("display_color_img() with recolor", "%i iterations took %li ms", 1000000, [&]() {
		for(int i = 0; i < 1000000; i++) {
			display_color_img(colours, 120, 100, (sint8)(i % 15), 0, 1);
		}
	});
	timed("display_color_img()", "3x %i iterations took %li ms", 1000000, [&]() {
		for(int i = 0; i < 1000000; i++) {
			display_color_img(ground, 120, 100, 0, 0, 1);
			display_color_img(colours, 160, 150, 16, 0, 1);
		}
	});
	timed("display_flush_buffer()", "%i iterations took %li ms", 600000, [&]() {
		for(int i = 0; i < 600000; i++) {
			dr_prepare_flush();
			dr_flush();
		}
	});
	timed("display_text_proportional_len_clip_rgb()", "%i iterations took %li ms", 300000, [&]() {
		for(int i = 0; i < 300000; i++) {
			display_text_proportional_len_clip_rgb(100, 120, "Dies ist ein kurzer Textetxt ...", 0,
				specialcolormap_all_day[0], false, -1);
		}
	});
	timed("display_fillbox_wh_rgb()", "%i iterations took %li ms", 300000, [&]() {
		for(int i = 0; i < 300000; i++) {
			display_fillbox_wh_rgb(100, 120, 300, 50, specialcolormap_all_day[0], false);
		}
	});
	timed("view->display(true)", "%i iterations took %li ms", 2000, [&]() {
		for(int i = 0; i < 2000; i++) {
			view->display(true);
		}
	});
	timed("view->display(true) and flush", "%i iterations took %li ms", 2000, [&]() {
		for(int i = 0; i < 2000; i++) {
			view->display(true);
			win_display_flush(0);
		}
	});
	{
		const slist_tpl<weg_t *> &ways = weg_t::get_alle_wege();
		const uint32 count = ways.get_count();
		const uint32 rounds = count > 0 ? 40000000u / count : 0;
		const uint32 start = dr_time();
		for(uint32 r = 0; r < rounds; r++) {
			for(weg_t *way : ways) {
				grund_t *to = nullptr;
				const koord3d pos = way->get_pos();
				const planquadrat_t *square = world->access(pos.get_2d());
				if(grund_t *gr = square ? square->get_boden_in_hoehe(pos.z) : nullptr) {
					gr->get_neighbour(to, invalid_wt, 1);
				}
			}
		}
		dbg->message("grund_t::get_neighbour()", "%i iterations took %li ms", (int)(rounds * count), (long)(dr_time() - start));
	}
	timed("welt->sync_step/step(200,1,1)", "%i iterations took %li ms", 2000, [&]() {
		for(int i = 0; i < 2000; i++) {
			world->sync_step(200, true, true);
			world->step();
		}
	});
}


// Steps 44 to 62: the first game, the music, the world with its view and
// interaction handler, the remaining options and the first world itself.
void start_first_game(const kel_args_t &args, game_t &game)
{
	// 44.
	game.pause_after_load = args.has("-pause");
	game.unattended = dr_is_headless();

	// 45. to 47. a savegame of the command line, then a server's own save
	const char *load = args.value("-load");
	if(load) {
		dr_chdir(env_t::user_dir);
		if(strncmp(load, "net:", 4) == 0) {
			game.game_to_load = load;
		}
		else {
			game.game_to_load = "save/" + searchfolder_t::complete(load, "sve");
		}
		dbg->message("kelmain()", "loading savegame \"%s\"", load);
		game.new_world = false;
	}
	else if(env_t::server != 0) {
		dr_chdir(env_t::user_dir);
		char name[64];
		snprintf(name, sizeof(name), "server%d-network.sve", (int)env_t::server);
		loadsave_t file;
		if(file.rd_open(name)) {
			const char *pak = file.get_pak_name();
			const char *objects = env_t::objfilename.c_str() ? env_t::objfilename.c_str() : "";
			if(pak && pak[0] && strncmp(objects, pak, strlen(pak)) == 0) {
				game.game_to_load = name;
				game.new_world = false;
			}
			file.close();
		}
	}
	game.restore_windows = env_t::restore_UI;

	// 48. the last run's autosave is loaded where it lies: it is replaced
	// only by the next complete autosave, so a crash of this run loses it
	// not.
	if(game.new_world && env_t::reload_and_save_on_quit) {
		const std::string autosave = autosave_file_name(env_t::objfilename.c_str());
		dr_chdir(env_t::user_dir);
		if(!autosave.empty() && file_readable(autosave.c_str())) {
			game.game_to_load = autosave;
			game.new_world = false;
		}
		env_t::restore_UI = true;
	}

	// 49. the pakset's demo game runs behind the banner
	if(game.new_world) {
		dr_chdir(env_t::program_dir);
		const std::string demo = std::string(env_t::program_dir) + env_t::objfilename.c_str() + "demo.sve";
		if(file_readable(demo.c_str())) {
			game.game_to_load = demo;
			dbg->message("kelmain", "loadgame file found at %s", demo.c_str());
		}
	}

	// 50.
	if(const char *v = args.value("-timeline")) {
		env_t::default_settings.set_use_timeline((uint8)parse_wrapping_u32(v));
	}
	if(const char *v = args.value("-startyear")) {
		env_t::default_settings.set_starting_year((sint16)parse_saturating(v, 1, 2999));
	}

	// 51. music
	dr_chdir(env_t::user_dir);
	if(dr_init_midi()) {
		dbg->message("kelmain()", "Reading midi data ...");
		if(!midi_init(env_t::user_dir) && !midi_init(env_t::program_dir)) {
			dbg->message("kelmain()", "Midi disabled ...");
		}
		if(args.has("-nomidi")) {
			midi_set_mute(true);
		}
	}
	else {
		dbg->message("kelmain()", "Midi disabled ...");
		midi_set_mute(true);
	}
	if(args.has("-mute")) {
		sound_set_mute(true);
		midi_set_mute(true);
	}
	sound_set_shuffle_midi(env_t::shuffle_midi);
	sound_set_mute(env_t::mute_sound || sound_get_mute());
	midi_set_mute(env_t::mute_midi || midi_get_mute());
	sound_set_global_volume(env_t::global_volume);
	sound_set_midi_volume(env_t::midi_volume);
	if(!midi_get_mute()) {
		midi_play(0);
		sound_set_midi_volume(env_t::midi_volume);
	}

	// 52. the world, its view and its interaction handler
	game.world = new karte_t();
	game.view = new main_view_t(game.world);
	game.interaction = new interaction_t();
	game.world->set_view(game.view);
	game.world->set_eventmanager(game.interaction);
	game.world->get_message()->set_message_flags(0, 0, 0, 0);

	// 53., 54. remaining options
	if(const char *v = args.value("-fps")) {
		env_t::fps = (uint32)parse_saturating(v, 5, 100);
	}
	if(args.has("-announce")) {
		env_t::server_announce = 1;
		dbg->message("kelmain()", "Server will be announced.");
	}
	if(const char *v = args.value("-server_dns")) {
		env_t::server_dns = v;
		dbg->message("kelmain()", "Server IP set to '%s'.", v);
	}
	if(const char *v = args.value("-server_altdns")) {
		env_t::server_alt_dns = v;
		dbg->message("kelmain()", "Server IP set to '%s'.", v);
	}
	if(const char *v = args.value("-server_name")) {
		env_t::server_name = v;
		dbg->message("kelmain()", "Server name set to '%s'.", v);
	}
	if(const char *v = args.value("-server_admin_pw")) {
		env_t::server_admin_pw = v;
	}
	const bool no_dns = env_t::server_dns.c_str() == nullptr || env_t::server_dns.c_str()[0] == 0;
	const bool alt_dns = env_t::server_alt_dns.c_str() != nullptr && env_t::server_alt_dns.c_str()[0] != 0;
	if(no_dns && alt_dns) {
		dbg->warning("kelmain", "server_altdns but not server_dns set. Please use server_dns first!");
		env_t::server_dns = env_t::server_alt_dns;
		env_t::server_alt_dns = "";
	}

	// 55. seed
	dr_chdir(env_t::user_dir);
	setkelrand(dr_time(), dr_time());
	clear_random_mode(7);

	// 56. the first world
	karte_t *world = game.world;
	// A game that could not be loaded is told on the console and, once the
	// windows are set up, in a window; the default world runs instead.
	std::string load_error;
	if(!game.game_to_load.empty() && world->load(game.game_to_load.c_str())) {
		if(args.has("-freeplay")) {
			world->get_settings().set_freeplay(true);
		}
		intr_set(world, game.view);
		win_set_world(world);
		open_main_menu(world);
	}
	else {
		if(!game.game_to_load.empty()) {
			load_error = world->get_load_error();
			std::string line = translator::translate(load_error.c_str());
			std::replace(line.begin(), line.end(), '\n', ' ');
			while(!line.empty() && line.back() == ' ') {
				line.pop_back();
			}
			fprintf(stderr, "Could not load %s: %s\n", game.game_to_load.c_str(), line.c_str());
		}
		dbg->message("init with default map", "(failing will be a pak error!)");
		game.game_to_load.clear();
		const sint32 autosave = env_t::autosave;
		env_t::autosave = 0;
		settings_t sets;
		sets.copy_city_road(env_t::default_settings);
		sets.set_default_climates();
		sets.set_size(64, 64);
		sets.set_city_count(1);
		sets.set_factory_count(3);
		sets.set_tourist_attractions(1);
		sets.set_traffic_level(7);
		sets.set_use_timeline(1);
		world->init(&sets, nullptr);
		intr_set(world, game.view);
		win_set_world(world);
		open_main_menu(world);
		world->set_fast_forward(true);
		world->sync_step(5000, true, false);
		world->step_month(5);
		world->step();
		world->step();
		env_t::autosave = autosave;
		game.new_world = true;
	}

	// 57.
	world->set_fast_forward(false);
	game.quit_month = 2147483647u;

	// 58.
	if(args.has("-times")) {
		intr_set(world, game.view);
		world->set_fast_forward(true);
		intr_disable();
		show_times(world, game.view);
	}

	// 59.
	if(const char *v = args.value("-until")) {
		int year = 0, month = 0;
		if(sscanf(v, "%i.%i", &year, &month) == 2) {
			game.quit_month = (uint32)((sint64)year * 12 + month - 1);
		}
		else {
			game.quit_month = parse_wrapping_u32(v);
		}
		world->set_fast_forward(true);
		// A run that ends by itself has nobody to answer the start banner
		// and the new-world window.
		game.unattended = true;
	}

	// 60.
	world->reset_timer();
	if(env_t::networkmode || env_t::server != 0) {
		intr_disable();
	}
	else {
		intr_enable();
	}
	display_show_pointer(1);
	show_pointer(1);
	set_pointer(0);
	world->set_dirty();
	sprachengui_t::init_font_from_lang(strcmp(env_t::fontname.c_str() ? env_t::fontname.c_str() : "", "font/prop.fnt") == 0);

	// 61. windows
	if(game.new_world || !env_t::reload_and_save_on_quit) {
		destroy_all_win(true);
	}
	env_t::restore_UI = game.restore_windows;
	if(!env_t::networkmode && game.new_world && env_t::server == 0) {
		world->get_message()->clear();
	}
	if(!load_error.empty()) {
		window_services().show_info_window(load_error.c_str(), false);
	}
}


// Steps 63 to 72: banner, new-world window and game, until the user quits.
void run_games(game_t &game)
{
	karte_t *world = game.world;
	while(!env_t::quit_kelvadore) {
		// 63.
		check_midi();

		// 64. the banner, unless networked
		if(game.new_world && !env_t::networkmode && !game.unattended) {
			dbg->message("kelmain()", "Show banner ... ");
			ticker::add_msg(translator::translate("Welcome to Kelvadore"), koord::invalid, specialcolormap_all_day[100] | 0x800000);
			modal_dialogue(new banner_t(), wmagic_none, world, never_quit);
			game.new_world = win_get_open_count() == 0;
		}
		// 65.
		if(env_t::quit_kelvadore) {
			break;
		}
		// 66.
		world->get_message()->set_message_flags(env_t::message_flags[0], env_t::message_flags[1],
			env_t::message_flags[2], env_t::message_flags[3]);
		// 67.
		if(!env_t::networkmode && env_t::server == 0) {
			world->set_pause(game.pause_after_load);
			game.pause_after_load = false;
			// A game run to a date runs in fast forward; a new world was
			// still paused when "-until" asked for it.
			if(game.quit_month != 2147483647u) {
				world->set_fast_forward(true);
			}
		}
		// 68.
		if(game.new_world && !game.unattended) {
			modal_dialogue(new welt_gui_t(&env_t::default_settings), wmagic_new_world, world, never_quit);
			if(env_t::quit_kelvadore) {
				break;
			}
		}

		// 69., 70.
		dbg->message("kelmain()", "Running world, pause=%i, fast forward=%i ... ", world->is_paused() ? 1 : 0,
			world->is_fast_forward() ? 1 : 0);
		game.game_to_load.clear();
		world->interactive(game.quit_month);
		// A client that lost its server offers the banner and a new game;
		// without a display nobody can take them up.
		if(network_lost_server()) {
			const std::string lost = network_lost_server();
			network_forget_lost_server();
			if(dr_is_headless()) {
				fprintf(stderr, "%s\n", lost.c_str());
				game.exit_code = 1;
				env_t::quit_kelvadore = true;
			}
		}

		// 71.
		sint32 flags[4];
		world->get_message()->get_message_flags(&flags[0], &flags[1], &flags[2], &flags[3]);
		for(int i = 0; i < 4; i++) {
			env_t::message_flags[i] = flags[i];
		}
		world->set_fast_forward(false);
		world->set_pause(false);
		setkelrand(dr_time(), dr_time());
		dbg->message("kelmain()", "World finished ...");
		game.new_world = true;
	}
}


// Steps 73 to 80. With `process_ends` nothing runs after the shut-down but
// the end of the process, which gives the world's memory back whole: the
// world's squares are left to it (see karte_t::leave_squares_to_process_end),
// and so is an audio output nobody hears (audio_device_leave_to_process_end);
// everything else goes as in a shut-down that another game may follow.
void shut_down(game_t &game, bool process_ends)
{
	intr_disable();
	dr_chdir(env_t::user_dir);
	write_settings_file("settings.xml");
	destroy_all_win(true);
	// The toolbars hold the tools the menu frees.
	exit_toolbars();
	win_set_world(nullptr);
	intr_set(nullptr, nullptr);
	intr_disable();
	// The drawing threads draw nothing of a world that is gone.
	main_view_t::stop_threads();
	if(process_ends && game.world) {
		game.world->leave_squares_to_process_end();
	}
	delete game.world;
	game.world = nullptr;
	delete game.view;
	game.view = nullptr;
	delete game.interaction;
	game.interaction = nullptr;
	// The registries take their builder tools back before the rest of the
	// tools go.
	reset_all_desc_registries();
	tool_t::exit_menu();
	remove_port_forwarding(env_t::server);
	network_core_shutdown();
	kelgraph_exit();
	dr_set_headless_present(true);
	if(process_ends) {
		// Before the music gives its part of the output back, which could
		// otherwise close it.
		audio_device_leave_to_process_end();
	}
	close_midi();
	dbg->close();
}

} // namespace


// Modal dialogues ----------------------------------------------------------

bool never_quit()
{
	return false;
}


bool empty_objfilename()
{
	return env_t::objfilename.c_str() != nullptr && env_t::objfilename.c_str()[0] != 0;
}


bool no_language()
{
	return translator::get_language() != -1;
}


bool wait_for_key()
{
	event_t ev;
	display_poll_event(&ev);
	if(ev.ev_class == EV_NONE) {
		return false;
	}
	if(ev.ev_class == EV_KEYBOARD &&
		(ev.ev_code == KEL_KEY_BACKSPACE || ev.ev_code == KEL_KEY_ESCAPE || ev.ev_code == ' ')) {
		return true;
	}
	queue_event(new event_t(ev));
	return false;
}


void modal_dialogue(gui_frame_t *window, ptrdiff_t magic, karte_t *world, bool (*end_test)())
{
	if(display_get_width() == 0) {
		dbg->error("modal_dialogue()", "called without a display driver => nothing will be shown!");
		env_t::quit_kelvadore = true;
		// The window manager owns every window handed to it.
		delete window;
		return;
	}

	const sint32 autosave = env_t::autosave;
	env_t::autosave = 0;
	event_t ev;
	const scr_size size = window->get_windowsize();
	create_win((display_get_width() - size.w) / 2, (display_get_height() - size.h) / 2, window, wt_info, magic);

	if(world) {
		world->set_pause(false);
		world->reset_interaction();
		world->reset_timer();
		const uint32 fps = env_t::fps > 0 ? env_t::fps : 1;
		const uint32 frame = std::max<uint32>(1000 / fps, 25);
		uint32 frame_start = dr_time();
		int steps_left = 5;
		while(win_is_open(window) && !env_t::quit_kelvadore && !end_test()) {
			do {
				win_poll_event(&ev);
				const sint32 menu_height = env_t::iconsize.h;
				ev.my = std::max<sint32>(ev.my, menu_height);
				ev.cy = std::max<sint32>(ev.cy, menu_height);
				gui_frame_t *top = win_get_top();
				if(ev.ev_class == EV_KEYBOARD && ev.ev_code == KEL_KEY_F1 && top && top->get_help_filename()) {
					help_frame_t::open_help_on(top->get_help_filename());
					continue;
				}
				check_pos_win(&ev);
				if(ev.ev_class == EV_SYSTEM && ev.ev_code == SYSTEM_QUIT) {
					env_t::quit_kelvadore = true;
					break;
				}
				dr_sleep(5);
			} while(dr_time() - frame_start < frame);
			world->sync_step(frame, true, true);
			if(steps_left != 0) {
				steps_left--;
			}
			else {
				world->step();
				steps_left = 5;
			}
			if(!win_is_open(window)) {
				break;
			}
			frame_start += frame;
			if(env_t::quit_kelvadore) {
				break;
			}
		}
	}
	else {
		display_show_pointer(1);
		show_pointer(1);
		set_pointer(0);
		display_fillbox_wh_rgb(0, 0, display_get_width(), display_get_height(), specialcolormap_all_day[240], true);
		while(win_is_open(window) && !env_t::quit_kelvadore && !end_test()) {
			dr_sleep(50);
			dr_prepare_flush();
			const scr_coord pos = win_get_pos(window);
			window->draw(pos, window->get_windowsize());
			dr_flush();
			display_poll_event(&ev);
			if(ev.ev_class == EV_SYSTEM) {
				if(ev.ev_code == SYSTEM_RESIZE) {
					dr_prepare_flush();
					kelgraph_resize((sint16)ev.new_width, (sint16)ev.new_height);
					display_fillbox_wh_rgb(0, 0, display_get_width(), display_get_height(), specialcolormap_all_day[240], true);
					dr_flush();
				}
				else if(ev.ev_code == SYSTEM_QUIT) {
					env_t::quit_kelvadore = true;
					break;
				}
			}
			else {
				check_pos_win(&ev);
			}
			if(!win_is_open(window) || env_t::quit_kelvadore) {
				break;
			}
		}
		set_pointer(1);
		dr_prepare_flush();
		display_fillbox_wh_rgb(0, 0, display_get_width(), display_get_height(), specialcolormap_all_day[240], true);
		dr_flush();
	}

	// The release of a click that ended the dialogue belongs to nothing
	// behind it.
	if(ev.ev_class == EV_CLICK && ev.ev_code == MOUSE_LEFTBUTTON) {
		do {
			display_get_event(&ev);
		} while(!(ev.ev_class == EV_RELEASE && ev.ev_code == MOUSE_LEFTBUTTON) && !env_t::quit_kelvadore &&
			!(ev.ev_class == EV_SYSTEM && ev.ev_code == SYSTEM_QUIT));
	}
	env_t::autosave = autosave;
}


bool kelv_start(int argc, char **argv, kel_game_t &game, int &result)
{
	const kel_args_t args(argc, argv);
	startup_state_t state;
	state.argc = argv ? argc : 0;
	state.argv = argv;

	// 1. out of memory ends the program; environment defaults
	std::set_new_handler(kel_new_handler);
	env_t::init();

	// 2. help
	if(args.has("-h") || args.has("-?") || args.has("-help") || args.has("--help")) {
		puts(kel_help_text());
		result = 0;
		return false;
	}
	// A mistyped option must not start a game the user did not ask for.
	const std::string wrong = command_line_error(args);
	if(!wrong.empty()) {
		fputs(wrong.c_str(), stderr);
		result = 1;
		return false;
	}

	// 3., 4. program directory
	set_program_dir(args, argc > 0 && argv ? argv[0] : nullptr);
	printf("Use work dir %s\n", env_t::program_dir);

	// 5. the pakset geometry before the configuration files
	state.diagonal_multiplier = env_t::default_settings.get_diagonal_multiplier();
	state.tile_height_step = env_t::pak_tile_height_step;
	state.height_conversion_factor = env_t::pak_height_conversion_factor;

	// 6., 7., 8. user directory and its folders
	puts("Reading low level config data ...");
	env_t::user_dir = choose_user_dir(args, state);
	dr_chdir(env_t::user_dir);
	dr_mkdir("maps");
	dr_mkdir("save");
	dr_mkdir("screenshot");

	// 9., 10. log
	env_t::verbose_debug = debug_level_of(args);
	open_log(args);
	dbg->message("kelv_main()", "program directory %s, user directory %s", env_t::program_dir, env_t::user_dir);
	dbg->debug("kelv_main()", "log level %d", env_t::verbose_debug);
	if(args.value("-server_admin_pw")) {
		// The value itself never appears in any message.
		warn_user("kelv_main()", "the password given with -server_admin_pw can be read by every user of "
			"this computer (process list); set server_admin_pw in kelvconf.tab instead.");
	}

	// 11. the last run's settings
	dr_chdir(env_t::user_dir);
	state.settings_restored = restore_settings_file("settings.xml");
	dbg->message("kelv_main()", "%s", state.settings_restored ? "settings.xml restored" : "default settings used");

	result = 0;
	if(!start_display_and_pakset(args, state, result)) {
		return false;
	}
	start_first_game(args, game);
	return true;
}


void kelv_shut_down(kel_game_t &game)
{
	shut_down(game, false);
}


int kelv_main(int argc, char **argv)
{
	kel_game_t game;
	int result = 0;
	if(!kelv_start(argc, argv, game, result)) {
		return result;
	}
	if(!env_t::quit_kelvadore && !network_test_hooks_t::run_pakset_comparison()) {
		run_games(game);
	}
	shut_down(game, true);
	return game.exit_code;
}

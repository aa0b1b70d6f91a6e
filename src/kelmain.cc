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

#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/settings.h"
#include "dataobj/tabfile.h"
#include "kelmem.h"
#include "kelsys.h"
#include "kelversion.h"
#include "utils/log.h"
#include "utils/numparse.h"

namespace {

const char *const GREETING = "Kelvadore version 1.0.0 Nightly from Dec 21 2026 r1\n";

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
	// The month count at which the game loop stops.
	sint32 quit_month = 2147483647;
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


const char *kel_help_text()
{
	static std::string text;
	if(text.empty()) {
		const std::string dashes(39, '-');
		text = "\n" + dashes + "\n"
			"  Kelvadore 1.0.0 Nightly, released Dec 21 2026\n"
			"  developed by the Kelvadore team\n"
			"  send feedback to " + std::string(log_t::help_url) + "\n"
			"  based on Kelvadore 0.120.7\n"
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


int kelv_main(int argc, char **argv)
{
	const kel_args_t args(argc, argv);
	startup_state_t state;

	// 1. out of memory ends the program; environment defaults
	std::set_new_handler(kel_new_handler);
	env_t::init();

	// 2. help
	if(args.has("-h") || args.has("-?") || args.has("-help") || args.has("--help")) {
		puts(kel_help_text());
		return 0;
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

	puts("The rest of the start-up (display, pakset and game) is not built yet.");
	dbg->close();
	return 0;
}

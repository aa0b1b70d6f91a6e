#ifndef KELMAIN_H
#define KELMAIN_H

// The program's start-up and shut-down around the main loop, and the
// command-line reader. Options are whole, case-sensitive arguments in any
// order.

#include <cstddef>
#include <string>

#include "keltypes.h"

class gui_frame_t;
class karte_t;

class interaction_t;
class main_view_t;

// The game the start-up makes: the world with its view and interaction
// handler, and what the start-up decided about the first game.
struct kel_game_t
{
	karte_t *world = nullptr;
	main_view_t *view = nullptr;
	interaction_t *interaction = nullptr;
	std::string game_to_load;
	bool new_world = true;
	bool pause_after_load = false;
	bool restore_windows = false;
	uint32 quit_month = 2147483647u;
	// "-until" or a display nobody sees: nobody answers the start
	// dialogues.
	bool unattended = false;
	// What the process returns: not 0 when a run without a display lost
	// its server.
	int exit_code = 0;
};

// The program from start to exit; returns the process exit code, and the
// process is to end then: the last world's squares are left to its end.
int kelv_main(int argc, char **argv);

// The program's start-up alone: everything kelv_main does before the
// banner, up to and with the first world. False when the program is to end
// at once with the exit code `result` (help, a bad option, no pakset);
// nothing is to be shut down then. A caller that runs the frames itself
// ends the game with kelv_shut_down.
bool kelv_start(int argc, char **argv, kel_game_t &game, int &result);
void kelv_shut_down(kel_game_t &game);

// The handler of failed memory allocations: a fatal error.
void kel_new_handler();


// The command line as every start-up step reads it. Options are compared
// with the arguments as whole, case-sensitive texts; the program path (index
// 0) never counts, order does not matter, unknown arguments are ignored here
// (the start refuses them, see command_line_error), and an option never
// consumes its value (a value that equals a switch also counts as that
// switch).
class kel_args_t
{
public:
	kel_args_t(int argc, char **argv) : argc(argv ? argc : 0), argv(argv) {}

	// True when an argument from index 1 on equals `option`.
	bool has(const char *option) const;
	// The argument that follows the first occurrence of `option` among the
	// indexes 1 to argc - 2, taken as it stands; null when there is none (an
	// option given last has no value).
	const char *value(const char *option) const;
	// The arguments as given, the program path at index 0.
	int count() const { return argc; }
	const char *at(int i) const { return i >= 0 && i < argc && argv ? argv[i] : nullptr; }

private:
	int argc;
	char **argv;
};

// The help text of the command line, without a final line end.
const char *kel_help_text();

// What is wrong with the command line, as the message for the standard error
// stream (ending in a line end): an option the program does not know, an
// option that needs a value given last, or a number option ("-until",
// "-startyear", "-fps", "-threads", "-timeline") whose value is no number.
// Empty when every option can be used.
std::string command_line_error(const kel_args_t &args);

// The program directory of the program at `path`: the path cut after its
// last "/"; of a program inside an application bundle ("F/X.app/Contents/
// MacOS/"), the folder F/ that holds the bundle. False when the path has no
// folder or the result needs `size` bytes or more.
bool program_dir_from_path(const char *path, char *dir, size_t size);

// The log level the command line asks for: 0 without "-debug"; with it 4, or
// the number (modulo 256) that the argument after "-debug" starts with.
uint8 debug_level_of(const kel_args_t &args);

// The log file the command line asks for: "kelv.log", with "-server"
// "kelv-server<port>.log"; empty without "-log".
std::string log_file_of(const kel_args_t &args);


// "settings.xml" ----------------------------------------------------------

// Restores the user environment and the default game settings from the
// settings file `name` of the working directory. A file of a newer program,
// or of version 120006 or later without a branch version, is deleted. A
// damaged file, or one that is no settings file at all, is renamed to
// `name` + ".bad" with a warning, and the environment keeps its defaults.
// True when the settings were restored.
bool restore_settings_file(const char *name);

// Writes the user environment and the default game settings to the settings
// file `name` of the working directory. The old file is replaced only by a
// complete new one. False (with a logged error) when it cannot be written.
bool write_settings_file(const char *name);


// Paksets and autosaves ---------------------------------------------------

// True for a text that can only name an entry of one folder: not empty, not
// "." or "..", without path separators, drive colons or control characters.
bool is_single_path_component(const char *name);

// The pakset folder (with its final "/") of a pakset name read from a
// savegame header: accepted only as a single path component naming an
// existing folder of the program directory. Empty when refused.
std::string pakset_folder_from_header(const char *pak_name);

// The autosave file of the pakset folder `objfilename`, loaded in place at
// start: "autosave-" + the folder's last path component + ".sve". Empty when
// that component is no single path component. A new autosave replaces the
// file only once it is complete (the savegame stream writes a temporary file
// first), so the previous one survives an abnormal end of the session.
std::string autosave_file_name(const char *objfilename);



// Modal dialogues ----------------------------------------------------------

// Runs one window on its own until it closes, `end_test` returns true or
// the program is to quit. With a world the world keeps running behind it
// (a frame every 1000 / env_t::fps ms, at least 25 ms; a step every sixth
// frame); without one only the window is drawn, on a cleared screen. The
// window manager owns the window. Without a display nothing is shown and
// the program is asked to quit.
void modal_dialogue(gui_frame_t *window, ptrdiff_t magic, karte_t *world, bool (*end_test)());

// End tests of modal dialogues: never; once a pakset was chosen; once a
// language is active; once Backspace, Escape or Space is pressed (any other
// event goes back to the queue for the dialogue).
bool never_quit();
bool empty_objfilename();
bool no_language();
bool wait_for_key();

#endif

#ifndef KELSYS_H
#define KELSYS_H

// The system layer: every call the program makes to the operating system for
// files, directories, the locale, time and the internal clipboard passes
// here. The window and input functions are in kelsys_s2.
//
// Conventions: int results are 0 on success and nonzero on failure, as the
// C library's; pointers are null on failure. A null path fails like a path
// that does not exist. Nothing here logs a failure of a file operation: the
// caller decides what it means.

#include <cstddef>
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <zlib.h>

#include "keltypes.h"

// The process entry of the system layer: replaces the program path (the
// first argument) by the real path of the running executable, resolved
// through "/proc/self/exe" and realpath, and runs the program's main function
// `program` (the start-up's kelv_main) with it. The path stays as given when
// it cannot be resolved.
int sysmain(int argc, char **argv, int (*program)(int argc, char **argv));

// Creates a folder (mode 0777 reduced by the process mask); -1 when it cannot
// be created, also when it exists already.
int dr_mkdir(const char *path);
// Deletes a file.
int dr_remove(const char *path);
// Renames `from` to `to`, replacing an existing `to` atomically: when the
// rename fails, `to` is left as it was.
int dr_rename(const char *from, const char *to);

// Replaces a file a user would lose (settings, savegames, caches, secrets):
// the new content goes to a temporary file in the same folder (the name with
// ".tmp" appended) that is renamed over the file only once it is complete, so
// that the old file stays as it was whatever fails; the temporary file is then
// removed. One object writes one file at a time.
class dr_file_replacer_t
{
public:
	// Permissions of a new file: the usual ones (reduced by the process mask),
	// or the user's alone for a file that holds secrets.
	static constexpr unsigned USER_FILE = 0666;
	static constexpr unsigned SECRET_FILE = 0600;

	dr_file_replacer_t() = default;
	dr_file_replacer_t(const dr_file_replacer_t &) = delete;
	dr_file_replacer_t &operator=(const dr_file_replacer_t &) = delete;
	// A file neither committed nor abandoned is abandoned.
	~dr_file_replacer_t();

	// Creates (or empties) the temporary file for `path` with the permissions
	// `mode` and returns a descriptor open for writing; the caller closes it
	// (itself or through the stream it hands it to) before commit or abandon.
	// -1 with errno set when the file cannot be made. A pending file of an
	// earlier open is abandoned first.
	int open(const char *path, unsigned mode = USER_FILE);
	// Renames the finished temporary file over the target. 0, or -1 with errno
	// set when the rename fails; the temporary file is then removed.
	int commit();
	// Removes the temporary file; the target is not touched.
	void abandon();

	bool is_pending() const { return !temp.empty(); }
	const char *temp_path() const { return temp.c_str(); }

private:
	std::string target;
	std::string temp;   // empty: nothing pending
};

// Writes `data` as the whole new content of `path` through a
// dr_file_replacer_t. 0, or -1 with errno set.
int dr_replace_file(const char *path, const void *data, size_t len, unsigned mode = dr_file_replacer_t::USER_FILE);
// This system layer has no trash; callers delete directly.
bool dr_cantrash();
// Deletes the file, there being no trash. Like the int results above, the
// result tells failure: true when the file could NOT be deleted, false when
// it is gone.
bool dr_movetotrash(const char *path);

int dr_chdir(const char *path);
// The working directory in `buffer` (at most `size` bytes with terminator);
// null when it does not fit or cannot be read.
char *dr_getcwd(char *buffer, size_t size);

FILE *dr_fopen(const char *path, const char *mode);
// Opened through zlib; reading accepts uncompressed files too.
gzFile dr_gzopen(const char *path, const char *mode);
int dr_stat(const char *path, struct stat *info);

// The user directory of a multi-user install: "$XDG_DATA_HOME/kelvadore/",
// by default "$HOME/.local/share/kelvadore/". When HOME is not usable, the
// home folder of the user's account entry is taken; without one, the folder
// "kelvadore/" below the working directory. The folder and its missing
// parents are created private to the user. The text ends with "/" and lives
// in a static buffer.
const char *dr_query_homedir();

// The language code of the user's locale: up to three lower-case letters
// ("de" for "de_DE.UTF-8", "c" for "C"), null when the name does not start
// with a letter. The process locale is "C" again afterwards, so numbers keep
// "." as decimal point.
const char *dr_get_locale_string();

// Shows a fatal text by the platform's means: the standard error stream.
void dr_fatal_notify(const char *text);

// Runs "get_pak.sh" of the program directory with the single-user flag ("1"
// or "0") as its only argument and waits for it. The script is started
// directly (no command line is built), so no character of the directory name
// has a meaning to the shell. Always true: the caller then offers the pakset
// choice again.
bool dr_download_pakset(const char *program_dir, bool single_user);

// The mouse position of the last system event in frame-buffer pixels.
int get_mouse_x();
int get_mouse_y();
// Set by the window back end whenever it translates an event.
void dr_set_mouse_position(int x, int y);

// Milliseconds since SDL started.
uint32 dr_time();
void dr_sleep(uint32 ms);
// Replaces the clock of dr_time (null: SDL's again), so that timings can be
// tested without waiting.
typedef uint32 (*dr_clock_fn)();
void dr_set_clock(dr_clock_fn clock);
// Replaces the waiting of dr_sleep (null: SDL's again), so that a replaced
// clock can be moved on instead of waiting.
typedef void (*dr_sleep_fn)(uint32 ms);
void dr_set_sleep(dr_sleep_fn sleep);
// Whether dr_sleep waits by a replacement (a test's clock): a sleep that
// input would end cannot be taken then, it would wait on the real clock.
bool dr_sleep_replaced();

// SDL's end at the process's end, which the display's start registers: all
// of SDL, but the audio once dr_keep_audio_at_exit was called. That is for
// an audio output left to the process's end with its mixing thread held
// (audio_device_leave_to_process_end): closing it would wait for the thread.
void dr_quit_sdl();
void dr_keep_audio_at_exit();

// The clipboard is internal to the program and holds at most 4095 bytes of
// UTF-8 text. A longer text is cut to its longest prefix of whole characters
// that fits; a length of 0 empties the clipboard.
void dr_copy(const char *text, size_t length);
// Inserts the clipboard at the start of the zero-terminated `text`, moving
// the text behind it. At most `free_room` bytes are inserted, and only whole
// UTF-8 characters. Returns the number of bytes inserted.
size_t dr_paste(char *text, size_t free_room);

#endif

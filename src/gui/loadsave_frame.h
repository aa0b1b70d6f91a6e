#ifndef GUI_LOADSAVE_FRAME_H
#define GUI_LOADSAVE_FRAME_H

// The savegame chooser: the ".sve" files of "save/" with the pakset and the
// date of each; it loads the chosen file into the running world or saves
// the world under the chosen name. The pakset texts of the savegames'
// headers are kept in "save/_cached.xml", so that the list opens without
// reading every file.

#include <cstddef>
#include <ctime>
#include <string>

#include "savegame_frame.h"
#include "../keltypes.h"
#include "../tpl/hashtable_tpl.h"
#include "../utils/plainstring.h"

class loadsave_t;


// The cached information of one savegame file.
class sve_info_t
{
public:
	plainstring pak_name;
	// Modification time in seconds since 1970.
	sint64 modified = 0;
	sint32 size = 0;
	// A chooser listed the file in this run; not stored.
	bool listed = false;

	sve_info_t() {}
	// Listed when a pakset text is given.
	sve_info_t(const char *pak_name, time_t modified, sint32 size);
	bool operator==(const sve_info_t &other) const;
	void rdwr(loadsave_t *file);
};


class loadsave_frame_t : public savegame_frame_t
{
public:
	// The cache file, in the user folder (the working folder).
	static constexpr const char *CACHE_FILE = "save/_cached.xml";
	// Where the cache file lies while it is read: a file that cannot be
	// read stays there and is not read again.
	static constexpr const char *CACHE_READ_FILE = "save/_load_cached.xml";

	// loading: the load chooser, else the save chooser.
	explicit loadsave_frame_t(bool loading);
	// Writes the cache.
	~loadsave_frame_t() override;

	void set_windowsize(scr_size size) override;
	const char *get_help_filename() const override { return loading ? "load.txt" : "save.txt"; }

	// The cache of all choosers of the run, by the file's path as listed.
	typedef plainstringhashtable_tpl<sve_info_t *> cache_t;
	static const cache_t &get_cache() { return cached_info; }
	// Empties the cache (for a fresh start: the tests).
	static void forget_cache();
	// How many savegame headers the choosers read so far.
	static uint32 get_header_reads() { return header_reads; }

	// Reads the records of a cache file's text into `into` (the keys are
	// copied); false, with `into` untouched, when the text is no complete
	// cache: any fault makes the whole cache worthless.
	static bool parse_cache(const char *text, size_t len, cache_t &into);
	// Reads the cache file when the cache is empty (see CACHE_READ_FILE).
	static void read_cache();
	// Writes the records that were listed in this run.
	static void write_cache();
	// Writes a cache file of the records of a table (those listed, or all);
	// false when it could not be written.
	static bool write_cache_file(const char *path, const cache_t &table, bool listed_only);
	// Frees the records of a table and empties it.
	static void free_records(cache_t &table);

	button_t &get_server_checkbox() { return server_checkbox; }
	button_t &get_old_data_checkbox() { return old_data_checkbox; }
	button_t &get_standard_checkbox() { return standard_checkbox; }

protected:
	const char *get_info(const char *path) override;
	bool item_action(const char *path) override;
	bool ok_action(const char *name) override;
	// Rows stand in descending order of their information text: within one
	// pakset the newest file first.
	bool compare_items(const dir_entry_t &entry, const char *info, const char *name) override;

private:
	bool loading;
	button_t server_checkbox;
	button_t old_data_checkbox;
	button_t standard_checkbox;

	static cache_t cached_info;
	static uint32 header_reads;
	// Puts a record under a path, freeing the one it replaces.
	static void put_record(cache_t &table, const char *path, sve_info_t *info);
};

#endif

#ifndef PLAYER_AI_SCRIPTED_H
#define PLAYER_AI_SCRIPTED_H

// A company driven by a script of its own ("ai.nut" in its folder). The
// class decides nothing: it owns the script instance, passes the company's
// events to it and keeps the script's data with the game. Whatever comes
// from a savegame (the folder name, the data) is treated as untrusted.

#include <string>

#include "ai.h"
#include "../utils/plainstring.h"

class script_vm_t;

class ai_scripted_t : public ai_t
{
public:
	// The largest persistent data a script may hand over and get back.
	static constexpr size_t MAX_PERSISTENT_DATA = 1u << 20;
	// The most bytes of the data a log line shows.
	static constexpr int LOGGED_DATA_LENGTH = 200;

	explicit ai_scripted_t(uint8 nr);
	~ai_scripted_t() override;

	uint8 get_ai_id() const override { return 4; }

	// Whether a script drives the company.
	bool has_script() const { return script != nullptr; }
	bool is_running_script() const override;
	script_vm_t *get_script() const { return script; }
	const char *get_ai_name() const { return ai_name.c_str(); }
	const char *get_ai_path() const { return ai_path.c_str(); }

	// Starts the script in `path` + `name` (its "ai.nut") for this company:
	// null on success, else the error text.
	const char *init(const char *path, const char *name);

	// Creates the script instance and runs the file; false on any error
	// (the new instance then stays in `script`; callers destroy it).
	bool load_script(const char *filename);

	// Replaces the running script by a fresh load of the same file and
	// hands its data to the new one; null or the error text. Without a
	// script, the company's script is loaded afresh.
	const char *reload_script();

	void step() override;
	bool new_month() override;
	void new_year() override;
	void rdwr(loadsave_t *file) override;
	void finish_rd() override;

	// Whether a name from a savegame may name the AI's folder: one plain
	// folder name, nothing that climbs or jumps elsewhere.
	static bool is_plain_folder_name(const char *name);

private:
	// Asks the script for its data (FORCEX); false when the call failed.
	bool save_data(plainstring &data);
	// Evaluates data handed over by an earlier instance or a savegame in
	// the current instance: null or the error text.
	const char *restore_data(const char *data, size_t len);
	// Loads ai.nut from the folder of `ai_name` under "addons/ai/" and then
	// under the program's "ai/" folder; false (no script) when neither
	// loads.
	bool load_from_folders();
	void drop_script();

	plainstring ai_name;
	plainstring ai_path;
	script_vm_t *script = nullptr;
	// The data a savegame held while no script ran here (a network client,
	// a folder missing): saved again as it was, so that none is lost.
	std::string kept_data;
};

#endif

#ifndef DATAOBJ_SCENARIO_H
#define DATAOBJ_SCENARIO_H

// The scenario of a world: a script in a folder that sets the game's goals
// and rules. A new world has an inactive one that runs nothing.
//
// The class is declared here, low in the layers, so that the world, the
// tools and the windows can ask it; its operations run the script and so
// are implemented with the script host (the .cc files sit on its floor).

#include "../keltypes.h"
#include "../utils/plainstring.h"
#include "../tpl/vector_tpl.h"
#include "koord3d.h"
#include "dynamic_string.h"

class karte_t;
class loadsave_t;
class player_t;
class schedule_t;
class convoi_t;
class depot_t;
template<class T> class quickstone_tpl;
typedef quickstone_tpl<convoi_t> convoihandle_t;
class script_vm_t;

// Whether a name from a script or a file stays inside its folder: not
// absolute and without a ".." component.
bool scenario_path_is_confined(const char *name);
// Whether a name is one plain folder name: not empty, no "/" or "\\",
// not "." or "..".
bool scenario_is_plain_folder_name(const char *name);

class scenario_t
{
public:
	explicit scenario_t(karte_t *welt);
	virtual ~scenario_t();

	scenario_t(const scenario_t &) = delete;
	scenario_t &operator=(const scenario_t &) = delete;

	karte_t *get_world() const { return welt; }

	// Scenario modes: none runs, a script runs the world's rules, or this
	// is a client of a server whose script runs them.
	enum { INACTIVE = 0, SCRIPTED = 7, SCRIPTED_NETWORK = 8 };
	bool active() const { return what_scenario == SCRIPTED; }
	// The scenario's rules apply (scripted or scripted client).
	bool is_scripted() const { return what_scenario == SCRIPTED || what_scenario == SCRIPTED_NETWORK; }
	uint16 get_what_scenario() const { return what_scenario; }

	// --- the lifecycle ---

	// Starts the scenario of the folder `folder` + `name` (its
	// "scenario.nut") on the world: null on success, else the error text.
	const char *init(const char *folder, const char *name, karte_t *world);
	// Creates the script instance for the folder and loads the file.
	bool load_script(const char *filename);
	void load_compatibility_script();

	// The world's calls.
	void step();
	void new_month();
	void new_year();

	// The callback of completion answers that arrive late.
	bool set_completion(uint8 player_nr, sint32 percent);
	// The company's completion in percent (-1 lost, at most 100).
	sint32 get_completion(uint32 player_nr);
	// Merges new winners and losers (bit i: company i).
	void update_won_lost(uint16 won, uint16 lost);
	uint16 get_won_mask() const { return won_mask; }
	uint16 get_lost_mask() const { return lost_mask; }

	// Refreshes the seven texts for the active company.
	void update_scenario_texts();
	// Opens the scenario information window on the tab of that name.
	bool open_info_win(const char *tab_name = nullptr) const;
	// Opens the information window on that tab for the clients that play
	// the company (all for 15) and on the server itself; in a single game
	// at once here.
	void open_info_win_client(const char *tab_name, uint8 player_nr);

	// The server's answer to a client's request for a script text (a key
	// "function(company)"): the cached text while it is fresh, else the
	// script is asked; null while no answer is known. A call that suspends
	// sends the client its answer when it is done.
	const char *answer_text_request(const char *key, uint32 client_id);

	// A text file of the scenario, in the current language, else English,
	// else from the folder itself; cached until the next scenario starts.
	plainstring load_language_file(const char *filename);

	// Evaluates a line of script code: the error text, null, or the empty
	// text when no script runs here.
	const char *eval_string(const char *text);
	// The script's last error text, null without a script.
	const char *get_error_text() const;
	// Script coordinates to world coordinates, in place.
	void koord_sq2w(koord &k) const;

	const char *get_scenario_name() const { return scenario_name.c_str(); }
	const char *get_scenario_path() const { return scenario_path.c_str(); }
	script_vm_t *get_script() const { return script; }
	bool is_load_failed() const { return load_failed; }

	// The scenario record of a savegame. Null on success, else the reading
	// error text.
	const char *rdwr(loadsave_t *file);

	// --- the rules ---

	struct forbidden_t {
		enum forbid_type { TOOL_RULE = 1, AREA_RULE = 2 };
		forbid_type type = TOOL_RULE;
		uint8 player_nr = 15;
		uint16 toolnr = 0;
		sint16 waytype = -1;
		koord pos_nw = koord::invalid;
		koord pos_se = koord::invalid;
		sint8 hmin = -128;
		sint8 hmax = 127;
		plainstring error;

		forbidden_t() {}
		forbidden_t(forbid_type type, uint8 player_nr, uint16 toolnr, sint16 waytype);
		// An area rule; corners taken componentwise, heights ordered.
		forbidden_t(uint8 player_nr, uint16 toolnr, sint16 waytype, koord3d pos1, koord3d pos2, const char *message);

		bool operator<(const forbidden_t &other) const;
		bool operator==(const forbidden_t &other) const;
		bool contains(koord3d pos) const;
		void rotate90(sint16 y_size);
		void rdwr(loadsave_t *file);
	};

	// The index of the first rule with the key of `rule`.
	uint32 find_first(const forbidden_t &rule) const;
	// Adds (forbid) or removes one rule; takes ownership of `rule`.
	void intern_forbid(forbidden_t *rule, bool forbid);
	// A change made by the script: at once here, through the network on a
	// server.
	void call_forbid_tool(forbidden_t *rule, bool forbid);

	void forbid_tool(uint8 player_nr, uint16 tool_id);
	void allow_tool(uint8 player_nr, uint16 tool_id);
	void forbid_way_tool(uint8 player_nr, uint16 tool_id, sint16 wt);
	void allow_way_tool(uint8 player_nr, uint16 tool_id, sint16 wt);
	void forbid_way_tool_rect(uint8 player_nr, uint16 tool_id, sint16 wt, koord pos1, koord pos2, const char *err);
	void allow_way_tool_rect(uint8 player_nr, uint16 tool_id, sint16 wt, koord pos1, koord pos2);
	void forbid_way_tool_cube(uint8 player_nr, uint16 tool_id, sint16 wt, koord3d pos1, koord3d pos2, const char *err);
	void allow_way_tool_cube(uint8 player_nr, uint16 tool_id, sint16 wt, koord3d pos1, koord3d pos2);
	void clear_rules();

	const vector_tpl<forbidden_t *> &get_rules() const { return rule_list; }
	bool get_rules_changed() const { return rules_changed; }

	// Whether the company may use the tool on the waytype; true when no
	// scenario runs.
	virtual bool is_tool_allowed(const player_t *player, uint16 tool_id, sint16 wt);
	// Null when the company may use the tool there, else the refusal text.
	virtual const char *is_work_allowed_here(const player_t *player, uint16 tool_id, sint16 wt, koord3d pos);
	// Null when the company may give a convoy the schedule, else the
	// refusal text.
	virtual const char *is_schedule_allowed(const player_t *player, const schedule_t *schedule);
	// Null when the company may start the convoy from the depot, else the
	// refusal text.
	virtual const char *is_convoy_allowed(const player_t *player, convoihandle_t cnv, depot_t *depot);

	// Turns the area rules with the map.
	void rotate90(sint16 y_size);

	// A readable list of the rules; valid until the next call.
	const char *get_forbidden_text();

	// The seven texts of the information window.
	dynamic_string description_text{"get_short_description"};
	dynamic_string info_text{"get_info_text"};
	dynamic_string goal_text{"get_goal_text"};
	dynamic_string rule_text{"get_rule_text"};
	dynamic_string result_text{"get_result_text"};
	dynamic_string about_text{"get_about_text"};
	dynamic_string debug_text{"get_debug_text"};

	// The most bytes a saved script's data text may have to be evaluated.
	static const uint32 MAX_PERSISTENT_DATA = 1u << 20;
	// The most rules a record may hold.
	static const uint32 MAX_RULES = 65535;

protected:
	karte_t *welt;
	uint16 what_scenario;

private:
	void refresh_texts(bool force);
	void clear_rule_list();
	// Registers the completion callback and the translations after the
	// script has loaded.
	void finish_script_start();
	bool load_script_from(const char *path);

	plainstring scenario_name;
	plainstring scenario_path;
	bool load_failed = false;
	script_vm_t *script = nullptr;
	vector_tpl<forbidden_t *> rule_list;
	bool rules_changed = false;
	uint16 won_mask = 0;
	uint16 lost_mask = 0;
};

// Whether the convoy may start from the depot: true unless the world's
// scripted scenario refuses; a refusal with a text shows it when `local`
// (only the instance that asked sees it).
bool scenario_check_convoy(karte_t *welt, player_t *player, convoihandle_t cnv, depot_t *depot, bool local);

#endif

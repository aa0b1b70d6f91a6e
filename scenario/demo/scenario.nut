// The demo scenario: play on the current map for two months. Company 0
// wins then; every other company loses. Planting forests is not allowed to
// anyone, and company 0 may not build roads in the park in the south of
// the map.

function get_map_file() { return "<attach>" }
function get_api_version() { return "*" }

months <- 0
saves <- 0
resumes <- 0

function park_message() { return load_language_file("park.txt") }

function get_short_description(pl) { return load_language_file("short.txt") }
function get_info_text(pl) { return load_language_file("info.txt") }
function get_goal_text(pl) { return load_language_file("goal.txt") }
function get_rule_text(pl) { return load_language_file("rules.txt") + debug.get_forbidden_text() }
function get_about_text(pl) { return load_language_file("about.txt") }
function get_result_text(pl)
{
	if(months < 2) {
		return load_language_file("running.txt")
	}
	return load_language_file(pl == 0 ? "won.txt" : "lost.txt")
}
function get_debug_text(pl) { return "months: " + months }

function start()
{
	rules.forbid_tool(15, tool_forest)
	rules.forbid_way_tool_rect(0, tool_build_way, wt_road, coord(40, 40), coord(50, 50), park_message())
}

function new_month() { months++ }

function is_scenario_completed(pl)
{
	if(months >= 2 && pl == 0) {
		return 100
	}
	return months * 40
}

function save()
{
	saves++
	return "months <- " + months + "; saves <- " + saves
}
function resume_game() { resumes++ }

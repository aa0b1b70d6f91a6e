// Defaults of the functions the game calls in a scenario; a scenario
// defines its own where it has something to say.

function get_short_description(pl) { return "" }
function get_info_text(pl) { return "" }
function get_goal_text(pl) { return "" }
function get_rule_text(pl) { return "" }
function get_result_text(pl) { return "" }
function get_about_text(pl) { return "" }
function get_debug_text(pl) { return "" }

// Progress of a company in percent; negative when it has lost.
function is_scenario_completed(pl) { return 0 }

function start(...) {}
function new_month(...) {}
function new_year(...) {}

// The persistent data: script code that rebuilds the scenario's state.
function save() { return "" }
function resume_game(...) {}

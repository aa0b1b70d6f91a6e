// The demo scenario: play on the current map for two months. Company 0
// wins then, as long as it is not in debt, and the public service grants it
// a reward; every other company loses. At the start the public service
// builds a short country road. Planting forests is not allowed to anyone,
// and company 0 may not build roads in the park in the south of the map.

function get_map_file() { return "<attach>" }
function get_api_version() { return "*" }

months <- 0
saves <- 0
resumes <- 0
rewarded <- false

// The reward of the winner, in 1/100 currency units.
const REWARD = 1000000

// The ends of the public service's road, and the height it was built at
// (null while none stands).
road_from <- coord(-1, -1)
road_to <- coord(-1, -1)
road_height <- null
road_error <- ""

function park_message() { return load_language_file("park.txt") }

function get_short_description(pl) { return load_language_file("short.txt") }
// The text with every "%key%" replaced by its value from the table.
function fill(text, values)
{
	foreach(key, value in values) {
		local mark = "%" + key + "%"
		local at = text.find(mark)
		while(at != null) {
			text = text.slice(0, at) + value + text.slice(at + mark.len())
			at = text.find(mark, at + value.len())
		}
	}
	return text
}

function get_info_text(pl)
{
	return fill(load_language_file("info.txt"), {from = coord_to_string(road_from), to = coord_to_string(road_to)})
}
function get_goal_text(pl)
{
	return fill(load_language_file("goal.txt"), {cash = double_to_string(player_x(pl).get_current_cash(), 2)})
}
function get_rule_text(pl) { return load_language_file("rules.txt") + debug.get_forbidden_text() }
function get_about_text(pl) { return load_language_file("about.txt") }
function get_result_text(pl)
{
	if(months < 2) {
		return load_language_file("running.txt")
	}
	return load_language_file(pl == 0 ? "won.txt" : "lost.txt")
}
function get_debug_text(pl) { return "months: " + months + ", road at height: " + (road_height == null ? "none" : road_height) + " " + road_error }

// The public service's road: the first of a grid of places, from the west
// end of each six squares eastwards, where both ends lie on the ground at
// one height. The map is the player's, so places and heights are tried in
// turn, from the sea level up.
function build_road()
{
	local road = way_desc_x("country_road")
	if(!road.is_valid()) {
		return
	}
	local public_service = player_x(1)
	foreach(y in [8, 20, 32, 44, 56]) {
		foreach(x in [6, 18, 30, 42, 52]) {
			for(local z = -2; z <= 16; z++) {
				try {
					if(command_x.build_way(public_service, coord3d(x, y, z), coord3d(x + 6, y, z), road, false) == null) {
						road_from = coord(x, y)
						road_to = coord(x + 6, y)
						road_height = z
						return
					}
				}
				catch(e) {
					// Refused at this place and height: the next is tried.
					road_error = e
				}
			}
		}
	}
}

function start()
{
	rules.forbid_tool(15, tool_forest)
	rules.forbid_way_tool_rect(0, tool_build_way, wt_road, coord(40, 40), coord(50, 50), park_message())
	build_road()
}

function new_month() { months++ }

function is_scenario_completed(pl)
{
	if(player_x(pl).get_current_cash() < 0) {
		return 0
	}
	if(months >= 2 && pl == 0) {
		if(!rewarded) {
			rewarded = true
			player_x(pl).book_cash(REWARD)
		}
		return 100
	}
	return months * 40
}

function save()
{
	saves++
	return "months <- " + months + "; saves <- " + saves + "; rewarded <- " + rewarded + "; road_height <- " + (road_height == null ? "null" : road_height)
		+ "; road_from <- coord(" + road_from.x + ", " + road_from.y + "); road_to <- coord(" + road_to.x + ", " + road_to.y + ")"
}
function resume_game() { resumes++ }

// Every method with one argument too few, one too many, a wrong argument
// and a wrong receiver (a text, and a map object of another kind): each
// call must fail, and the script goes on. is_valid and the directions of
// a way answer on any receiver instead.

local p0 = player_x(0)
local tree = tree_x(2, 2, 0)
local hall = building_x(5, 5, 0)
local road = way_x(2, 8, 0)
local sign = sign_x(3, 8, 0)
local bridge = map_object_x(12, 2, 0, mo_bridge)
// [receiver, method, arguments that fit]
local calls = [
	[bridge, "is_valid", []], [bridge, "get_owner", []], [bridge, "get_name", []],
	[bridge, "get_waytype", []], [bridge, "get_pos", []], [bridge, "is_removable", [p0]],
	[bridge, "get_type", []], [bridge, "mark", []], [bridge, "unmark", []], [bridge, "is_marked", []],
	[tree, "get_age", []], [tree, "get_desc", []],
	[hall, "get_factory", []], [hall, "get_city", []], [hall, "is_townhall", []], [hall, "is_headquarter", []],
	[hall, "is_monument", []], [hall, "get_passenger_level", []], [hall, "get_mail_level", []],
	[hall, "get_desc", []], [hall, "is_same_building", [hall]],
	[road, "has_sidewalk", []], [road, "is_electrified", []], [road, "has_sign", []], [road, "has_signal", []],
	[road, "has_wayobj", []], [road, "is_crossing", []], [road, "get_dirs", []], [road, "get_dirs_masked", []],
	[road, "get_desc", []],
	[sign, "get_desc", []], [sign, "can_pass", [p0]],
]

function outcome(receiver, f, args)
{
	local call = [receiver]
	call.extend(args)
	try {
		f.acall(call)
		return "ok"
	}
	catch(e) {
		return "error"
	}
}

foreach(c in calls) {
	local receiver = c[0], name = c[1], args = c[2]
	local f = receiver[name]
	local line = name + ": fits=" + outcome(receiver, f, args)
	if(args.len() > 0) {
		line += " fewer=" + outcome(receiver, f, args.slice(0, args.len() - 1))
		local wrong = args.slice(0)
		// an array fits no parameter
		wrong[0] = [1]
		line += " wrong=" + outcome(receiver, f, wrong)
	}
	local more = args.slice(0)
	more.append(1)
	line += " more=" + outcome(receiver, f, more)
	line += " on text=" + outcome("text", f, args)
	// a map object of another kind: the bridge for the kind classes, a
	// plain coordinate for map_object_x
	line += " on other=" + outcome(receiver == bridge ? coord3d(12, 2, 0) : bridge, f, args)
	out += line + "\n"
}
// The constructors: three integers for a kind, four for map_object_x.
foreach(c in [[tree_x, [2, 2, 0]], [map_object_x, [12, 2, 0, mo_bridge]], [tree_x, [2, 2]], [tree_x, [2, 2, 0, 1]], [tree_x, [2, 2, "0"]], [map_object_x, [12, 2, 0]],
	[map_object_x, [12, 2, 0, mo_bridge, 1]], [map_object_x, [12, 2, 0, null]]]) {
	local made = c[0].instance()
	local call = [made]
	call.extend(c[1])
	local result = attempt(function() { made.constructor.acall(call); return made.is_valid() })
	out += "constructor(" + c[1].len() + "): " + (result.slice(0, 1) == "!" ? "error" : result) + "\n"
}
out += "the script goes on: " + tree.get_type() + "\n"

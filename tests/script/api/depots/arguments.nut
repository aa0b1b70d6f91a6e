// Every method with one argument too few, one too many, a wrong argument
// and a wrong receiver (a text, and a map object of another kind): each
// call must fail, and the script goes on. The calls that fit run their
// tools on the depot at (12, 40) and the label at (3, 40).

local p0 = player_x(0)
local depot = depot_x(12, 40, 0)
local label = label_x(3, 40, 0)
local road = way_x(13, 40, 0)
local bus = vehicle_desc_x("Bus")
depot.append_vehicle(p0, convoy_x(0), bus)
local cnv = depot.get_convoy_list()[0]
// [receiver, method, arguments that fit]
local calls = [
	[depot, "append_vehicle", [p0, cnv, bus]], [depot, "start_convoy", [p0, cnv]],
	[depot, "start_all_convoys", [p0]], [depot, "get_convoy_list", []],
	[label, "set_text", ["Quay"]], [label, "get_text", []],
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
		// an array fits no class parameter; a text parameter takes anything
		wrong[0] = [1]
		line += " wrong=" + outcome(receiver, f, wrong)
	}
	local more = args.slice(0)
	more.append(1)
	line += " more=" + outcome(receiver, f, more)
	line += " on text=" + outcome("text", f, args)
	line += " on other=" + outcome(road, f, args)
	out += line + "\n"
}
// The static create takes no object.
local create = label_x.create
local args = [coord(6, 40), p0, "Pier"]
foreach(c in [["fits", args], ["fewer", args.slice(0, 2)], ["more", [coord(7, 40), p0, "Pier", 1]],
	["wrong position", [[1], p0, "Pier"]], ["wrong company", [coord(7, 40), [1], "Pier"]]]) {
	out += "create " + c[0] + "=" + outcome(label_x, create, c[1]) + "\n"
}
out += "the script goes on: " + label.get_text() + "\n"

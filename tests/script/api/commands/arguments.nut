// Every method with one argument too few, one too many, a wrong argument
// and a wrong receiver: each call must fail, and the script goes on. What
// the method allows (the optional arguments of work) says ok.

local p0 = player_x(0)
local here = coord3d(3, 3, 0)
local raise = command_x(tool_raise_land)
// [receiver, method, arguments that fit]
local calls = [
	[p0, "is_valid", []], [p0, "get_headquarter_level", []], [p0, "get_headquarter_pos", []],
	[p0, "get_name", []], [p0, "set_name", ["Renamed"]], [p0, "get_construction", []],
	[p0, "get_vehicle_maint", []], [p0, "get_new_vehicles", []], [p0, "get_income", []],
	[p0, "get_maintenance", []], [p0, "get_assets", []], [p0, "get_cash", []], [p0, "get_net_wealth", []],
	[p0, "get_profit", []], [p0, "get_operating_profit", []], [p0, "get_margin", []],
	[p0, "get_transported", []], [p0, "get_powerline", []], [p0, "get_transported_pax", []],
	[p0, "get_transported_mail", []], [p0, "get_transported_goods", []], [p0, "get_convoys", []],
	[p0, "get_way_tolls", []], [p0, "get_current_cash", []], [p0, "get_current_net_wealth", []],
	[p0, "get_current_maintenance", []], [p0, "get_line_list", []], [p0, "create_line", [wt_road]],
	[settings, "get_industry_increase_every", []], [settings, "set_industry_increase_every", [5]],
	[settings, "get_traffic_level", []], [settings, "set_traffic_level", [5]], [settings, "get_start_time", []],
	[settings, "get_station_coverage", []], [settings, "get_passenger_factor", []],
	[settings, "get_factory_worker_radius", []], [settings, "get_factory_worker_minimum_towns", []],
	[settings, "get_factory_worker_maximum_towns", []], [settings, "avoid_overcrowding", []],
	[settings, "no_routing_over_overcrowding", []], [settings, "separate_halt_capacities", []],
	[settings, "obsolete_vehicles_allowed", []],
	[raise, "get_flags", []], [raise, "set_flags", [1]], [raise, "work", [p0, here]],
	[command_x, "build_way", [p0, coord3d(2, 10, 0), coord3d(5, 10, 0), way_desc_x("country_road"), false]],
	[command_x, "build_depot", [p0, coord3d(1, 12, 0), building_desc_x("RoadDepot")]],
	[command_x, "build_station", [p0, coord3d(3, 10, 0), building_desc_x("BusStop")]],
	[command_x, "build_bridge", [p0, coord3d(1, 1, 0), coord3d(1, 4, 0), bridge_desc_x("Road bridge")]],
	[command_x, "build_bridge_at", [p0, coord3d(1, 1, 0), bridge_desc_x("Road bridge")]],
	[command_x, "set_slope", [p0, coord3d(13, 13, 0), 4]],
	[command_x, "restore_slope", [p0, coord3d(13, 13, 0)]],
	[command_x, "build_sign_at", [p0, coord3d(4, 10, 0), sign_desc_x("One-way sign")]],
]
if("book_cash" in player_x) {
	calls.append([p0, "book_cash", [100]])
}
else {
	calls.append([player_x, "self", []])
}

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
	local call = [receiver]
	call.extend(args)
	local fits = attempt(@() f.acall(call))
	// a fitting call may still be refused, as the tool decides
	local line = name + ": fits=" + (fits.slice(0, 1) == "!" ? "error (" + fits.slice(2) + ")" : "ok")
	if(args.len() > 0) {
		line += " fewer=" + outcome(receiver, f, args.slice(0, args.len() - 1))
		local wrong = args.slice(0)
		// an array fits no typed parameter, and no text
		wrong[0] = [1]
		line += " wrong=" + outcome(receiver, f, wrong)
	}
	local more = args.slice(0)
	more.append(1)
	line += " more=" + outcome(receiver, f, more)
	line += " on text=" + outcome("text", f, args)
	out += line + "\n"
}
out += "the script goes on: " + p0.get_name() + "\n"

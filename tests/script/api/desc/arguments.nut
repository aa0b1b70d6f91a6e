// Every method with one argument too few, one too many, a wrong argument
// and a wrong receiver: each call must fail, and the script goes on.

local vehicle = vehicle_desc_x("Bus")
local building = building_desc_x("BusStop")
// [receiver, method, arguments that fit]
local calls = [
	[vehicle, "get_name", []], [vehicle, "is_equal", [vehicle]], [vehicle, "is_valid", []],
	[vehicle, "get_intro_date", []], [vehicle, "get_retire_date", []], [vehicle, "is_future", [700]],
	[vehicle, "is_retired", [700]], [vehicle, "is_available", [700]], [vehicle, "get_cost", []],
	[vehicle, "get_waytype", []], [vehicle, "get_topspeed", []],
	[vehicle, "can_be_first", []], [vehicle, "can_be_last", []], [vehicle, "get_successors", []],
	[vehicle, "get_predecessors", []], [vehicle_desc_x, "get_available_vehicles", [wt_road]],
	[vehicle, "get_power", []], [vehicle, "get_freight", []], [vehicle, "get_capacity", []],
	[vehicle, "get_running_cost", []], [vehicle, "get_maintenance", []], [vehicle, "get_weight", []],
	[vehicle, "get_length", []], [vehicle_desc_x, "is_coupling_allowed", [vehicle, vehicle]],
	[building, "is_attraction", []], [building, "get_size", [0]], [building, "get_maintenance", []],
	[building, "get_cost", []], [building, "get_capacity", []], [building, "can_be_built_underground", []],
	[building, "can_be_built_aboveground", []], [building, "enables_pax", []], [building, "enables_mail", []],
	[building, "enables_freight", []], [building, "get_type", []], [building, "get_waytype", []],
	[building, "get_headquarter_level", []], [building_desc_x, "get_building_list", [building_desc_x.station]],
	[building_desc_x, "get_available_stations", [building_desc_x.station, wt_road, good_desc_x.passenger]],
	[building, "is_terminus", []],
	[way_desc_x("country_road"), "has_double_slopes", []], [way_desc_x("country_road"), "get_system_type", []],
	[way_desc_x, "get_available_ways", [wt_road, st_flat]],
	[tunnel_desc_x, "get_available_tunnels", [wt_road]],
	[bridge_desc_x("Road bridge"), "has_double_ramp", []], [bridge_desc_x("Road bridge"), "has_double_start", []],
	[bridge_desc_x("Road bridge"), "get_max_length", []], [bridge_desc_x("Road bridge"), "get_max_height", []],
	[bridge_desc_x, "get_available_bridges", [wt_road]],
	[sign_desc_x("Block signal"), "is_one_way", []], [sign_desc_x("Block signal"), "is_private_way", []],
	[sign_desc_x("Block signal"), "is_traffic_light", []], [sign_desc_x("Block signal"), "is_choose_sign", []],
	[sign_desc_x("Block signal"), "is_signal", []], [sign_desc_x("Block signal"), "is_pre_signal", []],
	[sign_desc_x("Block signal"), "is_priority_signal", []], [sign_desc_x("Block signal"), "is_longblock_signal", []],
	[sign_desc_x("Block signal"), "is_end_choose_signal", []], [sign_desc_x, "get_available_signs", [wt_rail]],
	[good_desc_x.mail, "get_catg_index", []], [good_desc_x.mail, "is_interchangeable", [good_desc_x.passenger]],
	[good_desc_x.mail, "get_weight_per_unit", []], [good_desc_x.mail, "calc_revenue", [wt_road, 50]],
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
		// a text fits no parameter but a month's integer; an array none
		wrong[0] = [1]
		line += " wrong=" + outcome(receiver, f, wrong)
	}
	local more = args.slice(0)
	more.append(1)
	line += " more=" + outcome(receiver, f, more)
	// instance methods on what is no descriptor of theirs
	if(typeof receiver == "instance") {
		line += " on text=" + outcome("text", f, args)
	}
	print(line + "\n")
}
print("the script goes on: " + vehicle.get_name() + "\n")

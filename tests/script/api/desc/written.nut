// Every descriptor method on descriptors written for the cases the demo
// pakset lacks, and on instances that hold none.

local named = ["get_name", "is_valid", ["is_equal", vehicle_desc_x("t-free")]]
local timed = named.slice(0)
timed.extend(["get_intro_date", "get_retire_date", ["is_future", 1950 * 12], ["is_retired", 1950 * 12], ["is_available", 1950 * 12]])
local transport = timed.slice(0)
transport.extend(["get_maintenance", "get_cost", "get_waytype", "get_topspeed"])

local vehicle = transport.slice(0)
vehicle.extend(["can_be_first", "can_be_last", "get_successors", "get_predecessors", "get_power", "get_freight",
                "get_capacity", "get_running_cost", "get_weight", "get_length"])
foreach(name in ["t-free", "t-only-first", "t-B", "t-front", "t-front2", "t-front3", "t-B2", "t-power", "t-power15",
                 "t-mono-old", "t-mono-now", "t-mono-future", "t-plane", "no such vehicle"]) {
	show("vehicle", vehicle_desc_x(name), vehicle)
}

// rear directly behind front
local fronts = ["t-free", "t-only-first", "t-front", "t-front2", "t-front3"]
local rears = ["t-free", "t-only-first", "t-B", "t-B2"]
foreach(f in fronts) {
	local line = "coupling " + f + ":"
	foreach(r in rears) {
		line += " " + r + "=" + vehicle_desc_x.is_coupling_allowed(vehicle_desc_x(f), vehicle_desc_x(r))
	}
	print(line + "\n")
}

local building = timed.slice(0)
building.extend(["is_attraction", ["get_size", 0], ["get_size", 1], ["get_size", 2], ["get_size", 3],
                 ["get_size", 257], "get_maintenance", "get_cost", "get_capacity", "can_be_built_underground",
                 "can_be_built_aboveground", "enables_pax", "enables_mail", "enables_freight", "get_type",
                 "get_waytype", "get_headquarter_level", "is_terminus"])
foreach(name in ["t-2x3", "t-hq", "t-mail-stop", "t-retiring-stop", "t-terminus", "t-depot4", "t-harbour",
                 "t-flat-harbour", "t-extension", "no such building"]) {
	show("building", building_desc_x(name), building)
}
foreach(t in [building_desc_x.harbour, building_desc_x.depot, building_desc_x.station,
              building_desc_x.station_extension, building_desc_x.flat_harbour]) {
	print("station list " + t + ": " + sorted_names(building_desc_x.get_building_list(t)) + "\n")
}
foreach(t in [0, 4, 6, 37, 300]) {
	print("building list " + t + ": " + text(building_desc_x.get_building_list(t)) + "\n")
}

local way = transport.slice(0)
way.extend(["has_double_slopes", "get_system_type"])
foreach(name in ["t-tram", "t-notool", "t-retiring-road", "no such way"]) {
	show("way", way_desc_x(name), way)
}

foreach(name in ["t-retiring-tunnel", "Road bridge"]) {
	show("tunnel", tunnel_desc_x(name), transport)
}

local bridge = transport.slice(0)
bridge.extend(["has_double_ramp", "has_double_start", "get_max_length", "get_max_height"])
foreach(b in bridge_desc_x.get_available_bridges(wt_road)) {
	show("bridge", b, bridge)
	print("made again from its name: " + bridge_desc_x(b.get_name()).is_equal(b) + "\n")
}

local sign = transport.slice(0)
sign.extend(["is_one_way", "is_private_way", "is_traffic_light", "is_choose_sign", "is_signal", "is_pre_signal",
             "is_priority_signal", "is_longblock_signal", "is_end_choose_signal"])
foreach(name in ["t-choose6", "t-signal6", "t-sign4", "Block signal", "no such sign"]) {
	show("sign", sign_desc_x(name), sign)
}

local goods = named.slice(0)
goods.extend(["get_catg_index", ["is_interchangeable", good_desc_x("Post")], "get_weight_per_unit"])
foreach(name in ["no such goods", "", "None"]) {
	show("goods", good_desc_x(name), goods)
}
print("passenger is None: " + good_desc_x.passenger.is_equal(good_desc_x("None")) + "\n")
local list = good_desc_list_x()
print("goods list 0, 3, 4, 255, -1: " + text([list[0], list[3], list[4], list[255], list[-1]]) + "\n")

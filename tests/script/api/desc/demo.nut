// Every descriptor method on the descriptors of the demo pakset.

local named = ["get_name", "is_valid", ["is_equal", good_desc_x.passenger]]
local timed = named.slice(0)
timed.extend(["get_intro_date", "get_retire_date", ["is_future", 1900 * 12 - 1], ["is_retired", 3000 * 12],
              ["is_available", 0]])
local transport = timed.slice(0)
transport.extend(["get_maintenance", "get_cost", "get_waytype", "get_topspeed"])

local goods = named.slice(0)
goods.extend(["get_catg_index", ["is_interchangeable", good_desc_x.passenger], "get_weight_per_unit",
              ["calc_revenue", wt_road, 50], ["calc_revenue", wt_rail, 200]])
show("passenger", good_desc_x.passenger, goods)
show("mail", good_desc_x.mail, goods)
foreach(g in good_desc_list_x()) {
	show("goods", g, goods)
}

local vehicle = transport.slice(0)
vehicle.extend(["can_be_first", "can_be_last", "get_successors", "get_predecessors", "get_power", "get_freight",
                "get_capacity", "get_running_cost", "get_weight", "get_length"])
foreach(wt in [wt_road, wt_rail]) {
	foreach(v in vehicle_desc_x.get_available_vehicles(wt)) {
		show("vehicle", v, vehicle)
	}
}
print("coupling Steam locomotive+Coach="
      + vehicle_desc_x.is_coupling_allowed(vehicle_desc_x("Steam locomotive"), vehicle_desc_x("Coach")) + "\n")

local building = timed.slice(0)
building.extend(["is_attraction", ["get_size", 0], ["get_size", 1], "get_maintenance", "get_cost", "get_capacity",
                 "can_be_built_underground", "can_be_built_aboveground", "enables_pax", "enables_mail",
                 "enables_freight", "get_type", "get_waytype", "get_headquarter_level", "is_terminus"])
foreach(t in [building_desc_x.attraction_city, building_desc_x.attraction_land, building_desc_x.monument,
              building_desc_x.townhall, building_desc_x.headquarter, building_desc_x.depot]) {
	foreach(b in building_desc_x.get_building_list(t)) {
		show("building " + t, b, building)
	}
}
foreach(name in ["Timber forest", "Sawmill"]) {
	show("factory", building_desc_x(name), building)
}

local way = transport.slice(0)
way.extend(["has_double_slopes", "get_system_type"])
foreach(wt in [wt_road, wt_rail, wt_water]) {
	foreach(w in way_desc_x.get_available_ways(wt, st_flat)) {
		show("way", w, way)
	}
}
show("river", way_desc_x("River"), way)

foreach(wt in [wt_road, wt_rail]) {
	foreach(t in tunnel_desc_x.get_available_tunnels(wt)) {
		show("tunnel", t, transport)
	}
}

local bridge = transport.slice(0)
bridge.extend(["has_double_ramp", "has_double_start", "get_max_length", "get_max_height"])
foreach(wt in [wt_road, wt_rail]) {
	foreach(b in bridge_desc_x.get_available_bridges(wt)) {
		show("bridge", b, bridge)
	}
}

local sign = transport.slice(0)
sign.extend(["is_one_way", "is_private_way", "is_traffic_light", "is_choose_sign", "is_signal", "is_pre_signal",
             "is_priority_signal", "is_longblock_signal", "is_end_choose_signal"])
foreach(wt in [wt_road, wt_rail]) {
	foreach(s in sign_desc_x.get_available_signs(wt)) {
		show("sign", s, sign)
	}
}

foreach(name in ["Oak", "Spruce", "Palm"]) {
	show("tree", tree_desc_x(name), named)
}

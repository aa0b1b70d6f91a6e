// Every method of player_x and settings, run once by a scenario and once by
// the script of company 4. Company 0 holds 250 in every month, assets of 100
// and a margin of 25 per cent; company 4 is new.

local p0 = player_x(0)
local p4 = player_x(4)

// --- companies ---
show("is_valid 0", @() p0.is_valid())
show("is_valid 1", @() player_x(1).is_valid())
show("is_valid 3 (empty slot)", @() player_x(3).is_valid())
show("is_valid 20", @() player_x(20).is_valid())
show("self", @() player_x.self())
show("get_headquarter_level", @() p0.get_headquarter_level())
show("get_headquarter_pos", @() p0.get_headquarter_pos())
show("get_name", @() p0.get_name())
foreach(m in ["get_construction", "get_vehicle_maint", "get_new_vehicles", "get_income", "get_maintenance",
	"get_assets", "get_cash", "get_net_wealth", "get_profit", "get_operating_profit", "get_margin",
	"get_transported", "get_powerline", "get_transported_pax", "get_transported_mail", "get_transported_goods",
	"get_convoys", "get_way_tolls"]) {
	show(m, @() p0[m]())
	show(m + " of company 4", @() p4[m]().len())
}
show("get_current_cash", @() p0.get_current_cash())
show("get_current_net_wealth", @() p0.get_current_net_wealth())
show("get_current_maintenance", @() p0.get_current_maintenance())
show("get_line_list", @() p0.get_line_list())
show("get_line_list of company 4", @() p4.get_line_list())
// An empty slot fails without a message of its own.
show("get_name of the empty slot fails", @() attempt(@() player_x(3).get_name()).slice(0, 1) == "!")
show("get_name of company 20", @() player_x(20).get_name())
show("create_line(wt_road)", @() p0.create_line(wt_road))
show("create_line(4)", @() p0.create_line(4))
show("create_line(128)", @() p0.create_line(128))
show("set_name(\"Script Rail\")", @() p0.set_name("Script Rail"))
show("get_name after", @() p0.get_name())
show("set_name(null)", @() p0.set_name(null))
show("book_cash(100)", @() p0.book_cash(100))
show("get_current_cash after booking", @() p0.get_current_cash())

// --- settings ---
show("get_industry_increase_every", @() settings.get_industry_increase_every())
show("set_industry_increase_every(0)", @() settings.set_industry_increase_every(0))
show("get_industry_increase_every after", @() settings.get_industry_increase_every())
show("get_traffic_level", @() settings.get_traffic_level())
show("set_traffic_level(20)", @() settings.set_traffic_level(20))
show("get_traffic_level after 20", @() settings.get_traffic_level())
show("set_traffic_level(-3)", @() settings.set_traffic_level(-3))
show("get_traffic_level after -3", @() settings.get_traffic_level())
show("get_start_time", @() settings.get_start_time())
show("get_station_coverage", @() settings.get_station_coverage())
show("get_passenger_factor", @() settings.get_passenger_factor())
show("get_factory_worker_radius", @() settings.get_factory_worker_radius())
show("get_factory_worker_minimum_towns", @() settings.get_factory_worker_minimum_towns())
show("get_factory_worker_maximum_towns", @() settings.get_factory_worker_maximum_towns())
show("avoid_overcrowding", @() settings.avoid_overcrowding())
show("no_routing_over_overcrowding", @() settings.no_routing_over_overcrowding())
show("separate_halt_capacities", @() settings.separate_halt_capacities())
show("obsolete_vehicles_allowed", @() settings.obsolete_vehicles_allowed())

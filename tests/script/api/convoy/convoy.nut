// Every reading method of convoy_x and convoy_list_x on the test map: the
// convoy of the line (`on_line`), a convoy without vehicles (`empty`) and
// one that no longer exists (`gone`). Uses the helpers of format.nut.

local convoys = [["on_line", convoy_x(on_line)], ["empty", convoy_x(empty)], ["gone", convoy_x(gone)]]
local readers = ["is_valid", "needs_electrification", "get_owner", "get_pos", "get_goods_catg_index",
	"get_waytype", "get_capacity", "get_transported_goods", "get_revenue", "get_cost", "get_profit",
	"get_traveled_distance", "get_way_tolls", "get_distance_traveled_total", "get_speed", "get_loading_limit",
	"get_loading_level", "get_home_depot", "has_obsolete_vehicles", "is_withdrawn", "is_in_depot"]

foreach(pair in convoys) {
	local name = pair[0]
	local cnv = pair[1]
	foreach(reader in readers) {
		show(name + "." + reader, @() cnv[reader]())
	}
	show(name + ".get_line", function() { local l = cnv.get_line(); return l == null ? null : "line_x(" + l.id + ")" })
	show(name + ".get_schedule", function() {
		local s = cnv.get_schedule()
		return s == null ? null : [s.waytype, s.entries]
	})
	show(name + ".get_vehicles", function() {
		local names = []
		foreach(v in cnv.get_vehicles()) {
			names.append(v == null ? null : v.get_name())
		}
		return names
	})
	show(name + ".calc_max_speed", @() cnv.calc_max_speed(320, 1000, 100))
	show(name + ".speed_to_tiles_per_month", @() cnv.speed_to_tiles_per_month(100))
}

local lists = [["world", world.get_convoy_list()]]
local by_line = convoy_list_x()
by_line.line_id = line
lists.append(["line", by_line])
local by_stop = convoy_list_x()
by_stop.halt_id = stop
lists.append(["stop", by_stop])
lists.append(["none", convoy_list_x()])
foreach(pair in lists) {
	local list = pair[1]
	show(pair[0] + ".get_count", @() list.get_count())
	show(pair[0] + " ids", function() {
		local ids = []
		foreach(i, c in list) {
			ids.append(i + ":" + c.id)
		}
		return ids
	})
	show(pair[0] + "[-1]", @() list[-1].is_valid())
}

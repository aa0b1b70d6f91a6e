// Every method of line_list_x, line_x, schedule_x and schedule_entry_x on
// the test map: line A (stops A and B, one bus) and line B (no convoys)
// of company 0.

local pl = player_x(0)
local a = line_x(line_a)
local b = line_x(line_b)

local list = pl.get_line_list()
show("company lines", @() list.get_count())
foreach(i, l in list) {
	show("company line " + i, @() l)
}
// Indexing calls _get.
show("list[-1]", @() list[-1])
show("list[-1] is_valid", @() list[-1].is_valid())
show("list[count] is_valid", @() list[list.get_count()].is_valid())
local at_stop = line_list_x()
at_stop.halt_id = halt_a
show("lines at stop A", @() at_stop.get_count())
foreach(l in at_stop) {
	show("line at stop A", @() l)
}
local neither = line_list_x()
show("list without slots, count", @() neither.get_count())
show("list without slots, foreach", function() { foreach(l in neither) {} return "iterated" })
show("list without slots, [0]", @() neither[0])
local gone_stop = line_list_x()
gone_stop.halt_id = 65000
gone_stop.player_id = 0
show("list of a missing stop and company 0", @() gone_stop.get_count())

show("A is_valid", @() a.is_valid())
show("A get_name", @() a.get_name())
show("A get_owner", @() a.get_owner())
show("A get_schedule", @() a.get_schedule())
show("A get_goods_catg_index", @() a.get_goods_catg_index())
foreach(m in ["get_capacity", "get_transported_goods", "get_convoy_count", "get_revenue", "get_cost", "get_profit",
	"get_traveled_distance", "get_way_tolls"]) {
	local f = a[m]
	show("A " + m, @() f.call(a))
}
show("A get_convoy_list", @() a.get_convoy_list())
show("A get_convoy_list count", @() a.get_convoy_list().get_count())
show("B get_convoy_list count", @() b.get_convoy_list().get_count())
show("A get_waytype", @() a.get_waytype())
show("B get_schedule", @() b.get_schedule())
show("B get_waytype", @() b.get_waytype())
show("tram get_waytype", @() line_x(line_tram).get_waytype())
show("maglev get_waytype", @() line_x(line_maglev).get_waytype())

show("missing line is_valid", @() line_x(line_gone).is_valid())
show("missing line get_name", @() line_x(line_gone).get_name())
show("missing line get_convoy_list", @() line_x(line_gone).get_convoy_list())
show("too large is_valid", @() line_x(65535).is_valid())
show("too large get_name", @() line_x(65535).get_name())

// Schedules made by the script.
show("empty road schedule", @() schedule_x(wt_road, []))
show("waytype 4", @() schedule_x(4, []))
show("waytype any", @() schedule_x(wt_all, []))
show("waytype -1", @() schedule_x(-1, []))
show("entry at stop A get_halt", @() schedule_entry_x(coord3d(3, 3, 0), 0, 0).get_halt(pl))
show("entry without stop get_halt", @() schedule_entry_x(coord3d(2, 3, 0), 0, 0).get_halt(pl))
show("entry at stop A, no company", @() schedule_entry_x(coord3d(3, 3, 0), 0, 0).get_halt(player_x(9)))

local entries = [
	schedule_entry_x(coord3d(5, 3, 0), 300, -1),
	schedule_entry_x(coord3d(4, 3, 5), 0, 0),
	schedule_entry_x(coord3d(100, 3, 0), 0, 0),
	schedule_entry_x(coord3d(-1, 3, 0), 0, 0),
	schedule_entry_x(coord3d(3, 3, 0), 20, 3),
]
local s = schedule_x(wt_road, entries)
s.entries.append(schedule_entry_x(coord3d(4, 3, 0), 0, 0))
show("B change_schedule", @() b.change_schedule(pl, s))
show("B schedule after", @() b.get_schedule())
s.entries = [schedule_entry_x(coord3d(3, 3, 0), 0, 0)]
show("B change_schedule to a new array", @() b.change_schedule(pl, s))
show("B schedule after", @() b.get_schedule())
show("B change_schedule of another waytype", @() b.change_schedule(pl, schedule_x(wt_rail, [])))
show("B schedule after", @() b.get_schedule())
local entries_int = schedule_x(wt_road, 0)
show("B change_schedule with integer entries", @() b.change_schedule(pl, entries_int))
show("B schedule after", @() b.get_schedule())
show("A change_schedule with its own schedule", @() a.change_schedule(pl, a.get_schedule()))
show("A schedule after", @() a.get_schedule())
show("A change_schedule with no schedule", @() a.change_schedule(pl, 17))
show("A change_schedule with a coord3d", @() a.change_schedule(pl, coord3d(1, 2, 3)))

show("A set_name", @() a.set_name("Express"))
show("A get_name after", @() a.get_name())
show("A set_name with a number", @() a.set_name(7))
show("A destroy", @() a.destroy(pl))
show("A is_valid after", @() a.is_valid())
show("B destroy", @() b.destroy(pl))
show("B is_valid after", @() b.is_valid())
show("B get_name after", @() b.get_name())
show("company lines after", @() pl.get_line_list().get_count())

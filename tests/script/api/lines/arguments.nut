// Every method with one argument too few, one too many and a wrong type:
// each call fails as a script error and the next one runs.

local p = player_x(0)
local a = line_x(line_a)
local list = p.get_line_list()
local s = schedule_x(wt_road, [])
local e = schedule_entry_x(coord3d(3, 3, 0), 0, 0)
local calls = [
	// name, too few, too many, wrong type
	["line_list_x.get_count", null, @() list.get_count(1), null],
	["line_x.is_valid", null, @() a.is_valid(1), @() line_x.is_valid.call(5)],
	["line_x.get_name", null, @() a.get_name(1), @() line_x.get_name.call(5)],
	["line_x.set_name", @() a.set_name(), @() a.set_name("x", 1), @() line_x.set_name.call(5, "x")],
	["line_x.get_owner", null, @() a.get_owner(1), @() line_x.get_owner.call(5)],
	["line_x.get_schedule", null, @() a.get_schedule(1), @() line_x.get_schedule.call(5)],
	["line_x.get_goods_catg_index", null, @() a.get_goods_catg_index(1), @() line_x.get_goods_catg_index.call(5)],
	["line_x.get_capacity", null, @() a.get_capacity(1), @() line_x.get_capacity.call(5)],
	["line_x.get_way_tolls", null, @() a.get_way_tolls(1), @() line_x.get_way_tolls.call(5)],
	["line_x.get_convoy_list", null, @() a.get_convoy_list(1), @() line_x.get_convoy_list.call(5)],
	["line_x.get_waytype", null, @() a.get_waytype(1), @() line_x.get_waytype.call(5)],
	["line_x.change_schedule", @() a.change_schedule(p), @() a.change_schedule(p, s, 1), @() a.change_schedule(5, s)],
	["line_x.destroy", @() a.destroy(), @() a.destroy(p, 1), @() a.destroy(5)],
	["schedule_x.constructor", @() schedule_x(wt_road), @() schedule_x(wt_road, [], 1), @() schedule_x("x", [])],
	["schedule_entry_x.get_halt", @() e.get_halt(), @() e.get_halt(p, 1), @() e.get_halt(5)],
]
// _nexti and _get are what foreach and indexing call; a key of the wrong
// type reaches _get.
show("line_list_x._get wrong type", @() list[1.5])
foreach(c in calls) {
	foreach(i, kind in ["too few", "too many", "wrong type"]) {
		if(c[i + 1] != null) {
			show(c[0] + " " + kind, c[i + 1])
		}
	}
}
show("still running", @() a.is_valid() && list.get_count())

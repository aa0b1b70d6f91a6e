// Every method with one argument too few, one too many and a wrong type,
// and on an instance of another class: each call fails as a script error
// and the next one runs.

local h = simple_heap_x()
h.insert(1, 1)
local p = way_planner_x(player_x(0))
p.set_build_types(way_desc_x("country_road"))
local t = tile_x(2, 2, 0)
local bridge = bridge_desc_x("Road bridge")
local here = coord3d(3, 12, 0)
local calls = [
	// name, fits, too few, too many, wrong type, other receiver
	["simple_heap_x", @() simple_heap_x(), null, @() simple_heap_x(1), null, null],
	["simple_heap_x.clear", @() h.clear(), null, @() h.clear(1), null, @() simple_heap_x.clear.call(t)],
	["simple_heap_x.len", @() h.len(), null, @() h.len(1), null, @() simple_heap_x.len.call(t)],
	["simple_heap_x.is_empty", @() h.is_empty(), null, @() h.is_empty(1), null, @() simple_heap_x.is_empty.call(t)],
	["simple_heap_x.insert", @() h.insert(2, 3), @() h.insert(2), @() h.insert(2, 3, 4), @() h.insert("2", 3),
		@() simple_heap_x.insert.call(t, 2, 3)],
	["simple_heap_x.insert value", null, null, null, @() h.insert(2, 3.5), null],
	["simple_heap_x.pop", @() h.pop(), null, @() h.pop(1), null, @() simple_heap_x.pop.call(t)],
	["way_planner_x", @() way_planner_x(player_x(0)), @() way_planner_x(), @() way_planner_x(player_x(0), 1),
		@() way_planner_x(0), null],
	["way_planner_x.set_build_types", @() p.set_build_types(way_desc_x("country_road")), @() p.set_build_types(),
		@() p.set_build_types(way_desc_x("country_road"), 1), @() p.set_build_types(5),
		@() way_planner_x.set_build_types.call(h, way_desc_x("country_road"))],
	["way_planner_x.is_allowed_step", @() p.is_allowed_step(t, tile_x(3, 2, 0)), @() p.is_allowed_step(t),
		@() p.is_allowed_step(t, t, t), @() p.is_allowed_step(t, 5),
		@() way_planner_x.is_allowed_step.call(h, t, t)],
	["bridge_planner_x.find_end", @() bridge_planner_x.find_end(player_x(0), here, 2, bridge, 0),
		@() bridge_planner_x.find_end(player_x(0), here, 2, bridge),
		@() bridge_planner_x.find_end(player_x(0), here, 2, bridge, 0, 1),
		@() bridge_planner_x.find_end(player_x(0), here, "2", bridge, 0), null],
	["bridge_planner_x.find_end bridge", null, null, null, @() bridge_planner_x.find_end(player_x(0), here, 2, 7, 0), null],
	["bridge_planner_x.find_end player", null, null, null, @() bridge_planner_x.find_end(0, here, 2, bridge, 0), null],
]
foreach(c in calls) {
	foreach(i, kind in ["fits", "too few", "too many", "wrong type", "on a tile or heap"]) {
		if(c[i + 1]) {
			show(c[0] + " " + kind, c[i + 1])
		}
	}
}
show("the script goes on", @() h.len())

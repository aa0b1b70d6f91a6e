// Every method of tile_x, tile_object_list_x and square_x on the places of
// the test map.

local places = [
	["trees", tile_x(1, 1, 0)], ["grass", tile_x(2, 1, 0)], ["label", tile_x(3, 1, 0)], ["depot", tile_x(1, 3, 0)], ["stop", tile_x(3, 3, 0)],
	["one-way", tile_x(4, 3, 0)], ["crossing", tile_x(2, 5, 0)], ["water", tile_x(6, 6, 0)],
	["bridge", tile_x(5, 6, 1)], ["under bridge", tile_x(5, 6, 0)], ["tunnel", tile_x(6, 1, -1)],
	["foundation", tile_x(7, 1, 0)], ["slope", tile_x(7, 7, 0)], ["no such height", tile_x(2, 1, 5)],
	["attraction", tile_x(4, 6, 0)], ["off map", tile_x(-1, 2, 0)], ["far off", tile_x(65538, 2, 0)],
]
foreach(p in places) {
	local name = p[0], t = p[1]
	out += "-- " + name + "\n"
	show("is_valid", @() t.is_valid())
	show("find_object tree", @() t.find_object(mo_tree))
	show("find_object way", @() t.find_object(mo_way))
	show("get_halt", @() t.get_halt())
	show("is_water", @() t.is_water())
	show("is_bridge", @() t.is_bridge())
	show("is_tunnel", @() t.is_tunnel())
	show("is_empty", @() t.is_empty())
	show("is_ground", @() t.is_ground())
	show("get_slope", @() t.get_slope())
	show("get_text", @() t.get_text())
	show("has_way road", @() t.has_way(wt_road))
	show("has_way 255", @() t.has_way(255))
	show("has_ways", @() t.has_ways())
	show("has_two_ways", @() t.has_two_ways())
	show("get_way_dirs road", @() t.get_way_dirs(wt_road))
	show("get_way_dirs_masked road", @() t.get_way_dirs_masked(wt_road))
	show("get_way_dirs water", @() t.get_way_dirs(wt_water))
	show("get_way_dirs_masked water", @() t.get_way_dirs_masked(wt_water))
	show("get_canal_ribi", @() t.get_canal_ribi())
	show("neighbour road east", @() t.get_neighbour(wt_road, 2))
	show("neighbour any south", @() t.get_neighbour(-1, 4))
	show("neighbour north-east", @() t.get_neighbour(-1, 3))
	show("can_remove_all_objects 0", @() t.can_remove_all_objects(player_x(0)))
	show("can_remove_all_objects 2", @() t.can_remove_all_objects(player_x(2)))
	local list = tile_object_list_x(t.x, t.y, t.z)
	show("objects", @() list.get_count())
	local indexes = [], objects = []
	foreach(i, obj in list) {
		indexes.append(i)
		objects.append(obj)
	}
	show("object indexes", @() indexes)
	show("objects seen", @() objects)
	// Indexing an instance with a key it lacks calls _get.
	show("object 0", @() list[0])
	show("object 256 is object 0", @() same(list[256], list[0]))
	show("object by name is object 0", @() same(list["name"], list[0]))
	show("object past the end", @() list[list.get_count()])
	local sq = square_x(t.x, t.y)
	show("square is_valid", @() sq.is_valid())
	show("square get_halt", @() sq.get_halt())
	show("square get_player_halt 0", @() sq.get_player_halt(player_x(0)))
	show("square get_player_halt 2", @() sq.get_player_halt(player_x(2)))
	show("square get_player_halt 20", @() sq.get_player_halt(player_x(20)))
	show("square get_tile_at_height z", @() sq.get_tile_at_height(t.z))
	show("square get_tile_at_height 1", @() sq.get_tile_at_height(1))
	show("square get_ground_tile", @() sq.get_ground_tile())
	show("square get_halt_list", @() sq.get_halt_list())
	show("square get_climate", @() sq.get_climate())
}
out += "-- near the stop\n"
show("square get_halt", @() square_x(3, 4).get_halt())
show("square get_halt_list", @() square_x(3, 4).get_halt_list())
show("has_way 255 is has_ways", function() {
	for(local x = 0; x < 8; x++) {
		for(local y = 0; y < 8; y++) {
			local t = tile_x(x, y, 0)
			if(t.has_way(255) != t.has_ways()) {
				return coord(x, y)
			}
		}
	}
	return true
})

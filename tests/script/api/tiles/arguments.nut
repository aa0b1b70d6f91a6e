// Every method with one argument too few, one too many and a wrong type:
// each call fails as a script error and the next one runs.

local t = tile_x(2, 1, 0)
local sq = square_x(2, 1)
local list = tile_object_list_x(1, 1, 0)
local attractions = world.get_attraction_list()
local p = player_x(0)
local calls = [
	// name, too few, too many, wrong type
	["world.is_coord_valid", @() world.is_coord_valid(), @() world.is_coord_valid(coord(1, 1), 1), @() world.is_coord_valid(5)],
	["world.find_nearest_city", @() world.find_nearest_city(), @() world.find_nearest_city(coord(1, 1), 1), @() world.find_nearest_city("x")],
	["world.get_season", null, @() world.get_season(1), null],
	["world.remove_player", @() world.remove_player(), @() world.remove_player(p, 1), @() world.remove_player(1)],
	["world.get_player", @() world.get_player(), @() world.get_player(1, 2), @() world.get_player("x")],
	["world.get_time", null, @() world.get_time(1), null],
	["world.get_citizens", null, @() world.get_citizens(1), null],
	["world.get_year_transported_goods", null, @() world.get_year_transported_goods(1), null],
	["world.use_timeline", null, @() world.use_timeline(1), null],
	["world.get_attraction_list", null, @() world.get_attraction_list(1), null],
	["world.get_convoy_list", null, @() world.get_convoy_list(1), null],
	["world.get_size", null, @() world.get_size(1), null],
	["attraction_list_x.get_count", null, @() attractions.get_count(1), @() attraction_list_x.get_count()],
	["tile_x.is_valid", null, @() t.is_valid(1), @() tile_x.is_valid.call(5)],
	["tile_x.find_object", @() t.find_object(), @() t.find_object(1, 2), @() t.find_object("x")],
	["tile_x.remove_object", @() t.remove_object(p), @() t.remove_object(p, 1, 2), @() t.remove_object(p, "x")],
	["tile_x.get_halt", null, @() t.get_halt(1), @() tile_x.get_halt.call(5)],
	["tile_x.is_water", null, @() t.is_water(1), @() tile_x.is_water.call(5)],
	["tile_x.is_bridge", null, @() t.is_bridge(1), @() tile_x.is_bridge.call(5)],
	["tile_x.is_tunnel", null, @() t.is_tunnel(1), @() tile_x.is_tunnel.call(5)],
	["tile_x.is_empty", null, @() t.is_empty(1), @() tile_x.is_empty.call(5)],
	["tile_x.is_ground", null, @() t.is_ground(1), @() tile_x.is_ground.call(5)],
	["tile_x.get_slope", null, @() t.get_slope(1), @() tile_x.get_slope.call(5)],
	["tile_x.get_text", null, @() t.get_text(1), @() tile_x.get_text.call(5)],
	["tile_x.has_way", @() t.has_way(), @() t.has_way(1, 2), @() t.has_way("x")],
	["tile_x.has_ways", null, @() t.has_ways(1), @() tile_x.has_ways.call(5)],
	["tile_x.has_two_ways", null, @() t.has_two_ways(1), @() tile_x.has_two_ways.call(5)],
	["tile_x.get_way_dirs", @() t.get_way_dirs(), @() t.get_way_dirs(1, 2), @() t.get_way_dirs("x")],
	["tile_x.get_way_dirs_masked", @() t.get_way_dirs_masked(), @() t.get_way_dirs_masked(1, 2), @() t.get_way_dirs_masked("x")],
	["tile_x.get_canal_ribi", null, @() t.get_canal_ribi(1), @() tile_x.get_canal_ribi.call(5)],
	["tile_x.get_neighbour", @() t.get_neighbour(1), @() t.get_neighbour(1, 2, 3), @() t.get_neighbour(1, "x")],
	["tile_x.can_remove_all_objects", @() t.can_remove_all_objects(), @() t.can_remove_all_objects(p, 1), @() t.can_remove_all_objects(5)],
	["tile_object_list_x.get_count", null, @() list.get_count(1), @() tile_object_list_x.get_count.call({x = 1, y = 1, z = 0})],
	["square_x.is_valid", null, @() sq.is_valid(1), @() square_x.is_valid.call(5)],
	["square_x.get_halt", null, @() sq.get_halt(1), @() square_x.get_halt.call(5)],
	["square_x.get_player_halt", @() sq.get_player_halt(), @() sq.get_player_halt(p, 1), @() sq.get_player_halt(5)],
	["square_x.get_tile_at_height", @() sq.get_tile_at_height(), @() sq.get_tile_at_height(0, 1), @() sq.get_tile_at_height("x")],
	["square_x.get_ground_tile", null, @() sq.get_ground_tile(1), @() square_x.get_ground_tile.call(5)],
	["square_x.get_halt_list", null, @() sq.get_halt_list(1), @() square_x.get_halt_list.call(5)],
	["square_x.get_climate", null, @() sq.get_climate(1), @() square_x.get_climate.call(5)],
]
// _nexti and _get are what foreach and a missing key call; a key of the
// wrong type reaches _get.
show("attraction_list_x._get wrong type", @() attractions["x"])
show("tile_object_list_x._get wrong type", @() list[1.5])
foreach(c in calls) {
	foreach(i, kind in ["too few", "too many", "wrong type"]) {
		if(c[i + 1] != null) {
			show(c[0] + " " + kind, c[i + 1])
		}
	}
}
show("still running", @() t.is_valid() && sq.get_climate() == 4 && world.get_size().x == 8)

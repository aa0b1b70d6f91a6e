// Every method of world and attraction_list_x.

show("size", @() world.get_size())
show("valid 0,0", @() world.is_coord_valid(coord(0, 0)))
show("valid 7,7", @() world.is_coord_valid(coord(7, 7)))
show("valid 8,0", @() world.is_coord_valid(coord(8, 0)))
show("valid -1,3", @() world.is_coord_valid(coord(-1, 3)))
show("valid tile", @() world.is_coord_valid(tile_x(2, 2, 0)))
show("nearest city", @() world.find_nearest_city(coord(1, 1)))
show("nearest city off map", @() world.find_nearest_city(coord(100, 1)))
show("season", @() world.get_season())
show("player 0", @() world.get_player(0))
show("player 17", @() world.get_player(17))
show("player 5", @() world.get_player(5))
show("time", @() world.get_time())
foreach(name in ["get_citizens", "get_growth", "get_towns", "get_factories", "get_convoys", "get_citycars",
                 "get_ratio_pax", "get_generated_pax", "get_ratio_mail", "get_generated_mail", "get_ratio_goods",
                 "get_transported_goods"]) {
	local f = world[name]
	local yearly = world["get_year_" + name.slice(4)]
	show(name, @() f.call(world))
	show("yearly " + name, @() yearly.call(world))
}
show("timeline", @() world.use_timeline())
show("convoys", @() world.get_convoy_list())
show("attractions", @() world.get_attraction_list())
show("attraction count", @() world.get_attraction_list().get_count())
local visited = []
foreach(i, a in world.get_attraction_list()) {
	visited.append(i)
}
show("attraction indexes", @() visited)
show("attraction 0", @() world.get_attraction_list()[0])
show("attraction 1", @() world.get_attraction_list()[1])
show("attraction -1", @() world.get_attraction_list()[-1])
show("remove player 6", @() world.remove_player(player_x(6)))
show("remove player 20", @() world.remove_player(player_x(20)))
show("remove player 3", @() world.remove_player(player_x(3)))

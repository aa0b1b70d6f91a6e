// way_planner_x: whom a planner plans for, and its answers before and
// after set_build_types. The scenario forbids company 4 to build roads on
// the squares (8, 8) to (9, 9); water lies at (12, 3).

local road = way_desc_x("country_road"), track = way_desc_x("track")
local open_land = [tile_x(2, 2, 0), tile_x(3, 2, 0)]
local forbidden = [tile_x(7, 8, 0), tile_x(8, 8, 0)]

function step(p, tiles)
{
	return p.is_allowed_step(tiles[0], tiles[1])
}

foreach(nr in [0, 4, 6, 15, 200]) {
	local p = null
	show("planner for player_x(" + nr + ")", function() { p = way_planner_x(player_x(nr)); return "made" })
	if(p) {
		p.set_build_types(road)
		show("  road on open land", @() step(p, open_land))
		show("  road into the forbidden squares", @() step(p, forbidden))
	}
}

local p = way_planner_x(player_x(0))
show("no way yet, open land", @() step(p, open_land))
show("set_build_types(null)", @() p.set_build_types(null))
show("after null, open land", @() step(p, open_land))
show("set_build_types(way_desc_x(\"none\"))", @() p.set_build_types(way_desc_x("none")))
show("after none, open land", @() step(p, open_land))

p.set_build_types(road)
show("road on open land", @() step(p, open_land))
show("road west on open land", @() p.is_allowed_step(tile_x(3, 2, 0), tile_x(2, 2, 0)))
show("road within the forbidden squares", @() p.is_allowed_step(tile_x(8, 8, 0), tile_x(9, 8, 0)))
show("road out of them", @() p.is_allowed_step(tile_x(9, 8, 0), tile_x(10, 8, 0)))
show("road into water", @() p.is_allowed_step(tile_x(11, 3, 0), tile_x(12, 3, 0)))
show("road onto the map's last square", @() p.is_allowed_step(tile_x(14, 2, 0), tile_x(15, 2, 0)))
show("road off the map", @() p.is_allowed_step(tile_x(15, 2, 0), tile_x(16, 2, 0)))
show("road from off the map", @() p.is_allowed_step(tile_x(-1, 2, 0), tile_x(0, 2, 0)))
show("road far off the map", @() p.is_allowed_step(tile_x(2, 2, 0), tile_x(4294967298, 2, 0)))
show("road at a height no ground has", @() p.is_allowed_step(tile_x(2, 2, 5), tile_x(3, 2, -3)))
show("road on one ground", @() p.is_allowed_step(tile_x(2, 2, 0), tile_x(2, 2, 0)))
show("road to a square far away", @() p.is_allowed_step(tile_x(2, 2, 0), tile_x(6, 9, 0)))
p.set_build_types(null)
show("after null again, road into the forbidden squares", @() step(p, forbidden))

// A new descriptor replaces the way: the rule names roads only.
p.set_build_types(track)
show("track into the forbidden squares", @() step(p, forbidden))
show("track on open land", @() step(p, open_land))

// Two planners are apart.
local q = way_planner_x(player_x(0))
show("a second planner, no way yet", @() step(q, open_land))

// Every reading method of city_list_x and city_x on the test map's two
// cities, and the list's indexing and iteration.

local list = city_list_x()
show("_get(-3)", @() list[-3])
show("_get(0)", @() list[0])
show("_get(1)", @() list[1])
show("_get(2)", @() list[2])
local visited = ""
foreach(i, c in list) {
	visited += i + ": " + c.get_name() + "; "
}
show("foreach", @() visited)

foreach(c in [list[0], list[1], city_x(7, 7)]) {
	local name = text(c)
	show(name + ".is_valid", @() c.is_valid())
	show(name + ".get_name", @() c.get_name())
	foreach(m in ["get_citizens", "get_growth", "get_buildings", "get_citycars", "get_transported_pax",
	              "get_generated_pax", "get_transported_mail", "get_generated_mail",
	              "get_year_citizens", "get_year_growth", "get_year_buildings", "get_year_citycars",
	              "get_year_transported_pax", "get_year_generated_pax", "get_year_transported_mail",
	              "get_year_generated_mail"]) {
		show(name + "." + m, @() c[m]())
	}
	show(name + ".get_citygrowth_enabled", @() c.get_citygrowth_enabled())
	show(name + ".get_pos", @() c.get_pos())
	show(name + ".get_pos_nw", @() c.get_pos_nw())
	show(name + ".get_pos_se", @() c.get_pos_se())
}
show("off the map is_valid", @() city_x(-1, -1).is_valid())
show("off the map get_name", @() city_x(-1, -1).get_name())

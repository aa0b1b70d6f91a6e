// Every method with one argument too few, one too many and a wrong type:
// each call fails as a script error and the next one runs.

local list = city_list_x()
local c = list[0]
local calls = [
	// name, too few, too many, wrong type
	["city_x.is_valid", null, @() c.is_valid(1), @() city_x.is_valid.call(5)],
	["city_x.get_name", null, @() c.get_name(1), @() city_x.get_name.call(5)],
	["city_x.set_name", @() c.set_name(), @() c.set_name("x", 1), @() city_x.set_name.call(5, "x")],
	["city_x.get_citizens", null, @() c.get_citizens(1), @() city_x.get_citizens.call(5)],
	["city_x.get_year_generated_mail", null, @() c.get_year_generated_mail(1), @() city_x.get_year_generated_mail.call(5)],
	["city_x.get_citygrowth_enabled", null, @() c.get_citygrowth_enabled(1), @() city_x.get_citygrowth_enabled.call(5)],
	["city_x.get_pos", null, @() c.get_pos(1), @() city_x.get_pos.call(5)],
	["city_x.get_pos_nw", null, @() c.get_pos_nw(1), @() city_x.get_pos_nw.call(5)],
	["city_x.get_pos_se", null, @() c.get_pos_se(1), @() city_x.get_pos_se.call(5)],
	["city_x.change_size", @() c.change_size(), @() c.change_size(1, 2), @() c.change_size("x")],
	["city_x.set_citygrowth_enabled", @() c.set_citygrowth_enabled(), @() c.set_citygrowth_enabled(true, 1),
	 @() city_x.set_citygrowth_enabled.call(5, true)],
]
show("city_list_x._get wrong type", @() list[1.5])
show("city_x.set_name not a string", @() c.set_name(5))
foreach(e in calls) {
	foreach(i, kind in ["too few", "too many", "wrong type"]) {
		if(e[i + 1] != null) {
			show(e[0] + " " + kind, e[i + 1])
		}
	}
}
show("still running", @() c.is_valid() && c.get_name())

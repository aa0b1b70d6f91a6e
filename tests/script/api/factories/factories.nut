// Every method of factory_list_x, factory_x and factory_production_x on the
// test map: the mine delivering to the 2 x 2 mill, and the power plant.

local mill = factory_x(6, 6)
local plant = factory_x(12, 12)
local mine = factory_x(2, 2)

show("count", @() factory_list_x().get_count())
show("list", function() { local r = []; foreach(f in factory_list_x()) { r.append(f) } return r })
// _get and _nexti are reached through indexing and foreach only.
show("[0]", @() factory_list_x()[0])
show("[count]", @() factory_list_x()[factory_list_x().get_count()])
show("[-1]", @() factory_list_x()[-1])
show("indexes", function() { local r = []; foreach(i, f in factory_list_x()) { r.append(i) } return r })

foreach(pair in [["mill", mill], ["plant", plant], ["mine", mine]]) {
	local name = pair[0]
	local f = pair[1]
	show(name + " position", @() f.x + ", " + f.y)
	show(name + " is_valid", @() f.is_valid())
	show(name + " name", @() f.get_name())
	show(name + " consumers", @() f.get_consumers())
	show(name + " suppliers", @() f.get_suppliers())
	show(name + " tiles", @() f.get_tile_list())
	show(name + " stops", @() f.get_halt_list())
	show(name + " input", @() slots(f.input))
	show(name + " output", @() slots(f.output))
}

foreach(m in ["get_production", "get_power", "get_boost_electric", "get_boost_pax", "get_boost_mail",
              "get_pax_generated", "get_pax_departed", "get_pax_arrived",
              "get_mail_generated", "get_mail_departed", "get_mail_arrived"]) {
	show("mill " + m, @() mill[m]())
}
show("plant get_production", @() plant.get_production())

local all = slots(mill.input)
all.extend(slots(mill.output))
foreach(s in all) {
	foreach(m in ["get_storage", "get_received", "get_consumed", "get_in_transit", "get_delivered", "get_produced",
	              "get_base_production", "get_base_consumption", "get_consumption_factor", "get_production_factor"]) {
		show(s.good + " " + m, @() s[m]())
	}
}

// A slot beyond the outputs and one with a negative index.
show("slot 5", @() factory_production_x(6, 6, "Coal", 5).get_storage())
show("slot -2", @() factory_production_x(6, 6, "Coal", -2).get_storage())
show("slot 5 factor", @() factory_production_x(6, 6, "Coal", 5).get_production_factor())
show("slot 5 consumption", @() factory_production_x(6, 6, "Coal", 5).get_consumption_factor())
// An output asked for its consumption factor.
show("Steel consumption", @() mill.output.Steel.get_consumption_factor())
show("no factory", @() factory_x(1, 1))
show("off the map", @() factory_x(-5, 300))
show("set_name null", @() mill.set_name(null))

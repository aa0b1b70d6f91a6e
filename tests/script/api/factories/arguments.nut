// Every method with one argument too few, one too many and a wrong type:
// each call fails as a script error and the next one runs.

local f = factory_x(6, 6)
local s = f.output.Steel
local list = factory_list_x()
local calls = [
	// name, too few, too many, wrong type
	// _nexti and _get are reached through foreach and indexing only, always
	// with one argument.
	["factory_list_x._get", null, null, @() list["a"]],
	["factory_list_x.get_count", null, @() list.get_count(1), @() factory_list_x.get_count.call(5)],
	["factory_x.constructor", @() factory_x(6), @() factory_x(6, 6, 6), @() factory_x("6", 6)],
	["factory_x.is_valid", null, @() f.is_valid(1), @() factory_x.is_valid.call(5)],
	["factory_x.get_consumers", null, @() f.get_consumers(1), @() factory_x.get_consumers.call(5)],
	["factory_x.get_suppliers", null, @() f.get_suppliers(1), @() factory_x.get_suppliers.call(5)],
	["factory_x.get_name", null, @() f.get_name(1), @() factory_x.get_name.call(5)],
	["factory_x.set_name", @() f.set_name(), @() f.set_name("x", 1), @() f.set_name(5)],
	["factory_x.get_production", null, @() f.get_production(1), @() factory_x.get_production.call(5)],
	["factory_x.get_mail_arrived", null, @() f.get_mail_arrived(1), @() factory_x.get_mail_arrived.call(5)],
	["factory_x.get_tile_list", null, @() f.get_tile_list(1), @() factory_x.get_tile_list.call(5)],
	["factory_x.get_halt_list", null, @() f.get_halt_list(1), @() factory_x.get_halt_list.call(5)],
	["factory_production_x.get_storage", null, @() s.get_storage(1), @() factory_production_x.get_storage.call(5)],
	["factory_production_x.get_produced", null, @() s.get_produced(1), @() factory_production_x.get_produced.call(5)],
	["factory_production_x.get_base_production", null, @() s.get_base_production(1),
	 @() factory_production_x.get_base_production.call(5)],
	["factory_production_x.get_base_consumption", null, @() s.get_base_consumption(1),
	 @() factory_production_x.get_base_consumption.call(5)],
	["factory_production_x.get_consumption_factor", null, @() s.get_consumption_factor(1),
	 @() factory_production_x.get_consumption_factor.call(5)],
	["factory_production_x.get_production_factor", null, @() s.get_production_factor(1),
	 @() factory_production_x.get_production_factor.call(5)],
]
foreach(c in calls) {
	foreach(i, kind in ["too few", "too many", "wrong type"]) {
		if(c[i + 1] != null) {
			show(c[0] + " " + kind, c[i + 1])
		}
	}
}
// A table or a different instance as the receiver.
show("get_name on a table", @() factory_x.get_name.call({x = 6, y = 6}))
show("get_storage on a coord", @() factory_production_x.get_storage.call(coord(6, 6)))
show("still running", @() f.is_valid() && f.get_name() != null)

// Every method with one argument too few, one too many and a wrong type:
// each call fails as a script error and the next one runs. A goods
// argument that is no good_desc_x gives 0 or false without an error.

local a = halt_x(halt_a)
local b = halt_x(halt_b)
local pax = good_desc_x.passenger
local list = halt_list_x()
local calls = [
	// name, too few, too many, wrong type
	["halt_x.is_valid", null, @() a.is_valid(1), @() halt_x.is_valid.call(5)],
	["halt_x.get_name", null, @() a.get_name(1), @() halt_x.get_name.call(5)],
	["halt_x.set_name", @() a.set_name(), @() a.set_name("x", 1), @() a.set_name(5)],
	["halt_x.get_owner", null, @() a.get_owner(1), @() halt_x.get_owner.call(5)],
	// _cmp is reached only through comparisons, always with one argument.
	["halt_x._cmp", null, null, @() a <=> 5],
	["halt_x.is_connected", @() a.is_connected(b), @() a.is_connected(b, pax, 1), @() a.is_connected(b, 5)],
	["halt_x.accepts_good", @() a.accepts_good(), @() a.accepts_good(pax, 1), @() a.accepts_good(5)],
	["halt_x.get_arrived", null, @() a.get_arrived(1), @() halt_x.get_arrived.call(5)],
	["halt_x.get_walked", null, @() a.get_walked(1), @() halt_x.get_walked.call(5)],
	["halt_x.get_convoy_list", null, @() a.get_convoy_list(1), @() halt_x.get_convoy_list.call(5)],
	["halt_x.get_line_list", null, @() a.get_line_list(1), @() halt_x.get_line_list.call(5)],
	["halt_x.get_tile_list", null, @() a.get_tile_list(1), @() halt_x.get_tile_list.call(5)],
	["halt_x.get_factory_list", null, @() a.get_factory_list(1), @() halt_x.get_factory_list.call(5)],
	["halt_x.get_freight_to_dest", @() a.get_freight_to_dest(pax), @() a.get_freight_to_dest(pax, coord(1, 1), 1),
	 @() a.get_freight_to_dest(5, coord(1, 1))],
	["halt_x.get_freight_to_halt", @() a.get_freight_to_halt(pax), @() a.get_freight_to_halt(pax, b, 1),
	 @() a.get_freight_to_halt(5, b)],
	["halt_x.get_capacity", @() a.get_capacity(), @() a.get_capacity(pax, 1), @() a.get_capacity(5)],
]
show("halt_list_x._get wrong type", @() list[1.5])
foreach(c in calls) {
	foreach(i, kind in ["too few", "too many", "wrong type"]) {
		if(c[i + 1] != null) {
			show(c[0] + " " + kind, c[i + 1])
		}
	}
}
// Goods that are no good_desc_x: 0 or false, no error.
foreach(name, f in {accepts_good = @() a.accepts_good(b), is_connected = @() a.is_connected(b, b),
                    get_capacity = @() a.get_capacity(b), get_freight_to_dest = @() a.get_freight_to_dest(b, coord(6, 3)),
                    get_freight_to_halt = @() a.get_freight_to_halt(b, b)}) {
	show("halt_x." + name + " with a stop for goods", f)
}
show("still running", @() a.is_valid() && a.get_name() != null)

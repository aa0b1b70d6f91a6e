// Every method of halt_list_x and halt_x on the test map: stops A and B of
// company 0 served by line A (one bus), a removed stop, and coal waiting at A.

local a = halt_x(halt_a)
local b = halt_x(halt_b)
local gone = halt_x(halt_gone)
local coal = good_desc_x("Coal")
local pax = good_desc_x.passenger

local list = halt_list_x()
foreach(i, h in list) {
	show("stop " + i, @() h)
}
show("list[-1]", @() list[-1])
show("list[0]", @() list[0])
show("list[2]", @() list[2])
show("list[100]", @() list[100])

foreach(name, h in {a = a, b = b, gone = gone}) {
	show(name + " is_valid", @() h.is_valid())
}
show("a get_name", @() a.get_name())
show("gone get_name", @() gone.get_name())
show("a get_owner", @() a.get_owner())
show("a <=> b", @() a <=> b)
show("b <=> a", @() b <=> a)
show("a < b", @() a < b)
show("gone <=> a", @() gone <=> a)
show("too large <=> a", @() halt_x(65535) <=> a)
local sorted = [b, a, b]
sorted.sort()
show("sorted", @() sorted)

show("a connected to b (passengers)", @() a.is_connected(b, pax))
show("a connected to b (coal)", @() a.is_connected(b, coal))
show("a connected to gone", @() a.is_connected(gone, pax))
show("gone connected to a", @() gone.is_connected(a, pax))
show("a accepts passengers", @() a.accepts_good(pax))
show("a accepts mail", @() a.accepts_good(good_desc_x.mail))
show("a accepts coal", @() a.accepts_good(coal))

foreach(m in ["get_arrived", "get_departed", "get_waiting", "get_happy", "get_unhappy", "get_noroute", "get_convoys",
              "get_walked"]) {
	show("a " + m, @() a[m]())
}
show("gone get_arrived", @() gone.get_arrived())

show("a get_convoy_list", @() a.get_convoy_list())
show("a convoys", function() { local n = 0; foreach(c in a.get_convoy_list()) { n++ } return n })
show("a get_line_list", @() a.get_line_list())
show("a lines", function() { local r = []; foreach(l in a.get_line_list()) { r.append(l) } return r })
show("gone get_convoy_list", @() gone.get_convoy_list())
show("gone get_line_list", @() gone.get_line_list())

show("a get_tile_list", @() a.get_tile_list())
show("a get_factory_list", @() a.get_factory_list())

show("a passengers to (6, 3)", @() a.get_freight_to_dest(pax, coord(6, 3)))
show("a passengers to (7, 7)", @() a.get_freight_to_dest(pax, coord(7, 7)))
show("a coal to (6, 3)", @() a.get_freight_to_dest(coal, coord(6, 3)))
show("a passengers via b", @() a.get_freight_to_halt(pax, b))
show("a passengers via a", @() a.get_freight_to_halt(pax, a))

show("a capacity passengers", @() a.get_capacity(pax))
show("a capacity mail", @() a.get_capacity(good_desc_x.mail))
show("a capacity coal", @() a.get_capacity(coal))

show("gone set_name", @() gone.set_name("Nowhere"))
show("a set_name null", @() a.set_name(null))
show("a set_name", @() a.set_name("Central"))
show("a get_name after", @() a.get_name())

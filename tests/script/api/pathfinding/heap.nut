// simple_heap_x: the order of pops, the tie rule, 32-bit weights, the
// empty heap and heaps of many nodes.

local h = simple_heap_x()
show("new heap len", @() h.len())
show("new heap is_empty", @() h.is_empty())
foreach(n in [[5, 1], [3, 2], [5, 3], [1, 4]]) {
	h.insert(n[0], n[1])
}
show("len after four inserts", @() h.len())
show("is_empty after four inserts", @() h.is_empty())
for(local i = 0; i < 4; i++) {
	show("pop " + i, @() h.pop())
}
show("len after four pops", @() h.len())
show("is_empty after four pops", @() h.is_empty())
show("pop on the empty heap", @() h.pop())

// Of equal weights the later node comes out first, here and below the root.
h.insert(7, 10)
h.insert(7, 20)
show("equal weights, first pop", @() h.pop())
show("equal weights, second pop", @() h.pop())
foreach(n in [[2, 1], [4, 2], [4, 3], [4, 4], [4, 5]]) {
	h.insert(n[0], n[1])
}
local order = ""
while(!h.is_empty()) {
	local n = h.pop()
	order += " " + n.weight + "/" + n.value
}
show("equal weights under a lighter root", @() order)

// Weights and values are the low 32 bits, signed.
h.insert(4294967297, 7)
h.insert(-3, 4294967295)
h.insert(2147483648, 0)
show("weight beyond 32 bits, first pop", @() h.pop())
show("weight beyond 32 bits, second pop", @() h.pop())
show("weight beyond 32 bits, third pop", @() h.pop())

show("insert returns", @() h.insert(1, 1))
h.insert(2, 2)
h.clear()
show("len after clear", @() h.len())
show("pop after clear", @() h.pop())

// 4096 nodes in a scrambled order pop by non-decreasing weight.
local n = 4096
for(local i = 0; i < n; i++) {
	h.insert((i * 2654435761) % 1000, i)
}
show("len of 4096", @() h.len())
local last = -1, sorted = true, count = 0
while(!h.is_empty()) {
	local node = h.pop()
	sorted = sorted && node.weight >= last
	last = node.weight
	count++
}
show("4096 pop in order", @() sorted + " " + count)

// Two heaps are apart.
local a = simple_heap_x(), b = simple_heap_x()
a.insert(1, 100)
show("the other heap", @() b.len())
show("the first heap", @() a.pop())

// A class of the script's own may build on the heap.
class open_list_x extends simple_heap_x {
	function push_node(w, v) { insert(w, v) }
}
local o = open_list_x()
o.push_node(9, 1)
o.push_node(8, 2)
show("derived class pop", @() o.pop())

// A heap's methods on something else, and the constructor on another
// class's instance, are refused.
show("pop on a tile", @() simple_heap_x.pop.call(tile_x(1, 1, 0)))
show("len on a tile", @() simple_heap_x.len.call(tile_x(1, 1, 0)))
show("insert on a planner", @() simple_heap_x.insert.call(way_planner_x(player_x(0)), 1, 1))
show("constructor on a tile", @() simple_heap_x.constructor.call(tile_x(1, 1, 0)))
show("pop on the class", @() simple_heap_x.pop())
class unbuilt_heap_x extends simple_heap_x {
	constructor() {}
}
show("pop on a heap never built", @() unbuilt_heap_x().pop())
show("len on a heap never built", @() unbuilt_heap_x().len())

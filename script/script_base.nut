// Classes every script instance starts with. The native API adds its
// functions to them by name and builds its results from them, so their
// names, slots and constructor arguments are part of the script interface.

// Base of the classes whose data the native API reads on demand.
class extend_get {
}

// A tile position in script coordinates.
class coord {
	x = -1
	y = -1

	constructor(x_, y_)
	{
		x = x_
		y = y_
	}
}

// A position with a height level.
class coord3d extends coord {
	z = -1

	constructor(x_, y_, z_)
	{
		base.constructor(x_, y_)
		z = z_
	}
}

// An object on the map (a tree, a building tile, a way, a sign, ...), found
// again by its position and kind. The program gives it its constructor
// map_object_x(x, y, z, type) and its methods, and derives the classes of
// the kinds from it.
class map_object_x extends coord3d {
}

// A company, by its number.
class player_x {
	nr = 0

	constructor(nr_)
	{
		nr = nr_
	}
}

// Objects found again by their position.
class city_x {
	x = -1
	y = -1

	constructor(x_, y_)
	{
		x = x_
		y = y_
	}
}

// The program's constructor replaces this one and fills input and output:
// tables from each slot's goods name to its factory_production_x.
class factory_x {
	x = -1
	y = -1
	input = null
	output = null

	constructor(x_, y_)
	{
		x = x_
		y = y_
	}
}

class square_x {
	x = -1
	y = -1

	constructor(x_, y_)
	{
		x = x_
		y = y_
	}
}

class tile_x {
	x = -1
	y = -1
	z = -1

	constructor(x_, y_, z_)
	{
		x = x_
		y = y_
		z = z_
	}
}

// The objects on one ground, iterated with foreach.
class tile_object_list_x {
	x = -1
	y = -1
	z = -1

	constructor(x_, y_, z_)
	{
		x = x_
		y = y_
		z = z_
	}
}

// One input or output of a factory: inputs first, then outputs. The
// program reads x, y and index, and sets max_storage and scaling.
class factory_production_x {
	x = -1
	y = -1
	good = ""
	index = -1
	max_storage = 0
	scaling = 0

	constructor(x_, y_, good_, index_)
	{
		x = x_
		y = y_
		good = good_
		index = index_
	}
}

// All factories of the world, newest first.
class factory_list_x {
}

// Objects found again by their handle id.
class convoy_x {
	id = 0

	constructor(id_)
	{
		id = id_
	}
}

class halt_x {
	id = 0

	constructor(id_)
	{
		id = id_
	}
}

class line_x {
	id = 0

	constructor(id_)
	{
		id = id_
	}
}

// One stop of a schedule: its position, the minimum load in percent and
// the waiting-time shift. schedule_x, the schedule itself, is made by the
// program.
class schedule_entry_x extends coord3d {
	load = 0
	wait = 0

	constructor(pos, load_, wait_)
	{
		base.constructor(pos.x, pos.y, pos.z)
		load = load_
		wait = wait_
	}
}

// Holders of native functions.
class dir {
}

class slope {
}

class settings {
}

class rules {
}

class debug {
}

// The world as a whole.
class world extends extend_get {
}

// Lists iterated by index.
// The convoys of a stop (halt_id), else of a line (line_id), else of the
// world (use_world); each null unless set.
class convoy_list_x {
	halt_id = null
	line_id = null
	use_world = null
}

// The lines serving a stop (halt_id) or of a company (player_id).
class line_list_x {
	halt_id = null
	player_id = null
}

// The world's cities in list order.
class city_list_x {
}

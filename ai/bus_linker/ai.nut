// A company that links two nearby towns by a bus line of its own: a road
// between them, a stop in each, a depot, a line and its buses. Every build
// action and every long search hands the rest of the step back by sleep().

// The company this script plays; set by start and resume_game.
me <- null

// Everything the company must remember across a save: plain values only
// (numbers, strings, arrays, tables), written back as script code by save.
state <- {
	phase = "choose"     // choose, road, stops, depot, line, bus, run, idle
	towns = []           // the two town centres linked, [x, y] each
	tried = []           // town pairs given up, "x,y-x,y"
	stops = []           // the line's stops, [x, y, z] each
	depot = null         // [x, y, z]
	line = 0             // the line's id, 0 before it exists
	buses = 0            // buses bought
	wait = 0             // steps to do nothing (after a failure)
	failures = 0         // failures in the current phase
	month_check = false  // a month has ended: look whether the line needs a bus
	road_at = null       // the road built so far ends here, [x, y]
	road_end = null      // and goes on to here
}

// The length of one leg of a road the way builder cannot find at once.
const LEG = 14

// The state a loaded game hands back (evaluated from the saved data).
saved_state <- null

// --- small helpers -------------------------------------------------------------

function log(text)
{
	print("bus_linker: " + text)
}

// The instruction count when the script last went on after a step began
// or after it slept.
awake_since <- 0

// Hands the rest of the step back to the game; the script goes on at the
// next one.
function rest()
{
	sleep()
	awake_since = get_ops_total()
}

// Rests when this step has run most of the 10000 instructions a step
// gives (a script that idled may have saved up more: it is not spent).
function breathe()
{
	if(get_ops_total() - awake_since > 7000) {
		rest()
	}
}

function absval(v)
{
	return v < 0 ? -v : v
}

function distance(a, b)
{
	return absval(a[0] - b[0]) + absval(a[1] - b[1])
}

// A command's answer: null or true when it ran, its text when refused.
function refused(r)
{
	return typeof(r) == "string"
}

function pos3(t)
{
	return [t.x, t.y, t.z]
}

function tile_at(p)
{
	return tile_x(p[0], p[1], p[2])
}

function key_of(a, b)
{
	return a[0] + "," + a[1] + "-" + b[0] + "," + b[1]
}

function same_place(a, b)
{
	return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]
}

function has_place(list, p)
{
	foreach(e in list) {
		if(same_place(e, p)) {
			return true
		}
	}
	return false
}

// Whether the list holds the number or string (arrays compare as objects:
// see has_place).
function contains(list, v)
{
	foreach(e in list) {
		if(e == v) {
			return true
		}
	}
	return false
}

// Script source that rebuilds the value: numbers, strings, booleans, null,
// arrays and tables with name keys (written in sorted order).
function to_code(v)
{
	local t = typeof(v)
	if(t == "null") {
		return "null"
	}
	if(t == "integer" || t == "bool" || t == "float") {
		return v.tostring()
	}
	if(t == "string") {
		local s = "\""
		foreach(c in v) {
			if(c == '"' || c == '\\') {
				s += "\\"
			}
			if(c >= ' ') {
				s += c.tochar()
			}
		}
		return s + "\""
	}
	if(t == "array") {
		local s = "["
		foreach(i, e in v) {
			s += (i > 0 ? ", " : "") + to_code(e)
		}
		return s + "]"
	}
	if(t == "table") {
		// keys in sorted order: the same state always gives the same text
		local keys = []
		foreach(k, e in v) {
			keys.append(k)
		}
		keys.sort()
		local s = "{"
		foreach(i, k in keys) {
			s += (i > 0 ? ", " : "") + k + " = " + to_code(v[k])
		}
		return s + "}"
	}
	return "null"
}

// Goes on with the phase after a failure, or gives up the town pair after
// a few, and waits a while either way.
function failed(what, err)
{
	log(state.phase + ": " + what + ": " + err)
	state.failures++
	state.wait = 20 * state.failures
	if(state.failures >= 4) {
		give_up_pair()
	}
}

function give_up_pair()
{
	if(state.towns.len() == 2) {
		state.tried.append(key_of(state.towns[0], state.towns[1]))
	}
	state.towns = []
	state.stops = []
	state.road_at = null
	state.road_end = null
	state.failures = 0
	// A line built stays and serves the next pair; a depot only when it is
	// near that pair's first stop (the depot phase looks for one of ours).
	state.depot = null
	state.phase = "choose"
}

function next_phase(p)
{
	state.phase = p
	state.failures = 0
	log("phase " + p)
}

// --- what to build with ------------------------------------------------------------

function road_desc()
{
	local best = null
	foreach(w in way_desc_x.get_available_ways(wt_road, st_flat)) {
		// the cheapest road that is not too slow for a bus
		if(w.get_topspeed() < 40) {
			continue
		}
		if(best == null || w.get_cost() < best.get_cost()) {
			best = w
		}
	}
	return best
}

function stop_desc()
{
	foreach(b in building_desc_x.get_available_stations(building_desc_x.station, wt_road, good_desc_x.passenger)) {
		local size = b.get_size(0)
		if(size.x == 1 && size.y == 1 && b.enables_pax()) {
			return b
		}
	}
	return null
}

function depot_desc()
{
	local list = building_desc_x.get_available_stations(building_desc_x.depot, wt_road, good_desc_x.passenger)
	return list.len() > 0 ? list[0] : null
}

// The bus with the most seats times speed that drives alone.
function bus_desc()
{
	local best = null
	local best_score = 0
	foreach(v in vehicle_desc_x.get_available_vehicles(wt_road)) {
		if(!v.can_be_first() || !v.can_be_last() || v.get_power() <= 0 || v.get_capacity() <= 0) {
			continue
		}
		if(!v.get_freight().is_interchangeable(good_desc_x.passenger)) {
			continue
		}
		local score = v.get_capacity() * v.get_topspeed()
		if(score > best_score) {
			best = v
			best_score = score
		}
	}
	return best
}

// --- looking at the map ------------------------------------------------------------

// The tiles at distance r around `c` ([x, y]) on a square ring, as [x, y].
function ring(c, r)
{
	local out = []
	if(r == 0) {
		out.append([c[0], c[1]])
		return out
	}
	for(local d = -r; d < r; d++) {
		out.append([c[0] + d, c[1] - r])
		out.append([c[0] + r, c[1] + d])
		out.append([c[0] - d, c[1] + r])
		out.append([c[0] - r, c[1] - d])
	}
	return out
}

function on_map(p)
{
	local size = world.get_size()
	return p[0] >= 1 && p[1] >= 1 && p[0] < size.x - 1 && p[1] < size.y - 1
}

function ground(p)
{
	return square_x(p[0], p[1]).get_ground_tile()
}

function is_plain_road(t)
{
	return t.has_way(wt_road) && !t.has_two_ways() && !t.is_bridge() && !t.is_tunnel() && t.get_halt() == null
}

// A road tile near the town centre, for the road between the towns.
function road_near(c)
{
	for(local r = 0; r <= 8; r++) {
		foreach(p in ring(c, r)) {
			breathe()
			if(on_map(p) && is_plain_road(ground(p))) {
				return p
			}
		}
	}
	return null
}

// Houses on the tiles around t.
function houses_around(t)
{
	local n = 0
	for(local dx = -2; dx <= 2; dx++) {
		for(local dy = -2; dy <= 2; dy++) {
			local p = [t.x + dx, t.y + dy]
			if(on_map(p) && ground(p).find_object(mo_building) != null) {
				n++
			}
		}
	}
	return n
}

// The directions in a set of them.
function dir_count(d)
{
	local n = 0
	for(local b = 1; b <= 8; b *= 2) {
		n += (d & b) != 0 ? 1 : 0
	}
	return n
}

// Where a stop may go, by how choosy the search still is (0 to 3): straight
// road among three houses, then among one, then a bend or an end of road
// among one, then any such road.
function is_stop_place(t, level)
{
	if(!is_plain_road(t)) {
		return false
	}
	local dirs = t.get_way_dirs(wt_road)
	if(level < 2 ? dirs != 5 && dirs != 10 : dir_count(dirs) > 2) {
		return false
	}
	local need = [3, 1, 1, 0][level]
	return need == 0 || houses_around(t) >= need
}

// The two town centres nearest each other that are not given up.
function choose_towns()
{
	local centres = []
	foreach(c in city_list_x()) {
		local p = c.get_pos()
		centres.append([p.x, p.y])
		breathe()
	}
	local best = null
	local best_d = 0
	for(local i = 0; i < centres.len(); i++) {
		for(local j = i + 1; j < centres.len(); j++) {
			breathe()
			local d = distance(centres[i], centres[j])
			if(d < 12 || d > 80) {
				continue
			}
			if(contains(state.tried, key_of(centres[i], centres[j]))) {
				continue
			}
			if(best == null || d < best_d) {
				best = [centres[i], centres[j]]
				best_d = d
			}
		}
	}
	return best
}

// --- the phases --------------------------------------------------------------------

function do_choose()
{
	local pair = choose_towns()
	if(pair == null) {
		log("no town pair left")
		state.tried = []
		state.wait = 2000
		state.phase = "idle"
		return
	}
	state.towns = pair
	state.stops = []
	log("linking " + key_of(pair[0], pair[1]))
	next_phase("road")
}

// The road between the towns: at once when the way builder finds the whole
// route, else leg by leg towards the other town, one leg a step.
function do_road()
{
	local way = road_desc()
	if(way == null) {
		failed("road", "no road to build")
		return
	}
	if(state.road_at == null) {
		local a = road_near(state.towns[0])
		local b = road_near(state.towns[1])
		if(a == null || b == null) {
			log("a town without a road")
			give_up_pair()
			return
		}
		state.road_at = a
		state.road_end = b
		local err = command_x.build_way(me, ground(a), ground(b), way, false)
		rest()
		if(!refused(err)) {
			road_done()
		}
		return
	}
	local at = state.road_at
	local end = state.road_end
	if(distance(at, end) <= LEG) {
		local err = command_x.build_way(me, ground(at), ground(end), way, false)
		rest()
		if(refused(err)) {
			failed("road " + key_of(at, end), err)
			return
		}
		road_done()
		return
	}
	// a point about a leg on, moved sideways when the way there fails; the
	// legs get shorter after failures
	local leg = state.failures == 0 ? LEG : state.failures == 1 ? LEG / 2 : 4
	local dx = end[0] - at[0]
	local dy = end[1] - at[1]
	local n = absval(dx) + absval(dy)
	local cx = at[0] + dx * leg / n
	local cy = at[1] + dy * leg / n
	local side = absval(dx) > absval(dy) ? [0, 1] : [1, 0]
	foreach(o in [0, 2, -2, 4, -4]) {
		local q = [cx + side[0] * o, cy + side[1] * o]
		if(!on_map(q)) {
			continue
		}
		local t = ground(q)
		if(t.is_water() || (!t.has_way(wt_road) && t.find_object(mo_building) != null)) {
			continue
		}
		local err = command_x.build_way(me, ground(at), t, way, false)
		rest()
		if(!refused(err)) {
			state.road_at = q
			state.failures = 0
			return
		}
	}
	failed("road leg from " + at[0] + "," + at[1], "no way on")
}

function road_done()
{
	state.road_at = null
	state.road_end = null
	next_phase("stops")
}

// Builds the stop of the next town that has none yet.
function do_stops()
{
	local desc = stop_desc()
	if(desc == null) {
		failed("stop", "no bus stop to build")
		return
	}
	local i = state.stops.len()
	if(i >= 2) {
		next_phase(state.depot == null ? "depot" : "line")
		return
	}
	local c = state.towns[i]
	// a stop of ours built before the game was saved
	for(local r = 0; r <= 12; r++) {
		foreach(p in ring(c, r)) {
			breathe()
			if(!on_map(p)) {
				continue
			}
			local t = ground(p)
			local h = t.get_halt()
			if(h != null && h.get_owner().nr == me.nr && !has_place(state.stops, pos3(t))
				&& (i == 0 || distance(state.stops[0], p) >= 8)) {
				state.stops.append(pos3(t))
				log("stop at " + p[0] + "," + p[1] + " found")
				return
			}
		}
	}
	local tries = 0
	// less will do after a failure
	local level = state.failures < 3 ? state.failures : 3
	for(local r = 0; r <= 12 && tries < 6; r++) {
		foreach(p in ring(c, r)) {
			breathe()
			if(!on_map(p)) {
				continue
			}
			local t = ground(p)
			if(!is_stop_place(t, level)) {
				continue
			}
			// the stops far enough apart for a fare worth the ride
			if(i == 1 && distance(state.stops[0], p) < 8) {
				continue
			}
			tries++
			local err = command_x.build_station(me, t, desc)
			rest()
			local h = tile_x(t.x, t.y, t.z).get_halt()
			if(!refused(err) && h != null && h.get_owner().nr == me.nr) {
				state.stops.append(pos3(t))
				log("stop at " + p[0] + "," + p[1])
				state.failures = 0
				return
			}
			log("stop at " + p[0] + "," + p[1] + " refused: " + err)
			if(tries >= 6) {
				break
			}
		}
	}
	failed("stop", "no place for a stop")
}

function do_depot()
{
	local way = road_desc()
	local desc = depot_desc()
	if(way == null || desc == null) {
		failed("depot", "nothing to build it with")
		return
	}
	local s = state.stops[0]
	// a depot of ours built before the game was saved
	for(local r = 1; r <= 9; r++) {
		foreach(p in ring([s[0], s[1]], r)) {
			breathe()
			if(!on_map(p)) {
				continue
			}
			local d = ground(p).find_object(mo_depot_road)
			if(d != null && d.get_owner().nr == me.nr) {
				state.depot = pos3(ground(p))
				log("depot at " + p[0] + "," + p[1] + " found")
				next_phase("line")
				return
			}
		}
	}
	local dirs = [[1, 0], [-1, 0], [0, 1], [0, -1]]
	local tries = 0
	for(local r = 1; r <= 8 && tries < 6; r++) {
		foreach(p in ring([s[0], s[1]], r)) {
			breathe()
			if(!on_map(p)) {
				continue
			}
			local t = ground(p)
			if(!is_plain_road(t)) {
				continue
			}
			foreach(d in dirs) {
				local q = [p[0] + d[0], p[1] + d[1]]
				if(!on_map(q)) {
					continue
				}
				local n = ground(q)
				if(n.z != t.z || !n.is_empty() || n.get_slope() != 0 || n.find_object(mo_building) != null) {
					continue
				}
				tries++
				local err = command_x.build_way(me, t, n, way, true)
				rest()
				if(refused(err)) {
					log("depot road at " + q[0] + "," + q[1] + " refused: " + err)
					continue
				}
				err = command_x.build_depot(me, n, desc)
				rest()
				if(!refused(err) && tile_x(n.x, n.y, n.z).find_object(mo_depot_road) != null) {
					state.depot = pos3(n)
					log("depot at " + q[0] + "," + q[1])
					next_phase("line")
					return
				}
				log("depot at " + q[0] + "," + q[1] + " refused: " + err)
				if(tries >= 6) {
					break
				}
			}
			if(tries >= 6) {
				break
			}
		}
	}
	failed("depot", "no place for a depot")
}

// The company's line with the id, or null.
function my_line(id)
{
	foreach(l in me.get_line_list()) {
		if(l.id == id) {
			return l
		}
	}
	return null
}

function do_line()
{
	local line = state.line != 0 ? my_line(state.line) : null
	if(line == null) {
		// the company runs one line: one it has is that line
		foreach(l in me.get_line_list()) {
			line = l
			break
		}
	}
	if(line == null) {
		local err = me.create_line(wt_road)
		rest()
		if(refused(err)) {
			failed("line", err)
			return
		}
		foreach(l in me.get_line_list()) {
			line = l
		}
		if(line == null) {
			failed("line", "the new line is not in the list")
			return
		}
	}
	state.line = line.id
	local entries = []
	foreach(s in state.stops) {
		entries.append(schedule_entry_x(coord3d(s[0], s[1], s[2]), 0, 0))
	}
	local err = line.change_schedule(me, schedule_x(wt_road, entries))
	rest()
	if(refused(err)) {
		failed("schedule", err)
		return
	}
	log("line " + line.id)
	next_phase("bus")
}

function do_bus()
{
	local line = my_line(state.line)
	if(line == null || state.depot == null) {
		next_phase(state.depot == null ? "depot" : "line")
		return
	}
	local desc = bus_desc()
	if(desc == null) {
		failed("bus", "no bus to buy")
		return
	}
	// a bus started before the game was saved
	local running = 0
	foreach(c in line.get_convoy_list()) {
		running += c.is_in_depot() ? 0 : 1
	}
	if(running > state.buses) {
		state.buses = running
		next_phase("run")
		return
	}
	local depot = depot_x(state.depot[0], state.depot[1], state.depot[2])
	local before = []
	local bus = null
	foreach(c in depot.get_convoy_list()) {
		before.append(c.id)
		// one bought before the game was saved and not yet started
		bus = c
	}
	local err = null
	if(bus == null) {
		err = depot.append_vehicle(me, convoy_x(0), desc)
		rest()
		if(refused(err)) {
			failed("bus", err)
			return
		}
		foreach(c in depot.get_convoy_list()) {
			if(!contains(before, c.id)) {
				bus = c
			}
		}
	}
	if(bus == null) {
		failed("bus", "no new bus in the depot")
		return
	}
	err = bus.set_line(me, line)
	rest()
	if(!refused(err)) {
		err = depot.start_convoy(me, bus)
		rest()
	}
	if(refused(err)) {
		failed("bus", err)
		return
	}
	state.buses++
	log("bus " + bus.id + " started")
	next_phase("run")
}

// Once a month: a line whose buses leave passengers behind gets one more.
function do_run()
{
	if(!state.month_check) {
		return
	}
	state.month_check = false
	local line = my_line(state.line)
	if(line == null) {
		log("the line is gone")
		state.line = 0
		next_phase("line")
		return
	}
	local convoys = line.get_convoy_count()[0]
	if(convoys == 0) {
		next_phase("bus")
		return
	}
	local waiting = 0
	foreach(s in state.stops) {
		local h = tile_at(s).get_halt()
		if(h != null) {
			waiting += h.get_waiting()[0]
		}
	}
	local bus = bus_desc()
	if(convoys < 4 && bus != null && waiting > 2 * bus.get_capacity() && line.get_profit()[1] > 0) {
		next_phase("bus")
	}
}

// --- the game's calls ---------------------------------------------------------------

function start(pl)
{
	me = player_x(pl)
	log("start for company " + pl)
}

function step()
{
	if(me == null) {
		return
	}
	awake_since = get_ops_total()
	if(state.wait > 0) {
		state.wait--
		return
	}
	local p = state.phase
	try {
		if(p == "choose") {
			do_choose()
		}
		else if(p == "road") {
			do_road()
		}
		else if(p == "stops") {
			do_stops()
		}
		else if(p == "depot") {
			do_depot()
		}
		else if(p == "line") {
			do_line()
		}
		else if(p == "bus") {
			do_bus()
		}
		else if(p == "run") {
			do_run()
		}
		else if(p == "idle") {
			next_phase("choose")
		}
	}
	catch(e) {
		failed("error", e)
	}
}

function new_month()
{
	state.month_check = true
}

function save()
{
	return "saved_state <- " + to_code(state)
}

function resume_game(pl)
{
	me = player_x(pl)
	if(saved_state != null) {
		state = saved_state
		saved_state = null
	}
	log("resume_game " + to_code(state))
}

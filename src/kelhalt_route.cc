// Stops as the nodes of the goods network: the connections each stop has per
// goods category from the lines and convoys calling at it, transfer flags,
// connected components, the route searches over that graph and the
// background work that rebuilds it and reroutes the waiting packets.

#include "kelhalt.h"

#include <cstring>

#include "bauer/goods_manager.h"
#include "dataobj/schedule.h"
#include "kelconvoi.h"
#include "kelfab.h"
#include "kelintr.h"
#include "kelline.h"
#include "kelplan.h"
#include "kelworld.h"
#include "tpl/binary_heap_tpl.h"
#include "utils/kelassert.h"

// Zero means idle. A changed schedule counter sets RESCHEDULING, the end of that pass sets
// REROUTING, and the end of the second pass returns to zero.
uint8 haltestelle_t::status_step = 0;
uint8 haltestelle_t::reconnect_counter = 0;
// Index into the list of stops. It survives between calls of step_all(), so a pass cut short by
// its budget goes on with the stop it had reached.
uint32 haltestelle_t::step_position = 0;
// A record in halt_data counts as part of the running search when its marker equals
// current_marker. Raising current_marker thus forgets all 65536 records without touching them.
uint8 haltestelle_t::markers[65536];
uint8 haltestelle_t::current_marker = 0;
haltestelle_t::halt_data_t haltestelle_t::halt_data[65536];
// Unbound means there is no search to continue. Whatever changes the graph or overwrites the
// shared records and open list has to unbind it.
halthandle_t haltestelle_t::last_search_origin;
uint8 haltestelle_t::last_search_ware_catg_idx = 255;
// Nodes opened by the resumable search so far, held against the hop limit. It keeps counting
// through continued calls, so the limit covers the whole search and not a single packet.
uint16 haltestelle_t::allocation_pointer = 0;


namespace {

// A packet (and its return packet) without a route: both stops unbound.
haltestelle_t::route_result_t no_route(ware_t &ware, ware_t *return_ware)
{
	ware.set_ziel(halthandle_t());
	ware.set_zwischenziel(halthandle_t());
	if(return_ware) {
		return_ware->set_ziel(halthandle_t());
		return_ware->set_zwischenziel(halthandle_t());
	}
	return haltestelle_t::HALT_ROUTE_NONE;
}

// The open list both searches share. Built on first use: the heap logs when
// it is made, and the log does not exist while statics are constructed.
binary_heap_tpl<haltestelle_t::route_node_t> &open_list()
{
	static binary_heap_tpl<haltestelle_t::route_node_t> heap;
	return heap;
}

// The full search counts its open nodes that lie on an overcrowded path;
// each entry remembers how it was counted, as a stop's record may change
// while an older entry of it still waits in the heap.
uint32 open_overcrowded = 0;

// Scratch lists, kept with their storage between calls.
vector_tpl<uint16> &dest_indices()
{
	static vector_tpl<uint16> v(16);
	return v;
}

vector_tpl<halthandle_t> &end_halts()
{
	static vector_tpl<halthandle_t> v(16);
	return v;
}

vector_tpl<uint16> &end_conn_comp()
{
	static vector_tpl<uint16> v(16);
	return v;
}

// Neighbours found while a stop is rebuilt, over all its services and over
// the one service being walked, and the last stop seen, per category.
vector_tpl<halthandle_t> consecutive_halts[256];
vector_tpl<halthandle_t> consecutive_halts_schedule[256];
halthandle_t previous_halt[256];

// Gives get_connections() something to refer to for a category the stop has no link record for
// yet.
const vector_tpl<haltestelle_t::connection_t> no_connections;

// The goods categories the routing works on.
uint8 routing_catg_count()
{
	return goods_manager_t::get_max_catg_index();
}

uint16 max_transfers_setting()
{
	return karte_t::world ? (uint16)karte_t::world->get_settings().get_max_transfers() : 0;
}

uint16 max_hops_setting()
{
	return karte_t::world ? (uint16)karte_t::world->get_settings().get_max_hops() : 0;
}

const planquadrat_t *square_at(koord k)
{
	return karte_t::world ? karte_t::world->access(k) : nullptr;
}

halthandle_t handle_of(uint16 id)
{
	halthandle_t h;
	h.set_id(id);
	return h;
}

// The index of the first connection not below the handle number.
uint32 lower_bound(const vector_tpl<haltestelle_t::connection_t> &conns, uint16 id)
{
	// With the numbers 3, 7, 9, a search for 7 gives 1 and a search for 8 gives 2, the place to
	// insert it. A number above them all gives the count, so callers must test the index before
	// they read there.
	uint32 lo = 0, hi = conns.get_count();
	while(lo < hi) {
		const uint32 mid = (lo + hi) / 2;
		if(conns[mid].halt.get_id() < id) {
			lo = mid + 1;
		}
		else {
			hi = mid;
		}
	}
	return lo;
}

// Sums in the weights' 16 bits. Paths that would pass 65535 are not taken:
// a wrapped sum would look cheap, or even like a closed stop.
bool add_weight(uint32 a, uint32 b, uint16 &sum)
{
	// A sum of exactly 65535 is refused too, because that value stands for "not reached yet":
	// 65000 + 534 is taken, 65000 + 535 is not. The addition is done in 32 bits, so it cannot wrap
	// before the test.
	if(a + b >= 65535) {
		return false;
	}
	sum = (uint16)(a + b);
	return true;
}

} // namespace


// --- connections ---------------------------------------------------------------

bool haltestelle_t::serves_catg(uint8 catg) const
{
	// Categories 0 and 1 have flags of their own; all higher ones share the WARE flag.
	switch(catg) {
		case 0:  return (enables & PAX) != 0;
		case 1:  return (enables & POST) != 0;
		default: return (enables & WARE) != 0;
	}
}


haltestelle_t::catg_link_t &haltestelle_t::catg_link(uint8 catg)
{
	while(catg_links.get_count() <= catg) {
		catg_links.append(catg_link_t());
	}
	return catg_links[catg];
}


const vector_tpl<haltestelle_t::connection_t> &haltestelle_t::get_connections(uint8 catg) const
{
	return catg < catg_links.get_count() ? catg_links[catg].connections : no_connections;
}


// Walks the schedule of each registered line and convoy once and notes every other stop on it as a
// connection, weighted by its distance in calls. The connected components are left undecided, and
// the transfer flags copied into the connections are set later by fill_connected_component(), so
// rebuild_connected_components() has to follow. The result is the number of schedule entries
// walked, which step() turns into work units.
sint32 haltestelle_t::rebuild_connections()
{
	const uint8 catg_count = routing_catg_count();
	for(uint8 c = 0; c < catg_count; c++) {
		catg_link(c);
	}
	// Goes over all existing links, also those past the current category count. The neighbour
	// lists are shared by all stops and still hold what the previously rebuilt stop left in them.
	for(uint32 c = 0; c < catg_links.get_count(); c++) {
		catg_link_t &link = catg_links[c];
		link.connections.clear();
		link.is_transfer = false;
		link.catg_connected_component = UNDECIDED_CONNECTED_COMPONENT;
		consecutive_halts[c].clear();
	}
	freight_info_dirty = true;
	// Makes the next reroute_goods() begin with the first category instead of resuming halfway.
	last_catg_index = 255;
	// The graph changes under any search that would be continued.
	last_search_origin = halthandle_t();

	// The most neighbours a single service gives this stop, per category.
	uint8 max_consecutive[256] = {};
	sint32 cost = 0;

	auto walk = [&](player_t *owner, const schedule_t *schedule, const minivec_tpl<uint8> &catgs) {
		if(schedule == nullptr) {
			return;
		}
		const uint8 count = schedule->get_count();
		uint32 start = 1;
		if(count > 0) {
			uint32 first = count;
			for(uint32 i = 0; i < count; i++) {
				if(get_halt(schedule->entries[i].pos, owner) == self) {
					first = i;
					break;
				}
			}
			// The walk starts just behind this stop's first entry, so that weights count from
			// here. For the schedule A, self, B, C, first is 1 and start is 2: the order is B, C,
			// A, self. If this stop is not found, first equals count and the walk starts at entry
			// 1, or at 0 when there is a single entry.
			start = (first + 1) % count;
		}

		uint8 supported[256];
		uint32 n_supported = 0;
		for(uint32 i = 0; i < catgs.get_count(); i++) {
			const uint8 c = catgs[i];
			if(serves_catg(c)) {
				supported[n_supported++] = c;
				catg_link(c);
				previous_halt[c] = self;
				consecutive_halts_schedule[c].clear();
			}
		}
		if(n_supported == 0) {
			return;
		}
		interrupt_check("haltestelle_t::rebuild_connections()");

		// The counter goes up before it is used, so the next stop weighs 9, the one after it 10.
		// No connection is lighter than 9, which search_route() relies on for its keys.
		uint16 weight = 8;
		for(uint32 k = 0; k < count; k++) {
			const uint32 i = (start + k) % count;
			const halthandle_t h = get_halt(schedule->entries[i].pos, owner);
			if(!h.is_bound()) {
				continue;
			}
			// Back at this stop: the last stop seen before it is a neighbour as well, on the
			// arriving side. Two entries of this stop in a row leave previous_halt at self and add
			// nothing. The weight starts again, so a schedule calling here twice offers the
			// shorter ride from either call.
			if(h == self) {
				for(uint32 s = 0; s < n_supported; s++) {
					const uint8 c = supported[s];
					if(previous_halt[c] != self) {
						consecutive_halts[c].append_unique(previous_halt[c]);
						consecutive_halts_schedule[c].append_unique(previous_halt[c]);
						previous_halt[c] = self;
					}
				}
				weight = 8;
				continue;
			}
			// Counted once per bound stop, even if that stop does not serve a category: the ride
			// past it takes its share all the same. Entries without a stop were skipped above and
			// cost nothing.
			weight++;
			for(uint32 s = 0; s < n_supported; s++) {
				const uint8 c = supported[s];
				if(!h->serves_catg(c)) {
					continue;
				}
				if(previous_halt[c] == self) {
					consecutive_halts[c].append_unique(h);
					consecutive_halts_schedule[c].append_unique(h);
				}
				previous_halt[c] = h;
				vector_tpl<connection_t> &conns = catg_links[c].connections;
				const uint32 at = lower_bound(conns, h.get_id());
				// The list stays sorted by handle number and holds a stop once, with the lightest
				// weight any service offers. Appending at the end instead would break
				// lower_bound().
				if(at < conns.get_count() && conns[at].halt == h) {
					if(weight < conns[at].weight) {
						conns[at].weight = weight;
					}
				}
				else {
					conns.insert_at(at, connection_t(h, weight));
				}
			}
		}
		for(uint32 s = 0; s < n_supported; s++) {
			const uint8 c = supported[s];
			const uint8 n = (uint8)consecutive_halts_schedule[c].get_count();
			if(n > max_consecutive[c]) {
				max_consecutive[c] = n;
			}
		}
		cost += count;
	};

	for(const linehandle_t &line : registered_lines) {
		if(line.is_bound()) {
			walk(line->get_owner(), line->get_schedule(), line->get_goods_catg_index());
		}
	}
	for(const convoihandle_t &cnv : registered_convoys) {
		if(cnv.is_bound()) {
			walk(cnv->get_owner(), cnv->get_schedule(), cnv->get_goods_catg_index());
		}
	}

	// A stop is where services meet when its neighbours over all of them
	// are not those of one service alone.
	for(uint32 c = 0; c < catg_links.get_count(); c++) {
		const uint32 n = consecutive_halts[c].get_count();
		// One service with neighbours A, B and another with B, C give three in total against a
		// maximum of two: a transfer stop. Two services that both have A, B give two against two,
		// so changing here gains nothing and the flag stays off.
		catg_links[c].is_transfer = n > 0 && n != max_consecutive[c];
	}
	return cost;
}


void haltestelle_t::rebuild_linked_connections()
{
	// Handles are gathered first, without duplicates, so a neighbour linked in several categories
	// is rebuilt once.
	vector_tpl<halthandle_t> linked;
	for(const catg_link_t &link : catg_links) {
		for(const connection_t &conn : link.connections) {
			if(conn.halt.is_bound()) {
				linked.append_unique(conn.halt);
			}
		}
	}
	for(const halthandle_t &h : linked) {
		h->rebuild_connections();
	}
}


// Floods the graph of one category from this stop and gives every undecided stop it reaches the
// number comp. A stop that already has a component is left alone. On the way it copies each
// reached stop's transfer flag into the connection, so the searches need not look it up at the
// stop.
void haltestelle_t::fill_connected_component(uint8 catg, uint16 comp)
{
	if(catg_link(catg).catg_connected_component != UNDECIDED_CONNECTED_COMPONENT) {
		return;
	}
	catg_links[catg].catg_connected_component = comp;

	// Depth first over an explicit stack: a chain of stops is as deep as it
	// is long, far beyond what the call stack takes.
	struct frame_t
	{
		halthandle_t halt;
		uint32 next;
	};
	vector_tpl<frame_t> stack(64);
	stack.append(frame_t{ self, 0 });
	while(!stack.empty()) {
		frame_t &top = stack.back();
		vector_tpl<connection_t> &conns = top.halt->catg_links[catg].connections;
		if(top.next >= conns.get_count()) {
			stack.remove_at(stack.get_count() - 1);
			continue;
		}
		// The position moves on before anything is pushed: append may move the frames, and top is
		// not touched after it.
		connection_t &conn = conns[top.next++];
		if(!conn.halt.is_bound()) {
			continue;
		}
		haltestelle_t *reached = conn.halt.get_rep();
		catg_link_t &link = reached->catg_link(catg);
		// The reached stop's flag is settled before any flood: copying it
		// now gives what copying it after the stop's own flood would.
		conn.is_transfer = link.is_transfer ? 1 : 0;
		if(link.catg_connected_component == UNDECIDED_CONNECTED_COMPONENT) {
			// Numbered before it is pushed, not when it is popped, so a stop enters the stack once
			// even in a network full of circles.
			link.catg_connected_component = comp;
			const halthandle_t next = conn.halt;
			stack.append(frame_t{ next, 0 });
		}
	}
}


// Needs the connections of all stops to be rebuilt, hence its call at the end of the RESCHEDULING
// pass. A component is named after the handle number of the stop its flood started from.
void haltestelle_t::rebuild_connected_components()
{
	const uint8 catg_count = routing_catg_count();
	for(uint8 c = 0; c < catg_count; c++) {
		for(const halthandle_t &h : alle_haltestellen) {
			if(h->get_catg_connected_component(c) == UNDECIDED_CONNECTED_COMPONENT) {
				h->fill_connected_component(c, h.get_id());
			}
		}
	}
}


// Gives 1 for the same component, 0 for no connection and -1 while either component is still
// undecided, as between a rebuild and the flood. Callers must not read -1 as a yes.
sint8 haltestelle_t::is_connected(halthandle_t halt, uint8 catg) const
{
	if(!halt.is_bound() || get_connections(catg).empty() || halt->get_connections(catg).empty()) {
		return 0;
	}
	const uint16 mine = get_catg_connected_component(catg);
	const uint16 theirs = halt->get_catg_connected_component(catg);
	if(mine == UNDECIDED_CONNECTED_COMPONENT || theirs == UNDECIDED_CONNECTED_COMPONENT) {
		return -1;
	}
	return mine == theirs ? 1 : 0;
}


// --- background work -------------------------------------------------------------

void haltestelle_t::reset_routing()
{
	// One off the current value, so that step_all() sees a change and starts a full pass. The
	// subtraction may wrap: 0 becomes 255, which still differs.
	reconnect_counter = karte_t::world ? (uint8)(karte_t::world->get_schedule_counter() - 1) : 0;
}


void haltestelle_t::reset_routing_state()
{
	status_step = 0;
	reconnect_counter = 0;
	step_position = 0;
	stale_lines.clear();
	last_search_origin = halthandle_t();
	last_search_ware_catg_idx = 255;
	open_list().clear();
	open_overcrowded = 0;
}


void haltestelle_t::step_all()
{
	if(!stale_convois.empty()) {
		const convoihandle_t cnv = stale_convois.back();
		stale_convois.remove_at(stale_convois.get_count() - 1);
		if(cnv.is_bound()) {
			cnv->check_freight();
		}
	}
	if(!stale_lines.empty()) {
		const linehandle_t line = stale_lines.back();
		stale_lines.remove_at(stale_lines.get_count() - 1);
		if(line.is_bound()) {
			line->check_freight();
		}
	}
	if(alle_haltestellen.empty() || karte_t::world == nullptr) {
		return;
	}

	const uint8 counter = karte_t::world->get_schedule_counter();
	// A change during a running pass throws that pass away and starts again at the first stop,
	// since stops already handled may have outdated connections.
	if(counter != reconnect_counter) {
		status_step = RESCHEDULING;
		reconnect_counter = counter;
		step_position = 0;
	}
	if(status_step == 0) {
		return;
	}

	// Work units for one call. Rebuilding a stop costs 2 plus one per 256 schedule entries, so 64
	// stops with small schedules use it up, while a stop with 600 entries costs 4.
	sint16 units_remaining = 128;
	for(;;) {
		// Tested before the budget, so a pass that spends its last unit on the last stop still
		// ends in this call. Components are computed here because a flood over half rebuilt
		// connections would split or join the wrong stops.
		if(step_position >= alle_haltestellen.get_count()) {
			if(status_step == RESCHEDULING) {
				rebuild_connected_components();
				status_step = REROUTING;
			}
			else {
				status_step = 0;
			}
			step_position = 0;
			return;
		}
		if(units_remaining <= 0) {
			return;
		}
		// On false the position stays, and the next call resumes the same stop at the category it
		// stopped in.
		if(!alle_haltestellen[step_position]->step(status_step, units_remaining)) {
			return;
		}
		step_position++;
	}
}


bool haltestelle_t::step(uint8 what, sint16 &units_remaining)
{
	switch(what) {
		case REROUTING:
			if(!reroute_goods(units_remaining)) {
				return false;
			}
			recalc_status();
			return true;
		case RESCHEDULING: {
			const sint32 units = 2 + rebuild_connections() / 256;
			units_remaining = (sint16)(units_remaining - units);
			return true;
		}
		default:
			return true;
	}
}


// --- searches ----------------------------------------------------------------------

void haltestelle_t::advance_marker()
{
	current_marker++;
	// Zero is kept for "in no search". After 255 searches the number wraps, and without wiping the
	// markers, records of long finished searches would count as current.
	if(current_marker == 0) {
		memset(markers, 0, sizeof(markers));
		current_marker = 1;
	}
}


void haltestelle_t::open_start(halthandle_t halt, uint16 weight)
{
	// Depth 0 marks a start. With key 0 it is popped before any stop reached over a connection.
	halt_data_t &d = halt_data[halt.get_id()];
	markers[halt.get_id()] = current_marker;
	d.best_weight = weight;
	d.depth = 0;
	d.destination = 0;
	d.overcrowded = 0;
	d.transfer = halthandle_t();
	open_list().insert(route_node_t(halt.get_id(), 0));
}


haltestelle_t::route_result_t haltestelle_t::search_route(const halthandle_t *start_halts, uint16 start_halt_count,
	bool no_routing_over_overcrowding, ware_t &ware, ware_t *return_ware)
{
	const uint8 catg = ware.get_catg_index();
	const uint8 goods_index = ware.get_index();
	const bool known_goods = ware.get_desc() != nullptr;

	vector_tpl<halthandle_t> &ends = end_halts();
	vector_tpl<uint16> &end_comps = end_conn_comp();
	ends.clear();
	end_comps.clear();
	bool undecided_end = false;

	// Goods without a descriptor get no square, hence no end stops, and leave through no_route()
	// below.
	const planquadrat_t *plan = known_goods ? square_at(ware.get_zielpos()) : nullptr;
	const uint8 square_halts = plan ? plan->get_haltlist_count() : 0;
	for(uint8 i = 0; i < square_halts; i++) {
		const halthandle_t h = plan->get_haltlist()[i];
		if(!h.is_bound() || !h->serves_catg(catg)) {
			continue;
		}
		for(uint16 s = 0; s < start_halt_count; s++) {
			if(start_halts[s] == h) {
				ware.set_ziel(h);
				ware.set_zwischenziel(halthandle_t());
				if(return_ware) {
					return_ware->set_ziel(h);
					return_ware->set_zwischenziel(halthandle_t());
				}
				return HALT_ROUTE_WALK;
			}
		}
		ends.append(h);
		const uint16 comp = h->get_catg_connected_component(catg);
		// One end with an undecided component switches the component filter for the starts off,
		// since none of them can be ruled out any more.
		if(comp == UNDECIDED_CONNECTED_COMPONENT) {
			undecided_end = true;
		}
		else if(!undecided_end) {
			end_comps.append_unique(comp);
		}
	}

	if(ends.empty()) {
		return no_route(ware, return_ware);
	}

	// This search overwrites the records and the open list that search_route_resumable() would
	// continue with.
	last_search_origin = halthandle_t();
	advance_marker();
	// Depth 1 is needed although nothing has reached these stops yet: the relaxation below refuses
	// marked records of depth 0, which are starts or closed stops.
	for(const halthandle_t &h : ends) {
		const uint16 id = h.get_id();
		markers[id] = current_marker;
		halt_data[id].best_weight = 65535;
		halt_data[id].destination = 1;
		halt_data[id].depth = 1;
	}

	binary_heap_tpl<route_node_t> &open = open_list();
	open.clear();
	open_overcrowded = 0;
	for(uint16 s = 0; s < start_halt_count; s++) {
		const halthandle_t h = start_halts[s];
		if(!h.is_bound()) {
			continue;
		}
		const uint16 comp = h->get_catg_connected_component(catg);
		if(!undecided_end && comp != UNDECIDED_CONNECTED_COMPONENT && !end_comps.is_contained(comp)) {
			continue;
		}
		// 65535, not 0: a weight of 0 marks a closed stop.
		open_start(h, 65535);
	}

	uint16 hops = start_halt_count;
	const uint16 max_transfers = max_transfers_setting();
	const uint16 max_hops = max_hops_setting();
	uint16 best_destination_weight = 65535;

	while(!open.empty()) {
		// Whatever is still open leads over an overcrowded stop. The search gives up here and
		// leaves the stops set in the packet as they were.
		if(open.get_count() == open_overcrowded) {
			return HALT_ROUTE_CROWDED;
		}
		const route_node_t node = open.pop();
		if(node.overcrowded) {
			open_overcrowded--;
		}
		const halthandle_t here = handle_of(node.halt);
		halt_data_t &hd = halt_data[node.halt];

		if(hd.destination) {
			ware.set_ziel(here);
			if(return_ware) {
				uint32 transfers = here->is_transfer(catg) ? 1 : 0;
				for(const connection_t &conn : here->get_connections(catg)) {
					if(conn.halt.is_bound() && conn.is_transfer) {
						transfers++;
					}
				}
				return_ware->set_zwischenziel(transfers < 2 ? hd.transfer : halthandle_t());
			}
			uint16 id = node.halt;
			// Here transfer holds the previous stop of the path. For S, A, B, E the depths are 0,
			// 1, 2, 3; going back from E ends at A, the first change for the packet. The transfer
			// of A is S, the target of the return packet, whose own first change is B, the stop
			// before E.
			while(halt_data[id].depth >= 2) {
				id = halt_data[id].transfer.get_id();
			}
			ware.set_zwischenziel(handle_of(id));
			if(return_ware) {
				return_ware->set_ziel(halt_data[id].transfer);
			}
			return hd.overcrowded ? HALT_ROUTE_CROWDED : HALT_ROUTE_FOUND;
		}

		// A stop whose weight was improved sits in the heap twice. The lighter entry is popped
		// first and closes the stop, and the older one ends here.
		if(hd.best_weight == 0 || !here.is_bound()) {
			continue;
		}
		if(hd.depth <= max_transfers) {
			// Start stops weigh 65535, i.e. -1: their legs' sums wrap to one
			// less than the connection weight.
			const uint32 here_weight = hd.depth == 0 ? 0 : (uint32)hd.best_weight + 1;
			for(const connection_t &conn : here->get_connections(catg)) {
				if(!conn.halt.is_bound()) {
					continue;
				}
				uint16 w;
				if(!add_weight(here_weight, conn.weight, w)) {
					continue;
				}
				w = (uint16)(w - 1);
				const uint16 id = conn.halt.get_id();
				halt_data_t &td = halt_data[id];
				bool push = false;
				if(markers[id] == current_marker) {
					push = td.best_weight != 0 && td.depth > 0 && w < td.best_weight && w < best_destination_weight &&
						hops < max_hops;
				}
				else {
					markers[id] = current_marker;
					td.destination = 0;
					// A new stop that is no destination is worth opening if one can change there.
					// Otherwise it is closed at once with weight 0, so later connections to it are
					// dropped by the test above.
					push = conn.is_transfer && hops < max_hops && w < best_destination_weight;
					if(!push) {
						td.best_weight = 0;
						td.depth = 0;
						td.overcrowded = 0;
						td.transfer = halthandle_t();
					}
				}
				if(!push) {
					continue;
				}
				td.best_weight = w;
				td.transfer = here;
				td.depth = (uint16)(hd.depth + 1);
				td.overcrowded = no_routing_over_overcrowding &&
					(hd.overcrowded || (!td.destination && conn.halt->is_overcrowded(goods_index)));
				// Going on from an intermediate stop costs at least 9 more, so its key includes
				// that, while a destination's does not. A stop at 9 gets key 18 and a destination
				// at 11 keeps 11: it is popped first, rightly, as the route over the other stop
				// cannot come below 18.
				uint16 key = w;
				if(td.destination) {
					best_destination_weight = w;
				}
				else {
					key = w < 65535 - 9 ? (uint16)(w + 9) : 65535;
				}
				open.insert(route_node_t(id, key, td.overcrowded));
				if(td.overcrowded) {
					open_overcrowded++;
				}
				hops++;
			}
		}
		hd.best_weight = 0;
	}

	return no_route(ware, return_ware);
}


// Grows one search tree from this stop for all packets of a category. Each call extends it just as
// far as its packet needs, and reroute_goods() profits by passing the packets of a category one
// after another. The packet leaves with an unbound target if no route is found.
void haltestelle_t::search_route_resumable(ware_t &ware)
{
	const uint8 catg = ware.get_catg_index();
	binary_heap_tpl<route_node_t> &open = open_list();
	const bool resume = last_search_origin == self && catg == last_search_ware_catg_idx;
	if(!resume) {
		last_search_origin = self;
		last_search_ware_catg_idx = catg;
		open.clear();
		open_overcrowded = 0;
		advance_marker();
		// The origin goes in at once: a packet that ends early (it walks,
		// or its target has no stop) must not leave the search it started
		// empty for the packets that continue it.
		open_start(self, 0);
		allocation_pointer = 1;
	}
	vector_tpl<uint16> &dests = dest_indices();
	dests.clear();
	ware.set_ziel(halthandle_t());
	ware.set_zwischenziel(halthandle_t());

	const planquadrat_t *plan = square_at(ware.get_zielpos());
	if(plan && plan->is_connected(self)) {
		ware.set_ziel(self);
		return;
	}
	const uint8 square_halts = plan ? plan->get_haltlist_count() : 0;

	// A continued search may already know a route: a destination it found
	// then need not be pushed now, so only something lighter may replace it.
	uint16 best_destination_weight = 65535;
	if(resume && square_halts > 0) {
		halthandle_t best;
		uint16 best_weight = 0;
		for(uint8 i = 0; i < square_halts; i++) {
			const halthandle_t h = plan->get_haltlist()[i];
			if(!h.is_bound() || markers[h.get_id()] != current_marker) {
				continue;
			}
			const halt_data_t &d = halt_data[h.get_id()];
			if(!best.is_bound() || d.best_weight < best_weight) {
				best = h;
				best_weight = d.best_weight;
			}
		}
		if(best.is_bound()) {
			ware.set_ziel(best);
			ware.set_zwischenziel(halt_data[best.get_id()].transfer);
			const uint16 smallest_key = open.empty() ? 65535 : open.front().aggregate_weight;
			// Nodes still open can only lead to sums above their own key. With a known route of 20
			// and a smallest key of 25 the answer is final; with a key of 12 the search goes on,
			// with 20 as its bound.
			if(best_weight <= smallest_key) {
				return;
			}
			best_destination_weight = best_weight;
		}
	}
	if(square_halts == 0) {
		return;
	}

	const uint16 my_comp = get_catg_connected_component(catg);
	for(uint8 i = 0; i < square_halts; i++) {
		const halthandle_t h = plan->get_haltlist()[i];
		if(!h.is_bound() || !h->serves_catg(catg)) {
			continue;
		}
		const uint16 comp = h->get_catg_connected_component(catg);
		if(comp != my_comp && comp != UNDECIDED_CONNECTED_COMPONENT && my_comp != UNDECIDED_CONNECTED_COMPONENT) {
			continue;
		}
		const uint16 id = h.get_id();
		// A stop already reached keeps its weight. A new one gets 65535, which any sum from
		// add_weight() undercuts.
		if(markers[id] != current_marker) {
			markers[id] = current_marker;
			halt_data[id].best_weight = 65535;
		}
		halt_data[id].destination = 1;
		dests.append(id);
	}
	if(dests.empty()) {
		return;
	}

	const uint16 max_transfers = max_transfers_setting();
	const uint16 max_hops = max_hops_setting();
	while(!open.empty() && open.front().aggregate_weight < best_destination_weight) {
		const route_node_t node = open.pop();
		const halthandle_t here = handle_of(node.halt);
		halt_data_t &hd = halt_data[node.halt];
		// There is no closed mark here: an entry heavier than the stop's record is an older one,
		// overtaken by a better path.
		if(!here.is_bound() || node.aggregate_weight > hd.best_weight) {
			continue;
		}
		const bool here_transfer = here->is_transfer(catg);
		if(hd.destination) {
			ware.set_ziel(here);
			ware.set_zwischenziel(hd.transfer);
			best_destination_weight = node.aggregate_weight;
			// A destination where one can change is still expanded although the route is settled.
			// Its node has left the heap, and packets that continue this search would otherwise
			// miss everything behind it.
			if(!here_transfer) {
				continue;
			}
		}
		if(hd.depth != 0 && !(here_transfer && hd.depth <= max_transfers)) {
			continue;
		}
		for(const connection_t &conn : here->get_connections(catg)) {
			const uint16 id = conn.halt.get_id();
			halt_data_t &td = halt_data[id];
			if(!conn.halt.is_bound()) {
				markers[id] = current_marker;
				td.best_weight = 0;
				continue;
			}
			uint16 w;
			if(!add_weight(node.aggregate_weight, conn.weight, w)) {
				continue;
			}
			// Unlike in search_route(), this is the first stop after the origin, handed down the
			// path: for S, A, B, E all three carry A, and it can go into the packet without
			// tracing back.
			const halthandle_t transfer = hd.transfer.is_bound() ? hd.transfer : conn.halt;
			if(markers[id] == current_marker) {
				if(w < td.best_weight) {
					td.best_weight = w;
					td.transfer = transfer;
					if((td.destination || conn.is_transfer) && allocation_pointer < max_hops) {
						td.depth = (uint16)(hd.depth + 1);
						allocation_pointer++;
						open.insert(route_node_t(id, w));
					}
				}
			}
			else {
				markers[id] = current_marker;
				td.best_weight = w;
				td.depth = (uint16)(hd.depth + 1);
				td.destination = 0;
				td.transfer = transfer;
				// A stop without transfers is not opened, but its weight and first change are
				// recorded all the same, so a later packet bound for it finds its route ready.
				if(conn.is_transfer && allocation_pointer < max_hops) {
					allocation_pointer++;
					open.insert(route_node_t(id, w));
				}
			}
		}
	}

	for(const uint16 id : dests) {
		if(halt_data[id].best_weight == 65535) {
			// A continued search must see it as not reached yet.
			markers[id]--;
		}
		// The next packet may have another target. A flag left behind would end its search at this
		// stop.
		halt_data[id].destination = 0;
	}
}


// --- rerouting ------------------------------------------------------------------

bool haltestelle_t::reroute_goods(sint16 &units_remaining)
{
	const uint8 catg_count = routing_catg_count();
	// 255 stands for a fresh start; any other value is the category at which the budget ran out in
	// the previous call.
	for(uint32 c = last_catg_index == 255 ? 0 : last_catg_index; c < catg_count; c++) {
		if(units_remaining <= 0) {
			last_catg_index = (uint8)c;
			return false;
		}
		if(c < waiting_goods.get_count() && waiting_goods[c]) {
			vector_tpl<ware_t> *old_list = waiting_goods[c];
			vector_tpl<ware_t> *new_list = new vector_tpl<ware_t>(old_list->get_count());
			for(uint32 i = old_list->get_count(); i-- > 0;) {
				const ware_t &w = (*old_list)[i];
				if(w.get_menge() == 0) {
					continue;
				}
				const planquadrat_t *plan = square_at(w.get_zielpos());
				if(plan && plan->is_connected(self)) {
					if(w.get_to_factory()) {
						if(fabrik_t *fab = fabrik_t::get_fab(w.get_zielpos())) {
							fab->liefere_an(w.get_desc(), (sint32)w.get_menge());
						}
					}
					continue;
				}
				new_list->append(w);
			}
			delete old_list;
			// An empty list is kept while the category has connections; without any, the slot goes
			// back to null.
			if(new_list->empty() && get_connections((uint8)c).empty()) {
				delete new_list;
				new_list = nullptr;
			}
			waiting_goods[c] = new_list;
		}

		if(c < waiting_goods.get_count() && waiting_goods[c]) {
			vector_tpl<ware_t> &list = *waiting_goods[c];
			// Saturates: a hub's list may hold more packets than 16 bits.
			const sint32 left = (sint32)units_remaining - (sint32)list.get_count();
			// From 100 units, a list of 40000 packets leaves -39900, stored as -32768. Cast
			// without the limit it would wrap to a positive number and the pass would go on.
			units_remaining = (sint16)(left < -32768 ? -32768 : left);
			// Packets without a route leave; the others keep their order.
			uint32 kept = 0;
			for(uint32 i = 0; i < list.get_count(); i++) {
				ware_t &w = list[i];
				search_route_resumable(w);
				if(!w.get_ziel().is_bound()) {
					fabrik_t::update_transit(&w, false);
					continue;
				}
				// Survivors move down over the gaps and the tail is cut off afterwards, which
				// spares shifting the list for every packet that leaves.
				if(kept != i) {
					list[kept] = w;
				}
				kept++;
			}
			while(list.get_count() > kept) {
				list.remove_at(list.get_count() - 1);
			}
		}
	}
	freight_info_dirty = true;
	last_catg_index = 255;
	return true;
}

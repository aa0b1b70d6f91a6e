#ifndef SCRIPT_API_API_PATHFINDING_H
#define SCRIPT_API_API_PATHFINDING_H

// The route-planning helpers of scripts: a priority queue of integer pairs,
// the way builder's step test and the bridge end search. None of them
// changes the world; the queue's memory counts against the script's own
// allocation account.

#include "../../squirrel/squirrel/squirrel.h"
#include "../../keltypes.h"

// One entry of a script's queue, ordered by weight alone.
struct heap_node_t {
	sint32 weight;
	sint32 value;
};

namespace script_api {

// The 1-based binary heap behind simple_heap_x: node 1 is the lightest, the
// parent of node i is node i / 2, slot 0 holds nothing. Among equal weights
// the latest insertion comes out first. Its node array lives in the script
// engine's memory, charged to the account current when it was made or grew.
class script_heap_t
{
public:
	static constexpr uint32 initial_capacity = 4096;

	script_heap_t();
	~script_heap_t();
	script_heap_t(const script_heap_t &) = delete;
	script_heap_t &operator=(const script_heap_t &) = delete;

	// False, with nothing stored, when the array would have to grow beyond
	// what the current allocation account allows.
	bool insert(sint32 weight, sint32 value);
	// The lightest node, removed; the heap must not be empty.
	heap_node_t pop();
	// Forgets every node and keeps the array.
	void clear() { count = 0; }

	uint32 get_count() const { return count; }
	bool empty() const { return count == 0; }
	// Slots of the array, slot 0 included; it grows when the count reaches it.
	uint32 get_capacity() const { return capacity; }

private:
	heap_node_t *nodes;
	uint32 count = 0;
	uint32 capacity = initial_capacity;
};

} // namespace script_api

#endif

// The route-planning helpers of scripts. A planner keeps the company's slot
// number and finds the company again on every question, so a company
// removed in between only makes its planner answer false.

#include "api_pathfinding.h"

#include "api.h"
#include "api_obj_desc_base.h"

#include "../api_class.h"
#include "../api_function.h"
#include "../../bauer/brueckenbauer.h"
#include "../../bauer/wegbauer.h"
#include "../../boden/grund.h"
#include "../../kelworld.h"
#include "../../player/kelplay.h"
#include "../../squirrel/squirrel/sqmem.h"
#include "../../utils/log.h"

#include <cstring>

namespace script_api {

script_heap_t::script_heap_t()
{
	dbg->message("binary_heap_tpl()", "initialized");
	nodes = static_cast<heap_node_t *>(sq_vm_malloc(sizeof(heap_node_t) * (SQUnsignedInteger)capacity));
}

script_heap_t::~script_heap_t()
{
	sq_vm_free(nodes, sizeof(heap_node_t) * (SQUnsignedInteger)capacity);
}

bool script_heap_t::insert(sint32 weight, sint32 value)
{
	if(count + 1 == capacity) {
		// The new array is made while the old one is still held.
		const SQUnsignedInteger bytes = sizeof(heap_node_t) * (SQUnsignedInteger)capacity * 2;
		if(capacity > 0x7FFFFFFFu || !sq_vm_quota_allows(bytes)) {
			return false;
		}
		heap_node_t *grown = static_cast<heap_node_t *>(sq_vm_malloc(bytes));
		memcpy(grown, nodes, sizeof(heap_node_t) * (size_t)capacity);
		sq_vm_free(nodes, sizeof(heap_node_t) * (SQUnsignedInteger)capacity);
		nodes = grown;
		capacity *= 2;
	}
	count++;
	// The new node rises above every ancestor at least as heavy.
	uint32 i = count;
	while(i > 1) {
		const uint32 p = i / 2;
		if(nodes[p].weight < weight) {
			break;
		}
		nodes[i] = nodes[p];
		i = p;
	}
	nodes[i] = heap_node_t{weight, value};
	return true;
}

heap_node_t script_heap_t::pop()
{
	const heap_node_t result = nodes[1];
	const uint32 n = count;
	count = n - 1;
	const heap_node_t last = nodes[n];
	uint32 h = 1;
	if(count >= 2) {
		// The last node sinks from the root; of two equal children the right
		// one moves up.
		while(h <= count / 2) {
			uint32 c = 2 * h;
			if(c < count && !(nodes[c].weight < nodes[c + 1].weight)) {
				c++;
			}
			if(nodes[c].weight > last.weight) {
				break;
			}
			nodes[h] = nodes[c];
			h = c;
		}
	}
	if(count != 0) {
		nodes[h] = last;
	}
	return result;
}

} // namespace script_api

namespace {

using namespace script_api;

// What a way_planner_x instance owns: the builder and the company's slot.
struct way_planner_t {
	uint8 player_nr;
	way_builder_t *builder;
	// Set by the first set_build_types with a descriptor; until then the
	// builder has no way to test and every step is refused.
	const way_desc_t *desc = nullptr;

	explicit way_planner_t(player_t *player) : player_nr(player->get_player_nr()), builder(new way_builder_t(player)) {}
	~way_planner_t() { delete builder; }
	way_planner_t(const way_planner_t &) = delete;
	way_planner_t &operator=(const way_planner_t &) = delete;

	void set_desc(const way_desc_t *d)
	{
		desc = d;
		builder->init_builder((way_builder_t::bautyp_t)(uint8)d->get_waytype(), d, nullptr, nullptr);
	}

	// The builder, for the company now in the slot: a company that took the
	// slot of a removed one gets a new builder of the same way. Null when
	// the slot is empty.
	way_builder_t *get_builder()
	{
		player_t *player = karte_t::world ? karte_t::world->get_player(player_nr) : nullptr;
		if(!player) {
			return nullptr;
		}
		if(player != builder->get_player()) {
			delete builder;
			builder = new way_builder_t(player);
			if(desc) {
				set_desc(desc);
			}
		}
		return builder;
	}
};

char heap_tag_mark;
char planner_tag_mark;

SQUserPointer heap_tag() { return &heap_tag_mark; }
SQUserPointer planner_tag() { return &planner_tag_mark; }

// A descriptor argument that may also be null, which stands for none.
struct way_arg_t {
	const way_desc_t *desc;
};
struct bridge_arg_t {
	const bridge_desc_t *desc;
};

} // namespace

namespace script_api {

template<> struct param<script_heap_t *> {
	static script_heap_t *get(HSQUIRRELVM vm, SQInteger index)
	{
		SQUserPointer up = nullptr;
		if(SQ_FAILED(sq_getinstanceup(vm, index, &up, heap_tag()))) {
			return nullptr;
		}
		if(!up) {
			sq_raise_error(vm, "Not a heap instance");
		}
		return static_cast<script_heap_t *>(up);
	}
	static const char *typemask() { return "x"; }
	static std::string squirrel_type() { return "simple_heap_x"; }
};

template<> struct param<way_planner_t *> {
	static way_planner_t *get(HSQUIRRELVM vm, SQInteger index)
	{
		SQUserPointer up = nullptr;
		if(SQ_FAILED(sq_getinstanceup(vm, index, &up, planner_tag()))) {
			return nullptr;
		}
		if(!up) {
			sq_raise_error(vm, "Not a way planner instance");
		}
		return static_cast<way_planner_t *>(up);
	}
	static const char *typemask() { return "x"; }
	static std::string squirrel_type() { return "way_planner_x"; }
};

template<> struct param<way_arg_t> {
	static way_arg_t get(HSQUIRRELVM vm, SQInteger index)
	{
		return way_arg_t{sq_gettype(vm, index) == OT_NULL ? nullptr : param<const way_desc_t *>::get(vm, index)};
	}
	static const char *typemask() { return "t|x|y|o"; }
	static std::string squirrel_type() { return param<const way_desc_t *>::squirrel_type(); }
};

template<> struct param<bridge_arg_t> {
	static bridge_arg_t get(HSQUIRRELVM vm, SQInteger index)
	{
		return bridge_arg_t{sq_gettype(vm, index) == OT_NULL ? nullptr : param<const bridge_desc_t *>::get(vm, index)};
	}
	static const char *typemask() { return "t|x|y|o"; }
	static std::string squirrel_type() { return param<const bridge_desc_t *>::squirrel_type(); }
};

// The result of insert: nothing, or "out of memory" raised when the heap
// could not grow.
struct insert_result_t {
	bool stored;
};

template<> struct param<insert_result_t> {
	static SQInteger push(HSQUIRRELVM vm, insert_result_t r)
	{
		return r.stored ? 0 : sq_raise_error(vm, "out of memory");
	}
	static std::string squirrel_type() { return "void"; }
};

} // namespace script_api

namespace {

// --- simple_heap_x --------------------------------------------------------------------

SQInteger heap_constructor(HSQUIRRELVM vm)
{
	// Only an instance of this class (or of one derived from it) may carry
	// a heap: any other instance's native pointer means something else.
	SQUserPointer up = nullptr;
	if(SQ_FAILED(sq_getinstanceup(vm, 1, &up, heap_tag()))) {
		return SQ_ERROR;
	}
	// Constructing a made instance again replaces its heap.
	delete static_cast<script_heap_t *>(up);
	sq_setinstanceup(vm, 1, new script_heap_t());
	sq_setreleasehook(vm, 1, &command_release_hook<script_heap_t>);
	return 0;
}

void heap_clear(script_heap_t *heap)
{
	heap->clear();
}

uint32 heap_len(script_heap_t *heap)
{
	return heap->get_count();
}

bool heap_is_empty(script_heap_t *heap)
{
	return heap->empty();
}

insert_result_t heap_insert(script_heap_t *heap, sint32 weight, sint32 value)
{
	return insert_result_t{heap->insert(weight, value)};
}

SQInteger heap_pop(HSQUIRRELVM vm)
{
	SQUserPointer up = nullptr;
	if(SQ_FAILED(sq_getinstanceup(vm, 1, &up, heap_tag())) || !up) {
		return sq_raise_error(vm, "Not a heap instance");
	}
	script_heap_t *heap = static_cast<script_heap_t *>(up);
	if(heap->empty()) {
		return sq_raise_error(vm, "Called pop() on empty heap");
	}
	const heap_node_t node = heap->pop();
	sq_newtable(vm);
	sq_pushstring(vm, "weight", -1);
	sq_pushinteger(vm, node.weight);
	sq_newslot(vm, -3, SQFalse);
	sq_pushstring(vm, "value", -1);
	sq_pushinteger(vm, node.value);
	sq_newslot(vm, -3, SQFalse);
	return 1;
}

// --- way_planner_x --------------------------------------------------------------------

SQInteger planner_constructor(HSQUIRRELVM vm)
{
	SQUserPointer up = nullptr;
	if(SQ_FAILED(sq_getinstanceup(vm, 1, &up, planner_tag()))) {
		return SQ_ERROR;
	}
	// A company's script plans for its own company, whatever it names.
	player_t *player = get_my_player(vm);
	if(!player) {
		SQInteger nr = 0;
		get_slot(vm, 2, "nr", nr);
		player = param<player_t *>::get(vm, 2);
		if(!player) {
			return sq_raise_error(vm, "Invalid player index %d", (int)(uint8)nr);
		}
	}
	delete static_cast<way_planner_t *>(up);
	sq_setinstanceup(vm, 1, new way_planner_t(player));
	sq_setreleasehook(vm, 1, &command_release_hook<way_planner_t>);
	return 0;
}

void planner_set_build_types(way_planner_t *planner, way_arg_t way)
{
	if(way.desc) {
		planner->set_desc(way.desc);
	}
}

// A tile off the map gives false; its conversion leaves its error as the
// VM's last error without raising it.
bool planner_is_allowed_step(way_planner_t *planner, grund_t *from, grund_t *to)
{
	if(!from || !to || !planner->desc) {
		return false;
	}
	way_builder_t *builder = planner->get_builder();
	if(!builder) {
		return false;
	}
	sint32 cost = 0;
	return builder->is_allowed_step(from, to, &cost, false);
}

// --- bridge_planner_x -----------------------------------------------------------------

// `dir` is taken in the world's directions, unturned. Only a single
// direction names a step: the end search walks one straight line.
koord3d bridge_find_end(player_t *player, koord3d start, uint8 dir, bridge_arg_t bridge, uint32 min_length)
{
	if(!player || !bridge.desc) {
		return koord3d::invalid;
	}
	koord step;
	switch(dir) {
		case ribi_t::north: step = koord::north; break;
		case ribi_t::east: step = koord::east; break;
		case ribi_t::south: step = koord::south; break;
		case ribi_t::west: step = koord::west; break;
		default: return koord3d::invalid;
	}
	const char *error = nullptr;
	sint8 height = 0;
	return bridge_builder_t::find_end_pos(player, start, step, bridge.desc, error, height, false, min_length, false);
}

} // namespace


void export_pathfinding(HSQUIRRELVM vm)
{
	create_class(vm, "simple_heap_x");
	sq_settypetag(vm, -1, heap_tag());
	register_function(vm, &heap_constructor, "constructor", 1, "x");
	register_method(vm, &heap_clear, "clear", true);
	register_method(vm, &heap_len, "len", true);
	register_method(vm, &heap_is_empty, "is_empty", true);
	register_method(vm, &heap_insert, "insert", true);
	register_function(vm, &heap_pop, "pop", 1, "x");
	end_class(vm);

	create_class(vm, "way_planner_x");
	sq_settypetag(vm, -1, planner_tag());
	register_function(vm, &planner_constructor, "constructor", 2, "xx");
	register_method(vm, &planner_set_build_types, "set_build_types", true);
	register_method(vm, &planner_is_allowed_step, "is_allowed_step", true);
	end_class(vm);

	create_class(vm, "bridge_planner_x");
	register_method(vm, &bridge_find_end, "find_end", false, true);
	end_class(vm);
}

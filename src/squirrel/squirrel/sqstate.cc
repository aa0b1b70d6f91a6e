// The state every thread of a VM shares: its setup and teardown, the
// metamethod names, the garbage collector and the host's reference table.

#include "sqstate.h"

#include "sqapi.h"
#include "sqarray.h"
#include "sqclosure.h"
#include "sqstring.h"
#include "sqtable.h"
#include "sqvm.h"

#include <cstring>
#include <new>

namespace {

// Init pushes these in order, so a name's place here is its index in _systemstrings.
const SQChar *const system_string_names[] = {
	"null", "table", "array", "closure", "string", "userdata", "integer", "float",
	"userpointer", "function", "generator", "thread", "class", "instance", "bool",
};

// A name's place is the number Init stores for it in _metamethodsmap, so the order must follow the
// MT_ numbering: "_add" gives 0, "_sub" gives 1. A list shorter than MT_LAST would end in null
// pointers, which Init would pass on to strlen.
const SQChar *const metamethod_names[MT_LAST] = {
	"_add", "_sub", "_mul", "_div", "_unm", "_modulo", "_set", "_get", "_typeof",
	"_nexti", "_cmp", "_call", "_cloned", "_newslot", "_delslot", "_tostring",
	"_newmember", "_inherited",
};

// True for the types whose payload MarkObject may cast to SQCollectable. Everything else, strings
// and null included, is left to reference counting alone.
bool is_collectable(SQObjectType t)
{
	switch(t) {
		case OT_TABLE:
		case OT_ARRAY:
		case OT_USERDATA:
		case OT_CLOSURE:
		case OT_NATIVECLOSURE:
		case OT_GENERATOR:
		case OT_THREAD:
		case OT_FUNCPROTO:
		case OT_CLASS:
		case OT_INSTANCE:
		case OT_OUTER:
			return true;
		default:
			return false;
	}
}

} // namespace

SQSharedState::SQSharedState() :
	_metamethods(nullptr), _systemstrings(nullptr), _stringtable(nullptr), _gc_chain(nullptr),
	_gc_marklist(nullptr), _compilererrorhandler(nullptr), _printfunc(nullptr), _errorfunc(nullptr),
	_debuginfo(false), _notifyallexceptions(false), _foreignptr(nullptr), _releasehook(nullptr),
	_scratchpad(nullptr), _scratchpadsize(0)
{
}

void SQSharedState::Init()
{
	_gc_chain = nullptr;
	_scratchpad = nullptr;
	_scratchpadsize = 0;
	// The string table has to come first: every SQSTR_FROM below, and those in
	// CreateDefaultDelegate, intern through it.
	_stringtable = sq_new_object<SQStringTable>(this);
	_metamethods = sq_new_object<SQObjectPtrVec>();
	_systemstrings = sq_new_object<SQObjectPtrVec>();
	_metamethodsmap = SQTable::Create(this, MT_LAST - 1);
	for(const SQChar *name : system_string_names) {
		_systemstrings->push_back(SQSTR_FROM(this, name));
	}
	for(SQInteger i = 0; i < MT_LAST; i++) {
		SQObjectPtr name = SQSTR_FROM(this, metamethod_names[i]);
		_metamethods->push_back(name);
		_table(_metamethodsmap)->NewSlot(name, SQObjectPtr(i));
	}
	_constructoridx = SQSTR_FROM(this, "constructor");
	_registry = SQTable::Create(this, 0);
	_consttable = SQTable::Create(this, 0);
	_table_default_delegate = CreateDefaultDelegate(this, _table_default_delegate_funcz);
	_array_default_delegate = CreateDefaultDelegate(this, _array_default_delegate_funcz);
	_string_default_delegate = CreateDefaultDelegate(this, _string_default_delegate_funcz);
	_number_default_delegate = CreateDefaultDelegate(this, _number_default_delegate_funcz);
	_closure_default_delegate = CreateDefaultDelegate(this, _closure_default_delegate_funcz);
	_generator_default_delegate = CreateDefaultDelegate(this, _generator_default_delegate_funcz);
	_thread_default_delegate = CreateDefaultDelegate(this, _thread_default_delegate_funcz);
	_class_default_delegate = CreateDefaultDelegate(this, _class_default_delegate_funcz);
	_instance_default_delegate = CreateDefaultDelegate(this, _instance_default_delegate_funcz);
	_weakref_default_delegate = CreateDefaultDelegate(this, _weakref_default_delegate_funcz);
}

namespace {

void finalize_table(SQObjectPtr &t)
{
	// The type test lets the destructor run on a state whose Init was never called, where these
	// values are not tables.
	if(sq_type(t) == OT_TABLE) {
		_table(t)->Finalize();
	}
	t.Null();
}

} // namespace

// The order matters. The host's hook runs while everything still exists, then the roots are
// dropped, then the sweep breaks the remaining cycles. The string table goes after all holders of
// strings, because a released string removes itself from that table and the table's destructor
// asserts that it is empty.
SQSharedState::~SQSharedState()
{
	if(_releasehook) {
		SQRELEASEHOOK hook = _releasehook;
		// Cleared before the call, so the hook cannot be started a second time from within itself.
		_releasehook = nullptr;
		hook(_foreignptr, 0);
	}
	_constructoridx.Null();
	finalize_table(_registry);
	finalize_table(_consttable);
	finalize_table(_metamethodsmap);
	if(_systemstrings) {
		while(!_systemstrings->empty()) {
			_systemstrings->pop_back();
		}
	}
	if(sq_type(_root_vm) == OT_THREAD) {
		_thread(_root_vm)->Finalize();
	}
	_root_vm.Null();
	_table_default_delegate.Null();
	_array_default_delegate.Null();
	_string_default_delegate.Null();
	_number_default_delegate.Null();
	_closure_default_delegate.Null();
	_generator_default_delegate.Null();
	_thread_default_delegate.Null();
	_class_default_delegate.Null();
	_instance_default_delegate.Null();
	_weakref_default_delegate.Null();
	// Host references must go before the sweep; an object still held here would stay on the chain
	// and trip the assertion below.
	_refs_table.Finalize();
	SweepChain();
	assert(_gc_chain == nullptr && "objects left after the final sweep");
	if(_metamethods) {
		sq_delete_object(_metamethods);
	}
	if(_systemstrings) {
		sq_delete_object(_systemstrings);
	}
	if(_stringtable) {
		sq_delete_object(_stringtable);
	}
	sq_vm_free(_scratchpad, SQUnsignedInteger(_scratchpadsize));
}

SQInteger SQSharedState::GetMetaMethodIdxByName(const SQObjectPtr &name)
{
	if(sq_type(name) != OT_STRING) {
		return -1;
	}
	SQObjectPtr ret;
	if(_table(_metamethodsmap)->Get(name, ret)) {
		return _integer(ret);
	}
	return -1;
}

SQChar *SQSharedState::GetScratchPad(SQInteger size)
{
	if(size > 0) {
		SQInteger newsize;
		if(_scratchpadsize < size) {
			// Grows to one and a half times the request: asking for 100 allocates 150, and a later
			// request for 120 reuses that buffer. A size of zero or less skips this and returns
			// the current buffer, which is null until the first growth.
			newsize = SQInteger(sq_checked_size(SQUnsignedInteger(size), 1, SQUnsignedInteger(size / 2)));
			_scratchpad = static_cast<SQChar *>(sq_vm_realloc(_scratchpad, SQUnsignedInteger(_scratchpadsize), SQUnsignedInteger(newsize)));
			_scratchpadsize = newsize;
		}
	}
	return _scratchpad;
}

void SQSharedState::MarkObject(const SQObject &o, SQCollectable **chain)
{
	if(is_collectable(sq_type(o))) {
		MarkObject(static_cast<SQCollectable *>(_refcounted(o)), chain);
	}
}

// Moves an object from _gc_chain to the work list, which is linked through _next only. Once
// marking is done, whatever is still on _gc_chain is unreachable. The flag shares the word with
// the reference count and is set first, so a second path to the object, or a cycle, stops at the
// test above.
void SQSharedState::MarkObject(SQCollectable *c, SQCollectable **)
{
	if(c->_uiRef & MARK_FLAG) {
		return;
	}
	c->_uiRef |= MARK_FLAG;
	SQSharedState *ss = c->_sharedstate;
	SQCollectable::RemoveFromChain(&ss->_gc_chain, c);
	c->_next = ss->_gc_marklist;
	ss->_gc_marklist = c;
}

void SQSharedState::DrainMarkList(SQCollectable **chain)
{
	while(_gc_marklist) {
		SQCollectable *c = _gc_marklist;
		// Unlinked before Mark runs, since Mark may push further objects onto the head of this
		// same list. The loop ends when no newly marked object is left.
		_gc_marklist = c->_next;
		c->_next = nullptr;
		c->Mark(chain);
		SQCollectable::AddToChain(chain, c);
	}
}

namespace {

// The first object from c on that is not dying. An object whose count is 0
// is already on the release work list (a collection was started from a
// release hook); the work list frees it, the sweep must not touch it.
SQCollectable *first_alive(SQCollectable *c)
{
	while(c && c->_uiRef == 0) {
		c = c->_next;
	}
	return c;
}

} // namespace

// The walk holds a reference of its own on the current object, so Finalize cannot free it
// underfoot. Take A and B that refer only to each other, with A first: finalizing A brings B's
// count to 0, so the walk never reaches B, and A is released on its own turn. The result is then
// 1, though both are gone.
SQInteger SQSharedState::SweepChain()
{
	SQInteger n = 0;
	SQCollectable *t = first_alive(_gc_chain);
	if(!t) {
		return 0;
	}
	t->_uiRef++;
	while(t) {
		t->Finalize();
		// Read only after Finalize, which may have taken neighbours off the chain, and held before
		// t is let go, because releasing t could free it.
		SQCollectable *nx = first_alive(t->_next);
		if(nx) {
			nx->_uiRef++;
		}
		if(--t->_uiRef == 0) {
			sq_release_dead(t->GetType(), t);
		}
		t = nx;
		n++;
	}
	return n;
}

// Marks from the roots and follows all references. A new collectable member of the shared state
// must be added here, or the sweep would treat what it holds as garbage. The string members need
// no entry, as strings are not collectable.
void SQSharedState::RunMark(SQVM *, SQCollectable **tchain)
{
	MarkObject(_root_vm, tchain);
	_refs_table.Mark(tchain);
	MarkObject(_registry, tchain);
	MarkObject(_consttable, tchain);
	MarkObject(_metamethodsmap, tchain);
	MarkObject(_table_default_delegate, tchain);
	MarkObject(_array_default_delegate, tchain);
	MarkObject(_string_default_delegate, tchain);
	MarkObject(_number_default_delegate, tchain);
	MarkObject(_generator_default_delegate, tchain);
	MarkObject(_thread_default_delegate, tchain);
	MarkObject(_closure_default_delegate, tchain);
	MarkObject(_class_default_delegate, tchain);
	MarkObject(_instance_default_delegate, tchain);
	MarkObject(_weakref_default_delegate, tchain);
	DrainMarkList(tchain);
}

SQInteger SQSharedState::CollectGarbage(SQVM *vm)
{
	SQCollectable *tchain = nullptr;
	RunMark(vm, &tchain);
	SQInteger n = SweepChain();
	// Whatever is still on the chain now was made during the sweep (by a
	// release hook) or kept alive by one; it joins the survivors instead of
	// being lost from every chain.
	while(_gc_chain) {
		SQCollectable *c = _gc_chain;
		SQCollectable::RemoveFromChain(&_gc_chain, c);
		SQCollectable::AddToChain(&tchain, c);
	}
	// A flag left set would make the next MarkObject return early and leave a live object on
	// _gc_chain to be swept.
	for(SQCollectable *t = tchain; t; t = t->_next) {
		t->UnMark();
	}
	_gc_chain = tchain;
	return n;
}

SQInteger SQSharedState::ResurrectUnreachable(SQVM *vm)
{
	SQCollectable *tchain = nullptr;
	RunMark(vm, &tchain);
	SQCollectable *resurrected = _gc_chain;
	// Put back before the array is created, so that the array joins the survivors and not the list
	// being walked.
	_gc_chain = tchain;
	SQInteger n = 0;
	SQObjectPtr ret;
	if(resurrected) {
		if(first_alive(resurrected)) {
			ret = SQArray::Create(this, 0);
		}
		SQCollectable *rlast = nullptr;
		for(SQCollectable *c = resurrected; c; c = c->_next) {
			// Recorded even for dying objects, because the splice below needs the true end of the
			// list.
			rlast = c;
			if(c->_uiRef == 0) {
				continue;  // dying already (see first_alive)
			}
			SQObjectType type = c->GetType();
			// Prototypes and outers are counted but not handed to the script, so the number can
			// exceed the array's length: an unreachable closure and its prototype give 2 and an
			// array of one.
			if(type != OT_FUNCPROTO && type != OT_OUTER) {
				SQObject sqo;
				sqo._type = type;
				sqo._unVal.raw = 0;
				sqo._unVal.pRefCounted = c;
				_array(ret)->Append(sqo);
			}
			n++;
		}
		rlast->_next = _gc_chain;
		if(_gc_chain) {
			_gc_chain->_prev = rlast;
		}
		_gc_chain = resurrected;
	}
	for(SQCollectable *t = _gc_chain; t; t = t->_next) {
		t->UnMark();
	}
	vm->Push(ret);
	return n;
}

// Reads entries until one with a null name. The table and each closure sit in a holder from the
// start, so the early return releases what was built so far.
SQObjectPtr CreateDefaultDelegate(SQSharedState *ss, const SQRegFunction *funcz)
{
	SQTable *t = SQTable::Create(ss, 0);
	SQObjectPtr holder(t);
	for(SQInteger i = 0; funcz[i].name; i++) {
		SQNativeClosure *nc = SQNativeClosure::Create(ss, funcz[i].f, 0);
		SQObjectPtr ncholder(nc);
		nc->_name = SQSTR_FROM(ss, funcz[i].name);
		if(!SetNativeParamsCheck(nc, funcz[i].nparamscheck, funcz[i].typemask)) {
			return SQObjectPtr();
		}
		t->NewSlot(SQSTR_FROM(ss, funcz[i].name), ncholder);
	}
	return holder;
}

// --- the reference table ------------------------------------------------------

RefTable::RefTable() : _numofslots(0), _slotused(0), _nodes(nullptr), _freelist(nullptr), _buckets(nullptr)
{
	// The number of slots must be a power of two, as Get and Resize mask the hash with _numofslots
	// - 1; doubling from 4 keeps it so.
	AllocNodes(4);
}

RefTable::~RefTable()
{
	for(SQUnsignedInteger i = 0; i < _numofslots; i++) {
		_nodes[i].obj.~SQObjectPtr();
	}
	sq_vm_free(_buckets, _numofslots * (sizeof(RefNode *) + sizeof(RefNode)));
}

// One block holds the bucket heads followed by the nodes, so freeing _buckets frees both. The
// members are overwritten without releasing the old block; Resize saves the old pointers first.
void RefTable::AllocNodes(SQUnsignedInteger size)
{
	SQUnsignedInteger bytes = sq_checked_size(size, sizeof(RefNode *) + sizeof(RefNode));
	void *mem = sq_vm_malloc(bytes);
	RefNode **bucks = static_cast<RefNode **>(mem);
	RefNode *nodes = reinterpret_cast<RefNode *>(bucks + size);
	for(SQUnsignedInteger n = 0; n < size; n++) {
		bucks[n] = nullptr;
		new (&nodes[n].obj) SQObjectPtr();
		nodes[n].refs = 0;
		nodes[n].next = n + 1 < size ? &nodes[n + 1] : nullptr;
	}
	_buckets = bucks;
	_nodes = nodes;
	_freelist = nodes;
	_numofslots = size;
	_slotused = 0;
}

// On a hit, prev is the node before it in the bucket, or null at the head. After an add it says
// nothing about the new node, which Add links in at the head; Release, which relies on prev,
// passes add as false.
RefTable::RefNode *RefTable::Get(const SQObject &obj, SQHash &mainpos, RefNode **prev, bool add)
{
	mainpos = HashObj(obj) & (_numofslots - 1);
	*prev = nullptr;
	RefNode *ref;
	for(ref = _buckets[mainpos]; ref; ref = ref->next) {
		if(sq_isidentical(ref->obj, obj)) {
			return ref;
		}
		*prev = ref;
	}
	if(add) {
		if(_slotused == _numofslots) {
			Resize(_numofslots * 2);
			// The mask has changed with the size, so the bucket found above no longer applies.
			mainpos = HashObj(obj) & (_numofslots - 1);
		}
		ref = Add(mainpos, obj);
	}
	return ref;
}

RefTable::RefNode *RefTable::Add(SQHash mainpos, const SQObject &obj)
{
	RefNode *newnode = _freelist;
	assert(newnode && newnode->refs == 0);
	newnode->obj = obj;
	// The free list must advance before the node's next is reused for the bucket chain.
	_freelist = _freelist->next;
	newnode->next = _buckets[mainpos];
	_buckets[mainpos] = newnode;
	_slotused++;
	return newnode;
}

void RefTable::Resize(SQUnsignedInteger size)
{
	RefNode **oldbucks = _buckets;
	RefNode *oldnodes = _nodes;
	SQUnsignedInteger oldnumofslots = _numofslots;
	AllocNodes(size);
	for(SQUnsignedInteger n = 0; n < oldnumofslots; n++) {
		RefNode &t = oldnodes[n];
		// A value asked for its count without an entry holds a node with no
		// references; it moves along like the others.
		if(sq_type(t.obj) != OT_NULL) {
			// Copied into the new node before the old one is destroyed, so the value stays
			// referenced throughout the move.
			RefNode *nn = Add(HashObj(t.obj) & (_numofslots - 1), t.obj);
			nn->refs = t.refs;
		}
		t.obj.~SQObjectPtr();
	}
	sq_vm_free(oldbucks, oldnumofslots * (sizeof(RefNode *) + sizeof(RefNode)));
}

void RefTable::AddRef(const SQObject &obj)
{
	SQHash mainpos;
	RefNode *prev;
	RefNode *ref = Get(obj, mainpos, &prev, true);
	ref->refs++;
}

bool RefTable::Release(const SQObject &obj)
{
	SQHash mainpos;
	RefNode *prev;
	RefNode *ref = Get(obj, mainpos, &prev, false);
	if(!ref || ref->refs == 0) {
		// Never added (or only asked for): nothing to release.
		return false;
	}
	if(--ref->refs == 0) {
		if(prev) {
			prev->next = ref->next;
		}
		else {
			_buckets[mainpos] = ref->next;
		}
		// The node goes back to the free list and _slotused falls with it; Get takes the two to
		// agree when it decides whether to grow.
		ref->next = _freelist;
		_freelist = ref;
		_slotused--;
		ref->obj.Null();
		return true;
	}
	return false;
}

SQUnsignedInteger RefTable::GetRefCount(const SQObject &obj)
{
	SQHash mainpos;
	RefNode *prev;
	// Asking adds an entry with a count of 0 for an unknown value. That entry takes a slot, may
	// cause a resize and keeps the value referenced, and Release alone does not remove it.
	RefNode *ref = Get(obj, mainpos, &prev, true);
	return ref->refs;
}

void RefTable::Mark(SQCollectable **chain)
{
	// Walks free nodes too; their null values are ignored by MarkObject. Entries with a count of 0
	// act as roots like the others.
	for(SQUnsignedInteger n = 0; n < _numofslots; n++) {
		SQSharedState::MarkObject(_nodes[n].obj, chain);
	}
}

void RefTable::Finalize()
{
	for(SQUnsignedInteger n = 0; n < _numofslots; n++) {
		// Drops the values only; the nodes and buckets stay allocated until the destructor.
		_nodes[n].obj.Null();
	}
}

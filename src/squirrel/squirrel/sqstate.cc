#include "sqstate.h"

#include "sqstring.h"
#include "sqtable.h"

namespace {

const SQChar *const system_string_names[] = {
	"null", "table", "array", "closure", "string", "userdata", "integer", "float",
	"userpointer", "function", "generator", "thread", "class", "instance", "bool",
};

const SQChar *const metamethod_names[MT_LAST] = {
	"_add", "_sub", "_mul", "_div", "_unm", "_modulo", "_set", "_get", "_typeof",
	"_nexti", "_cmp", "_call", "_cloned", "_newslot", "_delslot", "_tostring",
	"_newmember", "_inherited",
};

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
	_gc_marklist(nullptr), _scratchpad(nullptr), _scratchpadsize(0)
{
}

void SQSharedState::Init()
{
	_gc_chain = nullptr;
	_scratchpad = nullptr;
	_scratchpadsize = 0;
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
}

SQSharedState::~SQSharedState()
{
	_constructoridx.Null();
	if(sq_type(_metamethodsmap) == OT_TABLE) {
		_table(_metamethodsmap)->Finalize();
	}
	_metamethodsmap.Null();
	if(_systemstrings) {
		while(!_systemstrings->empty()) {
			_systemstrings->pop_back();
		}
	}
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
			newsize = SQInteger(sq_checked_size(SQUnsignedInteger(size), 1, SQUnsignedInteger(size / 2)));
			_scratchpad = static_cast<SQChar *>(sq_vm_realloc(_scratchpad, SQUnsignedInteger(_scratchpadsize), SQUnsignedInteger(newsize)));
			_scratchpadsize = newsize;
		}
		else if(size <= _scratchpadsize / 32) {
			newsize = _scratchpadsize / 2;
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
		_gc_marklist = c->_next;
		c->_next = nullptr;
		c->Mark(chain);
		SQCollectable::AddToChain(chain, c);
	}
}

SQInteger SQSharedState::SweepChain()
{
	SQInteger n = 0;
	SQCollectable *t = _gc_chain;
	if(!t) {
		return 0;
	}
	t->_uiRef++;
	while(t) {
		t->Finalize();
		SQCollectable *nx = t->_next;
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

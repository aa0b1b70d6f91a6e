// Script classes and their instances: members, locking, attributes, instance
// creation and iteration.

#include "sqclass.h"

#include "sqclosure.h"
#include "sqstate.h"

#include <new>

// --- classes ----------------------------------------------------------------

SQClass::SQClass(SQSharedState *ss, SQClass *base) :
	SQCollectable(ss), _members(nullptr), _base(base), _typetag(nullptr), _hook(nullptr), _locked(false),
	_constructoridx(-1), _udsize(0)
{
	// A derived class starts as a full copy of its base: field defaults with their attributes,
	// methods, metamethods, constructor index and user-data size. Lookups therefore never climb
	// the base chain, and a member added to the base afterwards does not reach classes that
	// already exist.
	if(_base) {
		_constructoridx = _base->_constructoridx;
		_udsize = _base->_udsize;
		_defaultvalues.copy(base->_defaultvalues);
		_methods.copy(base->_methods);
		for(int i = 0; i < MT_LAST; i++) {
			_metamethods[i] = base->_metamethods[i];
		}
		__ObjAddRef(_base);
	}
	// The cloned table stores plain indices, which stay valid because both member vectors were
	// copied in the same order. If the base has two fields, 0x02000000 and 0x02000001, the first
	// new field here becomes 0x02000002.
	_members = base ? base->_members->Clone() : SQTable::Create(ss, 0);
	__ObjAddRef(_members);
}

SQClass *SQClass::Create(SQSharedState *ss, SQClass *base)
{
	return sq_new_object<SQClass>(ss, base);
}

SQClass::~SQClass()
{
	Finalize();
}

void SQClass::Release()
{
	if(_hook) {
		_hook(_typetag, 0);
	}
	sq_delete_object(this);
}

void SQClass::Finalize()
{
	// Dropping these references breaks cycles, such as a static value that refers back to its own
	// class. The function can run twice, once from the collector and again from the destructor, so
	// each step must tolerate a class that is already emptied.
	_attributes.Null();
	// Entries are emptied but not removed, because instances still read _defaultvalues.size() to
	// know how many slots they own.
	for(SQUnsignedInteger i = 0; i < _defaultvalues.size(); i++) {
		_defaultvalues[i].val.Null();
		_defaultvalues[i].attrs.Null();
	}
	_methods.resize(0);
	for(int i = 0; i < MT_LAST; i++) {
		_metamethods[i].Null();
	}
	__ObjRelease(_members);
	__ObjRelease(_base);
}

void SQClass::Mark(SQCollectable **chain)
{
	// Null after Finalize, as is _base for a class without a parent.
	if(_members) {
		SQSharedState::MarkObject(_members, chain);
	}
	if(_base) {
		SQSharedState::MarkObject(_base, chain);
	}
	SQSharedState::MarkObject(_attributes, chain);
	for(SQUnsignedInteger i = 0; i < _defaultvalues.size(); i++) {
		SQSharedState::MarkObject(_defaultvalues[i].val, chain);
		SQSharedState::MarkObject(_defaultvalues[i].attrs, chain);
	}
	for(SQUnsignedInteger i = 0; i < _methods.size(); i++) {
		SQSharedState::MarkObject(_methods[i].val, chain);
		SQSharedState::MarkObject(_methods[i].attrs, chain);
	}
	for(int i = 0; i < MT_LAST; i++) {
		SQSharedState::MarkObject(_metamethods[i], chain);
	}
}

void SQClass::Lock()
{
	// Locking always covers the whole base chain, so the walk can stop at
	// the first class that is locked already.
	for(SQClass *c = this; c && !c->_locked; c = c->_base) {
		c->_locked = true;
	}
}

bool SQClass::NewSlot(SQSharedState *ss, const SQObjectPtr &key, const SQObjectPtr &val, bool bstatic)
{
	if(!_members) {
		return false;  // finalized
	}
	// Functions count as static even without bstatic: they live in the class and take no instance
	// slot, so a locked class still accepts them.
	bool is_function = sq_type(val) == OT_CLOSURE || sq_type(val) == OT_NATIVECLOSURE;
	bool belongs_to_static_table = is_function || bstatic;
	if(_locked && !belongs_to_static_table) {
		return false;
	}
	SQObjectPtr temp;
	bool present = _members->Get(key, temp);
	// An existing field keeps its index and only its default changes. Instances created earlier
	// hold their own copy of the old default and do not see the new one. On a locked class only a
	// function or a static value gets this far.
	if(present && _isfield(temp)) {
		_defaultvalues[SQUnsignedInteger(_member_idx(temp))].val = val;
		return true;
	}
	if(belongs_to_static_table) {
		SQInteger mmidx;
		// A function with a metamethod's name goes into _metamethods alone. It gets no entry in
		// _members, so Get, Next and the attribute calls do not find it.
		if(is_function && (mmidx = ss->GetMetaMethodIdxByName(key)) != -1) {
			_metamethods[mmidx] = val;
			return true;
		}
		SQObjectPtr theval = val;
		if(_base && sq_type(val) == OT_CLOSURE) {
			// `base` inside the method must refer to this class's base.
			theval = _closure(val)->Clone();
			// Clone leaves _base null, so the pointer is set and counted here. Working on a clone
			// keeps the caller's closure unchanged, which matters when the same function is put
			// into several classes.
			_closure(theval)->_base = _base;
			__ObjAddRef(_base);
		}
		if(!present) {
			// The index must fit the low 24 bits, since the bits above them carry the member type.
			if(_methods.size() >= MEMBER_MAX_COUNT) {
				return false;
			}
			if(sq_isidentical(ss->_constructoridx, key)) {
				_constructoridx = SQInteger(_methods.size());
			}
			SQClassMember m;
			m.val = theval;
			// The index is taken from the size before push_back, so the table entry and the new
			// vector element agree. With four methods present, the fifth is stored as 0x01000004.
			_members->NewSlot(key, SQObjectPtr(_make_method_idx(SQInteger(_methods.size()))));
			_methods.push_back(m);
		}
		else {
			// Overriding an inherited method reuses its index. The base has its own vector and
			// keeps its version.
			_methods[SQUnsignedInteger(_member_idx(temp))].val = theval;
		}
		return true;
	}
	if(_defaultvalues.size() >= MEMBER_MAX_COUNT) {
		return false;
	}
	SQClassMember m;
	m.val = val;
	_members->NewSlot(key, SQObjectPtr(_make_field_idx(SQInteger(_defaultvalues.size()))));
	_defaultvalues.push_back(m);
	return true;
}

bool SQClass::Get(const SQObjectPtr &key, SQObjectPtr &val)
{
	SQObjectPtr idx;
	if(_members && _members->Get(key, idx)) {
		if(_isfield(idx)) {
			// A default held as a weak reference is returned as the object it refers to; methods
			// are returned as stored.
			val = _realval(_defaultvalues[SQUnsignedInteger(_member_idx(idx))].val);
		}
		else {
			val = _methods[SQUnsignedInteger(_member_idx(idx))].val;
		}
		return true;
	}
	return false;
}

SQInteger SQClass::Next(const SQObjectPtr &refpos, SQObjectPtr &outkey, SQObjectPtr &outval)
{
	if(!_members) {
		return -1;
	}
	SQObjectPtr oval;
	// The table holds encoded indices, so each one is translated to the member's value before it
	// reaches the caller. At the end, -1 is passed on and outval stays untouched.
	SQInteger idx = _members->Next(false, refpos, outkey, oval);
	if(idx != -1) {
		if(_ismethod(oval)) {
			outval = _methods[SQUnsignedInteger(_member_idx(oval))].val;
		}
		else {
			outval = _realval(_defaultvalues[SQUnsignedInteger(_member_idx(oval))].val);
		}
	}
	return idx;
}

bool SQClass::SetAttributes(const SQObjectPtr &key, const SQObjectPtr &val)
{
	SQObjectPtr idx;
	// Attributes sit beside the member's value in this class's own vectors, so a change here does
	// not affect the base or classes already derived from it.
	if(_members && _members->Get(key, idx)) {
		if(_isfield(idx)) {
			_defaultvalues[SQUnsignedInteger(_member_idx(idx))].attrs = val;
		}
		else {
			_methods[SQUnsignedInteger(_member_idx(idx))].attrs = val;
		}
		return true;
	}
	return false;
}

bool SQClass::GetAttributes(const SQObjectPtr &key, SQObjectPtr &outval)
{
	SQObjectPtr idx;
	if(_members && _members->Get(key, idx)) {
		outval = _isfield(idx) ? _defaultvalues[SQUnsignedInteger(_member_idx(idx))].attrs
		                       : _methods[SQUnsignedInteger(_member_idx(idx))].attrs;
		return true;
	}
	return false;
}

SQInstance *SQClass::CreateInstance()
{
	// Locking comes before the block is sized. From then on the field count is fixed, and
	// instances rely on it to find, mark and release their slots.
	if(!_locked) {
		Lock();
	}
	return SQInstance::Create(_sharedstate, this);
}

// --- instances --------------------------------------------------------------

SQUnsignedInteger SQInstance::BlockSize(const SQClass *c)
{
	SQUnsignedInteger n = c->_defaultvalues.size();
	// One slot is already part of sizeof(SQInstance), so three fields need two extra ones. A class
	// without fields still has that one slot.
	SQUnsignedInteger slots = n > 0 ? n - 1 : 0;
	return sq_checked_size(slots, sizeof(SQObjectPtr), sizeof(SQInstance) + SQUnsignedInteger(c->_udsize));
}

void SQInstance::Init(SQSharedState *)
{
	// This also runs for clones, which therefore start without the source's release hook and with
	// their own user-data pointer.
	_userpointer = nullptr;
	_hook = nullptr;
	__ObjAddRef(_class);
	// The class keeps its member table alive; the instance holds it uncounted.
	_delegate = _class->_members;
}

SQInstance::SQInstance(SQSharedState *ss, SQClass *c, SQInteger memsize) : SQDelegable(ss), _memsize(memsize)
{
	_class = c;
	SQUnsignedInteger nvalues = _class->_defaultvalues.size();
	SQObjectPtr *vals = _values;
	for(SQUnsignedInteger n = 0; n < nvalues; n++) {
		// The memory behind the first slot is raw, so values are constructed in place; plain
		// assignment would try to release garbage as an old value.
		new (&vals[n]) SQObjectPtr(_class->_defaultvalues[n].val);
	}
	Init(ss);
}

SQInstance::SQInstance(SQSharedState *ss, SQInstance *i, SQInteger memsize) : SQDelegable(ss), _memsize(memsize)
{
	_class = i->_class;
	SQUnsignedInteger nvalues = _class->_defaultvalues.size();
	SQObjectPtr *vals = _values;
	const SQObjectPtr *src = i->_values;
	for(SQUnsignedInteger n = 0; n < nvalues; n++) {
		new (&vals[n]) SQObjectPtr(src[n]);
	}
	Init(ss);
}

SQInstance *SQInstance::Create(SQSharedState *ss, SQClass *theclass)
{
	SQUnsignedInteger size = BlockSize(theclass);
	void *mem = sq_vm_malloc(size);
	SQInstance *newinst = new (mem) SQInstance(ss, theclass, SQInteger(size));
	if(theclass->_udsize) {
		// The user-data area is the tail of the block. With _udsize 8, the pointer is the block's
		// address plus size minus 8.
		newinst->_userpointer = static_cast<char *>(mem) + size - SQUnsignedInteger(theclass->_udsize);
	}
	return newinst;
}

SQInstance *SQInstance::Clone(SQSharedState *ss)
{
	SQUnsignedInteger size = BlockSize(_class);
	void *mem = sq_vm_malloc(size);
	SQInstance *newinst = new (mem) SQInstance(ss, this, SQInteger(size));
	if(_class->_udsize) {
		// The clone gets an area of its own, but the source's bytes are not copied into it.
		newinst->_userpointer = static_cast<char *>(mem) + size - SQUnsignedInteger(_class->_udsize);
	}
	return newinst;
}

SQInstance::~SQInstance()
{
	if(_class) {
		Finalize();
	}
	_delegate = nullptr;  // never counted
}

void SQInstance::Release()
{
	// The count is raised while the hook runs, so that a reference the hook takes and drops does
	// not bring it to zero and start a second release.
	_uiRef++;
	if(_hook) {
		_hook(_userpointer, 0);
	}
	_uiRef--;
	if(_uiRef > 0) {
		return;  // the hook kept the instance
	}
	// Read before the destructor ends the object's life. The size is stored in the instance
	// because the class it was computed from may be gone by then.
	SQInteger size = _memsize;
	this->~SQInstance();
	sq_vm_free(this, SQUnsignedInteger(size));
}

void SQInstance::Finalize()
{
	if(!_class) {
		return;
	}
	// The count must be read first, as releasing the class may destroy it. Nulling the slots is
	// also what frees those past the first, since the destructor covers only the declared one.
	SQUnsignedInteger nvalues = _class->_defaultvalues.size();
	__ObjRelease(_class);
	SQObjectPtr *vals = _values;
	for(SQUnsignedInteger i = 0; i < nvalues; i++) {
		vals[i].Null();
	}
}

void SQInstance::Mark(SQCollectable **chain)
{
	if(!_class) {
		return;
	}
	SQSharedState::MarkObject(_class, chain);
	SQUnsignedInteger nvalues = _class->_defaultvalues.size();
	SQObjectPtr *vals = _values;
	for(SQUnsignedInteger i = 0; i < nvalues; i++) {
		SQSharedState::MarkObject(vals[i], chain);
	}
}

bool SQInstance::GetMetaMethod(SQVM *, SQMetaMethod mm, SQObjectPtr &res)
{
	// Inherited metamethods were copied into the class when it was created, so one lookup is
	// enough. Null means that the class defines none.
	if(_class && sq_type(_class->_metamethods[mm]) != OT_NULL) {
		res = _class->_metamethods[mm];
		return true;
	}
	return false;
}

bool SQInstance::Get(const SQObjectPtr &key, SQObjectPtr &val)
{
	const SQObject *v = FindMember(key);
	if(v) {
		val = *v;
		return true;
	}
	return false;
}

bool SQInstance::Set(const SQObjectPtr &key, const SQObjectPtr &val)
{
	// Only fields can be written through an instance. A key that names a method or static value
	// gives false, although Get can read it.
	SQObjectPtr *slot = FindField(key);
	if(slot) {
		*slot = val;
		return true;
	}
	return false;
}

bool SQInstance::InstanceOf(SQClass *trg) const
{
	// The walk starts at the instance's own class, so an instance of a class counts as an instance
	// of that same class. A finalized instance has no class and matches nothing.
	for(SQClass *parent = _class; parent; parent = parent->_base) {
		if(parent == trg) {
			return true;
		}
	}
	return false;
}

// Reference counting, weak references and the base classes of every engine
// object.

#include "sqobject.h"

#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"

namespace {

// The release work list. The engine is single-threaded per shared state, but
// different threads may run different states, so the list is per thread.
thread_local SQCollectable *release_pending = nullptr;
// True while an outermost sq_release_dead is at work on this thread; objects dying meanwhile are
// queued.
thread_local bool release_running = false;

} // namespace

SQRefCounted::~SQRefCounted()
{
	// The weak reference may outlive the object, so it is made to read as null instead of pointing
	// at freed memory.
	if(_weakref) {
		_weakref->_obj._type = OT_NULL;
		_weakref->_obj._unVal.raw = 0;
	}
}

SQWeakRef *SQRefCounted::GetWeakRef(SQObjectType type)
{
	if(!_weakref) {
		// Neither side counts the other. The weak reference starts at count zero and lives by the
		// values that hold it.
		_weakref = sq_new_object<SQWeakRef>();
		_weakref->_obj._type = type;
		// Clearing the whole payload first keeps stray bits out of sq_isidentical, which compares
		// all 64.
		_weakref->_obj._unVal.raw = 0;
		_weakref->_obj._unVal.pRefCounted = this;
	}
	return _weakref;
}

void SQWeakRef::Release()
{
	// The tag is still counted only while the referent lives. Detaching it lets the next
	// GetWeakRef make a new one.
	if(ISREFCOUNTED(_obj._type)) {
		_obj._unVal.pRefCounted->_weakref = nullptr;
	}
	sq_delete_object(this);
}

void sq_release_dead(SQObjectType type, SQRefCounted *obj)
{
	// Strings and weak references hold no counted references: freeing them
	// cannot cascade.
	if(type == OT_STRING || type == OT_WEAKREF) {
		obj->Release();
		return;
	}
	// The cast requires every counted type other than the two above to derive from SQCollectable.
	SQCollectable *c = static_cast<SQCollectable *>(obj);
	if(release_running) {
		// Freed later by the outermost release. Its weak reference lets go
		// now, so that nothing can reach the dead object meanwhile.
		if(c->_weakref) {
			c->_weakref->_obj._type = OT_NULL;
			c->_weakref->_obj._unVal.raw = 0;
			// The destructor runs later, when the weak reference may itself be freed, so it must
			// not find this pointer.
			c->_weakref = nullptr;
		}
		c->_release_next = release_pending;
		release_pending = c;
		return;
	}
	release_running = true;
	// For a chain of three objects, this frees the first and queues the second; the loop frees the
	// second, which queues the third, then frees that. Native depth stays constant.
	c->Release();
	while(release_pending) {
		SQCollectable *n = release_pending;
		// Unlinked before Release, which frees `n` and may push new entries onto the list.
		release_pending = n->_release_next;
		n->_release_next = nullptr;
		n->Release();
	}
	release_running = false;
}

SQCollectable::SQCollectable(SQSharedState *ss) :
	_next(nullptr), _prev(nullptr), _sharedstate(ss), _release_next(nullptr)
{
	AddToChain(&ss->_gc_chain, this);
}

SQCollectable::~SQCollectable()
{
	// A marked object keeps its links here, so code that destroys one must see to its chain
	// itself.
	if(!(_uiRef & MARK_FLAG)) {
		RemoveFromChain(&_sharedstate->_gc_chain, this);
	}
}

void SQCollectable::AddToChain(SQCollectable **chain, SQCollectable *c)
{
	c->_prev = nullptr;
	c->_next = *chain;
	if(*chain) {
		(*chain)->_prev = c;
	}
	*chain = c;
}

void SQCollectable::RemoveFromChain(SQCollectable **chain, SQCollectable *c)
{
	// No predecessor is taken to mean the head, so `c` must really be on the given chain, or the
	// head is overwritten.
	if(c->_prev) {
		c->_prev->_next = c->_next;
	}
	else {
		*chain = c->_next;
	}
	if(c->_next) {
		c->_next->_prev = c->_prev;
	}
	c->_next = nullptr;
	c->_prev = nullptr;
}

SQDelegable::~SQDelegable()
{
	__ObjRelease(_delegate);
}

bool SQDelegable::SetDelegate(SQTable *mt)
{
	if(mt == static_cast<SQDelegable *>(this)) {
		return false;
	}
	// Refusing loops keeps delegate chains finite, which this walk itself relies on. A null `mt`
	// skips it and just clears the delegate.
	for(SQTable *t = mt; t; t = t->_delegate) {
		if(t == static_cast<SQDelegable *>(this)) {
			return false;
		}
	}
	// Counted before the old delegate is dropped: setting the same table again could otherwise
	// free it when this was its last reference.
	if(mt) {
		__ObjAddRef(mt);
	}
	__ObjRelease(_delegate);
	_delegate = mt;
	return true;
}

bool SQDelegable::GetMetaMethod(SQVM *, SQMetaMethod mm, SQObjectPtr &res)
{
	if(_delegate) {
		// The enum value indexes the list of metamethod names, so that list must keep the order of
		// SQMetaMethod.
		return _delegate->Get((*_sharedstate->_metamethods)[mm], res);
	}
	return false;
}

SQUnsignedInteger TranslateIndex(const SQObjectPtr &idx)
{
	switch(sq_type(idx)) {
		case OT_NULL:
			return 0;
		case OT_INTEGER:
			// A negative position turns into a huge index: -1 becomes 2^64 - 1.
			return SQUnsignedInteger(_integer(idx));
		default:
			assert(0 && "internal error: iteration position of a wrong type");
			// Reached only where assert is compiled out; the iteration position then reads as the
			// start.
			return 0;
	}
}

const SQChar *IdType2Name(SQObjectType type)
{
	switch(_RAW_TYPE(type)) {
		case _RT_NULL: return "null";
		case _RT_INTEGER: return "integer";
		case _RT_FLOAT: return "float";
		case _RT_BOOL: return "bool";
		case _RT_STRING: return "string";
		case _RT_TABLE: return "table";
		case _RT_ARRAY: return "array";
		case _RT_GENERATOR: return "generator";
		// Three tags share one name, so a type name cannot be turned back into a tag.
		case _RT_CLOSURE:
		case _RT_NATIVECLOSURE:
		case _RT_FUNCPROTO:
			return "function";
		case _RT_USERDATA:
		case _RT_USERPOINTER:
			return "userdata";
		case _RT_THREAD: return "thread";
		case _RT_CLASS: return "class";
		case _RT_INSTANCE: return "instance";
		case _RT_WEAKREF: return "weakref";
		case _RT_OUTER: return "outer";
		default: return nullptr;
	}
}

const SQChar *GetTypeName(const SQObject &obj)
{
	return IdType2Name(sq_type(obj));
}

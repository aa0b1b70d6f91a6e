#ifndef SQUIRREL_SQOBJECT_H
#define SQUIRREL_SQOBJECT_H

// Values and reference counting: the counted value SQObjectPtr, the base
// classes of every engine object, weak references and the metamethod indices.
//
// An object is freed as soon as its last counted reference goes. Freeing an
// object drops the references it holds; objects that die on the way are not
// freed from inside the first one's destructor but put on a work list that the
// outermost release drains, so a long chain of objects is freed in a loop and
// never by native recursion.

#include "squirrel.h"
#include "squtils.h"

#include <cassert>
#include <type_traits>

#define MARK_FLAG 0x80000000

enum SQMetaMethod {
	MT_ADD = 0,
	MT_SUB = 1,
	MT_MUL = 2,
	MT_DIV = 3,
	MT_UNM = 4,
	MT_MODULO = 5,
	MT_SET = 6,
	MT_GET = 7,
	MT_TYPEOF = 8,
	MT_NEXTI = 9,
	MT_CMP = 10,
	MT_CALL = 11,
	MT_CLONED = 12,
	MT_NEWSLOT = 13,
	MT_DELSLOT = 14,
	MT_TOSTRING = 15,
	MT_NEWMEMBER = 16,
	MT_INHERITED = 17,
	MT_LAST = 18
};

// Allocates an engine object through the memory hooks and constructs it.
template<typename T, typename... Args> T *sq_new_object(Args &&...args)
{
	void *mem = sq_vm_malloc(sizeof(T));
	return new (mem) T(static_cast<Args &&>(args)...);
}

// Destroys an object made by sq_new_object and gives its memory back.
template<typename T> void sq_delete_object(T *p, SQUnsignedInteger size = sizeof(T))
{
	p->~T();
	sq_vm_free(p, size);
}

struct SQRefCounted {
	SQRefCounted() : _uiRef(0), _weakref(nullptr) {}
	virtual ~SQRefCounted();
	virtual void Release() = 0;

	// The object's weak reference, made on first use with the given tag.
	SQWeakRef *GetWeakRef(SQObjectType type);

	SQUnsignedInteger _uiRef;  // bit 31 is the collector's mark flag
	SQWeakRef *_weakref;
};

// Called when the count of an object reached zero.
void sq_release_dead(SQObjectType type, SQRefCounted *obj);

__attribute__((always_inline)) inline void __AddRef(SQObjectType type, const SQObjectValue &unval)
{
	if(ISREFCOUNTED(type)) {
		unval.pRefCounted->_uiRef++;
	}
}

__attribute__((always_inline)) inline void __Release(SQObjectType type, const SQObjectValue &unval)
{
	if(ISREFCOUNTED(type)) {
		SQRefCounted *p = unval.pRefCounted;
		if(--p->_uiRef == 0) {
			sq_release_dead(type, p);
		}
	}
}

// Counted pointers to objects of a known class.
template<typename T> inline void __ObjAddRef(T *p)
{
	p->_uiRef++;
}

template<typename T> inline void __ObjRelease(T *&p)
{
	if(p) {
		T *t = p;
		p = nullptr;
		if(--t->_uiRef == 0) {
			sq_release_dead(T::ObjType, t);
		}
	}
}

template<typename T> concept SQObjectClass = std::is_base_of_v<SQRefCounted, T>;

struct SQObjectPtr : public SQObject {
	SQObjectPtr()
	{
		_type = OT_NULL;
		_unVal.raw = 0;
	}
	SQObjectPtr(const SQObjectPtr &o)
	{
		_type = o._type;
		_unVal = o._unVal;
		__AddRef(_type, _unVal);
	}
	SQObjectPtr(const SQObject &o)
	{
		_type = o._type;
		_unVal = o._unVal;
		__AddRef(_type, _unVal);
	}
	template<SQObjectClass T> SQObjectPtr(T *x)
	{
		assert(x);
		_type = T::ObjType;
		_unVal.raw = 0;
		_unVal.pRefCounted = x;
		x->_uiRef++;
	}
	SQObjectPtr(SQInteger i)
	{
		_type = OT_INTEGER;
		_unVal.nInteger = i;
	}
	SQObjectPtr(SQFloat f)
	{
		_type = OT_FLOAT;
		_unVal.raw = 0;
		_unVal.fFloat = f;
	}
	SQObjectPtr(bool b)
	{
		_type = OT_BOOL;
		_unVal.nInteger = b ? 1 : 0;
	}
	SQObjectPtr(SQUserPointer p)
	{
		_type = OT_USERPOINTER;
		_unVal.raw = 0;
		_unVal.pUserPointer = p;
	}
	// A text is no value; without this it would quietly become a bool.
	SQObjectPtr(const SQChar *) = delete;

	~SQObjectPtr() { __Release(_type, _unVal); }

	SQObjectPtr &operator=(const SQObjectPtr &o) { return Assign(o._type, o._unVal); }
	SQObjectPtr &operator=(const SQObject &o) { return Assign(o._type, o._unVal); }
	template<SQObjectClass T> SQObjectPtr &operator=(T *x)
	{
		assert(x);
		SQObjectValue v;
		v.raw = 0;
		v.pRefCounted = x;
		return Assign(T::ObjType, v);
	}
	SQObjectPtr &operator=(SQInteger i)
	{
		SQObjectValue v;
		v.nInteger = i;
		return Assign(OT_INTEGER, v);
	}
	SQObjectPtr &operator=(SQFloat f)
	{
		SQObjectValue v;
		v.raw = 0;
		v.fFloat = f;
		return Assign(OT_FLOAT, v);
	}
	SQObjectPtr &operator=(bool b)
	{
		SQObjectValue v;
		v.nInteger = b ? 1 : 0;
		return Assign(OT_BOOL, v);
	}
	SQObjectPtr &operator=(SQUserPointer p)
	{
		SQObjectValue v;
		v.raw = 0;
		v.pUserPointer = p;
		return Assign(OT_USERPOINTER, v);
	}
	SQObjectPtr &operator=(const SQChar *) = delete;

	// Stores of values that hold no reference, inline even where the
	// compiler would call the general assignment: the instruction loop's
	// results.
	// The assignment, inline: for the instruction loop's hottest copies.
	__attribute__((always_inline)) void Set(const SQObject &o)
	{
		SQObjectType oldtype = _type;
		SQObjectValue oldval = _unVal;
		_type = o._type;
		_unVal = o._unVal;
		__AddRef(_type, _unVal);
		__Release(oldtype, oldval);
	}
	__attribute__((always_inline)) void SetInteger(SQInteger i)
	{
		// Loops keep writing integers over integers: then only the value
		// changes and nothing needs releasing.
		if(_type == OT_INTEGER) [[likely]] {
			_unVal.nInteger = i;
			return;
		}
		SQObjectValue v;
		v.nInteger = i;
		SetPlain(OT_INTEGER, v);
	}
	__attribute__((always_inline)) void SetFloat(SQFloat f)
	{
		SQObjectValue v;
		v.raw = 0;
		v.fFloat = f;
		SetPlain(OT_FLOAT, v);
	}
	__attribute__((always_inline)) void SetBool(bool b)
	{
		SQObjectValue v;
		v.nInteger = b ? 1 : 0;
		SetPlain(OT_BOOL, v);
	}

	void Null()
	{
		SQObjectType t = _type;
		SQObjectValue v = _unVal;
		_type = OT_NULL;
		_unVal.raw = 0;
		__Release(t, v);
	}

private:
	__attribute__((always_inline)) void SetPlain(SQObjectType type, const SQObjectValue &val)
	{
		SQObjectType oldtype = _type;
		SQObjectValue oldval = _unVal;
		_type = type;
		_unVal = val;
		__Release(oldtype, oldval);
	}
	SQObjectPtr &Assign(SQObjectType type, const SQObjectValue &val)
	{
		// Add before drop: safe for self-assignment and for a value that only
		// the old content kept alive.
		SQObjectType oldtype = _type;
		SQObjectValue oldval = _unVal;
		_type = type;
		_unVal = val;
		__AddRef(_type, _unVal);
		__Release(oldtype, oldval);
		return *this;
	}
};

struct SQWeakRef : public SQRefCounted {
	static constexpr SQObjectType ObjType = OT_WEAKREF;
	void Release() override;
	SQObject _obj;  // the referent, uncounted; null once it has died
};

// Value accessors.
#define sq_type(o) ((o)._type)
#define sq_isnull(o) ((o)._type == OT_NULL)
#define _integer(o) ((o)._unVal.nInteger)
#define _float(o) ((o)._unVal.fFloat)
#define _userpointer(o) ((o)._unVal.pUserPointer)
#define _refcounted(o) ((o)._unVal.pRefCounted)
#define _rawval(o) ((o)._unVal.raw)
#define _string(o) (static_cast<SQString *>((o)._unVal.pRefCounted))
#define _table(o) (static_cast<SQTable *>((o)._unVal.pRefCounted))
#define _array(o) (static_cast<SQArray *>((o)._unVal.pRefCounted))
#define _userdata(o) (static_cast<SQUserData *>((o)._unVal.pRefCounted))
#define _closure(o) (static_cast<SQClosure *>((o)._unVal.pRefCounted))
#define _nativeclosure(o) (static_cast<SQNativeClosure *>((o)._unVal.pRefCounted))
#define _generator(o) (static_cast<SQGenerator *>((o)._unVal.pRefCounted))
#define _funcproto(o) (static_cast<SQFunctionProto *>((o)._unVal.pRefCounted))
#define _class(o) (static_cast<SQClass *>((o)._unVal.pRefCounted))
#define _instance(o) (static_cast<SQInstance *>((o)._unVal.pRefCounted))
#define _outer(o) (static_cast<SQOuter *>((o)._unVal.pRefCounted))
#define _thread(o) (static_cast<SQVM *>((o)._unVal.pRefCounted))
#define _weakref(o) (static_cast<SQWeakRef *>((o)._unVal.pRefCounted))
#define _stringval(o) (_string(o)->_val)

// A stored value as containers read it: a weak reference reads as its referent.
inline const SQObject &_realval(const SQObject &o)
{
	return o._type != OT_WEAKREF ? o : static_cast<SQWeakRef *>(o._unVal.pRefCounted)->_obj;
}

// Identity of two values: same tag and same 64-bit payload.
inline bool sq_isidentical(const SQObject &a, const SQObject &b)
{
	return a._type == b._type && a._unVal.raw == b._unVal.raw;
}

struct SQCollectable : public SQRefCounted {
	explicit SQCollectable(SQSharedState *ss);
	~SQCollectable() override;

	virtual SQObjectType GetType() = 0;
	virtual void Mark(SQCollectable **chain) = 0;
	virtual void Finalize() = 0;

	static void AddToChain(SQCollectable **chain, SQCollectable *c);
	static void RemoveFromChain(SQCollectable **chain, SQCollectable *c);
	void UnMark() { _uiRef &= ~SQUnsignedInteger(0) >> 33; }

	SQCollectable *_next;
	SQCollectable *_prev;
	SQSharedState *_sharedstate;
	SQCollectable *_release_next;  // link of the release work list
};

// Longest delegate chain a lookup walks. Every read or write of a missing
// key walks the whole chain in one instruction, so a longer one would let a
// script hold the host far beyond its budget.
#define SQ_MAX_DELEGATE_DEPTH 1000

struct SQDelegable : public SQCollectable {
	explicit SQDelegable(SQSharedState *ss) : SQCollectable(ss), _delegate(nullptr) {}
	~SQDelegable() override;

	// Refuses (false) a delegate that is this object or whose chain leads back here.
	bool SetDelegate(SQTable *m);
	virtual bool GetMetaMethod(SQVM *v, SQMetaMethod mm, SQObjectPtr &res);

	SQTable *_delegate;
};

// An iteration position as an index: null is 0, an integer is itself.
SQUnsignedInteger TranslateIndex(const SQObjectPtr &idx);

// The type name of a tag, or null for a tag that names no type.
const SQChar *IdType2Name(SQObjectType type);
const SQChar *GetTypeName(const SQObject &obj);

typedef sqvector<SQObjectPtr> SQObjectPtrVec;
typedef sqvector<SQInteger> SQIntVec;

#endif

// Slot access of the script machine: reads, writes, new slots and deletion
// on every value type, with the fallbacks to delegates, metamethods, the
// default delegates and the root table; foreach over every iterable type;
// and the creation of closures, classes and clones.
//
// Delegate chains can be as long as a script makes them, so they are walked
// in loops, never by native recursion.

#include "sqvm.h"

#include "sqarray.h"
#include "sqclass.h"
#include "sqclosure.h"
#include "sqfuncproto.h"
#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"
#include "squserdata.h"

namespace {

// A level of a delegate chain whose metamethod is to be tried once the
// plain lookups along the whole chain have failed: the object of that
// level and the metamethod found in its delegate.
struct chain_level_t {
	// Both members are strong references, so a level survives even if an earlier metamethod call
	// takes the chain apart.
	SQObjectPtr obj;
	SQObjectPtr mm;
};

// An unchecked cast: the caller must know that the object is a table or userdata.
SQDelegable *delegable(const SQObject &o)
{
	return static_cast<SQDelegable *>(_refcounted(o));
}

// The raw entry `name` of a delegate table.
bool raw_entry(SQTable *t, const SQObjectPtr &name, SQObjectPtr &out)
{
	// Accepts a null table as one without the entry, so the walk can ask past the last delegate.
	return t && t->Get(name, out);
}

// Walks a delegate chain from the object's first delegate: `plain(t)` tries
// the plain access at each delegate t; on the way the levels whose delegate
// holds the metamethod `mmname` are noted, level 0 being the object itself.
// FALLBACK_FOUND when a plain access succeeded, FALLBACK_FAILED when the
// chain is too long (the error raised on `vm`), else FALLBACK_ABSENT with
// the levels to try.
template<class PLAIN>
SQInteger walk_delegate_chain(SQVM *vm, const SQObjectPtr &obj, SQTable *first, const SQObjectPtr &mmname,
                              sqvector<chain_level_t> &levels, PLAIN plain)
{
	SQObjectPtr mm;
	// An object's metamethods live in its delegate, so the first delegate speaks for the object
	// itself. If it has no such entry, levels[0] may belong to a delegate further along.
	if(raw_entry(first, mmname, mm)) {
		levels.push_back(chain_level_t{ obj, mm });
	}
	SQInteger depth = 0;
	for(SQTable *t = first; t; t = t->_delegate) {
		// A chain may have grown past the limit from its far end.
		if(++depth > SQ_MAX_DELEGATE_DEPTH) {
			vm->Raise_Error("delegate chain too long");
			return FALLBACK_FAILED;
		}
		// Nearer delegates are tried first, so their slots hide equal keys further along the
		// chain.
		if(plain(t)) {
			return FALLBACK_FOUND;
		}
		// For a chain obj, A, B, the metamethod found in A is noted with obj and the one found in
		// B with A.
		if(raw_entry(t->_delegate, mmname, mm)) {
			levels.push_back(chain_level_t{ SQObjectPtr(t), mm });
		}
	}
	return FALLBACK_ABSENT;
}

} // namespace

// Returns null for types with no default delegate, such as null and userdata, and also when the
// shared state's entry is not a table. Integers, floats and bools share one.
SQTable *SQVM::GetDefaultDelegate(const SQObject &o)
{
	SQSharedState *ss = _ss(this);
	const SQObjectPtr *d;
	switch(sq_type(o)) {
		case OT_TABLE: d = &ss->_table_default_delegate; break;
		case OT_ARRAY: d = &ss->_array_default_delegate; break;
		case OT_STRING: d = &ss->_string_default_delegate; break;
		case OT_INTEGER:
		case OT_FLOAT:
		case OT_BOOL: d = &ss->_number_default_delegate; break;
		case OT_GENERATOR: d = &ss->_generator_default_delegate; break;
		case OT_CLOSURE:
		case OT_NATIVECLOSURE: d = &ss->_closure_default_delegate; break;
		case OT_THREAD: d = &ss->_thread_default_delegate; break;
		case OT_CLASS: d = &ss->_class_default_delegate; break;
		case OT_INSTANCE: d = &ss->_instance_default_delegate; break;
		case OT_WEAKREF: d = &ss->_weakref_default_delegate; break;
		default: return nullptr;
	}
	return sq_type(*d) == OT_TABLE ? _table(*d) : nullptr;
}

// The caller has pushed the nparams arguments already. `fallback` is set on both outcomes, so
// callers that need the difference between absent and failed read it instead of the return value.
bool SQVM::CallGetSetMetaMethod(const SQObjectPtr &closure, SQMetaMethod mm, SQInteger nparams, SQObjectPtr &dest,
                                SQInteger &fallback)
{
	if(CallMetaMethod(closure, mm, nparams, dest)) {
		fallback = FALLBACK_FOUND;
		return true;
	}
	// A metamethod that throws null means "not here".
	fallback = sq_type(_last_error) == OT_NULL ? FALLBACK_ABSENT : FALLBACK_FAILED;
	return false;
}

// --- reading --------------------------------------------------------------------

bool SQVM::Get(const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &dest, SQInteger getflags,
               SQInteger selfidx)
{
	// A hit returns at once and most misses break out to the fallbacks. A numeric index outside an
	// array or string jumps to index_error instead, so no delegate or root table is asked for it.
	switch(sq_type(self)) {
		case OT_TABLE:
			if(_table(self)->Get(key, dest)) {
				return true;
			}
			break;
		case OT_ARRAY:
			if(sq_isnumeric(key)) {
				if(_array(self)->Get(tointeger(key), dest)) {
					return true;
				}
				goto index_error;
			}
			break;
		case OT_INSTANCE:
			if(_instance(self)->Get(key, dest)) {
				return true;
			}
			break;
		case OT_CLASS:
			if(_class(self)->Get(key, dest)) {
				return true;
			}
			break;
		case OT_STRING:
			if(sq_isnumeric(key)) {
				SQInteger n = tointeger(key);
				SQInteger len = _string(self)->_len;
				// Negative positions count from the end: for "abc", -1 becomes 2 and reads 'c',
				// while -4 becomes -1 and is an error.
				if(n < 0) {
					n += len;
				}
				if(n >= 0 && n < len) {
					// The byte is read as signed, so 0xE9 comes out as -23.
					dest = SQInteger(sint8(_stringval(self)[n]));
					return true;
				}
				goto index_error;
			}
			break;
		default:
			break;
	}
	{
		// From here on code may run: work on copies.
		SQObjectPtr obj(self), k(key);
		// GET_RAW skips delegates, "_get" and the default delegates; the root lookup below depends
		// on selfidx and the running closure instead.
		if(!(getflags & GET_RAW)) {
			switch(FallBackGet(obj, k, dest)) {
				case FALLBACK_FOUND:
					return true;
				// A "_get" that threw has set its own error, which an index error must not
				// replace.
				case FALLBACK_FAILED:
					return false;
				default: {
					SQTable *dd = GetDefaultDelegate(obj);
					if(dd && dd->Get(k, dest)) {
						return true;
					}
					break;
				}
			}
		}
		// Only a read with selfidx 0, made while a script closure is running, goes on to that
		// closure's root table. The closure holds it weakly, so it may be gone.
		if(selfidx == 0 && _current_frame && sq_type(_current_frame->_closure) == OT_CLOSURE) {
			SQWeakRef *w = _closure(_current_frame->_closure)->_root;
			if(w && sq_type(w->_obj) != OT_NULL) {
				SQObjectPtr root(w->_obj);
				// NO_ROOT_FALLBACK keeps this inner read from turning to the root table again.
				if(Get(root, k, dest, 0, NO_ROOT_FALLBACK)) {
					return true;
				}
			}
		}
		if(!(getflags & GET_NO_ERROR)) {
			Raise_IdxError(k);
		}
		return false;
	}
// Lies outside the block above because a C++ goto may not jump past the initialization of obj and
// k. No script code has run on this path, so `key` is still valid.
index_error:
	if(!(getflags & GET_NO_ERROR)) {
		Raise_IdxError(key);
	}
	return false;
}

// Tells three outcomes apart: found, absent, so that the caller may look elsewhere, and failed
// with an error set.
SQInteger SQVM::FallBackGet(const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &dest)
{
	SQSharedState *ss = _ss(this);
	const SQObjectPtr &mmname = (*ss->_metamethods)[MT_GET];
	switch(sq_type(self)) {
		case OT_TABLE:
		case OT_USERDATA: {
			SQTable *first = delegable(self)->_delegate;
			if(!first) {
				return FALLBACK_ABSENT;
			}
			SQObjectPtr obj(self), k(key);
			// The plain lookups of the whole chain come first; on the way
			// note the levels whose delegate has a "_get". Level 0 is the
			// object itself, whose "_get" lives in its first delegate.
			sqvector<chain_level_t> levels;
			const SQInteger walked = walk_delegate_chain(this, obj, first, mmname, levels,
				[&](SQTable *t) { return t->Get(k, dest); });
			if(walked != FALLBACK_ABSENT) {
				return walked;
			}
			// The deepest delegate has no delegate of its own: its type's
			// default delegate is consulted before any "_get".
			SQTable *dd = ss->_table_default_delegate._type == OT_TABLE ? _table(ss->_table_default_delegate) : nullptr;
			if(dd && dd->Get(k, dest)) {
				return FALLBACK_FOUND;
			}
			// Then, from the deepest level up, each "_get". A failure below
			// the object itself only means "not found there".
			for(SQUnsignedInteger i = levels.size(); i-- > 0;) {
				SQObjectPtr lobj(levels[i].obj), lmm(levels[i].mm);
				// Index 0 alone is not proof, since the object is missing from the list when its
				// first delegate has no "_get".
				bool is_self = sq_isidentical(lobj, obj) && i == 0;
				Push(lobj);
				Push(k);
				SQInteger fb;
				if(CallGetSetMetaMethod(lmm, MT_GET, 2, dest, fb)) {
					return FALLBACK_FOUND;
				}
				// The object's own "_get" has the last word, so its failure is reported as such
				// and not as a mere absence.
				if(is_self) {
					return fb;
				}
				// Only a "_get" that threw null leads to another look at the default delegate,
				// read anew because script code has just run. After a real error the loop simply
				// moves up a level.
				if(fb == FALLBACK_ABSENT) {
					SQTable *d2 = ss->_table_default_delegate._type == OT_TABLE ? _table(ss->_table_default_delegate) : nullptr;
					if(d2 && d2->Get(k, dest)) {
						return FALLBACK_FOUND;
					}
				}
			}
			return FALLBACK_ABSENT;
		}
		case OT_INSTANCE: {
			SQObjectPtr closure;
			if(!_instance(self)->GetMetaMethod(this, MT_GET, closure)) {
				return FALLBACK_ABSENT;
			}
			SQObjectPtr obj(self), k(key);
			Push(obj);
			Push(k);
			SQInteger fb;
			// The return value can be ignored, as fb already holds the outcome.
			CallGetSetMetaMethod(closure, MT_GET, 2, dest, fb);
			return fb;
		}
		default:
			return FALLBACK_ABSENT;
	}
}

// --- writing --------------------------------------------------------------------

bool SQVM::Set(const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val, SQInteger selfidx)
{
	// Writes change existing slots only: a table or instance that does not take the key goes on to
	// the fallbacks and ends in an index error, and creating slots is left to NewSlot.
	switch(sq_type(self)) {
		case OT_TABLE:
			if(_table(self)->Set(key, val)) {
				return true;
			}
			break;
		case OT_INSTANCE:
			if(_instance(self)->Set(key, val)) {
				return true;
			}
			break;
		case OT_USERDATA:
			break;
		case OT_ARRAY:
			// Arrays have no fallback: a wrong key type or a refused index is an error straight
			// away.
			if(!sq_isnumeric(key)) {
				Raise_Error("indexing %s with %s", GetTypeName(self), GetTypeName(key));
				return false;
			}
			if(!_array(self)->Set(tointeger(key), val)) {
				Raise_IdxError(key);
				return false;
			}
			return true;
		default:
			Raise_Error("trying to set '%s'", GetTypeName(self));
			return false;
	}
	SQObjectPtr obj(self), k(key), v(val);
	switch(FallBackSet(obj, k, v)) {
		case FALLBACK_FOUND:
			return true;
		case FALLBACK_FAILED:
			return false;
		default:
			// A plain write to the machine's current root table, whereas Get reads the root held
			// by the running closure. The root's own delegates are not consulted.
			if(selfidx == 0 && sq_type(_root_table) == OT_TABLE && _table(_root_table)->Set(k, v)) {
				return true;
			}
			break;
	}
	Raise_IdxError(k);
	return false;
}

SQInteger SQVM::FallBackSet(const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val)
{
	SQSharedState *ss = _ss(this);
	const SQObjectPtr &mmname = (*ss->_metamethods)[MT_SET];
	switch(sq_type(self)) {
		case OT_TABLE: {
			SQTable *first = delegable(self)->_delegate;
			if(!first) {
				return FALLBACK_ABSENT;
			}
			SQObjectPtr obj(self), k(key), v(val);
			// As for reads: every delegate along the chain is tried with a
			// plain write first, then the "_set" of each level from the
			// deepest up.
			sqvector<chain_level_t> levels;
			// A plain write changes the delegate that has the slot, so the new value shows through
			// other objects that share that delegate.
			const SQInteger walked = walk_delegate_chain(this, obj, first, mmname, levels,
				[&](SQTable *t) { return t->Set(k, v); });
			if(walked != FALLBACK_ABSENT) {
				return walked;
			}
			for(SQUnsignedInteger i = levels.size(); i-- > 0;) {
				SQObjectPtr lobj(levels[i].obj), lmm(levels[i].mm), out;
				// As in FallBackGet, the object's own "_set" decides the outcome, while a failure
				// at a deeper level only moves the search up.
				bool is_self = i == 0 && sq_isidentical(lobj, obj);
				Push(lobj);
				Push(k);
				Push(v);
				SQInteger fb;
				if(CallGetSetMetaMethod(lmm, MT_SET, 3, out, fb)) {
					return FALLBACK_FOUND;
				}
				if(is_self) {
					return fb;
				}
			}
			return FALLBACK_ABSENT;
		}
		case OT_USERDATA:
		case OT_INSTANCE: {
			SQObjectPtr closure;
			// Userdata and instances are asked for a single "_set"; the chain is not walked for
			// plain writes.
			if(!GetMetaMethodOf(self, MT_SET, closure)) {
				return FALLBACK_ABSENT;
			}
			SQObjectPtr obj(self), k(key), v(val), out;
			Push(obj);
			Push(k);
			Push(v);
			SQInteger fb;
			CallGetSetMetaMethod(closure, MT_SET, 3, out, fb);
			return fb;
		}
		default:
			return FALLBACK_ABSENT;
	}
}

bool SQVM::NewSlot(const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val, bool bstatic)
{
	if(sq_type(key) == OT_NULL) {
		Raise_Error("null cannot be used as index");
		return false;
	}
	switch(sq_type(self)) {
		case OT_TABLE: {
			SQTable *t = _table(self);
			if(t->_delegate) {
				SQObjectPtr res, closure;
				// "_newslot" is asked only for keys the table itself lacks; an existing key is
				// overwritten directly.
				if(!t->Get(key, res) && t->GetMetaMethod(this, MT_NEWSLOT, closure)) {
					SQObjectPtr obj(self), k(key), v(val);
					Push(obj);
					Push(k);
					Push(v);
					// The metamethod replaces the write: nothing is stored here, and its result is
					// dropped.
					return CallMetaMethod(closure, MT_NEWSLOT, 3, res);
				}
			}
			t->NewSlot(key, val);
			return true;
		}
		case OT_INSTANCE: {
			SQObjectPtr closure, res;
			// Without a "_newslot" an instance cannot gain slots.
			if(_instance(self)->GetMetaMethod(this, MT_NEWSLOT, closure)) {
				SQObjectPtr obj(self), k(key), v(val);
				Push(obj);
				Push(k);
				Push(v);
				return CallMetaMethod(closure, MT_NEWSLOT, 3, res);
			}
			Raise_Error("class instances do not support the new slot operator");
			return false;
		}
		case OT_CLASS:
			// The class refuses for one of two reasons, and _locked tells which message applies.
			if(!_class(self)->NewSlot(_ss(this), key, val, bstatic)) {
				if(_class(self)->_locked) {
					Raise_Error("trying to modify a class that has already been instantiated");
				}
				else {
					// Held in a local so that the text stays alive while the message is formatted.
					SQObjectPtr oval = PrintObjVal(key);
					Raise_Error("the property '%s' already exists", _stringval(oval));
				}
				return false;
			}
			return true;
		default:
			Raise_Error("indexing %s with %s", GetTypeName(self), GetTypeName(key));
			return false;
	}
}

bool SQVM::NewSlotA(const SQObjectPtr &self, const SQObjectPtr &key, const SQObjectPtr &val, const SQObjectPtr &attrs,
                    bool bstatic, bool raw)
{
	if(sq_type(self) != OT_CLASS) {
		Raise_Error("object must be a class");
		return false;
	}
	SQClass *c = _class(self);
	// A "_newmember" takes over completely: neither the slot nor the attributes are stored here.
	// `raw` bypasses it.
	if(!raw && sq_type(c->_metamethods[MT_NEWMEMBER]) != OT_NULL) {
		SQObjectPtr closure(c->_metamethods[MT_NEWMEMBER]), obj(self), k(key), v(val), a(attrs), res;
		Push(obj);
		Push(k);
		Push(v);
		Push(a);
		Push(SQObjectPtr(bstatic));
		return CallMetaMethod(closure, MT_NEWMEMBER, 5, res);
	}
	if(!NewSlot(self, key, val, bstatic)) {
		return false;
	}
	// Follows NewSlot because the attributes belong to a member that must exist first; null means
	// none were given.
	if(sq_type(attrs) != OT_NULL) {
		c->SetAttributes(key, attrs);
	}
	return true;
}

bool SQVM::DeleteSlot(const SQObjectPtr &self, const SQObjectPtr &key, SQObjectPtr &res)
{
	switch(sq_type(self)) {
		case OT_TABLE:
		case OT_INSTANCE:
		case OT_USERDATA: {
			SQObjectPtr closure;
			// "_delslot" comes first even when the table has the key, and its result becomes the
			// result of the deletion.
			if(GetMetaMethodOf(self, MT_DELSLOT, closure)) {
				SQObjectPtr obj(self), k(key);
				Push(obj);
				Push(k);
				return CallMetaMethod(closure, MT_DELSLOT, 2, res);
			}
			if(sq_type(self) != OT_TABLE) {
				Raise_Error("cannot delete a slot from %s", GetTypeName(self));
				return false;
			}
			// Keeps the removed value alive through Remove. `res` is written last, when self and
			// key are no longer needed, so it may share a slot with either.
			SQObjectPtr t;
			if(!_table(self)->Get(key, t)) {
				Raise_IdxError(key);
				return false;
			}
			_table(self)->Remove(key);
			res = t;
			return true;
		}
		default:
			Raise_Error("attempt to delete a slot from a %s", GetTypeName(self));
			return false;
	}
}

bool SQVM::Clone(const SQObjectPtr &self, SQObjectPtr &target)
{
	SQObjectPtr newobj;
	switch(sq_type(self)) {
		case OT_TABLE:
			newobj = _table(self)->Clone();
			break;
		case OT_INSTANCE:
			newobj = _instance(self)->Clone(_ss(this));
			break;
		case OT_ARRAY:
			// Arrays have no "_cloned" step, so the copy is final at once.
			target = _array(self)->Clone();
			return true;
		default:
			Raise_Error("cloning a %s", GetTypeName(self));
			return false;
	}
	SQObjectPtr closure;
	// The metamethod is looked up on the copy and gets the copy first, then the original. If it
	// fails, target is left unchanged.
	if(GetMetaMethodOf(newobj, MT_CLONED, closure)) {
		SQObjectPtr src(self), res;
		Push(newobj);
		Push(src);
		if(!CallMetaMethod(closure, MT_CLONED, 2, res)) {
			return false;
		}
	}
	target = newobj;
	return true;
}

// --- iteration ------------------------------------------------------------------

bool SQVM::FOREACH_OP(SQInteger container, SQInteger first, SQInteger exitpos, SQInteger &jump)
{
// The loop owns three slots in a row: key, value and the hidden iterator. The macro indexes _stack
// anew at each use, because a metamethod or a resumed generator may move the stack.
#define SLOT(n) _stack[SQUnsignedInteger(_stack_base + (n))]
	SQObjectPtr o1(SLOT(container));
	SQObjectPtr key, val;
	SQInteger nrefidx;
	// The iterator slot is hidden from scripts; anything but a position
	// there starts over rather than being trusted.
	SQObjectPtr itr(SLOT(first + 2));
	if(sq_type(itr) != OT_NULL && sq_type(itr) != OT_INTEGER) {
		itr.Null();
	}
	switch(sq_type(o1)) {
		case OT_TABLE:
			nrefidx = _table(o1)->Next(false, itr, key, val);
			break;
		case OT_ARRAY:
			nrefidx = _array(o1)->Next(itr, key, val);
			break;
		case OT_STRING:
			nrefidx = _string(o1)->Next(itr, key, val);
			break;
		case OT_CLASS:
			nrefidx = _class(o1)->Next(itr, key, val);
			break;
		case OT_USERDATA:
		case OT_INSTANCE: {
			SQObjectPtr closure;
			// Separates userdata that has no delegate at all from one whose delegate merely lacks
			// "_nexti".
			if(sq_type(o1) == OT_USERDATA && !delegable(o1)->_delegate) {
				Raise_Error("cannot iterate %s", GetTypeName(o1));
				return false;
			}
			if(!GetMetaMethodOf(o1, MT_NEXTI, closure)) {
				Raise_Error("_nexti failed");
				return false;
			}
			// Taken from the slot and not from itr, which keeps only null and integers: a "_nexti"
			// may use keys of any type as its position.
			SQObjectPtr r, iter(SLOT(first + 2));
			Push(o1);
			Push(iter);
			if(!CallMetaMethod(closure, MT_NEXTI, 2, r)) {
				return false;
			}
			SLOT(first) = r;
			// The position is stored apart from the visible key, so a loop body that assigns to
			// its key variable does not disturb the iteration.
			SLOT(first + 2) = r;
			if(sq_type(r) == OT_NULL) {
				jump = exitpos;
				return true;
			}
			SQObjectPtr value;
			// Without NO_ROOT_FALLBACK a wrong index could be answered by a root table slot of the
			// same name.
			if(!Get(o1, r, value, 0, NO_ROOT_FALLBACK)) {
				Raise_Error("_nexti returned an invalid idx");
				return false;
			}
			SLOT(first + 1) = value;
			jump = 1;
			return true;
		}
		case OT_GENERATOR: {
			SQGenerator *g = _generator(o1);
			if(g->_state == eDead) {
				jump = exitpos;
				return true;
			}
			if(g->_state == eSuspended) {
				SQInteger idx = 0;
				// The key of a generator loop is a counter: null gives 0 on the first step, then 0
				// gives 1. It wraps through unsigned arithmetic.
				if(sq_type(itr) == OT_INTEGER) {
					idx = SQInteger(SQUnsignedInteger(_integer(itr)) + 1);
				}
				SLOT(first) = idx;
				SLOT(first + 2) = idx;
				// The key and counter are stored before the generator runs; Resume is given the
				// value slot as its target. The jump is then 0, not the 1 used when a value is
				// already in place.
				if(!g->Resume(this, first + 1)) {
					return false;
				}
				jump = 0;
				return true;
			}
			// Reached when the generator is neither dead nor suspended, for example when it is
			// iterated from within its own body.
			Raise_Error("cannot iterate %s", GetTypeName(o1));
			return false;
		}
		default:
			Raise_Error("cannot iterate %s", GetTypeName(o1));
			return false;
	}
	// The built-in containers end here: a negative position means no more elements, anything else
	// is where the next step continues.
	if(nrefidx < 0) {
		jump = exitpos;
		return true;
	}
	SLOT(first) = key;
	SLOT(first + 1) = val;
	SLOT(first + 2) = nrefidx;
	jump = 1;
	return true;
#undef SLOT
}

// --- object creation --------------------------------------------------------------

bool SQVM::CLOSURE_OP(SQObjectPtr &target, SQFunctionProto *func)
{
	// The closure keeps a weak reference to its root table, which only a reference-counted value
	// can provide.
	if(!ISREFCOUNTED(sq_type(_root_table))) {
		Raise_Error("cannot create a closure without a root table");
		return false;
	}
	SQWeakRef *root = _refcounted(_root_table)->GetWeakRef(sq_type(_root_table));
	SQClosure *closure = SQClosure::Create(_ss(this), func, root);
	// Owns the closure while it is being filled. Target is written last, since the captured locals
	// and defaults are read from the same stack.
	SQObjectPtr holder(closure);
	SQClosure *running = _closure(_current_frame->_closure);
	for(SQInteger i = 0; i < func->_noutervalues; i++) {
		const SQOuterVar &v = func->_outervalues[i];
		// The meaning depends on the kind: a slot in the running frame for a local, otherwise an
		// index into the outer values of the running closure, which the new closure then shares.
		SQInteger src = _integer(v._src);
		if(v._type == OUTER_OF_LOCAL) {
			FindOuter(closure->_outervalues[i], _stack_base + src);
		}
		else {
			closure->_outervalues[i] = running->_outervalues[src];
		}
	}
	for(SQInteger i = 0; i < func->_ndefaultparams; i++) {
		// Defaults are copied when the closure is created, so later changes to those slots do not
		// affect them.
		closure->_defaultparams[i] = _stack[SQUnsignedInteger(_stack_base + func->_defaultparams[i])];
	}
	target = holder;
	return true;
}

bool SQVM::CLASS_OP(SQObjectPtr &target, SQInteger baseclass, SQInteger attributes)
{
	SQClass *base = nullptr;
	SQObjectPtr attrs, baseholder;
	// A missing base is marked by -1, but missing attributes by NO_TARGET.
	if(baseclass != -1) {
		baseholder = _stack[SQUnsignedInteger(_stack_base + baseclass)];
		if(sq_type(baseholder) != OT_CLASS) {
			Raise_Error("trying to inherit from a %s", GetTypeName(baseholder));
			return false;
		}
		base = _class(baseholder);
	}
	if(attributes != NO_TARGET) {
		attrs = _stack[SQUnsignedInteger(_stack_base + attributes)];
	}
	SQObjectPtr cls(SQClass::Create(_ss(this), base));
	// Looked up on the new class, which was created from its base, and called with the class and
	// its attributes. An error here abandons the class and leaves target alone.
	if(sq_type(_class(cls)->_metamethods[MT_INHERITED]) != OT_NULL) {
		SQObjectPtr closure(_class(cls)->_metamethods[MT_INHERITED]), ret;
		Push(cls);
		Push(attrs);
		if(!CallMetaMethod(closure, MT_INHERITED, 2, ret)) {
			return false;
		}
	}
	// Set only after "_inherited" has run, so that call sees the attributes as its argument and
	// not yet on the class.
	_class(cls)->_attributes = attrs;
	target = cls;
	return true;
}

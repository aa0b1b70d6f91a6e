// The base library (global functions every root table starts with) and the
// default delegates of the value types. The functions are native closures
// over the embedding interface; the few that reach into the objects do so to
// avoid needless copies or where the interface has no operation for them.

#include "sqapi.h"

#include "sqarray.h"
#include "sqclass.h"
#include "sqclosure.h"
#include "sqfuncproto.h"
#include "sqmem.h"
#include "sqnumber.h"
#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"
#include "sqvm.h"

#include <cstring>

namespace {

// The value at frame index n (1 is `this`). Only for indices the argument
// check has already guaranteed; copy it before anything can move the stack.
SQObjectPtr &arg(HSQUIRRELVM v, SQInteger n)
{
	// Index 1 lies at _stack_base, so arg(v, 2) reads _stack_base + 1. The result is a reference
	// into the stack itself, not a copy.
	return v->GetAt(v->_stack_base + n - 1);
}

SQInteger nargs(HSQUIRRELVM v)
{
	return sq_gettop(v);
}

// A script may ask for an array of any size; refuse what the VM's account
// (or the hard ceiling) cannot hold before anything is allocated.
bool check_array_size(HSQUIRRELVM v, SQInteger size)
{
	if(size < 0) {
		v->Raise_Error("negative size");
		return false;
	}
	SQUnsignedInteger bytes;
	// The order matters: bytes holds a value only after the multiplication has succeeded, so the
	// account is asked last. Callers pass the size the whole array will have, not its growth.
	// Exactly 2^26 elements still pass the ceiling.
	if(size > SQ_MAX_ARRAY_SIZE || !sq_size_mul(SQUnsignedInteger(size), sizeof(SQObjectPtr), &bytes) ||
	   !sq_vm_quota_allows(bytes)) {
		v->Raise_Error("out of memory");
		return false;
	}
	return true;
}

// --- base library ----------------------------------------------------------------

SQInteger base_seterrorhandler(HSQUIRRELVM v)
{
	sq_seterrorhandler(v);
	return 0;
}

SQInteger base_setdebughook(HSQUIRRELVM v)
{
	sq_setdebughook(v);
	return 0;
}

SQInteger base_enabledebuginfo(HSQUIRRELVM v)
{
	SQBool b;
	sq_tobool(v, 2, &b);
	sq_enabledebuginfo(v, b);
	return 0;
}

// Pushes on `v` the call-stack record of `level` of `t` (which may be `v`).
SQInteger push_stackinfos(HSQUIRRELVM v, HSQUIRRELVM t, SQInteger level)
{
	SQStackInfos si;
	// A negative level or one with no call at it leaves nothing pushed, and the script gets null.
	if(level < 0 || SQ_FAILED(sq_stackinfos(t, level, &si))) {
		return 0;
	}
	sq_newtable(v);
	sq_pushstring(v, "func", -1);
	sq_pushstring(v, si.funcname ? si.funcname : "unknown", -1);
	// With key and value pushed, the record table lies at -3. Storing the slot takes both off
	// again, so each group of lines starts and ends with the table on top.
	sq_newslot(v, -3, SQFalse);
	sq_pushstring(v, "src", -1);
	sq_pushstring(v, si.source ? si.source : "unknown", -1);
	sq_newslot(v, -3, SQFalse);
	sq_pushstring(v, "line", -1);
	sq_pushinteger(v, si.line);
	sq_newslot(v, -3, SQFalse);
	sq_pushstring(v, "locals", -1);
	// The inner table stays on the stack above its key "locals" while the loop fills it. The
	// newslot after the loop then stores it in the record.
	sq_newtable(v);
	for(SQUnsignedInteger i = 0;; i++) {
		const SQChar *name = sq_getlocal(t, SQUnsignedInteger(level), i);
		if(!name) {
			break;
		}
		// sq_getlocal left the value on the stack of t. It is taken off first because t may be v,
		// and there the name has to lie below the value. The copy keeps the value alive in
		// between.
		SQObjectPtr val(t->Top());
		t->Pop();
		sq_pushstring(v, name, -1);
		v->Push(val);
		sq_rawset(v, -3);
	}
	sq_newslot(v, -3, SQFalse);
	return 1;
}

SQInteger base_getstackinfos(HSQUIRRELVM v)
{
	SQInteger level;
	sq_getinteger(v, 2, &level);
	return push_stackinfos(v, v, level);
}

SQInteger base_getroottable(HSQUIRRELVM v)
{
	sq_pushroottable(v);
	return 1;
}

SQInteger base_setroottable(HSQUIRRELVM v)
{
	// The old table is copied first, because the call replaces the VM's reference to it; the
	// script gets it back as the result.
	SQObjectPtr old(v->_root_table);
	if(SQ_FAILED(sq_setroottable(v))) {
		return SQ_ERROR;
	}
	v->Push(old);
	return 1;
}

SQInteger base_getconsttable(HSQUIRRELVM v)
{
	sq_pushconsttable(v);
	return 1;
}

SQInteger base_setconsttable(HSQUIRRELVM v)
{
	// The constant table belongs to the shared state, so replacing it affects every VM that shares
	// that state, unlike the root table, which is read from the VM.
	SQObjectPtr old(_ss(v)->_consttable);
	if(SQ_FAILED(sq_setconsttable(v))) {
		return SQ_ERROR;
	}
	v->Push(old);
	return 1;
}

SQInteger base_assert(HSQUIRRELVM v)
{
	if(IsFalse(arg(v, 2))) {
		return sq_throwerror(v, "assertion failed");
	}
	return 0;
}

// Converts argument 2 with sq_tostring, which leaves the string on the stack, so s stays valid
// during the call of f. The conversion also runs when no print function is set, so a failing
// conversion is an error either way.
SQInteger print_through(HSQUIRRELVM v, SQPRINTFUNCTION f)
{
	if(SQ_FAILED(sq_tostring(v, 2))) {
		return SQ_ERROR;
	}
	const SQChar *s = nullptr;
	sq_getstring(v, -1, &s);
	if(f && s) {
		// The text goes in as an argument of "%s", so a percent sign in a script's string is
		// printed as it stands.
		f(v, "%s", s);
	}
	return 0;
}

SQInteger base_print(HSQUIRRELVM v)
{
	return print_through(v, _ss(v)->_printfunc);
}

SQInteger base_error(HSQUIRRELVM v)
{
	return print_through(v, _ss(v)->_errorfunc);
}

// Compiles argument 2 and returns the resulting function without running it. The optional third
// argument names the source; the type mask has already made sure that both are strings.
SQInteger base_compilestring(HSQUIRRELVM v)
{
	const SQChar *src;
	SQInteger size;
	sq_getstringandsize(v, 2, &src, &size);
	const SQChar *name = "unnamedbuffer";
	if(nargs(v) > 2) {
		sq_getstring(v, 3, &name);
	}
	if(SQ_FAILED(sq_compilebuffer(v, src, size, name, SQFalse))) {
		return SQ_ERROR;
	}
	return 1;
}

SQInteger base_newthread(HSQUIRRELVM v)
{
	SQObjectPtr func(arg(v, 2));
	// A native closure has no prototype to size the stack from; it gets the
	// minimum.
	SQInteger stacksize = 17;
	if(sq_type(func) == OT_CLOSURE) {
		// Twice the function's own stack size plus 2, but at least 17: a function that needs 10
		// slots gets 22, while one that needs 7 would get 16 and so keeps 17.
		SQInteger need = (_closure(func)->_function->_stacksize << 1) + 2;
		if(need > stacksize) {
			stacksize = need;
		}
	}
	HSQUIRRELVM t = sq_newthread(v, stacksize);
	if(!t) {
		return sq_throwerror(v, "cannot create the thread");
	}
	// The function becomes the bottom slot of the new thread's stack, where thread_call expects
	// it. The thread object itself is already on top of v and is what the script receives.
	t->Push(func);
	return 1;
}

SQInteger base_suspend(HSQUIRRELVM v)
{
	// The value of sq_suspendvm has to be returned unchanged, as it is what tells the VM to
	// suspend once this native function returns.
	return sq_suspendvm(v);
}

SQInteger base_array(HSQUIRRELVM v)
{
	SQInteger size;
	sq_getinteger(v, 2, &size);
	if(!check_array_size(v, size)) {
		return SQ_ERROR;
	}
	SQObjectPtr fill;
	if(nargs(v) > 2) {
		fill = arg(v, 3);
	}
	// The array starts empty so that Resize puts the fill value into each slot. A table or other
	// object given as fill is shared: array(3, {}) holds the same table three times.
	SQObjectPtr a(SQArray::Create(_ss(v), 0));
	_array(a)->Resize(size, fill);
	v->Push(a);
	return 1;
}

// Gives the name that type() reports. Several internal types share one: script closures, native
// closures and prototypes are all "function", userdata and user pointers both "userdata".
const SQChar *type_name(SQObjectType t)
{
	switch(t) {
		case OT_NULL: return "null";
		case OT_INTEGER: return "integer";
		case OT_FLOAT: return "float";
		case OT_BOOL: return "bool";
		case OT_STRING: return "string";
		case OT_TABLE: return "table";
		case OT_ARRAY: return "array";
		case OT_USERDATA:
		case OT_USERPOINTER: return "userdata";
		case OT_CLOSURE:
		case OT_NATIVECLOSURE: return "function";
		case OT_GENERATOR: return "generator";
		case OT_THREAD: return "thread";
		case OT_CLASS: return "class";
		case OT_INSTANCE: return "instance";
		case OT_WEAKREF: return "weakref";
		case OT_FUNCPROTO: return "function";
		case OT_OUTER: return "outer";
	}
	return "unknown";
}

SQInteger base_type(HSQUIRRELVM v)
{
	sq_pushstring(v, type_name(sq_type(arg(v, 2))), -1);
	return 1;
}

SQInteger base_callee(HSQUIRRELVM v)
{
	return SQ_FAILED(sq_getcallee(v)) ? SQ_ERROR : 1;
}

SQInteger base_dummy(HSQUIRRELVM)
{
	return 0;
}

SQInteger base_collectgarbage(HSQUIRRELVM v)
{
	sq_pushinteger(v, sq_collectgarbage(v));
	return 1;
}

SQInteger base_resurrectunreachable(HSQUIRRELVM v)
{
	// The stack height tells whether the call pushed a result. If it succeeded without pushing
	// one, the script gets null.
	SQInteger top = sq_gettop(v);
	if(SQ_FAILED(sq_resurrectunreachable(v))) {
		return SQ_ERROR;
	}
	return sq_gettop(v) > top ? 1 : 0;
}

// The number is the argument count with `this` included: positive means exactly, negative at
// least, 0 unchecked. The mask starts with `this` too, so compilestring's -2 and ".ss" mean any
// `this`, a required string and an optional second string. The row of nulls ends the list.
const SQRegFunction base_funcs[] = {
	{ "seterrorhandler", base_seterrorhandler, 2, nullptr },
	{ "setdebughook", base_setdebughook, 2, nullptr },
	{ "enabledebuginfo", base_enabledebuginfo, 2, nullptr },
	{ "getstackinfos", base_getstackinfos, 2, ".n" },
	{ "getroottable", base_getroottable, 1, nullptr },
	{ "setroottable", base_setroottable, 2, nullptr },
	{ "getconsttable", base_getconsttable, 1, nullptr },
	{ "setconsttable", base_setconsttable, 2, nullptr },
	{ "assert", base_assert, 2, nullptr },
	{ "print", base_print, 2, nullptr },
	{ "error", base_error, 2, nullptr },
	{ "compilestring", base_compilestring, -2, ".ss" },
	{ "newthread", base_newthread, 2, ".c" },
	{ "suspend", base_suspend, -1, nullptr },
	{ "array", base_array, -2, ".n" },
	{ "type", base_type, 2, nullptr },
	{ "callee", base_callee, 0, nullptr },
	{ "dummy", base_dummy, 0, nullptr },
	{ "collectgarbage", base_collectgarbage, 0, nullptr },
	{ "resurrectunreachable", base_resurrectunreachable, 0, nullptr },
	{ nullptr, nullptr, 0, nullptr }
};

// --- shared methods ----------------------------------------------------------------

SQInteger default_weakref(HSQUIRRELVM v)
{
	sq_weakref(v, 1);
	return 1;
}

SQInteger default_tostring(HSQUIRRELVM v)
{
	return SQ_FAILED(sq_tostring(v, 1)) ? SQ_ERROR : 1;
}

SQInteger obj_len(HSQUIRRELVM v)
{
	sq_pushinteger(v, sq_getsize(v, 1));
	return 1;
}

SQInteger obj_rawget(HSQUIRRELVM v)
{
	// The key is already on top of the stack, where sq_rawget takes it from and leaves the value
	// in its place.
	return SQ_FAILED(sq_rawget(v, 1)) ? SQ_ERROR : 1;
}

SQInteger obj_rawset(HSQUIRRELVM v)
{
	return SQ_FAILED(sq_rawset(v, 1)) ? SQ_ERROR : 0;
}

// Asks the object directly instead of going through sq_rawget, which treats a missing key as an
// error; here it is simply the answer false. The value found is dropped.
SQInteger obj_rawin(HSQUIRRELVM v)
{
	SQObjectPtr self(arg(v, 1)), key(arg(v, 2)), val;
	bool found = false;
	switch(sq_type(self)) {
		case OT_TABLE: found = _table(self)->Get(key, val); break;
		case OT_CLASS: found = _class(self)->Get(key, val); break;
		case OT_INSTANCE: found = _instance(self)->Get(key, val); break;
		default: break;
	}
	sq_pushbool(v, found ? SQTrue : SQFalse);
	return 1;
}

SQInteger obj_clear(HSQUIRRELVM v)
{
	return SQ_FAILED(sq_clear(v, 1)) ? SQ_ERROR : 0;
}

// --- table ------------------------------------------------------------------------

SQInteger table_rawdelete(HSQUIRRELVM v)
{
	// SQTrue asks for the deleted value to be left on the stack, and it becomes the result.
	return SQ_FAILED(sq_rawdeleteslot(v, 1, SQTrue)) ? SQ_ERROR : 1;
}

SQInteger table_setdelegate(HSQUIRRELVM v)
{
	if(SQ_FAILED(sq_setdelegate(v, 1))) {
		return SQ_ERROR;
	}
	// The delegate has been taken off the stack by now. The table itself is returned, so a script
	// can go on using it in the same expression.
	sq_push(v, 1);
	return 1;
}

SQInteger table_getdelegate(HSQUIRRELVM v)
{
	return SQ_FAILED(sq_getdelegate(v, 1)) ? SQ_ERROR : 1;
}

// --- array ------------------------------------------------------------------------

SQInteger array_append(HSQUIRRELVM v)
{
	SQArray *a = _array(arg(v, 1));
	if(!check_array_size(v, a->Size() + 1)) {
		return SQ_ERROR;
	}
	// The value is the one argument after the array: appended from its slot.
	a->Append(arg(v, 2));
	return 0;
}

SQInteger array_extend(HSQUIRRELVM v)
{
	// Both arrays are held by references of their own. The sum also fits an array extended by
	// itself: 3 elements are checked as 6, the size it then reaches.
	SQObjectPtr self(arg(v, 1)), other(arg(v, 2));
	if(!check_array_size(v, _array(self)->Size() + _array(other)->Size())) {
		return SQ_ERROR;
	}
	_array(self)->Extend(_array(other));
	return 0;
}

SQInteger array_pop(HSQUIRRELVM v)
{
	return SQ_FAILED(sq_arraypop(v, 1, SQTrue)) ? SQ_ERROR : 1;
}

SQInteger array_top(HSQUIRRELVM v)
{
	SQArray *a = _array(arg(v, 1));
	if(a->Size() == 0) {
		return sq_throwerror(v, "top() on a empty array");
	}
	v->Push(SQObjectPtr(a->Top()));
	return 1;
}

SQInteger array_insert(HSQUIRRELVM v)
{
	SQObjectPtr self(arg(v, 1)), val(arg(v, 3));
	SQInteger idx = tointeger(arg(v, 2));
	SQArray *a = _array(self);
	// An index equal to the size is allowed and appends: with 3 elements, 0 to 3 are valid. A
	// float index has already been cut to a whole number, so 1.9 means 1.
	if(idx < 0 || idx > a->Size()) {
		return sq_throwerror(v, "index out of range");
	}
	if(!check_array_size(v, a->Size() + 1)) {
		return SQ_ERROR;
	}
	a->Insert(idx, val);
	return 0;
}

SQInteger array_remove(HSQUIRRELVM v)
{
	SQObjectPtr self(arg(v, 1)), val;
	SQInteger idx = tointeger(arg(v, 2));
	// Get does the range check and also takes a reference to the value, which keeps it alive once
	// Remove has dropped it from the array. For a weak reference, Get yields the object it points
	// to.
	if(!_array(self)->Get(idx, val)) {
		return sq_throwerror(v, "idx out of range");
	}
	_array(self)->Remove(idx);
	v->Push(val);
	return 1;
}

SQInteger array_resize(HSQUIRRELVM v)
{
	SQObjectPtr self(arg(v, 1)), fill;
	SQInteger size = tointeger(arg(v, 2));
	if(nargs(v) > 2) {
		fill = arg(v, 3);
	}
	if(!check_array_size(v, size)) {
		return SQ_ERROR;
	}
	// Growing fills the new slots with the third argument, or null without one; shrinking drops
	// the elements at the end. Elements that stay are not touched by the fill value.
	_array(self)->Resize(size, fill);
	return 0;
}

SQInteger array_reverse(HSQUIRRELVM v)
{
	return SQ_FAILED(sq_arrayreverse(v, 1)) ? SQ_ERROR : 0;
}

// Compares a and b for the sort: by the language's ordering, or through
// the script's compare function.
bool sort_compare(HSQUIRRELVM v, const SQObjectPtr &func, const SQObjectPtr &a, const SQObjectPtr &b,
                  SQInteger &ret)
{
	// ObjCmp sets ret below, at or above zero for a before, equal to or after b. It returns false
	// when the two values cannot be ordered, which ends the sort with an error.
	if(sq_type(func) == OT_NULL) {
		return v->ObjCmp(a, b, ret);
	}
	SQInteger top = v->_top;
	// The compare function gets the root table as `this`, followed by a and b: three parameters,
	// which start at _top - 3.
	v->Push(v->_root_table);
	v->Push(a);
	v->Push(b);
	SQObjectPtr res;
	bool ok = v->Call(func, 3, v->_top - 3, res, SQFalse, SQFalse);
	// Done before the result is looked at, so the stack has its old height on success and on
	// failure. A sort makes many such calls, and leftovers would pile up.
	v->Pop(v->_top - top);
	if(!ok) {
		// An error text raised by the compare function is kept; an error of another type is
		// replaced by a general message.
		if(sq_type(v->_last_error) != OT_STRING) {
			v->Raise_Error("compare func failed");
		}
		return false;
	}
	switch(sq_type(res)) {
		case OT_INTEGER:
		case OT_BOOL: ret = _integer(res); return true;
		// A float result loses its fraction, so 0.5 and -0.5 both count as equal. Compare
		// functions should return whole steps such as -1, 0 and 1.
		case OT_FLOAT: ret = tointeger(res); return true;
		default:
			v->Raise_Error("numeric value expected as return value of the compare function");
			return false;
	}
}

// One compare of elements i and j; false on an error, and when the compare
// function changed the array's size, which would leave the heap positions
// pointing past its end.
bool sort_compare_at(HSQUIRRELVM v, SQArray *arr, SQInteger size, const SQObjectPtr &func, SQInteger i,
                     SQInteger j, SQInteger &ret)
{
	// Copies, because the compare function can write to the array while it runs; the two values
	// being compared stay alive even if their slots are overwritten.
	SQObjectPtr a(arr->_values[SQUnsignedInteger(i)]), b(arr->_values[SQUnsignedInteger(j)]);
	if(!sort_compare(v, func, a, b, ret)) {
		return false;
	}
	if(arr->Size() != size) {
		v->Raise_Error("array modified during sort");
		return false;
	}
	return true;
}

void swap_values(SQArray *arr, SQInteger i, SQInteger j)
{
	SQObjectPtr t(arr->_values[SQUnsignedInteger(i)]);
	arr->_values[SQUnsignedInteger(i)] = arr->_values[SQUnsignedInteger(j)];
	arr->_values[SQUnsignedInteger(j)] = t;
}

bool sift_down(HSQUIRRELVM v, SQArray *arr, SQInteger size, SQInteger root, SQInteger bottom,
               const SQObjectPtr &func)
{
	// The children of position r are 2r and 2r + 1, counted from 0: position 1 has 2 and 3,
	// position 2 has 4 and 5. Position 0 has itself and 1, so its only real child is 1. bottom is
	// the last index that belongs to the heap.
	while(root * 2 <= bottom) {
		SQInteger child = root * 2;
		SQInteger ret;
		// With child equal to bottom there is no second child in the heap; the element after it
		// may already belong to the sorted tail.
		if(child < bottom) {
			if(!sort_compare_at(v, arr, size, func, child, child + 1, ret)) {
				return false;
			}
			// Takes the larger child, and the second one on a tie. Only the larger may move up, or
			// it would end up below a smaller element.
			if(ret <= 0) {
				child++;
			}
		}
		if(!sort_compare_at(v, arr, size, func, root, child, ret)) {
			return false;
		}
		if(ret >= 0) {
			return true;
		}
		// Reached only at position 0 with itself as child, when the compare function calls an
		// element smaller than itself. Without this stop the loop could stay at position 0 without
		// end.
		if(root == child) {
			v->Raise_Error("inconsistent compare function");
			return false;
		}
		swap_values(arr, root, child);
		root = child;
	}
	return true;
}

SQInteger array_sort(HSQUIRRELVM v)
{
	// func stays null without an argument, and sort_compare then uses the language's own ordering.
	// self keeps the array alive while the script's function runs.
	SQObjectPtr self(arg(v, 1)), func;
	if(nargs(v) > 1) {
		func = arg(v, 2);
	}
	SQArray *arr = _array(self);
	SQInteger size = arr->Size();
	if(size < 2) {
		return 0;
	}
	// Heap sort in place. This pass builds a heap with the largest element at 0, working up from
	// the middle, as later positions have no children. [3, 1, 2] starts at position 1, whose child
	// 2 is larger, and becomes [3, 2, 1].
	for(SQInteger i = size / 2; i >= 0; i--) {
		if(!sift_down(v, arr, size, i, size - 1, func)) {
			return SQ_ERROR;
		}
	}
	for(SQInteger k = size - 1; k >= 1; k--) {
		// The largest element goes to its final place k, and the heap shrinks to 0 up to k - 1.
		// [3, 2, 1] becomes [1, 2, 3], is sifted to [2, 1, 3] and ends as [1, 2, 3]. Equal
		// elements may change their order, and an error in between leaves the array partly sorted.
		swap_values(arr, 0, k);
		if(!sift_down(v, arr, size, 0, k - 1, func)) {
			return SQ_ERROR;
		}
	}
	return 0;
}

// Slice bounds of the value at index 1 of the given length.
bool slice_bounds(HSQUIRRELVM v, SQInteger len, SQInteger &start, SQInteger &end)
{
	SQInteger top = nargs(v);
	start = 0;
	end = 0;
	if(top > 1 && sq_isnumeric(arg(v, 2))) {
		start = tointeger(arg(v, 2));
	}
	if(top > 2) {
		if(sq_isnumeric(arg(v, 3))) {
			end = tointeger(arg(v, 3));
		}
	}
	else {
		// Without a third argument the slice runs to the end of the value.
		end = len;
	}
	// Negative bounds count from the end. With length 5, slice(1, -1) gives 1 and 4, and slice(-2)
	// gives 3 and 5.
	if(start < 0) {
		start += len;
	}
	if(end < 0) {
		end += len;
	}
	// After both checks 0 <= start <= end <= len holds, and the callers rely on it for their
	// copies. Equal bounds are valid and give an empty slice. A start of -7 with length 5 is still
	// -2 here and is refused.
	if(end < start) {
		v->Raise_Error("wrong indexes");
		return false;
	}
	if(start < 0 || end > len) {
		v->Raise_Error("slice out of range");
		return false;
	}
	return true;
}

SQInteger array_slice(HSQUIRRELVM v)
{
	SQObjectPtr self(arg(v, 1));
	SQArray *a = _array(self);
	SQInteger start, end;
	if(!slice_bounds(v, a->Size(), start, end)) {
		return SQ_ERROR;
	}
	// The result has its final size from the start and is filled by index. The elements themselves
	// are shared with the source array, not cloned.
	SQObjectPtr res(SQArray::Create(_ss(v), end - start));
	for(SQInteger i = start; i < end; i++) {
		SQObjectPtr t;
		a->Get(i, t);
		_array(res)->Set(i - start, t);
	}
	v->Push(res);
	return 1;
}

// Calls func with `this` = the array and the given arguments; no
// suspension, no error handler.
bool call_with(HSQUIRRELVM v, const SQObjectPtr &func, const SQObjectPtr &self, const SQObjectPtr *args,
               SQInteger n, SQObjectPtr &res)
{
	// args must not point into the VM's stack, as the pushes could move it; the callers pass local
	// values.
	SQInteger top = v->_top;
	v->Push(self);
	for(SQInteger i = 0; i < n; i++) {
		v->Push(args[i]);
	}
	// `this` counts as a parameter, hence n + 1, and the frame starts at the slot where self was
	// pushed.
	bool ok = v->Call(func, n + 1, v->_top - (n + 1), res, SQFalse, SQFalse);
	v->Pop(v->_top - top);
	return ok;
}

// Calls func(self, element) for the first `size` elements and stores each
// result at the same index of `target`; a function that shrinks the array
// never makes a read or a write go beyond it.
bool map_elements(HSQUIRRELVM v, const SQObjectPtr &self, const SQObjectPtr &func, SQInteger size,
                  const SQObjectPtr &target)
{
	SQObjectPtr elem;
	for(SQInteger i = 0; i < size; i++) {
		// size was taken before the first call, so elements the function appends are not visited.
		// If it shrinks the array, Get fails past the end and leaves elem as it was, so the
		// function sees the previous element again.
		_array(self)->Get(i, elem);
		SQObjectPtr r;
		if(!call_with(v, func, self, &elem, 1, r)) {
			return false;
		}
		_array(target)->Set(i, r);
	}
	return true;
}

SQInteger array_map(HSQUIRRELVM v)
{
	SQObjectPtr self(arg(v, 1)), func(arg(v, 2));
	SQInteger size = _array(self)->Size();
	// On the stack, so that a collection run by the function keeps it.
	SQObjectPtr res(SQArray::Create(_ss(v), size));
	v->Push(res);
	// Each call puts the stack back to its old height, so the result array is on top again when
	// the loop ends and is what the script gets.
	return map_elements(v, self, func, size, res) ? 1 : SQ_ERROR;
}

SQInteger array_apply(HSQUIRRELVM v)
{
	SQObjectPtr self(arg(v, 1)), func(arg(v, 2));
	// Source and target are the same array, so later calls already see the earlier results in it.
	// If the function fails, the elements handled before keep their new values.
	return map_elements(v, self, func, _array(self)->Size(), self) ? 0 : SQ_ERROR;
}

SQInteger array_reduce(HSQUIRRELVM v)
{
	SQObjectPtr self(arg(v, 1)), func(arg(v, 2));
	SQInteger size = _array(self)->Size();
	// An empty array gives null, as there is no first element to start from.
	if(size == 0) {
		return 0;
	}
	SQObjectPtr args[2];
	// The first element is the starting value. [1, 2, 3] with a function that adds calls it with
	// (1, 2) and then (3, 3), giving 6. A single element is returned without any call.
	_array(self)->Get(0, args[0]);
	for(SQInteger i = 1; i < size; i++) {
		_array(self)->Get(i, args[1]);
		SQObjectPtr r;
		if(!call_with(v, func, self, args, 2, r)) {
			return SQ_ERROR;
		}
		args[0] = r;
	}
	v->Push(args[0]);
	return 1;
}

SQInteger array_filter(HSQUIRRELVM v)
{
	SQObjectPtr self(arg(v, 1)), func(arg(v, 2));
	SQInteger size = _array(self)->Size();
	SQObjectPtr res(SQArray::Create(_ss(v), 0));
	v->Push(res);
	SQObjectPtr args[2];
	for(SQInteger i = 0; i < size; i++) {
		_array(self)->Get(i, args[1]);
		// Here the function gets the index first and the element second, unlike map, which passes
		// the element alone.
		args[0] = SQObjectPtr(i);
		SQObjectPtr r;
		if(!call_with(v, func, self, args, 2, r)) {
			return SQ_ERROR;
		}
		// Any result the language counts as true keeps the element; it need not be a bool.
		if(!IsFalse(r)) {
			_array(res)->Append(args[1]);
		}
	}
	return 1;
}

SQInteger array_find(HSQUIRRELVM v)
{
	SQObjectPtr self(arg(v, 1)), val(arg(v, 2));
	SQArray *a = _array(self);
	SQInteger size = a->Size();
	// The present size is read again in each round as well, so a comparison that shrinks the array
	// cannot lead the loop past its end.
	for(SQInteger i = 0; i < size && i < a->Size(); i++) {
		SQObjectPtr t;
		a->Get(i, t);
		bool eq = false;
		if(!v->IsEqual(t, val, eq)) {
			return SQ_ERROR;
		}
		if(eq) {
			sq_pushinteger(v, i);
			return 1;
		}
	}
	// No match gives null. Scripts have to compare the result with null, since a match at index 0
	// counts as false too.
	return 0;
}

// --- string -----------------------------------------------------------------------

// The string at index 1 converted to a number; false when nothing converts.
bool string_to_number(const SQObjectPtr &s, SQInteger base, SQObjectPtr &res)
{
	const SQChar *text = _stringval(s);
	// The text decides the type: a dot makes it a float in every base.
	bool is_float = strchr(text, '.') != nullptr;
	// In the higher bases e is a digit, in the lower ones it marks an exponent: "1e3" is 1000.0 in
	// base 10 but 483 in base 16.
	if(!is_float && base <= 13) {
		is_float = strchr(text, 'e') != nullptr || strchr(text, 'E') != nullptr;
	}
	char *end = nullptr;
	if(is_float) {
		double d = sq_strtod(text, &end);
		// No character was used, so there is no number. Text after a number is ignored: "12abc"
		// gives 12.
		if(end == text) {
			return false;
		}
		res = SQObjectPtr(SQFloat(d));
		return true;
	}
	if(base < 0 || base == 1 || base > 36) {
		return false;  // strtoll knows no such base
	}
	SQInteger i = sq_strtoll(text, &end, int(base));
	if(end == text) {
		return false;
	}
	res = SQObjectPtr(i);
	return true;
}

SQInteger string_tointeger(HSQUIRRELVM v)
{
	SQInteger base = 10;
	if(nargs(v) > 1) {
		base = tointeger(arg(v, 2));
	}
	SQObjectPtr res;
	if(!string_to_number(arg(v, 1), base, res)) {
		return sq_throwerror(v, "cannot convert the string");
	}
	// The result may be a float, whose fraction is cut off here: "3.7" gives 3.
	sq_pushinteger(v, tointeger(res));
	return 1;
}

SQInteger string_tofloat(HSQUIRRELVM v)
{
	SQObjectPtr res;
	if(!string_to_number(arg(v, 1), 10, res)) {
		return sq_throwerror(v, "cannot convert the string");
	}
	sq_pushfloat(v, tofloat(res));
	return 1;
}

SQInteger string_tostring(HSQUIRRELVM v)
{
	sq_push(v, 1);
	return 1;
}

SQInteger string_slice(HSQUIRRELVM v)
{
	SQObjectPtr self(arg(v, 1));
	SQInteger start, end;
	if(!slice_bounds(v, _string(self)->_len, start, end)) {
		return SQ_ERROR;
	}
	// The length is passed along, as the piece does not end with a zero byte in general. self
	// keeps the source characters alive during the call.
	sq_pushstring(v, _stringval(self) + start, end - start);
	return 1;
}

SQInteger string_find(HSQUIRRELVM v)
{
	SQObjectPtr self(arg(v, 1)), what(arg(v, 2));
	SQInteger start = 0;
	if(nargs(v) > 2) {
		start = tointeger(arg(v, 3));
	}
	SQInteger len = _string(self)->_len, wlen = _string(what)->_len;
	// A start at or past the end finds nothing, even an empty text; within the string an empty
	// text matches at start itself.
	if(start < 0 || start >= len) {
		return 0;
	}
	const SQChar *s = _stringval(self), *w = _stringval(what);
	// The bound keeps the comparison inside the string. Looking for "lo" in "hello", i goes up to
	// 5 - 2 = 3, where it matches. memcmp compares plain bytes, so zero bytes inside the strings
	// count like others.
	for(SQInteger i = start; i + wlen <= len; i++) {
		if(memcmp(s + i, w, size_t(wlen)) == 0) {
			sq_pushinteger(v, i);
			return 1;
		}
	}
	return 0;
}

// Copies the string and maps the bytes from start up to end.
template<typename F> SQInteger string_map(HSQUIRRELVM v, F f)
{
	SQObjectPtr self(arg(v, 1));
	SQInteger len = _string(self)->_len;
	SQInteger start, end;
	if(!slice_bounds(v, len, start, end)) {
		return SQ_ERROR;
	}
	// The scratch pad is one buffer of the shared state, so its content has to be turned into a
	// string before anything else asks for it. Asking for len + 1 keeps the size above zero for an
	// empty string.
	SQChar *buf = _ss(v)->GetScratchPad(len + 1);
	memcpy(buf, _stringval(self), size_t(len));
	// The bytes outside the range stay as copied, and the result has the full length:
	// "HELLO".tolower(1, 3) gives "HelLO".
	for(SQInteger i = start; i < end; i++) {
		buf[i] = f(buf[i]);
	}
	sq_pushstring(v, buf, len);
	return 1;
}

// Changes only A to Z and does not depend on the locale; the bytes of characters beyond ASCII pass
// through unchanged.
SQChar ascii_lower(SQChar c)
{
	return (c >= 'A' && c <= 'Z') ? SQChar(c - 'A' + 'a') : c;
}

SQChar ascii_upper(SQChar c)
{
	return (c >= 'a' && c <= 'z') ? SQChar(c - 'a' + 'A') : c;
}

// Replaces each byte that is not an ASCII letter or digit by an underscore: "a-b" becomes "a_b",
// and a character of two UTF-8 bytes becomes two underscores.
SQChar ascii_alnum(SQChar c)
{
	bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
	return keep ? c : '_';
}

SQInteger string_tolower(HSQUIRRELVM v)
{
	return string_map(v, ascii_lower);
}

SQInteger string_toupper(HSQUIRRELVM v)
{
	return string_map(v, ascii_upper);
}

SQInteger string_toalnum(HSQUIRRELVM v)
{
	return string_map(v, ascii_alnum);
}

// --- number -----------------------------------------------------------------------

SQInteger number_tointeger(HSQUIRRELVM v)
{
	SQInteger i;
	// The mask "n|b" admits only numbers and bools, so the call's result needs no check.
	sq_getinteger(v, 1, &i);
	sq_pushinteger(v, i);
	return 1;
}

SQInteger number_tofloat(HSQUIRRELVM v)
{
	const SQObjectPtr &o = arg(v, 1);
	// A bool is handled apart, as tofloat expects a number: true gives 1.0 and false 0.0.
	SQFloat f = sq_type(o) == OT_BOOL ? (_integer(o) ? 1.0f : 0.0f) : tofloat(o);
	sq_pushfloat(v, f);
	return 1;
}

SQInteger number_tochar(HSQUIRRELVM v)
{
	SQInteger i;
	sq_getinteger(v, 1, &i);
	// Only the low 8 bits count: 321 is 256 + 65 and gives "A", and -1 gives the byte 255. The
	// length 1 is passed below because c has no terminating zero.
	SQChar c = SQChar(uint8(SQUnsignedInteger(i) & 0xFF));
	sq_pushstring(v, &c, 1);
	return 1;
}

SQInteger number_weakref(HSQUIRRELVM v)
{
	// A number is not reference counted, so there is nothing to refer to weakly and the value
	// itself is returned.
	sq_push(v, 1);
	return 1;
}

// --- closure ----------------------------------------------------------------------

SQInteger closure_call_flag(HSQUIRRELVM v, SQBool raise)
{
	// The stack already has the layout sq_call wants: the function, its `this`, then the
	// arguments. f.call(env, a, b) has 4 slots, so 3 parameters. An error reaches the caller with
	// either flag; raise only decides whether the error handler is called.
	return SQ_SUCCEEDED(sq_call(v, nargs(v) - 1, SQTrue, raise)) ? 1 : SQ_ERROR;
}

SQInteger closure_call(HSQUIRRELVM v)
{
	return closure_call_flag(v, SQTrue);
}

SQInteger closure_pcall(HSQUIRRELVM v)
{
	return closure_call_flag(v, SQFalse);
}

// Like closure_call_flag, but the parameters come from an array whose first element serves as
// `this`: f.acall([env, a]) matches f.call(env, a).
SQInteger closure_acall_flag(HSQUIRRELVM v, SQBool raise)
{
	SQObjectPtr func(arg(v, 1)), args(arg(v, 2));
	SQInteger n = _array(args)->Size();
	v->Push(func);
	for(SQInteger i = 0; i < n; i++) {
		SQObjectPtr t;
		_array(args)->Get(i, t);
		v->Push(t);
	}
	return SQ_SUCCEEDED(sq_call(v, n, SQTrue, raise)) ? 1 : SQ_ERROR;
}

SQInteger closure_acall(HSQUIRRELVM v)
{
	return closure_acall_flag(v, SQTrue);
}

SQInteger closure_pacall(HSQUIRRELVM v)
{
	return closure_acall_flag(v, SQFalse);
}

SQInteger closure_bindenv(HSQUIRRELVM v)
{
	return SQ_FAILED(sq_bindenv(v, 1)) ? SQ_ERROR : 1;
}

// Expects the table on top of the stack and leaves it there, so calls can follow one another.
void set_slot(HSQUIRRELVM v, const SQChar *key, const SQObjectPtr &val)
{
	sq_pushstring(v, key, -1);
	v->Push(val);
	sq_newslot(v, -3, SQFalse);
}

SQInteger closure_getinfos(HSQUIRRELVM v)
{
	SQObjectPtr o(arg(v, 1));
	sq_newtable(v);
	if(sq_type(o) == OT_CLOSURE) {
		SQClosure *c = _closure(o);
		SQFunctionProto *f = c->_function;
		// A function with varargs gets one more entry at the end for "...": with 2 counted
		// parameters the array has 3 entries and "..." stands at index 2.
		SQInteger nparams = f->_nparameters + (f->_varparams ? 1 : 0);
		SQObjectPtr params(SQArray::Create(_ss(v), nparams));
		SQObjectPtr defparams(SQArray::Create(_ss(v), f->_ndefaultparams));
		for(SQInteger i = 0; i < f->_nparameters; i++) {
			_array(params)->Set(i, f->_parameters[i]);
		}
		for(SQInteger i = 0; i < f->_ndefaultparams; i++) {
			// The default values belong to the closure, while the parameter names above come from
			// the prototype it shares.
			_array(defparams)->Set(i, c->_defaultparams[i]);
		}
		if(f->_varparams) {
			_array(params)->Set(nparams - 1, SQObjectPtr(SQString::Create(_ss(v), "...", -1)));
		}
		set_slot(v, "native", SQObjectPtr(false));
		set_slot(v, "name", f->_name);
		set_slot(v, "src", f->_sourcename);
		set_slot(v, "parameters", params);
		set_slot(v, "varargs", SQObjectPtr(SQInteger(f->_varparams ? 1 : 0)));
		set_slot(v, "defparams", defparams);
	}
	else {
		// The mask "c" lets in only script closures and native closures, so what is left here is a
		// native one.
		SQNativeClosure *nc = _nativeclosure(o);
		set_slot(v, "native", SQObjectPtr(true));
		set_slot(v, "name", nc->_name);
		set_slot(v, "paramscheck", SQObjectPtr(nc->_nparamscheck));
		// Stays null when the function has no type mask. Otherwise it becomes an array with one
		// set of type bits per parameter.
		SQObjectPtr typecheck;
		if(nc->_typecheck.size() > 0) {
			typecheck = SQArray::Create(_ss(v), SQInteger(nc->_typecheck.size()));
			for(SQUnsignedInteger i = 0; i < nc->_typecheck.size(); i++) {
				_array(typecheck)->Set(SQInteger(i), SQObjectPtr(nc->_typecheck[i]));
			}
		}
		set_slot(v, "typecheck", typecheck);
	}
	return 1;
}

SQInteger closure_getroot(HSQUIRRELVM v)
{
	return SQ_FAILED(sq_getclosureroot(v, 1)) ? SQ_ERROR : 1;
}

SQInteger closure_setroot(HSQUIRRELVM v)
{
	if(SQ_FAILED(sq_setclosureroot(v, 1))) {
		return SQ_ERROR;
	}
	sq_push(v, 1);
	return 1;
}

// --- generator --------------------------------------------------------------------

SQInteger generator_getstatus(HSQUIRRELVM v)
{
	// Any state other than running or suspended is reported as "dead".
	const SQChar *s = "dead";
	switch(_generator(arg(v, 1))->_state) {
		case eRunning: s = "running"; break;
		case eSuspended: s = "suspended"; break;
		default: break;
	}
	sq_pushstring(v, s, -1);
	return 1;
}

// --- thread -----------------------------------------------------------------------

// A thread runs on the budget of the script that runs it: the caller's
// remaining operations are lent to it and what it spent is charged back.
// Running out inside the thread is an error, as the caller cannot be
// suspended from there.
class budget_loan_t {
public:
	// Remembers the thread's operation counter and its out-of-budget mode as they were before the
	// run; the destructor needs both to settle the loan.
	budget_loan_t(HSQUIRRELVM v, HSQUIRRELVM t) :
		_v(v), _t(t), _total(t->ops_total), _mode(t->error_when_out_of_budget)
	{
		t->ops_remaining = v->ops_remaining;
		t->error_when_out_of_budget = true;
	}
	~budget_loan_t()
	{
		// Only the growth is charged: a counter that went from 500 to 620 adds 120 to the
		// caller's. This also works when the thread runs another thread, whose cost has by then
		// been added to its own counter.
		_v->ops_total += _t->ops_total - _total;
		_v->ops_remaining = _t->ops_remaining;
		// The thread keeps no budget between runs; the next loan gives it a new one.
		_t->ops_remaining = 0;
		_t->error_when_out_of_budget = _mode;
	}
	// A copy would settle the same loan a second time, so copying is ruled out.
	budget_loan_t(const budget_loan_t &) = delete;
	budget_loan_t &operator=(const budget_loan_t &) = delete;
private:
	HSQUIRRELVM _v, _t;
	SQInteger _total;
	bool _mode;
};

// Cuts the thread's stack back to the function below its frame.
void thread_reset(HSQUIRRELVM t)
{
	// State 0 is idle. A suspended thread is left alone, because its frames are needed to go on.
	// Keeping slot 1 lets the same function be called again.
	if(sq_getvmstate(t) == 0 && sq_gettop(t) > 1) {
		sq_settop(t, 1);
	}
}

SQInteger thread_call(HSQUIRRELVM v)
{
	SQObjectPtr o(arg(v, 1));
	HSQUIRRELVM t = _thread(o);
	if(sq_gettop(t) < 1) {
		return sq_throwerror(v, "the thread has no function to call");
	}
	// Counts the thread object itself, whose place is taken by the root table as `this`.
	// th.call(a, b) gives n = 3: the root table, a and b.
	SQInteger n = nargs(v);
	t->Push(t->_root_table);
	for(SQInteger i = 2; i <= n; i++) {
		t->Push(SQObjectPtr(arg(v, i)));
	}
	SQRESULT r;
	{
		// The inner block ends the loan right after the run, on success and on failure, so the
		// caller's budget is settled before the result is handled.
		budget_loan_t loan(v, t);
		r = sq_call(t, n, SQTrue, SQTrue);
	}
	if(SQ_SUCCEEDED(r)) {
		// The result is moved from the thread's stack to the caller's, and res holds it in
		// between. The thread's function stays below for a later call.
		SQObjectPtr res(t->Top());
		t->Pop();
		v->Push(res);
		return 1;
	}
	// Each VM has its own last error, so the thread's is copied over for the caller to report.
	v->_last_error = t->_last_error;
	return SQ_ERROR;
}

SQInteger thread_wake(HSQUIRRELVM v, bool throwerror)
{
	SQObjectPtr o(arg(v, 1));
	HSQUIRRELVM t = _thread(o);
	SQInteger state = sq_getvmstate(t);
	if(state == 0) {
		return sq_throwerror(v, "cannot wakeup a idle thread");
	}
	if(state == 1) {
		return sq_throwerror(v, "cannot wakeup a running thread");
	}
	bool rethrow = true;
	SQInteger n = nargs(v);
	SQRESULT r;
	if(throwerror) {
		if(n > 2) {
			SQBool b;
			sq_tobool(v, 3, &b);
			rethrow = b != 0;
		}
		// The value is set as the thread's error, and the last flag of sq_wakeupvm makes the
		// thread continue by throwing it at the place where it was suspended.
		t->_last_error = arg(v, 2);
		budget_loan_t loan(v, t);
		r = sq_wakeupvm(t, SQFalse, SQTrue, SQTrue, SQTrue);
	}
	else {
		bool wakeupret = n > 1;
		if(wakeupret) {
			// The value given to wakeup is what suspend() returns inside the thread; the flag
			// tells sq_wakeupvm that it lies on the stack.
			t->Push(SQObjectPtr(arg(v, 2)));
		}
		budget_loan_t loan(v, t);
		r = sq_wakeupvm(t, wakeupret ? SQTrue : SQFalse, SQTrue, SQTrue, SQFalse);
	}
	if(SQ_SUCCEEDED(r)) {
		SQObjectPtr res(t->Top());
		t->Pop();
		// The result has to be taken off before this, as the reset would cut it away. If the
		// thread has suspended again, the reset does nothing.
		thread_reset(t);
		v->Push(res);
		return 1;
	}
	thread_reset(t);
	// wakeupthrow with false as its last argument keeps an error of the thread from reaching the
	// caller, who gets null instead.
	if(throwerror && !rethrow) {
		return 0;
	}
	v->_last_error = t->_last_error;
	return SQ_ERROR;
}

SQInteger thread_wakeup(HSQUIRRELVM v)
{
	return thread_wake(v, false);
}

SQInteger thread_wakeupthrow(HSQUIRRELVM v)
{
	return thread_wake(v, true);
}

SQInteger thread_getstatus(HSQUIRRELVM v)
{
	static const SQChar *const names[] = { "idle", "running", "suspended" };
	SQInteger s = sq_getvmstate(_thread(arg(v, 1)));
	// The names stand in the order of the state numbers 0, 1 and 2; any other number is shown as
	// "idle".
	sq_pushstring(v, names[s >= 0 && s <= 2 ? s : 0], -1);
	return 1;
}

SQInteger thread_getstackinfos(HSQUIRRELVM v)
{
	SQObjectPtr o(arg(v, 1));
	SQInteger level = tointeger(arg(v, 2));
	// The locals are read from the thread, but the record is built on the caller's stack, where
	// the script expects its result.
	return push_stackinfos(v, _thread(o), level);
}

// --- class ------------------------------------------------------------------------

SQInteger class_getattributes(HSQUIRRELVM v)
{
	return SQ_FAILED(sq_getattributes(v, 1)) ? SQ_ERROR : 1;
}

SQInteger class_setattributes(HSQUIRRELVM v)
{
	return SQ_FAILED(sq_setattributes(v, 1)) ? SQ_ERROR : 1;
}

SQInteger class_instance(HSQUIRRELVM v)
{
	// Creates the instance without running the class's constructor.
	return SQ_FAILED(sq_createinstance(v, 1)) ? SQ_ERROR : 1;
}

SQInteger class_getbase(HSQUIRRELVM v)
{
	return SQ_FAILED(sq_getbase(v, 1)) ? SQ_ERROR : 1;
}

SQInteger class_newmember_raw(HSQUIRRELVM v, bool raw)
{
	SQInteger n = nargs(v);
	SQBool bstatic = SQFalse;
	// The arguments are class, key, value, attributes and the static flag. The flag is read and
	// taken off, and missing attributes are replaced by null, so that key, value and attributes
	// are the top three slots the call expects.
	if(n > 4) {
		sq_tobool(v, 5, &bstatic);
		sq_pop(v, 1);
	}
	if(n < 4) {
		sq_pushnull(v);
	}
	// Copied before the call takes them off the stack, because they are also the result of the
	// method. The raw form does not go through the class's _newmember metamethod.
	SQObjectPtr attrs(v->Top());
	SQRESULT r = raw ? sq_rawnewmember(v, 1, bstatic) : sq_newmember(v, 1, bstatic);
	if(SQ_FAILED(r)) {
		return SQ_ERROR;
	}
	v->Push(attrs);
	return 1;
}

SQInteger class_newmember(HSQUIRRELVM v)
{
	return class_newmember_raw(v, false);
}

SQInteger class_rawnewmember(HSQUIRRELVM v)
{
	return class_newmember_raw(v, true);
}

// --- instance and weak reference ---------------------------------------------------

SQInteger instance_getclass(HSQUIRRELVM v)
{
	return SQ_FAILED(sq_getclass(v, 1)) ? SQ_ERROR : 1;
}

SQInteger weakref_ref(HSQUIRRELVM v)
{
	// Gives the object referred to, or null once it no longer exists.
	return SQ_FAILED(sq_getweakrefval(v, 1)) ? SQ_ERROR : 1;
}

} // namespace

#define SQ_END_OF_TABLE { nullptr, nullptr, 0, nullptr }

// Methods a table falls back on when it has no such key itself. The first mask entry is the table,
// and ".t|o" lets setdelegate take a table or null. As members of SQSharedState these lists stand
// outside the unnamed namespace, and each ends with a row of nulls.
const SQRegFunction SQSharedState::_table_default_delegate_funcz[] = {
	{ "len", obj_len, 1, "t" },
	{ "rawget", obj_rawget, 2, "t" },
	{ "rawset", obj_rawset, 3, "t" },
	{ "rawdelete", table_rawdelete, 2, "t" },
	{ "rawin", obj_rawin, 2, "t" },
	{ "weakref", default_weakref, 1, nullptr },
	{ "tostring", default_tostring, 1, "." },
	{ "clear", obj_clear, 1, "." },
	{ "setdelegate", table_setdelegate, 2, ".t|o" },
	{ "getdelegate", table_getdelegate, 1, "." },
	SQ_END_OF_TABLE
};

// append and push are two names for one function. The mask entries beyond the required count apply
// only to arguments that are given: "ann" with -1 allows slice with none, one or two numbers.
const SQRegFunction SQSharedState::_array_default_delegate_funcz[] = {
	{ "len", obj_len, 1, "a" },
	{ "append", array_append, 2, "a" },
	{ "extend", array_extend, 2, "aa" },
	{ "push", array_append, 2, "a" },
	{ "pop", array_pop, 1, "a" },
	{ "top", array_top, 1, "a" },
	{ "insert", array_insert, 3, "an" },
	{ "remove", array_remove, 2, "an" },
	{ "resize", array_resize, -2, "an" },
	{ "reverse", array_reverse, 1, "a" },
	{ "sort", array_sort, -1, "ac" },
	{ "slice", array_slice, -1, "ann" },
	{ "weakref", default_weakref, 1, nullptr },
	{ "tostring", default_tostring, 1, "." },
	{ "clear", obj_clear, 1, "." },
	{ "map", array_map, 2, "ac" },
	{ "apply", array_apply, 2, "ac" },
	{ "reduce", array_reduce, 2, "ac" },
	{ "filter", array_filter, 2, "ac" },
	{ "find", array_find, 2, "a." },
	SQ_END_OF_TABLE
};

// Blanks in a mask are ignored, so "s n  n" means the same as "snn".
const SQRegFunction SQSharedState::_string_default_delegate_funcz[] = {
	{ "len", obj_len, 1, "s" },
	{ "tointeger", string_tointeger, -1, "sn" },
	{ "tofloat", string_tofloat, 1, "s" },
	{ "tostring", string_tostring, 1, "." },
	{ "slice", string_slice, -1, "s n  n" },
	{ "find", string_find, -2, "s s n" },
	{ "tolower", string_tolower, -1, "s n n" },
	{ "toupper", string_toupper, -1, "s n n" },
	{ "toalnum", string_toalnum, 1, "s" },
	{ "weakref", default_weakref, 1, nullptr },
	SQ_END_OF_TABLE
};

// "n|b" is a single entry with two alternatives, which lets these conversions work on bools as
// well.
const SQRegFunction SQSharedState::_number_default_delegate_funcz[] = {
	{ "tointeger", number_tointeger, 1, "n|b" },
	{ "tofloat", number_tofloat, 1, "n|b" },
	{ "tostring", default_tostring, 1, "." },
	{ "tochar", number_tochar, 1, "n|b" },
	{ "weakref", number_weakref, 1, nullptr },
	SQ_END_OF_TABLE
};

const SQRegFunction SQSharedState::_generator_default_delegate_funcz[] = {
	{ "getstatus", generator_getstatus, 1, "g" },
	{ "weakref", default_weakref, 1, nullptr },
	{ "tostring", default_tostring, 1, "." },
	SQ_END_OF_TABLE
};

// call and pcall need only the function itself, while acall and pacall take exactly one array.
// bindenv accepts an instance, a class or a table as the new `this`.
const SQRegFunction SQSharedState::_closure_default_delegate_funcz[] = {
	{ "call", closure_call, -1, "c" },
	{ "pcall", closure_pcall, -1, "c" },
	{ "acall", closure_acall, 2, "ca" },
	{ "pacall", closure_pacall, 2, "ca" },
	{ "weakref", default_weakref, 1, nullptr },
	{ "tostring", default_tostring, 1, "." },
	{ "bindenv", closure_bindenv, 2, "c x|y|t" },
	{ "getinfos", closure_getinfos, 1, "c" },
	{ "getroot", closure_getroot, 1, "c" },
	{ "setroot", closure_setroot, 2, "ct" },
	SQ_END_OF_TABLE
};

const SQRegFunction SQSharedState::_thread_default_delegate_funcz[] = {
	{ "call", thread_call, -1, "v" },
	{ "wakeup", thread_wakeup, -1, "v" },
	{ "wakeupthrow", thread_wakeupthrow, -2, "v.b" },
	{ "getstatus", thread_getstatus, 1, "v" },
	{ "weakref", default_weakref, 1, nullptr },
	{ "getstackinfos", thread_getstackinfos, 2, "vn" },
	{ "tostring", default_tostring, 1, "." },
	SQ_END_OF_TABLE
};

// newmember checks only the class by type and asks for at least key and value; the attributes and
// the static flag may be left out.
const SQRegFunction SQSharedState::_class_default_delegate_funcz[] = {
	{ "getattributes", class_getattributes, 2, "y." },
	{ "setattributes", class_setattributes, 3, "y.." },
	{ "rawget", obj_rawget, 2, "y" },
	{ "rawset", obj_rawset, 3, "y" },
	{ "rawin", obj_rawin, 2, "y" },
	{ "weakref", default_weakref, 1, nullptr },
	{ "tostring", default_tostring, 1, "." },
	{ "instance", class_instance, 1, "y" },
	{ "getbase", class_getbase, 1, "y" },
	{ "newmember", class_newmember, -3, "y" },
	{ "rawnewmember", class_rawnewmember, -3, "y" },
	SQ_END_OF_TABLE
};

const SQRegFunction SQSharedState::_instance_default_delegate_funcz[] = {
	{ "getclass", instance_getclass, 1, "x" },
	{ "rawget", obj_rawget, 2, "x" },
	{ "rawset", obj_rawset, 3, "x" },
	{ "rawin", obj_rawin, 2, "x" },
	{ "weakref", default_weakref, 1, nullptr },
	{ "tostring", default_tostring, 1, "." },
	SQ_END_OF_TABLE
};

const SQRegFunction SQSharedState::_weakref_default_delegate_funcz[] = {
	{ "ref", weakref_ref, 1, "r" },
	{ "weakref", default_weakref, 1, nullptr },
	{ "tostring", default_tostring, 1, "." },
	SQ_END_OF_TABLE
};

SQRESULT sq_base_register(HSQUIRRELVM v)
{
	// The root table stays on the stack until the end, so it lies at -3 below each key and value
	// pushed here. The last pop gives the caller back the stack height it had.
	sq_pushroottable(v);
	sq_registerfunctions(v, base_funcs);
	sq_pushstring(v, "_versionnumber_", -1);
	sq_pushinteger(v, sq_getversion());
	sq_newslot(v, -3, SQFalse);
	sq_pushstring(v, "_version_", -1);
	sq_pushstring(v, "Squirrel 3.1 stable", -1);
	sq_newslot(v, -3, SQFalse);
	sq_pushstring(v, "_charsize_", -1);
	// The three sizes are in bytes and let a script find out the width of its characters, integers
	// and floats.
	sq_pushinteger(v, SQInteger(sizeof(SQChar)));
	sq_newslot(v, -3, SQFalse);
	sq_pushstring(v, "_intsize_", -1);
	sq_pushinteger(v, SQInteger(sizeof(SQInteger)));
	sq_newslot(v, -3, SQFalse);
	sq_pushstring(v, "_floatsize_", -1);
	sq_pushinteger(v, SQInteger(sizeof(SQFloat)));
	sq_newslot(v, -3, SQFalse);
	sq_pop(v, 1);
	return SQ_OK;
}

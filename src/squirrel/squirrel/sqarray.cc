// The script array: creation, resizing, insertion, removal, iteration and
// cloning.

#include "sqarray.h"

#include "sqstate.h"
#include "sqstring.h"

SQArray::SQArray(SQSharedState *ss, SQInteger nsize) : SQCollectable(ss)
{
	assert(nsize >= 0);
	_values.resize(SQUnsignedInteger(nsize));
}

SQArray *SQArray::Create(SQSharedState *ss, SQInteger ninitialsize)
{
	return sq_new_object<SQArray>(ss, ninitialsize);
}

void SQArray::Release()
{
	sq_delete_object(this);
}

void SQArray::ReleaseValues()
{
	// An array of many objects, strings most of all, holds them scattered in
	// memory, and a dying string's unlinking reads a bucket of the string
	// table as scattered: both fetched ahead, the misses overlap instead of
	// coming one after the other. The order of the releases is the vector's.
	constexpr SQUnsignedInteger AHEAD = 16;
	// Storage and size are read again after every release: it could reach
	// code that changes the array. Values that hold nothing counted are
	// left to the resize below, with no look ahead.
	SQObjectPtr *v = _values.size() ? &_values[0] : nullptr;
	SQUnsignedInteger n = _values.size();
	SQUnsignedInteger i = 0;
	for(; i + AHEAD < n; i++) {
		if(!ISREFCOUNTED(sq_type(v[i]))) {
			continue;
		}
		if(ISREFCOUNTED(sq_type(v[i + AHEAD]))) {
			__builtin_prefetch(v[i + AHEAD]._unVal.pRefCounted, 1);
		}
		const SQObjectPtr &near = v[i + AHEAD / 2];
		if(sq_type(near) == OT_STRING && _string(near)->_uiRef == 1) {
			_sharedstate->_stringtable->PrefetchBucket(_string(near));
		}
		v[i].Null();
		n = _values.size();
		v = n ? &_values[0] : nullptr;
	}
	for(; i < _values.size(); i++) {
		_values[i].Null();
	}
	_values.resize(0);
}

void SQArray::Mark(SQCollectable **chain)
{
	for(SQUnsignedInteger i = 0; i < _values.size(); i++) {
		SQSharedState::MarkObject(_values[i], chain);
	}
}

SQInteger SQArray::Next(const SQObjectPtr &refpos, SQObjectPtr &outkey, SQObjectPtr &outval)
{
	SQUnsignedInteger idx = TranslateIndex(refpos);
	if(idx < _values.size()) {
		outkey = SQInteger(idx);
		outval = _realval(_values[idx]);
		return SQInteger(idx + 1);
	}
	return -1;
}

SQArray *SQArray::Clone()
{
	SQArray *anew = Create(_sharedstate, 0);
	anew->_values.copy(_values);
	return anew;
}

void SQArray::Resize(SQInteger size)
{
	SQObjectPtr null;
	Resize(size, null);
}

void SQArray::Resize(SQInteger size, const SQObjectPtr &fill)
{
	assert(size >= 0);
	_values.resize(SQUnsignedInteger(size), fill);
	ShrinkIfNeeded();
}

void SQArray::Extend(const SQArray *a)
{
	// The count is taken first, so extending an array by itself appends each
	// element once.
	SQUnsignedInteger xlen = a->_values.size();
	for(SQUnsignedInteger i = 0; i < xlen; i++) {
		Append(a->_values[i]);
	}
}

bool SQArray::Insert(SQInteger idx, const SQObject &val)
{
	if(idx < 0 || SQUnsignedInteger(idx) > _values.size()) {
		return false;
	}
	_values.insert(SQUnsignedInteger(idx), SQObjectPtr(val));
	return true;
}

bool SQArray::Remove(SQInteger idx)
{
	if(idx < 0 || SQUnsignedInteger(idx) >= _values.size()) {
		return false;
	}
	_values.remove(SQUnsignedInteger(idx));
	ShrinkIfNeeded();
	return true;
}

#ifndef SQUIRREL_SQARRAY_H
#define SQUIRREL_SQARRAY_H

// The script array: a growable vector of values that gives memory back when
// it falls to a quarter of its capacity.

#include "sqobject.h"

// The most elements a script may ask an array to hold, whatever its
// allocation account allows: far beyond any sane script, well within memory.
#define SQ_MAX_ARRAY_SIZE (SQInteger(1) << 26)

struct SQArray : public SQCollectable {
	static constexpr SQObjectType ObjType = OT_ARRAY;

	static SQArray *Create(SQSharedState *ss, SQInteger ninitialsize);
	void Release() override;
	SQObjectType GetType() override { return OT_ARRAY; }
	void Mark(SQCollectable **chain) override;
	void Finalize() override { ReleaseValues(); }

	bool Get(SQInteger nidx, SQObjectPtr &val) const
	{
		if(nidx >= 0 && SQUnsignedInteger(nidx) < _values.size()) {
			val = _realval(_values[SQUnsignedInteger(nidx)]);
			return true;
		}
		return false;
	}
	bool Set(SQInteger nidx, const SQObjectPtr &val)
	{
		if(nidx >= 0 && SQUnsignedInteger(nidx) < _values.size()) {
			_values[SQUnsignedInteger(nidx)] = val;
			return true;
		}
		return false;
	}
	SQInteger Next(const SQObjectPtr &refpos, SQObjectPtr &outkey, SQObjectPtr &outval);
	SQArray *Clone();
	SQInteger Size() const { return SQInteger(_values.size()); }
	void Resize(SQInteger size);
	void Resize(SQInteger size, const SQObjectPtr &fill);
	void Reserve(SQInteger size) { _values.reserve(SQUnsignedInteger(size)); }
	void Append(const SQObject &o) { _values.push_back(SQObjectPtr(o)); }
	void Extend(const SQArray *a);
	SQObjectPtr &Top() { return _values.top(); }
	void Pop()
	{
		_values.pop_back();
		ShrinkIfNeeded();
	}
	bool Insert(SQInteger idx, const SQObject &val);
	bool Remove(SQInteger idx);
	void ShrinkIfNeeded()
	{
		if(_values.size() <= _values.capacity() >> 2) {
			_values.shrinktofit();
		}
	}

	SQObjectPtrVec _values;

	SQArray(SQSharedState *ss, SQInteger nsize);
	~SQArray() override { ReleaseValues(); }

private:
	// Empties the array, releasing its values from the first on, as the
	// vector would; what they point to and, for a string about to die, its
	// bucket of the string table are fetched some elements ahead.
	void ReleaseValues();
};

#endif

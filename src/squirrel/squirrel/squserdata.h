#ifndef SQUIRREL_SQUSERDATA_H
#define SQUIRREL_SQUSERDATA_H

// A block of host data with a delegate table, a release hook and a type tag.

#include "sqobject.h"

struct SQUserData : public SQDelegable {
	static constexpr SQObjectType ObjType = OT_USERDATA;

	static SQUserData *Create(SQSharedState *ss, SQInteger size);
	void Release() override;
	SQObjectType GetType() override { return OT_USERDATA; }
	void Mark(SQCollectable **chain) override;
	void Finalize() override { SetDelegate(nullptr); }

	// The data block, at the next 8-byte boundary behind the header.
	SQUserPointer Data() { return reinterpret_cast<char *>(this) + HeaderSize(); }
	static constexpr SQUnsignedInteger HeaderSize() { return (sizeof(SQUserData) + 7) & ~SQUnsignedInteger(7); }

	SQInteger _size;
	SQRELEASEHOOK _hook;
	SQUserPointer _typetag;

	SQUserData(SQSharedState *ss, SQInteger size);
	~SQUserData() override;
};

#endif

// Creating and releasing blocks of host data.

#include "squserdata.h"

#include "sqstate.h"
#include "sqtable.h"

#include <new>

SQUserData::SQUserData(SQSharedState *ss, SQInteger size) : SQDelegable(ss), _size(size), _hook(nullptr), _typetag(nullptr)
{
}

SQUserData::~SQUserData()
{
	SetDelegate(nullptr);
}

SQUserData *SQUserData::Create(SQSharedState *ss, SQInteger size)
{
	assert(size >= 0);
	void *mem = sq_vm_malloc(sq_checked_size(SQUnsignedInteger(size), 1, HeaderSize()));
	return new (mem) SQUserData(ss, size);
}

void SQUserData::Release()
{
	// The hook runs first, while the data block and the delegate are still intact.
	if(_hook) {
		_hook(Data(), _size);
	}
	// Read before the destructor ends the object's life, since _size lies inside the block; the
	// sum matches what Create asked for, header plus data.
	SQUnsignedInteger size = HeaderSize() + SQUnsignedInteger(_size);
	this->~SQUserData();
	sq_vm_free(this, size);
}

void SQUserData::Mark(SQCollectable **chain)
{
	if(_delegate) {
		SQSharedState::MarkObject(_delegate, chain);
	}
}

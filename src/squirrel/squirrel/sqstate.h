#ifndef SQUIRREL_SQSTATE_H
#define SQUIRREL_SQSTATE_H

// What a VM and all threads made from it share: the string table, the
// metamethod names, the chain of collectable objects and a scratch buffer.

#include "sqobject.h"

struct SQStringTable;
struct SQTable;

struct SQSharedState {
	SQSharedState();
	~SQSharedState();
	SQSharedState(const SQSharedState &) = delete;
	SQSharedState &operator=(const SQSharedState &) = delete;

	void Init();

	// -1 for a value that is no metamethod name.
	SQInteger GetMetaMethodIdxByName(const SQObjectPtr &name);
	// The shared scratch buffer, resized first; it may move on every call.
	SQChar *GetScratchPad(SQInteger size);
	SQInteger GetScratchPadSize() const { return _scratchpadsize; }

	// Marking for the cycle collector. Marked objects are collected on a work
	// list and their references followed in a loop, never by recursion.
	static void MarkObject(const SQObject &o, SQCollectable **chain);
	static void MarkObject(SQCollectable *c, SQCollectable **chain);
	void DrainMarkList(SQCollectable **chain);

	// Finalizes every object on the chain so that reference counting frees
	// them; returns the number of objects the walk reached.
	SQInteger SweepChain();

	SQObjectPtrVec *_metamethods;
	SQObjectPtr _metamethodsmap;
	SQObjectPtrVec *_systemstrings;
	SQStringTable *_stringtable;
	SQObjectPtr _constructoridx;
	SQCollectable *_gc_chain;
	SQCollectable *_gc_marklist;  // objects marked whose references are not followed yet

	SQChar *_scratchpad;
	SQInteger _scratchpadsize;
};

#define _ss(_vm_) (_vm_)->_sharedstate

// The shared state's string of these bytes, as a value.
#define SQSTR_FROM(ss, text) SQObjectPtr(SQString::Create((ss), (text), -1))

#endif

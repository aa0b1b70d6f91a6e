#ifndef SQUIRREL_SQSTATE_H
#define SQUIRREL_SQSTATE_H

// What a VM and all threads made from it share: the string table, the
// metamethod names, the registry and constant tables, the default delegates
// of the value types, the references held by the host, the chain of
// collectable objects with the cycle collector, the host's handlers and a
// scratch buffer.

#include "sqobject.h"

struct SQStringTable;
struct SQTable;

// Values the host holds on to, with a count of host references each.
struct RefTable {
	struct RefNode {
		SQObjectPtr obj;
		SQUnsignedInteger refs;
		RefNode *next;
	};
	RefTable();
	~RefTable();
	RefTable(const RefTable &) = delete;
	RefTable &operator=(const RefTable &) = delete;

	void AddRef(const SQObject &obj);
	// True when the last host reference went; false as well for a value
	// that holds no entry.
	bool Release(const SQObject &obj);
	SQUnsignedInteger GetRefCount(const SQObject &obj);
	void Mark(SQCollectable **chain);
	void Finalize();

	SQUnsignedInteger NumSlots() const { return _numofslots; }
	SQUnsignedInteger SlotsUsed() const { return _slotused; }

private:
	RefNode *Get(const SQObject &obj, SQHash &mainpos, RefNode **prev, bool add);
	RefNode *Add(SQHash mainpos, const SQObject &obj);
	void Resize(SQUnsignedInteger size);
	void AllocNodes(SQUnsignedInteger size);

	SQUnsignedInteger _numofslots;
	SQUnsignedInteger _slotused;
	RefNode *_nodes;
	RefNode *_freelist;
	RefNode **_buckets;
};

// A table of native closures built from a registration table; null when a
// type mask in it does not compile.
SQObjectPtr CreateDefaultDelegate(SQSharedState *ss, const SQRegFunction *funcz);

struct SQSharedState {
	SQSharedState();
	~SQSharedState();
	SQSharedState(const SQSharedState &) = delete;
	SQSharedState &operator=(const SQSharedState &) = delete;

	void Init();

	// -1 for a value that is no metamethod name.
	SQInteger GetMetaMethodIdxByName(const SQObjectPtr &name);
	// The shared scratch buffer, grown first (it never shrinks: a loop
	// building strings would otherwise give it back and take it again); it
	// may move on every call.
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

	// The cycle collector: frees what the roots cannot reach and returns the
	// number of unreachable objects the sweep reached.
	SQInteger CollectGarbage(SQVM *vm);
	// Pushes an array of the unreachable objects (null when there are none)
	// without freeing anything, and returns their number.
	SQInteger ResurrectUnreachable(SQVM *vm);
	void RunMark(SQVM *vm, SQCollectable **tchain);

	SQObjectPtrVec *_metamethods;
	SQObjectPtr _metamethodsmap;
	SQObjectPtrVec *_systemstrings;
	SQStringTable *_stringtable;
	RefTable _refs_table;
	SQObjectPtr _registry;
	SQObjectPtr _consttable;
	SQObjectPtr _constructoridx;
	SQCollectable *_gc_chain;
	SQCollectable *_gc_marklist;  // objects marked whose references are not followed yet
	SQObjectPtr _root_vm;

	SQObjectPtr _table_default_delegate;
	static const SQRegFunction _table_default_delegate_funcz[];
	SQObjectPtr _array_default_delegate;
	static const SQRegFunction _array_default_delegate_funcz[];
	SQObjectPtr _string_default_delegate;
	static const SQRegFunction _string_default_delegate_funcz[];
	SQObjectPtr _number_default_delegate;
	static const SQRegFunction _number_default_delegate_funcz[];
	SQObjectPtr _generator_default_delegate;
	static const SQRegFunction _generator_default_delegate_funcz[];
	SQObjectPtr _closure_default_delegate;
	static const SQRegFunction _closure_default_delegate_funcz[];
	SQObjectPtr _thread_default_delegate;
	static const SQRegFunction _thread_default_delegate_funcz[];
	SQObjectPtr _class_default_delegate;
	static const SQRegFunction _class_default_delegate_funcz[];
	SQObjectPtr _instance_default_delegate;
	static const SQRegFunction _instance_default_delegate_funcz[];
	SQObjectPtr _weakref_default_delegate;
	static const SQRegFunction _weakref_default_delegate_funcz[];

	SQCOMPILERERROR _compilererrorhandler;
	SQPRINTFUNCTION _printfunc;
	SQPRINTFUNCTION _errorfunc;
	bool _debuginfo;
	bool _notifyallexceptions;
	SQUserPointer _foreignptr;
	SQRELEASEHOOK _releasehook;

	SQChar *_scratchpad;
	SQInteger _scratchpadsize;
};

#define _ss(_vm_) (_vm_)->_sharedstate

// The shared state's string of these bytes, as a value.
#define SQSTR_FROM(ss, text) SQObjectPtr(SQString::Create((ss), (text), -1))

#endif

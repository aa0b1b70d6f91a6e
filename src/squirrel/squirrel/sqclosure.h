#ifndef SQUIRREL_SQCLOSURE_H
#define SQUIRREL_SQCLOSURE_H

// Closures of script functions and of native functions, captured outer
// variables and generators.

#include "sqobject.h"
#include "sqvm.h"

struct SQClass;
struct SQFunctionProto;

struct SQClosure : public SQCollectable {
	static constexpr SQObjectType ObjType = OT_CLOSURE;

	// A closure of the prototype resolving globals in `root`; its outer
	// values and default parameters start null.
	static SQClosure *Create(SQSharedState *ss, SQFunctionProto *func, SQWeakRef *root);
	void Release() override;
	SQObjectType GetType() override { return OT_CLOSURE; }
	void Mark(SQCollectable **chain) override;
	void Finalize() override;

	void SetRoot(SQWeakRef *r);
	// Same prototype, root, environment, outer values and default
	// parameters; the base class is not copied.
	SQClosure *Clone();

	// The compiled-code format of the closure's prototype.
	bool Save(SQVM *v, SQUserPointer up, SQWRITEFUNC write);
	static bool Load(SQVM *v, SQUserPointer up, SQREADFUNC read, SQObjectPtr &ret);

	SQWeakRef *_env;
	SQWeakRef *_root;
	SQClass *_base;
	SQFunctionProto *_function;
	SQObjectPtr *_outervalues;
	SQObjectPtr *_defaultparams;

	// The outer values lie right behind the closure in its block: the VM
	// finds them from the closure's address, one load fewer on the way from
	// a running frame to an outer variable.
	SQObjectPtr *InlineOuters() { return reinterpret_cast<SQObjectPtr *>(this + 1); }

	SQClosure(SQSharedState *ss, SQFunctionProto *func);
	~SQClosure() override;

private:
	SQInteger NumOuters() const;
	SQInteger NumDefaults() const;
	static SQUnsignedInteger BlockSize(SQInteger nouters, SQInteger ndefaults);
};

struct SQOuter : public SQCollectable {
	static constexpr SQObjectType ObjType = OT_OUTER;

	static SQOuter *Create(SQSharedState *ss, SQObjectPtr *outer);
	void Release() override;
	SQObjectType GetType() override { return OT_OUTER; }
	void Mark(SQCollectable **chain) override;
	void Finalize() override { _value.Null(); }

	SQObjectPtr *_valptr;  // the stack slot while open, then &_value
	SQInteger _idx;        // the slot's index in the VM stack while open
	SQObjectPtr _value;
	SQOuter *_next;        // next open outer of the VM

	SQOuter(SQSharedState *ss, SQObjectPtr *outer);
};

enum SQGeneratorState {
	eRunning = 0,
	eSuspended = 1,
	eDead = 2
};

struct SQGenerator : public SQCollectable {
	static constexpr SQObjectType ObjType = OT_GENERATOR;

	static SQGenerator *Create(SQSharedState *ss, SQClosure *closure);
	void Release() override;
	SQObjectType GetType() override { return OT_GENERATOR; }
	void Mark(SQCollectable **chain) override;
	void Finalize() override;
	void Kill();

	// Saves the VM's current frame into the generator: its first `target`
	// slots, its frame record and its traps.
	bool Yield(SQVM *v, SQInteger target);
	// Pushes the saved frame as a new frame on top of the VM's stack; its
	// result goes to slot `target` of the current frame (-1 for none).
	bool Resume(SQVM *v, SQInteger target);

	SQObjectPtr _closure;
	SQObjectPtrVec _stack;
	SQVM::CallInfo _ci;
	ExceptionsTraps _etraps;
	SQGeneratorState _state;

	SQGenerator(SQSharedState *ss, SQClosure *closure);
	~SQGenerator() override;
};

struct SQNativeClosure : public SQCollectable {
	static constexpr SQObjectType ObjType = OT_NATIVECLOSURE;

	static SQNativeClosure *Create(SQSharedState *ss, SQFUNCTION func, SQInteger nouters);
	void Release() override;
	SQObjectType GetType() override { return OT_NATIVECLOSURE; }
	void Mark(SQCollectable **chain) override;
	void Finalize() override;
	SQNativeClosure *Clone();

	SQInteger _nparamscheck;
	SQIntVec _typecheck;
	// The first mask of `_typecheck` that can refuse a type: most natives
	// take `this` as any type, and a call need not test it.
	SQInteger _typecheck_from;
	// Call after every change of `_typecheck`.
	void TypecheckChanged();
	SQObjectPtr *_outervalues;
	SQUnsignedInteger _noutervalues;
	SQWeakRef *_env;
	SQFUNCTION _function;
	SQObjectPtr _name;

	SQNativeClosure(SQSharedState *ss, SQFUNCTION func, SQUnsignedInteger nouters);
	~SQNativeClosure() override;

private:
	static SQUnsignedInteger BlockSize(SQUnsignedInteger nouters);
};

#endif

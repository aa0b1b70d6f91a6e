#ifndef SQUIRREL_SQFUNCPROTO_H
#define SQUIRREL_SQFUNCPROTO_H

// Function prototypes: the compiled form of one script function with what its
// instructions refer to and its debug tables, and the compiled-code format
// they are written in and read from.

#include "sqobject.h"
#include "sqopcodes.h"

// Deepest nesting of function definitions that compiled code may have.
#define SQ_MAX_FUNCTION_NESTING 1000

struct SQOuterVar {
	SQOuterVar() : _type(OUTER_OF_LOCAL) {}
	SQOuterVar(const SQObjectPtr &name, const SQObjectPtr &src, OuterKind t) : _type(t), _name(name), _src(src) {}
	OuterKind _type;
	SQObjectPtr _name;
	SQObjectPtr _src;  // an integer: the slot or outer index in the enclosing function
};

struct SQLocalVarInfo {
	SQLocalVarInfo() : _start_op(0), _end_op(0), _pos(0) {}
	SQObjectPtr _name;
	SQUnsignedInteger _start_op;  // alive from this instruction ...
	SQUnsignedInteger _end_op;    // ... to this one, inclusive
	SQUnsignedInteger _pos;       // stack slot
};

struct SQLineInfo {
	SQInteger _line;
	SQInteger _op;
};

struct SQFunctionProto : public SQCollectable {
	static constexpr SQObjectType ObjType = OT_FUNCPROTO;

	static SQFunctionProto *Create(SQSharedState *ss, SQInteger ninstructions, SQInteger nliterals,
	                               SQInteger nparameters, SQInteger nfunctions, SQInteger noutervalues,
	                               SQInteger nlineinfos, SQInteger nlocalvarinfos, SQInteger ndefaultparams);
	void Release() override;
	SQObjectType GetType() override { return OT_FUNCPROTO; }
	void Mark(SQCollectable **chain) override;
	void Finalize() override;

	// The source line of the instruction before `curr` (callers pass the
	// instruction pointer, which points past the running instruction); -1
	// when the prototype has no line table.
	SQInteger GetLine(const SQInstruction *curr) const;
	// The name of the n-th local alive at instruction nop; its value is
	// pushed onto the VM stack. Null when there is none.
	const SQChar *GetLocal(SQVM *v, SQUnsignedInteger stackbase, SQUnsignedInteger nseq, SQUnsignedInteger nop);

	bool Save(SQVM *v, SQUserPointer up, SQWRITEFUNC write);
	static bool Load(SQVM *v, SQUserPointer up, SQREADFUNC read, SQObjectPtr &ret);

	// Checks what the instruction loop relies on: operands inside the frame
	// and the lists, jumps inside the function, a final instruction that does
	// not fall off the end, and the nested functions' outers and default
	// parameters inside this function. Compiled code read from outside
	// passes this before it can run.
	bool Verify() const;

	// Gives runs of instructions their fused operations (see SQFusedOpcode);
	// done once, before the prototype first runs.
	void Fuse();
	// The plain operation of instruction i, as it is written out.
	uint8 PlainOp(SQInteger i) const
	{
		return _plain_ops ? _plain_ops[i] : sq_plain_op(_instructions[i].op);
	}

	SQObjectPtr _sourcename;
	SQObjectPtr _name;
	SQInteger _stacksize;
	bool _bgenerator;
	// The argument count a call needs to open the frame in the instruction
	// loop itself (no variable arguments, no generator), -1 when it never
	// can; set by Fuse. It fills what would be padding.
	SQInt32 _inplace_nargs;
	SQInteger _varparams;

	SQInteger _nlocalvarinfos;
	SQLocalVarInfo *_localvarinfos;
	SQInteger _nlineinfos;
	SQLineInfo *_lineinfos;
	SQInteger _nliterals;
	SQObjectPtr *_literals;
	SQInteger _nparameters;
	SQObjectPtr *_parameters;
	SQInteger _nfunctions;
	SQObjectPtr *_functions;
	SQInteger _noutervalues;
	SQOuterVar *_outervalues;
	SQInteger _ndefaultparams;
	SQInteger *_defaultparams;
	SQInteger _ninstructions;
	bool _fused;
	// The operation bytes as they were, kept only when the code holds codes
	// beyond the table (code built by hand, never compiled or read in),
	// which running turns into the one code that is skipped.
	uint8 *_plain_ops;
	SQInstruction _instructions[1];

	explicit SQFunctionProto(SQSharedState *ss);
	~SQFunctionProto() override;

private:
	static SQUnsignedInteger BlockSize(SQInteger ni, SQInteger nl, SQInteger np, SQInteger nf, SQInteger no,
	                                   SQInteger nli, SQInteger nlv, SQInteger nd);
	SQUnsignedInteger OwnSize() const;
	static bool Load(SQVM *v, SQUserPointer up, SQREADFUNC read, SQObjectPtr &ret, SQInteger depth);
	bool VerifyInstructions() const;
	bool WriteInstructions(SQVM *v, SQUserPointer up, SQWRITEFUNC write) const;
};

#endif

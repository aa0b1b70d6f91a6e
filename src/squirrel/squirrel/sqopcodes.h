#ifndef SQUIRREL_SQOPCODES_H
#define SQUIRREL_SQOPCODES_H

// The instruction record and the operation numbers. The numbers and the
// record layout are part of the compiled-code format.

#include "squirrel.h"

#define NO_TARGET 255
#define MAX_FUNC_STACKSIZE 0xFF
#define MAX_LITERALS ((SQInteger)0x7FFFFFFF)

enum BitwiseOp {
	BIT_AND = 0,
	BIT_OR = 2,
	BIT_XOR = 3,
	BIT_SHL = 4,
	BIT_SHR = 5,
	BIT_USHR = 6
};

enum CmpOP {
	CMP_GREATER = 0,
	CMP_GREATER_EQUAL = 2,
	CMP_LESS = 3,
	CMP_LESS_EQUAL = 4,
	CMP_THREE_WAY = 5
};

enum NewObjectKind {
	NEW_TABLE = 0,
	NEW_ARRAY = 1,
	NEW_CLASS = 2
};

enum AppendArrayKind {
	APPEND_STACK = 0,
	APPEND_LITERAL = 1,
	APPEND_INT = 2,
	APPEND_FLOAT = 3,
	APPEND_BOOL = 4
};

enum OuterKind {
	OUTER_OF_LOCAL = 0,
	OUTER_OF_OUTER = 1
};

#define SLOT_HAS_ATTRIBUTES 0x01
#define SLOT_IS_STATIC 0x02

enum SQOpcode {
	OP_LINE = 0x00,
	OP_LOAD = 0x01,
	OP_LOAD_INT = 0x02,
	OP_LOAD_FLOAT = 0x03,
	OP_LOAD_PAIR = 0x04,
	OP_TAIL_CALL = 0x05,
	OP_CALL = 0x06,
	OP_PREP_CALL = 0x07,
	OP_PREP_CALL_K = 0x08,
	OP_GET_K = 0x09,
	OP_MOVE = 0x0A,
	OP_NEW_SLOT = 0x0B,
	OP_DELETE = 0x0C,
	OP_SET = 0x0D,
	OP_GET = 0x0E,
	OP_EQ = 0x0F,
	OP_NE = 0x10,
	OP_ADD = 0x11,
	OP_SUB = 0x12,
	OP_MUL = 0x13,
	OP_DIV = 0x14,
	OP_MOD = 0x15,
	OP_BITWISE = 0x16,
	OP_RETURN = 0x17,
	OP_LOAD_NULLS = 0x18,
	OP_LOAD_ROOT = 0x19,
	OP_LOAD_BOOL = 0x1A,
	OP_MOVE_PAIR = 0x1B,
	OP_JUMP = 0x1C,
	OP_JUMP_CMP = 0x1D,
	OP_JUMP_IF_FALSE = 0x1E,
	OP_SET_OUTER = 0x1F,
	OP_GET_OUTER = 0x20,
	OP_NEW_OBJECT = 0x21,
	OP_APPEND_ARRAY = 0x22,
	OP_COMPOUND_ARITH = 0x23,
	OP_INC = 0x24,
	OP_INC_LOCAL = 0x25,
	OP_POST_INC = 0x26,
	OP_POST_INC_LOCAL = 0x27,
	OP_CMP = 0x28,
	OP_EXISTS = 0x29,
	OP_INSTANCEOF = 0x2A,
	OP_AND = 0x2B,
	OP_OR = 0x2C,
	OP_NEG = 0x2D,
	OP_NOT = 0x2E,
	OP_BIT_NOT = 0x2F,
	OP_CLOSURE = 0x30,
	OP_YIELD = 0x31,
	OP_RESUME = 0x32,
	OP_FOREACH = 0x33,
	OP_POST_FOREACH = 0x34,
	OP_CLONE = 0x35,
	OP_TYPEOF = 0x36,
	OP_PUSH_TRAP = 0x37,
	OP_POP_TRAP = 0x38,
	OP_THROW = 0x39,
	OP_NEW_SLOT_ATTRS = 0x3A,
	OP_GET_BASE = 0x3B,
	OP_CLOSE_OUTERS = 0x3C,
	OP_COUNT = 0x3D
};

// Operations the machine makes for itself when a prototype first becomes
// runnable, each from a run of plain instructions it stands for: the first
// instruction of the run takes the fused code, the others stay as they are,
// so a jump into the run, a spent budget between its parts or a resumed
// suspension meets the plain instructions. Each part is counted as the
// plain instruction it is. These codes are never written out nor read in.
enum SQFusedOpcode {
	// POST_INC_LOCAL, then a JUMP back to a JUMP_CMP: the step of a loop.
	OP_FUSED_INC_LOOP = OP_COUNT,
	// The same with a jump back to a LOAD_INT of the limit before the JUMP_CMP.
	OP_FUSED_INC_LOOP_K,
	// LOAD_INT, then a JUMP_CMP.
	OP_FUSED_LOAD_INT_JUMP_CMP,
	// OP_FUSED_INC_LOOP whose JUMP_CMP is a "<": the common counting loop.
	OP_FUSED_INC_LOOP_LT,
	// LOAD_INT, then an ADD, SUB, MUL or MOD.
	OP_FUSED_LOAD_INT_ADD,
	OP_FUSED_LOAD_INT_SUB,
	OP_FUSED_LOAD_INT_MUL,
	OP_FUSED_LOAD_INT_MOD,
	// GET_OUTER, an ADD or SUB of the value read, then a SET_OUTER of the
	// result to the same outer variable: a compound update of an outer.
	OP_FUSED_OUTER_ARITH,
	// LOAD_PAIR, then a GET that reads its key from the pair's second slot
	// into that same slot: the read of a member whose key is kept for the
	// write that follows (t.x = t.x + ...).
	OP_FUSED_LOAD_PAIR_GET,
	// GET_K of a string literal, its hash made beforehand: a member read.
	OP_FUSED_GET_K_STRING,
	// PREP_CALL_K of a string literal, its hash made beforehand: the look-up
	// of a function by name, a global one in the root table among them.
	OP_FUSED_PREP_CALL_K_STRING,
	// GET_OUTER, then a RETURN: a function handing back an outer variable.
	OP_FUSED_OUTER_RETURN,
	// An ADD, then a RETURN: a function handing back a sum.
	OP_FUSED_ADD_RETURN,
	// A JUMP to a RETURN: the end of a branch that leaves the function.
	OP_FUSED_JUMP_RETURN,
	// LOAD_INT, a SUB, then a CALL: a call whose last argument is a local
	// less a constant, as a recursion steps down (f(n - 1)).
	OP_FUSED_LOAD_INT_SUB_CALL,
	// OP_FUSED_PREP_CALL_K_STRING, then the three of
	// OP_FUSED_LOAD_INT_SUB_CALL: f(n - 1) of a function found by name.
	OP_FUSED_PREP_CALL_K_SUB_CALL,
	// A MOVE, then a JUMP to a RETURN: a choice's first branch handing back
	// a local (return n < 2 ? n : ...).
	OP_FUSED_MOVE_JUMP_RETURN,
	// A MOVE, a LOAD_INT, then a CALL: a call of a local function with a
	// constant argument (f(1)), its self moved into place first.
	OP_FUSED_MOVE_LOAD_INT_CALL,
	// OP_FUSED_INC_LOOP_K whose JUMP_CMP is a "<": the counting loop up to
	// a constant, as at a script's top level.
	OP_FUSED_INC_LOOP_K_LT,
	// OP_FUSED_LOAD_INT_MOD, then an ADD: a remainder by a constant added
	// up (s += i % 7).
	OP_FUSED_LOAD_INT_MOD_ADD,
	OP_FUSED_END,
	// Never fused: what any code beyond the table becomes, skipped as they are.
	OP_SKIPPED = 255
};

// The plain operation behind an operation code.
inline uint8 sq_plain_op(uint8 op)
{
	switch(op) {
		case OP_FUSED_INC_LOOP:
		case OP_FUSED_INC_LOOP_K:
		case OP_FUSED_INC_LOOP_LT:
		case OP_FUSED_INC_LOOP_K_LT: return OP_POST_INC_LOCAL;
		case OP_FUSED_LOAD_INT_JUMP_CMP:
		case OP_FUSED_LOAD_INT_ADD:
		case OP_FUSED_LOAD_INT_SUB:
		case OP_FUSED_LOAD_INT_MUL:
		case OP_FUSED_LOAD_INT_MOD:
		case OP_FUSED_LOAD_INT_MOD_ADD:
		case OP_FUSED_LOAD_INT_SUB_CALL: return OP_LOAD_INT;
		case OP_FUSED_OUTER_ARITH:
		case OP_FUSED_OUTER_RETURN: return OP_GET_OUTER;
		case OP_FUSED_LOAD_PAIR_GET: return OP_LOAD_PAIR;
		case OP_FUSED_GET_K_STRING: return OP_GET_K;
		case OP_FUSED_PREP_CALL_K_STRING:
		case OP_FUSED_PREP_CALL_K_SUB_CALL: return OP_PREP_CALL_K;
		case OP_FUSED_ADD_RETURN: return OP_ADD;
		case OP_FUSED_JUMP_RETURN: return OP_JUMP;
		case OP_FUSED_MOVE_JUMP_RETURN:
		case OP_FUSED_MOVE_LOAD_INT_CALL: return OP_MOVE;
		default: return op;
	}
}

// One instruction, 8 bytes: the wide operand first, then the operation and
// the three narrow operands. Wider values are truncated to the field widths.
struct SQInstruction {
	SQInstruction() : _arg1(0), op(0), _arg0(0), _arg2(0), _arg3(0) {}
	SQInstruction(SQOpcode o, SQInteger a0 = 0, SQInteger a1 = 0, SQInteger a2 = 0, SQInteger a3 = 0) :
		_arg1(SQInt32(uint32(SQUnsignedInteger(a1)))), op(uint8(o)), _arg0(uint8(SQUnsignedInteger(a0))),
		_arg2(uint8(SQUnsignedInteger(a2))), _arg3(uint8(SQUnsignedInteger(a3)))
	{
	}

	SQInt32 _arg1;
	uint8 op;
	uint8 _arg0;
	uint8 _arg2;
	uint8 _arg3;
};
static_assert(sizeof(SQInstruction) == 8, "the instruction record is part of the compiled-code format");

// What an operand of an operation holds, as the compiler fills it; used to
// check instructions read from outside and to list them.
enum SQOperandRole : uint8 {
	ROLE_UNUSED,     // not read by the instruction loop
	ROLE_IMMEDIATE,  // a value taken as it is (integer, float bits, line, flag)
	ROLE_SLOT,       // a stack slot of the frame
	ROLE_TARGET,     // a stack slot, or NO_TARGET when the result is not needed
	ROLE_LITERAL,    // an index into the literal list
	ROLE_OUTER,      // an index into the outer-variable list
	ROLE_FUNCTION,   // an index into the nested-function list
	ROLE_JUMP,       // an offset counted from the following instruction
	ROLE_JUMP_SELF,  // an offset counted from the instruction itself
	ROLE_COUNT,      // a number of slots, arguments or handlers
	ROLE_CMP,        // a CmpOP
	ROLE_BITWISE,    // a BitwiseOp
	ROLE_STEP,       // 1 or 255 (-1)
	ROLE_ARITH,      // an operator character
	ROLE_KIND,       // a sub-code selecting what another operand means
	ROLE_DEPENDENT   // meaning chosen by another operand of the same instruction
};

struct SQOpcodeInfo {
	const SQChar *name;
	SQOperandRole a0, a1, a2, a3;
};

// Indexed by SQOpcode; OP_COUNT entries.
extern const SQOpcodeInfo g_opcode_info[OP_COUNT];

#endif

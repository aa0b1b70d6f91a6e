// The table of operations: the name and the roles of the operands of each.

#include "sqopcodes.h"

// Short names for the operand roles keep each row of the table below on one line, with its columns
// aligned. They stay defined to the end of the file, so an include placed after them would have
// its own uses of names such as U or ST replaced.
#define U ROLE_UNUSED
#define IM ROLE_IMMEDIATE
#define SL ROLE_SLOT
#define TG ROLE_TARGET
#define LI ROLE_LITERAL
#define OU ROLE_OUTER
#define FN ROLE_FUNCTION
// Jump operands, this one and JS, stand in the second column in every row that has one. That is
// why OP_JUMP leaves its first operand unused instead of moving the jump forward.
#define JP ROLE_JUMP
// Used by OP_POST_FOREACH alone; OP_FOREACH and the other jumping operations take JP.
#define JS ROLE_JUMP_SELF
#define CN ROLE_COUNT
#define CM ROLE_CMP
#define BW ROLE_BITWISE
#define ST ROLE_STEP
#define AR ROLE_ARITH
#define KD ROLE_KIND
// Every row with this role also has a KD operand, or AR in OP_COMPOUND_ARITH. The column of KD
// varies: first in OP_RETURN, third in OP_APPEND_ARRAY, fourth in OP_EQ.
#define DP ROLE_DEPENDENT

// A row holds the name and then the roles of the four operands in order: OP_GET_K takes a slot, a
// literal, a slot and nothing. Rows carry no opcode number, so position alone ties a row to its
// operation, and inserting or moving one shifts the rest. Too many rows fail to compile, but too
// few leave zeroed entries with a null name at the end.
const SQOpcodeInfo g_opcode_info[OP_COUNT] = {
	{ "OP_LINE",           U,  IM, U,  U  },
	{ "OP_LOAD",           SL, LI, U,  U  },
	{ "OP_LOAD_INT",       SL, IM, U,  U  },
	{ "OP_LOAD_FLOAT",     SL, IM, U,  U  },
	{ "OP_LOAD_PAIR",      SL, LI, SL, LI },
	{ "OP_TAIL_CALL",      TG, SL, SL, CN },
	{ "OP_CALL",           TG, SL, SL, CN },
	{ "OP_PREP_CALL",      SL, SL, SL, SL },
	{ "OP_PREP_CALL_K",    SL, LI, SL, SL },
	{ "OP_GET_K",          SL, LI, SL, U  },
	{ "OP_MOVE",           SL, SL, U,  U  },
	{ "OP_NEW_SLOT",       TG, SL, SL, SL },
	{ "OP_DELETE",         SL, SL, SL, U  },
	{ "OP_SET",            TG, SL, SL, SL },
	{ "OP_GET",            SL, SL, SL, U  },
	{ "OP_EQ",             SL, DP, SL, KD },
	{ "OP_NE",             SL, DP, SL, KD },
	{ "OP_ADD",            SL, SL, SL, U  },
	{ "OP_SUB",            SL, SL, SL, U  },
	{ "OP_MUL",            SL, SL, SL, U  },
	{ "OP_DIV",            SL, SL, SL, U  },
	{ "OP_MOD",            SL, SL, SL, U  },
	{ "OP_BITWISE",        SL, SL, SL, BW },
	{ "OP_RETURN",         KD, DP, U,  U  },
	{ "OP_LOAD_NULLS",     SL, CN, U,  U  },
	{ "OP_LOAD_ROOT",      SL, U,  U,  U  },
	{ "OP_LOAD_BOOL",      SL, IM, U,  U  },
	{ "OP_MOVE_PAIR",      SL, SL, SL, SL },
	{ "OP_JUMP",           U,  JP, U,  U  },
	{ "OP_JUMP_CMP",       SL, JP, SL, CM },
	{ "OP_JUMP_IF_FALSE",  SL, JP, U,  U  },
	{ "OP_SET_OUTER",      TG, OU, SL, U  },
	{ "OP_GET_OUTER",      SL, OU, U,  U  },
	{ "OP_NEW_OBJECT",     SL, DP, DP, KD },
	{ "OP_APPEND_ARRAY",   SL, DP, KD, IM },
	{ "OP_COMPOUND_ARITH", SL, DP, SL, AR },
	{ "OP_INC",            SL, SL, SL, ST },
	{ "OP_INC_LOCAL",      SL, SL, U,  ST },
	{ "OP_POST_INC",       SL, SL, SL, ST },
	{ "OP_POST_INC_LOCAL", SL, SL, U,  ST },
	{ "OP_CMP",            SL, SL, SL, CM },
	{ "OP_EXISTS",         SL, SL, SL, U  },
	{ "OP_INSTANCEOF",     SL, SL, SL, U  },
	{ "OP_AND",            SL, JP, SL, U  },
	{ "OP_OR",             SL, JP, SL, U  },
	{ "OP_NEG",            SL, SL, U,  U  },
	{ "OP_NOT",            SL, SL, U,  U  },
	{ "OP_BIT_NOT",        SL, SL, U,  U  },
	{ "OP_CLOSURE",        SL, FN, IM, U  },
	{ "OP_YIELD",          KD, DP, CN, U  },
	{ "OP_RESUME",         SL, SL, U,  U  },
	{ "OP_FOREACH",        SL, JP, SL, U  },
	{ "OP_POST_FOREACH",   SL, JS, SL, U  },
	{ "OP_CLONE",          SL, SL, U,  U  },
	{ "OP_TYPEOF",         SL, SL, U,  U  },
	{ "OP_PUSH_TRAP",      SL, JP, U,  U  },
	{ "OP_POP_TRAP",       CN, U,  U,  U  },
	{ "OP_THROW",          SL, U,  U,  U  },
	{ "OP_NEW_SLOT_ATTRS", IM, SL, SL, SL },
	{ "OP_GET_BASE",       SL, U,  U,  U  },
	{ "OP_CLOSE_OUTERS",   U,  CN, U,  U  },
};

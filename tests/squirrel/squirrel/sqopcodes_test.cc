/*
 * Pins the instruction encoding and the opcode tables to literal values. The layout tests build
 * single instructions and inspect their bytes and fields, while the opcode tests compare enum
 * values, names and operand roles with lists written out by hand. Since g_opcode_info is indexed
 * by opcode, its rows must stay in the order of the enum, and the name comparison catches a row
 * out of place.
 */
#include "squirrel/squirrel/sqopcodes.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

namespace {

TEST(SqInstruction, LayoutIsEightBytesWideOperandFirst)
{
	SQInstruction i(OP_CALL, 1, 0x11223344, 3, 4);
	unsigned char bytes[8];
	// The wide operand comes first, low byte first, so this expects a little-endian host:
	// 0x11223344 is stored as 44 33 22 11. Then follow the opcode (OP_CALL is 6) and the operands
	// 0, 2 and 3, one byte each.
	memcpy(bytes, &i, 8);
	const unsigned char expected[8] = { 0x44, 0x33, 0x22, 0x11, 6, 1, 3, 4 };
	EXPECT_EQ(memcmp(bytes, expected, 8), 0);
	EXPECT_EQ(offsetof(SQInstruction, _arg1), 0u);
	EXPECT_EQ(offsetof(SQInstruction, op), 4u);
	EXPECT_EQ(offsetof(SQInstruction, _arg0), 5u);
	EXPECT_EQ(offsetof(SQInstruction, _arg2), 6u);
	EXPECT_EQ(offsetof(SQInstruction, _arg3), 7u);
}

TEST(SqInstruction, WideValuesAreTruncated)
{
	// Each operand keeps just the low bits that fit its field: -1 becomes 255 in a byte,
	// 0x100000005 loses bit 32 and leaves 5, and 0x1FF leaves 0xFF. A negative byte operand is
	// recovered by reading it through sint8.
	SQInstruction i(OP_INC, -1, SQInteger(0x100000005), 0x1FF, -1);
	EXPECT_EQ(i._arg0, 255);
	EXPECT_EQ(i._arg1, 5);
	EXPECT_EQ(i._arg2, 0xFF);
	EXPECT_EQ(sint8(i._arg3), -1);
	// _arg1 is signed, so a large negative 32-bit value comes back unchanged.
	SQInstruction j(OP_LOAD_INT, 0, -2147483647);
	EXPECT_EQ(j._arg1, -2147483647);
	// A default-made instruction is zeroed, which makes its opcode 0, the number of OP_LINE.
	SQInstruction d;
	EXPECT_EQ(d.op, 0);
	EXPECT_EQ(d._arg1, 0);
}

TEST(SqOpcodes, NumberingAndNames)
{
	struct { SQOpcode op; int value; const char *name; } cases[] = {
		{ OP_LINE, 0, "OP_LINE" }, { OP_LOAD, 1, "OP_LOAD" }, { OP_LOAD_INT, 2, "OP_LOAD_INT" },
		{ OP_LOAD_FLOAT, 3, "OP_LOAD_FLOAT" }, { OP_LOAD_PAIR, 4, "OP_LOAD_PAIR" },
		{ OP_TAIL_CALL, 5, "OP_TAIL_CALL" }, { OP_CALL, 6, "OP_CALL" }, { OP_PREP_CALL, 7, "OP_PREP_CALL" },
		{ OP_PREP_CALL_K, 8, "OP_PREP_CALL_K" }, { OP_GET_K, 9, "OP_GET_K" }, { OP_MOVE, 10, "OP_MOVE" },
		{ OP_NEW_SLOT, 11, "OP_NEW_SLOT" }, { OP_DELETE, 12, "OP_DELETE" }, { OP_SET, 13, "OP_SET" },
		{ OP_GET, 14, "OP_GET" }, { OP_EQ, 15, "OP_EQ" }, { OP_NE, 16, "OP_NE" }, { OP_ADD, 17, "OP_ADD" },
		{ OP_SUB, 18, "OP_SUB" }, { OP_MUL, 19, "OP_MUL" }, { OP_DIV, 20, "OP_DIV" }, { OP_MOD, 21, "OP_MOD" },
		{ OP_BITWISE, 22, "OP_BITWISE" }, { OP_RETURN, 23, "OP_RETURN" }, { OP_LOAD_NULLS, 24, "OP_LOAD_NULLS" },
		{ OP_LOAD_ROOT, 25, "OP_LOAD_ROOT" }, { OP_LOAD_BOOL, 26, "OP_LOAD_BOOL" },
		{ OP_MOVE_PAIR, 27, "OP_MOVE_PAIR" }, { OP_JUMP, 28, "OP_JUMP" }, { OP_JUMP_CMP, 29, "OP_JUMP_CMP" },
		{ OP_JUMP_IF_FALSE, 30, "OP_JUMP_IF_FALSE" }, { OP_SET_OUTER, 31, "OP_SET_OUTER" },
		{ OP_GET_OUTER, 32, "OP_GET_OUTER" }, { OP_NEW_OBJECT, 33, "OP_NEW_OBJECT" },
		{ OP_APPEND_ARRAY, 34, "OP_APPEND_ARRAY" }, { OP_COMPOUND_ARITH, 35, "OP_COMPOUND_ARITH" },
		{ OP_INC, 36, "OP_INC" }, { OP_INC_LOCAL, 37, "OP_INC_LOCAL" }, { OP_POST_INC, 38, "OP_POST_INC" },
		{ OP_POST_INC_LOCAL, 39, "OP_POST_INC_LOCAL" }, { OP_CMP, 40, "OP_CMP" }, { OP_EXISTS, 41, "OP_EXISTS" },
		{ OP_INSTANCEOF, 42, "OP_INSTANCEOF" }, { OP_AND, 43, "OP_AND" }, { OP_OR, 44, "OP_OR" },
		{ OP_NEG, 45, "OP_NEG" }, { OP_NOT, 46, "OP_NOT" }, { OP_BIT_NOT, 47, "OP_BIT_NOT" },
		{ OP_CLOSURE, 48, "OP_CLOSURE" }, { OP_YIELD, 49, "OP_YIELD" }, { OP_RESUME, 50, "OP_RESUME" },
		{ OP_FOREACH, 51, "OP_FOREACH" }, { OP_POST_FOREACH, 52, "OP_POST_FOREACH" }, { OP_CLONE, 53, "OP_CLONE" },
		{ OP_TYPEOF, 54, "OP_TYPEOF" }, { OP_PUSH_TRAP, 55, "OP_PUSH_TRAP" }, { OP_POP_TRAP, 56, "OP_POP_TRAP" },
		{ OP_THROW, 57, "OP_THROW" }, { OP_NEW_SLOT_ATTRS, 58, "OP_NEW_SLOT_ATTRS" },
		{ OP_GET_BASE, 59, "OP_GET_BASE" }, { OP_CLOSE_OUTERS, 60, "OP_CLOSE_OUTERS" },
	};
	// A new opcode fails here until it gets a row above. Inserting one in the middle also shifts
	// the numbers after it, which the loop reports row by row.
	ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), size_t(OP_COUNT));
	EXPECT_EQ(int(OP_COUNT), 61);
	for(auto &c : cases) {
		EXPECT_EQ(int(c.op), c.value);
		EXPECT_STREQ(g_opcode_info[c.op].name, c.name);
	}
}

TEST(SqOpcodes, SubCodes)
{
	// The comparison and bitwise codes checked here go from 0 straight to 2. Renumbering them
	// without the gap would change the meaning of operands already encoded.
	EXPECT_EQ(int(CMP_GREATER), 0);
	EXPECT_EQ(int(CMP_GREATER_EQUAL), 2);
	EXPECT_EQ(int(CMP_LESS), 3);
	EXPECT_EQ(int(CMP_LESS_EQUAL), 4);
	EXPECT_EQ(int(CMP_THREE_WAY), 5);
	EXPECT_EQ(int(BIT_AND), 0);
	EXPECT_EQ(int(BIT_OR), 2);
	EXPECT_EQ(int(BIT_XOR), 3);
	EXPECT_EQ(int(BIT_SHL), 4);
	EXPECT_EQ(int(BIT_SHR), 5);
	EXPECT_EQ(int(BIT_USHR), 6);
	EXPECT_EQ(int(NEW_TABLE), 0);
	EXPECT_EQ(int(NEW_ARRAY), 1);
	EXPECT_EQ(int(NEW_CLASS), 2);
	EXPECT_EQ(int(APPEND_STACK), 0);
	EXPECT_EQ(int(APPEND_LITERAL), 1);
	EXPECT_EQ(int(APPEND_INT), 2);
	EXPECT_EQ(int(APPEND_FLOAT), 3);
	EXPECT_EQ(int(APPEND_BOOL), 4);
	// The slot flags are combined with OR and together give 3.
	EXPECT_EQ(SLOT_HAS_ATTRIBUTES | SLOT_IS_STATIC, 3);
	EXPECT_EQ(int(OUTER_OF_LOCAL), 0);
	EXPECT_EQ(int(OUTER_OF_OUTER), 1);
}

// The roles drive the check of loaded code: every operand that the loop reads
// as a slot, literal, outer, function or jump must be declared as such.
TEST(SqOpcodes, OperandRolesOfIndexingOperands)
{
	struct { SQOpcode op; int operand; SQOperandRole role; } cases[] = {
		{ OP_LOAD, 1, ROLE_LITERAL }, { OP_LOAD_PAIR, 3, ROLE_LITERAL }, { OP_GET_K, 1, ROLE_LITERAL },
		{ OP_PREP_CALL_K, 1, ROLE_LITERAL }, { OP_GET_OUTER, 1, ROLE_OUTER }, { OP_SET_OUTER, 1, ROLE_OUTER },
		{ OP_CLOSURE, 1, ROLE_FUNCTION }, { OP_JUMP, 1, ROLE_JUMP }, { OP_AND, 1, ROLE_JUMP },
		{ OP_PUSH_TRAP, 1, ROLE_JUMP }, { OP_POST_FOREACH, 1, ROLE_JUMP_SELF }, { OP_CALL, 0, ROLE_TARGET },
		{ OP_SET, 0, ROLE_TARGET }, { OP_NEW_SLOT, 0, ROLE_TARGET }, { OP_SET_OUTER, 0, ROLE_TARGET },
		{ OP_EQ, 1, ROLE_DEPENDENT }, { OP_NEW_OBJECT, 1, ROLE_DEPENDENT }, { OP_APPEND_ARRAY, 1, ROLE_DEPENDENT },
	};
	for(auto &c : cases) {
		const SQOpcodeInfo &info = g_opcode_info[c.op];
		// Lines the four named fields up so that the operand number of a row picks its role: {
		// OP_LOAD_PAIR, 3, ROLE_LITERAL } reads a3.
		SQOperandRole roles[4] = { info.a0, info.a1, info.a2, info.a3 };
		EXPECT_EQ(roles[c.operand], c.role) << info.name << " operand a" << c.operand;
	}
}

} // namespace

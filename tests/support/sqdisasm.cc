/*
 * Turns compiled script functions into readable text. The opcode table gives the role of each
 * operand, and the single-instruction form builds a line from the operands in use, with special
 * cases where an opcode or a neighbouring operand changes what a field holds. The list and the
 * whole text are both built on that form.
 */
#include "support/sqdisasm.h"

#include "squirrel/squirrel/sqstring.h"

#include <cstdio>
#include <cstring>

namespace {

std::string literal_text(const SQFunctionProto *f, SQInteger idx)
{
	// A bad index gives a marker in the listing instead of a read outside the literal array.
	if(idx < 0 || idx >= f->_nliterals) {
		return "<bad literal " + std::to_string(idx) + ">";
	}
	const SQObjectPtr &o = f->_literals[idx];
	char buf[64];
	switch(sq_type(o)) {
		case OT_STRING:
			// The stored length is used, so zero bytes inside a string are kept.
			return "\"" + std::string(_stringval(o), size_t(_string(o)->_len)) + "\"";
		case OT_INTEGER:
			return "#" + std::to_string(_integer(o));
		case OT_FLOAT:
			snprintf(buf, sizeof(buf), "#%g", double(_float(o)));
			return buf;
		case OT_BOOL:
			return _integer(o) ? "#true" : "#false";
		default:
			return "#?";
	}
}

std::string float_text(SQInt32 bits)
{
	// The operand holds the bit pattern of a float, not a number to convert: 0x3F800000 is shown
	// as 1. SQFloat must be as wide as SQInt32 for this copy.
	SQFloat v;
	memcpy(&v, &bits, sizeof(v));
	char buf[64];
	snprintf(buf, sizeof(buf), "%g", double(v));
	return buf;
}

} // namespace

std::string sq_disasm_instruction(const SQFunctionProto *f, const SQInstruction &ins)
{
	if(ins.op >= OP_COUNT) {
		return "<bad op " + std::to_string(ins.op) + ">";
	}
	const SQOpcodeInfo &info = g_opcode_info[ins.op];
	const SQOperandRole roles[4] = { info.a0, info.a1, info.a2, info.a3 };
	const SQInteger a[4] = { ins._arg0, ins._arg1, ins._arg2, ins._arg3 };
	std::string s = info.name + 3;
	for(int k = 0; k < 4; k++) {
		if(roles[k] == ROLE_UNUSED) {
			continue;
		}
		std::string v;
		if(roles[k] == ROLE_LITERAL) {
			v = literal_text(f, a[k]);
		}
		else if(k == 1 && ins.op == OP_LOAD_FLOAT) {
			v = float_text(ins._arg1);
		}
		else if(k == 1 && (ins.op == OP_EQ || ins.op == OP_NE) && ins._arg3 != 0) {
			// A non-zero a3 makes a1 of a comparison a literal index; otherwise it is printed as a
			// plain number.
			v = literal_text(f, a[1]);
		}
		else if(k == 1 && ins.op == OP_APPEND_ARRAY && ins._arg2 == APPEND_LITERAL) {
			v = literal_text(f, a[1]);
		}
		else if(k == 1 && ins.op == OP_APPEND_ARRAY && ins._arg2 == APPEND_FLOAT) {
			v = float_text(ins._arg1);
		}
		else if(k == 1 && ins.op == OP_COMPOUND_ARITH) {
			// Two 16-bit fields share a1, the high one printed first: 0x00020005 gives 2:5.
			v = std::to_string((a[1] >> 16) & 0xFFFF) + ":" + std::to_string(a[1] & 0xFFFF);
		}
		else if(k == 3 && ins.op == OP_COMPOUND_ARITH) {
			v = std::string("'") + char(a[3]) + "'";
		}
		else {
			v = std::to_string(a[k]);
		}
		s += " " + v;
	}
	return s;
}

std::vector<std::string> sq_disasm(const SQFunctionProto *f)
{
	std::vector<std::string> out;
	for(SQInteger i = 0; i < f->_ninstructions; i++) {
		out.push_back(sq_disasm_instruction(f, f->_instructions[i]));
	}
	return out;
}

std::string sq_disasm_text(const SQFunctionProto *f)
{
	std::string s;
	for(const std::string &line : sq_disasm(f)) {
		s += line + "\n";
	}
	return s;
}

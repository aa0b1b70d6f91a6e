#ifndef TESTS_SUPPORT_SQDISASM_H
#define TESTS_SUPPORT_SQDISASM_H

// Listing of compiled script functions for tests: one line per instruction,
// the operation's name without its OP_ prefix and the operands it uses, in
// the order a0 a1 a2 a3. Literal operands are shown as their values (strings
// in double quotes, other literals after '#'), float operands as numbers.

#include "squirrel/squirrel/sqfuncproto.h"

#include <string>
#include <vector>

std::string sq_disasm_instruction(const SQFunctionProto *f, const SQInstruction &ins);
std::vector<std::string> sq_disasm(const SQFunctionProto *f);
// The whole listing as one text, a line per instruction.
std::string sq_disasm_text(const SQFunctionProto *f);

#endif

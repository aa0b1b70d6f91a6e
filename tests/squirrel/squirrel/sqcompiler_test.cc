/*
 * Compiles snippets and compares the exact instructions, prototype fields, debug tables and error
 * reports that come out. The fixture's compile() resets the shared `error` and `proto`, compiles
 * with raising on and verifies every resulting function; listing() builds on it and returns one
 * function as text. On failure the compiler calls record_error, which finds the fixture's record
 * through the VM's foreign pointer. Constants live in the shared state and therefore carry over
 * from one compile() to the next within a test. The last tests push slot use and nesting to their
 * limits.
 */
#include "squirrel/sqtest_env.h"

#include "squirrel/squirrel/sqcompiler.h"
#include "squirrel/squirrel/sqfuncproto.h"
#include "support/sqdisasm.h"

#include <string>
#include <vector>

namespace {

// One string per instruction: the opcode name, then its operands. The position in the vector is
// the instruction index that jump offsets count in.
typedef std::vector<std::string> listing_t;

// What the error handler was given. Line and column start at -1, which no report uses, and calls
// shows whether the handler ran exactly once.
struct compile_error_t {
	std::string message;
	std::string source;
	SQInteger line = -1;
	SQInteger column = -1;
	int calls = 0;
};

// Copies both texts, so the record stays readable after the compiler has returned. A std::string
// cannot be assigned from a null pointer; for a source without a name the handler is given
// "unknown".
void record_error(HSQUIRRELVM v, const SQChar *desc, const SQChar *source, SQInteger line, SQInteger column)
{
	compile_error_t *e = static_cast<compile_error_t *>(v->_foreign_ptr);
	e->message = desc;
	e->source = source;
	e->line = line;
	e->column = column;
	e->calls++;
}

// Every prototype of a compilation must pass the check that compiled code
// from outside has to pass before it runs.
void expect_verified(const SQFunctionProto *f)
{
	EXPECT_TRUE(f->Verify()) << sq_disasm_text(f);
	for(SQInteger i = 0; i < f->_nfunctions; i++) {
		// Nested functions are prototypes of their own, so the check descends into each of them,
		// however deep.
		expect_verified(_funcproto(f->_functions[i]));
	}
}

// Holds the result of the latest compilation. Each compile() replaces both members, so a pointer
// from main() is good only until the next one.
class SqCompilerTest : public SqVmTest {
protected:
	void SetUp() override
	{
		SqVmTest::SetUp();
		// The VM and the shared state come from the base SetUp, so both hooks can only be set
		// after it.
		vm->_foreign_ptr = &error;
		ss->_compilererrorhandler = record_error;
	}
	void TearDown() override
	{
		// proto is a member and would otherwise be released by the fixture's destructor, which
		// runs after TearDown.
		proto.Null();
		SqVmTest::TearDown();
	}

	// Clears the old error and prototype first, so that neither can be taken for a result of this
	// run. A prototype that compiles but does not verify fails the test, though true is still
	// returned.
	bool compile(const std::string &src, bool lineinfo = false, const char *name = "test.nut")
	{
		error = compile_error_t();
		proto.Null();
		bool ok = CompileBuffer(vm, src.data(), SQInteger(src.size()), name, proto, true, lineinfo);
		if(ok) {
			expect_verified(main());
		}
		return ok;
	}
	// Valid only after a compile() that succeeded, because a failed one leaves proto null.
	SQFunctionProto *main() { return _funcproto(proto); }
	// The listing of the main function, or of the nested function reached
	// by the given indices into the nested-function lists.
	listing_t listing(const std::string &src, std::vector<int> path = {}, bool lineinfo = false)
	{
		if(!compile(src, lineinfo)) {
			// The failure names the compiler's message. The empty listing then fails the caller's
			// comparison too, and a caller that indexes into it has to check its size.
			ADD_FAILURE() << src << ": " << error.message;
			return {};
		}
		const SQFunctionProto *f = main();
		// An empty path stays at the main function, { 0 } is its first nested function, and each
		// further index goes one level deeper.
		for(int i : path) {
			f = _funcproto(f->_functions[i]);
		}
		return sq_disasm(f);
	}

	compile_error_t error;
	SQObjectPtr proto;
};

// Cases without a path mean the main function.
struct listing_case_t {
	const char *src;
	listing_t code;
	std::vector<int> path = {};
};

// Snippets and their code. The main function has `this` in slot 0 and
// `vargv` in slot 1, so its first local or temporary is slot 2.
TEST_F(SqCompilerTest, CombinedInstructions)
{
	// A 255 as the first operand stands for "no result": `SET 255 2 4 3` stores without keeping
	// the value and `RETURN 255 0` returns nothing. Jump offsets count from the instruction after
	// the jump. For `if (a == b) f()` the JUMP_IF_FALSE at index 2 with offset 2 goes to 2 + 1 + 2
	// = 5, the final RETURN.
	const listing_case_t cases[] = {
		{ "local a, b, c", { "LOAD_NULLS 2 3", "RETURN 255 0" } },
		{ "local a; local b; local c", { "LOAD_NULLS 2 1", "LOAD_NULLS 3 1", "LOAD_NULLS 4 1", "RETURN 255 0" } },
		{ "local a = 1", { "LOAD_INT 2 1", "RETURN 255 0" } },
		{ "local a = 1; a = 2", { "LOAD_INT 2 1", "LOAD_INT 2 2", "RETURN 255 0" } },
		{ "local o, v; o.name = v", { "LOAD_NULLS 2 2", "LOAD 4 \"name\"", "SET 255 2 4 3", "RETURN 255 0" } },
		{ "local o; local y = o.name", { "LOAD_NULLS 2 1", "GET_K 3 \"name\" 2", "RETURN 255 0" } },
		{ "local o, x; o.name(x)",
		  { "LOAD_NULLS 2 2", "PREP_CALL_K 4 \"name\" 2 5", "MOVE 6 3", "CALL 255 4 5 2", "RETURN 255 0" } },
		{ "local x; x == \"s\"", { "LOAD_NULLS 2 1", "EQ 3 \"s\" 2 255", "RETURN 255 0" } },
		{ "[1, 2.5, true, \"s\"]",
		  { "NEW_OBJECT 2 4 0 1", "APPEND_ARRAY 2 1 2 255", "APPEND_ARRAY 2 2.5 3 255", "APPEND_ARRAY 2 1 4 255",
		    "APPEND_ARRAY 2 \"s\" 1 255", "RETURN 255 0" } },
		{ "local a, b; if (a < b) f()",
		  { "LOAD_NULLS 2 2", "JUMP_CMP 3 2 2 3", "PREP_CALL_K 4 \"f\" 0 5", "CALL 255 4 5 1", "RETURN 255 0" } },
		{ "local a, b; if (a == b) f()",
		  { "LOAD_NULLS 2 2", "EQ 4 3 2 0", "JUMP_IF_FALSE 4 2", "PREP_CALL_K 4 \"f\" 0 5", "CALL 255 4 5 1",
		    "RETURN 255 0" } },
		{ "function f(x) { return g(x) }",
		  { "PREP_CALL_K 2 \"g\" 0 3", "MOVE 4 1", "TAIL_CALL 2 2 3 2", "RETURN 1 2", "RETURN 255 0" }, { 0 } },
		{ "return g(1)", { "PREP_CALL_K 2 \"g\" 0 3", "LOAD_INT 4 1", "CALL 2 2 3 2", "RETURN 1 2", "RETURN 255 0" } },
		{ "function f() { try { return g() } catch(e) {} }",
		  { "PUSH_TRAP 1 6", "PREP_CALL_K 1 \"g\" 0 2", "CALL 1 1 2 1", "POP_TRAP 1", "RETURN 1 1", "POP_TRAP 1",
		    "JUMP 0", "RETURN 255 0" },
		  { 0 } },
		{ "local s = @(x) f(x)",
		  { "PREP_CALL_K 2 \"f\" 0 3", "MOVE 4 1", "TAIL_CALL 2 2 3 2", "RETURN 1 2", "RETURN 255 0" }, { 0 } },
		{ "f(x)", { "PREP_CALL_K 2 \"f\" 0 3", "GET_K 4 \"x\" 0", "CALL 255 2 3 2", "RETURN 255 0" } },
		{ "x = 1", { "LOAD 2 \"x\"", "LOAD_INT 3 1", "SET 255 0 2 3", "RETURN 255 0" } },
		{ "x <- 1", { "LOAD 2 \"x\"", "LOAD_INT 3 1", "NEW_SLOT 255 0 2 3", "RETURN 255 0" } },
		{ "local a = \"s\", b = \"s\"", { "LOAD_PAIR 2 \"s\" 3 \"s\"", "RETURN 255 0" } },
		{ "local a, b; f(a, b)",
		  { "LOAD_NULLS 2 2", "PREP_CALL_K 4 \"f\" 0 5", "MOVE_PAIR 6 2 7 3", "CALL 255 4 5 3", "RETURN 255 0" } },
		{ "local a, b; a = b + 1", { "LOAD_NULLS 2 2", "LOAD_INT 4 1", "ADD 2 4 3", "RETURN 255 0" } },
		// A value moved out of a named local is not written there instead.
		{ "local b = 1, a = b", { "LOAD_INT 2 1", "MOVE 3 2", "RETURN 255 0" } },
		{ "local a, x; f(a = 1, a)",
		  { "LOAD_NULLS 2 2", "PREP_CALL_K 4 \"f\" 0 5", "LOAD_INT 2 1", "MOVE_PAIR 6 2 7 2", "CALL 255 4 5 3",
		    "RETURN 255 0" } },
		// Only a jump on the comparison's own result joins it.
		{ "local a, b, c; if (a < b, c) f()",
		  { "LOAD_NULLS 2 3", "CMP 5 3 2 3", "JUMP_IF_FALSE 4 2", "PREP_CALL_K 5 \"f\" 0 6", "CALL 255 5 6 1",
		    "RETURN 255 0" } },
		// The step of a for loop keeps its own shape: the OR still lands on the move.
		{ "local a, b, x; for (;; x = a || b) {}",
		  { "LOAD_NULLS 2 3", "OR 5 2 2", "MOVE 5 2", "MOVE 5 3", "MOVE 4 5", "JUMP -5", "RETURN 255 0" } },
		{ "local n = -5, c = ~0, d = -2147483648, e = 2147483647, f = -2147483647, g = 1.5, h = -0.5",
		  { "LOAD_INT 2 -5", "LOAD_INT 3 -1", "LOAD 4 #-2147483648", "LOAD_INT 5 2147483647", "LOAD_INT 6 -2147483647",
		    "LOAD_FLOAT 7 1.5", "LOAD_FLOAT 8 -0.5", "RETURN 255 0" } },
		{ "local a; a = 3000000000", { "LOAD_NULLS 2 1", "LOAD 2 #3000000000", "RETURN 255 0" } },
	};
	// The operand before the last in APPEND_ARRAY gives the kind of value: 1 and true both show as
	// 1, but with kind 2 and kind 4. A returned call becomes a TAIL_CALL in a nested function; in
	// the main function and inside an open try it stays a CALL. The argument count of a call
	// includes `this`, so f() has 1 and f(x) has 2.
	for(const listing_case_t &c : cases) {
		EXPECT_EQ(listing(c.src, c.path), c.code) << c.src;
	}
}

TEST_F(SqCompilerTest, LiteralsAreSharedWithinAFunction)
{
	ASSERT_TRUE(compile("local a = \"s\"; a = \"t\"; a = \"s\"; a = 3000000000; a = 3000000000"));
	// Five assignments need three literals: "s", "t" and 3000000000, each stored once.
	EXPECT_EQ(main()->_nliterals, 3);
}

TEST_F(SqCompilerTest, LoadPairNeedsASmallSecondLiteral)
{
	// "q" gets literal 1; "p" and "r" come after 300 others.
	std::string src = "z = \"q\"\n";
	// Each line reads a different name, and each name takes a literal. That pushes what follows
	// past index 255.
	for(int i = 0; i < 300; i++) {
		src += "x" + std::to_string(i) + "\n";
	}
	src += "local a = \"p\", b = \"q\", c = \"r\"";
	listing_t code = listing(src);
	// Fatal because the next step takes the last three entries by iterator, which a shorter
	// listing does not have.
	ASSERT_GE(code.size(), 3u);
	// "p" may have a large index as the first half of the pair, and "q" fits as the second because
	// its index is 1. "r" is too far up to be a second half, so it gets a LOAD of its own.
	EXPECT_EQ(listing_t(code.end() - 3, code.end()),
	          (listing_t{ "LOAD_PAIR 2 \"p\" 3 \"q\"", "LOAD 4 \"r\"", "RETURN 255 0" }));
}

// Loops, branches and handlers are mostly jumps, so the offsets are the point here. In the first
// case the JUMP -7 stands at index 7 and leads to 7 + 1 - 7 = 1, where the condition is evaluated
// anew. The JUMP_CMP at index 2 with offset 5 leaves for index 8, the RETURN.
TEST_F(SqCompilerTest, Statements)
{
	// A captured local has to be detached on each way out of its block, so the `while (x)` case
	// has a CLOSE_OUTERS before the break, before the continue and at the normal end. Leaving a
	// try by break or return pops as many handlers as are open at that point: the break inside two
	// nested tries gives POP_TRAP 2. Without that the handlers would still be armed after the
	// loop.
	const listing_case_t cases[] = {
		{ "for (local i = 0; i < 3; i++) f(i)",
		  { "LOAD_INT 2 0", "LOAD_INT 3 3", "JUMP_CMP 3 5 2 3", "PREP_CALL_K 3 \"f\" 0 4", "MOVE 5 2",
		    "CALL 255 3 4 2", "POST_INC_LOCAL 3 2 1", "JUMP -7", "RETURN 255 0" } },
		{ "for (;;) { if (x) break; continue }",
		  { "GET_K 2 \"x\" 0", "JUMP_IF_FALSE 2 1", "JUMP 2", "JUMP 0", "JUMP -5", "RETURN 255 0" } },
		// A condition that is the function's first instruction still exits.
		{ "function f() { for (; x < 1;) {} }",
		  { "GET_K 1 \"x\" 0", "LOAD_INT 2 1", "JUMP_CMP 2 1 1 3", "JUMP -4", "RETURN 255 0" }, { 0 } },
		// continue runs the step
		{ "local i; for (;; i++) continue",
		  { "LOAD_NULLS 2 1", "JUMP 0", "POST_INC_LOCAL 3 2 1", "JUMP -3", "RETURN 255 0" } },
		{ "foreach (k, v in t) f(v)",
		  { "GET_K 2 \"t\" 0", "LOAD_NULLS 3 3", "FOREACH 2 5 3", "POST_FOREACH 2 5 3", "PREP_CALL_K 6 \"f\" 0 7",
		    "MOVE 8 4", "CALL 255 6 7 2", "JUMP -6", "RETURN 255 0" } },
		{ "local t; foreach (v in t) continue",
		  { "LOAD_NULLS 2 1", "LOAD_NULLS 3 3", "FOREACH 2 3 3", "POST_FOREACH 2 3 3", "JUMP -3", "JUMP -4",
		    "RETURN 255 0" } },
		{ "while (x) { local a; f(@() a); if (y) break; continue }",
		  { "GET_K 2 \"x\" 0", "JUMP_IF_FALSE 2 12", "LOAD_NULLS 2 1", "PREP_CALL_K 3 \"f\" 0 4", "CLOSURE 5 0 1",
		    "CALL 255 3 4 2", "GET_K 3 \"y\" 0", "JUMP_IF_FALSE 3 2", "CLOSE_OUTERS 2", "JUMP 4", "CLOSE_OUTERS 2",
		    "JUMP -12", "CLOSE_OUTERS 2", "JUMP -14", "RETURN 255 0" } },
		{ "do { f() } while (x < 1)",
		  { "PREP_CALL_K 2 \"f\" 0 3", "CALL 255 2 3 1", "GET_K 2 \"x\" 0", "LOAD_INT 3 1", "JUMP_CMP 3 1 2 3",
		    "JUMP -6", "RETURN 255 0" } },
		{ "if (x) a(); else b()",
		  { "GET_K 2 \"x\" 0", "JUMP_IF_FALSE 2 3", "PREP_CALL_K 2 \"a\" 0 3", "CALL 255 2 3 1", "JUMP 2",
		    "PREP_CALL_K 2 \"b\" 0 3", "CALL 255 2 3 1", "RETURN 255 0" } },
		{ "switch (x) { case 1: a(); case \"s\": b(); break; default: c() }",
		  { "GET_K 2 \"x\" 0", "LOAD_INT 3 1", "EQ 3 3 2 0", "JUMP_IF_FALSE 3 3", "PREP_CALL_K 3 \"a\" 0 4",
		    "CALL 255 3 4 1", "JUMP 2", "EQ 3 \"s\" 2 255", "JUMP_IF_FALSE 3 3", "PREP_CALL_K 3 \"b\" 0 4",
		    "CALL 255 3 4 1", "JUMP 2", "PREP_CALL_K 3 \"c\" 0 4", "CALL 255 3 4 1", "RETURN 255 0" } },
		// The failed last test lands on the default body, not inside what
		// the last case body ended with.
		{ "function f() { switch (x) { case 1: local a; g(@() a)\n default: return }\n h() }",
		  { "GET_K 1 \"x\" 0", "LOAD_INT 2 1", "EQ 2 2 1 0", "JUMP_IF_FALSE 2 5", "LOAD_NULLS 2 1",
		    "PREP_CALL_K 3 \"g\" 0 4", "CLOSURE 5 0 1", "CALL 255 3 4 2", "CLOSE_OUTERS 2", "RETURN 255 0",
		    "PREP_CALL_K 1 \"h\" 0 2", "CALL 255 1 2 1", "RETURN 255 0" },
		  { 0 } },
		{ "try { f() } catch (e) { g(e) }",
		  { "PUSH_TRAP 2 4", "PREP_CALL_K 2 \"f\" 0 3", "CALL 255 2 3 1", "POP_TRAP 1", "JUMP 3",
		    "PREP_CALL_K 3 \"g\" 0 4", "MOVE 5 2", "CALL 255 3 4 2", "RETURN 255 0" } },
		{ "while (1) { try { try { break } catch(e) {} } catch(e) {} }",
		  { "LOAD_INT 2 1", "JUMP_IF_FALSE 2 9", "PUSH_TRAP 2 7", "PUSH_TRAP 2 4", "POP_TRAP 2", "JUMP 5",
		    "POP_TRAP 1", "JUMP 0", "POP_TRAP 1", "JUMP 0", "JUMP -11", "RETURN 255 0" } },
		{ "function f() { try { return } catch(e) {} }",
		  { "PUSH_TRAP 1 4", "POP_TRAP 1", "RETURN 255 0", "POP_TRAP 1", "JUMP 0", "RETURN 255 0" }, { 0 } },
		// yield keeps the handlers of open try bodies
		{ "function g() { try { yield 1 } catch (e) {} }",
		  { "PUSH_TRAP 1 4", "LOAD_INT 1 1", "YIELD 1 1 1", "POP_TRAP 1", "JUMP 0", "RETURN 255 0" }, { 0 } },
		{ "local g = function() { yield 1; yield; return }",
		  { "LOAD_INT 1 1", "YIELD 1 1 1", "YIELD 255 0 1", "RETURN 255 0", "RETURN 255 0" }, { 0 } },
		{ "throw \"x\"", { "LOAD 2 \"x\"", "THROW 2", "RETURN 255 0" } },
		{ "function a::b::c() {}",
		  { "GET_K 2 \"a\" 0", "GET_K 2 \"b\" 2", "LOAD 3 \"c\"", "CLOSURE 4 0 0", "NEW_SLOT 2 2 3 4",
		    "RETURN 255 0" } },
		{ "local function f() { return f }", { "CLOSURE 2 0 0", "RETURN 255 0" } },
		{ "local function f() { return f }", { "GET_K 1 \"f\" 0", "RETURN 1 1", "RETURN 255 0" }, { 0 } },
		{ "enum E { X, Y = 10, Z } local q = [E.X, E.Y, E.Z]",
		  { "NEW_OBJECT 2 3 0 1", "APPEND_ARRAY 2 0 2 255", "APPEND_ARRAY 2 10 2 255", "APPEND_ARRAY 2 1 2 255",
		    "RETURN 255 0" } },
		{ "const C = \"c\"; const D = -1.5; const T = true; local a = [C, D, T]",
		  { "NEW_OBJECT 2 3 0 1", "APPEND_ARRAY 2 \"c\" 1 255", "APPEND_ARRAY 2 -1.5 3 255",
		    "APPEND_ARRAY 2 1 4 255", "RETURN 255 0" } },
	};
	// In a switch, a body that falls through jumps over the test of the next case: after a() the
	// JUMP 2 at index 6 lands on index 9, the body with b(). PUSH_TRAP gives the slot for the
	// caught value and the offset of the handler, so `PUSH_TRAP 2 4` at index 0 points to index 5.
	// A foreach takes three slots in a row, for key, value and the iteration state, even if the
	// script names only the value.
	for(const listing_case_t &c : cases) {
		EXPECT_EQ(listing(c.src, c.path), c.code) << c.src;
	}
}

// Covers operator order, the choice of target slots and the instructions for changing members and
// captured variables. Both arms of a ternary move their value into the same slot, the one that
// held the condition, so whatever follows needs to look in one place only.
TEST_F(SqCompilerTest, Expressions)
{
	// The step of an increment is stored in a byte, so 255 means -1: `o.y--` is `POST_INC 3 2 3
	// 255`. A captured variable has no slot in the function that uses it; it is fetched with
	// GET_OUTER, changed in a temporary and written back with SET_OUTER. Leaving out the write
	// would change only the temporary.
	const listing_case_t cases[] = {
		{ "a ? b : c",
		  { "GET_K 2 \"a\" 0", "JUMP_IF_FALSE 2 3", "GET_K 3 \"b\" 0", "MOVE 2 3", "JUMP 2", "GET_K 3 \"c\" 0",
		    "MOVE 2 3", "RETURN 255 0" } },
		{ "a ? b : c ? d : e",
		  { "GET_K 2 \"a\" 0", "JUMP_IF_FALSE 2 3", "GET_K 3 \"b\" 0", "MOVE 2 3", "JUMP 8", "GET_K 3 \"c\" 0",
		    "JUMP_IF_FALSE 3 3", "GET_K 4 \"d\" 0", "MOVE 3 4", "JUMP 2", "GET_K 4 \"e\" 0", "MOVE 3 4",
		    "MOVE 2 3", "RETURN 255 0" } },
		{ "local a, b, c; a = b = c", { "LOAD_NULLS 2 3", "MOVE_PAIR 3 4 2 3", "RETURN 255 0" } },
		{ "local a, b, c; a || b && c",
		  { "LOAD_NULLS 2 3", "OR 5 5 2", "MOVE 5 2", "AND 6 2 3", "MOVE 6 3", "MOVE 6 4", "MOVE 5 6",
		    "RETURN 255 0" } },
		{ "local a = 1; a += 2; a *= 3",
		  { "LOAD_INT 2 1", "LOAD_INT 3 2", "ADD 2 3 2", "LOAD_INT 3 3", "MUL 2 3 2", "RETURN 255 0" } },
		{ "local o; o.y -= 3; o[1] %= 2",
		  { "LOAD_NULLS 2 1", "LOAD 3 \"y\"", "LOAD_INT 4 3", "COMPOUND_ARITH 3 2:4 3 '-'", "LOAD_INT 3 1",
		    "LOAD_INT 4 2", "COMPOUND_ARITH 3 2:4 3 '%'", "RETURN 255 0" } },
		{ "local o; o.y++; ++o.y; o.y--",
		  { "LOAD_NULLS 2 1", "LOAD 3 \"y\"", "POST_INC 3 2 3 1", "LOAD 3 \"y\"", "INC 3 2 3 1", "LOAD 3 \"y\"",
		    "POST_INC 3 2 3 255", "RETURN 255 0" } },
		{ "local a; local b = a++; local c = ++a",
		  { "LOAD_NULLS 2 1", "POST_INC_LOCAL 3 2 1", "INC_LOCAL 2 2 1", "MOVE 4 2", "RETURN 255 0" } },
		{ "local a = 0; local f = function() { a += 1; a++; --a; a = 5 }",
		  { "LOAD_INT 1 1", "GET_OUTER 2 0", "ADD 2 1 2", "SET_OUTER 255 0 2", "GET_OUTER 2 0",
		    "POST_INC_LOCAL 1 2 1", "SET_OUTER 255 0 2", "GET_OUTER 1 0", "INC_LOCAL 1 1 255", "SET_OUTER 255 0 1",
		    "LOAD_INT 1 5", "SET_OUTER 255 0 1", "RETURN 255 0" },
		  { 0 } },
		{ "local a; local f = function() { return a() }",
		  { "GET_OUTER 1 0", "MOVE 2 0", "TAIL_CALL 1 1 2 1", "RETURN 1 1", "RETURN 255 0" }, { 0 } },
		{ "x <- typeof a; y = clone -b; z = resume !g; w = ~c",
		  { "LOAD_PAIR 2 \"x\" 3 \"a\"", "GET 3 0 3", "TYPEOF 3 3", "NEW_SLOT 255 0 2 3",
		    "LOAD_PAIR 2 \"y\" 3 \"b\"", "GET 3 0 3", "NEG 3 3", "CLONE 3 3", "SET 255 0 2 3",
		    "LOAD_PAIR 2 \"z\" 3 \"g\"", "GET 3 0 3", "NOT 3 3", "RESUME 3 3", "SET 255 0 2 3",
		    "LOAD_PAIR 2 \"w\" 3 \"c\"", "GET 3 0 3", "BIT_NOT 3 3", "SET 255 0 2 3", "RETURN 255 0" } },
		{ "local a, b; a = b instanceof C; a = b in a; a = a <=> b; a = b >>> 1; a = a | b ^ a & b",
		  { "LOAD_NULLS 2 2", "GET_K 4 \"C\" 0", "INSTANCEOF 4 4 3", "MOVE 2 4", "EXISTS 4 2 3", "MOVE 2 4",
		    "CMP 4 3 2 5", "MOVE 2 4", "LOAD_INT 4 1",
		    "BITWISE 2 4 3 6", "BITWISE 4 3 2 0", "BITWISE 4 4 3 3", "BITWISE 2 4 2 2", "RETURN 255 0" } },
		{ "local a, b; a = a - b * a / b % a; a = a << b >> a",
		  { "LOAD_NULLS 2 2", "MUL 4 2 3", "DIV 4 3 4", "MOD 4 2 4", "SUB 2 4 2", "BITWISE 4 3 2 4",
		    "BITWISE 2 2 4 5", "RETURN 255 0" } },
		{ "::x <- 1; ::y.z = 2",
		  { "LOAD_ROOT 2", "LOAD 3 \"x\"", "LOAD_INT 4 1", "NEW_SLOT 255 2 3 4", "LOAD_ROOT 2", "GET_K 2 \"y\" 2",
		    "LOAD 3 \"z\"", "LOAD_INT 4 2", "SET 255 2 3 4", "RETURN 255 0" } },
		{ "local o; delete o.x; delete o[1]",
		  { "LOAD_NULLS 2 1", "LOAD 3 \"x\"", "DELETE 3 2 3", "LOAD_INT 3 1", "DELETE 3 2 3", "RETURN 255 0" } },
		{ "rawcall(f, o, x)",
		  { "GET_K 2 \"f\" 0", "GET_K 3 \"o\" 0", "GET_K 4 \"x\" 0", "CALL 255 2 3 2", "RETURN 255 0" } },
		{ "f(a b)", { "PREP_CALL_K 2 \"f\" 0 3", "GET_K 4 \"a\" 0", "GET_K 5 \"b\" 0", "CALL 255 2 3 3",
		              "RETURN 255 0" } },
		{ "local a, b; a = __LINE__; b = __FILE__",
		  { "LOAD_NULLS 2 2", "LOAD_INT 2 1", "LOAD 3 \"test.nut\"", "RETURN 255 0" } },
		{ "local a; a = this; a = constructor; a = base.f()",
		  { "LOAD_NULLS 2 1", "MOVE 2 0", "GET_K 3 \"constructor\" 0", "MOVE 2 3", "GET_BASE 3",
		    "GET_K 3 \"f\" 3", "MOVE 4 0", "CALL 3 3 4 1", "MOVE 2 3", "RETURN 255 0" } },
		{ "local a\n++a", { "LOAD_NULLS 2 1", "INC_LOCAL 2 2 1", "RETURN 255 0" } },
	};
	// The last operand of BITWISE picks the operation: 0 is and, 2 or, 3 xor, 4 to 6 the shifts
	// `<<`, `>>` and `>>>`. In `a | b ^ a & b` they come out as 0, 3, 2, so & binds tightest and |
	// loosest. rawcall takes its callee, `this` and arguments from consecutive slots, and commas
	// between arguments may be left out, as in f(a b).
	for(const listing_case_t &c : cases) {
		EXPECT_EQ(listing(c.src, c.path), c.code) << c.src;
	}
}

TEST_F(SqCompilerTest, FunctionTableAndClassLiterals)
{
	// The last operand of NEW_OBJECT selects what is built: 0 a table, 1 an array, 2 a class. For
	// tables the first number is the count of entries. For a class it is the slot of the base, or
	// -1 for none, followed by the slot of the attribute table, or 255 for none.
	const listing_case_t cases[] = {
		{ "local t = { a = 1, \"b\": 2, [3] = 4 c = 5 }",
		  { "NEW_OBJECT 2 4 0 0", "LOAD 3 \"a\"", "LOAD_INT 4 1", "NEW_SLOT 255 2 3 4", "LOAD 3 \"b\"",
		    "LOAD_INT 4 2", "NEW_SLOT 255 2 3 4", "LOAD_INT 3 3", "LOAD_INT 4 4", "NEW_SLOT 255 2 3 4",
		    "LOAD 3 \"c\"", "LOAD_INT 4 5", "NEW_SLOT 255 2 3 4", "RETURN 255 0" } },
		{ "local t = { function f() {}, constructor() {} }",
		  { "NEW_OBJECT 2 2 0 0", "LOAD 3 \"f\"", "CLOSURE 4 0 0", "NEW_SLOT 255 2 3 4", "LOAD 3 \"constructor\"",
		    "CLOSURE 4 1 0", "NEW_SLOT 255 2 3 4", "RETURN 255 0" } },
		{ "local s = @(x) x * 2", { "CLOSURE 2 0 1", "RETURN 255 0" } },
		{ "local s = @(x) x * 2", { "LOAD_INT 2 2", "MUL 2 2 1", "RETURN 1 2", "RETURN 255 0" }, { 0 } },
		{ "local d = 5; local f = function(a, b = 1, c = d) { return b }",
		  { "LOAD_INT 2 5", "LOAD_INT 3 1", "CLOSURE 3 0 0", "RETURN 255 0" } },
		{ "function f() return 1", { "LOAD_INT 1 1", "RETURN 1 1", "RETURN 255 0" }, { 0 } },
		{ "class C {}", { "LOAD 2 \"C\"", "NEW_OBJECT 3 -1 255 2", "NEW_SLOT 2 0 2 3", "RETURN 255 0" } },
		{ "class C extends B </ a = 1 /> { x = 1; </ b = 2 /> static function f() {} constructor() {} }",
		  { "LOAD_PAIR 2 \"C\" 3 \"B\"", "GET 3 0 3", "NEW_OBJECT 4 1 0 0", "LOAD 5 \"a\"", "LOAD_INT 6 1",
		    "NEW_SLOT 255 4 5 6", "NEW_OBJECT 3 3 4 2", "LOAD 4 \"x\"", "LOAD_INT 5 1", "NEW_SLOT_ATTRS 0 3 4 5",
		    "NEW_OBJECT 4 1 0 0", "LOAD 5 \"b\"", "LOAD_INT 6 2", "NEW_SLOT 255 4 5 6", "LOAD 5 \"f\"",
		    "CLOSURE 6 0 0", "NEW_SLOT_ATTRS 3 3 5 6", "LOAD 4 \"constructor\"", "CLOSURE 5 1 0",
		    "NEW_SLOT_ATTRS 0 3 4 5", "NEW_SLOT 2 0 2 3", "RETURN 255 0" } },
		{ "class C { function f() { return base.f() } }",
		  { "GET_BASE 1", "GET_K 1 \"f\" 1", "MOVE 2 0", "TAIL_CALL 1 1 2 1", "RETURN 1 1", "RETURN 255 0" },
		  { 0 } },
		{ "local c = class { static x = 1 }",
		  { "NEW_OBJECT 2 -1 255 2", "LOAD 3 \"x\"", "LOAD_INT 4 1", "NEW_SLOT_ATTRS 2 2 3 4", "RETURN 255 0" } },
	};
	// The first operand of NEW_SLOT_ATTRS is a set of flags: 1 for attributes, 2 for static. The
	// attributed static function f has 3, the static x has 2 and plain members have 0. With
	// attributes, their table sits in the slot just before the key, here 4 before 5.
	for(const listing_case_t &c : cases) {
		EXPECT_EQ(listing(c.src, c.path), c.code) << c.src;
	}
}

TEST_F(SqCompilerTest, FunctionPrototypes)
{
	ASSERT_TRUE(compile("local d = 5; local f = function(a, b = 1, c = d) { return b }; function g(x, ...) {}"));
	ASSERT_EQ(main()->_nfunctions, 2);
	const SQFunctionProto *f = _funcproto(main()->_functions[0]);
	// A function expression has no name, even when it is assigned to a local right away.
	EXPECT_EQ(sq_type(f->_name), OT_NULL);
	// `this` counts as the first parameter, so a, b and c make four.
	ASSERT_EQ(f->_nparameters, 4);
	EXPECT_STREQ(_stringval(f->_parameters[0]), "this");
	EXPECT_STREQ(_stringval(f->_parameters[3]), "c");
	// Default values stay in the slots of the enclosing function.
	ASSERT_EQ(f->_ndefaultparams, 2);
	// The entries are slot numbers, not values. The default 1 of b was loaded into temporary slot
	// 3, while c = d refers straight to the local d in slot 2.
	EXPECT_EQ(f->_defaultparams[0], 3);
	EXPECT_EQ(f->_defaultparams[1], 2);
	EXPECT_EQ(f->_varparams, 0);
	const SQFunctionProto *g = _funcproto(main()->_functions[1]);
	EXPECT_STREQ(_stringval(g->_name), "g");
	// `this`, x and the implicit vargv that collects the remaining arguments.
	ASSERT_EQ(g->_nparameters, 3);
	EXPECT_STREQ(_stringval(g->_parameters[2]), "vargv");
	EXPECT_EQ(g->_varparams, 1);
	EXPECT_STREQ(_stringval(main()->_name), "main");
	EXPECT_EQ(main()->_varparams, 1);
	EXPECT_STREQ(_stringval(main()->_sourcename), "test.nut");
	EXPECT_FALSE(main()->_bgenerator);
	ASSERT_TRUE(compile("local g = function() { yield }"));
	// One yield in the body is enough to make the function a generator.
	EXPECT_TRUE(_funcproto(main()->_functions[0])->_bgenerator);
}

// The middle function does not use `a` itself but has to capture it, because a closure can only
// take outers from the function directly around it. The parent refers to slot 2 of main, and the
// child refers to entry 0 of the parent's outer list.
TEST_F(SqCompilerTest, CapturesOfAGrandparentLocal)
{
	ASSERT_TRUE(compile("local a = 1\nlocal f = function() { return function() { return a } }"));
	const SQFunctionProto *parent = _funcproto(main()->_functions[0]);
	const SQFunctionProto *child = _funcproto(parent->_functions[0]);
	ASSERT_EQ(parent->_noutervalues, 1);
	EXPECT_EQ(parent->_outervalues[0]._type, OUTER_OF_LOCAL);
	EXPECT_EQ(_integer(parent->_outervalues[0]._src), 2);
	ASSERT_EQ(child->_noutervalues, 1);
	EXPECT_EQ(child->_outervalues[0]._type, OUTER_OF_OUTER);
	EXPECT_EQ(_integer(child->_outervalues[0]._src), 0);
	EXPECT_EQ(sq_disasm(child), (listing_t{ "GET_OUTER 1 0", "RETURN 1 1", "RETURN 255 0" }));
}

TEST_F(SqCompilerTest, LocalsEndUpInTheDebugTable)
{
	ASSERT_TRUE(compile("local a = 1\n{ local b = 2 }\nlocal c"));
	const SQFunctionProto *f = main();
	std::vector<std::string> names;
	for(SQInteger i = 0; i < f->_nlocalvarinfos; i++) {
		// Written as name@slot:first-last, with instruction indices for the range.
		names.push_back(std::string(_stringval(f->_localvarinfos[i]._name)) + "@"
		                + std::to_string(f->_localvarinfos[i]._pos) + ":" + std::to_string(f->_localvarinfos[i]._start_op)
		                + "-" + std::to_string(f->_localvarinfos[i]._end_op));
	}
	// Entries are added when a scope ends, so the inner b comes first and `this` last. c takes
	// over slot 3, which b gave up. A range may end before it starts: b begins at 2, after its own
	// LOAD_INT, and its block ends with 1 as the last instruction.
	EXPECT_EQ(names, (std::vector<std::string>{ "b@3:2-1", "c@3:3-2", "a@2:1-2", "vargv@1:0-3", "this@0:0-3" }));
}

TEST_F(SqCompilerTest, LineInstructionsAndLineTable)
{
	// The block's line instruction gives way to that of its first statement.
	EXPECT_EQ(listing("{\nf()\n}", {}, true),
	          (listing_t{ "LINE 2", "PREP_CALL_K 2 \"f\" 0 3", "CALL 255 2 3 1", "LINE 3", "RETURN 255 0" }));
	std::vector<std::pair<SQInteger, SQInteger>> lines;
	// main() is the function from the listing() call just above; another compile in between would
	// replace it.
	for(SQInteger i = 0; i < main()->_nlineinfos; i++) {
		lines.push_back({ main()->_lineinfos[i]._line, main()->_lineinfos[i]._op });
	}
	EXPECT_EQ(lines, (std::vector<std::pair<SQInteger, SQInteger>>{ { 2, 1 }, { 3, 3 } }));
	// Without line instructions the table is still kept.
	EXPECT_EQ(listing("local a\nlocal b", {}, false), (listing_t{ "LOAD_NULLS 2 1", "LOAD_NULLS 3 1", "RETURN 255 0" }));
	// Two lines with a statement, two entries, although the listing shows no LINE instruction.
	EXPECT_EQ(main()->_nlineinfos, 2);
	// A nested function ends with the line of its closing brace.
	EXPECT_EQ(listing("function f() {\n  return 1\n}", { 0 }, true),
	          (listing_t{ "LINE 2", "LOAD_INT 1 1", "RETURN 1 1", "LINE 3", "RETURN 255 0" }));
}

// Constants are put into the constant table of the shared state, which is why a later compilation
// sees them. Their values go straight into the code: K becomes LOAD_INT 2 7. B is 0 because the
// explicit value of A does not move the automatic count.
TEST_F(SqCompilerTest, ConstantsOutliveTheCompilation)
{
	ASSERT_TRUE(compile("const K = 7\nenum E { A = \"a\", B }"));
	EXPECT_EQ(listing("local x = K, y = E.A, z = E.B"),
	          (listing_t{ "LOAD_INT 2 7", "LOAD 3 \"a\"", "LOAD_INT 4 0", "RETURN 255 0" }));
	// A later definition replaces the earlier one.
	ASSERT_TRUE(compile("const K = 8\nenum E { C }"));
	EXPECT_EQ(listing("local x = K"), (listing_t{ "LOAD_INT 2 8", "RETURN 255 0" }));
	// The second definition of E replaces the whole enum and is not merged into it, so A is gone.
	EXPECT_FALSE(compile("local x = E.A"));
	EXPECT_EQ(error.message, "invalid constant [E.A]");
	// A local shadows a constant of the same name.
	EXPECT_EQ(listing("local K = 1; local x = K"), (listing_t{ "LOAD_INT 2 1", "MOVE 3 2", "RETURN 255 0" }));
	// A failed compilation keeps what it defined before the error.
	EXPECT_FALSE(compile("const L = 1\nx = )"));
	// L was entered as soon as its line was parsed, and the error on the next line does not take
	// it back.
	EXPECT_EQ(listing("local x = L"), (listing_t{ "LOAD_INT 2 1", "RETURN 255 0" }));
}

// Line and column count from 1 and give the place the lexer had reached when the error was raised,
// often just past the token at fault: `x = )` reports column 6 although the bracket is the fifth
// character.
struct error_case_t {
	const char *src;
	const char *message;
	SQInteger line;
	SQInteger column;
};

TEST_F(SqCompilerTest, ErrorsWithLineAndColumn)
{
	const error_case_t cases[] = {
		// the lexer's
		{ "/* x", "missing \"*/\" in comment", 1, 5 },
		{ "x = \"", "error parsing the string", 1, 6 },
		{ "x = a..b", "invalid token '..'", 1, 8 },
		{ "x = \x02", "unexpected character(control)", 1, 5 },
		{ "x = \"\\x\"", "hexadecimal number expected", 1, 8 },
		{ "a = \"abc", "unfinished string", 1, 9 },
		{ "a = \"ab\nc\"", "newline in a constant", 1, 8 },
		{ "x = \"\\q\"", "unrecognised escaper char", 1, 7 },
		{ "x = ''", "empty constant", 1, 7 },
		{ "x = 'ab'", "constant too long", 1, 9 },
		{ "x = '\\u00e9'", "constant too long", 1, 13 },
		{ "x = 018", "invalid octal number", 1, 7 },
		{ "x = 0x12345678901234567", "too many digits for an Hex number", 1, 24 },
		{ "x = 1e", "exponent expected", 1, 7 },
		// statements and declarations
		{ "x = 1 y = 2", "end of statement expected (; or lf)", 1, 8 },
		{ "a = 1 /* \n */ b = 2", "end of statement expected (; or lf)", 2, 16 },
		{ "if (a) b() c()", "end of statement expected (; or lf)", 1, 13 },
		{ "break", "'break' has to be in a loop block", 1, 6 },
		{ "switch (x) { case 1: continue }", "'continue' has to be in a loop block", 1, 30 },
		{ "local a = (1", "expected ')'", 1, 13 },
		{ "switch (x) { default: a()\ncase 1: b() }", "expected '}'", 2, 5 },
		{ "foreach (a on b) {}", "expected 'in'", 1, 14 },
		{ "do {} until (x)", "expected 'while'", 1, 12 },
		{ "try {} finally {}", "expected 'catch'", 1, 15 },
		{ "local 1", "expected 'IDENTIFIER'", 1, 8 },
		{ "class (x) {}", "invalid class name", 1, 12 },
		{ "local x; class x {}", "cannot create a class in a local with the syntax(class <local>)", 1, 19 },
		{ "local x; local f = function() { class x {} }",
		  "cannot create a class in a local with the syntax(class <local>)", 1, 42 },
		{ "const X = -\"a\"", "scalar expected : integer,float", 1, 15 },
		{ "const X = y", "scalar expected : integer, float, or string", 1, 12 },
		{ "enum E { A = b }", "scalar expected : integer, float, or string", 1, 15 },
		// expressions
		{ "1 = 2", "can't assign expression", 1, 4 },
		{ "(a) = 2", "can't assign expression", 1, 6 },
		{ "base = 1", "'base' cannot be modified", 1, 7 },
		{ "local a; a <- 1", "can't 'create' a local slot", 1, 16 },
		{ "a\n[1] = 2", "cannot brake deref/or comma needed after [exp]=exp slot declaration", 2, 2 },
		{ "1++", "can't '++' or '--' an expression", 1, 4 },
		{ "--f()", "can't '++' or '--' an expression", 1, 6 },
		{ "++a.b++", "can't '++' or '--' an expression", 1, 8 },
		{ "f(a,)", "expression expected, found ')'", 1, 6 },
		{ "rawcall(f)", "rawcall requires at least 2 parameters (callee and this)", 1, 11 },
		{ "enum E { A } x = E.B", "invalid constant [E.B]", 1, 21 },
		{ "enum E { A } x = E", "expected '.'", 1, 19 },
		{ "x = )", "expression expected", 1, 6 },
		{ "x = $", "expression expected", 1, 6 },
		{ "x = 1\nb = 2\n $", "expression expected", 3, 3 },
		{ "delete (a.b)", "can't delete an expression", 1, 13 },
		{ "local a; delete a", "cannot delete an (outer) local", 1, 18 },
		{ "local a; local f = @() delete a", "cannot delete an (outer) local", 1, 32 },
		// the bare keyword base has no object and key to work on
		{ "class base {}", "'base' cannot be modified", 1, 13 },
		{ "delete base", "'base' cannot be modified", 1, 12 },
		{ "base++", "'base' cannot be modified", 1, 7 },
		{ "++base", "'base' cannot be modified", 1, 7 },
		// function, table and class literals
		{ "function f(a, b = 1, c) {}", "expected '='", 1, 24 },
		{ "function f(a, b = 1, ...) {}", "function with default parameters cannot have variable number of parameters", 1, 25 },
		{ "function f(..., a) {}", "expected ')'", 1, 16 },
		{ "function f(a b) {}", "expected ')' or ','", 1, 15 },
		{ "x = { \"s\": 1 }; class C { \"s\" = 1 }", "expected 'IDENTIFIER'", 1, 30 },
		{ "x = { a : 1 }", "expected '='", 1, 10 },
	};
	for(const error_case_t &c : cases) {
		EXPECT_FALSE(compile(c.src)) << c.src;
		EXPECT_EQ(error.message, c.message) << c.src;
		EXPECT_EQ(error.line, c.line) << c.src;
		EXPECT_EQ(error.column, c.column) << c.src;
		EXPECT_EQ(error.source, "test.nut") << c.src;
		// Compilation stops at the first error, so the handler runs once and no follow-up errors
		// are reported.
		EXPECT_EQ(error.calls, 1) << c.src;
		EXPECT_EQ(last_error(), c.message) << c.src;
		// A failed compilation must not leave a half-built prototype in the output.
		EXPECT_EQ(sq_type(proto), OT_NULL) << c.src;
	}
}

TEST_F(SqCompilerTest, StatementEnds)
{
	// A statement ends at a newline, a semicolon or a closing brace. That is why `if (a) { b() }
	// c()` is accepted on one line.
	EXPECT_TRUE(compile("a = 1\nb = 2"));
	EXPECT_TRUE(compile("a = 1; b = 2"));
	EXPECT_TRUE(compile("a = 1 // c\nb = 2"));
	EXPECT_TRUE(compile("if (a) { b() } c()"));
	EXPECT_TRUE(compile("{ a = 1 }"));
	EXPECT_TRUE(compile("while (a) { b() }"));
	// The brace of the function lies inside the argument list and ends no statement; after the
	// closing bracket of the call g() still needs a separator.
	EXPECT_TRUE(compile("f(function() {}) g()") == false);
	EXPECT_TRUE(compile("x = 1;;; y = 2;"));
	EXPECT_TRUE(compile(""));
	// Refers to the empty source just compiled: even that has a RETURN.
	EXPECT_EQ(sq_disasm(main()), (listing_t{ "RETURN 255 0" }));
}

TEST_F(SqCompilerTest, ValuesWithoutALiteral)
{
	std::string src = "local a = __FILE__, b = N, c = E.M";
	// Null constants are placed in the table directly, because const and enum accept only numbers,
	// strings and booleans.
	_table(ss->_consttable)->NewSlot(str("N"), SQObjectPtr());
	SQObjectPtr e = table();
	_table(e)->NewSlot(str("M"), SQObjectPtr());
	_table(ss->_consttable)->NewSlot(str("E"), e);
	ASSERT_TRUE(CompileBuffer(vm, src.data(), SQInteger(src.size()), nullptr, proto, true, false));
	// Without a source name __FILE__ is null as well, so all three locals are null and share one
	// LOAD_NULLS.
	EXPECT_EQ(sq_disasm(main()), (listing_t{ "LOAD_NULLS 2 3", "RETURN 255 0" }));
	EXPECT_EQ(sq_type(main()->_sourcename), OT_NULL);
}

// A reader returns one character per call. The counter behind `up` lets it give 'a' twice and then
// 256, one more than a byte can hold.
SQInteger read_wide(SQUserPointer up)
{
	int *n = static_cast<int *>(up);
	return (*n)++ < 2 ? 'a' : 256;
}

TEST_F(SqCompilerTest, ReportingAFailure)
{
	// A reader value above a byte.
	int n = 0;
	// Goes through Compile, the entry that takes a reader function, and passes no source name, so
	// the handler is told "unknown".
	EXPECT_FALSE(Compile(vm, read_wide, &n, nullptr, proto, true, false));
	EXPECT_EQ(error.message, "Invalid character");
	EXPECT_EQ(error.source, "unknown");
	EXPECT_EQ(last_error(), "Invalid character");
	// Without raising, the handler stays quiet; the last error is still set.
	error = compile_error_t();
	std::string src = "x = )";
	EXPECT_FALSE(CompileBuffer(vm, src.data(), SQInteger(src.size()), "q.nut", proto, false, false));
	// The handler is called only when raising is asked for; the caller of a quiet compilation has
	// to look at the last error.
	EXPECT_EQ(error.calls, 0);
	EXPECT_EQ(last_error(), "expression expected");
	// Long messages are cut to 255 characters.
	std::string name(400, 'n');
	// The name alone has 400 characters, so the full message is longer than the limit.
	EXPECT_FALSE(compile("enum E { A }\nx = E." + name));
	EXPECT_EQ(error.message.size(), 255u);
	// The start of the message is kept and the cut falls on its end.
	EXPECT_EQ(error.message.substr(0, 20), "invalid constant [E.");
}

// Operands name a slot with one byte, so a function can use 256 slots, and `this`, parameters,
// locals, hidden locals and temporaries all draw on them. Each pair of checks stays at the limit
// once and then goes past it.
TEST_F(SqCompilerTest, SlotLimitCountsEverySlot)
{
	const char *const too_many = "internal compiler error: too many locals";
	auto params = [](int n) {
		std::string s = "function f(";
		for(int i = 0; i < n; i++) {
			s += (i ? ",p" : "p") + std::to_string(i);
		}
		return s + ") {}";
	};
	// Each line declares one null local and needs no temporary, so n lines take exactly n slots.
	auto locals = [](int n) {
		std::string s;
		for(int i = 0; i < n; i++) {
			s += "local v" + std::to_string(i) + "\n";
		}
		return s;
	};
	// this and 255 parameters fill the 256 slots.
	EXPECT_TRUE(compile(params(255)));
	// 256 parameters and `this` make 257.
	EXPECT_FALSE(compile(params(256)));
	EXPECT_EQ(error.message, too_many);
	// The main function has this and vargv.
	EXPECT_TRUE(compile(locals(254)));
	// 254 locals plus `this` and vargv fill the frame completely.
	EXPECT_EQ(main()->_stacksize, 256);
	// No new local, but the assignment needs temporary slots for its key and value, and none is
	// left.
	EXPECT_FALSE(compile(locals(254) + "x = 1"));
	EXPECT_EQ(error.message, too_many);
	EXPECT_FALSE(compile(locals(255)));
	// The hidden locals of foreach and the name of a catch are slots too.
	EXPECT_TRUE(compile(locals(250) + "local t\nforeach (k, v in t) {}"));
	// With 250 locals it just fits: `this`, vargv and t make 253, and the foreach adds key, value
	// and its iteration state for 256. Two more locals bring it to 258.
	EXPECT_FALSE(compile(locals(252) + "local t\nforeach (k, v in t) {}"));
	EXPECT_EQ(error.message, too_many);
	EXPECT_TRUE(compile(locals(253) + "try {} catch (e) {}"));
	// 254 locals and the two fixed slots already make 256, so the variable of the catch is the
	// 257th.
	EXPECT_FALSE(compile(locals(254) + "try {} catch (e) {}"));
	EXPECT_EQ(error.message, too_many);
	// Arguments of a call stand in consecutive slots.
	std::string call = "f(";
	for(int i = 0; i < 260; i++) {
		call += "1,";
	}
	// 261 arguments, which together with the callee and `this` cannot stand in one frame.
	EXPECT_FALSE(compile(call + "1)"));
	EXPECT_EQ(error.message, too_many);
}

TEST_F(SqCompilerTest, DeepNestingIsACompileError)
{
	const char *const too_deep = "script nesting too deep";
	// Builds the sources by repetition; with counts up to a million the texts get several
	// megabytes long.
	auto rep = [](const char *s, int n) {
		std::string r;
		for(int i = 0; i < n; i++) {
			r += s;
		}
		return r;
	};
	const char *const too_many = "internal compiler error: too many locals";
	// Constructs that take a slot per level run out of slots first.
	const struct {
		std::string src;
		const char *message;
	} bombs[] = {
		{ rep("(", 1000000), too_deep },
		{ "x = " + rep("(", 1000000), too_deep },
		{ rep("{", 1000000), too_deep },
		{ "x = " + rep("!", 1000000) + "a", too_deep },
		{ "x = " + rep("-", 1000000) + "a", too_deep },
		{ "x = " + rep("typeof ", 100000) + "1", too_deep },
		{ "x = " + rep("delete ", 100000) + "a", too_deep },
		{ "x = " + rep("++", 100000) + "a", too_deep },
		{ rep("if (a) ", 100000) + "b()", too_deep },
		{ rep("while (a) ", 100000) + "b()", too_deep },
		{ rep("function f() ", 100000), too_deep },
		{ "x = " + rep("@() ", 100000) + "1", too_deep },
		{ "x = " + rep("function() { return ", 100000), too_deep },
		{ rep("[", 1000000), too_many },
		{ "x = " + rep("a = ", 100000) + "1", too_many },
		{ "x = " + rep("a || ", 100000) + "a", too_many },
		{ "x = " + rep("a && ", 100000) + "a", too_many },
		{ "x = " + rep("a ? b : ", 100000) + "c", too_many },
		{ "x = " + rep("{a = ", 100000), too_many },
		{ "x = " + rep("class { x = ", 100000), too_many },
		{ "x = " + rep("f(", 100000), too_many },
		{ "x = " + rep("a[", 100000), too_many },
	};
	for(const auto &b : bombs) {
		// Only the first 20 characters go into the failure text, because the sources are huge.
		EXPECT_FALSE(compile(b.src)) << b.src.substr(0, 20);
		EXPECT_EQ(error.message, b.message) << b.src.substr(0, 20);
	}
	// Nesting without slots reaches the depth limit as well.
	EXPECT_FALSE(compile("local a\na = " + rep("a = ", 100000) + "1"));
	// With a local as the target each inner assignment writes to the slot of `a` itself, so no
	// temporaries pile up and depth is what runs out. The same chain into a global `x` above ends
	// with the slot error.
	EXPECT_EQ(error.message, too_deep);
	EXPECT_FALSE(compile("local a\na = " + rep("a || ", 100000) + "a"));
	// An || keeps its result slot open while the right side is compiled, so this chain uses up
	// slots even though `a` is a local.
	EXPECT_EQ(error.message, too_many);
	// Long flat sequences are not nesting.
	EXPECT_TRUE(compile("x = " + rep("a + ", 100000) + "a"));
	// Each step reads from the slot of the previous result and writes back to it, so 100000 member
	// accesses use neither depth nor more slots.
	EXPECT_TRUE(compile("x = a" + rep(".b", 100000)));
	// Elements are appended one at a time, so the slot of one element is free again for the next.
	EXPECT_TRUE(compile("x = [" + rep("1, ", 100000) + "]"));
	EXPECT_TRUE(compile(rep("a, ", 100000) + "a"));
	// Each further `if` is the else branch of the one before it, and 400 such links have to
	// compile.
	EXPECT_TRUE(compile(rep("if (a) b(); else ", 400) + "c()"));
	// Nesting that real scripts use compiles.
	EXPECT_TRUE(compile("x = " + rep("(", 200) + "1" + rep(")", 200)));
	// Empty blocks take no slots, so 500 levels test the depth count alone.
	EXPECT_TRUE(compile(rep("{", 500) + rep("}", 500)));
	EXPECT_TRUE(compile("x = " + rep("function() { return ", 100) + "1" + rep(" }", 100)));
}

} // namespace

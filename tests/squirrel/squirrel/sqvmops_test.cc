/*
 * Tests the Squirrel VM's operators, string conversion, string appending, increments and error
 * texts by running small functions and comparing values, types and messages exactly. Most operator
 * cases are rows of a table: a shared checker assembles each one into bytecode, calls it and
 * compares the outcome, and arithmetic rows are repeated through the VM's direct entry point.
 * Other tests call VM methods directly or compile short scripts, since growing a string in place
 * depends on how the script's slots hold it. The fixture's objects are built before each test and
 * must be released before the base fixture is torn down.
 */
#include "squirrel/sqasm.h"

#include "squirrel/squirrel/sqcompiler.h"

#include <cmath>
#include <cstring>
#include <functional>

namespace {

// The parameter type decides the object type, so I(1) makes an integer object out of a plain int
// literal and B(true) a bool object, without overload ambiguity at the call sites.
SQObjectPtr I(SQInteger i) { return SQObjectPtr(i); }
SQObjectPtr F(SQFloat f) { return SQObjectPtr(f); }
SQObjectPtr B(bool b) { return SQObjectPtr(b); }

// Ignores its arguments, so it can stand in for several metamethods: as "_add" it supplies a
// recognisable result, as "_tostring" an answer of the wrong type. The return value 1 tells the VM
// that the top of the stack is the result.
SQInteger native_99(HSQUIRRELVM v)
{
	v->Push(SQObjectPtr(SQInteger(99)));
	return 1;
}

// The counterpart that answers with a string: a valid "_tostring", but a wrong "_cmp", which has
// to give an integer. The length -1 has the text measured up to its terminator.
SQInteger native_returns_string(HSQUIRRELVM v)
{
	v->Push(SQObjectPtr(SQString::Create(v->_sharedstate, "custom", -1)));
	return 1;
}

// Adds to the base fixture the operand objects and the run, same and check helpers that the
// table-driven tests share.
class SqOpsTest : public SqExecTest {
protected:
	void SetUp() override
	{
		SqExecTest::SetUp();
		vm->ops_remaining = 1000000;
		add99 = table();
		SQObjectPtr d = table();
		_table(d)->NewSlot(str("_add"), native(native_99));
		// "_cmp" answers with a string on purpose; the comparison test relies on the error this
		// raises.
		_table(d)->NewSlot(str("_cmp"), native(native_returns_string));
		_table(add99)->SetDelegate(_table(d));
		plain_class = SQClass::Create(ss, nullptr);
		instance = _class(plain_class)->CreateInstance();
	}
	void TearDown() override
	{
		// The fixture's members are destroyed after TearDown returns, so without these calls they
		// would still hold references when the base class has finished its own teardown.
		add99.Null();
		plain_class.Null();
		instance.Null();
		SqExecTest::TearDown();
	}

	// Runs `slot 3 = slot 2 <op> slot 1` with left in slot 2 and right in
	// slot 1 (the operand order of the instructions); for one-operand
	// operations the operand is in slot 1.
	bool run(SQOpcode op, SQInteger sub, const SQObjectPtr &l, const SQObjectPtr &r, SQObjectPtr &res)
	{
		sq_asm_t a = assembler();
		// Both operands are loaded from literals at run time, so the instruction under test works
		// on ordinary slots. One-operand calls pass null on the left; it is loaded into slot 2 but
		// not read by them.
		int li = a.lit(l), ri = a.lit(r);
		a.op(OP_LOAD, 2, li).op(OP_LOAD, 1, ri);
		if(op == OP_NEG || op == OP_NOT || op == OP_BIT_NOT) {
			a.op(op, 3, 1);
		}
		else {
			// OP_TYPEOF also comes through here: its operand is the right one in slot 1, and slot
			// 2 holds the null passed on the left.
			a.op(op, 3, 1, 2, sub);
		}
		a.op(OP_RETURN, 1, 3);
		return call(closure_of(a), res);
	}

	// Same type and the same 64 payload bits (so -0.0 differs from 0.0),
	// or for strings the same text.
	::testing::AssertionResult same(const SQObjectPtr &got, const SQObjectPtr &want)
	{
		// Strings are compared by text so that a mismatch prints both texts instead of two pointer
		// values.
		if(sq_type(want) == OT_STRING && sq_type(got) == OT_STRING) {
			if(text(got) == text(want)) {
				return ::testing::AssertionSuccess();
			}
			return ::testing::AssertionFailure() << "\"" << text(got) << "\" instead of \"" << text(want) << "\"";
		}
		// Comparing bits instead of using == lets a NaN match itself and keeps I(1) apart from
		// F(1.0f), which a numeric comparison would call equal.
		if(sq_type(got) == sq_type(want) && _rawval(got) == _rawval(want)) {
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << "type " << std::hex << sq_type(got) << " value " << _rawval(got)
		                                     << " instead of type " << sq_type(want) << " value " << _rawval(want);
	}

	struct op_case_t {
		const char *what;
		SQOpcode op;
		// The operation within OP_BITWISE (BIT_*) or OP_CMP (CMP_*); 0 for the other instructions.
		SQInteger sub;
		// One-operand rows put their operand in right and leave left null.
		SQObjectPtr left, right;
		SQObjectPtr result;  // null and an error text: the operation fails
		// nullptr means the operation must succeed and result is compared; otherwise this is the
		// complete expected message, not a part of it.
		const char *error;
	};

	// Runs the rows in order. An unexpected failure of an operation ends the whole table through
	// ASSERT_TRUE, while a wrong value or message is recorded and the next row still runs.
	void check(const std::vector<op_case_t> &cases)
	{
		for(const op_case_t &c : cases) {
			SCOPED_TRACE(c.what);
			SQObjectPtr res;
			bool ok = run(c.op, c.sub, c.left, c.right, res);
			if(c.error) {
				EXPECT_FALSE(ok);
				// Read before the direct call below, which can fail as well and set the error
				// anew.
				EXPECT_EQ(last_error(), c.error);
			}
			else {
				ASSERT_TRUE(ok) << last_error();
				EXPECT_TRUE(same(res, c.result));
			}
			// The in-place arithmetic of the loop and the general
			// operation must agree.
			static const char arith[] = { '+', '-', '*', '/', '%' };
			// The index c.op - OP_ADD needs the five opcodes to be consecutive and in the order of
			// the characters: OP_ADD gives 0 and '+', OP_MOD gives 4 and '%'. Reordering the
			// opcodes would pair an instruction with the wrong operator.
			if(c.op >= OP_ADD && c.op <= OP_MOD) {
				SQObjectPtr direct;
				bool dok = vm->ARITH_OP(SQUnsignedInteger(arith[c.op - OP_ADD]), direct, c.left, c.right);
				EXPECT_EQ(dok, ok);
				// Failed operations have no result to compare; for them it is enough that both
				// ways fail.
				if(ok && dok) {
					EXPECT_TRUE(same(direct, res));
				}
			}
		}
	}

	// add99 is a table whose delegate has "_add" and "_cmp"; plain_class and its instance have no
	// metamethods, so arithmetic on the instance must fail.
	SQObjectPtr add99, plain_class, instance;
};

// Integers wrap at 64 bits: the largest times 2 is 2^64 - 2, which reads as -2. The smallest
// divided by -1 would be 2^63, which does not fit, and is an error instead of a wrap, while its
// remainder is 0. Dividing -2147483648 by -1 fits easily and shows that the overflow check is not
// a 32-bit one. Mixed operands go through 32-bit floats, so 16777217 (2^24 + 1) becomes 16777216.
// A string on either side of + joins the texts.
TEST_F(SqOpsTest, Arithmetic)
{
	const SQInteger MIN = INT64_MIN, MAX = INT64_MAX;
	const SQFloat inf = std::numeric_limits<SQFloat>::infinity();
	check({
		{ "7 / -2 truncates", OP_DIV, 0, I(7), I(-2), I(-3), nullptr },
		{ "-7 % 2 takes the left sign", OP_MOD, 0, I(-7), I(2), I(-1), nullptr },
		{ "7.0 % -2", OP_MOD, 0, F(7.0f), I(-2), F(1.0f), nullptr },
		{ "smallest / -1", OP_DIV, 0, I(MIN), I(-1), SQObjectPtr(), "integer overflow" },
		{ "-2147483648 / -1", OP_DIV, 0, I(-2147483648LL), I(-1), I(2147483648LL), nullptr },
		{ "smallest % -1", OP_MOD, 0, I(MIN), I(-1), I(0), nullptr },
		{ "smallest + -1 wraps", OP_ADD, 0, I(MIN), I(-1), I(MAX), nullptr },
		{ "smallest - 1 wraps", OP_SUB, 0, I(MIN), I(1), I(MAX), nullptr },
		{ "largest * 2 wraps", OP_MUL, 0, I(MAX), I(2), I(-2), nullptr },
		{ "smallest * -1 wraps", OP_MUL, 0, I(MIN), I(-1), I(MIN), nullptr },
		{ "division by zero", OP_DIV, 0, I(1), I(0), SQObjectPtr(), "division by zero" },
		{ "modulo by zero", OP_MOD, 0, I(1), I(0), SQObjectPtr(), "modulo by zero" },
		{ "float division by zero", OP_DIV, 0, F(1.0f), I(0), F(inf), nullptr },
		{ "integer and float", OP_ADD, 0, I(1), F(2.5f), F(3.5f), nullptr },
		{ "integers become 32-bit floats", OP_ADD, 0, I(16777217), F(0.0f), F(16777216.0f), nullptr },
		{ "string and integer", OP_ADD, 0, str("a"), I(1), str("a1"), nullptr },
		{ "integer and string", OP_ADD, 0, I(1), str("a"), str("1a"), nullptr },
		{ "integer texts: one digit", OP_ADD, 0, str(""), I(9), str("9"), nullptr },
		{ "integer texts: two digits", OP_ADD, 0, str(""), I(10), str("10"), nullptr },
		{ "integer texts: odd count", OP_ADD, 0, I(-100), str(""), str("-100"), nullptr },
		{ "integer texts: even count", OP_ADD, 0, str(""), I(1099), str("1099"), nullptr },
		{ "integer texts: zero", OP_ADD, 0, str("x"), I(0), str("x0"), nullptr },
		{ "integer texts: largest", OP_ADD, 0, str(""), I(MAX), str("9223372036854775807"), nullptr },
		{ "integer texts: smallest", OP_ADD, 0, I(MIN), str(""), str("-9223372036854775808"), nullptr },
		{ "string and float", OP_ADD, 0, str("a"), F(1.5f), str("a1.5"), nullptr },
		{ "string and bool", OP_ADD, 0, str("is "), B(true), str("is true"), nullptr },
		{ "string and null", OP_ADD, 0, str("a"), SQObjectPtr(), str("a(null : 0x0)"), nullptr },
		{ "strings only add", OP_SUB, 0, str("a"), I(1), SQObjectPtr(), "arith op - on between 'string' and 'integer'" },
		{ "null", OP_MUL, 0, SQObjectPtr(), I(1), SQObjectPtr(), "arith op * on between 'null' and 'integer'" },
		{ "instance without _add", OP_ADD, 0, instance, I(1), SQObjectPtr(),
		  "arith op + on between 'instance' and 'integer'" },
		{ "metamethod of the left operand", OP_ADD, 0, add99, I(1), I(99), nullptr },
		{ "only the left operand counts", OP_ADD, 0, I(1), add99, SQObjectPtr(),
		  "arith op + on between 'integer' and 'table'" },
	});
}

// Shift counts use their low six bits: 64 acts as 0 and -1 as 63. The bits of -8 are all ones but
// the last three, so an unsigned shift by 60 leaves the top four ones, 15, whereas the signed
// shift by 1 gives -4. Negating the smallest integer wraps back to itself. The row with code 1
// checks that an operation code outside the BIT_ values fails with an error instead of yielding
// some result.
TEST_F(SqOpsTest, BitwiseAndUnary)
{
	const SQInteger MIN = INT64_MIN;
	SQObjectPtr zero_neg;
	check({
		{ "1 << 64: the count is taken modulo 64", OP_BITWISE, BIT_SHL, I(1), I(64), I(1), nullptr },
		{ "1 << 63", OP_BITWISE, BIT_SHL, I(1), I(63), I(MIN), nullptr },
		{ "1 << -1 shifts by 63", OP_BITWISE, BIT_SHL, I(1), I(-1), I(MIN), nullptr },
		{ "-8 >> 1 keeps the sign", OP_BITWISE, BIT_SHR, I(-8), I(1), I(-4), nullptr },
		{ "-8 >>> 60 fills with zeros", OP_BITWISE, BIT_USHR, I(-8), I(60), I(15), nullptr },
		{ "and", OP_BITWISE, BIT_AND, I(6), I(3), I(2), nullptr },
		{ "or", OP_BITWISE, BIT_OR, I(6), I(3), I(7), nullptr },
		{ "xor", OP_BITWISE, BIT_XOR, I(6), I(3), I(5), nullptr },
		{ "float operand", OP_BITWISE, BIT_AND, F(1.0f), I(1), SQObjectPtr(), "bitwise op between 'float' and 'integer'" },
		{ "no such code", OP_BITWISE, 1, I(1), I(1), SQObjectPtr(), "internal vm error bitwise op failed" },
		{ "negating the smallest integer", OP_NEG, 0, SQObjectPtr(), I(MIN), I(MIN), nullptr },
		{ "negating 0.0 gives -0.0", OP_NEG, 0, SQObjectPtr(), F(0.0f), F(-0.0f), nullptr },
		{ "negating a string", OP_NEG, 0, SQObjectPtr(), str("a"), SQObjectPtr(), "attempt to negate a string" },
		{ "complement", OP_BIT_NOT, 0, SQObjectPtr(), I(0), I(-1), nullptr },
		{ "complement of a float", OP_BIT_NOT, 0, SQObjectPtr(), F(1.0f), SQObjectPtr(),
		  "attempt to perform a bitwise op on a float" },
	});
}

// Three-way results carry a sign, not a fixed -1 or 1: "a" against "c" gives 97 - 99 = -2. Bytes
// count as unsigned, so 0xe9 (233) sorts after "a"; as a signed char it would be -23 and sort
// before. Floats of the same type are equal when their bits are, which is why 0.0 and -0.0 differ
// and a NaN equals itself. An integer against a float is compared as a 32-bit float, so 16777217
// equals 16777216.0.
TEST_F(SqOpsTest, ComparisonAndEquality)
{
	const SQFloat nan = std::numeric_limits<SQFloat>::quiet_NaN();
	const SQInteger MIN = INT64_MIN, MAX = INT64_MAX;
	check({
		{ "abc <=> abd", OP_CMP, CMP_THREE_WAY, str("abc"), str("abd"), I(-1), nullptr },
		{ "a <=> c gives the byte difference", OP_CMP, CMP_THREE_WAY, str("a"), str("c"), I(-2), nullptr },
		{ "b <=> a", OP_CMP, CMP_THREE_WAY, str("b"), str("a"), I(1), nullptr },
		{ "bytes compare unsigned", OP_CMP, CMP_LESS, str("a"), str("\xe9"), B(true), nullptr },
		{ "null < 1", OP_CMP, CMP_LESS, SQObjectPtr(), I(1), B(true), nullptr },
		{ "1 > null", OP_CMP, CMP_GREATER, I(1), SQObjectPtr(), B(true), nullptr },
		{ "string < integer", OP_CMP, CMP_LESS, str("a"), I(1), SQObjectPtr(), "comparison between 'a' and '1'" },
		{ "table and string", OP_CMP, CMP_LESS, table(), str("abc"), SQObjectPtr(), "comparison between 'table' and 'abc'" },
		{ "0.0 <=> -0.0", OP_CMP, CMP_THREE_WAY, F(0.0f), F(-0.0f), I(1), nullptr },
		{ "1 <=> 1.0", OP_CMP, CMP_THREE_WAY, I(1), F(1.0f), I(0), nullptr },
		{ "NaN orders above", OP_CMP, CMP_GREATER, F(nan), F(1.0f), B(true), nullptr },
		{ "nothing is below NaN", OP_CMP, CMP_LESS, F(nan), F(1.0f), B(false), nullptr },
		{ "integers in place", OP_CMP, CMP_LESS, I(MIN), I(MAX), B(true), nullptr },
		{ "equal integers", OP_CMP, CMP_LESS_EQUAL, I(5), I(5), B(true), nullptr },
		{ "not greater", OP_CMP, CMP_GREATER, I(5), I(5), B(false), nullptr },
		{ "greater or equal", OP_CMP, CMP_GREATER_EQUAL, I(4), I(5), B(false), nullptr },
		{ "_cmp must give an integer", OP_CMP, CMP_LESS, add99, table(), SQObjectPtr(), "_cmp must return an integer" },
		{ "0.0 == -0.0", OP_EQ, 0, F(0.0f), F(-0.0f), B(false), nullptr },
		{ "1 == 1.0", OP_EQ, 0, I(1), F(1.0f), B(true), nullptr },
		{ "16777217 == 16777216.0", OP_EQ, 0, I(16777217), F(16777216.0f), B(true), nullptr },
		{ "a NaN equals itself", OP_EQ, 0, F(nan), F(nan), B(true), nullptr },
		{ "equal texts are equal", OP_EQ, 0, str("abc"), str("abc"), B(true), nullptr },
		{ "null is no false", OP_EQ, 0, SQObjectPtr(), B(false), B(false), nullptr },
		{ "not equal", OP_NE, 0, I(1), F(1.5f), B(true), nullptr },
	});
}

// The rows expect the result of "not", so B(false) means the operand counts as true. Zero is
// tested by value here: -0.0 is false like 0.0, although == tells the two apart. Emptiness does
// not matter for strings.
TEST_F(SqOpsTest, Truth)
{
	const SQFloat nan = std::numeric_limits<SQFloat>::quiet_NaN();
	check({
		{ "NaN is true", OP_NOT, 0, SQObjectPtr(), F(nan), B(false), nullptr },
		{ "-0.0 is false", OP_NOT, 0, SQObjectPtr(), F(-0.0f), B(true), nullptr },
		{ "0 is false", OP_NOT, 0, SQObjectPtr(), I(0), B(true), nullptr },
		{ "null is false", OP_NOT, 0, SQObjectPtr(), SQObjectPtr(), B(true), nullptr },
		{ "the empty string is true", OP_NOT, 0, SQObjectPtr(), str(""), B(false), nullptr },
		{ "a table is true", OP_NOT, 0, SQObjectPtr(), table(), B(false), nullptr },
	});
}

TEST_F(SqOpsTest, ConversionToString)
{
	SQObjectPtr res;
	ASSERT_TRUE(vm->ToString(F(0.1f), res));
	EXPECT_EQ(text(res), "0.1");
	ASSERT_TRUE(vm->ToString(I(-5), res));
	EXPECT_EQ(text(res), "-5");
	ASSERT_TRUE(vm->ToString(B(false), res));
	EXPECT_EQ(text(res), "false");
	// The default form contains an address that changes between runs, so only its beginning is
	// compared; rfind with position 0 matches at the start of the text or not at all.
	ASSERT_TRUE(vm->ToString(plain_class, res));
	EXPECT_EQ(text(res).rfind("(class : 0x", 0), 0u) << text(res);

	// A "_tostring" that gives a string is the text; anything else prints
	// the default form; a failing one fails.
	SQObjectPtr cls(SQClass::Create(ss, nullptr));
	ASSERT_TRUE(_class(cls)->NewSlot(ss, str("_tostring"), native(native_returns_string), false));
	SQObjectPtr inst(_class(cls)->CreateInstance());
	ASSERT_TRUE(vm->ToString(inst, res));
	EXPECT_EQ(text(res), "custom");
	// Joining uses the same conversion, so the metamethod's text must show up here too.
	ASSERT_TRUE(vm->StringCat(str("is "), inst, res));
	EXPECT_EQ(text(res), "is custom");

	SQObjectPtr cls2(SQClass::Create(ss, nullptr));
	// The metamethod succeeds but gives the integer 99, so the text must fall back to the default
	// form and not become "99".
	ASSERT_TRUE(_class(cls2)->NewSlot(ss, str("_tostring"), native(native_99), false));
	SQObjectPtr inst2(_class(cls2)->CreateInstance());
	ASSERT_TRUE(vm->ToString(inst2, res));
	EXPECT_EQ(text(res).rfind("(instance : 0x", 0), 0u) << text(res);

	// A function that throws its literal and needs no return. The error has to pass through the
	// conversion and the joining unchanged, so the caller sees "boom" and not a message about
	// strings.
	sq_asm_t thrower = assembler();
	int boom = thrower.lit("boom");
	thrower.op(OP_LOAD, 1, boom).op(OP_THROW, 1);
	SQObjectPtr cls3(SQClass::Create(ss, nullptr));
	ASSERT_TRUE(_class(cls3)->NewSlot(ss, str("_tostring"), closure_of(thrower), false));
	SQObjectPtr inst3(_class(cls3)->CreateInstance());
	EXPECT_FALSE(vm->StringCat(str("x"), inst3, res));
	EXPECT_EQ(last_error(), "boom");
}

// Asks once through the instruction and then through the VM method. Native functions answer
// "function", like scripted ones would be named to a script, and a delegate's "_typeof" replaces
// the answer without having to be a string.
TEST_F(SqOpsTest, TypeOf)
{
	SQObjectPtr res;
	ASSERT_TRUE(run(OP_TYPEOF, 0, SQObjectPtr(), I(1), res));
	EXPECT_EQ(text(res), "integer");
	ASSERT_TRUE(vm->TypeOf(native(native_99), res));
	EXPECT_EQ(text(res), "function");
	// "_typeof" may answer anything.
	SQObjectPtr d = table(), t = table();
	_table(d)->NewSlot(str("_typeof"), native(native_99));
	_table(t)->SetDelegate(_table(d));
	ASSERT_TRUE(vm->TypeOf(t, res));
	EXPECT_TRUE(same(res, I(99)));
}

TEST_F(SqOpsTest, StringGrowthStopsAtTheAllocationLimit)
{
	// Blocks remember their account until they are freed, so it outlives
	// the shared state.
	static SQAllocAccount account;
	SQAllocScope scope(&account);
	SQObjectPtr s = str(std::string(1000, 'x')), res;
	// Set after the first string exists, so 100000 bytes remain for the doublings alone.
	account.limit = account.used + 100000;
	// s = s + s until it no longer fits.
	int doublings = 0;
	// Each round needs the old and the new string at once: the fourth makes 16000 characters
	// beside 8000, well inside the limit, while the seventh would need 128000 for the result
	// alone.
	while(vm->StringCat(s, s, res)) {
		s = res;
		doublings++;
		// Ends the loop if the limit is not enforced; twenty doublings would already be about a
		// billion characters.
		ASSERT_LT(doublings, 20);
	}
	EXPECT_GE(doublings, 4);
	// The peak shows that the refused string was not allocated even for a moment.
	EXPECT_LE(account.peak, account.limit);
	EXPECT_EQ(last_error().rfind("not enough memory for a string of ", 0), 0u) << last_error();
	res.Null();
	s.Null();
}

// A long string added to in its own slot (s += x) whose string dies by it
// grows in that string's block; every other case makes the result beside
// it. Either way the result is the one interned string of its text, and
// what else held the old string (a copy, a weak reference, the right
// operand) sees nothing change. "P" in the cases stands for a text long
// enough to grow in place.
std::string with_long_text(const std::string &s)
{
	const std::string pad(SQ_APPEND_IN_PLACE_MIN + 10, 'x');
	std::string out;
	for(char c : s) {
		out += c == 'P' ? pad : std::string(1, c);
	}
	return out;
}

TEST_F(SqOpsTest, AddingToAStringInItsOwnSlot)
{
	// Most scripts build the string with + first, because a literal is also held by the function's
	// code and so does not die by the addition. The first row goes from "Pab1" over "Pab1cd" to
	// "Pab1cd23". The literal row calls f twice: had the first call changed the literal, the
	// second result or the "Pab" after the bar would show it.
	const struct {
		const char *what;
		const char *src;
		const char *result;
	} cases[] = {
		{ "a built string grows", "local s = \"Pab\" + 1; s += \"cd\"; s += 23; return s", "Pab1cd23" },
		{ "a literal stays what it is", "local f = function() { local s = \"Pab\"; s += \"c\"; return s }\n"
		                                "f(); return f() + \"|\" + \"Pab\"", "Pabc|Pab" },
		{ "a copy keeps the old text", "local s = \"Pa\" + 1; local t = s; s += \"b\"; return t + \"|\" + s",
		  "Pa1|Pa1b" },
		{ "a weak reference is not carried over",
		  "local s = \"Pa\" + 1; local w = s.weakref(); s += \"b\"; return typeof w.ref() + \"|\" + s",
		  "null|Pa1b" },
		{ "a string added to itself", "local s = \"Px\" + 1; s += s; s += s; return s", "Px1Px1Px1Px1" },
		{ "an empty right side", "local s = \"Pq\" + 1; s += \"\"; return s", "Pq1" },
		{ "a number that is no integer goes the plain way", "local s = \"Pf\" + 1; s += 0.5; return s", "Pf10.5" },
		{ "a short string", "local s = \"ab\" + 1; s += \"cd\"; return s", "ab1cd" },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		const std::string src = with_long_text(c.src), want = with_long_text(c.result);
		SQObjectPtr proto, res;
		ASSERT_TRUE(CompileBuffer(vm, src.data(), SQInteger(src.size()), "add.nut", proto, false, false))
			<< last_error();
		ASSERT_TRUE(call(closure_of(proto), res)) << last_error();
		EXPECT_EQ(text(res), want);
		// Interned: the text asked for anew is the very same object.
		EXPECT_EQ(_string(res), _string(str(want)));
	}
}

TEST_F(SqOpsTest, AStringGrownInPlaceMeetsItsEqualString)
{
	// The grown text already exists: the result is that string, counted as
	// when the result is made beside the old string, and the grown block
	// goes (the table holds no string more than before).
	SQObjectPtr held = str(with_long_text("Pkey:42"));
	// Both scripts make "Pkey:4" and then "Pkey:42", the text already held; the first adds in the
	// string's own slot, the second stores the result in another local.
	const std::string srcs[] = {
		with_long_text("local s = \"Pkey:\" + 4; s += 2; return s"),
		with_long_text("local s = \"Pkey:\" + 4; local t = s + 2; return t"),
	};
	SQUnsignedInteger refs[2], strings[2];
	for(int k = 0; k < 2; k++) {
		SQObjectPtr proto, res;
		ASSERT_TRUE(CompileBuffer(vm, srcs[k].data(), SQInteger(srcs[k].size()), "add.nut", proto, false, false))
			<< last_error();
		SQObjectPtr clo = closure_of(proto);
		// Counted after compiling and building the closure, so that the strings of the code itself
		// do not enter the difference.
		const SQUnsignedInteger with_code = ss->_stringtable->NumStrings();
		ASSERT_TRUE(call(clo, res)) << last_error();
		EXPECT_EQ(_string(res), _string(held));
		// Read while held and res both refer to the string, in each round alike; proto, clo and
		// res are released at the end of the round, so the first leaves nothing behind in the
		// second's count.
		refs[k] = _string(held)->_uiRef;
		strings[k] = ss->_stringtable->NumStrings() - with_code;
	}
	EXPECT_EQ(refs[0], refs[1]);
	EXPECT_EQ(strings[0], strings[1]);
}

TEST(SqOpsAccount, GrowingAStringInPlaceKeepsTheAccountAndItsLimit)
{
	// The same growth once in the string's own slot and once through a
	// second local (the result made beside the old string), each in a VM
	// of its own: the same number of steps fits, the same error ends it
	// and the account holds the same bytes afterwards.
	const char *srcs[] = {
		"local s = \"\" + 1, n = 0\n"
		"try { while(true) { s += \"0123456789abcdef\"; n++ } } catch(e) { return n + \" \" + e }",
		"local s = \"\" + 1, n = 0\n"
		"try { while(true) { local t = s + \"0123456789abcdef\"; s = t; n++ } } catch(e) { return n + \" \" + e }",
	};
	std::string results[2];
	SQUnsignedInteger used[2] = {};
	// Blocks remember their account until they are freed.
	static SQAllocAccount accounts[2];
	for(int k = 0; k < 2; k++) {
		SQAllocAccount &account = accounts[k];
		SQAllocScope scope(&account);
		// Opened inside the scope so that the VM's own memory is charged to this account too; the
		// final check for 0 bytes depends on that.
		HSQUIRRELVM v = sq_open(1024);
		ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, srcs[k], SQInteger(strlen(srcs[k])), "grow.nut", SQTrue)));
		// The limit is set after compiling, which leaves the same 50000 bytes to both scripts
		// whatever their code takes up.
		account.limit = account.used + 50000;
		const SQUnsignedInteger before = account.used;
		sq_pushroottable(v);
		if(SQ_FAILED(sq_call_restricted(v, 1, SQTrue, SQFalse, SQInteger(1) << 30))) {
			// Stays "?" if the error is not a string and sq_getstring gives no text.
			const SQChar *err = "?";
			sq_getlasterror(v);
			sq_getstring(v, -1, &err);
			ADD_FAILURE() << err;
			sq_close(v);
			continue;
		}
		const SQChar *res = nullptr;
		ASSERT_TRUE(SQ_SUCCEEDED(sq_getstring(v, -1, &res)));
		// Copied into a std::string, because the text behind res belongs to the VM and is gone
		// after sq_close.
		results[k] = res;
		used[k] = account.used - before;
		EXPECT_LE(account.peak, account.limit);
		sq_close(v);
		// Closing the VM must give back every byte, including blocks that changed their size while
		// growing; a wrong size booked at growth would leave a remainder here.
		EXPECT_EQ(account.used, 0u);
	}
	EXPECT_EQ(results[0], results[1]);
	// The first space in the result is the one after the step count, so equal positions mean that
	// the message follows the number directly. This rules out two runs that agree on some other
	// error.
	EXPECT_EQ(results[0].find(" not enough memory for a string of "), results[0].find(' ')) << results[0];
	EXPECT_EQ(used[0], used[1]);
}

// --- increments -------------------------------------------------------------------

TEST_F(SqOpsTest, IncrementsOfLocalsAndSlots)
{
	const SQInteger MAX = INT64_MAX;
	struct inc_case_t {
		const char *what;
		SQOpcode op;
		SQObjectPtr start;
		// A decrement is an increment by -1. The step is added like any right operand, which is
		// why ++ turns "a" into "a1".
		SQInteger step;
		SQObjectPtr result, local;  // the instruction's target and the local afterwards
	};
	const inc_case_t cases[] = {
		{ "++ wraps", OP_INC_LOCAL, I(MAX), 1, I(INT64_MIN), I(INT64_MIN) },
		{ "-- on a float", OP_INC_LOCAL, F(1.5f), -1, F(0.5f), F(0.5f) },
		{ "++ on a string", OP_INC_LOCAL, str("a"), 1, str("a1"), str("a1") },
		{ "postfix keeps the old value", OP_POST_INC_LOCAL, I(5), -1, I(5), I(4) },
		{ "postfix on a float", OP_POST_INC_LOCAL, F(2.0f), 1, F(2.0f), F(3.0f) },
	};
	for(const inc_case_t &c : cases) {
		SCOPED_TRACE(c.what);
		// slot 1 is the local; the target is slot 1 itself for the prefix
		// form, a new slot 2 for the postfix one. Returns [target, local].
		sq_asm_t a = assembler();
		int s = a.lit(c.start);
		SQInteger target = c.op == OP_INC_LOCAL ? 1 : 2;
		// The 2 is the room reserved in the array, not its length; the values appended next become
		// elements 0 and 1.
		a.op(OP_LOAD, 1, s).op(c.op, target, 1, 0, c.step).op(OP_NEW_OBJECT, 3, 2, 0, NEW_ARRAY);
		a.op(OP_APPEND_ARRAY, 3, target, APPEND_STACK).op(OP_APPEND_ARRAY, 3, 1, APPEND_STACK).op(OP_RETURN, 1, 3);
		SQObjectPtr res;
		ASSERT_TRUE(call(closure_of(a), res)) << last_error();
		EXPECT_TRUE(same(_array(res)->_values[0], c.result));
		EXPECT_TRUE(same(_array(res)->_values[1], c.local));
	}

	// t.x = 7; t.x += 5; ++t.x; t.x++ gives 12, 13 and 13 and leaves 14,
	// through OP_COMPOUND_ARITH, OP_INC and OP_POST_INC on a table member.
	SQObjectPtr t = table();
	_table(t)->NewSlot(str("x"), I(7));
	sq_asm_t a = assembler();
	// The code below uses slots up to 7.
	a.stack(10);
	int tl = a.lit(t), xl = a.lit("x");
	a.op(OP_LOAD, 1, tl).op(OP_LOAD, 2, xl).op(OP_LOAD_INT, 3, 5);
	// The second operand packs two slots: the table's slot 1 in the upper half and the slot of the
	// added value, 3, in the lower 16 bits. The key is in slot 2 and the result goes to slot 4.
	a.op(OP_COMPOUND_ARITH, 4, (1 << 16) | 3, 2, '+');
	a.op(OP_INC, 5, 1, 2, 1).op(OP_POST_INC, 6, 1, 2, 1);
	a.op(OP_NEW_OBJECT, 7, 3, 0, NEW_ARRAY);
	for(int slot = 4; slot <= 6; slot++) {
		a.op(OP_APPEND_ARRAY, 7, slot, APPEND_STACK);
	}
	a.op(OP_RETURN, 1, 7);
	SQObjectPtr res, x;
	ASSERT_TRUE(call(closure_of(a), res)) << last_error();
	EXPECT_TRUE(same(_array(res)->_values[0], I(12)));
	EXPECT_TRUE(same(_array(res)->_values[1], I(13)));
	EXPECT_TRUE(same(_array(res)->_values[2], I(13)));
	// The literal is a reference to t itself, so the bytecode's changes are visible in the table
	// here.
	ASSERT_TRUE(_table(t)->Get(str("x"), x));
	EXPECT_TRUE(same(x, I(14)));

	// A member that is missing is an index error and nothing is created.
	sq_asm_t m = assembler();
	int ml = m.lit(t), yl = m.lit("y");
	// Uses the same table, which has "x" by now but no "y"; the read that precedes the addition
	// must fail before anything is stored.
	m.op(OP_LOAD, 1, ml).op(OP_LOAD, 2, yl).op(OP_INC, 3, 1, 2, 1).op(OP_RETURN, 1, 3);
	EXPECT_FALSE(call(closure_of(m), res));
	EXPECT_EQ(last_error(), "the index 'y' does not exist");
	EXPECT_FALSE(_table(t)->Get(str("y"), x));
}

// --- values inside error messages ------------------------------------------------------

TEST_F(SqOpsTest, ErrorMessagesPrintValues)
{
	SQObjectPtr res;
	SQObjectPtr t = table();
	std::string key60(60, 'k');
	EXPECT_FALSE(vm->Get(t, str(key60), res, 0, NO_ROOT_FALLBACK));
	// Keys are cut to 50 characters in the message, without a mark for the 10 left out.
	EXPECT_EQ(last_error(), "the index '" + std::string(50, 'k') + "' does not exist");
	EXPECT_FALSE(vm->Get(t, F(0.1f), res, 0, NO_ROOT_FALLBACK));
	// Error texts print floats with up to 14 significant digits, which exposes the 32-bit rounding
	// of 0.1; ToString gives "0.1" for the same value.
	EXPECT_EQ(last_error(), "the index '0.10000000149012' does not exist");
	EXPECT_FALSE(vm->Get(t, I(-12), res, 0, NO_ROOT_FALLBACK));
	EXPECT_EQ(last_error(), "the index '-12' does not exist");
	EXPECT_FALSE(vm->Get(t, t, res, 0, NO_ROOT_FALLBACK));
	EXPECT_EQ(last_error(), "the index 'table' does not exist");

	// The names come out in a fixed order. User pointers are listed as "userdata" as well, hence
	// the repeated name, and the weak reference bit adds no name.
	vm->Raise_ParamTypeError(2, _RT_NULL | _RT_INTEGER | _RT_USERDATA | _RT_USERPOINTER | _RT_INSTANCE | _RT_WEAKREF,
	                         OT_TABLE);
	EXPECT_EQ(last_error(), "parameter 2 has an invalid type 'table' ; expected: 'null|integer|userdata|userdata|instance'");
}

} // namespace

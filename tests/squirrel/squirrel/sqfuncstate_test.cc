/*
 * Builds function states by hand, without a compiler, and checks what they hold after each step:
 * the merged instructions, the literal indexes, the captured outer variables, and the slot and
 * target stacks. The fixture makes a root state on the shared state that SqStateTest sets up, and
 * tests that need a parent push child states from it. Errors come back as C++ exceptions thrown by
 * the callback given to the constructor, and error_of() turns them into text.
 */
#include "squirrel/sqtest_env.h"

#include "squirrel/squirrel/sqfuncstate.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

struct fs_error_t {
	std::string message;
};

// Throwing unwinds out of the method that reported the error, so that method does not carry on.
// The context pointer is unused; the fixture passes null for it.
void throw_fs_error(void *, const SQChar *message)
{
	throw fs_error_t{ message };
}

std::string text(const SQInstruction &i)
{
	return std::string(g_opcode_info[i.op].name + 3) + " " + std::to_string(i._arg0) + " " + std::to_string(i._arg1)
	       + " " + std::to_string(i._arg2) + " " + std::to_string(i._arg3);
}

class SqFuncStateTest : public SqStateTest {
protected:
	void SetUp() override
	{
		SqStateTest::SetUp();
		root = std::make_unique<SQFuncState>(ss, nullptr, throw_fs_error, nullptr);
	}
	void TearDown() override
	{
		// The root was built on ss, so it has to go before the base class takes the shared state
		// down.
		root.reset();
		SqStateTest::TearDown();
	}
	SQObject name(const char *s) { return root->CreateString(s); }
	std::vector<std::string> code(const SQFuncState &fs)
	{
		std::vector<std::string> out;
		for(SQUnsignedInteger i = 0; i < fs.instructions.size(); i++) {
			out.push_back(text(fs.instructions[i]));
		}
		return out;
	}
	// Gives the message of the error raised by f, or an empty string when f returns normally.
	// Exceptions of other types pass through and fail the test.
	std::string error_of(const std::function<void()> &f)
	{
		try {
			f();
		}
		catch(const fs_error_t &e) {
			return e.message;
		}
		return "";
	}

	std::unique_ptr<SQFuncState> root;
};

struct merge_case_t {
	const char *what;
	bool nested;  // the function has a parent
	std::vector<SQInstruction> in;
	// The whole list after the last instruction, in the format of text(); two instructions folded
	// into one leave a single entry.
	std::vector<std::string> out;
};

// Slots 0 ("this") and 1 ("a") are named locals, 2 to 5 temporaries.
TEST_F(SqFuncStateTest, InstructionCombiner)
{
	// When the target of a SET is also its value slot, storing the result would only copy the slot
	// onto itself, so the target becomes 255: SET 2 0 1 2 turns into SET 255 0 1 2.
	typedef SQInstruction I;
	// Many merges have a near miss beside them that must stay apart. A load into slot 2 can vanish
	// because that slot is a temporary, while a load into slot 1 must stay, since later code may
	// still read the local. In LOAD_PAIR 2 7 3 9 the second literal index moves to the fourth
	// argument, and 256 is too large for that. JUMP_CMP 3 5 4 3 takes operands 3 and 4 from the
	// comparison, 5 from the jump and the last 3 from CMP_LESS. 1065353216 is 0x3F800000 in
	// decimal, the bits of 1.0f.
	const merge_case_t cases[] = {
		{ "line after line", false, { I(OP_LINE, 0, 3), I(OP_LINE, 0, 4) }, { "LINE 0 4 0 0" } },
		{ "load pair", false, { I(OP_LOAD, 2, 7), I(OP_LOAD, 3, 9) }, { "LOAD_PAIR 2 7 3 9" } },
		{ "load pair needs a small second literal", false, { I(OP_LOAD, 2, 7), I(OP_LOAD, 3, 256) },
		  { "LOAD 2 7 0 0", "LOAD 3 256 0 0" } },
		{ "prep call k", false, { I(OP_LOAD, 2, 7), I(OP_PREP_CALL, 3, 2, 0, 4) }, { "PREP_CALL_K 3 7 0 4" } },
		{ "prep call of a named local key", false, { I(OP_LOAD, 1, 7), I(OP_PREP_CALL, 3, 1, 0, 4) },
		  { "LOAD 1 7 0 0", "PREP_CALL 3 1 0 4" } },
		{ "prep call of another key", false, { I(OP_LOAD, 2, 7), I(OP_PREP_CALL, 3, 4, 0, 5) },
		  { "LOAD 2 7 0 0", "PREP_CALL 3 4 0 5" } },
		{ "get k", false, { I(OP_LOAD, 2, 7), I(OP_GET, 3, 0, 2) }, { "GET_K 3 7 0 0" } },
		{ "get of a named local key", false, { I(OP_LOAD, 1, 7), I(OP_GET, 3, 0, 1) },
		  { "LOAD 1 7 0 0", "GET 3 0 1 0" } },
		{ "eq with a literal", false, { I(OP_LOAD, 2, 7), I(OP_EQ, 3, 2, 1) }, { "EQ 3 7 1 255" } },
		{ "ne with a literal", false, { I(OP_LOAD, 2, 7), I(OP_NE, 3, 2, 1) }, { "NE 3 7 1 255" } },
		{ "eq of the left operand", false, { I(OP_LOAD, 2, 7), I(OP_EQ, 3, 1, 2) },
		  { "LOAD 2 7 0 0", "EQ 3 1 2 0" } },
		{ "append literal", false, { I(OP_LOAD, 3, 7), I(OP_APPEND_ARRAY, 2, 3, APPEND_STACK) },
		  { "APPEND_ARRAY 2 7 1 255" } },
		{ "append int", false, { I(OP_LOAD_INT, 3, -5), I(OP_APPEND_ARRAY, 2, 3, APPEND_STACK) },
		  { "APPEND_ARRAY 2 -5 2 255" } },
		{ "append float", false, { I(OP_LOAD_FLOAT, 3, 0x3F800000), I(OP_APPEND_ARRAY, 2, 3, APPEND_STACK) },
		  { "APPEND_ARRAY 2 1065353216 3 255" } },
		{ "append bool", false, { I(OP_LOAD_BOOL, 3, 1), I(OP_APPEND_ARRAY, 2, 3, APPEND_STACK) },
		  { "APPEND_ARRAY 2 1 4 255" } },
		{ "append of a named local", false, { I(OP_LOAD_INT, 1, 5), I(OP_APPEND_ARRAY, 2, 1, APPEND_STACK) },
		  { "LOAD_INT 1 5 0 0", "APPEND_ARRAY 2 1 0 0" } },
		{ "move retargets a result", false, { I(OP_ADD, 3, 4, 5), I(OP_MOVE, 1, 3) }, { "ADD 1 4 5 0" } },
		{ "move retargets a get", false, { I(OP_GET, 3, 0, 4), I(OP_MOVE, 2, 3) }, { "GET 2 0 4 0" } },
		{ "merging stops after a retarget", false, { I(OP_LOAD_INT, 3, 1), I(OP_MOVE, 1, 3), I(OP_MOVE, 2, 0) },
		  { "LOAD_INT 1 1 0 0", "MOVE 2 0 0 0" } },
		{ "move from a named local keeps it set", false, { I(OP_LOAD_INT, 1, 5), I(OP_MOVE, 2, 1) },
		  { "LOAD_INT 1 5 0 0", "MOVE 2 1 0 0" } },
		{ "move pair", false, { I(OP_MOVE, 2, 1), I(OP_MOVE, 3, 0) }, { "MOVE_PAIR 2 1 3 0" } },
		{ "jump cmp", false, { I(OP_CMP, 2, 3, 4, CMP_LESS), I(OP_JUMP_IF_FALSE, 2, 5) }, { "JUMP_CMP 3 5 4 3" } },
		{ "jump on another value than the comparison", false,
		  { I(OP_CMP, 2, 3, 4, CMP_LESS), I(OP_JUMP_IF_FALSE, 1, 5) },
		  { "CMP 2 3 4 3", "JUMP_IF_FALSE 1 5 0 0" } },
		{ "load nulls", false, { I(OP_LOAD_NULLS, 2, 1), I(OP_LOAD_NULLS, 3, 1), I(OP_LOAD_NULLS, 4, 1) },
		  { "LOAD_NULLS 2 3 0 0" } },
		{ "load nulls with a gap", false, { I(OP_LOAD_NULLS, 2, 1), I(OP_LOAD_NULLS, 4, 1) },
		  { "LOAD_NULLS 2 1 0 0", "LOAD_NULLS 4 1 0 0" } },
		{ "tail call", true, { I(OP_MOVE, 3, 0), I(OP_CALL, 2, 2, 3, 1), I(OP_RETURN, 1, 2) },
		  { "MOVE 3 0 0 0", "TAIL_CALL 2 2 3 1", "RETURN 1 2 0 0" } },
		{ "no tail call in the main function", false, { I(OP_MOVE, 3, 0), I(OP_CALL, 2, 2, 3, 1), I(OP_RETURN, 1, 2) },
		  { "MOVE 3 0 0 0", "CALL 2 2 3 1", "RETURN 1 2 0 0" } },
		{ "no tail call without a value", true, { I(OP_MOVE, 3, 0), I(OP_CALL, 2, 2, 3, 1), I(OP_RETURN, 255, 0) },
		  { "MOVE 3 0 0 0", "CALL 2 2 3 1", "RETURN 255 0 0 0" } },
		{ "return replaces close outers", false, { I(OP_CLOSE_OUTERS, 0, 2), I(OP_RETURN, 255, 0) },
		  { "RETURN 255 0 0 0" } },
		{ "set of its own value", false, { I(OP_LINE, 0, 1), I(OP_SET, 2, 0, 1, 2) },
		  { "LINE 0 1 0 0", "SET 255 0 1 2" } },
		{ "new slot of its own value", false, { I(OP_LINE, 0, 1), I(OP_NEW_SLOT, 2, 0, 1, 2) },
		  { "LINE 0 1 0 0", "NEW_SLOT 255 0 1 2" } },
		{ "set outer of its own value", false, { I(OP_LINE, 0, 1), I(OP_SET_OUTER, 2, 0, 2) },
		  { "LINE 0 1 0 0", "SET_OUTER 255 0 2 0" } },
		{ "set into another target", false, { I(OP_LINE, 0, 1), I(OP_SET, 3, 0, 1, 2) },
		  { "LINE 0 1 0 0", "SET 3 0 1 2" } },
	};
	for(const merge_case_t &c : cases) {
		// A nested row runs in a fresh child, because a call can become a tail call only in a
		// function with a parent; the other rows run in the root, which has none.
		SQFuncState *fs = c.nested ? root->PushChildState(ss) : root.get();
		fs->AddParameter(name("this"));
		fs->PushLocalVariable(name("a"));
		for(int k = 0; k < 4; k++) {
			fs->AllocStackPos();
		}
		if(c.nested) {
			// Puts the start of the return expression at the MOVE, so the call at index 1 lies
			// after it and can become a TAIL_CALL.
			fs->return_expr_start = 0;
		}
		// The first instruction never merges; SET-like rules need one before.
		for(SQInstruction i : c.in) {
			// i is a copy, so whatever AddInstruction does to it leaves the const row alone.
			fs->AddInstruction(i);
		}
		EXPECT_EQ(code(*fs), c.out) << c.what;
		if(c.nested) {
			// Each row needs an empty instruction list: the child is dropped here, while the root,
			// which collected the code itself in the other case, is rebuilt below. fs must not be
			// used after either step.
			root->PopChildState();
		}
		else {
			root = std::make_unique<SQFuncState>(ss, nullptr, throw_fs_error, nullptr);
		}
	}
}

TEST_F(SqFuncStateTest, NothingMergesWhileMergingIsOff)
{
	root->AddInstruction(OP_LOAD, 2, 7);
	// The same two loads give LOAD_PAIR 2 7 3 9 in the table above, so the flag alone keeps them
	// apart here.
	root->merge_allowed = false;
	root->AddInstruction(OP_LOAD, 3, 9);
	EXPECT_EQ(code(*root), (std::vector<std::string>{ "LOAD 2 7 0 0", "LOAD 3 9 0 0" }));
	// The flag holds for one instruction: adding the second load turned it on again.
	EXPECT_TRUE(root->merge_allowed);
}

TEST_F(SqFuncStateTest, TailCallNeedsTheCallInsideTheReturnExpression)
{
	SQFuncState *fs = root->PushChildState(ss);
	fs->AddInstruction(OP_MOVE, 3, 0);
	fs->AddInstruction(OP_CALL, 2, 2, 3, 1);
	fs->return_expr_start = 1;  // the call is the expression's first instruction
	fs->AddInstruction(OP_RETURN, 1, 2);
	// The same three instructions give a TAIL_CALL in the table above, where the expression starts
	// at 0. Here the call at index 1 is not past the start, so it stays a plain CALL.
	EXPECT_EQ(code(*fs)[1], "CALL 2 2 3 1");
}

TEST_F(SqFuncStateTest, LiteralsAreSharedByValueAndType)
{
	// Indexes are handed out in order of first use. Integer 1 and float 1.0 get separate entries,
	// 0 and 1, although they compare equal as numbers.
	EXPECT_EQ(root->GetNumericConstant(SQInteger(1)), 0);
	EXPECT_EQ(root->GetNumericConstant(SQFloat(1.0f)), 1);
	EXPECT_EQ(root->GetConstant(SQObjectPtr(true)), 2);
	EXPECT_EQ(root->GetConstant(name("s")), 3);
	EXPECT_EQ(root->GetNumericConstant(SQInteger(1)), 0);
	// A string made by another route but with the same text finds the existing entry 3.
	EXPECT_EQ(root->GetConstant(SQObjectPtr(SQString::Create(ss, "s", 1))), 3);
	EXPECT_EQ(root->literal_count, 4);
}

TEST_F(SqFuncStateTest, CapturesThroughEveryLevel)
{
	root->AddParameter(name("this"));
	SQInteger xslot = root->PushLocalVariable(name("x"));
	SQFuncState *child = root->PushChildState(ss);
	child->AddParameter(name("this"));
	SQFuncState *grandchild = child->PushChildState(ss);
	grandchild->AddParameter(name("this"));

	// The search climbs from the innermost function to the root. The child gets an entry of its
	// own on the way, although it never asked for x, because the grandchild can only reach x
	// through it.
	EXPECT_EQ(grandchild->GetOuterVariable(name("x")), 0);
	ASSERT_EQ(child->outer_values.size(), 1u);
	EXPECT_EQ(child->outer_values[0]._type, OUTER_OF_LOCAL);
	// The child's source is a stack slot of the root, whereas the grandchild's source below is an
	// index into the child's outer_values.
	EXPECT_EQ(_integer(child->outer_values[0]._src), xslot);
	ASSERT_EQ(grandchild->outer_values.size(), 1u);
	EXPECT_EQ(grandchild->outer_values[0]._type, OUTER_OF_OUTER);
	EXPECT_EQ(_integer(grandchild->outer_values[0]._src), 0);
	// Counts captured locals, not the functions that use them: x counts once for two levels.
	EXPECT_EQ(root->outers, 1);
	EXPECT_EQ(root->CountOuters(0), 1);

	// Asking again, or from the child, adds nothing.
	EXPECT_EQ(grandchild->GetOuterVariable(name("x")), 0);
	EXPECT_EQ(child->GetOuterVariable(name("x")), 0);
	EXPECT_EQ(child->outer_values.size(), 1u);
	EXPECT_EQ(root->outers, 1);
	EXPECT_EQ(grandchild->GetOuterVariable(name("y")), -1);

	// Ending the captured local ends its capture.
	root->AddInstruction(OP_LOAD_NULLS, xslot, 1);
	// Keeps slot 0 and drops x from slot 1. Only ended locals are listed in local_infos, so "this"
	// is not there, and x ends at index 0, the single instruction added above.
	root->SetStackSize(1);
	EXPECT_EQ(root->outers, 0);
	ASSERT_EQ(root->local_infos.size(), 1u);
	EXPECT_EQ(root->local_infos[0]._end_op, 0u);
}

TEST_F(SqFuncStateTest, TargetsAndTheirSlots)
{
	root->AddParameter(name("this"));
	SQInteger local = root->PushLocalVariable(name("v"));
	SQInteger t1 = root->PushTarget();
	SQInteger t2 = root->PushTarget();
	EXPECT_EQ(t1, 2);
	EXPECT_EQ(t2, 3);
	// Counts down from the top of the targets: with 2 and 3 pushed, 1 up from the top is 2.
	EXPECT_EQ(root->GetUpTarget(1), t1);
	// Pushing a slot that exists already allocates nothing, so the stack size is still 4 after the
	// pop.
	root->PushTarget(local);
	EXPECT_EQ(root->PopTarget(), local);  // a named local stays in place
	EXPECT_EQ(root->GetStackSize(), 4);
	EXPECT_EQ(root->PopTarget(), t2);  // a temporary goes
	EXPECT_EQ(root->GetStackSize(), 3);
	// max_stack is a high-water mark and does not shrink with the stack.
	EXPECT_EQ(root->max_stack, 4);
	EXPECT_TRUE(root->IsLocal(SQUnsignedInteger(local)));
	EXPECT_FALSE(root->IsLocal(SQUnsignedInteger(t1)));
	// A slot beyond the stack is answered with false instead of an error.
	EXPECT_FALSE(root->IsLocal(99));
	root->PopTarget();
	// The pop before this one took the last target, t1, so here the target list is empty.
	EXPECT_NE(error_of([&] { root->PopTarget(); }), "");
}

TEST_F(SqFuncStateTest, EverySlotKindIsCheckedAgainstTheLimit)
{
	const char *const too_many = "internal compiler error: too many locals";
	// The state is passed in as an argument because root is replaced for each kind.
	struct {
		const char *what;
		std::function<void(SQFuncState &)> add;
	} kinds[] = {
		{ "temporary", [](SQFuncState &fs) { fs.PushTarget(); } },
		{ "local", [this](SQFuncState &fs) { fs.PushLocalVariable(name("l")); } },
		{ "parameter", [this](SQFuncState &fs) { fs.AddParameter(name("p")); } },
	};
	for(const auto &k : kinds) {
		root = std::make_unique<SQFuncState>(ss, nullptr, throw_fs_error, nullptr);
		for(int i = 0; i < 256; i++) {
			// Slots 0 to 255 fit, so 256 additions pass from an empty state and the 257th, below,
			// must fail with the exact message.
			ASSERT_EQ(error_of([&] { k.add(*root); }), "") << k.what << " " << i;
		}
		EXPECT_EQ(root->max_stack, 256);
		EXPECT_EQ(error_of([&] { k.add(*root); }), too_many) << k.what;
	}
}

} // namespace

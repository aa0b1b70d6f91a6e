// The one-pass compiler of the script language: statements, expressions,
// functions and classes straight into instructions.

#include "sqcompiler.h"

#include "sqfuncstate.h"
#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"
#include "sqvm.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// What the expression just parsed left behind. Expression, PrefixedExpr and the statements that
// modify a target switch on it to choose the store, call or delete instruction, and to refuse
// things that cannot be written.
enum ExprKind {
	EXPR_VALUE = 1,  // a value in the top target; cannot be assigned
	EXPR_SLOT = 2,   // a member or index access; unfetched: object and key are the two top targets
	EXPR_BASE = 3,   // the keyword base; the top target holds the base class
	EXPR_LOCAL = 4,  // a local variable; the top target is its own slot
	EXPR_OUTER = 5   // a captured variable; nothing is pushed until it is read
};

// `kind` is an ExprKind. `pos` is the stack slot for EXPR_LOCAL and the outer's index for
// EXPR_OUTER. `no_get` is set by class, delete and prefix ++/-- so that the last member access of
// the operand stays unfetched, as an object and key pair.
struct ExprState {
	SQInteger kind;
	SQInteger pos;
	bool no_get;
};

// Stack height and outer count of a function state at the moment a block was entered. The stack
// height is what CloseScope cuts the locals back to.
struct Scope {
	SQInteger outers;
	SQInteger stack_size;
};

// The compiler's non-local exit; it never leaves Compile.
struct SQCompileAbort {};

// Negation and complement of literals wrap like the arithmetic of scripts.
SQInteger wrap_neg(SQInteger v)
{
	// The subtraction is done unsigned because negating the smallest integer would overflow as a
	// signed operation; here that value simply comes back as itself.
	return SQInteger(SQUnsignedInteger(0) - SQUnsignedInteger(v));
}

// Parsing and code generation are one pass: each grammar method consumes tokens and appends
// instructions to `func_state`. Operands travel on the function state's target stack. A method
// that parses an expression leaves the slot of its result on top, and whoever uses the value pops
// it. A local variable is represented by its own slot, so code that writes a result must first pop
// the operand and push a new target, or it would overwrite the variable. One token of lookahead is
// held in `token`.
class SQCompiler {
public:
	SQCompiler(SQVM *v, SQLEXREADFUNC rg, SQUserPointer up, const SQChar *sourcename, bool raiseerror, bool lineinfo);
	bool Compile(SQObjectPtr &o);

	// Being noreturn, it can end a switch case without a break, which many switches below rely on.
	void Error(const SQChar *s, ...) __attribute__((format(printf, 2, 3), noreturn));
	// Callback form of Error for the lexer and the function states; `ud` must be the compiler that
	// registered it.
	static void ThrowError(void *ud, const SQChar *s) { static_cast<SQCompiler *>(ud)->Error("%s", s); }

private:
	// Depth of the grammar functions that recurse; checked on entry.
	struct NestingGuard {
		// When this throws, the destructor does not run and the count stays one too high. That has
		// no effect, since the abort ends the compilation and Compile makes a new SQCompiler for
		// each script.
		explicit NestingGuard(SQCompiler &c) : comp(c)
		{
			if(++comp.nesting > SQ_MAX_COMPILER_NESTING) {
				comp.Error("script nesting too deep");
			}
		}
		~NestingGuard() { comp.nesting--; }
		NestingGuard(const NestingGuard &) = delete;
		NestingGuard &operator=(const NestingGuard &) = delete;
		SQCompiler &comp;
	};

	void Lex() { token = lexer.Lex(); }
	SQObjectPtr Expect(SQInteger tok);
	SQObjectPtr ExpectScalar();
	// True where a statement may stop without a semicolon: a line break came before the current
	// token, or the token is the end of input, '}' or ';'. It only looks and consumes nothing.
	bool AtStatementEnd() const
	{
		return lexer.prev_token == '\n' || token == 0 || token == '}' || token == ';';
	}
	void FinishStatement();
	void StatementList();
	void Statement(bool closeframe = true);
	void ReturnStatement();
	void BreakContinueStatement();
	void ConstStatement();
	void IfStatement();
	void IfBlock();
	void WhileStatement();
	void DoWhileStatement();
	void ForStatement();
	void ForEachStatement();
	void SwitchStatement();
	void LocalDeclStatement();
	void FunctionStatement();
	void ClassStatement();
	void EnumStatement();
	void TryCatchStatement();
	void CommaExpr();

	Scope OpenScope();
	void CloseScope(const Scope &saved);
	void CloseScopeKeepOuters(const Scope &saved);
	void CloseOutersForJump();
	// Lengths of the unresolved jump lists when a loop begins. Entries beyond them belong to this
	// loop, and those below to loops around it.
	struct LoopMark {
		SQUnsignedInteger nbreaks;
		SQUnsignedInteger ncontinues;
	};
	LoopMark OpenLoop();
	void CloseLoop(const LoopMark &mark, SQInteger continue_target);
	void ResolveBreaks(SQUnsignedInteger since);
	void ResolveContinues(SQUnsignedInteger since, SQInteger target);
	// The offset of a jump appended next that lands on instruction k.
	SQInteger JumpTo(SQInteger k) const { return k - SQInteger(func_state->instructions.size()) - 1; }

	void Expression();
	void InvokeFresh(void (SQCompiler::*f)());
	void LogicalOrExp();
	void ShortCircuitExp(SQInteger op_token, SQOpcode op, void (SQCompiler::*operand)(), void (SQCompiler::*self)());
	void LogicalAndExp();
	void BitwiseOrExp();
	void BitwiseXorExp();
	void BitwiseAndExp();
	void EqExp();
	void CompExp();
	void ShiftExp();
	void PlusExp();
	void MultExp();
	void BIN_EXP(SQOpcode op, void (SQCompiler::*f)(), SQInteger a3 = 0);
	void PrefixedExpr();
	void Factor();
	void FactorName(SQInteger tok);
	void FunctionCallArgs(bool rawcall = false);
	void PrefixIncDec(SQInteger tok);
	void DeleteExpr();
	void EmitCompoundArith(SQInteger tok, SQInteger kind, SQInteger pos);
	void EmitBinaryOp(SQOpcode op, SQInteger a3 = 0);
	void EmitSlotWrite(SQOpcode op);
	void EmitIntLoad(SQInteger value);
	void EmitFloatLoad(SQFloat value);
	void EmitUnary(SQOpcode op);
	bool WantsValue() const;
	void CopyIfLocal();
	static SQOpcode ChooseArithOpByToken(SQInteger tok);
	static SQInteger ChooseCompArithCharByToken(SQInteger tok);

	void CreateFunction(const SQObjectPtr &name, bool lambda);
	void FunctionExp(bool lambda);
	void ParseTableOrClass(SQInteger separator, SQInteger terminator);
	void ClassExp();

	SQInteger token;
	// The function being compiled now. CreateFunction switches it to the child while it compiles
	// the body and back afterwards.
	SQFuncState *func_state;
	SQObjectPtr source_name;
	SQLexer lexer;
	bool line_info;
	bool raise_error;
	ExprState expr;
	// The innermost open scope. OpenScope hands the previous one to its caller, which must give it
	// back to CloseScope, so the nesting lives on the native stack.
	Scope scope;
	SQChar error_message[256];
	SQVM *vm;
	SQInteger nesting;
	SQLEXREADFUNC reader;
	SQUserPointer reader_data;
};

SQCompiler::SQCompiler(SQVM *v, SQLEXREADFUNC rg, SQUserPointer up, const SQChar *sourcename, bool raiseerror,
                       bool lineinfo) :
	token(0), func_state(nullptr), line_info(lineinfo), raise_error(raiseerror), vm(v), nesting(0), reader(rg),
	reader_data(up)
{
	// Without a name `source_name` stays null; the error handler is then told "unknown" and
	// __FILE__ loads null.
	if(sourcename) {
		source_name = SQString::Create(_ss(v), sourcename, -1);
	}
	expr = { EXPR_VALUE, -1, false };
	scope = { 0, 0 };
	error_message[0] = '\0';
}

void SQCompiler::Error(const SQChar *s, ...)
{
	va_list vl;
	va_start(vl, s);
	// A longer message is cut to fit the buffer, terminator included. The text is kept in the
	// object because the exception itself carries nothing.
	vsnprintf(error_message, sizeof(error_message), s, vl);
	va_end(vl);
	throw SQCompileAbort();
}

// Checks the current token, takes its value and moves on to the next. For tokens without a value
// the result is null.
SQObjectPtr SQCompiler::Expect(SQInteger tok)
{
	if(token != tok) {
		if(token == TK_CONSTRUCTOR && tok == TK_IDENTIFIER) {
			// constructor is a name wherever a name is expected
		}
		else if(tok > 255) {
			// Tokens above 255 are named ones, while those up to 255 are the character itself and
			// can be printed with %c.
			const SQChar *etypename;
			switch(tok) {
				case TK_IDENTIFIER: etypename = "IDENTIFIER"; break;
				case TK_STRING_LITERAL: etypename = "STRING_LITERAL"; break;
				case TK_INTEGER: etypename = "INTEGER"; break;
				case TK_FLOAT: etypename = "FLOAT"; break;
				default: etypename = lexer.Tok2Str(tok); break;
			}
			Error("expected '%s'", etypename ? etypename : "?");
		}
		else {
			Error("expected '%c'", int(tok));
		}
	}
	SQObjectPtr ret;
	switch(tok) {
		case TK_IDENTIFIER:
			ret = func_state->CreateString(lexer.text_value);
			break;
		case TK_STRING_LITERAL:
			ret = func_state->CreateString(lexer.text_value, lexer.TextLength());
			break;
		case TK_INTEGER:
			ret = lexer.int_value;
			break;
		case TK_FLOAT:
			ret = lexer.float_value;
			break;
		default:
			break;
	}
	// Only now may the lexer advance: the text and number fields read above belong to the current
	// token and are replaced by the next.
	Lex();
	return ret;
}

// Reads a literal at compile time for const and enum: a number with an optional minus, a string,
// or a boolean. No instruction is emitted, so expressions such as 1 + 2 are not folded here.
SQObjectPtr SQCompiler::ExpectScalar()
{
	SQObjectPtr val;
	switch(token) {
		case TK_INTEGER:
			val = lexer.int_value;
			break;
		case TK_FLOAT:
			val = lexer.float_value;
			break;
		case TK_STRING_LITERAL:
			val = func_state->CreateString(lexer.text_value, lexer.TextLength());
			break;
		case TK_TRUE:
		case TK_FALSE:
			val = (token == TK_TRUE);
			break;
		case '-':
			Lex();
			switch(token) {
				case TK_INTEGER:
					val = wrap_neg(lexer.int_value);
					break;
				case TK_FLOAT:
					val = -lexer.float_value;
					break;
				default:
					Error("scalar expected : integer,float");
			}
			break;
		default:
			Error("scalar expected : integer, float, or string");
	}
	Lex();
	return val;
}

// Compiles the whole input as the body of a function "main" with variable parameters. On failure
// it leaves `o` unset, stores the message as the VM's last error and returns false.
bool SQCompiler::Compile(SQObjectPtr &o)
{
	SQSharedState *ss = _ss(vm);
	SQFuncState funcstate(ss, nullptr, ThrowError, this);
	func_state = &funcstate;
	try {
		// Init reads the first character, which may already fail.
		lexer.Init(ss, reader, reader_data, ThrowError, this);
		funcstate.name = SQString::Create(ss, "main", -1);
		// The order fixes the slots: `this` is slot 0, which the calls and member accesses below
		// use as a literal 0, and `vargv` is slot 1.
		funcstate.AddParameter(funcstate.CreateString("this"));
		funcstate.AddParameter(funcstate.CreateString("vargv"));
		funcstate.var_params = true;
		funcstate.source_name = source_name;
		SQInteger stacksize = funcstate.GetStackSize();
		Lex();
		while(token > 0) {
			Statement();
			// A statement that ended in '}' or ';' needs no further terminator. Any other must be
			// followed by a semicolon, a line break or the end of input.
			if(lexer.prev_token != '}' && lexer.prev_token != ';') {
				FinishStatement();
			}
		}
		// Drops the top-level locals but keeps the two parameters while the final return is
		// emitted.
		funcstate.SetStackSize(stacksize);
		funcstate.AddLineInfos(lexer.current_line, line_info, true);
		funcstate.AddInstruction(OP_RETURN, 0xFF);
		funcstate.SetStackSize(0);
		o = funcstate.BuildProto();
	}
	catch(SQCompileAbort &) {
		// The function state is a local of this call, so the pointer is cleared on both ways out.
		func_state = nullptr;
		if(raise_error && ss->_compilererrorhandler) {
			ss->_compilererrorhandler(vm, error_message,
			                          sq_type(source_name) == OT_STRING ? _stringval(source_name) : "unknown",
			                          lexer.current_line, lexer.current_column);
		}
		// Set even when `raise_error` is off, so a caller that wants no handler call can still
		// fetch the message.
		vm->_last_error = SQString::Create(ss, error_message, -1);
		return false;
	}
	func_state = nullptr;
	return true;
}

// --- statements ----------------------------------------------------------------

void SQCompiler::FinishStatement()
{
	if(token == ';') {
		Lex();
		return;
	}
	if(!AtStatementEnd()) {
		Error("end of statement expected (; or lf)");
	}
}

// Stops at '}' and also at case and default, so that one routine serves blocks and switch bodies.
// It does not consume the stopping token: a case outside a switch is then refused by the caller's
// Expect('}'). At the end of input Statement fails with "expression expected", which ends the
// loop.
void SQCompiler::StatementList()
{
	while(token != '}' && token != TK_DEFAULT && token != TK_CASE) {
		Statement();
		if(lexer.prev_token != '}' && lexer.prev_token != ';') {
			FinishStatement();
		}
	}
}

// Parses one statement without its terminator. `closeframe` matters only for a block:
// CreateFunction passes false for a function body, whose locals are dropped without
// OP_CLOSE_OUTERS because the function's final return follows.
void SQCompiler::Statement(bool closeframe)
{
	NestingGuard guard(*this);
	func_state->AddLineInfos(lexer.current_line, line_info);
	switch(token) {
		case ';':
			Lex();
			break;
		case TK_IF:
			IfStatement();
			break;
		case TK_WHILE:
			WhileStatement();
			break;
		case TK_DO:
			DoWhileStatement();
			break;
		case TK_FOR:
			ForStatement();
			break;
		case TK_FOREACH:
			ForEachStatement();
			break;
		case TK_SWITCH:
			SwitchStatement();
			break;
		case TK_LOCAL:
			LocalDeclStatement();
			break;
		case TK_RETURN:
		case TK_YIELD:
			ReturnStatement();
			break;
		case TK_BREAK:
		case TK_CONTINUE:
			BreakContinueStatement();
			break;
		case TK_FUNCTION:
			FunctionStatement();
			break;
		case TK_CLASS:
			ClassStatement();
			break;
		case TK_ENUM:
			EnumStatement();
			break;
		case '{': {
			Scope saved = OpenScope();
			Lex();
			StatementList();
			Expect('}');
			if(closeframe) {
				CloseScope(saved);
			}
			else {
				CloseScopeKeepOuters(saved);
			}
			break;
		}
		case TK_TRY:
			TryCatchStatement();
			break;
		case TK_THROW: {
			Lex();
			CommaExpr();
			SQInteger val = func_state->PopTarget();
			func_state->AddInstruction(OP_THROW, val);
			break;
		}
		case TK_CONST:
			ConstStatement();
			break;
		default:
			CommaExpr();
			func_state->DiscardTarget();
			break;
	}
	// Jumps often land on the first instruction after a statement. Forbidding the merge keeps that
	// instruction from being folded into the last one of this statement.
	func_state->merge_allowed = false;
}

void SQCompiler::ReturnStatement()
{
	SQFuncState *fs = func_state;
	SQOpcode op;
	if(token == TK_RETURN) {
		op = OP_RETURN;
	}
	else {
		op = OP_YIELD;
		// A single yield anywhere in the body turns the whole function into a generator.
		fs->is_generator = true;
	}
	Lex();
	if(!AtStatementEnd()) {
		// Index at which the code of the returned expression begins; a return without a value sets
		// it to -1.
		fs->return_expr_start = SQInteger(fs->instructions.size());
		CommaExpr();
		// A return leaves every try block of the function, so their traps are popped, but only
		// after the expression has been computed: an exception thrown in it is still caught here.
		// A yield keeps the traps, which are saved with the generator's frame.
		if(op == OP_RETURN && fs->traps > 0) {
			fs->AddInstruction(OP_POP_TRAP, fs->traps, 0);
		}
		SQInteger val = fs->PopTarget();
		// The first operand tells whether there is a value: 1 with the slot in the second, 0xFF
		// for none.
		fs->AddInstruction(op, 1, val, fs->GetStackSize());
	}
	else {
		if(op == OP_RETURN && fs->traps > 0) {
			fs->AddInstruction(OP_POP_TRAP, fs->traps, 0);
		}
		fs->return_expr_start = -1;
		fs->AddInstruction(op, 0xFF, 0, fs->GetStackSize());
	}
}

void SQCompiler::BreakContinueStatement()
{
	SQFuncState *fs = func_state;
	bool is_break = token == TK_BREAK;
	// The top entry counts the try blocks entered since the innermost loop or switch began. An
	// empty list means there is nothing to leave.
	sqvector<SQInteger> &targets = is_break ? fs->break_targets : fs->continue_targets;
	if(targets.empty()) {
		Error(is_break ? "'break' has to be in a loop block" : "'continue' has to be in a loop block");
	}
	// The jump would skip the OP_POP_TRAP at the end of those try blocks, so they are popped
	// first. A break inside one try within the loop emits a count of 1.
	if(targets.top() > 0) {
		fs->AddInstruction(OP_POP_TRAP, targets.top(), 0);
	}
	CloseOutersForJump();
	// The destination is not known yet. ResolveBreaks or ResolveContinues overwrites this offset
	// when the loop or switch ends, finding the jump by the position pushed next.
	fs->AddInstruction(OP_JUMP, 0, -1234);
	(is_break ? fs->unresolved_breaks : fs->unresolved_continues).push_back(fs->GetCurrentPos());
	Lex();
}

// Takes effect while compiling: the value goes into the constant table of the shared state, where
// FactorName finds it for names used later. The const statement itself emits no instruction.
void SQCompiler::ConstStatement()
{
	Lex();
	SQObjectPtr id = Expect(TK_IDENTIFIER);
	Expect('=');
	SQObjectPtr val = ExpectScalar();
	FinishStatement();
	SQSharedState *ss = _ss(vm);
	if(sq_type(ss->_consttable) == OT_TABLE) {
		_table(ss->_consttable)->NewSlot(id, val);
	}
}

void SQCompiler::CommaExpr()
{
	// A loop rather than the recursion of the grammar: a long comma list
	// must not use native stack per element.
	Expression();
	while(token == ',') {
		// Only the value of the last expression stays on the target stack; the ones before it are
		// computed for their effects.
		func_state->PopTarget();
		Lex();
		Expression();
	}
}

Scope SQCompiler::OpenScope()
{
	Scope saved = scope;
	scope.outers = func_state->outers;
	scope.stack_size = func_state->GetStackSize();
	return saved;
}

// Drops the locals of the current scope and returns to `saved`. With a scope opened at height 3
// and a captured local in slot 4, SetStackSize(3) changes the outer count and OP_CLOSE_OUTERS is
// emitted for slots from 3 up. Without a captured local nothing is emitted.
void SQCompiler::CloseScope(const Scope &saved)
{
	if(func_state->GetStackSize() != scope.stack_size) {
		// Has to be read before SetStackSize, which changes the count when a dropped local was
		// captured.
		SQInteger oldouters = func_state->outers;
		func_state->SetStackSize(scope.stack_size);
		if(oldouters != func_state->outers) {
			func_state->AddInstruction(OP_CLOSE_OUTERS, 0, scope.stack_size);
		}
	}
	scope = saved;
}

void SQCompiler::CloseScopeKeepOuters(const Scope &saved)
{
	if(func_state->GetStackSize() != scope.stack_size) {
		func_state->SetStackSize(scope.stack_size);
	}
	scope = saved;
}

// For break and continue. It emits the close but leaves the stack height and scope alone, because
// the code after the jump is still compiled inside this scope.
void SQCompiler::CloseOutersForJump()
{
	if(func_state->GetStackSize() != scope.stack_size && func_state->CountOuters(scope.stack_size) > 0) {
		func_state->AddInstruction(OP_CLOSE_OUTERS, 0, scope.stack_size);
	}
}

// Call before compiling the body and pair with CloseLoop. The two zeros start the trap counts of
// this loop, which TryCatchStatement raises and lowers.
SQCompiler::LoopMark SQCompiler::OpenLoop()
{
	LoopMark mark = { func_state->unresolved_breaks.size(), func_state->unresolved_continues.size() };
	func_state->break_targets.push_back(0);
	func_state->continue_targets.push_back(0);
	return mark;
}

// Points the breaks recorded since the mark just behind the last instruction, so it must run when
// the whole loop is emitted. A break at 12 with the last instruction at 20 gets offset 8: 13 + 8 =
// 21.
void SQCompiler::ResolveBreaks(SQUnsignedInteger since)
{
	SQFuncState *fs = func_state;
	while(fs->unresolved_breaks.size() > since) {
		SQInteger pos = fs->unresolved_breaks.top();
		fs->unresolved_breaks.pop_back();
		fs->SetIntructionParams(pos, 0, fs->GetCurrentPos() - pos, 0, 0);
	}
}

// `target` is the position before the instruction to land on, as GetCurrentPos gives it before
// that code is emitted. With target 4 and a continue at 12 the offset is -8, and 13 - 8 = 5.
void SQCompiler::ResolveContinues(SQUnsignedInteger since, SQInteger target)
{
	SQFuncState *fs = func_state;
	while(fs->unresolved_continues.size() > since) {
		SQInteger pos = fs->unresolved_continues.top();
		fs->unresolved_continues.pop_back();
		fs->SetIntructionParams(pos, 0, target - pos, 0, 0);
	}
}

void SQCompiler::CloseLoop(const LoopMark &mark, SQInteger continue_target)
{
	ResolveContinues(mark.ncontinues, continue_target);
	ResolveBreaks(mark.nbreaks);
	func_state->break_targets.pop_back();
	func_state->continue_targets.pop_back();
}

void SQCompiler::IfBlock()
{
	if(token == '{') {
		Scope saved = OpenScope();
		Lex();
		StatementList();
		Expect('}');
		CloseScope(saved);
	}
	else {
		Statement();
		// The terminator is consumed here, so that in `if(a) b; else c` IfStatement already sees
		// the else after the block.
		if(lexer.prev_token != '}' && lexer.prev_token != ';') {
			FinishStatement();
		}
	}
}

// The conditional jump is emitted with its offset open and patched at the end. If it stands at 10
// and the block ends at 15, the offset is 5 and lands on 16. With an else, 16 holds the jump over
// the else part, so the offset becomes 6 and lands on 17.
void SQCompiler::IfStatement()
{
	SQFuncState *fs = func_state;
	Lex();
	Expect('(');
	CommaExpr();
	Expect(')');
	SQInteger cond = fs->PopTarget();
	fs->AddInstruction(OP_JUMP_IF_FALSE, cond);
	SQInteger jnepos = fs->GetCurrentPos();
	IfBlock();
	// Taken before the jump over the else branch is appended; the patch at the end adds 1 for that
	// jump.
	SQInteger endifblock = fs->GetCurrentPos();
	bool haselse = false;
	if(token == TK_ELSE) {
		haselse = true;
		fs->AddInstruction(OP_JUMP);
		SQInteger jmppos = fs->GetCurrentPos();
		Lex();
		IfBlock();
		fs->SetIntructionParam(jmppos, 1, fs->GetCurrentPos() - jmppos);
	}
	fs->SetIntructionParam(jnepos, 1, endifblock - jnepos + (haselse ? 1 : 0));
}

void SQCompiler::WhileStatement()
{
	SQFuncState *fs = func_state;
	// Position before the condition. The back jump and every continue return to the instruction
	// after it, so the condition is tested again.
	SQInteger jmppos = fs->GetCurrentPos();
	Lex();
	Expect('(');
	CommaExpr();
	Expect(')');
	LoopMark mark = OpenLoop();
	SQInteger cond = fs->PopTarget();
	fs->AddInstruction(OP_JUMP_IF_FALSE, cond);
	SQInteger jzpos = fs->GetCurrentPos();
	Scope saved = OpenScope();
	Statement();
	// Closed before the back jump, so that captured locals of the body are closed on each pass and
	// the next pass starts with new ones.
	CloseScope(saved);
	fs->AddInstruction(OP_JUMP, 0, JumpTo(jmppos + 1));
	fs->SetIntructionParam(jzpos, 1, fs->GetCurrentPos() - jzpos);
	CloseLoop(mark, jmppos);
}

void SQCompiler::DoWhileStatement()
{
	SQFuncState *fs = func_state;
	Lex();
	SQInteger jmptrg = fs->GetCurrentPos();
	LoopMark mark = OpenLoop();
	Scope saved = OpenScope();
	Statement();
	CloseScope(saved);
	Expect(TK_WHILE);
	// A continue goes to the test, not to the start of the body.
	SQInteger continuetrg = fs->GetCurrentPos();
	Expect('(');
	CommaExpr();
	Expect(')');
	SQInteger cond = fs->PopTarget();
	// Offset 1 skips just the back jump that follows, leaving the loop.
	fs->AddInstruction(OP_JUMP_IF_FALSE, cond, 1);
	fs->AddInstruction(OP_JUMP, 0, JumpTo(jmptrg + 1));
	CloseLoop(mark, continuetrg);
}

// Source order is init, condition, step, body, but the step must run after the body. In one pass
// this is done by compiling the step in place, cutting its instructions out and appending them
// again behind the body.
void SQCompiler::ForStatement()
{
	SQFuncState *fs = func_state;
	Lex();
	Scope saved = OpenScope();
	Expect('(');
	if(token == TK_LOCAL) {
		LocalDeclStatement();
	}
	else if(token != ';') {
		CommaExpr();
		fs->PopTarget();
	}
	Expect(';');
	// The back jump lands on what follows, so the condition must begin with an instruction of its
	// own.
	fs->merge_allowed = false;
	SQInteger jmppos = fs->GetCurrentPos();
	// Stays -1 when the condition is left out; then there is no exit jump to patch and the loop
	// ends only by a break, return or exception.
	SQInteger jzpos = -1;
	if(token != ';') {
		CommaExpr();
		SQInteger cond = fs->PopTarget();
		fs->AddInstruction(OP_JUMP_IF_FALSE, cond);
		jzpos = fs->GetCurrentPos();
	}
	Expect(';');
	fs->merge_allowed = false;
	SQInteger expstart = fs->GetCurrentPos() + 1;
	if(token != ')') {
		CommaExpr();
		fs->PopTarget();
	}
	Expect(')');
	fs->merge_allowed = false;
	// The step expression runs after the body: set it aside.
	SQInteger expend = fs->GetCurrentPos();
	// An empty step gives 0, since `expend` is then one less than `expstart`. Offsets are
	// relative, so jumps within the step stay right when it moves as a whole.
	SQInteger expsize = expend - expstart + 1;
	sqvector<SQInstruction> step;
	for(SQInteger i = 0; i < expsize; i++) {
		step.push_back(fs->instructions[SQUnsignedInteger(expstart + i)]);
	}
	for(SQInteger i = 0; i < expsize; i++) {
		fs->instructions.pop_back();
	}
	LoopMark mark = OpenLoop();
	Statement();
	// A continue lands on the first step instruction, so the step still runs.
	SQInteger continuetrg = fs->GetCurrentPos();
	// Put back exactly as compiled: merging them anew could fold an
	// instruction that a jump inside the step expression lands on.
	for(SQUnsignedInteger i = 0; i < step.size(); i++) {
		fs->AppendRaw(step[i]);
	}
	fs->AddInstruction(OP_JUMP, 0, JumpTo(jmppos + 1));
	if(jzpos != -1) {
		fs->SetIntructionParam(jzpos, 1, fs->GetCurrentPos() - jzpos);
	}
	// The variables of the for header live in this outer scope, closed only after the back jump:
	// closures made in different passes capture the same variable.
	CloseScope(saved);
	CloseLoop(mark, continuetrg);
}

void SQCompiler::ForEachStatement()
{
	SQFuncState *fs = func_state;
	Lex();
	Expect('(');
	SQObjectPtr idxname;
	SQObjectPtr valname = Expect(TK_IDENTIFIER);
	if(token == ',') {
		idxname = valname;
		Lex();
		valname = Expect(TK_IDENTIFIER);
	}
	else {
		// '@' is a token of its own in the language, so no script name can clash with this hidden
		// variable or with the iterator's below.
		idxname = fs->CreateString("@INDEX@");
	}
	Expect(TK_IN);
	Scope saved = OpenScope();
	Expression();
	Expect(')');
	// The container's target stays on the target stack during the whole loop and is popped only
	// after it, so the body cannot reuse the slot.
	SQInteger container = fs->TopTarget();
	// Index, value and iterator must be pushed in this order and take adjacent slots: the loop
	// instructions are given only the index's slot.
	SQInteger indexpos = fs->PushLocalVariable(idxname);
	fs->AddInstruction(OP_LOAD_NULLS, indexpos, 1);
	SQInteger valuepos = fs->PushLocalVariable(valname);
	fs->AddInstruction(OP_LOAD_NULLS, valuepos, 1);
	SQInteger itrpos = fs->PushLocalVariable(fs->CreateString("@ITERATOR@"));
	fs->AddInstruction(OP_LOAD_NULLS, itrpos, 1);
	// The back jump and continue both return to OP_FOREACH, which stands right after this
	// position.
	SQInteger jmppos = fs->GetCurrentPos();
	fs->AddInstruction(OP_FOREACH, container, 0, indexpos);
	SQInteger foreachpos = fs->GetCurrentPos();
	fs->AddInstruction(OP_POST_FOREACH, container, 0, indexpos);
	LoopMark mark = OpenLoop();
	Statement();
	fs->AddInstruction(OP_JUMP, 0, JumpTo(jmppos + 1));
	// Both instructions get the distance from OP_FOREACH to the end of the loop, although
	// OP_POST_FOREACH stands one further on.
	fs->SetIntructionParam(foreachpos, 1, fs->GetCurrentPos() - foreachpos);
	fs->SetIntructionParam(foreachpos + 1, 1, fs->GetCurrentPos() - foreachpos);
	CloseLoop(mark, jmppos);
	fs->PopTarget();
	CloseScope(saved);
}

// Cases are tested one after another, each test directly before its body. A body that runs to its
// end falls into the next body, jumping over the test between them. Suppose the first test's jump
// is at 20 and its body ends at 24. The skipping jump is 25, and offset 5 sends a failed test to
// 26, where the second test starts. If that test ends at 28, the jump at 25 gets offset 3 and
// lands on 29, the second body.
void SQCompiler::SwitchStatement()
{
	SQFuncState *fs = func_state;
	Lex();
	Expect('(');
	CommaExpr();
	Expect(')');
	Expect('{');
	SQInteger value = fs->TopTarget();
	bool bfirst = true;
	SQInteger tonextcondjmp = -1;
	SQInteger skipcondjmp = -1;
	SQUnsignedInteger nbreaks = fs->unresolved_breaks.size();
	// Only the break list gets an entry: a continue inside a switch belongs to the loop around it.
	fs->break_targets.push_back(0);
	while(token == TK_CASE) {
		if(!bfirst) {
			fs->AddInstruction(OP_JUMP, 0, 0);
			skipcondjmp = fs->GetCurrentPos();
			// Patched after the skipping jump is appended, so that the failed test lands behind
			// it, on the next test.
			fs->SetIntructionParam(tonextcondjmp, 1, fs->GetCurrentPos() - tonextcondjmp);
		}
		Lex();
		Expression();
		Expect(':');
		SQInteger trg = fs->PopTarget();
		SQInteger tmp = trg;
		bool local = fs->IsLocal(SQUnsignedInteger(trg));
		// The target of a case such as `case x:` with a local x is x's own slot. Comparing into it
		// would overwrite the variable, so the result goes to a scratch slot.
		if(local) {
			tmp = fs->PushTarget();
		}
		fs->AddInstruction(OP_EQ, tmp, trg, value);
		fs->AddInstruction(OP_JUMP_IF_FALSE, tmp, 0);
		if(local) {
			fs->PopTarget();
		}
		if(skipcondjmp != -1) {
			fs->SetIntructionParam(skipcondjmp, 1, fs->GetCurrentPos() - skipcondjmp);
		}
		tonextcondjmp = fs->GetCurrentPos();
		Scope saved = OpenScope();
		StatementList();
		CloseScope(saved);
		bfirst = false;
	}
	if(tonextcondjmp != -1) {
		fs->SetIntructionParam(tonextcondjmp, 1, fs->GetCurrentPos() - tonextcondjmp);
		// The failed last test lands on what comes next: it must stay an
		// instruction of its own.
		fs->merge_allowed = false;
	}
	// After the default body only '}' is accepted, so default has to be the last label.
	if(token == TK_DEFAULT) {
		Lex();
		Expect(':');
		Scope saved = OpenScope();
		StatementList();
		CloseScope(saved);
	}
	Expect('}');
	fs->PopTarget();
	ResolveBreaks(nbreaks);
	fs->break_targets.pop_back();
}

void SQCompiler::LocalDeclStatement()
{
	SQFuncState *fs = func_state;
	Lex();
	if(token == TK_FUNCTION) {
		Lex();
		SQObjectPtr varname = Expect(TK_IDENTIFIER);
		Expect('(');
		CreateFunction(varname, false);
		fs->AddInstruction(OP_CLOSURE, fs->PushTarget(), SQInteger(fs->functions.size()) - 1, 0);
		fs->PopTarget();
		// The name is declared after the function is compiled, so inside the body it does not
		// refer to this local. The pop before it makes the variable take over the slot that holds
		// the closure.
		fs->PushLocalVariable(varname);
		return;
	}
	for(;;) {
		SQObjectPtr varname = Expect(TK_IDENTIFIER);
		if(token == '=') {
			Lex();
			Expression();
			// A computed value already lies in the slot the new variable will get. For `local b =
			// a` the popped slot is a's own, so dest differs and the value is moved.
			SQInteger src = fs->PopTarget();
			SQInteger dest = fs->PushTarget();
			if(dest != src) {
				fs->AddInstruction(OP_MOVE, dest, src);
			}
		}
		else {
			fs->AddInstruction(OP_LOAD_NULLS, fs->PushTarget(), 1);
		}
		// Popping the temporary and declaring the variable must follow each other directly: the
		// variable takes the slot that was just filled.
		fs->PopTarget();
		fs->PushLocalVariable(varname);
		if(token != ',') {
			break;
		}
		Lex();
	}
}

// `function A::f() {}` loads `this` and "A", fetches this.A, loads "f", builds the closure and
// stores it as a new slot. With a plain name the object is `this` itself. The last name also
// becomes the function's name.
void SQCompiler::FunctionStatement()
{
	SQFuncState *fs = func_state;
	Lex();
	SQObjectPtr id = Expect(TK_IDENTIFIER);
	fs->PushTarget(0);
	fs->AddInstruction(OP_LOAD, fs->PushTarget(), fs->GetConstant(id));
	while(token == TK_DOUBLE_COLON) {
		EmitBinaryOp(OP_GET);
		Lex();
		id = Expect(TK_IDENTIFIER);
		fs->AddInstruction(OP_LOAD, fs->PushTarget(), fs->GetConstant(id));
	}
	Expect('(');
	CreateFunction(id, false);
	fs->AddInstruction(OP_CLOSURE, fs->PushTarget(), SQInteger(fs->functions.size()) - 1, 0);
	EmitSlotWrite(OP_NEW_SLOT);
	fs->PopTarget();
}

void SQCompiler::ClassStatement()
{
	Lex();
	ExprState es = expr;
	// Keeps the last access of a name like a.b unfetched: the object and key stay on the target
	// stack for the OP_NEW_SLOT that follows the class body.
	expr.no_get = true;
	PrefixedExpr();
	switch(expr.kind) {
		case EXPR_SLOT:
			ClassExp();
			EmitSlotWrite(OP_NEW_SLOT);
			func_state->PopTarget();
			break;
		case EXPR_BASE:
			Error("'base' cannot be modified");
		case EXPR_VALUE:
			Error("invalid class name");
		default:
			Error("cannot create a class in a local with the syntax(class <local>)");
	}
	expr = es;
}

void SQCompiler::EnumStatement()
{
	SQFuncState *fs = func_state;
	Lex();
	SQObjectPtr id = Expect(TK_IDENTIFIER);
	Expect('{');
	SQObjectPtr table = fs->CreateTable();
	SQInteger nval = 0;
	while(token != '}') {
		SQObjectPtr key = Expect(TK_IDENTIFIER);
		SQObjectPtr val;
		if(token == '=') {
			Lex();
			val = ExpectScalar();
		}
		else {
			// The counter moves only for entries without a value: `enum E { A, B = 10, C }` gives
			// A 0, B 10 and C 1.
			val = nval++;
		}
		_table(table)->NewSlot(key, val);
		if(token == ',') {
			Lex();
		}
	}
	SQSharedState *ss = _ss(vm);
	if(sq_type(ss->_consttable) == OT_TABLE) {
		_table(ss->_consttable)->NewSlot(id, table);
	}
	// Consumes the closing '}'.
	Lex();
}

// Emits the trap, the guarded statement, the pop of the trap and a jump over the handler. With the
// trap at 5, the body to 9, the pop at 10 and the jump at 11, the trap's offset is 6 and leads to
// 12, the start of the handler.
void SQCompiler::TryCatchStatement()
{
	SQFuncState *fs = func_state;
	Lex();
	fs->AddInstruction(OP_PUSH_TRAP, 0, 0);
	fs->traps++;
	if(!fs->break_targets.empty()) {
		// A break or continue inside the try has to pop this trap too, so it is counted for the
		// innermost loop as well as for the function.
		fs->break_targets.top()++;
	}
	if(!fs->continue_targets.empty()) {
		fs->continue_targets.top()++;
	}
	SQInteger trappos = fs->GetCurrentPos();
	{
		Scope saved = OpenScope();
		Statement();
		CloseScope(saved);
	}
	// All three counts go down before the handler is compiled, since the trap is no longer set
	// while the handler runs.
	fs->traps--;
	if(!fs->break_targets.empty()) {
		fs->break_targets.top()--;
	}
	if(!fs->continue_targets.empty()) {
		fs->continue_targets.top()--;
	}
	fs->AddInstruction(OP_POP_TRAP, 1, 0);
	fs->AddInstruction(OP_JUMP, 0, 0);
	SQInteger jmppos = fs->GetCurrentPos();
	fs->SetIntructionParam(trappos, 1, jmppos - trappos);
	Expect(TK_CATCH);
	Expect('(');
	SQObjectPtr exid = Expect(TK_IDENTIFIER);
	Expect(')');
	{
		Scope saved = OpenScope();
		SQInteger ex_target = fs->PushLocalVariable(exid);
		// The slot that receives the exception is known only now, after the catch variable is
		// declared, so it is written back into the trap instruction.
		fs->SetIntructionParam(trappos, 0, ex_target);
		Statement();
		fs->SetIntructionParams(jmppos, 0, fs->GetCurrentPos() - jmppos, 0, 0);
		CloseScope(saved);
	}
}

// --- expressions ---------------------------------------------------------------

void SQCompiler::InvokeFresh(void (SQCompiler::*f)())
{
	// The caller's state is put back afterwards, so the only result of `f` the caller sees is the
	// target it pushed.
	ExprState es = expr;
	expr = { EXPR_VALUE, -1, false };
	(this->*f)();
	expr = es;
}

void SQCompiler::Expression()
{
	NestingGuard guard(*this);
	SQFuncState *fs = func_state;
	ExprState es = expr;
	expr = { EXPR_VALUE, -1, false };
	LogicalOrExp();
	switch(token) {
		case '=':
		case TK_NEWSLOT:
		case TK_MINUSEQ:
		case TK_PLUSEQ:
		case TK_MULEQ:
		case TK_DIVEQ:
		case TK_MODEQ: {
			// The next Lex replaces the operator token, and parsing the right side works on the
			// shared `expr`, so what is known about the left side is copied first.
			SQInteger op = token;
			SQInteger ds = expr.kind;
			SQInteger pos = expr.pos;
			if(ds == EXPR_VALUE) {
				Error("can't assign expression");
			}
			if(ds == EXPR_BASE) {
				Error("'base' cannot be modified");
			}
			Lex();
			// Recursing into the full expression makes assignment right associative: a = b = c
			// stores c in b, then that result in a.
			Expression();
			switch(op) {
				case TK_NEWSLOT:
					if(ds == EXPR_SLOT) {
						EmitSlotWrite(OP_NEW_SLOT);
					}
					else {
						Error("can't 'create' a local slot");
					}
					break;
				case '=':
					switch(ds) {
						case EXPR_LOCAL: {
							SQInteger src = fs->PopTarget();
							// The variable's slot stays on the target stack as the value of the
							// assignment.
							SQInteger dst = fs->TopTarget();
							fs->AddInstruction(OP_MOVE, dst, src);
							break;
						}
						case EXPR_SLOT:
							EmitSlotWrite(OP_SET);
							break;
						case EXPR_OUTER: {
							SQInteger src = fs->PopTarget();
							// Nothing was pushed for the outer on the left side, so a target is
							// pushed here for the value of the assignment.
							SQInteger dst = fs->PushTarget();
							fs->AddInstruction(OP_SET_OUTER, dst, pos, src);
							break;
						}
						default:
							break;
					}
					break;
				default:
					EmitCompoundArith(op, ds, pos);
					break;
			}
			break;
		}
		case '?': {
			Lex();
			SQInteger cond = fs->PopTarget();
			fs->AddInstruction(OP_JUMP_IF_FALSE, cond);
			SQInteger jzpos = fs->GetCurrentPos();
			// Both branches must deliver into this one slot, because the code after them cannot
			// know which was taken. Each branch moves its value here if it ended up elsewhere.
			SQInteger trg = fs->PushTarget();
			Expression();
			SQInteger first_exp = fs->PopTarget();
			if(trg != first_exp) {
				fs->AddInstruction(OP_MOVE, trg, first_exp);
			}
			SQInteger endfirstexp = fs->GetCurrentPos();
			fs->AddInstruction(OP_JUMP, 0, 0);
			SQInteger jmppos = fs->GetCurrentPos();
			Expect(':');
			Expression();
			SQInteger second_exp = fs->PopTarget();
			if(trg != second_exp) {
				fs->AddInstruction(OP_MOVE, trg, second_exp);
			}
			fs->SetIntructionParam(jmppos, 1, fs->GetCurrentPos() - jmppos);
			// The extra 1 skips the jump that ends the first branch, so a false condition lands on
			// the second.
			fs->SetIntructionParam(jzpos, 1, endfirstexp - jzpos + 1);
			fs->merge_allowed = false;
			break;
		}
		default:
			break;
	}
	expr = es;
}

// `a || b` and `a && b`: the left operand's value is the result unless the
// operator's jump falls through to the right operand, which recurses into
// the same level (right associative, within the nesting limit).
void SQCompiler::ShortCircuitExp(SQInteger op_token, SQOpcode op, void (SQCompiler::*operand)(),
                                 void (SQCompiler::*self)())
{
	SQFuncState *fs = func_state;
	(this->*operand)();
	if(token == op_token) {
		// Popping and pushing again gives the same slot for a temporary but a new one for a local
		// variable, which would otherwise be overwritten by the result.
		SQInteger first_exp = fs->PopTarget();
		SQInteger trg = fs->PushTarget();
		fs->AddInstruction(op, trg, 0, first_exp, 0);
		SQInteger jpos = fs->GetCurrentPos();
		if(trg != first_exp) {
			fs->AddInstruction(OP_MOVE, trg, first_exp);
		}
		Lex();
		{
			// The guards inside the operand are released when it returns, while this recursion
			// stays open for the rest of the chain. It therefore needs its own count for a long a
			// || b || c.
			NestingGuard guard(*this);
			InvokeFresh(self);
		}
		fs->merge_allowed = false;
		SQInteger second_exp = fs->PopTarget();
		if(trg != second_exp) {
			fs->AddInstruction(OP_MOVE, trg, second_exp);
		}
		fs->merge_allowed = false;
		fs->SetIntructionParam(jpos, 1, fs->GetCurrentPos() - jpos);
		expr.kind = EXPR_VALUE;
	}
}

void SQCompiler::LogicalOrExp()
{
	ShortCircuitExp(TK_OR, OP_OR, &SQCompiler::LogicalAndExp, &SQCompiler::LogicalOrExp);
}

void SQCompiler::LogicalAndExp()
{
	ShortCircuitExp(TK_AND, OP_AND, &SQCompiler::BitwiseOrExp, &SQCompiler::LogicalAndExp);
}

// Parses the right operand of a binary operator and combines it with the left one already on the
// target stack. The right one is popped first, so the instruction carries right before left: a - b
// with temporaries in slots 3 and 4 becomes OP_SUB 3, 4, 3. Callers loop over it, which makes
// these operators left associative.
void SQCompiler::BIN_EXP(SQOpcode op, void (SQCompiler::*f)(), SQInteger a3)
{
	SQFuncState *fs = func_state;
	expr.kind = EXPR_VALUE;
	Lex();
	InvokeFresh(f);
	SQInteger op1 = fs->PopTarget();
	SQInteger op2 = fs->PopTarget();
	fs->AddInstruction(op, fs->PushTarget(), op1, op2, a3);
	expr.kind = EXPR_VALUE;
}

void SQCompiler::BitwiseOrExp()
{
	BitwiseXorExp();
	while(token == '|') {
		BIN_EXP(OP_BITWISE, &SQCompiler::BitwiseXorExp, BIT_OR);
	}
}

void SQCompiler::BitwiseXorExp()
{
	BitwiseAndExp();
	while(token == '^') {
		BIN_EXP(OP_BITWISE, &SQCompiler::BitwiseAndExp, BIT_XOR);
	}
}

void SQCompiler::BitwiseAndExp()
{
	// Comparison binds tighter than the bit operators, as in C: `a & b == c` means a & (b == c).
	EqExp();
	while(token == '&') {
		BIN_EXP(OP_BITWISE, &SQCompiler::EqExp, BIT_AND);
	}
}

void SQCompiler::EqExp()
{
	CompExp();
	for(;;) {
		switch(token) {
			case TK_EQ: BIN_EXP(OP_EQ, &SQCompiler::CompExp); break;
			case TK_NE: BIN_EXP(OP_NE, &SQCompiler::CompExp); break;
			case TK_3WAYSCMP: BIN_EXP(OP_CMP, &SQCompiler::CompExp, CMP_THREE_WAY); break;
			default: return;
		}
	}
}

void SQCompiler::CompExp()
{
	ShiftExp();
	for(;;) {
		switch(token) {
			case '>': BIN_EXP(OP_CMP, &SQCompiler::ShiftExp, CMP_GREATER); break;
			case '<': BIN_EXP(OP_CMP, &SQCompiler::ShiftExp, CMP_LESS); break;
			case TK_GE: BIN_EXP(OP_CMP, &SQCompiler::ShiftExp, CMP_GREATER_EQUAL); break;
			case TK_LE: BIN_EXP(OP_CMP, &SQCompiler::ShiftExp, CMP_LESS_EQUAL); break;
			case TK_IN: BIN_EXP(OP_EXISTS, &SQCompiler::ShiftExp); break;
			case TK_INSTANCEOF: BIN_EXP(OP_INSTANCEOF, &SQCompiler::ShiftExp); break;
			default: return;
		}
	}
}

void SQCompiler::ShiftExp()
{
	PlusExp();
	for(;;) {
		switch(token) {
			case TK_USHIFTR: BIN_EXP(OP_BITWISE, &SQCompiler::PlusExp, BIT_USHR); break;
			case TK_SHIFTL: BIN_EXP(OP_BITWISE, &SQCompiler::PlusExp, BIT_SHL); break;
			case TK_SHIFTR: BIN_EXP(OP_BITWISE, &SQCompiler::PlusExp, BIT_SHR); break;
			default: return;
		}
	}
}

SQOpcode SQCompiler::ChooseArithOpByToken(SQInteger tok)
{
	switch(tok) {
		case TK_PLUSEQ:
		case '+': return OP_ADD;
		case TK_MINUSEQ:
		case '-': return OP_SUB;
		case TK_MULEQ:
		case '*': return OP_MUL;
		case TK_DIVEQ:
		case '/': return OP_DIV;
		// The default also takes any other token, so callers must pass only arithmetic ones.
		default: return OP_MOD;  // TK_MODEQ and '%'
	}
}

// OP_COMPOUND_ARITH gets the operation as a character code in its last operand, not as an opcode.
SQInteger SQCompiler::ChooseCompArithCharByToken(SQInteger tok)
{
	switch(tok) {
		case TK_MINUSEQ: return '-';
		case TK_PLUSEQ: return '+';
		case TK_MULEQ: return '*';
		case TK_DIVEQ: return '/';
		default: return '%';  // TK_MODEQ
	}
}

void SQCompiler::PlusExp()
{
	MultExp();
	while(token == '+' || token == '-') {
		BIN_EXP(ChooseArithOpByToken(token), &SQCompiler::MultExp);
	}
}

void SQCompiler::MultExp()
{
	PrefixedExpr();
	while(token == '*' || token == '/' || token == '%') {
		BIN_EXP(ChooseArithOpByToken(token), &SQCompiler::PrefixedExpr);
	}
}

// Decides, by the token after a name or member access, whether to load its value now. Before an
// assignment, a call or a postfix ++/-- on the same line it must stay unfetched, since these need
// the object and key or the outer's index.
bool SQCompiler::WantsValue() const
{
	switch(token) {
		case '=':
		case '(':
		case TK_NEWSLOT:
		case TK_MODEQ:
		case TK_MULEQ:
		case TK_DIVEQ:
		case TK_MINUSEQ:
		case TK_PLUSEQ:
			return false;
		case TK_PLUSPLUS:
		case TK_MINUSMINUS:
			if(!AtStatementEnd()) {
				return false;
			}
			break;
		default:
			break;
	}
	// Under `no_get` only the inner steps are fetched: for delete a.b.c, a and a.b are loaded
	// because a '.' follows, and c is left as a key.
	return !expr.no_get || token == '.' || token == '[';
}

void SQCompiler::PrefixedExpr()
{
	SQFuncState *fs = func_state;
	Factor();
	for(;;) {
		switch(token) {
			case '.':
			case '[': {
				if(token == '.') {
					Lex();
					SQObjectPtr name = Expect(TK_IDENTIFIER);
					fs->AddInstruction(OP_LOAD, fs->PushTarget(), fs->GetConstant(name));
				}
				else {
					// An entry [key] = value on a new line of a table would otherwise be read as
					// an index into the value before it.
					if(lexer.prev_token == '\n') {
						Error("cannot brake deref/or comma needed after [exp]=exp slot declaration");
					}
					Lex();
					Expression();
					Expect(']');
				}
				if(expr.kind == EXPR_BASE) {
					// A member of base is fetched at once and becomes a plain value. It cannot be
					// assigned, and base.f() takes the default case below, so the method runs with
					// the current `this` rather than the base class.
					EmitBinaryOp(OP_GET);
					expr.kind = EXPR_VALUE;
					expr.pos = fs->TopTarget();
				}
				else {
					if(WantsValue()) {
						EmitBinaryOp(OP_GET);
					}
					expr.kind = EXPR_SLOT;
				}
				break;
			}
			case TK_MINUSMINUS:
			case TK_PLUSPLUS: {
				// Must agree with WantsValue: a ++ on the next line starts a new statement, and
				// there the access was already fetched.
				if(AtStatementEnd()) {
					return;
				}
				SQInteger diff = (token == TK_MINUSMINUS) ? -1 : 1;
				Lex();
				switch(expr.kind) {
					case EXPR_VALUE:
						Error("can't '++' or '--' an expression");
					case EXPR_BASE:
						Error("'base' cannot be modified");
					case EXPR_SLOT:
						// Reached by ++a.b++ or delete a.b++, where the outer operator already
						// claims the unfetched slot.
						if(expr.no_get) {
							Error("can't '++' or '--' an expression");
						}
						EmitBinaryOp(OP_POST_INC, diff);
						break;
					case EXPR_LOCAL: {
						SQInteger src = fs->PopTarget();
						// The result is a new slot for the old value, apart from the variable,
						// which is changed in place.
						fs->AddInstruction(OP_POST_INC_LOCAL, fs->PushTarget(), src, 0, diff);
						break;
					}
					case EXPR_OUTER: {
						// An outer cannot be changed in place: tmp2 receives its value, is stepped
						// and written back, while tmp1 keeps the old value and stays as the
						// result.
						SQInteger tmp1 = fs->PushTarget();
						SQInteger tmp2 = fs->PushTarget();
						fs->AddInstruction(OP_GET_OUTER, tmp2, expr.pos);
						fs->AddInstruction(OP_POST_INC_LOCAL, tmp1, tmp2, 0, diff);
						fs->AddInstruction(OP_SET_OUTER, tmp2, expr.pos, tmp2);
						fs->PopTarget();
						break;
					}
					default:
						break;
				}
				expr.kind = EXPR_VALUE;
				return;
			}
			case '(':
				switch(expr.kind) {
					case EXPR_SLOT: {
						// The object and key are replaced by two adjacent targets, the callee and
						// the `this` for it. FunctionCallArgs expects exactly this pair below the
						// arguments.
						SQInteger key = fs->PopTarget();
						SQInteger table = fs->PopTarget();
						SQInteger closure = fs->PushTarget();
						SQInteger ttarget = fs->PushTarget();
						fs->AddInstruction(OP_PREP_CALL, closure, key, table, ttarget);
						break;
					}
					case EXPR_OUTER:
						fs->AddInstruction(OP_GET_OUTER, fs->PushTarget(), expr.pos);
						fs->AddInstruction(OP_MOVE, fs->PushTarget(), 0);
						break;
					default:
						// A callee that is not a member access is called with the current `this`,
						// from slot 0.
						fs->AddInstruction(OP_MOVE, fs->PushTarget(), 0);
						break;
				}
				expr.kind = EXPR_VALUE;
				Lex();
				FunctionCallArgs();
				break;
			default:
				return;
		}
	}
}

// Resolves a name in the order local, captured variable, constant, member of `this`. An inner name
// therefore hides a constant of the same name, and an unknown name is no compile error but a
// lookup at run time.
void SQCompiler::FactorName(SQInteger tok)
{
	SQFuncState *fs = func_state;
	SQObjectPtr id;
	switch(tok) {
		case TK_THIS: id = fs->CreateString("this"); break;
		case TK_CONSTRUCTOR: id = fs->CreateString("constructor"); break;
		default: id = fs->CreateString(lexer.text_value); break;
	}
	Lex();
	SQInteger pos;
	SQObject constant;
	if((pos = fs->GetLocalVariable(id)) != -1) {
		fs->PushTarget(pos);
		expr.kind = EXPR_LOCAL;
		expr.pos = pos;
	}
	else if((pos = fs->GetOuterVariable(id)) != -1) {
		if(WantsValue()) {
			expr.kind = EXPR_VALUE;
			expr.pos = -1;
			fs->AddInstruction(OP_GET_OUTER, fs->PushTarget(), pos);
		}
		else {
			expr.kind = EXPR_OUTER;
			expr.pos = pos;
		}
	}
	else if(fs->IsConstant(id, constant)) {
		SQObjectPtr constval;
		SQObjectPtr holder(constant);
		if(sq_type(holder) == OT_TABLE) {
			// An enum's name alone is not a value; a member must follow, and it is replaced by its
			// literal here.
			Expect('.');
			SQObjectPtr constid = Expect(TK_IDENTIFIER);
			if(!_table(holder)->Get(constid, constval)) {
				Error("invalid constant [%s.%s]", _stringval(id), _stringval(constid));
			}
		}
		else {
			constval = holder;
		}
		switch(sq_type(constval)) {
			case OT_INTEGER:
				EmitIntLoad(_integer(constval));
				break;
			case OT_FLOAT:
				EmitFloatLoad(_float(constval));
				break;
			case OT_BOOL:
				fs->AddInstruction(OP_LOAD_BOOL, fs->PushTarget(), _integer(constval));
				break;
			case OT_NULL:
				// A null constant (the host may put one there) is no literal key.
				fs->AddInstruction(OP_LOAD_NULLS, fs->PushTarget(), 1);
				break;
			default:
				fs->AddInstruction(OP_LOAD, fs->PushTarget(), fs->GetConstant(constval));
				break;
		}
		expr.kind = EXPR_VALUE;
		expr.pos = -1;
	}
	else {
		// Neither local, captured nor constant: a member of `this`.
		fs->PushTarget(0);
		fs->AddInstruction(OP_LOAD, fs->PushTarget(), fs->GetConstant(id));
		if(WantsValue()) {
			EmitBinaryOp(OP_GET);
		}
		expr.kind = EXPR_SLOT;
	}
}

void SQCompiler::Factor()
{
	NestingGuard guard(*this);
	SQFuncState *fs = func_state;
	switch(token) {
		case TK_STRING_LITERAL:
			fs->AddInstruction(OP_LOAD, fs->PushTarget(),
			                   fs->GetConstant(fs->CreateString(lexer.text_value, lexer.TextLength())));
			Lex();
			break;
		case TK_BASE:
			Lex();
			fs->AddInstruction(OP_GET_BASE, fs->PushTarget());
			expr.kind = EXPR_BASE;
			expr.pos = fs->TopTarget();
			return;
		case TK_IDENTIFIER:
		case TK_CONSTRUCTOR:
		case TK_THIS:
			FactorName(token);
			return;
		case TK_DOUBLE_COLON:
			fs->AddInstruction(OP_LOAD_ROOT, fs->PushTarget());
			expr.kind = EXPR_SLOT;
			// The name after :: is taken as a member of the root table.
			token = '.';
			return;
		case TK_NULL:
			// Pushes one slot; the last operand is the number of slots to set to null.
			fs->AddInstruction(OP_LOAD_NULLS, fs->PushTarget(), 1);
			Lex();
			break;
		case TK_INTEGER:
			EmitIntLoad(lexer.int_value);
			Lex();
			break;
		case TK_FLOAT:
			EmitFloatLoad(lexer.float_value);
			Lex();
			break;
		case TK_TRUE:
		case TK_FALSE:
			fs->AddInstruction(OP_LOAD_BOOL, fs->PushTarget(), token == TK_TRUE ? 1 : 0);
			Lex();
			break;
		case '[': {
			fs->AddInstruction(OP_NEW_OBJECT, fs->PushTarget(), 0, 0, NEW_ARRAY);
			// The element count is not known until ']' is reached, so the position is kept and the
			// count patched in as a size for the new array.
			SQInteger apos = fs->GetCurrentPos();
			SQInteger key = 0;
			Lex();
			while(token != ']') {
				Expression();
				if(token == ',') {
					Lex();
				}
				// Each value is appended as soon as it is computed and its slot freed, so a long
				// array literal does not use a slot per element.
				SQInteger val = fs->PopTarget();
				SQInteger array = fs->TopTarget();
				fs->AddInstruction(OP_APPEND_ARRAY, array, val, APPEND_STACK);
				key++;
			}
			fs->SetIntructionParam(apos, 1, key);
			Lex();
			break;
		}
		case '{':
			fs->AddInstruction(OP_NEW_OBJECT, fs->PushTarget(), 0, 0, NEW_TABLE);
			Lex();
			ParseTableOrClass(',', '}');
			break;
		case TK_FUNCTION:
			FunctionExp(false);
			break;
		case '@':
			FunctionExp(true);
			break;
		case TK_CLASS:
			Lex();
			ClassExp();
			break;
		case '-':
			Lex();
			switch(token) {
				// A minus before a number literal is folded into the constant; anything else is
				// negated at run time.
				case TK_INTEGER:
					EmitIntLoad(wrap_neg(lexer.int_value));
					Lex();
					break;
				case TK_FLOAT:
					EmitFloatLoad(-lexer.float_value);
					Lex();
					break;
				default:
					EmitUnary(OP_NEG);
					break;
			}
			break;
		case '!':
			Lex();
			EmitUnary(OP_NOT);
			break;
		case '~':
			Lex();
			if(token == TK_INTEGER) {
				EmitIntLoad(~lexer.int_value);
				Lex();
				break;
			}
			EmitUnary(OP_BIT_NOT);
			break;
		case TK_TYPEOF:
			Lex();
			EmitUnary(OP_TYPEOF);
			break;
		case TK_RESUME:
			Lex();
			EmitUnary(OP_RESUME);
			break;
		case TK_CLONE:
			Lex();
			EmitUnary(OP_CLONE);
			break;
		case TK_RAWCALL:
			Lex();
			Expect('(');
			FunctionCallArgs(true);
			break;
		case TK_MINUSMINUS:
		case TK_PLUSPLUS:
			PrefixIncDec(token);
			break;
		case TK_DELETE:
			DeleteExpr();
			break;
		case '(':
			Lex();
			CommaExpr();
			// Marked as a plain value below, a parenthesized access has lost its object: (a.b)()
			// is called with the current `this`, and (a) = 1 is refused.
			Expect(')');
			break;
		case TK___LINE__:
			EmitIntLoad(lexer.current_line);
			Lex();
			break;
		case TK___FILE__:
			// Without a source name there is nothing to load but null; a
			// null is no key of the literal table.
			if(sq_type(source_name) == OT_NULL) {
				fs->AddInstruction(OP_LOAD_NULLS, fs->PushTarget(), 1);
			}
			else {
				fs->AddInstruction(OP_LOAD, fs->PushTarget(), fs->GetConstant(source_name));
			}
			Lex();
			break;
		default:
			Error("expression expected");
	}
	expr.kind = EXPR_VALUE;
	expr.pos = -1;
}

void SQCompiler::EmitIntLoad(SQInteger value)
{
	SQFuncState *fs = func_state;
	// Values in this range travel in the instruction's operand. Others, including -2147483648, are
	// put among the function's literals.
	if(value >= -2147483647 && value <= 2147483647) {
		fs->AddInstruction(OP_LOAD_INT, fs->PushTarget(), value);
	}
	else {
		fs->AddInstruction(OP_LOAD, fs->PushTarget(), fs->GetNumericConstant(value));
	}
}

void SQCompiler::EmitFloatLoad(SQFloat value)
{
	SQInt32 bits;
	static_assert(sizeof(bits) == sizeof(value), "a float travels in the 32-bit operand");
	// Copies the bit pattern rather than converting the number, so 1.0 travels as 1065353216 and
	// fractions are not lost.
	memcpy(&bits, &value, sizeof(bits));
	func_state->AddInstruction(OP_LOAD_FLOAT, func_state->PushTarget(), bits);
}

// The operand is a prefixed expression, so -a.b negates a.b, and -a * b is (-a) * b.
void SQCompiler::EmitUnary(SQOpcode op)
{
	// The operand starts a fresh state: a caller's no_get must not leave
	// a member access of the operand unfetched.
	InvokeFresh(&SQCompiler::PrefixedExpr);
	SQInteger src = func_state->PopTarget();
	func_state->AddInstruction(op, func_state->PushTarget(), src);
}

// Unlike BIN_EXP, it emits the lower target first: object, then key. `a3` carries the step for the
// increment instructions.
void SQCompiler::EmitBinaryOp(SQOpcode op, SQInteger a3)
{
	SQFuncState *fs = func_state;
	SQInteger p2 = fs->PopTarget();
	SQInteger p1 = fs->PopTarget();
	fs->AddInstruction(op, fs->PushTarget(), p1, p2, a3);
}

// Expects object, key and value on the target stack, the value on top, and replaces the three with
// one target for the result.
void SQCompiler::EmitSlotWrite(SQOpcode op)
{
	SQFuncState *fs = func_state;
	SQInteger val = fs->PopTarget();
	SQInteger key = fs->PopTarget();
	SQInteger src = fs->PopTarget();
	fs->AddInstruction(op, fs->PushTarget(), src, key, val);
}

void SQCompiler::EmitCompoundArith(SQInteger tok, SQInteger kind, SQInteger pos)
{
	SQFuncState *fs = func_state;
	switch(kind) {
		case EXPR_LOCAL: {
			SQInteger val = fs->PopTarget();
			SQInteger src = fs->PopTarget();
			// The variable's own slot becomes the value of the expression; no temporary is needed.
			fs->PushTarget(src);
			fs->AddInstruction(ChooseArithOpByToken(tok), src, val, src, 0);
			fs->merge_allowed = false;
			break;
		}
		case EXPR_SLOT: {
			SQInteger val = fs->PopTarget();
			SQInteger key = fs->PopTarget();
			SQInteger src = fs->PopTarget();
			// The instruction has too few operands, so two slots share one: source 3 and value 5
			// give 196613. Both numbers must fit in 16 bits.
			fs->AddInstruction(OP_COMPOUND_ARITH, fs->PushTarget(), (src << 16) | val, key,
			                   ChooseCompArithCharByToken(tok));
			break;
		}
		case EXPR_OUTER: {
			// The value is read but not popped yet, so that tmp gets a slot of its own and both
			// operands survive until the operation.
			SQInteger val = fs->TopTarget();
			SQInteger tmp = fs->PushTarget();
			fs->AddInstruction(OP_GET_OUTER, tmp, pos);
			fs->AddInstruction(ChooseArithOpByToken(tok), tmp, val, tmp, 0);
			fs->PopTarget();
			fs->PopTarget();
			fs->AddInstruction(OP_SET_OUTER, fs->PushTarget(), pos, tmp);
			break;
		}
		default:
			break;
	}
}

// Arguments must lie in adjacent slots above the callee. A local used as an argument has its
// target at the variable's own slot, so it is copied to the next free one.
void SQCompiler::CopyIfLocal()
{
	SQFuncState *fs = func_state;
	SQInteger trg = fs->TopTarget();
	if(fs->IsLocal(SQUnsignedInteger(trg))) {
		trg = fs->PopTarget();
		fs->AddInstruction(OP_MOVE, fs->PushTarget(), trg);
	}
}

void SQCompiler::FunctionCallArgs(bool rawcall)
{
	SQFuncState *fs = func_state;
	// Starts at 1 for `this`, which the caller has already pushed.
	SQInteger nargs = 1;
	while(token != ')') {
		Expression();
		CopyIfLocal();
		nargs++;
		if(token == ',') {
			Lex();
			if(token == ')') {
				Error("expression expected, found ')'");
			}
		}
	}
	Lex();
	if(rawcall) {
		if(nargs < 3) {
			Error("rawcall requires at least 2 parameters (callee and this)");
		}
		// In a rawcall the callee and `this` come as the first two arguments. rawcall(f, t, 1)
		// counts 4, leaving 2: t and 1. One pop removes the 1, then t's slot becomes the stack
		// base and f's the closure.
		nargs -= 2;
	}
	for(SQInteger i = 0; i < nargs - 1; i++) {
		fs->PopTarget();
	}
	SQInteger stackbase = fs->PopTarget();
	SQInteger closure = fs->PopTarget();
	fs->AddInstruction(OP_CALL, fs->PushTarget(), closure, stackbase, nargs);
}

void SQCompiler::PrefixIncDec(SQInteger tok)
{
	SQFuncState *fs = func_state;
	SQInteger diff = (tok == TK_MINUSMINUS) ? -1 : 1;
	Lex();
	ExprState es = expr;
	expr.no_get = true;
	PrefixedExpr();
	switch(expr.kind) {
		case EXPR_VALUE:
			Error("can't '++' or '--' an expression");
		case EXPR_BASE:
			Error("'base' cannot be modified");
		case EXPR_SLOT:
			EmitBinaryOp(OP_INC, diff);
			break;
		case EXPR_LOCAL: {
			// The slot is kept on the target stack: the prefix form yields the new value, so the
			// variable itself can serve as the result.
			SQInteger src = fs->TopTarget();
			fs->AddInstruction(OP_INC_LOCAL, src, src, 0, diff);
			break;
		}
		case EXPR_OUTER: {
			SQInteger tmp = fs->PushTarget();
			fs->AddInstruction(OP_GET_OUTER, tmp, expr.pos);
			fs->AddInstruction(OP_INC_LOCAL, tmp, tmp, 0, diff);
			fs->AddInstruction(OP_SET_OUTER, tmp, expr.pos, tmp);
			break;
		}
		default:
			break;
	}
	expr = es;
}

void SQCompiler::DeleteExpr()
{
	Lex();
	ExprState es = expr;
	expr.no_get = true;
	PrefixedExpr();
	switch(expr.kind) {
		case EXPR_VALUE:
			Error("can't delete an expression");
		case EXPR_SLOT:
			EmitBinaryOp(OP_DELETE);
			break;
		case EXPR_BASE:
			Error("'base' cannot be modified");
		default:
			Error("cannot delete an (outer) local");
	}
	expr = es;
}

// --- function, table and class literals -------------------------------------

void SQCompiler::CreateFunction(const SQObjectPtr &name, bool lambda)
{
	SQFuncState *fs = func_state;
	SQFuncState *funcstate = fs->PushChildState(_ss(vm));
	funcstate->name = name;
	funcstate->AddParameter(fs->CreateString("this"));
	funcstate->source_name = source_name;
	SQInteger defparams = 0;
	while(token != ')') {
		if(token == TK_VARPARAMS) {
			if(defparams > 0) {
				Error("function with default parameters cannot have variable number of parameters");
			}
			funcstate->AddParameter(fs->CreateString("vargv"));
			funcstate->var_params = true;
			Lex();
			if(token != ')') {
				Error("expected ')'");
			}
			break;
		}
		SQObjectPtr paramname = Expect(TK_IDENTIFIER);
		funcstate->AddParameter(paramname);
		if(token == '=') {
			Lex();
			// `func_state` is still the enclosing function here, so default values are computed
			// there, when the closure is created, not on each call.
			Expression();
			// The child records the parent's slots that hold the defaults. They are popped below,
			// yet stay intact because callers emit OP_CLOSURE before anything else can overwrite
			// them.
			funcstate->default_params.push_back(fs->TopTarget());
			defparams++;
		}
		else if(defparams > 0) {
			Error("expected '='");
		}
		if(token == ',') {
			Lex();
		}
		else if(token != ')') {
			Error("expected ')' or ','");
		}
	}
	Expect(')');
	for(SQInteger n = 0; n < defparams; n++) {
		fs->PopTarget();
	}

	Scope saved_scope = scope;
	// The body starts a stack of its own, so the enclosing scope must not be used to close its
	// locals; it is restored after the build.
	scope = { funcstate->outers, funcstate->GetStackSize() };
	func_state = funcstate;
	if(lambda) {
		Expression();
		SQInteger val = funcstate->PopTarget();
		funcstate->AddInstruction(OP_RETURN, 1, val);
	}
	else {
		Statement(false);
	}
	funcstate->AddLineInfos(lexer.prev_token == '\n' ? lexer.last_token_line : lexer.current_line, line_info, true);
	// Ends bodies that run off their end. It is emitted even after an explicit return.
	funcstate->AddInstruction(OP_RETURN, -1);
	funcstate->SetStackSize(0);
	SQObjectPtr proto(funcstate->BuildProto());
	func_state = fs;
	scope = saved_scope;
	fs->functions.push_back(proto);
	fs->PopChildState();
}

void SQCompiler::FunctionExp(bool lambda)
{
	Lex();
	Expect('(');
	CreateFunction(SQObjectPtr(), lambda);
	SQFuncState *fs = func_state;
	// The last operand marks a closure made from a lambda.
	fs->AddInstruction(OP_CLOSURE, fs->PushTarget(), SQInteger(fs->functions.size()) - 1, lambda ? 1 : 0);
}

// Fills the object whose slot is on top of the target stack. The separator selects the syntax: ','
// for tables and attribute lists, ';' for class bodies, where attributes and static are allowed.
// Separators between entries may be left out.
void SQCompiler::ParseTableOrClass(SQInteger separator, SQInteger terminator)
{
	SQFuncState *fs = func_state;
	// The caller must have emitted OP_NEW_OBJECT last, since for a table the entry count is
	// patched into the instruction at this position.
	SQInteger tpos = fs->GetCurrentPos();
	SQInteger nkeys = 0;
	while(token != terminator) {
		bool hasattrs = false;
		bool isstatic = false;
		if(separator == ';') {
			if(token == TK_ATTR_OPEN) {
				fs->AddInstruction(OP_NEW_OBJECT, fs->PushTarget(), 0, 0, NEW_TABLE);
				Lex();
				ParseTableOrClass(',', TK_ATTR_CLOSE);
				hasattrs = true;
			}
			if(token == TK_STATIC) {
				isstatic = true;
				Lex();
			}
		}
		switch(token) {
			case TK_FUNCTION:
			case TK_CONSTRUCTOR: {
				SQInteger tk = token;
				Lex();
				SQObjectPtr id = tk == TK_FUNCTION ? Expect(TK_IDENTIFIER) : SQObjectPtr(fs->CreateString("constructor"));
				Expect('(');
				// The key is loaded before the function is compiled, so that the closure ends up
				// directly above it as the value.
				fs->AddInstruction(OP_LOAD, fs->PushTarget(), fs->GetConstant(id));
				CreateFunction(id, false);
				fs->AddInstruction(OP_CLOSURE, fs->PushTarget(), SQInteger(fs->functions.size()) - 1, 0);
				break;
			}
			case '[':
				Lex();
				CommaExpr();
				Expect(']');
				Expect('=');
				Expression();
				break;
			case TK_STRING_LITERAL:
				// A quoted key with a colon is accepted in tables only; in a class body it falls
				// through and fails as a missing identifier.
				if(separator == ',') {
					SQObjectPtr key = Expect(TK_STRING_LITERAL);
					fs->AddInstruction(OP_LOAD, fs->PushTarget(), fs->GetConstant(key));
					Expect(':');
					Expression();
					break;
				}
				[[fallthrough]];
			default: {
				SQObjectPtr key = Expect(TK_IDENTIFIER);
				fs->AddInstruction(OP_LOAD, fs->PushTarget(), fs->GetConstant(key));
				Expect('=');
				Expression();
				break;
			}
		}
		if(token == separator) {
			Lex();
		}
		nkeys++;
		SQInteger val = fs->PopTarget();
		SQInteger key = fs->PopTarget();
		// The attribute table lies directly below the key. It has no operand of its own in the
		// instruction, only a flag that it is there.
		if(hasattrs) {
			fs->PopTarget();
		}
		SQInteger flags = (hasattrs ? SLOT_HAS_ATTRIBUTES : 0) | (isstatic ? SLOT_IS_STATIC : 0);
		SQInteger table = fs->TopTarget();
		if(separator == ',') {
			fs->AddInstruction(OP_NEW_SLOT, 0xFF, table, key, val);
		}
		else {
			fs->AddInstruction(OP_NEW_SLOT_ATTRS, flags, table, key, val);
		}
	}
	if(separator == ',') {
		fs->SetIntructionParam(tpos, 1, nkeys);
	}
	Lex();
}

void SQCompiler::ClassExp()
{
	SQFuncState *fs = func_state;
	// -1 stands for a missing base class or attribute table and goes into the instruction as it
	// is.
	SQInteger base = -1;
	SQInteger attrs = -1;
	if(token == TK_EXTENDS) {
		Lex();
		Expression();
		base = fs->TopTarget();
	}
	if(token == TK_ATTR_OPEN) {
		Lex();
		fs->AddInstruction(OP_NEW_OBJECT, fs->PushTarget(), 0, 0, NEW_TABLE);
		ParseTableOrClass(',', TK_ATTR_CLOSE);
		attrs = fs->TopTarget();
	}
	Expect('{');
	// Popped in reverse order of pushing. The slots remain valid as operands, because
	// OP_NEW_OBJECT is the next instruction emitted.
	if(attrs != -1) {
		fs->PopTarget();
	}
	if(base != -1) {
		fs->PopTarget();
	}
	fs->AddInstruction(OP_NEW_OBJECT, fs->PushTarget(), base, attrs, NEW_CLASS);
	ParseTableOrClass(';', '}');
}

// --- readers ---------------------------------------------------------------------

struct BufferState {
	const SQChar *buf;
	SQInteger ptr;
	SQInteger size;
};

SQInteger buffer_reader(SQUserPointer up)
{
	BufferState *b = static_cast<BufferState *>(up);
	if(b->ptr >= b->size) {
		return 0;
	}
	// The cast keeps bytes above 127 positive: 0xE9 is returned as 233 and not as a negative
	// number. 0 marks the end of the text.
	return static_cast<unsigned char>(b->buf[b->ptr++]);
}

} // namespace

bool Compile(SQVM *vm, SQLEXREADFUNC rg, SQUserPointer up, const SQChar *sourcename, SQObjectPtr &out,
             bool raiseerror, bool lineinfo)
{
	SQCompiler p(vm, rg, up, sourcename, raiseerror, lineinfo);
	return p.Compile(out);
}

bool CompileBuffer(SQVM *vm, const SQChar *text, SQInteger size, const SQChar *sourcename, SQObjectPtr &out,
                   bool raiseerror, bool lineinfo)
{
	// May live on this stack frame, since the reader is only used until Compile returns.
	BufferState b = { text, 0, size };
	return Compile(vm, buffer_reader, &b, sourcename, out, raiseerror, lineinfo);
}

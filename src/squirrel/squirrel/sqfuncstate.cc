// The compiler's workspace for one function: stack slots, names, literals,
// the instruction list and the prototype built from it.

#include "sqfuncstate.h"

#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"

#include <cstdlib>

// Sets up an empty workspace. Two script tables back it: literals maps each constant to its index
// in the prototype's literal list, and strings holds on to objects created during compilation. A
// null parent marks the outermost function, which ends the search in GetOuterVariable and rules
// out tail calls in AddInstruction.
SQFuncState::SQFuncState(SQSharedState *ss, SQFuncState *parent_state, SQLexErrorFunc efunc, void *ed) :
	return_expr_start(0), max_stack(0), var_params(false), is_generator(false), literal_count(0),
	parent(parent_state), last_line(0), traps(0), outers(0), merge_allowed(true), shared_state(ss),
	error_function(efunc), error_target(ed)
{
	literals = SQTable::Create(ss, 0);
	strings = SQTable::Create(ss, 0);
}

// A state owns its children, so nested states still open when compilation is abandoned are deleted
// here, innermost last in the list first.
SQFuncState::~SQFuncState()
{
	while(!children.empty()) {
		PopChildState();
	}
}

void SQFuncState::Error(const SQChar *err)
{
	error_function(error_target, err);
	// The error function leaves by the compiler's exit; it never comes back.
	std::abort();
}

// The child reports errors through the same function and target as its parent, and its parent link
// is what lets it capture the enclosing function's variables. It stays owned by the children list
// until PopChildState deletes it.
SQFuncState *SQFuncState::PushChildState(SQSharedState *ss)
{
	SQFuncState *child = sq_new_object<SQFuncState>(ss, this, error_function, error_target);
	children.push_back(child);
	return child;
}

void SQFuncState::PopChildState()
{
	SQFuncState *child = children.top();
	children.pop_back();
	sq_delete_object(child);
}

// Runs after each growth of locals. max_stack is a high-water mark that never shrinks, because
// BuildProto uses it as the frame size and the frame must fit the deepest moment of the function.
void SQFuncState::CheckSlotLimit()
{
	// Every slot goes into 8-bit operands: slot 256 cannot be named.
	if(locals.size() > SQ_MAX_FUNC_SLOTS) {
		Error("internal compiler error: too many locals");
	}
	if(SQInteger(locals.size()) > max_stack) {
		max_stack = SQInteger(locals.size());
	}
}

// A temporary is a locals entry whose name is null. That null name is how PopTarget, IsLocal and
// SetStackSize tell it from a declared variable.
SQInteger SQFuncState::AllocStackPos()
{
	SQInteger npos = SQInteger(locals.size());
	locals.push_back(SQLocalVarEntry());
	CheckSlotLimit();
	return npos;
}

// With -1 a fresh temporary slot is taken; any other n is reused as it stands, so an expression
// can name a local variable's slot as its target without a copy. With two locals in slots 0 and 1,
// PushTarget() gives 2, while PushTarget(0) leaves the slot count at 2.
SQInteger SQFuncState::PushTarget(SQInteger n)
{
	if(n != -1) {
		targets.push_back(n);
		return n;
	}
	n = AllocStackPos();
	targets.push_back(n);
	return n;
}

SQInteger SQFuncState::PopTarget()
{
	if(targets.empty()) {
		Error("internal compiler error: target stack underflow");
	}
	SQInteger npos = targets.top();
	if(npos < 0 || SQUnsignedInteger(npos) >= locals.size()) {
		Error("internal compiler error: target outside the frame");
	}
	targets.pop_back();
	// Only a temporary gives its slot back; a named local lives until its scope ends in
	// SetStackSize. The pop takes the top entry of locals, so temporaries have to be released in
	// the reverse order of their allocation.
	if(sq_type(locals[SQUnsignedInteger(npos)]._name) == OT_NULL) {
		locals.pop_back();
	}
	return npos;
}

SQInteger SQFuncState::TopTarget()
{
	if(targets.empty()) {
		Error("internal compiler error: target stack underflow");
	}
	return targets.top();
}

// n counts down from the top, with 0 the same as TopTarget. With three targets pushed, n = 1 reads
// index 3 - 1 - 1 = 1, the middle one.
SQInteger SQFuncState::GetUpTarget(SQInteger n)
{
	if(n < 0 || SQUnsignedInteger(n) >= targets.size()) {
		Error("internal compiler error: target stack underflow");
	}
	return targets[targets.size() - 1 - SQUnsignedInteger(n)];
}

// Drops a result that nobody will read. If the last instruction would store it, its target becomes
// 0xFF, the mark for no target, which spares the write at run time. This is skipped while
// merge_allowed is false, since the last instruction was then retargeted into a slot whose value
// is wanted.
void SQFuncState::DiscardTarget()
{
	SQInteger discarded = PopTarget();
	SQInteger size = SQInteger(instructions.size());
	if(size > 0 && merge_allowed) {
		SQInstruction &pi = instructions[SQUnsignedInteger(size - 1)];
		switch(pi.op) {
			case OP_SET:
			case OP_NEW_SLOT:
			case OP_SET_OUTER:
			case OP_CALL:
				if(pi._arg0 == discarded) {
					pi._arg0 = 0xFF;
				}
				break;
			default:
				break;
		}
	}
}

// Closes scopes down to n slots. Named locals move to local_infos with their last live instruction
// filled in; temporaries vanish without a debug record.
void SQFuncState::SetStackSize(SQInteger n)
{
	while(SQInteger(locals.size()) > n) {
		SQLocalVarEntry &lvi = locals.top();
		if(sq_type(lvi._name) != OT_NULL) {
			// Until the scope ends, an _end_op of all ones marks a captured local. The mark must
			// be tested before the next lines overwrite it with the real end, or outers would stay
			// too high.
			if(lvi._end_op == ~SQUnsignedInteger(0)) {
				outers--;
			}
			lvi._end_op = SQUnsignedInteger(GetCurrentPos());
			local_infos.push_back(lvi);
		}
		locals.pop_back();
	}
}

// Counts the captured locals in slots stacksize and up without closing them, so it has to be asked
// before SetStackSize removes those entries.
SQInteger SQFuncState::CountOuters(SQInteger stacksize)
{
	SQInteger outs = 0;
	for(SQInteger k = SQInteger(locals.size()) - 1; k >= stacksize; k--) {
		if(locals[SQUnsignedInteger(k)]._end_op == ~SQUnsignedInteger(0)) {
			outs++;
		}
	}
	return outs;
}

bool SQFuncState::IsLocal(SQUnsignedInteger stkpos) const
{
	return stkpos < locals.size() && sq_type(locals[stkpos]._name) != OT_NULL;
}

SQInteger SQFuncState::PushLocalVariable(const SQObject &lname)
{
	SQInteger pos = SQInteger(locals.size());
	SQLocalVarEntry lvi;
	lvi._name = lname;
	// The variable becomes alive at the next instruction to be emitted, hence the + 1. An _end_op
	// of 0 means still open and not captured.
	lvi._start_op = SQUnsignedInteger(GetCurrentPos() + 1);
	lvi._end_op = 0;
	lvi._pos = SQUnsignedInteger(pos);
	locals.push_back(lvi);
	CheckSlotLimit();
	return pos;
}

// Searches from the newest slot down so that an inner declaration hides an outer one of the same
// name. Names are compared by pointer, which relies on equal strings being one shared object.
// Returns the slot, or -1 when no local has the name.
SQInteger SQFuncState::GetLocalVariable(const SQObject &lname)
{
	for(SQInteger i = SQInteger(locals.size()) - 1; i >= 0; i--) {
		const SQLocalVarEntry &lvi = locals[SQUnsignedInteger(i)];
		if(sq_type(lvi._name) == OT_STRING && _string(lvi._name) == _string(lname)) {
			return i;
		}
	}
	return -1;
}

void SQFuncState::MarkLocalAsOuter(SQInteger pos)
{
	SQLocalVarEntry &lvi = locals[SQUnsignedInteger(pos)];
	// Capturing the same local twice must count once, because SetStackSize takes it off outers
	// only once.
	if(lvi._end_op != ~SQUnsignedInteger(0)) {
		lvi._end_op = ~SQUnsignedInteger(0);
		outers++;
	}
}

// Resolves a name to an index in outer_values, adding an entry on first use, or returns -1 if no
// enclosing function has it. The recursion leaves an entry in each function between the user and
// the owner. If A declares x in slot 2 and C, nested in B inside A, uses it, B gets an
// OUTER_OF_LOCAL entry with 2 and C an OUTER_OF_OUTER entry with B's index.
SQInteger SQFuncState::GetOuterVariable(const SQObject &oname)
{
	for(SQUnsignedInteger i = 0; i < outer_values.size(); i++) {
		if(sq_type(outer_values[i]._name) == OT_STRING && _string(outer_values[i]._name) == _string(oname)) {
			return SQInteger(i);
		}
	}
	if(!parent) {
		return -1;
	}
	SQInteger pos = parent->GetLocalVariable(oname);
	if(pos != -1) {
		parent->MarkLocalAsOuter(pos);
		outer_values.push_back(SQOuterVar(SQObjectPtr(oname), SQObjectPtr(pos), OUTER_OF_LOCAL));
		return SQInteger(outer_values.size()) - 1;
	}
	pos = parent->GetOuterVariable(oname);
	if(pos != -1) {
		outer_values.push_back(SQOuterVar(SQObjectPtr(oname), SQObjectPtr(pos), OUTER_OF_OUTER));
		return SQInteger(outer_values.size()) - 1;
	}
	return -1;
}

// A parameter is also an ordinary local, and its slot is simply the next free one, so parameters
// must be added in declaration order.
void SQFuncState::AddParameter(const SQObject &pname)
{
	PushLocalVariable(pname);
	parameters.push_back(SQObjectPtr(pname));
}

// Gives each distinct constant one index, numbered in order of first use. literal_count is both
// the next index and the size of the list BuildProto allocates.
SQInteger SQFuncState::GetConstant(const SQObject &cons)
{
	SQObjectPtr key(cons);
	SQObjectPtr val;
	if(!_table(literals)->Get(key, val)) {
		if(literal_count >= MAX_LITERALS) {
			Error("internal compiler error: too many literals");
		}
		val = literal_count;
		_table(literals)->NewSlot(key, val);
		literal_count++;
	}
	return _integer(val);
}

SQInteger SQFuncState::GetNumericConstant(SQInteger cons)
{
	return GetConstant(SQObjectPtr(cons));
}

SQInteger SQFuncState::GetNumericConstant(SQFloat cons)
{
	return GetConstant(SQObjectPtr(cons));
}

// Leaves e untouched when the name is not a constant.
bool SQFuncState::IsConstant(const SQObject &cname, SQObject &e)
{
	SQObjectPtr val;
	if(sq_type(shared_state->_consttable) == OT_TABLE && _table(shared_state->_consttable)->Get(SQObjectPtr(cname), val)) {
		// The constant table keeps the value alive for the compilation.
		e = val;
		return true;
	}
	return false;
}

// The returned SQObject does not hold a reference, and ns lets go of its own on return. The entry
// in strings keeps the object alive as long as this state; the value 1 stored with it carries no
// meaning.
SQObject SQFuncState::CreateString(const SQChar *s, SQInteger len)
{
	SQObjectPtr ns(SQString::Create(shared_state, s, len));
	_table(strings)->NewSlot(ns, SQObjectPtr(SQInteger(1)));
	return ns;
}

SQObject SQFuncState::CreateTable()
{
	SQObjectPtr nt(SQTable::Create(shared_state, 0));
	_table(strings)->NewSlot(nt, SQObjectPtr(SQInteger(1)));
	return nt;
}

// Rewrites the operands of an instruction already emitted and leaves its operation alone. All but
// arg1 keep only their low 8 bits, so -1 is stored as 0xFF, while arg1 keeps 32 bits and its sign.
void SQFuncState::SetIntructionParams(SQInteger pos, SQInteger arg0, SQInteger arg1, SQInteger arg2, SQInteger arg3)
{
	SQInstruction &i = instructions[SQUnsignedInteger(pos)];
	i._arg0 = uint8(SQUnsignedInteger(arg0));
	i._arg1 = SQInt32(uint32(SQUnsignedInteger(arg1)));
	i._arg2 = uint8(SQUnsignedInteger(arg2));
	i._arg3 = uint8(SQUnsignedInteger(arg3));
}

void SQFuncState::SetIntructionParam(SQInteger pos, SQInteger arg, SQInteger val)
{
	SQInstruction &i = instructions[SQUnsignedInteger(pos)];
	switch(arg) {
		case 0: i._arg0 = uint8(SQUnsignedInteger(val)); break;
		case 1:
		case 4: i._arg1 = SQInt32(uint32(SQUnsignedInteger(val))); break;
		case 2: i._arg2 = uint8(SQUnsignedInteger(val)); break;
		case 3: i._arg3 = uint8(SQUnsignedInteger(val)); break;
		default: break;
	}
}

void SQFuncState::AddLineInfos(SQInteger line, bool lineop, bool force)
{
	if(last_line != line || force) {
		SQLineEntry li;
		li._line = line;
		// Taken before OP_LINE is added, so the entry refers to the next instruction to be
		// emitted.
		li._op = GetCurrentPos() + 1;
		if(lineop) {
			AddInstruction(OP_LINE, 0, line);
		}
		if(last_line != line) {
			line_infos.push_back(li);
		}
		last_line = line;
	}
}

void SQFuncState::AppendRaw(const SQInstruction &i)
{
	instructions.push_back(i);
	merge_allowed = true;
}

// Appends i, or folds it into the previous instruction when the pair has a shorter form. A fold
// that removes a temporary is allowed only if the slot is not a named local, whose value could be
// read again later. Since a fold can leave the instruction count unchanged, callers must not
// assume that each call adds one.
void SQFuncState::AddInstruction(SQInstruction &i)
{
	SQInteger size = SQInteger(instructions.size());
	if(size > 0 && merge_allowed) {
		SQInstruction &pi = instructions[SQUnsignedInteger(size - 1)];
		switch(i.op) {
			case OP_LINE:
				if(pi.op == OP_LINE) {
					instructions.pop_back();
					if(!line_infos.empty()) {
						line_infos.pop_back();
					}
				}
				break;
			case OP_LOAD:
				// The second literal index moves into the 8-bit _arg3, so only indexes up to 255
				// can pair.
				if(pi.op == OP_LOAD && i._arg1 <= 255) {
					pi.op = OP_LOAD_PAIR;
					pi._arg2 = i._arg0;
					pi._arg3 = uint8(i._arg1);
					return;
				}
				break;
			case OP_PREP_CALL:
				// The key was loaded into a temporary just for this call. pi keeps the literal
				// index in _arg1, and the load disappears.
				if(pi.op == OP_LOAD && pi._arg0 == i._arg1 && !IsLocal(pi._arg0)) {
					pi.op = OP_PREP_CALL_K;
					pi._arg0 = i._arg0;
					pi._arg2 = i._arg2;
					pi._arg3 = i._arg3;
					return;
				}
				break;
			case OP_GET:
				if(pi.op == OP_LOAD && pi._arg0 == i._arg2 && !IsLocal(pi._arg0)) {
					pi.op = OP_GET_K;
					pi._arg0 = i._arg0;
					pi._arg2 = uint8(i._arg1);
					pi._arg3 = 0;
					return;
				}
				break;
			case OP_EQ:
			case OP_NE:
				// 0xFF in _arg3 says that _arg1, kept from the load, is a literal index and not a
				// slot.
				if(pi.op == OP_LOAD && pi._arg0 == i._arg1 && !IsLocal(pi._arg0)) {
					pi.op = i.op;
					pi._arg0 = i._arg0;
					pi._arg2 = i._arg2;
					pi._arg3 = 0xFF;
					return;
				}
				break;
			case OP_APPEND_ARRAY: {
				SQInteger kind = -1;
				switch(pi.op) {
					case OP_LOAD: kind = APPEND_LITERAL; break;
					case OP_LOAD_INT: kind = APPEND_INT; break;
					case OP_LOAD_FLOAT: kind = APPEND_FLOAT; break;
					case OP_LOAD_BOOL: kind = APPEND_BOOL; break;
					default: break;
				}
				// _arg1 still holds the loaded value or literal index; kind tells the instruction
				// loop how to read it.
				if(kind != -1 && pi._arg0 == i._arg1 && !IsLocal(pi._arg0)) {
					pi.op = OP_APPEND_ARRAY;
					pi._arg0 = i._arg0;
					pi._arg2 = uint8(kind);
					pi._arg3 = 0xFF;
					return;
				}
				break;
			}
			case OP_MOVE:
				switch(pi.op) {
					case OP_LOAD:
					case OP_LOAD_INT:
					case OP_LOAD_FLOAT:
					case OP_LOAD_BOOL:
					case OP_GET:
					case OP_ADD:
					case OP_SUB:
					case OP_MUL:
					case OP_DIV:
					case OP_MOD:
					case OP_BITWISE:
						// Retarget the producer into the move's target, but
						// only when its own target is a temporary: a named
						// local written there must keep its value.
						if(pi._arg0 == i._arg1 && !IsLocal(SQUnsignedInteger(i._arg1))) {
							pi._arg0 = i._arg0;
							// Blocks any fold with the retargeted instruction, and stops
							// DiscardTarget from blanking its new target. The next instruction
							// added turns merging on again.
							merge_allowed = false;
							return;
						}
						break;
					default:
						break;
				}
				if(pi.op == OP_MOVE) {
					pi.op = OP_MOVE_PAIR;
					pi._arg2 = i._arg0;
					pi._arg3 = uint8(i._arg1);
					return;
				}
				break;
			case OP_JUMP_IF_FALSE:
				// Only when the jump tests the comparison's own result.
				if(pi.op == OP_CMP && pi._arg1 < 0xFF && pi._arg0 == i._arg0) {
					pi.op = OP_JUMP_CMP;
					pi._arg0 = uint8(pi._arg1);
					pi._arg1 = i._arg1;
					return;
				}
				break;
			case OP_LOAD_NULLS:
				// Extends a run of nulls when the new slot directly follows it: a run from slot 3
				// with count 2 covers 3 and 4, so a load at slot 5 makes the count 3.
				if(pi.op == OP_LOAD_NULLS && SQInteger(pi._arg0) + pi._arg1 == SQInteger(i._arg0)) {
					pi._arg1++;
					return;
				}
				break;
			case OP_RETURN:
				// The call becomes a tail call only if it lies inside the returned expression, and
				// the return is still appended after it.
				if(parent && i._arg0 != 0xFF && pi.op == OP_CALL && return_expr_start < size - 1) {
					pi.op = OP_TAIL_CALL;
				}
				else if(pi.op == OP_CLOSE_OUTERS) {
					pi = i;
					return;
				}
				break;
			case OP_SET:
			case OP_NEW_SLOT:
				// The assigned value already sits in the target slot, so writing the result there
				// again is dropped.
				if(i._arg0 == i._arg3) {
					i._arg0 = 0xFF;
				}
				break;
			case OP_SET_OUTER:
				if(i._arg0 == i._arg2) {
					i._arg0 = 0xFF;
				}
				break;
			default:
				break;
		}
	}
	merge_allowed = true;
	instructions.push_back(i);
}

// Copies the finished lists into a prototype whose arrays are sized up front. Locals still open
// are not in local_infos, so scopes must be closed with SetStackSize beforehand for their debug
// records to appear.
SQFunctionProto *SQFuncState::BuildProto()
{
	SQFunctionProto *f = SQFunctionProto::Create(shared_state, SQInteger(instructions.size()), literal_count,
	                                             SQInteger(parameters.size()), SQInteger(functions.size()),
	                                             SQInteger(outer_values.size()), SQInteger(line_infos.size()),
	                                             SQInteger(local_infos.size()), SQInteger(default_params.size()));
	SQObjectPtr refidx, key, val;
	SQInteger idx;

	f->_stacksize = max_stack;
	f->_sourcename = source_name;
	f->_bgenerator = is_generator;
	f->_name = name;

	// The table is walked in its own order; each stored index puts the constant back in the place
	// the instructions refer to.
	while((idx = _table(literals)->Next(false, refidx, key, val)) != -1) {
		f->_literals[_integer(val)] = key;
		refidx = idx;
	}

	for(SQUnsignedInteger nf = 0; nf < functions.size(); nf++) {
		f->_functions[nf] = functions[nf];
	}
	for(SQUnsignedInteger np = 0; np < parameters.size(); np++) {
		f->_parameters[np] = parameters[np];
	}
	for(SQUnsignedInteger no = 0; no < outer_values.size(); no++) {
		f->_outervalues[no] = outer_values[no];
	}
	for(SQUnsignedInteger nl = 0; nl < local_infos.size(); nl++) {
		f->_localvarinfos[nl] = local_infos[nl];
	}
	for(SQUnsignedInteger ni = 0; ni < line_infos.size(); ni++) {
		f->_lineinfos[ni] = line_infos[ni];
	}
	for(SQUnsignedInteger nd = 0; nd < default_params.size(); nd++) {
		f->_defaultparams[nd] = default_params[nd];
	}
	for(SQUnsignedInteger k = 0; k < instructions.size(); k++) {
		f->_instructions[k] = instructions[k];
	}
	f->_varparams = var_params ? 1 : 0;
	return f;
}

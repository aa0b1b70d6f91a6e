#ifndef TESTS_SQUIRREL_SQASM_H
#define TESTS_SQUIRREL_SQASM_H

// A small assembler that builds function prototypes directly, so that the
// virtual machine can be tested instruction by instruction without the
// compiler, and a fixture that runs them.
//
//   sq_asm_t a(ss);
//   a.params(2).stack(4);
//   a.op(OP_LOAD_INT, 2, 10);
//   a.label("loop");
//   a.jump(OP_JUMP, 0, "loop");
//   SQObjectPtr proto = a.build();
//
// Jump operands name a label; the assembler puts in the offset counted from
// the following instruction (from the instruction itself for
// OP_POST_FOREACH).

#include "squirrel/sqtest_env.h"

#include "squirrel/squirrel/sqarray.h"
#include "squirrel/squirrel/sqclass.h"
#include "squirrel/squirrel/sqclosure.h"
#include "squirrel/squirrel/sqfuncproto.h"

#include <map>
#include <string>
#include <vector>

class sq_asm_t {
public:
	explicit sq_asm_t(SQSharedState *ss) : _state(ss) {}

	// Parameter count including `this`; with varparams the last one is vargv.
	sq_asm_t &params(int n) { _nparams = n; return *this; }
	sq_asm_t &stack(int n) { _stacksize = n; return *this; }
	sq_asm_t &varparams() { _varparams = true; return *this; }
	sq_asm_t &generator() { _generator = true; return *this; }
	sq_asm_t &name(const std::string &n) { _name = n; return *this; }
	sq_asm_t &source(const std::string &s) { _source = s; return *this; }

	int lit(const SQObjectPtr &v) { _literals.push_back(v); return int(_literals.size()) - 1; }
	int lit(const std::string &s) { return lit(SQObjectPtr(SQString::Create(_state, s.data(), SQInteger(s.size())))); }
	int lit(const char *s) { return lit(std::string(s)); }
	int lit(SQInteger i) { return lit(SQObjectPtr(i)); }
	int lit_float(SQFloat f) { return lit(SQObjectPtr(f)); }
	int func(const SQObjectPtr &proto) { _functions.push_back(proto); return int(_functions.size()) - 1; }
	sq_asm_t &outer(OuterKind kind, SQInteger src) { _outers.push_back({ kind, src }); return *this; }
	sq_asm_t &defparam(SQInteger slot) { _defaults.push_back(slot); return *this; }
	// The line of the instructions from the next one on.
	sq_asm_t &line(SQInteger l) { _lines.push_back({ l, pc() }); return *this; }

	sq_asm_t &op(SQOpcode o, SQInteger a0 = 0, SQInteger a1 = 0, SQInteger a2 = 0, SQInteger a3 = 0)
	{
		_code.push_back(SQInstruction(o, a0, a1, a2, a3));
		return *this;
	}
	sq_asm_t &raw(uint8 opcode)
	{
		SQInstruction i;
		i.op = opcode;
		_code.push_back(i);
		return *this;
	}
	// An instruction whose a1 is the jump to `label`.
	sq_asm_t &jump(SQOpcode o, SQInteger a0, const std::string &label, SQInteger a2 = 0, SQInteger a3 = 0)
	{
		_fixups.push_back({ pc(), label, o == OP_POST_FOREACH });
		return op(o, a0, 0, a2, a3);
	}
	sq_asm_t &label(const std::string &l) { _labels[l] = pc(); return *this; }
	SQInteger pc() const { return SQInteger(_code.size()); }

	SQObjectPtr build()
	{
		for(const fixup_t &f : _fixups) {
			auto it = _labels.find(f.label);
			assert(it != _labels.end());
			_code[size_t(f.at)]._arg1 = SQInt32(it->second - (f.self ? f.at : f.at + 1));
		}
		SQFunctionProto *p = SQFunctionProto::Create(_state, SQInteger(_code.size()), SQInteger(_literals.size()), _nparams,
		                                             SQInteger(_functions.size()), SQInteger(_outers.size()),
		                                             SQInteger(_lines.size()), 0, SQInteger(_defaults.size()));
		SQObjectPtr holder(p);
		for(size_t i = 0; i < _code.size(); i++) {
			p->_instructions[i] = _code[i];
		}
		for(size_t i = 0; i < _literals.size(); i++) {
			p->_literals[i] = _literals[i];
		}
		for(SQInteger i = 0; i < _nparams; i++) {
			std::string n = i == 0 ? "this" : (_varparams && i == _nparams - 1 ? "vargv" : "p" + std::to_string(i));
			p->_parameters[i] = SQObjectPtr(SQString::Create(_state, n.data(), SQInteger(n.size())));
		}
		for(size_t i = 0; i < _functions.size(); i++) {
			p->_functions[i] = _functions[i];
		}
		for(size_t i = 0; i < _outers.size(); i++) {
			p->_outervalues[i]._type = _outers[i].kind;
			p->_outervalues[i]._src = SQObjectPtr(_outers[i].src);
		}
		for(size_t i = 0; i < _lines.size(); i++) {
			p->_lineinfos[i] = _lines[i];
		}
		for(size_t i = 0; i < _defaults.size(); i++) {
			p->_defaultparams[i] = _defaults[i];
		}
		p->_stacksize = _stacksize;
		p->_bgenerator = _generator;
		p->_varparams = _varparams ? 1 : 0;
		if(!_name.empty()) {
			p->_name = SQObjectPtr(SQString::Create(_state, _name.data(), SQInteger(_name.size())));
		}
		if(!_source.empty()) {
			p->_sourcename = SQObjectPtr(SQString::Create(_state, _source.data(), SQInteger(_source.size())));
		}
		return holder;
	}

private:
	struct fixup_t {
		SQInteger at;
		std::string label;
		bool self;
	};
	struct outer_t {
		OuterKind kind;
		SQInteger src;
	};
	SQSharedState *_state;
	SQInteger _nparams = 1;
	SQInteger _stacksize = 8;
	bool _varparams = false;
	bool _generator = false;
	std::string _name, _source;
	std::vector<SQInstruction> _code;
	std::vector<SQObjectPtr> _literals, _functions;
	std::vector<outer_t> _outers;
	std::vector<SQInteger> _defaults;
	std::vector<SQLineInfo> _lines;
	std::vector<fixup_t> _fixups;
	std::map<std::string, SQInteger> _labels;
};

// A VM with helpers to make closures and natives and to call them as the
// host does: callee arguments pushed, `this` first.
class SqExecTest : public SqVmTest {
protected:
	sq_asm_t assembler() { return sq_asm_t(ss); }

	SQObjectPtr closure_of(const SQObjectPtr &proto)
	{
		return SQObjectPtr(SQClosure::Create(ss, _funcproto(proto), root()->GetWeakRef(OT_TABLE)));
	}
	SQObjectPtr closure_of(sq_asm_t &a) { return closure_of(a.build()); }

	SQObjectPtr native(SQFUNCTION f, SQInteger nparamscheck = 0, const std::string &name = "")
	{
		SQNativeClosure *nc = SQNativeClosure::Create(ss, f, 0);
		nc->_nparamscheck = nparamscheck;
		if(!name.empty()) {
			nc->_name = str(name);
		}
		return SQObjectPtr(nc);
	}

	// Calls with `this` = the root table unless args gives it; pops the
	// arguments unless the machine suspended.
	bool call(const SQObjectPtr &callee, std::vector<SQObjectPtr> args, SQObjectPtr &result, bool raise = false,
	          bool may_suspend = false)
	{
		if(args.empty()) {
			args.push_back(vm->_root_table);
		}
		for(const SQObjectPtr &a : args) {
			vm->Push(a);
		}
		SQInteger n = SQInteger(args.size());
		bool ok = vm->Call(callee, n, vm->_top - n, result, raise, may_suspend);
		if(!vm->_suspended) {
			vm->Pop(n);
		}
		return ok;
	}
	bool call(const SQObjectPtr &callee, SQObjectPtr &result) { return call(callee, {}, result); }

	// Resumes a suspended machine as the host's wake-up does.
	bool resume(SQObjectPtr &result, bool throw_error = false)
	{
		return vm->Execute(SQObjectPtr(), -1, -1, result, SQFalse,
		                   throw_error ? SQVM::EXEC_RESUME_THROW_VM : SQVM::EXEC_RESUME_VM, SQTrue);
	}

	// The root table slot `name` (null when absent).
	SQObjectPtr global(const std::string &name)
	{
		SQObjectPtr v;
		root()->Get(str(name), v);
		return v;
	}
	void set_global(const std::string &name, const SQObjectPtr &v) { root()->NewSlot(str(name), v); }

	// Text of a string value, or a marker for other values.
	std::string text(const SQObjectPtr &o)
	{
		return sq_type(o) == OT_STRING ? std::string(_stringval(o), size_t(_string(o)->_len)) : "<not a string>";
	}
};

#endif

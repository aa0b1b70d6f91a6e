// Function prototypes, and writing and reading them in the compiled-code
// format with its checks against corrupt input.

#include "sqfuncproto.h"

#include "sqclosure.h"
#include "sqstate.h"
#include "sqstring.h"
#include "sqvm.h"

#include <bit>
#include <cstring>
#include <new>

static_assert(std::endian::native == std::endian::little,
              "the compiled-code format is little-endian and written as memory blocks");

// HEAD opens and TAIL closes the stream of a whole closure, while PART stands between the sections
// of each prototype, nested ones included. A reader that has lost its place therefore stops at the
// next section boundary.
#define SQ_CLOSURESTREAM_HEAD 0x53514952  // "RIQS" in the stream
#define SQ_CLOSURESTREAM_PART 0x50415254  // "TRAP"
#define SQ_CLOSURESTREAM_TAIL 0x5441494C  // "LIAT"

namespace {

const SQChar *const msg_write_failure = "io error (write function failure)";
const SQChar *const msg_read_failure = "io error, read function failure, the origin stream could be corrupted/trucated";
const SQChar *const msg_corrupted = "invalid or corrupted closure stream";

// Largest count of any list of a prototype; operands are 32 bits wide.
const SQInteger max_list_count = 0x7FFFFFFF;

// Anything but the full size counts as a failure and raises an error. Unlike SafeRead this also
// calls out for a size of 0, as an empty list or string gives, so the write function has to answer
// 0 then.
bool SafeWrite(SQVM *v, SQWRITEFUNC write, SQUserPointer up, const void *src, SQInteger size)
{
	if(write(up, const_cast<void *>(src), size) != size) {
		v->Raise_Error("%s", msg_write_failure);
		return false;
	}
	return true;
}

bool SafeRead(SQVM *v, SQREADFUNC read, SQUserPointer up, void *dst, SQInteger size)
{
	// A size of 0 succeeds without calling the read function. A short read is a failure, and dst
	// may by then be partly filled.
	if(size > 0 && read(up, dst, size) != size) {
		v->Raise_Error("%s", msg_read_failure);
		return false;
	}
	return true;
}

bool WriteTag(SQVM *v, SQWRITEFUNC write, SQUserPointer up, uint32 tag)
{
	return SafeWrite(v, write, up, &tag, sizeof(tag));
}

// SQClosure::Load also uses this to compare type sizes, so a mismatch means either a damaged
// stream or one written with other widths.
bool CheckTag(SQVM *v, SQREADFUNC read, SQUserPointer up, uint32 tag)
{
	uint32 t;
	if(!SafeRead(v, read, up, &t, sizeof(t))) {
		return false;
	}
	if(t != tag) {
		v->Raise_Error("%s", msg_corrupted);
		return false;
	}
	return true;
}

bool Corrupted(SQVM *v)
{
	v->Raise_Error("%s", msg_corrupted);
	return false;
}

// Each object is a 4-byte type tag followed by its value. A string adds its length and its
// characters without a terminator: with a one-byte SQChar and an 8-byte SQInteger, "abc" takes 4 +
// 8 + 3 = 15 bytes. Other types raise an error, by which time the earlier parts of the stream have
// already gone out.
bool WriteObject(SQVM *v, SQUserPointer up, SQWRITEFUNC write, const SQObjectPtr &o)
{
	uint32 tag = uint32(sq_type(o));
	switch(sq_type(o)) {
		case OT_STRING: {
			SQInteger len = _string(o)->_len;
			return SafeWrite(v, write, up, &tag, 4) && SafeWrite(v, write, up, &len, sizeof(len))
			       && SafeWrite(v, write, up, _stringval(o), len);
		}
		// A bool goes out at the full width of SQInteger, and ReadObject has to read it back at
		// that width.
		case OT_BOOL:
		case OT_INTEGER:
			return SafeWrite(v, write, up, &tag, 4) && SafeWrite(v, write, up, &_integer(o), sizeof(SQInteger));
		case OT_FLOAT:
			return SafeWrite(v, write, up, &tag, 4) && SafeWrite(v, write, up, &_float(o), sizeof(SQFloat));
		case OT_NULL:
			return SafeWrite(v, write, up, &tag, 4);
		default:
			v->Raise_Error("cannot serialize a %s", GetTypeName(o));
			return false;
	}
}

// Mirrors WriteObject. The value is read into a local first, so o keeps its old content on every
// failure.
bool ReadObject(SQVM *v, SQUserPointer up, SQREADFUNC read, SQObjectPtr &o)
{
	uint32 tag;
	if(!SafeRead(v, read, up, &tag, sizeof(tag))) {
		return false;
	}
	switch(tag) {
		case OT_STRING: {
			SQInteger len;
			if(!SafeRead(v, read, up, &len, sizeof(len))) {
				return false;
			}
			if(len < 0) {
				return Corrupted(v);
			}
			// Read in pieces, so that a length larger than the stream
			// fails at the stream's end instead of reserving the memory.
			SQSharedState *ss = _ss(v);
			// A length of 150000 is read as 65536, 65536 and 18928 characters. A false length thus
			// costs at most one piece more than the stream really delivers.
			SQInteger have = 0;
			while(have < len) {
				SQInteger piece = len - have < 65536 ? len - have : 65536;
				// The pad may move when it grows, so its address is fetched again for each piece.
				// The earlier pieces must survive that growth, since the next one is placed right
				// behind them.
				SQChar *buf = ss->GetScratchPad(have + piece);
				if(!SafeRead(v, read, up, buf + have, piece)) {
					return false;
				}
				have += piece;
			}
			// The length is passed on because the characters in the pad have no terminator and may
			// contain zeros.
			o = SQString::Create(ss, len ? ss->GetScratchPad(-1) : "", len);
			return true;
		}
		case OT_INTEGER: {
			SQInteger i;
			if(!SafeRead(v, read, up, &i, sizeof(i))) {
				return false;
			}
			o = i;
			return true;
		}
		case OT_BOOL: {
			SQInteger i;
			if(!SafeRead(v, read, up, &i, sizeof(i))) {
				return false;
			}
			// Save writes nothing but 0 or 1 for a bool, so another value shows damage.
			if(i != 0 && i != 1) {
				return Corrupted(v);
			}
			// The comparison yields a bool, which gives o the bool type. Assigning i itself would
			// make it an integer, as in the case above.
			o = (i != 0);
			return true;
		}
		case OT_FLOAT: {
			SQFloat f;
			if(!SafeRead(v, read, up, &f, sizeof(f))) {
				return false;
			}
			o = f;
			return true;
		}
		case OT_NULL:
			o.Null();
			return true;
		default: {
			// The tag comes straight from the stream and may match no type at all, hence the
			// fallback for a null name.
			const SQChar *name = IdType2Name(SQObjectType(tag));
			v->Raise_Error("cannot serialize a %s", name ? name : "value of unknown type");
			return false;
		}
	}
}

// Reads n records of raw bytes, growing the storage only as the data arrives.
template<typename T> bool ReadBlock(SQVM *v, SQUserPointer up, SQREADFUNC read, sqvector<T> &out, SQInteger n)
{
	// The piece is counted in records, not bytes. With n = 0 the loop does not run and out stays
	// empty, so callers must not take the address of its first element.
	const SQInteger piece = 4096;
	SQInteger done = 0;
	while(done < n) {
		SQInteger k = n - done < piece ? n - done : piece;
		SQUnsignedInteger old = out.size();
		// Capacity doubles to keep copying low but is capped at n. For n = 10000 the requests are
		// 4096, then 8192, then 10000 in place of 16384. The cap can't fall below what is needed,
		// because old + k stays within n when out starts empty.
		if(old + SQUnsignedInteger(k) > out.capacity()) {
			SQUnsignedInteger want = out.capacity() * 2;
			if(want < old + SQUnsignedInteger(k)) {
				want = old + SQUnsignedInteger(k);
			}
			if(want > SQUnsignedInteger(n)) {
				want = SQUnsignedInteger(n);
			}
			out.reserve(want);
		}
		// The records must exist before the read, which writes straight into their memory.
		out.resize(old + SQUnsignedInteger(k));
		if(!SafeRead(v, read, up, &out[old], k * SQInteger(sizeof(T)))) {
			return false;
		}
		done += k;
	}
	return true;
}

bool IsStringOrNull(const SQObjectPtr &o)
{
	return sq_type(o) == OT_STRING || sq_type(o) == OT_NULL;
}

} // namespace

// --- prototypes ---------------------------------------------------------------

SQFunctionProto::SQFunctionProto(SQSharedState *ss) :
	SQCollectable(ss), _stacksize(0), _bgenerator(false), _inplace_nargs(-1), _varparams(0), _nlocalvarinfos(0), _localvarinfos(nullptr),
	_nlineinfos(0), _lineinfos(nullptr), _nliterals(0), _literals(nullptr), _nparameters(0), _parameters(nullptr),
	_nfunctions(0), _functions(nullptr), _noutervalues(0), _outervalues(nullptr), _ndefaultparams(0),
	_defaultparams(nullptr), _ninstructions(0), _fused(false), _plain_ops(nullptr)
{
}

// The array of plain operations exists only if Fuse had to make one. It holds one byte per
// instruction, so _ninstructions must still have the value it had then.
SQFunctionProto::~SQFunctionProto()
{
	if(_plain_ops) {
		sq_vm_free(_plain_ops, SQUnsignedInteger(_ninstructions));
	}
}

// Computes the size of the single memory block that holds a prototype and all its lists. The
// struct already contains the first instruction, so 10 instructions add room for 9, and 0 or 1 add
// none. Each call passes the running total on as the base of the next. A list added to Create must
// be added here too.
SQUnsignedInteger SQFunctionProto::BlockSize(SQInteger ni, SQInteger nl, SQInteger np, SQInteger nf, SQInteger no,
                                             SQInteger nli, SQInteger nlv, SQInteger nd)
{
	SQUnsignedInteger size = sq_checked_size(SQUnsignedInteger(ni > 0 ? ni - 1 : 0), sizeof(SQInstruction), sizeof(SQFunctionProto));
	size = sq_checked_size(SQUnsignedInteger(nl) + SQUnsignedInteger(np) + SQUnsignedInteger(nf), sizeof(SQObjectPtr), size);
	size = sq_checked_size(SQUnsignedInteger(no), sizeof(SQOuterVar), size);
	size = sq_checked_size(SQUnsignedInteger(nli), sizeof(SQLineInfo), size);
	size = sq_checked_size(SQUnsignedInteger(nlv), sizeof(SQLocalVarInfo), size);
	size = sq_checked_size(SQUnsignedInteger(nd), sizeof(SQInteger), size);
	return size;
}

// Recomputes the size from the stored counts, so these must stay as Create set them or Release
// would report a wrong size when freeing.
SQUnsignedInteger SQFunctionProto::OwnSize() const
{
	return BlockSize(_ninstructions, _nliterals, _nparameters, _nfunctions, _noutervalues, _nlineinfos,
	                 _nlocalvarinfos, _ndefaultparams);
}

// Makes one block and carves it up in order: the struct with its instructions, literals,
// parameters, functions, outers, line infos, local variable infos and default parameters. There is
// no padding between the lists, so a change in their order or types has to keep each one aligned.
// The caller fills in the contents afterwards.
SQFunctionProto *SQFunctionProto::Create(SQSharedState *ss, SQInteger ninstructions, SQInteger nliterals,
                                         SQInteger nparameters, SQInteger nfunctions, SQInteger noutervalues,
                                         SQInteger nlineinfos, SQInteger nlocalvarinfos, SQInteger ndefaultparams)
{
	assert(ninstructions >= 0 && nliterals >= 0 && nparameters >= 0 && nfunctions >= 0 && noutervalues >= 0
	       && nlineinfos >= 0 && nlocalvarinfos >= 0 && ndefaultparams >= 0);
	SQUnsignedInteger size = BlockSize(ninstructions, nliterals, nparameters, nfunctions, noutervalues, nlineinfos,
	                                   nlocalvarinfos, ndefaultparams);
	void *mem = sq_vm_malloc(size);
	// Line infos and default parameters get no constructor call below, so their starting content
	// is these zero bytes.
	memset(mem, 0, size);
	SQFunctionProto *f = new (mem) SQFunctionProto(ss);
	f->_ninstructions = ninstructions;
	char *p = static_cast<char *>(mem) + sizeof(SQFunctionProto)
	          + SQUnsignedInteger(ninstructions > 0 ? ninstructions - 1 : 0) * sizeof(SQInstruction);

	f->_literals = reinterpret_cast<SQObjectPtr *>(p);
	f->_nliterals = nliterals;
	p += SQUnsignedInteger(nliterals) * sizeof(SQObjectPtr);
	f->_parameters = reinterpret_cast<SQObjectPtr *>(p);
	f->_nparameters = nparameters;
	p += SQUnsignedInteger(nparameters) * sizeof(SQObjectPtr);
	f->_functions = reinterpret_cast<SQObjectPtr *>(p);
	f->_nfunctions = nfunctions;
	p += SQUnsignedInteger(nfunctions) * sizeof(SQObjectPtr);
	// The three lists lie side by side and share one type, so a single index runs through them
	// all. With 3 literals, 2 parameters and 1 function, _literals[3] is the first parameter and
	// _literals[5] the function. Release relies on the same layout.
	for(SQInteger i = 0; i < nliterals + nparameters + nfunctions; i++) {
		new (&f->_literals[i]) SQObjectPtr();
	}
	f->_outervalues = reinterpret_cast<SQOuterVar *>(p);
	f->_noutervalues = noutervalues;
	p += SQUnsignedInteger(noutervalues) * sizeof(SQOuterVar);
	// Outers and local variable infos hold object pointers, so they must be constructed before
	// anything is assigned to them.
	for(SQInteger i = 0; i < noutervalues; i++) {
		new (&f->_outervalues[i]) SQOuterVar();
	}
	f->_lineinfos = reinterpret_cast<SQLineInfo *>(p);
	f->_nlineinfos = nlineinfos;
	p += SQUnsignedInteger(nlineinfos) * sizeof(SQLineInfo);
	f->_localvarinfos = reinterpret_cast<SQLocalVarInfo *>(p);
	f->_nlocalvarinfos = nlocalvarinfos;
	p += SQUnsignedInteger(nlocalvarinfos) * sizeof(SQLocalVarInfo);
	for(SQInteger i = 0; i < nlocalvarinfos; i++) {
		new (&f->_localvarinfos[i]) SQLocalVarInfo();
	}
	f->_defaultparams = reinterpret_cast<SQInteger *>(p);
	f->_ndefaultparams = ndefaultparams;
	return f;
}

// The destructor knows nothing of the lists placed behind the struct, so their elements are
// destroyed by hand first, in step with the constructions in Create.
void SQFunctionProto::Release()
{
	for(SQInteger i = 0; i < _nliterals + _nparameters + _nfunctions; i++) {
		_literals[i].~SQObjectPtr();
	}
	for(SQInteger i = 0; i < _noutervalues; i++) {
		_outervalues[i].~SQOuterVar();
	}
	for(SQInteger i = 0; i < _nlocalvarinfos; i++) {
		_localvarinfos[i].~SQLocalVarInfo();
	}
	// The size depends on the counts in the object, so it has to be taken before the destructor
	// ends the object's life.
	SQUnsignedInteger size = OwnSize();
	this->~SQFunctionProto();
	sq_vm_free(this, size);
}

// Marks what can lead to further objects. The parameters, outers and local names are not visited;
// in a loaded prototype Verify admits only strings, integers and null there.
void SQFunctionProto::Mark(SQCollectable **chain)
{
	for(SQInteger i = 0; i < _nliterals; i++) {
		SQSharedState::MarkObject(_literals[i], chain);
	}
	for(SQInteger i = 0; i < _nfunctions; i++) {
		SQSharedState::MarkObject(_functions[i], chain);
	}
}

// Drops the references held by the literals but leaves the slots as valid null objects, so that
// Release can still run their destructors.
void SQFunctionProto::Finalize()
{
	for(SQInteger i = 0; i < _nliterals; i++) {
		_literals[i].Null();
	}
}

SQInteger SQFunctionProto::GetLine(const SQInstruction *curr) const
{
	if(_nlineinfos <= 0) {
		return -1;
	}
	SQInteger op = SQInteger(curr - _instructions);
	SQInteger low = 0, high = _nlineinfos - 1, mid = 0;
	while(low <= high) {
		mid = low + ((high - low) >> 1);
		SQInteger curop = _lineinfos[mid]._op;
		if(curop > op) {
			high = mid - 1;
		}
		else if(curop < op) {
			if(mid < (_nlineinfos - 1) && _lineinfos[mid + 1]._op >= op) {
				break;
			}
			low = mid + 1;
		}
		else {
			break;
		}
	}
	// The search may stop on an exact match, on one of several entries with the same _op, or on an
	// entry past op. All of these are stepped over here; entry 0 is the answer when nothing lies
	// before op.
	while(mid > 0 && _lineinfos[mid]._op >= op) {
		mid--;
	}
	return _lineinfos[mid]._line;
}

// Looks for the local number nseq, counted from 0, among those alive at operation nop; both ends
// of a range count as alive. On success its value is pushed on the stack for the caller to remove
// and its name returned. A null result pushes nothing.
const SQChar *SQFunctionProto::GetLocal(SQVM *v, SQUnsignedInteger stackbase, SQUnsignedInteger nseq, SQUnsignedInteger nop)
{
	SQUnsignedInteger nvars = SQUnsignedInteger(_nlocalvarinfos);
	if(nvars == 0 || nvars < nseq) {
		return nullptr;
	}
	for(SQUnsignedInteger i = 0; i < nvars; i++) {
		const SQLocalVarInfo &lv = _localvarinfos[i];
		if(lv._start_op <= nop && lv._end_op >= nop) {
			if(nseq == 0) {
				SQUnsignedInteger slot = stackbase + lv._pos;
				// The comparison with stackbase catches a sum that wrapped around. All checks come
				// before the push, so a refusal leaves the stack as it was.
				if(slot < stackbase || slot >= v->_stack.size() || sq_type(lv._name) != OT_STRING) {
					return nullptr;
				}
				v->Push(v->_stack[slot]);
				return _stringval(lv._name);
			}
			// This local is alive but not the one asked for. With a and b both alive, nseq = 1
			// passes over a here and then matches b at 0.
			nseq--;
		}
	}
	return nullptr;
}

// --- checking ---------------------------------------------------------------

bool SQFunctionProto::VerifyInstructions() const
{
	// Checks each instruction in two steps: first every operand alone, by the role the opcode
	// table gives it, then the rules that tie several operands together or depend on a mode
	// operand. Jump targets must be instructions of this prototype and slots must lie within its
	// frame.
	const SQInteger nstack = _stacksize;
	auto slot = [nstack](SQInteger s) { return s >= 0 && s < nstack; };
	auto target = [this](SQInteger t) { return t >= 0 && t < _ninstructions; };
	auto index = [](SQInteger i, SQInteger count) { return i >= 0 && i < count; };

	for(SQInteger i = 0; i < _ninstructions; i++) {
		const SQInstruction &ins = _instructions[i];
		// Fused operations are the machine's own: only a prototype that
		// has been made runnable holds them, never code from outside.
		const uint8 op = _fused ? PlainOp(i) : ins.op;
		if(op >= OP_COUNT) {
			return false;
		}
		const SQOpcodeInfo &info = g_opcode_info[op];
		// The operands are copied to SQInteger, so the sums and differences below are taken at
		// that width and not at the operands' own.
		const SQInteger a[4] = { ins._arg0, ins._arg1, ins._arg2, ins._arg3 };
		const SQOperandRole roles[4] = { info.a0, info.a1, info.a2, info.a3 };
		for(int k = 0; k < 4; k++) {
			SQInteger x = a[k];
			bool ok = true;
			switch(roles[k]) {
				case ROLE_SLOT: ok = slot(x); break;
				// NO_TARGET stands for no destination and is let through before the slot test.
				case ROLE_TARGET: ok = x == NO_TARGET || slot(x); break;
				case ROLE_LITERAL: ok = index(x, _nliterals); break;
				case ROLE_OUTER: ok = index(x, _noutervalues); break;
				case ROLE_FUNCTION: ok = index(x, _nfunctions); break;
				// Offsets count from the following instruction: a jump at 5 with operand -3 lands
				// on 3. With ROLE_JUMP_SELF they count from the instruction itself, so the same
				// operand lands on 2.
				case ROLE_JUMP: ok = target(i + 1 + x); break;
				case ROLE_JUMP_SELF: ok = target(i + x); break;
				case ROLE_CMP:
					ok = x == CMP_GREATER || x == CMP_GREATER_EQUAL || x == CMP_LESS || x == CMP_LESS_EQUAL || x == CMP_THREE_WAY;
					break;
				case ROLE_BITWISE:
					ok = x == BIT_AND || x == BIT_OR || x == BIT_XOR || x == BIT_SHL || x == BIT_SHR || x == BIT_USHR;
					break;
				case ROLE_STEP: ok = x == 1 || x == 255; break;
				case ROLE_ARITH: ok = x == '+' || x == '-' || x == '*' || x == '/' || x == '%'; break;
				default: break;  // checked with their instruction below, or free
			}
			if(!ok) {
				return false;
			}
		}
		bool ok = true;
		switch(op) {
			case OP_CALL:
			case OP_TAIL_CALL:
				// The range of a[3] slots from a[2] on has to end within the frame. In a frame of
				// 10, base 7 with 3 arguments fills slots 7 to 9, and the sum of 10 is still
				// allowed.
				ok = a[2] + a[3] <= nstack;
				break;
			case OP_LOAD_NULLS:
				ok = a[1] >= 0 && a[0] + a[1] <= nstack;
				break;
			case OP_EQ:
			case OP_NE:
				// a[3] selects the meaning of a[1], a literal index or a slot, so the table alone
				// can't give its range.
				ok = a[3] != 0 ? index(a[1], _nliterals) : slot(a[1]);
				break;
			case OP_RETURN:
				// Without a value to return a[1] is not used as a slot and may hold anything.
				ok = a[0] == NO_TARGET || slot(a[1]);
				break;
			case OP_YIELD:
				ok = (a[0] == NO_TARGET || slot(a[1])) && a[2] <= nstack;
				break;
			case OP_NEW_OBJECT:
				switch(a[3]) {
					case NEW_TABLE:
					case NEW_ARRAY:
						// a size hint: the literal writes that many members
						ok = a[1] >= 0 && a[1] <= _ninstructions;
						break;
					case NEW_CLASS:
						// The two optional operands mark absence differently: a[1] by -1, a[2] by
						// NO_TARGET.
						ok = (a[1] == -1 || slot(a[1])) && (a[2] == NO_TARGET || slot(a[2]));
						break;
					default:
						ok = false;
				}
				break;
			case OP_APPEND_ARRAY:
				switch(a[2]) {
					case APPEND_STACK: ok = slot(a[1]); break;
					case APPEND_LITERAL: ok = index(a[1], _nliterals); break;
					case APPEND_INT:
					case APPEND_FLOAT:
					case APPEND_BOOL: break;
					default: ok = false;
				}
				break;
			case OP_COMPOUND_ARITH:
				// a[1] packs two slots into its 16-bit halves, so 0x00030005 means slots 3 and 5.
				// A negative value is refused before it is taken apart.
				ok = a[1] >= 0 && slot((a[1] >> 16) & 0xFFFF) && slot(a[1] & 0xFFFF);
				break;
			case OP_FOREACH:
			case OP_POST_FOREACH:
				// Tests the end of the run a[2] to a[2] + 2: in a frame of 10 slots, a[2] may be 7
				// at most.
				ok = slot(a[2] + 2);
				break;
			case OP_NEW_SLOT_ATTRS:
				// The slot below a[2] matters only when the attribute flag is set; a[2] = 0 is
				// then refused.
				ok = !(a[0] & SLOT_HAS_ATTRIBUTES) || slot(a[2] - 1);
				break;
			case OP_CLOSE_OUTERS:
				ok = a[1] >= 0 && a[1] <= nstack;
				break;
			default:
				break;
		}
		if(!ok) {
			return false;
		}
	}
	return true;
}

// Load calls this before it hands out a prototype. It checks the frame, the lists and the
// instructions of this function, and of its nested functions only what they take from this one.
// Their own content was checked when they were loaded themselves.
bool SQFunctionProto::Verify() const
{
	if(_stacksize < 1 || _stacksize > MAX_FUNC_STACKSIZE + 1) {
		return false;
	}
	if(_nparameters < 1 || _nparameters > _stacksize) {
		return false;
	}
	if(_ninstructions < 1) {
		return false;
	}
	// The loop must never run past the last instruction.
	SQUnsignedInteger lastop = _fused ? PlainOp(_ninstructions - 1) : _instructions[_ninstructions - 1].op;
	// A jump may stand last because VerifyInstructions confines its target to this prototype.
	if(lastop != OP_RETURN && lastop != OP_JUMP && lastop != OP_THROW) {
		return false;
	}
	if(!IsStringOrNull(_sourcename) || !IsStringOrNull(_name)) {
		return false;
	}
	for(SQInteger i = 0; i < _nparameters; i++) {
		if(sq_type(_parameters[i]) != OT_STRING) {
			return false;
		}
	}
	for(SQInteger i = 0; i < _noutervalues; i++) {
		const SQOuterVar &ov = _outervalues[i];
		// Only the type of _src can be judged here. Its range depends on the enclosing function,
		// which checks it in the loop over nested functions below.
		if((ov._type != OUTER_OF_LOCAL && ov._type != OUTER_OF_OUTER) || sq_type(ov._src) != OT_INTEGER
		   || !IsStringOrNull(ov._name)) {
			return false;
		}
	}
	for(SQInteger i = 0; i < _nlocalvarinfos; i++) {
		const SQLocalVarInfo &lv = _localvarinfos[i];
		if(sq_type(lv._name) != OT_STRING || lv._pos >= SQUnsignedInteger(_stacksize)) {
			return false;
		}
	}
	for(SQInteger i = 0; i < _nfunctions; i++) {
		if(sq_type(_functions[i]) != OT_FUNCPROTO) {
			return false;
		}
		const SQFunctionProto *f = _funcproto(_functions[i]);
		// A closure of a nested function takes its outers and default
		// values from this function's frame and outers.
		for(SQInteger k = 0; k < f->_noutervalues; k++) {
			const SQOuterVar &ov = f->_outervalues[k];
			if(sq_type(ov._src) != OT_INTEGER) {
				return false;
			}
			SQInteger src = _integer(ov._src);
			// A captured local is a slot of this frame, a captured outer an index into this
			// function's own outers. With 8 slots and 2 outers, source 5 is valid as a local but
			// not as an outer.
			SQInteger limit = ov._type == OUTER_OF_LOCAL ? _stacksize : _noutervalues;
			if(src < 0 || src >= limit) {
				return false;
			}
		}
		for(SQInteger k = 0; k < f->_ndefaultparams; k++) {
			if(f->_defaultparams[k] < 0 || f->_defaultparams[k] >= _stacksize) {
				return false;
			}
		}
	}
	return VerifyInstructions();
}

// --- the compiled-code format -------------------------------------------------

bool SQFunctionProto::WriteInstructions(SQVM *v, SQUserPointer up, SQWRITEFUNC write) const
{
	if(!_fused) {
		return SafeWrite(v, write, up, _instructions, SQInteger(sizeof(SQInstruction)) * _ninstructions);
	}
	// The format holds plain operations only.
	SQInstruction chunk[256];
	// The inner loop advances i, so 600 instructions go out in chunks of 256, 256 and 88. The
	// plain operations are put into the copy, and the prototype stays runnable while it is saved.
	for(SQInteger i = 0; i < _ninstructions;) {
		SQInteger n = 0;
		for(; n < 256 && i < _ninstructions; n++, i++) {
			chunk[n] = _instructions[i];
			chunk[n].op = PlainOp(i);
		}
		if(!SafeWrite(v, write, up, chunk, SQInteger(sizeof(SQInstruction)) * n)) {
			return false;
		}
	}
	return true;
}

// Makes the prototype ready to run, once, by replacing the first operation of known sequences with
// a fused one. Only the op field of that instruction changes. Operands and the instructions after
// it stay in place, so jumps keep their offsets and one into the middle of a sequence still finds
// an instruction there.
void SQFunctionProto::Fuse()
{
	if(_fused) {
		return;
	}
	_fused = true;
	// A plain function with 3 parameters gets 3 here; generators and functions with variable
	// parameters get -1.
	_inplace_nargs = !_varparams && !_bgenerator && _nparameters <= INT32_MAX ? SQInt32(_nparameters) : -1;
#if defined(__GNUC__)
	const SQInteger n = _ninstructions;
	for(SQInteger i = 0; i < n; i++) {
		const uint8 op = _instructions[i].op;
		// Code may arrive with values here that are no plain operations and could be taken for
		// fused ones. The first such value causes all original operations to be saved in
		// _plain_ops, and each of them is replaced by OP_SKIPPED. Ordinary code needs no such
		// copy.
		if(op >= OP_COUNT && op != OP_SKIPPED) {
			_plain_ops = static_cast<uint8 *>(sq_vm_malloc(SQUnsignedInteger(n)));
			for(SQInteger k = 0; k < n; k++) {
				_plain_ops[k] = _instructions[k].op;
				if(_plain_ops[k] >= OP_COUNT) {
					_instructions[k].op = OP_SKIPPED;
				}
			}
			break;
		}
	}
	auto plain = [this](SQInteger i) { return PlainOp(i); };
	// Going forward, only instruction i is rewritten, so the ones after it still show the
	// operation they came with. Jump targets may lie behind i and be fused already, which is why
	// they are looked up through plain(). The last instruction is never rewritten, so a.op always
	// has a successor.
	for(SQInteger i = 0; i + 1 < n; i++) {
		SQInstruction &a = _instructions[i];
		const SQInstruction &b = _instructions[i + 1];
		if(a.op == OP_POST_INC_LOCAL && b.op == OP_JUMP) {
			// The jump is at i + 1 and its offset counts from i + 2. With the increment at 20 and
			// an offset of -12, the loop's test is at 10.
			const SQInteger to = i + 2 + SQInteger(b._arg1);
			if(to >= 0 && to < n && plain(to) == OP_JUMP_CMP) {
				a.op = _instructions[to]._arg3 == CMP_LESS ? OP_FUSED_INC_LOOP_LT : OP_FUSED_INC_LOOP;
			}
			else if(to >= 0 && to + 1 < n && plain(to) == OP_LOAD_INT && plain(to + 1) == OP_JUMP_CMP) {
				// The "<" of the counted local against the limit just loaded
				// into a slot of its own is decided without reading either.
				const SQInstruction &load = _instructions[to], &cmp = _instructions[to + 1];
				const bool lt = cmp._arg3 == CMP_LESS && cmp._arg0 == load._arg0 && cmp._arg2 == a._arg1
				                && load._arg0 != a._arg1;
				a.op = lt ? OP_FUSED_INC_LOOP_K_LT : OP_FUSED_INC_LOOP_K;
			}
		}
		else if(a.op == OP_GET_OUTER && i + 2 < n && (b.op == OP_ADD || b.op == OP_SUB) && b._arg0 == a._arg0
		        && b._arg2 == a._arg0 && b._arg1 != a._arg0 && _instructions[i + 2].op == OP_SET_OUTER
		        && _instructions[i + 2]._arg1 == a._arg1 && _instructions[i + 2]._arg2 == a._arg0) {
			// Covers reading an outer into a slot, adding or subtracting there, and writing the
			// slot back to the same outer. The other operand must not be that slot, as it would
			// then be the value just read and not one of its own.
			a.op = OP_FUSED_OUTER_ARITH;
		}
		else if(a.op == OP_GET_OUTER && b.op == OP_RETURN) {
			a.op = OP_FUSED_OUTER_RETURN;
		}
		else if(a.op == OP_ADD && b.op == OP_RETURN) {
			a.op = OP_FUSED_ADD_RETURN;
		}
		else if(a.op == OP_MOVE && b.op == OP_LOAD_INT && i + 2 < n && _instructions[i + 2].op == OP_CALL) {
			a.op = OP_FUSED_MOVE_LOAD_INT_CALL;
		}
		else if(a.op == OP_MOVE && b.op == OP_JUMP) {
			const SQInteger to = i + 2 + SQInteger(b._arg1);
			if(to >= 0 && to < n && plain(to) == OP_RETURN) {
				a.op = OP_FUSED_MOVE_JUMP_RETURN;
			}
		}
		else if(a.op == OP_JUMP) {
			// Here the jump is instruction i itself, so its offset counts from i + 1.
			const SQInteger to = i + 1 + SQInteger(a._arg1);
			if(to >= 0 && to < n && plain(to) == OP_RETURN) {
				a.op = OP_FUSED_JUMP_RETURN;
			}
		}
		else if(a.op == OP_LOAD_PAIR && b.op == OP_GET && b._arg2 == a._arg2 && b._arg0 == a._arg2
		        && a._arg0 != a._arg2 && b._arg1 != a._arg2 && a._arg3 < _nliterals
		        && sq_type(_literals[a._arg3]) == OT_STRING) {
			// GET takes its key from the slot just loaded and overwrites it with the result, so
			// the key can't be seen there afterwards. The conditions also keep the other loaded
			// value and the object looked into out of that slot.
			_string(_literals[a._arg3])->Hash();
			a.op = OP_FUSED_LOAD_PAIR_GET;
		}
		else if((a.op == OP_GET_K || a.op == OP_PREP_CALL_K) && a._arg1 >= 0 && a._arg1 < _nliterals
		        && sq_type(_literals[a._arg1]) == OT_STRING) {
			_string(_literals[a._arg1])->Hash();
			if(a.op == OP_GET_K) {
				a.op = OP_FUSED_GET_K_STRING;
			}
			else if(b.op == OP_LOAD_INT && i + 3 < n && _instructions[i + 2].op == OP_SUB
			        && _instructions[i + 3].op == OP_CALL && _instructions[i + 3]._arg1 == a._arg0
			        && b._arg0 != a._arg0 && _instructions[i + 2]._arg0 != a._arg0) {
				// The LOAD_INT after it becomes OP_FUSED_LOAD_INT_SUB_CALL
				// in its own turn. The CALL calls what the look-up found,
				// from the slot it went into, which the two between leave
				// alone: the fused code calls it without reading it back.
				a.op = OP_FUSED_PREP_CALL_K_SUB_CALL;
			}
			else {
				a.op = OP_FUSED_PREP_CALL_K_STRING;
			}
		}
		else if(a.op == OP_LOAD_INT) {
			switch(b.op) {
				case OP_JUMP_CMP: a.op = OP_FUSED_LOAD_INT_JUMP_CMP; break;
				case OP_ADD: a.op = OP_FUSED_LOAD_INT_ADD; break;
				case OP_SUB:
					// The longer sequence is preferred: an argument such as n - 1 right before a
					// call gives LOAD_INT, SUB, CALL, and only without the call is the pair fused.
					a.op = i + 2 < n && _instructions[i + 2].op == OP_CALL ? OP_FUSED_LOAD_INT_SUB_CALL
					                                                       : OP_FUSED_LOAD_INT_SUB;
					break;
				case OP_MUL: a.op = OP_FUSED_LOAD_INT_MUL; break;
				case OP_MOD:
					a.op = i + 2 < n && _instructions[i + 2].op == OP_ADD ? OP_FUSED_LOAD_INT_MOD_ADD
					                                                      : OP_FUSED_LOAD_INT_MOD;
					break;
				default: break;
			}
		}
	}
#endif
}

// Writes the prototype in the exact order in which Load reads it, so any change here needs the
// same change there. A failure returns at once and leaves an incomplete stream behind.
bool SQFunctionProto::Save(SQVM *v, SQUserPointer up, SQWRITEFUNC write)
{
	// The order must match the enum in Load, which names the counts by position.
	SQInteger counts[8] = { _nliterals, _nparameters, _noutervalues, _nlocalvarinfos,
	                        _nlineinfos, _ndefaultparams, _ninstructions, _nfunctions };
	if(!WriteTag(v, write, up, SQ_CLOSURESTREAM_PART) || !WriteObject(v, up, write, _sourcename)
	   || !WriteObject(v, up, write, _name) || !WriteTag(v, write, up, SQ_CLOSURESTREAM_PART)) {
		return false;
	}
	for(SQInteger c : counts) {
		if(!SafeWrite(v, write, up, &c, sizeof(c))) {
			return false;
		}
	}
	if(!WriteTag(v, write, up, SQ_CLOSURESTREAM_PART)) {
		return false;
	}
	for(SQInteger i = 0; i < _nliterals; i++) {
		if(!WriteObject(v, up, write, _literals[i])) {
			return false;
		}
	}
	if(!WriteTag(v, write, up, SQ_CLOSURESTREAM_PART)) {
		return false;
	}
	for(SQInteger i = 0; i < _nparameters; i++) {
		if(!WriteObject(v, up, write, _parameters[i])) {
			return false;
		}
	}
	if(!WriteTag(v, write, up, SQ_CLOSURESTREAM_PART)) {
		return false;
	}
	for(SQInteger i = 0; i < _noutervalues; i++) {
		// The kind is widened to SQUnsignedInteger, the width that Load reads.
		SQUnsignedInteger kind = SQUnsignedInteger(_outervalues[i]._type);
		if(!SafeWrite(v, write, up, &kind, sizeof(kind)) || !WriteObject(v, up, write, _outervalues[i]._src)
		   || !WriteObject(v, up, write, _outervalues[i]._name)) {
			return false;
		}
	}
	if(!WriteTag(v, write, up, SQ_CLOSURESTREAM_PART)) {
		return false;
	}
	for(SQInteger i = 0; i < _nlocalvarinfos; i++) {
		const SQLocalVarInfo &lvi = _localvarinfos[i];
		// These records are written field by field because the name is an object and its pointer
		// would mean nothing in a stream. Line infos hold no objects and go out as one block.
		if(!WriteObject(v, up, write, lvi._name) || !SafeWrite(v, write, up, &lvi._pos, sizeof(lvi._pos))
		   || !SafeWrite(v, write, up, &lvi._start_op, sizeof(lvi._start_op))
		   || !SafeWrite(v, write, up, &lvi._end_op, sizeof(lvi._end_op))) {
			return false;
		}
	}
	if(!WriteTag(v, write, up, SQ_CLOSURESTREAM_PART)
	   || !SafeWrite(v, write, up, _lineinfos, SQInteger(sizeof(SQLineInfo)) * _nlineinfos)
	   || !WriteTag(v, write, up, SQ_CLOSURESTREAM_PART)
	   || !SafeWrite(v, write, up, _defaultparams, SQInteger(sizeof(SQInteger)) * _ndefaultparams)
	   || !WriteTag(v, write, up, SQ_CLOSURESTREAM_PART)
	   || !WriteInstructions(v, up, write) || !WriteTag(v, write, up, SQ_CLOSURESTREAM_PART)) {
		return false;
	}
	// Nested prototypes follow in full, each with its own tags and counts but without the head and
	// tail of a closure.
	for(SQInteger i = 0; i < _nfunctions; i++) {
		if(!_funcproto(_functions[i])->Save(v, up, write)) {
			return false;
		}
	}
	// One byte of 0 or 1, so that Load can refuse other values.
	uint8 gen = _bgenerator ? 1 : 0;
	return SafeWrite(v, write, up, &_stacksize, sizeof(_stacksize)) && SafeWrite(v, write, up, &gen, 1)
	       && SafeWrite(v, write, up, &_varparams, sizeof(_varparams));
}

bool SQFunctionProto::Load(SQVM *v, SQUserPointer up, SQREADFUNC read, SQObjectPtr &ret)
{
	return Load(v, up, read, ret, 0);
}

// Reads one prototype and, by recursion, those nested in it. ret is set only at the very end,
// after Verify, so a failed load doesn't change it. The outermost function has depth 0, and the
// limit keeps a deeply nested stream from exhausting the native stack.
bool SQFunctionProto::Load(SQVM *v, SQUserPointer up, SQREADFUNC read, SQObjectPtr &ret, SQInteger depth)
{
	if(depth > SQ_MAX_FUNCTION_NESTING) {
		return Corrupted(v);
	}
	SQObjectPtr sourcename, name;
	if(!CheckTag(v, read, up, SQ_CLOSURESTREAM_PART) || !ReadObject(v, up, read, sourcename)
	   || !ReadObject(v, up, read, name) || !CheckTag(v, read, up, SQ_CLOSURESTREAM_PART)) {
		return false;
	}
	enum { N_LITERALS, N_PARAMETERS, N_OUTERS, N_LOCALS, N_LINES, N_DEFAULTS, N_INSTRUCTIONS, N_FUNCTIONS };
	SQInteger n[8];
	for(SQInteger &c : n) {
		if(!SafeRead(v, read, up, &c, sizeof(c))) {
			return false;
		}
		// This bound also keeps the sums of several counts, as in BlockSize and Create, far from
		// overflow when SQInteger has 64 bits.
		if(c < 0 || c > max_list_count) {
			return Corrupted(v);
		}
	}

	// Everything is read into growing lists first and the prototype made at
	// the end: counts from the stream never size an allocation before the
	// data behind them has arrived.
	SQObjectPtrVec literals, parameters, functions;
	sqvector<SQOuterVar> outers;
	sqvector<SQLocalVarInfo> locals;
	sqvector<SQLineInfo> lines;
	sqvector<SQInteger> defaults;
	sqvector<SQInstruction> instructions;
	SQObjectPtr o;

	if(!CheckTag(v, read, up, SQ_CLOSURESTREAM_PART)) {
		return false;
	}
	for(SQInteger i = 0; i < n[N_LITERALS]; i++) {
		if(!ReadObject(v, up, read, o)) {
			return false;
		}
		literals.push_back(o);
	}
	if(!CheckTag(v, read, up, SQ_CLOSURESTREAM_PART)) {
		return false;
	}
	for(SQInteger i = 0; i < n[N_PARAMETERS]; i++) {
		if(!ReadObject(v, up, read, o)) {
			return false;
		}
		parameters.push_back(o);
	}
	if(!CheckTag(v, read, up, SQ_CLOSURESTREAM_PART)) {
		return false;
	}
	for(SQInteger i = 0; i < n[N_OUTERS]; i++) {
		SQUnsignedInteger kind;
		SQObjectPtr src, oname;
		if(!SafeRead(v, read, up, &kind, sizeof(kind)) || !ReadObject(v, up, read, src)
		   || !ReadObject(v, up, read, oname)) {
			return false;
		}
		uint32 k = uint32(kind);
		if(k != OUTER_OF_LOCAL && k != OUTER_OF_OUTER) {
			return Corrupted(v);
		}
		outers.push_back(SQOuterVar(oname, src, OuterKind(k)));
	}
	if(!CheckTag(v, read, up, SQ_CLOSURESTREAM_PART)) {
		return false;
	}
	for(SQInteger i = 0; i < n[N_LOCALS]; i++) {
		SQLocalVarInfo lvi;
		if(!ReadObject(v, up, read, lvi._name) || !SafeRead(v, read, up, &lvi._pos, sizeof(lvi._pos))
		   || !SafeRead(v, read, up, &lvi._start_op, sizeof(lvi._start_op))
		   || !SafeRead(v, read, up, &lvi._end_op, sizeof(lvi._end_op))) {
			return false;
		}
		locals.push_back(lvi);
	}
	if(!CheckTag(v, read, up, SQ_CLOSURESTREAM_PART) || !ReadBlock(v, up, read, lines, n[N_LINES])
	   || !CheckTag(v, read, up, SQ_CLOSURESTREAM_PART) || !ReadBlock(v, up, read, defaults, n[N_DEFAULTS])
	   || !CheckTag(v, read, up, SQ_CLOSURESTREAM_PART) || !ReadBlock(v, up, read, instructions, n[N_INSTRUCTIONS])
	   || !CheckTag(v, read, up, SQ_CLOSURESTREAM_PART)) {
		return false;
	}
	for(SQInteger i = 0; i < n[N_FUNCTIONS]; i++) {
		// An early return needs no cleanup: the lists are locals that hold references, so what has
		// been read so far is released with them.
		if(!Load(v, up, read, o, depth + 1)) {
			return false;
		}
		functions.push_back(o);
	}
	SQInteger stacksize, varparams;
	uint8 generator;
	if(!SafeRead(v, read, up, &stacksize, sizeof(stacksize)) || !SafeRead(v, read, up, &generator, 1)
	   || !SafeRead(v, read, up, &varparams, sizeof(varparams))) {
		return false;
	}
	if(generator > 1) {
		return Corrupted(v);
	}

	// Create takes the counts in a different order from the enum. All of them are SQInteger, so
	// the compiler would not notice two being swapped.
	SQFunctionProto *f = Create(_ss(v), n[N_INSTRUCTIONS], n[N_LITERALS], n[N_PARAMETERS], n[N_FUNCTIONS],
	                            n[N_OUTERS], n[N_LINES], n[N_LOCALS], n[N_DEFAULTS]);
	SQObjectPtr proto(f);  // frees the prototype if it is refused below
	f->_sourcename = sourcename;
	f->_name = name;
	// Create has already constructed every object as null, so plain assignment is right here and
	// takes the references properly.
	for(SQInteger i = 0; i < n[N_LITERALS]; i++) {
		f->_literals[i] = literals[SQUnsignedInteger(i)];
	}
	for(SQInteger i = 0; i < n[N_PARAMETERS]; i++) {
		f->_parameters[i] = parameters[SQUnsignedInteger(i)];
	}
	for(SQInteger i = 0; i < n[N_OUTERS]; i++) {
		f->_outervalues[i]._type = outers[SQUnsignedInteger(i)]._type;
		f->_outervalues[i]._name = outers[SQUnsignedInteger(i)]._name;
		f->_outervalues[i]._src = outers[SQUnsignedInteger(i)]._src;
	}
	for(SQInteger i = 0; i < n[N_LOCALS]; i++) {
		f->_localvarinfos[i]._name = locals[SQUnsignedInteger(i)]._name;
		f->_localvarinfos[i]._pos = locals[SQUnsignedInteger(i)]._pos;
		f->_localvarinfos[i]._start_op = locals[SQUnsignedInteger(i)]._start_op;
		f->_localvarinfos[i]._end_op = locals[SQUnsignedInteger(i)]._end_op;
	}
	// An empty list may have no storage, so its first element must not be touched.
	if(n[N_LINES]) {
		memcpy(f->_lineinfos, &lines[0], sizeof(SQLineInfo) * SQUnsignedInteger(n[N_LINES]));
	}
	if(n[N_DEFAULTS]) {
		memcpy(f->_defaultparams, &defaults[0], sizeof(SQInteger) * SQUnsignedInteger(n[N_DEFAULTS]));
	}
	if(n[N_INSTRUCTIONS]) {
		memcpy(static_cast<void *>(f->_instructions), static_cast<const void *>(&instructions[0]),
		       sizeof(SQInstruction) * SQUnsignedInteger(n[N_INSTRUCTIONS]));
	}
	for(SQInteger i = 0; i < n[N_FUNCTIONS]; i++) {
		f->_functions[i] = functions[SQUnsignedInteger(i)];
	}
	f->_stacksize = stacksize;
	f->_bgenerator = generator != 0;
	f->_varparams = varparams;
	// The fields can only be judged together, once all are filled in. The prototype is not fused
	// yet, so its operations are tested exactly as they came from the stream.
	if(!f->Verify()) {
		return Corrupted(v);
	}
	ret = proto;
	return true;
}

// --- closures in the compiled-code format -------------------------------------

bool SQClosure::Save(SQVM *v, SQUserPointer up, SQWRITEFUNC write)
{
	// The sizes of three basic types follow the head as 32-bit values, because counts and numbers
	// are written at native width. Only the prototype is saved, not the values the closure has
	// captured.
	return WriteTag(v, write, up, SQ_CLOSURESTREAM_HEAD) && WriteTag(v, write, up, sizeof(SQChar))
	       && WriteTag(v, write, up, sizeof(SQInteger)) && WriteTag(v, write, up, sizeof(SQFloat))
	       && _function->Save(v, up, write) && WriteTag(v, write, up, SQ_CLOSURESTREAM_TAIL);
}

bool SQClosure::Load(SQVM *v, SQUserPointer up, SQREADFUNC read, SQObjectPtr &ret)
{
	// The sizes have to match before anything else is read, since every count and number after
	// them is taken at this build's width.
	if(!CheckTag(v, read, up, SQ_CLOSURESTREAM_HEAD) || !CheckTag(v, read, up, sizeof(SQChar))
	   || !CheckTag(v, read, up, sizeof(SQInteger)) || !CheckTag(v, read, up, sizeof(SQFloat))) {
		return false;
	}
	SQObjectPtr func;
	if(!SQFunctionProto::Load(v, up, read, func) || !CheckTag(v, read, up, SQ_CLOSURESTREAM_TAIL)) {
		return false;
	}
	// A main function has no enclosing function to capture from.
	if(_funcproto(func)->_noutervalues != 0) {
		return Corrupted(v);
	}
	// The closure refers to the root table through a weak reference, which only a
	// reference-counted object can provide.
	if(!ISREFCOUNTED(sq_type(v->_root_table))) {
		v->Raise_Error("cannot load a closure without a root table");
		return false;
	}
	SQWeakRef *root = _refcounted(v->_root_table)->GetWeakRef(sq_type(v->_root_table));
	ret = SQClosure::Create(_ss(v), _funcproto(func), root);
	return true;
}

// Value operations of the script machine: arithmetic with its integer and
// float rules, concatenation, bitwise operations, negation, ordering and
// equality, conversion to string, type names and the increment helpers.
// Integer arithmetic wraps through unsigned arithmetic; nothing here is
// undefined for any operands.

#include "sqvm.h"
#include "sqnumber.h"

#include "sqclass.h"
#include "sqmem.h"
#include "sqstate.h"
#include "sqstring.h"
#include "sqtable.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The %c receives the operator itself, because arithmetic op codes are the characters '+', '-',
// '*', '/' and '%'.
const SQChar *const metamethod_arith_error = "arith op %c on between '%s' and '%s'";

// Must name the same types that GetMetaMethodOf handles; ArithMetaMethod and TypeOf test it before
// they look for a metamethod.
bool is_delegable_type(SQObjectType t)
{
	return t == OT_TABLE || t == OT_USERDATA || t == OT_INSTANCE;
}

} // namespace

bool SQVM::GetMetaMethodOf(const SQObjectPtr &o, SQMetaMethod mm, SQObjectPtr &closure)
{
	switch(sq_type(o)) {
		case OT_TABLE:
		case OT_USERDATA:
			return static_cast<SQDelegable *>(_refcounted(o))->GetMetaMethod(this, mm, closure);
		case OT_INSTANCE:
			return _instance(o)->GetMetaMethod(this, mm, closure);
		default:
			return false;
	}
}

// The cases run from the most specific: two integers, then numbers with a float among them, then
// '+' with a string, then metamethods. In the number cases both operands are read before trg is
// written, so trg may be one of them, and an error leaves it untouched.
bool SQVM::ARITH_OP(SQUnsignedInteger op, SQObjectPtr &trg, const SQObjectPtr &o1, const SQObjectPtr &o2)
{
	SQObjectType t1 = sq_type(o1), t2 = sq_type(o2);
	if(t1 == OT_INTEGER && t2 == OT_INTEGER) {
		// The unsigned copies serve '+', '-' and '*', where INT64_MAX + 1 must come out as
		// INT64_MIN; division and modulo need the signed values.
		SQUnsignedInteger a = SQUnsignedInteger(_integer(o1)), b = SQUnsignedInteger(_integer(o2));
		SQInteger i1 = _integer(o1), i2 = _integer(o2), res;
		switch(op) {
			case '+': res = SQInteger(a + b); break;
			case '-': res = SQInteger(a - b); break;
			case '*': res = SQInteger(a * b); break;
			case '/':
				if(i2 == 0) {
					Raise_Error("division by zero");
					return false;
				}
				// The quotient would be 2^63, one more than an integer can hold, and the signed
				// division would be undefined.
				if(i2 == -1 && i1 == INT64_MIN) {
					Raise_Error("integer overflow");
					return false;
				}
				res = i1 / i2;
				break;
			case '%':
				if(i2 == 0) {
					Raise_Error("modulo by zero");
					return false;
				}
				// A remainder by -1 is 0 for any dividend; answering directly avoids INT64_MIN %
				// -1, which is undefined in C++. Otherwise the sign follows the dividend: -7 % 3
				// is -1.
				res = i2 == -1 ? 0 : i1 % i2;
				break;
			default:
				return ArithMetaMethod(SQInteger(op), o1, o2, trg);
		}
		trg = res;
		return true;
	}
	// One float is enough to make the result a float, so 1 + 2.0 gives 3.0. A zero divisor raises
	// no error here, unlike the integer case: 1.0 / 0 gives infinity and 1.0 % 0 gives NaN.
	if(sq_isnumeric(o1) && sq_isnumeric(o2)) {
		SQFloat f1 = tofloat(o1), f2 = tofloat(o2), res;
		switch(op) {
			case '+': res = f1 + f2; break;
			case '-': res = f1 - f2; break;
			case '*': res = f1 * f2; break;
			case '/': res = f1 / f2; break;
			case '%': res = fmodf(f1, f2); break;
			default:
				return ArithMetaMethod(SQInteger(op), o1, o2, trg);
		}
		trg = res;
		return true;
	}
	// This comes before the metamethods, so a table with an "_add" that is added to a string is
	// concatenated and its "_add" is not called.
	if(op == '+' && (t1 == OT_STRING || t2 == OT_STRING)) {
		return StringCat(o1, o2, trg);
	}
	return ArithMetaMethod(SQInteger(op), o1, o2, trg);
}

namespace {

// The text of an integer as "%lld" writes it; returns its length. Two
// digits a step, from the end: a million number texts are made this way.
SQInteger format_integer(SQChar *buf, SQInteger value)
{
	static const char pairs[] =
		"00010203040506070809101112131415161718192021222324252627282930313233343536373839"
		"40414243444546474849505152535455565758596061626364656667686970717273747576777879"
		"8081828384858687888990919293949596979899";
	// The longest text is that of INT64_MIN, 19 digits and a sign, so 24 characters suffice here
	// and in the callers' buffers, which also take the terminator.
	SQChar digits[24];
	SQChar *const end = digits + sizeof(digits);
	SQChar *p = end;
	// Negating in unsigned arithmetic gives INT64_MIN its true magnitude of 2^63, which no signed
	// value can hold.
	SQUnsignedInteger u = value < 0 ? SQUnsignedInteger(0) - SQUnsignedInteger(value) : SQUnsignedInteger(value);
	// For 12345 the steps store "45" and then "23", leaving u = 1 for the single digit below. A
	// value of 0 skips the loop and prints as "0" the same way.
	while(u >= 100) {
		const SQUnsignedInteger r = u % 100;
		u /= 100;
		p -= 2;
		memcpy(p, pairs + 2 * r, 2);
	}
	if(u >= 10) {
		p -= 2;
		memcpy(p, pairs + 2 * u, 2);
	}
	else {
		*--p = SQChar('0' + u);
	}
	if(value < 0) {
		*--p = '-';
	}
	const SQInteger len = end - p;
	memcpy(buf, p, size_t(len));
	buf[len] = '\0';
	return len;
}

// One operand of a concatenation as bytes: strings as they are, integers
// written into `buf`, anything else through ToString into `holder`.
struct cat_text_t {
	// Borrowed, not owned: it points into a caller's buffer or into a string object, and either
	// must outlive the join.
	const SQChar *text;
	SQInteger len;
};

} // namespace

bool SQVM::StringCat(const SQObjectPtr &str, const SQObjectPtr &obj, SQObjectPtr &dest)
{
	// Two buffers, since both operands can be integers at once and each text must last until
	// JoinTexts has read it.
	SQChar abuf[24], bbuf[24];
	cat_text_t ta, tb;
	const auto plain = [](const SQObjectPtr &o) { return sq_type(o) == OT_STRING || sq_type(o) == OT_INTEGER; };
	const auto plain_text = [](const SQObjectPtr &o, SQChar *buf, cat_text_t &t) {
		if(sq_type(o) == OT_INTEGER) {
			t.len = format_integer(buf, _integer(o));
			t.text = buf;
		}
		else {
			t.text = _stringval(o);
			t.len = _string(o)->_len;
		}
	};
	if(plain(str) && plain(obj)) {
		// Strings and integers run no code on their way to text: their
		// slots stay where they are and keep the texts alive.
		plain_text(str, abuf, ta);
		plain_text(obj, bbuf, tb);
		return JoinTexts(ta.text, ta.len, tb.text, tb.len, dest);
	}
	SQObjectPtr left(str), right(obj);  // a "_tostring" may move the stack
	// These keep converted strings alive: the left text is already taken when the right operand's
	// "_tostring" runs.
	SQObjectPtr a, b;
	auto text_of = [this, &plain_text](const SQObjectPtr &o, SQObjectPtr &holder, SQChar *buf, cat_text_t &t) {
		if(sq_type(o) == OT_INTEGER) {
			plain_text(o, buf, t);
			return true;
		}
		if(!ToString(o, holder)) {
			return false;
		}
		t.text = _stringval(holder);
		t.len = _string(holder)->_len;
		return true;
	};
	// Left is converted before right, and if it fails the right operand's "_tostring" is not run
	// at all.
	if(!text_of(left, a, abuf, ta) || !text_of(right, b, bbuf, tb)) {
		return false;
	}
	return JoinTexts(ta.text, ta.len, tb.text, tb.len, dest);
}

// To be called before a text of `total` bytes is built. A false return means that the error has
// already been raised, so callers just pass it on.
__attribute__((always_inline)) inline bool SQVM::RoomForText(SQUnsignedInteger total)
{
	// The new string and the growth of the scratch copy together: a script
	// doubling a string gets an error before its account runs out.
	SQUnsignedInteger need = sq_string_block(total + SQ_STRING_BLOCK_EXTRA);
	SQUnsignedInteger pad = SQUnsignedInteger(_ss(this)->GetScratchPadSize());
	if(pad < total + 1) {
		// Counts a pad that grows to one and a half times the needed size. With total = 99 and a
		// pad of 64 bytes this adds 100 + 50 - 64 = 86.
		need += (total + 1) + (total + 1) / 2 - pad;
	}
	if(total > SQ_MAX_STRING_SIZE || !sq_vm_quota_allows(need)) {
		Raise_Error("not enough memory for a string of %" PRIu64 " bytes", uint64(total));
		return false;
	}
	// The scratch pad still grows as the check above counts it, so the
	// account moves exactly as it always has; the text itself is built in
	// the new string's block.
	if(pad < total + 1) {
		_ss(this)->GetScratchPad(SQInteger(total) + 1);
	}
	return true;
}

bool SQVM::JoinTexts(const SQChar *atext, SQInteger l, const SQChar *btext, SQInteger r, SQObjectPtr &dest)
{
	if(!RoomForText(SQUnsignedInteger(l) + SQUnsignedInteger(r))) {
		return false;
	}
	// The result is stored only after both texts have been read, so dest may be the slot that held
	// one of the operands.
	dest = _ss(this)->_stringtable->Concat(atext, l, btext, r);
	return true;
}

// `slot` is a value the caller lets go of: when it is the left operand itself, the result may be
// built in its block, and the old string is then gone from it.
bool SQVM::ArithAdd(SQObjectPtr &trg, SQObjectPtr &slot, const SQObjectPtr &o1, const SQObjectPtr &o2)
{
	// A string on either side is what ARITH_OP concatenates (after its
	// number cases, which no string meets).
	if(sq_type(o1) == OT_STRING) {
		// Compares addresses, not values: only the very slot of the left operand may be
		// overwritten. Short strings take the ordinary path.
		if(&slot == &o1 && _string(o1)->_len >= SQ_APPEND_IN_PLACE_MIN) {
			const int done = AppendInPlace(slot, o2);
			if(done > 0) {
				trg = slot;
				return true;
			}
			// The error is already raised, and going on to StringCat would run the same size check
			// again. A result of 0 does go on, since the target was left as it was.
			if(done < 0) {
				return false;
			}
		}
		return StringCat(o1, o2, trg);
	}
	if(sq_type(o2) == OT_STRING) {
		return StringCat(o1, o2, trg);
	}
	return ARITH_OP('+', trg, o1, o2);
}

// Returns 1 when target holds the joined string, 0 when the case does not qualify and -1 when an
// error was raised. The target must already hold a string; its type is not checked here.
int SQVM::AppendInPlace(SQObjectPtr &target, const SQObjectPtr &obj)
{
	// The string in the target dies as the result replaces it: nothing else
	// holds it, not even weakly, so no one can tell that the result is made
	// in its block. A string added to itself is left to the plain way.
	SQString *s = _string(target);
	if(s->_uiRef != 1 || s->_weakref || (sq_type(obj) == OT_STRING && _string(obj) == s)) {
		return 0;
	}
	SQChar buf[24];
	const SQChar *text;
	SQInteger len;
	if(sq_type(obj) == OT_INTEGER) {
		len = format_integer(buf, _integer(obj));
		text = buf;
	}
	else if(sq_type(obj) == OT_STRING) {
		text = _stringval(obj);
		len = _string(obj)->_len;
	}
	else {
		// Other types need ToString, which may run script code, so they are left to StringCat.
		return 0;
	}
	// Checked before the string is touched, so a refusal leaves the target as it was.
	if(!RoomForText(SQUnsignedInteger(s->_len) + SQUnsignedInteger(len))) {
		return -1;
	}
	// The result carries the reference the target held.
	target._unVal.pRefCounted = _ss(this)->_stringtable->Append(s, text, len);
	return 1;
}

// Only the left operand is asked for a metamethod: a table with "_add" plus 1 calls it, while 1
// plus that table raises the error.
bool SQVM::ArithMetaMethod(SQInteger op, const SQObjectPtr &o1, const SQObjectPtr &o2, SQObjectPtr &dest)
{
	SQMetaMethod mm;
	switch(op) {
		case '+': mm = MT_ADD; break;
		case '-': mm = MT_SUB; break;
		case '/': mm = MT_DIV; break;
		case '*': mm = MT_MUL; break;
		case '%': mm = MT_MODULO; break;
		default: mm = MT_LAST; break;
	}
	SQObjectPtr closure;
	if(mm != MT_LAST && is_delegable_type(sq_type(o1)) && GetMetaMethodOf(o1, mm, closure)) {
		// The operands may live in stack slots, so the pushes and the call work from copies. The
		// number of pushes must match the count given to CallMetaMethod.
		SQObjectPtr left(o1), right(o2);
		Push(left);
		Push(right);
		return CallMetaMethod(closure, mm, 2, dest);
	}
	Raise_Error(metamethod_arith_error, int(op), GetTypeName(o1), GetTypeName(o2));
	return false;
}

// Only integers are accepted: floats are not converted, and no metamethod is looked up.
bool SQVM::BW_OP(SQUnsignedInteger op, SQObjectPtr &trg, const SQObjectPtr &o1, const SQObjectPtr &o2)
{
	if(sq_type(o1) != OT_INTEGER || sq_type(o2) != OT_INTEGER) {
		Raise_Error("bitwise op between '%s' and '%s'", GetTypeName(o1), GetTypeName(o2));
		return false;
	}
	SQInteger i1 = _integer(o1), i2 = _integer(o2);
	// A count of 65 shifts by 1 and -1 shifts by 63, so the count stays below the width at which a
	// C++ shift becomes undefined.
	unsigned shift = unsigned(SQUnsignedInteger(i2) & 63);  // the count is taken modulo 64
	SQInteger res;
	switch(op) {
		case BIT_AND: res = i1 & i2; break;
		case BIT_OR: res = i1 | i2; break;
		case BIT_XOR: res = i1 ^ i2; break;
		case BIT_SHL: res = SQInteger(SQUnsignedInteger(i1) << shift); break;
		// Keeps the sign, so -8 shifted by 1 is -4; the unsigned form below fills with zeros, so
		// -1 shifted by 60 is 15.
		case BIT_SHR: res = i1 >> shift; break;
		case BIT_USHR: res = SQInteger(SQUnsignedInteger(i1) >> shift); break;
		default:
			Raise_Error("internal vm error bitwise op failed");
			return false;
	}
	trg = res;
	return true;
}

bool SQVM::NEG_OP(SQObjectPtr &trg, const SQObjectPtr &o)
{
	switch(sq_type(o)) {
		case OT_INTEGER:
			// INT64_MIN negates to itself, because its positive counterpart does not fit.
			trg = SQInteger(SQUnsignedInteger(0) - SQUnsignedInteger(_integer(o)));
			return true;
		case OT_FLOAT:
			trg = -_float(o);
			return true;
		case OT_TABLE:
		case OT_USERDATA:
		case OT_INSTANCE: {
			SQObjectPtr closure;
			if(GetMetaMethodOf(o, MT_UNM, closure)) {
				Push(SQObjectPtr(o));
				return CallMetaMethod(closure, MT_UNM, 1, trg);
			}
			break;
		}
		default:
			break;
	}
	Raise_Error("attempt to negate a %s", GetTypeName(o));
	return false;
}

// Only the sign of `result` carries the order; its size varies with the type compared. A false
// return means an error was raised and `result` must not be used.
bool SQVM::ObjCmp(const SQObjectPtr &o1, const SQObjectPtr &o2, SQInteger &result)
{
	SQObjectType t1 = sq_type(o1), t2 = sq_type(o2);
	if(t1 == t2) {
		// Identical values are settled here, so an object compared with itself gives 0 without its
		// "_cmp" being called, and the cases below need only tell less from greater.
		if(_rawval(o1) == _rawval(o2)) {
			result = 0;
			return true;
		}
		switch(t1) {
			case OT_STRING: {
				// Bytes compare as unsigned, which places those from 0x80 up after ASCII. "abc"
				// against "abd" gives -1, and "ab" against "a" gives 98, the 'b' minus the
				// terminator.
				const unsigned char *a = reinterpret_cast<const unsigned char *>(_stringval(o1));
				const unsigned char *b = reinterpret_cast<const unsigned char *>(_stringval(o2));
				while(*a && *a == *b) {
					a++;
					b++;
				}
				result = SQInteger(*a) - SQInteger(*b);
				return true;
			}
			case OT_INTEGER:
				result = _integer(o1) < _integer(o2) ? -1 : 1;
				return true;
			case OT_FLOAT:
				result = _float(o1) < _float(o2) ? -1 : 1;
				return true;
			case OT_TABLE:
			case OT_USERDATA:
			case OT_INSTANCE: {
				SQObjectPtr closure;
				if(GetMetaMethodOf(o1, MT_CMP, closure)) {
					SQObjectPtr left(o1), right(o2), res;
					Push(left);
					Push(right);
					if(!CallMetaMethod(closure, MT_CMP, 2, res)) {
						return false;
					}
					if(sq_type(res) != OT_INTEGER) {
						Raise_Error("_cmp must return an integer");
						return false;
					}
					// The script's integer is passed on as it is: a 5 counts as greater, and
					// CMP_THREE_WAY hands back that 5.
					result = _integer(res);
					return true;
				}
				// Without a "_cmp" the order is that of the raw values, which for these types are
				// addresses: it says nothing about their contents.
				result = _rawval(o1) < _rawval(o2) ? -1 : 1;
				return true;
			}
			default:
				result = _rawval(o1) < _rawval(o2) ? -1 : 1;
				return true;
		}
	}
	if(sq_isnumeric(o1) && sq_isnumeric(o2)) {
		SQFloat f1 = tofloat(o1), f2 = tofloat(o2);
		result = f1 == f2 ? 0 : (f1 < f2 ? -1 : 1);
		return true;
	}
	// Null sorts below every other type instead of raising an error. Two nulls have equal types
	// and were handled above.
	if(t1 == OT_NULL) {
		result = -1;
		return true;
	}
	if(t2 == OT_NULL) {
		result = 1;
		return true;
	}
	Raise_CompareError(o1, o2);
	return false;
}

bool SQVM::CMP_OP(SQUnsignedInteger op, const SQObjectPtr &o1, const SQObjectPtr &o2, SQObjectPtr &res)
{
	SQInteger r;
	if(!ObjCmp(o1, o2, r)) {
		return false;
	}
	switch(op) {
		case CMP_GREATER: res = r > 0; return true;
		case CMP_GREATER_EQUAL: res = r >= 0; return true;
		case CMP_LESS: res = r < 0; return true;
		case CMP_LESS_EQUAL: res = r <= 0; return true;
		case CMP_THREE_WAY: res = r; return true;
		default:
			Raise_Error("internal vm error, unknown comparison");
			return false;
	}
}

// Runs no script code and cannot fail; the true it returns is success, while the answer is in
// `res`. "_cmp" plays no part in equality.
bool SQVM::IsEqual(const SQObjectPtr &o1, const SQObjectPtr &o2, bool &res)
{
	SQObjectType t1 = sq_type(o1), t2 = sq_type(o2);
	if(t1 == t2) {
		// Objects are equal only if they are the same object, so two tables with the same contents
		// differ.
		res = _rawval(o1) == _rawval(o2);
	}
	else if(sq_isnumeric(o1) && sq_isnumeric(o2)) {
		res = tofloat(o1) == tofloat(o2);
	}
	else {
		res = false;
	}
	return true;
}

bool SQVM::ToString(const SQObjectPtr &o, SQObjectPtr &res)
{
	SQChar buf[72];
	switch(sq_type(o)) {
		case OT_STRING:
			res = o;
			return true;
		case OT_FLOAT:
			sq_format_float(buf, sizeof(buf), "%g", double(_float(o)));
			break;
		case OT_INTEGER:
			// format_integer fills buf while the arguments are evaluated, so the text is complete
			// before Create reads it.
			res = SQString::Create(_ss(this), buf, format_integer(buf, _integer(o)));
			return true;
		case OT_BOOL:
			res = SQString::Create(_ss(this), _integer(o) ? "true" : "false", -1);
			return true;
		case OT_TABLE:
		case OT_USERDATA:
		case OT_INSTANCE: {
			SQObjectPtr closure;
			if(GetMetaMethodOf(o, MT_TOSTRING, closure)) {
				// The copy is also needed after the call: if "_tostring" gives no string, the
				// default form is printed from `self`, as `o` may refer to a stack slot that has
				// moved.
				SQObjectPtr self(o);
				Push(self);
				if(!CallMetaMethod(closure, MT_TOSTRING, 1, res)) {
					return false;
				}
				if(sq_type(res) == OT_STRING) {
					return true;
				}
				// Any other result prints the default form below.
				snprintf(buf, sizeof(buf), "(%s : 0x%" PRIx64 ")", GetTypeName(self), uint64(_rawval(self)));
				break;
			}
		}
			[[fallthrough]];
		default:
			snprintf(buf, sizeof(buf), "(%s : 0x%" PRIx64 ")", GetTypeName(o), uint64(_rawval(o)));
			break;
	}
	res = SQString::Create(_ss(this), buf, -1);
	return true;
}

bool SQVM::TypeOf(const SQObjectPtr &obj1, SQObjectPtr &dest)
{
	SQObjectPtr closure;
	if(is_delegable_type(sq_type(obj1)) && GetMetaMethodOf(obj1, MT_TYPEOF, closure)) {
		Push(SQObjectPtr(obj1));
		return CallMetaMethod(closure, MT_TYPEOF, 1, dest);
	}
	const SQChar *name = GetTypeName(obj1);
	// Used for every type without a "_typeof"; the metamethod's own result goes to dest whatever
	// its type.
	dest = SQString::Create(_ss(this), name ? name : "unknown", -1);
	return true;
}

// Postfix step on a local: with the local at 5 and a step of 1, target receives 5 and the local
// becomes 6.
bool SQVM::PLOCAL_INC(SQInteger op, SQInteger target, SQInteger local, const SQObjectPtr &step)
{
	SQObjectPtr old(_stack[SQUnsignedInteger(_stack_base + local)]), incr(step), t;
	if(!ARITH_OP(SQUnsignedInteger(op), t, old, incr)) {
		return false;
	}
	// Both slots are looked up afresh, since a metamethod may have moved the stack, and are
	// written only after success. Target goes first, so if both are the same slot the new value
	// stays.
	_stack[SQUnsignedInteger(_stack_base + target)] = old;
	_stack[SQUnsignedInteger(_stack_base + local)] = t;
	return true;
}

bool SQVM::DerefInc(SQInteger op, SQObjectPtr &target, const SQObjectPtr &self, const SQObjectPtr &key,
                    const SQObjectPtr &incr, bool postfix, SQInteger selfidx)
{
	// Copies are needed because target is overwritten before Set uses the object and key, and
	// because Get, ARITH_OP and Set may run script code.
	SQObjectPtr obj(self), k(key), step(incr), old;
	if(!Get(obj, k, old, 0, selfidx)) {
		return false;
	}
	if(!ARITH_OP(SQUnsignedInteger(op), target, old, step)) {
		return false;
	}
	if(!Set(obj, k, target, selfidx)) {
		return false;
	}
	// Target carried the new value into Set; a postfix expression yields the value from before the
	// step.
	if(postfix) {
		target = old;
	}
	return true;
}

// The regular expression engine: compiling a pattern into nodes and
// matching it against byte strings.

#include "sqstdrex.h"

#include "squirrel/squirrel/sqmem.h"

#include <cstring>
#include <initializer_list>
#include <new>

namespace {

// Compiles a pattern by recursive descent into an array of nodes linked by index, then matches by
// walking those nodes recursively over the subject. A list holds alternatives, a sequence holds
// elements, and an element is a group, class or character with an optional repeat. Node types
// below 256 are literal characters, so the operators start at 256. Parse errors are thrown and end
// in sqstd_rex_compile. Matching keeps its captures and its step and depth counts in the SQRex, so
// one compiled expression serves one match at a time.
enum : SQInt32 {
	OP_GREEDY = 256,
	OP_OR = 257,
	OP_EXPR = 258,
	OP_NOCAPEXPR = 259,
	OP_DOT = 260,
	OP_CLASS = 261,
	OP_CCLASS = 262,
	OP_NCLASS = 263,
	OP_RANGE = 264,
	OP_EOL = 266,
	OP_BOL = 267,
	OP_WB = 268,
	OP_MB = 269,
};

// The upper bound of "*", "+" and "{n,}". It is the largest value that fits the 16 bits a repeat
// node keeps for its maximum, so "{2,65535}" means the same as "{2,}".
constexpr SQInteger UNLIMITED = 0xFFFF;

// These tests cover ASCII only and do not depend on the locale; a byte above 127 belongs to none
// of the sets.
bool is_space(int c) { return (c >= 9 && c <= 13) || c == 32; }
bool is_print(int c) { return c >= 32 && c <= 126; }
bool is_lower(int c) { return c >= 'a' && c <= 'z'; }
bool is_upper(int c) { return c >= 'A' && c <= 'Z'; }
bool is_alpha(int c) { return is_lower(c) || is_upper(c); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_xdigit(int c) { return is_digit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }
bool is_cntrl(int c) { return (c >= 0 && c <= 31) || c == 127; }
bool is_punct(int c) { return is_print(c) && !is_alpha(c) && !is_digit(c) && c != ' '; }

// Raised by sqstd_rex_error; caught in sqstd_rex_compile.
struct rex_error_t {
	const SQChar *text;
};

} // namespace

// The meaning of left and right depends on type: child and capture number for a group, child and
// packed counts for a repeat, the two bounds for a range. next links the following element of a
// sequence or member of a class. Links are indices, with -1 for none, because the array can move
// while it grows.
struct tagSQRexNode {
	SQInt32 type;
	SQInteger left;
	SQInteger right;
	SQInteger next;
};

struct SQRex {
	const SQChar *_eol;     // end of the subject
	const SQChar *_bol;     // beginning of the subject
	const SQChar *_p;       // parse position
	const SQChar *_pend;    // end of the pattern
	// The root group, which spans the whole pattern and is capture 0.
	SQInteger _first;
	tagSQRexNode *_nodes;
	// Capacity of _nodes, where _nsize is the part in use. The VM's allocator needs the capacity
	// again when the block is resized or freed.
	SQInteger _nallocated;
	SQInteger _nsize;
	SQInteger _nsubexpr;
	SQRexMatch *_matches;
	// The number of the group that may record a capture next.
	SQInteger _currsubexp;
	SQInteger _nesting;
	// Node matches tried since begin_match. A search does not reset it between start positions, so
	// the budget covers the whole call.
	SQInteger _steps;
	SQInteger _depth;
	// Set once the step or depth budget runs out. It stays set until the next begin_match and
	// makes every pending match fail.
	bool _limit;
	const SQChar **_error;
};

namespace {

// Unwinds the whole recursive parse, so it may be called only below the try block of
// sqstd_rex_compile.
[[noreturn]] void sqstd_rex_error(SQRex *, const SQChar *error)
{
	throw rex_error_t{error};
}

// Gives 0 at the end of the pattern, so callers ask at_end as well where the difference matters.
int cur(SQRex *exp) { return exp->_p < exp->_pend ? (unsigned char)*exp->_p : 0; }
bool at_end(SQRex *exp) { return exp->_p >= exp->_pend; }

SQInteger sqstd_rex_newnode(SQRex *exp, SQInt32 type)
{
	if(exp->_nsize == exp->_nallocated) {
		SQInteger n = exp->_nallocated * 2;
		// Growing may move the array, so no reference to a node may be held across a call that
		// creates nodes.
		exp->_nodes = (tagSQRexNode *)sq_vm_realloc(exp->_nodes, SQUnsignedInteger(exp->_nallocated) * sizeof(tagSQRexNode),
			SQUnsignedInteger(n) * sizeof(tagSQRexNode));
		exp->_nallocated = n;
	}
	tagSQRexNode &n = exp->_nodes[exp->_nsize];
	n.type = type;
	n.left = n.right = n.next = -1;
	if(type == OP_EXPR) {
		// Groups are numbered as they are opened. In "(a(b))" the root is 0, the outer group 1 and
		// the inner one 2.
		n.right = exp->_nsubexpr++;
	}
	return exp->_nsize++;
}

void sqstd_rex_expect(SQRex *exp, int c)
{
	if(cur(exp) != c || at_end(exp)) {
		sqstd_rex_error(exp, "expected paren");
	}
	exp->_p++;
}

// The byte after a backslash or a printable byte, as the end of a range.
SQInteger sqstd_rex_escapechar(SQRex *exp)
{
	if(cur(exp) == '\\' && !at_end(exp)) {
		exp->_p++;
		if(at_end(exp)) {
			sqstd_rex_error(exp, "letter expected for argument of escape sequence");
		}
		switch(*exp->_p++) {
			case 'v': return '\v';
			case 'n': return '\n';
			case 't': return '\t';
			case 'r': return '\r';
			case 'f': return '\f';
			// Any other escaped byte stands for itself, as in "\]". It is sign-extended like the
			// literal nodes, so byte 0xE9 becomes -23 on both sides of a comparison.
			default: return (signed char)*(exp->_p - 1);
		}
	}
	if(at_end(exp) || !is_print(cur(exp))) {
		sqstd_rex_error(exp, "letter expected");
	}
	return (signed char)*exp->_p++;
}

// Parses one character or escape. A literal gets a node whose type is the character itself, from
// -128 to 127, which cannot collide with the operators.
SQInteger sqstd_rex_charnode(SQRex *exp, bool isclass)
{
	if(!at_end(exp) && *exp->_p == '\\') {
		exp->_p++;
		if(at_end(exp)) {
			sqstd_rex_error(exp, "letter expected for argument of escape sequence");
		}
		SQChar t = *exp->_p;
		switch(t) {
			case 'n': exp->_p++; return sqstd_rex_newnode(exp, '\n');
			case 't': exp->_p++; return sqstd_rex_newnode(exp, '\t');
			case 'r': exp->_p++; return sqstd_rex_newnode(exp, '\r');
			case 'f': exp->_p++; return sqstd_rex_newnode(exp, '\f');
			case 'v': exp->_p++; return sqstd_rex_newnode(exp, '\v');
			case 'a': case 'A': case 'w': case 'W': case 's': case 'S':
			case 'd': case 'D': case 'x': case 'X': case 'c': case 'C':
			case 'p': case 'P': case 'l': case 'u': {
				exp->_p++;
				SQInteger n = sqstd_rex_newnode(exp, OP_CCLASS);
				// The letter itself is stored, and sqstd_rex_matchcclass interprets it during
				// matching.
				exp->_nodes[n].left = t;
				return n;
			}
			case 'm': {
				exp->_p++;
				// The two bytes after "\m" are taken as they are, as the opening and closing
				// character: "\m()" matches a balanced pair of parentheses.
				if(exp->_pend - exp->_p < 2) {
					sqstd_rex_error(exp, "balanced chars expected");
				}
				SQChar cb = *exp->_p++;
				SQChar ce = *exp->_p++;
				if(cb == ce) {
					sqstd_rex_error(exp, "open/close char can't be the same");
				}
				SQInteger n = sqstd_rex_newnode(exp, OP_MB);
				exp->_nodes[n].left = cb;
				exp->_nodes[n].right = ce;
				return n;
			}
			case 'b': case 'B':
				// Inside a class a word boundary has no meaning, so "\b" falls through there and
				// is the letter b.
				if(!isclass) {
					exp->_p++;
					SQInteger n = sqstd_rex_newnode(exp, OP_WB);
					exp->_nodes[n].left = t;
					return n;
				}
				[[fallthrough]];
			default:
				exp->_p++;
				return sqstd_rex_newnode(exp, (signed char)t);
		}
	}
	// An unescaped character must be printable ASCII; other bytes need a backslash. This check
	// also reports a pattern that ends where an element is due, as "a|" does.
	if(at_end(exp) || !is_print(cur(exp))) {
		sqstd_rex_error(exp, "letter expected");
	}
	return sqstd_rex_newnode(exp, (signed char)*exp->_p++);
}

// Parses the members up to the closing bracket, which is left for the caller to consume. The
// members hang on the class node's left link and are chained by next.
SQInteger sqstd_rex_class(SQRex *exp)
{
	SQInteger ret;
	if(cur(exp) == '^' && !at_end(exp)) {
		ret = sqstd_rex_newnode(exp, OP_NCLASS);
		exp->_p++;
	}
	else {
		ret = sqstd_rex_newnode(exp, OP_CLASS);
	}
	if(cur(exp) == ']' && !at_end(exp)) {
		sqstd_rex_error(exp, "empty class");
	}
	SQInteger head = -1, chain = -1;
	SQInteger first = -1;  // a member not yet chained, that may start a range
	auto append = [&](SQInteger n) {
		if(chain == -1) {
			head = n;
		}
		else {
			exp->_nodes[chain].next = n;
		}
		chain = n;
	};
	// The loop also continues at the end of the pattern, so that sqstd_rex_charnode raises the
	// error for a missing bracket.
	while(at_end(exp) || *exp->_p != ']') {
		// A "-" makes a range only after a pending member. In "[a-z]" the pending node for a
		// becomes the range 97 to 122, while in "[-a]" nothing is pending and the "-" is a
		// literal.
		if(!at_end(exp) && *exp->_p == '-' && first != -1) {
			exp->_p++;
			if(cur(exp) == ']' && !at_end(exp)) {
				sqstd_rex_error(exp, "unfinished range");
			}
			// The type of a pending literal is its character value, which serves as the lower
			// bound below. A character class has no such value.
			if(exp->_nodes[first].type == OP_CCLASS) {
				sqstd_rex_error(exp, "cannot use character classes in ranges");
			}
			SQInteger lo = exp->_nodes[first].type;
			SQInteger hi = sqstd_rex_escapechar(exp);
			if(lo > hi) {
				sqstd_rex_error(exp, "invalid range");
			}
			// The pending member becomes the range node.
			exp->_nodes[first].type = OP_RANGE;
			exp->_nodes[first].left = lo;
			exp->_nodes[first].right = hi;
			append(first);
			first = -1;
		}
		else {
			if(first != -1) {
				append(first);
			}
			first = sqstd_rex_charnode(exp, true);
		}
	}
	if(first != -1) {
		append(first);
	}
	exp->_nodes[ret].left = head;
	return ret;
}

SQInteger sqstd_rex_parsenumber(SQRex *exp)
{
	// The caller has already checked that the first character is a digit.
	SQInteger ret = *exp->_p++ - '0';
	SQInteger positions = 10;
	while(is_digit(cur(exp)) && !at_end(exp)) {
		// positions is 10 to the power of the digits read, so nine digits are accepted and a tenth
		// raises the error.
		if(positions == 1000000000) {
			sqstd_rex_error(exp, "overflow in numeric constant");
		}
		ret = ret * 10 + (*exp->_p++ - '0');
		positions *= 10;
	}
	return ret;
}

// Declared ahead because a group inside an element contains a list again.
SQInteger sqstd_rex_list(SQRex *exp);

SQInteger sqstd_rex_element(SQRex *exp)
{
	SQInteger ret = -1;
	int c = at_end(exp) ? -1 : cur(exp);
	switch(c) {
		case '(': {
			// Nested groups recurse through the parser, so this bounds the native stack a pattern
			// can use. An error need not restore the count, as it ends the compilation.
			if(++exp->_nesting > SQREX_MAX_NESTING) {
				sqstd_rex_error(exp, "nesting too deep");
			}
			exp->_p++;
			SQInteger expr;
			if(cur(exp) == '?' && !at_end(exp)) {
				exp->_p++;
				sqstd_rex_expect(exp, ':');
				expr = sqstd_rex_newnode(exp, OP_NOCAPEXPR);
			}
			else {
				expr = sqstd_rex_newnode(exp, OP_EXPR);
			}
			// The list is parsed before _nodes is indexed, because parsing may move the array.
			SQInteger newn = sqstd_rex_list(exp);
			exp->_nodes[expr].left = newn;
			ret = expr;
			sqstd_rex_expect(exp, ')');
			exp->_nesting--;
			break;
		}
		case '[':
			exp->_p++;
			ret = sqstd_rex_class(exp);
			sqstd_rex_expect(exp, ']');
			break;
		case '$':
			exp->_p++;
			ret = sqstd_rex_newnode(exp, OP_EOL);
			break;
		case '.':
			exp->_p++;
			ret = sqstd_rex_newnode(exp, OP_DOT);
			break;
		default:
			ret = sqstd_rex_charnode(exp, false);
			break;
	}
	bool isgreedy = false;
	SQInteger p0 = 0, p1 = 0;
	switch(at_end(exp) ? -1 : cur(exp)) {
		case '*': p0 = 0; p1 = UNLIMITED; exp->_p++; isgreedy = true; break;
		case '+': p0 = 1; p1 = UNLIMITED; exp->_p++; isgreedy = true; break;
		case '?': p0 = 0; p1 = 1; exp->_p++; isgreedy = true; break;
		case '{':
			exp->_p++;
			if(at_end(exp) || !is_digit(cur(exp))) {
				sqstd_rex_error(exp, "number expected");
			}
			p0 = sqstd_rex_parsenumber(exp) & 0xFFFF;
			switch(at_end(exp) ? -1 : cur(exp)) {
				case '}':
					p1 = p0;
					exp->_p++;
					break;
				case ',':
					exp->_p++;
					p1 = UNLIMITED;
					if(!at_end(exp) && is_digit(cur(exp))) {
						p1 = sqstd_rex_parsenumber(exp) & 0xFFFF;
					}
					sqstd_rex_expect(exp, '}');
					break;
				default:
					sqstd_rex_error(exp, ", or } expected");
			}
			isgreedy = true;
			break;
		default:
			break;
	}
	if(isgreedy) {
		// The repeat wraps the element it applies to. Both counts share right, the minimum in the
		// upper 16 bits: "{2,5}" is stored as 0x20005.
		SQInteger nnode = sqstd_rex_newnode(exp, OP_GREEDY);
		exp->_nodes[nnode].left = ret;
		exp->_nodes[nnode].right = (p0 << 16) | p1;
		ret = nnode;
	}
	return ret;
}

// One alternative: an optional "^" and a sequence of elements.
SQInteger sqstd_rex_sequence(SQRex *exp)
{
	SQInteger ret = -1;
	if(!at_end(exp) && *exp->_p == '^') {
		exp->_p++;
		ret = sqstd_rex_newnode(exp, OP_BOL);
	}
	SQInteger head = sqstd_rex_element(exp);
	SQInteger last = head;
	for(;;) {
		int c = at_end(exp) ? -1 : cur(exp);
		// A "*" or "+" here has no element to repeat. It ends the sequence, so "a**" is rejected
		// as an unexpected character by sqstd_rex_compile.
		if(c == -1 || c == '|' || c == ')' || c == '*' || c == '+') {
			break;
		}
		SQInteger e = sqstd_rex_element(exp);
		exp->_nodes[last].next = e;
		last = e;
	}
	if(ret != -1) {
		exp->_nodes[ret].next = head;
		return ret;
	}
	return head;
}

// Builds a chain that leans to the right: "a|b|c" becomes OR(a, OR(b, c)). A single alternative
// gets no OR node.
SQInteger sqstd_rex_list(SQRex *exp)
{
	SQInteger first = sqstd_rex_sequence(exp);
	if(at_end(exp) || *exp->_p != '|') {
		return first;
	}
	exp->_p++;
	SQInteger head = sqstd_rex_newnode(exp, OP_OR);
	exp->_nodes[head].left = first;
	SQInteger node = head;
	for(;;) {
		SQInteger alt = sqstd_rex_sequence(exp);
		if(!at_end(exp) && *exp->_p == '|') {
			exp->_p++;
			SQInteger o = sqstd_rex_newnode(exp, OP_OR);
			exp->_nodes[o].left = alt;
			exp->_nodes[node].right = o;
			node = o;
		}
		else {
			exp->_nodes[node].right = alt;
			return head;
		}
	}
}

// Takes the byte as 0 to 255. An upper-case letter negates its lower-case set; "l" and "u" are two
// sets of their own.
bool sqstd_rex_matchcclass(SQInteger cclass, int c)
{
	switch(cclass) {
		case 'a': return is_alpha(c);
		case 'A': return !is_alpha(c);
		case 'w': return is_alpha(c) || is_digit(c) || c == '_';
		case 'W': return !is_alpha(c) && !is_digit(c) && c != '_';
		case 's': return is_space(c);
		case 'S': return !is_space(c);
		case 'd': return is_digit(c);
		case 'D': return !is_digit(c);
		case 'x': return is_xdigit(c);
		case 'X': return !is_xdigit(c);
		case 'c': return is_cntrl(c);
		case 'C': return !is_cntrl(c);
		case 'p': return is_punct(c);
		case 'P': return !is_punct(c);
		case 'l': return is_lower(c);
		case 'u': return is_upper(c);
		default: return false;
	}
}

bool sqstd_rex_matchclass(SQRex *exp, SQInteger member, SQChar ch)
{
	// The byte is needed in two forms: unsigned for the character sets, and signed for comparison
	// with literals and range bounds, which were stored sign-extended.
	int c = (unsigned char)ch;
	SQInteger sc = (signed char)ch;
	while(member != -1) {
		const tagSQRexNode &n = exp->_nodes[member];
		switch(n.type) {
			case OP_RANGE:
				if(sc >= n.left && sc <= n.right) {
					return true;
				}
				break;
			case OP_CCLASS:
				if(sqstd_rex_matchcclass(n.left, c)) {
					return true;
				}
				break;
			default:
				if(sc == n.type) {
					return true;
				}
		}
		member = n.next;
	}
	return false;
}

// Whether the byte at s counts as white space; at or past the end it does not.
bool space_at(SQRex *exp, const SQChar *s)
{
	return s < exp->_eol && is_space((unsigned char)*s);
}

// When p1 is UNLIMITED only the minimum counts, so totals above 65535 pass too.
bool count_ok(SQInteger n, SQInteger p0, SQInteger p1)
{
	return (p0 <= n && n <= p1) || (p1 == UNLIMITED && n >= p0);
}

// Returns the position after the match, or null. `next` is what follows the node in the enclosing
// sequence; it is not matched as part of the result but tells a repeat where to stop.
const SQChar *sqstd_rex_matchnode(SQRex *exp, const tagSQRexNode *node, const SQChar *str, const tagSQRexNode *next);

// Depth and step accounting around one node match.
const SQChar *match_counted(SQRex *exp, const tagSQRexNode *node, const SQChar *str, const tagSQRexNode *next)
{
	// Once the budget is spent every level returns at once, so the recursion unwinds without
	// trying further alternatives.
	if(exp->_limit) {
		return nullptr;
	}
	if(++exp->_steps > SQREX_MAX_STEPS || exp->_depth >= SQREX_MAX_DEPTH) {
		exp->_limit = true;
		return nullptr;
	}
	exp->_depth++;
	const SQChar *r = sqstd_rex_matchnode(exp, node, str, next);
	exp->_depth--;
	// The limit may have been reached inside the call, so a result found despite it is dropped as
	// well.
	return exp->_limit ? nullptr : r;
}

const SQChar *sqstd_rex_matchnode(SQRex *exp, const tagSQRexNode *node, const SQChar *str, const tagSQRexNode *next)
{
	switch(node->type) {
		case OP_GREEDY: {
			// Repeats without backtracking: after each round the following node is tried, and the
			// loop stops at the first allowed count where it matches. For "a.*b" on "axbxb" the
			// repeat takes only the first x, and the match is "axb".
			const tagSQRexNode *greedystop = node->next != -1 ? &exp->_nodes[node->next] : next;
			SQInteger p0 = (node->right >> 16) & 0xFFFF, p1 = node->right & 0xFFFF, nmatches = 0;
			const SQChar *s = str, *good = str;
			while(nmatches == UNLIMITED || nmatches < p1) {
				if(!(s = match_counted(exp, &exp->_nodes[node->left], s, greedystop))) {
					break;
				}
				nmatches++;
				good = s;
				// A follower that may occur zero times would match anywhere and stop the loop
				// after its first allowed round, so it is not tried.
				if(greedystop && (greedystop->type != OP_GREEDY || ((greedystop->right >> 16) & 0xFFFF) != 0)) {
					// The follower may be a repeat or a group itself and then needs to know what
					// comes after it.
					const tagSQRexNode *gnext = nullptr;
					if(greedystop->next != -1) {
						gnext = &exp->_nodes[greedystop->next];
					}
					else if(next && next->next != -1) {
						gnext = &exp->_nodes[next->next];
					}
					const SQChar *stop = match_counted(exp, greedystop, s, gnext);
					if(stop && count_ok(nmatches, p0, p1)) {
						break;
					}
				}
				if(s >= exp->_eol) {
					break;
				}
			}
			// A spent budget also breaks the loop and must not pass for a regular end of the
			// repeat.
			if(exp->_limit) {
				return nullptr;
			}
			return count_ok(nmatches, p0, p1) ? good : nullptr;
		}
		case OP_OR: {
			// Tries the left alternative from str as a whole sequence, then the right one from str
			// again. The first to succeed is final: the other is not tried later if the rest of
			// the pattern fails.
			for(SQInteger alt : {node->left, node->right}) {
				const SQChar *asd = str;
				const tagSQRexNode *temp = &exp->_nodes[alt];
				while((asd = match_counted(exp, temp, asd, nullptr))) {
					if(temp->next == -1) {
						return asd;
					}
					temp = &exp->_nodes[temp->next];
				}
				if(exp->_limit) {
					return nullptr;
				}
			}
			return nullptr;
		}
		case OP_EXPR:
		case OP_NOCAPEXPR: {
			const tagSQRexNode *n = &exp->_nodes[node->left];
			const SQChar *cur = str;
			SQInteger capture = -1;
			// A group records a capture only when its number is due. In "(a)+" the first round
			// moves the counter on, so later rounds leave the capture at the first a.
			if(node->type == OP_EXPR && node->right == exp->_currsubexp) {
				capture = exp->_currsubexp;
				exp->_matches[capture].begin = cur;
				exp->_currsubexp++;
			}
			SQInteger tempcap = exp->_currsubexp;
			for(;;) {
				// The last element of the group sees what follows the group, so that a repeat at
				// its end knows where to stop.
				const tagSQRexNode *subnext = n->next != -1 ? &exp->_nodes[n->next] : next;
				if(!(cur = match_counted(exp, n, cur, subnext))) {
					if(capture != -1) {
						exp->_matches[capture].begin = nullptr;
						exp->_matches[capture].len = 0;
					}
					return nullptr;
				}
				if(n->next == -1) {
					break;
				}
				n = &exp->_nodes[n->next];
			}
			exp->_currsubexp = tempcap;
			if(capture != -1) {
				exp->_matches[capture].len = cur - exp->_matches[capture].begin;
			}
			return cur;
		}
		case OP_WB: {
			bool boundary = (str == exp->_bol && !space_at(exp, str))
				|| (str == exp->_eol && str > exp->_bol && !space_at(exp, str - 1))
				|| (!space_at(exp, str) && space_at(exp, str + 1))
				|| (space_at(exp, str) && !space_at(exp, str + 1));
			if(boundary) {
				// A boundary consumes nothing: success returns str unchanged. "\B" succeeds
				// exactly where "\b" fails.
				return node->left == 'b' ? str : nullptr;
			}
			return node->left == 'b' ? nullptr : str;
		}
		case OP_BOL:
			return str == exp->_bol ? str : nullptr;
		case OP_EOL:
			return str == exp->_eol ? str : nullptr;
		case OP_DOT:
			return str < exp->_eol ? str + 1 : nullptr;
		case OP_NCLASS:
		case OP_CLASS:
			if(str >= exp->_eol) {
				return nullptr;
			}
			// One comparison serves both kinds: a class needs the byte to be a member, a negated
			// class needs it not to be.
			if(sqstd_rex_matchclass(exp, node->left, *str) == (node->type == OP_CLASS)) {
				return str + 1;
			}
			return nullptr;
		case OP_CCLASS:
			if(str >= exp->_eol) {
				return nullptr;
			}
			return sqstd_rex_matchcclass(node->left, (unsigned char)*str) ? str + 1 : nullptr;
		case OP_MB: {
			if(str >= exp->_eol || *str != (SQChar)node->left) {
				return nullptr;
			}
			// Counts open pairs. On "(a(b))c" the depth goes 1, 2, 1, 0 and the result points at
			// the c. Text that ends before the depth reaches 0 does not match.
			SQInteger depth = 1;
			while(++str < exp->_eol) {
				if(*str == (SQChar)node->right) {
					if(--depth == 0) {
						return str + 1;
					}
				}
				else if(*str == (SQChar)node->left) {
					depth++;
				}
			}
			return nullptr;
		}
		default:
			if(str >= exp->_eol || (signed char)*str != node->type) {
				return nullptr;
			}
			return str + 1;
	}
}

// Starts a match with fresh budgets and empty captures. It leaves _currsubexp to the callers,
// which reset it for each attempt.
void begin_match(SQRex *exp, const SQChar *b, const SQChar *e)
{
	exp->_bol = b;
	exp->_eol = e;
	exp->_steps = 0;
	exp->_depth = 0;
	exp->_limit = false;
	for(SQInteger i = 0; i < exp->_nsubexpr; i++) {
		exp->_matches[i].begin = nullptr;
		exp->_matches[i].len = 0;
	}
}

} // namespace

SQRex *sqstd_rex_compile(const SQChar *pattern, const SQChar **error)
{
	SQRex *exp = (SQRex *)sq_vm_malloc(sizeof(SQRex));
	new(exp) SQRex();
	size_t plen = strlen(pattern);
	exp->_eol = exp->_bol = nullptr;
	exp->_p = pattern;
	exp->_pend = pattern + plen;
	// One node per pattern byte is a first guess, at least 1 so that doubling can grow it. The
	// pattern "a" already needs two nodes, the root and the letter.
	exp->_nallocated = SQInteger(plen) > 0 ? SQInteger(plen) : 1;
	exp->_nodes = (tagSQRexNode *)sq_vm_malloc(SQUnsignedInteger(exp->_nallocated) * sizeof(tagSQRexNode));
	exp->_nsize = 0;
	// Stays null until parsing has succeeded, because the error path calls sqstd_rex_free, which
	// then skips it.
	exp->_matches = nullptr;
	exp->_nsubexpr = 0;
	exp->_currsubexp = 0;
	exp->_nesting = 0;
	exp->_error = error;
	try {
		exp->_first = sqstd_rex_newnode(exp, OP_EXPR);
		SQInteger res = sqstd_rex_list(exp);
		exp->_nodes[exp->_first].left = res;
		// Something is left over when the list stopped early, as at the parenthesis in "a)".
		if(!at_end(exp)) {
			sqstd_rex_error(exp, "unexpected character");
		}
	}
	catch(const rex_error_t &e) {
		// The text is a string literal, so it remains valid after the expression is freed.
		if(error) {
			*error = e.text;
		}
		sqstd_rex_free(exp);
		return nullptr;
	}
	// The number of groups is known only now. It is at least 1 because of the root.
	exp->_matches = (SQRexMatch *)sq_vm_malloc(SQUnsignedInteger(exp->_nsubexpr) * sizeof(SQRexMatch));
	for(SQInteger i = 0; i < exp->_nsubexpr; i++) {
		exp->_matches[i].begin = nullptr;
		exp->_matches[i].len = 0;
	}
	return exp;
}

void sqstd_rex_free(SQRex *exp)
{
	if(!exp) {
		return;
	}
	if(exp->_nodes) {
		// The sizes must equal those allocated, so _nallocated is passed here and not _nsize.
		sq_vm_free(exp->_nodes, SQUnsignedInteger(exp->_nallocated) * sizeof(tagSQRexNode));
	}
	if(exp->_matches) {
		sq_vm_free(exp->_matches, SQUnsignedInteger(exp->_nsubexpr) * sizeof(SQRexMatch));
	}
	exp->~SQRex();
	sq_vm_free(exp, sizeof(SQRex));
}

// The whole text has to match: "ab" finds a match at the start of "abc" but returns false, as it
// ends before the last character.
SQBool sqstd_rex_match(SQRex *exp, const SQChar *text)
{
	begin_match(exp, text, text + strlen(text));
	exp->_currsubexp = 0;
	const SQChar *res = match_counted(exp, &exp->_nodes[exp->_first], text, nullptr);
	return res && res == exp->_eol && !exp->_limit;
}

// Tries the start positions from left to right and reports the first that matches. An empty range
// finds nothing, even for a pattern that can match nothing. The out pointers are written only on
// success.
SQBool sqstd_rex_searchrange(SQRex *exp, const SQChar *text_begin, const SQChar *text_end,
	const SQChar **out_begin, const SQChar **out_end)
{
	if(text_begin >= text_end) {
		if(text_begin) {
			begin_match(exp, text_begin, text_begin);
		}
		return SQFalse;
	}
	begin_match(exp, text_begin, text_end);
	for(const SQChar *start = text_begin; start < text_end; start++) {
		// Each attempt must begin at capture 0 again, or the root would not record the match.
		exp->_currsubexp = 0;
		const SQChar *res = match_counted(exp, &exp->_nodes[exp->_first], start, nullptr);
		if(exp->_limit) {
			return SQFalse;
		}
		if(res) {
			if(out_begin) {
				*out_begin = start;
			}
			if(out_end) {
				*out_end = res;
			}
			return SQTrue;
		}
	}
	return SQFalse;
}

SQBool sqstd_rex_search(SQRex *exp, const SQChar *text, const SQChar **out_begin, const SQChar **out_end)
{
	return sqstd_rex_searchrange(exp, text, text + strlen(text), out_begin, out_end);
}

SQInteger sqstd_rex_getsubexpcount(SQRex *exp)
{
	return exp->_nsubexpr;
}

// Number 0 is the whole match. A group that took no part has a null begin and length 0. The
// pointers refer to the subject text, so they are valid only as long as that text is.
SQBool sqstd_rex_getsubexp(SQRex *exp, SQInteger n, SQRexMatch *subexp)
{
	if(n < 0 || n >= exp->_nsubexpr) {
		return SQFalse;
	}
	*subexp = exp->_matches[n];
	return SQTrue;
}

// Tells a match that gave up from one that found nothing, since both return false. It refers to
// the latest match or search.
SQBool sqstd_rex_limitreached(SQRex *exp)
{
	return exp->_limit;
}

// Interned strings and the string table of a shared state.

#include "sqstring.h"

#include "sqstate.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

SQHash _hashstr(const SQChar *s, SQUnsignedInteger l)
{
	SQHash h = SQHash(l);
	SQUnsignedInteger step = (l >> 5) | 1;
	for(SQUnsignedInteger l1 = l; l1 >= step; l1 -= step) {
		h = h ^ ((h << 5) + (h >> 2) + SQHash(uint16(sint16(sint8(*s)))));
		s++;
	}
	return h;
}

namespace {

// The string table's own hash: words at a time, every byte of a string up
// to 71 bytes, and of a longer one both ends and words spread between.
// Its only use is to find equal strings; what tables see is _hashstr.
SQHash intern_hash(const SQChar *s, SQUnsignedInteger l)
{
	uint64 h = 0x9E3779B97F4A7C15ull ^ uint64(l);
	auto mix = [&h](uint64 w) { h = (std::rotl(h, 5) ^ w) * 0x517CC1B727220A95ull; };
	auto word = [s](SQUnsignedInteger i) {
		uint64 w;
		memcpy(&w, s + i, sizeof(w));
		return w;
	};
	if(l < 8) {
		uint64 w = 0;
		if(l) {
			memcpy(&w, s, size_t(l));
		}
		mix(w);
	}
	else if(l < 72) {
		for(SQUnsignedInteger i = 0; i + 8 <= l; i += 8) {
			mix(word(i));
		}
		mix(word(l - 8));
	}
	else {
		for(SQUnsignedInteger i = 0; i < 32; i += 8) {
			mix(word(i));
		}
		const SQUnsignedInteger middle = l - 64 - 8;
		for(SQUnsignedInteger k = 0; k < 8; k++) {
			mix(word(32 + middle * k / 8));
		}
		for(SQUnsignedInteger i = l - 32; i < l; i += 8) {
			mix(word(i));
		}
	}
	h ^= h >> 29;
	h *= 0xBF58476D1CE4E5B9ull;
	h ^= h >> 32;
	return SQHash(h);
}

// A link of a chain (SQStringTable::_strings): the string's address in the
// low 48 bits, which hold every user-space address of the 64-bit systems
// the engine runs on; above them 15 bits of the string's hash, and the top
// bit set when the string ends its chain. Zero is the empty link.
constexpr unsigned LINK_ADDRESS_BITS = 48;
constexpr SQUnsignedInteger LINK_ADDRESS_MASK = (SQUnsignedInteger(1) << LINK_ADDRESS_BITS) - 1;
constexpr SQUnsignedInteger LINK_LAST = SQUnsignedInteger(1) << 63;
static_assert(sizeof(SQUnsignedInteger) == 8 && sizeof(void *) == 8, "chain links need 64-bit addresses");

// The tag of a hash: its top 15 bits, which the bucket index (its low bits)
// does not use.
inline SQUnsignedInteger link_tag(SQHash h)
{
	return (SQUnsignedInteger(h) >> 49) << LINK_ADDRESS_BITS;
}

inline SQString *link_string(SQUnsignedInteger link)
{
	return reinterpret_cast<SQString *>(link & LINK_ADDRESS_MASK);
}

inline bool link_tag_is(SQUnsignedInteger link, SQUnsignedInteger tag)
{
	return (link & ~LINK_LAST & ~LINK_ADDRESS_MASK) == tag;
}

// The link to s of that intern hash, the chain's last string when `last`.
inline SQUnsignedInteger make_link(SQString *s, SQHash hash, bool last)
{
	const SQUnsignedInteger a = SQUnsignedInteger(reinterpret_cast<uintptr_t>(s));
	if(a & ~LINK_ADDRESS_MASK) [[unlikely]] {
		fprintf(stderr, "script engine: a string at an address beyond 48 bits\n");
		abort();
	}
	return a | link_tag(hash) | (last ? LINK_LAST : 0);
}

} // namespace

SQString *SQString::Create(SQSharedState *ss, const SQChar *s, SQInteger len)
{
	return ss->_stringtable->Add(s, len);
}

SQHash SQString::MakeHash()
{
	_hash = _hashstr(_val, SQUnsignedInteger(_len));
	_hashed = true;
	return _hash;
}

void SQString::Release()
{
	_sharedstate->_stringtable->Remove(this);
}

SQInteger SQString::Next(const SQObjectPtr &refpos, SQObjectPtr &outkey, SQObjectPtr &outval)
{
	SQUnsignedInteger idx = TranslateIndex(refpos);
	if(idx >= SQUnsignedInteger(_len)) {
		return -1;
	}
	outkey = SQInteger(idx);
	outval = SQInteger(sint8(_val[idx]));
	return SQInteger(idx + 1);
}

SQStringTable::SQStringTable(SQSharedState *ss) : _strings(nullptr), _numofslots(0), _slotused(0), _sharedstate(ss)
{
	AllocNodes(4);
}

SQStringTable::~SQStringTable()
{
	assert(_slotused == 0 && "strings still alive when their table goes");
	sq_vm_free(_strings, sizeof(SQUnsignedInteger) * _numofslots);
	_strings = nullptr;
}

void SQStringTable::AllocNodes(SQUnsignedInteger size)
{
	_numofslots = size;
	_strings = static_cast<SQUnsignedInteger *>(sq_vm_malloc(sq_checked_size(size, sizeof(SQUnsignedInteger))));
	memset(static_cast<void *>(_strings), 0, sizeof(SQUnsignedInteger) * size);
}

__attribute__((always_inline)) inline SQString *SQStringTable::Find(const SQChar *text, SQInteger len, SQHash hash) const
{
	const SQUnsignedInteger tag = link_tag(hash);
	for(SQUnsignedInteger link = _strings[hash & (_numofslots - 1)]; link;) {
		SQString *s = link_string(link);
		if(link_tag_is(link, tag) && s->_intern_hash == hash && s->_len == len &&
		   (len == 0 || memcmp(text, s->_val, size_t(len)) == 0)) {
			return s;
		}
		if(link & LINK_LAST) {
			break;
		}
		link = s->_next;
	}
	return nullptr;
}

__attribute__((always_inline)) inline void SQStringTable::Insert(SQString *t)
{
	const SQHash hash = t->_intern_hash;
	SQUnsignedInteger &head = _strings[hash & (_numofslots - 1)];
	t->_next = head;
	head = make_link(t, hash, head == 0);
}

SQString *SQStringTable::Add(const SQChar *news, SQInteger len)
{
	if(len < 0) {
		len = SQInteger(strlen(news));
	}
	SQHash newhash = intern_hash(news, SQUnsignedInteger(len));
	if(SQString *s = Find(news, len, newhash)) {
		return s;
	}
	void *mem = sq_vm_malloc(sq_string_block(sq_checked_size(SQUnsignedInteger(len), 1, SQ_STRING_BLOCK_EXTRA)));
	SQString *t = new (mem) SQString();
	t->_sharedstate = _sharedstate;
	SQChar *dst = t->_val;
	if(len > 0) {
		memcpy(dst, news, size_t(len));
	}
	dst[len] = '\0';
	t->_len = len;
	t->_intern_hash = newhash;
	t->_hash = 0;
	t->_hashed = false;
	Insert(t);
	_slotused++;
	if(_slotused > _numofslots) {
		Resize(_numofslots * 2);
	}
	return t;
}

__attribute__((always_inline)) inline SQString *SQStringTable::Link(SQString *t, SQInteger len, SQUnsignedInteger dying, bool *found)
{
	const SQHash newhash = intern_hash(t->_val, SQUnsignedInteger(len));
	if(SQString *s = Find(t->_val, len, newhash)) {
		t->~SQString();
		sq_vm_free(t, sq_string_block(SQ_STRING_BLOCK_EXTRA + SQUnsignedInteger(len)));
		if(found) {
			*found = true;
		}
		return s;
	}
	t->_sharedstate = _sharedstate;
	t->_len = len;
	t->_intern_hash = newhash;
	t->_hash = 0;
	t->_hashed = false;
	Insert(t);
	_slotused++;
	if(_slotused + dying > _numofslots) {
		Resize(_numofslots * 2);
	}
	return t;
}

SQString *SQStringTable::Concat(const SQChar *a, SQInteger la, const SQChar *b, SQInteger lb)
{
	// Built where it will live, then looked up: a string met before gives
	// its block back, the common new one is linked in as it stands.
	const SQInteger len = la + lb;
	void *mem = sq_vm_malloc(sq_string_block(sq_checked_size(SQUnsignedInteger(len), 1, SQ_STRING_BLOCK_EXTRA)));
	SQString *t = new (mem) SQString();
	SQChar *dst = t->_val;
	if(la > 0) {
		memcpy(dst, a, size_t(la));
	}
	if(lb > 0) {
		memcpy(dst + la, b, size_t(lb));
	}
	dst[len] = '\0';
	return Link(t, len, 0, nullptr);
}

SQString *SQStringTable::Append(SQString *s, const SQChar *b, SQInteger lb)
{
	Unlink(s);
	const SQInteger la = s->_len;
	const SQInteger len = la + lb;
	// The block keeps its bytes: where the allocator can extend it, or
	// remap its pages, the text already there is not copied again.
	SQString *t = static_cast<SQString *>(sq_vm_regrow(s, sq_string_block(sq_checked_size(SQUnsignedInteger(len), 1, SQ_STRING_BLOCK_EXTRA))));
	if(lb > 0) {
		memcpy(t->_val + la, b, size_t(lb));
	}
	t->_val[len] = '\0';
	// s counts as still there: the table grows at the same string as when
	// the result was made beside it and s freed after.
	bool found = false;
	SQString *r = Link(t, len, 1, &found);
	if(found) {
		r->_uiRef++;  // what s's reference held, the equal string holds
	}
	return r;
}

void SQStringTable::Resize(SQUnsignedInteger size)
{
	SQUnsignedInteger oldsize = _numofslots;
	SQUnsignedInteger *oldtable = _strings;
	AllocNodes(size);
	// The strings lie scattered in memory: the first of a chain some buckets
	// ahead is fetched while this one's are moved, most chains being that
	// one string; the order of every chain is as without it.
	// Half as far ahead, that string's bucket in the new table is fetched,
	// and the chain's second string.
	constexpr SQUnsignedInteger AHEAD = 16;
	for(SQUnsignedInteger i = 0; i < oldsize; i++) {
		if(i + AHEAD < oldsize) {
			__builtin_prefetch(link_string(oldtable[i + AHEAD]));
		}
		if(i + AHEAD / 2 < oldsize) {
			const SQUnsignedInteger q = oldtable[i + AHEAD / 2];
			if(q) {
				__builtin_prefetch(&_strings[link_string(q)->_intern_hash & (_numofslots - 1)], 1);
				if(!(q & LINK_LAST)) {
					__builtin_prefetch(link_string(link_string(q)->_next));
				}
			}
		}
		for(SQUnsignedInteger link = oldtable[i]; link;) {
			SQString *p = link_string(link);
			link = link & LINK_LAST ? 0 : p->_next;
			Insert(p);
		}
	}
	sq_vm_free(oldtable, oldsize * sizeof(SQUnsignedInteger));
}

void SQStringTable::Remove(SQString *bs)
{
	Unlink(bs);
	const SQUnsignedInteger slen = SQUnsignedInteger(bs->_len);
	bs->~SQString();
	sq_vm_free(bs, sq_string_block(SQ_STRING_BLOCK_EXTRA + slen));
}

__attribute__((always_inline)) inline void SQStringTable::Unlink(SQString *bs)
{
	// `at` holds the link to the string looked at, `before` the link to the
	// one before it: when the last string goes, that one ends the chain.
	SQUnsignedInteger *at = &_strings[bs->_intern_hash & (_numofslots - 1)];
	SQUnsignedInteger *before = nullptr;
	while(*at) {
		SQString *s = link_string(*at);
		if(s == bs) {
			const bool was_last = (*at & LINK_LAST) != 0;
			*at = was_last ? 0 : bs->_next;
			if(was_last && before) {
				*before |= LINK_LAST;
			}
			_slotused--;
			return;
		}
		if(*at & LINK_LAST) {
			break;
		}
		before = at;
		at = &s->_next;
	}
	assert(0 && "internal error: string not in its table");
}

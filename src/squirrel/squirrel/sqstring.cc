// Interned strings and the string table of a shared state.

#include "sqstring.h"

#include "sqstate.h"

#include <bit>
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
	sq_vm_free(_strings, sizeof(SQString *) * _numofslots);
	_strings = nullptr;
}

void SQStringTable::AllocNodes(SQUnsignedInteger size)
{
	_numofslots = size;
	_strings = static_cast<SQString **>(sq_vm_malloc(sq_checked_size(size, sizeof(SQString *))));
	memset(static_cast<void *>(_strings), 0, sizeof(SQString *) * size);
}

SQString *SQStringTable::Add(const SQChar *news, SQInteger len)
{
	if(len < 0) {
		len = SQInteger(strlen(news));
	}
	SQHash newhash = intern_hash(news, SQUnsignedInteger(len));
	SQHash h = newhash & (_numofslots - 1);
	for(SQString *s = _strings[h]; s; s = s->_next) {
		if(s->_len == len && (len == 0 || memcmp(news, s->_val, size_t(len)) == 0)) {
			return s;
		}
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
	t->_next = _strings[h];
	_strings[h] = t;
	_slotused++;
	if(_slotused > _numofslots) {
		Resize(_numofslots * 2);
	}
	return t;
}

__attribute__((always_inline)) inline SQString *SQStringTable::Link(SQString *t, SQInteger len, SQUnsignedInteger dying, bool *found)
{
	const SQChar *text = t->_val;
	const SQHash newhash = intern_hash(text, SQUnsignedInteger(len));
	const SQHash h = newhash & (_numofslots - 1);
	for(SQString *s = _strings[h]; s; s = s->_next) {
		if(s->_len == len && (len == 0 || memcmp(text, s->_val, size_t(len)) == 0)) {
			t->~SQString();
			sq_vm_free(t, sq_string_block(SQ_STRING_BLOCK_EXTRA + SQUnsignedInteger(len)));
			if(found) {
				*found = true;
			}
			return s;
		}
	}
	t->_sharedstate = _sharedstate;
	t->_len = len;
	t->_intern_hash = newhash;
	t->_hash = 0;
	t->_hashed = false;
	t->_next = _strings[h];
	_strings[h] = t;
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
	SQString **oldtable = _strings;
	AllocNodes(size);
	// The strings lie scattered in memory: the first of a chain some buckets
	// ahead is fetched while this one's are moved, most chains being that
	// one string; the order of every chain is as without it.
	// Half as far ahead, that string's bucket in the new table is fetched,
	// and the chain's second string.
	constexpr SQUnsignedInteger AHEAD = 16;
	for(SQUnsignedInteger i = 0; i < oldsize; i++) {
		if(i + AHEAD < oldsize) {
			__builtin_prefetch(oldtable[i + AHEAD]);
		}
		if(i + AHEAD / 2 < oldsize) {
			if(const SQString *q = oldtable[i + AHEAD / 2]) {
				__builtin_prefetch(&_strings[q->_intern_hash & (_numofslots - 1)], 1);
				__builtin_prefetch(q->_next);
			}
		}
		SQString *p = oldtable[i];
		while(p) {
			SQString *next = p->_next;
			SQHash h = p->_intern_hash & (_numofslots - 1);
			p->_next = _strings[h];
			_strings[h] = p;
			p = next;
		}
	}
	sq_vm_free(oldtable, oldsize * sizeof(SQString *));
}

void SQStringTable::Remove(SQString *bs)
{
	Unlink(bs);
	const SQUnsignedInteger slen = SQUnsignedInteger(bs->_len);
	bs->~SQString();
	sq_vm_free(bs, sq_string_block(SQ_STRING_BLOCK_EXTRA + slen));
}

void SQStringTable::Unlink(SQString *bs)
{
	SQHash h = bs->_intern_hash & (_numofslots - 1);
	SQString *prev = nullptr;
	for(SQString *s = _strings[h]; s; prev = s, s = s->_next) {
		if(s == bs) {
			if(prev) {
				prev->_next = s->_next;
			}
			else {
				_strings[h] = s->_next;
			}
			_slotused--;
			return;
		}
	}
	assert(0 && "internal error: string not in its table");
}

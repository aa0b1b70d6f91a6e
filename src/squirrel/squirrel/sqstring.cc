// Interned strings and the string table of a shared state.

#include "sqstring.h"

#include "sqstate.h"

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

SQString *SQString::Create(SQSharedState *ss, const SQChar *s, SQInteger len)
{
	return ss->_stringtable->Add(s, len);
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
	SQHash newhash = _hashstr(news, SQUnsignedInteger(len));
	SQHash h = newhash & (_numofslots - 1);
	for(SQString *s = _strings[h]; s; s = s->_next) {
		if(s->_len == len && (len == 0 || memcmp(news, s->_val, size_t(len)) == 0)) {
			return s;
		}
	}
	void *mem = sq_vm_malloc(sq_checked_size(SQUnsignedInteger(len), 1, sizeof(SQString)));
	SQString *t = new (mem) SQString();
	t->_sharedstate = _sharedstate;
	SQChar *dst = t->_val;
	if(len > 0) {
		memcpy(dst, news, size_t(len));
	}
	dst[len] = '\0';
	t->_len = len;
	t->_hash = newhash;
	t->_next = _strings[h];
	_strings[h] = t;
	_slotused++;
	if(_slotused > _numofslots) {
		Resize(_numofslots * 2);
	}
	return t;
}

void SQStringTable::Resize(SQUnsignedInteger size)
{
	SQUnsignedInteger oldsize = _numofslots;
	SQString **oldtable = _strings;
	AllocNodes(size);
	for(SQUnsignedInteger i = 0; i < oldsize; i++) {
		SQString *p = oldtable[i];
		while(p) {
			SQString *next = p->_next;
			SQHash h = p->_hash & (_numofslots - 1);
			p->_next = _strings[h];
			_strings[h] = p;
			p = next;
		}
	}
	sq_vm_free(oldtable, oldsize * sizeof(SQString *));
}

void SQStringTable::Remove(SQString *bs)
{
	SQHash h = bs->_hash & (_numofslots - 1);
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
			SQUnsignedInteger slen = SQUnsignedInteger(s->_len);
			s->~SQString();
			sq_vm_free(s, sizeof(SQString) + slen);
			return;
		}
	}
	assert(0 && "internal error: string not in its table");
}

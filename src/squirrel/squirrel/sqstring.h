#ifndef SQUIRREL_SQSTRING_H
#define SQUIRREL_SQSTRING_H

// Interned byte strings. Every string of a shared state exists once, so equal
// strings are the same object and compare by address.

#include "sqobject.h"

#include <cfloat>
#include <cstddef>

// The longest string a script may build by concatenation, whatever its
// allocation account allows.
#define SQ_MAX_STRING_SIZE (SQUnsignedInteger(1) << 30)

// Strings this long and longer, added to in their own slot, grow in their
// own block (SQStringTable::Append): below it a new block and a free cost
// less than growing one, whose text the allocator would mostly copy anyway.
#define SQ_APPEND_IN_PLACE_MIN 1024

// Hash of a byte string: strings of up to 63 bytes are hashed whole, longer
// ones only by a prefix.
SQHash _hashstr(const SQChar *s, SQUnsignedInteger l);

struct SQString : public SQRefCounted {
	static constexpr SQObjectType ObjType = OT_STRING;

	// The interned string of these bytes; a negative length means up to the
	// first zero byte. The result carries no reference of its own.
	static SQString *Create(SQSharedState *ss, const SQChar *s, SQInteger len = -1);
	void Release() override;
	// One step of iteration over the bytes; returns the next position or -1.
	SQInteger Next(const SQObjectPtr &refpos, SQObjectPtr &outkey, SQObjectPtr &outval);

	// The hash tables and iteration order see, made on first use: most
	// strings never become keys.
	SQHash Hash() { return _hashed ? _hash : MakeHash(); }
	SQHash MakeHash();

	SQSharedState *_sharedstate;
	SQUnsignedInteger _next;  // the link to the next string of its chain (SQStringTable)
	SQInteger _len;
	SQHash _intern_hash;  // where the string table keeps it
	SQHash _hash;         // valid once _hashed
	bool _hashed;
	SQChar _val[1];  // _len bytes and a zero byte; the block is sized for them

private:
	SQString() = default;
	friend struct SQStringTable;
};

// Bytes of a string's block besides its text: the fields before the text
// and the zero byte after it. The block is not rounded up to the object's
// size, which would add the padding after _val to every string.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
inline constexpr SQUnsignedInteger SQ_STRING_BLOCK_EXTRA = offsetof(SQString, _val) + 1;
#pragma GCC diagnostic pop
static_assert(SQ_STRING_BLOCK_EXTRA <= sizeof(SQString));

// The bytes of a string's block for that many bytes of fields, text and
// zero byte: never fewer than the object itself, which is built whole in it.
inline constexpr SQUnsignedInteger sq_string_block(SQUnsignedInteger bytes)
{
	return bytes < sizeof(SQString) ? SQUnsignedInteger(sizeof(SQString)) : bytes;
}

struct SQStringTable {
	explicit SQStringTable(SQSharedState *ss);
	~SQStringTable();
	SQStringTable(const SQStringTable &) = delete;
	SQStringTable &operator=(const SQStringTable &) = delete;

	SQString *Add(const SQChar *s, SQInteger len);
	// The string a followed by b, built in its own block with one copy.
	SQString *Concat(const SQChar *a, SQInteger la, const SQChar *b, SQInteger lb);
	// The string s followed by b, made in s's own block, which moves or
	// goes: for a string that dies as it is replaced by the result (held
	// by one reference, none weak), with b outside it. The result, that
	// block or an equal string met before (s then freed), carries the
	// reference s had.
	SQString *Append(SQString *s, const SQChar *b, SQInteger lb);
	void Remove(SQString *s);

	// Asks the cache for the bucket that holds s, ahead of its unlinking.
	void PrefetchBucket(const SQString *s) const { __builtin_prefetch(&_strings[s->_intern_hash & (_numofslots - 1)], 1); }

	SQUnsignedInteger NumBuckets() const { return _numofslots; }
	SQUnsignedInteger NumStrings() const { return _slotused; }

private:
	void Resize(SQUnsignedInteger size);
	// The string of these bytes and intern hash in the table, or null.
	SQString *Find(const SQChar *text, SQInteger len, SQHash hash) const;
	// Puts t, its intern hash set, at the head of its chain.
	void Insert(SQString *t);
	void AllocNodes(SQUnsignedInteger size);
	// t, its text of len bytes written, interned: linked in, or freed for
	// the equal string already there (*found set, where given). `dying`
	// strings out of the table still count toward its growth.
	SQString *Link(SQString *t, SQInteger len, SQUnsignedInteger dying, bool *found);
	// Takes s out of its chain; its block stays.
	void Unlink(SQString *s);

	// The chains' links: a bucket and a string's _next hold the next
	// string's address with, in the bits above any user-space address, a
	// tag of its hash and a flag for the last string of the chain, so a
	// look-up passes a string whose tag differs without reading it.
	SQUnsignedInteger *_strings;
	SQUnsignedInteger _numofslots;
	SQUnsignedInteger _slotused;
	SQSharedState *_sharedstate;
};

// Hash of a value for the engine's hash structures, before masking.
inline SQHash HashObj(const SQObject &key)
{
	switch(sq_type(key)) {
		case OT_STRING:
			return _string(key)->Hash();
		case OT_FLOAT: {
			// Truncated toward zero; out of the 64-bit range (and NaN) gives
			// the smallest integer.
			SQFloat f = _float(key);
			if(f >= -9223372036854775808.0f && f < 9223372036854775808.0f) {
				return SQHash(SQInteger(f));
			}
			return SQHash(SQInteger(INT64_MIN));
		}
		case OT_BOOL:
		case OT_INTEGER:
			return SQHash(_integer(key));
		default:
			return SQHash(SQInteger(_rawval(key)) >> 3);
	}
}

#endif

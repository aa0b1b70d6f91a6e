#ifndef SQUIRREL_SQTABLE_H
#define SQUIRREL_SQTABLE_H

// The associative table: an open hash with chained collisions in one node
// array whose size is a power of two. A colliding key either moves the
// occupant of its main position to a free node or is chained into one; a
// rebuild grows or shrinks the array by load.

#include "sqobject.h"
#include "sqstring.h"

struct SQTable : public SQDelegable {
	static constexpr SQObjectType ObjType = OT_TABLE;

	// 32 bytes, so that a node never straddles a cache line: the key is kept
	// as its type and value with the chain link (an offset in nodes, 0 at the
	// chain's end) in the 4 bytes between them that a value leaves as padding.
	// The key's reference is counted by the table itself.
	struct _HashNode {
		_HashNode() : keytype(OT_NULL), next(0) { keyval.raw = 0; }
		SQObjectPtr val;
		SQObjectType keytype;
		SQInt32 next;
		SQObjectValue keyval;

		SQObject Key() const
		{
			SQObject k;
			k._type = keytype;
			k._unVal = keyval;
			return k;
		}
		bool HasKey() const { return keytype != OT_NULL; }
		bool IsFree() const { return keytype == OT_NULL && next == 0; }
		bool IsKey(const SQObject &k) const { return keytype == k._type && keyval.raw == k._unVal.raw; }
	};
	static_assert(sizeof(_HashNode) == 32, "a node fills half a cache line");

	static SQTable *Create(SQSharedState *ss, SQInteger ninitialsize);
	void Release() override;
	SQObjectType GetType() override { return OT_TABLE; }
	void Mark(SQCollectable **chain) override;
	void Finalize() override;

	// The stored value of a key (a weak reference as it is stored), or
	// null when the key is absent.
	SQObjectPtr *FindValue(const SQObject &key) const
	{
		if(sq_type(key) == OT_INTEGER) {
			// An integer is its own hash.
			const SQInteger k = _integer(key);
			_HashNode *n = _Walk(SQHash(k) & _mask, [k](const _HashNode &h) {
				return h.keyval.nInteger == k && h.keytype == OT_INTEGER;
			});
			return n ? &n->val : nullptr;
		}
		if(sq_type(key) == OT_NULL) {
			return nullptr;
		}
		_HashNode *n = _Get(key, MainPos(key));
		return n ? &n->val : nullptr;
	}
	// FindValue for a string key: interned, it is found by its address.
	__attribute__((always_inline)) SQObjectPtr *FindString(SQString *key) const
	{
		_HashNode *n = _Walk(key->Hash() & _mask, [key](const _HashNode &h) {
			return h.keyval.pRefCounted == key && h.keytype == OT_STRING;
		});
		return n ? &n->val : nullptr;
	}
	// FindString for a key whose hash is already made.
	__attribute__((always_inline)) SQObjectPtr *FindHashedString(const SQString *key) const
	{
		_HashNode *n = _Walk(key->_hash & _mask, [key](const _HashNode &h) {
			return h.keyval.pRefCounted == key && h.keytype == OT_STRING;
		});
		return n ? &n->val : nullptr;
	}
	bool Get(const SQObjectPtr &key, SQObjectPtr &val)
	{
		SQObjectPtr *v = FindValue(key);
		if(v) {
			val = _realval(*v);
			return true;
		}
		return false;
	}
	void NewSlot(const SQObjectPtr &key, const SQObjectPtr &val);
	bool Set(const SQObjectPtr &key, const SQObjectPtr &val);
	void Remove(const SQObjectPtr &key);
	SQInteger Next(bool getweakrefs, const SQObjectPtr &refpos, SQObjectPtr &outkey, SQObjectPtr &outval);
	SQTable *Clone();
	void Clear();
	SQInteger CountUsed() const { return _usednodes; }
	SQInteger NumNodes() const { return _numofnodes; }

	_HashNode *_firstfree;
	_HashNode *_nodes;  // aligned to 32 bytes inside the block _nodesblock
	SQHash _mask;       // _numofnodes - 1
	SQInteger _numofnodes;
	SQInteger _usednodes;
	void *_nodesblock;
	SQInteger _freebelow;  // free nodes at or below _firstfree

	SQTable(SQSharedState *ss, SQInteger ninitialsize);
	~SQTable() override;

private:
	// The node of the chain from main position `mp` that `is_key` accepts,
	// or null. The main position always exists: the first test needs no
	// null check.
	template<class F>
	__attribute__((always_inline)) _HashNode *_Walk(SQHash mp, F is_key) const
	{
		_HashNode *n = &_nodes[mp];
		for(;;) {
			if(is_key(*n)) {
				return n;
			}
			if(!n->next) {
				return nullptr;
			}
			n += n->next;
		}
	}
	_HashNode *_Get(const SQObject &key, SQHash hash) const
	{
		return _Walk(hash, [&key](const _HashNode &h) { return h.IsKey(key); });
	}
	SQHash MainPos(const SQObject &key) const { return HashObj(key) & _mask; }
	void AllocNodes(SQInteger nsize);
	void Rehash(bool force);
	_HashNode *Place(SQHash h);
	_HashNode *PlaceColliding(_HashNode *mp);
	void SettleFree();
	void MoveIn(_HashNode *old);
	void FreeNodes(void *block, SQInteger n);
};

#endif

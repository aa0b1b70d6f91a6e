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

	struct _HashNode {
		_HashNode() : next(nullptr) {}
		SQObjectPtr val;
		SQObjectPtr key;
		_HashNode *next;
	};

	static SQTable *Create(SQSharedState *ss, SQInteger ninitialsize);
	void Release() override;
	SQObjectType GetType() override { return OT_TABLE; }
	void Mark(SQCollectable **chain) override;
	void Finalize() override;

	// The stored value of a key (a weak reference as it is stored), or
	// null when the key is absent.
	SQObjectPtr *FindValue(const SQObject &key) const
	{
		if(sq_type(key) == OT_NULL) {
			return nullptr;
		}
		_HashNode *n = _Get(key, MainPos(key));
		return n ? &n->val : nullptr;
	}
	// FindValue for a string key: interned, it is found by its address.
	__attribute__((always_inline)) SQObjectPtr *FindString(SQString *key) const
	{
		// The main position always exists: the first test needs no null check.
		_HashNode *n = &_nodes[key->Hash() & SQHash(_numofnodes - 1)];
		do {
			if(n->key._unVal.pRefCounted == key && sq_type(n->key) == OT_STRING) {
				return &n->val;
			}
			n = n->next;
		} while(n);
		return nullptr;
	}
	// FindString for a key whose hash is already made.
	__attribute__((always_inline)) SQObjectPtr *FindHashedString(const SQString *key) const
	{
		_HashNode *n = &_nodes[key->_hash & SQHash(_numofnodes - 1)];
		do {
			if(n->key._unVal.pRefCounted == key && sq_type(n->key) == OT_STRING) {
				return &n->val;
			}
			n = n->next;
		} while(n);
		return nullptr;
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
	_HashNode *_nodes;
	SQInteger _numofnodes;
	SQInteger _usednodes;

	SQTable(SQSharedState *ss, SQInteger ninitialsize);
	~SQTable() override;

private:
	_HashNode *_Get(const SQObject &key, SQHash hash) const
	{
		for(_HashNode *n = &_nodes[hash]; n; n = n->next) {
			if(sq_isidentical(n->key, key)) {
				return n;
			}
		}
		return nullptr;
	}
	SQHash MainPos(const SQObject &key) const { return HashObj(key) & SQHash(_numofnodes - 1); }
	void AllocNodes(SQInteger nsize);
	void Rehash(bool force);
	void FreeNodes(_HashNode *nodes, SQInteger n);
};

#endif

// The associative table: new slots, setting, removal, rehashing, iteration,
// cloning and clearing.

#include "sqtable.h"

#include "sqstate.h"

#include <new>

SQTable *SQTable::Create(SQSharedState *ss, SQInteger ninitialsize)
{
	return sq_new_object<SQTable>(ss, ninitialsize);
}

SQTable::SQTable(SQSharedState *ss, SQInteger ninitialsize) :
	SQDelegable(ss), _firstfree(nullptr), _nodes(nullptr), _numofnodes(0), _usednodes(0)
{
	SQInteger pow2size = 4;
	while(ninitialsize > pow2size) {
		pow2size = pow2size << 1;
	}
	AllocNodes(pow2size);
}

SQTable::~SQTable()
{
	SetDelegate(nullptr);
	FreeNodes(_nodes, _numofnodes);
	_nodes = nullptr;
}

void SQTable::Release()
{
	sq_delete_object(this);
}

void SQTable::FreeNodes(_HashNode *nodes, SQInteger n)
{
	for(SQInteger i = 0; i < n; i++) {
		nodes[i].~_HashNode();
	}
	sq_vm_free(nodes, SQUnsignedInteger(n) * sizeof(_HashNode));
}

void SQTable::AllocNodes(SQInteger nsize)
{
	void *mem = sq_vm_malloc(sq_checked_size(SQUnsignedInteger(nsize), sizeof(_HashNode)));
	_HashNode *nodes = static_cast<_HashNode *>(mem);
	for(SQInteger i = 0; i < nsize; i++) {
		new (&nodes[i]) _HashNode();
	}
	_numofnodes = nsize;
	_nodes = nodes;
	_firstfree = &_nodes[_numofnodes - 1];
}

void SQTable::Rehash(bool force)
{
	SQInteger oldsize = _numofnodes;
	if(oldsize < 4) {
		oldsize = 4;
	}
	SQInteger nelems = _usednodes;
	SQInteger newsize;
	if(nelems >= oldsize - oldsize / 4) {
		newsize = oldsize * 2;
	}
	else if(_numofnodes >= 8 && nelems <= oldsize / 4) {
		newsize = oldsize / 2;
	}
	else if(force) {
		newsize = oldsize;
	}
	else {
		return;
	}
	_HashNode *nold = _nodes;
	SQInteger nold_count = _numofnodes;
	AllocNodes(newsize);
	_usednodes = 0;
	for(SQInteger i = 0; i < nold_count; i++) {
		_HashNode *old = nold + i;
		if(sq_type(old->key) != OT_NULL) {
			NewSlot(old->key, old->val);
		}
	}
	FreeNodes(nold, nold_count);
}

void SQTable::NewSlot(const SQObjectPtr &key, const SQObjectPtr &val)
{
	assert(sq_type(key) != OT_NULL);
	for(;;) {
		SQHash h = MainPos(key);
		_HashNode *n = _Get(key, h);
		if(n) {
			n->val = val;
			return;
		}
		_HashNode *mp = &_nodes[h];
		n = _firstfree;
		if(sq_type(mp->key) != OT_NULL) {
			_HashNode *othern = &_nodes[MainPos(mp->key)];
			if(mp > n && othern != mp) {
				// The occupant is not in its own main position: move it to
				// the free node and give its place to the new key.
				while(othern->next != mp) {
					assert(othern->next && "internal error: broken collision chain");
					othern = othern->next;
				}
				othern->next = n;
				n->key = mp->key;
				n->val = mp->val;
				n->next = mp->next;
				mp->key.Null();
				mp->val.Null();
				mp->next = nullptr;
			}
			else {
				n->next = mp->next;
				mp->next = n;
				mp = n;
			}
		}
		mp->key = key;
		for(;;) {
			if(sq_type(_firstfree->key) == OT_NULL && _firstfree->next == nullptr) {
				mp->val = val;
				_usednodes++;
				return;
			}
			if(_firstfree == _nodes) {
				break;
			}
			_firstfree--;
		}
		// No free node left: the rebuild carries the key over (with a null
		// value) and the next round only assigns the value.
		Rehash(true);
	}
}

bool SQTable::Set(const SQObjectPtr &key, const SQObjectPtr &val)
{
	if(sq_type(key) == OT_NULL) {
		return false;
	}
	_HashNode *n = _Get(key, MainPos(key));
	if(n) {
		n->val = val;
		return true;
	}
	return false;
}

void SQTable::Remove(const SQObjectPtr &key)
{
	if(sq_type(key) == OT_NULL) {
		return;
	}
	_HashNode *n = _Get(key, MainPos(key));
	if(n) {
		n->val.Null();
		n->key.Null();
		_usednodes--;
		Rehash(false);
	}
}

SQInteger SQTable::Next(bool getweakrefs, const SQObjectPtr &refpos, SQObjectPtr &outkey, SQObjectPtr &outval)
{
	SQUnsignedInteger idx = TranslateIndex(refpos);
	while(idx < SQUnsignedInteger(_numofnodes)) {
		if(sq_type(_nodes[idx].key) != OT_NULL) {
			_HashNode &n = _nodes[idx];
			outkey = n.key;
			if(getweakrefs) {
				outval = n.val;
			}
			else {
				outval = _realval(n.val);
			}
			return SQInteger(idx + 1);
		}
		++idx;
	}
	return -1;
}

SQTable *SQTable::Clone()
{
	SQTable *nt = Create(_sharedstate, _numofnodes);
	SQInteger ridx = 0;
	SQObjectPtr key, val;
	while((ridx = Next(true, SQObjectPtr(ridx), key, val)) != -1) {
		nt->NewSlot(key, val);
	}
	nt->SetDelegate(_delegate);
	return nt;
}

void SQTable::Clear()
{
	for(SQInteger i = 0; i < _numofnodes; i++) {
		_HashNode &n = _nodes[i];
		n.key.Null();
		n.val.Null();
	}
	_usednodes = 0;
	Rehash(true);
}

void SQTable::Finalize()
{
	for(SQInteger i = 0; i < _numofnodes; i++) {
		_nodes[i].key.Null();
		_nodes[i].val.Null();
	}
	SetDelegate(nullptr);
}

void SQTable::Mark(SQCollectable **chain)
{
	if(_delegate) {
		SQSharedState::MarkObject(_delegate, chain);
	}
	for(SQInteger i = 0; i < _numofnodes; i++) {
		SQSharedState::MarkObject(_nodes[i].key, chain);
		SQSharedState::MarkObject(_nodes[i].val, chain);
	}
}

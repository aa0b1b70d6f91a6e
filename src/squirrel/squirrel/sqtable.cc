// The associative table: new slots, setting, removal, rehashing, iteration,
// cloning and clearing.

#include "sqtable.h"

#include "sqstate.h"

#include <cstdint>
#include <new>

SQTable *SQTable::Create(SQSharedState *ss, SQInteger ninitialsize)
{
	return sq_new_object<SQTable>(ss, ninitialsize);
}

SQTable::SQTable(SQSharedState *ss, SQInteger ninitialsize) :
	SQDelegable(ss), _firstfree(nullptr), _nodes(nullptr), _mask(0), _numofnodes(0), _usednodes(0), _nodesblock(nullptr),
	_freebelow(0)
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
	// As the nodes' destructors would: per node the key, then the value,
	// with nothing stored into memory that is about to go.
	for(SQInteger i = 0; i < _numofnodes; i++) {
		_HashNode &n = _nodes[i];
		__Release(n.keytype, n.keyval);
		__Release(n.val._type, n.val._unVal);
	}
	FreeNodes(_nodesblock, _numofnodes);
	_nodes = nullptr;
	_nodesblock = nullptr;
}

void SQTable::Release()
{
	sq_delete_object(this);
}

namespace {

// The node array's block: the nodes, and room to align them to 32 bytes in a
// block that the allocator aligns to 16.
constexpr SQUnsignedInteger node_align = 32;
constexpr SQUnsignedInteger node_slack = 16;
// From this size on (two huge pages) a node array asks for huge pages.
constexpr SQUnsignedInteger huge_nodes_from = SQUnsignedInteger(4) << 20;

SQUnsignedInteger node_block_size(SQInteger n)
{
	return sq_checked_size(SQUnsignedInteger(n), sizeof(SQTable::_HashNode), node_slack);
}

// Drops a key's reference after the node has let go of it.
inline void null_key(SQTable::_HashNode &n)
{
	SQObjectType t = n.keytype;
	SQObjectValue v = n.keyval;
	n.keytype = OT_NULL;
	n.keyval.raw = 0;
	__Release(t, v);
}

// Moves key, value and the chain after src into the free node dst; src is
// left free. No count changes: the references only change places.
inline void move_node(SQTable::_HashNode *dst, SQTable::_HashNode *src)
{
	dst->keytype = src->keytype;
	dst->keyval = src->keyval;
	dst->val._type = src->val._type;
	dst->val._unVal = src->val._unVal;
	dst->next = src->next ? SQInt32(src + src->next - dst) : 0;
	src->keytype = OT_NULL;
	src->keyval.raw = 0;
	src->val._type = OT_NULL;
	src->val._unVal.raw = 0;
	src->next = 0;
}

} // namespace

void SQTable::FreeNodes(void *block, SQInteger n)
{
	sq_vm_free(block, node_block_size(n));
}

void SQTable::AllocNodes(SQInteger nsize)
{
	// Chain links are 32-bit offsets between nodes.
	if(SQUnsignedInteger(nsize) > (SQUnsignedInteger(1) << 31)) {
		sq_vm_out_of_memory(~SQUnsignedInteger(0));
	}
	const SQUnsignedInteger bytes = node_block_size(nsize);
	void *block = sq_vm_malloc(bytes);
	if(bytes >= huge_nodes_from) {
		// Large arrays are read at random: keep their address translation
		// in few entries (and fault them in a few large pages), before the
		// nodes are first written below.
		sq_vm_advise_huge(block, bytes);
	}
	uintptr_t aligned = (uintptr_t(block) + (node_align - 1)) & ~uintptr_t(node_align - 1);
	assert(aligned - uintptr_t(block) <= node_slack);
	_HashNode *nodes = reinterpret_cast<_HashNode *>(aligned);
	for(SQInteger i = 0; i < nsize; i++) {
		new (&nodes[i]) _HashNode();
	}
	_numofnodes = nsize;
	_mask = SQHash(nsize - 1);
	_nodes = nodes;
	_nodesblock = block;
	_firstfree = &_nodes[_numofnodes - 1];
	_freebelow = nsize;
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
	void *oldblock = _nodesblock;
	SQInteger nold_count = _numofnodes;
	AllocNodes(newsize);
	_usednodes = 0;
	// The keys are distinct, so each goes in without a look-up, and key and
	// value move over uncounted: the old nodes are freed without releasing.
	for(SQInteger i = 0; i < nold_count; i++) {
		_HashNode *old = nold + i;
		if(old->HasKey()) {
			MoveIn(old);
		}
		else {
			assert(sq_type(old->val) == OT_NULL);
		}
	}
	FreeNodes(oldblock, nold_count);
}

// The free pointer walks down from the top of the array to the highest free
// node, and keys that collide take the node it points at. It is moved only
// when that node is needed (and before a node at or below it is freed, so
// that nodes freed above the walk stay unseen, as they would had it moved
// at every insertion); _freebelow counts the free nodes at or below it, so
// that the array is rebuilt when the last one is taken.
void SQTable::SettleFree()
{
	assert(_freebelow > 0);
	while(!_firstfree->IsFree()) {
		_firstfree--;
	}
}

SQTable::_HashNode *SQTable::PlaceColliding(_HashNode *mp)
{
	SettleFree();
	_HashNode *n = _firstfree;
	_freebelow--;
	_HashNode *othern = &_nodes[MainPos(mp->Key())];
	if(mp > n && othern != mp) {
		// The occupant is not in its own main position: move it to the free
		// node and give its place to the new key.
		while(othern + othern->next != mp) {
			assert(othern->next && "internal error: broken collision chain");
			othern += othern->next;
		}
		othern->next = SQInt32(n - othern);
		move_node(n, mp);
		return mp;
	}
	n->next = mp->next ? SQInt32(mp + mp->next - n) : 0;
	mp->next = SQInt32(n - mp);
	return n;
}

inline SQTable::_HashNode *SQTable::Place(SQHash h)
{
	_HashNode *mp = &_nodes[h];
	if(mp->HasKey()) {
		return PlaceColliding(mp);
	}
	if(mp->next == 0 && mp <= _firstfree) {
		_freebelow--;
	}
	return mp;
}

inline void SQTable::MoveIn(_HashNode *old)
{
	_HashNode *mp = Place(MainPos(old->Key()));
	mp->keytype = old->keytype;
	mp->keyval = old->keyval;
	mp->val._type = old->val._type;
	mp->val._unVal = old->val._unVal;
	// A rebuilt array always keeps free nodes (it is at most three quarters
	// full), so the free pointer never runs out here.
	assert(_freebelow > 0);
	_usednodes++;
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
		_HashNode *mp = Place(h);
		mp->keytype = key._type;
		mp->keyval = key._unVal;
		__AddRef(key._type, key._unVal);
		if(_freebelow > 0) {
			mp->val = val;
			_usednodes++;
			return;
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
		if(n->next == 0 && n <= _firstfree) {
			// The node is about to be free: the walk must have passed every
			// node above it that it would have passed by now.
			SettleFree();
			if(n < _firstfree) {
				_freebelow++;
			}
		}
		n->val.Null();
		null_key(*n);
		_usednodes--;
		Rehash(false);
	}
}

SQInteger SQTable::Next(bool getweakrefs, const SQObjectPtr &refpos, SQObjectPtr &outkey, SQObjectPtr &outval)
{
	SQUnsignedInteger idx = TranslateIndex(refpos);
	while(idx < SQUnsignedInteger(_numofnodes)) {
		if(_nodes[idx].HasKey()) {
			_HashNode &n = _nodes[idx];
			outkey = n.Key();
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
		null_key(n);
		n.val.Null();
	}
	_usednodes = 0;
	Rehash(true);
}

void SQTable::Finalize()
{
	SettleFree();
	for(SQInteger i = 0; i < _numofnodes; i++) {
		null_key(_nodes[i]);
		_nodes[i].val.Null();
	}
	_freebelow = 0;
	for(_HashNode *n = _nodes; n <= _firstfree; n++) {
		_freebelow += n->IsFree() ? 1 : 0;
	}
	SetDelegate(nullptr);
}

void SQTable::Mark(SQCollectable **chain)
{
	if(_delegate) {
		SQSharedState::MarkObject(_delegate, chain);
	}
	for(SQInteger i = 0; i < _numofnodes; i++) {
		SQSharedState::MarkObject(_nodes[i].Key(), chain);
		SQSharedState::MarkObject(_nodes[i].val, chain);
	}
}

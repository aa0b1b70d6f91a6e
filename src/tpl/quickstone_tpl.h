#ifndef TPL_QUICKSTONE_TPL_H
#define TPL_QUICKSTONE_TPL_H

// Handles: 16-bit slot numbers standing for objects. Every machine must
// create and free handles in the same order, since the numbers are the
// objects' identities in savegames and on the network.

#include "../keltypes.h"
#include "../kelmem.h"
#include "../utils/log.h"

// A handle: a 16-bit slot number into a table of object pointers kept per
// class T. Holders other than the owner keep handles instead of pointers, so
// they can always test whether the object still exists. The slot numbers are
// the objects' identities in savegames and on the network, and the next free
// slot is part of the lockstep check: every instance must create and free
// handles in the same order, and the search for a free slot below depends on
// nothing else.
//
// Slot 0 never holds an object; a handle with number 0 is unbound. The handle
// does not own the object: the object creates its handle in its constructor
// and detaches it in its destructor, after which every handle with its number
// tests as unbound. Main thread only.
template<class T> class quickstone_tpl
{
public:
	// Discards the whole table and starts a new one of n empty slots, the
	// search for a free slot starting at 1. n = 0 releases the table: no
	// handle can then be created until the next init.
	static void init(uint16 n)
	{
		guarded_free(data);
		data = nullptr;
		size = 0;
		next = 1;
		if(n > 0) {
			data = xmalloc_array<T *>(n);
			for(uint32 i = 0; i < n; i++) {
				data[i] = nullptr;
			}
			size = n;
		}
	}

	quickstone_tpl() : entry(0) {}

	// Enters p in the next free slot (see find_next); null gives an unbound
	// handle.
	explicit quickstone_tpl(T *p) : entry(0)
	{
		if(p) {
			entry = find_next();
			data[entry] = p;
		}
	}

	// Enters p in exactly slot id, enlarging the table when id lies beyond it;
	// used when objects are loaded with their saved numbers. Entering the same
	// object again is allowed.
	quickstone_tpl(T *p, uint16 id) : entry(0)
	{
		if(!p) {
			if(id != 0) {
				dbg->fatal("quickstone<T>::quickstone_tpl(T*,uint16)", "wants to assign null pointer to non-null index");
			}
			return;
		}
		if(id == 0) {
			dbg->fatal("quickstone<T>::quickstone_tpl(T*,uint16)", "wants to assign non-null pointer to null index");
		}
		while(id >= size) {
			enlarge();
		}
		if(data[id] != nullptr && data[id] != p) {
			dbg->fatal("quickstone<T>::quickstone_tpl(T*,uint16)", "slot (%d) already taken", id);
		}
		data[id] = p;
		entry = id;
	}

	// Enters p in the highest free slot, enlarging the table when the top is
	// taken; used for objects of old savegames that carried no number.
	quickstone_tpl(T *p, bool) : entry(0)
	{
		if(!p) {
			return;
		}
		for(int pass = 0; pass < 2; pass++) {
			for(int i = (int)size - 1; i > 0; i--) {
				if(data[i] == nullptr) {
					entry = (uint16)i;
					data[entry] = p;
					return;
				}
			}
			if(pass == 0) {
				enlarge();
			}
		}
		dbg->fatal("quickstone_tpl(bool)", "No more handles!\nShould have already failed with enlarge!");
	}

	// True while the slot holds an object. A number beyond the table (for
	// example one read from a file) is unbound, never an access outside it.
	bool is_bound() const { return entry < size && data[entry] != nullptr; }

	uint16 get_id() const { return entry; }
	void set_id(uint16 id) { entry = id; }

	// Empties the slot; called by the object's destructor.
	void detach()
	{
		if(entry < size) {
			data[entry] = nullptr;
		}
	}

	// The object, or null when unbound.
	T *get_rep() const { return entry < size ? data[entry] : nullptr; }
	T *operator->() const { return get_rep(); }
	T &operator*() const { return *get_rep(); }

	bool operator==(const quickstone_tpl &other) const { return entry == other.entry; }
	bool operator!=(const quickstone_tpl &other) const { return entry != other.entry; }

	// The number of slots of the table.
	static uint16 get_size() { return size; }
	// The slot at which the search for a free slot starts (lockstep value).
	static uint16 get_next() { return next; }

private:
	static inline T **data = nullptr;
	static inline uint16 size = 0;
	static inline uint16 next = 1;

	uint16 entry;

	// The first free slot from `next` to the end, else from slot 1; a full
	// table is enlarged and its first new slot taken. Freed slots are thus
	// reused only after the search has passed the end of the table, which
	// keeps numbers of just deleted objects from being given out at once.
	static uint16 find_next()
	{
		for(uint32 i = next; i < size; i++) {
			if(data[i] == nullptr) {
				next = (uint16)(i + 1);
				return (uint16)i;
			}
		}
		for(uint32 i = 1; i < size; i++) {
			if(data[i] == nullptr) {
				next = (uint16)(i + 1);
				return (uint16)i;
			}
		}
		const uint16 first_new = size;
		enlarge();
		return first_new;
	}

	// Doubles the table, to at most 65535 slots; the search for a free slot
	// then continues after the first new slot. A table of 65535 slots cannot
	// grow, which is fatal.
	static void enlarge()
	{
		if(size == 0) {
			dbg->fatal("quickstone<T>::enlarge()", "handle table not initialised");
		}
		if(size == 65535) {
			dbg->fatal("quickstone<T>::find_next()", "no free index found (size=%i)", (int)size);
		}
		const uint16 new_size = size >= 32768 ? 65535 : (uint16)(size * 2);
		T **new_data = xmalloc_array<T *>(new_size);
		for(uint32 i = 0; i < size; i++) {
			new_data[i] = data[i];
		}
		for(uint32 i = size; i < new_size; i++) {
			new_data[i] = nullptr;
		}
		guarded_free(data);
		data = new_data;
		next = (uint16)(size + 1);
		size = new_size;
	}
};

#endif

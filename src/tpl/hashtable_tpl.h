#ifndef TPL_HASHTABLE_TPL_H
#define TPL_HASHTABLE_TPL_H

// The hash table and its key policies. Buckets stay sorted by key, so a
// walk over text or number keys has the same order on every machine.

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "../keltypes.h"
#include "../utils/log.h"
#include "../utils/plainstring.h"
#include "slist_tpl.h"

// Key policies: a hash (the bucket is hash mod 101) and a three-way
// comparison that keeps every bucket sorted by ascending key.

// Zero-terminated texts: the hash is the byte sum of at most the first 16
// bytes. A null text counts as the empty text.
struct stringhash_t
{
	static uint32 hash(const char *key)
	{
		uint32 sum = 0;
		if(key) {
			const unsigned char *p = reinterpret_cast<const unsigned char *>(key);
			for(int i = 0; i < 16 && p[i] != 0; i++) {
				sum += p[i];
			}
		}
		return sum;
	}

	static int comp(const char *a, const char *b) { return strcmp(a ? a : "", b ? b : ""); }
};


// Integer keys of any width, and enumerations: the hash is the low 32 bits.
// Keys are ordered by value; a plain subtraction would overflow for keys far
// apart and break the order of a bucket.
template<class K> struct inthash_tpl
{
	static uint32 hash(K key) { return (uint32)(uint64)key; }

	static int comp(K a, K b) { return a < b ? -1 : (b < a ? 1 : 0); }
};


// Pointer keys: the hash is the low 32 bits of the address, the order that of
// the addresses.
template<class K> struct ptrhash_tpl
{
	static uint32 hash(K key) { return (uint32)reinterpret_cast<uintptr_t>(key); }

	static int comp(K a, K b)
	{
		const uintptr_t x = reinterpret_cast<uintptr_t>(a);
		const uintptr_t y = reinterpret_cast<uintptr_t>(b);
		return x < y ? -1 : (y < x ? 1 : 0);
	}
};


// The type in which keys are passed to the table: owned texts are looked up
// with plain texts, so that a look-up copies nothing.
template<class K> struct hashtable_key_arg { typedef const K &type; };
template<> struct hashtable_key_arg<plainstring> { typedef const char *type; };


// A hash table of a fixed 101 buckets, each a list kept sorted by key, with at
// most one entry per key. The iteration order (bucket 0 to 100, ascending keys
// within a bucket) depends only on the keys, so every network instance visits
// the entries in the same order.
template<class K, class V, class H> class hashtable_tpl
{
public:
	static constexpr uint32 NUM_BUCKETS = 101;

	typedef typename hashtable_key_arg<K>::type key_arg_t;

	struct node_t
	{
		K key;
		V value;
	};

private:
	typedef slist_tpl<node_t> bucket_t;

	template<class B, class N, class I> class iterator_base
	{
	public:
		N &operator*() const { return *pos; }
		N *operator->() const { return &*pos; }
		iterator_base &operator++()
		{
			++pos;
			skip_empty();
			return *this;
		}
		bool operator==(const iterator_base &other) const { return bucket == other.bucket && pos == other.pos; }

	private:
		friend class hashtable_tpl;
		iterator_base(B *buckets_, uint32 b) : buckets(buckets_), bucket(b), pos()
		{
			if(bucket < NUM_BUCKETS) {
				pos = buckets[bucket].begin();
				skip_empty();
			}
		}
		void skip_empty()
		{
			while(pos == buckets[bucket].end()) {
				if(++bucket == NUM_BUCKETS) {
					pos = I();
					return;
				}
				pos = buckets[bucket].begin();
			}
		}
		B *buckets;
		uint32 bucket;
		I pos;
	};

public:
	// Entries may change their value during iteration, never their key.
	typedef iterator_base<bucket_t, node_t, typename bucket_t::iterator> iterator;
	typedef iterator_base<const bucket_t, const node_t, typename bucket_t::const_iterator> const_iterator;

	hashtable_tpl() : count(0) {}

	hashtable_tpl(hashtable_tpl &&other) noexcept : count(other.count)
	{
		for(uint32 b = 0; b < NUM_BUCKETS; b++) {
			buckets[b] = std::move(other.buckets[b]);
		}
		other.count = 0;
	}

	hashtable_tpl &operator=(hashtable_tpl &&other) noexcept
	{
		for(uint32 b = 0; b < NUM_BUCKETS; b++) {
			buckets[b] = std::move(other.buckets[b]);
		}
		count = other.count;
		other.count = 0;
		return *this;
	}

	// Copying a whole table is never what a caller of these tables wants.
	hashtable_tpl(const hashtable_tpl &) = delete;
	hashtable_tpl &operator=(const hashtable_tpl &) = delete;

	// Inserts a new entry. An existing equal key is an error: nothing
	// changes, and the caller keeps the rejected value.
	bool put(key_arg_t key, const V &value) { return put_value(key, value); }
	bool put(key_arg_t key, V &&value) { return put_value(key, std::move(value)); }

	// Inserts an entry with a default value; false without a message when the
	// key exists.
	bool put(key_arg_t key)
	{
		const place_t at = find_place(key);
		if(at.found) {
			return false;
		}
		insert_entry(at, key, V());
		return true;
	}

	// Replaces the value of an existing entry and returns the old one;
	// otherwise inserts the entry and returns a default value.
	V set(key_arg_t key, V value)
	{
		const place_t at = find_place(key);
		if(at.found) {
			V old(std::move(at.pos->value));
			at.pos->value = std::move(value);
			return old;
		}
		insert_entry(at, key, std::move(value));
		return V();
	}

	// The value of the entry with this key, or the table type's shared
	// default value; never inserts.
	const V &get(key_arg_t key) const
	{
		const V *v = find_value(key);
		return v ? *v : default_value;
	}

	// The stored value for changing it in place, or null.
	V *access(key_arg_t key) { return const_cast<V *>(find_value(key)); }
	const V *access(key_arg_t key) const { return find_value(key); }

	bool is_contained(key_arg_t key) const { return find_value(key) != nullptr; }

	// Removes the entry with this key; false when there is none.
	bool remove(key_arg_t key)
	{
		const place_t at = find_place(key);
		if(!at.found) {
			return false;
		}
		buckets[at.bucket].erase(at.pos);
		count--;
		return true;
	}

	// Removes the first entry in iteration order and hands it over; an empty
	// table is fatal.
	node_t remove_first()
	{
		for(uint32 b = 0; b < NUM_BUCKETS; b++) {
			if(!buckets[b].empty()) {
				count--;
				return buckets[b].remove_first();
			}
		}
		dbg->fatal("hashtable_tpl::remove_first()", "Hashtable already empty!");
	}

	// Destroys every entry and returns its node to the pool.
	void clear()
	{
		for(uint32 b = 0; b < NUM_BUCKETS; b++) {
			buckets[b].clear();
		}
		count = 0;
	}

	uint32 get_count() const { return count; }
	bool empty() const { return count == 0; }

	// The bucket a key falls into.
	static uint32 bucket_of(key_arg_t key) { return H::hash(key) % NUM_BUCKETS; }

	iterator begin() { return iterator(buckets, 0); }
	iterator end() { return iterator(buckets, NUM_BUCKETS); }
	const_iterator begin() const { return const_iterator(buckets, 0); }
	const_iterator end() const { return const_iterator(buckets, NUM_BUCKETS); }

private:
	bucket_t buckets[NUM_BUCKETS];
	uint32 count;

	static const V default_value;

	// Where a key is or belongs: in front of the first greater key.
	struct place_t
	{
		uint32 bucket;
		typename bucket_t::iterator pos;
		bool found;
	};

	place_t find_place(key_arg_t key)
	{
		const uint32 b = bucket_of(key);
		bucket_t &list = buckets[b];
		for(typename bucket_t::iterator it = list.begin(); it != list.end(); ++it) {
			const int c = H::comp(it->key, key);
			if(c == 0) {
				return { b, it, true };
			}
			if(c > 0) {
				return { b, it, false };
			}
		}
		return { b, list.end(), false };
	}

	const V *find_value(key_arg_t key) const
	{
		const bucket_t &list = buckets[bucket_of(key)];
		for(const node_t &n : list) {
			const int c = H::comp(n.key, key);
			if(c == 0) {
				return &n.value;
			}
			if(c > 0) {
				break;
			}
		}
		return nullptr;
	}

	template<class W> bool put_value(key_arg_t key, W &&value)
	{
		const place_t at = find_place(key);
		if(at.found) {
			dbg->error("hashtable_tpl::put", "Duplicate hash!");
			return false;
		}
		insert_entry(at, key, std::forward<W>(value));
		return true;
	}

	template<class W> void insert_entry(const place_t &at, key_arg_t key, W &&value)
	{
		buckets[at.bucket].insert(at.pos, node_t{ K(key), V(std::forward<W>(value)) });
		count++;
	}
};

template<class K, class V, class H> const V hashtable_tpl<K, V, H>::default_value = V();


// Keys are borrowed texts: the table never copies or frees them, so a text
// must outlive its entry.
template<class V> class stringhashtable_tpl : public hashtable_tpl<const char *, V, stringhash_t> {};

// Keys are owned copies of texts, freed with their entries.
template<class V> class plainstringhashtable_tpl : public hashtable_tpl<plainstring, V, stringhash_t> {};

template<class K, class V> class inthashtable_tpl : public hashtable_tpl<K, V, inthash_tpl<K>> {};

template<class K, class V> class ptrhashtable_tpl : public hashtable_tpl<K, V, ptrhash_tpl<K>> {};

#endif

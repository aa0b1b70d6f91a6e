#ifndef TESTS_TPL_TPL_TEST_TYPES_H
#define TESTS_TPL_TPL_TEST_TYPES_H

#include <typeinfo>
#include <string>

// Element types shared by the container tests.

// An element that counts its live instances, so that a test sees every
// element destroyed exactly once.
struct counted_t
{
	static inline int live = 0;
	int value;

	counted_t() : value(0) { live++; }
	counted_t(int v) : value(v) { live++; }
	counted_t(const counted_t &o) : value(o.value) { live++; }
	counted_t &operator=(const counted_t &o) = default;
	~counted_t() { live--; }

	bool operator==(const counted_t &o) const { return value == o.value; }
};

// An element ordered by `key` only, with a `tag` telling equal keys apart.
struct keyed_t
{
	int key;
	int tag;

	bool operator==(const keyed_t &o) const { return key == o.key && tag == o.tag; }
	bool operator<=(const keyed_t &o) const { return key <= o.key; }
};

inline bool key_less(const keyed_t &a, const keyed_t &b) { return a.key < b.key; }

// The element type's name as the fatal messages give it.
template<class T> std::string type_name() { return typeid(T).name(); }

#endif

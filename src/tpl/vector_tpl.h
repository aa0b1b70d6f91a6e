#ifndef TPL_VECTOR_TPL_H
#define TPL_VECTOR_TPL_H

// vector_tpl, the growable array. Its order is the order the simulation
// visits elements in, so it may depend only on the operations done.

#include <typeinfo>
#include <utility>

#include "../keltypes.h"
#include "../utils/log.h"
#include "vector_base_tpl.h"

// A growable array. Elements are stored by value in the order the operations
// give them; that order is the order in which the simulation visits them, so
// it must not depend on anything but the sequence of operations.
// When full, an insertion doubles the capacity (an empty vector gets 1 slot).
template<class T> class vector_tpl : public vector_base_tpl<T, uint32>
{
	typedef vector_base_tpl<T, uint32> base;
	using base::data;
	using base::capacity;
	using base::count;

public:
	vector_tpl() : base(0) {}

	explicit vector_tpl(uint32 initial_capacity) : base(initial_capacity) {}

	vector_tpl(const vector_tpl &) = default;
	vector_tpl(vector_tpl &&) noexcept = default;

	vector_tpl &operator=(vector_tpl other) noexcept
	{
		this->swap_storage(other);
		return *this;
	}

	// The element is taken by value, so that appending an element of this
	// very vector stays valid when the storage moves.
	void append(T e)
	{
		if(count == capacity) {
			grow();
		}
		this->open_gap(count) = std::move(e);
	}

	// Inserts at i, moving the later elements up; i at or past the end appends.
	void insert_at(uint32 i, T e)
	{
		if(i >= count) {
			append(std::move(e));
			return;
		}
		if(count == capacity) {
			grow();
		}
		this->open_gap(i) = std::move(e);
	}

	// Appends unless an equal element is present; true when appended.
	bool append_unique(const T &e)
	{
		if(this->is_contained(e)) {
			return false;
		}
		append(e);
		return true;
	}

	// Inserts into a vector sorted by `less`, behind every element that is
	// not greater than e (equal elements keep their order of insertion).
	template<class L> void insert_ordered(T e, L less)
	{
		const search_result_t at = search_ordered(e, less, false);
		insert_at(at.index, std::move(e));
	}

	// As insert_ordered, but when the search meets an element equal to e
	// nothing is inserted and that element is returned; otherwise null.
	template<class L> T *insert_unique_ordered(T e, L less)
	{
		const search_result_t at = search_ordered(e, less, true);
		if(at.equal) {
			return &data[at.index];
		}
		insert_at(at.index, std::move(e));
		return nullptr;
	}

	// Removes element i; the later elements move down and keep their order.
	void remove_at(uint32 i)
	{
		if(i >= count) {
			dbg->fatal("vector_tpl<T>::remove_at()", "assertion \"pos<count\" failed (%s, %i of %i)",
				typeid(T).name(), (int)i, (int)count);
		}
		this->close_gap(i);
	}

	T &operator[](uint32 i)
	{
		check_index(i);
		return data[i];
	}

	const T &operator[](uint32 i) const
	{
		check_index(i);
		return data[i];
	}

	T &back() { return (*this)[count - 1]; }
	const T &back() const { return (*this)[count - 1]; }

private:
	struct search_result_t
	{
		uint32 index;  // where to insert, or where the equal element is
		bool equal;
	};

	void check_index(uint32 i) const
	{
		if(i >= count) {
			dbg->fatal("vector_tpl<T>::[]", "%s: index out of bounds: %i not in 0..%d",
				typeid(T).name(), (int)i, (int)count - 1);
		}
	}

	// Binary search for the insertion index: behind every element for which
	// less(e, element) does not hold. With stop_at_equal, a probed element
	// equal to e ends the search.
	template<class L> search_result_t search_ordered(const T &e, L &less, bool stop_at_equal) const
	{
		sint64 lo = -1;
		sint64 hi = count;
		while(hi - lo > 1) {
			const sint64 mid = (lo + hi) / 2;
			if(stop_at_equal && data[mid] == e) {
				return { (uint32)mid, true };
			}
			if(less(e, data[mid])) {
				hi = mid;
			}
			else {
				lo = mid;
			}
		}
		return { (uint32)hi, false };
	}

	void grow() { base::grow("vector_tpl<T>::append()", typeid(T).name()); }
};

#endif

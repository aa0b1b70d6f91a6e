#ifndef TPL_WEIGHTED_VECTOR_TPL_H
#define TPL_WEIGHTED_VECTOR_TPL_H

// weighted_vector_tpl, a vector with weights for random choice. An
// element of weight 0 is never chosen.

#include <bit>
#include <typeinfo>
#include <utility>

#include "../keltypes.h"
#include "../utils/kelrandom.h"
#include "../utils/log.h"
#include "vector_base_tpl.h"

// One slot of a weighted_vector_tpl (its node_t); it stands outside the
// class so that the shared array storage can hold it.
template<class T> struct weighted_node_tpl
{
	T data;
	uint32 weight;  // start weight: sum of the weights of the elements before
};

// A vector whose elements carry weights for random choice. Every node keeps
// its start weight, the sum of the weights of all elements before it, so that
// the element belonging to a weight is found by binary search. An element of
// weight 0 shares its start weight with its successor and is never chosen.
template<class T> class weighted_vector_tpl : protected vector_base_tpl<weighted_node_tpl<T>, uint32>
{
	typedef vector_base_tpl<weighted_node_tpl<T>, uint32> base;
	using base::data;
	using base::capacity;
	using base::count;

public:
	typedef weighted_node_tpl<T> node_t;

	class const_iterator
	{
	public:
		explicit const_iterator(const node_t *n) : node(n) {}
		const T &operator*() const { return node->data; }
		const T *operator->() const { return &node->data; }
		const_iterator &operator++()
		{
			++node;
			return *this;
		}
		bool operator==(const const_iterator &other) const { return node == other.node; }

	private:
		const node_t *node;
	};

	weighted_vector_tpl() : base(0), total_weight(0) {}

	explicit weighted_vector_tpl(uint32 initial_capacity) : base(initial_capacity), total_weight(0) {}

	weighted_vector_tpl(const weighted_vector_tpl &other) : base(other), total_weight(other.total_weight) {}

	weighted_vector_tpl(weighted_vector_tpl &&other) noexcept :
		base(std::move(other)), total_weight(std::exchange(other.total_weight, 0))
	{}

	weighted_vector_tpl &operator=(weighted_vector_tpl other) noexcept
	{
		this->swap_storage(other);
		std::swap(total_weight, other.total_weight);
		return *this;
	}

	using base::get_count;
	using base::get_size;
	using base::empty;
	using base::resize;

	void append(T e, uint32 weight)
	{
		if(count == capacity) {
			grow();
		}
		data[count].data = std::move(e);
		data[count].weight = total_weight;
		count++;
		total_weight += weight;
	}

	// Inserts at i with the given weight; i at or past the end appends.
	void insert_at(uint32 i, T e, uint32 weight)
	{
		if(i >= count) {
			append(std::move(e), weight);
			return;
		}
		if(count == capacity) {
			grow();
		}
		for(uint32 j = count; j > i; j--) {
			data[j].data = std::move(data[j - 1].data);
			data[j].weight = data[j - 1].weight + weight;
		}
		// Node i keeps the start weight of the element that was there.
		data[i].data = std::move(e);
		count++;
		total_weight += weight;
	}

	// Inserts into a vector sorted by `less`, behind every element that is
	// not greater than e.
	template<class L> void insert_ordered(T e, uint32 weight, L less)
	{
		if(count == capacity) {
			grow();
		}
		sint64 lo = -1;
		sint64 hi = count;
		while(hi - lo > 1) {
			const sint64 mid = (lo + hi) / 2;
			if(less(e, data[mid].data)) {
				hi = mid;
			}
			else {
				lo = mid;
			}
		}
		insert_at((uint32)hi, std::move(e), weight);
	}

	// Removes the first element equal to e and its weight; false when absent.
	bool remove(const T &e)
	{
		for(uint32 i = 0; i < count; i++) {
			if(data[i].data == e) {
				const uint32 weight = weight_of(i);
				for(uint32 j = i + 1; j < count; j++) {
					data[j - 1].data = std::move(data[j].data);
					data[j - 1].weight = data[j].weight - weight;
				}
				count--;
				total_weight -= weight;
				return true;
			}
		}
		return false;
	}

	bool is_contained(const T &e) const
	{
		for(uint32 i = 0; i < count; i++) {
			if(data[i].data == e) {
				return true;
			}
		}
		return false;
	}

	// Index of the first element equal to e; a missing element is fatal.
	uint32 index_of(const T &e) const
	{
		for(uint32 i = 0; i < count; i++) {
			if(data[i].data == e) {
				return i;
			}
		}
		dbg->fatal("weighted_vector_tpl<T>::index_of()", "not contained");
	}

	const T &get(uint32 i) const
	{
		if(i >= count) {
			dbg->fatal("weighted_vector_tpl<T>::get()", "index out of bounds: %i not in 0..%d",
				(int)i, (int)count - 1);
		}
		return data[i].data;
	}

	T &operator[](uint32 i) { return const_cast<T &>(get(i)); }
	const T &operator[](uint32 i) const { return get(i); }

	// The element whose weight range [start weight, next start weight) holds
	// w. w equal to the total weight gives the last element; above it is fatal.
	const T &at_weight(uint32 w) const
	{
		if(w > total_weight) {
			dbg->fatal("weighted_vector_tpl<T>::at_weight()", "weight out of bounds: %i not in 0..%d",
				(int)w, (int)total_weight);
		}
		if(count == 0) {
			dbg->fatal("weighted_vector_tpl<T>::at_weight()", "no element to choose: %s vector is empty",
				typeid(T).name());
		}
		// The element is the last one whose start weight is at most w (the
		// first starts at 0; one of weight 0 shares its start with its
		// successor, which is then later). Start weights never fall, so the
		// range halves every round, by a select instead of a branch.
		const node_t *first = data;
		uint32 n = count;
		while(n > 1) {
			const uint32 half = n / 2;
			first = first[half].weight <= w ? first + half : first;
			n -= half;
		}
		return first->data;
	}
	void clear()
	{
		count = 0;
		total_weight = 0;
	}

	uint32 get_sum_weight() const { return total_weight; }

	const_iterator begin() const { return const_iterator(data); }
	const_iterator end() const { return const_iterator(data + count); }

	// The weight element i was given (i below the count).
	uint32 weight_of(uint32 i) const
	{
		return (i + 1 < count ? data[i + 1].weight : total_weight) - data[i].weight;
	}

private:
	uint32 total_weight;

	void grow() { base::grow("weighted_vector_tpl<T>::append()", typeid(T).name()); }
};


// Chooses an element at random, each with the chance weight / total weight:
// draws w = draw(total weight) and returns at_weight(w). `draw(max)` must
// give a number below max (0 when max is below 2), as the synchronised
// generator does; anything else changes the game in lockstep.
template<class T, class D> const T &pick_any_weighted(const weighted_vector_tpl<T> &v, D &&draw)
{
	const uint32 w = draw(v.get_sum_weight());
	return v.at_weight(w);
}


// The same with the synchronised generator shared by all network instances.
template<class T> const T &pick_any_weighted(const weighted_vector_tpl<T> &v)
{
	return pick_any_weighted(v, kelrand);
}

#endif

#ifndef TPL_VECTOR_BASE_TPL_H
#define TPL_VECTOR_BASE_TPL_H

// The storage shared by the growable arrays. Each container keeps its own
// growth and bounds messages.

#include <limits>
#include <utility>

#include "../keltypes.h"
#include "../utils/log.h"

// The storage the growable arrays share: one heap block of `capacity` slots,
// the first `count` of which hold the elements in order. C is the type of the
// two counters, so that minivec_tpl keeps them one byte wide. How the block
// grows and what an access out of bounds reports stay with each container,
// since their fatal texts name the container.
template<class T, class C> class vector_base_tpl
{
public:
	typedef T *iterator;
	typedef const T *const_iterator;

	C get_count() const { return count; }
	C get_size() const { return capacity; }
	bool empty() const { return count == 0; }

	iterator begin() { return data; }
	iterator end() { return data + count; }
	const_iterator begin() const { return data; }
	const_iterator end() const { return data + count; }

	bool is_contained(const T &e) const { return find(e) < count; }

	// Removes the first element equal to e; false when there is none.
	bool remove(const T &e)
	{
		const uint32 i = find(e);
		if(i >= count) {
			return false;
		}
		close_gap(i);
		return true;
	}

	void clear() { count = 0; }

	// Makes room for n elements; never shrinks.
	void resize(uint32 n)
	{
		if(n > capacity) {
			reallocate(n);
		}
	}

protected:
	explicit vector_base_tpl(C initial_capacity) :
		data(initial_capacity ? new T[initial_capacity] : nullptr),
		capacity(initial_capacity),
		count(0)
	{}

	// A copy gets just the slots it needs.
	vector_base_tpl(const vector_base_tpl &other) :
		data(other.count ? new T[other.count] : nullptr),
		capacity(other.count),
		count(other.count)
	{
		for(uint32 i = 0; i < count; i++) {
			data[i] = other.data[i];
		}
	}

	vector_base_tpl(vector_base_tpl &&other) noexcept : data(other.data), capacity(other.capacity), count(other.count)
	{
		other.data = nullptr;
		other.capacity = 0;
		other.count = 0;
	}

	~vector_base_tpl() { delete[] data; }

	// The containers assign by taking a copy and swapping with it.
	vector_base_tpl &operator=(const vector_base_tpl &) = delete;

	void swap_storage(vector_base_tpl &other) noexcept
	{
		std::swap(data, other.data);
		std::swap(capacity, other.capacity);
		std::swap(count, other.count);
	}

	// Doubles the capacity (an empty block gets 1 slot) up to the largest
	// count C can hold; a full block at that size is fatal.
	void grow(const char *who, const char *type_name)
	{
		constexpr C max_count = std::numeric_limits<C>::max();
		if(count == max_count) {
			dbg->fatal(who, "%s: too many elements", type_name);
		}
		reallocate(count == 0 ? 1 : (count > max_count / 2 ? max_count : (uint32)count * 2));
	}

	// Moves the elements from pos on up by one slot and returns the freed
	// slot at pos, already counted. Needs a free slot behind the elements.
	T &open_gap(uint32 pos)
	{
		for(uint32 j = count; j > pos; j--) {
			data[j] = std::move(data[j - 1]);
		}
		count++;
		return data[pos];
	}

	// Drops element pos; the later elements move down and keep their order.
	void close_gap(uint32 pos)
	{
		for(uint32 j = pos + 1; j < count; j++) {
			data[j - 1] = std::move(data[j]);
		}
		count--;
	}

	// Index of the first element equal to e, or count when there is none.
	uint32 find(const T &e) const
	{
		uint32 i = 0;
		while(i < count && !(data[i] == e)) {
			i++;
		}
		return i;
	}

	T *data;
	C capacity;
	C count;

private:
	void reallocate(uint32 n)
	{
		T *new_data = new T[n];
		for(uint32 i = 0; i < count; i++) {
			new_data[i] = std::move(data[i]);
		}
		delete[] data;
		data = new_data;
		capacity = (C)n;
	}
};

#endif

#ifndef TPL_MINIVEC_TPL_H
#define TPL_MINIVEC_TPL_H

#include <utility>

#include "../keltypes.h"
#include "../utils/log.h"

// A small vector of at most 255 elements with byte-wide counters. It grows by
// one slot at a time, never by doubling, to keep the many small lists of the
// map (crossings, schedules) tight.
template<class T> class minivec_tpl
{
public:
	typedef T *iterator;
	typedef const T *const_iterator;

	static constexpr uint32 MAX_ELEMENTS = 255;

	explicit minivec_tpl(uint8 initial_capacity = 0) :
		data(initial_capacity ? new T[initial_capacity] : nullptr),
		capacity(initial_capacity),
		count(0)
	{}

	minivec_tpl(const minivec_tpl &other) :
		data(other.count ? new T[other.count] : nullptr),
		capacity(other.count),
		count(other.count)
	{
		for(uint32 i = 0; i < count; i++) {
			data[i] = other.data[i];
		}
	}

	minivec_tpl(minivec_tpl &&other) noexcept : data(other.data), capacity(other.capacity), count(other.count)
	{
		other.data = nullptr;
		other.capacity = 0;
		other.count = 0;
	}

	~minivec_tpl() { delete[] data; }

	minivec_tpl &operator=(minivec_tpl other) noexcept
	{
		std::swap(data, other.data);
		std::swap(capacity, other.capacity);
		std::swap(count, other.count);
		return *this;
	}

	// Sets the capacity to n slots; never shrinks; above 255 is fatal.
	void resize(uint32 n)
	{
		if(n > MAX_ELEMENTS) {
			dbg->fatal("minivec_tpl<T>::resize()", "new size %u too large (>255).", n);
		}
		if(n <= capacity) {
			return;
		}
		T *new_data = new T[n];
		for(uint32 i = 0; i < count; i++) {
			new_data[i] = std::move(data[i]);
		}
		delete[] data;
		data = new_data;
		capacity = (uint8)n;
	}

	// Inserts at pos (0 <= pos <= count); pos = count appends. A full vector
	// of 255 elements cannot take another one (fatal through resize).
	void insert_at(uint32 pos, T e)
	{
		if(pos > count) {
			dbg->fatal("minivec_tpl<T>::append()", "cannot insert at %i! Only %i elements.", (int)pos, (int)count);
		}
		if(count >= capacity) {
			resize((uint32)count + 1);
		}
		for(uint32 j = count; j > pos; j--) {
			data[j] = std::move(data[j - 1]);
		}
		data[pos] = std::move(e);
		count++;
	}

	void append(T e) { insert_at(count, std::move(e)); }

	// Appends unless an equal element is present; true when appended.
	bool append_unique(const T &e)
	{
		if(is_contained(e)) {
			return false;
		}
		append(e);
		return true;
	}

	bool is_contained(const T &e) const
	{
		for(uint32 i = 0; i < count; i++) {
			if(data[i] == e) {
				return true;
			}
		}
		return false;
	}

	// Removes element pos; the later elements move down and keep their order.
	void remove_at(uint32 pos)
	{
		check_index(pos);
		for(uint32 j = pos + 1; j < count; j++) {
			data[j - 1] = std::move(data[j]);
		}
		count--;
	}

	// Removes the first element equal to e; false when there is none.
	bool remove(const T &e)
	{
		for(uint32 i = 0; i < count; i++) {
			if(data[i] == e) {
				remove_at(i);
				return true;
			}
		}
		return false;
	}

	void clear() { count = 0; }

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

	uint8 get_count() const { return count; }
	uint8 get_size() const { return capacity; }
	bool empty() const { return count == 0; }

	iterator begin() { return data; }
	iterator end() { return data + count; }
	const_iterator begin() const { return data; }
	const_iterator end() const { return data + count; }

private:
	T *data;
	uint8 capacity;
	uint8 count;

	void check_index(uint32 i) const
	{
		if(i >= count) {
			dbg->fatal("minivec_tpl<T>::[]", "index out of bounds: %i not in 0..%d", (int)i, (int)count - 1);
		}
	}
};

#endif

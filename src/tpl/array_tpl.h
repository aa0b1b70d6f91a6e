#ifndef TPL_ARRAY_TPL_H
#define TPL_ARRAY_TPL_H

// array_tpl, a fixed-length array with a bounds test on every access. It
// never grows by itself.

#include <typeinfo>
#include <utility>

#include "../keltypes.h"
#include "../utils/log.h"

// A fixed-length array with a bounds test on every access. It never grows by
// itself; its owner resizes it.
template<class T> class array_tpl
{
public:
	typedef T *iterator;
	typedef const T *const_iterator;

	array_tpl() : data(nullptr), size(0) {}

	// n elements of the zero (default) value.
	explicit array_tpl(uint32 n) : data(n ? new T[n]() : nullptr), size(n) {}

	array_tpl(const array_tpl &other) : data(other.size ? new T[other.size] : nullptr), size(other.size)
	{
		for(uint32 i = 0; i < size; i++) {
			data[i] = other.data[i];
		}
	}

	array_tpl(array_tpl &&other) noexcept : data(other.data), size(other.size)
	{
		other.data = nullptr;
		other.size = 0;
	}

	~array_tpl() { delete[] data; }

	array_tpl &operator=(array_tpl other) noexcept
	{
		std::swap(data, other.data);
		std::swap(size, other.size);
		return *this;
	}

	// A new array of n elements: the first ones copied, new ones zero.
	void resize(uint32 n)
	{
		if(n == size) {
			return;
		}
		T *new_data = n ? new T[n]() : nullptr;
		for(uint32 i = 0; i < n && i < size; i++) {
			new_data[i] = std::move(data[i]);
		}
		delete[] data;
		data = new_data;
		size = n;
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

	uint32 get_count() const { return size; }
	bool empty() const { return size == 0; }

	iterator begin() { return data; }
	iterator end() { return data + size; }
	const_iterator begin() const { return data; }
	const_iterator end() const { return data + size; }

private:
	T *data;
	uint32 size;

	void check_index(uint32 i) const
	{
		if(i >= size) {
			dbg->fatal("array_tpl<T>::[]", "index out of bounds: %d not in 0..%d, T=%s",
				(int)i, (int)size - 1, typeid(T).name());
		}
	}
};

#endif

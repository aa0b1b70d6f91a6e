#ifndef TPL_ARRAY2D_TPL_H
#define TPL_ARRAY2D_TPL_H

// array2d_tpl, a two-dimensional array stored row after row. Element
// (x, y) is at index y * width + x.

#include <utility>

#include "../keltypes.h"
#include "../utils/log.h"

// A two-dimensional array stored row after row: element (x, y) is at index
// y * width + x.
template<class T> class array2d_tpl
{
public:
	array2d_tpl() : data(nullptr), width(0), height(0) {}

	// width x height elements of the zero (default) value.
	array2d_tpl(uint32 w, uint32 h) : data(nullptr), width(w), height(h)
	{
		const uint64 n = (uint64)w * h;
		if(n) {
			data = new T[n]();
		}
	}

	array2d_tpl(const array2d_tpl &other) : data(nullptr), width(0), height(0) { copy_from(other); }

	~array2d_tpl() { delete[] data; }

	// Takes the other array's size and elements. Replacing an array that
	// differs in both width and height is reported, but still done.
	array2d_tpl &operator=(const array2d_tpl &other)
	{
		if(this == &other) {
			return *this;
		}
		if(data != nullptr && width != other.width && height != other.height) {
			dbg->error("array2d_tpl<T>::=()", "source has different size!");
		}
		copy_from(other);
		return *this;
	}

	T &at(uint32 x, uint32 y)
	{
		check_index(x, y);
		return data[(uint64)y * width + x];
	}

	const T &at(uint32 x, uint32 y) const
	{
		check_index(x, y);
		return data[(uint64)y * width + x];
	}

	uint32 get_width() const { return width; }
	// The elements row by row, for drawing them at once; null when empty.
	const T *to_array() const { return data; }
	uint32 get_height() const { return height; }

private:
	T *data;
	uint32 width;
	uint32 height;

	void copy_from(const array2d_tpl &other)
	{
		const uint64 n = (uint64)other.width * other.height;
		T *new_data = n ? new T[n] : nullptr;
		for(uint64 i = 0; i < n; i++) {
			new_data[i] = other.data[i];
		}
		delete[] data;
		data = new_data;
		width = other.width;
		height = other.height;
	}

	void check_index(uint32 x, uint32 y) const
	{
		if(x >= width || y >= height) {
			dbg->fatal("array2d_tpl<T>::at()", "index out of bounds: (%d,%d) not in (0..%d, 0..%d)",
				(int)x, (int)y, (int)width - 1, (int)height - 1);
		}
	}
};

#endif

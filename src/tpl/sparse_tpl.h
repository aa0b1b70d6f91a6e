#ifndef TPL_SPARSE_TPL_H
#define TPL_SPARSE_TPL_H

// sparse_tpl, a mostly-zero table stored as compressed rows. A position
// outside the table is fatal rather than a write elsewhere.

#include <string.h>

#include <algorithm>
#include <utility>

#include "../dataobj/koord.h"
#include "../keltypes.h"
#include "../utils/log.h"

// A two-dimensional table in which most cells hold the zero value of T,
// stored as compressed rows: the non-zero values with their column numbers,
// row after row and by ascending column within a row, and for every row the
// index of its first stored value. A zero cell is never stored.
template<class T> class sparse_tpl
{
public:
	// The 16-bit counters hold at most this many stored values.
	static constexpr uint32 MAX_STORED = 0xFFFFu;

	explicit sparse_tpl(koord size_ = koord(0, 0)) :
		size(size_.x > 0 ? size_.x : 0, size_.y > 0 ? size_.y : 0),
		data(nullptr),
		col_ind(nullptr),
		row_ptr(new uint16[row_slots(size.y)]()),
		data_size(0),
		data_count(0)
	{}

	sparse_tpl(const sparse_tpl &other) :
		size(other.size),
		data(other.data_size ? new T[other.data_size] : nullptr),
		col_ind(other.data_size ? new uint16[other.data_size] : nullptr),
		row_ptr(new uint16[row_slots(other.size.y)]()),
		data_size(other.data_size),
		data_count(other.data_count)
	{
		for(uint32 i = 0; i < data_count; i++) {
			data[i] = other.data[i];
			col_ind[i] = other.col_ind[i];
		}
		for(uint32 y = 0; y <= (uint32)size.y; y++) {
			row_ptr[y] = other.row_ptr[y];
		}
	}

	~sparse_tpl()
	{
		delete[] data;
		delete[] col_ind;
		delete[] row_ptr;
	}

	sparse_tpl &operator=(sparse_tpl other) noexcept
	{
		std::swap(size, other.size);
		std::swap(data, other.data);
		std::swap(col_ind, other.col_ind);
		std::swap(row_ptr, other.row_ptr);
		std::swap(data_size, other.data_size);
		std::swap(data_count, other.data_count);
		return *this;
	}

	// Sets a cell; a zero value removes it. The caller keeps the position
	// inside the table: a position outside it is a programming error and
	// fatal rather than a write into another cell's storage.
	void set_unsafe(koord pos, const T &value)
	{
		if(pos.x < 0 || pos.y < 0 || pos.x >= size.x || pos.y >= size.y) {
			dbg->fatal("sparse_tpl<T>::set_unsafe()", "index out of bounds: (%d,%d) not in (0..%d, 0..%d)",
				pos.x, pos.y, size.x - 1, size.y - 1);
		}
		const uint16 x = (uint16)pos.x;
		const uint32 y = (uint32)pos.y;
		uint32 i = row_ptr[y];
		const uint32 row_end = row_ptr[y + 1];
		while(i < row_end && col_ind[i] < x) {
			i++;
		}
		const bool is_zero = (value == T());
		if(i < row_end && col_ind[i] == x) {
			if(!is_zero) {
				data[i] = value;
				return;
			}
			std::move(data + i + 1, data + data_count, data + i);
			memmove(col_ind + i, col_ind + i + 1, (data_count - i - 1) * sizeof(uint16));
			shift_rows(y + 1, false);
			data_count--;
			return;
		}
		if(is_zero) {
			return;
		}
		if(data_count == data_size) {
			if(data_count >= MAX_STORED) {
				// The counters cannot number another value; a table of 256 x 256
				// cells can run into this when every cell is in use.
				dbg->error("sparse_tpl<T>::set_unsafe()", "table full, value at (%d,%d) not stored", pos.x, pos.y);
				return;
			}
			resize_data(data_count == 0 ? 1 : (data_count * 2u > MAX_STORED ? MAX_STORED : data_count * 2u));
		}
		std::move_backward(data + i, data + data_count, data + data_count + 1);
		memmove(col_ind + i + 1, col_ind + i, (data_count - i) * sizeof(uint16));
		data[i] = value;
		col_ind[i] = x;
		shift_rows(y + 1, true);
		data_count++;
	}

	// Changes the number of value slots; less than the stored values, or the
	// present number, does nothing.
	void resize_data(uint32 n)
	{
		if(n < data_count || n == data_size || n > MAX_STORED) {
			return;
		}
		T *new_data = n ? new T[n] : nullptr;
		uint16 *new_col_ind = n ? new uint16[n] : nullptr;
		for(uint32 i = 0; i < data_count; i++) {
			new_data[i] = std::move(data[i]);
			new_col_ind[i] = col_ind[i];
		}
		delete[] data;
		delete[] col_ind;
		data = new_data;
		col_ind = new_col_ind;
		data_size = (uint16)n;
	}

	// Removes every stored value; the storage is kept.
	void clear()
	{
		data_count = 0;
		for(uint32 y = 0; y <= (uint32)size.y; y++) {
			row_ptr[y] = 0;
		}
	}

	// Calls f(pos, value) for every stored cell in storage order: row by
	// row, and within a row by ascending column.
	template<class F> void for_each(F f) const
	{
		for(uint32 y = 0; y < (uint32)size.y; y++) {
			for(uint32 i = row_ptr[y]; i < row_ptr[y + 1]; i++) {
				f(koord((sint16)col_ind[i], (sint16)y), data[i]);
			}
		}
	}

	koord get_size() const { return size; }
	uint16 get_data_count() const { return data_count; }
	uint16 get_data_size() const { return data_size; }
	// Index of the first stored value of row y; y = height gives the count.
	uint16 get_row_ptr(uint32 y) const { return y <= (uint32)size.y ? row_ptr[y] : data_count; }

private:
	static constexpr uint32 LANES = 8;
	// Row starts moved by one round of shift_rows: four vectors of LANES.
	static constexpr uint32 ROUND = 4 * LANES;

	// The row starts' slots: one per row and the end entry, and ROUND - 1
	// more that only shift_rows touches, so that it needs no tail loop.
	static uint32 row_slots(sint16 height) { return (uint32)height + 1 + ROUND - 1; }

	// Adds one to (or takes one from) the row starts from row `from` to the
	// end entry, 32 at a time in four vectors of eight: an insertion into a
	// table of 256 rows otherwise costs more for the rows behind it than for
	// anything else. The last round may run into the spare slots behind the
	// end entry.
	void shift_rows(uint32 from, bool up)
	{
		typedef uint16 lanes_t __attribute__((vector_size(16)));
		static_assert(sizeof(lanes_t) == LANES * sizeof(uint16));
		const uint16 d = up ? 1 : 0xFFFF;
		const lanes_t delta = { d, d, d, d, d, d, d, d };
		const uint32 end = (uint32)size.y + 1;
		for(uint32 r = from; r < end; r += ROUND) {
			lanes_t v0, v1, v2, v3;
			memcpy(&v0, row_ptr + r, sizeof(v0));
			memcpy(&v1, row_ptr + r + LANES, sizeof(v1));
			memcpy(&v2, row_ptr + r + 2 * LANES, sizeof(v2));
			memcpy(&v3, row_ptr + r + 3 * LANES, sizeof(v3));
			v0 += delta;
			v1 += delta;
			v2 += delta;
			v3 += delta;
			memcpy(row_ptr + r, &v0, sizeof(v0));
			memcpy(row_ptr + r + LANES, &v1, sizeof(v1));
			memcpy(row_ptr + r + 2 * LANES, &v2, sizeof(v2));
			memcpy(row_ptr + r + 3 * LANES, &v3, sizeof(v3));
		}
	}

	koord size;
	T *data;
	uint16 *col_ind;
	uint16 *row_ptr;  // height + 1 entries
	uint16 data_size;
	uint16 data_count;
};

#endif

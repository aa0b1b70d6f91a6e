#ifndef TPL_MINIVEC_TPL_H
#define TPL_MINIVEC_TPL_H

// minivec_tpl, a vector of at most 255 elements for the map's many small
// lists. It grows one slot at a time.

#include <utility>

#include "../keltypes.h"
#include "../utils/log.h"
#include "vector_base_tpl.h"

// A small vector of at most 255 elements with byte-wide counters. It grows by
// one slot at a time, never by doubling, to keep the many small lists of the
// map (crossings, schedules) tight.
template<class T> class minivec_tpl : public vector_base_tpl<T, uint8>
{
	typedef vector_base_tpl<T, uint8> base;
	using base::data;
	using base::capacity;
	using base::count;

public:
	static constexpr uint32 MAX_ELEMENTS = 255;

	explicit minivec_tpl(uint8 initial_capacity = 0) : base(initial_capacity) {}

	minivec_tpl(const minivec_tpl &) = default;
	minivec_tpl(minivec_tpl &&) noexcept = default;

	minivec_tpl &operator=(minivec_tpl other) noexcept
	{
		this->swap_storage(other);
		return *this;
	}

	// Sets the capacity to n slots; never shrinks; above 255 is fatal.
	void resize(uint32 n)
	{
		if(n > MAX_ELEMENTS) {
			dbg->fatal("minivec_tpl<T>::resize()", "new size %u too large (>255).", n);
		}
		base::resize(n);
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
		this->open_gap(pos) = std::move(e);
	}

	void append(T e) { insert_at(count, std::move(e)); }

	// Appends unless an equal element is present; true when appended.
	bool append_unique(const T &e)
	{
		if(this->is_contained(e)) {
			return false;
		}
		append(e);
		return true;
	}

	// Removes element pos; the later elements move down and keep their order.
	void remove_at(uint32 pos)
	{
		check_index(pos);
		this->close_gap(pos);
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

private:
	void check_index(uint32 i) const
	{
		if(i >= count) {
			dbg->fatal("minivec_tpl<T>::[]", "index out of bounds: %i not in 0..%d", (int)i, (int)count - 1);
		}
	}
};

#endif

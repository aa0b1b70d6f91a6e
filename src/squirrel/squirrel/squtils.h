#ifndef SQUIRREL_SQUTILS_H
#define SQUIRREL_SQUTILS_H

// sqvector: the engine's growable array. Storage comes from the engine's
// memory hooks and elements are relocated bitwise when it moves, so element
// types must not hold pointers into themselves.

#include "sqmem.h"

#include <cassert>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

template<typename T> class sqvector {
public:
	sqvector() : _vals(nullptr), _size(0), _allocated(0) {}
	sqvector(const sqvector<T> &v) : _vals(nullptr), _size(0), _allocated(0) { copy(v); }
	sqvector &operator=(const sqvector<T> &) = delete;
	~sqvector()
	{
		for(SQUnsignedInteger i = 0; i < _size; i++) {
			_vals[i].~T();
		}
		sq_vm_free(_vals, _allocated * sizeof(T));
	}

	void copy(const sqvector<T> &v)
	{
		if(&v == this) {
			return;
		}
		resize(0);
		if(v._size > _allocated) {
			_realloc(v._size);
		}
		for(SQUnsignedInteger i = 0; i < v._size; i++) {
			new (&_vals[i]) T(v._vals[i]);
		}
		_size = v._size;
	}

	void reserve(SQUnsignedInteger newsize) { if(newsize > _allocated) _realloc(newsize); }

	void resize(SQUnsignedInteger newsize, const T &fill = T())
	{
		if(newsize > _size) {
			T f(fill);  // fill may live in this vector's storage
			if(newsize > _allocated) {
				_realloc(newsize);
			}
			while(_size < newsize) {
				new (&_vals[_size]) T(f);
				_size++;
			}
		}
		else {
			for(SQUnsignedInteger i = newsize; i < _size; i++) {
				_vals[i].~T();
			}
			_size = newsize;
		}
	}

	void shrinktofit() { if(_size > 4) { _realloc(_size); } }

	T &top() const { assert(_size > 0); return _vals[_size - 1]; }
	SQUnsignedInteger size() const { return _size; }
	bool empty() const { return _size == 0; }
	SQUnsignedInteger capacity() const { return _allocated; }

	T &push_back(const T &val = T())
	{
		if(_allocated <= _size) {
			T v(val);  // val may live in the storage about to move
			_realloc(_size ? _size * 2 : 4);
			return *(new (&_vals[_size++]) T(std::move(v)));
		}
		return *(new (&_vals[_size++]) T(val));
	}

	void pop_back()
	{
		assert(_size > 0);
		_size--;
		_vals[_size].~T();
	}

	void insert(SQUnsignedInteger idx, const T &val)
	{
		assert(idx <= _size);
		T v(val);
		resize(_size + 1);
		for(SQUnsignedInteger i = _size - 1; i > idx; i--) {
			_vals[i] = _vals[i - 1];
		}
		_vals[idx] = v;
	}

	void remove(SQUnsignedInteger idx)
	{
		assert(idx < _size);
		_vals[idx].~T();
		if(idx < _size - 1) {
			memmove(static_cast<void *>(&_vals[idx]), static_cast<const void *>(&_vals[idx + 1]),
			        sizeof(T) * (_size - idx - 1));
		}
		_size--;
	}

	T &operator[](SQUnsignedInteger pos) const { assert(pos < _size); return _vals[pos]; }

	T *_vals;

	// Where the count lies, for the inline stack view of the embedding
	// interface.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
	static constexpr SQUnsignedInteger size_offset() { return offsetof(sqvector, _size); }
#pragma GCC diagnostic pop

private:
	void _realloc(SQUnsignedInteger newsize)
	{
		newsize = (newsize > 0) ? newsize : 4;
		_vals = static_cast<T *>(sq_vm_realloc(_vals, _allocated * sizeof(T), sq_checked_size(newsize, sizeof(T))));
		_allocated = newsize;
	}

	SQUnsignedInteger _size;
	SQUnsignedInteger _allocated;
};

#endif

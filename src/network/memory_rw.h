#ifndef NETWORK_MEMORY_RW_H
#define NETWORK_MEMORY_RW_H

// The bounded cursor network messages and tool data are encoded through.
// Nothing reads or writes past the buffer; the caller checks the overflow
// flag afterwards.

#include <bit>
#include <concepts>
#include <type_traits>

#include "../keltypes.h"
#include "../utils/plainstring.h"
#include "../kelmem.h"

// A bounded cursor over a byte buffer owned by the caller, used to encode and
// decode network messages and a tool's custom data. One set of operations
// serves both directions. Multi-byte values are little-endian on every
// platform; fields follow each other without gaps.
//
// Nothing ever reads or writes outside the buffer: an operation that does not
// fit copies what still fits and sets the overflow flag, which stays set.
// Whoever encodes or decodes a message checks the flag afterwards.
class memory_rw_t
{
public:
	memory_rw_t(void *buffer, uint32 size, bool saving);

	bool is_saving() const { return saving; }
	bool is_loading() const { return !saving; }
	bool is_overflow() const { return overflow; }
	// Position of the next byte to read or write.
	uint32 get_current_index() const { return index; }

	void rdwr_byte(sint8 &c) { rdwr_le(c); }
	void rdwr_byte(uint8 &c) { rdwr_le(c); }
	// One byte 0 or 1; any nonzero byte reads as true.
	void rdwr_bool(bool &b);
	void rdwr_short(sint16 &i) { rdwr_le(i); }
	void rdwr_short(uint16 &i) { rdwr_le(i); }
	void rdwr_long(sint32 &i) { rdwr_le(i); }
	void rdwr_long(uint32 &i) { rdwr_le(i); }
	void rdwr_longlong(sint64 &i) { rdwr_le(i); }
	// n raw bytes.
	void rdwr(void *data, uint32 len);

	// A heap text: 16-bit byte length, then the bytes without terminator.
	// A null and an empty text are both written with length 0 and read back
	// as null. When reading, the old text is freed (guarded_free) and the
	// variable receives a new heap copy. A text too long for the 16-bit
	// length does not fit the wire form and sets the overflow flag.
	void rdwr_str(const char *&text);

	// The same for an owned string; a text read back as null stays null.
	void rdwr_str(plainstring &s) { rdwr_plainstring(*this, s, nullptr); }

	// Appends what `mem` has written so far; both cursors must be saving.
	void append(const memory_rw_t &mem);
	// Appends the bytes of the reading cursor `mem` not yet read.
	void append_tail(const memory_rw_t &mem);

protected:
	// For a packet that reads or writes its header in front of the payload.
	void set_index(uint32 i) { index = i; }
	void set_max_size(uint32 s) { max_size = s; }

private:
	uint8 *ptr;
	uint32 index;
	uint32 max_size;   // capacity when saving, received length when reading
	bool saving : 1;
	bool overflow : 1;

	// Copies len bytes between data and the buffer, as far as they fit;
	// returns the number copied.
	uint32 copy(void *data, uint32 len);
	void copy_in(const void *data, uint32 len);

	template<class T> void rdwr_le(T &v)
	{
		typedef std::make_unsigned_t<T> U;
		uint8 b[sizeof(T)];
		if(saving) {
			const U u = (U)v;
			for(unsigned i = 0; i < sizeof(T); i++) {
				b[i] = (uint8)(u >> (8 * i));
			}
			copy(b, sizeof(T));
		}
		else {
			// A short read replaces only the bytes that were available; the
			// others keep whatever the variable held.
			const uint32 got = copy(b, sizeof(T));
			unsigned char *dst = reinterpret_cast<unsigned char *>(&v);
			for(unsigned i = 0; i < got; i++) {
				dst[std::endian::native == std::endian::little ? i : sizeof(T) - 1 - i] = b[i];
			}
		}
	}
};

#endif

// A bounded cursor over a byte buffer that reads or writes values and
// strings in one set of operations.

#include "memory_rw.h"

#include <cstring>

#include "../utils/log.h"

memory_rw_t::memory_rw_t(void *buffer, uint32 size, bool saving_) :
	ptr(static_cast<uint8 *>(buffer)),
	index(0),
	max_size(size),
	saving(saving_),
	overflow(false)
{
}


uint32 memory_rw_t::copy(void *data, uint32 len)
{
	const uint32 avail = index < max_size ? max_size - index : 0;
	if(len > avail) {
		overflow = true;
		len = avail;
	}
	if(len == 0) {
		return 0;
	}
	if(saving) {
		memcpy(ptr + index, data, len);
	}
	else {
		memcpy(data, ptr + index, len);
	}
	index += len;
	return len;
}


void memory_rw_t::copy_in(const void *data, uint32 len)
{
	const uint32 avail = index < max_size ? max_size - index : 0;
	if(len > avail) {
		overflow = true;
		len = avail;
	}
	if(len > 0) {
		memcpy(ptr + index, data, len);
		index += len;
	}
}


void memory_rw_t::rdwr(void *data, uint32 len)
{
	copy(data, len);
}


void memory_rw_t::rdwr_bool(bool &b)
{
	if(saving) {
		uint8 v = b ? 1 : 0;
		copy(&v, 1);
	}
	else {
		uint8 v;
		if(copy(&v, 1) == 1) {
			b = v != 0;
		}
	}
}


void memory_rw_t::rdwr_str(const char *&text)
{
	if(saving) {
		const size_t len = text ? strlen(text) : 0;
		if(len > 0xFFFF) {
			// The length would wrap and the receiver would read the tail of
			// the text as further fields: refuse the message instead.
			overflow = true;
			return;
		}
		uint16 l = (uint16)len;
		rdwr_short(l);
		if(l > 0 && !overflow) {
			copy_in(text, l);
		}
	}
	else {
		guarded_free(const_cast<char *>(text));
		text = nullptr;
		uint16 l = 0;
		rdwr_short(l);
		if(l == 0 || overflow) {
			return;
		}
		char *s = static_cast<char *>(xmalloc((size_t)l + 1));
		// Bytes beyond the end of a short message stay zero.
		memset(s, 0, (size_t)l + 1);
		copy(s, l);
		text = s;
	}
}


void memory_rw_t::append(const memory_rw_t &mem)
{
	if(!(saving && mem.saving)) {
		dbg->fatal("memory_rw_t::append()", "assertion \"saving && mem.saving\" failed");
	}
	copy_in(mem.ptr, mem.index);
}


void memory_rw_t::append_tail(const memory_rw_t &mem)
{
	if(!(saving && !mem.saving)) {
		dbg->fatal("memory_rw_t::append_tail()", "assertion \"saving && !mem.saving\" failed");
	}
	if(mem.index < mem.max_size) {
		copy_in(mem.ptr + mem.index, mem.max_size - mem.index);
	}
}

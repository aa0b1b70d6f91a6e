// Memory of the script engine: every block carries a header that charges it
// to its allocation account, and the accounts' quotas.

#include "sqmem.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// Every block starts with this header; the pointer handed out lies behind it
// and stays aligned for any type.
struct alignas(16) block_header_t {
	// The account must outlive the block, because resizing and freeing go back through this
	// pointer.
	SQAllocAccount *account;
	// Bytes the caller asked for, without the header. The accounts are moved by this figure, so
	// the sizes passed to sq_vm_realloc and sq_vm_free are ignored.
	SQUnsignedInteger size;
};

SQAllocAccount process_account;
thread_local SQAllocAccount *current_account = nullptr;

SQAllocAccount *current() { return current_account ? current_account : &process_account; }

void charge(SQAllocAccount *a, SQUnsignedInteger size)
{
	a->used += size;
	if(a->used > a->peak) {
		a->peak = a->used;
	}
}

void credit(SQAllocAccount *a, SQUnsignedInteger size)
{
	// Stops at zero: a wrapped unsigned result would look like a huge use, and the quota would
	// refuse everything.
	a->used = a->used >= size ? a->used - size : 0;
}

SQUnsignedInteger total_size(SQUnsignedInteger size)
{
	SQUnsignedInteger total;
	// Without this check a request of 2^64 - 10 bytes plus the 16 byte header would wrap to a 6
	// byte block.
	if(!sq_size_add(size, sizeof(block_header_t), &total)) {
		sq_vm_out_of_memory(size);
	}
	return total;
}

} // namespace

void sq_vm_out_of_memory(SQUnsignedInteger size)
{
	fprintf(stderr, "script engine: out of memory (request of %llu bytes)\n", (unsigned long long)size);
	abort();
}

SQUnsignedInteger sq_checked_size(SQUnsignedInteger a, SQUnsignedInteger b, SQUnsignedInteger c)
{
	SQUnsignedInteger r;
	if(!sq_size_mul(a, b, &r) || !sq_size_add(r, c, &r)) {
		// The true size cannot be represented, so the message reports the largest value instead.
		sq_vm_out_of_memory(~SQUnsignedInteger(0));
	}
	return r;
}

void *sq_vm_malloc(SQUnsignedInteger size)
{
	void *raw = malloc(total_size(size));
	if(!raw) {
		sq_vm_out_of_memory(size);
	}
	block_header_t *h = static_cast<block_header_t *>(raw);
	h->account = current();
	h->size = size;
	charge(h->account, size);
	// Resizing and freeing step back by one header from this address, so they accept only pointers
	// handed out here.
	return h + 1;
}

void *sq_vm_realloc(void *p, SQUnsignedInteger /*oldsize*/, SQUnsignedInteger size)
{
	if(!p) {
		return sq_vm_malloc(size);
	}
	block_header_t *h = static_cast<block_header_t *>(p) - 1;
	// Read before realloc, which may move the block and leave `h` dangling.
	SQAllocAccount *a = h->account;
	SQUnsignedInteger old = h->size;
	void *raw = realloc(h, total_size(size));
	if(!raw) {
		sq_vm_out_of_memory(size);
	}
	h = static_cast<block_header_t *>(raw);
	h->size = size;
	// Credit comes first, so growing a lone block from 100 to 150 bytes peaks at 150. sq_vm_regrow
	// charges first and would peak at 250.
	credit(a, old);
	charge(a, size);
	return h + 1;
}

void *sq_vm_regrow(void *p, SQUnsignedInteger size)
{
	block_header_t *h = static_cast<block_header_t *>(p) - 1;
	SQAllocAccount *const old_account = h->account;
	const SQUnsignedInteger old = h->size;
	void *raw = realloc(h, total_size(size));
	if(!raw) {
		sq_vm_out_of_memory(size);
	}
	h = static_cast<block_header_t *>(raw);
	h->account = current();
	h->size = size;
	charge(h->account, size);
	credit(old_account, old);
	return h + 1;
}

void sq_vm_free(void *p, SQUnsignedInteger /*size*/)
{
	if(!p) {
		return;
	}
	block_header_t *h = static_cast<block_header_t *>(p) - 1;
	credit(h->account, h->size);
	free(h);
}

void sq_vm_advise_huge(void *p, SQUnsignedInteger size)
{
#if defined(__linux__) && defined(MADV_HUGEPAGE)
	constexpr uintptr_t huge = uintptr_t(2) << 20;
	// The start is rounded up and the end down, so neighbouring memory is not touched. A block at
	// 3 MB that is 6 MB long gives the range 4 MB to 8 MB; one without a whole page gives none.
	const uintptr_t begin = (uintptr_t(p) + huge - 1) & ~(huge - 1);
	const uintptr_t end = (uintptr_t(p) + size) & ~(huge - 1);
	if(begin < end) {
		madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
	}
#else
	(void)p;
	(void)size;
#endif
}

void sq_vm_set_account(SQAllocAccount *account)
{
	current_account = account;
}

SQAllocAccount *sq_vm_get_account()
{
	return current();
}

bool sq_vm_quota_allows(SQUnsignedInteger size)
{
	const SQAllocAccount *a = current();
	if(a->limit == 0) {
		return true;
	}
	// Charging does not enforce the limit, so `used` may already exceed it; the first test keeps
	// the subtraction from wrapping. With limit 100 and 80 used, 20 passes and 21 does not.
	return a->used <= a->limit && size <= a->limit - a->used;
}

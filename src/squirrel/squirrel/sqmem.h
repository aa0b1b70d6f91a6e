#ifndef SQUIRREL_SQMEM_H
#define SQUIRREL_SQMEM_H

// Memory of the script engine. Every allocation of the engine goes through
// sq_vm_malloc, sq_vm_realloc and sq_vm_free. Each block is charged to the
// allocation account that was current when it was made, and credited back to
// that same account when it is freed, whatever account is current then; so a
// host can give each script instance its own account with a byte limit and
// ask, before it honours a script's request for a large block, whether the
// account allows it.
//
// The hooks themselves never fail: a request whose size does not fit the
// address space, or that the system cannot satisfy, ends the program with a
// message. Size arithmetic on the way there is checked.

#include "squirrel.h"

struct SQAllocAccount {
	SQUnsignedInteger used = 0;   // bytes held now
	SQUnsignedInteger peak = 0;   // most bytes held at once
	SQUnsignedInteger limit = 0;  // 0: no limit
};

void *sq_vm_malloc(SQUnsignedInteger size);
void *sq_vm_realloc(void *p, SQUnsignedInteger oldsize, SQUnsignedInteger size);
void sq_vm_free(void *p, SQUnsignedInteger size);
// The block grown or shrunk to `size` bytes, its contents kept, and the
// accounts moved as a new block of that size made before the old one is
// freed would move them: the new size charged to the current account (and
// its peak), then the old size credited to the block's own.
void *sq_vm_regrow(void *p, SQUnsignedInteger size);

// Advises the system to back the whole 2 MB pages inside a block of
// sq_vm_malloc with huge pages (where it offers them): a large array read
// all over then misses the address translation cache far less often and is
// faulted in 2 MB at a time. Only advice; the block and its account stay as
// they are.
void sq_vm_advise_huge(void *p, SQUnsignedInteger size);

// The account new blocks are charged to; null selects the process account.
void sq_vm_set_account(SQAllocAccount *account);
SQAllocAccount *sq_vm_get_account();

// True when the current account can take `size` more bytes within its limit.
bool sq_vm_quota_allows(SQUnsignedInteger size);

// Makes `account` current for the lifetime of the scope.
class SQAllocScope {
public:
	explicit SQAllocScope(SQAllocAccount *account) : _saved(sq_vm_get_account()) { sq_vm_set_account(account); }
	~SQAllocScope() { sq_vm_set_account(_saved); }
	SQAllocScope(const SQAllocScope &) = delete;
	SQAllocScope &operator=(const SQAllocScope &) = delete;
private:
	SQAllocAccount *_saved;
};

// Checked size arithmetic: false when the result does not fit.
inline bool sq_size_mul(SQUnsignedInteger a, SQUnsignedInteger b, SQUnsignedInteger *out)
{
	return !__builtin_mul_overflow(a, b, out);
}
inline bool sq_size_add(SQUnsignedInteger a, SQUnsignedInteger b, SQUnsignedInteger *out)
{
	return !__builtin_add_overflow(a, b, out);
}

// a * b + c, ending the program when it does not fit (sizes the engine
// computes for its own blocks; sizes from outside are checked before).
SQUnsignedInteger sq_checked_size(SQUnsignedInteger a, SQUnsignedInteger b, SQUnsignedInteger c = 0);

// Ends the program after a failed or impossible allocation.
[[noreturn]] void sq_vm_out_of_memory(SQUnsignedInteger size);

#endif

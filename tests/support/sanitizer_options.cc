// The tests check that an exhausted heap ends in the program's own fatal
// error. Under AddressSanitizer an impossible allocation must therefore come
// back as null, as it does from the normal allocator, instead of being
// reported by the sanitizer itself.
extern "C" const char *__asan_default_options()
{
	return "allocator_may_return_null=1";
}

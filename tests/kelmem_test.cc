#include "kelmem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "dataobj/environment.h"
#include "support/tempdir.h"
#include "utils/log.h"

namespace {

TEST(Kelmem, AllocateResizeFree)
{
	char *p = static_cast<char *>(xmalloc(16));
	memcpy(p, "0123456789abcde", 16);
	p = static_cast<char *>(xrealloc(p, 4096));
	EXPECT_STREQ(p, "0123456789abcde");
	guarded_free(p);
	guarded_free(nullptr);
}


TEST(KelmemDeathTest, ExhaustedHeapIsFatal)
{
	// Larger than any address space: the allocator must refuse.
	const size_t impossible = SIZE_MAX / 2 + 1;
	EXPECT_DEATH(xmalloc(impossible),
		"FATAL ERROR: xmalloc\\(\\) - Could not alloc [0-9]+ bytes\\.");
	EXPECT_DEATH({
		void *p = xmalloc(8);
		p = xrealloc(p, impossible);
		guarded_free(p);
	}, "FATAL ERROR: realloc\\(\\) - Could not alloc [0-9]+ bytes\\.");
}


// The runtime calls this for a call of a pure virtual operation; ours must be
// the one linked in. (A real such call is undefined behaviour the optimiser
// may remove, so the handler is called directly.)
extern "C" void __cxa_pure_virtual();

TEST(KelmemDeathTest, PureVirtualCallIsFatal)
{
	EXPECT_DEATH(__cxa_pure_virtual(), "FATAL ERROR: unknown - pure virtual function call");
}


TEST(KelmemDeathTest, InitLoggingCopiesToConsole)
{
	temp_dir_t tmp;
	const std::string name = tmp.file("main.log");
	EXPECT_EXIT({
		env_t::verbose_debug = 2;
		init_logging(name.c_str(), true, false, "greeting\n", "kelvadore");
		dbg->warning("main()", "up");
		exit(0);
	}, ::testing::ExitedWithCode(0), "greeting\nWarning: main\\(\\):\tup\n");
	EXPECT_EQ(temp_dir_t::read(name), "greeting\nWarning: main():\tup\n");
}

}

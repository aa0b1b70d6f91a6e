#include "kelmem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <unistd.h>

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


// The address ranges of this process's mappings with their huge page
// advice ("hg" among their flags).
struct mapping_t { uintptr_t begin, end; bool huge; };
std::vector<mapping_t> own_mappings()
{
	std::vector<mapping_t> maps;
	FILE *f = fopen("/proc/self/smaps", "r");
	if(f == nullptr) {
		return maps;
	}
	char line[512];
	while(fgets(line, sizeof(line), f)) {
		unsigned long b, e;
		char dash;
		if(sscanf(line, "%lx%c%lx ", &b, &dash, &e) == 3 && dash == '-') {
			maps.push_back({ b, e, false });
		}
		else if(strncmp(line, "VmFlags:", 8) == 0 && !maps.empty()) {
			maps.back().huge = strstr(line, " hg") != nullptr;
		}
	}
	fclose(f);
	return maps;
}

// Whether every byte of [begin, end) lies in mappings advised for huge pages
// (want true) or in mappings without that advice (want false).
bool advised_as(const std::vector<mapping_t> &maps, uintptr_t begin, uintptr_t end, bool want)
{
	for(uintptr_t at = begin; at < end;) {
		const mapping_t *m = nullptr;
		for(const mapping_t &c : maps) {
			if(c.begin <= at && at < c.end) {
				m = &c;
			}
		}
		if(m == nullptr || m->huge != want) {
			return false;
		}
		at = m->end;
	}
	return true;
}


// Large blocks are aligned to 2 MB and advised for huge pages, all but a
// last huge page that the block fills less than half of: that tail would
// clear 2 MB at its first touch for a few bytes (the squares' array of a
// 512 x 512 map ends 8 bytes into its fourth huge page).
TEST(Kelmem, HugeBlocksAreAdvisedWithoutAShortTail)
{
	if(access("/sys/kernel/mm/transparent_hugepage/enabled", F_OK) != 0) {
		GTEST_SKIP() << "no transparent huge pages on this system";
	}
	if(own_mappings().empty()) {
		GTEST_SKIP() << "the process's mappings cannot be read";
	}
	constexpr size_t MB = (size_t)1 << 20;
	struct { size_t size, advised; } cases[] = {
		{ MB, 2 * MB },                      // half of one huge page
		{ 2 * MB, 2 * MB },
		{ 3 * MB, 4 * MB },                  // the last one half full
		{ 3 * MB - 1, 2 * MB },              // just under half
		{ 6 * MB + 8, 6 * MB },              // the squares of 512 x 512
		{ 7 * MB + 4096, 8 * MB },
	};
	// In a process of its own: once large blocks were freed (the tests run
	// before this one in the same process free many), the heap serves the
	// next ones from memory that earlier blocks advised, and that advice
	// stays on it, whatever a later block asks.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT({
		bool all = true;
		for(const auto &c : cases) {
			char *p = static_cast<char *>(xmalloc_huge(c.size));
			memset(p, 0x5a, c.size);
			const std::vector<mapping_t> maps = own_mappings();
			const uintptr_t begin = (uintptr_t)p;
			const uintptr_t rounded_end = begin + ((c.size + 2 * MB - 1) & ~(2 * MB - 1));
			const bool ok = begin % (2 * MB) == 0 && p[c.size - 1] == 0x5a && advised_as(maps, begin, begin + c.advised, true)
				&& advised_as(maps, begin + c.advised, rounded_end, false);
			if(!ok) {
				fprintf(stderr, "a block of %zu bytes at %p is not advised for its first %zu\n", c.size, (void *)p, c.advised);
				all = false;
			}
			guarded_free(p);
		}
		exit(all ? 0 : 1);
	}, ::testing::ExitedWithCode(0), "");
	// Small blocks are ordinary heap blocks.
	void *small = xmalloc_huge(MB / 2 - 1);
	ASSERT_NE(small, nullptr);
	guarded_free(small);
}


// A vector on the huge allocator behaves as any vector (new elements take
// their defaults, growing keeps what it held), and its buffer is a huge
// block from a megabyte on.
TEST(Kelmem, HugeAllocatorVectorsKeepVectorBehaviour)
{
	struct element_t
	{
		const void *p = nullptr;
		uint32_t due = 0xFFFFFFFFu;
		uint8_t kind = 7;
	};
	constexpr size_t MB = (size_t)1 << 20;
	const bool maps_readable = access("/sys/kernel/mm/transparent_hugepage/enabled", F_OK) == 0 && !own_mappings().empty();
	struct { size_t first, second; } cases[] = {
		{ 16, 4096 },                                   // small, then from the heap to a huge block
		{ 10 * MB / sizeof(element_t), 16 },            // shrinking keeps the buffer
		{ MB / sizeof(element_t), 12 * MB / sizeof(element_t) },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.first);
		std::vector<element_t, huge_allocator_t<element_t>> v;
		v.resize(c.first);
		for(size_t i = 0; i < v.size(); i += 997) {
			EXPECT_EQ(v[i].p, nullptr);
			EXPECT_EQ(v[i].due, 0xFFFFFFFFu);
			EXPECT_EQ(v[i].kind, 7);
		}
		v.front().kind = 1;
		v.back().kind = 2;
		const auto expect_huge_from_a_megabyte = [&] {
			const size_t bytes = v.capacity() * sizeof(element_t);
			if(maps_readable && bytes >= MB) {
				const uintptr_t begin = (uintptr_t)v.data();
				EXPECT_EQ(begin % (2 * MB), 0u);
				EXPECT_TRUE(advised_as(own_mappings(), begin, begin + (bytes & ~(2 * MB - 1)), true));
			}
		};
		expect_huge_from_a_megabyte();
		const element_t *before = v.data();
		const size_t last = v.size() - 1;
		v.resize(c.second);
		EXPECT_EQ(v.front().kind, 1);
		expect_huge_from_a_megabyte();
		if(c.second > c.first) {
			EXPECT_EQ(v[last].kind, 2);
			EXPECT_EQ(v.back().kind, 7);
			EXPECT_EQ(v.back().due, 0xFFFFFFFFu);
		}
		else {
			EXPECT_EQ(v.data(), before);
		}
		v.assign(v.size(), element_t{ nullptr, 3, 4 });
		EXPECT_EQ(v.front().due, 3u);
		EXPECT_EQ(v.back().kind, 4);
		v.clear();
		EXPECT_TRUE(v.empty());
	}
}


TEST(KelmemDeathTest, HugeAllocatorOverflowIsFatal)
{
	huge_allocator_t<uint64_t> a;
	EXPECT_DEATH(a.allocate(SIZE_MAX / 4), "FATAL ERROR: xmalloc_huge\\(\\) - Could not alloc [0-9]+ bytes\\.");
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

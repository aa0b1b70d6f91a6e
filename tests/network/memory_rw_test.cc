/*
 * Checks a memory buffer that reads or writes values through the same rdwr calls, the direction
 * being chosen when it is constructed. A record written by one buffer is read back by a second one
 * over the same bytes, which pins down both the wire form and the symmetry of the two directions.
 * Other tests run past the end and look at three things together: the bytes stored, the index, and
 * the overflow flag, which stays set once raised. The last test swaps a global fatal-error hook
 * for one that throws, and has to put it back.
 */
#include "network/memory_rw.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "kelmem.h"
#include "utils/plainstring.h"
#include "utils/log.h"

namespace {

struct fatal_error : std::runtime_error
{
	using std::runtime_error::runtime_error;
};

// Throwing carries control out of the fatal call and back into the test, where the message can be
// examined.
void throwing_hook(const char *text)
{
	throw fatal_error(text);
}

struct record_t
{
	sint8 s8 = 0;
	uint8 u8 = 0;
	bool flag = false;
	sint16 s16 = 0;
	uint16 u16 = 0;
	sint32 s32 = 0;
	uint32 u32 = 0;
	sint64 s64 = 0;
	uint8 raw[3] = {0, 0, 0};
	const char *text = nullptr;
	plainstring owned;

	// The order of these calls is the wire layout, and the writer and the reader share it. Moving
	// a line changes the expected bytes of the round trip.
	void rdwr(memory_rw_t &m)
	{
		m.rdwr_byte(s8);
		m.rdwr_byte(u8);
		m.rdwr_bool(flag);
		m.rdwr_short(s16);
		m.rdwr_short(u16);
		m.rdwr_long(s32);
		m.rdwr_long(u32);
		m.rdwr_longlong(s64);
		m.rdwr(raw, sizeof(raw));
		m.rdwr_str(text);
		m.rdwr_str(owned);
	}
	// The record owns text, whether it was set by strdup on the writing side or allocated by the
	// read. Assigning a string literal to it would break this release.
	~record_t() { guarded_free(const_cast<char *>(text)); }
};

} // namespace

TEST(MemoryRw, RecordRoundTripsWithLittleEndianWireForm)
{
	uint8 buf[128];
	record_t out;
	out.s8 = -2;
	out.u8 = 0xC8;
	out.flag = true;
	out.s16 = -300;
	out.u16 = 0xBEEF;
	out.s32 = -70000;
	out.u32 = 0xDEADBEEF;
	out.s64 = -0x123456789ALL;
	out.raw[0] = 1; out.raw[1] = 2; out.raw[2] = 3;
	out.text = strdup("abc");
	out.owned = "xy";

	memory_rw_t w(buf, sizeof(buf), true);
	out.rdwr(w);
	EXPECT_FALSE(w.is_overflow());
	// Low byte first, negatives in two's complement: -300 is 0xFED4 and gives D4 FE. Texts carry a
	// 16-bit length and no terminator, so "abc" takes 5 bytes. The sum is 1+1+1+2+2+4+4+8+3+5+4 =
	// 35.
	const uint8 expected[] = {
		0xFE, 0xC8, 0x01, 0xD4, 0xFE, 0xEF, 0xBE, 0x90, 0xEE, 0xFE, 0xFF, 0xEF, 0xBE, 0xAD, 0xDE,
		0x66, 0x87, 0xA9, 0xCB, 0xED, 0xFF, 0xFF, 0xFF, 1, 2, 3,
		3, 0, 'a', 'b', 'c', 2, 0, 'x', 'y',
	};
	ASSERT_EQ(w.get_current_index(), sizeof(expected));
	EXPECT_EQ(memcmp(buf, expected, sizeof(expected)), 0);

	// The reader gets the written length, not the size of the array, so reading one byte more than
	// was written would raise the overflow flag.
	memory_rw_t r(buf, w.get_current_index(), false);
	record_t in;
	in.rdwr(r);
	EXPECT_FALSE(r.is_overflow());
	EXPECT_EQ(in.s8, out.s8);
	EXPECT_EQ(in.u8, out.u8);
	EXPECT_EQ(in.flag, out.flag);
	EXPECT_EQ(in.s16, out.s16);
	EXPECT_EQ(in.u16, out.u16);
	EXPECT_EQ(in.s32, out.s32);
	EXPECT_EQ(in.u32, out.u32);
	EXPECT_EQ(in.s64, out.s64);
	EXPECT_EQ(memcmp(in.raw, out.raw, 3), 0);
	EXPECT_STREQ(in.text, "abc");
	EXPECT_STREQ(in.owned, "xy");
}

TEST(MemoryRw, AnyNonzeroByteReadsAsTrue)
{
	uint8 buf[] = {0, 1, 7, 0xFF};
	memory_rw_t r(buf, sizeof(buf), false);
	// Each start value is the opposite of the expected one, so a read that leaves its target alone
	// is noticed.
	bool b[4] = {true, false, false, false};
	for(bool &x : b) {
		r.rdwr_bool(x);
	}
	EXPECT_FALSE(b[0]);
	EXPECT_TRUE(b[1]);
	EXPECT_TRUE(b[2]);
	EXPECT_TRUE(b[3]);
}

TEST(MemoryRw, EmptyAndNullTextsAreWrittenAlikeAndReadAsNull)
{
	uint8 buf[8];
	memory_rw_t w(buf, sizeof(buf), true);
	const char *null_text = nullptr;
	const char *empty = "";
	w.rdwr_str(null_text);
	w.rdwr_str(empty);
	ASSERT_EQ(w.get_current_index(), 4u);
	EXPECT_EQ(memcmp(buf, "\0\0\0\0", 4), 0);

	memory_rw_t r(buf, 4, false);
	const char *a = strdup("old");  // freed by the read
	plainstring b("old");
	r.rdwr_str(a);
	r.rdwr_str(b);
	EXPECT_EQ(a, nullptr);
	EXPECT_EQ((const char *)b, nullptr);
	EXPECT_FALSE(r.is_overflow());
}

TEST(MemoryRw, ShortReadFillsWhatRemainsAndFlagsOverflow)
{
	uint8 buf[] = {0x34, 0x12};
	memory_rw_t r(buf, sizeof(buf), false);
	uint32 v = 0xAABBCCDD;
	r.rdwr_long(v);
	EXPECT_TRUE(r.is_overflow());
	EXPECT_EQ(r.get_current_index(), 2u);
	// The two bytes that arrived replace the low half, CCDD becoming 1234, while the high half
	// AABB keeps its old value. A caller must look at the overflow flag before using such a
	// number.
	EXPECT_EQ(v, 0xAABB1234u);
	// At the end nothing is copied, and the flag stays set.
	uint8 c = 9;
	r.rdwr_byte(c);
	EXPECT_EQ(c, 9);
	EXPECT_EQ(r.get_current_index(), 2u);
	EXPECT_TRUE(r.is_overflow());
}

TEST(MemoryRw, WritingBeyondCapacityDropsTheExcess)
{
	uint8 buf[8];
	memset(buf, 0xEE, sizeof(buf));
	// The capacity is 6 although the array has 8 bytes; the last two keep 0xEE and show that
	// nothing is stored past the limit. Of the second number the bytes 8 and 7 still fit, 6 and 5
	// are dropped.
	memory_rw_t w(buf, 6, true);
	sint32 a = 0x01020304, b = 0x05060708;
	w.rdwr_long(a);
	EXPECT_FALSE(w.is_overflow());
	w.rdwr_long(b);
	EXPECT_TRUE(w.is_overflow());
	EXPECT_EQ(w.get_current_index(), 6u);
	const uint8 expected[] = {4, 3, 2, 1, 8, 7, 0xEE, 0xEE};
	EXPECT_EQ(memcmp(buf, expected, sizeof(buf)), 0);
}

TEST(MemoryRw, TextCutByTheMessageEndIsTerminatedAndZeroFilled)
{
	// Declared length 5, only 2 bytes arrived.
	uint8 buf[] = {5, 0, 'h', 'i'};
	memory_rw_t r(buf, sizeof(buf), false);
	const char *text = nullptr;
	r.rdwr_str(text);
	EXPECT_TRUE(r.is_overflow());
	ASSERT_NE(text, nullptr);
	EXPECT_STREQ(text, "hi");
	guarded_free(const_cast<char *>(text));

	// A length that itself is cut gives null.
	uint8 half[] = {5};
	memory_rw_t r2(half, sizeof(half), false);
	text = nullptr;
	r2.rdwr_str(text);
	EXPECT_TRUE(r2.is_overflow());
	EXPECT_EQ(text, nullptr);
}

TEST(MemoryRw, TextTooLongForItsLengthFieldIsRefused)
{
	// 70000 exceeds the 65535 that a 16-bit length can hold, while the 80000 bytes of storage
	// would have room. The overflow therefore comes from the length field, and index 0 shows that
	// not even the length was written.
	std::string big(70000, 'x');
	std::string storage(80000, '\0');
	memory_rw_t w(storage.data(), (uint32)storage.size(), true);
	const char *text = big.c_str();
	w.rdwr_str(text);
	EXPECT_TRUE(w.is_overflow());
	EXPECT_EQ(w.get_current_index(), 0u);
}

TEST(MemoryRw, AppendCopiesWrittenBytesAndAppendTailTheUnreadOnes)
{
	uint8 a[4] = {1, 2, 0, 0};
	memory_rw_t part(a, sizeof(a), true);
	uint16 v = 0x0403;
	part.rdwr_short(v);

	uint8 src[] = {9, 8, 7, 6};
	memory_rw_t in(src, sizeof(src), false);
	uint8 skip = 0;
	in.rdwr_byte(skip);

	uint8 out[6];
	memory_rw_t w(out, sizeof(out), true);
	// append takes what was written so far, 2 bytes, not the capacity of 4. append_tail starts at
	// the read position of its source, so the skipped 9 is missing from the result.
	w.append(part);
	w.append_tail(in);
	EXPECT_FALSE(w.is_overflow());
	EXPECT_EQ(w.get_current_index(), 5u);
	const uint8 expected[] = {3, 4, 8, 7, 6};
	EXPECT_EQ(memcmp(out, expected, 5), 0);

	// The same again does not fit: bounded copy and overflow.
	w.append(part);
	EXPECT_TRUE(w.is_overflow());
	EXPECT_EQ(w.get_current_index(), 6u);
}

TEST(MemoryRw, AppendInTheWrongDirectionIsFatal)
{
	uint8 a[4], b[4];
	memory_rw_t saving(a, sizeof(a), true);
	memory_rw_t reading(b, sizeof(b), false);
	// The hook is global to the process and must be cleared at the end, or a fatal error in a
	// later test would throw too.
	log_t::fatal_hook = throwing_hook;
	EXPECT_THROW({
		try { saving.append(reading); }
		catch(const fatal_error &e) { EXPECT_NE(strstr(e.what(), "saving && mem.saving"), nullptr); throw; }
	}, fatal_error);
	// The source is a proper reader this time and the destination is the wrong one. The inner
	// handler checks the message and rethrows, since EXPECT_THROW needs to see the exception
	// itself.
	EXPECT_THROW({
		try { reading.append_tail(reading); }
		catch(const fatal_error &e) { EXPECT_NE(strstr(e.what(), "saving && !mem.saving"), nullptr); throw; }
	}, fatal_error);
	log_t::fatal_hook = nullptr;
}

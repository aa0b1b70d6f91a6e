/*
 * Reads one small byte table through node_payload_t and checks both ways of access. Reads at an
 * offset leave the position alone, while sequential reads advance it. Either kind sets the overrun
 * mark when it asks for more than is there.
 */
#include "descriptor/reader/node_payload.h"

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// Up to 0x07 each value is its index plus one, so a wrong offset shows. The last byte has its top
// bit set, to tell signed from unsigned reads.
const uint8 BYTES[] = { 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88 };


TEST(NodePayload, ReadsLittleEndianInOrderAndAtOffsets)
{
	node_payload_t p(BYTES, sizeof(BYTES));
	EXPECT_EQ(p.get_uint8_at(7), 0x88u);
	EXPECT_EQ(p.get_uint16_at(6), 0x8807u);
	EXPECT_EQ(p.get_uint32_at(4), 0x88070605u);
	EXPECT_EQ(p.get_pos(), 0u);

	EXPECT_EQ(p.get_uint16(), 0x0201u);
	EXPECT_EQ(p.get_uint32(), 0x06050403u);
	EXPECT_EQ(p.get_sint8(), 7);
	EXPECT_EQ(p.get_sint8(), (sint8)0x88);
	EXPECT_FALSE(p.is_overrun());
	EXPECT_EQ(p.get_remaining(), 0u);
}


TEST(NodePayload, OffsetReadsBeyondTheEndAreRefused)
{
	// A refused read gives zero (null for bytes), marks the payload and
	// never touches a byte outside.
	struct case_t
	{
		const char *what;
		uint32 at;
		int width; // 1, 2, 4, or 0 for 3 bytes as a block
	};
	// The wrapping offsets pass a naive check: UINT32_MAX - 1 + 4 is 2 in 32 bits, well below the
	// size of 8.
	const case_t cases[] = {
		{ "byte at the end", 8, 1 },
		{ "word across the end", 7, 2 },
		{ "long across the end", 5, 4 },
		{ "long far beyond", 1000, 4 },
		{ "offset that wraps when the width is added", UINT32_MAX - 1, 4 },
		{ "block across the end", 6, 0 },
		{ "block at a wrapping offset", UINT32_MAX, 0 },
	};
	for(const case_t &c : cases) {
		SCOPED_TRACE(c.what);
		node_payload_t p(BYTES, sizeof(BYTES));
		switch(c.width) {
			case 1: EXPECT_EQ(p.get_uint8_at(c.at), 0u); break;
			case 2: EXPECT_EQ(p.get_uint16_at(c.at), 0u); break;
			case 4: EXPECT_EQ(p.get_uint32_at(c.at), 0u); break;
			default: EXPECT_EQ(p.get_bytes_at(c.at, 3), nullptr); break;
		}
		EXPECT_TRUE(p.is_overrun());
		EXPECT_EQ(p.get_pos(), 0u);
	}

	// The last bytes that are inside still read.
	node_payload_t p(BYTES, sizeof(BYTES));
	EXPECT_EQ(p.get_uint32_at(4), 0x88070605u);
	// A block of no bytes is valid even at the end offset and sets no mark.
	ASSERT_NE(p.get_bytes_at(8, 0), nullptr);
	EXPECT_EQ(memcmp(p.get_bytes_at(5, 3), BYTES + 5, 3), 0);
	EXPECT_FALSE(p.is_overrun());
}


TEST(NodePayload, SequentialReadsStopAtTheEnd)
{
	node_payload_t p(BYTES, 3);
	EXPECT_EQ(p.get_uint16(), 0x0201u);
	// One byte is left. The refused word uses it up, so the next get_uint8() gives 0 and not 3.
	EXPECT_EQ(p.get_uint16(), 0u);
	EXPECT_TRUE(p.is_overrun());
	EXPECT_EQ(p.get_remaining(), 0u);
	EXPECT_EQ(p.get_uint8(), 0u);

	uint16 words[4] = { 9, 9, 9, 9 };
	node_payload_t q(BYTES, sizeof(BYTES));
	EXPECT_EQ(q.get_uint8(), 1u);
	// Three and a half words are left: four are refused and nothing moves.
	EXPECT_FALSE(q.get_uint16_array(words, 4));
	EXPECT_EQ(words[0], 9u);
	EXPECT_EQ(q.get_pos(), 1u);
	EXPECT_TRUE(q.get_uint16_array(words, 3));
	EXPECT_EQ(words[0], 0x0302u);
	EXPECT_EQ(words[2], 0x0706u);
	EXPECT_EQ(q.get_bytes(2), nullptr);
	ASSERT_NE(q.get_bytes(0), nullptr);
}


TEST(NodePayload, AnEmptyPayloadReadsNothing)
{
	// Without data the size given does not count: 5 becomes 0.
	node_payload_t p(nullptr, 5);
	EXPECT_EQ(p.get_size(), 0u);
	EXPECT_EQ(p.read_version(), 0u);
	EXPECT_EQ(p.get_uint16_at(0), 0u);
	EXPECT_TRUE(p.is_overrun());
	EXPECT_NE(p.get_bytes_at(0, 0), nullptr);
}


} // namespace

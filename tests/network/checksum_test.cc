/*
 * Checks checksum_t, a SHA-1 over typed values, by comparing it with the SHA1 class fed the
 * expected bytes directly. A checksum takes input until it is finished, and then can be read,
 * copied or chained into another; reset opens it again. The last test covers calls made in the
 * wrong state, which end the program.
 */
#include "network/checksum.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/fatal_pattern.h"
#include "utils/sha1.h"

namespace {

// The digest of these bytes in the digest's own hex form.
std::string sha1_hex(const std::vector<uint8> &bytes)
{
	SHA1 sha;
	sha.Input(bytes.data(), bytes.size());
	uint8 digest[20];
	EXPECT_TRUE(sha.Result(digest));
	std::string hex;
	char buf[3];
	for(uint8 b : digest) {
		// Two digits with a leading zero, so 0x0A gives "0A" and the text is always 40 characters.
		snprintf(buf, sizeof(buf), "%2.2X", b);
		hex += buf;
	}
	return hex;
}

// Runs one checksum through its whole life: feed adds the input, and finish must come before the
// text is read.
std::string finished(const std::function<void(checksum_t &)> &feed)
{
	checksum_t chk;
	feed(chk);
	chk.finish();
	return chk.get_str();
}

} // namespace


TEST(Checksum, KnownDigestsOfNoBytesAndOfAText)
{
	// The hex form shows each 32-bit word with its bytes reversed: the usual SHA-1 of no bytes
	// begins DA39A3EE, here EEA339DA. Literals pin this down, as sha1_hex uses the same SHA1 class
	// and would change along with it.
	EXPECT_EQ(finished([](checksum_t &) {}), "EEA339DA0D4B6B5EEFBF5532901860950907D8AF");
	EXPECT_EQ(finished([](checksum_t &c) { c.input("abc"); }), "363E99A96A81064771253EBA6CC250789DD8D09C");
}

TEST(Checksum, ValuesAreFedAsLittleEndianBytesOfTheirWidth)
{
	// The casts choose the overload and thereby the number of bytes fed. Texts add neither length
	// nor terminator, so the sequence case is just 1, 0, 'x', 2, and a null pointer counts as the
	// text "null".
	struct { const char *what; std::function<void(checksum_t &)> feed; std::vector<uint8> bytes; } cases[] = {
		{ "bool", [](checksum_t &c) { c.input(true); c.input(false); }, { 1, 0 } },
		{ "uint8", [](checksum_t &c) { c.input((uint8)0xAB); }, { 0xAB } },
		{ "sint8", [](checksum_t &c) { c.input((sint8)-1); }, { 0xFF } },
		{ "uint16", [](checksum_t &c) { c.input((uint16)0x1234); }, { 0x34, 0x12 } },
		{ "sint16", [](checksum_t &c) { c.input((sint16)-2); }, { 0xFE, 0xFF } },
		{ "uint32", [](checksum_t &c) { c.input((uint32)0x12345678); }, { 0x78, 0x56, 0x34, 0x12 } },
		{ "sint32", [](checksum_t &c) { c.input((sint32)-3); }, { 0xFD, 0xFF, 0xFF, 0xFF } },
		{ "text without terminator", [](checksum_t &c) { c.input("ab"); c.input(""); }, { 'a', 'b' } },
		{ "null text", [](checksum_t &c) { c.input((const char *)nullptr); }, { 'n', 'u', 'l', 'l' } },
		{ "sequence", [](checksum_t &c) { c.input((uint16)1); c.input("x"); c.input((uint8)2); }, { 1, 0, 'x', 2 } },
	};
	for(const auto &c : cases) {
		SCOPED_TRACE(c.what);
		EXPECT_EQ(finished(c.feed), sha1_hex(c.bytes));
	}
}

TEST(Checksum, StringFormsAreUpperCaseHexOfTheFirstBytes)
{
	checksum_t chk;
	chk.input("abc");
	chk.finish();
	const std::string full = chk.get_str(20);
	EXPECT_EQ(full.size(), 40u);
	EXPECT_EQ(full.find_first_not_of("0123456789ABCDEF"), std::string::npos);
	// The argument counts digest bytes, not characters: 8 gives 16 digits, and 99 is cut to the 20
	// there are.
	EXPECT_EQ(std::string(chk.get_str(8)), full.substr(0, 16));
	EXPECT_EQ(std::string(chk.get_str(99)), full);
	EXPECT_EQ(std::string(chk.get_str(0)), "");
}

TEST(Checksum, FinishingCopyingComparingAndResetting)
{
	// Not const, so that the comparison below can finish them.
	checksum_t a, b;
	a.input((uint32)7);
	b.input((uint32)7);
	// Comparing unfinished checksums finishes them.
	EXPECT_TRUE(a == b);
	EXPECT_TRUE(a.is_valid() && b.is_valid());
	// A second finish changes nothing.
	const std::string before = a.get_str();
	a.finish();
	EXPECT_EQ(before, a.get_str());

	checksum_t copy(a);
	// The casts select the const comparison, which cannot finish anything and requires both sides
	// to be finished already.
	EXPECT_TRUE(static_cast<const checksum_t &>(copy) == static_cast<const checksum_t &>(a));
	checksum_t other;
	other.input((uint32)8);
	EXPECT_TRUE(other != a);
	other = a;
	EXPECT_EQ(std::string(other.get_str()), before);

	// Reset starts from no bytes again, also after a copy.
	other.reset();
	EXPECT_FALSE(other.is_valid());
	other.finish();
	EXPECT_EQ(std::string(other.get_str()), sha1_hex({}));
}

TEST(Checksum, ChainingFeedsTheTwentyDigestBytes)
{
	checksum_t part;
	part.input("part");
	part.finish();
	checksum_t whole;
	part.calc_checksum(&whole);
	whole.finish();
	// Chaining feeds the raw 20 bytes, not the 40 hex digits.
	EXPECT_EQ(std::string(whole.get_str()), sha1_hex(std::vector<uint8>(part.get_digest(), part.get_digest() + 20)));
}

TEST(Checksum, MisuseIsFatal)
{
	// Each death test runs its statement in a child process, so the failed assertion does not end
	// this one. Here the source of the copy was never finished.
	EXPECT_DEATH({
		checksum_t open;
		checksum_t copy(open);
	}, fatal_pattern("checksum_t::checksum_t()", "assertion \"other.valid\" failed"));
	EXPECT_DEATH({
		checksum_t done;
		done.finish();
		done.input((uint8)1);
	}, fatal_pattern("checksum_t::input()", "assertion \"sha\" failed"));
	EXPECT_DEATH({
		const checksum_t a;
		const checksum_t b;
		(void)(a == b);
	}, fatal_pattern("checksum_t::operator==()", "assertion \"valid && other.valid\" failed"));
}

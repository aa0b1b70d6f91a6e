#include "utils/sha1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The digest as this class writes it, from the usual big-endian hex form:
// every group of four bytes reversed.
std::string reversed_groups(const std::string &hex)
{
	std::string out;
	for(size_t word = 0; word < 40; word += 8) {
		for(int byte = 3; byte >= 0; byte--) {
			out += hex.substr(word + 2 * byte, 2);
		}
	}
	return out;
}


std::string hex_of(const uint8 *digest)
{
	static const char digits[] = "0123456789abcdef";
	std::string out;
	for(int i = 0; i < SHA1::DIGEST_SIZE; i++) {
		out += digits[digest[i] >> 4];
		out += digits[digest[i] & 15];
	}
	return out;
}


TEST(Sha1, KnownAnswers)
{
	struct {
		std::string message;
		size_t repeat;
		const char *digest;   // the usual form
	} cases[] = {
		{ "", 1, "da39a3ee5e6b4b0d3255bfef95601890afd80709" },
		{ "abc", 1, "a9993e364706816aba3e25717850c26c9cd0d89d" },
		{ "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", 1, "84983e441c3bd26ebaae4aa1f95129e5e54670f1" },
		{ "a", 1000000, "34aa973cd4c4daa4f61eeb2bdbad27316534016f" },
		// 55, 56 and 64 bytes: the length fits behind the padding or not
		{ std::string(55, 'x'), 1, "cef734ba81a024479e09eb5a75b6ddae62e6abf1" },
		{ std::string(56, 'x'), 1, "901305367c259952f4e7af8323f480d59f81335b" },
		{ std::string(64, 'x'), 1, "bb2fa3ee7afb9f54c6dfb5d021f14b1ffe40c163" },
	};
	for(const auto &c : cases) {
		SHA1 sha;
		for(size_t i = 0; i < c.repeat; i++) {
			sha.Input(c.message.data(), c.message.size());
		}
		uint8 digest[SHA1::DIGEST_SIZE];
		ASSERT_TRUE(sha.Result(digest));
		EXPECT_EQ(hex_of(digest), reversed_groups(c.digest)) << c.message.substr(0, 10) << " x" << c.repeat;
	}
}


// The byte order spelled out, independent of the helper above.
TEST(Sha1, EmptyMessageBytes)
{
	SHA1 sha;
	uint8 digest[SHA1::DIGEST_SIZE];
	ASSERT_TRUE(sha.Result(digest));
	const uint8 expected[SHA1::DIGEST_SIZE] = { 0xee, 0xa3, 0x39, 0xda, 0x0d, 0x4b, 0x6b, 0x5e, 0xef, 0xbf,
	                                            0x55, 0x32, 0x90, 0x18, 0x60, 0x95, 0x09, 0x07, 0xd8, 0xaf };
	EXPECT_EQ(std::string(digest, digest + 20), std::string(expected, expected + 20));
}


TEST(Sha1, PiecesAndLifecycle)
{
	// input in pieces of every size, and byte by byte, gives one digest
	const std::string text = "The quick brown fox jumps over the lazy dog";
	uint8 whole[SHA1::DIGEST_SIZE], pieces[SHA1::DIGEST_SIZE], bytes[SHA1::DIGEST_SIZE];
	SHA1 a, b, c;
	a.Input(text.data(), text.size());
	ASSERT_TRUE(a.Result(whole));
	EXPECT_EQ(hex_of(whole), reversed_groups("2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"));
	for(size_t pos = 0, n = 1; pos < text.size(); pos += n, n++) {
		b.Input(text.data() + pos, std::min(n, text.size() - pos));
	}
	for(char ch : text) {
		c.Input(ch);
	}
	ASSERT_TRUE(b.Result(pieces));
	ASSERT_TRUE(c.Result(bytes));
	EXPECT_EQ(hex_of(pieces), hex_of(whole));
	EXPECT_EQ(hex_of(bytes), hex_of(whole));

	// a second Result gives the same digest; input after it corrupts
	uint8 again[SHA1::DIGEST_SIZE];
	ASSERT_TRUE(a.Result(again));
	EXPECT_EQ(hex_of(again), hex_of(whole));
	a.Input('x');
	EXPECT_FALSE(a.Result(again));

	// Reset starts over
	a.Reset();
	a.Input(text.data(), text.size());
	ASSERT_TRUE(a.Result(again));
	EXPECT_EQ(hex_of(again), hex_of(whole));
}

}

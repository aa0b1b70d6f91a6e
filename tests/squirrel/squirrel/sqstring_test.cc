/*
 * Checks the string hash, the interning table and iteration over bytes. The hash reads only part
 * of a long string, so the table has to compare whole contents to tell strings of equal hash
 * apart, and several tests are built to force such collisions. Tests on a local SQStringTable
 * handle raw SQString pointers and pair additions with Remove by hand, while the others let
 * SQObjectPtr counts do it.
 */
#include "squirrel/sqtest_env.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

TEST(SqStringHash, KnownValues)
{
	// The byte 0xE4 enters the hash sign-extended to 16 bits and not as 228, which is why its
	// value exceeds 65535. Changing the signedness of char would change it.
	struct { std::string bytes; SQHash hash; } cases[] = {
		{ "", 0 },
		{ "a", 128 },
		{ "abc", 200823 },
		{ "\xE4", 65541 },
	};
	for(auto &c : cases) {
		EXPECT_EQ(_hashstr(c.bytes.data(), c.bytes.size()), c.hash) << "bytes \"" << c.bytes << "\"";
	}
}

TEST(SqStringHash, LongStringsHashOnlyAPrefix)
{
	// 64 bytes: step 3, so 21 bytes are read.
	std::string a(64, 'x'), b(64, 'x');
	// The 21 bytes read are 0 to 20, so index 21 is the first one ignored and index 20, changed
	// below, the last that counts.
	b[21] = 'y';
	EXPECT_EQ(_hashstr(a.data(), a.size()), _hashstr(b.data(), b.size()));
	b = a;
	b[20] = 'y';
	EXPECT_NE(_hashstr(a.data(), a.size()), _hashstr(b.data(), b.size()));
}

using SqStringTest = SqStateTest;

TEST_F(SqStringTest, EqualBytesGiveTheSameObjectWhileItLives)
{
	SQInteger before = ss->_stringtable->NumStrings();
	SQObjectPtr a = str("abc");
	SQObjectPtr b = str("abc");
	EXPECT_EQ(_string(a), _string(b));
	// The two references are a and b: the string table adds none of its own, so the string leaves
	// it when both are dropped.
	EXPECT_EQ(_string(a)->_uiRef, 2u);
	EXPECT_EQ(ss->_stringtable->NumStrings(), SQUnsignedInteger(before + 1));
	a.Null();
	b.Null();
	EXPECT_EQ(ss->_stringtable->NumStrings(), SQUnsignedInteger(before));
	SQObjectPtr c = str("abc");
	EXPECT_EQ(_string(c)->Hash(), 200823u);
	EXPECT_EQ(ss->_stringtable->NumStrings(), SQUnsignedInteger(before + 1));
}

TEST_F(SqStringTest, StringsDifferingBeyondTheHashedPrefixStayDistinct)
{
	std::string a(200, 'q'), b(200, 'q');
	b[199] = 'r';
	SQObjectPtr sa = str(a), sb = str(b);
	EXPECT_EQ(_string(sa)->Hash(), _string(sb)->Hash());
	EXPECT_NE(_string(sa), _string(sb));
	EXPECT_EQ(memcmp(_stringval(sb), b.data(), 200), 0);
	EXPECT_EQ(_string(str(a)), _string(sa));
}

TEST_F(SqStringTest, ZeroBytesInsideKeepTheirLength)
{
	const char bytes[] = { 'a', 'b', '\0', 'c', 'd' };
	SQObjectPtr full(SQString::Create(ss, bytes, 5));
	// Length -1 means up to the first zero byte, here 2. With an explicit 5 the zero is content,
	// and a terminator is still added after the last byte.
	SQObjectPtr cut(SQString::Create(ss, bytes, -1));
	EXPECT_EQ(_string(full)->_len, 5);
	EXPECT_EQ(_string(cut)->_len, 2);
	EXPECT_NE(_string(full), _string(cut));
	EXPECT_EQ(_stringval(full)[5], '\0');
	EXPECT_EQ(_string(cut), _string(str("ab")));
}

TEST_F(SqStringTest, TableDoublesAtTheFifthStringAndNeverShrinks)
{
	// Separate from the state's own table. No SQObjectPtr holds these strings, so they stay until
	// Remove is called.
	SQStringTable t(ss);
	EXPECT_EQ(t.NumBuckets(), 4u);
	SQString *s[5];
	const char *names[5] = { "one", "two", "three", "four", "five" };
	for(int i = 0; i < 4; i++) {
		s[i] = t.Add(names[i], -1);
	}
	EXPECT_EQ(t.NumBuckets(), 4u);
	s[4] = t.Add(names[4], -1);
	EXPECT_EQ(t.NumBuckets(), 8u);
	EXPECT_EQ(t.NumStrings(), 5u);
	for(int i = 0; i < 5; i++) {
		EXPECT_EQ(t.Add(names[i], -1), s[i]) << names[i];
	}
	for(int i = 0; i < 5; i++) {
		t.Remove(s[i]);
	}
	EXPECT_EQ(t.NumStrings(), 0u);
	EXPECT_EQ(t.NumBuckets(), 8u);
}

// Strings come and go in any order from chains of any length, through the
// table's doublings: every string alive is found as itself, and a string
// that went is made anew.
TEST_F(SqStringTest, ChainsKeepEveryLiveStringThroughAddsAndRemoves)
{
	SQStringTable t(ss);
	std::vector<std::string> names;
	for(int i = 0; i < 400; i++) {
		const std::string n = std::to_string(i * 7919);
		// In the two longer forms the digits lie beyond the hashed prefix, so strings of equal
		// length share a hash and pile up in one chain.
		names.push_back(i % 3 == 0 ? n : i % 3 == 1 ? "a text of some forty or fifty bytes, number " + n
		                                            : std::string(80, 'z') + n + std::string(40, 'y'));
	}
	std::map<std::string, SQString *> alive;
	// A fixed seed makes each run take the same steps, so a failure can be repeated.
	uint64 seed = 12345;
	for(int step = 0; step < 30000; step++) {
		seed = seed * 6364136223846793005ull + 1442695040888963407ull;
		const std::string &name = names[(seed >> 33) % names.size()];
		auto it = alive.find(name);
		if(it == alive.end()) {
			SQString *s = t.Add(name.data(), SQInteger(name.size()));
			ASSERT_EQ(std::string(s->_val, size_t(s->_len)), name);
			alive[name] = s;
		}
		else if((seed >> 20) & 1) {
			t.Remove(it->second);
			alive.erase(it);
		}
		else {
			ASSERT_EQ(t.Add(name.data(), SQInteger(name.size())), it->second) << name;
		}
		ASSERT_EQ(t.NumStrings(), alive.size());
		if(step % 1000 == 0) {
			for(const auto &[n, s] : alive) {
				ASSERT_EQ(t.Add(n.data(), SQInteger(n.size())), s) << n;
			}
		}
	}
	for(const auto &[n, s] : alive) {
		ASSERT_EQ(t.Add(n.data(), SQInteger(n.size())), s) << n;
		t.Remove(s);
	}
	EXPECT_EQ(t.NumStrings(), 0u);
}

TEST_F(SqStringTest, IterationYieldsSignedBytes)
{
	SQObjectPtr s = str("\x41\xE4");
	SQObjectPtr pos, key, val;
	// A null position starts at byte 0. Next returns the position to pass in next, here 1, while
	// key receives the index just read.
	SQInteger next = _string(s)->Next(pos, key, val);
	EXPECT_EQ(next, 1);
	EXPECT_EQ(_integer(key), 0);
	EXPECT_EQ(_integer(val), 65);
	next = _string(s)->Next(SQObjectPtr(next), key, val);
	EXPECT_EQ(next, 2);
	EXPECT_EQ(_integer(key), 1);
	// 0xE4 is 228, which as a signed byte is 228 - 256 = -28.
	EXPECT_EQ(_integer(val), -28);
	// Position 2 equals the length, and -1 marks the end.
	EXPECT_EQ(_string(s)->Next(SQObjectPtr(next), key, val), -1);
}

} // namespace

#ifndef NETWORK_CHECKSUM_H
#define NETWORK_CHECKSUM_H

// The typed SHA-1 fingerprint of descriptors and of the pakset. Nothing
// marks a value's type, so the order and width of what is fed is the rule.

#include "../keltypes.h"

class SHA1;

// The SHA-1 digest of a stream of typed values, with which descriptors and
// the whole pakset are fingerprinted so that two instances can tell whether
// they run the same pakset. Multi-byte values are fed as their little-endian
// bytes on every platform; nothing marks the type of a value or the end of a
// text, so the exact order and width of what is fed is the rule.
//
// Fed values until finish(); afterwards only the 20 digest bytes remain.
class checksum_t
{
public:
	static const int DIGEST_SIZE = 20;

	checksum_t();
	~checksum_t();
	// Copies require a finished source.
	checksum_t(const checksum_t &other);
	checksum_t &operator=(const checksum_t &other);

	// Starts again with no values fed.
	void reset();

	void input(bool value);
	void input(uint8 value);
	void input(sint8 value);
	void input(uint16 value);
	void input(sint16 value);
	void input(uint32 value);
	void input(sint32 value);
	// The text's bytes without its terminator; a null text as "null".
	void input(const char *text);

	// Takes the digest; a second call does nothing.
	void finish();
	// Becomes finished with a digest read from elsewhere.
	void set_digest(const uint8 *digest);
	bool is_valid() const { return valid; }

	// Both must be finished.
	bool operator==(const checksum_t &other) const;
	bool operator!=(const checksum_t &other) const { return !(*this == other); }
	// Finishes both first.
	bool operator==(checksum_t &other);
	bool operator!=(checksum_t &other) { return !(*this == other); }

	// The first min(len, 20) digest bytes as two upper-case hex digits each,
	// in a static buffer that the next call overwrites.
	const char *get_str(int len = DIGEST_SIZE) const;

	// Feeds this checksum's digest bytes into `other`.
	void calc_checksum(checksum_t *other) const;

	const uint8 *get_digest() const { return message_digest; }

private:
	uint8 message_digest[DIGEST_SIZE];
	bool valid;
	SHA1 *sha;

	void feed(const uint8 *bytes, size_t length);
};

#endif

#ifndef UTILS_SHA1_H
#define UTILS_SHA1_H

// SHA-1 digests of pakset checksums and password hashes. The digest's
// byte order differs from the usual one, and peers compare it in this form.

#include <cstddef>

#include "../keltypes.h"

// SHA-1 message digests (FIPS 180-1) of pakset checksums and company
// password hashes.
//
// The digest is written as the five chaining words H0..H4, each as four bytes
// in little-endian order: every group of four bytes is the byte-reversed group
// of the usual SHA-1 digest. Checksums and password hashes exchanged with
// other instances are compared in this form.
class SHA1
{
public:
	static const int DIGEST_SIZE = 20;

	SHA1() { Reset(); }

	// Starts a new message.
	void Reset();

	// Adds message bytes. After the digest was computed, or when the message
	// would exceed 2^64 - 1 bits, the computation is marked corrupted and the
	// bytes are ignored.
	void Input(const uint8 *bytes, size_t length);
	void Input(const char *bytes, size_t length) { Input(reinterpret_cast<const uint8 *>(bytes), length); }
	void Input(char c);

	// Writes the 20-byte digest. The message is finished on the first call;
	// later calls give the same digest. False for a corrupted computation,
	// and `digest` is then left alone.
	bool Result(uint8 *digest);

private:
	uint32 H[5];
	uint32 length_low;   // message length in bits, low half
	uint32 length_high;  // and high half
	uint8 message_block[64];
	int message_block_index;
	bool computed;
	bool corrupted;

	void process_message_block();
	void pad_message();
};

#endif

/*
 * Writes each digest byte high nibble first, so 0x0a becomes 0a.
 */
#include "support/sha1_hex.h"

std::string sha1_hex(SHA1 &sha)
{
	uint8 d[SHA1::DIGEST_SIZE];
	sha.Result(d);
	static const char digits[] = "0123456789abcdef";
	std::string hex;
	for(uint8 b : d) {
		hex += digits[b >> 4];
		hex += digits[b & 15];
	}
	return hex;
}

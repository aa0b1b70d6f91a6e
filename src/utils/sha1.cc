// The SHA-1 digest: message blocks, padding and the result.

#include "sha1.h"

namespace {

// Computes a SHA-1 digest piece by piece. Input collects bytes in a 64-byte block and mixes each
// full block into the five chaining words; Result pads the rest, mixes it in and writes the words
// out. A misuse sets the corrupted flag, which lasts until Reset.
inline uint32 rotate_left(uint32 word, int bits)
{
	return (word << bits) | (word >> (32 - bits));
}

}


void SHA1::Reset()
{
	H[0] = 0x67452301;
	H[1] = 0xEFCDAB89;
	H[2] = 0x98BADCFE;
	H[3] = 0x10325476;
	H[4] = 0xC3D2E1F0;
	length_low = 0;
	length_high = 0;
	message_block_index = 0;
	computed = false;
	corrupted = false;
}


void SHA1::Input(const uint8 *bytes, size_t length)
{
	// An empty piece is accepted even after the digest was computed, and with a null pointer.
	if(length == 0) {
		return;
	}
	if(computed || corrupted || bytes == nullptr) {
		corrupted = true;
		return;
	}
	while(length-- > 0) {
		message_block[message_block_index++] = *bytes++;
		// The length counts bits, so the low half wraps after 2^29 bytes and carries into the high
		// half.
		length_low += 8;
		if(length_low == 0) {
			length_high++;
			if(length_high == 0) {
				// the message is longer than 2^64 - 1 bits
				corrupted = true;
				return;
			}
		}
		// Emptying a full block at once keeps the index below 64 between calls, which leaves
		// pad_message room for its first byte.
		if(message_block_index == 64) {
			process_message_block();
		}
	}
}


void SHA1::Input(char c)
{
	const uint8 byte = (uint8)c;
	Input(&byte, 1);
}


bool SHA1::Result(uint8 *digest)
{
	if(corrupted) {
		return false;
	}
	if(!computed) {
		pad_message();
		// the message may hold secrets: do not keep it around
		for(int i = 0; i < 64; i++) {
			message_block[i] = 0;
		}
		length_low = 0;
		length_high = 0;
		computed = true;
	}
	for(int i = 0; i < 5; i++) {
		// Low byte first: a word 0x67452301 is written as 01 23 45 67.
		digest[4 * i + 0] = (uint8)(H[i]);
		digest[4 * i + 1] = (uint8)(H[i] >> 8);
		digest[4 * i + 2] = (uint8)(H[i] >> 16);
		digest[4 * i + 3] = (uint8)(H[i] >> 24);
	}
	return true;
}


void SHA1::process_message_block()
{
	static const uint32 K[4] = { 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6 };

	uint32 W[80];
	for(int t = 0; t < 16; t++) {
		W[t] = (uint32)message_block[t * 4] << 24;
		W[t] |= (uint32)message_block[t * 4 + 1] << 16;
		W[t] |= (uint32)message_block[t * 4 + 2] << 8;
		W[t] |= (uint32)message_block[t * 4 + 3];
	}
	for(int t = 16; t < 80; t++) {
		W[t] = rotate_left(W[t - 3] ^ W[t - 8] ^ W[t - 14] ^ W[t - 16], 1);
	}

	uint32 A = H[0], B = H[1], C = H[2], D = H[3], E = H[4];
	for(int t = 0; t < 80; t++) {
		uint32 f, k;
		if(t < 20) {
			f = (B & C) | (~B & D);
			k = K[0];
		}
		else if(t < 40) {
			f = B ^ C ^ D;
			k = K[1];
		}
		else if(t < 60) {
			f = (B & C) | (B & D) | (C & D);
			k = K[2];
		}
		else {
			f = B ^ C ^ D;
			k = K[3];
		}
		// Needs the old A to E, so it is computed before they move on.
		const uint32 temp = rotate_left(A, 5) + f + E + W[t] + k;
		E = D;
		D = C;
		C = rotate_left(B, 30);
		B = A;
		A = temp;
	}
	H[0] += A;
	H[1] += B;
	H[2] += C;
	H[3] += D;
	H[4] += E;
	message_block_index = 0;
}


void SHA1::pad_message()
{
	// a 1 bit, zeros, and the 64-bit length at the end of a block; when the
	// length does not fit behind the 1 bit, a further block is needed
	message_block[message_block_index++] = 0x80;
	// With 55 bytes in the block the index is now 56 and the length still fits; with 56 bytes it
	// is 57 and a second block follows.
	if(message_block_index > 56) {
		while(message_block_index < 64) {
			message_block[message_block_index++] = 0;
		}
		process_message_block();
	}
	while(message_block_index < 56) {
		message_block[message_block_index++] = 0;
	}
	// The length goes in high byte first, unlike the words of the digest.
	message_block[56] = (uint8)(length_high >> 24);
	message_block[57] = (uint8)(length_high >> 16);
	message_block[58] = (uint8)(length_high >> 8);
	message_block[59] = (uint8)(length_high);
	message_block[60] = (uint8)(length_low >> 24);
	message_block[61] = (uint8)(length_low >> 16);
	message_block[62] = (uint8)(length_low >> 8);
	message_block[63] = (uint8)(length_low);
	process_message_block();
}

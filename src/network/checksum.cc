// The SHA-1 checksum of a stream of typed values.

#include "checksum.h"

#include <cstdio>
#include <cstring>

#include "../utils/log.h"
#include "../utils/sha1.h"


// Typed values are reduced to bytes, which all pass through feed() into a SHA-1 state on the heap.
// An object is either open, with `sha` set and `valid` false, or finished, with `sha` null and
// only the digest kept. finish() and set_digest() close it, and reset() opens it again. Copying
// and the const comparison call fatal() on an open source or operand.
checksum_t::checksum_t() : valid(false), sha(new SHA1())
{
	memset(message_digest, 0, sizeof(message_digest));
}


checksum_t::~checksum_t()
{
	delete sha;
}


checksum_t::checksum_t(const checksum_t &other) : valid(true), sha(nullptr)
{
	if(!other.valid) {
		dbg->fatal("checksum_t::checksum_t()", "assertion \"other.valid\" failed");
	}
	memcpy(message_digest, other.message_digest, sizeof(message_digest));
}


checksum_t &checksum_t::operator=(const checksum_t &other)
{
	if(!other.valid) {
		dbg->fatal("checksum_t::operator=()", "assertion \"other.valid\" failed");
	}
	// Copying an object onto itself would give memcpy overlapping ranges.
	if(this != &other) {
		memcpy(message_digest, other.message_digest, sizeof(message_digest));
		delete sha;
		sha = nullptr;
		valid = true;
	}
	return *this;
}


void checksum_t::reset()
{
	if(sha) {
		sha->Reset();
	}
	else {
		// Finishing deleted the hash state, so a finished object needs a new one before it can be
		// fed again.
		sha = new SHA1();
	}
	valid = false;
}


// Feeding a finished object is fatal, as its hash state is gone; reset() must come first.
void checksum_t::feed(const uint8 *bytes, size_t length)
{
	if(sha == nullptr) {
		dbg->fatal("checksum_t::input()", "assertion \"sha\" failed");
	}
	sha->Input(bytes, length);
}


void checksum_t::input(bool value)
{
	const uint8 b = value ? 1 : 0;
	feed(&b, 1);
}


void checksum_t::input(uint8 value)
{
	feed(&value, 1);
}


void checksum_t::input(sint8 value)
{
	input((uint8)value);
}


void checksum_t::input(uint16 value)
{
	// Low byte first through shifts, whatever the host's byte order: 0x1234 is fed as 34 12.
	const uint8 b[2] = { (uint8)value, (uint8)(value >> 8) };
	feed(b, 2);
}


void checksum_t::input(sint16 value)
{
	input((uint16)value);
}


void checksum_t::input(uint32 value)
{
	const uint8 b[4] = { (uint8)value, (uint8)(value >> 8), (uint8)(value >> 16), (uint8)(value >> 24) };
	feed(b, 4);
}


void checksum_t::input(sint32 value)
{
	input((uint32)value);
}


void checksum_t::input(const char *text)
{
	if(text == nullptr) {
		text = "null";
	}
	feed(reinterpret_cast<const uint8 *>(text), strlen(text));
}


void checksum_t::set_digest(const uint8 *digest)
{
	memcpy(message_digest, digest, DIGEST_SIZE);
	delete sha;
	sha = nullptr;
	valid = true;
}


void checksum_t::finish()
{
	if(valid) {
		return;
	}
	if(sha) {
		sha->Result(message_digest);
		delete sha;
		sha = nullptr;
	}
	valid = true;
}


bool checksum_t::operator==(const checksum_t &other) const
{
	if(!valid || !other.valid) {
		dbg->fatal("checksum_t::operator==()", "assertion \"valid && other.valid\" failed");
	}
	return memcmp(message_digest, other.message_digest, sizeof(message_digest)) == 0;
}


// Chosen when both operands are non-const. It closes both, so neither takes further input until
// reset().
bool checksum_t::operator==(checksum_t &other)
{
	finish();
	other.finish();
	return memcmp(message_digest, other.message_digest, sizeof(message_digest)) == 0;
}


const char *checksum_t::get_str(int len) const
{
	static char buf[2 * DIGEST_SIZE + 1];
	if(len > DIGEST_SIZE) {
		len = DIGEST_SIZE;
	}
	int n = 0;
	for(int i = 0; i < len; i++) {
		// Two digits per byte keep leading zeros: 0x0A, 0xFF gives "0AFF". A `len` of 0 or less
		// gives an empty text.
		snprintf(buf + n, sizeof(buf) - n, "%2.2X", message_digest[i]);
		n += 2;
	}
	buf[n] = 0;
	return buf;
}


// `other` must still be open, since each byte goes through its feed().
void checksum_t::calc_checksum(checksum_t *other) const
{
	for(int i = 0; i < DIGEST_SIZE; i++) {
		other->input(message_digest[i]);
	}
}

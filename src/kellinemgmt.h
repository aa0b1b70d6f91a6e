#ifndef KELLINEMGMT_H
#define KELLINEMGMT_H

#include "keltypes.h"

class loadsave_t;
class player_t;

// The list of a company's lines. Lines themselves come later; so far the
// list is always empty, and its record holds the count.
class kellinemgmt_t
{
public:
	kellinemgmt_t() {}

	kellinemgmt_t(const kellinemgmt_t &) = delete;
	kellinemgmt_t &operator=(const kellinemgmt_t &) = delete;

	void new_month() {}
	void finish_rd() {}
	void rotate90(sint16 /*y_size*/) {}

	uint32 get_count() const { return 0; }

	// The record "kellinemgmt_t". A file that holds lines cannot be read
	// yet: a fatal error, never a misread stream.
	void rdwr(loadsave_t *file, player_t *owner);
};

#endif

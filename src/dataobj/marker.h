#ifndef DATAOBJ_MARKER_H
#define DATAOBJ_MARKER_H

// The visited marks of searches over grounds. There are two shared
// instances so that one search may run inside another; main thread only.

#include "../keltypes.h"
#include "koord.h"
#include "../boden/grund.h"
#include "../tpl/hashtable_tpl.h"

// The visited set of searches over grounds (route search, way building, ...):
// one bit per map square for surface grounds, and a table for every other
// ground (bridges, tunnels, elevated ways). Two shared instances, so that one
// search may run inside another. Main thread only.
class marker_t
{
public:
	marker_t() : bits(nullptr), bits_count(0), bits_length(0), cached_size_x(0) {}
	~marker_t();

	marker_t(const marker_t &) = delete;
	marker_t &operator=(const marker_t &) = delete;

	// The first or second shared marker, cleared and set up for a map of
	// width x height squares.
	static marker_t &instance(int width, int height);
	static marker_t &instance_second(int width, int height);

	// Sets up for a map of width x height squares; everything is unmarked.
	// An empty (or negative) size gives no bits at all.
	void init(int width, int height);
	void unmark_all();

	// Null grounds are ignored by all of these. A surface ground uses the bit
	// of its square; a surface ground outside the map the marker was set up
	// for is kept in the table like the other grounds.
	void mark(const grund_t *gr);
	void unmark(const grund_t *gr);
	bool is_marked(const grund_t *gr) const;
	// Whether the surface ground of square k is marked (false off the
	// bits); answers without touching the ground, for searches that skip a
	// marked square before they look at its grounds.
	bool is_surface_marked(koord k) const
	{
		uint64 n;
		return bit_of_square(k.x, k.y, n) && bit_set(n);
	}
	// Whether the ground was marked; marks it.
	bool test_and_mark(const grund_t *gr);

private:
	uint8 *bits;
	uint64 bits_count;  // bits_length * 8
	int bits_length;
	int cached_size_x;
	ptrhashtable_tpl<const grund_t *, bool> more;

	static marker_t the_instance;
	static marker_t second_instance;

	// The bit number n of the ground's square; false when the ground is
	// kept in `more`.
	bool bit_of(const grund_t *gr, uint64 &n) const
	{
		if(!gr->ist_karten_boden()) {
			return false;
		}
		const koord3d &pos = gr->get_pos();
		return bit_of_square(pos.x, pos.y, n);
	}
	// The bit number n of square (x, y); false off the bits. Two unsigned
	// compares instead of four signed ones (a route search asks for every
	// node and neighbour): a negative x wraps above the width, and with x
	// inside it a negative y gives a negative number, which wraps above the
	// count.
	bool bit_of_square(sint16 x, sint16 y, uint64 &n) const
	{
		if((uint32)(sint32)x >= (uint32)cached_size_x) {
			return false;
		}
		n = (uint64)((sint64)y * cached_size_x + x);
		return n < bits_count;
	}
	// The grounds in `more` (and null, which is never marked), out of line
	// so that the bit path of the search's calls stays small enough to be
	// inlined.
	void mark_more(const grund_t *gr);
	bool is_marked_more(const grund_t *gr) const;
	bool test_and_mark_more(const grund_t *gr);

	// Unsigned shifts and masks spare the sign fix-ups of a signed
	// division, on every look-up of the route search.
	static uint64 byte_of(uint64 n) { return n >> 3; }
	static uint8 mask_of(uint64 n) { return (uint8)(1u << (n & 7)); }
	bool bit_set(uint64 n) const { return (bits[byte_of(n)] & mask_of(n)) != 0; }
};

// Inline: a route search asks these for every node and neighbour.

inline void marker_t::mark(const grund_t *gr)
{
	uint64 n;
	if(gr && bit_of(gr, n)) {
		bits[byte_of(n)] |= mask_of(n);
	}
	else {
		mark_more(gr);
	}
}


inline bool marker_t::is_marked(const grund_t *gr) const
{
	uint64 n;
	if(gr && bit_of(gr, n)) {
		return bit_set(n);
	}
	return is_marked_more(gr);
}


inline bool marker_t::test_and_mark(const grund_t *gr)
{
	uint64 n;
	if(gr && bit_of(gr, n)) {
		uint8 &byte = bits[byte_of(n)];
		const uint8 bit = mask_of(n);
		const bool was_marked = (byte & bit) != 0;
		byte |= bit;
		return was_marked;
	}
	return test_and_mark_more(gr);
}

#endif

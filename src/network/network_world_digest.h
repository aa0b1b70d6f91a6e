#ifndef NETWORK_NETWORK_WORLD_DIGEST_H
#define NETWORK_NETWORK_WORLD_DIGEST_H

// The optional world digest that finds where two machines' worlds part.
// Off by default; either side may use it alone.

#include <vector>

#include "../keltypes.h"
#include "../dataobj/koord.h"

class karte_t;
class memory_rw_t;

// A debugging aid for network games: a digest of the whole world (heights,
// the grounds and objects of every tile, the goods waiting at stops and
// carried by vehicles, factory stocks, convoys, company balances), taken
// at every sync step. The checklist only holds the random seed and three
// counters, so two worlds can part while their checklists stay equal; with
// the switch on, the server sends its digest with each check and a client
// logs the first sync step and tile where its own world differs.
//
// The switch is off by default. The server appends its digest to a check
// only when its own switch is on; a client without the switch reads past
// it, so either side may use it alone.
class network_world_digest_t
{
public:
	// At most this many block digests go with a check: one byte per block
	// of tiles, the blocks as small as that allows (single tiles on maps up
	// to 64 x 64).
	enum { MAX_BLOCKS = 4096 };

	struct summary_t
	{
		uint32 sync_step = 0;
		uint64 whole = 0;
		uint16 block_side = 0;  // 0: no summary
		uint16 blocks_x = 0, blocks_y = 0;
		std::vector<uint8> blocks;

		bool is_valid() const { return block_side != 0; }
		// Writes the summary, or reads it from the rest of a packet (an
		// absent or inconsistent one reads as invalid).
		void rdwr(memory_rw_t *rw, uint32 bytes_left);
	};

	static bool is_enabled() { return enabled; }
	static void set_enabled(bool on);

	// Everything on one tile that every instance must agree on: grounds,
	// objects, the cargo of the vehicles there and the goods waiting at a
	// stop whose base tile it is. (A factory's stocks count on its origin
	// tile in compute(), not here.)
	static uint64 tile_digest(const karte_t *world, koord k);
	static summary_t compute(const karte_t *world, uint32 sync_step);
	// The first tile of the first block (row by row) whose digests differ;
	// koord::invalid when the blocks agree or do not fit each other.
	static koord first_difference(const summary_t &a, const summary_t &b);

	// The digests of the last 64 sync steps of this instance.
	static void record(const karte_t *world, uint32 sync_step);
	// The recorded digest of the step, or nullptr when it was not recorded.
	static const summary_t *recorded(uint32 sync_step);
	// Forgets the records and whether a difference was reported (a new or
	// reloaded world).
	static void clear();

	// Compares the server's digest with this instance's of the same step
	// and logs the first difference of this world (once, until clear()).
	// True when they differ.
	static bool compare_with_server(const summary_t &server);

private:
	static bool enabled;
};

#endif

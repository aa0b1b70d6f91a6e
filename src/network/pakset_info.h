#ifndef NETWORK_PAKSET_INFO_H
#define NETWORK_PAKSET_INFO_H

// The checksums of the pakset's descriptors and of the whole pakset. Keys
// are summed in byte order, so the file reading order does not matter.

#include "../descriptor/obj_node_info.h"
#include "../tpl/hashtable_tpl.h"
#include "checksum.h"

// The checksums of the pakset: one per game-relevant descriptor, and one of
// the whole pakset made from them. Two instances play together only when
// they agree; a client compares its table with a server's entry by entry.
class pakset_info_t
{
public:
	pakset_info_t() = delete;

	// Longest part of a name that enters a key.
	static const int MAX_KEY_NAME = 251;

	// Key -> finished checksum, both owned. The key is the first three bytes
	// of the reader's tag followed by the name cut to 251 characters.
	static plainstringhashtable_tpl<checksum_t *> info;
	// The checksum of the whole pakset.
	static checksum_t general;

	// Finishes the checksum and keeps it for this descriptor, replacing (and
	// deleting) the one of an earlier descriptor of the same key.
	static void append(const char *name, obj_type type, checksum_t *chk);

	// The pakset checksum from all entries in ascending byte order of their
	// keys, so that the order in which files were read does not matter.
	static void calculate_checksum();

	// Logs every entry with its checksum.
	static void debug();

	// Frees every entry and clears the pakset checksum (another pakset,
	// tests).
	static void reset();
};

#endif

#ifndef OBJ_BAUM_RECORD_H
#define OBJ_BAUM_RECORD_H

// The whole tree records of current savegames, read where the stream's
// buffer holds them. Inline for the object lists' reading as well as the
// trees' own: a load reads most of its trees through the lists, one call
// fewer for each.

#include <bit>
#include <cstring>
#include <new>

#include "baum.h"
#include "../dataobj/loadsave.h"
#include "../utils/freelist.h"

namespace baum_record {

// The last kind name a tree record gave and the listed kind it stands for,
// valid while baum_t::kinds_generation is `generation`.
struct last_kind_t
{
	uint32 generation = 0;
	uint8 id = 0;
	uint16 len = 0;
	char name[128] = {};
	// A name of up to 16 bytes as words in memory order: its first eight
	// bytes, and the eight ending with its last byte (of a shorter name the
	// name in the high bytes under `tail_mask`, zeros before).
	uint64 head = 0;
	uint64 tail = 0;
	uint64 tail_mask = 0;
};
// Zero at the start, without a guard at each use (defined with the kinds).
extern constinit thread_local last_kind_t last_kind;

// The listed kind of a tree record's name (`len` bytes at `text`, fewer than
// 128), found by hashing; remembered as the last kind unless it had to go
// through an older name or names no listed kind. Out of line: the runs of
// one kind in a forest make nearly every tree a hit on the last kind.
uint8 kind_of_name(const char *text, uint16 len);

// The last kinds kind_of_name remembered before the last one, valid while
// baum_t::kinds_generation is `generation`: a forest of mixed kinds turns
// from one kind to another, and to one it had, far more often than it
// meets a new one.
struct recent_kinds_t
{
	static constexpr uint8 SIZE = 4;
	uint32 generation = 0;
	uint8 count = 0;
	// The entry the next kind found by hashing replaces.
	uint8 next = 0;
	last_kind_t kinds[SIZE] = {};
};
inline constinit thread_local recent_kinds_t recent_kinds;

// kind_of_name through the recent kinds: a name one of them holds becomes
// the last kind again without hashing. Out of line, as kind_of_name.
[[gnu::noinline]] inline uint8 kind_of_recent_name(const char *text, uint16 len)
{
	recent_kinds_t &recent = recent_kinds;
	last_kind_t &last = last_kind;
	if(recent.generation != baum_t::kinds_generation) {
		recent.generation = baum_t::kinds_generation;
		recent.count = 0;
		recent.next = 0;
	}
	for(uint8 i = 0; i < recent.count; i++) {
		const last_kind_t &k = recent.kinds[i];
		if(k.len == len && memcmp(k.name, text, len) == 0) {
			last = k;
			return k.id;
		}
	}
	// kind_of_name remembers the kind it finds, unless it went through an
	// older name; only a kind so remembered is kept here.
	last.generation = 0;
	const uint8 id = kind_of_name(text, len);
	if(last.generation == baum_t::kinds_generation) {
		recent.kinds[recent.next] = last;
		recent.next = (uint8)((recent.next + 1) % recent_kinds_t::SIZE);
		if(recent.count < recent_kinds_t::SIZE) {
			recent.count++;
		}
	}
	return id;
}


// The listed kind of a tree record's name: the last one while the runs of a
// kind last (see kind_of_name).
inline uint8 kind_of_record(const char *text, uint16 len)
{
	const last_kind_t &last = last_kind;
	if(last.generation == baum_t::kinds_generation && last.len == len && memcmp(last.name, text, len) == 0) {
		return last.id;
	}
	return kind_of_recent_name(text, len);
}


// kind_of_record for the name of a whole tree record at p (see
// whole_record_name_len): the record's nine bytes before the name lie in the
// same buffer, so a name of up to 16 bytes is compared as the words that
// end with it and begin it, read in place. `listed` tells that the kind is
// one of the listed kinds with a descriptor, as the last kind always is:
// the caller need not look the kind up again; false says nothing.
[[gnu::always_inline]] inline uint8 kind_of_whole_record(const uint8 *p, uint16 len, bool &listed)
{
	const last_kind_t &last = last_kind;
	listed = false;
	if constexpr(std::endian::native == std::endian::little) {
		if(last.generation == baum_t::kinds_generation && last.len == len && len <= 16) {
			uint64 tail;
			memcpy(&tail, p + 1 + len, 8);
			if(len <= 8) {
				if(((tail ^ last.tail) & last.tail_mask) == 0) {
					listed = true;
					return last.id;
				}
			}
			else {
				uint64 head;
				memcpy(&head, p + 9, 8);
				if(head == last.head && tail == last.tail) {
					listed = true;
					return last.id;
				}
			}
			return kind_of_recent_name(reinterpret_cast<const char *>(p + 9), len);
		}
	}
	return kind_of_record(reinterpret_cast<const char *>(p + 9), len);
}


[[gnu::always_inline]] inline uint8 kind_of_whole_record(const uint8 *p, uint16 len)
{
	bool listed;
	return kind_of_whole_record(p, len, listed);
}


// The length of the name of a whole tree record (version 111001 or later:
// the base's offsets and owner, the age, the kind's name and the foot
// height) at p, of which `avail` bytes are at hand; -1 when they do not
// hold it whole or the name is too long for a kind's.
inline sint32 whole_record_name_len(const uint8 *p, size_t avail)
{
	if(avail < 10) {
		return -1;
	}
	const uint16 len = (uint16)(p[7] | (p[8] << 8));
	return len < 128 && 10 + (size_t)len <= avail ? (sint32)len : -1;
}


// The birth month a whole tree record at p gives, the world's month counter
// standing at `month` (the record holds the age in its top 14 bits).
inline uint16 birth_month_of_record(const uint8 *p, uint16 month)
{
	const sint32 age = (sint32)((uint32)p[3] | ((uint32)p[4] << 8) | ((uint32)p[5] << 16) | ((uint32)p[6] << 24));
	return (uint16)(month - (uint16)(age >> 18));
}

}


// What take_record does, with the fields set as the members are made (the
// bit fields written once), at `at` and marked dirty. Inline in its
// callers: a load makes most of its trees so.
[[gnu::always_inline]] inline baum_t::baum_t(const uint8 *p, uint16 len, uint16 month, const koord3d &at, bool &listed) :
	obj_t(at, (sint8)p[0], (sint8)p[1], p[2]),
	birth_month(baum_record::birth_month_of_record(p, month)),
	tree_id(baum_record::kind_of_whole_record(p, len, listed)),
	season(0),
	foot_height((uint8)(p[9 + (size_t)len] & 15))
{
}


[[gnu::always_inline]] inline baum_t *baum_t::read_listed_in_place(loadsave_t *file, uint16 month, const koord3d &at,
	bool &listed)
{
	// One window for the entry's type number and the record.
	const uint8 *p = nullptr;
	const size_t avail = file->rd_window(p);
	if(avail < 11 || (sint8)p[0] != obj_t::baum) {
		return nullptr;
	}
	const sint32 found = baum_record::whole_record_name_len(p + 1, avail - 1);
	if(found < 0) {
		return nullptr;
	}
	// Unsigned from here: the offsets need no sign extension.
	const uint16 len = (uint16)found;
	// The node as baum_t's operator new takes it (its delete gives it back),
	// with the pool's inline path here instead of a call to it.
	baum_t *tree = ::new(freelist_t::gimme_node(sizeof(baum_t))) baum_t(p + 1, len, month, at, listed);
	file->rd_skip(11 + (size_t)len);
	return tree;
}

#endif

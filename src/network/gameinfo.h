#ifndef NETWORK_GAMEINFO_H
#define NETWORK_GAMEINFO_H

// The summary of a running game offered to joining players, and the
// company password hash. An all-zero hash means no password.

#include <string>

#include "../keltypes.h"
#include "checksum.h"

class karte_t;
class loadsave_t;
class SHA1;

// The hash of a company password; twenty zero bytes mean no password.
class pwd_hash_t
{
public:
	static const int SIZE = 20;

	pwd_hash_t() : bytes() {}
	explicit pwd_hash_t(const uint8 (&raw)[SIZE]);

	// No password.
	bool empty() const;
	// Takes the finished digest of a computation.
	void set(SHA1 &sha);
	void clear();

	const uint8 *get() const { return bytes; }
	bool operator==(const pwd_hash_t &o) const;
	bool operator!=(const pwd_hash_t &o) const { return !(*this == o); }

private:
	uint8 bytes[SIZE];
};


// The summary of a running game for players choosing a game to join, and
// for comparing pakset and program with a server.
class gameinfo_t
{
public:
	enum { MINIMAP_SIZE = 64, MAX_PLAYERS = 16, MAX_TEXT = 1023, MAX_LANGUAGE = 3 };

	// The summary of a world.
	explicit gameinfo_t(karte_t *world);
	// Read from a stream.
	explicit gameinfo_t(loadsave_t *file);
	gameinfo_t();

	// The name the loaded pakset gives itself, else its folder name without
	// the trailing separator.
	static std::string get_pakset_name();

	// Writes or reads every field in the stream's widths. A text longer than
	// the field takes is cut, never fatal: a summary comes from a peer.
	void rdwr(loadsave_t *file);

	bool operator==(const gameinfo_t &o) const;
	bool operator!=(const gameinfo_t &o) const { return !(*this == o); }

	sint32 get_size_x() const { return size_x; }
	sint32 get_size_y() const { return size_y; }
	// Row by row, y outer.
	uint16 get_minimap(int x, int y) const { return minimap[y * MINIMAP_SIZE + x]; }
	sint32 get_industries() const { return industries; }
	sint32 get_tourist_attractions() const { return tourist_attractions; }
	sint32 get_city_count() const { return city_count; }
	sint32 get_citizen_count() const { return citizen_count; }
	uint16 get_convoi_count() const { return convoi_count; }
	uint16 get_halt_count() const { return halt_count; }
	sint64 get_passenger_ratio() const { return passenger_ratio; }
	sint64 get_mail_ratio() const { return mail_ratio; }
	sint64 get_goods_ratio() const { return goods_ratio; }
	bool get_freeplay() const { return freeplay; }
	bool get_use_timeline() const { return use_timeline; }
	sint64 get_starting_money() const { return starting_money; }
	uint32 get_current_month() const { return current_month; }
	sint16 get_bits_per_month() const { return bits_per_month; }
	const char *get_language_code() const { return language_code.c_str(); }
	const char *get_game_comment() const { return game_comment.c_str(); }
	const char *get_file_name() const { return file_name.c_str(); }
	const char *get_pak_name() const { return pak_name.c_str(); }
	uint32 get_revision() const { return revision; }
	// 0: empty slot; else the company's kind, plus 128 with a password.
	uint8 get_company_type(int slot) const { return company_types[slot]; }
	uint8 get_clients() const { return clients; }
	const checksum_t &get_pakset_checksum() const { return pakset_checksum; }

	// Test and tool access.
	void set_size(sint32 x, sint32 y) { size_x = x; size_y = y; }
	void set_minimap(int x, int y, uint16 colour) { minimap[y * MINIMAP_SIZE + x] = colour; }
	void set_file_name(const char *name) { file_name = name ? name : ""; }
	void set_company_type(int slot, uint8 type) { company_types[slot] = type; }
	void set_revision(uint32 r) { revision = r; }
	void set_pak_name(const char *name) { pak_name = name ? name : ""; }
	void set_pakset_checksum(const checksum_t &chk) { pakset_checksum = chk; }
	void set_clients(uint8 n) { clients = n; }

	// The number in a revision text such as "r123": its digits, 0 without.
	static uint32 parse_revision(const char *text);

private:
	sint32 size_x, size_y;
	uint16 minimap[MINIMAP_SIZE * MINIMAP_SIZE];
	sint32 industries, tourist_attractions, city_count, citizen_count;
	uint16 convoi_count, halt_count;
	sint64 passenger_ratio, mail_ratio, goods_ratio;
	bool freeplay, use_timeline;
	sint64 starting_money;
	uint32 current_month;
	sint16 bits_per_month;
	std::string language_code, game_comment, file_name, pak_name;
	uint32 revision;
	uint8 company_types[MAX_PLAYERS];
	uint8 clients;
	checksum_t pakset_checksum;
};

#endif

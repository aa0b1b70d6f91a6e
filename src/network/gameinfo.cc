// The game summary a server hands to players choosing a game, and the
// company password hash.

#include "gameinfo.h"

#include <string.h>
#include <strings.h>

#include "network_socket_list.h"
#include "pakset_info.h"
#include "../kelcity.h"
#include "../kelfab.h"
#include "../kelhalt.h"
#include "../kelplan.h"
#include "../kelrelief.h"
#include "../kelversion.h"
#include "../kelworld.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../descriptor/ground_desc.h"
#include "../descriptor/text_desc.h"
#include "../player/kelplay.h"
#include "../utils/sha1.h"


// --- password hash ----------------------------------------------------------

pwd_hash_t::pwd_hash_t(const uint8 (&raw)[SIZE])
{
	memcpy(bytes, raw, SIZE);
}


bool pwd_hash_t::empty() const
{
	// The bytes are OR-ed together, so a single nonzero byte makes the hash count as set: bytes 0,
	// 0, 4 give any = 4.
	uint8 any = 0;
	for(uint8 b : bytes) {
		any |= b;
	}
	return any == 0;
}


void pwd_hash_t::set(SHA1 &sha)
{
	// When no digest can be produced the bytes are zeroed instead of keeping whatever Result()
	// left in them, and empty() then returns true.
	if(!sha.Result(bytes)) {
		clear();
	}
}


void pwd_hash_t::clear()
{
	memset(bytes, 0, SIZE);
}


bool pwd_hash_t::operator==(const pwd_hash_t &o) const
{
	return memcmp(bytes, o.bytes, SIZE) == 0;
}


// --- game summary -----------------------------------------------------------

namespace {

// The name the pakset gives itself in the descriptor of the map's outside,
// else its folder name without the trailing separator.
std::string pakset_name()
{
	if(const ground_desc_t *outside = ground_desc_t::outside) {
		if(const text_desc_t *text = outside->get_child<text_desc_t>(1)) {
			const char *name = text->get_text();
			// An empty text and the word none in any letter case count as no name, so the folder
			// name is used instead.
			if(name && *name && strcasecmp(name, "none") != 0) {
				return name;
			}
		}
	}
	std::string folder = env_t::objfilename ? env_t::objfilename.c_str() : "";
	// pop_back() on an empty string is undefined, hence the test. The last character goes without
	// being looked at: pak/ becomes pak.
	if(!folder.empty()) {
		folder.pop_back();
	}
	return folder;
}

// A text field: at most `limit` characters however long the stored text.
void rdwr_text(loadsave_t *file, std::string &text, size_t limit)
{
	// rdwr_str works on a plainstring, so the text passes through a copy. When saving, the limit
	// is not applied; it cuts only what was loaded.
	plainstring s = text.c_str();
	file->rdwr_str(s);
	if(file->is_loading()) {
		// The loaded string may be null, and a std::string must not be assigned from a null
		// pointer.
		text = s ? s.c_str() : "";
		if(text.size() > limit) {
			text.resize(limit);
		}
	}
}

}


gameinfo_t::gameinfo_t() :
	size_x(0), size_y(0), minimap(),
	industries(0), tourist_attractions(0), city_count(0), citizen_count(0),
	convoi_count(0), halt_count(0),
	passenger_ratio(0), mail_ratio(0), goods_ratio(0),
	freeplay(false), use_timeline(false), starting_money(0), current_month(0), bits_per_month(0),
	revision(0), company_types(), clients(0)
{
	// The checksum gets a digest here too, so operator== has one to compare even when no world or
	// stream has filled it.
	const uint8 none[checksum_t::DIGEST_SIZE] = {};
	pakset_checksum.set_digest(none);
}


std::string gameinfo_t::get_pakset_name()
{
	return pakset_name();
}


gameinfo_t::gameinfo_t(loadsave_t *file) : gameinfo_t()
{
	// The delegated default constructor has already given the fields their values before the
	// stream is read.
	rdwr(file);
}


gameinfo_t::gameinfo_t(karte_t *world) : gameinfo_t()
{
	const settings_t &s = world->get_settings();
	size_x = world->get_size().x;
	size_y = world->get_size().y;

	for(int y = 0; y < MINIMAP_SIZE; y++) {
		for(int x = 0; x < MINIMAP_SIZE; x++) {
			// Scales pixel to square with integer division. On a map 256 wide, pixel 63 reads
			// column 63 * 256 / 64 = 252; on one 32 wide, pixels 2 and 3 both read column 1.
			const koord k((sint16)(x * size_x / MINIMAP_SIZE), (sint16)(y * size_y / MINIMAP_SIZE));
			const planquadrat_t *square = world->access(k);
			const grund_t *gr = square ? square->get_kartenboden() : nullptr;
			minimap[y * MINIMAP_SIZE + x] = gr ? relief_ground_colour(gr) : 0;
		}
	}

	industries = (sint32)world->get_fab_list().get_count();
	tourist_attractions = (sint32)world->get_attractions().get_count();
	city_count = (sint32)world->get_cities().get_count();
	for(const stadt_t *city : world->get_cities()) {
		// Adds to the 0 set by the delegated constructor.
		citizen_count += city->get_inhabitants();
	}
	convoi_count = (uint16)world->convoys().get_count();
	halt_count = (uint16)haltestelle_t::get_alle_haltestellen().get_count();
	// The three ratios use the same history index, 1, so they describe the same month.
	passenger_ratio = world->get_finance_history_month(1, karte_t::WORLD_PAS_RATIO);
	mail_ratio = world->get_finance_history_month(1, karte_t::WORLD_MAIL_RATIO);
	goods_ratio = world->get_finance_history_month(1, karte_t::WORLD_GOODS_RATIO);
	freeplay = s.is_freeplay();
	use_timeline = s.get_use_timeline() && world->get_timeline_year_month() != 0;
	// Months are counted through from year 0, so month 23170 gives year 23170 / 12 = 1930.
	starting_money = s.get_starting_money((sint16)(world->get_current_month() / 12));
	current_month = world->get_current_month();
	bits_per_month = s.get_bits_per_month();
	const int lang = s.get_name_language_id();
	// An id outside the language table, or a language without an iso text, leaves the code empty.
	if(lang >= 0 && lang < translator::get_language_count() && translator::get_langs()[lang].iso) {
		language_code = translator::get_langs()[lang].iso.c_str();
		if(language_code.size() > MAX_LANGUAGE) {
			language_code.resize(MAX_LANGUAGE);
		}
	}
	file_name = s.get_filename() ? s.get_filename() : "";
	// The limits here are those rdwr() applies when loading, so a text set by this constructor is
	// not cut again on the other side.
	if(file_name.size() > MAX_TEXT) {
		file_name.resize(MAX_TEXT);
	}
	pak_name = pakset_name();
	if(pak_name.size() > MAX_TEXT) {
		pak_name.resize(MAX_TEXT);
	}
	revision = parse_revision(KEL_REVISION);
	for(uint8 i = 0; i < MAX_PLAYERS; i++) {
		const player_t *player = world->get_player(i);
		if(player == nullptr) {
			// The slot keeps the 0 from the default constructor, which marks it as empty.
			continue;
		}
		company_types[i] = player->get_ai_id();
		if(!pwd_hash_t(player->get_password_hash()).empty()) {
			// The top bit carries the password flag: kind 2 with a password is stored as 130. The
			// hash itself does not enter the summary.
			company_types[i] += 128;
		}
	}
	clients = (uint8)socket_list_t::get_playing_clients();
	// Finished before it is copied, so that the copy carries the completed digest of the shared
	// checksum.
	pakset_info_t::general.finish();
	pakset_checksum = pakset_info_t::general;
}


// Collects digits until another character follows a nonzero value: r123M4 gives 123. Leading zeros
// do not end the search, so 0x10 gives 10. Null and texts without digits give 0.
uint32 gameinfo_t::parse_revision(const char *text)
{
	uint32 n = 0;
	for(const char *p = text ? text : ""; *p; p++) {
		if(*p >= '0' && *p <= '9') {
			n = n * 10 + (uint32)(*p - '0');
		}
		else if(n != 0) {
			break;
		}
	}
	return n;
}


// The order and width of these calls are the stream format, and one sequence serves both reading
// and writing. After a call is moved, added or dropped, a peer with the former order reads wrong
// values from that point on.
void gameinfo_t::rdwr(loadsave_t *file)
{
	file->start_tag("gameinfo_t");
	file->rdwr_long(size_x);
	file->rdwr_long(size_y);
	for(uint16 &pixel : minimap) {
		file->rdwr_short(pixel);
	}
	file->rdwr_long(industries);
	file->rdwr_long(tourist_attractions);
	file->rdwr_long(city_count);
	file->rdwr_long(citizen_count);
	file->rdwr_short(convoi_count);
	file->rdwr_short(halt_count);
	file->rdwr_longlong(passenger_ratio);
	file->rdwr_longlong(mail_ratio);
	// The goods ratio travels twice; the second copy is the one kept.
	file->rdwr_longlong(goods_ratio);
	file->rdwr_longlong(goods_ratio);
	file->rdwr_bool(freeplay);
	file->rdwr_bool(use_timeline);
	file->rdwr_longlong(starting_money);
	file->rdwr_long(current_month);
	file->rdwr_short(bits_per_month);
	rdwr_text(file, language_code, MAX_LANGUAGE);
	rdwr_text(file, game_comment, MAX_TEXT);
	rdwr_text(file, file_name, MAX_TEXT);
	rdwr_text(file, pak_name, MAX_TEXT);
	file->rdwr_long(revision);
	for(uint8 &type : company_types) {
		file->rdwr_byte(type);
	}
	file->rdwr_byte(clients);
	// Filled from the checksum when saving and from the stream when loading, so the loop in
	// between is the same for both.
	uint8 digest[checksum_t::DIGEST_SIZE];
	if(file->is_saving()) {
		pakset_checksum.finish();
		memcpy(digest, pakset_checksum.get_digest(), sizeof(digest));
	}
	for(uint8 &b : digest) {
		file->rdwr_byte(b);
	}
	if(file->is_loading()) {
		pakset_checksum.set_digest(digest);
	}
	file->end_tag("gameinfo_t");
}


bool gameinfo_t::operator==(const gameinfo_t &o) const
{
	// Goes field by field, since a memcmp over the whole object would include padding and the
	// strings' internals. The sizes are compared before the 8192 bytes of minimap.
	return size_x == o.size_x && size_y == o.size_y && memcmp(minimap, o.minimap, sizeof(minimap)) == 0
		&& industries == o.industries && tourist_attractions == o.tourist_attractions
		&& city_count == o.city_count && citizen_count == o.citizen_count
		&& convoi_count == o.convoi_count && halt_count == o.halt_count
		&& passenger_ratio == o.passenger_ratio && mail_ratio == o.mail_ratio && goods_ratio == o.goods_ratio
		&& freeplay == o.freeplay && use_timeline == o.use_timeline && starting_money == o.starting_money
		&& current_month == o.current_month && bits_per_month == o.bits_per_month
		&& language_code == o.language_code && game_comment == o.game_comment && file_name == o.file_name
		&& pak_name == o.pak_name && revision == o.revision
		&& memcmp(company_types, o.company_types, sizeof(company_types)) == 0 && clients == o.clients
		&& memcmp(pakset_checksum.get_digest(), o.pakset_checksum.get_digest(), checksum_t::DIGEST_SIZE) == 0;
}

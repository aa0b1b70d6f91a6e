// The table of descriptor checksums and the checksum of the whole pakset.

#include "pakset_info.h"

#include <algorithm>
#include <cstring>

#include "../tpl/vector_tpl.h"
#include "../utils/log.h"

// Keeps one checksum per descriptor in a table that owns them, and sums them into one for the
// pakset. calculate_checksum() must run again after a later append(), which leaves the sum as it
// was.
plainstringhashtable_tpl<checksum_t *> pakset_info_t::info;
checksum_t pakset_info_t::general;


void pakset_info_t::append(const char *name, obj_type type, checksum_t *chk)
{
	chk->finish();

	char key[3 + MAX_KEY_NAME + 1];
	// The tag's low byte comes first. A null name leaves only the tag in the key.
	key[0] = (char)(type & 0xFF);
	key[1] = (char)((type >> 8) & 0xFF);
	key[2] = (char)((type >> 16) & 0xFF);
	size_t n = 0;
	if(name) {
		while(n < (size_t)MAX_KEY_NAME && name[n]) {
			key[3 + n] = name[n];
			n++;
		}
	}
	key[3 + n] = 0;

	checksum_t *old = info.set(key, chk);
	// Appending the same object again must not delete the entry just stored.
	if(old != chk) {
		delete old;
	}
}


void pakset_info_t::calculate_checksum()
{
	general.reset();

	struct entry_t
	{
		// Borrowed from the table, which must stay unchanged while the entries are in use.
		const char *key;
		const checksum_t *chk;
	};
	vector_tpl<entry_t> entries(info.get_count());
	for(const auto &e : info) {
		entries.append(entry_t{ e.key.c_str(), e.value });
	}
	// strcmp compares the bytes as unsigned characters; keys are unique.
	std::sort(entries.begin(), entries.end(), [](const entry_t &a, const entry_t &b) { return strcmp(a.key, b.key) < 0; });
	for(const entry_t &e : entries) {
		e.chk->calc_checksum(&general);
	}
	general.finish();
}


void pakset_info_t::debug()
{
	for(const auto &e : info) {
		dbg->message("pakset_info_t::debug", "%.30s -> sha1 = %s", e.key.c_str(), e.value->get_str(checksum_t::DIGEST_SIZE));
	}
}


void pakset_info_t::reset()
{
	while(!info.empty()) {
		delete info.remove_first().value;
	}
	general.reset();
}

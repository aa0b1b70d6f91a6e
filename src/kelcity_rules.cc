// The growth rules shared by all cities: the values and patterns of
// "cityrules.tab", the pattern test, and their copy in the savegame.

#include "kelcity.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "kelworld.h"
#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/loadsave.h"
#include "dataobj/ribi.h"
#include "dataobj/tabfile.h"
#include "utils/kelrandom.h"
#include "utils/log.h"

// Loads the growth rules and tells whether a square fits one. cityrules_init() fills the static
// values and the two rule lists from the text file, cityrules_rdwr() moves the same data to or
// from a savegame, and clear_rules() frees the lists. A rule is stored as a list of conditions on
// squares round the candidate. bewerte_haus() and bewerte_strasse() draw a random number, have
// bewerte_pos() try the rule in four rotations through bewerte_loc(), and note the site in
// best_house or best_road if it scores higher.
sint32 stadt_t::cluster_factor = 10;
uint32 stadt_t::renovation_percentage = 12;
uint32 stadt_t::min_building_density = 25;
sint16 stadt_t::ind_start_score = 0;
// The index is the kind of neighbour, in the order res, com, ind, as the keys in cityrules_init()
// show; the other two score arrays follow it.
sint16 stadt_t::ind_neighbour_score[3] = { -8, 0, 8 };
sint16 stadt_t::com_start_score = -10;
sint16 stadt_t::com_neighbour_score[3] = { 1, 8, 1 };
sint16 stadt_t::res_start_score = 0;
sint16 stadt_t::res_neighbour_score[3] = { 8, 0, -8 };
vector_tpl<rule_t *> stadt_t::house_rules;
vector_tpl<rule_t *> stadt_t::road_rules;

namespace {

// The pattern grid is 7 x 7 around the candidate square (3,3).
constexpr int RULE_GRID = 7;
constexpr int RULE_CENTRE = 3;

// No rule of a 7 x 7 grid has more entries than its cells; a savegame that
// claims more is corrupt.
constexpr uint32 MAX_RULE_ENTRIES = RULE_GRID * RULE_GRID;
// More rules than this are no pakset's: a count above it is a corrupt file.
constexpr uint32 MAX_RULES = 65536;

// A letter added here also needs a case in bewerte_loc(), whose default branch counts as
// fulfilled.
const char RULE_FLAGS[] = "SsnHhTtUu";

void free_rules(vector_tpl<rule_t *> &rules)
{
	for(rule_t *r : rules) {
		delete r;
	}
	rules.clear();
}

// Reads the numbered rules "<kind>_1", "<kind>_2", ... until the first
// missing number.
void read_rules(tabfileobj_t &contents, const char *kind, vector_tpl<rule_t *> &rules)
{
	free_rules(rules);
	char key[64];
	// house_1, house_2 and house_4 give two rules, as the search ends at house_3.
	for(int k = 1;; k++) {
		snprintf(key, sizeof(key), "%s_%d", kind, k);
		const char *text = contents.get_string(key, nullptr);
		if(text == nullptr || *text == 0) {
			break;
		}
		rule_t *r = new rule_t();
		snprintf(key, sizeof(key), "%s_%d.chance", kind, k);
		r->chance = (sint16)contents.get_int(key, 0);
		while(*text == ' ') {
			text++;
		}
		const char *blank = strchr(text, ' ');
		// The first row sets the size: a rule is s rows of s letters with one character between
		// rows, so a 3 x 3 rule needs 3 * 4 - 1 = 11 characters.
		const size_t s = blank ? (size_t)(blank - text) : strlen(text);
		if(s > 7 || s < 3 || (s & 1) == 0 || strlen(text) < s * (s + 1) - 1) {
			delete r;
			dbg->fatal("stadt_t::cityrules_init()", "%s rule %d has bad format!", kind, k);
		}
		// Smaller patterns are centred in the grid: size 3 starts at cell 2, size 5 at 1 and size
		// 7 at 0.
		const int offset = (RULE_GRID - (int)s) / 2;
		for(size_t row = 0; row < s; row++) {
			for(size_t col = 0; col < s; col++) {
				const uint8 x = (uint8)(offset + col);
				const uint8 y = (uint8)(offset + row);
				if(x == RULE_CENTRE && y == RULE_CENTRE) {
					continue;
				}
				// The extra 1 steps over the character between rows: for size 3, row 1 and column
				// 2 the index is 1 * 4 + 2 = 6.
				const char flag = text[row * (s + 1) + col];
				// Cells without a condition are not stored, so a pattern of dots gives an empty
				// rule that fits any square.
				if(flag == '.') {
					continue;
				}
				if(flag == 0 || strchr(RULE_FLAGS, flag) == nullptr) {
					dbg->warning("stadt_t::cityrules_init()", "%s rule %d entry (%d,%d) is '%c' and will be ignored",
						kind, k, (int)x, (int)y, flag);
					continue;
				}
				rule_entry_t e;
				e.x = x;
				e.y = y;
				e.flag = flag;
				r->rule.append(e);
			}
		}
		rules.append(r);
	}
}

// The count of a rule list or of a rule's entries; on reading, a count
// beyond the bound is corrupt and fatal rather than a huge loop.
uint32 rdwr_count(loadsave_t *file, uint32 count, uint32 limit, const char *what)
{
	file->rdwr_long(count);
	if(file->is_loading() && (count > limit || file->had_short_read())) {
		dbg->fatal("stadt_t::cityrules_rdwr()", "savegame corrupt: %u %s", (unsigned)count, what);
	}
	return count;
}

void rdwr_rules(loadsave_t *file, vector_tpl<rule_t *> &rules)
{
	const uint32 count = rdwr_count(file, rules.get_count(), MAX_RULES, "city growth rules");
	if(file->is_loading()) {
		free_rules(rules);
		for(uint32 i = 0; i < count; i++) {
			rule_t *r = new rule_t();
			r->rdwr(file);
			rules.append(r);
			if(file->had_short_read()) {
				dbg->fatal("stadt_t::cityrules_rdwr()", "savegame corrupt: the city growth rules end early");
			}
		}
	}
	else {
		for(rule_t *r : rules) {
			r->rdwr(file);
		}
	}
}

} // namespace


void rule_t::rdwr(loadsave_t *file)
{
	file->rdwr_short(chance);
	const uint32 count = rdwr_count(file, rule.get_count(), MAX_RULE_ENTRIES, "entries in a city growth rule");
	if(file->is_loading()) {
		rule.clear();
		// Blank entries are made first so that the loop below can serve both reading and writing.
		for(uint32 i = 0; i < count; i++) {
			rule.append(rule_entry_t());
		}
	}
	for(rule_entry_t &e : rule) {
		file->rdwr_byte(e.x);
		file->rdwr_byte(e.y);
		uint8 flag = (uint8)e.flag;
		file->rdwr_byte(flag);
		e.flag = (char)flag;
	}
}


bool stadt_t::cityrules_init(const char *pak_dir)
{
	tabfile_t cityconf;
	// The user's file, if it opens, is used instead of the pakset's and not on top of it: keys it
	// lacks take the defaults below.
	std::string path = std::string(env_t::user_dir ? env_t::user_dir : "") + "cityrules.tab";
	if(!cityconf.open(path.c_str())) {
		path = std::string(pak_dir ? pak_dir : "") + "config/cityrules.tab";
		if(!cityconf.open(path.c_str())) {
			dbg->fatal("stadt_t::init()", "Can't read cityrules.tab");
		}
	}
	tabfileobj_t contents;
	cityconf.read(contents);

	cluster_factor = contents.get_int("cluster_factor", 10);
	renovation_percentage = (uint32)contents.get_int("renovation_percentage", 25);
	// The misspelt key of older files is read first and is the default of
	// the right one.
	min_building_density = (uint32)contents.get_int("minimum_building_desity", 25);
	// With 40 under the misspelt key alone the result is 40; with 30 under the right key too it is
	// 30.
	min_building_density = (uint32)contents.get_int("minimum_building_density", (sint32)min_building_density);

	ind_start_score = (sint16)contents.get_int("ind_start_score", 0);
	ind_neighbour_score[0] = (sint16)contents.get_int("ind_near_res", -8);
	ind_neighbour_score[1] = (sint16)contents.get_int("ind_near_com", 0);
	ind_neighbour_score[2] = (sint16)contents.get_int("ind_near_ind", 8);
	com_start_score = (sint16)contents.get_int("com_start_score", -10);
	com_neighbour_score[0] = (sint16)contents.get_int("com_near_res", 1);
	com_neighbour_score[1] = (sint16)contents.get_int("com_near_com", 8);
	com_neighbour_score[2] = (sint16)contents.get_int("com_near_ind", 1);
	res_start_score = (sint16)contents.get_int("res_start_score", 0);
	res_neighbour_score[0] = (sint16)contents.get_int("res_near_res", 8);
	res_neighbour_score[1] = (sint16)contents.get_int("res_near_com", 0);
	res_neighbour_score[2] = (sint16)contents.get_int("res_near_ind", -8);

	read_rules(contents, "house", house_rules);
	dbg->message("stadt_t::cityrules_init()", "Read %d house building rules", (int)house_rules.get_count());
	read_rules(contents, "road", road_rules);
	dbg->message("stadt_t::cityrules_init()", "Read %d road building rules", (int)road_rules.get_count());
	return true;
}


void stadt_t::clear_rules()
{
	free_rules(house_rules);
	free_rules(road_rules);
}


void stadt_t::cityrules_rdwr(loadsave_t *file)
{
	// The order of calls from here on is the file format. An older file has no cluster_factor, so
	// the value in force stays and reading starts with the next field.
	if(file->get_version() >= 112008) {
		file->rdwr_long(cluster_factor);
	}
	file->rdwr_long(renovation_percentage);
	file->rdwr_long(min_building_density);
	file->rdwr_short(ind_start_score);
	for(sint16 &s : ind_neighbour_score) {
		file->rdwr_short(s);
	}
	file->rdwr_short(com_start_score);
	for(sint16 &s : com_neighbour_score) {
		file->rdwr_short(s);
	}
	file->rdwr_short(res_start_score);
	for(sint16 &s : res_neighbour_score) {
		file->rdwr_short(s);
	}
	rdwr_rules(file, house_rules);
	rdwr_rules(file, road_rules);
}


bool stadt_t::bewerte_loc(const koord pos, const rule_t &regel, int rotation)
{
	const karte_t *world = karte_t::world;
	for(const rule_entry_t &r : regel.rule) {
		koord k;
		// Patterns turn about (3,3). An entry at (3,2), above the centre, goes to (2,3) for 90,
		// (3,4) for 180 and (4,3) for 270.
		switch(rotation) {
			case 90: k = koord(r.y, (sint16)(6 - r.x)); break;
			case 180: k = koord((sint16)(6 - r.x), (sint16)(6 - r.y)); break;
			case 270: k = koord((sint16)(6 - r.y), r.x); break;
			default: k = koord(r.x, r.y); break;
		}
		const koord at = pos + k - koord(RULE_CENTRE, RULE_CENTRE);
		const planquadrat_t *plan = world ? world->access(at) : nullptr;
		const grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
		// A square off the map fails the rule whatever its letter, even one that asks for
		// something to be absent.
		if(gr == nullptr) {
			return false;
		}
		bool ok = true;
		switch(r.flag) {
			case 'S': ok = !gr->hat_weg(road_wt); break;
			case 's': ok = gr->hat_weg(road_wt); break;
			case 'n': ok = gr->ist_natur() && gr->kann_alle_obj_entfernen(nullptr) == nullptr; break;
			case 'H': ok = gr->get_typ() != grund_t::fundament; break;
			case 'h': {
				const obj_t *first = gr->obj_bei(0);
				// Not quite the opposite of 'H': a foundation whose first object is no building
				// fits neither letter.
				ok = gr->get_typ() == grund_t::fundament && first && first->get_typ() == obj_t::gebaeude;
				break;
			}
			case 'T': ok = !gr->is_halt(); break;
			case 't': ok = gr->is_halt(); break;
			case 'U': ok = (slope_t::flags[gr->get_grund_hang()] & (slope_t::way_ns | slope_t::way_ew)) != 0; break;
			case 'u': ok = (slope_t::flags[gr->get_grund_hang()] & (slope_t::way_ns | slope_t::way_ew)) == 0; break;
			default: break;
		}
		if(!ok) {
			return false;
		}
	}
	return true;
}


sint32 stadt_t::bewerte_pos(const koord pos, const rule_t &regel)
{
	// One fitting rotation is enough, so the result is 1 or 0 and not a count of fits.
	for(int rotation : { 0, 90, 180, 270 }) {
		if(bewerte_loc(pos, regel, rotation)) {
			return 1;
		}
	}
	return 0;
}


void stadt_t::bewerte_strasse(koord pos, sint32 rd, const rule_t &regel)
{
	// The draw comes first and spares the pattern test when it is not 0.
	if(kelrand((uint32)rd) == 0) {
		const sint32 score = bewerte_pos(pos, regel);
		if(score > best_road.score) {
			best_road = best_site_t{ score, pos };
		}
	}
}


void stadt_t::bewerte_haus(koord pos, sint32 rd, const rule_t &regel)
{
	if(kelrand((uint32)rd) == 0) {
		const sint32 score = bewerte_pos(pos, regel);
		// With scores of 0 and 1 a site already held at 1 is not replaced: the first fit stays.
		if(score > best_house.score) {
			best_house = best_site_t{ score, pos };
		}
	}
}

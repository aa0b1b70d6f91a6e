// Naming a new stop after its surroundings: the factories it serves, the
// sights beside it, the streets of its city, its direction from the city,
// or at last a number. Every candidate is checked against the names in use.

#include "kelhalt.h"

#include <stdlib.h>
#include <string.h>

#include "kelcity.h"
#include "kelfab.h"
#include "kelplan.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "dataobj/settings.h"
#include "dataobj/translator.h"
#include "descriptor/building_desc.h"
#include "obj/gebaeude.h"
#include "utils/cbuffer.h"
#include "utils/kelrandom.h"
#include "utils/kelstring.h"


namespace {

// The squares around a stop whose sights may lend it their name, nearest
// first.
const koord sight_offsets[24] = {
	koord(0, -1), koord(1, 0), koord(0, 1), koord(-1, 0),
	koord(1, -1), koord(1, 1), koord(-1, 1), koord(-1, -1),
	koord(0, -2), koord(2, 0), koord(0, 2), koord(-2, 0),
	koord(1, -2), koord(2, -1), koord(2, 1), koord(1, 2),
	koord(-1, 2), koord(-2, 1), koord(-2, -1), koord(-1, -2),
	koord(2, -2), koord(2, 2), koord(-2, 2), koord(-2, -2)
};

// Steps through the street names: the first that does not divide their
// number visits each name once.
const uint32 street_steps[] = {
	19, 31, 109, 199, 409, 571, 631, 829, 1489, 1999, 2341, 2971, 3529, 4621, 4789, 7039, 7669, 8779, 9721
};

const char *const diagonal_name[4] = { "nordwest", "nordost", "suedost", "suedwest" };
const char *const direction_name[4] = { "nord", "ost", "sued", "west" };

// The key characters of the direction patterns, in the order they are tried.
const char key_chars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

enum class place_t { inside, suburb, outside };

bool within(koord pos, koord lo, koord ru, sint16 margin)
{
	return lo.x - margin < pos.x && pos.x < ru.x + margin && lo.y - margin < pos.y && pos.y < ru.y + margin;
}

// Conversions of a format: a "%" not followed by another counts one, "%%"
// none.
int count_conversions(const char *format)
{
	int n = 0;
	for(const char *c = format; *c; c++) {
		if(*c == '%') {
			if(c[1] == '%') {
				c++;
			}
			else {
				n++;
			}
		}
	}
	return n;
}

// Builds the candidates and keeps the first one no stop uses.
class namer_t
{
public:
	explicit namer_t(int lang) : lang(lang) {}

	// The translation in the name language, or null when the key has none.
	const char *translation(const char *key) const
	{
		const char *t = translator::translate(key, lang);
		return t == key || strcmp(t, key) == 0 ? nullptr : t;
	}
	const char *translate(const char *key) const { return translator::translate(key, lang); }

	// A translated pattern is outside input: it is used as a format only when
	// its conversions fit the arguments given.
	static bool fits(const char *master, const char *pattern)
	{
		return pattern && cbuffer_t::check_format_strings(master, pattern);
	}

	bool accept()
	{
		return !haltestelle_t::get_halt_by_name(buf.get_str()).is_bound();
	}

	bool try_ss(const char *pattern, const char *a, const char *b)
	{
		buf.clear();
		buf.printf(pattern, a, b);
		return accept();
	}
	bool try_sss(const char *pattern, const char *a, const char *b, const char *c)
	{
		buf.clear();
		buf.printf(pattern, a, b, c);
		return accept();
	}
	bool try_sds(const char *pattern, const char *a, int i, const char *b)
	{
		buf.clear();
		buf.printf(pattern, a, i, b);
		return accept();
	}
	bool try_ds(const char *pattern, int i, const char *b)
	{
		buf.clear();
		buf.printf(pattern, i, b);
		return accept();
	}

	char *result() const { return strdup(buf.get_str()); }

	const int lang;
	cbuffer_t buf;
};

// The compass word of `pos` seen from the city, before translation.
const char *compass_word(koord pos, const stadt_t *city, place_t place, int r)
{
	const koord lo = city->get_pos_nw();
	const koord ru = city->get_pos_se();
	const bool inside = place == place_t::inside;
	const bool west = pos.x < lo.x - 2;
	const bool east = pos.x > ru.x + 2;
	if(pos.y < lo.y - 2 || (inside && 3 * pos.y < (ru.y + 2) + 2 * (lo.y - 2))) {
		return west ? diagonal_name[(4 - r) % 4] : east ? diagonal_name[(5 - r) % 4] : direction_name[(4 - r) % 4];
	}
	if(pos.y > ru.y + 2 || (inside && 3 * pos.y > (lo.y - 2) + 2 * (ru.y + 2))) {
		return west ? diagonal_name[(3 - r) % 4] : east ? diagonal_name[(6 - r) % 4] : direction_name[(6 - r) % 4];
	}
	return city->get_pos().x >= pos.x ? direction_name[(3 - r) % 4] : direction_name[(5 - r) % 4];
}

// Tries the 36 direction patterns of one place; true when one was free.
bool try_direction_keys(namer_t &n, const char *place_word, const char *city_name, const char *direction,
	const char *kind)
{
	for(const char *c = key_chars; *c; c++) {
		char key[16];
		snprintf(key, sizeof(key), "%c%s", *c, place_word);
		const char *pattern = n.translation(key);
		if(pattern == nullptr) {
			continue;
		}
		if(count_conversions(pattern) == 3 && n.fits("%s %s %s", pattern)) {
			if(n.try_sss(pattern, city_name, direction, kind)) {
				return true;
			}
		}
		else if(n.fits("%s %s", pattern)) {
			if(n.try_ss(pattern, city_name, kind)) {
				return true;
			}
		}
	}
	return false;
}

// When every number is taken (or a translation dropped the number), the
// stop's handle, unique among the stops, makes the name; a further counter
// only guards against a name someone typed.
char *handle_name(namer_t &n, const char *city_name, const char *kind, uint16 id)
{
	for(uint32 extra = 0;; extra++) {
		n.buf.clear();
		if(city_name) {
			n.buf.append(city_name);
			n.buf.append(" ");
		}
		n.buf.append(kind);
		n.buf.printf(" #%u", (unsigned)id);
		if(extra > 0) {
			n.buf.printf("-%u", (unsigned)extra);
		}
		if(n.accept()) {
			return n.result();
		}
	}
}

} // namespace


char *haltestelle_t::create_name(koord pos, const char *kind) const
{
	karte_t *welt = karte_t::world;
	const int lang = welt ? welt->get_settings().get_name_language_id() : translator::get_language();
	namer_t n(lang);
	const char *k = n.translate(kind);

	const stadt_t *city = welt ? welt->find_nearest_city(pos) : nullptr;
	if(city == nullptr) {
		const char *land = n.translate("land stop %i %s");
		if(n.fits("land stop %i %s", land)) {
			for(int i = 1; i <= 65535; i++) {
				if(n.try_ds(land, i, k)) {
					return n.result();
				}
			}
		}
		return handle_name(n, nullptr, k, self.get_id());
	}

	const char *city_name = city->get_name();
	const koord lo = city->get_pos_nw();
	const koord ru = city->get_pos_se();
	const place_t place = within(pos, lo, ru, 2) ? place_t::inside : within(pos, lo, ru, 8) ? place_t::suburb : place_t::outside;

	if(!welt->get_settings().get_numbered_stations()) {
		// The factories the stop serves, the nearest ones first.
		const char *factory_pattern = n.translation("%s factory %s %s");
		if(n.fits("%s factory %s %s", factory_pattern) && self.is_bound() && !fab_list.empty()) {
			vector_tpl<fabrik_t *> ordered;
			uint32 nearest = 999;
			for(fabrik_t *fab : fab_list) {
				const koord d = fab->get_pos().get_2d() - pos;
				const uint32 dist = (uint32)(abs(d.x) + abs(d.y));
				if(dist < nearest) {
					nearest = dist;
					ordered.insert_at(0, fab);
				}
				else {
					ordered.append(fab);
				}
			}
			for(fabrik_t *fab : ordered) {
				if(n.try_sss(factory_pattern, city_name, fab->get_name(), k)) {
					return n.result();
				}
			}
		}

		// Monuments, town halls and attractions next to the stop.
		const char *building_pattern = n.translation("%s building %s %s");
		if(n.fits("%s building %s %s", building_pattern)) {
			for(const koord &offset : sight_offsets) {
				const planquadrat_t *plan = welt->access(pos + offset);
				const grund_t *gr = plan ? plan->get_kartenboden() : nullptr;
				if(gr == nullptr || gr->get_typ() != grund_t::fundament) {
					continue;
				}
				const gebaeude_t *gb = static_cast<const gebaeude_t *>(gr->suche_obj(obj_t::gebaeude));
				const building_desc_t *desc = gb && gb->get_tile() ? gb->get_tile()->get_desc() : nullptr;
				if(desc == nullptr) {
					continue;
				}
				const char *sight = nullptr;
				if(desc->get_type() == building_desc_t::monument) {
					sight = n.translate(gb->get_name());
				}
				else if(desc->is_townhall() || desc->is_attraction()) {
					sight = make_single_line_string(n.translate(desc->get_name()), 2);
				}
				if(sight && n.try_sss(building_pattern, city_name, sight, k)) {
					return n.result();
				}
			}
		}

		// The city's street names, in an order drawn for this stop.
		if(place != place_t::outside) {
			const vector_tpl<plainstring> &streets = translator::get_street_name_list();
			const uint32 count = streets.get_count();
			if(count == 0) {
				// Every instance draws alike, with or without street names.
				kelrand(5);
			}
			else {
				const uint32 start = kelrand(count);
				uint32 step = 1;
				for(uint32 s : street_steps) {
					if(count % s != 0) {
						step = s;
						break;
					}
				}
				for(uint32 i = 0; i < count; i++) {
					const char *pattern = streets[(uint32)((start + (uint64)i * step) % count)].c_str();
					if(n.fits("%s %s", pattern) && n.try_ss(pattern, city_name, k)) {
						return n.result();
					}
				}
			}
		}

		// The compass direction from the city.
		const int r = welt->get_settings().get_rotation() & 3;
		const char *direction = n.translate(compass_word(pos, city, place, r));
		switch(place) {
			case place_t::inside:
				if(try_direction_keys(n, "center", city_name, direction, k) ||
					try_direction_keys(n, "suburb", city_name, direction, k)) {
					return n.result();
				}
				break;
			case place_t::suburb:
				if(try_direction_keys(n, "suburb", city_name, direction, k) ||
					try_direction_keys(n, "extern", city_name, direction, k)) {
					return n.result();
				}
				break;
			case place_t::outside:
				if(try_direction_keys(n, "extern", city_name, direction, k)) {
					return n.result();
				}
				break;
		}
	}

	// A number.
	const char *number_key = place == place_t::inside ? "%s city %d %s" : "%s land %d %s";
	const char *number_pattern = n.translate(number_key);
	if(n.fits(number_key, number_pattern)) {
		for(int i = 1; i <= 65535; i++) {
			if(n.try_sds(number_pattern, city_name, i, k)) {
				return n.result();
			}
		}
	}
	return handle_name(n, city_name, k, self.get_id());
}

// The registry of way types: look-up by name, the search for a way of a
// waytype and speed at a date, and the earliest and latest way of a waytype.

#include "wegbauer.h"

#include "../boden/wege/kanal.h"
#include "../boden/wege/maglev.h"
#include "../boden/wege/monorail.h"
#include "../boden/wege/narrowgauge.h"
#include "../boden/wege/runway.h"
#include "../boden/wege/schiene.h"
#include "../boden/wege/strasse.h"
#include "../descriptor/desc_registry.h"
#include "../descriptor/way_desc.h"
#include "../utils/log.h"

const way_desc_t *way_builder_t::leitung_desc = nullptr;

namespace {

desc_registry_t<way_desc_t> desc_table("way");

} // namespace


bool way_builder_t::register_desc(way_desc_t *desc)
{
	desc_table.enter(desc);
	return true;
}


bool way_builder_t::has_build_icon(const way_desc_t *desc)
{
	const skin_desc_t *cursor = desc->get_cursor();
	return cursor && cursor->get_count() >= 2 && cursor->get_image_id(1) != NO_IMAGE;
}


const way_desc_t *way_builder_t::get_desc(const char *name, uint16 time)
{
	const way_desc_t *desc = desc_table.get(name);
	if(desc && time != 0 && !desc->is_available(time)) {
		return nullptr;
	}
	return desc;
}


const way_desc_t *way_builder_t::weg_search(waytype_t wtyp, sint32 speed_limit, uint16 time, systemtype_t system_type)
{
	const way_desc_t *best = nullptr;
	bool best_allowed = false;
	for(const auto &entry : desc_table) {
		const way_desc_t *test = entry.value;
		const bool kind = (test->get_waytype() == wtyp && (system_type == type_all || test->get_styp() == system_type))
			|| (wtyp == tram_wt && test->get_waytype() == track_wt && test->get_styp() == type_tram);
		if(!kind || !has_build_icon(test)) {
			continue;
		}
		const bool test_allowed = time == 0 || test->is_available(time);
		if(time != 0 && best_allowed && !test_allowed) {
			continue;
		}
		if(best == nullptr
			|| (best->get_topspeed() < test->get_topspeed() && test->get_topspeed() <= speed_limit)
			|| (best->get_topspeed() > speed_limit && test->get_topspeed() < best->get_topspeed())) {
			best = test;
			best_allowed = test_allowed;
		}
		else if(time != 0 && !best_allowed && test_allowed) {
			best = test;
			best_allowed = test_allowed;
		}
	}
	return best;
}


const way_desc_t *way_builder_t::get_earliest_way(waytype_t wtyp)
{
	const way_desc_t *best = nullptr;
	for(const auto &entry : desc_table) {
		const way_desc_t *test = entry.value;
		if(test->get_waytype() == wtyp && (best == nullptr || test->get_intro_date() < best->get_intro_date())) {
			best = test;
		}
	}
	return best;
}


const way_desc_t *way_builder_t::get_latest_way(waytype_t wtyp)
{
	const way_desc_t *best = nullptr;
	for(const auto &entry : desc_table) {
		const way_desc_t *test = entry.value;
		if(test->get_waytype() == wtyp && (best == nullptr || test->get_retire_date() > best->get_retire_date())) {
			best = test;
		}
	}
	return best;
}


bool way_builder_t::waytype_available(waytype_t wtyp, uint16 time)
{
	if(time == 0) {
		return true;
	}
	for(const auto &entry : desc_table) {
		const way_desc_t *test = entry.value;
		if(test->get_waytype() == wtyp && test->is_available(time)) {
			return true;
		}
	}
	return false;
}


bool way_builder_t::successfully_loaded()
{
	// Speed 1 picks the slowest type of a kind; only a road must exist.
	struct choice_t
	{
		const way_desc_t **slot;
		waytype_t wtyp;
		sint32 speed;
		systemtype_t styp;
	};
	const choice_t choices[] = {
		{ &strasse_t::default_strasse, road_wt, 50, type_flat },
		{ &schiene_t::default_schiene, track_wt, 80, type_flat },
		{ &monorail_t::default_monorail, monorail_wt, 1, type_elevated },
		{ &maglev_t::default_maglev, maglev_wt, 1, type_elevated },
		{ &narrowgauge_t::default_narrowgauge, narrowgauge_wt, 1, type_flat },
		{ &kanal_t::default_kanal, water_wt, 1, type_all },
		{ &runway_t::default_runway, air_wt, 1, type_runway },
		{ &leitung_desc, powerline_wt, 1, type_flat },
	};
	for(const choice_t &c : choices) {
		*c.slot = weg_search(c.wtyp, c.speed, 0, c.styp);
		if(*c.slot == nullptr) {
			*c.slot = weg_search(c.wtyp, 1, 0, type_all);
		}
	}
	if(strasse_t::default_strasse == nullptr) {
		dbg->fatal("way_builder_t::successfully_loaded()", "No road found at all!");
	}
	return true;
}


void way_builder_t::reset()
{
	desc_table.reset();
	strasse_t::default_strasse = nullptr;
	schiene_t::default_schiene = nullptr;
	monorail_t::default_monorail = nullptr;
	maglev_t::default_maglev = nullptr;
	narrowgauge_t::default_narrowgauge = nullptr;
	kanal_t::default_kanal = nullptr;
	runway_t::default_runway = nullptr;
	leitung_desc = nullptr;
}

// The registry of way types: look-up by name, the search for a way of a
// waytype and speed at a date, and the earliest and latest way of a waytype.

#include "wegbauer.h"

#include <cstring>

#include "../boden/wege/kanal.h"
#include "../boden/wege/maglev.h"
#include "../boden/wege/monorail.h"
#include "../boden/wege/narrowgauge.h"
#include "../boden/wege/runway.h"
#include "../boden/wege/schiene.h"
#include "../boden/wege/strasse.h"
#include "../boden/monorailboden.h"
#include "../boden/wege/weg.h"
#include "../dataobj/crossing_logic.h"
#include "../dataobj/environment.h"
#include "../dataobj/scenario.h"
#include "../dataobj/settings.h"
#include "../descriptor/bridge_desc.h"
#include "../descriptor/building_desc.h"
#include "../descriptor/desc_registry.h"
#include "../descriptor/tunnel_desc.h"
#include "../descriptor/way_desc.h"
#include "../dataobj/translator.h"
#include "../kelmesg.h"
#include "../kelplan.h"
#include "../keltool_way.h"
#include "../utils/cbuffer.h"
#include "../utils/palette.h"
#include "../keltool.h"
#include "../kelmenu.h"
#include "../kelworld.h"
#include "../obj/crossing.h"
#include "../obj/gebaeude.h"
#include "../obj/leitung2.h"
#include "../utils/kelassert.h"
#include "../utils/kelrandom.h"
#include "../utils/log.h"

// The default type for power lines. successfully_loaded fills it once the types are registered,
// and reset clears it because it points at an entry of the table. It stays null when no power line
// with a build icon is known.
const way_desc_t *way_builder_t::leitung_desc = nullptr;

namespace {

desc_registry_t<way_desc_t> desc_table("way");

karte_t *welt() { return karte_t::world; }

// The build tools made at registration, for reset to take back.
vector_tpl<tool_t *> registered_tools;

} // namespace


// Enters the type under its name and gives it a build tool if it has an icon. A type without one
// is still found by get_desc, but the menus, the way list and weg_search pass over it.
bool way_builder_t::register_desc(way_desc_t *desc)
{
	// A type read again under the same name takes the place of the old one,
	// its tool included.
	if(way_desc_t *old = desc_table.enter(desc)) {
		if(tool_t *tool = old->get_builder()) {
			// The tool has to leave both lists before it is deleted: general_tool would keep a
			// dead pointer, and reset would delete the tool a second time through
			// registered_tools.
			tool_t::general_tool.remove(tool);
			registered_tools.remove(tool);
			old->set_builder(nullptr);
			delete tool;
		}
	}
	if(has_build_icon(desc)) {
		tool_build_way_t *tool = new tool_build_way_t();
		tool_t::add_descriptor_tool(tool, desc->get_cursor(), desc->get_name());
		registered_tools.append(tool);
		desc->set_builder(tool);
	}
	else {
		desc->set_builder(nullptr);
	}
	return true;
}


// The result is one static list that is cleared at the start of a call, so it holds until the next
// call; a caller that needs it longer has to copy it. A month of 0 means no timeline, and the date
// test is skipped.
const vector_tpl<const way_desc_t *> &way_builder_t::get_way_list(waytype_t wtyp, systemtype_t styp)
{
	static vector_tpl<const way_desc_t *> dummy;
	dummy.clear();
	const uint16 time = karte_t::world_timeline_month();
	for(const auto &entry : desc_table) {
		const way_desc_t *test = entry.value;
		if(test->get_waytype() == wtyp && test->get_styp() == styp && test->get_builder()
			&& (time == 0 || test->is_available(time))) {
			dummy.append(test);
		}
	}
	return dummy;
}


void way_builder_t::fill_menu(toolbar_window_t *tool_selector, waytype_t wtyp, systemtype_t styp, sint16 /*sound_ok*/)
{
	const karte_t *w = welt();
	if(tool_selector == nullptr) {
		return;
	}
	if(w != nullptr && w->get_scenario() != nullptr) {
		// Tram ways are stored as track_wt with type_tram, while the scenario is asked about them
		// under tram_wt.
		const sint16 rule_wt = (sint16)(wtyp == track_wt && styp == type_tram ? tram_wt : wtyp);
		if(!w->get_scenario()->is_tool_allowed(w->get_active_player(), GENERAL_TOOL | TOOL_BUILD_WAY, rule_wt)) {
			return;
		}
	}
	// slowest first, then the older one; names are unique
	auto compare_ways = [](const way_desc_t *a, const way_desc_t *b) {
		// Two ways of speed 80 are ordered by introduction date, and by name when the dates agree
		// too, so the order does not depend on that of the table.
		if(a->get_topspeed() != b->get_topspeed()) {
			return a->get_topspeed() < b->get_topspeed();
		}
		if(a->get_intro_date() != b->get_intro_date()) {
			return a->get_intro_date() < b->get_intro_date();
		}
		return strcmp(a->get_name(), b->get_name()) < 0;
	};
	vector_tpl<const way_desc_t *> ways;
	const uint16 time = karte_t::world_timeline_month();
	for(const auto &entry : desc_table) {
		const way_desc_t *desc = entry.value;
		if(desc->get_waytype() == wtyp && desc->get_styp() == styp && desc->get_builder()
			&& (time == 0 || desc->is_available(time))) {
			ways.insert_ordered(desc, compare_ways);
		}
	}
	for(const way_desc_t *desc : ways) {
		tool_selector->add_tool_selector(desc->get_builder());
	}
}


// The dates are compared for equality, so a month for which this is not called goes unannounced.
void way_builder_t::new_month()
{
	const karte_t *w = karte_t::world;
	const uint16 month = karte_t::world_timeline_month();
	if(w == nullptr || month == 0) {
		return;
	}
	for(const auto &entry : desc_table) {
		const way_desc_t *desc = entry.value;
		cbuffer_t buf;
		// Image 5 of the flat list; none when the list is shorter.
		const image_id image = desc->get_image_id(5, 0);
		if(desc->get_intro_date() == month) {
			buf.printf(translator::translate("way %s now available:\n"), translator::translate(desc->get_name()));
			w->get_message()->add_message(buf.get_str(), koord::invalid, message_t::news_new_vehicle, specialcolormap_all_day[76], image);
		}
		if(desc->get_retire_date() == month) {
			buf.printf(translator::translate("way %s cannot longer used:\n"), translator::translate(desc->get_name()));
			w->get_message()->add_message(buf.get_str(), koord::invalid, message_t::news_new_vehicle, specialcolormap_all_day[76], image);
		}
	}
}


// One image is not enough: the cursor needs a second one, and that must not be NO_IMAGE.
// register_desc and weg_search share this test, so a type that weg_search returns has been given a
// tool.
bool way_builder_t::has_build_icon(const way_desc_t *desc)
{
	const skin_desc_t *cursor = desc->get_cursor();
	return cursor && cursor->get_count() >= 2 && cursor->get_image_id(1) != NO_IMAGE;
}


// Returns null both for a name not in the table and for a type not available at the given month;
// time 0 asks for the type regardless of date.
const way_desc_t *way_builder_t::get_desc(const char *name, uint16 time)
{
	const way_desc_t *desc = desc_table.get(name);
	if(desc && time != 0 && !desc->is_available(time)) {
		return nullptr;
	}
	return desc;
}


// Finds the fastest way within speed_limit or, if all are faster, the slowest. With limit 80 and
// ways of 100, 60, 80 and 120 in that order, best goes 100, 60, 80 and stays there. With a date,
// available types go before unavailable ones whatever their speed. If none is available, an
// unavailable one is still returned, so a caller that needs more has to test the date itself.
const way_desc_t *way_builder_t::weg_search(waytype_t wtyp, sint32 speed_limit, uint16 time, systemtype_t system_type)
{
	const way_desc_t *best = nullptr;
	bool best_allowed = false;
	for(const auto &entry : desc_table) {
		const way_desc_t *test = entry.value;
		// A search for tram_wt also takes track ways of type_tram, whatever system_type was asked
		// for.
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


// Unlike weg_search this also counts types without a build icon. Of equal dates the first one met
// in the table wins.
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


// Decided by the retirement date, not by the introduction; null when the way type has no entry.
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


// With time 0 the answer is true without a look at the table, even when no way of this type is
// registered.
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


// Fills the default ways from the table, so it has to run after the types are registered, and
// again after a reset. Slots other than the road may stay null, and their users have to allow for
// that.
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
	// With roads of 80 and 120 the limit of 50 yields the one of 80, since nothing slower exists.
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


// Deletes the tools and empties the table, then clears the pointers into it that are held
// elsewhere; one left set would still name a type the table has let go of.
void way_builder_t::reset()
{
	for(tool_t *tool : registered_tools) {
		tool_t::general_tool.remove(tool);
		delete tool;
	}
	registered_tools.clear();
	desc_table.reset();
	strasse_t::default_strasse = nullptr;
	schiene_t::default_schiene = nullptr;
	monorail_t::default_monorail = nullptr;
	maglev_t::default_maglev = nullptr;
	narrowgauge_t::default_narrowgauge = nullptr;
	kanal_t::default_kanal = nullptr;
	runway_t::default_runway = nullptr;
	leitung_desc = nullptr;
	// The way tools' remembered choices point into the table.
	for(const way_desc_t *&d : tool_build_way_t::defaults) {
		d = nullptr;
	}
}

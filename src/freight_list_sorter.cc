// The text of a list of goods packets for the convoy and stop windows.

#include "freight_list_sorter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "kelfab.h"
#include "kelhalt.h"
#include "kelware.h"
#include "bauer/goods_manager.h"
#include "dataobj/translator.h"
#include "descriptor/goods_desc.h"
#include "utils/cbuffer.h"
#include "utils/log.h"

// Turns goods packets into text, grouped under headings with totals. sort_freight drops empty
// packets, merges some in by_via_sum mode, sorts the rest with compare_ware and then walks the
// sorted list, writing a heading through add_ware_heading at each change of group. The sort mode
// reaches compare_ware only through this shared variable, so it must be set before sorting. A list
// of capacities, if given, is walked alongside the groups.
freight_list_sorter_t::sort_mode_t freight_list_sorter_t::sortby = by_name;

namespace {

const char *const ROUTING_ERROR = "Error in Routing";
const char *const INVALID_FACTORY = "Invalid Factory";


const char *factory_name(const ware_t &w)
{
	const fabrik_t *fab = fabrik_t::get_fab(w.get_zielpos());
	return fab ? fab->get_name() : translator::translate(INVALID_FACTORY);
}


// The name a packet is sorted by at its end of the journey.
const char *destination_name(const ware_t &w)
{
	// Uses the stop unchecked, so compare_ware calls this only after finding both destinations
	// bound.
	return w.get_to_factory() ? factory_name(w) : w.get_ziel()->get_name();
}


const char *ziel_name(const ware_t &w)
{
	return w.get_ziel().is_bound() ? w.get_ziel()->get_name() : translator::translate(ROUTING_ERROR);
}


const char *unit_text(const ware_t &w)
{
	const goods_desc_t *desc = w.get_desc();
	return translator::translate(desc ? desc->get_mass() : "");
}


// Whether w belongs to the group headed by first: the same goods, or for
// goods of a category the same category.
bool same_group(const ware_t &w, const ware_t &first)
{
	if(first.get_catg() == 0) {
		return w.get_index() == first.get_index();
	}
	return w.get_catg() == first.get_catg();
}

} // namespace


bool freight_list_sorter_t::compare_ware(const ware_t &w1, const ware_t &w2)
{
	// Category and goods come before the chosen mode, because the headings in sort_freight need
	// the packets of a group next to each other.
	if(w1.get_catg_index() != w2.get_catg_index()) {
		return w1.get_catg_index() < w2.get_catg_index();
	}
	if(w1.get_index() != w2.get_index()) {
		return w1.get_index() < w2.get_index();
	}
	sort_mode_t mode = sortby;
	if(mode != by_name && mode != by_via && mode != by_via_sum && mode != by_amount) {
		dbg->error("freight_list_sorter::compare_ware()", "illegal sort mode!");
		mode = by_amount;
	}
	if((mode == by_via_sum || mode == by_amount) && w1.get_menge() != w2.get_menge()) {
		return w1.get_menge() > w2.get_menge();
	}
	if(mode != by_name) {
		const bool b1 = w1.get_zwischenziel().is_bound(), b2 = w2.get_zwischenziel().is_bound();
		if(b1 != b2) {
			// Packets without a next stop come first, which also keeps unbound handles away from
			// the name comparison.
			return !b1;
		}
		if(b1) {
			const int order = strcmp(w1.get_zwischenziel()->get_name(), w2.get_zwischenziel()->get_name());
			if(order != 0) {
				return order < 0;
			}
		}
	}
	const bool b1 = w1.get_ziel().is_bound(), b2 = w2.get_ziel().is_bound();
	if(b1 != b2) {
		return !b1;
	}
	if(!b1) {
		// Two unbound destinations count as equal; answering true both ways round would break the
		// ordering std::sort requires.
		return false;
	}
	return strcmp(destination_name(w1), destination_name(w2)) < 0;
}


void freight_list_sorter_t::add_ware_heading(cbuffer_t &buf, uint32 sum, uint32 max, const ware_t *ware,
	const char *what_doing)
{
	if(buf.get_str()[0] != 0) {
		buf.append("\n");
	}
	buf.printf("%u", sum);
	// A max of 0 means no capacity is shown: 30 with max 60 prints "30/60", with max 0 just "30".
	if(max != 0) {
		buf.printf("/%u", max);
	}
	const goods_desc_t *desc = ware->get_desc();
	const char *kind = desc && ware->get_catg() != 0 ? desc->get_catg_name() : ware->get_name();
	buf.printf("%s %s %s\n", unit_text(*ware), translator::translate(kind), translator::translate(what_doing));
}


void freight_list_sorter_t::sort_freight(const vector_tpl<ware_t> &warray, cbuffer_t &buf, sort_mode_t sort_mode,
	const slist_tpl<ware_t> *full_list, const char *what_doing)
{
	sortby = sort_mode;
	const uint8 none_index = goods_manager_t::none ? goods_manager_t::none->get_index() : 2;

	std::vector<ware_t> wlist;
	wlist.reserve(warray.get_count());
	for(const ware_t &w : warray) {
		if(w.get_menge() == 0 || w.get_index() == none_index) {
			continue;
		}
		// Merging works on a copy, so the caller's packets keep their amounts.
		ware_t rest(w);
		if(sort_mode == by_via_sum) {
			for(ware_t &kopie : wlist) {
				if(kopie.get_index() != w.get_index() || kopie.get_zwischenziel() != w.get_zwischenziel()) {
					continue;
				}
				const bool via_exists = w.get_zwischenziel().is_bound();
				// Packets sharing a next stop merge if both end there or both travel on. Goods for
				// B and C via A become one line, while goods for A itself stay apart. Without a
				// next stop the destinations must match.
				const bool same = via_exists ? (kopie.get_zwischenziel() == kopie.get_ziel()) == (w.get_zwischenziel() == w.get_ziel())
				                             : kopie.get_ziel() == w.get_ziel();
				// Amounts have 23 bits: what does not fit stays a line of
				// its own rather than wrapping.
				if(same && kopie.merge_menge(rest)) {
					break;
				}
			}
		}
		// Only an amount left over after merging gets a line of its own.
		if(rest.get_menge() > 0) {
			wlist.push_back(rest);
		}
	}

	std::sort(wlist.begin(), wlist.end(), compare_ware);

	// Without a capacity list both iterators are equal, so the closing loop does nothing.
	auto full = full_list ? full_list->begin() : slist_tpl<ware_t>::const_iterator();
	const auto full_end = full_list ? full_list->end() : slist_tpl<ware_t>::const_iterator();

	size_t group_first = 0;
	for(size_t i = 0; i < wlist.size(); i++) {
		const ware_t &ware = wlist[i];
		if(i == 0 || !same_group(ware, wlist[group_first])) {
			group_first = i;
			uint32 total = 0;
			// The heading stands above its lines, so the total is summed ahead here.
			for(size_t j = i; j < wlist.size() && same_group(wlist[j], ware); j++) {
				total += wlist[j].get_menge();
			}
			if(!full_list) {
				add_ware_heading(buf, total, 0, &ware, what_doing);
			}
			else {
				// The iterator never goes back, so capacities must come in the order of the sorted
				// groups. With capacities mail 30 and coal 60 and only 20 coal loaded, this writes
				// 0/30 for mail, then 20/60 for coal. A group with no matching entry left gets no
				// heading.
				while(full != full_end) {
					const ware_t &cap = *full;
					++full;
					const bool belongs = cap.get_index() == ware.get_index() ||
						(ware.get_catg() != 0 && cap.get_catg() == ware.get_catg());
					if(belongs) {
						add_ware_heading(buf, total, cap.get_menge(), &cap, what_doing);
						break;
					}
					add_ware_heading(buf, 0, cap.get_menge(), &cap, what_doing);
				}
			}
		}

		buf.printf("  %u%s %s > ", ware.get_menge(), unit_text(ware), translator::translate(ware.get_name()));
		const bool via_exists = ware.get_zwischenziel().is_bound();
		if(sort_mode == by_via_sum) {
			// A merged line may stand for several destinations, so it names the final stop only if
			// the goods end there or have no next stop.
			if(ware.get_zwischenziel() == ware.get_ziel() || !via_exists) {
				buf.printf("%s\n", ziel_name(ware));
			}
			else {
				buf.printf(translator::translate("via %s\n"), ware.get_zwischenziel()->get_name());
			}
			continue;
		}
		if(ware.get_to_factory()) {
			buf.printf("%s <%i,%i>", factory_name(ware), ware.get_zielpos().x, ware.get_zielpos().y);
		}
		else {
			buf.append(ziel_name(ware));
			// The next stop is the destination just written, so a "via" would only repeat it.
			if(ware.get_zwischenziel() == ware.get_ziel()) {
				buf.append("\n");
				continue;
			}
		}
		if(via_exists) {
			buf.printf(translator::translate("via %s\n"), ware.get_zwischenziel()->get_name());
		}
		else {
			buf.append("\n");
		}
	}

	// Capacities behind the last loaded group still get their headings, with an amount of 0.
	for(; full != full_end; ++full) {
		add_ware_heading(buf, 0, (*full).get_menge(), &*full, what_doing);
	}
}

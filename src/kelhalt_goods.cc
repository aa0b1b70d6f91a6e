// Stops as goods stores: the waiting packets, loading and unloading
// vehicles, delivery, the queue of loading convoys, the monthly statistics
// and status colour, the served factories and the texts of the stop window.

#include "kelhalt.h"

#include <cstring>

#include "freight_list_sorter.h"
#include "kelconvoi.h"
#include "kelfab.h"
#include "kelintr.h"
#include "kelmesg.h"
#include "kelplan.h"
#include "kelworld.h"
#include "bauer/goods_manager.h"
#include "boden/grund.h"
#include "dataobj/translator.h"
#include "descriptor/factory_desc.h"
#include "descriptor/goods_desc.h"
#include "display/kelgraph_text.h"
#include "ifc/window_services.h"
#include "player/kelplay.h"
#include "utils/cbuffer.h"
#include "utils/kelrandom.h"
#include "utils/log.h"
#include "utils/palette.h"
#include "vehicle/pedestrian.h"


namespace {

// Palette indices of the status colours.
const uint8 STATUS_RED = 131;
// Chosen when no enabled goods type is over its limit and departures plus waiting goods this month
// are not zero.
const uint8 STATUS_GREEN = 140;
// Mild trouble: an amount over capacity, or more than 40 unhappy passengers this month, without
// reaching the red limits.
const uint8 STATUS_ORANGE = 155;
// Used only when nothing is wrong and the stop has seen no traffic: departures and waiting goods
// add up to zero.
const uint8 STATUS_YELLOW = 171;

} // namespace


// Returns null both for a category beyond the end of the list and for one whose slot was never
// filled, because add_ware_to_halt() creates the lists on demand. Callers must check the result.
vector_tpl<ware_t> *haltestelle_t::get_warray_for(uint8 catg_index)
{
	return catg_index < waiting_goods.get_count() ? waiting_goods[catg_index] : nullptr;
}


// --- the loading queue ---------------------------------------------------------------

void haltestelle_t::request_loading(convoihandle_t cnv)
{
	// A convoy that asks again while it is queued keeps its place, so repeated requests cannot
	// push it behind later arrivals.
	if(!loading_queue.is_contained(cnv)) {
		loading_queue.append(cnv);
	}
	const uint32 now = karte_t::world ? karte_t::world->get_steps() : 0;
	// The first request of a step serves the whole queue; later requests in the same step only
	// join it and are handled by the next pass.
	if(last_loading_step == now) {
		return;
	}
	// Set before the loop, so that a request arriving while the pass runs returns above instead of
	// starting a second pass over the same queue.
	last_loading_step = now;
	for(auto it = loading_queue.begin(); it != loading_queue.end();) {
		const convoihandle_t c = *it;
		if(c.is_bound() && c->get_state() == convoi_t::LOADING) {
			c->hat_gehalten(self);
			// The state is tested again because the stop call may finish the loading or remove the
			// convoy. Only a convoy still loading stays queued; any other falls through to the
			// erase, which already yields the next position.
			if(c.is_bound() && c->get_state() == convoi_t::LOADING) {
				++it;
				continue;
			}
		}
		it = loading_queue.erase(it);
	}
}


// --- loading and unloading -----------------------------------------------------------

void haltestelle_t::fetch_goods(slist_tpl<ware_t> &load, const goods_desc_t *good_category, uint32 requested_amount,
	const vector_tpl<halthandle_t> &destination_halts)
{
	// Fills the vehicle from the waiting packets of one category, which may mix several goods. The
	// stops are tried in the order given, so an earlier stop takes its share of the requested
	// amount first.
	vector_tpl<ware_t> *warray = good_category ? get_warray_for(good_category->get_catg_index()) : nullptr;
	if(!warray || warray->empty() || destination_halts.empty() || requested_amount == 0) {
		return;
	}
	const bool avoid_overcrowding = karte_t::world && karte_t::world->get_settings().is_avoid_overcrowding();

	for(const halthandle_t &next : destination_halts) {
		if(!next.is_bound()) {
			// Packets that walk from here have no next stop; they must not
			// match a schedule stop that went away.
			continue;
		}
		const uint32 count = warray->get_count();
		// The random start keeps the packets at the front of the list from being served first each
		// time. With 5 packets and offset 3 the order is 3, 4, 0, 1, 2. The count is not zero,
		// since an empty list returned above.
		const uint32 offset = kelrand(count);
		for(uint32 i = 0; i < count; i++) {
			ware_t &tmp = (*warray)[(offset + i) % count];
			if(tmp.get_menge() == 0) {
				continue;
			}
			if(!tmp.get_zwischenziel().is_bound()) {
				// Its next stop went away: find a new way from here.
				search_route_resumable(tmp);
				if(!tmp.get_ziel().is_bound()) {
					// No way left; its factory no longer waits for it.
					fabrik_t::update_transit(&tmp, false);
					tmp.set_menge(0);
					continue;
				}
			}
			if(tmp.get_zwischenziel() != next) {
				continue;
			}
			// An overcrowded next stop is refused only to goods that would change there; goods
			// whose destination is that stop still go.
			if(next->is_overcrowded(tmp.get_index()) && avoid_overcrowding && tmp.get_ziel() != next) {
				continue;
			}
			// A packet may be split: of 50 waiting with 30 requested, 30 are loaded and 20 stay
			// for a later vehicle.
			const uint32 amount = tmp.get_menge() < requested_amount ? tmp.get_menge() : requested_amount;
			ware_t taken(tmp);
			taken.set_menge(amount);
			taken.set_zwischenziel(next);
			load.insert(taken);
			// A packet used up stays in the list with amount 0, which keeps the count and
			// positions of this loop valid. The loop skips such entries and add_ware_to_halt()
			// reuses them.
			tmp.set_menge(tmp.get_menge() - amount);
			book(amount, HALT_DEPARTED);
			freight_info_dirty = true;
			requested_amount -= amount;
			if(requested_amount == 0) {
				return;
			}
		}
	}
}


// Takes goods unloaded here. In order: drop them if their route is gone, hand them over if the
// target square belongs to this stop, join a waiting packet, or search a new route and wait. Each
// path returns the full amount, also when the goods are dropped, so the result does not tell
// whether they arrived.
uint32 haltestelle_t::liefere_an(ware_t ware)
{
	const uint32 menge = ware.get_menge();
	if(!ware.get_ziel().is_bound() || !ware.get_zwischenziel().is_bound()) {
		dbg->warning("haltestelle_t::liefere_an()", "%d %s delivered to %s have no longer a route to their destination!",
			(int)menge, translator::translate(ware.get_name()), get_name());
		// The factory would otherwise wait for goods that no longer exist.
		fabrik_t::update_transit(&ware, false);
		return menge;
	}

	const planquadrat_t *plan = karte_t::world ? karte_t::world->access(ware.get_zielpos()) : nullptr;
	// Arrival is judged by the target square and not by the destination stop, so goods also end
	// here when another stop was planned but this one reaches the target as well.
	if(plan && plan->is_connected(self)) {
		if(ware.get_to_factory()) {
			liefere_an_fabrik(ware);
		}
		else if(ware.is_passenger() && karte_t::world->get_settings().get_stop_pedestrians()) {
			walk_away(menge);
		}
		return menge;
	}

	// Tried before the route search: a waiting packet with the same destination already has a way
	// onward, which saves the search.
	if(vereinige_waren(ware)) {
		return menge;
	}
	const halthandle_t old_ziel = ware.get_ziel();
	search_route_resumable(ware);
	if(!ware.get_ziel().is_bound()) {
		fabrik_t::update_transit(&ware, false);
		return menge;
	}
	// Merging compares the destination, not the next stop. With an unchanged destination it would
	// fail just as it did above, so a second attempt is made only when the search chose another
	// destination.
	if(ware.get_ziel() == old_ziel || !vereinige_waren(ware)) {
		add_ware_to_halt(ware);
	}
	return menge;
}


// Returns 0 when no factory stands at the target position any more, otherwise whatever the factory
// reports.
sint32 haltestelle_t::liefere_an_fabrik(const ware_t &ware) const
{
	fabrik_t *fab = fabrik_t::get_fab(ware.get_zielpos());
	return fab ? fab->liefere_an(ware.get_desc(), (sint32)ware.get_menge()) : 0;
}


// Entry for goods that start their journey here with a route already set. Like liefere_an() it
// returns the full amount on each path, even when no route is found.
uint32 haltestelle_t::starte_mit_route(ware_t ware)
{
	const uint32 menge = ware.get_menge();
	if(ware.get_ziel() == self) {
		// The target lies within walking distance.
		if(ware.get_to_factory()) {
			liefere_an_fabrik(ware);
		}
		return menge;
	}
	// Goods waiting here for this very stop could not be carried on, so the route is searched
	// again with this stop as the only start.
	if(ware.get_zwischenziel() == self) {
		dbg->error("haltestelle_t::starte_mit_route()", "route cannot contain us as first transfer stop => recalc route!");
		if(search_route(&self, 1, false, ware) == HALT_ROUTE_NONE) {
			dbg->error("haltestelle_t::starte_mit_route()", "no route found!");
			return menge;
		}
	}
	if(!vereinige_waren(ware)) {
		add_ware_to_halt(ware);
	}
	return menge;
}


// Adds the goods to waiting packets of the same kind, destination and factory flag; factory goods
// must also share the exact target square. Returns false, with nothing changed, if none matches,
// and the caller then has to add the packet itself.
bool haltestelle_t::vereinige_waren(const ware_t &ware)
{
	vector_tpl<ware_t> *warray = get_warray_for(ware.get_catg_index());
	if(!warray) {
		return false;
	}
	ware_t rest(ware);
	bool merged = false;
	halthandle_t via;
	for(ware_t &tmp : *warray) {
		if(tmp.get_index() != ware.get_index() || tmp.get_ziel() != ware.get_ziel() ||
			tmp.get_to_factory() != ware.get_to_factory()) {
			continue;
		}
		if(ware.get_to_factory() && tmp.get_zielpos() != ware.get_zielpos()) {
			continue;
		}
		// The newer route wins: the waiting packet takes over the next stop of the incoming goods,
		// unless that is unset or this stop itself.
		if(ware.get_zwischenziel().is_bound() && ware.get_zwischenziel() != self) {
			tmp.set_zwischenziel(ware.get_zwischenziel());
		}
		// Remembers the next stop of the first match for a remainder that fits into no packet.
		if(!merged) {
			via = tmp.get_zwischenziel();
		}
		merged = true;
		// An amount has 23 bits: a full packet passes the rest on to the
		// next matching one instead of wrapping.
		if(tmp.merge_menge(rest)) {
			break;
		}
	}
	if(!merged) {
		return false;
	}
	// All matching packets are full. The remainder becomes a packet of its own, so the caller may
	// treat true as everything stored.
	if(rest.get_menge() > 0) {
		rest.set_zwischenziel(via);
		add_ware_to_halt(rest);
	}
	freight_info_dirty = true;
	return true;
}


void haltestelle_t::add_ware_to_halt(ware_t ware)
{
	const uint8 catg = ware.get_catg_index();
	if(catg == 255) {
		// A goods the registry does not know has no list to wait in.
		return;
	}
	// The list is indexed by category, so missing slots are filled with null up to the one needed:
	// with 2 slots and category 4, three are added.
	while(waiting_goods.get_count() <= catg) {
		waiting_goods.append(nullptr);
	}
	vector_tpl<ware_t> *&warray = waiting_goods[catg];
	if(!warray) {
		warray = new vector_tpl<ware_t>(4);
	}
	freight_info_dirty = true;
	// Overwrites an entry emptied by loading or recalling before growing the list, so used-up
	// packets do not pile up.
	for(ware_t &tmp : *warray) {
		if(tmp.get_menge() == 0) {
			tmp = ware;
			return;
		}
	}
	warray->append(ware);
}


bool haltestelle_t::recall_ware(ware_t &ware, uint32 menge)
{
	// Cleared first, so the caller sees amount 0 when nothing is found. At most one packet is
	// drawn on, so the amount returned can be lower than requested.
	ware.set_menge(0);
	vector_tpl<ware_t> *warray = get_warray_for(ware.get_catg_index());
	if(!warray) {
		return false;
	}
	for(ware_t &tmp : *warray) {
		if(tmp.get_menge() > 0 && tmp.get_index() == ware.get_index() && tmp.get_zielpos() == ware.get_zielpos()) {
			const uint32 taken = tmp.get_menge() < menge ? tmp.get_menge() : menge;
			tmp.set_menge(tmp.get_menge() - taken);
			ware.set_menge(taken);
			book(taken, HALT_ARRIVED);
			fabrik_t::update_transit(&ware, false);
			freight_info_dirty = true;
			return true;
		}
	}
	return false;
}


// --- amounts ---------------------------------------------------------------------------

uint32 haltestelle_t::get_ware_summe(const goods_desc_t *desc) const
{
	const vector_tpl<ware_t> *warray = desc ? get_warray(desc->get_catg_index()) : nullptr;
	uint32 sum = 0;
	if(warray) {
		for(const ware_t &w : *warray) {
			// One category list can hold several goods, hence the check of the goods index as
			// well.
			if(w.get_index() == desc->get_index()) {
				sum += w.get_menge();
			}
		}
	}
	return sum;
}


uint32 haltestelle_t::get_ware_fuer_zielpos(const goods_desc_t *desc, koord zielpos) const
{
	const vector_tpl<ware_t> *warray = desc ? get_warray(desc->get_catg_index()) : nullptr;
	if(warray) {
		for(const ware_t &w : *warray) {
			if(w.get_index() == desc->get_index() && w.get_zielpos() == zielpos) {
				return w.get_menge();
			}
		}
	}
	return 0;
}


uint32 haltestelle_t::get_ware_fuer_zwischenziel(const goods_desc_t *desc, halthandle_t halt) const
{
	const vector_tpl<ware_t> *warray = desc ? get_warray(desc->get_catg_index()) : nullptr;
	uint32 sum = 0;
	if(warray) {
		for(const ware_t &w : *warray) {
			if(w.get_index() == desc->get_index() && w.get_zwischenziel() == halt) {
				sum += w.get_menge();
			}
		}
	}
	return sum;
}


void haltestelle_t::transfer_goods(halthandle_t halt)
{
	// Moving to itself must be refused: the loop would append to the list it walks through and
	// then delete it.
	if(!self.is_bound() || !halt.is_bound() || halt == self) {
		return;
	}
	for(vector_tpl<ware_t> *&warray : waiting_goods) {
		if(!warray) {
			continue;
		}
		for(const ware_t &w : *warray) {
			halt->add_ware_to_halt(w);
		}
		delete warray;
		// Cleared after the delete so that get_warray_for() reports no list; add_ware_to_halt()
		// makes a new one when needed.
		warray = nullptr;
	}
	freight_info_dirty = true;
}


// --- statistics and status -------------------------------------------------------------

void haltestelle_t::book(sint64 amount, int cost_type)
{
	if(cost_type < 0 || cost_type >= MAX_HALT_COST) {
		dbg->fatal("haltestelle_t::book()", "assertion \"cost_type <= MAX_HALT_COST\" failed");
		return;
	}
	// Row 0 is the running month; new_month() moves it into the past.
	financial_history[0][cost_type] += amount;
}


void haltestelle_t::add_pax_happy(int n)
{
	book(n, HALT_HAPPY);
	recalc_status();
}


void haltestelle_t::add_pax_unhappy(int n)
{
	book(n, HALT_UNHAPPY);
	// The count of unhappy passengers feeds the status colour, so it is recalculated at once.
	recalc_status();
}


void haltestelle_t::add_pax_no_route(int n)
{
	// No recalculation here, since recalc_status() does not read this count.
	book(n, HALT_NOROUTE);
}


void haltestelle_t::add_pax_walked(int n)
{
	book(n, HALT_WALKED);
}


void haltestelle_t::new_month()
{
	karte_t *welt = karte_t::world;
	// Only the player at the controls is told, and only about a stop of their own that is red at
	// the turn of the month.
	if(welt && owner && welt->get_active_player() == owner && status_color == specialcolormap_all_day[STATUS_RED]) {
		cbuffer_t buf;
		buf.printf(translator::translate("%s\nis crowded."), get_name());
		if(message_t *msg = welt->get_message()) {
			msg->add_message(buf.get_str(), get_basis_pos(), message_t::news_station,
				message_t::PLAYER_FLAG | owner->get_player_nr(), NO_IMAGE);
		}
		enables &= (uint8)~CROWDED;
	}
	// Runs from the oldest month down, so each row is copied before it is overwritten; the other
	// direction would spread row 0 over the whole year.
	for(int month = 11; month > 0; month--) {
		for(int col = 0; col < MAX_HALT_COST; col++) {
			financial_history[month][col] = financial_history[month - 1][col];
		}
	}
	for(int col = 0; col < MAX_HALT_COST; col++) {
		financial_history[0][col] = 0;
	}
	// What waits now still waits at the start of the new month.
	financial_history[0][HALT_WAITING] = financial_history[1][HALT_WAITING];
}


// Rebuilds the overcrowded bits, the colour and the waiting count from the packets. In
// status_bits, 1 means strained and 2 means badly overcrowded; bits from several goods add up and
// 2 outweighs 1.
system_color_t haltestelle_t::recalc_status()
{
	memset(overcrowded, 0, sizeof(overcrowded));
	// One bit for each goods index: index 10 sets bit 2 of byte 1.
	const auto mark = [this](uint8 idx) { overcrowded[idx / 8] |= (uint8)(1 << (idx % 8)); };
	uint32 status_bits = 0;
	sint64 total = 0;

	if(enables & PAX) {
		const uint64 w = get_ware_summe(goods_manager_t::passengers);
		const uint64 c = capacity[0];
		total += (sint64)w;
		if(w > c) {
			mark(0);
		}
		const sint64 unhappy = financial_history[0][HALT_UNHAPPY];
		// Many unhappy passengers raise the status even with room to spare. With capacity 100 and
		// 150 waiting, 50 unhappy give 1 and 201 give 2; above 300 waiting it is 2 in any case.
		if(unhappy > 40) {
			status_bits = (w > c + 200 || (w > c && unhappy > 200)) ? 2 : 1;
		}
		else {
			status_bits = w > c + 200 ? 2 : (w > c ? 1 : 0);
		}
	}
	if(enables & POST) {
		const uint64 w = get_ware_summe(goods_manager_t::mail);
		const uint64 c = capacity[1];
		total += (sint64)w;
		if(w > c) {
			mark(1);
			status_bits |= w > c + 200 ? 2 : 1;
		}
	}
	if(enables & WARE) {
		const uint64 c = capacity[2];
		// Each freight type is measured on its own against the shared capacity, not their sum.
		// With capacity 64, 65 to 96 units of one type give 1 and 97 give 2. The bound of 256
		// keeps the index within a uint8.
		for(uint32 i = 3; i < goods_manager_t::get_count() && i < 256; i++) {
			const uint64 w = get_ware_summe(goods_manager_t::get_info((uint16)i));
			total += (sint64)w;
			if(w > c) {
				mark((uint8)i);
				status_bits |= w > c + 32 ? 2 : 1;
			}
		}
	}

	uint8 colour;
	if(status_bits & 2) {
		colour = STATUS_RED;
	}
	else if(status_bits == 1) {
		colour = STATUS_ORANGE;
	}
	// Values read from a damaged file may be anything: the sum wraps, never
	// traps.
	else if((uint64)financial_history[0][HALT_DEPARTED] + (uint64)financial_history[0][HALT_WAITING] == 0) {
		colour = STATUS_YELLOW;
	}
	else {
		colour = STATUS_GREEN;
	}
	status_color = specialcolormap_all_day[colour];
	// Written after the colour is chosen, so the test for an idle stop above reads the waiting
	// count stored earlier.
	financial_history[0][HALT_WAITING] = total;
	return status_color;
}


// --- served factories ------------------------------------------------------------------

void haltestelle_t::verbinde_fabriken()
{
	// Dropping the old links first lets this be called again after tiles or coverage change,
	// without factories keeping a link to a stop that no longer reaches them.
	release_factory_links();
	if(!karte_t::world) {
		return;
	}
	// Coverage is a square around each tile: radius 2 at (10,10) spans (8,8) to (12,12). Squares
	// of neighbouring tiles overlap, so the same factory can turn up repeatedly.
	const sint16 r = (sint16)karte_t::world->get_settings().get_station_coverage();
	for(const tile_t &t : tiles) {
		const koord p = t.grund->get_pos().get_2d();
		const vector_tpl<fabrik_t *> &found =
			fabrik_t::sind_da_welche(koord((sint16)(p.x - r), (sint16)(p.y - r)), koord((sint16)(p.x + r), (sint16)(p.y + r)));
		for(fabrik_t *fab : found) {
			if(fab_list.is_contained(fab)) {
				continue;
			}
			const factory_desc_t *desc = fab->get_desc();
			// A factory placed on water is served only by a stop with a dock.
			if(desc && desc->get_placement() == factory_desc_t::water && !(station_type & dock)) {
				continue;
			}
			// The link is kept on both sides, here and in the factory; release_factory_links()
			// undoes both.
			fab_list.insert(fab);
			fab->link_halt(self);
		}
	}
}


void haltestelle_t::release_factory_links()
{
	// The factories must be told before the list is cleared, as it is the only record used here of
	// whom to unlink.
	for(fabrik_t *fab : fab_list) {
		fab->unlink_halt(self);
	}
	fab_list.clear();
}


// --- walking passengers ----------------------------------------------------------------

int haltestelle_t::generate_pedestrians(const koord3d &pos, int anzahl)
{
	pedestrian_t::generate_pedestrians_around(pos, anzahl);
	return anzahl;
}


void haltestelle_t::walk_away(uint32 passengers) const
{
	// Limited to the largest int, because a bigger amount would turn negative and end the loop at
	// once.
	int left = passengers > 0x7FFFFFFF ? 0x7FFFFFFF : (int)passengers;
	for(const tile_t &t : tiles) {
		if(left <= 0) {
			break;
		}
		const koord3d pos = t.grund->get_pos();
		pedestrian_t::generate_pedestrians_around(pos, left);
		interrupt_check("haltestelle_t::liefere_an()");
	}
}


// --- texts ------------------------------------------------------------------------------

void haltestelle_t::info(cbuffer_t &buf) const
{
	const int happy = (int)financial_history[0][HALT_HAPPY];
	const int unhappy = (int)financial_history[0][HALT_UNHAPPY];
	const int no_route = (int)financial_history[0][HALT_NOROUTE];
	// Only the smiling face is looked up in the font; its answer decides for both faces.
	if(has_character(0x263A)) {
		buf.printf(translator::translate("Passengers %d %s, %d %s, %d no route"), happy, "\xE2\x98\xBA", unhappy,
			"\xE2\x98\xB9", no_route);
	}
	else {
		// without the faces in the font, words: the control characters 30 and
		// 31 would be drawn as the missing-glyph box
		buf.printf(translator::translate("Passengers %d %s, %d %s, %d no route"), happy, translator::translate("happy"),
			unhappy, translator::translate("unhappy"), no_route);
	}
	buf.append("\n\n");
}


void haltestelle_t::get_freight_info(cbuffer_t &buf)
{
	// When nothing has changed the buffer is left as it is, so the caller must keep its text
	// between calls. The flag is shared: a second buffer would stay unfilled after the first one
	// was served.
	if(!freight_info_dirty) {
		return;
	}
	freight_info_dirty = false;
	buf.clear();
	for(const vector_tpl<ware_t> *warray : waiting_goods) {
		if(warray) {
			freight_list_sorter_t::sort_freight(*warray, buf, (freight_list_sorter_t::sort_mode_t)freight_sort_mode,
				nullptr, "waiting");
		}
	}
}


void haltestelle_t::get_short_freight_info(cbuffer_t &buf) const
{
	bool any = false;
	for(uint32 i = 0; i < goods_manager_t::get_count(); i++) {
		const goods_desc_t *desc = goods_manager_t::get_info((uint16)i);
		const uint32 sum = get_ware_summe(desc);
		// This also skips a missing description, for which the sum is 0, before desc is used
		// below.
		if(sum == 0) {
			continue;
		}
		// The separator goes before each entry but the first, so none trails at the end.
		if(any) {
			buf.append(", ");
		}
		buf.printf("%d%s %s", (int)sum, translator::translate(desc->get_mass()), translator::translate(desc->get_name()));
		any = true;
	}
	if(any) {
		buf.append(" ");
		buf.append(translator::translate("waiting"));
	}
	else {
		buf.append(translator::translate("no goods waiting"));
	}
	buf.append("\n");
}


void haltestelle_t::open_info_window()
{
	window_services().open_stop_window(self);
}

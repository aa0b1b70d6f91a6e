// The registry of vehicle kinds: sorted lists per waytype, look-up by name,
// and the speed bonus table with its savegame record.

#include "vehikelbauer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "../dataobj/loadsave.h"
#include "../dataobj/tabfile.h"
#include "../dataobj/translator.h"
#include "../descriptor/goods_desc.h"
#include "../descriptor/vehicle_desc.h"
#include "../utils/kelrandom.h"
#include "../utils/log.h"
#include "../player/kelplay.h"
#include "../vehicle/rail_vehicle.h"
#include "../vehicle/road_vehicle.h"
#include "../vehicle/air_vehicle.h"
#include "../vehicle/water_vehicle.h"

// Registration files each kind under its name and appends it to one list per sort order of its
// waytype; sort_lists then puts those lists in order and has to run again after later
// registrations. The two searches walk the list of order 0, filter it by what the train needs, and
// rank the rest by engine_score, or by car_comparison when there is freight to carry. Since ties
// keep the earlier kind, the sorting also influences which vehicle is chosen. The speed bonus
// comes from dated records, read from the config file or a savegame, and falls back to the engines
// in the same lists.
desc_registry_t<const vehicle_desc_t> vehicle_builder_t::desc_table("vehicle");
slist_tpl<const vehicle_desc_t *> vehicle_builder_t::typ_fahrzeuge[SORT_COUNT][WAYTYPE_INDEX_COUNT];
vector_tpl<bonus_record_t> vehicle_builder_t::speedbonus[SPEEDBONUS_CLASSES];
// One speed per class, in the order of speedbonus_waytype below: 60 for road, 80 for track, 35 for
// water, 350 for air and so on.
const sint32 vehicle_builder_t::default_speedbonus[SPEEDBONUS_CLASSES] = { 60, 80, 35, 350, 80, 200, 60, 60 };
// The sort order that compare_vehicles applies. It is a static because the comparison handed to
// std::stable_sort takes only the two vehicles; sort_lists sets it before sorting.
uint8 vehicle_builder_t::tmp_sort_idx = 0;

namespace {

// The waytype of each speed-bonus class, whose key names it in the file.
const waytype_t speedbonus_waytype[vehicle_builder_t::SPEEDBONUS_CLASSES] = {
	road_wt, track_wt, water_wt, air_wt, monorail_wt, maglev_wt, tram_wt, narrowgauge_wt
};

// Unpowered vehicles sort behind every engine.
sint32 power_key(const vehicle_desc_t *v)
{
	return v->get_power() == 0 ? 134217727 : (sint32)v->get_power();
}

const char *translated_name(const vehicle_desc_t *v)
{
	// The result goes straight into strcmp, which must not get a null pointer.
	const char *name = translator::translate(v->get_name());
	return name ? name : "";
}

// -1, 0 or 1 for a before, equal to or after b.
template<class T> int order(T a, T b)
{
	return a < b ? -1 : (a > b ? 1 : 0);
}

sint64 effective_power(const vehicle_desc_t *d)
{
	// The gear counts in 64ths, so 64 leaves the power as it is: power 1000 with gear 96 gives
	// 1500. The product is formed in 64 bits before the division.
	return (sint64)d->get_power() * d->get_gear() / 64;
}

// The score of an engine for a train of target_weight at target_speed,
// without its random or fixed term.
sint64 engine_score(const vehicle_desc_t *d, uint32 target_weight, sint32 target_speed)
{
	const sint64 power = effective_power(d);
	const sint64 speed = d->get_topspeed();
	// The 1 added to the running cost keeps the divisor above zero for a kind that costs nothing
	// to run. Example: effective power 1000, running cost 99, speed 100, weight 80000 and price
	// 2500000 give 1000 + 100 - 80 - 100 = 920.
	sint64 score = power * 100 / ((sint64)d->get_running_cost() + 1);
	score += speed;
	score -= (sint64)d->get_weight() / 1000;
	score -= (sint64)d->get_price() / 25000;
	// Being too slow costs points but does not exclude the engine, so a slow one can still win
	// when nothing better exists.
	if(speed < target_speed) {
		score -= 250;
	}
	// The pull falls with the square of the speed. Continuing the example with a target weight of
	// 300: 1000 / (10000 / 2500 + 1) = 200, less 80 + 300 leaves -180, so the score drops from 920
	// to 740. Surplus pull earns nothing.
	const sint64 pull = power / (speed * speed / 2500 + 1);
	const sint64 shortfall = pull - ((sint64)d->get_weight() / 1000 + target_weight);
	if(shortfall < 0) {
		score += shortfall;
	}
	return score;
}

// Whether a kind has room for goods of the freight's category.
bool carries(const vehicle_desc_t *d, const goods_desc_t *freight)
{
	const goods_desc_t *own = d->get_freight_type();
	// Goods match by category, so a kind made for another good of the same category passes too.
	// The freight must not be null; both searches test that first.
	return d->get_capacity() != 0 && own != nullptr && own->get_catg_index() == freight->get_catg_index();
}

// How a car compares with the current choice: below 0 it is better.
sint32 car_comparison(const vehicle_desc_t *d, const vehicle_desc_t *choice, uint32 target_weight, uint16 month_now)
{
	// Each criterion adds or subtracts its weight, and a tie counts against the candidate. Better
	// value but equal speed and price, without a target weight, gives -20 + 10 + 5 = -5, so the
	// candidate is still the better one.
	sint32 s = 0;
	const sint64 value = (sint64)d->get_capacity() * 1000 / ((sint64)d->get_running_cost() + 1);
	const sint64 choice_value = (sint64)choice->get_capacity() * 1000 / ((sint64)choice->get_running_cost() + 1);
	s += value > choice_value ? -20 : 20;
	if(target_weight != 0) {
		s += effective_power(d) > effective_power(choice) ? -10 : 10;
	}
	s += d->get_topspeed() > choice->get_topspeed() ? -10 : 10;
	s += d->get_price() < choice->get_price() ? -5 : 5;
	if(month_now != 0 && d->is_retired(month_now)) {
		s += 5;
	}
	return s;
}

} // namespace


// Looks for an engine when target_freight is null, otherwise for a car with room for it. Random
// draws enter both choices, so equal requests may give different kinds, and changing the filters
// or the list order changes how the draws fall on the candidates.
const vehicle_desc_t *vehicle_builder_t::vehikel_search(waytype_t wt, uint16 month_now, uint32 target_weight,
	sint32 target_speed, const goods_desc_t *target_freight, bool include_electric, bool not_obsolete)
{
	if(target_weight == 0 && target_freight == nullptr) {
		return nullptr;
	}
	const vehicle_desc_t *choice = nullptr;
	// Only a score above this start value can be chosen at all.
	sint64 best = -100000;
	for(const vehicle_desc_t *d : typ_fahrzeuge[0][get_waytype_index(wt)]) {
		// Road kinds must be able to lead, and track kinds must have no trailer constraints; other
		// waytypes pass this test unfiltered.
		if(wt == road_wt ? !d->can_lead(nullptr) : (wt == track_wt && d->get_trailer_count() != 0)) {
			continue;
		}
		// A target weight asks for a kind that pulls, also when freight is wanted: it needs power,
		// must be able to stand at the front, and may be electric only on request.
		if(target_weight != 0
			&& (d->get_power() == 0 || !d->can_follow(nullptr) || (!include_electric && d->get_engine_type() == vehicle_desc_t::electric))) {
			continue;
		}
		if(d->get_waytype() != wt || d->is_future(month_now) || (not_obsolete && d->is_retired(month_now))) {
			continue;
		}
		if(target_freight == nullptr) {
			if(d->get_capacity() != 0 || !d->can_follow(nullptr)) {
				continue;
			}
			// The random term lets engines of similar score take turns, while a clearly better one
			// still wins.
			const sint64 score = (sint64)kelrand(100) + engine_score(d, target_weight, target_speed);
			if(score > best) {
				best = score;
				choice = d;
				dbg->message("vehicle_builder_t::vehikel_search()", "Found engine %s", d->get_name());
			}
			continue;
		}
		if(!carries(d, target_freight)) {
			continue;
		}
		// The first suitable car is taken without a draw. Later ones replace it when the draw
		// exceeds their comparison, so a moderately worse car has a chance as well.
		if(choice == nullptr || (sint32)kelrand(25) > car_comparison(d, choice, target_weight, month_now)) {
			choice = d;
			dbg->message("vehicle_builder_t::vehikel_search()", "Found car %s", d->get_name());
		}
	}
	if(choice == nullptr) {
		dbg->warning("vehicle_builder_t::vehikel_search()", "could not find a suitable vehicle! (speed %i, weight %i)",
			(int)target_speed, (int)target_weight);
	}
	return choice;
}


// Chooses a kind to couple behind prev_veh without any random draw, so the same lists and
// arguments give the same result. Of target_power only zero or non-zero matters; the amount is not
// compared.
const vehicle_desc_t *vehicle_builder_t::get_best_matching(waytype_t wt, uint16 month_now, uint32 target_weight,
	uint32 target_power, sint32 target_speed, const goods_desc_t *target_freight, bool not_obsolete,
	const vehicle_desc_t *prev_veh, bool is_last)
{
	const vehicle_desc_t *choice = nullptr;
	sint64 best = -100000;
	for(const vehicle_desc_t *d : typ_fahrzeuge[0][get_waytype_index(wt)]) {
		if(target_power != 0 && d->get_power() == 0) {
			continue;
		}
		if(!d->can_follow(prev_veh)) {
			continue;
		}
		// A single null trailer entry marks a kind that nothing may follow. Such a kind is refused
		// inside the train, while the last place needs either no constraints or a null first
		// entry. A longer list that begins with null fits both places.
		const bool must_be_last = d->get_trailer_count() == 1 && d->get_trailer(0) == nullptr;
		if(is_last ? !(d->get_trailer_count() == 0 || d->get_trailer(0) == nullptr) : must_be_last) {
			continue;
		}
		// Powered electric kinds are never chosen here. With neither weight nor freight given, the
		// search goes on, but only among kinds without capacity.
		if(d->get_waytype() != wt || d->is_future(month_now)
			|| (d->get_power() > 0 && d->get_engine_type() == vehicle_desc_t::electric)
			|| (target_weight == 0 && target_freight == nullptr && d->get_capacity() != 0)
			|| (not_obsolete && d->is_retired(month_now))) {
			continue;
		}
		if(target_freight == nullptr) {
			const sint64 score = 50 + engine_score(d, target_weight, target_speed);
			if(score > best) {
				best = score;
				choice = d;
				dbg->message("vehicle_builder_t::get_best_matching()", "Found engine %s", d->get_name());
			}
			continue;
		}
		if(!carries(d, target_freight)) {
			continue;
		}
		// The limit of 12 lets better value suffice alone: at worst it gives -20 + 10 + 10 + 5 + 5
		// = 10. Without a target weight, being both faster and cheaper also suffices, with 20 - 10
		// - 5 = 5.
		if(choice == nullptr || car_comparison(d, choice, target_weight, month_now) < 12) {
			choice = d;
			dbg->message("vehicle_builder_t::get_best_matching()", "Found car %s", d->get_name());
		}
	}
	if(choice == nullptr) {
		dbg->warning("vehicle_builder_t::get_best_matching()", "could not find a suitable vehicle! (speed %i, weight %i)",
			(int)target_speed, (int)target_weight);
	}
	return choice;
}


// The new kind goes to the end of its lists, so they are out of order until sort_lists runs.
bool vehicle_builder_t::register_desc(vehicle_desc_t *desc)
{
	const uint8 index = get_waytype_index(desc->get_waytype());

	if(const vehicle_desc_t *old = desc_table.enter(desc)) {
		// The old kind leaves the lists it is in, also when the new one has
		// another waytype.
		const uint8 old_index = get_waytype_index(old->get_waytype());
		for(uint8 s = 0; s < SORT_COUNT; s++) {
			typ_fahrzeuge[s][old_index].remove(old);
		}
	}
	for(uint8 s = 0; s < SORT_COUNT; s++) {
		typ_fahrzeuge[s][index].append(desc);
	}
	return true;
}


// Says whether a sorts before b: first by freight, then by the key of tmp_sort_idx, then by a
// common chain of tie-breakers. Kinds equal in all of these give false both ways, as the sort
// requires.
bool vehicle_builder_t::compare_vehicles(const vehicle_desc_t *a, const vehicle_desc_t *b)
{
	int cmp = 0;

	// Passengers, then mail, then special freight, then the categories.
	const goods_desc_t *fa = a->get_freight_type(), *fb = b->get_freight_type();
	// A kind without freight counts as category 0 with goods index 0, so it sorts together with
	// the goods of that index.
	const uint8 ca = fa ? fa->get_catg() : 0, cb = fb ? fb->get_catg() : 0;
	cmp = order(ca, cb);
	if(cmp == 0 && ca == 0) {
		cmp = order(fa ? fa->get_index() : 0, fb ? fb->get_index() : 0);
	}
	if(cmp != 0) {
		return cmp < 0;
	}

	switch(tmp_sort_idx) {
		case 0:
			cmp = strcmp(translated_name(a), translated_name(b));
			break;
		// No key of its own: this order is decided by the tie-breakers below, beginning with
		// capacity.
		case 1:
			break;
		case 2:
			cmp = order(a->get_price(), b->get_price());
			if(cmp == 0) {
				cmp = order(a->get_running_cost(), b->get_running_cost());
			}
			break;
		case 3:
			cmp = order(a->get_running_cost(), b->get_running_cost());
			if(cmp == 0) {
				cmp = order(a->get_price(), b->get_price());
			}
			break;
		case 4:
			// Compares running cost per unit of capacity by cross-multiplying, which avoids
			// rounding and division by zero. Cost 30 for 20 units against 40 for 40 units compares
			// 1200 with 800, so the first sorts later.
			cmp = order((uint32)a->get_running_cost() * b->get_capacity(), (uint32)b->get_running_cost() * a->get_capacity());
			break;
		case 5:
			cmp = order(a->get_topspeed(), b->get_topspeed());
			break;
		case 6:
			cmp = order(power_key(a), power_key(b));
			break;
		case 7:
			cmp = order(a->get_weight(), b->get_weight());
			break;
		case 8:
			cmp = order(a->get_intro_date(), b->get_intro_date());
			if(cmp == 0) {
				cmp = order(a->get_retire_date(), b->get_retire_date());
			}
			break;
		case 9:
			cmp = order(a->get_retire_date(), b->get_retire_date());
			if(cmp == 0) {
				cmp = order(a->get_intro_date(), b->get_intro_date());
			}
			break;
		default:
			break;
	}
	if(cmp != 0) {
		return cmp < 0;
	}

	cmp = order(a->get_capacity(), b->get_capacity());
	if(cmp == 0) {
		// Without capacity and power a vehicle is no engine of any kind.
		const uint8 ea = (a->get_capacity() == 0 && a->get_power() == 0) ? 0 : a->get_engine_type();
		const uint8 eb = (b->get_capacity() == 0 && b->get_power() == 0) ? 0 : b->get_engine_type();
		cmp = order(ea, eb);
	}
	if(cmp == 0) {
		cmp = order(a->get_topspeed(), b->get_topspeed());
	}
	if(cmp == 0) {
		cmp = order(power_key(a), power_key(b));
	}
	if(cmp == 0) {
		cmp = order(a->get_intro_date(), b->get_intro_date());
	}
	if(cmp == 0) {
		cmp = strcmp(translated_name(a), translated_name(b));
	}
	return cmp < 0;
}


void vehicle_builder_t::sort_lists()
{
	dbg->message("vehicle_builder_t::sort_lists()", "called");
	for(uint8 s = 0; s < SORT_COUNT; s++) {
		tmp_sort_idx = s;
		for(uint8 w = 0; w < WAYTYPE_INDEX_COUNT; w++) {
			slist_tpl<const vehicle_desc_t *> &list = typ_fahrzeuge[s][w];
			if(list.empty()) {
				continue;
			}
			// The linked list is emptied into a vector because std::stable_sort needs random
			// access, and is refilled in sorted order afterwards.
			vector_tpl<const vehicle_desc_t *> sorted(list.get_count());
			while(!list.empty()) {
				sorted.append(list.remove_first());
			}
			// Stable, so that kinds of equal keys keep the order in which they
			// were read on every platform.
			std::stable_sort(sorted.begin(), sorted.end(), compare_vehicles);
			for(const vehicle_desc_t *v : sorted) {
				list.append(v);
			}
		}
	}
}


bool vehicle_builder_t::successfully_loaded()
{
	sort_lists();
	return true;
}


const vehicle_desc_t *vehicle_builder_t::get_info(const char *name)
{
	return desc_table.get(name);
}


const slist_tpl<const vehicle_desc_t *> &vehicle_builder_t::get_info(waytype_t wt, uint8 sortkey)
{
	// An unknown sort key falls back to order 0. The caller gets a reference to the live list,
	// which later registering, sorting or resetting changes.
	return typ_fahrzeuge[sortkey < SORT_COUNT ? sortkey : 0][get_waytype_index(wt)];
}


// The path is joined without a separator, so objfilename has to end with one. If the file cannot
// be opened, the present records stay untouched.
bool vehicle_builder_t::speedbonus_init(const std::string &objfilename)
{
	tabfile_t file;
	if(!file.open((objfilename + "config/speedbonus.tab").c_str())) {
		dbg->warning("vehicle_builder_t::speedbonus_init()", "Can't read speedbonus.tab");
		return false;
	}
	tabfileobj_t contents;
	file.read(contents);

	for(uint8 c = 0; c < SPEEDBONUS_CLASSES; c++) {
		speedbonus[c].clear();
		// The first element holds the count and the numbers follow it; the array belongs to this
		// function, which deletes it below. The numbers 1950,60,1980,80 become the records (23400,
		// 60) and (23760, 80), with dates in months.
		sint32 *values = contents.get_ints(waytype_to_key(speedbonus_waytype[c]));
		sint32 count = values[0];
		if(count & 1) {
			dbg->warning("vehicle_builder_t::speedbonus_init()", "Ill formed line in speedbonus.tab\nFormat is year,speed[,year,speed]!");
			count--;
		}
		for(sint32 i = 0; i < count; i += 2) {
			const sint64 monthyear = std::clamp<sint64>((sint64)values[i + 1] * 12, INT32_MIN, INT32_MAX);
			// Records keep the order of the file, and get_speedbonus relies on ascending dates.
			speedbonus[c].append(bonus_record_t{ (sint32)monthyear, values[i + 2] });
		}
		delete[] values;
	}
	return true;
}


sint32 vehicle_builder_t::get_speedbonus(sint32 monthyear, waytype_t wt)
{
	const uint8 c = get_speedbonus_class(wt);
	// Month 0 stands for no date and gets the default, even when records exist.
	if(monthyear == 0) {
		return default_speedbonus[c];
	}

	const vector_tpl<bonus_record_t> &records = speedbonus[c];
	if(!records.empty()) {
		// Outside the recorded span the nearest end record applies unchanged; there is no
		// extrapolation.
		if(monthyear < records[0].monthyear) {
			return records[0].speed;
		}
		if(monthyear >= records.back().monthyear) {
			return records.back().speed;
		}
		// A record at or before the date followed by one after it exists,
		// because the first is not after the date and the last is.
		for(uint32 i = 0; i + 1 < records.get_count(); i++) {
			const bonus_record_t &r0 = records[i], &r1 = records[i + 1];
			if(r0.monthyear <= monthyear && monthyear < r1.monthyear) {
				// Linear interpolation in 64 bits. Between (23400, 60) and (23760, 80), month
				// 23580 gives 60 + 20 * 180 / 360 = 70. The condition above makes the divisor at
				// least 1.
				const sint64 step = ((sint64)r1.speed - r0.speed) * ((sint64)monthyear - r0.monthyear);
				return (sint32)(r0.speed + step / ((sint64)r1.monthyear - r0.monthyear));
			}
		}
		return records.back().speed;
	}

	// Without records: the average of the engines available at the date.
	const uint16 date = (uint16)monthyear;
	sint64 sum = 0;
	sint64 count = 0;
	for(const vehicle_desc_t *v : typ_fahrzeuge[0][get_waytype_index(wt)]) {
		// The introduction month counts as available, the retirement month no longer does.
		if(v->get_power() > 0 && (date == 0 || (v->get_intro_date() <= date && date < v->get_retire_date()))) {
			sum += v->get_topspeed();
			count++;
		}
	}
	return count ? (sint32)(sum / count) : default_speedbonus[c];
}


// Writes or reads, class by class, a count followed by that many pairs of month and speed. Saving
// and loading must keep the same order of fields.
void vehicle_builder_t::rdwr_speedbonus(loadsave_t *file)
{
	for(uint8 c = 0; c < SPEEDBONUS_CLASSES; c++) {
		sint32 count = (sint32)speedbonus[c].get_count();
		file->rdwr_long(count);
		if(file->is_saving()) {
			for(bonus_record_t &r : speedbonus[c]) {
				file->rdwr_long(r.monthyear);
				file->rdwr_long(r.speed);
			}
			continue;
		}
		speedbonus[c].clear();
		// The count comes from the file: the records are read one by one and
		// only as long as the file holds them.
		for(sint32 i = 0; i < count && !file->had_short_read(); i++) {
			bonus_record_t r{ 0, 0 };
			file->rdwr_long(r.monthyear);
			file->rdwr_long(r.speed);
			// A record cut off in the middle is dropped; the complete ones before it stay.
			if(file->had_short_read()) {
				break;
			}
			speedbonus[c].append(r);
		}
		// Loading stops here, so the classes after this one keep the records they had before.
		if(file->had_short_read()) {
			dbg->error("vehicle_builder_t::rdwr_speedbonus()", "speed bonus records end early");
			return;
		}
	}
}


// Names, lists and records are emptied together, so that no list still offers a kind that the name
// look-up no longer knows.
void vehicle_builder_t::reset()
{
	desc_table.reset();
	for(auto &orders : typ_fahrzeuge) {
		for(auto &list : orders) {
			list.clear();
		}
	}
	for(auto &records : speedbonus) {
		records.clear();
	}
	tmp_sort_idx = 0;
}


vehicle_t *vehicle_builder_t::build(koord3d k, player_t *player, convoi_t *cnv, const vehicle_desc_t *vb)
{
	vehicle_t *v = nullptr;
	switch(vb->get_waytype()) {
		case road_wt:
			v = new road_vehicle_t(k, vb, player, cnv);
			break;
		case track_wt:
		case tram_wt:
		case monorail_wt:
		case maglev_wt:
		case narrowgauge_wt:
			// The rail waytypes share one factory function, which picks the object to create; the
			// other waytypes construct theirs directly.
			v = rail_vehicle_t::build(k, vb, player, cnv);
			break;
		case water_wt:
			v = new water_vehicle_t(k, vb, player, cnv);
			break;
		case air_wt:
			v = new air_vehicle_t(k, vb, player, cnv);
			break;
		default:
			dbg->fatal("vehicle_builder_t::build()", "cannot built a vehicle with waytype %i", (int)vb->get_waytype());
	}
	// The price is booked as a negative amount, an expense, at the place of building. Without a
	// player the vehicle is created and nothing is booked.
	if(player) {
		player->book_new_vehicle(-(sint64)vb->get_price(), k.get_2d(), vb->get_waytype());
	}
	return v;
}

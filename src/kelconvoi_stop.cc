// A convoy at a stop: the loading passes the stop asks for, the revenue of
// the legs between stops, and the decision to stay or leave.

#include "kelconvoi.h"

#include <algorithm>

#include "boden/grund.h"
#include "dataobj/environment.h"
#include "dataobj/schedule.h"
#include "descriptor/goods_desc.h"
#include "descriptor/vehicle_desc.h"
#include "kelhalt.h"
#include "kelintr.h"
#include "kelline.h"
#include "kelworld.h"
#include "player/kelplay.h"
#include "vehicle/vehicle.h"

namespace {

grund_t *ground_at(const koord3d &k)
{
	return karte_t::world ? karte_t::world->lookup(k) : nullptr;
}

// The height a way is driven at: the ground's height plus its way offset
// in height steps.
sint32 way_height(const grund_t *gr)
{
	const sint32 step = std::max<sint32>(1, env_t::pak_tile_height_step);
	return gr->get_pos().z + gr->get_weg_yoff() / step;
}

// The ground behind a platform tile that continues the way at height h:
// one at exactly h, or one or two levels below whose way rises to h.
const grund_t *ground_behind(koord k, sint32 h)
{
	if(h < -128 || h > 127) {
		return nullptr;
	}
	if(const grund_t *gr = ground_at(koord3d(k, (sint8)h))) {
		return gr;
	}
	for(sint32 below = 1; below <= 2; below++) {
		if(h - below < -128) {
			break;
		}
		const grund_t *gr = ground_at(koord3d(k, (sint8)(h - below)));
		if(gr && way_height(gr) == h) {
			return gr;
		}
	}
	return nullptr;
}

// The longest shift that still counts: one world month.
constexpr sint32 MAX_WAITING_SHIFT = 16;

} // namespace


void convoi_t::laden()
{
	if(state == EDIT_SCHEDULE) {
		return;
	}
	wait_lock = 4000 + (sint32)(self.get_id() % 1024);
	if(schedule == nullptr || schedule->empty()) {
		return;
	}
	const halthandle_t halt = haltestelle_t::get_halt(schedule->get_current_entry().pos, owner);
	if(!halt.is_bound()) {
		return;
	}
	const player_t *public_player = karte_t::world ? karte_t::world->get_public_player() : nullptr;
	if(halt->get_owner() == owner || (public_player && halt->get_owner() == public_player)) {
		halt->request_loading(self);
	}
}


uint8 convoi_t::count_vehicles_at_platform(halthandle_t halt) const
{
	const vehicle_t *v0 = vehicle[0];
	const grund_t *gr = ground_at(v0->get_pos());
	if(gr == nullptr) {
		return 0;
	}
	if(gr->is_water()) {
		return anz_vehikel;
	}
	const sint32 h = way_height(gr);
	const koord back = koord::from_ribi[ribi_t::backwards[v0->get_direction() & ribi_t::all]];
	// The front tile counts whole, whatever part of it the front vehicle
	// covers.
	sint32 room = -(sint32)v0->get_desc()->get_length();
	uint8 k = 0;
	koord pos = gr->get_pos().get_2d();
	// The walk runs straight back and ends at the map's edge at the latest.
	while(gr && gr->get_halt() == halt) {
		room += 16;
		while(room >= 0) {
			k++;
			if(k == anz_vehikel) {
				return k;
			}
			room -= vehicle[k]->get_desc()->get_length();
		}
		if(back == koord(0, 0)) {
			break;
		}
		pos += back;
		gr = ground_behind(pos, h);
	}
	return k;
}


void convoi_t::book_trip_speed()
{
	if(speed_sample_count != 0) {
		sint64 &average = financial_history[0][CONVOI_MAXSPEED];
		average = (average * maxspeed_average_count + get_speedbonus_kmh()) / (maxspeed_average_count + 1);
		maxspeed_average_count++;
	}
	speed_sample_count = 0;
	speed_sample_sum = 0;
}


void convoi_t::book_gewinn(sint64 gewinn)
{
	if(gewinn == 0) {
		return;
	}
	jahresgewinn += gewinn;
	book(gewinn, CONVOI_PROFIT);
	book(gewinn, CONVOI_REVENUE);
}


void convoi_t::hat_gehalten(halthandle_t halt)
{
	if(anz_vehikel == 0 || vehicle[0] == nullptr || schedule == nullptr || schedule->empty() || !halt.is_bound()) {
		return;
	}
	const uint8 vehicles_loading = count_vehicles_at_platform(halt);

	vector_tpl<halthandle_t> destination_halts;
	get_destination_halts(halt, destination_halts);

	const uint8 count = schedule->get_count();
	const koord3d &next_pos = schedule->entries[(schedule->get_current_stop() + 1u) % count].pos;
	const grund_t *next_gr = ground_at(next_pos);
	// Before a depot everything leaves the vehicles and nothing boards.
	const bool unload_all = next_gr && next_gr->get_depot();
	const koord front_pos = vehicle[0]->get_pos().get_2d();
	const waytype_t wt = schedule->get_waytype();

	uint32 wait_time = 2000;
	sint64 gewinn = 0;
	bool changed = false;
	const goods_desc_t *unfilled_freight = nullptr;
	bool unfilled = false;

	for(uint8 i = 0; i < vehicles_loading; i++) {
		vehicle_t *v = vehicle[i];
		const vehicle_desc_t *desc = v->get_desc();
		const goods_desc_t *freight = desc->get_freight_type();

		if(v->get_revenue_from() != v->get_pos()) {
			const sint64 revenue = v->calc_revenue(v->get_revenue_from(), v->get_pos());
			if(owner) {
				owner->book_revenue(revenue, front_pos, wt, freight ? freight->get_index() : 0);
			}
			gewinn += revenue;
			v->set_revenue_from(v->get_pos());
		}

		uint16 amount = v->unload_cargo(halt, unload_all);
		if(!no_load && !unload_all && v->get_total_cargo() < desc->get_capacity()) {
			// A wagon behind one that stayed short of the same goods would
			// only find what the first could not take.
			const bool skip = unfilled && amount == 0 && freight && unfilled_freight
				&& freight->get_catg_index() == unfilled_freight->get_catg_index();
			if(!skip) {
				amount = (uint16)(amount + v->load_cargo(halt, destination_halts));
			}
			if(v->get_total_cargo() < desc->get_capacity()) {
				unfilled = true;
				unfilled_freight = freight;
			}
		}
		if(amount != 0) {
			const uint32 t = (uint32)amount * desc->get_loading_time() / std::max<uint32>(desc->get_capacity(), 1);
			wait_time = std::max(wait_time, t);
			changed = true;
			v->calc_image();
		}
	}

	if(changed) {
		freight_info_resort = true;
		halt->recalc_status();
		calc_loading();
		recalc_weights = true;
	}

	const schedule_entry_t &entry = schedule->get_current_entry();
	loading_limit = entry.minimum_loading;

	book_trip_speed();
	book_gewinn(gewinn);

	if(loading_level < loading_limit && !no_load) {
		bool stay = entry.waiting_time_shift <= 0;
		if(!stay) {
			// Shifts beyond a month's (only a hand-written schedule or a
			// damaged record has them) wait a month.
			const sint32 shift = std::min<sint32>(entry.waiting_time_shift, MAX_WAITING_SHIFT);
			const uint32 ticks = karte_t::world ? karte_t::world->get_ticks() : 0;
			const uint32 month = karte_t::world ? karte_t::world->ticks_per_world_month() : 0;
			stay = ticks - arrival_time <= (month >> (MAX_WAITING_SHIFT - shift));
		}
		if(stay) {
			interrupt_check("convoi_t::hat_gehalten");
			wait_lock = (sint32)wait_time;
			return;
		}
	}

	if(!withdraw || (loading_level > 0 && !goods_catg_index.empty())) {
		calc_speedbonus_kmh();
		for(uint8 i = 0; i < anz_vehikel; i++) {
			const vehicle_t *v = vehicle[i];
			book((sint64)v->get_desc()->get_capacity() - v->get_total_cargo(), CONVOI_FREE_CAPACITY);
		}
		schedule->set_current_stop((uint8)((schedule->get_current_stop() + 1u) % count));
		state = ROUTING_1;
		loading_limit = 0;
		interrupt_check("convoi_t::hat_gehalten");
		wait_lock = (sint32)wait_time;
		return;
	}

	// A withdrawn convoy that has delivered everything is done.
	self_destruct();
}


void convoi_t::calc_gewinn()
{
	if(anz_vehikel == 0 || vehicle[0] == nullptr) {
		return;
	}
	const koord front_pos = vehicle[0]->get_pos().get_2d();
	const waytype_t wt = schedule ? schedule->get_waytype() : get_waytype();
	sint64 gewinn = 0;
	for(uint8 i = 0; i < anz_vehikel; i++) {
		vehicle_t *v = vehicle[i];
		const goods_desc_t *freight = v->get_desc()->get_freight_type();
		const sint64 revenue = v->calc_revenue(v->get_revenue_from(), v->get_pos());
		if(owner) {
			owner->book_revenue(revenue, front_pos, wt, freight ? freight->get_index() : 0);
		}
		gewinn += revenue;
		v->set_revenue_from(v->get_pos());
	}
	book_trip_speed();
	book_gewinn(gewinn);
}


sint32 convoi_t::calc_loading()
{
	uint32 capacity = 0;
	uint32 loaded = 0;
	for(uint8 i = 0; i < anz_vehikel; i++) {
		capacity += vehicle[i]->get_desc()->get_capacity();
		loaded += vehicle[i]->get_total_cargo();
	}
	loading_level = capacity > 0 ? (sint32)(loaded * 100 / capacity) : 100;
	loading_limit = 0;
	recalc_weights = true;
	return loading_level;
}

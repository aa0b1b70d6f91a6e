// The passenger AI's check of its bus and air lines: it deletes a line
// without convoys, renews the obsolete vehicles of a loss-making line, and
// adds or removes a convoy by how full the line runs. At most one line is
// changed per check.

#include "ai_passenger.h"

#include "../kelconvoi.h"
#include "../kelline.h"
#include "../kellinemgmt.h"
#include "../kelworld.h"
#include "../bauer/goods_manager.h"
#include "../bauer/vehikelbauer.h"
#include "../dataobj/schedule.h"
#include "../descriptor/vehicle_desc.h"
#include "../utils/kelrandom.h"
#include "../utils/log.h"
#include "../vehicle/vehicle.h"


namespace {

// The replacement engine's power for a renewal.
const uint32 RENEWAL_POWER = 50;
// A line whose free share of seats is at most this adds a convoy ...
const sint64 FULL_RATIO = 9;
// ... and one whose free share is at least this gives one up.
const sint64 EMPTY_RATIO = 41;
// The minimum load at the second stop that marks an air line whose every
// other aeroplane waits at the first stop instead.
const uint8 AIR_WAIT_LOAD = 90;

const vehicle_desc_t *first_type(convoihandle_t cnv)
{
	return cnv.is_bound() && cnv->front() ? cnv->front()->get_desc() : nullptr;
}

} // namespace


void ai_passenger_t::check_lines()
{
	vector_tpl<linehandle_t> lines;
	simlinemgmt.get_lines(kelline_t::line, &lines);
	const uint32 n = lines.get_count();
	if(n == 0) {
		return;
	}
	const uint32 s = n < 2 ? 0 : kelrand(n);
	const bool timeline = karte_t::world->get_settings().get_use_timeline();
	for(uint32 i = 0; i < n; i++) {
		linehandle_t line = lines[(s + i) % n];
		const kelline_t::linetype type = line->get_linetype();
		if(type != kelline_t::truckline && type != kelline_t::airline) {
			continue;
		}
		if(line->count_convoys() == 0) {
			dbg->message("ai_passenger_t::check_lines()", "delete empty line %s", line->get_name());
			simlinemgmt.delete_line(line);
			return;
		}
		const schedule_t *plan = line->get_schedule();
		if(plan == nullptr || plan->empty()) {
			// the company never makes a line without stops; one without
			// them (from an edited or damaged game) is left alone
			continue;
		}
		const vehicle_desc_t *line_type = first_type(line->get_convoy(0));

		if(line->get_finance_history(0, kelline_t::LINE_PROFIT) < 0 && line->count_convoys() >= 2 && timeline &&
			line_type != nullptr) {
			vector_tpl<convoihandle_t> obsolete;
			uint32 old_capacity = 0;
			for(uint32 c = 0; c < line->count_convoys(); c++) {
				convoihandle_t cnv = line->get_convoy(c);
				if(cnv->has_obsolete_vehicles()) {
					obsolete.append(cnv);
					const vehicle_desc_t *t = first_type(cnv);
					old_capacity += t ? t->get_capacity() : 0;
				}
			}
			if(old_capacity != 0) {
				const waytype_t wt = line_type->get_waytype();
				const sint32 speed = karte_t::world->get_average_speed(wt);
				const vehicle_desc_t *new_type = vehicle_builder_t::vehikel_search(wt, get_date(), RENEWAL_POWER, speed,
					goods_manager_t::passengers, false, true);
				// Without a replacement type the line is not renewed and
				// its occupancy decides instead.
				if(new_type != nullptr && !new_type->is_retired(get_date()) && new_type != line_type) {
					uint32 new_capacity = 0;
					do {
						if(!convoy_handle_free()) {
							break;
						}
						add_line_convoy(new_type, plan->entries[0].pos, line)->start();
						new_capacity += new_type->get_capacity();
					} while(new_capacity < old_capacity);
					for(convoihandle_t cnv : obsolete) {
						if(cnv.is_bound()) {
							cnv->self_destruct();
						}
					}
					return;
				}
			}
		}

		const sint64 free_seats = line->get_finance_history(0, kelline_t::LINE_CAPACITY);
		const sint64 carried = line->get_finance_history(0, kelline_t::LINE_TRANSPORTED_GOODS);
		if(free_seats + carried == 0) {
			continue;
		}
		const sint64 ratio = free_seats * 100 / (free_seats + carried);
		if(ratio <= FULL_RATIO) {
			if(!convoy_handle_free() || line_type == nullptr) {
				continue;
			}
			convoihandle_t cnv = add_line_convoy(line_type, plan->entries[0].pos, line);
			if(plan->get_count() >= 2 && plan->entries[1].minimum_loading == AIR_WAIT_LOAD && type != kelline_t::truckline &&
				line->count_convoys() % 2 == 0) {
				// every other aeroplane waits for its passengers at the
				// first airport
				schedule_t *own = cnv->get_schedule();
				own->entries[0].minimum_loading = AIR_WAIT_LOAD;
				own->entries[1].minimum_loading = 0;
			}
			cnv->start();
			return;
		}
		if(ratio >= EMPTY_RATIO && line->count_convoys() >= 2) {
			line->get_convoy(0)->self_destruct();
			return;
		}
	}
}

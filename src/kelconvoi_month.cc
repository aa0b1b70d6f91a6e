// What a convoy does at a month's and a year's end, withdrawing it, and the
// commands through which windows change it.

#include "kelconvoi.h"

#include <cstdio>
#include <cstring>

#include "keldepot.h"
#include "kelline.h"
#include "keltool.h"
#include "kelworld.h"
#include "boden/grund.h"
#include "dataobj/scenario.h"
#include "dataobj/schedule.h"
#include "dataobj/settings.h"
#include "dataobj/translator.h"
#include "descriptor/vehicle_desc.h"
#include "ifc/window_services.h"
#include "player/kelplay.h"
#include "utils/log.h"
#include "utils/numparse.h"
#include "vehicle/vehicle.h"


namespace {

void report(player_t *owner, convoihandle_t cnv, koord3d pos)
{
	if(owner) {
		owner->report_vehicle_problem(cnv, pos);
	}
}

// A convoy of the line that loads at a stop and is not full yet: the one a
// waiting empty convoy of the line queues behind.
bool line_has_unfilled_loader(linehandle_t line, convoihandle_t self)
{
	for(convoihandle_t other : line->get_convoys()) {
		if(other.is_bound() && other != self && other->get_state() == convoi_t::LOADING
			&& other->get_loading_level() < other->get_loading_limit()) {
			return true;
		}
	}
	return false;
}

void show_message(const char *text)
{
	const char *t = translator::translate(text);
	window_services().show_news_window(t ? t : text, koord::invalid, NO_IMAGE, 0, false);
}

}


void convoi_t::new_month()
{
	if(anz_vehikel == 0 || vehicle[0] == nullptr) {
		dbg->message("convoi_t::new_month()", "no vehicles => self destruct!");
		self_destruct();
		return;
	}

	if(maxspeed_average_count == 0) {
		sint64 &maxspeed = financial_history[0][CONVOI_MAXSPEED];
		if(speed_sample_count == 0) {
			maxspeed = 0;
		}
		else if(vehicle[0]->get_waytype() == air_wt) {
			maxspeed = speedbonus_kmh;
		}
		else {
			maxspeed = std::min<sint64>(speed_sample_sum / speed_sample_count, speedbonus_kmh);
		}
	}
	maxspeed_average_count = 0;

	for(int month = MAX_MONTHS - 1; month > 0; month--) {
		for(int column = 0; column < MAX_CONVOI_COST; column++) {
			financial_history[month][column] = financial_history[month - 1][column];
		}
	}
	for(int column = 0; column < MAX_CONVOI_COST; column++) {
		financial_history[0][column] = 0;
	}

	switch(state) {
		case NO_ROUTE:
			report(owner, self, vehicle[0]->get_pos());
			break;
		case WAITING_FOR_CLEARANCE_ONE_MONTH:
			state = WAITING_FOR_CLEARANCE_TWO_MONTHS;
			// An empty convoy queued behind a loading one of its line is
			// where it should be.
			if(!(line.is_bound() && loading_level == 0 && line_has_unfilled_loader(line, self))) {
				report(owner, self, koord3d::invalid);
			}
			break;
		case WAITING_FOR_CLEARANCE: {
			state = WAITING_FOR_CLEARANCE_ONE_MONTH;
			sint32 restart_speed = -1;
			if(vehicle[0]->can_enter_tile(restart_speed, 0)) {
				state = DRIVING;
			}
			if(restart_speed >= 0) {
				akt_speed = restart_speed;
			}
			break;
		}
		case CAN_START:
			state = CAN_START_ONE_MONTH;
			break;
		case CAN_START_ONE_MONTH:
		case CAN_START_TWO_MONTHS:
			report(owner, self, koord3d::invalid);
			state = CAN_START_TWO_MONTHS;
			break;
		default:
			break;
	}

	if(!has_obsolete && karte_t::world && karte_t::world->get_settings().get_use_timeline()
		&& karte_t::world->get_current_month() != 0) {
		recalc_obsolete();
	}
}


void convoi_t::new_year()
{
	jahresgewinn = 0;
}


void convoi_t::set_withdraw(bool w)
{
	withdraw = w;
	if(!w || (loading_level > 0 && !goods_catg_index.empty())) {
		return;
	}
	const grund_t *gr = karte_t::world ? karte_t::world->lookup(get_pos()) : nullptr;
	if(state == INITIAL && gr && gr->get_depot()) {
		// A convoy waiting in its depot is simply not withdrawn.
		withdraw = false;
		no_load = false;
		return;
	}
	self_destruct();
}


// --- commands ------------------------------------------------------------------

std::string convoi_t::command_text(char command, convoihandle_t cnv, const char *extra)
{
	char head[32];
	snprintf(head, sizeof(head), "%c,%u", command, (unsigned)(cnv.is_bound() ? cnv.get_id() : 0));
	std::string text = head;
	if(extra && *extra) {
		text += ",";
		text += extra;
	}
	return text;
}


void convoi_t::call_convoi_tool(char command, const char *extra)
{
	if(karte_t::world == nullptr) {
		return;
	}
	tool_t *tool = create_tool(TOOL_CHANGE_CONVOI | SIMPLE_TOOL);
	const std::string text = command_text(command, self, extra);
	tool->default_param = text.c_str();
	// The window acts for the company playing on this machine; the tool
	// checks on every machine that it may act for the convoy's owner.
	karte_t::world->set_tool(tool, karte_t::world->get_active_player());
	delete tool;
}


void convoi_t::execute_command(char command, const char *extra, bool local, bool script)
{
	// Some commands may end the convoy: its handle tells whether it lives on.
	const convoihandle_t me = self;
	const char *arg = extra ? extra : "";
	switch(command) {
		case 'd': {
			const char *text = send_to_depot(local);
			if(local) {
				show_message(text);
			}
			break;
		}

		case 'f':
			open_schedule_window(local && !script);
			break;

		case 'g': {
			if(anz_vehikel == 0 || create_schedule() == nullptr) {
				dbg->warning("convoi_t::execute_command()", "convoy %d has no vehicles for a schedule", (int)self.get_id());
				break;
			}
			schedule_t *s = schedule->copy();
			s->finish_editing();
			bool taken = false;
			if(s->sscanf_schedule(arg)) {
				scenario_t *scen = karte_t::world ? karte_t::world->get_scenario() : nullptr;
				const char *refusal = scen && scen->is_scripted() ? scen->is_schedule_allowed(owner, s) : nullptr;
				if(refusal == nullptr) {
					taken = set_schedule(s);
				}
				else if(local && !script && *refusal) {
					show_message(refusal);
				}
			}
			if(!taken) {
				delete s;
			}
			break;
		}

		case 'l': {
			const char *p = arg;
			const char *stop = p;
			const sint64 line_id = parse_saturating(p, 0, 65535, &stop);
			if(stop == p) {
				break;
			}
			bool has_index = false;
			sint64 index = 0;
			if(*stop == ',') {
				p = stop + 1;
				index = parse_saturating(p, 0, 255, &stop);
				has_index = stop != p;
			}
			linehandle_t l;
			if(line_id > 0 && line_id < linehandle_t::get_size()) {
				l.set_id((uint16)line_id);
			}
			if(!l.is_bound() || l->get_schedule() == nullptr) {
				break;
			}
			if(anz_vehikel == 0 || create_schedule() == nullptr) {
				dbg->warning("convoi_t::execute_command()", "convoy %d has no vehicles for a line", (int)self.get_id());
				break;
			}
			if(schedule->get_type() != l->get_schedule()->get_type()) {
				dbg->warning("convoi_t::execute_command()", "types of convoi and line do not match");
				break;
			}
			set_line(l);
			if(line != l || schedule == nullptr) {
				break;
			}
			const uint8 count = schedule->get_count();
			const sint64 wanted = has_index ? index : l->get_schedule()->get_current_stop();
			schedule->set_current_stop(count == 0 ? 0 : (uint8)std::min<sint64>(wanted, count - 1));
			schedule->finish_editing();
			break;
		}

		case 'n': {
			const bool was = no_load;
			no_load = !no_load;
			if(was) {
				set_withdraw(false);
			}
			break;
		}

		case 's': {
			// A number 1..16 becomes the state as it stands; any other is
			// ignored. A convoy without vehicles, or one in its depot whose
			// vehicles stand off the map, takes none: every state but INITIAL
			// has its steps move vehicles that are on the map.
			const sint64 wanted = parse_saturating(arg, 0, MAX_STATES, nullptr);
			if(wanted < EDIT_SCHEDULE || wanted >= MAX_STATES) {
				break;
			}
			if(anz_vehikel == 0 || vehicle[0] == nullptr || (state == INITIAL && vehicle[0]->get_flag(obj_t::not_on_map))) {
				dbg->warning("convoi_t::execute_command()", "convoy %d without vehicles on the map refuses state %d",
					(int)self.get_id(), (int)wanted);
				break;
			}
			state = (states)wanted;
			if(state == EDIT_SCHEDULE && schedule) {
				schedule->start_editing();
			}
			break;
		}

		case 'w':
			set_withdraw(!withdraw);
			if(me.is_bound()) {
				no_load = withdraw;
			}
			break;

		case 'x': {
			const grund_t *gr = state == INITIAL && karte_t::world ? karte_t::world->lookup(home_depot) : nullptr;
			depot_t *dep = gr ? gr->get_depot() : nullptr;
			if(dep) {
				dep->disassemble_convoi(self, true);
			}
			else {
				self_destruct();
			}
			break;
		}

		default:
			break;
	}
}

// A company's line list and its savegame record.

#include "kellinemgmt.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "dataobj/loadsave.h"
#include "dataobj/schedule.h"
#include "ifc/window_services.h"
#include "kelconvoi.h"
#include "kelworld.h"
#include "utils/log.h"
#include "utils/numparse.h"


namespace {

// A line loaded without a number holds its slot only through the list's
// handle until it is completed; the slot is freed with it either way.
void destroy_line(linehandle_t line)
{
	kelline_t *rep = line.get_rep();
	if(!rep) {
		return;
	}
	const bool slot_of_list = rep->get_handle() != line;
	delete rep;
	if(slot_of_list) {
		line.detach();
	}
}

} // namespace


kellinemgmt_t::~kellinemgmt_t()
{
	window_services().close_windows_of(this);
	while(!all_managed_lines.empty()) {
		const linehandle_t line = all_managed_lines.back();
		all_managed_lines.remove_at(all_managed_lines.get_count() - 1);
		destroy_line(line);
	}
}


void kellinemgmt_t::add_line(linehandle_t line)
{
	all_managed_lines.append(line);
}


void kellinemgmt_t::delete_line(linehandle_t line)
{
	if(line.is_bound()) {
		all_managed_lines.remove(line);
		destroy_line(line);
	}
}


void kellinemgmt_t::update_line(linehandle_t line)
{
	if(!line.is_bound()) {
		return;
	}
	// A convoy may leave the line while it takes the schedule (its own
	// schedule cannot drive it), so walk a copy.
	const vector_tpl<convoihandle_t> convoys = line->get_convoys();
	for(const convoihandle_t &cnv : convoys) {
		if(!cnv.is_bound()) {
			continue;
		}
		cnv->set_update_line(line);
		if(cnv->in_depot()) {
			cnv->check_pending_updates();
		}
	}
	line->renew_stops();
	if(line->count_convoys() > 0 && karte_t::world) {
		karte_t::world->set_schedule_counter();
	}
}


linehandle_t kellinemgmt_t::create_line(int type, player_t *owner)
{
	if(type < kelline_t::truckline || type > kelline_t::narrowgaugeline) {
		dbg->fatal("kellinemgmt_t::create_line()", "Cannot create default line!");
	}
	kelline_t *line = new kelline_t(owner, (kelline_t::linetype)type);
	add_line(line->get_handle());
	sort_lines();
	return line->get_handle();
}


linehandle_t kellinemgmt_t::create_line(int type, player_t *owner, schedule_t *schedule)
{
	const linehandle_t line = create_line(type, owner);
	if(schedule) {
		line->get_schedule()->copy_from(schedule);
	}
	return line;
}


void kellinemgmt_t::get_lines(int type, vector_tpl<linehandle_t> *lines) const
{
	lines->clear();
	for(const linehandle_t &line : all_managed_lines) {
		if(type == kelline_t::line || line->get_linetype() == type) {
			lines->append(line);
		}
	}
}


bool kellinemgmt_t::compare_lines(linehandle_t a, linehandle_t b)
{
	const char *name_a = a->get_name();
	const char *name_b = b->get_name();
	if(name_a[0] == '(' && name_b[0] == '(') {
		const sint64 num_a = parse_saturating(name_a + 1, INT_MIN, INT_MAX);
		const sint64 num_b = parse_saturating(name_b + 1, INT_MIN, INT_MAX);
		if(num_a != num_b) {
			return num_a < num_b;
		}
	}
	const int diff = strcmp(name_a, name_b);
	if(diff != 0) {
		return diff < 0;
	}
	return a.get_id() < b.get_id();
}


void kellinemgmt_t::sort_lines()
{
	std::stable_sort(all_managed_lines.begin(), all_managed_lines.begin() + all_managed_lines.get_count(), compare_lines);
}


void kellinemgmt_t::finish_rd()
{
	for(const linehandle_t &line : all_managed_lines) {
		line->finish_rd();
	}
	sort_lines();
}


void kellinemgmt_t::rotate90(sint16 y_size)
{
	for(const linehandle_t &line : all_managed_lines) {
		if(schedule_t *s = line->get_schedule()) {
			s->rotate90(y_size);
		}
	}
}


void kellinemgmt_t::new_month()
{
	for(const linehandle_t &line : all_managed_lines) {
		line->new_month();
	}
}


void kellinemgmt_t::show_lineinfo(player_t *owner, linehandle_t line)
{
	window_services().open_line_window(owner, line);
}


void kellinemgmt_t::rdwr(loadsave_t *file, player_t *owner)
{
	file->start_tag("kellinemgmt_t");
	if(file->get_version() < 101000) {
		if(file->is_saving()) {
			file->wr_obj_id("Linemanagement");
		}
		else {
			char id[80];
			file->rd_obj_id(id, 79);
			if(strcmp(id, "Linemanagement") != 0) {
				dbg->fatal("kellinemgmt_t::rdwr", "Broken Savegame");
			}
		}
	}

	if(file->is_saving()) {
		sort_lines();
		uint32 count = all_managed_lines.get_count();
		file->rdwr_long(count);
		for(const linehandle_t &line : all_managed_lines) {
			sint32 type = line->get_linetype();
			file->rdwr_long(type);
			line->rdwr(file);
		}
	}
	else {
		uint32 count = 0;
		file->rdwr_long(count);
		dbg->message("kellinemgmt_t::rdwr()", "number of lines=%i", (int)count);
		// Every line takes a handle: more than the handle table holds is a
		// corrupt count, not a reason to read on for billions of records.
		if(count >= 65535) {
			dbg->fatal("kellinemgmt_t::rdwr()", "Broken Savegame: %u lines", (unsigned)count);
		}
		kelline_t *unbound_line = nullptr;
		for(uint32 i = 0; i < count; i++) {
			sint32 type = 0;
			file->rdwr_long(type);
			if(type < kelline_t::truckline || type > kelline_t::narrowgaugeline) {
				dbg->fatal("kellinemgmt_t::rdwr()", "Cannot create default line!");
			}
			kelline_t *line = new kelline_t(owner, (kelline_t::linetype)type, file);
			if(line->get_handle().is_bound()) {
				add_line(line->get_handle());
			}
			else {
				if(unbound_line) {
					dbg->fatal("kellinemgmt_t::rdwr()", "More than one line with unbound id read");
				}
				unbound_line = line;
			}
		}
		if(unbound_line) {
			line_loaded_without_id = linehandle_t(unbound_line, true);
			add_line(line_loaded_without_id);
		}
	}
	file->end_tag("kellinemgmt_t");
}

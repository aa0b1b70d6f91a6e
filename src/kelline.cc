#include "kelline.h"

#include "dataobj/schedule.h"
#include "dataobj/translator.h"
#include "kelworld.h"

#include <cstdio>

namespace {

schedule_t *new_schedule_of(kelline_t::linetype type)
{
	switch(type) {
		case kelline_t::truckline: return new truck_schedule_t();
		case kelline_t::trainline: return new train_schedule_t();
		case kelline_t::shipline: return new ship_schedule_t();
		case kelline_t::airline: return new airplane_schedule_t();
		case kelline_t::monorailline: return new monorail_schedule_t();
		case kelline_t::tramline: return new tram_schedule_t();
		case kelline_t::maglevline: return new maglev_schedule_t();
		case kelline_t::narrowgaugeline: return new narrowgauge_schedule_t();
		default: break;
	}
	dbg->fatal("kelline_t::create_schedule()", "Cannot create default schedule!");
	return nullptr;
}

} // namespace


kelline_t::kelline_t(player_t *player_, linetype type_) :
	schedule(nullptr), player(player_), type(type_), withdraw(false)
{
	self = linehandle_t(this);
	char buf[128];
	snprintf(buf, sizeof(buf), "(%i) %s", self.get_id(), translator::translate("Line"));
	name = buf;
	for(auto &month : financial_history) {
		for(sint64 &v : month) {
			v = 0;
		}
	}
	schedule = new_schedule_of(type);
}


kelline_t::~kelline_t()
{
	delete schedule;
	self.detach();
}

// Creating and destroying a convoy, and its step every frame.

#include "kelconvoi.h"

#include "kelworld.h"


convoi_t::convoi_t(player_t *owner_) :
	self(this),
	owner(owner_)
{
	if(karte_t::world) {
		karte_t::world->add_convoi(self);
	}
}


convoi_t::~convoi_t()
{
	if(karte_t::world) {
		karte_t::world->get_sync_list_main().remove(this);
		karte_t::world->rem_convoi(self);
	}
	self.detach();
}


void convoi_t::destroy()
{
	delete this;
}


sync_result convoi_t::sync_step(uint32 /*delta_t*/)
{
	// A convoy without vehicles has nothing to move.
	return SYNC_OK;
}


void convoi_t::ziel_erreicht()
{
	// Stops and depots take the convoy in once they can; until then the
	// convoy routes to its next destination.
	state = ROUTING_1;
	wait_lock = 0;
}


void convoi_t::warten_bis_weg_frei(sint32 restart_speed)
{
	switch(state) {
		case WAITING_FOR_CLEARANCE:
		case WAITING_FOR_CLEARANCE_ONE_MONTH:
		case CAN_START:
		case CAN_START_ONE_MONTH:
		case WAITING_FOR_CLEARANCE_TWO_MONTHS:
		case CAN_START_TWO_MONTHS:
			break;
		default:
			state = WAITING_FOR_CLEARANCE;
			wait_lock = 0;
			break;
	}
	if(restart_speed >= 0) {
		akt_speed = restart_speed;
	}
}


void convoi_t::suche_neue_route()
{
	state = ROUTING_1;
	wait_lock = 0;
}


void convoi_t::add_running_cost(const weg_t * /*way*/)
{
	// The running costs are booked with the convoy's finances.
}

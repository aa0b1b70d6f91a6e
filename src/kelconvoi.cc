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

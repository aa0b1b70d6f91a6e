#ifndef KELCONVOI_H
#define KELCONVOI_H

#include "keltypes.h"
#include "kelsync.h"
#include "tpl/quickstone_tpl.h"

class convoi_t;
class player_t;

typedef quickstone_tpl<convoi_t> convoihandle_t;

// A convoy: vehicles that move as one, with their schedule and load.
class convoi_t : public sync_steppable
{
public:
	// A new empty convoy of a company; it enters the world's convoy list.
	explicit convoi_t(player_t *owner);
	~convoi_t() override;

	convoi_t(const convoi_t &) = delete;
	convoi_t &operator=(const convoi_t &) = delete;

	convoihandle_t self_handle() const { return self; }
	player_t *get_owner() const { return owner; }

	// Removes the convoy with its vehicles from the world and deletes it.
	void destroy();

	sync_result sync_step(uint32 delta_t) override;

private:
	convoihandle_t self;
	player_t *owner;
};

#endif

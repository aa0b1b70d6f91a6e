#ifndef OBJ_SIGNAL_H
#define OBJ_SIGNAL_H

// Rail signals with their three aspects. The vehicles' block reservation
// sets the aspect; a loaded signal starts at danger.

#include "roadsign.h"

// A rail signal: a sign with three aspects (0 danger, 1 clear, 2 caution)
// that the vehicles' block reservation sets, drawn for every direction of
// its track but the one it faces.
class signal_t : public roadsign_t
{
public:
	signal_t(player_t *owner, koord3d pos, ribi_t::ribi dir, const roadsign_desc_t *desc, bool preview = false);
	// Reads a saved signal; a kind the pakset lacks becomes the default
	// signal. It starts at danger.
	explicit signal_t(loadsave_t *file);

	const char *get_name() const override { return "Signal"; }
	typ get_typ() const override { return obj_t::signal; }

	// The aspects a signal shows.
	enum signal_aspect_t { danger = 0, clear = 1, caution = 2 };

	// Shows an aspect; the image follows a change.
	void set_aspect(uint8 aspect);

	void info(cbuffer_t &buf) const override;
	void calc_image() override;
};

#endif

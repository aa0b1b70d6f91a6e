#ifndef BODEN_WEGE_RUNWAY_H
#define BODEN_WEGE_RUNWAY_H

// Runways and taxiways, reserved like tracks, with the aircraft waiting
// for them.

#include "schiene.h"
#include "../../tpl/vector_tpl.h"

// A runway or taxiway on a tile, reserved like a track, with the convoys
// waiting to use it.
class runway_t : public schiene_t
{
public:
	// The runway type built where none is chosen, picked by the way builder
	// once the paks are loaded; null when the pakset has none.
	static inline const way_desc_t *default_runway = nullptr;

	runway_t();
	explicit runway_t(loadsave_t *file);

	waytype_t get_waytype() const override { return air_wt; }

	// The aircraft's reservation appends here; the route search counts it.
	vector_tpl<convoihandle_t> &get_waiting_convoys() { return waiting_convoys; }
	const vector_tpl<convoihandle_t> &get_waiting_convoys() const { return waiting_convoys; }

	// Takes the convoy off the waiting list and frees the tile when it holds
	// it; true always.
	bool unreserve(convoihandle_t cnv) override;
	void rdwr(loadsave_t *file) override;
	void info(cbuffer_t &buf) const override;

private:
	vector_tpl<convoihandle_t> waiting_convoys;
};

#endif

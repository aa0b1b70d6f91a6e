#ifndef BODEN_WEGE_MAGLEV_H
#define BODEN_WEGE_MAGLEV_H

// The maglev track, reserved tile by tile like a railway track.

#include "schiene.h"

// A maglev track on a tile, reserved like a railway track.
class maglev_t : public schiene_t
{
public:
	// The maglev track type built where none is chosen, picked by the way builder
	// once the paks are loaded; null when the pakset has none.
	static inline const way_desc_t *default_maglev = nullptr;

	maglev_t();
	explicit maglev_t(loadsave_t *file);

	waytype_t get_waytype() const override { return maglev_wt; }
	void rdwr(loadsave_t *file) override;
};

#endif

#ifndef BODEN_WEGE_MONORAIL_H
#define BODEN_WEGE_MONORAIL_H

// The monorail track, reserved tile by tile like a railway track.

#include "schiene.h"

// A monorail track on a tile, reserved like a railway track.
class monorail_t : public schiene_t
{
public:
	// The monorail track type built where none is chosen, picked by the way builder
	// once the paks are loaded; null when the pakset has none.
	static inline const way_desc_t *default_monorail = nullptr;

	monorail_t();
	explicit monorail_t(loadsave_t *file);

	waytype_t get_waytype() const override { return monorail_wt; }
	void rdwr(loadsave_t *file) override;
};

#endif

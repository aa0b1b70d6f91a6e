#ifndef BODEN_WEGE_NARROWGAUGE_H
#define BODEN_WEGE_NARROWGAUGE_H

// The narrow-gauge track, reserved tile by tile like a railway track.

#include "schiene.h"

// A narrow-gauge track on a tile, reserved like a railway track.
class narrowgauge_t : public schiene_t
{
public:
	// The narrow-gauge track type built where none is chosen, picked by the way builder
	// once the paks are loaded; null when the pakset has none.
	static inline const way_desc_t *default_narrowgauge = nullptr;

	narrowgauge_t();
	explicit narrowgauge_t(loadsave_t *file);

	waytype_t get_waytype() const override { return narrowgauge_wt; }
	void rdwr(loadsave_t *file) override;
};

#endif

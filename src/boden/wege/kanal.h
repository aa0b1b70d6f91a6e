#ifndef BODEN_WEGE_KANAL_H
#define BODEN_WEGE_KANAL_H

// The canal way. Its default type is chosen by the way builder once the
// paks are loaded.

#include "weg.h"

// A canal on a tile.
class kanal_t : public weg_t
{
public:
	// The canal type built where none is chosen, picked by the way builder
	// once the paks are loaded; null when the pakset has none.
	static inline const way_desc_t *default_kanal = nullptr;

	kanal_t();
	explicit kanal_t(loadsave_t *file);

	waytype_t get_waytype() const override { return water_wt; }
	void rdwr(loadsave_t *file) override;
};

#endif

#ifndef BODEN_WEGE_MAGLEV_H
#define BODEN_WEGE_MAGLEV_H

class way_desc_t;

// A maglev track on a tile.
class maglev_t
{
public:
	// The maglev type built where none is chosen, picked by the way builder
	// once the paks are loaded; null when the pakset has none.
	static inline const way_desc_t *default_maglev = nullptr;
};

#endif

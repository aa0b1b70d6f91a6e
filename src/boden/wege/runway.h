#ifndef BODEN_WEGE_RUNWAY_H
#define BODEN_WEGE_RUNWAY_H

class way_desc_t;

// A runway on a tile.
class runway_t
{
public:
	// The runway type built where none is chosen, picked by the way builder
	// once the paks are loaded; null when the pakset has none.
	static inline const way_desc_t *default_runway = nullptr;
};

#endif

#ifndef BODEN_WEGE_SCHIENE_H
#define BODEN_WEGE_SCHIENE_H

class way_desc_t;

// A railway track on a tile.
class schiene_t
{
public:
	// The track type built where none is chosen, picked by the way builder
	// once the paks are loaded; null when the pakset has none.
	static inline const way_desc_t *default_schiene = nullptr;
};

#endif

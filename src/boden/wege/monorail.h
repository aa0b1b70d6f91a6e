#ifndef BODEN_WEGE_MONORAIL_H
#define BODEN_WEGE_MONORAIL_H

class way_desc_t;

// A monorail track on a tile.
class monorail_t
{
public:
	// The monorail type built where none is chosen, picked by the way builder
	// once the paks are loaded; null when the pakset has none.
	static inline const way_desc_t *default_monorail = nullptr;
};

#endif

#ifndef BODEN_WEGE_KANAL_H
#define BODEN_WEGE_KANAL_H

class way_desc_t;

// A canal on a tile.
class kanal_t
{
public:
	// The canal type built where none is chosen, picked by the way builder
	// once the paks are loaded; null when the pakset has none.
	static inline const way_desc_t *default_kanal = nullptr;
};

#endif

#ifndef BODEN_WEGE_NARROWGAUGE_H
#define BODEN_WEGE_NARROWGAUGE_H

class way_desc_t;

// A narrow-gauge track on a tile.
class narrowgauge_t
{
public:
	// The narrow-gauge type built where none is chosen, picked by the way builder
	// once the paks are loaded; null when the pakset has none.
	static inline const way_desc_t *default_narrowgauge = nullptr;
};

#endif

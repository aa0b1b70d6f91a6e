#ifndef BODEN_WEGE_STRASSE_H
#define BODEN_WEGE_STRASSE_H

class way_desc_t;

// A road on a tile.
class strasse_t
{
public:
	// The road type built where none is chosen, picked by the way builder
	// once the paks are loaded; null when the pakset has none.
	static inline const way_desc_t *default_strasse = nullptr;
};

#endif

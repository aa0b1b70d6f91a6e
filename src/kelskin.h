#ifndef KELSKIN_H
#define KELSKIN_H

class skin_desc_t;

// The registry of the pakset's interface and symbol images, one static slot
// per expected skin; a slot is null while no pak provided its skin.
class skinverwaltung_t
{
public:
	skinverwaltung_t() = delete;

	// The big logo drawn behind the loading screen.
	static const skin_desc_t *biglogosymbol;
};

#endif

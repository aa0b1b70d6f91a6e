#ifndef BODEN_MONORAILBODEN_H
#define BODEN_MONORAILBODEN_H

// The deck ground of an elevated way. It shows only its way.

#include "grund.h"

// The deck of an elevated way; it shows only its way.
class monorailboden_t : public grund_t
{
public:
	// Widens the world's range of ground heights to this height.
	monorailboden_t(koord3d pos, slope_t::type slope);
	// Reads the ground at square k.
	monorailboden_t(loadsave_t *file, koord k);

	void calc_image_internal(bool only_snowline) override;
	const char *get_name() const override { return "Monorailboden"; }
	typ get_typ() const override { return monorailboden; }
	void rdwr(loadsave_t *file) override;
};

#endif

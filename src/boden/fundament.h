#ifndef BODEN_FUNDAMENT_H
#define BODEN_FUNDAMENT_H

// The flat foundation grounds that buildings stand on. A foundation lays
// the height grid as a loaded game would.

#include "grund.h"

// The flat foundation under a building; on a slope it stands on top of it.
class fundament_t : public grund_t
{
public:
	fundament_t(koord3d pos, slope_t::type slope);
	// Reads the ground at square k; a foundation is always flat.
	fundament_t(loadsave_t *file, koord k);

	// Lays the height grid where a loaded game lays it for this ground: its
	// north corner, and the corners on the map's south and east edges, at
	// the foundation's height. A foundation built on lower land would
	// otherwise keep the land's corner until the game is saved and loaded.
	void lay_grid() const;

	void calc_image_internal(bool only_snowline) override;
	const char *get_name() const override { return "Fundament"; }
	typ get_typ() const override { return fundament; }
};

#endif

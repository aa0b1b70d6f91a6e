#ifndef BODEN_BRUECKENBODEN_H
#define BODEN_BRUECKENBODEN_H

// The ground of a bridge ramp or deck. It keeps the way's own slope
// besides the ground's.

#include "grund.h"

// The ground of a bridge: a ramp on the surface or a deck in the air.
class brueckenboden_t : public grund_t
{
public:
	brueckenboden_t(koord3d pos, slope_t::type ground_slope, slope_t::type way_slope);
	// Reads the ground at square k.
	brueckenboden_t(loadsave_t *file, koord k);

	void calc_image_internal(bool only_snowline) override;
	const char *get_name() const override { return "Brueckenboden"; }
	typ get_typ() const override { return brueckenboden; }
	void info(cbuffer_t &buf) const override;
	void rdwr(loadsave_t *file) override;
	void rotate90() override;
	slope_t::type get_weg_hang() const override { return weg_hang; }
	// A ramp whose deck is level lifts its ways by the height of its slope.
	sint8 get_weg_yoff() const override;

private:
	// A deck that a file left without its bridge piece gets one of the
	// public service, of a bridge type fit for its way.
	void repair_bridge_piece();

	slope_t::type weg_hang;
};

#endif

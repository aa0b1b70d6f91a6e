#ifndef BODEN_TUNNELBODEN_H
#define BODEN_TUNNELBODEN_H

// The ground of a tunnel, inside the hill or at its mouth. Its way enters
// a tunnel mouth level.

#include "boden.h"

class player_t;
class tunnel_desc_t;

// The floor of a tunnel: inside the hill, or its mouth on the surface.
class tunnelboden_t : public boden_t
{
public:
	tunnelboden_t(koord3d pos, slope_t::type slope);
	// Reads the ground at square k.
	tunnelboden_t(loadsave_t *file, koord k);

	void calc_image_internal(bool only_snowline) override;
	const char *get_name() const override { return "Tunnelboden"; }
	typ get_typ() const override { return tunnelboden; }
	void info(cbuffer_t &buf) const override;
	void rdwr(loadsave_t *file) override;
	// The way enters a tunnel mouth level.
	slope_t::type get_weg_hang() const override { return ist_karten_boden() ? (slope_t::type)slope_t::flat : slope; }

private:
	// Puts the portal object of a type that a file did not store on the
	// ground; nothing without a type.
	void add_portal(const tunnel_desc_t *desc, player_t *owner);
};

#endif

#ifndef BODEN_BODEN_H
#define BODEN_BODEN_H

// Plain land, the ground most squares have. Its image follows its slope,
// climate and the snowline.

#include "grund.h"

class skin_desc_t;

// Plain land, with or without ways.
class boden_t : public grund_t
{
public:
	// Inline: a load makes nearly every ground of the map so.
	boden_t(koord3d pos, slope_t::type s = slope_t::flat) : grund_t(pos) { slope = s; }
	// Reads the ground at square k.
	boden_t(loadsave_t *file, koord k);

	void calc_image_internal(bool only_snowline) override;
	// "Kreuzung" for two ways (unless the second is a tram track), the
	// way's name for one, else "Boden".
	const char *get_name() const override;
	typ get_typ() const override { return boden; }
	bool ist_natur() const override { return flags < is_halt_flag; }
	void rdwr(loadsave_t *file) override;
	// Loading, after the ground's record: the short form of the trees that
	// ends a land record of version 110001 or later.
	void rd_short_trees(loadsave_t *file);

	// The index into a skin laid over a ground of a slope: the single-height
	// slopes by the slope table, the double slopes 12 places on.
	static uint16 skin_index(slope_t::type s);
	// Whether a skin holds a drawable image at index i.
	static bool skin_has_image(const skin_desc_t *skin, uint16 i);
	// The sidewalk image of a ground at height h of a climate and display
	// slope s: the snow image above the snowline or in the arctic, the
	// transition one level below it on slopes, else the plain one.
	static image_id sidewalk_image(slope_t::type s, sint16 h, climate cl);

protected:
	// For kinds derived from plain land that read their own record.
	struct no_record_t {};
	boden_t(koord k, no_record_t);
	// The image choice of plain land.
	void calc_boden_image(bool only_snowline);
};

#endif

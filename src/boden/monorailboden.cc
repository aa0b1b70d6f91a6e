// The deck of an elevated way: the world's height range and its way's image.

#include "monorailboden.h"

#include "../kelworld.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"


// Clears the ground's own images and has the way at object index 0 choose its image, while a load
// runs the base record first and, for three old versions, replaces the slope with one rebuilt from
// a byte.
monorailboden_t::monorailboden_t(koord3d pos, slope_t::type s) : grund_t(pos)
{
	slope = s;
	if(karte_t *welt = karte_t::world) {
		welt->widen_height_range(pos.z);
	}
}


monorailboden_t::monorailboden_t(loadsave_t *file, koord k) : grund_t(koord3d(k, 0))
{
	monorailboden_t::rdwr(file);
}


void monorailboden_t::rdwr(loadsave_t *file)
{
	grund_t::rdwr(file);
	const uint32 v = file->get_version();
	if(v >= 88006 && v <= 88008) {
		uint8 b = 0;
		file->rdwr_byte(b);
		if(file->is_loading()) {
			// Each of the four low bits becomes a base-three digit: b = 5 gives 1 + 9 = 10, times
			// the height factor.
			slope = (uint8)((((b >> 3) & 1) * 27 + (b & 1) + ((b & 2) ? 3 : 0) + ((b & 4) ? 9 : 0)) * env_t::pak_height_conversion_factor);
		}
	}
}


void monorailboden_t::calc_image_internal(bool only_snowline)
{
	set_image(NO_IMAGE);
	clear_back_image();
	if(obj_t *way = obj_bei(0); way && hat_wege()) {
		if(only_snowline) {
			way->check_season(false);
		}
		else {
			way->calc_image();
		}
	}
}

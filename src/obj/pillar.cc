// Bridge pillars: their image by the slope under them and the snowline.

#include "pillar.h"

#include <cstring>

#include "bruecke.h"
#include "../boden/grund.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../bauer/brueckenbauer.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../utils/log.h"


// Draws the pillars under a bridge, picking the picture from the ground slope, the reach up to the
// deck and the snowline. The position, the vertical offset and the image kind are the state, and
// calc_image() derives the picture from them. A newly built pillar does this in its constructor,
// while one read from a save starts at NO_IMAGE and rdwr() picks none, so calc_image() has to run
// afterwards.
pillar_t::pillar_t(loadsave_t *file) : obj_t(), desc(nullptr), img(bridge_desc_t::NS_Pillar), asymmetric(false), image(NO_IMAGE)
{
	rdwr(file);
}


pillar_t::pillar_t(koord3d pos_, player_t *owner, const bridge_desc_t *d, bridge_desc_t::img_t kind, int height) :
	obj_t(pos_), desc(d), img((uint8)kind), asymmetric(d && d->get_pillar_asymmetric()), image(NO_IMAGE)
{
	set_owner(owner);
	// Up is negative, and the offset is a signed byte, so the height may be at most 128.
	set_yoff((sint8)-height);
	calc_image();
}


void pillar_t::calc_image()
{
	karte_t *welt = karte_t::world;
	const planquadrat_t *square = welt ? welt->access(pos.get_2d()) : nullptr;
	const grund_t *gr = square ? square->get_boden_in_hoehe(pos.z) : nullptr;
	const int step = env_t::pak_tile_height_step;

	int h = get_yoff();
	if(gr) {
		const int s = gr->get_grund_hang();
		// The slope packs corner heights of 0 to 2 as base-3 digits: slope 4 gives sw 1, se 1 and
		// ne 0.
		const int sw = s % 3, se = (s / 3) % 3, ne = (s / 9) % 3;
		if(!asymmetric) {
			// The offset is negative, so raised ground shortens the pillar: step 16, offset -32
			// and slope 4 give -32 + 16 * 3 / 4 = -20.
			h += (step * (sw + 2 * se + ne)) / 4;
		}
		else {
			const int c = img == bridge_desc_t::NS_Pillar ? sw : ne;
			h += (step * (c + se)) / 2;
			if(h > 0) {
				// The foot would stand above the ground it rises from.
				image = NO_IMAGE;
				return;
			}
		}
	}

	if(!desc) {
		image = NO_IMAGE;
		return;
	}
	bool snow = false;
	if(welt && desc->get_number_of_seasons() == 1) {
		// Subtracting the negative h adds the pillar's reach in whole levels: h = -32 with step 16
		// compares pos.z + 2 with the snowline.
		snow = welt->get_climate(pos.get_2d()) == arctic_climate
			|| (step != 0 && pos.z - (h / step) >= welt->get_snowline());
	}
	if(snow) {
		const imagelist_desc_t *winter = desc->get_images(false, true);
		// A winter list too short for this kind falls through to the normal images.
		if(winter && img < winter->get_count()) {
			image = winter->get_image_id(img);
			return;
		}
	}
	const imagelist_desc_t *back = desc->get_images(false);
	image = back ? back->get_image_id(img) : NO_IMAGE;
}


void pillar_t::rotate90()
{
	obj_t::rotate90();
	switch(img) {
		case bridge_desc_t::NS_Pillar:  img = bridge_desc_t::OW_Pillar; break;
		case bridge_desc_t::OW_Pillar:  img = bridge_desc_t::NS_Pillar; break;
		case bridge_desc_t::NS_Pillar2: img = bridge_desc_t::OW_Pillar2; break;
		case bridge_desc_t::OW_Pillar2: img = bridge_desc_t::NS_Pillar2; break;
		default: break;
	}
}


void pillar_t::show_info()
{
	karte_t *welt = karte_t::world;
	const planquadrat_t *square = welt ? welt->access(pos.get_2d()) : nullptr;
	if(!square) {
		return;
	}
	for(uint8 i = 0; i < square->get_boden_count(); i++) {
		const grund_t *gr = square->get_boden_bei(i);
		if(!gr->ist_bruecke()) {
			continue;
		}
		if(bruecke_t *piece = dynamic_cast<bruecke_t *>(gr->suche_obj(obj_t::bruecke)); piece && piece->get_desc() == desc) {
			piece->show_info();
		}
	}
}


void pillar_t::rdwr(loadsave_t *file)
{
	file->start_tag("pillar_t");
	obj_t::rdwr(file);

	if(file->is_saving()) {
		const char *name = desc ? desc->get_name() : "";
		file->rdwr_str(name);
		file->rdwr_byte(img);
	}
	else {
		char name[256];
		name[0] = 0;
		file->rdwr_str(name, sizeof(name));
		file->rdwr_byte(img);
		desc = bridge_builder_t::get_desc(name);
		if(!desc) {
			// Leaving out the first letter matches both "Rail" and "rail".
			if(strstr(name, "ail")) {
				desc = bridge_builder_t::get_desc("ClassicRail");
				dbg->warning("pillar_t::rdwr()", "Unknown bridge %s replaced by ClassicRail", name);
			}
			else if(strstr(name, "oad")) {
				desc = bridge_builder_t::get_desc("ClassicRoad");
				dbg->warning("pillar_t::rdwr()", "Unknown bridge %s replaced by ClassicRoad", name);
			}
		}
		// The flag is not in the save, so it is derived again once the descriptor is settled.
		asymmetric = desc && desc->get_pillar_asymmetric();
		if(file->get_version() < 112007 && env_t::pak_height_conversion_factor == 2) {
			if(img == bridge_desc_t::NS_Pillar) {
				img = bridge_desc_t::NS_Pillar2;
			}
			else if(img == bridge_desc_t::OW_Pillar) {
				img = bridge_desc_t::OW_Pillar2;
			}
		}
	}
	file->end_tag("pillar_t");
}

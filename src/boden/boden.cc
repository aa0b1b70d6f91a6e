// Plain land: its name, its image by climate and slope, the sidewalk skin
// and the record that held the short form of its trees.

#include "boden.h"

#include "../kelskin.h"
#include "../kelworld.h"
#include "../dataobj/loadsave.h"
#include "../descriptor/ground_desc.h"
#include "../descriptor/skin_desc.h"
#include "../obj/baum.h"
#include "../utils/log.h"


boden_t::boden_t(koord k, no_record_t) : grund_t(koord3d(k, 0))
{
}


boden_t::boden_t(loadsave_t *file, koord k) : grund_t(koord3d(k, 0))
{
	boden_t::rdwr(file);
}


void boden_t::rdwr(loadsave_t *file)
{
	grund_t::rdwr(file);
	if(file->get_version() < 110001) {
		return;
	}
	if(file->is_saving()) {
		// Trees are saved in full with the other objects: the short form
		// below (kind and age) loses each tree's place in the tile, which
		// is then drawn anew, so that a world reloaded from it would differ
		// from one that was not. It is still read from older files.
		file->wr_obj_id(-1);
		return;
	}
	rd_short_trees(file);
}


void boden_t::rd_short_trees(loadsave_t *file)
{
	for(;;) {
		const sint16 id = file->rd_obj_id();
		if(id == -1) {
			break;
		}
		sint32 age = 0;
		file->rdwr_long(age);
		if(id < 0 || (uint32)id + 1 >= baum_t::tree_list.get_count() || !baum_t::tree_list[(uint32)id]) {
			dbg->warning("boden_t::boden_t()", "Could not restore tree type %i at (%s)", (int)id, pos.get_2d().get_str());
			continue;
		}
		baum_t *tree = new baum_t(pos, (uint8)id, age, (uint8)get_grund_hang());
		if(!obj_add(tree)) {
			// A full list: the tree has no place on this ground.
			tree->set_flag(obj_t::not_on_map);
			delete tree;
		}
	}
}


const char *boden_t::get_name() const
{
	if(has_two_ways()) {
		const obj_t *second = obj_bei(1);
		if(second && second->get_waytype() == tram_wt) {
			return obj_bei(0)->get_name();
		}
		return "Kreuzung";
	}
	if(hat_wege() && obj_bei(0)) {
		return obj_bei(0)->get_name();
	}
	return "Boden";
}


uint16 boden_t::skin_index(slope_t::type s)
{
	if(s > slope_t::max_number) {
		return 255;
	}
	if(s == slope_t::flat || (s & 7)) {
		return ground_desc_t::slopetable[s];
	}
	return (uint16)(ground_desc_t::slopetable[s / 2] + 12);
}


bool boden_t::skin_has_image(const skin_desc_t *skin, uint16 i)
{
	return skin && i < skin->get_count() && skin->get_image(i) && skin->get_image_id(i) != NO_IMAGE;
}


image_id boden_t::sidewalk_image(slope_t::type s, sint16 h, climate cl)
{
	const skin_desc_t *skin = skinverwaltung_t::fussweg;
	const uint16 i = skin_index(s);
	const sint16 snowline = karte_t::world ? karte_t::world->get_snowline() : 127;
	const bool snowy = h >= snowline || cl == arctic_climate;
	if(snowy && skin_has_image(skin, (uint16)(i + 1))) {
		return skin->get_image_id((uint16)(i + 1));
	}
	if(h == snowline - 1 && s != slope_t::flat && skin_has_image(skin, (uint16)(i + 2))) {
		return skin->get_image_id((uint16)(i + 2));
	}
	return skin && i < skin->get_count() ? skin->get_image_id(i) : NO_IMAGE;
}


void boden_t::calc_boden_image(bool only_snowline)
{
	// A road with a sidewalk takes its image from the sidewalk skin
	// (sidewalk_image) once roads stand on grounds; every other ground
	// shows the climate or sea tile of its height and slope.
	set_image(ground_desc_t::get_ground_tile(this));
	if(!only_snowline) {
		calc_back_image(get_disp_height(), get_disp_slope());
	}
}


void boden_t::calc_image_internal(bool only_snowline)
{
	calc_boden_image(only_snowline);
}

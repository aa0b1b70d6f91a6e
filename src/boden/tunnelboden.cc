// Tunnel floors and tunnel mouths: their images in each view and their record.

#include "tunnelboden.h"

#include "../kelskin.h"
#include "../kelworld.h"
#include "../bauer/tunnelbauer.h"
#include "wege/weg.h"
#include "../descriptor/tunnel_desc.h"
#include "../descriptor/way_desc.h"
#include "../obj/tunnel.h"
#include "../dataobj/environment.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/translator.h"
#include "../descriptor/skin_desc.h"
#include "../utils/cbuffer.h"
#include "../utils/log.h"


// Keeps the ground under a tunnel's way and picks its images for the surface and underground
// views. A new ground takes just a position and a slope; a loaded one goes through rdwr first, and
// if no portal object is on it afterwards, the constructor has add_portal make one. Ground that is
// not the map's surface ground shows the tunnel texture for its slope, while a mouth looks
// different by underground mode and may have a neighbouring ground flagged to be drawn as an
// object.
tunnelboden_t::tunnelboden_t(koord3d pos, slope_t::type s) : boden_t(pos, s)
{
}


tunnelboden_t::tunnelboden_t(loadsave_t *file, koord k) : boden_t(k, no_record_t())
{
	tunnelboden_t::rdwr(file);
	if(!suche_obj(obj_t::tunnel)) {
		// Files that kept no portal object: the way on the ground tells the
		// tunnel's waytype.
		const tunnel_desc_t *desc = nullptr;
		player_t *owner = nullptr;
		if(const obj_t *first = obj_bei(0)) {
			owner = first->get_owner();
			const weg_t *way = dynamic_cast<const weg_t *>(first);
			// The waytype of the way's type comes first; the object's own is used when the first
			// object is no way or has no type.
			const waytype_t wt = way && way->get_desc() ? way->get_desc()->get_waytype() : first->get_waytype();
			desc = tunnel_builder_t::get_tunnel_desc(wt, 450, 0);
		}
		else {
			dbg->error("tunnelboden_t::tunnelboden_t()", "Loading without a way at (%s)! Assuming road tunnel!", pos.get_str());
			desc = tunnel_builder_t::get_tunnel_desc(road_wt, 450, 0);
		}
		add_portal(desc, owner);
	}
}


void tunnelboden_t::add_portal(const tunnel_desc_t *desc, player_t *owner)
{
	if(!desc) {
		dbg->error("tunnelboden_t::tunnelboden_t()", "no tunnel type for the tunnel ground at (%s)", pos.get_str());
		return;
	}
	tunnel_t *portal = new tunnel_t(pos, owner, desc);
	// A portal the ground refuses still belongs to this method, which flags it as off the map and
	// deletes it.
	if(!obj_add(portal)) {
		portal->set_flag(obj_t::not_on_map);
		delete portal;
		return;
	}
	dbg->message("tunnelboden_t::tunnelboden_t()", "added tunnel to pos (%i,%i,%i)", pos.x, pos.y, pos.z);
}


void tunnelboden_t::rdwr(loadsave_t *file)
{
	file->start_tag("tunnelboden_t");
	grund_t::rdwr(file);
	if(file->get_version() <= 88008) {
		uint32 old = 0;
		file->rdwr_long(old);
		if(file->is_loading()) {
			const uint32 b = old & 15;
			// The low four bits turn into base-three digits: old = 12 has bits 2 and 3 set and
			// gives 9 + 27 = 36, times the height factor.
			slope = (uint8)(((b >> 3) * 27 + (b & 1) + ((b & 2) ? 3 : 0) + ((b & 4) ? 9 : 0)) * env_t::pak_height_conversion_factor);
		}
	}
	if(file->get_version() == 99003) {
		char name[256];
		name[0] = 0;
		if(file->is_saving()) {
			const tunnel_t *portal = dynamic_cast<const tunnel_t *>(suche_obj(obj_t::tunnel));
			const char *n = portal && portal->get_desc() ? portal->get_desc()->get_name() : "";
			file->rdwr_str(n);
		}
		else {
			file->rdwr_str(name, sizeof(name));
			const tunnel_desc_t *desc = tunnel_builder_t::get_desc(name);
			// A portal already on the ground stays. One added here keeps the constructor from
			// choosing another by waytype.
			if(desc && !suche_obj(obj_t::tunnel)) {
				add_portal(desc, obj_bei(0) ? obj_bei(0)->get_owner() : nullptr);
			}
		}
	}
	file->end_tag("tunnelboden_t");
}


void tunnelboden_t::calc_image_internal(bool only_snowline)
{
	const skin_desc_t *texture = skinverwaltung_t::tunnel_texture;
	auto texture_image = [texture](uint16 i) { return texture && i < texture->get_count() ? texture->get_image_id(i) : NO_IMAGE; };

	if(!ist_karten_boden()) {
		if(only_snowline) {
			return;
		}
		clear_back_image();
		set_image(texture_image(skin_index(get_disp_slope())));
		return;
	}

	if(underground_mode == ugm_all) {
		clear_back_image();
		set_image(texture_image(0));
		clear_flag(draw_as_obj);
		set_flag(dirty);
	}
	else if(underground_mode == ugm_level && pos.z == underground_level) {
		calc_boden_image(only_snowline);
		// Set after calc_boden_image, so that the floor texture is the image that stays.
		set_image(texture_image(0));
		clear_flag(draw_as_obj);
		set_flag(dirty);
	}
	else {
		calc_boden_image(only_snowline);
		set_flag(draw_as_obj);
	}

	if(underground_mode == ugm_none) {
		const ribi_t::ribi up = ribi_type(slope);
		const sint32 code = back_image < 0 ? -(sint32)back_image : back_image;
		// The sign of back_image does not count for an east slope: -12 passes as 12, while 11 does
		// not. The limits test below must precede access_nocheck.
		if((up == ribi_t::east && code > 11) || (up == ribi_t::south && get_back_image(false) != NO_IMAGE)) {
			karte_t *welt = karte_t::world;
			const koord k = pos.get_2d() + koord::from_hang[slope];
			if(welt && welt->is_within_limits(k)) {
				if(grund_t *gr = welt->access_nocheck(k)->get_kartenboden()) {
					gr->set_flag(draw_as_obj);
				}
			}
		}
	}
}


void tunnelboden_t::info(cbuffer_t &buf) const
{
	if(const obj_t *portal = suche_obj(obj_t::tunnel)) {
		buf.append(translator::translate(portal->get_name()));
		buf.append("\n");
	}
	grund_t::info(buf);
}

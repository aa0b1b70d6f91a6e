// Smoke clouds: their frames, rising and end; and the old smoke records.

#include "wolke.h"

#include <cstring>

#include "../kelworld.h"
#include "../dataobj/loadsave.h"
#include "../descriptor/skin_desc.h"
#include "../utils/kelassert.h"
#include "../utils/log.h"

// Ages smoke clouds and keeps the shared table of smoke skins they draw from. A cloud stores an
// index into that table, so a skin must pass register_desc before a cloud of it is built. Age
// drives both picture and height: sync_step advances it, get_image derives the frame from it, and
// the y offset is recomputed from base_yoff. The loading constructors just consume the bytes of
// old records and flag the object not_on_map.
vector_tpl<const skin_desc_t *> wolke_t::all_clouds;


bool wolke_t::register_desc(const skin_desc_t *desc)
{
	const char *name = desc->get_name() ? desc->get_name() : "";
	for(uint32 i = 0; i < all_clouds.get_count(); i++) {
		const char *other = all_clouds[i]->get_name();
		if(other && strcmp(other, name) == 0) {
			// Clouds keep their index and show the new skin.
			all_clouds[i] = desc;
			return true;
		}
	}
	// Appending the same pointer again would give one skin two indexes.
	if(all_clouds.is_contained(desc)) {
		return false;
	}
	all_clouds.append(desc);
	return true;
}


wolke_t::wolke_t(koord3d pos_, sint8 xoff, sint8 yoff, const skin_desc_t *cloud) : obj_no_info_t(pos_)
{
	uint32 index = 0;
	while(index < all_clouds.get_count() && all_clouds[index] != cloud) {
		index++;
	}
	KEL_ASSERT(index < all_clouds.get_count(), "a cloud shows a registered smoke skin");
	cloud_index = (uint8)(index < all_clouds.get_count() ? index : 0);
	// The start is lifted by 8 pixels and clamped: a yoff of -125 gives -133, stored as -128.
	base_yoff = clamped_yoff((sint32)yoff - 8);
	set_xoff(xoff);
	set_yoff(base_yoff);
	age = 0;
}


wolke_t::wolke_t(loadsave_t *file) : obj_no_info_t()
{
	if(!file->is_loading()) {
		dbg->fatal("wolke_t::wolke_t()", "clouds are never saved");
	}
	obj_t::rdwr(file);
	uint32 ignored32 = 0;
	uint16 ignored16 = 0;
	file->rdwr_long(ignored32);
	file->rdwr_short(ignored16);
	file->rdwr_short(ignored16);
	age = 0;
	cloud_index = 0;
	set_flag(not_on_map);
}


wolke_t::~wolke_t()
{
	mark_image_dirty(get_image(), 0);
	// At age LIFE - 1 sync_step has returned SYNC_DELETE and the list does the removing. A cloud
	// deleted earlier must leave the list here, or the list would step a freed object.
	if(age != LIFE - 1 && karte_t::world) {
		karte_t::world->get_sync_list_clouds().remove(this);
	}
}


image_id wolke_t::get_image() const
{
	if(cloud_index >= all_clouds.get_count()) {
		return NO_IMAGE;
	}
	const skin_desc_t *skin = all_clouds[cloud_index];
	const uint32 n = skin->get_count();
	if(n == 0) {
		return NO_IMAGE;
	}
	// Age stays below LIFE, so the index stays below n: with 5 frames, age 1250 gives 2 and age
	// 2499 gives 4.
	return skin->get_image_id((uint16)((uint32)age * n / LIFE));
}


void wolke_t::rdwr(loadsave_t *)
{
	dbg->fatal("wolke_t::rdwr()", "clouds are never saved");
}


sync_result wolke_t::sync_step(uint32 delta_t)
{
	const image_id old_image = get_image();
	// Counted wide, so that no step length can wrap the age.
	const uint32 new_age = (uint32)age + delta_t;
	// From age 2400, a step of 98 ms lives on at 2498, while 99 ms ends the cloud.
	if(new_age > LIFE - 2u) {
		age = LIFE - 1;
		return SYNC_DELETE;
	}
	age = (uint16)new_age;
	const sint8 new_yoff = clamped_yoff((sint32)base_yoff - (age >> 8));
	const image_id new_image = get_image();
	if(new_image == old_image && new_yoff == get_yoff()) {
		return SYNC_OK;
	}
	if(!get_flag(dirty)) {
		set_flag(dirty);
		mark_image_dirty(old_image, 0);
		if(new_image != old_image) {
			mark_image_dirty(new_image, 0);
		}
	}
	set_yoff(new_yoff);
	return SYNC_OK;
}


void wolke_t::rotate90()
{
	// Rise and lift are taken off so that the base class turns the creator's offset; both are
	// applied again afterwards.
	set_yoff((sint8)(base_yoff + 8));
	obj_t::rotate90();
	base_yoff = clamped_yoff((sint32)get_yoff() - 8);
	set_yoff(clamped_yoff((sint32)base_yoff - (age >> 8)));
}


async_wolke_t::async_wolke_t(loadsave_t *file) : obj_no_info_t()
{
	obj_t::rdwr(file);
	uint32 ignored = 0;
	file->rdwr_long(ignored);
	set_flag(not_on_map);
}


raucher_t::raucher_t(loadsave_t *file) : obj_t()
{
	obj_t::rdwr(file);
	char ignored[128];
	file->rdwr_str(ignored, sizeof(ignored));
	set_flag(not_on_map);
}

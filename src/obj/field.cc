// Fields of factories: their images through the year, the removal rule and
// the removal cost.

#include "field.h"

#include "../kelfab.h"
#include "../kelworld.h"
#include "../descriptor/factory_desc.h"
#include "../player/kelplay.h"

namespace {

// The highest corner of a tile; corners off the grid read as groundwater.
sint8 highest_corner(const karte_t *world, koord k)
{
	// A tile's corners are its own grid point and the three listed below. Heights 2, 3, 2 and 2
	// give 3.
	sint8 h = world->lookup_hgt(k);
	const koord others[3] = { koord(1, 0), koord(1, 1), koord(0, 1) };
	for(const koord &d : others) {
		const sint8 c = world->lookup_hgt(k + d);
		if(c > h) {
			h = c;
		}
	}
	return h;
}

} // namespace


field_t::field_t(koord3d pos_, player_t *owner, const field_class_desc_t *desc_, fabrik_t *fab_) :
	obj_t(pos_),
	fab(fab_),
	desc(desc_)
{
	set_owner(owner);
	if(karte_t::world) {
		set_pos(koord3d(pos_.x, pos_.y, highest_corner(karte_t::world, pos_.get_2d())));
	}
}


field_t::~field_t()
{
	// The image is marked while desc and position still hold. The factory finds its entry by the
	// map square alone, so fab must still exist here or be null.
	mark_image_dirty(get_image(), 0);
	if(fab) {
		fab->remove_field_at(get_pos().get_2d());
	}
}


const char *field_t::is_deletable(const player_t *)
{
	const factory_desc_t *fdesc = fab ? fab->get_desc() : nullptr;
	const field_group_desc_t *group = fdesc ? fdesc->get_field_group() : nullptr;
	const uint32 min_fields = group ? group->get_min_fields() : 0;
	// The comparison is strict because this field is still counted: with a minimum of 5, a sixth
	// field may go but the fifth may not.
	if(fab == nullptr || fab->get_field_count() > min_fields) {
		return nullptr;
	}
	return "Not enough fields would remain.";
}


void field_t::cleanup(player_t *player)
{
	// Only the cost and the redraw are handled here; the destructor takes the field out of the
	// factory's list.
	if(karte_t::world) {
		player_t::book_construction_costs(player, karte_t::world->get_settings().get_cost_multiply_remove_field(),
			get_pos().get_2d(), ignore_wt);
	}
	mark_image_dirty(get_image(), 0);
}


uint32 field_t::seasonal_index(uint32 n, uint32 s, uint32 t, bool &changed)
{
	// The m seasonal images share the 96 phases evenly. With n = 5 and s = 1, m is 4: phase 24
	// gives c = 95 and index 0, phase 25 gives c = 99 and index 1, with changed set as 99 % 96 = 3
	// is below 4. With m = 0, c wraps to the highest value and the index lies far beyond n.
	const uint32 m = s < n ? n - s : 0;
	const uint32 c = t * m - 1;
	changed = (c % 96) < m;
	return c / 96;
}


uint32 field_t::year_phase()
{
	const karte_t *world = karte_t::world;
	if(world == nullptr) {
		return 1;
	}
	// A month shorter than eight ticks has all its ticks in the first eighth.
	const uint32 bits = world->ticks_per_world_month_bits();
	// A month has two to the power of bits ticks, so its top three bits number the eighth. Month 5
	// in eighth 3 gives 5 * 8 + 3 + 1 = 44.
	const uint32 eighth = bits >= 3 ? (world->get_ticks() >> (bits - 3)) & 7 : 0;
	return (world->get_current_month() % 12) * 8 + eighth + 1;
}


image_id field_t::get_image() const
{
	// A field whose class the pakset lacks shows nothing.
	const skin_desc_t *images = desc ? desc->get_images() : nullptr;
	if(images == nullptr) {
		return NO_IMAGE;
	}
	const uint32 n = images->get_count();
	const uint32 s = desc->has_snow_image();
	const karte_t *world = karte_t::world;
	if(s != 0 && world) {
		const koord k = get_pos().get_2d();
		const bool snow = get_pos().z >= world->get_snowline()
			|| (world->is_within_limits(k) && world->get_climate(k) == arctic_climate);
		if(snow) {
			// The snow image follows the seasonal ones: of 5 images with 1 for snow it is number
			// 4.
			const uint32 m = s < n ? n - s : n;
			return m < n ? images->get_image_id((uint16)m) : NO_IMAGE;
		}
	}

	bool changed = false;
	const uint32 index = seasonal_index(n, s, year_phase(), changed);
	const image_id image = index < n ? images->get_image_id((uint16)index) : NO_IMAGE;
	if(changed) {
		mark_image_dirty(image, 0);
	}
	return image;
}


void field_t::show_info()
{
	if(fab) {
		fab->open_info_window();
	}
}

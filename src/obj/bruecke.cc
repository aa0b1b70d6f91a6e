// Bridge pieces: their images with the double-height fallback, and the way
// costs they take over while they stand.

#include "bruecke.h"

#include "../boden/grund.h"
#include "../boden/wege/weg.h"
#include "../kelplan.h"
#include "../kelworld.h"
#include "../bauer/brueckenbauer.h"
#include "../dataobj/loadsave.h"
#include "../dataobj/environment.h"
#include "../dataobj/translator.h"
#include "../descriptor/way_desc.h"
#include "../player/kelplay.h"
#include "../utils/log.h"

// Kinds 0 to 11 map to themselves and 12 to 23 to the kind twelve lower, so 17 gives 5. Valid
// indexes are 0 to 23; callers test the kind first.
const uint8 bruecke_t::single_img[24] = {
	0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
	0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11
};

// The second row is the first plus 12, so a turn never changes between single and double height.
// Four turns bring each kind back: 2 goes to 4, 3, 5 and then 2 again.
const uint8 bruecke_t::rotate90_img[24] = {
	1, 0, 4, 5, 3, 2, 8, 9, 7, 6, 11, 10,
	13, 12, 16, 17, 15, 14, 20, 21, 19, 18, 23, 22
};

namespace {

constexpr sint32 IMG_KINDS = 24;

// Gives null without a world, so callers need a single null test for both a missing world and a
// missing ground.
grund_t *ground_at(koord3d pos)
{
	return karte_t::world ? karte_t::world->lookup(pos) : nullptr;
}

// The way a bridge of the waytype carries; a tram bridge carries track.
weg_t *carried_way(const grund_t *gr, waytype_t wt)
{
	return gr ? gr->get_weg(wt == tram_wt ? track_wt : wt) : nullptr;
}

// An entry counts when the list holds it with an image number.
bool counts(const imagelist_desc_t *list, uint32 i)
{
	// The index is tested before it is narrowed to 16 bits, and a null list simply holds nothing.
	return list && i < list->get_count() && list->get_image_id((uint16)i) != NO_IMAGE;
}

// One side (back or front) of a bridge's images on a snowy or clear tile.
struct side_t
{
	const imagelist_desc_t *plain;
	const imagelist_desc_t *snow; // null unless the tile is snowy and the type has snow images

	// The snow entry wherever the snow list holds one, even one without an
	// image number; else the plain one.
	image_id at(uint32 i) const
	{
		if(snow && i < snow->get_count()) {
			return snow->get_image_id((uint16)i);
		}
		return plain && i < plain->get_count() ? plain->get_image_id((uint16)i) : NO_IMAGE;
	}
	// Agrees with at(): true exactly when at(i) would give an image number. A snow entry without
	// one therefore hides the plain entry here too.
	bool has(uint32 i) const
	{
		if(snow && i < snow->get_count()) {
			return snow->get_image_id((uint16)i) != NO_IMAGE;
		}
		return counts(plain, i);
	}
};

// The image of one side for kind k: its own entry when it counts, none when
// the other side has one, else the single-height kind's entry.
image_id choose(const side_t &own, const side_t &other, uint32 k)
{
	// Unlike at(), a snow entry without an image number does not end the search here; the plain
	// entry of the same kind is tried next.
	if(counts(own.snow, k)) {
		return own.snow->get_image_id((uint16)k);
	}
	if(counts(own.plain, k)) {
		return own.plain->get_image_id((uint16)k);
	}
	// The other side already shows this kind at its own height, so a single-height image here
	// would not match it.
	if(other.has(k)) {
		return NO_IMAGE;
	}
	// For kind 14 without an entry on either side this gives entry 2. For a kind below 12 it looks
	// at the same entry again and ends with no image.
	return own.at(bruecke_t::single_img[k]);
}

// The image of a bridge type's front or back for kind k, each side with its
// snow images on a snowy tile.
image_id side_image(const bridge_desc_t *desc, bool snow, uint32 k, bool front_side)
{
	// Both sides are built whichever is asked for, since choose() has to know whether the opposite
	// side has an entry for the kind.
	const side_t back = { desc->get_images(false), snow ? desc->get_images(false, true) : nullptr };
	const side_t front = { desc->get_images(true), snow ? desc->get_images(true, true) : nullptr };
	return front_side ? choose(front, back, k) : choose(back, front, k);
}

} // namespace


// desc may still be null after this, when the saved name is unknown; finish_rd() then picks a
// type.
bruecke_t::bruecke_t(loadsave_t *file) : obj_no_info_t(), desc(nullptr), img(bridge_desc_t::NS_Segment)
{
	rdwr(file);
}


bruecke_t::bruecke_t(koord3d pos_, player_t *owner, const bridge_desc_t *d, bridge_desc_t::img_t kind) :
	obj_no_info_t(pos_), desc(d), img(kind)
{
	set_owner(owner);
	if(desc) {
		player_t::book_construction_costs(owner, -(sint64)desc->get_price(), pos.get_2d(), desc->get_waytype());
	}
}


bool bruecke_t::use_snow() const
{
	// Snow images are used only by types with a season count of exactly one.
	if(!desc || desc->get_number_of_seasons() != 1) {
		return false;
	}
	karte_t *welt = karte_t::world;
	if(!welt) {
		return false;
	}
	if(welt->get_climate(pos.get_2d()) == arctic_climate) {
		return true;
	}
	const grund_t *gr = ground_at(pos);
	const slope_t::type s = gr ? gr->get_grund_hang() : (slope_t::type)slope_t::flat;
	// The height compared is that of the tile's upper edge: one level more for a slope, two for a
	// double one. A double slope at z 3 counts as 5 and has snow with the snowline at 5 or lower.
	// A slope value beyond the table reads entry 0.
	const sint16 z = (sint16)(pos.z + (s != slope_t::flat ? 1 : 0) + ((slope_t::flags[s <= slope_t::max_number ? s : 0] & slope_t::doubles) ? 1 : 0));
	return welt->get_snowline() <= z;
}


image_id bruecke_t::get_back_image() const
{
	// The range test keeps choose() from indexing single_img out of bounds.
	if(!desc || img < 0 || img >= IMG_KINDS) {
		return NO_IMAGE;
	}
	return side_image(desc, use_snow(), (uint32)img, false);
}


image_id bruecke_t::get_front_image() const
{
	if(!desc || img < 0 || img >= IMG_KINDS) {
		return NO_IMAGE;
	}
	return side_image(desc, use_snow(), (uint32)img, true);
}


void bruecke_t::calc_image()
{
	grund_t *gr = ground_at(pos);
	if(!gr) {
		return;
	}
	const sint8 yoff = (sint8)-gr->get_weg_yoff();
	if(gr->hat_wege()) {
		// There must be no return between lock and unlock, or the mutex would stay held.
		weg_t::lock_mutex();
		if(weg_t *way = dynamic_cast<weg_t *>(gr->obj_bei(0))) {
			way->set_bridge_image(get_back_image());
			way->set_yoff(yoff);
			way->set_flag(obj_t::dirty);
		}
		// The second way is only moved along with the deck; the back image goes to the first way
		// alone.
		if(gr->has_two_ways()) {
			if(weg_t *second = dynamic_cast<weg_t *>(gr->obj_bei(1))) {
				second->set_yoff(yoff);
			}
		}
		weg_t::unlock_mutex();
	}
	set_yoff(yoff);
}


bool bruecke_t::check_season(bool calendar_changed)
{
	// Recalculating evaluates the snow state anew and hands the way its matching back image.
	if(!calendar_changed) {
		calc_image();
	}
	return true;
}


void bruecke_t::rotate90()
{
	set_yoff(0);
	obj_t::rotate90();
	if(img >= 0 && img < IMG_KINDS) {
		img = (bridge_desc_t::img_t)rotate90_img[img];
	}
}


const char *bruecke_t::is_deletable(const player_t *player)
{
	if(get_owner_nr() == 1) {
		return nullptr;
	}
	return obj_t::is_deletable(player);
}


void bruecke_t::rdwr(loadsave_t *file)
{
	file->start_tag("bruecke_t");
	obj_t::rdwr(file);

	if(file->is_saving()) {
		const char *name = desc ? desc->get_name() : "";
		file->rdwr_str(name);
	}
	else {
		plainstring stored;
		file->rdwr_str(stored);
		const char *name = stored.empty() ? "" : stored.c_str();
		// A name not found directly is tried once more through the compatibility table. If that
		// fails too, desc stays null until finish_rd(), which chooses by the way on the tile.
		desc = bridge_builder_t::get_desc(name);
		if(!desc) {
			desc = bridge_builder_t::get_desc(translator::compatibility_name(name));
		}
		if(!desc) {
			dbg->warning("bruecke_t::rdwr()", "unknown bridge \"%s\" at (%i,%i) will be replaced with best match!", name,
				pos.x, pos.y);
			karte_t::add_missing_paks(name, karte_t::MISSING_BRIDGE);
		}
	}

	sint32 kind = img;
	file->rdwr_long(kind);
	if(file->is_loading()) {
		if(kind < 0 || kind >= IMG_KINDS) {
			dbg->error("bruecke_t::rdwr()", "invalid bridge image kind %i at (%i,%i); straight deck assumed", (int)kind,
				pos.x, pos.y);
			kind = bridge_desc_t::NS_Segment;
		}
		// Older saves with a height factor of 2 hold single-height kinds, so 3 becomes 15. This
		// follows the range check, and only kinds below 12 are shifted, so the result stays below
		// 24.
		if(file->get_version() < 112007 && env_t::pak_height_conversion_factor == 2 && kind < 12) {
			kind += 12;
		}
		img = (bridge_desc_t::img_t)kind;
	}
	file->end_tag("bruecke_t");
}


void bruecke_t::finish_rd()
{
	grund_t *gr = ground_at(pos);
	if(!gr) {
		return;
	}
	karte_t *welt = karte_t::world;
	if(!desc) {
		// Types are sought for the current month first and then with month 0. The way on the tile
		// gives waytype and speed; a tile without one is taken to carry a powerline.
		const uint16 month = welt->get_timeline_year_month();
		if(const weg_t *way = gr->hat_wege() ? dynamic_cast<const weg_t *>(gr->obj_bei(0)) : nullptr) {
			desc = bridge_builder_t::find_bridge(way->get_waytype(), way->get_max_speed(), month);
			if(!desc) {
				desc = bridge_builder_t::find_bridge(way->get_waytype(), way->get_max_speed(), 0);
			}
			if(!desc) {
				dbg->fatal("bruecke_t::finish_rd()", "Unknown bridge for type %x at (%i,%i)", (unsigned)way->get_waytype(),
					pos.x, pos.y);
			}
		}
		else {
			desc = bridge_builder_t::find_bridge(powerline_wt, 0, month);
			if(!desc) {
				desc = bridge_builder_t::find_bridge(powerline_wt, 0, 0);
			}
			if(!desc) {
				dbg->fatal("bruecke_t::finish_rd()", "No powerbridge to built bridge type at (%i,%i)", pos.x, pos.y);
			}
		}
	}

	player_t *owner = get_owner();
	const waytype_t wt = desc->get_waytype();
	if(wt != powerline_wt) {
		weg_t *way = carried_way(gr, wt);
		if(!way) {
			dbg->error("bruecke_t::finish_rd()", "Bridge without way at(%s)!", gr->get_pos().get_str());
			way = weg_t::alloc(wt);
			gr->neuen_weg_bauen(way, ribi_t::none, welt->get_public_player());
		}
		way->set_max_speed((uint16)desc->get_topspeed());
		if(const way_desc_t *wd = way->get_desc()) {
			// This must come before set_owner() below, while the way still names its previous
			// owner. With a way costing 10 and a bridge costing 50, the way's owner is relieved of
			// 10 and the bridge's owner pays 50.
			if(player_t *way_owner = way->get_owner()) {
				// Under the way's own booking waytype, where the way booked
				// it and where cleanup gives it back.
				way_owner->add_maintenance(-(sint64)wd->get_maintenance(), wd->get_finance_waytype());
			}
		}
		way->set_owner(owner);
	}
	if(owner) {
		owner->add_maintenance((sint64)desc->get_maintenance(), wt);
	}
	// On a sloped map ground the slope decides the kind and replaces the loaded one, unless the
	// type gives a start kind outside 0 to 23.
	if(gr->ist_karten_boden() && gr->get_grund_hang() != slope_t::flat) {
		const sint32 start = desc->get_start(gr->get_grund_hang());
		if(start >= 0 && start < IMG_KINDS) {
			img = (bridge_desc_t::img_t)start;
		}
	}
}


void bruecke_t::cleanup(player_t *player)
{
	if(!desc) {
		return;
	}
	player_t *owner = get_owner();
	const waytype_t wt = desc->get_waytype();
	grund_t *gr = ground_at(pos);
	// Undoes what finish_rd() did to the way: its own speed limit returns, and its maintenance
	// falls to the bridge's owner, to whom the way was given.
	if(weg_t *way = wt != powerline_wt ? carried_way(gr, wt) : nullptr) {
		if(const way_desc_t *wd = way->get_desc()) {
			way->set_max_speed((uint16)wd->get_topspeed());
			if(owner) {
				owner->add_maintenance((sint64)wd->get_maintenance(), wd->get_finance_waytype());
			}
		}
		way->set_yoff(0);
		if(gr->has_two_ways()) {
			if(weg_t *second = dynamic_cast<weg_t *>(gr->obj_bei(1))) {
				second->set_yoff(0);
			}
		}
	}
	if(owner) {
		owner->add_maintenance(-(sint64)desc->get_maintenance(), wt);
	}
	// The price is charged again for the removal, to the player who removes the piece, who need
	// not be its owner.
	player_t::book_construction_costs(player, -(sint64)desc->get_price(), pos.get_2d(), wt);
}
